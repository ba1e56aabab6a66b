// Summary descriptives made from the Quorvex menu on data a user may well have that sit at
// the edges of arithmetic: a column of equal values, values whose running sum overflows
// though their mean does not, and values near the largest double. Each gets its report,
// with "-" where a figure is not defined, and no message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::QuorvexMenu;

class DescriptiveEdgeDataTest : public scenario::AddinScenario {
 protected:
  // The summary report of the values typed under the name X; null (and a failure) when none.
  const simexcel::Sheet* Summary(const std::vector<std::string>& values) {
    std::string script = "type Sheet1!A1 X\n";
    for (size_t i = 0; i < values.size(); ++i)
      script += "type Sheet1!A" + std::to_string(i + 2) + " " + values[i] + "\n";
    script += "select Sheet1!A2\nanswer ok\ndialog ok\ndialog ok\n" +
              QuorvexMenu("&Descriptive", "&Summary (continuous)...");
    EXPECT_EQ(RunScript(script), "") << m_printed.str();
    const simexcel::Sheet* report = Report("Descriptives 1");
    EXPECT_NE(report, nullptr) << m_printed.str();
    return report;
  }
  // The text the cell right of the label shows (column B, or the column given).
  static std::string Shown(const simexcel::Sheet& sheet, const std::string& label, int32_t column = 1) {
    const int32_t row = scenario::RowOf(sheet, label);
    return row < 0 ? std::string("(no row ") + label + ")" : sheet.DisplayText(row, column);
  }
};

// x <- rep(5, 5): n 5, sum(x) 25, mean(x) 5, sd(x) 0, median(x) 5, IQR(x) 0; t.test(x)
// and shapiro.test(x) refuse constant data, and the moments divide by the SD.
TEST_F(DescriptiveEdgeDataTest, AColumnOfEqualValuesIsDescribed) {
  const simexcel::Sheet* report = Summary({"5", "5", "5", "5", "5"});
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(scenario::Number(*report, "n", 1), 5);
  EXPECT_EQ(scenario::Number(*report, "Sum", 1), 25);
  EXPECT_EQ(scenario::Number(*report, "Mean", 1), 5);
  EXPECT_EQ(scenario::Number(*report, "SD", 1), 0);
  EXPECT_EQ(scenario::Number(*report, "IQR", 1), 0);
  EXPECT_EQ(scenario::Number(*report, "Range", 1), 0);
  EXPECT_EQ(scenario::Number(*report, "Mode", 1), 5);
  EXPECT_EQ(scenario::Number(*report, "Median", 1), 5);
  EXPECT_EQ(Shown(*report, "95% CI", 1), "-");
  EXPECT_EQ(Shown(*report, "95% CI", 2), "to -");
  EXPECT_EQ(Shown(*report, "Skewness"), "-");
  EXPECT_EQ(Shown(*report, "Kurtosis"), "-");
  EXPECT_EQ(Shown(*report, "Shapiro-Wilk T"), "-");
}

// x <- c(9e307, -9e307, 9e307, -9e307, 1e295): sum(x) 1e295, sum(x) / 5 2e294 (a running
// sum in ascending order overflows to -Inf).
TEST_F(DescriptiveEdgeDataTest, AMeanWhoseRunningSumOverflowsIsShown) {
  const simexcel::Sheet* report = Summary({"9E+307", "-9E+307", "9E+307", "-9E+307", "1E+295"});
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(scenario::Number(*report, "Sum", 1), 1e295);
  EXPECT_NEAR(scenario::Number(*report, "Mean", 1), 2e294, 1e280);
  EXPECT_EQ(scenario::Number(*report, "Median", 1), 1e295);
}

// x <- c(1.5e308, 1.7e308, 1.6e308, 1.2e308): sum(x / 4) 1.5e308, median(x) 1.55e308. The
// bins' end passes the largest double, so the plots under the histogram keep Excel's scale.
TEST_F(DescriptiveEdgeDataTest, ValuesNearTheLargestDoubleGetTheirReport) {
  const simexcel::Sheet* report = Summary({"1.5E+308", "1.7E+308", "1.6E+308", "1.2E+308"});
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(m_printed.str().find("fn="), std::string::npos) << m_printed.str();
  EXPECT_NEAR(scenario::Number(*report, "Mean", 1), 1.5e308, 1e293);
  EXPECT_NEAR(scenario::Number(*report, "Median", 1), 1.55e308, 1e293);
  EXPECT_NE(scenario::ChartOf(*report, "2501"), nullptr);
}

}  // namespace
