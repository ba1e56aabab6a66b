// A linear regression written into its template: the fit, the coefficients and the ANOVA
// table land under their headers, against R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "report/report.h"
#include "simexcel/chart.h"
#include "simexcel/model.h"
#include "support_layer.h"
#include "stats/regression.h"
#include "xll/xlcall_layer.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;

class ReportRegressionTest : public ExcelTest {
 protected:
  // X and Y (ten values; by default the dose's responses) under bold names at B2 of "Data";
  // the dataset found around B4.
  CRefPtr<DatasetSourceExcel> Data(const double* y = kResponse) {
    const double x[] = {1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2};
    data().SetValue(1, 1, simexcel::Value::Text("Dose"));
    data().SetValue(1, 2, simexcel::Value::Text("Response"));
    data().CellAt(1, 1).format.font.bold = true;
    data().CellAt(1, 2).format.font.bold = true;
    for (int32_t i = 0; i < 10; ++i) {
      data().SetValue(2 + i, 1, simexcel::Value::Number(x[i]));
      data().SetValue(2 + i, 2, simexcel::Value::Number(y[i]));
    }
    XlRect corner;
    corner.Set(3, 1, 1, 1);
    CRefPtr<DatasetSourceExcel> found;
    FindDataset(found, XlRef(corner, ExcelTest::Data()), 6, -1, -1, true, true);
    return found;
  }

  // The linear regression of the dataset's second variable on its first (order 1), or the
  // polynomial fit of that order, at the 95% level.
  static CRefPtr<LinearRegression> Fit(Dataset* dataset, int32_t order) {
    CRefPtr<LinearRegression> test;
    if (order == 1) {
      test = new LinearRegression;
      test->x = new Variables(dataset->GetVariable(0));
    } else {
      CRefPtr<PolynomialRegression> polynomial = new PolynomialRegression;
      polynomial->xVariable = dataset->GetVariable(0);
      polynomial->order = order;
      test = polynomial.Get();
    }
    test->y = dataset->GetVariable(1);
    test->level = 95;
    return test;
  }

  static constexpr double kResponse[] = {2.3, 4.1, 4.9, 8.2, 7.9, 10.8, 12.9, 13.5, 15.2, 17.6};
};

// x <- c(1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2)
// y <- c(2.3, 4.1, 4.9, 8.2, 7.9, 10.8, 12.9, 13.5, 15.2, 17.6); f <- lm(y ~ x); s <- summary(f)
TEST_F(ReportRegressionTest, ALinearRegressionReportHoldsItsFitAndTables) {
  try {
    CRefPtr<DatasetSourceExcel> source = Data();
    ASSERT_TRUE(source);
    Dataset* dataset = source->GetDataset();
    CRefPtr<LinearRegression> test = Fit(dataset, 1);

    const XlSheet sheet = OpenTemplate("regressl");
    CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
    report->Output(test);

    // Rows and columns from 0. The one-row ANOVA table gives back one of the two rows the
    // template keeps for it.
    EXPECT_EQ(CellValue(sheet, 8, 1).val.num, 10);                             // n
    EXPECT_NEAR(CellValue(sheet, 9, 1).val.num, 0.99549936275480577, 1e-12);   // s$r.squared
    EXPECT_NEAR(CellValue(sheet, 10, 1).val.num, 0.99493678309915645, 1e-12);  // s$adj.r.squared
    EXPECT_NEAR(CellValue(sheet, 11, 1).val.num, 0.36219411152436076, 1e-12);  // s$sigma
    EXPECT_NE(CellText(sheet, 14, 0).find("Intercept"), std::string::npos);
    EXPECT_NE(CellText(sheet, 15, 0).find("Slope"), std::string::npos);
    EXPECT_NEAR(CellValue(sheet, 15, 1).val.num, 1.678024284033430291, 1e-11);  // s$coefficients
    EXPECT_NEAR(CellValue(sheet, 15, 2).val.num, 0.039890525709118288, 1e-12);
    EXPECT_NEAR(CellValue(sheet, 15, 5).val.num, 1.5860365667927354, 1e-9);  // confint(f)
    EXPECT_NEAR(CellValue(sheet, 15, 6).val.num, 1.77001200127412517, 1e-9);
    EXPECT_NE(CellText(sheet, 18, 0).find("Regression"), std::string::npos);
    EXPECT_NEAR(CellValue(sheet, 18, 1).val.num, 232.1345234046167150, 1e-9);  // anova(f)
    EXPECT_EQ(CellValue(sheet, 18, 2).val.num, 1);
    EXPECT_NEAR(CellValue(sheet, 18, 4).val.num, 1769.5260622353871, 1e-7);
    EXPECT_EQ(CellText(sheet, 19, 0), "SS within");
    EXPECT_NEAR(CellValue(sheet, 19, 1).val.num, 1.0494765953833687, 1e-10);
    EXPECT_EQ(CellText(sheet, 20, 0), "DF within");
    EXPECT_EQ(CellValue(sheet, 20, 1).val.num, 8);
  } catch (CException* e) {
    char text[512] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    FAIL() << text;
  }
}


// Y at an offset of 1e9 with a spread of 1e-4: the report shows R's figures on Y less the offset
// (an exact shift), to every digit shown. x <- c(1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2)
// d <- c(3.1, 1.7, 6.2, 2.9, 7.4, 3.8, 8.0, 4.1, 5.5, 9.6); yc <- (1e9 + d * 1e-4) - 1e9
// q <- c(8.3, 4.6, 3.5, 1.2, 0.6, 1.1, 2.9, 3.4, 6.1, 8.2); qc <- (1e9 + q * 1e-4) - 1e9
// s <- summary(lm(yc ~ x)) and summary(lm(qc ~ poly(x, 2, raw = TRUE))): r.squared,
// adj.r.squared, sigma, the slopes' rows of coefficients, fstatistic
TEST_F(ReportRegressionTest, YAtAnOffsetShowsTheFiguresOfItsSpread) {
  struct Shown {
    int32_t row, column;
    const char* text;
  };
  const std::vector<Shown> linear = {
      {9, 1, "0.359937747"},   // 0.35993774667664713
      {10, 1, "0.279929965"},  // 0.27992996501122802
      {11, 1, "0.000215871"},  // 0.00021587086167132132
      {15, 1, "5.04278E-05"},  // 5.042779535444498e-05
      {15, 2, "2.37751E-05"},  // 2.3775102585482483e-05
      {15, 3, "2.121033765"},  // 2.1210337651807705
      {18, 4, "4.498784233"},  // 4.4987842330369148
  };
  const std::vector<Shown> quadratic = {
      {9, 1, "0.991109094"},    // 0.99110909440709927
      {10, 1, "0.988568836"},   // 0.98856883566627052
      {11, 1, "2.99313E-05"},   // 2.9931345788649174e-05
      {15, 1, "-0.000411876"},  // -4.1187629315220378e-04
      {15, 2, "1.54224E-05"},   // 1.5422361542656577e-05
      {15, 3, "-26.70643481"},  // -26.706434809805145
      {16, 1, "3.63846E-05"},   // 3.6384586272582201e-05
      {16, 2, "1.30692E-06"},   // 1.3069191344104953e-06
      {16, 3, "27.83996753"},   // 27.839967534788595
      {19, 4, "390.1606866"},   // 390.16068657783273
  };
  try {
    const double d[] = {3.1, 1.7, 6.2, 2.9, 7.4, 3.8, 8.0, 4.1, 5.5, 9.6};
    const double q[] = {8.3, 4.6, 3.5, 1.2, 0.6, 1.1, 2.9, 3.4, 6.1, 8.2};
    for (int32_t order : {1, 2}) {
      SCOPED_TRACE(order);
      double y[10];
      for (int32_t i = 0; i < 10; ++i) y[i] = 1e9 + (order == 1 ? d[i] : q[i]) * 1e-4;
      CRefPtr<DatasetSourceExcel> source = Data(y);
      ASSERT_TRUE(source);
      CRefPtr<LinearRegression> test = Fit(source->GetDataset(), order);
      const XlSheet sheet = OpenTemplate(order == 1 ? "regressl" : "regressp");
      CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
      report->Output(test);
      const simexcel::Sheet* content = model().FindSheet(sheet.GetId());
      ASSERT_NE(content, nullptr);
      for (const Shown& figure : order == 1 ? linear : quadratic) {
        SCOPED_TRACE(std::to_string(figure.row) + ", " + std::to_string(figure.column));
        EXPECT_EQ(content->DisplayText(figure.row, figure.column), figure.text);
      }
    }
  } catch (CException* e) {
    char text[512] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    FAIL() << text;
  }
}

// The charts as the writer and the test leave them: the line fit plot shows the data, the
// fitted line and its four bands, 200 x 200, its trendline kept (linear for a straight
// line, of the fit's order for a polynomial) with its label moved below the plot; the
// histogram counts the standardised residuals in the bins its secondary axis spans.
TEST_F(ReportRegressionTest, ARegressionReportWritesItsLineFitPlotWithItsTrendline) {
  try {
    CRefPtr<DatasetSourceExcel> source = Data();
    ASSERT_TRUE(source);
    Dataset* dataset = source->GetDataset();
    for (int32_t order : {1, 3}) {
      SCOPED_TRACE(order);
      CRefPtr<LinearRegression> test = Fit(dataset, order);
      const XlSheet sheet = OpenTemplate(order == 1 ? "regressl" : "regressp");
      CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
      report->Output(test);

      const simexcel::Sheet* content = model().FindSheet(sheet.GetId());
      ASSERT_NE(content, nullptr);
      auto chartOf = [&](const char* id) -> const simexcel::Chart* {
        for (const simexcel::DrawingObject& object : content->objects)
          if (object.chart && object.name == id) return &*object.chart;
        return nullptr;
      };
      const simexcel::Chart* lineFit = chartOf("2505");
      ASSERT_NE(lineFit, nullptr);
      ASSERT_EQ(lineFit->series.size(), 6u);
      EXPECT_EQ(simexcel::PointCount(*content, lineFit->series[0]), 10);
      for (size_t s = 1; s < 6; ++s)
        EXPECT_EQ(simexcel::PointCount(*content, lineFit->series[s]), LinearRegression::kCurvePoints) << s;
      EXPECT_EQ(lineFit->plot.width, 200);
      EXPECT_EQ(lineFit->plot.height, 200);
      ASSERT_TRUE(lineFit->series[0].trendline);
      EXPECT_EQ(lineFit->series[0].trendline->order, order);
      EXPECT_EQ(lineFit->series[0].trendline->labelLeft, 50);
      EXPECT_EQ(lineFit->series[0].trendline->labelTop, 234);

      const simexcel::Chart* histogram = chartOf("2501");
      const simexcel::Chart* residuals = chartOf("2506");
      ASSERT_NE(histogram, nullptr);
      ASSERT_NE(residuals, nullptr);
      ASSERT_GT(test->histogram.binCount, 0);
      EXPECT_EQ(histogram->axes[2].minimum, 0);
      EXPECT_EQ(histogram->axes[2].maximum, test->histogram.binCount);
      EXPECT_EQ(simexcel::PointCount(*content, histogram->series[0]), test->histogram.binCount);
      EXPECT_EQ(histogram->plot.top, residuals->plot.top);
      EXPECT_EQ(residuals->plot.left, lineFit->plot.left);
      EXPECT_EQ(residuals->plot.width, 200);
    }
  } catch (CException* e) {
    char text[512] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    FAIL() << text;
  }
}

}  // namespace
