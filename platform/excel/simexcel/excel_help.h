// The help viewer in the simexcel program: WinHelp calls of the add-ins open help
// windows, and scripts use them as the user does:
//   help print                  the open help windows (qvwin::DescribeHelpWindows)
//   help press WINDOW LABEL     a button or hotspot of the topic the window shows
//   help click WINDOW           the check box in the window's embedded window
//   help close WINDOW           the window's close box
#pragma once

#include <ostream>

#include "simexcel/shell.h"

namespace simexcel::help {

void AddHelpCommands(shell::ScriptRunner& runner, std::ostream& out);

}  // namespace simexcel::help
