// Macro texts: the "NAME(arguments)" texts that menu commands, toolbar buttons and
// sheet hooks carry, and that the host runs by calling the registered procedure
// that NAME stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simexcel/value.h"

namespace simexcel::shell {

struct MacroCall {
  std::string name;
  std::vector<Value> arguments;  // numbers, texts, bools, errors; Missing where left out
};

// Parses `text`: an optional leading "=", a name (letters, digits, ".", "_", "\"),
// and optionally an argument list in parentheses whose arguments are constants:
// numbers, double-quoted texts ("" stands for one quote), TRUE, FALSE, an error
// value such as #N/A, or nothing (a missing argument). Answers false with a reason
// in `error` when the text is not of that form.
bool ParseMacroText(std::string_view text, MacroCall& call, std::string& error);

}  // namespace simexcel::shell
