// Chart data: what a test's chart shows, as arrays described by the chart's field table,
// plus a few axis settings. A chart knows nothing of Excel: the report writer writes the
// series into names that the template's chart refers to, scales the axes from the settings
// and calls the test back. Lines and shapes (box plots, limit lines, fitted curves) are
// XY series of line records whose segments the report writer separates.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "numerics/missing.h"
#include "tests/descriptives.h"
#include "tests/results.h"
#include "tests/value_records.h"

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
  // The name of the series of label id; the label's text here.
  virtual void SeriesName(CStr& out, int32_t labelId);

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

  // The bins and counts of the values, and the normal curve over them. start, end and
  // width may be missing (taken from the data).
  void SetData(Descriptives* values, double start, double end, double width, bool rotated);
  // The bins alone.
  void ComputeBins(double start, double end, double width);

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

  bool IsNotched() const { return !IsMissing(medianCI.Lower()) && !IsMissing(medianCI.Upper()); }
};
