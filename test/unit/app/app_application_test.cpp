// The application object: Excel's main window, the library path's parts, loading
// (InitInstance), and what the Excel layer does through the automation link, against
// the simulated Excel's own Application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/xll_application.h"
#include "app/xll_quorvex.h"
#include "excelwin/automation.h"
#include "foundation/stdexception.h"
#include "ole_host.h"
#include "simexcel/shell.h"
#include "support_layer.h"
#include "win_testing_system.h"
#include "windows.h"
#include "xll/xlcall_layer.h"
#include "xll/xlfolders.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

using namespace layer_test;

namespace {

// Makes throwaway top-level windows for a test and destroys every one of them before the base
// fixture tears down.
class ApplicationTest : public ExcelTest {
 protected:
  void TearDown() override {
    for (HWND window : m_windows) DestroyWindow(window);
    ExcelTest::TearDown();
  }
  HWND MakeWindow(const char* className) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = className;
    // Registering a class name a second time fails, and the result is ignored. The class from the
    // first call still serves CreateWindowExA, which is how the two XLMAIN windows get made.
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    m_windows.push_back(window);
    return window;
  }
  // Keeps the lowest 16 bits of the handle value; a handle of 0x12345 gives 0x2345.
  static int Low(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window) & 0xFFFF); }

  std::vector<HWND> m_windows;
};

// Each case tells the simulated shell only the low bits of a handle. The lookup must then find the
// XLMAIN window whose handle ends in them. The XLMAIN2 window shares the bits of its own handle
// but not the class, so its case finds nothing.
TEST_F(ApplicationTest, ExcelsMainWindowIsTheXlmainWindowWithTheLowBitsExcelAnswers) {
  HWND lookalike = MakeWindow("XLMAIN2");
  HWND first = MakeWindow("XLMAIN");
  HWND second = MakeWindow("XLMAIN");
  auto& shell = simexcel::shell::Shell::Of(host());
  struct Case {
    const char* what;
    int low;
    HWND found;
  } cases[] = {
      {"the second of two", Low(second), second},
      {"the first of two", Low(first), first},
      {"only another class has those bits", Low(lookalike), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell.SetMainWindowLow(c.low);
    // A fresh XLL for each case, so no window found in an earlier case is carried over.
    XLL xll(1);
    EXPECT_EQ(xll.GetExcelHwnd(), c.found);
    EXPECT_EQ(xll.GetExcelWnd() ? xll.GetExcelWnd()->m_hWnd : nullptr, c.found);
    // With the log cleared, a second lookup shows whether Excel is asked again. When a window was
    // found it is kept, so xlGetHwnd is not called; when nothing was found, Excel is asked once
    // more.
    ClearLog();
    EXPECT_EQ(xll.GetExcelHwnd(), c.found);
    EXPECT_EQ(CallsOf("xlGetHwnd").size(), c.found ? 0u : 1u);  // a window found is kept
  }
}

TEST_F(ApplicationTest, LibraryFolderAndFileNameSplitAtTheLastBackslash) {
  struct PathXll : XLL {
    // Sets the library path directly, so the split is tested without loading anything.
    explicit PathXll(const char* path) : XLL(1) { m_libraryPath = path; }
  };
  PathXll placed("C:\\A\\quorvex.xll");
  EXPECT_STREQ(placed.GetLibraryFolder(), "C:\\A");
  EXPECT_STREQ(placed.GetLibraryFileName(), "quorvex.xll");
  PathXll bare("quorvex.xll");
  // A path without a backslash gives an empty folder and the whole text as the file name.
  EXPECT_STREQ(bare.GetLibraryFolder(), "");
  EXPECT_STREQ(bare.GetLibraryFileName(), "quorvex.xll");
}

// The counter pointer arrives as the creation parameter at WM_CREATE and is kept in a static.
// Every later WM_FONTCHANGE to a window of this class then increments the test's own int.
LRESULT CALLBACK CountFontChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static int* counter = nullptr;
  if (message == WM_CREATE) counter = static_cast<int*>(reinterpret_cast<LPCREATESTRUCTA>(lParam)->lpCreateParams);
  if (message == WM_FONTCHANGE && counter) ++*counter;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ApplicationTest, LoadingDerivesTheFoldersFromTheModuleAndAddsTheFonts) {
  int fontChanges = 0;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = CountFontChanges;
  windowClass.lpszClassName = "FontWatcher";
  RegisterClassA(&windowClass);
  m_windows.push_back(CreateWindowExA(0, "FontWatcher", "", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, &fontChanges));
  // Cleared so that FontResourceCalls lists only what InitInstance adds below.
  qvwin::ClearSystemRecords();

  ASSERT_TRUE(theQuorvexApp.InitInstance());
  char module[MAX_PATH] = {};
  GetModuleFileNameA(theQuorvexApp.m_hInstance, module, sizeof module);
  std::string path = module;
  // The folder keeps its trailing backslash: for "C:\A\quorvex.xll", rfind gives the last
  // backslash, and adding one keeps "C:\A\".
  const std::string folder = path.substr(0, path.rfind('\\') + 1);
  EXPECT_EQ(std::string(theAddinFolder), folder);
  EXPECT_EQ(std::string(theSystemFolder), folder + "system\\");
  EXPECT_EQ(std::string(theTemplateFolder), folder + "system\\template\\");
  EXPECT_EQ(std::string(theTutorialHelpPath), folder + "system\\tutorial.hlp");
  EXPECT_EQ(std::string(theQuorvexApp.m_pszHelpFilePath), folder + "system\\quorvex.hlp");
  std::vector<std::string> fonts;
  for (const qvwin::FontResourceCall& call : qvwin::FontResourceCalls()) fonts.push_back(call.file);
  EXPECT_EQ(fonts, (std::vector<std::string>{"C:\\WINDOWS\\FONTS\\VERDANA.TTF", "C:\\WINDOWS\\FONTS\\VERDANAB.TTF"}));
  // Two fonts added, yet only one font-change notice reaches the watcher window.
  EXPECT_EQ(fontChanges, 1);
  EXPECT_EQ(theQuorvexApp.GetVersion(), 132);
  EXPECT_EQ(std::string(theQuorvexApp.GetBuildDate()).size(), 11u);  // "Sep 30 1998"
}

// The Excel layer's calls through the automation link reach Excel's Application object,
// and the link's references balance.
class LinkTest : public ApplicationTest {
 protected:
  // Excel 8 with the automation link attached to the active Excel application when the object is
  // made.
  struct LinkedXll : XLL {
    LinkedXll() : XLL(1) {
      m_excelVersion = 8;
      m_automation.Attach(GetActiveExcel(theExcel8ApplicationId), true);
    }
  };
  void SetUp() override {
    // OLE is reset and initialised, and the simulated Excel's automation entered, before any test
    // body builds a LinkedXll.
    ApplicationTest::SetUp();
    qvole::ResetOle();
    OleInitialize(nullptr);
    m_automation = std::make_unique<simexcel::excelwin::ExcelAutomation>(host(), nullptr);
    ASSERT_EQ(m_automation->Enter(), S_OK);
  }
  void TearDown() override {
    // The automation goes before OLE is reset again, so no object of this test reaches the next
    // one.
    m_automation.reset();
    qvole::ResetOle();
    ApplicationTest::TearDown();
  }
  std::unique_ptr<simexcel::excelwin::ExcelAutomation> m_automation;
};

TEST_F(LinkTest, CommandBarScreenUpdatingAndUnmergeGoThroughTheLink) {
  {
    LinkedXll xll;
    EXPECT_TRUE(xll.HasAutomationLink());
    // The link holds one reference beside the two still counted once the XLL is gone.
    EXPECT_EQ(m_automation->ApplicationReferences(), 3u);
    {
      // Screen updating off under Excel 8 disables the "Chart" command bar.
      XlStatusScope outer(0, false, true);
      XlStatusScope quiet(false);
      EXPECT_FALSE(m_automation->IsCommandBarEnabled("Chart"));
    }
    EXPECT_TRUE(m_automation->IsCommandBarEnabled("Chart"));
    xll.SetCommandBarEnabled("No Such Bar", false);  // nothing to switch: no failure

    // The active cell at zero-based row 2, column 2 is logged as R3C3. It lies in the merged area,
    // so unmerging it empties the merged list.
    ASSERT_TRUE(data().Merge(simexcel::Area{1, 2, 1, 2}));
    data().selection.activeRow = 2;
    data().selection.activeCol = 2;
    xll.UnMergeActiveCell();
    EXPECT_TRUE(data().merged().empty());

    // The macro's answer comes back; a name Excel does not know raises its text.
    try {
      xll.ExecuteExcel4Macro("NOPE()", nullptr);
      ADD_FAILURE() << "nothing thrown";
    } catch (COleDispatchException* e) {
      EXPECT_STREQ(e->GetDescription(), "the macro NOPE cannot be found");
      e->Delete();
    }
    EXPECT_EQ(m_automation->ApplicationReferences(), 3u);  // sub-objects came and went
  }
  EXPECT_EQ(m_automation->ApplicationReferences(), 2u);  // Excel's own and the table's
  std::vector<std::string> invokes;
  // Log entries with a negative function number are the link's invokes, as the expected texts
  // show; every other entry is left out.
  for (const simexcel::CallRecord& r : host().Log())
    if (r.function < 0) invokes.push_back(r.Text());
  // The failing item call for "No Such Bar" is logged with its error code, yet no Enabled call
  // follows and nothing is thrown.
  EXPECT_EQ(invokes, (std::vector<std::string>{
                         "Application.CommandBars() -> #EMPTY",
                         "CommandBars.Item(\"Chart\") -> \"Chart\"",
                         "CommandBar.Enabled(\"CHART\", FALSE) -> #EMPTY",
                         "Application.CommandBars() -> #EMPTY",
                         "CommandBars.Item(\"Chart\") -> \"Chart\"",
                         "CommandBar.Enabled(\"CHART\", TRUE) -> #EMPTY",
                         "Application.CommandBars() -> #EMPTY",
                         "CommandBars.Item(\"No Such Bar\") -> #EMPTY [rc=-2147352567]",
                         "Application.ActiveCell() -> #EMPTY",
                         "Range.UnMerge(REF(" + std::to_string(data().id()) + ":R3C3)) -> #EMPTY",
                         "Application.ExecuteExcel4Macro(\"NOPE()\") -> #EMPTY [rc=-2147352567]",
                     }));
}

}  // namespace
