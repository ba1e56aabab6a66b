// The installer's command line and the clean-up pass of its temporary copy.
#include "command_line.h"

#include "file_names.h"
#include "windows.h"

void SetupCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last) {
  if (!flag && param != nullptr && !m_strFileName.empty()) {
    if (cleanupFolder.empty()) cleanupFolder = param;
    return;
  }
  if (!flag) return CCommandLineInfo::ParseParam(param, flag, last);
  std::string name = param != nullptr ? param : "";
  if (name == "U" || name == "u") uninstall = true;
  if (name == "C" || name == "c") cleanup = true;
}

void RunCleanupPass(const std::string& path, const std::string& top) {
  // While the ending uninstall run still holds the file it cannot be deleted; any other
  // failure (the file is gone already) ends the retries. A bound keeps a file that stays
  // in use from holding this pass forever (a minute of 10 ms steps).
  for (int tries = 0; tries < 6000 && !DeleteFileA(path.c_str()); ++tries) {
    DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
    Sleep(10);
  }
  // Only folders the install made: never a parent it found (C:\Program Files, say). No
  // install makes a drive's root or a folder of the system's, so such a bound removes none.
  // Folders are known as the rest of the setup knows them: one folder however it is
  // reached, C:\ through a SUBST drive included.
  FileIdentity identity;
  if (top.empty() || IsSystemFolder(top) || !identity.IsInFolder(FolderOf(path), top)) return;
  std::string folder = path;
  for (size_t cut = folder.find_last_of('\\'); cut != std::string::npos && cut >= 4;
       cut = folder.find_last_of('\\')) {
    folder.resize(cut);
    if (!identity.IsInFolder(folder, top) || IsSystemFolder(folder) || !RemoveDirectoryA(folder.c_str())) break;
    SHChangeNotify(SHCNE_RMDIR, SHCNF_PATH, folder.c_str(), nullptr);
  }
}
