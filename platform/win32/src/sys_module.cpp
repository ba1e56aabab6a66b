// Modules over the dynamic loader, and resources from the resource registry.
#include <cctype>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "rcdata.h"
#include "sys_paths.h"
#include "win_module.h"
#include "win_system.h"

namespace {

using DllMainFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Emulates the Windows module loader on top of the dynamic loader, and serves resources from the
// rcdata registry. One lock-guarded ModuleTable holds a Module per known module, keyed by its
// mapped base address, which doubles as the HMODULE. LoadLibraryA resolves a Windows name to a
// host file, dlopens it, counts references and runs DllMain; FreeLibrary drops references,
// detaches the module and marks its base as unloaded. The program, modules the loader mapped on
// its own, and resource-only modules from ResourceModule join the table lazily, when first asked
// about. The resource calls turn a module handle into a file name through ModuleResourceName, look
// it up in rcdata, and return an HRSRC that points at a ResourceRecord kept until exit. The lock
// is released around the dlopen in LoadLibraryA and around each DllMain call, since code run there
// may call back into these functions.
struct Module {
  // The mapped base address, used as the HMODULE; for a resource-only module, the address of a
  // byte owned by resourceHandles.
  HMODULE base = nullptr;
  void* handle = nullptr;  // from dlopen; null for modules we did not open
  std::string hostPath;    // canonical
  std::string givenPath;   // the full Windows path LoadLibrary was first given, as given
  std::string name;        // file name: the resource-module name
  // Zero means the module is not held through LoadLibraryA; entries found any other way stay at
  // zero, and FreeLibrary refuses them.
  int references = 0;      // LoadLibrary references
  // Set only on the entry ProgramModule creates.
  bool program = false;
  // Set by ResourceModule: no shared object stands behind it, so GetProcAddress refuses it and
  // GetModuleHandleA skips it when matching full paths.
  bool resourceOnly = false;
  bool attached = false;  // DllMain received DLL_PROCESS_ATTACH
  // The module's own DllMain, found by FindDllMain; when it is null, no attach or detach call is
  // made.
  DllMainFunction dllMain = nullptr;
};

// Table fields are read and changed only with lock held.
struct ModuleTable {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<Module>> modules;
  std::vector<std::shared_ptr<Module>> attachOrder;  // modules to detach at exit, oldest first
  // Owns the one-byte allocations whose addresses serve as resource-only handles; it never
  // shrinks, so each handle stays distinct.
  std::vector<std::unique_ptr<char>> resourceHandles;
  // Modules freed by their last FreeLibrary: the loader may keep them mapped, but
  // for Windows they are gone until loaded again.
  std::map<HMODULE, std::string> unloaded;  // base -> host path
};

// Never destroyed: modules are detached at exit and may still ask.
ModuleTable& Table() {
  // A function-local static makes the first creation thread-safe.
  static ModuleTable* table = new ModuleTable;
  return *table;
}

// Example: "/opt/app/x.dll" gives "x.dll"; a path without '/' comes back whole.
std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Example: "/opt/app/x.dll" gives "/opt/app", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// realpath resolves links and "." or ".." so that paths can be compared as strings; a path that
// does not exist comes back unchanged.
std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

// dladdr names the mapped object that contains the address; the result is that object's base, plus
// the loader's file name on request. A null address, or one outside every object, gives null.
HMODULE BaseOfAddress(const void* address, std::string* fileName) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return nullptr;
  if (fileName != nullptr) *fileName = info.dli_fname != nullptr ? info.dli_fname : "";
  return static_cast<HMODULE>(info.dli_fbase);
}

// Asks dladdr about the object's dynamic section l_ld, so the base matches what BaseOfAddress
// gives for any other address in that object.
HMODULE BaseOfHandle(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  return BaseOfAddress(map->l_ld, nullptr);
}

// Reads the /proc/self/exe link, falling back to "/program" when it cannot be read.
std::string ProgramPath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "/program";
  return std::string(buffer, static_cast<size_t>(length));
}

// Callers hold the table lock.
std::shared_ptr<Module> FindByBase(ModuleTable& table, HMODULE base) {
  for (const auto& module : table.modules) {
    if (module->base == base) return module;
  }
  return nullptr;
}

// Creates the program's entry on first call. The handle from dlopen(nullptr) is not stored, so the
// handle stays null and GetProcAddress opens the program again when asked.
std::shared_ptr<Module> ProgramModule(ModuleTable& table) {
  for (const auto& module : table.modules) {
    if (module->program) return module;
  }
  auto module = std::make_shared<Module>();
  void* self = dlopen(nullptr, RTLD_NOW);
  module->base = self != nullptr ? BaseOfHandle(self) : nullptr;
  module->hostPath = Canonical(ProgramPath());
  module->name = FileNameOf(module->hostPath);
  module->program = true;
  table.modules.push_back(module);
  return module;
}

// The module a handle names: null for the program, or any module we know of.
std::shared_ptr<Module> FindModule(ModuleTable& table, HMODULE handle) {
  if (handle == nullptr) return ProgramModule(table);
  if (auto module = FindByBase(table, handle)) return module;
  // A module that the loader mapped without LoadLibrary (linked into the program).
  std::string fileName;
  // Only an exact base counts: an address inside a module yields a different base and is rejected.
  if (BaseOfAddress(handle, &fileName) == handle) {
    auto freed = table.unloaded.find(handle);
    // If the same file is still mapped at a base that FreeLibrary released, the handle stays
    // unknown until LoadLibraryA loads it again.
    if (freed != table.unloaded.end() && freed->second == Canonical(fileName)) return nullptr;
    // Creates the program's entry first, so that a program base is found as that entry rather than
    // added a second time.
    ProgramModule(table);
    if (auto module = FindByBase(table, handle)) return module;
    auto module = std::make_shared<Module>();
    module->base = handle;
    module->hostPath = Canonical(fileName);
    module->name = FileNameOf(module->hostPath);
    table.modules.push_back(module);
    return module;
  }
  return nullptr;
}

// Windows' rule for a module name: no extension means ".dll"; a trailing "." none.
std::string WithDefaultExtension(std::string name) {
  // Only the last component is checked for a dot: "C:\v1.0\lib" becomes "C:\v1.0\lib.dll", "lib."
  // becomes "lib", and "lib.ocx" stays as it is.
  size_t separator = name.find_last_of("\\/:");
  size_t start = separator == std::string::npos ? 0 : separator + 1;
  if (!name.empty() && name.back() == '.') {
    name.pop_back();
  } else if (name.find('.', start) == std::string::npos) {
    name += ".dll";
  }
  return name;
}

// A name with no separator and no drive colon; LoadLibraryA searches for it and matches it against
// loaded file names.
bool IsBareName(const std::string& name) { return name.find_first_of("\\/:") == std::string::npos; }

bool IsFile(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The host file a LoadLibrary name means, or empty.
// A full Windows path with nothing to resolve ("C:\A\b.dll"): kept as given.
bool IsPlainFullPath(const std::string& name) {
  // Example: "C:\A\b.dll" passes; "C:\A\..\b.dll" fails on "\.", "C:/A/b.dll" fails on '/', and
  // "C:b.dll" fails for lack of the backslash.
  if (name.size() < 4 || !std::isalpha(static_cast<unsigned char>(name[0])) || name[1] != ':' || name[2] != '\\')
    return false;
  return name.find('/') == std::string::npos && name.find("\\.") == std::string::npos &&
         name.find("\\\\") == std::string::npos;
}

// Whether a file begins as a shared object of this system does (the ELF magic).
bool IsSharedObject(const std::string& host) {
  char magic[4] = {};
  FILE* file = std::fopen(host.c_str(), "rb");
  // A file that cannot be opened, or is shorter than four bytes, does not count.
  if (file == nullptr) return false;
  const size_t read = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  return read == sizeof magic && std::memcmp(magic,
                                             "\x7F"
                                             "ELF",
                                             sizeof magic) == 0;
}

// The dynamic loader's reason for this thread's last LoadLibrary that could not load the
// shared object it found; empty when the file was none.
thread_local std::string theLoaderMessage;

// A name with a separator is only mapped and checked. A bare name is tried in the program's folder
// as given, then through HostPathOf so case is ignored, then in the current folder,
// C:\WINDOWS\SYSTEM and C:\WINDOWS. The first regular file wins, and an empty result means none
// was found.
std::string LocateLibrary(const std::string& name) {
  std::string host;
  DWORD error = 0;
  if (!IsBareName(name)) {
    return qvsys::HostPathOf(name, &host, &error) && IsFile(host) ? host : std::string();
  }
  std::string programFolder = FolderOf(ProgramPath());
  if (IsFile(programFolder + "/" + name)) return programFolder + "/" + name;
  // Case does not matter in the program's folder either.
  if (qvsys::HostPathOf(qvsys::WindowsPathOf(programFolder) + "\\" + name, &host, &error) && IsFile(host)) {
    return host;
  }
  for (const std::string& folder :
       {qvsys::CurrentFolder(), std::string("C:\\WINDOWS\\SYSTEM"), std::string("C:\\WINDOWS")}) {
    if (qvsys::HostPathOf(folder + "\\" + name, &host, &error) && IsFile(host)) return host;
  }
  return {};
}

DllMainFunction FindDllMain(void* handle, HMODULE base) {
  void* symbol = dlsym(handle, "DllMain");
  // dlsym also searches the module's dependencies; only the module's own entry counts.
  if (symbol == nullptr || BaseOfAddress(symbol, nullptr) != base) return nullptr;
  return reinterpret_cast<DllMainFunction>(symbol);
}

// Registered once per attached module, after its static objects: exit runs it before
// their destructors, and the latest module is detached first.
void DetachLatestAtExit() {
  ModuleTable& table = Table();
  std::shared_ptr<Module> module;
  {
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // Takes the newest entry still marked attached. There can be more handlers than entries,
    // because FreeLibrary removes entries but not their handlers, so a handler may find nothing to
    // do.
    while (!table.attachOrder.empty() && module == nullptr) {
      module = table.attachOrder.back();
      table.attachOrder.pop_back();
      if (!module->attached) module = nullptr;
    }
  }
  if (module == nullptr) return;
  // Cleared before the call, so a later FreeLibrary of this module does not detach it a second
  // time.
  module->attached = false;
  // The reserved argument is non-null when the process ends.
  if (module->dllMain != nullptr) module->dllMain(module->base, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
}

void ForgetAttach(ModuleTable& table, const std::shared_ptr<Module>& module) {
  // Removes every copy of the module, so no exit handler detaches it later.
  std::erase(table.attachOrder, module);
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpFileName) {
  if (lpFileName == nullptr || *lpFileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Example: "kernel32" becomes "kernel32.dll" before any lookup.
  std::string name = WithDefaultExtension(lpFileName);
  ModuleTable& table = Table();
  std::unique_lock<std::recursive_mutex> guard(table.lock);
  // A bare name first matches a loaded module by file name, with case ignored, without touching
  // the file system.
  if (IsBareName(name)) {
    for (const auto& module : table.modules) {
      if (module->references > 0 && qvsys::EqualNoCase(module->name, name)) {
        ++module->references;
        return module->base;
      }
    }
  }
  std::string host = LocateLibrary(name);
  if (host.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  host = Canonical(host);
  // A second match by canonical host path catches the same file reached through another name or
  // folder.
  for (const auto& module : table.modules) {
    if (module->references > 0 && module->hostPath == host) {
      ++module->references;
      return module->base;
    }
  }
  // Static objects of the module run inside dlopen and may call back into this table.
  guard.unlock();
  // RTLD_LOCAL keeps the module's symbols out of the global scope, so two modules may export the
  // same names.
  void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  guard.lock();
  if (handle == nullptr) {
    // Kept for the caller to tell, never printed: a program says what is wrong in its own words.
    const char* why = dlerror();
    // The loader's text is kept only when the file really is a shared object; for any other file
    // the message is cleared.
    theLoaderMessage = IsSharedObject(host) && why != nullptr ? why : "";
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  HMODULE base = BaseOfHandle(handle);
  // The base may already have an entry with no references, for instance one FindModule added; that
  // entry is reused, so handles given out earlier keep naming it.
  std::shared_ptr<Module> module = FindByBase(table, base);
  if (module != nullptr && module->references > 0) {
    dlclose(handle);  // the same file under another path
    ++module->references;
    return module->base;
  }
  if (module == nullptr) {
    module = std::make_shared<Module>();
    module->base = base;
    table.modules.push_back(module);
  }
  // Loading again makes the base known once more, undoing the mark FreeLibrary left.
  table.unloaded.erase(base);
  module->handle = handle;
  module->hostPath = host;
  // Only a plain full path is kept for GetModuleFileNameA; any other name is answered from the
  // host path.
  module->givenPath = IsPlainFullPath(name) ? name : std::string();
  module->name = FileNameOf(host);
  module->references = 1;
  module->dllMain = FindDllMain(handle, base);
  if (module->dllMain != nullptr && !module->attached) {
    module->attached = true;
    guard.unlock();
    // DllMain runs without the lock. A FALSE answer gets a detach call, then the entry is dropped,
    // the file closed, and ERROR_DLL_INIT_FAILED set.
    BOOL accepted = module->dllMain(base, DLL_PROCESS_ATTACH, nullptr);
    if (!accepted) module->dllMain(base, DLL_PROCESS_DETACH, nullptr);
    guard.lock();
    if (!accepted) {
      module->attached = false;
      module->references = 0;
      module->handle = nullptr;
      std::erase(table.modules, module);
      guard.unlock();
      dlclose(handle);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    table.attachOrder.push_back(module);
    std::atexit(DetachLatestAtExit);
  }
  return base;
}

BOOL WINAPI FreeLibrary(HMODULE hModule) {
  ModuleTable& table = Table();
  std::unique_lock<std::recursive_mutex> guard(table.lock);
  std::shared_ptr<Module> module = hModule != nullptr ? FindByBase(table, hModule) : nullptr;
  // Only modules held through LoadLibraryA have references; the program, linked modules and
  // resource-only modules fail with ERROR_INVALID_HANDLE.
  if (module == nullptr || module->references <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Example: two LoadLibraryA calls and one FreeLibrary leave references at 1, and the module
  // stays loaded.
  if (--module->references > 0) return TRUE;
  void* handle = module->handle;
  bool detach = module->attached && module->dllMain != nullptr;
  module->attached = false;
  // Leaves the exit order before DllMain runs, so no exit handler detaches it a second time.
  ForgetAttach(table, module);
  // DllMain may still ask about its module while it detaches.
  guard.unlock();
  if (detach) module->dllMain(module->base, DLL_PROCESS_DETACH, nullptr);
  guard.lock();
  module->handle = nullptr;
  std::erase(table.modules, module);
  // Recording the base lets FindModule refuse the handle even while the loader keeps the file
  // mapped.
  table.unloaded[module->base] = module->hostPath;
  guard.unlock();
  // dlclose comes last and runs without the lock, since the module's static destructors may call
  // back in.
  if (handle != nullptr) dlclose(handle);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Ordinals, which are integer names, fail as not found.
  if (lpProcName == nullptr || IS_INTRESOURCE(lpProcName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  ModuleTable& table = Table();
  std::shared_ptr<Module> module;
  {
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    module = FindModule(table, hModule);
  }
  if (module == nullptr || module->resourceOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* handle = module->handle;
  bool opened = false;
  if (handle == nullptr) {
    // The program or a module linked into it: look it up without loading anything.
    handle = module->program ? dlopen(nullptr, RTLD_NOW) : dlopen(module->hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Only a handle opened here is closed again; RTLD_NOLOAD never maps a new file.
    opened = handle != nullptr;
  }
  void* symbol = handle != nullptr ? dlsym(handle, lpProcName) : nullptr;
  if (opened) dlclose(handle);
  // The symbol must lie in the module itself, because dlsym also searches its dependencies.
  if (symbol == nullptr || BaseOfAddress(symbol, nullptr) != module->base) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  ModuleTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  if (lpModuleName == nullptr) return ProgramModule(table)->base;
  std::string name = WithDefaultExtension(lpModuleName);
  // Ensures the program's entry exists, so the program's own file name can match below.
  ProgramModule(table);
  if (IsBareName(name)) {
    for (const auto& module : table.modules) {
      if (qvsys::EqualNoCase(module->name, name)) return module->base;
    }
  } else {
    std::string host;
    DWORD error = 0;
    if (qvsys::HostPathOf(name, &host, &error)) {
      host = Canonical(host);
      for (const auto& module : table.modules) {
        if (!module->resourceOnly && module->hostPath == host) return module->base;
      }
    }
  }
  // Libraries that the loader mapped without LoadLibrary.
  struct Search {
    std::string name;
    bool bare;
    std::string found;
  } search{name, IsBareName(name), {}};
  if (!search.bare) {
    DWORD error = 0;
    if (!qvsys::HostPathOf(name, &search.name, &error)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    search.name = Canonical(search.name);
  }
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        // The program reports an empty name and is skipped here; it was already matched through
        // its entry above.
        if (info->dlpi_name == nullptr || *info->dlpi_name == '\0') return 0;
        std::string path = Canonical(info->dlpi_name);
        bool match = s->bare ? qvsys::EqualNoCase(FileNameOf(path), s->name) : path == s->name;
        if (!match) return 0;
        s->found = info->dlpi_name;
        // A nonzero return stops the walk at the first match.
        return 1;
      },
      &search);
  if (!search.found.empty()) {
    // Reopens the loader's name with RTLD_NOLOAD to get the base; FindModule then adds an entry
    // for it, unless FreeLibrary released that base.
    void* handle = dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
      HMODULE base = BaseOfHandle(handle);
      dlclose(handle);
      if (auto module = FindModule(table, base)) return module->base;
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path, given;
  {
    ModuleTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    std::shared_ptr<Module> module = FindModule(table, hModule);
    if (module == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = module->hostPath;
    given = module->givenPath;
  }
  // Windows answers the path the module was loaded by, in the case it was given.
  std::string windowsPath = given.empty() ? qvsys::WindowsPathOf(path) : given;
  if (lpFilename == nullptr || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Example: a 12-character path with nSize 12 copies 11 characters, terminates them, and returns
  // 12 with ERROR_INSUFFICIENT_BUFFER; with nSize 13 it returns 12 and sets no error.
  if (windowsPath.size() >= nSize) {
    std::memcpy(lpFilename, windowsPath.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, windowsPath.c_str(), windowsPath.size() + 1);
  return static_cast<DWORD>(windowsPath.size());
}

// ---- resources -----------------------------------------------------------------

namespace {

// The data pointer and size that an HRSRC stands for.
struct ResourceRecord {
  const void* data = nullptr;
  DWORD size = 0;
};

struct ResourceTable {
  std::mutex lock;
  // Keyed by data address, so finding the same resource again gives the same HRSRC; records are
  // never removed, so handles stay valid.
  std::map<const void*, std::unique_ptr<ResourceRecord>> records;
};

ResourceTable& Resources() {
  static ResourceTable* table = new ResourceTable;
  return *table;
}

rcdata::ResId IdOf(LPCSTR text, std::string* storage) {
  // Integer resources become numbers and "#123" is the number 123; any other text becomes a name
  // built from the caller's storage.
  if (IS_INTRESOURCE(text)) return rcdata::Number(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(text)));
  if (text[0] == '#') return rcdata::Number(static_cast<uint32_t>(std::strtoul(text + 1, nullptr, 10)));
  *storage = text;
  return rcdata::Name(*storage);
}

HRSRC Record(const void* data, size_t size) {
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> guard(table.lock);
  auto& record = table.records[data];
  if (record == nullptr) record = std::make_unique<ResourceRecord>();
  record->data = data;
  // The size is narrowed to DWORD.
  record->size = static_cast<DWORD>(size);
  return reinterpret_cast<HRSRC>(record.get());
}

const ResourceRecord* FindRecord(HRSRC handle) {
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> guard(table.lock);
  // A linear scan that compares the handle with each record's address.
  for (const auto& entry : table.records) {
    if (reinterpret_cast<HRSRC>(entry.second.get()) == handle) return entry.second.get();
  }
  return nullptr;
}

}  // namespace

// Menus and dialogs are looked up in their own tables, and anything else as binary data by type
// and id. A miss reports type-not-found when the module has nothing of that type, and
// name-not-found otherwise.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  std::string moduleName = qvwin::ModuleResourceName(hModule);
  const rcdata::ModuleResources* resources = moduleName.empty() ? nullptr : rcdata::FindModule(moduleName);
  if (resources == nullptr || lpName == nullptr || lpType == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  std::string nameText, typeText;
  rcdata::ResId id = IdOf(lpName, &nameText);
  rcdata::ResId type = IdOf(lpType, &typeText);
  if (!type.IsNamed() && type.number == rcdata::kTypeMenu) {
    if (const rcdata::Menu* menu = rcdata::FindMenu(moduleName, id)) return Record(menu, sizeof *menu);
    SetLastError(resources->Menus().empty() ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!type.IsNamed() && type.number == rcdata::kTypeDialog) {
    if (const rcdata::Dialog* dialog = rcdata::FindDialog(moduleName, id)) return Record(dialog, sizeof *dialog);
    SetLastError(resources->Dialogs().empty() ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (const rcdata::Binary* binary = rcdata::FindBinary(moduleName, type, id)) {
    return Record(binary->data, binary->size);
  }
  bool typeKnown = false;
  for (const rcdata::Binary& binary : resources->Binaries()) {
    if (rcdata::SameId(binary.type, type)) typeKnown = true;
  }
  SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// The HGLOBAL is the resource's data pointer itself, so LockResource hands it back unchanged and
// FreeResource has nothing to release.
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  const ResourceRecord* record = hResInfo != nullptr ? FindRecord(hResInfo) : nullptr;
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(record->data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  const ResourceRecord* record = hResInfo != nullptr ? FindRecord(hResInfo) : nullptr;
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return record->size;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string module = qvwin::ModuleResourceName(hInstance);
  std::string_view text;
  // On a miss the buffer still receives an empty string.
  if (module.empty() || !rcdata::FindString(module, uID, &text)) {
    lpBuffer[0] = '\0';
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Example: a 10-character string with cchBufferMax 5 copies 4 characters and returns 4; with
  // cchBufferMax 1 the result is an empty string and 0.
  size_t count = std::min(text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(lpBuffer, text.data(), count);
  lpBuffer[count] = '\0';
  return static_cast<int>(count);
}

namespace qvwin {

// A null instance means the program; an unknown handle yields an empty name, which the resource
// calls treat as not found.
std::string ModuleResourceName(HINSTANCE instance) {
  ModuleTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  std::shared_ptr<Module> module = FindModule(table, instance);
  return module != nullptr ? module->name : std::string();
}

// theLoaderMessage is thread_local, so this reports the latest LoadLibraryA failure on the calling
// thread only.
std::string LoadLibraryProblem() { return theLoaderMessage; }

// Returns the existing resource-only handle for a name, with case ignored, or makes a new one
// whose host path is placed beside the program.
HINSTANCE ResourceModule(std::string_view name) {
  ModuleTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  for (const auto& module : table.modules) {
    if (module->resourceOnly && qvsys::EqualNoCase(module->name, name)) return module->base;
  }
  // A byte of our own makes a handle that no mapped module can have.
  table.resourceHandles.push_back(std::make_unique<char>());
  auto module = std::make_shared<Module>();
  module->base = reinterpret_cast<HMODULE>(table.resourceHandles.back().get());
  module->name = std::string(name);
  module->hostPath = FolderOf(ProgramPath()) + "/" + module->name;  // as if beside the program
  module->resourceOnly = true;
  table.modules.push_back(module);
  return module->base;
}

// Maps any address inside a mapped object to that object's base. The program is checked directly;
// others go through FindModule, which also refuses bases FreeLibrary released.
HMODULE ModuleFromAddress(const void* address) {
  HMODULE base = BaseOfAddress(address, nullptr);
  if (base == nullptr) return nullptr;
  ModuleTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  std::shared_ptr<Module> program = ProgramModule(table);
  if (program->base == base) return base;
  std::shared_ptr<Module> module = FindModule(table, base);
  return module != nullptr ? module->base : nullptr;
}

}  // namespace qvwin
