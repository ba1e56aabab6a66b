// Embedded charts: selecting their items and applying Excel's chart commands to them.
#include "xll/xlchart.h"

#include <cmath>

#include "framework/exception.h"
#include "xll/xlcall_layer.h"

namespace {

XlOper Number(double value) { return XlOper::FromNumber(value); }

// A value that Excel takes, or an omitted argument for one that is not finite.
const XlOper* FiniteOrOmitted(const XlOper& value) { return std::isfinite(value.val.num) ? &value : nullptr; }

}  // namespace

XlChart::XlChart(const XlSheet& sheet, int32_t objectNumber) : m_sheet(sheet) {
  XlWindowGuard guard(sheet, false);
  XlCallNumber(xlfGetObject, Number(1), Number(objectNumber));
  m_objectName = CStr::Format("%ld", static_cast<long>(objectNumber));
}

CStr XlChart::GetWindowTitle() const {
  return CStr::Format("%s %s", m_sheet.GetFullName().c_str(), m_objectName.c_str());
}

bool XlChart::SelectItem(const char* item, bool singlePoint) const {
  try {
    if (singlePoint)
      XlCall(xlcSelect, XlOper(item), XlOper::True);
    else
      XlCall(xlcSelect, XlOper(item));
  } catch (CException* e) {
    // Excel refuses to select an item the chart lacks.
    e->Delete();
    return false;
  }
  return true;
}

void XlChart::DeleteSeries(int32_t series) const {
  XlWindowGuard guard(*this);
  if (SelectItem(CStr::Format("S%ld", static_cast<long>(series)), false)) XlCall(xlcClear, Number(1));
}

void XlChart::PatternPoints(int32_t series, int32_t step) const {
  // Step 0 would select point 1 for ever, a negative step points that never exist.
  if (step < 1) return;
  XlWindowGuard guard(*this);
  // Counted in 64 bits: the point after the last one a series can have ends the loop
  // rather than wrapping round.
  for (int64_t point = int64_t(step) + 1; point <= INT32_MAX; point += step) {
    CStr item = CStr::Format("S%ldP%ld", static_cast<long>(series), static_cast<long>(point));
    if (!SelectItem(item, true)) break;
    XlCall(xlcPatterns, Number(2));
  }
}

void XlChart::SetAxisTitle(int32_t axis, const char* text) const {
  XlWindowGuard guard(*this);
  if (SelectItem(CStr::Format("Text Axis %d", static_cast<int>(axis)), false)) XlCall(xlcFormula, XlOper(text));
}

void XlChart::SetAxisScale(int32_t axis, double minimum, double maximum, double majorUnit, bool cross) const {
  XlWindowGuard guard(*this);
  ScaleAxis(axis, minimum, maximum, majorUnit, cross);
  ScaleAxis(axis + 2, minimum, maximum, majorUnit, cross);
}

void XlChart::ScaleAxis(int32_t axis, double minimum, double maximum, double majorUnit, bool cross) const {
  XlWindowGuard guard(*this);
  if (!SelectItem(CStr::Format("Axis %d", static_cast<int>(axis)), false)) return;
  XlOper low = Number(minimum), major = Number(majorUnit);
  XlCall(xlcScale, low, Number(maximum), FiniteOrOmitted(major), nullptr, cross ? &low : nullptr);
}

void XlChart::SetAxisTicks(int32_t axis, int32_t majorTicks, int32_t minorTicks, int32_t tickLabels) const {
  XlWindowGuard guard(*this);
  if (!SelectItem(CStr::Format("Axis %d", static_cast<int>(axis)), false)) return;
  XlCall(xlcPatterns, nullptr, nullptr, nullptr, nullptr, Number(majorTicks), Number(minorTicks), Number(tickLabels));
}

void XlChart::GetPlotArea(double* left, double* top, double* width, double* height) const {
  XlWindowGuard guard(*this);
  // GET.CHART.ITEM does not need the selection: a chart whose plot area cannot be
  // selected fails in the reading, rather than leaving the caller without values.
  SelectItem("Plot", false);
  const XlOper x = Number(1), y = Number(2), first = Number(1), second = Number(2);
  const XlOper valueAxis("Axis 1"), categoryAxis("Axis 2");
  // The left end of the category axis and the top end of the value axis are the plot
  // area's top-left corner; their other ends give its size.
  const double x0 = XlCallNumber(xlfGetChartItem, x, first, categoryAxis);
  const double y0 = XlCallNumber(xlfGetChartItem, y, second, valueAxis);
  if (left) *left = x0;
  if (top) *top = y0;
  if (width) *width = XlCallNumber(xlfGetChartItem, x, second, categoryAxis) - x0;
  if (height) *height = XlCallNumber(xlfGetChartItem, y, first, valueAxis) - y0;
}

void XlChart::SetPlotArea(double left, double top, double width, double height) const {
  XlWindowGuard guard(*this);
  if (!SelectItem("Plot", false)) return;
  const XlOper w = Number(width), h = Number(height), x = Number(left), y = Number(top);
  if (std::isfinite(width) || std::isfinite(height)) XlCall(xlcFormatSize, FiniteOrOmitted(w), FiniteOrOmitted(h));
  if (std::isfinite(left) || std::isfinite(top)) XlCall(xlcFormatMove, FiniteOrOmitted(x), FiniteOrOmitted(y));
}

void XlChart::Delete() const {
  XlWindowGuard guard(m_sheet, false);
  if (SelectItem(m_objectName, false)) XlCall(xlcClear);
}
