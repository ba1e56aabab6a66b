// Dataset and variable records: what a dataset's set-up ('D') and a variable's set-up
// ('V') keep in the value twins of hidden names on the dataset's sheet.
//
// Dataset record, a column of 4 rows: 1; the layout code (2 list, 1 independent groups);
// the name the user gave ("" for a numbered or title name); the identifier flag.
// Variable record, a column of 2 + 3n rows: 1; the type code; then per stored category its
// label, its value kind (0 none, 1 boolean, 2 number) and its value (the missing value for
// none).
//
// Records may have been changed by other means than the add-in, so reading checks every
// row: a type that is none of the five variable types, a layout other than 1 or 2, a kind
// outside 0-2 (kind 1 only for the values 0 and 1) and a value row that is no finite
// number are not taken; a triple without a text label, or cut short, is skipped. Nothing
// outside the array is read.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/cstr.h"
#include "xll/xloper.h"

// What a dataset record gives; a field not taken keeps the caller's argument.
struct DatasetRecordValues {
  bool complete = false;  // at least 4 rows: layout, name and flag were read
  int32_t layout = 6;     // 1 or 2; 6 (detect) when the row is no valid layout
  CStr name;
  bool identifier = false;
};

struct VariableRecordCategory {
  CStr label;
  int32_t kind = 0;
  double value = 0;  // the missing value for kind 0
};

struct VariableRecordValues {
  bool hasType = false;  // a valid type code was read
  int32_t type = 0;
  bool hasCategories = false;  // the record holds 3 rows or more
  std::vector<VariableRecordCategory> categories;
};

// The value twin of a dataset record read into its fields.
DatasetRecordValues ReadDatasetRecordValues(const XlOper& values);
// The value twin of a variable record read into its fields.
VariableRecordValues ReadVariableRecordValues(const XlOper& values);

// The arrays written.
void MakeDatasetRecordValues(XlOper& out, int32_t layout, const CStr& name, bool identifier);
void MakeVariableRecordValues(XlOper& out, int32_t type, const std::vector<VariableRecordCategory>& categories);

// Whether a code is one of the five types a variable's column can have.
bool IsVariableType(int32_t code);

// One row of any record read as the records here read it: a finite number (an integer
// truncated); false for anything else, which is not taken.
bool ReadRecordNumber(const XlOper& value, double& out);
bool ReadRecordInteger(const XlOper& value, int32_t& out);
