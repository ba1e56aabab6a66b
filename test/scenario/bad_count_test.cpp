// A count of the chi-square example that is no whole number from 0 to 2^31 - 1, typed
// after a report was made: Update and the test itself refuse it with message 96 naming
// the cell, the report stays as it was and Excel carries on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

const std::string kExample = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/chisq.xls";
const char kMessage96[] = "Contingency table cell [chisq.xls]Data!$B$5 contains an invalid count";

class BadCountTest : public scenario::ExcelScenario {
 protected:
  // The chi-square test of Region by Blood group, from a cell of the counts.
  void ChiSquare() {
    Run("select [chisq.xls]Data!C6\ndialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n"
        "run QUORVEX.COMMAND(1059)\n");
  }
  // Back on the report, Update on its toolbar.
  void Update() { Run("select '[" + UnfiledReports()->name() + "]Chi-square 1'!A1\nbutton \"Report\" 4\n"); }
  std::vector<std::string> ReportSheets() {
    std::vector<std::string> names;
    if (const simexcel::Workbook* book = UnfiledReports())
      for (const auto& sheet : book->sheets()) names.push_back(sheet->name());
    return names;
  }
};

TEST_F(BadCountTest, UpdateAndTheTestRefuseItWithMessage96AndKeepTheReport) {
  StartExcel(8);
  OpenAddin();
  std::string error;
  ASSERT_NE(host().OpenFile(kExample, &error), nullptr) << error;
  ChiSquare();
  ASSERT_EQ(ReportSheets(), std::vector<std::string>{"Chi-square 1"});
  const simexcel::Sheet* report = Report("Chi-square 1");
  const uint32_t reportId = report->id();
  const std::string n = report->DisplayText(8, 1);  // B9: n 752
  ASSERT_EQ(n, "752");

  for (const char* bad : {"112.5", "-3", "1e10", "3000000000"}) {
    SCOPED_TRACE(bad);
    qvwin::ClearMessageBoxes();
    Run(std::string("type [chisq.xls]Data!B5 ") + bad + "\n");
    Update();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind(kMessage96, 0), 0u) << Messages()[0];
    // The old report stays, unchanged.
    ASSERT_EQ(ReportSheets(), std::vector<std::string>{"Chi-square 1"});
    EXPECT_EQ(Report("Chi-square 1")->id(), reportId);
    EXPECT_EQ(Report("Chi-square 1")->DisplayText(8, 1), n);

    qvwin::ClearMessageBoxes();
    ChiSquare();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind(kMessage96, 0), 0u) << Messages()[0];
    EXPECT_EQ(ReportSheets(), std::vector<std::string>{"Chi-square 1"});
  }
  // Mended, the count updates the report.
  qvwin::ClearMessageBoxes();
  Run("type [chisq.xls]Data!B5 113\n");
  Update();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  ASSERT_NE(Report("Chi-square 1"), nullptr);
  EXPECT_EQ(Report("Chi-square 1")->DisplayText(8, 1), "753");
}

}  // namespace
