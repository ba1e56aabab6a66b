// Rounding helpers, the cleaned difference, the log-factorial and the binomial coefficient.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/missing.h"
#include "numerics/numeric_utils.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

TEST(NumericUtils, RoundSignificantPrintsAndReadsBack) {
  struct Case {
    double x;
    int digits;
    double expected;
  };
  const Case cases[] = {
      {3.14159, 3, 3.14},          {987.6, 2, 990},
      {-0.000123456, 2, -0.00012}, {2.5, 1, 2},  // %g rounds half to even
      {1234567, 0, 1e6},           {1.23456789, -1, 1.23457},
      {0.1 + 0.2, 15, 0.3},        {0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_EQ(RoundSignificant(c.x, c.digits), c.expected) << c.x << " at " << c.digits;
  }
  // Beyond 17 digits every double reads back unchanged.
  EXPECT_EQ(RoundSignificant(0.1 + 0.2, 40), 0.1 + 0.2);
  EXPECT_TRUE(std::isnan(RoundSignificant(theMissingValue, 3)));
}

TEST(NumericUtils, RoundSignificantIgnoresTheProcessLocale) {
  // A locale with a decimal comma must not change the text that is read back.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  const double rounded = RoundSignificant(3.14159, 3);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(rounded, 3.14);
}

TEST(NumericUtils, RoundHalfUpTruncatesNegativeValues) {
  const double cases[][2] = {{2.5, 3}, {2.4999, 2}, {-2.7, -2}, {-2.5, -2}, {0.5, 1}, {7, 7}, {1e300, 1e300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_EQ(RoundHalfUp(c[0]), c[1]) << c[0];
  }
}

TEST(NumericUtils, RoundToMultipleSnapsToTheStep) {
  struct Case {
    double x, step, up, down;
  };
  const Case cases[] = {
      {0.25, 0.1, 3 * 0.1, 2 * 0.1},
      {-0.25, 0.1, -2 * 0.1, -3 * 0.1},
      {0.3, 0.3, 0.3, 0.3},  // the quotient is exactly 1
      // 0.3/0.1 is 2.9999999999999996: a quotient just below a whole number keeps x on both sides.
      {0.3, 0.1, 0.3, 0.3},
      {-0.3, 0.1, -0.3, -0.3},
      {0.7, 0.1, 0.7, 0.7},  // 0.7/0.1 is 6.999999999999999
      // Larger quotients carry a larger rounding error: 4.35/0.05 is 86.999999999999986.
      {4.35, 0.05, 4.35, 4.35},
      {12345.3, 0.1, 12345.3, 12345.3},
      {12345.35, 0.1, 123454 * 0.1, 123453 * 0.1},
      {5, 2, 6, 4},
      {-5, 2, -4, -6},
      {0, 0.5, 0, 0},
      // The nearness test scales with the quotient's spacing: a fraction of a large quotient is
      // not swallowed (1e15 + 0.5 is four spacings from 1e15; 123456789012345.6 is itself
      // 123456789012345.59375).
      {1e15 + 0.5, 1, 1e15 + 1, 1e15},
      {-1e15 - 0.5, 1, -1e15, -1e15 - 1},
      {123456789012345.6, 1, 123456789012346, 123456789012345},
      {1e15 + 0.5, 0.5, 1e15 + 0.5, 1e15 + 0.5},  // a multiple stays itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_EQ(RoundUpToMultiple(c.x, c.step), c.up) << c.x << " by " << c.step;
    EXPECT_EQ(RoundDownToMultiple(c.x, c.step), c.down) << c.x << " by " << c.step;
  }
  // Every multiple k/d of the step 1/d, as the nearest doubles to the decimals, stays itself.
  for (double d : {10.0, 20.0, 100.0, 4.0, 1000.0}) {
    SCOPED_TRACE(d);
    const double step = 1 / d;
    for (int k = -20000; k <= 20000; ++k) {
      const double x = k / d;
      ASSERT_EQ(RoundUpToMultiple(x, step), x) << k << "/" << d;
      ASSERT_EQ(RoundDownToMultiple(x, step), x) << k << "/" << d;
    }
  }
  // No step or a missing operand gives missing.
  const double bad[][2] = {{1, 0}, {theMissingValue, 1}, {1, theMissingValue}, {inf, 1}};
  for (const auto& args : bad) {
    SCOPED_TRACE(::testing::Message() << "row " << (&args - std::data(bad)));
    EXPECT_TRUE(IsMissing(RoundUpToMultiple(args[0], args[1])));
    EXPECT_TRUE(IsMissing(RoundDownToMultiple(args[0], args[1])));
  }
}

TEST(NumericUtils, PolynomialTakesCoefficientsInIncreasingPowers) {
  const double c[] = {1, -2, 3};
  EXPECT_EQ(Polynomial(c, 3, 2.0), 9);  // 1 - 2 x 2 + 3 x 4
  EXPECT_EQ(Polynomial(c, 1, inf), 1);  // a constant stays itself at any x
  EXPECT_EQ(Polynomial(c, 0, 2.0), 0);
  // Single-precision coefficients are widened, not the result narrowed.
  const float f[] = {0.5f, 0.1f};
  EXPECT_EQ(Polynomial(f, 2, 10.0), 0.5 + static_cast<double>(0.1f) * 10.0);
}

TEST(NumericUtils, IsNearlyZeroBelowOneEMinusFourteen) {
  EXPECT_TRUE(IsNearlyZero(1e-15));
  EXPECT_TRUE(IsNearlyZero(-0.0));
  EXPECT_FALSE(IsNearlyZero(-1e-13));
  EXPECT_FALSE(IsNearlyZero(1e-14));
  EXPECT_FALSE(IsNearlyZero(theMissingValue));
}

TEST(NumericUtils, RoundedDifferenceKeepsTheDigitsThatSurvive) {
  struct Case {
    double a, b, expected;
  };
  const Case cases[] = {
      {1, 1, 0},
      {1.0000001, 1, 1e-7},  // the subtraction alone gives 1.00000000058e-07
      {0.3, 0.1, 0.2},       // 0.3 - 0.1 is 0.19999999999999998
      // A larger operand of 0 must not cut the result to one digit (4 instead of 3.7).
      {0, -3.7, 3.7},
      {-3.7, 0, -3.7},
      {0, 1.2345678, -1.2345678},
      {-1.5, -2.25, 0.75},
      // Against 1e20 no more than one digit of the difference is trusted.
      {1e20 + 65536, 1e20, 70000},
      {1e300, -1e300, 2e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_EQ(RoundedDifference(c.a, c.b), c.expected) << c.a << " - " << c.b;
  }
  // Differences far below the operands keep at least one digit.
  EXPECT_EQ(RoundedDifference(1 + 0x1p-52, 1), 2e-16);
  EXPECT_TRUE(IsMissing(RoundedDifference(theMissingValue, 1)));
  EXPECT_TRUE(IsMissing(RoundedDifference(1, inf)));
  EXPECT_TRUE(IsMissing(RoundedDifference(1.7e308, -1.7e308)));
}

TEST(NumericUtils, LogFactorialFollowsTheTableAndStirling) {
  // Every table entry is ln n! rounded to eleven decimals: ln 6! is ...201, not ...101, a
  // digit that would put hypergeometric probabilities 2e-9 out.
  EXPECT_EQ(LogFactorial(6), 6.57925121201);
  EXPECT_EQ(LogFactorial(0), 0);
  EXPECT_NEAR(LogFactorial(7), std::log(5040.0), 1e-11);
  for (int n = 0; n <= 100000; n += (n < 200 ? 1 : 997)) {
    const double exact = std::lgamma(n + 1.0);
    EXPECT_NEAR(LogFactorial(n), exact, 1e-11 + 4e-16 * exact) << n;
  }
  // Negative n is +infinity and never reaches the table.
  EXPECT_EQ(LogFactorial(-1), inf);
  EXPECT_EQ(LogFactorial(std::numeric_limits<int>::min()), inf);
}

TEST(NumericUtils, BinomialCoefficientMatchesPascalsTriangle) {
  EXPECT_EQ(BinomialCoefficient(0, 0), 1);
  EXPECT_EQ(BinomialCoefficient(5, 2), 10);
  EXPECT_EQ(BinomialCoefficient(12, 6), 924);
  EXPECT_EQ(BinomialCoefficient(1, 2), 0);
  EXPECT_EQ(BinomialCoefficient(0, 1), 0);
  EXPECT_EQ(BinomialCoefficient(5, -1), 0);
  EXPECT_EQ(BinomialCoefficient(-3, 2), 0);
  // Whole numbers up to n = 30; relative accuracy of the log-factorials beyond.
  std::vector<double> row{1};
  for (int n = 1; n <= 60; ++n) {
    std::vector<double> next(n + 1, 1);
    for (int k = 1; k < n; ++k) next[k] = row[k - 1] + row[k];
    row = next;
    for (int k = 0; k <= n; ++k) {
      if (n <= 30)
        EXPECT_EQ(BinomialCoefficient(n, k), row[k]) << n << " choose " << k;
      else
        EXPECT_NEAR(BinomialCoefficient(n, k), row[k], 1e-9 * row[k]) << n << " choose " << k;
    }
  }
}

}  // namespace
