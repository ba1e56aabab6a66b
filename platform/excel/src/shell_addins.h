// Add-ins in the simulated Excel: libraries opened and closed as Excel opens and
// closes add-ins (xlAutoOpen, xlAutoClose), the procedures they REGISTER with their
// type texts and function-text names, macro texts run by those names, and the sheet
// hooks of ON.SHEET.
//
// Every call into add-in code is made inside a Host::AddinCall scope, so that the
// add-in's C API calls count as made during an add-in call, and with the calling
// library known, so that xlGetName can answer its path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell_library.h"
#include "shell_procedures.h"
#include "simexcel/value.h"

namespace simexcel {
class Host;
}

namespace simexcel::shell {

struct Registration {
  double id = 0;
  std::string module;  // path of the library, as it was opened
  LibraryHandle library = nullptr;
  std::string procedure;
  ProcedureSignature signature;
  void* address = nullptr;
  std::vector<std::string> names;  // function texts bound to it (may be several)
  int macroType = 1;               // 0 hidden, 1 function, 2 command
};

class AddinManager {
 public:
  explicit AddinManager(Host& host);
  // Closes the libraries still open without calling into them (the host is going).
  ~AddinManager();
  AddinManager(const AddinManager&) = delete;
  AddinManager& operator=(const AddinManager&) = delete;

  // Opens the library at `path` as an add-in and calls its xlAutoOpen. An add-in
  // that is already open gets xlAutoOpen again, as Excel does when it is added a
  // second time. False with a message when the library cannot be opened or has no
  // xlAutoOpen.
  bool Open(const std::string& path, std::string& error);
  // Calls xlAutoClose (when exported), forgets the library's registrations and
  // closes the library. False when no add-in of that path is open.
  bool Close(const std::string& path, std::string& error);
  // Closes every open add-in, the last opened first.
  void CloseAll();
  std::vector<std::string> OpenAddins() const;

  // The C API calls.
  Value Register(const std::vector<Value>& args);
  Value RegisterId(const std::vector<Value>& args);
  Value Unregister(const Value& which);
  Value SetName(const std::vector<Value>& args);
  Value OnSheet(const std::vector<Value>& args);

  // Runs a macro text "NAME(arguments)": the procedure registered under NAME is
  // called with the arguments; when its answer is the register id of a procedure,
  // that procedure is run as a command (as Excel runs a command whose macro answers
  // one). False with the reason when the text is malformed or NAME stands for no
  // registered procedure; otherwise `result` holds the last answer.
  bool RunMacro(std::string_view text, Value& result, std::string& error);

  // Calls an export of an open add-in by its name and type text, as Excel calls the
  // exports it knows (xlAddInManagerInfo, xlAutoAdd, ...), inside an add-in call.
  // False with the reason when no add-in of that path is open, it has no such export
  // or the type text is not one that can be called.
  bool CallExport(const std::string& path, const std::string& procedure, const std::string& typeText,
                  const std::vector<Value>& arguments, Value& result, std::string& error);

  const Registration* FindByName(std::string_view name) const;
  const Registration* FindById(double id) const;
  // The path of the library whose code is running (the innermost call), or null.
  const std::string* CallingModule() const;

  // The sheet hooks: deactivation hooks for the sheet left, activation hooks for
  // the sheet entered (a hook for that sheet first, then the hook for all sheets).
  void SheetChanged(uint32_t previousId, uint32_t activeId);

 private:
  struct Library {
    std::string path;
    LibraryHandle handle = nullptr;
    bool addin = false;  // opened as an add-in (xlAutoOpen called)
  };
  struct Hook {
    std::string sheet;  // "" for all sheets
    bool activate = true;
    std::string macro;
  };
  class CallScope;

  Library* FindLibrary(std::string_view path);
  Library* OpenLibraryFor(const std::string& path, std::string& error);
  Registration* FindRegistration(const Library& library, std::string_view procedure);
  // Registers (or finds) `procedure` of `library`; an empty type text asks the
  // library's xlAutoRegister first when the procedure is not registered yet.
  Registration* RegisterProcedure(Library& library, const std::string& procedure, const std::string& typeText,
                                  Value& failure);
  Value CallProcedure(const Registration& registration, const std::vector<Value>& arguments);
  void RunHooks(uint32_t sheetId, bool activate);

  Host& host_;
  // Held by pointer: add-in code that runs during a call may register more.
  std::vector<std::unique_ptr<Library>> libraries_;
  std::vector<std::unique_ptr<Registration>> registrations_;
  std::vector<std::string> callingModules_;
  std::vector<Hook> hooks_;
  double nextId_;
  int hookDepth_ = 0;
};

}  // namespace simexcel::shell
