// Criteria and its parts.
#include "data/criteria.h"

#include <cmath>
#include <cstring>

#include "data/categories.h"
#include "data/datacache.h"
#include "data/dataset.h"
#include "data/rowcursor.h"
#include "xll/xlstatus.h"

// Registry of every live Criteria, one pointer per entry: each constructor appends itself and the
// destructor removes it, and Create scans it to share equal parts and lists between criteria. An
// entry can be null after a failed removal, so readers skip nulls.
CDynArray theCriteria;

namespace {
// Growth step of theCriteria, passed alike to Add and RemovePointer.
constexpr int32_t kCriteriaListStep = 32;

// The shared cache of the raw column of a source.
DataCache* ColumnCache(VariableSource* source) { return source ? source->GetCache(source->GetVariable()) : nullptr; }
}  // namespace

// ---- Exclude --------------------------------------------------------------------------

int32_t CriteriaExclude::CountBefore(int32_t i) const {
  // Entry j lies before kept position i exactly when entry j - j <= i; entry - index
  // never falls, so halve to the first entry beyond, then scan forward over equals.
  int32_t low = 0;
  // Example: excluded entries {2, 3, 7} give entry minus index {2, 2, 5}; for kept position 2 the
  // first two entries qualify, so the answer is 2 and the full position is 2 + 2 = 4 (positions 0,
  // 1 and 4 are the kept ones).
  int32_t high = GetSize();
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (m_positions[middle] - middle <= i) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  while (low < GetSize() && m_positions[low] - low <= i) ++low;
  return low;
}

// Carries a set of excluded positions from one numbering into another. Source entries are
// positions in oldOrder (rows when oldOrder is null), counted without skip's entries. They are
// turned into rows, and every position of newOrder (rows again when null) whose row is marked
// becomes a target entry. Target entries are then renumbered to leave out subtract's entries.
CriteriaExclude* CriteriaExclude::Merge(CriteriaExclude* source, CriteriaExclude* target,
                                        const CriteriaInclude* newOrder, const CriteriaExclude* subtract,
                                        const CriteriaInclude* oldOrder, const CriteriaExclude* skip, int32_t rows) {
  // With equal orders the source itself is answered and target is left untouched, so callers must
  // use the returned pointer.
  if (newOrder == oldOrder) return source;
  target->m_positions.RemoveAll();
  target->m_zeroCount = 0;
  // An empty or null source answers target cleared, with zero count 0.
  if (source == nullptr || source->GetSize() == 0) return target;
  // Mark the rows of the source entries.
  int32_t span = rows;
  if (oldOrder && oldOrder->GetSize() > span) span = oldOrder->GetSize();
  if (newOrder && newOrder->GetSize() > span) span = newOrder->GetSize();
  CDynArrayOf<uint8_t> marked;
  marked.SetSizeZeroed(span);
  for (int32_t i = 0; i < source->GetSize(); ++i) {
    int32_t position = (*source)[i];
    // Turns a position counted without skip's entries back into the full numbering before it is
    // looked up.
    if (skip) position += skip->CountBefore(position);
    // A position beyond the old order maps to -1 and is dropped.
    const int32_t row = oldOrder ? (position < oldOrder->GetSize() ? (*oldOrder)[position] : -1) : position;
    if (row >= 0 && row < span) marked[row] = 1;
  }
  const int32_t walk = newOrder ? newOrder->GetSize() : span;
  for (int32_t k = 0; k < walk; ++k) {
    const int32_t row = newOrder ? (*newOrder)[k] : k;
    // k ascends, so target entries come out ascending.
    if (row >= 0 && row < span && marked[row]) target->m_positions.Add(k);
  }
  if (subtract) {
    for (int32_t& entry : target->m_positions) {
      int32_t before = 0;
      while (before < subtract->GetSize() && (*subtract)[before] < entry) ++before;
      entry -= before;
    }
  }
  // The zero count is taken from the source as it is, not recounted for the new numbering.
  target->m_zeroCount = source->m_zeroCount;
  return target;
}

// ---- SortBy ---------------------------------------------------------------------------

CriteriaSortBy::CriteriaSortBy(const CriteriaSortBy& other) : CRefCounted(), CTrackChange(other) {
  // Each key is rebuilt with the copy as its first field instead of the original, while source and
  // flags are kept.
  for (const Key& key : other.m_keys) m_keys.Add(Key{this, key.source, key.flags});
}

void CriteriaSortBy::Add(VariableSource* source, uint32_t flags) {
  // Flags 0 means a plain ascending key.
  m_keys.Add(Key{this, source, flags == 0 ? uint32_t{Ascending} : flags});
}

bool CriteriaSortBy::Equals(const CriteriaSortBy* a, const CriteriaSortBy* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->GetSize() != b->GetSize()) return false;
  for (int32_t i = 0; i < a->GetSize(); ++i) {
    const Key& x = a->m_keys[i];
    const Key& y = b->m_keys[i];
    // Keys must match in order; only the two low flag bits take part in the comparison.
    if (x.source != y.source || (x.flags & 3) != (y.flags & 3)) return false;
  }
  return true;
}

// ---- PairWith -------------------------------------------------------------------------

CriteriaPairWith::CriteriaPairWith(const Variables& list) {
  // Each listed variable excludes rows where it is missing, not where it is zero.
  for (int32_t i = 0; i < list.GetSize(); ++i) AddEntry(list.GetAt(i)->GetSource(), true, false);
}

CriteriaPairWith::CriteriaPairWith(const CriteriaPairWith& other) : CRefCounted(), CTrackChange(other) {
  for (const Entry& entry : other.m_entries) {
    // Entries are rebuilt with the copy as their first field; the exclusion settings are kept.
    m_entries.Add(Entry{this, entry.source, entry.excludeIfMissing, entry.excludeIfZero, entry.groupsOnly});
  }
}

void CriteriaPairWith::AddZeroExclusion(const Variables& list) {
  // These entries exclude rows where the column is zero, never on missing.
  for (int32_t i = 0; i < list.GetSize(); ++i) AddEntry(list.GetAt(i)->GetSource(), false, true);
}

void CriteriaPairWith::AddGrouping(const Variables& list) {
  // Missing exclusion with groupsOnly set, which is passed on to IsMissingAt when the pairing list
  // is built.
  for (int32_t i = 0; i < list.GetSize(); ++i) AddEntry(list.GetAt(i)->GetSource(), true, false, true);
}

void CriteriaPairWith::AddEntry(VariableSource* source, bool excludeIfMissing, bool excludeIfZero, bool groupsOnly) {
  m_entries.Add(Entry{this, source, static_cast<uint8_t>(excludeIfMissing), static_cast<uint8_t>(excludeIfZero),
                      static_cast<uint8_t>(groupsOnly)});
  // Stamps the list changed after each entry, so every Add* call stamps once per variable.
  MarkChanged();
}

bool CriteriaPairWith::Equals(const CriteriaPairWith* a, const CriteriaPairWith* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->GetSize() != b->GetSize()) return false;
  // Entries are compared regardless of order: with equal sizes, every entry of each list must have
  // a fully matching entry in the other.
  auto contains = [](const CriteriaPairWith* list, const Entry& entry) {
    for (const Entry& other : list->m_entries) {
      if (other.source == entry.source && other.excludeIfMissing == entry.excludeIfMissing &&
          other.excludeIfZero == entry.excludeIfZero && other.groupsOnly == entry.groupsOnly) {
        return true;
      }
    }
    return false;
  };
  for (const Entry& entry : a->m_entries) {
    if (!contains(b, entry)) return false;
  }
  for (const Entry& entry : b->m_entries) {
    if (!contains(a, entry)) return false;
  }
  return true;
}

// ---- SplitBy --------------------------------------------------------------------------

CriteriaSplitBy::CriteriaSplitBy(int32_t fixedCount) : m_fixedCount(fixedCount) {}

// A repeated-measures variable (unless plain) splits by its group's first factor, with the levels
// of the listed variables as groups. Otherwise the first variable's column is split, and with
// select the groups are those of its current split on the same column, or else every category that
// occurs, missing excluded.
CriteriaSplitBy::CriteriaSplitBy(const Variables& list, bool select, bool plain) {
  // An empty list leaves the split with no variable and no groups.
  if (list.GetSize() == 0) return;
  Variable* first = list.GetAt(0);
  VariableSource* source = first->GetSource();
  WithinSubject* group = source->GetGroup();
  if (!plain && group && group->GetFactorCount() > 0 && group->GetFactor(0)) {
    SetVariable(group->GetFactor(0));
    if (select) {
      for (int32_t i = 0; i < list.GetSize(); ++i) {
        Category* level = list.GetAt(i)->GetSource()->GetGroupCategory(0);
        if (level) AddGroup(level);
      }
    }
    return;
  }
  SetVariable(source);
  if (!select) return;
  const Criteria* criteria = first->GetCriteria();
  const CriteriaSplitBy* existing = criteria ? criteria->GetSplitBy() : nullptr;
  if (existing && existing->m_source == source) {
    for (int32_t i = 0; i < existing->GetSelectedCount(); ++i) AddGroup(existing->GetGroup(i));
    return;
  }
  if (m_categories == nullptr) return;
  // Refreshes the owner's caches before the Occurs flags are read.
  m_categories->Update();
  for (int32_t i = 0; i < m_categories->GetCount(); ++i) {
    Category* category = m_categories->GetAt(i);
    // Code 0, the missing category, is never made a group.
    if (category->GetCode() != 0 && category->Occurs()) AddGroup(category);
  }
}

CriteriaSplitBy::CriteriaSplitBy(VariableSource* source, Category* first, Category* second) {
  SetVariable(source);
  // Groups keep the order given: first becomes group 0 and second group 1.
  AddGroup(first);
  AddGroup(second);
}

// The copy shares the category set and the selected Category objects, since both are held by
// pointer.
CriteriaSplitBy::CriteriaSplitBy(const CriteriaSplitBy& other)
    : CRefCounted(),
      CTrackChange(other),
      m_fixedCount(other.m_fixedCount),
      m_codeMap(other.m_codeMap),
      m_selected(other.m_selected),
      m_categories(other.m_categories),
      m_source(other.m_source) {}

// The code map turns a category code into its group index, -1 for an unselected code. It only
// grows: new slots are set to -1, so codes added to the set later become valid without disturbing
// existing entries.
void CriteriaSplitBy::SizeCodeMap() {
  const int32_t codes = m_categories ? m_categories->GetCodeCount() : 0;
  const int32_t old = m_codeMap.GetSize();
  if (codes <= old) return;
  m_codeMap.SetSize(codes);
  for (int32_t i = old; i < codes; ++i) m_codeMap[i] = -1;
}

void CriteriaSplitBy::SetVariable(VariableSource* source) {
  // Changing the variable drops the fixed count, every group and the code map, then sizes the map
  // for the new set.
  m_fixedCount = 0;
  m_source = source;
  m_categories = source ? source->GetCategories() : nullptr;
  m_selected.RemoveAll();
  m_codeMap.RemoveAll();
  SizeCodeMap();
  MarkChanged();
}

// A category already selected is ignored, and a position outside 0..count appends. Groups from the
// insertion point on shift up, so their map entries are rewritten. Example: groups A (code 3) and
// B (code 5), insert C (code 2) at 0: map[2] = 0, map[3] = 1, map[5] = 2.
void CriteriaSplitBy::AddGroup(Category* category, int32_t position) {
  if (category == nullptr) return;
  for (int32_t i = 0; i < m_selected.GetSize(); ++i) {
    if (m_selected.GetAt(i) == category) return;
  }
  SizeCodeMap();
  const int32_t count = m_selected.GetSize();
  if (position < 0 || position > count) position = count;
  m_selected.InsertAt(position, 1);
  m_selected.SetAt(position, category);
  for (int32_t i = position; i <= count; ++i) {
    const int32_t code = GetGroup(i)->GetCode();
    // Codes outside the map are skipped rather than growing it.
    if (code >= 0 && code < m_codeMap.GetSize()) m_codeMap[code] = i;
  }
  MarkChanged();
}

void CriteriaSplitBy::SwapGroups() {
  // Works only on exactly two groups; any other count is left as it is.
  if (m_selected.GetSize() != 2) return;
  // Holds a reference so the first category stays alive while its slot is overwritten.
  CRefPtr<CRefCounted> first = m_selected.GetAt(0);
  m_selected.SetAt(0, m_selected.GetAt(1));
  m_selected.SetAt(1, first);
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t code = GetGroup(i)->GetCode();
    if (code >= 0 && code < m_codeMap.GetSize()) m_codeMap[code] = i;
  }
  MarkChanged();
}

void CriteriaSplitBy::Reselect() {
  // Copied first because AddGroup rebuilds m_selected. Groups come back in the set's current
  // display order; groups no longer in the set are dropped.
  CRefPtrArray groups = m_selected;
  m_selected.RemoveAll();
  for (int32_t& entry : m_codeMap) entry = -1;
  if (m_categories == nullptr) return;
  for (int32_t i = 0; i < m_categories->GetCount(); ++i) {
    Category* category = m_categories->GetAt(i);
    for (int32_t j = 0; j < groups.GetSize(); ++j) {
      if (groups.GetAt(j) == category) AddGroup(category);
    }
  }
}

bool CriteriaSplitBy::SelectMatching(const CRefPtrArray& list) {
  const int32_t count = m_selected.GetSize();
  // Needs as many categories as there are groups; on any failure the selection stays as it was.
  if (list.GetSize() != count) return false;
  CRefPtrArray ordered;
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    const Category* wanted = static_cast<const Category*>(list.GetAt(i));
    Category* match = nullptr;
    for (int32_t j = 0; j < count && match == nullptr; ++j) {
      // A wanted category takes the first group that IsSameAs matches, which lets a selection
      // follow equal categories of another set.
      if (GetGroup(j)->IsSameAs(*wanted)) match = GetGroup(j);
    }
    if (match == nullptr) return false;
    ordered.Add(match);
  }
  m_selected.RemoveAll();
  for (int32_t& entry : m_codeMap) entry = -1;
  for (int32_t i = 0; i < ordered.GetSize(); ++i) AddGroup(static_cast<Category*>(ordered.GetAt(i)));
  return true;
}

CStr CriteriaSplitBy::GetName() const { return m_source ? m_source->GetName() : CStr(); }

CStr CriteriaSplitBy::GetGroupText() const {
  CStr text;
  // Labels in group order, joined by commas.
  for (int32_t i = 0; i < m_selected.GetSize(); ++i) AppendCommaSeparated(text, GetGroup(i)->GetLabel());
  return text;
}

bool CriteriaSplitBy::Equals(const CriteriaSplitBy* a, const CriteriaSplitBy* b) {
  if (a == nullptr || b == nullptr) return a == b;
  // Equal when source, category set and code map match, which means the same codes in the same
  // group slots; the fixed count is not compared.
  if (a->m_source != b->m_source || a->m_categories.Get() != b->m_categories.Get()) return false;
  if (a->m_codeMap.GetSize() != b->m_codeMap.GetSize()) return false;
  for (int32_t i = 0; i < a->m_codeMap.GetSize(); ++i) {
    if (a->m_codeMap[i] != b->m_codeMap[i]) return false;
  }
  return true;
}

bool CriteriaSplitBy::SameGroups(const CriteriaSplitBy& other) const {
  // Compares group by group with IsSameAs, so splits over different category sets can still match.
  if (GetSelectedCount() != other.GetSelectedCount()) return false;
  for (int32_t i = 0; i < GetSelectedCount(); ++i) {
    if (!GetGroup(i)->IsSameAs(*other.GetGroup(i))) return false;
  }
  return true;
}

// ---- Outliers -------------------------------------------------------------------------

CriteriaOutliers::CriteriaOutliers(const CriteriaOutliers& other)
    : CriteriaExclude(other), m_variable(other.m_variable), m_variables(other.m_variables) {}

// ---- Criteria -------------------------------------------------------------------------

Criteria::Criteria() { *static_cast<void**>(theCriteria.Add(sizeof(void*), kCriteriaListStep)) = this; }

Criteria::Criteria(SortBy* sort, SplitBy* split, PairWith* pair, Outliers* outliers) : Criteria() {
  // Each given part is copied, and each present part gets an empty list that BuildLists fills; the
  // delegating constructor has already registered this criteria.
  if (sort) m_sort = new SortBy(*sort);
  if (split) m_split = new SplitBy(*split);
  if (pair) m_pair = new PairWith(*pair);
  if (outliers) m_outliers = new Outliers(*outliers);
  if (m_outliers) m_outlierList = new Exclude();
  if (m_pair) m_pairingList = new Exclude();
  if (m_split) m_splitList = new Include();
  if (m_sort) m_sortOrder = new Include();
}

// Removing this criteria from the registry.
Criteria::~Criteria() {
  // Removing never grows the list; should the shrinking block fail, the entry is
  // cleared instead, so the list never names a dead criteria.
  try {
    theCriteria.RemovePointer(this, 0, kCriteriaListStep);
  } catch (CException* e) {
    e->Delete();
    // Fallback when the removal throws: the entry is cleared to null in place.
    for (int32_t i = 0; i < theCriteria.GetSize(); ++i) {
      if (*theCriteria.ElementAt(i) == this) *theCriteria.ElementAt(i) = nullptr;
    }
  }
}

CRefPtr<Criteria> Criteria::Create(SortBy* sort, SplitBy* split, PairWith* pair, Outliers* outliers) {
  // No parts means no criteria: null.
  if (!sort && !split && !pair && !outliers) return nullptr;
  CRefPtr<Criteria> made = new Criteria(sort, split, pair, outliers);
  // Each part equal to a registered criteria's part is replaced by that part object, so later
  // identity checks work. Lists are shared step by step: the split list once the split objects are
  // identical, then the sort order once the sort objects also are, then the pairing list.
  for (int32_t i = 0; i < theCriteria.GetSize(); ++i) {
    Criteria* other = static_cast<Criteria*>(*theCriteria.ElementAt(i));
    // Crosstab criteria never lend parts or lists.
    if (other == nullptr || other == made.Get() || other->IsCrosstab()) continue;
    if (made->m_sort && SortBy::Equals(made->m_sort, other->m_sort)) made->m_sort = other->m_sort;
    if (made->m_pair && PairWith::Equals(made->m_pair, other->m_pair)) made->m_pair = other->m_pair;
    if (made->m_split && SplitBy::Equals(made->m_split, other->m_split)) made->m_split = other->m_split;
    if (made->m_split.Get() != other->m_split.Get()) continue;
    made->m_splitList = other->m_splitList;
    if (made->m_sort.Get() != other->m_sort.Get()) continue;
    made->m_sortOrder = other->m_sortOrder;
    if (made->m_pair.Get() != other->m_pair.Get()) continue;
    made->m_pairingList = other->m_pairingList;
    if (made->m_outliers.Get() != other->m_outliers.Get()) continue;
    // With all four parts identical the registered criteria is answered; outliers count only as
    // the same object, never through Equals.
    return other;  // the new one is released
  }
  if (made->m_sort) {
    // A sorted criteria gets an unsorted base with the same other parts, which holds the split and
    // pairing lists in unsorted numbering. The recursion stops after one level, and the base is
    // null when there are no other parts.
    made->m_base = Create(nullptr, made->m_split, made->m_pair, made->m_outliers);
    if (made->m_base) made->m_splitList = made->m_base->m_splitList;
  }
  return made;
}

CRefPtr<Criteria> Criteria::WithSortBy(const Criteria* criteria, SortBy* sort) {
  // Without a criteria only the sort part is used; a null sort then yields null.
  if (!criteria) return Create(sort, nullptr, nullptr, nullptr);
  return Create(sort, criteria->m_split, criteria->m_pair, criteria->m_outliers);
}

// Null when the criteria has no split, pairing or outliers.
CRefPtr<Criteria> Criteria::WithoutSortBy(const Criteria* criteria) { return WithSortBy(criteria, nullptr); }

CRefPtr<Criteria> Criteria::WithPairWith(const Criteria* criteria, PairWith* pair) {
  if (!criteria) return Create(nullptr, nullptr, pair, nullptr);
  return Create(criteria->m_sort, criteria->m_split, pair, criteria->m_outliers);
}

CRefPtr<Criteria> Criteria::WithSplitBy(const Criteria* criteria, SplitBy* split) {
  if (!criteria) return Create(nullptr, split, nullptr, nullptr);
  return Create(criteria->m_sort, split, criteria->m_pair, criteria->m_outliers);
}

bool Criteria::SameRows(const Criteria* a, const Criteria* b) {
  // Same row set in any order: it rests on Create sharing equal parts, so pointer identity stands
  // for equality.
  if (a == nullptr || b == nullptr) return a == b;
  return a->m_split.Get() == b->m_split.Get() && a->m_pair.Get() == b->m_pair.Get() &&
         a->m_outliers.Get() == b->m_outliers.Get();
}

int32_t Criteria::MapRow(const Criteria* criteria, int32_t position) {
  // Sorted position, then base position, then data row, each step skipped when its list is null;
  // an out-of-range step answers -1. Example: sort order {2, 0, 1} and split list {4, 7, 9}:
  // position 0 becomes 2, then row 9.
  if (criteria == nullptr) return position;
  if (const Include* order = criteria->m_sortOrder) {
    if (position < 0 || position >= order->GetSize()) return -1;
    position = (*order)[position];
  }
  if (const Include* split = criteria->m_splitList) {
    if (position < 0 || position >= split->GetSize()) return -1;
    position = (*split)[position];
  }
  return position;
}

int32_t Criteria::DataRows() const {
  // Row count of the first key column; 0 when there are no key columns, such as with outliers
  // alone.
  if (m_keyCaches.GetSize() > 0) return static_cast<DataCache*>(m_keyCaches.GetAt(0))->GetTotal();
  return 0;
}

void Criteria::Update() {
  try {
    BuildLists();
  } catch (...) {
    // Interrupted (ESC) or failed part-way: every list is built again next time.
    for (int32_t i = 0; i < m_keyStamps.GetSize(); ++i) m_keyStamps[i] = 0;
    m_baseStamp = 0;
    m_outlierStamp = 0;
    throw;
  }
}

void Criteria::BuildLists() {
  bool firstUse = false;
  // First use: a sorted criteria reads only its sort columns, since split and pairing come from
  // its base. Otherwise the split column comes first, then one per pairing entry, so pairing entry
  // k is at index offset + k.
  if (!m_splitCache && m_keyCaches.IsEmpty()) {
    firstUse = true;
    if (m_sort) {
      for (int32_t i = 0; i < m_sort->GetSize(); ++i) m_keyCaches.Add(ColumnCache(m_sort->GetAt(i).source));
    } else {
      if (m_split) {
        m_splitCache = ColumnCache(m_split->GetSource());
        m_keyCaches.Add(m_splitCache);
      }
      if (m_pair) {
        for (int32_t i = 0; i < m_pair->GetSize(); ++i) m_keyCaches.Add(ColumnCache(m_pair->GetAt(i).source));
      }
    }
    m_keyStamps.SetSizeZeroed(m_keyCaches.GetSize());
  }
  // Which key columns changed since the lists were built.
  bool keysChanged = firstUse;
  bool splitChanged = firstUse;
  for (int32_t i = 0; i < m_keyCaches.GetSize(); ++i) {
    DataCache* cache = static_cast<DataCache*>(m_keyCaches.GetAt(i));
    if (cache == nullptr) continue;
    // Each column is refreshed; a changed stamp marks its lists stale, and the split column also
    // marks the split stale.
    cache->Refresh();
    if (cache->GetStamp() != m_keyStamps[i]) {
      m_keyStamps[i] = cache->GetStamp();
      keysChanged = true;
      if (cache == m_splitCache.Get()) splitChanged = true;
    }
  }

  bool rebuilt = false;
  if (m_sort) {
    bool baseChanged = false;
    if (m_base) {
      // The base is refreshed first, and its stamp tells whether its split or pairing lists
      // changed.
      m_base->Refresh();
      baseChanged = m_base->GetStamp() != m_baseStamp;
      m_baseStamp = m_base->GetStamp();
    }
    if (baseChanged || keysChanged) {
      // Sorting runs over the base's positions (all rows without a split list), starting from the
      // identity order.
      m_splitList = m_base ? m_base->m_splitList : nullptr;
      const int32_t n = m_splitList ? m_splitList->GetSize() : DataRows();
      CDynArrayOf<int32_t, 64>& order = m_sortOrder->Positions();
      order.SetSize(n);
      for (int32_t i = 0; i < n; ++i) order[i] = i;
      // With n 0 the range is empty and nothing is sorted.
      SortRows(0, n - 1);
      if (m_base && m_base->m_pairingList) {
        m_missingCount = m_base->m_missingCount;
        m_zeroCount = m_base->m_zeroCount;
        CRefPtr<Exclude> pairing = new Exclude();
        // With no old order the base's pairing positions act as rows, so each sorted position
        // whose base position was excluded is listed, in sorted order.
        Exclude::Merge(m_base->m_pairingList, pairing, m_sortOrder, nullptr, nullptr, nullptr, n);
        pairing->SetZeroCount(m_base->m_pairingList->GetZeroCount());
        m_pairingList = pairing;
      }
      rebuilt = true;
    }
  } else {
    if (m_split && splitChanged) {
      CRefPtr<Include> list = new Include();
      const DataCache* cache = m_splitCache;
      const int32_t rows = cache ? cache->GetTotal() : 0;
      for (int32_t row = 0; row < rows; ++row) {
        if (row % RowCursor::kPollRows == RowCursor::kPollRows - 1) XlCheckCancelKey();
        // Keeps rows whose code has a selected group; the cancel key is polled once every
        // kPollRows rows.
        if (m_split->GroupOf(*static_cast<const int16_t*>(cache->GetAt(row))) >= 0) list->Positions().Add(row);
      }
      // A split that keeps every row needs no list.
      m_splitList = list->GetSize() == rows ? nullptr : list.Get();
      rebuilt = true;
    }
    // Rebuilt when any key column or the split list changed, since positions depend on the split.
    // A position is excluded if any entry finds its column missing (or outside) with
    // excludeIfMissing, or zero with excludeIfZero.
    if (m_pair && (keysChanged || rebuilt)) {
      CRefPtr<Exclude> list = new Exclude();
      const int32_t offset = m_split ? 1 : 0;
      const int32_t positions = m_splitList ? m_splitList->GetSize() : DataRows();
      int32_t zeros = 0;
      for (int32_t position = 0; position < positions; ++position) {
        if (position % RowCursor::kPollRows == RowCursor::kPollRows - 1) XlCheckCancelKey();
        const int32_t row = MapRow(this, position);
        bool missing = false;
        bool zero = false;
        for (int32_t k = 0; k < m_pair->GetSize(); ++k) {
          const PairWith::Entry& entry = m_pair->GetAt(k);
          const DataCache* cache = static_cast<DataCache*>(m_keyCaches.GetAt(offset + k));
          // A row the column does not hold counts as missing.
          const bool outside = cache == nullptr || row < 0 || row >= cache->GetTotal();
          if (entry.excludeIfMissing && (outside || cache->IsMissingAt(row, entry.groupsOnly))) missing = true;
          if (entry.excludeIfZero && !outside && cache->IsZeroAt(row)) zero = true;
        }
        if (missing || zero) {
          list->Positions().Add(position);
          // A row both missing and zero counts as missing. Example: one missing, one zero and one
          // both gives zeros 1 and a missing count of 2.
          if (zero && !missing) ++zeros;
        }
      }
      list->SetZeroCount(zeros);
      m_pairingList = list;
      m_zeroCount = zeros;
      m_missingCount = list->GetSize() - zeros;
      rebuilt = true;
    }
  }
  // Rebuilt when the outliers changed or any list was rebuilt. Outlier entries are read off in
  // sort order when there is one, then renumbered to leave out the pairing exclusions before them.
  if (m_outliers && (m_outliers->GetStamp() != m_outlierStamp || rebuilt)) {
    m_outlierStamp = m_outliers->GetStamp();
    CRefPtr<Exclude> list = new Exclude();
    Exclude::Merge(m_outliers, list, m_sortOrder, m_pairingList, nullptr, nullptr, DataRows());
    m_outlierList = list;
    m_outlierCount = list->GetSize();
    rebuilt = true;
  }
  // With no sort, split or pairing, first use alone counts as a rebuild, so m_rowsKept is set.
  if (firstUse && !m_sort && !m_split && !m_pair) rebuilt = true;
  if (rebuilt) {
    const int32_t base = m_sortOrder ? m_sortOrder->GetSize() : (m_splitList ? m_splitList->GetSize() : DataRows());
    // Example: 100 split positions, 5 pairing and 3 outlier exclusions keep 92; the result never
    // falls below 0.
    m_rowsKept = base - (m_pairingList ? m_pairingList->GetSize() : 0) -
                 (m_outlierList ? m_outlierList->GetSize() : 0);
    if (m_rowsKept < 0) m_rowsKept = 0;
    MarkChanged();
  }
}

// The sort keys of every position, read once before sorting so that a comparison reads
// two arrays per key. Key k of position p is at k * positions + p: its value (a
// category's display position for a categorical key) and whether it is missing or
// outside the key's column.
class SortKeyTable {
 public:
  // Per-cell state: a usable value, a missing value, or a row the key's column does not hold.
  enum : uint8_t { kValue, kMissing, kOutside };

  explicit SortKeyTable(int32_t positions) : m_positions(positions) {}

  // Room for one more key; answers its index.
  int32_t AddKey(bool ascending) {
    // Each key adds a block of m_positions cells to both arrays; cells stay unset until Set.
    const int32_t key = m_ascending.GetSize();
    m_ascending.Add(ascending ? 1 : 0);
    m_values.SetSize((key + 1) * m_positions);
    m_states.SetSize((key + 1) * m_positions);
    return key;
  }
  void Set(int32_t key, int32_t position, double value, uint8_t state) {
    // Example: with 10 positions, key 1 of position 3 is cell 13.
    m_values[key * m_positions + position] = value;
    m_states[key * m_positions + position] = state;
  }

  // Compares the positions at indexes a and b of the table, key by key.
  int32_t Compare(int32_t a, int32_t b) const {
    const double* values = m_values.GetData();
    const uint8_t* states = m_states.GetData();
    for (int32_t key = 0; key < m_ascending.GetSize(); ++key, values += m_positions, states += m_positions) {
      // A descending key swaps the operands, so missing values sort first ascending and last
      // descending.
      const int32_t x = m_ascending[key] ? a : b;
      const int32_t y = m_ascending[key] ? b : a;
      const uint8_t stateX = states[x];
      const uint8_t stateY = states[y];
      // A cell outside either column skips this key, and the next key decides.
      if (stateX == kOutside || stateY == kOutside) continue;
      if (stateX == kMissing && stateY == kMissing) return 0;  // later keys are not consulted
      if (stateX == kMissing) return -1;
      if (stateY == kMissing) return 1;
      if (values[x] < values[y]) return -1;
      if (values[x] > values[y]) return 1;
    }
    return 0;
  }

 private:
  int32_t m_positions;
  CDynArrayOf<uint8_t> m_ascending;
  CDynArrayOf<double> m_values;
  CDynArrayOf<uint8_t> m_states;
};

namespace {
// Sorts entry[first..last] (inclusive) by keys.
void SortEntries(const SortKeyTable& keys, int32_t* entry, int32_t first, int32_t last) {
  auto swap = [&](int32_t a, int32_t b) {
    const int32_t t = entry[a];
    entry[a] = entry[b];
    entry[b] = t;
  };
  while (last - first + 1 >= 8) {
    // Polls the cancel key once per partition longer than kPollRows entries.
    if (last - first >= RowCursor::kPollRows) XlCheckCancelKey();  // once per long partition
    // Median of three: the middle entry moves to first + 1, then three compares leave entry[first
    // + 1] <= entry[first] <= entry[last]. The median at first becomes the pivot, and the two ends
    // stop the scans.
    swap((first + last) / 2, first + 1);
    if (keys.Compare(entry[first + 1], entry[last]) > 0) swap(first + 1, last);
    if (keys.Compare(entry[first], entry[last]) > 0) swap(first, last);
    if (keys.Compare(entry[first + 1], entry[first]) > 0) swap(first + 1, first);
    const int32_t pivot = entry[first];
    int32_t i = first + 1;
    int32_t j = last;
    for (;;) {
      do ++i;
      while (keys.Compare(entry[i], pivot) < 0);
      do --j;
      while (keys.Compare(entry[j], pivot) > 0);
      if (j < i) break;
      swap(i, j);
    }
    entry[first] = entry[j];
    entry[j] = pivot;
    // The smaller part by recursion, the larger by the loop.
    if (j - first < last - i) {
      // Recursing only on the smaller part keeps the stack depth logarithmic in the range.
      SortEntries(keys, entry, first, j - 1);
      first = i;
    } else {
      SortEntries(keys, entry, i, last);
      last = j - 1;
    }
  }
  // Insertion sort finishes ranges of fewer than 8 entries.
  for (int32_t k = first + 1; k <= last; ++k) {
    const int32_t moving = entry[k];
    int32_t at = k - 1;
    while (at >= first && keys.Compare(entry[at], moving) > 0) {
      entry[at + 1] = entry[at];
      --at;
    }
    entry[at + 1] = moving;
  }
}
}  // namespace

SortKeyTable Criteria::ReadSortKeys(const int32_t* positions, int32_t count) const {
  SortKeyTable keys(count);
  // Sort keys without a column are skipped, so a table key index can differ from the sort key
  // index.
  for (int32_t k = 0; m_sort && k < m_sort->GetSize() && k < m_keyCaches.GetSize(); ++k) {
    const DataCache* cache = static_cast<DataCache*>(m_keyCaches.GetAt(k));
    if (cache == nullptr) continue;
    const uint32_t flags = m_sort->GetAt(k).flags;
    const int32_t key = keys.AddKey((flags & SortBy::Ascending) != 0);
    const int32_t type = cache->GetElementType().GetBase();
    const bool numeric = type == TypeContinuous || type == TypeFloat || type == TypeLong;
    const bool absolute = (flags & SortBy::Absolute) != 0;
    for (int32_t p = 0; p < count; ++p) {
      // Entries of the sort order are base positions, which the base maps to data rows.
      const int32_t row = MapRow(m_base, positions[p]);
      if (row < 0 || row >= cache->GetTotal()) {
        keys.Set(key, p, 0, SortKeyTable::kOutside);
      } else if (numeric) {
        // Integer, float and continuous columns compare as numbers, with missing values flagged.
        const double value = KeyDouble(cache, row, absolute);
        keys.Set(key, p, value, IsMissing(value) ? SortKeyTable::kMissing : SortKeyTable::kValue);
      } else {
        const Category* category = cache->GetCategoryAt(row);
        // Categorical keys compare by display position and are never flagged missing; a row
        // without a category gets -1, ahead of every position.
        keys.Set(key, p, category ? category->GetPosition() : -1, SortKeyTable::kValue);
      }
    }
  }
  return keys;
}

void Criteria::SortRows(int32_t first, int32_t last) {
  if (!m_sortOrder) return;
  const int32_t positions = m_sortOrder->GetSize();
  CDynArrayOf<int32_t> all;
  all.SetSize(positions);
  // Keys are read for every position even when only first..last is sorted, so the table can be
  // indexed by the base position each entry holds.
  for (int32_t p = 0; p < positions; ++p) all[p] = p;
  // The table's index of a position is the position itself.
  const SortKeyTable keys = ReadSortKeys(all.GetData(), positions);
  // first and last index the sort order itself.
  SortEntries(keys, m_sortOrder->Positions().GetData(), first, last);
}

double Criteria::KeyDouble(const DataCache* cache, int32_t row, bool absolute) const {
  const void* cell = cache->GetAt(row);
  double value;
  switch (cache->GetElementType().GetBase()) {
    case TypeFloat:
      // Float and long cells are widened; any other base type is read as a double.
      value = *static_cast<const float*>(cell);
      break;
    case TypeLong:
      value = *static_cast<const int32_t*>(cell);
      break;
    default:
      value = *static_cast<const double*>(cell);
      break;
  }
  // Absolute keys take the magnitude, but a missing value is kept as it is so it still tests
  // missing.
  return absolute && !IsMissing(value) ? std::fabs(value) : value;
}

int32_t Criteria::CompareRows(int32_t a, int32_t b) {
  // Compares two base positions by reading just their keys; the sign is that of
  // SortKeyTable::Compare.
  const int32_t both[2] = {a, b};
  return ReadSortKeys(both, 2).Compare(0, 1);
}
