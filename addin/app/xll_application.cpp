// The application object's base: registration, the export guards, cached answers.
#include "app/xll_application.h"

#include "foundation/stdexception.h"
#include "app/channel_window.h"
#include "app/exports.h"
#include "xll/xlcall_layer.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

// theXll is the current application object. Constructors push themselves onto it and destructors
// restore the previous one.
XLL* theXll = nullptr;

namespace {

// String id of the window hook's Excel name (the others: xll_application.h, xlstatus.h).
enum : uint32_t {
  IDS_FN_WINDOW = 57349,
};

// A category below this is passed to REGISTER as a number, else as its string's text.
constexpr uint32_t kFirstCategoryString = 15;
// REGISTER's fixed arguments before the argument-help texts.
constexpr int32_t kRegisterFixedArguments = 10;

// Runs every step of a sequence whatever became of the steps before it: the first framework
// exception is kept and thrown again once every step has run (a later one is deleted), so that one
// failed Excel call neither leaves the rest of a table unregistered nor its names behind.
class FirstFailure {
 public:
  FirstFailure() = default;
  FirstFailure(const FirstFailure&) = delete;
  FirstFailure& operator=(const FirstFailure&) = delete;
  // An exception still kept here was never thrown again, for example when another exception left
  // the scope first, so it is deleted.
  ~FirstFailure() {
    if (m_first) m_first->Delete();
  }

  template <typename Step>
  void Run(Step&& step) {
    try {
      step();
    } catch (CException* e) {
      if (m_first)
        e->Delete();
      else
        m_first = e;
    }
  }

  void ThrowIfAny() {
    CException* first = m_first;
    // The member is cleared before the throw so that the destructor does not delete the exception
    // in flight.
    m_first = nullptr;
    if (first) throw first;
  }

 private:
  CException* m_first = nullptr;
};

}  // namespace

// Both loops stop at the first record with a null procedure, so the terminating record must stay
// last.
const XllRegistration theXllRegistrations[] = {
    {"xlPreExecuteCommand", "PJ", 0, 0, IDS_FN_COMMAND, 0},
    {"xlExecuteCommand", "A", 0, 0, 0, 0},
    {"xlOnSheetActivated", "A", 0, 0, IDS_ONSHEET_ACTIVATED, 0},
    {"xlOnSheetDeactivated", "A", 0, 0, IDS_ONSHEET_DEACTIVATED, 0},
    {"xlOnWindow", "A", 0, 0, IDS_FN_WINDOW, 0},
    {"xlOnTCard", "AJ", 0, 0, IDS_FN_TCARD, 0},
    {"xlInitialiseOLE", "A", 0, 0, IDS_FN_INITIALISE_OLE, 0},
    {nullptr, nullptr, 0, 0, 0, 0},
};

XLL::XLL(uint32_t nameId, const XllRegistration* derivedTable)
    : m_nameId(nameId), m_derivedTable(derivedTable), m_previousXll(theXll), m_previousServices(nullptr) {
  // The object installs itself and its services and remembers the previous ones. The destructor
  // restores each only if it is still the installed one.
  theXll = this;
  m_previousServices = SetXlServices(&m_services);
}

XLL::~XLL() {
  if (theXll == this) theXll = m_previousXll;
  if (GetXlServices() == &m_services) SetXlServices(m_previousServices);
}

// ---- slots ------------------------------------------------------------------------

void XLL::OnAutoOpen() {
  FirstFailure failure;
  for (const XllRegistration* r = theXllRegistrations; r->procedure; ++r) failure.Run([&] { RegisterProcedure(*r); });
  if (m_derivedTable) {
    for (const XllRegistration* r = m_derivedTable; r->procedure; ++r) failure.Run([&] { RegisterProcedure(*r); });
  }
  // The channel window is created before any kept failure is raised, so it exists even when a
  // registration failed.
  theChannelWindow.Create();
  failure.ThrowIfAny();
}

void XLL::OnAutoClose() {
  FirstFailure failure;
  // The sheet hooks are turned off before the procedures are unregistered. Each step runs even
  // when an earlier one fails.
  failure.Run([this] { SetSheetHooks(false); });
  for (const XllRegistration* r = theXllRegistrations; r->procedure; ++r)
    failure.Run([&] { UnregisterProcedure(*r); });
  if (m_derivedTable) {
    for (const XllRegistration* r = m_derivedTable; r->procedure; ++r) failure.Run([&] { UnregisterProcedure(*r); });
  }
  if (theChannelWindow.Exists()) theChannelWindow.DestroyWindow();
  failure.ThrowIfAny();
}

bool XLL::OnCommand(int32_t /*commandId*/) { return false; }
void XLL::OnTCard(int32_t /*code*/) {}
void XLL::OnSheetActivated() {}
void XLL::OnSheetDeactivated() {}
void XLL::OnAutoAdd() {}
void XLL::OnAutoRemove() {}

XlOper XLL::OnAutoRegister(const char* procedure) {
  XlOper result = FindAndRegister(theXllRegistrations, procedure);
  // The derived table is searched only when the base table gave an error. An unmatched name stays
  // #VALUE!, as FindAndRegister sets it.
  if (result.IsError() && m_derivedTable) result = FindAndRegister(m_derivedTable, procedure);
  return result;
}

// ---- registration -------------------------------------------------------------------

XlOper XLL::RegisterProcedure(const XllRegistration& record) {
  XlOper args[kXlMaxArguments];
  int32_t count = 3;
  args[0].SetString(GetLibraryPath());
  args[1].SetString(record.procedure);
  args[2].SetString(record.typeText);
  // Without a function text only three arguments go to REGISTER: the library path, the procedure
  // and the type text. For example, with functionTextId N, a nonzero macro type and helpCount 2,
  // strings N to N+4 are loaded and count is 12.
  if (record.functionTextId != 0) {
    const uint32_t id = record.functionTextId;
    const bool macro = record.macroType != 0;
    args[3].SetString(CStr::Load(id));
    args[4].SetString(macro ? CStr::Load(id + 1) : CStr());
    args[5].SetNumber(record.macroType);
    count = 6;
    if (macro) {
      if (record.category < kFirstCategoryString)
        args[6].SetNumber(record.category);
      else
        args[6].SetString(CStr::Load(record.category));
      args[7].SetString("");  // shortcut
      args[8].SetString("");  // help topic
      args[9].SetString(CStr::Load(id + 2));
      int32_t helps = record.helpCount < 0 ? 0 : record.helpCount;
      // A negative help count counts as zero. The count is capped so the argument list never
      // passes kXlMaxArguments.
      if (helps > kXlMaxArguments - kRegisterFixedArguments) helps = kXlMaxArguments - kRegisterFixedArguments;
      for (int32_t i = 0; i < helps; ++i)
        args[kRegisterFixedArguments + i].SetString(CStr::Load(id + 3 + static_cast<uint32_t>(i)));
      count = kRegisterFixedArguments + helps;
    }
  }
  XlOper* pointers[kXlMaxArguments];
  for (int32_t i = 0; i < count; ++i) pointers[i] = &args[i];
  XlOper result;
  XlCallv(xlfRegister, &result, count, pointers);
  return result;
}

void XLL::UnregisterProcedure(const XllRegistration& record) {
  // Records without a function text have no name to remove. For the others, SET.NAME with the name
  // alone deletes that name.
  if (record.functionTextId == 0) return;
  XlCall(xlfSetName, XlOper(CStr::Load(record.functionTextId)));
}

XlOper XLL::FindAndRegister(const XllRegistration* table, const char* procedure) {
  // The shared result starts as #VALUE!, so a null table, a null name or an unmatched name answers
  // an error. Names are compared without regard to case.
  theRegisterResult.SetError(xlerrValue);
  if (table && procedure) {
    for (const XllRegistration* r = table; r->procedure; ++r) {
      if (EqualNoCase(r->procedure, procedure)) {
        theRegisterResult = RegisterProcedure(*r);
        break;
      }
    }
  }
  XlOper copy;
  copy.CopyFrom(theRegisterResult);
  return copy;
}

double XLL::GetRegisterId(const char* procedure) {
  return XlCallNumber(xlfRegisterId, XlOper(GetLibraryPath()), XlOper(procedure));
}

CStr XLL::GetName() const { return CStr::Load(m_nameId); }

// ---- export guards ------------------------------------------------------------------

void XLL::EnterExport() {
  if (theLastRow == 0) {
    int32_t version = GetExcelVersion();
    // For example, version 7 gives kLastRowExcel7, while version 9 gives kLastRowExcel8 and raises
    // on this first call only.
    theLastRow = version < 8 ? kLastRowExcel7 : kLastRowExcel8;
    // theLastRow is set now, so only this first call tests the version.
    if (version != 7 && version != 8) CStdException::ThrowId(IDS_EXCEL_VERSION, "%s", "95/97");
  }
  // ERROR(FALSE) on entry is paired with ERROR(TRUE) on leave, and a failure of either call is
  // ignored.
  XlIgnoreFailure([] { XlCall(xlfError, XlOper::False); });
}

void XLL::LeaveExport() noexcept {
  XlIgnoreFailure([] { XlCall(xlfError, XlOper::True); });
}

void XLL::SetSheetHooks(bool on) { XlSetSheetHooks(m_sheetHooks, on); }

// ---- services to the Excel layer --------------------------------------------------------

int32_t XLL::Services::GetExcelVersion() {
  if (m_app.m_excelVersion != 0) return m_app.m_excelVersion;
  // Before the version has been read, it is inferred from theLastRow: 7 for the Excel 7 row limit,
  // otherwise 8.
  return theLastRow == kLastRowExcel7 ? 7 : 8;
}

// ---- cached answers -----------------------------------------------------------------

CStr XLL::GetLibraryPath() {
  if (m_libraryPath.IsEmpty()) m_libraryPath = XlCallString(xlGetName);
  return m_libraryPath;
}

CStr XLL::GetLibraryFileName() {
  CStr path = GetLibraryPath();
  // With no backslash, ReverseFind gives -1, so Mid(0) answers the whole path.
  return path.Mid(path.ReverseFind('\\') + 1);
}

CStr XLL::GetLibraryFolder() {
  CStr path = GetLibraryPath();
  const int32_t separator = path.ReverseFind('\\');
  return separator < 0 ? CStr() : path.Left(separator);
}

int32_t XLL::GetExcelVersion() {
  if (m_excelVersion == 0) {
    CStr text = XlCallString(xlfGetWorkspace, XlOper::FromNumber(2));
    int32_t version = 0;
    // Leading digits are read until the first non-digit. For example, "8.0e" gives 8, and "12345"
    // stops at 1234. A text with no leading digit gives 0, which is not cached, so the next call
    // asks Excel again.
    for (const char* p = text; *p >= '0' && *p <= '9' && version < 1000; ++p) version = version * 10 + (*p - '0');
    m_excelVersion = version;
  }
  return m_excelVersion;
}
