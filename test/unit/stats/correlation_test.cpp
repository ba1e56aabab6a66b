// Pearson, Spearman and Kendall correlations on list datasets of simulated sheets, against
// R; Kendall's pairs tied in both; constant and too short variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "sheet_support.h"
#include "stats/parameters.h"
#include "stats/correlation.h"

namespace {

class CorrelationTest : public sheet_test::DatasetTest {
 protected:
  void TearDown() override {
    set = nullptr;
    source = nullptr;
    DatasetTest::TearDown();
  }
  // X and Y from the columns at B2 (the first row bold); a row without one of them
  // leaves the pair out.
  void Dataset(const std::vector<double>& x, const std::vector<double>& y) {
    set = nullptr;
    source = nullptr;
    data().cells().clear();
    std::vector<std::vector<std::string>> rows = {{"Height", "Weight"}};
    auto text = [](double v) { return IsMissing(v) ? std::string() : std::to_string(v); };
    for (size_t i = 0; i < x.size(); ++i) rows.push_back({text(x[i]), text(y[i])});
    Fill("B2", rows);
    for (int32_t col = 1; col <= 2; ++col) data().CellAt(1, col).format.font.bold = true;
    source = Find("B4");
    ASSERT_TRUE(source);
  }
  // Binds the test to X and Y, validates and calculates: the code of a message raised.
  int32_t Run(::Test* test, std::string* message = nullptr) {
    ::Dataset* dataset = source->GetDataset();
    set = new Parameters(dataset, test);
    set->GetEntry(0)->value.SetObject(new Variables(dataset->GetVariable(0)));
    set->GetEntry(1)->value.SetObject(new Variables(dataset->GetVariable(1)));
    try {
      set->Exchange(Parameters::ModeApply);
      set->Exchange(Parameters::ModeValidate);
      test->Request(-1);
      test->Update(-1);
    } catch (CStdException* e) {
      const int32_t code = e->GetCode();
      if (message) *message = e->GetMessage().c_str();
      e->Delete();
      return code;
    }
    return 0;
  }

  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<Parameters> set;
};

// The 12 pairs, and a 13th without Y.
const std::vector<double> kX = {2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 6.1, 2.8, 4.9, 5.2, 3.9, 4.1, 7.0};
const std::vector<double> kY = {1.8, 2.9, 2.5, 4.8, 4.1, 2.7, 5.9, 3.1, 3.8, 5.5, 3.0, 4.6, theMissingValue};

TEST_F(CorrelationTest, ThreeCorrelationsMatchR) {
  // x <- c(2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 6.1, 2.8, 4.9, 5.2, 3.9, 4.1)
  // y <- c(1.8, 2.9, 2.5, 4.8, 4.1, 2.7, 5.9, 3.1, 3.8, 5.5, 3.0, 4.6)
  Dataset(kX, kY);
  CRefPtr<PearsonCorrelation> pearson = new PearsonCorrelation;
  ASSERT_EQ(Run(pearson), 0);
  EXPECT_EQ(pearson->n.n, 12);
  EXPECT_NEAR(pearson->r, 0.907043894678029, 1e-12);          // cor.test(x, y)$estimate
  EXPECT_NEAR(pearson->ci.Lower(), 0.694848321569089, 1e-9);  // $conf.int
  EXPECT_NEAR(pearson->ci.Upper(), 0.973951305074059, 1e-9);
  EXPECT_NEAR(pearson->p.p, 4.66809974577253e-05, 1e-12);  // $p.value

  CRefPtr<SpearmanCorrelation> spearman = new SpearmanCorrelation;
  ASSERT_EQ(Run(spearman), 0);
  EXPECT_NEAR(spearman->rs, 0.916083916083916, 1e-12);  // cor.test(x, y, method="spearman", exact=FALSE)
  // rs <- 0.916083916083916; tanh(atanh(rs) + c(-1, 1) * qnorm(0.975) / sqrt(12 - 3))
  EXPECT_NEAR(spearman->ci.Lower(), 0.721510925446488, 1e-9);
  EXPECT_NEAR(spearman->ci.Upper(), 0.976564513064337, 1e-9);
  EXPECT_NEAR(spearman->p.p, 2.84280453485474e-05, 1e-11);  // $p.value
  EXPECT_EQ(spearman->p.flags & P::kTiesCorrected, 0);
  EXPECT_EQ(spearman->p.GetMethod(), kMethodT);

  CRefPtr<KendallCorrelation> kendall = new KendallCorrelation;
  ASSERT_EQ(Run(kendall), 0);
  // cor.test(x, y, method="kendall", exact=FALSE, continuity=FALSE)
  EXPECT_NEAR(kendall->tau, 0.757575757575758, 1e-12);
  EXPECT_NEAR(kendall->p.p, 0.000606641725227072, 1e-10);
  EXPECT_EQ(kendall->p.GetMethod(), kMethodNormal);
}

TEST_F(CorrelationTest, PearsonOnScalesWhoseSquaresOverflowOrOfManyEqualDigitsMatchesR) {
  // X <- c(1.5, 1.7, 1.6, 1.2, 1.1); Y <- c(1, 2, 3, 4, 5.5); cor.test(X, Y): r is free of X's
  // unit, so X in 1e308 or 1e200 (squared deviations beyond a double) gives R's figures.
  // y <- as.numeric(sprintf("%.4f", 1e9 + 0.0001 * (0:9999 %% 10))); z <- (0:9999 %% 10) +
  // (0:9999 %% 3); cor.test(y, z): a spread in y's 13th digit is y's own.
  std::vector<double> y, z;
  for (int k = 0; k < 10000; ++k) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", 1e9 + 0.0001 * (k % 10));
    y.push_back(std::strtod(text, nullptr));
    z.push_back(k % 10 + k % 3);
  }
  const std::vector<double> kX5 = {1.5, 1.7, 1.6, 1.2, 1.1};
  const std::vector<double> kY5 = {1, 2, 3, 4, 5.5};
  struct Case {
    const char* what;
    std::vector<double> x, y;
    double r, lower, upper, p;
  } const cases[] = {
      {"X in 1e308",
       {1.5e308, 1.7e308, 1.6e308, 1.2e308, 1.1e308},
       kY5,
       -0.80743123055305777,
       -0.98675997792812475,
       0.26017820176818468,
       0.098458279851885128},
      {"X in 1e200",
       {1.5e200, 1.7e200, 1.6e200, 1.2e200, 1.1e200},
       kY5,
       -0.80743123055305777,
       -0.98675997792812475,
       0.26017820176818468,
       0.098458279851885128},
      {"1e9 + 0.0001 (k mod 10)", y, z, 0.96189016040809083, 0.96039655663278034, 0.96332848814299654, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset(c.x, c.y);
    CRefPtr<PearsonCorrelation> pearson = new PearsonCorrelation;
    std::string message;
    ASSERT_EQ(Run(pearson, &message), 0) << message;
    EXPECT_NEAR(pearson->r, c.r, 1e-12);
    EXPECT_NEAR(pearson->ci.Lower(), c.lower, 1e-9);
    EXPECT_NEAR(pearson->ci.Upper(), c.upper, 1e-9);
    EXPECT_NEAR(pearson->p.p, c.p, 1e-12);
  }
}

TEST_F(CorrelationTest, KendallIsExactUpToTenPairs) {
  // cor.test(x[1:10], y[1:10], method="kendall")
  Dataset(std::vector<double>(kX.begin(), kX.begin() + 10), std::vector<double>(kY.begin(), kY.begin() + 10));
  CRefPtr<KendallCorrelation> kendall = new KendallCorrelation;
  ASSERT_EQ(Run(kendall), 0);
  EXPECT_EQ(kendall->p.GetMethod(), kMethodExact);
  EXPECT_NEAR(kendall->tau, 0.777777777777778, 1e-12);
  EXPECT_NEAR(kendall->p.p, 0.000946318342151642, 1e-9);
}

// A pair tied in both X and Y counts in neither tie sum: x = y = (1, 1, 2, 3) gives
// cor(x, y, method="kendall") = 1, not 5/6.
TEST_F(CorrelationTest, KendallPairTiedInBothCountsInNeither) {
  Dataset({1, 1, 2, 3}, {1, 1, 2, 3});
  CRefPtr<KendallCorrelation> kendall = new KendallCorrelation;
  ASSERT_EQ(Run(kendall), 0);
  EXPECT_DOUBLE_EQ(kendall->tau, 1);
  EXPECT_NE(kendall->p.flags & P::kTiesCorrected, 0);
  // x = (1, 1, 2, 3), y = (2, 1, 2, 3): cor(x, y, method="kendall") = 0.8
  Dataset({1, 1, 2, 3}, {2, 1, 2, 3});
  kendall = new KendallCorrelation;
  ASSERT_EQ(Run(kendall), 0);
  EXPECT_NEAR(kendall->tau, 0.8, 1e-14);
}

// The ties share of the rank correlations is of the 2n values of X and Y together, so it
// never passes 100%: the exact Kendall note shows it as "exact tables used, 86% ties".
TEST_F(CorrelationTest, TiesShareIsOfBothVariablesValues) {
  struct Case {
    std::vector<double> x, y;
    double percent;  // tied values of X and Y / 2n
  } cases[] = {
      {{1, 1, 1, 2, 2, 2, 3}, {1, 1, 2, 2, 3, 3, 4}, 100.0 * 12 / 14},  // 6 + 6 of 14
      {{1, 1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2, 2}, 100},              // every value tied
      {{1, 2, 3, 4, 5}, {1, 1, 2, 3, 4}, 20},                           // 0 + 2 of 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "percent " << c.percent);
    Dataset(c.x, c.y);
    CRefPtr<KendallCorrelation> kendall = new KendallCorrelation;
    ASSERT_EQ(Run(kendall), 0);
    EXPECT_NEAR(kendall->p.tiesPercent, c.percent, 1e-4);
    CStr note;
    kendall->p.FieldNote(note, *kendall->p.GetFields()[0]);
    const std::string percent = std::to_string(static_cast<int>(c.percent + 0.5));
    EXPECT_EQ(std::string(note.c_str()), "(exact tables used, " + percent + "% ties, corrected for ties)");
    CRefPtr<SpearmanCorrelation> spearman = new SpearmanCorrelation;
    ASSERT_EQ(Run(spearman), 0);
    EXPECT_NEAR(spearman->p.tiesPercent, c.percent, 1e-4);
  }
}

TEST_F(CorrelationTest, ConstantOrShortVariables) {
  std::string message;
  Dataset({1, 2, 3, 4}, {5, 5, 5, 5});
  CRefPtr<PearsonCorrelation> pearson = new PearsonCorrelation;
  EXPECT_EQ(Run(pearson, &message), 144);
  EXPECT_NE(message.find("Weight"), std::string::npos) << message;
  CRefPtr<SpearmanCorrelation> spearman = new SpearmanCorrelation;
  EXPECT_EQ(Run(spearman), 0);  // rs missing, no message
  EXPECT_TRUE(IsMissing(spearman->rs));

  Dataset({4, 4, 4, 4}, {1, 2, 3, 4});
  pearson = new PearsonCorrelation;
  EXPECT_EQ(Run(pearson, &message), 144);
  EXPECT_NE(message.find("Height"), std::string::npos) << message;
  CRefPtr<KendallCorrelation> kendall = new KendallCorrelation;
  EXPECT_EQ(Run(kendall), 144);

  // x = 1, 2, 3 and y = 1, 3, 1: no cross product, r = 0 without a message.
  Dataset({1, 2, 3}, {1, 3, 1});
  pearson = new PearsonCorrelation;
  EXPECT_EQ(Run(pearson), 0);
  EXPECT_NEAR(pearson->r, 0, 1e-15);

  Dataset({1, 2, 3}, {1, 3, theMissingValue});
  pearson = new PearsonCorrelation;
  EXPECT_EQ(Run(pearson), 6030);
}

}  // namespace
