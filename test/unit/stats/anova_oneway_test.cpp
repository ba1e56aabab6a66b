// The one-way between-subjects ANOVA on datasets found on simulated sheets: the model, the
// descriptive and ANOVA tables and the contrasts against R, the messages of the contrasts'
// limits, bad input, and the certified NIST ANOVA datasets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anova_support.h"
#include "numerics/critical_tables.h"
#include "numerics/missing.h"

namespace {

using anova_test::ANOVASheetTest;
using anova_test::Raised;

// y by g, groups of 3, 5 and 4, with a missing value and a row without a group.
const std::vector<std::vector<std::string>> kThreeGroups = {
    {"Yield", "Plot"}, {"4.2", "A"}, {"5.1", "A"}, {"3.9", "A"}, {"6.3", "B"},
    {"5.8", "B"},      {"7.1", "B"}, {"6.6", "B"}, {"5.9", "B"}, {"", "B"},
    {"4.8", "C"},      {"5.5", "C"}, {"5.0", "C"}, {"6.1", "C"}, {"9.9", ""}};

TEST_F(ANOVASheetTest, OneWayTablesMatchR) {
  Dataset(kThreeGroups);
  ASSERT_EQ(Run(kContrastsNone, 0, 0, 95), 0);
  ANOVA1between& t = *test;
  // y <- c(4.2,5.1,3.9, 6.3,5.8,7.1,6.6,5.9, 4.8,5.5,5.0,6.1); g <- factor(rep(c("A","B","C"), c(3,5,4)))
  // a <- anova(lm(y~g))
  EXPECT_EQ(t.n.n, 12);
  ASSERT_EQ(t.table.names.GetSize(), 1);
  EXPECT_STREQ(t.table.names[0], "Plot");
  EXPECT_NEAR(t.table.SS[0], 7.2405, 1e-12);    // a$`Sum Sq`[1]
  EXPECT_NEAR(t.table.SSwithin, 2.922, 1e-12);  // a$`Sum Sq`[2]
  EXPECT_EQ(t.table.DF[0], 2);
  EXPECT_EQ(t.table.DFwithin, 9);
  EXPECT_EQ(t.table.DFtotal, 11);
  EXPECT_NEAR(t.table.MS[0], 3.62025, 1e-12);               // a$`Mean Sq`[1]
  EXPECT_NEAR(t.table.MSwithin, 0.324666666666666, 1e-12);  // a$`Mean Sq`[2]
  EXPECT_NEAR(t.table.SStotal, 10.1625, 1e-12);
  EXPECT_NEAR(t.table.F[0], 11.1506673511294, 1e-10);     // a$`F value`[1]
  EXPECT_NEAR(t.table.p[0], 0.00366486885651204, 1e-12);  // a$`Pr(>F)`[1]

  // tapply(y, g, mean), tapply(y, g, sd), sd / sqrt(n)
  const TableDescriptives& d = t.descriptives;
  EXPECT_STREQ(d.name, "Yield by Plot");
  const char* names[] = {"A", "B", "C"};
  const int32_t counts[] = {3, 5, 4};
  const double means[] = {4.40, 6.34, 5.35};
  const double sds[] = {0.624499799839840, 0.531977443130815, 0.580229839517640};
  const double ses[] = {0.360555127546399, 0.237907545067406, 0.290114919758820};
  ASSERT_EQ(d.n.GetSize(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(d.rowNames[i], names[i]);
    EXPECT_EQ(d.n[i], counts[i]);
    EXPECT_NEAR(d.mean[i], means[i], 1e-13);
    EXPECT_NEAR(d.sd[i], sds[i], 1e-13);
    EXPECT_NEAR(d.se[i], ses[i], 1e-13);
  }
  // No contrasts asked: the record stays empty.
  EXPECT_EQ(t.contrasts.contrasts.GetSize(), 0);
  EXPECT_TRUE(t.contrasts.protectionName.IsEmpty());
}

// The contrasts of the three groups: kind x protection x level. The multiplier q is from R
// where R has it, else from the critical-value table (given to its digits).
TEST_F(ANOVASheetTest, ContrastsByKindProtectionAndLevel) {
  Dataset(kThreeGroups);
  const double mse = 0.324666666666666;  // anova(lm(y~g))$`Mean Sq`[2]
  const double means[] = {4.40, 6.34, 5.35};
  const int32_t counts[] = {3, 5, 4};
  struct Case {
    int32_t kind, protection, control;
    float level;
    double q;          // the multiplier
    double tolerance;  // on q: table digits, else R's
    const char* protectionName;
    std::vector<std::string> rows;
    std::vector<std::string> marks;
  };
  const std::string sig = "(significant)";
  const Case cases[] = {
      // qtukey(0.95, 3, 9) / sqrt(2): TukeyHSD(aov(y~g)) gives B-A 0.7782 .. 3.1018 (negated here)
      {kContrastsPairwise,
       kProtectionTukey,
       0,
       95,
       2.79200561168643,
       0.01 / std::sqrt(2.0),
       "Tukey",
       {"A v B", "A v C", "B v C"},
       {sig, "", ""}},
      // qtukey(0.99, 3, 9) / sqrt(2)
      {kContrastsPairwise,
       kProtectionTukey,
       0,
       99,
       3.83820587546172,
       0.01 / std::sqrt(2.0),
       "Tukey",
       {"A v B", "A v C", "B v C"},
       {sig, "", ""}},
      // sqrt(2 * qf(0.95, 2, 9))
      {kContrastsPairwise,
       kProtectionScheffe,
       0,
       95,
       2.91770277070635,
       1e-8,
       "Scheffe",
       {"A v B", "A v C", "B v C"},
       {sig, "", ""}},
      // qt(1 - 0.05 / (2 * 3), 9)
      {kContrastsPairwise,
       kProtectionBonferroni,
       0,
       95,
       2.93332408837399,
       1e-8,
       "Bonferroni",
       {"A v B", "A v C", "B v C"},
       {sig, "", ""}},
      // qt(0.975, 9)
      {kContrastsPairwise,
       kProtectionLSD,
       0,
       95,
       2.2621571627982,
       1e-8,
       "LSD",
       {"A v B", "A v C", "B v C"},
       {sig, "", sig}},
      // qt(0.995, 9): A v C is no longer significant
      {kContrastsPairwise,
       kProtectionLSD,
       0,
       99,
       3.24983554159213,
       1e-8,
       "LSD",
       {"A v B", "A v C", "B v C"},
       {sig, "", ""}},
      // Dunnett, 3 groups, df 9, two-sided 95%: the table's 2.61
      {kContrastsControl, kProtectionDunnett, 1, 95, 2.61, 0.005, "Dunnett", {"A v B", "C v B"}, {sig, ""}},
      // qt(1 - 0.05 / (2 * 2), 9): two contrasts against the control
      {kContrastsControl,
       kProtectionBonferroni,
       1,
       95,
       2.68501084681646,
       1e-8,
       "Bonferroni",
       {"A v B", "C v B"},
       {sig, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.protectionName) + " " + std::to_string(c.level));
    ASSERT_EQ(Run(c.kind, c.protection, c.control, c.level), 0);
    const Contrasts& r = test->contrasts;
    ASSERT_EQ(r.groupNames.GetSize(), int32_t(c.rows.size()));
    EXPECT_STREQ(r.protectionName, c.protectionName);
    for (int32_t row = 0; row < int32_t(c.rows.size()); ++row) {
      SCOPED_TRACE(row);
      const int32_t i = c.rows[row][0] - 'A';
      const int32_t j = c.rows[row][4] - 'A';
      EXPECT_STREQ(r.groupNames[row], c.rows[row].c_str());
      EXPECT_NEAR(r.contrasts[row], means[i] - means[j], 1e-13);
      const double se = std::sqrt(mse * (1.0 / counts[i] + 1.0 / counts[j]));
      EXPECT_NEAR(r.intervals.lower[row], means[i] - means[j] - se * c.q, se * c.tolerance);
      EXPECT_NEAR(r.intervals.upper[row], means[i] - means[j] + se * c.q, se * c.tolerance);
      EXPECT_STREQ(r.marks[row], c.marks[row].c_str());
    }
  }
}

// 8002-8004 at their limits: k groups of 2 values each.
TEST_F(ANOVASheetTest, TukeyAndDunnettLimits) {
  struct Case {
    int32_t groups, kind, protection;
    float level;
    int32_t code;
  };
  const Case cases[] = {
      {6, kContrastsPairwise, kProtectionTukey, 95, 0},       // 15 contrasts
      {7, kContrastsPairwise, kProtectionTukey, 95, 8004},    // 21
      {10, kContrastsControl, kProtectionDunnett, 95, 0},     // 9
      {11, kContrastsControl, kProtectionDunnett, 99, 8003},  // 10
      {3, kContrastsPairwise, kProtectionTukey, 90, 8002},   {3, kContrastsControl, kProtectionDunnett, 97.5f, 8002},
      {3, kContrastsPairwise, kProtectionScheffe, 90, 0},    {12, kContrastsPairwise, kProtectionBonferroni, 90, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    std::vector<std::vector<std::string>> rows = {{"Score", "Class"}};
    for (int32_t g = 0; g < c.groups; ++g) {
      const std::string label = "G" + std::to_string(g + 10);
      rows.push_back({std::to_string(g), label});
      rows.push_back({std::to_string(g + 0.5), label});
    }
    Dataset(rows);
    Raised raised;
    EXPECT_EQ(Run(c.kind, c.protection, 0, c.level, &raised), c.code);
    if (c.code == 8004) {
      EXPECT_EQ(raised.text, "Too many contrasts to use Tukey error protection (max 6 levels, 20 contrasts).");
    }
    if (c.code == 0) {
      const int32_t m = c.kind == kContrastsPairwise ? c.groups * (c.groups - 1) / 2 : c.groups - 1;
      EXPECT_EQ(test->contrasts.groupNames.GetSize(), m);
    }
    Clear();
  }
}

// Bad input: messages or missing values, never a crash or a wrong number.
TEST_F(ANOVASheetTest, BadInputGivesMessagesOrMissingValues) {
  {
    SCOPED_TRACE("a group of one value");
    Dataset({{"y", "g"}, {"1", "a"}, {"2", "b"}, {"3", "b"}, {"5", "c"}, {"4", "c"}});
    ASSERT_EQ(Run(kContrastsNone, 0, 0, 95), 0);
    EXPECT_TRUE(IsMissing(test->descriptives.sd[0]));
    EXPECT_TRUE(IsMissing(test->descriptives.se[0]));
    EXPECT_DOUBLE_EQ(test->descriptives.mean[0], 1);
    // y <- c(1,2,3,5,4); g <- factor(c("a","b","b","c","c")); anova(lm(y~g))$`F value`[1]
    EXPECT_NEAR(test->table.F[0], 9, 1e-12);
    Clear();
  }
  for (const char* value : {"3.5", "1000000000000.4"}) {
    SCOPED_TRACE(std::string("all equal ") + value);
    std::vector<std::vector<std::string>> rows = {{"y", "g"}};
    for (const char* g : {"a", "b", "c"})
      for (int i = 0; i < 7; ++i) rows.push_back({value, g});
    Dataset(rows);
    ASSERT_EQ(Run(kContrastsPairwise, kProtectionTukey, 0, 95), 0);
    EXPECT_EQ(test->table.SS[0], 0);
    EXPECT_EQ(test->table.SSwithin, 0);
    EXPECT_TRUE(IsMissing(test->table.F[0]));
    EXPECT_TRUE(IsMissing(test->table.p[0]));
    EXPECT_EQ(test->descriptives.mean[2], std::stod(value));
    EXPECT_EQ(test->descriptives.sd[1], 0);
    Clear();
  }
  {
    // Squares of deviations beyond the largest double: the sums of squares and mean
    // squares cannot be held, and are missing rather than infinite; F, their ratio, is
    // formed on the scaled sums. y <- c(1.5, 1.7, 1.2, 1.1, 1.6, 1.3) (the data / 1e308);
    // g <- factor(c("a","a","b","b","c","c")); anova(lm(y ~ g)): F 4.5, p 0.125
    SCOPED_TRACE("squares beyond the largest double");
    Dataset({{"y", "g"},
             {"1.5E+308", "a"},
             {"1.7E+308", "a"},
             {"1.2E+308", "b"},
             {"1.1E+308", "b"},
             {"1.6E+308", "c"},
             {"1.3E+308", "c"}});
    ASSERT_EQ(Run(kContrastsNone, 0, 0, 95), 0);
    for (double figure :
         {test->table.SS[0], test->table.MS[0], test->table.SSwithin, test->table.MSwithin, test->table.SStotal})
      EXPECT_TRUE(std::isnan(figure)) << figure;
    EXPECT_NEAR(test->table.F[0], 4.5000000000000107, 1e-12);
    EXPECT_NEAR(test->table.p[0], 0.12499999999999968, 1e-12);
    Clear();
  }
  {
    SCOPED_TRACE("a group left with no values");
    Dataset({{"y", "g"}, {"1", "a"}, {"2", "a"}, {"", "b"}, {"5", "c"}, {"4", "c"}});
    Raised raised;
    EXPECT_EQ(Run(kContrastsNone, 0, 0, 95, &raised), 6030);
    EXPECT_EQ(raised.text, "Y by g - b must contain at least 1 observations.");
    Clear();
  }
  {
    SCOPED_TRACE("residual DF below the Dunnett table's first row");
    Dataset({{"y", "g"}, {"1", "a"}, {"2", "a"}, {"5", "b"}, {"6", "b"}, {"9", "c"}, {"9.5", "c"}});
    ASSERT_EQ(Run(kContrastsControl, kProtectionDunnett, 0, 95), 0);
    ASSERT_EQ(test->contrasts.contrasts.GetSize(), 2);
    for (int32_t row = 0; row < 2; ++row) {
      EXPECT_TRUE(IsMissing(test->contrasts.intervals.lower[row]));
      EXPECT_TRUE(IsMissing(test->contrasts.intervals.upper[row]));
      EXPECT_STREQ(test->contrasts.marks[row], "");
    }
    EXPECT_DOUBLE_EQ(test->contrasts.contrasts[1], 7.75);
    Clear();
  }
}

// Independent groups (one column per group) give the same model as the list.
TEST_F(ANOVASheetTest, IndependentGroupsLayout) {
  Dataset({{"Yield by Plot", "", ""},
           {"A", "B", "C"},
           {"4.2", "6.3", "4.8"},
           {"5.1", "5.8", "5.5"},
           {"3.9", "7.1", "5.0"},
           {"", "6.6", "6.1"},
           {"", "5.9", ""}},
          true);
  Raised raised;
  ASSERT_EQ(Run(kContrastsNone, 0, 0, 95, &raised), 0) << raised.text;
  EXPECT_EQ(test->n.n, 12);
  EXPECT_NEAR(test->table.F[0], 11.1506673511294, 1e-10);  // as OneWayTablesMatchR
  EXPECT_NEAR(test->descriptives.mean[1], 6.34, 1e-13);
}

// ---- the NIST ANOVA datasets ----

struct NistData {
  std::vector<std::string> groups;
  std::vector<std::string> values;
  double certifiedF = 0;
};

NistData ReadNist(const std::string& path) {
  NistData data;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t dataStart = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::istringstream words(lines[i]);
    std::string first;
    words >> first;
    if (first == "Between") {
      std::string last;
      for (std::string w; words >> w;) last = w;
      data.certifiedF = std::stod(last);
    }
    if (first == "Data:") dataStart = i + 1;
  }
  for (size_t i = dataStart; i < lines.size(); ++i) {
    std::istringstream words(lines[i]);
    std::string group, value;
    if (words >> group >> value) {
      data.groups.push_back("T" + group);
      data.values.push_back(value);
    }
  }
  return data;
}

TEST_F(ANOVASheetTest, NistDatasetsMeetTheirCertifiedF) {
  struct Case {
    const char* name;
    double digits;  // the least log relative error accepted
  };
  const Case cases[] = {{"SiRstv", 13}, {"SmLs01", 13}, {"SmLs02", 13}, {"SmLs03", 13},
                        {"SmLs04", 10}, {"SmLs05", 10}, {"SmLs06", 10}, {"SmLs07", 4},
                        {"SmLs08", 4},  {"SmLs09", 4},  {"AtmWtAg", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NistData nist = ReadNist(std::string(std::getenv("QUORVEX_SOURCE_DIR")) + "/test/data/nist/anova/" +
                                   c.name + ".dat");
    ASSERT_GT(nist.values.size(), 20u);
    std::vector<std::vector<std::string>> rows = {{"Response", "Treatment"}};
    for (size_t i = 0; i < nist.values.size(); ++i) rows.push_back({nist.values[i], nist.groups[i]});
    Dataset(rows);
    ASSERT_EQ(Run(kContrastsNone, 0, 0, 95), 0);
    EXPECT_EQ(test->n.n, int32_t(nist.values.size()));
    const double f = test->table.F[0];
    const double relative = std::fabs(f - nist.certifiedF) / std::fabs(nist.certifiedF);
    const double lre = relative == 0 ? 15.0 : std::min(15.0, -std::log10(relative));
    std::printf("NIST %-8s n %6zu  F %.15g  certified %.15g  LRE %.1f\n", c.name, nist.values.size(), f,
                nist.certifiedF, lre);
    EXPECT_GE(lre, c.digits);
    Clear();
  }
}

}  // namespace
