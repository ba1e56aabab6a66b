// The field-table walker of the framework tests.
#include "support_walker.h"

#include <cstdio>

#include "data/value.h"

namespace stats_test {

namespace {

// Walks a null-terminated table and asks the object for each descriptor's request, so that a
// single Update afterwards computes every field together.
void RequestAll(Results& object, const Results::Field* const* table) {
  for (const Results::Field* const* entry = table; *entry != nullptr; ++entry) {
    object.Request((*entry)->GetRequest());
  }
}

void ReadField(Results& object, const Results::Field& field, const std::string& prefix,
               std::vector<WalkedField>& out);

// Arrays give only their element count in brackets, before their base type is looked at. A missing
// double prints "." instead of the %g text, and strings are wrapped in single quotes.
std::string ValueText(Results& object, const Results::Field& field) {
  CValue value;
  object.FieldValue(field, value);
  char buffer[64];
  if (value.IsArray()) return "[" + std::to_string(value.GetCount()) + "]";
  switch (value.GetBase()) {
    case TypeContinuous:
      std::snprintf(buffer, sizeof buffer, "%g", value.GetDouble());
      return IsMissing(value.GetDouble()) ? "." : buffer;
    case TypeLong:
      return std::to_string(value.GetLong());
    case TypeString:
      return std::string("'") + value.GetString().c_str() + "'";
    case TypeObject:
      return value.GetObject() != nullptr ? "obj" : "null";
    case TypeEmpty:
      return "-";
    default:
      return "?";
  }
}

void ReadTable(Results& object, const Results::Field* const* table, const std::string& prefix,
               std::vector<WalkedField>& out) {
  // Fields are read in table order, and a field's nested and series lines follow it directly,
  // before the next field of the same table.
  for (const Results::Field* const* entry = table; *entry != nullptr; ++entry)
    ReadField(object, **entry, prefix, out);
}

// Lines are added parent first, then children. For a field with label id L and prefix P, the path
// is P + L, nested fields get "PL/", and series axes get "PL/x:" and "PL/y:".
void ReadField(Results& object, const Results::Field& field, const std::string& prefix,
               std::vector<WalkedField>& out) {
  WalkedField walked;
  walked.path = prefix + std::to_string(field.GetLabel());
  CStr label;
  object.FieldLabel(label, field, field.GetText());
  walked.label = label.c_str();
  CStr note;
  object.FieldNote(note, field);
  walked.note = note.c_str();
  walked.beside = Results::FieldExtent(field, walked.rows, walked.columns);
  walked.type = field.GetType();
  walked.count = field.GetCount();
  walked.address = object.FieldAddress(field);
  walked.value = ValueText(object, field);
  object.FieldExtentOf(field, walked.valueRows, walked.valueColumns);
  out.push_back(walked);
  if (field.GetNested() != nullptr) {
    // A nested field's address is treated as a Results record. It needs its own requests and
    // Update before its fields are read, because the outer Update does not cover them.
    Results* record = static_cast<Results*>(object.FieldAddress(field));
    RequestAll(*record, field.GetNested());
    record->Update(kRequestAll);
    ReadTable(*record, field.GetNested(), walked.path + "/", out);
  }
  // The x and y descriptors are read against the same object as the series, not against a nested
  // record.
  if (field.GetStyle() & kStyleSeries) {
    ReadField(object, *field.GetX(), walked.path + "/x:", out);
    ReadField(object, *field.GetY(), walked.path + "/y:", out);
  }
}

}  // namespace

// Requests and updates the top table once, then reads every field. Nested records are updated
// lazily while they are being read.
std::vector<WalkedField> Walk(Results& object) {
  std::vector<WalkedField> out;
  const Results::Field* const* table = object.GetFields();
  RequestAll(object, table);
  object.Update(kRequestAll);
  ReadTable(object, table, "", out);
  return out;
}

std::string Describe(const WalkedField& field) {
  return field.path + " | " + field.label + " | " + field.note + " | " + std::to_string(field.rows) + "x" +
         std::to_string(field.columns) + " | " + field.value + " | " + std::to_string(field.valueRows) + "x" +
         std::to_string(field.valueColumns);
}

std::vector<std::string> Describe(const std::vector<WalkedField>& fields) {
  std::vector<std::string> lines;
  for (const WalkedField& field : fields) lines.push_back(Describe(field));
  return lines;
}

// Counts the entries before the null terminator, so a table holding only nullptr has length 0.
int32_t TableLength(const Results::Field* const* table) {
  int32_t length = 0;
  while (table[length] != nullptr) ++length;
  return length;
}

}  // namespace stats_test
