// Excel number formats: the text a value shows under a format (TEXT, displayed text).
#pragma once

#include <string>
#include <string_view>

#include "simexcel/value.h"

namespace simexcel {

// The value formatted with a number format as Excel's TEXT does. Texts, bools and
// errors show as themselves (a text section "@" applies to texts); nil is "".
std::string FormatValue(const Value& v, std::string_view format);

}  // namespace simexcel
