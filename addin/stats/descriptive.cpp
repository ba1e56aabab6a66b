// Summary, categorical and comparative descriptives.
#include "stats/descriptive.h"

#include <algorithm>
#include <cmath>

#include "data/categories.h"
#include "data/dataset.h"
#include "data/variable.h"
#include "numerics/distributions.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"
#include "xll/xlchart.h"

namespace {

// kStateVisible is the state passed to every exchange in this file.
enum : int32_t {
  kStateVisible = Parameters::StateVisible,
  kFactorSlot = 2,  // where the comparative exchange keeps its factor
};

// The widths and heights the report charts get, in points.
constexpr double kHistogramWidth = 170;
constexpr double kHistogramHeight = 160;
constexpr double kProbabilityPlotWidth = 169;
constexpr double kBarWidth = 32;
constexpr double kBoxWidth = 80;
// Bar and box charts get a fixed width per group, capped here: 15 bars of 32 points or 6 boxes of
// 80 points already reach it.
constexpr double kWidestPlot = 480;
constexpr double kGroupPlotHeight = 200;

// The summary and categorical tests share one parameter id but differ in type mask: continuous
// variables only, or nominal and ordinal ones. The comparative parameter accepts several
// continuous variables.
Parameter theContinuousParameter(5008, Parameter::KindVariables | Parameter::TypeMaskContinuous);
Parameter theCategoricalParameter(5008,
                                  Parameter::KindVariables | Parameter::TypeMaskNominal | Parameter::TypeMaskOrdinal);
Parameter theComparativeParameter(5015,
                                  Parameter::KindVariables | Parameter::Several | Parameter::TypeMaskContinuous);

// Each info is one static object; CreateTest hands out a new test of its kind.
class SummaryDescriptivesinfo : public Test::Info {
 public:
  SummaryDescriptivesinfo() : Info(&ModuleGeneral, 1008, 1501, "dscrptv") {}
  Test* CreateTest() override { return new SummaryDescriptives; }
} theSummaryDescriptivesinfo;

class SummaryDescriptivesCategoricalinfo : public Test::Info {
 public:
  SummaryDescriptivesCategoricalinfo() : Info(&ModuleGeneral, 1009, 1502, "dscrptvn") {}
  Test* CreateTest() override { return new SummaryDescriptivesCategorical; }
} theSummaryDescriptivesCategoricalinfo;

class ComparativeDescriptivesinfo : public Test::Info {
 public:
  ComparativeDescriptivesinfo() : Info(&ModuleGeneral, 1013, 1509, "dscrptvc") {}
  Test* CreateTest() override { return new ComparativeDescriptives; }
} theComparativeDescriptivesinfo;

// Does nothing when no parameter set is current.
void NoteIncomplete() {
  if (Parameters* set = Parameters::Current()) set->NoteIncomplete(0);
}

// How far an achieved non-coverage may pass the asked alpha and still count as reaching
// the level (alpha comes from a single-precision level).
constexpr double kLevelTolerance = 1e-6;

// Q3 - Q1 of the empirical percentiles.
double InterquartileRange(Descriptives* d) { return d->Percentile(75, 0, 0) - d->Percentile(25, 0, 0); }

// The t interval of the mean; none without a spread (equal values) or with one that
// overflowed.
Interval MeanInterval(double alpha, const Descriptives& d) {
  // The negated test also turns away a NaN se. A refused interval keeps alpha with missing limits;
  // otherwise the t interval has n - 1 degrees of freedom, 9 for 10 values.
  if (!(d.se > 0) || !std::isfinite(d.se) || !std::isfinite(d.mean)) return {alpha, theMissingValue, theMissingValue};
  return StudentTInterval(alpha, d.mean, d.se, d.n - 1, TwoSided);
}

// A category's label, or its value when it has none.
CStr LabelOf(const Category* category) {
  // An empty label falls back to the category's formatted value, so every table row and the mode
  // get some text.
  return category->GetLabel().IsEmpty() ? category->FormatValue() : category->GetLabel();
}

}  // namespace

// ---- SummaryDescriptives -----------------------------------------------------------------

double SummaryDescriptives::PlotPercent(int32_t option) {
  // Returns the percent cut from each tail: Plot95 gives 2.5, for the 2.5th and 97.5th
  // percentiles, while PlotNone and any unknown option give 0.
  switch (option) {
    case Plot99:
      return 0.5;
    case Plot95:
      return 2.5;
    case Plot90:
      return 5;
    case Plot80:
      return 10;
    default:
      return 0;
  }
}

const Results::Field* const* SummaryDescriptives::GetFields() const {
  static FieldTable table;
  // Adds the summary fields after the base Test fields; the lambda's Field statics are constructed
  // only on its first run.
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &variable));
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field sumField(Field::Double(2019, this, sum, kRequestAll, 8 | kStyleSpread | kStyleSumOfValues));
    static Field ssField(Field::Double(2020, this, ss, kRequestAll, 8 | kStyleUnitless));
    static Field meanField(Field::Nested(2021, this, mean, kRequestAll, 9 | kStyleSumOfValues));
    static Field seField(Field::Double(2030, this, se, kRequestAll, 10 | kStyleSpread));
    static Field varianceField(Field::Double(2028, this, variance, kRequestAll, 10 | kStyleUnitless));
    static Field sdField(Field::Double(2029, this, sd, kRequestAll, 10 | kStyleSpread));
    static Field cvField(Field::Double(2031, this, cv, kRequestAll, 0));
    static Field skewnessField(Field::Nested(2032, this, skewness, kRequestAll, 0));
    static Field kurtosisField(Field::Nested(2033, this, kurtosis, kRequestAll, 0));
    static Field deviationField(Field::Double(2026, this, meanDeviation, kRequestAll, 10 | kStyleSpread));
    static Field rmsField(Field::Double(2024, this, rootMeanSquare, kRequestAll, 0));
    static Field geometricField(Field::Double(2022, this, geometricMean, kRequestAll, 0));
    static Field harmonicField(Field::Double(2023, this, harmonicMean, kRequestAll, 0));
    static Field medianField(Field::Nested(2081, this, median, kRequestAll, 9));
    static Field triMeanField(Field::Double(2085, this, triMean, kRequestAll, 0));
    static Field iqrField(Field::Double(2090, this, iqr, kRequestAll, 8 | kStyleSpread));
    static Field modeField(Field::Double(2086, this, mode, kRequestAll, 0));
    static Field rangeField(Field::Double(2083, this, range, kRequestAll, 8 | kStyleSpread));
    static Field percentileField(Field::DoubleArray(2084, this, &percentiles, kRequestAll, 9));
    static Field levelField(Field::FloatArray(2041, this, &percentileLevels, kRequestAll, 0));
    static Field blank(Field::Blank());
    static Field normalityField(Field::Nested(1011, this, normalityTest, kRequestAll, 0));
    static Field plotField(Field::Chart(2502, this, percentilePlotChart, kRequestAll, 0));
    static Field histogramField(Field::Chart(2501, this, histogram, kRequestAll, 0));
  });
}

Test::Info* SummaryDescriptives::GetInfo() const { return &theSummaryDescriptivesinfo; }

// The variable comes first, then the confidence level, the percentile plot option and the
// normality method, which Calculate and FormatCharts read.
void SummaryDescriptives::ExchangeParameters() {
  ExchangeVariable(&theContinuousParameter, variable, 3, kStateVisible);
  NoteIncomplete();
  ExchangeConfidenceLevel(&theConfidenceParameter, &level, false, kStateVisible);
  ExchangeOption(&thePercentilePlotParameter, &percentilePlot, kStateVisible);
  ExchangeOption(&theNormality4Parameter, &normality, kStateVisible);
}

void SummaryDescriptives::Calculate() {
  if (variable == nullptr) return;
  Descriptives* d = ContinuousDescriptivesFor(variable, kRequestAll);
  // Without descriptives the test stops before n or any statistic is set.
  if (d == nullptr) return;
  n.SetFromVariable(variable, 0);
  sum = d->sum;
  ss = d->sumSquares;
  mean.value = d->mean;
  se = d->se;
  sd = d->sd;
  variance = d->variance;
  cv = d->cv;
  meanDeviation = d->meanAbsDeviation;
  rootMeanSquare = d->rootMeanSquare;
  geometricMean = d->geometricMean;
  harmonicMean = d->harmonicMean;
  skewness = d->skewness;
  kurtosis = d->kurtosis;
  minimum = d->minimum;
  median.value = d->median;
  maximum = d->maximum;
  range = d->range;
  triMean = d->triMean;
  mode = d->mode;
  // The IQR uses the same Percentile call as the percentile list below, so it equals the 75th
  // minus the 25th percentile shown.
  iqr = InterquartileRange(d);

  // Equal values are described as well: what needs a spread (the mean's interval, the
  // moments, the normality statistic) shows as missing.
  const double alpha = AlphaOfLevel(level, LevelPrecision::Double);
  mean.ci.Set(MeanInterval(alpha, *d));
  // The median's interval takes the level itself rather than alpha.
  median.ci.Set(d->PercentileInterval(50, level, 0));

  const double p = PlotPercent(percentilePlot);
  // Without a plot only the quartiles are listed; with one, the two tail percentiles bracket them,
  // so Plot90 gives 5, 25, 50, 75 and 95.
  if (percentilePlot == PlotNone) {
    percentileLevels.SetSize(3);
    percentileLevels[0] = 25;
    percentileLevels[1] = 50;
    percentileLevels[2] = 75;
  } else {
    percentileLevels.SetSize(5);
    percentileLevels[0] = static_cast<float>(p);
    percentileLevels[1] = 25;
    percentileLevels[2] = 50;
    percentileLevels[3] = 75;
    percentileLevels[4] = static_cast<float>(100 - p);
  }
  percentiles.SetSize(percentileLevels.GetSize());
  // percentiles is sized to the levels and filled in their order, so index i of both describes the
  // same percentile.
  for (int32_t i = 0; i < percentileLevels.GetSize(); ++i) percentiles[i] = d->Percentile(percentileLevels[i], 0, 0);

  // The nested normality test takes this variable and method and is updated here; its plot is read
  // again in FormatCharts.
  normalityTest.variable = variable;
  normalityTest.method = normality;
  normalityTest.Update(kRequestAll);

  histogram.SetData(variable, theMissingValue, theMissingValue, theMissingValue, false);
  // The percentile plot takes the level and the tail percent p, which is 0 when no plot was asked
  // for.
  percentilePlotChart.Compute(variable, level, static_cast<float>(p));
}

void SummaryDescriptives::FormatCharts() {
  const XlChart* histogramChart = histogram.GetHandle();
  // Without a histogram chart none of the charts is formatted, not even the percentile or
  // probability plots.
  if (histogramChart == nullptr) return;
  const double lo = histogram.firstStart;
  const double width = histogram.binWidth;
  const double hi = histogram.UpperEdge();
  // Equal values give the bins no width, and values near the largest double an end that
  // overflows: Excel takes no such scale, so those plots keep the one it chose.
  const bool binsScale = std::isfinite(lo) && std::isfinite(hi) && std::isfinite(width) && width > 0 && hi > lo;
  double left = theMissingValue;
  // The histogram's left edge is read once and given to the other plots, so all three plot areas
  // start at the same x.
  histogramChart->GetPlotArea(&left, nullptr, nullptr, nullptr);
  histogramChart->SetPlotArea(left, theMissingValue, kHistogramWidth, kHistogramHeight);

  const XlChart* plotChart = percentilePlotChart.GetHandle();
  if (plotChart != nullptr) {
    // The percentile plot's x axis (axis 2) is set to the histogram's bin edges, so the two line
    // up.
    if (binsScale) plotChart->SetAxisScale(2, lo, hi, width, true);
    plotChart->SetPlotArea(left, theMissingValue, kHistogramWidth, theMissingValue);
  }
  bool probabilityPlotShown = false;
  NormalProbabilityPlot& probability = normalityTest.plot;
  if (const XlChart* probabilityChart = probability.GetHandle()) {
    if (normality == NormalityTest::None) {
      // With no normality method the probability chart is removed rather than formatted.
      probabilityChart->Delete();
    } else {
      if (binsScale) probabilityChart->SetAxisScale(2, lo, hi, width, false);
      // The y axis is widened to whole numbers with step 1: lowest -2.3 and highest 1.8 give -3 to
      // 2. A non-finite or empty span leaves the axis as the chart chose it.
      const double bottom = std::floor(probability.lowest);
      const double top = std::ceil(probability.highest);
      if (std::isfinite(bottom) && std::isfinite(top) && top > bottom)
        probabilityChart->SetAxisScale(1, bottom, top, 1, true);
      probabilityChart->SetPlotArea(left, theMissingValue, kProbabilityPlotWidth, kHistogramHeight);
      probabilityPlotShown = true;
    }
  }
  // The percentile plot shows the x tick labels itself when no probability plot stands
  // below it.
  if (!probabilityPlotShown && plotChart != nullptr) plotChart->SetAxisTicks(2, 3, 1, 4);
}

// ---- SummaryDescriptivesCategorical ------------------------------------------------------

const Results::Field* const* SummaryDescriptivesCategorical::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field groupsField(Field::Long(2046, this, groups, kRequestAll, 0));
    static Field modeField(Field::String(2086, this, mode, kRequestAll, 0));
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
    static Field chartField(Field::Chart(2501, this, barChart, kRequestAll, 0));
  });
}

Test::Info* SummaryDescriptivesCategorical::GetInfo() const { return &theSummaryDescriptivesCategoricalinfo; }

void SummaryDescriptivesCategorical::ExchangeParameters() {
  // Only the variable is exchanged; this test takes no level or options.
  ExchangeVariable(&theCategoricalParameter, variable, 2, kStateVisible);
}

void SummaryDescriptivesCategorical::Calculate() {
  if (variable == nullptr) return;
  // A descriptives object that is not categorical fails the cast and ends the test, as does a
  // variable without categories.
  auto* d = dynamic_cast<DescriptivesCategorical*>(DescriptivesFor(variable, kRequestAll));
  Categories* categories = variable->GetCategories();
  if (d == nullptr || categories == nullptr) return;
  // The categories that occur, in display order; code 0 holds the missing values.
  CRefPtrArray occurring;
  CDynArrayOf<int32_t> counts;
  for (int32_t i = 0; i < categories->GetCount(); ++i) {
    Category* category = categories->GetAt(i);
    const int32_t code = category->GetCode();
    // A category is skipped when its code is the missing code 0 or below, lies past the counts
    // array, or occurs nowhere, so groups counts only the categories that occur.
    if (code <= 0 || code >= d->counts.GetSize() || d->counts[code] <= 0) continue;
    occurring.Add(category);
    counts.Add(d->counts[code]);
  }
  groups = occurring.GetSize();
  // Rows follow the category list's display order, each with its label and count.
  table.SetSize(groups);
  table.name = variable->GetName();
  for (int32_t i = 0; i < groups; ++i) {
    table.rowNames[i] = LabelOf(static_cast<Category*>(occurring.GetAt(i)));
    table.n[i] = counts[i];
  }
  n.SetFromVariable(variable, 0);
  // Without a modal category the mode shows as a dash.
  mode = d->modal != nullptr ? LabelOf(d->modal) : CStr("-");
  barChart.SetData(variable);
}

void SummaryDescriptivesCategorical::FormatCharts() {
  // Bars get 32 points each up to the widest plot: 5 groups give 160 points, while 20 would give
  // 640 and are held at 480.
  if (const XlChart* chart = barChart.GetHandle())
    chart->SetPlotArea(theMissingValue, theMissingValue, std::min(kBarWidth * groups, kWidestPlot), kGroupPlotHeight);
}

// ---- ComparativeDescriptives -------------------------------------------------------------

const Results::Field* const* ComparativeDescriptives::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field dataField(Field::Unlabelled(this, &data));
    static Field nField(Field::LongArray(2017, this, &n, kRequestAll, 0));
    static Field meanField(Field::DoubleArray(2021, this, &means, kRequestAll, 9 | kStyleSumOfValues));
    static Field meanCIField(Field::Nested(2064, this, meanIntervals, kRequestAll, 0));
    static Field seField(Field::DoubleArray(2030, this, &se, kRequestAll, 10 | kStyleSpread));
    static Field sdField(Field::DoubleArray(2029, this, &sd, kRequestAll, 10 | kStyleSpread));
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
    static Field medianField(Field::DoubleArray(2081, this, &medians, kRequestAll, 9));
    static Field medianCIField(Field::Nested(2065, this, medianIntervals, kRequestAll, 0));
    static Field iqrField(Field::DoubleArray(2090, this, &iqr, kRequestAll, 9 | kStyleSpread));
    static Field rangeField(Field::DoubleArray(2083, this, &range, kRequestAll, 0));
    static Field blank(Field::Blank());
    static Field chartField(Field::Chart(2503, this, boxPlots, kRequestAll, 0));
  });
}

Test::Info* ComparativeDescriptives::GetInfo() const { return &theComparativeDescriptivesinfo; }

void ComparativeDescriptives::ExchangeParameters() {
  // The exchange hands the user's variables back in its first list and one variable per
  // group (the same list when no factor splits it) in its second.
  ExchangeComparativeVariables(&theComparativeParameter, chosen, data, kStateVisible);
  Parameters* set = Parameters::Current();
  // The factor is read and the group sizes checked only while validating. The factor is taken from
  // its slot only in a list layout and is null otherwise.
  if (set != nullptr && set->IsMode(Parameters::ModeValidate)) {
    Dataset* dataset = set->GetDataset();
    const bool list = dataset != nullptr && dataset->GetLayoutCode() == Dataset::LayoutList;
    factor = list ? static_cast<Variable*>(set->slots[kFactorSlot].Get()) : nullptr;
    // Every group needs two values; the exchange asks for one.
    if (data != nullptr) CheckObservations(*data, 2);
  }
  NoteIncomplete();
  ExchangeConfidenceLevel(&theConfidenceParameter, &level, false, kStateVisible);
}

void ComparativeDescriptives::Calculate() {
  if (data == nullptr) return;
  // Each group is reduced to the first variable of its paired set and added only once. data is
  // then replaced by that list, so k below counts distinct variables.
  CRefPtr<Variables> valid = new Variables;
  for (int32_t i = 0; i < data->GetSize(); ++i) valid->AddUnique(Variables((*data)[i]).Paired()->GetAt(0));
  data = valid;

  const int32_t k = data->GetSize();
  // Every column is sized to k before the loop, so a row whose group has no descriptives keeps
  // what SetSize left in it.
  for (CDynArrayOf<double>* column : {&se, &sd, &means, &medians, &iqr, &range}) column->SetSize(k);
  n.SetSize(k);
  meanIntervals.SetSize(k);
  medianIntervals.SetSize(k);
  // Both interval tables carry the level as asked, whatever each group's interval achieves.
  meanIntervals.level = level;
  medianIntervals.level = level;
  table.SetSize(k);
  table.SetNames(*data);

  // The mean intervals use this double-precision alpha; the median check below compares against
  // the single-precision one.
  const double alpha = AlphaOfLevel(level, LevelPrecision::Double);
  for (int32_t i = 0; i < k; ++i) {
    Variable* group = (*data)[i];
    Descriptives* d = ContinuousDescriptivesFor(group, kRequestAll);
    if (d == nullptr) continue;
    n[i] = d->n;
    se[i] = d->se;
    sd[i] = d->sd;
    means[i] = d->mean;
    medians[i] = d->median;
    range[i] = d->range;
    const Interval meanInterval = MeanInterval(alpha, *d);
    meanIntervals.lower[i] = meanInterval.lower;
    meanIntervals.upper[i] = meanInterval.upper;
    iqr[i] = InterquartileRange(d);
    // The table's heading states the asked level; an interval of a small group that stops
    // at the group's ends covers less than that, so none is shown.
    const Interval medianInterval = d->PercentileInterval(50, level, 0);
    // With a 95% level the bound is about 0.05 + 1e-6: an achieved non-coverage of 0.0504 fails it
    // and blanks both limits, while 0.0488 keeps them.
    const bool reachesLevel = medianInterval.alpha <= AlphaOfLevel(level) + kLevelTolerance;
    medianIntervals.lower[i] = reachesLevel ? medianInterval.lower : theMissingValue;
    medianIntervals.upper[i] = reachesLevel ? medianInterval.upper : theMissingValue;
  }

  boxPlots.SetData(*data, level, 95);
  // Box labels are copied from the table's row names, stopping at whichever list is shorter.
  for (int32_t i = 0; i < k && i < boxPlots.groupNames.GetSize(); ++i) boxPlots.groupNames[i] = table.rowNames[i];
  boxPlots.xTitle.Empty();
  // A single chosen variable names the y axis; several are given their common name.
  if (chosen != nullptr && chosen->GetSize() == 1) {
    boxPlots.yTitle = (*chosen)[0]->GetName();
  } else if (chosen != nullptr) {
    chosen->GetCommonName(boxPlots.yTitle, nullptr, 0, false);
  }
  // A factor names the x axis, and a y title of "Data" is then dropped.
  if (factor != nullptr) {
    boxPlots.xTitle = factor->GetName();
    if (boxPlots.yTitle == "Data") boxPlots.yTitle.Empty();
  }
}

void ComparativeDescriptives::FormatCharts() {
  if (const XlChart* chart = boxPlots.GetHandle()) {
    const int32_t k = data != nullptr ? data->GetSize() : 0;
    // Boxes get 80 points each up to the widest plot: 4 groups give 320 points, while 7 would give
    // 560 and are held at 480.
    chart->SetPlotArea(theMissingValue, theMissingValue, std::min(kBoxWidth * k, kWidestPlot), kGroupPlotHeight);
  }
}
