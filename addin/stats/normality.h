// The normality test of one continuous variable (Shapiro-Wilk, Anderson-Darling or
// Kolmogorov-Smirnov with Lilliefors' p-values, or none when another test embeds it for
// its plot) and its normal probability plot.
#pragma once

#include <cstdint>

#include "data/value.h"
#include "foundation/refcount.h"
#include "stats/chart_data.h"
#include "stats/descriptives.h"
#include "stats/stat_test.h"

class Variable;

class NormalProbabilityPlot : public Chart {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(NormalProbabilityPlot)); }
  // X's name; no y title.
  void AxisTitles(CStr& xTitle, CStr& yTitle) override;

  // The plot of the sorted variable with the descriptives' mean, SD, minimum and maximum.
  void Compute(Variable* sorted, Descriptives* descriptives);

  CRefPtr<Variable> x;
  CRefPtr<Variable> quantile;
  double lowest = 0;
  double highest = 0;
  CDynArrayOf<double> lineX;
  CDynArrayOf<double> lineY;
};

class NormalityTest : public Test {
 public:
  enum : int32_t { ShapiroWilk = 0, AndersonDarling = 1, KolmogorovSmirnov = 2, None = 3 };

  const Field* const* GetFields() const override;
  // The method's name before the label.
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> variable;
  CRefPtr<Descriptives> descriptives;
  int32_t n = 0;
  double mean = theMissingValue;
  double sd = theMissingValue;
  Descriptives::Moment skewness;
  Descriptives::Moment kurtosis;
  int32_t method = ShapiroWilk;
  double t = theMissingValue;
  CValue p;
  NormalProbabilityPlot plot;
};
