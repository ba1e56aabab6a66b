// The descriptive reports' charts on data a user types or chooses, made from the Quorvex
// menu: the histogram's bars over one-decimal data whose values lie on the bin edges, and
// the box plots of columns that share no name, whose value axis shows no placeholder title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::QuorvexMenu;

class DescriptiveChartsTest : public scenario::AddinScenario {
 protected:
  std::vector<double> Series(const simexcel::Sheet& sheet, const simexcel::Chart& chart, bool y) const {
    const simexcel::ChartSeries& series = chart.series.at(0);
    return scenario::SeriesNumbers(sheet, y ? series.y : series.x);
  }
};

// x <- c(0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.1, 0.2, 0.3, 0.4) typed under the name X: bins of 0.1
// from 0, each value on an edge in the bar it starts.
// hist(x, breaks = seq(0, 0.5, 0.1), right = FALSE)$counts is 1 2 2 2 3.
TEST_F(DescriptiveChartsTest, TheHistogramCountsAValueOnAnEdgeInTheBarItStarts) {
  std::string script = "type Sheet1!A1 X\n";
  const char* const values[] = {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.1", "0.2", "0.3", "0.4"};
  for (int i = 0; i < 10; ++i) script += "type Sheet1!A" + std::to_string(i + 2) + " " + values[i] + "\n";
  script += "select Sheet1!A2\nanswer ok\ndialog ok\ndialog ok\n" +
            QuorvexMenu("&Descriptive", "&Summary (continuous)...");
  ASSERT_EQ(RunScript(script), "") << m_printed.str();
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  const simexcel::Chart* histogram = scenario::ChartOf(*report, "2501");
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(Series(*report, *histogram, true), (std::vector<double>{1, 2, 2, 2, 3}));
  EXPECT_EQ(Series(*report, *histogram, false), (std::vector<double>{0, 0.1, 0.2, 0.3, 0.4}));
}

// Height and Weight of the example share no name: the box plots' value axis has no title
// (the template's placeholder "Y" cleared), the groups' names stand along x alone. The
// medians are median(height) 173 and median(weight) 68.8.
TEST_F(DescriptiveChartsTest, BoxPlotsOfColumnsWithNoCommonNameHaveNoValueAxisTitle) {
  ASSERT_EQ(RunScript(scenario::OpenExample("contdesc.xls", "B5") +
                      "dialog press 5015 Home Down\ndialog type 5015 \" \"\ndialog press 5015 Down\n"
                      "dialog type 5015 \" \"\ndialog ok\n" +
                      QuorvexMenu("&Descriptive", "&Comparative...")),
            "")
      << m_printed.str();
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  const simexcel::Chart* boxes = scenario::ChartOf(*report, "2503");
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(Series(*report, *boxes, true), (std::vector<double>{173, 68.8}));
  EXPECT_EQ(boxes->axes[0].title, "");
  EXPECT_EQ(boxes->axes[1].title, "");
}

}  // namespace
