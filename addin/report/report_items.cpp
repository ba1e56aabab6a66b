// The item tree of a report: one item per result field, tied to the template's marker
// names ("__sm_RR_..." values to the right, "__sm_SR_..." values below).
#include <cstdio>
#include <cstring>

#include "report/report.h"
#include "xll/xlcall_layer.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject

namespace {

constexpr size_t kItemStep = 16;

// Appends "_" and the label in lowercase hex to the parent's path: parent "P" with label 26 gives
// "P_1a"; a negative label goes through unsigned, so -1 gives "P_ffffffff".
CStr HexPath(const CStr& parent, int32_t label) {
  char part[16];
  std::snprintf(part, sizeof part, "_%x", static_cast<unsigned>(label));
  return parent + part;
}

}  // namespace

// ---- ReportItem ----------------------------------------------------------------------------

void ReportItem::Init(const Results::Field* descriptor, const XlSheet& sheet, const CStr& markerName, int32_t depth,
                      bool chartContext, bool merged) {
  item.flags = 0;
  field = descriptor;
  test = nullptr;
  // The marker is zeroed first so that the copy below, which does not bring a terminator, still
  // ends in one.
  std::memset(marker, 0, sizeof marker);
  // A path too deep for the record would name another field's marker: such an item
  // keeps no marker and is not shown.
  if (markerName.GetLength() < kMarkerSize) std::memcpy(marker, markerName.c_str(), markerName.GetLength());

  // Hidden style wins over merged, merged over the rest; a plain field outside any chart is
  // ranged, and anything in or of a chart is chart content.
  uint32_t kind = 0;
  const uint32_t style = descriptor != nullptr ? descriptor->GetStyle() : 0;
  const bool chartOrSeries = (style & (kStyleChart | kStyleSeries)) != 0;
  if (style & kStyleHidden) {
    kind = kItemContext;
  } else if (merged) {
    kind = kItemMerged;
  } else if (!chartContext && !chartOrSeries) {
    kind = kItemRanged | kItemPlainOrChart;
  } else {
    kind = chartOrSeries ? (kItemChartContent | kItemPlainOrChart) : kItemChartContent;
  }
  item.flags = kind | kItemReport;
  item.SetLevel(depth);
  // A ranged or merged item whose marker does not resolve to a reference on the sheet is switched
  // to the S form.
  if ((kind & (kItemRanged | kItemMerged)) && marker[0] != '\0' && !Marker(sheet).IsReference()) SetChecked(true);
}

void ReportItem::SetChecked(bool sForm) {
  // The marker's kind letter and the kItemSForm flag are changed together so that they agree; a
  // marker too short to hold the letter keeps only the flag.
  if (std::strlen(marker) > static_cast<size_t>(kHiddenKindIndex)) marker[kHiddenKindIndex] = sForm ? 'S' : 'R';
  item.flags = sForm ? (item.flags | kItemSForm) : (item.flags & ~kItemSForm);
}

// Chart content counts as shown without a marker; any other item needs its marker to resolve on
// the sheet.
bool ReportItem::IsShown(const XlSheet& sheet) const {
  if (IsChartContent()) return true;
  if (marker[0] == '\0') return false;
  return Marker(sheet).IsReference();
}

// The extent comes from the field, swapped for the R form; a zero or negative side becomes 2, and
// a note adds a column. Extent 3×1 in R form gives one row of 3 cells starting one column right of
// the marker, or 4 cells with a note.
bool ReportItem::GetRange(const XlSheet& sheet, XlRef& out) const {
  XlOper reference;
  if (marker[0] == '\0' || !Marker(sheet).GetReference(reference)) return false;
  XlRef cell(std::move(reference));
  int32_t rows = 0, columns = 0;
  Results::FieldExtent(*field, rows, columns);
  if (!IsSForm()) std::swap(rows, columns);
  if (rows <= 0) rows = 2;
  if (columns <= 0) columns = 2;
  if (field->GetStyle() & kStyleNote) ++columns;
  const XlRect marked = cell.GetArea(0);
  XlRect area;
  area.SetOffsetSized(marked, IsSForm() ? 1 : 0, IsSForm() ? 0 : 1, rows, columns);
  out = XlRef(area, sheet);
  return true;
}

XlName ReportItem::GetRangeName(const XlSheet& sheet) const {
  XlName name;
  Marker(sheet).WithKind(name, 'Q');
  return name;
}

Results* ReportItem::GetResults(Results* parent) const {
  // The header field maps to the shared header, a field-less item (a test's root) to its test's
  // results, and any other field to its place inside the parent.
  if (field == &ReportHeaderField()) return &theReportHeader;
  if (field == nullptr) return test != nullptr ? test->GetTest() : nullptr;
  if (parent == nullptr) return nullptr;
  // A nested record's Results part is its first base, at the member's address.
  return static_cast<Results*>(parent->FieldAddress(*field));
}

CStr ReportItem::GetLabel() const {
  if (field == nullptr) return test != nullptr ? test->GetText() : CStr();
  return field->GetText();
}

// ---- ReportExcel: construction and the tree --------------------------------------------------

ReportExcel::ReportExcel(const XlSheet& sheet, bool defer)
    : ControlListData(&m_items, sizeof(ReportItem)), m_sheet(sheet) {
  // With defer set, no tests are loaded here; Update loads them when it finds none.
  if (!defer) LoadTests(false);
}

ReportExcel::~ReportExcel() {
  CloseOpenedWorkbooks();
  m_items.RemoveAll();
}

bool ReportExcel::GetItemText(int32_t item, int32_t column, CStr& out) {
  (void)column;
  // An index out of range yields an empty label, and the call still succeeds.
  out = item < 0 || item >= GetItemCount() ? CStr() : Item(item).GetLabel();
  return true;
}

void ReportExcel::AddItems(const Results::Field* field, const CStr& parentPath, int32_t depth, bool insideChart,
                           int32_t parentItem) {
  if (field == nullptr) return;
  const uint32_t style = field->GetStyle();
  const bool chartOrSeries = (style & (kStyleChart | kStyleSeries)) != 0;
  // A merged field takes no path segment of its own: it reuses the parent's path and marks the
  // parent as ranged with merged content.
  const bool merged = (style & kStyleMerged) && !chartOrSeries && !insideChart;
  CStr path = parentPath;
  if (merged) {
    if (parentItem >= 0) Item(parentItem).item.flags |= kItemRanged | kItemHasMerged;
  } else {
    path = HexPath(parentPath, field->GetLabel());
  }
  const bool chartContext = insideChart || chartOrSeries;
  ReportItem* added = static_cast<ReportItem*>(m_items.Add(sizeof(ReportItem), kItemStep));
  added->Init(field, m_sheet, path, depth, chartContext, merged);
  // A merged item shares its parent's marker, in the form the parent took.
  if (merged && parentItem >= 0 && Item(parentItem).IsSForm()) Item(GetItemCount() - 1).SetChecked(true);
  // The index of the item just added, which its children are given as their parent.
  const int32_t self = GetItemCount() - 1;

  // A series descends only into its X and Y fields; its nested list is not read.
  if (style & kStyleSeries) {
    AddItems(field->GetX(), path, depth + 1, true, self);
    AddItems(field->GetY(), path, depth + 1, true, self);
    return;
  }
  const Results::Field* const* nested = field->GetNested();
  if (nested == nullptr) return;
  // The nested list ends at a null entry.
  for (; *nested != nullptr; ++nested) AddItems(*nested, path, depth + 1, chartContext, self);
}

void ReportExcel::AddTest(LoadedTest* test, bool withoutItems) {
  m_tests.Add(test);
  if (!withoutItems && test->GetTest() != nullptr) {
    ReportItem* root = static_cast<ReportItem*>(m_items.Add(sizeof(ReportItem), kItemStep));
    std::memset(root, 0, sizeof(ReportItem));
    // Each test gets a zeroed heading item with no field, so its label and results come from the
    // test itself; its fields' paths start from the sheet's 'R' name.
    root->item.flags = kItemReport | ControlListData::Item::kHeading;
    root->item.SetImage(4);
    root->test = test;
    const Results::Field* const* fields = test->GetTest()->GetFields();
    for (; fields != nullptr && *fields != nullptr; ++fields)
      AddItems(*fields, XlName(m_sheet, 'R', 0).GetName(), 1, false, -1);
  }
}
