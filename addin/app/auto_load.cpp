// Excel's auto-load list: the add-in's entry among the add-ins Excel starts.
#include <vector>

#include "app/xll_application.h"
#include "xll/settings.h"

namespace {

constexpr uint32_t kExcelSettingsAccess = 0x2001F;  // KEY_READ | KEY_WRITE
constexpr const char* kStartupList = "Microsoft Excel";
constexpr const char* kAddinManager = "Add-in Manager";

// Excel's settings for its version: Excel 7's own key, the Excel 8 key for any other.
SettingsStore ExcelSettings(int32_t version) {
  return SettingsStore(version == 7 ? "SOFTWARE\\Microsoft\\Excel\\7.0" : "SOFTWARE\\Microsoft\\Office\\8.0\\Excel",
                       HKEY_CURRENT_USER, kExcelSettingsAccess);
}

// "OPEN", then "OPEN 1", "OPEN 2", ...: the add-in's own form of the start-up names.
CStr OpenName(int32_t index) { return index == 0 ? CStr("OPEN") : CStr::Format("OPEN %d", index); }

// A Windows-1252 character in upper case, as Windows compares file names.
unsigned char UpperCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

// Whether `part` occurs anywhere in `text`, letters compared without regard to case:
// the installer writes paths in upper case, and Excel may name the add-in otherwise.
bool ContainsNoCase(const char* text, const char* part) {
  if (!*part) return true;
  for (; *text; ++text) {
    const char* t = text;
    const char* p = part;
    while (*t && *p && UpperCase(static_cast<unsigned char>(*t)) == UpperCase(static_cast<unsigned char>(*p))) {
      ++t;
      ++p;
    }
    if (!*p) return true;
  }
  return false;
}

}  // namespace

bool XLL::ScanOpenList(bool removeMode, CStr* slotName) {
  const SettingsStore excel = ExcelSettings(GetExcelVersion());
  const CStr path = GetLibraryPath();
  const CStr fileName = GetLibraryFileName();
  std::vector<CStr> kept;
  int32_t listed = 0;
  int32_t found = -1;  // where the entry with the full path stands after tidying
  for (;; ++listed) {
    CStr value = excel.ReadString(kStartupList, OpenName(listed), "");
    if (value.IsEmpty()) break;
    if (!removeMode && ContainsNoCase(value, path)) {
      if (found < 0) found = static_cast<int32_t>(kept.size());
      kept.push_back(value);
    } else if (!ContainsNoCase(value, fileName)) {
      kept.push_back(value);
    }
    // else: this add-in from another folder, or any entry of it in remove mode: dropped.
  }
  // The entries that stay close up under consecutive names, and the names beyond them
  // go, so that no deleted entry is left behind a shorter list.
  const int32_t count = static_cast<int32_t>(kept.size());
  for (int32_t i = 0; i < count; ++i) excel.WriteString(kStartupList, OpenName(i), kept[static_cast<size_t>(i)]);
  for (int32_t i = count; i < listed; ++i) excel.DeleteValue(kStartupList, OpenName(i));
  if (slotName) *slotName = OpenName(found >= 0 ? found : count);
  return found >= 0;
}

bool XLL::IsAutoLoad() { return ScanOpenList(false, nullptr); }

void XLL::SetAutoLoad(bool on) {
  CStr slot;
  ScanOpenList(true, &slot);
  const SettingsStore excel = ExcelSettings(GetExcelVersion());
  const CStr path = GetLibraryPath();
  if (on) excel.WriteString(kStartupList, slot, "/R \"" + path + "\"");
  excel.WriteString(kAddinManager, path, "");
}
