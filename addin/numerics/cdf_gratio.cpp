// The incomplete gamma ratios P(a, x) and Q(a, x), after DiDonato and Morris's algorithm 654:
// Taylor series, continued fraction, asymptotic series, finite sums for half-integer a, and Temme's
// uniform expansion for large a near x = a.
#include <cmath>

#include "numerics/cdf_internal.h"
#include "numerics/numeric_utils.h"

namespace {

constexpr int kMaxTerms = 100000;  // see cdf_bratio.cpp

// P(a, x) and Q(a, x) for a < 1 and x < 1.1 from the Taylor series of P(a, x)/x^a, summed until
// a term falls to tol; P directly where it is small, else Q.
void TaylorSeriesSmallA(double a, double x, double tol, double& p, double& q) {
  double an = 3.0e0;
  double c = x;
  double sum = x / (a + 3.0e0);
  for (int k = 0; k < kMaxTerms; k++) {
    an += 1.0e0;
    c = -(c * (x / an));
    const double t = c / (a + an);
    sum += t;
    if (!(std::fabs(t) > tol)) break;
  }
  const double j = a * x * ((sum / 6.0e0 - 0.5e0 / (a + 2.0e0)) * x + 1.0e0 / (a + 1.0e0));
  double z = a * std::log(x);
  const double h = gam1(&a);
  const double g = 1.0e0 + h;
  const bool direct = x < 0.25e0 ? !(z > -.13394e0) : !(a < x / 2.59e0);
  if (direct) {
    p = std::exp(z) * g * (0.5e0 + (0.5e0 - j));
    q = 0.5e0 + (0.5e0 - p);
    return;
  }
  const double l = rexp(&z);
  const double w = 0.5e0 + (0.5e0 + l);
  q = (w * j - l) * g - h;
  if (q < 0.0e0) {
    p = 1.0e0;
    q = 0.0e0;
    return;
  }
  p = 0.5e0 + (0.5e0 - q);
}

// The continued fraction for Q(a, x) / r, r = exp(-x) x^a / Gamma(a), run until two successive
// convergents agree to tol relative.
double ContinuedFraction(double a, double x, double tol) {
  double a2nm1 = 1.0e0;
  double a2n = 1.0e0;
  double b2nm1 = x;
  double b2n = x + (1.0e0 - a);
  double c = 1.0e0;
  double an0 = a2n / b2n;
  for (int k = 0; k < kMaxTerms; k++) {
    a2nm1 = x * a2n + c * a2nm1;
    b2nm1 = x * b2n + c * b2nm1;
    const double am0 = a2nm1 / b2nm1;
    c += 1.0e0;
    const double cma = c - a;
    a2n = a2nm1 + cma * a2n;
    b2n = b2nm1 + cma * b2n;
    an0 = a2n / b2n;
    if (!(std::fabs(an0 - am0) >= tol * an0)) break;
  }
  return an0;
}

}  // namespace

void grat1(double* a, double* x, double* r, double* p, double* q, double* eps) {
  // P(a, x) and Q(a, x) for a <= 1, with r = exp(-x) x^a / Gamma(a).
  if (*a * *x == 0.0e0) {
    if (*x <= *a) {
      *p = 0.0e0;
      *q = 1.0e0;
    } else {
      *p = 1.0e0;
      *q = 0.0e0;
    }
    return;
  }
  if (*a == 0.5e0) {
    double rx = std::sqrt(*x);
    if (*x < 0.25e0) {
      *p = erf1(&rx);
      *q = 0.5e0 + (0.5e0 - *p);
    } else {
      int zero = 0;
      *q = erfc1(&zero, &rx);
      *p = 0.5e0 + (0.5e0 - *q);
    }
    return;
  }
  if (*x < 1.1e0) {
    TaylorSeriesSmallA(*a, *x, 0.1e0 * *eps / (*a + 1.0e0), *p, *q);
    return;
  }
  *q = *r * ContinuedFraction(*a, *x, *eps);
  *p = 0.5e0 + (0.5e0 - *q);
}

namespace {

// Coefficients of Temme's expansion.
const double d10 = -.185185185185185e-02;
const double d20 = .413359788359788e-02;
const double d30 = .649434156378601e-03;
const double d40 = -.861888290916712e-03;
const double d50 = -.336798553366358e-03;
const double d60 = .531307936463992e-03;
const double d70 = .344367606892378e-03;
const double d0[13] = {.833333333333333e-01,  -.148148148148148e-01, .115740740740741e-02,  .352733686067019e-03,
                       -.178755144032922e-03, .391926317852244e-04,  -.218544851067999e-05, -.185406221071516e-05,
                       .829671134095309e-06,  -.176659527368261e-06, .670785354340150e-08,  .102618097842403e-07,
                       -.438203601845335e-08};
const double d1[12] = {-.347222222222222e-02, .264550264550265e-02,  -.990226337448560e-03, .205761316872428e-03,
                       -.401877572016461e-06, -.180985503344900e-04, .764916091608111e-05,  -.161209008945634e-05,
                       .464712780280743e-08,  .137863344691572e-06,  -.575254560351770e-07, .119516285997781e-07};
const double d2[10] = {-.268132716049383e-02, .771604938271605e-03,  .200938786008230e-05, -.107366532263652e-03,
                       .529234488291201e-04,  -.127606351886187e-04, .342357873409614e-07, .137219573090629e-05,
                       -.629899213838006e-06, .142806142060642e-06};
const double d3[8] = {.229472093621399e-03,  -.469189494395256e-03, .267720632062839e-03,  -.756180167188398e-04,
                      -.239650511386730e-06, .110826541153473e-04,  -.567495282699160e-05, .142309007324359e-05};
const double d4[6] = {.784039221720067e-03, -.299072480303190e-03, -.146384525788434e-05,
                      .664149821546512e-04, -.396836504717943e-04, .113757269706784e-04};
const double d5[4] = {-.697281375836586e-04, .277275324495939e-03, -.199325705161888e-03, .679778047793721e-04};
const double d6[2] = {-.592166437353694e-03, .270878209671804e-03};

// The expansion's terms to u^7 with each coefficient's polynomial in z cut short, as the
// 14-digit case takes it for l = 1 and for a tiny s.
double ShortTemmeSeries(double z, double u, double third) {
  const double c0 = Polynomial(d0, 7, z) * z - third;
  const double c1 = Polynomial(d1, 6, z) * z + d10;
  const double c2 = Polynomial(d2, 5, z) * z + d20;
  const double c3 = Polynomial(d3, 4, z) * z + d30;
  const double c4 = Polynomial(d4, 2, z) * z + d40;
  const double c5 = Polynomial(d5, 2, z) * z + d50;
  const double c6 = d6[0] * z + d60;
  return ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
}

}  // namespace

void gratio(double* a, double* x, double* ans, double* qans, int* ind) {
  // P(a, x) -> ans and Q(a, x) -> qans for a, x >= 0 (not both 0). ind 0 asks for 14 significant
  // digits, 1 for 6, anything else for 3. On failure ans and qans are 2.
  static const double alog10 = 2.30258509299405e0;
  static const double rt2pin = .398942280401433e0;  // 1/sqrt(2 pi)
  static const double rtpi = 1.77245385090552e0;    // sqrt(pi)
  static const double third = .333333333333333e0;
  static const double acc0[3] = {5.e-15, 5.e-7, 5.e-4};
  static const double big[3] = {20.0e0, 14.0e0, 10.0e0};
  static const double e00[3] = {.25e-3, .25e-1, .14e0};
  static const double x00[3] = {31.0e0, 17.0e0, 9.7e0};
  int one = 1;
  const double e = spmpar(&one);
  auto failure = [&]() {
    *ans = 2.0e0;
    *qans = 2.0e0;
  };
  auto setP = [&](double p) {
    *ans = p;
    *qans = 0.5e0 + (0.5e0 - p);
  };
  auto setQ = [&](double q) {
    *qans = q;
    *ans = 0.5e0 + (0.5e0 - q);
  };
  // The answer is 0 or 1 to machine precision.
  auto degenerate = [&]() {
    if (*x <= *a)
      setP(0.0e0);
    else
      setQ(0.0e0);
  };
  if (!(*a >= 0.0e0 && *x >= 0.0e0) || (*a == 0.0e0 && *x == 0.0e0)) {
    failure();
    return;
  }
  if (*a * *x == 0.0e0) {
    degenerate();
    return;
  }
  int iop = *ind + 1;
  if (iop != 1 && iop != 2) iop = 3;
  const double acc = fifdmax1(acc0[iop - 1], e);
  const double e0 = e00[iop - 1];
  const double x0 = x00[iop - 1];

  enum class Method { TaylorP, Asymptotic, ContinuedFraction };
  Method method;
  // For a of 1 and more: the series for P near 0, the continued fraction in the middle,
  // the asymptotic expansion for large x.
  auto MethodForX = [&]() {
    if (*x <= fifdmax1(*a, alog10)) return Method::TaylorP;
    if (*x < x0) return Method::ContinuedFraction;
    return Method::Asymptotic;
  };
  double r = 0.0e0;
  if (*a < 1.0e0) {
    if (*a == 0.5e0) {
      double rx = std::sqrt(*x);
      if (*x < 0.25e0) {
        setP(erf1(&rx));
      } else {
        int zero = 0;
        setQ(erfc1(&zero, &rx));
      }
      return;
    }
    if (*x < 1.1e0) {
      double p = 0, q = 0;
      TaylorSeriesSmallA(*a, *x, 3.0e0 * acc / (*a + 1.0e0), p, q);
      *ans = p;
      *qans = q;
      return;
    }
    const double t1 = *a * std::log(*x) - *x;
    const double u = *a * std::exp(t1);
    if (u == 0.0e0) {
      setQ(0.0e0);
      return;
    }
    r = u * (1.0e0 + gam1(a));
    method = Method::ContinuedFraction;
  } else if (*a < big[iop - 1]) {
    if (*a <= *x && *x < x0) {
      const double twoa = *a + *a;
      const long m = fifidint(twoa);
      if (twoa == static_cast<double>(m)) {
        // Finite sums for Q when 2a is a whole number.
        const long i = m / 2;
        double sum, t, c;
        long n;
        if (*a == static_cast<double>(i)) {
          sum = std::exp(-*x);
          t = sum;
          n = 1;
          c = 0.0e0;
        } else {
          double rtx = std::sqrt(*x);
          int zero = 0;
          sum = erfc1(&zero, &rtx);
          t = std::exp(-*x) / (rtpi * rtx);
          n = 0;
          c = -0.5e0;
        }
        while (n != i) {
          n += 1;
          c += 1.0e0;
          t = *x * t / c;
          sum += t;
        }
        setQ(sum);
        return;
      }
    }
    const double t1 = *a * std::log(*x) - *x;
    r = std::exp(t1) / Xgamm(a);
    if (r == 0.0e0) {
      degenerate();
      return;
    }
    method = MethodForX();
  } else {
    // Large a.
    double l = *x / *a;
    if (l == 0.0e0) {
      setP(0.0e0);
      return;
    }
    const double s = 0.5e0 + (0.5e0 - l);
    double z = rlog(&l);
    if (z >= 700.0e0 / *a) {
      if (std::fabs(s) <= 2.0e0 * e)
        failure();
      else
        degenerate();
      return;
    }
    const double y = *a * z;
    const double rta = std::sqrt(*a);
    if (std::fabs(s) <= e0 / rta) {
      // Temme's expansion for l = 1.
      if (*a * e * e > 3.28e-3) {
        failure();
        return;
      }
      const double c = 0.5e0 + (0.5e0 - y);
      const double w = (0.5e0 - std::sqrt(y) * (0.5e0 + (0.5e0 - y / 3.0e0)) / rtpi) / c;
      const double u = 1.0e0 / *a;
      z = std::sqrt(z + z);
      if (l < 1.0e0) z = -z;
      double t;
      if (iop == 1) {
        t = ShortTemmeSeries(z, u, third);
      } else if (iop == 2) {
        const double c0 = (d0[1] * z + d0[0]) * z - third;
        const double c1 = d1[0] * z + d10;
        t = (d20 * u + c1) * u + c0;
      } else {
        t = d0[0] * z - third;
      }
      if (l < 1.0e0)
        setP(c * (w - rt2pin * t / rta));
      else
        setQ(c * (w + rt2pin * t / rta));
      return;
    }
    if (std::fabs(s) <= 0.4e0) {
      // Temme's general expansion.
      if (std::fabs(s) <= 2.0e0 * e && *a * e * e > 3.28e-3) {
        failure();
        return;
      }
      const double c = std::exp(-y);
      double rooty = std::sqrt(y);
      const double w = 0.5e0 * erfc1(&one, &rooty);
      const double u = 1.0e0 / *a;
      z = std::sqrt(z + z);
      if (l < 1.0e0) z = -z;
      double t;
      if (iop == 1) {
        // The full expansion unless s is tiny, where the l = 1 form serves.
        if (std::fabs(s) <= 1.e-3) {
          t = ShortTemmeSeries(z, u, third);
        } else {
          const double c0 = Polynomial(d0, 13, z) * z - third;
          const double c1 = Polynomial(d1, 12, z) * z + d10;
          const double c2 = Polynomial(d2, 10, z) * z + d20;
          const double c3 = Polynomial(d3, 8, z) * z + d30;
          const double c4 = Polynomial(d4, 6, z) * z + d40;
          const double c5 = Polynomial(d5, 4, z) * z + d50;
          const double c6 = Polynomial(d6, 2, z) * z + d60;
          t = ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
        }
      } else if (iop == 2) {
        const double c0 = Polynomial(d0, 6, z) * z - third;
        const double c1 = Polynomial(d1, 4, z) * z + d10;
        const double c2 = d2[0] * z + d20;
        t = (c2 * u + c1) * u + c0;
      } else {
        t = Polynomial(d0, 3, z) * z - third;
      }
      if (l < 1.0e0)
        setP(c * (w - rt2pin * t / rta));
      else
        setQ(c * (w + rt2pin * t / rta));
      return;
    }
    double t = (1.0e0 / *a) * (1.0e0 / *a);
    double t1 = (((0.75e0 * t - 1.0e0) * t + 3.5e0) * t - 105.0e0) / (*a * 1260.0e0);
    t1 -= y;
    r = rt2pin * rta * std::exp(t1);
    if (r == 0.0e0) {
      degenerate();
      return;
    }
    method = MethodForX();
  }

  double wk[20];
  switch (method) {
    case Method::TaylorP: {
      // Taylor series for P/r.
      double apn = *a + 1.0e0;
      double t = *x / apn;
      wk[0] = t;
      int n = 20;
      for (int k = 2; k <= 20; k++) {
        apn += 1.0e0;
        t *= *x / apn;
        if (t <= 1.e-3) {
          n = k;
          break;
        }
        wk[k - 1] = t;
      }
      double sum = t;
      const double tol = 0.5e0 * acc;
      for (int k = 0; k < kMaxTerms; k++) {
        apn += 1.0e0;
        t *= *x / apn;
        sum += t;
        if (!(t > tol)) break;
      }
      // The first terms, added last, smallest first.
      for (int m = n - 1; m >= 1; m--) sum += wk[m - 1];
      setP(r / *a * (1.0e0 + sum));
      return;
    }
    case Method::Asymptotic: {
      double amn = *a - 1.0e0;
      double t = amn / *x;
      wk[0] = t;
      int n = 20;
      for (int k = 2; k <= 20; k++) {
        amn -= 1.0e0;
        t *= amn / *x;
        if (std::fabs(t) <= 1.e-3) {
          n = k;
          break;
        }
        wk[k - 1] = t;
      }
      double sum = t;
      for (int k = 0; k < kMaxTerms && !(std::fabs(t) <= acc); k++) {
        amn -= 1.0e0;
        t *= amn / *x;
        sum += t;
      }
      // The first terms, added last, smallest first.
      for (int m = n - 1; m >= 1; m--) sum += wk[m - 1];
      setQ(r / *x * (1.0e0 + sum));
      return;
    }
    case Method::ContinuedFraction: {
      setQ(r * ContinuedFraction(*a, *x, fifdmax1(5.0e0 * e, acc)));
      return;
    }
  }
}
