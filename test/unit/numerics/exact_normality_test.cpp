// P-values of the normality statistics against frozen R values: the D'Agostino and Anscombe-Glynn
// transformations, nortest's Anderson-Darling test and R's Shapiro-Wilk test (AS R94).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "numerics/normality.h"
#include "relative_near.h"

namespace {}  // namespace

// R reference, with y, z and the transformations written out:
//   skewp <- function(s, n) { y <- s*sqrt((n+1)*(n+3)/(6*(n-2)));
//     b2 <- 3*(n^2+27*n-70)*(n+1)*(n+3)/((n-2)*(n+5)*(n+7)*(n+9)); W2 <- -1+sqrt(2*(b2-1));
//     d <- 1/sqrt(log(sqrt(W2))); a <- sqrt(2/(W2-1)); z <- d*asinh(y/a);
//     c(pnorm(z), pnorm(z, lower.tail=FALSE)) }
TEST(NormalitySkewness, MatchesR) {
  struct Case {
    double s, n, lower, upper;
  } const cases[] = {
      {0.5, 8, 0.79941794766685204, 0.20058205233314796},        // skewp(0.5, 8)
      {-1.2, 30, 0.0031681808731576838, 0.9968318191268422668},  // skewp(-1.2, 30)
      {2.5, 200, 1.0, 1.83573351399389e-20},                     // skewp(2.5, 200)
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RelativelyNear(c.lower, SkewnessP(c.s, c.n, LowerTail), 1e-12));
    EXPECT_TRUE(RelativelyNear(c.upper, SkewnessP(c.s, c.n, UpperTail), 1e-12));
    EXPECT_TRUE(RelativelyNear(std::min(1.0, 2 * std::min(c.lower, c.upper)), SkewnessP(c.s, c.n, TwoSided), 1e-12));
  }
  EXPECT_EQ(SkewnessP(0, 8, TwoSided), 1.0);
  EXPECT_TRUE(IsMissing(SkewnessP(0.5, 7, TwoSided)));
  EXPECT_TRUE(IsMissing(SkewnessP(theMissingValue, 50, TwoSided)));
}

//   kurtp <- function(b2, n) { e <- 3*(n-1)/(n+1); v <- 24*n*(n-2)*(n-3)/((n+1)^2*(n+3)*(n+5));
//     x <- (b2-e)/sqrt(v); r <- 6*(n^2-5*n+2)/((n+7)*(n+9))*sqrt(6*(n+3)*(n+5)/(n*(n-2)*(n-3)));
//     A <- 6+8/r*(2/r+sqrt(1+4/r^2));
//     z <- ((1-2/(9*A)) - ((1-2/A)/(1+x*sqrt(2/(A-4))))^(1/3))/sqrt(2/(9*A));
//     c(pnorm(z), pnorm(z, lower.tail=FALSE)) }
TEST(NormalityKurtosis, MatchesR) {
  struct Case {
    double b2, n, lower, upper;
  } const cases[] = {
      {3.0, 20, 0.72812986222966958, 0.27187013777033042},         // kurtp(3.0, 20)
      {5.5, 50, 0.9963772259801300102, 0.0036227740198699525},     // kurtp(5.5, 50)
      {2.0, 100, 9.3981717496065593e-05, 9.9990601828250392e-01},  // kurtp(2.0, 100)
      {9.0, 1000, 1.0, 2.1350658010260456e-31},                    // kurtp(9, 1000)
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RelativelyNear(c.lower, KurtosisP(c.b2, c.n, LowerTail), 1e-12));
    EXPECT_TRUE(RelativelyNear(c.upper, KurtosisP(c.b2, c.n, UpperTail), 1e-12));
  }
  EXPECT_TRUE(IsMissing(KurtosisP(3.0, 19, TwoSided)));
  // A b2 so small that the cube root's base is negative has no p-value.
  EXPECT_TRUE(IsMissing(KurtosisP(0.2, 20, TwoSided)));
}

TEST(NormalityLilliefors, InterpolatesStephensPoints) {
  struct Case {
    double d, p;
  } const cases[] = {
      {0.775, 0.15}, {0.797, 0.125}, {0.819, 0.10}, {0.895, 0.05}, {0.925, 0.0375}, {0.955, 0.025}, {1.035, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_NEAR(LillieforsP(c.d), c.p, 1e-15) << c.d;
  }
  EXPECT_EQ(LillieforsP(0.7), HUGE_VAL);
  EXPECT_EQ(LillieforsP(1.1), -HUGE_VAL);
  EXPECT_TRUE(IsMissing(LillieforsP(theMissingValue)) && std::isnan(LillieforsP(theMissingValue)));
}

TEST(NormalityAndersonDarling, MatchesNortestAndStaysAProbability) {
  struct Case {
    double a, p;
  } const cases[] = {
      // set.seed(7); x <- round(rexp(12), 3); ad.test(x), A* = A (1 + 0.75/n + 2.25/n^2)
      {0.829935713259655095, 0.032335440154895312},
      // x <- round(rexp(40), 3) next from the same seed
      {0.810519891619326138, 0.036104458003963467},
      // x <- round(rnorm(30), 3) next: the lowest piece
      {0.17451987693505577, 0.92567041280603690},
      // x <- round(c(rnorm(20), 0.1 + rnorm(5)), 3) next: the second piece
      {0.41004491190842202, 0.34338225607506206},
      // 1 - exp(-8.318 + 42.796*a - 59.938*a^2) at a = 0.3: the third piece
      {0.3, 0.58256231361566679},
      // exp(0.9177 - 4.279*a - 1.38*a^2) at a = 0.6 and exp(1.2937 - 5.709*a + 0.0186*a^2) just above
      {0.6, 0.11689256662427581},
      {0.6000001, 0.11943242261838587},
      {9.99, 3.9713817891326905e-24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_TRUE(RelativelyNear(c.p, AndersonDarlingP(c.a), 1e-12));
  }
  // From 10 on the published practice reports a fixed smallest p; the upper formula would exceed
  // 1 beyond A* = 307 and overflow further out.
  for (double a : {10.0, 306.0, 400.0, 1e6, 1e300}) {
    SCOPED_TRACE(a);
    EXPECT_EQ(AndersonDarlingP(a), kAndersonDarlingSmallestP) << a;
  }
  // An infinite statistic counts as missing, like every value with an all-ones exponent.
  EXPECT_TRUE(IsMissing(AndersonDarlingP(HUGE_VAL)));
  for (double a : {-5.0, 0.0, 0.2, 0.34}) {
    const double p = AndersonDarlingP(a);
    EXPECT_TRUE(p >= 0 && p <= 1) << a;
  }
  EXPECT_TRUE(IsMissing(AndersonDarlingP(theMissingValue)));
}

namespace {
// W of a sample in any order.
double ShapiroWilkWOf(std::vector<double> x) {
  std::sort(x.begin(), x.end());
  return ShapiroWilkW(x.data(), static_cast<int32_t>(x.size()));
}
}  // namespace

TEST(NormalityShapiroWilk, CoefficientsAndPValuesMatchR) {
  // set.seed(7) as above, then for n in c(3, 4, 6, 11, 12, 25): x <- round(rexp(n)*10, 2);
  // shapiro.test(x) gives W and p.
  struct Case {
    std::vector<double> x;
    double w, p;
  } const cases[] = {
      {{3.06, 7.76, 35.07}, 0.85740774873474679, 0.26046800918859414},
      {{2.42, 7.31, 6.78, 0.34}, 0.88441669248593713, 0.35784293626859004},
      {{2.35, 4.46, 0.96, 8.53, 10.33, 3.05}, 0.91015825872622036, 0.43743832822664686},
      {{3.54, 4.69, 4.81, 15.16, 6.51, 23.48, 12.71, 6.74, 34.34, 2.39, 0.56},
       0.82898826627322597,
       0.02264183411246708},
      {{28.63, 4.5, 5.09, 9.91, 5.34, 8.13, 0.33, 4.56, 0.27, 10.47, 22.17, 3.52},
       0.809639839866924227,
       0.012083783594191337},
      {{6.92, 8.22, 5.83,  8.64,  6.14, 9.09,  2.87,  0.87, 1.56,  4.16, 3.44,  12.75, 6.4,
        2.84, 6.86, 11.27, 22.31, 6.73, 19.13, 13.61, 1.31, 33.96, 1.64, 17.79, 3.7},
       0.83020303691043928485,
       0.00075837668750074172},
  };
  for (const Case& c : cases) {
    const double n = static_cast<double>(c.x.size());
    EXPECT_TRUE(RelativelyNear(c.w, ShapiroWilkWOf(c.x), 1e-12)) << n;
    EXPECT_TRUE(RelativelyNear(c.p, ShapiroWilkP(c.w, n), 1e-12)) << n;
  }
}

// W and p are shown to nine digits, so they must be R's to well within the ninth at every sample
// size: n = 3 (its own weight and p formula), 4 to 11 (the small-sample p polynomial), 12 and over,
// up to R's limit of 5000. The samples are sums of `terms` draws of ten bits from a congruential
// generator seeded with n, integers both sides hold exactly:
//   lcg <- function(n, terms) { s <- n; x <- numeric(n); for (i in 1:n) { v <- 0;
//     for (t in 1:terms) { s <- (69069 * s + 1) %% 2^32; v <- v + floor(s / 2^22) }; x[i] <- v }; x }
//   t <- shapiro.test(lcg(n, terms)); sprintf("%.17g", c(t$statistic, t$p.value))
TEST(NormalityShapiroWilk, WAndPAreRsToNineDigitsAtEverySampleSize) {
  struct Case {
    int32_t n, terms;
    double w, p;
  } const cases[] = {
      {3, 1, 0.89472760859021083, 0.36891049673842069},       {3, 2, 0.90654106202683082, 0.40663609474163231},
      {4, 1, 0.93075875043538969, 0.59886600353552899},       {5, 2, 0.9737490163090502, 0.89872481792017589},
      {6, 1, 0.92176744886197426, 0.51818094322576636},       {7, 3, 0.98358610779402245, 0.97509096350610569},
      {8, 1, 0.82922038628101635, 0.058268870935061216},      {9, 2, 0.95002895253865149, 0.69038109679836035},
      {10, 3, 0.88172441653551326, 0.13657228907648619},      {11, 1, 0.86175842694912197, 0.060684474246041509},
      {12, 2, 0.96443810876178604, 0.84478972591421941},      {25, 1, 0.95556328604592233, 0.33320684662164179},
      {50, 3, 0.97081085561162883, 0.24963218691015102},      {137, 4, 0.99109006772786123, 0.53722923716678928},
      {500, 2, 0.988628621103117, 0.00062976151920511841},    {5000, 3, 0.99708391101105287, 2.9209250466757993e-08},
      {5000, 1, 0.95380170635955697, 4.1981042507083833e-37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << ", terms " << c.terms);
    std::vector<double> x;
    uint64_t s = static_cast<uint64_t>(c.n);
    for (int32_t i = 0; i < c.n; ++i) {
      double v = 0;
      for (int32_t t = 0; t < c.terms; ++t) {
        s = (69069 * s + 1) % (uint64_t{1} << 32);
        v += static_cast<double>(s >> 22);
      }
      x.push_back(v);
    }
    const double w = ShapiroWilkWOf(x);
    // Far inside the ninth digit. The p of a W near 1 is formed from ln(1 - W), which turns W's
    // last digits into p's twelfth at n = 5000 (5e-12 relative here).
    EXPECT_TRUE(RelativelyNear(c.w, w, 1e-11));
    EXPECT_TRUE(RelativelyNear(c.p, ShapiroWilkP(w, c.n), 1e-11));
  }
  // Three equally spaced values have W exactly 1 with R's weight sqrt(1/2); its printed rounding
  // 0.70711 would give W 1.0000091 and no p-value. shapiro.test(c(1, 2, 3)): W 1, p 1 (to 14
  // digits: R's 15-digit constants for 6/pi and pi/3).
  EXPECT_TRUE(RelativelyNear(1.0, ShapiroWilkWOf({1, 2, 3}), 1e-15));
  EXPECT_TRUE(RelativelyNear(1.0, ShapiroWilkP(ShapiroWilkWOf({1, 2, 3}), 3), 1e-13));
}

// W depends neither on the values' location nor on their unit. The sample:
//   x <- c(4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 4.4, 7.2652268584054323), W 0.9498355724 (its last
//   value solved for that W with uniroot); shapiro.test(x * f) for each factor f, and
//   shapiro.test(o - 1e9) with o <- 1e9 + x * 1e-4, an exact shift of the offset values.
const std::vector<double> kEight = {4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 4.4, 7.2652268584054323};

TEST(NormalityShapiroWilk, WIsFreeOfOffsetAndUnit) {
  struct Case {
    const char* what;
    double factor, offset, w, p;
  } const cases[] = {
      {"as they are", 1, 0, 0.94983557240000005, 0.70957392931728236},
      {"x 1e-160", 1e-160, 0, 0.94983557240000005, 0.70957392931728236},
      {"x 1e160", 1e160, 0, 0.94983557240000027, 0.70957392931728491},
      {"x 1e300", 1e300, 0, 0.94983557240000005, 0.70957392931728236},
      {"x 1e-300", 1e-300, 0, 0.94983557240000005, 0.70957392931728291},
      {"1e9 + x * 1e-4", 1e-4, 1e9, 0.94974716189708164, 0.70868215946451607},
      {"-1e9 + x * 1e-4", 1e-4, -1e9, 0.94974716189708164, 0.70868215946451607},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> x;
    for (double v : kEight) x.push_back(c.offset + v * c.factor);
    const double w = ShapiroWilkWOf(x);
    EXPECT_TRUE(RelativelyNear(c.w, w, 1e-12));
    EXPECT_TRUE(RelativelyNear(c.p, ShapiroWilkP(w, 8), 1e-12));
  }
  // No W without three values that spread, nor with an infinite one.
  const double three[] = {1, 2, 3};
  EXPECT_TRUE(IsMissing(ShapiroWilkW(three, 2)));
  const double same[] = {1e300, 1e300, 1e300, 1e300};
  EXPECT_TRUE(IsMissing(ShapiroWilkW(same, 4)));
  const double infinite[] = {1, 2, 3, HUGE_VAL};
  EXPECT_TRUE(IsMissing(ShapiroWilkW(infinite, 4)));
}

TEST(NormalityShapiroWilk, SmallSamplesAndBounds) {
  CDynArrayOf<double> a;
  ShapiroWilkCoefficients(a, 3);
  ASSERT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a[0], std::sqrt(0.5));
  EXPECT_EQ(a[1], 0.0);
  ShapiroWilkCoefficients(a, 4);
  ASSERT_EQ(a.GetSize(), 2);
  EXPECT_NEAR(a[0] * a[0] + a[1] * a[1], 0.5, 1e-15);
  ShapiroWilkCoefficients(a, 7);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[3], 0.0);
  ShapiroWilkCoefficients(a, 2);
  EXPECT_EQ(a.GetSize(), 0);
  ShapiroWilkCoefficients(a, theMissingValue);
  EXPECT_EQ(a.GetSize(), 0);

  EXPECT_EQ(ShapiroWilkP(0.75, 3), 0.0);
  EXPECT_NEAR(ShapiroWilkP(1.0, 3), 1.0, 1e-15);
  // (6/pi) * (asin(sqrt(0.8)) - asin(sqrt(0.75)))
  EXPECT_TRUE(RelativelyNear(0.11449829409740039, ShapiroWilkP(0.8, 3), 1e-14));
  // n = 4: ln(1 - W) reaches gamma = -2.273 + 0.459 x 4 for W <= 1 - exp(-0.437); just above
  // that W the p-value falls toward 0, below the fixed 1e-20 that takes over at the bound.
  EXPECT_EQ(ShapiroWilkP(0.3, 4), 1e-20);
  EXPECT_GT(ShapiroWilkP(0.36, 4), 0.0);
  EXPECT_LT(ShapiroWilkP(0.36, 4), 1e-20);
  EXPECT_GT(ShapiroWilkP(0.4, 4), ShapiroWilkP(0.36, 4));
  EXPECT_EQ(ShapiroWilkP(1.0, 30), 1.0);
  EXPECT_TRUE(IsMissing(ShapiroWilkP(0.9, 2)));
  EXPECT_TRUE(IsMissing(ShapiroWilkP(theMissingValue, 20)));
  EXPECT_TRUE(IsMissing(ShapiroWilkP(1.5, 20)));
}
