// VariableSource, Variable, Variables, WithinSubject.
#include "data/variable.h"

#include <cstring>

#include "data/categories.h"
#include "data/criteria.h"
#include "data/datacache.h"
#include "data/dataset.h"
#include "data/rowcursor.h"

namespace {
const char kComponentSeparator[] = " - ";
// Byte length of kComponentSeparator, used to skip past it after a Find or prefix match.
constexpr int32_t kSeparatorLength = 3;

// Byte comparison, so case counts; an empty prefix always matches.
bool StartsWith(const CStr& text, const CStr& prefix) {
  return prefix.GetLength() <= text.GetLength() &&
         std::memcmp(text.c_str(), prefix.c_str(), static_cast<size_t>(prefix.GetLength())) == 0;
}
}  // namespace

// ---- VariableSource -------------------------------------------------------------------

VariableSource::VariableSource(DatasetSource* owner, int32_t type, int32_t kind, int32_t position)
    : m_owner(owner), m_type(type), m_kind(kind), m_position(static_cast<int16_t>(position)), m_dropWithVariable(0) {
  // A source of the given kind and position; it does not drop with its plain variable.
  Construct();
}

VariableSource::VariableSource(DatasetSource* owner, const CStr& name, int32_t type, Categories* categories)
    : m_owner(owner),
      m_name(name),
      m_type(type),
      m_categories(categories),
      m_kind(KindColumn),
      m_position(0),
      m_dropWithVariable(1) {
  // A named column source that drops with its plain variable once nothing else holds it.
  Construct();
}

// Creates the plain variable (no criteria), keeps it in m_variable and lists it in the dataset, so
// every source has one. The source is listed with its owner first, and on a throw the owner and
// dataset lists are unwound before rethrowing.
void VariableSource::Construct() {
  // Held by itself while the plain variable takes and drops references on it, through
  // the base operations so that the release cycle breaker stays out of it.
  CRefCounted::AddRef();
  if (m_owner) m_owner->AddSource(this);
  try {
    CRefPtr<Variable> plain = Variable::Create(this, nullptr);
    m_variable = plain;
    if (Dataset* dataset = GetDataset()) dataset->GetVariables().AddUnique(plain);
  } catch (...) {
    // The constructor fails: the owner must not list what never came to be.
    if (Dataset* dataset = GetDataset(); dataset && m_variable) dataset->GetVariables().Remove(m_variable);
    m_variable = nullptr;
    if (m_owner) m_owner->RemoveSource(this);
    throw;
  }
  MarkChanged();
  // Drops the self-hold taken above without going through this class's Release.
  CRefCounted::Release();
}

// Caches are detached so none keeps pointing at this source, and categories owned by this source
// are left ownerless, not deleted here.
VariableSource::~VariableSource() {
  if (m_owner) m_owner->RemoveSource(this);
  if (m_group) m_group->Forget(this);
  for (int32_t i = 0; i < m_caches.GetSize(); ++i) GetCacheAt(i)->DetachSource();
  if (m_categories && m_categories->GetOwner() == this) m_categories->SetOwner(nullptr);
}

void VariableSource::Release() {
  DatasetSource* owner = m_owner;
  SafeAddRef(owner);  // the owner lives through the call
  // With a count of 2 and the drop flag set, the caller's reference goes first. The plain variable
  // and dataset are read beforehand, because removing the variable from the dataset list can
  // destroy this source.
  if (GetRefCount() == 2 && m_dropWithVariable) {
    Variable* plain = m_variable;
    Dataset* dataset = GetDataset();
    CRefCounted::Release();
    // Now held only by its plain variable: dropping that variable destroys both.
    if (dataset) {
      dataset->GetVariables().Remove(plain);
    }
  } else {
    CRefCounted::Release();
  }
  // The owner, held since the start, survives even if this source was destroyed above. It is asked
  // to free itself before the hold is dropped.
  if (owner) {
    owner->FreeIfUnused();
    owner->Release();  // the breaker looks again once the hold is gone
  }
}

Dataset* VariableSource::GetDataset() const { return m_owner ? m_owner->GetDataset() : nullptr; }

void VariableSource::SetName(const CStr& name, bool automatic) {
  m_name = name;
  // The automatic flag lets Variable::GetName blank a column's name under the independent layout.
  m_autoName = automatic ? 1 : 0;
}

void VariableSource::SetType(int32_t type) {
  const int32_t old = m_type.GetCode();
  if (type == old) return;
  // Switching between nominal and ordinal keeps the caches and sets no change mark. Any other
  // switch clears the caches.
  const bool bothCategorical = CValueType::IsCategorical(old) && CValueType::IsCategorical(type);
  if (CValueType::IsCategorical(type) && m_categories) m_categories->SetType(type);
  if (!bothCategorical) {
    ClearCaches();
    MarkChanged();
  }
  // A non-categorical type drops the categories; GetCategories then returns null.
  if (!CValueType::IsCategorical(type)) m_categories = nullptr;
  // The type is stored before the group call, so when the group calls SetType back on this member
  // the equality check ends it.
  m_type = type;
  if (m_group) m_group->SetType(type);
}

Categories* VariableSource::GetCategories() {
  if (!m_type.IsCategorical()) return m_categories;
  // A group member that is not a factor shares the first member's categories, so all members read
  // one set.
  if (m_group && m_factorIndex < 0 && m_group->GetMemberCount() > 0 && m_group->GetMember(0) != this) {
    return m_group->GetMember(0)->GetCategories();
  }
  // Created on first request, with this source as owner.
  if (!m_categories) m_categories = new Categories(m_type.GetCode(), this);
  return m_categories;
}

void VariableSource::SetCategories(Categories* categories) { m_categories = categories; }

DataCache* VariableSource::GetCacheAt(int32_t i) const { return static_cast<DataCache*>(m_caches.GetAt(i)); }

void VariableSource::ClearCaches() {
  for (int32_t i = 0; i < m_caches.GetSize(); ++i) GetCacheAt(i)->Clear();
}

// Crosstab criteria get one cache per criteria object. Every other variable on this source, with
// or without criteria, shares the one cache that has no crosstab criteria; for example, two
// differently sorted variables share it.
DataCache* VariableSource::GetCache(Variable* variable) {
  Criteria* criteria = variable ? variable->GetCriteria() : nullptr;
  const bool crosstab = criteria && criteria->IsCrosstab();
  for (int32_t i = 0; i < m_caches.GetSize(); ++i) {
    DataCache* cache = GetCacheAt(i);
    Criteria* own = cache->GetCriteria();
    if (crosstab ? own == criteria : (own == nullptr || !own->IsCrosstab())) return cache;
  }
  // Ordinary criteria share the cache of the raw column and select rows when fetching.
  CRefPtr<DataCache> cache = new DataCache(this, crosstab ? criteria : nullptr);
  m_caches.Add(cache);
  return cache;
}

// Only column sources refresh. It refreshes cache 0 of this source and of every other member of
// its within-subject group.
void VariableSource::RefreshRepeats() {
  if (m_kind != KindColumn) return;
  if (m_caches.GetSize() > 0) GetCacheAt(0)->Refresh();
  if (!m_group) return;
  for (int32_t i = 0; i < m_group->GetMemberCount(); ++i) {
    VariableSource* member = m_group->GetMember(i);
    if (member != this && member->m_caches.GetSize() > 0) member->GetCacheAt(0)->Refresh();
  }
}

void VariableSource::LoadData(DataCache* cache, Criteria* criteria) {
  int32_t rows = 0;
  if (criteria) {
    rows = criteria->GetRowsKept();
  } else if (Dataset* dataset = GetDataset()) {
    // The dataset learns its row count from its first column; this may be that column.
    const bool first = dataset->GetVariableCount() > 0 && dataset->GetVariable(0)->GetSource() == this;
    // The first column peeks the count; any other column asks the dataset for it.
    rows = first ? dataset->PeekRowCount() : dataset->GetRowCount();
  }
  // A negative row count is stored as 0.
  cache->SetRowCount(rows < 0 ? 0 : rows);
}

Category* VariableSource::GetGroupCategory(int32_t factor) const {
  // Out-of-range factors give null; AddMember sizes the list to the group's factor count.
  return factor >= 0 && factor < m_groupCategories.GetSize() ? m_groupCategories[factor] : nullptr;
}

void VariableSource::SetGroupCategory(int32_t factor, Category* category) {
  if (factor >= 0 && factor < m_groupCategories.GetSize()) m_groupCategories[factor] = category;
}

CStr VariableSource::GetGroupName() const { return m_group ? m_group->GetName() : m_name; }

CStr VariableSource::GetBaseName() const {
  // Only repeated sources lose a suffix. The suffix is " - R" plus one to three characters,
  // shortest tried first. Example: "Score - R12" has length 11; at suffix 6, position 5 reads " -
  // R", giving "Score".
  if (m_firstRepeat == nullptr) return m_name;
  const int32_t length = m_name.GetLength();
  for (int32_t suffix = 5; suffix <= 7; ++suffix) {
    if (length >= suffix && std::memcmp(m_name.c_str() + length - suffix, " - R", 4) == 0) {
      return m_name.Left(length - suffix);
    }
  }
  return m_name;
}

void VariableSource::NameFromCategories() {
  // Renames only a categorical factor source in a group, as group name, separator and its used
  // labels. Labels longer than 20 characters are cut to 20 plus "...".
  if (!m_group || m_factorIndex < 0 || !m_type.IsCategorical()) return;
  CStr labels = GetCategories()->GetUsedText();
  if (labels.GetLength() > 20) labels = labels.Left(20) + "...";
  m_name = m_group->GetName() + kComponentSeparator + labels;
}

// ---- Variable -------------------------------------------------------------------------

Criteria* const Variable::kOwnCriteria = reinterpret_cast<Criteria*>(static_cast<intptr_t>(-1));

Variable::Variable(VariableSource* source, Criteria* criteria) : m_source(source), m_criteria(criteria) {
  // Each variable takes its cache from the source at construction, so crosstab criteria get their
  // own cache from the start.
  if (source) m_cache = source->GetCache(this);
}

Variable::~Variable() = default;

CRefPtr<Variable> Variable::Create(VariableSource* source, Criteria* criteria) {
  return CShared::Intern(new Variable(source, criteria));
}

bool Variable::Equals(const Variable* a, const Variable* b) {
  // Two nulls are equal, as are variables with the same source, cache and criteria.
  if (a == b) return true;
  return a && b && a->m_source == b->m_source && a->m_cache == b->m_cache && a->m_criteria == b->m_criteria;
}

void Variable::Release() {
  VariableSource* source = m_source;
  const bool drop = source == nullptr || source->DropsWithVariable();
  const int32_t before = GetRefCount();
  // Sources that drop with their variable, the last reference, and ownerless sources simply
  // release.
  if (drop || before < 2 || source->GetOwner() == nullptr) {
    CShared::Release();
    return;
  }
  // Otherwise the owner is read before the release, then asked whether it is still used.
  DatasetSource* owner = source->GetOwner();  // alive: this variable survives and holds its source
  CShared::Release();
  owner->FreeIfUnused();
}

bool Variable::IsSame(const Variable& other) const {
  // Unlike Equals, the cache is not compared.
  return m_source == other.m_source && m_criteria == other.m_criteria;
}

void Variable::Refresh() {
  // Criteria first, then the cache.
  UpdateFrom(m_criteria);
  UpdateFrom(m_cache);
}

Dataset* Variable::GetDataset() const { return m_source ? m_source->GetDataset() : nullptr; }
int32_t Variable::GetType() const { return m_source ? m_source->GetType() : TypeEmpty; }
Categories* Variable::GetCategories() const { return m_source ? m_source->GetCategories() : nullptr; }

int32_t Variable::GetCount() const {
  // With criteria, the rows they keep; otherwise the cache total, or 0 without a cache.
  if (m_criteria) return m_criteria->GetRowsKept();
  return m_cache ? m_cache->GetTotal() : 0;
}

void Variable::GetName(CStr& out, const char* given, bool withoutRepeat) const {
  // A given name wins; withoutRepeat uses the base name without the repeat suffix.
  CStr name = given ? CStr(given) : (withoutRepeat ? m_source->GetBaseName() : m_source->GetName());
  CriteriaSplitBy* split = m_criteria ? m_criteria->GetSplitBy() : nullptr;
  if (split && split->GetSource()) {
    const Dataset* dataset = GetDataset();
    // The body variable "Data" of independent groups is named by its split alone.
    if (m_source->GetKind() == VariableSource::KindColumn && m_source->IsAutoName() && dataset &&
        dataset->GetLayoutCode() == Dataset::LayoutIndependent) {
      name.Empty();
    }
    // The loaded by-word joins the name and the split part only when a name is left, so a blanked
    // name yields just "split - group".
    if (!name.IsEmpty()) name += CStr(" ") + CStr::Load(IDS_BY) + " ";
    name += split->GetName() + kComponentSeparator + split->GetGroupText();
  }
  out = name;
}

CStr Variable::GetDistinctName(const Variables* list, const CStr& common) const {
  if (list == nullptr) return CStr();
  // The list is only tested for null. The common part plus separator is stripped from the front of
  // the name.
  CStr name = GetName();
  // A name that is the common part itself stays whole.
  if (!common.IsEmpty() && StartsWith(name, common + kComponentSeparator)) {
    name = name.Mid(common.GetLength() + kSeparatorLength);
  }
  return name;
}

CRefPtr<Variable> Variable::Sorted() const {
  CRefPtr<CriteriaSortBy> keys = new CriteriaSortBy();
  keys->Add(m_source, CriteriaSortBy::Ascending);
  // An ascending sort on the variable's own source, added to its existing criteria.
  return Create(m_source, Criteria::WithSortBy(m_criteria, keys));
}

CRefPtr<Variable> Variable::SortedBy(Variable* key) const {
  CRefPtr<CriteriaSortBy> keys = new CriteriaSortBy();
  keys->Add(key->GetSource(), CriteriaSortBy::Ascending);
  return Create(m_source, Criteria::WithSortBy(m_criteria, keys));
}

CRefPtr<Variable> Variable::Unsorted() const { return Create(m_source, Criteria::WithoutSortBy(m_criteria)); }

CRefPtr<Variable> Variable::ExcludeZeros(int32_t* zeroCount) const {
  CriteriaPairWith* existing = m_criteria ? m_criteria->GetPairWith() : nullptr;
  // Copies any existing pairing, so this variable's criteria stay unchanged.
  CRefPtr<CriteriaPairWith> pairing = existing ? new CriteriaPairWith(*existing) : new CriteriaPairWith();
  CRefPtr<Variables> self = new Variables(const_cast<Variable*>(this));
  pairing->AddZeroExclusion(*self);
  CRefPtr<Variable> result = Create(m_source, Criteria::WithPairWith(m_criteria, pairing));
  // HasChanged runs on the result before its zero count is read.
  result->HasChanged();
  if (zeroCount) *zeroCount = result->m_criteria ? result->m_criteria->GetZeroCount() : 0;
  return result;
}

int32_t Variable::CopyValues(void* destination, int32_t first, int32_t count, Criteria* criteria) {
  // kOwnCriteria means this variable's criteria, while null means no criteria.
  if (criteria == kOwnCriteria) criteria = m_criteria;
  HasChanged();
  if (criteria) criteria->Refresh();
  // An ordinal column's numbers are its categories' values, not their codes.
  const bool ordinal = CValueType(GetType()).GetBase() == TypeOrdinal;
  CRefPtr<DataMap> map = new DataMap(this, ordinal ? TypeContinuous : TypeEmpty, DataMap::AccessRead);
  const int32_t fetched = map->Fetch(first, count, criteria);
  // The destination needs fetched times size bytes. Example: 10 ordinal rows take 80 bytes. The
  // return value can be below count.
  const size_t size = ordinal ? sizeof(double) : m_cache->GetElementSize();
  char* out = static_cast<char*>(destination);
  for (int32_t i = 0; i < fetched; ++i, out += size) std::memcpy(out, map->GetAt(i), size);
  return fetched;
}

// ---- Variables ------------------------------------------------------------------------

Variables::Variables(Variable* variable) { AddUnique(variable); }

Variables::Variables(Variable* first, Variable* second) {
  // Nulls are skipped and a second identical pointer is kept once.
  if (first) AddUnique(first);
  if (second) AddUnique(second);
}

// Copies the member pointers and change state under a fresh reference count.
Variables::Variables(const Variables& other) : CRefCounted(), CTrackChange(other), m_list(other.m_list) {}

void Variables::Refresh() {
  for (int32_t i = 0; i < GetSize(); ++i) UpdateFrom(GetAt(i));
}

// The criteria of the first member only; null for an empty list.
Criteria* Variables::GetCriteria() const { return GetSize() > 0 ? GetAt(0)->GetCriteria() : nullptr; }

int32_t Variables::Find(const Variable* variable) const {
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (GetAt(i) == variable) return i;
  }
  return -1;
}

void Variables::AddUnique(Variable* variable, int32_t position) {
  if (variable == nullptr || Find(variable) >= 0) return;
  // An out-of-range position appends; a pointer already present is ignored.
  if (position < 0 || position > GetSize()) position = GetSize();
  m_list.InsertAt(position, 1);
  m_list.SetAt(position, variable);
}

void Variables::AddAll(const Variables& other, int32_t position) {
  for (int32_t i = 0; i < other.GetSize(); ++i) {
    const int32_t before = GetSize();
    AddUnique(other.GetAt(i), position);
    // The position moves on only when a member was added, keeping the other list's order. Example:
    // inserting [A, B] at 0 into [B, C] gives [A, B, C].
    if (position != kAppend && GetSize() > before) ++position;
  }
}

void Variables::Remove(Variable* variable) {
  const int32_t i = Find(variable);
  // Removes the first match; AddUnique keeps at most one.
  if (i >= 0) m_list.RemoveAt(i);
}

void Variables::RemoveAt(int32_t position, int32_t count) { m_list.RemoveAt(position, count); }
void Variables::RemoveAll() { m_list.RemoveAll(); }
void Variables::Assign(const Variables& other) {
  if (&other != this) m_list = other.m_list;
}

CRefPtr<Variables> Variables::Union(const Variables* other) const {
  CRefPtr<Variables> result = new Variables(*this);
  if (other) result->AddAll(*other);
  return result;
}

Variable* Variables::FindBySource(const VariableSource* source, int32_t* index) const {
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (GetAt(i)->GetSource() == source) {
      if (index) *index = i;
      return GetAt(i);
    }
  }
  if (index) *index = -1;
  return nullptr;
}

Variable* Variables::FindByName(const char* text, int32_t start, int32_t* index) const {
  for (int32_t i = start < 0 ? 0 : start; i < GetSize(); ++i) {
    if (CompareLabels(GetAt(i)->GetName(), text) == 0) {
      if (index) *index = i;
      return GetAt(i);
    }
  }
  if (index) *index = -1;
  return nullptr;
}

bool Variables::IsSameSet(const Variables& other) const {
  // Order is ignored: same size and each side contains every member of the other.
  if (GetSize() != other.GetSize()) return false;
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (other.Find(GetAt(i)) < 0 || Find(other.GetAt(i)) < 0) return false;
  }
  return true;
}

CStr Variables::GetMemberName(int32_t index) const {
  Variable* member = GetAt(index);
  VariableSource* source = member->GetSource();
  VariableSource* first = source->GetFirstRepeat();
  // wholeGroup holds when every source of the owner that shares this member's first repeat is in
  // this list. The name then leaves out the repeat suffix.
  bool wholeGroup = first != nullptr && source->GetOwner() != nullptr;
  if (wholeGroup) {
    const DatasetSource* owner = source->GetOwner();
    for (int32_t i = 0; i < owner->GetSourceCount() && wholeGroup; ++i) {
      const VariableSource* other = owner->GetSourceAt(i);
      if (other->GetFirstRepeat() != first) continue;
      bool found = false;
      for (int32_t j = 0; j < GetSize() && !found; ++j) found = GetAt(j)->GetSource() == other;
      wholeGroup = found;
    }
  }
  CStr name;
  member->GetName(name, nullptr, wholeGroup);
  return name;
}

void Variables::GetCommonName(CStr& out, const Variables* other, int32_t start, bool single) const {
  out.Empty();
  CRefPtr<Variables> all = Union(other);
  if (start < 0) start = 0;
  const int32_t count = all->GetSize() - start;
  if (count <= 0) return;
  const CStr firstName = all->GetMemberName(start);
  // A lone member gives a common name only when single is set: its name without the last
  // component, or nothing if it has no separator past the start.
  if (count == 1) {
    if (!single) return;
    // The member's name without its last component.
    int32_t last = -1;
    for (int32_t at = firstName.Find(kComponentSeparator); at >= 0;
         at = firstName.Find(kComponentSeparator, at + 1)) {
      last = at;
    }
    if (last > 0) out = firstName.Left(last);
    return;
  }
  // Grow the common part component by component while every name shares it.
  int32_t common = 0;
  // Example: "Test - A - x" and "Test - A - y" share "Test", then "Test - A". The full name "Test
  // - A - x" is not shared, so the loop stops at "Test - A".
  for (;;) {
    int32_t next = firstName.Find(kComponentSeparator, common == 0 ? 0 : common + kSeparatorLength);
    const int32_t end = next < 0 ? firstName.GetLength() : next;
    if (end <= common && common != 0) break;
    const CStr prefix = firstName.Left(end);
    bool shared = true;
    for (int32_t i = start + 1; i < all->GetSize() && shared; ++i) {
      const CStr name = all->GetMemberName(i);
      shared = name == prefix || StartsWith(name, prefix + kComponentSeparator);
    }
    if (!shared) break;
    common = end;
    if (next < 0) break;
  }
  out = firstName.Left(common);
  // A trailing separator is dropped.
  if (out.GetLength() >= kSeparatorLength && out.Right(kSeparatorLength) == kComponentSeparator) {
    out = out.Left(out.GetLength() - kSeparatorLength);
  }
}

CStr Variables::FormatNames(const Variables* other) const {
  CStr common;
  // The common part is taken over the union with other, but only this list's members are
  // formatted.
  GetCommonName(common, other, 0, false);
  auto distinct = [&](int32_t i) {
    CStr name = GetMemberName(i);
    if (!common.IsEmpty() && StartsWith(name, common + kComponentSeparator)) {
      name = name.Mid(common.GetLength() + kSeparatorLength);
    }
    if (StartsWith(name, kComponentSeparator)) name = name.Mid(kSeparatorLength);
    return name;
  };
  CStr text;
  for (int32_t i = 0; i < GetSize(); ++i) {
    const CStr name = distinct(i);
    bool repeated = false;
    // Names already given, ignoring case, are skipped.
    for (int32_t j = 0; j < i && !repeated; ++j) repeated = EqualNoCase(distinct(j).c_str(), name.c_str());
    if (!repeated) AppendCommaSeparated(text, name);
  }
  return text;
}

CRefPtr<Variables> Variables::Paired() const { return PairedWith(nullptr); }

namespace {

// Each member on its source under the one pairing.
CRefPtr<Variables> EachPairedBy(const Variables& all, CriteriaPairWith* pairing) {
  // Every result member shares the one pairing object.
  CRefPtr<Variables> result = new Variables();
  for (int32_t i = 0; i < all.GetSize(); ++i) {
    Variable* member = all.GetAt(i);
    result->AddUnique(Variable::Create(member->GetSource(), Criteria::WithPairWith(member->GetCriteria(), pairing)));
  }
  return result;
}

}  // namespace

CRefPtr<Variables> Variables::PairedWith(const Variables* other) const {
  CRefPtr<Variables> all = Union(other);
  // The pairing is built from the union, and every member of the union is returned paired.
  CRefPtr<CriteriaPairWith> pairing = new CriteriaPairWith(*all);
  return EachPairedBy(*all, pairing);
}

CRefPtr<Variables> Variables::PairedGroupedBy(const Variables& factors) const {
  // Pairs this list's members, groups them by factors, and returns them together with the factors.
  CRefPtr<CriteriaPairWith> pairing = new CriteriaPairWith(*this);
  pairing->AddGrouping(factors);
  return EachPairedBy(*Union(&factors), pairing);
}

CRefPtr<Variables> Variables::SortedBy(Variable* key) const {
  // One key object is shared by every member's new criteria.
  CRefPtr<CriteriaSortBy> keys = new CriteriaSortBy();
  keys->Add(key->GetSource(), CriteriaSortBy::Ascending);
  CRefPtr<Variables> result = new Variables();
  for (int32_t i = 0; i < GetSize(); ++i) {
    Variable* member = GetAt(i);
    result->AddUnique(Variable::Create(member->GetSource(), Criteria::WithSortBy(member->GetCriteria(), keys)));
  }
  return result;
}

CRefPtr<Variables> Variables::SplitBy(CriteriaSplitBy* split) const {
  CRefPtr<Variables> result = new Variables();
  for (int32_t i = 0; i < GetSize(); ++i) {
    Variable* member = GetAt(i);
    result->AddUnique(Variable::Create(member->GetSource(), Criteria::WithSplitBy(member->GetCriteria(), split)));
  }
  return result;
}

CRefPtr<Variables> Variables::SplitIntoGroups(CriteriaSplitBy* split) const {
  CRefPtr<Variables> result = new Variables();
  for (int32_t i = 0; i < GetSize(); ++i) {
    Variable* member = GetAt(i);
    // One variable per member per selected group, member by member. Example: 2 members and 3
    // groups give 6 variables.
    for (int32_t g = 0; g < split->GetSelectedCount(); ++g) {
      CRefPtr<CriteriaSplitBy> one = new CriteriaSplitBy();
      one->SetVariable(split->GetSource());
      one->AddGroup(split->GetGroup(g));
      result->AddUnique(Variable::Create(member->GetSource(), Criteria::WithSplitBy(member->GetCriteria(), one)));
    }
  }
  return result;
}

void Variables::MergeGroups(CRefPtr<Variable>& data, CRefPtr<Variable>& grouping) const {
  data = nullptr;
  grouping = nullptr;
  // Both outputs stay null unless every member is split on the first member's split source.
  if (GetSize() == 0) return;
  CriteriaSplitBy* firstSplit = GetAt(0)->GetCriteria() ? GetAt(0)->GetCriteria()->GetSplitBy() : nullptr;
  if (firstSplit == nullptr) return;
  CRefPtr<CriteriaSplitBy> merged = new CriteriaSplitBy();
  merged->SetVariable(firstSplit->GetSource());
  for (int32_t i = 0; i < GetSize(); ++i) {
    Criteria* criteria = GetAt(i)->GetCriteria();
    CriteriaSplitBy* split = criteria ? criteria->GetSplitBy() : nullptr;
    if (split == nullptr || split->GetSource() != firstSplit->GetSource()) return;
    // Takes each member's first group, so the merged split lists them in member order.
    if (split->GetSelectedCount() > 0) merged->AddGroup(split->GetGroup(0));
  }
  CRefPtr<Criteria> criteria = Criteria::WithSplitBy(GetAt(0)->GetCriteria(), merged);
  data = Variable::Create(GetAt(0)->GetSource(), criteria);
  grouping = Variable::Create(firstSplit->GetSource(), criteria);
}

// ---- WithinSubject --------------------------------------------------------------------

WithinSubject::~WithinSubject() = default;

void WithinSubject::AddFactor(VariableSource* source) {
  source->m_group = this;
  // The factor's index is its position in the factor list.
  source->m_factorIndex = m_factorCategories.GetSize();
  m_factorCategories.Add(source->GetCategories());
  m_factors.Add(source);
}

void WithinSubject::AddMember(VariableSource* source) {
  // A new member takes the first member's type. Its group categories are sized, zeroed, to the
  // factors present now.
  if (m_members.GetSize() > 0) source->SetType(m_members[0]->GetType());
  source->m_group = this;
  m_members.Add(source);
  source->m_groupCategories.SetSizeZeroed(m_factorCategories.GetSize());
}

void WithinSubject::SetType(int32_t type) {
  for (int32_t i = 0; i < m_members.GetSize(); ++i) m_members[i]->SetType(type);
}

void WithinSubject::Finish() {
  const int32_t factors = m_factors.GetSize();
  // Factors are named only when there are fewer of them than members. Forgotten factors are null
  // and skipped.
  if (factors == 0 || factors >= m_members.GetSize()) return;
  for (int32_t i = 0; i < factors; ++i) {
    if (m_factors[i]) m_factors[i]->NameFromCategories();
  }
}

Categories* WithinSubject::GetFactorCategories(int32_t i) const {
  return static_cast<Categories*>(m_factorCategories.GetAt(i));
}

void WithinSubject::Forget(VariableSource* source) {
  // Walks backward so removing a member does not skip the next one.
  for (int32_t i = m_members.GetSize() - 1; i >= 0; --i) {
    if (m_members[i] == source) m_members.RemoveAt(i);
  }
  for (int32_t i = 0; i < m_factors.GetSize(); ++i) {
    // Factors are set to null rather than removed, so other sources' factor indices stay valid.
    if (m_factors[i] == source) m_factors[i] = nullptr;
  }
}

// ---- CreateVariable -------------------------------------------------------------------

CRefPtr<Variable> CreateVariable(Criteria* criteria, int32_t type, Categories* categories, const CStr& name,
                                 DatasetSource* datasetSource) {
  // A standalone source is held by its own dataset; the breaker frees it with the
  // column (or, should making the column fail, when this hold goes).
  CRefPtr<DatasetSource> owner = datasetSource ? datasetSource : new DatasetSource();
  // The source registers itself with the owner and creates its plain variable; the returned
  // variable carries the criteria.
  VariableSource* source = new VariableSource(owner, name, type, categories);
  return Variable::Create(source, criteria);
}
