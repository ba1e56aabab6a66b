// The package folder against its INF, and the package installed and removed by its own
// setup program, as a user would.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "setup_machine.h"
#include "setupapi.h"

namespace {

namespace fs = std::filesystem;
using setuptest::MachineTest;

const fs::path kPackage = QUORVEX_PACKAGE_DIR;
const char* const kExcel8 = "SOFTWARE\\Microsoft\\Office\\8.0\\Excel";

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
    std::system(command.c_str());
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
  // Excel's two lists: the start-up entries and the Add-in Manager's, "name=value" each.
  static std::vector<std::string> ExcelLists() {
    std::vector<std::string> lists;
    for (const char* sub : {"\\Microsoft Excel", "\\Add-in Manager"}) {
      HKEY key;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        continue;
      char name[512], data[512];
      for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name, dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize)) break;
        lists.push_back(std::string(sub + 1) + ": " + name + "=" + data);
      }
      RegCloseKey(key);
    }
    std::sort(lists.begin(), lists.end());
    return lists;
  }
  // Every file and folder of the machine but the registry's.
  std::map<std::string, std::string> Disk() const {
    auto all = Snapshot();
    for (auto it = all.begin(); it != all.end();) it = it->first.rfind("registry/", 0) == 0 ? all.erase(it) : ++it;
    return all;
  }
  // Runs the simulated Excel from a folder of its own (nothing of the build beside it)
  // with a script; answers what it printed.
  std::string RunExcel(const std::string& script) {
    const fs::path folder = root_ / "excel";
    fs::create_directories(folder);
    if (!fs::exists(folder / "simexcel")) fs::copy_file(QUORVEX_SIMEXCEL_PATH, folder / "simexcel");
    std::ofstream(folder / "user.script") << script;
    std::string command = "cd '" + folder.string() + "' && QUORVEX_MACHINE_DIR='" + (root_ / "machine").string() +
                          "' ./simexcel --script user.script >excel.txt 2>&1";
    std::system(command.c_str());
    std::ifstream in(folder / "excel.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

// The uninstall leaves the folders it found: only those the install made go with the
// program, so C:\Program Files stays, empty as it was.
TEST_F(PackageTest, AnUninstallRemovesOnlyTheFoldersTheInstallMade) {
  const auto before = Disk();
  const std::string folder = "C:\\Program Files\\Stats\\Quorvex";
  RunSetup((kPackage / "setup").string(), "",
           "click 12324\nclick 202\nclick 12324\ntype 310 " + folder + "\nclick 12324\nclick 12325\n");
  ASSERT_TRUE(Exists(folder + "\\quorvex.xll")) << systemOutput();
  RunSetup(Host(folder + "\\setup"), "/U", "yes\nclick 2\n");
  for (int i = 0; i < 400 && Exists("C:\\Program Files\\Stats"); ++i) usleep(50000);
  WaitForTemporaryCopyToEnd();
  qvwin::RestartMachine();
  EXPECT_TRUE(Exists("C:\\Program Files"));
  EXPECT_EQ(Disk(), before);
}

// The installed folder moved by hand and set up again from its own setup, as a user
// registers the add-in anew: the package's list, installed with it, proves which files
// are the package's; the template the user edited is named, not recorded, and the
// uninstall keeps it.
TEST_F(PackageTest, SetupFromAMovedInstallKeepsAndNamesTheUsersEdit) {
  const std::string folder = "C:\\Program Files\\Quorvex", moved = "C:\\Apps\\Quorvex";
  const std::string edited = moved + "\\system\\template\\anova1b.XLT";
  RunSetup((kPackage / "setup").string(), "", "click 12324\nclick 202\nclick 12324\nclick 12324\nclick 12325\n");
  ASSERT_TRUE(Exists(folder + "\\quorvex.xll")) << systemOutput();
  Write(folder + "\\system\\template\\anova1b.XLT", "my own layout");
  fs::create_directories(Host("C:\\Apps"));
  fs::rename(Host(folder), Host(moved));

  RunSetup(Host(moved + "\\setup"), "",
           "click 12324\nclick 202\nclick 12324\ntype 310 " + moved + "\nclick 12324\nok\nclick 12325\n");
  EXPECT_NE(systemOutput().find("Setup did not replace them:\n" + edited + "\n"), std::string::npos)
      << systemOutput();
  EXPECT_NE(systemOutput().find("Setup Complete"), std::string::npos) << systemOutput();

  RunSetup(Host(moved + "\\setup"), "/U", "yes\nok\nclick 2\n");
  EXPECT_NE(systemOutput().find("and were kept:\n" + edited + "\n"), std::string::npos) << systemOutput();
  for (int i = 0; i < 400 && Exists(moved + "\\setup"); ++i) usleep(50000);
  WaitForTemporaryCopyToEnd();
  EXPECT_EQ(Read(edited), "my own layout");
  EXPECT_FALSE(Exists(moved + "\\quorvex.xll"));
  EXPECT_FALSE(Exists(moved + "\\setup"));
}

// On a machine where Excel has never started (an empty machine folder, as in the README's
// "Try it by hand") the install enters the add-in, and Excel's first start opens it.
TEST_F(PackageTest, AnInstallWhereExcelNeverStartedIsStartedByExcel) {
  RunSetup((kPackage / "setup").string(), "", "click 12324\nclick 202\nclick 12324\nclick 12324\nclick 12325\n");
  ASSERT_TRUE(Exists("C:\\Program Files\\Quorvex\\quorvex.xll")) << systemOutput();
  EXPECT_EQ(ExcelLists(),
            (std::vector<std::string>{"Add-in Manager: C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL=",
                                      "Microsoft Excel: OPEN=/R \"C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL\""}));
#ifdef QUORVEX_SIMEXCEL_PATH
  std::string excel = RunExcel("help print\n");
  EXPECT_NE(excel.find("help window welcome \"Welcome to Quorvex\""), std::string::npos) << excel;
  EXPECT_EQ(excel.find("alert"), std::string::npos) << excel;
#endif
}

#ifdef QUORVEX_SIMEXCEL_PATH
// The package as a user meets it: installed with the wizard, Excel started from its own
// folder finds the add-in through its start-up list and the help and tutorial through
// the installed files; the add-in's start-up entry is switched off and on beside another
// add-in's; a second install moves the package; the uninstall leaves Excel's lists and
// the disk as they were, but for the user's own files.
TEST_F(PackageTest, TheInstalledPackageWorksAsInstalledAndGoesWhole) {
  const std::string other = "/R \"C:\\TOOLS\\OTHER.XLA\"";  // as any install leaves it: upper case
  HKEY key;
  for (const char* sub : {"\\Microsoft Excel", "\\Add-in Manager"}) {
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kExcel8) + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    if (std::string(sub) == "\\Microsoft Excel")
      RegSetValueExA(key, "OPEN", 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                     static_cast<DWORD>(other.size() + 1));
    RegCloseKey(key);
  }
  Write("C:\\Tools\\OTHER.XLA", "another add-in");
  Write("C:\\Program Files\\Other\\other.exe", "another program");
  Write("C:\\My Documents\\notes.txt", "the user's");
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
  const auto disk = Disk();
  const auto lists = ExcelLists();

  RunSetup((kPackage / "setup").string(), "", "click 12324\nclick 202\nclick 12324\nclick 12324\nclick 12325\n");
  const std::string first = "C:\\Program Files\\Quorvex";
  ASSERT_TRUE(Exists(first + "\\quorvex.xll")) << systemOutput();

  std::string excel = RunExcel(
      "help print\n"
      "help press welcome Tutorials\n"
      "help press welcome \"Tutorial 1: entering and describing data\"\n"
      "help press tutorial Begin\n"
      "help press tutorial \"Do it\"\n"
      "print \"Tutorial 1\"\n"
      "help close tutorial\n"
      "menu Help \"Quorvex Help\" \"Getting Started...\"\n"
      "help print\n"
      "send QuorvexChannel WM_USER 0xFFFF\n"
      "send QuorvexChannel WM_USER 0\n"
      "send QuorvexChannel WM_USER 0xFFFF\n"
      "send QuorvexChannel WM_USER 1\n"
      "send QuorvexChannel WM_USER 0xFFFF\n"
      "save \"Tutorial 1\" \"C:\\\\My Documents\\\\Tutorial 1.xls\"\n"
      "save \"Tutorial 1\" \"C:\\\\Program Files\\\\Quorvex\\\\My tutorial.xls\"\n");
  // The welcome help at start-up and from the menu, with the hook's check box in it.
  for (const char* shown :
       {"help window welcome \"Welcome to Quorvex\"", "file C:\\PROGRAM FILES\\QUORVEX\\system\\welcome.hlp",
        "embedded QuorvexHelp_ShowWelcome", "Body fat of 30 adults",
        "send \"QuorvexChannel\" WM_USER 0xFFFF -> 1\nsend \"QuorvexChannel\" WM_USER 0 -> 0\n"
        "send \"QuorvexChannel\" WM_USER 0xFFFF -> 0\nsend \"QuorvexChannel\" WM_USER 1 -> 1\n"
        "send \"QuorvexChannel\" WM_USER 0xFFFF -> 1\n"})
    EXPECT_NE(excel.find(shown), std::string::npos) << shown << "\n" << excel;
  EXPECT_EQ(excel.find("cannot show its help"), std::string::npos) << excel;
  auto afterSwitching = ExcelLists();
  EXPECT_EQ(std::count_if(afterSwitching.begin(), afterSwitching.end(),
                          [](const std::string& v) { return v.rfind("Microsoft Excel: ", 0) == 0; }),
            2)
      << ::testing::PrintToString(afterSwitching);
  EXPECT_NE(std::find(afterSwitching.begin(), afterSwitching.end(), "Microsoft Excel: OPEN=" + other),
            afterSwitching.end())
      << ::testing::PrintToString(afterSwitching);

  // Installed again elsewhere: the first copy leaves Excel's lists and the disk.
  const std::string second = "C:\\Program Files\\Stats\\Quorvex";
  RunSetup((kPackage / "setup").string(), "",
           "click 12324\nclick 202\nclick 12324\ntype 310 " + second + "\nclick 12324\nclick 12325\n");
  ASSERT_TRUE(Exists(second + "\\system\\trelvik32.dll")) << systemOutput();
  EXPECT_EQ(ExcelLists(),
            (std::vector<std::string>{"Add-in Manager: C:\\PROGRAM FILES\\STATS\\QUORVEX\\QUORVEX.XLL=",
                                      "Microsoft Excel: OPEN1=/R \"C:\\PROGRAM FILES\\STATS\\QUORVEX\\QUORVEX.XLL\"",
                                      "Microsoft Excel: OPEN=" + other}));
  EXPECT_FALSE(Exists(first + "\\quorvex.xll"));
  EXPECT_TRUE(Exists(first + "\\My tutorial.xls"));

  RunSetup(Host(second + "\\setup"), "/U", "yes\nclick 2\n");
  // The temporary copy removes the folder and then its emptied parent: wait for the parent.
  for (int i = 0; i < 400 && Exists("C:\\Program Files\\Stats"); ++i) usleep(50000);
  EXPECT_FALSE(Exists("C:\\Program Files\\Stats")) << systemOutput();
  WaitForTemporaryCopyToEnd();
  qvwin::RestartMachine();
  EXPECT_EQ(ExcelLists(), lists);
  auto expected = disk;
  expected["C/Program Files/Quorvex/"] = "";  // it holds the user's own workbook
  auto now = Disk();
  for (const char* own : {"C/My Documents/Tutorial 1.xls", "C/Program Files/Quorvex/My tutorial.xls"}) {
    EXPECT_NE(now.find(own), now.end()) << own;
    now.erase(own);
  }
  EXPECT_EQ(now, expected);
}
#endif

}  // namespace
