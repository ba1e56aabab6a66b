// Tests on data with many equal leading digits, typed as users type them, against R: the
// mean to its last digit (a t of 0 where the mean is the hypothesised one), and spreads in
// the values' 13th digit computed rather than refused as zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stats_support.h"
#include "stats/descriptive.h"
#include "stats/ztf.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;
using Rows = std::vector<std::vector<std::string>>;

enum : int32_t {
  kData = 5008,
  kFactor = 5016,
  kLevel = 5025,
  kMean = 5104,
};

// 1e9 + step (k mod period) typed with the step's decimals, for k = 0 .. count - 1, under
// "Reading"; with a second period, as many values again of group "B" after group "A".
Rows Readings(int count, double step, int decimals, int period, int secondPeriod = 0) {
  Rows rows = {{"Reading", "Group"}};
  for (int group = 0; group < (secondPeriod > 0 ? 2 : 1); ++group) {
    for (int k = 0; k < count; ++k) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*f", decimals, 1e9 + step * (k % (group == 0 ? period : secondPeriod)));
      rows.push_back({text, group == 0 ? "A" : "B"});
    }
  }
  return rows;
}

class AccuracyTest : public StatsTest {
 protected:
  // The data of Readings in a dataset; with two groups the factor is nominal.
  void Readings(const Rows& rows, bool grouped) {
    Dataset(rows);
    SetType("Reading", TypeContinuous);
    if (grouped) SetType("Group", TypeNominal);
  }
  TTest* TwoGroups(int32_t command) {
    Create(command);
    Choose(kData, {Var("Reading")});
    Choose(kFactor, {Var("Group")});
    const stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, 0) << raised.text;
    return static_cast<TTest*>(test.Get());
  }
};

TEST_F(AccuracyTest, AMeanEqualToTheHypothesisedOneGivesTZero) {
  // x <- as.numeric(sprintf("%.3f", 1e9 + 0.001 * (0:9999 %% 10)));
  // t.test(x, mu = 1000000000.0045): t 0, p 1
  Readings(::Readings(10000, 0.001, 3, 10), false);
  Create(1025);
  Choose(kData, {Var("Reading")});
  Number(kMean, 1000000000.0045);
  ASSERT_EQ(Run().code, 0);
  auto* t = static_cast<TTest*>(test.Get());
  EXPECT_EQ(t->difference, 0);
  EXPECT_EQ(t->t, 0);
  EXPECT_TRUE(Near(t->p.p, 1, 1e-15));
}

TEST_F(AccuracyTest, TwoGroupsOfManyEqualDigitsAsR) {
  // a <- as.numeric(sprintf("%.3f", 1e9 + 0.001 * (0:4999 %% 10)));
  // b <- as.numeric(sprintf("%.3f", 1e9 + 0.001 * (0:4999 %% 7))); t.test(a, b, var.equal = TRUE)
  Readings(::Readings(5000, 0.001, 3, 10, 7), true);
  EXPECT_TRUE(Near(TwoGroups(1026)->t, 30.322274144990647, 1e-10));
}

TEST_F(AccuracyTest, SpreadsInTheThirteenthDigitAreTheDatasOwn) {
  // y <- as.numeric(sprintf("%.4f", 1e9 + 0.0001 * (0:9999 %% 10))); r <- t.test(y, mu = 1e9)
  Readings(::Readings(10000, 0.0001, 4, 10), false);
  Create(1025);
  Choose(kData, {Var("Reading")});
  Number(kMean, 1e9);
  const stats_test::Raised raised = Run();
  ASSERT_EQ(raised.code, 0) << raised.text;
  auto* t = static_cast<TTest*>(test.Get());
  EXPECT_TRUE(Near(t->t, 156.6684695324108, 1e-10));
  // The interval of the difference, r$conf.int - 1e9 (R's limits are doubles near 1e9, so
  // within about two of their spacing, 1.2e-7)
  EXPECT_NEAR(t->ci.Lower(), 0.00044441223144531250, 3e-7);
  EXPECT_NEAR(t->ci.Upper(), 0.00045561790466308594, 3e-7);

  // The summary's SD and interval of the mean: sd(y), t.test(y)$conf.int - 1e9
  Create(1008);
  Choose(kData, {Var("Reading")});
  Number(kLevel, 95);
  ASSERT_EQ(Run().code, 0);
  auto* summary = static_cast<SummaryDescriptives*>(test.Get());
  EXPECT_TRUE(Near(summary->sd, 2.8724035499759720e-04, 1e-9));
  EXPECT_NEAR(summary->mean.ci.Lower() - 1e9, 0.00044453144073486328, 3e-7);
  EXPECT_NEAR(summary->mean.ci.Upper() - 1e9, 0.00045561790466308594, 3e-7);

  // a, b: the same with 0.0001 and 4 decimals; var.test(a, b)$statistic,
  // t.test(a, b, var.equal = TRUE)$statistic, t.test(a, b)$statistic
  Readings(::Readings(5000, 0.0001, 4, 10, 7), true);
  Create(1028);
  Choose(kData, {Var("Reading")});
  Choose(kFactor, {Var("Group")});
  ASSERT_EQ(Run().code, 0);
  EXPECT_TRUE(Near(static_cast<FTest*>(test.Get())->f, 2.0623232197478254, 1e-9));
  EXPECT_TRUE(Near(TwoGroups(1026)->t, 30.318416256969005, 1e-9));
}

TEST_F(AccuracyTest, NearTheLargestDoubleWhatADoubleHoldsIsShownAndTheRestMissing) {
  // w <- c(1.5, 1.7, 1.6, 1.2); t.test(w, mu = 0), the SD, SE and limits times 1e308: the
  // squared deviations overflow a double, the SD does not; the upper limit (1.84e308) does.
  Dataset({{"Reading"}, {"1.5E+308"}, {"1.7E+308"}, {"1.6E+308"}, {"1.2E+308"}});
  Create(1025);
  Choose(kData, {Var("Reading")});
  Number(kMean, 0);
  const stats_test::Raised raised = Run();
  ASSERT_EQ(raised.code, 0) << raised.text;
  auto* t = static_cast<TTest*>(test.Get());
  ASSERT_EQ(t->table.sd.GetSize(), 1);
  EXPECT_TRUE(Near(t->table.sd[0] / 1e307, 2.1602468994692866, 1e-12));
  EXPECT_TRUE(Near(t->table.se[0] / 1e307, 1.0801234497346433, 1e-12));
  EXPECT_TRUE(Near(t->t, 13.887301496588272, 1e-12));
  EXPECT_TRUE(Near(t->p.p, 8.0829367562029525e-04, 1e-9));
  EXPECT_TRUE(Near(t->ci.Lower() / 1e308, 1.1562565118141689, 1e-7));
  EXPECT_TRUE(std::isnan(t->ci.Upper())) << t->ci.Upper();  // missing, not an open side
}

}  // namespace
