// The setup program run as a user would: an uninstall that fails keeps the program, one
// that succeeds has its temporary copy take it away when it is one of the install's files.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "setup_machine.h"

namespace {

using setuptest::MachineTest;

const char* const kInf =
    "[Version]\nSignature=$Chicago$\n"
    "[Strings]\nAppKey=\"SOFTWARE\\Quorvex\"\n"
    "[DialogUninstall]\nCaption=Remove\nBeginPrompt=Remove it?\n1000=Not installed.\n"
    "[DestinationDirs]\nProgram=32768\n[Program]\nsetup\n"
    "[UninstallFull]\nDelFiles=Program\nDelReg=%Unreg%\n"
    "[Good]\nHKLM,\"SOFTWARE\\Quorvex\"\n[Bad]\nHKCR,\"Quorvex\"\n";

class ProgramTest : public MachineTest {
 protected:
  // Runs `program` (a copy of setup put there) /U on the machine folder, with the package
  // installed in C:\Q as `record` has it; the message boxes take their default buttons.
  // Answers the program's exit status.
  int Uninstall(const char* unregSection, const std::string& program = "C:\\pkg\\setup",
                const std::string& record = "") {
    Write("C:\\pkg\\quorvex.inf", std::string(kInf) + "[Strings]\nUnreg=" + unregSection + "\n");
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\Q"), 5);
    RegCloseKey(key);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Installed Files", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    if (!record.empty())
      RegSetValueExA(key, "0", 0, REG_SZ, reinterpret_cast<const BYTE*>(record.c_str()),
                     static_cast<DWORD>(record.size() + 1));
    RegCloseKey(key);
    // The program runs from the machine folder: its clean-up pass would delete the file it
    // ran from.
    Write(program, "");
    std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "setup", Host(program),
                               std::filesystem::copy_options::overwrite_existing);
    std::string command = "QUORVEX_MACHINE_DIR='" + (root_ / "machine").string() + "' '" + Host(program) +
                          "' /U 'C:\\pkg\\quorvex.inf' >/dev/null 2>&1";
    return ExitStatus(std::system(command.c_str()));
  }
  static int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
  bool TemporaryCopyMade() {
    for (const auto& [name, content] : Snapshot())
      if (name.rfind("C/WINDOWS/TEMP/QSU", 0) == 0 || name.rfind("C/WINDOWS/TEMP/qsu", 0) == 0) return true;
    return false;
  }
};

// The exit status tells a script whether the uninstall ran to its end.
TEST_F(ProgramTest, AFailedUninstallKeepsTheProgram) {
  EXPECT_NE(Uninstall("Bad"), 0);
  EXPECT_FALSE(TemporaryCopyMade());
  EXPECT_FALSE(Exists("C:\\WINDOWS\\WININIT.INI"));
}

// A finished uninstall has its temporary copy delete the program only when the program was
// one of the install's own files (the installed setup takes itself away: PackageTest).
// Before, the package's setup that ran /U was deleted, and so was an installed setup the
// uninstall had just named as changed since the install.
TEST_F(ProgramTest, AnUninstallLeavesASetupThatIsNotTheInstallsOwn) {
  struct Case {
    const char* what;
    std::string program, record;
  } const cases[] = {
      {"setup run from the package folder", "C:\\pkg\\setup", ""},
      {"the installed setup, changed since the install", "C:\\Q\\setup", "1,0,C:\\Q\\setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Uninstall("Good", c.program, c.record), 0);
    EXPECT_FALSE(TemporaryCopyMade());
    EXPECT_FALSE(Exists("C:\\WINDOWS\\WININIT.INI"));
    EXPECT_TRUE(Exists(c.program));
  }
}

}  // namespace

namespace {

// Without a usable folder nothing is registered: before the check, an empty or relative
// folder copied nothing (or copied anywhere) yet entered the add-in and reported success.
// The user takes the proposed folder: Next on the folder page refuses it and stays, and
// the user quits.
TEST_F(ProgramTest, AnInstallIntoARelativeOrEmptyFolderIsRefused) {
  for (const char* folder : {"Quorvex", ""}) {
    SCOPED_TRACE(folder);
    Write("C:\\pkg\\quorvex.inf", std::string("[Version]\nSignature=$Chicago$\n[Directories]\nDefault=\"") + folder +
                                      "\"\n[InstallFull]\nAddReg=R\n[R]\nHKLM,\"SOFTWARE\\Q\",Path,,x\n");
    std::ofstream(root_ / "script.txt") << "click 12324\nclick 202\nclick 12324\nclick 12324\nok\ncancel\n";
    std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "setup").string();
    std::string command = "QUORVEX_USER_SCRIPT='" + (root_ / "script.txt").string() + "' QUORVEX_MACHINE_DIR='" +
                          (root_ / "machine").string() + "' '" + program + "' 'C:\\pkg\\quorvex.inf' >'" +
                          (root_ / "out.txt").string() + "' 2>&1";
    std::system(command.c_str());
    HKEY key;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Q", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::ifstream out(root_ / "out.txt");
    std::stringstream text;
    text << out.rdbuf();
    EXPECT_NE(text.str().find("message box \"Error\": Please enter the full path"), std::string::npos) << text.str();
  }
}

}  // namespace

namespace {

// The user's answers come from a script file; each box is printed as it waits.
TEST_F(ProgramTest, AnUninstallAnsweredNoChangesNothing) {
  Write("C:\\pkg\\quorvex.inf", std::string(kInf) + "[Strings]\nUnreg=Good\n");
  HKEY key;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\Q"), 5);  // installed
  RegCloseKey(key);
  std::ofstream(root_ / "script.txt") << "no\n";
  auto before = Snapshot();
  std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "setup").string();
  std::string command = "QUORVEX_USER_SCRIPT='" + (root_ / "script.txt").string() + "' QUORVEX_MACHINE_DIR='" +
                        (root_ / "machine").string() + "' '" + program + "' -u 'C:\\pkg\\quorvex.inf' >'" +
                        (root_ / "out.txt").string() + "' 2>&1";
  EXPECT_NE(ExitStatus(std::system(command.c_str())), 0);  // answered No: nothing was uninstalled
  EXPECT_EQ(Snapshot(), before);
  std::ifstream out(root_ / "out.txt");
  std::stringstream text;
  text << out.rdbuf();
  EXPECT_EQ(text.str(), "message box \"Remove\": Remove it?\n  -> no\n");
}

}  // namespace

namespace {

// setup answers 0 when the install ran to its end, and not 0 when the user cancelled it or
// it failed, so that a script or another installer can tell.
TEST_F(ProgramTest, TheExitStatusOfAnInstallSaysWhetherItCompleted) {
  const std::string inf =
      "[Version]\nSignature=$Chicago$\n[Directories]\nDefault=\"C:\\Q\"\n"
      "[InstallFull]\nAddReg=%Reg%\n[Good]\nHKLM,\"SOFTWARE\\Q\",Path,,x\n[Bad]\nHKCR,\"Q\"\n";
  const char* const installed = "click 12324\nclick 202\nclick 12324\nclick 12324\nclick 12325\n";
  struct Case {
    const char* what;
    const char* reg;
    const char* script;
    bool completed;
  } const cases[] = {
      {"completed", "Good", installed, true},
      {"cancelled on the welcome page", "Good", "click 2\n", false},
      {"failed at the registry step", "Bad", installed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("C:\\pkg\\quorvex.inf", inf + "[Strings]\nReg=" + c.reg + "\n");
    std::ofstream(root_ / "script.txt") << c.script;
    std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "setup").string();
    std::string command = "QUORVEX_USER_SCRIPT='" + (root_ / "script.txt").string() + "' QUORVEX_MACHINE_DIR='" +
                          (root_ / "machine").string() + "' '" + program + "' 'C:\\pkg\\quorvex.inf' >/dev/null 2>&1";
    int status = ExitStatus(std::system(command.c_str()));
    if (c.completed)
      EXPECT_EQ(status, 0);
    else
      EXPECT_NE(status, 0);
  }
}

}  // namespace

namespace {

// With nothing installed, setup /U says only that, changes nothing and answers a failure.
TEST_F(ProgramTest, AnUninstallWithNothingInstalledSaysSoAndFails) {
  Write("C:\\pkg\\quorvex.inf", std::string(kInf) + "[Strings]\nUnreg=Good\n");
  std::ofstream(root_ / "script.txt") << "ok\n";
  auto before = Snapshot();
  std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "setup").string();
  std::string command = "QUORVEX_USER_SCRIPT='" + (root_ / "script.txt").string() + "' QUORVEX_MACHINE_DIR='" +
                        (root_ / "machine").string() + "' '" + program + "' /U 'C:\\pkg\\quorvex.inf' >'" +
                        (root_ / "out.txt").string() + "' 2>&1";
  EXPECT_NE(ExitStatus(std::system(command.c_str())), 0);
  EXPECT_EQ(Snapshot(), before);
  std::ifstream out(root_ / "out.txt");
  std::stringstream text;
  text << out.rdbuf();
  EXPECT_EQ(text.str(), "message box \"Remove\": Not installed.\n  -> ok\n");
}

}  // namespace
