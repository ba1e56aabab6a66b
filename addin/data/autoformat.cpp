// Dataset AutoFormat: header labels centred, a label that spans columns (a group's, or one
// of a layout read run by run) centred across them, the top one of each column bold,
// header shading, the lines between header and data and around repeated-measures groups,
// and Arial 10 over the whole dataset. Only formats change: every cell keeps its value, so
// the dataset reads back as it was under any layout. Every step sets its format outright,
// so formatting twice gives the same cells.
#include <algorithm>
#include <vector>

#include "data/dataset_excel.h"
#include "xll/xlcellformat.h"
#include "xll/xlservices.h"
#include "xll/xlsheet.h"

namespace {

constexpr int32_t kAllSides = kXlBorderLeft | kXlBorderRight | kXlBorderTop | kXlBorderBottom;
const XlBorder kNoBorder{0, 0};
const XlBorder kMediumBorder{2, 1};
const XlBorder kThinBorder{1, 1};
const XlBorder kHairlineBorder{7, 0};
const XlPattern kHeaderShading{1, 15, 0};
const XlPattern kNoShading{0, 0, 0};
constexpr int32_t kCentre = 3;
constexpr int32_t kRight = 4;
constexpr int32_t kCentreAcross = 7;

XlFont BoldStyle() {
  XlFont font;
  font.bold = 1;
  return font;
}

XlFont PlainStyle() {
  XlFont font;
  font.bold = 0;
  font.italic = 0;
  return font;
}

XlFont DatasetFont() {
  XlFont font;
  font.name = "Arial";
  font.size = 10;
  font.colour = 1;
  return font;
}

XlFont TitleFont() {
  XlFont font = DatasetFont();
  font.bold = 1;
  font.italic = 0;
  return font;
}

bool Excel8() { return XlExcelVersion() >= 8; }

// What a list makes of a sheet column: a variable or none (a hidden column), and the
// repeated-measures group the variable is a member of, if any.
struct ListColumn {
  bool variable = false;
  const WithinSubject* group = nullptr;
};

std::vector<ListColumn> ListColumns(const DatasetSourceExcel& dataset, int32_t firstColumn, int32_t count) {
  std::vector<ListColumn> columns(static_cast<size_t>(std::max(0, count)));
  for (int32_t i = 0; i < dataset.GetSourceCount(); ++i) {
    const VariableSourceExcel* source = dataset.GetExcelSource(i);
    if (source->GetKind() != VariableSource::KindColumn || !source->GetOwnDataRange().IsReference()) continue;
    const int32_t column = source->GetOwnDataRange().GetArea(0).colFirst - firstColumn;
    if (column >= 0 && column < count) columns[static_cast<size_t>(column)] = {true, source->GetGroup()};
  }
  return columns;
}

}  // namespace

void DatasetSourceExcel::Format(bool variablesOnly) {
  Dataset* dataset = GetDataset();
  if (!dataset || !m_currentRange.IsReference() || !m_dataBody.IsReference()) return;
  XlWindowGuard guard(m_currentRange.GetSheet(), true);
  const XlRect whole = m_currentRange.GetArea(0);
  const int32_t rows = std::max(0, GetHeaderRowCount());
  const int32_t columns = std::max(0, GetLabelColumnCount());

  if (!variablesOnly) {
    // 1. No lines inside the data.
    m_dataBody.SetBorder(kAllSides, kNoBorder);

    // 2. Header labels, column by column.
    if (rows > 0) {
      const XlRangeHeader& header = m_headerRows;
      XlSpanList headerColumns(1);
      headerColumns.InitWhole(header.GetLine(-1));
      std::vector<XlRunIterator> runs;
      runs.reserve(static_cast<size_t>(rows));
      for (int32_t r = 0; r < rows; ++r) runs.emplace_back(header, headerColumns, r);
      const XlRect headerArea = header.GetRange().GetArea(0);
      // A list reads its header cell by cell: its names, and the level labels under a
      // repeated-measures group. Equal neighbours among them form one run, yet each is centred
      // in its own cell; only a group's label is centred across the group's columns. The other
      // layouts read their header rows run by run, each run a label over the columns it spans.
      const bool list = dataset->GetLayoutCode() == Dataset::LayoutList;
      const std::vector<ListColumn> listColumns = list ? ListColumns(*this, headerArea.colFirst,
                                                                     headerArea.GetColumnCount())
                                                       : std::vector<ListColumn>();
      auto centredAcross = [&](int32_t row, const XlRunIterator& run) {
        if (run.GetRunLast() <= run.GetRunFirst()) return false;
        if (!list) return true;
        if (row == rows - 1) return false;
        // A group's label: every variable under the run a member of one group (hidden
        // columns, which make no variable, aside).
        const WithinSubject* group = nullptr;
        for (int32_t c = run.GetRunFirst() - headerArea.colFirst; c <= run.GetRunLast() - headerArea.colFirst; ++c) {
          if (c < 0 || c >= static_cast<int32_t>(listColumns.size())) return false;
          const ListColumn& column = listColumns[static_cast<size_t>(c)];
          if (!column.variable) continue;
          if (column.group == nullptr || (group != nullptr && column.group != group)) return false;
          group = column.group;
        }
        return group != nullptr;
      };
      for (int32_t column = headerArea.colFirst; column <= headerArea.colLast; ++column) {
        for (XlRunIterator& run : runs)
          if (run.GetRunLength() < 0 || column > run.GetRunLast()) run.Next();
        int32_t labels = 0;
        int32_t highest = -1;
        bool labelStartsHere = false;
        for (int32_t r = rows - 1; r >= 0; --r) {
          XlRunIterator& run = runs[static_cast<size_t>(r)];
          if (run.GetRunLength() < 0) continue;
          const XlRef& cells = run.GetRunRange();
          cells.SetBorder(kAllSides, kNoBorder);
          if (run.GetRunValue().IsEmpty()) continue;
          ++labels;
          highest = r;
          if (run.GetRunFirst() != column) continue;
          labelStartsHere = true;
          if (centredAcross(r, run)) {
            // A label over several columns, centred across them. Formatting never touches a
            // value: a cell of the run that repeats the label keeps it, and centring across
            // a selection spreads a label only over the empty cells after it.
            if (Excel8()) cells.UnMerge();
            cells.SetAlignment(kCentreAcross);
          } else {
            cells.SetAlignment(kCentre);
          }
        }
        const int32_t offset = column - headerArea.colFirst;
        XlRef(header.GetRange(), 0, offset, rows, 1).SetFont(PlainStyle());
        if (highest >= 0) runs[static_cast<size_t>(highest)].GetRunRange().SetFont(BoldStyle());
        if (labels > 1 && labelStartsHere && rows > 1) {
          const XlRunIterator& second = runs[1];
          if (second.GetRunLength() > 0 && second.GetRunLast() > second.GetRunFirst()) {
            // A hairline after a group's last column, from the second row down.
            XlRect line;
            line.Set(whole.rwFirst + 1, second.GetRunLast(), whole.GetRowCount() - 1, 1);
            XlRef(line, m_currentRange.GetSheet()).SetBorder(kXlBorderRight, kHairlineBorder);
          }
        }
      }
    }

    // 3. One font over the dataset; the data plain and unshaded.
    if (Excel8()) m_currentRange.UnMerge();
    m_currentRange.SetFont(DatasetFont());
    m_dataBody.SetFont(PlainStyle());
    m_dataBody.SetPattern(kNoShading);

    // 4. The lines under the header and right of the label column.
    if (rows > 0) {
      XlRef(m_currentRange, rows - 1, 0, 1, 0).SetBorder(kXlBorderBottom, kMediumBorder);
    }
    if (columns > 0) {
      XlRef(m_currentRange, 0, 0, 0, columns).SetBorder(kXlBorderRight, kMediumBorder);
      if (rows > 0) {
        const XlRef corner(m_currentRange, 0, 0, rows, columns);
        corner.SetFont(BoldStyle());
        corner.SetAlignment(kCentreAcross);
      }
      if (whole.GetRowCount() > rows)
        XlRef(m_currentRange, rows, 0, whole.GetRowCount() - rows, columns).SetAlignment(kRight);
    }

    // 5. Shading, the identifier column's line, the title.
    if (m_headerArea.IsReference()) m_headerArea.SetPattern(kHeaderShading);
    if (dataset->GetLayoutCode() == Dataset::LayoutList && dataset->HasIdentifierLabel())
      XlRef(m_currentRange, 0, 0, 0, 1).SetBorder(kXlBorderRight, kThinBorder);
    if ((dataset->GetNameFlags() & Dataset::NameFromTitle) != 0 && whole.rwFirst >= 2) {
      XlRect title;
      title.Set(whole.rwFirst - 2, whole.colFirst, 1, 1);
      const XlRef cell(title, m_currentRange.GetSheet());
      cell.SetFont(TitleFont());
      cell.SetPattern(kNoShading);
    }
  }

  // 6. Per variable: values right-aligned, repeated-measures groups framed.
  WithinSubject* previous = nullptr;
  for (int32_t i = 0; i < GetSourceCount(); ++i) {
    VariableSourceExcel* source = GetExcelSource(i);
    if (!source) continue;  // a derived column
    if (source->GetKind() == VariableSource::KindColumn && source->GetOwnDataRange().IsReference())
      source->GetOwnDataRange().SetAlignment(kRight);
    WithinSubject* group = source->GetGroup();
    if (group && group != previous && group->GetMemberCount() > 0 &&
        source->GetKind() == VariableSource::KindColumn) {
      const auto* first = static_cast<VariableSourceExcel*>(group->GetMember(0));
      const auto* last = static_cast<VariableSourceExcel*>(group->GetMember(group->GetMemberCount() - 1));
      const int32_t firstColumn = first->GetOwnDataRange().GetArea(0).colFirst;
      const int32_t lastColumn = last->GetOwnDataRange().GetArea(0).colFirst;
      XlRect frame;
      frame.Set(whole.rwFirst, firstColumn, whole.GetRowCount(), 1);
      XlRef(frame, m_currentRange.GetSheet()).SetBorder(kXlBorderLeft, kThinBorder);
      frame.Set(whole.rwFirst, lastColumn, whole.GetRowCount(), 1);
      XlRef(frame, m_currentRange.GetSheet()).SetBorder(kXlBorderRight, kThinBorder);
    }
    if (source->GetKind() == VariableSource::KindColumn) previous = group;
  }
}
