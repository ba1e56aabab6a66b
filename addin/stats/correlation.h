// Tests of association between two paired variables: Pearson's product-moment r with a
// Fisher-z interval, Spearman's rank correlation with tie-corrected sums of squares, and
// Kendall's tau (exact p for up to 10 pairs, normal approximation above).
#pragma once

#include <cstdint>

#include "foundation/refcount.h"
#include "stats/chart_data.h"
#include "stats/descriptives.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

class Variable;

class PearsonCorrelation : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> x;
  CRefPtr<Variable> y;
  CRefPtr<CoDescriptives> paired;
  N n;
  double r = theMissingValue;
  CI ci;
  P p;
  ChartXYscatter scatter;
};

class SpearmanCorrelation : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> x;
  CRefPtr<Variable> y;
  N n;
  double rs = theMissingValue;
  CI ci;
  P p;
  ChartXYscatter scatter;
};

class KendallCorrelation : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> x;
  CRefPtr<Variable> y;
  N n;
  double tau = theMissingValue;
  P p;
  ChartXYscatter scatter;
};
