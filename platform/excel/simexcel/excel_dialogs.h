// What the simexcel program shows of Excel's windows and of a waiting dialog, and the
// script commands that need the Windows stand-in's clock: "print windows", "wait MS",
// and the text of "dialog print".
#pragma once

#include <ostream>
#include <string>

#include "simexcel/shell.h"
#include "windows.h"

namespace simexcel::windows {

// The top-level windows in z-order (children of the desktop included), one a line:
//   window CLASS "Title" at X,Y WxH [enabled|disabled] [visible|hidden]
void PrintWindows(std::ostream& out);

// A dialog as the user sees it: its caption and client size; each control (in the
// dialog's z-order, descendants after their parent) with its id, class, text,
// position in the dialog's client area and state; then every text that painting the
// dialog and its controls draws, with its position in the dialog's client area and
// its font. Described in README.md.
std::string DescribeDialog(HWND dialog);

// Adds "print windows" and "wait MS" to a runner; printed output goes to `out`.
void AddWindowCommands(shell::ScriptRunner& runner, std::ostream& out);

}  // namespace simexcel::windows
