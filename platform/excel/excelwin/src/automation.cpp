// Excel's Application object and the objects it hands out.
#include "excelwin/automation.h"

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ole_host.h"
#include "simexcel/host.h"
#include "simexcel/model.h"
#include "simexcel/shell.h"

namespace simexcel::excelwin {

namespace {

// Excel's own failure of a member ("Exception occurred" with this code).
constexpr SCODE kExcelFailure = static_cast<SCODE>(0x800A03EC);
// Excel's error values cross automation as VT_ERROR 0x800A0000 | (2000 + code).
constexpr SCODE kErrorValueBase = static_cast<SCODE>(0x800A07D0);
// Every object answers this from OnInvoke once the destructor has cleared the shared host, so
// clients that still hold objects after Excel quit get it instead of reaching a host that is gone.
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800401FDu);  // CO_E_OBJNOTCONNECTED

// These are the only ids that the Member overrides compare against, and any other id answers
// DISP_E_MEMBERNOTFOUND; CommandBars.Item is reached through DISPID_VALUE instead.
constexpr DISPID kExecuteExcel4Macro = 350;
constexpr DISPID kWorkbooks = 572;
constexpr DISPID kOpen = 682;
constexpr DISPID kCommandBars = 1439;
constexpr DISPID kActiveCell = 305;
constexpr DISPID kUnMerge = 1384;
constexpr DISPID kCommandBarEnabled = 0x60040005;

// The constructor seeds State::commandBars with these names, upper-cased. CommandBars.Item accepts
// only keys already in that map, so these are the bars an add-in can reach.
const char* const kBuiltInBars[] = {"Worksheet Menu Bar", "Chart Menu Bar", "Standard", "Formatting", "Chart"};

// Both sides of every command-bar lookup are folded with this, so the match ignores case:
// "Standard" and "standard" both become "STANDARD". The cast to unsigned char keeps bytes above
// 127 from reaching toupper as negative values.
std::string Upper(std::string_view text) {
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// MainWindowProc is a plain window procedure with no instance pointer, so it finds the automation
// through this. The constructor sets it, and the destructor clears it only while it still points
// at that instance.
ExcelAutomation* theAutomation = nullptr;  // the running Excel's (one per process)

}  // namespace

// What the objects of one Excel share; the host is null once Excel quit.
struct ExcelAutomation::State {
  // Every object handed out shares this State through a shared_ptr, so objects that outlive
  // ExcelAutomation still find it and see the null host.
  Host* host = nullptr;
  // Enabled reads and writes these entries in place through a reference, and IsCommandBarEnabled
  // reads them.
  std::map<std::string, bool> commandBars;  // by upper-case name: enabled
};

namespace {

using State = ExcelAutomation::State;

// A value the macro answered, as the VARIANT Excel gives back.
void VariantOfValue(const Value& value, VARIANT* out) {
  // A null result means the caller wants no value, so nothing is written.
  if (!out) return;
  VariantInit(out);
  switch (value.type()) {
    case ValueType::Num:
      out->vt = VT_R8;
      out->dblVal = value.num();
      break;
    // Integers also cross as doubles, so a numeric answer reaches the client as VT_R8 whichever
    // way the model held it.
    case ValueType::Int:
      out->vt = VT_R8;
      out->dblVal = value.integer();
      break;
    case ValueType::Str:
      out->vt = VT_BSTR;
      out->bstrVal = qvole::ToBstr(value.str());
      break;
    case ValueType::Bool:
      out->vt = VT_BOOL;
      out->boolVal = value.boolean() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case ValueType::Err:
      out->vt = VT_ERROR;
      // For an error code of 7 this gives 0x800A07D0 + 7 = 0x800A07D7.
      out->scode = kErrorValueBase + value.error();
      break;
    default:
      break;  // nothing: VT_EMPTY
  }
}

// One Invoke in the host's log: entered when made, its answer set when it ends.
class Recorder {
 public:
  // With no host nothing is logged and ticket_ stays 0, so Finish also skips the log.
  Recorder(State& state, std::string name, std::vector<Value> args) : state_(state) {
    if (state_.host) ticket_ = state_.host->BeginRecord(std::move(name), std::move(args));
  }
  // Finish returns its argument so that callers can write return record.Finish(...). The log gets
  // 0 for any success code and the HRESULT itself for a failure.
  HRESULT Finish(HRESULT result, Value answer = Value()) {
    if (state_.host && ticket_) state_.host->FinishRecord(ticket_, std::move(answer), SUCCEEDED(result) ? 0 : result);
    return result;
  }

 private:
  State& state_;
  uint64_t ticket_ = 0;
};

// The base of the objects: the shared state, and the answer of a disconnected one.
class ExcelObject : public qvole::DispatchObject {
 public:
  explicit ExcelObject(std::shared_ptr<State> state) : state_(std::move(state)) {}

 protected:
  // Because this is final, every object checks the connection before any member runs, and each
  // Member override can rely on state_->host being non-null.
  HRESULT OnInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                   UINT* argError) final {
    if (!state_->host) return kNotConnected;
    return Member(id, flags, params, result, error, argError);
  }
  virtual HRESULT Member(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                         UINT* argError) = 0;

  // Hands a new object to the caller (who owns the one reference), or drops it when no
  // result is wanted.
  static void Give(qvole::DispatchObject* object, VARIANT* result) {
    // With no result VARIANT nobody takes the new object's reference, so it is released at once
    // rather than kept alive.
    if (!result) {
      object->Release();
      return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
  }

  std::shared_ptr<State> state_;
};

class WorkbookObject : public ExcelObject {
 public:
  WorkbookObject(std::shared_ptr<State> state, std::string name)
      : ExcelObject(std::move(state)), name_(std::move(name)) {}

 protected:
  // A Workbook answers no members, so the object Open returns serves only as a handle.
  HRESULT Member(DISPID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

 private:
  std::string name_;
};

class WorkbooksObject : public ExcelObject {
 public:
  using ExcelObject::ExcelObject;

 protected:
  HRESULT Member(DISPID id, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error, UINT* argError) override {
    if (id != kOpen) return DISP_E_MEMBERNOTFOUND;
    VARIANT path;
    // Argument errors return before the Recorder is made, so they leave no entry in the call log.
    HRESULT got = DispGetParam(params, 0, VT_BSTR, &path, argError);
    if (FAILED(got)) return got;
    std::string text = qvole::FromBstr(path.bstrVal);
    VariantClear(&path);
    Recorder record(*state_, "Workbooks.Open", {Value::Text(text)});
    Host& host = *state_->host;
    std::string failure;
    // MapPath turns the client's path into this machine's before opening; OpenFile fills failure
    // when it has a reason.
    Workbook* book = host.OpenFile(host.MapPath(text), &failure);
    host.CheckActiveSheet();
    if (!book) {
      // A refusal that gave no reason gets a text of its own, so the alert and the exception
      // describe the failure either way.
      if (failure.empty()) failure = text + " holds no workbook";
      host.Alert(failure);
      return record.Finish(qvole::DispatchException(error, kExcelFailure, "Microsoft Excel", failure));
    }
    // The client gets a Workbook object, and the log records the workbook's name as the answer.
    Give(new WorkbookObject(state_, book->name()), result);
    return record.Finish(S_OK, Value::Text(book->name()));
  }
};

class CommandBarObject : public ExcelObject {
 public:
  CommandBarObject(std::shared_ptr<State> state, std::string key)
      : ExcelObject(std::move(state)), key_(std::move(key)) {}

 protected:
  HRESULT Member(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT* argError) override {
    if (id != kCommandBarEnabled) return DISP_E_MEMBERNOTFOUND;
    // The key comes from Item, which found it in the map, so operator[] does not insert a new bar.
    // The reference lets the put branch and the get branch both work on the map entry directly.
    bool& enabled = state_->commandBars[key_];
    if (flags & DISPATCH_PROPERTYPUT) {
      VARIANT value;
      // A property put carries its value under the named id DISPID_PROPERTYPUT, and any
      // VARIANT_BOOL other than false counts as true.
      HRESULT got = DispGetParam(params, static_cast<UINT>(DISPID_PROPERTYPUT), VT_BOOL, &value, argError);
      if (FAILED(got)) return got;
      Recorder record(*state_, "CommandBar.Enabled",
                      {Value::Text(key_), Value::Bool(value.boolVal != VARIANT_FALSE)});
      enabled = value.boolVal != VARIANT_FALSE;
      return record.Finish(S_OK);
    }
    // Any call without DISPATCH_PROPERTYPUT is treated as a get.
    Recorder record(*state_, "CommandBar.Enabled", {Value::Text(key_)});
    if (result) {
      result->vt = VT_BOOL;
      result->boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return record.Finish(S_OK, Value::Bool(enabled));
  }

 private:
  std::string key_;
};

class CommandBarsObject : public ExcelObject {
 public:
  using ExcelObject::ExcelObject;

 protected:
  HRESULT Member(DISPID id, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error, UINT* argError) override {
    // Item is the collection's default member, so it is reached through DISPID_VALUE.
    if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
    VARIANT name;
    HRESULT got = DispGetParam(params, 0, VT_BSTR, &name, argError);
    if (FAILED(got)) return got;
    std::string text = qvole::FromBstr(name.bstrVal);
    VariantClear(&name);
    Recorder record(*state_, "CommandBars.Item", {Value::Text(text)});
    std::string key = Upper(text);
    // Any name outside the seeded bars fails with E_INVALIDARG. The log keeps the text as the
    // client gave it.
    if (state_->commandBars.find(key) == state_->commandBars.end())
      return record.Finish(
          qvole::DispatchException(error, E_INVALIDARG, "Office", "Invalid procedure call or argument"));
    // The bar keeps the upper-case key, so its Enabled works on the same map entry whatever case
    // the client used.
    Give(new CommandBarObject(state_, key), result);
    return record.Finish(S_OK, Value::Text(text));
  }
};

class RangeObject : public ExcelObject {
 public:
  RangeObject(std::shared_ptr<State> state, uint32_t sheet, int32_t row, int32_t col)
      : ExcelObject(std::move(state)), sheet_(sheet), row_(row), col_(col) {}

 protected:
  HRESULT Member(DISPID id, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO* error, UINT*) override {
    Host& host = *state_->host;
    // UnMerge exists only from version 8; under Excel 7 the id is unknown.
    if (id != kUnMerge || host.version() < 8) return DISP_E_MEMBERNOTFOUND;
    // The cell was fixed when ActiveCell was asked, so a later change of selection does not move
    // this Range.
    Recorder record(*state_, "Range.UnMerge", {Value::Reference(sheet_, {Area::Cell(row_, col_)})});
    // The sheet is looked up by id at each call because it may have been removed after the Range
    // was handed out.
    Sheet* sheet = host.model().FindSheet(sheet_);
    if (!sheet)
      return record.Finish(qvole::DispatchException(error, kExcelFailure, "Microsoft Excel", "The sheet is gone."));
    sheet->UnMerge(Area::Cell(row_, col_));
    return record.Finish(S_OK);
  }

 private:
  uint32_t sheet_;
  int32_t row_, col_;
};

class ApplicationObject : public ExcelObject {
 public:
  using ExcelObject::ExcelObject;

 protected:
  HRESULT Member(DISPID id, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error, UINT* argError) override {
    // The host is non-null here because OnInvoke returns before calling Member otherwise.
    Host& host = *state_->host;
    switch (id) {
      case kExecuteExcel4Macro:
        return ExecuteExcel4Macro(params, result, error, argError);
      case kWorkbooks: {
        // Each call hands out a fresh collection object. They all share state_, so every one of
        // them sees the same Excel.
        Recorder record(*state_, "Application.Workbooks", {});
        Give(new WorkbooksObject(state_), result);
        return record.Finish(S_OK);
      }
      case kCommandBars: {
        if (host.version() < 8) return DISP_E_MEMBERNOTFOUND;
        Recorder record(*state_, "Application.CommandBars", {});
        Give(new CommandBarsObject(state_), result);
        return record.Finish(S_OK);
      }
      case kActiveCell: {
        Recorder record(*state_, "Application.ActiveCell", {});
        Sheet* sheet = host.model().ActiveSheet();
        // With a chart sheet or no active sheet there is no active cell, so the call fails with
        // Excel's failure code.
        if (!sheet || sheet->type() != kWorksheet)
          return record.Finish(
              qvole::DispatchException(error, kExcelFailure, "Microsoft Excel", "No cell is active."));
        Give(new RangeObject(state_, sheet->id(), sheet->selection.activeRow, sheet->selection.activeCol), result);
        return record.Finish(S_OK);
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  HRESULT ExecuteExcel4Macro(DISPPARAMS* params, VARIANT* result, EXCEPINFO* error, UINT* argError) {
    VARIANT text;
    HRESULT got = DispGetParam(params, 0, VT_BSTR, &text, argError);
    if (FAILED(got)) return got;
    std::string macro = qvole::FromBstr(text.bstrVal);
    VariantClear(&text);
    Recorder record(*state_, "Application.ExecuteExcel4Macro", {Value::Text(macro)});
    Value answer;
    std::string failure;
    // The shell's add-in manager runs the text. The reason it fills in on failure becomes the
    // exception's description, and result is left untouched.
    if (!shell::Shell::Of(*state_->host).addins().RunMacro(macro, answer, failure))
      return record.Finish(qvole::DispatchException(error, kExcelFailure, "Microsoft Excel", failure));
    VariantOfValue(answer, result);
    return record.Finish(S_OK, answer);
  }
};

}  // namespace

ExcelAutomation::ExcelAutomation(Host& host, HWND mainWindow)
    : host_(host), window_(mainWindow), state_(std::make_shared<State>()) {
  state_->host = &host;
  for (const char* bar : kBuiltInBars) state_->commandBars[Upper(bar)] = true;
  // application_ keeps the reference from new as the running Excel's own, which the destructor
  // releases.
  application_ = new ApplicationObject(state_);
  theAutomation = this;
  // Excel 7 ignores this listener and waits for the window message instead.
  host.SetModuleSheetListener([this] {
    if (host_.version() >= 8) Enter();
  });
  // The constructor subclasses the main window and keeps the old procedure, so that MainWindowProc
  // can pass other messages on and the destructor can restore it.
  if (window_) {
    previousProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ExcelAutomation::MainWindowProc)));
  }
}

ExcelAutomation::~ExcelAutomation() {
  // The object leaves the table first, so no client can fetch it once teardown has begun.
  if (cookie_) RevokeActiveObject(cookie_, nullptr);
  cookie_ = 0;
  // The listener is removed so that a module sheet made later cannot call Enter on a destroyed
  // object.
  host_.SetModuleSheetListener(nullptr);
  // Put Excel's procedure back unless someone subclassed the window after us.
  if (window_ && IsWindow(window_) &&
      GetWindowLongPtrA(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ExcelAutomation::MainWindowProc))
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
  if (theAutomation == this) theAutomation = nullptr;
  // The host is cleared before the release, so objects that clients still hold answer
  // kNotConnected from then on; they live on until those clients release them.
  state_->host = nullptr;
  application_->Release();
}

HRESULT ExcelAutomation::Enter() {
  // Once cookie_ is set, repeated calls from the listener or the window message answer S_OK
  // without registering again.
  if (cookie_) return S_OK;
  return qvole::RegisterExcelApplication(application_, host_.version(), &cookie_);
}

IDispatch* ExcelAutomation::Application() const { return application_; }

ULONG ExcelAutomation::ApplicationReferences() const {
  // The constructor made application_ an ApplicationObject, so the cast reads its count without an
  // AddRef and Release.
  return static_cast<ApplicationObject*>(application_)->References();
}

bool ExcelAutomation::IsCommandBarEnabled(std::string_view name) const {
  auto found = state_->commandBars.find(Upper(name));
  // A name absent from the map counts as enabled; only a bar switched off through Enabled answers
  // false.
  return found == state_->commandBars.end() || found->second;
}

LRESULT CALLBACK ExcelAutomation::MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ExcelAutomation* automation = theAutomation;
  // Messages for a window other than the subclassed one, or arriving when no automation exists, go
  // to DefWindowProcA.
  WNDPROC previous = automation && automation->window_ == window ? automation->previousProc_ : DefWindowProcA;
  // Under Excel 8 the message is not special and passes on to the previous procedure like any
  // other.
  if (message == kStartAutomationMessage && automation && automation->host_.version() < 8) {
    // In the call log, so that Excel 7's start of automation shows where it happens.
    Recorder record(*automation->state_, "XLMAIN.Message", {Value::Number(kStartAutomationMessage)});
    // Enter's HRESULT becomes the logged answer, and the message itself returns 0 either way.
    record.Finish(automation->Enter());
    return 0;
  }
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

}  // namespace simexcel::excelwin
