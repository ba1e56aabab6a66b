// A recording double of the dialog's controls for the shared exchanges: a framework window
// that implements ParameterControl and writes each call into a log.
#pragma once

#include <string>
#include <vector>

class CWnd;

namespace stats_test {

// A new control window object (no window made); an entry's field owns it.
CWnd* MakeRecordingControl();
// The calls so far: "texts <left> | <right>", "items <names> rows <n>x<h> select <i>".
std::vector<std::string>& ControlCalls();

}  // namespace stats_test
