// Kendall's tau with ties up to ten pairs, against enumeration: tau from the pairs of the
// data, the exact p from the distribution of S over every ordering of n untied ranks (the
// table the test keeps using with ties), in all three tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "foundation/stdexception.h"
#include "sheet_support.h"
#include "stats/parameters.h"
#include "stats/correlation.h"

namespace {

// S = concordant - discordant pairs, and the pairs tied in X only and in Y only.
struct Pairs {
  int32_t s = 0, concordant = 0, discordant = 0, tiedXOnly = 0, tiedYOnly = 0;
};

Pairs CountPairs(const std::vector<double>& x, const std::vector<double>& y) {
  Pairs pairs;
  for (size_t i = 0; i < x.size(); ++i) {
    for (size_t j = i + 1; j < x.size(); ++j) {
      const double dx = x[i] - x[j], dy = y[i] - y[j];
      if (dx * dy > 0) ++pairs.concordant;
      if (dx * dy < 0) ++pairs.discordant;
      if (dx == 0 && dy != 0) ++pairs.tiedXOnly;
      if (dy == 0 && dx != 0) ++pairs.tiedYOnly;
    }
  }
  pairs.s = pairs.concordant - pairs.discordant;
  return pairs;
}

// P(S <= s) and P(S >= s) over the n! orderings of 1..n against 1..n.
void EnumerateTails(int32_t n, int32_t s, double& lower, double& upper) {
  std::vector<double> ranks(static_cast<size_t>(n));
  std::vector<double> order(static_cast<size_t>(n));
  std::iota(ranks.begin(), ranks.end(), 1.0);
  std::iota(order.begin(), order.end(), 1.0);
  double atMost = 0, atLeast = 0, all = 0;
  do {
    const int32_t si = CountPairs(ranks, order).s;
    atMost += si <= s;
    atLeast += si >= s;
    all += 1;
  } while (std::next_permutation(order.begin(), order.end()));
  lower = atMost / all;
  upper = atLeast / all;
}

class KendallTiesTest : public sheet_test::DatasetTest {
 protected:
  void TearDown() override {
    set = nullptr;
    source = nullptr;
    DatasetTest::TearDown();
  }
  // X and Y in columns at B2 under bold names; validates and calculates for the tails.
  void Run(const std::vector<double>& x, const std::vector<double>& y, int32_t tails) {
    set = nullptr;
    source = nullptr;
    data().cells().clear();
    std::vector<std::vector<std::string>> rows = {{"Before", "After"}};
    for (size_t i = 0; i < x.size(); ++i) rows.push_back({std::to_string(x[i]), std::to_string(y[i])});
    Fill("B2", rows);
    for (int32_t col = 1; col <= 2; ++col) data().CellAt(1, col).format.font.bold = true;
    source = Find("B4");
    ASSERT_TRUE(source);
    kendall = new KendallCorrelation;
    ::Dataset* dataset = source->GetDataset();
    set = new Parameters(dataset, kendall);
    set->GetEntry(0)->value.SetObject(new Variables(dataset->GetVariable(0)));
    set->GetEntry(1)->value.SetObject(new Variables(dataset->GetVariable(1)));
    try {
      set->Exchange(Parameters::ModeApply);
      for (int32_t i = 0; i < set->GetEntryCount(); ++i)
        if (set->GetEntry(i)->descriptor->GetId() == 5024) set->GetEntry(i)->value.SetLong(tails);
      set->Exchange(Parameters::ModeApply);
      set->Exchange(Parameters::ModeValidate);
      kendall->Update(kRequestAll);
    } catch (CStdException* e) {
      ADD_FAILURE() << e->GetMessage().c_str();
      e->Delete();
    }
  }

  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<Parameters> set;
  CRefPtr<KendallCorrelation> kendall;
};

TEST_F(KendallTiesTest, TauAndTheExactTailsMatchEnumeration) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
  } const cases[] = {
      // S of both parities against n(n - 1)/2, positive and negative, and a pair tied in both
      {"ties in X", {1, 2, 2, 3, 4, 5, 6, 7}, {2, 1, 4, 3, 6, 5, 8, 7}},
      {"ties in both", {1, 1, 2, 3, 3, 4, 5}, {3, 1, 2, 2, 5, 4, 6}},
      {"tied in both at once", {1, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 3, 2, 5, 4, 9, 7, 8}},
      {"falling", {8, 7, 7, 5, 4, 4, 2, 1}, {1, 2, 3, 3, 5, 6, 7, 8}},
      {"falling, odd S", {6, 5, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7}},
      {"small S", {1, 2, 2, 3, 4, 5}, {3, 1, 4, 4, 2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t n = int32_t(c.x.size());
    const Pairs pairs = CountPairs(c.x, c.y);
    const double tau = pairs.s / (std::sqrt(double(pairs.concordant + pairs.discordant + pairs.tiedYOnly)) *
                                  std::sqrt(double(pairs.concordant + pairs.discordant + pairs.tiedXOnly)));
    double lower = 0, upper = 0;
    EnumerateTails(n, pairs.s, lower, upper);
    const double expected[] = {std::min(1.0, 2 * std::min(lower, upper)), lower, upper};
    for (int32_t tails = 0; tails <= 2; ++tails) {
      SCOPED_TRACE(testing::Message() << "tails " << tails << ", S " << pairs.s);
      Run(c.x, c.y, tails);
      ASSERT_EQ(kendall->n.n, n);
      ASSERT_EQ(kendall->p.GetTails(), tails);
      EXPECT_EQ(kendall->p.GetMethod(), kMethodExact);
      EXPECT_NE(kendall->p.flags & P::kTiesCorrected, 0);
      EXPECT_NEAR(kendall->tau, tau, 1e-14);
      EXPECT_NEAR(kendall->p.p, expected[tails], 1e-12);
    }
  }
}

}  // namespace
