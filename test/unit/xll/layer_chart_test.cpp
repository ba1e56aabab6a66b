// Embedded charts: every operation selects its item in the chart's window, applies its
// command there, and leaves the user's window, sheet and selection as they were, also
// when a call fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xlchart.h"

using namespace layer_test;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class ChartTest : public ExcelTest {
 protected:
  // Chart 2500 on "Data": series 1 has the eleven values of the sheet's name
  // __sm_QV_y (as the report writer binds them), series 2 three values of its own;
  // axis 1 has a title. The user looks at "Other" with B2:C3 selected there.
  void SetUp() override {
    ExcelTest::SetUp();
    std::vector<simexcel::Value> eleven;
    for (int i = 1; i <= 11; ++i) eleven.push_back(simexcel::Value::Number(i));
    data().names().push_back(
        {"__sm_QV_y", simexcel::NameDef::kArray, simexcel::Value::Array(11, 1, eleven), "", false});
    simexcel::Chart chart;
    chart.series.resize(2);
    chart.series[0].y.name = "__sm_QV_y";
    chart.series[1].y.values = simexcel::Value::Array(
        3, 1, {simexcel::Value::Number(1), simexcel::Value::Number(2), simexcel::Value::Number(3)});
    chart.axes[0].hasTitle = true;
    chart.plot = {40, 10, 300, 200};
    data().objects.push_back({2500, "2500", "chart", simexcel::Area{1, 17, 3, 9}, chart});
    model().ActivateSheet(&other());
    other().selection = {{simexcel::Area{1, 2, 1, 2}}, 2, 2, ""};
    ClearLog();
  }
  simexcel::Chart& content() { return *data().objects.back().chart; }
  XlChart Chart2500() {
    XlChart chart(Data(), 2500);
    ClearLog();
    return chart;
  }
  // The user's view is as SetUp left it, and no chart is entered.
  ::testing::AssertionResult UserViewIsBack() {
    const simexcel::Window* window = model().ActiveWindow();
    if (model().ActiveSheet() != &other()) return ::testing::AssertionFailure() << "another sheet is active";
    if (!window->chart.empty()) return ::testing::AssertionFailure() << "chart " << window->chart << " is entered";
    if (!(other().selection.areas == std::vector<simexcel::Area>{{1, 2, 1, 2}}) || !other().selection.object.empty())
      return ::testing::AssertionFailure() << "the selection changed";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ChartTest, AChartIsFoundByItsNumberOnItsSheet) {
  XlChart chart(Data(), 2500);
  EXPECT_EQ(chart.GetObjectName(), "2500");
  EXPECT_EQ(chart.GetWindowTitle(), "[Book1.xls]Data 2500");
  EXPECT_EQ(CallsOf("GET.OBJECT"), (std::vector<std::string>{"GET.OBJECT(1, 2500) -> 5"}));
  EXPECT_TRUE(UserViewIsBack());
  // A number the sheet lacks raises, and the view still comes back.
  EXPECT_EQ(XlExceptionText([this] { XlChart(Data(), 2501); }), "Excel function failed: fn=246(1, 2501) rv = #VALUE");
  EXPECT_NE(XlExceptionText([this] { XlChart(Other(), 2500); }), "");
  EXPECT_TRUE(UserViewIsBack());
}

TEST_F(ChartTest, PatternPointsPatternsEveryStepthPointUntilTheSeriesEnds) {
  const XlChart chart = Chart2500();
  const struct {
    int32_t series, step;
    std::map<int32_t, int> patterned;
    size_t selects;  // the last one fails
  } cases[] = {
      {1, 3, {{4, 2}, {7, 2}, {10, 2}}, 4},
      {1, 10, {{11, 2}}, 2},
      {1, 11, {}, 1},
      {2, 1, {{2, 2}, {3, 2}}, 3},
      {3, 1, {}, 1},
      // A step below 1 does nothing (step 0 used to select point 1 for ever).
      {1, 0, {}, 0},
      {1, -2, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.series) + " by " + std::to_string(c.step));
    for (simexcel::ChartSeries& s : content().series) s.pointPatterns.clear();
    ClearLog();
    chart.PatternPoints(c.series, c.step);
    const std::map<int32_t, int> none;
    EXPECT_EQ((c.series <= 2 ? content().series[size_t(c.series - 1)].pointPatterns : none), c.patterned);
    EXPECT_EQ(CallsOf("SELECT").size(), c.selects);
    EXPECT_EQ(CallsOf("PATTERNS").size(), c.patterned.size());
    if (c.step < 1) {
      EXPECT_TRUE(Calls().empty());
    }
    EXPECT_TRUE(UserViewIsBack());
  }
  ClearLog();
  chart.PatternPoints(1, 3);
  EXPECT_EQ(CallsOf("SELECT"), (std::vector<std::string>{
                                   "SELECT(\"S1P4\", TRUE) -> TRUE", "SELECT(\"S1P7\", TRUE) -> TRUE",
                                   "SELECT(\"S1P10\", TRUE) -> TRUE", "SELECT(\"S1P13\", TRUE) -> #EMPTY [rc=32]"}));
  EXPECT_EQ(CallsOf("PATTERNS")[0], "PATTERNS(2) -> TRUE");
}

TEST_F(ChartTest, AxisScalesReachBothGroupsWithoutAMissingMajorUnit) {
  const XlChart chart = Chart2500();
  content().secondary = true;
  chart.SetAxisScale(1, 0, 10, NaN, true);
  EXPECT_EQ(CallsOf("SCALE"),
            (std::vector<std::string>{"SCALE(0, 10, , , 0) -> TRUE", "SCALE(0, 10, , , 0) -> TRUE"}));
  for (int axis : {0, 2}) {
    EXPECT_EQ(content().axes[axis].minimum, 0) << axis;
    EXPECT_EQ(content().axes[axis].maximum, 10) << axis;
    EXPECT_TRUE(std::isnan(content().axes[axis].major)) << axis;
    EXPECT_EQ(content().axes[axis].crossing, 0) << axis;
  }
  // One window switch for both: the inner guards find the chart entered.
  EXPECT_EQ(CallsOf("ACTIVATE"), (std::vector<std::string>{"ACTIVATE(\"[Book1.xls]Data 2500\") -> TRUE",
                                                           "ACTIVATE(\"[Book1.xls]Other\") -> TRUE"}));
  EXPECT_TRUE(UserViewIsBack());

  // Without a secondary group the second SCALE is skipped.
  content().secondary = false;
  ClearLog();
  chart.SetAxisScale(2, -5, 5, 2.5, false);
  EXPECT_EQ(CallsOf("SCALE"), (std::vector<std::string>{"SCALE(-5, 5, 2.5) -> TRUE"}));
  EXPECT_EQ(CallsOf("SELECT").back(), "SELECT(\"Axis 4\") -> #EMPTY [rc=32]");
  EXPECT_EQ(content().axes[1].major, 2.5);
  EXPECT_TRUE(UserViewIsBack());
}

TEST_F(ChartTest, ThePlotAreaIsReadFromTheAxesAndSetWithoutItsMissingValues) {
  const XlChart chart = Chart2500();
  double left = -1, top = -1, width = -1, height = -1;
  chart.GetPlotArea(&left, &top, &width, &height);
  EXPECT_EQ(left, 40);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(CallsOf("GET.CHART.ITEM"),
            (std::vector<std::string>{
                "GET.CHART.ITEM(1, 1, \"Axis 2\") -> 40", "GET.CHART.ITEM(2, 2, \"Axis 1\") -> 10",
                "GET.CHART.ITEM(1, 2, \"Axis 2\") -> 340", "GET.CHART.ITEM(2, 1, \"Axis 1\") -> 210"}));
  ClearLog();
  chart.GetPlotArea(nullptr, nullptr, nullptr, nullptr);  // the corner is always read
  EXPECT_EQ(CallsOf("GET.CHART.ITEM").size(), 2u);
  EXPECT_TRUE(UserViewIsBack());

  const struct {
    double left, top, width, height;
    std::vector<std::string> calls;
    simexcel::PlotArea plot;
  } cases[] = {
      {30, 20, 170, 160, {"FORMAT.SIZE(170, 160) -> TRUE", "FORMAT.MOVE(30, 20) -> TRUE"}, {30, 20, 170, 160}},
      {NaN, NaN, NaN, 160, {"FORMAT.SIZE(, 160) -> TRUE"}, {40, 10, 300, 160}},
      {NaN, NaN, 170, NaN, {"FORMAT.SIZE(170) -> TRUE"}, {40, 10, 170, 200}},
      {25, NaN, NaN, NaN, {"FORMAT.MOVE(25) -> TRUE"}, {25, 10, 300, 200}},
      {NaN, 5, INFINITY, NaN, {"FORMAT.MOVE(, 5) -> TRUE"}, {40, 5, 300, 200}},
      {NaN, NaN, NaN, NaN, {}, {40, 10, 300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls.empty() ? "all missing" : c.calls[0]);
    content().plot = {40, 10, 300, 200};
    ClearLog();
    chart.SetPlotArea(c.left, c.top, c.width, c.height);
    std::vector<std::string> calls = CallsOf("FORMAT.SIZE");
    for (const std::string& move : CallsOf("FORMAT.MOVE")) calls.push_back(move);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(content().plot, c.plot);
    EXPECT_TRUE(UserViewIsBack());
  }
}

TEST_F(ChartTest, TitlesTicksAndSeriesChangeOnlyWhereTheChartHasThem) {
  const XlChart chart = Chart2500();
  chart.SetAxisTitle(1, "Weight (kg)");
  chart.SetAxisTitle(2, "Diet");  // axis 2 has no title
  EXPECT_EQ(content().axes[0].title, "Weight (kg)");
  EXPECT_FALSE(content().axes[1].hasTitle);
  EXPECT_EQ(CallsOf("FORMULA"), (std::vector<std::string>{"FORMULA(\"Weight (kg)\") -> TRUE"}));

  chart.SetAxisTicks(2, 2, 1, 3);
  chart.SetAxisTicks(4, 2, 1, 3);  // no secondary group
  EXPECT_EQ(CallsOf("PATTERNS"), (std::vector<std::string>{"PATTERNS(, , , , 2, 1, 3) -> TRUE"}));
  EXPECT_EQ(content().axes[1].majorTicks, 2);
  EXPECT_EQ(content().axes[1].tickLabels, 3);

  chart.DeleteSeries(3);
  EXPECT_TRUE(CallsOf("CLEAR").empty());
  chart.DeleteSeries(1);
  EXPECT_EQ(CallsOf("CLEAR"), (std::vector<std::string>{"CLEAR(1) -> TRUE"}));
  ASSERT_EQ(content().series.size(), 1u);
  EXPECT_TRUE(content().series[0].y.name.empty());
  EXPECT_TRUE(UserViewIsBack());
}

TEST_F(ChartTest, DeleteRemovesTheChartFromItsSheet) {
  const XlChart chart = Chart2500();
  chart.Delete();
  EXPECT_TRUE(data().objects.empty());
  EXPECT_TRUE(data().selection.object.empty());
  // Selected on its sheet, not in the chart's window.
  EXPECT_EQ(CallsOf("SELECT"), (std::vector<std::string>{"SELECT(\"2500\") -> TRUE"}));
  EXPECT_TRUE(CallsOf("ACTIVATE")[0].find("Data 2500") == std::string::npos);
  EXPECT_TRUE(UserViewIsBack());
  // Once gone, deleting does nothing and operations on it raise.
  ClearLog();
  chart.Delete();
  EXPECT_TRUE(CallsOf("CLEAR").empty());
  EXPECT_NE(XlExceptionText([&chart] { chart.SetAxisTitle(1, "x"); }), "");
  EXPECT_TRUE(UserViewIsBack());
}

TEST_F(ChartTest, TheUsersViewComesBackWhenAChartCallFails) {
  const XlChart chart = Chart2500();
  // SCALE, GET.CHART.ITEM, FORMAT.MOVE and PATTERNS fail in turn: each raises, and the
  // view is back; a failed SELECT only ends the operation.
  host().InjectReturnCode(xlcScale, 1, xlretFailed);
  EXPECT_NE(XlExceptionText([&chart] { chart.SetAxisScale(1, 0, 10, 2, true); }), "");
  EXPECT_TRUE(UserViewIsBack());
  host().InjectReturnCode(xlfGetChartItem, 2, xlretFailed);
  double left = -1;
  EXPECT_NE(XlExceptionText([&chart, &left] { chart.GetPlotArea(&left, nullptr, nullptr, nullptr); }), "");
  EXPECT_TRUE(UserViewIsBack());
  host().InjectReturnCode(xlcFormatMove, 1, xlretFailed);
  EXPECT_NE(XlExceptionText([&chart] { chart.SetPlotArea(1, 2, 3, 4); }), "");
  EXPECT_TRUE(UserViewIsBack());
  host().InjectReturnCode(xlcPatterns, 2, xlretFailed);
  EXPECT_NE(XlExceptionText([&chart] { chart.PatternPoints(1, 2); }), "");
  EXPECT_TRUE(UserViewIsBack());
  host().InjectReturnCode(xlcSelect, 1, xlretFailed);
  chart.SetAxisTitle(1, "never");
  EXPECT_FALSE(content().axes[0].title == "never");
  EXPECT_TRUE(UserViewIsBack());

  // A user inside the chart is put back inside it.
  ASSERT_TRUE(XlCallBool(xlcActivate, XlOper("[Book1.xls]Data 2500")));
  ClearLog();
  chart.SetAxisScale(1, 0, 10, NaN, false);
  EXPECT_TRUE(CallsOf("ACTIVATE").empty());
  EXPECT_EQ(model().ActiveWindow()->chart, "2500");
  chart.Delete();
  EXPECT_TRUE(data().objects.empty());
}

}  // namespace
