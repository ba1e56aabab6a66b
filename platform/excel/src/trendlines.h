// Trendlines of chart series: their item names ("SnT1", "Text SnT1"), the commands that
// act on them (CLEAR, FORMAT.MOVE of the label, the trendline command 350), and their
// lines in the file format and the printed sheet. The model is ChartTrendline in
// simexcel/chart.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simexcel/chart.h"
#include "simexcel/host.h"

namespace simexcel {

// "SnT1" (the trendline of series n) and "TEXT SnT1" (its label), upper-cased; false
// for any other name. The item need not exist.
bool ParseTrendlineItem(std::string_view upper, ChartItem& item);
// Whether the series has the trendline (and the trendline its label).
bool TrendlineItemExists(const Chart& chart, const ChartItem& item);

// CLEAR(1) (or CLEAR()) of the selected trendline removes it with its label.
int ClearTrendline(CallContext& ctx, Chart& chart, Sheet& sheet, int type);
// FORMAT.MOVE(left, top) of the selected trendline label; omitted values are kept.
int MoveTrendlineLabel(CallContext& ctx, Chart& chart, Sheet& sheet);

// The "trendline" line of series n (1-based), or "" when it has none.
std::string TrendlineLine(size_t series, const ChartSeries& s);
// A "trendline" body line, split into words, into the chart; false with the reason.
bool ReadTrendline(const std::vector<std::string>& words, Chart& chart, std::string& error);

}  // namespace simexcel
