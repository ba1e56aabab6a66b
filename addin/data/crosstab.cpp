// Crosstab and ContingencyTable.
#include "data/crosstab.h"

#include "data/categories.h"
#include "data/datacache.h"
#include "data/dataset.h"
#include "foundation/stdexception.h"

// ---- Crosstab -------------------------------------------------------------------------

void Crosstab::Update() {
  // The cell count is the product of the factors' group counts (3 and 4 groups give 12 cells).
  // Rows kept and the change mark move only when that count differs from the last one seen.
  // m_cells starts at -1, so the first call always publishes.
  const int32_t cells = GetCellCount();
  if (cells == m_cells) return;
  m_cells = cells;
  SetRowsKept(cells);
  MarkChanged();
}

// Each new factor goes last, so it varies slowest in the cell index, and Update resizes the grid
// at once.
void Crosstab::AddFactor(SplitBy* split) {
  m_factors.Add(split);
  Update();
}

void Crosstab::AddFactorForVariable(Variable* variable) {
  // The categories are found while the column is read.
  variable->HasChanged();
  CRefPtr<SplitBy> split = new SplitBy();
  split->SetVariable(variable->GetSource());
  // An ordinal column's category without a value (a label typed into it) reads as missing,
  // like the missing category: its rows belong to no cell and count as excluded.
  const bool ordinal = CValueType(variable->GetSource()->GetType()).GetBase() == TypeOrdinal;
  if (Categories* categories = split->GetCategories()) {
    for (int32_t i = 0; i < categories->GetCount(); ++i) {
      Category* category = categories->GetAt(i);
      // Code 0 is the missing category, whose rows read as missing, so it never becomes a group.
      // Groups follow the categories' own order.
      if (category->GetCode() != 0 && (!ordinal || category->HasValue())) split->AddGroup(category);
    }
  }
  AddFactor(split);
}

Criteria::SplitBy* Crosstab::GetRowFactor() const {
  const int32_t factors = GetFactorCount();
  if (factors == 0) return nullptr;
  // With two or more factors the row factor is factor 1. With one factor, that factor serves as
  // the rows and there is no column factor.
  return GetFactor(factors >= 2 ? 1 : 0);
}

Criteria::SplitBy* Crosstab::GetColumnFactor() const { return GetFactorCount() >= 2 ? GetFactor(0) : nullptr; }

int32_t Crosstab::GetRowCount() const {
  const SplitBy* factor = GetRowFactor();
  // Without a factor the table counts as one row (and one column), matching the cell count of 1
  // for an empty product.
  return factor ? factor->GetGroupCount() : 1;
}

int32_t Crosstab::GetColumnCount() const {
  const SplitBy* factor = GetColumnFactor();
  return factor ? factor->GetGroupCount() : 1;
}

int32_t Crosstab::GetCellCount() const {
  // The product is kept in 64 bits, so a grid past 2^31 - 1 cells is refused with a memory
  // exception instead of wrapping. A factor with no groups makes the count 0.
  int64_t cells = 1;
  for (int32_t i = 0; i < GetFactorCount(); ++i) {
    cells *= GetFactor(i)->GetGroupCount();
    if (cells > INT32_MAX) ThrowMemoryException();
  }
  return static_cast<int32_t>(cells);
}

int32_t Crosstab::CellIndex(const RowCursor::Column* const* columns) const {
  // The index is mixed-radix. With a column factor of 3 groups and a row factor of 2, column
  // position 2 and row position 1 give 2 + 1 x 3 = 5.
  int32_t cell = 0;
  int32_t weight = 1;
  for (int32_t i = 0; i < GetFactorCount(); ++i) {
    const SplitBy* factor = GetFactor(i);
    const int32_t position = factor->GroupOf(columns[i]->GetCode());
    // A category that is no selected group puts the row in no cell (adding -1 x the
    // weight would land it in a neighbouring one).
    if (position < 0 || position >= factor->GetGroupCount()) return -1;
    cell += position * weight;
    weight *= factor->GetGroupCount();
  }
  return cell;
}

CStr Crosstab::GetCellLabel(int32_t row, int32_t column, const char* separator) const {
  CStr label;
  const SplitBy* rowFactor = GetRowFactor();
  // The row label is taken only for an index within the selected list, so a fixed group count
  // larger than the selection leaves that part empty.
  if (row >= 0 && rowFactor && row < rowFactor->GetSelectedCount()) label = rowFactor->GetGroup(row)->GetLabel();
  const SplitBy* columnFactor = GetColumnFactor();
  if (columnFactor && column >= 0) {
    // The separator is written whenever a column is asked for and a row label exists, even when
    // the column index has no selected group and no label follows.
    if (!label.IsEmpty()) label += separator ? separator : " - ";
    if (column < columnFactor->GetSelectedCount()) label += columnFactor->GetGroup(column)->GetLabel();
  }
  return label;
}

Crosstab::CellIterator::CellIterator(const Crosstab& crosstab)
    : m_columns(crosstab.GetColumnCount()), m_cells(crosstab.GetCellCount()) {}

// Starting from cell -1 and column -1, the first call lands on cell 0, column 0, row 0. With 2
// columns the next calls give (row 0, column 1), (row 1, column 0), (row 1, column 1).
bool Crosstab::CellIterator::Next() {
  if (cell + 1 >= m_cells) return false;
  ++cell;
  if (++column >= m_columns) {
    column = 0;
    if (cell > 0) ++row;
  }
  return true;
}

// ---- ContingencyTable -----------------------------------------------------------------

namespace {

// Message id raised when the counts add up beyond the 32-bit range.
enum : uint32_t { kMessageCountsBeyondLimit = 150 };

}  // namespace

ContingencyTable::ContingencyTable(Variable* rowVariable, Variable* columnVariable) : m_crosstab(new Crosstab()) {
  // Adding the column variable first makes it factor 0, so columns vary fastest and the row
  // variable becomes factor 1.
  if (columnVariable) m_crosstab->AddFactorForVariable(columnVariable);
  m_crosstab->AddFactorForVariable(rowVariable);
}

ContingencyTable::~ContingencyTable() = default;

void ContingencyTable::Count(Criteria* criteria) { CountRows(nullptr, criteria); }

// The weights variable brings its own criteria, so the factors are read under the same row
// selection as the counts.
void ContingencyTable::CountFrom(Variable* weights) { CountRows(weights, weights->GetCriteria()); }

void ContingencyTable::CountRows(Variable* weights, Criteria* criteria) {
  // Once m_count exists, whether created here or by GetCountVariable, the call does nothing, so a
  // table is counted at most once.
  if (m_count) return;
  const int32_t factors = m_crosstab->GetFactorCount();
  CRefPtr<Variables> factorVariables = new Variables();
  for (int32_t i = 0; i < factors; ++i) {
    // Each factor's column is read as a variable under the caller's criteria, in factor order,
    // which is the order CellIndex expects.
    factorVariables->List().Add(Variable::Create(m_crosstab->GetFactor(i)->GetSource(), criteria));
  }
  CRefPtr<Variable> weightsRead;
  if (weights) {
    m_weights = weights;
    m_nVariable = nullptr;
    CRefPtr<Variables> self = new Variables(weights);
    // For weighted rows, the weights are read through the first member of the Paired list of a
    // one-variable list; the factors stay unpaired and there is no N variable.
    weightsRead = self->Paired()->GetAt(0);
  } else {
    // For raw rows, the factor variables are replaced by their Paired list, and its first member
    // becomes the N variable whose valid count GetN reports.
    factorVariables = factorVariables->Paired();
    m_weights = nullptr;
    m_nVariable = factorVariables->GetSize() > 0 ? factorVariables->GetAt(0) : nullptr;
  }

  Variable* counts = GetCountVariable();
  DataCache* cache = counts->GetCache();
  const int32_t cells = m_crosstab->GetCellCount();
  CDynArrayOf<int64_t> sums;
  // There is one zeroed 64-bit sum per cell, so weighted rows can add up past 32 bits before the
  // check below catches it.
  sums.SetSizeZeroed(cells);

  RowCursor cursor(RowCursor::Forward, 0, -1);
  RowCursor::ColumnList columns(&cursor, *factorVariables, DataMap::AccessRead);
  CDynArrayOf<const RowCursor::Column*> factorColumns;
  for (int32_t i = 0; i < columns.GetSize(); ++i) factorColumns.Add(columns[i]);
  RowCursor::Column* weightColumn = nullptr;
  if (weightsRead) weightColumn = new RowCursor::Column(&cursor, weightsRead, DataMap::AccessRead);
  try {
    while (cursor.Next()) {
      const int32_t cell = m_crosstab->CellIndex(factorColumns.GetData());
      // Rows outside every cell (a missing or unselected category) are skipped. A weighted row
      // adds its weight; a raw one adds 1.
      if (cell < 0 || cell >= cells) continue;
      sums[cell] += weightColumn ? weightColumn->GetLong() : 1;
    }
  } catch (...) {
    delete weightColumn;
    throw;
  }
  delete weightColumn;

  // Every count, total and n is a 32-bit integer: a table whose counts add up beyond one is
  // refused rather than shown clamped or wrapped. The grand total bounds every cell and margin.
  int64_t total = 0;
  // The running total is checked after each cell, so counting stops at the first overflow. Every
  // cell and margin is at most the total, so no later narrowing to 32 bits can overflow.
  for (int32_t cell = 0; cell < cells; ++cell) {
    total += sums[cell];
    if (total > INT32_MAX) CStdException::ThrowId(kMessageCountsBeyondLimit);
  }
  // Only cells the cache holds are written. MarkChanged then tells its readers that the counts
  // moved.
  for (int32_t cell = 0; cell < cells && cell < cache->GetRowCount(); ++cell)
    *static_cast<int32_t*>(cache->GetAt(cell)) = static_cast<int32_t>(sums[cell]);
  cache->MarkChanged();
}

Variable* ContingencyTable::GetCountVariable() {
  if (!m_count) {
    // Refreshing the crosstab first brings its cell count and rows kept up to date, so the new
    // variable is sized to the current grid.
    m_crosstab->Refresh();
    m_count = CreateVariable(m_crosstab, TypeLong, nullptr, CStr::Load(IDS_COUNT), nullptr);
    m_count->HasChanged();  // sized to the cells, all 0
    m_count->GetCache()->MarkChanged();
  }
  return m_count;
}

int32_t ContingencyTable::GetCount(int32_t cell) {
  const DataCache* cache = GetCountVariable()->GetCache();
  if (cell < 0 || cell >= cache->GetRowCount()) return 0;
  return *static_cast<const int32_t*>(cache->GetAt(cell));
}

void ContingencyTable::CountCells() {
  // Totals are computed once, and a non-empty column-total array marks them done. GetCount may
  // create the count variable on the way.
  if (m_columnTotals.GetSize() > 0) return;
  m_columnTotals.SetSizeZeroed(GetColumnCount());
  m_rowTotals.SetSizeZeroed(GetRowCount());
  m_grandTotal = 0;
  Crosstab::CellIterator cells(*m_crosstab);
  while (cells.Next()) {
    // Each count goes to its column total, its row total and the grand total. For example, cell 5
    // of a 3-column grid adds to column 2 and row 1.
    const double count = GetCount(cells.cell);
    m_columnTotals[cells.column] += count;
    m_rowTotals[cells.row] += count;
    m_grandTotal += count;
  }
}

Variable* ContingencyTable::GetExpected() {
  if (m_expected) return m_expected;
  Variable* counts = GetCountVariable();
  CStr name = CStr::FormatMessage(IDS_EXPECTED, "%s", counts->GetSource()->GetName().c_str());
  m_expected = CreateVariable(m_crosstab, TypeContinuous, counts->GetSource()->PeekCategories(), name, nullptr);
  m_expected->HasChanged();
  CountCells();
  DataCache* cache = m_expected->GetCache();
  Crosstab::CellIterator cells(*m_crosstab);
  // Each cell gets row total x column total / grand total; for example, 30 x 40 / 100 = 12. The
  // loop stops if the cache holds fewer rows than cells.
  while (cells.Next()) {
    if (cells.cell >= cache->GetRowCount()) break;
    // No guard: a zero margin gives expected counts of 0, which the chi-square test
    // reports.
    const double expected = m_rowTotals[cells.row] * m_columnTotals[cells.column] / m_grandTotal;
    *static_cast<double*>(cache->GetAt(cells.cell)) = expected;
  }
  cache->MarkChanged();
  return m_expected;
}

double ContingencyTable::GetExpectedAt(int32_t cell) {
  const DataCache* cache = GetExpected()->GetCache();
  // Out-of-range cells answer the missing value rather than 0, so they cannot pass for an expected
  // count.
  if (cell < 0 || cell >= cache->GetRowCount()) return theMissingValue;
  return *static_cast<const double*>(cache->GetAt(cell));
}

ContingencyN ContingencyTable::GetN() {
  ContingencyN result;
  // For raw data, n is the N variable's valid count after refreshing it, and excludedMissing is
  // its criteria's missing count. A variable without criteria reports 0 excluded.
  if (m_nVariable) {
    m_nVariable->HasChanged();
    result.n = m_nVariable->GetCount();
    const Criteria* criteria = m_nVariable->GetCriteria();
    result.excludedMissing = criteria ? criteria->GetMissingCount() : 0;
    return result;
  }
  // For weighted data, n is the grand total, which CountRows kept within 32 bits, and nothing is
  // reported excluded.
  CountCells();
  result.n = static_cast<int32_t>(m_grandTotal);
  return result;
}

bool ContingencyTable::Is2x2() const {
  // Needs exactly two factors of two groups each, so a single factor never qualifies.
  return m_crosstab->GetFactorCount() == 2 && m_crosstab->GetFactor(0)->GetGroupCount() == 2 &&
         m_crosstab->GetFactor(1)->GetGroupCount() == 2;
}

double ContingencyTable::Get2x2(double& a, double& b, double& c, double& d) {
  // With 2 columns the index is column + 2 x row, so cells 0, 2, 1, 3 are (r0,c0), (r1,c0),
  // (r0,c1), (r1,c1). That puts a and b in the first column and c and d in the second.
  a = GetCount(0);
  b = GetCount(2);
  c = GetCount(1);
  d = GetCount(3);
  return a + b + c + d;
}
