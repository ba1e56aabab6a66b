// Embedded charts: entering a chart by its window title, selecting its items, the
// chart commands with their argument forms and refusals, and charts in the file
// format and in a printed sheet.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_test_support.h"
#include "simexcel/shell.h"

namespace simexcel::core_testing {
namespace {

namespace fs = std::filesystem;

// Each test starts from the chart built in SetUp and, through Enter(), addresses it by the window
// title "[Book1]Sheet1 2500" before selecting items or running chart commands on it.
class ChartTest : public CoreTest {
 protected:
  // Book1's Sheet1 holds chart 2500: series 1 bound to the sheet's name "ys" (eleven
  // values), series 2 of three values of its own, axis 1 titled "Weight".
  void SetUp() override {
    CoreTest::SetUp();
    std::vector<Value> eleven;
    // The values 1 through 11 give series 1 exactly eleven points, so the selection cases can
    // accept "S1P11" and refuse "S1P12".
    for (int i = 1; i <= 11; ++i) eleven.push_back(N(i));
    // Stored as an array name rather than a reference, so series 1 has its values without any cell
    // being filled.
    sheet().names().push_back({"ys", NameDef::kArray, Col(eleven), "", false});
    Chart chart;
    // Only two series exist, so "S3" is refused among the selection cases.
    chart.series.resize(2);
    chart.series[0].y.name = "ys";
    chart.series[1].y.values = Col({N(4), N(5), N(6)});
    chart.axes[0].hasTitle = true;
    chart.axes[0].title = "Weight";
    // Left, top, width and height in points: the axes then run from x 40 to 340 (40+300) and from
    // y 10 to 210 (10+200).
    chart.plot = {40, 10, 300, 200};
    // D2:J18 is the place on the sheet that the saved file writes back as at=D2:J18.
    sheet().objects.push_back({2500, "2500", "chart", ParseA1("D2:J18"), chart});
  }
  // Reads the sheet's last drawing object, so it holds only while the chart stays last; it
  // dereferences without checking that the object has a chart.
  Chart& chart() { return *sheet().objects.back().chart; }
  // ASSERT_EQ in a void helper ends only the helper on failure; the calling test goes on.
  void Enter() { ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1 2500")}), B(true)); }
  // The second argument TRUE is what lets a single point be selected; without it "S1P4" selects
  // the whole series.
  int SelectItem(const std::string& item, bool single = false) {
    return single ? ReturnCode(xlcSelect, {T(item), B(true)}) : ReturnCode(xlcSelect, {T(item)});
  }
};

TEST_F(ChartTest, ActivatingTheChartsTitleEntersItUntilASheetIsActivated) {
  Select(sheet(), "B2:C3");
  // Leaving for Sheet2 first shows that the title alone finds the chart: entering makes Sheet1 the
  // active sheet again.
  ASSERT_EQ(Call(xlcWorkbookSelect, {T("Sheet2")}), B(true));
  Enter();
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), T("[Book1]Sheet1 2500"));
  EXPECT_EQ(Call(xlfGetWindow, {N(30)}), T("[Book1]Sheet1 2500"));
  EXPECT_EQ(model().ActiveSheet(), &sheet());
  // Chart items are selected now, not cells; the sheet keeps its selection.
  EXPECT_EQ(SelectItem("Plot"), xlretSuccess);
  // While inside the chart a cell reference is refused as a selection.
  EXPECT_EQ(ReturnCode(xlcSelect, {Ref(sheet(), "A1")}), xlretFailed);
  ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet2")}), B(true));
  // Activating a sheet by its title leaves the chart, so window 1 shows the book name again.
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), T("Book1"));
  EXPECT_EQ(Call(xlfGetWindow, {N(30)}), T("[Book1]Sheet2"));
  Enter();
  ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1")}), B(true));
  EXPECT_EQ(Call(xlfGetWindow, {N(30)}), T("[Book1]Sheet1"));
  // The B2:C3 selection made before entering the chart survives the trip through it.
  EXPECT_EQ(Call(xlfSelection), Ref(sheet(), "B2:C3"));
  // A chart the sheet lacks, or a plain drawing object, cannot be entered.
  sheet().objects.push_back({7, "Rectangle 7", "rectangle", ParseA1("A1:B2"), {}});
  // Refused in turn: an id the sheet has no chart for, the right id on a sheet without it, a
  // non-chart object, and a book that is not open.
  for (const char* title :
       {"[Book1]Sheet1 2501", "[Book1]Sheet2 2500", "[Book1]Sheet1 Rectangle 7", "[Book9]Sheet1 2500"})
    EXPECT_EQ(ReturnCode(xlcActivate, {T(title)}), xlretFailed) << title;
  // Failed activations leave the window on the sheet, not in a chart.
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), T("Book1"));
  // A window whose chart is gone shows its sheet again.
  Enter();
  // begin() is the chart, pushed first in SetUp; only the rectangle remains, and cells can be
  // selected again.
  sheet().objects.erase(sheet().objects.begin());
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), T("Book1"));
  EXPECT_EQ(Call(xlcSelect, {Ref(sheet(), "A1")}), B(true));
}

TEST_F(ChartTest, OnlyItemsTheChartHasCanBeSelected) {
  Enter();
  // Each case gives the item text, whether TRUE is passed for a single point, whether the select
  // succeeds, and the item kind it leaves.
  const struct {
    const char* item;
    bool single;
    bool selects;
    ChartItem::Kind kind;
  } cases[] = {
      {"S1", false, true, ChartItem::kSeries},         {"s2", false, true, ChartItem::kSeries},
      {"S1P11", true, true, ChartItem::kPoint},        {"S1P4", false, true, ChartItem::kSeries},
      {"S2P3", true, true, ChartItem::kPoint},         {"S1P12", true, false, ChartItem::kNone},
      {"S2P4", true, false, ChartItem::kNone},         {"S1P0", true, false, ChartItem::kNone},
      {"S3", false, false, ChartItem::kNone},          {"S0", false, false, ChartItem::kNone},
      {"Axis 1", false, true, ChartItem::kAxis},       {"axis 2", false, true, ChartItem::kAxis},
      {"Axis 3", false, false, ChartItem::kNone},      {"Text Axis 1", false, true, ChartItem::kAxisTitle},
      {"Text Axis 2", false, false, ChartItem::kNone}, {"Plot", false, true, ChartItem::kPlot},
      {"Legend", false, false, ChartItem::kNone},      {"S1P", true, false, ChartItem::kNone},
      {"Axis1", false, false, ChartItem::kNone},       {"", false, false, ChartItem::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Clearing the selection first means a refused case must leave kNone, showing that a failed
    // select sets nothing.
    chart().selected = ChartItem();
    EXPECT_EQ(SelectItem(c.item, c.single), c.selects ? xlretSuccess : xlretFailed);
    EXPECT_EQ(chart().selected.kind, c.kind);
  }
  // A secondary group brings axes 3 and 4; a bound series has the points of its name.
  chart().secondary = true;
  EXPECT_EQ(SelectItem("Axis 4"), xlretSuccess);
  // Binding "ys" to two values shrinks series 1 to two points, so point 3 is refused.
  sheet().names()[0].value = Col({N(1), N(2)});
  EXPECT_EQ(SelectItem("S1P3", true), xlretFailed);
  // With no names at all series 1 has no points, yet the series itself can still be selected.
  sheet().names().clear();
  EXPECT_EQ(SelectItem("S1P1", true), xlretFailed);
  EXPECT_EQ(SelectItem("S1"), xlretSuccess);
  // A number as the item, or a text where the single-point logical belongs, is refused.
  EXPECT_EQ(ReturnCode(xlcSelect, {N(1)}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcSelect, {T("S1"), T("yes")}), xlretFailed);
}

TEST_F(ChartTest, PatternsGoToTheSelectedPointOrAxis) {
  Enter();
  ASSERT_EQ(SelectItem("S1P4", true), xlretSuccess);
  EXPECT_EQ(Call(xlcPatterns, {N(2)}), B(true));
  // Pattern 2 on point 4 is kept in a map from point number to pattern.
  EXPECT_EQ(chart().series[0].pointPatterns, (std::map<int32_t, int>{{4, 2}}));
  // Only 0 to 2 are accepted for a point, so 3 is refused.
  EXPECT_EQ(ReturnCode(xlcPatterns, {N(3)}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcPatterns, {N(2), N(1)}), xlretFailed);  // only the first argument is offered
  EXPECT_EQ(Call(xlcPatterns, {N(1)}), B(true));                  // automatic again
  EXPECT_TRUE(chart().series[0].pointPatterns.empty());

  ASSERT_EQ(SelectItem("Axis 2"), xlretSuccess);
  // For an axis the first four arguments are left out and the fifth and sixth set the major and
  // minor tick marks.
  EXPECT_EQ(Call(xlcPatterns, {M(), M(), M(), M(), N(2), N(3)}), B(true));
  EXPECT_EQ(chart().axes[1].majorTicks, 2);
  EXPECT_EQ(chart().axes[1].minorTicks, 3);
  EXPECT_EQ(chart().axes[1].tickLabels, 4);  // omitted: kept
  for (const std::vector<Value>& args : std::vector<std::vector<Value>>{
           {N(1), M(), M(), M(), N(3)}, {M(), M(), M(), M(), N(5)}, {M(), M(), M(), M(), N(3), N(1), N(4), N(1)}}) {
    EXPECT_EQ(ReturnCode(xlcPatterns, args), xlretFailed) << args.size();
  }
  EXPECT_EQ(chart().axes[1].majorTicks, 2);

  ASSERT_EQ(SelectItem("S1"), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlcPatterns, {N(2)}), xlretFailed);  // a whole series is not offered
  // Out of the chart PATTERNS formats cells, which take four arguments.
  ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1")}), B(true));
  // Five arguments give xlretInvCount, a count error, not the plain xlretFailed the chart forms
  // return.
  EXPECT_EQ(ReturnCode(xlcPatterns, {N(1), N(2), N(3), M(), N(1)}), xlretInvCount);
}

TEST_F(ChartTest, ScaleKeepsWhatItIsNotGivenAndRefusesWhatExcelRefuses) {
  Enter();
  ASSERT_EQ(SelectItem("Axis 1"), xlretSuccess);
  // Minimum 0, maximum 20, major unit 5, minor left out, crossing 0; the next call gives only
  // minimum and maximum, so major 5 and crossing 0 are kept, and minor, never given, stays NaN.
  EXPECT_EQ(Call(xlcScale, {N(0), N(20), N(5), M(), N(0)}), B(true));
  EXPECT_EQ(Call(xlcScale, {N(2), N(12)}), B(true));
  const ChartAxis& axis = chart().axes[0];
  EXPECT_EQ(axis.minimum, 2);
  EXPECT_EQ(axis.maximum, 12);
  EXPECT_EQ(axis.major, 5);
  EXPECT_TRUE(std::isnan(axis.minor));
  EXPECT_EQ(axis.crossing, 0);
  // "maximum equal to the kept minimum" shows the check compares a new maximum with the minimum
  // already held, here 2.
  const struct {
    const char* what;
    std::vector<Value> args;
  } refused[] = {
      {"maximum below minimum", {N(10), N(0)}},
      {"maximum equal to the kept minimum", {M(), N(2)}},
      {"major unit 0", {M(), M(), N(0)}},
      {"negative minor unit", {M(), M(), M(), N(-1)}},
      {"TRUE for automatic", {B(true)}},
      {"a text", {T("1")}},
      {"logarithmic", {M(), M(), M(), M(), M(), B(true)}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReturnCode(xlcScale, c.args), xlretFailed);
  }
  // None of the refused calls changed the axis.
  EXPECT_EQ(axis.minimum, 2);
  EXPECT_EQ(axis.maximum, 12);
  // Only an axis is scaled.
  ASSERT_EQ(SelectItem("Plot"), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlcScale, {N(0), N(1)}), xlretFailed);
  ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1")}), B(true));
  // With no chart entered, SCALE fails as it does on the plot.
  EXPECT_EQ(ReturnCode(xlcScale, {N(0), N(1)}), xlretFailed);
}

TEST_F(ChartTest, ThePlotAreaIsSpannedByTheAxesEnds) {
  Enter();
  chart().secondary = true;
  // Points from the chart's top-left corner, y downward: plot 40,10 300 x 200.
  const struct {
    const char* axis;
    int coordinate, point;
    double at;
  } ends[] = {
      {"Axis 1", 1, 1, 40},  {"Axis 1", 2, 1, 210}, {"Axis 1", 1, 2, 40},  {"Axis 1", 2, 2, 10},
      {"Axis 2", 1, 1, 40},  {"Axis 2", 2, 1, 210}, {"Axis 2", 1, 2, 340}, {"Axis 2", 2, 2, 210},
      {"Axis 3", 1, 1, 340}, {"Axis 3", 2, 2, 10},  {"Axis 4", 1, 2, 340}, {"Axis 4", 2, 1, 10},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(std::string(e.axis) + " " + std::to_string(e.coordinate) + " " + std::to_string(e.point));
    EXPECT_EQ(Call(xlfGetChartItem, {N(e.coordinate), N(e.point), T(e.axis)}), N(e.at));
  }
  // A coordinate or point of 3, a plot instead of an axis, an axis 5, and a missing item each give
  // #VALUE!.
  for (const std::vector<Value>& args : std::vector<std::vector<Value>>{{N(3), N(1), T("Axis 1")},
                                                                        {N(1), N(3), T("Axis 1")},
                                                                        {N(1), N(1), T("Plot")},
                                                                        {N(1), N(1), T("Axis 5")},
                                                                        {N(1), N(1)}})
    EXPECT_EQ(Call(xlfGetChartItem, args), E(xlerrValue)) << args.size();

  ASSERT_EQ(SelectItem("Plot"), xlretSuccess);
  // Size with the width left out keeps width 300 and sets height 160; move sets left 25 and keeps
  // top 10, giving {25,10,300,160}.
  EXPECT_EQ(Call(xlcFormatSize, {M(), N(160)}), B(true));
  EXPECT_EQ(Call(xlcFormatMove, {N(25)}), B(true));
  EXPECT_EQ(chart().plot, (PlotArea{25, 10, 300, 160}));
  // Both commands refuse a negative value and a third argument.
  for (int function : {xlcFormatSize, xlcFormatMove}) {
    EXPECT_EQ(ReturnCode(function, {N(-1), M()}), xlretFailed);
    EXPECT_EQ(ReturnCode(function, {N(1), N(1), Ref(sheet(), "A1")}), xlretFailed);
  }
  // A width of 0 is refused and leaves the plot as it was.
  EXPECT_EQ(ReturnCode(xlcFormatSize, {N(0)}), xlretFailed);
  EXPECT_EQ(chart().plot, (PlotArea{25, 10, 300, 160}));
  ASSERT_EQ(SelectItem("Axis 1"), xlretSuccess);
  // Only the plot is sized: with an axis selected FORMAT.SIZE fails.
  EXPECT_EQ(ReturnCode(xlcFormatSize, {N(100)}), xlretFailed);
  // Out of the chart nothing is read.
  ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1")}), B(true));
  EXPECT_EQ(Call(xlfGetChartItem, {N(1), N(1), T("Axis 1")}), E(xlerrValue));
}

TEST_F(ChartTest, TitlesTakeFormulaTextsAndClearDeletesSeriesAndObjects) {
  Enter();
  // The axis title exists only because SetUp set hasTitle; "Text Axis 2" is refused for the same
  // reason.
  ASSERT_EQ(SelectItem("Text Axis 1"), xlretSuccess);
  EXPECT_EQ(Call(xlcFormula, {T("Gain (kg)")}), B(true));
  EXPECT_EQ(chart().axes[0].title, "Gain (kg)");
  EXPECT_EQ(ReturnCode(xlcFormula, {T("=Sheet1!R1C1")}), xlretFailed);  // linked titles are not offered
  ASSERT_EQ(SelectItem("Axis 1"), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlcFormula, {T("x")}), xlretFailed);

  // Clearing series 1 renumbers series 2 as 1, as Excel's plot order does.
  ASSERT_EQ(SelectItem("S1"), xlretSuccess);
  // For a selected series only CLEAR(1) is accepted; 2 is refused.
  EXPECT_EQ(ReturnCode(xlcClear, {N(2)}), xlretFailed);
  EXPECT_EQ(Call(xlcClear, {N(1)}), B(true));
  ASSERT_EQ(chart().series.size(), 1u);
  // The series left is the former series 2 with its own three values.
  EXPECT_EQ(chart().series[0].y.values, Col({N(4), N(5), N(6)}));
  EXPECT_EQ(ReturnCode(xlcClear, {N(1)}), xlretFailed);  // nothing is selected any more
  EXPECT_EQ(SelectItem("S2"), xlretFailed);
  // Clearing a series marks the workbook as changed.
  EXPECT_TRUE(model().ActiveWorkbook()->dirty);

  // On the sheet: GET.OBJECT knows the chart by its number; CLEAR() of the selected
  // object removes it; cells are not cleared.
  ASSERT_EQ(Call(xlcActivate, {T("[Book1]Sheet1")}), B(true));
  // The object is found by its number or by its name as text; information type 2 and a missing
  // number give #VALUE!.
  EXPECT_EQ(Call(xlfGetObject, {N(1), N(2500)}), N(5));
  EXPECT_EQ(Call(xlfGetObject, {N(1), T("2500")}), N(5));
  EXPECT_EQ(Call(xlfGetObject, {N(1), N(2501)}), E(xlerrValue));
  EXPECT_EQ(Call(xlfGetObject, {N(2), N(2500)}), E(xlerrValue));
  // With no object selected, CLEAR on the sheet fails; selecting "2500" makes the chart its
  // target.
  EXPECT_EQ(ReturnCode(xlcClear), xlretFailed);
  ASSERT_EQ(Call(xlcSelect, {T("2500")}), B(true));
  EXPECT_EQ(Call(xlcClear), B(true));
  EXPECT_TRUE(sheet().objects.empty());
  EXPECT_EQ(Call(xlfGetObject, {N(1), N(2500)}), E(xlerrValue));
  // A removed chart can no longer be entered.
  EXPECT_EQ(ReturnCode(xlcActivate, {T("[Book1]Sheet1 2500")}), xlretFailed);
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps every byte as written, so texts with high bytes compare unchanged; a file
  // that cannot be read gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A series' data as a test reads them: a name's array, the chart's own values, a name
// of cells (read area by area, row by row), and nothing for a name that is missing.
TEST_F(ChartTest, SeriesPointsAreTheValuesTheirDataStandFor) {
  // Rows and columns count from 0: A1 gets 7, B1 "x", A3 9; "cells" covers A1:B1 then A3, giving
  // 7, "x", 9.
  sheet().SetValue(0, 0, N(7));
  sheet().SetValue(0, 1, T("x"));
  sheet().SetValue(2, 0, N(9));
  sheet().names().push_back({"cells", NameDef::kReference, Ref(sheet(), "A1:B1,A3"), "", false});
  EXPECT_EQ(SeriesPoints(sheet(), chart().series[0].y).size(), 11u);
  EXPECT_EQ(SeriesPoints(sheet(), chart().series[1].y), (std::vector<Value>{N(4), N(5), N(6)}));
  EXPECT_EQ(SeriesPoints(sheet(), SeriesData{"cells", {}}), (std::vector<Value>{N(7), T("x"), N(9)}));
  EXPECT_TRUE(SeriesPoints(sheet(), SeriesData{"gone", {}}).empty());
}

TEST_F(ChartTest, ChartsRoundTripInFilesAndShowInPrintedSheets) {
  Chart& c = chart();
  c.secondary = true;
  c.series[0].x.name = "xs";
  // Point 7 with pattern 0 is saved on a line of its own after point 4.
  c.series[0].pointPatterns = {{4, 2}, {7, 0}};
  // The text holds quotes and a backslash: inside the array constant its quotes are doubled, and
  // quoting the whole x= word doubles every quote again and the backslash, as the expected line
  // shows.
  c.series[1].x.values = Col({T("a \"b\" \\"), N(-0.5), B(true)});
  // In order: hasTitle, title, minimum, maximum, major, minor, crossing and the three tick values,
  // saved as min=0 max=20 major=5 minor=1 cross=0 ticks=2,1,3.
  c.axes[0] = {true, "Weight \xE9", 0, 20, 5, 1, 0, 2, 1, 3};
  // Saved as cross=0.001.
  c.axes[2].crossing = 1e-3;
  c.axes[3].hasTitle = true;  // an empty title
  // The process id keeps folders of runs at the same time apart.
  const fs::path folder = fs::temp_directory_path() / ("qv_core_charts_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string first = (folder / "Chart.xls").string(), second = (folder / "Again.xls").string();
  std::string error;
  ASSERT_TRUE(host().SaveWorkbook(model().ActiveWorkbook(), first, false, &error)) << error;
  const std::string text = ReadAll(first);
  // Axis 2 keeps its defaults and writes no line, so the axis 3 line follows axis 1 directly; axis
  // 4 writes title="" for its empty title.
  EXPECT_NE(text.find("chart 2500 at=D2:J18 plot=40,10,300,200 secondary\n"
                      "  series 1 x=xs y=ys\n"
                      "  point 1 4 patterns=2\n"
                      "  point 1 7 patterns=0\n"
                      "  series 2 x=\"{\"\"a \"\"\"\"b\"\"\"\" \\\\\"\";-0.5;TRUE}\" y=\"{4;5;6}\"\n"
                      "  axis 1 title=\"Weight \xE9\" min=0 max=20 major=5 minor=1 cross=0 ticks=2,1,3\n"
                      "  axis 3 cross=0.001\n"
                      "  axis 4 title=\"\"\n"),
            std::string::npos)
      << text;
  // Copied before closing, since c refers into the workbook that CloseWorkbook removes.
  const std::vector<ChartSeries> series = c.series;
  model().CloseWorkbook(model().ActiveWorkbook());
  Workbook* book = host().OpenFile(first, &error);
  ASSERT_NE(book, nullptr) << error;
  const DrawingObject& object = book->SheetAt(0)->objects.at(0);
  ASSERT_TRUE(object.chart);
  EXPECT_EQ(object.name, "2500");
  EXPECT_EQ(object.chart->series, series);
  EXPECT_EQ(object.chart->axes[0].title, "Weight \xE9");
  ASSERT_TRUE(host().SaveWorkbook(book, second, false, &error)) << error;
  const std::string again = ReadAll(second);
  // Compared from the first newline on, because the workbook line carries the new file name.
  EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));

  std::ostringstream printed;
  shell::PrintSheet(*book->SheetAt(0), printed);
  // The printed sheet adds a points= count to each series: 11 from "ys", 3 from the series' own
  // values.
  EXPECT_NE(printed.str().find("chart 2500 at=D2:J18 plot=40,10,300,200 secondary\n"
                               "  series 1 x=xs y=ys points=11\n"),
            std::string::npos)
      << printed.str();
  EXPECT_NE(printed.str().find("y=\"{4;5;6}\" points=3\n"), std::string::npos) << printed.str();

  const struct {
    const char* lines;
    int line;
    const char* says;
  } bad[] = {
      {"chart 1 plot=1,1,1,1\n", 3, "at=range"},
      {"chart x at=A1\n", 3, "takes its id"},
      {"chart 1 at=A1 plot=1,1,0,1\n", 3, "size above 0"},
      {"chart 1 at=A1 colour=3\n", 3, "unknown chart attribute"},
      {"chart 1 at=A1\n  series 2\n", 4, "numbered 1, 2"},
      {"chart 1 at=A1\n  series 1 y=\"{1;2\"\n", 4, "array constant"},
      {"chart 1 at=A1\n  series 1 z=a\n", 4, "x= and y="},
      {"chart 1 at=A1\n  point 1 1 patterns=2\n", 4, "series that came before"},
      {"chart 1 at=A1\n  series 1\n  point 1 1 patterns=3\n", 5, "patterns=0..2"},
      {"chart 1 at=A1\n  axis 3 min=1\n", 4, "secondary group"},
      {"chart 1 at=A1\n  axis 1 ticks=1,2\n", 4, "ticks"},
      {"chart 1 at=A1\n  axis 1 max=x\n", 4, "needs a number"},
      {"chart 1 at=A1\n  legend\n", 4, "unknown chart line"},
      {"chart 1 at=A1\nchart 1 at=B2\n", 4, "two charts"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.lines);
    const std::string path = (folder / "bad.xls").string();
    std::ofstream(path, std::ios::binary) << "workbook \"bad.xls\"\nsheet \"A\"\n" << b.lines;
    EXPECT_EQ(host().OpenFile(path, &error), nullptr);
    // rfind at position 0 tests that the message begins with "path:line:".
    EXPECT_EQ(error.rfind(path + ":" + std::to_string(b.line) + ":", 0), 0u) << error;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace simexcel::core_testing
