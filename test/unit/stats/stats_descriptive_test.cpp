// Summary, categorical and comparative descriptives on datasets found on simulated sheets,
// against R; their chart data, and the sizes and scales they give the charts of their
// templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/value.h"
#include "numerics/numeric_utils.h"
#include "simexcel/model.h"
#include "stats_support.h"
#include "stats/descriptive.h"
#include "xll/xlchart.h"
#include "xll/xlsheet.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;
using Rows = std::vector<std::vector<std::string>>;

enum : int32_t {
  kData = 5008,
  kList = 5015,
  kFactor = 5016,
  kLevel = 5025,
  kPlot = 5109,
  kNormality = 5206,
};

// x <- c(12.1, 14.3, 9.8, 15.2, 13.3, 11.7, 13.3, 18.9, 10.4, 14.8, 16.2, 13.3, 12.6, 11.1)
const std::vector<double> kX = {12.1, 14.3, 9.8, 15.2, 13.3, 11.7, 13.3, 18.9, 10.4, 14.8, 16.2, 13.3, 12.6, 11.1};

// The values under their name, a case number beside each; a missing value leaves its
// cell empty (the case number keeps the row in the dataset).
Rows WithCaseNumbers(const char* name, const std::vector<double>& values) {
  Rows rows = {{name, "Case"}};
  for (size_t i = 0; i < values.size(); ++i) {
    char text[40] = "";
    if (!IsMissing(values[i])) std::snprintf(text, sizeof text, "%.17g", values[i]);
    rows.push_back({text, std::to_string(i + 1)});
  }
  return rows;
}

std::vector<double> WithAGap(std::vector<double> values) {
  values.insert(values.begin() + 3, theMissingValue);
  return values;
}

class DescriptivesTest : public StatsTest {
 protected:
  SummaryDescriptives* RunSummary(const std::vector<double>& values, double level, int32_t plot, int32_t normality,
                                  stats_test::Raised* raised = nullptr) {
    Dataset(WithCaseNumbers("Weight", values));
    Create(1008);
    Choose(kData, {Var("Weight")});
    Number(kLevel, level);
    Long(kPlot, plot);
    Long(kNormality, normality);
    const stats_test::Raised got = Run();
    if (raised != nullptr) {
      *raised = got;
    } else {
      EXPECT_EQ(got.code, 0) << got.text;
    }
    return static_cast<SummaryDescriptives*>(test.Get());
  }

  // Each chart named handed to its chart object, as the report writer does before the
  // test formats them (the template opened by OpenTemplate).
  static void Bind(Chart& chart, const XlSheet& sheet, int32_t id) {
    chart.SetHandle(new XlChart(sheet, id), [](XlChart* handle) { delete handle; });
  }
  // The chart object of that name on the sheet; null when it is gone.
  simexcel::Chart* ChartOn(const XlSheet& sheet, const char* name) {
    simexcel::Sheet* content = model().FindSheet(sheet.GetId());
    if (content == nullptr) return nullptr;
    for (simexcel::DrawingObject& object : content->objects)
      if (object.name == name && object.chart) return &*object.chart;
    return nullptr;
  }
};

// ---- continuous summary ------------------------------------------------------------------

TEST_F(DescriptivesTest, SummaryOfAContinuousVariableAgainstR) {
  SummaryDescriptives* t = RunSummary(WithAGap(kX), 95, SummaryDescriptives::Plot80, NormalityTest::ShapiroWilk);
  EXPECT_EQ(t->n.n, 14);
  EXPECT_EQ(t->n.excludedMissing, 1);
  const struct {
    const char* what;
    double actual, expected;
    double relative = 1e-12;
  } values[] = {
      {"sum(x)", t->sum, 187},
      {"sum(x^2)", t->ss, 2574.36},
      {"mean(x)", t->mean.value, 13.357142857142858},
      {"t.test(x)$conf.int[1]", t->mean.ci.Lower(), 11.9558346972583},
      {"t.test(x)$conf.int[2]", t->mean.ci.Upper(), 14.758451017027415},
      {"sd(x)/sqrt(14)", t->se, 0.64864307102980479},
      {"var(x)", t->variance, 5.8903296703296686},
      {"sd(x)", t->sd, 2.4270001380984034},
      {"sd(x)/mean(x)", t->cv, 0.18170054509827618},
      // G1 = g1 sqrt(n(n-1))/(n-2), G2 = ((n+1) g2 + 6)(n-1)/((n-2)(n-3)) with the moments
      // m_k = mean((x-mean(x))^k): e1071::skewness(x, type=2) and kurtosis(x, type=2)
      {"skewness type 2", t->skewness.value, 0.71583768445318208},
      {"m3/m2^1.5", t->skewness.coefficient, 0.63673703332942333},
      {"kurtosis type 2", t->kurtosis.value, 0.74011093043780929},
      {"m4/m2^2", t->kurtosis.coefficient, 3.1009981682963632},
      {"mean(abs(x-mean(x)))", t->meanDeviation, 1.8020408163265305},
      {"sqrt(mean(x^2))", t->rootMeanSquare, 13.560341335779757},
      {"exp(mean(log(x)))", t->geometricMean, 13.160681387751117},
      {"1/mean(1/x)", t->harmonicMean, 12.971923025328525},
      {"median(x)", t->median.value, 13.3},
      // k <- qbinom(0.025, 14, 0.5) = 3: sort(x)[k], sort(x)[15 - k] at the achieved
      // level 1 - 2 * pbinom(k - 1, 14, 0.5)
      {"sort(x)[3]", t->median.ci.Lower(), 11.1},
      {"sort(x)[12]", t->median.ci.Upper(), 15.2},
      {"(q[1] + 2 median(x) + q[2])/4, q <- quantile(x, c(.25, .75), type=7)", t->triMean, 13.26875},
      {"diff(quantile(x, c(.25, .75), type=7))", t->iqr, 2.8750000000000018},
      {"the value three times", t->mode, 13.3},
      {"diff(range(x))", t->range, 9.1},
      {"shapiro.test(x)$statistic", t->normalityTest.t, 0.96436346772791548, 1e-12},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.what);
    EXPECT_TRUE(Near(v.actual, v.expected, v.relative));
  }
  EXPECT_FLOAT_EQ(t->mean.ci.level, 95);
  EXPECT_NEAR(t->median.ci.level, 100 * 0.987060546875, 1e-4);
  EXPECT_EQ(t->normalityTest.n, 14);
  EXPECT_EQ(t->normalityTest.method, NormalityTest::ShapiroWilk);

  // A 90% level: t.test(x, conf.level=0.9)$conf.int; k <- qbinom(0.05, 14, 0.5) = 4 gives
  // sort(x)[4], sort(x)[11] at 1 - 2 * pbinom(3, 14, 0.5).
  t = RunSummary(kX, 90, SummaryDescriptives::Plot80, NormalityTest::ShapiroWilk);
  EXPECT_TRUE(Near(t->mean.ci.Lower(), 12.208439180580692, 1e-7));
  EXPECT_TRUE(Near(t->mean.ci.Upper(), 14.505846533705025, 1e-7));
  EXPECT_EQ(t->median.ci.Lower(), 11.7);
  EXPECT_EQ(t->median.ci.Upper(), 14.8);
  EXPECT_NEAR(t->median.ci.level, 100 * 0.942626953125, 1e-4);
}

TEST_F(DescriptivesTest, ThePlotOptionChoosesThePercentilesAndThePercentilePlot) {
  // quantile(x, p, type=6), the quartiles type 7; a level whose position lies beyond the
  // data (p (n + 1) < 1) is missing where R would take the extreme value.
  const double none = theMissingValue;
  const struct {
    int32_t option;
    std::vector<float> levels;
    std::vector<double> values;
    double plotted;  // the percentile plot's p
  } cases[] = {
      {SummaryDescriptives::Plot99, {0.5f, 25, 50, 75, 99.5f}, {none, 11.8, 13.3, 14.675, none}, 0.5},
      {SummaryDescriptives::Plot95, {2.5f, 25, 50, 75, 97.5f}, {none, 11.8, 13.3, 14.675, none}, 2.5},
      {SummaryDescriptives::Plot80, {10, 25, 50, 75, 90}, {10.1, 11.8, 13.3, 14.675, 17.55}, 10},
      {SummaryDescriptives::PlotNone, {25, 50, 75}, {11.8, 13.3, 14.675}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    SummaryDescriptives* t = RunSummary(kX, 95, c.option, NormalityTest::ShapiroWilk);
    ASSERT_EQ(t->percentileLevels.GetSize(), int32_t(c.levels.size()));
    ASSERT_EQ(t->percentiles.GetSize(), int32_t(c.values.size()));
    for (size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(t->percentileLevels[int32_t(i)], c.levels[i]) << i;
      EXPECT_TRUE(Near(t->percentiles[int32_t(i)], c.values[i], 1e-12)) << i;
    }
    // The plot marks the same percentiles, and with "None" none at all.
    const BoxPlot& plot = t->percentilePlotChart;
    if (c.plotted == 0) {
      EXPECT_EQ(plot.percentiles.GetSize(), 0);
      EXPECT_EQ(plot.sdLine.GetSize(), 0);
    } else {
      EXPECT_TRUE(Near(plot.percentileLow, c.values.front(), 1e-12));
      EXPECT_TRUE(Near(plot.percentileHigh, c.values.back(), 1e-12));
      EXPECT_EQ(plot.sdLine.GetSize(), 4);
    }
    EXPECT_EQ(plot.median, 13.3);
    EXPECT_TRUE(Near(plot.iqr, 2.8750000000000018, 1e-12));
  }
}

TEST_F(DescriptivesTest, TheHistogramChoosesItsBinsAndTheProbabilityPlotFollowsTheOption) {
  // table(cut(x, seq(7.5, 20, 2.5), right=FALSE)): the chart's width 9.1/4 rounds to 2.5
  SummaryDescriptives* t = RunSummary(kX, 95, SummaryDescriptives::Plot95, NormalityTest::None);
  const FrequencyHistogram& h = t->histogram;
  EXPECT_EQ(h.firstStart, 7.5);
  EXPECT_EQ(h.binWidth, 2.5);
  ASSERT_EQ(h.binCount, 5);
  const int32_t counts[] = {1, 4, 6, 2, 1};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(h.counts[i], counts[i]) << i;
  // "None" computes the plot without a statistic.
  EXPECT_TRUE(IsMissing(t->normalityTest.t));
  ASSERT_TRUE(t->normalityTest.plot.quantile != nullptr);
  EXPECT_EQ(t->normalityTest.plot.quantile->GetCount(), 14);
}

TEST_F(DescriptivesTest, TooFewValuesAreRefused) {
  stats_test::Raised raised;
  RunSummary({4.5, 5.5, theMissingValue}, 95, SummaryDescriptives::Plot95, NormalityTest::ShapiroWilk, &raised);
  EXPECT_EQ(raised.code, 6030) << raised.text;
  EXPECT_NE(raised.text.find("Weight"), std::string::npos) << raised.text;
}

// Equal values are described: what is defined has its value (x <- rep(5, 5): sum(x) 25,
// mean(x) 5, sd(x) 0, sd(x) / mean(x) 0, median(x) 5, IQR(x) 0, diff(range(x)) 0), what
// needs a spread is missing (t.test(x) fails: "data are essentially constant"; the moments
// divide by the SD; shapiro.test(x) fails: "all 'x' values are identical").
TEST_F(DescriptivesTest, EqualValuesAreDescribedWithoutWhatNeedsASpread) {
  const struct {
    double value;
    int32_t count;
  } cases[] = {{5, 5}, {1000000000000.4, 3}, {0.1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (int32_t method : {NormalityTest::ShapiroWilk, NormalityTest::AndersonDarling}) {
      SummaryDescriptives* t = RunSummary(std::vector<double>(static_cast<size_t>(c.count), c.value), 95,
                                          SummaryDescriptives::Plot95, method);
      EXPECT_EQ(t->n.n, c.count);
      EXPECT_EQ(t->sum, RoundSignificant(c.count * c.value, 14));
      EXPECT_EQ(t->mean.value, c.value);
      EXPECT_EQ(t->sd, 0);
      EXPECT_EQ(t->se, 0);
      EXPECT_EQ(t->variance, 0);
      EXPECT_EQ(t->cv, 0);
      EXPECT_EQ(t->median.value, c.value);
      EXPECT_EQ(t->iqr, 0);
      EXPECT_EQ(t->range, 0);
      EXPECT_EQ(t->mode, c.value);
      EXPECT_EQ(t->minimum, c.value);
      EXPECT_EQ(t->maximum, c.value);
      EXPECT_TRUE(IsMissing(t->mean.ci.Lower()) && IsMissing(t->mean.ci.Upper()));
      EXPECT_TRUE(IsMissing(t->skewness.value) && IsMissing(t->skewness.coefficient) && IsMissing(t->skewness.p));
      EXPECT_TRUE(IsMissing(t->kurtosis.value) && IsMissing(t->kurtosis.coefficient) && IsMissing(t->kurtosis.p));
      EXPECT_TRUE(IsMissing(t->normalityTest.t));
      // One bin holds them all, with no normal curve over it.
      ASSERT_EQ(t->histogram.binCount, 1);
      EXPECT_EQ(t->histogram.counts[0], c.count);
      EXPECT_EQ(t->histogram.fittedY.GetSize(), 0);
    }
  }
}

TEST_F(DescriptivesTest, TheHistogramSetsTheScaleOfThePlotsBelowIt) {
  struct {
    int32_t normality;
    bool probabilityPlot;
  } const cases[] = {{NormalityTest::ShapiroWilk, true}, {NormalityTest::None, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normality);
    SummaryDescriptives* t = RunSummary(kX, 95, SummaryDescriptives::Plot95, c.normality);
    const XlSheet sheet = OpenTemplate("dscrptv");
    Bind(t->histogram, sheet, 2501);
    Bind(t->percentilePlotChart, sheet, 2502);
    Bind(t->normalityTest.plot, sheet, 2504);
    t->FormatCharts();

    // The histogram keeps its left edge (30) and top; bins from 7.5 to 20 by 2.5.
    const simexcel::Chart* histogram = ChartOn(sheet, "2501");
    const simexcel::Chart* percentiles = ChartOn(sheet, "2502");
    ASSERT_TRUE(histogram && percentiles);
    EXPECT_EQ(histogram->plot, (simexcel::PlotArea{30, 10, 170, 160}));
    EXPECT_EQ(percentiles->plot, (simexcel::PlotArea{30, 5, 170, 60}));
    const simexcel::ChartAxis& x = percentiles->axes[1];
    EXPECT_EQ(x.minimum, 7.5);
    EXPECT_EQ(x.maximum, 20);
    EXPECT_EQ(x.major, 2.5);
    EXPECT_EQ(x.crossing, 7.5);

    const simexcel::Chart* probability = ChartOn(sheet, "2504");
    if (c.probabilityPlot) {
      ASSERT_TRUE(probability);
      EXPECT_EQ(probability->plot, (simexcel::PlotArea{30, 10, 169, 160}));
      EXPECT_EQ(probability->axes[1].minimum, 7.5);
      EXPECT_EQ(probability->axes[1].maximum, 20);
      EXPECT_EQ(probability->axes[1].major, 2.5);
      EXPECT_TRUE(std::isnan(probability->axes[1].crossing));
      // range(ave(qnorm((1:14 - 0.5)/14), sort(x))) = -1.80, 1.80 and
      // (range(x) - mean(x))/sd(x) = -1.47, 2.28: from -2 to 3 by 1
      EXPECT_EQ(probability->axes[0].minimum, -2);
      EXPECT_EQ(probability->axes[0].maximum, 3);
      EXPECT_EQ(probability->axes[0].major, 1);
      EXPECT_EQ(probability->axes[0].crossing, -2);
      // The probability plot shows the x tick labels; the percentile plot keeps them off.
      EXPECT_EQ(x.tickLabels, 1);
    } else {
      EXPECT_EQ(probability, nullptr);  // deleted
      EXPECT_EQ(x.majorTicks, 3);
      EXPECT_EQ(x.minorTicks, 1);
      EXPECT_EQ(x.tickLabels, 4);
    }
  }
}

TEST_F(DescriptivesTest, WithoutAHistogramChartNothingIsFormatted) {
  SummaryDescriptives* t = RunSummary(kX, 95, SummaryDescriptives::Plot95, NormalityTest::None);
  const XlSheet sheet = OpenTemplate("dscrptv");
  Bind(t->percentilePlotChart, sheet, 2502);
  Bind(t->normalityTest.plot, sheet, 2504);
  ClearLog();
  t->FormatCharts();
  EXPECT_TRUE(Calls().empty());
  EXPECT_NE(ChartOn(sheet, "2504"), nullptr);
}

// ---- categorical summary -----------------------------------------------------------------

class CategoricalTest : public DescriptivesTest {
 protected:
  SummaryDescriptivesCategorical* RunCategorical(const std::vector<std::string>& values,
                                                 stats_test::Raised* raised = nullptr) {
    Rows rows = {{"Colour", "Case"}};
    for (size_t i = 0; i < values.size(); ++i) rows.push_back({values[i], std::to_string(i + 1)});
    Dataset(rows);
    SetType("Colour", TypeNominal);
    Create(1009);
    Choose(kData, {Var("Colour")});
    const stats_test::Raised got = Run();
    if (raised != nullptr) {
      *raised = got;
    } else {
      EXPECT_EQ(got.code, 0) << got.text;
    }
    return static_cast<SummaryDescriptivesCategorical*>(test.Get());
  }
};

TEST_F(CategoricalTest, CountsPerOccurringCategoryTheModeAndTheBars) {
  // table(c("Red", "Blue", "Red", "Green", "Blue", "Red", "Green", "Red"))
  SummaryDescriptivesCategorical* t = RunCategorical(
      {"Red", "Blue", "Red", "", "Green", "Blue", "Red", "Green", "Red"});
  EXPECT_EQ(t->n.n, 8);
  EXPECT_EQ(t->n.excludedMissing, 1);
  EXPECT_EQ(t->groups, 3);
  EXPECT_STREQ(t->mode, "Red");
  EXPECT_STREQ(t->table.name, "Colour");
  ASSERT_EQ(t->table.rowNames.GetSize(), 3);
  const char* names[] = {"Blue", "Green", "Red"};
  const int32_t counts[] = {2, 2, 4};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(t->table.rowNames[i], names[i]);
    EXPECT_EQ(t->table.n[i], counts[i]);
    EXPECT_EQ(t->barChart.counts[i], counts[i]);
  }
  // A shared largest count has no mode.
  t = RunCategorical({"Red", "Blue", "Blue", "Red", "Green"});
  EXPECT_STREQ(t->mode, "-");
  stats_test::Raised raised;
  RunCategorical({"Red", "", ""}, &raised);
  EXPECT_EQ(raised.code, 6030) << raised.text;
}

TEST_F(CategoricalTest, TheBarChartWidensWithTheGroupsUpTo480) {
  struct {
    int32_t groups;
    double width;
  } const cases[] = {{3, 96}, {15, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groups);
    std::vector<std::string> values;
    for (int32_t i = 0; i < c.groups; ++i) values.push_back("C" + std::to_string(100 + i));
    values.push_back("C100");
    SummaryDescriptivesCategorical* t = RunCategorical(values);
    ASSERT_EQ(t->groups, c.groups);
    const XlSheet sheet = OpenTemplate("dscrptvn");
    Bind(t->barChart, sheet, 2501);
    t->FormatCharts();
    EXPECT_EQ(ChartOn(sheet, "2501")->plot, (simexcel::PlotArea{40, 10, c.width, 200}));
  }
}

// ---- comparative -------------------------------------------------------------------------

class ComparativeTest : public DescriptivesTest {
 protected:
  ComparativeDescriptives* RunComparative(const Rows& rows, std::vector<const char*> chosen, const char* factor,
                                          stats_test::Raised* raised = nullptr) {
    Dataset(rows);
    // Short columns of few values read as categories unless the user says otherwise.
    for (const char* name : chosen) SetType(name, TypeContinuous);
    if (factor != nullptr) SetType(factor, TypeNominal);
    Create(1013);
    std::vector<Variable*> variables;
    for (const char* name : chosen) variables.push_back(Var(name));
    Choose(kList, variables);
    if (factor != nullptr) Choose(kFactor, {Var(factor)});
    Number(kLevel, 95);
    const stats_test::Raised got = Run();
    if (raised != nullptr) {
      *raised = got;
    } else {
      EXPECT_EQ(got.code, 0) << got.text;
    }
    return static_cast<ComparativeDescriptives*>(test.Get());
  }
};

// F <- c(61.5, 66, 58.2, 70.1, 63.4, 59.9); M <- c(72.3, 80.1, 75.5, 69.8, 77.2, 83.0, 74.4)
const Rows kWeightBySex = {{"Weight", "Height", "Sex"}, {"61.5", "160", "F"}, {"72.3", "178", "M"},
                           {"66", "165", "F"},          {"80.1", "181", "M"}, {"58.2", "158", "F"},
                           {"75.5", "", "M"},           {"", "170", "F"},     {"70.1", "172", "F"},
                           {"69.8", "175", "M"},        {"63.4", "166", "F"}, {"77.2", "183", "M"},
                           {"59.9", "161", "F"},        {"83", "185", "M"},   {"74.4", "179", "M"}};

TEST_F(ComparativeTest, GroupsOfAFactorAgainstR) {
  ComparativeDescriptives* t = RunComparative(kWeightBySex, {"Weight"}, "Sex");
  ASSERT_EQ(t->data->GetSize(), 2);
  // For g in F, M: length(g), mean(g), sd(g)/sqrt(n), sd(g), median(g), t.test(g)$conf.int,
  // sort(g)[k] and sort(g)[n + 1 - k] with k <- qbinom(0.025, n, 0.5),
  // diff(quantile(g, c(.25, .75), type=7)), diff(range(g))
  const struct {
    int32_t n;
    double mean, se, sd, median, lower, upper, medianLower, medianUpper, iqr, range;
  } groups[] = {
      {6, 63.18333333333333, 1.7726471103346473, 4.3420809143389585, 62.45, 58.626598870513895, 67.740067796152772,
       58.2, 70.1, 5.0499999999999972, 11.899999999999991},
      {7, 76.042857142857144, 1.7055730977699941, 4.5125222595414574, 75.5, 71.869470116929705, 80.216244168784584,
       69.8, 83, 5.3000000000000114, 13.200000000000003},
  };
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& g = groups[i];
    EXPECT_EQ(t->n[i], g.n);
    EXPECT_TRUE(Near(t->means[i], g.mean, 1e-12));
    EXPECT_TRUE(Near(t->se[i], g.se, 1e-12));
    EXPECT_TRUE(Near(t->sd[i], g.sd, 1e-12));
    EXPECT_TRUE(Near(t->medians[i], g.median, 1e-12));
    EXPECT_TRUE(Near(t->meanIntervals.lower[i], g.lower, 1e-9));
    EXPECT_TRUE(Near(t->meanIntervals.upper[i], g.upper, 1e-9));
    EXPECT_EQ(t->medianIntervals.lower[i], g.medianLower);
    EXPECT_EQ(t->medianIntervals.upper[i], g.medianUpper);
    EXPECT_TRUE(Near(t->iqr[i], g.iqr, 1e-12));
    EXPECT_TRUE(Near(t->range[i], g.range, 1e-12));
    EXPECT_EQ(t->table.n[i], 0);  // the counts are the test's own column
  }
  EXPECT_FLOAT_EQ(t->meanIntervals.level, 95);
  // The groups are named by their category; the box plots take the names and the titles.
  EXPECT_STREQ(t->table.rowNames[0], "F");
  EXPECT_STREQ(t->table.rowNames[1], "M");
  EXPECT_STREQ(t->boxPlots.groupNames[0], "F");
  EXPECT_STREQ(t->boxPlots.groupNames[1], "M");
  EXPECT_STREQ(t->boxPlots.xTitle, "Sex");
  EXPECT_STREQ(t->boxPlots.yTitle, "Weight");
  EXPECT_EQ(t->boxPlots.medians[0], 62.45);
  EXPECT_EQ(t->boxPlots.medians[1], 75.5);
}

TEST_F(ComparativeTest, SeveralVariablesSideBySide) {
  ComparativeDescriptives* t = RunComparative(kWeightBySex, {"Weight", "Height"}, nullptr);
  ASSERT_EQ(t->data->GetSize(), 2);
  // Each variable loses its own missing rows only: length(na.omit(w)) = 13, of height 13.
  EXPECT_EQ(t->n[0], 13);
  EXPECT_EQ(t->n[1], 13);
  // mean(c(F, M)) = 70.107692307692304; median(height) = 172
  EXPECT_TRUE(Near(t->means[0], 70.107692307692304, 1e-12));
  EXPECT_EQ(t->medians[1], 172);
  EXPECT_STREQ(t->boxPlots.groupNames[0], "Weight");
  EXPECT_STREQ(t->boxPlots.groupNames[1], "Height");
  EXPECT_STREQ(t->boxPlots.xTitle, "");
  EXPECT_STREQ(t->boxPlots.yTitle, "");  // no common name
}

TEST_F(ComparativeTest, AConstantGroupIsDescribedAndAShortOneRefused) {
  // F <- c(5.5, 5.5): mean 5.5, sd 0, no t interval; M <- c(6.1, 7.3)
  ComparativeDescriptives* t = RunComparative(
      {{"Weight", "Sex"}, {"5.5", "F"}, {"5.5", "F"}, {"6.1", "M"}, {"7.3", "M"}}, {"Weight"}, "Sex");
  ASSERT_EQ(t->data->GetSize(), 2);
  EXPECT_EQ(t->means[0], 5.5);
  EXPECT_EQ(t->sd[0], 0);
  EXPECT_EQ(t->se[0], 0);
  EXPECT_EQ(t->range[0], 0);
  EXPECT_TRUE(IsMissing(t->meanIntervals.lower[0]) && IsMissing(t->meanIntervals.upper[0]));
  // t.test(M)$conf.int: -0.923722841704818, 14.323722841704818
  EXPECT_TRUE(Near(t->meanIntervals.lower[1], -0.923722841704818, 1e-9));
  EXPECT_TRUE(Near(t->meanIntervals.upper[1], 14.323722841704818, 1e-9));

  stats_test::Raised raised;
  RunComparative({{"Weight", "Sex"}, {"5.5", "F"}, {"6.1", "M"}, {"7.3", "M"}}, {"Weight"}, "Sex", &raised);
  EXPECT_EQ(raised.code, 6030) << raised.text;
}

// The table's heading states the asked level, so a median interval that covers less (it
// stops at the group's ends) shows none. Achieved coverage of the whole sample of n:
// 1 - 2 * 0.5^n, 93.75% for 5 values, 96.875% for 6.
TEST_F(ComparativeTest, AMedianIntervalBelowTheAskedLevelIsNotShown) {
  const Rows rows = {{"Yield", "Plot"}, {"28.08", "A"}, {"55.1", "A"}, {"101.88", "A"}, {"47.3", "A"}, {"60.2", "A"},
                     {"12.5", "B"},     {"14.1", "B"},  {"13.2", "B"}, {"15.8", "B"},   {"11.9", "B"}, {"16.4", "B"}};
  const struct {
    double level;
    bool fiveShown;
  } cases[] = {{95, false}, {90, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Dataset(rows);
    SetType("Yield", TypeContinuous);
    SetType("Plot", TypeNominal);
    Create(1013);
    Choose(kList, {Var("Yield")});
    Choose(kFactor, {Var("Plot")});
    Number(kLevel, c.level);
    ASSERT_EQ(Run().code, 0);
    auto* t = static_cast<ComparativeDescriptives*>(test.Get());
    ASSERT_EQ(t->n[0], 5);
    ASSERT_EQ(t->n[1], 6);
    if (c.fiveShown) {
      EXPECT_EQ(t->medianIntervals.lower[0], 28.08);
      EXPECT_EQ(t->medianIntervals.upper[0], 101.88);
    } else {
      EXPECT_TRUE(IsMissing(t->medianIntervals.lower[0]) && IsMissing(t->medianIntervals.upper[0]));
    }
    EXPECT_EQ(t->medianIntervals.lower[1], 11.9);
    EXPECT_EQ(t->medianIntervals.upper[1], 16.4);
  }
}

TEST_F(ComparativeTest, TheBoxPlotsWidenWithTheGroupsUpTo480) {
  struct {
    int32_t groups;
    double width;
  } const cases[] = {{3, 240}, {7, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groups);
    Rows rows = {{"Weight", "Group"}};
    for (int32_t i = 0; i < c.groups; ++i) {
      const std::string group = "G" + std::to_string(i + 1);
      rows.push_back({std::to_string(10.5 + i), group});
      rows.push_back({std::to_string(12.5 + 2 * i), group});
    }
    ComparativeDescriptives* t = RunComparative(rows, {"Weight"}, "Group");
    ASSERT_EQ(t->data->GetSize(), c.groups);
    const XlSheet sheet = OpenTemplate("dscrptvc");
    Bind(t->boxPlots, sheet, 2503);
    t->FormatCharts();
    EXPECT_EQ(ChartOn(sheet, "2503")->plot, (simexcel::PlotArea{40, 10, c.width, 200}));
  }
}

}  // namespace
