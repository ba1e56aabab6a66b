// The command dispatcher as the user reaches it: simexcel runs a script of user actions
// with the add-in loaded from the build folder, which finds its system folder beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "scenario_support.h"
#include "windows.h"

namespace {

// Runs the script in simexcel; the files given are written beside it first.
std::string RunScript(const std::string& script, const std::vector<std::pair<std::string, std::string>>& files = {}) {
  return scenario::RunSimexcelScript(script, files).output;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::string kExample = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls";

}  // namespace

TEST(DispatcherRoad, ATestOnANewDatasetAsksForItsSetUpAndCancellingEndsSilently) {
  const std::string output = RunScript("open " + kExample +
                                       "\nselect Data!B4\nanswer ok\ndialog cancel\n"
                                       "run QUORVEX.COMMAND(1043)\nprint active\n");
  EXPECT_EQ(Count(output, "message box"), 1u) << output;
  EXPECT_NE(output.find("New dataset found."), std::string::npos) << output;
  // Back on the user's data, and no report was made.
  EXPECT_NE(output.find("sheet [2indep.xls]Data"), std::string::npos) << output;
  EXPECT_EQ(output.find("Unfiled"), std::string::npos) << output;
}

TEST(DispatcherRoad, CommandsWithoutTheirDataOrSheetShowOnlyTheNoDatasetMessage) {
  // A test on an empty cell away from the data: message 64. Update and update all with
  // no report sheet active: nothing.
  const std::string output = RunScript("open " + kExample +
                                       "\nselect Data!F20\nrun QUORVEX.COMMAND(1043)\n"
                                       "run QUORVEX.COMMAND(20095)\nrun QUORVEX.COMMAND(28673)\n");
  EXPECT_EQ(Count(output, "message box"), 1u) << output;
  EXPECT_NE(output.find("No dataset was found."), std::string::npos) << output;
}

// The whole road from the menu command: the new dataset set up in its dialog, the
// parameters dialog answered, the report filed. The dataset dialog reads the layout again
// into a new dataset of the same source, and the report must take that one: the one the
// command found is left without variables, and the test would see empty groups.
TEST(DispatcherRoad, ATestOnANewDatasetMakesItsReportAfterBothDialogs) {
  std::ifstream file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/road.script");
  std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string marker = "open ../../../system/Examples/2indep.xls";
  const size_t at = script.find(marker);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, marker.size(), "open " + kExample);
  const std::string output = RunScript(script);
  EXPECT_EQ(Count(output, "message box"), 1u) << output;  // only "New dataset found."
  EXPECT_NE(output.find("Mann-Whitney 1"), std::string::npos) << output;
  // Against R: wilcox.test(c(2.9,5.1,7.4,8,9.6,10.2), c(1.1,2.3,3.5,4.2,6.8)) gives W = 26
  // (group 2's U) and p = 0.05194805; U = 6 * 5 - 26 = 4.
  EXPECT_NE(output.find("0.051948052"), std::string::npos) << output;
  EXPECT_NE(output.find("U                           4"), std::string::npos) << output;
}

// The main job's report with charts: the regression script makes the report from the
// Regression menu on the example, with its three charts and their points.
TEST(DispatcherRoad, TheMainJobsRegressionScriptPrintsTheReportWithItsCharts) {
  std::ifstream file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/regression.script");
  std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string marker = "open ../../../system/Examples/lreg.xls";
  const size_t at = script.find(marker);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, marker.size(), "open " + std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/lreg.xls");
  const scenario::SimexcelRun run = scenario::RunSimexcelScript(script);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Count(run.output, "message box"), 0u) << run.output;
  // summary(lm(Weight ~ Height)): r.squared 0.75151570011614388, slope 1.0794190692149868
  EXPECT_NE(run.output.find("0.7515157"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1.079419069"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("chart 2505 at=A31:D47 plot=40,10,200,200\n"
                            "  series 1 x=__sm_QV_0_9c9_a28_860 y=__sm_QV_0_9c9_a28_861 points=20\n"
                            "  trendline 1 label=50,234\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Count(run.output, "plot=40,10,200,200"), 2u) << run.output;
  EXPECT_EQ(Count(run.output, "plot=30,10,200,200 secondary"), 1u) << run.output;
}

// The user's data on a sheet named as the new report will be: after the report is made,
// the active sheet has the selection's sheet name but is another sheet, and the
// selection is not put back there (Excel would refuse cells of another sheet).
TEST(DispatcherRoad, TheSelectionIsPutBackOnlyOnItsOwnSheet) {
  std::ifstream file(kExample);
  std::string example((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::pair<std::string, std::string> renames[] = {
      {"workbook \"2indep.xls\"", "workbook \"Samples.xls\""},
      {"sheet \"Data\"", "sheet \"Mann-Whitney 1\""},
      {"window sheet=\"Data\" title=\"2indep.xls\"", "window sheet=\"Mann-Whitney 1\" title=\"Samples.xls\""},
  };
  for (const auto& [from, to] : renames) {
    const size_t at = example.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    example.replace(at, from.size(), to);
  }
  const std::string output = RunScript(
      "open Samples.xls\nselect 'Mann-Whitney 1'!B4\nanswer ok\ndialog ok\ndialog choose 5031 2\n"
      "dialog choose 5032 3\ndialog ok\nrun QUORVEX.COMMAND(1043)\nprint active\n",
      {{"Samples.xls", example}});
  EXPECT_EQ(Count(output, "message box"), 1u) << output;               // only "New dataset found."
  EXPECT_NE(output.find("sheet [Book"), std::string::npos) << output;  // the report, in "Unfiled reports"
  EXPECT_NE(output.find("0.051948052"), std::string::npos) << output;
}

// The sheet event that hands a report to the toolbar drops its own failure, whoever
// calls it: at start-up (step 8, with a report sheet active) a failed Excel call there
// neither shows a message nor fails the start-up, and the next activation shows the
// toolbar.
class SheetEventTest : public scenario::ExcelScenario {};

TEST_F(SheetEventTest, AFailedActivationIsDroppedAndStartUpGoesOn) {
  StartExcel(8);
  const std::string path = m_machine.path() + "/Reports.xls";
  std::ofstream(path) << "workbook \"Reports.xls\"\nsheet \"Mann-Whitney 1\"\n"
                         "name __sm_TV_0 array {1;1043;\"Mann-Whitney test\"}\n";
  std::string error;
  simexcel::Workbook* reports = m_host->OpenFile(path, &error);
  ASSERT_NE(reports, nullptr) << error;
  // The first two SHOW.TOOLBAR load and place the toolbar (step 5); the third would show
  // it for the active report.
  m_host->InjectReturnCode(xlcShowToolbar, 3, xlretFailed);
  OpenAddin();
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  char title[64] = {};
  GetWindowTextA(windows().MainWindow(), title, sizeof title);
  EXPECT_STREQ(title, "Microsoft Excel + Quorvex");

  const simexcel::shell::Toolbar* bar = simexcel::shell::Shell::Of(*m_host).toolbars().Find("Report");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->visible);
  simexcel::Workbook* book1 = m_host->model().FindWorkbook("Book1.xls");
  ASSERT_NE(book1, nullptr);
  m_host->model().ActivateSheet(book1->SheetAt(0));
  m_host->CheckActiveSheet();
  m_host->model().ActivateSheet(reports->SheetAt(0));
  m_host->CheckActiveSheet();
  EXPECT_TRUE(bar->visible);
}
