// Pairs whose difference overflows (+inf and -inf): the paired tests leave those rows out
// as missing differences and say so, instead of hanging, inverting an interval or
// dropping them without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/runs_sign_wilcoxon.h"
#include "stats/ztf.h"
#include "stats_support.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

enum : int32_t { kVariable1 = 5011, kVariable2 = 5012, kLevel = 5025 };

class InfiniteDifferencesTest : public StatsTest {
 protected:
  // The differences 3, -1, 4, 6, -2, 8, 5, 10, -7, 9 and, between them, +inf and -inf.
  stats_test::Raised RunPaired(int32_t command) {
    Dataset({{"Score", "Score"},
             {"Before", "After"},
             {"20", "17"},
             {"25", "26"},
             {"31", "27"},
             {"1.7E+308", "-1.7E+308"},
             {"28", "22"},
             {"22", "24"},
             {"35", "27"},
             {"-1.7E+308", "1.7E+308"},
             {"27", "22"},
             {"40", "30"},
             {"19", "26"},
             {"33", "24"}},
            true);
    Create(command);
    Choose(kVariable1, {Var("Score - Before")});
    Choose(kVariable2, {Var("Score - After")});
    Number(kLevel, 95);
    return Run();
  }
};

TEST_F(InfiniteDifferencesTest, PairedTestsLeaveOutDifferencesThatOverflow) {
  // d <- c(3, -1, 4, 6, -2, 8, 5, 10, -7, 9)
  {
    SCOPED_TRACE("paired t");
    // t.test(d): t 2.0493901531919194, df 9, p 0.070683458135026425,
    // CI -0.36336884534267672 7.3633688453426753
    ASSERT_EQ(RunPaired(1027).code, 0);
    auto* t = static_cast<TTestPaired*>(test.Get());
    EXPECT_EQ(t->n.n, 10);
    EXPECT_EQ(t->n.excludedMissing, 2);
    EXPECT_EQ(t->df, 9);
    EXPECT_TRUE(Near(t->t, 2.0493901531919194, 1e-12));
    EXPECT_TRUE(Near(t->p.p, 0.070683458135026425, 1e-9));
    EXPECT_TRUE(Near(t->ci.Lower(), -0.36336884534267672));
    EXPECT_TRUE(Near(t->ci.Upper(), 7.3633688453426753));
  }
  {
    SCOPED_TRACE("sign");
    // binom.test(sum(d > 0), 10)$p.value: 0.34375000000000011; interval sort(d)[c(2, 9)]:
    // -2 9, achieved 1 - 2 * pbinom(1, 10, .5) = 0.978515625
    ASSERT_EQ(RunPaired(1041).code, 0);
    auto* s = static_cast<SignTest*>(test.Get());
    EXPECT_EQ(s->n.n, 10);
    EXPECT_EQ(s->n.excludedMissing, 2);
    EXPECT_EQ(s->sign, 7);
    EXPECT_TRUE(Near(s->p.p, 0.34375000000000011, 1e-12));
    EXPECT_EQ(s->ci.Lower(), -2);
    EXPECT_EQ(s->ci.Upper(), 9);
  }
  {
    SCOPED_TRACE("Wilcoxon");
    // wilcox.test(d, conf.int = TRUE): V 45, p 0.083984375, (pseudo)median 4, CI -1 7.5
    ASSERT_EQ(RunPaired(1042).code, 0);
    auto* w = static_cast<WilcoxonSignedRanksTest*>(test.Get());
    EXPECT_EQ(w->n.n, 10);
    EXPECT_EQ(w->n.excludedMissing, 2);
    EXPECT_EQ(w->w, 45);
    EXPECT_TRUE(Near(w->p.p, 0.083984375, 1e-12));
    EXPECT_EQ(w->difference, 4);
    EXPECT_EQ(w->ci.Lower(), -1);
    EXPECT_EQ(w->ci.Upper(), 7.5);
  }
}

TEST_F(InfiniteDifferencesTest, WalshAveragesOfHugeDifferencesDoNotOverflow) {
  // Every average of 1.6e308 and 1.7e308 with itself and with the other is finite.
  const double sorted[] = {1.6e308, 1.7e308};
  EXPECT_EQ(WalshOrderStatistic(sorted, 2, 0), 1.6e308);
  EXPECT_TRUE(Near(WalshOrderStatistic(sorted, 2, 1), 1.65e308, 1e-15));
  EXPECT_EQ(WalshOrderStatistic(sorted, 2, 2), 1.7e308);
}

}  // namespace
