// The runs test of a dichotomous variable's order and the paired sign and Wilcoxon
// signed-ranks tests of two repeated measures, with the median difference and its
// interval for continuous data.
#pragma once

#include <cstdint>

#include "foundation/refcount.h"
#include "numerics/distributions.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

class Variable;

// The order statistic at 0-based position k among the n(n + 1)/2 Walsh averages
// (d_i + d_j)/2, i <= j, of n ascending values, found without forming the averages:
// memory stays linear in n. k must lie in 0 .. n(n + 1)/2 - 1.
double WalshOrderStatistic(const double* sorted, int32_t n, int64_t k);
// The median of the Walsh averages as the empirical 50th percentile takes it from the
// sorted averages; missing for fewer than 2 averages.
double WalshMedian(const double* sorted, int32_t n);
// Positions among the sorted Walsh averages become the averages there, as
// CI::PositionsToValues does on the formed averages.
void WalshPositionsToValues(const double* sorted, int32_t n, Interval& interval);

class RunsTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> variable;
  N n;
  TableNs table;
  int32_t runs = 0;
  P p;
};

class SignTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> variable1;
  CRefPtr<Variable> variable2;
  N n;
  TablePairedNs table;
  double difference = theMissingValue;
  CI ci;
  int32_t sign = 0;
  P p;
};

class WilcoxonSignedRanksTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> variable1;
  CRefPtr<Variable> variable2;
  N n;
  TablePairedRanks table;
  double difference = theMissingValue;
  CI ci;
  double w = theMissingValue;
  P p;
};
