// The user's whole road with a report, as the simexcel program runs it: the add-in loaded
// from the build folder, a workbook of data in the machine folder, scripts of user
// actions (menu command, dialogs, typing into cells, report commands, saving, closing,
// quitting and starting Excel again), and the report's cells checked against R.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

// What a Mann-Whitney report shows, frozen from R (the calls beside each value in the tests).
struct MannWhitney {
  const char* what;
  double u;
  double p;
  double estimate;
  double lower, upper;
  double rankSum1, rankSum2;
  const char* level;  // the interval's label starts with it
};

class RoadTest : public scenario::ExcelScenario {
 protected:
  void SetUp() override {
    scenario::ExcelScenario::SetUp();
    if (IsSkipped()) return;
    CopyExampleToData("2indep.xls");
    Start();
  }

  // Excel starts with the add-in, as the user starts it.
  void Start() {
    StartExcel(8);
    OpenAddin();
  }
  // The user quits Excel (unsaved changes dropped) and starts it again.
  void Restart() {
    QuitExcel();
    Start();
  }


  static ::testing::AssertionResult Shows(const simexcel::Sheet* sheet, const MannWhitney& r) {
    if (sheet == nullptr) return ::testing::AssertionFailure() << "no report sheet";
    std::ostringstream wrong;
    auto check = [&](const char* field, double shown, double expected, double tolerance) {
      if (!(std::fabs(shown - expected) <= tolerance)) wrong << field << " " << shown << " (R: " << expected << ") ";
    };
    check("n", scenario::Number(*sheet, "n", 1), 11, 0);
    check("U", scenario::Number(*sheet, "U", 1), r.u, 0);
    check("p", scenario::Number(*sheet, "p", 1), r.p, 1e-7);
    check("estimate", scenario::Number(*sheet, "Difference between medians", 1), r.estimate,
          1e-6 * std::fabs(r.estimate));
    check("lower", scenario::Number(*sheet, "CI", 1), r.lower, 1e-6 * std::fabs(r.lower));
    check("upper", scenario::Number(*sheet, "CI", 2), r.upper, 1e-6 * std::fabs(r.upper));
    check("Control rank sum", scenario::Number(*sheet, "Control", 2), r.rankSum1, 0);
    check("Treated rank sum", scenario::Number(*sheet, "Treated", 2), r.rankSum2, 0);
    check("Control U", scenario::Number(*sheet, "Control", 4), r.u, 0);
    check("Treated U", scenario::Number(*sheet, "Treated", 4), 30 - r.u, 0);
    const int32_t ciRow = scenario::RowOf(*sheet, "CI");
    const simexcel::Value ciLabel = ciRow < 0 ? simexcel::Value() : sheet->ValueAt(ciRow, 0);
    if (!ciLabel.IsText() || ciLabel.str().find(r.level) == std::string::npos)
      wrong << "interval label " << (ciLabel.IsText() ? ciLabel.str() : "missing") << " ";
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.what << ": " << wrong.str();
  }
};

// R, with g1 = c(2.9, 5.1, 7.4, 8, 9.6, 10.2) (Control) and g2 = c(1.1, 2.3, 3.5, 4.2, 6.8)
// (Treated); r <- wilcox.test(g1, g2, conf.int=TRUE, exact=TRUE); U = 30 - r$statistic;
// rank sums tapply(rank(c(g1, g2)), rep(1:2, c(6, 5)), sum). The interval's label shows the
// level it achieves: 1 - 2 * pwilcox(qwilcox(a / 2, 6, 5) - 1, 6, 5) = 0.9697 at 95%, 0.9177 at 90%.
const MannWhitney kAsGiven = {"as given", 4, 0.051948051948051951, 3.85, -0.6, 7.3, 47, 19, "97.0%"};
// The same with g2[5] = 12.5: W 22, p 0.24675324675324672, interval (-4.5, 7.3).
const MannWhitney kTreatedEdited = {"C8 typed 12.5", 8, 0.24675324675324672, 3.85, -4.5, 7.3, 43, 23, "97.0%"};
// ... and conf.level = 0.9: interval (-2.3000000000000007, 6.6999999999999993).
const MannWhitney kAt90 = {"at 90%", 8,      0.24675324675324672, 3.85, -2.3000000000000007, 6.6999999999999993, 43,
                           23,       "91.8%"};
// ... and g1[1] = 0.5 too: W 20, p 0.42857142857142855; at 95% (-4.5, 7.3), at 90% (-3, 6.7).
const MannWhitney kBothEdited = {"B4 typed 0.5", 10, 0.42857142857142855, 3.85, -4.5, 7.3, 41, 25, "97.0%"};
const MannWhitney kBothEditedAt90 = {
    "B4 typed 0.5, at 90%", 10, 0.42857142857142855, 3.85, -3, 6.6999999999999993, 41, 25, "91.8%"};
// g1 as given, g2 = c(9.1, 2.3, 3.5, 4.2, 6.8): W 22, p 0.24675324675324672, estimate
// 2.1999999999999997, interval (-1.7000000000000002, 6.0999999999999996).
const MannWhitney kTreatedFirstEdited = {
    "C4 typed 9.1", 8, 0.24675324675324672, 2.1999999999999997, -1.7000000000000002, 6.0999999999999996, 43, 23,
    "97.0%"};

// From the menu to the report, then the data edited and the report updated in place,
// then its parameters edited to 90%: each time the values R gives, and the report keeps
// its name and its place.
TEST_F(RoadTest, AReportFromTheMenuFollowsEditedDataAndEditedParameters) {
  host().app().userName = "Road Tester";
  ASSERT_EQ(RunScript(scenario::kMannWhitneyOnDataCopy), "");
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"New dataset found.\n\n\x95 To setup the dataset properties, click OK.\n"
                                     "\x95 To cancel running the test , click Cancel."});
  const simexcel::Sheet* report = Report("Mann-Whitney 1");
  EXPECT_TRUE(Shows(report, kAsGiven));
  ASSERT_NE(report, nullptr);
  // The header names the user as Excel knows them, as a plain text.
  EXPECT_EQ(report->ValueAt(scenario::RowOf(*report, "User"), 1), simexcel::Value::Text("\xA0Road Tester"));

  ASSERT_EQ(RunScript("type [2indep.xls]Data!C8 12.5\n"
                      "select '[Unfiled reports]Mann-Whitney 1'!A1\n"
                      "button Report 4  # Update\n"),
            "");
  const simexcel::Workbook* reports = UnfiledReports();
  ASSERT_NE(reports, nullptr);
  ASSERT_EQ(reports->SheetCount(), 1);
  EXPECT_EQ(reports->SheetAt(0)->name(), "Mann-Whitney 1");
  EXPECT_NE(reports->SheetAt(0), report);  // a new sheet in the old one's place
  EXPECT_TRUE(Shows(Report("Mann-Whitney 1"), kTreatedEdited));
  EXPECT_EQ(Messages().size(), 1u);

  ASSERT_EQ(RunScript("dialog type 5025 90\n"
                      "dialog ok\n"
                      "button Report 7  # Edit Test Parameters\n"),
            "");
  ASSERT_EQ(reports->SheetCount(), 1);
  EXPECT_TRUE(Shows(Report("Mann-Whitney 1"), kAt90));
  EXPECT_EQ(Messages().size(), 1u);
}

// Two reports of one workbook, one at 90%: after an edit of the data, "update all" from
// either brings both to what R gives, each with its own parameters.
TEST_F(RoadTest, UpdateAllBringsEveryReportOfTheWorkbookUpToDate) {
  ASSERT_EQ(RunScript(scenario::kMannWhitneyOnDataCopy), "");
  ASSERT_EQ(RunScript("select [2indep.xls]Data!C5\n"
                      "dialog choose 5031 2\n"
                      "dialog choose 5032 3\n"
                      "dialog type 5025 90\n"
                      "dialog ok\n"
                      "run QUORVEX.COMMAND(1043)\n"
                      "type [2indep.xls]Data!C8 12.5\n"
                      "type [2indep.xls]Data!B4 0.5\n"
                      "select '[Unfiled reports]Mann-Whitney 2'!A1\n"
                      "button Report 5  # Update All\n"),
            "");
  EXPECT_EQ(Messages().size(), 1u);  // only the first run's "New dataset found."
  const simexcel::Workbook* reports = UnfiledReports();
  ASSERT_NE(reports, nullptr);
  ASSERT_EQ(reports->SheetCount(), 2);
  EXPECT_EQ(reports->SheetAt(0)->name(), "Mann-Whitney 1");
  EXPECT_EQ(reports->SheetAt(1)->name(), "Mann-Whitney 2");
  EXPECT_TRUE(Shows(Report("Mann-Whitney 1"), kBothEdited));
  EXPECT_TRUE(Shows(Report("Mann-Whitney 2"), kBothEditedAt90));
}

// Saved, Excel quit and started again: the report alone finds its dataset by the folder
// its link kept, opens it hidden for the update and closes it again; once the file is
// gone, the update says which workbook it cannot find and the report stays as it was.
// Back in place, the report moves into its dataset's workbook, updates there, and is
// discarded.
TEST_F(RoadTest, ASavedReportUpdatesAfterARestartMovesToItsDataAndIsDiscarded) {
  ASSERT_EQ(RunScript(scenario::kMannWhitneyOnDataCopy), "");
  // Closing the data in the same session: the update opens it again.
  ASSERT_EQ(RunScript("save 2indep.xls \"C:\\\\Data\\\\2indep.xls\"\n"
                      "close 2indep.xls\n"
                      "button Report 4\n"),
            "");
  EXPECT_TRUE(Shows(Report("Mann-Whitney 1"), kAsGiven));
  EXPECT_EQ(host().model().FindWorkbook("2indep.xls"), nullptr);
  ASSERT_EQ(RunScript("save \"Unfiled reports\" \"C:\\\\Data\\\\reports.xls\"\n"
                      "open \"C:\\\\Data\\\\2indep.xls\"\n"
                      "type Data!C4 9.1\n"
                      "save \"C:\\\\Data\\\\2indep.xls\"\n"),
            "");

  Restart();
  host().ClearLog();
  ASSERT_EQ(RunScript("open \"C:\\\\Data\\\\reports.xls\"\n"), "");
  const simexcel::shell::Toolbar* toolbar = simexcel::shell::Shell::Of(host()).toolbars().Find("Report");
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->visible);
  ASSERT_EQ(RunScript("button Report 4\n"), "");
  EXPECT_EQ(Messages().size(), 1u);  // the first session's only
  EXPECT_TRUE(Shows(Report("Mann-Whitney 1"), kTreatedFirstEdited));
  // The template's copy and the data, each opened hidden; the data closed again.
  const std::vector<std::string> opened = CallsOf("OPEN");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0].find("mannwht.XLT"), std::string::npos) << opened[0];
  EXPECT_EQ(opened[1], "OPEN(\"C:\\Data\\2indep.xls\", , , , \"\") -> TRUE");
  EXPECT_EQ(CallsOf("HIDE").size(), 2u);
  EXPECT_EQ(host().model().FindWorkbook("2indep.xls"), nullptr);

  std::filesystem::rename(DataFolder() / "2indep.xls", DataFolder() / "moved.xls");
  const simexcel::Sheet* before = Report("Mann-Whitney 1");
  ASSERT_EQ(RunScript("button Report 4\n"), "");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(),
            "Cannot find workbook 'C:\\Data\\2indep.xls' containing dataset 'Dataset 1'.  The workbook has either "
            "been moved or deleted.  See help for more information.");
  EXPECT_EQ(Report("Mann-Whitney 1"), before);
  EXPECT_TRUE(Shows(before, kTreatedFirstEdited));

  // Move To Dataset Workbook: the data, opened to reach it, stays open and shown; the
  // reports' workbook, left without sheets, closes.
  std::filesystem::rename(DataFolder() / "moved.xls", DataFolder() / "2indep.xls");
  ASSERT_EQ(RunScript("button Report 1\n"), "");
  const simexcel::Workbook* data = host().model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->SheetCount(), 2);
  EXPECT_EQ(data->SheetAt(1), before);
  EXPECT_FALSE(data->Windows().front()->hidden);
  EXPECT_EQ(UnfiledReports(), nullptr);
  ASSERT_EQ(RunScript("type Data!C4 1.1\n"
                      "select 'Mann-Whitney 1'!A1\n"
                      "button Report 4\n"),
            "");
  ASSERT_EQ(data->SheetCount(), 2);
  EXPECT_EQ(data->SheetAt(1)->name(), "Mann-Whitney 1");
  // In its dataset's workbook the report still updates, in its place.
  EXPECT_TRUE(Shows(data->SheetAt(1), kAsGiven));
  EXPECT_EQ(Messages().size(), 2u);

  ASSERT_EQ(RunScript("button Report 2  # Discard\n"), "");
  EXPECT_EQ(data->SheetCount(), 1);
  EXPECT_FALSE(toolbar->visible);
  EXPECT_EQ(Messages().size(), 2u);
}

}  // namespace
