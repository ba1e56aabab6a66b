// RowCursor, its columns, VariableCursor.
#include "data/rowcursor.h"

#include "data/variable.h"
#include "xll/xlstatus.h"

// ---- Column ---------------------------------------------------------------------------

RowCursor::Column::Column(RowCursor* cursor, Variable* variable, int32_t access, int32_t wantedType) {
  Bind(cursor, variable, access, wantedType);
}

// Copying an unbound column (one without a map) leaves the copy unbound. Otherwise the copy builds
// its own map of the same variable, access and wanted type, and joins the same cursor as the
// original.
RowCursor::Column::Column(const Column& other) {
  if (other.m_map) {
    Bind(other.m_cursor, other.m_map->GetVariable(), other.m_map->GetAccess(), other.m_map->GetWantedType());
  }
}

// Leaving the cursor's list here keeps the cursor from holding a pointer to a deleted column. The
// cursor's own destructor clears m_cursor in any column that outlives it, so this test then skips
// the removal.
RowCursor::Column::~Column() {
  if (m_cursor) m_cursor->RemoveColumn(this);
}

void RowCursor::Column::Bind(RowCursor* cursor, Variable* variable, int32_t access, int32_t wantedType) {
  // Reading the column may fail (a bad cell, ESC): the column joins the cursor only
  // after it, so that a column whose construction failed is never left in the list.
  CRefPtr<DataMap> map = new DataMap(variable, wantedType, access);
  variable->HasChanged();
  m_map = map;
  // Rebinding to the cursor the column already has keeps its place in the list. A different cursor
  // takes the column from the old list and adds it to the new one.
  if (m_cursor != cursor) {
    if (m_cursor) m_cursor->RemoveColumn(this);
    m_cursor = cursor;
    if (cursor) cursor->AddColumn(this);
  }
}

// m_index is a position inside the block last fetched, not a row number. These accessors are only
// meaningful after Next or Previous has returned true.
void* RowCursor::Column::Get() const { return m_map->GetAt(m_cursor->m_index); }
double RowCursor::Column::GetDouble() const { return m_map->GetDouble(m_cursor->m_index); }
void RowCursor::Column::SetDouble(double value) { m_map->SetDouble(m_cursor->m_index, value); }
void RowCursor::Column::SetFloat(float value) { m_map->SetFloat(m_cursor->m_index, value); }
void RowCursor::Column::SetLong(int32_t value) { m_map->SetLong(m_cursor->m_index, value); }
Category* RowCursor::Column::GetCategory() const { return m_map->GetCategory(m_cursor->m_index); }

// ---- ColumnList -----------------------------------------------------------------------

RowCursor::ColumnList::ColumnList(RowCursor* cursor, const Variables& variables, int32_t access, int32_t wantedType) {
  try {
    for (int32_t i = 0; i < variables.GetSize(); ++i) {
      m_columns.Add(new Column(cursor, variables.GetAt(i), access, wantedType));
    }
  } catch (...) {
    DeleteColumns();  // no destructor runs for a list whose construction failed
    throw;
  }
}

RowCursor::ColumnList::ColumnList(const ColumnList& other) {
  try {
    for (Column* column : other.m_columns) m_columns.Add(new Column(*column));
  } catch (...) {
    DeleteColumns();
    throw;
  }
}

RowCursor::ColumnList::~ColumnList() { DeleteColumns(); }

void RowCursor::ColumnList::DeleteColumns() {
  for (Column* column : m_columns) delete column;
  m_columns.RemoveAll();
}

// ---- RowCursor ------------------------------------------------------------------------

RowCursor::RowCursor(int32_t direction, int32_t first, int32_t count) { SetRange(direction, first, count); }

RowCursor::~RowCursor() {
  // Columns that outlive the cursor no longer refer to it.
  for (Column* column : m_columns) column->m_cursor = nullptr;
}

void RowCursor::RemoveColumn(Column* column) {
  for (int32_t i = 0; i < m_columns.GetSize(); ++i) {
    if (m_columns[i] == column) {
      m_columns.RemoveAt(i);
      return;
    }
  }
}

// m_index -1 with m_blockEnd 0 makes the first Next or Previous call FetchBlock. Forward with
// first 5 sets m_row 4, which Next raises to 5. Backward with first 9 sets m_row 10, which
// Previous lowers to 9, and rowsLeft becomes 10. A negative first starts at row 0 going forward,
// or at the last row going backward.
void RowCursor::SetRange(int32_t direction, int32_t first, int32_t count) {
  m_index = -1;
  m_blockFirst = 0;
  m_blockEnd = 0;
  m_flags = static_cast<uint32_t>(direction) & 15;
  if (direction == Backward) {
    m_row = first < 0 ? kUnbounded : first + 1;
    const int32_t limit = count < 0 ? kUnbounded : count;
    m_rowsLeft = m_row < limit ? m_row : limit;
  } else {
    m_row = first < 0 ? -1 : first - 1;
    m_rowsLeft = count < 0 ? kUnbounded : count;
  }
}

bool RowCursor::Next() {
  ++m_row;
  ++m_index;
  if (m_index < m_blockEnd) return true;
  return FetchBlock();
}

// A backward block sets m_blockEnd to 0 and m_index to its last entry. The index then counts down,
// and Previous fetches again once it drops below 0.
bool RowCursor::Previous() {
  --m_row;
  --m_index;
  if (m_index >= m_blockEnd) return true;
  return FetchBlock();
}

bool RowCursor::FetchBlock() {
  if (m_flags & FlagStopMask) return false;
  // The cancel key is polled only when the row is a multiple of kPollRows, not on every block.
  if (m_row % kPollRows == 0) XlCheckCancelKey();
  const bool backward = (m_flags & 15) == Backward;
  // Skip what remains unread of the block.
  if (backward) {
    if (m_index >= 0) m_row -= m_index + 1;
  } else if (m_index < m_blockEnd) {
    m_row += m_blockEnd - m_index;
  }
  // Only the first backward fetch clamps the start and the count to the first column's row count.
  // With 100 rows and an unbounded start, m_row becomes 99 and rowsLeft becomes 100.
  if (backward && !(m_flags & FlagStarted) && !m_columns.IsEmpty()) {
    const int32_t rows = m_columns[0]->GetMap()->GetVariable()->GetCount();
    if (m_row > rows - 1) m_row = rows - 1;
    if (m_rowsLeft > rows) m_rowsLeft = rows;
  }
  m_flags |= FlagStarted;

  int32_t size = 0;
  if (m_rowsLeft > 0 && !m_columns.IsEmpty() && m_row >= 0) {
    // A backward block ends at m_row and reaches no lower than row 0. With m_row 5 and 6 rows
    // left, want is 6 and first is 0, assuming kBlockRows is at least 6.
    int32_t want = m_rowsLeft < kBlockRows ? m_rowsLeft : kBlockRows;
    int32_t first = m_row;
    if (backward) {
      if (want > m_row + 1) want = m_row + 1;
      first = m_row - want + 1;
    }
    size = want;
    // The block is cut to the fewest rows any column returned, so every column holds each row of
    // the block.
    for (Column* column : m_columns) {
      const int32_t fetched = column->GetMap()->Fetch(first, want);
      if (fetched < size) size = fetched;
    }
    if (backward && size < want) {
      // A column ended early: the rows that exist end below the current row.
      m_row = first + size - 1;
    }
  }
  // A fetch that yields no rows sets rowsLeft to 0, so every later call also returns false.
  m_rowsLeft = size > 0 ? m_rowsLeft - size : 0;
  m_blockFirst = 0;
  if (backward) {
    m_index = size - 1;
    m_blockEnd = 0;
  } else {
    m_index = 0;
    m_blockEnd = size;
  }
  return size > 0;
}

// ---- VariableCursor -------------------------------------------------------------------

VariableCursor::VariableCursor(Variable* variable, int32_t access, int32_t direction, int32_t wantedType,
                               int32_t first, int32_t count)
    : RowCursor(direction, first, count), m_column(this, variable, access, wantedType) {}

VariableCursor::~VariableCursor() = default;
