// Small text helpers of the host: case-insensitive comparison in Windows-1252, exact
// number texts in the "C" locale, and wildcard matching.
#pragma once

#include <string>
#include <string_view>

namespace simexcel {

// Upper case of one Windows-1252 byte (ASCII and the accented letters).
char UpperChar(char c);
std::string ToUpper(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Ordering without regard to case (the order NAMES lists names in).
bool LessNoCase(std::string_view a, std::string_view b);
// `*` any run of characters, `?` any one character, without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view text);
// The shortest "C"-locale text that reads back as the same double.
std::string FormatNumberExact(double v);
// Reads a whole text as a number ("C" locale, optional blanks around it); false when
// the text is not a number.
bool ParseNumber(std::string_view text, double& out);
std::string_view Trim(std::string_view s);

}  // namespace simexcel
