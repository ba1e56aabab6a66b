// Internal helpers of the distribution layer, the exact and the normality routines: p-values with
// each tail read from its own side of the distribution, so that a small upper tail keeps its
// digits (1 - p would lose them).
#pragma once

#include <algorithm>
#include <cmath>

#include "numerics/distributions.h"
#include "numerics/missing.h"

// The p-value for the tails code from both one-sided probabilities, each computed on its own
// side: tails 1 the lower, tails 2 the upper, otherwise twice the smaller one; within [0, 1]
// (a tail summed from terms may stray past 1 by a rounding error). Missing stays missing.
inline double TailsOf(double lower, double upper, int tails) {
  double p;
  if (tails == LowerTail)
    p = lower;
  else if (tails == UpperTail)
    p = upper;
  else
    p = 2.0 * std::min(lower, upper);
  return IsMissing(p) ? theMissingValue : std::clamp(p, 0.0, 1.0);
}

// tails 1: Phi(z); tails 2: Phi(-z); otherwise min(1, 2 min(Phi(z), Phi(-z))). A z that is not a
// number gives the missing value; infinite z gives 0 or 1.
inline double StandardNormalTail(double z, int tails) {
  if (std::isnan(z)) return theMissingValue;
  const double lower = std::isinf(z) ? (z > 0 ? 1.0 : 0.0) : NormalP(z, 0.0, 1.0, LowerTail);
  const double upper = std::isinf(z) ? (z > 0 ? 0.0 : 1.0) : NormalP(-z, 0.0, 1.0, LowerTail);
  return TailsOf(lower, upper, tails);
}
