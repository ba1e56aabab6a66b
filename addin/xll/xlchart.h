// XlChart, the handle of an embedded chart on a sheet, through which the report writer
// and the tests adjust the charts of a report: they delete series that carry no data,
// pattern every n-th point, set axis titles, scales and ticks, and read or move the
// plot area.
//
// Excel's chart commands act on the selected chart item, so every operation enters the
// chart's own window for its duration (an XlWindowGuard on the chart, which puts the
// user's window and sheet back afterwards, also when a call fails) and selects the
// item by Excel's item name: "S1" (series 1), "S1P4" (point 4 of it), "Axis 1", "Text
// Axis 1" (its title), "Plot". Axis 1 is the value axis (y) and 2 the category axis (x)
// of the primary group; n + 2 is the same axis of the secondary group.
//
// An item that cannot be selected makes the operation do nothing; every other failed
// Excel call throws XlException.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "xll/xlsheet.h"

class XlChart {
 public:
  // The chart object of that number on the sheet; XlException when GET.OBJECT does not
  // answer a number (the sheet has no such object).
  XlChart(const XlSheet& sheet, int32_t objectNumber);

  const XlSheet& GetSheet() const { return m_sheet; }
  // The object's number in decimal, its name on the sheet.
  const CStr& GetObjectName() const { return m_objectName; }
  // "[Book]Sheet 2500": the title of the chart's window.
  CStr GetWindowTitle() const;

  // SELECT of the item, with TRUE as the second argument for a single point; false
  // when Excel refuses it (the item does not exist).
  bool SelectItem(const char* item, bool singlePoint) const;

  // CLEAR(1) of series n; nothing when the chart lacks it.
  void DeleteSeries(int32_t series) const;
  // PATTERNS(2) (no line) for points step + 1, 2 step + 1, ... of the series, up to
  // the first point the series lacks. A step below 1 does nothing.
  void PatternPoints(int32_t series, int32_t step) const;
  // FORMULA(text) on the title of axis n; nothing when the axis has no title.
  void SetAxisTitle(int32_t axis, const char* text) const;
  // ScaleAxis on axis n, then on the same axis of the secondary group (n + 2), which a
  // chart without one skips.
  void SetAxisScale(int32_t axis, double minimum, double maximum, double majorUnit, bool cross) const;
  // SCALE(minimum, maximum, major unit, , crossing) on "Axis n": the major unit omitted
  // when not finite, the crossing the minimum when `cross` is set and else omitted.
  // Nothing when the chart lacks the axis.
  void ScaleAxis(int32_t axis, double minimum, double maximum, double majorUnit, bool cross) const;
  // PATTERNS(, , , , major, minor, label) on axis n: the tick marks and the position of
  // the tick labels. Nothing when the chart lacks the axis.
  void SetAxisTicks(int32_t axis, int32_t majorTicks, int32_t minorTicks, int32_t tickLabels) const;
  // Selects "Plot" and reads the plot area in points from the chart's top-left corner
  // from the ends of axes 1 and 2 (GET.CHART.ITEM). Any pointer may be null; the corner
  // is always read, width and height only when asked.
  void GetPlotArea(double* left, double* top, double* width, double* height) const;
  // FORMAT.SIZE(width, height), then FORMAT.MOVE(left, top) on "Plot"; a value that is
  // not finite is omitted (keeping Excel's), and a call whose two values are both
  // omitted is not made.
  void SetPlotArea(double left, double top, double width, double height) const;
  // Selects the chart object on its sheet (not in the chart's window) and CLEAR()s it,
  // which removes the chart. Nothing when it cannot be selected.
  void Delete() const;

 private:
  XlSheet m_sheet;
  CStr m_objectName;
};
