// The output run: a layout pass that fixes each shown item's range, a compute pass that lets
// every result object compute once, and a write pass that puts values, labels and notes
// into the cells the template marks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "data/categories.h"
#include "data/crosstab.h"
#include "data/value.h"
#include "data/variable.h"
#include "data/dataset_excel.h"
#include "foundation/stdexception.h"
#include "framework/afxwin.h"
#include "numerics/missing.h"
#include "report/report.h"
#include "stats/chart_data.h"
#include "stats/descriptives.h"
#include "stats/value_records.h"
#include "xll/xlcall_layer.h"
#include "xll/xlchart.h"
#include "xll/xlcellformat.h"
#include "xll/xlstatus.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject

namespace {

constexpr uint32_t IDS_CALCULATING = 300;
constexpr uint32_t IDS_OUTPUTTING = 301;
constexpr int32_t kBlockSize = 256;
constexpr int32_t kRowLimit = 16384;  // no range reaches past row 16384, on Excel 8 too
constexpr char kInfinity = '\xA5';    // the infinity sign in the Symbol font
constexpr char kNoBreakSpace = '\xA0';
constexpr uint32_t kSeriesSegmentBit = 0x80000;  // a line record of several segments

bool IsSpecial(double x) { return !std::isfinite(x) || IsMissing(x); }

// The largest |value| of a continuous variable; 0 for any other.
double LargestValueOf(Variable* variable) {
  if (variable == nullptr) return 0;
  const Descriptives* d = ContinuousDescriptivesFor(variable, kDescCounts | kDescSums);
  return d != nullptr && !IsMissing(d->Largest()) ? d->Largest() : 0;
}

XlOper Num(double x) { return XlOper::FromNumber(x); }

// The number format of a variable's column; "General" when it has none.
CStr NumberFormatOf(Variable* variable) {
  auto* source = variable != nullptr ? dynamic_cast<VariableSourceExcel*>(variable->GetSource()) : nullptr;
  if (source == nullptr || source->GetNumberFormat().IsEmpty()) return CStr("General");
  return source->GetNumberFormat();
}


// The format of a figure of context variable v (FigureFormat of its data's format). A column
// the test formed itself rather than read from a sheet (a paired test's differences) is a
// difference in the unit of the context's first variable.
CStr ContextFigureFormat(const Variables& context, int32_t v, uint32_t style, int32_t decimals) {
  if (v == 0 || dynamic_cast<VariableSourceExcel*>(context[v]->GetSource()) != nullptr)
    return FigureFormat(NumberFormatOf(context[v]), style, decimals);
  return FigureFormat(NumberFormatOf(context[0]), style | kStyleSpread, decimals);
}

// Whole sheet rows [first, first + count).
XlRef SheetRows(const XlSheet& sheet, int32_t first, int32_t count) {
  XlRect rows;
  rows.Set(first, 0, count, kXlLastColumn + 1);
  return XlRef(rows, sheet);
}

}  // namespace

bool ResultElementValue(int32_t base, const void* element, XlOper& out) {
  switch (base) {
    case TypeLong:
      out.SetNumber(*static_cast<const int32_t*>(element));
      return true;
    case TypeFloat:
      out.SetNumber(*static_cast<const float*>(element));
      return true;
    case TypeContinuous:
      out.SetNumber(*static_cast<const double*>(element));
      return true;
    case TypeString:
      out.SetString(*static_cast<const CStr*>(element));
      return true;
    case TypeObject: {
      auto* object = *static_cast<CRefCounted* const*>(element);
      if (object == nullptr || !object->IsOfType(Category::TypeTag())) return false;
      const Category* category = static_cast<const Category*>(object);
      if (category->GetLabel().IsEmpty())
        out.SetNumber(category->GetValue());
      else
        out.SetString(category->GetLabel());
      return true;
    }
    default:
      return false;
  }
}

// ---- the run -------------------------------------------------------------------------------

void ReportExcel::Output(Test* test) {
  // The item tree was built from the one loaded test's field table: a test of another
  // class would be read through the wrong table, and a sheet of no test or two is no
  // template.
  Test* loaded = GetTestCount() == 1 ? GetLoadedTest(0)->GetTest() : nullptr;
  if (test == nullptr || loaded == nullptr || test->GetFields() != loaded->GetFields()) {
    const long found = GetTestCount() > 0 ? GetLoadedTest(0)->GetId() : -1;
    const long wanted = test != nullptr && test->GetInfo() != nullptr ? test->GetInfo()->GetId() : -1;
    CStdException::ThrowId(IDS_TEMPLATE_CORRUPT, "%ld%ld%ld", static_cast<long>(GetTestCount()), found, wanted);
  }
  XlWindowGuard guard(m_sheet, false);
  XlStatusScope status(IDS_CALCULATING, true, false);
  GetLoadedTest(0)->SetTest(test);

  const double now = XlCallNumber(xlfNow);
  const CStr user = XlCallString(xlfGetWorkspace, Num(26));
  theReportHeader = Report::Header(now, user, test, m_parameters);

  m_chartVariables.clear();
  LayOutItems(nullptr, 0);
  UpdateValues(nullptr, 0);
  status.SetMessage(IDS_OUTPUTTING);
  AnchorCharts();
  WriteItems(&theReportHeader, 0, nullptr);
  PlaceCharts();

  DeleteMarkerNames();
  XlCheckCancelKey();
  test->FormatCharts();
  WriteTestRecords();
  WriteParameters();

  XlRect first;
  first.Set(0, 0, 1, 1);
  XlRef(first, m_sheet).Select();
  if (GetSystemMetrics(SM_CXFULLSCREEN) <= 640) XlWindow().Zoom(85);
  XlCheckCancelKey();
}

int32_t ReportExcel::LayOutItems(Results* parent, int32_t first) {
  int32_t requested = 0;
  for (int32_t i = first; i >= 0; i = GetNextSibling(i)) {
    const ReportItem& item = Item(i);
    if (item.field != nullptr && item.IsShown(m_sheet)) {
      if (item.IsChartContent()) {
        m_fieldMarks.erase(item.field);
      } else if (item.Kind() & (kItemRanged | kItemMerged)) {
        XlRef range;
        if (item.GetRange(m_sheet, range)) item.GetRangeName(m_sheet).Define(range, false);
      }
      if (parent != nullptr) {
        parent->Request(item.field->GetRequest());
        requested |= item.field->GetRequest();
      }
    }
    const int32_t child = GetFirstChild(i);
    if (child >= 0) {
      const int32_t below = LayOutItems(item.GetResults(parent), child);
      if (parent != nullptr) {
        parent->Request(below);
        requested |= below;
      }
    }
  }
  return requested;
}

void ReportExcel::UpdateValues(Results* parent, int32_t first) {
  if (parent != nullptr) parent->Update(0);
  for (int32_t i = first; i >= 0; i = GetNextSibling(i)) {
    const int32_t child = GetFirstChild(i);
    if (child >= 0) UpdateValues(Item(i).GetResults(parent), child);
  }
}

void ReportExcel::WriteItems(Results* parent, int32_t first, Variables* incoming, Chart* chart, uint32_t unit) {
  CRefPtr<Variables> context(incoming);
  for (int32_t i = first; i >= 0; i = GetNextSibling(i)) {
    const ReportItem& item = Item(i);
    const int32_t child = GetFirstChild(i);
    if (child < 0) {
      if (item.field == nullptr || parent == nullptr) continue;
      if (item.Kind() & kItemContext) {
        if (item.field->GetType() == kFieldTypeNested) {
          context = incoming;
          continue;
        }
        CValue value;
        parent->FieldValue(*item.field, value);
        // Only a single object sets the context: an array of objects holds no object
        // pointer of its own.
        if (value.IsObjectOfType(Variable::TypeTag()))
          context = CRefPtr<Variables>(new Variables(static_cast<Variable*>(value.GetObject())));
        else if (Variables* list = VariablesOf(value))
          context = list;
        continue;
      }
      if (!item.IsShown(m_sheet)) continue;
      const XlName rangeName = item.GetRangeName(m_sheet);
      if (item.IsChartContent()) {
        WriteChartData(rangeName, parent, *item.field, i);
        continue;
      }
      XlOper reference;
      if (!rangeName.GetReference(reference)) continue;
      XlRef range(std::move(reference));
      if (FitRange(range, rangeName, parent, item))
        WriteItem(range, parent, *item.field, item.IsSForm(), context, unit);
      continue;
    }
    Results* results = item.GetResults(parent);
    const uint32_t style = item.field != nullptr ? item.field->GetStyle() : 0;
    // What a record's figures are to the data's unit holds for every record nested under it;
    // a figure summed from the values is only the record's own (a mean's value, not the
    // limits of the interval nested beside it).
    const uint32_t nested = (unit & ~kStyleSumOfValues) |
                            (style & (kStyleSpread | kStyleUnitless | kStyleSumOfValues));
    if (style & kStyleChart)
      WriteChart(i, static_cast<Chart*>(results), context);
    else
      WriteItems(results, child, context, nullptr, nested);
    XlCheckCancelKey();
    if ((style & kStyleSeries) && chart != nullptr && chart->GetHandle() != nullptr) {
      // A series whose y data came out empty leaves the chart; the joins between the
      // segments of a line record are hidden.
      const int32_t y = GetNextSibling(child);
      if (y < 0 || !Item(y).GetRangeName(m_sheet).HasValueArray()) {
        m_emptySeries.push_back(item.field->GetSeries());
      } else if (style & kSeriesSegmentBit) {
        const int32_t step = chart->PointStep(*item.field);
        if (step > 0) chart->GetHandle()->PatternPoints(item.field->GetSeries(), step);
      }
    }
    ResetFieldMarks(child);
  }
}

bool ReportExcel::FitRange(XlRef& range, const XlName& rangeName, Results* parent, const ReportItem& item) {
  const Results::Field& field = *item.field;
  int32_t ownRows = 0, ownColumns = 0;
  Results::FieldExtent(field, ownRows, ownColumns);
  if (ownRows < 0) ownRows = 2;
  int32_t rows = 0, columns = 0;
  parent->FieldExtentOf(field, rows, columns);
  if (rows < 0) rows = 2;
  if (!item.IsSForm()) std::swap(rows, columns);
  if (columns < 1) columns = 1;

  if (rows == ownRows) {
    range.SetSize(rows, columns);
    return rows > 0;
  }
  if (!item.IsSForm()) return true;  // a one-row range: nothing to insert or delete

  const XlRect area = range.GetArea(0);
  const int32_t n = std::min(rows, kRowLimit - static_cast<int32_t>(area.rwFirst));
  const int32_t have = area.GetRowCount();
  if (rows == 0) {
    // No values: the range and its marker row go, and nothing is written.
    SheetRows(m_sheet, area.rwFirst - 1, have + 1).DeleteCells(2);
    return false;
  }
  if (n <= 0) return false;  // no room left below row 16384
  if (have < n) {
    SheetRows(m_sheet, area.rwFirst + 1, n - have).InsertCells(2);
  } else if (have == n + 1) {
    SheetRows(m_sheet, area.rwFirst, 1).DeleteCells(2);
  }
  XlOper reference;
  if (!rangeName.GetReference(reference)) return false;
  range = XlRef(std::move(reference));
  // A range still taller than its values (a fixed count above the actual one) is only
  // narrowed: the rows of the items beside and below it stay where they are.
  range.SetSize(n, columns);
  return true;
}

void ReportExcel::WriteItem(XlRef& range, Results* results, const Results::Field& field, bool sForm,
                            Variables* context, uint32_t unit) {
  CValue value;
  results->FieldValue(field, value);
  const uint32_t style = field.GetStyle() | unit;
  // A single table or variable; an array of objects is written element by element.
  if (value.IsObjectOfType(ContingencyTable::TypeTag())) {
    WriteContingencyTable(range, static_cast<ContingencyTable*>(value.GetObject()), (style & kStyleSecondValue) != 0);
    return;
  }
  Variable* variable = value.IsObjectOfType(Variable::TypeTag()) ? static_cast<Variable*>(value.GetObject())
                                                                 : nullptr;
  const int32_t count = variable != nullptr ? variable->GetCount() : (value.IsArray() ? value.GetCount() : 1);

  // Number formats from the variables in context: an interval's (nibbles 5 and 6, its upper
  // limit in a "to" form) or the first variable's (7) from the first variable, else value
  // cell k's from variable min(k, count - 1).
  const int32_t base = value.GetBase();
  const bool numeric = base == TypeContinuous || base == TypeFloat || (variable != nullptr);
  const int32_t nibble = static_cast<int32_t>(style & kStyleFormatMask);
  const bool formatted = numeric && context != nullptr && context->GetSize() > 0 && style != 0 &&
                         (nibble == 0 || nibble >= 5);
  const bool fromFirst = nibble >= 5 && nibble <= 7;
  const int32_t decimals = fromFirst ? 1 : (nibble == 0 ? 0 : nibble - 8);
  CStr first;
  if (formatted && fromFirst) {
    first = ContextFigureFormat(*context, 0, style, decimals);
    const int32_t cut = first.Find(';');
    if (cut >= 0 && nibble != 7) first = first.Left(cut);
  }
  const auto toForm = [](const CStr& f) { return "\"to \"" + f + ";\"to \"-" + f + ";\"to \"0"; };
  // Value cell k's format; `to` tells the "to" form of it.
  std::vector<CStr> perVariable(formatted && !fromFirst ? context->GetSize() : 0);
  for (int32_t v = 0; v < static_cast<int32_t>(perVariable.size()); ++v)
    perVariable[v] = ContextFigureFormat(*context, v, style, decimals);
  const auto formatOf = [&](int32_t k, bool& to) -> const CStr& {
    to = nibble == 6 || (nibble == 5 && k == 1);
    if (fromFirst) return first;
    return perVariable[std::min<size_t>(k, perVariable.size() - 1)];
  };
  const XlRect area = range.GetArea(0);
  const int32_t length = sForm ? area.GetRowCount() : area.GetColumnCount();
  const auto cellAt = [&](int32_t k) { return XlRef(range, sForm ? k : 0, sForm ? 0 : k, 1, 1); };
  if (formatted) {
    if (nibble == 5) {
      range.SetNumberFormat(first.c_str());
      if (range.GetCellCount() > 1) cellAt(1).SetNumberFormat(toForm(first).c_str());
    } else if (nibble == 6) {
      range.SetNumberFormat(toForm(first).c_str());
    } else if (nibble == 7) {
      range.SetNumberFormat(first.c_str());
    } else {
      // Variable v's format from value cell v to the end of the range.
      for (int32_t v = 0; v < context->GetSize() && v < length; ++v) {
        const int32_t cells = context->GetSize() == 1 ? length : length - v;
        bool to = false;
        XlRef(range, sForm ? v : 0, sForm ? 0 : v, sForm ? cells : area.GetRowCount(),
              sForm ? area.GetColumnCount() : cells)
            .SetNumberFormat(formatOf(v, to).c_str());
      }
    }
  }

  // Values, block by block.
  XlRef cursor(range, 0, 0, range.GetArea(0).GetRowCount(), range.GetArea(0).GetColumnCount());
  std::vector<double> column;
  if (variable != nullptr && count > 0) {
    column.resize(count);
    variable->CopyValues(column.data(), 0, count);
  }
  const int32_t blockSize = std::min(count, kBlockSize);
  XlOper block;
  if (blockSize > 0) block.Resize(sForm ? blockSize : 1, sForm ? 1 : blockSize);
  int32_t inBlock = 0;
  bool room = true;
  if (base == TypeEmpty && variable == nullptr) {
    XlOper dash("-");
    XlRef(cursor, 0, 0, 1, 1).SetValue(dash);
  } else {
    for (int32_t k = 0; k < count && room; ++k) {
      if (inBlock == blockSize) {
        room = WriteBlock(cursor, block, inBlock, &field);
        inBlock = 0;
        if (!room) break;
      }
      XlOper cell;
      const bool kept = variable != nullptr ? (cell.SetNumber(column[k]), true)
                                            : ResultElementValue(base, value.ElementPtr(k), cell);
      if (!kept) continue;
      static_cast<XlOper&>(block.Element(inBlock)) = std::move(cell);
      ++inBlock;
    }
    if (room && inBlock > 0) WriteBlock(cursor, block, inBlock, &field);
  }

  // A figure that is not zero never reads as zero: where the format's decimals would hide
  // it (a variance of percentages, data in a unit of 1e-9), its cell shows it in General.
  // Only a figure summed from the values (kStyleSumOfValues) that is within the rounding of
  // the values of its context (a mean of decimals summing to zero, two means of 15.7 that
  // differ in their last bit) keeps its fixed format and reads as zero; its value stays as
  // computed. A spread, a median or an extreme is no such rounding, and neither is an
  // interval's limit: it is an estimate less or plus a multiple of an SE, and a limit near
  // zero is what the test found (an interval whose edge is near no difference), not the
  // rounding of the values. The interval records are the only records of limits.
  const bool limits = dynamic_cast<const CI*>(results) != nullptr ||
                      dynamic_cast<const ARRAY_CI*>(results) != nullptr;
  if (formatted && variable == nullptr && (base == TypeContinuous || base == TypeFloat)) {
    // The largest |value| of each variable in context, read when a figure first needs it.
    std::vector<double> largest(context->GetSize(), -1.0);
    const auto largestOf = [&](int32_t v) {
      if (largest[v] < 0) largest[v] = LargestValueOf(context->GetAt(v));
      return largest[v];
    };
    // Cell k's figure is formed from its own variable's values where the cells follow the
    // variables (a table of groups), else from all of them (a difference of two groups).
    const bool perCell = !fromFirst && count > 1 && context->GetSize() > 1;
    const auto magnitudeOf = [&](int32_t k) {
      if (perCell) return largestOf(std::min<int32_t>(k, context->GetSize() - 1));
      double magnitude = 0;
      for (int32_t v = 0; v < context->GetSize(); ++v) magnitude = std::max(magnitude, largestOf(v));
      return magnitude;
    };
    for (int32_t k = 0; k < count && k < length; ++k) {
      const void* element = value.ElementPtr(k);
      const double x = base == TypeFloat ? *static_cast<const float*>(element) : *static_cast<const double*>(element);
      bool to = false;
      const CStr& format = formatOf(k, to);
      if (IsSpecial(x)) continue;
      // General shows every figure; the fixed format it stands for is 0.00, the one that
      // decimals are added to, which a figure of the rounding takes to read as zero.
      const bool general = strcasecmp(format.c_str(), "General") == 0;
      const CStr fixed = general ? CStr("0.00") : format;
      if (!FormatHidesFigure(fixed, x)) continue;
      if (!limits && (style & kStyleSumOfValues) && FigureWithinRounding(x, magnitudeOf(k))) {
        if (general || x < 0) cellAt(k).SetNumberFormat(RoundingFormat(to ? toForm(fixed) : fixed, x).c_str());
        continue;
      }
      if (!general) cellAt(k).SetNumberFormat(to ? toForm("General").c_str() : "General");
    }
  }

  // The label in the marker cell, the note right of the range.
  if (style & kStyleLabelBeside) {
    XlRect marker = area;
    marker.SetOffsetSized(area, sForm ? -1 : 0, sForm ? 0 : -1, 1, 1);
    XlRef cell(marker, m_sheet);
    XlOper current;
    cell.GetValue(current);
    CStr shown = current.IsEmpty() ? CStr() : current.FormatText("General");
    CStr label;
    results->FieldLabel(label, field, shown);
    WriteLabel(cell, label);
  }
  if (style & kStyleNote) {
    CStr note;
    results->FieldNote(note, field);
    if (!note.IsEmpty() && area.colLast < kXlLastColumn) {
      XlRect noteCell;
      noteCell.SetOffsetSized(area, 0, area.GetColumnCount(), 1, 1);
      WriteLabel(XlRef(noteCell, m_sheet), note);
    }
  }
}

bool ReportExcel::WriteBlock(XlRef& cursor, XlOper& block, int32_t n, const Results::Field* field) {
  if (n <= 0) return true;
  const bool down = block.GetColumns() == 1;
  const XlRect area = cursor.GetArea(0);
  const int32_t room = down ? area.GetRowCount() : area.GetColumnCount();
  // Only the room the range has left is written: a block never spills over the cells
  // beside or below its item.
  const int32_t written = std::min(n, room);
  if (written <= 0) return false;
  XlOper values;
  values.Resize(down ? written : 1, down ? 1 : written);
  for (int32_t k = 0; k < written; ++k) {
    const XlOper& source = static_cast<const XlOper&>(block.Element(k));
    XlOper& target = static_cast<XlOper&>(values.Element(k));
    if (source.IsNumber() && IsSpecial(source.val.num))
      target.SetString("");
    else
      target.CopyFrom(source);
  }
  // Numbers go in one call even when the block starts with a text: a column of labels
  // and counts keeps its counts.
  XlRef target(cursor, 0, 0, down ? written : 1, down ? 1 : written);
  target.SetValue(values);

  const int32_t nibble = field != nullptr ? static_cast<int32_t>(field->GetStyle() & kStyleFormatMask) : 0;
  for (int32_t k = 0; k < written; ++k) {
    const XlOper& element = static_cast<const XlOper&>(block.Element(k));
    XlRef cell(cursor, down ? k : 0, down ? 0 : k, 1, 1);
    if (element.IsString()) {
      WriteLabel(cell, element.GetString());
      continue;
    }
    if (!element.IsNumber() || !IsSpecial(element.val.num)) continue;
    const double x = element.val.num;
    const bool prefixed = nibble == 6 || (nibble == 5 && k == 1);
    CStr text = prefixed ? CStr("to ") : CStr();
    if (std::isnan(x)) {
      text += "-";
      cell.SetValue(XlOper(text));
      continue;
    }
    text += x > 0 ? "+" : "-";
    text += CStr(&kInfinity, 1);
    cell.SetValue(XlOper(text));
    XlFont symbol;
    symbol.name = "Symbol";
    cell.SetFont(symbol, XlFont::kName, prefixed ? 5 : 0, prefixed ? 1 : 0);
  }
  const bool more = written == n && n < room;
  if (more)
    cursor = XlRef(cursor, down ? n : 0, down ? 0 : n, down ? room - n : area.GetRowCount(),
                   down ? area.GetColumnCount() : room - n);
  return more;
}

void ReportExcel::WriteLabel(const XlRef& cell, const CStr& text) {
  CStr trimmed = text;
  trimmed.Trim();
  const int32_t alignment = cell.GetAlignment();
  if (alignment == 1 || alignment == 2) trimmed = CStr(&kNoBreakSpace, 1) + trimmed;
  if (alignment == 4) trimmed = trimmed + CStr(&kNoBreakSpace, 1);
  cell.SetValue(XlOper(RichTextStrip(trimmed)));
  int32_t position = 0;
  int32_t plain = 0;
  while (position >= 0 && position < trimmed.GetLength()) {
    int32_t second = -1, first = -1;
    CStr fontName;
    const CStr piece = RichTextNextRun(trimmed, position, second, first, fontName);
    if (first >= 0 && piece.GetLength() > 0) {
      XlFont font;
      if (!fontName.IsEmpty()) font.name = fontName;
      if (first > 0) font.size = first;
      font.bold = second > 0 ? 1 : 0;
      cell.SetFont(font, 0, plain + 1, piece.GetLength());
    }
    plain += piece.GetLength();
  }
}

void ReportExcel::DeleteMarkerNames() {
  // Both forms of the markers; of the chart data's shared names only the 'R' form.
  CStrArray found;
  for (const char* kindAndForm : {"R?", "S?", "M?", "P?", "QR"}) {
    const CStr pattern = CStr::Format("%s%s_*", kHiddenNamePrefix, kindAndForm);
    XlNameIterator names(m_sheet, pattern.c_str(), kXlNamesAll, false);
    while (names.Next()) found.Add(names.GetCurrent().GetName());
  }
  for (int32_t i = 0; i < found.GetSize(); ++i) XlName(m_sheet, found[i]).Delete();
}

// ---- number formats ------------------------------------------------------------------------

namespace {

// Walks a number format's codes, skipping quoted texts, escaped characters, the characters
// after "_" and "*", and bracketed parts; each visit sees the code, whether a skipped
// literal or currency came before it, and where the code stands in the format. Bracketed
// parts are visited whole (their text).
template <typename Visit>
void WalkFormatCodes(const CStr& format, Visit visit) {
  const int32_t length = format.GetLength();
  for (int32_t k = 0; k < length; ++k) {
    const char c = format[k];
    if (c == '"') {
      const int32_t end = format.Find('"', k + 1);
      visit('"', CStr(), k);
      if (end < 0) return;
      k = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      visit(c, CStr(), k);
      ++k;
    } else if (c == '[') {
      const int32_t end = format.Find(']', k + 1);
      if (end < 0) return;
      visit('[', format.Mid(k + 1, end - k - 1), k);
      k = end;
    } else {
      visit(c, CStr(), k);
    }
  }
}

// Whether the format shows dates or times (day, month, year, hour, minute or second codes).
bool IsDateTimeFormat(const CStr& format) {
  if (strcasecmp(format.c_str(), "General") == 0) return false;
  bool dateTime = false;
  WalkFormatCodes(format, [&](char c, const CStr& bracket, int32_t) {
    if (c == '[') {
      // Elapsed hours, minutes and seconds: [h], [mm], [ss].
      const char first = bracket.GetLength() > 0 ? static_cast<char>(std::tolower(bracket[0])) : 0;
      if (first == 'h' || first == 'm' || first == 's') dateTime = true;
      return;
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's') dateTime = true;
  });
  return dateTime;
}

// Whether the format shows plain numbers: "General", or digit placeholders with separators,
// an exponent, fractions and colours, without a percent sign, a currency, a date or time,
// or any literal text (a unit).
bool IsOrdinaryNumberFormat(const CStr& format) {
  if (strcasecmp(format.c_str(), "General") == 0) return true;
  bool ordinary = true;
  WalkFormatCodes(format, [&](char c, const CStr& bracket, int32_t) {
    if (c == '[') {
      if (bracket.GetLength() > 0 && bracket[0] == '$') ordinary = false;  // a currency
      return;
    }
    if (std::strchr("0#?.,;Ee+-()/ _", c) == nullptr) ordinary = false;
  });
  return ordinary;
}

// Whether the comma at k of a section's codes scales by 1/1000 rather than separates
// thousands: a comma after the last digit of the whole part, before the point or after the
// decimals alike (#,##0, and #,##0.00, show thousands), where one between digits of the whole
// part separates them.
bool IsScalingComma(const std::string& codes, size_t k) {
  const size_t point = codes.find('.');
  const size_t digit = codes.find_first_of("0#?", k + 1);
  return digit == std::string::npos || (k < point && digit > point);
}

// An ordinary number format without its scaling commas, for a figure that has no unit to be
// scaled (#,##0, gives #,##0).
CStr WithoutScalingCommas(const CStr& format) {
  const std::string text = format.c_str();
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string section = text.substr(start, end - start);
    for (size_t k = 0; k < section.size(); ++k) {
      if (section[k] != ',' || !IsScalingComma(section, k)) out += section[k];
    }
    if (end < text.size()) out += ';';
    start = end + 1;
  }
  return CStr(out.c_str());
}

}  // namespace

CStr FigureFormat(const CStr& dataFormat, uint32_t style, int32_t decimals) {
  const bool dateTime = IsDateTimeFormat(dataFormat);
  if (style & kStyleUnitless) {
    if (!IsOrdinaryNumberFormat(dataFormat)) return AddDecimals("General", decimals);
    return AddDecimals(WithoutScalingCommas(dataFormat), decimals);
  } else if (style & kStyleSpread) {
    if (dateTime) return AddDecimals("General", decimals);
  } else if (dateTime) {
    return dataFormat;  // a date or time as the data show it; decimals would read as part of it
  }
  return AddDecimals(dataFormat, decimals);
}

bool FormatHidesFigure(const CStr& format, double x) {
  if (x == 0 || !std::isfinite(x) || IsDateTimeFormat(format)) return false;
  // The codes of each section, quoted texts and escaped characters left out.
  std::vector<std::string> sections(1);
  bool condition = false;
  WalkFormatCodes(format, [&](char c, const CStr& bracket, int32_t) {
    if (c == ';') {
      sections.emplace_back();
    } else if (c == '[') {
      const char lead = bracket.GetLength() > 0 ? bracket[0] : 0;
      if (lead == '<' || lead == '>' || lead == '=') condition = true;
    } else if (c != '"' && c != '\\' && c != '_' && c != '*') {
      sections.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  });
  if (condition) return false;  // sections chosen by conditions: not worth guessing
  // A negative figure shows in the second section when there is one.
  const std::string& codes = x < 0 && sections.size() > 1 ? sections[1] : sections[0];
  if (codes.empty() || codes.find("general") != std::string::npos || codes.find_first_of("e/") != std::string::npos)
    return false;
  // Decimals after the point; a percent sign scales by 100, a comma by 1/1000.
  int32_t decimals = 0, percents = 0, thousands = 0;
  const size_t point = codes.find('.');
  for (size_t k = 0; k < codes.size(); ++k) {
    const char c = codes[k];
    if (c == '%') ++percents;
    if (point != std::string::npos && k > point && (c == '0' || c == '#' || c == '?')) ++decimals;
    if (c == ',' && IsScalingComma(codes, k)) ++thousands;
  }
  const double shown = std::fabs(x) * std::pow(100.0, percents) / std::pow(1000.0, thousands) *
                       std::pow(10.0, decimals);
  return shown < 0.5;
}

bool FigureWithinRounding(double x, double magnitude) {
  // Each value is within half a spacing of its decimal, and a spacing of a value up to M is
  // at most epsilon M; so a mean is within one epsilon M of the mean of the decimals (half
  // from the values, half from its own rounding), and a difference of two means, or of a
  // mean and a typed mean, within two (the subtraction of two close figures is exact). 2^-51
  // is two epsilon; the magnitude is scaled down, so that one near the largest double does
  // not overflow.
  return std::isfinite(x) && std::fabs(x) <= 0x1p-51 * std::fabs(magnitude);
}

CStr RoundingFormat(const CStr& format, double x) {
  if (x >= 0) return format;
  // The first section ends at the first ";" that is a code (not quoted, escaped or bracketed).
  int32_t end = format.GetLength();
  WalkFormatCodes(format, [&](char c, const CStr&, int32_t at) {
    if (c == ';' && at < end) end = at;
  });
  const CStr first = format.Left(end);
  return first + ";" + first;
}

CStr AddDecimals(const CStr& format, int32_t n) {
  if (n <= 0) return format;
  CStr source = strcasecmp(format.c_str(), "General") == 0 ? CStr("0.00") : format;
  const CStr zeros = CStr(std::string(static_cast<size_t>(n), '0').c_str());
  CStr out;
  int32_t start = 0;
  while (start <= source.GetLength()) {
    int32_t end = start;
    bool bracket = false, quoted = false;
    while (end < source.GetLength() && (bracket || quoted || source[end] != ';')) {
      if (!quoted && source[end] == '[') bracket = true;
      if (bracket && source[end] == ']') bracket = false;
      if (!bracket && source[end] == '"') quoted = !quoted;
      ++end;
    }
    const CStr section = source.Mid(start, end - start);
    // The insertion point: after a ".", before an "E", else after the last digit
    // placeholder; the section's end when it has none.
    int32_t insert = -1;
    bool afterPoint = false;
    bool inBracket = false, inQuote = false;
    for (int32_t k = 0; k < section.GetLength(); ++k) {
      const char c = section[k];
      if (!inQuote && c == '[') inBracket = true;
      if (inBracket) {
        if (c == ']') inBracket = false;
        continue;
      }
      if (c == '"') inQuote = !inQuote;
      if (inQuote) continue;
      if (c == '.') {
        insert = k + 1;
        afterPoint = true;
        break;
      }
      if (c == 'E' || c == 'e') {
        if (insert < 0) insert = k;
        break;
      }
      if (c == '#' || c == '0' || c == '?') insert = k + 1;
    }
    if (afterPoint) {
      // After the point's own digits, so that 0.0 becomes 0.00.
      while (insert < section.GetLength() &&
             (section[insert] == '0' || section[insert] == '#' || section[insert] == '?'))
        ++insert;
    }
    if (insert < 0) insert = section.GetLength();
    const bool pointBefore = insert > 0 && (afterPoint || section[insert - 1] == '.');
    out += section.Left(insert) + (pointBefore ? zeros : "." + zeros) + section.Mid(insert);
    if (end >= source.GetLength()) break;
    out += ";";
    start = end + 1;
  }
  return out;
}

// ---- contingency tables --------------------------------------------------------------------

namespace {

// The text of a factor level: its category's label, or its value when it has none.
XlOper LevelText(const Criteria::SplitBy* factor, int32_t level) {
  XlOper out;
  const Category* category = factor != nullptr && level < factor->GetSelectedCount() ? factor->GetGroup(level)
                                                                                     : nullptr;
  if (category == nullptr)
    out.SetString("");
  else if (category->GetLabel().IsEmpty())
    out.SetNumber(category->GetValue());
  else
    out.SetString(category->GetLabel());
  return out;
}

}  // namespace

void ReportExcel::WriteContingencyTable(const XlRef& range, ContingencyTable* table, bool secondValue) {
  if (table == nullptr) return;
  table->CountCells();
  const Criteria::SplitBy* rowFactor = table->GetRowFactor();
  const Criteria::SplitBy* columnFactor = table->GetColumnFactor();
  // As the user chose and reads the table: a sheet row (two with the second values) per
  // level of the row factor, a sheet column per level of the column factor, the cells read
  // in the table's order.
  const int32_t levels = table->GetRowCount();
  const int32_t columnLevels = table->GetColumnCount();
  const int32_t per = secondValue ? 2 : 1;
  const bool byColumns = columnFactor != nullptr;
  const int32_t rows = 1 + levels * per + 1;
  const int32_t columns = 1 + columnLevels + (byColumns ? 1 : 0);
  const XlRect area = range.GetArea(0);
  if (static_cast<int32_t>(area.colFirst) + columns - 1 > kXlLastColumn) return;
  if (secondValue) table->GetExpected();
  const CStr total("Total");

  auto cells = [&](int32_t row, int32_t column, int32_t rowCount, int32_t columnCount) {
    XlRect part;
    part.SetOffsetSized(area, row, column, rowCount, columnCount);
    return XlRef(part, m_sheet);
  };
  XlOper block;
  block.Resize(rows, 1);
  auto element = [&](int32_t k) -> XlOper& { return static_cast<XlOper&>(block.Element(k)); };
  for (int32_t k = 0; k < rows; ++k) element(k).Free();  // empty cells
  auto writeColumn = [&](int32_t column) {
    XlRef cursor = cells(0, column, rows, 1);
    WriteBlock(cursor, block, rows, nullptr);
    for (int32_t k = 0; k < rows; ++k) element(k).Free();
  };

  // The first column: the row factor's levels, then "Total".
  for (int32_t r = 0; r < levels; ++r) element(1 + r * per) = LevelText(rowFactor, r);
  element(rows - 1).SetString(total);
  writeColumn(0);
  // A column per level of the column factor ("Total" for the one column of a table of one
  // factor): its counts (and second values), its total.
  for (int32_t c = 0; c < columnLevels; ++c) {
    if (byColumns)
      element(0) = LevelText(columnFactor, c);
    else
      element(0).SetString(total);
    for (int32_t r = 0; r < levels; ++r) {
      const int32_t cell = c + columnLevels * r;
      element(1 + r * per).SetNumber(table->GetCount(cell));
      if (secondValue) element(2 + r * per).SetNumber(table->GetExpectedAt(cell));
    }
    element(rows - 1).SetNumber(table->GetColumnTotals()[c]);
    writeColumn(1 + c);
  }
  // The totals column of a table of two factors.
  if (byColumns) {
    element(0).SetString(total);
    for (int32_t r = 0; r < levels; ++r) element(1 + r * per).SetNumber(table->GetRowTotals()[r]);
    element(rows - 1).SetNumber(table->GetGrandTotal());
    writeColumn(columns - 1);
  }

  // Texts around the table.
  const bool roomAbove = area.rwFirst > 0;
  if (rowFactor != nullptr) cells(0, 0, 1, 1).SetValue(XlOper(rowFactor->GetName() + " "));
  Variable* weights = table->GetWeights();
  if (roomAbove && weights != nullptr && weights->GetSource() != nullptr && !weights->GetSource()->IsAutoName())
    cells(-1, 0, 1, 1).SetValue(XlOper(weights->GetName() + " "));
  if (roomAbove && byColumns) cells(-1, 1, 1, 1).SetValue(XlOper(columnFactor->GetName()));

  // Formats: headings small and bold in colour 11, the level labels plain, the totals
  // bold; a medium line under the headings and right of the first column; hairlines
  // between the level columns and around the second values.
  const int32_t top = roomAbove ? -1 : 0;
  const int32_t headingRows = roomAbove ? 2 : 1;
  XlFont heading;
  heading.size = 9;
  heading.bold = 1;
  heading.colour = 11;
  cells(top, 0, headingRows, columns).SetFont(heading);
  cells(0, 0, rows, 1).SetFont(heading);
  XlFont plain;
  plain.bold = 0;
  XlFont bold;
  bold.bold = 1;
  for (int32_t r = 0; r < levels; ++r) cells(1 + r * per, 0, 1, 1).SetFont(plain);
  if (byColumns) cells(0, 1, 1, columnLevels).SetFont(plain);
  cells(rows - 1, 0, 1, columns).SetFont(bold);
  if (byColumns) cells(0, columns - 1, rows, 1).SetFont(bold);
  cells(top, 0, headingRows, columns).SetAlignment(3);
  cells(0, 0, rows, 1).SetAlignment(4);
  // The column factor's name centred across the level columns, over the centring above.
  if (roomAbove && byColumns) cells(-1, 1, 1, columnLevels).SetAlignment(7);
  const XlBorder medium{2, 1}, hairline{7, 1};
  cells(0, 0, 1, columns).SetBorder(kXlBorderBottom, medium);
  cells(0, 0, rows, 1).SetBorder(kXlBorderRight, medium);
  cells(1, 1, rows - 1, columns - 1).SetNumberFormat("0");
  if (secondValue) {
    for (int32_t r = 0; r < levels; ++r) {
      cells(2 + r * per, 1, 1, columnLevels).SetNumberFormat("(0.0)");
      cells(2 + r * per, 1, 1, columnLevels).SetBorder(kXlBorderBottom, hairline);
    }
  }
  for (int32_t c = 1; c <= columnLevels; ++c) cells(0, c, rows, 1).SetBorder(kXlBorderRight, hairline);
  cells(rows - 1, 0, 1, columns).SetBorder(kXlBorderTop, hairline);
}
