// The installer's engine: install and uninstall sequences over a package folder, the
// Excel registration with its start-up list, the command line and the clean-up pass.
#include <algorithm>
#include <cstring>

#include "command_line.h"
#include "excel_registration.h"
#include "framework/app.h"
#include "framework/exception.h"
#include "inf_access.h"
#include "setup_globals.h"
#include "setup_machine.h"

namespace {

using setuptest::MachineTest;

const char* const kExcel8 = "Software\\Microsoft\\Office\\8.0\\Excel";
const char* const kXll = "C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL";

const char* const kInf =
    "[Version]\nSignature=$Chicago$\n"
    "[Strings]\nAppKey=\"SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\"\n"
    "[DialogInstall]\nCaption=Quorvex Setup\nText=first\xACsecond\nEmpty=\n"
    "[Directories]\nDefault=\"C:\\Program Files\\Quorvex\"\n"
    "[DestinationDirs]\nProgram=32768\nData=32768,Data\n"
    "[InstallFull]\nCopyFiles=Program, Data\nAddReg=Reg\nAddExcel=Excel\n"
    "[UninstallFull]\nDelFiles=Program, Data\nDelReg=Unreg\nDelExcel=Excel\n"
    "[Program]\nsetup\nquorvex.xll\n[Data]\nbook.xls\n"
    "[Reg]\nHKLM,%AppKey%,Path,,\"%32768%\"\n[Unreg]\nHKLM,\"SOFTWARE\\Quorvex\"\n"
    "[Excel]\n\"Software\\Microsoft\\Office\\8.0\\Excel\",\"%32768%\\quorvex.xll\",1\n";

class EngineTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Write("C:\\pkg\\setup", "setup program");
    Write("C:\\pkg\\quorvex.xll", "add-in");
    Write("C:\\pkg\\book.xls", "book");
    theSetupFolder = "C:\\pkg\\";
    InstallExcel();
    HKEY software;  // as on every machine
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software, nullptr);
    RegCloseKey(software);
  }
  void TearDown() override {
    theInf.Close();
    MachineTest::TearDown();
  }
  // Excel as installed on a machine: its two settings keys.
  static void InstallExcel() {
    for (const char* sub : {"\\Microsoft Excel", "\\Add-in Manager"}) {
      HKEY key;
      RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr);
      RegCloseKey(key);
    }
  }
  void OpenInf(const std::string& text) {
    Write("C:\\pkg\\quorvex.inf", text);
    theInf.Open("C:\\pkg\\quorvex.inf");
  }
  static void SetOpenList(const std::vector<std::string>& values) {
    HKEY key;
    RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Microsoft Excel").c_str(), 0, KEY_ALL_ACCESS, &key);
    for (size_t i = 0; i < values.size(); ++i)
      RegSetValueExA(key, OpenValueName(static_cast<int>(i)), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(values[i].c_str()), static_cast<DWORD>(values[i].size() + 1));
    RegCloseKey(key);
  }
  static std::vector<std::string> OpenList() {
    std::vector<std::string> list;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Microsoft Excel").c_str(), 0, KEY_READ, &key))
      return list;
    char name[32], data[1024];
    for (DWORD i = 0;; ++i) {
      DWORD nameSize = sizeof name, dataSize = sizeof data;
      if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize)) break;
      list.push_back(std::string(name) + "=" + data);
    }
    RegCloseKey(key);
    std::sort(list.begin(), list.end());
    return list;
  }
};

TEST_F(EngineTest, ReadsTextsWithLineBreaksAndEmptyKeysAsEmpty) {
  OpenInf(kInf);
  EXPECT_EQ(theInf.GetString("DialogInstall", "Text"), "first\nsecond");
  EXPECT_EQ(theInf.GetString("DialogInstall", "Empty"), "");
  EXPECT_EQ(theInf.GetString("DialogInstall", "Missing"), "");
  EXPECT_EQ(theInf.DirectoryOf(kDirProgramFiles), "C:\\Program Files");  // ProgramFilesDir is not set
  EXPECT_EQ(theInf.GetIntField("Excel", 0, 3), 1);
}

// Installing copies, registers and enters the add-in; uninstalling leaves the machine as
// it was before the install.
TEST_F(EngineTest, InstallThenUninstallLeavesTheMachineAsBefore) {
  OpenInf(kInf);
  auto before = Snapshot();
  RunInstall("C:\\Program Files\\Quorvex", nullptr);
  EXPECT_EQ(Read("C:\\Program Files\\Quorvex\\Data\\book.xls"), "book");
  char path[MAX_PATH];
  ASSERT_TRUE(
      ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", "Path", path, sizeof path));
  EXPECT_STREQ(path, "C:\\Program Files\\Quorvex");
  EXPECT_EQ(OpenList(), std::vector<std::string>{"OPEN=/R \"" + std::string(kXll) + "\""});

  RunUninstall("C:\\Program Files\\Quorvex", nullptr);
  EXPECT_FALSE(Exists("C:\\Program Files\\Quorvex\\Data"));  // emptied subfolder of DestinationDirs
  RemoveDirectoryA("C:\\Program Files\\Quorvex");            // the clean-up pass does this one
  auto after = Snapshot();
  EXPECT_EQ(after, before);
}

// The start-up list closes up around this add-in's entry, upper-casing the others.
TEST_F(EngineTest, StartUpListIsCompactedAndTheEntryAppended) {
  OpenInf(kInf);
  theInf.SetDirectoryId(kDirInstallFolder, "C:\\Program Files\\Quorvex");
  const std::string longOther = "/R \"C:\\" + std::string(300, 'X') + ".XLA\"";
  struct Case {
    const char* what;
    std::vector<std::string> list;
    bool add;
    std::vector<std::string> expected;
  } const cases[] = {
      {"other then ours",
       {"/r \"c:\\other.xla\"", "/R \"c:\\program files\\quorvex\\quorvex.xll\""},
       true,
       {"OPEN1=/R \"" + std::string(kXll) + "\"", "OPEN=/R \"C:\\OTHER.XLA\""}},
      {"remove ours first", {"/R \"" + std::string(kXll) + "\"", "other.xla"}, false, {"OPEN=OTHER.XLA"}},
      // A value longer than 270 bytes is read whole and the entries after it still count.
      {"long value kept",
       {longOther, "/R \"" + std::string(kXll) + "\"", "third.xla"},
       false,
       {"OPEN1=THIRD.XLA", "OPEN=" + longOther}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Microsoft Excel").c_str());
    InstallExcel();
    SetOpenList(c.list);
    RegisterExcelAddIns("Excel", c.add);
    EXPECT_EQ(OpenList(), c.expected);
  }
}

TEST_F(EngineTest, RegistrationLinesWithoutAPathOrStartUpFlagAreHandled) {
  OpenInf(std::string(kInf) +
          "[NoPath]\n\"Software\\Microsoft\\Office\\8.0\\Excel\",,1\n"
          "[NoStartup]\n\"Software\\Microsoft\\Office\\8.0\\Excel\",\"C:\\q.xll\",0\n");
  SetOpenList({"a.xla", "b.xla"});
  RegisterExcelAddIns("NoPath", true);  // an empty path would match every value
  EXPECT_EQ(OpenList(), (std::vector<std::string>{"OPEN1=b.xla", "OPEN=a.xla"}));
  RegisterExcelAddIns("NoStartup", true);
  EXPECT_EQ(OpenList(), (std::vector<std::string>{"OPEN1=B.XLA", "OPEN=A.XLA"}));
  char value[8] = "x";
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Add-in Manager").c_str(), "C:\\Q.XLL",
                                 value, sizeof value) ||
              value[0] == '\0');
  RegisterExcelAddIns("", true);  // nothing
}

// A copy that fails during the install ends it with a message, and nothing is left.
TEST_F(EngineTest, FailedInstallShowsTheErrorAndLeavesNothing) {
  OpenInf(kInf);
  std::filesystem::remove(Host("C:\\pkg\\book.xls"));
  auto before = Snapshot();
  bool thrown = false;
  try {
    RunInstall("C:\\Program Files\\Quorvex", nullptr);
  } catch (CException* e) {
    e->Delete();
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_GE(qvwin::MessageBoxes().size(), 1u);
  EXPECT_NE(qvwin::MessageBoxes().front().text.find("book.xls"), std::string::npos);
}

TEST_F(EngineTest, AHostileInfIsRefusedWithOneMessageNamingFileAndLine) {
  bool thrown = false;
  try {
    OpenInf(std::string(kInf) + "[Bad]\nCopyFiles=Evil\n[Evil]\nx,..\\..\\WINDOWS\\win.ini\n");
  } catch (CException* e) {
    e->Delete();
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("C:\\pkg\\quorvex.inf"), std::string::npos) << boxes[0].text;
  const std::string line = "line " + std::to_string(std::count(kInf, kInf + std::strlen(kInf), '\n') + 4);
  EXPECT_NE(boxes[0].text.find(line), std::string::npos) << boxes[0].text;
}

TEST_F(EngineTest, CommandLineSwitchesIgnoreCase) {
  struct Case {
    std::vector<std::string> args;
    bool uninstall, cleanup;
    const char* file;
  } const cases[] = {
      {{}, false, false, ""},
      {{"-u"}, true, false, ""},
      {{"/U", "C:\\x.inf"}, true, false, "C:\\x.inf"},
      {{"/c", "C:\\A\\setup"}, false, true, "C:\\A\\setup"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("setup")};
    for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    AfxSetCommandLineArguments(static_cast<int>(argv.size()), argv.data());
    SetupCommandLineInfo info;
    AfxGetApp()->ParseCommandLine(info);
    EXPECT_EQ(info.uninstall, c.uninstall);
    EXPECT_EQ(info.cleanup, c.cleanup);
    EXPECT_EQ(info.m_strFileName, c.file);
  }
}

TEST_F(EngineTest, CleanupPassRemovesTheProgramAndEmptiedFoldersUpToTheDrive) {
  Write("C:\\A\\B\\setup", "program");
  RunCleanupPass("C:\\A\\B\\setup");
  EXPECT_FALSE(Exists("C:\\A"));
  EXPECT_TRUE(Exists("C:\\"));
  Write("C:\\K\\keep.txt", "x");
  Write("C:\\K\\B\\setup", "program");
  RunCleanupPass("C:\\K\\B\\setup");
  EXPECT_FALSE(Exists("C:\\K\\B"));
  EXPECT_TRUE(Exists("C:\\K\\keep.txt"));
  RunCleanupPass("C:\\K\\gone\\setup");  // a missing file ends at once
}

}  // namespace

#include "install_folder.h"

namespace {

// The install folder must be a full path: an empty one would register an add-in that was
// never copied, a relative one would land in whatever folder is current.
TEST_F(EngineTest, OnlyAFullInstallFolderIsTaken) {
  struct Case {
    const char* folder;
    bool usable;
  } const cases[] = {
      {"C:\\Program Files\\Quorvex", true},
      {"d:\\Q", true},
      {"", false},
      {"Quorvex", false},
      {"..\\Quorvex", false},
      {"\\Quorvex", false},
      {"C:Quorvex", false},
      {"C:\\", false},
      {"C:\\ .", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUsableInstallFolder(c.folder), c.usable) << c.folder;
  EXPECT_FALSE(CheckInstallFolder(""));
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, kFolderRefusedText);
}

}  // namespace
