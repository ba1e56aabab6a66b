// Checking the install folder before anything is installed.
#include "install_folder.h"

#include <cctype>

#include "inf_access.h"
#include "windows.h"

// Shown for every folder that IsUsableInstallFolder refuses. That holds both for the folder as
// typed and for its full form.
const char* const kFolderRefusedText =
    "Please enter the full path of the folder to install into, beginning with a drive letter, "
    "for example C:\\Program Files\\Quorvex.";

std::string FolderTooLongText(const std::string& folder) {
  return "The folder " + folder +
         " is too long: the paths of Quorvex's files in it would be longer than Windows allows. "
         "Please choose a folder with a shorter path.";
}

bool IsUsableInstallFolder(const std::string& folder) {
  if (folder.size() < 4 || !std::isalpha(static_cast<unsigned char>(folder[0])) || folder[1] != ':' ||
      folder[2] != '\\')
    return false;
  for (char c : folder.substr(3))
    if (c != '\\' && c != ' ' && c != '.') return true;
  return false;
}

bool CheckInstallFolder(std::string& folder) {
  char full[MAX_PATH];
  DWORD length = 0;
  if (IsUsableInstallFolder(folder)) {
    // A result of MAX_PATH or more leaves folder as typed, and the length test below then reports
    // it as too long.
    length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    if (length > 0 && length < sizeof full) {
      // Trailing backslashes are removed, except the one in "C:\". A bare root is then refused by
      // the check below.
      folder = full;
      while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    }
  }
  // The full form is checked again: C:\Q\.. stands for the drive's root.
  if (!IsUsableInstallFolder(folder)) {
    MessageBoxA(GetActiveWindow(), kFolderRefusedText, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // InstallPathsFit is given the INF key "InstallFull" and receives only the full form.
  if (length >= sizeof full || !InstallPathsFit("InstallFull", folder)) {
    MessageBoxA(GetActiveWindow(), FolderTooLongText(folder).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}
