// Cells: values and their display texts, number formats, the format commands and what
// GET.CELL reads back, coercion, xlSet, FORMULA, COUNT and COUNTA, reference texts,
// the selection and the current region, copying and pasting.
#include <cmath>

#include "core_test_support.h"

namespace simexcel::core_testing {
namespace {

// Uses CoreTest as it is. Each test starts from the default Book1, whose first sheet is active.
class CellsTest : public CoreTest {};

// Worked examples: in "0", halves round away from zero (2.5→3, -2.5→-3). A trailing comma scales
// by 1000 (1234.5→1.2345→"1.2"). "%" multiplies by 100. 0.75 of a day is 18:00, so "6:00 PM".
// General gives at most nine decimals for 1/3 and switches to six significant digits with an
// exponent for 123456789012.
TEST_F(CellsTest, TextFormatsNumbersAsExcelDoes) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {1234.5678, "General", "1234.5678"},
      {0.1 + 0.2, "General", "0.3"},
      {1.0 / 3, "General", "0.333333333"},
      {1e20, "General", "1E+20"},
      {0.0001234, "General", "0.0001234"},
      {123456789012.0, "General", "1.23457E+11"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {1.005, "0.00", "1.01"},  // Excel rounds the 15-digit decimal value
      {5, "0.000", "5.000"},
      {12, "00000", "00012"},
      {1234567, "#,##0", "1,234,567"},
      {-1234.567, "#,##0.00", "-1,234.57"},
      {1234.5, "#,##0.0,", "1.2"},
      {0.256, "0.0%", "25.6%"},
      {12345, "0.00E+00", "1.23E+04"},
      {1e-5, "0.00E+00", "1.00E-05"},
      {36161, "d-mmm-yy", "1-Jan-99"},
      {36161, "mmmm d, yyyy", "January 1, 1999"},
      {36161.5, "dd/mm/yyyy hh:mm", "01/01/1999 12:00"},
      {0.75, "h:mm AM/PM", "6:00 PM"},
      // Sectioned formats of the report writer: intervals and bracketed second values.
      {1.234, "\"to \"0.00;\"to \"-0.00;\"to \"0", "to 1.23"},
      {-1.5, "\"to \"0.00;\"to \"-0.00;\"to \"0", "to -1.50"},
      {0, "\"to \"0.00;\"to \"-0.00;\"to \"0", "to 0"},
      {2.34, "(0.0)", "(2.3)"},
      {-3, "0;(0)", "(3)"},
      {0, "0;-0;\"zero\"", "zero"},
      {0.5, "# ?/?", " 1/2"},
      {1.25, "# ?\?/??", "1  1/4 "},
      {0.333, "?/?", "1/3"},
      {2.5, "0 ?/4", "2 2/4"},
      {-3, "# ?/?", "-3    "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Call(xlfText, {N(c.value), T(c.format)}), T(c.text)) << c.value << " as " << c.format;
  // Text that does not parse as a number comes back unchanged, while "1.5" is converted and
  // formatted. A bool shows as TRUE. "@" places the text into the format. An error passes through.
  EXPECT_EQ(Call(xlfText, {T("abc"), T("0.00")}), T("abc"));
  EXPECT_EQ(Call(xlfText, {T("1.5"), T("0.00")}), T("1.50"));
  EXPECT_EQ(Call(xlfText, {B(true), T("0.00")}), T("TRUE"));
  EXPECT_EQ(Call(xlfText, {T("abc"), T("\"x\"@")}), T("xabc"));
  EXPECT_EQ(Call(xlfText, {E(xlerrNA), T("0")}), E(xlerrNA));
}

// GET.CELL(53) is the text the cell displays. A text with a non-ASCII byte and an error are shown
// as stored, and an empty cell shows "".
TEST_F(CellsTest, DisplayTextFollowsTheCellsFormat) {
  Fill(sheet(), "A1", {{N(0.5), T("caf\xE9"), B(true), E(xlerrDiv0), N(36161)}});
  sheet().CellAt(0, 0).format.numberFormat = "0.0%";
  sheet().CellAt(0, 4).format.numberFormat = "d-mmm-yy";
  const char* shown[] = {"50.0%", "caf\xE9", "TRUE", "#DIV/0!", "1-Jan-99"};
  for (int col = 0; col < 5; ++col)
    EXPECT_EQ(Call(xlfGetCell, {N(53), Value::Reference(sheet().id(), {Area::Cell(0, col)})}), T(shown[col])) << col;
  EXPECT_EQ(Call(xlfGetCell, {N(53), Ref(sheet(), "F1")}), T(""));
}

// Every format command applies to the whole selection, B2:C2. The table then reads C2 back: 1 its
// absolute reference, 2 and 3 row and column, 5 the value, 7 the number format, 18 to 21 font
// name, size, bold and italic, and 53 the display text "1.50" that the new "0.00" format gives.
TEST_F(CellsTest, FormatCommandsChangeTheSelectionAndGetCellReadsThemBack) {
  Fill(sheet(), "B2", {{T("Group"), N(1.5)}});
  Select(sheet(), "B2:C2");
  Call(xlcFontProperties, {T("Times New Roman"), T("Bold Italic"), N(9), M(), M(), M(), M(), M(), M(), N(11)});
  Call(xlcBorder, {M(), M(), M(), M(), N(kBorderMedium), M(), M(), M(), M(), M(), N(1)});
  Call(xlcPatterns, {N(1), N(15), N(2)});
  Call(xlcAlignment, {N(kAlignCentreAcross), B(true), N(2)});
  Call(xlcFormatNumber, {T("0.00")});
  struct Case {
    int type;
    Value expected;
  };
  const Case cases[] = {
      {1, T("$C$2")},  {2, N(2)},
      {3, N(3)},       {4, N(1)},
      {5, N(1.5)},     {6, T("1.5")},
      {7, T("0.00")},  {8, N(7)},
      {9, N(0)},       {12, N(kBorderMedium)},
      {13, N(1)},      {18, T("Times New Roman")},
      {19, N(9)},      {20, B(true)},
      {21, B(true)},   {24, N(11)},
      {33, B(true)},   {37, N(1)},
      {48, B(false)},  {50, N(2)},
      {53, T("1.50")}, {63, N(2)},
      {64, N(15)},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(xlfGetCell, {N(c.type), Ref(sheet(), "C2")}), c.expected) << c.type;
  // The first cell got the same, and cells outside the selection nothing.
  EXPECT_EQ(Call(xlfGetCell, {N(20), Ref(sheet(), "B2")}), B(true));
  // D2 lies outside the selection and still has the defaults: not bold and "General".
  EXPECT_EQ(Call(xlfGetCell, {N(20), Ref(sheet(), "D2")}), B(false));
  EXPECT_EQ(Call(xlfGetCell, {N(7), Ref(sheet(), "D2")}), T("General"));
  // A type number Excel does not know answers #VALUE!.
  EXPECT_EQ(Call(xlfGetCell, {N(999), Ref(sheet(), "C2")}), E(xlerrValue));
}

// Argument 13 is the first character and argument 14 the count. Over the nine characters of "x
// squared", 3 and 7 give one bold run from the third character to the end.
TEST_F(CellsTest, FontPropertiesOnCharactersMakesRunsThatMergeBack) {
  sheet().SetValue(0, 0, T("x squared"));
  Select(sheet(), "A1");
  std::vector<Value> args(14, M());
  args[1] = T("Bold");
  args[12] = N(3);
  args[13] = N(7);
  Call(xlcFontProperties, args);
  const auto& runs = sheet().FindCell(0, 0)->format.runs;
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, 3);
  EXPECT_EQ(runs[0].count, 7);
  EXPECT_TRUE(runs[0].font.bold);
  // Making the whole cell bold leaves no run that differs from the cell's font.
  Call(xlcFontProperties, {M(), T("Bold")});
  EXPECT_TRUE(sheet().FindCell(0, 0)->format.runs.empty());
  EXPECT_TRUE(sheet().FindCell(0, 0)->format.font.bold);
}

// The style texts the add-in passes set bold and italic together: an empty text is the
// plain style, whatever the cell had before.
TEST_F(CellsTest, FontStyleTextsSetBoldAndItalicTogether) {
  sheet().SetValue(0, 0, T("Group"));
  Select(sheet(), "A1");
  const struct {
    const char* style;
    bool bold, italic;
  } cases[] = {{"", false, false}, {"Bold", true, false}, {" Italic", false, true}, {"Bold Italic", true, true}};
  // Each style is applied after both a plain and a bold-italic state, so the result cannot depend
  // on what came before. The leading space in " Italic" still reads as italic only.
  for (const auto& c : cases) {
    for (const char* before : {"", "Bold Italic"}) {
      Call(xlcFontProperties, {M(), T(before)});
      Call(xlcFontProperties, {M(), T(c.style)});
      EXPECT_EQ(Call(xlfGetCell, {N(20), Ref(sheet(), "A1")}), B(c.bold)) << '"' << c.style << "\" after " << before;
      EXPECT_EQ(Call(xlfGetCell, {N(21), Ref(sheet(), "A1")}), B(c.italic))
          << '"' << c.style << "\" after " << before;
    }
  }
}

// Font size 0, 99 in the tenth font slot, border 9, pattern -1, alignment 8, and an empty or
// missing number format all fail.
TEST_F(CellsTest, FormatCommandsRefuseBadArguments) {
  Select(sheet(), "A1");
  const struct {
    int function;
    std::vector<Value> args;
  } cases[] = {
      {xlcFontProperties, {M(), M(), N(0)}},
      {xlcFontProperties, {M(), M(), M(), M(), M(), M(), M(), M(), M(), N(99)}},
      {xlcBorder, {N(9)}},
      {xlcPatterns, {N(-1)}},
      {xlcAlignment, {N(8)}},
      {xlcFormatNumber, {T("")}},
      {xlcFormatNumber, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReturnCode(c.function, c.args), xlretFailed) << HandlerRegistry::NameOf(c.function);
  // No failing command created a cell at A1, so a refused command writes nothing, not even a
  // partial format.
  EXPECT_EQ(sheet().FindCell(0, 0), nullptr);
}

// Width and height 0 read back as 0. Untouched columns and rows give 8.43 and 12.75. Outline
// levels set to 2 and 3 read back as 2 and 3, and untouched ones as 1.
TEST_F(CellsTest, SizesOutlinesAndMergesAsGetCellSeesThem) {
  sheet().SetColumnWidth(2, 0);
  sheet().SetRowHeight(4, 0);
  sheet().SetRowLevel(4, 2);
  sheet().SetColumnLevel(1, 3);
  const struct {
    int type;
    const char* cell;
    Value expected;
  } cases[] = {
      {16, "C1", N(0)}, {16, "A1", N(8.43)}, {17, "A5", N(0)}, {17, "A1", N(12.75)},
      {28, "A5", N(2)}, {28, "A1", N(1)},    {29, "B1", N(3)}, {29, "A1", N(1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call(xlfGetCell, {N(c.type), Ref(sheet(), c.cell)}), c.expected) << c.type << c.cell;

  // B2:C3 would share B2 with A1:B2 and is refused. A cell inside a merged area finds that area.
  EXPECT_TRUE(sheet().Merge(ParseA1("A1:B2")));
  EXPECT_FALSE(sheet().Merge(ParseA1("B2:C3")));  // overlaps
  ASSERT_NE(sheet().MergedAreaAt(1, 1), nullptr);
  // Selecting a cell of a merged area selects the whole area, as Excel 8 does.
  EXPECT_TRUE(sheet().Merge(ParseA1("C2:D2")));
  // Selection grows to cover every merged area it touches. B2 gives A1:B2. B3:C3 touches neither
  // area. B2:C2 touches both A1:B2 and C2:D2, so it grows to A1:D2.
  Select(sheet(), "B2");
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "A1:B2"));
  Select(sheet(), "B3:C3");
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "B3:C3"));
  Select(sheet(), "B2:C2");
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "A1:D2"));
  // UnMerge removes the area that contains the given cell. C2 removes C2:D2 and B2 removes A1:B2.
  sheet().UnMerge(ParseA1("C2"));
  sheet().UnMerge(ParseA1("B2"));
  EXPECT_EQ(sheet().MergedAreaAt(0, 0), nullptr);
  // The same merge that worked under version 8 is refused after a restart at version 7.
  Start(7);
  EXPECT_FALSE(sheet().Merge(ParseA1("A1:B2")));  // Excel 7 has no merged cells
}

// A reference is read through its cell. An empty cell answers nil under kAll but "" when only text
// is asked for. A multi-cell range coerces to an array but not to one number. A 1×1 array
// collapses to its element, and a scalar asked for xltypeMulti becomes a 1×1 array.
TEST_F(CellsTest, CoerceAnswersWhatEachMaskAsksFor) {
  Fill(sheet(), "A1", {{N(2.5), T("12"), B(true), E(xlerrNA)}, {T("x"), M(), N(0), N(-1)}});
  const int kAll = xltypeNum | xltypeStr | xltypeBool | xltypeErr | xltypeNil;  // 279 with xltypeMulti off
  const struct {
    Value source;
    int mask;
    int rc;
    Value expected;
  } cases[] = {
      {N(2.5), xltypeStr, xlretSuccess, T("2.5")},
      {T("12"), xltypeNum, xlretSuccess, N(12)},
      {T("x"), xltypeNum, xlretInvXloper, Value()},
      {B(true), xltypeNum, xlretSuccess, N(1)},
      {N(3), xltypeBool, xlretSuccess, B(true)},
      {N(4.7), xltypeInt, xlretSuccess, Value::Int(5)},
      {Ref(sheet(), "A1"), kAll, xlretSuccess, N(2.5)},
      {Ref(sheet(), "B1"), xltypeNum, xlretSuccess, N(12)},
      {Ref(sheet(), "D1"), kAll, xlretSuccess, E(xlerrNA)},
      {Ref(sheet(), "B2"), kAll, xlretSuccess, Value()},
      {Ref(sheet(), "B2"), xltypeStr, xlretSuccess, T("")},
      {Ref(sheet(), "A1:B1"), xltypeNum, xlretInvXloper, Value()},
      {Ref(sheet(), "A1:B1"), xltypeMulti, xlretSuccess, Value::Array(1, 2, {N(2.5), T("12")})},
      {Ref(sheet(), "C2:D2"), xltypeMulti, xlretSuccess, Value::Array(1, 2, {N(0), N(-1)})},
      {Value::SheetRef(ParseA1("C1")), xltypeRef, xlretSuccess, Ref(sheet(), "C1")},
      {Value::Array(1, 1, {N(7)}), xltypeNum, xlretSuccess, N(7)},
      {Value::Array(1, 2, {N(7), N(8)}), xltypeNum, xlretInvXloper, Value()},
      {N(7), xltypeMulti, xlretSuccess, Value::Array(1, 1, {N(7)})},
  };
  // Only successful coercions have their answer checked. After a failure, answer is not compared.
  for (const auto& c : cases) {
    Value answer;
    EXPECT_EQ(host().CallValues(xlCoerce, &answer, {c.source, N(c.mask)}), c.rc)
        << c.source.DebugText() << " " << c.mask;
    if (c.rc == xlretSuccess) {
      EXPECT_EQ(answer, c.expected) << c.source.DebugText() << " " << c.mask;
    }
  }
}

// A 2×2 array written to A1:B3 fills A1:B2 and puts #N/A in row 3. A single value fills every cell
// of the range. NaN and infinity are stored as #NUM!.
TEST_F(CellsTest, SetWritesValuesAndArraysAndClearsContentsOnly) {
  sheet().CellAt(2, 0).format.numberFormat = "0.0";
  Call(xlSet, {Ref(sheet(), "A1:B3"), Value::Array(2, 2, {N(1), T("a"), B(false), E(xlerrNum)})});
  EXPECT_EQ(sheet().ValueAt(0, 0), N(1));
  EXPECT_EQ(sheet().ValueAt(0, 1), T("a"));
  EXPECT_EQ(sheet().ValueAt(1, 0), B(false));
  EXPECT_EQ(sheet().ValueAt(1, 1), E(xlerrNum));
  EXPECT_EQ(sheet().ValueAt(2, 0), E(xlerrNA));  // beyond the array
  Call(xlSet, {Ref(sheet(), "C1:C2"), Value::Int(4)});
  EXPECT_EQ(sheet().ValueAt(1, 2), N(4));
  Call(xlSet, {Ref(sheet(), "D1:D2"), Value::Array(2, 1, {N(-std::nan("")), N(HUGE_VAL)})});
  EXPECT_EQ(sheet().ValueAt(0, 3), E(xlerrNum));
  EXPECT_EQ(sheet().ValueAt(1, 3), E(xlerrNum));
  // With no value, xlSet clears contents only, so A3 keeps its "0.0" format.
  Call(xlSet, {Ref(sheet(), "A1:C3")});
  EXPECT_EQ(sheet().ValueAt(0, 0), Value());
  EXPECT_EQ(sheet().ValueAt(1, 2), Value());
  EXPECT_EQ(sheet().FindCell(2, 0)->format.numberFormat, "0.0");
  // A multi-area target and a reference given as the value both fail with xlretInvXloper. The
  // earlier writes have still marked the workbook dirty.
  EXPECT_EQ(ReturnCode(xlSet, {Ref(sheet(), "A1,B2"), N(1)}), xlretInvXloper);
  EXPECT_EQ(ReturnCode(xlSet, {Ref(sheet(), "A1"), Ref(sheet(), "B1")}), xlretInvXloper);
  EXPECT_TRUE(model().ActiveWorkbook()->dirty);
}

// Typed numbers, bools, errors and texts are stored as values with no formula. A leading
// apostrophe keeps "12" as text. Only texts starting with "=" keep a formula, stored alongside its
// result.
TEST_F(CellsTest, FormulaEntersTextsAsTheFormulaBarDoes) {
  sheet().SetValue(0, 1, N(4));
  sheet().SetValue(1, 1, N(6));
  const struct {
    const char* typed;
    Value value;
    const char* formula;
  } cases[] = {
      {"12.5", N(12.5), ""},     {"TRUE", B(true), ""},    {"#N/A", E(xlerrNA), ""},           {"'12", T("12"), ""},
      {"Label", T("Label"), ""}, {"=B1*2", N(8), "=B1*2"}, {"=Sheet1!B2", N(6), "=Sheet1!B2"},
  };
  for (const auto& c : cases) {
    Call(xlcFormula, {T(c.typed), Ref(sheet(), "A1")});
    EXPECT_EQ(sheet().ValueAt(0, 0), c.value) << c.typed;
    EXPECT_EQ(sheet().FindCell(0, 0)->formula, c.formula) << c.typed;
  }
  // Filling a range moves relative references with each cell.
  Call(xlcFormula, {T("=B1+1"), Ref(sheet(), "C1:C2")});
  EXPECT_EQ(sheet().FindCell(1, 2)->formula, "=B2+1");
  EXPECT_EQ(sheet().ValueAt(1, 2), N(7));
  EXPECT_EQ(Call(xlfGetCell, {N(48), Ref(sheet(), "C2")}), B(true));
  EXPECT_EQ(Call(xlfGetCell, {N(6), Ref(sheet(), "C2")}), T("=B2+1"));
}

// Inside references COUNT takes only numbers: 1 and 3 in A1:F1, so the text "2" and TRUE are not
// counted. COUNTA takes every non-empty cell, 5. An empty range counts 0.
TEST_F(CellsTest, CountAndCountA) {
  Fill(sheet(), "A1", {{N(1), T("2"), B(true), E(xlerrNA), M(), N(3)}});
  EXPECT_EQ(Call(xlfCount, {Ref(sheet(), "A1:F1")}), N(2));
  EXPECT_EQ(Call(xlfCounta, {Ref(sheet(), "A1:F1")}), N(5));
  EXPECT_EQ(Call(xlfCount, {Ref(sheet(), "A1:B1,F1")}), N(2));
  EXPECT_EQ(Call(xlfCount, {Ref(sheet(), "G1:G100")}), N(0));
  // An area inside a filled block counts its own cells only: not those beside, above or
  // below it; a cell in two areas counts twice; a formula by its result; a cell with a
  // format and no content not at all.
  Fill(sheet(), "A3", {{N(1), N(2), N(3), N(4)}, {N(5), N(6), T("x"), N(8)}, {N(9), N(10), N(11), N(12)}});
  Call(xlcFormula, {T("=A3+1"), Ref(sheet(), "B5")});
  sheet().CellAt(3, 2).format.font.bold = true;
  sheet().CellAt(5, 1).format.font.bold = true;
  EXPECT_EQ(Call(xlfCount, {Ref(sheet(), "B3:C5")}), N(5));
  EXPECT_EQ(Call(xlfCounta, {Ref(sheet(), "B3:C6")}), N(6));
  EXPECT_EQ(Call(xlfCount, {Ref(sheet(), "B3:C4,C3:D4")}), N(6));
  // Direct arguments count numbers, numeric texts and bools.
  EXPECT_EQ(Call(xlfCount, {N(1), T("2"), B(true), T("x")}), N(3));
  EXPECT_EQ(Call(xlfCounta, {Value::Array(1, 3, {N(1), Value(), T("")})}), N(2));
}

// Every case must come back unchanged through TEXTREF. A sheet name with a space is quoted. Each
// area of a multi-area reference repeats the sheet prefix. FALSE selects R1C1 style. A
// whole-column area reads as $B:$B.
TEST_F(CellsTest, ReferenceTextsBothWays) {
  Sheet& other = sheet(1);
  other.SetName("My data");
  const struct {
    Value ref;
    bool a1;
    const char* text;
  } cases[] = {
      {Ref(sheet(), "A1"), true, "[Book1]Sheet1!$A$1"},
      {Ref(sheet(), "B2:C10"), true, "[Book1]Sheet1!$B$2:$C$10"},
      {Ref(sheet(), "A1:B2,D4"), true, "[Book1]Sheet1!$A$1:$B$2,[Book1]Sheet1!$D$4"},
      {Ref(other, "A1:A3"), true, "'[Book1]My data'!$A$1:$A$3"},
      {Ref(sheet(), "B2:C10"), false, "[Book1]Sheet1!R2C2:R10C3"},
      {Value::Reference(sheet().id(), {Area{0, 0xFFFF, 1, 1}}), true, "[Book1]Sheet1!$B:$B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call(xlfReftext, {c.ref, B(c.a1)}), T(c.text));
    EXPECT_EQ(Call(xlfTextref, {T(c.text), B(c.a1)}), c.ref) << c.text;
  }
  // Without a book the text resolves in the active book, and without a sheet on the active sheet.
  // An unknown book or plain text answers #REF!.
  EXPECT_EQ(Call(xlfTextref, {T("Sheet1!A1:B2"), B(true)}), Ref(sheet(), "A1:B2"));
  EXPECT_EQ(Call(xlfTextref, {T("B3"), B(true)}), Ref(sheet(), "B3"));  // on the active sheet
  EXPECT_EQ(Call(xlfTextref, {T("[Nobook.xls]Sheet1!A1"), B(true)}), E(xlerrRef));
  EXPECT_EQ(Call(xlfTextref, {T("not a reference"), B(true)}), E(xlerrRef));
  EXPECT_EQ(Call(xlfReftext, {N(1)}), E(xlerrValue));
}

TEST_F(CellsTest, SelectWorksOnTheActiveSheetOnlyAndFormulaGotoGoesAnywhere) {
  // The second argument sets the active cell inside the selection.
  EXPECT_EQ(Call(xlcSelect, {Ref(sheet(), "B2:C3"), Ref(sheet(), "C3")}), B(true));
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "B2:C3"));
  EXPECT_EQ(Call(xlfActiveCell), Ref(sheet(), "C3"));
  // Cells of another sheet: an error value, and the selection stays.
  EXPECT_EQ(Call(xlcSelect, {Ref(sheet(1), "A1")}), E(xlerrValue));
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "B2:C3"));
  // FORMULA.GOTO activates the sheet that holds the target first, then selects there.
  EXPECT_EQ(Call(xlcFormulaGoto, {Ref(sheet(1), "D4:E5")}), B(true));
  EXPECT_EQ(model().ActiveSheet(), &sheet(1));
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(1), "D4:E5"));
  // A drawing object is selected by name; SELECTION then answers its name.
  sheet(1).objects.push_back({7, "Chart 7", "chart", ParseA1("A1:D8"), {}});
  EXPECT_EQ(Call(xlcSelect, {T("Chart 7")}), B(true));
  EXPECT_EQ(Call(xlfSelection), T("Chart 7"));
  EXPECT_EQ(Call(xlfActiveCell), E(xlerrNA));
  EXPECT_EQ(ReturnCode(xlcSelect, {N(3)}), xlretFailed);
}

// The region grows as a rectangle while any filled cell touches its edge, diagonals included. From
// B5, C6 joins diagonally and then D7, giving B5:D7. From the empty D4, C3 pulls in B2:C3, then
// B5, C6 and D7 follow, giving B2:D7. Isolated or empty starts stay single cells.
TEST_F(CellsTest, SelectSpecialFiveSelectsExcelsCurrentRegion) {
  // A block with a gap row inside, a diagonal neighbour, and a far cell.
  Fill(sheet(), "B2", {{T("a"), T("b")}, {N(1), N(2)}, {M(), M()}, {N(3)}});
  sheet().SetValue(6, 3, N(9));  // D7 touches C6? no: C6 is empty, so D7 stays out
  sheet().SetValue(5, 2, N(4));  // C6 touches B5 diagonally
  sheet().SetValue(10, 10, N(1));
  const struct {
    const char* start;
    const char* region;
  } cases[] = {
      {"B2", "B2:C3"}, {"C3", "B2:C3"}, {"B5", "B5:D7"}, {"K11", "K11"}, {"F1", "F1"}, {"D4", "B2:D7"},
  };
  for (const auto& c : cases) {
    Select(sheet(), c.start);
    Call(xlcSelectSpecial, {N(5)});
    EXPECT_EQ(Call(xlfSelection), Ref(sheet(), c.region)) << c.start;
    // SELECT.SPECIAL(5) widens the selection but keeps the starting cell active.
    EXPECT_EQ(Call(xlfActiveCell), Ref(sheet(), c.start)) << c.start;
  }
}

// A filled block of 30000 rows by 4 columns. Starting from B100 inside it, the region must reach
// every edge, A1:D30000.
TEST_F(CellsTest, TheCurrentRegionOfALongListIsFoundQuickly) {
  for (int32_t r = 0; r < 30000; ++r)
    for (int32_t c = 0; c < 4; ++c) sheet().SetValue(r, c, N(r + c));
  Select(sheet(), "B100");
  Call(xlcSelectSpecial, {N(5)});
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "A1:D30000"));
}

// Source: A1 holds 1 with "0.00" and a thin bottom border, B1 holds 2, and C1 the formula =A1+B1.
TEST_F(CellsTest, CopyAndPasteSpecialCarryValuesFormulasAndFormats) {
  Fill(sheet(), "A1", {{N(1), N(2)}});
  sheet().CellAt(0, 2).formula = "=A1+B1";
  sheet().CellAt(0, 0).format.numberFormat = "0.00";
  sheet().CellAt(0, 0).format.borders[kSideBottom] = {kBorderThin, 0};
  Select(sheet(), "A1:C1");
  Call(xlcCopy);
  const struct {
    int what;
    const char* target;
    Value firstValue;
    const char* firstFormat;
    const char* thirdFormula;
    int bottom;
  } cases[] = {
      {1, "A3", N(1), "0.00", "=A3+B3", kBorderThin},
      {3, "A4", N(1), "General", "", kBorderNone},
      {4, "A5", Value(), "0.00", "", kBorderThin},
      {6, "A6", N(1), "0.00", "=A6+B6", kBorderNone},
  };
  // Worked cases: 1 pastes everything, with the formula shifted to =A3+B3. 3 pastes values only,
  // with no format, no border and no formula. 4 pastes formats only, so no value. 6 pastes the
  // value, the number format and the shifted formula, but not the border.
  for (const auto& c : cases) {
    Select(sheet(), c.target);
    Call(xlcPasteSpecial, {N(c.what)});
    Area t = ParseA1(c.target);
    EXPECT_EQ(sheet().ValueAt(t.rowFirst, 0), c.firstValue) << c.what;
    const Cell* first = sheet().FindCell(t.rowFirst, 0);
    // A cell that does not exist is treated as General, with border style 0 and no formula.
    EXPECT_EQ(first ? first->format.numberFormat : "General", c.firstFormat) << c.what;
    EXPECT_EQ(first ? first->format.borders[kSideBottom].style : 0, c.bottom) << c.what;
    const Cell* third = sheet().FindCell(t.rowFirst, 2);
    EXPECT_EQ(third ? third->formula : "", c.thirdFormula) << c.what;
  }
  // The values-only paste at A4 put the formula's result, 1+2 = 3, into C4.
  EXPECT_EQ(sheet().ValueAt(3, 2), N(3));  // values only: the formula's result
  Call(xlcCancelCopy);
  // Once the copy is cancelled there is nothing to paste, so PASTE.SPECIAL fails.
  EXPECT_EQ(ReturnCode(xlcPasteSpecial, {N(1)}), xlretFailed);
}

}  // namespace
}  // namespace simexcel::core_testing
