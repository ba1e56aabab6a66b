// The normal distribution: Cody's rational approximations for Phi and 1 - Phi, the start value of
// the quantile search and Newton's method on it, and the cdfnor entry point.
#include <cmath>

#include "numerics/cdf_internal.h"
#include "numerics/numeric_utils.h"

// Puts Phi(arg) in result and 1 - Phi(arg) in ccum, choosing one of three rational approximations
// by |x|: up to thrsh, up to sqrt(32), and beyond.
void cumnor(double* arg, double* result, double* ccum) {
  static const double a[5] = {2.2352520354606839287e00, 1.6102823106855587881e02, 1.0676894854603709582e03,
                              1.8154981253343561249e04, 6.5682337918207449113e-2};
  static const double b[4] = {4.7202581904688241870e01, 9.7609855173777669322e02, 1.0260932208618978205e04,
                              4.5507789335026729956e04};
  static const double c[9] = {3.9894151208813466764e-1, 8.8831497943883759412e00, 9.3506656132177855979e01,
                              5.9727027639480026226e02, 2.4945375852903726711e03, 6.8481904505362823326e03,
                              1.1602651437647350124e04, 9.8427148383839780218e03, 1.0765576773720192317e-8};
  static const double d[8] = {2.2266688044328115691e01, 2.3538790178262499861e02, 1.5193775994075548050e03,
                              6.4855582982667607550e03, 1.8615571640885098091e04, 3.4900952721145977266e04,
                              3.8912003286093271411e04, 1.9685429676859990727e04};
  static const double p[6] = {2.1589853405795699e-1,   1.274011611602473639e-1, 2.2235277870649807e-2,
                              1.421619193227893466e-3, 2.9112874951168792e-5,   2.307344176494017303e-2};
  static const double q[5] = {1.28426009614491121e00, 4.68238212480865118e-1, 6.59881378689285515e-2,
                              3.78239633202758244e-3, 7.29751555083966205e-5};
  static const double sixten = 1.60e0;
  static const double sqrpi = 3.9894228040143267794e-1;  // 1/sqrt(2 pi)
  static const double thrsh = 0.66291e0;
  static const double root32 = 5.656854248e0;
  int epsilonIndex = 1;
  int smallestIndex = 2;
  const double eps = spmpar(&epsilonIndex) * 0.5e0;
  const double min = spmpar(&smallestIndex);
  const double x = *arg;
  const double y = std::fabs(x);
  // Only an infinite or NaN argument fails both tests, since NaN compares false with everything.
  if (!(y <= root32) && !(y < HUGE_VAL)) {
    // NaN gives NaN; the infinities give their limits.
    *result = x > 0.0e0 ? 1.0e0 : (x < 0.0e0 ? 0.0e0 : x);
    *ccum = x > 0.0e0 ? 0.0e0 : (x < 0.0e0 ? 1.0e0 : x);
    return;
  }
  if (y <= thrsh) {
    // |x| <= 0.66291
    double xsq = 0.0e0;
    // Below half the machine epsilon, xsq stays 0, so temp reduces to the linear term x * a[3] /
    // b[3].
    if (y > eps) xsq = x * x;
    double xnum = a[4] * xsq;
    double xden = xsq;
    for (int i = 0; i < 3; i++) {
      xnum = (xnum + a[i]) * xsq;
      xden = (xden + b[i]) * xsq;
    }
    const double temp = x * (xnum + a[3]) / (xden + b[3]);
    *result = 0.5e0 + temp;
    *ccum = 0.5e0 - temp;
  } else {
    double value;
    // Both wider ranges first compute the tail beyond |x| as a multiplier of exp(-y*y/2).
    if (y <= root32) {
      // 0.66291 < |x| <= sqrt(32)
      double xnum = c[8] * y;
      double xden = y;
      for (int i = 0; i < 7; i++) {
        xnum = (xnum + c[i]) * y;
        xden = (xden + d[i]) * y;
      }
      value = (xnum + c[7]) / (xden + d[7]);
    } else {
      // |x| > sqrt(32)
      const double xsq = 1.0e0 / (x * x);
      double xnum = p[5] * xsq;
      double xden = xsq;
      for (int i = 0; i < 4; i++) {
        xnum = (xnum + p[i]) * xsq;
        xden = (xden + q[i]) * xsq;
      }
      value = xsq * (xnum + p[4]) / (xden + q[4]);
      value = (sqrpi - value) / y;
    }
    // exp(-y*y/2) in two pieces, so that the rounding of y*y does not count.
    const double xsq = std::trunc(y * sixten) / sixten;
    const double del = (y - xsq) * (y + xsq);
    value = std::exp(-(xsq * xsq * 0.5e0)) * std::exp(-(del * 0.5e0)) * value;
    *result = value;
    *ccum = 1.0e0 - value;
    // value is the tail beyond |x|, so for positive x the two outputs swap.
    if (x > 0.0e0) {
      *ccum = value;
      *result = 1.0e0 - value;
    }
  }
  // Results below the smallest positive magnitude from spmpar are flushed to 0.
  if (*result < min) *result = 0.0e0;
  if (*ccum < min) *ccum = 0.0e0;
}

double stvaln(double* p) {
  // Start value of the normal quantile (Odeh and Evans).
  static double xden[5] = {0.993484626060e-1, 0.588581570495e0, 0.531103462366e0, 0.103537752850e0, 0.38560700634e-2};
  static double xnum[5] = {-0.322232431088e0, -1.000000000000e0, -0.342242088547e0, -0.204231210245e-1,
                           -0.453642210148e-4};
  double sign, z;
  // Works on the lower tail z = min(p, 1 - p) and restores the side with sign. For p = 0.5, y =
  // sqrt(2 ln 2), about 1.1774.
  if (*p <= 0.5e0) {
    sign = -1.0e0;
    z = *p;
  } else {
    sign = 1.0e0;
    z = 1.0e0 - *p;
  }
  double y = std::sqrt(-(2.0e0 * std::log(z)));
  const double value = y + Polynomial(xnum, 5, y) / Polynomial(xden, 5, y);
  return sign * value;
}

double dinvnr(double* p, double* q) {
  static const int maxit = 100;
  static const double eps = 1.0e-13;
  static const double r2pi = 0.3989422804014326e0;  // 1/sqrt(2 pi)
  // Solves on the smaller of p and q, which lies in the lower tail where cum keeps its precision,
  // and negates the root when q was used.
  const bool qporq = *p <= *q;
  double pp = qporq ? *p : *q;
  const double strtx = stvaln(&pp);
  double xcur = strtx;
  for (int i = 1; i <= maxit; i++) {
    double cum, ccum;
    cumnor(&xcur, &cum, &ccum);
    // Newton step: (Phi(x) - pp) divided by the normal density at x.
    const double dx = (cum - pp) / (r2pi * std::exp(-0.5e0 * xcur * xcur));
    xcur -= dx;
    // A step of 0 has converged too (at the median the relative test divides 0 by 0).
    if (dx == 0.0e0 || std::fabs(dx / xcur) < eps) return qporq ? xcur : -xcur;
  }
  // If 100 steps do not meet the relative tolerance 1e-13, the start value from stvaln is
  // returned.
  return qporq ? strtx : -strtx;
}

void cdfnor(int* which, double* p, double* q, double* x, double* mean, double* sd, int* status, double* bound) {
  int epsilonIndex = 1;
  // which must lie in 1..4, and p and q in (0, 1], with p not allowed to be 0.
  if (!CheckWhichAndProbabilities(*which, 4, *p, *q, false, status, bound)) return;
  if (*which != 1) {
    const double pq = *p + *q;
    // p + q must equal 1 within three machine epsilons; otherwise status 3, with bound 0 if the
    // sum is negative, else 1.
    if (std::fabs(pq - 0.5e0 - 0.5e0) > 3.0e0 * spmpar(&epsilonIndex)) {
      *bound = pq < 0.0e0 ? 0.0e0 : 1.0e0;
      *status = 3;
      return;
    }
  }
  // sd must be positive for every which except 4, where it is the unknown.
  if (*which != 4 && !(*sd > 0.0e0)) {
    *bound = 0.0e0;
    *status = -6;
    return;
  }
  // which 1 computes p and q from x; which 2 to 4 invert p and q to z, then solve x = sd * z +
  // mean for the unknown.
  if (*which == 1) {
    double z = (*x - *mean) / *sd;
    cumnor(&z, p, q);
  } else if (*which == 2) {
    const double z = dinvnr(p, q);
    *x = *sd * z + *mean;
  } else if (*which == 3) {
    const double z = dinvnr(p, q);
    *mean = *x - *sd * z;
  } else {
    const double z = dinvnr(p, q);
    *sd = (*x - *mean) / z;
  }
}
