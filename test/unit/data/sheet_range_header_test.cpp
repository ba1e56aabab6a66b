// Range cursors: how many header rows and label columns the cells' looks give, which lines
// a span list keeps and how it hands them out, and the runs of labels along a header line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/xlrange_header.h"
#include "support_layer.h"

using namespace layer_test;
using simexcel::Value;

namespace {

class RangeHeaderTest : public ExcelTest {
 protected:
  XlRef Range(int32_t row, int32_t col, int32_t rows, int32_t cols) {
    XlRect area;
    area.Set(row, col, rows, cols);
    return XlRef(area, Data());
  }
  // Rows of values from a corner: numbers, texts ("" leaves the cell empty).
  void Fill(int32_t row, int32_t col, const std::vector<std::vector<Value>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (!(rows[r][c].IsText() && rows[r][c].str().empty()))
          data().SetValue(row + int32_t(r), col + int32_t(c), rows[r][c]);
  }
  static Value T(const char* s) { return Value::Text(s); }
  static Value N(double n) { return Value::Number(n); }

  // The counts detected on A1:<cols x rows>: {header rows, label columns}.
  std::pair<int32_t, int32_t> DetectBoth(int32_t rows, int32_t cols) {
    XlRangeHeader headerRows(1), labelColumns(0);
    const int32_t nRows = headerRows.Detect(Range(0, 0, rows, cols), -1);
    labelColumns.SetOffset(nRows);
    return {nRows, labelColumns.Detect(Range(0, 0, rows, cols), -1)};
  }

  // Every run of a line: "first-last:text" with absolute positions.
  std::vector<std::string> Runs(const XlRangeHeader& header, const XlSpanList& spans, int32_t line) {
    std::vector<std::string> runs;
    XlRunIterator it(header, spans, line);
    while (it.Next() && runs.size() < 100)
      runs.push_back(std::to_string(it.GetRunFirst()) + "-" + std::to_string(it.GetRunLast()) + ":" +
                     it.GetRunText().c_str());
    return runs;
  }
  // The xlCoerce calls' ranges, each one block.
  std::vector<std::string> Fetches() { return CallsOf("xlCoerce"); }
};

TEST_F(RangeHeaderTest, DetectionCountsHeaderRowsAndLabelColumnsFromTheCellsLooks) {
  // One bold header row of texts over numbers.
  Fill(
      0, 0,
      {{T("Height"), T("Weight"), T("Age")}, {N(1.7), N(70), N(30)}, {N(1.8), N(80), N(40)}, {N(1.6), N(60), N(50)}});
  for (int32_t c = 0; c < 3; ++c) data().CellAt(0, c).format.font.bold = true;
  EXPECT_EQ(DetectBoth(4, 3), std::make_pair(1, 0));

  // Two header rows: a group label over three columns, then level labels in italics.
  Start(8);
  Fill(0, 0,
       {{T("Time"), T(""), T("")},
        {N(1), N(2), N(3)},
        {N(5.5), N(6.5), N(7.5)},
        {N(5), N(6), N(7)},
        {N(4), N(3), N(2)}});
  for (int32_t c = 0; c < 3; ++c) {
    data().CellAt(0, c).format.font.bold = true;
    data().CellAt(0, c).format.horizontal = 7;
    data().CellAt(1, c).format.font.italic = true;
  }
  EXPECT_EQ(DetectBoth(5, 3), std::make_pair(2, 0));

  // The same with formulas in the second row: a header line holds none.
  data().CellAt(1, 1).formula = "=1+1";
  EXPECT_EQ(DetectBoth(5, 3).first, 1);

  // A text label column beside numbers under one header row.
  Start(8);
  Fill(0, 0,
       {{T("Name"), T("Score"), T("Rank")}, {T("ann"), N(3), N(1)}, {T("bob"), N(4), N(2)}, {T("cy"), N(5), N(3)}});
  data().CellAt(0, 0).format.borders[simexcel::kSideRight].style = 1;
  for (int32_t r = 1; r < 4; ++r) data().CellAt(r, 0).format.borders[simexcel::kSideRight].style = 1;
  EXPECT_EQ(DetectBoth(4, 3), std::make_pair(1, 1));

  // No votes at all: the defaults, one header row and no label column.
  Start(8);
  Fill(0, 0, {{N(1), N(2)}, {N(3), N(4)}, {N(5), N(6)}});
  EXPECT_EQ(DetectBoth(3, 2), std::make_pair(1, 0));
}

TEST_F(RangeHeaderTest, TheHeaderRangeLosesTheOtherHeadersCellsAndKeepsItsLines) {
  XlRangeHeader headerRows(1), labelColumns(0);
  EXPECT_EQ(headerRows.GetOrientation(), 0);
  EXPECT_EQ(labelColumns.GetOrientation(), 1);
  headerRows.Detect(Range(2, 1, 10, 5), 2);  // B3:F12
  EXPECT_EQ(headerRows.GetLine(-1).GetArea(0), Range(2, 1, 2, 5).GetArea(0));
  headerRows.SetOffset(1);  // a label column: the rows start one column further right
  EXPECT_EQ(headerRows.GetLine(-1).GetArea(0), Range(2, 2, 2, 4).GetArea(0));
  EXPECT_EQ(headerRows.GetLine(1).GetArea(0), Range(3, 2, 1, 4).GetArea(0));
  EXPECT_EQ(headerRows.CellAt(1, 3).GetArea(0), Range(3, 5, 1, 1).GetArea(0));

  labelColumns.SetOffset(2);  // before its extent is known only the offset is kept
  EXPECT_EQ(labelColumns.Detect(Range(2, 1, 10, 5), 1), 1);
  EXPECT_EQ(labelColumns.GetLine(0).GetArea(0), Range(4, 1, 8, 1).GetArea(0));
  // No label column: 0 lines keep the dataset's whole width as the range.
  EXPECT_EQ(labelColumns.Detect(Range(2, 1, 10, 5), 0), 0);
  EXPECT_EQ(labelColumns.GetLine(-1).GetArea(0), Range(4, 1, 8, 5).GetArea(0));
}

TEST_F(RangeHeaderTest, SpanListsKeepVisibleDetailLinesOnly) {
  // Rows 2-13 of an outline: details at level 2, summaries at level 1 after rows 5 and 10;
  // rows 11-12 collapsed, row 3 hidden by hand.
  for (int32_t r = 1; r <= 12; ++r) data().SetRowLevel(r, 2);
  data().SetRowLevel(5, 1);
  data().SetRowLevel(9, 1);
  data().SetRowHeight(2, 0);
  data().SetRowHeight(10, 0);
  data().SetRowHeight(11, 0);
  XlSpanList rows(0);
  rows.Build(Range(1, 0, 12, 1));
  ASSERT_EQ(rows.GetSpans().size(), 4u);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {3, 4}, {6, 8}, {12, 12}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows.GetSpans()[i].first, expected[i].first) << i;
    EXPECT_EQ(rows.GetSpans()[i].last, expected[i].second) << i;
  }
  EXPECT_EQ(rows.GetLevel(), 2);
  EXPECT_EQ(rows.GetCount(), 7);

  // Keeping hidden lines, the collapsed rows count again.
  rows.Build(Range(1, 0, 12, 1), false);
  EXPECT_EQ(rows.GetCount(), 10);
}

TEST_F(RangeHeaderTest, BlocksHoldAtMost256LinesOfOneSpanUpToExcel8sLastRow) {
  struct Case {
    const char* what;
    int32_t first, last;
    std::vector<std::pair<int32_t, int32_t>> blocks;
  } const cases[] = {
      {"256 rows: one block", 10, 265, {{10, 265}}},
      {"257 rows: 256 and 1", 10, 266, {{10, 265}, {266, 266}}},
      {"the last 256 rows of the sheet", 65280, 65535, {{65280, 65535}}},
      {"536 rows ending at the last row", 65000, 65535, {{65000, 65255}, {65256, 65511}, {65512, 65535}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XlSpanList rows(0);
    rows.InitWhole(Range(c.first, 2, c.last - c.first + 1, 1));
    XlRef block = Range(0, 2, 1, 1);
    XlSpanList::BlockState state;
    std::vector<std::pair<int32_t, int32_t>> blocks;
    while (rows.NextBlock(block, state) && blocks.size() < 10)
      blocks.push_back({block.GetArea(0).rwFirst, block.GetArea(0).rwLast});
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_FALSE(rows.NextBlock(block, state));
  }

  // Two spans: a block never crosses the gap between them.
  XlSpanList columns(1);
  data().SetColumnWidth(3, 0);
  columns.Build(Range(0, 1, 1, 5));  // B:F without D
  XlRef block = Range(4, 0, 1, 1);
  XlSpanList::BlockState state;
  ASSERT_TRUE(columns.NextBlock(block, state));
  EXPECT_EQ(block.GetArea(0), Range(4, 1, 1, 2).GetArea(0));
  ASSERT_TRUE(columns.NextBlock(block, state));
  EXPECT_EQ(block.GetArea(0), Range(4, 4, 1, 2).GetArea(0));
  EXPECT_FALSE(columns.NextBlock(block, state));
}

TEST_F(RangeHeaderTest, RunsTakeInEmptyRepeatedMergedAndCentredAcrossCells) {
  // Row 1: centred across B1:D1, then an empty general cell; row 2: typed in each cell;
  // row 3: merged B3:D3 (Excel 8).
  Fill(0, 0,
       {{T("Id"), T("Time"), T(""), T(""), T(""), T("X")},
        {T("Id"), T("Time"), T("Time"), T("Time"), T("X"), T("X")},
        {T("Id"), T("Time"), T(""), T(""), T(""), T("X")}});
  for (int32_t c = 1; c <= 3; ++c) data().CellAt(0, c).format.horizontal = 7;
  ASSERT_TRUE(data().Merge(simexcel::Area{2, 2, 1, 3}));
  XlRangeHeader header(1);
  header.Detect(Range(0, 0, 5, 6), 3);
  XlSpanList columns(1);
  columns.InitWhole(header.GetLine(-1));
  EXPECT_EQ(Runs(header, columns, 0), (std::vector<std::string>{"0-0:Id", "1-3:Time", "4-4:", "5-5:X"}));
  EXPECT_EQ(Runs(header, columns, 1), (std::vector<std::string>{"0-0:Id", "1-3:Time", "4-5:X"}));
  EXPECT_EQ(Runs(header, columns, 2), (std::vector<std::string>{"0-0:Id", "1-3:Time", "4-4:", "5-5:X"}));

  // Without the merged area or the alignment, a label takes in the empty cells after it.
  data().merged().clear();
  EXPECT_EQ(Runs(header, columns, 2), (std::vector<std::string>{"0-0:Id", "1-4:Time", "5-5:X"}));

  XlRunIterator it(header, columns, 1);
  EXPECT_EQ(it.GetRunLength(), -1);
  EXPECT_EQ(it.GetNextStart(), 0);
  ASSERT_TRUE(it.Next());
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.GetRunLength(), 3);
  EXPECT_EQ(it.GetRunRange().GetArea(0), Range(1, 1, 1, 3).GetArea(0));
  EXPECT_EQ(it.GetNextStart(), 4);
}

TEST_F(RangeHeaderTest, ALabelColumnIsWalkedAcrossBlocksOneColumnAtMost256RowsAFetch) {
  data().SetValue(0, 0, T("a"));
  data().SetValue(249, 0, T("L"));  // 250th cell, then empty up to the 300th
  data().SetValue(300, 0, T("M"));
  data().SetValue(599, 1, N(1));
  XlRangeHeader labels(0);
  labels.Detect(Range(0, 0, 600, 2), 1);
  XlSpanList rows(0);
  rows.InitWhole(labels.GetLine(0));
  ClearLog();
  EXPECT_EQ(Runs(labels, rows, 0), (std::vector<std::string>{"0-248:a", "249-299:L", "300-599:M"}));
  EXPECT_EQ(Fetches().size(), 3u);
  for (const std::string& call : Fetches()) EXPECT_NE(call.find("C1:R"), std::string::npos) << call;

  // A label in the 257th cell, the first of the second block, starts a run there.
  data().SetValue(256, 0, T("b"));
  EXPECT_EQ(Runs(labels, rows, 0), (std::vector<std::string>{"0-248:a", "249-255:L", "256-299:b", "300-599:M"}));
}

}  // namespace
