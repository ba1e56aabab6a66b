// Embedded charts and drawing objects: entering a chart (ACTIVATE), selecting its items
// (SELECT), and GET.OBJECT, CLEAR, SCALE, GET.CHART.ITEM, FORMAT.SIZE, FORMAT.MOVE (of the
// plot area, or of a drawing object selected on the sheet) and the chart forms of FORMULA
// and PATTERNS.
#include <cmath>

#include "charts.h"
#include "handler_util.h"
#include "text_util.h"
#include "trendlines.h"

namespace simexcel {

namespace {

void MarkDirty(Sheet& sheet) {
  if (sheet.workbook()) sheet.workbook()->dirty = true;
}

// A drawing object named by its name or by its number alone, as Excel's object ids.
DrawingObject* FindObject(Sheet& sheet, const Value& id) {
  double number = -1;
  if (id.IsNumber()) number = id.num();
  if (id.type() == ValueType::Int) number = id.integer();
  for (DrawingObject& o : sheet.objects) {
    if (id.IsText() && EqualsNoCase(o.name, id.str())) return &o;
    if (number >= 0 && number == double(o.id)) return &o;
  }
  if (id.IsText()) {
    double d;
    if (ParseNumber(id.str(), d) && Trim(id.str()).size() == id.str().size())
      return FindObject(sheet, Value::Number(d));
  }
  return nullptr;
}

// A whole number of 1 to 9 digits at the start of the text; the rest goes to `rest`.
bool LeadingNumber(std::string_view text, int32_t& out, std::string_view& rest) {
  size_t digits = 0;
  while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9) return false;
  out = 0;
  for (size_t i = 0; i < digits; ++i) out = out * 10 + (text[i] - '0');
  rest = text.substr(digits);
  return true;
}

// Excel's item names, without regard to case: "Plot", "Axis n", "Text Axis n", "Sn",
// "SnPk". The item need not exist.
bool ParseItem(const std::string& text, ChartItem& item) {
  const std::string upper = ToUpper(text);
  std::string_view t = upper, rest;
  item = ChartItem();
  if (t == "PLOT") {
    item.kind = ChartItem::kPlot;
    return true;
  }
  if (ParseTrendlineItem(t, item)) return true;
  for (auto [prefix, kind] : {std::pair{std::string_view("TEXT AXIS "), ChartItem::kAxisTitle},
                              std::pair{std::string_view("AXIS "), ChartItem::kAxis}}) {
    if (t.substr(0, prefix.size()) != prefix) continue;
    int32_t n;
    if (!LeadingNumber(t.substr(prefix.size()), n, rest) || !rest.empty()) return false;
    item.kind = kind;
    item.axis = n;
    return true;
  }
  if (t.empty() || t[0] != 'S' || !LeadingNumber(t.substr(1), item.series, rest)) return false;
  item.kind = ChartItem::kSeries;
  if (rest.empty()) return true;
  if (rest[0] != 'P' || !LeadingNumber(rest.substr(1), item.point, rest) || !rest.empty()) return false;
  item.kind = ChartItem::kPoint;
  return true;
}

bool Exists(const Sheet& sheet, const Chart& chart, const ChartItem& item) {
  switch (item.kind) {
    case ChartItem::kPlot:
      return true;
    case ChartItem::kAxis:
      return item.axis >= 1 && item.axis <= chart.AxisCount();
    case ChartItem::kAxisTitle:
      return item.axis >= 1 && item.axis <= chart.AxisCount() && chart.axes[item.axis - 1].hasTitle;
    case ChartItem::kTrendline:
    case ChartItem::kTrendlineLabel:
      return TrendlineItemExists(chart, item);
    case ChartItem::kSeries:
    case ChartItem::kPoint:
      if (item.series < 1 || item.series > int32_t(chart.series.size())) return false;
      return item.kind == ChartItem::kSeries ||
             (item.point >= 1 && item.point <= PointCount(sheet, chart.series[size_t(item.series - 1)]));
    default:
      return false;
  }
}

// The entered chart whose selected item is of a kind, or null.
Chart* ChartWithSelected(CallContext& ctx, ChartItem::Kind kind, Sheet** sheet) {
  DrawingObject* object = EnteredChart(ctx.host.model(), sheet);
  if (!object || object->chart->selected.kind != kind) return nullptr;
  return &*object->chart;
}

// A number argument that must be given as a finite number (TRUE, Excel's "automatic",
// is not offered).
bool FiniteNumber(const Value& v, double& out) {
  if (v.type() == ValueType::Int) {
    out = v.integer();
    return true;
  }
  if (!v.IsNumber() || !std::isfinite(v.num())) return false;
  out = v.num();
  return true;
}

int GetObjectHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  int type;
  if (!ArgInt(ctx.host, ctx.Arg(0), type)) return ctx.AnswerError(xlerrValue);
  Sheet* sheet = model.ActiveSheet();
  // The objects of an entered chart (none yet) are not the sheet's.
  if (!sheet || EnteredChart(model)) return ctx.AnswerError(xlerrValue);
  DrawingObject* object = ctx.Has(1) ? FindObject(*sheet, ctx.Arg(1))
                                     : FindObject(*sheet, Value::Text(sheet->selection.object));
  if (!object) return ctx.AnswerError(xlerrValue);
  if (type >= 4 && type <= 9) return ObjectPosition(ctx, *object, type);
  if (type != 1) return ctx.AnswerError(xlerrValue);
  static const char* const kinds[] = {"",      "line",    "rectangle", "oval",   "arc",
                                      "chart", "textbox", "button",    "picture"};
  for (int code = 1; code < int(std::size(kinds)); ++code)
    if (object->kind == kinds[code]) return ctx.AnswerNumber(code);
  return ctx.AnswerError(xlerrValue);
}

int ClearHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  int type = 1;
  if (ctx.Has(0) && (!ArgInt(ctx.host, ctx.Arg(0), type) || type < 1 || type > 4)) return xlretFailed;
  Sheet* sheet = nullptr;
  if (DrawingObject* object = EnteredChart(model, &sheet)) {
    // In a chart only a series or a trendline is cleared, and then it is gone.
    Chart& chart = *object->chart;
    if (chart.selected.kind == ChartItem::kTrendline) return ClearTrendline(ctx, chart, *sheet, type);
    if (chart.selected.kind != ChartItem::kSeries || type != 1) return xlretFailed;
    chart.series.erase(chart.series.begin() + (chart.selected.series - 1));
    chart.selected = ChartItem();
    MarkDirty(*sheet);
    return ctx.AnswerBool(true);
  }
  sheet = model.ActiveSheet();
  if (!sheet || sheet->selection.object.empty()) return xlretFailed;
  // A selected drawing object is deleted, whatever the type.
  DrawingObject* selected = FindObject(*sheet, Value::Text(sheet->selection.object));
  if (!selected) return xlretFailed;
  sheet->objects.erase(sheet->objects.begin() + (selected - sheet->objects.data()));
  sheet->selection.object.clear();
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

int ScaleHandler(CallContext& ctx) {
  Sheet* sheet;
  Chart* chart = ChartWithSelected(ctx, ChartItem::kAxis, &sheet);
  if (!chart) return xlretFailed;
  // Logarithmic, reversed and crossing at the maximum are not offered.
  for (int i = 5; i < ctx.Count(); ++i)
    if (ctx.Has(i)) return xlretFailed;
  ChartAxis axis = chart->axes[chart->selected.axis - 1];
  double ChartAxis::*const fields[] = {&ChartAxis::minimum, &ChartAxis::maximum, &ChartAxis::major, &ChartAxis::minor,
                                       &ChartAxis::crossing};
  for (int i = 0; i < 5; ++i)
    if (ctx.Has(i) && !FiniteNumber(ctx.Arg(i), axis.*fields[i])) return xlretFailed;
  // Excel refuses a maximum not above the minimum and units not above 0.
  if (!std::isnan(axis.minimum) && !std::isnan(axis.maximum) && !(axis.minimum < axis.maximum)) return xlretFailed;
  if (axis.major <= 0 || axis.minor <= 0) return xlretFailed;
  chart->axes[chart->selected.axis - 1] = axis;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

int GetChartItemHandler(CallContext& ctx) {
  Sheet* sheet;
  DrawingObject* object = EnteredChart(ctx.host.model(), &sheet);
  int coordinate, point;
  if (!object || !ArgInt(ctx.host, ctx.Arg(0), coordinate) || !ArgInt(ctx.host, ctx.Arg(1), point) ||
      !ctx.Arg(2).IsText())
    return ctx.AnswerError(xlerrValue);
  const Chart& chart = *object->chart;
  ChartItem item;
  if (!ParseItem(ctx.Arg(2).str(), item) || item.kind != ChartItem::kAxis || !Exists(*sheet, chart, item) ||
      (coordinate != 1 && coordinate != 2) || (point != 1 && point != 2))
    return ctx.AnswerError(xlerrValue);
  // The ends of the axes lie on the plot area's edges (see PlotArea).
  const PlotArea& p = chart.plot;
  const double right = p.left + p.width, bottom = p.top + p.height;
  double x = 0, y = 0;
  switch (item.axis) {
    case 1:
      x = p.left;
      y = point == 1 ? bottom : p.top;
      break;
    case 2:
      x = point == 1 ? p.left : right;
      y = bottom;
      break;
    case 3:
      x = right;
      y = point == 1 ? bottom : p.top;
      break;
    default:
      x = point == 1 ? p.left : right;
      y = p.top;
      break;
  }
  return ctx.AnswerNumber(coordinate == 1 ? x : y);
}

// FORMAT.SIZE and FORMAT.MOVE of the plot area; an omitted value keeps its own.
int FormatPlot(CallContext& ctx, double PlotArea::*first, double PlotArea::*second, bool size) {
  Sheet* sheet;
  Chart* chart = ChartWithSelected(ctx, ChartItem::kPlot, &sheet);
  if (!chart || ctx.Has(2)) return xlretFailed;
  PlotArea plot = chart->plot;
  double PlotArea::*const fields[] = {first, second};
  for (int i = 0; i < 2; ++i) {
    if (!ctx.Has(i)) continue;
    double v;
    if (!FiniteNumber(ctx.Arg(i), v) || (size ? v <= 0 : v < 0)) return xlretFailed;
    plot.*fields[i] = v;
  }
  chart->plot = plot;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

// FORMAT.MOVE(x, y, reference) of a drawing object selected on the sheet: its top-left
// corner goes to the reference's top-left cell, x and y points into it (only 0: objects
// lie on whole cells here), and it keeps its size. Moving by points alone is not offered.
int MoveSelectedObject(CallContext& ctx, Sheet& sheet, DrawingObject& object) {
  Sheet* target;
  std::vector<Area> areas;
  if (!ctx.Has(2) || !ArgRef(ctx.host, ctx.Arg(2), target, areas) || target != &sheet || areas.size() != 1)
    return xlretFailed;
  for (int i = 0; i < 2; ++i) {
    double offset;
    if (ctx.Has(i) && (!FiniteNumber(ctx.Arg(i), offset) || offset != 0)) return xlretFailed;
  }
  const int32_t row = areas[0].rowFirst, col = areas[0].colFirst;
  const int32_t lastRow = row + object.at.Rows() - 1, lastCol = col + object.at.Cols() - 1;
  if (lastRow > ctx.host.LastRow() || lastCol > Model::kLastCol) return xlretFailed;
  object.at = Area{row, lastRow, col, lastCol};
  MarkDirty(sheet);
  return ctx.AnswerBool(true);
}

int FormatSizeHandler(CallContext& ctx) { return FormatPlot(ctx, &PlotArea::width, &PlotArea::height, true); }
int FormatMoveHandler(CallContext& ctx) {
  Sheet* sheet;
  if (Chart* chart = ChartWithSelected(ctx, ChartItem::kTrendlineLabel, &sheet))
    return MoveTrendlineLabel(ctx, *chart, *sheet);
  Model& model = ctx.host.model();
  sheet = model.ActiveSheet();
  if (sheet && !EnteredChart(model) && !sheet->selection.object.empty())
    if (DrawingObject* object = FindObject(*sheet, Value::Text(sheet->selection.object)))
      return MoveSelectedObject(ctx, *sheet, *object);
  return FormatPlot(ctx, &PlotArea::left, &PlotArea::top, false);
}

HandlerRegistration registrations[] = {
    {xlfGetObject, "GET.OBJECT", GetObjectHandler, 1, 5},
    {xlcClear, "CLEAR", ClearHandler, 0, 1},
    {xlcScale, "SCALE", ScaleHandler, 0, 8},
    {xlfGetChartItem, "GET.CHART.ITEM", GetChartItemHandler, 1, 3},
    {xlcFormatSize, "FORMAT.SIZE", FormatSizeHandler, 0, 3},
    {xlcFormatMove, "FORMAT.MOVE", FormatMoveHandler, 0, 3},
};

}  // namespace

DrawingObject* EnteredChart(Model& model, Sheet** sheet) {
  Window* window = model.ActiveWindow();
  if (!window || window->chart.empty() || !window->activeSheet()) return nullptr;
  Sheet* active = window->activeSheet();
  for (DrawingObject& o : active->objects)
    if (o.chart && EqualsNoCase(o.name, window->chart)) {
      if (sheet) *sheet = active;
      return &o;
    }
  return nullptr;
}

std::string ChartWindowTitle(const Window& window) {
  const Sheet* sheet = window.activeSheet();
  if (window.chart.empty() || !sheet) return std::string();
  for (const DrawingObject& o : sheet->objects)
    if (o.chart && EqualsNoCase(o.name, window.chart)) return sheet->FullName() + " " + o.name;
  return std::string();
}

int ActivateChartWindow(CallContext& ctx, const std::string& title) {
  Model& model = ctx.host.model();
  // The object's name follows the sheet's full name after a blank; either may hold
  // blanks of their own.
  for (size_t blank = title.rfind(' '); blank != std::string::npos && blank > 0;
       blank = title.rfind(' ', blank - 1)) {
    Sheet* sheet = model.FindSheetByName(std::string_view(title).substr(0, blank));
    if (!sheet || sheet->workbook()->Windows().empty()) continue;
    DrawingObject* object = FindObject(*sheet, Value::Text(title.substr(blank + 1)));
    if (!object || !object->chart) continue;
    model.ActivateSheet(sheet);
    model.ActiveWindow()->chart = object->name;
    object->chart->selected = ChartItem();
    return ctx.AnswerBool(true);
  }
  return xlretFailed;
}

int ChartSelect(CallContext& ctx) {
  Sheet* sheet;
  DrawingObject* object = EnteredChart(ctx.host.model(), &sheet);
  if (!object || !ctx.Arg(0).IsText() || ctx.Has(2)) return xlretFailed;
  bool single = false;
  if (ctx.Has(1) && !ArgBool(ctx.host, ctx.Arg(1), single)) return xlretFailed;
  Chart& chart = *object->chart;
  ChartItem item;
  if (!ParseItem(ctx.Arg(0).str(), item) || !Exists(*sheet, chart, item)) return xlretFailed;
  // A point is selected on its own only when asked; otherwise its series is.
  if (item.kind == ChartItem::kPoint && !single) item = {ChartItem::kSeries, item.series, 0, 0};
  chart.selected = item;
  return ctx.AnswerBool(true);
}

int ChartFormula(CallContext& ctx) {
  Sheet* sheet;
  Chart* chart = ChartWithSelected(ctx, ChartItem::kAxisTitle, &sheet);
  std::string text;
  if (!chart || ctx.Has(1) || !ctx.Has(0) || !ArgText(ctx.host, ctx.Arg(0), text) || text.size() > 255)
    return xlretFailed;
  // A title linked to cells ("=Sheet1!R1C1") is not offered.
  if (!text.empty() && text[0] == '=') return xlretFailed;
  chart->axes[chart->selected.axis - 1].title = text;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

int ChartPatterns(CallContext& ctx) {
  Sheet* sheet;
  DrawingObject* object = EnteredChart(ctx.host.model(), &sheet);
  if (!object) return xlretFailed;
  Chart& chart = *object->chart;
  const ChartItem& item = chart.selected;
  if (item.kind == ChartItem::kPoint) {
    // A point takes the first argument only: its line or border 0 custom, 1 automatic,
    // 2 none.
    for (int i = 1; i < ctx.Count(); ++i)
      if (ctx.Has(i)) return xlretFailed;
    int code;
    if (!ctx.Has(0)) return ctx.AnswerBool(true);
    if (!ArgInt(ctx.host, ctx.Arg(0), code) || code < 0 || code > 2) return xlretFailed;
    std::map<int32_t, int>& patterns = chart.series[size_t(item.series - 1)].pointPatterns;
    if (code == 1)
      patterns.erase(item.point);
    else
      patterns[item.point] = code;
    MarkDirty(*sheet);
    return ctx.AnswerBool(true);
  }
  if (item.kind != ChartItem::kAxis) return xlretFailed;
  // An axis takes the tick marks and labels (arguments 5 to 7); its line settings
  // (1 to 4) are not offered.
  for (int i = 0; i < ctx.Count(); ++i)
    if (ctx.Has(i) && (i < 4 || i > 6)) return xlretFailed;
  ChartAxis axis = chart.axes[item.axis - 1];
  int* const fields[] = {&axis.majorTicks, &axis.minorTicks, &axis.tickLabels};
  for (int i = 4; i < 7; ++i)
    if (ctx.Has(i) && (!ArgInt(ctx.host, ctx.Arg(i), *fields[i - 4]) || *fields[i - 4] < 1 || *fields[i - 4] > 4))
      return xlretFailed;
  chart.axes[item.axis - 1] = axis;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

}  // namespace simexcel
