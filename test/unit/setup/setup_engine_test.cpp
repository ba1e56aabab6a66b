// The installer's engine: install and uninstall sequences over a package folder, the
// Excel registration with its start-up list, the command line and the clean-up pass.
#include <algorithm>
#include <chrono>
#include <functional>
#include <cctype>
#include <cstring>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "command_line.h"
#include "excel_registration.h"
#include "framework/app.h"
#include "framework/exception.h"
#include "inf_access.h"
#include "setup_globals.h"
#include "setup_machine.h"

namespace {

// Whether a step of the installer fails (with the framework exception it throws, deleted here).
bool Fails(const std::function<void()>& run) {
  try {
    run();
  } catch (CException* e) {
    e->Delete();
    return true;
  }
  return false;
}

// Runs the file at `path` (a copy of /bin/sleep) for up to a minute, so that it is in use
// until EndInUse; 0 when it did not start.
pid_t StartInUse(const std::string& path) {
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
  pid_t running = 0;
  return posix_spawn(&running, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? running : 0;
}

void EndInUse(pid_t running) {
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
}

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
    PreparePackage();
  }
  // The package beside setup, Excel, and the machine's SOFTWARE key.
  void PreparePackage() {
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
  // A fresh machine folder for one case of a table, prepared as SetUp does.
  void NewMachine(const std::string& inf) {
    theInf.Close();
    std::filesystem::remove_all(root_ / "machine");
    qvwin::SetMachineFolder((root_ / "machine").string());
    qvwin::ClearMessageBoxes();
    PreparePackage();
    OpenInf(inf);
  }
  // Sets a file's time of last change `days` from now.
  static void Age(const std::string& windowsPath, int days) {
    std::filesystem::last_write_time(Host(windowsPath),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(24 * days));
  }
  // The package carries its list of its files, as the build writes it, and installs it.
  static std::string WithPackageList(std::string inf) {
    inf.replace(inf.find("[Strings]\n") + 10, 0, "Checksums=quorvex.crc\n");
    inf.replace(inf.find("[Program]\n") + 10, 0, "quorvex.crc\n");
    return inf;
  }
  // Writes the list of the package's files with the build's own tool.
  static void WritePackageList() {
    const std::string command = std::string("'") + QUORVEX_PACKAGE_CHECKSUMS + "' '" + Host("C:\\pkg") +
                                "' quorvex.crc";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
  static void SetNamedValues(const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key;
    RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Microsoft Excel").c_str(), 0, KEY_ALL_ACCESS, &key);
    for (const auto& [name, value] : values)
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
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

// The start-up list closes up around this add-in's entry, upper-casing the others. The
// add-in wrote further names with a blank ("OPEN 1") in earlier versions: they count as
// much as Excel's own ("OPEN1"), and the list is written back in Excel's spelling.
TEST_F(EngineTest, StartUpListIsCompactedAndTheEntryAppended) {
  OpenInf(kInf);
  theInf.SetDirectoryId(kDirInstallFolder, "C:\\Program Files\\Quorvex");
  const std::string longOther = "/R \"C:\\" + std::string(300, 'X') + ".XLA\"";
  const std::string ours = "/R \"" + std::string(kXll) + "\"";
  const std::string oursByTheAddIn = "/R \"C:\\Program Files\\Quorvex\\quorvex.xll\"";
  using Named = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Named list;
    bool add;
    std::vector<std::string> expected;
  } const cases[] = {
      {"other then ours",
       {{"OPEN", "/r \"c:\\other.xla\""}, {"OPEN1", "/R \"c:\\program files\\quorvex\\quorvex.xll\""}},
       true,
       {"OPEN1=" + ours, "OPEN=/R \"C:\\OTHER.XLA\""}},
      {"remove ours first", {{"OPEN", ours}, {"OPEN1", "other.xla"}}, false, {"OPEN=OTHER.XLA"}},
      // A value longer than 270 bytes is read whole and the entries after it still count.
      {"long value kept",
       {{"OPEN", longOther}, {"OPEN1", ours}, {"OPEN2", "third.xla"}},
       false,
       {"OPEN1=THIRD.XLA", "OPEN=" + longOther}},
      {"the add-in's own entry after another add-in is replaced, not doubled",
       {{"OPEN", "other.xla"}, {"OPEN 1", oursByTheAddIn}},
       true,
       {"OPEN1=" + ours, "OPEN=OTHER.XLA"}},
      {"the add-in's own entry after another add-in is removed",
       {{"OPEN", "other.xla"}, {"OPEN 1", oursByTheAddIn}},
       false,
       {"OPEN=OTHER.XLA"}},
      {"a number missing in one spelling does not end the walk",
       {{"OPEN", "a.xla"}, {"OPEN 1", "b.xla"}, {"OPEN2", ours}, {"OPEN 3", "c.xla"}},
       false,
       {"OPEN1=B.XLA", "OPEN2=C.XLA", "OPEN=A.XLA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Microsoft Excel").c_str());
    InstallExcel();
    SetNamedValues(c.list);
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

// Installing into another folder moves the install: the earlier copy leaves Excel's lists
// and the disk (the user's own files in it stay), and one uninstall leaves the machine
// as it was.
TEST_F(EngineTest, InstallingIntoASecondFolderTakesTheFirstCopyAway) {
  OpenInf(kInf);
  SetOpenList({"/R \"C:\\TOOLS\\OTHER.XLA\""});  // as any install leaves it: upper case
  auto before = Snapshot();
  RunInstall("C:\\First\\Quorvex", nullptr);
  Write("C:\\First\\Quorvex\\Data\\mine.xls", "the user's own");
  RunInstall("C:\\Second\\Quorvex", nullptr);

  EXPECT_EQ(OpenList(), (std::vector<std::string>{"OPEN1=/R \"C:\\SECOND\\QUORVEX\\QUORVEX.XLL\"",
                                                  "OPEN=/R \"C:\\TOOLS\\OTHER.XLA\""}));
  char value[8];
  const std::string manager = std::string(kExcel8) + "\\Add-in Manager";
  EXPECT_FALSE(
      ReadRegistryString(HKEY_CURRENT_USER, manager.c_str(), "C:\\FIRST\\QUORVEX\\QUORVEX.XLL", value, sizeof value));
  EXPECT_FALSE(Exists("C:\\First\\Quorvex\\quorvex.xll"));
  EXPECT_EQ(Read("C:\\First\\Quorvex\\Data\\mine.xls"), "the user's own");
  EXPECT_EQ(Read("C:\\Second\\Quorvex\\Data\\book.xls"), "book");

  RunUninstall("C:\\Second\\Quorvex", nullptr);
  for (const char* folder : {"C:\\Second\\Quorvex", "C:\\Second"}) RemoveDirectoryA(folder);  // the clean-up pass
  std::filesystem::remove_all(Host("C:\\First"));  // the user's own file and its folders
  EXPECT_EQ(Snapshot(), before);
}

// A registry failure after the copy shows the registry's own error, and the files it
// copied go again: nothing would record them for an uninstall.
TEST_F(EngineTest, ARegistryFailureShowsItsErrorAndTakesTheCopiedFilesAway) {
  // A key name of more than 255 characters: the registry refuses to make it.
  std::string inf = std::string(kInf) + "[BadReg]\nHKLM,\"SOFTWARE\\" + std::string(300, 'k') + "\",Path,,x\n";
  inf.replace(inf.find("AddReg=Reg"), 10, "AddReg=BadReg");
  OpenInf(inf);
  auto before = Snapshot();
  bool thrown = false;
  try {
    RunInstall("C:\\Quorvex", nullptr);
  } catch (CException* e) {
    e->Delete();
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  char expected[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_BAD_PATHNAME, 0, expected,
                 sizeof expected, nullptr);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, expected);
  EXPECT_EQ(Snapshot(), before);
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
    const char* folder = "";
  } const cases[] = {
      {{}, false, false, ""},
      {{"-u"}, true, false, ""},
      {{"/U", "C:\\x.inf"}, true, false, "C:\\x.inf"},
      {{"/c", "C:\\A\\setup"}, false, true, "C:\\A\\setup"},
      {{"/C", "C:\\A\\B\\setup", "C:\\A"}, false, true, "C:\\A\\B\\setup", "C:\\A"},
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
    EXPECT_EQ(info.cleanupFolder, c.folder);
  }
}

// The clean-up pass removes the program and the emptied folders the install made (the
// outermost one it is given), never a folder it found: C:\\Program Files stays however
// empty it is.
TEST_F(EngineTest, CleanupPassRemovesTheProgramAndOnlyTheFoldersTheInstallMade) {
  // C:\ reached through drive R: (the host's root), as through a SUBST drive.
  std::string onR = "R:" + Host("C:\\");
  std::replace(onR.begin(), onR.end(), '/', '\\');
  while (onR.back() == '\\') onR.pop_back();
  struct Case {
    const char* what;
    std::string program;
    std::string made;  // the outermost folder the install made
    std::vector<std::string> others, gone, kept;
  } const cases[] = {
      {"two folders made", "C:\\A\\B\\setup", "C:\\A", {}, {"C:\\A"}, {"C:\\"}},
      {"in C:\\Program Files",
       "C:\\Program Files\\Quorvex\\setup",
       "C:\\Program Files\\Quorvex",
       {},
       {"C:\\Program Files\\Quorvex"},
       {"C:\\Program Files"}},
      {"a folder made that holds another file",
       "C:\\K\\B\\setup",
       "C:\\K",
       {"C:\\K\\keep.txt"},
       {"C:\\K\\B"},
       {"C:\\K\\keep.txt"}},
      {"no folder made", "C:\\Tools\\setup", "", {}, {"C:\\Tools\\setup"}, {"C:\\Tools"}},
      {"a folder that does not hold the program", "C:\\T\\setup", "C:\\U", {}, {"C:\\T\\setup"}, {"C:\\T"}},
      // No install makes a drive's root or the system's own folders: such a bound removes
      // no folder.
      {"the drive's root as the bound",
       "C:\\Program Files\\Quorvex\\setup",
       "C:\\",
       {},
       {"C:\\Program Files\\Quorvex\\setup"},
       {"C:\\Program Files\\Quorvex", "C:\\Program Files"}},
      {"the Program Files folder as the bound",
       "C:\\Program Files\\Quorvex\\setup",
       "C:\\Program Files\\",
       {},
       {"C:\\Program Files\\Quorvex\\setup"},
       {"C:\\Program Files\\Quorvex", "C:\\Program Files"}},
      // The system's folders are known however they are reached.
      {"C:\\ through another drive as the bound",
       onR + "\\Program Files\\Quorvex\\setup",
       onR,
       {},
       {"C:\\Program Files\\Quorvex\\setup"},
       {"C:\\Program Files\\Quorvex", "C:\\Program Files"}},
      {"the made folder through another drive as the bound",
       onR + "\\Program Files\\Quorvex\\setup",
       onR + "\\Program Files\\Quorvex",
       {},
       {"C:\\Program Files\\Quorvex"},
       {"C:\\Program Files"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    Write(c.program, "program");
    for (const std::string& other : c.others) Write(other, "other");
    RunCleanupPass(c.program, c.made);
    for (const std::string& gone : c.gone) EXPECT_FALSE(Exists(gone)) << gone;
    for (const std::string& kept : c.kept) EXPECT_TRUE(Exists(kept)) << kept;
  }
  RunCleanupPass("C:\\K\\gone\\setup", "C:\\K");  // a missing file ends at once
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
  std::string empty;
  EXPECT_FALSE(CheckInstallFolder(empty));
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, kFolderRefusedText);
}

// A folder typed with "." and ".." parts is taken in its full form, and installs there.
TEST_F(EngineTest, AFolderWithDotPartsIsTakenInItsFullForm) {
  OpenInf(kInf);
  struct Case {
    const char* typed;
    const char* full;  // null: refused
  } const cases[] = {
      {"C:\\Program Files\\.\\Quorvex", "C:\\Program Files\\Quorvex"},
      {"C:\\Program Files\\Other\\..\\Quorvex\\", "C:\\Program Files\\Quorvex"},
      {"C:\\Quorvex\\..", nullptr},  // the drive's root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string folder = c.typed;
    qvwin::ClearMessageBoxes();
    EXPECT_EQ(CheckInstallFolder(folder), c.full != nullptr);
    if (c.full != nullptr)
      EXPECT_EQ(folder, c.full);
    else
      ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  }
  std::string folder = "C:\\Program Files\\Other\\..\\Quorvex";
  ASSERT_TRUE(CheckInstallFolder(folder));
  RunInstall(folder, nullptr);
  EXPECT_EQ(Read("C:\\Program Files\\Quorvex\\Data\\book.xls"), "book");
  EXPECT_FALSE(Exists("C:\\Program Files\\Other"));
}

// A folder whose paths fit installs and registers with Excel, however close to the limit;
// one whose paths would not fit is refused, saying so, before anything is copied.
TEST_F(EngineTest, LongFoldersRegisterWithExcelOrAreRefusedBeforeAnyCopy) {
  OpenInf(kInf);
  // C:\ and parts of 50 letters: the Excel line's fields read once 211 characters would
  // not fit with those after them; its longest file, \Data\book.xls, fits up to 245.
  auto folderOf = [](size_t length) {
    std::string folder = "C:\\";
    while (folder.size() < length) folder += (folder.size() - 3) % 51 == 50 ? '\\' : 'f';
    if (folder.back() == '\\') folder.back() = 'g';
    return folder;
  };
  for (size_t length : {211u, 230u, 245u}) {
    SCOPED_TRACE(length);
    const std::string folder = folderOf(length);
    RunInstall(folder, nullptr);
    std::string upper = folder + "\\QUORVEX.XLL";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(OpenList(), std::vector<std::string>{"OPEN=/R \"" + upper + "\""});
    RunUninstall(folder, nullptr);
    EXPECT_TRUE(OpenList().empty());
  }
  for (size_t length : {246u, 259u, 300u}) {
    SCOPED_TRACE(length);
    const std::string folder = folderOf(length);
    qvwin::ClearMessageBoxes();
    auto before = Snapshot();
    bool thrown = false;
    try {
      RunInstall(folder, nullptr);
    } catch (CException* e) {
      e->Delete();
      thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
    EXPECT_EQ(qvwin::MessageBoxes()[0].text, FolderTooLongText(folder));
    // The folder page refuses it at once, with the same message.
    std::string typed = folder;
    qvwin::ClearMessageBoxes();
    EXPECT_FALSE(CheckInstallFolder(typed));
    ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
    EXPECT_EQ(qvwin::MessageBoxes()[0].text, FolderTooLongText(folder));
  }
}

}  // namespace

#include "file_names.h"

namespace {

// The Excel entries of the add-in: the start-up list and the Add-in Manager's values.
std::vector<std::string> AddInManager() {
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Add-in Manager").c_str(), 0, KEY_READ, &key))
    return names;
  char name[MAX_PATH];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr)) break;
    names.push_back(name);
  }
  RegCloseKey(key);
  return names;
}

// Installing again into the folder of the install, in whatever spelling, is no move: the
// files just installed stay and Excel has one entry, in the new spelling. Only another
// folder is a move, which takes the earlier copy away.
TEST_F(EngineTest, ReinstallingIntoOneFolderSpeltAnotherWayKeepsTheInstall) {
  struct Case {
    const char* what;
    const char* first;
    const char* second;
    const char* entry;  // the add-in's path in Excel's lists afterwards
  } const cases[] = {
      {"short alias", "C:\\Program Files\\Quorvex", "C:\\PROGRA~1\\Quorvex", "C:\\PROGRA~1\\QUORVEX\\QUORVEX.XLL"},
      {"short aliases back to long names", "C:\\Program Files\\Quorvex Stats", "C:\\PROGRA~1\\QUORVE~1",
       "C:\\PROGRA~1\\QUORVE~1\\QUORVEX.XLL"},
      {"long names after an alias", "C:\\PROGRA~1\\Quorvex", "C:\\Program Files\\Quorvex",
       "C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL"},
      {"accented capitals", "C:\\Fran\xE7ois\\Quorvex", "C:\\FRAN\xC7OIS\\Quorvex",
       "C:\\FRAN\xC7OIS\\QUORVEX\\QUORVEX.XLL"},
      {"s caron, oe, z caron, y diaeresis", "C:\\\x9A\x9C\x9E\xFF\\Quorvex", "C:\\\x8A\x8C\x8E\x9F\\Quorvex",
       "C:\\\x8A\x8C\x8E\x9F\\QUORVEX\\QUORVEX.XLL"},
      {"case", "C:\\Program Files\\Quorvex", "c:\\program files\\quorvex", "C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL"},
      {"trailing backslash", "C:\\Program Files\\Quorvex", "C:\\Program Files\\Quorvex\\",
       "C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL"},  // the Setup API drops it
      {"doubled backslash", "C:\\Program Files\\Quorvex", "C:\\Program Files\\\\Quorvex",
       "C:\\PROGRAM FILES\\\\QUORVEX\\QUORVEX.XLL"},
      {"trailing dot and blank", "C:\\Program Files\\Quorvex", "C:\\Program Files\\Quorvex. ",
       "C:\\PROGRAM FILES\\QUORVEX. \\QUORVEX.XLL"},
      {"a .\\ part", "C:\\Program Files\\Quorvex", "C:\\Program Files\\.\\Quorvex",
       "C:\\PROGRAM FILES\\.\\QUORVEX\\QUORVEX.XLL"},
      {"another folder: a move", "C:\\Program Files\\Quorvex", "C:\\Program Files\\Quorvex2",
       "C:\\PROGRAM FILES\\QUORVEX2\\QUORVEX.XLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    RunInstall(c.first, nullptr);
    RunInstall(c.second, nullptr);
    EXPECT_EQ(Read(std::string(c.second) + "\\quorvex.xll"), "add-in");
    EXPECT_EQ(Read(std::string(c.second) + "\\Data\\book.xls"), "book");
    EXPECT_EQ(OpenList(), std::vector<std::string>{"OPEN=/R \"" + std::string(c.entry) + "\""});
    EXPECT_EQ(AddInManager(), std::vector<std::string>{c.entry});
    if (SamePath(c.first, c.second)) continue;
    EXPECT_FALSE(Exists(std::string(c.first) + "\\quorvex.xll"));
    EXPECT_FALSE(Exists(c.first));
  }
}

// A failed install takes back what its copy wrote and nothing else: a newer file the copy
// kept stays, an older one it replaced comes back, the user's own files stay.
TEST_F(EngineTest, AFailedInstallTakesBackExactlyWhatItsCopyWrote) {
  // The registry refuses a key name of more than 255 characters: the install fails after
  // its copy.
  std::string inf = std::string(kInf) + "[BadReg]\nHKLM,\"SOFTWARE\\" + std::string(300, 'k') + "\",Path,,x\n";
  inf.replace(inf.find("AddReg=Reg"), 10, "AddReg=BadReg");
  struct File {
    const char* path;
    const char* content;
    int days;  // its time of last change, from now
  };
  struct Case {
    const char* what;
    std::vector<File> before;
  } const cases[] = {
      {"nothing there", {}},
      {"a newer book the copy keeps", {{"C:\\Tools\\Data\\book.xls", "the user's newer book", 1}}},
      {"an older add-in the copy replaces", {{"C:\\Tools\\quorvex.xll", "older add-in", -1}}},
      {"both, beside a file of the user's",
       {{"C:\\Tools\\Data\\book.xls", "the user's newer book", 1},
        {"C:\\Tools\\quorvex.xll", "older add-in", -1},
        {"C:\\Tools\\Data\\mine.xls", "mine", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(inf);
    for (const File& f : c.before) {
      Write(f.path, f.content);
      Age(f.path, f.days);
    }
    auto before = Snapshot();
    bool thrown = false;
    try {
      RunInstall("C:\\Tools", nullptr);
    } catch (CException* e) {
      e->Delete();
      thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(Snapshot(), before);
  }
}

// The message that names the files an install or uninstall kept: one box, one line per file
// after its first line.
::testing::AssertionResult NamesKeptFiles(const std::vector<std::string>& kept) {
  auto boxes = qvwin::MessageBoxes();
  if (kept.empty()) {
    if (boxes.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a message: " << boxes[0].text;
  }
  if (boxes.size() != 1) return ::testing::AssertionFailure() << boxes.size() << " messages";
  const std::string& text = boxes[0].text;
  for (const std::string& file : kept)
    if (text.find("\n" + file) == std::string::npos)
      return ::testing::AssertionFailure() << file << " not in " << text;
  if (std::count(text.begin(), text.end(), '\n') != static_cast<long>(kept.size()))
    return ::testing::AssertionFailure() << "other files named: " << text;
  return ::testing::AssertionSuccess();
}

// Moving the install takes from the earlier folder only the files still as the earlier
// install put them; the others are kept, and the user is told which.
TEST_F(EngineTest, AMoveRemovesOnlyTheEarlierFilesStillAsInstalled) {
  const std::string first = "C:\\First\\Quorvex";
  const std::string book = first + "\\Data\\book.xls", setup = first + "\\setup", xll = first + "\\quorvex.xll";
  struct Case {
    const char* what;
    std::function<void()> beforeFirst, afterFirst;
    std::vector<std::string> kept;
  } const cases[] = {
      {"unchanged", [] {}, [] {}, {}},
      {"the book edited by the user", [] {}, [&] { Write(book, "my notes"); }, {book}},
      // The bytes decide, not the time: a FAT volume moves every time by an hour, and an
      // edit can keep both the size and the time.
      {"the same bytes at another time", [] {}, [&] { Age(book, -3); }, {}},
      {"an edit that keeps the size and the time",
       [] {},
       [&] {
         auto time = std::filesystem::last_write_time(Host(book));
         Write(book, "BOOK");
         std::filesystem::last_write_time(Host(book), time);
       },
       {book}},
      {"the folder emptied and reused by another program",
       [] {},
       [&] {
         std::filesystem::remove_all(Host(first));
         Write(setup, "another program's setup");
       },
       {setup}},
      {"a newer book of the user's that the first install left",
       [&] {
         Write(book, "the user's newer book");
         Age(book, 1);
       },
       [] {},
       {book}},
      {"no record of the first install",
       [] {},
       [] { RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\\Installed Files"); },
       {book, xll, setup}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    c.beforeFirst();
    RunInstall(first, nullptr);
    c.afterFirst();
    std::map<std::string, std::string> keptContent;
    for (const std::string& file : c.kept) keptContent[file] = Read(file);
    qvwin::ClearMessageBoxes();
    RunInstall("C:\\Second\\Quorvex", nullptr);

    EXPECT_EQ(Read("C:\\Second\\Quorvex\\Data\\book.xls"), "book");
    for (const std::string& file : {book, setup, xll}) {
      auto kept = keptContent.find(file);
      if (kept == keptContent.end())
        EXPECT_FALSE(Exists(file)) << file;
      else
        EXPECT_EQ(Read(file), kept->second) << file;
    }
    EXPECT_TRUE(NamesKeptFiles(c.kept));
    if (c.kept.empty()) {
      EXPECT_FALSE(Exists(first));
    }
  }
}

}  // namespace

namespace {

// Excel makes its settings keys at its first start. Where no version has made them, the
// install makes them as Excel would and enters the add-in; where the registry refuses,
// the user is told plainly how to start the add-in.
TEST_F(EngineTest, AnInstallWhereExcelNeverStartedRegistersTheAddIn) {
  const char* const kExcel7 = "Software\\Microsoft\\Excel\\7.0";
  const std::string refused = "S\\" + std::string(256, 'k');  // a key name the registry refuses
  struct Case {
    const char* what;
    bool excel8Started;
    std::string versions;  // the registration section's lines
    std::vector<const char*> registered, notMade;
    bool told;
  } const cases[] = {
      {"never started",
       false,
       "\"Software\\Microsoft\\Excel\\7.0\",\"%32768%\\quorvex.xll\",1\n"
       "\"Software\\Microsoft\\Office\\8.0\\Excel\",\"%32768%\\quorvex.xll\",1\n",
       {kExcel7, kExcel8},
       {},
       false},
      {"Excel 8 started before",
       true,
       "\"Software\\Microsoft\\Excel\\7.0\",\"%32768%\\quorvex.xll\",1\n"
       "\"Software\\Microsoft\\Office\\8.0\\Excel\",\"%32768%\\quorvex.xll\",1\n",
       {kExcel8},
       {kExcel7},
       false},
      {"the registry refuses the keys",
       false,
       "\"" + refused + "\",\"%32768%\\quorvex.xll\",1\n",
       {},
       {kExcel8},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string inf = kInf;
    inf.replace(inf.find("[Excel]\n") + 8, std::string::npos, c.versions);
    NewMachine(inf);
    if (!c.excel8Started) {
      // An empty machine: no Excel settings at all.
      for (const std::string& key :
           {std::string(kExcel8) + "\\Microsoft Excel", std::string(kExcel8) + "\\Add-in Manager",
            std::string(kExcel8), std::string("Software\\Microsoft\\Office\\8.0"),
            std::string("Software\\Microsoft\\Office"), std::string("Software\\Microsoft")})
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS) << key;
    }
    RunInstall("C:\\Program Files\\Quorvex", nullptr);
    for (const char* version : c.registered) {
      SCOPED_TRACE(version);
      char value[MAX_PATH] = "";
      EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, (std::string(version) + "\\Microsoft Excel").c_str(), "OPEN",
                                     value, sizeof value));
      EXPECT_EQ(std::string(value), "/R \"" + std::string(kXll) + "\"");
      EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, (std::string(version) + "\\Add-in Manager").c_str(), kXll,
                                     value, sizeof value));
    }
    for (const char* version : c.notMade) {
      HKEY key;
      EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, version, 0, KEY_READ, &key), ERROR_SUCCESS) << version;
    }
    auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(boxes[0].text.find("could not enter Quorvex"), std::string::npos) << boxes[0].text;
      EXPECT_NE(boxes[0].text.find("C:\\Program Files\\Quorvex\\quorvex.xll"), std::string::npos) << boxes[0].text;
    }
    EXPECT_EQ(Read("C:\\Program Files\\Quorvex\\quorvex.xll"), "add-in");
  }
}

}  // namespace

namespace {


// An uninstall removes only the files still as the install record has them: a file edited
// since, or one the install left because it was the user's, stays, and one message names
// it, as a move does.
TEST_F(EngineTest, AnUninstallRemovesOnlyTheFilesStillAsInstalled) {
  const std::string a = "C:\\A\\Quorvex", b = "C:\\B\\Quorvex";
  const std::string book = a + "\\Data\\book.xls", xll = a + "\\quorvex.xll", setup = a + "\\setup";
  struct Case {
    const char* what;
    std::function<void()> beforeInstall, afterInstall;
    std::vector<std::string> kept;
  } const cases[] = {
      {"unchanged", [] {}, [] {}, {}},
      {"the book edited after the install", [] {}, [&] { Write(book, "my notes"); }, {book}},
      {"the user's newer book, which the install left",
       [&] {
         Write(book, "the user's newer book");
         Age(book, 1);
       },
       [] {},
       {book}},
      {"installed before the record was kept, then installed again",
       [] {},
       [&] {
         RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\\Installed Files");
         RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\\Installed Folders");
         RunInstall(a, nullptr);
       },
       {}},
      // Earlier versions recorded no checksums and no folders: their records read as then,
      // files by size and time, the install folder and its subfolders as made.
      {"a record without checksums or folders",
       [] {},
       [&] {
         const std::string key = "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\\Installed Files";
         HKEY files;
         ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &files), ERROR_SUCCESS);
         for (DWORD i = 0;; ++i) {
           char name[32], line[MAX_PATH + 64];
           DWORD nameSize = sizeof name, lineSize = sizeof line;
           if (RegEnumValueA(files, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(line), &lineSize))
             break;
           std::string old = line;  // size,time,checksum,path
           old.erase(old.find(',', old.find(',') + 1) + 1, 9);
           RegSetValueExA(files, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(old.c_str()),
                          static_cast<DWORD>(old.size() + 1));
         }
         RegCloseKey(files);
         RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\\Installed Folders");
       },
       {}},
      {"moved to B and back to A, the book edited before",
       [] {},
       [&] {
         Write(book, "my notes");
         RunInstall(b, nullptr);
         RunInstall(a, nullptr);
       },
       {book}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    c.beforeInstall();
    RunInstall(a, nullptr);
    c.afterInstall();
    std::map<std::string, std::string> keptContent;
    for (const std::string& file : c.kept) keptContent[file] = Read(file);
    qvwin::ClearMessageBoxes();
    RunUninstall(a, nullptr);
    for (const std::string& file : {book, xll, setup}) {
      auto kept = keptContent.find(file);
      if (kept == keptContent.end())
        EXPECT_FALSE(Exists(file)) << file;
      else
        EXPECT_EQ(Read(file), kept->second) << file;
    }
    EXPECT_TRUE(NamesKeptFiles(c.kept));
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(Exists(a), !c.kept.empty());  // the folders it made go when emptied
  }
}

// An install over the folder of the earlier install replaces only the files still as that
// install put them there; a file the user changed, or one the earlier install left as the
// user's, stays as it is, one message names it, and the uninstall keeps it too.
TEST_F(EngineTest, AnUpgradeInTheSameFolderKeepsTheUsersFiles) {
  const std::string folder = "C:\\Program Files\\Quorvex";
  const std::string book = folder + "\\Data\\book.xls", xll = folder + "\\quorvex.xll", setup = folder + "\\setup";
  struct Case {
    const char* what;
    std::function<void()> beforeInstall, afterInstall;
    std::vector<std::string> kept;
  } const cases[] = {
      {"unchanged", [] {}, [] {}, {}},
      {"the book edited", [] {}, [&] { Write(book, "my notes"); }, {book}},
      {"the add-in and the book edited", [] {}, [&] { Write(book, "my notes"), Write(xll, "patched"); }, {xll, book}},
      {"the user's newer book, which the first install left",
       [&] {
         Write(book, "the user's newer book");
         Age(book, 1);
       },
       [] {},
       {book}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    c.beforeInstall();
    RunInstall(folder, nullptr);
    c.afterInstall();
    std::map<std::string, std::string> content;
    for (const std::string& file : c.kept) content[file] = Read(file);
    // The next version: every file changed and two days newer.
    for (const char* file : {"setup", "quorvex.xll", "book.xls"}) {
      Write(std::string("C:\\pkg\\") + file, std::string("new ") + file);
      Age(std::string("C:\\pkg\\") + file, 2);
    }
    qvwin::ClearMessageBoxes();
    RunInstall(folder, nullptr);
    for (const auto& [file, name] : {std::pair{setup, "setup"}, {xll, "quorvex.xll"}, {book, "book.xls"}}) {
      auto kept = content.find(file);
      EXPECT_EQ(Read(file), kept == content.end() ? std::string("new ") + name : kept->second) << file;
    }
    EXPECT_TRUE(NamesKeptFiles(c.kept));
    qvwin::ClearMessageBoxes();
    RunUninstall(folder, nullptr);
    for (const auto& [file, text] : content) EXPECT_EQ(Read(file), text) << file;
    EXPECT_TRUE(NamesKeptFiles(c.kept));
  }
}

// One folder is known by what it is, not by how it is reached: through drive R: (the host's
// root, as a SUBST or mapped drive is on Windows) the install's folder is no other folder,
// and the removal of an earlier copy never deletes a file this install has in place.
TEST_F(EngineTest, OneFolderIsRecognisedHoweverItIsReached) {
  auto throughR = [](const std::string& path) {
    std::string text = "R:" + Host(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  };
  // The earlier install's file list reaches into the folder of the later one.
  std::string nested = kInf;
  nested.replace(nested.find("[Data]\nbook.xls\n"), 16, "[Data]\nbook.xls\nquorvex.xll\n");
  struct Case {
    const char* what;
    const std::string& inf;
    std::string first, second;  // the second spelt through R: (made once the machine is new)
    bool same;
  } const cases[] = {
      {"the same folder through R:", kInf, "C:\\Program Files\\Quorvex", "C:\\Program Files\\Quorvex", true},
      {"a folder inside the earlier one, through R:", nested, "C:\\Q", "C:\\Q\\Data", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(std::string(c.inf));
    RunInstall(c.first, nullptr);
    qvwin::ClearMessageBoxes();
    const std::string second = throughR(c.second);
    RunInstall(second, nullptr);
    EXPECT_EQ(Read(c.second + "\\quorvex.xll"), "add-in");
    EXPECT_EQ(Read(c.second + "\\Data\\book.xls"), "book");
    EXPECT_EQ(Exists(c.first + "\\setup"), c.same);
    EXPECT_TRUE(qvwin::MessageBoxes().empty());
    std::string entry = UpperCase(second + "\\quorvex.xll");
    EXPECT_EQ(OpenList(), std::vector<std::string>{"OPEN=/R \"" + entry + "\""});
  }
}

}  // namespace


namespace {

// Read-only files. The temporary copies of an install are always removed; a file of the
// install's own that is read-only (as every file copied from a CD is) is replaced and
// removed with its attribute cleared first; a file the uninstall cannot remove is named,
// and the uninstall ends before the settings go, so that it can be run again.
TEST_F(EngineTest, ReadOnlyFilesAreReplacedAndRemovedAndLeaveNoTemporaryCopies) {
  const std::string folder = "C:\\Program Files\\Quorvex";
  const std::string xll = folder + "\\quorvex.xll";
  auto temporaryFiles = [] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host("C:\\WINDOWS\\TEMP")))
      names.push_back(entry.path().filename().string());
    return names;
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  } const cases[] = {
      {"a read-only package, installed twice and uninstalled",
       [&] {
         for (const char* file : {"C:\\pkg\\setup", "C:\\pkg\\quorvex.xll", "C:\\pkg\\book.xls"})
           SetFileAttributesA(file, FILE_ATTRIBUTE_READONLY);
         RunInstall(folder, nullptr);
         EXPECT_NE(GetFileAttributesA(xll.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
         EXPECT_FALSE(Fails([&] { RunInstall(folder, nullptr); }));
         EXPECT_TRUE(temporaryFiles().empty());
         RunUninstall(folder, nullptr);
         for (const char* file : {"\\setup", "\\quorvex.xll", "\\Data\\book.xls"})
           EXPECT_FALSE(Exists(folder + file)) << file;
         EXPECT_TRUE(qvwin::MessageBoxes().empty());
       }},
      {"the user's read-only file in the way of the copy: kept and named",
       [&] {
         Write("C:\\Tools\\quorvex.xll", "the user's older add-in");
         Age("C:\\Tools\\quorvex.xll", -1);
         SetFileAttributesA("C:\\Tools\\quorvex.xll", FILE_ATTRIBUTE_READONLY);
         EXPECT_FALSE(Fails([] { RunInstall("C:\\Tools", nullptr); }));
         EXPECT_TRUE(NamesKeptFiles({"C:\\Tools\\quorvex.xll"}));
         EXPECT_EQ(Read("C:\\Tools\\quorvex.xll"), "the user's older add-in");
         EXPECT_NE(GetFileAttributesA("C:\\Tools\\quorvex.xll") & FILE_ATTRIBUTE_READONLY, 0u);
       }},
      {"an installed file in use",
       [&] {
         // The add-in is a program here, so that it can run and be in use.
         std::filesystem::remove(Host("C:\\pkg\\quorvex.xll"));
         std::filesystem::copy_file("/bin/sleep", Host("C:\\pkg\\quorvex.xll"));
         RunInstall(folder, nullptr);
         const pid_t running = StartInUse(Host(xll));
         ASSERT_NE(running, 0);
         EXPECT_TRUE(Fails([&] { RunUninstall(folder, nullptr); }));
         EndInUse(running);
         auto boxes = qvwin::MessageBoxes();
         ASSERT_EQ(boxes.size(), 1u);
         EXPECT_NE(boxes[0].text.find("\n" + xll), std::string::npos) << boxes[0].text;
         EXPECT_EQ(InstalledFolder(), folder);  // still installed: the uninstall can run again
         EXPECT_EQ(OpenList(), std::vector<std::string>{"OPEN=/R \"" + std::string(kXll) + "\""});
         qvwin::ClearMessageBoxes();
         EXPECT_FALSE(Fails([&] { RunUninstall(folder, nullptr); }));
         EXPECT_FALSE(Exists(xll));
         EXPECT_TRUE(InstalledFolder().empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    c.run();
    EXPECT_TRUE(temporaryFiles().empty()) << ::testing::PrintToString(temporaryFiles());
  }
}

// setup run from the installed folder installs into it again: its files are their own
// sources and stay as they are, and stay recorded as the install's.
TEST_F(EngineTest, ReinstallingFromTheInstalledSetupLeavesItsFilesAsTheyAre) {
  const std::string folder = "C:\\Program Files\\Quorvex";
  std::string inf = WithPackageList(std::string(kInf) + "[SourceDisksFiles]\nbook.xls=1,Data\n");
  NewMachine(inf);
  std::filesystem::remove(Host("C:\\pkg\\book.xls"));  // the package lays it out as installed
  Write("C:\\pkg\\Data\\book.xls", "book");
  WritePackageList();
  RunInstall(folder, nullptr);
  auto installed = Snapshot();
  theSetupFolder = folder + "\\";
  bool thrown = false;
  try {
    RunInstall(folder, nullptr);
  } catch (CException* e) {
    e->Delete();
    thrown = true;
  }
  EXPECT_FALSE(thrown);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
  EXPECT_EQ(Snapshot(), installed);
  RunUninstall(folder, nullptr);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
  for (const char* file : {"\\setup", "\\quorvex.xll", "\\Data\\book.xls"})
    EXPECT_FALSE(Exists(folder + file)) << file;

  // Installed into the package's own folder, where no install record applies: the
  // package's list proves its files the package's, and they are the install's.
  theSetupFolder = "C:\\pkg\\";
  RunInstall("C:\\pkg", nullptr);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
  RunUninstall("C:\\pkg", nullptr);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
  for (const char* file : {"\\setup", "\\quorvex.xll", "\\Data\\book.xls"})
    EXPECT_FALSE(Exists(std::string("C:\\pkg") + file)) << file;
}

}  // namespace

namespace {

// One rule on every road: a file in the install's folders is replaced or deleted only when
// the install record shows it as the install put it there, or when it is the package's
// own; any other file is the user's: it stays as it is and one message names it. Only the
// folders the install made, at or below its folder, go.
// A cleaner of the temporary folder, run while the file queue works: as the progress page
// it hears of every file done, and deletes the queue's temporary copies ("qsb....TMP") and
// the install's ("qsr....TMP").
LRESULT CALLBACK CleanTemporaryFolder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::string temporary;
  if (message == kProgressMessage && qvwin::HostPath("C:\\WINDOWS\\TEMP", &temporary))
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
      if (entry.path().filename().string().rfind("qs", 0) == 0) std::filesystem::remove(entry.path());
  return DefWindowProcA(window, message, wParam, lParam);
}

// A stand-in progress page whose procedure hears of every file the queue has done.
HWND StandInProgressPage(WNDPROC procedure, const char* className) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = className;
  UnregisterClassA(wc.lpszClassName, nullptr);
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

HWND TemporaryFolderCleaner() { return StandInProgressPage(CleanTemporaryFolder, "QvTemporaryCleaner"); }

// Starts the installed book, a program, as soon as the copy has made it, so that it is in
// use from then on; its process is theRunningBook.
const char* const kInstalledBook = "C:\\Program Files\\Quorvex\\Data\\book.xls";
pid_t theRunningBook = 0;
LRESULT CALLBACK RunTheCopiedBook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::string book;
  if (message == kProgressMessage && theRunningBook == 0 && qvwin::HostPath(kInstalledBook, &book) &&
      std::filesystem::exists(book))
    theRunningBook = StartInUse(book);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(EngineTest, OnEveryRoadTheUsersFilesAndFoldersStayAndAreNamed) {
  const std::string folder = "C:\\Program Files\\Quorvex";
  const std::string book = folder + "\\Data\\book.xls", xll = folder + "\\quorvex.xll", setup = folder + "\\setup";
  const std::string record = "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0";
  // The package laid out as the install lays it out, so that setup can run from the
  // installed folder, with the list of its files that the build writes.
  const std::string inf = WithPackageList(std::string(kInf) + "[SourceDisksFiles]\nbook.xls=1,Data\n");
  auto layOut = [] {
    std::filesystem::remove(Host("C:\\pkg\\book.xls"));
    Write("C:\\pkg\\Data\\book.xls", "book");
    WritePackageList();
  };
  // Another version in the package folder: every file changed, dated `days` from now.
  auto release = [](const std::string& prefix, int days) {
    for (const char* file : {"setup", "quorvex.xll", "Data\\book.xls"}) {
      Write(std::string("C:\\pkg\\") + file, prefix + file);
      Age(std::string("C:\\pkg\\") + file, days);
    }
    WritePackageList();
  };
  auto nextRelease = [&] { release("new ", 1); };
  auto shiftByAnHour = [](const std::string& path) {
    auto host = Host(path);
    std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) + std::chrono::hours(1));
  };
  // setup run from the folder it installs into.
  auto setupIn = [](const std::string& installed) {
    theSetupFolder = installed + "\\";
    RunInstall(installed, nullptr);
    theSetupFolder = "C:\\pkg\\";
  };
  auto repair = [&] { setupIn(folder); };
  // Windows installed afresh: the product's keys are gone, its files stay.
  auto freshRegistry = [&] {
    for (const std::string& key :
         {record + "\\Installed Files", record + "\\Installed Folders", record,
          std::string("SOFTWARE\\Quorvex\\Quorvex for Excel"), std::string("SOFTWARE\\Quorvex")})
      ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()), ERROR_SUCCESS) << key;
  };
  // The package's book made a program and installed, then run, so that it is in use; its
  // process, or 0 when it did not start.
  auto installWithTheBookInUse = [&] {
    std::filesystem::copy_file("/bin/sleep", Host("C:\\pkg\\Data\\book.xls"),
                               std::filesystem::copy_options::overwrite_existing);
    WritePackageList();
    RunInstall(folder, nullptr);
    return StartInUse(Host(book));
  };
  const std::string moved = "C:\\Apps\\Quorvex", movedBook = moved + "\\Data\\book.xls";
  const std::string copy = "C:\\Backup\\Quorvex", copyBook = copy + "\\Data\\book.xls";
  auto writeFolders = [&](const std::vector<std::string>& folders) {
    HKEY key;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (record + "\\Installed Folders").c_str());
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, (record + "\\Installed Folders").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    for (size_t i = 0; i < folders.size(); ++i)
      RegSetValueExA(key, std::to_string(i).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(folders[i].c_str()),
                     static_cast<DWORD>(folders[i].size() + 1));
    RegCloseKey(key);
  };
  struct Case {
    const char* what;
    // Runs the road; the messages of its last step are checked.
    std::function<void()> road;
    std::map<std::string, std::string> files;  // the content each has afterwards
    std::vector<std::string> named;            // the files the last step's message names
    std::vector<std::string> folders;          // folders that stay
    std::vector<std::string> gone;
  } const cases[] = {
      {"setup run from the installed folder, then the uninstall",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         repair();
         EXPECT_TRUE(NamesKeptFiles({book}));
         qvwin::ClearMessageBoxes();
         RunUninstall(folder, nullptr);
       },
       {{book, "my notes"}},
       {book},
       {},
       {xll, setup}},
      {"a newer book of the user's that the install left, then setup from the installed folder",
       [&] {
         Write(book, "the user's newer book");
         Age(book, 1);
         RunInstall(folder, nullptr);
         repair();
         qvwin::ClearMessageBoxes();
         RunUninstall(folder, nullptr);
       },
       {{book, "the user's newer book"}},
       {book},
       {},
       {xll, setup}},
      {"uninstalled with the book kept, then the next release",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         RunUninstall(folder, nullptr);
         EXPECT_TRUE(NamesKeptFiles({book}));
         nextRelease();
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
       },
       {{book, "my notes"}, {xll, "new quorvex.xll"}},
       {book},
       {},
       {}},
      {"moved into a folder that holds the user's older book",
       [&] {
         Write("C:\\B\\Data\\book.xls", "the user's book");
         Age("C:\\B\\Data\\book.xls", -1);
         RunInstall("C:\\A", nullptr);
         RunInstall("C:\\B", nullptr);
         EXPECT_TRUE(NamesKeptFiles({"C:\\B\\Data\\book.xls"}));
         qvwin::ClearMessageBoxes();
         RunUninstall("C:\\B", nullptr);
       },
       {{"C:\\B\\Data\\book.xls", "the user's book"}},
       {"C:\\B\\Data\\book.xls"},
       {},
       {"C:\\A", "C:\\B\\quorvex.xll"}},
      {"a first install over another program's older setup",
       [&] {
         Write("C:\\Tools\\setup", "another program's setup");
         Age("C:\\Tools\\setup", -1);
         RunInstall("C:\\Tools", nullptr);
         EXPECT_TRUE(NamesKeptFiles({"C:\\Tools\\setup"}));
         qvwin::ClearMessageBoxes();
         RunUninstall("C:\\Tools", nullptr);
       },
       {{"C:\\Tools\\setup", "another program's setup"}},
       {"C:\\Tools\\setup"},
       {},
       {"C:\\Tools\\quorvex.xll"}},
      {"every time shifted by an hour, the book edited, then the next release",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         for (const std::string& file : {book, xll, setup}) shiftByAnHour(file);
         nextRelease();
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
         EXPECT_EQ(Read(xll), "new quorvex.xll");
         EXPECT_EQ(Read(setup), "new setup");
         EXPECT_TRUE(NamesKeptFiles({book}));
         qvwin::ClearMessageBoxes();
         RunUninstall(folder, nullptr);  // the record holds the new files
       },
       {{book, "my notes"}},
       {book},
       {},
       {xll, setup}},
      {"an emptied record",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         Age(book, -1);
         RegDeleteKeyA(HKEY_LOCAL_MACHINE, (record + "\\Installed Files").c_str());
         HKEY key;
         RegCreateKeyExA(HKEY_LOCAL_MACHINE, (record + "\\Installed Files").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                         nullptr, &key, nullptr);
         RegCloseKey(key);
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
       },
       {{book, "my notes"}, {xll, "add-in"}},
       {book},
       {},
       {}},
      {"a file late in the list in use: the uninstall removes nothing",
       [&] {
         const pid_t running = installWithTheBookInUse();
         ASSERT_NE(running, 0);
         qvwin::ClearMessageBoxes();
         EXPECT_TRUE(Fails([&] { RunUninstall(folder, nullptr); }));
         EndInUse(running);
         ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
         EXPECT_NE(qvwin::MessageBoxes()[0].text.find("nothing was removed"), std::string::npos)
             << qvwin::MessageBoxes()[0].text;
         EXPECT_EQ(InstalledFolder(), folder);
         EXPECT_EQ(OpenList(), std::vector<std::string>{"OPEN=/R \"" + std::string(kXll) + "\""});
       },
       {{xll, "add-in"}, {setup, "setup program"}},
       {book},
       {},
       {}},
      {"the user's own empty Data folder, there before the install",
       [&] {
         CreateDirectoryA("C:\\Tools", nullptr);
         CreateDirectoryA("C:\\Tools\\Data", nullptr);
         RunInstall("C:\\Tools", nullptr);
         qvwin::ClearMessageBoxes();
         RunUninstall("C:\\Tools", nullptr);
       },
       {},
       {},
       {"C:\\Tools\\Data"},
       {"C:\\Tools\\quorvex.xll", "C:\\Tools\\Data\\book.xls"}},
      {"the user's own empty Data folder in the folder the install moves from",
       [&] {
         CreateDirectoryA("C:\\A", nullptr);
         CreateDirectoryA("C:\\A\\Data", nullptr);
         RunInstall("C:\\A", nullptr);
         qvwin::ClearMessageBoxes();
         RunInstall("C:\\B", nullptr);
       },
       {{"C:\\B\\quorvex.xll", "add-in"}},
       {},
       {"C:\\A\\Data"},
       {"C:\\A\\quorvex.xll"}},
      // setup run from a folder that no record covers, holding an earlier install's files:
      // only the files its package list proves the package's are the install's.
      {"moved by hand to another folder and set up from there, then the uninstall",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         std::filesystem::create_directories(Host("C:\\Apps"));
         std::filesystem::rename(Host(folder), Host(moved));
         setupIn(moved);
         EXPECT_TRUE(NamesKeptFiles({movedBook}));
         qvwin::ClearMessageBoxes();
         EXPECT_FALSE(Fails([&] { RunUninstall(moved, nullptr); }));
       },
       {{movedBook, "my notes"}},
       {movedBook},
       {},
       {moved + "\\quorvex.xll", moved + "\\setup"}},
      {"setup run from the moved folder into the first one, then the uninstall",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         std::filesystem::create_directories(Host("C:\\Apps"));
         std::filesystem::rename(Host(folder), Host(moved));
         theSetupFolder = moved + "\\";
         RunInstall(folder, nullptr);
         theSetupFolder = "C:\\pkg\\";
         EXPECT_EQ(Read(book), "my notes");  // the copy of the user's edit is no file of the package's
         qvwin::ClearMessageBoxes();
         EXPECT_FALSE(Fails([&] { RunUninstall(folder, nullptr); }));
       },
       {{book, "my notes"}, {movedBook, "my notes"}},
       {book},
       {},
       {xll, setup}},
      {"Windows installed afresh, the installed setup run, then the next release",
       [&] {
         RunInstall(folder, nullptr);
         Write(book, "my notes");
         freshRegistry();
         repair();
         EXPECT_TRUE(NamesKeptFiles({book}));
         nextRelease();
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
       },
       {{book, "my notes"}, {xll, "new quorvex.xll"}, {setup, "new setup"}},
       {book},
       {},
       {}},
      {"a copy of the installed folder set up from its own setup, then the uninstall",
       [&] {
         RunInstall(folder, nullptr);
         std::filesystem::create_directories(Host("C:\\Backup"));
         std::filesystem::copy(Host(folder), Host(copy), std::filesystem::copy_options::recursive);
         Write(copyBook, "my notes");
         setupIn(copy);
         EXPECT_TRUE(NamesKeptFiles({copyBook}));
         qvwin::ClearMessageBoxes();
         RunUninstall(copy, nullptr);
       },
       {{copyBook, "my notes"}},
       {copyBook},
       {},
       {copy + "\\quorvex.xll", copy + "\\setup", folder}},
      // A file proven the install's own is replaced whatever its time; the user's stays.
      {"the installed add-in dated after the next release (restored from a backup), the book edited",
       [&] {
         RunInstall(folder, nullptr);
         Age(xll, 5);
         Write(book, "my notes");
         Age(book, 5);
         nextRelease();
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
       },
       {{xll, "new quorvex.xll"}, {setup, "new setup"}, {book, "my notes"}},
       {book},
       {},
       {}},
      {"back to the earlier release over the next, the book edited",
       [&] {
         nextRelease();
         RunInstall(folder, nullptr);
         release("old ", -10);
         Write(book, "my notes");
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
       },
       {{xll, "old quorvex.xll"}, {setup, "old setup"}, {book, "my notes"}},
       {book},
       {},
       {}},
      {"folders of the user's where the add-in and the book were: the same release again, then the uninstall",
       [&] {
         RunInstall(folder, nullptr);
         std::filesystem::remove(Host(xll));
         Write(xll + "\\mine.txt", "mine");
         std::filesystem::remove(Host(book));
         ASSERT_TRUE(CreateDirectoryA(book.c_str(), nullptr));
         qvwin::ClearMessageBoxes();
         RunInstall(folder, nullptr);
         EXPECT_TRUE(NamesKeptFiles({xll, book}));
         qvwin::ClearMessageBoxes();
         EXPECT_FALSE(Fails([&] { RunUninstall(folder, nullptr); }));
         EXPECT_TRUE(InstalledFolder().empty());
       },
       {{xll + "\\mine.txt", "mine"}},
       {xll, book},
       {xll, book},
       {setup}},
      {"the temporary copies gone while an uninstall fails: the files not put back are named",
       [&] {
         const pid_t running = installWithTheBookInUse();
         ASSERT_NE(running, 0);
         theProgressWindow = TemporaryFolderCleaner();
         qvwin::ClearMessageBoxes();
         EXPECT_TRUE(Fails([&] { RunUninstall(folder, nullptr); }));
         DestroyWindow(theProgressWindow);
         theProgressWindow = nullptr;
         EndInUse(running);
         ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
         const std::string text = qvwin::MessageBoxes()[0].text;
         EXPECT_EQ(text.find("nothing was removed"), std::string::npos) << text;
         EXPECT_NE(text.find(":\n" + book + "\n"), std::string::npos) << text;
         const size_t lost = text.find("could not put them back:");
         ASSERT_NE(lost, std::string::npos) << text;
         EXPECT_EQ(text.substr(lost), "could not put them back:\n" + folder + "\\quorvex.crc\n" + setup + "\n" + xll)
             << text;
         EXPECT_EQ(InstalledFolder(), folder);
         qvwin::ClearMessageBoxes();
       },
       {},
       {},
       {},
       {setup, xll}},
      {"folders recorded outside the install: the temporary folder, the root, another drive",
       [&] {
         Write("D:\\Other\\file", "");
         std::filesystem::remove(Host("D:\\Other\\file"));
         RunInstall(folder, nullptr);
         writeFolders({"C:\\WINDOWS\\TEMP", "C:\\", "D:\\Other", "C:\\Program Files", folder, folder + "\\Data"});
         qvwin::ClearMessageBoxes();
         RunUninstall(folder, nullptr);
       },
       {},
       {},
       {"C:\\WINDOWS\\TEMP", "D:\\Other", "C:\\Program Files"},
       {folder}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(inf);
    layOut();
    c.road();
    for (const auto& [file, content] : c.files) EXPECT_EQ(Read(file), content) << file;
    EXPECT_TRUE(NamesKeptFiles(c.named));
    for (const std::string& kept : c.folders) EXPECT_TRUE(Exists(kept)) << kept;
    for (const std::string& gone : c.gone) EXPECT_FALSE(Exists(gone)) << gone;
  }
}

// An install that fails after its copy takes the copy back before its error is shown, and
// names in that one message, after the error's text, every file it could not put back as it
// was: its temporary copy deleted meanwhile, a file it made in use, a file the queue left
// when its own commit failed. Where every file is put back the message is the error alone.
TEST_F(EngineTest, AFailedInstallNamesTheFilesItCouldNotPutBack) {
  const std::string folder = "C:\\Program Files\\Quorvex";
  const std::string setup = folder + "\\setup", xll = folder + "\\quorvex.xll", book = kInstalledBook;
  // The registry refuses a key name of more than 255 characters: the install fails after
  // its copy.
  std::string registryFails = std::string(kInf) + "[BadReg]\nHKLM,\"SOFTWARE\\" + std::string(300, 'k') +
                              "\",Path,,x\n";
  registryFails.replace(registryFails.find("AddReg=Reg"), 10, "AddReg=BadReg");
  auto installedThenNextRelease = [&] {
    RunInstall(folder, nullptr);
    for (const char* file : {"setup", "quorvex.xll", "book.xls"})
      Write(std::string("C:\\pkg\\") + file, std::string("new ") + file);
  };
  auto failingInstall = [&](HWND progress) {
    theProgressWindow = progress;
    qvwin::ClearMessageBoxes();
    EXPECT_TRUE(Fails([&] { RunInstall(folder, nullptr); }));
    if (progress != nullptr) DestroyWindow(progress);
    theProgressWindow = nullptr;
  };
  struct Case {
    const char* what;
    std::function<void()> road;
    DWORD error;                                             // the failure's, whose text begins its message
    size_t messages;                                         // the failure's message is the last
    std::vector<std::pair<std::string, std::string>> files;  // as they are after the failure
    std::vector<std::string> gone, named;
  } const cases[] = {
      {"the next release fails at the registry: every file put back, the error alone",
       [&] {
         installedThenNextRelease();
         OpenInf(registryFails);
         failingInstall(nullptr);
       },
       ERROR_BAD_PATHNAME,
       1,
       {{setup, "setup program"}, {xll, "add-in"}, {book, "book"}},
       {},
       {}},
      {"the same with the temporary copies deleted meanwhile: the files it replaced are named",
       [&] {
         installedThenNextRelease();
         OpenInf(registryFails);
         failingInstall(TemporaryFolderCleaner());
       },
       ERROR_BAD_PATHNAME,
       1,
       {{setup, "new setup"}, {xll, "new quorvex.xll"}, {book, "new book.xls"}},
       {},
       {setup, xll, book}},
      {"a first install fails at the registry while the book it made runs: the book is named",
       [&] {
         std::filesystem::copy_file("/bin/sleep", Host("C:\\pkg\\book.xls"),
                                    std::filesystem::copy_options::overwrite_existing);
         OpenInf(registryFails);
         theRunningBook = 0;
         failingInstall(StandInProgressPage(RunTheCopiedBook, "QvBookRunner"));
         ASSERT_NE(theRunningBook, 0);
         EndInUse(theRunningBook);
       },
       ERROR_BAD_PATHNAME,
       1,
       {},
       {setup, xll},
       {book}},
      {"the next release's copy fails (a file of it missing): the queue puts back every file, the error alone",
       [&] {
         installedThenNextRelease();
         std::filesystem::remove(Host("C:\\pkg\\book.xls"));
         failingInstall(nullptr);
       },
       ERROR_FILE_NOT_FOUND,
       2,
       {{setup, "setup program"}, {xll, "add-in"}, {book, "book"}},
       {},
       {}},
      {"the same with the temporary copies deleted meanwhile: the files the queue left new are named",
       [&] {
         installedThenNextRelease();
         std::filesystem::remove(Host("C:\\pkg\\book.xls"));
         failingInstall(TemporaryFolderCleaner());
       },
       ERROR_FILE_NOT_FOUND,
       2,
       {{setup, "new setup"}, {xll, "new quorvex.xll"}, {book, "book"}},
       {},
       {setup, xll}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewMachine(kInf);
    c.road();
    char reason[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.error, 0, reason,
                   sizeof reason, nullptr);
    std::string expected = reason;
    if (!c.named.empty()) {
      expected.erase(expected.find_last_not_of("\r\n") + 1);
      expected += "\nSetup had copied these files and could not put them back as they were:";
      for (const std::string& file : c.named) expected += "\n" + file;
    }
    const auto boxes = qvwin::MessageBoxes();
    EXPECT_EQ(boxes.size(), c.messages);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes.back().text, expected);
    }
    for (const auto& [file, content] : c.files) EXPECT_EQ(Read(file), content) << file;
    for (const std::string& file : c.gone) EXPECT_FALSE(Exists(file)) << file;
    for (const std::string& file : c.named) EXPECT_TRUE(Exists(file)) << file;
  }
}

}  // namespace
