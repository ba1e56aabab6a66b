// Worksheet range cursors: the header lines along one edge of a dataset and how many
// there are (XlRangeHeader), the visible lines of a range handed out in blocks of at most
// 256 (XlSpanList), and the runs of equal labels along one header line (XlRunIterator).
//
// Every cursor works along one orientation: 0, the lines are rows (header rows; the cells
// along a line are columns); 1, the lines are columns (label columns; the cells along a
// line are rows). Line numbers are absolute row or column numbers in 32-bit integers, so
// that block ends near Excel 8's last row (65535) neither wrap nor loop.
#pragma once

#include <cstdint>
#include <vector>

#include "xll/xlcellformat.h"
#include "xll/xlref.h"

// The area grown by the given numbers of lines above, left, below and right, within the
// sheet.
XlRect XlWidenedArea(const XlRect& area, int32_t above, int32_t left, int32_t below, int32_t right);

// The header lines along one edge of a dataset.
class XlRangeHeader {
 public:
  // flag 0 makes the label-column header (orientation 1), flag 1 the header-rows header
  // (orientation 0).
  explicit XlRangeHeader(int32_t flag);

  // Extent and line count -1, offset 0.
  void Reset();
  // The header range becomes the range less the offset cells at the start of each line;
  // a negative count is detected from the cells' looks. The count is stored and the
  // header range cut to that many lines (0 lines keep the range's whole depth). Answers
  // the count.
  int32_t Detect(const XlRef& range, int32_t count);
  // Moves the start of the header range along its lines by the change of offset; the
  // range keeps its lines. Before the extent is known only the offset is kept.
  void SetOffset(int32_t offset);

  // The whole header range for a negative index, else line i.
  XlRef GetLine(int32_t index) const;
  // The cell at a line and a position along it.
  XlRef CellAt(int32_t line, int32_t position) const;
  // GET.CELL(28) (rows) or GET.CELL(29) (columns) of the line's first cell.
  int32_t GetOutlineLevelAt(int32_t line) const;
  int32_t GetLineCount() const { return m_lineCount; }
  int32_t GetOrientation() const { return m_orientation; }
  int32_t GetOffset() const { return m_offset; }
  const XlRef& GetRange() const { return m_range; }
  // Whether lines are columns.
  bool LinesAreColumns() const { return m_orientation == 1; }

 private:
  int32_t DetectCount(const XlRef& range) const;

  int32_t m_orientation;
  int32_t m_lineCount = -1;
  XlRef m_range;
  int32_t m_extent = -1;
  int32_t m_offset = 0;
};

// One cell's looks as the header detection compares them.
struct XlCellInfo {
  XlFont font;
  XlPattern pattern;
  bool isText = false;
  bool isEmpty = true;
  // GET.CELL(8), 7 for a merged cell under Excel 8, then normalised: an empty cell, a
  // text aligned left or right and a non-text aligned right all count as general (1).
  int32_t alignment = 1;

  void Read(const XlRef& cell);
};

// The periodicity test of the detection on a list of class numbers: true when a run of
// repeats longer than one was found, with the start of the longest in *start.
bool XlFindPeriodicRun(const int32_t* classes, int32_t count, int32_t* start);

// The visible lines of a range at its deepest outline level, as ascending spans.
class XlSpanList {
 public:
  struct Span {
    int32_t first;
    int32_t last;
  };
  // Where a walk over the blocks stands: {span index, last line handed out}.
  struct BlockState {
    int32_t index = 0;
    int32_t last = -1;
  };
  static constexpr int32_t kBlockLines = 256;

  // orientation 0: the lines are rows; 1: columns.
  explicit XlSpanList(int32_t orientation) : m_orientation(orientation) {}

  // No spans, count 0, level -1.
  void Reset();
  // One span from the range's first to its last line.
  void InitWhole(const XlRef& range);
  // The lines at the deepest outline level, without the hidden ones when asked.
  void Build(const XlRef& range, bool skipHidden = true);
  // Sets the range's first and last line to the next block of at most 256 lines within
  // one span; false when every span was handed out.
  bool NextBlock(XlRef& range, BlockState& state) const;

  bool IsBuilt() const { return m_level >= 0; }
  int32_t GetLevel() const { return m_level; }
  int32_t GetCount() const { return m_count; }
  int32_t GetOrientation() const { return m_orientation; }
  const std::vector<Span>& GetSpans() const { return m_spans; }
  // Whether a line lies in a span.
  bool Contains(int32_t line) const;

 private:
  int32_t m_level = -1;
  int32_t m_count = 0;
  int32_t m_orientation;
  std::vector<Span> m_spans;
};

// Walks one header line run by run: a label and the cells that continue it (empty cells,
// repeats of the label, the rest of a merged or centred-across area).
class XlRunIterator {
 public:
  // The span list gives the cells along the line (its orientation is across the
  // header's lines); both must outlive the iterator.
  XlRunIterator(const XlRangeHeader& header, const XlSpanList& spans, int32_t lineIndex);
  XlRunIterator(XlRunIterator&&) noexcept = default;
  XlRunIterator& operator=(XlRunIterator&&) noexcept = default;

  // Advances to the next run; false when the line is exhausted.
  bool Next();
  // The shown text of the run's first cell.
  CStr GetRunText() const;
  // The cells walked in the run (-1 before the first run).
  int32_t GetRunLength() const { return m_runLength; }
  // The cells from the run's first to its last (hidden cells between spans included).
  const XlRef& GetRunRange() const { return m_runRange; }
  const XlOper& GetRunValue() const { return m_runValue; }
  // Absolute positions along the line (column or row numbers) of the run's first and
  // last cell, and where the next run starts (-1 when nothing is left).
  int32_t GetRunFirst() const { return m_runFirst; }
  int32_t GetRunLast() const { return m_runLast; }
  int32_t GetNextStart() const;
  int32_t GetLineIndex() const { return m_lineIndex; }

 private:
  // Fetches the next block's values; false when none is left.
  bool FetchBlock();
  // The kind of the cell at the block position: 0 merged (Excel 8), else its alignment.
  int32_t KindAt(int32_t position) const;
  int32_t LineAt(int32_t position) const { return m_blockFirst + position; }
  XlRef CellAtLine(int32_t line) const;

  const XlRangeHeader* m_header;
  const XlSpanList* m_spans;
  int32_t m_lineIndex;
  XlRef m_runRange;
  XlOper m_runValue;
  int32_t m_runLength = -1;
  int32_t m_runFirst = -1;
  int32_t m_runLast = -1;
  XlOper m_blockValues;
  XlRef m_line;
  int32_t m_blockFirst = 0;
  int32_t m_position = 0;
  int32_t m_blockLength = 0;
  XlSpanList::BlockState m_blockState;
};
