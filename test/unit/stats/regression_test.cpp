// Linear and polynomial regression on list datasets of simulated sheets, against R: the
// fit, its tables, the derived variables, the fitted curve with its bands (the
// Working-Hotelling multiplier over every coefficient), data on scales far from 1, and
// the inputs that give a message or missing values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/rowcursor.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "sheet_support.h"
#include "stats/parameters.h"
#include "stats/regression.h"
#include "xll/xlchart.h"
#include "xll/xlsheet.h"

namespace {

std::string SystemPath(const char* relative) { return std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/" + relative; }

::testing::AssertionResult Near(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= relative * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << relative << " relative of " << expected;
}

class RegressionTest : public sheet_test::DatasetTest {
 protected:
  void TearDown() override {
    set = nullptr;
    source = nullptr;
    DatasetTest::TearDown();
  }
  // Columns at B2 under bold names; NaN leaves the cell empty. Numbers are written with
  // 17 digits, so that tiny scales keep every digit.
  void Dataset(const std::vector<std::string>& names, const std::vector<std::vector<double>>& columns) {
    set = nullptr;
    source = nullptr;
    data().cells().clear();
    std::vector<std::vector<std::string>> rows = {names};
    for (size_t i = 0; i < columns[0].size(); ++i) {
      std::vector<std::string> row;
      for (const std::vector<double>& column : columns) {
        char text[40] = "";
        if (!IsMissing(column[i])) std::snprintf(text, sizeof text, "%.17g", column[i]);
        row.push_back(text);
      }
      rows.push_back(row);
    }
    Fill("B2", rows);
    for (size_t col = 0; col < names.size(); ++col) data().CellAt(1, int32_t(col) + 1).format.font.bold = true;
    source = Find("B4");
    ASSERT_TRUE(source);
    sheetColumns = int32_t(names.size());
  }
  ::Dataset* GetDataset() { return source->GetDataset(); }
  Parameters::Entry* EntryLabelled(int32_t label) {
    for (int32_t i = 0; i < set->GetEntryCount(); ++i)
      if (set->GetEntry(i)->descriptor->GetId() == label) return set->GetEntry(i);
    return nullptr;
  }
  // Binds the test (Y the last column of the sheet, X the others; not the variables an
  // earlier fit added), validates and calculates: the code of a message raised (its text
  // into *message).
  int32_t Run(LinearRegression* test, double order = 1, double level = 95, std::string* message = nullptr) {
    ::Dataset* dataset = GetDataset();
    set = new Parameters(dataset, test);
    Variables xs;
    for (int32_t i = 0; i + 1 < sheetColumns; ++i) xs.AddUnique(dataset->GetVariable(i));
    set->GetEntry(0)->value.SetObject(new Variables(xs));
    set->GetEntry(1)->value.SetObject(new Variables(dataset->GetVariable(sheetColumns - 1)));
    try {
      set->Exchange(Parameters::ModeApply);
      if (Parameters::Entry* entry = EntryLabelled(5110)) entry->value.SetDouble(order);
      EntryLabelled(5025)->value.SetDouble(level);
      set->Exchange(Parameters::ModeApply);
      set->Exchange(Parameters::ModeValidate);
      test->Request(-1);
      test->Update(-1);
    } catch (CStdException* e) {
      const int32_t code = e->GetCode();
      if (message) *message = e->GetMessage().c_str();
      e->Delete();
      return code;
    }
    return 0;
  }
  static std::vector<double> Values(Variable* variable) {
    std::vector<double> values;
    VariableCursor cursor(variable, DataMap::AccessRead);
    while (cursor.Next()) values.push_back(cursor.GetDouble());
    return values;
  }

  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<Parameters> set;
  int32_t sheetColumns = 0;
};

const std::vector<double> kX = {1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2};
const std::vector<double> kY = {2.3, 4.1, 4.9, 8.2, 7.9, 10.8, 12.9, 13.5, 15.2, 17.6};

// x <- c(1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2)
// y <- c(2.3, 4.1, 4.9, 8.2, 7.9, 10.8, 12.9, 13.5, 15.2, 17.6); f <- lm(y ~ x); s <- summary(f)
TEST_F(RegressionTest, OneXMatchesR) {
  Dataset({"X", "Y"}, {kX, kY});
  CRefPtr<LinearRegression> test = new LinearRegression;
  ASSERT_EQ(Run(test), 0);
  EXPECT_EQ(test->n.n, 10);
  EXPECT_EQ(test->k, 1);
  EXPECT_TRUE(Near(test->R2, 0.99549936275480577, 1e-13));          // s$r.squared
  EXPECT_TRUE(Near(test->adjustedR2, 0.99493678309915645, 1e-13));  // s$adj.r.squared
  EXPECT_TRUE(Near(test->SE, 0.36219411152436076, 1e-12));          // s$sigma

  const TableCoefficients& c = test->coefficients;
  ASSERT_EQ(c.terms.GetSize(), 2);
  EXPECT_EQ(c.terms[0], "Intercept");
  EXPECT_EQ(c.terms[1], "Slope");
  struct Row {
    double coefficient, se, t, p, lower, upper;
  } const rows[] = {
      // s$coefficients; confint(f)
      {-0.042881575914900653, 0.259236247327273406, -0.16541504653384642, 8.7272098315339774e-01, -0.6406814342464030,
       0.55491828241660179},
      {1.678024284033430291, 0.039890525709118288, 42.06573501361158662, 1.1239253180691420e-10, 1.5860365667927354,
       1.77001200127412517},
  };
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(c.coefficients[i], rows[i].coefficient, 1e-11));
    EXPECT_TRUE(Near(c.se[i], rows[i].se, 1e-11));
    EXPECT_TRUE(Near(c.t[i], rows[i].t, 1e-10));
    EXPECT_TRUE(Near(c.p[i], rows[i].p, 1e-8));
    EXPECT_TRUE(Near(c.ci.lower[i], rows[i].lower, 1e-10));
    EXPECT_TRUE(Near(c.ci.upper[i], rows[i].upper, 1e-10));
  }
  // anova(f)
  EXPECT_EQ(test->anova.names[0], "Regression");
  EXPECT_TRUE(Near(test->anova.SS[0], 232.1345234046167150, 1e-12));
  EXPECT_EQ(test->anova.DF[0], 1);
  EXPECT_TRUE(Near(test->anova.F[0], 1769.5260622353871, 1e-10));
  EXPECT_TRUE(Near(test->anova.p[0], 1.123925318069142e-10, 1e-8));
  EXPECT_TRUE(Near(test->anova.SSwithin, 1.0494765953833687, 1e-10));
  EXPECT_TRUE(Near(test->anova.MSwithin, 0.131184574422921, 1e-10));
  EXPECT_EQ(test->anova.DFwithin, 8);
  EXPECT_EQ(test->anova.DFtotal, 9);

  // resid(f) / s$sigma, in row order; the largest, 1.46, rounds the plot's range to 1.5.
  const double standardised[] = {0.909049663146258347, -0.144064004655050565, -0.715068788663382637,
                                 0.520066468672458870, -1.234807055172600476, 0.749124786602279991,
                                 0.061002065341414911, -0.135604426447397786, -1.464813140573833827,
                                 1.455114431749853887};
  const std::vector<double> z = Values(test->standardised);
  ASSERT_EQ(z.size(), 10u);
  for (size_t i = 0; i < z.size(); ++i) EXPECT_TRUE(Near(z[i], standardised[i], 1e-10)) << i;
  EXPECT_EQ(test->residualPlot.yMinimum, -1.5);
  EXPECT_EQ(test->residualPlot.yMaximum, 1.5);
  EXPECT_EQ(test->predicted->GetName(), "Predicted Y");
  EXPECT_EQ(test->residual->GetName(), "Residual");
  EXPECT_EQ(test->standardised->GetName(), "Stdz Residual");

  // 100 points from the minimum in steps of 1% of the range; the last below the maximum.
  const LineFitPlot& plot = test->lineFit;
  ASSERT_EQ(plot.lineX.GetSize(), LinearRegression::kCurvePoints);
  EXPECT_DOUBLE_EQ(plot.lineX[0], 1.2);
  EXPECT_DOUBLE_EQ(plot.lineX[99], 1.2 + 0.99 * 9.0);
  // nd <- data.frame(x = min(x) + c(0, 37, 99) * diff(range(x)) * 0.01)
  // p <- predict(f, nd, se.fit=TRUE); W <- sqrt(2 * qf(0.95, 2, 8))
  struct Band {
    int32_t point;
    double fit, confidenceLower, predictionUpper;
  } const bands[] = {
      // p$fit, p$fit - W * p$se.fit, p$fit + W * sqrt(p$se.fit^2 + s$sigma^2)
      {0, 1.9707475649252157, 1.3217526371720578, 3.2321319663229762},
      {37, 7.5585684307565382, 7.1831061604908548, 8.7034999170181919},
      {99, 16.9219439356630765, 16.3079889763379846, 18.1656629087113011},
  };
  for (const Band& band : bands) {
    SCOPED_TRACE(band.point);
    EXPECT_TRUE(Near(plot.fittedY[band.point], band.fit, 1e-11));
    EXPECT_TRUE(Near(plot.confidenceLower[band.point], band.confidenceLower, 1e-10));
    EXPECT_TRUE(Near(plot.confidenceUpper[band.point], 2 * band.fit - band.confidenceLower, 1e-10));
    EXPECT_TRUE(Near(plot.predictionUpper[band.point], band.predictionUpper, 1e-10));
    EXPECT_TRUE(Near(plot.predictionLower[band.point], 2 * band.fit - band.predictionUpper, 1e-10));
  }
  EXPECT_EQ(plot.x->GetName(), "X");

  // confint(f, level=0.9)
  ASSERT_EQ(Run(test = new LinearRegression, 1, 90), 0);
  EXPECT_TRUE(Near(test->coefficients.ci.lower[1], 1.60384593523496344, 1e-10));
  EXPECT_TRUE(Near(test->coefficients.ci.upper[1], 1.75220263283189692, 1e-10));
}

// x2 <- c(3.1, 1.7, 4.4, 2.0, 5.3, 3.8, 2.9, 6.1, 4.2, 5.0)
// y2 <- c(5.1, 5.9, 9.8, 9.0, 13.4, 14.1, 14.5, 20.3, 19.6, 22.4); f2 <- lm(y2 ~ x + x2)
TEST_F(RegressionTest, TwoXVariablesNameTheirRowsAndDrawNoLine) {
  Dataset({"Dose", "Age", "Y"}, {kX,
                                 {3.1, 1.7, 4.4, 2.0, 5.3, 3.8, 2.9, 6.1, 4.2, 5.0},
                                 {5.1, 5.9, 9.8, 9.0, 13.4, 14.1, 14.5, 20.3, 19.6, 22.4}});
  CRefPtr<LinearRegression> test = new LinearRegression;
  ASSERT_EQ(Run(test), 0);
  EXPECT_EQ(test->k, 2);
  const TableCoefficients& c = test->coefficients;
  ASSERT_EQ(c.terms.GetSize(), 3);
  EXPECT_EQ(c.terms[0], "Intercept");
  EXPECT_EQ(c.terms[1], "Dose");
  EXPECT_EQ(c.terms[2], "Age");
  // summary(f2)$coefficients and confint(f2)
  const double coefficient[] = {-1.0087582112323841, 1.5943333346175919, 1.3308558104965769};
  const double se[] = {0.471303132989666973, 0.061251570064400136, 0.129564225338087952};
  const double p[] = {6.9597339778858722e-02, 3.1597479178028775e-08, 1.7922749377770607e-05};
  const double lower[] = {-2.1232130293514100, 1.4494963865951767, 1.0244851011233018};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(c.coefficients[i], coefficient[i], 1e-11));
    EXPECT_TRUE(Near(c.se[i], se[i], 1e-11));
    EXPECT_TRUE(Near(c.p[i], p[i], 1e-8));
    EXPECT_TRUE(Near(c.ci.lower[i], lower[i], 1e-9));
  }
  EXPECT_TRUE(Near(test->R2, 0.99500991682004092, 1e-13));
  EXPECT_TRUE(Near(test->adjustedR2, 0.99358417876862404, 1e-13));
  EXPECT_TRUE(Near(test->SE, 0.48222846453452295, 1e-12));
  EXPECT_TRUE(Near(test->anova.F[0], 697.8911138909541, 1e-10));      // s2$fstatistic
  EXPECT_TRUE(Near(test->anova.p[0], 8.7776295374652221e-09, 1e-8));  // pf(F, 2, 7, lower.tail=FALSE)
  EXPECT_TRUE(Near(test->anova.SS[0], 300.0455444378401353 + 24.5356455181083213, 1e-12));
  EXPECT_EQ(test->anova.DF[0], 2);
  EXPECT_EQ(test->anova.DFwithin, 7);
  // Y against the predicted values, and no fitted line.
  EXPECT_EQ(test->lineFit.x, test->predicted);
  EXPECT_EQ(test->residualPlot.x, test->predicted);
  EXPECT_EQ(test->lineFit.lineX.GetSize(), 0);
}

// xp <- 1:12; yp <- c(3.1, 4.8, 7.9, 9.1, 10.2, 10.4, 10.1, 9.5, 8.1, 6.3, 4.9, 2.2)
// fp <- lm(yp ~ poly(xp, k, raw=TRUE)); nd <- data.frame(xp = 1 + c(0, 37, 99) * 11 * 0.01)
// p <- predict(fp, nd, se.fit=TRUE); W <- sqrt((k+1) * qf(0.95, k+1, 12-k-1))
TEST_F(RegressionTest, PolynomialFitsAndBandsMatchR) {
  std::vector<double> xp;
  for (int i = 1; i <= 12; ++i) xp.push_back(i);
  Dataset({"Week", "Yield"}, {xp, {3.1, 4.8, 7.9, 9.1, 10.2, 10.4, 10.1, 9.5, 8.1, 6.3, 4.9, 2.2}});
  struct Case {
    int32_t order;
    std::vector<double> coefficients, se;
    double r2, sigma, F, pF;
    // at points 0, 37 and 99: p$fit, p$fit -+ W p$se.fit, p$fit -+ W sqrt(p$se.fit^2 + sigma^2)
    double fit[3], confidenceLower[3], confidenceUpper[3], predictionLower[3], predictionUpper[3];
    double largestStandardised;  // max(abs(resid(fp) / sigma))
  } const cases[] = {
      {2,
       {0.018181818181821439, 3.257392607392606720, -0.257992007992007999},
       {0.400235112387887615, 0.141554099797325889, 0.010600007891752828},
       0.98525219089779281,
       0.38725104255943577,
       300.63006839277,
       5.7447850469184979e-09,
       {3.0175824175824202, 9.9015035714285737, 2.2757079670329574},
       {2.0428934862123418, 9.3569479407383263, 1.3375487265595325},
       {3.9922713489524986, 10.4460592021188212, 3.2138672075063823},
       {1.37814933934988249, 8.47522760234540762, 0.65772617926359511},
       {4.6570154958149583, 11.3277795405117399, 3.8936897548023195},
       1.8101926759600901},
      {3,
       {-0.7595959595959644872, 3.8585322085322122376, -0.3691031191031196590, 0.0056980056980057226},
       {0.5707567607395876985, 0.3649718315227475363, 0.0639249093548652364, 0.0032414191731533273},
       0.98936147929045393,
       0.34885562085230032,
       247.9947494711854,
       3.1388414663842289e-08,
       {2.7355311355311338, 10.0579895714285712, 2.5153280183150191},
       {1.5453206888824849, 9.3943088179087404, 1.4055936488152432},
       {3.9257415821797830, 10.7216703249484020, 3.6250623878147952},
       {0.92310964229941650, 8.53853476643785925, 0.75470848739251561},
       {4.5479526287628511, 11.5774443764192831, 4.2759475492375225},
       2.0829248067287773},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    CRefPtr<PolynomialRegression> test = new PolynomialRegression;
    ASSERT_EQ(Run(test, c.order), 0);
    EXPECT_EQ(test->k, c.order);
    ASSERT_EQ(test->coefficients.terms.GetSize(), c.order + 1);
    EXPECT_EQ(test->coefficients.terms[1], "Week");
    EXPECT_EQ(test->coefficients.terms[2], "Week^2");
    for (int32_t i = 0; i <= c.order; ++i) {
      EXPECT_TRUE(Near(test->coefficients.coefficients[i], c.coefficients[i], 1e-9)) << i;
      EXPECT_TRUE(Near(test->coefficients.se[i], c.se[i], 1e-9)) << i;
    }
    EXPECT_TRUE(Near(test->R2, c.r2, 1e-12));
    EXPECT_TRUE(Near(test->SE, c.sigma, 1e-11));
    EXPECT_TRUE(Near(test->anova.F[0], c.F, 1e-9));
    EXPECT_TRUE(Near(test->anova.p[0], c.pF, 1e-8));
    const LineFitPlot& plot = test->lineFit;
    ASSERT_EQ(plot.lineX.GetSize(), LinearRegression::kCurvePoints);
    const int32_t points[] = {0, 37, 99};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(points[i]);
      const int32_t at = points[i];
      EXPECT_TRUE(Near(plot.fittedY[at], c.fit[i], 1e-10));
      EXPECT_TRUE(Near(plot.confidenceLower[at], c.confidenceLower[i], 1e-9));
      EXPECT_TRUE(Near(plot.confidenceUpper[at], c.confidenceUpper[i], 1e-9));
      EXPECT_TRUE(Near(plot.predictionLower[at], c.predictionLower[i], 1e-9));
      EXPECT_TRUE(Near(plot.predictionUpper[at], c.predictionUpper[i], 1e-9));
    }
    const double m = std::ceil(c.largestStandardised / 0.5) * 0.5;
    EXPECT_EQ(test->residualPlot.yMaximum, m);
    EXPECT_EQ(test->residualPlot.yMinimum, -m);
    EXPECT_EQ(test->lineFit.x, test->xVariable);
  }

  // Order 1 is the straight line of the linear regression.
  CRefPtr<PolynomialRegression> first = new PolynomialRegression;
  CRefPtr<LinearRegression> line = new LinearRegression;
  ASSERT_EQ(Run(first, 1), 0);
  ASSERT_EQ(Run(line), 0);
  ASSERT_EQ(first->coefficients.terms.GetSize(), 2);
  EXPECT_EQ(first->coefficients.terms[1], "Slope");
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(first->coefficients.coefficients[i], line->coefficients.coefficients[i]);
    EXPECT_DOUBLE_EQ(first->coefficients.se[i], line->coefficients.se[i]);
  }
  for (int32_t i = 0; i < LinearRegression::kCurvePoints; ++i)
    EXPECT_DOUBLE_EQ(first->lineFit.predictionUpper[i], line->lineFit.predictionUpper[i]) << i;
}

// Scales far from 1: the rank test and the bands are relative to each column's size.
TEST_F(RegressionTest, TinyXAndACubicOnAHundredthMatchR) {
  // xs <- 1e-8 * (1:10); ys <- c(1.1, 2.3, 2.8, 4.2, 5.1, 5.8, 7.2, 7.9, 9.1, 10.2); f4 <- lm(ys ~ xs)
  std::vector<double> xs;
  for (int i = 1; i <= 10; ++i) xs.push_back(1e-8 * i);
  Dataset({"X", "Y"}, {xs, {1.1, 2.3, 2.8, 4.2, 5.1, 5.8, 7.2, 7.9, 9.1, 10.2}});
  CRefPtr<LinearRegression> test = new LinearRegression;
  ASSERT_EQ(Run(test), 0);
  EXPECT_TRUE(Near(test->coefficients.coefficients[0], 7.9999999999999113e-02, 1e-9));
  EXPECT_TRUE(Near(test->coefficients.coefficients[1], 9.9818181818181813e+07, 1e-11));
  EXPECT_TRUE(Near(test->coefficients.se[1], 2.0623878214755859e+06, 1e-10));
  EXPECT_TRUE(Near(test->SE, 0.18732567653930735, 1e-11));
  // nd <- data.frame(xs = 1e-8 + c(0, 50, 99) * 9e-8 * 0.01); W <- sqrt(2 * qf(0.95, 2, 8))
  const int32_t points[] = {0, 50, 99};
  const double fit[] = {1.0781818181818172, 5.5699999999999994, 9.9719818181818152};
  const double confidenceLower[] = {0.74938693993359384, 5.39309928508780700, 9.64784556830401741};
  const double predictionUpper[] = {1.7270613920063540, 6.1567132965093707, 10.6185132852035604};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(points[i]);
    EXPECT_TRUE(Near(test->lineFit.fittedY[points[i]], fit[i], 1e-10));
    EXPECT_TRUE(Near(test->lineFit.confidenceLower[points[i]], confidenceLower[i], 1e-9));
    EXPECT_TRUE(Near(test->lineFit.predictionUpper[points[i]], predictionUpper[i], 1e-9));
  }

  // xc <- seq(0, 0.01, by=0.001)
  // e <- c(0.004, -0.003, 0.002, 0.001, -0.004, 0.003, -0.002, 0.0005, 0.001, -0.0015, 0)
  // yc <- 1 + 2*xc - 300*xc^2 + 5e4*xc^3 + e; f5 <- lm(yc ~ poly(xc, 3, raw=TRUE))
  std::vector<double> xc, yc;
  const double e[] = {0.004, -0.003, 0.002, 0.001, -0.004, 0.003, -0.002, 0.0005, 0.001, -0.0015, 0};
  for (int i = 0; i <= 10; ++i) {
    const double x = 0.001 * i;
    xc.push_back(x);
    yc.push_back(1 + 2 * x - 300 * x * x + 5e4 * x * x * x + e[i]);
  }
  Dataset({"X", "Y"}, {xc, yc});
  CRefPtr<PolynomialRegression> cubic = new PolynomialRegression;
  ASSERT_EQ(Run(cubic, 3), 0);
  const double coefficient[] = {1.0024685314685313e+00, -4.2152292152044919e-02, 1.1229603729598722e+02,
                                2.6010101010103939e+04};
  const double se[] = {2.4727890573606518e-03, 2.2517813973706633e+00, 5.3930827341821396e+02,
                       3.5392070880517953e+04};
  // The linear coefficient is a small difference of large terms: compared on the scale of its SE.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cubic->coefficients.coefficients[i], coefficient[i], 1e-7 * se[i]);
    EXPECT_TRUE(Near(cubic->coefficients.se[i], se[i], 1e-8));
  }
  EXPECT_TRUE(Near(cubic->SE, 0.0027817357194839442, 1e-9));
  EXPECT_TRUE(Near(cubic->R2, 0.9665278922539654, 1e-9));
  // nd <- data.frame(xc = c(0, 50, 99) * 0.01 * 0.01); W <- sqrt(4 * qf(0.95, 4, 7))
  const double cubicFit[] = {1.0024685314685313, 1.0083164335664339, 1.0382949333916087};
  const double cubicLower[] = {0.99242972451003575, 1.00317271430487565, 1.02892898740801608};
  const double cubicUpper[] = {1.0175784757877813, 1.0207257292766110, 1.0529664607950004};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(points[i]);
    EXPECT_TRUE(Near(cubic->lineFit.fittedY[points[i]], cubicFit[i], 1e-10));
    EXPECT_TRUE(Near(cubic->lineFit.confidenceLower[points[i]], cubicLower[i], 1e-9));
    EXPECT_TRUE(Near(cubic->lineFit.predictionUpper[points[i]], cubicUpper[i], 1e-9));
  }
}

TEST_F(RegressionTest, XNearTheLargestDoubleGivesWhatADoubleHolds) {
  // X <- c(1.5, 1.7, 1.6, 1.2, 1.1); Y <- c(1, 2, 3, 4, 5.5); lm(Y ~ X) and lm(Y ~ X + I(X^2)),
  // with X in units of 1e308: a coefficient of X^j and its SE are R's divided by 1e308^j where
  // a double holds that (not for X^2, 2e-615), and t and p are free of the unit.
  Dataset({"X", "Y"}, {{1.5e308, 1.7e308, 1.6e308, 1.2e308, 1.1e308}, {1, 2, 3, 4, 5.5}});
  struct Row {
    double coefficient, se, t, p;
  };
  struct Case {
    double order;
    std::vector<Row> rows;
  } const cases[] = {
      {1,
       {{10.835820895522382, 3.3064417978306446, 3.2771848283044811, 0.046524373448744182},
        {-5.4477611940298489e-308, 2.2981359136282595e-308, -2.3705130587463872, 0.098458279851885558}}},
      {2,
       {{51.237068965517288, 27.276481790764016, 1.8784339328859661, 0.20110129624434397},
        {-65.18165024630548e-308, 40.164173606530667e-308, -1.6228804029396733, 0.24608801483184564},
        {theMissingValue, theMissingValue, 1.4889780652000590, 0.27492382933751985}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    CRefPtr<PolynomialRegression> test = new PolynomialRegression;
    ASSERT_EQ(Run(test, c.order), 0);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE(i);
      const Row& r = c.rows[i];
      if (IsMissing(r.coefficient)) {
        EXPECT_TRUE(std::isnan(test->coefficients.coefficients[i])) << test->coefficients.coefficients[i];
        EXPECT_TRUE(std::isnan(test->coefficients.se[i])) << test->coefficients.se[i];
      } else {
        EXPECT_TRUE(Near(test->coefficients.coefficients[i], r.coefficient, 1e-9));
        EXPECT_TRUE(Near(test->coefficients.se[i], r.se, 1e-9));
      }
      EXPECT_TRUE(Near(test->coefficients.t[i], r.t, 1e-9));
      EXPECT_TRUE(Near(test->coefficients.p[i], r.p, 1e-9));
    }
  }
}

// Y in any unit: the residuals' and Y's sums of squares formed on Y scaled by a power of two,
// so that SE, the coefficients' SEs and t are those of Y's own scale, and a sum of squares a
// double cannot hold (below its smallest normal number, above its largest) is missing.
// X <- 1:6; Y <- c(1.1, 1.9, 3.2, 3.9, 5.1, 6.0); s <- summary(lm(Y ~ X)) and
// summary(lm(Y ~ X + I(X^2))), anova(...): R overflows or underflows on Y * 1e-300, so the
// figures are R's on Y scaled by the factor.
TEST_F(RegressionTest, YInAnyUnitGivesTheFiguresOfItsOwnScale) {
  const std::vector<double> x = {1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {1.1, 1.9, 3.2, 3.9, 5.1, 6.0};
  struct Fit {
    double order, sigma, sse, r2;
    std::vector<double> se, t;
  } const fits[] = {
      {1,
       0.13487207342691912,
       0.07276190476191,
       0.9958118627343493,
       {0.125559067235621991, 0.032240592152020561},
       {0.42476688070045193, 30.83956118415774839}},
      {2,
       0.15560940111151966,
       0.07264285714286,
       0.99581871505317399,
       {0.278362559058711823, 0.182112392410258422, 0.025467566408581596},
       {0.251470600919559861, 5.391097779188857686, 0.070117193651946769}},
  };
  for (double factor : {1e-300, 1e-160, 1e100, 1e155}) {
    std::vector<double> scaled = y;
    for (double& v : scaled) v *= factor;
    Dataset({"X", "Y"}, {x, scaled});
    const bool held = factor == 1e100;  // sse x factor^2 within the normal doubles
    for (const Fit& f : fits) {
      SCOPED_TRACE(std::to_string(factor) + " order " + std::to_string(f.order));
      CRefPtr<PolynomialRegression> test = new PolynomialRegression;
      ASSERT_EQ(Run(test, f.order), 0);
      EXPECT_TRUE(Near(test->SE / factor, f.sigma, 1e-11));
      EXPECT_TRUE(Near(test->R2, f.r2, 1e-7));
      for (size_t i = 0; i < f.t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(test->coefficients.se[i] / factor, f.se[i], 1e-10));
        EXPECT_TRUE(Near(test->coefficients.t[i], f.t[i], 1e-10));
      }
      if (held) {
        EXPECT_TRUE(Near(test->anova.SSwithin / (factor * factor), f.sse, 1e-10));
      } else {
        for (double figure : {test->anova.SSwithin, test->anova.SStotal, test->anova.SS[0]})
          EXPECT_TRUE(std::isnan(figure)) << figure;
      }
      EXPECT_FALSE(std::isinf(test->anova.MSwithin)) << test->anova.MSwithin;
      EXPECT_FALSE(std::isinf(test->anova.RegressionMS())) << test->anova.RegressionMS();
    }
  }
}

// Y at an offset: slopes, SEs, t, R-squared and the residuals do not depend on Y's location, and
// the intercept is the fit's on Y centred shifted back. R on Y minus its offset (an exact shift):
// x <- c(1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2)
// d <- c(3.1, 1.7, 6.2, 2.9, 7.4, 3.8, 8.0, 4.1, 5.5, 9.6); yc <- (1e9 + d * 1e-4) - 1e9
// q <- c(8.3, 4.6, 3.5, 1.2, 0.6, 1.1, 2.9, 3.4, 6.1, 8.2); qc <- (1e9 + q * 1e-4) - 1e9
// f <- lm(yc ~ x) and f <- lm(qc ~ poly(x, 2, raw = TRUE)); s <- summary(f): s$coefficients,
// s$r.squared, s$adj.r.squared, s$sigma, s$fstatistic, residuals(f)[1]
TEST_F(RegressionTest, YAtAnOffsetIsFittedAsRFitsItCentred) {
  const std::vector<double> x = {1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.2};
  struct Case {
    const char* what;
    int32_t order;  // 0: the linear regression
    std::vector<double> spread;
    std::vector<double> coefficients, se, t;
    double r2, adjustedR2, sigma, F, firstResidual;
  } const cases[] = {
      {"linear",
       0,
       {3.1, 1.7, 6.2, 2.9, 7.4, 3.8, 8.0, 4.1, 5.5, 9.6},
       {0.00022901286912972818, 0.00005042779535444498},
       {1.5450707315879254e-04, 2.3775102585482483e-05},
       {1.4822160853073911, 2.1210337651807705},
       0.35993774667664713,
       0.27992996501122802,
       0.00021587086167132132,
       4.4987842330369148,
       2.0417929276968626e-05},
      {"quadratic",
       2,
       {8.3, 4.6, 3.5, 1.2, 0.6, 1.1, 2.9, 3.4, 6.1, 8.2},
       {1.2636258910117594e-03, -4.1187629315220378e-04, 3.6384586272582201e-05},
       {3.9041856893196015e-05, 1.5422361542656577e-05, 1.3069191344104953e-06},
       {32.365927022082204, -26.706434809805145, 27.839967534788595},
       0.99110909440709927,
       0.98856883566627052,
       2.9931345788649174e-05,
       390.16068657783273,
       8.2861396804577875e-06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> y;
    for (double v : c.spread) y.push_back(1e9 + v * 1e-4);
    Dataset({"X", "Y"}, {x, y});
    CRefPtr<LinearRegression> test = c.order > 0 ? new PolynomialRegression : new LinearRegression;
    ASSERT_EQ(Run(test, c.order > 0 ? c.order : 1), 0);
    const TableCoefficients& table = test->coefficients;
    ASSERT_EQ(table.terms.GetSize(), int32_t(c.coefficients.size()));
    // The intercept to the spacing of the doubles near 1e9 (1.2e-7), and its t of the offset.
    EXPECT_NEAR(table.coefficients[0] - 1e9, c.coefficients[0], 1.2e-7);
    EXPECT_TRUE(Near(table.t[0], (1e9 + c.coefficients[0]) / c.se[0], 1e-10));
    for (int32_t i = 0; i < table.terms.GetSize(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(Near(table.se[i], c.se[size_t(i)], 1e-10));
      if (i > 0) {
        EXPECT_TRUE(Near(table.coefficients[i], c.coefficients[size_t(i)], 1e-10));
        EXPECT_TRUE(Near(table.t[i], c.t[size_t(i)], 1e-10));
      }
    }
    EXPECT_TRUE(Near(test->R2, c.r2, 1e-10));
    EXPECT_TRUE(Near(test->adjustedR2, c.adjustedR2, 1e-10));
    EXPECT_TRUE(Near(test->SE, c.sigma, 1e-10));
    EXPECT_TRUE(Near(test->anova.F[0], c.F, 1e-10));
    EXPECT_TRUE(Near(Values(test->residual)[0], c.firstResidual, 1e-9));
  }
}

// X with a large offset (dates, years, a count from 5000): the powers of X differ in their
// last digits only, yet are not dependent. R fits them on its orthogonal polynomials; the
// coefficients of X's powers follow from that fit (T the map from the powers of
// z = (x - c)/s, c and s the midrange and half range, to those of x):
// y <- c(-5.391, -1.396, 1.809, 3.777, 5.286, 5.583, 5.954, 5.611, 5.953, 6.001, 6.725, 7.465)
// fp <- lm(y ~ poly(x, k)); sp <- summary(fp); z <- (x - c)/s; f <- lm(y ~ outer(z, 0:k, "^") - 1)
// T[i+1, j+1] <- choose(j, i) * (-c/s)^(j-i) / s^i; b <- T %*% coef(f); se <- sqrt(diag(T %*% vcov(f) %*% t(T)))
// nd <- data.frame(x = min(x) + c(0, 37, 99) * (max(x) - min(x)) * 0.01); p <- predict(fp, nd, se.fit=TRUE)
// W <- sqrt((k+1) * qf(0.95, k+1, n-k-1)); bands p$fit - W p$se.fit, p$fit + W sqrt(p$se.fit^2 + sp$sigma^2)
TEST_F(RegressionTest, PowersOfAnOffsetXAreFittedAsRFitsThem) {
  const std::vector<double> y = {-5.391, -1.396, 1.809, 3.777, 5.286, 5.583,
                                 5.954,  5.611,  5.953, 6.001, 6.725, 7.465};
  struct Case {
    double from;
    int32_t order;
    std::vector<double> coefficients, se, t, p;
    double r2, adjustedR2, sigma, F;
    double fit[3], confidenceLower[3], predictionUpper[3];
  } const cases[] = {
      {45000,  // twelve days as date serials; exactly y = -318794224.2 + 14166.00557 x - 0.1573708791 x^2
       2,
       {-318794224.18749261, 14166.005567682309, -0.15737087912087902},
       {64694728.70202063, 2874.9699023830726, 0.031940206205098451},
       {-4.9276692333905032, 4.9273578676215211, -4.9270464351529046},
       {0.00081595147234056801, 0.00081630096832390939, 0.00081665070038740035},
       0.92338568585365166,
       0.90636028271001867,
       1.1668744286606765,
       54.235760414223968,
       {-3.8615686813186771, 4.2212369321424665, 6.0774939717037659},
       {-6.7985254998139704, 2.5803684241174718, 3.2506093221887893},
       {1.0784116576532838, 8.5189269926693676, 10.952836751179579}},
      {5000,
       3,
       {-4042770555.1154599, 2422208.8978292425, -483.7520661005658, 0.032204221704221679},
       {202461209.26645741, 121343.30492201852, 24.242000244122313, 0.0016143575252305722},
       {-19.968124115048653, 19.961619632709684, -19.955121740329812, 19.948630461905939},
       {4.1253059349932142e-08, 4.1358810824658061e-08, 4.1464759160373771e-08, 4.1570904007550132e-08},
       0.99849016443333694,
       0.99792397609583827,
       0.17374417397365613,
       1763.53008054622,
       {-5.4556776556776496, 5.1056709086426082, 7.4317883801780891},
       {-6.0484504778628416, 4.7751311167917532, 6.8790958912685083},
       {-4.5530186288163126, 5.8624207048432178, 8.3086479398282798}},
      {10000,
       3,
       {-32273144409.803532, 9675046.186651526, -966.81539166389098, 0.032204221704221679},
       {1617022407.2957106, 484840.11709055788, 48.457362889460391, 0.0016143575252305722},
       {-19.958377981772536, 19.955127155545242, -19.951877981254651, 19.948630461905939},
       {4.1411628001873267e-08, 4.1464670738345235e-08, 4.1517762754916425e-08, 4.1570904007550132e-08},
       0.99849016443333694,
       0.99792397609583827,
       0.17374417397365613,
       1763.53008054622,
       {-5.4556776556776496, 5.1056709086426082, 7.4317883801768874},
       {-6.0484504778628416, 4.7751311167917532, 6.8790958912676237},
       {-4.5530186288163126, 5.8624207048432178, 8.3086479398268782}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::vector<double> x;
    for (int i = 0; i < 12; ++i) x.push_back(c.from + i);
    Dataset({"Day", "Y"}, {x, y});
    CRefPtr<PolynomialRegression> test = new PolynomialRegression;
    std::string message;
    ASSERT_EQ(Run(test, c.order, 95, &message), 0) << message;
    const TableCoefficients& table = test->coefficients;
    ASSERT_EQ(table.terms.GetSize(), c.order + 1);
    for (int32_t i = 0; i <= c.order; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(Near(table.coefficients[i], c.coefficients[i], 1e-9));
      EXPECT_TRUE(Near(table.se[i], c.se[i], 1e-9));
      EXPECT_TRUE(Near(table.t[i], c.t[i], 1e-9));
      EXPECT_TRUE(Near(table.p[i], c.p[i], 1e-7));
      // The interval is the coefficient -+ qt(0.975, n - k - 1) SE: 2.2621571627982049 with 9 DF,
      // 2.3060041352041658 with 8.
      const double q = c.order == 2 ? 2.2621571627982049 : 2.3060041352041658;
      EXPECT_NEAR(table.ci.lower[i], c.coefficients[i] - q * c.se[i], 1e-8 * c.se[i]);
      EXPECT_NEAR(table.ci.upper[i], c.coefficients[i] + q * c.se[i], 1e-8 * c.se[i]);
    }
    EXPECT_TRUE(Near(test->R2, c.r2, 1e-12));
    EXPECT_TRUE(Near(test->adjustedR2, c.adjustedR2, 1e-12));
    EXPECT_TRUE(Near(test->SE, c.sigma, 1e-11));
    EXPECT_TRUE(Near(test->anova.F[0], c.F, 1e-9));
    const int32_t points[] = {0, 37, 99};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(points[i]);
      EXPECT_TRUE(Near(test->lineFit.fittedY[points[i]], c.fit[i], 1e-10));
      EXPECT_TRUE(Near(test->lineFit.confidenceLower[points[i]], c.confidenceLower[i], 1e-9));
      EXPECT_TRUE(Near(test->lineFit.predictionUpper[points[i]], c.predictionUpper[i], 1e-9));
    }
    // The predicted values are those of the fit: residuals sum to zero on Y's scale.
    double residualSum = 0;
    for (double e : Values(test->residual)) residualSum += e;
    EXPECT_NEAR(residualSum, 0, 1e-9);
  }
}

// A polynomial of order k needs k + 1 distinct X values; fewer give message 145, whatever the
// number of cases, and exactly k + 1 are fitted.
TEST_F(RegressionTest, APolynomialNeedsOneMoreDistinctXThanItsOrder) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int32_t order;
    int32_t code;
  } const cases[] = {
      {"3 distinct X at order 3", {1, 1, 2, 2, 3, 3, 1, 2}, {1.2, 0.8, 3.1, 2.9, 2.2, 2.6, 1.1, 3.0}, 3, 145},
      {"constant X at order 2", {45000, 45000, 45000, 45000, 45000}, {1.2, 0.8, 3.1, 2.9, 2.2}, 2, 145},
      {"constant X at order 1", {7, 7, 7, 7}, {1.2, 0.8, 3.1, 2.9}, 1, 145},
      {"2 distinct dates at order 2", {45000, 45001, 45000, 45001, 45000}, {1.2, 0.8, 3.1, 2.9, 2.2}, 2, 145},
      {"3 distinct X at order 2", {1, 1, 2, 2, 3, 3}, {1.2, 0.8, 3.1, 2.9, 2.2, 2.6}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset({"X", "Y"}, {c.x, c.y});
    CRefPtr<PolynomialRegression> test = new PolynomialRegression;
    std::string message;
    EXPECT_EQ(Run(test, c.order, 95, &message), c.code) << message;
    if (c.code == 0) {
      // xr <- c(1,1,2,2,3,3); yr <- c(1.2, 0.8, 3.1, 2.9, 2.2, 2.6); summary(lm(yr ~ poly(xr, 2)))$r.squared
      EXPECT_TRUE(Near(test->R2, 0.95902883156297403, 1e-12));
    }
  }
}

// Date-times a minute apart differ in their eighth digit: an offset, not a dependence.
TEST_F(RegressionTest, DateTimesAMinuteApartAreFittedAsRFitsThem) {
  // m <- 0:59; t <- 45000.375 + m / 1440; w <- c(-0.2, 0.1, 0.3, -0.1, 0)[((m * 7) %% 5) + 1]
  // u <- 10 + 0.05 * m + w; s <- summary(lm(u ~ t))
  std::vector<double> t, u;
  const double w[] = {-0.2, 0.1, 0.3, -0.1, 0};
  for (int m = 0; m < 60; ++m) {
    t.push_back(45000.375 + m / 1440.0);
    u.push_back(10 + 0.05 * m + w[(m * 7) % 5]);
  }
  Dataset({"When", "Y"}, {t, u});
  CRefPtr<LinearRegression> test = new LinearRegression;
  std::string message;
  ASSERT_EQ(Run(test, 1, 95, &message), 0) << message;
  const TableCoefficients& c = test->coefficients;
  EXPECT_TRUE(Near(c.coefficients[1], 71.999999994980172, 1e-8));  // s$coefficients
  EXPECT_TRUE(Near(c.coefficients[0], -3.2400169797741054e+06, 1e-8));
  EXPECT_TRUE(Near(c.se[1], 1.8784258248830943, 1e-8));
  EXPECT_TRUE(Near(c.se[0], 84529.905011066745, 1e-8));
  EXPECT_TRUE(Near(test->R2, 0.96202166221994645, 1e-9));  // s$r.squared
}

// Inputs that cannot be fitted give their message; a fit without residual scatter gives
// missing values where a division by zero would stand, never an infinity.
TEST_F(RegressionTest, BadInputGivesAMessageOrMissingValues) {
  const double NaN = theMissingValue;
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    bool polynomial;
    double order;
    double level;
    int32_t code;
  } const cases[] = {
      {"two identical X", {"A", "B", "Y"}, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 6}}, false, 1, 95, 145},
      {"constant X", {"X", "Y"}, {{3, 3, 3, 3, 3}, {2, 1, 4, 3, 6}}, false, 1, 95, 145},
      {"n = k + 1", {"A", "B", "Y"}, {{1, 2, 3}, {2, 1, 5}, {2, 1, 4}}, false, 1, 95, 6035},
      {"missing Y leaves k + 1", {"X", "Y"}, {{1, 2, 3}, {2, NaN, 4}}, false, 1, 95, 6035},
      {"order + 1 cases", {"X", "Y"}, {{1, 2, 3, 4}, {2, 1, 4, 3}}, true, 3, 95, 6036},
      {"fewer than 3 cases", {"X", "Y"}, {{1, 2}, {2, 1}}, true, 1, 95, 6030},
      {"order 0", {"X", "Y"}, {{1, 2, 3, 4}, {2, 1, 4, 3}}, true, 0, 95, 6016},
      {"order 7", {"X", "Y"}, {{1, 2, 3, 4}, {2, 1, 4, 3}}, true, 7, 95, 6016},
      {"level 50", {"X", "Y"}, {{1, 2, 3, 4}, {2, 1, 4, 3}}, false, 1, 50, 6004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset(c.names, c.columns);
    CRefPtr<LinearRegression> test = c.polynomial ? new PolynomialRegression : new LinearRegression;
    std::string message;
    EXPECT_EQ(Run(test, c.order, c.level, &message), c.code) << message;
  }

  // n = k + 2 leaves one residual degree of freedom.
  Dataset({"X", "Y"}, {{1, 2, 3}, {2, 1, 4}});
  CRefPtr<LinearRegression> smallest = new LinearRegression;
  ASSERT_EQ(Run(smallest), 0);
  EXPECT_EQ(smallest->anova.DFwithin, 1);

  // A constant Y, also one whose mean a running sum would round (0.1 ten times): no R², F, p,
  // t or standardised residual.
  for (const std::vector<double>& constant : {std::vector<double>(5, 7.0), std::vector<double>(10, 0.1)}) {
    SCOPED_TRACE(constant[0]);
    std::vector<double> x;
    for (size_t i = 0; i < constant.size(); ++i) x.push_back(double(i + 1));
    Dataset({"X", "Y"}, {x, constant});
    CRefPtr<LinearRegression> flat = new LinearRegression;
    ASSERT_EQ(Run(flat), 0);
    EXPECT_TRUE(IsMissing(flat->R2));
    EXPECT_TRUE(IsMissing(flat->adjustedR2));
    EXPECT_TRUE(IsMissing(flat->anova.F[0]));
    EXPECT_TRUE(IsMissing(flat->anova.p[0]));
    EXPECT_TRUE(IsMissing(flat->coefficients.t[1]));
    EXPECT_TRUE(IsMissing(flat->coefficients.p[1]));
    EXPECT_EQ(flat->coefficients.coefficients[0], constant[0]);
    for (double z : Values(flat->standardised)) EXPECT_TRUE(IsMissing(z));
  }

  // A perfect fit: SE 0, so the standardised residuals are missing, the residual plot
  // keeps no range of its own and the histogram stays empty once the plot is scaled.
  Dataset({"X", "Y"}, {{1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}});
  CRefPtr<LinearRegression> exact = new LinearRegression;
  ASSERT_EQ(Run(exact), 0);
  EXPECT_EQ(exact->SE, 0);
  EXPECT_DOUBLE_EQ(exact->R2, 1);
  EXPECT_DOUBLE_EQ(exact->coefficients.coefficients[1], 2);
  EXPECT_TRUE(IsMissing(exact->anova.F[0]));
  EXPECT_TRUE(IsMissing(exact->coefficients.t[1]));
  EXPECT_TRUE(IsMissing(exact->residualPlot.yMinimum));
  EXPECT_TRUE(IsMissing(exact->residualPlot.yMaximum));
  for (double z : Values(exact->standardised)) EXPECT_TRUE(IsMissing(z));
  exact->residualPlot.yMinimum = -1;  // as a report writer scaling from the data would leave it
  exact->residualPlot.yMaximum = 1;
  exact->OnChartScaled(&exact->residualPlot);
  EXPECT_EQ(exact->histogram.binCount, 0);
  EXPECT_EQ(exact->histogram.counts.GetSize(), 0);
}

// The histogram is filled only when the residual plot has been scaled: bins of 0.5 over
// the plot's y range, rotated, every residual counted once.
TEST_F(RegressionTest, HistogramCountsTheResidualsOnceTheirPlotIsScaled) {
  Dataset({"X", "Y"}, {kX, kY});
  CRefPtr<LinearRegression> test = new LinearRegression;
  ASSERT_EQ(Run(test), 0);
  EXPECT_EQ(test->histogram.binCount, 0);
  test->OnChartScaled(&test->lineFit);
  EXPECT_EQ(test->histogram.binCount, 0);
  test->OnChartScaled(&test->residualPlot);
  ASSERT_EQ(test->histogram.binCount, 6);  // -1.5 .. 1.5
  EXPECT_EQ(test->histogram.binStarts[0], -1.5);
  // resid(f) / s$sigma counted by hist(z, breaks=seq(-1.5, 1.5, 0.5), right=FALSE)
  const int32_t counts[] = {2, 1, 2, 1, 3, 1};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(test->histogram.counts[i], counts[i]) << i;
  // Rotated: the fitted curve's positions run along y.
  ASSERT_EQ(test->histogram.fittedY.GetSize(), 7);
  EXPECT_EQ(test->histogram.fittedY[0], 0);
}


// The NIST StRD linear regression datasets with an intercept, through the sheet, the
// parameter passes and the fit: the log relative error of every coefficient and its
// standard error, the residual SD, R² and F against the certified values (printed per
// dataset). Wampler1 fits exactly: its certified SEs and residual SD are 0, and its F
// has no finite value, which the test reports missing.
struct NistRegression {
  std::map<std::string, std::vector<double>> certified;  // estimates, std_errors, sdevres, r2, fstat, ...
  std::vector<std::vector<double>> rows;
};

NistRegression ReadNistRegression(const std::string& path) {
  NistRegression d;
  std::ifstream in(path);
  std::string line;
  bool inData = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (inData) {
      std::vector<double> row;
      for (double v; words >> v;) row.push_back(v);
      d.rows.push_back(row);
      continue;
    }
    std::string key;
    words >> key;
    if (key == "data") {
      inData = true;
      continue;
    }
    std::vector<double> values;
    for (std::string v; words >> v;) values.push_back(v == "inf" ? INFINITY : std::strtod(v.c_str(), nullptr));
    d.certified[key] = values;
  }
  return d;
}

// Digits in agreement: -log10 of the relative error (of the absolute error against a
// certified 0), at most 15.
double LogRelativeError(double value, double certified) {
  if (IsMissing(value)) return 0;
  const double error = certified == 0 ? std::fabs(value) : std::fabs(value - certified) / std::fabs(certified);
  return error == 0 ? 15 : std::min(15.0, -std::log10(error));
}

TEST_F(RegressionTest, NistDatasetsMeetTheirCertifiedValues) {
  const struct {
    const char* name;
    int32_t order;  // 0: a linear regression on every column but the last
    double minimumLre;
  } datasets[] = {
      // Wampler1, 3, 4 and 5 are ill-conditioned quintics, the last two with large noise:
      // their coefficients keep fewer digits (the numerics' own fit asks at least 5).
      {"Norris", 0, 12},   {"Pontius", 2, 12}, {"Longley", 0, 12}, {"Wampler1", 5, 9},
      {"Wampler2", 5, 12}, {"Wampler3", 5, 9}, {"Wampler4", 5, 8}, {"Wampler5", 5, 6},
  };
  std::printf("%-10s %8s %8s %8s %8s %8s\n", "dataset", "LRE b", "LRE se", "LRE sd", "LRE R2", "LRE F");
  for (const auto& c : datasets) {
    SCOPED_TRACE(c.name);
    const NistRegression nist = ReadNistRegression(std::string(std::getenv("QUORVEX_SOURCE_DIR")) +
                                                   "/test/data/nist/linreg/" + c.name + ".txt");
    ASSERT_GT(nist.rows.size(), 10u);
    const size_t width = nist.rows[0].size();
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns(width);
    for (size_t j = 0; j < width; ++j) names.push_back(j + 1 == width ? "Y" : "X" + std::to_string(j + 1));
    for (const std::vector<double>& row : nist.rows)
      for (size_t j = 0; j < width; ++j) columns[j].push_back(row[j]);
    Dataset(names, columns);
    CRefPtr<LinearRegression> test = c.order > 0 ? new PolynomialRegression : new LinearRegression;
    ASSERT_EQ(Run(test, c.order > 0 ? c.order : 1), 0);

    const std::vector<double>& estimates = nist.certified.at("estimates");
    const std::vector<double>& errors = nist.certified.at("std_errors");
    ASSERT_EQ(test->coefficients.coefficients.GetSize(), int32_t(estimates.size()));
    double b = 15, se = 15;
    for (size_t j = 0; j < estimates.size(); ++j) {
      b = std::min(b, LogRelativeError(test->coefficients.coefficients[int32_t(j)], estimates[j]));
      se = std::min(se, LogRelativeError(test->coefficients.se[int32_t(j)], errors[j]));
    }
    const double sd = LogRelativeError(test->SE, nist.certified.at("sdevres")[0]);
    const double r2 = LogRelativeError(test->R2, nist.certified.at("r2")[0]);
    const double certifiedF = nist.certified.at("fstat")[0];
    const double f = std::isinf(certifiedF) ? (IsMissing(test->anova.F[0]) ? 15 : 0)
                                            : LogRelativeError(test->anova.F[0], certifiedF);
    std::printf("%-10s %8.1f %8.1f %8.1f %8.1f %8.1f\n", c.name, b, se, sd, r2, f);
    EXPECT_GE(b, c.minimumLre);
    EXPECT_GE(se, c.minimumLre);
    EXPECT_GE(sd, c.minimumLre);
    EXPECT_GE(r2, c.minimumLre);
    EXPECT_GE(f, c.minimumLre);
  }
}

// The charts of the regression templates as the report writer leaves them: the test
// sizes and places them, keeps the trendline where a line is drawn (a polynomial of the
// fit's order) and clears it where none is, and drops the histogram without a line fit
// plot.
class RegressionChartTest : public RegressionTest {
 protected:
  // Opens the template and hands the test its three charts; answers the template's sheet
  // in the simulated Excel.
  simexcel::Sheet* Report(LinearRegression* test, const char* idText, bool withLineFit = true) {
    const std::string path = SystemPath("template/") + idText + ".XLT";
    const XlSheet sheet = XlWorkbook::Open(path.c_str(), true, nullptr).GetSheet(1);
    auto destroy = [](XlChart* chart) { delete chart; };
    if (withLineFit) test->lineFit.SetHandle(new XlChart(sheet, 2505), destroy);
    test->residualPlot.SetHandle(new XlChart(sheet, 2506), destroy);
    test->histogram.SetHandle(new XlChart(sheet, 2501), destroy);
    // The writer scales the residual plot to the test's range and calls back.
    test->OnChartScaled(&test->residualPlot);
    return model().FindSheetByName(sheet.GetFullName().c_str());
  }
  static simexcel::Chart* ChartOf(simexcel::Sheet* sheet, uint32_t id) {
    for (simexcel::DrawingObject& object : sheet->objects)
      if (object.id == id && object.chart) return &*object.chart;
    return nullptr;
  }
};

TEST_F(RegressionChartTest, TheLineFitPlotKeepsItsTrendlineAndTheChartsAreLaidOut) {
  Dataset({"X", "Y"}, {kX, kY});
  CRefPtr<LinearRegression> test = new LinearRegression;
  ASSERT_EQ(Run(test), 0);
  simexcel::Sheet* report = Report(test, "regressl");
  ASSERT_NE(report, nullptr);
  ClearLog();
  test->FormatCharts();
  EXPECT_TRUE(CallsOf("CHART.TREND").empty());  // a straight line stays linear

  const simexcel::Chart* lineFit = ChartOf(report, 2505);
  ASSERT_NE(lineFit, nullptr);
  EXPECT_EQ(lineFit->plot, (simexcel::PlotArea{40, 10, 200, 200}));
  ASSERT_TRUE(lineFit->series[0].trendline);
  EXPECT_EQ(lineFit->series[0].trendline->order, 1);
  EXPECT_EQ(lineFit->series[0].trendline->labelLeft, 50);
  EXPECT_EQ(lineFit->series[0].trendline->labelTop, 234);

  // The histogram's secondary value axis spans its six bins; it sits beside the residual
  // plot, both 200 x 200 and level with each other.
  const simexcel::Chart* histogram = ChartOf(report, 2501);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->axes[2].minimum, 0);
  EXPECT_EQ(histogram->axes[2].maximum, 6);
  EXPECT_TRUE(std::isnan(histogram->axes[0].maximum));
  const simexcel::Chart* residuals = ChartOf(report, 2506);
  ASSERT_NE(residuals, nullptr);
  EXPECT_EQ(residuals->plot, (simexcel::PlotArea{40, 10, 200, 200}));
  EXPECT_EQ(histogram->plot.top, 10);  // from 25 in the template
  EXPECT_EQ(histogram->plot.left, 30);
  EXPECT_EQ(histogram->plot.width, 200);
  EXPECT_EQ(histogram->plot.height, 200);
}

TEST_F(RegressionChartTest, APolynomialMakesItsTrendlineOneOfItsOrder) {
  std::vector<double> xp;
  for (int i = 1; i <= 12; ++i) xp.push_back(i);
  Dataset({"Week", "Yield"}, {xp, {3.1, 4.8, 7.9, 9.1, 10.2, 10.4, 10.1, 9.5, 8.1, 6.3, 4.9, 2.2}});
  CRefPtr<PolynomialRegression> test = new PolynomialRegression;
  ASSERT_EQ(Run(test, 3), 0);
  simexcel::Sheet* report = Report(test, "regressp");
  ASSERT_NE(report, nullptr);
  ClearLog();
  test->FormatCharts();
  const std::vector<std::string> trend = CallsOf("CHART.TREND");
  ASSERT_EQ(trend.size(), 1u);
  EXPECT_NE(trend[0].find("(3, 3)"), std::string::npos) << trend[0];
  const simexcel::Chart* lineFit = ChartOf(report, 2505);
  ASSERT_TRUE(lineFit->series[0].trendline);
  EXPECT_EQ(lineFit->series[0].trendline->order, 3);
  EXPECT_EQ(lineFit->series[0].trendline->labelTop, 234);
}

TEST_F(RegressionChartTest, WithoutBandsTheTrendlineGoesAndWithoutALineFitPlotTheHistogram) {
  Dataset({"Dose", "Age", "Y"}, {kX,
                                 {3.1, 1.7, 4.4, 2.0, 5.3, 3.8, 2.9, 6.1, 4.2, 5.0},
                                 {5.1, 5.9, 9.8, 9.0, 13.4, 14.1, 14.5, 20.3, 19.6, 22.4}});
  CRefPtr<LinearRegression> test = new LinearRegression;
  ASSERT_EQ(Run(test), 0);
  simexcel::Sheet* report = Report(test, "regressl");
  ASSERT_NE(report, nullptr);
  // The writer has deleted the series that carry no data: the fitted line and the bands.
  simexcel::Chart* lineFit = ChartOf(report, 2505);
  lineFit->series.resize(1);
  test->FormatCharts();
  EXPECT_FALSE(lineFit->series[0].trendline);
  EXPECT_EQ(lineFit->plot.width, 200);

  // A perfect fit leaves the histogram empty and its axis as the template has it.
  Dataset({"X", "Y"}, {{1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}});
  CRefPtr<LinearRegression> exact = new LinearRegression;
  ASSERT_EQ(Run(exact), 0);
  simexcel::Sheet* exactReport = Report(exact, "regressl");
  ASSERT_NE(exactReport, nullptr);
  EXPECT_EQ(exact->histogram.binCount, 0);
  exact->FormatCharts();
  EXPECT_TRUE(std::isnan(ChartOf(exactReport, 2501)->axes[2].maximum));
  EXPECT_EQ(ChartOf(exactReport, 2501)->plot.width, 200);

  Dataset({"Dose", "Age", "Y"}, {kX,
                                 {3.1, 1.7, 4.4, 2.0, 5.3, 3.8, 2.9, 6.1, 4.2, 5.0},
                                 {5.1, 5.9, 9.8, 9.0, 13.4, 14.1, 14.5, 20.3, 19.6, 22.4}});
  CRefPtr<LinearRegression> second = new LinearRegression;
  ASSERT_EQ(Run(second), 0);
  simexcel::Sheet* without = Report(second, "regressl", false);
  ASSERT_NE(without, nullptr);
  second->FormatCharts();
  EXPECT_EQ(ChartOf(without, 2501), nullptr);
  ASSERT_NE(ChartOf(without, 2506), nullptr);
  EXPECT_EQ(ChartOf(without, 2506)->plot.width, 300);  // left as the template has it
}

}  // namespace
