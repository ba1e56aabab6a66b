// The installer's globals (all live until the program ends) and its error report.
#pragma once

#include <string>

#include "windows.h"

class InfFile;

extern std::string theSetupFolder;    // the running program's folder, with a trailing backslash
extern BYTE theUninstallMode;         // set by /U
extern std::string theDialogSection;  // "DialogInstall" or "DialogUninstall"
extern std::string theInstallFolder;  // the folder installed into or uninstalled from
extern InfFile theInf;                // the open INF file
extern HWND theProgressWindow;        // the progress page while it exists, else null
// Set by an uninstall: this program's path when the uninstall found it among the install's
// own files (the clean-up pass then deletes it), else empty; and the outermost folder the
// install made that holds it, up to which the clean-up pass removes emptied folders
// (empty when it made none).
extern std::string theProgramToRemove;
extern std::string theCleanupFolder;

// Shows the system's text for the last error (stop icon), with `more` on the lines after it
// when given, and throws the framework's user exception, which ends the operation that failed.
[[noreturn]] void ReportLastError(const std::string& more = {});
