// Data in small units (metres, mol): a standard deviation is zero only on the data's own
// scale, so the tests compute what they compute in ordinary units, and exact constants are
// still refused in every unit. The statistics do not depend on the unit, so R's values at
// scale 1 hold at every scale; each was also checked at the scale used (R call beside it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/value.h"
#include "numerics/missing.h"
#include "stats/anova.h"
#include "stats/correlation.h"
#include "stats/descriptive.h"
#include "stats/ztf.h"
#include "stats_support.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

enum : int32_t {
  kData = 5008,
  kVariable1 = 5011,
  kVariable2 = 5012,
  kX = 5009,
  kY = 5010,
  kList = 5015,
  kFactor = 5016,
  kMean = 5104,
  kLevel = 5025,
};

// Cells of a column: each value written as its decimal and the exponent of the scale.
std::vector<std::vector<std::string>> ValuesColumn(const char* name, const std::vector<const char*>& values,
                                                   int exponent) {
  std::vector<std::vector<std::string>> rows = {{name}};
  for (const char* value : values) rows.push_back({std::string(value) + "e" + std::to_string(exponent)});
  return rows;
}

// Two groups of a list dataset: a factor column "Plot" beside the values.
std::vector<std::vector<std::string>> Groups(const std::vector<const char*>& a, const std::vector<const char*>& b,
                                             int exponent) {
  std::vector<std::vector<std::string>> rows = {{"Yield", "Plot"}};
  for (const char* value : a) rows.push_back({std::string(value) + "e" + std::to_string(exponent), "A"});
  for (const char* value : b) rows.push_back({std::string(value) + "e" + std::to_string(exponent), "B"});
  return rows;
}

std::vector<std::vector<std::string>> Pair(const char* x, const char* y, const std::vector<const char*>& xs,
                                           const std::vector<const char*>& ys, int exponent);

// Repeat measures "Pulse - Before" and "Pulse - After" under a common label.
std::vector<std::vector<std::string>> Repeats(const std::vector<const char*>& before,
                                              const std::vector<const char*>& after, int exponent) {
  std::vector<std::vector<std::string>> rows = Pair("Before", "After", before, after, exponent);
  rows.insert(rows.begin(), {"Pulse", "Pulse"});
  return rows;
}

// Two columns side by side.
std::vector<std::vector<std::string>> Pair(const char* x, const char* y, const std::vector<const char*>& xs,
                                           const std::vector<const char*>& ys, int exponent) {
  std::vector<std::vector<std::string>> rows = {{x, y}};
  for (size_t i = 0; i < xs.size(); ++i)
    rows.push_back(
        {std::string(xs[i]) + "e" + std::to_string(exponent), std::string(ys[i]) + "e" + std::to_string(exponent)});
  return rows;
}

const std::vector<const char*> kA = {"12.1", "14.3", "13.8", "15.2", "12.9"};
const std::vector<const char*> kB = {"10.2", "11.8", "13.1", "10.9", "12.4", "11.1"};
const std::vector<const char*> kLengths = {"5.1", "4.9", "6.2", "5.8", "6.0", "5.5", "5.3"};
const std::vector<const char*> kBefore = {"72", "68", "80", "75", "77", "70", "69", "74"};
const std::vector<const char*> kAfter = {"70", "66", "78", "76", "72", "69", "65", "71"};
const std::vector<const char*> kCx = {"1.2", "2.5", "3.1", "4.8", "5.0", "6.3"};
const std::vector<const char*> kCy = {"2.3", "4.1", "4.9", "8.2", "7.9", "10.8"};

class SmallScaleTest : public StatsTest {
 protected:
  void TwoGroups(int32_t command, int exponent) {
    Dataset(Groups(kA, kB, exponent));
    SetType("Plot", TypeNominal);
    SetType("Yield", TypeContinuous);
    Create(command);
    Choose(kData, {Var("Yield")});
    Choose(kFactor, {Var("Plot")});
  }
};

// a <- c(12.1, 14.3, 13.8, 15.2, 12.9); b <- c(10.2, 11.8, 13.1, 10.9, 12.4, 11.1); s <- 1e-8 or 1e-16
TEST_F(SmallScaleTest, EveryTestComputesDataInSmallUnitsAsInOrdinaryOnes) {
  for (int exponent : {0, -8, -16}) {
    SCOPED_TRACE(exponent);

    // var.test(a * s, b * s)$statistic: 1.2907906425821729 (group SDs 1.2e-8: variances below 1e-14)
    TwoGroups(1028, exponent);
    ASSERT_EQ(Run().code, 0) << Run().text;
    EXPECT_TRUE(Near(static_cast<FTest*>(test.Get())->f, 1.2907906425821729, 1e-12));
    EXPECT_TRUE(Near(static_cast<FTest*>(test.Get())->p.p, 0.77076444084363271, 1e-9));

    // t.test(a * s, b * s, var.equal = TRUE)$statistic: 3.0418163656792667
    TwoGroups(1026, exponent);
    ASSERT_EQ(Run().code, 0);
    EXPECT_TRUE(Near(static_cast<TTest*>(test.Get())->t, 3.0418163656792667, 1e-12));
    EXPECT_TRUE(Near(static_cast<TTest*>(test.Get())->p.p, 0.01397675803336634, 1e-9));

    // summary(aov(c(a, b) * s ~ g))[[1]][1, 4]: 9.2526468025142172 (residual MS 1.3e-16 at 1e-8)
    TwoGroups(1029, exponent);
    ASSERT_EQ(Run().code, 0);
    EXPECT_TRUE(Near(static_cast<ANOVA1between*>(test.Get())->table.F[0], 9.2526468025142172, 1e-12));

    // x <- c(5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3); t.test(x * s, mu = 5 * s)$statistic: 2.997924593317836
    // (SD 4.79e-17 at 1e-16)
    Dataset(ValuesColumn("Length", kLengths, exponent));
    Create(1025);
    Choose(kData, {Var("Length")});
    char mean[32];
    std::snprintf(mean, sizeof mean, "5e%d", exponent);
    Number(kMean, std::strtod(mean, nullptr));
    ASSERT_EQ(Run().code, 0);
    auto* t1 = static_cast<TTest*>(test.Get());
    EXPECT_TRUE(Near(t1->t, 2.997924593317836, 1e-12));
    EXPECT_TRUE(Near(t1->p.p, 0.024072594394770698, 1e-9));
    EXPECT_FALSE(IsMissing(t1->ci.Lower()));

    // u <- c(72, 68, 80, 75, 77, 70, 69, 74); v <- c(70, 66, 78, 76, 72, 69, 65, 71)
    // t.test(u * s, v * s, paired = TRUE)$statistic: 3.473302432445819
    Dataset(Repeats(kBefore, kAfter, exponent), true);
    Create(1027);
    Choose(kVariable1, {Var("Pulse - Before")});
    Choose(kVariable2, {Var("Pulse - After")});
    ASSERT_EQ(Run().code, 0);
    EXPECT_TRUE(Near(static_cast<TTest*>(test.Get())->t, 3.473302432445819, 1e-12));

    // cor(c(1.2, 2.5, 3.1, 4.8, 5.0, 6.3) * s, c(2.3, 4.1, 4.9, 8.2, 7.9, 10.8) * s): 0.99508063058590979
    Dataset(Pair("Cx", "Cy", kCx, kCy, exponent));
    Create(1072);
    Choose(kX, {Var("Cx")});
    Choose(kY, {Var("Cy")});
    ASSERT_EQ(Run().code, 0);
    EXPECT_TRUE(Near(static_cast<PearsonCorrelation*>(test.Get())->r, 0.99508063058590979, 1e-12));

    // sd(x * s) / sqrt(7) = 1.8107765087458613 s; the mean's interval, mean(x * s) -+ qt(0.975, 6) SE
    Dataset(ValuesColumn("Length", kLengths, exponent));
    Create(1008);
    Choose(kData, {Var("Length")});
    Number(kLevel, 95);
    ASSERT_EQ(Run().code, 0);
    auto* summary = static_cast<SummaryDescriptives*>(test.Get());
    const double unit = std::strtod((std::string("1e") + std::to_string(exponent)).c_str(), nullptr);
    EXPECT_TRUE(Near(summary->se / unit, 0.18107765087458613, 1e-12));
    EXPECT_TRUE(
        Near(summary->mean.ci.Lower() / unit, 5.5428571428571427 - 2.4469118511449688 * 0.18107765087458613, 1e-9));

    // The comparative table's SDs: sd(a * s), sd(b * s) = 1.2054044964243331 s, 1.0609743949156676 s
    Dataset(Groups(kA, kB, exponent));
    SetType("Plot", TypeNominal);
    SetType("Yield", TypeContinuous);
    Create(1013);
    Choose(kList, {Var("Yield")});
    Choose(kFactor, {Var("Plot")});
    Number(kLevel, 95);
    ASSERT_EQ(Run().code, 0);
    auto* comparative = static_cast<ComparativeDescriptives*>(test.Get());
    EXPECT_TRUE(Near(comparative->sd[0] / unit, 1.2054044964243331, 1e-12));
    EXPECT_TRUE(Near(comparative->sd[1] / unit, 1.0609743949156676, 1e-12));
  }
}

// Exact constants are refused in every unit, also where the mean of the constant rounds
// (0.1 ten times sums to 0.9999999999999999) and where the differences of two columns do.
TEST_F(SmallScaleTest, ExactConstantsAreStillRefused) {
  const std::vector<const char*> tenths(10, "0.1");
  const std::vector<const char*> many(600, "0.7");
  struct Case {
    const char* what;
    int32_t command;
    std::vector<std::vector<std::string>> rows;
    const char* text;
  } const cases[] = {
      {"t of a constant in 1e-20", 1025, ValuesColumn("Length", {"3", "3", "3"}, -20),
       "Test cannot be computed.  SD of Length is zero."},
      {"t of ten tenths", 1025, ValuesColumn("Length", tenths, 0), "Test cannot be computed.  SD of Length is zero."},
      {"t of 600 times 0.7", 1025, ValuesColumn("Length", many, 0),
       "Test cannot be computed.  SD of Length is zero."},
      {"paired, differences all 1 as decimals", 1027,
       Repeats({"0.1", "0.2", "0.3", "0.7", "0.9"}, {"1.1", "1.2", "1.3", "1.7", "1.9"}, 0), nullptr},
      {"Pearson with Y constant in 1e-12", 1072,
       Pair("Cx", "Cy", kCx, {"0.3", "0.3", "0.3", "0.3", "0.3", "0.3"}, -12),
       "Test cannot be computed.  SD of Cy is zero."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset(c.rows, c.command == 1027);
    Create(c.command);
    if (c.command == 1027) {
      Choose(kVariable1, {Var("Pulse - Before")});
      Choose(kVariable2, {Var("Pulse - After")});
    } else if (c.command == 1072) {
      Choose(kX, {Var("Cx")});
      Choose(kY, {Var("Cy")});
    } else {
      Choose(kData, {Var("Length")});
      if (c.command == 1025) Number(kMean, 0);
      if (c.command == 1008) Number(kLevel, 95);
    }
    const stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, 144) << raised.text;
    if (c.text != nullptr) {
      EXPECT_EQ(raised.text, c.text);
    }
  }

  // Descriptives describe a constant in any unit instead of refusing it: no spread, and
  // no interval of the mean.
  {
    SCOPED_TRACE("descriptives of ten tenths in 1e-30");
    Dataset(ValuesColumn("Length", tenths, -30));
    Create(1008);
    Choose(kData, {Var("Length")});
    Number(kLevel, 95);
    ASSERT_EQ(Run().code, 0);
    auto* summary = static_cast<SummaryDescriptives*>(test.Get());
    EXPECT_EQ(summary->sd, 0);
    EXPECT_EQ(summary->se, 0);
    EXPECT_TRUE(IsMissing(summary->mean.ci.Lower()));
  }

  // A constant group of the F test in 1e-9 (wavelengths in metres), and groups constant
  // within (no residual scatter): no F in the ANOVA.
  Dataset(Groups({"3", "3", "3"}, {"1", "2", "4"}, -9));
  SetType("Plot", TypeNominal);
  SetType("Yield", TypeContinuous);
  Create(1028);
  Choose(kData, {Var("Yield")});
  Choose(kFactor, {Var("Plot")});
  EXPECT_EQ(Run().code, 144);
  Dataset(Groups({"1000.1", "1000.1", "1000.1"}, {"1000.2", "1000.2"}, 0));
  SetType("Plot", TypeNominal);
  SetType("Yield", TypeContinuous);
  Create(1029);
  Choose(kData, {Var("Yield")});
  Choose(kFactor, {Var("Plot")});
  ASSERT_EQ(Run().code, 0);
  EXPECT_TRUE(IsMissing(static_cast<ANOVA1between*>(test.Get())->table.F[0]));
}

}  // namespace
