// Excel's auto-load list as the add-in asks, tidies and switches it: one table of the
// list before, the action, the list after and the answer, under the settings of Excel 7
// and Excel 8, each case in a machine folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/xll_application.h"
#include "win_testing_system.h"
#include "windows.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kPath = "C:\\Program Files\\Quorvex\\quorvex.xll";
constexpr const char* kEntry = "/R \"C:\\Program Files\\Quorvex\\quorvex.xll\"";
constexpr const char* kOther = "/R \"C:\\Tools\\other.xla\"";
constexpr const char* kAnother = "C:\\Tools\\another.xll";
constexpr const char* kOlder = "/R \"C:\\Old\\quorvex.xll\"";
constexpr const char* kInstalled = "/R \"C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL\"";  // as the installer writes it

// The add-in at kPath in Excel of a version, without asking Excel anything.
class PlacedXll : public XLL {
 public:
  PlacedXll(int32_t version, const char* path) : XLL(1) {
    m_excelVersion = version;
    m_libraryPath = path;
  }
};

std::string ExcelKey(int version) {
  return version == 7 ? "SOFTWARE\\Microsoft\\Excel\\7.0" : "SOFTWARE\\Microsoft\\Office\\8.0\\Excel";
}

// Every value of a subkey of Excel's settings, in the order they stand.
Values ReadValues(int version, const char* subkey) {
  Values values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (ExcelKey(version) + "\\" + subkey).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return values;
  for (DWORD i = 0;; ++i) {
    char name[256] = {}, data[512] = {};
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
        ERROR_SUCCESS)
      break;
    values.push_back({name, data});
  }
  RegCloseKey(key);
  return values;
}

void WriteValues(int version, const char* subkey, const Values& values) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (ExcelKey(version) + "\\" + subkey).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : values)
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

// Values in the order the add-in leaves them: the rewritten names first, in order.
Values Sorted(Values values) {
  std::sort(values.begin(), values.end());
  return values;
}

enum class Action { kQuery, kOn, kOff };

TEST(AutoLoadList, AskTidyAndSwitch) {
  struct Case {
    const char* what;
    Values before;
    Action action;
    Values after;
    bool answer;  // of the query; for switching, what a query answers afterwards
  } cases[] = {
      {"empty list", {}, Action::kQuery, {}, false},
      {"empty list, on", {}, Action::kOn, {{"OPEN", kEntry}}, true},
      {"empty list, off", {}, Action::kOff, {}, false},
      {"another add-in, then this one from an older folder",
       {{"OPEN", kOther}, {"OPEN1", kOlder}},
       Action::kQuery,
       {{"OPEN", kOther}},
       false},
      {"the older folder's entry replaced when switched on",
       {{"OPEN", kOther}, {"OPEN1", kOlder}},
       Action::kOn,
       {{"OPEN", kOther}, {"OPEN1", kEntry}},
       true},
      {"this add-in first, another second",
       {{"OPEN", kEntry}, {"OPEN1", kOther}},
       Action::kQuery,
       {{"OPEN", kEntry}, {"OPEN1", kOther}},
       true},
      {"off in the middle of three",
       {{"OPEN", kOther}, {"OPEN1", kEntry}, {"OPEN2", kAnother}},
       Action::kOff,
       {{"OPEN", kOther}, {"OPEN1", kAnother}},
       false},
      {"an older entry in the middle: nothing stale stays behind the shorter list",
       {{"OPEN", kOther}, {"OPEN1", kOlder}, {"OPEN2", kAnother}},
       Action::kQuery,
       {{"OPEN", kOther}, {"OPEN1", kAnother}},
       false},
      {"the installer's upper-case path is this add-in",
       {{"OPEN", kInstalled}},
       Action::kQuery,
       {{"OPEN", kInstalled}},
       true},
      {"the installer's upper-case path goes when switched off",
       {{"OPEN", kOther}, {"OPEN1", kInstalled}},
       Action::kOff,
       {{"OPEN", kOther}},
       false},
      {"switched on twice: one entry", {{"OPEN", kEntry}}, Action::kOn, {{"OPEN", kEntry}}, true},
      {"the installer's entry after another add-in is found",
       {{"OPEN", kOther}, {"OPEN1", kInstalled}},
       Action::kQuery,
       {{"OPEN", kOther}, {"OPEN1", kInstalled}},
       true},
      {"switched on beside the installer's entry: no duplicate",
       {{"OPEN", kOther}, {"OPEN1", kInstalled}},
       Action::kOn,
       {{"OPEN", kOther}, {"OPEN1", kEntry}},
       true},
      // Entries that earlier versions of the add-in wrote with a blank before the number.
      {"the blank spelling is read and rewritten without it",
       {{"OPEN", kOther}, {"OPEN 1", kOlder}, {"OPEN 2", kEntry}},
       Action::kQuery,
       {{"OPEN", kOther}, {"OPEN1", kEntry}},
       true},
      {"a number missing in one spelling does not end the walk",
       {{"OPEN", kOther}, {"OPEN 1", kAnother}, {"OPEN2", kInstalled}},
       Action::kOff,
       {{"OPEN", kOther}, {"OPEN1", kAnother}},
       false},
      {"both spellings under one number both count",
       {{"OPEN", kOther}, {"OPEN1", kAnother}, {"OPEN 1", kEntry}},
       Action::kQuery,
       {{"OPEN", kOther}, {"OPEN1", kAnother}, {"OPEN2", kEntry}},
       true},
  };
  for (int version : {7, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(version) + ": " + c.what);
      std::string pattern = (std::filesystem::temp_directory_path() / "qv_autoload_XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      qvwin::SetMachineFolder(pattern);
      WriteValues(version, "Microsoft Excel", c.before);
      {
        PlacedXll xll(version, kPath);
        bool answer = false;
        if (c.action == Action::kQuery) {
          answer = xll.IsAutoLoad();
        } else {
          xll.SetAutoLoad(c.action == Action::kOn);
          EXPECT_EQ(ReadValues(version, "Add-in Manager"), (Values{{kPath, ""}}));
          answer = xll.IsAutoLoad();
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Sorted(ReadValues(version, "Microsoft Excel")), Sorted(c.after));
        // The other version's settings are never touched.
        EXPECT_TRUE(ReadValues(version == 7 ? 8 : 7, "Microsoft Excel").empty());
      }
      qvwin::SetMachineFolder("");
      std::error_code ignored;
      std::filesystem::remove_all(pattern, ignored);
    }
  }
}

// The slot the caller that switches asks for: in remove mode always the first free
// name, whatever stood where.
TEST(AutoLoadList, RemoveModeAnswersTheFirstFreeName) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv_autoload_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  qvwin::SetMachineFolder(pattern);
  WriteValues(8, "Microsoft Excel", {{"OPEN", kEntry}, {"OPEN1", kOther}, {"OPEN 2", kAnother}});
  {
    PlacedXll xll(8, kPath);
    CStr slot;
    EXPECT_FALSE(xll.ScanOpenList(true, &slot));
    EXPECT_STREQ(slot, "OPEN2");
    EXPECT_FALSE(xll.ScanOpenList(false, nullptr));
  }
  qvwin::SetMachineFolder("");
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
}

}  // namespace
