/*
 * Keeps the add-in libraries of the simulated host and the procedures they register. Open and
 * Close load and unload a library around its xlAutoOpen and xlAutoClose. Register and RegisterId
 * go through RegisterInModule and RegisterProcedure, which create Registration records with rising
 * ids, and RunMacro, CallExport and the sheet hooks reach add-in code through CallProcedure. Every
 * call into a library holds a CallScope, which pushes the library path onto callingModules_ for
 * CallingModule and keeps a Host::AddinCall open. Closing or unregistering a library erases its
 * registrations before its handle is closed.
 */
#include "simexcel/shell.h"

#include <algorithm>

#include "shell_args.h"
#include "shell_macro_text.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// Register ids are numbers of Excel's own choosing; these stay clear of the small
// numbers that procedures answer for other reasons.
constexpr double kFirstRegisterId = 268435457;  // 0x10000001

// Commands that answer register ids are followed this far, so that two procedures
// answering each other's ids cannot hang the host.
constexpr int kMaxCommandChain = 8;

// Sheet hooks that change the active sheet themselves run hooks again; this deep.
constexpr int kMaxHookDepth = 4;

// Gives back an XLOPER that Excel allocated and an add-in handed back as its answer.
void FreeHostAnswer(LPXLOPER oper) {
  // Without a running host there is nothing to free into; the xlFree call is made inside an
  // AddinCall scope.
  Host* host = Host::Running();
  if (!host) return;
  Host::AddinCall scope(*host);
  host->Call(xlFree, nullptr, 1, &oper);
}

// Only a text Value succeeds, so callers test Omitted first to tell a missing argument from a
// wrong one.
bool TextArgument(const std::vector<Value>& args, size_t index, std::string& text) {
  if (index >= args.size() || !args[index].IsText()) return false;
  text = args[index].str();
  return true;
}

const Value& ArgumentAt(const std::vector<Value>& args, size_t index) {
  // A static Missing value lets reads past the end of args act as omitted arguments.
  static const Value missing = Value::Missing();
  return index < args.size() ? args[index] : missing;
}

}  // namespace

// Marks a call into add-in code: an add-in call is under way and `module` is the
// calling library, until the scope closes.
class AddinManager::CallScope {
 public:
  // The AddinCall member opens before the module is pushed in the body, and the destructor pops
  // before the member closes, so the stack entry always lies inside the add-in call.
  CallScope(AddinManager& manager, const std::string& module) : manager_(manager), call_(manager.host_) {
    manager_.callingModules_.push_back(module);
  }
  ~CallScope() { manager_.callingModules_.pop_back(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  AddinManager& manager_;
  Host::AddinCall call_;  // closes after the module was taken off
};

// Ids start at kFirstRegisterId and only ever increase, so an unregistered id is never given out
// again.
AddinManager::AddinManager(Host& host) : host_(host), nextId_(kFirstRegisterId) {}

AddinManager::~AddinManager() {
  // Registrations go first, then libraries are closed newest first, without calling xlAutoClose.
  registrations_.clear();
  for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it) CloseLibrary((*it)->handle);
}

AddinManager::Library* AddinManager::FindLibrary(std::string_view path) {
  for (auto& library : libraries_) {
    // Paths are compared ignoring case; the same file reached under another path is caught only by
    // SameLibrary in OpenLibraryFor.
    if (EqualsNoCase(library->path, path)) return library.get();
  }
  return nullptr;
}

AddinManager::Library* AddinManager::OpenLibraryFor(const std::string& path, std::string& error) {
  std::string mapped = host_.MapPath(path);
  std::string reason;
  // Opened with both the given and the host-mapped path. A handle to a file already held is closed
  // again and the existing record, which keeps its first path, is returned.
  LibraryHandle handle = OpenLibrary(path, mapped, reason);
  if (!handle) {
    error = "cannot open the library " + path + ": " + reason;
    return nullptr;
  }
  for (auto& library : libraries_) {
    if (SameLibrary(library->handle, handle)) {  // the same file under another path
      CloseLibrary(handle);
      return library.get();
    }
  }
  auto library = std::make_unique<Library>();
  library->path = path;
  library->handle = handle;
  libraries_.push_back(std::move(library));
  return libraries_.back().get();
}

bool AddinManager::Open(const std::string& path, std::string& error) {
  Library* library = FindLibrary(path);
  bool openedNow = false;
  // An already open library gets xlAutoOpen again.
  if (!library) {
    library = OpenLibraryFor(path, error);
    if (!library) return false;
    openedNow = true;
  }
  auto autoOpen = reinterpret_cast<int (*)()>(FindSymbol(library->handle, "xlAutoOpen"));
  if (!autoOpen) {
    error = path + " is not an add-in: it exports no xlAutoOpen";
    // Only a library opened by this call is dropped; one already loaded, e.g. by REGISTER, stays.
    if (openedNow) {
      LibraryHandle handle = library->handle;
      std::erase_if(libraries_, [handle](const auto& l) { return l->handle == handle; });
      CloseLibrary(handle);
    }
    return false;
  }
  // The flag stays set even when xlAutoOpen throws, since that only raises an alert and Open still
  // answers true.
  library->addin = true;
  std::string module = library->path;
  CallScope scope(*this, module);
  try {
    autoOpen();
  } catch (...) {
    host_.Alert("The add-in " + module + " let an exception escape from xlAutoOpen.");
  }
  return true;
}

bool AddinManager::Close(const std::string& path, std::string& error) {
  Library* library = FindLibrary(path);
  // A library loaded only through REGISTER is no add-in and can be dropped only by Unregister with
  // its module text.
  if (!library || !library->addin) {
    error = "no add-in " + path + " is open";
    return false;
  }
  std::string module = library->path;
  LibraryHandle handle = library->handle;
  if (auto autoClose = reinterpret_cast<int (*)()>(FindSymbol(handle, "xlAutoClose"))) {
    CallScope scope(*this, module);
    try {
      autoClose();
    } catch (...) {
      host_.Alert("The add-in " + module + " let an exception escape from xlAutoClose.");
    }
  }
  // xlAutoClose runs while the library's registrations still exist; they are erased before the
  // record and the handle. handle is a copy because the record is destroyed before CloseLibrary.
  std::erase_if(registrations_, [handle](const auto& r) { return r->library == handle; });
  std::erase_if(libraries_, [handle](const auto& l) { return l->handle == handle; });
  CloseLibrary(handle);
  return true;
}

void AddinManager::CloseAll() {
  for (;;) {
    // The search restarts from the end each round, because Close erases from libraries_; errors
    // are ignored.
    auto it = std::find_if(libraries_.rbegin(), libraries_.rend(), [](const auto& l) { return l->addin; });
    if (it == libraries_.rend()) break;
    std::string error;
    Close((*it)->path, error);
  }
}

std::vector<std::string> AddinManager::OpenAddins() const {
  std::vector<std::string> paths;
  for (const auto& library : libraries_) {
    if (library->addin) paths.push_back(library->path);
  }
  return paths;
}

Registration* AddinManager::FindRegistration(const Library& library, std::string_view procedure) {
  for (auto& r : registrations_) {
    // The procedure name is compared exactly, case included.
    if (r->library == library.handle && r->procedure == procedure) return r.get();
  }
  return nullptr;
}

Registration* AddinManager::RegisterProcedure(Library& library, const std::string& procedure,
                                              const std::string& typeText, Value& failure) {
  // Every null answer below leaves failure at #VALUE!.
  failure = Value::Error(xlerrValue);
  if (Registration* existing = FindRegistration(library, procedure)) {
    // A registered procedure keeps its id. A different non-empty type text replaces its signature,
    // while an unparsable one returns null and keeps the old signature.
    if (!typeText.empty() && typeText != existing->signature.Text()) {
      ProcedureSignature signature;
      if (!signature.Parse(typeText)) return nullptr;
      existing->signature = signature;
    }
    return existing;
  }
  // xlAutoRegister is expected to call REGISTER itself: its answer is ignored, and registrations_
  // is searched again afterwards by the handle copied before the call.
  if (typeText.empty()) {
    // Excel asks the add-in to register a procedure it names without a type text.
    void* autoRegister = FindSymbol(library.handle, "xlAutoRegister");
    ProcedureSignature signature;
    if (!autoRegister || !signature.Parse("PP")) return nullptr;
    std::string module = library.path;
    LibraryHandle handle = library.handle;
    {
      CallScope scope(*this, module);
      ProcedureRelease release;
      release.autoFree = reinterpret_cast<void (*)(LPXLOPER)>(FindSymbol(handle, "xlAutoFree"));
      release.hostFree = &FreeHostAnswer;
      try {
        signature.Call(autoRegister, {Value::Text(procedure)}, release);
      } catch (...) {
        host_.Alert("The add-in " + module + " let an exception escape from xlAutoRegister.");
      }
    }
    for (auto& r : registrations_) {
      if (r->library == handle && r->procedure == procedure) return r.get();
    }
    return nullptr;
  }
  void* address = FindSymbol(library.handle, procedure.c_str());
  ProcedureSignature signature;
  // The direct form needs an exported symbol and a type text that parses; each new registration
  // takes the next id.
  if (!address || !signature.Parse(typeText)) return nullptr;
  auto registration = std::make_unique<Registration>();
  registration->id = nextId_++;
  registration->module = library.path;
  registration->library = library.handle;
  registration->procedure = procedure;
  registration->signature = signature;
  registration->address = address;
  registrations_.push_back(std::move(registration));
  return registrations_.back().get();
}

Registration* AddinManager::RegisterInModule(const std::string& module, const std::string& procedure,
                                             const std::string& typeText, Value& failure) {
  failure = Value::Error(xlerrValue);
  std::string error;
  Library* library = FindLibrary(module);
  // Loads the library without marking it as an add-in; the open error is dropped and the caller
  // gets failure.
  if (!library) library = OpenLibraryFor(module, error);
  return library ? RegisterProcedure(*library, procedure, typeText, failure) : nullptr;
}

// Arguments: 0 module, 1 procedure, 2 type text, 3 function text, 5 macro type 0..2 (default 1);
// argument 4 is never read. An omitted argument is allowed, a present non-text one is rejected.
Value AddinManager::Register(const std::vector<Value>& args) {
  std::string module, procedure, typeText, functionText;
  // The form with the module alone (load and open every function) is not simulated.
  if (!TextArgument(args, 0, module) || module.empty() || !TextArgument(args, 1, procedure))
    return Value::Error(xlerrValue);
  if (!Omitted(ArgumentAt(args, 2)) && !TextArgument(args, 2, typeText)) return Value::Error(xlerrValue);
  if (!Omitted(ArgumentAt(args, 3)) && !TextArgument(args, 3, functionText)) return Value::Error(xlerrValue);
  int macroType = 1;
  if (!Omitted(ArgumentAt(args, 5)) && (!AsWhole(ArgumentAt(args, 5), macroType) || macroType < 0 || macroType > 2))
    return Value::Error(xlerrValue);

  Value failure;
  Registration* registration = RegisterInModule(module, procedure, typeText, failure);
  if (!registration) return failure;
  // Registering again also overwrites the macro type.
  registration->macroType = macroType;
  if (!functionText.empty()) {
    // A function text names one procedure at a time; the latest registration wins.
    for (auto& r : registrations_) {
      // The name is removed from every registration, this one included, and appended once, so it
      // is held by at most one registration; matching ignores case.
      std::erase_if(r->names, [&](const std::string& n) { return EqualsNoCase(n, functionText); });
    }
    registration->names.push_back(functionText);
  }
  return Value::Number(registration->id);
}

// Like Register without function text or macro type; a procedure already registered answers its
// existing id.
Value AddinManager::RegisterId(const std::vector<Value>& args) {
  std::string module, procedure, typeText;
  if (!TextArgument(args, 0, module) || module.empty() || !TextArgument(args, 1, procedure))
    return Value::Error(xlerrValue);
  if (!Omitted(ArgumentAt(args, 2)) && !TextArgument(args, 2, typeText)) return Value::Error(xlerrValue);
  Value failure;
  Registration* registration = RegisterInModule(module, procedure, typeText, failure);
  return registration ? Value::Number(registration->id) : failure;
}

Value AddinManager::Unregister(const Value& which) {
  double id;
  // A number removes the registration with exactly that id and answers whether one existed.
  if (AsNumber(which, id)) {
    auto before = registrations_.size();
    std::erase_if(registrations_, [id](const auto& r) { return r->id == id; });
    return Value::Bool(registrations_.size() != before);
  }
  if (which.IsText()) {
    // The form with a module text closes that add-in, which cannot happen while its
    // own code is running.
    Library* library = FindLibrary(which.str());
    if (!library) return Value::Bool(false);
    // Refused while any entry on the calling stack, even an outer one, belongs to this library.
    if (std::any_of(callingModules_.begin(), callingModules_.end(),
                    [&](const std::string& m) { return EqualsNoCase(m, library->path); }))
      return Value::Error(xlerrValue);
    std::string error, path = library->path;
    if (library->addin) return Value::Bool(Close(path, error));
    // A library that is no add-in is dropped without calling into it.
    LibraryHandle handle = library->handle;
    std::erase_if(registrations_, [handle](const auto& r) { return r->library == handle; });
    std::erase_if(libraries_, [handle](const auto& l) { return l->handle == handle; });
    CloseLibrary(handle);
    return Value::Bool(true);
  }
  return Value::Error(xlerrValue);
}

Value AddinManager::SetName(const std::vector<Value>& args) {
  std::string name;
  if (!TextArgument(args, 0, name) || name.empty()) return Value::Error(xlerrValue);
  // Giving a name a value of its own is a macro-sheet feature the simulation lacks;
  // the form without a value deletes a function text.
  if (!Omitted(ArgumentAt(args, 1))) return Value::Error(xlerrValue);
  // Answers TRUE even when no registration held the name.
  for (auto& r : registrations_) {
    std::erase_if(r->names, [&](const std::string& n) { return EqualsNoCase(n, name); });
  }
  return Value::Bool(true);
}

Value AddinManager::OnSheet(const std::vector<Value>& args) {
  std::string sheet, macro;
  if (!Omitted(ArgumentAt(args, 0)) && !TextArgument(args, 0, sheet)) return Value::Error(xlerrValue);
  if (!Omitted(ArgumentAt(args, 1)) && !TextArgument(args, 1, macro)) return Value::Error(xlerrValue);
  bool activate = true;
  if (!Omitted(ArgumentAt(args, 2)) && !AsFlag(ArgumentAt(args, 2), activate)) return Value::Error(xlerrValue);
  // One hook per sheet and direction: a new call replaces it, and an empty macro only removes it.
  // Example: ON.SHEET("Data","M",FALSE) then ON.SHEET("Data") removes the activation hook of Data
  // and leaves the deactivation one.
  std::erase_if(hooks_, [&](const Hook& h) { return h.activate == activate && EqualsNoCase(h.sheet, sheet); });
  if (!macro.empty()) hooks_.push_back(Hook{sheet, activate, macro});
  return Value::Bool(true);
}

std::string AddinManager::LoadedFileName(std::string_view path) {
  Library* library = FindLibrary(path);
  // An empty string for a path with no open library.
  return library ? LibraryFileName(library->handle) : std::string();
}

const Registration* AddinManager::FindByName(std::string_view name) const {
  for (const auto& r : registrations_) {
    for (const auto& n : r->names) {
      if (EqualsNoCase(n, name)) return r.get();
    }
  }
  return nullptr;
}

const Registration* AddinManager::FindById(double id) const {
  for (const auto& r : registrations_) {
    if (r->id == id) return r.get();
  }
  return nullptr;
}

const std::string* AddinManager::CallingModule() const {
  // The innermost call is the back of the stack.
  return callingModules_.empty() ? nullptr : &callingModules_.back();
}

Value AddinManager::CallProcedure(const Registration& registration, const std::vector<Value>& arguments) {
  // Copies: the procedure may register, unregister or close while it runs.
  std::string module = registration.module, procedure = registration.procedure;
  ProcedureSignature signature = registration.signature;
  void* address = registration.address;
  ProcedureRelease release;
  // Answers the add-in allocated go back through the library's xlAutoFree, answers the host
  // allocated through FreeHostAnswer.
  release.autoFree = reinterpret_cast<void (*)(LPXLOPER)>(FindSymbol(registration.library, "xlAutoFree"));
  release.hostFree = &FreeHostAnswer;
  CallScope scope(*this, module);
  try {
    return signature.Call(address, arguments, release);
  } catch (...) {
    host_.Alert("The add-in " + module + " let an exception escape from " + procedure + ".");
    return Value::Error(xlerrValue);
  }
}

bool AddinManager::CallExport(const std::string& path, const std::string& procedure, const std::string& typeText,
                              const std::vector<Value>& arguments, Value& result, std::string& error) {
  Library* library = FindLibrary(path);
  if (!library || !library->addin) {
    error = "no add-in " + path + " is open";
    return false;
  }
  // A temporary Registration that is never stored: it uses no id and cannot be found by name.
  Registration call;
  call.module = library->path;
  call.library = library->handle;
  call.procedure = procedure;
  call.address = FindSymbol(library->handle, procedure.c_str());
  if (!call.address) {
    error = path + " exports no " + procedure;
    return false;
  }
  if (!call.signature.Parse(typeText)) {
    error = "\"" + typeText + "\" is not a type text that can be called";
    return false;
  }
  result = CallProcedure(call, arguments);
  return true;
}

bool AddinManager::RunMacro(std::string_view text, Value& result, std::string& error) {
  MacroCall call;
  if (!ParseMacroText(text, call, error)) return false;
  const Registration* registration = FindByName(call.name);
  if (!registration) {
    error = "the macro " + call.name + " cannot be found";
    return false;
  }
  result = CallProcedure(*registration, call.arguments);
  // Any numeric answer equal to a register id runs that procedure without arguments, at most
  // kMaxCommandChain more calls; result keeps the last answer.
  for (int step = 0; step < kMaxCommandChain; ++step) {
    double id;
    if (!AsNumber(result, id)) break;
    const Registration* command = FindById(id);
    if (!command) break;
    result = CallProcedure(*command, {});
  }
  return true;
}

void AddinManager::RunHooks(uint32_t sheetId, bool activate) {
  const Sheet* sheet = sheetId ? host_.model().FindSheet(sheetId) : nullptr;
  // Macros are collected first because a hook macro may call ON.SHEET and change hooks_ while it
  // runs. A sheet id of 0 or an unknown sheet leaves only the hooks for all sheets.
  std::vector<std::string> macros;
  if (sheet) {
    for (const Hook& h : hooks_) {
      if (h.activate == activate && !h.sheet.empty() &&
          (EqualsNoCase(h.sheet, sheet->FullName()) || EqualsNoCase(h.sheet, sheet->name())))
        macros.push_back(h.macro);
    }
  }
  for (const Hook& h : hooks_) {
    if (h.activate == activate && h.sheet.empty()) macros.push_back(h.macro);
  }
  for (const std::string& macro : macros) {
    Value result;
    std::string error;
    // A failing macro raises an alert and the remaining ones still run.
    if (!RunMacro(macro, result, error)) host_.Alert("Cannot run the sheet macro " + macro + ": " + error);
  }
}

void AddinManager::SheetChanged(uint32_t previousId, uint32_t activeId) {
  // Beyond the depth limit the change is skipped silently; the previous sheet's deactivation hooks
  // run before the new sheet's activation hooks.
  if (hookDepth_ >= kMaxHookDepth) return;
  ++hookDepth_;
  if (previousId) RunHooks(previousId, false);
  if (activeId) RunHooks(activeId, true);
  --hookDepth_;
}

}  // namespace simexcel::shell
