// Tests of figures on any scale against R: an SD judged for r and F on a bound that does not
// grow with n, the F test as a ratio of scaled sums at 1e-160 and 1e-300 (missing beyond a
// double), a t interval given whenever its test is, and every statistic formed from the
// figures as computed, rounding noise included.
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
  kPopulationSD = 5105,
  kVariable1 = 5011,
  kVariable2 = 5012,
  kUnequal = 5106,
  kCommandPearson = 1072,
  kCommandZTest = 1024,
  kCommandTTest1 = 1025,
  kCommandTTestIndependent = 1026,
  kCommandTTestPaired = 1027,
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

// A rounding rule only decides how a figure reads (the report writer's): every statistic is
// formed from the figures as computed, as R forms them. With many rows a difference of a
// few units in the data's last place is real; exact integers far apart have an exact mean;
// and the rounding of decimals stays what it is, so that a test of it finds nothing.
TEST_F(ScaleTest, EveryStatisticIsFormedFromTheFiguresAsComputed) {
  const auto run = [&](const Rows& rows, int32_t command, const std::function<void()>& choose) -> ::Test* {
    Dataset(rows, rows.size() > 1 && rows[1].size() > 1 && rows[0][0] == rows[0][1]);
    Create(command);
    choose();
    Number(kLevel, 95);
    const stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, 0) << raised.text;
    return raised.code == 0 ? test.Get() : nullptr;
  };
  const auto column = [](const std::vector<std::string>& values) {
    Rows rows = {{"Value"}};
    for (const std::string& x : values) rows.push_back({x});
    return rows;
  };
  const auto oneSample = [&](const Rows& rows, int32_t command, double mu, double sd) {
    return run(rows, command, [&] {
      Choose(kData, {Var("Value")});
      Number(kMean, mu);
      if (command == kCommandZTest) Number(kPopulationSD, sd);
    });
  };
  const auto summary = [&](const Rows& rows) {
    return static_cast<SummaryDescriptives*>(run(rows, kCommandSummary, [&] { Choose(kData, {Var("Value")}); }));
  };

  {
    // x <- rep(9000000000, 4096); x[seq(1, 4096, by = 16)] <- 9000000000.0001
    // d <- mean(x) - 9e9 5.7220458984375e-06 (three spacings of 9e9); se <- 1e-4 / sqrt(4096)
    // d / se 3.662109375, 2 * pnorm(-d / se) 2.5014700992243228e-04,
    // d -/+ qnorm(0.975) se 2.6596021725936661e-06 to 8.7844896242813343e-06
    SCOPED_TRACE("z of 4,096 readings of 9 GHz");
    std::vector<std::string> readings(4096, "9000000000");
    for (size_t k = 0; k < readings.size(); k += 16) readings[k] = "9000000000.0001";
    auto* z = static_cast<ZTest1*>(oneSample(column(readings), kCommandZTest, 9e9, 1e-4));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->difference, 5.7220458984375e-06);
    EXPECT_TRUE(Near(z->z, 3.662109375, 1e-12));
    EXPECT_TRUE(Near(z->p.p, 2.5014700992243228e-04, 1e-9));
    EXPECT_NEAR(z->ci.Lower(), 2.6596021725936661e-06, 1e-12);  // alpha from a float level
    EXPECT_NEAR(z->ci.Upper(), 8.7844896242813343e-06, 1e-12);
  }
  {
    // v <- c(1e15, -1e15, 1, 1); w <- c(1, -1, 0, 0): exact integers
    SCOPED_TRACE("exact integers far apart");
    const Rows v = column({"1e15", "-1e15", "1", "1"});
    SummaryDescriptives* d = summary(v);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sum, 2);           // sum(v)
    EXPECT_EQ(d->mean.value, 0.5);  // mean(v)
    // t.test(v, mu = 0.5): mean(v) - 0.5 is 0, t 0, p 1
    auto* t = static_cast<TTest*>(oneSample(v, kCommandTTest1, 0.5, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->difference, 0);
    EXPECT_EQ(t->t, 0);
    EXPECT_TRUE(Near(t->p.p, 1, 1e-12));
    // z <- mean(v) / (1 / sqrt(4)) 1, 2 * pnorm(-z) 0.31731050786291409
    auto* z = static_cast<ZTest1*>(oneSample(v, kCommandZTest, 0, 1));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->difference, 0.5);
    EXPECT_TRUE(Near(z->z, 1, 1e-12));
    EXPECT_TRUE(Near(z->p.p, 0.31731050786291409, 1e-9));
    // t.test(v, w, paired = TRUE): mean difference 0.5, t 1.2247448713915902e-15
    Rows pairs = {{"Pair", "Pair"}, {"A", "B"}, {"1e15", "1"}, {"-1e15", "-1"}, {"1", "0"}, {"1", "0"}};
    auto* paired = static_cast<TTest*>(run(pairs, kCommandTTestPaired, [&] {
      Choose(kVariable1, {Var("Pair - A")});
      Choose(kVariable2, {Var("Pair - B")});
    }));
    ASSERT_NE(paired, nullptr);
    EXPECT_EQ(paired->difference, 0.5);
    EXPECT_NEAR(paired->t, 1.2247448713915902e-15, 1e-24);
    // t.test(v, w, var.equal = TRUE): mean(v) - mean(w) 0.5, t 1.2247448713915891e-15
    TTest* independent = ByGroup<TTest>(TwoGroups({1e15, -1e15, 1, 1}, {1, -1, 0, 0}), kCommandTTestIndependent);
    ASSERT_NE(independent, nullptr);
    EXPECT_EQ(independent->difference, 0.5);
    EXPECT_NEAR(independent->t, 1.2247448713915891e-15, 1e-24);
  }
  {
    // a <- c(12.1, 12.2, 19.8, 18.7); b <- c(12.9, 19.6, 14.6); tt <- t.test(a, b, var.equal = TRUE)
    // mean(a) - mean(b) -1.7763568394002505e-15, the two means of 15.7 one spacing apart;
    // tt$statistic -5.9940037793247107e-16, tt$conf.int -7.6180643074019834 to
    // 7.6180643074019807, tt$p.value 1
    SCOPED_TRACE("difference between two means of 15.7");
    TTest* t = ByGroup<TTest>(TwoGroups({12.1, 12.2, 19.8, 18.7}, {12.9, 19.6, 14.6}), kCommandTTestIndependent);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->difference, -1.7763568394002505e-15);
    EXPECT_NEAR(t->t, -5.9940037793247107e-16, 1e-24);
    EXPECT_TRUE(Near(t->p.p, 1, 1e-12));
    EXPECT_TRUE(Near(t->ci.Lower(), -7.6180643074019834, 1e-6));
    EXPECT_TRUE(Near(t->ci.Upper(), 7.6180643074019807, 1e-6));
  }
  struct Case {
    const char* what;
    std::vector<std::string> values;
    double sum, mean;
  } const cases[] = {
      // d <- c(0.1, 0.2, -0.3, 0.4, -0.4): sum(d) 2.7755575615628914e-17 (2^-55), the
      // rounding of the decimals, and sum(d) / 5 5.551115123125783e-18, the doubles' exact
      // mean (R's mean(d) 5.545694e-18 from its 64-bit second pass)
      {"decimals summing to zero",
       {"0.1", "0.2", "-0.3", "0.4", "-0.4"},
       2.7755575615628914e-17,
       5.551115123125783e-18},
      // mean(c(1e-9, -2e-9, 1.5e-9)) 1.6666666666666663e-10: small, but on the data's scale
      {"a small mean of small values", {"1e-9", "-2e-9", "1.5e-9"}, 5e-10, 1.6666666666666663e-10},
      // mean(c(1, -1, 6e-15)) 1.9999995716468681e-15 (R's second pass rounds it in its
      // 64-bit accumulator; the double 6e-15 / 3 is 1.9999999999999998e-15)
      {"a mean above the rounding", {"1", "-1", "6e-15"}, 6e-15, 1.9999995716468681e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SummaryDescriptives* d = summary(column(c.values));
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->sum, c.sum, 1e-12 * std::fabs(c.sum));
    EXPECT_NEAR(d->mean.value, c.mean, 1e-6 * std::fabs(c.mean));
  }
}

// F of one group in a unit of 1e300 and the other of 1e-300 is about 1e600 (or 1e-600):
// beyond a double, so it is missing with its p and interval, never +inf or 0.
TEST_F(ScaleTest, AnFBeyondADoubleIsMissing) {
  const std::vector<double> g1 = {68, 72, 75, 61, 70};
  const std::vector<double> g2 = {46, 55, 52, 49, 58};
  for (const auto& [f1, f2] : {std::pair{1e300, 1e-300}, std::pair{1e-300, 1e300}}) {
    SCOPED_TRACE(f1);
    FTest* f = ByGroup<FTest>(TwoGroups(Scaled(g1, f1), Scaled(g2, f2)), kCommandFTest);
    ASSERT_NE(f, nullptr);
    // The missing value itself: an infinity would be written as one.
    EXPECT_TRUE(std::isnan(f->f)) << f->f;
    EXPECT_TRUE(std::isnan(f->p.p)) << f->p.p;
    EXPECT_TRUE(std::isnan(f->ci.Lower()) && std::isnan(f->ci.Upper()));
  }
  // var.test(g1, g2 * 1e-150)$statistic 1.231111111111111e300: held, so given
  FTest* f = ByGroup<FTest>(TwoGroups(g1, Scaled(g2, 1e-150)), kCommandFTest);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Near(f->f, 1.231111111111111e300, 1e-12));
}

}  // namespace
