// Report charts: a chart's series data written into hidden names that the template's
// embedded chart refers to, then the chart's titles and scales, or a text box in its
// place when a series had more points than a chart may show.
//
// Names on an item's path, by kind letter (value forms): 'Z' the data as a column
// array, 'M' its {minimum; maximum}, 'Q' the link "='Sheet'!__sm_ZV_..." that a chart
// series refers to. The data of one variable is written once per run, under a 'Q' name
// keyed by the variable's number in this run, and linked from every item that shows it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/categories.h"
#include "data/value.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "numerics/numeric_utils.h"
#include "report/report.h"
#include "stats/chart_data.h"
#include "xll/xlcall_layer.h"
#include "xll/xlchart.h"
#include "xll/xlstatus.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject

bool theChartPointsExceeded = false;

namespace {

constexpr uint32_t IDS_TOO_MANY_POINTS = 136;
constexpr double kLargest = 1.7976931348623157e308;
constexpr uint32_t kStyleSpansAxis = 0x1000;  // data across the whole axis: clamped to it
constexpr uint32_t kStyleKeepSpan = 0x2000;   // ... and left as they are
constexpr int32_t kValueAxis = 1;             // y
constexpr int32_t kCategoryAxis = 2;          // x

XlOper Num(double x) { return XlOper::FromNumber(x); }

void DestroyChartHandle(XlChart* handle) { delete handle; }

// A number whose exponent bits are all ones: missing or infinite.
bool IsSpecial(double x) { return !std::isfinite(x) || IsMissing(x); }

// The data item of a series item at offset 0 (x) or 1 (y); -1 when there is none.
int32_t DataItem(ReportExcel& report, int32_t series, int32_t offset) {
  int32_t child = report.GetFirstChild(series);
  if (child >= 0 && offset == 1) child = report.GetNextSibling(child);
  return child;
}

XlName WithKind(const XlName& name, char kind) {
  XlName out;
  name.WithKind(out, kind);
  return out;
}

XlName ValueTwin(const XlName& name) {
  XlName out;
  name.GetValueTwin(out);
  return out;
}

}  // namespace

void DefineChartDataNames(const XlName& itemName, const XlName& dataName) {
  const XlName data = ValueTwin(WithKind(dataName, 'Z'));
  WithKind(itemName, 'Q').SetValueText("=" + data.GetRefText(false), true);
  // The data's own 'M' name is written with its values.
  if (itemName.GetName() != dataName.GetName())
    WithKind(itemName, 'M').SetValueText("=" + ValueTwin(WithKind(dataName, 'M')).GetRefText(false), true);
}

// ---- chart data ----------------------------------------------------------------------------

void ReportExcel::WriteChartData(const XlName& rangeName, Results* results, const Results::Field& field,
                                 int32_t item) {
  CValue value;
  results->FieldValue(field, value);
  // A single variable object; an array of objects (a bar chart's categories) holds no
  // object pointer of its own and is written element by element below.
  Variable* variable = value.IsObjectOfType(Variable::TypeTag()) ? static_cast<Variable*>(value.GetObject())
                                                                 : nullptr;
  // Where the data go: a variable's under a name of its own, shared by every item that
  // shows it; other data under the item's name, unless an item of the same descriptor
  // wrote them already in this chart.
  XlName target = rangeName;
  if (variable != nullptr) {
    XlName shared;
    const auto key = m_chartVariables.try_emplace(variable, static_cast<uint32_t>(m_chartVariables.size())).first;
    shared.SetHidden(m_sheet, XlName(m_sheet, 'Q', -1).GetName() + CStr::Format("v%x", key->second));
    if (shared.ExistsHidden()) {
      DefineChartDataNames(rangeName, shared);
      return;
    }
    target = shared;
  } else {
    const auto mark = m_fieldMarks.find(&field);
    if (mark != m_fieldMarks.end()) {
      DefineChartDataNames(rangeName, Item(mark->second).GetRangeName(m_sheet));
      return;
    }
    m_fieldMarks[&field] = item;
  }

  const int32_t base = value.GetBase();
  const int32_t count = variable != nullptr ? variable->GetCount() : (value.IsArray() ? value.GetCount() : 1);
  std::vector<double> column;
  if (variable != nullptr && count > 0) {
    column.resize(static_cast<size_t>(count));
    variable->CopyValues(column.data(), 0, count);
  }
  XlOper block;
  block.Resize(std::clamp(count, 1, kChartPointLimit), 1);
  int32_t n = 0;
  double minimum = kLargest, maximum = -kLargest;
  for (int32_t k = 0; k < count && base != TypeEmpty; ++k) {
    XlOper cell;
    const bool kept = variable != nullptr ? (cell.SetNumber(column[static_cast<size_t>(k)]), true)
                                          : ResultElementValue(base, value.ElementPtr(k), cell);
    if (!kept) continue;
    if (n == kChartPointLimit) {
      // More points than a chart may show: nothing of them is written, and the chart
      // becomes a text box.
      theChartPointsExceeded = true;
      return;
    }
    if (cell.IsNumber()) {
      const double x = cell.val.num;
      if (IsSpecial(x)) {
        cell.SetNA();  // the chart skips the point
      } else {
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
      }
    }
    static_cast<XlOper&>(block.Element(n++)) = std::move(cell);
  }

  if (n == 0) {
    // No values: no data names, so the series leaves the chart.
    const XlName q = WithKind(rangeName, 'Q');
    q.Delete();
    ValueTwin(q).Delete();
    return;
  }
  XlOper data;
  data.Resize(n, 1);
  for (int32_t k = 0; k < n; ++k)
    static_cast<XlOper&>(data.Element(k)).CopyFrom(static_cast<const XlOper&>(block.Element(k)));
  WithKind(target, 'Z').SetValues(data, true);
  DefineChartDataNames(target, target);
  XlOper range;
  range.Resize(2, 1);
  static_cast<XlOper&>(range.Element(0)).SetNumber(minimum);
  static_cast<XlOper&>(range.Element(1)).SetNumber(maximum);
  WithKind(target, 'M').SetValues(range, true);
  if (target.GetName() != rangeName.GetName()) DefineChartDataNames(rangeName, target);
}

void ReportExcel::ResetFieldMarks(int32_t first) {
  for (int32_t i = first; i >= 0; i = GetNextSibling(i)) {
    m_fieldMarks.erase(Item(i).field);
    const int32_t child = GetFirstChild(i);
    if (child >= 0) ResetFieldMarks(child);
  }
}

// ---- the chart -----------------------------------------------------------------------------

void ReportExcel::WriteChart(int32_t item, Chart* chart, Variables* context) {
  const int32_t first = GetFirstChild(item);
  if (chart == nullptr || first < 0) return;
  try {
    const Results::Field& field = *Item(item).field;
    chart->SetHandle(new XlChart(m_sheet, field.GetLabel()), &DestroyChartHandle);
    theChartPointsExceeded = false;
    m_emptySeries.clear();
    WriteItems(chart, first, context, chart);
    XlCheckCancelKey();
    if (theChartPointsExceeded) {
      ReplaceChartByTextBox(*chart);
      return;
    }
    // From the highest number down: deleting a series renumbers the ones after it.
    std::sort(m_emptySeries.begin(), m_emptySeries.end(), std::greater<int32_t>());
    for (const int32_t series : m_emptySeries) chart->GetHandle()->DeleteSeries(series);
    m_emptySeries.clear();
    ScaleChart(item, *chart);
  } catch (CException* e) {
    // The chart keeps the state it reached; the rest of the report is written.
    e->Delete();
  }
}

// ---- chart places ---------------------------------------------------------------------------

namespace {

// The chart items of the tree: their field's label is the chart object's number.
bool IsChartItem(const ReportItem& item) {
  return item.field != nullptr && (item.field->GetStyle() & kStyleChart) && item.marker[0] != '\0';
}

XlName AnchorName(const XlSheet& sheet, const ReportItem& item) { return WithKind(item.Marker(sheet), 'P'); }

// The cell under the object's top-left corner (GET.OBJECT 4 answers it as R1C1 text).
XlRef ObjectTopLeft(int32_t objectNumber) {
  return XlCallRef(xlfGetObject, Num(4), XlOper(CStr::Format("%ld", static_cast<long>(objectNumber))));
}

}  // namespace

void ReportExcel::AnchorCharts() {
  XlWindowGuard guard(m_sheet, false);
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    const ReportItem& item = Item(i);
    if (!IsChartItem(item)) continue;
    try {
      AnchorName(m_sheet, item).Define(ObjectTopLeft(item.field->GetLabel()), false);
    } catch (CException* e) {
      // A template without this chart: nothing to place.
      e->Delete();
    }
  }
}

void ReportExcel::PlaceCharts() {
  XlWindowGuard guard(m_sheet, false);
  // The charts with rows inserted above them: where they are, where they belong.
  struct Place {
    int32_t number;
    XlRef anchor;
    XlRect now;
    int32_t lastColumn;
  };
  std::vector<Place> below;
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    const ReportItem& item = Item(i);
    if (!IsChartItem(item)) continue;
    try {
      XlOper reference;
      // The anchor's rows deleted: the chart stays.
      if (!AnchorName(m_sheet, item).GetReference(reference)) continue;
      Place place{item.field->GetLabel(), XlRef(std::move(reference)), XlRect(), 0};
      // A chart replaced by a text box is gone: GET.OBJECT fails and nothing moves.
      const XlOper object(CStr::Format("%ld", static_cast<long>(place.number)));
      place.now = ObjectTopLeft(place.number).GetArea(0);
      // Only down: rows deleted above a chart leave it where the template put it.
      if (place.anchor.GetArea(0).rwFirst <= place.now.rwFirst) continue;
      // The columns it spans: up to the cell under its bottom-right corner, that cell's
      // column left out when the corner lies on its left edge.
      const XlRect corner = XlCallRef(xlfGetObject, Num(7), object).GetArea(0);
      place.lastColumn = corner.colFirst > place.now.colFirst && XlCallNumber(xlfGetObject, Num(8), object) == 0
                             ? corner.colFirst - 1
                             : corner.colFirst;
      below.push_back(std::move(place));
    } catch (CException* e) {
      e->Delete();
    }
  }
  if (below.empty()) return;

  // The charts move only when one of them would cover cells written above its place in
  // the template, and then all of them with the rows, so that they keep their layout; a
  // report whose charts have room left keeps them where the template put them.
  bool covers = false;
  for (int32_t j = 0; j < GetItemCount() && !covers; ++j) {
    const ReportItem& other = Item(j);
    if (other.field == nullptr || other.IsChartContent() || !(other.Kind() & (kItemRanged | kItemMerged))) continue;
    try {
      XlOper range;
      if (!other.GetRangeName(m_sheet).GetReference(range)) continue;
      const XlRect cells = XlRef(std::move(range)).GetArea(0);
      for (const Place& place : below) {
        const XlRect wanted = place.anchor.GetArea(0);
        if (cells.rwFirst < wanted.rwFirst && cells.rwLast >= place.now.rwFirst &&
            cells.colFirst <= place.lastColumn && cells.colLast >= place.now.colFirst)
          covers = true;
      }
    } catch (CException* e) {
      e->Delete();
    }
  }
  if (!covers) return;
  for (const Place& place : below) {
    try {
      const XlChart chart(m_sheet, place.number);
      if (chart.SelectItem(chart.GetObjectName(), false)) XlCall(xlcFormatMove, Num(0), Num(0), place.anchor);
    } catch (CException* e) {
      e->Delete();
    }
  }
}

void ReportExcel::ReplaceChartByTextBox(Chart& chart) {
  const XlChart& handle = *chart.GetHandle();
  {
    XlWindowGuard guard(m_sheet, false);
    const XlOper object(handle.GetObjectName());
    handle.SelectItem(handle.GetObjectName(), false);
    // Where the chart lies: its corners' cells and their offsets in points.
    const XlRef topLeft = XlCallRef(xlfGetObject, Num(4), object);
    const double left = XlCallNumber(xlfGetObject, Num(5), object);
    const double top = XlCallNumber(xlfGetObject, Num(6), object);
    const XlRef bottomRight = XlCallRef(xlfGetObject, Num(7), object);
    const double right = XlCallNumber(xlfGetObject, Num(8), object);
    const double bottom = XlCallNumber(xlfGetObject, Num(9), object);
    XlCall(xlcCreateObject, Num(6), topLeft, Num(left), Num(top), bottomRight, Num(right), Num(bottom),
           XlOper(CStr::Load(IDS_TOO_MANY_POINTS)));
    // The new text box is selected: no border, its text centred both ways.
    XlCall(xlcPatterns, Num(2));
    XlCall(xlcFormatText, Num(2), Num(2));
  }
  handle.Delete();
  chart.SetHandle(nullptr, nullptr);
}

void ReportExcel::ScaleChart(int32_t item, Chart& chart) {
  const XlChart& handle = *chart.GetHandle();
  XlWindowGuard guard(handle);
  CStr xTitle, yTitle;
  chart.AxisTitles(xTitle, yTitle);
  const bool clear = chart.EmptyTitlesClear();
  if (clear || !yTitle.IsEmpty()) handle.SetAxisTitle(kValueAxis, yTitle.c_str());
  if (clear || !xTitle.IsEmpty()) handle.SetAxisTitle(kCategoryAxis, xTitle.c_str());

  // Series items from the chart's second child on.
  const int32_t series = GetNextSibling(GetFirstChild(item));
  double yLow = kLargest, yHigh = -kLargest, xLow = kLargest, xHigh = -kLargest;
  bool yFound = false, xFound = false;
  if (!chart.leaveYAxis) {
    if (!IsMissing(chart.yMinimum) && !IsMissing(chart.yMaximum)) {
      yLow = chart.yMinimum;
      yHigh = chart.yMaximum;
      yFound = true;
    } else {
      yFound = FindDataRange(chart.keepYBounds != 0, series, 1, yLow, yHigh);
    }
  }
  if (!chart.leaveXAxis) {
    // A bound given alone would reach SCALE as no number: both, or the data's.
    if (!IsMissing(chart.xMinimum) && !IsMissing(chart.xMaximum)) {
      xLow = chart.xMinimum;
      xHigh = chart.xMaximum;
      xFound = true;
    } else {
      xFound = FindDataRange(false, series, 0, xLow, xHigh);
    }
  }
  bool scaleX = xFound && !chart.leaveXAxis;
  bool scaleY = yFound && !chart.leaveYAxis;
  if (chart.sameScale) {
    // One scale over the axes that have data; none keeps Excel's scales.
    scaleX = scaleY = xFound || yFound;
    if (scaleX) {
      double low = std::min(xFound ? xLow : kLargest, yFound ? yLow : kLargest);
      double high = std::max(xFound ? xHigh : -kLargest, yFound ? yHigh : -kLargest);
      // Bounds within 1e-10 of a multiple of the step stay on it.
      low += std::max(low, 1.0) * 1e-10;
      high -= std::max(high, 1.0) * 1e-10;
      NiceAxisRange(low, high, false);
      xLow = yLow = low;
      xHigh = yHigh = high;
    }
  }
  if (scaleX) {
    ClampChartData(series, 0, xLow, xHigh);
    handle.SetAxisScale(kCategoryAxis, xLow, xHigh, theMissingValue, true);
    chart.xMinimum = xLow;
    chart.xMaximum = xHigh;
  }
  if (scaleY) {
    ClampChartData(series, 1, yLow, yHigh);
    handle.SetAxisScale(kValueAxis, yLow, yHigh, chart.yMajorUnit, true);
    chart.yMinimum = yLow;
    chart.yMaximum = yHigh;
  }
  Test* test = GetTestCount() > 0 ? GetLoadedTest(0)->GetTest() : nullptr;
  if (test != nullptr) test->OnChartScaled(&chart);
}

bool ReportExcel::FindDataRange(bool exact, int32_t firstSeries, int32_t offset, double& minimum, double& maximum) {
  minimum = kLargest;
  maximum = -kLargest;
  bool found = false;
  for (int32_t i = firstSeries; i >= 0; i = GetNextSibling(i)) {
    const int32_t data = DataItem(*this, i, offset);
    if (data < 0 || Item(data).field == nullptr || (Item(data).field->GetStyle() & kStyleSpansAxis)) continue;
    XlOper range;
    if (!WithKind(Item(data).GetRangeName(m_sheet), 'M').GetValues(range, 2)) continue;
    const XlOper& low = static_cast<const XlOper&>(range.Element(0));
    const XlOper& high = static_cast<const XlOper&>(range.Element(1));
    if (!low.IsNumber() || !high.IsNumber()) continue;
    found = true;
    minimum = std::min(minimum, low.val.num);
    maximum = std::max(maximum, high.val.num);
  }
  // Data that were all missing leave the range empty: no step to round to.
  return NiceAxisRange(minimum, maximum, exact) && found;
}

void ReportExcel::ClampChartData(int32_t firstSeries, int32_t offset, double minimum, double maximum) {
  for (int32_t i = firstSeries; i >= 0; i = GetNextSibling(i)) {
    const int32_t data = DataItem(*this, i, offset);
    if (data < 0 || Item(data).field == nullptr) continue;
    const uint32_t style = Item(data).field->GetStyle();
    if (!(style & kStyleSpansAxis) || (style & kStyleKeepSpan)) continue;
    const XlName name = Item(data).GetRangeName(m_sheet);
    XlOper range;
    if (!WithKind(name, 'M').GetValues(range, 2)) continue;
    // The data array the item's link refers to: the name after "!" in its definition.
    CStr definition;
    if (!name.GetValueText(definition)) continue;
    const int32_t bang = definition.ReverseFind('!');
    if (bang < 0) continue;
    XlName array(m_sheet, definition.Mid(bang + 1));
    XlOper values;
    if (!array.GetValues(values, 1)) continue;
    for (int32_t k = 0; k < values.GetElementCount(); ++k) {
      XlOper& element = static_cast<XlOper&>(values.Element(k));
      if (element.IsNumber()) element.SetNumber(std::clamp(element.val.num, minimum, maximum));
    }
    array.SetValues(values, true);
  }
}

// ---- axis ranges ----------------------------------------------------------------------------

bool NiceAxisRange(double& minimum, double& maximum, bool exact) {
  // A range that is not finite (an axis whose data gave no bounds starts from
  // -1.8e308 and 1.8e308) has no step: the axis keeps Excel's own scale.
  const double range = std::fabs(maximum - minimum);
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(range)) return false;
  const int32_t k = range > 0 ? static_cast<int32_t>(std::trunc(std::log10(range))) : 0;
  const double power = std::pow(10.0, k);
  const double r = range / power;
  double step = range;
  if (r <= 1)
    step = power * 0.1;
  else if (r <= 2)
    step = power * 0.2;
  else if (r <= 5)
    step = power * 0.5;
  else if (r <= 10)
    step = power;
  if (!(exact && std::fmod(minimum, step) == 0)) minimum -= step;
  if (!(exact && std::fmod(maximum, step) == 0)) maximum += step;
  // Adding 0 turns a bound rounded to -0 into 0, which the axis shows as "0", not "-0".
  minimum = RoundUpToMultiple(minimum, step) + 0.0;
  maximum = RoundDownToMultiple(maximum, step) + 0.0;
  return true;
}
