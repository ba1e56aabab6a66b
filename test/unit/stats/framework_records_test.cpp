// Value records and result tables: labels, notes, intervals and sizing.
#include <gtest/gtest.h>

#include <cmath>

#include "stats/result_tables.h"
#include "stats/value_records.h"

namespace {

// Writes the label FieldLabel builds from the given base text for field index of the record.
CStr Label(Results& record, int index, const char* label) {
  CStr out;
  record.FieldLabel(out, *record.GetFields()[index], label);
  return out;
}

CStr Note(Results& record) {
  // Starts non-empty so an expected "" proves FieldNote overwrote out, not merely left it alone.
  CStr out = "untouched";
  record.FieldNote(out, *record.GetFields()[0]);
  return out;
}

TEST(ValueRecords, PLabelCarriesItsTails) {
  struct Case {
    int32_t tails;
    const char* label;
  } const cases[] = {{0, "2-tailed p"}, {1, "1-tailed p"}, {2, "1-tailed p"}, {3, "p"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tails);
    P p;
    p.SetTails(c.tails);
    EXPECT_STREQ(Label(p, 0, "p"), c.label);
  }
}

TEST(ValueRecords, PNoteJoinsMethodAndQualifiers) {
  struct Case {
    const char* what;
    int32_t method;
    uint16_t bits;
    float ties;
    const char* note;
  } const cases[] = {
      {"nothing", kMethodNone, 0, 0, ""},
      {"exact", kMethodExact, 0, 0, "(exact)"},
      {"exact with ties, rounded half up", kMethodExact, 0, 12.5f, "(exact tables used, 13% ties)"},
      {"all qualifiers", kMethodNormal, P::kContinuityCorrected | P::kTiesCorrected, 0,
       "(normal approximation, corrected for continuity, corrected for ties)"},
      {"qualifiers without method", kMethodNone, P::kDoubleOneTailed | P::kTiesCorrected, 0,
       "(double 1-tailed p, corrected for ties)"},
      {"Welch", kMethodWelch, 0, 3, "(Welch's approximation for unequal variances)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    P p;
    EXPECT_TRUE(IsMissing(p.p));
    // A fresh P has a missing p.
    p.SetMethod(c.method);
    p.flags |= c.bits;
    p.tiesPercent = c.ties;
    EXPECT_STREQ(Note(p), c.note);
  }
}

TEST(ValueRecords, NNoteCountsTheExcludedCases) {
  struct Case {
    int32_t missing, outliers, unit;
    const char* note;
  } const cases[] = {
      {0, 0, 0, ""},
      {2, 0, 0, "(cases excluded: 2 due to missing values)"},
      {0, 4, 0, "(cases excluded: 4 due to outliers)"},
      {3, 1, 0, "(cases excluded: 3 due to missing values, 1 due to outliers)"},
      {1, 0, 49, "(categories excluded: 1 due to missing values)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    N n;
    n.excludedMissing = c.missing;
    n.excludedOutliers = c.outliers;
    // Unit 49 turns "cases" into "categories"; the counts and their wording stay the same.
    n.unitId = c.unit;
    EXPECT_STREQ(Note(n), c.note);
  }
}

TEST(ValueRecords, CILabelCarriesItsLevel) {
  struct Case {
    float level;
    const char* label;
  } const cases[] = {{95, "95% CI"}, {90, "90% CI"}, {97.5f, "97.5% CI"}, {99.9f, "99.9% CI"}, {NAN, "No CI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CI ci;
    ci.level = c.level;
    EXPECT_STREQ(Label(ci, 0, "CI"), c.label);
  }
  ARRAY_CI arrayCi;
  arrayCi.level = 97.5f;
  // ARRAY_CI puts the level before whatever label it is given.
  EXPECT_STREQ(Label(arrayCi, 1, "Upper"), "97.5% Upper");
}

TEST(ValueRecords, CISetTakesTheLevelFromAlphaAndKeepsTheMethod) {
  CI ci;
  EXPECT_EQ(ci.level, 95.0f);
  // A fresh CI has level 95, both limits missing and an empty note.
  EXPECT_TRUE(IsMissing(ci.Lower()) && IsMissing(ci.Upper()));
  EXPECT_STREQ(Note(ci), "");
  ci.method = kMethodExact;
  // Set takes alpha, not the level: 0.01 gives level 100·(1 - 0.01) = 99. The method set
  // beforehand survives, so the note reads "(exact)".
  ci.Set(0.01, 1.2, 3.4);
  EXPECT_EQ(ci.level, 99.0f);
  EXPECT_EQ(ci.Lower(), 1.2);
  EXPECT_EQ(ci.Upper(), 3.4);
  EXPECT_STREQ(Note(ci), "(exact)");
  ci.Set(0.05, 1.2, 3.4);
  EXPECT_EQ(ci.level, 95.0f);
}

TEST(ValueRecords, ArrayCIPairsSetBothLimits) {
  ARRAY_CI ci;
  ci.SetSize(3);
  // At yields members that refer into lower and upper, so assigning through the bindings writes
  // both arrays.
  auto [lower, upper] = ci.At(1);
  lower = -1;
  upper = 2;
  EXPECT_EQ(ci.lower[1], -1);
  EXPECT_EQ(ci.upper[1], 2);
  EXPECT_EQ(ci.upper.GetSize(), 3);
}

TEST(ResultTables, RanksGiveMeanRanks) {
  TableRanks table;
  table.SetSize(2);
  table.rankSums[0] = 10;
  table.rankSums[1] = 26;
  table.n[0] = 4;
  table.n[1] = 4;
  // Mean rank is rank sum over n: 10/4 = 2.5 and 26/4 = 6.5.
  table.ComputeMeanRanks();
  EXPECT_EQ(table.meanRanks[0], 2.5);
  EXPECT_EQ(table.meanRanks[1], 6.5);
}

TEST(ResultTables, ShrinkingDropsTheRowsBeyondAndGrowingAddsEmptyOnes) {
  TableDescriptives table;
  table.SetSize(3);
  table.zeroCount = 5;
  for (int32_t i = 0; i < 3; ++i) {
    table.rowNames[i] = CStr::Format("row %d", i);
    table.n[i] = i + 1;
    table.mean[i] = i * 1.5;
  }
  // Shrinking keeps the leading rows and resets zeroCount to 0; growing again adds an empty name
  // and zero counts and statistics.
  table.SetSize(1);
  EXPECT_EQ(table.rowNames.GetSize(), 1);
  EXPECT_EQ(table.mean.GetSize(), 1);
  EXPECT_STREQ(table.rowNames[0], "row 0");
  EXPECT_EQ(table.zeroCount, 0);
  table.SetSize(2);
  EXPECT_STREQ(table.rowNames[1], "");
  EXPECT_EQ(table.n[1], 0);
  EXPECT_EQ(table.sd[1], 0);
}

TEST(ResultTables, CategoriesLabelTheirCountsByCaptionAndLeaveNUnlabelled) {
  TableCategories table;
  table.name = "Smoker";
  table.caption0 = "Yes";
  table.caption1 = "No";
  // The group column joins the table name to the label. The n column gets no label, and the two
  // count columns take the captions.
  EXPECT_STREQ(Label(table, 0, "Group"), "Smoker Group");
  EXPECT_STREQ(Label(table, 1, "n"), "");
  EXPECT_STREQ(Label(table, 2, "Category 0"), "Yes");
  EXPECT_STREQ(Label(table, 3, "Category 1"), "No");

  TableCoefficients coefficients;
  coefficients.SetSize(2);
  // SetSize also sizes the nested interval arrays.
  EXPECT_EQ(coefficients.ci.lower.GetSize(), 2);
  EXPECT_STREQ(Label(coefficients, 1, "Coefficient"), "Coefficient");
}

}  // namespace
