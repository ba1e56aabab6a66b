// The installer's globals and its error report.
#include "setup_globals.h"

#include "framework/app.h"
#include "framework/exception.h"
#include "inf_access.h"

std::string theSetupFolder;
// Nonzero for an uninstall run. Every reader tests it as a truth value.
BYTE theUninstallMode = 0;
std::string theDialogSection;
std::string theInstallFolder;
InfFile theInf;
// Set and cleared by the progress page, so SetProgressStage does nothing while it is null.
HWND theProgressWindow = nullptr;
std::string theProgramToRemove;
std::string theCleanupFolder;

void ReportLastError(const std::string& more) {
  // Read first, before any later call can replace the last error code.
  DWORD error = GetLastError();
  char text[1024] = "";
  // When the system has no text for the code, the message becomes the number alone, for example
  // "Error 5.".
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                     nullptr) == 0)
    std::snprintf(text, sizeof text, "Error %lu.", static_cast<unsigned long>(error));
  std::string message = text;
  if (!more.empty()) {
    // The system's text ends with a line break of its own.
    message.erase(message.find_last_not_of("\r\n") + 1);
    message += "\n" + more;
  }
  MessageBoxA(GetActiveWindow(), message.c_str(), nullptr, MB_OK | MB_ICONSTOP);
  ThrowUserException();
}
