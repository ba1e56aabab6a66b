// Small stateless helpers on doubles shared by the numerics, the result records and the charts.
#pragma once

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

// The scale on which a spread of count values is judged (their SD, or an SE or a variance,
// which are zero with it): forming a mean of count values and the deviations from it rounds
// by at most count + 20 half-ulps of their magnitude |mean| + sd, the most that an exact
// constant can show; any spread above that is the data's own.
double SpreadScale(double mean, double sd, double count);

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
