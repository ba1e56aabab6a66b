// Small stateless helpers on doubles.
#include "numerics/numeric_utils.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>

#include "numerics/missing.h"

namespace {

// Rounds x to the given number of significant digits the way "%.*g" prints it, and reads the text
// back. to_chars/from_chars are the "C" locale's conversions whatever the process locale is.
double PrintAndReadBack(double x, int digits) {
  char buffer[512];
  const std::to_chars_result printed = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general,
                                                     digits);
  if (printed.ec != std::errc()) return x;
  double value = x;
  const std::from_chars_result read = std::from_chars(buffer, printed.ptr, value);
  // A result beyond the double range (987.6e308 rounded up) reads back as an error: keep x.
  return read.ec == std::errc() ? value : x;
}

// True when q lies within 1e-14 of a whole number, on either side, or within two of its own
// spacings of one. A quotient of two decimal values carries a rounding error of up to two units in
// its last place, which exceeds an absolute 1e-14 from q = 45 on (4.35 / 0.05 is
// 86.999999999999986); a tolerance relative to q itself would swallow real fractions of large
// quotients (1e15 + 0.5 is four spacings from 1e15).
bool IsNearlyWhole(double q) {
  const double distance = std::fabs(q - std::round(q));
  const double spacing = std::nextafter(std::fabs(q), HUGE_VAL) - std::fabs(q);
  return distance < 1e-14 || distance <= 2.0 * spacing;
}

// The whole number of steps in x, truncated toward zero, for rounding x to a multiple of step.
// False when there is nothing to round, with the result in whole: x itself when x/step is
// within 1e-14 of a whole number, the missing value when x/step cannot be formed.
bool WholeStepsIn(double x, double step, double& whole) {
  const double q = x / step;
  if (IsMissing(x) || IsMissing(step) || step == 0 || IsMissing(q)) {
    whole = theMissingValue;
    return false;
  }
  if (IsNearlyWhole(q)) {
    whole = x;
    return false;
  }
  whole = std::trunc(q);
  return true;
}

}  // namespace

double RoundSignificant(double x, int digits) {
  if (IsMissing(x)) return x;
  // "%.*g" takes a negative precision as none given (6) and 0 as 1; beyond 17 digits every double
  // reads back unchanged.
  if (digits < 0) digits = 6;
  if (digits == 0) digits = 1;
  if (digits > 17) return x;
  return PrintAndReadBack(x, digits);
}

double RoundUpToMultiple(double x, double step) {
  double whole;
  if (!WholeStepsIn(x, step, whole)) return whole;
  return x >= 0 ? (whole + 1) * step : whole * step;
}

double RoundDownToMultiple(double x, double step) {
  double whole;
  if (!WholeStepsIn(x, step, whole)) return whole;
  return x < 0 ? (whole - 1) * step : whole * step;
}

double RoundHalfUp(double x) {
  if (IsMissing(x)) return x;
  const double whole = std::trunc(x);
  return x - whole >= 0.5 ? whole + 1 : whole;
}

bool IsNearlyZero(double x) { return std::fabs(x) < 1e-14; }

bool IsNearlyZero(double x, double scale) {
  const double magnitude = std::fabs(x);
  return magnitude <= 0x1p-53 * std::fabs(scale) && magnitude < HUGE_VAL;
}

double SpreadScale(double mean, double sd, double count) {
  // IsNearlyZero compares with 2^-53 of the scale: 20 x 2^-53 is 10 epsilon. A scale beyond
  // the largest double is taken as the largest, so that the spread of values near it is
  // still judged (an infinite scale would call every spread zero).
  const double scale = 20 * std::sqrt(count) * (std::fabs(mean) + std::fabs(sd));
  return scale > DBL_MAX ? DBL_MAX : scale;  // a missing scale stays missing
}

int ScaleExponentAbove(double largest) {
  if (largest == 0 || IsMissing(largest)) return 0;
  return std::clamp(std::ilogb(largest) + 1, -1021, 1023);
}

double FromScaled(double scaled, int exponent) {
  const double value = std::ldexp(scaled, exponent);
  if (IsMissing(value) || (std::fabs(value) < DBL_MIN && scaled != 0)) return theMissingValue;
  return value;
}

double RoundedDifference(double a, double b) {
  if (IsMissing(a) || IsMissing(b)) return theMissingValue;
  const double d = a - b;
  if (d == 0) return 0;
  if (IsMissing(d))  // two finite operands of opposite sign whose difference overflows
    return d;
  // The digits that survive the cancellation are measured against the larger magnitude.
  const double r = std::max(std::fabs(a), std::fabs(b)) / std::fabs(d);
  int digits = 1;
  if (r != 0) digits = 14 - static_cast<int>(std::trunc(std::log10(r)));
  digits = std::clamp(digits, 1, 17);
  return PrintAndReadBack(d, digits);
}

double LogFactorial(int n) {
  // ln 0! ... ln 6!, rounded to eleven decimals (ln 720 = 6.579251212010...).
  static const double table[7] = {0, 0, 0.69314718056, 1.79175946923, 3.17805383035, 4.78749174278, 6.57925121201};
  if (n < 0) return HUGE_VAL;
  if (n < 7) return table[n];
  // Stirling's series for ln Gamma(n + 1) through the a^-7 term.
  const double a = static_cast<double>(n) + 1;
  const double r = 1 / (a * a);
  return (a - 0.5) * std::log(a) - a + (420 - 14 * r + 4 * r * r - 3 * r * r * r) / (5040 * a) + 0.918938533205;
}

double BinomialCoefficient(int n, int k) {
  if (n == 0 && k == 0) return 1;
  if (k < 0 || k > n) return 0;
  return RoundHalfUp(std::exp(LogFactorial(n) - LogFactorial(k) - LogFactorial(n - k)));
}
