// The example and bad-input dataset workbooks (test/data/excel/datasets): each opened in
// the simulated Excel 8, a cell selected, its dataset found and checked against the table
// below, its records written, the workbook saved, closed and reopened, and the same
// dataset found again with the same record names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet_support.h"
#include "xll/xlsheet.h"

using namespace sheet_test;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// One scenario per row: workbook, sheet and selected cell, what the search must report (layout,
// name, sources, missing counts, categories), the record names the first search must have removed
// or left, and whether the save-and-reopen round runs.
struct Expected {
  const char* book;
  const char* sheet;
  const char* cell;  // the selection
  int32_t layout;    // 0: no dataset
  const char* name;
  Strings sources;               // "name:kind:type"
  std::vector<int32_t> missing;  // missing cells per source, in order
  int32_t categorySource;        // a source whose categories are checked (-1 none)
  Strings categories;
  Strings deleted = {};  // record names the first search deleted
  Strings kept = {};     // record names it left
  bool reopen = true;    // whether saving and reopening finds the same
};

// The three repeated.xls sheets expect identical results, so each of those layouts must read as
// the same dataset; every row gets its own fresh Excel, so sheets of one book don't affect each
// other.
const Expected kBooks[] = {
    {"list.xls",
     "Survey",
     "B6",
     2,
     "Survey 1998",
     {"Height:3:c", "Born:3:c", "Name:3:s", "Group:3:n", "Smoker:3:s"},
     {3, 2, 0, 1, 0},
     3,
     {"High", "Low"}},
    {"identifiers.xls",
     "Scores",
     "C4",
     2,
     "Dataset 1",
     {"Subject:3:s", "Before:3:c", "After:3:c"},
     {0, 0, 0},
     -1,
     {}},
    {"repeated.xls",
     "Centred",
     "C4",
     2,
     "Dataset 1",
     {"Id:3:c", "Time - 1:3:c", "Time - 1, 2, 3:1:n", "Time - 2:3:c", "Time - 3:3:c", "X - R1:3:c", "X - R2:3:c",
      "X - R3:3:c"},
     {0, 0, 0, 0, 0, 0, 0, 0},
     2,
     {"1=1", "2=2", "3=3"}},
    {"repeated.xls",
     "Merged",
     "C4",
     2,
     "Dataset 1",
     {"Id:3:c", "Time - 1:3:c", "Time - 1, 2, 3:1:n", "Time - 2:3:c", "Time - 3:3:c", "X - R1:3:c", "X - R2:3:c",
      "X - R3:3:c"},
     {0, 0, 0, 0, 0, 0, 0, 0},
     2,
     {"1=1", "2=2", "3=3"}},
    {"repeated.xls",
     "Typed",
     "C4",
     2,
     "Dataset 1",
     {"Id:3:c", "Time - 1:3:c", "Time - 1, 2, 3:1:n", "Time - 2:3:c", "Time - 3:3:c", "X - R1:3:c", "X - R2:3:c",
      "X - R3:3:c"},
     {0, 0, 0, 0, 0, 0, 0, 0},
     2,
     {"1=1", "2=2", "3=3"}},
    {"weight_by_diet.xls",
     "Diets",
     "B3",
     1,
     "Dataset 1",
     {"Weight:3:c", "Diet:1:n"},
     {1, 0},
     1,
     {"Low", "Medium", "High"}},
    {"two_factors.xls",
     "Crossed",
     "C9",
     1,
     "Dataset 1",
     {"Yield:3:c", "Field:0:n", "Fertiliser:1:n"},
     {0, 0, 0},
     1,
     {"North", "South"}},
    {"two_factors.xls",
     "Corner",
     "C9",
     2,
     "Dataset 1",
     {"Field:3:s", "Fertiliser - None:3:c", "Fertiliser - None, Some, Lots:1:n", "Fertiliser - Some:3:c",
      "Fertiliser - Lots:3:c"},
     {0, 0, 0, 0, 0},
     -1,
     {}},
    {"contingency.xls",
     "Counts",
     "B3",
     1,
     "Dataset 1",
     {"Count:3:l", "Treatment:0:n", "Outcome:1:n"},
     {0, 0, 0},
     2,
     {"Cured", "Not cured"}},
    {"d_record.xls", "Groups", "B3", 1, "Dataset 1", {"Data:3:c", "Score:1:n"}, {0, 0}, 1, {"Red", "Green", "Blue"}},
    {"outline.xls", "Long", "B30", 2, "Dataset 1", {"Id:3:c", "A:3:c", "B:3:c", "C:3:c"}, {0, 0, 0, 0}, -1, {}},
    {"formula_row2.xls", "Calc", "A3", 2, "Dataset 1", {"Price:3:c", "Tax:3:c"}, {0, 0}, -1, {}},
    {"records.xls",
     "Named",
     "C3",
     2,
     "Blood pressure",
     {"Arm:3:n", "Dose:3:o", "Response:3:c"},
     {0, 0, 0},
     1,
     {"Low=1", "Mid=2", "High=3"},
     {"__sm_VR_42", "__sm_VV_42", "__sm_VR_44", "__sm_VV_44"},
     {"__sm_VR_43", "__sm_VR_45", "__sm_DR_40"}},
    {"records.xls",
     "Gone",
     "B3",
     2,
     "Dataset 1",
     {"Before:3:c", "After:3:c"},
     {0, 0},
     -1,
     {},
     {"__sm_DR_50", "__sm_DV_50"}},
    // Bad input: damaged or hand-edited records, odd cells.
    {"bad_records.xls", "WrongTypes", "A2", 2, "Dataset 1", {"Id:3:c", "Code:3:s", "Value:3:c"}, {0, 0, 0}, -1, {}},
    {"bad_records.xls", "Short", "A2", 2, "Dataset 1", {"Id:3:c", "Code:3:s", "Value:3:c"}, {0, 0, 0}, -1, {}},
    {"bad_records.xls",
     "Incomplete",
     "A2",
     2,
     "Dataset 1",
     {"Id:3:s", "Code:3:n", "Value:3:c"},
     {0, 0, 0},
     1,
     {"a", "b", "c"}},
    {"bad_records.xls",
     "Unknown",
     "A2",
     2,
     "Dataset 1",
     {"Id:3:c", "Code:3:n", "Value:3:c"},
     {0, 0, 0},
     1,
     {"a", "b", "c"}},
    {"bad_records.xls",
     "Duplicates",
     "A2",
     2,
     "Dataset 1",
     {"Id:3:s", "Code:3:n", "Value:3:c"},
     {0, 0, 0},
     1,
     {"a", "c", "b=1"}},
    {"bad_records.xls",
     "Elsewhere",
     "A2",
     2,
     "Dataset 2",
     {"Id:3:s", "Code:3:s", "Value:3:c"},
     {0, 0, 0},
     -1,
     {},
     {},
     {"__sm_DR_6a", "__sm_VR_6b"}},
    {"bad_records.xls",
     "Broken",
     "A2",
     2,
     "Dataset 1",
     {"Id:3:s", "Code:3:s", "Value:3:c"},
     {0, 0, 0},
     -1,
     {},
     {"__sm_DR_6e", "__sm_DV_6e"},
     {"__sm_VR_6d"}},
    {"bad_records.xls",
     "OddCells",
     "A2",
     2,
     "Dataset 1",
     {"Id:3:s", "Mixed:3:c", "Flags:3:s", "When:3:c", "Note:3:s"},
     {0, 2, 0, 1, 1},
     -1,
     {}},
    // A D record over the whole sheet: its first column, 65,534 rows, read in bounded
    // time (the record written back covers only its header, so no reopen).
    {"bad_records.xls", "WholeSheet", "A2", 2, "All", {"Id - 1:3:c", ":1:n"}, {65531, 0}, -1, {}, {}, {}, false},
};

// Adds helpers to DatasetTest for this file: locating an example workbook, opening it on a named
// sheet, turning an A1 address into a one-cell reference, listing record names and checking a
// found dataset against a row of kBooks.
class DatasetScenario : public DatasetTest {
 protected:
  std::string DataPath(const char* book) {
    // If the variable is unset, the path is relative to the working directory, so the test must
    // then run from the source root.
    const char* root = std::getenv("QUORVEX_SOURCE_DIR");
    return std::string(root ? root : ".") + "/test/data/excel/datasets/" + book;
  }
  simexcel::Sheet* Open(const char* book, const char* sheetName) {
    std::string error;
    simexcel::Workbook* opened = host().OpenFile(DataPath(book), &error);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; callers assert on the null result instead.
    EXPECT_NE(opened, nullptr) << error;
    if (!opened) return nullptr;
    simexcel::Sheet* sheet = opened->FindSheet(sheetName);
    EXPECT_NE(sheet, nullptr) << sheetName;
    if (sheet) model().ActivateSheet(sheet);
    return sheet;
  }
  XlRef Cell(simexcel::Sheet* sheet, const char* a1) {
    const simexcel::Area a = AreaOf(a1);
    XlRect area;
    // Only the top-left cell of the address is used, as a one-by-one area on this sheet.
    area.Set(a.rowFirst, a.colFirst, 1, 1);
    return XlRef(area, XlSheet(sheet->id()));
  }
  // Keeps only names beginning with __sm_ in the sheet's own order, so two listings compare equal
  // only when their order matches too.
  static std::vector<std::string> Records(const simexcel::Sheet& sheet) {
    std::vector<std::string> out;
    for (const simexcel::NameDef& n : sheet.names())
      if (n.name.compare(0, 5, "__sm_") == 0) out.push_back(n.name);
    return out;
  }
  // Checks layout code, name and sources, then counts each source column's missing cells, and last
  // the category texts of the chosen source.
  void Check(const Expected& e, DatasetSourceExcel* source) {
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetDataset()->GetLayoutCode(), e.layout);
    EXPECT_EQ(source->GetDataset()->GetName(), e.name);
    EXPECT_EQ(Sources(*source), e.sources);
    std::vector<int32_t> missing;
    for (int32_t i = 0; i < source->GetSourceCount(); ++i) {
      int32_t n = 0;
      // A cell counts as missing when it reads "." or "''"; the bool adds as 0 or 1.
      for (const std::string& cell : Column(source->GetExcelSource(i))) n += cell == "." || cell == "''";
      missing.push_back(n);
    }
    EXPECT_EQ(missing, e.missing);
    if (e.categorySource >= 0) {
      EXPECT_EQ(CategoryTexts(source->GetSourceAt(e.categorySource)), e.categories);
    }
  }
};

TEST_F(DatasetScenario, EveryExampleIsFoundBeforeAndAfterSavingItsRecords) {
  // The process id in the folder name keeps concurrent runs from writing over each other's saved
  // workbooks.
  const fs::path folder = fs::temp_directory_path() / ("qv_datasets_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const Expected& e : kBooks) {
    SCOPED_TRACE(std::string(e.book) + " " + e.sheet);
    Start(8);
    simexcel::Sheet* sheet = Open(e.book, e.sheet);
    ASSERT_TRUE(sheet);
    CRefPtr<DatasetSourceExcel> source;
    try {
      // A search that throws is recorded as a failure and the row skipped; the caught exception is
      // released with Delete first.
      FindDataset(source, Cell(sheet, e.cell), 6, -1, -1, true, true);
    } catch (CStdException* x) {
      ADD_FAILURE() << x->GetMessage().c_str();
      x->Delete();
      continue;
    }
    Check(e, source);
    // Read straight after the first search and before SaveProperties, so the deleted and kept
    // lists describe what the search alone did.
    const std::vector<std::string> found = Records(*sheet);
    for (const std::string& name : e.deleted) EXPECT_EQ(std::count(found.begin(), found.end(), name), 0) << name;
    for (const std::string& name : e.kept) EXPECT_EQ(std::count(found.begin(), found.end(), name), 1) << name;
    // The WholeSheet row stops here: the record written back covers only its header, so a reopened
    // search would not match.
    if (!e.reopen) continue;
    source->SaveProperties();
    // After the records are written, this list is what the reopened sheet must reproduce exactly,
    // order included.
    const std::vector<std::string> records = Records(*sheet);
    const CStr datasetRecord = source->GetRecordName().GetName();
    // The last reference to the first source is dropped before the restart, so nothing found in
    // the first session is held across it.
    source = nullptr;

    const std::string path = (folder / e.book).string();
    std::string error;
    ASSERT_TRUE(host().SaveWorkbook(sheet->workbook(), path, false, &error)) << error;
    Start(8);
    simexcel::Workbook* reopened = host().OpenFile(path, &error);
    ASSERT_NE(reopened, nullptr) << error;
    sheet = reopened->FindSheet(e.sheet);
    ASSERT_TRUE(sheet);
    model().ActivateSheet(sheet);
    // The same search on the reopened copy must find the stored dataset rather than build a new
    // one: the same record name, IsNew false and the same records.
    FindDataset(source, Cell(sheet, e.cell), 6, -1, -1, true, true);
    Check(e, source);
    EXPECT_EQ(source->GetRecordName().GetName(), datasetRecord);
    EXPECT_FALSE(source->GetDataset()->IsNew());
    EXPECT_EQ(Records(*sheet), records);
  }
  fs::remove_all(folder);
}

}  // namespace
