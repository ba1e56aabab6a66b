// Tests of figures on any scale against R: an SD judged for r and F on a bound that does not
// grow with n, the F test as a ratio of scaled sums at 1e-160 and 1e-300, a t interval given
// whenever its test is, and the rounding noise of decimal data read as zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "numerics/missing.h"
#include "stats_support.h"
#include "stats/correlation.h"
#include "stats/descriptive.h"
#include "stats/ztf.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;
using Rows = std::vector<std::vector<std::string>>;

enum : int32_t {
  kData = 5008,
  kX = 5009,
  kY = 5010,
  kFactor = 5016,
  kLevel = 5025,
  kMean = 5104,
  kUnequal = 5106,
  kCommandPearson = 1072,
  kCommandTTest1 = 1025,
  kCommandTTestIndependent = 1026,
  kCommandFTest = 1028,
  kCommandSummary = 1008,
};

std::string Text(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// Two columns "Value" and "Group": group A's values, then group B's.
Rows TwoGroups(const std::vector<double>& a, const std::vector<double>& b) {
  Rows rows = {{"Value", "Group"}};
  for (double x : a) rows.push_back({Text(x), "A"});
  for (double x : b) rows.push_back({Text(x), "B"});
  return rows;
}

std::vector<double> Scaled(std::vector<double> values, double factor) {
  for (double& x : values) x *= factor;
  return values;
}

class ScaleTest : public StatsTest {
 protected:
  // A test of the two groups of "Value" by "Group".
  template <class Kind>
  Kind* ByGroup(const Rows& rows, int32_t command, bool unequal = false) {
    Dataset(rows);
    SetType("Value", TypeContinuous);
    SetType("Group", TypeNominal);
    Create(command);
    Choose(kData, {Var("Value")});
    Choose(kFactor, {Var("Group")});
    if (command == kCommandTTestIndependent) Bool(kUnequal, unequal);
    const stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, 0) << raised.text;
    return raised.code == 0 ? static_cast<Kind*>(test.Get()) : nullptr;
  }
};

// 1e9 + 0.0001 (k mod period) typed with four decimals.
std::string Hz(int k, int period) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", 1e9 + 0.0001 * (k % period));
  return text;
}

// R's cor.test and var.test have no essentially-constant rule: an SD of values at 1e9 that
// differ in their 13th digit is the data's own at any n, where the SE's bound (10 epsilon
// sqrt(n) of the mean) would refuse it from about 17,000 values on.
TEST_F(ScaleTest, AnSDForRAndFIsJudgedOnABoundThatDoesNotGrowWithN) {
  struct Case {
    const char* what;
    std::function<void()> run;
  } const cases[] = {
      {"Pearson of 65,535 rows",
       [&] {
         // k <- 0:65534; Hz <- as.numeric(sprintf("%.4f", 1e9 + 0.0001 * (k %% 10)))
         // Load <- (k %% 10) + (k %% 3); ct <- cor.test(Hz, Load)
         Rows rows = {{"Hz", "Load"}};
         for (int k = 0; k < 65535; ++k) rows.push_back({Hz(k, 10), std::to_string(k % 10 + k % 3)});
         Dataset(rows, false, 0);
         SetType("Hz", TypeContinuous);
         SetType("Load", TypeContinuous);
         Create(kCommandPearson);
         Choose(kX, {Var("Hz")});
         Choose(kY, {Var("Load")});
         const stats_test::Raised raised = Run();
         ASSERT_EQ(raised.code, 0) << raised.text;
         auto* pearson = static_cast<PearsonCorrelation*>(test.Get());
         EXPECT_EQ(pearson->n.n, 65535);
         EXPECT_TRUE(Near(pearson->r, 0.9618906482905375, 1e-9));            // ct$estimate
         EXPECT_TRUE(Near(pearson->ci.Lower(), 0.96131397556137743, 1e-9));  // ct$conf.int
         EXPECT_TRUE(Near(pearson->ci.Upper(), 0.96245888939246016, 1e-9));
       }},
      {"F test of two groups of 32,767",
       [&] {
         // a <- as.numeric(sprintf("%.4f", 1e9 + 0.0001 * (0:32766 %% 10)))
         // b <- as.numeric(sprintf("%.4f", 1e9 + 0.0001 * (0:32766 %% 7))); vt <- var.test(a, b)
         Rows rows = {{"Value", "Group"}};
         for (int k = 0; k < 32767; ++k) rows.push_back({Hz(k, 10), "A"});
         for (int k = 0; k < 32767; ++k) rows.push_back({Hz(k, 7), "B"});
         FTest* f = ByGroup<FTest>(rows, kCommandFTest);
         ASSERT_NE(f, nullptr);
         EXPECT_TRUE(Near(f->f, 2.0627315213896518, 1e-9));           // vt$statistic
         EXPECT_TRUE(Near(f->ci.Lower(), 2.0185416612015925, 1e-6));  // vt$conf.int
         EXPECT_TRUE(Near(f->ci.Upper(), 2.1078887848178689, 1e-6));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// The F test as the ratio of the groups' sums of squared deviations formed on a scale where
// they neither overflow nor underflow, as the independent t's SE is: the same figures at
// 1e-160 and 1e-300 as on the data's own scale.
TEST_F(ScaleTest, TheFTestIsARatioOfScaledSums) {
  // g1 <- c(68, 72, 75, 61, 70); g2 <- c(46, 55, 52, 49, 58); vt <- var.test(g1, g2): R
  // overflows or underflows on g1 * 1e-160 and * 1e300, so the scaled data are checked
  // against the figures of the unscaled ones (the same ratio).
  const std::vector<double> g1 = {68, 72, 75, 61, 70};
  const std::vector<double> g2 = {46, 55, 52, 49, 58};
  for (double factor : {1.0, 1e-160, 1e-300, 1e300}) {
    SCOPED_TRACE(factor);
    FTest* f = ByGroup<FTest>(TwoGroups(Scaled(g1, factor), Scaled(g2, factor)), kCommandFTest);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Near(f->f, 1.231111111111111, 1e-12));            // vt$statistic
    EXPECT_TRUE(Near(f->ci.Lower(), 0.12818025722105764, 1e-6));  // vt$conf.int
    EXPECT_TRUE(Near(f->ci.Upper(), 11.824243458081039, 1e-6));
    EXPECT_TRUE(Near(f->p.p, 0.84517725039588654, 1e-9));  // vt$p.value
  }
}

// The interval's SE is judged as the test's acceptance judges it: a test given on data whose
// estimate is far from the data's mean (two groups about 0 apart from each other by 2e9, a
// hypothesised mean far from the data) gives its interval too.
TEST_F(ScaleTest, ATIntervalIsGivenWheneverItsTestIs) {
  std::vector<double> a, b, one;
  for (int k = 0; k < 4; ++k) {
    a.push_back(1e9 + k * 3.6e-6);
    b.push_back(-1e9 - k * 3.6e-6);
    one.push_back(1 + k * 1e-12);
  }
  struct Case {
    const char* what;
    std::function<TTest*()> run;
    double centre, lower, upper, tolerance;
  } const cases[] = {
      // G1 <- 1e9 + (0:3) * 3.6e-6; G2 <- -1e9 - (0:3) * 3.6e-6
      // t.test(G1, G2, var.equal = TRUE)$conf.int - 2e9 (limits near 2e9, spacing 2.4e-7)
      {"pooled", [&] { return ByGroup<TTest>(TwoGroups(a, b), kCommandTTestIndependent); }, 2e9,
       2.6226043701171875e-06, 1.9073486328125000e-05, 5e-7},
      // t.test(G1, G2)$conf.int - 2e9
      {"Welch", [&] { return ByGroup<TTest>(TwoGroups(a, b), kCommandTTestIndependent, true); }, 2e9,
       2.6226043701171875e-06, 1.9073486328125000e-05, 5e-7},
      // x <- 1 + (0:3) * 1e-12; t.test(x, mu = -1000)$conf.int - 1, the difference's
      // interval less 1001 (limits near 1001, spacing 1.1e-13)
      {"one sample",
       [&]() -> TTest* {
         Rows rows = {{"Value"}};
         for (double x : one) rows.push_back({Text(x)});
         Dataset(rows);
         SetType("Value", TypeContinuous);
         Create(kCommandTTest1);
         Choose(kData, {Var("Value")});
         Number(kMean, -1000);
         const stats_test::Raised raised = Run();
         EXPECT_EQ(raised.code, 0) << raised.text;
         return raised.code == 0 ? static_cast<TTest*>(test.Get()) : nullptr;
       },
       1001, -6.8212102632969618e-13, 3.5242919693700969e-12, 3e-13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTest* t = c.run();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(IsMissing(t->t));
    EXPECT_NEAR(t->ci.Lower() - c.centre, c.lower, c.tolerance);
    EXPECT_NEAR(t->ci.Upper() - c.centre, c.upper, c.tolerance);
  }
}

// A figure within a few epsilon of the magnitude of the values it was formed from is their
// rounding (0.1 is no double), so it is zero; a figure small on the data's own scale is not.
TEST_F(ScaleTest, RoundingNoiseOfDecimalDataIsZero) {
  {
    // a <- c(12.1, 12.2, 19.8, 18.7); b <- c(12.9, 19.6, 14.6); tt <- t.test(a, b, var.equal = TRUE)
    // mean(a) - mean(b) is -1.7763568394002505e-15, the two means 15.7 apart by one
    // spacing; tt$conf.int -7.6180643074019834 to 7.6180643074019807, tt$p.value 1
    SCOPED_TRACE("difference between two means of 15.7");
    TTest* t = ByGroup<TTest>(TwoGroups({12.1, 12.2, 19.8, 18.7}, {12.9, 19.6, 14.6}), kCommandTTestIndependent);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->difference, 0);
    EXPECT_EQ(t->t, 0);
    EXPECT_TRUE(Near(t->ci.Lower(), -7.6180643074019834, 1e-6));
    EXPECT_TRUE(Near(t->ci.Upper(), 7.6180643074019807, 1e-6));
  }
  struct Case {
    const char* what;
    std::vector<double> values;
    double mean;
  } const cases[] = {
      // mean(c(0.1, 0.2, -0.3, 0.4, -0.4)) is 5.545694112263355e-18: noise of 0.4's rounding
      {"decimals summing to zero", {0.1, 0.2, -0.3, 0.4, -0.4}, 0},
      // mean(c(1e-9, -2e-9, 1.5e-9)) 1.6666666666666663e-10: small, but on the data's scale
      {"a small mean of small values", {1e-9, -2e-9, 1.5e-9}, 1.6666666666666663e-10},
      // mean(c(1, -1, 6e-15)) 1.9999995716468681e-15 (R's second pass rounds it in its
      // 64-bit accumulator; the double 6e-15 / 3 is 1.9999999999999998e-15): nine epsilon
      // of 1, the data's own
      {"a mean above the rounding", {1, -1, 6e-15}, 1.9999995716468681e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rows rows = {{"Value"}};
    for (double x : c.values) rows.push_back({Text(x)});
    Dataset(rows);
    SetType("Value", TypeContinuous);
    Create(kCommandSummary);
    Choose(kData, {Var("Value")});
    Number(kLevel, 95);
    const stats_test::Raised raised = Run();
    ASSERT_EQ(raised.code, 0) << raised.text;
    auto* summary = static_cast<SummaryDescriptives*>(test.Get());
    EXPECT_NEAR(summary->mean.value, c.mean, 1e-6 * std::fabs(c.mean));
  }
}

}  // namespace
