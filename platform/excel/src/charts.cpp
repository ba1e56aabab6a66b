// Embedded charts: their points, their sections in the file format and their lines in
// a printed sheet. The format is described in README.md.
#include "charts.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "formula.h"
#include "names.h"
#include "refs.h"
#include "text_util.h"
#include "trendlines.h"

namespace simexcel {

namespace {

// What a series' data evaluate to on the chart's sheet.
Value SeriesValue(const Sheet& sheet, const SeriesData& data) {
  // A series without a name carries its array constant itself; an unknown name gives an empty
  // Value, which counts as no points.
  if (data.name.empty()) return data.values;
  const Sheet* owner = nullptr;
  const NameDef* name = LookupName(&sheet, data.name, &owner);
  if (!name) return Value();
  // The name is evaluated on the sheet that owns it, which may differ from the chart's sheet.
  EvalContext ec{sheet.model(), owner};
  return NameValue(ec, *name, owner);
}

}  // namespace

// Counts an array's elements and every cell of every area of a reference: A1:B3 together with D1
// gives 6 + 1 = 7.
int32_t PointCount(const Sheet& sheet, const ChartSeries& series) {
  const Value values = SeriesValue(sheet, series.y);
  if (values.IsArray()) return int32_t(values.elements().size());
  if (values.IsRef()) {
    int64_t cells = 0;
    for (const Area& a : values.areas()) cells += a.CellCount();
    // The sum is capped at the int32_t maximum so that huge areas do not wrap.
    return int32_t(std::min<int64_t>(cells, 0x7FFFFFFF));
  }
  if (values.IsNil() || values.IsMissing() || values.IsError()) return 0;
  return 1;
}

// Gives the same points that PointCount counts, taken area by area and row by row: A1:B2 gives A1,
// B1, A2, B2.
std::vector<Value> SeriesPoints(const Sheet& sheet, const SeriesData& data) {
  const Value values = SeriesValue(sheet, data);
  if (values.IsArray()) return values.elements();
  std::vector<Value> points;
  if (values.IsRef()) {
    // A sheet id of 0 means the chart's own sheet; a sheet that cannot be found gives no points.
    const Sheet* cells = values.sheetId() != 0 ? sheet.model().FindSheet(values.sheetId()) : &sheet;
    if (!cells) return points;
    for (const Area& a : values.areas())
      for (int32_t r = a.rowFirst; r <= a.rowLast; ++r)
        for (int32_t c = a.colFirst; c <= a.colLast; ++c) points.push_back(cells->ValueAt(r, c));
    return points;
  }
  // A single value is one point unless it is nil, missing or an error, as in PointCount.
  if (!values.IsNil() && !values.IsMissing() && !values.IsError()) points.push_back(values);
  return points;
}

namespace {

// The keys are paired by position with kAxisValues below, for both writing and reading, so the two
// orders must stay the same.
const char* const kAxisKeys[] = {"min", "max", "major", "minor", "cross"};

double ChartAxis::*const kAxisValues[] = {&ChartAxis::minimum, &ChartAxis::maximum, &ChartAxis::major,
                                          &ChartAxis::minor, &ChartAxis::crossing};

// Writes a name as it stands and array values as quoted constant text, the two forms that ReadData
// accepts.
std::string DataWord(const SeriesData& data) {
  if (!data.name.empty()) return data.name;
  return Quote(ArrayConstantText(data.values));
}

// The lines of one chart, without the indentation of the body lines.
std::vector<std::string> ChartLines(const DrawingObject& object, const Sheet& sheet, bool printed) {
  // With printed set, each series also shows its point count, which the file form leaves out.
  const Chart& chart = *object.chart;
  const PlotArea& plot = chart.plot;
  std::vector<std::string> lines;
  // The range is written without "$" signs, matching the reader, which rejects "$".
  std::string head = "chart " + std::to_string(object.id) +
                     " at=" + AreaTextA1(object.at, sheet.model().LastRow(), {false, false, false, false}) +
                     " plot=" + FormatNumberExact(plot.left) + "," + FormatNumberExact(plot.top) + "," +
                     FormatNumberExact(plot.width) + "," + FormatNumberExact(plot.height);
  if (chart.secondary) head += " secondary";
  lines.push_back(head);
  for (size_t n = 0; n < chart.series.size(); ++n) {
    const ChartSeries& s = chart.series[n];
    std::string line = "series " + std::to_string(n + 1);
    // x= and y= are left out when they have neither a name nor values.
    if (!s.x.name.empty() || !s.x.values.IsNil()) line += " x=" + DataWord(s.x);
    if (!s.y.name.empty() || !s.y.values.IsNil()) line += " y=" + DataWord(s.y);
    if (printed) line += " points=" + std::to_string(PointCount(sheet, s));
    lines.push_back(line);
    // The reader never stores pattern 1, so only 0 and 2 appear here.
    for (const auto& [point, pattern] : s.pointPatterns)
      lines.push_back("point " + std::to_string(n + 1) + " " + std::to_string(point) +
                      " patterns=" + std::to_string(pattern));
    if (s.trendline) lines.push_back(TrendlineLine(n + 1, s));
  }
  // A default axis gives the default tick settings, so ticks= is written only when one of the
  // three differs.
  const ChartAxis plain;
  for (int n = 0; n < chart.AxisCount(); ++n) {
    const ChartAxis& a = chart.axes[n];
    std::string line = "axis " + std::to_string(n + 1);
    if (a.hasTitle) line += " title=" + Quote(a.title);
    for (size_t k = 0; k < std::size(kAxisKeys); ++k)
      if (!std::isnan(a.*kAxisValues[k]))
        line += std::string(" ") + kAxisKeys[k] + "=" + FormatNumberExact(a.*kAxisValues[k]);
    if (a.majorTicks != plain.majorTicks || a.minorTicks != plain.minorTicks || a.tickLabels != plain.tickLabels)
      line += " ticks=" + std::to_string(a.majorTicks) + "," + std::to_string(a.minorTicks) + "," +
              std::to_string(a.tickLabels);
    // "axis N" is 6 characters for the single-digit axis numbers used here, so an axis with
    // nothing set is dropped.
    if (line.size() > 6) lines.push_back(line);
  }
  return lines;
}

// ---- reading ----

bool WholeNumber(std::string_view word, int64_t lo, int64_t hi, int64_t& out) {
  // Accepts digits only, with no sign and at most ten of them, which keeps n well inside int64_t;
  // "007" reads as 7.
  if (word.empty() || word.size() > 10) return false;
  int64_t n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < lo || n > hi) return false;
  out = n;
  return true;
}

// Splits on commas and requires exactly count finite numbers: "1,2,3" fails when count is 4.
bool ReadNumberList(std::string_view text, size_t count, std::vector<double>& out) {
  out.clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    double d;
    if (!ParseNumber(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start),
                     d) ||
        !std::isfinite(d))
      return false;
    out.push_back(d);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out.size() == count;
}

// A leading quote means an array constant, which must parse as an array; any other word must be a
// valid name.
bool ReadData(std::string_view word, SeriesData& data) {
  if (!word.empty() && word.front() == '"') {
    std::string text;
    return Unquote(word, text) && ParseArrayConstant(text, data.values) && data.values.IsArray();
  }
  data.name = std::string(word);
  return IsValidName(data.name);
}

// Builds one drawing object from a "chart" section and adds it to the current sheet only when the
// head and every body line succeed; the first failure is reported through the context and ends
// reading.
class ChartReader {
 public:
  ChartReader(FileReadContext& ctx, const FileSection& section) : ctx_(ctx), section_(section) {}

  void Read() {
    Sheet* sheet = ctx_.sheet();
    if (!sheet)
      return Fail(section_.head.number, "this line belongs to a sheet, but no \"sheet\" line came before it");
    if (!Head(*sheet)) return;
    for (const FileLine& line : section_.body)
      if (!Body(line)) return;
    sheet->objects.push_back(std::move(object_));
  }

 private:
  void Fail(int line, const std::string& message) { ctx_.Fail(line, message); }

  bool Head(const Sheet& sheet) {
    const int line = section_.head.number;
    std::vector<std::string> words;
    int64_t id;
    // words[1] must be the id; at least one attribute has to follow it.
    if (!SplitWords(section_.head.text, words) || words.size() < 3 || !WholeNumber(words[1], 0, 0x7FFFFFFF, id)) {
      Fail(line, "\"chart\" takes its id, at=range and plot=left,top,width,height");
      return false;
    }
    object_.id = uint32_t(id);
    // The id's decimal text serves as the name for the duplicate check below, which looks only at
    // charts.
    object_.name = std::to_string(id);
    object_.kind = "chart";
    object_.chart.emplace();
    Chart& chart = *object_.chart;
    for (const DrawingObject& o : sheet.objects)
      if (o.chart && EqualsNoCase(o.name, object_.name)) {
        Fail(line, "the sheet has two charts " + o.name);
        return false;
      }
    bool at = false;
    for (size_t i = 2; i < words.size(); ++i) {
      const std::string& word = words[i];
      std::vector<double> plot;
      // A second at= fails the !at test and is then reported as an unknown attribute.
      if (word.rfind("at=", 0) == 0 && !at) {
        // Rejects "$" because the writer always produces relative ranges.
        if (!ParseAreaA1(word.substr(3), ctx_.host().LastRow(), object_.at) || word.find('$') != std::string::npos) {
          Fail(line, "\"" + word.substr(3) + "\" is not a range");
          return false;
        }
        at = true;
      } else if (word.rfind("plot=", 0) == 0) {
        // plot= may be repeated and the last one wins; when it is absent the default plot area is
        // kept.
        if (!ReadNumberList(word.substr(5), 4, plot) || plot[0] < 0 || plot[1] < 0 || plot[2] <= 0 || plot[3] <= 0) {
          Fail(line, "plot takes left,top,width,height in points, the size above 0");
          return false;
        }
        chart.plot = {plot[0], plot[1], plot[2], plot[3]};
      } else if (word == "secondary") {
        chart.secondary = true;
      } else {
        Fail(line, "unknown chart attribute \"" + word + "\"");
        return false;
      }
    }
    if (!at) Fail(line, "a chart needs at=range");
    return at;
  }

  bool Body(const FileLine& fileLine) {
    const int line = fileLine.number;
    Chart& chart = *object_.chart;
    std::vector<std::string> words;
    if (!SplitWords(fileLine.text, words) || words.empty()) {
      Fail(line, "a text in double quotes is not closed");
      return false;
    }
    const std::string& keyword = words[0];
    int64_t n, k;
    if (keyword == "series") {
      // The series number must be one more than the count read so far, so the third series line
      // must say 3.
      if (words.size() < 2 || !WholeNumber(words[1], 1, 0x7FFFFFFF, n) || n != int64_t(chart.series.size()) + 1) {
        Fail(line, "series are numbered 1, 2, ... in order");
        return false;
      }
      ChartSeries series;
      for (size_t i = 2; i < words.size(); ++i) {
        const std::string& word = words[i];
        SeriesData* data = word.rfind("x=", 0) == 0 ? &series.x : word.rfind("y=", 0) == 0 ? &series.y : nullptr;
        // A second x= or y= is rejected because that field is already filled.
        if (!data || !data->name.empty() || !data->values.IsNil() || !ReadData(word.substr(2), *data)) {
          Fail(line,
               "a series takes x= and y=, each a name or an array constant in double quotes, not \"" + word + "\"");
          return false;
        }
      }
      chart.series.push_back(std::move(series));
      return true;
    }
    if (keyword == "point") {
      int64_t pattern;
      // The series must already have been read; the point number starts at 1 and the pattern is 0
      // to 2, as in "point 2 5 patterns=0".
      if (words.size() != 4 || !WholeNumber(words[1], 1, int64_t(chart.series.size()), n) ||
          !WholeNumber(words[2], 1, 0x7FFFFFFF, k) || words[3].rfind("patterns=", 0) != 0 ||
          !WholeNumber(words[3].substr(9), 0, 2, pattern)) {
        Fail(line, "\"point\" takes a series that came before, a point number and patterns=0..2");
        return false;
      }
      // Pattern 1 is the default, so it is not stored, and the writer never repeats it.
      if (pattern != 1) chart.series[size_t(n - 1)].pointPatterns[int32_t(k)] = int(pattern);
      return true;
    }
    if (keyword == "trendline") {
      std::string error;
      if (!ReadTrendline(words, chart, error)) Fail(line, error);
      // ReadTrendline reports through its error text, so success is measured by that text being
      // empty.
      return error.empty();
    }
    if (keyword == "axis") {
      // The number of axes depends on "secondary" in the head; an axis may appear on several
      // lines, and later words overwrite earlier ones.
      if (words.size() < 2 || !WholeNumber(words[1], 1, chart.AxisCount(), n)) {
        Fail(line, "\"axis\" takes 1 or 2, or 3 or 4 in a chart with a secondary group");
        return false;
      }
      ChartAxis& axis = chart.axes[n - 1];
      for (size_t i = 2; i < words.size(); ++i)
        if (!AxisWord(line, words[i], axis)) return false;
      return true;
    }
    Fail(line, "unknown chart line \"" + keyword + "\"");
    return false;
  }

  bool AxisWord(int line, const std::string& word, ChartAxis& axis) {
    size_t eq = word.find('=');
    std::string key = word.substr(0, eq), value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
    if (eq != std::string::npos && key == "title") {
      if (!Unquote(value, axis.title)) {
        Fail(line, "title needs a text in double quotes");
        return false;
      }
      axis.hasTitle = true;
      return true;
    }
    for (size_t k = 0; k < std::size(kAxisKeys); ++k) {
      if (eq == std::string::npos || key != kAxisKeys[k]) continue;
      double d;
      // Rejects a value with blanks around it, since Trim would change its size.
      if (!ParseNumber(value, d) || Trim(value).size() != value.size() || !std::isfinite(d)) {
        Fail(line, key + " needs a number, not \"" + value + "\"");
        return false;
      }
      axis.*kAxisValues[k] = d;
      return true;
    }
    std::vector<double> ticks;
    if (eq != std::string::npos && key == "ticks") {
      // Each of the three must be a whole number from 1 to 4: "1,2.5,3" fails.
      if (!ReadNumberList(value, 3, ticks) ||
          std::any_of(ticks.begin(), ticks.end(), [](double t) { return t != std::floor(t) || t < 1 || t > 4; })) {
        Fail(line, "ticks takes major,minor,labels, each from 1 to 4");
        return false;
      }
      axis.majorTicks = int(ticks[0]);
      axis.minorTicks = int(ticks[1]);
      axis.tickLabels = int(ticks[2]);
      return true;
    }
    Fail(line, "unknown axis attribute \"" + word + "\"");
    return false;
  }

  FileReadContext& ctx_;
  const FileSection& section_;
  DrawingObject object_;
};

// The reader is registered for "chart" sections when this object is constructed at static
// initialisation.
const SectionReaderRegistration kChartReader("chart", [](FileReadContext& ctx, const FileSection& section) {
  ChartReader(ctx, section).Read();
});

}  // namespace

// The head line is written unindented and its body lines with two spaces; text boxes follow all
// the charts.
void WriteCharts(FileWriteContext& out, const Sheet& sheet) {
  for (const DrawingObject& o : sheet.objects) {
    if (!o.chart) continue;
    std::vector<std::string> lines = ChartLines(o, sheet, false);
    for (size_t i = 0; i < lines.size(); ++i) out.Line((i ? "  " : "") + lines[i]);
  }
  WriteTextBoxes(out, sheet);
}

// The same layout as the file, with the point counts added.
void PrintCharts(const Sheet& sheet, std::ostream& out) {
  for (const DrawingObject& o : sheet.objects) {
    if (!o.chart) continue;
    std::vector<std::string> lines = ChartLines(o, sheet, true);
    for (size_t i = 0; i < lines.size(); ++i) out << (i ? "  " : "") << lines[i] << "\n";
  }
  PrintTextBoxes(sheet, out);
}

}  // namespace simexcel
