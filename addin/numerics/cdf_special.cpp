// Machine constants, small utilities and the special functions under the cumulative distribution
// routines: logarithms and exponentials near 1, the error function, gamma and beta logarithms, the
// digamma function, and the start values of the normal and t quantile searches.
//
// Locals are automatic (the searches in cdf_search.cpp are the only routines with state).
#include <cmath>

#include "numerics/cdf_internal.h"

// ---- machine constants and small utilities -----------------------------------------------------

int ipmpar(int* i) {
  // radix, integer digits, largest integer, float radix, float digits, float exponent range,
  // double digits, double exponent range (IEEE).
  static const int table[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
  // Any index outside 1..10 yields 0; otherwise index i reads table[i - 1], so i = 4 gives the
  // float radix 2 and i = 8 gives the 53 double digits.
  if (*i < 1 || *i > 10) return 0;
  return table[*i - 1];
}

// Every result is built from the radix b = 2 (index 4) and the double digits and exponent limits
// (indices 8 to 10), so all three values follow from the integer table.
double spmpar(int* i) {
  int radixIndex = 4;
  const double b = ipmpar(&radixIndex);
  // Any *i of 1 or less, including zero and negatives, selects epsilon; any *i above 2 falls
  // through to the largest double.
  if (*i <= 1) {
    int digitsIndex = 8;
    const int m = ipmpar(&digitsIndex);
    return std::pow(b, 1.0 - m);  // machine epsilon, 2^-52
  }
  if (*i == 2) {
    int minIndex = 9;
    const int emin = ipmpar(&minIndex);
    const double binv = 1.0 / b;
    // With emin = -1021, w = 2^-1019, and the three factors of 1/b bring it down to 2^-1022.
    const double w = std::pow(b, emin + 2.0);
    return w * binv * binv * binv;  // smallest normal double, 2^-1022
  }
  int digitsIndex = 8;
  int maxIndex = 10;
  const int m = ipmpar(&digitsIndex);
  const int emax = ipmpar(&maxIndex);
  const double bm1 = b - 1;
  double z = std::pow(b, m - 1.0);
  // With m = 53, z = 2^52 and w = ((2^52 - 1)*2 + 1)/2^53 = (2^53 - 1)/2^53, the largest mantissa
  // below 1.
  const double w = ((z - 1) * b + bm1) / (b * z);
  // The scale is formed as 2^(emax - 2) and then multiplied by b twice, so no step forms 2^1024,
  // which would overflow.
  z = std::pow(b, emax - 2.0);
  return w * z * b * b;  // largest double
}

// For l == 0 the exponent is emax = 1024; otherwise emin = -1021 minus 1, giving -1022.
double exparg(int* l) {
  // The largest (l == 0) or the most negative (l != 0) w for which exp(w) is a normal double.
  const double lnb = .69314718055995e0;
  int index = *l == 0 ? 10 : 9;
  int m = ipmpar(&index);
  if (*l != 0) m -= 1;
  // The 0.99999 factor keeps a margin inside the limit: l == 0 gives about 709.775 and l != 0
  // about -708.389.
  return 0.99999e0 * (m * lnb);
}

// The comparison is false when either argument is NaN, so a is returned then.
double fifdmax1(double a, double b) { return a < b ? b : a; }

// The comparison is false when either argument is NaN, so b is returned then.
double fifdmin1(double a, double b) { return a < b ? a : b; }

// Only a strictly negative sign flips the result, so a sign of 0 or -0.0 gives a non-negative
// magnitude; e.g. (3, -0.5) gives -3.
double fifdsign(double mag, double sign) {
  if (mag < 0) mag = -mag;
  if (sign < 0) mag = -mag;
  return mag;
}

long fifidint(double a) {
  // Integer part of a non-negative a; 0 below 1 (and for NaN) and capped at the long range.
  if (!(a >= 1.0)) return 0;
  // Values at or above 9.2e18 return this fixed cap rather than being converted.
  if (a >= 9.2e18) return 9200000000000000000L;
  return static_cast<long>(a);
}

// A zero divisor gives 0 instead of dividing; otherwise C++ % keeps the sign of a, so fifmod(-3,
// 2) is -1.
long fifmod(long a, long b) { return b == 0 ? 0 : a % b; }

// ---- logarithms and exponentials near 1 ------------------------------------------------------

double alnrel(double* a) {
  static const double p1 = -.129418923021993e+01;
  static const double p2 = .405303492862024e+00;
  static const double p3 = -.178874546012214e-01;
  static const double q1 = -.162752256355323e+01;
  static const double q2 = .747811014037616e+00;
  static const double q3 = -.845104217945565e-01;
  // Beyond |a| = 0.375 the direct log is used; inside, t = a/(a + 2) makes 1 + a = (1 + t)/(1 -
  // t), so ln(1 + a) = 2 atanh(t), and w approximates atanh(t)/t as a rational function of t^2.
  if (std::fabs(*a) > 0.375e0) return std::log(1.e0 + *a);
  const double t = *a / (*a + 2.0e0);
  const double t2 = t * t;
  const double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1.0e0) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1.0e0);
  return 2.0e0 * t * w;
}

double rexp(double* x) {
  static const double p1 = .914041914819518e-09;
  static const double p2 = .238082361044469e-01;
  static const double q1 = -.499999999085958e+00;
  static const double q2 = .107141568980644e+00;
  static const double q3 = -.119041179760821e-01;
  static const double q4 = .595130811860248e-03;
  // For |x| <= 0.15 a rational form in x avoids the cancellation of exp(x) - 1 near 0.
  if (std::fabs(*x) <= 0.15e0)
    return *x * (((p2 * *x + p1) * *x + 1.0e0) / ((((q4 * *x + q3) * *x + q2) * *x + q1) * *x + 1.0e0));
  const double w = std::exp(*x);
  // For x > 0, exp(x) - 1 is written as w(1 - 1/w), with 1 split into two halves.
  if (*x > 0.0e0) return w * (0.5e0 + (0.5e0 - 1.0e0 / w));
  // For x < -0.15, 1 is subtracted as two halves from left to right.
  return w - 0.5e0 - 0.5e0;
}

namespace {

// The rational approximation shared by rlog and rlog1: with r = h/(h + 2), t = r*r,
// h - ln(1 + h) = 2t (1/(1 - r) - r w(t)).
double LogRemainder(double h, double w1) {
  static const double p0 = .333333333333333e+00;
  static const double p1 = -.224696413112536e+00;
  static const double p2 = .620886815375787e-02;
  static const double q1 = -.127408923933623e+01;
  static const double q2 = .354508718369557e+00;
  // The callers keep h within about ±0.18, e.g. rlog at x = 1.18 passes 0.18 and at x = 0.82
  // passes u = 0.75*0.82 - 1 = -0.385... only through the below piece as (0.82 - 0.7)/0.7 = 0.171.
  const double r = h / (h + 2.0e0);
  const double t = r * r;
  const double w = ((p2 * t + p1) * t + p0) / ((q2 * t + q1) * t + 1.0e0);
  return 2.0e0 * t * (1.0e0 / (1.0e0 - r) - r * w) + w1;
}

// -0.3 - ln 0.7 and 1/3 - ln(4/3): the shifts of the two outer pieces.
const double kShiftBelow = .566749439387324e-01;
const double kShiftAbove = .456512608815524e-01;

}  // namespace

double rlog(double* x) {
  // x - 1 - ln x
  if (*x < 0.61e0 || *x > 1.57e0) {
    // Outside [0.61, 1.57] the direct formula is used, with 1 subtracted as two halves.
    const double r = (*x - 0.5e0) - 0.5e0;
    return r - std::log(*x);
  }
  if (*x < 0.82e0) {
    const double u = (*x - 0.7e0) / 0.7e0;
    // Writing x = 0.7(1 + u) gives x - 1 - ln x = (u - ln(1 + u)) + (-0.3 - ln 0.7) - 0.3u, so the
    // remainder at u plus the shift is exact; for x in [0.61, 0.82), u stays within [-0.129,
    // 0.171].
    return LogRemainder(u, kShiftBelow - u * 0.3e0);
  }
  if (*x > 1.18e0) {
    const double u = 0.75e0 * *x - 1.e0;
    // Writing x = (4/3)(1 + u) gives x - 1 - ln x = (u - ln(1 + u)) + (1/3 - ln(4/3)) + u/3; for x
    // in (1.18, 1.57], u lies in (-0.115, 0.178].
    return LogRemainder(u, kShiftAbove + u / 3.0e0);
  }
  // Within [0.82, 1.18], h = x - 1 is passed directly and needs no shift.
  return LogRemainder((*x - 0.5e0) - 0.5e0, 0.0e0);
}

double rlog1(double* x) {
  // x - ln(1 + x)
  if (*x < -0.39e0 || *x > 0.57e0) {
    // Outside [-0.39, 0.57] the direct formula is used, with 1 added as two halves.
    const double w = (*x + 0.5e0) + 0.5e0;
    return *x - std::log(w);
  }
  if (*x < -0.18e0) {
    // This is the same split as rlog's lower piece, since 1 + x = 0.7(1 + h).
    const double h = (*x + 0.3e0) / 0.7e0;
    return LogRemainder(h, kShiftBelow - h * 0.3e0);
  }
  if (*x > 0.18e0) {
    // This is the same split as rlog's upper piece, since 1 + x = (4/3)(1 + h) gives h = 0.75x -
    // 0.25.
    const double h = 0.75e0 * *x - 0.25e0;
    return LogRemainder(h, kShiftAbove + h / 3.0e0);
  }
  return LogRemainder(*x, 0.0e0);
}

double esum(int* mu, double* x) {
  // exp(mu + x), formed without overflowing in between when the sum is representable.
  if (*x > 0.0e0) {
    // The sum is formed directly only when mu and x have opposite signs and the sum keeps the sign
    // of x; e.g. mu = -3, x = 5 gives exp(2).
    if (*mu <= 0) {
      const double w = *mu + *x;
      if (w >= 0.0e0) return std::exp(w);
    }
  } else if (*mu >= 0) {
    const double w = *mu + *x;
    if (w <= 0.0e0) return std::exp(w);
  }
  // All other cases take the product of the two exponentials; e.g. mu = -3, x = 2 has a negative
  // sum and arrives here as exp(-3)·exp(2).
  return std::exp(static_cast<double>(*mu)) * std::exp(*x);
}

// ---- error function --------------------------------------------------------------------------

namespace {

// Coefficients shared by erf1 and erfc1: |x| <= 0.5 (a, b), 0.5 < |x| <= 4 (p, q), |x| > 4 (r, s).
const double kErfA[5] = {.771058495001320e-04, -.133733772997339e-02, .323076579225834e-01, .479137145607681e-01,
                         .128379167095513e+00};
const double kErfB[3] = {.301048631703895e-02, .538971687740286e-01, .375795757275549e+00};
const double kErfP[8] = {-1.36864857382717e-07, 5.64195517478974e-01, 7.21175825088309e+00, 4.31622272220567e+01,
                         1.52989285046940e+02,  3.39320816734344e+02, 4.51918953711873e+02, 3.00459261020162e+02};
const double kErfQ[8] = {1.00000000000000e+00, 1.27827273196294e+01, 7.70001529352295e+01, 2.77585444743988e+02,
                         6.38980264465631e+02, 9.31354094850610e+02, 7.90950925327898e+02, 3.00459260956983e+02};
const double kErfR[5] = {2.10144126479064e+00, 2.62370141675169e+01, 2.13688200555087e+01, 4.65807828718470e+00,
                         2.82094791773523e-01};
const double kErfS[4] = {9.41537750555460e+01, 1.87114811799590e+02, 9.90191814623914e+01, 1.80124575948747e+01};
const double kOneOverSqrtPi = .564189583547756e0;

// Returns 1 plus a rational function of t = x^2; erf1 and erfc1 multiply it by x to get erf(x) for
// |x| <= 0.5.
double ErfSmallRatio(double t) {
  const double* a = kErfA;
  const double* b = kErfB;
  const double top = (((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4] + 1.0e0;
  const double bot = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0e0;
  return top / bot;
}

// Callers use exp(-x^2) times this ratio as erfc(|x|) for 0.5 < |x| <= 4.
double ErfMiddleRatio(double ax) {
  const double* p = kErfP;
  const double* q = kErfQ;
  const double top = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax + p[5]) * ax + p[6]) * ax +
                     p[7];
  const double bot = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax + q[5]) * ax + q[6]) * ax +
                     q[7];
  return top / bot;
}

// top/bot of the large-argument piece at t = 1/x^2.
double ErfLargeRatio(double t) {
  const double* r = kErfR;
  const double* s = kErfS;
  const double top = (((r[0] * t + r[1]) * t + r[2]) * t + r[3]) * t + r[4];
  const double bot = (((s[0] * t + s[1]) * t + s[2]) * t + s[3]) * t + 1.0e0;
  return top / bot;
}

}  // namespace

double erf1(double* x) {
  const double ax = std::fabs(*x);
  // x times an even function of x, so the sign of x carries through unchanged.
  if (ax <= 0.5e0) return *x * ErfSmallRatio(*x * *x);
  if (ax <= 4.0e0) {
    // Forms 1 - erfc(|x|) as 0.5 + (0.5 - ...), then sets the sign from x, since erf is odd.
    const double value = 0.5e0 + (0.5e0 - std::exp(-(*x * *x)) * ErfMiddleRatio(ax));
    return *x < 0.0e0 ? -value : value;
  }
  // Between 4 and 5.8, erfc(|x|) is exp(-x^2)/|x| times (1/sqrt(pi) - ratio/x^2).
  if (ax < 5.8e0) {
    const double x2 = *x * *x;
    const double t = 1.0e0 / x2;
    double value = (kOneOverSqrtPi - ErfLargeRatio(t) / x2) / ax;
    value = 0.5e0 + (0.5e0 - std::exp(-x2) * value);
    return *x < 0.0e0 ? -value : value;
  }
  // From |x| = 5.8 on, the result is ±1 by the sign of x; a NaN x fails every comparison above and
  // also ends here with 1.
  return fifdsign(1.0e0, *x);
}

double erfc1(int* ind, double* x) {
  const double ax = std::fabs(*x);
  // For |x| <= 0.5, erfc = 1 - erf from the small ratio; the scaled form multiplies by exp(x^2).
  if (ax <= 0.5e0) {
    const double t = *x * *x;
    double value = 0.5e0 + (0.5e0 - *x * ErfSmallRatio(t));
    if (*ind != 0) value = std::exp(t) * value;
    return value;
  }
  double value;
  if (ax <= 4.0e0) {
    value = ErfMiddleRatio(ax);
  } else {
    // For x <= -5.6, erfc(x) is 2; the scaled result is 2 exp(x^2).
    if (*x <= -5.6e0) {
      // erfc is 2 to double precision.
      return *ind != 0 ? 2.0e0 * std::exp(*x * *x) : 2.0e0;
    }
    // Unscaled, the result is 0 once x^2 exceeds about 708.39 (x above about 26.6), where
    // exp(-x^2) is below the smallest normal double; x > 100 returns 0 before squaring.
    if (*ind == 0) {
      int one = 1;
      if (*x > 100.0e0 || *x * *x > -exparg(&one)) return 0.0e0;
    }
    // Squaring 1/x instead of x keeps t finite for any large x.
    const double t = (1.0e0 / *x) * (1.0e0 / *x);
    // At this point value is exp(x^2) erfc(|x|) from the asymptotic form, the same quantity the
    // middle branch yields.
    value = (kOneOverSqrtPi - t * ErfLargeRatio(t)) / ax;
  }
  if (*ind != 0) {
    // For negative x the scaled value uses exp(x^2) erfc(x) = 2 exp(x^2) - exp(x^2) erfc(-x).
    if (*x < 0.0e0) value = 2.0e0 * std::exp(*x * *x) - value;
    return value;
  }
  // Because t copies w, e is 0 and the factor (0.5 + (0.5 - e)) is exactly 1, so the result is
  // exp(-x^2) times the scaled value.
  const double w = *x * *x;
  const double t = w;
  const double e = w - t;
  value = (0.5e0 + (0.5e0 - e)) * std::exp(-t) * value;
  // For negative x the code reflects with erfc(x) = 2 - erfc(-x).
  if (*x < 0.0e0) value = 2.0e0 - value;
  return value;
}

// ---- gamma and beta ------------------------------------------------------------------------

double gam1(double* a) {
  // 1/Gamma(a + 1) - 1 for -0.5 <= a <= 1.5
  static const double s1 = .273076135303957e+00;
  static const double s2 = .559398236957378e-01;
  static const double p[7] = {.577215664901533e+00, -.409078193005776e+00, -.230975380857675e+00,
                              .597275330452234e-01, .766968181649490e-02,  -.514889771323592e-02,
                              .589597428611429e-03};
  static const double q[5] = {.100000000000000e+01, .427569613095214e+00, .158451672430138e+00, .261132021441447e-01,
                              .423244297896961e-02};
  static const double r[9] = {-.422784335098468e+00, -.771330383816272e+00, -.244757765222226e+00,
                              .118378989872749e+00,  .930357293360349e-03,  -.118290993445146e-01,
                              .223047661158249e-02,  .266505979058923e-03,  -.132674909766242e-03};
  // The argument is reduced to t in [-0.5, 0.5]: t = a for a <= 0.5, else t = a - 1; e.g. a = 1.2
  // gives d = 0.7 and t = 0.2.
  double t = *a;
  const double d = *a - 0.5e0;
  if (d > 0.0e0) t = d - 0.5e0;
  // t is 0 only for a = 0 or a = 1, where Gamma(a + 1) = 1 and the result is exactly 0.
  if (t == 0.0e0) return 0.0e0;
  if (t > 0.0e0) {
    const double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
    const double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0e0;
    const double w = top / bot;
    // For a in (1, 1.5] the ratio at t = a - 1 is rescaled by t/a, using Gamma(a + 1) = a
    // Gamma(a).
    if (d > 0.0e0) return t / *a * (w - 0.5e0 - 0.5e0);
    return *a * w;
  }
  // For t < 0 the r/s rational is used instead of p/q; it has the same two cases chosen by d.
  const double top = (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t + r[1]) *
                         t +
                     r[0];
  const double bot = (s2 * t + s1) * t + 1.0e0;
  const double w = top / bot;
  if (d > 0.0e0) return t * w / *a;
  return *a * (w + 0.5e0 + 0.5e0);
}

double gamln1(double* a) {
  // ln Gamma(1 + a) for -0.2 <= a <= 1.25
  static const double p0 = .577215664901533e+00;
  static const double p1 = .844203922187225e+00;
  static const double p2 = -.168860593646662e+00;
  static const double p3 = -.780427615533591e+00;
  static const double p4 = -.402055799310489e+00;
  static const double p5 = -.673562214325671e-01;
  static const double p6 = -.271935708322958e-02;
  static const double q1 = .288743195473681e+01;
  static const double q2 = .312755088914843e+01;
  static const double q3 = .156875193295039e+01;
  static const double q4 = .361951990101499e+00;
  static const double q5 = .325038868253937e-01;
  static const double q6 = .667465618796164e-03;
  static const double r0 = .422784335098467e+00;
  static const double r1 = .848044614534529e+00;
  static const double r2 = .565221050691933e+00;
  static const double r3 = .156513060486551e+00;
  static const double r4 = .170502484022650e-01;
  static const double r5 = .497958207639485e-03;
  static const double s1 = .124313399877507e+01;
  static const double s2 = .548042109832463e+00;
  static const double s3 = .101552187439830e+00;
  static const double s4 = .713309612391000e-02;
  static const double s5 = .116165475989616e-03;
  const double x = *a;
  // Below 0.6 the result is -x times a rational in x, so it is 0 at a = 0, where Gamma(1) = 1.
  if (x < 0.6e0) {
    const double w = ((((((p6 * x + p5) * x + p4) * x + p3) * x + p2) * x + p1) * x + p0) /
                     ((((((q6 * x + q5) * x + q4) * x + q3) * x + q2) * x + q1) * x + 1.0e0);
    return -(x * w);
  }
  // From 0.6 on, y = a - 1 (1 subtracted as two halves) makes the result vanish at a = 1, where
  // Gamma(2) = 1.
  const double y = (x - 0.5e0) - 0.5e0;
  const double w = (((((r5 * y + r4) * y + r3) * y + r2) * y + r1) * y + r0) /
                   (((((s5 * y + s4) * y + s3) * y + s2) * y + s1) * y + 1.0e0);
  return y * w;
}

namespace {

// Coefficients of the Stirling correction shared by gamln, algdiv and bcorr.
const double kStirling[6] = {.833333333333333e-01,  -.277777777760991e-02, .793650666825390e-03,
                             -.595202931351870e-03, .837308034031215e-03,  -.165322962780713e-02};

}  // namespace

double gamln(double* a) {
  // ln Gamma(a) for a > 0
  static const double d = .418938533204673e+00;  // 0.5 (ln(2 pi) - 1)
  // Uses ln Gamma(a) = ln Gamma(1 + a) - ln a; a <= 0 has no defined log here.
  if (*a <= 0.8e0) return gamln1(a) - std::log(*a);
  // For 0.8 < a <= 2.25, a - 1 lies in (-0.2, 1.25], inside gamln1's range.
  if (*a <= 2.25e0) {
    double t = (*a - 0.5e0) - 0.5e0;
    return gamln1(&t);
  }
  if (*a < 10.0e0) {
    // This is the number of downward steps: a = 5.5 gives n = 4, w = 4.5·3.5·2.5·1.5 and t = 1.5,
    // then gamln1(0.5) adds ln Gamma(1.5); t always ends in [1.25, 2.25).
    const long n = static_cast<long>(*a - 1.25e0);
    double t = *a;
    double w = 1.0e0;
    for (long i = 1; i <= n; i++) {
      t -= 1.0e0;
      w = t * w;
    }
    double t1 = t - 1.0e0;
    return gamln1(&t1) + std::log(w);
  }
  // For a >= 10, Stirling's series in 1/a^2 is used.
  const double* c = kStirling;
  const double t = (1.0e0 / *a) * (1.0e0 / *a);
  const double w = (((((c[5] * t + c[4]) * t + c[3]) * t + c[2]) * t + c[1]) * t + c[0]) / *a;
  // Expanding d + (a - 0.5)(ln a - 1) gives (a - 0.5) ln a - a + 0.5 ln(2 pi), the Stirling
  // leading terms.
  return d + w + (*a - 0.5e0) * (std::log(*a) - 1.0e0);
}

double Xgamm(double* a) {
  // Gamma(a); 0 when it cannot be computed (a pole, or an overflow).
  static const double d = .41893853320467274178e0;
  static const double pi = 3.1415926535898e0;
  static const double r1 = .820756370353826e-03;
  static const double r2 = -.595156336428591e-03;
  static const double r3 = .793650663183693e-03;
  static const double r4 = -.277777777770481e-02;
  static const double r5 = .833333333333333e-01;
  static const double p[7] = {.539637273585445e-03,
                              .261939260042690e-02,
                              .204493667594920e-01,
                              .730981088720487e-01,
                              .279648642639792e+00,
                              .553413866010467e+00,
                              1.0e0};
  static const double q[7] = {-.832979206704073e-03,
                              .470059485860584e-02,
                              .225211131035340e-01,
                              -.170458969313360e+00,
                              -.567902761974940e-01,
                              .113062953091122e+01,
                              1.0e0};
  double x = *a;
  // NaN also enters this branch and, failing the next test, returns 0 along with any |a| >= 1000.
  if (!(std::fabs(*a) < 15.0e0)) {
    if (!(std::fabs(*a) < 1.e3)) return 0.0e0;
    double s = 1.0e0;
    // For negative a, reflection with x = -a is used: s holds sin(pi t)/pi with its sign set by
    // the parity of the integer part n.
    if (*a <= 0.0e0) {
      x = -*a;
      const long n = static_cast<long>(x);
      double t = x - n;
      // sin(pi t) = sin(pi(1 - t)), so the fold changes nothing in value.
      if (t > 0.9e0) t = 1.0e0 - t;
      s = std::sin(pi * t) / pi;
      if (fifmod(n, 2) == 0) s = -s;
      // s is 0 only at a negative integer, a pole.
      if (s == 0.0e0) return 0.0e0;
    }
    // The modified asymptotic sum.
    const double t = 1.0e0 / (x * x);
    // g becomes ln Gamma(x) by Stirling's series with the r coefficients, as in gamln.
    double g = ((((r1 * t + r2) * t + r3) * t + r4) * t + r5) / x;
    const double lnx = std::log(x);
    g = d + g + (x - 0.5e0) * (lnx - 1.e0);
    int zero = 0;
    // exp(g) would exceed about exp(709.77) beyond this, so 0 signals overflow.
    if (g > 0.99999e0 * exparg(&zero)) return 0.0e0;
    double value = std::exp(g);
    // For negative a this forms Gamma(a) = 1/(Gamma(x)·s·x), the reflection formula with s
    // carrying sin(pi x)/pi and its sign.
    if (*a < 0.0e0) value = 1.0e0 / (value * s) / x;
    return value;
  }
  // |a| < 15: Gamma(1 + x) for 0 <= x < 1 times or divided by the product t.
  double t = 1.0e0;
  // For a >= 1, m counts the factors peeled off: a = 3.5 gives m = 2, t = 2.5·1.5 = 3.75, x = 0.5,
  // and Gamma(3.5) = 3.75 Gamma(1.5).
  long m = fifidint(*a) - 1;
  if (*a < 1.0e0) {
    // fifidint gives 0 below 1, so m is -1 here; count the steps up to 1 instead.
    t = *a;
    // For 0 < a < 1, x stays a and Gamma(a) = Gamma(1 + a)/a, so t = a is divided out at the end.
    if (*a <= 0.0e0) {
      m = static_cast<long>(-std::trunc(*a));  // number of further factors a + 1, ..., a + m
      for (long j = 1; j <= m; j++) {
        x += 1.0e0;
        t = x * t;
      }
      x += 0.5e0 + 0.5e0;
      t = x * t;
      // A zero product means a is 0 or a negative integer, a pole; e.g. a = -2 reaches x = 0 and t
      // = 0.
      if (t == 0.0e0) return 0.0e0;
    }
    // 1/t must not overflow.
    if (std::fabs(t) < 1.e-30) {
      // For |t| below 1e-30 the code returns 1/t, or 0 when |t| times the largest double is at
      // most about 1, where 1/t would overflow.
      int largest = 3;
      if (std::fabs(t) * spmpar(&largest) <= 1.0001e0) return 0.0e0;
      return 1.0e0 / t;
    }
  } else {
    // For example a = -2.5 instead passes the branch above: m = 2 and t = -2.5·-1.5·-0.5·0.5 =
    // -0.9375 with x = 0.5, so Gamma(-2.5) = Gamma(1.5)/-0.9375 ≈ -0.945.
    for (long j = 1; j <= m; j++) {
      x -= 1.0e0;
      t = x * t;
    }
    // x ends in [0, 1), the range of the rational below.
    x -= 1.0e0;
  }
  double top = p[0];
  double bot = q[0];
  // This is Horner's rule with p[0] and q[0] as the leading coefficients; p[6] = q[6] = 1 make the
  // ratio 1 at x = 0, matching Gamma(1).
  for (int i = 1; i < 7; i++) {
    top = p[i] + x * top;
    bot = q[i] + x * bot;
  }
  const double value = top / bot;
  // For a >= 1, t is the product of the peeled factors; below 1 it is the product of a and the
  // added factors, so it divides.
  return *a >= 1.0e0 ? value * t : value / t;
}

double gsumln(double* a, double* b) {
  // ln Gamma(a + b) for 1 <= a <= 2 and 1 <= b <= 2
  double x = *a + *b - 2.e0;
  // With x = a + b - 2 in [0, 2], ln Gamma(2 + x) = gamln1(1 + x), and 1 + x <= 1.25 stays within
  // range.
  if (x <= 0.25e0) {
    double t = 1.0e0 + x;
    return gamln1(&t);
  }
  // Uses Gamma(2 + x) = (1 + x) Gamma(1 + x).
  if (x <= 1.25e0) return gamln1(&x) + alnrel(&x);
  // For x in (1.25, 2], Gamma(2 + x) = x(1 + x) Gamma(x) brings the argument back to gamln1's
  // range.
  double t = x - 1.0e0;
  return gamln1(&t) + std::log(x * (1.0e0 + x));
}

namespace {

// The Stirling correction sum of algdiv and bcorr for h = a/b (a <= b) or b/a, with c = h/(1 + h),
// x = 1/(1 + h), divided by b.
double StirlingQuotientCorrection(double b, double c, double x) {
  const double* k = kStirling;
  const double x2 = x * x;
  // Each s_k is 1 + x + ... + x^(k-1): s3 = 1 + x + x^2, s5 = 1 + x + x^2(1 + x + x^2) = 1 + x +
  // ... + x^4.
  const double s3 = 1.0e0 + (x + x2);
  const double s5 = 1.0e0 + (x + x2 * s3);
  const double s7 = 1.0e0 + (x + x2 * s5);
  const double s9 = 1.0e0 + (x + x2 * s7);
  const double s11 = 1.0e0 + (x + x2 * s9);
  // t = 1/b^2 is formed from 1/b so the square cannot overflow for large b.
  const double t = (1.0e0 / b) * (1.0e0 / b);
  const double w = ((((k[5] * s11 * t + k[4] * s9) * t + k[3] * s7) * t + k[2] * s5) * t + k[1] * s3) * t + k[0];
  return w * (c / b);
}

}  // namespace

double algdiv(double* a, double* b) {
  // ln(Gamma(b)/Gamma(a + b)) for b >= 8
  double c, d, h, x;
  // h is always the smaller divided by the larger, so h <= 1, and c and x swap roles between the
  // two cases.
  if (*a > *b) {
    h = *b / *a;
    c = 1.0e0 / (1.0e0 + h);
    x = h / (1.0e0 + h);
    d = *a + (*b - 0.5e0);
  } else {
    h = *a / *b;
    c = h / (1.0e0 + h);
    x = 1.0e0 / (1.0e0 + h);
    d = *b + (*a - 0.5e0);
  }
  const double w = StirlingQuotientCorrection(*b, c, x);
  double ratio = *a / *b;
  // u = d ln(1 + a/b) and v = a(ln b - 1) are the two large terms of the quotient.
  const double u = d * alnrel(&ratio);
  const double v = *a * (std::log(*b) - 1.0e0);
  // The larger of u and v is subtracted first.
  if (u > v) return w - v - u;
  return w - u - v;
}

double bcorr(double* a0, double* b0) {
  // del(a0) + del(b0) - del(a0 + b0) with ln Gamma(a) = (a - 0.5) ln a - a + 0.5 ln(2 pi) + del(a),
  // for a0, b0 >= 8
  const double a = fifdmin1(*a0, *b0);
  const double b = fifdmax1(*a0, *b0);
  // h = a/b <= 1 because a is the smaller argument.
  const double h = a / b;
  const double w = StirlingQuotientCorrection(b, h / (1.0e0 + h), 1.0e0 / (1.0e0 + h));
  const double* k = kStirling;
  const double t = (1.0e0 / a) * (1.0e0 / a);
  // The series in 1/a^2 gives del(a); w supplies del(b) - del(a + b).
  return (((((k[5] * t + k[4]) * t + k[3]) * t + k[2]) * t + k[1]) * t + k[0]) / a + w;
}

double betaln(double* a0, double* b0) {
  // ln Beta(a0, b0)
  static const double e = .918938533204673e0;  // 0.5 ln(2 pi)
  double a = fifdmin1(*a0, *b0);
  double b = fifdmax1(*a0, *b0);
  // For both arguments at least 8, the formula uses Stirling terms plus bcorr's correction.
  if (a >= 8.0e0) {
    const double w = bcorr(&a, &b);
    double h = a / b;
    const double c = h / (1.0e0 + h);
    // Here c = a/(a + b), so u = (a - 0.5) ln((a + b)/a) and v = b ln(1 + a/b).
    const double u = -((a - 0.5e0) * std::log(c));
    const double v = b * alnrel(&h);
    if (u > v) return -(0.5e0 * std::log(b)) + e + w - v - u;
    return -(0.5e0 * std::log(b)) + e + w - u - v;
  }
  // For a < 1, b >= 8 uses algdiv for ln(Gamma(b)/Gamma(a + b)); otherwise three gamln calls are
  // used.
  if (a < 1.0e0) {
    if (b >= 8.0e0) return gamln(&a) + algdiv(&a, &b);
    double sum = a + b;
    return gamln(&a) + (gamln(&b) - gamln(&sum));
  }
  // 1 <= a < 8
  double w = 0.0e0;
  // For 1 <= a <= 2 with 2 < b < 8, control falls through to the reduction of b with w = 0.
  if (a <= 2.0e0) {
    if (b <= 2.0e0) return gamln(&a) + gamln(&b) - gsumln(&a, &b);
    if (b >= 8.0e0) return gamln(&a) + algdiv(&a, &b);
  } else if (b > 1000.0e0) {
    // Reduction of a when b > 1000.
    const long n = static_cast<long>(a - 1.0e0);
    double product = 1.0e0;
    for (long i = 1; i <= n; i++) {
      a -= 1.0e0;
      product *= a / (1.0e0 + a / b);
    }
    return std::log(product) - n * std::log(b) + (gamln(&a) + algdiv(&a, &b));
  } else {
    // Reduction of a when b <= 1000.
    const long n = static_cast<long>(a - 1.0e0);
    double product = 1.0e0;
    for (long i = 1; i <= n; i++) {
      a -= 1.0e0;
      const double h = a / b;
      // Each factor equals a/(a + b) for the lowered a, and a ends in [1, 2).
      product *= h / (1.0e0 + h);
    }
    w = std::log(product);
    if (b >= 8.0e0) return w + gamln(&a) + algdiv(&a, &b);
  }
  // Reduction of b when b < 8.
  const long n = static_cast<long>(b - 1.0e0);
  double z = 1.0e0;
  for (long i = 1; i <= n; i++) {
    b -= 1.0e0;
    z *= b / (a + b);
  }
  return w + std::log(z) + (gamln(&a) + (gamln(&b) - gsumln(&a, &b)));
}

// ---- digamma -----------------------------------------------------------------------------------

double psi(double* xx) {
  // Digamma; 0 at a pole or where it cannot be computed.
  static const double dx0 = 1.461632144968362341262659542325721325e0;  // the positive zero
  static const double piov4 = .785398163397448e0;
  static const double p1[7] = {.895385022981970e-02, .477762828042627e+01, .142441585084029e+03, .118645200713425e+04,
                               .363351846806499e+04, .413810161269013e+04, .130560269827897e+04};
  static const double p2[4] = {-.212940445131011e+01, -.701677227766759e+01, -.448616543918019e+01,
                               -.648157123766197e+00};
  static const double q1[6] = {.448452573429826e+02, .520752771467162e+03, .221000799247830e+04,
                               .364127349079381e+04, .190831076596300e+04, .691091682714533e-05};
  static const double q2[4] = {.322703493791143e+02, .892920700481861e+02, .546117738103215e+02,
                               .777788548522962e+01};
  // xmax1 is min(2147483647, 2^52) = 2147483647; from there on the result is ln x alone.
  int largestInteger = 3;
  int epsilon = 1;
  const double xmax1 = fifdmin1(ipmpar(&largestInteger), 1.0e0 / spmpar(&epsilon));
  const double xsmall = 1.e-9;
  double x = *xx;
  double aug = 0.0e0;
  // A NaN fails x == x and is returned unchanged.
  if (!(x == x)) return x;
  if (x < 0.5e0) {
    // Reflection: psi(1 - x) - psi(x) = pi cot(pi x).
    if (std::fabs(x) <= xsmall) {
      if (x == 0.0e0) return 0.0e0;
      // Near 0, -pi cot(pi x) is about -1/x.
      aug = -(1.0e0 / x);
    } else {
      // aug becomes -pi cot(pi x): w keeps the fractional part of |x|, nq picks its quarter, w is
      // mirrored in odd quarters so z = (pi/4)w stays in [0, pi/4], and the parity tests choose
      // between cot and tan and fix the sign.
      double w = -x;
      double sgn = piov4;
      if (w <= 0.0e0) {
        w = -w;
        sgn = -sgn;
      }
      // From xmax1 on, the reflection is not evaluated and 0 is returned.
      if (w >= xmax1) return 0.0e0;
      long nq = fifidint(w);
      w -= nq;
      nq = fifidint(w * 4.0e0);
      w = 4.0e0 * (w - nq * .25e0);
      long n = nq / 2;
      if (n + n != nq) w = 1.0e0 - w;
      const double z = piov4 * w;
      long m = n / 2;
      if (m + m != n) sgn = -sgn;
      n = (nq + 1) / 2;
      m = n / 2;
      m += m;
      if (m == n) {
        // z == 0 here means x is a non-positive integer, a pole.
        if (z == 0.0e0) return 0.0e0;
        aug = sgn * (std::cos(z) / std::sin(z) * 4.0e0);
      } else {
        aug = sgn * (std::sin(z) / std::cos(z) * 4.0e0);
      }
    }
    // The remaining work evaluates psi(1 - x); adding aug completes the reflection.
    x = 1.0e0 - x;
  }
  if (x <= 3.0e0) {
    double den = x;
    double upper = p1[0] * x;
    for (int i = 1; i <= 5; i++) {
      den = (den + q1[i - 1]) * x;
      upper = (upper + p1[i]) * x;
    }
    den = (upper + p1[6]) / (den + q1[5]);
    // The rational is multiplied by x - dx0, so the result vanishes at the positive zero.
    const double xmx0 = x - dx0;
    return den * xmx0 + aug;
  }
  // For 3 < x < xmax1, psi(x) is ln x - 1/(2x) plus a rational in 1/x^2.
  if (x < xmax1) {
    const double w = 1.0e0 / (x * x);
    double den = w;
    double upper = p2[0] * w;
    for (int i = 1; i <= 3; i++) {
      den = (den + q2[i - 1]) * w;
      upper = (upper + p2[i]) * w;
    }
    aug = upper / (den + q2[3]) - 0.5e0 / x + aug;
  }
  // At or above xmax1, only ln x plus any reflection term is returned.
  return aug + std::log(x);
}
