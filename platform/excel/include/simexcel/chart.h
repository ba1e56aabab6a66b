// Embedded charts of the simulated Excel: the series with their points, the axes of
// the primary group (1 the value axis, y; 2 the category axis, x) and of a secondary
// group (3, 4), and the plot area. A chart is the content of a drawing object of kind
// "chart" (DrawingObject::chart); the macro commands act on the item selected in the
// chart that the active window has entered (Window::chart).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "simexcel/value.h"

namespace simexcel {

class Sheet;

// Where the values of a series' x or y come from: a defined name (the report writer
// fills it; its values are read when asked) or values of the chart's own.
struct SeriesData {
  std::string name;  // "" when the values are the chart's own
  Value values;      // an array, or nil for no values
  bool operator==(const SeriesData&) const = default;
};

// A series' trendline ("SnT1"): linear, or a polynomial of order 2 to 6, with an
// optional label ("Text SnT1") placed automatically until it is moved (points from the
// chart's top-left corner).
struct ChartTrendline {
  int order = 1;  // 1 linear
  bool hasLabel = false;
  double labelLeft = std::numeric_limits<double>::quiet_NaN();
  double labelTop = std::numeric_limits<double>::quiet_NaN();
  // Equal when the label sits in the same place, NaN (automatic) matching NaN.
  bool operator==(const ChartTrendline& other) const {
    auto same = [](double a, double b) { return (a != a && b != b) || a == b; };
    return order == other.order && hasLabel == other.hasLabel && same(labelLeft, other.labelLeft) &&
           same(labelTop, other.labelTop);
  }
};

struct ChartSeries {
  SeriesData x;
  SeriesData y;  // the points: one per value
  // The first argument of PATTERNS given to single points, by point number (1-based):
  // 0 custom, 1 automatic, 2 none. Points not listed are automatic.
  std::map<int32_t, int> pointPatterns;
  std::optional<ChartTrendline> trendline;
  bool operator==(const ChartSeries&) const = default;
};

constexpr double kAutomatic = std::numeric_limits<double>::quiet_NaN();

struct ChartAxis {
  bool hasTitle = false;
  std::string title;
  // SCALE's values; NaN is Excel's automatic choice.
  double minimum = kAutomatic;
  double maximum = kAutomatic;
  double major = kAutomatic;
  double minor = kAutomatic;
  double crossing = kAutomatic;
  // PATTERNS' tick settings: major and minor tick marks 1 none, 2 inside, 3 outside,
  // 4 across; tick labels 1 none, 2 low, 3 high, 4 next to the axis.
  int majorTicks = 3;
  int minorTicks = 1;
  int tickLabels = 4;
};

// In points from the chart's top-left corner, y growing downward. Axis 2 runs along
// the bottom edge from left to right, axis 1 along the left edge from the bottom up;
// the secondary group's axis 4 runs along the top and axis 3 along the right edge.
struct PlotArea {
  double left = 20;
  double top = 10;
  double width = 200;
  double height = 150;
  bool operator==(const PlotArea&) const = default;
};

// What is selected in an entered chart.
struct ChartItem {
  enum Kind { kNone, kSeries, kPoint, kAxis, kAxisTitle, kPlot, kTrendline, kTrendlineLabel };
  Kind kind = kNone;
  int32_t series = 0;  // kSeries, kPoint, kTrendline, kTrendlineLabel
  int32_t point = 0;   // kPoint
  int axis = 0;        // kAxis, kAxisTitle
};

struct Chart {
  // Series n is series[n - 1]: deleting one renumbers those after it, as Excel's plot
  // order does.
  std::vector<ChartSeries> series;
  bool secondary = false;  // axes 3 and 4 exist
  ChartAxis axes[4];       // axis n is axes[n - 1]
  PlotArea plot;
  ChartItem selected;  // not saved

  int AxisCount() const { return secondary ? 4 : 2; }
};

// A text box made by CREATE.OBJECT(6): its text, its border (PATTERNS' first argument:
// 1 automatic, 2 none) and the alignment of its text (FORMAT.TEXT: horizontal 1 left,
// 2 centre, 3 right, 4 justify; vertical 1 top, 2 centre, 3 bottom, 4 justify).
struct TextBox {
  std::string text;
  int border = 1;
  int horizontal = 1;
  int vertical = 1;
  bool operator==(const TextBox&) const = default;
};

// The number of points of a series: the values of its y data (a defined name is read
// on the chart's sheet, a reference counting its cells; an error or a missing name
// gives none).
int32_t PointCount(const Sheet& sheet, const ChartSeries& series);

// The values a series' x or y data stand for, in order: an array's elements, or the
// cells of a reference read area by area, row by row (an error or a missing name gives
// none).
std::vector<Value> SeriesPoints(const Sheet& sheet, const SeriesData& data);

}  // namespace simexcel
