// Finding and reading datasets: layouts from the header cells, the variables and their
// cells, names, the messages of bad layouts and counts, and the Excel calls the reading
// makes (one column and at most 256 rows a fetch, hidden and summary lines never read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_support.h"
#include "xll/xlstatus.h"

using namespace sheet_test;
using Strings = std::vector<std::string>;

namespace {

// Adds nothing to DatasetTest; the tests below use its helpers (Start, Fill, Find, Sources,
// Column, data(), host()) through this fixture name.
class FindTest : public DatasetTest {};

TEST_F(FindTest, LayoutsComeFromTheHeaderCells) {
  // One layout per case: cells are the rows placed from B2, layout is the code GetLayoutCode must
  // return, and sources are the strings Sources must list, in order.
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> cells;
    bool twoHeaderRows;  // the second row in italics
    int32_t layout;
    Strings sources;
  } const cases[] = {
      {"a list under one header row",
       {{"Height", "Weight"}, {"1.7", "70"}, {"1.8", "80"}},
       false,
       2,
       {"Height:3:c", "Weight:3:c"}},
      {"Weight by Diet over the group labels",
       {{"Weight by Diet", "", ""}, {"Low", "Medium", "High"}, {"12.5", "13", "15"}, {"11.75", "14.5", "16.25"}},
       true,
       1,
       {"Weight:3:c", "Diet:1:n"}},
      {"two header rows and a label column with the four corners filled",
       {{"Yield", "Fertiliser", "", ""},
        {"Field", "None", "Some", "Lots"},
        {"North", "1", "2", "3"},
        {"South", "4", "5", "6"}},
       true,
       1,
       {"Yield:3:c", "Field:0:n", "Fertiliser:1:n"}},
      {"the same with the top-left corner empty: a list whose first column holds identifiers",
       {{"", "Fertiliser", "", ""},
        {"Field", "None", "Some", "Lots"},
        {"North", "1", "2", "3"},
        {"South", "4", "5", "6"}},
       true,
       2,
       {"Field:3:s", "Fertiliser - None:3:c", "Fertiliser - None, Some, Lots:1:n", "Fertiliser - Some:3:c",
        "Fertiliser - Lots:3:c"}},
      {"repeated measures typed in each cell beside three columns named X",
       {{"Time", "Time", "Time", "X", "X", "X"},
        {"1", "2", "3", "", "", ""},
        {"5", "6", "7", "1", "2", "3"},
        {"4", "5", "6", "2", "3", "4"}},
       true,
       2,
       {"Time - 1:3:c", "Time - 1, 2, 3:1:n", "Time - 2:3:c", "Time - 3:3:c", "X - R1:3:c", "X - R2:3:c",
        "X - R3:3:c"}},
  };
  // Every case runs under both versions given to Start, so header detection must give the same
  // layout and sources under each.
  for (int version : {7, 8})
    for (const Case& c : cases) {
      // The trace names the case and the version, so a failure shows which of the ten runs broke.
      SCOPED_TRACE(std::string(c.what) + (version == 7 ? " (Excel 7)" : " (Excel 8)"));
      // Start runs before each fill, so each case begins under the version of this pass.
      Start(version);
      Fill("B2", c.cells);
      // CellAt counts rows and columns from zero, so row 1 and column col + 1 is the case's first
      // row from B2; bold marks it as the header row.
      for (size_t col = 0; col < c.cells[0].size(); ++col) data().CellAt(1, int32_t(col) + 1).format.font.bold = true;
      // Italics on the second filled row are what mark the cases that have two header rows.
      if (c.twoHeaderRows)
        for (size_t col = 0; col < c.cells[1].size(); ++col)
          data().CellAt(2, int32_t(col) + 1).format.font.italic = true;
      // The search starts at C5, which lies inside the block or, for the three-row first case,
      // just below it.
      CRefPtr<DatasetSourceExcel> source = Find("C5");
      ASSERT_TRUE(source);
      EXPECT_EQ(source->GetDataset()->GetLayoutCode(), c.layout);
      EXPECT_EQ(Sources(*source), c.sources);
    }
}

// A dataset's list of sources holds its worksheet columns and factors and the derived
// columns added to it ("Predicted Y", ranks, differences): only the former are worksheet
// sources. Reading the body of independent groups fills the header-row factors and passes
// the derived column by, and finding the variable at a cell asks only worksheet sources.
TEST_F(FindTest, DerivedSourcesAreNoWorksheetSources) {
  // The same independent-groups block as the second case above; the loop below gives it a bold
  // first row and an italic second row.
  Fill("B2",
       {{"Weight by Diet", "", ""}, {"Low", "Medium", "High"}, {"12.5", "13", "15"}, {"11.75", "14.5", "16.25"}});
  for (int32_t col = 1; col <= 3; ++col) {
    data().CellAt(1, col).format.font.bold = true;
    data().CellAt(2, col).format.font.italic = true;
  }
  CRefPtr<DatasetSourceExcel> source = Find("C5");
  ASSERT_TRUE(source);
  ASSERT_EQ(Sources(*source), (Strings{"Weight:3:c", "Diet:1:n"}));
  // Appending a derived variable raises the source count from 2 to 3, but it adds no worksheet
  // source.
  CRefPtr<Variable> predicted = source->GetDataset()->AddVariable(nullptr, TypeContinuous, nullptr, "Predicted Y");
  ASSERT_EQ(source->GetSourceCount(), 3);
  EXPECT_NE(source->GetExcelSource(0), nullptr);
  EXPECT_NE(source->GetExcelSource(1), nullptr);
  // Asked for the derived source's index, GetExcelSource gives null rather than the derived
  // variable.
  EXPECT_EQ(source->GetExcelSource(2), nullptr);
  EXPECT_EQ(source->GetSourceAt(2)->AsWorksheetSource(), nullptr);
  // For a worksheet source, AsWorksheetSource and GetExcelSource give the same object.
  EXPECT_EQ(source->GetSourceAt(1)->AsWorksheetSource(), source->GetExcelSource(1));

  // The factor repeats each group label once per body row, group after group: 2 rows times 3
  // groups gives 6 entries.
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"Low", "Low", "Medium", "Medium", "High", "High"}));
  // The body is read down each group's column in turn, so Low's 12.5 and 11.75 come before
  // Medium's 13 and 14.5.
  EXPECT_EQ(Column(source->GetExcelSource(0)), (Strings{"12.5", "11.75", "13", "14.5", "15", "16.25"}));
  // C5 lies in the body B4:D5, so it maps to the body variable; H9 is outside the block and maps
  // to nothing.
  EXPECT_EQ(source->FindVariableAt(Range("C5")), source->GetExcelSource(0));
  EXPECT_EQ(source->FindVariableAt(Range("H9")), nullptr);
}

TEST_F(FindTest, ASingleCellHoldsNoDataset) {
  // A lone number has no neighbours to form a dataset, whether the search starts on it or far from
  // it.
  Fill("C3", {{"5"}});
  EXPECT_FALSE(Find("C3"));
  EXPECT_FALSE(Find("F9"));
}

TEST_F(FindTest, AOneCellBlockHoldingAnErrorReadsAsMissing) {
  // One data row: each column's block is a single cell, fetched as a 1x1 array.
  Fill("A1", {{"a", "b"}, {"#N/A", "#DIV/0!"}});
  // Giving A2, the #N/A cell, a number format does not make column a numeric; it still reads as
  // text.
  data().CellAt(1, 1).format.numberFormat = "0.00";
  CRefPtr<DatasetSourceExcel> source = Find("A1");
  ASSERT_TRUE(source);
  // Without a number both are text columns showing the error's text.
  EXPECT_EQ(Column(source->GetExcelSource(0)), (Strings{"'#N/A'"}));
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"'#DIV/0!'"}));
  // Once the column is continuous, the same error cell reads as missing.
  source->GetExcelSource(0)->SetType(TypeContinuous);
  EXPECT_EQ(Column(source->GetExcelSource(0)), (Strings{"."}));
}

}  // namespace

namespace {

TEST_F(FindTest, CellsAreReadByTheColumnsType) {
  // No text beside a number in a row of the first two columns: no label column.
  Fill("A4", {{"Height", "Born", "Name", "Smoker"},
              {"1.72", "27000", "ann", "TRUE"},
              {"", "n/a", "bob", "FALSE"},
              {"#DIV/0!", "27100", "cy", "TRUE"},
              {"'1.8'", "", "'12'", "FALSE"},
              {"1.65", "27300", "#N/A", "#VALUE!"}});
  // Column index 1 is Born, so the body cells B5:B9 get a date format; the column reports it
  // below.
  for (int32_t r = 4; r < 9; ++r) data().CellAt(r, 1).format.numberFormat = "d-mmm-yy";
  // The title goes into A2 with A3 left empty, two rows above the header row in A4.
  Fill("A2", {{"Survey 1998"}});
  CRefPtr<DatasetSourceExcel> source = Find("B6");
  ASSERT_TRUE(source);
  // Born holds numbers with a date format and is still listed like Height; the logical cells of
  // Smoker are listed like the texts of Name.
  EXPECT_EQ(Sources(*source), (Strings{"Height:3:c", "Born:3:c", "Name:3:s", "Smoker:3:s"}));
  // Errors and texts among numbers are missing; a text column shows errors and numbers
  // as the cells show them.
  EXPECT_EQ(Column(source->GetExcelSource(0)), (Strings{"1.72", ".", ".", ".", "1.65"}));
  // The text "n/a" and the empty cell both read as missing in a numeric column.
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"27000", ".", "27100", ".", "27300"}));
  // A text column quotes each entry; the number typed as text shows as 12.
  EXPECT_EQ(Column(source->GetExcelSource(2)), (Strings{"'ann'", "'bob'", "'cy'", "'12'", "'#N/A'"}));
  EXPECT_EQ(Column(source->GetExcelSource(3)), (Strings{"'TRUE'", "'FALSE'", "'TRUE'", "'FALSE'", "'#VALUE!'"}));
  EXPECT_EQ(source->GetExcelSource(1)->GetNumberFormat(), "d-mmm-yy");
  // The title cell two rows above names the dataset.
  EXPECT_EQ(source->GetDataset()->GetName(), "Survey 1998");
  EXPECT_EQ(source->GetDataset()->GetNameFlags(), uint32_t(Dataset::NameFromTitle));

  // Categorical: categories found in the cells, in display order, codes in the cells.
  source->GetExcelSource(2)->SetType(TypeNominal);
  // As categories, the #N/A cell reads as missing rather than as a category.
  EXPECT_EQ(Column(source->GetExcelSource(2)), (Strings{"ann", "bob", "cy", "12", "."}));
  EXPECT_EQ(CategoryTexts(source->GetExcelSource(2)), (Strings{"12", "ann", "bob", "cy"}));
  source->GetExcelSource(3)->SetType(TypeNominal);
  EXPECT_EQ(Column(source->GetExcelSource(3)), (Strings{"TRUE", "FALSE", "TRUE", "FALSE", "."}));
  // Logical cells take the codes shown by CategoryTexts: FALSE is 0 and TRUE is 1.
  EXPECT_EQ(CategoryTexts(source->GetExcelSource(3)), (Strings{"FALSE=0", "TRUE=1"}));
}

TEST_F(FindTest, DatasetsWithoutATitleAreNumberedFromTheRecordsOnTheSheet) {
  Fill("A1", {{"a", "b"}, {"1", "2"}});
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetDataset()->GetName(), "Dataset 1");
  EXPECT_EQ(source->GetDataset()->GetNameFlags(), uint32_t(Dataset::NameNumbered));
  // A title cell with a neighbour in its band is no title.
  Fill("E3", {{"Title", "x"}, {}, {"a", "b"}, {"1", "2"}});
  source = Find("E6");
  EXPECT_EQ(source->GetDataset()->GetName(), "Dataset 1");
}

TEST_F(FindTest, IndependentGroupsKeepInteriorMissingCellsAndDropOnlyEachColumnsEnd) {
  // 300 rows: the low group's cells 255 and 256 (the end of the first block) are empty;
  // the high group ends after 260.
  std::vector<std::vector<std::string>> cells = {{"Weight by Diet", ""}, {"Low", "High"}};
  // Body rows 1 to 300: Low is empty at rows 255 and 256 only, and High holds 1000 + i up to row
  // 260 and is empty after it.
  for (int32_t i = 1; i <= 300; ++i)
    cells.push_back({i == 255 || i == 256 ? "" : std::to_string(i), i <= 260 ? std::to_string(1000 + i) : ""});
  Fill("A1", cells);
  // Only the second row A2:B2 is made italic; that is enough to give two header rows here.
  data().CellAt(1, 0).format.font.italic = true;
  data().CellAt(1, 1).format.font.italic = true;
  CRefPtr<DatasetSourceExcel> source = Find("A5");
  ASSERT_TRUE(source);
  ASSERT_EQ(Sources(*source), (Strings{"Weight:3:c", "Diet:1:n"}));
  // The second pass marks the body changed and reads it again, so both reads must give the same
  // column.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first read" : "read again from the header's codes");
    if (pass == 1) source->GetExcelSource(0)->MarkChanged();
    const Strings body = Column(source->GetExcelSource(0));
    const Strings diet = Column(source->GetExcelSource(1));
    // 560 = 300 Low entries (the interior empty cells are kept) + 260 High entries (the empty
    // cells after row 260 are dropped).
    ASSERT_EQ(body.size(), 560u);
    ASSERT_EQ(diet.size(), 560u);
    // Index 253 is body row 254; indices 254 and 255 are the two empty cells at the end of the
    // first 256-row block.
    EXPECT_EQ(body[253], "254");
    EXPECT_EQ(body[254], ".");
    EXPECT_EQ(body[255], ".");
    EXPECT_EQ(body[299], "300");
    // Index 300 is the first High entry, 1000 + 1, and the factor switches to High at the same
    // index.
    EXPECT_EQ(body[300], "1001");
    EXPECT_EQ(diet[299], "Low");
    EXPECT_EQ(diet[300], "High");
    // The last index 559 is High's row 260, so the value is 1000 + 260.
    EXPECT_EQ(body[559], "1260");
    EXPECT_EQ(diet[559], "High");
  }
}

TEST_F(FindTest, TwoFactorsFollowTheRowsAndColumnsReadPastHiddenAndSummaryLines) {
  std::vector<std::vector<std::string>> cells = {{"Yield", "Fertiliser", "", "", ""},
                                                 {"Field", "None", "Some", "Total", "Lots"}};
  // Each body row i holds the label F<i>, then None = i, Some = 1000 + i, Total = 0 and Lots =
  // 2000 + i.
  for (int32_t i = 1; i <= 600; ++i) {
    const std::string n = std::to_string(i);
    cells.push_back({"F" + n, n, std::to_string(1000 + i), "0", std::to_string(2000 + i)});
  }
  Fill("A1", cells);
  // B2:E2 are italic as the second header row; A2 and A1 are bold.
  for (int32_t c = 1; c < 5; ++c) data().CellAt(1, c).format.font.italic = true;
  data().CellAt(1, 0).format.font.bold = true;
  data().CellAt(0, 0).format.font.bold = true;
  // Row 11 (F9) hidden, rows 301-302 (F299-F300) summary rows of an outline; column D a
  // summary column.
  data().SetRowHeight(10, 0);
  // Zero-based rows 2 to 601 are the body rows 3 to 602, all at detail level 2; zero-based rows
  // 300 and 301 are lowered to level 1 as summaries.
  for (int32_t r = 2; r < 602; ++r) data().SetRowLevel(r, 2);
  data().SetRowLevel(300, 1);
  data().SetRowLevel(301, 1);
  // Columns B, C and E are at detail level 2 and D is left out, so D (Total) is the summary column
  // and is never read.
  data().SetColumnLevel(1, 2);
  data().SetColumnLevel(2, 2);
  data().SetColumnLevel(4, 2);
  CRefPtr<DatasetSourceExcel> source = Find("B5");
  ASSERT_TRUE(source);
  // Total is not a Fertiliser level: the levels are None, Some and Lots.
  ASSERT_EQ(Sources(*source), (Strings{"Yield:3:c", "Field:0:n", "Fertiliser:1:n"}));
  const Strings body = Column(source->GetExcelSource(0));
  const Strings field = Column(source->GetExcelSource(1));
  const Strings fertiliser = Column(source->GetExcelSource(2));
  const size_t rows = 597;  // 600 less one hidden and two summary rows
  // Three level columns of 597 rows each make up the body.
  ASSERT_EQ(body.size(), rows * 3);
  ASSERT_EQ(field.size(), body.size());
  ASSERT_EQ(fertiliser.size(), body.size());
  // Index 8 skips the hidden F9 and goes to F10; index 297 skips F299 and F300 and goes to F301;
  // index rows starts Some at F1, and 2 * rows starts Lots.
  struct Cell {
    size_t index;
    const char* body;
    const char* field;
    const char* fertiliser;
  } const expected[] = {
      {7, "8", "F8", "None"},
      {8, "10", "F10", "None"},
      {296, "298", "F298", "None"},
      {297, "301", "F301", "None"},
      {596, "600", "F600", "None"},
      {rows, "1001", "F1", "Some"},
      {rows + 8, "1010", "F10", "Some"},
      {2 * rows, "2001", "F1", "Lots"},
      {3 * rows - 1, "2600", "F600", "Lots"},
  };
  for (const Cell& c : expected) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(body[c.index], c.body);
    EXPECT_EQ(field[c.index], c.field);
    EXPECT_EQ(fertiliser[c.index], c.fertiliser);
  }
}

TEST_F(FindTest, EveryFetchIsOneColumnOfAtMost256RowsAndSkipsHiddenAndSummaryLines) {
  // The Hidden column (index 2) gets zero width below, so only A, B and C become sources.
  std::vector<std::vector<std::string>> cells = {{"A", "B", "Hidden", "C"}};
  for (int32_t i = 1; i <= 700; ++i)
    cells.push_back({std::to_string(i), std::to_string(2 * i), "h", std::to_string(-i)});
  Fill("A1", cells);
  // Zero-based rows 1 to 700 are Excel rows 2 to 701 at level 2; row 101 becomes a summary and row
  // 401 is hidden.
  for (int32_t r = 1; r <= 700; ++r) data().SetRowLevel(r, 2);
  data().SetRowLevel(100, 1);   // a summary row (row 101)
  data().SetRowHeight(400, 0);  // a hidden row (row 401)
  data().SetColumnWidth(2, 0);
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  ASSERT_TRUE(source);
  ASSERT_EQ(Sources(*source), (Strings{"A:3:c", "B:3:c", "C:3:c"}));
  // The log is cleared after the find, so only the fetches made while reading are counted.
  ClearLog();
  for (int32_t i = 0; i < source->GetSourceCount(); ++i) Column(source->GetExcelSource(i));
  int32_t fetches = 0;
  for (const simexcel::CallRecord& call : host().Log()) {
    // Only xlCoerce calls whose first argument is a reference count as fetches.
    if (call.name != "xlCoerce" || call.args.empty() || !call.args[0].IsRef()) continue;
    ++fetches;
    const simexcel::Area& a = call.args[0].areas()[0];
    EXPECT_EQ(a.colFirst, a.colLast) << call.Text();
    EXPECT_LE(a.rowLast - a.rowFirst + 1, 256) << call.Text();
    // Zero-based column 2 is the hidden column C, which no fetch may touch.
    EXPECT_NE(a.colFirst, 2) << call.Text();
    // Zero-based rows 100 and 400 are the summary and hidden rows; no fetched block may span
    // either of them.
    for (int32_t skipped : {100, 400}) EXPECT_FALSE(a.rowFirst <= skipped && skipped <= a.rowLast) << call.Text();
  }
  // Rows 2-100, 102-400 and 402-701 give 1 + 2 + 2 blocks per column.
  EXPECT_EQ(fetches, 3 * 5);
  // 700 body rows less the summary row and the hidden row leave 698 entries.
  EXPECT_EQ(Column(source->GetExcelSource(0)).size(), 698u);
}

TEST_F(FindTest, ACellReadFailingAtAnyPointLeavesNoDatasetBehind) {
  // Each GET.CELL of finding a list with a group, failed in turn: the failure reaches the
  // caller and whatever was made of the dataset is released cleanly (no source freed
  // while a variable still holds it).
  Fill("A1", {{"Case", "Visit", "Visit"}, {"", "First", "Second"}, {"a", "1", "2"}, {"b", "3", "4"}});
  // A2:C2 are italic, so First and Second become levels under Visit.
  for (int32_t col = 0; col < 3; ++col) data().CellAt(1, col).format.font.italic = true;
  ClearLog();
  ASSERT_TRUE(Find("B3"));
  // A clean find first counts its GET.CELL calls, so each one can be failed in turn below.
  const int calls = static_cast<int>(CallsOf("GET.CELL").size());
  ASSERT_GT(calls, 2);
  for (int nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(nth);
    // Only the nth xlfGetCell call returns xlretFailed; the calls before it succeed.
    host().InjectReturnCode(xlfGetCell, nth, xlretFailed);
    CRefPtr<DatasetSourceExcel> source;
    // The text caught from the find must be non-empty, and source must stay empty, so no part of a
    // dataset survives the failure.
    const std::string text = layer_test::XlExceptionText(
        [&] { FindDataset(source, Range("B3"), 6, -1, -1, true, true); });
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(source);
    // The fault is cleared after each pass so that the next pass fails only its own call.
    host().ClearFaults();
  }
  // Without faults, the same find succeeds again after all the failures.
  EXPECT_TRUE(Find("B3"));
}

TEST_F(FindTest, CountsAreWholeNumbersUpToTheLargest32BitInteger) {
  struct Case {
    const char* cell;
    const char* message;  // "" when accepted
    const char* stored;
  } const cases[] = {
      {"0", "", "0"},
      {"2147483647", "", "2147483647"},
      {"", "", "0"},
      // No number is no count, whatever it looks like: never read as 0.
      {"n/a", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=n/a).", ""},
      {"'8'", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=8).", ""},
      {"#N/A", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=#N/A).", ""},
      {"TRUE", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=TRUE).", ""},
      {"2.5", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=2.5).", ""},
      {"-1", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=-1).", ""},
      {"2147483648", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=2147483648).", ""},
      {"4294967296", "Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count (=4294967296).", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Start(8);
    Fill("A1", {{"Count", "Outcome", ""}, {"Group", "Cured", "Not"}, {"Drug", "15", "5"}, {"Placebo", "8", c.cell}});
    // For the empty case, C4 (zero-based row 3, column 2) is reset to an empty value; the case
    // expects it stored as 0.
    if (!*c.cell) data().SetValue(3, 2, simexcel::Value());
    CRefPtr<DatasetSourceExcel> source = new DatasetSourceExcel;
    // The range and layout are given directly; no search is made from a cell.
    source->ReadLayout(Range("A1:C4"), 1, 1, 1, 2, false, true);
    ASSERT_EQ(Sources(*source), (Strings{"Count:3:l", "Group:0:n", "Outcome:1:n"}));
    try {
      const Strings counts = Column(source->GetExcelSource(0));
      EXPECT_STREQ(c.message, "");
      // Counts come column by column: Cured's 15 and 8, then Not's 5 and the C4 cell.
      EXPECT_EQ(counts, (Strings{"15", "8", "5", c.stored}));
    } catch (CStdException* e) {
      // Only the message's start is compared, and each rejected count carries code 96.
      EXPECT_EQ(std::string(e->GetMessage().c_str()).substr(0, std::string(c.message).size()), c.message);
      EXPECT_EQ(e->GetCode(), 96);
      // The exception is thrown as a pointer, and Delete releases it once it has been checked.
      e->Delete();
    }
  }
  // Read again as no contingency table, the counts become a column of values again.
  CRefPtr<DatasetSourceExcel> source = new DatasetSourceExcel;
  source->ReadLayout(Range("A1:C4"), 1, 1, 1, 2, false, true);
  // The same object is read again with 0 as the second argument, and Count goes back to being
  // listed like any value column.
  source->ReadLayout(Range("A1:C4"), 0, 1, 1, 2, false, true);
  EXPECT_EQ(Sources(*source), (Strings{"Count:3:c", "Group:0:n", "Outcome:1:n"}));
}

TEST_F(FindTest, The257thCategoryOfAColumnRaisesMessage100AndLeavesItContinuous) {
  std::vector<std::vector<std::string>> cells = {{"Label", "Value"}};
  // Labels c1 to c257 are all distinct, one category more than is allowed.
  for (int32_t i = 1; i <= 257; ++i) cells.push_back({"c" + std::to_string(i), std::to_string(i)});
  Fill("A1", cells);
  CRefPtr<DatasetSourceExcel> source = Find("B2");
  ASSERT_TRUE(source);
  VariableSourceExcel* label = source->GetExcelSource(0);
  label->SetType(TypeNominal);
  try {
    // Reading the label column as categories must throw; reaching the next line means no message
    // was raised.
    Column(label);
    ADD_FAILURE() << "no message";
  } catch (CStdException* e) {
    EXPECT_EQ(e->GetCode(), 100);
    EXPECT_NE(std::string(e->GetMessage().c_str()).find("variable Label."), std::string::npos);
    e->Delete();
  }
  // After the message the column is left continuous, not nominal.
  EXPECT_EQ(label->GetType(), TypeContinuous);
  // 256 categories are fine.
  data().SetValue(257, 0, simexcel::Value::Text("c1"));
  label->SetType(TypeNominal);
  // With 256 categories all 257 rows read without a message.
  EXPECT_EQ(Column(label).size(), 257u);
}

TEST_F(FindTest, BadLayoutsSelectTheCellsAtFault) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> cells;
    const char* message;
    const char* selected;
  } const cases[] = {
      {"a list column without a header", {{"a", "", "c"}, {"1", "2", "3"}, {"4", "5", "6"}}, "variable name", "B1"},
      {"a group label missing",
       {{"Weight by Diet", "", ""}, {"", "Medium", "High"}, {"1", "2", "3"}, {"4", "5", "6"}},
       "category name",
       "A2"},
      {"an empty data body", {{"a", "b"}, {"", ""}}, "contains no data", "A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(8);
    Fill("A1", c.cells);
    // Each case has an italic second row (A2:C2).
    for (int32_t col = 0; col < 3; ++col) data().CellAt(1, col).format.font.italic = true;
    std::string message;
    // The find fails, fills message and moves the sheet's selection to the cell at fault; only the
    // selection's top-left corner is compared.
    CRefPtr<DatasetSourceExcel> source = Find("A1", &message);
    EXPECT_FALSE(source);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    const simexcel::Area& selected = data().selection.areas[0];
    EXPECT_EQ(selected.rowFirst, Range(c.selected).GetArea(0).rwFirst);
    EXPECT_EQ(selected.colFirst, Range(c.selected).GetArea(0).colFirst);
  }
}

TEST_F(FindTest, WholeColumnsAndTheSheetsLastCellsAreFoundInBoundedTime) {
  Fill("A1", {{"x", "y"}, {"1", "2"}, {"3", "4"}});
  // A search from the whole of column A still finds the small block at A1:B3.
  CRefPtr<DatasetSourceExcel> source = Find("A1:A65536");
  ASSERT_TRUE(source);
  EXPECT_EQ(Sources(*source), (Strings{"x:3:c", "y:3:c"}));

  // A dataset in the sheet's last rows and columns.
  data().SetValue(65533, 254, simexcel::Value::Text("p"));
  data().SetValue(65533, 255, simexcel::Value::Text("q"));
  for (int32_t r = 65534; r <= 65535; ++r)
    for (int32_t c = 254; c <= 255; ++c) data().SetValue(r, c, simexcel::Value::Number(r + c));
  source = Find("IV65536");
  ASSERT_TRUE(source);
  EXPECT_EQ(Sources(*source), (Strings{"p:3:c", "q:3:c"}));
  // Column q holds r + c: 65534 + 255 = 65789 and 65535 + 255 = 65790.
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"65789", "65790"}));
}

}  // namespace

namespace {

TEST_F(FindTest, ReadingPollsEscAfterEvery2048CellsOfAColumnAndReadsAgainAfterAnInterruption) {
  std::vector<std::vector<std::string>> cells = {{"Long", "Other"}};
  // 5000 body rows give 20 blocks of at most 256 rows per column (19 full blocks and one of 136).
  for (int32_t i = 1; i <= 5000; ++i) cells.push_back({std::to_string(i), std::to_string(-i)});
  Fill("A1", cells);
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  ASSERT_TRUE(source);
  // The status scope stays active through both reads below, where the xlAbort polls are counted.
  XlStatusScope scope(0, true, true);
  ClearLog();
  Column(source->GetExcelSource(0));
  // 20 blocks of 256 rows: a poll before the 10th block (2304 cells read) and before the
  // 19th (another 2304).
  EXPECT_EQ(CallsOf("xlAbort").size(), 2u);

  // Esc is seen at the first poll, which comes while Other's column is being read.
  host().InjectEscapeAtPoll(1);
  bool interrupted = false;
  try {
    Column(source->GetExcelSource(1));
  } catch (CancelKeyException* e) {
    // The thrown pointer must be the shared theCancelKeyException object, checked by address.
    interrupted = e == &theCancelKeyException;
  }
  EXPECT_TRUE(interrupted);
  // After the interruption the column is read again in full, ending with -5000.
  const Strings again = Column(source->GetExcelSource(1));
  ASSERT_EQ(again.size(), 5000u);
  EXPECT_EQ(again[4999], "-5000");
}

TEST_F(FindTest, ASingleBodyRowWithALabelColumnStillGetsItsHeaderRowFactor) {
  Fill("A1", {{"Yield", "Fertiliser", ""}, {"Field", "None", "Some"}, {"North", "1", "2"}});
  CRefPtr<DatasetSourceExcel> source = new DatasetSourceExcel;
  // With one body row, Field gets no source, but the Fertiliser factor is still built from the
  // header row.
  source->ReadLayout(Range("A1:C3"), -1, 1, 1, 2, false, true);
  EXPECT_EQ(Sources(*source), (Strings{"Yield:3:c", "Fertiliser:1:n"}));
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"None", "Some"}));
}

TEST_F(FindTest, TheVariableUnderACellIsFoundByItsHeaderDataOrGroup) {
  Fill("A1", {{"Id", "Time", "", ""}, {"", "1", "2", "3"}, {"1", "5", "6", "7"}, {"2", "4", "5", "6"}});
  for (int32_t c = 1; c < 4; ++c) data().CellAt(1, c).format.font.italic = true;
  // A1:D2 are given a fill pattern as well as the italics on B2:D2.
  for (int32_t c = 0; c < 4; ++c) data().CellAt(1, c).format.pattern.pattern = 1;
  for (int32_t c = 0; c < 4; ++c) data().CellAt(0, c).format.pattern.pattern = 1;
  // Finding a dataset adds one entry to theDatasetSources; releasing the last reference removes it
  // again.
  const size_t live = theDatasetSources.size();
  CRefPtr<DatasetSourceExcel> source = Find("B3");
  ASSERT_TRUE(source);
  EXPECT_EQ(theDatasetSources.size(), live + 1);
  ASSERT_EQ(Sources(*source),
            (Strings{"Id:3:c", "Time - 1:3:c", "Time - 1, 2, 3:1:n", "Time - 2:3:c", "Time - 3:3:c"}));
  struct Case {
    const char* cell;
    const char* name;  // "" for none
  } const cases[] = {{"A4", "Id"}, {"C1", "Time - 2"}, {"D4", "Time - 3"}, {"F9", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    VariableSourceExcel* found = source->FindVariableAt(Range(c.cell));
    EXPECT_EQ(found ? found->GetName().c_str() : "", std::string(c.name));
  }
  // An oper holding a number is not a reference and finds no variable.
  EXPECT_EQ(source->FindVariableAt(XlOper::FromNumber(1)), nullptr);
  // A group member selects its whole group: data and labels as two areas.
  const XlRef label = source->GetExcelSource(3)->GetLabelRange();
  ASSERT_EQ(label.GetAreaCount(), 2);
  EXPECT_EQ(label.GetArea(0), Range("B3:D4").GetArea(0));
  EXPECT_EQ(label.GetArea(1), Range("B1:D2").GetArea(0));
  // Dropping the only reference takes the dataset out of theDatasetSources.
  source = nullptr;
  EXPECT_EQ(theDatasetSources.size(), live);
}

}  // namespace
