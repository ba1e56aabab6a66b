// Exact distributions of the runs, signed-rank, rank-sum and Kendall statistics, checked against
// brute-force enumeration written here (every sign pattern, every arrangement of two groups, every
// permutation) and against frozen R values; their normal approximations against R's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "numerics/exact.h"
#include "numerics/missing.h"
#include "relative_near.h"

namespace {
// A null distribution as counts over consecutive values first, first + step, ...
struct Enumerated {
  int64_t first = 0;
  int64_t step = 1;
  std::vector<double> counts;

  double Total() const { return std::accumulate(counts.begin(), counts.end(), 0.0); }
  // P(X <= x) and P(X >= x), each summed from its own side.
  double AtMost(double x) const {
    double s = 0;
    for (size_t i = 0; i < counts.size(); ++i)
      if (first + static_cast<int64_t>(i) * step <= x) s += counts[i];
    return s / Total();
  }
  double AtLeast(double x) const {
    double s = 0;
    for (size_t i = 0; i < counts.size(); ++i)
      if (first + static_cast<int64_t>(i) * step >= x) s += counts[i];
    return s / Total();
  }
  // The p-value by the definition: lower P(X <= x), upper P(X >= x), two-sided twice the smaller,
  // at most 1.
  double PValue(double x, int tails) const {
    if (tails == LowerTail) return AtMost(x);
    if (tails == UpperTail) return AtLeast(x);
    return std::min(1.0, 2.0 * std::min(AtMost(x), AtLeast(x)));
  }
  int64_t Last() const { return first + static_cast<int64_t>(counts.size() - 1) * step; }
};

// Sum of the ranks carrying a plus sign, over all 2^n sign patterns.
Enumerated SignedRankByPatterns(int n) {
  Enumerated e;
  e.counts.assign(n * (n + 1) / 2 + 1, 0.0);
  for (uint32_t pattern = 0; pattern < (1u << n); ++pattern) {
    int sum = 0;
    for (int r = 1; r <= n; ++r)
      if (pattern & (1u << (r - 1))) sum += r;
    e.counts[sum] += 1;
  }
  return e;
}

// Rank sum of the first group over all ways of choosing its n1 ranks among 1 .. n1 + n2.
Enumerated RankSumByArrangements(int n1, int n2) {
  const int n = n1 + n2;
  Enumerated e;
  e.first = n1 * (n1 + 1) / 2;
  e.counts.assign(n1 * n2 + 1, 0.0);
  for (uint32_t set = 0; set < (1u << n); ++set) {
    if (__builtin_popcount(set) != n1) continue;
    int sum = 0;
    for (int r = 1; r <= n; ++r)
      if (set & (1u << (r - 1))) sum += r;
    e.counts[sum - e.first] += 1;
  }
  return e;
}

// Number of runs over all arrangements of n1 items of one kind and n2 of the other.
Enumerated RunsByArrangements(int n1, int n2) {
  const int n = n1 + n2;
  Enumerated e;
  e.first = 0;
  e.counts.assign(n + 1, 0.0);
  for (uint32_t set = 0; set < (1u << n); ++set) {
    if (__builtin_popcount(set) != n1) continue;
    int runs = 1;
    for (int i = 1; i < n; ++i)
      if (((set >> i) & 1u) != ((set >> (i - 1)) & 1u)) ++runs;
    e.counts[runs] += 1;
  }
  return e;
}

// Kendall's S = concordant - discordant pairs of (i, p(i)) over all permutations p of n items.
Enumerated KendallSByPermutations(int n) {
  const int m = n * (n - 1) / 2;
  Enumerated e;
  e.first = -m;
  e.step = 2;
  e.counts.assign(m + 1, 0.0);
  std::vector<int> p(n);
  std::iota(p.begin(), p.end(), 0);
  do {
    int discordant = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (p[i] > p[j]) ++discordant;
    const int s = m - 2 * discordant;
    e.counts[(s + m) / 2] += 1;
  } while (std::next_permutation(p.begin(), p.end()));
  return e;
}

// Relative closeness, for probabilities that may be tiny.

const int kTails[] = {TwoSided, LowerTail, UpperTail};
}  // namespace

// ---- signed rank ---------------------------------------------------------------------------------

TEST(ExactSignedRank, CumulativeProbabilityMatchesAllSignPatterns) {
  for (int n = 1; n <= 14; ++n) {
    const Enumerated e = SignedRankByPatterns(n);
    for (int w = -2; w <= e.Last() + 2; ++w)
      EXPECT_DOUBLE_EQ(SignedRankExactP(w, n), e.AtMost(w)) << "n " << n << " w " << w;
  }
}

TEST(ExactSignedRank, SubsetCountsMatchEnumeration) {
  for (int b = 1; b <= 12; ++b) {
    for (int k = 1; k <= b; ++k) {
      std::vector<int64_t> countBySum(b * (b + 1) / 2 + 1, 0);
      for (uint32_t set = 0; set < (1u << b); ++set) {
        if (__builtin_popcount(set) != k) continue;
        int sum = 0;
        for (int r = 1; r <= b; ++r)
          if (set & (1u << (r - 1))) sum += r;
        ++countBySum[sum];
      }
      // From the smallest to the largest sum of k elements.
      int64_t atMost = 0;
      for (int a = 0; a <= b * (b + 1) / 2; ++a) {
        atMost += countBySum[a];
        if (a >= k * (k + 1) / 2 && a <= k * (2 * b - k + 1) / 2) {
          EXPECT_EQ(SignedRankCount(a, b, k), atMost) << a << " " << b << " " << k;
        }
      }
    }
  }
  EXPECT_EQ(SignedRankCount(10, 26, 2), -1);  // beyond the exact range
}

TEST(ExactSignedRank, LargerSizesMatchR) {
  struct Case {
    int w, n;
    double p;
  } const cases[] = {
      {60, 20, 0.0486536026000976562},   // psignrank(60, 20)
      {100, 25, 0.0478667318820953300},  // psignrank(100, 25)
      {162, 25, 0.4999999999999999445},  // psignrank(162, 25)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.p, SignedRankExactP(c.w, c.n), 1e-14)) << "psignrank";
  }
  // Upper tail: 1 - psignrank(250, 25) = 0.0079864859580993652, and the extreme 2^-25.
  EXPECT_NEAR(WilcoxonSignedRankP(251, 25, nullptr, UpperTail, kExactMethod), 0.0079864859580993652, 1e-16);
  EXPECT_EQ(WilcoxonSignedRankP(325, 25, nullptr, UpperTail, kExactMethod), std::ldexp(1.0, -25));
}

TEST(ExactSignedRank, PValuesMatchAllSignPatternsForEveryTail) {
  for (int n = 1; n <= 12; ++n) {
    const Enumerated e = SignedRankByPatterns(n);
    for (int w = 0; w <= e.Last(); ++w)
      for (int tails : kTails)
        EXPECT_DOUBLE_EQ(WilcoxonSignedRankP(w, n, nullptr, tails, kExactMethod), e.PValue(w, tails))
            << "n " << n << " w " << w << " tails " << tails;
  }
  EXPECT_EQ(WilcoxonSignedRankP(15, 5, nullptr, UpperTail, kExactMethod), 1.0 / 32);
}

TEST(ExactSignedRank, StatisticAtAFractionalMeanIsNotSignificant) {
  // n = 5: mean 7.5; with tied differences W can be 7.5 itself.
  EXPECT_EQ(WilcoxonSignedRankP(7.5, 5, nullptr, TwoSided, kExactMethod), 1.0);
  // n = 2: mean 1.5.
  EXPECT_EQ(WilcoxonSignedRankP(1.5, 2, nullptr, TwoSided, kExactMethod), 1.0);
}

TEST(ExactSignedRank, CriticalValueIsTheLargestWithinTheTarget) {
  // Every target, including each attainable probability itself (equality must be kept whether
  // the search walks up or down from its normal start), and values between them.
  for (int n = 1; n <= 14; ++n) {
    const Enumerated e = SignedRankByPatterns(n);
    std::vector<double> targets = {1e-9, 0.01, 0.025, 0.05, 0.1, 0.5, 0.9, 1.0};
    for (int c = 0; c <= e.Last(); ++c) targets.push_back(e.AtMost(c));
    for (double target : targets) {
      int expected = -1;
      for (int c = 0; c <= e.Last(); ++c)
        if (e.AtMost(c) <= target) expected = c;
      double probability = target;
      const int c = SignedRankCriticalValue(probability, n);
      EXPECT_EQ(c, expected) << "n " << n << " target " << target;
      EXPECT_DOUBLE_EQ(probability, e.AtMost(std::max(c, 0))) << "n " << n << " target " << target;
    }
  }
  double missing = theMissingValue;
  EXPECT_EQ(SignedRankCriticalValue(missing, 10), -1);
  EXPECT_TRUE(IsMissing(missing));
}

TEST(ExactSignedRank, IntervalPositionsStayAmongTheWalshAverages) {
  // n = 5: P(T <= 0) = 1/32 exceeds 0.025, so the critical value is -1; the positions are the
  // first and last of the 15 averages, whose non-coverage is 2/32.
  const Interval small = WilcoxonSignedRankInterval(0.05, 5, TwoSided, kExactMethod);
  EXPECT_EQ(small.lower, 0);
  EXPECT_EQ(small.upper, 14);
  EXPECT_EQ(small.alpha, 0.0625);

  // n = 10 at 95%: psignrank(8, 10) = 0.0244140625 <= 0.025 < psignrank(9, 10).
  const Interval ten = WilcoxonSignedRankInterval(0.05, 10, TwoSided, kExactMethod);
  EXPECT_EQ(ten.lower, 8);
  EXPECT_EQ(ten.upper, 55 - 9);
  EXPECT_EQ(ten.alpha, 2 * 0.0244140625);

  const Interval lowerOpen = WilcoxonSignedRankInterval(0.05, 10, LowerTail, kExactMethod);
  EXPECT_EQ(lowerOpen.lower, -HUGE_VAL);
  const Interval upperOpen = WilcoxonSignedRankInterval(0.05, 10, UpperTail, kExactMethod);
  EXPECT_EQ(upperOpen.upper, HUGE_VAL);

  for (int n = 1; n <= 30; ++n) {
    for (int method : {kExactMethod, kNormalMethod}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " method " << method);
      const Interval iv = WilcoxonSignedRankInterval(0.05, n, TwoSided, method);
      if (method == kExactMethod && n > kSignedRankExactMax) {
        EXPECT_TRUE(IsMissing(iv.lower));
        continue;
      }
      EXPECT_GE(iv.lower, 0) << n;
      EXPECT_LE(iv.upper, n * (n + 1) / 2 - 1) << n;
    }
  }
}

TEST(ExactSignedRank, NormalApproximationWithTiesMatchesR) {
  // d <- c(1.5, -0.5, 2.0, 2.0, -2.0, 3.1, 3.1, 3.1, 4.0, -0.7, 5.2, 6.0, 0.9): V = 82, ties of
  // |d| of sizes 3 (2.0) and 3 (3.1).
  TieList ties;
  ties.Add(3);
  ties.Add(3);
  // wilcox.test(d, exact = FALSE, correct = FALSE)$p.value
  EXPECT_TRUE(
      RelativelyNear(0.010555540294776474, WilcoxonSignedRankP(82, 13, &ties, TwoSided, kNormalMethod), 1e-12))
      << "two";
  // the same with alternative = "greater"
  EXPECT_TRUE(
      RelativelyNear(0.0052777701473882372, WilcoxonSignedRankP(82, 13, &ties, UpperTail, kNormalMethod), 1e-12))
      << "greater";
  EXPECT_NEAR(WilcoxonSignedRankSD(13, &ties), std::sqrt(13 * 14 * 27 / 24.0 - 48 / 48.0), 1e-12);
}

// ---- Mann-Whitney --------------------------------------------------------------------------------

TEST(ExactMannWhitney, CumulativeProbabilityMatchesAllArrangements) {
  for (int n1 = 1; n1 <= 8; ++n1) {
    for (int n2 = 1; n2 <= 8; ++n2) {
      const Enumerated e = RankSumByArrangements(n1, n2);
      for (int64_t w = e.first - 1; w <= e.Last() + 1; ++w)
        EXPECT_DOUBLE_EQ(MannWhitneyExactP(static_cast<int32_t>(w), n1, n2), e.AtMost(static_cast<double>(w)))
            << n1 << "x" << n2 << " w " << w;
    }
  }
  EXPECT_EQ(MannWhitneyExactP(3, 2, 2), 1.0 / 6);
}

TEST(ExactMannWhitney, PValuesMatchAllArrangementsForEveryTail) {
  for (int n1 = 1; n1 <= 6; ++n1) {
    for (int n2 = 1; n2 <= 7; ++n2) {
      const Enumerated e = RankSumByArrangements(n1, n2);
      for (int64_t w = e.first; w <= e.Last(); ++w)
        for (int tails : kTails)
          EXPECT_DOUBLE_EQ(MannWhitneyP(static_cast<double>(w), n1, n2, nullptr, tails, kExactMethod),
                           e.PValue(static_cast<double>(w), tails))
              << n1 << "x" << n2 << " w " << w << " tails " << tails;
    }
  }
}

TEST(ExactMannWhitney, LargestTablesMatchRAndKeepSmallTails) {
  struct Case {
    int u, n1, n2;
    double p;
  } const cases[] = {
      {0, 15, 15, 6.4467250378938501e-09},   // pwilcox(0, 15, 15)
      {50, 15, 15, 4.3209045631982766e-03},  // pwilcox(50, 15, 15)
      {112, 15, 15, 0.5},                    // pwilcox(112, 15, 15)
      {30, 15, 10, 5.7590645994199637e-03},  // pwilcox(30, 15, 10)
      {74, 15, 10, 4.8915154370464631e-01},  // pwilcox(74, 15, 10)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.p, MannWhitneyExactP(c.n1 * (c.n1 + 1) / 2 + c.u, c.n1, c.n2), 1e-13)) << "pwilcox";
  }

  // Complete separation of two groups of 15: the smallest tail is 1/C(30, 15), not 0.
  const double oneArrangement = 6.4467250378938501e-09;  // pwilcox(0, 15, 15)
  EXPECT_TRUE(RelativelyNear(oneArrangement, MannWhitneyP(345, 15, 15, nullptr, UpperTail, kExactMethod), 1e-13))
      << "upper";
  EXPECT_TRUE(RelativelyNear(2 * oneArrangement, MannWhitneyP(345, 15, 15, nullptr, TwoSided, kExactMethod), 1e-13))
      << "two";
  EXPECT_TRUE(RelativelyNear(2 * oneArrangement, MannWhitneyP(120, 15, 15, nullptr, TwoSided, kExactMethod), 1e-13))
      << "low";
}

TEST(ExactMannWhitney, StatisticAtAFractionalMeanIsNotSignificant) {
  // {1,2,3} against {1,2,3}: mid-ranks 1.5 3.5 5.5 in each group, W = 10.5 = 3 x 7 / 2.
  EXPECT_EQ(MannWhitneyP(10.5, 3, 3, nullptr, TwoSided, kExactMethod), 1.0);
  // One value against one tied value: W = 1.5, the mean.
  EXPECT_EQ(MannWhitneyP(1.5, 1, 1, nullptr, TwoSided, kExactMethod), 1.0);
}

TEST(ExactMannWhitney, SizesBeyondTheTableGiveMissing) {
  EXPECT_TRUE(IsMissing(MannWhitneyExactP(200, 16, 15)));
  EXPECT_TRUE(IsMissing(MannWhitneyExactP(10, 3, 0)));
  EXPECT_TRUE(IsMissing(MannWhitneyP(300, 16, 16, nullptr, TwoSided, kExactMethod)));
  EXPECT_TRUE(IsMissing(MannWhitneyP(300, 1e9, 16, nullptr, TwoSided, kExactMethod)));
  double probability = 0.05;
  MannWhitneyExactCritical(probability, 20, 3);
  EXPECT_TRUE(IsMissing(probability));
  probability = 0.05;
  EXPECT_TRUE(IsMissing(MannWhitneyCritical(probability, 16, 4, nullptr, 0, kExactMethod)));
  EXPECT_FALSE(MannWhitneyExactTable(16, 2));
}

TEST(ExactMannWhitney, TableIsKeptForTheSameSizes) {
  MannWhitneyExactTable(5, 5);
  EXPECT_TRUE(MannWhitneyExactTable(3, 4));
  EXPECT_FALSE(MannWhitneyExactTable(3, 4));
  EXPECT_TRUE(MannWhitneyExactTable(4, 3));
  // A rebuilt table for other sizes still answers for them correctly.
  EXPECT_DOUBLE_EQ(MannWhitneyExactP(10, 4, 3), RankSumByArrangements(4, 3).AtMost(10));
  EXPECT_DOUBLE_EQ(MannWhitneyExactP(10, 3, 4), RankSumByArrangements(3, 4).AtMost(10));
}

TEST(ExactMannWhitney, CriticalValueIsTheLargestWithinTheTargetButNotBelowTheSmallestSum) {
  for (int n1 = 1; n1 <= 6; ++n1) {
    for (int n2 = 1; n2 <= 6; ++n2) {
      const Enumerated e = RankSumByArrangements(n1, n2);
      for (double target : {0.001, 0.025, 0.05, 0.2, 0.5, 1.0}) {
        int64_t expected = e.first;
        for (int64_t w = e.first; w <= e.Last(); ++w)
          if (e.AtMost(static_cast<double>(w)) <= target) expected = w;
        double probability = target;
        EXPECT_EQ(MannWhitneyExactCritical(probability, n1, n2), expected) << n1 << "x" << n2 << " " << target;
        EXPECT_DOUBLE_EQ(probability, e.AtMost(static_cast<double>(expected)));
      }
    }
  }
  double probability = 0.025;
  EXPECT_EQ(MannWhitneyExactCritical(probability, 2, 2), 3);
  EXPECT_EQ(probability, 1.0 / 6);
}

TEST(ExactMannWhitney, IntervalMatchesRanksFromR) {
  // qwilcox(0.025, 6, 8) = 9 and pwilcox(8, 6, 8) = 0.021312021312021312: R's interval runs from
  // the 9th to the 40th of the 48 sorted differences, positions 8 and 39.
  const Interval iv = MannWhitneyInterval(0.05, 6, 8, TwoSided, kExactMethod);
  EXPECT_EQ(iv.lower, 8);
  EXPECT_EQ(iv.upper, 39);
  EXPECT_TRUE(RelativelyNear(2 * 0.021312021312021312, iv.alpha, 1e-13)) << "achieved";
  // The same with the groups swapped.
  EXPECT_EQ(MannWhitneyInterval(0.05, 8, 6, TwoSided, kExactMethod).lower, 8);
  // qwilcox(0.005, 15, 12) = 38, pwilcox(37, 15, 12) = 0.004354844091013158.
  const Interval big = MannWhitneyInterval(0.01, 15, 12, TwoSided, kExactMethod);
  EXPECT_EQ(big.lower, 37);
  EXPECT_EQ(big.upper, 180 - 38);
  EXPECT_TRUE(RelativelyNear(2 * 0.004354844091013158, big.alpha, 1e-13)) << "achieved";
}

TEST(ExactMannWhitney, IntervalPositionsStayAmongTheDifferences) {
  for (int n1 = 1; n1 <= 20; ++n1) {
    for (int n2 = 1; n2 <= 20; n2 += 3) {
      for (int method : {kExactMethod, kNormalMethod}) {
        for (int sided : kTails) {
          SCOPED_TRACE(::testing::Message() << n1 << "x" << n2 << " method " << method << " sided " << sided);
          const Interval iv = MannWhitneyInterval(0.05, n1, n2, sided, method);
          if (method == kExactMethod && std::max(n1, n2) > kMannWhitneyExactMax) {
            EXPECT_TRUE(IsMissing(iv.lower) && IsMissing(iv.upper));
            continue;
          }
          if (sided != LowerTail) {
            EXPECT_TRUE(iv.lower >= 0 && iv.lower <= n1 * n2 - 1) << n1 << "x" << n2 << " " << method;
          }
          if (sided != UpperTail) {
            EXPECT_TRUE(iv.upper >= 0 && iv.upper <= n1 * n2 - 1) << n1 << "x" << n2 << " " << method;
          }
        }
      }
    }
  }
}

TEST(ExactMannWhitney, NormalApproximationWithTiesMatchesR) {
  // a <- c(1.1, 2.2, 2.2, 3.5, 4.0, 4.0, 5.1, 7.0)
  // b <- c(2.2, 3.5, 3.9, 4.0, 6.0, 6.5, 8.1, 8.1, 9.0, 9.9)
  // rank sum of a: 55.5; ties: 2.2 x 3, 3.5 x 2, 4.0 x 3, 8.1 x 2.
  TieList ties;
  for (int t : {3, 2, 3, 2}) ties.Add(t);
  // wilcox.test(a, b, exact = FALSE, correct = FALSE)$p.value
  EXPECT_TRUE(RelativelyNear(0.06710876760479241, MannWhitneyP(55.5, 8, 10, &ties, TwoSided, kNormalMethod), 1e-12))
      << "two";
  // the same with alternative = "less"
  EXPECT_TRUE(RelativelyNear(0.033554383802396205, MannWhitneyP(55.5, 8, 10, &ties, LowerTail, kNormalMethod), 1e-12))
      << "less";
  EXPECT_TRUE(IsMissing(MannWhitneySD(1, 0, nullptr)));
}

// ---- Kendall -------------------------------------------------------------------------------------

TEST(ExactKendall, PValuesMatchAllPermutations) {
  for (int n = 0; n <= 7; ++n) {
    const Enumerated e = KendallSByPermutations(n);
    for (int64_t s = e.first; s <= e.Last(); s += 2)
      for (int tails : kTails)
        EXPECT_DOUBLE_EQ(KendallTauP(static_cast<double>(s), n, nullptr, nullptr, tails, kExactMethod),
                         e.PValue(static_cast<double>(s), tails))
            << "n " << n << " S " << s << " tails " << tails;
  }
  EXPECT_EQ(KendallTauP(0, 4, nullptr, nullptr, TwoSided, kExactMethod), 1.0);
  EXPECT_EQ(KendallTauP(6, 4, nullptr, nullptr, UpperTail, kExactMethod), 1.0 / 24);
}

TEST(ExactKendall, TenPairsMatchRAndKeepSmallTails) {
  // x <- 1:10; y <- c(2,1,4,3,6,5,8,10,9,7): T = 38 concordant pairs of 45, S = 31.
  // cor.test(x, y, method = "kendall", exact = TRUE)$p.value
  EXPECT_TRUE(
      RelativelyNear(0.0046869488536154247, KendallTauP(31, 10, nullptr, nullptr, TwoSided, kExactMethod), 1e-13))
      << "two";
  // the same with alternative = "greater"
  EXPECT_TRUE(
      RelativelyNear(0.0023434744268077123, KendallTauP(31, 10, nullptr, nullptr, UpperTail, kExactMethod), 1e-13))
      << "greater";
  // A complete reversal: cor.test(1:10, 10:1, method = "kendall", alternative = "less") gives 1/10!.
  EXPECT_TRUE(
      RelativelyNear(2.7557319223985888e-07, KendallTauP(-45, 10, nullptr, nullptr, LowerTail, kExactMethod), 1e-13))
      << "less";
  EXPECT_TRUE(
      RelativelyNear(2.7557319223985888e-07, KendallTauP(45, 10, nullptr, nullptr, UpperTail, kExactMethod), 1e-13))
      << "greater";
  // 18 pairs in complete agreement: 1/18!.
  EXPECT_TRUE(RelativelyNear(1.0 / 6402373705728000.0,
                             KendallTauP(153, 18, nullptr, nullptr, UpperTail, kExactMethod), 1e-13))
      << "18!";
  EXPECT_TRUE(IsMissing(KendallTauP(10, 19, nullptr, nullptr, UpperTail, kExactMethod)));
}

TEST(ExactKendall, TableIsKeptForTheSameSize) {
  KendallExactTable(3);
  EXPECT_TRUE(KendallExactTable(6));
  EXPECT_FALSE(KendallExactTable(6));
  EXPECT_TRUE(KendallExactTable(5));
  EXPECT_FALSE(KendallExactTable(19));
}

TEST(ExactKendall, NormalApproximationWithTiesMatchesR) {
  // x <- c(1,2,2,3,4,4,4,5,6,7,8,8); y <- c(3,1,2,2,5,4,6,6,9,8,7,7): S = 43; ties of x 2, 3, 2
  // and of y 2, 2, 2.
  TieList tiesX, tiesY;
  for (int t : {2, 3, 2}) tiesX.Add(t);
  for (int t : {2, 2, 2}) tiesY.Add(t);
  // cor.test(x, y, method = "kendall", exact = FALSE, continuity = FALSE)$p.value
  EXPECT_TRUE(
      RelativelyNear(0.0026217248836825045, KendallTauP(43, 12, &tiesX, &tiesY, TwoSided, kNormalMethod), 1e-12))
      << "two";
  // the same with alternative = "less"
  EXPECT_TRUE(
      RelativelyNear(0.9986891375581588, KendallTauP(43, 12, &tiesX, &tiesY, LowerTail, kNormalMethod), 1e-12))
      << "less";
}

// ---- critical values by the normal approximation ------------------------------------------------

TEST(NormalApproximation, CriticalValuesAndIntervalsMatchR) {
  // Signed rank: m <- n*(n+1)/4; sd <- sqrt(n*(n+1)*(2*n+1)/24 - sum(t^3-t)/48);
  // c <- floor(min(max(qnorm(target, m, sd), 0), 2*m)); p <- pnorm(c, m, sd)
  // Rank sum: m <- n1*(N+1)/2; sd <- sqrt(((N^3-N)/12 - sum(t^3-t)/12)*n1*n2/(N*(N-1)));
  // c <- floor(qnorm(target, m, sd)) (not clamped); p <- pnorm(c, m, sd)
  struct Case {
    bool signedRank;
    int n1, n2;
    std::vector<int> ties;
    double target, c, p;
  } const cases[] = {
      {true, 30, 0, {}, 0.025, 137, 0.024749023013874882},
      {true, 40, 0, {3, 2}, 0.05, 287, 0.049127495398569067},
      {true, 3, 0, {}, 0.001, 0, 0.054404715020272838},  // clamped at the smallest sum
      {true, 10, 0, {}, 0.5, 27, 0.47967681702008175},
      {false, 20, 25, {}, 0.025, 374, 0.024743111297845656},
      {false, 16, 30, {4, 2, 2}, 0.005, 264, 0.0048824706553294971},
      {false, 2, 2, {}, 0.001, 1, 0.00097288684686957583},  // below the smallest rank sum 3
      {false, 25, 20, {}, 0.05, 502, 0.047713720932869061},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    TieList ties;
    for (int t : c.ties) ties.Add(t);
    double probability = c.target;
    const double critical = c.signedRank ? WilcoxonSignedRankCritical(probability, c.n1, &ties, 0, kNormalMethod)
                                         : MannWhitneyCritical(probability, c.n1, c.n2, &ties, 0, kNormalMethod);
    EXPECT_EQ(critical, c.c) << c.n1 << " " << c.target;
    EXPECT_TRUE(RelativelyNear(c.p, probability, 1e-12)) << "achieved";
  }

  // Intervals: positions c and M - (c + 1) on the scale of the Walsh averages (M = 465) or of
  // the differences (U = rank sum - 20 x 21 / 2, M = 500), non-coverage twice the achieved tail.
  const Interval walsh = WilcoxonSignedRankInterval(0.05, 30, TwoSided, kNormalMethod);
  EXPECT_EQ(walsh.lower, 137);
  EXPECT_EQ(walsh.upper, 465 - 138);
  EXPECT_TRUE(RelativelyNear(2 * 0.024749023013874882, walsh.alpha, 1e-12)) << "walsh";
  const Interval differences = MannWhitneyInterval(0.05, 25, 20, TwoSided, kNormalMethod);
  EXPECT_EQ(differences.lower, 374 - 210);
  EXPECT_EQ(differences.upper, 500 - (374 - 210 + 1));
  EXPECT_TRUE(RelativelyNear(2 * 0.024743111297845656, differences.alpha, 1e-12)) << "differences";
}

// ---- runs ----------------------------------------------------------------------------------------

TEST(ExactRuns, PValuesMatchAllArrangements) {
  for (int n1 = 1; n1 <= 9; ++n1) {
    for (int n2 = 1; n2 <= 9; ++n2) {
      const Enumerated e = RunsByArrangements(n1, n2);
      for (int runs = 1; runs <= n1 + n2; ++runs)
        for (int tails : kTails)
          EXPECT_NEAR(RunsTestP(runs, n1, n2, tails, kExactMethod), e.PValue(runs, tails),
                      1e-12 * e.PValue(runs, tails) + 1e-15)
              << n1 << "," << n2 << " runs " << runs << " tails " << tails;
    }
  }
  EXPECT_NEAR(RunsTestP(2, 2, 2, LowerTail, kExactMethod), 2.0 / 6, 1e-14);
  EXPECT_NEAR(RunsTestP(4, 2, 2, UpperTail, kExactMethod), 2.0 / 6, 1e-14);
}

TEST(ExactRuns, TwoSidedValueUsesBothTailsThatIncludeTheObservedRuns) {
  // 3 and 9 items: the distribution of runs is skewed. At R = 6, above the mean 5.5, both
  // P(R <= 6) = 82/110 and P(R >= 6) = 56/110 exceed one half, so the two-sided value is 1
  // (doubling P(R <= 5) instead would give 108/110).
  const Enumerated e = RunsByArrangements(3, 9);
  EXPECT_NEAR(e.AtLeast(6), 56.0 / 110, 1e-15);
  EXPECT_EQ(RunsTestP(6, 3, 9, TwoSided, kExactMethod), 1.0);
  // At R = 5, below the mean: P(R <= 5) = 54/110 is the smaller tail.
  EXPECT_NEAR(RunsTestP(5, 3, 9, TwoSided, kExactMethod), 108.0 / 110, 1e-12);
}

TEST(ExactRuns, AnAbsentCategoryGivesMissing) {
  for (int method : {kExactMethod, kNormalMethod}) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(IsMissing(RunsTestP(1, 0, 7, TwoSided, method)));
    EXPECT_TRUE(IsMissing(RunsTestP(1, 7, 0, UpperTail, method)));
    EXPECT_TRUE(IsMissing(RunsTestP(0, 0, 0, LowerTail, method)));
  }
}

TEST(ExactRuns, NormalApproximationMatchesR) {
  // f <- 2*n1*n2; N <- n1+n2; sd <- sqrt(f*(f-N)/(N^2*(N-1))); mu <- f/N + 1
  // n1 = 20, n2 = 30, R = 18 (below the mean 25): pnorm((18 + 0.5 - mu)/sd)
  EXPECT_TRUE(RelativelyNear(0.026396602498796641, RunsTestP(18, 20, 30, LowerTail, kNormalMethod), 1e-12))
      << "lower";
  // R = 32 (above): pnorm((32 - 0.5 - mu)/sd, lower.tail = FALSE)
  EXPECT_TRUE(RelativelyNear(0.026396602498796641, RunsTestP(32, 20, 30, UpperTail, kNormalMethod), 1e-12))
      << "upper";
  // two-sided at R = 32: 2 * pnorm((32 - 0.5 - mu)/sd, lower.tail = FALSE)
  EXPECT_TRUE(RelativelyNear(0.052793204997593282, RunsTestP(32, 20, 30, TwoSided, kNormalMethod), 1e-12)) << "two";
}

// ---- bad input -----------------------------------------------------------------------------------

TEST(ExactBadInput, MissingAndExtremeArgumentsGiveMissingOrAProbability) {
  const double nan = theMissingValue;
  const double inf = HUGE_VAL;
  auto isProbabilityOrMissing = [](double p) { return IsMissing(p) || (p >= 0.0 && p <= 1.0); };
  for (int method : {kExactMethod, kNormalMethod}) {
    for (int tails : kTails) {
      SCOPED_TRACE(::testing::Message() << "method " << method << " tails " << tails);
      EXPECT_TRUE(IsMissing(WilcoxonSignedRankP(nan, 10, nullptr, tails, method)));
      EXPECT_TRUE(IsMissing(MannWhitneyP(nan, 5, 5, nullptr, tails, method)));
      EXPECT_TRUE(IsMissing(MannWhitneyP(20, nan, 5, nullptr, tails, method)));
      EXPECT_TRUE(IsMissing(KendallTauP(nan, 5, nullptr, nullptr, tails, method)));
      EXPECT_TRUE(IsMissing(WilcoxonSignedRankP(3, 0, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(WilcoxonSignedRankP(inf, 10, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(WilcoxonSignedRankP(1e300, 25, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(MannWhitneyP(-1e300, 15, 15, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(KendallTauP(1e300, 18, nullptr, nullptr, tails, method)));
      // The largest sizes a worksheet holds: the exact methods decline, nothing hangs.
      EXPECT_TRUE(isProbabilityOrMissing(WilcoxonSignedRankP(1e9, 65536, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(MannWhitneyP(1e9, 32768, 32768, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(KendallTauP(0, 65536, nullptr, nullptr, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(RunsTestP(32768, 32768, 32768, tails, method)));
      EXPECT_TRUE(isProbabilityOrMissing(RunsTestP(2147483647, 2147483647, 2147483647, tails, method)));
    }
    double probability = nan;
    EXPECT_TRUE(IsMissing(WilcoxonSignedRankCritical(probability, 10, nullptr, 0, method)));
    probability = nan;
    EXPECT_TRUE(IsMissing(MannWhitneyCritical(probability, 5, 5, nullptr, 0, method)));
    EXPECT_TRUE(IsMissing(WilcoxonSignedRankInterval(0.05, 0, TwoSided, method).lower));
    EXPECT_TRUE(IsMissing(MannWhitneyInterval(0.05, 0, 3, TwoSided, method).upper));
  }
  EXPECT_TRUE(IsMissing(SignedRankExactP(3, 26)));
  EXPECT_TRUE(IsMissing(SignedRankExactP(3, 0)));
}
