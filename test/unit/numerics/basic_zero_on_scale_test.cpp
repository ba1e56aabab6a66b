// Zero on the scale of the values: the same verdict in every unit, a spread of a few units in
// the last place zero as R judges essentially constant data; and the t interval of a small SE
// in a small unit.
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

TEST(ZeroOnScale, ASpreadOfAFewUlpsIsZeroAndRealSpreadIsNot) {
  for (int n : {3, 10, 100, 1000, 65536}) {
    for (double c : {0.1, 0.7, 1000.1, 3e-20, 45000.375, 1e9 + 0.0001}) {
      SCOPED_TRACE(::testing::Message() << n << " x " << c);
      // Values c and the next two doubles above it, in turn: an SD of about one ulp.
      const double ulp = std::nextafter(c, HUGE_VAL) - c;
      const double sd = ulp * std::sqrt(2.0 / 3 * n / (n - 1));
      EXPECT_TRUE(IsNearlyZero(sd, SpreadScale(c + ulp, sd, n)));
      EXPECT_TRUE(IsNearlyZero(4 * ulp, SpreadScale(c, 4 * ulp, n)));
      // A spread in the values' 11th digit is the data's own (in the 13th up to 65536 values).
      EXPECT_FALSE(IsNearlyZero(c * 1e-10, SpreadScale(c, c * 1e-10, n)));
      EXPECT_FALSE(IsNearlyZero(c * 1e-12, SpreadScale(c, c * 1e-12, n)));
    }
  }
  // As R judges it (an SE below 10 epsilon of the mean is essentially constant): 10,000
  // readings 1e9 + 0.0001 (k mod 10) have their own spread; y <- 1e9 + 0.0001 * (0:9999 %% 10):
  // mean(y), sd(y), and the SE sd(y)/100 judged alone.
  EXPECT_FALSE(
      IsNearlyZero(2.8724035499759720e-04, SpreadScale(1.0000000000004500e+09, 2.8724035499759720e-04, 1e4)));
  EXPECT_FALSE(IsNearlyZero(2.8724035499759720e-06, SpreadScale(1.0000000000004500e+09, 0, 1)));
  // Ten times less spread is below R's bound, 10 epsilon sqrt(n) of the mean.
  EXPECT_TRUE(IsNearlyZero(2.8724035499759720e-05, SpreadScale(1.0000000000004500e+09, 2.8724035499759720e-05, 1e4)));
  // Near the largest double the scale stays finite, so a spread there is still judged.
  EXPECT_FALSE(IsNearlyZero(2.16e307, SpreadScale(1.5e308, 2.16e307, 4)));
  EXPECT_TRUE(IsNearlyZero(1e290, SpreadScale(1.5e308, 1e290, 4)));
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
