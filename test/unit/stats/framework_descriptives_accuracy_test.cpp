// Descriptives of data far from an ordinary scale, against R: many equal leading digits (the
// mean to the last digit), a tiny unit whose squares underflow, and values near the largest
// double whose squares and sums overflow (what can be represented is given, what cannot is
// missing, never infinite or zero).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support_values.h"
#include "stats/descriptives.h"

namespace {

using stats_test::ArrayValues;
using stats_test::NA;

// Relative to the expected value itself: the scales here are far from 1.
::testing::AssertionResult Close(double actual, double expected, double relative = 1e-13) {
  if (IsMissing(expected)) {
    // The missing value, not an infinity (which IsMissing would accept).
    if (std::isnan(actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " where missing was expected";
  }
  if (!IsMissing(actual) && std::fabs(actual - expected) <= relative * std::fabs(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

// The values as a user types them: printed with the given decimals and read back.
std::vector<double> Typed(int count, int decimals, double (*value)(int)) {
  std::vector<double> values;
  for (int k = 0; k < count; ++k) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value(k));
    values.push_back(std::strtod(text, nullptr));
  }
  return values;
}

struct Expected {
  double mean, sd, se, variance, populationSD, meanAbsDeviation, rootMeanSquare, sum, sumSquares;
};

void ExpectDescribed(Descriptives& d, const Expected& e) {
  // R's mean is its long double sum corrected by a second pass: right to its last bit.
  EXPECT_TRUE(Close(d.mean, e.mean, 0x1p-52)) << "mean";
  EXPECT_TRUE(Close(d.sd, e.sd, 1e-12)) << "sd";
  EXPECT_TRUE(Close(d.se, e.se, 1e-12)) << "se";
  EXPECT_TRUE(Close(d.variance, e.variance, 1e-12)) << "variance";
  EXPECT_TRUE(Close(d.populationSD, e.populationSD, 1e-12)) << "population sd";
  EXPECT_TRUE(Close(d.meanAbsDeviation, e.meanAbsDeviation, 1e-12)) << "mean absolute deviation";
  EXPECT_TRUE(Close(d.rootMeanSquare, e.rootMeanSquare, 1e-12)) << "root mean square";
  EXPECT_TRUE(Close(d.sum, e.sum)) << "sum";
  EXPECT_TRUE(Close(d.sumSquares, e.sumSquares)) << "sum of squares";
}

TEST(DescriptivesAccuracy, DataOfManyEqualDigitsTinyOrNearTheLargestDoubleAsRGivesThem) {
  // s <- c(5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3); h <- c(1.5, 1.7, 1.6, 1.2): R's figures for s
  // and h, times the unit (R itself gives sd(s * 1e-300) as 0: its squares underflow).
  const std::vector<double> s = {5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3};
  std::vector<double> tiny;
  for (double v : s) tiny.push_back(v * 1e-300);
  struct Case {
    const char* what;
    std::vector<double> values;
    Expected expected;
  } const cases[] = {
      // x <- as.numeric(sprintf("%.3f", 1e9 + 0.001 * (0:9999 %% 10))); m <- mean(x), where
      // m == 1000000000.0045; sd(x), sd(x)/100, var(x), sqrt(mean((x-m)^2)), mean(abs(x-m)),
      // sqrt(mean(x^2)), signif(sum(x), 14), signif(sum(x^2), 14)
      {"1e9 + 0.001 (k mod 10), 10,000 values",
       Typed(10000, 3, [](int k) { return 1e9 + 0.001 * (k % 10); }),
       {1000000000.0045, 2.8724139080732623e-03, 2.8724139080732623e-05, 8.2507616592927115e-06,
        2.8722702837871614e-03, 2.4999976158142090e-03, 1.0000000000045e+09, 1.0000000000045e+13,
        1.0000000000089999e+22}},
      // mean(s), sd(s), sd(s)/sqrt(7), sqrt(mean((s-mean(s))^2)), mean(abs(s-mean(s))),
      // sqrt(mean(s^2)), times 1e-300; signif(sum(s * 1e-300), 14); var and sum(s^2) underflow
      {"s in 1e-300",
       tiny,
       {5.5428571428571432e-300, 0.4790864322059325e-300, 0.18107765087458613e-300, NA, 0.44354784846457213e-300,
        0.39183673469387753e-300, 5.5605755097831375e-300, 3.88e-299, NA}},
      // mean(h), sd(h), ... times 1e308: variance, sums of squares and the sum overflow
      {"h in 1e308",
       {1.5e308, 1.7e308, 1.6e308, 1.2e308},
       {1.5e308, 0.21602468994692867e308, 0.10801234497346433e308, NA, 0.18708286933869706e308,
        0.14999999999999997e308, 1.5116216457830973e308, NA, NA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefPtr<Descriptives> d = DescriptivesOf(new ArrayValues(c.values), kRequestAll);
    ExpectDescribed(*d, c.expected);
    EXPECT_EQ(d->mean - c.expected.mean, 0) << "the mean to its last bit";
    EXPECT_TRUE(Close(d->cv, c.expected.sd / c.expected.mean, 1e-12));
  }
}

TEST(DescriptivesAccuracy, DeviationsBeyondTheLargestDoubleStillGiveTheSpread) {
  // m <- c(-1.7, rep(1.7, 9)): mean(m), sd(m), sd(m)/sqrt(10), times 1e308; the first value
  // lies 3.06e308 from the mean.
  std::vector<double> values(10, 1.7e308);
  values[0] = -1.7e308;
  CRefPtr<Descriptives> d = DescriptivesOf(new ArrayValues(values), kRequestAll);
  EXPECT_TRUE(Close(d->mean, 1.3599999999999999e308));
  EXPECT_TRUE(Close(d->sd, 1.0751744044572489e308, 1e-12));
  EXPECT_TRUE(Close(d->se, 0.34e308, 1e-12));
  EXPECT_TRUE(IsMissing(d->variance));
  // G1 = n/((n-1)(n-2)) sum((m-mean(m))^3)/sd(m)^3: free of the unit, so given whatever it is.
  EXPECT_TRUE(Close(d->skewness.value, -3.1622776601683786, 1e-12));
}

}  // namespace
