// Cell references: area arithmetic, references made from texts, the cells they change,
// selection, values and the splitting of reference texts.
#include <gtest/gtest.h>

#include <string>

#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"

using namespace layer_test;

namespace {

// Builds an XlRect from an XLREF in the order first row, last row, first column, last column;
// every expected area in this file is written this way, zero-based.
XlRect Area(WORD rwFirst, WORD rwLast, BYTE colFirst, BYTE colLast) {
  return XlRect(XLREF{rwFirst, rwLast, colFirst, colLast});
}

// The fixture's helpers read and build cells on the data sheet, the sheet that Data() answers for
// the layer and data() models.
class RefTest : public ExcelTest {
 protected:
  // Builds a reference to the given area on the data sheet, so most tests need no sheet of their
  // own.
  XlRef On(const XlRect& area) { return XlRef(area, Data()); }
  // Returns a cell's text, or the debug text of any other value; an empty cell therefore compares
  // as "#EMPTY" in the resize test.
  std::string Text(int32_t row, int32_t col) {
    const simexcel::Value v = data().ValueAt(row, col);
    return v.IsText() ? v.str() : v.DebugText();
  }
};

// Each pass calls Start(version), so the limits checked here are those of the version that was
// started.
TEST_F(RefTest, AreasAreClampedToTheSheetForEachVersion) {
  for (int version : {7, 8}) {
    Start(version);
    // The last row index is 0x3FFF under version 7 and 0xFFFF under version 8; the last column is
    // 255 under both.
    const int32_t last = version == 7 ? 0x3FFF : 0xFFFF;
    XlRect area;
    // Set takes first row, first column, row count and column count: 100 rows from last - 10 run
    // past the sheet and stop at last, and 10 columns from 250 stop at 255.
    area.Set(last - 10, 250, 100, 10);
    EXPECT_EQ(area, Area(WORD(last - 10), WORD(last), 250, 255)) << version;
    // The offsets move both edges of the base area, rows 5..6 and columns 2..3, and a size of 0
    // keeps the base size. Rows -5..-4 both clamp to 0 and columns 302..303 both clamp to 255,
    // which leaves the single cell (0, 255).
    area.SetOffsetSized(Area(5, 6, 2, 3), -10, 300, 0, 0);
    EXPECT_EQ(area, Area(0, 0, 255, 255)) << version;
    // The rows move to 6 and take 4 rows (6..9). The columns move to 3 and, with width 0, keep the
    // base width of 2 (3..4).
    area.SetOffsetSized(Area(5, 6, 2, 3), 1, 1, 4, 0);
    EXPECT_EQ(area, Area(6, 9, 3, 4)) << version;
    area = Area(10, 11, 1, 1);
    // Height 0 keeps rows 10..11; 300 columns from column 1 would reach 300 and clamp to 255.
    area.SetSize(0, 300);
    EXPECT_EQ(area, Area(10, 11, 1, 255)) << version;
  }
}

// Offset clamps each edge to the sheet instead of letting the WORD or BYTE wrap around.
TEST_F(RefTest, OffsetStaysOnTheSheetInsteadOfWrapping) {
  XlRect area = Area(0xFFF0, 0xFFF8, 250, 254);
  // 0xFFF0 + 100 and 0xFFF8 + 100 both exceed 0xFFFF, and 250 + 10 and 254 + 10 both exceed 255,
  // so every edge lands on the last row or column.
  area.Offset(100, 10);
  EXPECT_EQ(area, Area(0xFFFF, 0xFFFF, 255, 255));
  area = Area(3, 4, 2, 3);
  // 3 - 10 and 4 - 10 clamp to row 0; 2 - 5 and 3 - 5 clamp to column 0.
  area.Offset(-10, -5);
  EXPECT_EQ(area, Area(0, 0, 0, 0));
  area = Area(3, 4, 2, 3);
  // With true, OffsetAlong moves the columns (2..3 to 4..5); with false it moves the rows (3..4 to
  // 5..6).
  area.OffsetAlong(true, 2);
  EXPECT_EQ(area, Area(3, 4, 4, 5));
  area.OffsetAlong(false, 2);
  EXPECT_EQ(area, Area(5, 6, 4, 5));

  XlRect common;
  // Intersect answers whether the areas meet and writes the common part: rows 3..5 and columns
  // 4..5.
  EXPECT_TRUE(Area(0, 5, 0, 5).Intersect(Area(3, 9, 4, 9), common));
  EXPECT_EQ(common, Area(3, 5, 4, 5));
  // Rows 6..9 lie below rows 0..5, so the areas do not meet and the call answers false.
  EXPECT_FALSE(Area(0, 5, 0, 5).Intersect(Area(6, 9, 0, 5), common));
}

TEST_F(RefTest, ReferencesFromTextsAreRefErrorsUnlessTheTextNamesARange) {
  // The text names a book and sheet, so the reference takes Other's sheet id; $B$2:$C$3 becomes
  // zero-based rows 1..2 and columns 1..2.
  XlRef fromText("=[Book1.xls]Other!$B$2:$C$3");
  ASSERT_TRUE(fromText.IsReference());
  EXPECT_EQ(fromText.GetSheetId(), other().id());
  EXPECT_EQ(fromText.GetArea(0), Area(1, 2, 1, 2));
  // A formula that evaluates to a value, and a default-constructed reference, both give #REF!.
  EXPECT_TRUE(XlRef("=1+1").IsRefError());
  EXPECT_TRUE(XlRef().IsRefError());

  // Adding a reference's areas to #REF! gives a reference on that reference's sheet.
  XlRef collected;
  // The first areas added to a #REF! also give it the sheet of the reference they came from.
  collected.AddAreas(fromText);
  collected.AddArea(Area(9, 9, 0, 0));
  ASSERT_TRUE(collected.IsReference());
  EXPECT_EQ(collected.GetSheetId(), other().id());
  EXPECT_EQ(collected.GetAreaCount(), 2);
  // 2 x 2 cells from the text plus the single cell (9, 0) make 5.
  EXPECT_EQ(collected.GetCellCount(), 5);
  collected.AddAreas(XlRef());  // no reference: nothing
  EXPECT_EQ(collected.GetAreaCount(), 2);

  // The same addresses on two sheets never overlap.
  XlRef onData = On(Area(1, 2, 1, 2));
  // Same rows and columns, but Data against Other, so there is no overlap.
  EXPECT_FALSE(onData.Overlaps(fromText));
  // Rows 2..5 of column 2 share the cell (2, 2) with rows 1..2 and columns 1..2.
  EXPECT_TRUE(onData.Overlaps(On(Area(2, 5, 2, 2))));
  // Columns 0..9 cross the area, but rows 3..5 start below its last row, 2.
  EXPECT_FALSE(onData.Overlaps(On(Area(3, 5, 0, 9))));
}

TEST_F(RefTest, AReferenceToTheCurrentSheetBecomesOneWithTheSheetsId) {
  XlOper current;
  // Builds a one-area SRef oper by hand, setting xltype last, after the area it describes.
  current.val.sref.count = 1;
  current.val.sref.ref = Area(1, 2, 3, 4);
  current.xltype = xltypeSRef;
  // An SRef carries no sheet, so the new reference reports sheet id 0 until MakeRef.
  XlRef ref(std::move(current));
  EXPECT_EQ(ref.GetAreaCount(), 1);
  EXPECT_EQ(ref.GetSheetId(), 0u);
  // Rows 1..2 by columns 3..4 make 4 cells.
  EXPECT_EQ(ref.GetCellCount(), 4);
  // MakeRef turns the SRef into an xltypeRef on the active sheet and keeps the area as it was.
  ref.MakeRef();
  EXPECT_EQ(ref.GetType(), xltypeRef);
  EXPECT_EQ(ref.GetSheetId(), data().id());  // the active sheet
  EXPECT_EQ(ref.GetArea(0), Area(1, 2, 3, 4));

  // The selection comes back in the add-in's form.
  data().selection.areas = {simexcel::Area{4, 5, 0, 0}};
  XlRef selection;
  XlRef::GetSelection(selection);
  EXPECT_EQ(selection.GetType(), xltypeRef);
  EXPECT_EQ(selection.GetSheetId(), data().id());
  EXPECT_EQ(selection.GetArea(0), Area(4, 5, 0, 0));
  // A drawing object selected: no reference.
  data().selection.object = "Chart 1";
  XlRef::GetSelection(selection);
  EXPECT_TRUE(selection.IsRefError());
}

TEST_F(RefTest, ATextOnASheetWhoseNameHoldsAQuoteIsEvaluatedWithTheQuoteDoubled) {
  other().SetName("O'Brien");
  // The text is evaluated with the given sheet prefixed, so the sheet's name must be quoted and
  // its quote doubled.
  XlRef ref(Other(), "$A$1:$A$3");
  ASSERT_TRUE(ref.IsReference());
  EXPECT_EQ(ref.GetSheetId(), other().id());
  EXPECT_EQ(ref.GetArea(0), Area(0, 2, 0, 0));
  // rfind(..., 0) == 0 checks that the first EVALUATE call begins with the quoted full sheet name.
  EXPECT_EQ(CallsOf("EVALUATE").front().rfind("EVALUATE(\"'[Book1.xls]O''Brien'!$A$1:$A$3\")", 0), 0u);

  // A text Excel would get cut (here to "$A$1:$A$3") names no range at all.
  const std::string padded = std::string(256 - 22 - 10, ' ') + "$A$1:$A$30";  // 256 in all
  ClearLog();
  EXPECT_TRUE(XlRef(Other(), padded.c_str()).IsRefError());
  // The over-long text is refused before EVALUATE is called.
  EXPECT_TRUE(CallsOf("EVALUATE").empty());
}

TEST_F(RefTest, ResizingCellsKeepsTheLastRowAndColumnWithTheirContent) {
  // A 10 x 3 block at B2: each cell holds "r<row>c<col>" of its first place.
  auto fill = [this] {
    // Each fill clears the sheet first, so the second resize starts from the same 10 x 3 block as
    // the first.
    data().cells().clear();
    for (int32_t r = 1; r <= 10; ++r)
      for (int32_t c = 1; c <= 3; ++c)
        data().SetValue(r, c, simexcel::Value::Text("r" + std::to_string(r) + "c" + std::to_string(c)));
  };
  fill();
  XlRef block = On(Area(1, 10, 1, 3));
  // Growing from 10 to 12 rows takes a single INSERT. The new rows go above the old last row, so
  // r10 moves down to row 12.
  block.ResizeCells(12, 3);
  EXPECT_EQ(block.GetArea(0), Area(1, 12, 1, 3));
  EXPECT_EQ(CallsOf("INSERT").size(), 1u);
  EXPECT_EQ(Text(9, 1), "r9c1");
  EXPECT_EQ(Text(10, 2), "#EMPTY");  // two new rows above the old last row
  EXPECT_EQ(Text(11, 3), "#EMPTY");
  EXPECT_EQ(Text(12, 1), "r10c1");

  fill();
  ClearLog();
  block = On(Area(1, 10, 1, 3));
  // Shrinks by 2 rows and grows by 1 column. The logged order shows the rows are deleted before
  // the column is inserted, each after its own SELECT.
  block.ResizeCells(8, 4);
  EXPECT_EQ(block.GetArea(0), Area(1, 8, 1, 4));
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SELECT", "EDIT.DELETE", "SELECT", "INSERT"}));
  EXPECT_EQ(Text(7, 1), "r7c1");
  EXPECT_EQ(Text(8, 1), "r10c1");  // rows 8 and 9 deleted above the last row
  EXPECT_EQ(Text(8, 2), "r10c2");
  EXPECT_EQ(Text(8, 3), "#EMPTY");  // one column inserted left of the old last column
  EXPECT_EQ(Text(8, 4), "r10c3");
}

TEST_F(RefTest, SelectingOffTheActiveSheetGoesThereInstead) {
  // The reference is built on Other while Data is the active sheet.
  XlRef onOther(Area(2, 2, 0, 0), Other());
  // Off the active sheet, SELECT is followed by FORMULA.GOTO, which leaves Other active with cell
  // (2, 0) selected.
  onOther.SelectOrGoto();
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SELECT", "FORMULA.GOTO"}));
  EXPECT_EQ(model().ActiveSheet(), &other());
  EXPECT_EQ(other().selection.areas.front(), simexcel::Area::Cell(2, 0));

  // On the active sheet SELECT suffices; Select answers Excel's bool.
  ClearLog();
  // The goto made Other active, so this second selection takes the SELECT path alone.
  EXPECT_TRUE(onOther.Select());
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SELECT"}));
}

TEST_F(RefTest, AFailedSelectionIsLoggedAndItsOwnExceptionThrownOnEvenWhenTheLogTextFails) {
  XlRef ref = On(Area(0, 1, 0, 0));
  // Makes Excel refuse SELECT, so SelectOrGoto throws an XlException.
  host().InjectReturnCode(xlcSelect, 1, xlretFailed);
  // XlExceptionText runs the lambda and returns the text of the XlException it throws.
  std::string first = XlExceptionText([&] { ref.SelectOrGoto(); });
  // The message begins with the number of the refused function.
  EXPECT_EQ(first.rfind("Excel function failed: fn=" + std::to_string(xlcSelect) + "(", 0), 0u);
  // Before the exception leaves, a log line names the active sheet and the target, both in full.
  EXPECT_NE(ReadLog().find("XRSELECT: active sheet=[Book1.xls]Data, select=[Book1.xls]Data!$A$1:$A$2\r\n"),
            std::string::npos);

  // Composing the line fails as well: the first exception still arrives, once. (The
  // failure's own text calls REFTEXT first; every REFTEXT after it fails.)
  host().InjectReturnCode(xlcSelect, 1, xlretFailed);
  // Makes the sheet-name lookup fail as well, so neither name in the log line can be built.
  host().InjectReturnCode(xlSheetNm, 1, xlretFailed);
  // Makes REFTEXT fail too, so that every later REFTEXT fails, as the comment above describes.
  for (int i = 0; i < 4; ++i) host().InjectReturnCode(xlfReftext, 2, xlretFailed);
  std::string again = XlExceptionText([&] { ref.SelectOrGoto(); });
  // The logging failure neither replaces the first exception nor adds a second one.
  EXPECT_EQ(again, first);
  // Each name that cannot be read is logged as "?".
  EXPECT_NE(ReadLog().find("XRSELECT: active sheet=?, select=?\r\n"), std::string::npos);
}

TEST_F(RefTest, ValuesAndFormulasGoThroughExcel) {
  XlRef cells = On(Area(0, 2, 0, 0));
  // A 3-row, 1-column array holding 1.5, 2.5 and 3.5.
  XlOper values(3, 1);
  for (int32_t i = 0; i < 3; ++i) {
    values.Element(i).xltype = xltypeNum;
    values.Element(i).val.num = i + 1.5;
  }
  // The array fills A1:A3, one element per cell.
  cells.SetValue(values);
  EXPECT_EQ(data().ValueAt(2, 0), simexcel::Value::Number(3.5));
  // Count counts the numeric cells of A1:A3: 3.
  EXPECT_EQ(cells.Count(), 3);
  On(Area(3, 3, 0, 0)).SetValue(XlOper("text"));
  // CountA counts the non-empty cells of A1:A6: three numbers and the text make 4.
  EXPECT_EQ(On(Area(0, 5, 0, 0)).CountA(), 4);

  XlOper read;
  On(Area(0, 3, 0, 0)).GetValues(read);
  // GetValues reads an array, and its text form separates the rows with "; ".
  EXPECT_EQ(read.GetText(), "{1.5; 2.5; 3.5; \"text\"}");
  On(Area(3, 3, 0, 0)).GetValue(read);
  EXPECT_TRUE(read.EqualsText("text"));

  XlRef sum = On(Area(0, 0, 1, 1));
  EXPECT_FALSE(sum.HasFormula());
  // The formula is stored as given, and its value is 1.5 + 3.5 = 5.
  sum.SetFormula("=A1+A3");
  EXPECT_TRUE(sum.HasFormula());
  EXPECT_EQ(data().FindCell(0, 1)->formula, "=A1+A3");
  sum.GetValue(read);
  EXPECT_TRUE(read.EqualsNumber(5)) << read.GetText().c_str();

  // ClearValues empties A1:A3, so A1 reads as nil afterwards.
  cells.ClearValues();
  EXPECT_TRUE(data().ValueAt(0, 0).IsNil());
}

TEST_F(RefTest, DisplayTextIsTheShownTextOrTheValueInTheCellsFormat) {
  data().SetValue(0, 0, simexcel::Value::Number(0.5));
  data().CellAt(0, 0).format.numberFormat = "0.00%";
  data().SetValue(1, 0, simexcel::Value::Text("label"));
  // 0.5 shown in the format "0.00%" is "50.00%"; the label is shown as the text it holds.
  EXPECT_EQ(On(Area(0, 0, 0, 0)).GetDisplayText(), "50.00%");
  EXPECT_EQ(On(Area(1, 1, 0, 0)).GetDisplayText(), "label");
}

TEST_F(RefTest, RowsAndColumnsReportTheirOutlineLevelAndHiding) {
  // Height 0 hides row 4; level 3 groups column 2.
  data().SetRowHeight(4, 0);
  data().SetColumnLevel(2, 3);
  // false asks about the row, true about the column, and column 0 is not hidden.
  EXPECT_TRUE(On(Area(4, 4, 0, 0)).IsHidden(false));
  EXPECT_FALSE(On(Area(4, 4, 0, 0)).IsHidden(true));
  EXPECT_EQ(On(Area(0, 0, 2, 2)).GetOutlineLevel(true), 3);
  // Row 0 was never grouped and reports level 1.
  EXPECT_EQ(On(Area(0, 0, 2, 2)).GetOutlineLevel(false), 1);
}

TEST_F(RefTest, RegionAndSelectionFormLeaveTheUsersSelectionAsItWas) {
  // Fills rows 2..4 and columns 1..2 with r * 10 + c, making a block that stands alone on the
  // sheet.
  for (int32_t r = 2; r <= 4; ++r)
    for (int32_t c = 1; c <= 2; ++c) data().SetValue(r, c, simexcel::Value::Number(r * 10 + c));
  // The user's selection is at (9, 9); both calls below must leave it there.
  data().selection.areas = {simexcel::Area::Cell(9, 9)};
  data().selection.activeRow = 9;
  data().selection.activeCol = 9;

  XlRef region;
  // The region around (3, 1) is the whole filled block, rows 2..4 and columns 1..2.
  On(Area(3, 3, 1, 1)).GetCurrentRegion(region);
  EXPECT_EQ(region.GetSheetId(), data().id());
  EXPECT_EQ(region.GetArea(0), Area(2, 4, 1, 2));
  EXPECT_EQ(data().selection.areas.front(), simexcel::Area::Cell(9, 9));

  XlRef selection;
  // GetAsSelection returns the same area as a selection.
  On(Area(3, 4, 1, 1)).GetAsSelection(selection);
  EXPECT_EQ(selection.GetArea(0), Area(3, 4, 1, 1));
  EXPECT_EQ(data().selection.areas.front(), simexcel::Area::Cell(9, 9));
}

TEST_F(RefTest, CopyAndPasteSpecialWorkFromAnotherSheet) {
  data().SetValue(0, 0, simexcel::Value::Number(42));
  // Other is active while a cell of Data is copied.
  model().ActivateSheet(&other());
  On(Area(0, 0, 0, 0)).Copy();
  // The paste into Other carries the value 42 across, and Other stays active afterwards.
  XlRef(Area(5, 5, 5, 5), Other()).PasteSpecial(3);  // values
  EXPECT_EQ(other().ValueAt(5, 5), simexcel::Value::Number(42));
  EXPECT_EQ(model().ActiveSheet(), &other());
}

TEST_F(RefTest, SplittingReferenceTexts) {
  // Each case gives a text, the expected answer, and the expected book, sheet and reference. Only
  // texts with a closed [book] part answer true. Without brackets, book and sheet both get the
  // text before '!', and a ".xls" ending is dropped from the sheet.
  struct Case {
    const char* text;
    bool answer;
    const char* book;
    const char* sheet;
    const char* reference;
  } cases[] = {
      {"='C:\\Data\\[Weights.xls]Data'!$A$1:$B$5", true, "C:\\Data\\Weights.xls", "Data", "$A$1:$B$5"},
      {"=[Weights.xls]Data!$A$1", true, "Weights.xls", "Data", "$A$1"},
      {"='[Weights.xls]My Sheet'!A1", true, "Weights.xls", "My Sheet", "A1"},
      {"='[Weights.xls]O''Brien'!A1", true, "Weights.xls", "O'Brien", "A1"},
      {"='My Sheet'!A1", false, "My Sheet", "My Sheet", "A1"},
      {"Data!R1C1", false, "Data", "Data", "R1C1"},
      {"=Weights.xls!Total", false, "Weights.xls", "Weights", "Total"},
      // Texts a user may have left in a name: every output stays in bounds.
      {"=$A$1", false, "", "", ""},
      {"", false, "", "", ""},
      {"=", false, "", "", ""},
      {"'", false, "", "", ""},
      {"='unclosed!A1", false, "unclosed", "unclosed", "A1"},
      {"=[Book!A1", false, "", "", ""},
      {"!", false, "", "", ""},
      {"=]x[!A1", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // Every output starts as "old", so a case expecting "" proves that XlSplitRefText overwrote
    // it.
    CStr book("old"), sheet("old"), reference("old");
    EXPECT_EQ(XlSplitRefText(c.text, book, sheet, reference), c.answer) << c.text;
    EXPECT_EQ(book, c.book) << c.text;
    EXPECT_EQ(sheet, c.sheet) << c.text;
    EXPECT_EQ(reference, c.reference) << c.text;
  }
}

}  // namespace
