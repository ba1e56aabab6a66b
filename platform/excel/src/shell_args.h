// Reading the arguments of the shell's C API calls the way Excel's macro functions
// read them: numbers from numbers and 16-bit integers, logical values from bools and
// numbers.
#pragma once

#include <cmath>
#include <string>

#include "simexcel/value.h"

namespace simexcel::shell {

inline bool AsNumber(const Value& v, double& number) {
  if (v.IsNumber()) {
    number = v.num();
    return std::isfinite(number);
  }
  if (v.type() == ValueType::Int) {
    number = v.integer();
    return true;
  }
  return false;
}

// A whole number within +-1e9.
inline bool AsWhole(const Value& v, int& n) {
  double number;
  if (!AsNumber(v, number) || number != std::trunc(number) || std::fabs(number) > 1e9) return false;
  n = static_cast<int>(number);
  return true;
}

inline bool AsFlag(const Value& v, bool& on) {
  if (v.IsBool()) {
    on = v.boolean();
    return true;
  }
  double number;
  if (!AsNumber(v, number)) return false;
  on = number != 0;
  return true;
}

// Missing or nil: the argument was left out.
inline bool Omitted(const Value& v) { return v.IsMissing() || v.IsNil(); }

// A name or a position of a menu, command or toolbar button.
inline bool IsNameOrPosition(const Value& v) {
  double n;
  return v.IsText() || AsNumber(v, n);
}

}  // namespace simexcel::shell
