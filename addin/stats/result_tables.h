// Result tables: one row per group or per variable, each column a growable array.
// TableNs (names and n) and the tables derived from it, and TableCoefficients of the
// regression. Tests embed them and show them through a nested field.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "stats/results.h"
#include "stats/string_array.h"
#include "stats/value_records.h"

class Variables;

class TableNs : public Results {
 public:
  TableNs() = default;

  const Field* const* GetFields() const override;
  // The table's name followed by the label.
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableNs)); }

  // The name becomes the common part of the variables' names, row i's name the name of
  // variable i without it.
  void SetNames(const Variables& variables);

  // Row names and counts to rows elements (new names empty, new counts 0); the zero
  // count becomes 0.
  virtual void SetSize(int32_t rows);

  CStr name;
  CStrArray rowNames;
  CDynArrayOf<int32_t> n;
  int32_t zeroCount = 0;
};

class TableRanks : public TableNs {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableRanks)); }
  void SetSize(int32_t rows) override;
  // Mean rank = rank sum / n for every row.
  void ComputeMeanRanks();

  CDynArrayOf<double> rankSums;
  CDynArrayOf<double> meanRanks;
  CDynArrayOf<double> u;
};

class TablePairedNs : public TableNs {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TablePairedNs)); }
};

class TablePairedRanks : public TableRanks {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TablePairedRanks)); }
};

class TableDescriptives : public TableNs {
 public:
  // One row per variable with its n, mean, SD and SE; the name is the common part of all
  // but the last trailing variables' names, and those rows take the full names. Answers
  // the total n.
  int32_t SetFromVariables(const Variables& variables, int32_t trailing);

  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableDescriptives)); }
  void SetSize(int32_t rows) override;

  CDynArrayOf<double> mean;
  CDynArrayOf<double> sd;
  CDynArrayOf<double> se;
};

class TableMedians : public TableNs {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableMedians)); }
  void SetSize(int32_t rows) override;

  CDynArrayOf<double> column1;
  CDynArrayOf<double> column2;
  CDynArrayOf<double> column3;
};

class TableCategories : public TableNs {
 public:
  const Field* const* GetFields() const override;
  // The captions for the two count columns, the name and label for the group names,
  // empty for every other field.
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableCategories)); }
  void SetSize(int32_t rows) override;

  CStr caption0;
  CStr caption1;
  CDynArrayOf<double> counts0;
  CDynArrayOf<double> counts1;
};

class TableCoefficients : public Results {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableCoefficients)); }
  void SetSize(int32_t rows);

  CStrArray terms;
  CDynArrayOf<double> coefficients;
  CDynArrayOf<double> se;
  CDynArrayOf<double> t;
  CDynArrayOf<double> p;
  ARRAY_CI ci;
};
