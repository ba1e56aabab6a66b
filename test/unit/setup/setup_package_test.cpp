// The package folder against its INF, and the package installed and removed by its own
// setup program, as a user would.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "setup_machine.h"
#include "setupapi.h"

namespace {

namespace fs = std::filesystem;
using setuptest::MachineTest;

const fs::path kPackage = QUORVEX_PACKAGE_DIR;

class PackageTest : public MachineTest {
 protected:
  // The files an install section's lists name, as paths below the install folder.
  static std::set<std::string> Listed(HINF inf, const char* section, const char* directive) {
    std::set<std::string> files;
    INFCONTEXT line;
    if (!SetupFindFirstLineA(inf, section, directive, &line)) return files;
    char lists[1024];
    EXPECT_TRUE(SetupGetMultiSzFieldA(&line, 1, lists, sizeof lists, nullptr));
    for (const char* list = lists; *list != '\0'; list += std::strlen(list) + 1) {
      char destination[MAX_PATH] = "";
      INFCONTEXT dir;
      EXPECT_TRUE(SetupFindFirstLineA(inf, "DestinationDirs", list, &dir)) << list;
      std::string sub;
      if (SetupGetMultiSzFieldA(&dir, 2, destination, sizeof destination, nullptr))
        sub = std::string(destination) + "/";
      for (char& c : sub)
        if (c == '\\') c = '/';
      for (LONG i = 0, n = SetupGetLineCountA(inf, list); i < n; ++i) {
        INFCONTEXT entry;
        char name[MAX_PATH];
        SetupGetLineByIndexA(inf, list, static_cast<DWORD>(i), &entry);
        SetupGetMultiSzFieldA(&entry, 1, name, sizeof name, nullptr);
        for (char* c = name; *c; ++c)
          if (*c == '\\') *c = '/';
        files.insert(sub + name);
      }
    }
    return files;
  }
  // Runs setup with the user's answers in a script file, one a line.
  void RunSetup(const std::string& program, const std::string& args, const std::string& answers) {
    std::ofstream(root_ / "answers.txt") << answers;
    std::string command = "QUORVEX_USER_SCRIPT='" + (root_ / "answers.txt").string() + "' QUORVEX_MACHINE_DIR='" +
                          (root_ / "machine").string() + "' '" + program + "' " + args + " >'" +
                          (root_ / "out.txt").string() + "' 2>&1";
    std::system(command.c_str());  // setup always ends with -1: its initialisation answers false
  }
  // The restart comes after the temporary copy has ended (it removes its own file then).
  void WaitForTemporaryCopyToEnd() {
    for (const auto& entry : fs::directory_iterator(Host("C:\\WINDOWS\\TEMP"))) {
      struct stat copy;
      if (stat(entry.path().c_str(), &copy) != 0) continue;
      for (int i = 0; i < 400; ++i) {
        bool running = false;
        for (const auto& process : fs::directory_iterator("/proc")) {
          struct stat exe;
          if (stat((process.path() / "exe").c_str(), &exe) == 0 && exe.st_ino == copy.st_ino &&
              exe.st_dev == copy.st_dev)
            running = true;
        }
        if (!running) break;
        usleep(50000);
      }
    }
  }
  std::string systemOutput() const {
    std::ifstream in(root_ / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(PackageTest, TheInfCopiesAndDeletesEveryFileOfThePackage) {
  std::set<std::string> shipped;
  for (const auto& entry : fs::recursive_directory_iterator(kPackage))
    if (entry.is_regular_file()) shipped.insert(fs::relative(entry.path(), kPackage).generic_string());
  HINF inf = SetupOpenInfFileA(qvwin::WindowsPath((kPackage / "quorvex.inf").string()).c_str(), nullptr,
                               INF_STYLE_WIN4, nullptr);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Listed(inf, "InstallFull", "CopyFiles"), shipped);
  // The running program is in the list too: its deletion fails and is skipped, and the
  // clean-up pass of its temporary copy removes it.
  EXPECT_EQ(Listed(inf, "UninstallFull", "DelFiles"), shipped);
  SetupCloseInfFile(inf);
}

// setup from the package installs into the default folder; the installed setup /U takes
// every file, value and entry away and leaves only itself for its clean-up pass.
TEST_F(PackageTest, InstallAndUninstallAsAUserWould) {
  const char* const kExcel8 = "SOFTWARE\\Microsoft\\Office\\8.0\\Excel";
  for (const char* sub : {"\\Microsoft Excel", "\\Add-in Manager"}) {
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    RegCloseKey(key);
  }
  Write("C:\\Program Files\\Other\\other.exe", "another program");  // keeps the folder
  HKEY software;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software, nullptr);
  RegCloseKey(software);
  auto before = Snapshot();

  // Welcome, accept the licence, the default folder, Finish (12324 is Next, 12325 Finish).
  RunSetup((kPackage / "setup").string(), "", "click 12324\nclick 202\nclick 12324\nclick 12324\nclick 12325\n");
  const std::string folder = "C:\\Program Files\\Quorvex";
  EXPECT_TRUE(Exists(folder + "\\quorvex.xll")) << systemOutput();
  // Each page is printed as it waits.
  for (const char* shown : {"  | Welcome to Quorvex\n", "  | ( ) I &accept the agreement\n",
                            "  | [C:\\Program Files\\Quorvex]\n", "  | Setup Complete\n"})
    EXPECT_NE(systemOutput().find(shown), std::string::npos) << shown << systemOutput();
  EXPECT_TRUE(Exists(folder + "\\setup"));
  char open[MAX_PATH] = "";
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + "\\Microsoft Excel").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD size = sizeof open;
  EXPECT_EQ(RegQueryValueExA(key, "OPEN", nullptr, nullptr, reinterpret_cast<BYTE*>(open), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(open, "/R \"C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL\"");

  RunSetup(Host(folder + "\\setup"), "/U", "yes\nclick 2\n");  // the question, then Close
  // The temporary copy waits for the uninstall run to end, then removes the program and
  // its emptied folders.
  for (int i = 0; i < 400 && Exists(folder); ++i) usleep(50000);
  EXPECT_FALSE(Exists(folder)) << systemOutput();
  EXPECT_TRUE(Exists("C:\\WINDOWS\\WININIT.INI"));
  WaitForTemporaryCopyToEnd();
  qvwin::RestartMachine();  // removes the temporary copy
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
