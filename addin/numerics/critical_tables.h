// Built-in critical values for the error protections of the ANOVA contrasts: Dunnett's two-sided
// values for comparing each treatment with one control, and the upper percentage points of the
// studentized range for Tukey's procedure, each for alpha 0.05 and 0.01.
//
// alpha is 1 - level x 0.01 for a level of 95 or 99 held as a float, so only close to 0.05 or
// 0.01: the nearer of the two tables is used. Degrees of freedom from 21 to 120 are interpolated
// linearly between the tabulated rows; above 120 the infinity row holds. A missing alpha, a df
// below the first row (Dunnett 5, studentized range 1) or a k outside the table's columns
// (Dunnett 2 .. 10 groups, studentized range 2 .. 20 means) gives the missing value.
#pragma once

#include <cstdint>

// Dunnett's critical value for k - 1 treatments compared with one control (k groups in all).
double DunnettCritical(double alpha, int32_t k, uint32_t df);

// q(k, df), the upper alpha point of the studentized range of k means; Tukey's multiplier is
// q / sqrt(2).
double StudentizedRangeCritical(double alpha, int32_t k, uint32_t df);
