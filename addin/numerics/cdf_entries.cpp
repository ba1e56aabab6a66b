// The cumulative steps of Student's t, chi-square, F and the binomial over the incomplete beta and
// gamma ratios, the start value of the t quantile, and the entry points cdft, cdfchi, cdff and
// cdfbin with their inverse searches.
//
// The searches run through the static state of dinvr/dzror: single-threaded, not re-entrant.
#include <cmath>
#include <limits>

#include "numerics/cdf_internal.h"
#include "numerics/numeric_utils.h"

namespace {

// Search settings shared by every inverse.
double kAbsStep = 0.5e0;
double kRelStep = 0.5e0;
double kStepMultiplier = 5.0e0;
double kAbsTolerance = 1.0e-50;
double kRelTolerance = 1.0e-8;
constexpr double kZero = 1.0e-300;  // lower end of the degrees-of-freedom and trials ranges
// The end of a search range that is unbounded in principle; a finite number, because the searches
// step outward from their start value toward it.
constexpr double kSearchBound = 1.0e300;
constexpr double kMaxStudentDf = 1.0e10;

bool SumIsOne(double a, double b) {
  int epsilonIndex = 1;
  return !(std::fabs(a + b - 0.5e0 - 0.5e0) > 3.0e0 * spmpar(&epsilonIndex));
}

// P(X <= s) and P(X > s) for the binomial, extended continuously in s.
void cumbin(double* s, double* xn, double* pr, double* ompr, double* cum, double* ccum) {
  if (*s < *xn) {
    double a = *s + 1.0e0;
    double b = *xn - *s;
    cumbet(pr, ompr, &a, &b, ccum, cum);
  } else {
    *cum = 1.0e0;
    *ccum = 0.0e0;
  }
}

// Runs the search set up by dstinv from the start value in *x, evaluating lowerMinusP(x) =
// cum - p when p is the smaller of p and q, else ccum - q (the smaller one keeps its digits).
// Returns the final status of dinvr and its side flags.
template <typename Cum>
int RunInverseSearch(double* x, double p, double q, Cum cumulative, unsigned long& qleft, unsigned long& qhi) {
  const bool qporq = p <= q;
  int status = 0;
  double fx = 0;
  qleft = qhi = 0;
  dinvr(&status, x, &fx, &qleft, &qhi);
  while (status == 1) {
    double cum = 0, ccum = 0;
    cumulative(x, &cum, &ccum);
    fx = qporq ? cum - p : ccum - q;
    dinvr(&status, x, &fx, &qleft, &qhi);
  }
  return status;
}

// Turns the search's -1 into status 1 (answer below the range) or 2 (above) with the range end.
void ReportRange(int* status, double* bound, unsigned long qleft, double low, double high) {
  if (*status == -1) {
    if (qleft) {
      *status = 1;
      *bound = low;
    } else {
      *status = 2;
      *bound = high;
    }
  }
}

}  // namespace

void cumbet(double* x, double* y, double* a, double* b, double* cum, double* ccum) {
  if (!(*x > 0.0e0)) {
    *cum = 0.0e0;
    *ccum = 1.0e0;
    return;
  }
  if (!(*y > 0.0e0)) {
    *cum = 1.0e0;
    *ccum = 0.0e0;
    return;
  }
  int ierr = 0;
  bratio(a, b, x, y, cum, ccum, &ierr);
  if (ierr != 0) {
    // Arguments the ratio refuses: no probability rather than a pair of zeros.
    *cum = *ccum = std::numeric_limits<double>::quiet_NaN();
  }
}

void cumt(double* t, double* df, double* cum, double* ccum) {
  const double tt = *t * *t;
  const double dfptt = *df + tt;
  double xx = *df / dfptt;
  double yy = tt / dfptt;
  if (std::isinf(tt) && !std::isinf(*df)) {
    // |t| beyond 1e154: t^2 overflows, but the ratios are still 0 and 1.
    xx = 0.0e0;
    yy = 1.0e0;
  }
  double halfDf = 0.5e0 * *df;
  double half = 0.5e0;
  double a = 0, oma = 0;
  cumbet(&xx, &yy, &halfDf, &half, &a, &oma);
  if (*t <= 0.0e0) {
    *cum = 0.5e0 * a;
    *ccum = oma + *cum;
  } else {
    *ccum = 0.5e0 * a;
    *cum = oma + *ccum;
  }
}

void cumchi(double* x, double* df, double* cum, double* ccum) {
  double a = *df * 0.5e0;
  double xx = *x * 0.5e0;
  if (!(xx > 0.0e0)) {
    *cum = 0.0e0;
    *ccum = 1.0e0;
    return;
  }
  int ind = 0;
  gratio(&a, &xx, cum, ccum, &ind);
}

void cumf(double* f, double* dfn, double* dfd, double* cum, double* ccum) {
  if (!(*f > 0.0e0)) {
    *cum = 0.0e0;
    *ccum = 1.0e0;
    return;
  }
  const double prod = *dfn * *f;
  const double dsum = *dfd + prod;
  double xx = *dfd / dsum;
  double yy;
  // Form whichever of xx and yy is smaller directly, so that it keeps its digits.
  if (xx > 0.5e0) {
    yy = prod / dsum;
    xx = 1.0e0 - yy;
  } else {
    yy = 1.0e0 - xx;
  }
  double a = *dfd * 0.5e0;
  double b = *dfn * 0.5e0;
  int ierr = 0;
  bratio(&a, &b, &xx, &yy, ccum, cum, &ierr);
}

double dt1(double* p, double* q, double* df) {
  // Cornish-Fisher expansion of the t quantile in powers of 1/df, coefficients of z^2 per term.
  static const double coef[4][5] = {{1.0e0, 1.0e0, 0.0e0, 0.0e0, 0.0e0},
                                    {3.0e0, 16.0e0, 5.0e0, 0.0e0, 0.0e0},
                                    {-15.0e0, 17.0e0, 19.0e0, 3.0e0, 0.0e0},
                                    {-945.0e0, -1920.0e0, 1482.0e0, 776.0e0, 79.0e0}};
  static const double denom[4] = {4.0e0, 96.0e0, 384.0e0, 92160.0e0};
  static const size_t ideg[4] = {2, 3, 4, 5};
  double x = std::fabs(dinvnr(p, q));
  double xx = x * x;
  double sum = x;
  double denpow = 1.0e0;
  for (int i = 0; i < 4; i++) {
    const double term = Polynomial(coef[i], ideg[i], xx) * x;
    denpow *= *df;
    sum += term / (denpow * denom[i]);
  }
  return *p >= 0.5e0 ? sum : -sum;
}

bool CheckWhichAndProbabilities(int which, int lastWhich, double p, double q, bool pMayBeZero, int* status,
                                double* bound) {
  *status = 0;
  if (which < 1 || which > lastWhich) {
    *bound = which < 1 ? 1.0e0 : lastWhich;
    *status = -1;
    return false;
  }
  if (which == 1) return true;
  const bool pAboveLow = pMayBeZero ? p >= 0.0e0 : p > 0.0e0;
  if (!(pAboveLow && p <= 1.0e0)) {
    *bound = pAboveLow ? 1.0e0 : 0.0e0;
    *status = -2;
    return false;
  }
  if (!(q > 0.0e0 && q <= 1.0e0)) {
    *bound = q > 0.0e0 ? 1.0e0 : 0.0e0;
    *status = -3;
    return false;
  }
  return true;
}

void cdft(int* which, double* p, double* q, double* t, double* df, int* status, double* bound) {
  if (!CheckWhichAndProbabilities(*which, 3, *p, *q, false, status, bound)) return;
  if (*which != 3 && !(*df > 0.0e0)) {
    *bound = 0.0e0;
    *status = -5;
    return;
  }
  if (*which != 1 && !SumIsOne(*p, *q)) {
    *bound = *p + *q < 0.0e0 ? 0.0e0 : 1.0e0;
    *status = 3;
    return;
  }
  unsigned long qleft = 0, qhi = 0;
  if (*which == 1) {
    cumt(t, df, p, q);
  } else if (*which == 2) {
    *t = dt1(p, q, df);
    double low = -kSearchBound, high = kSearchBound;
    dstinv(&low, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
    *status = RunInverseSearch(
        t, *p, *q, [df](double* x, double* cum, double* ccum) { cumt(x, df, cum, ccum); }, qleft, qhi);
    ReportRange(status, bound, qleft, -kSearchBound, kSearchBound);
  } else {
    *df = 5.0e0;
    double low = kZero, high = kMaxStudentDf;
    dstinv(&low, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
    *status = RunInverseSearch(
        df, *p, *q, [t](double* x, double* cum, double* ccum) { cumt(t, x, cum, ccum); }, qleft, qhi);
    ReportRange(status, bound, qleft, kZero, kMaxStudentDf);
  }
}

void cdfchi(int* which, double* p, double* q, double* x, double* df, int* status, double* bound) {
  if (!CheckWhichAndProbabilities(*which, 3, *p, *q, true, status, bound)) return;
  if (*which != 2 && !(*x >= 0.0e0)) {
    *bound = 0.0e0;
    *status = -4;
    return;
  }
  if (*which != 3 && !(*df > 0.0e0)) {
    *bound = 0.0e0;
    *status = -5;
    return;
  }
  if (*which != 1 && !SumIsOne(*p, *q)) {
    *bound = *p + *q < 0.0e0 ? 0.0e0 : 1.0e0;
    *status = 3;
    return;
  }
  // gratio flags a failed evaluation with a result of 2.
  bool failed = false;
  auto cumulative = [&failed](double* xx, double* dff, double* cum, double* ccum) {
    cumchi(xx, dff, cum, ccum);
    if (*cum > 1.5e0) failed = true;
  };
  unsigned long qleft = 0, qhi = 0;
  if (*which == 1) {
    cumulative(x, df, p, q);
    if (failed) *status = 10;
  } else if (*which == 2) {
    *x = 5.0e0;
    double low = 0.0e0, high = kSearchBound;
    dstinv(&low, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
    *status = RunInverseSearch(
        x, *p, *q, [&](double* at, double* cum, double* ccum) { cumulative(at, df, cum, ccum); }, qleft, qhi);
    ReportRange(status, bound, qleft, 0.0e0, kSearchBound);
    if (failed) *status = 10;
  } else {
    *df = 5.0e0;
    double low = kZero, high = kSearchBound;
    dstinv(&low, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
    *status = RunInverseSearch(
        df, *p, *q, [&](double* at, double* cum, double* ccum) { cumulative(x, at, cum, ccum); }, qleft, qhi);
    ReportRange(status, bound, qleft, kZero, kSearchBound);
    if (failed) *status = 10;
  }
}

void cdff(int* which, double* p, double* q, double* f, double* dfn, double* dfd, int* status, double* bound) {
  if (!CheckWhichAndProbabilities(*which, 4, *p, *q, true, status, bound)) return;
  if (*which != 2 && !(*f >= 0.0e0)) {
    *bound = 0.0e0;
    *status = -4;
    return;
  }
  if (*which != 3 && !(*dfn > 0.0e0)) {
    *bound = 0.0e0;
    *status = -5;
    return;
  }
  if (*which != 4 && !(*dfd > 0.0e0)) {
    *bound = 0.0e0;
    *status = -6;
    return;
  }
  if (*which != 1 && !SumIsOne(*p, *q)) {
    *bound = *p + *q < 0.0e0 ? 0.0e0 : 1.0e0;
    *status = 3;
    return;
  }
  unsigned long qleft = 0, qhi = 0;
  if (*which == 1) {
    cumf(f, dfn, dfd, p, q);
    return;
  }
  double* unknown = *which == 2 ? f : *which == 3 ? dfn : dfd;
  const double low = *which == 2 ? 0.0e0 : kZero;
  *unknown = 5.0e0;
  double searchLow = low, high = kSearchBound;
  dstinv(&searchLow, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
  *status = RunInverseSearch(
      unknown, *p, *q, [&](double*, double* cum, double* ccum) { cumf(f, dfn, dfd, cum, ccum); }, qleft, qhi);
  ReportRange(status, bound, qleft, low, kSearchBound);
}

void cdfbin(int* which, double* p, double* q, double* s, double* xn, double* pr, double* ompr, int* status,
            double* bound) {
  if (!CheckWhichAndProbabilities(*which, 4, *p, *q, true, status, bound)) return;
  if (*which != 3 && !(*xn > 0.0e0)) {
    *bound = 0.0e0;
    *status = -5;
    return;
  }
  if (*which != 2 && !(*s >= 0.0e0 && (*which == 3 || *s <= *xn))) {
    *bound = *s >= 0.0e0 ? *xn : 0.0e0;
    *status = -4;
    return;
  }
  if (*which != 4) {
    if (!(*pr >= 0.0e0 && *pr <= 1.0e0)) {
      *bound = *pr >= 0.0e0 ? 1.0e0 : 0.0e0;
      *status = -6;
      return;
    }
    if (!(*ompr >= 0.0e0 && *ompr <= 1.0e0)) {
      *bound = *ompr >= 0.0e0 ? 1.0e0 : 0.0e0;
      *status = -7;
      return;
    }
  }
  if (*which != 1 && !SumIsOne(*p, *q)) {
    *bound = *p + *q < 0.0e0 ? 0.0e0 : 1.0e0;
    *status = 3;
    return;
  }
  if (*which != 4 && !SumIsOne(*pr, *ompr)) {
    *bound = *pr + *ompr < 0.0e0 ? 0.0e0 : 1.0e0;
    *status = 4;
    return;
  }
  unsigned long qleft = 0, qhi = 0;
  if (*which == 1) {
    cumbin(s, xn, pr, ompr, p, q);
  } else if (*which == 2) {
    *s = 5.0e0;
    double low = 0.0e0, high = *xn;
    dstinv(&low, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
    *status = RunInverseSearch(
        s, *p, *q, [&](double* at, double* cum, double* ccum) { cumbin(at, xn, pr, ompr, cum, ccum); }, qleft, qhi);
    ReportRange(status, bound, qleft, 0.0e0, *xn);
  } else if (*which == 3) {
    *xn = 5.0e0;
    double low = kZero, high = kSearchBound;
    dstinv(&low, &high, &kAbsStep, &kRelStep, &kStepMultiplier, &kAbsTolerance, &kRelTolerance);
    *status = RunInverseSearch(
        xn, *p, *q, [&](double* at, double* cum, double* ccum) { cumbin(s, at, pr, ompr, cum, ccum); }, qleft, qhi);
    ReportRange(status, bound, qleft, kZero, kSearchBound);
  } else {
    // pr by the zero finder alone over [0, 1], solving for whichever of pr and 1 - pr goes
    // with the smaller of p and q.
    double low = 0.0e0, high = 1.0e0;
    dstzr(&low, &high, &kAbsTolerance, &kRelTolerance);
    const bool qporq = *p <= *q;
    double* unknown = qporq ? pr : ompr;
    double* other = qporq ? ompr : pr;
    double fx = 0, xlo = 0, xhi = 0;
    *status = 0;
    dzror(status, unknown, &fx, &xlo, &xhi, &qleft, &qhi);
    *other = 1.0e0 - *unknown;
    while (*status == 1) {
      double cum = 0, ccum = 0;
      cumbin(s, xn, pr, ompr, &cum, &ccum);
      fx = qporq ? cum - *p : ccum - *q;
      dzror(status, unknown, &fx, &xlo, &xhi, &qleft, &qhi);
      *other = 1.0e0 - *unknown;
    }
    ReportRange(status, bound, qleft, 0.0e0, 1.0e0);
  }
}
