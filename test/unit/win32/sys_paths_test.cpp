// Windows paths onto the machine folder and back.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using systest::MachineTest;

// Each test gets a fresh machine folder from MachineTest; SetUp adds four files whose stored
// spelling differs in case from most of the queries below, so lookups must match names without
// regard to case and still return the spelling on disk.
class PathTest : public MachineTest {
 protected:
  void SetUp() override {
    // The base SetUp must run first: it creates root_ and machine_ and points qvwin at that
    // folder, so without it InMachine would build paths from empty members. WriteText creates any
    // missing parent folders.
    MachineTest::SetUp();
    systest::WriteText(InMachine("C/Data/Report.XLS"), "x");
    systest::WriteText(InMachine("C/Program Files/Quorvex/quorvex.xll"), "x");
    systest::WriteText(InMachine("C/Program Data/readme.txt"), "x");
    // The literal is split so that the hex escape ends before the following letters; written as
    // one literal, the hex digits after it would join the escape.
    systest::WriteText(InMachine("C/Donn\xE9"
                                 "es/\xE9t\xE9.txt"),
                       "x");
  }

  // Maps a Windows path through qvwin::HostPath and records a non-fatal failure naming the path if
  // it is refused; the empty string returned then also makes the caller's comparison fail.
  std::string Host(const std::string& windowsPath) {
    std::string host;
    EXPECT_TRUE(qvwin::HostPath(windowsPath, &host)) << windowsPath;
    return host;
  }
};

TEST_F(PathTest, WindowsPathsMapOntoTheMachineFolderWithoutRegardToCase) {
  // hostBelowMachine is slash-separated and relative to machine_. Components that exist take their
  // spelling on disk, and missing ones keep the query's spelling. For example, in "C:\\DATA\\New
  // Folder\\x.txt" only Data exists, so the result is C/Data/New Folder/x.txt.
  struct Case {
    const char* windowsPath;
    const char* hostBelowMachine;
  } cases[] = {
      {"C:\\WINDOWS", "C/WINDOWS"},
      {"c:\\windows\\fonts", "C/WINDOWS/FONTS"},
      {"C:/Windows/Fonts/new.ttf", "C/WINDOWS/FONTS/new.ttf"},  // a missing name keeps its spelling
      {"C:\\data\\REPORT.xls", "C/Data/Report.XLS"},
      {"C:\\DATA\\New Folder\\x.txt", "C/Data/New Folder/x.txt"},
      {"C:\\Data\\.\\..\\data\\Report.xls", "C/Data/Report.XLS"},
      {"C:\\Data\\Report.xls. ", "C/Data/Report.XLS"},  // trailing dots and blanks do not count
      {"C:\\..\\..\\Data", "C/Data"},                   // nothing above a drive's root
      {"C:\\", "C"},
      {"d:\\Files\\a.txt", "D/Files/a.txt"},
      {"C:\\PROGRA~2\\Quorvex\\QUORVEX.XLL", "C/Program Files/Quorvex/quorvex.xll"},  // 8.3 aliases
      {"C:\\progra~1\\README.TXT", "C/Program Data/readme.txt"},
      {"C:\\DONN\xC9"
       "ES\\\xC9T\xC9.TXT",
       "C/Donn\xE9"
       "es/\xE9t\xE9.txt"},  // Windows-1252 letters fold too
  };
  // The Windows path is streamed into the failure message because every case shares this one
  // assertion.
  for (const Case& c : cases) {
    EXPECT_EQ(Host(c.windowsPath), (machine_ / c.hostBelowMachine).string()) << c.windowsPath;
  }
}

TEST_F(PathTest, RelativePathsFollowTheCurrentFolder) {
  // The current folder is accepted in lower case and kept exactly as given, not in its stored
  // spelling.
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\data"));
  char folder[MAX_PATH];
  // 7 is the length of "C:\\data" without its terminator.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof folder, folder), 7u);
  EXPECT_STREQ(folder, "C:\\data");  // as it was given
  EXPECT_EQ(Host("report.xls"), (machine_ / "C/Data/Report.XLS").string());
  EXPECT_EQ(Host("..\\WINDOWS"), (machine_ / "C/WINDOWS").string());
  // A leading backslash starts at the root of the current drive, C.
  EXPECT_EQ(Host("\\WINDOWS"), (machine_ / "C/WINDOWS").string());
  // "C:sub" has no separator after the drive, so it is relative to the current folder on C, giving
  // C/Data/sub; sub does not exist and keeps its spelling.
  EXPECT_EQ(Host("C:sub"), (machine_ / "C/Data/sub").string());
  // The three failures differ: an existing file gives ERROR_DIRECTORY, a missing last component
  // gives ERROR_FILE_NOT_FOUND, and a missing parent gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\Data\\Report.xls"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\Nowhere"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\Nowhere\\Sub"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Puts the current folder back to the host process's working folder, in its Windows form, so
  // that the change to C:\data does not outlast this test.
  ASSERT_TRUE(SetCurrentDirectoryA(qvwin::WindowsPath(fs::current_path().string()).c_str()));
}

TEST_F(PathTest, UnusablePathsAreRefused) {
  std::string host;
  // A UNC path, the characters <, |, ? and *, and the empty string are all refused.
  for (const char* path : {"\\\\server\\share\\file.txt", "C:\\a<b", "C:\\a|b", "C:\\what?", "C:\\*.*", ""}) {
    EXPECT_FALSE(qvwin::HostPath(path, &host)) << path;
  }
  // Through the API the same refusals show as INVALID_FILE_ATTRIBUTES, with the error chosen by
  // kind: ERROR_BAD_NETPATH for a network path and ERROR_INVALID_NAME for a bad character.
  EXPECT_EQ(GetFileAttributesA("\\\\server\\share\\file.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
  EXPECT_EQ(GetFileAttributesA("C:\\a<b"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(PathTest, HostPathsHaveAWindowsForm) {
  EXPECT_EQ(qvwin::WindowsPath((machine_ / "C/Data/Report.XLS").string()), "C:\\Data\\Report.XLS");
  // A drive folder on its own maps to that drive's root, with the trailing backslash.
  EXPECT_EQ(qvwin::WindowsPath((machine_ / "D").string()), "D:\\");
  // Outside the drives of the machine folder: drive R: is this machine's root.
  std::string outside = qvwin::WindowsPath((root_ / "build" / "quorvex.xll").string());
  // The host path is absolute and starts with '/', so prefixing "R:" and flipping the slashes
  // turns /tmp/qvsys-abc/build/quorvex.xll into R:\tmp\qvsys-abc\build\quorvex.xll.
  std::string expected = "R:" + (root_ / "build" / "quorvex.xll").string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(outside, expected);
  // The R: form maps back to the same host path.
  EXPECT_EQ(Host(outside), (root_ / "build" / "quorvex.xll").string());
  // machine_/registry is not a drive folder, so it also takes the R: form; only the first three
  // characters are checked because the rest depends on the temporary root.
  EXPECT_EQ(qvwin::WindowsPath((machine_ / "registry").string()).substr(0, 3), "R:\\");
  EXPECT_EQ(qvwin::WindowsPath("/"), "R:\\");
}

TEST_F(PathTest, TheRunningProgramKnowsItsWindowsPath) {
  char path[MAX_PATH];
  // A null module names the running test program, which lives outside the machine folder.
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(path, 3), "R:\\");
  EXPECT_EQ(Host(path), fs::read_symlink("/proc/self/exe").string());
}

TEST_F(PathTest, ShortPathsUseTheAliasOfEveryLongComponent) {
  char path[MAX_PATH];
  // 31 is the length of "C:\\PROGRA~2\\quorvex\\quorvex.xll". Only Program Files needs an alias,
  // while the drive letter is upper-cased and the short components keep the query's spelling.
  EXPECT_EQ(GetShortPathNameA("c:\\program files\\quorvex\\quorvex.xll", path, sizeof path), 31u);
  EXPECT_STREQ(path, "C:\\PROGRA~2\\quorvex\\quorvex.xll");
  EXPECT_GT(GetShortPathNameA("C:\\Donn\xE9"
                              "es",
                              path, sizeof path),
            0u);
  EXPECT_STREQ(path,
               "C:\\Donn\xE9"
               "es");  // a valid short name stays as written
  // A missing last component makes the call return 0 and set ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetShortPathNameA("C:\\Program Files\\Missing", path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The result needs 11 characters ("C:\\PROGRA~2") plus the terminator. When the buffer is too
  // small, the count returned includes the terminator, whereas a successful call returns the
  // length without it.
  EXPECT_EQ(GetShortPathNameA("C:\\Program Files", path, 5), 12u);  // the size needed
}

TEST_F(PathTest, FoldersOfTheMachineExistFromTheStart) {
  for (const char* folder :
       {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\FONTS", "C:\\WINDOWS\\TEMP", "C:\\Program Files"}) {
    // The test requires exact equality, so a folder must carry no attribute bit other than
    // FILE_ATTRIBUTE_DIRECTORY.
    EXPECT_EQ(GetFileAttributesA(folder), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) << folder;
  }
  struct Case {
    UINT (*get)(LPSTR, UINT);
    const char* text;
  } cases[] = {{GetWindowsDirectoryA, "C:\\WINDOWS"}, {GetSystemDirectoryA, "C:\\WINDOWS\\SYSTEM"}};
  for (const Case& c : cases) {
    size_t length = std::strlen(c.text);
    char buffer[64] = "";
    EXPECT_EQ(c.get(buffer, sizeof buffer), length);
    EXPECT_STREQ(buffer, c.text);
    // A buffer of exactly length characters has no room for the terminator, so the call returns
    // length + 1; one more byte makes it fit.
    EXPECT_EQ(c.get(buffer, static_cast<UINT>(length)), length + 1);  // too small: the size needed
    EXPECT_EQ(c.get(buffer, static_cast<UINT>(length + 1)), length);
  }
  char temp[64];
  // 16 is the length of "C:\\WINDOWS\\TEMP\\". Unlike the other two getters, the temp path ends
  // with a backslash.
  EXPECT_EQ(GetTempPathA(sizeof temp, temp), 16u);
  EXPECT_STREQ(temp, "C:\\WINDOWS\\TEMP\\");
}

TEST_F(PathTest, TheMachineFolderComesFromTheEnvironmentOrTheBuildTree) {
  fs::path chosen = root_ / "from-env";
  // With the variable set, SetMachineFolder("") takes the folder from the environment.
  setenv("QUORVEX_MACHINE_DIR", chosen.c_str(), 1);
  qvwin::SetMachineFolder("");
  EXPECT_EQ(qvwin::MachineFolder(), chosen.string());
  // Choosing a folder also creates the standard folders inside it.
  EXPECT_TRUE(fs::is_directory(chosen / "C" / "WINDOWS" / "TEMP"));
  unsetenv("QUORVEX_MACHINE_DIR");
  // Without the variable, SetMachineFolder("") falls back to the build tree.
  qvwin::SetMachineFolder("");
  // <build>/bin holds the libraries; the default machine folder is <build>/machine.
  fs::path program = systest::ProgramFolder();
  // If the program folder is named bin, the machine folder is its sibling; otherwise it is a child
  // of the program folder. weakly_canonical is used because the folder need not exist yet.
  fs::path expected = program.filename() == "bin" ? program.parent_path() / "machine" : program / "machine";
  EXPECT_EQ(qvwin::MachineFolder(), fs::weakly_canonical(expected).string());
  qvwin::SetMachineFolder(machine_.string());
}

}  // namespace
