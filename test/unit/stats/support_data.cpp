// In-memory datasets for the framework tests.
#include "support_data.h"

#include <cstring>

#include "data/datacache.h"

namespace stats_test {

// Counts the destructions of every MemorySource; nothing here resets it.
int32_t MemorySource::destroyed = 0;

MemorySource::MemorySource(DatasetSource* owner, const char* name, int32_t type, std::vector<double> cells)
    : VariableSource(owner, type, KindColumn, owner ? owner->GetSourceCount() : 0), m_cells(std::move(cells)) {
  SetName(name, false);
}

MemorySource::~MemorySource() { ++destroyed; }

// Criteria are ignored: the cache gets one row per stored cell. Categorical cells are stored as
// 16-bit codes cut from the doubles (2.0 gives 2), and other cells as 8-byte doubles.
void MemorySource::LoadData(DataCache* cache, Criteria* /*criteria*/) {
  const int32_t rows = static_cast<int32_t>(m_cells.size());
  cache->SetRowCount(rows);
  for (int32_t i = 0; i < rows; ++i) {
    void* cell = cache->GetAt(i);
    if (GetValueType().IsCategorical()) {
      const int16_t code = static_cast<int16_t>(m_cells[static_cast<size_t>(i)]);
      std::memcpy(cell, &code, sizeof code);
    } else {
      std::memcpy(cell, &m_cells[static_cast<size_t>(i)], sizeof(double));
    }
  }
}

MemoryDataset::MemoryDataset() : m_dataset(new Dataset()) {}

Variable* MemoryDataset::Add(const char* name, std::vector<double> cells) {
  const int32_t rows = static_cast<int32_t>(cells.size());
  VariableSource* source = new MemorySource(m_dataset->GetSource(), name, TypeContinuous, std::move(cells));
  // The dataset's row count is set from this column, so after columns of different lengths it
  // holds the last one's length.
  m_dataset->SetRowCount(rows);
  return source->GetVariable();
}

Variable* MemoryDataset::AddNominal(const char* name, std::vector<const char*> labels, std::vector<double> codes) {
  const int32_t rows = static_cast<int32_t>(codes.size());
  VariableSource* source = new MemorySource(m_dataset->GetSource(), name, TypeNominal, std::move(codes));
  Categories* categories = source->GetCategories();
  // Categories are added in the order the labels are given.
  for (const char* label : labels) categories->Add(new Category(label, true, Category::ValueNone, 0, false), false);
  m_dataset->SetRowCount(rows);
  return source->GetVariable();
}

}  // namespace stats_test
