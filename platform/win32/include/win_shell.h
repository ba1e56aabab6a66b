// Shell change notifications: recorded, for the installer's folder and menu changes.
#pragma once

#include <string>
#include <vector>

#include "win_types.h"

#define SHCNE_RMDIR 0x00000010L
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNF_PATHA 0x0001
#define SHCNF_PATH SHCNF_PATHA

// Records the event and, for SHCNF_PATH, the paths (other item forms are recorded
// without them).
void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

namespace qvwin {

struct ShellNotification {
  LONG event = 0;
  UINT flags = 0;
  std::string item1, item2;
};
std::vector<ShellNotification> ShellNotifications();
void ClearShellNotifications();

}  // namespace qvwin
