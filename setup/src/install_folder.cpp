// Checking the install folder before anything is installed.
#include "install_folder.h"

#include <cctype>

#include "windows.h"

const char* const kFolderRefusedText =
    "Please enter the full path of the folder to install into, beginning with a drive letter, "
    "for example C:\\Program Files\\Quorvex.";

bool IsUsableInstallFolder(const std::string& folder) {
  if (folder.size() < 4 || !std::isalpha(static_cast<unsigned char>(folder[0])) || folder[1] != ':' ||
      folder[2] != '\\')
    return false;
  for (char c : folder.substr(3))
    if (c != '\\' && c != ' ' && c != '.') return true;
  return false;
}

bool CheckInstallFolder(const std::string& folder) {
  if (IsUsableInstallFolder(folder)) return true;
  MessageBoxA(GetActiveWindow(), kFolderRefusedText, nullptr, MB_OK | MB_ICONEXCLAMATION);
  return false;
}
