// The settings store over the registry.
#include "xll/settings.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/dynarray.h"
#include "windows.h"

namespace {

// A REG_DWORD value: one 32-bit number, little-endian.
constexpr uint32_t kDwordSize = sizeof(uint32_t);

// Closes a registry handle when it goes out of scope.
class KeyHolder {
 public:
  // Takes ownership of an already opened key, or of null when opening failed.
  explicit KeyHolder(HKEY key) : m_key(key) {}
  ~KeyHolder() {
    // Null stands for a failed open, so there is nothing to close.
    if (m_key) RegCloseKey(m_key);
  }
  // Copying is refused because two holders of one handle would each close it.
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  HKEY Get() const { return m_key; }
  explicit operator bool() const { return m_key != nullptr; }

 private:
  HKEY m_key;
};

// Opens (read-only mask) or creates (any other mask) subKey below parent.
HKEY OpenOrCreate(HKEY parent, const char* subKey, uint32_t access) {
  HKEY key = nullptr;
  LONG status;
  // Only the exact mask KEY_READ opens without creating. The store's own mask KEY_READ | KEY_WRITE
  // takes the RegCreateKeyEx branch, which also opens a key that already exists.
  if (access == KEY_READ) {
    status = RegOpenKeyEx(parent, subKey, 0, access, &key);
  } else {
    DWORD disposition = 0;
    status = RegCreateKeyEx(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, &disposition);
  }
  // On failure the handle Windows wrote is not used; callers see only null.
  return status == ERROR_SUCCESS ? key : nullptr;
}

// Reads a value of the expected type into bytes; false when the value is absent, of
// another type, or changed its size between the size query and the read.
bool ReadBytes(HKEY key, const char* valueName, uint32_t expectedType, std::vector<uint8_t>* bytes) {
  DWORD type = REG_NONE;
  // The buffer's current size is both the capacity offered and the size the value must have. A
  // value that grew fails with ERROR_MORE_DATA, and one that shrank fails the size comparison.
  DWORD size = static_cast<DWORD>(bytes->size());
  LONG status = RegQueryValueEx(key, valueName, nullptr, &type, bytes->data(), &size);
  return status == ERROR_SUCCESS && type == expectedType && size == bytes->size();
}

}  // namespace

// The mask is not exactly KEY_READ, so every call through this store creates the key path and
// section when they are missing.
const SettingsStore theSettings("SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", HKEY_CURRENT_USER, KEY_READ | KEY_WRITE);

SettingsStore::SettingsStore(const char* keyPath, HKEY root, uint32_t access)
    : m_keyPath(keyPath), m_root(root), m_access(access) {}

// The base handle is closed when this returns. The section handle opened below it stays valid and
// is closed by the caller's holder. A null section becomes "", which opens the base key itself.
HKEY SettingsStore::OpenSection(const char* section) const {
  KeyHolder base(OpenOrCreate(m_root, m_keyPath, m_access));
  if (!base) return nullptr;
  return OpenOrCreate(base.Get(), section ? section : "", m_access);
}

bool SettingsStore::QueryValue(const char* section, const char* valueName, uint32_t expectedType,
                               uint32_t* size) const {
  KeyHolder key(OpenSection(section));
  if (!key) return false;
  DWORD type = REG_NONE;
  DWORD stored = 0;
  LONG status = RegQueryValueEx(key.Get(), valueName, nullptr, &type, nullptr, &stored);
  // A failed query reports size 0, so a caller that reads only *size sees an absent value.
  if (size) *size = status == ERROR_SUCCESS ? stored : 0;
  // A value of size 0 counts as absent even when its type matches.
  return status == ERROR_SUCCESS && type == expectedType && stored > 0;
}

CStr SettingsStore::ReadString(const char* section, const char* valueName, const char* defaultText) const {
  try {
    KeyHolder key(OpenSection(section));
    if (!key) return CStr(defaultText);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query asks only for the size, which the second read must then match exactly.
    if (RegQueryValueEx(key.Get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size == 0)
      return CStr(defaultText);
    std::vector<uint8_t> bytes(size);
    if (!ReadBytes(key.Get(), valueName, REG_SZ, &bytes)) return CStr(defaultText);
    // The registry hands out what was stored: the text ends at the first NUL or at the
    // end of the data, whichever comes first.
    const char* text = reinterpret_cast<const char*>(bytes.data());
    // A stored "abc" with its NUL has size 4 and gives length 3. The same text stored without a
    // NUL has size 3 and also gives 3.
    size_t length = strnlen(text, bytes.size());
    if (length > static_cast<size_t>(CStr::kMaxLength)) length = CStr::kMaxLength;
    return CStr(text, static_cast<int32_t>(length));
  } catch (const std::bad_alloc&) {
  } catch (CException* e) {
    // A framework exception arrives as a pointer and is deleted here, so the default is answered
    // instead of the exception escaping.
    e->Delete();
  }
  return CStr(defaultText);
}

uint32_t SettingsStore::ReadDword(const char* section, const char* valueName, uint32_t defaultValue) const {
  KeyHolder key(OpenSection(section));
  if (!key) return defaultValue;
  uint8_t bytes[kDwordSize] = {};
  DWORD type = REG_NONE;
  // A value larger than 4 bytes makes the query fail with ERROR_MORE_DATA, and a smaller one fails
  // the size check, so both give the default.
  DWORD size = sizeof bytes;
  if (RegQueryValueEx(key.Get(), valueName, nullptr, &type, bytes, &size) != ERROR_SUCCESS || type != REG_DWORD ||
      size != kDwordSize)
    return defaultValue;
  // The bytes are assembled explicitly, so the result does not depend on the host's byte order.
  // For example, 01 02 00 00 gives 513.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t SettingsStore::ReadBinaryAlloc(const char* section, const char* valueName, void** block,
                                       int32_t elementSize) const {
  // With no place to report a block, there is nothing to fill.
  if (!block) return 0;
  *block = nullptr;
  // *block is already null here, so every later early return leaves it null.
  if (elementSize <= 0) return 0;
  try {
    KeyHolder key(OpenSection(section));
    if (!key) return 0;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueEx(key.Get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size == 0)
      return 0;
    std::vector<uint8_t> bytes(size);
    if (!ReadBytes(key.Get(), valueName, REG_BINARY, &bytes)) return 0;
    uint8_t* copy = nullptr;
    MallocOrThrow(copy, bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    *block = copy;
    // The count rounds down. For example, 10 bytes with elementSize 4 answer 2 while the block
    // still holds all 10 bytes.
    return static_cast<int32_t>(bytes.size() / static_cast<size_t>(elementSize));
  } catch (const std::bad_alloc&) {
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}

int32_t SettingsStore::ReadBinary(const char* section, const char* valueName, void* buffer, int32_t elementSize,
                                  int32_t count) const {
  if (!buffer || elementSize <= 0 || count <= 0) return 0;
  uint64_t expected = static_cast<uint64_t>(elementSize) * static_cast<uint64_t>(count);
  // The registry size is a DWORD, so a product above 32 bits could never match.
  if (expected > UINT32_MAX) return 0;
  try {
    KeyHolder key(OpenSection(section));
    if (!key) return 0;
    // Read into a block of the expected size first, so that the caller's buffer is
    // filled only with a whole value of exactly that size.
    std::vector<uint8_t> bytes(static_cast<size_t>(expected));
    // With elementSize 8 and count 3, only a stored value of exactly 24 bytes is copied.
    if (!ReadBytes(key.Get(), valueName, REG_BINARY, &bytes)) return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return count;
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

bool SettingsStore::WriteString(const char* section, const char* valueName, const char* text) const {
  // A null text is written as an empty string of one byte, its NUL.
  if (!text) text = "";
  // The terminating NUL is stored with the text.
  size_t size = std::strlen(text) + 1;
  if (size > UINT32_MAX) return false;
  KeyHolder key(OpenSection(section));
  if (!key) return false;
  return RegSetValueEx(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool SettingsStore::WriteDword(const char* section, const char* valueName, uint32_t value) const {
  // The value is split into little-endian bytes, matching the order ReadDword reassembles.
  const uint8_t bytes[kDwordSize] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                     static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  KeyHolder key(OpenSection(section));
  if (!key) return false;
  return RegSetValueEx(key.Get(), valueName, 0, REG_DWORD, bytes, kDwordSize) == ERROR_SUCCESS;
}

bool SettingsStore::WriteBinary(const char* section, const char* valueName, const void* data, int32_t elementSize,
                                int32_t count) const {
  if (elementSize < 0 || count < 0) return false;
  uint64_t size = static_cast<uint64_t>(elementSize) * static_cast<uint64_t>(count);
  // An empty value may come with null data. It is still written, but the readers then treat it as
  // absent because its size is 0.
  if (size > UINT32_MAX || (size > 0 && !data)) return false;
  KeyHolder key(OpenSection(section));
  if (!key) return false;
  return RegSetValueEx(key.Get(), valueName, 0, REG_BINARY, static_cast<const BYTE*>(data),
                       static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool SettingsStore::DeleteValue(const char* section, const char* valueName) const {
  KeyHolder key(OpenSection(section));
  if (!key) return false;
  // Fails when the value did not exist. Under a creating mask the key path and section are created
  // even for a delete.
  return RegDeleteValue(key.Get(), valueName) == ERROR_SUCCESS;
}
