// The missing value shared by the numerics and the data model.
#pragma once

#include <bit>
#include <cstdint>

// Written wherever a value is missing: the quiet NaN with the sign bit set.
inline constexpr double theMissingValue = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000u});

// Any double whose exponent bits are all ones (every NaN and both infinities) counts as missing.
inline constexpr bool IsMissing(double x) {
  constexpr std::uint64_t exponentBits = 0x7FF0000000000000u;
  return (std::bit_cast<std::uint64_t>(x) & exponentBits) == exponentBits;
}

// A figure that is no finite number (a division by zero, a sum beyond the largest double)
// as the missing value: reported missing, never as an infinity.
inline constexpr double FiniteOrMissing(double x) { return IsMissing(x) ? theMissingValue : x; }
