// Columns of data and the variables that view them.
//
// A VariableSource is one column: its name, type, categories and cached cells. A
// Variable is a source seen through a row selection (Criteria, null = every row) with
// its cache; Variables is an ordered list of them. A WithinSubject group ties together
// the columns that are the levels of a repeated-measures factor.
//
// Ownership: a source's owner DatasetSource lists it (plain pointer); the source's plain
// Variable, made with it, holds the source and is held by the dataset's Variables. The
// release cycle breaker of DatasetSource frees the whole group once only these mutual
// references remain. Sources made for derived columns (drop-with-variable) disappear
// with the last outside Variable on them.
#pragma once

#include <cstdint>

#include "data/value.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class Categories;
class Category;
class Criteria;
class CriteriaSplitBy;  // Criteria::SplitBy
class DataCache;
class Dataset;
class DatasetSource;
class Variable;
class Variables;
class VariableSourceExcel;
class WithinSubject;

class VariableSource : public CRefCounted, public CTrackChange {
 public:
  enum : int32_t {
    KindLabelColumnFactor = 0,  // a factor made of the labels of a label column
    KindHeaderRowFactor = 1,    // a factor made of the labels of a header row
    KindColumn = 3,             // a column of values
  };

  // A worksheet source: drop-with-variable 0, no name yet.
  VariableSource(DatasetSource* owner, int32_t type, int32_t kind, int32_t position);
  // A free-standing or derived column: kind 3, position 0, drop-with-variable 1.
  // categories: the column's categories (a copy is not made), or null.
  VariableSource(DatasetSource* owner, const CStr& name, int32_t type, Categories* categories);
  VariableSource(const VariableSource&) = delete;
  VariableSource& operator=(const VariableSource&) = delete;
  ~VariableSource() override;

  void Release() override;

  // Changes the column's type (see the .cpp); Categories::SetType's message 97
  // propagates with the type unchanged.
  virtual void SetType(int32_t type);
  // The cache a variable on this source reads: the shared cache of the raw column for
  // ordinary criteria, a cache of its own for a cross tabulation.
  virtual DataCache* GetCache(Variable* variable);
  // Refreshes the first cache of a column and of every other member of its group.
  virtual void RefreshRepeats();
  // Fills the cache: here only sized (to the criteria's rows, or the dataset's rows
  // without criteria); whoever derives the column writes the values.
  virtual void LoadData(DataCache* cache, Criteria* criteria);
  // The worksheet column or factor this source is; null for a derived or free-standing
  // column, which a dataset's list of sources holds beside them.
  virtual VariableSourceExcel* AsWorksheetSource() { return nullptr; }

  DatasetSource* GetOwner() const { return m_owner; }
  Dataset* GetDataset() const;
  const CStr& GetName() const { return m_name; }
  bool IsAutoName() const { return m_autoName != 0; }
  void SetName(const CStr& name, bool automatic);
  int32_t GetType() const { return m_type.GetCode(); }
  CValueType GetValueType() const { return m_type; }
  // Created on first use for a categorical type; a group member that is not a factor
  // uses its group's first member's.
  Categories* GetCategories();
  // The current pointer, never creating.
  Categories* PeekCategories() const { return m_categories; }
  void SetCategories(Categories* categories);
  int32_t GetCacheCount() const { return m_caches.GetSize(); }
  DataCache* GetCacheAt(int32_t i) const;
  // Clears every cache.
  void ClearCaches();
  int32_t GetKind() const { return m_kind; }
  int32_t GetPosition() const { return m_position; }
  void SetPosition(int32_t position) { m_position = static_cast<int16_t>(position); }
  bool DropsWithVariable() const { return m_dropWithVariable != 0; }
  WithinSubject* GetGroup() const { return m_group; }
  // The member's category in the group's factor i (null when not set).
  Category* GetGroupCategory(int32_t factor) const;
  void SetGroupCategory(int32_t factor, Category* category);
  int32_t GetFactorIndex() const { return m_factorIndex; }
  Variable* GetVariable() const { return m_variable; }
  VariableSource* GetFirstRepeat() const { return m_firstRepeat; }
  int32_t GetRepeatCount() const { return m_repeatCount; }

  // The group's name for a member of a WithinSubject, else the source's own name.
  CStr GetGroupName() const;
  // The name without the " - R<k>" suffix that duplicate naming added.
  CStr GetBaseName() const;
  // For a categorical factor of a group: the group name, " - " and the labels of its
  // categories that occur ("..." after 20 characters).
  void NameFromCategories();

 protected:
  friend class DatasetSource;
  friend class WithinSubject;

  DatasetSource* m_owner;
  CStr m_name;
  uint8_t m_autoName = 0;
  CValueType m_type;
  CRefPtr<Categories> m_categories;
  CRefPtrArray m_caches;
  CRefPtr<CRefCounted> m_spare;  // always null
  int32_t m_kind;
  int16_t m_position;
  uint8_t m_dropWithVariable;
  CRefPtr<WithinSubject> m_group;
  CDynArrayOf<Category*> m_groupCategories;
  int32_t m_factorIndex = -1;
  Variable* m_variable = nullptr;
  VariableSource* m_firstRepeat = nullptr;
  int32_t m_repeatCount = 0;

 private:
  void Construct();
};

class Variable : public CShared, public CTrackChange {
 public:
  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CShared::IsOfType(tag); }

  // A new variable on source under criteria (null = every row), interned.
  static CRefPtr<Variable> Create(VariableSource* source, Criteria* criteria);
  // The same object, or both non-null with the same source, cache and criteria.
  static bool Equals(const Variable* a, const Variable* b);

  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;
  ~Variable() override;

  void Release() override;
  // Same source and same criteria.
  bool IsSame(const Variable& other) const;
  // Pulls the criteria, then the cache.
  void Refresh() override;

  VariableSource* GetSource() const { return m_source; }
  Dataset* GetDataset() const;
  int32_t GetType() const;
  Categories* GetCategories() const;
  Criteria* GetCriteria() const { return m_criteria; }
  DataCache* GetCache() const { return m_cache; }
  // Rows under the criteria, or the cache's total without criteria.
  int32_t GetCount() const;
  // The descriptive statistics cached with the variable (an opaque counted slot that
  // the test framework fills).
  CRefCounted* GetDescriptives() const { return m_descriptives; }
  void SetDescriptives(CRefCounted* descriptives) { m_descriptives = descriptives; }

  // The display name: given, or the base name (withoutRepeat), or the source's name,
  // followed by the split's groups when the criteria splits.
  void GetName(CStr& out, const char* given = nullptr, bool withoutRepeat = false) const;
  CStr GetName() const {
    CStr name;
    GetName(name);
    return name;
  }
  // The display name without the common part and the " - " after it; "" without list.
  CStr GetDistinctName(const Variables* list, const CStr& common) const;

  // New variables on the same source.
  CRefPtr<Variable> Sorted() const;
  CRefPtr<Variable> SortedBy(Variable* key) const;
  CRefPtr<Variable> Unsorted() const;
  // Own zero values excluded as well; refreshes it and answers in zeroCount the rows
  // excluded for zero values.
  CRefPtr<Variable> ExcludeZeros(int32_t* zeroCount) const;

  // Copies count elements from the variable's row first (under criteria; the default is
  // the variable's own) to destination, element size bytes each, an ordinal variable's as
  // doubles: its categories' values (missing for a category without one); answers the count.
  static Criteria* const kOwnCriteria;
  int32_t CopyValues(void* destination, int32_t first, int32_t count, Criteria* criteria = kOwnCriteria);

 private:
  Variable(VariableSource* source, Criteria* criteria);

  CRefPtr<CRefCounted> m_descriptives;
  CRefPtr<VariableSource> m_source;
  CRefPtr<DataCache> m_cache;
  CRefPtr<Criteria> m_criteria;
};

class Variables : public CRefCounted, public CTrackChange {
 public:
  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CRefCounted::IsOfType(tag); }
  static constexpr int32_t kAppend = -2;

  Variables() = default;
  explicit Variables(Variable* variable);
  // Null ones skipped.
  Variables(Variable* first, Variable* second);
  // Takes over the other's stamp.
  Variables(const Variables& other);
  Variables& operator=(const Variables& other) {
    Assign(other);
    return *this;
  }

  // Pulls every member in order.
  void Refresh() override;

  int32_t GetSize() const { return m_list.GetSize(); }
  bool IsEmpty() const { return m_list.IsEmpty(); }
  Variable* GetAt(int32_t i) const { return static_cast<Variable*>(m_list.GetAt(i)); }
  Variable* operator[](int32_t i) const { return GetAt(i); }
  // The only member, else null.
  Variable* GetSingle() const { return GetSize() == 1 ? GetAt(0) : nullptr; }
  // The first member's criteria.
  Criteria* GetCriteria() const;

  // Inserts at position (kAppend: the end) unless the very object is a member.
  void AddUnique(Variable* variable, int32_t position = kAppend);
  void InsertUnique(Variable* variable, int32_t position) { AddUnique(variable, position); }
  // Every member of other (AddUnique), at consecutive positions from position.
  void AddAll(const Variables& other, int32_t position = kAppend);
  void Remove(Variable* variable);
  void RemoveAt(int32_t position, int32_t count = 1);
  void RemoveAll();
  void Assign(const Variables& other);
  // The members of both, each once, this list's first.
  CRefPtr<Variables> Union(const Variables* other) const;
  int32_t Find(const Variable* variable) const;

  // The member on source (and its index), or null.
  Variable* FindBySource(const VariableSource* source, int32_t* index = nullptr) const;
  // The first member from start whose display name equals text (case ignored).
  Variable* FindByName(const char* text, int32_t start = 0, int32_t* index = nullptr) const;
  // Same count, every member of one in the other.
  bool IsSameSet(const Variables& other) const;

  CStr GetMemberName(int32_t index) const;
  // The longest run of leading " - " components every member of this list and other
  // shares; see the .cpp.
  void GetCommonName(CStr& out, const Variables* other, int32_t start, bool single) const;
  CStr FormatNames(const Variables* other) const;
  CStr GetNamesText() const { return FormatNames(nullptr); }

  // Derived lists: each member on its source under a new criteria.
  CRefPtr<Variables> Paired() const;
  CRefPtr<Variables> PairedWith(const Variables* other) const;
  // These members and the factors that group their rows, paired: a factor's row is missing
  // only where it holds no category, whatever the category's value.
  CRefPtr<Variables> PairedGroupedBy(const Variables& factors) const;
  CRefPtr<Variables> SortedBy(Variable* key) const;
  CRefPtr<Variables> SplitBy(CriteriaSplitBy* split) const;
  // One variable per pair of member and selected group of split, member-major.
  CRefPtr<Variables> SplitIntoGroups(CriteriaSplitBy* split) const;
  // For members that each select one group of the same split variable.
  void MergeGroups(CRefPtr<Variable>& data, CRefPtr<Variable>& grouping) const;

  CRefPtrArray& List() { return m_list; }
  const CRefPtrArray& List() const { return m_list; }

 private:
  CRefPtrArray m_list;
};

class WithinSubject : public CRefCounted {
 public:
  explicit WithinSubject(const CStr& name) : m_name(name) {}
  WithinSubject(const WithinSubject&) = delete;
  WithinSubject& operator=(const WithinSubject&) = delete;
  ~WithinSubject() override;

  // The source becomes the next factor of the group; its categories join the list.
  void AddFactor(VariableSource* source);
  // The source (after taking the first member's type) becomes the next member.
  void AddMember(VariableSource* source);
  void SetType(int32_t type);
  // With fewer factors than members, each factor is named from its categories.
  void Finish();

  const CStr& GetName() const { return m_name; }
  int32_t GetMemberCount() const { return m_members.GetSize(); }
  VariableSource* GetMember(int32_t i) const { return m_members[i]; }
  int32_t GetFactorCount() const { return m_factorCategories.GetSize(); }
  Categories* GetFactorCategories(int32_t i) const;
  // The source of factor i (null when it is gone).
  VariableSource* GetFactor(int32_t i) const { return i < m_factors.GetSize() ? m_factors[i] : nullptr; }
  // Called by a source being destroyed.
  void Forget(VariableSource* source);

 private:
  CStr m_name;
  CDynArrayOf<VariableSource*> m_members;
  CRefPtrArray m_factorCategories;
  CDynArrayOf<VariableSource*> m_factors;
};

// A new column (kind 3, drop-with-variable) in datasetSource, or in a new standalone
// source when null, and a variable on it under criteria.
CRefPtr<Variable> CreateVariable(Criteria* criteria, int32_t type, Categories* categories, const CStr& name,
                                 DatasetSource* datasetSource);

// String-table ids used here.
enum : uint32_t {
  IDS_DATA = 21,
  IDS_DATASET_NUMBERED = 23,
  IDS_BY = 25,
};
