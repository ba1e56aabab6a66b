// Row cursors: walk a variable's rows in blocks of at most 256, one DataMap per bound
// column filled for the current block, polling for ESC once per 2048 rows.
#pragma once

#include <cstdint>

#include "data/datacache.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class Category;
class Variable;
class Variables;

class RowCursor {
 public:
  enum : int32_t { Forward = 1, Backward = 15 };
  enum : uint32_t { FlagStarted = 0x10, FlagStopMask = 0x1E0 };
  static constexpr int32_t kUnbounded = 0x3FFFFFFF;
  static constexpr int32_t kBlockRows = 256;
  static constexpr int32_t kPollRows = 2048;

  class Column {
   public:
    Column() = default;
    // Binds at once.
    Column(RowCursor* cursor, Variable* variable, int32_t access, int32_t wantedType = TypeEmpty);
    // A column like the template (same cursor, variable, access and type).
    Column(const Column& other);
    Column& operator=(const Column&) = delete;
    ~Column();

    // Makes the map and refreshes the variable, then joins the cursor (nothing joins
    // when the refresh throws).
    void Bind(RowCursor* cursor, Variable* variable, int32_t access, int32_t wantedType = TypeEmpty);
    // The current row's element.
    void* Get() const;
    double GetDouble() const;
    float GetFloat() const { return *static_cast<const float*>(Get()); }
    int32_t GetLong() const { return *static_cast<const int32_t*>(Get()); }
    int16_t GetCode() const { return *static_cast<const int16_t*>(Get()); }
    // Stores at the current row (the map records the write).
    void SetDouble(double value);
    void SetFloat(float value);
    void SetLong(int32_t value);
    Category* GetCategory() const;
    DataMap* GetMap() const { return m_map; }
    RowCursor* GetCursor() const { return m_cursor; }

   private:
    friend class RowCursor;
    RowCursor* m_cursor = nullptr;
    CRefPtr<DataMap> m_map;
  };

  // A list of heap columns, one per member of a Variables list.
  class ColumnList {
   public:
    ColumnList(RowCursor* cursor, const Variables& variables, int32_t access, int32_t wantedType = TypeEmpty);
    ColumnList(const ColumnList& other);
    ColumnList& operator=(const ColumnList&) = delete;
    ~ColumnList();
    int32_t GetSize() const { return m_columns.GetSize(); }
    Column* GetAt(int32_t i) const { return m_columns[i]; }
    Column* operator[](int32_t i) const { return m_columns[i]; }

   private:
    void DeleteColumns();
    CDynArrayOf<Column*> m_columns;
  };

  // direction Forward or Backward; first row and count (negative: unbounded).
  RowCursor(int32_t direction = Forward, int32_t first = 0, int32_t count = -1);
  RowCursor(const RowCursor&) = delete;
  RowCursor& operator=(const RowCursor&) = delete;
  ~RowCursor();

  void SetRange(int32_t direction, int32_t first, int32_t count);
  // Steps forward (backward); false at the end.
  bool Next();
  bool Previous();
  // Step in the cursor's direction.
  bool Step() { return (m_flags & 15) == Backward ? Previous() : Next(); }
  bool FetchBlock();
  // Stops the cursor: it delivers nothing more.
  void Stop() { m_flags |= 0x20; }

  // The current row's position within the block (0 to kBlockRows - 1); GetRow is the row.
  int32_t GetPositionInBlock() const { return m_index; }
  int32_t GetRow() const { return m_row; }
  int32_t GetRowsLeft() const { return m_rowsLeft; }
  int32_t GetColumnCount() const { return m_columns.GetSize(); }
  Column* GetColumn(int32_t i) const { return m_columns[i]; }

 private:
  friend class Column;
  void AddColumn(Column* column) { m_columns.Add(column); }
  void RemoveColumn(Column* column);

  int32_t m_index = -1;
  int32_t m_blockFirst = 0;
  int32_t m_blockEnd = 0;
  int32_t m_row = -1;
  int32_t m_rowsLeft = 0;
  uint32_t m_flags = 0;
  CDynArrayOf<Column*> m_columns;
};

// A cursor with one built-in column.
class VariableCursor : public RowCursor {
 public:
  VariableCursor(Variable* variable, int32_t access, int32_t direction = Forward, int32_t wantedType = TypeEmpty,
                 int32_t first = 0, int32_t count = -1);
  ~VariableCursor();
  void SetRange(int32_t direction, int32_t first, int32_t count) { RowCursor::SetRange(direction, first, count); }
  Column& GetColumn() { return m_column; }
  double GetDouble() const { return m_column.GetDouble(); }

 private:
  Column m_column;
};
