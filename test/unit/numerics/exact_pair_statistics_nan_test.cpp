// The pair order statistics when some pair is NaN: every k answers missing, wherever the NaN
// lies and whichever pivots the search draws (a NaN left among the candidates would shift the
// counts, so that some k gave a neighbour's value).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "numerics/missing.h"
#include "numerics/pair_statistics.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PairStatisticsNaN, EveryDifferenceOrderStatisticIsMissingWhenADifferenceIsNaN) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
  } const cases[] = {
      {"inf - inf in the bottom-left corner", {1, 2, 3, inf}, {0.5, 1.5, inf}},
      {"-inf - -inf in the top-right corner", {-inf, 1, 2, 3}, {-inf, 0.5, 1.5}},
      {"a NaN in x makes a row", {1, 2, nan, 4, 5}, {0.5, 1.5, 2.5}},
      {"a NaN in y makes a column", {1, 2, 3, 4, 5}, {0.5, nan, 2.5, 3.5}},
      {"a NaN at y's end", {1, 2, 3}, {0.5, 1.5, nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t nx = int32_t(c.x.size()), ny = int32_t(c.y.size());
    for (int64_t k = 0; k < int64_t(nx) * ny; ++k)
      EXPECT_TRUE(IsMissing(DifferenceOrderStatistic(c.x.data(), nx, c.y.data(), ny, k, nullptr))) << "k " << k;
  }
  // Infinities of opposite signs give no NaN: the search answers as before.
  const double x[] = {-inf, 1, 2}, y[] = {0.5, inf};
  EXPECT_EQ(DifferenceOrderStatistic(x, 3, y, 2, 0, nullptr), -inf);
  EXPECT_EQ(DifferenceOrderStatistic(x, 3, y, 2, 4, nullptr), 0.5);
  EXPECT_EQ(DifferenceOrderStatistic(x, 3, y, 2, 5, nullptr), 1.5);
}

// The Walsh averages' triangle (row i holds columns i .. n - 1): -inf with +inf in the sample
// gives NaN in the top-right corner, a NaN in the sample a whole row and column.
TEST(PairStatisticsNaN, EveryTriangleOrderStatisticIsMissingWhenAnAverageIsNaN) {
  const std::vector<std::vector<double>> samples = {{-inf, 1, 2, 3, inf}, {1, 2, nan, 4}, {nan, 1, 2}, {1, 2, nan}};
  for (const std::vector<double>& sorted : samples) {
    const int32_t n = int32_t(sorted.size());
    SCOPED_TRACE(n);
    for (int64_t k = 0; k < int64_t(n) * (n + 1) / 2; ++k) {
      const double selected = MatrixOrderStatistic(
          n, n, [](int32_t i) { return i; },
          [&sorted](int32_t i, int32_t j) { return sorted[size_t(i)] / 2 + sorted[size_t(j)] / 2; }, k, nullptr);
      EXPECT_TRUE(IsMissing(selected)) << "k " << k;
    }
  }
}

}  // namespace
