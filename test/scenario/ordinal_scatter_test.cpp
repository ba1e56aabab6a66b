// The rank correlations on ordinal judges plot the judges' values, never their category
// codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

class OrdinalScatterTest : public scenario::ExcelScenario {};

TEST_F(OrdinalScatterTest, SpearmanAndKendallPlotTheCategoriesValues) {
  // The example's judges' ranks, as the sheet holds them.
  const std::vector<double> judge1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<double> judge2 = {1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12};
  struct Case {
    const char* command;
    const char* sheet;
  } const cases[] = {{"&Spearman...", "Spearman 1"}, {"&Kendall...", "Kendall 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    StartExcel(8);
    OpenAddin();
    // Both judges made ordinal in the variable dialog, then the test from the menu.
    ASSERT_EQ(RunScript(scenario::OpenExample("nonpcorr.xls", "B4") +
                        "dialog tick 1105\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n"
                        "select Data!C4\ndialog tick 1105\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n"
                        "dialog choose 5009 2\ndialog choose 5010 2\ndialog ok\n" +
                        scenario::QuorvexMenu("&Correlation", c.command)),
              "")
        << m_printed.str();
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    const simexcel::Sheet* sheet = Report(c.sheet);
    ASSERT_NE(sheet, nullptr) << m_printed.str();
    const simexcel::Chart* chart = scenario::ChartOf(*sheet, "2500");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->series.size(), 1u);
    EXPECT_EQ(scenario::SeriesNumbers(*sheet, chart->series[0].x), judge1);
    EXPECT_EQ(scenario::SeriesNumbers(*sheet, chart->series[0].y), judge2);
  }
}

}  // namespace
