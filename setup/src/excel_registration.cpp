// Excel's start-up list ("OPEN", "OPEN1", ...; also read as "OPEN 1", ..., as earlier
// versions of the add-in wrote it) and Add-in Manager list under HKEY_CURRENT_USER, for
// every Excel version the INF's registration section names.
#include "excel_registration.h"

#include <cstdio>
#include <vector>

#include "file_names.h"
#include "inf_access.h"
#include "setup_globals.h"

namespace {

// The whole value, whatever its length; false when there is none.
bool ReadValue(HKEY key, const char* name, std::string* text) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  std::vector<char> buffer(size + 1, '\0');
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    return false;
  buffer[size] = '\0';
  *text = buffer.data();
  return true;
}

void WriteString(HKEY key, const char* name, const std::string& text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}

// Excel makes its settings keys "Microsoft Excel" and "Add-in Manager" at its first
// start: whether any version the section names has made them.
bool ExcelHasStarted(const std::string& section) {
  for (DWORD line = 0;; ++line) {
    std::string settingsKey = theInf.GetField(section.c_str(), line, 1);
    if (settingsKey.empty()) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (settingsKey + "\\Microsoft Excel").c_str(), 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
}

// Makes the settings keys of every version the section names, as Excel's first start
// would: which version is installed cannot be told before it has started.
void MakeExcelKeys(const std::string& section) {
  for (DWORD line = 0;; ++line) {
    std::string settingsKey = theInf.GetField(section.c_str(), line, 1);
    if (settingsKey.empty()) return;
    for (const char* list : {"\\Microsoft Excel", "\\Add-in Manager"}) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, (settingsKey + list).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    }
  }
}

}  // namespace

const char* OpenValueName(int index) {
  static char name[16];
  if (index == 0) return "OPEN";
  std::snprintf(name, sizeof name, "OPEN%d", index);
  return name;
}

bool UpdateExcelOpenList(const std::string& keyName, const std::string& upperPath, bool add) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  std::vector<std::string> kept, namesRead;
  // The list ends at the first number under which neither spelling can be read.
  for (int k = 0;; ++k) {
    bool any = false;
    std::vector<std::string> names{OpenValueName(k)};
    if (k > 0) names.push_back("OPEN " + std::to_string(k));
    for (const std::string& name : names) {
      std::string value;
      if (!ReadValue(key, name.c_str(), &value)) continue;
      any = true;
      namesRead.push_back(name);
      value = UpperCase(value);
      if (value.find(upperPath) == std::string::npos) kept.push_back(value);
    }
    if (!any) break;
  }
  if (add) kept.push_back("/R \"" + upperPath + "\"");
  for (size_t i = 0; i < kept.size(); ++i) WriteString(key, OpenValueName(static_cast<int>(i)), kept[i]);
  // Every other name read goes: the tail left by the compaction and the other spelling.
  for (const std::string& name : namesRead) {
    bool rewritten = false;
    for (size_t i = 0; i < kept.size() && !rewritten; ++i) rewritten = name == OpenValueName(static_cast<int>(i));
    if (!rewritten) RegDeleteValueA(key, name.c_str());
  }
  RegCloseKey(key);
  return true;
}

std::set<std::string> ExcelAddInPaths(const std::string& section) {
  std::set<std::string> paths;
  for (DWORD line = 0; !section.empty(); ++line) {
    if (theInf.GetField(section.c_str(), line, 1).empty()) break;
    paths.insert(UpperCase(theInf.GetField(section.c_str(), line, 2)));
  }
  return paths;
}

bool RegisterExcelAddIns(const std::string& section, bool add, const std::set<std::string>& keep) {
  if (section.empty()) return true;
  if (add && !ExcelHasStarted(section)) MakeExcelKeys(section);
  bool asked = false, entered = false;
  for (DWORD line = 0;; ++line) {
    std::string settingsKey = theInf.GetField(section.c_str(), line, 1);
    if (settingsKey.empty()) break;
    std::string path = UpperCase(theInf.GetField(section.c_str(), line, 2));
    // An empty path is found in every value and would empty the list.
    if (path.empty() || (!add && keep.count(path) != 0)) continue;
    bool startup = add && theInf.GetIntField(section.c_str(), line, 3) != 0;
    bool listed = UpdateExcelOpenList(settingsKey + "\\Microsoft Excel", path, startup);
    asked = asked || startup;
    entered = entered || (startup && listed);
    HKEY manager = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (settingsKey + "\\Add-in Manager").c_str(), 0, KEY_ALL_ACCESS, &manager) !=
        ERROR_SUCCESS)
      continue;
    if (add)
      RegSetValueExA(manager, path.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    else
      RegDeleteValueA(manager, path.c_str());
    RegCloseKey(manager);
  }
  return !asked || entered;
}
