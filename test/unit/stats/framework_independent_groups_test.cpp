// The Mann-Whitney, Kruskal-Wallis and median tests on in-memory groups, against R.
#include <gtest/gtest.h>

#include <cmath>

#include "support_data.h"
#include "stats/test_independent_groups.h"

namespace {

using stats_test::MemoryDataset;

// One continuous column per group.
CRefPtr<Variables> Groups(MemoryDataset& dataset, std::vector<std::vector<double>> columns) {
  CRefPtr<Variables> list(new Variables);
  int32_t i = 0;
  for (auto& column : columns) {
    const CStr name = CStr::Format("g%d", ++i);
    list->AddUnique(dataset.Add(name.c_str(), std::move(column)));
  }
  return list;
}

const std::vector<double> kG1 = {1.1, 2.3, 3.5, 4.2, 6.8};
const std::vector<double> kG2 = {2.9, 5.1, 7.4, 8.0, 9.6, 10.2};

TEST(MannWhitneyTest, ExactWithoutTiesMatchesR) {
  MemoryDataset dataset;
  CRefPtr<MannWhitneyTest> test(new MannWhitneyTest);
  test->groups = Groups(dataset, {kG1, kG2});
  test->Update(kRequestAll);
  EXPECT_EQ(test->ranks.rankSums[0], 19);  // tapply(rank(c(g1, g2)), g, sum)
  EXPECT_EQ(test->ranks.rankSums[1], 47);
  EXPECT_EQ(test->u, 26);  // 5 * 6 - wilcox.test(g1, g2)$statistic
  EXPECT_EQ(test->u + test->ranks.u[1], 30);
  EXPECT_EQ(test->p.GetMethod(), kMethodExact);
  // wilcox.test(g1, g2, conf.int=TRUE, exact=TRUE)
  EXPECT_NEAR(test->p.p, 0.051948051948051951, 1e-9);
  EXPECT_NEAR(test->difference, -3.85, 1e-12);
  EXPECT_NEAR(test->ci.Lower(), -7.3, 1e-9);
  EXPECT_NEAR(test->ci.Upper(), 0.6, 1e-9);
  EXPECT_FLOAT_EQ(test->ci.level, 95);
}

TEST(MannWhitneyTest, LevelOneSidedAndEmptyLevelCases) {
  MemoryDataset dataset;
  CRefPtr<MannWhitneyTest> test(new MannWhitneyTest);
  test->groups = Groups(dataset, {kG1, kG2});
  test->ci.level = 90;
  test->Update(kRequestAll);
  // wilcox.test(g1, g2, conf.int=TRUE, exact=TRUE, conf.level=0.9)$conf.int
  EXPECT_NEAR(test->ci.Lower(), -6.7, 1e-9);
  EXPECT_NEAR(test->ci.Upper(), -0.6, 1e-9);

  CRefPtr<MannWhitneyTest> less(new MannWhitneyTest);
  less->groups = test->groups;
  less->p.SetTails(1);
  less->Update(kRequestAll);
  EXPECT_NEAR(less->p.p, 0.025974025974025976, 1e-9);  // alternative="less"
  EXPECT_TRUE(std::isinf(less->ci.Lower()));           // the open side stays open

  CRefPtr<MannWhitneyTest> none(new MannWhitneyTest);
  none->groups = test->groups;
  none->ci.level = NAN;  // no level: U and p only
  none->Update(kRequestAll);
  EXPECT_NEAR(none->p.p, 0.051948051948051951, 1e-9);
  EXPECT_TRUE(IsMissing(none->difference));
}

TEST(MannWhitneyTest, AGroupAbove15UsesTheNormalApproximationCorrectedForTies) {
  MemoryDataset dataset;
  CRefPtr<MannWhitneyTest> test(new MannWhitneyTest);
  test->groups = Groups(dataset, {{1, 2, 2, 3, 4, 4, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12}, {4, 6, 9, 13, 15}});
  test->Update(kRequestAll);
  EXPECT_EQ(test->p.GetMethod(), kMethodNormal);
  EXPECT_TRUE(test->p.flags & P::kTiesCorrected);
  EXPECT_EQ(test->u, 16 * 5 - 21.5);  // wilcox.test(h1, h2, exact=FALSE, correct=FALSE)$statistic
  EXPECT_NEAR(test->p.p, 0.12488739557717583, 1e-7);
}

TEST(KruskalWallisTest, ThreeGroupsMatchRAndAllTiedGivesZero) {
  MemoryDataset dataset;
  CRefPtr<KruskalWallisTest> test(new KruskalWallisTest);
  test->groups = Groups(dataset, {{3, 5, 7, 9, 11}, {4, 8, 12, 14, 16, 18}, {1, 2, 3, 6}});
  test->Update(kRequestAll);
  EXPECT_EQ(test->ranks.rankSums[0], 38.5);  // tapply(rank(y), g, sum)
  EXPECT_EQ(test->ranks.rankSums[2], 13.5);
  EXPECT_NEAR(test->kw, 7.647614788312454337, 1e-9);  // kruskal.test(y ~ g)
  EXPECT_NEAR(test->p.p, 0.021844471847204498, 1e-9);
  EXPECT_EQ(test->p.GetTails(), P::kNoTails);
  EXPECT_TRUE(test->p.flags & P::kTiesCorrected);

  // Every value equal: no statistic to divide by the vanished tie term.
  for (int32_t n : {3, 7, 10, 31}) {
    SCOPED_TRACE(n);
    MemoryDataset tied;
    CRefPtr<KruskalWallisTest> flat(new KruskalWallisTest);
    flat->groups = Groups(tied, {std::vector<double>(n, 2.5), std::vector<double>(n + 1, 2.5)});
    flat->Update(kRequestAll);
    EXPECT_EQ(flat->kw, 0);
    EXPECT_EQ(flat->p.p, 1);
  }
}

TEST(MedianTest, TwoGroupsFisherThreeGroupsChiSquare) {
  MemoryDataset dataset;
  CRefPtr<MedianTest> three(new MedianTest);
  three->groups = Groups(dataset, {{3, 5, 7, 9, 11}, {4, 8, 12, 14, 16, 18}, {1, 2, 3, 6}});
  three->Update(kRequestAll);
  EXPECT_EQ(three->median, 7);              // median(y); 7 itself counts at or below
  EXPECT_EQ(three->medians.column1[0], 3);  // table(y > median(y), g)
  EXPECT_EQ(three->medians.column2[1], 5);
  for (int32_t g = 0; g < 3; ++g)
    EXPECT_EQ(three->medians.column1[g] + three->medians.column2[g], three->medians.n[g]);
  EXPECT_NEAR(three->p.p, 0.032870536438748661, 1e-9);  // chisq.test(tab)
  EXPECT_EQ(three->p.GetMethod(), kMethodNone);         // the chi-square test leaves its method unset: no method note
  EXPECT_EQ(three->p.GetTails(), P::kNoTails);

  MemoryDataset other;
  CRefPtr<MedianTest> two(new MedianTest);
  two->groups = Groups(other, {kG1, kG2});
  two->Update(kRequestAll);
  // min(1, 2 * min(fisher.test(tab, alternative="less")$p.value, ...greater...))
  EXPECT_NEAR(two->p.p, 0.35064935064935071, 1e-9);
  EXPECT_EQ(two->p.GetMethod(), kMethodExact);
  EXPECT_EQ(two->p.GetTails(), P::kNoTails);
}

}  // namespace
