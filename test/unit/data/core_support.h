// Test doubles of the data-model tests: in-memory columns and a dataset source that
// counts its destruction.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/categories.h"
#include "data/criteria.h"
#include "data/datacache.h"
#include "data/dataset.h"
#include "data/rowcursor.h"
#include "data/value.h"
#include "data/variable.h"

namespace core_test {

class CountedDatasetSource : public DatasetSource {
 public:
  ~CountedDatasetSource() override { ++destroyed; }
  static int destroyed;
};

// A column whose cells live in the test: numbers for continuous, float and long
// columns; labels (nullptr = empty cell) for categorical and string columns.
class MemoryColumn : public VariableSource {
 public:
  MemoryColumn(DatasetSource* owner, const char* name, int32_t type, std::vector<double> numbers,
               int32_t position = 0);
  MemoryColumn(DatasetSource* owner, const char* name, int32_t type, std::vector<const char*> labels,
               int32_t position = 0);
  ~MemoryColumn() override { ++destroyed; }

  void LoadData(DataCache* cache, Criteria* criteria) override;

  // New cells; the source is stamped changed.
  void SetNumbers(std::vector<double> numbers);

  int loads = 0;
  static int destroyed;

 private:
  std::vector<double> m_numbers;
  std::vector<const char*> m_labels;
};

// The variable's rows read forward as doubles (category codes for categorical columns).
std::vector<double> ReadAll(Variable* variable, int32_t wantedType = TypeEmpty);
// The labels of a categorical variable's rows ("" for the missing category).
std::vector<std::string> ReadLabels(Variable* variable);
// The labels of the categories in display order ("" for the missing one).
std::vector<std::string> DisplayOrder(const Categories& categories);

// Runs f and answers the code of the CStdException it threw (0 when none) and its text.
template <typename F>
int32_t ThrownCode(F f, std::string* text = nullptr);

}  // namespace core_test

#include "foundation/stdexception.h"

template <typename F>
int32_t core_test::ThrownCode(F f, std::string* text) {
  try {
    f();
  } catch (CStdException* e) {
    const int32_t code = e->GetCode();
    if (text) *text = e->GetMessage().c_str();
    e->Delete();
    return code;
  }
  return 0;
}
