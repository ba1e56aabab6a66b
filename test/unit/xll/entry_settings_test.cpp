// The settings store over the Windows stand-in's registry, each test in a machine
// folder of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/dynarray.h"
#include "win_testing_system.h"
#include "windows.h"
#include "xll/settings.h"

namespace {

// Key path shared by the fixture's store, StoreRaw and the KeyExists checks; a section becomes a
// subkey appended after a backslash.
constexpr const char* kKeyPath = "SOFTWARE\\Quorvex Test\\Settings";

class SettingsStoreTest : public testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer from pattern.data().
  // Each test then gets its own machine folder, so registry values and keys from one test cannot
  // leak into the next.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_settings_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    qvwin::SetMachineFolder(m_folder);
  }
  // The machine folder is reset before its directory is removed. remove_all reports through an
  // error code, so a failed cleanup does not throw out of TearDown.
  void TearDown() override {
    qvwin::SetMachineFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  // Stores raw bytes under the key path (and section), bypassing the store.
  static void StoreRaw(const char* section, const char* name, DWORD type, const void* data, DWORD size) {
    // A null or empty section writes at kKeyPath itself, and "Parameters" writes at kKeyPath plus
    // "\Parameters", the same layout the store uses for sections.
    std::string path = std::string(kKeyPath) + (section && *section ? std::string("\\") + section : "");
    HKEY key = nullptr;
    DWORD disposition = 0;
    // ASSERT in a void helper returns only from the helper, and the calling test then goes on with
    // its checks.
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Opening with KEY_READ means the check itself creates nothing, which the key-creation tests
  // rely on.
  static bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  // Read and write access let this store create its key and section subkeys on demand, as
  // WritableStoreCreatesItsKeyEvenOnRead shows.
  SettingsStore m_store{kKeyPath, HKEY_CURRENT_USER, KEY_READ | KEY_WRITE};
  std::string m_folder;
};

TEST_F(SettingsStoreTest, WrittenValuesReadBackInTheirSection) {
  EXPECT_TRUE(m_store.WriteString("", "Name", "Caf\xE9 au lait"));
  EXPECT_TRUE(m_store.WriteDword("", "Count", 0xA1B2C3D4u));
  const uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // One element of 16 bytes; ReadBinary returns the number of elements read, 1 here.
  EXPECT_TRUE(m_store.WriteBinary("Parameters", "5025", block, 16, 1));

  EXPECT_EQ(m_store.ReadString("", "Name", "none"), CStr("Caf\xE9 au lait"));
  EXPECT_EQ(m_store.ReadDword("", "Count", 7), 0xA1B2C3D4u);
  uint8_t read[16] = {};
  EXPECT_EQ(m_store.ReadBinary("Parameters", "5025", read, 16, 1), 1);
  EXPECT_EQ(std::memcmp(read, block, sizeof block), 0);
  // Sections are separate subkeys: the same name elsewhere is absent.
  EXPECT_EQ(m_store.ReadBinary("", "5025", read, 16, 1), 0);
  EXPECT_EQ(m_store.ReadDword("Parameters", "Count", 7), 7u);

  // Stored sizes are those of the value formats: text with its NUL, 4-byte numbers.
  uint32_t size = 0;
  EXPECT_TRUE(m_store.QueryValue("", "Name", REG_SZ, &size));
  // 13 is the 12 characters of the text plus its terminating NUL.
  EXPECT_EQ(size, 13u);
  EXPECT_FALSE(m_store.QueryValue("", "Count", REG_SZ, &size));
  EXPECT_EQ(size, 4u);  // handed out even on a type mismatch

  EXPECT_TRUE(m_store.DeleteValue("", "Count"));
  EXPECT_EQ(m_store.ReadDword("", "Count", 7), 7u);
  // The second delete fails because the value no longer exists.
  EXPECT_FALSE(m_store.DeleteValue("", "Count"));
}

TEST_F(SettingsStoreTest, DwordNeedsTypeAndExactlyFourBytes) {
  const uint8_t eight[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  struct Case {
    const char* name;
    DWORD type;
    DWORD size;
  } cases[] = {
      {"text", REG_SZ, 4},      // "\1\0\0\0" as a string
      {"short", REG_DWORD, 2},  // too few bytes: the neighbours must not be read
      {"long", REG_DWORD, 8},   // too many bytes
      {"empty", REG_DWORD, 0}, {"binary", REG_BINARY, 4},
  };
  // Every malformed entry must make ReadDword fall back to the default 99, because only REG_DWORD
  // with exactly 4 bytes is accepted.
  for (const Case& c : cases) {
    StoreRaw("", c.name, c.type, eight, c.size);
    EXPECT_EQ(m_store.ReadDword("", c.name, 99), 99u) << c.name;
  }
  StoreRaw("", "exact", REG_DWORD, eight, 4);
  // Only the first four bytes, 1,0,0,0, are stored, and they read back as 1.
  EXPECT_EQ(m_store.ReadDword("", "exact", 99), 1u);
}

TEST_F(SettingsStoreTest, StringIsClampedToItsText) {
  struct Case {
    const char* name;
    DWORD type;
    const char* bytes;
    DWORD size;
    const char* expected;
  } cases[] = {
      {"plain", REG_SZ, "abc", 4, "abc"},
      {"unterminated", REG_SZ, "abcdef", 3, "abc"},  // stored without its NUL
      {"inner NUL", REG_SZ, "ab\0cd", 6, "ab"},      // the text ends at the first NUL
      {"only NUL", REG_SZ, "", 1, ""},               // present, the empty text
      {"size 0", REG_SZ, "", 0, "default"},          // counts as absent
      {"number", REG_DWORD, "abc", 4, "default"},
  };
  for (const Case& c : cases) {
    StoreRaw("", c.name, c.type, c.bytes, c.size);
    CStr text = m_store.ReadString("", c.name, "default");
    EXPECT_EQ(text, CStr(c.expected)) << c.name;
    // The length check catches bytes past the first NUL or a kept terminator, which an equality
    // that stops at NUL could miss.
    EXPECT_EQ(text.GetLength(), static_cast<int32_t>(std::strlen(c.expected))) << c.name;
  }
  // A value that was never stored returns the default as well.
  EXPECT_EQ(m_store.ReadString("", "missing", "default"), CStr("default"));
}

TEST_F(SettingsStoreTest, BinaryOfAnotherSizeLeavesTheBufferAlone) {
  const uint8_t twelve[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  StoreRaw("Parameters", "5108_3_6096", REG_BINARY, twelve, sizeof twelve);
  uint8_t buffer[16];
  std::memset(buffer, 0x5A, sizeof buffer);
  // An element size of 16 times a count of 1 is 16 bytes, which does not match the 12 stored, so
  // nothing is copied and 0 comes back.
  EXPECT_EQ(m_store.ReadBinary("Parameters", "5108_3_6096", buffer, 16, 1), 0);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0x5A);
  // The same value read as three 4-byte elements has the right size.
  EXPECT_EQ(m_store.ReadBinary("Parameters", "5108_3_6096", buffer, 4, 3), 3);
  EXPECT_EQ(buffer[11], 9);
  EXPECT_EQ(buffer[12], 0x5A);

  // A non-null sentinel shows that ReadBinaryAlloc really overwrites the pointer, both on success
  // and on failure.
  void* block = reinterpret_cast<void*>(1);
  // With an element size of 4, the 12 stored bytes count as 3 elements. The store allocates the
  // block and the test releases it with FreeAndNull.
  EXPECT_EQ(m_store.ReadBinaryAlloc("Parameters", "5108_3_6096", &block, 4), 3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, twelve, sizeof twelve), 0);
  FreeAndNull(block);
  block = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_store.ReadBinaryAlloc("Parameters", "missing", &block, 4), 0);
  EXPECT_EQ(block, nullptr);
  // An element size of 0 yields no elements and a null block, even for a value that exists.
  EXPECT_EQ(m_store.ReadBinaryAlloc("Parameters", "5108_3_6096", &block, 0), 0);
  EXPECT_EQ(block, nullptr);
}

TEST_F(SettingsStoreTest, WritableStoreCreatesItsKeyEvenOnRead) {
  ASSERT_FALSE(KeyExists("SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0"));
  // Reading through the global theSettings store, which has write access, creates its key.
  EXPECT_EQ(theSettings.ReadDword("", "ShowWelcome", 1), 1u);
  EXPECT_TRUE(KeyExists("SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0"));
  // Even a read on a missing section creates the section's subkey.
  EXPECT_EQ(m_store.ReadDword("Parameters", "5025", 3), 3u);
  EXPECT_TRUE(KeyExists("SOFTWARE\\Quorvex Test\\Settings\\Parameters"));
}

TEST_F(SettingsStoreTest, ReadOnlyStoreCreatesNothing) {
  // With KEY_READ alone, reads return their defaults and queries and writes fail. KeyExists
  // afterwards proves that nothing was created.
  SettingsStore readOnly(kKeyPath, HKEY_CURRENT_USER, KEY_READ);
  EXPECT_EQ(readOnly.ReadDword("", "ShowWelcome", 1), 1u);
  EXPECT_EQ(readOnly.ReadString("Section", "Name", "x"), CStr("x"));
  EXPECT_FALSE(readOnly.QueryValue("", "ShowWelcome", REG_DWORD));
  EXPECT_FALSE(readOnly.WriteDword("", "ShowWelcome", 0));
  EXPECT_FALSE(KeyExists(kKeyPath));

  // Once the key exists it reads what is there, and still may not write.
  ASSERT_TRUE(m_store.WriteDword("", "ShowWelcome", 0));
  EXPECT_EQ(readOnly.ReadDword("", "ShowWelcome", 1), 0u);
  EXPECT_FALSE(readOnly.WriteDword("", "ShowWelcome", 5));
  EXPECT_FALSE(readOnly.DeleteValue("", "ShowWelcome"));
  // The refused write and delete left the stored 0 unchanged.
  EXPECT_EQ(m_store.ReadDword("", "ShowWelcome", 1), 0u);
}

}  // namespace
