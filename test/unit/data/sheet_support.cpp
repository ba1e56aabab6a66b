/*
 * Provides the DatasetTest helpers. ParseA1 turns A1 text into zero-based row and column bounds,
 * and Fill, Range and AreaOf all build on it. ValueOf turns short texts into cell values. Find
 * runs FindDataset over a range and turns a thrown exception into a message or a test failure.
 * Sources, Column and CategoryTexts flatten a found dataset into strings, so a test can compare
 * whole vectors.
 */
#include "sheet_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numerics/missing.h"
#include "xll/xlstatus.h"

namespace sheet_test {

namespace {

// Letters give a base-26 column with A as 1, and the digits after them give the row. Both are then
// made zero-based: "AB12" gives column 1*26+2-1 = 27 and row 11. A text without a colon gives a
// one-cell area.
simexcel::Area ParseA1(const std::string& text) {
  auto cell = [](const std::string& t, int32_t& row, int32_t& col) {
    size_t i = 0;
    col = 0;
    // The cast keeps isalpha defined for any char, and toupper lets lower-case letters count the
    // same.
    while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])))
      col = col * 26 + (std::toupper(t[i++]) - 'A' + 1);
    row = std::atoi(t.c_str() + i) - 1;
    --col;
  };
  simexcel::Area a;
  const size_t colon = text.find(':');
  cell(text.substr(0, colon), a.rowFirst, a.colFirst);
  if (colon == std::string::npos) {
    a.rowLast = a.rowFirst;
    a.colLast = a.colFirst;
  } else {
    cell(text.substr(colon + 1), a.rowLast, a.colLast);
  }
  return a;
}

// A missing value shows as ".", and others use %g, so 120 gives "120" and 2.9 gives "2.9".
std::string Number(double value) {
  if (IsMissing(value)) return ".";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

// The current status scope is reset first, and only then does the Excel-layer fixture tear down.
void DatasetTest::TearDown() {
  XlStatusScope::current = nullptr;
  ExcelTest::TearDown();
}

// The order of the checks matters. Quoted text is tested before strtod, so "'12'" stays the text
// 12 instead of becoming a number. A number needs strtod to use up the whole text: "12a" stops at
// 'a' and stays text.
simexcel::Value DatasetTest::ValueOf(const std::string& text) {
  using simexcel::Value;
  if (text.empty()) return Value();
  if (text == "TRUE" || text == "FALSE") return Value::Bool(text == "TRUE");
  static const struct {
    const char* text;
    int code;
  } errors[] = {{"#NULL!", xlerrNull}, {"#DIV/0!", xlerrDiv0}, {"#VALUE!", xlerrValue}, {"#REF!", xlerrRef},
                {"#NAME?", xlerrName}, {"#NUM!", xlerrNum},    {"#N/A", xlerrNA}};
  for (const auto& e : errors)
    if (text == e.text) return Value::Error(e.code);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return Value::Text(text.substr(1, text.size() - 2));
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end && *end == '\0') return Value::Number(number);
  return Value::Text(text);
}

void DatasetTest::Fill(const char* corner, const std::vector<std::vector<std::string>>& rows) {
  const simexcel::Area a = ParseA1(corner);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty()) data().SetValue(a.rowFirst + int32_t(r), a.colFirst + int32_t(c), ValueOf(rows[r][c]));
}

simexcel::Area DatasetTest::AreaOf(const char* a1) { return ParseA1(a1); }

XlRef DatasetTest::Range(const char* a1) {
  const simexcel::Area a = ParseA1(a1);
  XlRect area;
  // Set takes the first row and column, then a row count and a column count. For "A1:C4" that is
  // 0, 0, 4, 3.
  area.Set(a.rowFirst, a.colFirst, a.rowLast - a.rowFirst + 1, a.colLast - a.colFirst + 1);
  return XlRef(area, Data());
}

// On a throw, source stays null. The exception's message goes to *message when one is given, and
// otherwise fails the test. Delete then releases the exception object in both cases.
CRefPtr<DatasetSourceExcel> DatasetTest::Find(const char* a1, std::string* message) {
  CRefPtr<DatasetSourceExcel> source;
  try {
    FindDataset(source, Range(a1), 6, -1, -1, true, true);
  } catch (CStdException* e) {
    if (message)
      *message = e->GetMessage().c_str();
    else
      ADD_FAILURE() << e->GetMessage().c_str();
    e->Delete();
  }
  return source;
}

std::vector<std::string> DatasetTest::Sources(const DatasetSourceExcel& source) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < source.GetSourceCount(); ++i) {
    VariableSource* s = source.GetSourceAt(i);
    const char* type = "?";
    switch (s->GetType()) {
      case TypeNominal:
        type = "n";
        break;
      case TypeOrdinal:
        type = "o";
        break;
      case TypeContinuous:
        type = "c";
        break;
      case TypeString:
        type = "s";
        break;
      case TypeLong:
        type = "l";
        break;
      default:
        break;
    }
    // A type outside the five shows as "?", so a change of type shows in the string instead of
    // being dropped.
    out.push_back(std::string(s->GetName().c_str()) + ":" + std::to_string(s->GetKind()) + ":" + type);
  }
  return out;
}

std::vector<std::string> DatasetTest::Column(VariableSourceExcel* source) {
  std::vector<std::string> out;
  Variable* variable = source->GetVariable();
  // The variable and then its cache are refreshed before rows are read, so the texts reflect the
  // cells as they are now.
  variable->Refresh();
  DataCache* cache = source->GetCache(variable);
  cache->Refresh();
  for (int32_t row = 0; row < cache->GetTotal(); ++row) {
    const void* cell = cache->GetAt(row);
    switch (cache->GetElementType().GetBase()) {
      case TypeNominal:
      case TypeOrdinal: {
        Category* category = cache->GetCategoryAt(row);
        // A null category or code 0 is the missing category, shown as ".".
        out.push_back(!category || category->GetCode() == 0 ? "." : category->GetLabel().c_str());
        break;
      }
      case TypeContinuous:
        out.push_back(Number(*static_cast<const double*>(cell)));
        break;
      case TypeLong:
        out.push_back(std::to_string(*static_cast<const int32_t*>(cell)));
        break;
      case TypeString:
        out.push_back("'" + std::string(static_cast<const CStr*>(cell)->c_str()) + "'");
        break;
      default:
        out.push_back("?");
    }
  }
  return out;
}

std::vector<std::string> DatasetTest::CategoryTexts(VariableSource* source) {
  std::vector<std::string> out;
  Categories* categories = source->GetCategories();
  for (int32_t i = 0; categories && i < categories->GetCount(); ++i) {
    Category* c = categories->GetAt(i);
    // Code 0 is the missing category and is left out, so only real categories are listed.
    if (c->GetCode() == 0) continue;
    std::string text = c->GetLabel().c_str();
    if (c->HasValue()) text += "=" + Number(c->GetValue());
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> DatasetTest::NamesStarting(const std::string& prefix) {
  std::vector<std::string> out;
  for (const simexcel::NameDef& n : data().names())
    if (n.name.compare(0, prefix.size(), prefix) == 0) out.push_back(n.name);
  return out;
}

}  // namespace sheet_test
