/*
 * Each dialog test starts with a new simulated Excel workbook whose one sheet is named "Data".
 * Fill writes values and header fonts there, Find runs dataset detection from a single cell, and
 * NamesStarting, Selection and CategoryTexts turn sheet and category state into strings the tests
 * can compare. RestartExcel replaces the sheet, so later Fill and Find calls work on the new
 * workbook.
 */
#include "ui_dialog_support.h"

#include <cstdlib>

#include "data/categories.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"
#include "xll/xlstatus.h"

namespace ui_test {

void DialogDataTest::SetUp() {
  UiTest::SetUp();
  RestartExcel(8);
}

void DialogDataTest::RestartExcel(int version) {
  StartExcel(version);
  simexcel::Workbook* book = host().model().NewWorkbook(simexcel::kWorksheet, 1, "Book1.xls");
  sheet = book->SheetAt(0);
  sheet->SetName("Data");
}

void DialogDataTest::TearDown() {
  // Clearing the user script first keeps a scripted user from outliving its test.
  qvwin::SetUserScript(nullptr);
  UiTest::TearDown();
}

void DialogDataTest::Fill(int32_t row, int32_t col, const std::vector<std::vector<std::string>>& rows, int boldRows,
                          int italicRows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& text = rows[r][c];
      const int32_t at = col + static_cast<int32_t>(c);
      if (!text.empty()) {
        char* end = nullptr;
        // Text that parses whole becomes a number: "12.5" is stored as a number, "1.7x" as text.
        // An empty cell gets no value but still gets its font.
        const double number = std::strtod(text.c_str(), &end);
        sheet->SetValue(row + int32_t(r), at,
                        *end == '\0' ? simexcel::Value::Number(number) : simexcel::Value::Text(text));
      }
      // With boldRows 1 and italicRows 1, row 0 is bold and row 1 is italic.
      if (int(r) < boldRows) sheet->CellAt(row + int32_t(r), at).format.font.bold = true;
      if (int(r) >= boldRows && int(r) < boldRows + italicRows)
        sheet->CellAt(row + int32_t(r), at).format.font.italic = true;
    }
  }
}

CRefPtr<DatasetSourceExcel> DialogDataTest::Find(int32_t row, int32_t col) {
  XlRect area;
  area.Set(row, col, 1, 1);
  CRefPtr<DatasetSourceExcel> source;
  // If detection finds nothing, source stays null, which the tests check with ASSERT_TRUE.
  FindDataset(source, XlRef(area, XlSheet(sheet->id())), 6, -1, -1, true, true);
  return source;
}

std::vector<std::string> DialogDataTest::NamesStarting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const simexcel::NameDef& name : sheet->names())
    if (name.name.rfind(prefix, 0) == 0) out.push_back(name.name);
  return out;
}

std::vector<std::string> DialogDataTest::Selection() const {
  std::vector<std::string> out;
  // Each area is written as "rowFirst:colFirst-rowLast:colLast", for example "1:1-2:2".
  for (const simexcel::Area& a : sheet->selection.areas) {
    out.push_back(std::to_string(a.rowFirst) + ":" + std::to_string(a.colFirst) + "-" + std::to_string(a.rowLast) +
                  ":" + std::to_string(a.colLast));
  }
  return out;
}

std::vector<std::string> DialogDataTest::CategoryTexts(Categories* categories) {
  std::vector<std::string> out;
  // Index 0 is skipped. Each other category becomes "label|value", with nothing after the bar when
  // it has no value.
  for (int32_t i = 1; i < categories->GetCount(); ++i) {
    const Category* c = categories->GetAt(i);
    out.push_back(std::string(c->GetLabel().c_str()) + "|" + (c->HasValue() ? c->FormatValue().c_str() : ""));
  }
  return out;
}

}  // namespace ui_test
