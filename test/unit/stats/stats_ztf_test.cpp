// z, t and F tests on datasets found on simulated sheets, against R.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/value.h"
#include "stats_support.h"
#include "stats/ztf.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

// Infinite limits are what the one-sided intervals hold at their open end.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Near passes when the result equals this value, so an expected missing result matches a missing
// one.
constexpr double NA = theMissingValue;

// Descriptor label ids of the dialog entries; StatsTest finds entries by these.
enum : int32_t {
  kData = 5008,
  kFactor = 5016,
  kVariable1 = 5011,
  kVariable2 = 5012,
  kMean = 5104,
  kPopulationSD = 5105,
  kUnequal = 5106,
  kHypothesis = 5024,
  kLevel = 5025,
};

// Seven values summing to 38.8, mean 5.542857; against a hypothesised 5 the difference is
// 0.542857.
const std::vector<std::vector<std::string>> kLengths = {{"Length"}, {"5.1"}, {"4.9"}, {"6.2"},
                                                        {"5.8"},    {"6.0"}, {"5.5"}, {"5.3"}};
// Groups interleaved in Plot: five A values and six B, so n is 11, the pooled df is 9 and the F df
// are 4 and 5.
const std::vector<std::vector<std::string>> kYields = {
    {"Yield", "Plot"}, {"12.1", "A"}, {"10.2", "B"}, {"14.3", "A"}, {"11.8", "B"}, {"13.8", "A"},
    {"13.1", "B"},     {"15.2", "A"}, {"10.9", "B"}, {"12.9", "A"}, {"12.4", "B"}, {"11.1", "B"}};
// Two header rows name the variables "Pulse - Before" and "Pulse - After". The last row has no
// After value, so the paired n is 8 of 9 rows.
const std::vector<std::vector<std::string>> kPulses = {
    {"Pulse", "Pulse"}, {"Before", "After"}, {"72", "70"}, {"68", "66"}, {"80", "78"}, {"75", "76"},
    {"77", "72"},       {"70", "69"},        {"69", "65"}, {"74", "71"}, {"73", ""}};

// The hypothesis (0 two-sided, 1 open below, 2 open above, as the infinite limits show), the level
// in percent, and R's figures. The df is 0 where it is not compared against this field.
struct Expected {
  int32_t tails;
  float level;
  double statistic, df, p, lower, upper;
};

class ZTFTest : public StatsTest {};

// Only hypothesis and level vary, so t and df stay fixed. The two-sided p 0.024073 is twice the
// upper p 0.012036, and the lower p is 1 − 0.012036 = 0.987964. The two-sided 90% lower limit
// 0.19099 is also the one-sided 95% limit.
TEST_F(ZTFTest, OneSampleTAgainstR) {
  // x <- c(5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3); r <- t.test(x, mu = 5, alternative = a, conf.level = l)
  // (limits r$conf.int - 5)
  const Expected cases[] = {
      {0, 95, 2.997924593317836, 6, 0.024072594394770698, 0.099776092954626527, 0.98593819275965888},
      {0, 90, 2.997924593317836, 6, 0.024072594394770698, 0.1909906224356126, 0.89472366327867281},
      {1, 95, 2.997924593317836, 6, 0.9879637028026147, -kInf, 0.89472366327867281},
      {1, 90, 2.997924593317836, 6, 0.9879637028026147, -kInf, 0.80356473140509976},
      {2, 95, 2.997924593317836, 6, 0.012036297197385349, 0.1909906224356126, kInf},
      {2, 90, 2.997924593317836, 6, 0.012036297197385349, 0.28214955430918565, kInf},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails << " level " << c.level);
    // Sheet, test and set are rebuilt for every case, so no choice carries over from the one
    // before.
    Dataset(kLengths);
    Create(1025);
    Choose(kData, {Var("Length")});
    Number(kMean, 5);
    Long(kHypothesis, c.tails);
    Number(kLevel, c.level);
    ASSERT_EQ(Run().code, 0);
    // static_cast relies on command 1025 creating a TTest1, which the next test checks with
    // dynamic_cast.
    auto* t = static_cast<TTest1*>(test.Get());
    EXPECT_TRUE(Near(t->t, c.statistic, 1e-12));
    EXPECT_EQ(t->df, c.df);
    EXPECT_TRUE(Near(t->p.p, c.p, 1e-9));
    EXPECT_TRUE(Near(t->ci.Lower(), c.lower, 1e-5));
    EXPECT_TRUE(Near(t->ci.Upper(), c.upper, 1e-5));
    EXPECT_TRUE(Near(t->difference, 0.54285714285714293, 1e-12));  // mean(x) - 5
    EXPECT_EQ(t->n.n, 7);
    // One row in the n table for the single variable.
    EXPECT_EQ(t->table.n.GetSize(), 1);
  }
}

TEST_F(ZTFTest, TTest1IsARealClassWithTheHypothesisedMeanInItsFields) {
  Dataset(kLengths);
  ::Test* created = Create(1025);
  EXPECT_NE(dynamic_cast<TTest1*>(created), nullptr);
  EXPECT_STREQ(created->GetInfo()->GetIdText(), "ttest1");
  int32_t count = 0;
  bool hasMean = false;
  // GetFields returns an array ended by a null pointer; the loop counts the fields up to it.
  for (const Results::Field* const* f = created->GetFields(); *f; ++f, ++count) hasMean |= (*f)->GetLabel() == 2039;
  EXPECT_TRUE(hasMean);
  EXPECT_EQ(count, 12);  // TTest's nine entries and its own three
}

TEST_F(ZTFTest, IndependentTPooledAndWelchAgainstR) {
  // a <- c(12.1, 14.3, 13.8, 15.2, 12.9); b <- c(10.2, 11.8, 13.1, 10.9, 12.4, 11.1)
  // r <- t.test(a, b, var.equal = v, alternative = alt)
  struct Case {
    bool welch;
    Expected e;
  } cases[] = {
      {false, {0, 95, 3.0418163656792667, 9, 0.01397675803336634, 0.53227811390956392, 3.6210552194237682}},
      {false, {1, 95, 3.0418163656792667, 9, 0.99301162098331686, -kInf, 3.3281440952302073}},
      {false, {2, 95, 3.0418163656792667, 9, 0.0069883790166831699, 0.82518923810312539, kInf}},
      {true,
       {0, 95, 3.0030112600811942, 8.1233482651169879, 0.016698893750395474, 0.48620498096209946,
        3.6671283523712326}},
      {true, {1, 95, 3.0030112600811942, 8.1233482651169879, 0.99165055312480233, -kInf, 3.3600696016318161}},
      {true, {2, 95, 3.0030112600811942, 8.1233482651169879, 0.0083494468751977372, 0.79326373170151676, kInf}},
  };
  // Pooled and Welch cases share the data; only the unequal-variances flag and the hypothesis
  // change.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "welch " << c.welch << " tails " << c.e.tails);
    Dataset(kYields);
    // Plot is set nominal so it can serve as the factor, and Yield continuous.
    SetType("Plot", TypeNominal);
    SetType("Yield", TypeContinuous);
    Create(1026);
    Choose(kData, {Var("Yield")});
    Choose(kFactor, {Var("Plot")});
    Long(kHypothesis, c.e.tails);
    Number(kLevel, c.e.level);
    // With the flag on, the df becomes Welch's 8.1233; off, it is the pooled 5 + 6 − 2 = 9.
    Bool(kUnequal, c.welch);
    ASSERT_EQ(Run().code, 0);
    auto* t = static_cast<TTestIndependent*>(test.Get());
    EXPECT_TRUE(Near(t->t, c.e.statistic, 1e-12));
    EXPECT_TRUE(Near(t->df, c.e.df, 1e-12));
    EXPECT_TRUE(Near(t->p.p, c.e.p, 1e-9));
    EXPECT_TRUE(Near(t->ci.Lower(), c.e.lower, 1e-5));
    EXPECT_TRUE(Near(t->ci.Upper(), c.e.upper, 1e-5));
    // The p result records which method gave it: Welch for unequal variances, none for the pooled
    // test.
    EXPECT_EQ(t->p.GetMethod(), c.welch ? kMethodWelch : kMethodNone);
    // n counts both groups: 5 + 6.
    EXPECT_EQ(t->n.n, 11);
  }
}

TEST_F(ZTFTest, PairedTListsBothVariablesAndTheDifferenceAgainstR) {
  // u <- c(72, 68, 80, 75, 77, 70, 69, 74); v <- c(70, 66, 78, 76, 72, 69, 65, 71)
  // r <- t.test(u, v, paired = TRUE, alternative = alt, conf.level = L), L = 0.99000000953674316,
  // the level 99 the test holds as a float (1 - 99 x 0.01f)
  const Expected cases[] = {
      {0, 99, 3.473302432445819, 7, 0.010359552384202707, -0.016960382742094111, 4.5169603827420941},
      {1, 99, 3.473302432445819, 7, 0.9948202238078987, -kInf, 4.1920688734418707},
      {2, 99, 3.473302432445819, 7, 0.0051797761921013536, 0.3079311265581296, kInf},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails);
    // true selects two header rows, so Var below finds each variable by label and sub-label.
    Dataset(kPulses, true);
    Create(1027);
    Choose(kVariable1, {Var("Pulse - Before")});
    Choose(kVariable2, {Var("Pulse - After")});
    Long(kHypothesis, c.tails);
    Number(kLevel, c.level);
    ASSERT_EQ(Run().code, 0);
    auto* t = static_cast<TTestPaired*>(test.Get());
    EXPECT_TRUE(Near(t->t, c.statistic, 1e-12));
    EXPECT_EQ(t->df, c.df);
    EXPECT_TRUE(Near(t->p.p, c.p, 1e-9));
    EXPECT_TRUE(Near(t->ci.Lower(), c.lower, 1e-5));
    EXPECT_TRUE(Near(t->ci.Upper(), c.upper, 1e-5));
    EXPECT_EQ(t->n.n, 8);  // the row missing After is left out
    // Three rows in the n table, where the one-sample test has one.
    ASSERT_EQ(t->table.n.GetSize(), 3);
  }
}

// With the population SD 0.6 given, the SE is 0.6/√7 = 0.226779 and z = 0.542857/0.226779. The df
// and the finite end of one-sided limits are set to 0 and not compared.
TEST_F(ZTFTest, OneSampleZUsesThePopulationSD) {
  // z <- (mean(x) - 5) / (0.6 / sqrt(7)) = 2.3937749957251055; p: 2 * pnorm(-abs(z)),
  // pnorm(z), pnorm(z, lower.tail = FALSE); limits mean(x) - 5 -/+ qnorm(0.975) * 0.6 / sqrt(7)
  const Expected cases[] = {
      {0, 95, 2.3937749957251055, 0, 0.016675975260467973, 0.098379090136894831, 0.98733519557739058},
      {1, 95, 2.3937749957251055, 0, 0.99166201236976603, -kInf, 0},
      {2, 95, 2.3937749957251055, 0, 0.0083379876302339864, 0, kInf},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails);
    Dataset(kLengths);
    Create(1024);
    Choose(kData, {Var("Length")});
    Number(kMean, 5);
    Number(kPopulationSD, 0.6);
    Long(kHypothesis, c.tails);
    Number(kLevel, c.level);
    ASSERT_EQ(Run().code, 0);
    auto* z = static_cast<ZTest1*>(test.Get());
    EXPECT_TRUE(Near(z->z, c.statistic, 1e-12));
    EXPECT_TRUE(Near(z->p.p, c.p, 1e-9));
    if (c.tails == 0) {
      EXPECT_TRUE(Near(z->ci.Lower(), c.lower, 1e-5));
      EXPECT_TRUE(Near(z->ci.Upper(), c.upper, 1e-5));
    } else {
      // For one-sided cases only the open end is checked: −inf below for hypothesis 1 and +inf
      // above for hypothesis 2.
      EXPECT_EQ(c.tails == 1 ? z->ci.Lower() : z->ci.Upper(), c.tails == 1 ? -kInf : kInf);
    }
  }
}

TEST_F(ZTFTest, OneSampleZOfValuesNearTheLargestDouble) {
  using Rows = std::vector<std::vector<std::string>>;
  struct {
    Rows rows;
    double hypothesised;
    double z, p, lower, upper;  // missing where the difference overflows
  } const cases[] = {
      // x <- c(9e307, -9e307, 9e307, -9e307, 1): a running sum overflows; the mean is
      // m <- sum(x) / 5 = 0.2 (R's mean() gives 0.36: its second pass adds x - 0.2 in 64
      // bits, where 9e307 - 0.2 is 9e307); z <- m * sqrt(5) 0.4472136, 2 * pnorm(-z)
      // 0.6547208, m -/+ qnorm(0.975) / sqrt(5)
      {{{"Length"}, {"9e307"}, {"-9e307"}, {"9e307"}, {"-9e307"}, {"1"}},
       0,
       0.44721359549995798,
       0.65472084601857705,
       -0.67652254057658134,
       1.07652254057658125},
      // mean 1.5e308 against -1e308: the difference overflows, so no z, p or limits.
      {{{"Length"}, {"1.5e308"}, {"1.7e308"}, {"1.6e308"}, {"1.2e308"}},
       -1e308,
       theMissingValue,
       theMissingValue,
       theMissingValue,
       theMissingValue},
  };
  for (const auto& c : cases) {
    // The hypothesised mean tells the two cases apart in a failure message.
    SCOPED_TRACE(c.hypothesised);
    Dataset(c.rows);
    Create(1024);
    Choose(kData, {Var("Length")});
    Number(kMean, c.hypothesised);
    // With SD 1 the SE is 1/√n, so in the first case the limits are 0.2 ∓ 1.959964/√5 = 0.2 ∓
    // 0.876523.
    Number(kPopulationSD, 1);
    Number(kLevel, 95);
    // Even the overflowing case raises nothing; its results are left missing instead.
    ASSERT_EQ(Run().code, 0);
    auto* z = static_cast<ZTest1*>(test.Get());
    EXPECT_TRUE(Near(z->z, c.z, 1e-12)) << z->z;
    EXPECT_TRUE(Near(z->p.p, c.p, 1e-12)) << z->p.p;
    EXPECT_TRUE(Near(z->ci.Lower(), c.lower, 1e-6)) << z->ci.Lower();  // alpha from a float level
    EXPECT_TRUE(Near(z->ci.Upper(), c.upper, 1e-6)) << z->ci.Upper();
  }
}

// F is var(A)/var(B) in the order the groups appear: 1.453 over 1.125667 gives 1.290791 with df 4
// and 5. For a variance ratio the interval open below starts at 0, not −inf.
TEST_F(ZTFTest, FTestAgainstRKeepsTheGroupsInOrder) {
  // r <- var.test(a, b, alternative = alt)
  const Expected cases[] = {
      {0, 95, 1.2907906425821729, 0, 0.77076444084363271, 0.17471719055220572, 12.08757130177918},
      {1, 95, 1.2907906425821729, 0, 0.61461777957818364, 0, 8.0752591924546362},
      {2, 95, 1.2907906425821729, 0, 0.38538222042181636, 0.24860341557975271, kInf},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(testing::Message() << "tails " << c.tails);
    Dataset(kYields);
    SetType("Plot", TypeNominal);
    SetType("Yield", TypeContinuous);
    Create(1028);
    Choose(kData, {Var("Yield")});
    Choose(kFactor, {Var("Plot")});
    Long(kHypothesis, c.tails);
    Number(kLevel, c.level);
    ASSERT_EQ(Run().code, 0);
    auto* f = static_cast<FTest*>(test.Get());
    EXPECT_TRUE(Near(f->f, c.statistic, 1e-12));
    EXPECT_EQ(f->df[0], 4);
    EXPECT_EQ(f->df[1], 5);
    EXPECT_TRUE(Near(f->p.p, c.p, 1e-9));
    EXPECT_TRUE(Near(f->ci.Lower(), c.lower, 1e-5));
    EXPECT_TRUE(Near(f->ci.Upper(), c.upper, 1e-5));
  }
}

TEST_F(ZTFTest, ListDatasetCountsOnlyRowsWithAValueAndAGroup) {
  // Rows 3 (no value) and 5 (no group) take no part: n 5, two cases excluded. The other
  // values as R gives them (groups Alpha, bravo in either order):
  // a <- c(4.1, 7.7); b <- c(3.5, 5.2, 1.1); t.test(a, b, var.equal = TRUE); var.test(a, b)
  const std::vector<std::vector<std::string>> rows = {
      {"Case", "Score", "Group"}, {"1", "3.5", "bravo"}, {"2", "4.1", "Alpha"}, {"3", "", "Alpha"},
      {"4", "5.2", "bravo"},      {"5", "2.2", ""},      {"6", "7.7", "Alpha"}, {"7", "1.1", "bravo"}};
  // The same rows go through the independent t-test and the F-test, so both count cases the same
  // way.
  for (int32_t command : {1026, 1028}) {
    SCOPED_TRACE(command);
    Dataset(rows);
    SetType("Group", TypeNominal);
    SetType("Score", TypeContinuous);
    Create(command);
    Choose(kData, {Var("Score")});
    Choose(kFactor, {Var("Group")});
    ASSERT_EQ(Run().code, 0);
    // n lives on each concrete class, so it is read through the class the command creates.
    const N& n = command == 1026 ? static_cast<TTestIndependent*>(test.Get())->n : static_cast<FTest*>(test.Get())->n;
    EXPECT_EQ(n.n, 5);
    EXPECT_EQ(n.excludedMissing, 2);
    if (command == 1026) {
      auto* t = static_cast<TTestIndependent*>(test.Get());
      // The group order may differ, which only flips the sign of t; its magnitude is compared.
      EXPECT_TRUE(Near(std::fabs(t->t), 1.2915003964157712, 1e-12));
      EXPECT_TRUE(Near(t->p.p, 0.28703608048708534, 1e-9));
      // Five rows in two groups give 5 − 2 = 3.
      EXPECT_EQ(t->df, 3);
    } else {
      auto* f = static_cast<FTest*>(test.Get());
      // df[0] shows which group is the numerator. It is 1 when Alpha (two values) comes first,
      // giving var(Alpha)/var(bravo) = 1.527101; otherwise F is the inverse, 0.654835.
      EXPECT_TRUE(Near(f->f, f->df[0] == 1 ? 1.5271013354281231 : 0.65483539094650178, 1e-12));
      // The two-sided p is the same in either order.
      EXPECT_TRUE(Near(f->p.p, 0.68400282966165515, 1e-9));
    }
  }
}

TEST_F(ZTFTest, SquaresBeyondTheLargestDoubleStillGiveTheStatisticsTheyDetermine) {
  // The squared deviations of values near 1e300 overflow a double, their SD and SE do not:
  // the t-tests are formed on the values' own scale and give R's figures for the data in a
  // unit of 1e300. The F of these groups (3.4e598) is beyond a double: no value is shown.
  // x <- c(1e300, 1.2e300, 1.5e300, 1.1e300, 1.3e300) / 1e300; y <- c(1, 2, 4, 3) / 1e300
  // t.test(x, mu = 0); t.test(x, y, var.equal = TRUE) (the limits times 1e300)
  const std::vector<std::vector<std::string>> rows = {
      {"Length", "Plot"}, {"1e300", "A"}, {"1.2e300", "A"}, {"1.5e300", "A"}, {"1.1e300", "A"},
      {"1.3e300", "A"},   {"1", "B"},     {"2", "B"},       {"4", "B"},       {"3", "B"}};
  struct Case {
    int32_t command;
    double t, df, p, lower, upper;
  } const cases[] = {
      {1025, 14.182211926745952, 4, 1.4352118038289162e-04, 0.98116116119000196e300, 1.4588388388099978e300},
      {1026, 12.507535266327993, 7, 4.8128495314517414e-06, 0.98935171274634837e300, 1.4506482872536517e300},
      {1028, NA, NA, NA, NA, NA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The one-sample case takes the header and the five values near 1e300, all in group A.
    if (c.command == 1025) {
      // rows.begin() + 6 is the header plus five data rows; the Plot column stays but is not
      // chosen.
      Dataset({rows.begin(), rows.begin() + 6});
    } else {
      Dataset(rows);
      SetType("Plot", TypeNominal);
    }
    SetType("Length", TypeContinuous);
    Create(c.command);
    Choose(kData, {Var("Length")});
    if (c.command == 1025) {
      Number(kMean, 0);
    } else {
      Choose(kFactor, {Var("Plot")});
    }
    ASSERT_EQ(Run().code, 0);
    // The F-test gives no statistic or p, and its interval limits are NaN.
    if (c.command == 1028) {
      auto* f = static_cast<FTest*>(test.Get());
      EXPECT_TRUE(IsMissing(f->f)) << f->f;
      EXPECT_TRUE(IsMissing(f->p.p)) << f->p.p;
      EXPECT_TRUE(std::isnan(f->ci.Lower()) && std::isnan(f->ci.Upper()));
    } else {
      auto* t = static_cast<TTest*>(test.Get());
      EXPECT_TRUE(Near(t->t, c.t, 1e-12));
      // The df are exact: 5 − 1 = 4 for one sample and 5 + 4 − 2 = 7 for two groups.
      EXPECT_EQ(t->df, c.df);
      EXPECT_TRUE(Near(t->p.p, c.p, 1e-9));
      // The level is single precision.
      EXPECT_TRUE(Near(t->ci.Lower() / 1e300, c.lower / 1e300, 1e-7));
      EXPECT_TRUE(Near(t->ci.Upper() / 1e300, c.upper / 1e300, 1e-7));
    }
  }
}

TEST_F(ZTFTest, BadInput) {
  struct Case {
    const char* what;
    int32_t command;
    std::vector<std::vector<std::string>> rows;
    int32_t code;
    const char* text;
  } cases[] = {
      {"constant data: t",
       1025,
       {{"Length"}, {"5"}, {"5"}, {"5"}},
       144,
       "Test cannot be computed.  SD of Length is zero."},
      {"constant group: F",
       1028,
       {{"Yield", "Plot"}, {"3", "A"}, {"3", "A"}, {"1", "B"}, {"2", "B"}},
       144,
       "Test cannot be computed.  Variance of Yield by Plot - A is zero."},
      {"too few observations", 1025, {{"Length"}, {"5"}, {""}, {""}}, 6030, nullptr},
  };
  // Each case names the command, the rows and the code expected, and gives the text only where it
  // is compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset(c.rows);
    if (c.command == 1028) {
      SetType("Plot", TypeNominal);
      SetType("Yield", TypeContinuous);
    }
    Create(c.command);
    if (c.command == 1028) {
      Choose(kData, {Var("Yield")});
      Choose(kFactor, {Var("Plot")});
    } else {
      Choose(kData, {Var("Length")});
      Number(kMean, 5);
    }
    // Run turns the exception into a code and text, so the case compares them without a try block.
    stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, c.code);
    // A null text leaves only the code compared.
    if (c.text) {
      EXPECT_EQ(raised.text, c.text);
    }
  }
}

}  // namespace
