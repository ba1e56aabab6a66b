// The Mann-Whitney, Kruskal-Wallis and median tests on in-memory groups, against R.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "support_data.h"
#include "stats/independent_groups.h"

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
  // The level the interval achieves: 1 - 2 * pwilcox(qwilcox(0.025, 5, 6) - 1, 5, 6)
  EXPECT_FLOAT_EQ(test->ci.level, 96.969696969696972f);
  EXPECT_EQ(test->ci.method, kMethodExact);
}

// The interval shows the level its positions achieve, and that level comes from the level
// held in single precision, as in the other rank tests.
TEST(MannWhitneyTest, TheIntervalShowsTheLevelItAchieves) {
  struct Case {
    const char* what;
    std::vector<double> g1, g2;
    float level;
    double achieved, lower, upper;
  } const cases[] = {
      // wilcox.test(x, y, conf.int=TRUE, conf.level=0.99): "not achievable", attr conf.level
      // 0.9642857142857143 = 1 - 2 * pwilcox(0, 3, 5)
      {"no position reaches 99%",
       {33.79, 38.65, 35.45},
       {23.64, 27.65, 28.82, 11.44, 32.28},
       99,
       96.428571428571431,
       1.509999999999998,
       27.210000000000001},
      // 1 - 0.8f x ... leaves pwilcox(1, 3, 3) = 0.1 exactly on the boundary, inside it:
      // sort(outer(x, y, "-"))[c(2, 8)] at 1 - 2 * pwilcox(1, 3, 3) = 0.8. (R, whose
      // alpha 1 - 0.8 falls a hair under 0.2, takes the widest interval.)
      {"an exact boundary", {1.2, 3.4, 5.9}, {0.5, 2.2, 4.8}, 80, 80, -1.3999999999999999, 3.7000000000000002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDataset dataset;
    CRefPtr<MannWhitneyTest> test(new MannWhitneyTest);
    test->groups = Groups(dataset, {c.g1, c.g2});
    test->ci.level = c.level;
    test->Update(kRequestAll);
    EXPECT_NEAR(test->ci.level, c.achieved, 1e-4);
    EXPECT_EQ(test->ci.method, kMethodExact);
    EXPECT_NEAR(test->ci.Lower(), c.lower, 1e-12);
    EXPECT_NEAR(test->ci.Upper(), c.upper, 1e-12);
  }
}

// The estimate and the limits are selected from the sorted groups: they are the very values
// the formed differences give, ties and all.
TEST(MannWhitneyTest, EstimateAndLimitsAreThoseOfTheFormedDifferences) {
  std::mt19937 random(116);
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<double> g[2];
    for (auto& group : g) {
      const int size = 2 + int(random() % 20);
      for (int i = 0; i < size; ++i) group.push_back(double(int(random() % 9)) * 0.3);
    }
    std::vector<double> formed;
    for (double x : g[0])
      for (double y : g[1]) formed.push_back(x - y);
    std::sort(formed.begin(), formed.end());
    const size_t half = formed.size() / 2;
    const double median = formed.size() % 2 ? formed[half] : (formed[half - 1] + formed[half]) / 2;

    MemoryDataset dataset;
    CRefPtr<MannWhitneyTest> test(new MannWhitneyTest);
    test->groups = Groups(dataset, {g[0], g[1]});
    test->p.SetTails(trial % 3);
    test->Update(kRequestAll);
    EXPECT_EQ(std::bit_cast<uint64_t>(test->difference), std::bit_cast<uint64_t>(median));
    const int method = g[0].size() <= 15 && g[1].size() <= 15 ? kExactMethod : kNormalMethod;
    const Interval positions = MannWhitneyInterval(1 - 95 * 0.01f, int32_t(g[0].size()), int32_t(g[1].size()),
                                                   trial % 3, method);
    for (auto [limit, position] :
         {std::pair{test->ci.Lower(), positions.lower}, {test->ci.Upper(), positions.upper}}) {
      if (IsMissing(position)) {
        EXPECT_EQ(std::bit_cast<uint64_t>(limit), std::bit_cast<uint64_t>(position));
      } else {
        EXPECT_EQ(limit, formed[size_t(position)]) << position;
      }
    }
  }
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
  EXPECT_EQ(test->ci.method, kMethodNormal);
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
