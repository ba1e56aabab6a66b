// Add-ins opened through the Windows stand-in, and the script command that sends a
// window message from outside any Excel call.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace simexcel {
class Host;
}

namespace simexcel::excelwin {

// Installs LoadLibrary, GetProcAddress, FreeLibrary and GetModuleFileName as the
// shell's loader of add-in libraries, so that an add-in's DllMain runs when it is
// opened and xlGetName answers what GetModuleFileName answers; the destructor puts the
// previous loader back (libraries stay with the loader that opened them).
class WindowsLoader {
 public:
  WindowsLoader();
  ~WindowsLoader();
  WindowsLoader(const WindowsLoader&) = delete;
  WindowsLoader& operator=(const WindowsLoader&) = delete;
};

// The script command `send TITLE MESSAGE WPARAM`: sends MESSAGE (WM_TCARD, WM_USER or
// a number) with WPARAM (decimal or 0x hexadecimal) and lParam 0 to the top-level
// window of that title, as another program does, and prints
//   send "QuorvexChannel" WM_USER 1 -> 1
// False with the reason for a malformed line or a title no window has.
bool SendCommand(Host& host, const std::vector<std::string>& words, std::ostream& out, std::string& error);

}  // namespace simexcel::excelwin
