// Descriptive reports written into their delivered templates: the values and labels land
// at the template's markers, the percentile list grows the sheet, and the charts keep their
// places for the chart writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "report/report.h"
#include "support_layer.h"
#include "stats/descriptive.h"
#include "xll/xlcall_layer.h"
#include "xll/xlchart.h"

namespace {

using layer_test::ExcelTest;

// x <- c(12.1, 14.3, 9.8, 15.2, 13.3, 11.7, 13.3, 18.9, 10.4, 14.8, 16.2, 13.3, 12.6, 11.1)
const double kX[] = {12.1, 14.3, 9.8, 15.2, 13.3, 11.7, 13.3, 18.9, 10.4, 14.8, 16.2, 13.3, 12.6, 11.1};

class DescriptiveReportTest : public ExcelTest {
 protected:
  void TearDown() override {
    source = nullptr;
    ExcelTest::TearDown();
  }
  // Columns from B2 of "Data", each under its name in bold; the dataset found there.
  ::Dataset* Columns(const std::vector<std::pair<const char*, std::vector<simexcel::Value>>>& columns) {
    int32_t column = 1;
    for (const auto& [name, values] : columns) {
      data().SetValue(1, column, simexcel::Value::Text(name));
      data().CellAt(1, column).format.font.bold = true;
      int32_t row = 2;
      for (const simexcel::Value& value : values) data().SetValue(row++, column, value);
      ++column;
    }
    XlRect corner;
    corner.Set(3, 1, 1, 1);
    FindDataset(source, XlRef(corner, Data()), 6, -1, -1, true, true);
    return source != nullptr ? source->GetDataset() : nullptr;
  }
  static std::vector<simexcel::Value> Numbers(const std::vector<double>& values) {
    std::vector<simexcel::Value> out;
    for (double v : values) out.push_back(simexcel::Value::Number(v));
    return out;
  }
  Variable* Weight() {
    ::Dataset* dataset = Columns({{"Weight", Numbers(std::vector<double>(std::begin(kX), std::end(kX)))}});
    return dataset != nullptr ? dataset->GetVariable(0) : nullptr;
  }
  // The report of the test in its template; false (and a failure) when the run raised.
  bool Write(::Test* test, const XlSheet& sheet) {
    CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
    try {
      report->Output(test);
    } catch (CException* e) {
      char text[512] = "";
      e->GetErrorMessage(text, sizeof text);
      e->Delete();
      ADD_FAILURE() << text;
      return false;
    }
    return true;
  }

  CRefPtr<DatasetSourceExcel> source;
};

TEST_F(DescriptiveReportTest, TheContinuousSummaryFillsItsTemplate) {
  Variable* weight = Weight();
  ASSERT_NE(weight, nullptr);
  CRefPtr<SummaryDescriptives> test(new SummaryDescriptives);
  test->variable = weight;
  test->level = 95;
  test->percentilePlot = SummaryDescriptives::Plot80;
  test->normality = NormalityTest::ShapiroWilk;

  const XlSheet sheet = OpenTemplate("dscrptv");
  ASSERT_TRUE(Write(test, sheet));

  EXPECT_EQ(CellValue(sheet, 8, 1).val.num, 14);                            // n
  EXPECT_NEAR(CellValue(sheet, 11, 1).val.num, 13.357142857142858, 1e-12);  // mean(x)
  EXPECT_EQ(CellText(sheet, 12, 0),
            "\xA0"
            "95% CI");  // t.test(x)$conf.int
  EXPECT_NEAR(CellValue(sheet, 12, 1).val.num, 11.9558346972583, 1e-9);
  EXPECT_NEAR(CellValue(sheet, 12, 2).val.num, 14.758451017027415, 1e-9);
  EXPECT_NEAR(CellValue(sheet, 15, 1).val.num, 2.4270001380984034, 1e-12);  // sd(x)
  EXPECT_NEAR(CellValue(sheet, 23, 1).val.num, 13.3, 1e-12);                // median(x)
  EXPECT_EQ(CellText(sheet, 24, 0),
            "\xA0"
            "98.7% CI");                                      // 1 - 2 * pbinom(2, 14, 0.5)
  EXPECT_NEAR(CellValue(sheet, 24, 1).val.num, 11.1, 1e-12);  // sort(x)[3]
  EXPECT_NEAR(CellValue(sheet, 24, 2).val.num, 15.2, 1e-12);  // sort(x)[12]
  EXPECT_EQ(CellText(sheet, 30, 0), "\xA0Shapiro-Wilk T");
  EXPECT_NEAR(CellValue(sheet, 30, 1).val.num, 0.96436346772791548, 1e-6);  // shapiro.test(x)$statistic
  // The percentile list under its heading: quantile(x, c(.1, .9), type=6), the quartiles
  // type 7; the sheet grew by the three rows the template did not hold.
  EXPECT_EQ(CellText(sheet, 33, 0), "Percentile");
  const double levels[] = {10, 25, 50, 75, 90};
  const double values[] = {10.1, 11.8, 13.3, 14.675, 17.55};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(CellValue(sheet, 34 + i, 0).val.num, levels[i], 1e-6) << i;
    EXPECT_NEAR(CellValue(sheet, 34 + i, 1).val.num, values[i], 1e-12) << i;
  }
  // No marker is left; the charts are still there.
  XlNameIterator markers(sheet, "__sm_R?_*", kXlNamesAll, false);
  EXPECT_FALSE(markers.Next());
  for (int32_t id : {2501, 2502, 2504}) EXPECT_NO_THROW(XlChart(sheet, id)) << id;
}

TEST_F(DescriptiveReportTest, TheComparativeTableFillsItsTemplate) {
  // w <- x; h <- c(160, 178, 165, 181, 158, 170, 172, 175, 166, 183, 161, 185, 179, 168)
  const std::vector<double> heights = {160, 178, 165, 181, 158, 170, 172, 175, 166, 183, 161, 185, 179, 168};
  ::Dataset* dataset = Columns(
      {{"Weight", Numbers(std::vector<double>(std::begin(kX), std::end(kX)))}, {"Height", Numbers(heights)}});
  ASSERT_NE(dataset, nullptr);
  CRefPtr<ComparativeDescriptives> test(new ComparativeDescriptives);
  test->data = new Variables(dataset->GetVariable(0), dataset->GetVariable(1));
  test->chosen = test->data;
  test->level = 95;
  const XlSheet sheet = OpenTemplate("dscrptvc");
  ASSERT_TRUE(Write(test, sheet));

  EXPECT_EQ(CellText(sheet, 9, 0), "\xA0Weight");
  EXPECT_EQ(CellText(sheet, 10, 0), "\xA0Height");
  EXPECT_EQ(CellValue(sheet, 9, 1).val.num, 14);
  EXPECT_NEAR(CellValue(sheet, 9, 2).val.num, 13.357142857142858, 1e-12);  // mean(w)
  EXPECT_EQ(CellText(sheet, 8, 3),
            "\xA0"
            "95% Lower");
  EXPECT_NEAR(CellValue(sheet, 9, 3).val.num, 11.9558346972583, 1e-9);  // t.test(w)$conf.int
  EXPECT_NEAR(CellValue(sheet, 9, 4).val.num, 14.758451017027415, 1e-9);
  EXPECT_NEAR(CellValue(sheet, 10, 7).val.num, 171, 1e-12);  // median(h)
  // sort(h)[3], sort(h)[12] with qbinom(0.025, 14, 0.5) = 3
  EXPECT_NEAR(CellValue(sheet, 10, 8).val.num, 161, 1e-12);
  EXPECT_NEAR(CellValue(sheet, 10, 9).val.num, 181, 1e-12);
  EXPECT_NO_THROW(XlChart(sheet, 2503));
}

// The summary's Shapiro-Wilk W and p are those of the values in any unit and at any offset, and
// show R's nine digits. x <- c(4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 4.4, 7.2652268584054323);
// shapiro.test(x * f) gives W 0.94983557240000005, p 0.70957392931728236 for every factor f;
// with o <- 1e9 + x * 1e-4, shapiro.test(o - 1e9) (an exact shift) gives W 0.94974716189708164,
// p 0.70868215946451607.
TEST_F(DescriptiveReportTest, TheShapiroWilkFiguresAreThoseOfTheValuesInAnyUnitAndAtAnyOffset) {
  const double x[] = {4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 4.4, 7.2652268584054323};
  struct Case {
    const char* what;
    double factor, offset;
    const char *w, *p;
  } const cases[] = {
      {"as they are", 1, 0, "0.949835572", "0.709573929"},
      {"x 1e-160", 1e-160, 0, "0.949835572", "0.709573929"},
      {"x 1e160", 1e160, 0, "0.949835572", "0.709573929"},
      {"x 1e300", 1e300, 0, "0.949835572", "0.709573929"},
      {"x 1e-300", 1e-300, 0, "0.949835572", "0.709573929"},
      {"1e9 + x * 1e-4", 1e-4, 1e9, "0.949747162", "0.708682159"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values;
    for (double v : x) values.push_back(c.offset + v * c.factor);
    ::Dataset* dataset = Columns({{"Weight", Numbers(values)}});
    ASSERT_NE(dataset, nullptr);
    CRefPtr<SummaryDescriptives> test(new SummaryDescriptives);
    test->variable = dataset->GetVariable(0);
    test->level = 95;
    test->percentilePlot = SummaryDescriptives::Plot80;
    test->normality = NormalityTest::ShapiroWilk;
    const XlSheet sheet = OpenTemplate("dscrptv");
    ASSERT_TRUE(Write(test, sheet));
    const simexcel::Sheet* report = model().FindSheet(sheet.GetId());
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(CellText(sheet, 30, 0), "\xA0Shapiro-Wilk T");
    ASSERT_EQ(CellText(sheet, 31, 0), "p");
    EXPECT_EQ(report->DisplayText(30, 1), c.w);
    EXPECT_EQ(report->DisplayText(31, 1), c.p);
    source = nullptr;
  }
}

// The figures of a summary take the data's number format only where it fits them: values of
// the data (mean, median) take it, a date or time without decimals added; spreads in the
// data's unit (SD, SE) take a percent but not a date or time; figures without the data's unit
// or in its square (skewness, kurtosis, variance, SS) only an ordinary number format. A format
// without one ("0.00") keeps the decimals added as before.
TEST_F(DescriptiveReportTest, FiguresTakeTheDataFormatOnlyWhereItFits) {
  struct Row {
    const char* label;
    const char* format;
  };
  struct Case {
    const char* dataFormat;
    std::vector<double> values;
    std::vector<Row> rows;
  };
  const std::vector<double> dates = {45000, 45006, 45012, 45018, 45024, 45030};
  const Case cases[] = {
      {"0%",
       {0.25, 0.31, 0.28, 0.35, 0.22, 0.3},
       {{"Mean", "0.0%"},
        {"SD", "0.00%"},
        {"SE", "0.00%"},
        {"Variance", "0.0000"},
        {"SS", "General"},
        {"Skewness", "0.0000"},
        {"Kurtosis", "0.0000"},
        {"Median", "0.0%"}}},
      {"dd-mmm-yy",
       dates,
       {{"Mean", "dd-mmm-yy"},
        {"SD", "0.0000"},
        {"Variance", "0.0000"},
        {"Skewness", "0.0000"},
        {"Range", "General"},
        {"Median", "dd-mmm-yy"}}},
      {"hh:mm", {0.25, 0.3, 0.35, 0.375, 0.4, 0.5}, {{"Mean", "hh:mm"}, {"SD", "0.0000"}, {"Skewness", "0.0000"}}},
      {"0.00",
       {0.25, 0.31, 0.28, 0.35, 0.22, 0.3},
       {{"Mean", "0.000"}, {"SD", "0.0000"}, {"Variance", "0.0000"}, {"SS", "0.00"}, {"Skewness", "0.0000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataFormat);
    data().SetValue(1, 1, simexcel::Value::Text("Weight"));
    data().CellAt(1, 1).format.font.bold = true;
    for (size_t i = 0; i < c.values.size(); ++i) {
      const int32_t row = 2 + static_cast<int32_t>(i);
      data().SetValue(row, 1, simexcel::Value::Number(c.values[i]));
      data().CellAt(row, 1).format.numberFormat = c.dataFormat;
    }
    XlRect corner;
    corner.Set(3, 1, 1, 1);
    FindDataset(source, XlRef(corner, Data()), 6, -1, -1, true, true);
    ASSERT_NE(source, nullptr);
    CRefPtr<SummaryDescriptives> test(new SummaryDescriptives);
    test->variable = source->GetDataset()->GetVariable(0);
    test->level = 95;
    test->percentilePlot = SummaryDescriptives::Plot95;
    test->normality = NormalityTest::ShapiroWilk;
    const XlSheet sheet = OpenTemplate("dscrptv");
    ASSERT_TRUE(Write(test, sheet));
    const simexcel::Sheet* report = model().FindSheet(sheet.GetId());
    ASSERT_NE(report, nullptr);
    for (const Row& r : c.rows) {
      SCOPED_TRACE(r.label);
      int32_t found = -1;
      for (int32_t row = 0; row < 60 && found < 0; ++row) {
        std::string label = CellText(sheet, row, 0);
        while (!label.empty() && (label.back() == ' ' || label.back() == '\xA0')) label.pop_back();
        while (!label.empty() && (label.front() == ' ' || label.front() == '\xA0')) label.erase(0, 1);
        if (label == r.label) found = row;
      }
      ASSERT_GE(found, 0);
      const simexcel::Cell* cell = report->FindCell(found, 1);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->format.numberFormat, r.format);
    }
    source = nullptr;
  }
}

}  // namespace
