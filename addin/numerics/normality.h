// P-values of the tests of normality: D'Agostino's skewness test, the Anscombe-Glynn kurtosis
// test, the Lilliefors and Anderson-Darling tests through Stephens' modified statistics, and the
// Shapiro-Wilk test after Royston (AS R94), whose coefficients and W are computed here too. The
// other statistics are formed by the caller from the sorted sample.
//
// Missing arguments give the missing value. Tails codes as in distributions.h.
#pragma once

#include <cstdint>

#include "foundation/dynarray.h"

// D'Agostino's test of skewness for sqrt(b1) = m3 / m2^(3/2); missing when n < 8.
double SkewnessP(double sqrtB1, double n, int tails);

// Anscombe and Glynn's test of kurtosis for b2 = m4 / m2^2 (not reduced by 3); missing when
// n < 20, and when the transformation's cube root has a negative base.
double KurtosisP(double b2, double n, int tails);

// Lilliefors p-value of the modified Kolmogorov-Smirnov statistic
// D* = D (sqrt(n) - 0.01 + 0.85 / sqrt(n)), interpolated in Stephens' points from 0.15 down to
// 0.01: +infinity stands for "above 0.15" (D* < 0.775), -infinity for "below 0.01" (D* > 1.035).
double LillieforsP(double dStar);

// Anderson-Darling p-value of A* = A^2 (1 + 0.75/n + 2.25/n^2) by D'Agostino and Stephens'
// formulas, kept within [0, 1]: from A* = 10 on it is the fixed smallest value 3.7e-24, where the
// formula of the upper piece stops being a tail probability.
double AndersonDarlingP(double aStar);

// The smallest p-value reported for a large Anderson-Darling statistic.
inline constexpr double kAndersonDarlingSmallestP = 3.7e-24;

// AS R94 coefficients for a sample of n (3 or more): ceil(n/2) weights of x(n+1-i) - x(i),
// i = 1 .. ceil(n/2); the middle entry of an odd n is 0. For a missing n or n < 3 the vector is
// emptied.
void ShapiroWilkCoefficients(CDynArrayOf<double>& coefficients, double n);

// Shapiro-Wilk's W of the sorted sample x[0] <= ... <= x[n - 1] with the coefficients a of
// ShapiroWilkCoefficients: (sum a_i (x(n+1-i) - x(i)))^2 / sum (x - mean)^2. W depends neither on
// the values' location nor on their unit, and is formed on them scaled by the power of two above
// the largest |value| and centred on the middle one, so that no square overflows or underflows and
// an offset (values of 1e9 spread by 1e-4) cancels exactly before anything is summed. Missing for
// n < 3, for a missing or infinite value and for values that do not spread.
double ShapiroWilkW(const double* sorted, int32_t n);

// AS R94 p-value of the Shapiro-Wilk W for a sample of n (3 or more; missing below). For n from 4
// to 11 a W so small that ln(1 - W) reaches the bound gamma gives 1e-20.
double ShapiroWilkP(double w, double n);
