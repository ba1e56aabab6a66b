// The settings store: the add-in's persistent settings in the registry.
//
// A store is a key path under a root key with an access mask. Every operation opens
// the key path and the section (a subkey below it; the empty section is the key
// itself), does its one registry call and closes both handles again, so no handle stays
// open between calls and another process's change is seen by the next call.
//
// Exactly KEY_READ opens existing keys read-only; any other mask creates what is
// missing, so with such a mask even a read creates the key path and the section.
//
// No operation raises: a failure to open, read or write gives false, 0, an empty
// result or the default. A value of another type, or of size 0, counts as absent.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "win_types.h"

class SettingsStore {
 public:
  SettingsStore(const char* keyPath, HKEY root, uint32_t access);

  // Opens the key and section and asks the value's type and size. *size (when given)
  // receives the stored size even on a type mismatch. True only when the query
  // succeeded, the type is expectedType and the size is above 0.
  bool QueryValue(const char* section, const char* valueName, uint32_t expectedType, uint32_t* size = nullptr) const;

  // A REG_SZ value's text: the stored bytes up to the first NUL (a value stored without
  // its NUL keeps every byte), at most CStr::kMaxLength characters; otherwise the
  // default.
  CStr ReadString(const char* section, const char* valueName, const char* defaultText) const;
  // A REG_DWORD value of exactly 4 bytes (little-endian); otherwise the default.
  uint32_t ReadDword(const char* section, const char* valueName, uint32_t defaultValue) const;
  // A REG_BINARY value in a new block of its stored size (allocated with the
  // foundation's MallocOrThrow, freed by the caller with FreeAndNull). Answers the size
  // divided by elementSize; 0 and a null block when absent.
  int32_t ReadBinaryAlloc(const char* section, const char* valueName, void** block, int32_t elementSize) const;
  // Fills buffer only when the stored REG_BINARY value has exactly elementSize x count
  // bytes, and then answers count; otherwise the buffer is untouched and the answer 0.
  int32_t ReadBinary(const char* section, const char* valueName, void* buffer, int32_t elementSize,
                     int32_t count) const;

  // REG_SZ of the text's length + 1 bytes.
  bool WriteString(const char* section, const char* valueName, const char* text) const;
  // REG_DWORD of 4 bytes.
  bool WriteDword(const char* section, const char* valueName, uint32_t value) const;
  // REG_BINARY of elementSize x count bytes.
  bool WriteBinary(const char* section, const char* valueName, const void* data, int32_t elementSize,
                   int32_t count) const;
  bool DeleteValue(const char* section, const char* valueName) const;

  const CStr& GetKeyPath() const { return m_keyPath; }
  HKEY GetRootKey() const { return m_root; }
  uint32_t GetAccess() const { return m_access; }

 private:
  // The section's key, opened (or created) as the access mask says; null on failure.
  HKEY OpenSection(const char* section) const;

  CStr m_keyPath;
  HKEY m_root;
  uint32_t m_access;
};

// The add-in's own settings: HKEY_CURRENT_USER "SOFTWARE\Quorvex\Quorvex for Excel\1.0"
// with KEY_READ | KEY_WRITE.
extern const SettingsStore theSettings;
