// Binomial, Fisher exact, McNemar, chi-square and Cochran Q tests on datasets found on
// simulated sheets, against R.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data/categories.h"
#include "data/dataset_excel.h"
#include "data/value.h"
#include "stats_support.h"
#include "stats/proportions.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

constexpr double kInf = std::numeric_limits<double>::infinity();

enum : int32_t {
  kData = 5008,
  kRows = 5013,
  kColumns = 5014,
  kList = 5015,
  kProportion = 5107,
  kEstimate = 5108,
  kHypothesis = 5024,
  kLevel = 5025,
};

using Rows = std::vector<std::vector<std::string>>;

// Raw rows of a 2 x 2 table of factors "Row" (A, B) and "Column" (X, Y, or A, B when
// same): a rows A-X, b rows A-Y, c rows B-X, d rows B-Y.
Rows Table(int a, int b, int c, int d, bool same = false) {
  const char* x = same ? "A" : "X";
  const char* y = same ? "B" : "Y";
  Rows rows = {{"Row", "Column"}};
  for (int i = 0; i < a; ++i) rows.push_back({"A", x});
  for (int i = 0; i < b; ++i) rows.push_back({"A", y});
  for (int i = 0; i < c; ++i) rows.push_back({"B", x});
  for (int i = 0; i < d; ++i) rows.push_back({"B", y});
  return rows;
}

class ProportionsTest : public StatsTest {
 protected:
  stats_test::Raised RunTable(int32_t command, const Rows& rows, int32_t tails, int32_t estimate = -1) {
    Dataset(rows);
    SetType("Row", TypeNominal);
    SetType("Column", TypeNominal);
    Create(command);
    Choose(kRows, {Var("Row")});
    Choose(kColumns, {Var("Column")});
    if (tails >= 0) Long(kHypothesis, tails);
    if (estimate >= 0) Long(kEstimate, estimate);
    return Run();
  }
};

TEST_F(ProportionsTest, BinomialAgainstR) {
  // 7 of 20: binom.test(7, 20, p0, alternative = alt); for p0 = 0.3 two-sided
  // min(1, 2 * min(pbinom(7, 20, .3), pbinom(6, 20, .3, lower.tail = FALSE)))
  struct Case {
    double p0;
    int32_t tails;
    double level, p, lower, upper;
    bool doubled;
  } cases[] = {
      {0.5, 0, 95, 0.26317596435546875, 0.15390920478454115, 0.59218853453282816, false},
      {0.5, 1, 95, 0.13158798217773438, 0, 0.55803451131548865, false},
      {0.5, 2, 95, 0.94234085083007812, 0.17731091757444911, 1, false},
      {0.3, 0, 90, 0.7839803755981517, 0.17731091757444906, 0.55803451131548865,
       true},  // binom.test(7, 20, conf.level = .9)
      {0.3, 1, 95, 0.77227179741816054, 0, 0.55803451131548865, false},
      {0.3, 2, 95, 0.39199018779907585, 0.17731091757444911, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p0 " << c.p0 << " tails " << c.tails);
    Rows rows = {{"Coin"}};
    for (int i = 0; i < 20; ++i) rows.push_back({i % 3 == 0 && i < 21 && rows.size() <= 20 ? "H" : "T"});
    Dataset(rows);
    SetType("Coin", TypeNominal);
    Create(1056);
    Choose(kData, {Var("Coin")});
    Number(kProportion, c.p0);
    Long(kHypothesis, c.tails);
    Number(kLevel, c.level);
    ASSERT_EQ(Run().code, 0);
    auto* b = static_cast<BinomialTest*>(test.Get());
    EXPECT_EQ(b->observed, 0.35);
    EXPECT_TRUE(Near(b->p.p, c.p, 1e-12));
    EXPECT_TRUE(Near(b->ci.Lower(), c.lower, 1e-6));
    EXPECT_TRUE(Near(b->ci.Upper(), c.upper, 1e-6));
    EXPECT_EQ((b->p.flags & P::kDoubleOneTailed) != 0, c.doubled);
  }
}

TEST_F(ProportionsTest, FisherPointEstimatesAndTailsAgainstR) {
  // A = 3, B = 1, C = 2, D = 4: lt <- phyper(3, 5, 5, 4) = fisher.test(m, alternative = "less"),
  // ut <- phyper(2, 5, 5, 4, lower.tail = FALSE) = "greater"; two-sided min(1, 2 * min(lt, ut)).
  // Difference: prop.test(c(3, 1), c(5, 5), correct = FALSE, alternative = alt)$conf.int;
  // odds ratio exp(log(6) -/+ qnorm(.975) * sqrt(1/3 + 1 + 1/2 + 1/4));
  // relative risk exp(log(3) -/+ qnorm(.975) * sqrt(1/3 - 1/5 + 1 - 1/5)).
  struct Case {
    int32_t kind, tails;
    double p, value, lower, upper;
  } cases[] = {
      {0, 0, 0.5238095238095235, 0.4, -0.15436152973987111, 0.9543615297398711},
      {0, 1, 0.97619047619047628, 0.4, -1, 0.8652348614706693},
      {0, 2, 0.26190476190476175, 0.4, -0.065234861470669425, 1},
      {1, 0, 0.5238095238095235, 6, 0.35444401718924928, 101.5675205508644},
      {1, 2, 0.26190476190476175, 6, 0.55856614090303147, kInf},
      {2, 0, 0.5238095238095235, 3, 0.45162964163905445, 19.92783283076195},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " tails " << c.tails);
    ASSERT_EQ(RunTable(1057, Table(3, 1, 2, 4), c.tails, c.kind).code, 0);
    auto* f = static_cast<FisherExactTest*>(test.Get());
    EXPECT_TRUE(Near(f->p.p, c.p, 1e-9));
    EXPECT_TRUE(Near(f->estimate.value, c.value, 1e-12));
    EXPECT_TRUE(Near(f->ci.Lower(), c.lower, 1e-6));
    EXPECT_TRUE(Near(f->ci.Upper(), c.upper, 1e-6));
    EXPECT_EQ(f->n.n, 10);
    EXPECT_EQ((f->p.flags & P::kDoubleOneTailed) != 0, c.tails == 0);
  }
}

TEST_F(ProportionsTest, FisherOneSidedTailsFollowTheTableAsLaidOut) {
  // fisher.test(matrix(c(1, 3, 3, 1), 2), alternative = "less" / "greater") and the reverse table
  struct Case {
    int a, b, c, d, tails;
    double p;
  } cases[] = {
      {1, 3, 3, 1, 1, 0.24285714285714291},
      {1, 3, 3, 1, 2, 0.98571428571428577},
      {3, 1, 1, 3, 1, 0.98571428571428577},
      {3, 1, 1, 3, 2, 0.24285714285714288},
      {2, 2, 2, 2, 0, 1},  // twice the smaller tail, at most 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << c.b << c.c << c.d << " tails " << c.tails);
    ASSERT_EQ(RunTable(1057, Table(c.a, c.b, c.c, c.d), c.tails, 0).code, 0);
    EXPECT_TRUE(Near(static_cast<FisherExactTest*>(test.Get())->p.p, c.p, 1e-9));
  }
}

TEST_F(ProportionsTest, McNemarAgainstR) {
  // B = 2, C = 8, N = 40: p = binom.test(8, 10, 0.5, alternative = alt)$p.value; L, U from its
  // conf.int; difference (C - B)/N = 0.15 with limits (2L - 1)(B + C)/N, (2U - 1)(B + C)/N; odds
  // ratio C/B = 4 with L/(1 - L), U/(1 - U)
  struct Case {
    int32_t kind, tails;
    double p, L, U;
  } cases[] = {
      {0, 0, 0.10937499999999994, 0.4439045376923586, 0.97478927367316659},
      {0, 1, 0.9892578125, 0, 0.96322856211253494},
      {0, 2, 0.054687499999999972, 0.4930986989367977, 1},
      {1, 0, 0.10937499999999994, 0.4439045376923586, 0.97478927367316659},
      {1, 2, 0.054687499999999972, 0.4930986989367977, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " tails " << c.tails);
    ASSERT_EQ(RunTable(1058, Table(20, 2, 8, 10, true), c.tails, c.kind).code, 0);
    auto* m = static_cast<McNemarTest*>(test.Get());
    EXPECT_TRUE(Near(m->p.p, c.p, 1e-12));
    if (c.kind == 0) {
      EXPECT_TRUE(Near(m->estimate.value, 0.15, 1e-12));
      EXPECT_TRUE(Near(m->ci.Lower(), c.tails == 1 ? -1 : (2 * c.L - 1) * 10 / 40, 1e-6));
      EXPECT_TRUE(Near(m->ci.Upper(), c.tails == 2 ? 1 : (2 * c.U - 1) * 10 / 40, 1e-6));
    } else {
      EXPECT_EQ(m->estimate.value, 4);
      EXPECT_TRUE(Near(m->ci.Lower(), c.L / (1 - c.L), 1e-6));
      if (c.tails == 2) {
        EXPECT_EQ(m->ci.Upper(), kInf);
      } else {
        EXPECT_TRUE(Near(m->ci.Upper(), c.U / (1 - c.U), 1e-6));
      }
    }
  }
}

TEST_F(ProportionsTest, McNemarWithoutDiscordantPairs) {
  ASSERT_EQ(RunTable(1058, Table(5, 0, 0, 4, true), 0, 0).code, 0);
  auto* m = static_cast<McNemarTest*>(test.Get());
  EXPECT_EQ(m->estimate.value, 0);
  EXPECT_TRUE(IsMissing(m->ci.Lower()));
  EXPECT_TRUE(IsMissing(m->ci.Upper()));
  EXPECT_EQ(m->p.p, 1);
  ASSERT_EQ(RunTable(1058, Table(5, 0, 0, 4, true), 0, 1).code, 0);
  EXPECT_TRUE(IsMissing(static_cast<McNemarTest*>(test.Get())->estimate.value));
}

TEST_F(ProportionsTest, ChiSquareAgainstR) {
  // chisq.test(matrix(c(12, 5, 7, 9), 2)) (Yates); chisq.test(matrix(c(10, 4, 6, 8, 3, 9), 2));
  // chisq.test(matrix(c(0, 1, 1, 98), 2)): X-squared 2.7e-31, p 1 (no floor would give 24.5)
  {
    ASSERT_EQ(RunTable(1059, Table(12, 7, 5, 9), -1).code, 0);
    auto* x = static_cast<ChiSquareTest*>(test.Get());
    EXPECT_TRUE(Near(x->x2, 1.4559963788146839, 1e-12));
    EXPECT_TRUE(Near(x->p.p, 0.22756821457580992, 1e-9));
    EXPECT_TRUE(x->p.flags & P::kContinuityCorrected);
    EXPECT_EQ(x->p.GetTails(), P::kNoTails);
  }
  {
    ASSERT_EQ(RunTable(1059, Table(0, 1, 1, 98), -1).code, 0);
    auto* x = static_cast<ChiSquareTest*>(test.Get());
    EXPECT_EQ(x->x2, 0);
    EXPECT_EQ(x->p.p, 1);
  }
  {
    Rows rows = {{"Row", "Column"}};
    const char* columns[] = {"X", "Y", "Z"};
    const int counts[2][3] = {{10, 6, 3}, {4, 8, 9}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < counts[r][c]; ++i) rows.push_back({r == 0 ? "A" : "B", columns[c]});
    ASSERT_EQ(RunTable(1059, rows, -1).code, 0);
    auto* x = static_cast<ChiSquareTest*>(test.Get());
    EXPECT_TRUE(Near(x->x2, 5.771571786609381, 1e-12));
    EXPECT_TRUE(Near(x->p.p, 0.055810910875584319, 1e-9));
    EXPECT_FALSE(x->p.flags & P::kContinuityCorrected);
  }
}

TEST_F(ProportionsTest, CochranQByFormula) {
  // X <- rbind(c(1,1,0), c(1,0,0), c(1,1,1), c(0,0,0), c(1,0,1), c(1,1,0), c(1,0,0), c(0,1,0));
  // Q = k (k - 1) sum((Tj - mean(Tj))^2) / (k sum(L) - sum(L^2)) = 4; pchisq(4, 2, lower.tail = FALSE)
  const int x[8][3] = {{1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
  Rows rows = {{"Pass", "Pass", "Pass"}, {"T1", "T2", "T3"}};
  for (const auto& row : x) rows.push_back({row[0] ? "Y" : "N", row[1] ? "Y" : "N", row[2] ? "Y" : "N"});
  Dataset(rows, true);
  for (const char* name : {"Pass - T1", "Pass - T2", "Pass - T3"}) SetType(name, TypeNominal);
  Create(1060);
  Choose(kList, {Var("Pass - T1"), Var("Pass - T2"), Var("Pass - T3")});
  stats_test::Raised raised = Run();
  ASSERT_EQ(raised.code, 0) << raised.text;
  auto* q = static_cast<CochranQTest*>(test.Get());
  EXPECT_TRUE(Near(q->q, 4, 1e-12));
  EXPECT_TRUE(Near(q->p.p, 0.1353352832366127, 1e-9));
  EXPECT_EQ(q->p.GetTails(), P::kNoTails);
  ASSERT_EQ(q->table.n.GetSize(), 3);
  for (int32_t j = 0; j < 3; ++j) {
    EXPECT_EQ(q->table.n[j], 8);
    EXPECT_EQ(q->table.counts0[j] + q->table.counts1[j], 8);
  }
}

TEST_F(ProportionsTest, CochranQWithEveryRowTiedHasNoQ) {
  // Each subject the same on all three: k sum(L) - sum(L^2) = 0, so Q is 0/0 and p missing.
  Rows rows = {{"Pass", "Pass", "Pass"}, {"T1", "T2", "T3"}, {"Y", "Y", "Y"}, {"N", "N", "N"}, {"Y", "Y", "Y"}};
  Dataset(rows, true);
  for (const char* name : {"Pass - T1", "Pass - T2", "Pass - T3"}) SetType(name, TypeNominal);
  Create(1060);
  Choose(kList, {Var("Pass - T1"), Var("Pass - T2"), Var("Pass - T3")});
  stats_test::Raised raised = Run();
  ASSERT_EQ(raised.code, 0) << raised.text;
  auto* q = static_cast<CochranQTest*>(test.Get());
  EXPECT_TRUE(IsMissing(q->q));
  EXPECT_TRUE(IsMissing(q->p.p));
  EXPECT_EQ(q->n.n, 3);
}

// A table of counts (a contingency-table dataset): Group (Drug, Placebo) by Outcome
// (Cured, Not), the counts in the order Drug-Cured, Drug-Not, Placebo-Cured, Placebo-Not.
class CountsTest : public ProportionsTest {
 protected:
  stats_test::Raised RunCounts(int32_t command, const char* const counts[4], int32_t tails) {
    set = nullptr;
    test = nullptr;
    source = nullptr;
    Start(8);
    Fill("A1", {{"Count", "Outcome", ""},
                {"Group", "Cured", "Not"},
                {"Drug", counts[0], counts[1]},
                {"Placebo", counts[2], counts[3]}});
    source = new DatasetSourceExcel;
    source->ReadLayout(Range("A1:C4"), 1, 1, 1, 2, false, true);
    Create(command);
    Choose(kRows, {Var("Group")});
    Choose(kColumns, {Var("Outcome")});
    if (tails >= 0) Long(kHypothesis, tails);
    return Run();
  }
};

TEST_F(CountsTest, ZeroMarginsAndAnEmptyTable) {
  struct Case {
    const char* what;
    int32_t command;
    const char* counts[4];
    int32_t code;
  } const cases[] = {
      {"chi-square, a zero row", 1059, {"15", "5", "0", "0"}, 149},
      {"chi-square, a zero column", 1059, {"15", "0", "8", "0"}, 149},
      {"chi-square, no observations", 1059, {"0", "0", "0", "0"}, 148},
      {"Fisher, no observations", 1057, {"0", "0", "0", "0"}, 148},
      {"Fisher, a zero row", 1057, {"15", "5", "0", "0"}, 0},
      {"Fisher, a zero column", 1057, {"15", "0", "8", "0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t tails : {0, 1, 2}) {
      const stats_test::Raised raised = RunCounts(c.command, c.counts, c.command == 1059 ? -1 : tails);
      EXPECT_EQ(raised.code, c.code) << raised.text;
      if (c.code == 149) {
        EXPECT_EQ(raised.text, "Test cannot be computed.  Contingency table marginal total is zero.");
      } else if (c.code == 148) {
        EXPECT_EQ(raised.text, "Test cannot be computed.  Contingency table contains no observations.");
      } else {
        // A margin of zero fixes the table: every tail holds all of it.
        EXPECT_TRUE(Near(static_cast<FisherExactTest*>(test.Get())->p.p, 1, 1e-12)) << "tails " << tails;
      }
    }
  }
}

TEST_F(ProportionsTest, SevenOfTwentyFiveReadsAWholeLevel) {
  // binom.test(7, 25)$conf.int: 0.12071668850406665 0.49387682180625547 at exactly 95%.
  // 7/25 x 25 is 7.000000000000001: the count is still 7, so the label is no "95.x% CI".
  Rows rows = {{"Coin"}};
  for (int i = 0; i < 25; ++i) rows.push_back({i < 7 ? "H" : "T"});
  Dataset(rows);
  SetType("Coin", TypeNominal);
  Create(1056);
  Choose(kData, {Var("Coin")});
  Number(kProportion, 0.5);
  ASSERT_EQ(Run().code, 0);
  auto* b = static_cast<BinomialTest*>(test.Get());
  EXPECT_TRUE(Near(b->ci.Lower(), 0.12071668850406665, 1e-6));
  EXPECT_TRUE(Near(b->ci.Upper(), 0.49387682180625547, 1e-6));
  CStr label;
  b->ci.FieldLabel(label, *b->ci.GetFields()[0], "CI");
  EXPECT_STREQ(label, "95% CI");
}

// Every observation in one category. With the other category known to the variable (given
// in its categories, as Data > Variable stores it) the table counts it 0 and the test runs;
// with none known the user is told which second category is missing, not table cells.
TEST_F(ProportionsTest, BinomialWithAllObservationsInOneCategory) {
  // Two-sided at p0 = 0.9 the report doubles the smaller tail ("double 1-tailed p"):
  // 2 * pbinom(19, 20, 0.9, lower.tail = FALSE) and 2 * pbinom(0, 20, 0.9); the limits are
  // binom.test(20, 20, 0.9)$conf.int and binom.test(0, 20, 0.9)$conf.int. (binom.test's own
  // two-sided p, which sums the outcomes no likelier than the one seen, is 0.2545 for 20 of 20.)
  struct Case {
    const char* seen;
    double observed, p, lower, upper;
  } cases[] = {
      {"H", 1, 2 * 0.12157665459056929, 0.83156652901691464, 1},
      {"T", 0, 2 * 1e-20, 0, 0.16843347098308536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    Rows rows = {{"Coin"}};
    for (int i = 0; i < 20; ++i) rows.push_back({c.seen});
    Dataset(rows);
    SetType("Coin", TypeNominal);
    Categories* categories = Var("Coin")->GetSource()->GetCategories();
    for (const char* label : {"H", "T"}) {
      if (categories->FindByLabel(label) != nullptr) continue;
      CRefPtr<Category> category = new Category(label, false, Category::ValueNone, 0.0, false);
      category->SetUserDefined(true);
      categories->Add(category, true);
    }
    Create(1056);
    Choose(kData, {Var("Coin")});
    Number(kProportion, 0.9);
    const stats_test::Raised raised = Run();
    ASSERT_EQ(raised.code, 0) << raised.text;
    auto* b = static_cast<BinomialTest*>(test.Get());
    EXPECT_EQ(b->n.n, 20);
    EXPECT_EQ(b->observed, c.observed);
    EXPECT_TRUE(Near(b->p.p, c.p, 1e-12));
    EXPECT_NE(b->p.flags & P::kDoubleOneTailed, 0);
    EXPECT_TRUE(Near(b->ci.Lower(), c.lower, 1e-6));
    EXPECT_TRUE(Near(b->ci.Upper(), c.upper, 1e-6));
  }

  Rows rows = {{"Coin"}};
  for (int i = 0; i < 20; ++i) rows.push_back({"H"});
  Dataset(rows);
  SetType("Coin", TypeNominal);
  Create(1056);
  Choose(kData, {Var("Coin")});
  Number(kProportion, 0.9);
  const stats_test::Raised raised = Run();
  EXPECT_EQ(raised.code, 6038);
  EXPECT_EQ(raised.text.find("contingency"), std::string::npos) << raised.text;
  EXPECT_NE(raised.text.find("All observations of Coin are H."), std::string::npos) << raised.text;
  EXPECT_NE(raised.text.find("second category"), std::string::npos) << raised.text;
}

TEST_F(ProportionsTest, BadInput) {
  {
    SCOPED_TRACE("1-row table");
    Rows rows = {{"Row", "Column"}, {"A", "X"}, {"A", "Y"}, {"A", "X"}};
    stats_test::Raised raised = RunTable(1057, rows, 0, 0);
    EXPECT_TRUE(raised.code == 6007 || raised.code == 6023) << raised.code << " " << raised.text;
  }
}

}  // namespace
