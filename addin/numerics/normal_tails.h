// Internal helper of the exact and normality routines: a p-value of a standard normal z with each
// tail read from its own side of the distribution, so that a small upper tail keeps its digits
// (1 - Phi(z) would lose them).
#pragma once

#include <algorithm>
#include <cmath>

#include "numerics/distributions.h"
#include "numerics/missing.h"

// tails 1: Phi(z); tails 2: Phi(-z); otherwise min(1, 2 min(Phi(z), Phi(-z))). A z that is not a
// number gives the missing value; infinite z gives 0 or 1.
inline double StandardNormalTail(double z, int tails)
{
    if (std::isnan(z))
        return theMissingValue;
    const double lower = std::isinf(z) ? (z > 0 ? 1.0 : 0.0) : NormalP(z, 0.0, 1.0, LowerTail);
    const double upper = std::isinf(z) ? (z > 0 ? 0.0 : 1.0) : NormalP(-z, 0.0, 1.0, LowerTail);
    double p;
    if (tails == LowerTail)
        p = lower;
    else if (tails == UpperTail)
        p = upper;
    else
        p = std::min(1.0, 2.0 * std::min(lower, upper));
    return IsMissing(p) ? theMissingValue : p;
}
