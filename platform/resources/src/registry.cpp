// The per-module registry of compiled resources.
#include "rcdata.h"

#include <algorithm>
#include <mutex>

namespace rcdata {
namespace {

// Compares two names ignoring the case of ASCII letters only. Lengths must match first; then each
// byte in 'a'..'z' is upper-cased, so "Main" equals "MAIN", while bytes from 0x80 up must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return true;
}

// One registered module. The name keeps the spelling of its first registration, because a later
// registration under another case only replaces the resources pointer.
struct Entry {
  std::string module;
  const ModuleResources* resources;
};

// Every access to the list happens under the mutex; Find does not lock by itself and is called
// only while the caller holds it.
struct Registry {
  std::mutex mutex;
  std::vector<Entry> modules;

  Entry* Find(std::string_view module) {
    for (Entry& e : modules)
      if (EqualNoCase(e.module, module)) return &e;
    return nullptr;
  }
};

// Built on first use: generated code registers from static constructors of other
// libraries, whose order against ours is not fixed. Never destroyed, so that modules
// unregistering from their static destructors at exit still find it.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

// A named id never equals a numbered one. Names compare without case and numbers compare exactly.
bool SameId(const ResId& a, const ResId& b) {
  if (a.IsNamed() != b.IsNamed()) return false;
  return a.IsNamed() ? EqualNoCase(a.name, b.name) : a.number == b.number;
}

// A null table is ignored. Registering a name already present replaces its table in place, so each
// name appears at most once in the list.
void RegisterModule(std::string_view module, const ModuleResources* resources) {
  if (resources == nullptr) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (Entry* e = r.Find(module))
    e->resources = resources;
  else
    r.modules.push_back(Entry{std::string(module), resources});
}

// The entry goes only when both the name and the pointer match. A module that unregisters after
// another table has taken its name therefore leaves that newer table in place.
void UnregisterModule(std::string_view module, const ModuleResources* resources) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.modules, [&](const Entry& e) { return e.resources == resources && EqualNoCase(e.module, module); });
}

const ModuleResources* FindModule(std::string_view module) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const Entry* e = r.Find(module);
  return e ? e->resources : nullptr;
}

std::vector<std::string> RegisteredModules() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<std::string> names;
  for (const Entry& e : r.modules) names.push_back(e.module);
  return names;
}

// The table is searched by binary search, so Strings() must be sorted by ascending id. An entry
// with empty text counts as absent, and text may be null to test presence alone.
bool FindString(std::string_view module, uint32_t id, std::string_view* text) {
  const ModuleResources* res = FindModule(module);
  if (res == nullptr) return false;
  std::span<const StringEntry> strings = res->Strings();
  auto it = std::lower_bound(strings.begin(), strings.end(), id,
                             [](const StringEntry& s, uint32_t v) { return s.id < v; });
  if (it == strings.end() || it->id != id || it->text.empty()) return false;
  if (text != nullptr) *text = it->text;
  return true;
}

// Menus, dialogs and binaries are searched in order, and the first matching id wins.
const Menu* FindMenu(std::string_view module, const ResId& id) {
  const ModuleResources* res = FindModule(module);
  if (res == nullptr) return nullptr;
  for (const Menu& m : res->Menus())
    if (SameId(m.id, id)) return &m;
  return nullptr;
}

const Dialog* FindDialog(std::string_view module, const ResId& id) {
  const ModuleResources* res = FindModule(module);
  if (res == nullptr) return nullptr;
  for (const Dialog& d : res->Dialogs())
    if (SameId(d.id, id)) return &d;
  return nullptr;
}

// A binary matches only when both its type and its id match, so resources of different types may
// share an id.
const Binary* FindBinary(std::string_view module, const ResId& type, const ResId& id) {
  const ModuleResources* res = FindModule(module);
  if (res == nullptr) return nullptr;
  for (const Binary& b : res->Binaries())
    if (SameId(b.type, type) && SameId(b.id, id)) return &b;
  return nullptr;
}

}  // namespace rcdata
