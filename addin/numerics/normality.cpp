#include "numerics/normality.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "numerics/normal_tails.h"
#include "numerics/numeric_utils.h"

namespace {
// AS R94 polynomial coefficients, in increasing powers, as the published algorithm prints them.
// They are held, like the normal scores and the weights formed from them, in double: the decimals
// rounded to single precision move W and p in the eighth digit, and both are shown to nine.
const double kC1[] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};   // in 1/sqrt(n)
const double kC2[] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};  // in 1/sqrt(n)
const double kC3[] = {0.544, -0.39978, 0.025054, -0.0006714};                     // in n
const double kC4[] = {1.3822, -0.77857, 0.062767, -0.0020322};                    // in n
const double kC5[] = {-1.5861, -0.31082, -0.083751, 0.0038915};                   // in ln n
const double kC6[] = {-0.4803, -0.082676, 0.0030302};                             // in ln n
const double kG[] = {-2.273, 0.459};                                              // in n

}  // namespace

double SkewnessP(double sqrtB1, double n, int tails) {
  if (IsMissing(sqrtB1) || IsMissing(n) || n < 8.0) return theMissingValue;
  const double y = sqrtB1 * std::sqrt((n + 1.0) * (n + 3.0) / (6.0 * (n - 2.0)));
  const double beta2 = 3.0 * (n * n + 27.0 * n - 70.0) * (n + 1.0) * (n + 3.0) /
                       ((n - 2.0) * (n + 5.0) * (n + 7.0) * (n + 9.0));
  const double w2 = -1.0 + std::sqrt(2.0 * (beta2 - 1.0));
  const double delta = 1.0 / std::sqrt(std::log(std::sqrt(w2)));
  const double alpha = std::sqrt(2.0 / (w2 - 1.0));
  const double ya = y / alpha;
  const double z = delta * std::log(ya + std::sqrt(ya * ya + 1.0));
  return StandardNormalTail(z, tails);
}

double KurtosisP(double b2, double n, int tails) {
  if (IsMissing(b2) || IsMissing(n) || n < 20.0) return theMissingValue;
  const double x = (b2 - 3.0 * (n - 1.0) / (n + 1.0)) /
                   std::sqrt(24.0 * n * (n - 2.0) * (n - 3.0) / ((n + 1.0) * (n + 1.0) * (n + 3.0) * (n + 5.0)));
  const double r = 6.0 * (n * n - 5.0 * n + 2.0) / ((n + 7.0) * (n + 9.0)) *
                   std::sqrt(6.0 * (n + 3.0) * (n + 5.0) / (n * (n - 2.0) * (n - 3.0)));
  const double a = 6.0 + (8.0 / r) * (2.0 / r + std::sqrt(1.0 + 4.0 / (r * r)));
  // pow of a negative base with exponent 1/3 is not a number: such a b2 has no p-value here.
  const double cube = std::pow((1.0 - 2.0 / a) / (1.0 + x * std::sqrt(2.0 / (a - 4.0))), 1.0 / 3.0);
  const double z = ((1.0 - 2.0 / (9.0 * a)) - cube) / std::sqrt(2.0 / (9.0 * a));
  return StandardNormalTail(z, tails);
}

double LillieforsP(double dStar) {
  if (IsMissing(dStar)) return theMissingValue;
  static const double kPoints[][2] = {{0.775, 0.15}, {0.819, 0.10}, {0.895, 0.05}, {0.955, 0.025}, {1.035, 0.01}};
  if (dStar < kPoints[0][0]) return HUGE_VAL;
  if (dStar > kPoints[4][0]) return -HUGE_VAL;
  int piece = 1;
  while (dStar > kPoints[piece][0]) ++piece;
  const double* left = kPoints[piece - 1];
  const double* right = kPoints[piece];
  return right[1] + (left[1] - right[1]) * (right[0] - dStar) / (right[0] - left[0]);
}

double AndersonDarlingP(double a) {
  if (IsMissing(a)) return theMissingValue;
  double p;
  if (a >= 10.0)
    p = kAndersonDarlingSmallestP;
  else if (a > 0.6)
    p = std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
  else if (a > 0.34)
    p = std::exp(0.9177 - 4.279 * a - 1.38 * a * a);
  else if (a > 0.2)
    p = 1.0 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a);
  else
    p = 1.0 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a);
  return std::clamp(p, 0.0, 1.0);
}

void ShapiroWilkCoefficients(CDynArrayOf<double>& a, double n) {
  // Beyond the rows of any worksheet the scores would only cost memory.
  if (IsMissing(n) || n < 3.0 || n > 1.0e7) {
    a.SetSize(0);
    return;
  }
  const int32_t k = static_cast<int32_t>(n);
  const int32_t half = k / 2;
  a.SetSize(k - half);  // ceil(k/2)
  if (k == 3) {
    // sqrt(1/2) itself, of which 0.70711 is the printed rounding: with the rounding, W of three
    // equally spaced values would exceed 1 and have no p-value.
    a[0] = std::sqrt(0.5);
    a[1] = 0.0;
    return;
  }
  CDynArrayOf<double> m;
  m.SetSize(half);
  double summ2 = 0.0;
  for (int32_t i = 1; i <= half; ++i) {
    m[i - 1] = NormalQuantile((i - 0.375) / (n + 0.25), 0.0, 1.0, LowerTail);
    summ2 += m[i - 1] * m[i - 1];
  }
  summ2 *= 2.0;
  const double ssumm2 = std::sqrt(summ2);
  const double rsn = 1.0 / std::sqrt(n);
  const double m1 = m[0];
  const double a1 = Polynomial(kC1, std::size(kC1), rsn) - m1 / ssumm2;

  int32_t first;  // first index filled from the scaled scores
  double fac;
  if (n > 5.0) {
    const double m2 = m[1];
    const double a2 = Polynomial(kC2, std::size(kC2), rsn) - m2 / ssumm2;
    fac = std::sqrt((summ2 - 2.0 * m1 * m1 - 2.0 * m2 * m2) / (1.0 - 2.0 * a1 * a1 - 2.0 * a2 * a2));
    a[0] = a1;
    a[1] = a2;
    first = 2;
  } else {
    fac = std::sqrt((summ2 - 2.0 * m1 * m1) / (1.0 - 2.0 * a1 * a1));
    a[0] = a1;
    first = 1;
  }
  for (int32_t i = first; i < half; ++i) a[i] = -m[i] / fac;
  if (k % 2 == 1) a[half] = 0.0;
}

double ShapiroWilkW(const double* x, int32_t n) {
  if (n < 3) return theMissingValue;
  CDynArrayOf<double> a;
  ShapiroWilkCoefficients(a, n);
  if (a.GetSize() == 0) return theMissingValue;
  const double largest = std::max(std::fabs(x[0]), std::fabs(x[n - 1]));
  if (!std::isfinite(largest)) return theMissingValue;
  // A power of two scales without rounding; values near the middle one lose nothing by the
  // shift, the others no more than their last bit.
  const double scale = std::ldexp(1.0, -ScaleExponentAbove(largest));
  const double centre = x[n / 2] * scale;
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) return theMissingValue;
    sum += x[i] * scale - centre;
  }
  const double mean = sum / n;
  double squares = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double d = (x[i] * scale - centre) - mean;
    squares += d * d;
  }
  if (!(squares > 0)) return theMissingValue;
  double b = 0;
  for (int32_t i = 0; i < n / 2; ++i) b += a[i] * (x[n - 1 - i] * scale - x[i] * scale);
  return b * b / squares;
}

double ShapiroWilkP(double w, double n) {
  if (IsMissing(w) || IsMissing(n) || n < 3.0) return theMissingValue;
  if (n == 3.0) {
    // 6/pi to the double's precision.
    const double p = 1.9098593171027440 * (std::asin(std::sqrt(w)) - std::asin(std::sqrt(0.75)));
    return IsMissing(p) ? theMissingValue : std::clamp(p, 0.0, 1.0);
  }
  double w1 = std::log(1.0 - w);
  double mean, sd;
  if (n <= 11.0) {
    const double gamma = Polynomial(kG, std::size(kG), n);
    if (w1 >= gamma) return 1e-20;
    w1 = -std::log(gamma - w1);
    mean = Polynomial(kC3, std::size(kC3), n);
    sd = std::exp(Polynomial(kC4, std::size(kC4), n));
  } else {
    const double xx = std::log(n);
    mean = Polynomial(kC5, std::size(kC5), xx);
    sd = std::exp(Polynomial(kC6, std::size(kC6), xx));
  }
  return StandardNormalTail((w1 - mean) / sd, UpperTail);
}
