// Small stateless helpers on doubles shared by the numerics, the result records and the charts.
#pragma once

// x printed with "%.*g" at the given number of significant digits and read back.
double RoundSignificant(double x, int digits);

// The smallest multiple of step not below x; x itself when x/step is within 1e-14 of a whole number
// (relative to x/step above 1).
double RoundUpToMultiple(double x, double step);

// The largest multiple of step not above x; x itself when x/step is within 1e-14 of a whole number
// (relative to x/step above 1).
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
