// DataCache and DataMap.
#include "data/datacache.h"

#include <cstring>
#include <new>

#include "data/categories.h"
#include "data/criteria.h"
#include "data/dataset.h"
#include "data/variable.h"

namespace {
// What an ordinal cell without a value reads as, when read as continuous.
const double theMissingCell = theMissingValue;
}  // namespace

// ---- DataCache ------------------------------------------------------------------------

DataCache::DataCache(VariableSource* source, Criteria* criteria)
    : m_criteria(criteria), m_source(source), m_type(source ? source->GetType() : TypeEmpty) {}

DataCache::DataCache(const DataCache& other)
    : CRefCounted(),
      CTrackChange(other),
      m_rowCount(0),
      m_replicates(other.m_replicates),
      m_repeats(other.m_repeats),
      m_criteria(other.m_criteria),
      m_source(other.m_source),
      m_type(other.m_type),
      m_total(other.m_total) {
  const size_t bytes = other.GetBufferBytes();
  MallocOrThrow(m_buffer, bytes);
  if (bytes) std::memcpy(m_buffer, other.m_buffer, bytes);
  m_rowCount = other.m_rowCount;
  if (m_type.GetBase() == TypeString) {
    // Each copied text gets a holder of its own.
    CStr* texts = reinterpret_cast<CStr*>(m_buffer);
    for (int32_t i = 0; i < m_rowCount; ++i) {
      alignas(CStr) unsigned char scratch[sizeof(CStr)];
      new (scratch) CStr(texts[i]);
    }
  }
}

DataCache::~DataCache() {
  // Texts are emptied before the buffer is freed, since freeing the raw bytes would not release
  // the CStr holders.
  ReleaseTexts(0, m_rowCount);
  FreeAndNull(m_buffer);
}

void DataCache::ReleaseTexts(int32_t from, int32_t to) {
  // Only string caches hold CStr objects; other types have nothing to release.
  if (m_type.GetBase() != TypeString || m_buffer == nullptr) return;
  CStr* texts = reinterpret_cast<CStr*>(m_buffer);
  for (int32_t i = from; i < to; ++i) texts[i].Empty();
}

void DataCache::ComputeTotal() {
  // The product is taken in 64 bits so large replication cannot wrap. For example, 100000 rows x
  // 30000 replicates = 3,000,000,000, which is stored as INT32_MAX.
  const int64_t total = int64_t{m_rowCount} * m_replicates * m_repeats;
  m_total = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

void DataCache::Clear() {
  // Texts are emptied first, then the buffer is freed. Replication resets to 1 and the type is
  // re-read from the source, so the next fill uses the source's current type.
  ReleaseTexts(0, m_rowCount);
  FreeAndNull(m_buffer);
  m_rowCount = 0;
  m_total = 0;
  m_replicates = 1;
  m_repeats = 1;
  if (m_source) m_type = m_source->GetType();
}

void DataCache::SetRowCount(int32_t n) {
  // Negative sizes become 0. The type is re-read from the source only while the cache is empty, so
  // a filled buffer is never read under a different element size.
  if (n < 0) n = 0;
  if (m_rowCount == 0 && m_source) m_type = m_source->GetType();
  const size_t oldBytes = GetBufferBytes();
  const size_t newBytes = m_type.SizeOf(n);
  // Texts past the new end are released before the realloc drops their bytes. The realloc keeps
  // min(old, new) bytes and zeroes the rest.
  if (n < m_rowCount) ReleaseTexts(n, m_rowCount);
  if (newBytes == 0) {
    FreeAndNull(m_buffer);
  } else {
    ReallocZeroed(m_buffer, oldBytes < newBytes ? oldBytes : newBytes, newBytes);
  }
  m_rowCount = n;
  ComputeTotal();
  // The new total becomes the criteria's rows kept or, without criteria, the source dataset's row
  // count, so row counts seen elsewhere follow the cache.
  if (m_criteria) {
    m_criteria->SetRowsKept(m_total);
  } else if (m_source && m_source->GetDataset()) {
    m_source->GetDataset()->SetRowCount(m_total);
  }
}

void* DataCache::Append(int32_t n) {
  const int32_t first = m_rowCount;
  SetRowCount(m_rowCount + n);
  // The pointer is computed after SetRowCount because the realloc may move the buffer. It points
  // at the first of the n new zeroed cells.
  return m_buffer + m_type.SizeOf(first);
}

void DataCache::SetReplication(int32_t repeats, int32_t replicates) {
  // Counts below 1 become 1, so the total is never smaller than the row count.
  m_repeats = repeats < 1 ? 1 : repeats;
  m_replicates = replicates < 1 ? 1 : replicates;
  ComputeTotal();
}

void* DataCache::GetAt(int32_t row) {
  // With replication, logical row r reads stored row (r / replicates) % rowCount. With 3 rows, 2
  // replicates and 2 repeats (total 12), rows 0-5 read 0,0,1,1,2,2 and rows 6-11 repeat them.
  if ((m_replicates > 1 || m_repeats > 1) && m_rowCount > 0) row = (row / m_replicates) % m_rowCount;
  return m_buffer + m_type.SizeOf(row);
}

// Under criteria the count is the criteria's rows kept; without criteria it is the replicated
// total.
int32_t DataCache::GetCount(const Criteria* criteria) const { return criteria ? criteria->GetRowsKept() : m_total; }

bool DataCache::IsMissingAt(int32_t row, bool groupsOnly) const {
  const void* cell = GetAt(row);
  switch (m_type.GetBase()) {
    case TypeNominal:
    case TypeOrdinal: {
      // Code 0 is missing in every categorical column. groupsOnly stops here, so any labelled
      // category counts as a group.
      if (*static_cast<const int16_t*>(cell) == 0) return true;
      if (groupsOnly) return false;
      // A label typed into an ordinal column has no place in the order: read as a
      // number it is the missing value, so it is missing here too. (The column's type,
      // not the cells': a nominal column made ordinal keeps its codes.)
      if (m_source == nullptr || CValueType(m_source->GetType()).GetBase() != TypeOrdinal) return false;
      const Category* category = GetCategoryAt(row);
      return category == nullptr || !category->HasValue();
    }
    case TypeFloat:
      // Floats are widened and tested like doubles. Types not listed are never missing.
      return IsMissing(static_cast<double>(*static_cast<const float*>(cell)));
    case TypeContinuous:
      return IsMissing(*static_cast<const double*>(cell));
    default:
      return false;
  }
}

// Zero is tested on the bit pattern, so for float and continuous cells only +0.0 counts, not -0.0.
// Types other than long, float and continuous are never zero.
bool DataCache::IsZeroAt(int32_t row) const {
  const void* cell = GetAt(row);
  switch (m_type.GetBase()) {
    case TypeLong:
      return *static_cast<const int32_t*>(cell) == 0;
    case TypeFloat: {
      uint32_t bits;
      std::memcpy(&bits, cell, sizeof bits);
      return bits == 0;  // +0.0 only
    }
    case TypeContinuous: {
      uint64_t bits;
      std::memcpy(&bits, cell, sizeof bits);
      return bits == 0;
    }
    default:
      return false;
  }
}

Category* DataCache::GetCategoryAt(int32_t row) const {
  if (m_source == nullptr || !m_type.IsCategorical()) return nullptr;
  Categories* categories = m_source->GetCategories();
  // The cell's 16-bit code is looked up in the source's categories. A non-categorical cache or a
  // source without categories gives null.
  return categories ? categories->GetByCode(*static_cast<const int16_t*>(GetAt(row))) : nullptr;
}

void DataCache::Refresh() {
  // Work goes on only when UpdateFrom answers true. Only column sources, and header-row factors
  // whose dataset fills them from the body, are reloaded; other sources keep their cells.
  if (m_source == nullptr || !UpdateFrom(m_source)) return;
  const int32_t kind = m_source->GetKind();
  const Dataset* dataset = m_source->GetDataset();
  const bool reload = kind == VariableSource::KindColumn ||
                      (kind == VariableSource::KindHeaderRowFactor && dataset && dataset->BodyFillsHeaderFactors());
  if (!reload) return;
  try {
    m_source->LoadData(this, m_criteria);
  } catch (...) {
    // Interrupted (ESC) or failed: keep what was read and load again next time.
    ResetStamp();
    throw;
  }
  // The change mark moves only after a complete load.
  MarkChanged();
}

int32_t DataCache::Fetch(DataMap* map, int32_t first, int32_t count, const Criteria* criteria, FetchState* state) {
  const Criteria::Exclude* pairing = criteria ? criteria->GetPairingList() : nullptr;
  const Criteria::Exclude* outliers = criteria ? criteria->GetOutlierList() : nullptr;
  // An ordinal column asked for as continuous yields pointers to its categories' values instead of
  // to codes, so GetDouble can read a double.
  const bool ordinalAsValue = m_source != nullptr && CValueType(m_source->GetType()).GetBase() == TypeOrdinal &&
                              map->GetWantedType() == TypeContinuous;
  Categories* categories = ordinalAsValue ? m_source->GetCategories() : nullptr;

  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // Except under extend access, the window is clamped to the rows the criteria keep. Extend access
  // may ask past the end, and the cache then grows to first + count when it is not replicated.
  if (map->GetAccess() != DataMap::AccessExtend) {
    const int32_t available = GetCount(criteria) - first;
    if (count > available) count = available < 0 ? 0 : available;
  }
  map->Reset(first, count);
  if (map->GetAccess() == DataMap::AccessExtend && int64_t{first} + count > m_total && m_replicates == 1 &&
      m_repeats == 1) {
    SetRowCount(first + count);
  }

  // Logical row to the space before the outlier exclusions, then to the mapped space.
  int32_t outlierAt = outliers ? outliers->CountBefore(first) : 0;
  int32_t kept = first + outlierAt;
  int32_t pairingAt = pairing ? pairing->CountBefore(kept) : 0;
  int32_t position = kept + pairingAt;

  int32_t produced = 0;
  // Example with outliers {1}, pairing {2} and first 0: position 0 is produced. Kept 1 is an
  // outlier, moving to kept 2 and position 2. Position 2 is a pairing exclusion, moving to
  // position 3. Positions 3 and 4 follow, so the rows come from mapped positions 0, 3 and 4.
  while (produced < count) {
    // A pairing exclusion advances only the mapped position, since outlier positions are counted
    // after the pairing exclusions are removed.
    if (pairing && position == pairing->RowAt(pairingAt)) {
      ++pairingAt;
      ++position;
      continue;
    }
    // An outlier occupies a place in both spaces, so both advance.
    if (outliers && kept == outliers->RowAt(outlierAt)) {
      ++outlierAt;
      ++kept;
      ++position;
      continue;
    }
    const int32_t row = Criteria::MapRow(criteria, position);
    if (row < 0 || row >= m_total) break;  // criteria built on other data: never past the cells
    void* cell = GetAt(row);
    if (categories) {
      const Category* category = categories->GetByCode(*static_cast<const int16_t*>(cell));
      // The cell pointer is replaced by the category's stored value, or by the missing value when
      // the code has no category or the category has no value.
      cell = const_cast<double*>(category && category->HasValue() ? category->GetValuePtr() : &theMissingCell);
    }
    map->Append(cell);
    ++produced;
    ++kept;
    ++position;
  }
  // The pairing and outlier indices reached are left for the caller.
  if (state) {
    state->pairing = pairingAt;
    state->outlier = outlierAt;
  }
  return produced;
}

// ---- DataMap --------------------------------------------------------------------------

DataMap::DataMap(Variable* variable, int32_t wantedType, int32_t access)
    : m_variable(variable), m_access(access), m_wantedType(wantedType) {
  // The split and categories are taken once at construction; the row count is refreshed on every
  // Reset.
  Criteria* criteria = variable->GetCriteria();
  m_split = criteria ? static_cast<CRefCounted*>(criteria->GetSplitBy()) : nullptr;
  m_categories = variable->GetCategories();
  m_rowCount = variable->GetCount();
}

DataMap::~DataMap() {
  try {
    // Pending writes are committed, and a CException thrown by that is deleted here so none leaves
    // the destructor.
    Commit();
  } catch (CException* e) {
    e->Delete();
  }
}

void DataMap::Reset(int32_t first, int32_t size) {
  // Writes made through the previous window are committed before its pointers are dropped.
  Commit();
  m_first = first;
  m_pointers.RemoveAll();
  if (size > 0) {
    m_pointers.SetSize(size);
    m_pointers.SetSize(0);
  }
  m_highestWritten = -1;
  m_rowCount = m_variable->GetCount();
}

int32_t DataMap::Fetch(int32_t first, int32_t count) { return Fetch(first, count, m_variable->GetCriteria()); }

int32_t DataMap::Fetch(int32_t first, int32_t count, const Criteria* criteria) {
  DataCache* cache = m_variable->GetCache();
  if (cache == nullptr) return 0;
  // The map's state receives the indices where the exclusion lists stopped.
  return cache->Fetch(this, first, count, criteria, &m_state);
}

void DataMap::SetDouble(int32_t index, double value) {
  // Each setter writes its value's bytes through the pointer Fetch left at that index, so the
  // cache's element type must match the setter. NoteWritten records the index for Commit.
  std::memcpy(m_pointers[index], &value, sizeof value);
  NoteWritten(index);
}
void DataMap::SetFloat(int32_t index, float value) {
  std::memcpy(m_pointers[index], &value, sizeof value);
  NoteWritten(index);
}
void DataMap::SetLong(int32_t index, int32_t value) {
  std::memcpy(m_pointers[index], &value, sizeof value);
  NoteWritten(index);
}

double DataMap::GetDouble(int32_t index) const {
  const void* cell = m_pointers[index];
  const DataCache* cache = m_variable->GetCache();
  const int32_t stored = cache ? cache->GetElementType().GetBase() : TypeContinuous;
  // Ordinal cells read as continuous point at their categories' values.
  if (CValueType(m_variable->GetType()).GetBase() == TypeOrdinal && m_wantedType == TypeContinuous) {
    return *static_cast<const double*>(cell);
  }
  // Other cells are converted from the cache's element type; an unlisted type reads as the missing
  // value.
  switch (stored) {
    case TypeFloat:
      return *static_cast<const float*>(cell);
    case TypeLong:
      return *static_cast<const int32_t*>(cell);
    case TypeNominal:
    case TypeOrdinal:
      return *static_cast<const int16_t*>(cell);
    case TypeBool:
      return *static_cast<const uint8_t*>(cell);
    case TypeContinuous:
      return *static_cast<const double*>(cell);
    default:
      return theMissingValue;
  }
}

Category* DataMap::GetCategory(int32_t index) const {
  if (m_categories == nullptr) return nullptr;
  // The cell's code is read as 16 bits. The result is null when the variable has no categories.
  return m_categories->GetByCode(*static_cast<const int16_t*>(m_pointers[index]));
}

void DataMap::Commit() {
  // Read-only maps, and maps with nothing written, have nothing to commit. m_highestWritten is
  // cleared before the cache is looked up, so a second Commit does nothing.
  if (m_access == AccessRead || m_highestWritten < 0) return;
  DataCache* cache = m_variable->GetCache();
  const int32_t written = m_highestWritten;
  m_highestWritten = -1;
  if (cache == nullptr) return;
  cache->MarkChanged();
  // Extend access grows the cache to cover the highest written index. For example, first 10 and
  // highest index 4 give at least 15 rows.
  if (m_access == AccessExtend && cache->GetRowCount() < m_first + written + 1) {
    cache->SetRowCount(m_first + written + 1);
  }
}
