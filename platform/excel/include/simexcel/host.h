// The running simulated Excel: the C API dispatch, the handler registry, the call log,
// fault injection, answer memory and the notifications other parts of the host use.
//
// One Host runs at a time: constructing it makes it the running host that Excel4v
// (exported by the callback library) forwards to; destroying it ends that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simexcel/model.h"
#include "simexcel/value.h"
#include "xlcall.h"

namespace simexcel {

class Host;

// One call as a handler sees it. Arguments are decoded copies of the add-in's XLOPERs
// (the add-in's memory is never touched), valid while the call runs; the handler answers
// by setting `answer` and returning a return code. Memory for the answer is allocated by
// the host after the handler returns, and given back by the add-in with xlFree.
class CallContext {
 public:
  CallContext(Host& host, int function, int flags, const std::vector<Value>& args, XLOPER* const* raw)
      : host(host), function(function), flags(flags), args(args), raw(raw) {}

  Host& host;
  const int function;  // without xlIntl / xlPrompt
  const int flags;     // the xlIntl / xlPrompt bits the caller gave
  const std::vector<Value>& args;
  XLOPER* const* const raw;  // the add-in's argument array, for xlFree only
  Value answer;              // what the call answers (nil unless set)

  int Count() const { return int(args.size()); }
  // The argument at a 0-based index; Missing beyond the count.
  const Value& Arg(int index) const;
  // True when the argument was passed and is not xltypeMissing.
  bool Has(int index) const { return index < Count() && !args[size_t(index)].IsMissing(); }

  // Answer helpers; each sets `answer` and returns xlretSuccess.
  int Answer(Value v);
  int AnswerNumber(double v) { return Answer(Value::Number(v)); }
  int AnswerBool(bool b) { return Answer(Value::Bool(b)); }
  int AnswerText(std::string_view s) { return Answer(Value::Text(s)); }
  int AnswerError(int code) { return Answer(Value::Error(code)); }
};

using Handler = int (*)(CallContext&);

struct HandlerInfo {
  int function = 0;       // e.g. xlcSelect, xlfGetCell, xlCoerce
  const char* name = "";  // "SELECT", "GET.CELL", "xlCoerce"
  Handler handler = nullptr;
  int minArgs = 0;   // fewer arguments answer xlretInvCount
  int maxArgs = 30;  // more arguments answer xlretInvCount
};

// The handler registry. Any source file of qvexcel adds to it at load time with a
// static HandlerRegistration; a later registration of the same number replaces the
// earlier one.
class HandlerRegistry {
 public:
  static void Add(const HandlerInfo& info);
  static const HandlerInfo* Find(int function);
  static const HandlerInfo* FindByName(std::string_view name);  // without regard to case
  // The name for the log: the registered name, else "fn<number>".
  static std::string NameOf(int function);
};

struct HandlerRegistration {
  HandlerRegistration(int function, const char* name, Handler handler, int minArgs = 0, int maxArgs = 30) {
    HandlerRegistry::Add(HandlerInfo{function, name, handler, minArgs, maxArgs});
  }
};

// One recorded call.
struct CallRecord {
  uint64_t sequence = 0;
  int function = 0;         // without xlIntl / xlPrompt
  int flags = 0;            // xlIntl / xlPrompt as given
  std::string name;         // HandlerRegistry::NameOf
  std::vector<Value> args;  // decoded arguments (empty when they could not be decoded)
  int returnCode = 0;
  Value answer;                   // what was written into the result (nil when none)
  bool outsideAddinCall = false;  // made while no add-in call was under way
  bool injected = false;          // the return code came from fault injection
  // "NAME(arg, arg) -> answer", with " [rc=n]" when the return code is not 0,
  // " [outside]" when flagged and " [injected]" for an injected code.
  std::string Text() const;
};

class Host {
 public:
  // Starts Excel of a major version (7, 8, or a later one). Becomes the running host.
  explicit Host(int version = 8);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The running host, or null.
  static Host* Running();

  int version() const { return version_; }
  void SetVersion(int version) { version_ = version; }
  int32_t LastRow() const { return version_ < 8 ? 0x3FFF : 0xFFFF; }

  Model& model() { return *model_; }
  const Model& model() const { return *model_; }
  Application& app() { return app_; }
  const Application& app() const { return app_; }

  // The C API entry: what Excel4v does.
  int Call(int xlfn, XLOPER* result, int count, XLOPER* opers[]);
  // Convenience for tests and the host itself: a call with values; the answer is
  // returned decoded and its memory released at once.
  int CallValues(int xlfn, Value* answer, const std::vector<Value>& args);

  // Add-in calls. While an AddinCall scope is open, C API calls are made "inside" an
  // add-in call; others are flagged in the log. Scopes nest.
  class AddinCall {
   public:
    explicit AddinCall(Host& host);
    ~AddinCall();
    AddinCall(const AddinCall&) = delete;
    AddinCall& operator=(const AddinCall&) = delete;

   private:
    Host& host_;
  };
  bool InAddinCall() const { return addinDepth_ > 0; }

  // Answer memory: blocks handed out in answers and not yet given back with xlFree.
  size_t OutstandingBlocks() const;
  // xlFree calls on memory that is not (or no longer) an outstanding block.
  size_t BadFrees() const { return badFrees_; }
  // What xlFree does with one value: gives its answer memory back.
  void FreeAnswer(const XLOPER* x);
  // True when a value owns no memory, or memory that is an outstanding answer block.
  bool IsOutstanding(const XLOPER* x) const;

  // The call log, kept only while logging is on (off from the start: a record per call
  // costs more than many calls themselves). Tests that read the log turn it on.
  const std::vector<CallRecord>& Log() const { return log_; }
  std::vector<std::string> LogTexts() const;
  void ClearLog() { log_.clear(); }
  void SetLogging(bool on) { logging_ = on; }

  // Fault injection. ESC becomes pending at the k-th xlAbort poll from now (1-based).
  // A return code is answered for the nth call (1-based, counted from now) of a
  // function, without running it. ClearFaults drops both kinds.
  void InjectEscapeAtPoll(int k);
  void InjectReturnCode(int function, int nth, int returnCode);
  void ClearFaults();
  // For the xlAbort handler: counts one poll and answers whether ESC is pending.
  bool PollEscape();

  // Notification of a changed active sheet, sent when no add-in call is under way:
  // after a C API call made outside add-in calls, when the outermost AddinCall scope
  // closes, and after changes made through this C++ API. Ids are 0 for no sheet.
  using SheetListener = std::function<void(uint32_t previousId, uint32_t activeId)>;
  int AddActiveSheetListener(SheetListener listener);
  void RemoveActiveSheetListener(int handle);
  // Compares the active sheet with the one last notified and notifies on a change.
  void CheckActiveSheet();

  // Calls of Excel's other interfaces (its automation objects) go into the same log,
  // with function -1 and the member's name ("Application.ExecuteExcel4Macro"), and are
  // never flagged as outside: BeginRecord appends one before the member runs, so that
  // the calls it causes follow it, and answers a ticket for FinishRecord, which sets
  // its answer and return code (a record cleared from the log meanwhile is left alone).
  uint64_t BeginRecord(std::string name, std::vector<Value> args);
  void FinishRecord(uint64_t ticket, Value answer, int returnCode);

  // Excel 8 starts Visual Basic the first time a module sheet is made (NEW(6)), and
  // with it enters its Application object in the running-object table. The program
  // that runs Excel over the Windows and OLE stand-ins hears of every module sheet
  // made here.
  void SetModuleSheetListener(std::function<void()> listener) { moduleSheetListener_ = std::move(listener); }
  void ModuleSheetMade() const {
    if (moduleSheetListener_) moduleSheetListener_();
  }

  // Messages Excel showed the user (a malformed file, a failed command).
  const std::vector<std::string>& Alerts() const { return alerts_; }
  void Alert(std::string text);
  void SetAlertSink(std::function<void(const std::string&)> sink) { alertSink_ = std::move(sink); }

  // Files. Paths the add-in gives (Windows form) go through the path mapper before the
  // file system sees them; the default mapper leaves a path as it is and, when no such
  // file exists, tries it with backslashes turned into slashes.
  void SetPathMapper(std::function<std::string(const std::string&)> mapper) { pathMapper_ = std::move(mapper); }
  std::string MapPath(const std::string& path) const;
  // How Excel spells the path of a workbook's file to others (in links into a closed
  // workbook): as the file system has it, unless a form is set. A program that runs
  // Excel over the Windows stand-in sets the Windows form.
  void SetPathForm(std::function<std::string(const std::string&)> form) { pathForm_ = std::move(form); }
  std::string PathForm(const std::string& path) const { return pathForm_ ? pathForm_(path) : path; }
  // Opens a workbook, template or toolbar file as OPEN does. Answers the workbook
  // opened (null for a file that holds no workbook, and on failure with `error` set to
  // a message naming the file and line).
  Workbook* OpenFile(const std::string& path, std::string* error = nullptr, bool hidden = false);
  // Saves a workbook to a path in the host's file format (as a template when asked).
  bool SaveWorkbook(Workbook* book, const std::string& path, bool asTemplate = false, std::string* error = nullptr);

 private:
  struct Fault {
    int function;
    int remaining;
    int returnCode;
  };
  // Records the call's arguments and answer into `record` when it is given (logging on).
  int Dispatch(int function, int flags, XLOPER* result, int count, XLOPER* opers[], CallRecord* record);
  void WriteAnswer(const Value& v, XLOPER* result);

  int version_;
  std::unique_ptr<Model> model_;
  Application app_;
  int addinDepth_ = 0;
  int callDepth_ = 0;
  bool logging_ = false;
  uint64_t sequence_ = 0;
  std::vector<CallRecord> log_;
  // The decoded arguments of the call running at each depth of nested calls, kept from
  // call to call so that decoding them allocates nothing in the end.
  std::vector<std::unique_ptr<std::vector<Value>>> argumentsByDepth_;
  std::vector<Fault> faults_;
  int escapeCountdown_ = 0;
  size_t badFrees_ = 0;
  struct AnswerBlocks;
  std::unique_ptr<AnswerBlocks> blocks_;
  std::vector<std::pair<int, SheetListener>> listeners_;
  int nextListener_ = 1;
  uint32_t notifiedSheet_ = 0;
  std::vector<std::string> alerts_;
  std::function<void(const std::string&)> alertSink_;
  std::function<std::string(const std::string&)> pathMapper_;
  std::function<std::string(const std::string&)> pathForm_;
  std::function<void()> moduleSheetListener_;
};

}  // namespace simexcel
