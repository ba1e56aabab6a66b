// Descriptive statistics of one variable against R, their staged passes, and the edge
// cases of small samples, ties and constant data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "numerics/normality.h"
#include "support_values.h"
#include "stats/descriptives.h"
#include "xll/xlstatus.h"

namespace {

using stats_test::ArrayValues;
using stats_test::NA;

// Wraps the cells in an ArrayValues and asks DescriptivesOf for the groups in the mask; the
// default -1 has all 32 bits set.
CRefPtr<Descriptives> Describe(std::vector<double> cells, int32_t mask = -1) {
  return DescriptivesOf(new ArrayValues(std::move(cells)), mask);
}

::testing::AssertionResult Near(double actual, double expected, double relative = 1e-13) {
  // A missing expectation accepts any missing result, while a missing result against a finite
  // expectation fails, because the NaN difference below compares false.
  if (IsMissing(expected)) {
    if (IsMissing(actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " where missing was expected";
  }
  // The bound is relative above 1 and absolute below it. For expected 3.78 at 1e-12 the allowed
  // error is 3.78e-12; for expected 0 it is 1e-12 itself.
  if (std::fabs(actual - expected) <= relative * std::fmax(1.0, std::fabs(expected)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

// One row per statistic: the R call names the row in SCOPED_TRACE, and read pulls the matching
// field, so a single loop checks them all.
struct Statistic {
  const char* what;  // the R call
  std::function<double(Descriptives&)> read;
  double expected;
};

// Twenty values with two missing cells, ties and negative values.
const std::vector<double> kA = {3.1, -2.4, 5.0, 5.0, NA,   0.7, 12.25, -2.4, 8.1, NA,  4.4,
                                6.6, -0.9, 5.0, 2.2, 9.75, 1.1, 3.3,   7.7,  0.5, 4.4, 2.2};
// Eight positive values whose two most frequent values tie.
const std::vector<double> kB = {2.5, 4, 4, 7.5, 9, 9, 11, 16.25};

TEST(Descriptives, TwentyValuesWithMissingCellsTiesAndNegativesMatchR) {
  // kA has 22 cells, two of them NA, so rows counts the cells, n the 20 values used and missing
  // the 2 skipped.
  CRefPtr<Descriptives> d = Describe(kA);
  EXPECT_EQ(d->rows, 22);
  EXPECT_EQ(d->n, 20);
  EXPECT_EQ(d->missing, 2);
  // The population-moment coefficients are kept apart because the expected p-values come from
  // SkewnessP and KurtosisP on these same figures with n = 20.
  const double sqrtB1 = 0.29865877327199136;  // mean((x-m)^3)/ps^3
  const double b2 = 2.6257851499056812;       // mean((x-m)^4)/ps^4
  const Statistic statistics[] = {
      {"mean(x)", [](Descriptives& s) { return s.mean; }, 3.7800000000000002},
      {"var(x)", [](Descriptives& s) { return s.variance; }, 15.052473684210526},
      {"sd(x)", [](Descriptives& s) { return s.sd; }, 3.8797517554877818},
      {"sd(x)/sqrt(n)", [](Descriptives& s) { return s.se; }, 0.86753886610948228},
      {"sd(x)/mean(x)", [](Descriptives& s) { return s.cv; }, 1.0263893533036459},
      {"signif(sum(x),14)", [](Descriptives& s) { return s.sum; }, 75.599999999999994},
      {"signif(sum(x^2),14)", [](Descriptives& s) { return s.sumSquares; }, 571.76499999999999},
      {"sqrt(mean((x-mean(x))^2))", [](Descriptives& s) { return s.populationSD; }, 3.7815142469650964},
      {"mean((x-mean(x))^2)", [](Descriptives& s) { return s.populationVariance; }, 14.29985},
      {"mean(abs(x-mean(x)))", [](Descriptives& s) { return s.meanAbsDeviation; }, 3.04},
      {"sqrt(mean(x^2))", [](Descriptives& s) { return s.rootMeanSquare; }, 5.3467981072787856},
      {"geometric mean: negative values", [](Descriptives& s) { return s.geometricMean; }, NA},
      {"harmonic mean: negative values", [](Descriptives& s) { return s.harmonicMean; }, NA},
      {"quantile(x,.1,type=6)", [](Descriptives& s) { return s.Percentile(10, 0, 0); }, -2.25},
      {"quantile(x,.9,type=6)", [](Descriptives& s) { return s.Percentile(90, 0, 0); }, 9.5850000000000026},
      {"quantile(x,.25,type=7)", [](Descriptives& s) { return s.Percentile(25, 0, 0); }, 1},
      {"median(x)", [](Descriptives& s) { return s.median; }, 3.8500000000000001},
      {"quantile(x,.75,type=7)", [](Descriptives& s) { return s.Percentile(75, 0, 0); }, 5.4000000000000004},
      {"(Q1+2*median+Q3)/4", [](Descriptives& s) { return s.triMean; }, 3.5249999999999999},
      {"min(x)", [](Descriptives& s) { return s.minimum; }, -2.4},
      {"max(x)", [](Descriptives& s) { return s.maximum; }, 12.25},
      {"diff(range(x))", [](Descriptives& s) { return s.range; }, 14.65},
      {"names(which.max(table(x)))", [](Descriptives& s) { return s.mode; }, 5},
      {"G1 = n/((n-1)(n-2))*sum((x-m)^3)/sd^3", [](Descriptives& s) { return s.skewness.value; },
       0.32344062692833647},
      {"G2 = sum((x-m)^4)/sd^4*n(n+1)/((n-1)(n-2)(n-3)) - 3(n-1)^2/((n-2)(n-3))",
       [](Descriptives& s) { return s.kurtosis.value; }, -0.11539779473082712},
      {"sqrt(b1)", [](Descriptives& s) { return s.skewness.coefficient; }, sqrtB1},
      {"b2", [](Descriptives& s) { return s.kurtosis.coefficient; }, b2},
      {"skewness p", [](Descriptives& s) { return s.skewness.p; }, SkewnessP(sqrtB1, 20, 0)},
      {"kurtosis p", [](Descriptives& s) { return s.kurtosis.p; }, KurtosisP(b2, 20, 0)},
  };
  // Every statistic shares the 1e-12 relative bound; a failure reports the R call of its row.
  for (const Statistic& s : statistics) {
    SCOPED_TRACE(s.what);
    EXPECT_TRUE(Near(s.read(*d), s.expected, 1e-12));
  }
  // Among the sizes shown, n = 19 leaves kurtosis p missing and n = 20 gives it.
  EXPECT_FALSE(IsMissing(d->kurtosis.p));  // n = 20: the kurtosis test applies
}

TEST(Descriptives, SmallerSamplesMatchRAndLeaveOutWhatTheirSizeCannotGive) {
  // mode, geometric, harmonic, p10 and p90 hold NA where the size or the data give no value.
  // skewnessP and kurtosisP say whether each p-value should exist.
  struct Case {
    const char* what;
    std::vector<double> x;
    double mean, sd, q1, median, q3, g1, g2, sqrtB1, b2, mode, geometric, harmonic, p10, p90;
    bool skewnessP, kurtosisP;
  } const cases[] = {
      {"n = 8, positive, tied mode", kB, 7.90625, 4.4959058756670096, 4, 8.25, 9.5, 0.70386862414435047,
       0.35405808622763679, 0.56435040789602553, 2.5019324220131596, NA, 6.7566518328742884, 5.6818056398653489,
       NA /* R clamps to 2.5 */, NA /* R clamps to 16.25 */, true, false},
      {"n = 19",
       {14.2, 9.8, 11.5, 13.0, 10.1, 12.7, 15.9, 8.4, 11.5, 12.2, 13.6, 10.9, 9.3, 14.8, 12.0, 11.1, 16.4, 10.6,
        13.3},
       12.173684210526316,
       2.1811928706974277,
       10.75,
       12,
       13.449999999999999,
       0.30590956205902547,
       -0.43837193684168785,
       0.28120880873665771,
       2.3687856477196139,
       11.5,
       NA,
       NA,
       NA,
       NA,
       true,
       false},
      {"n = 7, negatives",
       {1.5, -3, 2.25, 8, 0, 4.5, -1},
       1.75,
       3.6543353248801163,
       -0.5,
       1.5,
       3.375,
       0.62979498449772775,
       0.2491130035217024,
       0.48589737948661554,
       2.3537970848007084,
       NA,
       NA,
       NA,
       NA,
       NA,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefPtr<Descriptives> d = Describe(c.x);
    // Every case checks the moments, the type 7 quartiles and the mode; the optional checks follow
    // below.
    EXPECT_TRUE(Near(d->mean, c.mean));                           // mean(x)
    EXPECT_TRUE(Near(d->sd, c.sd));                               // sd(x)
    EXPECT_TRUE(Near(d->Percentile(25, 0, 0), c.q1));             // quantile(x,.25,type=7)
    EXPECT_TRUE(Near(d->median, c.median));                       // median(x)
    EXPECT_TRUE(Near(d->Percentile(75, 0, 0), c.q3));             // quantile(x,.75,type=7)
    EXPECT_TRUE(Near(d->skewness.value, c.g1, 1e-12));            // G1 as above
    EXPECT_TRUE(Near(d->kurtosis.value, c.g2, 1e-12));            // G2 as above
    EXPECT_TRUE(Near(d->skewness.coefficient, c.sqrtB1, 1e-12));  // mean((x-m)^3)/ps^3
    EXPECT_TRUE(Near(d->kurtosis.coefficient, c.b2, 1e-12));      // mean((x-m)^4)/ps^4
    EXPECT_TRUE(Near(d->mode, c.mode));                           // table(x), missing on a tie
    // Here an NA expectation means "not checked", not "missing": the n = 19 values are all
    // positive but their means are left unchecked.
    if (!IsMissing(c.geometric)) {
      EXPECT_TRUE(Near(d->geometricMean, c.geometric));  // exp(mean(log(x)))
      EXPECT_TRUE(Near(d->harmonicMean, c.harmonic));    // 1/mean(1/x)
    }
    // Only the n = 8 case checks the 10th and 90th percentiles. Type 6 puts p = 0.1 at position
    // (n+1)p = 0.9, before the first value, so both must come out missing where R would clamp.
    if (!IsMissing(c.p10) || c.x.size() == 8) {
      EXPECT_TRUE(Near(d->Percentile(10, 0, 0), c.p10));
      EXPECT_TRUE(Near(d->Percentile(90, 0, 0), c.p90));
    }
    // Skewness p exists for n = 8 and 19 but not n = 7; kurtosis p exists for none of these sizes.
    EXPECT_EQ(!IsMissing(d->skewness.p), c.skewnessP);
    EXPECT_EQ(!IsMissing(d->kurtosis.p), c.kurtosisP);
  }
}

// x = 1.5 k - 2 for k = 1..n.
TEST(Descriptives, SamplesOfNoneToFiveValues) {
  // g1 and g2 say whether skewness and kurtosis values should exist. For n = 2 the values are -0.5
  // and 1: mean 0.25, var 2·0.75²/1 = 1.125, and type 7 Q1 at position 1.25 gives -0.5 + 0.25·1.5
  // = -0.125.
  struct Case {
    int n;
    double mean, variance, q1, median, q3, minimum;
    bool g1, g2;
  } const cases[] = {
      {0, NA, NA, NA, NA, NA, NA, false, false},
      {1, NA, NA, NA, NA, NA, NA, false, false},  // n = 1: mean, percentiles missing as specified
      {2, 0.25, 1.125, -0.125, 0.25, 0.625, -0.5, false, false},
      {3, 1, 2.25, 0.25, 1, 1.75, -0.5, false, false},
      {4, 1.75, 3.75, 0.625, 1.75, 2.875, -0.5, true, false},
      {5, 2.5, 5.625, 1, 2.5, 4, -0.5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<double> x;
    for (int k = 1; k <= c.n; ++k) x.push_back(1.5 * k - 2);
    CRefPtr<Descriptives> d = Describe(x);
    // n = 0 and n = 1 leave every statistic missing, the minimum included.
    EXPECT_EQ(d->n, c.n);
    EXPECT_TRUE(Near(d->mean, c.mean));                // mean(x)
    EXPECT_TRUE(Near(d->variance, c.variance));        // var(x)
    EXPECT_TRUE(Near(d->Percentile(25, 0, 0), c.q1));  // quantile(x,.25,type=7)
    EXPECT_TRUE(Near(d->median, c.median));            // median(x)
    EXPECT_TRUE(Near(d->Percentile(75, 0, 0), c.q3));  // quantile(x,.75,type=7)
    EXPECT_TRUE(Near(d->minimum, c.minimum));
    // The root mean square is the plain sqrt(sum x²/n), but it is expected missing at n = 1 as
    // well. For n = 2: sqrt((0.25 + 1)/2) ≈ 0.79.
    EXPECT_TRUE(Near(d->rootMeanSquare, c.n > 1 ? std::sqrt([&] {
                       double s = 0;
                       for (double v : x) s += v * v;
                       return s / c.n;
                     }())
                                                : NA));
    // Skewness first exists at n = 4 and kurtosis at n = 5.
    EXPECT_EQ(!IsMissing(d->skewness.value), c.g1);
    EXPECT_EQ(!IsMissing(d->kurtosis.value), c.g2);
  }
}

// The quartiles mirror each other: on symmetric data they lie equally far from the median.
TEST(Descriptives, QuartilesAreRsType7AndSymmetricOnSymmetricData) {
  // On 1..4, type 7 puts Q1 at position 1 + 3·0.25 = 1.75, so Q1 = 1.75 and Q3 = 3.25. The trimean
  // is (1.75 + 2·2.5 + 3.25)/4 = 2.5, and the population variance is (2·2.25 + 2·0.25)/4 = 1.25.
  // All are exact in binary, hence EXPECT_EQ.
  CRefPtr<Descriptives> d = Describe({1, 2, 3, 4});
  EXPECT_EQ(d->Percentile(25, 0, 0), 1.75);  // quantile(1:4,.25,type=7)
  EXPECT_EQ(d->Percentile(75, 0, 0), 3.25);  // quantile(1:4,.75,type=7)
  EXPECT_EQ(d->triMean, 2.5);
  EXPECT_EQ(d->mean, 2.5);
  EXPECT_TRUE(Near(d->variance, 5.0 / 3));
  EXPECT_EQ(d->populationVariance, 1.25);
  EXPECT_EQ(d->skewness.value, 0);
  EXPECT_EQ(d->skewness.coefficient, 0);
  EXPECT_TRUE(IsMissing(d->kurtosis.value));  // the formula's -1.2 is left missing below n = 5

  for (int n = 2; n <= 12; ++n) {
    SCOPED_TRACE(n);
    std::vector<double> x;
    for (int k = 0; k < n; ++k) x.push_back(k * k % 7 == 3 ? -k : k);  // any order
    std::vector<double> symmetric;
    // Values spaced 3 apart, centred on 10. For n = 4 they are 5.5, 8.5, 11.5, 14.5: Q1 = 7.75,
    // median 10, Q3 = 12.25, each 2.25 from the median.
    for (int k = 0; k < n; ++k) symmetric.push_back(10 + (k - (n - 1) / 2.0) * 3);
    CRefPtr<Descriptives> s = Describe(symmetric);
    EXPECT_TRUE(Near(s->Percentile(75, 0, 0) - s->median, s->median - s->Percentile(25, 0, 0)));
  }
}

// The mode is missing when nothing repeats or when the highest count is shared. A zero leaves the
// geometric and harmonic means missing.
TEST(Descriptives, ModeAndMeansOfPositiveValues) {
  struct Case {
    const char* what;
    std::vector<double> x;
    double mode, geometric, harmonic;
  } const cases[] = {
      {"no value repeats", {0, 3, 5}, NA, NA, NA},
      {"two values tie", {2, 2, 5, 5}, NA, std::sqrt(10.0), 2.857142857142857},  // exp(mean(log(x))), 1/mean(1/x)
      {"one value leads", {2, 2, 5}, 2, 2.7144176165949068, 2.5},
      {"a later run beats a tie", {1, 1, 2, 2, 2}, 2, 1.5157165665103982, 1.4285714285714286},
      {"1, 2, 3", {1, 2, 3}, NA, 1.8171205928321397, 1.6363636363636362},
      {"a zero", {1, 0, 3}, NA, NA, NA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefPtr<Descriptives> d = Describe(c.x);
    EXPECT_TRUE(Near(d->mode, c.mode));
    EXPECT_TRUE(Near(d->geometricMean, c.geometric));
    EXPECT_TRUE(Near(d->harmonicMean, c.harmonic));
  }
}

TEST(Descriptives, ConstantDataHaveNoSpreadAndNoMoments) {
  // The NA cell is dropped, leaving n = 6. With sd 0 the cv is 0/4 = 0, and every moment and its p
  // stays missing rather than dividing by zero.
  CRefPtr<Descriptives> d = Describe({4, 4, NA, 4, 4, 4, 4});
  EXPECT_EQ(d->n, 6);
  EXPECT_EQ(d->mean, 4);
  EXPECT_EQ(d->sd, 0);
  EXPECT_EQ(d->cv, 0);
  EXPECT_EQ(d->range, 0);
  EXPECT_EQ(d->mode, 4);
  EXPECT_EQ(d->median, 4);
  EXPECT_TRUE(IsMissing(d->skewness.value) && IsMissing(d->skewness.coefficient) && IsMissing(d->skewness.p));
  EXPECT_TRUE(IsMissing(d->kurtosis.value) && IsMissing(d->kurtosis.coefficient) && IsMissing(d->kurtosis.p));
}

TEST(Descriptives, MeansAndSumsOfValuesWhoseRunningSumOverflows) {
  // Read in ascending order the large negative values add up first and a running sum
  // overflows; the true sums and means are finite. R: sum(x) / length(x).
  struct {
    std::vector<double> cells;
    double sum, mean;
  } const cases[] = {
      // x <- c(9e307, -9e307, 9e307, -9e307, 1e295); sum(x) = 1e295, sum(x) / 5 = 2e294
      {{9e307, -9e307, 9e307, -9e307, 1e295}, 1e295, 2e294},
      // With 1 in place of 1e295: sum(x) = 1, sum(x) / 5 = 0.2, the exact mean (R's mean()
      // gives 0.36: its second pass adds x - 0.2 in 64 bits, where 9e307 - 0.2 is 9e307).
      {{9e307, -9e307, 9e307, -9e307, 1}, 1, 0.2},
      // x <- c(1.5e308, 1.7e308, 1.6e308, 1.2e308): sum(x) = 6e308, beyond a double (missing),
      // sum(x / 4) = 1.5e308
      {{1.5e308, 1.7e308, NA, 1.6e308, 1.2e308}, NA, 1.5e308},
      // x <- c(-1.7e308, -1.6e308, 1e308): sum(x) = -2.3e308 (missing), sum(x / 3) = -7.666666666666667e307
      {{-1.7e308, -1.6e308, 1e308}, NA, -7.666666666666667e307},
  };
  // A missing sum must be the NaN missing value, never an infinity. A finite sum must match
  // exactly, and the mean must hold to 1e-15. In the third case the NA cell is dropped, the four
  // values sum to 6e308 (overflow, missing), and the mean 1.5e308 is still given.
  for (const auto& c : cases) {
    CRefPtr<Descriptives> d = Describe(c.cells);
    EXPECT_TRUE(IsMissing(c.sum) ? std::isnan(d->sum) : d->sum == c.sum) << d->sum;
    EXPECT_TRUE(Near(d->mean, c.mean, 1e-15));
  }
}

TEST(Descriptives, EqualValuesHaveTheirValueAsMeanAndNoSpread) {
  // A sum of equal decimals rounds (3 x 0.1 is 0.30000000000000004): the mean is the value
  // itself, so the SD is exactly 0 and no moment is formed from rounding noise.
  for (double v : {0.1, 1000000000000.4, -7.3e-9, 3e-300, 1.7e308}) {
    // Each value, from 3e-300 up to 1.7e308, appears five times with one NA between. The mean must
    // equal v bit for bit.
    CRefPtr<Descriptives> d = Describe({v, v, v, NA, v, v});
    EXPECT_EQ(d->mean, v);
    EXPECT_EQ(d->sd, 0);
    EXPECT_EQ(d->variance, 0);
    EXPECT_TRUE(IsMissing(d->skewness.value) && IsMissing(d->kurtosis.value));
  }
}

TEST(Descriptives, PercentileIntervalsOfTheMedian) {
  // The last argument of PercentileInterval chooses the interval: 0 gives the order-statistic one
  // and 1 the normal one, as the expectations show.
  CRefPtr<Descriptives> d = Describe(kA);
  // OrderStatisticInterval's ranks 5 and 14: sort(x)[c(5,14)+1], non-coverage
  // 1-(pbinom(14,20,.5)-pbinom(5,20,.5)).
  Interval exact = d->PercentileInterval(50, 95, 0);
  // Zero-based ranks 5 and 14 of sorted kA (-2.4, -2.4, -0.9, 0.5, 0.7, 1.1, …, 5, 5, 5, …) are
  // 1.1 and 5.
  EXPECT_EQ(exact.lower, 1.1);
  EXPECT_EQ(exact.upper, 5);
  EXPECT_TRUE(Near(exact.alpha, 0.04138946533203125, 1e-10));

  // qnorm(p,m,sd) + c(-1,1)*qnorm(0.975)*sqrt((z^2+2)/2)*sd/sqrt(n), z = qnorm(p); the
  // level is single precision, so alpha is 0.05 to 1e-7.
  Interval normal = d->PercentileInterval(50, 95, 1);
  // The centre is qnorm(.5, m, sd) = 3.78, and z = 0 makes the factor sqrt(1). The half width is
  // 1.96·3.8798/sqrt(20) ≈ 1.7003, giving 2.0797 and 5.4803.
  EXPECT_TRUE(Near(normal.lower, 2.0796550672366996, 1e-7));
  EXPECT_TRUE(Near(normal.upper, 5.4803449327633009, 1e-7));
  Interval quartile = d->PercentileInterval(25, 95, 1);
  EXPECT_TRUE(Near(quartile.lower, -0.72068474270464411, 1e-6));
  EXPECT_TRUE(Near(quartile.upper, 3.0469791579411174, 1e-6));
  // qnorm(.25, mean, sd), that is mean - 0.6745 sd
  EXPECT_TRUE(Near(d->Percentile(25, 1, 0), 1.1631472076182368, 1e-12));
}

// ---- passes ------------------------------------------------------------------------------

TEST(DescriptivesPasses, TheSpreadCostsTwoPassesAndALaterRequestNone) {
  ArrayValues* values = new ArrayValues(kA);
  // The spread takes two passes over the values.
  CRefPtr<Descriptives> d = DescriptivesOf(values, kDescSpread);
  EXPECT_EQ(d->GetPasses(), 2);
  EXPECT_TRUE(Near(d->sd, 3.8797517554877818));  // sd(x)
  // Groups already computed cost no pass.
  d->Update(kDescSums | kDescCounts | kDescSD);
  d->Update(kDescOrder);  // read from the sorted values, no pass
  EXPECT_EQ(d->GetPasses(), 2);
  // The mode and geometric mean both need data the earlier passes did not keep; requested
  // together, they share a single third pass.
  d->Update(kDescMode | kDescGeometric);  // one more pass for both
  EXPECT_EQ(d->GetPasses(), 3);
  EXPECT_EQ(d->mode, 5);
}

TEST(DescriptivesPasses, ARequestForAllResultsEnds) {
  // kRequestAll finishes in two passes, clears every requested bit and marks the 15 low computed
  // bits. Asking again costs nothing.
  CRefPtr<Descriptives> d = Describe(kA, kRequestAll);
  EXPECT_EQ(d->GetPasses(), 2);
  EXPECT_EQ(d->GetRequested(), 0u);
  EXPECT_EQ(d->GetComputed(), 0x7FFFu);  // the bits of the groups; the rest belong to none
  EXPECT_TRUE(Near(d->kurtosis.value, -0.11539779473082712));
  d->Update(kRequestAll);
  EXPECT_EQ(d->GetPasses(), 2);
}

TEST(DescriptivesPasses, EscMidPassLeavesTheBitsRequestedAndALaterUpdateFinishes) {
  struct Case {
    const char* what;
    int32_t escAt;
    int32_t passesAfterRetry;
  } const cases[] = {{"in the first pass", 5, 2}, {"in the second pass", 22 + 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefPtr<ArrayValues> values(new ArrayValues(kA));
    CRefPtr<Descriptives> d(new Descriptives(values));
    values->EscAt(c.escAt);
    bool escaped = false;
    try {
      d->Update(kDescSpread);
    } catch (CancelKeyException*) {
      escaped = true;
    }
    EXPECT_TRUE(escaped);
    // After the cancel, SD stays requested but not computed, so the next Update picks it up.
    EXPECT_NE(d->GetRequested() & kDescSD, 0u);
    EXPECT_EQ(d->GetComputed() & kDescSD, 0u);
    const int32_t passes = d->GetPasses();
    d->Update(kDescSpread);
    // A cancel in the first pass costs both passes again. A cancel in the second costs only that
    // pass, so the first pass's results outlive the cancel.
    EXPECT_EQ(d->GetPasses() - passes, c.passesAfterRetry);
    EXPECT_TRUE(Near(d->sd, 3.8797517554877818));  // sd(x)
    EXPECT_EQ(d->n, 20);
  }
}

TEST(DescriptivesPasses, EqualValuesShareOneObject) {
  // Equal ArrayValues map to one shared Descriptives; changing the second constructor argument
  // from 7 to 8 yields another object.
  CRefPtr<Descriptives> first = DescriptivesOf(new ArrayValues(kB, 7), kDescMean);
  CRefPtr<Descriptives> second = DescriptivesOf(new ArrayValues(kB, 7), kDescSD);
  CRefPtr<Descriptives> other = DescriptivesOf(new ArrayValues(kB, 8), kDescSD);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_NE(first.Get(), other.Get());
  // The mean costs one pass, and the SD requested through the second handle adds one more to the
  // same object.
  EXPECT_EQ(first->GetPasses(), 2);  // the mean, then the SD on the same object
}

}  // namespace
