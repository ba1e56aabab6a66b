#include "numfmt.h"

#include "text_util.h"

namespace simexcel {

std::string FormatValue(const Value& v, std::string_view) {
  switch (v.type()) {
    case ValueType::Num:
      return FormatNumberExact(v.num());
    case ValueType::Str:
      return v.str();
    case ValueType::Bool:
      return v.boolean() ? "TRUE" : "FALSE";
    case ValueType::Err:
      return ErrorText(v.error());
    default:
      return std::string();
  }
}

}  // namespace simexcel
