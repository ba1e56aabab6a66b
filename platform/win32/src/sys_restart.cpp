// A restart of the machine: the file moves that waited for it are done.
#include <fstream>
#include <sstream>

#include "sys_paths.h"
#include "win_files.h"
#include "win_testing_system.h"

namespace qvwin {

void RestartMachine() {
  // Windows NT: the moves MoveFileEx recorded (in this process) with MOVEFILE_DELAY_UNTIL_REBOOT.
  for (const DelayedMove& move : DelayedMoves()) {
    if (move.target.empty())
      DeleteFileA(move.source.c_str());
    else
      MoveFileExA(move.source.c_str(), move.target.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  // Windows 95: the [Rename] section of WININIT.INI, "target=source" or "NUL=source" (a
  // deletion), done in order; the file is then removed.
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string wininit = std::string(windows) + "\\WININIT.INI", host;
  if (!HostPath(wininit, &host)) return;
  std::ifstream in(host, std::ios::binary);
  if (!in) return;
  std::string line;
  bool inRename = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inRename = qvsys::EqualNoCase(line, "[Rename]");
      continue;
    }
    size_t eq = line.find('=');
    if (!inRename || eq == std::string::npos) continue;
    std::string target = line.substr(0, eq), source = line.substr(eq + 1);
    if (qvsys::EqualNoCase(target, "NUL"))
      DeleteFileA(source.c_str());
    else if (DeleteFileA(target.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
      MoveFileA(source.c_str(), target.c_str());  // MoveFileEx is not there on Windows 95
  }
  in.close();
  DeleteFileA(wininit.c_str());
}

}  // namespace qvwin
