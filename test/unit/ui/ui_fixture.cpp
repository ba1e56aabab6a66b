#include "ui_fixture.h"

#include "ui/ui_dialog.h"
#include "win_module.h"
#include "xll/xlref.h"
#include "xll/xlservices.h"
#include "xll/xlstatus.h"

namespace ui_test {

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("Quorvex") {}
};
TestApp theApp;

// Excel's version and main window as the application object would give them.
class TestServices : public XlServices {
 public:
  int32_t GetExcelVersion() override { return version; }
  HWND GetExcelHwnd() override { return window; }
  bool HasAutomationLink() override { return false; }
  void SetCommandBarEnabled(const char*, bool) override {}
  void UnMergeActiveCell() override {}
  void ExecuteExcel4Macro(const char*, VARIANT*) override {}
  int32_t version = 8;
  HWND window = nullptr;
};
TestServices theServices;

// Shared by every window of both registered classes, and cleared at each SetUp.
std::vector<UiTest::Command> theCommands;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) theCommands.push_back({hwnd, wParam, lParam});
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// Registering a name that already exists fails and the result is ignored, so later SetUp calls
// keep the first class.
void RegisterPlain(const char* name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = name;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  ::RegisterClassA(&wc);
}

}  // namespace

void UiTest::SetUp() {
  // The static's initializer runs once per process, so the module is started only once.
  static bool started = [] {
    theApp.StartModule(qvwin::ResourceModule("quorvex.xll"));
    return true;
  }();
  (void)started;
  UseTestResources(false);
  qvwin::ResetUi();
  qvwin::ClearSystemRecords();
  qvwin::SetWinHelpFails(false);
  qvfw::ClearWndProcExceptions();
  InstallWndMessageBox();
  RegisterPlain("QvTestExcel");
  RegisterPlain("QvTestHost");
  StartExcel(8);
  SetXlServices(&theServices);
  theCommands.clear();
}

void UiTest::StartExcel(int version) {
  // The add-in call is built on the host, so it is released before the host.
  m_call.reset();
  m_host.reset();
  m_host = std::make_unique<simexcel::Host>(version);
  m_host->SetLogging(true);  // the tests count calls in the call log
  // The sheet's last row follows the Excel version.
  theLastRow = version < 8 ? kLastRowExcel7 : kLastRowExcel8;
  m_call = std::make_unique<simexcel::Host::AddinCall>(*m_host);
  theServices.version = version;
  // Excel's window is reused across restarts unless it was destroyed.
  if (m_excel == nullptr || !::IsWindow(m_excel)) {
    m_excel = ::CreateWindowExA(0, "QvTestExcel", "Microsoft Excel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
  }
  theServices.window = m_excel;
  FreeExcelDialogFont();  // the face follows the version
  m_host->ClearLog();
}

void UiTest::TearDown() {
  EXPECT_EQ(ModalStateDepth(), 0);
  EXPECT_TRUE(qvfw::WndProcExceptions().empty()) << qvfw::WndProcExceptions().front();
  SetXlServices(nullptr);
  FreeExcelDialogFont();
  qvfw::DeleteTempMaps();
  qvwin::ResetUi();
  m_excel = nullptr;
  XlStatusScope::current = nullptr;
  m_call.reset();
  m_host.reset();
  theLastRow = 0;
}

std::vector<UiTest::Command> UiTest::Commands() { return theCommands; }
void UiTest::ClearCommands() { theCommands.clear(); }

int UiTest::CountCalls(const std::string& name) const {
  int count = 0;
  // rfind(..., 0) == 0 is a prefix test, and the "(" stops a longer name that shares the prefix
  // from being counted.
  for (const std::string& text : m_host->LogTexts()) count += text.rfind(name + "(", 0) == 0 ? 1 : 0;
  return count;
}

void UiTest::UseTestResources(bool on) { theApp.m_hInstance = qvwin::ResourceModule(on ? "ui_test" : "quorvex.xll"); }

HWND UiTest::MakeHost() {
  RECT rect{100, 100, 500, 400};
  ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = ::CreateWindowExA(0, "QvTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
  ::SetActiveWindow(window);
  return window;
}

std::vector<qvwin::DrawRecord> UiTest::Records(const std::string& op, HWND window) {
  std::vector<qvwin::DrawRecord> out;
  for (const qvwin::DrawRecord& r : qvwin::DrawRecords()) {
    if (r.op == op && (window == nullptr || r.window == window)) out.push_back(r);
  }
  return out;
}

std::vector<std::string> UiTest::Texts(HWND window) {
  std::vector<std::string> out;
  for (const qvwin::DrawRecord& r : qvwin::DrawRecords()) {
    // Text from any of the three text-drawing operations is collected in record order.
    if ((r.op == "TextOut" || r.op == "ExtTextOut" || r.op == "DrawText") &&
        (window == nullptr || r.window == window))
      out.push_back(r.text);
  }
  return out;
}

}  // namespace ui_test
