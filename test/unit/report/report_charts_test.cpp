// The chart writer on a template sheet built by the test: a test double whose chart has a
// scatter series, a line record across the whole x axis in two segments and two more
// series, each of which a case may leave empty; and the normality report's plot on its
// delivered template.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The Excel layer's fixture first: the data model's headers bring the Windows macros.
#include "support_layer.h"

#include "core_support.h"
#include "numerics/missing.h"
#include "report/report.h"
#include "stats/chart_data.h"
#include "stats/normality.h"
#include "xll/xlcall_layer.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;
using simexcel::Value;

constexpr int32_t kChartTestId = 2228;  // no test's id, but a string: "Contingency table"
constexpr int32_t kChartId = 2500;

class FakeChart : public Chart {
 public:
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, Chart::GetFields(), [this] {
      static Field x(Field::DoubleArray(2144, this, &xs, kRequestAll, 0));
      static Field y(Field::DoubleArray(2145, this, &ys, kRequestAll, 0));
      static Field points(Field::Series(1, 2600, x, y, kSeriesPlain));
      static Field lineX(Field::DoubleArray(kLineXLabel + 2608, this, &line.x, kRequestAll, kSeriesSpansAxis));
      static Field lineY(Field::DoubleArray(kLineYLabel + 2608, this, &line.y, kRequestAll, 0));
      static Field mean(Field::Series(2, 2608, lineX, lineY, kSeriesSegments));
      static Field moreX(Field::DoubleArray(2700, this, &moreXs, kRequestAll, 0));
      static Field moreY(Field::DoubleArray(2701, this, &moreYs, kRequestAll, 0));
      static Field more(Field::Series(3, 2605, moreX, moreY, kSeriesPlain));
      static Field lastX(Field::DoubleArray(2702, this, &lastXs, kRequestAll, 0));
      static Field lastY(Field::DoubleArray(2703, this, &lastYs, kRequestAll, 0));
      static Field last(Field::Series(4, 2606, lastX, lastY, kSeriesPlain));
    });
  }
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(FakeChart)); }
  void AxisTitles(CStr& x, CStr& y) override {
    x = xTitle;
    y = yTitle;
  }
  bool EmptyTitlesClear() const override { return emptyTitlesClear; }
  int32_t PointStep(const Field& series) override {
    return series.GetX() != nullptr && FieldAddress(*series.GetX()) == &line.x ? line.GetPointStep() : 0;
  }

  CDynArrayOf<double> xs, ys, moreXs, moreYs, lastXs, lastYs;
  ChartLine line;
  CStr xTitle = "Dose";
  CStr yTitle = "Response";
  bool emptyTitlesClear = false;
};

// What a case puts into the chart: every array and the chart's settings.
struct ChartData {
  std::vector<double> xs{3.7, 5, 8.2};
  std::vector<double> ys{-8.2, -5, -3.7};
  std::vector<double> moreXs{4}, moreYs{-6};
  std::vector<double> lastXs{5}, lastYs{-7};
  bool sameScale = false;
  bool lines = true;
  double xMinimum = theMissingValue, xMaximum = theMissingValue;
  const char* xTitle = "Dose";
  const char* yTitle = "Response";
  bool emptyTitlesClear = false;
};

class ChartTest : public ::Test {
 public:
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, ::Test::GetFields(), [this] {
      static Field u(Field::Double(2120, this, this->u, kRequestAll, 0));
      static Field chartField(Field::Chart(kChartId, this, chart, kRequestAll, 0));
    });
  }
  Info* GetInfo() const override;
  void Calculate() override {
    u = 12;
    auto fill = [](CDynArrayOf<double>& to, const std::vector<double>& from) {
      to.SetSize(static_cast<int32_t>(from.size()));
      for (size_t i = 0; i < from.size(); ++i) to[static_cast<int32_t>(i)] = from[i];
    };
    fill(chart.xs, data.xs);
    fill(chart.ys, data.ys);
    fill(chart.moreXs, data.moreXs);
    fill(chart.moreYs, data.moreYs);
    fill(chart.lastXs, data.lastXs);
    fill(chart.lastYs, data.lastYs);
    chart.sameScale = data.sameScale ? 1 : 0;
    chart.xMinimum = data.xMinimum;
    chart.xMaximum = data.xMaximum;
    chart.xTitle = data.xTitle;
    chart.yTitle = data.yTitle;
    chart.emptyTitlesClear = data.emptyTitlesClear;
    chart.line.Clear();
    if (data.lines) {
      // A mean line across the whole x axis, then a second segment.
      chart.line.StartSegment(-1e30, -5);
      chart.line.AddPoint(1e30, -5);
      chart.line.StartSegment(-1e30, -6);
      chart.line.AddPoint(1e30, -6);
    }
  }
  void OnChartScaled(Chart* scaled) override {
    ++scaledCalls;
    scaledBounds = {scaled->xMinimum, scaled->xMaximum, scaled->yMinimum, scaled->yMaximum};
  }

  double u = theMissingValue;
  FakeChart chart;
  ChartData data;
  int32_t scaledCalls = 0;
  std::vector<double> scaledBounds;
};

class ChartTestInfo : public Test::Info {
 public:
  ChartTestInfo() : Info(&ModuleGeneral, kChartTestId, 1505, "fakechart") {}
  Test* CreateTest() override { return new ChartTest; }
} theChartTestInfo;

Test::Info* ChartTest::GetInfo() const { return &theChartTestInfo; }

// The paths of the chart's data items, as the template's series name them.
const char* const kSeriesNames[4][2] = {
    {"__sm_QV_0_9c4_a28_860", "__sm_QV_0_9c4_a28_861"},
    {"__sm_QV_0_9c4_a30_7a30", "__sm_QV_0_9c4_a30_8a30"},
    {"__sm_QV_0_9c4_a2d_a8c", "__sm_QV_0_9c4_a2d_a8d"},
    {"__sm_QV_0_9c4_a2e_a8e", "__sm_QV_0_9c4_a2e_a8f"},
};

class ReportChartTest : public ExcelTest {
 protected:
  // The template: the test record, U (R form) and chart 2500 at D2:J18 whose four
  // series show the names the writer defines; both axes carry titles.
  void MakeTemplate(bool withChart = true) {
    XlOper record;
    record.Resize(3, 1);
    static_cast<XlOper&>(record.Element(0, 0)).SetNumber(1);
    static_cast<XlOper&>(record.Element(1, 0)).SetNumber(kChartTestId);
    static_cast<XlOper&>(record.Element(2, 0)).SetString("Contingency table");
    XlName(Data(), CStr("__sm_TV_0")).Define(record, false);
    XlRect cell;
    cell.Set(0, 0, 1, 1);
    XlName(Data(), CStr("__sm_RR_0_848")).Define(XlRef(cell, Data()), false);
    data().SetValue(0, 0, Value::Text("U"));
    if (!withChart) return;
    simexcel::Chart chart;
    for (const auto& names : kSeriesNames) {
      simexcel::ChartSeries series;
      series.x.name = names[0];
      series.y.name = names[1];
      chart.series.push_back(series);
    }
    chart.axes[0].hasTitle = true;
    chart.axes[0].title = "Y";
    chart.axes[1].hasTitle = true;
    chart.axes[1].title = "X";
    data().objects.push_back({kChartId, "2500", "chart", simexcel::Area{1, 17, 3, 9}, chart});
  }
  // Writes a report of a chart test holding `values`; answers the test.
  CRefPtr<ChartTest> Run(const ChartData& values) {
    CRefPtr<ReportExcel> report(new ReportExcel(Data(), false));
    CRefPtr<ChartTest> test(new ChartTest);
    test->data = values;
    report->Output(test);
    return test;
  }
  simexcel::DrawingObject* Object(const char* name) {
    for (simexcel::DrawingObject& o : data().objects)
      if (o.name == name) return &o;
    return nullptr;
  }
  simexcel::Chart& TheChart() { return *Object("2500")->chart; }
  // The values a name shows, #N/A as NaN; empty when it shows no array.
  std::vector<double> Values(const char* name) {
    XlOper values;
    std::vector<double> out;
    if (!XlName(Data(), CStr(name)).GetValues(values, 1)) return out;
    for (int32_t k = 0; k < values.GetElementCount(); ++k) {
      const XlOper& e = static_cast<const XlOper&>(values.Element(k));
      out.push_back(e.IsNumber() ? e.val.num : NAN);
    }
    return out;
  }
  bool HasNames(const char* pattern) {
    XlNameIterator names(Data(), pattern, kXlNamesAll, false);
    return names.GetCount() > 0;
  }
};

TEST_F(ReportChartTest, SeriesGoIntoNamesAndTheAxesAreScaledFromTheData) {
  MakeTemplate();
  const CRefPtr<ChartTest> test = Run(ChartData());

  // The series show the data; the line's x values spanned the whole axis and now end
  // at its bounds, without widening it.
  EXPECT_EQ(Values(kSeriesNames[0][0]), (std::vector<double>{3.7, 5, 8.2}));
  EXPECT_EQ(Values(kSeriesNames[0][1]), (std::vector<double>{-8.2, -5, -3.7}));
  EXPECT_EQ(Values(kSeriesNames[1][0]), (std::vector<double>{3.5, 8.5, 3.5, 8.5}));
  EXPECT_EQ(Values(kSeriesNames[1][1]), (std::vector<double>{-5, -5, -6, -6}));
  simexcel::Chart& chart = TheChart();
  ASSERT_EQ(chart.series.size(), 4u);
  EXPECT_EQ(simexcel::PointCount(data(), chart.series[0]), 3);
  // The second segment's first point (3) is drawn without a line to it.
  EXPECT_EQ(chart.series[1].pointPatterns, (std::map<int32_t, int>{{3, 2}}));

  // x over 3.7..8.2 and y over -8.2..-3.7 round out to steps of 0.5, each axis crossing
  // the other at its minimum; the titles are the chart's.
  EXPECT_EQ(chart.axes[1].minimum, 3.5);
  EXPECT_EQ(chart.axes[1].maximum, 8.5);
  EXPECT_TRUE(std::isnan(chart.axes[1].major));
  EXPECT_EQ(chart.axes[0].minimum, -8.5);
  EXPECT_EQ(chart.axes[0].maximum, -3.5);
  EXPECT_EQ(chart.axes[0].crossing, -8.5);
  EXPECT_EQ(chart.axes[1].title, "Dose");
  EXPECT_EQ(chart.axes[0].title, "Response");
  // The test heard of the bounds used.
  EXPECT_EQ(test->scaledCalls, 1);
  EXPECT_EQ(test->scaledBounds, (std::vector<double>{3.5, 8.5, -8.5, -3.5}));

  // Data and links stay with the report; minima and maxima go with the markers.
  EXPECT_TRUE(HasNames("__sm_ZV_*"));
  EXPECT_TRUE(HasNames("__sm_QV_*"));
  EXPECT_FALSE(HasNames("__sm_M?_*"));
  EXPECT_EQ(data().ValueAt(0, 1).num(), 12);
}

// An empty title keeps the template's own ("Frequency" over a histogram), unless the chart's
// titles are the test's whole say, as over box plots of groups: then no placeholder "Y" may
// stand for a name the data lack.
TEST_F(ReportChartTest, AnEmptyTitleClearsTheTemplatesOnlyWhereTheChartSaysSo) {
  struct Case {
    const char* what;
    const char* xTitle;
    const char* yTitle;
    bool emptyTitlesClear;
    const char* xShown;
    const char* yShown;
  } const cases[] = {
      {"empty titles kept", "", "", false, "X", "Y"},
      {"empty titles cleared", "", "", true, "", ""},
      {"an x title, an empty y title cleared", "Diet", "", true, "Diet", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(8);
    MakeTemplate();
    ChartData values;
    values.xTitle = c.xTitle;
    values.yTitle = c.yTitle;
    values.emptyTitlesClear = c.emptyTitlesClear;
    Run(values);
    EXPECT_EQ(TheChart().axes[1].title, c.xShown);
    EXPECT_EQ(TheChart().axes[0].title, c.yShown);
  }
}

TEST_F(ReportChartTest, OneScaleRoundsEachAxisThenBothTogether) {
  MakeTemplate();
  ChartData values;
  values.xs = {0, 10};
  values.ys = {2, 7};
  values.moreXs = values.moreYs = values.lastXs = values.lastYs = {};
  values.lines = false;
  values.sameScale = true;
  Run(values);
  // x [-1, 11] and y [1.5, 7.5] give [-1, 11], which rounds out to steps of 2.
  simexcel::Chart& chart = TheChart();
  for (int axis : {0, 1}) {
    SCOPED_TRACE(axis);
    EXPECT_EQ(chart.axes[axis].minimum, -2);
    EXPECT_EQ(chart.axes[axis].maximum, 12);
  }
}

TEST_F(ReportChartTest, TheChartsXBoundsAreTakenOnlyWhenBothAreSet) {
  struct Case {
    double minimum, maximum;
    double low, high;
  } const cases[] = {
      {0, 20, 0, 20},
      // A bound alone would reach SCALE as no number: the data's range instead.
      {0, theMissingValue, 3.5, 8.5},
      {theMissingValue, 20, 3.5, 8.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << " " << c.maximum);
    Start(8);
    MakeTemplate();
    ChartData values;
    values.xMinimum = c.minimum;
    values.xMaximum = c.maximum;
    Run(values);
    EXPECT_EQ(TheChart().axes[1].minimum, c.low);
    EXPECT_EQ(TheChart().axes[1].maximum, c.high);
    EXPECT_EQ(TheChart().axes[0].minimum, -8.5);  // y scaled all the same
  }
}

TEST_F(ReportChartTest, EmptySeriesLeaveTheChartAndAnAxisWithoutDataKeepsItsScale) {
  MakeTemplate();
  ChartData values;
  values.xs = values.ys = {};
  values.moreXs = values.moreYs = {};
  values.lastYs = {theMissingValue};
  Run(values);
  // Series 1 and 3 had no values: deleted from the highest, the chart keeps the
  // original series 2 and 4.
  simexcel::Chart& chart = TheChart();
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_EQ(chart.series[0].y.name, kSeriesNames[1][1]);
  EXPECT_EQ(chart.series[1].y.name, kSeriesNames[3][1]);
  // y has the line's values (series 4's one y is missing); x has only series 4's 5, as
  // the line spans the axis: each range rounds out by a step of 0.1.
  EXPECT_NEAR(chart.axes[1].minimum, 4.9, 1e-12);
  EXPECT_NEAR(chart.axes[1].maximum, 5.1, 1e-12);
  EXPECT_NEAR(chart.axes[0].minimum, -6.1, 1e-12);
  EXPECT_NEAR(chart.axes[0].maximum, -4.9, 1e-12);

  // With no value on either axis, both keep Excel's scale.
  Start(8);
  MakeTemplate();
  ChartData none;
  none.xs = none.ys = none.moreXs = none.moreYs = none.lastXs = {};
  none.lastYs = {theMissingValue};
  none.lines = false;
  none.sameScale = true;
  const CRefPtr<ChartTest> test = Run(none);
  for (int axis : {0, 1}) {
    EXPECT_TRUE(std::isnan(TheChart().axes[axis].minimum));
    EXPECT_TRUE(std::isnan(TheChart().axes[axis].maximum));
  }
  EXPECT_EQ(test->scaledCalls, 1);
}

TEST_F(ReportChartTest, MoreThan4000PointsTurnTheChartIntoATextBox) {
  for (int32_t points : {4000, 4001}) {
    SCOPED_TRACE(points);
    Start(8);
    MakeTemplate();
    ChartData values;
    values.xs.assign(static_cast<size_t>(points), 1);
    values.ys.assign(static_cast<size_t>(points), 2);
    Run(values);
    EXPECT_EQ(data().ValueAt(0, 1).num(), 12);  // the rest of the report is written
    if (points == 4000) {
      ASSERT_NE(Object("2500"), nullptr);
      EXPECT_EQ(simexcel::PointCount(data(), TheChart().series[0]), 4000);
      continue;
    }
    EXPECT_EQ(Object("2500"), nullptr);
    ASSERT_EQ(data().objects.size(), 1u);
    const simexcel::DrawingObject& box = data().objects[0];
    ASSERT_TRUE(box.textBox.has_value());
    EXPECT_EQ(box.textBox->text, "Too many data-points to display chart");
    EXPECT_EQ(box.textBox->border, 2);
    EXPECT_EQ(box.textBox->horizontal, 2);
    EXPECT_EQ(box.textBox->vertical, 2);
    EXPECT_EQ(box.at.rowFirst, 1);
    EXPECT_EQ(box.at.rowLast, 17);
    EXPECT_EQ(box.at.colFirst, 3);
    EXPECT_EQ(box.at.colLast, 9);
  }
}

TEST_F(ReportChartTest, AReportWhoseChartIsMissingGetsEverythingElse) {
  MakeTemplate(false);
  Run(ChartData());
  EXPECT_EQ(data().ValueAt(0, 1).num(), 12);
  EXPECT_TRUE(HasNames("__sm_TV_0"));
  EXPECT_FALSE(HasNames("__sm_ZV_*"));  // the chart's data were not written
}

// ---- the normality report's plot ----------------------------------------------------------

TEST_F(ReportChartTest, TheNormalityReportDrawsItsPointsAndFitLine) {
  CRefPtr<DatasetSource> source = new core_test::CountedDatasetSource();
  core_test::MemoryColumn* column = new core_test::MemoryColumn(source, "Weight", TypeContinuous,
                                                                std::vector<double>{5.1, 4.2, 6.3, 4.2, 7.9, 5.5});
  column->GetVariable()->HasChanged();
  CRefPtr<NormalityTest> test(new NormalityTest);
  test->variable = column->GetVariable();
  test->method = NormalityTest::ShapiroWilk;

  const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/template/normalty.XLT";
  const XlSheet sheet = XlWorkbook::Open(path.c_str(), true, nullptr).GetSheet(1);
  CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
  report->Output(test);

  simexcel::Sheet& written = *model().FindSheet(sheet.GetId());
  const simexcel::DrawingObject* plot = nullptr;
  for (const simexcel::DrawingObject& o : written.objects)
    if (o.name == "2504") plot = &o;
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->chart->series.size(), 2u);
  auto values = [&](const std::string& name) {
    XlOper array;
    std::vector<double> out;
    if (XlName(sheet, CStr(name.c_str())).GetValues(array, 1))
      for (int32_t k = 0; k < array.GetElementCount(); ++k) out.push_back(array.Element(k).val.num);
    return out;
  };
  // The points: the sorted values against their normal scores, as the plot holds them.
  const NormalProbabilityPlot& data = test->plot;
  EXPECT_EQ(values(plot->chart->series[0].x.name), (std::vector<double>{4.2, 4.2, 5.1, 5.5, 6.3, 7.9}));
  const std::vector<double> scores = values(plot->chart->series[0].y.name);
  ASSERT_EQ(scores.size(), 6u);
  std::vector<double> expected(6);
  data.quantile->CopyValues(expected.data(), 0, 6);
  EXPECT_EQ(scores, expected);
  EXPECT_EQ(scores[0], scores[1]);  // tied values share a score
  // The fit line through the lowest and the highest value.
  EXPECT_EQ(values(plot->chart->series[1].x.name), (std::vector<double>{4.2, 7.9}));
  EXPECT_EQ(values(plot->chart->series[1].y.name), (std::vector<double>{data.lineY[0], data.lineY[1]}));
  EXPECT_EQ(simexcel::PointCount(written, plot->chart->series[0]), 6);
  EXPECT_EQ(simexcel::PointCount(written, plot->chart->series[1]), 2);
  // Axis 2 is titled by the variable; x over 4.2..7.9 rounds out to steps of 0.5.
  EXPECT_EQ(plot->chart->axes[1].title, "Weight");
  EXPECT_EQ(plot->chart->axes[1].minimum, 4);
  EXPECT_EQ(plot->chart->axes[1].maximum, 8);
  EXPECT_FALSE(std::isnan(plot->chart->axes[0].minimum));
}

}  // namespace
