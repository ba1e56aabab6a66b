// A linear regression written into its template: the fit, the coefficients and the ANOVA
// table land under their headers, against R.
#include <gtest/gtest.h>

#include <string>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "report/report.h"
#include "support_layer.h"
#include "tests/tests_regression.h"
#include "xll/xlcall_layer.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;

class ReportRegressionTest : public ExcelTest {
 protected:
  // X and Y under bold names at B2 of "Data"; the dataset found around B4.
  CRefPtr<DatasetSourceExcel> Data() {
    const double x[] = {1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2};
    const double y[] = {2.3, 4.1, 4.9, 8.2, 7.9, 10.8, 12.9, 13.5, 15.2, 17.6};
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
  XlSheet Template(const char* idText) {
    const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/template/" + idText + ".XLT";
    return XlWorkbook::Open(path.c_str(), true, nullptr).GetSheet(1);
  }
  static XlOper At(const XlSheet& sheet, int32_t row, int32_t column) {
    XlRect cell;
    cell.Set(row, column, 1, 1);
    XlOper value;
    XlRef(cell, sheet).GetValue(value);
    return value;
  }
  static std::string Text(const XlSheet& sheet, int32_t row, int32_t column) {
    return At(sheet, row, column).GetString().c_str();
  }
};

// x <- c(1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2)
// y <- c(2.3, 4.1, 4.9, 8.2, 7.9, 10.8, 12.9, 13.5, 15.2, 17.6); f <- lm(y ~ x); s <- summary(f)
TEST_F(ReportRegressionTest, ALinearRegressionReportHoldsItsFitAndTables) {
  try {
    CRefPtr<DatasetSourceExcel> source = Data();
    ASSERT_TRUE(source);
    Dataset* dataset = source->GetDataset();
    CRefPtr<LinearRegression> test = new LinearRegression;
    test->x = new Variables(dataset->GetVariable(0));
    test->y = dataset->GetVariable(1);
    test->level = 95;

    const XlSheet sheet = Template("regressl");
    CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
    report->Output(test);

    // Rows and columns from 0. The one-row ANOVA table gives back one of the two rows the
    // template keeps for it.
    EXPECT_EQ(At(sheet, 8, 1).val.num, 10);                             // n
    EXPECT_NEAR(At(sheet, 9, 1).val.num, 0.99549936275480577, 1e-12);   // s$r.squared
    EXPECT_NEAR(At(sheet, 10, 1).val.num, 0.99493678309915645, 1e-12);  // s$adj.r.squared
    EXPECT_NEAR(At(sheet, 11, 1).val.num, 0.36219411152436076, 1e-12);  // s$sigma
    EXPECT_NE(Text(sheet, 14, 0).find("Intercept"), std::string::npos);
    EXPECT_NE(Text(sheet, 15, 0).find("Slope"), std::string::npos);
    EXPECT_NEAR(At(sheet, 15, 1).val.num, 1.678024284033430291, 1e-11);  // s$coefficients
    EXPECT_NEAR(At(sheet, 15, 2).val.num, 0.039890525709118288, 1e-12);
    EXPECT_NEAR(At(sheet, 15, 5).val.num, 1.5860365667927354, 1e-9);  // confint(f)
    EXPECT_NEAR(At(sheet, 15, 6).val.num, 1.77001200127412517, 1e-9);
    EXPECT_NE(Text(sheet, 18, 0).find("Regression"), std::string::npos);
    EXPECT_NEAR(At(sheet, 18, 1).val.num, 232.1345234046167150, 1e-9);  // anova(f)
    EXPECT_EQ(At(sheet, 18, 2).val.num, 1);
    EXPECT_NEAR(At(sheet, 18, 4).val.num, 1769.5260622353871, 1e-7);
    EXPECT_EQ(Text(sheet, 19, 0), "SS within");
    EXPECT_NEAR(At(sheet, 19, 1).val.num, 1.0494765953833687, 1e-10);
    EXPECT_EQ(Text(sheet, 20, 0), "DF within");
    EXPECT_EQ(At(sheet, 20, 1).val.num, 8);
  } catch (CException* e) {
    char text[512] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    FAIL() << text;
  }
}

}  // namespace
