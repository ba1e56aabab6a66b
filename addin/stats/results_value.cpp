// The results interface over the data model: a field's value as a tagged value, and the
// extent of the value a field holds now.
#include <type_traits>
#include <utility>

#include "data/crosstab.h"
#include "data/value.h"
#include "data/variable.h"
#include "stats/results.h"
#include "stats/string_array.h"

// A growable-array member (CDynArrayOf of any step, CStrArray, CRefPtrArray) is a class
// whose one member is its CDynArray, so the member's address is the array's.
static_assert(std::is_standard_layout_v<CDynArrayOf<double>>);
static_assert(std::is_standard_layout_v<CDynArrayOf<double, 32>>);
static_assert(std::is_standard_layout_v<CStrArray>);
static_assert(std::is_standard_layout_v<CRefPtrArray>);

void Results::FieldValue(const Field& field, CValue& out) {
  const uint32_t type = field.GetType();
  if (type == kFieldTypeNested) {
    out.Clear();
    return;
  }
  const void* address = FieldAddress(field);
  const int32_t code = static_cast<int32_t>(type);
  if (field.GetCount() < 0 && (type & kFieldTypeArrayFlag)) {
    const CDynArray& array = *reinterpret_cast<const CDynArray*>(address);
    out = CValue(code, array.GetData(), array.GetSize());
    return;
  }
  out = CValue(code, address, field.GetCount() < 0 ? 1 : field.GetCount());
}

bool Results::FieldExtentOf(const Field& field, int32_t& rows, int32_t& columns) {
  const bool across = (field.GetStyle() & kStyleAcross) != 0;
  rows = field.GetCount();
  columns = 1;
  if (across) std::swap(rows, columns);
  if (rows < 1) {
    CValue value;
    FieldValue(field, value);
    if (value.IsArray()) {
      rows = value.GetCount();
    } else if (value.GetBase() == TypeObject && value.GetObject() != nullptr) {
      if (value.IsObjectOfType(Variable::TypeTag())) {
        Variable* variable = static_cast<Variable*>(value.GetObject());
        variable->Refresh();
        rows = variable->GetCount();
      } else if (value.IsObjectOfType(ContingencyTable::TypeTag())) {
        // The sheet rows the report writer fills (the headings, a row per level of the row
        // factor, twice over with a second value per cell, the totals) and one to spare.
        ContingencyTable* table = static_cast<ContingencyTable*>(value.GetObject());
        rows = table->GetRowCount() * ((field.GetStyle() & kStyleSecondValue) ? 2 : 1) + 3;
      }
    }
  }
  if (across) std::swap(rows, columns);
  return (field.GetStyle() & kStyleLabelBeside) != 0;
}
