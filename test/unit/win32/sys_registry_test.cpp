// The registry: typed values, Windows' answers for what is missing or too large,
// access masks, persistence across processes and damaged files.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using systest::MachineTest;

// Each test starts with an empty machine folder, so this key exists only after a test creates it.
constexpr const char* kAddinKey = "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0";

class RegistryTest : public MachineTest {
 protected:
  // Creates any missing keys on the path or opens an existing one, non-volatile so that it reaches
  // the hive file. A failure is recorded with the path, and the null handle is returned. The
  // caller closes the handle with RegCloseKey.
  HKEY Create(HKEY root, const char* path, REGSAM access = KEY_READ | KEY_WRITE, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition),
              ERROR_SUCCESS)
        << path;
    return key;
  }
  // Returns the raw error code so that tests can compare it with the Windows answer.
  LONG Open(HKEY root, const char* path, REGSAM access, HKEY* key) {
    return RegOpenKeyExA(root, path, 0, access, key);
  }

  // The four bytes are built by hand in little-endian order, so 0x12345678 becomes 78 56 34 12
  // whatever the host's byte order.
  static LONG SetDword(HKEY key, const char* name, uint32_t value) {
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    return RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);
  }
  // The size counts the terminating zero, so "abcdefgh" is stored as 9 bytes.
  static LONG SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  }
  // The value's type and bytes, or the error.
  static LONG Query(HKEY key, const char* name, DWORD* type, std::vector<BYTE>* data) {
    DWORD size = 0;
    // A null data pointer only asks for the size and type.
    LONG result = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (result != ERROR_SUCCESS) return result;
    // The buffer is sized from the first answer before the real read; a zero-byte value such as
    // Empty leaves data empty.
    data->assign(size, 0);
    return RegQueryValueExA(key, name, nullptr, type, data->data(), &size);
  }

  // Reads the hives from their files again, as a new process would.
  void Reload() { qvwin::SetMachineFolder(machine_.string()); }
  // Each hive is a text file under machine_/registry, named after the hive.
  fs::path HiveFile(const char* hive) const { return machine_ / "registry" / (std::string(hive) + ".txt"); }
};

TEST_F(RegistryTest, TypedValuesSurviveTheFileByteForByte) {
  HKEY key = Create(HKEY_CURRENT_USER, kAddinKey);
  // A binary value with zero bytes inside and at the end, plus bytes across the whole range, all
  // of which must survive the text file.
  const std::vector<BYTE> parameter = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x25, 0x22, 0x5C,
                                       0x0A, 0x0D, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40};
  // The cases include data the API accepts but that is malformed for its type: a REG_SZ without a
  // terminator, a two-byte DWORD, the default value with an empty name, and a name with quotes and
  // percent signs. Each must come back with the same type and the exact bytes.
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"ShowAutoLoad", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"Caption", REG_SZ, {'C', 'a', 'f', 0xE9, ' ', '"', '%', '4', '1', '\\', 0}},
      {"", REG_SZ, {0}},  // the default value, holding the empty text
      {"5024", REG_BINARY, parameter},
      {"Empty", REG_BINARY, {}},
      {"NoTerminator", REG_SZ, {'a', 'b'}},
      {"Odd DWORD", REG_DWORD, {1, 2}},
      {"Name \"with\" %25 and \x01\xE9", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
  };
  for (const Case& c : cases) {
    // An empty vector with size 0 stores a zero-byte value.
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
  // In the text file, a DWORD is written as dword: followed by eight hex digits in numeric order,
  // so the bytes 78 56 34 12 appear as 12345678.
  EXPECT_NE(systest::ReadText(HiveFile("HKEY_CURRENT_USER")).find("\"ShowAutoLoad\"=dword:12345678\n"),
            std::string::npos);
  // Reload drops what is held in memory, so the reads below see only what the file kept.
  Reload();
  // The path is spelled in another case and still opens, because key names are compared without
  // regard to case.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "software\\QUORVEX\\quorvex for excel\\1.0", KEY_READ, &key), ERROR_SUCCESS);
  for (const Case& c : cases) {
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(key, c.name, &type, &data), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_EQ(Query(key, "SHOWAUTOLOAD", &type, &data), ERROR_SUCCESS);  // names without regard to case
  RegCloseKey(key);
}

TEST_F(RegistryTest, MissingOrLargerValuesAnswerAsWindows) {
  HKEY key = Create(HKEY_CURRENT_USER, kAddinKey);
  ASSERT_EQ(SetString(key, "Text", "abcdefgh"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Number", 7), ERROR_SUCCESS);
  DWORD type = 0, size = 4;
  BYTE buffer[16] = {};
  // A DWORD read of a string: too small, with the size needed and the stored type.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, nullptr, &size), ERROR_SUCCESS);  // size only
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // A data buffer without a size pointer is rejected.
  EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  size = sizeof buffer;
  // A missing value gives ERROR_FILE_NOT_FOUND for both reading and deleting.
  EXPECT_EQ(RegQueryValueExA(key, "Absent", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key, "Absent"), ERROR_FILE_NOT_FOUND);
  // Deleting matches the name without regard to case; afterwards the value is gone.
  EXPECT_EQ(RegDeleteValueA(key, "NUMBER"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // The handle starts non-null so the test can show that a failed open writes null.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\Nobody\\Nothing", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  // A key path with a leading backslash is answered with ERROR_BAD_PATHNAME.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "\\SOFTWARE", KEY_READ, &missing), ERROR_BAD_PATHNAME);
  // HKEY_CLASSES_ROOT is answered with ERROR_INVALID_HANDLE, as is a handle the registry never
  // returned.
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "SOFTWARE", KEY_READ, &missing), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x1234), "x", nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);  // closed already
}

TEST_F(RegistryTest, OpeningNeverCreatesAKeyButCreatingDoes) {
  HKEY key = nullptr;
  // Opening fails with every access mask, including KEY_ALL_ACCESS.
  for (REGSAM access : {KEY_READ, KEY_READ | KEY_WRITE, KEY_ALL_ACCESS}) {
    EXPECT_EQ(Open(HKEY_CURRENT_USER, kAddinKey, access, &key), ERROR_FILE_NOT_FOUND);
  }
  EXPECT_FALSE(fs::exists(HiveFile("HKEY_CURRENT_USER")));  // nothing was written
  Reload();
  // Even the parent SOFTWARE does not exist after the reload.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE", KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  DWORD disposition = 0;
  // Creating makes every missing key on the path and reports REG_CREATED_NEW_KEY.
  key = Create(HKEY_CURRENT_USER, kAddinKey, KEY_READ | KEY_WRITE, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The same path in another case, with read access only, opens the existing key and reports
  // REG_OPENED_EXISTING_KEY.
  key = Create(HKEY_CURRENT_USER, "Software\\quorvex\\Quorvex for Excel\\1.0", KEY_READ, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);
  Reload();
  // The empty key is kept, and keeps its first spelling.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\QUORVEX", KEY_READ, &key), ERROR_SUCCESS);
  char name[64];
  DWORD length = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Quorvex for Excel");
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAreHeldToTheirAccess) {
  // The handle is closed at once; this only makes SOFTWARE\Existing exist.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Existing"));
  HKEY readOnly = nullptr;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(readOnly, "x", 1), ERROR_ACCESS_DENIED);
  // The value does not exist, yet the answer is ERROR_ACCESS_DENIED, so access is checked before
  // existence.
  EXPECT_EQ(RegDeleteValueA(readOnly, "x"), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  // A read-only handle cannot create a new subkey.
  EXPECT_EQ(RegCreateKeyExA(readOnly, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  // The same handle can open an existing subkey through RegCreateKeyExA, and the new handle gets
  // the access it asked for, not its parent's.
  EXPECT_EQ(RegCreateKeyExA(readOnly, "Existing", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(SetDword(sub, "x", 1), ERROR_SUCCESS);  // the new handle has its own access
  RegCloseKey(sub);
  HKEY writeOnly = nullptr;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Existing", KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
  DWORD size = 0;
  // KEY_SET_VALUE alone does not allow a query, not even for the size.
  EXPECT_EQ(RegQueryValueExA(writeOnly, "x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(writeOnly);
  RegCloseKey(readOnly);
}

TEST_F(RegistryTest, DeletingKeys) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "SOFTWARE\\A\\B"));
  // A second handle to the same key, kept open across its deletion.
  HKEY held = Create(HKEY_CURRENT_USER, "SOFTWARE\\A\\B");
  // A key that still has a subkey cannot be deleted, because deletion is not recursive.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\A"), ERROR_ACCESS_DENIED);  // it has a subkey
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\A\\C"), ERROR_FILE_NOT_FOUND);
  // Deletion matches names without regard to case and succeeds even though a handle is open.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\a\\b"), ERROR_SUCCESS);
  // The held handle is still accepted, but writing through it answers ERROR_KEY_DELETED.
  EXPECT_EQ(SetDword(held, "x", 1), ERROR_KEY_DELETED);  // a handle to a deleted key
  RegCloseKey(held);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\A"), ERROR_SUCCESS);
  // The reload shows that the deletion reached the file.
  Reload();
  HKEY key = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\A", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EnumerationListsKeysByNameAndValuesInCreationOrder) {
  HKEY key = Create(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Excel\\7.0");
  // The subkeys are created on an open key, in an order different from the order of their names.
  RegCloseKey(Create(key, "Microsoft Excel"));
  RegCloseKey(Create(key, "Add-in Manager"));
  RegCloseKey(Create(key, "options"));
  std::vector<std::string> keys;
  char name[64];
  for (DWORD i = 0;; ++i) {
    // length is reset on each round because the call overwrites it with the name length without
    // the terminator.
    DWORD length = sizeof name;
    LONG result = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    EXPECT_EQ(length, std::strlen(name));
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Add-in Manager", "Microsoft Excel", "options"}));
  DWORD small = 5;
  // Five characters cannot hold the first name, so the call answers ERROR_MORE_DATA.
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  // The text is 21 characters, so 22 bytes are stored with the terminator.
  ASSERT_EQ(SetString(key, "OPEN", "/R \"C:\\A\\quorvex.xll\""), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "OPEN1", "x"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Alpha", 1), ERROR_SUCCESS);
  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name, type = 0, size = 0;
    // A null data pointer with a size pointer returns only the name, type and size.
    LONG result = RegEnumValueA(key, i, name, &length, nullptr, &type, nullptr, &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    values.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(size));
  }
  // Alpha would come first by name, so this order shows that values are listed in the order they
  // were created. Type 1 is REG_SZ and type 4 is REG_DWORD.
  EXPECT_EQ(values, (std::vector<std::string>{"OPEN:1:22", "OPEN1:1:2", "Alpha:4:4"}));
  BYTE data[4];
  DWORD length = sizeof name, size = sizeof data;
  // A 4-byte buffer for a 22-byte value gives ERROR_MORE_DATA and sets size to the 22 bytes
  // needed.
  EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 22u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, AValueWrittenByOneProcessIsReadByTheNext) {
  HKEY key = Create(HKEY_CURRENT_USER, kAddinKey);
  ASSERT_EQ(SetDword(key, "ShowWelcome", 0), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Folder",
                      "C:\\Donn\xE9"
                      "es"),
            ERROR_SUCCESS);

  // The key is still open here, so the child finds the values only if setting a value has already
  // written the hive file. RunChild gives the child this test's machine folder.
  auto got = RunChild("qvsys_child", {"reg-get", "HKCU", kAddinKey, "ShowWelcome"});
  ASSERT_EQ(got.status, 0);
  EXPECT_EQ(got.output, "dword 0\n");
  got = RunChild("qvsys_child", {"reg-get", "HKCU", kAddinKey, "Folder"});
  // The child prints the text without its terminator.
  EXPECT_EQ(got.output,
            "sz C:\\Donn\xE9"
            "es\n");

  // The other way round, while this process holds the hive and an open handle.
  ASSERT_EQ(RunChild("qvsys_child", {"reg-set", "HKCU", kAddinKey, "ShowAutoLoad", "dword", "0"}).status, 0);
  ASSERT_EQ(RunChild("qvsys_child", {"reg-set", "HKLM", "SOFTWARE\\Quorvex", "Path", "sz", "C:\\Q"}).status, 0);
  DWORD type = 0;
  std::vector<BYTE> data;
  // This process's open handle sees the child's value, so the hive is read again from its file.
  ASSERT_EQ(Query(key, "ShowAutoLoad", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<BYTE>{0, 0, 0, 0}));
  ASSERT_EQ(Query(key, "ShowWelcome", &type, &data), ERROR_SUCCESS);  // this process's value stays
  RegCloseKey(key);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QUORVEX", KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(Query(key, "path", &type, &data), ERROR_SUCCESS);
  // The stored value has five bytes: the four characters and the zero that the child counts with
  // strlen + 1. The key and value names are also queried in another case.
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string("C:\\Q", 5));
  RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedFileIsKeptAsideAndItsHiveStartsEmpty) {
  // An HKLM value is written first so that the end of the test can show the damage to HKCU's file
  // leaves this hive alone.
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept");
  ASSERT_EQ(SetDword(key, "x", 5), ERROR_SUCCESS);
  RegCloseKey(key);
  // The file starts like a hive file, but its third line cannot be read.
  const std::string damaged = "REGISTRY 1 HKEY_CURRENT_USER\n[SOFTWARE\\Quorvex]\n\"ShowWelcome\"=dword:12\n";
  // Each damaged file is set aside under its own name: the first gets .damaged, and later ones get
  // -2 and -3, so none overwrites another.
  struct Case {
    std::string text;
    const char* aside;
  } cases[] = {
      {damaged, "HKEY_CURRENT_USER.txt.damaged"},
      {"not a registry at all", "HKEY_CURRENT_USER.txt.damaged-2"},
  };
  for (const Case& c : cases) {
    systest::WriteText(HiveFile("HKEY_CURRENT_USER"), c.text);
    Reload();
    // The capture starts after Reload, so the message must come when Open first reads the hive.
    testing::internal::CaptureStderr();
    // A damaged hive counts as empty, so the key is missing.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
    EXPECT_NE(message.find(c.aside), std::string::npos) << message;
    EXPECT_EQ(systest::ReadText(machine_ / "registry" / c.aside), c.text);  // kept, unchanged
    EXPECT_FALSE(fs::exists(HiveFile("HKEY_CURRENT_USER")));
  }
  // The damaged line is named.
  systest::WriteText(HiveFile("HKEY_CURRENT_USER"), damaged);
  Reload();
  testing::internal::CaptureStderr();
  // Creating the key reads the damaged file, whose message names the bad line; the write then
  // starts a fresh hive file.
  key = Create(HKEY_CURRENT_USER, kAddinKey);  // writing starts a new file
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 3"), std::string::npos);
  ASSERT_EQ(SetDword(key, "ShowWelcome", 1), ERROR_SUCCESS);
  RegCloseKey(key);
  // The suffix is -3 because .damaged and -2 are already taken.
  EXPECT_TRUE(fs::exists(machine_ / "registry" / "HKEY_CURRENT_USER.txt.damaged-3"));
  Reload();
  // After the reload, the fresh file holds the created key.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, kAddinKey, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The other hive was not touched.
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
