// Install sections: files (through a queue), INI entries and registry entries.
#include <cstdlib>
#include <cstring>

#include "setupapi_internal.h"

namespace qvsetup {

namespace {

// Only the names HKLM and HKCU are accepted, with case folded. Any other name, empty included,
// answers false and leaves *root unchanged. The comma expression stores the handle and then
// answers true.
bool RootOf(const std::string& name, HKEY* root) {
  if (EqualNoCase(name, "HKLM")) return *root = HKEY_LOCAL_MACHINE, true;
  if (EqualNoCase(name, "HKCU")) return *root = HKEY_CURRENT_USER, true;
  return false;
}

// The sections a directive of the install section names, in order.
std::vector<const InfSection*> ListsOf(const Inf& inf, const InfSection& install, const char* directive) {
  std::vector<const InfSection*> lists;
  for (const InfLine& line : install.lines) {
    // Only lines with a key count. The key is substituted before the compare, so a %string% that
    // expands to the directive name also matches.
    if (!line.hasKey || !EqualNoCase(inf.Substitute(line.fields[0]), directive)) continue;
    for (size_t f = 1; f < line.fields.size(); ++f) {
      std::string name = inf.Field(line, f);
      // Empty fields are skipped, so "AddReg = a,,b" yields the sections a and b.
      if (name.empty()) continue;
      lists.push_back(inf.Find(name));  // null for a missing one: refused by the caller
    }
  }
  return lists;
}

// An INI file path: a bare name lies in the Windows folder; a path must lie below a folder
// that a directory id names.
bool IniPathOf(const Inf& inf, const std::string& text, std::string* path) {
  // A name with no backslash, slash or colon must be a single contained component. It is stored as
  // given.
  if (text.find_first_of("\\/:") == std::string::npos) return IsContainedName(text, false) && (*path = text, true);
  std::vector<std::string> roots;
  std::string folder;
  // Ids 10 and 11 become roots only when DirectoryOf knows them.
  for (DWORD id : {10u, 11u})
    if (inf.DirectoryOf(id, &folder)) roots.push_back(folder);
  // Every id set with SetupSetDirectoryId is also a root.
  for (const auto& [id, custom] : inf.directoryIds) roots.push_back(custom);
  // Example: with root "C:\App", the text "C:\App\sub\x.ini" passes, because the prefix matches
  // with case folded, a backslash follows, and "sub\x.ini" is contained with subfolders allowed.
  // "C:\Apps\x.ini" fails because 's' follows the prefix.
  for (const std::string& root : roots)
    if (text.size() > root.size() + 1 && EqualNoCase(std::string_view(text).substr(0, root.size()), root) &&
        text[root.size()] == '\\' && IsContainedName(std::string_view(text).substr(root.size() + 1), true))
      return *path = text, true;
  return false;
}

// Deletes a key and all its subkeys depth first, and answers the result of the final
// RegDeleteKeyA. That call is still tried when the key cannot be opened.
LONG DeleteTree(HKEY root, const std::string& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    // A child whose name does not fit this buffer makes the enumeration fail, which ends the loop.
    char name[256];
    for (;;) {
      DWORD size = sizeof name;
      // Index 0 is asked for each time, because deleting that child moves the next one to index 0.
      // The loop ends when no subkey is left.
      if (RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // The loop stops on a child that cannot be deleted; retrying index 0 would otherwise repeat
      // forever.
      if (DeleteTree(key, name) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
  }
  return RegDeleteKeyA(root, subkey.c_str());
}

bool InstallRegistry(const Inf& inf, const InfSection& install) {
  // All DelReg lists are applied before any AddReg list, whatever their order in the install
  // section.
  auto delLists = ListsOf(inf, install, "DelReg"), addLists = ListsOf(inf, install, "AddReg");
  // Every line is checked before the first change.
  for (const auto* lists : {&delLists, &addLists})
    for (const InfSection* list : *lists) {
      // A missing list section is refused before any key is touched.
      if (list == nullptr) return Fail(ERROR_SECTION_NOT_FOUND);
      for (const InfLine& line : list->lines) {
        HKEY root;
        if (!RootOf(inf.Field(line, 1), &root)) return Fail(ERROR_INVALID_DATA);
        std::string sub = inf.Field(line, 2);
        if (!sub.empty() && sub[0] == '\\') return Fail(ERROR_BAD_PATHNAME);
      }
    }
  // Past the checks, every list is non-null and every root name is valid, so the RootOf results
  // below go unchecked.
  for (const InfSection* list : delLists)
    for (const InfLine& line : list->lines) {
      HKEY root;
      RootOf(inf.Field(line, 1), &root);
      std::string sub = inf.Field(line, 2);
      // More than three fields means a value name is present, so only that value is deleted; an
      // empty name targets the default value. Open and delete failures are ignored.
      if (line.fields.size() > 3) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
          std::string name = inf.Field(line, 3);
          RegDeleteValueA(key, name.empty() ? nullptr : name.c_str());
          RegCloseKey(key);
        }
      } else if (!sub.empty()) {
        DeleteTree(root, sub);
      }
    }
  for (const InfSection* list : addLists)
    for (const InfLine& line : list->lines) {
      HKEY root;
      RootOf(inf.Field(line, 1), &root);
      HKEY key = nullptr;
      // This creates or opens the key. A failure stops the install, and the lines already done
      // stay applied.
      LONG created = RegCreateKeyExA(root, inf.Field(line, 2).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                     nullptr);
      if (created != ERROR_SUCCESS) return Fail(static_cast<DWORD>(created));
      LONG written = ERROR_SUCCESS;
      // A line without a value name only makes sure the key exists.
      if (line.fields.size() > 3) {
        std::string name = inf.Field(line, 3);
        const char* valueName = name.empty() ? nullptr : name.c_str();
        // Base 0 accepts "0x10001" as well as "65537". A missing field parses as 0, which writes a
        // string.
        unsigned long flags = std::strtoul(inf.Field(line, 4).c_str(), nullptr, 0);
        bool present = RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (flags & 4) {  // FLG_ADDREG_DELVAL
          RegDeleteValueA(key, valueName);
        } else if (!((flags & 2) && present)) {  // FLG_ADDREG_NOCLOBBER keeps a value there
          std::string value = inf.Field(line, 5);
          // Bit 0 set and a high word of exactly 1 selects REG_DWORD. For example, 0x10001 and
          // 0x10003 give a number, while 1 and 0x20001 give REG_SZ.
          if ((flags & 0xFFFF0001) == 0x10001) {
            DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 0));
            // The bytes are laid out low first, so 0x12345678 is stored as 78 56 34 12.
            BYTE bytes[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                             static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)};
            written = RegSetValueExA(key, valueName, 0, REG_DWORD, bytes, sizeof bytes);
          } else {
            // The size counts the terminating null.
            written = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1));
          }
        }
      }
      // The key is closed before the result is checked, so a failed write does not keep it open.
      RegCloseKey(key);
      if (written != ERROR_SUCCESS) return Fail(static_cast<DWORD>(written));
    }
  return true;
}

// Every line of every UpdateInis list is checked first; only then is anything written.
bool InstallInis(const Inf& inf, const InfSection& install) {
  auto lists = ListsOf(inf, install, "UpdateInis");
  std::string path;
  for (const InfSection* list : lists) {
    if (list == nullptr) return Fail(ERROR_SECTION_NOT_FOUND);
    for (const InfLine& line : list->lines)
      if (!IniPathOf(inf, inf.Field(line, 1), &path) || inf.Field(line, 2).empty()) return Fail(ERROR_BAD_PATHNAME);
  }
  for (const InfSection* list : lists)
    for (const InfLine& line : list->lines) {
      // This cannot fail here, because the first pass accepted the same field.
      IniPathOf(inf, inf.Field(line, 1), &path);
      std::string section = inf.Field(line, 2), oldEntry = inf.Field(line, 3), newEntry = inf.Field(line, 4);
      // A new entry "Name=Demo" writes key "Name" with value "Demo". Without '=', the whole text
      // is the key and the value is empty.
      if (!newEntry.empty()) {
        size_t eq = newEntry.find('=');
        std::string key = newEntry.substr(0, eq), value = eq == std::string::npos ? "" : newEntry.substr(eq + 1);
        WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
      } else if (!oldEntry.empty()) {
        std::string key = oldEntry.substr(0, oldEntry.find('='));
        WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str());
      }
    }
  return true;
}

}  // namespace

}  // namespace qvsetup

// Files, then INI entries, then registry entries. A failing stage returns at once and leaves the
// earlier stages applied.
BOOL WINAPI SetupInstallFromInfSectionA(HWND Owner, HINF InfHandle, LPCSTR SectionName, UINT Flags,
                                        HKEY RelativeKeyRoot, LPCSTR SourceRootPath, UINT CopyFlags,
                                        PSP_FILE_CALLBACK_A MsgHandler, PVOID Context, void* DeviceInfoSet,
                                        void* DeviceInfoData) {
  qvsetup::Inf* inf = qvsetup::InfFromHandle(InfHandle);
  // InfFromHandle has already set the last error.
  if (inf == nullptr) return FALSE;
  // A relative key root and device information are refused outright.
  if (SectionName == nullptr || RelativeKeyRoot != nullptr || DeviceInfoSet != nullptr || DeviceInfoData != nullptr)
    return qvsetup::Fail(ERROR_INVALID_PARAMETER);
  const qvsetup::InfSection* install = inf->Find(SectionName);
  if (install == nullptr) return qvsetup::Fail(ERROR_SECTION_NOT_FOUND);
  if (Flags & SPINST_FILES) {
    HSPFILEQ queue = SetupOpenFileQueue();
    // The default callback context is made only when the caller gives no handler.
    PVOID defaultContext = MsgHandler == nullptr ? SetupInitDefaultQueueCallback(Owner) : nullptr;
    // Committing runs only when queuing succeeded.
    BOOL ok = SetupInstallFilesFromInfSectionA(InfHandle, nullptr, queue, SectionName, SourceRootPath, CopyFlags) &&
              SetupCommitFileQueueA(Owner, queue, MsgHandler != nullptr ? MsgHandler : SetupDefaultQueueCallbackA,
                                    MsgHandler != nullptr ? Context : defaultContext);
    // The error is captured before cleanup, whose calls could change the last error.
    DWORD error = GetLastError();
    if (defaultContext != nullptr) SetupTermDefaultQueueCallback(defaultContext);
    SetupCloseFileQueue(queue);
    if (!ok) return qvsetup::Fail(error);
  }
  if ((Flags & SPINST_INIFILES) && !qvsetup::InstallInis(*inf, *install)) return FALSE;
  if ((Flags & SPINST_REGISTRY) && !qvsetup::InstallRegistry(*inf, *install)) return FALSE;
  // Success clears any error left by the ignored registry and INI calls.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
