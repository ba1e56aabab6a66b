// The cumulative distribution routines at their own interface: every `which` of each entry point,
// the status codes for bad arguments, and the search that cannot start.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/stdexception.h"
#include "numerics/cdflib.h"

namespace {

TEST(CdfLib, NormalEveryWhich)
{
    int which = 1, status = -9;
    double p = 0, q = 0, x = 3, mean = 3, sd = 2, bound = 0;
    cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p, 0.5);
    EXPECT_EQ(q, 0.5);

    which = 2;
    p = 0.975;
    q = 0.025;
    mean = 0;
    sd = 1;
    cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x, 1.9599639845400536, 1e-13);  // qnorm(0.975)

    // qnorm(0.9, 10, 2) = 12.563103131089202: recover the mean, then the sd.
    which = 3;
    p = 0.9;
    q = 0.1;
    x = 12.563103131089202;
    sd = 2;
    cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(mean, 10, 1e-12);
    which = 4;
    sd = 0;
    cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(sd, 2, 1e-12);
}

TEST(CdfLib, StudentChiSquareAndFEveryWhich)
{
    int which = 1, status = -9;
    double p = 0, q = 0, t = 2.228, df = 10, bound = 0;
    cdft(&which, &p, &q, &t, &df, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(p, 0.97499411409144432, 1e-14);  // pt(2.228, 10)
    which = 3;
    df = 0;
    cdft(&which, &p, &q, &t, &df, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(df, 10, 1e-6);
    which = 2;
    t = 0;
    cdft(&which, &p, &q, &t, &df, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(t, 2.228, 1e-7);

    which = 1;
    double x = 3.841;
    df = 1;
    cdfchi(&which, &p, &q, &x, &df, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(p, 0.94998631623604313, 1e-14);  // pchisq(3.841, 1)
    which = 2;
    p = 0.95;
    q = 0.05;
    df = 3;
    cdfchi(&which, &p, &q, &x, &df, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x, 7.8147279032511792, 1e-7);  // qchisq(0.95, 3)
    which = 3;
    df = 0;
    cdfchi(&which, &p, &q, &x, &df, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(df, 3, 1e-7);

    // pf(3.5, 2, 10) = 0.92957037222762573: recover the denominator degrees of freedom (P(F <= f)
    // need not be monotone in the numerator's, so that search is not tried here).
    double f = 3.5, dfn = 2, dfd = 0;
    p = 0.92957037222762573;
    q = 0.07042962777237427;
    which = 4;
    cdff(&which, &p, &q, &f, &dfn, &dfd, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(dfd, 10, 1e-5);
    which = 2;
    f = 0;
    cdff(&which, &p, &q, &f, &dfn, &dfd, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(f, 3.5, 1e-7);
}

TEST(CdfLib, BinomialEveryWhich)
{
    int which = 1, status = -9;
    double p = 0, q = 0, s = 3, xn = 10, pr = 0.3, ompr = 0.7, bound = 0;
    cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(p, 0.64961071840000018, 1e-14);  // pbinom(3, 10, 0.3)
    EXPECT_NEAR(q, 0.35038928159999977, 1e-14);

    // Five trials at 0.5: the continuous extension has its median exactly at 2, since
    // I(0.5; 3, 3) = 1/2 (pbeta(0.5, 3, 3)).
    which = 2;
    p = 0.5;
    q = 0.5;
    xn = 5;
    pr = ompr = 0.5;
    cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(s, 2.0, 1e-8);

    // Fewer than five trials: the search would start outside [0, xn].
    xn = 4;
    bool thrown = false;
    try {
        cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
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
    xn = 5;
    cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(s, 2.0, 1e-8);

    // pr for P(X <= 0; 10, pr) = 0.025: 1 - 0.025^(1/10).
    which = 4;
    p = 0.025;
    q = 0.975;
    s = 0;
    xn = 10;
    cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(pr, 0.30849710781876083, 1e-8);
    EXPECT_DOUBLE_EQ(ompr, 1 - pr);
    // s = xn: P(X <= s) is 1 whatever pr; the search ends at pr = 1 and says the answer lies
    // beyond the range.
    s = 10;
    cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    EXPECT_TRUE(status == 1 || status == 2);
    EXPECT_EQ(pr, 1.0);

    // xn from s and p: P(X <= 3; xn, 0.3) = 0.6496107184 at xn = 10.
    which = 3;
    p = 0.64961071840000018;
    q = 0.35038928159999977;
    s = 3;
    pr = 0.3;
    ompr = 0.7;
    xn = 0;
    cdfbin(&which, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(xn, 10, 1e-6);
}

TEST(CdfLib, BadArgumentsAreReportedThroughStatus)
{
    struct Case {
        const char* what;
        int expected;
        int (*call)();
    } const cases[] = {
        {"which 0", -1, [] { int w = 0, st = 0; double p = .5, q = .5, x = 0, m = 0, sd = 1, b = 0;
                            cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b); return st; }},
        {"p above 1", -2, [] { int w = 2, st = 0; double p = 1.5, q = .5, x = 0, m = 0, sd = 1, b = 0;
                              cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b); return st; }},
        {"p + q not 1", 3, [] { int w = 2, st = 0; double p = .5, q = .6, x = 0, m = 0, sd = 1, b = 0;
                               cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b); return st; }},
        {"sd 0", -6, [] { int w = 1, st = 0; double p = 0, q = 0, x = 0, m = 0, sd = 0, b = 0;
                         cdfnor(&w, &p, &q, &x, &m, &sd, &st, &b); return st; }},
        {"t df 0", -5, [] { int w = 1, st = 0; double p = 0, q = 0, t = 1, df = 0, b = 0;
                           cdft(&w, &p, &q, &t, &df, &st, &b); return st; }},
        {"chi x < 0", -4, [] { int w = 1, st = 0; double p = 0, q = 0, x = -1, df = 2, b = 0;
                              cdfchi(&w, &p, &q, &x, &df, &st, &b); return st; }},
        {"F dfd 0", -6, [] { int w = 1, st = 0; double p = 0, q = 0, f = 1, n = 2, d = 0, b = 0;
                            cdff(&w, &p, &q, &f, &n, &d, &st, &b); return st; }},
        {"s above xn", -4, [] { int w = 1, st = 0; double p = 0, q = 0, s = 11, n = 10, pr = .5, om = .5, b = 0;
                               cdfbin(&w, &p, &q, &s, &n, &pr, &om, &st, &b); return st; }},
        {"pr + ompr not 1", 4, [] { int w = 1, st = 0; double p = 0, q = 0, s = 1, n = 10, pr = .5, om = .6, b = 0;
                                   cdfbin(&w, &p, &q, &s, &n, &pr, &om, &st, &b); return st; }},
        {"missing p", -2, [] { int w = 2, st = 0; double p = __builtin_nan(""), q = .5, t = 0, df = 3, b = 0;
                              cdft(&w, &p, &q, &t, &df, &st, &b); return st; }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST(CdfLib, MachineConstants)
{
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
