// Chart data over variables: the histogram and box plot of a variable, the scatter and
// line fit, the bias plot, the bar chart and the box plots of groups.
#include "data/categories.h"
#include "data/variable.h"
#include "numerics/missing.h"
#include "stats/chart_data.h"
#include "stats/label_ids.h"

namespace {

// Label ids of this file's fields and series; kLabelY2 serves as both the second Y field's label
// and its series label.
enum : int32_t {
  kLabelXY = 2600,
  kLabelIQR = 2603,
  kLabelConfidence = 2604,
  kLabelSDLimit = 2611,
  kLabelPrediction = 2612,
  kLabelZero = 2615,
  kLabelUpperConfidence = 6700,
  kLabelUpperPrediction = 6708,
  kLabelY2 = 6696,
  kLabelLowerConfidence = 2063,
  kLabelLimits = 2065,
  kLabelMedian = 2080,
};

// An x far beyond any data, so that a line from -kWholeAxis to kWholeAxis crosses the whole plot;
// the bias plot's field table marks these x arrays with kSeriesSpansAxis.
constexpr double kWholeAxis = 1e30;

}  // namespace

// Keeps the variable, then hands its continuous descriptives to the Descriptives overload, which
// bins the values and fits the normal curve.
void FrequencyHistogram::SetData(Variable* v, double start, double end, double width, bool rotated) {
  variable = v;
  SetData(ContinuousDescriptivesFor(v, 0x41), start, end, width, rotated);
}

// Keeps the variable and draws the plot from its continuous descriptives; the Descriptives
// overload also stores them in values, which BoxPlots::SetData reads for the mean.
void BoxPlot::Compute(Variable* v, float level, float percent) {
  variable = v;
  Compute(ContinuousDescriptivesFor(v, 0x4A), level, percent);
}

// ---- scatter and line fit ----------------------------------------------------------------

const Results::Field* const* ChartXYscatter::GetFields() const {
  // Each static Field is initialized once, on the first run of the lambda, with the this of that
  // call; the table extends Chart's fields.
  static FieldTable table;
  return BuildFieldTable(table, Chart::GetFields(), [this] {
    static Field xField(Field::Object(kLabelX, this, &x, kRequestAll, 0x10));
    static Field yField(Field::Object(kLabelY, this, &y, kRequestAll, 0x10));
    // One plain XY series pairing the two variable fields, X as x and Y as y.
    static Field points(Field::Series(1, kLabelXY, xField, yField, kSeriesPlain));
  });
}

void ChartXYscatter::AxisTitles(CStr& xTitle, CStr& yTitle) {
  // A null variable gives an empty title.
  xTitle = x != nullptr ? x->GetName() : CStr();
  yTitle = y != nullptr ? y->GetName() : CStr();
}

// Only holds the two variables; nothing is computed here.
void ChartXYscatter::SetData(Variable* xVariable, Variable* yVariable) {
  x = xVariable;
  y = yVariable;
}

const Results::Field* const* LineFitPlot::GetFields() const {
  static FieldTable table;
  // Extends the scatter's table, so its points stay series 1; the fitted line and the four band
  // edges follow as series 2 to 6, all taking their x from lineX.
  return BuildFieldTable(table, ChartXYscatter::GetFields(), [this] {
    static Field lineXField(Field::DoubleArray(kLabelFitX, this, &lineX, kRequestAll, 0));
    static Field fittedField(Field::DoubleArray(kLabelFitY, this, &fittedY, kRequestAll, 0));
    static Field fitted(Field::Series(2, kLabelFittedY, lineXField, fittedField, kSeriesPlain));
    static Field lowerConfidence(Field::DoubleArray(kLabelLowerConfidence, this, &confidenceLower, kRequestAll, 0));
    static Field confidence(Field::Series(3, kLabelConfidence, lineXField, lowerConfidence, kSeriesPlain));
    static Field upperConfidence(Field::DoubleArray(kLabelLimits, this, &confidenceUpper, kRequestAll, 0));
    static Field confidence2(Field::Series(4, kLabelUpperConfidence, lineXField, upperConfidence, kSeriesPlain));
    static Field lowerPrediction(Field::DoubleArray(kLabelLower, this, &predictionLower, kRequestAll, 0));
    static Field prediction(Field::Series(5, kLabelPrediction, lineXField, lowerPrediction, kSeriesPlain));
    static Field upperPrediction(Field::DoubleArray(kLabelUpper, this, &predictionUpper, kRequestAll, 0));
    static Field prediction2(Field::Series(6, kLabelUpperPrediction, lineXField, upperPrediction, kSeriesPlain));
  });
}

// ---- bias plot ---------------------------------------------------------------------------

const Results::Field* const* BiasPlot::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Chart::GetFields(), [this] {
    // Both point series use xField, so the second Y is plotted against the same X as the first.
    static Field xField(Field::Object(kLabelX, this, &x, kRequestAll, 0x10));
    static Field yField(Field::Object(kLabelY, this, &y, kRequestAll, 0x10));
    static Field points(Field::Series(1, kLabelXY, xField, yField, kSeriesPlain));
    static Field y2Field(Field::Object(kLabelY2, this, &y2, kRequestAll, 0x10));
    static Field points2(Field::Series(6, kLabelY2, xField, y2Field, kSeriesPlain));
    // Only the x arrays of the four lines carry kSeriesSpansAxis, matching the ±kWholeAxis ends
    // SetData gives them.
    static Field cx(Field::DoubleArray(kLineXLabel + kLabelSDLine, this, &limitC.x, kRequestAll, kSeriesSpansAxis));
    static Field cy(Field::DoubleArray(kLineYLabel + kLabelSDLine, this, &limitC.y, kRequestAll, 0));
    static Field c(Field::Series(2, kLabelSDLine, cx, cy, kSeriesSegments));
    static Field bx(Field::DoubleArray(kLineXLabel + kLabelSDLimit, this, &limitB.x, kRequestAll, kSeriesSpansAxis));
    static Field by(Field::DoubleArray(kLineYLabel + kLabelSDLimit, this, &limitB.y, kRequestAll, 0));
    static Field b(Field::Series(3, kLabelSDLimit, bx, by, kSeriesSegments));
    static Field mx(
        Field::DoubleArray(kLineXLabel + kLabelMeanLine, this, &meanLine.x, kRequestAll, kSeriesSpansAxis));
    static Field my(Field::DoubleArray(kLineYLabel + kLabelMeanLine, this, &meanLine.y, kRequestAll, 0));
    static Field m(Field::Series(4, kLabelMeanLine, mx, my, kSeriesSegments));
    static Field zx(Field::DoubleArray(kLineXLabel + kLabelZero, this, &zeroLine.x, kRequestAll, kSeriesSpansAxis));
    static Field zy(Field::DoubleArray(kLineYLabel + kLabelZero, this, &zeroLine.y, kRequestAll, 0));
    static Field z(Field::Series(9, kLabelZero, zx, zy, kSeriesSegments));
  });
}

void BiasPlot::AxisTitles(CStr& xTitle, CStr& yTitle) {
  xTitle = x != nullptr ? x->GetName() : CStr();
  // Replaced only when the name is exactly "Mean of ", with nothing after it.
  if (xTitle == "Mean of ") xTitle = "Mean of all methods";
  yTitle.Empty();
}

// Only the first two entries of ys are kept, and a missing entry leaves y or y2 null. The lines
// are cleared first, so repeated calls do not pile up segments. Each line is one two-point
// segment, so its point step stays 0: Clear zeroes the count, StartSegment sees a count of 0 and
// leaves the step alone, and AddPoint raises the count to 1.
void BiasPlot::SetData(Variable* xVariable, const Variables& ys, double a, double b, double c) {
  x = xVariable;
  y = ys.GetSize() > 0 ? ys[0] : nullptr;
  y2 = ys.GetSize() > 1 ? ys[1] : nullptr;
  for (ChartLine* line : {&limitB, &limitC, &meanLine, &zeroLine}) line->Clear();
  zeroLine.StartSegment(-kWholeAxis, 0);
  zeroLine.AddPoint(kWholeAxis, 0);
  // A missing a, b or c leaves that line empty; the zero line is always drawn.
  if (!IsMissing(a)) {
    meanLine.StartSegment(-kWholeAxis, a);
    meanLine.AddPoint(kWholeAxis, a);
  }
  if (!IsMissing(b)) {
    limitB.StartSegment(-kWholeAxis, b);
    limitB.AddPoint(kWholeAxis, b);
  }
  if (!IsMissing(c)) {
    limitC.StartSegment(kWholeAxis, c);
    limitC.AddPoint(-kWholeAxis, c);
  }
}

// ---- bar chart ---------------------------------------------------------------------------

const Results::Field* const* BarChart::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Chart::GetFields(), [this] {
    // x is the list of categories and y their counts, one bar each.
    static Field categoryField(Field::ObjectList(kLabelX, this, &categories, kRequestAll, 0));
    static Field countField(Field::LongArray(kLabelY, this, &counts, kRequestAll, 0));
    static Field bars(Field::Series(1, kLabelFrequencyCount, categoryField, countField, kSeriesFrequency));
  });
}

void BarChart::AxisTitles(CStr& xTitle, CStr& yTitle) {
  xTitle = variable != nullptr ? variable->GetName() : CStr();
  yTitle = "Frequency";
}

// Only the axes are left to the template here. Both lists are emptied before any early return, so
// a failed lookup leaves an empty chart rather than stale bars.
void BarChart::SetData(Variable* v) {
  leaveXAxis = 1;
  leaveYAxis = 1;
  variable = v;
  while (categories.GetSize() > 0) categories.RemoveAt(categories.GetSize() - 1);
  counts.RemoveAll();
  // The cast yields null when the descriptives are not categorical, and the chart then stays
  // empty.
  DescriptivesCategorical* d = dynamic_cast<DescriptivesCategorical*>(DescriptivesFor(v, 0x3081));
  Categories* list = v->GetCategories();
  if (d == nullptr || list == nullptr) return;
  // The missing values' category (code 0) has no bar.
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    Category* category = list->GetAt(i);
    const int32_t code = category->GetCode();
    // Skips code 0, codes past the end of the counts array, and categories with no values. For
    // example, with counts sized 4 (codes 0 to 3), a category of code 5 gets no bar. Bars keep the
    // order of the category list.
    if (code <= 0 || code >= d->counts.GetSize() || d->counts[code] <= 0) continue;
    categories.Add(category);
    counts.Add(d->counts[code]);
  }
}

// ---- box plots of groups -----------------------------------------------------------------

const Results::Field* const* BoxPlots::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Chart::GetFields(), [this] {
    static Field names(Field::StringArray(kLabelX, this, &groupNames, kRequestAll, 0));
    static Field medianField(Field::DoubleArray(kLabelMedian, this, &medians, kRequestAll, 0));
    // Series 1 pairs group names with medians as a category series; the outliers and line records
    // follow as series 2 to 8.
    static Field iqr(Field::Series(1, kLabelIQR, names, medianField, kSeriesCategory));
    static Field n1(Field::DoubleArray(2700, this, &nearX, kRequestAll, 0));
    static Field n2(Field::DoubleArray(2701, this, &nearY, kRequestAll, 0));
    static Field near(Field::Series(2, kLabelOutliers, n1, n2, kSeriesPlain));
    static Field f1(Field::DoubleArray(2702, this, &farX, kRequestAll, 0));
    static Field f2(Field::DoubleArray(2703, this, &farY, kRequestAll, 0));
    static Field far(Field::Series(3, kLabelFarOutliers, f1, f2, kSeriesPlain));
    static Field w1(Field::DoubleArray(kLineXLabel + kLabelWhiskers, this, &whiskers.x, kRequestAll, 0));
    static Field w2(Field::DoubleArray(kLineYLabel + kLabelWhiskers, this, &whiskers.y, kRequestAll, 0));
    static Field w(Field::Series(4, kLabelWhiskers, w1, w2, kSeriesSegments));
    static Field b1(Field::DoubleArray(kLineXLabel + kLabelBox, this, &box.x, kRequestAll, 0));
    static Field b2(Field::DoubleArray(kLineYLabel + kLabelBox, this, &box.y, kRequestAll, 0));
    static Field b(Field::Series(5, kLabelBox, b1, b2, kSeriesSegments));
    static Field d1(Field::DoubleArray(kLineXLabel + kLabelMedianLine, this, &medianLine.x, kRequestAll, 0));
    static Field d2(Field::DoubleArray(kLineYLabel + kLabelMedianLine, this, &medianLine.y, kRequestAll, 0));
    static Field d(Field::Series(6, kLabelMedianLine, d1, d2, kSeriesSegments));
    static Field s1(Field::DoubleArray(kLineXLabel + kLabelSDLine, this, &sdLine.x, kRequestAll, 0));
    static Field s2(Field::DoubleArray(kLineYLabel + kLabelSDLine, this, &sdLine.y, kRequestAll, 0));
    static Field s(Field::Series(7, kLabelSDLine, s1, s2, kSeriesSegments));
    static Field m1(Field::DoubleArray(kLineXLabel + kLabelMeanLine, this, &meanLine.x, kRequestAll, 0));
    static Field m2(Field::DoubleArray(kLineYLabel + kLabelMeanLine, this, &meanLine.y, kRequestAll, 0));
    static Field m(Field::Series(8, kLabelMeanLine, m1, m2, kSeriesSegments));
  });
}

void BoxPlots::AxisTitles(CStr& x, CStr& y) {
  x = xTitle;
  y = yTitle;
}

// Groups stand at x = 1, 2, ..., count; b is the zero-based index, so group b's shapes sit around
// b + 1. medians is zeroed to size 0 before it is resized, so no old value survives. An empty list
// leaves every array empty.
void BoxPlots::SetData(const Variables& list, float level, float percent) {
  leaveXAxis = 1;
  groups = new Variables(list);
  for (ChartLine* line : {&medianLine, &meanLine, &sdLine, &box, &whiskers}) line->Clear();
  for (CDynArrayOf<double>* a : {&nearX, &nearY, &farX, &farY}) a->RemoveAll();
  const int32_t count = list.GetSize();
  medians.SetSizeZeroed(0);
  medians.SetSizeZeroed(count);
  groupNames.SetSize(count);
  CStr common;
  list.GetCommonName(common, nullptr, 0, false);
  // Each group gets a fresh local BoxPlot, so fields left unset stay at their missing defaults.
  for (int32_t b = 0; b < count; ++b) {
    const double g = b + 1;
    groupNames[b] = list[b]->GetDistinctName(&list, common);
    BoxPlot one;
    one.Compute(list[b], level, percent);
    const bool notched = one.IsNotched();
    // A notched box narrows the median bar: for group b = 0 it runs from x 0.85 to 1.15, against
    // 0.8 to 1.2 without a notch.
    const double w1 = notched ? 0.85 : 0.8;
    const double w2 = notched ? 1.15 : 1.2;
    // Every group adds the same number of points to a line, missing ones included, so that
    // the point step is one group's shape.
    whiskers.StartSegment(g, one.lowerWhisker);
    // Two segments of two points per group. The second StartSegment sees a count of 1, so the
    // whiskers' point step becomes 2.
    whiskers.AddPoint(g, one.q1);
    whiskers.StartSegment(g, one.q3);
    whiskers.AddPoint(g, one.upperWhisker);
    medianLine.StartSegment(b + w1, one.median);
    medianLine.AddPoint(b + w2, one.median);
    const double lower = one.medianCI.Lower();
    const double upper = one.medianCI.Upper();
    // The box is one 11-point segment per group. The next group's StartSegment fixes the step at
    // 11, so with a single group the step stays 0.
    box.StartSegment(b + w2, one.median);
    // Without a notch the notch points are missing values rather than left out, which keeps 11
    // points per group.
    box.AddPoint(b + 1.2, notched ? lower : theMissingValue);
    box.AddPoint(b + 1.2, one.q1);
    box.AddPoint(b + 0.8, one.q1);
    box.AddPoint(b + 0.8, notched ? lower : theMissingValue);
    box.AddPoint(b + w1, one.median);
    box.AddPoint(b + 0.8, notched ? upper : theMissingValue);
    box.AddPoint(b + 0.8, one.q3);
    box.AddPoint(b + 1.2, one.q3);
    box.AddPoint(b + 1.2, notched ? upper : theMissingValue);
    box.AddPoint(b + w2, one.median);
    // normalLow and normalHigh are set only when percent is not 0; otherwise the four points keep
    // missing y values, and the step still counts them.
    sdLine.StartSegment(b + 0.65, one.normalLow);
    sdLine.AddPoint(b + 0.6, one.normalLow);
    sdLine.AddPoint(b + 0.6, one.normalHigh);
    sdLine.AddPoint(b + 0.65, one.normalHigh);
    // values is null only when the variable gave no descriptives; the mean is then missing.
    const double mean = one.values != nullptr ? one.values->mean : theMissingValue;
    meanLine.StartSegment(b + 0.55, mean);
    meanLine.AddPoint(b + 0.6, one.meanCI.Lower());
    meanLine.AddPoint(b + 0.65, mean);
    meanLine.AddPoint(b + 0.6, one.meanCI.Upper());
    meanLine.AddPoint(b + 0.55, mean);
    meanLine.AddPoint(b + 0.65, mean);
    // Outliers are drawn at the group's centre x, g.
    for (double v : one.nearOutliers) {
      nearX.Add(g);
      nearY.Add(v);
    }
    for (double v : one.farOutliers) {
      farX.Add(g);
      farY.Add(v);
    }
    // These medians feed series 1 alongside the group names.
    medians[b] = one.median;
  }
}
