// The install folder the user gives: only a full path with a drive is taken.
#pragma once

#include <string>

// The installer's own message for a folder it refuses.
extern const char* const kFolderRefusedText;

// True for "X:\..." (a drive letter, a colon and a backslash, and a folder name after it).
// An empty folder would copy nothing yet register the add-in; a relative one would land
// wherever the current folder happens to be.
bool IsUsableInstallFolder(const std::string& folder);

// Shows the installer's message when the folder is refused; answers whether it is usable.
bool CheckInstallFolder(const std::string& folder);
