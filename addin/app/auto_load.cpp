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

// "OPEN", then "OPEN1", "OPEN2", ...: the start-up names as Excel and the installer write
// them, and as the add-in writes them.
CStr OpenName(int32_t index) { return index == 0 ? CStr("OPEN") : CStr::Format("OPEN%d", index); }

// Earlier versions of the add-in wrote "OPEN 1", "OPEN 2", ...; Excel reads both, so
// both are read, "OPEN1" before "OPEN 1".
std::vector<CStr> OpenNamesRead(int32_t index) {
  if (index == 0) return {CStr("OPEN")};
  return {OpenName(index), CStr::Format("OPEN %d", index)};
}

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
  std::vector<CStr> namesRead;  // every name that held an entry, in either spelling
  int32_t found = -1;           // where the entry with the full path stands after tidying
  // The list ends at the first number under which neither spelling holds an entry.
  for (int32_t index = 0;; ++index) {
    bool any = false;
    for (const CStr& name : OpenNamesRead(index)) {
      CStr value = excel.ReadString(kStartupList, name, "");
      if (value.IsEmpty()) continue;
      any = true;
      namesRead.push_back(name);
      if (!removeMode && ContainsNoCase(value, path)) {
        if (found < 0) found = static_cast<int32_t>(kept.size());
        kept.push_back(value);
      } else if (!ContainsNoCase(value, fileName)) {
        kept.push_back(value);
      }
      // else: this add-in from another folder, or any entry of it in remove mode: dropped.
    }
    if (!any) break;
  }
  // The entries that stay close up under consecutive names in one spelling, and every
  // other name read goes, so that no deleted entry is left behind a shorter list.
  const int32_t count = static_cast<int32_t>(kept.size());
  for (int32_t i = 0; i < count; ++i) excel.WriteString(kStartupList, OpenName(i), kept[static_cast<size_t>(i)]);
  for (const CStr& name : namesRead) {
    bool rewritten = false;
    for (int32_t i = 0; i < count && !rewritten; ++i) rewritten = name == OpenName(i);
    if (!rewritten) excel.DeleteValue(kStartupList, name);
  }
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
