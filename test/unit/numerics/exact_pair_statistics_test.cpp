// Statistics over every pair without forming the pairs, against the pairs formed: the k-th
// difference of two samples and Kendall's pair counts on random small data with ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numerics/missing.h"
#include "numerics/pair_statistics.h"

namespace {

// Values with many ties: whole numbers -3 .. 3, scaled by 0.1 on odd trials so that the
// differences are rounded as they are in use.
std::vector<double> TiedSample(std::mt19937& random, int n, int trial) {
  std::vector<double> v;
  // random() % 7 gives 0 to 6 and the shift makes -3 to 3, so with as many as 12 draws most values
  // repeat; on odd trials the factor 0.1 gives values such as 0.3 and -0.2, whose differences
  // round as in use instead of coming out whole.
  for (int i = 0; i < n; ++i) v.push_back(double(int(random() % 7) - 3) * (trial % 2 ? 0.1 : 1));
  return v;
}

// The reference is the brute-force list: all nx × ny differences formed, sorted, and read at rank
// k.
TEST(PairStatistics, EveryDifferenceOrderStatisticIsThatOfTheFormedDifferences) {
  std::mt19937 random(25);
  for (int trial = 0; trial < 60; ++trial) {
    // Each size is 1 to 12, so a trial has 1 to 144 differences; both samples are sorted before
    // the search, as every call to DifferenceOrderStatistic in this file passes them.
    std::vector<double> x = TiedSample(random, 1 + int(random() % 12), trial);
    std::vector<double> y = TiedSample(random, 1 + int(random() % 12), trial);
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::vector<double> formed;
    for (double a : x)
      for (double b : y) formed.push_back(a - b);
    std::sort(formed.begin(), formed.end());
    const int32_t nx = int32_t(x.size()), ny = int32_t(y.size());
    for (size_t k = 0; k < formed.size(); ++k) {
      const double selected = DifferenceOrderStatistic(x.data(), nx, y.data(), ny, int64_t(k), nullptr);
      // Comparing bit patterns instead of values demands the very same double at rank k, so a
      // selection equal in value but of a different representation would still fail.
      ASSERT_EQ(std::bit_cast<uint64_t>(selected), std::bit_cast<uint64_t>(formed[k]))
          << "trial " << trial << " k " << k;
    }
    // Ranks run from 0 to nx × ny - 1; one past the end and -1 both answer missing instead of a
    // neighbouring rank.
    EXPECT_TRUE(IsMissing(DifferenceOrderStatistic(x.data(), nx, y.data(), ny, int64_t(formed.size()), nullptr)));
    EXPECT_TRUE(IsMissing(DifferenceOrderStatistic(x.data(), nx, y.data(), ny, -1, nullptr)));
  }
}

TEST(PairStatistics, AnInfiniteMinusAnInfiniteEndsTheSearchAsMissing) {
  // inf - inf is NaN, which orders with nothing: a pivot of it can split nothing off.
  const double inf = std::numeric_limits<double>::infinity();
  // One value on each side gives exactly one rank, k = 0, and that single difference is NaN.
  const double x[] = {inf}, y[] = {inf};
  EXPECT_TRUE(IsMissing(DifferenceOrderStatistic(x, 1, y, 1, 0, nullptr)));
}

// The O(n²) loop over pairs i < j is the reference for the counting routine; n ranges over 0 to
// 39, so the empty and one-value samples, with no pairs at all, are covered too.
TEST(PairStatistics, KendallCountsAreThoseOfThePairLoop) {
  std::mt19937 random(52);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = int(random() % 40);
    const std::vector<double> x = TiedSample(random, n, trial);
    // trial + 1 has the other parity, so one sample holds whole numbers and the other tenths, and
    // each trial pairs two scales.
    const std::vector<double> y = TiedSample(random, n, trial + 1);
    KendallPairs direct;
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const double dx = x[size_t(i)] - x[size_t(j)], dy = y[size_t(i)] - y[size_t(j)];
        // The five tests split every pair into exactly one class: both differences nonzero with
        // the same sign or with opposite signs, or a tie in x only, in y only, or in both; with at
        // most six units apart, dx × dy is never lost to underflow.
        if (dx * dy > 0) ++direct.concordant;
        if (dx * dy < 0) ++direct.discordant;
        if (dx == 0 && dy != 0) ++direct.tiedXOnly;
        if (dy == 0 && dx != 0) ++direct.tiedYOnly;
        if (dx == 0 && dy == 0) ++direct.tiedBoth;
      }
    }
    const KendallPairs counted = CountKendallPairs(x.data(), y.data(), n, nullptr);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);
    EXPECT_EQ(counted.concordant, direct.concordant);
    EXPECT_EQ(counted.discordant, direct.discordant);
    EXPECT_EQ(counted.tiedXOnly, direct.tiedXOnly);
    EXPECT_EQ(counted.tiedYOnly, direct.tiedYOnly);
    EXPECT_EQ(counted.tiedBoth, direct.tiedBoth);
  }
}

// Shared by the poll callback and reset before each call it watches, so the count starts from zero
// for every routine.
int polls = 0;
void ThrowAtThirdPoll() {
  // The test passes only if the routine polls at least three times during one call and lets the
  // thrown int leave it.
  if (++polls == 3) throw 3;
}

TEST(PairStatistics, BothPollWhileTheyWork) {
  std::vector<double> x(1000), y(1000);
  for (int i = 0; i < 1000; ++i) {
    x[size_t(i)] = i;
    // 7919 has no factor 2 or 5, so i × 7919 mod 1000 permutes 0 to 999: y has no ties and both
    // kinds of pairs, which keeps the Kendall count busy.
    y[size_t(i)] = (i * 7919) % 1000;
  }
  polls = 0;
  EXPECT_THROW(CountKendallPairs(x.data(), y.data(), 1000, &ThrowAtThirdPoll), int);
  polls = 0;
  // y is sorted for the difference search; k = 500000 lies halfway through its 1000 × 1000
  // differences.
  std::sort(y.begin(), y.end());
  EXPECT_THROW(DifferenceOrderStatistic(x.data(), 1000, y.data(), 1000, 500000, &ThrowAtThirdPoll), int);
}

}  // namespace
