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

// Two groups of 1,024 values a and b, G1 512 of each, G2 592 of a and 432 of b: the means
// share all but their last digits, and with so many rows their difference is significant.
// The contrast is formed from the groups' deviations from the first value, as R forms it on
// the data less a (an exact shift); R on the raw values loses those digits.
TEST_F(ANOVASheetTest, AContrastOfMeansThatShareTheirLeadingDigitsIsTheDatas) {
  struct Case {
    double a, b;
    double contrast, lower, upper;
  } const cases[] = {
      // y <- c(rep(0, 512), rep(1, 512), rep(0, 592), rep(1, 432)); g <- factor(rep(c("G1", "G2"), each = 1024))
      // summary(aov(y ~ g)): F 12.64212, p 0.00038572; TukeyHSD(aov(y ~ g)) G2-G1 -0.078125,
      // -0.1212159 to -0.0350341 (qtukey; the report takes the studentized-range table)
      {1e14, 1e14 + 1, 0.078125, 0.0350341, 0.1212159},
      // y <- c(rep(1e6, 512), rep(1000000.00000001, 512), rep(1e6, 592), rep(1000000.00000001, 432))
      // TukeyHSD(aov(I(y - 1e6) ~ g)) G2-G1 -7.8216544e-10, -1.2135790e-09 to -3.5075185e-10
      {1e6, 1000000.00000001, 7.8216544352477371e-10, 3.5075184760274805e-10, 1.2135790394467993e-09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    std::vector<std::vector<std::string>> rows = {{"y", "g"}};
    const auto add = [&](double x, int32_t count, const char* group) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", x);
      for (int32_t k = 0; k < count; ++k) rows.push_back({text, group});
    };
    add(c.a, 512, "G1");
    add(c.b, 512, "G1");
    add(c.a, 592, "G2");
    add(c.b, 432, "G2");
    Dataset(rows);
    ASSERT_EQ(Run(kContrastsPairwise, kProtectionTukey, 0, 95), 0);
    EXPECT_NEAR(test->table.F[0], 12.64211567, 1e-6);
    EXPECT_NEAR(test->table.p[0], 0.00038572, 1e-8);
    ASSERT_EQ(test->contrasts.contrasts.GetSize(), 1);
    EXPECT_NEAR(test->contrasts.contrasts[0], c.contrast, 1e-9 * c.contrast);  // G1 v G2 = -(G2-G1)
    EXPECT_NEAR(test->contrasts.intervals.lower[0], c.lower, 2e-3 * c.contrast);
    EXPECT_NEAR(test->contrasts.intervals.upper[0], c.upper, 2e-3 * c.contrast);
    EXPECT_STREQ(test->contrasts.marks[0], "(significant)");
    Clear();
  }
}

}  // namespace
