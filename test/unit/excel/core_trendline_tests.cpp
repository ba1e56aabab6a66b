// Trendlines of chart series: selecting "SnT1" and its label "Text SnT1", the trendline
// command making it a polynomial, CLEAR and FORMAT.MOVE on them, and trendlines in the
// file format.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core_test_support.h"
#include "simexcel/shell.h"

namespace simexcel::core_testing {
namespace {

namespace fs = std::filesystem;

// Reads the saved file in binary mode, so the text is compared byte for byte with no newline
// translation.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture's chart is the last object on Sheet1, and the tests change it directly through
// chart() between the calls they check.
class TrendlineTest : public CoreTest {
 protected:
  // Book1's Sheet1 holds chart 2505: series 1 of four points with a labelled linear
  // trendline, series 2 of three points without one.
  void SetUp() override {
    CoreTest::SetUp();
    Chart chart;
    chart.series.resize(2);
    chart.series[0].y.values = Col({N(1), N(3), N(2), N(5)});
    chart.series[0].trendline = ChartTrendline{1, true};
    chart.series[1].y.values = Col({N(4), N(5), N(6)});
    sheet().objects.push_back({2505, "2505", "chart", ParseA1("D2:J18"), chart});
    // Activating the chart by "[Book1]Sheet1 2505" comes first, because the item names given to
    // SELECT ("S1", "S1T1", "Plot") are looked up in this chart.
    ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1 2505")}), B(true));
  }
  // Takes the last object, so no test may push another object after SetUp and still use chart().
  Chart& chart() { return *sheet().objects.back().chart; }
  // Answers the return code instead of asserting, so that refused selections can be checked as
  // xlretFailed.
  int SelectItem(const std::string& item) { return ReturnCode(xlcSelect, {T(item)}); }
};

TEST_F(TrendlineTest, ATrendlineAndItsLabelAreItemsOfTheirSeries) {
  const struct {
    const char* item;
    bool selects;
    ChartItem::Kind kind;
  } cases[] = {
      {"S1T1", true, ChartItem::kTrendline},
      {"s1t1", true, ChartItem::kTrendline},
      {"Text S1T1", true, ChartItem::kTrendlineLabel},
      {"S2T1", false, ChartItem::kNone},
      {"Text S2T1", false, ChartItem::kNone},
      {"S3T1", false, ChartItem::kNone},
      {"S1T2", false, ChartItem::kNone},
      {"S1T", false, ChartItem::kNone},
      {"Text S1", false, ChartItem::kNone},
      {"S1", true, ChartItem::kSeries},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The selection is reset before each case; otherwise a refused name such as "S2T1" would still
    // show the kind left by the case before it, and the kNone check would fail.
    chart().selected = ChartItem();
    EXPECT_EQ(SelectItem(c.item), c.selects ? xlretSuccess : xlretFailed);
    EXPECT_EQ(chart().selected.kind, c.kind);
  }
  // A trendline without a label has no label item.
  chart().series[0].trendline->hasLabel = false;
  EXPECT_EQ(SelectItem("S1T1"), xlretSuccess);
  EXPECT_EQ(SelectItem("Text S1T1"), xlretFailed);
}

TEST_F(TrendlineTest, TheTrendlineCommandMakesAPolynomialOfItsOrder) {
  // Only on a selected trendline.
  ASSERT_EQ(SelectItem("S1"), xlretSuccess);
  // "S1" selects the series, not its trendline, so the command fails even with valid arguments.
  EXPECT_EQ(ReturnCode(xlcChartTrend, {N(3), N(2)}), xlretFailed);
  ASSERT_EQ(SelectItem("S1T1"), xlretSuccess);
  // Type 3 is the polynomial; the refusals below show orders 1 and 7 fail, so 4 lies inside the
  // range 2 to 6.
  EXPECT_EQ(Call(xlcChartTrend, {N(3), N(4)}), B(true));
  EXPECT_EQ(chart().series[0].trendline->order, 4);
  EXPECT_TRUE(model().ActiveWorkbook()->dirty);
  // Orders 2 to 6 of the polynomial type; the other types and arguments are not offered.
  const struct {
    std::vector<Value> args;
  } refused[] = {{{N(3), N(1)}}, {{N(3), N(7)}}, {{N(1), N(2)}}, {{N(3)}}, {{N(3), N(2), N(1)}}, {{T("x"), N(2)}}};
  for (const auto& r : refused) EXPECT_EQ(ReturnCode(xlcChartTrend, r.args), xlretFailed);
  // None of the refused calls changed the order set above.
  EXPECT_EQ(chart().series[0].trendline->order, 4);
}

TEST_F(TrendlineTest, ClearRemovesTheTrendlineAndMoveMovesItsLabel) {
  ASSERT_EQ(SelectItem("Text S1T1"), xlretSuccess);
  EXPECT_EQ(Call(xlcFormatMove, {N(50), N(234)}), B(true));
  EXPECT_EQ(chart().series[0].trendline->labelLeft, 50);
  EXPECT_EQ(chart().series[0].trendline->labelTop, 234);
  // A Missing value keeps the left at 50 and sets only the top, to 12.
  EXPECT_EQ(Call(xlcFormatMove, {M(), N(12)}), B(true));  // an omitted value is kept
  EXPECT_EQ(chart().series[0].trendline->labelLeft, 50);
  EXPECT_EQ(chart().series[0].trendline->labelTop, 12);
  // A negative position is refused.
  EXPECT_EQ(ReturnCode(xlcFormatMove, {N(-1), N(12)}), xlretFailed);
  // The plot area still moves when it is selected.
  ASSERT_EQ(SelectItem("Plot"), xlretSuccess);
  EXPECT_EQ(Call(xlcFormatMove, {N(30), N(20)}), B(true));
  EXPECT_EQ(chart().plot.left, 30);
  // Moving the plot area leaves the label at 50, so a move only reaches the selected item.
  EXPECT_EQ(chart().series[0].trendline->labelLeft, 50);

  // CLEAR of the label is not offered; CLEAR(1) of the trendline removes both.
  ASSERT_EQ(SelectItem("Text S1T1"), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlcClear, {N(1)}), xlretFailed);
  ASSERT_EQ(SelectItem("S1T1"), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlcClear, {N(2)}), xlretFailed);
  EXPECT_EQ(Call(xlcClear, {N(1)}), B(true));
  EXPECT_FALSE(chart().series[0].trendline);
  EXPECT_EQ(chart().series.size(), 2u);  // the series stays
  EXPECT_EQ(SelectItem("S1T1"), xlretFailed);
  EXPECT_EQ(SelectItem("Text S1T1"), xlretFailed);
}

TEST_F(TrendlineTest, TrendlinesRoundTripInFiles) {
  // The first trendline is a cubic with its label moved to 50,234. The second keeps every default
  // and must save as a bare "trendline 2" line.
  chart().series[0].trendline = ChartTrendline{3, true, 50, 234};
  chart().series[1].trendline = ChartTrendline{};
  const fs::path folder = fs::temp_directory_path() / ("qv_core_trendline_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string first = (folder / "Trend.xls").string();
  std::string error;
  ASSERT_TRUE(host().SaveWorkbook(model().ActiveWorkbook(), first, false, &error)) << error;
  const std::string text = ReadFile(first);
  // Each trendline line follows the line of its own series, and is indented like it.
  EXPECT_NE(text.find("  series 1 y=\"{1;3;2;5}\"\n"
                      "  trendline 1 order=3 label=50,234\n"
                      "  series 2 y=\"{4;5;6}\"\n"
                      "  trendline 2\n"),
            std::string::npos)
      << text;
  // Copied before closing, because chart() reaches into the active workbook, which no longer holds
  // this chart once it is closed.
  const std::vector<ChartSeries> series = chart().series;
  model().CloseWorkbook(model().ActiveWorkbook());
  Workbook* book = host().OpenFile(first, &error);
  ASSERT_NE(book, nullptr) << error;
  // Compares the whole series, data and trendlines alike, so a trendline attribute lost in the
  // file shows here.
  EXPECT_EQ(book->SheetAt(0)->objects.at(0).chart->series, series);
  std::ostringstream printed;
  shell::PrintSheet(*book->SheetAt(0), printed);
  EXPECT_NE(printed.str().find("  trendline 1 order=3 label=50,234\n"), std::string::npos) << printed.str();

  const struct {
    const char* lines;
    const char* says;
  } bad[] = {
      {"  trendline 1\n", "series that came before"},
      {"  series 1\n  trendline 1\n  trendline 1\n", "has none yet"},
      {"  series 1\n  trendline 1 order=7\n", "from 2 to 6"},
      {"  series 1\n  trendline 1 label=a,2\n", "left,top"},
      {"  series 1\n  trendline 1 colour=2\n", "unknown trendline attribute"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.lines);
    const std::string path = (folder / "bad.xls").string();
    // Each bad file starts with a valid workbook, sheet and chart, so the reported error comes
    // from the trendline lines that follow.
    std::ofstream(path, std::ios::binary) << "workbook \"bad.xls\"\nsheet \"A\"\nchart 1 at=A1\n" << b.lines;
    EXPECT_EQ(host().OpenFile(path, &error), nullptr);
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  // A label placed automatically, or moved on one side only.
  const std::string path = (folder / "half.xls").string();
  // An empty left side keeps the automatic placement, while the top is still read as 12.
  std::ofstream(path, std::ios::binary) << "workbook \"half.xls\"\nsheet \"A\"\nchart 1 at=A1\n  series 1\n"
                                        << "  trendline 1 label=,12\n";
  Workbook* half = host().OpenFile(path, &error);
  ASSERT_NE(half, nullptr) << error;
  const ChartTrendline& t = *half->SheetAt(0)->objects.at(0).chart->series[0].trendline;
  // NaN marks the side left automatic; it never compares equal, even to itself, so it is tested
  // with isnan.
  EXPECT_TRUE(std::isnan(t.labelLeft));
  EXPECT_EQ(t.labelTop, 12);
  // The folder's name carries the process id, so test runs at the same time each remove only their
  // own files.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace simexcel::core_testing
