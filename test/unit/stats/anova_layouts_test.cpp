// The two-way ANOVA on its other layouts: a list whose cells hold replicate columns, and an
// independent two-way dataset whose factors (label column and header row) and data the
// exchange takes from the dataset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anova_support.h"
#include "xll/xlsheet.h"

namespace {

class TwoWayLayoutTest : public anova_test::ANOVASheetTest {};

// Each row one cell of Seed x Soil with its two replicates in two columns.
// A <- factor(rep(c("a1","a2"), 6)); B <- factor(rep(rep(c("b1","b2","b3"), each=2), 2))
// y <- c(12.1, 14.3, 11.8, 15.2, 13.4, 16.9, 12.7, 15.8, 10.9, 14.1, 13.8, 17.5)
TEST_F(TwoWayLayoutTest, ReplicateColumnsOfAListAreOneCellsValues) {
  Clear();
  Fill("B2", {{"Seed", "Soil", "Rep 1", "Rep 2"},
              {"a1", "b1", "12.1", "12.7"},
              {"a2", "b1", "14.3", "15.8"},
              {"a1", "b2", "11.8", "10.9"},
              {"a2", "b2", "15.2", "14.1"},
              {"a1", "b3", "13.4", "13.8"},
              {"a2", "b3", "16.9", "17.5"}});
  for (int32_t col = 1; col <= 4; ++col) data().CellAt(1, col).format.font.bold = true;
  source = Find("B4");
  ASSERT_TRUE(source);
  ::Dataset* dataset = GetDataset();
  for (int32_t i = 0; i < 4; ++i) dataset->GetVariable(i)->GetSource()->SetType(i < 2 ? TypeNominal : TypeContinuous);
  two = new ANOVA2between;
  set = new Parameters(dataset, two);
  set->GetEntry(0)->value.SetObject(new Variables(dataset->GetVariable(0)));
  set->GetEntry(1)->value.SetObject(new Variables(dataset->GetVariable(1)));
  set->GetEntry(2)->value.SetObject(new Variables(dataset->GetVariable(2), dataset->GetVariable(3)));
  ASSERT_EQ(FinishTwoWay(true), 0);
  const TableANOVA& t = two->table;
  ASSERT_EQ(t.names.GetSize(), 3);
  const double f[] = {70.836893203883619, 14.122330097087417, 0.549514563106804};  // anova(lm(y~A*B))$`F value`
  for (int32_t row = 0; row < 3; ++row) EXPECT_NEAR(t.F[row], f[row], 1e-9) << row;
  EXPECT_EQ(t.DFwithin, 6);
  EXPECT_NEAR(t.SSwithin, 2.574999999999991, 1e-11);

  // No replicate column: message 6005 names the selector.
  set->GetEntry(2)->value.SetObject(new Variables());
  anova_test::Raised raised = Pass(Parameters::ModeApply);
  if (raised.code == 0) raised = Pass(Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 6005);
  EXPECT_NE(raised.text.find("replicates"), std::string::npos) << raised.text;
  // One variable as both factors fills only the crossing's diagonal: unbalanced.
  set->GetEntry(1)->value.SetObject(new Variables(dataset->GetVariable(0)));
  set->GetEntry(2)->value.SetObject(new Variables(dataset->GetVariable(2)));
  raised = Pass(Parameters::ModeApply);
  if (raised.code == 0) raised = Pass(Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 160);
}

// test/data/excel/datasets/two_factors.xls, sheet Crossed: Field (North, South) down the
// label column, Fertiliser (None, Some, Lots) across the header, 300 values per cell.
// d: the 1,800 values as field, fert, y
TEST_F(TwoWayLayoutTest, AnIndependentTwoWayDatasetBringsItsFactorsAndData) {
  const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/datasets/two_factors.xls";
  const XlSheet crossed = XlWorkbook::Open(path.c_str(), true, nullptr).GetSheet(1);
  XlRect corner;
  corner.Set(9, 3, 1, 1);
  FindDataset(source, XlRef(corner, crossed), 6, -1, -1, true, true);
  ASSERT_TRUE(source);
  ::Dataset* dataset = GetDataset();
  ASSERT_EQ(dataset->GetLayoutCode(), ::Dataset::LayoutIndependent);
  two = new ANOVA2between;
  set = new Parameters(dataset, two);
  // The collect pass chose both factors; the data column has no selector.
  ASSERT_GE(set->GetEntryCount(), 3);
  auto chosen = [&](int32_t entry) {
    CRefCounted* object = set->GetEntry(entry)->value.GetObject();
    Variables* list = object ? static_cast<Variables*>(object) : nullptr;
    return list && list->GetSize() == 1 ? std::string(list->GetAt(0)->GetName().c_str()) : std::string();
  };
  EXPECT_EQ(chosen(0), "Field");
  EXPECT_EQ(chosen(1), "Fertiliser");
  EXPECT_EQ(set->GetEntry(2)->descriptor, &theInteractionParameter);

  ASSERT_EQ(FinishTwoWay(true), 0);
  const TableANOVA& t = two->table;
  ASSERT_EQ(t.names.GetSize(), 3);
  // anova(lm(y ~ field * fert, data=d))$`F value`
  const double f[] = {0.060294833086836017, 0.573692350714470112, 2.050902585272156298};
  const int32_t df[] = {1, 2, 2};
  for (int32_t row = 0; row < 3; ++row) {
    EXPECT_NEAR(t.F[row], f[row], 1e-10 * f[row]) << row;
    EXPECT_EQ(t.DF[row], df[row]);
  }
  EXPECT_EQ(t.DFwithin, 1794);
  EXPECT_NEAR(t.SSwithin, 9897.77951300000131596, 1e-9);
  EXPECT_EQ(two->n.n, 1800);

  // A new test of the same dataset without the interaction.
  two = new ANOVA2between;
  set = new Parameters(dataset, two);
  ASSERT_EQ(FinishTwoWay(false), 0);  // anova(lm(y ~ field + fert, data=d))$`F value`
  EXPECT_NEAR(two->table.F[0], 0.06022435432330072, 1e-10 * 0.06);
  EXPECT_NEAR(two->table.F[1], 0.57302176045892061, 1e-10 * 0.57);
  EXPECT_EQ(two->table.DFwithin, 1796);
}

}  // namespace
