// Runs, sign and Wilcoxon signed-ranks tests on datasets found on simulated sheets, against
// R; the Walsh averages' order statistics against the formed averages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/categories.h"
#include "data/derived.h"
#include "data/value.h"
#include "numerics/exact.h"
#include "stats_support.h"
#include "stats/descriptives.h"
#include "stats/runs_sign_wilcoxon.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

constexpr double kInf = std::numeric_limits<double>::infinity();

enum : int32_t {
  kData = 5008,
  kVariable1 = 5011,
  kVariable2 = 5012,
  kHypothesis = 5024,
  kLevel = 5025,
};

using Rows = std::vector<std::vector<std::string>>;

// Repeated measures "Score - Before" and "Score - After" of x and y (integers, so that the
// rounded differences are R's).
Rows Pairs(const std::vector<double>& x, const std::vector<double>& y) {
  Rows rows = {{"Score", "Score"}, {"Before", "After"}};
  for (size_t i = 0; i < x.size(); ++i) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%g", x[i]);
    std::snprintf(b, sizeof b, "%g", y[i]);
    rows.push_back({a, IsMissing(y[i]) ? "" : b});
  }
  return rows;
}

// x and x - d of the exact cases: d = c(3, -1, 4, 6, -2, 8, 5, 10, -7, 9)
const std::vector<double> kX = {20, 25, 31, 28, 22, 35, 27, 40, 19, 33};
const std::vector<double> kY = {17, 26, 27, 22, 24, 27, 22, 30, 26, 24};

class PairedTest : public StatsTest {
 protected:
  void RunPaired(int32_t command, const std::vector<double>& x, const std::vector<double>& y, int32_t tails,
                 double level, int32_t expectedCode = 0) {
    Dataset(Pairs(x, y), true);
    Create(command);
    Choose(kVariable1, {Var("Score - Before")});
    Choose(kVariable2, {Var("Score - After")});
    Long(kHypothesis, tails);
    if (IsMissing(level)) {
      Clear(kLevel);
    } else {
      Number(kLevel, level);
    }
    stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, expectedCode) << raised.text;
    message = raised.text;
  }
  std::string message;
};

struct Expected {
  int32_t tails;
  double level;
  double statistic, p, estimate, lower, upper;
};

TEST_F(PairedTest, WilcoxonExactWithoutTiesAgainstR) {
  // r <- wilcox.test(x, y, paired = TRUE, exact = TRUE, conf.int = TRUE, alternative = alt, conf.level = l)
  const Expected cases[] = {
      {0, 95, 45, 0.083984375, 4, -1, 7.5},    {0, 90, 45, 0.083984375, 4, 0.5, 7},
      {1, 95, 45, 0.9677734375, 4, -kInf, 7},  {1, 90, 45, 0.9677734375, 4, -kInf, 6.5},
      {2, 95, 45, 0.0419921875, 4, 0.5, kInf}, {2, 90, 45, 0.0419921875, 4, 1, kInf},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails << " level " << c.level);
    RunPaired(1042, kX, kY, c.tails, c.level);
    auto* w = static_cast<WilcoxonSignedRanksTest*>(test.Get());
    EXPECT_EQ(w->w, c.statistic);
    EXPECT_TRUE(Near(w->p.p, c.p, 1e-12));
    EXPECT_EQ(w->p.GetMethod(), kMethodExact);
    EXPECT_EQ(w->difference, c.estimate);
    EXPECT_EQ(w->ci.Lower(), c.lower);
    EXPECT_EQ(w->ci.Upper(), c.upper);
    EXPECT_EQ(w->table.n[0], 7);
    EXPECT_EQ(w->table.n[1], 3);
    EXPECT_EQ(w->table.rankSums[0] + w->table.rankSums[1], 55);
  }
}

TEST_F(PairedTest, WilcoxonNormalWithTiesAgainstR) {
  // d2 <- c(3,-1,4,6,-2,8,5,10,-7,9,3,2,-4,6,1,7,-3,11,12,5,4,-6,8,9,2,13,-5,14,3,6); x2 <- 50 + 1:30
  // r <- wilcox.test(x2, x2 - d2, paired = TRUE, exact = FALSE, correct = FALSE, alternative = alt)
  const std::vector<double> d = {3, -1, 4,  6,  -2, 8, 5,  10, -7, 9, 3,  2,  -4, 6, 1,
                                 7, -3, 11, 12, 5,  4, -6, 8,  9,  2, 13, -5, 14, 3, 6};
  std::vector<double> x, y;
  for (size_t i = 0; i < d.size(); ++i) {
    x.push_back(51 + double(i));
    y.push_back(x.back() - d[i]);
  }
  const Expected cases[] = {{0, 95, 389, 0.0012729312318185272, 0, 0, 0},
                            {1, 95, 389, 0.99936353438409076, 0, 0, 0},
                            {2, 95, 389, 0.0006364656159092636, 0, 0, 0}};
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails);
    RunPaired(1042, x, y, c.tails, c.level);
    auto* w = static_cast<WilcoxonSignedRanksTest*>(test.Get());
    EXPECT_EQ(w->w, c.statistic);
    EXPECT_TRUE(Near(w->p.p, c.p, 1e-9));
    EXPECT_EQ(w->p.GetMethod(), kMethodNormal);
    EXPECT_TRUE(w->p.flags & P::kTiesCorrected);
  }
}

TEST_F(PairedTest, WilcoxonExactWithTiesAndAZeroFollowsThePsignrankRule) {
  // d <- c(3, -1, 4, 3, -2, 6, 5, 1, -3, 7, 0): mid-ranks of |d| without the zero give
  // W = 45.5 over n = 10; exact p of the fractional W taken toward the mean:
  // psignrank(ceiling(W), 10), psignrank(floor(W) - 1, 10, lower.tail = FALSE), and twice the
  // smaller, at most 1 (R's wilcox.test falls back to the normal approximation with ties)
  const std::vector<double> x = {13, 9, 14, 13, 8, 16, 15, 11, 7, 17, 10};
  const std::vector<double> y = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  struct Case {
    int32_t tails;
    double p;
  } const cases[] = {{0, 0.083984375}, {1, 0.9755859375}, {2, 0.0419921875}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tails);
    RunPaired(1042, x, y, c.tails, 95);
    auto* w = static_cast<WilcoxonSignedRanksTest*>(test.Get());
    EXPECT_EQ(w->w, 45.5);
    EXPECT_EQ(w->n.n, 11);
    EXPECT_EQ(w->table.zeroCount, 1);
    EXPECT_EQ(w->p.GetMethod(), kMethodExact);
    EXPECT_TRUE(Near(w->p.p, c.p, 1e-12));
    // The exact method notes the share of tied values (5 of the 10 ranked), not a correction.
    EXPECT_FALSE(w->p.flags & P::kTiesCorrected);
    EXPECT_FLOAT_EQ(w->p.tiesPercent, 50);
  }
}

// The estimate and limits equal, bit for bit, the empirical median and the positions of
// the formed, sorted Walsh averages, with ties, zeros, one-sided and at the smallest n.
TEST_F(PairedTest, WilcoxonEstimateAndLimitsAreThoseOfTheFormedWalshAverages) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int32_t tails;
    double level;
  } cases[] = {
      {"ties and zeros", {5, 7, 9, 4, 6, 8, 10, 3, 5, 6, 7}, {3, 7, 8, 6, 4, 8, 6, 4, 3, 9, 2}, 0, 95},
      {"one-sided", {5, 7, 9, 4, 6, 8, 10, 3, 5, 6, 7}, {3, 7, 8, 6, 4, 8, 6, 4, 3, 9, 2}, 2, 90},
      {"n = 5 at 95%: the extreme averages", {5, 9, 2, 8, 4}, {3, 4, 3, 1, 6}, 0, 95},
      {"normal method, 27 pairs", {}, {}, 0, 95},
  };
  std::mt19937 random(7);
  for (int i = 0; i < 27; ++i) {
    cases[3].x.push_back(double(random() % 20));
    cases[3].y.push_back(double(random() % 20));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunPaired(1042, c.x, c.y, c.tails, c.level);
    auto* w = static_cast<WilcoxonSignedRanksTest*>(test.Get());
    CRefPtr<Variable> d, walsh;
    MakeDifference(d, w->variable1, w->variable2, DifferencePlain, nullptr);
    MakePairwise(walsh, WalshAverage, d, d, PairFromSame);
    Descriptives* descriptives = ContinuousDescriptivesFor(walsh, kDescCounts);
    const double median = descriptives->Percentile(50, 0, 0);
    Interval interval = WilcoxonSignedRankInterval(1 - float(c.level) * 0.01f, w->n.n, c.tails, w->p.GetMethod());
    CI::PositionsToValues(walsh, interval);
    EXPECT_EQ(std::bit_cast<uint64_t>(w->difference), std::bit_cast<uint64_t>(median));
    EXPECT_EQ(std::bit_cast<uint64_t>(w->ci.Lower()), std::bit_cast<uint64_t>(interval.lower));
    EXPECT_EQ(std::bit_cast<uint64_t>(w->ci.Upper()), std::bit_cast<uint64_t>(interval.upper));
    if (c.x.size() == 5) {
      // 2 x 1/32 is the smallest two-sided non-coverage: the achieved level labels it
      EXPECT_EQ(w->ci.Lower(), -2);  // the smallest average of d = 2, 5, -1, 7, -2
      EXPECT_EQ(w->ci.Upper(), 7);
      EXPECT_TRUE(Near(w->ci.level, 93.75, 1e-6));
    }
  }
}

TEST(WalshOrderStatistic, EveryPositionEqualsTheFormedAverages) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 1 + int(random() % 14);
    std::vector<double> d;
    for (int i = 0; i < n; ++i) d.push_back(double(int(random() % 7) - 3) * (trial % 2 ? 0.1 : 1));  // ties, zeros
    std::sort(d.begin(), d.end());
    std::vector<double> formed;
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) formed.push_back(WalshAverage(d[size_t(i)], d[size_t(j)]));
    std::sort(formed.begin(), formed.end());
    for (size_t k = 0; k < formed.size(); ++k) {
      ASSERT_EQ(WalshOrderStatistic(d.data(), n, int64_t(k)), formed[k]) << "n " << n << " k " << k;
    }
  }
}

TEST_F(PairedTest, SignTestAgainstRWithTheIntervalOverTheSortedDifferences) {
  // npos <- 7; nneg <- 3; binom.test(7, 10, alternative = alt)$p.value
  // sort(d) = -7 -2 -1 3 4 5 6 8 9 10; k <- qbinom(0.025, 10, 0.5) = 2: limits sort(d)[2], sort(d)[9]
  // = -2, 9 at the achieved level 1 - 2 * pbinom(1, 10, 0.5) = 0.978515625; median(d) = 4.5
  const Expected cases[] = {
      {0, 95, 7, 0.34375000000000011, 4.5, -2, 9},
      {1, 95, 7, 0.9453125, 4.5, -kInf, 0},
      {2, 95, 7, 0.17187500000000006, 4.5, 0, kInf},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails);
    RunPaired(1041, kX, kY, c.tails, c.level);
    auto* s = static_cast<SignTest*>(test.Get());
    EXPECT_EQ(s->sign, 7);
    EXPECT_TRUE(Near(s->p.p, c.p, 1e-12));
    EXPECT_EQ(s->difference, c.estimate);
    if (c.tails == 0) {
      // Positions 1 and 8 of the differences in row order would give -1 and -7.
      EXPECT_EQ(s->ci.Lower(), c.lower);
      EXPECT_EQ(s->ci.Upper(), c.upper);
      EXPECT_TRUE(Near(s->ci.level, 97.8515625, 1e-6));
    } else {
      EXPECT_EQ(c.tails == 1 ? s->ci.Lower() : s->ci.Upper(), c.tails == 1 ? -kInf : kInf);
    }
  }
}

TEST_F(PairedTest, SignTestOneSidedIntervalStopsAtTheSampleEndOnEitherSide) {
  // Five differences at 97.5%: no order statistic leaves out only 2.5% on the closed side, so
  // the limit is the extreme difference, at the level 1 - pbinom(0, 5, 0.5) = 0.96875.
  const std::vector<double> d = {17.6, 29.4, 6.5, 19.9, 10.9};
  std::vector<double> negated, zeros(d.size(), 0.0);
  for (double x : d) negated.push_back(-x);
  RunPaired(1041, negated, zeros, 1, 97.5);
  auto* s = static_cast<SignTest*>(test.Get());
  EXPECT_EQ(s->ci.Lower(), -kInf);
  EXPECT_EQ(s->ci.Upper(), -6.5);
  EXPECT_TRUE(Near(s->ci.level, 96.875, 1e-6));
  RunPaired(1041, d, zeros, 2, 97.5);
  s = static_cast<SignTest*>(test.Get());
  EXPECT_EQ(s->ci.Lower(), 6.5);
  EXPECT_EQ(s->ci.Upper(), kInf);
  EXPECT_TRUE(Near(s->ci.level, 96.875, 1e-6));
}

TEST_F(PairedTest, SignTestCountsZerosApart) {
  // d = 2, 0, -1, 3: binom.test(2, 3)$p.value = 1
  RunPaired(1041, {5, 4, 3, 7}, {3, 4, 4, 4}, 0, 95);
  auto* s = static_cast<SignTest*>(test.Get());
  EXPECT_EQ(s->table.n[0], 2);
  EXPECT_EQ(s->table.n[1], 1);
  EXPECT_EQ(s->table.zeroCount, 1);
  EXPECT_EQ(s->n.n, 4);
  EXPECT_EQ(s->p.p, 1);
}

// The two count rows of both paired tables are named by the sign of variable 1 - variable 2,
// above the row of zero differences: d = 2, 0, -1, 3 has 2 positive and 1 negative.
TEST_F(PairedTest, CountRowsAreNamedPositiveAndNegative) {
  for (const int32_t command : {1041, 1042}) {
    SCOPED_TRACE(command);
    RunPaired(command, {5, 4, 3, 7}, {3, 4, 4, 4}, 0, 95);
    auto* table = command == 1041 ? static_cast<TableNs*>(&static_cast<SignTest*>(test.Get())->table)
                                  : static_cast<TableNs*>(&static_cast<WilcoxonSignedRanksTest*>(test.Get())->table);
    ASSERT_EQ(table->rowNames.GetSize(), 2);
    EXPECT_STREQ(table->rowNames[0], "Positive");
    EXPECT_STREQ(table->rowNames[1], "Negative");
    EXPECT_EQ(table->n[0], 2);
    EXPECT_EQ(table->n[1], 1);
    EXPECT_EQ(table->zeroCount, 1);
  }
}

TEST_F(PairedTest, BadInput) {
  {
    SCOPED_TRACE("all differences zero");
    RunPaired(1042, {1, 2, 3}, {1, 2, 3}, 0, 95, 144);
    EXPECT_EQ(message, "Test cannot be computed.  Difference of Before, After is zero.");
    RunPaired(1041, {1, 2, 3}, {1, 2, 3}, 0, 95, 144);
  }
  {
    SCOPED_TRACE("too few observations");
    RunPaired(1042, {1, 2}, {3, theMissingValue}, 0, 95, 6030);
  }
  {
    SCOPED_TRACE("sign interval: no order statistic reaches the level");
    RunPaired(1041, {5, 9, 2, 8}, {3, 4, 3, 1}, 0, 95);
    auto* s = static_cast<SignTest*>(test.Get());
    EXPECT_TRUE(IsMissing(s->ci.Lower()));
    EXPECT_TRUE(IsMissing(s->ci.Upper()));
  }
  {
    SCOPED_TRACE("Wilcoxon without a level: no estimate, no interval");
    RunPaired(1042, kX, kY, 0, theMissingValue);
    auto* w = static_cast<WilcoxonSignedRanksTest*>(test.Get());
    EXPECT_TRUE(IsMissing(w->difference));
    EXPECT_TRUE(IsMissing(w->ci.Lower()));
    EXPECT_EQ(w->w, 45);
  }
}

class RunsTestFixture : public StatsTest {};

TEST_F(RunsTestFixture, RunsByFormula) {
  // A A B A B B: 4 runs, na = nb = 3. Exact: P(R <= 4) = 1 - P(R >= 5) with P(R = 5) = 4/20,
  // P(R = 6) = 2/20: 0.7; P(R >= 4) = 1 - P(R <= 3) = 1 - (2 + 4)/20 = 0.7; two-sided min(1, 2 x 0.7) = 1
  struct Case {
    int32_t tails;
    double p;
  } cases[] = {{0, 1.0}, {1, 0.7}, {2, 0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tails);
    Dataset({{"Coin"}, {"A"}, {"A"}, {"B"}, {"A"}, {"B"}, {"B"}});
    SetType("Coin", TypeNominal);
    Create(1040);
    Choose(kData, {Var("Coin")});
    Long(kHypothesis, c.tails);
    ASSERT_EQ(Run().code, 0);
    auto* r = static_cast<RunsTest*>(test.Get());
    EXPECT_EQ(r->runs, 4);
    EXPECT_EQ(r->table.n[0], 3);
    EXPECT_EQ(r->table.n[1], 3);
    EXPECT_STREQ(r->table.rowNames[0], "A");
    EXPECT_STREQ(r->table.rowNames[1], "B");
    EXPECT_EQ(r->p.GetMethod(), kMethodExact);
    EXPECT_TRUE(Near(r->p.p, c.p, 1e-12));
  }
}

TEST_F(RunsTestFixture, ThirtyOfEachTakeTheNormalApproximation) {
  // H H T T repeated 15 times: 30 runs, na = nb = 30, n = 60. mean 2 na nb / n + 1 = 31,
  // s <- sqrt(2 na nb (2 na nb - n) / (n^2 (n - 1))); z <- (30 + 0.5 - 31)/s;
  // 2 * pnorm(z), pnorm(z), pnorm(z, lower.tail = FALSE)
  struct Case {
    int32_t tails;
    double p;
  } const cases[] = {{0, 0.89640217002144984}, {1, 0.44820108501072492}, {2, 0.55179891498927514}};
  Rows rows = {{"Coin"}};
  for (int i = 0; i < 60; ++i) rows.push_back({i % 4 < 2 ? "H" : "T"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tails);
    Dataset(rows);
    SetType("Coin", TypeNominal);
    Create(1040);
    Choose(kData, {Var("Coin")});
    Long(kHypothesis, c.tails);
    ASSERT_EQ(Run().code, 0);
    auto* r = static_cast<RunsTest*>(test.Get());
    EXPECT_EQ(r->runs, 30);
    EXPECT_EQ(r->p.GetMethod(), kMethodNormal);
    EXPECT_TRUE(Near(r->p.p, c.p, 1e-12));
  }
}

// A category of the variable that no row holds (the user's, kept in its record): Calculate
// counts one run, names the empty row by that category and gives no p.
TEST_F(RunsTestFixture, OneCategoryPresentGivesNoPAndNamesTheOtherRow) {
  Dataset({{"Coin"}, {"H"}, {"H"}, {"H"}, {"H"}});
  SetType("Coin", TypeNominal);
  Var("Coin")->GetCategories()->Add(new Category("T", false, Category::ValueNone, 0.0, false), true);
  CRefPtr<RunsTest> r = new RunsTest;
  r->variable = Var("Coin");
  r->Update(kRequestAll);
  EXPECT_EQ(r->runs, 1);
  EXPECT_EQ(r->table.n[0], 4);
  EXPECT_EQ(r->table.n[1], 0);
  EXPECT_STREQ(r->table.rowNames[0], "H");
  EXPECT_STREQ(r->table.rowNames[1], "T");
  EXPECT_TRUE(IsMissing(r->p.p));
}

}  // namespace
