// Small stateless helpers on doubles shared by the numerics, the result records and the charts.
#pragma once

#include <cmath>
#include <cstddef>

// x printed with "%.*g" at the given number of significant digits and read back.
double RoundSignificant(double x, int digits);

// The smallest multiple of step not below x; x itself when x/step is within 1e-14 of a whole number
// or within two of its own spacings of one (the rounding error of a quotient of decimals).
double RoundUpToMultiple(double x, double step);

// The largest multiple of step not above x; x itself under the same test.
double RoundDownToMultiple(double x, double step);

// Integer part plus 1 when the fractional part is at least 0.5; negative x is truncated toward zero.
double RoundHalfUp(double x);

// |x| < 1e-14: zero on an absolute scale, for figures whose unit is fixed.
bool IsNearlyZero(double x);

// Zero on the scale of the values x was formed from: |x| not above half an ulp of scale
// (2^-53 |scale|), so exactly 0 when scale is 0. A missing or infinite x (an SD whose squares
// overflowed) and a missing scale are no zero. Unlike the
// absolute test, the verdict is the same in every unit (metres or nanometres, mol or mmol).
bool IsNearlyZero(double x, double scale);

// The scale on which a spread is judged: zero below 10 epsilon sqrt(count) of the values'
// magnitude |mean| + sd. With the count of the values, an SD is judged as the SE of their mean
// (R's test of essentially constant data in its t-test: an SE below 10 epsilon of the mean);
// with count 1, an SD or an SE itself on a bound that does not grow with n, for figures that
// need only the deviations (r, F, the ANOVA's residual). With a mean correct to its last bit
// an exact constant has no spread at all, and values equal to within a few units in their
// last place have one below that bound; any wider spread is the data's own. At most the
// largest double.
double SpreadScale(double mean, double sd, double count);

// The exponent e of the power of two that puts |largest| below 1 (largest x 2^-e < 1; below
// 2 from 2^1023 on), for sums of powers that must neither overflow nor underflow; 0 for 0 and
// for a missing or infinite largest. Kept between -1021 and 1023, so that 2^e and 2^-e are
// doubles.
int ScaleExponentAbove(double largest);

// A figure formed on a scale: scaled x 2^exponent, or missing when that cannot be held in a
// double to its precision (it overflows, or a value that is not zero falls below the smallest
// normal double, where it would keep only some of its digits or none).
double FromScaled(double scaled, int exponent);

// The scaled sum of squares of some values: each value scaled by 2^-exponent before it is
// squared, so that the sum neither overflows nor underflows whatever the values' unit (scaling
// by a power of two rounds nothing, so on ordinary data the sum is the plain one scaled).
// Sums of two sets compare, and divide, on one exponent (On).
struct ScaledSquares {
  explicit ScaledSquares(int scaleExponent = 0) : exponent(scaleExponent), scale(std::ldexp(1.0, -scaleExponent)) {}
  void Add(double x) {
    const double scaled = x * scale;  // as exact as ldexp, and cheaper in a loop over rows
    sum += scaled * scaled;
  }
  // The sum in the values' units squared; missing where a double cannot hold it.
  double Value() const { return FromScaled(sum, 2 * exponent); }
  // The sum scaled by 2^-2e in place of 2^-2 exponent.
  double On(int e) const { return std::ldexp(sum, 2 * (exponent - e)); }

  int exponent;
  double scale;  // 2^-exponent
  double sum = 0;
};

// a - b keeping only the digits that survive the cancellation, judged against the larger
// magnitude (1 to 17 significant digits); 0 when a == b; missing when either is missing.
double RoundedDifference(double a, double b);

// ln n! (about 1e-11 absolute accuracy); +infinity for negative n.
double LogFactorial(int n);

// n choose k as a whole number held in a double; 1 for (0, 0), 0 when k < 0 or k > n.
double BinomialCoefficient(int n, int k);

// c[0] + c[1] x + ... + c[n-1] x^(n-1) by Horner's rule, in double whatever the coefficients'
// type (published single-precision tables keep their float values); 0 when n is 0.
template <typename Coefficient>
double Polynomial(const Coefficient* c, size_t n, double x) {
  if (n == 0) return 0.0;
  double value = static_cast<double>(c[--n]);
  while (n > 0) value = value * x + static_cast<double>(c[--n]);
  return value;
}
