// The status scope: the exact calls that apply and restore ESC, screen updating and the
// status text, the ESC poll and the sheet hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/stdexception.h"
#include "support_layer.h"
#include "windows.h"
#include "xll/xlcall_layer.h"
#include "xll/xlservices.h"
#include "xll/xlstatus.h"

using namespace layer_test;

namespace {

// The application object's services as a test sets them.
class FakeServices : public XlServices {
 public:
  // The version, window, link and failure switch that the layer reads from these services.
  int32_t version = 8;
  HWND excel = nullptr;
  bool link = false;
  bool failCommandBar = false;
  std::vector<std::string> commandBarCalls;

  int32_t GetExcelVersion() override { return version; }
  HWND GetExcelHwnd() override { return excel; }
  bool HasAutomationLink() override { return link; }
  // Records "name on" or "name off", then throws when failCommandBar is set.
  void SetCommandBarEnabled(const char* name, bool on) override {
    commandBarCalls.push_back(std::string(name) + (on ? " on" : " off"));
    if (failCommandBar) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
  }
  void UnMergeActiveCell() override {}
  std::vector<std::string> macros;
  // Records each macro text without running it.
  void ExecuteExcel4Macro(const char* macroText, VARIANT* /*result*/) override { macros.push_back(macroText); }
};

// Excel's main window: answers WM_NCPAINT with 7 so that a test sees who answered.
int g_painted = 0;
// Counts each WM_NCPAINT it receives and answers 7, so the test can tell whether a message reached
// it or was answered by another procedure.
LRESULT CALLBACK ExcelFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCPAINT) {
    ++g_painted;
    return 7;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class StatusTest : public ExcelTest {
 protected:
  // Installs the fake services and keeps the previous ones, which TearDown puts back.
  void SetUp() override {
    ExcelTest::SetUp();
    m_previous = SetXlServices(&services);
  }
  void TearDown() override {
    SetXlServices(m_previous);
    ExcelTest::TearDown();
  }
  // The calls of the scope's three settings, without the frees of their answers.
  std::vector<std::string> SettingCalls() {
    std::vector<std::string> calls;
    // Leaves out the xlFree calls that release the answers.
    for (const simexcel::CallRecord& r : host().Log())
      if (r.name != "xlFree") calls.push_back(r.Text());
    return calls;
  }

  FakeServices services;

 private:
  XlServices* m_previous = nullptr;
};

TEST_F(StatusTest, ScopesApplyTheirSettingsAndRestoreTheEnclosingOnes) {
  {
    // The arguments are message, whether ESC is allowed, and screen updating. Here that means
    // CANCEL.KEY(0), reading screen updating with GET.WORKSPACE(40), and clearing the status bar;
    // the screen is already on, so there is no ECHO.
    XlStatusScope frame(0, false, true);
    EXPECT_EQ(SettingCalls(), (std::vector<std::string>{"CANCEL.KEY(0) -> TRUE", "GET.WORKSPACE(40) -> TRUE",
                                                        "MESSAGE(FALSE) -> TRUE"}));
    EXPECT_EQ(XlStatusScope::current, &frame);
    ClearLog();
    {
      // ESC allowed, screen off and message 300 give CANCEL.KEY(1), ECHO(0) and the message's text
      // on the status bar.
      XlStatusScope work(300, true, false);
      EXPECT_EQ(SettingCalls(), (std::vector<std::string>{
                                    "CANCEL.KEY(1) -> TRUE", "GET.WORKSPACE(40) -> TRUE", "ECHO(0) -> TRUE",
                                    "MESSAGE(TRUE, \"Updating report: calculating...  (ESC to cancel)\") -> TRUE"}));
      EXPECT_EQ(host().app().statusText, "Updating report: calculating...  (ESC to cancel)");
      EXPECT_EQ(host().app().cancelKey, 1);
      EXPECT_FALSE(host().app().screenUpdating);
      ClearLog();
    }
    // Closing restores the frame's settings: ESC off, the screen on again after GET.WORKSPACE(40)
    // read FALSE, and the status bar cleared.
    EXPECT_EQ(SettingCalls(), (std::vector<std::string>{"CANCEL.KEY(0) -> TRUE", "GET.WORKSPACE(40) -> FALSE",
                                                        "ECHO(1) -> TRUE", "MESSAGE(FALSE) -> TRUE"}));
    EXPECT_EQ(XlStatusScope::current, &frame);
    EXPECT_EQ(host().app().statusText, "");
    ClearLog();
  }
  // The outermost scope changes nothing when it closes.
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(XlStatusScope::current, nullptr);
}

TEST_F(StatusTest, NestedScopesThatBothSwitchTheScreenOffCallEchoOnce) {
  XlStatusScope frame(0, false, true);
  // Turns the screen off, making the single ECHO(0) of this test.
  XlStatusScope quiet(17, false, false);
  {
    // Finds the screen already off, so no second ECHO is called.
    XlStatusScope quieter(false);  // keeps the message and the ESC setting
    EXPECT_EQ(quieter.GetMessage(), 17u);
    EXPECT_FALSE(quieter.IsEscAllowed());
  }
  EXPECT_EQ(CallsOf("ECHO"), (std::vector<std::string>{"ECHO(0) -> TRUE"}));

  // Changing one setting applies it at once.
  ClearLog();
  // SetMessage(0) clears the status bar at once with MESSAGE(FALSE).
  quiet.SetMessage(0);
  EXPECT_EQ(SettingCalls(), (std::vector<std::string>{"MESSAGE(FALSE) -> TRUE"}));
  quiet.SetScreenUpdating(true);
  EXPECT_TRUE(host().app().screenUpdating);
}

TEST_F(StatusTest, ExcelsRefusalsNeverReachTheCaller) {
  XlStatusScope frame(0, false, true);
  // CANCEL.KEY fails and MESSAGE aborts on the next scope; its constructor still does not throw.
  host().InjectReturnCode(xlfCancelKey, 1, xlretFailed);
  host().InjectReturnCode(xlcMessage, 1, xlretAbort);
  {
    XlStatusScope work(300, false, false);
    EXPECT_FALSE(host().app().screenUpdating);  // the other settings still applied
    EXPECT_EQ(XlStatusScope::current, &work);
  }
  EXPECT_TRUE(host().app().screenUpdating);
}

TEST_F(StatusTest, UnderExcel8TheChartToolbarFollowsTheScreenOnlyWithTheAutomationLink) {
  XlStatusScope frame(0, false, true);
  { XlStatusScope quiet(0, false, false); }
  EXPECT_TRUE(services.commandBarCalls.empty());

  services.link = true;
  { XlStatusScope quiet(0, false, false); }
  // With the link, the Chart bar is switched off with the screen and on again when the scope
  // closes.
  EXPECT_EQ(services.commandBarCalls, (std::vector<std::string>{"Chart off", "Chart on"}));

  // A failing command bar switch is only logged, and the screen is still restored.
  services.failCommandBar = true;
  { XlStatusScope quiet(0, false, false); }
  EXPECT_TRUE(host().app().screenUpdating);
  EXPECT_NE(ReadLog().find("XSCHART: toolbar switch failed\r\n"), std::string::npos);
}

TEST_F(StatusTest, UnderExcel7ExcelsFrameIsNotPaintedWhileTheScreenIsOff) {
  Start(7);
  services.version = 7;
  // Registers a window class and creates a top-level window that stands for Excel's frame under
  // version 7.
  WNDCLASSA wc{};
  wc.lpfnWndProc = ExcelFrameProc;
  wc.lpszClassName = "QvLayerExcelFrame";
  UnregisterClassA(wc.lpszClassName, nullptr);
  ASSERT_NE(RegisterClassA(&wc), 0);
  services.excel = CreateWindowExA(0, wc.lpszClassName, "Microsoft Excel", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                   nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(services.excel, nullptr);
  // The frame's own window procedure, to compare with while the screen is off.
  const LONG_PTR own = GetWindowLongPtrA(services.excel, GWLP_WNDPROC);

  {
    XlStatusScope frame(0, false, true);
    {
      XlStatusScope quiet(0, false, false);
      // While the screen is off the frame's procedure is replaced, and WM_NCPAINT is answered with
      // 0 without reaching ExcelFrameProc.
      EXPECT_NE(GetWindowLongPtrA(services.excel, GWLP_WNDPROC), own);
      EXPECT_EQ(SendMessageA(services.excel, WM_NCPAINT, 1, 0), 0);
      EXPECT_EQ(g_painted, 0);
      {
        XlStatusScope quieter(false);  // the frame is replaced once only
      }
    }
    // Closing the scope that turned the screen off puts the frame's own procedure back.
    EXPECT_EQ(GetWindowLongPtrA(services.excel, GWLP_WNDPROC), own);
    EXPECT_EQ(SendMessageA(services.excel, WM_NCPAINT, 1, 0), 7);

    // Another program switched the screen off: switching it on leaves the frame alone.
    host().app().screenUpdating = false;
    // A scope that turns the screen on does not replace the frame's procedure.
    XlStatusScope on(0, false, true);
    EXPECT_EQ(GetWindowLongPtrA(services.excel, GWLP_WNDPROC), own);
    EXPECT_TRUE(host().app().screenUpdating);
  }
  // Destroys the window and unregisters the class, so a later run can register it again.
  DestroyWindow(services.excel);
  UnregisterClassA(wc.lpszClassName, nullptr);
}

TEST_F(StatusTest, EscIsRaisedOnlyWhereTheScopeAllowsIt) {
  XlStatusScope frame(0, false, true);
  // ESC is pending, yet the frame scope does not allow it.
  host().app().escapePending = true;
  ClearLog();
  XlCheckCancelKey();  // the frame's scope does not allow ESC: no call
  EXPECT_TRUE(Calls().empty());

  // This scope allows ESC, so each XlCheckCancelKey polls xlAbort.
  XlStatusScope work(300, true, true);
  host().app().escapePending = false;
  ClearLog();
  XlCheckCancelKey();  // nothing pressed
  EXPECT_EQ(Calls(), (std::vector<std::string>{"xlAbort() -> FALSE"}));

  // Injects an ESC at a later poll: the call that follows returns, and the one after it throws.
  host().InjectEscapeAtPoll(2);
  XlCheckCancelKey();
  bool caught = false;
  try {
    XlCheckCancelKey();
  } catch (CancelKeyException* e) {
    // The thrown pointer is the shared theCancelKeyException object, not a new one.
    caught = e == &theCancelKeyException;
  }
  EXPECT_TRUE(caught);
  // xlAbort(FALSE) clears Excel's break condition after ESC was seen.
  EXPECT_EQ(CallsOf("xlAbort").back().rfind("xlAbort(FALSE) -> ", 0), 0u);
  EXPECT_FALSE(host().app().escapePending);  // Excel's break condition cleared
}

TEST_F(StatusTest, SheetHooksAreSwitchedWithTwoOnSheetCalls) {
  int32_t state = 0;
  // Hooking sets state to 1 and names one macro for sheet deactivation and one for activation.
  XlSetSheetHooks(state, true);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ON.SHEET(, \"QUORVEX.ONSHEET.DEACTIVATED\", FALSE) -> TRUE",
                                               "ON.SHEET(, \"QUORVEX.ONSHEET.ACTIVATED\", TRUE) -> TRUE"}));
  ClearLog();
  // state is already 1, so a second request makes no call.
  XlSetSheetHooks(state, true);
  EXPECT_TRUE(Calls().empty());
  // Unhooking sends empty macro names and sets state back to 0.
  XlSetSheetHooks(state, false);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ON.SHEET(, \"\", FALSE) -> TRUE", "ON.SHEET(, \"\", TRUE) -> TRUE"}));
}

TEST_F(StatusTest, MacrosRunFromOutsideAnExcelCallNeedTheAutomationLink) {
  ClearLog();
  // Without the automation link, ExecuteExcel4Macro throws and runs nothing, not even through the
  // C API.
  EXPECT_EQ(XlExceptionText([] { ExecuteExcel4Macro("QUORVEX.TCARD(30001)"); }), "An Excel operation failed.");
  EXPECT_TRUE(services.macros.empty());
  EXPECT_TRUE(host().Log().empty());  // never through the C API

  services.link = true;
  // With the link, the macro text goes to the services unchanged.
  ExecuteExcel4Macro("QUORVEX.TCARD(30001)");
  EXPECT_EQ(services.macros, std::vector<std::string>{"QUORVEX.TCARD(30001)"});
  EXPECT_TRUE(host().Log().empty());
}

}  // namespace
