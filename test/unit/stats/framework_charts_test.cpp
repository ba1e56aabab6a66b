// Chart data: line records, the frequency histogram and the box plot.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "support_values.h"
#include "support_walker.h"
#include "stats/chart_data.h"

namespace {

using stats_test::ArrayValues;
using stats_test::Describe;
using stats_test::NA;
using stats_test::Walk;

CRefPtr<Descriptives> Values(std::vector<double> cells) {
  return DescriptivesOf(new ArrayValues(std::move(cells)), 0);
}

std::vector<double> Doubles(const CDynArrayOf<double>& a) { return {a.begin(), a.end()}; }
std::vector<int32_t> Longs(const CDynArrayOf<int32_t>& a) { return {a.begin(), a.end()}; }
template <int32_t Step>
std::vector<double> Doubles(const CDynArrayOf<double, Step>& a) {
  return {a.begin(), a.end()};
}

TEST(ChartLine, ASecondSegmentFixesThePointStep) {
  ChartLine line;
  line.StartSegment(0, 0);
  line.AddPoint(1, 1);
  line.AddPoint(2, 0);
  EXPECT_EQ(line.GetPointStep(), 0);  // one segment so far
  line.StartSegment(5, 0);
  line.AddPoint(6, 1);
  line.AddPoint(7, 0);
  EXPECT_EQ(line.GetPointStep(), 3);
  EXPECT_EQ(Doubles(line.x), (std::vector<double>{0, 1, 2, 5, 6, 7}));
  line.Clear();
  EXPECT_EQ(line.GetSize(), 0);
  EXPECT_EQ(line.GetPointStep(), 0);
}

// A handle of the chart layer's type, destroyed by the function the writer hands over.
int theDestroyedHandles = 0;
void DestroyHandle(XlChart* /*handle*/) { ++theDestroyedHandles; }

TEST(ChartBase, TheHandleIsNullUntilSetAndDestroyedWithTheChart) {
  theDestroyedHandles = 0;
  XlChart* const first = reinterpret_cast<XlChart*>(0x1000);
  XlChart* const second = reinterpret_cast<XlChart*>(0x2000);
  {
    FrequencyHistogram chart;
    EXPECT_EQ(chart.GetHandle(), nullptr);
    EXPECT_TRUE(IsMissing(chart.xMinimum) && IsMissing(chart.yMajorUnit));
    chart.SetHandle(first, DestroyHandle);
    chart.SetHandle(second, DestroyHandle);  // the first goes
    EXPECT_EQ(theDestroyedHandles, 1);
    EXPECT_EQ(chart.GetHandle(), second);
  }
  EXPECT_EQ(theDestroyedHandles, 2);
}

// ---- histogram ---------------------------------------------------------------------------

std::vector<double> Spread(int n, double low, double high) {
  std::vector<double> x;
  for (int i = 0; i < n; ++i) x.push_back(low + i * (high - low) / (n - 1));
  return x;
}

TEST(Histogram, NiceBinsFromTheDataAndTheFittedCurve) {
  // 50 values from 0 to 37: int(3.3 log10(51) + 1) = 6 bins of 6.17, made nice as 5 from
  // 0, so ceil(37 / 5) = 8 bins.
  FrequencyHistogram chart;
  chart.SetData(Values(Spread(50, 0, 37)), NA, NA, NA, false);
  EXPECT_EQ(chart.binCount, 8);
  EXPECT_EQ(chart.binWidth, 5);
  EXPECT_EQ(chart.firstStart, 0);
  EXPECT_EQ(Doubles(chart.binStarts), (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 35}));
  // table(cut(x, breaks=seq(0,40,5), right=FALSE))
  EXPECT_EQ(Longs(chart.counts), (std::vector<int32_t>{7, 7, 6, 7, 7, 6, 7, 3}));
  EXPECT_TRUE(chart.leaveXAxis && chart.leaveYAxis && chart.keepYBounds);

  ASSERT_EQ(chart.fittedY.GetSize(), 9);
  EXPECT_NEAR(chart.fittedY[0], 2.2069265246550054, 1e-12);  // dnorm(0,mean(x),sd(x))*50*5
  EXPECT_NEAR(chart.fittedY[8], 1.3450085741894211, 1e-12);  // dnorm(40,mean(x),sd(x))*50*5
  EXPECT_EQ(chart.fittedX[0], 0.5);
  EXPECT_EQ(chart.fittedX[8], 8.5);

  FrequencyHistogram rotated;
  rotated.SetData(Values(Spread(50, 0, 37)), NA, NA, NA, true);
  EXPECT_EQ(rotated.fittedY[8], 8);
  EXPECT_NEAR(rotated.fittedX[0], 2.2069265246550054, 1e-12);
}

TEST(Histogram, GivenBoundsAndWidth) {
  struct Case {
    const char* what;
    std::vector<double> x;
    double start, end, width;
    std::vector<int32_t> counts;
  } const cases[] = {
      {"int(range / width) bins", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 9, 2, {2, 2, 2, 4}},
      {"values on the last upper edge go in the last bin", {0, 10, 10, 3}, 0, 10, 2, {1, 1, 0, 0, 2}},
      {"a value below the first start goes in the first bin", {-3, 1, 5}, 0, 6, 2, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrequencyHistogram chart;
    chart.SetData(Values(c.x), c.start, c.end, c.width, false);
    EXPECT_EQ(Longs(chart.counts), c.counts);
    EXPECT_EQ(chart.binStarts[0], c.start);
  }
}

// Decimal data on decimal edges: a value equal to an edge counts in the bin that edge starts,
// and the starts are the decimals themselves (-0.3 + 6 x 0.05 is 0, not 5.55e-17), whether the
// width is made nice from the data or given. Each x is k / 10 or k / 100, the double a typed
// decimal reads as.
TEST(Histogram, ValuesOnDecimalEdgesCountInTheBinTheyStart) {
  struct Case {
    const char* what;
    std::vector<double> x;
    double start, end, width;
    double firstStart, binWidth;
    std::vector<int32_t> counts;
  };
  std::vector<double> tenths80, hundredths, tenOnward;
  for (int i = 1; i <= 80; ++i) tenths80.push_back((i * 37 % 15) / 10.0);
  for (int k = -30; k <= 30; ++k) hundredths.push_back(k / 100.0);
  for (int i = 1; i <= 40; ++i) tenOnward.push_back((100 + i * 13 % 31) / 10.0);
  const Case cases[] = {
      // x <- c(0,.1,.2,.3,.4,.5,.1,.2,.3,.4); hist(x, breaks=seq(0,.5,.1), right=FALSE)$counts
      {"nice width 0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.1, 0.2, 0.3, 0.4}, NA, NA, NA, 0, 0.1, {1, 2, 2, 2, 3}},
      // x <- ((1:80*37) %% 15)/10; hist(x, breaks=seq(0,1.4,.2), right=FALSE)$counts
      {"nice width 0.2", tenths80, NA, NA, NA, 0, 0.2, {10, 10, 11, 12, 10, 10, 17}},
      // x <- (-30:30)/100; hist(x, breaks=seq(-.3,.3,.05), right=FALSE)$counts
      {"nice width 0.05 across zero", hundredths, NA, NA, NA, -0.3, 0.05, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6}},
      // x <- 10 + ((1:40*13) %% 31)/10; hist(x, breaks=seq(10,13,.1), right=FALSE)$counts
      {"given width 0.1 from 10 to 13", tenOnward, 10, 13, 0.1, 10, 0.1, {1, 1, 1, 2, 1, 1, 1, 1, 2, 1,
                                                                          1, 2, 1, 2, 1, 1, 2, 1, 1, 1,
                                                                          1, 2, 1, 1, 2, 1, 2, 1, 1, 3}},
      // hist((-30:30)/100, breaks=seq(-.3,.3,.1), right=FALSE)$counts: 0.6 / 0.1 is 5.999...
      {"given width 0.1 from -0.3 to 0.3", hundredths, -0.3, 0.3, 0.1, -0.3, 0.1, {10, 10, 10, 10, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrequencyHistogram chart;
    chart.SetData(Values(c.x), c.start, c.end, c.width, false);
    EXPECT_EQ(Longs(chart.counts), c.counts);
    ASSERT_EQ(chart.binCount, static_cast<int32_t>(c.counts.size()));
    EXPECT_EQ(chart.binWidth, c.binWidth);
    for (int32_t i = 0; i < chart.binCount; ++i) {
      // The decimal start as typed: firstStart and width are whole hundredths here.
      const double start = std::round((c.firstStart + i * c.binWidth) * 100) / 100;
      EXPECT_EQ(chart.binStarts[i], start) << "start " << i;
    }
  }
}

// The first start, the width and the end of the last bin are the decimals they stand for,
// like the other starts: a nice width of 0.2 x 0.1 is 0.020000000000000004 and 50 of it
// 1.0000000000000002, and a start near 1e12 lands a few units in the last place off its
// decimal. Each x is the double a typed decimal reads as.
TEST(Histogram, TheFirstStartTheWidthAndTheEndAreDecimals) {
  struct Case {
    std::vector<double> x;
    double firstStart, binWidth, upperEdge;
  };
  const Case cases[] = {
      {{1, 1.01, 1.02, 1.03, 1.04, 1.05}, 1, 0.02, 1.06},
      {{1000000000000.3, 1000000000000.4, 1000000000000.5, 1000000000000.6, 1000000000000.7, 1000000000000.8,
        1000000000000.9},
       1000000000000.2,
       0.2,
       1000000000001},
      {{-0.73, -0.7, -0.66, -0.61, -0.6, -0.52, -0.5}, -0.75, 0.05, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstStart);
    FrequencyHistogram chart;
    chart.SetData(Values(c.x), NA, NA, NA, false);
    EXPECT_EQ(chart.firstStart, c.firstStart);
    EXPECT_EQ(chart.binWidth, c.binWidth);
    EXPECT_EQ(chart.UpperEdge(), c.upperEdge);
    EXPECT_EQ(std::accumulate(chart.counts.begin(), chart.counts.end(), 0), static_cast<int32_t>(c.x.size()));
  }
}

// Missing cells have no bin, and data or widths that give no range make one bin of every
// value instead of integers made of NaN or log10(0).
TEST(Histogram, MissingCellsAreSkippedAndDegenerateRangesMakeOneBin) {
  struct Case {
    const char* what;
    std::vector<double> x;
    double start, end, width;
    int32_t total;
  } const cases[] = {
      {"missing cells", {NA, 1, 2, NA, 3, 4, 5, 6, 7, 8}, NA, NA, NA, 8},
      {"constant data", {4, 4, 4, 4, 4}, NA, NA, NA, 5},
      {"constant data with a missing cell", {4, NA, 4}, NA, NA, NA, 2},
      {"width zero", {1, 2, 3}, 0, 4, 0, 3},
      {"start equals end", {1, 2, 3}, 2, 2, NA, 3},
      {"no values", {}, NA, NA, NA, 0},
      {"only missing cells", {NA, NA}, NA, NA, NA, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrequencyHistogram chart;
    chart.SetData(Values(c.x), c.start, c.end, c.width, false);
    ASSERT_GE(chart.binCount, 1);
    ASSERT_EQ(chart.counts.GetSize(), chart.binCount);
    EXPECT_EQ(std::accumulate(chart.counts.begin(), chart.counts.end(), 0), c.total);
    for (int32_t count : Longs(chart.counts)) EXPECT_GE(count, 0);
  }
  FrequencyHistogram constant;
  constant.SetData(Values({4, 4, 4}), NA, NA, NA, false);
  EXPECT_EQ(constant.binCount, 1);
  EXPECT_EQ(constant.binStarts[0], 4);
}

TEST(Histogram, FewerThanTwoValuesGetNoCurve) {
  FrequencyHistogram chart;
  chart.SetData(Values({3}), NA, NA, NA, false);
  EXPECT_EQ(chart.fittedX.GetSize(), 0);
  EXPECT_EQ(chart.fittedY.GetSize(), 0);
}

TEST(Histogram, TheWalkerReadsBothSeriesAndTheirArrays) {
  FrequencyHistogram chart;
  chart.SetData(Values({1, 2, 3}), NA, NA, NA, false);
  const std::vector<std::string> expected = {
      "2144 | X |  | -1x1 | [2] | 2x1",
      "2145 | Y |  | -1x1 | [2] | 2x1",
      "2601 | Frequency count |  | 0x1 | - | 0x1",
      "2601/x:2144 | X |  | -1x1 | [2] | 2x1",
      "2601/y:2145 | Y |  | -1x1 | [2] | 2x1",
      "2147 | Line X |  | -1x1 | [3] | 3x1",
      "2146 | Fitted Y |  | -1x1 | [3] | 3x1",
      "2613 | Fitted Y |  | 0x1 | - | 0x1",
      "2613/x:2147 | Line X |  | -1x1 | [3] | 3x1",
      "2613/y:2146 | Fitted Y |  | -1x1 | [3] | 3x1",
  };
  std::vector<stats_test::WalkedField> walked = Walk(chart);
  EXPECT_EQ(Describe(walked), expected);
  EXPECT_EQ(walked[0].address, &chart.binStarts);
  EXPECT_EQ(walked[1].address, &chart.counts);
  EXPECT_EQ(chart.GetFields()[2]->GetStyle(), static_cast<uint32_t>(kSeriesFrequency) | kStyleSeries);
}

// ---- box plot ----------------------------------------------------------------------------

// Q1 = 10 and Q3 = 14 (quantile(x, c(.25,.75), type=7)): inner fences 4 and 20, outer
// fences -2 and 26.
const std::vector<double> kFences = {4, 10, 10, 10, 12, 14, 14, 14, 22, 30};

TEST(BoxPlot, FencesSortOutliersAndAValueOnAFenceIsAWhiskerEnd) {
  BoxPlot chart;
  chart.Compute(Values(kFences), 95, 10);
  EXPECT_EQ(chart.q1, 10);
  EXPECT_EQ(chart.q3, 14);
  EXPECT_EQ(chart.median, 13);
  EXPECT_EQ(chart.iqr, 4);
  EXPECT_EQ(chart.lowerWhisker, 4);
  EXPECT_EQ(chart.upperWhisker, 14);
  EXPECT_EQ(Doubles(chart.nearOutliers), std::vector<double>{22});
  EXPECT_EQ(Doubles(chart.farOutliers), std::vector<double>{30});
  EXPECT_EQ(Doubles(chart.nearPositions), std::vector<double>{0.5});
  EXPECT_EQ(Doubles(chart.whiskers.x), (std::vector<double>{4, 10, 14, 14}));
  EXPECT_EQ(chart.whiskers.GetPointStep(), 2);
}

TEST(BoxPlot, MarksAppearOnlyWhenTheyCanBeDrawn) {
  struct Case {
    const char* what;
    std::vector<double> x;
    float percent;
    bool marks, diamond, notched;
  } const cases[] = {
      {"all marks", Spread(20, 1, 20), 10, true, true, true},
      {"no percentile", Spread(20, 1, 20), 0, false, true, true},
      {"constant data: no diamond", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 10, true, false, true},
      // The SE of values in a small unit is no zero; that of a constant whose mean rounds is.
      {"values in 1e-15: a diamond", Spread(20, 1e-15, 20e-15), 10, true, true, true},
      {"twelve tenths: no diamond", std::vector<double>(12, 0.1), 10, true, false, true},
      {"too few values for a median interval", {1, 2, 3}, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxPlot chart;
    chart.Compute(Values(c.x), 95, c.percent);
    EXPECT_EQ(chart.percentiles.GetSize() > 0, c.marks);
    EXPECT_EQ(chart.sdLine.GetSize() > 0, c.percent != 0);
    EXPECT_EQ(chart.meanLine.GetSize() > 0, c.diamond);
    EXPECT_EQ(chart.IsNotched(), c.notched);
    EXPECT_EQ(chart.box.GetSize(), c.notched ? 11 : 7);
    EXPECT_EQ(chart.medianLine.y[0], c.notched ? 0.4 : 0.35);
  }
}

TEST(BoxPlot, TheMeanDiamondIsTheTInterval) {
  BoxPlot chart;
  chart.Compute(Values(Spread(20, 1, 20)), 95, 10);
  // mean(1:20) + c(-1,1)*qt(.975,19)*sd(1:20)/sqrt(20)
  EXPECT_NEAR(chart.meanCI.Lower(), 7.731189431979745, 1e-6);
  EXPECT_NEAR(chart.meanCI.Upper(), 13.268810568020255, 1e-6);
  EXPECT_EQ(Doubles(chart.meanLine.y), (std::vector<double>{0.9, 0.95, 1.0, 0.95, 0.9, 1.0}));
  // quantile(1:20, .1, type=6), quantile(1:20, .9, type=6)
  EXPECT_NEAR(chart.percentileLow, 2.1, 1e-12);
  EXPECT_NEAR(chart.percentileHigh, 18.9, 1e-12);
}

}  // namespace
