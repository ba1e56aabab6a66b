#include "formula.h"

namespace simexcel {

Value EvaluateCellFormula(const Sheet&, int32_t, int32_t, const std::string&) { return Value::Error(xlerrName); }

}  // namespace simexcel
