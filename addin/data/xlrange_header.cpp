// Worksheet range cursors: header lines and their detection, span lists, label runs.
#include "data/xlrange_header.h"

#include <algorithm>

#include "xll/xlservices.h"

namespace {

// An element of an array answer read as the one XLOPER it is.
const XlOper& ElementOf(const XlOper& array, int32_t index) {
  return static_cast<const XlOper&>(array.Element(index));
}

// The range's first area moved along and across its lines and sized (0 keeps a size).
XlRef SubRange(const XlRef& range, bool linesAreColumns, int32_t lineOffset, int32_t alongOffset, int32_t lineCount,
               int32_t alongCount) {
  if (linesAreColumns) return XlRef(range, alongOffset, lineOffset, alongCount, lineCount);
  return XlRef(range, lineOffset, alongOffset, lineCount, alongCount);
}

}  // namespace

XlRect XlWidenedArea(const XlRect& area, int32_t above, int32_t left, int32_t below, int32_t right) {
  const int32_t firstRow = std::max(0, area.rwFirst - above);
  const int32_t lastRow = std::min(static_cast<int32_t>(theLastRow), area.rwLast + below);
  const int32_t firstColumn = std::max(0, area.colFirst - left);
  const int32_t lastColumn = std::min(kXlLastColumn, area.colLast + right);
  XlRect out;
  out.Set(firstRow, firstColumn, lastRow - firstRow + 1, lastColumn - firstColumn + 1);
  return out;
}

// ---- XlRangeHeader -------------------------------------------------------------------

XlRangeHeader::XlRangeHeader(int32_t flag) : m_orientation(flag == 0 ? 1 : 0) {}

void XlRangeHeader::Reset() {
  m_extent = -1;
  m_lineCount = -1;
  m_offset = 0;
}

// Sets m_extent, the number of positions across the lines, before DetectCount reads it. It then
// keeps at least one position from m_offset onward and cuts the range down to count lines. A
// negative count asks DetectCount for the number.
int32_t XlRangeHeader::Detect(const XlRef& range, int32_t count) {
  const bool lc = LinesAreColumns();
  m_extent = range.GetArea(0).GetCount(!lc);
  const int32_t length = std::max(1, m_extent - m_offset);
  m_range = SubRange(range, lc, 0, m_offset, 0, length);
  if (count < 0) count = DetectCount(m_range);
  m_lineCount = count;
  m_range = SubRange(m_range, lc, 0, 0, count, 0);
  return count;
}

// Before Detect, or when the offset does not change, this only records the offset. Otherwise it
// moves the range along by the change and shrinks it, keeping at least one position. Example: 10
// positions, offset 0 to 2: the range starts 2 later, is 8 long, and m_extent becomes 8.
void XlRangeHeader::SetOffset(int32_t offset) {
  const int32_t change = offset - m_offset;
  m_offset = offset;
  if (m_extent < 0 || change == 0 || !m_range.IsReference()) return;
  const bool lc = LinesAreColumns();
  const int32_t length = std::max(1, m_range.GetArea(0).GetCount(!lc) - change);
  m_range = SubRange(m_range, lc, 0, change, 0, length);
  m_extent -= change;
}

// A negative index gives the whole header range, because zero sizes keep the range's own sizes.
XlRef XlRangeHeader::GetLine(int32_t index) const {
  if (index < 0) return XlRef(m_range, 0, 0, 0, 0);
  return SubRange(m_range, LinesAreColumns(), index, 0, 1, 0);
}

XlRef XlRangeHeader::CellAt(int32_t line, int32_t position) const {
  return SubRange(m_range, LinesAreColumns(), line, position, 1, 1);
}

int32_t XlRangeHeader::GetOutlineLevelAt(int32_t line) const {
  return CellAt(line, 0).GetOutlineLevel(LinesAreColumns());
}

// A merged cell counts as alignment 7. Empty cells, text aligned 2 or 4, and non-text aligned 4
// fall back to 1, so such cells match in the font-and-alignment classes.
void XlCellInfo::Read(const XlRef& cell) {
  XlOper value;
  cell.GetValue(value);
  isEmpty = value.IsEmpty();
  isText = value.IsString();
  cell.GetFont(font);
  cell.GetPattern(pattern);
  alignment = cell.IsMerged() ? 7 : cell.GetAlignment();
  if (isEmpty || (isText && (alignment == 2 || alignment == 4)) || (!isText && alignment == 4)) alignment = 1;
}

// For each start i and period j, length counts how many elements from i repeat the first j. A run
// counts only when it is longer than one and a half periods. The longest run wins, and the
// earliest start wins a tie. Example: {1,2,3,2,3} gives start 1, period 2, length 4 (4 > 3).
// *start is written only when a run is found.
bool XlFindPeriodicRun(const int32_t* classes, int32_t count, int32_t* start) {
  int32_t best = 0;
  for (int32_t i = 0; i < count; ++i)
    for (int32_t j = 1; j <= count - 1 - i; ++j) {
      int32_t length = 1;
      for (int32_t k = i + j; k < count; ++k) {
        if (classes[k] != classes[i + (k - i - j) % j]) break;
        length = (length == 1 ? j : length) + 1;
      }
      if (length > j + j / 2 && length > best) {
        best = length;
        *start = i;
      }
    }
  return best > 1;
}

int32_t XlRangeHeader::DetectCount(const XlRef& range) const {
  // With -1, an all-zero score at candidate 0 would count as a tie with the candidate just before
  // it, and would win.
  constexpr int32_t kNone = -2;  // no best candidate (never "the candidate before" 0)
  const bool lc = LinesAreColumns();
  const bool rows = !lc;
  const int32_t lines = range.GetArea(0).GetCount(lc);
  const int32_t positions = std::clamp(m_extent - m_offset, 0, 24);
  const int32_t lastLine = std::min(lines - 1, 3);
  int32_t result = rows ? 1 : 0;
  int32_t highest = rows ? std::min(1, lastLine) : 0;

  // Outline and formulas: a deeper line, or one holding formulas, is no header line.
  const int32_t level0 = GetOutlineLevelAt(0);
  for (int32_t i = 0; i <= highest; ++i) {
    // This break leaves the outer loop. The formula break below leaves only the inner loop, but
    // the lowered highest ends the outer loop as well.
    if (i > 0 && GetOutlineLevelAt(i) > level0) {
      result = highest = i - 1;
      break;
    }
    if (i < 1) continue;
    for (int32_t j = 0; j < positions; ++j)
      if (CellAt(i, j).HasFormula()) {
        result = i;
        highest = i - 1;
        break;
      }
  }

  // Votes, position by position, over lines 0 to lastLine.
  int32_t score[4] = {0, 0, 0, 0};
  for (int32_t j = 0; j < positions; ++j) {
    XlCellInfo info[4];
    int32_t patternClass[4];
    int32_t fontClass[4];
    for (int32_t i = 0; i <= lastLine; ++i) info[i].Read(CellAt(i, j));
    for (int32_t i = 0; i <= lastLine; ++i) {
      // A border under line i votes for the header ending at i. The range's last line casts no
      // border vote.
      if (i < lines - 1 && CellAt(i, j).GetBorder(lc).style > 0) ++score[i];
      if (i >= 1 && !info[i].isEmpty && !info[i - 1].isEmpty && info[i].isText != info[i - 1].isText) ++score[i - 1];
      int32_t k = 0;
      while (!(info[k].pattern == info[i].pattern)) ++k;
      patternClass[i] = k + 1;
      k = 0;
      while (!(info[k].font == info[i].font && info[k].alignment == info[i].alignment)) ++k;
      fontClass[i] = k + 1;
    }
    const struct {
      const int32_t* classes;
      int32_t weight;
    } kinds[] = {{patternClass, 2}, {fontClass, 1}};
    for (const auto& kind : kinds) {
      int32_t start = 0;
      if (!XlFindPeriodicRun(kind.classes, lastLine + 1, &start) || start <= 0) continue;
      score[start - 1] += kind.weight;
      for (int32_t q = 0; q < start; ++q)
        if (kind.classes[q] != kind.classes[q + 1]) ++score[q];
    }
  }

  int32_t best = kNone;
  int32_t maximum = 0;
  // A tie moves the best one line down only when the best is the line just before. Any other tie
  // clears it. Example: scores {3,3}, highest 1: best becomes 1 and the answer is 2.
  for (int32_t c = 0; c <= highest; ++c) {
    if (score[c] > maximum) {
      best = c;
      maximum = score[c];
    } else if (score[c] == maximum) {
      best = best == c - 1 ? c : kNone;
    }
  }
  return best != kNone ? best + 1 : result;
}

// ---- XlSpanList ----------------------------------------------------------------------

void XlSpanList::Reset() {
  m_spans.clear();
  m_count = 0;
  m_level = -1;
}

// One span over every line of the first area, counted as outline level 1.
void XlSpanList::InitWhole(const XlRef& range) {
  const bool lc = m_orientation == 1;
  const XlRect area = range.GetArea(0);
  m_spans.assign(1, Span{area.GetFirst(lc), area.GetLast(lc)});
  m_count = area.GetCount(lc);
  m_level = 1;
}

void XlSpanList::Build(const XlRef& range, bool skipHidden) {
  const bool lc = m_orientation == 1;
  const XlRect area = range.GetArea(0);
  const int32_t first = area.GetFirst(lc);
  const int32_t last = area.GetLast(lc);
  m_spans.clear();
  m_count = 0;
  m_level = 1;
  bool open = false;
  for (int32_t line = first; line <= last; ++line) {
    const XlRef cell = SubRange(range, lc, line - first, 0, 1, 1);
    if (skipHidden && cell.IsHidden(lc)) {
      open = false;
      continue;
    }
    const int32_t level = cell.GetOutlineLevel(lc);
    if (level > m_level) {
      m_level = level;
      m_spans.clear();
      m_count = 0;
      open = false;
    }
    if (level < m_level) {
      open = false;
      continue;
    }
    ++m_count;
    if (open)
      m_spans.back().last = line;
    else
      m_spans.push_back(Span{line, line});
    open = true;
  }
}

// Narrows range, in place, to the next at most kBlockLines lines. state.index is the span and
// state.last the last line handed out in it. At the end of a span, index moves on and last returns
// to 0.
bool XlSpanList::NextBlock(XlRef& range, BlockState& state) const {
  if (state.index < 0 || state.index >= static_cast<int32_t>(m_spans.size())) return false;
  const Span& span = m_spans[static_cast<size_t>(state.index)];
  const int32_t start = std::max(span.first, state.last + 1);
  int32_t end = start + kBlockLines - 1;
  if (span.last <= end) {
    end = span.last;
    state.index += 1;
    state.last = 0;
  } else {
    state.last = end;
  }
  const bool lc = m_orientation == 1;
  XlRect area = range.GetArea(0);
  area.SetFirst(lc, start);
  area.SetLast(lc, end);
  range.SetArea(area);
  return true;
}

bool XlSpanList::Contains(int32_t line) const {
  for (const Span& span : m_spans)
    if (line >= span.first && line <= span.last) return true;
  return false;
}

// ---- XlRunIterator -------------------------------------------------------------------

XlRunIterator::XlRunIterator(const XlRangeHeader& header, const XlSpanList& spans, int32_t lineIndex)
    : m_header(&header), m_spans(&spans), m_lineIndex(lineIndex), m_line(header.GetLine(lineIndex)) {
  // Before the first block, this is the line's first position along.
  m_blockFirst = m_line.GetArea(0).GetFirst(!header.LinesAreColumns());
}

// line is a sheet position along the header line. It is turned into an offset from the line's
// start.
XlRef XlRunIterator::CellAtLine(int32_t line) const {
  const bool along = !m_header->LinesAreColumns();
  const int32_t offset = line - m_line.GetArea(0).GetFirst(along);
  return along ? XlRef(m_line, 0, offset, 1, 1) : XlRef(m_line, offset, 0, 1, 1);
}

// Starts from the whole line, lets the span list narrow it, then reads all its values in one call.
// Answers false once the spans run out or the block is empty.
bool XlRunIterator::FetchBlock() {
  XlRef block(m_line, 0, 0, 0, 0);
  if (!m_spans->NextBlock(block, m_blockState)) return false;
  block.GetValues(m_blockValues);
  m_blockFirst = block.GetArea(0).GetFirst(!m_header->LinesAreColumns());
  m_blockLength = m_blockValues.GetElementCount();
  m_position = 0;
  return m_blockLength > 0;
}

int32_t XlRunIterator::KindAt(int32_t position) const {
  const XlRef cell = CellAtLine(LineAt(position));
  return cell.IsMerged() ? 0 : cell.GetAlignment();
}

// A run is one value followed by empty or equal cells, and it carries on into later blocks. Along
// header rows, a run of kind 7 or 0 ends when the kind changes. Example: "A", empty, empty, "B"
// gives a run "A" of 3 cells, then "B". m_runRange covers first to last, including any lines that
// fall between spans.
bool XlRunIterator::Next() {
  m_runLength = -1;
  if (m_position >= m_blockLength && !FetchBlock()) return false;
  // Centred-across and merged areas end a run only along header rows.
  const bool rows = !m_header->LinesAreColumns();
  m_runValue.CopyFrom(ElementOf(m_blockValues, m_position));
  m_runFirst = m_runLast = LineAt(m_position);
  int32_t previousKind = rows ? KindAt(m_position) : 0;
  m_runLength = 1;
  ++m_position;
  for (;;) {
    if (m_position >= m_blockLength && !FetchBlock()) break;
    const XlOper& value = ElementOf(m_blockValues, m_position);
    if (!value.IsEmpty() && !value.Equals(m_runValue)) break;
    if (rows) {
      const int32_t kind = KindAt(m_position);
      if ((previousKind == 7 && kind != 7) || (previousKind == 0 && kind != 0)) break;
      previousKind = kind;
    }
    m_runLast = LineAt(m_position);
    ++m_runLength;
    ++m_position;
  }
  const bool along = !m_header->LinesAreColumns();
  const int32_t offset = m_runFirst - m_line.GetArea(0).GetFirst(along);
  const int32_t cells = m_runLast - m_runFirst + 1;
  m_runRange = along ? XlRef(m_line, 0, offset, 1, cells) : XlRef(m_line, offset, 0, cells, 1);
  return true;
}

// The line the next run would start on, or -1 once the spans are used up.
int32_t XlRunIterator::GetNextStart() const {
  if (m_position < m_blockLength) return LineAt(m_position);
  const auto& spans = m_spans->GetSpans();
  if (m_blockState.index >= static_cast<int32_t>(spans.size())) return -1;
  return std::max(spans[static_cast<size_t>(m_blockState.index)].first, m_blockState.last + 1);
}

// The display text of the run's first cell. A negative m_runFirst answers an empty string.
CStr XlRunIterator::GetRunText() const {
  if (m_runFirst < 0) return CStr();
  return CellAtLine(m_runFirst).GetDisplayText();
}
