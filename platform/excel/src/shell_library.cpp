/*
 * Opens, searches and closes add-in libraries through a replaceable loader table, by default the
 * system's dlopen family. Each opened library is wrapped in a heap OpenedLibrary that remembers
 * which loader opened it. Finding symbols in it and closing it therefore go through that same
 * loader, even after SetLibraryLoader swaps in another. CloseLibrary frees the wrapper, so the
 * handle must not be used afterwards.
 */
#include "simexcel/shell.h"

#include <dlfcn.h>

namespace simexcel::shell {

namespace {

// The first, given path is ignored; only the mapped path is handed to dlopen.
void* DynamicOpen(const std::string&, const std::string& path, std::string& error) {
  // RTLD_LOCAL: two add-ins export the same entry-point names (xlAutoOpen, ...), and
  // each must see only its own.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "unknown loader error";
  }
  return handle;
}

void* DynamicFind(void* library, const char* name) { return dlsym(library, name); }
void DynamicClose(void* library) { dlclose(library); }

const LibraryLoader kDynamicLoader = {DynamicOpen, DynamicFind, DynamicClose, nullptr};
// Every new OpenLibrary call uses this table; it is never null, because SetLibraryLoader falls
// back to kDynamicLoader.
const LibraryLoader* theLoader = &kDynamicLoader;

// What a LibraryHandle points to: the loader's handle and the loader that made it.
struct OpenedLibrary {
  const LibraryLoader* loader;
  void* native;
};

const OpenedLibrary* Opened(LibraryHandle library) { return static_cast<const OpenedLibrary*>(library); }

}  // namespace

const LibraryLoader* SetLibraryLoader(const LibraryLoader* loader) {
  const LibraryLoader* previous = theLoader;
  theLoader = loader ? loader : &kDynamicLoader;
  // Answers the replaced loader, or null when it was the built-in one, so passing the answer back
  // restores the previous state either way.
  return previous == &kDynamicLoader ? nullptr : previous;
}

LibraryHandle OpenLibrary(const std::string& given, const std::string& mapped, std::string& error) {
  void* native = theLoader->open(given, mapped, error);
  if (!native) return nullptr;
  return new OpenedLibrary{theLoader, native};
}

void* FindSymbol(LibraryHandle library, const char* name) {
  if (!library) return nullptr;
  return Opened(library)->loader->find(Opened(library)->native, name);
}

void CloseLibrary(LibraryHandle library) {
  if (!library) return;
  const OpenedLibrary* opened = Opened(library);
  opened->loader->close(opened->native);
  delete opened;
}

bool SameLibrary(LibraryHandle a, LibraryHandle b) {
  // Compares native handles, not wrappers, because each OpenLibrary call makes a new wrapper even
  // for a library that is already open.
  if (!a || !b) return a == b;
  return Opened(a)->native == Opened(b)->native;
}

std::string LibraryFileName(LibraryHandle library) {
  // The built-in loader has no fileName entry, so for it this answers an empty string.
  if (!library || !Opened(library)->loader->fileName) return std::string();
  return Opened(library)->loader->fileName(Opened(library)->native);
}

}  // namespace simexcel::shell
