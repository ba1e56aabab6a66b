// The distribution layer against frozen R values: p-values of the continuous distributions to
// about 1e-13, quantiles found by search to about 1e-8, the exact binomial and hypergeometric
// p-values, intervals, and the handling of missing and out-of-range input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "relative_near.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

// |actual - expected| within tol relative to expected (absolute below 1e-300).

struct ContinuousCase {
  double a, b, c;       // statistic and parameters
  double lower, upper;  // R's lower and upper tail
};

TEST(DistributionLayer, TailProbabilityFollowsTheTailsCode) {
  EXPECT_DOUBLE_EQ(TailProbability(0.3, TwoSided), 0.6);
  EXPECT_DOUBLE_EQ(TailProbability(0.7, TwoSided), 0.6);
  EXPECT_DOUBLE_EQ(TailProbability(0.3, UpperTail), 0.7);
  EXPECT_DOUBLE_EQ(TailProbability(0.3, LowerTail), 0.3);
  EXPECT_EQ(TailProbability(0.5, TwoSided), 1.0);
  EXPECT_TRUE(IsMissing(TailProbability(theMissingValue, TwoSided)));
}

TEST(DistributionLayer, NormalMatchesR) {
  const ContinuousCase cases[] = {
      {1.96, 0, 1, 0.97500210485177963, 0.024997895148220428},  // pnorm(1.96); pnorm(1.96, lower=FALSE)
      {-3, 1, 2, 0.022750131948179212, 0.97724986805182079},    // pnorm(-3, 1, 2)
      {10, 0, 1, 1, 7.6198530241605269e-24},                    // pnorm(10, lower=FALSE)
      {0.5, 0.5, 3, 0.5, 0.5},                                  // pnorm(0.5, 0.5, 3)
  };
  for (const ContinuousCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.lower, NormalP(c.a, c.b, c.c, LowerTail), 1e-13));
    EXPECT_TRUE(RelativelyNear(c.upper, NormalP(c.a, c.b, c.c, UpperTail), 1e-13));
    EXPECT_TRUE(
        RelativelyNear(std::min(1.0, 2 * std::min(c.lower, c.upper)), NormalP(c.a, c.b, c.c, TwoSided), 1e-13));
  }
  EXPECT_NEAR(NormalP(-38, 0, 1, LowerTail), 0.0, 1e-300);  // pnorm(-38) underflows to 0

  // Quantiles: qnorm(p).
  EXPECT_NEAR(NormalQuantile(0.975, 0, 1, LowerTail), 1.9599639845400536, 1e-12);
  EXPECT_NEAR(NormalQuantile(1e-10, 0, 1, LowerTail), -6.3613409024040557, 1e-11);
  EXPECT_NEAR(NormalQuantile(0.999999, 0, 1, LowerTail), 4.7534243088170891, 1e-11);
  EXPECT_NEAR(NormalQuantile(0.9, 10, 2, LowerTail), 12.563103131089202, 1e-11);  // qnorm(0.9, 10, 2)
  EXPECT_NEAR(NormalQuantile(0.5, 0, 1, LowerTail), 0.0, 1e-15);
  // Tails: two-sided gives the lower critical point, upper tail the point above which p lies.
  EXPECT_NEAR(NormalQuantile(0.05, 0, 1, TwoSided), -1.9599639845400536, 1e-12);
  EXPECT_NEAR(NormalQuantile(0.05, 0, 1, UpperTail), 1.6448536269514726, 1e-12);  // -qnorm(0.05)

  EXPECT_NEAR(NormalDensity(1, 0, 1), 0.24197072451914337, 1e-13);  // dnorm(1)
  EXPECT_NEAR(NormalDensity(3, 1, 2), 0.12098536225957168, 1e-13);  // dnorm(3, 1, 2)

  const Interval two = NormalInterval(0.05, 10, 2, TwoSided);
  EXPECT_EQ(two.alpha, 0.05);
  EXPECT_NEAR(two.lower, 10 - 2 * 1.9599639845400536, 1e-11);
  EXPECT_NEAR(two.upper, 10 + 2 * 1.9599639845400536, 1e-11);
  const Interval openBelow = NormalInterval(0.05, 10, 2, LowerTail);
  EXPECT_EQ(openBelow.lower, -inf);
  EXPECT_NEAR(openBelow.upper, 10 + 2 * 1.6448536269514726, 1e-11);
  const Interval openAbove = NormalInterval(0.05, 10, 2, UpperTail);
  EXPECT_NEAR(openAbove.lower, 10 - 2 * 1.6448536269514726, 1e-11);
  EXPECT_EQ(openAbove.upper, inf);
}

TEST(DistributionLayer, StudentTMatchesR) {
  const ContinuousCase cases[] = {
      {2.228, 10, 0, 0.97499411409144432, 0.025005885908555663},  // pt(2.228, 10)
      {-1.5, 7.5, 0, 0.087240285293232078, 0.91275971470676787},  // pt(-1.5, 7.5)
      {0.3, 1, 0, 0.59277357907774231, 0.40722642092225769},      // pt(0.3, 1)
      {40, 3, 0, 0.9999828096596054, 1.719034039457927e-05},      // pt(40, 3, lower=FALSE)
      {-2, 1e6, 0, 0.022750266925659592, 0.97724973307434038},    // pt(-2, 1e6)
      {1.7, 0.5, 0, 0.75993243504211516, 0.24006756495788481},    // pt(1.7, 0.5)
  };
  for (const ContinuousCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.lower, StudentTP(c.a, c.b, LowerTail), 1e-13));
    EXPECT_TRUE(RelativelyNear(c.upper, StudentTP(c.a, c.b, UpperTail), 1e-13));
    EXPECT_TRUE(RelativelyNear(std::min(1.0, 2 * std::min(c.lower, c.upper)), StudentTP(c.a, c.b, TwoSided), 1e-13));
  }
  struct QuantileCase {
    double p, df, t;
  } const quantiles[] = {
      {0.975, 10, 2.2281388519862739},   // qt(0.975, 10)
      {0.05, 7.5, -1.8757474792112878},  // qt(0.05, 7.5)
      {0.999, 2, 22.327124770119866},    // qt(0.999, 2)
      {1e-8, 30, -7.5565346518854017},   // qt(1e-8, 30)
      {0.6, 1, 0.32491969623290634},     // qt(0.6, 1)
  };
  for (const QuantileCase& c : quantiles) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(quantiles)));
    EXPECT_TRUE(RelativelyNear(c.t, StudentTQuantile(c.p, c.df, LowerTail), 1e-8));
  }
  // Very heavy tails: qt(0.05, 0.01) is -5.020454e98; qt(0.05, 0.001) is -Inf in R, beyond
  // what the search can reach, so no value rather than a wrong one.
  EXPECT_TRUE(RelativelyNear(-5.020454e98, StudentTQuantile(0.05, 0.01, LowerTail), 1e-6));
  EXPECT_TRUE(IsMissing(StudentTQuantile(0.05, 0.001, LowerTail)));
  EXPECT_EQ(StudentTP(1e200, 3, UpperTail), 0.0);  // t^2 overflows; pt(1e200, 3, lower=FALSE) ~ 1e-600
  EXPECT_TRUE(RelativelyNear(2.2281388519862739, StudentTQuantile(0.025, 10, UpperTail), 1e-8));
  EXPECT_TRUE(RelativelyNear(-2.2281388519862739, StudentTQuantile(0.05, 10, TwoSided), 1e-8));

  const Interval iv = StudentTInterval(0.05, 3, 0.5, 5, TwoSided);
  EXPECT_EQ(iv.alpha, 0.05);
  EXPECT_NEAR(iv.lower, 3 - 0.5 * 2.5705818356363137, 1e-8);  // qt(0.975, 5)
  EXPECT_NEAR(iv.upper, 3 + 0.5 * 2.5705818356363137, 1e-8);
  // A nearly zero standard error leaves the finite limits missing and the open side open.
  const Interval zero = StudentTInterval(0.05, 3, 1e-15, 5, TwoSided);
  EXPECT_TRUE(IsMissing(zero.lower) && IsMissing(zero.upper));
  const Interval zeroOpen = StudentTInterval(0.05, 3, 1e-15, 5, LowerTail);
  EXPECT_EQ(zeroOpen.lower, -inf);
  EXPECT_TRUE(IsMissing(zeroOpen.upper));
}

TEST(DistributionLayer, ChiSquareAndFMatchR) {
  const ContinuousCase chi[] = {
      {3.841, 1, 0, 0.94998631623604313, 0.050013683763956873},  // pchisq(3.841, 1)
      {0.5, 3, 0, 0.081108588345324154, 0.91889141165467592},    // pchisq(0.5, 3)
      {100, 10, 0, 1, 5.4497019829205302e-17},                   // pchisq(100, 10, lower=FALSE)
      {12.5, 7.5, 0, 0.89368901484445185, 0.10631098515554814},  // pchisq(12.5, 7.5)
      {1e-3, 0.5, 0, 0.16495975076841282, 0.83504024923158726},  // pchisq(0.001, 0.5)
  };
  for (const ContinuousCase& c : chi) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(chi)));
    EXPECT_TRUE(RelativelyNear(c.lower, ChiSquareP(c.a, c.b, LowerTail), 1e-13));
    EXPECT_TRUE(RelativelyNear(c.upper, ChiSquareP(c.a, c.b, UpperTail), 1e-13));
  }
  EXPECT_EQ(ChiSquareP(0, 3, UpperTail), 1.0);

  const ContinuousCase f[] = {
      {3.5, 2, 10, 0.92957037222762573, 0.07042962777237427},     // pf(3.5, 2, 10)
      {0.3, 5, 7, 0.10184423567211529, 0.89815576432788469},      // pf(0.3, 5, 7)
      {50, 3, 40, 0.99999999999986555, 1.3443392666414127e-13},   // pf(50, 3, 40, lower=FALSE)
      {1.2, 1.5, 2.5, 0.59324747588108506, 0.40675252411891494},  // pf(1.2, 1.5, 2.5)
  };
  for (const ContinuousCase& c : f) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(f)));
    EXPECT_TRUE(RelativelyNear(c.lower, FisherFP(c.a, c.b, c.c, LowerTail), 1e-13));
    EXPECT_TRUE(RelativelyNear(c.upper, FisherFP(c.a, c.b, c.c, UpperTail), 1e-13));
  }
  struct QuantileCase {
    double p, df1, df2, f;
  } const quantiles[] = {
      {0.95, 2, 10, 4.1028210151304005},   // qf(0.95, 2, 10)
      {0.975, 5, 7, 5.2852368515042771},   // qf(0.975, 5, 7)
      {0.025, 7, 5, 0.18920627932036416},  // qf(0.025, 7, 5)
      {0.99, 1, 100, 6.8953010305780271},  // qf(0.99, 1, 100)
  };
  for (const QuantileCase& c : quantiles) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(quantiles)));
    EXPECT_TRUE(RelativelyNear(c.f, FisherFQuantile(c.p, c.df1, c.df2, LowerTail), 1e-8));
  }

  // Ratio 2 with df 5 and 7: [2 / qf(0.975, 5, 7), 2 qf(0.975, 7, 5)].
  const Interval iv = VarianceRatioInterval(0.05, 2, 5, 7, TwoSided);
  EXPECT_TRUE(RelativelyNear(2 / 5.2852368515042771, iv.lower, 1e-8));
  EXPECT_TRUE(RelativelyNear(2 * 6.8530756285766525, iv.upper, 1e-8));  // qf(0.975, 7, 5)
  EXPECT_EQ(VarianceRatioInterval(0.05, 2, 5, 7, LowerTail).lower, 0.0);
  EXPECT_EQ(VarianceRatioInterval(0.05, 2, 5, 7, UpperTail).upper, inf);
}

TEST(DistributionLayer, CorrelationMatchesR) {
  // t <- r*sqrt((n-2)/(1-r^2)); pt(t, n-2); interval tanh(atanh(r) -/+ qnorm(0.975)/sqrt(n-3)),
  // one-sided lower tanh(atanh(r) - qnorm(0.95)/sqrt(n-3)).
  struct Case {
    double r;
    int n;
    double lower, upper, ciLow, ciHigh, oneSidedLow;
  } const cases[] = {
      {0.5, 10, 0.929443359375, 0.070556640625000014, -0.18918387068441575, 0.85915348520929535,
       -0.072263905244576002},
      {-0.9, 5, 0.018693036734249314, 0.98130696326575073, -0.99343751596875207, -0.086101940238477878,
       -0.98977166425419449},
      {0.1, 100, 0.83889131848469023, 0.16110868151530983, -0.098349887662959393, 0.29070808421246236,
       -0.066575610798439072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.lower, CorrelationP(c.r, c.n, LowerTail), 1e-12));
    EXPECT_TRUE(RelativelyNear(c.upper, CorrelationP(c.r, c.n, UpperTail), 1e-12));
    const Interval two = CorrelationInterval(0.05, c.r, c.n, TwoSided);
    EXPECT_EQ(two.alpha, 0.05);
    EXPECT_NEAR(two.lower, c.ciLow, 1e-10);
    EXPECT_NEAR(two.upper, c.ciHigh, 1e-10);
    const Interval above = CorrelationInterval(0.05, c.r, c.n, UpperTail);
    EXPECT_NEAR(above.lower, c.oneSidedLow, 1e-10);
    EXPECT_EQ(above.upper, 1.0);
    EXPECT_EQ(CorrelationInterval(0.05, c.r, c.n, LowerTail).lower, -1.0);
  }
  // Too few pairs, and the perfect correlations (the transform must not overflow to a NaN).
  const Interval three = CorrelationInterval(0.05, 0.5, 3, TwoSided);
  EXPECT_TRUE(IsMissing(three.lower) && IsMissing(three.upper));
  EXPECT_EQ(three.alpha, 0.05);
  const Interval minusOne = CorrelationInterval(0.05, -1, 10, TwoSided);
  EXPECT_EQ(minusOne.lower, -1.0);
  EXPECT_EQ(minusOne.upper, -1.0);
  const Interval plusOne = CorrelationInterval(0.05, 1, 10, TwoSided);
  EXPECT_EQ(plusOne.lower, 1.0);
  EXPECT_EQ(plusOne.upper, 1.0);
  EXPECT_EQ(CorrelationP(1, 10, UpperTail), 0.0);
  EXPECT_EQ(CorrelationP(1, 10, LowerTail), 1.0);
  EXPECT_TRUE(IsMissing(CorrelationP(0.5, 2, TwoSided)));
}

TEST(DistributionLayer, DiscreteTailPointMovesTheStatisticTowardItsTail) {
  struct Case {
    double statistic, mean, low;
    int tails, step;
    bool result;
    double moved, p;  // p only read when result is false
  } const cases[] = {
      {5, 5, 0, TwoSided, 1, false, 5, 0.5},           // at the mean
      {10.5, 10.5, 6, TwoSided, 1, false, 10.5, 0.5},  // mid-ranks at a fractional mean
      {1.5, 1.5, 1, TwoSided, 1, false, 1.5, 0.5},     // one value against one tied value
      {10.5, 10, 6, TwoSided, 1, false, 10.5, 0.5},    // the mean between its neighbours
      {8, 5, 0, TwoSided, 1, true, 7, 0},              // above the mean: P(X <= 7) -> P(X >= 8)
      {8, 5, 0, UpperTail, 1, true, 7, 0},
      {0, 5, 0, UpperTail, 1, false, 0, 0.0},  // the lowest value: upper tail 1
      {2, 5, 0, TwoSided, 1, true, 2, 0},
      {2.5, 5, 0, LowerTail, 1, true, 3, 0},  // fractional: toward the mean
      {12.5, 10.5, 6, TwoSided, 1, true, 11, 0},
      {4, 0, -6, UpperTail, 2, true, 2, 0},  // Kendall's S moves in steps of 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    double x = c.statistic, p = -1;
    EXPECT_EQ(DiscreteTailPoint(x, p, c.mean, c.low, 0, c.tails, c.step), c.result) << c.statistic;
    if (c.result)
      EXPECT_EQ(x, c.moved) << c.statistic;
    else
      EXPECT_EQ(p, c.p) << c.statistic;
  }
  double x = theMissingValue, p = 0;
  EXPECT_FALSE(DiscreteTailPoint(x, p, 5, 0, 10, TwoSided, 1));
  EXPECT_TRUE(IsMissing(TailProbability(p, TwoSided)));
}

TEST(DistributionLayer, BinomialPMatchesRWithBothTailsIncludingTheObservedCount) {
  // lo <- pbinom(x, n, p); up <- pbinom(x - 1, n, p, lower=FALSE); two-sided min(1, 2 min(lo, up)).
  struct Case {
    double n, x, pr, lower, upper, two;
  } const cases[] = {
      {10, 5, 0.5, 0.62304687499999989, 0.62304687499999989, 1},
      {20, 3, 0.3, 0.10708680450373097, 0.96451686770153133, 0.21417360900746193},
      {10, 0, 0.05, 0.59873693923837878, 1, 1},                    // binom.test(0, 10, 0.05): 1
      {10, 5, 0.48, 0.67117954604886665, 0.57295174387919479, 1},  // binom.test(5, 10, 0.48): 1
      {50, 40, 0.5, 0.99999719294995337, 1.19306658383778e-05, 2.3861331676755601e-05},
      {25, 7, 0.2, 0.8908772040049695, 0.21996466944793269, 0.43992933889586538},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.lower, BinomialP(c.n, c.x, c.pr, LowerTail), 1e-12));
    EXPECT_TRUE(RelativelyNear(c.upper, BinomialP(c.n, c.x, c.pr, UpperTail), 1e-12));
    EXPECT_TRUE(RelativelyNear(c.two, BinomialP(c.n, c.x, c.pr, TwoSided), 1e-12));
  }
  EXPECT_EQ(BinomialP(10, 5, 0.5, TwoSided), 1.0);
  EXPECT_EQ(BinomialP(10, 0, 0.3, UpperTail), 1.0);
  EXPECT_EQ(BinomialP(10, 10, 0.5, LowerTail), 1.0);
  EXPECT_DOUBLE_EQ(SignTestP(8, 10, UpperTail), 56.0 / 1024);
  EXPECT_DOUBLE_EQ(SignTestP(2, 10, LowerTail), 56.0 / 1024);
  EXPECT_DOUBLE_EQ(SignTestP(2, 10, TwoSided), 112.0 / 1024);
  EXPECT_EQ(SignTestP(0, 0, TwoSided), 1.0);
  EXPECT_TRUE(IsMissing(BinomialP(10, 3, 1.5, TwoSided)));
  EXPECT_TRUE(IsMissing(BinomialP(theMissingValue, 3, 0.5, TwoSided)));
}

TEST(DistributionLayer, BinomialQuantileUsesTheContinuousExtension) {
  // s with pbeta(1 - pr, n - s, s + 1) = p, by uniroot.
  EXPECT_TRUE(RelativelyNear(5.1696135915151906, BinomialQuantile(0.025, 20, 0.5, LowerTail), 1e-8));
  EXPECT_TRUE(RelativelyNear(13.830386408484808, BinomialQuantile(0.975, 20, 0.5, LowerTail), 1e-8));
  EXPECT_TRUE(RelativelyNear(13.830386408484808, BinomialQuantile(0.025, 20, 0.5, UpperTail), 1e-8));
  EXPECT_TRUE(RelativelyNear(2.7714645877671056, BinomialQuantile(0.1, 30, 0.2, LowerTail), 1e-8));
  // Five trials at 0.5: the median of the extension is exactly 2 (I(0.5; 3, 3) = 1/2).
  EXPECT_NEAR(BinomialQuantile(0.5, 5, 0.5, LowerTail), 2.0, 1e-8);
  // Fewer than five trials: the search cannot start, the result is missing.
  EXPECT_TRUE(IsMissing(BinomialQuantile(0.5, 4, 0.5, LowerTail)));
  EXPECT_TRUE(IsMissing(BinomialQuantile(0.5, 0, 0.5, LowerTail)));
}

TEST(DistributionLayer, ClopperPearsonIntervalMatchesBinomTest) {
  // binom.test(x, n, conf.level = 1 - alpha)$conf.int; achieved non-coverage
  // pbinom(x - 1, n, lower, lower=FALSE) + pbinom(x, n, upper).
  struct Case {
    double x, n, alpha, lower, upper, achieved;
  } const cases[] = {
      {7, 25, 0.05, 0.12071668850406665, 0.49387682180625547, 0.05},
      {0, 10, 0.05, 0, 0.30849710781876083, 0.025},
      {10, 10, 0.05, 0.69150289218123917, 1, 0.025},
      {3, 20, 0.01, 0.017642637954194705, 0.44946540673948598, 0.01},
      {12, 30, 0.1, 0.24952590514663245, 0.56605473878654433, 0.1},
      // Few successes: a small lower limit keeps its own digits, not only those of 1 - pr.
      {1, 45, 0.05, 0.00056245971540225823, 0.11770433141829417, 0.05},
      {1, 200, 0.01, 2.5062395050651078e-05, 0.036559130532778483, 0.01},
      {3, 1000, 0.05, 0.00061909993164957196, 0.0087420232384782803, 0.05},
      // All but one: the upper limit's distance from 1, 1 - 0.99943754028459775, is as small.
      {44, 45, 0.05, 0.88229566858170583, 0.99943754028459775, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    const Interval iv = BinomialProportionInterval(c.alpha, c.n, c.x / c.n, TwoSided);
    EXPECT_TRUE(RelativelyNear(c.lower, iv.lower, 1e-8)) << "lower";
    EXPECT_TRUE(RelativelyNear(c.upper, iv.upper, 1e-8)) << "upper";
    if (c.x == c.n - 1) {
      EXPECT_TRUE(RelativelyNear(0.00056245971540225259, 1 - iv.upper, 1e-8)) << "1 - upper";
    }
    // The achieved non-coverage is formed at the limits, so it is as exact as they are.
    EXPECT_NEAR(iv.alpha, c.achieved, 1e-12) << c.x << "/" << c.n;
  }
  // 7/25 x 25 is 7.000000000000001: the count must still be 7, so the level stays at 95%.
  ASSERT_NE(7.0 / 25 * 25, 7.0);
  EXPECT_NEAR(BinomialProportionInterval(0.05, 25, 7.0 / 25, TwoSided).alpha, 0.05, 1e-12);
  // One-sided: binom.test(7, 25, alternative = "greater")$conf.int.
  const Interval above = BinomialProportionInterval(0.05, 25, 7.0 / 25, UpperTail);
  EXPECT_NEAR(above.lower, 0.13947530657893004, 1e-8);
  EXPECT_EQ(above.upper, 1.0);
  EXPECT_NEAR(above.alpha, 0.05, 1e-12);
  // binom.test(1, 45, alternative = "greater")$conf.int[1]
  EXPECT_TRUE(
      RelativelyNear(0.001139201603011289, BinomialProportionInterval(0.05, 45, 1.0 / 45, UpperTail).lower, 1e-8));
  EXPECT_EQ(BinomialProportionInterval(0.05, 25, 7.0 / 25, LowerTail).lower, 0.0);

  EXPECT_NEAR(BinomialProportionLimit(0.025, 10, 0, LowerTail), 0.30849710781876083, 1e-8);
  EXPECT_NEAR(BinomialProportionLimit(0.025, 10, 0, TwoSided), 0.30849710781876083 / 2, 1e-8);
  // x = n: P(X <= x) is 1 whatever pr, so the limit is the end of the range.
  EXPECT_EQ(BinomialProportionLimit(0.025, 10, 10, LowerTail), 1.0);
  const Interval none = BinomialProportionInterval(0.05, 0, theMissingValue, TwoSided);
  EXPECT_TRUE(IsMissing(none.lower) && IsMissing(none.upper));
}

TEST(DistributionLayer, OrderStatisticIntervalGivesPositionsWithinTheSample) {
  // L <- floor(s(0.025)); U <- floor(s(0.975) + 1) with s() the continuous binomial quantile;
  // achieved pbinom(L, n, 0.5) + pbinom(U, n, 0.5, lower=FALSE).
  struct Case {
    int n;
    double lower, upper, achieved;
  } const cases[] = {
      {20, 5, 14, 0.041389465332031285},
      {9, 1, 7, 0.039062499999999986},
      {50, 17, 32, 0.032839137564268595},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    const Interval iv = MedianInterval(0.05, c.n, TwoSided);
    EXPECT_EQ(iv.lower, c.lower) << c.n;
    EXPECT_EQ(iv.upper, c.upper) << c.n;
    EXPECT_NEAR(iv.alpha, c.achieved, 1e-12) << c.n;
  }
  const Interval four = MedianInterval(0.05, 4, TwoSided);
  EXPECT_TRUE(IsMissing(four.lower) && IsMissing(four.upper));
  EXPECT_EQ(four.alpha, 0.05);
  EXPECT_EQ(MedianInterval(0.05, 20, LowerTail).lower, -inf);
  EXPECT_EQ(MedianInterval(0.05, 20, UpperTail).upper, inf);
  // A closed side that no order statistic reaches stops at the sample's end, on either side
  // alike, and the achieved non-coverage is that end's: pbinom(0, 5, 0.5) = 1/32.
  struct OneSided {
    int n, sided;
    double lower, upper, achieved;
  } const ends[] = {
      {5, LowerTail, -inf, 4, 0.03125},
      {5, UpperTail, 0, inf, 0.03125},
      {5, TwoSided, 0, 4, 0.0625},
  };
  for (const OneSided& c : ends) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " sided " << c.sided);
    const Interval iv = MedianInterval(0.025, c.n, c.sided);
    EXPECT_EQ(iv.lower, c.lower);
    EXPECT_EQ(iv.upper, c.upper);
    EXPECT_NEAR(iv.alpha, c.achieved, 1e-15);
  }
  // Every finite position lies within 0 .. n - 1, also for extreme quantiles of small samples.
  for (int n = 5; n <= 40; ++n) {
    for (double pr : {0.05, 0.5, 0.9, 0.95, 0.99}) {
      SCOPED_TRACE(pr);
      for (int sided : {TwoSided, LowerTail, UpperTail}) {
        SCOPED_TRACE(sided);
        const Interval iv = OrderStatisticInterval(0.05, n, pr, sided);
        for (double position : {iv.lower, iv.upper}) {
          SCOPED_TRACE(position);
          if (!IsMissing(position)) {
            EXPECT_GE(position, 0) << n << " " << pr;
            EXPECT_LE(position, n - 1) << n << " " << pr;
          }
        }
        EXPECT_TRUE(iv.alpha >= 0 && iv.alpha <= 1) << n << " " << pr;
      }
    }
  }
}

TEST(DistributionLayer, FisherExactMatchesPhyperWithBothTailsIncludingTheCell) {
  // lo <- phyper(x, m, N - m, k); up <- phyper(x - 1, m, N - m, k, lower=FALSE).
  struct Case {
    double x, N, m, k, lower, upper, two, point;
  } const cases[] = {
      {2, 8, 4, 4, 0.75714285714285712, 0.75714285714285712, 1, 0.51428571428571423},  // fisher.test: 1
      {1, 20, 7, 9, 0.057894736842105256, 0.99574303405572762, 0.11578947368421051, 0.053637770897832816},
      {0, 15, 5, 6, 0.041958041958041974, 1, 0.083916083916083947, 0.041958041958041974},
      {5, 30, 10, 12, 0.88172836658593767, 0.34412793603198377, 0.68825587206396754, 0.22585630261792194},
      {3, 2000, 40, 60, 0.97012220210816302, 0.11600030147931387, 0.23200060295862773, 0.086122503587476917},
      // Tails far below 1e-12: summed on their own side, not as 1 minus the other
      // (fisher.test on the first table gives 7.4861613029821141e-74 one-sided). chyper's point
      // form gives 0 for a point probability below e^-88 (dhyper: 7.4e-74, 4.3e-65, 3.4e-54, 8.8e-54).
      {135, 989, 146, 275, 1, 7.4861613029819114e-74, 1.4972322605963823e-73, 0},
      {108, 811, 209, 707, 4.3646796121235824e-65, 1, 8.7293592242471649e-65, 0},
      {21, 941, 726, 123, 3.5519735049984577e-54, 1, 7.1039470099969155e-54, 0},
      {2, 638, 88, 462, 8.858523571098467e-54, 1, 1.7717047142196934e-53, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.lower, FisherExactP(c.x, c.N, c.m, c.k, LowerTail), 1e-9));
    EXPECT_TRUE(RelativelyNear(c.upper, FisherExactP(c.x, c.N, c.m, c.k, UpperTail), 1e-9));
    EXPECT_TRUE(RelativelyNear(c.two, FisherExactP(c.x, c.N, c.m, c.k, TwoSided), 1e-9));
    int fault = -1;
    EXPECT_TRUE(RelativelyNear(c.point,
                               chyper(true, static_cast<int>(c.k), static_cast<int>(c.x), static_cast<int>(c.N),
                                      static_cast<int>(c.m), fault),
                               1e-9));
    EXPECT_EQ(fault, 0);
  }
  // An empty row or column: every table is the observed one.
  EXPECT_EQ(FisherExactP(0, 10, 0, 4, TwoSided), 1.0);
  EXPECT_EQ(FisherExactP(0, 10, 6, 0, TwoSided), 1.0);
  EXPECT_EQ(FisherExactP(0, 10, 6, 4, UpperTail), 1.0);
  EXPECT_TRUE(IsMissing(FisherExactP(theMissingValue, 10, 5, 5, TwoSided)));
  EXPECT_TRUE(IsMissing(FisherExactP(1, 10, 5, 12, TwoSided)));  // a margin above the total
}

TEST(DistributionLayer, FisherExactIsExactForPopulationsUpToTheLastRow) {
  // Populations above 1000 with a balanced sample, where chyper takes the normal
  // approximation (1.09e-3 instead of 7.67e-4 two-sided for the first table, 6.88e-6 instead
  // of 3.30e-6 for the second), up to the 65,535 rows of a worksheet. The two-sided value is
  // twice the smaller tail, at most 1.
  struct Case {
    double x, N, m, k, lower, upper;
  } const cases[] = {
      // lo <- phyper(1388, 1513, 796, 2148); up <- phyper(1387, 1513, 796, 2148, lower.tail = FALSE)
      {1388, 2309, 1513, 2148, 0.00038332738032488425, 0.99980722065652117},
      // lo <- phyper(61, 77, 1236, 706); up <- phyper(60, 77, 1236, 706, lower.tail = FALSE)
      {61, 1313, 77, 706, 0.99999954961341042, 1.6492474131928329e-06},
      // lo <- phyper(300, 1000, 2000, 900); up <- phyper(299, 1000, 2000, 900, lower.tail = FALSE)
      {300, 3000, 1000, 900, 0.51760004408533966, 0.5161044031418367},
      // lo <- phyper(16000, 32768, 32768, 32768); up <- phyper(15999, 32768, 32768, 32768, lower.tail = FALSE)
      {16000, 65536, 32768, 32768, 1.0334926278190784e-09, 0.99999999906133774},
      // lo <- phyper(16200, 32767, 32768, 32768); up <- phyper(16199, 32767, 32768, 32768, lower.tail = FALSE)
      {16200, 65535, 32767, 32768, 0.0020960734977279799, 0.99800502266022861},
      // lo <- phyper(16500, 32768, 32767, 32767); up <- phyper(16499, 32768, 32767, 32767, lower.tail = FALSE)
      {16500, 65535, 32768, 32767, 0.96594196011534161, 0.035255586811556543},
      // lo <- phyper(40, 1000, 64535, 5000); up <- phyper(39, 1000, 64535, 5000, lower.tail = FALSE)
      {40, 65535, 1000, 5000, 1.5367826601451802e-06, 0.99999925018591107},
      // lo <- phyper(100, 1000, 64535, 5000); up <- phyper(99, 1000, 64535, 5000, lower.tail = FALSE)
      {100, 65535, 1000, 5000, 0.99743218983783499, 0.0035962644210246488},
      // lo <- phyper(1200, 30000, 35535, 3000); up <- phyper(1199, 30000, 35535, 3000, lower.tail = FALSE)
      {1200, 65535, 30000, 3000, 3.7649338019805347e-11, 0.99999999997076161},
      // lo <- phyper(30000, 60000, 5535, 33000); up <- phyper(29999, 60000, 5535, 33000, lower.tail = FALSE)
      {30000, 65535, 60000, 33000, 1.1854389954306178e-09, 0.99999999900276748},
      // lo <- phyper(5000, 10000, 55534, 30000); up <- phyper(4999, 10000, 55534, 30000, lower.tail = FALSE)
      {5000, 65534, 10000, 30000, 1, 2.1125826935491941e-20},
      // lo <- phyper(3, 3, 65532, 65530); up <- phyper(2, 3, 65532, 65530, lower.tail = FALSE)
      {3, 65535, 3, 65530, 1, 0.9997711286418145},
      // lo <- phyper(15000, 32767, 32768, 32767); up <- phyper(14999, 32767, 32768, 32767, lower.tail = FALSE)
      {15000, 65535, 32767, 32767, 6.0209764381681667e-104, 1},
      // The ends of the widest range, whose probabilities lie below the smallest double:
      // lo <- phyper(0, 32767, 32768, 32767); up <- 1
      {0, 65535, 32767, 32767, 0, 1},
      // lo <- 1; up <- phyper(32766, 32767, 32768, 32767, lower.tail = FALSE)
      {32767, 65535, 32767, 32767, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " of N " << c.N << ", m " << c.m << ", k " << c.k);
    EXPECT_TRUE(RelativelyNear(c.lower, FisherExactP(c.x, c.N, c.m, c.k, LowerTail), 1e-9));
    EXPECT_TRUE(RelativelyNear(c.upper, FisherExactP(c.x, c.N, c.m, c.k, UpperTail), 1e-9));
    EXPECT_TRUE(RelativelyNear(std::min(1.0, 2 * std::min(c.lower, c.upper)),
                               FisherExactP(c.x, c.N, c.m, c.k, TwoSided), 1e-9));
  }
}

TEST(DistributionLayer, ChyperFaultsAndEdges) {
  struct Case {
    bool point;
    int k, x, N, m;
    double result;
    int fault;
  } const cases[] = {
      {false, 0, 0, 10, 4, 1, 0},                                // empty sample
      {false, 4, -1, 10, 4, 0, 2},                               // x below 0
      {false, 4, 5, 10, 4, 1, 2},                                // x above the sample
      {true, 4, 5, 10, 4, 0, 2},   {false, 11, 2, 10, 4, 0, 1},  // sample larger than the population
      {false, 4, 2, 10, 11, 0, 1}, {false, 4, 4, 10, 4, 1, 0},   // x at min(k, m)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    int fault = -1;
    EXPECT_EQ(chyper(c.point, c.k, c.x, c.N, c.m, fault), c.result) << c.k << " " << c.x;
    EXPECT_EQ(fault, c.fault) << c.k << " " << c.x;
  }
  // A table so unlikely that its point probability underflows even when scaled:
  // phyper(0, 500, 500, 400) is 4.1e-184; the routine reports fault 3 and 0.
  int fault = -1;
  EXPECT_EQ(chyper(false, 400, 0, 1000, 500, fault), 0.0);
  EXPECT_EQ(fault, 3);
  EXPECT_EQ(chyper(false, 400, 400, 1000, 500, fault), 1.0);
}

TEST(DistributionLayer, MissingAndInfiniteArgumentsGiveMissing) {
  const double bad[] = {theMissingValue, std::numeric_limits<double>::quiet_NaN(), inf, -inf};
  for (double v : bad) {
    SCOPED_TRACE(v);
    for (int tails : {TwoSided, LowerTail, UpperTail}) {
      SCOPED_TRACE(tails);
      EXPECT_TRUE(IsMissing(NormalP(v, 0, 1, tails)));
      EXPECT_TRUE(IsMissing(NormalP(0, 0, v, tails)));
      EXPECT_TRUE(IsMissing(NormalQuantile(v, 0, 1, tails)));
      EXPECT_TRUE(IsMissing(StudentTP(v, 5, tails)));
      EXPECT_TRUE(IsMissing(StudentTP(1, v, tails)));
      EXPECT_TRUE(IsMissing(StudentTQuantile(v, 5, tails)));
      EXPECT_TRUE(IsMissing(ChiSquareP(v, 5, tails)));
      EXPECT_TRUE(IsMissing(FisherFP(v, 2, 3, tails)));
      EXPECT_TRUE(IsMissing(FisherFQuantile(0.5, v, 3, tails)));
      EXPECT_TRUE(IsMissing(BinomialP(10, v, 0.5, tails)));
      EXPECT_TRUE(IsMissing(BinomialQuantile(v, 10, 0.5, tails)));
      EXPECT_TRUE(IsMissing(CorrelationP(v, 10, tails)));
    }
    EXPECT_TRUE(IsMissing(NormalDensity(v, 0, 1)));
    const Interval iv = StudentTInterval(0.05, v, 1, 5, TwoSided);
    EXPECT_TRUE(IsMissing(iv.lower) && IsMissing(iv.upper));
    const Interval cp = BinomialProportionInterval(v, 10, 0.5, TwoSided);
    EXPECT_TRUE(IsMissing(cp.lower) && IsMissing(cp.upper));
  }
  // Arguments outside the domains: no result rather than a stale one.
  EXPECT_TRUE(IsMissing(NormalP(1, 0, 0, TwoSided)));
  EXPECT_TRUE(IsMissing(NormalQuantile(0, 0, 1, LowerTail)));
  EXPECT_TRUE(IsMissing(NormalQuantile(1.5, 0, 1, LowerTail)));
  EXPECT_TRUE(IsMissing(StudentTP(1, 0, TwoSided)));
  EXPECT_TRUE(IsMissing(StudentTQuantile(0, 5, LowerTail)));
  EXPECT_TRUE(IsMissing(ChiSquareP(-1, 5, TwoSided)));
  EXPECT_TRUE(IsMissing(FisherFQuantile(1.2, 2, 3, LowerTail)));
  EXPECT_TRUE(IsMissing(FisherFP(1, -2, 3, LowerTail)));
  // The largest sizes a worksheet holds.
  EXPECT_NEAR(BinomialP(65536, 32768, 0.5, TwoSided), 1.0, 1e-12);
  EXPECT_TRUE(BinomialQuantile(0.025, 65536, 0.5, LowerTail) > 32000);
  const double fisher = FisherExactP(16000, 65536, 32768, 32768, TwoSided);
  EXPECT_TRUE(fisher >= 0 && fisher <= 1);
}

}  // namespace
