// The machine folder and the mapping between Windows paths and paths of this machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace qvsys {

// The drive letter that stands for the root of this machine's file system.
inline constexpr char kHostDrive = 'R';

// The machine folder (absolute, no trailing slash), set up on first use.
std::string MachineFolder();
// Counts changes of the machine folder, so that caches of it can tell they are stale.
uint64_t MachineGeneration();

// Windows-1252 upper case of one byte, as Windows compares file and key names.
unsigned char FoldCase(unsigned char c);
bool EqualNoCase(std::string_view a, std::string_view b);
// Orders names as Windows lists them: by their upper-case forms.
bool LessNoCase(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view s);

// A Windows path made absolute and split: drive letter (upper case) and components
// ("." and ".." resolved, trailing dots and blanks of a component dropped). False with a
// Windows error code for an unusable path.
struct WindowsPath {
  char drive = 'C';
  std::vector<std::string> parts;
  std::string Text() const;  // "C:\A\B", "C:\" for the root
};
bool ParseWindowsPath(std::string_view path, WindowsPath* out, DWORD* error);
// The same, with '*' and '?' allowed (a search pattern).
bool ParsePattern(std::string_view path, WindowsPath* out, DWORD* error);

// The host path of a Windows path. Each existing component is matched without regard
// to case (then by its short alias); missing components are kept as written.
bool HostPathOf(std::string_view windowsPath, std::string* host, DWORD* error);
std::string HostPathOf(const WindowsPath& path);
// The Windows form of a host path (absolute or relative to the working folder).
std::string WindowsPathOf(std::string_view hostPath);

// The current folder as a Windows path (no trailing backslash except at a root).
std::string CurrentFolder();
void SetCurrentFolder(const std::string& windowsPath);

// The 8.3 alias of a long name among the entries of a host folder; the name itself when
// it is a valid short name already. Lists the folder: a caller that needs the aliases of
// many entries lists it once and takes ShortNamesAmong.
std::string ShortNameIn(const std::string& hostFolder, const std::string& name);
// The entries of a host folder without "." and "..", in the order of their upper-case
// names (then their own); one listing of the folder.
std::vector<std::string> FolderEntries(const std::string& hostFolder);
// The aliases of a folder's entries as FolderEntries gives them, one for each, in one pass.
std::vector<std::string> ShortNamesAmong(const std::vector<std::string>& entries);

// errno -> Windows error; `missingIsPath` answers ERROR_PATH_NOT_FOUND for ENOENT.
DWORD ErrorFromErrno(int err, bool missingIsPath = false);
// For a failing host path: ERROR_FILE_NOT_FOUND when its folder exists, else
// ERROR_PATH_NOT_FOUND.
DWORD MissingError(const std::string& hostPath);

}  // namespace qvsys
