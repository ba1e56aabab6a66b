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

// |x| < 1e-14.
bool IsNearlyZero(double x);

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
