// Row selection and order: Criteria and its parts.
//
// A Criteria is made of up to four parts, each optional: a split (keep the rows whose
// grouping value falls in the selected groups, in group order), a pairing set (drop a
// row where a listed variable is missing or, per entry, zero), sort keys and an
// outlier list. Plain criteria are made only through Criteria::Create, which shares
// equal parts and equal criteria among all live ones (theCriteria), so that row lists
// are computed once; they are rebuilt lazily when a key column's stamp moves.
//
// Row spaces: the split list maps positions of the split selection to physical rows;
// the sort order maps sorted positions to split positions; MapRow applies both. The
// pairing exclusions are positions in that mapped space, the outlier exclusions
// positions in what remains after the pairing exclusions.
//
// The parts are top-level classes with nested names (Criteria::SplitBy is
// CriteriaSplitBy) so that other headers can declare them.
#pragma once

#include <cstdint>

#include "data/categories.h"
#include "data/variable.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class DataCache;
class SortKeyTable;

// A list of 32-bit positions.
class CriteriaInclude : public CRefCounted, public CTrackChange {
 public:
  int32_t GetSize() const { return m_positions.GetSize(); }
  int32_t operator[](int32_t i) const { return m_positions[i]; }
  CDynArrayOf<int32_t, 64>& Positions() { return m_positions; }
  const CDynArrayOf<int32_t, 64>& Positions() const { return m_positions; }

 protected:
  CDynArrayOf<int32_t, 64> m_positions;
};

// An ascending list of excluded positions and how many of them were excluded for zero
// values.
class CriteriaExclude : public CriteriaInclude {
 public:
  static constexpr int32_t kPastEnd = 0x7FFFFFFF;

  // Entry i, or kPastEnd past the end.
  int32_t RowAt(int32_t i) const { return i < GetSize() ? m_positions[i] : kPastEnd; }
  // How many excluded positions lie before the i-th kept position (kept position i is
  // at i + CountBefore(i)).
  int32_t CountBefore(int32_t i) const;
  int32_t GetZeroCount() const { return m_zeroCount; }
  void SetZeroCount(int32_t zeros) { m_zeroCount = zeros; }

  // Carries excluded positions from one ordering to another (see the .cpp). Answers
  // source itself when the two orders are the same object, else target.
  static CriteriaExclude* Merge(CriteriaExclude* source, CriteriaExclude* target, const CriteriaInclude* newOrder,
                                const CriteriaExclude* subtract, const CriteriaInclude* oldOrder,
                                const CriteriaExclude* skip, int32_t rows);

 private:
  int32_t m_zeroCount = 0;
};

class CriteriaSortBy : public CRefCounted, public CTrackChange {
 public:
  // Descending: a flag word with bit 0 clear that is not 0 (0 means the default,
  // ascending); only bits 0 and 1 take part in comparisons.
  enum : uint32_t { Ascending = 1, Absolute = 2, Descending = 4 };
  struct Key {
    CriteriaSortBy* owner;
    VariableSource* source;
    uint32_t flags;
  };

  CriteriaSortBy() = default;
  CriteriaSortBy(const CriteriaSortBy& other);
  // A key on source; flags 0 means ascending, not absolute.
  void Add(VariableSource* source, uint32_t flags = 0);
  int32_t GetSize() const { return m_keys.GetSize(); }
  const Key& GetAt(int32_t i) const { return m_keys[i]; }
  // Same length, each key with the same source and the same two flag bits; two nulls
  // are equal.
  static bool Equals(const CriteriaSortBy* a, const CriteriaSortBy* b);

 private:
  CDynArrayOf<Key> m_keys;
};

class CriteriaPairWith : public CRefCounted, public CTrackChange {
 public:
  struct Entry {
    CriteriaPairWith* owner;
    VariableSource* source;
    uint8_t excludeIfMissing;
    uint8_t excludeIfZero;  // counted as a zero exclusion
    // A column that only groups the rows: missing only where it holds no category, so a
    // label without an ordinal value is a group like any other.
    uint8_t groupsOnly;
  };

  CriteriaPairWith() = default;
  // One exclude-if-missing entry per member's source.
  explicit CriteriaPairWith(const Variables& list);
  CriteriaPairWith(const CriteriaPairWith& other);
  // One count-and-exclude-if-zero entry per member.
  void AddZeroExclusion(const Variables& list);
  // One exclude-if-missing entry per member that only groups the rows.
  void AddGrouping(const Variables& list);
  void AddEntry(VariableSource* source, bool excludeIfMissing, bool excludeIfZero, bool groupsOnly = false);
  int32_t GetSize() const { return m_entries.GetSize(); }
  const Entry& GetAt(int32_t i) const { return m_entries[i]; }
  // Same length, every entry of one with an equal entry in the other; two nulls equal.
  static bool Equals(const CriteriaPairWith* a, const CriteriaPairWith* b);

 private:
  CDynArrayOf<Entry> m_entries;
};

class CriteriaSplitBy : public CRefCounted, public CTrackChange {
 public:
  static constexpr int32_t kEnd = -2;

  // The split of the first member (see the .cpp); select: select groups.
  CriteriaSplitBy(const Variables& list, bool select, bool plain);
  // Over source with the two categories selected.
  CriteriaSplitBy(VariableSource* source, Category* first, Category* second);
  // An empty split with a fixed group count (0: as many groups as are selected).
  explicit CriteriaSplitBy(int32_t fixedCount = 0);
  CriteriaSplitBy(const CriteriaSplitBy& other);
  CriteriaSplitBy& operator=(const CriteriaSplitBy&) = delete;

  // Fixed count 0, source and its categories, nothing selected.
  void SetVariable(VariableSource* source);
  // The category becomes the next group (ignored when already selected).
  void AddGroup(Category* category, int32_t position = kEnd);
  void SwapGroups();
  // The selected groups again in the categories' display order.
  void Reselect();
  // When every group matches one of list (same count), reselects in list's order.
  bool SelectMatching(const CRefPtrArray& list);
  CStr GetName() const;
  CStr GetGroupText() const;

  // The fixed count when positive, else the number selected.
  int32_t GetGroupCount() const { return m_fixedCount > 0 ? m_fixedCount : m_selected.GetSize(); }
  int32_t GetFixedCount() const { return m_fixedCount; }
  int32_t GetSelectedCount() const { return m_selected.GetSize(); }
  Category* GetGroup(int32_t i) const { return static_cast<Category*>(m_selected.GetAt(i)); }
  const CRefPtrArray& GetSelected() const { return m_selected; }
  // The group position of a code, -1 when not selected.
  int32_t GroupOf(int32_t code) const { return code >= 0 && code < m_codeMap.GetSize() ? m_codeMap[code] : -1; }
  int32_t GetCodeMapSize() const { return m_codeMap.GetSize(); }
  VariableSource* GetSource() const { return m_source; }
  Categories* GetCategories() const { return m_categories; }

  // Same variable, same categories object, identical code maps; two nulls are equal.
  static bool Equals(const CriteriaSplitBy* a, const CriteriaSplitBy* b);
  // The selected lists match in order (Category::IsSameAs).
  bool SameGroups(const CriteriaSplitBy& other) const;

 private:
  void SizeCodeMap();

  int32_t m_fixedCount = 0;
  CDynArrayOf<int32_t> m_codeMap;
  CRefPtrArray m_selected;
  CRefPtr<Categories> m_categories;
  VariableSource* m_source = nullptr;
};

class CriteriaOutliers : public CriteriaExclude {
 public:
  CriteriaOutliers() = default;
  CriteriaOutliers(const CriteriaOutliers& other);

  CRefPtr<Variable> m_variable;
  CRefPtr<Variables> m_variables;
};

class Criteria : public CRefCounted, public CTrackChange {
 public:
  using Include = CriteriaInclude;
  using Exclude = CriteriaExclude;
  using SortBy = CriteriaSortBy;
  using PairWith = CriteriaPairWith;
  using SplitBy = CriteriaSplitBy;
  using Outliers = CriteriaOutliers;

  ~Criteria() override;
  Criteria(const Criteria&) = delete;
  Criteria& operator=(const Criteria&) = delete;

  // The shared criteria of these parts (copies of them are made), null when all four
  // are null.
  static CRefPtr<Criteria> Create(SortBy* sort, SplitBy* split, PairWith* pair, Outliers* outliers);
  static CRefPtr<Criteria> WithSortBy(const Criteria* criteria, SortBy* sort);
  static CRefPtr<Criteria> WithoutSortBy(const Criteria* criteria);
  static CRefPtr<Criteria> WithPairWith(const Criteria* criteria, PairWith* pair);
  static CRefPtr<Criteria> WithSplitBy(const Criteria* criteria, SplitBy* split);
  // Both null, or the same split, pairing and outlier objects.
  static bool SameRows(const Criteria* a, const Criteria* b);
  // Sorted position, then split position, to physical row; a null criteria maps a row
  // to itself.
  static int32_t MapRow(const Criteria* criteria, int32_t position);

  virtual bool IsCrosstab() const { return false; }
  void Refresh() override { Update(); }
  // Builds the lists afresh when a key column, the base or the outliers changed (ESC is
  // polled on long columns; an interruption leaves them to be built again).
  virtual void Update();

  // Update's work: the split, pairing, sort and outlier lists.
  void BuildLists();
  // Sorts the sort order's entries first to last (inclusive); the keys of every position
  // are read once beforehand, so a comparison reads arrays only.
  void SortRows(int32_t first, int32_t last);
  // Compares two positions by the sort keys, by the same rule as the sort.
  int32_t CompareRows(int32_t a, int32_t b);
  // The sort keys of the given positions, index for index.
  SortKeyTable ReadSortKeys(const int32_t* positions, int32_t count) const;

  int32_t GetMissingCount() const { return m_missingCount; }
  int32_t GetZeroCount() const { return m_zeroCount; }
  int32_t GetOutlierCount() const { return m_outlierCount; }
  int32_t GetRowsKept() const { return m_rowsKept; }
  void SetRowsKept(int32_t rows) { m_rowsKept = rows; }
  Criteria* GetBase() const { return m_base; }
  Exclude* GetOutlierList() const { return m_outlierList; }
  Exclude* GetPairingList() const { return m_pairingList; }
  Include* GetSortOrder() const { return m_sortOrder; }
  Include* GetSplitList() const { return m_splitList; }
  SplitBy* GetSplitBy() const { return m_split; }
  PairWith* GetPairWith() const { return m_pair; }
  SortBy* GetSortBy() const { return m_sort; }
  Outliers* GetOutliers() const { return m_outliers; }

 protected:
  // An empty criteria (no parts), listed in theCriteria.
  Criteria();

 private:
  Criteria(SortBy* sort, SplitBy* split, PairWith* pair, Outliers* outliers);
  // The number of rows of the data (the first key cache's total).
  int32_t DataRows() const;
  // A numeric key's value at a physical row, its magnitude when absolute.
  double KeyDouble(const DataCache* cache, int32_t row, bool absolute) const;

  int32_t m_missingCount = 0;
  int32_t m_zeroCount = 0;
  int32_t m_outlierCount = 0;
  int32_t m_rowsKept = 0;
  CRefPtr<Criteria> m_base;
  CRefPtr<Exclude> m_outlierList;
  CRefPtr<Exclude> m_pairingList;
  CRefPtr<Include> m_sortOrder;
  CRefPtr<Include> m_splitList;
  CRefPtr<SplitBy> m_split;
  CRefPtr<PairWith> m_pair;
  CRefPtr<SortBy> m_sort;
  CRefPtr<Outliers> m_outliers;
  CRefPtr<DataCache> m_splitCache;
  CRefPtrArray m_keyCaches;
  // Stamps of the key caches and parts when the lists were last built.
  CDynArrayOf<uint32_t> m_keyStamps;
  uint32_t m_baseStamp = 0;
  uint32_t m_outlierStamp = 0;
};

// Every live criteria (no reference held).
extern CDynArray theCriteria;
