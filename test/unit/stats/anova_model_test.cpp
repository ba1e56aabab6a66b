// The ANOVA model over in-memory columns: two between-subjects factors (balanced and
// not, with and without the interaction pooled) and a repeated-measures design, against R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/anova.h"
#include "data/categories.h"
#include "foundation/cstr.h"
#include "support_data.h"

namespace {

using stats_test::MemoryDataset;

// A 2 x 3 design with 2 values per cell, factor A varying fastest.
struct TwoWay {
  MemoryDataset dataset;
  Variable* y;
  Variable* a;
  Variable* b;
  explicit TwoWay(std::vector<double> values)
      : y(dataset.Add("Yield", values)),
        a(dataset.AddNominal("Seed", {"a1", "a2"}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2})),
        b(dataset.AddNominal("Soil", {"b1", "b2", "b3"}, {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3})) {}
  CRefPtr<ANOVA> Model() {
    // In-memory columns mark no category as seen in the data; a sheet's reading does.
    for (Variable* factor : {a, b}) {
      Categories* categories = factor->GetCategories();
      for (int32_t i = 0; i < categories->GetCount(); ++i) categories->GetAt(i)->SetOccurs();
    }
    Variables all(y, a);
    all.AddUnique(b);
    CRefPtr<Variables> paired = all.Paired();
    CRefPtr<ANOVA> model = new ANOVA();
    model->AddFactor(ANOVA::Factor(Variables(paired->GetAt(1))));
    model->AddFactor(ANOVA::Factor(Variables(paired->GetAt(2))));
    model->SetVariables(Variables(paired->GetAt(0)));
    model->Calculate();
    return model;
  }
};

const std::vector<double> kTwoWayValues = {12.1, 14.3, 11.8, 15.2, 13.4, 16.9, 12.7, 15.8, 10.9, 14.1, 13.8, 17.5};

TEST(ANOVAModel, TwoBalancedFactorsMatchR) {
  TwoWay design(kTwoWayValues);
  CRefPtr<ANOVA> model = design.Model();
  // A <- factor(rep(c("a1","a2"), 6)); B <- factor(rep(rep(c("b1","b2","b3"), each=2), 2))
  // y <- c(12.1, 14.3, 11.8, 15.2, 13.4, 16.9, 12.7, 15.8, 10.9, 14.1, 13.8, 17.5)
  // a <- anova(lm(y~A*B))
  ASSERT_EQ(model->GetTermCount(), 3);
  const double ss[] = {30.400833333333278, 12.121666666666657, 0.471666666666672};  // a$`Sum Sq`
  const int32_t df[] = {1, 2, 2};
  const double f[] = {70.836893203883619, 14.122330097087417, 0.549514563106804};         // a$`F value`
  const double p[] = {0.000153370174177503, 0.005378673321373504, 0.603749629278655942};  // a$`Pr(>F)`
  for (int32_t t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(model->GetTerm(t).SS, ss[t], 1e-11);
    EXPECT_EQ(model->GetTerm(t).DF, df[t]);
    EXPECT_NEAR(model->GetTerm(t).GetF(), f[t], 1e-9);
    EXPECT_NEAR(model->GetTerm(t).GetP(), p[t], 1e-12);
  }
  EXPECT_NEAR(model->GetResidualSS(), 2.574999999999991, 1e-11);  // a$`Sum Sq`[4]
  EXPECT_EQ(model->GetResidualDF(), 6);
  EXPECT_EQ(model->GetCommonCellSize(), 2);
  // The interaction's name: the two factor names around the multiplication sign's run.
  CStr expected = "Seed";
  expected += RichTextRun(" \xB4 ", 0, 0, "Symbol");
  expected += "Soil";
  EXPECT_STREQ(model->GetTerm(2).GetName(), expected);
  EXPECT_STREQ(model->GetTerm(0).GetName(), "Seed");

  // Without the interaction: anova(lm(y~A+B)), the interaction pooled into the residual.
  model->PoolInteractions();
  ASSERT_EQ(model->GetTermCount(), 2);
  EXPECT_NEAR(model->GetResidualSS(), 3.04666666666666, 1e-11);  // anova(lm(y~A+B))$`Sum Sq`[3]
  EXPECT_EQ(model->GetResidualDF(), 8);
  EXPECT_NEAR(model->GetTerm(0).GetF(), 79.8271334792122, 1e-9);  // $`F value`[1]
  EXPECT_NEAR(model->GetTerm(1).GetF(), 15.9146608315098, 1e-9);  // $`F value`[2]
}

TEST(ANOVAModel, AnUnequalCellHasNoCommonSizeAndMissingValuesAreSkipped) {
  std::vector<double> values = kTwoWayValues;
  values[11] = theMissingValue;
  TwoWay design(values);
  CRefPtr<ANOVA> model = design.Model();
  EXPECT_EQ(model->GetN(), 11);
  EXPECT_EQ(model->GetCommonCellSize(), -1);
  EXPECT_EQ(model->GetResidualDF(), 11 - 6);
  EXPECT_EQ(model->GetCellCount(5), 1);
  EXPECT_DOUBLE_EQ(model->GetCellMean(5), 16.9);
}

// Repeated measures: 4 members of the group "Time" and 5 subjects.
TEST(ANOVAModel, RepeatedMeasuresPoolTheInteractionIntoTheResidual) {
  MemoryDataset dataset;
  const std::vector<std::vector<double>> columns = {
      {5.1, 4.8, 6.2, 5.5, 4.9}, {6.2, 5.9, 6.1, 6.8, 5.2}, {7.4, 7.9, 8.3, 7.7, 7.0}, {6.0, 6.3, 7.2, 6.1, 5.8}};
  Variable* time = dataset.AddNominal("Time", {"T1", "T2", "T3", "T4"}, {1, 2, 3, 4, 0});
  CRefPtr<WithinSubject> group = new WithinSubject("Time");
  group->AddFactor(time->GetSource());
  CRefPtr<Variables> members = new Variables();
  for (int32_t j = 0; j < 4; ++j) {
    Variable* member = dataset.Add(("Time - T" + std::to_string(j + 1)).c_str(), columns[size_t(j)]);
    group->AddMember(member->GetSource());
    member->GetSource()->SetGroupCategory(0,
                                          time->GetCategories()->FindByLabel(("T" + std::to_string(j + 1)).c_str()));
    members->AddUnique(member);
  }
  CRefPtr<Variables> paired = members->Paired();
  CRefPtr<ANOVA> model = new ANOVA();
  model->AddFactor(ANOVA::Factor(*paired));
  model->Calculate();
  // d <- data.frame(y = c(5.1,6.2,7.4,6.0, 4.8,5.9,7.9,6.3, 6.2,6.1,8.3,7.2, 5.5,6.8,7.7,6.1,
  //   4.9,5.2,7.0,5.8), m = rep(1:4, 5), s = rep(1:5, each = 4))
  // r <- anova(lm(y~factor(m)+factor(s), data=d))
  ASSERT_EQ(model->GetFactorCount(), 2);
  EXPECT_TRUE(model->IsRepeatedMeasures());
  ASSERT_EQ(model->GetTermCount(), 2);
  EXPECT_NEAR(model->GetTerm(0).SS, 14.580, 1e-11);  // r$`Sum Sq`[1]
  EXPECT_EQ(model->GetTerm(0).DF, 3);
  EXPECT_NEAR(model->GetTerm(1).SS, 3.292, 1e-11);  // r$`Sum Sq`[2]
  EXPECT_EQ(model->GetTerm(1).DF, 4);
  EXPECT_NEAR(model->GetResidualSS(), 1.5, 1e-11);  // r$`Sum Sq`[3]
  EXPECT_EQ(model->GetResidualDF(), 12);
  EXPECT_NEAR(model->GetTerm(0).GetF(), 38.88, 1e-9);                  // r$`F value`[1]
  EXPECT_NEAR(model->GetTerm(0).GetP(), 1.85345551507033e-06, 1e-16);  // r$`Pr(>F)`[1]
  EXPECT_NEAR(model->GetTerm(1).GetF(), 6.584, 1e-9);                  // r$`F value`[2]
  EXPECT_STREQ(model->GetTerm(0).GetName(), "Within Time");
  EXPECT_STREQ(model->GetTerm(1).GetName(), "Between Time");
}

}  // namespace
