// The cumulative distribution routines at their own interface: every `which` of each entry point,
// the status codes for bad arguments, and the search that cannot start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/stdexception.h"
#include "numerics/cdflib.h"
#include "relative_near.h"

namespace {

enum class Entry { Normal, StudentT, ChiSquare, F, Binomial };

// Calls an entry point on v = {p, q, then its quantities in argument order}; the quantity that
// `which` solves for sits at index `which` (and ompr at 5 for the binomial's pr).
int Call(Entry entry, int which, std::vector<double>& v) {
  int status = -99;
  double bound = 0;
  switch (entry) {
    case Entry::Normal:
      cdfnor(&which, &v[0], &v[1], &v[2], &v[3], &v[4], &status, &bound);
      break;
    case Entry::StudentT:
      cdft(&which, &v[0], &v[1], &v[2], &v[3], &status, &bound);
      break;
    case Entry::ChiSquare:
      cdfchi(&which, &v[0], &v[1], &v[2], &v[3], &status, &bound);
      break;
    case Entry::F:
      cdff(&which, &v[0], &v[1], &v[2], &v[3], &v[4], &status, &bound);
      break;
    case Entry::Binomial:
      cdfbin(&which, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &status, &bound);
      break;
  }
  return status;
}


TEST(CdfLib, EveryWhichRecoversItsQuantityFromRsProbabilities) {
  // p and q are R's lower and upper tails at the quantities (pnorm, pt, pchisq, pf, pbinom with
  // lower.tail = FALSE for q). which 1 must give them back; every other `which` listed must
  // recover its quantity from p and q, to the search's relative tolerance of 1e-8 (the normal's
  // closed forms to 1e-11; the binomial's pr to 1e-8 absolute, since the zero finder solves
  // for pr or 1 - pr, whichever goes with the smaller of p and q). F is not solved for its
  // numerator df, nor for its denominator df below f = 1: P(F <= f) need not be monotone in
  // them (pf(0.3, 5, d) rises from 0 to a peak near d = 1 and falls to pchisq(1.5, 5)), so
  // the search's range has the same sign at both ends.
  struct Case {
    Entry entry;
    std::vector<double> values;
    std::vector<int> solved;
  } const cases[] = {
      {Entry::Normal, {0.90000000000000002, 0.09999999999999995, 12.563103131089202, 10, 2}, {2, 3, 4}},
      {Entry::Normal, {0.022750131948179212, 0.97724986805182079, -3, 1, 2}, {2, 3, 4}},
      {Entry::Normal, {7.4064127719070848e-41, 1, -40, 0, 3}, {2, 3, 4}},
      {Entry::StudentT, {0.97499411409144432, 0.025005885908555663, 2.228, 10}, {2, 3}},
      {Entry::StudentT, {0.087240285293232078, 0.91275971470676787, -1.5, 7.5}, {2, 3}},
      {Entry::StudentT, {0.99992983430502125, 7.0165694978774294e-05, 25, 3}, {2, 3}},
      {Entry::ChiSquare, {0.94998631623604313, 0.050013683763956873, 3.841, 1}, {2, 3}},
      {Entry::ChiSquare, {0.94999999999999996, 0.050000000000000031, 7.8147279032511792, 3}, {2, 3}},
      {Entry::ChiSquare, {0.99999996537740188, 3.4622598110923924e-08, 60, 12.5}, {2, 3}},
      {Entry::F, {0.92957037222762573, 0.07042962777237427, 3.5, 2, 10}, {2, 4}},
      {Entry::F, {0.10184423567211529, 0.89815576432788469, 0.3, 5, 7}, {2}},
      {Entry::F, {0.9998883325380129, 0.00011166746198710914, 9, 3, 40}, {2, 4}},
      {Entry::Binomial, {0.64961071840000018, 0.35038928159999977, 3, 10, 0.3, 0.7}, {2, 3, 4}},
      {Entry::Binomial, {0.0082945016874873666, 0.99170549831251265, 12, 40, 0.5, 0.5}, {2, 3, 4}},
      {Entry::Binomial, {0.98675657189169064, 0.013243428108309351, 2, 25, 0.02, 0.98}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    const std::string where = "entry " + std::to_string(static_cast<int>(c.entry)) + " at " +
                              std::to_string(c.values[2]) + ", " + std::to_string(c.values[3]);
    std::vector<double> v = c.values;
    v[0] = v[1] = -1;
    EXPECT_EQ(Call(c.entry, 1, v), 0) << where;
    EXPECT_TRUE(RelativelyNear(c.values[0], v[0], 1e-13)) << where + " p";
    EXPECT_TRUE(RelativelyNear(c.values[1], v[1], 1e-13)) << where + " q";
    for (int which : c.solved) {
      SCOPED_TRACE(which);
      v = c.values;
      v[which] = 0;
      if (c.entry == Entry::Binomial && which == 4) v[5] = 0;
      EXPECT_EQ(Call(c.entry, which, v), 0) << where << " which " << which;
      if (c.entry == Entry::Binomial && which == 4) {
        EXPECT_NEAR(v[4], c.values[4], 1e-8) << where;
        EXPECT_DOUBLE_EQ(v[5], 1 - v[4]) << where;
        continue;
      }
      const double tolerance = c.entry == Entry::Normal ? 1e-11 : 1e-8;
      EXPECT_TRUE(RelativelyNear(c.values[which], v[which], tolerance)) << where + " which " + std::to_string(which);
    }
  }
  // At its mean the normal is at one half exactly.
  std::vector<double> v = {0, 0, 3, 3, 2};
  EXPECT_EQ(Call(Entry::Normal, 1, v), 0);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 0.5);
}

TEST(CdfLib, BinomialSearchesAtTheEndsOfTheirRanges) {
  // Five trials at 0.5: the continuous extension has its median exactly at 2, since
  // I(0.5; 3, 3) = 1/2 (pbeta(0.5, 3, 3)).
  std::vector<double> v = {0.5, 0.5, 0, 5, 0.5, 0.5};
  EXPECT_EQ(Call(Entry::Binomial, 2, v), 0);
  EXPECT_NEAR(v[2], 2.0, 1e-8);

  // Fewer than five trials: the search would start outside [0, xn].
  v[3] = 4;
  bool thrown = false;
  try {
    Call(Entry::Binomial, 2, v);
  } catch (CException* e) {
    thrown = true;
    auto* std = dynamic_cast<CStdException*>(e);
    ASSERT_NE(std, nullptr);
    EXPECT_STREQ(std->GetMessage().c_str(), "error in iterative routine");
    EXPECT_EQ(std->GetCode(), 0);
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  // A later search is not disturbed by the abandoned one.
  v = {0.5, 0.5, 0, 5, 0.5, 0.5};
  EXPECT_EQ(Call(Entry::Binomial, 2, v), 0);
  EXPECT_NEAR(v[2], 2.0, 1e-8);

  // pr for P(X <= 0; 10, pr) = 0.025: 1 - 0.025^(1/10).
  v = {0.025, 0.975, 0, 10, 0, 0};
  EXPECT_EQ(Call(Entry::Binomial, 4, v), 0);
  EXPECT_NEAR(v[4], 0.30849710781876083, 1e-8);
  // s = xn: P(X <= s) is 1 whatever pr; the search ends at pr = 1 and says the answer lies
  // beyond the range.
  v = {0.025, 0.975, 10, 10, 0, 0};
  const int status = Call(Entry::Binomial, 4, v);
  EXPECT_TRUE(status == 1 || status == 2);
  EXPECT_EQ(v[4], 1.0);
}

TEST(CdfLib, BadArgumentsAreReportedThroughStatus) {
  struct Case {
    const char* what;
    int expected;
    int (*call)();
  } const cases[] = {
      {"which 0", -1,
       [] {
         int w = 0, st = 0;
         double p = .5, q = .5, x = 0, m = 0, sd = 1, b = 0;
         cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b);
         return st;
       }},
      {"p above 1", -2,
       [] {
         int w = 2, st = 0;
         double p = 1.5, q = .5, x = 0, m = 0, sd = 1, b = 0;
         cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b);
         return st;
       }},
      {"p + q not 1", 3,
       [] {
         int w = 2, st = 0;
         double p = .5, q = .6, x = 0, m = 0, sd = 1, b = 0;
         cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b);
         return st;
       }},
      {"sd 0", -6,
       [] {
         int w = 1, st = 0;
         double p = 0, q = 0, x = 0, m = 0, sd = 0, b = 0;
         cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b);
         return st;
       }},
      {"t df 0", -5,
       [] {
         int w = 1, st = 0;
         double p = 0, q = 0, t = 1, df = 0, b = 0;
         cdft(&w, &p, &q, &t, &df, &st, &b);
         return st;
       }},
      {"chi x < 0", -4,
       [] {
         int w = 1, st = 0;
         double p = 0, q = 0, x = -1, df = 2, b = 0;
         cdfchi(&w, &p, &q, &x, &df, &st, &b);
         return st;
       }},
      {"F dfd 0", -6,
       [] {
         int w = 1, st = 0;
         double p = 0, q = 0, f = 1, n = 2, d = 0, b = 0;
         cdff(&w, &p, &q, &f, &n, &d, &st, &b);
         return st;
       }},
      {"s above xn", -4,
       [] {
         int w = 1, st = 0;
         double p = 0, q = 0, s = 11, n = 10, pr = .5, om = .5, b = 0;
         cdfbin(&w, &p, &q, &s, &n, &pr, &om, &st, &b);
         return st;
       }},
      {"pr + ompr not 1", 4,
       [] {
         int w = 1, st = 0;
         double p = 0, q = 0, s = 1, n = 10, pr = .5, om = .6, b = 0;
         cdfbin(&w, &p, &q, &s, &n, &pr, &om, &st, &b);
         return st;
       }},
      {"missing p", -2,
       [] {
         int w = 2, st = 0;
         double p = __builtin_nan(""), q = .5, t = 0, df = 3, b = 0;
         cdft(&w, &p, &q, &t, &df, &st, &b);
         return st;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_EQ(c.call(), c.expected) << c.what;
  }
}

TEST(CdfLib, MachineConstants) {
  int i = 1;
  EXPECT_EQ(spmpar(&i), 0x1p-52);
  i = 2;
  EXPECT_EQ(spmpar(&i), 0x1p-1022);
  i = 3;
  EXPECT_EQ(spmpar(&i), 0x1.fffffffffffffp1023);
  const int expected[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
  for (i = 1; i <= 10; ++i) {
    int index = i;
    EXPECT_EQ(ipmpar(&index), expected[i - 1]) << i;
  }
}

}  // namespace
