// The report toolbar as the user meets it: the add-in loaded into Excel, reports made
// from the example of two independent groups through the parameters dialog, the user
// switching sheets and pressing the toolbar's buttons. Also the help commands, and what
// closing leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "windows.h"

namespace {

using simexcel::CallRecord;
using simexcel::shell::Toolbar;

const std::string kExample = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls";

// Button positions on the toolbar "Report" (gaps counted).
enum Button { kMove = 1, kDiscard = 2, kUpdate = 4, kUpdateAll = 5, kEdit = 7 };
const int kButtons[] = {kMove, kDiscard, kUpdate, kUpdateAll, kEdit};

class ReportBarTest : public scenario::ExcelScenario {
 protected:
  // Excel with the add-in started and the example open.
  void Start(int version) {
    StartExcel(version);
    OpenAddin();
    std::string error;
    ASSERT_NE(m_host->OpenFile(kExample, &error), nullptr) << error;
    qvwin::ClearMessageBoxes();
    qvwin::ClearSystemRecords();
    m_host->ClearLog();
  }

  // Runs script lines as the user; the dialogs and message boxes take the answers queued.
  // The Mann-Whitney test on the example's groups; the first time the new dataset is set
  // up (message 34, the dataset dialog).
  void RunTest(bool first) {
    Run(std::string("select [2indep.xls]Data!B4\n") + (first ? "answer ok\ndialog ok\n" : "") +
        "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\nrun QUORVEX.COMMAND(1043)\n");
    qvwin::ClearMessageBoxes();  // "New dataset found."
  }
  void Press(Button button) { Run("button \"Report\" " + std::to_string(button) + "\n"); }

  const Toolbar& Bar() {
    const Toolbar* bar = simexcel::shell::Shell::Of(*m_host).toolbars().Find("Report");
    EXPECT_NE(bar, nullptr);
    static const Toolbar none;
    return bar ? *bar : none;
  }
  // "shown, 5 enabled" or "hidden, 0 enabled": the toolbar as the user sees it.
  std::string BarState() {
    const Toolbar& bar = Bar();
    int enabled = 0;
    for (int position : kButtons)
      if (static_cast<size_t>(position) <= bar.tools.size() && bar.tools[position - 1].enabled) ++enabled;
    return std::string(bar.visible ? "shown, " : "hidden, ") + std::to_string(enabled) + " enabled";
  }

  std::vector<std::string> SheetNames(const simexcel::Workbook* book) {
    std::vector<std::string> names;
    if (book)
      for (const auto& sheet : book->sheets()) names.push_back(sheet->name());
    return names;
  }
  simexcel::Sheet* Active() { return m_host->model().ActiveSheet(); }
  size_t CountOf(const std::string& name) { return CallsOf(name).size(); }
};

// The toolbar over sheet switches: shown and enabled on report sheets, hidden and
// disabled elsewhere, left alone between two report sheets; Discard hands over to the
// sheet Excel activates next.
TEST_F(ReportBarTest, TheToolbarFollowsTheActiveSheet) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    Start(version);
    // Installed hidden, floating where it belongs (Excel 7 places it 118 higher).
    EXPECT_EQ(BarState(), "hidden, 0 enabled");
    EXPECT_EQ(Bar().x, 660);
    EXPECT_EQ(Bar().y, version == 8 ? 135 : 17);
    EXPECT_EQ(Bar().width, 640);
    EXPECT_EQ(Bar().protection, 1);

    RunTest(true);
    RunTest(false);
    ASSERT_EQ(SheetNames(UnfiledReports()), (std::vector<std::string>{"Mann-Whitney 1", "Mann-Whitney 2"}));
    EXPECT_EQ(Active()->name(), "Mann-Whitney 2");
    EXPECT_EQ(BarState(), "shown, 5 enabled");

    // From one report to another: the toolbar is not touched on the way.
    m_host->ClearLog();
    Run("select 'Mann-Whitney 1'!A1\n");
    EXPECT_EQ(CountOf("SHOW.TOOLBAR") + CountOf("ENABLE.TOOL"), 0u);
    EXPECT_EQ(BarState(), "shown, 5 enabled");

    Run("select [2indep.xls]Data!A1\n");
    EXPECT_EQ(BarState(), "hidden, 0 enabled");
    // The user clicks the report's tab.
    m_host->model().ActivateSheet(UnfiledReports()->FindSheet("Mann-Whitney 1"));
    m_host->CheckActiveSheet();
    EXPECT_EQ(BarState(), "shown, 5 enabled");

    // Discard on the first report: Excel shows the second, whose report the toolbar then
    // holds (Update acts on it).
    const uint32_t second = UnfiledReports()->FindSheet("Mann-Whitney 2")->id();
    Press(kDiscard);
    EXPECT_EQ(SheetNames(UnfiledReports()), std::vector<std::string>{"Mann-Whitney 2"});
    ASSERT_EQ(Active()->name(), "Mann-Whitney 2");
    EXPECT_EQ(BarState(), "shown, 5 enabled");
    Press(kUpdate);
    EXPECT_EQ(SheetNames(UnfiledReports()), std::vector<std::string>{"Mann-Whitney 2"});
    EXPECT_NE(UnfiledReports()->FindSheet("Mann-Whitney 2")->id(), second);
    EXPECT_EQ(BarState(), "shown, 5 enabled");

    // Discarding the last report closes its workbook; Excel shows a plain sheet.
    Press(kDiscard);
    EXPECT_EQ(UnfiledReports(), nullptr);
    EXPECT_EQ(BarState(), "hidden, 0 enabled");
    EXPECT_TRUE(Messages().empty()) << Messages().front();
  }
}

TEST_F(ReportBarTest, MoveTakesTheReportIntoItsDatasetWorkbookOnce) {
  Start(8);
  RunTest(true);
  ASSERT_NE(UnfiledReports(), nullptr);
  const uint32_t report = Active()->id();
  Press(kMove);
  // The last sheet left "Unfiled reports", which closed.
  EXPECT_EQ(UnfiledReports(), nullptr);
  simexcel::Workbook* data = m_host->model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(SheetNames(data), (std::vector<std::string>{"Data", "Mann-Whitney 1"}));
  EXPECT_EQ(data->FindSheet("Mann-Whitney 1")->id(), report);
  ASSERT_EQ(Active()->id(), report);
  EXPECT_EQ(BarState(), "shown, 5 enabled");

  // Now both lie in one workbook: nothing happens.
  m_host->ClearLog();
  Press(kMove);
  EXPECT_EQ(CountOf("WORKBOOK.MOVE"), 0u);
  EXPECT_EQ(SheetNames(data), (std::vector<std::string>{"Data", "Mann-Whitney 1"}));
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// "Update All" over three reports with ESC pressed during the second update: the first
// is updated, the second and third stay as they were, the count is told and the user is
// taken to the sheet reached. ESC at the first poll: none updated.
TEST_F(ReportBarTest, EscapeStopsUpdateAllAndTellsHowManyWereUpdated) {
  Start(8);
  RunTest(true);
  RunTest(false);
  RunTest(false);
  simexcel::Workbook* book = UnfiledReports();
  ASSERT_EQ(SheetNames(book), (std::vector<std::string>{"Mann-Whitney 1", "Mann-Whitney 2", "Mann-Whitney 3"}));
  // How often one update polls for ESC.
  m_host->ClearLog();
  Press(kUpdate);
  const size_t polls = CountOf("xlAbort");
  ASSERT_GT(polls, 0u);

  struct Case {
    const char* what;
    size_t poll;          // the poll at which the user presses ESC
    const char* message;  // what the user is told
    int updated;          // sheets updated, from the first
  } const cases[] = {
      {"during the second", polls + 1, "Interrupted - ESC key pressed.  \n\n1 reports have been updated.", 1},
      {"during the first", 1, "Interrupted - ESC key pressed.  \n\nNo reports have been updated.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> before;
    for (const auto& sheet : book->sheets()) before.push_back(sheet->id());
    qvwin::ClearMessageBoxes();
    m_host->InjectEscapeAtPoll(static_cast<int>(c.poll));
    Press(kUpdateAll);
    m_host->ClearFaults();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    ASSERT_EQ(SheetNames(book), (std::vector<std::string>{"Mann-Whitney 1", "Mann-Whitney 2", "Mann-Whitney 3"}));
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(book->SheetAt(i)->id() != before[static_cast<size_t>(i)], i < c.updated);
    }
    EXPECT_EQ(Active()->name(), c.updated == 1 ? "Mann-Whitney 2" : "Mann-Whitney 1");
    EXPECT_EQ(BarState(), "shown, 5 enabled");
    EXPECT_FALSE(m_host->app().escapePending);
  }
}

// Closing the add-in deletes the toolbar and lets the held report go inside that call.
// A start-up that fails after the report sheet's activation undoes the toolbar the
// same way, with the library still loaded: the next start on the report shows the
// toolbar with its buttons enabled again.
TEST_F(ReportBarTest, CloseOrAFailedStartLeavesNoToolbarAndTheNextStartEnablesIt) {
  Start(8);
  RunTest(true);
  ASSERT_EQ(BarState(), "shown, 5 enabled");
  m_host->ClearLog();
  CloseAddin();
  EXPECT_EQ(simexcel::shell::Shell::Of(*m_host).toolbars().Find("Report"), nullptr);
  for (const CallRecord& r : m_host->Log()) EXPECT_FALSE(r.outsideAddinCall) << r.Text();

  // The second ADD.MENU, the tests menu's (step 10), fails.
  m_host->InjectReturnCode(xlfAddMenu, 2, xlretFailed);
  OpenAddin();
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(simexcel::shell::Shell::Of(*m_host).toolbars().Find("Report"), nullptr);
  qvwin::ClearMessageBoxes();
  OpenAddin();
  EXPECT_EQ(Active()->name(), "Mann-Whitney 1");
  EXPECT_EQ(BarState(), "shown, 5 enabled");
  Press(kUpdate);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// An error in the parameters dialog (a confidence level out of range) keeps the dialog
// open; cancelling it then leaves no report and no template copy (and, under the
// sanitizer build, nothing allocated).
TEST_F(ReportBarTest, AParametersErrorKeepsTheDialogAndCancelLeavesNothing) {
  Start(8);
  Run("select [2indep.xls]Data!B4\nanswer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\n"
      "dialog type 5025 0\ndialog ok\nanswer ok\ndialog cancel\nrun QUORVEX.COMMAND(1043)\n");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], "Confidence interval must be a percentage between 50% and 100%");
  std::vector<std::string> books;
  for (const auto& book : m_host->model().workbooks()) books.push_back(book->name());
  EXPECT_EQ(books, (std::vector<std::string>{"Book1.xls", "2indep.xls"}));
  EXPECT_EQ(BarState(), "hidden, 0 enabled");
}

// The help commands and the web page, wherever the user stands.
TEST_F(ReportBarTest, HelpCommandsOpenTheirTopicsAndTheWebPageOpensInTheBrowser) {
  Start(8);
  struct Case {
    int command;
    const char* file;  // after the system folder
    const char* window;
    uint32_t helpCommand;
    uint64_t context;
  } const cases[] = {
      {20116, "welcome.hlp", "welcome", HELP_CONTEXT, 30000},
      {20120, "welcome.hlp", "welcome", HELP_CONTEXT, 30001},
      {20117, "quorvex.hlp", "", HELP_FINDER, 0},
      {20118, "quorvex.hlp", "notmain", HELP_CONTEXT, 246},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    qvwin::ClearSystemRecords();
    Run("run QUORVEX.COMMAND(" + std::to_string(c.command) + ")\n");
    std::vector<qvwin::WinHelpCall> calls = qvwin::WinHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string file = calls[0].file, ending = std::string("\\system\\") + c.file;
    EXPECT_TRUE(file.size() > ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0)
        << file;
    EXPECT_EQ(calls[0].helpWindow, c.window);
    EXPECT_EQ(calls[0].command, c.helpCommand);
    EXPECT_EQ(calls[0].data, c.context);
    EXPECT_EQ(calls[0].window, windows().MainWindow());
  }
  qvwin::ClearSystemRecords();
  Run("run QUORVEX.COMMAND(20113)\n");
  std::vector<qvwin::ShellExecuteCall> opened = qvwin::ShellExecuteCalls();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].operation, "open");
  EXPECT_EQ(opened[0].file.rfind("https://", 0), 0u) << opened[0].file;
  EXPECT_EQ(opened[0].parameters, "");
  EXPECT_EQ(opened[0].show, SW_SHOWNORMAL);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
