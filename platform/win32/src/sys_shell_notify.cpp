// SHChangeNotify: recorded only (no shell watches folders here).
#include "win_shell.h"

namespace {

// One list per process, appended to in call order.
std::vector<qvwin::ShellNotification>& Records() {
  static std::vector<qvwin::ShellNotification> records;
  return records;
}

}  // namespace

void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2) {
  qvwin::ShellNotification record{wEventId, uFlags, {}, {}};
  // The low byte of the flags selects the item form. Only path items are copied as strings; any
  // other form is recorded with empty items.
  if ((uFlags & 0xFF) == SHCNF_PATHA) {
    if (dwItem1 != nullptr) record.item1 = static_cast<const char*>(dwItem1);
    if (dwItem2 != nullptr) record.item2 = static_cast<const char*>(dwItem2);
  }
  Records().push_back(record);
}

namespace qvwin {

// Returns a copy of the list.
std::vector<ShellNotification> ShellNotifications() { return Records(); }
void ClearShellNotifications() { Records().clear(); }

}  // namespace qvwin
