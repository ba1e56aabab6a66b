// The statistics add-in's application object: loading, start-up and shut-down.
#include "app/xll_quorvex.h"

#include <cstring>

#include "foundation/stdexception.h"
#include "windows.h"
#include "xll/settings.h"
#include "xll/xlcall_layer.h"
#include "xll/xlfolders.h"
#include "xll/xlstatus.h"

namespace {

constexpr uint32_t IDS_APP_NAME = 1;
constexpr uint32_t IDS_APP_TITLE_WITH_ADDIN = 3;  // "Microsoft Excel + Quorvex"
constexpr uint32_t IDS_LOADING = 15;              // "Loading Quorvex..."
constexpr const char* kShowAutoLoad = "ShowAutoLoad";

char* HeapCopy(const CStr& text) {
  const size_t length = static_cast<size_t>(text.GetLength());
  char* copy = new char[length + 1];
  std::memcpy(copy, text.c_str(), length + 1);
  return copy;
}

// Runs one step of closing down on its own: the first failure is kept in *first,
// later ones are dropped, and nothing escapes.
template <typename Step>
void RunOnItsOwn(Step step, CException** first) noexcept {
  try {
    step();
  } catch (CException* e) {
    if (first && !*first) {
      *first = e;
    } else {
      e->Delete();
    }
  } catch (...) {
  }
}

}  // namespace

XllQuorvex::XllQuorvex() : XLL(IDS_APP_NAME, nullptr) {}

XllQuorvex theQuorvexApp;

BOOL XllQuorvex::InitInstance() {
  char module[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(m_hInstance, module, sizeof module);
  CStr path(module, static_cast<int32_t>(length < sizeof module ? length : 0));
  theAddinFolder = path.Left(path.ReverseFind('\\') + 1);
  theSystemFolder = theAddinFolder + "system\\";
  theTemplateFolder = theAddinFolder + "system\\template\\";
  delete[] m_pszHelpFilePath;
  m_pszHelpFilePath = HeapCopy(theSystemFolder + "quorvex.hlp");
  theTutorialHelpPath = theSystemFolder + "tutorial.hlp";

  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  AddFontResourceA(CStr(windows) + "\\FONTS\\VERDANA.TTF");
  AddFontResourceA(CStr(windows) + "\\FONTS\\VERDANAB.TTF");
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  return TRUE;
}

void XllQuorvex::OnAutoOpen() {
  XLL::OnAutoOpen();
  LoadParameters();
  StartUp();
}

void XllQuorvex::StartUp() {
  if (HasAutomationLink()) return;
  XlStatusScope scope(IDS_LOADING, false, true);
  m_startStep = 0;
  try {
    m_startStep = 1;
    ShowSplash();
    m_startStep = 2;
    try {
      StartOle();
    } catch (CException* e) {
      e->Delete();
      CStdException::ThrowId(IDS_OLE_INIT_FAILED);
    }
    m_startStep = 3;
    XlCall(xlfAppTitle, XlOper(CStr::Load(IDS_APP_TITLE_WITH_ADDIN)));
    m_startStep = 4;
    AddHelpMenu();
    m_startStep = 5;
    InstallReportBar();
    m_startStep = 6;
    AddDataMenu();
    m_startStep = 7;
    SetSheetHooks(true);
    m_startStep = 8;
    OnSheetActivated();
    m_startStep = 9;
    if (theSettings.ReadDword("", kShowAutoLoad, 1) != 0 && ShowAutoLoadDialog())
      theSettings.WriteDword("", kShowAutoLoad, 0);
    m_startStep = 10;
    RemoveTestsMenu();
    AddTestsMenu();
    m_startStep = 11;
    ShowWelcomeIfWanted();
  } catch (CException* e) {
    ReportException(e);
    UndoStartUp();
    throw;
  }
}

void XllQuorvex::UndoStartUp() noexcept {
  if (HasAutomationLink()) {
    RunOnItsOwn([] { XlCall(xlfAppTitle); }, nullptr);
    RunOnItsOwn([this] { DeleteReportBar(); }, nullptr);
    RunOnItsOwn([this] { RemoveHelpMenu(); }, nullptr);
    RunOnItsOwn([this] { RemoveDataMenu(); }, nullptr);
    RunOnItsOwn([this] { RemoveTestsMenu(); }, nullptr);
    RunOnItsOwn([this] { SaveParameters(); }, nullptr);
  }
  // A failure while the hooks were switched on may have left one of the two on, while
  // the record still says off: both go off in any case. Afterwards the record says off
  // even when Excel refused, so that the next start-up switches them on again in full.
  if (m_startStep >= 7) m_sheetHooks = 1;
  RunOnItsOwn([this] { SetSheetHooks(false); }, nullptr);
  m_sheetHooks = 0;
  ReleaseAutomation();
}

void XllQuorvex::OnAutoClose() {
  CException* first = nullptr;
  const bool started = HasAutomationLink();
  if (started) {
    RunOnItsOwn([] { XlCall(xlfAppTitle); }, &first);
    RunOnItsOwn([this] { DeleteReportBar(); }, &first);
    RunOnItsOwn([this] { RemoveHelpMenu(); }, &first);
    RunOnItsOwn([this] { RemoveDataMenu(); }, &first);
    RunOnItsOwn([this] { RemoveTestsMenu(); }, &first);
    RunOnItsOwn([this] { SaveParameters(); }, &first);
  }
  RunOnItsOwn([this] { XLL::OnAutoClose(); }, &first);
  ReleaseAutomation();
  RunOnItsOwn([this] { FreeWindowsAndMenus(); }, &first);
  if (first) throw first;
}
