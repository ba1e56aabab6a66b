// Zero on the scale of the values: the same verdict in every unit, an exact constant's
// rounding still zero; and the t interval of a small SE in a small unit.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "numerics/numeric_utils.h"

namespace {

TEST(ZeroOnScale, TheVerdictIsTheSameInEveryUnit) {
  struct Case {
    double x, scale;
    bool zero;
  } const cases[] = {
      {0, 0, true},
      {0, 1, true},
      {1e-15, 1e-14, false},
      {1e-15, 1, false},
      {1e-17, 1, true},
      {1e-17, 1000, true},
      {1e-12, 1e5, true},
      {1e-10, 1e5, false},
      {-1e-17, 1, true},
      {1e-300, 0, false},
      {theMissingValue, 1, false},
      {0, theMissingValue, false},
      {HUGE_VAL, HUGE_VAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " on " << c.scale);
    EXPECT_EQ(IsNearlyZero(c.x, c.scale), c.zero);
    // In another unit: both scaled alike (a power of two keeps every digit).
    for (double unit : {0x1p-60, 0x1p40}) EXPECT_EQ(IsNearlyZero(c.x * unit, c.scale * unit), c.zero);
  }
}

TEST(ZeroOnScale, AConstantsRoundedSpreadIsZeroAndRealSpreadIsNot) {
  // A constant whose mean rounds: the SD of n copies of c around their computed mean.
  for (int n : {3, 10, 100, 1000, 65536}) {
    for (double c : {0.1, 0.7, 1000.1, 3e-20, 45000.375}) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += c;
      const double mean = sum / n;
      const double sd = std::fabs(c - mean) * std::sqrt(double(n) / (n - 1));
      SCOPED_TRACE(::testing::Message() << n << " x " << c);
      EXPECT_TRUE(IsNearlyZero(sd, SpreadScale(mean, sd, n)));
      // A spread in the values' 11th digit is the data's own (in the 13th up to 1000 values).
      EXPECT_FALSE(IsNearlyZero(c * 1e-10, SpreadScale(c, c * 1e-10, n)));
      if (n <= 1000) {
        EXPECT_FALSE(IsNearlyZero(c * 1e-12, SpreadScale(c, c * 1e-12, n)));
      }
    }
  }
}

TEST(ZeroOnScale, ATIntervalOfASmallSEInASmallUnit) {
  // mean(x * 1e-16) -+ qt(0.975, 6) sd(x * 1e-16) / sqrt(7), x <- c(5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3)
  const Interval i = StudentTInterval(0.05, 5.5428571428571422e-16, 1.8107765087458613e-17, 6, TwoSided);
  EXPECT_NEAR(i.lower, 5.5428571428571422e-16 - 2.4469118511449688 * 1.8107765087458613e-17, 1e-25);
  EXPECT_NEAR(i.upper, 5.5428571428571422e-16 + 2.4469118511449688 * 1.8107765087458613e-17, 1e-25);
  // An SE of zero, or one that is rounding on the estimate's scale, gives no interval.
  EXPECT_TRUE(IsMissing(StudentTInterval(0.05, 2, 0, 6, TwoSided).lower));
  EXPECT_TRUE(IsMissing(StudentTInterval(0.05, 0.1, 1e-18, 9, TwoSided).lower));
  // A difference of 0 with a small SE is an interval around 0.
  EXPECT_FALSE(IsMissing(StudentTInterval(0.05, 0, 1e-18, 9, TwoSided).lower));
}

}  // namespace
