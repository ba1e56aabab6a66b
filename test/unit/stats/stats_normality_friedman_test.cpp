// Normality and Friedman tests on datasets found on simulated sheets, against R.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data/value.h"
#include "stats_support.h"
#include "stats/friedman.h"
#include "stats/normality.h"

namespace {

using stats_test::Near;
using stats_test::StatsTest;

enum : int32_t {
  kData = 5008,
  kList = 5015,
  kMethod = 5206,
};

using Rows = std::vector<std::vector<std::string>>;

Rows OneColumn(const char* name, const std::vector<double>& values) {
  Rows rows = {{name}};
  for (double v : values) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    rows.push_back({text});
  }
  return rows;
}

// x <- c(4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 5.1, 7.2, 4.4, 5.8, 6.3, 5.1)
const std::vector<double> kX = {4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 5.1, 7.2, 4.4, 5.8, 6.3, 5.1};

class NormalityTestFixture : public StatsTest {
 protected:
  NormalityTest* RunNormality(const std::vector<double>& values, int32_t method) {
    Dataset(OneColumn("Weight", values));
    Create(1011);
    Choose(kData, {Var("Weight")});
    Long(kMethod, method);
    stats_test::Raised raised = Run();
    EXPECT_EQ(raised.code, 0) << raised.text;
    return static_cast<NormalityTest*>(test.Get());
  }
};

TEST_F(NormalityTestFixture, StatisticsAgainstR) {
  {
    SCOPED_TRACE("shapiro.test(x): W 0.9764404097733328, p 0.96536048004423136");
    NormalityTest* t = RunNormality(kX, NormalityTest::ShapiroWilk);
    EXPECT_TRUE(Near(t->t, 0.9764404097733328, 1e-12));
    EXPECT_TRUE(Near(t->p.GetDouble(), 0.96536048004423136, 1e-12));
    EXPECT_EQ(t->n, 12);
  }
  {
    SCOPED_TRACE("ad.test(x)$statistic * (1 + 0.75/12 + 2.25/144) = 0.20093317561828497, p 0.8822049563981289");
    NormalityTest* t = RunNormality(kX, NormalityTest::AndersonDarling);
    EXPECT_TRUE(Near(t->t, 0.20093317561828497, 1e-9));
    EXPECT_TRUE(Near(t->p.GetDouble(), 0.8822049563981289, 1e-9));
  }
  {
    SCOPED_TRACE("lillie.test(x)$statistic * (sqrt(12) - 0.01 + 0.85/sqrt(12)) = 0.59122099992993893: > 0.15");
    NormalityTest* t = RunNormality(kX, NormalityTest::KolmogorovSmirnov);
    EXPECT_TRUE(Near(t->t, 0.59122099992993893, 1e-9));
    EXPECT_STREQ(t->p.GetString(), "> 0.15");
  }
  {
    SCOPED_TRACE("y <- c(1,1,1,1,1,1,1,1,2,2,3,10,30,100): D* 1.6003433780866134, < 0.01");
    NormalityTest* t = RunNormality({1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 10, 30, 100}, NormalityTest::KolmogorovSmirnov);
    EXPECT_TRUE(Near(t->t, 1.6003433780866134, 1e-9));
    EXPECT_STREQ(t->p.GetString(), "< 0.01");
  }
  {
    SCOPED_TRACE("far out: ad.test(c(1:100, 1e6)): A* 38.893106580870771, p 3.7e-24");
    std::vector<double> far;
    for (int i = 1; i <= 100; ++i) far.push_back(i);
    far.push_back(1e6);
    NormalityTest* t = RunNormality(far, NormalityTest::AndersonDarling);
    EXPECT_TRUE(Near(t->t, 38.893106580870771, 1e-6));
    EXPECT_EQ(t->p.GetDouble(), 3.7e-24);
  }
  {
    SCOPED_TRACE("c(rep(0, 1599), 1): the one is 40 SD out, where even the upper tail underflows");
    std::vector<double> outlier(1599, 0.0);
    outlier.push_back(1);
    NormalityTest* t = RunNormality(outlier, NormalityTest::AndersonDarling);
    EXPECT_EQ(t->t, std::numeric_limits<double>::infinity());
    EXPECT_EQ(t->p.GetDouble(), 3.7e-24);  // the smallest p, not a missing one
  }
}

// The three statistics on data in any unit and at any offset, against R on the values at their
// own scale: x <- c(4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 4.4, 7.2652268584054323);
// shapiro.test(x * f) for each factor f (W 0.9498355724, p 0.709573929 in every unit), and
// shapiro.test(o - 1e9) with o <- 1e9 + x * 1e-4 (an exact shift). Anderson-Darling and
// Kolmogorov-Smirnov are free of the unit too: R's A* and D* on x (formed as in the calculation,
// with pnorm((x - mean(x)) / sd(x))), p of A* by its piece 0.2 < A* <= 0.34. At the offset they
// are formed from the mean as a double holds it (to 1.2e-7, a thousandth of the spread), as R
// forms them on the same cells, and are not compared.
TEST_F(NormalityTestFixture, StatisticsAreThoseOfTheValuesInAnyUnitAndAtAnyOffset) {
  const std::vector<double> x = {4.2, 5.1, 3.8, 6.0, 5.5, 4.9, 4.4, 7.2652268584054323};
  struct Case {
    const char* what;
    double factor, offset;
    double w, wp, a, ap, d;
  } const cases[] = {
      {"as they are", 1, 0, 0.94983557240000005, 0.70957392931728236, 0.25265470351078245, 0.73591797627639477,
       0.44089192714091224},
      {"x 1e-160", 1e-160, 0, 0.94983557240000005, 0.70957392931728236, 0.25265470351078245, 0.73591797627639477,
       0.44089192714091224},
      {"x 1e160", 1e160, 0, 0.94983557240000027, 0.70957392931728491, 0.25265470351078245, 0.73591797627639477,
       0.44089192714091224},
      {"x 1e300", 1e300, 0, 0.94983557240000005, 0.70957392931728236, 0.25265470351078245, 0.73591797627639477,
       0.44089192714091224},
      {"x 1e-300", 1e-300, 0, 0.94983557240000005, 0.70957392931728291, 0.25265470351078245, 0.73591797627639477,
       0.44089192714091224},
      {"1e9 + x * 1e-4", 1e-4, 1e9, 0.94974716189708164, 0.70868215946451607, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values;
    for (double v : x) values.push_back(c.offset + v * c.factor);
    NormalityTest* t = RunNormality(values, NormalityTest::ShapiroWilk);
    EXPECT_TRUE(Near(t->t, c.w, 1e-12));
    EXPECT_TRUE(Near(t->p.GetDouble(), c.wp, 1e-12));
    if (c.offset != 0) continue;
    t = RunNormality(values, NormalityTest::AndersonDarling);
    EXPECT_TRUE(Near(t->t, c.a, 1e-7));
    EXPECT_TRUE(Near(t->p.GetDouble(), c.ap, 1e-7));
    t = RunNormality(values, NormalityTest::KolmogorovSmirnov);
    EXPECT_TRUE(Near(t->t, c.d, 1e-7));
    EXPECT_STREQ(t->p.GetString(), "> 0.15");
  }
}

TEST_F(NormalityTestFixture, PlotScoresFitLineAndRange) {
  // s <- sort(x); ave(qnorm((seq_along(s) - .5)/12), s); (min(x) - mean(x))/sd(x) and the max's
  const double scores[] = {-1.7316643961222451,  -1.1503493803760079,  -0.81221780149991285, -0.548522282698098,
                           -0.10621312132145842, -0.10621312132145842, -0.10621312132145842, 0.31863936396437514,
                           0.54852228269809822,  0.81221780149991285,  1.1503493803760079,   1.7316643961222455};
  // Method 3 is no choice of the dialog: the test that embeds the plot sets it.
  Dataset(OneColumn("Weight", kX));
  CRefPtr<NormalityTest> t = new NormalityTest;
  t->variable = Var("Weight");
  t->method = NormalityTest::None;
  t->Update(kRequestAll);
  EXPECT_TRUE(IsMissing(t->t));
  EXPECT_TRUE(IsMissing(t->p.GetDouble()));
  std::vector<double> xs(12), qs(12);
  ASSERT_EQ(t->plot.x->GetCount(), 12);
  ASSERT_EQ(t->plot.quantile->GetCount(), 12);
  t->plot.x->CopyValues(xs.data(), 0, 12);
  t->plot.quantile->CopyValues(qs.data(), 0, 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(Near(qs[size_t(i)], scores[i], 1e-9)) << i;
    if (i > 0) {
      EXPECT_LE(xs[size_t(i - 1)], xs[size_t(i)]);
    }
  }
  EXPECT_TRUE(Near(t->plot.lineY[0], -1.5606831380259651, 1e-12));
  EXPECT_TRUE(Near(t->plot.lineY[1], 2.0166130435166969, 1e-12));
  EXPECT_EQ(t->plot.lineX[0], 3.8);
  EXPECT_EQ(t->plot.lineX[1], 7.2);
  EXPECT_TRUE(Near(t->plot.lowest, -1.7316643961222451, 1e-9));
  EXPECT_TRUE(Near(t->plot.highest, 2.0166130435166969, 1e-12));
}

TEST_F(NormalityTestFixture, NoStatisticWithoutSpreadOrBelowThreeForShapiroWilk) {
  for (int32_t method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    NormalityTest* t = RunNormality({5, 5, 5, 5}, method);
    EXPECT_TRUE(IsMissing(t->t));
    EXPECT_TRUE(t->p.GetBase() != TypeString);  // never "> 0.15" from a D left at 0
    EXPECT_TRUE(IsMissing(t->p.GetDouble()));
  }
  NormalityTest* t = RunNormality({4, 6}, NormalityTest::ShapiroWilk);
  EXPECT_TRUE(IsMissing(t->t));
  EXPECT_TRUE(IsMissing(t->p.GetDouble()));
}

class FriedmanFixture : public StatsTest {};

TEST_F(FriedmanFixture, AgainstRWithAndWithoutTies) {
  // friedman.test(matrix(c(7,9,8, 6,5,7, 9,7,6, 8,4,5), 4, byrow = TRUE)): 0.5, p 0.77880078307140488
  // with the rows 6,6,6 and 3,5,5 added as in m2: 0.13333333333333333, p 0.93550698503161778
  struct Case {
    Rows rows;
    double fr, p;
    bool ties;
  } cases[] = {
      {{{"Score", "Score", "Score"},
        {"A", "B", "C"},
        {"7", "9", "8"},
        {"6", "5", "7"},
        {"9", "7", "6"},
        {"8", "4", "5"}},
       0.5,
       0.77880078307140488,
       false},
      {{{"Score", "Score", "Score"},
        {"A", "B", "C"},
        {"7", "9", "8"},
        {"6", "6", "6"},
        {"9", "7", "6"},
        {"8", "4", "5"},
        {"3", "5", "5"},
        {"4", "", "2"}},  // a missing value leaves the row out of every measure
       0.13333333333333333,
       0.93550698503161778,
       true},
      {{{"Score", "Score", "Score"}, {"A", "B", "C"}, {"2", "2", "2"}, {"4", "4", "4"}},
       0,
       1,
       true},  // every row tied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fr);
    Dataset(c.rows, true);
    Create(1046);
    Choose(kList, {Var("Score - A"), Var("Score - B"), Var("Score - C")});
    stats_test::Raised raised = Run();
    ASSERT_EQ(raised.code, 0) << raised.text;
    auto* f = static_cast<FriedmanTest*>(test.Get());
    EXPECT_TRUE(Near(f->fr, c.fr, 1e-12));
    EXPECT_TRUE(Near(f->p.p, c.p, 1e-9));
    EXPECT_EQ((f->p.flags & P::kTiesCorrected) != 0, c.ties);
    EXPECT_EQ(f->p.GetTails(), P::kNoTails);
    EXPECT_EQ(f->table.n[0], f->n.n);
  }
}

}  // namespace
