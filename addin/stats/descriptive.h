// The descriptive tests: summary descriptives of one continuous variable (moments, means,
// percentiles, intervals of mean and median, a histogram, a percentile plot and an
// embedded normality test), of one categorical variable (frequencies, mode, bar chart),
// and comparative descriptives of several variables or the groups of one, with box plots.
// They size and scale their report charts once the report writer has made them.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "numerics/missing.h"
#include "stats/chart_data.h"
#include "stats/descriptives.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/normality.h"
#include "stats/value_records.h"

class Variable;
class Variables;

class SummaryDescriptives : public Test {
 public:
  // The percentile-plot options; the percentile p each one plots.
  enum : int32_t { Plot99 = 0, Plot95 = 1, Plot90 = 2, Plot80 = 3, PlotNone = 4 };
  static double PlotPercent(int32_t option);

  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;
  // The histogram 170 x 160 at its own left edge; the percentile plot and the normal
  // probability plot share its x scale and width.
  void FormatCharts() override;

  CRefPtr<Variable> variable;
  int32_t percentilePlot = Plot95;
  int32_t normality = NormalityTest::ShapiroWilk;
  float level = static_cast<float>(theMissingValue);
  N n;
  double sum = theMissingValue;
  double ss = theMissingValue;
  double se = theMissingValue;
  double sd = theMissingValue;
  double variance = theMissingValue;
  double cv = theMissingValue;
  VCI mean;
  VCI median;
  Descriptives::Moment skewness;
  Descriptives::Moment kurtosis;
  double meanDeviation = theMissingValue;
  double rootMeanSquare = theMissingValue;
  double triMean = theMissingValue;
  double geometricMean = theMissingValue;
  double harmonicMean = theMissingValue;
  double mode = theMissingValue;
  double minimum = theMissingValue;
  double maximum = theMissingValue;
  double range = theMissingValue;
  double iqr = theMissingValue;
  CDynArrayOf<float> percentileLevels;
  CDynArrayOf<double> percentiles;
  FrequencyHistogram histogram;
  BoxPlot percentilePlotChart;
  NormalityTest normalityTest;
};

class SummaryDescriptivesCategorical : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;
  // The bar chart min(32 x groups, 480) wide and 200 high.
  void FormatCharts() override;

  CRefPtr<Variable> variable;
  int32_t groups = 0;
  N n;
  TableNs table;
  CStr mode;
  BarChart barChart;
};

class ComparativeDescriptives : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;
  // The box plots min(80 x groups, 480) wide and 200 high.
  void FormatCharts() override;

  // One variable per group once calculated; the variables the user chose.
  CRefPtr<Variables> data;
  CRefPtr<Variables> chosen;
  // The factor that split the chosen variables into groups; null when none did.
  CRefPtr<Variable> factor;
  float level = static_cast<float>(theMissingValue);
  TableNs table;
  CDynArrayOf<int32_t> n;
  CDynArrayOf<double> se;
  CDynArrayOf<double> sd;
  CDynArrayOf<double> means;
  CDynArrayOf<double> medians;
  ARRAY_CI meanIntervals;
  ARRAY_CI medianIntervals;
  CDynArrayOf<double> iqr;
  CDynArrayOf<double> range;
  BoxPlots boxPlots;
};
