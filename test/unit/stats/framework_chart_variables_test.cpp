// Chart data over variables: scatter, bias plot, bar chart and the box plots of groups,
// and the histogram and box plot of a variable's column.
#include <gtest/gtest.h>

#include <vector>

#include "support_data.h"
#include "support_values.h"
#include "support_walker.h"
#include "stats/chart_data.h"

namespace {

using stats_test::Describe;
using stats_test::MemoryDataset;
using stats_test::NA;
using stats_test::Walk;

// Copies an array of any point step into a vector, so a whole series can be compared in one
// EXPECT_EQ.
template <int32_t Step>
std::vector<double> Doubles(const CDynArrayOf<double, Step>& a) {
  return {a.begin(), a.end()};
}

TEST(ChartVariables, TheScatterShowsItsVariablesAsOneSeries) {
  MemoryDataset data;
  Variable* x = data.Add("Height", {1.6, 1.7, NA, 1.9});
  Variable* y = data.Add("Weight", {60, 70, 80, 90});
  ChartXYscatter chart;
  chart.SetData(x, y);
  CStr xTitle, yTitle;
  chart.AxisTitles(xTitle, yTitle);
  EXPECT_STREQ(xTitle, "Height");
  EXPECT_STREQ(yTitle, "Weight");
  // X and Y keep all four rows, the missing height included, and series 2600 holds no data of its
  // own but refers to fields 2144 and 2145 as its x and y.
  const std::vector<std::string> expected = {
      "2144 | X |  | -1x1 | obj | 4x1", "2145 | Y |  | -1x1 | obj | 4x1", "2600 | X & Y |  | 0x1 | - | 0x1",
      "2600/x:2144 | X |  | -1x1 | obj | 4x1", "2600/y:2145 | Y |  | -1x1 | obj | 4x1"};
  EXPECT_EQ(Describe(Walk(chart)), expected);
  int32_t rows = 0, columns = 0;
  // The missing cell still counts in the extent: 4 rows, not 3.
  chart.FieldExtentOf(*chart.GetFields()[0], rows, columns);
  EXPECT_EQ(rows, 4);

  LineFitPlot fit;
  EXPECT_EQ(stats_test::TableLength(fit.GetFields()), 3 + 2 + 1 + 2 * 4);
}

TEST(ChartVariables, BiasPlotLinesSpanTheAxisAndTheTitleNamesAllMethods) {
  MemoryDataset data;
  Variable* mean = data.Add("Mean of ", {1, 2, 3});
  Variable* difference = data.Add("Difference", {0.1, -0.2, 0.05});
  BiasPlot chart;
  // The third argument sets the mean line's height (0.5); the NA leaves limit B empty.
  chart.SetData(mean, Variables(difference), 0.5, NA, -1);
  CStr xTitle = "untouched", yTitle = "untouched";
  chart.AxisTitles(xTitle, yTitle);
  // The title "Mean of " is completed to "Mean of all methods", and yTitle is overwritten with an
  // empty string rather than left as it was.
  EXPECT_STREQ(xTitle, "Mean of all methods");
  EXPECT_STREQ(yTitle, "");
  EXPECT_EQ(Doubles(chart.zeroLine.y), (std::vector<double>{0, 0}));
  EXPECT_EQ(Doubles(chart.meanLine.y), (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(chart.limitB.GetSize(), 0);
  // Limit C's x runs from 1e30 to -1e30, so the line spans any axis range.
  EXPECT_EQ(Doubles(chart.limitC.x), (std::vector<double>{1e30, -1e30}));
  EXPECT_EQ(chart.y2.Get(), nullptr);
}

TEST(ChartVariables, BarsCountTheCategoriesThatOccur) {
  MemoryDataset data;
  // Codes 1, 3, 3, 0, 1, 3: "Mid" (2) never occurs and gets no bar, and code 0 is counted in no
  // bar, so Low has 2 and High 3, which is 5 of the 6 values.
  Variable* diet = data.AddNominal("Diet", {"Low", "Mid", "High"}, {1, 3, 3, 0, 1, 3});
  BarChart chart;
  chart.SetData(diet);
  ASSERT_EQ(chart.categories.GetSize(), 2);
  std::vector<std::string> labels;
  for (int32_t i = 0; i < chart.categories.GetSize(); ++i) {
    labels.push_back(static_cast<Category*>(chart.categories[i])->GetLabel().c_str());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Low", "High"}));
  EXPECT_EQ(chart.counts[0], 2);
  EXPECT_EQ(chart.counts[1], 3);
  CStr xTitle, yTitle;
  chart.AxisTitles(xTitle, yTitle);
  EXPECT_STREQ(yTitle, "Frequency");
}

TEST(ChartVariables, BoxPlotsOfGroupsGiveEveryGroupTheSameShape) {
  MemoryDataset data;
  std::vector<double> low, high;
  for (int i = 1; i <= 20; ++i) {
    low.push_back(i);
    high.push_back(i == 20 ? 200 : 10 + i);
  }
  Variable* a = data.Add("Weight - Low", low);
  Variable* b = data.Add("Weight - High", high);
  BoxPlots chart;
  chart.SetData(Variables(a, b), 95, 10);
  // Each group's name is the part of its variable's name after "Weight - ".
  EXPECT_STREQ(chart.groupNames[0], "Low");
  EXPECT_STREQ(chart.groupNames[1], "High");
  EXPECT_EQ(chart.medians[0], 10.5);  // median(1:20)
  EXPECT_EQ(chart.medians[1], 20.5);  // median(c(11:29, 200))
  // Point steps are fixed per group, so two groups double every array: 11 box points per group
  // give 22.
  EXPECT_EQ(chart.whiskers.GetPointStep(), 2);
  EXPECT_EQ(chart.box.GetPointStep(), 11);
  EXPECT_EQ(chart.box.GetSize(), 22);
  EXPECT_EQ(chart.meanLine.GetPointStep(), 6);
  EXPECT_EQ(chart.sdLine.GetPointStep(), 4);
  EXPECT_EQ(chart.medianLine.GetPointStep(), 2);
  // With type-7 quartiles 15.75 and 25.25, the 200 of the second group lies beyond the outer
  // fence, so it is drawn at group position 2.
  EXPECT_EQ(Doubles(chart.farX), std::vector<double>{2});
  EXPECT_EQ(Doubles(chart.farY), std::vector<double>{200});
  EXPECT_EQ(chart.whiskers.x[0], 1);
  // Whiskers have two points per segment and two segments per group, so x[4] is the first whisker
  // point of the second group.
  EXPECT_EQ(chart.whiskers.x[4], 2);
}

TEST(ChartVariables, AColumnsHistogramAndBoxPlotSkipItsMissingCells) {
  MemoryDataset data;
  Variable* x = data.Add("X", {4, NA, 10, 12, 15, 16, NA, 20, 22, 23, 30});
  FrequencyHistogram histogram;
  // Bins of width 10 from 0 to 40 hold the 9 present values: 4; 10, 12, 15, 16; 20, 22, 23; 30.
  histogram.SetData(x, 0, 40, 10, false);
  EXPECT_EQ(histogram.binCount, 4);
  std::vector<int32_t> counts(histogram.counts.begin(), histogram.counts.end());
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 4, 3, 1}));
  EXPECT_EQ(histogram.variable.Get(), x);

  BoxPlot box;
  box.Compute(x, 95, 0);
  EXPECT_EQ(box.median, 16);  // median(c(4,10,12,15,16,20,22,23,30))
  EXPECT_EQ(box.q1, 12);      // quantile(x,.25,type=7)
  EXPECT_EQ(box.q3, 22);      // quantile(x,.75,type=7)
  // The fences from Q1 12 and Q3 22 are -3 and 37, so no value is an outlier and the whiskers
  // reach the minimum and maximum.
  EXPECT_EQ(box.lowerWhisker, 4);
  EXPECT_EQ(box.upperWhisker, 30);
}

}  // namespace

namespace {

std::vector<std::string> Paths(Results& chart) {
  std::vector<std::string> paths;
  for (const stats_test::WalkedField& field : Walk(chart)) {
    // Only the x and y members of a series have a '/' in their path; top-level fields are dropped.
    if (field.path.find('/') != std::string::npos) paths.push_back(field.path + " " + field.value);
  }
  return paths;
}

// Every chart's series, read by the walker through their x and y fields.
TEST(ChartVariables, TheWalkerReadsEveryChartsSeries) {
  MemoryDataset data;
  Variable* x = data.Add("X", {1, 2, 3, 4, 5, 6, 7, 8, 9, 40});
  Variable* diet = data.AddNominal("Diet", {"Low", "High"}, {1, 2, 2, 1, 1, 2, 2, 2, 1, 1});
  BoxPlot box;
  box.Compute(x, 95, 10);
  // With quartiles 3.25 and 7.75, only 40 lies beyond the fences, so the last two series hold 0
  // and 1 points.
  EXPECT_EQ(Paths(box), (std::vector<std::string>{
                            // line records: label words 0x7000 and 0x8000 + the series label
                            "2602/x:31274 [4]", "2602/y:35370 [4]", "2610/x:31282 [4]", "2610/y:35378 [4]",
                            "2607/x:31279 [4]", "2607/y:35375 [4]", "2608/x:31280 [6]", "2608/y:35376 [6]",
                            "2617/x:31289 [11]", "2617/y:35385 [11]", "2618/x:31290 [2]", "2618/y:35386 [2]",
                            "2605/x:2700 [0]", "2605/y:2701 [0]", "2606/x:2702 [1]", "2606/y:2703 [1]"}));
  BarChart bars;
  bars.SetData(diet);
  // Both diets occur, so the single frequency series has two points.
  EXPECT_EQ(Paths(bars), (std::vector<std::string>{"2601/x:2144 [2]", "2601/y:2145 [2]"}));
  BiasPlot bias;
  bias.SetData(x, Variables(x), 1, 2, 3);
  EXPECT_EQ(Paths(bias).size(), 12u);
  BoxPlots groups;
  groups.SetData(Variables(x), 95, 10);
  EXPECT_EQ(Paths(groups).front(), "2603/x:2144 [1]");
  EXPECT_EQ(Paths(groups).size(), 16u);
}

}  // namespace
