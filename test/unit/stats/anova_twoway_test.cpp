// The two-way between-subjects ANOVA on list datasets of simulated sheets: with and without
// the interaction against R, and the refusals of unbalanced and too small designs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anova_support.h"

namespace {

// Builds a Yield, Seed and Soil list on the sheet and runs the two-way test with Seed and Soil as
// the factors and Yield as the data.
class TwoWayTest : public anova_test::ANOVASheetTest {
 protected:
  void Design(size_t rows, bool extra = false) {
    Clear();
    std::vector<std::vector<std::string>> cells = {{"Yield", "Seed", "Soil"}};
    // Row i takes seed a1 when i is even, else a2, and soil b1, b2, b3 by pairs: rows 0-1 b1, 2-3
    // b2, 4-5 b3, then again. Twelve rows give two values in each of the six cells, six rows give
    // one, and two rows give soil b1 only.
    for (size_t i = 0; i < rows; ++i) cells.push_back({kValues[i], i % 2 ? "a2" : "a1", kSoils[(i / 2) % 3]});
    // One more a1/b1 value, which gives that cell three values against two in the others.
    if (extra) cells.push_back({"13.0", "a1", "b1"});
    Fill("B2", cells);
    for (int32_t col = 1; col <= 3; ++col) data().CellAt(1, col).format.font.bold = true;
    source = Find("B4");
    ASSERT_TRUE(source);
    GetDataset()->GetVariable(0)->GetSource()->SetType(TypeContinuous);
    GetDataset()->GetVariable(1)->GetSource()->SetType(TypeNominal);
    GetDataset()->GetVariable(2)->GetSource()->SetType(TypeNominal);
  }
  // Each call makes a new test and parameter set, so a second run on the same design starts
  // afresh.
  int32_t RunTwoWay(bool interaction) {
    two = new ANOVA2between;
    set = new Parameters(GetDataset(), two);
    // Entries 0 and 1 take the two factors and entry 2 takes the data, which is the last variable
    // chosen.
    set->GetEntry(0)->value.SetObject(new Variables(GetDataset()->GetVariable(1)));
    set->GetEntry(1)->value.SetObject(new Variables(GetDataset()->GetVariable(2)));
    set->GetEntry(2)->value.SetObject(new Variables(GetDataset()->GetVariable(0)));
    return FinishTwoWay(interaction);
  }
  static constexpr const char* kValues[] = {"12.1", "14.3", "11.8", "15.2", "13.4", "16.9",
                                            "12.7", "15.8", "10.9", "14.1", "13.8", "17.5"};
  static constexpr const char* kSoils[] = {"b1", "b2", "b3"};
};

TEST_F(TwoWayTest, WithAndWithoutInteractionMatchR) {
  // A <- factor(rep(c("a1","a2"), 6)); B <- factor(rep(rep(c("b1","b2","b3"), each=2), 2))
  // y <- c(12.1, 14.3, 11.8, 15.2, 13.4, 16.9, 12.7, 15.8, 10.9, 14.1, 13.8, 17.5)
  Design(12);
  ASSERT_EQ(RunTwoWay(true), 0);
  const TableANOVA& t = two->table;
  ASSERT_EQ(t.names.GetSize(), 3);
  EXPECT_STREQ(t.names[0], "Seed");
  EXPECT_STREQ(t.names[1], "Soil");
  const double f[] = {70.836893203883619, 14.122330097087417, 0.549514563106804};  // anova(lm(y~A*B))$`F value`
  const int32_t df[] = {1, 2, 2};
  for (int32_t row = 0; row < 3; ++row) {
    EXPECT_NEAR(t.F[row], f[row], 1e-9);
    EXPECT_EQ(t.DF[row], df[row]);
  }
  // 12 values less 6 cell means leave 6 residual DF.
  EXPECT_EQ(t.DFwithin, 6);
  EXPECT_NEAR(t.SSwithin, 2.574999999999991, 1e-11);
  EXPECT_EQ(two->n.n, 12);
  EXPECT_EQ(two->descriptivesA.n[0], 6);
  // Rows 4, 5, 10 and 11 hold soil b3.
  EXPECT_NEAR(two->descriptivesB.mean[2], (13.4 + 16.9 + 13.8 + 17.5) / 4, 1e-13);

  ASSERT_EQ(RunTwoWay(false), 0);  // anova(lm(y~A+B))
  ASSERT_EQ(two->table.names.GetSize(), 2);
  // Without the interaction the residual DF is 12 - 1 - 1 - 2 = 8.
  EXPECT_EQ(two->table.DFwithin, 8);
  EXPECT_NEAR(two->table.SSwithin, 3.04666666666666, 1e-11);
  EXPECT_NEAR(two->table.F[0], 79.8271334792122, 1e-9);
  EXPECT_NEAR(two->table.F[1], 15.9146608315098, 1e-9);
}

TEST_F(TwoWayTest, DesignsRefusedInOrder) {
  struct Case {
    size_t rows;
    bool extra;
    bool interaction;
    int32_t code;
  };
  const Case cases[] = {
      {12, true, true, 160},                          // one cell with an extra value
      {12, true, false, 160}, {6, false, true, 161},  // one value per cell, interaction on
      {6, false, false, 0},                           // runs: the residual is the interaction
      {2, false, false, 162},                         // a single soil
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + (c.extra ? " extra" : "") + (c.interaction ? " with" : " without"));
    Design(c.rows, c.extra);
    EXPECT_EQ(RunTwoWay(c.interaction), c.code);
    if (c.code == 0) {
      // Six values in six cells with no interaction: 6 - 1 - 1 - 2 = 2.
      EXPECT_EQ(two->table.DFwithin, 2);
    }
  }
}

}  // namespace
