// The hook's settings store: the registry half of the add-in's store, as far as the hook
// uses it (one DWORD value read and written).
//
// Every operation opens the key path and the section (a subkey below it; the empty
// section is the key itself), does its one registry call and closes both handles, so
// no handle stays open and the add-in's change is seen by the next call. Exactly
// KEY_READ opens existing keys read-only; any other mask creates what is missing. No
// operation raises: a failure gives the default or false.
#pragma once

#include <cstdint>
#include <string>

#include "windows.h"

class SettingsStore {
 public:
  SettingsStore(const char* keyPath, HKEY root, uint32_t access)
      : m_keyPath(keyPath), m_root(root), m_access(access) {}

  // A REG_DWORD value of exactly 4 bytes (little-endian); otherwise the default.
  uint32_t ReadDword(const char* section, const char* valueName, uint32_t defaultValue) const;
  // REG_DWORD of 4 bytes.
  bool WriteDword(const char* section, const char* valueName, uint32_t value) const;

 private:
  HKEY OpenSection(const char* section) const;

  std::string m_keyPath;
  HKEY m_root;
  uint32_t m_access;
};
