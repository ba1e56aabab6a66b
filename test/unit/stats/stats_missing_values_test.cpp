// An ordinal cell whose category has no value (a label typed into an ordinal column) has
// no place in the column's order: every test that takes the column refuses it by the
// column's name (message 101) rather than leave its row out, while an empty cell is left
// out as a missing value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/value.h"
#include "stats/correlation.h"
#include "stats/friedman.h"
#include "stats/proportions.h"
#include "stats/runs_sign_wilcoxon.h"
#include "stats_support.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

enum : int32_t {
  kX = 5009,
  kY = 5010,
  kVariable1 = 5011,
  kVariable2 = 5012,
  kRows = 5013,
  kColumns = 5014,
  kList = 5015
};

using Rows = std::vector<std::vector<std::string>>;

// What a test reports about its rows and its result.
struct Outcome {
  stats_test::Raised raised;
  int32_t n = 0;
  int32_t excluded = 0;
  double statistic = 0;
  double p = 0;
};

class MissingValuesTest : public StatsTest {
 protected:
  // The rows at B2 with the cell at (row, column) of the sheet replaced by cell once the
  // columns are ordinal, as a user types into a dataset already set up.
  void OrdinalDataset(const Rows& rows, bool twoHeaderRows, int32_t row, int32_t column, const char* cell) {
    Dataset(rows, twoHeaderRows);
    CRefPtr<Variables> columns = source->GetDataset()->GetVariablesOfKind(VariableSource::KindColumn);
    for (int32_t i = 0; i < columns->GetSize(); ++i) columns->GetAt(i)->GetSource()->SetType(TypeOrdinal);
    data().SetValue(row, column, *cell ? simexcel::Value::Text(cell) : simexcel::Value());
    for (int32_t i = 0; i < columns->GetSize(); ++i) columns->GetAt(i)->GetSource()->MarkChanged();
  }

  Outcome RunTest(int32_t command, const char* cell) {
    Outcome outcome;
    if (command == 1041 || command == 1042) {
      // Pairs (1,2) (2,1) (3,cell) (1,2) (2,3) (3,1) of the group Score.
      OrdinalDataset({{"Score", "Score"},
                      {"Before", "After"},
                      {"1", "2"},
                      {"2", "1"},
                      {"3", "3"},
                      {"1", "2"},
                      {"2", "3"},
                      {"3", "1"}},
                     true, 5, 2, cell);
      Create(command);
      Choose(kVariable1, {Var("Score - Before")});
      Choose(kVariable2, {Var("Score - After")});
    } else {
      OrdinalDataset({{"X", "Y"}, {"1", "2"}, {"2", "1"}, {"3", "3"}, {"1", "2"}, {"2", "3"}, {"3", "1"}}, false, 4,
                     2, cell);
      Create(command);
      Choose(kX, {Var("X")});
      Choose(kY, {Var("Y")});
    }
    outcome.raised = Run();
    if (outcome.raised.code != 0) return outcome;
    auto take = [&outcome](const N& n, double statistic, const P& p) {
      outcome.n = n.n;
      outcome.excluded = n.excludedMissing;
      outcome.statistic = statistic;
      outcome.p = p.p;
    };
    if (auto* sign = dynamic_cast<SignTest*>(test.Get())) take(sign->n, sign->sign, sign->p);
    if (auto* wilcoxon = dynamic_cast<WilcoxonSignedRanksTest*>(test.Get()))
      take(wilcoxon->n, wilcoxon->w, wilcoxon->p);
    if (auto* spearman = dynamic_cast<SpearmanCorrelation*>(test.Get())) take(spearman->n, spearman->rs, spearman->p);
    if (auto* kendall = dynamic_cast<KendallCorrelation*>(test.Get())) take(kendall->n, kendall->tau, kendall->p);
    return outcome;
  }
};

const char kNoOrdinalValue[] =
    "All categories in variable %s do not have ordinal values.  Goto the Variable properties dialog box and assign "
    "values.";

std::string NoOrdinalValue(const char* variable) {
  char text[256];
  std::snprintf(text, sizeof text, kNoOrdinalValue, variable);
  return text;
}

TEST_F(MissingValuesTest, AnOrdinalLabelWithoutAValueIsRefusedWhereAnEmptyCellIsLeftOut) {
  // The five pairs left without the empty cell: x <- c(1, 2, 1, 2, 3); y <- c(2, 1, 2, 3, 1)
  // sum(x > y): 2, binom.test(2, 5)$p.value: 1
  // wilcox.test(x, y, paired = TRUE, exact = FALSE, correct = FALSE): V 7.5, p 1
  // cor.test(x, y, method = "spearman", exact = FALSE): rho -0.47222222222222221, p 0.4219082992937162
  // cor.test(x, y, method = "kendall", exact = FALSE): tau -0.375
  struct Case {
    const char* what;
    int32_t command;
    double statistic;
    const char* refused;  // the column holding the label
  } const cases[] = {
      {"sign", 1041, 2, "Score - After"},
      {"Wilcoxon", 1042, 7.5, "Score - After"},
      {"Spearman", 1073, -0.47222222222222221, "Y"},
      {"Kendall", 1074, -0.375, "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome empty = RunTest(c.command, "");
    ASSERT_EQ(empty.raised.code, 0) << empty.raised.text;
    EXPECT_EQ(empty.n, 5);
    EXPECT_EQ(empty.excluded, 1);
    EXPECT_TRUE(Near(empty.statistic, c.statistic, 1e-12));
    if (c.command == 1041) {
      EXPECT_TRUE(Near(empty.p, 1, 1e-12));
    }
    if (c.command == 1073) {
      EXPECT_TRUE(Near(empty.p, 0.4219082992937162, 1e-6));
    }
    const Outcome label = RunTest(c.command, "x");
    EXPECT_EQ(label.raised.code, 101);
    EXPECT_EQ(label.raised.text, NoOrdinalValue(c.refused));
  }
}

TEST_F(MissingValuesTest, FriedmanRefusesAnOrdinalLabelWithoutAValue) {
  // Without the empty cell's row: friedman.test(matrix(c(1,3,2, 2,3,1), 2, byrow = TRUE)):
  // 3, p 0.22313016014842982
  const Rows rows = {{"Score", "Score", "Score"}, {"A", "B", "C"}, {"1", "3", "2"}, {"2", "3", "1"}, {"1", "2", "3"}};
  OrdinalDataset(rows, true, 5, 1, "");
  Create(1046);
  Choose(kList, {Var("Score - A"), Var("Score - B"), Var("Score - C")});
  const stats_test::Raised raised = Run();
  ASSERT_EQ(raised.code, 0) << raised.text;
  auto* f = static_cast<FriedmanTest*>(test.Get());
  EXPECT_EQ(f->n.n, 2);
  EXPECT_EQ(f->n.excludedMissing, 1);
  EXPECT_TRUE(Near(f->fr, 3, 1e-12));
  EXPECT_TRUE(Near(f->p.p, 0.22313016014842982, 1e-9));

  OrdinalDataset(rows, true, 5, 1, "other");
  Create(1046);
  Choose(kList, {Var("Score - A"), Var("Score - B"), Var("Score - C")});
  const stats_test::Raised label = Run();
  EXPECT_EQ(label.code, 101);
  EXPECT_EQ(label.text, NoOrdinalValue("Score - A"));
}

TEST_F(MissingValuesTest, AContingencyTableRefusesAnOrdinalLabelWithoutAValue) {
  // The table without the empty cell's row: m <- matrix(c(8, 4, 2, 3, 6, 7), 3); chisq.test(m):
  // X-squared 5.3409090909090899, p 0.06922075417818617; expected row by row 5.1333 5.8667 /
  // 4.6667 5.3333 / 4.2 4.8
  const int counts[3][2] = {{8, 3}, {4, 6}, {2, 7}};
  Rows rows = {{"X", "Y"}, {"3", "1"}};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y)
      for (int i = 0; i < counts[x][y]; ++i) rows.push_back({std::to_string(x + 1), std::to_string(y + 1)});
  OrdinalDataset(rows, false, 2, 1, "");
  Create(1059);
  Choose(kRows, {Var("X")});
  Choose(kColumns, {Var("Y")});
  const stats_test::Raised raised = Run();
  ASSERT_EQ(raised.code, 0) << raised.text;
  auto* chi = static_cast<ChiSquareTest*>(test.Get());
  EXPECT_EQ(chi->n.n, 30);
  EXPECT_EQ(chi->n.excludedMissing, 1);
  ASSERT_EQ(chi->table->GetRowCount(), 3);
  const double expected[] = {5.1333333333333337, 5.8666666666666667, 4.666666666666667, 5.333333333333333, 4.2, 4.8};
  for (int32_t cell = 0; cell < 6; ++cell) EXPECT_TRUE(Near(chi->table->GetExpectedAt(cell), expected[cell], 1e-12));
  EXPECT_TRUE(Near(chi->x2, 5.3409090909090899, 1e-12));
  EXPECT_TRUE(Near(chi->p.p, 0.06922075417818617, 1e-9));

  OrdinalDataset(rows, false, 2, 1, "x");
  Create(1059);
  Choose(kRows, {Var("X")});
  Choose(kColumns, {Var("Y")});
  const stats_test::Raised label = Run();
  EXPECT_EQ(label.code, 101);
  EXPECT_EQ(label.text, NoOrdinalValue("X"));
}

}  // namespace
