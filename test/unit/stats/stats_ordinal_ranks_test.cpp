// Rank tests of independent groups on an ordinal variable rank the categories' values,
// whatever order the categories were met in (their codes), and give no estimate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/value.h"
#include "stats/independent_groups.h"
#include "stats_support.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

enum : int32_t { kData = 5008, kFactor = 5016, kLevel = 5025 };

class OrdinalRanksTest : public StatsTest {
 protected:
  // Score (ordinal, met as 3, 1, 2: codes 1, 2, 3 in that order) by Group:
  // A 3 1 2 1 1 2 and B 3 3 2 3 2 3.
  void ScoreByGroup() {
    Dataset({{"Score", "Group"},
             {"3", "A"},
             {"3", "B"},
             {"1", "A"},
             {"2", "B"},
             {"2", "A"},
             {"3", "B"},
             {"1", "A"},
             {"2", "B"},
             {"1", "A"},
             {"3", "B"},
             {"2", "A"},
             {"3", "B"}});
    SetType("Score", TypeOrdinal);
    SetType("Group", TypeNominal);
  }
};

TEST_F(OrdinalRanksTest, MannWhitneyAndKruskalWallisRankTheCategoriesValues) {
  // A <- c(3, 1, 2, 1, 1, 2); B <- c(3, 3, 2, 3, 2, 3)
  // tapply(rank(c(A, B)), rep(1:2, each = 6), sum): 27 51
  {
    SCOPED_TRACE("Mann-Whitney");
    // U = 6 x 6 + 6 x 7 / 2 - 27 = 30 (36 - wilcox.test(A, B)$statistic)
    ScoreByGroup();
    Create(1043);
    Choose(kData, {Var("Score")});
    Choose(kFactor, {Var("Group")});
    Number(kLevel, 95);
    const stats_test::Raised raised = Run();
    ASSERT_EQ(raised.code, 0) << raised.text;
    auto* m = static_cast<MannWhitneyTest*>(test.Get());
    EXPECT_EQ(m->ranks.rankSums[0], 27);
    EXPECT_EQ(m->ranks.rankSums[1], 51);
    EXPECT_EQ(m->u, 30);
    // No difference of ordinal values is estimated.
    EXPECT_TRUE(IsMissing(m->difference));
    EXPECT_TRUE(IsMissing(m->ci.Lower()));
  }
  {
    SCOPED_TRACE("Kruskal-Wallis");
    // kruskal.test(list(A, B)): 4.1904761904761916, p 0.040651677096943763
    ScoreByGroup();
    Create(1045);
    Choose(kData, {Var("Score")});
    Choose(kFactor, {Var("Group")});
    const stats_test::Raised raised = Run();
    ASSERT_EQ(raised.code, 0) << raised.text;
    auto* k = static_cast<KruskalWallisTest*>(test.Get());
    EXPECT_TRUE(Near(k->kw, 4.1904761904761916, 1e-12));
    EXPECT_TRUE(Near(k->p.p, 0.040651677096943763, 1e-9));
  }
}

}  // namespace
