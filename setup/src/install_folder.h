// The install folder the user gives: only a full path with a drive is taken, in its full
// form, and only when every path the install makes from it fits.
#pragma once

#include <string>

// The installer's own message for a folder it refuses.
extern const char* const kFolderRefusedText;

// The installer's message for a folder too long for the package's paths.
std::string FolderTooLongText(const std::string& folder);

// True for "X:\..." (a drive letter, a colon and a backslash, and a folder name after it).
// An empty folder would copy nothing yet register the add-in; a relative one would land
// wherever the current folder happens to be.
bool IsUsableInstallFolder(const std::string& folder);

// Shows the installer's message when the folder is refused and answers whether it is
// usable. A usable folder is put in its full form ("." and ".." parts resolved, no
// trailing backslash), then measured: the install's paths must fit in MAX_PATH.
bool CheckInstallFolder(std::string& folder);
