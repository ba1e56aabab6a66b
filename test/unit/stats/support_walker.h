// A walker over field tables, as the report writer descends them: it requests every
// field's mask, updates once, then reads each field, going into nested records at their
// address and into a series' x and y fields. Each field read gives one line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/results.h"

namespace stats_test {

struct WalkedField {
  std::string path;   // label ids from the outer table, joined by '/' ("2064" or "2041/2064")
  std::string label;  // the decorated label (FieldLabel of the label id's text)
  std::string note;   // FieldNote
  int32_t rows = 0;   // FieldExtent
  int32_t columns = 0;
  bool beside = false;
  uint32_t type = 0;
  int32_t count = 0;
  const void* address = nullptr;  // FieldAddress
  std::string value;              // FieldValue: "%g" of a number, a text, "[n]" for n values, "obj", "null" or "-"
  int32_t valueRows = 0;          // FieldExtentOf
  int32_t valueColumns = 0;
};

std::vector<WalkedField> Walk(Results& object);

// One line per field: "path | label | note | rows x columns | value | value's rows x columns".
std::string Describe(const WalkedField& field);
std::vector<std::string> Describe(const std::vector<WalkedField>& fields);

// The number of descriptors of a table (terminator excluded).
int32_t TableLength(const Results::Field* const* table);

}  // namespace stats_test
