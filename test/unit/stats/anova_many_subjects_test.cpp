// A one-way repeated-measures design with more subjects than a row cursor's block of
// 256 rows: every row is a subject of its own, against R.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/anova.h"
#include "data/categories.h"
#include "support_data.h"

namespace {

using stats_test::MemoryDataset;

// R: d <- expand.grid(m = 1:3, s = 1:S)
//    d$y <- ((d$s * 7) %% 13) + d$m * 0.5 + ((d$s * d$m * 5) %% 11) / 10
//    a <- anova(lm(y ~ factor(m) + factor(s), data = d))
double Value(int32_t subject, int32_t level) {
  // Integer % keeps the values uneven across subjects. Subject 1, level 1 gives 7 + 0.5 + 5/10 =
  // 8.0. Subject 2, level 3 gives 14%13 = 1, plus 1.5, plus 30%11 = 8 over 10, making 3.3.
  return ((subject * 7) % 13) + level * 0.5 + ((subject * level * 5) % 11) / 10.0;
}

// R's results for one number of subjects, used as the reference.
struct Expected {
  int32_t subjects;
  double withinSS, betweenSS, residualSS;  // a$`Sum Sq`
  double withinF, betweenF;                // a$`F value`
  double withinP;                          // a$`Pr(>F)`[1]
};

// Both counts exceed 256 rows. With 257, exactly one subject lies past the first block.
const Expected kCases[] = {
    {257, 127.50508430609572, 10709.028145265884, 34.281582360570198, 952.15271101090411, 624.76860213915529,
     3.0636696428467223e-173},
    {300, 149.4032888888897, 12550.025155555561, 40.070044444443973, 1114.8373803207021, 626.4043541531795,
     1.8040428288242612e-202},
};

TEST(ANOVAModel, RepeatedMeasuresTakeEverySubjectBeyondTheFirstBlockOfRows) {
  for (const Expected& c : kCases) {
    SCOPED_TRACE(c.subjects);
    MemoryDataset dataset;
    // Dose gives the group's one factor. Each member column is tagged at factor index 0 with its
    // level's category.
    Variable* dose = dataset.AddNominal("Dose", {"D1", "D2", "D3"}, {1, 2, 3});
    CRefPtr<WithinSubject> group = new WithinSubject("Dose");
    group->AddFactor(dose->GetSource());
    CRefPtr<Variables> members = new Variables();
    for (int32_t m = 1; m <= 3; ++m) {
      std::vector<double> column;
      for (int32_t s = 1; s <= c.subjects; ++s) column.push_back(Value(s, m));
      const std::string label = "D" + std::to_string(m);
      Variable* member = dataset.Add(("Dose - " + label).c_str(), column);
      group->AddMember(member->GetSource());
      member->GetSource()->SetGroupCategory(0, dose->GetCategories()->FindByLabel(label.c_str()));
      members->AddUnique(member);
    }
    CRefPtr<Variables> paired = members->Paired();
    CRefPtr<ANOVA> model = new ANOVA();
    // A single factor is built from the whole paired list. The subject term is not added here, yet
    // the model reports two terms: within and between.
    model->AddFactor(ANOVA::Factor(*paired));
    model->Calculate();

    ASSERT_TRUE(model->IsRepeatedMeasures());
    ASSERT_EQ(model->GetTermCount(), 2);
    EXPECT_EQ(model->GetN(), 3 * c.subjects);
    // Every subject's cell must hold its one value, including the rows past the first block.
    for (int32_t s = 0; s < c.subjects; ++s) ASSERT_EQ(model->GetCellCount(s * 3), 1) << "subject " << s + 1;
    EXPECT_NEAR(model->GetTerm(0).SS, c.withinSS, 1e-9 * c.withinSS);
    EXPECT_EQ(model->GetTerm(0).DF, 2);
    EXPECT_NEAR(model->GetTerm(1).SS, c.betweenSS, 1e-9 * c.betweenSS);
    EXPECT_EQ(model->GetTerm(1).DF, c.subjects - 1);
    EXPECT_NEAR(model->GetResidualSS(), c.residualSS, 1e-9 * c.residualSS);
    // The residual DF is (3-1)(S-1). For 257 subjects that gives 512.
    EXPECT_EQ(model->GetResidualDF(), 2 * (c.subjects - 1));
    EXPECT_NEAR(model->GetTerm(0).GetF(), c.withinF, 1e-9 * c.withinF);
    EXPECT_NEAR(model->GetTerm(1).GetF(), c.betweenF, 1e-9 * c.betweenF);
    // The p-value is near 1e-173, so it is compared with a relative tolerance.
    EXPECT_NEAR(model->GetTerm(0).GetP(), c.withinP, 1e-6 * c.withinP);
  }
}

}  // namespace
