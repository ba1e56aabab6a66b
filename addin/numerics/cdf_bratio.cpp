// The incomplete beta ratio I_x(a, b) and its complement, after DiDonato and Morris's algorithm 708:
// power series (bpser, apser, fpser), the continued fraction (bfrac), the asymptotic expansions for
// large a and b (basym) and for large a with small b (bgrat), and the finite sum bup that shifts a
// or b into the range of one of those.
//
// Every loop that sums a series is capped: the sums converge in far fewer terms for any argument
// that passes bratio's checks, and the cap keeps an argument that slipped through (an infinity, say)
// from turning a convergence test that never holds into a hang.
#include <cmath>

#include "numerics/cdf_internal.h"

namespace {

constexpr int kMaxTerms = 100000;

// 1/Gamma(1 + s) for 0 < s <= 2 through gam1 (gam1(u) = 1/Gamma(1 + u) - 1 for -0.5 <= u <= 1.5),
// shifting s down by one above 1.
double ReciprocalGammaOfOnePlus(double s) {
  if (s > 1.0e0) {
    double u = s - 1.0e0;
    return (1.0e0 + gam1(&u)) / s;
  }
  return 1.0e0 + gam1(&s);
}

}  // namespace

double fpser(double* a, double* b, double* x, double* eps) {
  // I_x(a, b) for b < min(eps, eps a) and x <= 0.5
  double value = 1.0e0;
  if (*a > 1.e-3 * *eps) {
    int one = 1;
    const double t = *a * std::log(*x);
    if (t < exparg(&one)) return 0.0e0;
    value = std::exp(t);
  }
  // 1/Beta(a, b) is b here.
  value = *b / *a * value;
  const double tol = *eps / *a;
  double an = *a + 1.0e0;
  double t = *x;
  double s = t / an;
  for (int k = 0; k < kMaxTerms; k++) {
    an += 1.0e0;
    t = *x * t;
    const double c = t / an;
    s += c;
    if (!(std::fabs(c) > tol)) break;
  }
  return value * (1.0e0 + *a * s);
}

double apser(double* a, double* b, double* x, double* eps) {
  // I_x(a, b) for a <= min(eps, eps b), b x <= 1 and x <= 0.5
  static const double g = .577215664901533e0;  // Euler's constant
  const double bx = *b * *x;
  double t = *x - bx;
  double c;
  if (*b * *eps <= 2.e-2)
    c = std::log(*x) + psi(b) + g + t;
  else
    c = std::log(bx) + g + t;
  const double tol = 5.0e0 * *eps * std::fabs(c);
  double j = 1.0e0;
  double s = 0.0e0;
  for (int k = 0; k < kMaxTerms; k++) {
    j += 1.0e0;
    t *= *x - bx / j;
    const double aj = t / j;
    s += aj;
    if (!(std::fabs(aj) > tol)) break;
  }
  return -(*a * (c + s));
}

double bpser(double* a, double* b, double* x, double* eps) {
  // I_x(a, b) by its power series, for b <= 1 or b x <= 0.7
  if (*x == 0.0e0) return 0.0e0;
  // The factor x^a / (a Beta(a, b)).
  double value;
  const double a0 = fifdmin1(*a, *b);
  if (a0 >= 1.0e0) {
    const double z = *a * std::log(*x) - betaln(a, b);
    value = std::exp(z) / *a;
  } else {
    double b0 = fifdmax1(*a, *b);
    if (b0 >= 8.0e0) {
      double a0Copy = a0;
      const double u = gamln1(&a0Copy) + algdiv(&a0Copy, &b0);
      const double z = *a * std::log(*x) - u;
      value = a0 / *a * std::exp(z);
    } else if (b0 > 1.0e0) {
      // a0 < 1 < b0 < 8
      double a0Copy = a0;
      double u = gamln1(&a0Copy);
      const long m = static_cast<long>(b0 - 1.0e0);
      if (m >= 1) {
        double c = 1.0e0;
        for (long i = 1; i <= m; i++) {
          b0 -= 1.0e0;
          c *= b0 / (a0 + b0);
        }
        u = std::log(c) + u;
      }
      const double z = *a * std::log(*x) - u;
      b0 -= 1.0e0;
      const double t = ReciprocalGammaOfOnePlus(a0 + b0);
      value = std::exp(z) * (a0 / *a) * (1.0e0 + gam1(&b0)) / t;
    } else {
      // a0 < 1 and b0 <= 1
      value = std::pow(*x, *a);
      if (value == 0.0e0) return value;
      const double apb = *a + *b;
      const double z = ReciprocalGammaOfOnePlus(apb);
      const double c = (1.0e0 + gam1(a)) * (1.0e0 + gam1(b)) / z;
      value *= c * (*b / apb);
    }
  }
  if (value == 0.0e0 || *a <= 0.1e0 * *eps) return value;
  // The series.
  double sum = 0.0e0;
  double n = 0.0e0;
  double c = 1.0e0;
  const double tol = *eps / *a;
  for (int k = 0; k < kMaxTerms; k++) {
    n += 1.0e0;
    c *= (0.5e0 + (0.5e0 - *b / n)) * *x;
    const double w = c / (*a + n);
    sum += w;
    if (!(std::fabs(w) > tol)) break;
  }
  return value * (1.0e0 + *a * sum);
}

namespace {

// ln x and ln y for y = 1 - x, each from the one of the pair that is accurate.
void LogPair(double x, double y, double& lnx, double& lny) {
  if (x <= 0.375e0) {
    lnx = std::log(x);
    double minusX = -x;
    lny = alnrel(&minusX);
  } else if (y <= 0.375e0) {
    double minusY = -y;
    lnx = alnrel(&minusY);
    lny = std::log(y);
  } else {
    lnx = std::log(x);
    lny = std::log(y);
  }
}

// exp(mu) x^a y^b / Beta(a, b) (brcmp1), or x^a y^b / Beta(a, b) when scaled is false (brcomp).
double PowerOverBeta(bool scaled, int mu, double* a, double* b, double* x, double* y) {
  static const double const__ = .398942280401433e0;  // 1/sqrt(2 pi)
  auto expOf = [&](double z) { return scaled ? esum(&mu, &z) : std::exp(z); };
  const double a0 = fifdmin1(*a, *b);
  if (a0 >= 8.0e0) {
    // a and b both at least 8.
    double h, x0, y0, lambda;
    if (*a > *b) {
      h = *b / *a;
      x0 = 1.0e0 / (1.0e0 + h);
      y0 = h / (1.0e0 + h);
      lambda = (*a + *b) * *y - *b;
    } else {
      h = *a / *b;
      x0 = h / (1.0e0 + h);
      y0 = 1.0e0 / (1.0e0 + h);
      lambda = *a - (*a + *b) * *x;
    }
    double e = -(lambda / *a);
    const double u = std::fabs(e) > 0.6e0 ? e - std::log(*x / x0) : rlog1(&e);
    e = lambda / *b;
    const double v = std::fabs(e) > 0.6e0 ? e - std::log(*y / y0) : rlog1(&e);
    const double z = expOf(-(*a * u + *b * v));
    return const__ * std::sqrt(*b * x0) * z * std::exp(-bcorr(a, b));
  }
  double lnx, lny;
  LogPair(*x, *y, lnx, lny);
  double z = *a * lnx + *b * lny;
  if (a0 >= 1.0e0) {
    z -= betaln(a, b);
    return expOf(z);
  }
  // a < 1 or b < 1.
  double b0 = fifdmax1(*a, *b);
  if (b0 >= 8.0e0) {
    double a0Copy = a0;
    const double u = gamln1(&a0Copy) + algdiv(&a0Copy, &b0);
    return a0 * expOf(z - u);
  }
  if (b0 > 1.0e0) {
    double a0Copy = a0;
    double u = gamln1(&a0Copy);
    const long n = static_cast<long>(b0 - 1.0e0);
    if (n >= 1) {
      double c = 1.0e0;
      for (long i = 1; i <= n; i++) {
        b0 -= 1.0e0;
        c *= b0 / (a0 + b0);
      }
      u = std::log(c) + u;
    }
    z -= u;
    b0 -= 1.0e0;
    const double t = ReciprocalGammaOfOnePlus(a0 + b0);
    return a0 * expOf(z) * (1.0e0 + gam1(&b0)) / t;
  }
  // b0 <= 1
  double value = expOf(z);
  if (value == 0.0e0) return value;
  const double zz = ReciprocalGammaOfOnePlus(*a + *b);
  const double c = (1.0e0 + gam1(a)) * (1.0e0 + gam1(b)) / zz;
  return value * (a0 * c) / (1.0e0 + a0 / b0);
}

}  // namespace

double brcomp(double* a, double* b, double* x, double* y) {
  if (*x == 0.0e0 || *y == 0.0e0) return 0.0e0;
  return PowerOverBeta(false, 0, a, b, x, y);
}

double brcmp1(int* mu, double* a, double* b, double* x, double* y) { return PowerOverBeta(true, *mu, a, b, x, y); }

double bup(double* a, double* b, double* x, double* y, int* n, double* eps) {
  // I_x(a, b) - I_x(a + n, b) for a positive integer n
  double apb = *a + *b;
  double ap1 = *a + 1.0e0;
  // The scaling factor exp(-mu) and exp(mu) x^a y^b / (a Beta(a, b)).
  int mu = 0;
  double d = 1.0e0;
  if (!(*n == 1 || *a < 1.0e0) && apb >= 1.1e0 * ap1) {
    int one = 1;
    int zero = 0;
    mu = static_cast<int>(std::fabs(exparg(&one)));
    const int k = static_cast<int>(exparg(&zero));
    if (k < mu) mu = k;
    d = std::exp(-static_cast<double>(mu));
  }
  double value = brcmp1(&mu, a, b, x, y) / *a;
  if (*n == 1 || value == 0.0e0) return value;
  const int nm1 = *n - 1;
  double w = d;
  // k is the index of the largest term.
  int k = 0;
  if (*b > 1.0e0) {
    if (*y > 1.e-4) {
      const double r = (*b - 1.0e0) * *x / *y - *a;
      if (r >= 1.0e0) k = r < nm1 ? static_cast<int>(r) : nm1;
    } else {
      k = nm1;
    }
  }
  // The increasing terms, then the rest until they no longer count.
  for (int i = 1; i <= k; i++) {
    const double l = i - 1;
    d = (apb + l) / (ap1 + l) * *x * d;
    w += d;
  }
  if (k != nm1) {
    for (int i = k + 1; i <= nm1; i++) {
      const double l = i - 1;
      d = (apb + l) / (ap1 + l) * *x * d;
      w += d;
      if (d <= *eps * w) break;
    }
  }
  return value * w;
}

double bfrac(double* a, double* b, double* x, double* y, double* lambda, double* eps) {
  // I_x(a, b) by its continued fraction, for a, b > 1; lambda = (a + b) y - b
  double value = brcomp(a, b, x, y);
  if (value == 0.0e0) return value;
  const double c = 1.0e0 + *lambda;
  const double c0 = *b / *a;
  const double c1 = 1.0e0 + 1.0e0 / *a;
  const double yp1 = *y + 1.0e0;
  double n = 0.0e0;
  double p = 1.0e0;
  double s = *a + 1.0e0;
  double an = 0.0e0;
  double bn = 1.0e0;
  double anp1 = 1.0e0;
  double bnp1 = c / c1;
  double r = c1 / c;
  for (int k = 0; k < kMaxTerms; k++) {
    n += 1.0e0;
    double t = n / *a;
    const double w = n * (*b - n) * *x;
    double e = *a / s;
    const double alpha = p * (p + c0) * e * e * (w * *x);
    e = (1.0e0 + t) / (c1 + t + t);
    const double beta = n + w / s + e * (c + n * yp1);
    p = 1.0e0 + t;
    s += 2.0e0;
    // Update an, bn, anp1 and bnp1.
    t = alpha * an + beta * anp1;
    an = anp1;
    anp1 = t;
    t = alpha * bn + beta * bnp1;
    bn = bnp1;
    bnp1 = t;
    const double r0 = r;
    r = anp1 / bnp1;
    if (std::fabs(r - r0) <= *eps * r) break;
    // Rescale.
    an /= bnp1;
    bn /= bnp1;
    anp1 = r;
    bnp1 = 1.0e0;
  }
  return value * r;
}

void bgrat(double* a, double* b, double* x, double* y, double* w, double* eps, int* ierr) {
  // Adds I_x(b, a) to w by the asymptotic expansion for large a and b <= 1 (a >= 15 in practice);
  // ierr 1 when the expansion cannot be computed (w is then unchanged).
  double c[30], d[30];
  const double bm1 = (*b - 0.5e0) - 0.5e0;
  const double nu = *a + 0.5e0 * bm1;
  double lnx;
  if (*y > 0.375e0) {
    lnx = std::log(*x);
  } else {
    double minusY = -*y;
    lnx = alnrel(&minusY);
  }
  double z = -(nu * lnx);
  if (*b * z == 0.0e0) {
    *ierr = 1;
    return;
  }
  // r = exp(-z) z^b / Gamma(b)
  double r = *b * (1.0e0 + gam1(b)) * std::exp(*b * std::log(z));
  r *= std::exp(*a * lnx) * std::exp(0.5e0 * bm1 * lnx);
  double u = algdiv(b, a) + *b * std::log(nu);
  u = r * std::exp(-u);
  if (u == 0.0e0) {
    *ierr = 1;
    return;
  }
  double p, q;
  grat1(b, &z, &r, &p, &q, eps);
  const double v = 0.25e0 * (1.0e0 / nu) * (1.0e0 / nu);
  const double t2 = 0.25e0 * lnx * lnx;
  const double l = *w / u;
  double j = q / r;
  double sum = j;
  double t = 1.0e0;
  double cn = 1.0e0;
  double n2 = 0.0e0;
  for (int n = 1; n <= 30; n++) {
    const double bp2n = *b + n2;
    j = (bp2n * (bp2n + 1.0e0) * j + (z + bp2n + 1.0e0) * t) * v;
    n2 += 2.0e0;
    t *= t2;
    cn /= n2 * (n2 + 1.0e0);
    c[n - 1] = cn;
    double s = 0.0e0;
    if (n > 1) {
      double coef = *b - n;
      for (int i = 1; i <= n - 1; i++) {
        s += coef * c[i - 1] * d[n - i - 1];
        coef += *b;
      }
    }
    d[n - 1] = bm1 * cn + s / n;
    const double dj = d[n - 1] * j;
    sum += dj;
    if (sum <= 0.0e0) {
      *ierr = 1;
      return;
    }
    if (std::fabs(dj) <= *eps * (sum + l)) break;
  }
  *ierr = 0;
  *w += u * sum;
}

double basym(double* a, double* b, double* lambda, double* eps) {
  // I_x(a, b) by the asymptotic expansion for large a and b; lambda = (a + b) y - b, which should
  // be small against a and b.
  static const double e0 = 1.12837916709551e0;  // 2/sqrt(pi)
  static const double e1 = .353553390593274e0;  // 2^(-3/2)
  constexpr int num = 20;                       // the largest n of the sum; even
  double a0[num + 1], b0[num + 1], c[num + 1], d[num + 1];
  double h, r0, r1, w0;
  if (*a < *b) {
    h = *a / *b;
    r0 = 1.0e0 / (1.0e0 + h);
    r1 = (*b - *a) / *b;
    w0 = 1.0e0 / std::sqrt(*a * (1.0e0 + h));
  } else {
    h = *b / *a;
    r0 = 1.0e0 / (1.0e0 + h);
    r1 = (*b - *a) / *a;
    w0 = 1.0e0 / std::sqrt(*b * (1.0e0 + h));
  }
  double t1 = -(*lambda / *a);
  double t2 = *lambda / *b;
  const double f = *a * rlog1(&t1) + *b * rlog1(&t2);
  const double t = std::exp(-f);
  if (t == 0.0e0) return 0.0e0;
  double z0 = std::sqrt(f);
  const double z = 0.5e0 * (z0 / e1);
  const double z2 = f + f;
  a0[0] = 2.0e0 / 3.0e0 * r1;
  c[0] = -(0.5e0 * a0[0]);
  d[0] = -c[0];
  int one = 1;
  double j0 = 0.5e0 / e0 * erfc1(&one, &z0);
  double j1 = e1;
  double sum = j0 + d[0] * w0 * j1;
  double s = 1.0e0;
  const double h2 = h * h;
  double hn = 1.0e0;
  double w = w0;
  double znm1 = z;
  double zn = z2;
  for (int n = 2; n <= num; n += 2) {
    hn = h2 * hn;
    a0[n - 1] = 2.0e0 * r0 * (1.0e0 + h * hn) / (n + 2.0e0);
    const int np1 = n + 1;
    s += hn;
    a0[np1 - 1] = 2.0e0 * r1 * s / (n + 3.0e0);
    for (int i = n; i <= np1; i++) {
      const double r = -(0.5e0 * (i + 1.0e0));
      b0[0] = r * a0[0];
      for (int m = 2; m <= i; m++) {
        double bsum = 0.0e0;
        for (int jj = 1; jj <= m - 1; jj++) {
          const int mmj = m - jj;
          bsum += (jj * r - mmj) * a0[jj - 1] * b0[mmj - 1];
        }
        b0[m - 1] = r * a0[m - 1] + bsum / m;
      }
      c[i - 1] = b0[i - 1] / (i + 1.0e0);
      double dsum = 0.0e0;
      for (int jj = 1; jj <= i - 1; jj++) dsum += d[i - jj - 1] * c[jj - 1];
      d[i - 1] = -(dsum + c[i - 1]);
    }
    j0 = e1 * znm1 + (n - 1.0e0) * j0;
    j1 = e1 * zn + n * j1;
    znm1 = z2 * znm1;
    zn = z2 * zn;
    w = w0 * w;
    const double t0 = d[n - 1] * w * j0;
    w = w0 * w;
    const double tt1 = d[np1 - 1] * w * j1;
    sum += t0 + tt1;
    if (std::fabs(t0) + std::fabs(tt1) <= *eps * sum) break;
  }
  const double u = std::exp(-bcorr(a, b));
  return e0 * t * u * sum;
}

void bratio(double* a, double* b, double* x, double* y, double* w, double* w1, int* ierr) {
  // I_x(a, b) -> w and 1 - I_x(a, b) -> w1 for a, b >= 0 (not both 0) and y = 1 - x.
  // ierr: 0 success; 1 a or b negative (or not a number); 2 a = b = 0; 3 x outside [0, 1];
  // 4 y outside [0, 1]; 5 x + y differs from 1; 6 x = a = 0; 7 y = b = 0.
  int one = 1;
  double eps = spmpar(&one);
  *w = *w1 = 0.0e0;
  if (!(*a >= 0.0e0 && *b >= 0.0e0)) {
    *ierr = 1;
    return;
  }
  if (*a == 0.0e0 && *b == 0.0e0) {
    *ierr = 2;
    return;
  }
  if (!(*x >= 0.0e0 && *x <= 1.0e0)) {
    *ierr = 3;
    return;
  }
  if (!(*y >= 0.0e0 && *y <= 1.0e0)) {
    *ierr = 4;
    return;
  }
  const double z = ((*x + *y) - 0.5e0) - 0.5e0;
  if (std::fabs(z) > 3.0e0 * eps) {
    *ierr = 5;
    return;
  }
  *ierr = 0;
  if (*x == 0.0e0) {
    if (*a == 0.0e0) {
      *ierr = 6;
      return;
    }
    *w = 0.0e0;
    *w1 = 1.0e0;
    return;
  }
  if (*y == 0.0e0) {
    if (*b == 0.0e0) {
      *ierr = 7;
      return;
    }
    *w = 1.0e0;
    *w1 = 0.0e0;
    return;
  }
  if (*a == 0.0e0) {
    *w = 1.0e0;
    *w1 = 0.0e0;
    return;
  }
  if (*b == 0.0e0) {
    *w = 0.0e0;
    *w1 = 1.0e0;
    return;
  }
  eps = fifdmax1(eps, 1.e-15);
  if (fifdmax1(*a, *b) < 1.e-3 * eps) {
    // a and b both negligible.
    *w = *b / (*a + *b);
    *w1 = *a / (*a + *b);
    return;
  }

  // The algorithms below compute I for (a0, b0, x0, y0), which is (a, b, x, y) or, when swapped,
  // (b, a, y, x) with the two results exchanged at the end.
  bool swapped = false;
  double a0 = *a, b0 = *b, x0 = *x, y0 = *y;
  double lambda = 0.0e0;
  auto swap = [&]() {
    swapped = true;
    a0 = *b;
    b0 = *a;
    x0 = *y;
    y0 = *x;
  };
  enum class Method { Fpser, Apser, BpserX, BpserY, Bfrac, BupBgratY, BgratY, BupBpserOrBgrat, Basym };
  Method method;
  int n = 0;
  if (fifdmin1(a0, b0) <= 1.0e0) {
    // a0 <= 1 or b0 <= 1
    if (*x > 0.5e0) swap();
    if (b0 < fifdmin1(eps, eps * a0)) {
      method = Method::Fpser;
    } else if (a0 < fifdmin1(eps, eps * b0) && b0 * x0 <= 1.0e0) {
      method = Method::Apser;
    } else if (fifdmax1(a0, b0) <= 1.0e0) {
      if (a0 >= fifdmin1(0.2e0, b0) || std::pow(x0, a0) <= 0.9e0)
        method = Method::BpserX;
      else if (x0 >= 0.3e0)
        method = Method::BpserY;
      else {
        n = 20;
        method = Method::BupBgratY;
      }
    } else if (b0 <= 1.0e0) {
      method = Method::BpserX;
    } else if (x0 >= 0.3e0) {
      method = Method::BpserY;
    } else if (x0 < 0.1e0 && std::pow(x0 * b0, a0) <= 0.7e0) {
      method = Method::BpserX;
    } else if (b0 > 15.0e0) {
      method = Method::BgratY;
    } else {
      n = 20;
      method = Method::BupBgratY;
    }
  } else {
    // a0 > 1 and b0 > 1
    lambda = *a > *b ? (*a + *b) * *y - *b : *a - (*a + *b) * *x;
    if (lambda < 0.0e0) {
      swap();
      lambda = std::fabs(lambda);
    }
    if (b0 < 40.0e0 && b0 * x0 <= 0.7e0)
      method = Method::BpserX;
    else if (b0 < 40.0e0)
      method = Method::BupBpserOrBgrat;
    else if (a0 > b0)
      method = (b0 <= 100.0e0 || lambda > 0.03e0 * b0) ? Method::Bfrac : Method::Basym;
    else
      method = (a0 <= 100.0e0 || lambda > 0.03e0 * a0) ? Method::Bfrac : Method::Basym;
  }

  double ww = 0.0e0, ww1 = 0.0e0;
  int ierr1 = 0;
  switch (method) {
    case Method::Fpser:
      ww = fpser(&a0, &b0, &x0, &eps);
      ww1 = 0.5e0 + (0.5e0 - ww);
      break;
    case Method::Apser:
      ww1 = apser(&a0, &b0, &x0, &eps);
      ww = 0.5e0 + (0.5e0 - ww1);
      break;
    case Method::BpserX:
      ww = bpser(&a0, &b0, &x0, &eps);
      ww1 = 0.5e0 + (0.5e0 - ww);
      break;
    case Method::BpserY:
      ww1 = bpser(&b0, &a0, &y0, &eps);
      ww = 0.5e0 + (0.5e0 - ww1);
      break;
    case Method::Bfrac: {
      double tol = 15.0e0 * eps;
      ww = bfrac(&a0, &b0, &x0, &y0, &lambda, &tol);
      ww1 = 0.5e0 + (0.5e0 - ww);
      break;
    }
    case Method::BupBgratY:
      ww1 = bup(&b0, &a0, &y0, &x0, &n, &eps);
      b0 += n;
      [[fallthrough]];
    case Method::BgratY: {
      double tol = 15.0e0 * eps;
      bgrat(&b0, &a0, &y0, &x0, &ww1, &tol, &ierr1);
      ww = 0.5e0 + (0.5e0 - ww1);
      break;
    }
    case Method::BupBpserOrBgrat: {
      n = static_cast<int>(b0);
      b0 -= n;
      if (b0 == 0.0e0) {
        n -= 1;
        b0 = 1.0e0;
      }
      ww = bup(&b0, &a0, &y0, &x0, &n, &eps);
      if (x0 <= 0.7e0) {
        ww += bpser(&a0, &b0, &x0, &eps);
        ww1 = 0.5e0 + (0.5e0 - ww);
        break;
      }
      if (a0 <= 15.0e0) {
        n = 20;
        ww += bup(&a0, &b0, &x0, &y0, &n, &eps);
        a0 += n;
      }
      double tol = 15.0e0 * eps;
      bgrat(&a0, &b0, &x0, &y0, &ww, &tol, &ierr1);
      ww1 = 0.5e0 + (0.5e0 - ww);
      break;
    }
    case Method::Basym: {
      double tol = 100.0e0 * eps;
      ww = basym(&a0, &b0, &lambda, &tol);
      ww1 = 0.5e0 + (0.5e0 - ww);
      break;
    }
  }
  if (swapped) {
    *w = ww1;
    *w1 = ww;
  } else {
    *w = ww;
    *w1 = ww1;
  }
}
