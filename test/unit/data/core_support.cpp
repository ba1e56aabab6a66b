/*
 * Implements the test doubles and read helpers declared in core_support.h. MemoryColumn keeps its
 * cells in the test and copies them into a DataCache whenever LoadData is called, counting each
 * load in loads. SetNumbers replaces the numeric cells and marks the source changed. ReadAll and
 * ReadLabels read a variable back through a VariableCursor, and DisplayOrder lists a Categories
 * set by position. The static destroyed counters start at zero and let tests check that columns
 * and sources were freed.
 */
#include "core_support.h"

namespace core_test {

int CountedDatasetSource::destroyed = 0;
int MemoryColumn::destroyed = 0;

MemoryColumn::MemoryColumn(DatasetSource* owner, const char* name, int32_t type, std::vector<double> numbers,
                           int32_t position)
    : VariableSource(owner, type, KindColumn, position), m_numbers(std::move(numbers)) {
  SetName(name, false);
}

MemoryColumn::MemoryColumn(DatasetSource* owner, const char* name, int32_t type, std::vector<const char*> labels,
                           int32_t position)
    : VariableSource(owner, type, KindColumn, position), m_labels(std::move(labels)) {
  SetName(name, false);
}

void MemoryColumn::SetNumbers(std::vector<double> numbers) {
  m_numbers = std::move(numbers);
  MarkChanged();
}

// The criteria are ignored, so every cell is loaded. The cache is cleared first so that a second
// load replaces the cells instead of adding to them.
void MemoryColumn::LoadData(DataCache* cache, Criteria* /*criteria*/) {
  ++loads;
  cache->Clear();
  // The base type picks the layout: categorical bases store 16-bit category codes, string bases
  // store CStr texts, and every other base converts the numbers to the cell type.
  const int32_t base = CValueType(GetType()).GetBase();
  if (CValueType::IsCategorical(base)) {
    Categories* categories = GetCategories();
    int16_t* codes = static_cast<int16_t*>(cache->Append(static_cast<int32_t>(m_labels.size())));
    for (const char* label : m_labels) {
      // A null label is an empty cell. It takes the missing category's code and does not mark that
      // category as occurring.
      Category* category = categories->GetMissing();
      if (label != nullptr) {
        category = categories->FindByLabel(label);
        // An unseen label becomes a new category, added sorted, so codes follow first appearance:
        // labels b, a, c get codes 1, 2, 3.
        if (category == nullptr)
          category = categories->Add(new Category(label, true, Category::ValueNone, 0, false), true);
        category->SetOccurs();
      }
      *codes++ = category->GetCode();
    }
  } else if (base == TypeString) {
    CStr* texts = static_cast<CStr*>(cache->Append(static_cast<int32_t>(m_labels.size())));
    // A null label is stored as an empty text.
    for (const char* label : m_labels) *texts++ = label ? label : "";
  } else {
    // A byte pointer stepped by the cache's element size lets one loop write 32-bit long, float or
    // double cells; a long cell truncates the number toward zero.
    char* cell = static_cast<char*>(cache->Append(static_cast<int32_t>(m_numbers.size())));
    for (double number : m_numbers) {
      if (base == TypeLong) {
        *reinterpret_cast<int32_t*>(cell) = static_cast<int32_t>(number);
      } else if (base == TypeFloat) {
        *reinterpret_cast<float*>(cell) = static_cast<float>(number);
      } else {
        *reinterpret_cast<double*>(cell) = number;
      }
      cell += cache->GetElementSize();
    }
  }
}

// Reads only the rows the variable's criteria keep, in their order, converted to wantedType.
std::vector<double> ReadAll(Variable* variable, int32_t wantedType) {
  std::vector<double> values;
  VariableCursor cursor(variable, DataMap::AccessRead, RowCursor::Forward, wantedType);
  while (cursor.Next()) values.push_back(cursor.GetDouble());
  return values;
}

std::vector<std::string> ReadLabels(Variable* variable) {
  std::vector<std::string> labels;
  VariableCursor cursor(variable, DataMap::AccessRead);
  while (cursor.Next()) {
    // A row with no category is read as "?".
    const Category* category = cursor.GetColumn().GetCategory();
    labels.push_back(category ? category->GetLabel().c_str() : "?");
  }
  return labels;
}

std::vector<std::string> DisplayOrder(const Categories& categories) {
  std::vector<std::string> labels;
  // GetAt indexes positions in display order, as the categories tests check through GetPosition.
  for (int32_t i = 0; i < categories.GetCount(); ++i) labels.push_back(categories.GetAt(i)->GetLabel().c_str());
  return labels;
}

}  // namespace core_test
