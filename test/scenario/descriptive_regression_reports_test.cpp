// The descriptive and regression reports as a new user makes them on the examples that
// ship with the add-in: the example opened, a data cell selected, the test chosen from
// the Quorvex menu, its parameters dialog answered. The report sheet is read as the user
// reads it (values against R, the R call beside each), every chart's series evaluated to
// the data it should show, and the chart sizes checked in the chart model and as the
// calls the add-in made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::RowLabelled;

using scenario::LabelText;

double NumberAt(const simexcel::Sheet& sheet, int32_t row, int32_t col) {
  const simexcel::Value value = row < 0 ? simexcel::Value() : sheet.ValueAt(row, col);
  return value.IsNumber() ? value.num() : std::nan("");
}

// The numbers of the row labelled `label` from column B on.
std::vector<double> Row(const simexcel::Sheet& sheet, const std::string& label, int32_t count) {
  const int32_t row = RowLabelled(sheet, label);
  std::vector<double> numbers;
  for (int32_t col = 1; col <= count; ++col) numbers.push_back(NumberAt(sheet, row, col));
  return numbers;
}

// Equal to R's figure to a relative 1e-9 (absolute below 1).
::testing::AssertionResult Matches(const std::vector<double>& shown, const std::vector<double>& expected) {
  if (shown.size() != expected.size())
    return ::testing::AssertionFailure() << shown.size() << " values, R has " << expected.size();
  for (size_t i = 0; i < shown.size(); ++i) {
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(expected[i]));
    if (!(std::fabs(shown[i] - expected[i]) <= tolerance))
      return ::testing::AssertionFailure() << "value " << i << ": " << shown[i] << ", R: " << expected[i];
  }
  return ::testing::AssertionSuccess();
}

// A column of the example's data sheet, rows first..last (from 0).
std::vector<double> Column(const simexcel::Sheet& data, int32_t col, int32_t first, int32_t last) {
  std::vector<double> values;
  for (int32_t row = first; row <= last; ++row) {
    const simexcel::Value value = data.ValueAt(row, col);
    if (value.IsNumber()) values.push_back(value.num());
  }
  return values;
}

// How many values fall in each bin [start, start + width).
std::vector<double> CountsInBins(const std::vector<double>& values, const std::vector<double>& starts, double width) {
  std::vector<double> counts;
  for (double start : starts)
    counts.push_back(static_cast<double>(std::count_if(
        values.begin(), values.end(), [&](double v) { return v >= start - 1e-9 && v < start + width - 1e-9; })));
  return counts;
}

class DescriptiveRegressionReports : public scenario::AddinScenario {
 protected:
  const simexcel::Sheet* DataOf(const std::string& example) const {
    const simexcel::Workbook* book = m_host->model().FindWorkbook(example);
    return book ? book->FindSheet("Data") : nullptr;
  }

  // The x or y numbers of a chart's series (from 1).
  std::vector<double> Series(const simexcel::Sheet& sheet, const simexcel::Chart& chart, size_t series,
                             bool y) const {
    if (series < 1 || series > chart.series.size()) return {};
    const simexcel::ChartSeries& s = chart.series[series - 1];
    return scenario::SeriesNumbers(sheet, y ? s.y : s.x);
  }

  bool Logged(const std::string& call) const {
    const std::string name = call.substr(0, call.find('('));
    for (const std::string& text : CallsOf(name))
      if (text.rfind(call + " -> ", 0) == 0) return true;
    return false;
  }
};

// Weight of contdesc.xls with the 90% percentile plot and the Shapiro-Wilk test.
TEST_F(DescriptiveRegressionReports, ContinuousSummaryOfTheWeights) {
  ASSERT_EQ(RunScript(scenario::ReportScript(scenario::ReportCommandNamed("ContinuousDescriptives"))), "");
  EXPECT_TRUE(Messages().empty());
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  const simexcel::Sheet* data = DataOf("contdesc.xls");
  ASSERT_NE(data, nullptr);
  const std::vector<double> weights = Column(*data, 2, 3, 27);
  ASSERT_EQ(weights.size(), 25u);
  EXPECT_EQ(LabelText(report->ValueAt(RowLabelled(*report, "Variables"), 1)), "Weight");

  EXPECT_TRUE(Matches(Row(*report, "n", 1), {25}));
  EXPECT_TRUE(Matches(Row(*report, "Sum", 1), {1665.2}));                   // sum(w)
  EXPECT_TRUE(Matches(Row(*report, "Mean", 1), {66.608000000000004}));      // mean(w)
  EXPECT_TRUE(Matches(Row(*report, "SD", 1), {7.6183397141371954}));        // sd(w)
  EXPECT_TRUE(Matches(Row(*report, "SE", 1), {1.5236679428274391}));        // sd(w)/sqrt(25)
  EXPECT_TRUE(Matches(Row(*report, "Variance", 1), {58.039100000000005}));  // var(w)
  // t.test(w)$conf.int
  EXPECT_TRUE(Matches(Row(*report, "95% CI", 2), {63.463303924399717, 69.752696075600284}));
  // Skewness and kurtosis of type 2: g1*sqrt(n(n-1))/(n-2); ((n+1)g2+6)(n-1)/((n-2)(n-3)).
  EXPECT_TRUE(Matches(Row(*report, "Skewness", 1), {-0.76859347594271665}));
  EXPECT_TRUE(Matches(Row(*report, "Kurtosis", 1), {1.3898744420175388}));
  EXPECT_TRUE(Matches(Row(*report, "Median", 1), {68.8}));  // median(w)
  // The median's interval from order statistics: s <- sort(w); s[qbinom(.025, 25, .5)],
  // s[qbinom(.975, 25, .5) + 1]; its coverage 1 - 2*pbinom(7, 25, .5) = 0.9567 names the row.
  const int32_t medianRow = RowLabelled(*report, "Median");
  ASSERT_GT(medianRow, 0);
  EXPECT_EQ(LabelText(report->ValueAt(medianRow + 1, 0)), "95.7% CI");
  EXPECT_TRUE(Matches({NumberAt(*report, medianRow + 1, 1), NumberAt(*report, medianRow + 1, 2)}, {62.7, 70.1}));
  EXPECT_TRUE(Matches(Row(*report, "IQR", 1), {8}));  // diff(quantile(w, c(.25, .75), type=7))
  EXPECT_TRUE(Matches(Row(*report, "Range", 1), {35.7}));
  // Percentiles 5 and 95: quantile(w, c(.05, .95), type=6); quartiles type 7.
  const int32_t percentileRow = RowLabelled(*report, "Percentile");
  ASSERT_GT(percentileRow, 0);
  std::vector<double> levels, percentiles;
  for (int32_t row = percentileRow + 1; row <= percentileRow + 5; ++row) {
    const simexcel::Value level = report->ValueAt(row, 0);
    levels.push_back(level.IsNumber() ? level.num() : std::atof(LabelText(level).c_str()));
    percentiles.push_back(NumberAt(*report, row, 1));
  }
  EXPECT_TRUE(Matches(levels, {5, 25, 50, 75, 95}));
  EXPECT_TRUE(Matches(percentiles, {48.180000000000007, 62.5, 68.8, 70.5, 80.52000000000001}));
  // shapiro.test(w): W = 0.939053086923705, p = 0.14075633253848.
  const int32_t normalityRow = RowLabelled(*report, "Shapiro-Wilk T");
  ASSERT_GT(normalityRow, 0);
  EXPECT_NEAR(NumberAt(*report, normalityRow, 1), 0.939053086923705, 1e-14);
  EXPECT_NEAR(NumberAt(*report, normalityRow + 1, 1), 0.14075633253848, 1e-13);

  // The histogram: bins of 5 from 45, each bar the count of weights in its bin.
  const simexcel::Chart* histogram = scenario::ChartOf(*report, "2501");
  ASSERT_NE(histogram, nullptr);
  const std::vector<double> starts = Series(*report, *histogram, 1, false);
  EXPECT_TRUE(Matches(starts, {45, 50, 55, 60, 65, 70, 75, 80}));
  EXPECT_TRUE(Matches(Series(*report, *histogram, 1, true), {1, 1, 1, 6, 8, 6, 1, 1}));
  EXPECT_EQ(Series(*report, *histogram, 1, true), CountsInBins(weights, starts, 5));
  EXPECT_EQ(histogram->plot.width, 170);
  EXPECT_EQ(histogram->plot.height, 160);

  // The percentile plot over the histogram's range: the 5th and 95th percentiles, the
  // whiskers' ends and quartiles, the median with its interval, the mean with its t
  // interval and the one outlier (quantile type 7 fences at 1.5 IQR: 46.2).
  const simexcel::Chart* percentilePlot = scenario::ChartOf(*report, "2502");
  ASSERT_NE(percentilePlot, nullptr);
  EXPECT_TRUE(Matches(Series(*report, *percentilePlot, 1, false), {48.18, 48.18, 80.52, 80.52}));
  EXPECT_TRUE(Matches(Series(*report, *percentilePlot, 2, false), {52.8, 62.5, 70.5, 81.9}));
  const std::vector<double> notch = Series(*report, *percentilePlot, 5, false);
  EXPECT_EQ(std::set<double>(notch.begin(), notch.end()), (std::set<double>{62.5, 62.7, 68.8, 70.1, 70.5}));
  const std::vector<double> meanMarks = Series(*report, *percentilePlot, 4, false);
  ASSERT_FALSE(meanMarks.empty());
  EXPECT_TRUE(Matches(
      {*std::min_element(meanMarks.begin(), meanMarks.end()), *std::max_element(meanMarks.begin(), meanMarks.end())},
      {63.463303924399717, 69.752696075600284}));
  EXPECT_TRUE(Matches(Series(*report, *percentilePlot, 7, false), {46.2}));
  EXPECT_EQ(percentilePlot->plot.width, 170);
  EXPECT_TRUE(
      Matches({percentilePlot->axes[1].minimum, percentilePlot->axes[1].maximum, percentilePlot->axes[1].major},
              {45, 85, 5}));

  // The normal probability plot: the sorted weights against qnorm((1:25 - .5)/25).
  const simexcel::Chart* probability = scenario::ChartOf(*report, "2504");
  ASSERT_NE(probability, nullptr);
  std::vector<double> sorted = weights;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Series(*report, *probability, 1, false), sorted);
  const std::vector<double> quantiles = Series(*report, *probability, 1, true);
  ASSERT_EQ(quantiles.size(), 25u);
  EXPECT_TRUE(Matches({quantiles.front(), quantiles.back()}, {-2.0537489106318225, 2.0537489106318221}));
  EXPECT_EQ(probability->plot.width, 169);
  EXPECT_EQ(probability->plot.height, 160);
  EXPECT_TRUE(Matches({probability->axes[0].minimum, probability->axes[0].maximum}, {-3, 3}));

  EXPECT_TRUE(Logged("FORMAT.SIZE(170, 160)"));
  EXPECT_TRUE(Logged("FORMAT.SIZE(170)"));
  EXPECT_TRUE(Logged("FORMAT.SIZE(169, 160)"));
}

// Travel of catdesc.xls, a nominal variable as the example ships it.
TEST_F(DescriptiveRegressionReports, CategoricalSummaryOfTheTravelModes) {
  ASSERT_EQ(RunScript(scenario::ReportScript(scenario::ReportCommandNamed("CategoricalDescriptives"))), "");
  EXPECT_TRUE(Messages().empty());
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(LabelText(report->ValueAt(RowLabelled(*report, "Variables"), 1)), "Travel");
  // table(travel): Bicycle 6, Bus 6, Car 13, Walk 5.
  EXPECT_TRUE(Matches(Row(*report, "n", 1), {30}));
  EXPECT_TRUE(Matches(Row(*report, "Groups", 1), {4}));
  EXPECT_EQ(LabelText(report->ValueAt(RowLabelled(*report, "Mode"), 1)), "Car");
  const std::vector<std::string> modes = {"Bicycle", "Bus", "Car", "Walk"};
  std::vector<double> counts;
  for (const std::string& mode : modes) counts.push_back(Row(*report, mode, 1)[0]);
  EXPECT_TRUE(Matches(counts, {6, 6, 13, 5}));

  // One bar per mode, each the count of the example's rows of that mode.
  const simexcel::Chart* bars = scenario::ChartOf(*report, "2501");
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->series.size(), 1u);
  std::vector<std::string> names;
  for (const simexcel::Value& point : simexcel::SeriesPoints(*report, bars->series[0].x))
    names.push_back(LabelText(point));
  EXPECT_EQ(names, modes);
  const simexcel::Sheet* data = DataOf("catdesc.xls");
  ASSERT_NE(data, nullptr);
  std::vector<double> counted;
  for (const std::string& mode : modes) {
    int rows = 0;
    for (int32_t row = 3; row <= 32; ++row) rows += LabelText(data->ValueAt(row, 2)) == mode ? 1 : 0;
    counted.push_back(rows);
  }
  EXPECT_EQ(Series(*report, *bars, 1, true), counted);
  EXPECT_EQ(bars->plot.width, 128);  // 32 x 4 groups
  EXPECT_EQ(bars->plot.height, 200);
  EXPECT_TRUE(Logged("FORMAT.SIZE(128, 200)"));

  // Sex: 15 and 15, so no mode, and two bars.
  ASSERT_EQ(RunScript("select [catdesc.xls]Data!B5\ndialog choose 5008 1\ndialog ok\n" +
                      scenario::QuorvexMenu("&Descriptive", "Summary (cate&gorical)...")),
            "");
  const simexcel::Sheet* second = Report("Descriptives 2");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Matches(Row(*second, "Groups", 1), {2}));
  EXPECT_EQ(LabelText(second->ValueAt(RowLabelled(*second, "Mode"), 1)), "-");
  EXPECT_TRUE(Matches({Row(*second, "Female", 1)[0], Row(*second, "Male", 1)[0]}, {15, 15}));
  const simexcel::Chart* twoBars = scenario::ChartOf(*second, "2501");
  ASSERT_NE(twoBars, nullptr);
  EXPECT_TRUE(Matches(Series(*second, *twoBars, 1, true), {15, 15}));
  EXPECT_EQ(twoBars->plot.width, 64);
  EXPECT_TRUE(Logged("FORMAT.SIZE(64, 200)"));
}

// The three diets of compdesc.xls, an independent-groups dataset: the groups are offered
// under their variable, whose node the user ticks.
TEST_F(DescriptiveRegressionReports, ComparativeDescriptivesOfTheDiets) {
  ASSERT_EQ(RunScript(scenario::ReportScript(scenario::ReportCommandNamed("ComparativeDescriptives"))), "");
  EXPECT_TRUE(Messages().empty());
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(LabelText(report->ValueAt(RowLabelled(*report, "Variables"), 1)), "Low fat, Mediterranean, Usual");
  const int32_t header = RowLabelled(*report, "Cholesterol by Diet Group");
  ASSERT_GT(header, 0);
  EXPECT_EQ(LabelText(report->ValueAt(header, 3)), "95% Lower");
  EXPECT_EQ(LabelText(report->ValueAt(header, 8)), "95% Lower");
  // Per group (x): length(x), mean(x), t.test(x)$conf.int, sd(x)/sqrt(n), sd(x), median(x),
  // s[qbinom(.025, n, .5)] and s[qbinom(.975, n, .5) + 1] of s <- sort(x),
  // diff(quantile(x, c(.25, .75), type=7)), diff(range(x)).
  EXPECT_TRUE(Matches(Row(*report, "Low fat", 11),
                      {10, 5.4299999999999997, 5.0559261699898839, 5.8040738300101147, 0.16536155673083286,
                       0.52291915670057887, 5.7, 4.8, 5.9, 0.90000000000000036, 1.4000000000000004}));
  EXPECT_TRUE(Matches(Row(*report, "Mediterranean", 11),
                      {9, 5, 4.6024417957850829, 5.3975582042149171, 0.17240134054647663, 0.51720402163942991, 5, 4.5,
                       5.5, 0.59999999999999964, 1.5999999999999996}));
  EXPECT_TRUE(Matches(Row(*report, "Usual", 11),
                      {10, 5.9399999999999995, 5.6740428259971205, 6.2059571740028794, 0.11756794725698931,
                       0.37178249316263162, 5.95, 5.6, 6.3, 0.37500000000000089, 1.2999999999999998}));

  const simexcel::Chart* boxes = scenario::ChartOf(*report, "2503");
  ASSERT_NE(boxes, nullptr);
  std::vector<std::string> groups;
  for (const simexcel::Value& point : simexcel::SeriesPoints(*report, boxes->series[0].x))
    groups.push_back(LabelText(point));
  EXPECT_EQ(groups, (std::vector<std::string>{"Low fat", "Mediterranean", "Usual"}));
  EXPECT_TRUE(Matches(Series(*report, *boxes, 1, true), {5.7, 5, 5.95}));
  // Outliers beyond 1.5 IQR of the type 7 quartiles: Mediterranean 4, Usual 5.2.
  EXPECT_TRUE(Matches(Series(*report, *boxes, 2, false), {2, 3}));
  EXPECT_TRUE(Matches(Series(*report, *boxes, 2, true), {4, 5.2}));
  // Per group the lower whisker's end, Q1, Q3 and the upper whisker's end.
  EXPECT_TRUE(Matches(Series(*report, *boxes, 3, true),
                      {4.6, 4.95, 5.8500000000000005, 6, 4.5, 4.9, 5.5, 5.6, 5.6, 5.8, 6.1750000000000007, 6.5}));
  // The groups stand along x under their names alone: no title there, the data's name on y.
  EXPECT_EQ(boxes->axes[1].title, "");
  EXPECT_EQ(boxes->axes[0].title, "Cholesterol by Diet");
  EXPECT_EQ(boxes->plot.width, 240);  // 80 x 3 groups
  EXPECT_EQ(boxes->plot.height, 200);
  EXPECT_TRUE(Logged("FORMAT.SIZE(240, 200)"));
}

// What the line fit, residual and histogram charts of a regression show, common to both.
struct RegressionCharts {
  std::vector<double> firstBand;  // fit, confidence lower, upper, prediction lower, upper at min(x)
  std::vector<double> lastBand;   // ... at min(x) + 0.99 range(x)
  std::vector<double> binStarts;
  std::vector<double> counts;
  double residualLimit;
};

void CheckRegressionCharts(const simexcel::Sheet& report, const simexcel::Sheet& data, int32_t lastRow,
                           const RegressionCharts& r) {
  const simexcel::Chart* lineFit = scenario::ChartOf(report, "2505");
  const simexcel::Chart* residuals = scenario::ChartOf(report, "2506");
  const simexcel::Chart* histogram = scenario::ChartOf(report, "2501");
  ASSERT_NE(lineFit, nullptr);
  ASSERT_NE(residuals, nullptr);
  ASSERT_NE(histogram, nullptr);
  auto numbers = [&](const simexcel::Chart& chart, size_t series, bool y) {
    const simexcel::ChartSeries& s = chart.series.at(series - 1);
    return scenario::SeriesNumbers(report, y ? s.y : s.x);
  };
  const std::vector<double> x = Column(data, 0, 3, lastRow);
  const std::vector<double> y = Column(data, 1, 3, lastRow);
  ASSERT_GE(lineFit->series.size(), 6u);
  EXPECT_EQ(numbers(*lineFit, 1, false), x);
  EXPECT_EQ(numbers(*lineFit, 1, true), y);
  // The fitted curve and its bands, series 2 to 6, at 100 points from the least x.
  std::vector<double> first, last;
  for (size_t series = 2; series <= 6; ++series) {
    const std::vector<double> at = numbers(*lineFit, series, false);
    const std::vector<double> values = numbers(*lineFit, series, true);
    ASSERT_EQ(values.size(), 100u);
    EXPECT_EQ(at.front(), *std::min_element(x.begin(), x.end()));
    first.push_back(values.front());
    last.push_back(values.back());
  }
  EXPECT_TRUE(Matches(first, r.firstBand));
  EXPECT_TRUE(Matches(last, r.lastBand));
  EXPECT_TRUE(lineFit->series[0].trendline.has_value());

  // The standardised residuals against x on a symmetric range in steps of 0.5, and their
  // histogram on its secondary axis: each bar the count of residuals in its bin.
  EXPECT_EQ(numbers(*residuals, 1, false), x);
  const std::vector<double> standardised = numbers(*residuals, 1, true);
  EXPECT_EQ(standardised.size(), x.size());
  EXPECT_EQ(residuals->axes[0].minimum, -r.residualLimit);
  EXPECT_EQ(residuals->axes[0].maximum, r.residualLimit);
  EXPECT_TRUE(histogram->secondary);
  EXPECT_TRUE(Matches(numbers(*histogram, 1, false), r.binStarts));
  EXPECT_TRUE(Matches(numbers(*histogram, 1, true), r.counts));
  EXPECT_EQ(numbers(*histogram, 1, true), CountsInBins(standardised, r.binStarts, 0.5));
  EXPECT_EQ(histogram->axes[2].minimum, 0);
  EXPECT_EQ(histogram->axes[2].maximum, static_cast<double>(r.binStarts.size()));

  for (const simexcel::Chart* chart : {lineFit, residuals, histogram}) {
    EXPECT_EQ(chart->plot.width, 200);
    EXPECT_EQ(chart->plot.height, 200);
  }
  EXPECT_EQ(residuals->plot.left, lineFit->plot.left);
  EXPECT_EQ(histogram->plot.top, residuals->plot.top);
}

// Weight on height in lreg.xls: the X list's first row ticked, Y chosen.
TEST_F(DescriptiveRegressionReports, LinearRegressionOfWeightOnHeight) {
  ASSERT_EQ(RunScript(scenario::ReportScript(scenario::ReportCommandNamed("LinearRegression"))), "");
  EXPECT_TRUE(Messages().empty());
  const simexcel::Sheet* report = Report("Linear regression 1");
  ASSERT_NE(report, nullptr);
  // f <- lm(wt ~ h); s <- summary(f)
  EXPECT_TRUE(Matches(Row(*report, "n", 1), {20}));
  EXPECT_TRUE(Matches(Row(*report, "R\xB2", 1), {0.75151570011614388}));           // s$r.squared
  EXPECT_TRUE(Matches(Row(*report, "Adjusted R\xB2", 1), {0.73771101678926299}));  // s$adj.r.squared
  EXPECT_TRUE(Matches(Row(*report, "SE", 1), {6.2961957425737847}));               // s$sigma
  const int32_t terms = RowLabelled(*report, "Term");
  ASSERT_GT(terms, 0);
  EXPECT_EQ(LabelText(report->ValueAt(terms, 5)), "95% Lower");
  // coef(s) and confint(f)
  EXPECT_TRUE(
      Matches(Row(*report, "Intercept", 6), {-115.15683511499826, 25.012486126235579, -4.6039739725916462,
                                             2.2031561299368127e-04, -167.70611849882977, -62.607551731166744}));
  EXPECT_TRUE(Matches(Row(*report, "Slope", 6), {1.0794190692149868, 0.14629661629704754, 7.3782914228397694,
                                                 7.6043997071574464e-07, 0.77206128362383331, 1.3867768548061403}));
  // anova(f)
  EXPECT_TRUE(Matches(Row(*report, "Regression", 5),
                      {2158.082545081525, 1, 2158.082545081525, 54.439184320350918, 7.6043997071574464e-07}));
  EXPECT_TRUE(Matches(Row(*report, "SS within", 1), {713.557454918477}));
  EXPECT_TRUE(Matches(Row(*report, "DF within", 1), {18}));
  EXPECT_TRUE(Matches(Row(*report, "MS within", 1), {39.642080828804}));
  EXPECT_TRUE(Matches(Row(*report, "SS total", 1), {2871.64}));
  EXPECT_TRUE(Matches(Row(*report, "DF total", 1), {19}));

  const simexcel::Sheet* data = DataOf("lreg.xls");
  ASSERT_NE(data, nullptr);
  // p <- predict(f, data.frame(h = c(155, 155 + .99 * 28)), se.fit=TRUE), W = sqrt(2 qf(.95, 2, 18)):
  // fit, fit -+ W se.fit, fit -+ W sqrt(se.fit^2 + sigma^2). Standardised residuals
  // resid(f)/s$sigma reach 2.301: the range is +-2.5, and
  // table(cut(z, seq(-2.5, 2.5, .5), right=FALSE)) counts them.
  CheckRegressionCharts(
      *report, *data, 22,
      {{52.153120613324703, 44.970119653456585, 59.33612157319282, 33.893449582681164, 70.412791643968234},
       {82.07461721196411, 76.068427935299781, 88.08080648862844, 64.245024031384403, 99.904210392543817},
       {-2.5, -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2},
       {0, 0, 2, 6, 5, 1, 2, 3, 0, 1},
       2.5});
  // A straight line keeps the template's linear trendline; its label is moved.
  const simexcel::Chart* lineFit = scenario::ChartOf(*report, "2505");
  ASSERT_NE(lineFit, nullptr);
  ASSERT_TRUE(lineFit->series.at(0).trendline.has_value());
  EXPECT_EQ(lineFit->series[0].trendline->order, 1);
  EXPECT_TRUE(CallsOf("CHART.TREND").empty());
  EXPECT_TRUE(Logged("FORMAT.MOVE(50, 234)"));
  EXPECT_EQ(CallsOf("FORMAT.SIZE"), std::vector<std::string>(3, "FORMAT.SIZE(200, 200) -> TRUE"));
  EXPECT_TRUE(Logged("SCALE(0, 10)"));
}

// Weight on height and pulse in contdesc.xls, two rows of the X list ticked: the terms
// are named after their variables, the line fit plots Y against the predicted values, and
// with no fitted line the template's trendline goes.
TEST_F(DescriptiveRegressionReports, LinearRegressionOnTwoVariables) {
  ASSERT_EQ(RunScript(scenario::OpenExample("contdesc.xls", "A5") +
                      "dialog press 5026 Home Down\ndialog type 5026 \" \"\n"
                      "dialog press 5026 Down Down\ndialog type 5026 \" \"\n"
                      "dialog choose 5027 3\ndialog ok\n" +
                      scenario::QuorvexMenu("&Regression", "&Linear...")),
            "");
  EXPECT_TRUE(Messages().empty());
  const simexcel::Sheet* report = Report("Linear regression 1");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(LabelText(report->ValueAt(RowLabelled(*report, "Variables"), 1)), "Weight  v  Height, Pulse");
  // f <- lm(w ~ h + p); s <- summary(f); coef(s), confint(f)
  EXPECT_TRUE(Matches(Row(*report, "Intercept", 6), {-25.232715085076176, 31.393671117341938, -0.80375165398026882,
                                                     0.43013992571566984, -90.339204117968109, 39.873773947815749}));
  EXPECT_TRUE(Matches(Row(*report, "Height", 6), {0.60759061606078735, 0.16003398032575858, 3.7966350322850242,
                                                  0.00098913070087009195, 0.27570045431371393, 0.93948077780786077}));
  EXPECT_TRUE(Matches(Row(*report, "Pulse", 6), {-0.1513870324819856, 0.18667960318438814, -0.81094575893466414,
                                                 0.42608334584927121, -0.5385368338530987, 0.23576276888912751}));
  // s$r.squared, s$fstatistic, pf(F, 2, 22, lower.tail=FALSE)
  EXPECT_TRUE(Matches(Row(*report, "R\xB2", 1), {0.41008695120294963}));
  const std::vector<double> regression = Row(*report, "Regression", 5);
  EXPECT_TRUE(Matches({regression[1], regression[3], regression[4]}, {2, 7.6468158696119373, 0.0030107038013788526}));

  const simexcel::Chart* lineFit = scenario::ChartOf(*report, "2505");
  ASSERT_NE(lineFit, nullptr);
  ASSERT_EQ(lineFit->series.size(), 1u);
  const std::vector<double> predicted = Series(*report, *lineFit, 1, false);
  ASSERT_EQ(predicted.size(), 25u);
  EXPECT_TRUE(Matches({predicted[0], predicted[1], predicted[2]},
                      {67.920885927363216, 71.869203688691869, 67.161908278820405}));  // fitted(f)
  const simexcel::Sheet* data = DataOf("contdesc.xls");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Series(*report, *lineFit, 1, true), Column(*data, 2, 3, 27));
  EXPECT_FALSE(lineFit->series[0].trendline.has_value());
  EXPECT_TRUE(CallsOf("CHART.TREND").empty());
  EXPECT_EQ(CallsOf("FORMAT.SIZE"), std::vector<std::string>(3, "FORMAT.SIZE(200, 200) -> TRUE"));
}

// Growth on dose in polyreg.xls as a quadratic.
TEST_F(DescriptiveRegressionReports, QuadraticRegressionOfGrowthOnDose) {
  ASSERT_EQ(RunScript(scenario::ReportScript(scenario::ReportCommandNamed("PolynomialRegression"))), "");
  EXPECT_TRUE(Messages().empty());
  const simexcel::Sheet* report = Report("Polynomial regression 1");
  ASSERT_NE(report, nullptr);
  // p <- lm(g ~ poly(d, 2, raw=TRUE)); s <- summary(p)
  EXPECT_TRUE(Matches(Row(*report, "n", 1), {16}));
  EXPECT_TRUE(Matches(Row(*report, "R\xB2", 1), {0.96820433474694467}));
  EXPECT_TRUE(Matches(Row(*report, "Adjusted R\xB2", 1), {0.96331269393878227}));
  EXPECT_TRUE(Matches(Row(*report, "SE", 1), {0.66128483361396762}));
  // coef(s) and confint(p)
  EXPECT_TRUE(
      Matches(Row(*report, "Intercept", 6), {1.5365178571428722, 0.56514020249664543, 2.7188259662910683,
                                             1.7552189315399785e-02, 0.31560667716208424, 2.7574290371236598}));
  EXPECT_TRUE(Matches(Row(*report, "Dose", 6), {5.2761939775910314, 0.30601534125501595, 17.241599574559068,
                                                2.4488310546151768e-10, 4.61508802594693, 5.9372999292351327}));
  EXPECT_TRUE(
      Matches(Row(*report, "Dose^2", 6), {-0.50517507002801076, 0.034998904791502104, -14.434025094141505,
                                          2.2166964043940046e-09, -0.58078560695009729, -0.42956453310592418}));
  // anova(p); pf(F, 2, 13, lower.tail=FALSE)
  EXPECT_TRUE(Matches(Row(*report, "Regression", 5),
                      {173.1089745448178, 2, 86.5544872724089, 197.93038220046012, 1.8424319420896076e-10}));
  EXPECT_TRUE(Matches(Row(*report, "SS within", 1), {5.6848692051821}));
  EXPECT_TRUE(Matches(Row(*report, "DF within", 1), {13}));

  const simexcel::Sheet* data = DataOf("polyreg.xls");
  ASSERT_NE(data, nullptr);
  // predict(p, data.frame(d = c(.5, .5 + .99 * 7.5)), se.fit=TRUE) with W = sqrt(3 qf(.95, 3, 13));
  // resid(p)/s$sigma reach 1.664: range +-2, table(cut(z, seq(-2, 2, .5), right=FALSE)).
  CheckRegressionCharts(
      *report, *data, 18,
      {{4.0483210784313854, 2.6414027725846334, 5.455239384278137, 1.5079128492743554, 6.5887293075884159},
       {11.622519122023817, 10.269058570150522, 12.975979673897113, 9.1113221331519316, 14.133716110895703},
       {-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5},
       {0, 1, 6, 3, 1, 1, 3, 1},
       2});
  // The trendline becomes a polynomial of the order (Excel's command 350 with 3 and 2).
  const simexcel::Chart* lineFit = scenario::ChartOf(*report, "2505");
  ASSERT_NE(lineFit, nullptr);
  ASSERT_TRUE(lineFit->series.at(0).trendline.has_value());
  EXPECT_EQ(lineFit->series[0].trendline->order, 2);
  EXPECT_EQ(CallsOf("CHART.TREND"), std::vector<std::string>{"CHART.TREND(3, 2) -> TRUE"});
  EXPECT_TRUE(Logged("FORMAT.MOVE(50, 234)"));
  EXPECT_EQ(CallsOf("FORMAT.SIZE"), std::vector<std::string>(3, "FORMAT.SIZE(200, 200) -> TRUE"));
  EXPECT_TRUE(Logged("SCALE(0, 8)"));
}

}  // namespace
