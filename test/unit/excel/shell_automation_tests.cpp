// Excel's side of the OLE and Windows stand-ins: the Application object enters the
// running-object table when Visual Basic starts and leaves it when Excel quits, its
// members run as Excel's do and go into the call log, add-ins open through LoadLibrary,
// and the script command `send` plays another program's window message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "excelwin/automation.h"
#include "excelwin/loader.h"
#include "ole_host.h"
#include "shell_test_support.h"
#include "windows.h"

namespace simexcel::shell::testing {
namespace {

using excelwin::ExcelAutomation;

class AutomationTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    qvole::ResetOle();
    OleInitialize(nullptr);  // the client's
  }
  void TearDown() override {
    m_automation.reset();
    if (m_window) DestroyWindow(m_window);
    qvole::ResetOle();
    ShellTest::TearDown();
  }
  void StartExcel(int version) {
    // The old automation object is destroyed first, so it has left the table before the host
    // restarts.
    m_automation.reset();
    Start(version);
    // Running uses this to look up the Application class id of the version just started.
    m_host_version = version;
    // Only the first start creates the window; later starts reuse it, so messages sent to m_window
    // reach whichever automation object is current.
    if (!m_window) {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = DefWindowProcA;
      windowClass.lpszClassName = "XLMAIN";
      RegisterClassA(&windowClass);
      m_window = CreateWindowExA(0, "XLMAIN", "Microsoft Excel", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    m_automation = std::make_unique<ExcelAutomation>(host(), m_window);
  }
  // The running Application object of this Excel's version, or null.
  IDispatch* Running() {
    IUnknown* found = nullptr;
    // GetActiveObject hands back a reference that the caller owns.
    if (FAILED(GetActiveObject(qvole::ExcelApplicationClassId(m_host_version), nullptr, &found))) return nullptr;
    // Released at once, so callers own nothing; the pointer stays usable only while the table and
    // the automation object keep their own references.
    found->Release();  // the table and Excel still hold it
    return static_cast<IDispatch*>(found);
  }
  // Invoke with text arguments (the first written first); answers the HRESULT.
  HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, const std::vector<std::string>& texts, VARIANT* result,
                 std::string* failure = nullptr) {
    // IDispatch takes arguments last first, so texts[0] goes to the last slot: with {"a", "b"},
    // args[1] holds "a" and args[0] holds "b".
    std::vector<VARIANT> args(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      args[texts.size() - 1 - i].vt = VT_BSTR;
      args[texts.size() - 1 - i].bstrVal = qvole::ToBstr(texts[i]);
    }
    // No named arguments: the name array is null and its count is 0.
    DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    EXCEPINFO error = {};
    if (result) VariantInit(result);
    HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, result, &error, nullptr);
    // A description is taken only when the member raised an exception; on any other result the
    // failure text is empty.
    if (failure) *failure = hr == DISP_E_EXCEPTION ? qvole::FromBstr(error.bstrDescription) : "";
    // Both strings are freed whether filled or not; EXCEPINFO was zeroed, so unfilled ones are
    // null, which SysFreeString accepts.
    SysFreeString(error.bstrDescription);
    SysFreeString(error.bstrSource);
    // VariantClear frees each BSTR that ToBstr made.
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
  }
  // Automation invokes are logged with a negative function number, which sets them apart from C
  // API calls in the same log.
  std::vector<std::string> Invokes() const {
    std::vector<std::string> lines;
    for (const CallRecord& r : host_->Log())
      if (r.function < 0) lines.push_back(r.Text());
    return lines;
  }

  std::unique_ptr<ExcelAutomation> m_automation;
  HWND m_window = nullptr;
  int m_host_version = 8;
};

// The object enters the table only on its version's trigger. Under Excel 8 that is a module sheet,
// NEW(6), made inside an add-in call; under Excel 7 it is the start message sent to the window.
// The other trigger, or a plain worksheet, enters nothing. Once entered, the table holds a second
// reference beside the automation object's own.
TEST_F(AutomationTest, TheObjectEntersTheTableWhenVisualBasicStartsAndLeavesWhenExcelQuits) {
  struct Case {
    int version;
    bool moduleSheet, message;  // what Excel is given
    bool entered;
  } cases[] = {
      {8, false, false, false}, {8, true, false, true}, {8, false, true, false},
      {7, true, false, false},  {7, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.moduleSheet ? " NEW(6)" : "") + (c.message ? " 0x412" : ""));
    StartExcel(c.version);
    {
      // Calls made while this guard lives count as made from inside an add-in.
      Host::AddinCall call(host());
      Call(xlcNew, {N(1)});  // a worksheet starts nothing
      if (c.moduleSheet) Call(xlcNew, {N(6)});
    }
    if (c.message) SendMessageA(m_window, excelwin::kStartAutomationMessage, 0, 0);
    EXPECT_EQ(m_automation->IsEntered(), c.entered);
    EXPECT_EQ(Running(), c.entered ? m_automation->Application() : nullptr);
    EXPECT_EQ(m_automation->ApplicationReferences(), c.entered ? 2u : 1u);
  }
  // A client that still holds the object after Excel quit gets no answer from it.
  IDispatch* held = Running();
  ASSERT_NE(held, nullptr);
  // Running gave an unowned pointer; this AddRef is the client reference that outlives the
  // automation object.
  held->AddRef();
  m_automation.reset();
  EXPECT_EQ(Running(), nullptr);
  VARIANT result;
  // After quitting, the object refuses the Workbooks get with a failing HRESULT instead of running
  // it.
  EXPECT_EQ(Invoke(held, 572, DISPATCH_PROPERTYGET, {}, &result), static_cast<HRESULT>(0x800401FDu));
  // The client's reference is the last one left, so Release answers 0.
  EXPECT_EQ(held->Release(), 0u);
}

TEST_F(AutomationTest, AnotherExcelsObjectEnteredFirstIsTheOneHandedOut) {
  StartExcel(8);
  // This second start destroys the first automation object and builds a new one, which becomes
  // first below.
  StartExcel(8);  // a second Excel of the same version: its object is the first in the table
  std::unique_ptr<ExcelAutomation> first = std::move(m_automation);
  first->Enter();
  // A second object with no window gets the already-registered success code when it enters. The
  // table keeps handing out the first object, and the second becomes the running one only once the
  // first is destroyed.
  m_automation = std::make_unique<ExcelAutomation>(host(), nullptr);
  EXPECT_EQ(m_automation->Enter(), MK_S_MONIKERALREADYREGISTERED);
  EXPECT_EQ(Running(), first->Application());
  first.reset();
  EXPECT_EQ(Running(), m_automation->Application());
}

TEST_F(AutomationTest, MembersRunAsExcelsAndGoIntoTheCallLog) {
  StartExcel(8);
  std::string error;
  // The test add-in must be open so the macro TESTADDIN.ECHO is registered.
  ASSERT_TRUE(shell().addins().Open(QV_TEST_ADDIN, error)) << error;
  m_automation->Enter();
  IDispatch* app = Running();
  // Cleared so the invoke count checked at the end covers only this test's calls.
  host().ClearLog();

  // A registered macro runs inside an add-in call and answers its result.
  VARIANT result;
  // Member 350 runs an Excel 4 macro text, as the first log line checked below shows. It runs
  // inside an add-in call, so no record logged during it is marked as outside one.
  ASSERT_EQ(Invoke(app, 350, DISPATCH_METHOD, {"TESTADDIN.ECHO(\"hi\")"}, &result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(qvole::FromBstr(result.bstrVal), "echo:hi");
  VariantClear(&result);
  for (const CallRecord& r : host().Log()) EXPECT_FALSE(r.outsideAddinCall) << r.Text();
  std::string failure;
  // An unknown macro raises an exception whose description names the macro without its
  // parentheses.
  EXPECT_EQ(Invoke(app, 350, DISPATCH_METHOD, {"NOPE.AT.ALL()"}, &result, &failure), DISP_E_EXCEPTION);
  EXPECT_EQ(failure, "the macro NOPE.AT.ALL cannot be found");

  // Workbooks.Open gives a workbook, or an exception naming the file.
  ASSERT_EQ(Invoke(app, 572, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  IDispatch* books = result.pdispVal;
  ASSERT_EQ(Invoke(books, 682, DISPATCH_METHOD, {std::string(QV_TEST_DATA) + "/Weights.xls"}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_DISPATCH);
  VariantClear(&result);
  EXPECT_EQ(host().model().ActiveWorkbook()->name(), "Weights.xls");
  // A missing file raises an exception whose description contains the file name.
  EXPECT_EQ(Invoke(books, 682, DISPATCH_METHOD, {"/no/such/book.xls"}, &result, &failure), DISP_E_EXCEPTION);
  EXPECT_NE(failure.find("book.xls"), std::string::npos) << failure;
  books->Release();

  // Command bars: the built-in "Chart" is there and switches; others are not.
  ASSERT_EQ(Invoke(app, 1439, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  IDispatch* bars = result.pdispVal;
  // Lookup by name ignores case, so "chart" finds the built-in "Chart"; a bar Excel does not have
  // raises an exception.
  EXPECT_EQ(Invoke(bars, 0, DISPATCH_PROPERTYGET, {"Toolbox"}, &result, &failure), DISP_E_EXCEPTION);
  ASSERT_EQ(Invoke(bars, 0, DISPATCH_PROPERTYGET, {"chart"}, &result), S_OK);
  IDispatch* chart = result.pdispVal;
  VARIANT off;
  off.vt = VT_BOOL;
  off.boolVal = VARIANT_FALSE;
  DISPID put = DISPID_PROPERTYPUT;
  // A property put needs its one argument named DISPID_PROPERTYPUT, so the named count is 1.
  DISPPARAMS params = {&off, &put, 1, 1};
  // The check after this put shows it switches the bar's enabled state off.
  EXPECT_EQ(chart->Invoke(0x60040005, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_FALSE(m_automation->IsCommandBarEnabled("Chart"));
  chart->Release();
  bars->Release();

  // The active cell unmerges its merged area.
  Sheet* sheet = host().model().ActiveSheet();
  // The merge must take in R1C1, the cell the active-cell member gives, as the last log line
  // shows.
  ASSERT_TRUE(sheet->Merge(Area{0, 1, 0, 1}));
  ASSERT_EQ(Invoke(app, 305, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  IDispatch* cell = result.pdispVal;
  EXPECT_EQ(Invoke(cell, 1384, DISPATCH_METHOD, {}, nullptr), S_OK);
  EXPECT_TRUE(sheet->merged().empty());
  cell->Release();
  // Back to two references, the automation object's and the table's, which shows every object
  // handed out was released.
  EXPECT_EQ(m_automation->ApplicationReferences(), 2u);  // every object handed out came back

  std::vector<std::string> invokes = Invokes();
  // Eleven invokes are logged: the first is the macro run, and the last is the unmerge, its range
  // written as a reference to the sheet's id.
  ASSERT_EQ(invokes.size(), 11u);
  EXPECT_EQ(invokes[0], "Application.ExecuteExcel4Macro(\"TESTADDIN.ECHO(\"hi\")\") -> \"echo:hi\"");
  EXPECT_EQ(invokes[10], "Range.UnMerge(REF(" + std::to_string(sheet->id()) + ":R1C1)) -> #EMPTY");
}

TEST_F(AutomationTest, Excel7HasNeitherCommandBarsNorUnmerge) {
  StartExcel(7);
  SendMessageA(m_window, excelwin::kStartAutomationMessage, 0, 0);
  {
    Host::AddinCall call(host());
    // A worksheet must exist so there is an active cell to ask for.
    Call(xlcNew, {N(1)});
  }
  IDispatch* app = Running();
  VARIANT result;
  // Under Excel 7 CommandBars is not a member, yet ActiveCell still answers, and its UnMerge is
  // not a member either.
  EXPECT_EQ(Invoke(app, 1439, DISPATCH_PROPERTYGET, {}, &result), DISP_E_MEMBERNOTFOUND);
  ASSERT_EQ(Invoke(app, 305, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(Invoke(result.pdispVal, 1384, DISPATCH_METHOD, {}, nullptr), DISP_E_MEMBERNOTFOUND);
  VariantClear(&result);
}

// ---- send ---------------------------------------------------------------------------------

LRESULT CALLBACK Doubler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answers twice wParam for the three messages the send cases use, so the printed result proves
  // the message arrived with its argument. Any other message goes to the default procedure.
  if (message == WM_USER || message == WM_TCARD || message == 0x8001) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The window is found by its title ignoring case. The message may be WM_USER, WM_TCARD or a
// number, and WPARAM may be decimal or hex. An unknown message name, a negative WPARAM or a
// missing one gives the usage text, and an unknown title names it. A failure prints nothing.
TEST_F(AutomationTest, SendPlaysAnotherProgramsMessageAndPrintsTheAnswer) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = Doubler;
  windowClass.lpszClassName = "Doubler";
  RegisterClassA(&windowClass);
  HWND target = CreateWindowExA(0, "Doubler", "The Target", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    std::vector<std::string> words;
    std::string printed, error;
  } cases[] = {
      {{"send", "\"The Target\"", "WM_USER", "21"}, "send \"The Target\" WM_USER 21 -> 42\n", ""},
      {{"send", "\"the target\"", "WM_TCARD", "0x10"}, "send \"the target\" WM_TCARD 0x10 -> 32\n", ""},
      {{"send", "\"The Target\"", "0x8001", "1"}, "send \"The Target\" 0x8001 1 -> 2\n", ""},
      {{"send", "Nobody", "WM_USER", "1"}, "", "no window is titled \"Nobody\""},
      {{"send", "\"The Target\"", "WM_PAINT", "1"}, "", "usage: send TITLE WM_TCARD|WM_USER|MESSAGE WPARAM"},
      {{"send", "\"The Target\"", "WM_USER", "-1"}, "", "usage: send TITLE WM_TCARD|WM_USER|MESSAGE WPARAM"},
      {{"send", "\"The Target\"", "WM_USER"}, "", "usage: send TITLE WM_TCARD|WM_USER|MESSAGE WPARAM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1] + " " + c.words[2]);
    std::ostringstream out;
    std::string error;
    // SendCommand answers true exactly when the case expects no error.
    EXPECT_EQ(excelwin::SendCommand(host(), c.words, out, error), c.error.empty());
    EXPECT_EQ(out.str(), c.printed);
    EXPECT_EQ(error, c.error);
  }
  DestroyWindow(target);
}

}  // namespace
}  // namespace simexcel::shell::testing
