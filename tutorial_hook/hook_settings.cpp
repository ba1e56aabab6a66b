/*
 * Both DWORD operations get a handle from OpenSection, make one registry call on it and close it
 * before checking the result, converting between the value and its four bytes by hand.
 */
#include "hook_settings.h"

HKEY SettingsStore::OpenSection(const char* section) const {
  std::string path = m_keyPath;
  // A null or empty section leaves the path as the key path itself; section "Y" under "A\\B" gives
  // "A\\B\\Y".
  if (section != nullptr && *section != '\0') path += std::string("\\") + section;
  HKEY key = nullptr;
  LONG status = m_access == KEY_READ
                    ? RegOpenKeyExA(m_root, path.c_str(), 0, m_access, &key)
                    : RegCreateKeyExA(m_root, path.c_str(), 0, nullptr, 0, m_access, nullptr, &key, nullptr);
  return status == ERROR_SUCCESS ? key : nullptr;
}

uint32_t SettingsStore::ReadDword(const char* section, const char* valueName, uint32_t defaultValue) const {
  HKEY key = OpenSection(section);
  if (key == nullptr) return defaultValue;
  BYTE bytes[4];
  DWORD type = 0, size = sizeof bytes;
  LONG status = RegQueryValueExA(key, valueName, nullptr, &type, bytes, &size);
  RegCloseKey(key);
  // A value of another type, or one longer than 4 bytes, also gives the default.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof bytes) return defaultValue;
  // Byte 0 is the lowest on any host: bytes 01 02 00 00 give 0x0201.
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

bool SettingsStore::WriteDword(const char* section, const char* valueName, uint32_t value) const {
  HKEY key = OpenSection(section);
  if (key == nullptr) return false;
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  LONG status = RegSetValueExA(key, valueName, 0, REG_DWORD, bytes, sizeof bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}
