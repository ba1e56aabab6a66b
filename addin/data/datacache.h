// Column cells in memory (DataCache) and windows of element pointers into them
// (DataMap).
//
// A DataCache holds one column's cells typed by the column's type code: 16-bit
// category codes (0 = missing), 32-bit longs, CStr texts (owned by the cache), floats
// and doubles (missing = theMissingValue). A replicated cache presents each stored cell
// several times (the factors of a two-way layout). A DataMap is a window of pointers
// into a cache for one Variable: element i is the variable's row first + i after its
// criteria's exclusions, sorting and split. Rows are never copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/value.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class Categories;
class Category;
class Criteria;
class DataMap;
class Variable;
class VariableSource;

class DataCache : public CRefCounted, public CTrackChange {
 public:
  // Where a window stopped in the two exclusion lists, so that the next window goes on
  // without searching again.
  struct FetchState {
    int32_t pairing = 0;
    int32_t outlier = 0;
  };

  DataCache(VariableSource* source, Criteria* criteria);
  // Buffer, counts, criteria and source copied (texts get a further holder each).
  DataCache(const DataCache& other);
  DataCache& operator=(const DataCache&) = delete;
  ~DataCache() override;

  // Releases every text cell and empties the buffer; replicates and repeats 1.
  void Clear();
  // Shrinking releases the texts at n and above; new cells are zero (empty texts). The
  // total is written as the rows-kept count of a cross tabulation's own criteria, else
  // as the row count of the source's dataset.
  void SetRowCount(int32_t n);
  // The stored cells are presented repeats x replicates times: row r shows cell
  // (r / replicates) modulo the row count.
  void SetReplication(int32_t repeats, int32_t replicates);
  // Address of the cell presented at row.
  void* GetAt(int32_t row);
  const void* GetAt(int32_t row) const { return const_cast<DataCache*>(this)->GetAt(row); }
  // The criteria's rows kept, or the total without criteria.
  int32_t GetCount(const Criteria* criteria) const;
  // A categorical cell holding no category is missing; so is an ordinal label without a
  // value, read as a number, unless the column only groups the rows.
  bool IsMissingAt(int32_t row, bool groupsOnly = false) const;
  bool IsZeroAt(int32_t row) const;
  Category* GetCategoryAt(int32_t row) const;
  VariableSource* GetSource() const { return m_source; }
  // Called by a source being destroyed.
  void DetachSource() { m_source = nullptr; }
  Criteria* GetCriteria() const { return m_criteria; }

  // Reloads through the source when its stamp is newer (see the .cpp).
  void Refresh() override;

  // Fills map with up to count pointers from logical row first under criteria; answers
  // their number.
  int32_t Fetch(DataMap* map, int32_t first, int32_t count, const Criteria* criteria, FetchState* state);

  int32_t GetRowCount() const { return m_rowCount; }
  int32_t GetTotal() const { return m_total; }
  int32_t GetReplicates() const { return m_replicates; }
  int32_t GetRepeats() const { return m_repeats; }
  // The element type of the stored cells (the source's type when they were sized).
  CValueType GetElementType() const { return m_type; }
  size_t GetElementSize() const { return m_type.ElementSize(); }
  // Bytes the cell buffer holds.
  size_t GetBufferBytes() const { return m_type.SizeOf(m_rowCount); }
  void* GetBuffer() { return m_buffer; }
  // Appends n zeroed cells and answers the address of the first (cell readers fill
  // them); the total follows.
  void* Append(int32_t n);

 private:
  void ReleaseTexts(int32_t from, int32_t to);
  void ComputeTotal();

  int32_t m_rowCount = 0;
  // 32-bit: a factor replicated over every body row reaches 65,535 replicates.
  int32_t m_replicates = 1;
  int32_t m_repeats = 1;
  CRefPtr<Criteria> m_criteria;
  VariableSource* m_source;
  CValueType m_type;
  char* m_buffer = nullptr;
  int32_t m_total = 0;
};

class DataMap : public CRefCounted {
 public:
  enum : int32_t { AccessRead = 1, AccessWrite = 2, AccessExtend = 4 };

  // wantedType: TypeEmpty means the variable's own type.
  DataMap(Variable* variable, int32_t wantedType, int32_t access);
  DataMap(const DataMap&) = delete;
  DataMap& operator=(const DataMap&) = delete;
  ~DataMap() override;

  // Commits, then starts a window at first with room for size pointers.
  void Reset(int32_t first, int32_t size);
  // DataCache::Fetch for this map under criteria (default: the variable's).
  int32_t Fetch(int32_t first, int32_t count);
  int32_t Fetch(int32_t first, int32_t count, const Criteria* criteria);
  // Stores a double at pointer index and raises the highest index written.
  void SetDouble(int32_t index, double value);
  void SetFloat(int32_t index, float value);
  void SetLong(int32_t index, int32_t value);
  void NoteWritten(int32_t index) {
    if (index > m_highestWritten) m_highestWritten = index;
  }
  Category* GetCategory(int32_t index) const;
  // After writes, stamps the cache changed; with AccessExtend grows the cache to hold
  // every row written.
  void Commit();

  int32_t GetSize() const { return m_pointers.GetSize(); }
  void* GetAt(int32_t index) const { return m_pointers[index]; }
  double GetDouble(int32_t index) const;
  void Append(void* pointer) { m_pointers.Add(pointer); }
  Variable* GetVariable() const { return m_variable; }
  int32_t GetAccess() const { return m_access; }
  int32_t GetWantedType() const { return m_wantedType; }
  int32_t GetFirst() const { return m_first; }
  int32_t GetRowCount() const { return m_rowCount; }

 private:
  CRefPtr<Variable> m_variable;
  CRefPtr<CRefCounted> m_spare;  // always null
  CRefPtr<CRefCounted> m_split;
  int32_t m_access;
  int32_t m_wantedType;
  CRefPtr<Categories> m_categories;
  int32_t m_first = 0;
  int32_t m_highestWritten = -1;
  int32_t m_rowCount = 0;
  DataCache::FetchState m_state;
  CDynArrayOf<void*, 64> m_pointers;
};
