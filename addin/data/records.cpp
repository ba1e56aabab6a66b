// Dataset and variable records: reading and making their value arrays.
#include "data/records.h"

#include <cmath>
#include <limits>

#include "xll/xlcall_layer.h"

namespace {

const XlOper& Row(const XlOper& values, int32_t row) { return static_cast<const XlOper&>(values.Element(row, 0)); }

bool FiniteNumber(const XlOper& value, double& out) {
  if (!value.IsNumber() || !std::isfinite(value.val.num)) return false;
  out = value.val.num;
  return true;
}

// A row read as an integer (truncated), when it is a finite number.
bool IntegerRow(const XlOper& value, int32_t& out) {
  double number;
  if (!FiniteNumber(value, number)) return false;
  out = XlTruncateToInt32(number);
  return true;
}

// The missing value: the quiet NaN with the sign bit set.
double Missing() { return -std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

bool IsVariableType(int32_t code) {
  switch (code) {
    case 0x2000101:  // nominal
    case 0x2000202:  // ordinal
    case 0x8000404:  // continuous
    case 0x4000005:  // string
    case 0x4000003:  // long
      return true;
    default:
      return false;
  }
}

DatasetRecordValues ReadDatasetRecordValues(const XlOper& values) {
  DatasetRecordValues record;
  if (!values.IsArray() || values.GetColumns() != 1 || values.GetRows() < 4) return record;
  record.complete = true;
  int32_t layout;
  if (IntegerRow(Row(values, 1), layout) && (layout == 1 || layout == 2)) record.layout = layout;
  if (Row(values, 2).IsString()) record.name = Row(values, 2).GetString();
  const XlOper& flag = Row(values, 3);
  record.identifier = (flag.GetType() == xltypeBool && flag.val.xbool != 0) ||
                      (flag.IsNumber() && std::isfinite(flag.val.num) && flag.val.num != 0);
  return record;
}

VariableRecordValues ReadVariableRecordValues(const XlOper& values) {
  VariableRecordValues record;
  if (!values.IsArray() || values.GetColumns() != 1 || values.GetRows() < 2) return record;
  int32_t type;
  if (IntegerRow(Row(values, 1), type) && IsVariableType(type)) {
    record.hasType = true;
    record.type = type;
  }
  const int32_t rows = values.GetRows();
  if (rows < 3) return record;
  record.hasCategories = true;
  // Whole triples only: an incomplete last one is skipped.
  for (int32_t row = 2; row + 2 < rows; row += 3) {
    const XlOper& label = Row(values, row);
    if (!label.IsString() || label.IsEmpty()) continue;
    VariableRecordCategory category;
    category.label = label.GetString();
    category.value = Missing();
    int32_t kind = 0;
    double value;
    if (IntegerRow(Row(values, row + 1), kind) && FiniteNumber(Row(values, row + 2), value) &&
        (kind == 2 || (kind == 1 && (value == 0 || value == 1)))) {
      category.kind = kind;
      category.value = value;
    }
    record.categories.push_back(category);
  }
  return record;
}

void MakeDatasetRecordValues(XlOper& out, int32_t layout, const CStr& name, bool identifier) {
  out.Resize(4, 1);
  static_cast<XlOper&>(out.Element(0, 0)).SetNumber(1);
  static_cast<XlOper&>(out.Element(1, 0)).SetNumber(layout);
  static_cast<XlOper&>(out.Element(2, 0)).SetString(name);
  static_cast<XlOper&>(out.Element(3, 0)).SetBool(identifier);
}

void MakeVariableRecordValues(XlOper& out, int32_t type, const std::vector<VariableRecordCategory>& categories) {
  out.Resize(2 + 3 * static_cast<int32_t>(categories.size()), 1);
  static_cast<XlOper&>(out.Element(0, 0)).SetNumber(1);
  static_cast<XlOper&>(out.Element(1, 0)).SetNumber(type);
  int32_t row = 2;
  for (const VariableRecordCategory& category : categories) {
    static_cast<XlOper&>(out.Element(row++, 0)).SetString(category.label);
    static_cast<XlOper&>(out.Element(row++, 0)).SetNumber(category.kind);
    static_cast<XlOper&>(out.Element(row++, 0)).SetNumber(category.kind == 0 ? Missing() : category.value);
  }
}
