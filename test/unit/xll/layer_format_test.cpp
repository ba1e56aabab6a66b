// Cell formats: fonts, borders, patterns, alignment and number formats as the add-in
// reads and applies them, checked on the cells of the simulated Excel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xlcellformat.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"

using namespace layer_test;

namespace {

class FormatTest : public ExcelTest {
 protected:
  XlRef On(WORD row, BYTE col, WORD rows = 1, BYTE cols = 1) {
    return XlRef(XlRect(XLREF{row, WORD(row + rows - 1), col, BYTE(col + cols - 1)}), Data());
  }
  const simexcel::CellFormat& Format(int32_t row, int32_t col) { return data().CellAt(row, col).format; }
};

TEST_F(FormatTest, FontsAreReadAndOnlyTheirSetFieldsApplied) {
  XlFont font;
  EXPECT_EQ(font.GetSetMask(), 0);
  On(0, 0).SetFont(font);  // nothing set: no call
  EXPECT_TRUE(Calls().empty());

  font.italic = 1;
  EXPECT_EQ(font.GetSetMask(), XlFont::kStyle);
  On(0, 0).SetFont(font);
  EXPECT_EQ(CallsOf("FONT.PROPERTIES"), (std::vector<std::string>{"FONT.PROPERTIES(, \" Italic\") -> TRUE"}));
  EXPECT_TRUE(Format(0, 0).font.italic);
  EXPECT_FALSE(Format(0, 0).font.bold);

  XlFont full;
  full.name = "Verdana";
  full.size = 12;
  full.bold = 1;
  full.italic = 0;
  full.colour = 5;
  On(1, 0, 2, 2).SetFont(full);
  XlFont read;
  On(2, 1).GetFont(read);
  EXPECT_TRUE(read == full);

  // A mask of its own, and a run of characters.
  data().SetValue(3, 0, simexcel::Value::Text("abcdef"));
  ClearLog();
  On(3, 0).SetFont(full, XlFont::kStyle, 2, 3);
  EXPECT_EQ(CallsOf("FONT.PROPERTIES"),
            (std::vector<std::string>{"FONT.PROPERTIES(, \"Bold\", , , , , , , , , , , 2, 3) -> TRUE"}));
  ASSERT_EQ(Format(3, 0).runs.size(), 1u);
  EXPECT_EQ(Format(3, 0).runs[0].first, 2);
  EXPECT_EQ(Format(3, 0).runs[0].count, 3);
  EXPECT_TRUE(Format(3, 0).runs[0].font.bold);
}

TEST_F(FormatTest, BordersAreSetPerSideAndReadFromTheCellBeyondWhenNeeded) {
  XlBorder thin{simexcel::kBorderThin, 3};
  On(0, 0, 2, 2).SetBorder(kXlBorderBottom | kXlBorderLeft, thin);
  EXPECT_EQ(CallsOf("BORDER"), (std::vector<std::string>{"BORDER(, 1, , , 1, , , 3, , , 3) -> TRUE"}));
  EXPECT_EQ(Format(1, 0).borders[simexcel::kSideBottom], (simexcel::Border{1, 3}));
  EXPECT_EQ(On(1, 1).GetBorderSide(kXlBorderBottom), thin);
  EXPECT_EQ(On(0, 0, 2, 2).GetBorder(false), thin);  // its own bottom side

  // The right side drawn as the left side of the next column's cell.
  data().CellAt(5, 3).format.borders[simexcel::kSideLeft] = simexcel::Border{simexcel::kBorderMedium, 0};
  EXPECT_EQ(On(5, 2).GetBorder(true), (XlBorder{simexcel::kBorderMedium, 0}));

  // At the sheet's last column and last row there is no cell beyond: the range's own
  // side is the answer and nothing beyond the sheet is read.
  for (bool columns : {true, false}) {
    XlRef edge = columns ? On(5, 255) : On(WORD(theLastRow), 4);
    ClearLog();
    EXPECT_EQ(edge.GetBorder(columns), (XlBorder{0, 0})) << columns;
    EXPECT_EQ(CallsOf("GET.CELL").size(), 2u) << columns;
  }
}

TEST_F(FormatTest, PatternsAlignmentAndNumberFormats) {
  XlPattern pattern{1, 6, -1};
  On(0, 0).SetPattern(pattern);
  EXPECT_EQ(CallsOf("PATTERNS"), (std::vector<std::string>{"PATTERNS(1, 6) -> TRUE"}));
  XlPattern read;
  On(0, 0).GetPattern(read);
  EXPECT_EQ(read.pattern, 1);
  EXPECT_EQ(read.foreground, 6);
  // Colours count only when there is a pattern.
  EXPECT_TRUE((XlPattern{0, 1, 2}) == (XlPattern{0, 3, 4}));
  EXPECT_FALSE((XlPattern{1, 1, 2}) == (XlPattern{1, 3, 2}));

  On(1, 0).SetAlignment(simexcel::kAlignCentre);
  EXPECT_EQ(On(1, 0).GetAlignment(), simexcel::kAlignCentre);
  On(2, 0).SetNumberFormat("0.000");
  EXPECT_EQ(On(2, 0).GetNumberFormat(), "0.000");
  EXPECT_EQ(Format(2, 0).numberFormat, "0.000");
}

}  // namespace
