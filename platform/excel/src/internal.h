// Declarations shared by the host's own source files.
#pragma once

#include <functional>

#include "simexcel/value.h"

namespace simexcel {

// Fills an XLOPER from a value, taking memory for strings, area lists and arrays
// from `alloc` (zero-filled blocks).
void BuildXloper(XLOPER& x, const Value& v, const std::function<char*(size_t)>& alloc);

}  // namespace simexcel
