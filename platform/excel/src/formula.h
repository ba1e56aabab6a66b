// Formula texts: references in A1 and R1C1 form, names, constants and a little
// arithmetic; evaluation for cells, EVALUATE and names.
#pragma once

#include <string>
#include <string_view>

#include "simexcel/model.h"

namespace simexcel {

// The value of a cell's formula (references are dereferenced to values).
Value EvaluateCellFormula(const Sheet& sheet, int32_t row, int32_t col, const std::string& formula);

}  // namespace simexcel
