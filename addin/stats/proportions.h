// Tests on counts of categories: the binomial test of one dichotomous variable, the Fisher
// exact and McNemar change tests of a 2 x 2 table with their point estimates, the
// chi-square test of an r x c table and the Cochran Q test of dichotomous repeated
// measures.
#pragma once

#include <cstdint>
#include <vector>

#include "data/crosstab.h"
#include "foundation/refcount.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

class Variable;
class Variables;

// The point estimate of the 2 x 2 tests and its kind.
class PointEstimate : public Results {
 public:
  enum : int32_t { Difference = 0, OddsRatio = 1, RelativeRisk = 2, None = 3 };

  const Field* const* GetFields() const override;
  // The kind's text followed by the label.
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(PointEstimate)); }

  int32_t kind = None;
  double value = theMissingValue;
};

class BinomialTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ContingencyTable> table;
  double proportion = theMissingValue;
  N n;
  double observed = theMissingValue;
  CI ci;
  P p;
};

class FisherExactTest : public Test {
 public:
  FisherExactTest() = default;
  // On a table made elsewhere.
  explicit FisherExactTest(ContingencyTable* given);
  // On the counts of a table made elsewhere (the median test's), row by row: A, B, C, D.
  FisherExactTest(double a, double b, double c, double d);

  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ContingencyTable> table;
  N n;
  PointEstimate estimate;
  CI ci;
  P p;

 private:
  double m_cells[4] = {0, 0, 0, 0};
};

class McNemarTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ContingencyTable> table;
  N n;
  PointEstimate estimate;
  CI ci;
  P p;
};

class ChiSquareTest : public Test {
 public:
  ChiSquareTest() = default;
  explicit ChiSquareTest(ContingencyTable* given);
  // On the counts of a table made elsewhere (the median test's), row by row.
  ChiSquareTest(std::vector<double> cells, int32_t rows, int32_t columns);

  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ContingencyTable> table;
  N n;
  double x2 = theMissingValue;
  P p;

 private:
  std::vector<double> m_cells;
  int32_t m_rows = 0;
  int32_t m_columns = 0;
};

class CochranQTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variables> variables;
  N n;
  TableCategories table;
  double q = theMissingValue;
  P p;
};
