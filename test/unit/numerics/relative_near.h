// The comparison of a computed value with a reference to a relative tolerance, shared by the
// numerics tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Whether actual lies within tolerance x |expected| of expected (a reference of 0 is compared to
// within 1e-300 x tolerance). A failure names both values and the relative error, so that the
// caller's EXPECT_TRUE reports its own line.
inline ::testing::AssertionResult RelativelyNear(double expected, double actual, double tolerance) {
  const double allowed = tolerance * std::max(std::fabs(expected), 1e-300);
  if (std::fabs(actual - expected) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual << " (relative error "
                                       << std::fabs(actual - expected) / std::max(std::fabs(expected), 1e-300)
                                       << ", allowed " << tolerance << ")";
}
