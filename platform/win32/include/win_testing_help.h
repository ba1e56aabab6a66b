// Host and test interface of the help viewer stand-in (sys_helpviewer.cpp): the viewer
// acts on WinHelp calls once started, and offers what a user does in its windows.
// The help file format is described in platform/win32/README.md ("The help viewer").
// Not part of the Windows API.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win_types.h"

namespace qvwin {

// Makes the viewer WinHelp's handler (replacing any other); WinHelp calls stay recorded.
void StartHelpViewer();
// Closes every help window (freeing the libraries) and stops handling WinHelp calls.
void StopHelpViewer();

struct HelpWindowState {
  std::string file;  // the help file's Windows path as the call gave it
  std::string name;  // the window's name in the file
  HWND window = nullptr;
  int32_t context = 0;      // the topic shown
  std::string title;        // its title
  HWND embedded = nullptr;  // the topic's embedded window, null when it has none
};
// The open help windows, oldest first.
std::vector<HelpWindowState> HelpWindows();

// What the user sees, one line each: the window (name, caption, place, file), its topic,
// the topic's texts, buttons, hotspots and embedded window (with the state of its check
// box when it holds one). Described in README.md.
std::string DescribeHelpWindows();

// The user presses a button or hotspot of the topic shown in the window named `window`
// (the most recent one of that name). False with a reason when there is no such window
// or label.
bool PressHelpButton(const std::string& window, const std::string& label, std::string* error);
// The user clicks the check box inside the window's embedded window.
bool ClickHelpBox(const std::string& window, std::string* error);
// The user closes the window with its close box.
bool CloseHelpWindow(const std::string& window, std::string* error);

// Why the viewer refused its last call ("" when it did not): an unreadable help file (with
// its line), an unknown context, a library that does not load, macros nested too deep.
std::string HelpViewerProblem();

}  // namespace qvwin
