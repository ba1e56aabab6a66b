#include "simexcel/shell.h"

#include <dlfcn.h>

namespace simexcel::shell {

LibraryHandle OpenLibrary(const std::string& path, std::string& error) {
  // RTLD_LOCAL: two add-ins export the same entry-point names (xlAutoOpen, ...), and
  // each must see only its own.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "unknown loader error";
  }
  return handle;
}

void* FindSymbol(LibraryHandle library, const char* name) {
  if (!library) return nullptr;
  return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace simexcel::shell
