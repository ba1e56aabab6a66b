// Chart data classes.
#include "stats/chart_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "numerics/distributions.h"
#include "numerics/numeric_utils.h"
#include "stats/label_ids.h"

namespace {

enum : int32_t {
  kLabelPercentiles = 2602,
  kLabelNearX = 2700,
  kLabelNearY = 2701,
  kLabelFarX = 2702,
  kLabelFarY = 2703,
};

}  // namespace

// ---- Chart -------------------------------------------------------------------------------

Chart::~Chart() {
  if (m_handle != nullptr && m_destroy != nullptr) m_destroy(m_handle);
}

void Chart::AxisTitles(CStr& xTitle, CStr& yTitle) {
  xTitle.Empty();
  yTitle.Empty();
}

void Chart::SeriesName(CStr& out, int32_t labelId) { out = CStr::Load(static_cast<uint32_t>(labelId)); }

int32_t Chart::PointStep(const Field& /*series*/) { return 0; }

namespace {

// The point step of the line record among lines whose x values the series shows.
int32_t LinePointStep(Results& chart, const Results::Field& series, std::initializer_list<const ChartLine*> lines) {
  const void* x = series.GetX() != nullptr ? chart.FieldAddress(*series.GetX()) : nullptr;
  for (const ChartLine* line : lines)
    if (x == &line->x) return line->GetPointStep();
  return 0;
}

}  // namespace

int32_t BoxPlot::PointStep(const Field& series) {
  return LinePointStep(*this, series, {&percentiles, &whiskers, &meanLine, &sdLine, &box, &medianLine});
}

int32_t BiasPlot::PointStep(const Field& series) {
  return LinePointStep(*this, series, {&limitB, &limitC, &meanLine, &zeroLine});
}

int32_t BoxPlots::PointStep(const Field& series) {
  return LinePointStep(*this, series, {&medianLine, &meanLine, &sdLine, &box, &whiskers});
}

void Chart::SetHandle(XlChart* handle, HandleDestroyer destroy) {
  if (m_handle != nullptr && m_handle != handle && m_destroy != nullptr) m_destroy(m_handle);
  m_handle = handle;
  m_destroy = destroy;
}

// ---- ChartLine ---------------------------------------------------------------------------

void ChartLine::StartSegment(double xValue, double yValue) {
  if (m_count > 0) m_step = m_count + 1;
  x.Add(xValue);
  y.Add(yValue);
  m_count = 0;
}

void ChartLine::AddPoint(double xValue, double yValue) {
  x.Add(xValue);
  y.Add(yValue);
  ++m_count;
}

void ChartLine::Clear() {
  x.RemoveAll();
  y.RemoveAll();
  m_count = 0;
  m_step = 0;
}

// ---- FrequencyHistogram ------------------------------------------------------------------

const Results::Field* const* FrequencyHistogram::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Chart::GetFields(), [this] {
    static Field starts(Field::DoubleArray(kLabelX, this, &binStarts, kRequestAll, 0));
    static Field frequencies(Field::LongArray(kLabelY, this, &counts, kRequestAll, 0));
    static Field bars(Field::Series(1, kLabelFrequencyCount, starts, frequencies, kSeriesFrequency));
    static Field curveX(Field::DoubleArray(kLabelFitX, this, &fittedX, kRequestAll, 0));
    static Field curveY(Field::DoubleArray(kLabelFitY, this, &fittedY, kRequestAll, 0));
    static Field curve(Field::Series(2, kLabelFittedY, curveX, curveY, kSeriesPlain));
  });
}

void FrequencyHistogram::SeriesName(CStr& out, int32_t /*labelId*/) { out = "series"; }

namespace {

// A value within this part of the width below an edge counts in the bin the edge starts: a
// decimal edge and the same decimal typed as data then agree however the binary rounding of
// either falls (0 + 3 x 0.1 is 0.30000000000000004, above the value 0.3).
constexpr double kEdgeFuzz = 1e-7;

// The bins of the width in the span, a count within the fuzz of a whole number being that
// number (0.6 / 0.2 is 2.9999999999999996, 1.1 / 0.1 is 11.000000000000002).
double BinsIn(double span, double width) {
  const double bins = span / width;
  const double whole = std::round(bins);
  return std::fabs(bins - whole) < kEdgeFuzz ? whole : bins;
}

// An edge as the decimal it stands for: x at 15 significant digits when that moves it by no
// more than the fuzz of the width (0.30000000000000004 is 0.3), or by no more than its own
// rounding noise (a few units in the last place, while they are a small part of the width:
// 1000000000000.2999 is 1000000000000.3 for a width of 0.1), so that fine widths over large
// starts keep distinct edges.
double DecimalEdge(double x, double width) {
  if (!std::isfinite(x)) return x;
  const double decimal = RoundSignificant(x, 15);
  const double noise = std::min(4 * std::fabs(std::nextafter(x, HUGE_VAL) - x), 0.01 * width);
  return std::fabs(decimal - x) <= std::max(kEdgeFuzz * width, noise) ? decimal : x;
}

// The start of bin i: first + i x width as a decimal edge, and 0 where the sum cancels to its
// rounding noise (-0.3 + 6 x 0.05 is 5.55e-17).
double BinStart(double first, int32_t i, double width) {
  if (i == 0) return first;
  const double step = i * width;
  const double start = first + step;
  if (std::fabs(start) < 1e-14 * std::max(std::fabs(first), std::fabs(step))) return 0;
  return DecimalEdge(start, width);
}

}  // namespace

void FrequencyHistogram::ComputeBins(double start, double end, double width) {
  values->Update(kDescCounts | kDescOrder);
  const int32_t n = values->n;
  double x0 = start;
  double range = 0;
  if (!IsMissing(start) && !IsMissing(end)) {
    range = end - start;
  } else {
    range = values->range;
    if (IsMissing(start)) x0 = values->minimum;
  }
  // A range or width of zero or none (constant data, no data) makes one bin of them all:
  // the bin arithmetic below would divide by zero or take log10(0).
  const bool widthGiven = !IsMissing(width);
  if (IsMissing(range) || range <= 0 || IsMissing(x0) || (widthGiven && !(width > 0))) {
    binCount = 1;
    binWidth = widthGiven && width > 0 ? width : 0;
    firstStart = x0;
  } else if (widthGiven) {
    binCount = static_cast<int32_t>(std::fmin(BinsIn(range, width), 1e6));
    binWidth = width;
    firstStart = x0;
  } else {
    binCount = static_cast<int32_t>(3.3 * std::log10(n + 1.0) + 1);
    binWidth = range / binCount;
    if (!IsMissing(start)) {
      firstStart = x0;
    } else {
      const int32_t k = static_cast<int32_t>(std::trunc(std::log10(binWidth))) + (binWidth >= 1 ? 1 : 0);
      const double scale = std::pow(10.0, k);
      const double scaled = binWidth / scale;
      const double nice[] = {0.1, 0.2, 0.25, 0.5};
      double best = nice[0];
      for (double candidate : nice) {
        if (std::fabs(candidate - scaled) <= std::fabs(best - scaled)) best = candidate;  // a later one wins a tie
      }
      // The nice width and the multiple of it below the data as the decimals they are
      // (0.2 x 0.1 is 0.020000000000000004, and 50 of it 1.0000000000000002).
      binWidth = RoundSignificant(best * scale, 15);
      firstStart = DecimalEdge(RoundDownToMultiple(x0, binWidth), binWidth);
      binCount = static_cast<int32_t>(std::ceil(BinsIn(RoundedDifference(values->maximum, firstStart), binWidth)));
    }
  }
  if (binCount < 1) binCount = 1;
  binStarts.SetSize(binCount);
  for (int32_t i = 0; i < binCount; ++i) binStarts[i] = BinStart(firstStart, i, binWidth);
  counts.SetSizeZeroed(0);
  counts.SetSizeZeroed(binCount);
}

double FrequencyHistogram::UpperEdge() const { return BinStart(firstStart, binCount, binWidth); }

void FrequencyHistogram::SetData(Descriptives* descriptives, double start, double end, double width, bool rotated) {
  leaveXAxis = 1;
  leaveYAxis = 1;
  keepYBounds = 1;
  values = descriptives;
  fittedX.RemoveAll();
  fittedY.RemoveAll();
  ComputeBins(start, end, width);

  DescriptiveValues* cells = values->GetValues();
  double t = 0;
  cells->Rewind();
  while (cells->Next(t)) {
    if (IsMissing(t)) continue;  // a missing cell has no bin
    int32_t bin = 0;
    if (binCount > 1) {
      // The quotient is kept in range before it becomes an integer; a value below the first
      // start counts in the first bin, one beyond the last start in the last. The edges
      // then settle the bin, each taking the values within the fuzz below it.
      const double j = std::floor((t - firstStart) / binWidth);
      bin = static_cast<int32_t>(Clamp(j, 0.0, static_cast<double>(binCount - 1)));
      const double fuzz = kEdgeFuzz * binWidth;
      while (bin < binCount - 1 && t >= binStarts[bin + 1] - fuzz) ++bin;
      while (bin > 0 && t < binStarts[bin] - fuzz) --bin;
    }
    ++counts[bin];
  }

  values->Update(kDescCounts | kDescMean | kDescSD);
  // Equal values (or a spread that overflowed) have no normal curve.
  if (IsMissing(values->sd) || !(values->sd > 0)) return;
  for (int32_t j = 0; j <= binCount; ++j) {
    const double edge = j < binCount ? binStarts[j] : UpperEdge();
    const double fitted = NormalDensity(edge, values->mean, values->sd) * values->n * binWidth;
    const double position = rotated ? j : j + 0.5;
    fittedX.Add(rotated ? fitted : position);
    fittedY.Add(rotated ? position : fitted);
  }
}

// ---- BoxPlot -----------------------------------------------------------------------------

const Results::Field* const* BoxPlot::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Chart::GetFields(), [this] {
    // Each line record's arrays and its series, in series order.
    static Field p1(Field::DoubleArray(kLineXLabel + kLabelPercentiles, this, &percentiles.x, kRequestAll, 0));
    static Field p2(Field::DoubleArray(kLineYLabel + kLabelPercentiles, this, &percentiles.y, kRequestAll, 0));
    static Field p(Field::Series(1, kLabelPercentiles, p1, p2, kSeriesSegments));
    static Field w1(Field::DoubleArray(kLineXLabel + kLabelWhiskers, this, &whiskers.x, kRequestAll, 0));
    static Field w2(Field::DoubleArray(kLineYLabel + kLabelWhiskers, this, &whiskers.y, kRequestAll, 0));
    static Field w(Field::Series(2, kLabelWhiskers, w1, w2, kSeriesSegments));
    static Field s1(Field::DoubleArray(kLineXLabel + kLabelSDLine, this, &sdLine.x, kRequestAll, 0));
    static Field s2(Field::DoubleArray(kLineYLabel + kLabelSDLine, this, &sdLine.y, kRequestAll, 0));
    static Field s(Field::Series(3, kLabelSDLine, s1, s2, kSeriesSegments));
    static Field m1(Field::DoubleArray(kLineXLabel + kLabelMeanLine, this, &meanLine.x, kRequestAll, 0));
    static Field m2(Field::DoubleArray(kLineYLabel + kLabelMeanLine, this, &meanLine.y, kRequestAll, 0));
    static Field m(Field::Series(4, kLabelMeanLine, m1, m2, kSeriesSegments));
    static Field b1(Field::DoubleArray(kLineXLabel + kLabelBox, this, &box.x, kRequestAll, 0));
    static Field b2(Field::DoubleArray(kLineYLabel + kLabelBox, this, &box.y, kRequestAll, 0));
    static Field b(Field::Series(5, kLabelBox, b1, b2, kSeriesSegments));
    static Field d1(Field::DoubleArray(kLineXLabel + kLabelMedianLine, this, &medianLine.x, kRequestAll, 0));
    static Field d2(Field::DoubleArray(kLineYLabel + kLabelMedianLine, this, &medianLine.y, kRequestAll, 0));
    static Field d(Field::Series(6, kLabelMedianLine, d1, d2, kSeriesSegments));
    static Field n1(Field::DoubleArray(kLabelNearX, this, &nearOutliers, kRequestAll, 0));
    static Field n2(Field::DoubleArray(kLabelNearY, this, &nearPositions, kRequestAll, 0));
    static Field near(Field::Series(7, kLabelOutliers, n1, n2, kSeriesPlain));
    static Field f1(Field::DoubleArray(kLabelFarX, this, &farOutliers, kRequestAll, 0));
    static Field f2(Field::DoubleArray(kLabelFarY, this, &farPositions, kRequestAll, 0));
    static Field far(Field::Series(8, kLabelFarOutliers, f1, f2, kSeriesPlain));
  });
}

void BoxPlot::Compute(Descriptives* descriptives, float level, float percent) {
  leaveXAxis = 1;
  leaveYAxis = 1;
  values = descriptives;
  for (ChartLine* line : {&percentiles, &whiskers, &meanLine, &sdLine, &box, &medianLine}) line->Clear();
  for (CDynArrayOf<double>* list : {&nearOutliers, &farOutliers, &nearPositions, &farPositions}) list->RemoveAll();
  values->Update(0x4A);

  q1 = values->Percentile(25, 0, 0);
  median = values->median;
  q3 = values->Percentile(75, 0, 0);
  medianCI.Set(values->PercentileInterval(50, level, 0));
  medianCI.level = level;
  iqr = q3 - q1;
  const double innerLow = q1 - 1.5 * iqr;
  const double innerHigh = q3 + 1.5 * iqr;
  const double outerLow = q1 - 3 * iqr;
  const double outerHigh = q3 + 3 * iqr;

  // The sorted values upward from the smallest, then downward from the largest.
  const int32_t first = static_cast<int32_t>(IsMissing(values->missing) ? 0 : values->missing);
  const int32_t n = values->n;
  lowerWhisker = upperWhisker = theMissingValue;
  if (!IsMissing(iqr)) {
    for (int32_t i = 0; i < n; ++i) {
      double t = 0;
      values->GetValues()->CopyValues(first + i, 1, &t);
      if (t < innerLow) {
        (t < outerLow ? farOutliers : nearOutliers).Add(t);
        continue;
      }
      if (t <= q1) lowerWhisker = t;
      break;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      double t = 0;
      values->GetValues()->CopyValues(first + i, 1, &t);
      if (t > innerHigh) {
        (t > outerHigh ? farOutliers : nearOutliers).Add(t);
        continue;
      }
      if (t >= q3) upperWhisker = t;
      break;
    }
  }

  if (percent != 0) {
    percentileLow = values->Percentile(percent, 0, 0);
    percentileHigh = values->Percentile(100 - percent, 0, 0);
    if (!IsMissing(percentileLow)) {
      percentiles.StartSegment(percentileLow, 0.4);
      percentiles.AddPoint(percentileLow, 0.6);
      percentiles.StartSegment(percentileHigh, 0.4);
      percentiles.AddPoint(percentileHigh, 0.6);
    }
    normalLow = values->Percentile(percent, 1, 0);
    normalHigh = values->Percentile(100 - percent, 1, 0);
    sdLine.StartSegment(normalLow, 0.99);
    sdLine.AddPoint(normalLow, 0.95);
    sdLine.AddPoint(normalHigh, 0.95);
    sdLine.AddPoint(normalHigh, 0.99);
  }

  values->Update(kDescSpread);
  // No mean diamond for an SE that is zero on the values' own scale (a constant).
  if (!IsNearlyZero(values->sd, SpreadScale(values->mean, values->sd, n)) && !IsMissing(values->se)) {
    meanCI.Set(
        StudentTInterval(AlphaOfLevel(level, LevelPrecision::Double), values->mean, values->se, n - 1, TwoSided));
    meanCI.level = level;
    const double mean = values->mean;
    meanLine.StartSegment(mean, 0.9);
    meanLine.AddPoint(meanCI.Lower(), 0.95);
    meanLine.AddPoint(mean, 1.0);
    meanLine.AddPoint(meanCI.Upper(), 0.95);
    meanLine.AddPoint(mean, 0.9);
    meanLine.AddPoint(mean, 1.0);
  }

  if (!IsMissing(lowerWhisker) && !IsMissing(q1)) {
    whiskers.StartSegment(lowerWhisker, 0.5);
    whiskers.AddPoint(q1, 0.5);
  }
  if (!IsMissing(q3) && !IsMissing(upperWhisker)) {
    whiskers.StartSegment(q3, 0.5);
    whiskers.AddPoint(upperWhisker, 0.5);
  }

  const bool notched = IsNotched();
  const double top = notched ? 0.6 : 0.65;
  const double bottom = notched ? 0.4 : 0.35;
  box.StartSegment(median, top);
  if (notched) box.AddPoint(medianCI.Lower(), 0.65);
  box.AddPoint(q1, 0.65);
  box.AddPoint(q1, 0.35);
  if (notched) box.AddPoint(medianCI.Lower(), 0.35);
  box.AddPoint(median, bottom);
  if (notched) box.AddPoint(medianCI.Upper(), 0.35);
  box.AddPoint(q3, 0.35);
  box.AddPoint(q3, 0.65);
  if (notched) box.AddPoint(medianCI.Upper(), 0.65);
  box.AddPoint(median, top);
  medianLine.StartSegment(median, bottom);
  medianLine.AddPoint(median, top);

  for (int32_t i = 0; i < nearOutliers.GetSize(); ++i) nearPositions.Add(0.5);
  for (int32_t i = 0; i < farOutliers.GetSize(); ++i) farPositions.Add(0.5);
}
