// The one-way ANOVA on data of any scale: sums of squares formed on the values scaled by a
// power of two, so that the F, the group SDs and the Tukey intervals at 1e-300 or 1e300 are
// those of the data's own scale; sums a double cannot hold are missing; an interval of zero
// width is never marked significant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anova_support.h"
#include "numerics/missing.h"

namespace {

using anova_test::ANOVASheetTest;

// y by g: three groups of five, each value times factor, written with 17 digits.
std::vector<std::vector<std::string>> ThreeGroups(double factor) {
  const double values[3][5] = {{68, 72, 75, 61, 70}, {46, 55, 52, 49, 58}, {58, 61, 66, 54, 63}};
  const char* groups[3] = {"G1", "G2", "G3"};
  std::vector<std::vector<std::string>> rows = {{"y", "g"}};
  for (int g = 0; g < 3; ++g) {
    for (double x : values[g]) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", x * factor);
      rows.push_back({text, groups[g]});
    }
  }
  return rows;
}

::testing::AssertionResult Scaled(double actual, double plain, double factor) {
  if (std::fabs(actual / factor - plain) <= 1e-12 * std::fabs(plain)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << plain << " x " << factor;
}

// y0 <- c(68,72,75,61,70, 46,55,52,49,58, 58,61,66,54,63); g <- factor(rep(c("G1","G2","G3"), each = 5))
// anova(lm(y0 ~ g)): SS 739.7333 and 286, F 15.51888, p 0.00046988; tapply(y0, g, sd) 5.2631,
// 4.7434, 4.6152; TukeyHSD(aov(y0 ~ g)) G2-G1 -25.437 to -8.963, with qtukey where the report
// takes the studentized-range table (3.77 at k 3, df 12, a float). R overflows or underflows
// on y0 * 1e300 and y0 * 1e-300, so the scaled figures are checked as the plain ones scaled.
TEST_F(ANOVASheetTest, FiguresOnAnyScaleAreThoseOfTheDatasOwn) {
  Dataset(ThreeGroups(1));
  ASSERT_EQ(Run(kContrastsPairwise, kProtectionTukey, 0, 95), 0);
  CRefPtr<ANOVA1between> plain = test;
  EXPECT_NEAR(plain->table.SS[0], 739.73333333333335, 1e-10);
  EXPECT_NEAR(plain->table.SSwithin, 286, 1e-10);
  EXPECT_NEAR(plain->table.F[0], 15.518881118881119, 1e-10);
  EXPECT_NEAR(plain->table.p[0], 0.00046988, 1e-8);
  EXPECT_NEAR(plain->descriptives.sd[0], 5.2630789467763073, 1e-12);
  EXPECT_NEAR(plain->contrasts.intervals.lower[0], 8.963, 0.01);  // -(G2 - G1)
  EXPECT_NEAR(plain->contrasts.intervals.upper[0], 25.437, 0.01);
  Clear();

  struct Case {
    double factor;
    bool sumsHeld;  // whether a double holds the sums of squares (factor squared)
  } const cases[] = {{1e-160, false}, {1e-300, false}, {1e150, true}, {1e300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    Dataset(ThreeGroups(c.factor));
    ASSERT_EQ(Run(kContrastsPairwise, kProtectionTukey, 0, 95), 0);
    const ANOVA1between& t = *test;
    EXPECT_NEAR(t.table.F[0], plain->table.F[0], 1e-12 * plain->table.F[0]);
    EXPECT_NEAR(t.table.p[0], plain->table.p[0], 1e-9 * plain->table.p[0]);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(Scaled(t.descriptives.mean[i], plain->descriptives.mean[i], c.factor));
      EXPECT_TRUE(Scaled(t.descriptives.sd[i], plain->descriptives.sd[i], c.factor));
      EXPECT_TRUE(Scaled(t.descriptives.se[i], plain->descriptives.se[i], c.factor));
    }
    for (int32_t row = 0; row < 3; ++row) {
      EXPECT_TRUE(Scaled(t.contrasts.intervals.lower[row], plain->contrasts.intervals.lower[row], c.factor));
      EXPECT_TRUE(Scaled(t.contrasts.intervals.upper[row], plain->contrasts.intervals.upper[row], c.factor));
      EXPECT_STREQ(t.contrasts.marks[row], plain->contrasts.marks[row]);
    }
    if (c.sumsHeld) {
      EXPECT_TRUE(Scaled(t.table.SS[0], plain->table.SS[0], c.factor * c.factor));
      EXPECT_TRUE(Scaled(t.table.MSwithin, plain->table.MSwithin, c.factor * c.factor));
    } else {
      for (double figure : {t.table.SS[0], t.table.MS[0], t.table.SSwithin, t.table.MSwithin, t.table.SStotal})
        EXPECT_TRUE(IsMissing(figure)) << figure;
    }
    Clear();
  }
}

// Groups each of equal values: no scatter within them, so every interval has zero width and
// says nothing of the groups' difference (anova(lm(y ~ g)) warns of an essentially perfect
// fit); none is marked significant.
TEST_F(ANOVASheetTest, AnIntervalOfZeroWidthIsNeverSignificant) {
  Dataset({{"y", "g"},
           {"1", "a"},
           {"1", "a"},
           {"1", "a"},
           {"2", "b"},
           {"2", "b"},
           {"2", "b"},
           {"4", "c"},
           {"4", "c"},
           {"4", "c"}});
  ASSERT_EQ(Run(kContrastsPairwise, kProtectionTukey, 0, 95), 0);
  ASSERT_EQ(test->contrasts.marks.GetSize(), 3);
  EXPECT_TRUE(IsMissing(test->table.F[0]));
  for (int32_t row = 0; row < 3; ++row) EXPECT_STREQ(test->contrasts.marks[row], "") << row;
}

}  // namespace
