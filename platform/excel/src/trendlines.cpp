// Trendlines of chart series. The format is described in README.md.
#include "trendlines.h"

#include <cmath>

#include "charts.h"
#include "handler_util.h"
#include "text_util.h"

namespace simexcel {

namespace {

// The highest polynomial order that both the file reader and the trendline command accept;
// TrendlineLine writes an order= word only for orders above 1.
constexpr int kMaxOrder = 6;
// Excel's type code of a polynomial trendline, the first argument of the trendline
// command.
constexpr int kTypePolynomial = 3;

void MarkDirty(Sheet& sheet) {
  if (sheet.workbook()) sheet.workbook()->dirty = true;
}

// "n" of "SnT1" at the start of the text; the rest must be "T1".
bool SeriesOfTrendline(std::string_view text, int32_t& series) {
  // The shortest valid text is "S", one digit and "T1", so anything under 4 characters fails at
  // once.
  if (text.size() < 4 || text[0] != 'S') return false;
  size_t digits = 1;
  while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Only digits from index 1 are counted, so digits - 1 is the number of digit characters, and at
  // most 8 of them are accepted; 99999999 fits an int32_t without overflow. For "S12T1" the scan
  // stops at index 3, digits is 3, the rest is "T1", and series becomes 12.
  if (digits == 1 || digits > 9 || text.substr(digits) != "T1") return false;
  series = 0;
  for (size_t i = 1; i < digits; ++i) series = series * 10 + (text[i] - '0');
  return true;
}

// A whole number of the file format's words within limits.
bool WholeNumber(std::string_view word, int lo, int hi, int& out) {
  double d;
  // ParseNumber allows blanks around the number, so the Trim comparison is what rejects " 3". The
  // floor test rejects fractions such as 2.5.
  if (!ParseNumber(word, d) || d != std::floor(d) || d < lo || d > hi || Trim(word).size() != word.size())
    return false;
  out = int(d);
  return true;
}

}  // namespace

bool ParseTrendlineItem(std::string_view upper, ChartItem& item) {
  constexpr std::string_view kLabel = "TEXT ";
  // The name arrives already upper-cased, so a label named "Text S1T1" is matched here as "TEXT
  // S1T1".
  const bool label = upper.substr(0, kLabel.size()) == kLabel;
  int32_t series;
  if (!SeriesOfTrendline(label ? upper.substr(kLabel.size()) : upper, series)) return false;
  // The item is reset first so that no field from its earlier contents survives.
  item = ChartItem();
  item.kind = label ? ChartItem::kTrendlineLabel : ChartItem::kTrendline;
  item.series = series;
  return true;
}

bool TrendlineItemExists(const Chart& chart, const ChartItem& item) {
  // Series numbers are 1-based, so series n is stored at index n - 1.
  if (item.series < 1 || item.series > int32_t(chart.series.size())) return false;
  const std::optional<ChartTrendline>& trendline = chart.series[size_t(item.series - 1)].trendline;
  if (!trendline) return false;
  // The trendline item needs only the trendline, but its label item also needs hasLabel.
  return item.kind == ChartItem::kTrendline || trendline->hasLabel;
}

int ClearTrendline(CallContext& ctx, Chart& chart, Sheet& sheet, int type) {
  if (type != 1) return xlretFailed;
  chart.series[size_t(chart.selected.series - 1)].trendline.reset();
  // The selection is cleared because the item it named no longer exists.
  chart.selected = ChartItem();
  MarkDirty(sheet);
  return ctx.AnswerBool(true);
}

int MoveTrendlineLabel(CallContext& ctx, Chart& chart, Sheet& sheet) {
  // A third argument is refused.
  if (ctx.Has(2)) return xlretFailed;
  ChartTrendline& trendline = *chart.series[size_t(chart.selected.series - 1)].trendline;
  double moved[2] = {trendline.labelLeft, trendline.labelTop};
  for (int i = 0; i < 2; ++i) {
    if (!ctx.Has(i)) continue;
    const Value& v = ctx.Arg(i);
    // Int and number arguments are accepted; any other type becomes -1, so it fails the check
    // below like a negative, infinite or NaN value.
    const double d = v.type() == ValueType::Int ? double(v.integer()) : v.IsNumber() ? v.num() : -1;
    if (!std::isfinite(d) || d < 0) return xlretFailed;
    moved[i] = d;
  }
  // Both positions are stored only after both have passed the check, so a bad top leaves the label
  // where it was.
  trendline.labelLeft = moved[0];
  trendline.labelTop = moved[1];
  MarkDirty(sheet);
  return ctx.AnswerBool(true);
}

std::string TrendlineLine(size_t series, const ChartSeries& s) {
  if (!s.trendline) return std::string();
  const ChartTrendline& t = *s.trendline;
  std::string line = "trendline " + std::to_string(series);
  if (t.order > 1) line += " order=" + std::to_string(t.order);
  if (t.hasLabel) {
    line += " label";
    // Unset positions are NaN. The label is written as a bare "label" when both are unset; when
    // only left is 12.5 it is written as "label=12.5,".
    if (!std::isnan(t.labelLeft) || !std::isnan(t.labelTop))
      line += "=" + (std::isnan(t.labelLeft) ? std::string() : FormatNumberExact(t.labelLeft)) + "," +
              (std::isnan(t.labelTop) ? std::string() : FormatNumberExact(t.labelTop));
  }
  return line;
}

bool ReadTrendline(const std::vector<std::string>& words, Chart& chart, std::string& error) {
  int series = 0;
  // A series number outside 1..count, or a series that already has a trendline, is refused, so the
  // file cannot give one series two trendlines.
  if (words.size() < 2 || !WholeNumber(words[1], 1, int(chart.series.size()), series) ||
      chart.series[size_t(series - 1)].trendline) {
    error = "\"trendline\" takes a series that came before and has none yet";
    return false;
  }
  ChartTrendline trendline;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The order == 1 test sends a second order= word to the unknown-attribute branch; the hasLabel
    // test does the same for a second label word.
    if (word.rfind("order=", 0) == 0 && trendline.order == 1) {
      if (!WholeNumber(word.substr(6), 2, kMaxOrder, trendline.order)) {
        error = "order takes a polynomial's order from 2 to 6";
        return false;
      }
    } else if ((word == "label" || word.rfind("label=", 0) == 0) && !trendline.hasLabel) {
      trendline.hasLabel = true;
      if (word == "label") continue;
      const std::string position = word.substr(6);
      const size_t comma = position.find(',');
      double* fields[] = {&trendline.labelLeft, &trendline.labelTop};
      // Without a comma the top part becomes "?", which ParseNumber rejects, so "label=5" is an
      // error. "label=5," sets only left and "label=,7" sets only top; an empty part keeps the
      // default.
      const std::string parts[] = {position.substr(0, comma),
                                   comma == std::string::npos ? std::string("?") : position.substr(comma + 1)};
      for (int k = 0; k < 2; ++k) {
        double d;
        if (parts[k].empty()) continue;
        if (!ParseNumber(parts[k], d) || !std::isfinite(d) || d < 0 || Trim(parts[k]).size() != parts[k].size()) {
          error = "label takes left,top in points, either left out, not \"" + position + "\"";
          return false;
        }
        *fields[k] = d;
      }
    } else {
      error = "unknown trendline attribute \"" + word + "\"";
      return false;
    }
  }
  // The trendline is stored only after every word has been read, so an error leaves the chart
  // unchanged.
  chart.series[size_t(series - 1)].trendline = trendline;
  return true;
}

namespace {

// The trendline command on the selected trendline: (3, order) makes it a polynomial of
// that order. Its other arguments (forecasts, intercept, what the label shows, name)
// and the other trendline types are not offered.
int ChartTrendHandler(CallContext& ctx) {
  Sheet* sheet = nullptr;
  DrawingObject* object = EnteredChart(ctx.host.model(), &sheet);
  // Only the trendline itself qualifies as the selection; its label does not.
  if (!object || object->chart->selected.kind != ChartItem::kTrendline) return xlretFailed;
  for (int i = 2; i < ctx.Count(); ++i)
    if (ctx.Has(i)) return xlretFailed;
  int type = 0, order = 0;
  if (!ctx.Has(0) || !ctx.Has(1) || !ArgInt(ctx.host, ctx.Arg(0), type) || !ArgInt(ctx.host, ctx.Arg(1), order) ||
      type != kTypePolynomial || order < 2 || order > kMaxOrder)
    return xlretFailed;
  Chart& chart = *object->chart;
  // Only the order changes; the label and its position are kept.
  chart.series[size_t(chart.selected.series - 1)].trendline->order = order;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

HandlerRegistration registrations[] = {
    {xlcChartTrend, "CHART.TREND", ChartTrendHandler, 0, 8},
};

}  // namespace

}  // namespace simexcel
