// In-memory datasets for the framework tests: columns of doubles or category codes held
// by a VariableSource test double that fills its cache from a vector.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/categories.h"
#include "data/dataset.h"
#include "data/variable.h"
#include "numerics/missing.h"

namespace stats_test {

class MemorySource : public VariableSource {
 public:
  // Doubles (missing cells as the missing value) or, for a categorical type, category
  // codes (0 = missing).
  MemorySource(DatasetSource* owner, const char* name, int32_t type, std::vector<double> cells);
  ~MemorySource() override;
  void LoadData(DataCache* cache, Criteria* criteria) override;

  static int32_t destroyed;

 private:
  std::vector<double> m_cells;
};

class MemoryDataset {
 public:
  MemoryDataset();
  // A continuous column.
  Variable* Add(const char* name, std::vector<double> cells);
  // A nominal column of the labels given; cells are 1-based label numbers, 0 missing.
  Variable* AddNominal(const char* name, std::vector<const char*> labels, std::vector<double> codes);

  Dataset* Get() const { return m_dataset; }
  CRefPtr<Dataset> m_dataset;
};

}  // namespace stats_test
