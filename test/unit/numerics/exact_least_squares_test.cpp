// Matrix operations and the Householder least-squares solver: small fixtures, the relative rank
// test, and the NIST StRD linear-regression datasets with the log relative error (LRE) of every
// coefficient and standard error printed and checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/least_squares.h"
#include "numerics/missing.h"

namespace {
Matrix FromRows(const std::vector<std::vector<double>>& rows) {
  Matrix m(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows.empty() ? 0 : rows[0].size()));
  for (int32_t i = 0; i < m.Rows(); ++i)
    for (int32_t j = 0; j < m.Columns(); ++j) m(i, j) = rows[i][j];
  return m;
}

// Whether m holds exactly the rows given; a failure names the first element that differs.
::testing::AssertionResult MatrixEquals(const Matrix& m, const std::vector<std::vector<double>>& expected) {
  if (m.Rows() != static_cast<int32_t>(expected.size()))
    return ::testing::AssertionFailure() << m.Rows() << " rows, expected " << expected.size();
  for (int32_t i = 0; i < m.Rows(); ++i) {
    if (m.Columns() != static_cast<int32_t>(expected[i].size()))
      return ::testing::AssertionFailure() << m.Columns() << " columns, expected " << expected[i].size();
    for (int32_t j = 0; j < m.Columns(); ++j) {
      if (!(m(i, j) == expected[i][j]))
        return ::testing::AssertionFailure()
               << "element " << i << "," << j << " is " << m(i, j) << ", expected " << expected[i][j];
    }
  }
  return ::testing::AssertionSuccess();
}

// Fits y on the columns of x; answers false when the solver refuses.
bool Fit(const std::vector<std::vector<double>>& x, const std::vector<double>& y, std::vector<double>& b,
         double tolerance = 1e-6) {
  Matrix X = FromRows(x);
  Matrix Y(static_cast<int32_t>(y.size()), 1);
  for (int32_t i = 0; i < Y.Rows(); ++i) Y(i, 0) = y[i];
  Matrix R, betas, coefficients;
  if (!SolveLeastSquares(Y, X, R, betas, coefficients, tolerance)) return false;
  b.clear();
  for (int32_t i = 0; i < coefficients.Rows(); ++i) b.push_back(coefficients(i, 0));
  return true;
}
}  // namespace

TEST(LeastSquaresMatrix, ShapesAndEdits) {
  Matrix identity(3, 3, true);
  EXPECT_TRUE(MatrixEquals(identity, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  identity.Resize(2, 4);
  EXPECT_TRUE(MatrixEquals(identity, {{1, 0, 0, 0}, {0, 1, 0, 0}}));
  identity.Resize(3, 2);
  EXPECT_TRUE(MatrixEquals(identity, {{1, 0}, {0, 1}, {0, 0}}));

  Matrix m = FromRows({{1, 2}, {3, 4}});
  m.InsertRows(Matrix::kEnd, 1);
  m.InsertRows(0, 1);
  EXPECT_TRUE(MatrixEquals(m, {{0, 0}, {1, 2}, {3, 4}, {0, 0}}));
  m.InsertColumns(1, 2);
  EXPECT_TRUE(MatrixEquals(m, {{0, 0, 0, 0}, {1, 0, 0, 2}, {3, 0, 0, 4}, {0, 0, 0, 0}}));
  const double values[] = {5, 6, 7, 8};
  m.InsertColumns(Matrix::kEnd, 1, values);
  m.DeleteColumns(1, 2);
  EXPECT_TRUE(MatrixEquals(m, {{0, 0, 5}, {1, 2, 6}, {3, 4, 7}, {0, 0, 8}}));

  Matrix v = FromRows({{9}, {8}, {7}, {6}});
  m.SetDiagonal(v);
  EXPECT_TRUE(MatrixEquals(m, {{9, 0, 5}, {1, 8, 6}, {3, 4, 7}, {0, 0, 8}}));
  EXPECT_TRUE(Matrix(0, 5).IsEmpty());
}

TEST(LeastSquaresSolve, ExactLineAndTriangularSolves) {
  std::vector<double> b;
  ASSERT_TRUE(Fit({{1, 0}, {1, 1}, {1, 2}}, {1, 3, 5}, b));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0], 1, 1e-14);
  EXPECT_NEAR(b[1], 2, 1e-14);

  // R X = B and the inverse of R.
  const Matrix R = FromRows({{2, 1, -1}, {0, 4, 2}, {0, 0, 5}});
  Matrix B = FromRows({{1}, {14}, {15}});
  ASSERT_TRUE(BackSubstitute(B, R, 1e-6));
  EXPECT_NEAR(B(0, 0), 1, 1e-15);
  EXPECT_NEAR(B(1, 0), 2, 1e-15);
  EXPECT_NEAR(B(2, 0), 3, 1e-15);
  Matrix inverse;
  ASSERT_TRUE(InvertUpperTriangular(R, inverse, 1e-6));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double product = 0;
      for (int k = 0; k < 3; ++k) product += R(i, k) * inverse(k, j);
      EXPECT_NEAR(product, i == j ? 1 : 0, 1e-15) << i << "," << j;
    }
}

TEST(LeastSquaresSolve, QTransposeOfTheOriginalMatrixIsR) {
  // Q'A must be upper triangular, with R's diagonal as QRDecompose reports it and R's strict
  // upper triangle as the decomposed matrix holds it; and Q' keeps column norms. Tall, square and
  // wide shapes (a wide matrix's last row gets no reflection).
  const std::vector<std::vector<std::vector<double>>> shapes = {
      {{2, -1, 0.5}, {4, 3, -2}, {-1, 5, 1}, {0.5, 2, 7}, {3, -3, 2}},
      {{0, 2, 1}, {3, 1, -1}, {4, -2, 5}},
      {{1, 2, 3, 4}, {-2, 0.5, 1, -1}, {3, 1, -4, 2}},
  };
  for (const auto& rows : shapes) {
    SCOPED_TRACE(::testing::Message() << "shape " << (&rows - std::data(shapes)));
    const Matrix original = FromRows(rows);
    Matrix A = original, diagonal, betas;
    ASSERT_TRUE(QRDecompose(A, diagonal, betas, 1e-6));
    const int32_t r = A.Rows(), c = A.Columns();
    ASSERT_EQ(diagonal.Rows(), std::min(r, c));
    Matrix QtA = original;
    ApplyQTranspose(QtA, A, betas);
    for (int32_t j = 0; j < c; ++j) {
      double before = 0, after = 0;
      for (int32_t i = 0; i < r; ++i) {
        before += original(i, j) * original(i, j);
        after += QtA(i, j) * QtA(i, j);
        if (i > j)
          EXPECT_NEAR(QtA(i, j), 0, 1e-13) << r << "x" << c << " " << i << "," << j;
        else if (i == j)
          EXPECT_NEAR(QtA(i, j), diagonal(i, 0), 1e-13) << r << "x" << c << " " << i;
        else
          EXPECT_NEAR(QtA(i, j), A(i, j), 1e-13) << r << "x" << c << " " << i << "," << j;
      }
      EXPECT_NEAR(after, before, 1e-12 * before) << r << "x" << c << " column " << j;
    }
    if (r <= c) {
      EXPECT_EQ(betas(r - 1, 0), 0.0);
    }
  }
}

TEST(LeastSquaresRank, DependenceIsJudgedRelativeToEachColumnsScale) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5};
  const std::vector<double> y = {1.1, 2.9, 5.2, 6.8, 9.1, 11.0};
  struct Case {
    const char* what;
    double interceptScale, slopeScale;
    bool duplicate;
    bool solvable;
  } const cases[] = {
      {"unit columns", 1, 1, false, true},
      {"columns of small magnitude", 1e-9, 1e-9, false, true},
      {"one tiny column beside a large one", 1e8, 1e-8, false, true},
      {"duplicated unit columns", 1, 1, true, false},
      {"duplicated columns of large magnitude", 1e9, 1e9, true, false},
      {"duplicated columns of small magnitude", 1e-9, 1e-9, true, false},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> rows;
    for (double xi : x) {
      if (c.duplicate)
        rows.push_back({c.slopeScale * xi, c.slopeScale * xi});
      else
        rows.push_back({c.interceptScale, c.slopeScale * xi});
    }
    std::vector<double> b;
    EXPECT_EQ(Fit(rows, y, b), c.solvable) << c.what;
    if (c.solvable && !c.duplicate) {
      // Scaling a column scales its coefficient inversely: the fit itself is unchanged
      // (coef(lm(y ~ x)) = 1.03809523809524, 1.99142857142857).
      EXPECT_NEAR(b[0] * c.interceptScale, 1.0380952380952400, 1e-12) << c.what;
      EXPECT_NEAR(b[1] * c.slopeScale, 1.9914285714285711, 1e-12) << c.what;
    }
  }
  // A column that is a multiple of another plus rounding noise is dependent too.
  std::vector<std::vector<double>> nearCopy;
  for (double xi : x) nearCopy.push_back({1, xi, 3 * xi + 1 + 1e-13 * xi * xi});
  std::vector<double> b;
  EXPECT_FALSE(Fit(nearCopy, y, b));
}

// An X whose values share a large offset is no dependence on the intercept: fitted as R fits
// it. A copy of such an X, or a constant column, still is.
TEST(LeastSquaresRank, AnOffsetIsNoDependenceButACopyOrAConstantIs) {
  // i <- 1:29; x <- 1000000 + i / 10; e <- c(0.3, -0.2, 0.1, -0.4, 0.2)[(i %% 5) + 1]
  // y <- 3 + 2 * (i / 10) + e; coef(lm(y ~ x))
  std::vector<std::vector<double>> rows, copies, constants;
  std::vector<double> y;
  const double e[] = {0.3, -0.2, 0.1, -0.4, 0.2};
  for (int i = 1; i <= 29; ++i) {
    const double x = 1000000 + i / 10.0;
    rows.push_back({1, x});
    copies.push_back({1, x, x});
    constants.push_back({1, x, 1000000.1});
    y.push_back(3 + 2 * (i / 10.0) + e[i % 5]);
  }
  std::vector<double> b;
  ASSERT_TRUE(Fit(rows, y, b));
  EXPECT_NEAR(b[1], 2.0103448276935247, 1e-9 * 2.0103448276935247);
  EXPECT_NEAR(b[0], -2.0103418535555943e+06, 1e-9 * 2.0103418535555943e+06);
  EXPECT_FALSE(Fit(copies, y, b));
  EXPECT_FALSE(Fit(constants, y, b));

  // Sixty date-times a minute apart: m <- 0:59; t <- 45000.375 + m / 1440
  // w <- c(-0.2, 0.1, 0.3, -0.1, 0)[((m * 7) %% 5) + 1]; u <- 10 + 0.05 * m + w; coef(lm(u ~ t))
  const double w[] = {-0.2, 0.1, 0.3, -0.1, 0};
  rows.clear();
  y.clear();
  for (int m = 0; m < 60; ++m) {
    rows.push_back({1, 45000.375 + m / 1440.0});
    y.push_back(10 + 0.05 * m + w[(m * 7) % 5]);
  }
  ASSERT_TRUE(Fit(rows, y, b));
  EXPECT_NEAR(b[1], 71.999999994980172, 1e-8 * 72);
  EXPECT_NEAR(b[0], -3.2400169797741054e+06, 1e-8 * 3.24e6);
}

TEST(LeastSquaresRank, TriangularSolvesJudgeTheDiagonalAgainstItsColumn) {
  // A diagonal element small against its column below row 0 is a dependent column.
  const Matrix nearlySingular = FromRows({{1, 0, 1}, {0, 1, 1}, {0, 0, 1e-7}});
  Matrix B = FromRows({{1}, {1}, {1}});
  Matrix inverse;
  EXPECT_FALSE(BackSubstitute(B, nearlySingular, 1e-6));
  EXPECT_FALSE(InvertUpperTriangular(nearlySingular, inverse, 1e-6));
  // The inverse of a refused matrix is all missing, so that nothing derived from it is a number.
  ASSERT_EQ(inverse.Rows(), 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(IsMissing(inverse(i, j)));
  // Row 0 holds the first column's share (an intercept's: the mean): against the rest a
  // diagonal of 1e-7 is a column with an offset 1e7 times its spread, and solvable; at
  // 1e-9 fewer than half of its digits are left.
  const Matrix offset = FromRows({{1, 1}, {0, 1e-7}});
  Matrix b0 = FromRows({{2}, {1e-7}});
  ASSERT_TRUE(BackSubstitute(b0, offset, 1e-6));
  EXPECT_NEAR(b0(1, 0), 1, 1e-15);
  EXPECT_NEAR(b0(0, 0), 1, 1e-15);
  EXPECT_TRUE(InvertUpperTriangular(offset, inverse, 1e-6));
  EXPECT_FALSE(InvertUpperTriangular(FromRows({{1, 1}, {0, 1e-9}}), inverse, 1e-6));

  // A small diagonal element that is its column's whole content is not.
  const Matrix small = FromRows({{1e-7}});
  Matrix b1 = FromRows({{2e-7}});
  ASSERT_TRUE(BackSubstitute(b1, small, 1e-6));
  EXPECT_NEAR(b1(0, 0), 2, 1e-15);
  ASSERT_TRUE(InvertUpperTriangular(small, inverse, 1e-6));
  EXPECT_NEAR(inverse(0, 0), 1e7, 1e-8);

  const Matrix zero = FromRows({{0}});
  EXPECT_FALSE(InvertUpperTriangular(zero, inverse, 0));
  const Matrix notANumber = FromRows({{theMissingValue}});
  Matrix b2 = FromRows({{1}});
  EXPECT_FALSE(BackSubstitute(b2, notANumber, 1e-6));
}

TEST(LeastSquaresSolve, RefusesWhatCannotBeSolved) {
  Matrix Y(3, 1), X, R, betas, coefficients;
  EXPECT_FALSE(SolveLeastSquares(Y, X, R, betas, coefficients, 1e-6));  // empty X
  Matrix X2 = FromRows({{1, 2}, {3, 4}});
  EXPECT_FALSE(SolveLeastSquares(Y, X2, R, betas, coefficients, 1e-6));  // row counts differ
  Matrix X3 = FromRows({{0}, {0}, {0}});
  Matrix Y3(3, 1);
  EXPECT_FALSE(SolveLeastSquares(Y3, X3, R, betas, coefficients, 1e-6));  // zero column
  Matrix X4 = FromRows({{1}, {theMissingValue}, {2}});
  Matrix Y4(3, 1);
  EXPECT_FALSE(SolveLeastSquares(Y4, X4, R, betas, coefficients, 1e-6));  // missing value
}

// ---- NIST StRD linear regression -----------------------------------------------------------------

namespace {
struct NistDataset {
  std::string name;
  std::vector<double> estimates, stdErrors;
  std::vector<std::vector<double>> rows;  // predictors, then y
};

std::vector<double> Numbers(std::istringstream& line) {
  std::vector<double> v;
  double x;
  while (line >> x) v.push_back(x);
  return v;
}

bool ReadNist(const std::string& path, NistDataset& d) {
  std::ifstream in(path);
  if (!in) return false;
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream line(text);
    std::string key;
    line >> key;
    if (key == "estimates")
      d.estimates = Numbers(line);
    else if (key == "std_errors")
      d.stdErrors = Numbers(line);
    else if (key == "data") {
      int n = 0;
      line >> n;
      for (int i = 0; i < n && std::getline(in, text); ++i) {
        std::istringstream row(text);
        d.rows.push_back(Numbers(row));
      }
    }
  }
  return !d.estimates.empty() && !d.rows.empty();
}

// Log relative error: the number of correct significant digits; against a certified 0 the absolute
// error is used. Capped at 15 (all the digits a double has).
double LogRelativeError(double computed, double certified) {
  const double error = certified == 0 ? std::fabs(computed) : std::fabs(computed - certified) / std::fabs(certified);
  if (error == 0) return 15;
  return std::min(15.0, -std::log10(error));
}

struct NistFit {
  std::vector<double> b, se;
};

// The design matrix as the regressions build it: a polynomial in one x (intercept first) when the
// certified model has more coefficients than predictors, else the predictors with an intercept
// column, or alone when the model has none.
bool FitNist(const NistDataset& d, double tolerance, NistFit& fit) {
  const int32_t n = static_cast<int32_t>(d.rows.size());
  const int32_t predictors = static_cast<int32_t>(d.rows[0].size()) - 1;
  const int32_t p = static_cast<int32_t>(d.estimates.size());
  Matrix X(n, p), Y(n, 1);
  for (int32_t i = 0; i < n; ++i) {
    const std::vector<double>& r = d.rows[i];
    Y(i, 0) = r[predictors];
    if (predictors == 1 && p > 1)
      for (int32_t j = 0; j < p; ++j) X(i, j) = std::pow(r[0], j);
    else if (p == predictors)
      for (int32_t j = 0; j < p; ++j) X(i, j) = r[j];
    else {
      X(i, 0) = 1;
      for (int32_t j = 1; j < p; ++j) X(i, j) = r[j - 1];
    }
  }
  Matrix R, betas, coefficients, inverse;
  if (!SolveLeastSquares(Y, X, R, betas, coefficients, tolerance)) return false;
  if (!InvertUpperTriangular(R, inverse, tolerance)) return false;
  // Residual sum of squares: the part of Q'y beyond the first p rows.
  double rss = 0;
  for (int32_t i = p; i < n; ++i) rss += Y(i, 0) * Y(i, 0);
  const double variance = rss / (n - p);
  fit.b.clear();
  fit.se.clear();
  for (int32_t j = 0; j < p; ++j) {
    fit.b.push_back(coefficients(j, 0));
    double s = 0;  // row j of R^-1 R^-T
    for (int32_t k = 0; k < p; ++k) s += inverse(j, k) * inverse(j, k);
    fit.se.push_back(std::sqrt(variance * s));
  }
  return true;
}
}  // namespace

TEST(LeastSquaresNist, LogRelativeErrorsOfCoefficientsAndStandardErrors) {
  const char* source = std::getenv("QUORVEX_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "QUORVEX_SOURCE_DIR names the source tree";
  const std::string folder = std::string(source) + "/test/data/nist/linreg/";

  struct Expectation {
    const char* name;
    double minimumLre;
    // The regressions' tolerance refuses Filip's degree-10 design as dependent: the last
    // column's remainder is 5e-8 of its norm. Its accuracy is shown at a smaller tolerance.
    double tolerance;
  } const datasets[] = {
      {"Norris", 12, 1e-6},  {"Pontius", 12, 1e-6}, {"Longley", 12, 1e-6}, {"NoInt1", 12, 1e-6},
      {"NoInt2", 12, 1e-6},  {"Filip", 7, 1e-10},   {"Wampler1", 5, 1e-6}, {"Wampler2", 5, 1e-6},
      {"Wampler3", 5, 1e-6}, {"Wampler4", 5, 1e-6}, {"Wampler5", 5, 1e-6},
  };
  std::printf("%-10s %5s %10s %10s\n", "dataset", "coefs", "LRE b", "LRE se");
  for (const Expectation& e : datasets) {
    NistDataset d;
    ASSERT_TRUE(ReadNist(folder + e.name + ".txt", d)) << e.name;
    NistFit fit;
    ASSERT_TRUE(FitNist(d, e.tolerance, fit)) << e.name;
    double worstB = 15, worstSe = 15;
    for (size_t j = 0; j < d.estimates.size(); ++j) {
      worstB = std::min(worstB, LogRelativeError(fit.b[j], d.estimates[j]));
      worstSe = std::min(worstSe, LogRelativeError(fit.se[j], d.stdErrors[j]));
    }
    std::printf("%-10s %5zu %10.1f %10.1f\n", e.name, d.estimates.size(), worstB, worstSe);
    EXPECT_GE(worstB, e.minimumLre) << e.name << " coefficients";
    EXPECT_GE(worstSe, e.minimumLre) << e.name << " standard errors";
  }

  // At the regressions' own tolerance Filip's design counts as dependent (message 145).
  NistDataset filip;
  ASSERT_TRUE(ReadNist(folder + "Filip.txt", filip));
  NistFit fit;
  EXPECT_FALSE(FitNist(filip, 1e-6, fit));
}
