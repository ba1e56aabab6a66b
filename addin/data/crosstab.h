// Cross tabulation (Crosstab) and contingency tables (ContingencyTable).
//
// A Crosstab is a kind of Criteria whose ordered factors (splits) divide the rows into
// a grid of cells, one per combination of selected groups; its rows are the cells.
// The cell index of group positions p0, p1, ... is p0 + c0 (p1 + c1 (p2 + ...)), ci
// being factor i's group count: factor 0 varies fastest. With two factors, factor 0 is
// the column factor and factor 1 the row factor; with one, it is the row factor.
//
// A ContingencyTable counts one or two categorical variables into such a grid, from raw
// rows (each counts 1) or from a contingency-table dataset (each row weighted by its
// count), and derives expected counts, totals and n.
#pragma once

#include <cstdint>

#include "data/criteria.h"
#include "data/rowcursor.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class Crosstab : public Criteria {
 public:
  Crosstab() = default;

  bool IsCrosstab() const override { return true; }
  // Number of cells = the product of the factors' group counts (1 without factor).
  void Update() override;

  void AddFactor(SplitBy* split);
  // A new split over the variable with every category selected but the missing one and, in
  // an ordinal column, those without a value (which read as missing).
  void AddFactorForVariable(Variable* variable);
  int32_t GetFactorCount() const { return m_factors.GetSize(); }
  SplitBy* GetFactor(int32_t i) const { return static_cast<SplitBy*>(m_factors.GetAt(i)); }
  // The row factor (factor 1 of two, else factor 0) and the column factor (null for
  // one factor).
  SplitBy* GetRowFactor() const;
  SplitBy* GetColumnFactor() const;
  int32_t GetRowCount() const;
  int32_t GetColumnCount() const;
  int32_t GetCellCount() const;

  // The cell of the cursor's current row; columns 0 to factor count - 1 are the
  // factors' variables in factor order. -1 when any factor's category is not a
  // selected group (missing included): such a row belongs to no cell.
  int32_t CellIndex(const RowCursor::Column* const* columns) const;
  // The row label (row index -1: none), then for two factors and a column index, the
  // separator (" - " by default, nothing after an empty row part) and the column label.
  CStr GetCellLabel(int32_t row, int32_t column, const char* separator = nullptr) const;

  // Visits every cell in index order: the column advances fastest.
  class CellIterator {
   public:
    explicit CellIterator(const Crosstab& crosstab);
    // Moves to the next cell; false after the last.
    bool Next();
    int32_t cell = -1;
    int32_t column = -1;
    int32_t row = 0;

   private:
    int32_t m_columns;
    int32_t m_cells;
  };

 private:
  CRefPtrArray m_factors;
  int32_t m_cells = -1;
};

// n of a contingency table and the cases its variable's criteria excluded.
struct ContingencyN {
  int32_t n = 0;
  int32_t excludedMissing = 0;
};

class ContingencyTable : public CRefCounted {
 public:
  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CRefCounted::IsOfType(tag); }

  // The column factor (when given) becomes factor 0, the row factor the last.
  ContingencyTable(Variable* rowVariable, Variable* columnVariable);
  ContingencyTable(const ContingencyTable&) = delete;
  ContingencyTable& operator=(const ContingencyTable&) = delete;
  ~ContingencyTable() override;

  Crosstab* GetCrosstab() const { return m_crosstab; }
  Criteria::SplitBy* GetRowFactor() const { return m_crosstab->GetRowFactor(); }
  Criteria::SplitBy* GetColumnFactor() const { return m_crosstab->GetColumnFactor(); }
  int32_t GetRowCount() const { return m_crosstab->GetRowCount(); }
  int32_t GetColumnCount() const { return m_crosstab->GetColumnCount(); }

  // Counts raw rows under criteria, each with weight 1 (once per table).
  void Count(Criteria* criteria);
  // Counts a contingency-table dataset, each row weighted by its count, under the
  // weights variable's own criteria (once per table).
  void CountFrom(Variable* weights);
  // Row, column and grand totals (once).
  void CountCells();
  // The long-typed counts over the cross tabulation, one row per cell; created (all 0)
  // when missing.
  Variable* GetCountVariable();
  // The expected counts (row total x column total / grand total), created once.
  Variable* GetExpected();
  // n: the N variable's valid rows (raw data), else the grand total.
  ContingencyN GetN();
  // The variable whose valid values give n (raw data only).
  Variable* GetNVariable() const { return m_nVariable; }
  Variable* GetWeights() const { return m_weights; }
  bool Is2x2() const;
  // Cells 0, 2, 1, 3 (row 1 column 1, row 2 column 1, row 1 column 2, row 2 column 2);
  // answers their sum.
  double Get2x2(double& a, double& b, double& c, double& d);

  // The count and expected count of a cell.
  int32_t GetCount(int32_t cell);
  double GetExpectedAt(int32_t cell);
  double GetGrandTotal() const { return m_grandTotal; }
  const CDynArrayOf<double>& GetColumnTotals() const { return m_columnTotals; }
  const CDynArrayOf<double>& GetRowTotals() const { return m_rowTotals; }

 private:
  void CountRows(Variable* weights, Criteria* criteria);

  CRefPtr<Variable> m_weights;
  CRefPtr<Crosstab> m_crosstab;
  CRefPtr<Variable> m_count;
  CRefPtr<Variable> m_expected;
  double m_grandTotal = 0;
  CDynArrayOf<double> m_columnTotals;
  CDynArrayOf<double> m_rowTotals;
  CRefPtr<Variable> m_nVariable;
};

enum : uint32_t {
  IDS_COUNT = 54,
  IDS_EXPECTED = 55,
};
