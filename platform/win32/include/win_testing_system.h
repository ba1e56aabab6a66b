// Host and test interface of the system half of the headless Windows stand-in: the
// machine folder and its paths, the records of calls that reach other programs, and
// the answers that tests set. Not part of the Windows API; hosts (the simulated Excel,
// the installer's tests) and tests include it beside windows.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace qvwin {

// ---- machine folder and paths --------------------------------------------------

// The machine folder: QUORVEX_MACHINE_DIR, else <build folder>/machine (the folder
// above the bin folder that holds libqvwin32). Set up on first use with C:\WINDOWS,
// C:\WINDOWS\SYSTEM, C:\WINDOWS\FONTS, C:\WINDOWS\TEMP and C:\Program Files.
std::string MachineFolder();
// Switches to another machine folder (empty: the default again) and sets it up; the
// registry is read afresh from there. For tests: each uses a folder of its own.
void SetMachineFolder(const std::string& folder);

// The host path of a Windows path (without regard to case; missing components keep
// their spelling). False for a path that names nothing usable (a network path, bad
// characters).
bool HostPath(std::string_view windowsPath, std::string* hostPath);
// The Windows path of a host path: "C:\..." inside the machine folder's drive C
// (likewise other letters), "R:\..." for any other path of this machine.
std::string WindowsPath(std::string_view hostPath);
// How many times a folder's entries were listed since the program started (a search,
// a path matched by a short alias): what a listing costs is the number of its entries.
uint64_t FolderListingCount();

// ---- help viewer ---------------------------------------------------------------

struct WinHelpCall {
  HWND window = nullptr;
  std::string path;        // as given, suffix included
  std::string file;        // before '>'
  std::string helpWindow;  // after '>', empty without a suffix
  uint32_t command = 0;
  uint64_t data = 0;  // dwData as a number (context number...)
  std::string text;   // HELP_COMMAND, HELP_KEY, HELP_PARTIALKEY: the text dwData points to
  std::vector<std::pair<uint32_t, uint32_t>> ids;  // HELP_CONTEXTMENU, HELP_WM_HELP: the pairs
  bool answered = true;                            // what WinHelp answered
};
std::vector<WinHelpCall> WinHelpCalls();
// Makes WinHelp answer FALSE (true) or TRUE (false) from now on.
void SetWinHelpFails(bool fails);
// A help viewer that wants to act on WinHelp calls; answers the BOOL for the call.
// Null: none. The call is recorded either way.
void SetWinHelpHandler(std::function<bool(const WinHelpCall&)> handler);

// ---- shell, processes, fonts ---------------------------------------------------

struct ShellExecuteCall {
  HWND window = nullptr;
  std::string operation, file, parameters, directory;  // empty for null pointers
  int32_t show = 0;
};
std::vector<ShellExecuteCall> ShellExecuteCalls();
void SetShellExecuteResult(intptr_t result);  // default 42

struct WinExecCall {
  std::string commandLine;
  uint32_t show = 0;
};
std::vector<WinExecCall> WinExecCalls();
void SetWinExecResult(uint32_t result);  // default 33

struct CreateProcessCall {
  std::string application, commandLine, currentDirectory;  // empty for null pointers
  bool inheritHandles = false;
  uint32_t creationFlags = 0;
  uint32_t showWindow = 0;  // STARTUPINFO.wShowWindow when STARTF_USESHOWWINDOW, else 0
};
std::vector<CreateProcessCall> CreateProcessCalls();
// Makes CreateProcess fail with `error` (0: succeed again).
void SetCreateProcessError(uint32_t error);

struct FontResourceCall {
  bool add = true;   // AddFontResource, else RemoveFontResource
  std::string file;  // as given
  int32_t answer = 0;
};
std::vector<FontResourceCall> FontResourceCalls();
// The font files now in the font table, as their Windows paths.
std::vector<std::string> FontTable();

// Forgets every record above (not the answers that were set).
void ClearSystemRecords();

// ---- answers -------------------------------------------------------------------

// GetSystemMetrics(index) answers value from now on.
void SetSystemMetric(int index, int value);
// Screen size, with the full-screen client area, maximised size and work area derived.
void SetScreenSize(int width, int height);
// Restores every answer of this header to its default (Windows 95 4.0.950, 1024 x 768,
// help and processes succeed).
void ResetSystemAnswers();

struct VersionAnswer {
  uint32_t major = 4, minor = 0, build = 950;
  uint32_t platform = 1;  // VER_PLATFORM_WIN32_WINDOWS
  std::string servicePack;
};
void SetVersion(const VersionAnswer& version);

// Renames and deletions that MoveFileEx put off until the next start, in order (target
// empty for a deletion); both as Windows paths.
struct DelayedMove {
  std::string source, target;
};
std::vector<DelayedMove> DelayedMoves();

// A restart: does the delayed moves recorded in this process and the [Rename] section of
// WININIT.INI (then removes that file).
void RestartMachine();

}  // namespace qvwin
