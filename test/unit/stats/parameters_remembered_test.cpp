// Remembered parameters: their registry values, written field by field and read back only
// when they hold the descriptor's own kind and pass its checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "stats/parameters.h"
#include "stats/remembered.h"
#include "win_testing_system.h"
#include "windows.h"

namespace {

// The key under HKEY_CURRENT_USER that holds one binary value per remembered descriptor.
constexpr const char* kParametersKey = "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\\Parameters";

class Remembered : public testing::Test {
 protected:
  // The descriptors are globals shared by every test. So each test starts with an empty machine
  // folder of its own and the compiled-in defaults.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_remembered_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which needs the string's writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    qvwin::SetMachineFolder(m_folder);
    ResetDefaults();
  }
  // The defaults are restored so later tests see them. remove_all with an error_code does not
  // throw if the folder is busy.
  void TearDown() override {
    ResetDefaults();
    qvwin::SetMachineFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  // The compiled-in defaults of the descriptors these tests change.
  static void ResetDefaults() {
    theConfidenceParameter.Default().SetDouble(95);
    thePercentilePlotParameter.Default().SetLong(1);
    theErrorProtectionParameter.Default().SetLong(1);
  }
  // Writes bytes with any registry type, bypassing SaveRememberedParameters, to plant sizes and
  // kinds the loader must refuse. A failed ASSERT here returns only from this helper.
  static void StoreRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, kParametersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Returns an empty vector when the key is missing, the query fails or the value is not
  // REG_BINARY. Otherwise it returns the bytes trimmed to the size the query reports (at most 64).
  static std::vector<unsigned char> ReadRaw(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kParametersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::vector<unsigned char> bytes(64);
    DWORD size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_BINARY) return {};
    bytes.resize(size);
    return bytes;
  }
  // 16 stored bytes: type code, 4 bytes of nothing, payload; little-endian.
  static std::vector<unsigned char> Stored(uint32_t type, uint64_t payload) {
    std::vector<unsigned char> bytes(16, 0);
    // Bytes 0 to 3 hold the type code, low byte first. Bytes 4 to 7 stay zero, and bytes 8 to 15
    // hold the payload, low byte first.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(type >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<unsigned char>(payload >> (8 * i));
    return bytes;
  }
  // memcpy takes the double's bit pattern without breaking aliasing rules.
  static uint64_t Bits(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
  }

 private:
  std::string m_folder;
};

TEST_F(Remembered, TheListNamesEachDescriptorsValue) {
  std::vector<std::string> names;
  CDynArray& list = Parameter::RememberedList();
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    // Option lists add their option count and first option text to the id. For example, the
    // descriptor built as (5042, …, 7096, 5, …) is named "5042_5_7096", and the level is just
    // "5025".
    names.push_back(static_cast<Parameter*>(*list.ElementAt(i))->RegistryValueName().c_str());
  }
  const std::vector<std::string> expected = {"5025",        "5108_3_6096", "5108_2_6096", "5109_5_7041",
                                             "5206_4_7012", "5206_3_7012", "5042_5_7096", "5044_5_7096"};
  EXPECT_EQ(names, expected);
}

TEST_F(Remembered, WithoutTheSubkeyTheDefaultsStay) {
  // With no subkey written, loading leaves both defaults as compiled.
  LoadRememberedParameters();
  EXPECT_EQ(theConfidenceParameter.GetDefault().GetDouble(), 95);
  EXPECT_EQ(thePercentilePlotParameter.GetDefault().GetLong(), 1);
}

TEST_F(Remembered, ChosenValuesComeBackAfterTheMachineFolderIsReopened) {
  theConfidenceParameter.Default().SetDouble(99);
  thePercentilePlotParameter.Default().SetLong(3);  // "80%"
  // Each default is written as a 16-byte record. The level is stored as a continuous double and
  // the option as a long.
  SaveRememberedParameters();
  EXPECT_EQ(ReadRaw("5025"), Stored(TypeContinuous, Bits(99)));
  EXPECT_EQ(ReadRaw("5109_5_7041"), Stored(TypeLong, 3));

  // Reopening the same folder makes the load read what was saved, not what is still in memory.
  qvwin::SetMachineFolder(qvwin::MachineFolder());  // read afresh from the folder
  ResetDefaults();
  LoadRememberedParameters();
  EXPECT_EQ(theConfidenceParameter.GetDefault().GetType(), TypeContinuous);
  EXPECT_EQ(theConfidenceParameter.GetDefault().GetDouble(), 99);
  EXPECT_EQ(thePercentilePlotParameter.GetDefault().GetLong(), 3);
}

// Only the descriptor's own scalar kind, passing its own checks, replaces a default.
TEST_F(Remembered, AValueOfTheWrongSizeTypeKindOrRangeLeavesTheDefault) {
  // Every case is refused. They cover a record of the wrong size, the wrong registry type, the
  // wrong kind code, levels outside or on the bounds of the open 50 to 100 range, a missing level,
  // an option index of 5 for a five-option list, one labelled negative, and an option the
  // descriptor does not enable.
  struct Case {
    const char* what;
    const char* name;
    DWORD type;
    std::vector<unsigned char> bytes;
  } const cases[] = {
      {"8 bytes", "5025", REG_BINARY, std::vector<unsigned char>(8, 0)},
      {"a DWORD", "5025", REG_DWORD, {99, 0, 0, 0}},
      {"a long for a level", "5025", REG_BINARY, Stored(TypeLong, 99)},
      {"a string's code", "5025", REG_BINARY, Stored(TypeString, 0x1234)},
      {"level 50", "5025", REG_BINARY, Stored(TypeContinuous, Bits(50))},
      {"level 100", "5025", REG_BINARY, Stored(TypeContinuous, Bits(100))},
      {"level 30", "5025", REG_BINARY, Stored(TypeContinuous, Bits(30))},
      {"missing level", "5025", REG_BINARY, Stored(TypeContinuous, Bits(NAN))},
      {"a double for an option", "5109_5_7041", REG_BINARY, Stored(TypeContinuous, Bits(3))},
      {"option beyond the list", "5109_5_7041", REG_BINARY, Stored(TypeLong, 5)},
      {"negative option", "5109_5_7041", REG_BINARY, Stored(TypeLong, 0xFFFFFFFF)},
      {"a disabled option", "5042_5_7096", REG_BINARY, Stored(TypeLong, 0)},  // Dunnett
  };
  // Each case is stored, then loaded, and then all the checked defaults must be unchanged. The
  // reset after each case keeps any change from carrying over into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRaw(c.name, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    LoadRememberedParameters();
    EXPECT_EQ(theConfidenceParameter.GetDefault().GetType(), TypeContinuous);
    EXPECT_EQ(theConfidenceParameter.GetDefault().GetDouble(), 95);
    EXPECT_EQ(thePercentilePlotParameter.GetDefault().GetLong(), 1);
    EXPECT_EQ(theErrorProtectionParameter.GetDefault().GetLong(), 1);
    ResetDefaults();
  }
  // A level strictly inside the range is taken.
  const std::vector<unsigned char> good = Stored(TypeContinuous, Bits(97.5));
  // 97.5 lies inside the range and has the right kind and size, so it replaces 95.
  StoreRaw("5025", REG_BINARY, good.data(), 16);
  LoadRememberedParameters();
  EXPECT_EQ(theConfidenceParameter.GetDefault().GetDouble(), 97.5);
}

}  // namespace
