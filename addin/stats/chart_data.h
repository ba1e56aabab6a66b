// Chart data: what a test's chart shows, as arrays described by the chart's field table,
// plus a few axis settings. A chart knows nothing of Excel: the report writer writes the
// series into names that the template's chart refers to, scales the axes from the settings
// and calls the test back. Lines and shapes (box plots, limit lines, fitted curves) are
// XY series of line records whose segments the report writer separates.
#pragma once

#include <cstdint>

#include "data/variable.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "numerics/missing.h"
#include "stats/descriptives.h"
#include "stats/results.h"
#include "stats/string_array.h"
#include "stats/value_records.h"

// The Excel layer's handle of an embedded chart; the report writer makes it while it
// writes the chart, and the chart data object owns it from then on.
class XlChart;

// Series styles and options of chart fields.
enum : uint32_t {
  kSeriesPlain = 0x20000,
  kSeriesFrequency = 0x30000,
  kSeriesCategory = 0x10000,
  kSeriesSegments = 0xA0000,  // bit 0x80000: a line record of several segments
  kSeriesSpansAxis = 0x1000,
};
// Label words of a line record's arrays: they key marker paths and name no text.
constexpr int32_t kLineXLabel = 0x7000;
constexpr int32_t kLineYLabel = 0x8000;

class Chart : public Results {
 public:
  using HandleDestroyer = void (*)(XlChart*);

  Chart() = default;
  ~Chart() override;
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  // A chart is filled by its test: nothing to request or update.
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(Chart)); }
  // The axis titles; empty here.
  virtual void AxisTitles(CStr& xTitle, CStr& yTitle);
  // Whether an empty axis title clears the template's: true where the test names both axes
  // itself, so that the template's placeholder never stands for a title the data lack; false
  // here, where an empty title leaves the template's ("Frequency" over a histogram).
  virtual bool EmptyTitlesClear() const { return false; }
  // The name of the series of label id; the label's text here.
  virtual void SeriesName(CStr& out, int32_t labelId);
  // The points per segment of a series drawn from a line record of several segments
  // (style 0x80000), which the report writer needs to hide the joins; 0 here and for a
  // line of one segment.
  virtual int32_t PointStep(const Field& series);

  // Takes the handle the report writer made, with the function that destroys it (the
  // layer that knows the handle's type); the previous handle is destroyed.
  void SetHandle(XlChart* handle, HandleDestroyer destroy);
  XlChart* GetHandle() const { return m_handle; }

  double yMajorUnit = theMissingValue;
  uint8_t leaveXAxis = 0;
  uint8_t leaveYAxis = 0;
  uint8_t sameScale = 0;
  double xMinimum = theMissingValue;
  double xMaximum = theMissingValue;
  double yMinimum = theMissingValue;
  double yMaximum = theMissingValue;
  uint8_t keepYBounds = 0;

 private:
  XlChart* m_handle = nullptr;
  HandleDestroyer m_destroy = nullptr;
};

// One polyline series made of segments of equal length.
class ChartLine {
 public:
  ChartLine() = default;
  ChartLine(const ChartLine&) = delete;
  ChartLine& operator=(const ChartLine&) = delete;

  // Starts a new segment at (x, y); a segment that came before fixes the point step.
  void StartSegment(double x, double y);
  void AddPoint(double x, double y);
  void Clear();

  // The points per segment; 0 while there is one segment.
  int32_t GetPointStep() const { return m_step; }
  int32_t GetSize() const { return x.GetSize(); }

  CDynArrayOf<double, 32> x;
  CDynArrayOf<double, 32> y;

 private:
  int32_t m_count = 0;
  int32_t m_step = 0;
};

// A frequency histogram with a fitted normal curve.
class FrequencyHistogram : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(FrequencyHistogram)); }
  void SeriesName(CStr& out, int32_t labelId) override;

  // The bins and counts of the variable's values, and the normal curve over them. start,
  // end and width may be missing (taken from the data).
  void SetData(Variable* variable, double start, double end, double width, bool rotated);
  // The same over a descriptive object's values.
  void SetData(Descriptives* values, double start, double end, double width, bool rotated);
  // The bins alone.
  void ComputeBins(double start, double end, double width);
  // The end of the last bin, as the decimal it stands for like the bin starts.
  double UpperEdge() const;

  CRefPtr<Variable> variable;
  CRefPtr<Descriptives> values;
  int32_t binCount = 0;
  double binWidth = 0;
  double firstStart = theMissingValue;
  CDynArrayOf<double> binStarts;
  CDynArrayOf<double> fittedY;
  CDynArrayOf<double> fittedX;
  CDynArrayOf<int32_t> counts;
};

// The box plot of one variable: values along x, the box around y = 0.5.
class BoxPlot : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(BoxPlot)); }
  int32_t PointStep(const Field& series) override;

  void Compute(Variable* variable, float level, float percent);
  void Compute(Descriptives* values, float level, float percent);

  double lowerWhisker = theMissingValue;
  double q1 = theMissingValue;
  double median = theMissingValue;
  double q3 = theMissingValue;
  double upperWhisker = theMissingValue;
  double iqr = theMissingValue;
  double percentileLow = theMissingValue;
  double percentileHigh = theMissingValue;
  double normalLow = theMissingValue;
  double normalHigh = theMissingValue;
  CI medianCI;
  CI meanCI;
  ChartLine percentiles;
  ChartLine whiskers;
  ChartLine meanLine;
  ChartLine sdLine;
  ChartLine box;
  ChartLine medianLine;
  CDynArrayOf<double> nearOutliers;
  CDynArrayOf<double> farOutliers;
  CDynArrayOf<double> nearPositions;
  CDynArrayOf<double> farPositions;
  CRefPtr<Descriptives> values;
  CRefPtr<Variable> variable;

  bool IsNotched() const { return !IsMissing(medianCI.Lower()) && !IsMissing(medianCI.Upper()); }
};

// X against Y, each a variable written as numbers.
class ChartXYscatter : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(ChartXYscatter)); }
  // X's name and Y's name.
  void AxisTitles(CStr& xTitle, CStr& yTitle) override;
  void SetData(Variable* x, Variable* y);

  CRefPtr<Variable> x;
  CRefPtr<Variable> y;
};

// The scatter with the fitted line and its confidence and prediction bands; the
// regression fills the arrays.
class LineFitPlot : public ChartXYscatter {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(LineFitPlot)); }

  CDynArrayOf<double> lineX;
  CDynArrayOf<double> confidenceLower;
  CDynArrayOf<double> confidenceUpper;
  CDynArrayOf<double> predictionLower;
  CDynArrayOf<double> predictionUpper;
  CDynArrayOf<double> fittedY;
};

// Residuals against X with the mean and limit lines across the whole axis.
class BiasPlot : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(BiasPlot)); }
  int32_t PointStep(const Field& series) override;
  // X's name ("Mean of all methods" for a name that is exactly "Mean of "); no y title.
  void AxisTitles(CStr& xTitle, CStr& yTitle) override;
  // Holds X and the first (and second) Y; lines at a, b and c when given, and at zero.
  void SetData(Variable* x, const Variables& ys, double a, double b, double c);

  CRefPtr<Variable> x;
  CRefPtr<Variable> y;
  CRefPtr<Variable> y2;
  ChartLine limitB;
  ChartLine limitC;
  ChartLine meanLine;
  ChartLine zeroLine;
};

// The counts of a categorical variable's categories.
class BarChart : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(BarChart)); }
  // The variable's name and "Frequency".
  void AxisTitles(CStr& xTitle, CStr& yTitle) override;
  // The categories that occur (count above 0), in category order, with their counts.
  void SetData(Variable* variable);

  CRefPtr<Variable> variable;
  CRefPtrArray categories;
  CDynArrayOf<int32_t> counts;
};

// Box plots of groups side by side: groups along x at 1, 2, ..., values along y.
class BoxPlots : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(BoxPlots)); }
  int32_t PointStep(const Field& series) override;
  // The two titles the test stored; an empty one clears the template's.
  void AxisTitles(CStr& xTitle, CStr& yTitle) override;
  bool EmptyTitlesClear() const override { return true; }
  void SetData(const Variables& groups, float level, float percent);

  CStr xTitle;
  CStr yTitle;
  CStrArray groupNames;
  CRefPtr<Variables> groups;
  ChartLine medianLine;
  ChartLine meanLine;
  ChartLine sdLine;
  ChartLine box;
  ChartLine whiskers;
  CDynArrayOf<double> nearX;
  CDynArrayOf<double> nearY;
  CDynArrayOf<double> farX;
  CDynArrayOf<double> farY;
  CDynArrayOf<double> medians;
};
