// Files, folders, searches and profile files over the machine folder.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using systest::MachineTest;
using FileTest = MachineTest;

DWORD Err() { return GetLastError(); }

// Opens or creates the file and writes at its end, so repeated calls build the file up across
// opens.
bool AppendLine(const char* path, const std::string& line) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Appending depends on this seek; a failure shows as INVALID_SET_FILE_POINTER.
  bool ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
  DWORD written = 0;
  ok = ok && WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
       written == line.size();
  // CloseHandle is the first operand, so it runs even after a failed write. The result is true
  // only if the seek, the write and the close all succeeded.
  return CloseHandle(file) && ok;
}

TEST_F(FileTest, ALogFileInTheWindowsFolderIsExtendedAcrossOpens) {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  std::string log = std::string(folder) + "\\Quorvex.log";
  ASSERT_TRUE(AppendLine(log.c_str(), "first\r\n"));
  // The lower-case drive and folder and the upper-case name reach the same file as the first call,
  // so the second line extends it.
  ASSERT_TRUE(AppendLine("c:\\windows\\QUORVEX.LOG", "second \xE9\r\n"));
  EXPECT_EQ(systest::ReadText(InMachine("C/WINDOWS/Quorvex.log")), "first\r\nsecond \xE9\r\n");

  HANDLE file = CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 7 bytes for "first\r\n" plus 10 for the second line give 17.
  EXPECT_EQ(GetFileSize(file, nullptr), 17u);
  char buffer[32] = {};
  DWORD read = 0;
  // Ten bytes back from the end of 17 lands at 7, and SetFilePointer returns that new position.
  EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_END), 7u);
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "second \xE9\r\n");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));  // the end: success with 0 bytes
  EXPECT_EQ(read, 0u);
  EXPECT_FALSE(WriteFile(file, "x", 1, &read, nullptr));  // opened for reading only
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A position before the start fails with a seek error and leaves the file pointer unmoved.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  ASSERT_TRUE(CloseHandle(file));
  // The handle is already closed, so both the second close and the read fail as invalid.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, CreationDispositionsAnswerAsWindows) {
  // An existing file and an existing folder are created first, for the cases to run against.
  systest::WriteText(InMachine("C/old.txt"), "old");
  fs::create_directories(InMachine("C/Folder"));
  struct Case {
    const char* path;
    DWORD disposition;
    bool opens;
    DWORD error;          // GetLastError afterwards
    const char* content;  // of the file afterwards, null: not checked
  } cases[] = {
      {"C:\\old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {"C:\\old.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {"C:\\old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {"C:\\old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"C:\\new.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\new.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\new.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"C:\\Missing\\new.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\Folder", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},
      {"C:\\new.txt", 0, false, ERROR_INVALID_PARAMETER, nullptr},
  };
  for (const Case& c : cases) {
    // A value no case expects, so the success cases show that CreateFileA itself set the error, to
    // 0 or to ERROR_ALREADY_EXISTS.
    SetLastError(0x7777);
    HANDLE file = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
    EXPECT_EQ(Err(), c.error) << c.path << " " << c.disposition;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (c.content != nullptr) {
      std::string host;
      // HostPath maps the Windows path to the file inside the machine folder, so the content can
      // be read directly.
      ASSERT_TRUE(qvwin::HostPath(c.path, &host));
      EXPECT_EQ(systest::ReadText(host), c.content) << c.path << " " << c.disposition;
    }
  }
}

TEST_F(FileTest, AttributesFoldersAndDeletion) {
  systest::WriteText(InMachine("C/Data/a.txt"), "a");
  EXPECT_EQ(GetFileAttributesA("C:\\DATA"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // Names match without regard to case. A new file reports only the archive attribute.
  EXPECT_EQ(GetFileAttributesA("C:\\Data\\A.TXT"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA("C:\\Data\\b.txt"), INVALID_FILE_ATTRIBUTES);
  // A missing file and a missing folder on the way give different errors.
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA("C:\\Nowhere\\b.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  ASSERT_TRUE(SetFileAttributesA("C:\\Data\\a.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("C:\\Data\\a.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  // Read-only blocks deletion and opening for writing. It is cleared afterwards so the deletion
  // below can succeed.
  EXPECT_FALSE(DeleteFileA("C:\\Data\\a.txt"));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateFileA("C:\\Data\\a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileAttributesA("C:\\Data\\a.txt", FILE_ATTRIBUTE_NORMAL));

  // The folder exists under another case, so creating it fails.
  EXPECT_FALSE(CreateDirectoryA("C:\\data", nullptr));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA("C:\\Nowhere\\Sub", nullptr));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(RemoveDirectoryA("C:\\Data"));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // A file passed to RemoveDirectoryA gives ERROR_DIRECTORY; a folder passed to DeleteFileA gives
  // access denied.
  EXPECT_FALSE(RemoveDirectoryA("C:\\Data\\a.txt"));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(RemoveDirectoryA("C:\\"));
  EXPECT_FALSE(DeleteFileA("C:\\Data"));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  ASSERT_TRUE(DeleteFileA("c:\\data\\A.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\Data\\a.txt"));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(RemoveDirectoryA("C:\\DATA"));
  EXPECT_FALSE(fs::exists(InMachine("C/Data")));
  // Succeeds only because the parent exists in the machine folder; a missing parent fails, as
  // above.
  ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Quorvex", nullptr));
  EXPECT_TRUE(fs::is_directory(InMachine("C/Program Files/Quorvex")));
}

TEST_F(FileTest, CopyAndMoveKeepContentAndRefuseToOverwrite) {
  systest::WriteText(InMachine("C/src.txt"), "content");
  systest::WriteText(InMachine("C/other.txt"), "other");
  // Gives the source an old time, so a copy that keeps the time can be told from a fresh write.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, InMachine("C/src.txt").c_str(), old, 0);

  // TRUE refuses an existing target; the upper-case target names other.txt.
  EXPECT_FALSE(CopyFileA("C:\\src.txt", "C:\\OTHER.TXT", TRUE));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  ASSERT_TRUE(CopyFileA("C:\\src.txt", "C:\\OTHER.TXT", FALSE));
  EXPECT_EQ(systest::ReadText(InMachine("C/other.txt")), "content");
  EXPECT_EQ(fs::last_write_time(InMachine("C/other.txt")), fs::last_write_time(InMachine("C/src.txt")));
  EXPECT_FALSE(CopyFileA("C:\\src.txt", "C:\\SRC.TXT", FALSE));  // onto itself: nothing is lost
  EXPECT_EQ(systest::ReadText(InMachine("C/src.txt")), "content");
  EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\x.txt", FALSE));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // MoveFileA refuses any existing target, unlike CopyFileA with FALSE.
  EXPECT_FALSE(MoveFileA("C:\\src.txt", "C:\\other.txt"));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(MoveFileA("C:\\src.txt", "C:\\WINDOWS\\moved.txt"));
  EXPECT_EQ(systest::ReadText(InMachine("C/WINDOWS/moved.txt")), "content");
  ASSERT_TRUE(MoveFileA("C:\\WINDOWS\\moved.txt", "C:\\WINDOWS\\MOVED.TXT"));  // only the case changes
  EXPECT_TRUE(fs::exists(InMachine("C/WINDOWS/MOVED.TXT")));
  EXPECT_FALSE(fs::exists(InMachine("C/WINDOWS/moved.txt")));
  // Across the machine folder's edge (another file system, possibly) with a copy.
  std::string outside = qvwin::WindowsPath((root_ / "outside.txt").string());
  ASSERT_TRUE(MoveFileA("C:\\WINDOWS\\MOVED.TXT", outside.c_str()));
  EXPECT_EQ(systest::ReadText(root_ / "outside.txt"), "content");
}

TEST_F(FileTest, MoveFileExIsForWindowsNTAndPutsMovesOffUntilTheNextStart) {
  systest::WriteText(InMachine("C/setup.tmp"), "x");
  // Under the default version answer this call is not available.
  EXPECT_FALSE(MoveFileExA("C:\\setup.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));

  qvwin::VersionAnswer nt;
  nt.major = 4;
  nt.build = 1381;
  nt.platform = VER_PLATFORM_WIN32_NT;
  qvwin::SetVersion(nt);
  // A null target asks for deletion at the next start. Nothing moves now; the requests are
  // recorded in order.
  ASSERT_TRUE(MoveFileExA("c:\\SETUP.TMP", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExA("C:\\setup.tmp", "C:\\WINDOWS\\later.tmp", MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_TRUE(fs::exists(InMachine("C/setup.tmp")));
  std::vector<qvwin::DelayedMove> moves = qvwin::DelayedMoves();
  // Only the last two entries are checked, since earlier requests may stand before them.
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[moves.size() - 2].source, "C:\\setup.tmp");
  EXPECT_EQ(moves[moves.size() - 2].target, "");
  EXPECT_EQ(moves.back().target, "C:\\WINDOWS\\later.tmp");

  systest::WriteText(InMachine("C/b.txt"), "b");
  // Without MOVEFILE_REPLACE_EXISTING an existing target is refused. With it the move happens at
  // once and replaces the content.
  EXPECT_FALSE(MoveFileExA("C:\\setup.tmp", "C:\\b.txt", 0));
  ASSERT_TRUE(MoveFileExA("C:\\setup.tmp", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(systest::ReadText(InMachine("C/b.txt")), "x");
}

// Returns every name the search gives, in order. If nothing matches, it returns an empty list and
// passes the error out through `error` when one is given.
std::vector<std::string> Find(const char* pattern, DWORD* error = nullptr) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return names;
  }
  do {
    names.push_back(data.cFileName);
  } while (FindNextFileA(search, &data));
  // A search that ran to the end stops with ERROR_NO_MORE_FILES.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return names;
}

TEST_F(FileTest, SearchesMatchPatternsWithoutRegardToCase) {
  for (const char* name : {"setup.INF", "B.inf", "notes.txt", "Long Name File.inf"}) {
    systest::WriteText(InMachine(std::string("C/Setup/") + name), "x");
  }
  using Names = std::vector<std::string>;
  // Names come back in name order, with "." and ".." first whenever the pattern matches them.
  EXPECT_EQ(Find("C:\\setup\\*.inf"), (Names{"B.inf", "Long Name File.inf", "setup.INF"}));
  EXPECT_EQ(Find("C:\\SETUP\\*"), (Names{".", "..", "B.inf", "Long Name File.inf", "notes.txt", "setup.INF"}));
  // "*.*" matches every entry, "." and ".." included: 6.
  EXPECT_EQ(Find("C:\\Setup\\*.*").size(), 6u);
  EXPECT_EQ(Find("C:\\Setup\\?.INF"), (Names{"B.inf"}));
  EXPECT_EQ(Find("C:\\Setup\\NOTES.TXT"), (Names{"notes.txt"}));
  // The 8.3 alias finds the long name, and the search reports the long name.
  EXPECT_EQ(Find("C:\\Setup\\LONGNA~1.INF"), (Names{"Long Name File.inf"}));
  DWORD error = 0;
  // No match in an existing folder gives file-not-found; a missing folder gives path-not-found.
  EXPECT_TRUE(Find("C:\\Setup\\*.xls", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(Find("C:\\Nowhere\\*.inf", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("C:\\Setup\\Long*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cAlternateFileName, "LONGNA~1.INF");
  // The size is the 1 byte of "x".
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  FindClose(search);
  // A second close of the same search fails.
  EXPECT_FALSE(FindClose(search));
}

// A search lists its folder once, however many entries it answers: 8.3 names of 600 long
// names sharing their first six characters, numbered in the order of the names, cost no
// listing per entry. The aliases are the ones a path names the entries by.
TEST_F(FileTest, ASearchListsItsFolderOnceAndNumbersTheAliasesInNameOrder) {
  constexpr int kEntries = 600;
  for (int i = 0; i < kEntries; ++i) {
    char name[32];
    // All 600 names share "RUN_DA" after the space is dropped. Aliases ~1 to ~9 keep six
    // characters, ~10 to ~99 keep five, and ~100 and up keep four, so each fits eight.
    std::snprintf(name, sizeof name, "Run_data %03d.xls", i);
    systest::WriteText(InMachine(std::string("C/Runs/") + name), "x");
  }
  // Already a valid 8.3 name, so it gets no alias.
  systest::WriteText(InMachine("C/Runs/SHORT.XLS"), "x");
  // The listing count before the search; the difference afterwards must be one.
  const uint64_t before = qvwin::FolderListingCount();
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("C:\\Runs\\*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::pair<std::string, std::string>> found;
  do {
    found.emplace_back(data.cFileName, data.cAlternateFileName);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  EXPECT_EQ(qvwin::FolderListingCount() - before, 1u);
  // 600 + 3 = 603 entries. Index 0 is ".", 1 is "..", 2 to 601 are the runs in order, and 602 is
  // SHORT.XLS.
  ASSERT_EQ(found.size(), static_cast<size_t>(kEntries) + 3);  // ".", ".." and SHORT.XLS
  struct Case {
    size_t index;
    const char* name;
    const char* alias;
  } const cases[] = {
      {0, ".", ""},
      {2, "Run_data 000.xls", "RUN_DA~1.XLS"},
      {11, "Run_data 009.xls", "RUN_D~10.XLS"},
      {101, "Run_data 099.xls", "RUN_~100.XLS"},
      {601, "Run_data 599.xls", "RUN_~600.XLS"},
      {602, "SHORT.XLS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(found[c.index].first, c.name);
    EXPECT_EQ(found[c.index].second, c.alias);
  }
  // The alias of the last name works both in a search and in CreateFileA.
  EXPECT_EQ(Find("C:\\Runs\\RUN_~600.XLS"), (std::vector<std::string>{"Run_data 599.xls"}));
  EXPECT_EQ(systest::ReadText(InMachine("C/Runs/Run_data 599.xls")), "x");
  HANDLE file = CreateFileA("C:\\Runs\\RUN_~600.XLS", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST_F(FileTest, TemporaryFileNamesAreNewFiles) {
  char first[MAX_PATH], second[MAX_PATH], path[MAX_PATH];
  GetTempPathA(sizeof path, path);
  // The prefix is cut to three characters. 19 = 3 for "C:\" + 7 for "WINDOWS" + 1 + 4 for "TEMP" +
  // 1 + 3 for "qsu".
  UINT a = GetTempFileNameA(path, "qsu-long", 0, first);
  UINT b = GetTempFileNameA(path, "qsu", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::string(first).substr(0, 19), "C:\\WINDOWS\\TEMP\\qsu");
  EXPECT_EQ(std::string(first).substr(std::strlen(first) - 4), ".TMP");
  // With a number of 0 the call creates the file, which shows the archive attribute.
  EXPECT_EQ(GetFileAttributesA(first), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // A given number is returned as is and written as four hex digits, 0x1F as "001F"; no file is
  // made.
  EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS", "abc", 0x1F, path), 0x1Fu);  // a given number: no file
  EXPECT_STREQ(path, "C:\\WINDOWS\\abc001F.TMP");
  EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
  // A missing folder gives 0.
  EXPECT_EQ(GetTempFileNameA("C:\\Nowhere", "abc", 0, path), 0u);
}

TEST_F(FileTest, ProfileFilesKeepSectionsKeysAndOtherLines) {
  // The installer's way to delete a file at the next start on the Windows 95 family.
  ASSERT_TRUE(WritePrivateProfileStringA("Rename", "NUL", "C:\\WINDOWS\\TEMP\\qsu1234.TMP", "WININIT.INI"));
  EXPECT_EQ(systest::ReadText(InMachine("C/WINDOWS/WININIT.INI")),
            "[Rename]\r\nNUL=C:\\WINDOWS\\TEMP\\qsu1234.TMP\r\n");

  // Written with LF line ends; the writes below rewrite the file with CRLF.
  systest::WriteText(InMachine("C/WINDOWS/test.ini"),
                     "; comment\n[First]\nName = \"quoted value\" \nCount=12\n\n[Second]\nKey=b\n");
  char buffer[64];
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    DWORD answer;
    std::string text;  // with the NULs of a list
  } cases[] = {
      {"first", "NAME", "d", 64, 12, "quoted value"},
      {"First", "Missing", "default  ", 64, 7, "default"},
      {"Nowhere", "Name", nullptr, 64, 0, ""},
      {"First", "Name", "", 6, 5, "quote"},  // cut to size - 1
      {nullptr, nullptr, "", 64, 13, std::string("First\0Second\0", 13)},
      {"First", nullptr, "", 64, 11, std::string("Name\0Count\0", 11)},
      {"First", nullptr, "", 8, 6, std::string("Name\0C", 6)},  // a list cut to size - 2
  };
  for (const Case& c : cases) {
    // Filled with 'z' so the check below sees a NUL the call wrote, not one left in the buffer.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, c.size, "test.ini"), c.answer);
    EXPECT_EQ(std::string(buffer, c.text.size()), c.text);
    EXPECT_EQ(buffer[c.text.size()], '\0');
  }
  // A full path reaches the same file. A non-numeric value reads as 0, and a missing key gives the
  // default 5.
  EXPECT_EQ(GetPrivateProfileIntA("First", "Count", 5, "C:\\WINDOWS\\TEST.INI"), 12u);
  EXPECT_EQ(GetPrivateProfileIntA("First", "Name", 5, "test.ini"), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("First", "None", 5, "test.ini"), 5u);

  // Replaces Count in place, taking the new spelling "count". Added goes to the end of First,
  // before its blank line.
  ASSERT_TRUE(WritePrivateProfileStringA("FIRST", "count", "13", "test.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("First", "Added", "x", "test.ini"));
  // A null value deletes the key; a null key on a missing section writes nothing, so Third does
  // not appear.
  ASSERT_TRUE(WritePrivateProfileStringA("Second", "Key", nullptr, "test.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Third", nullptr, nullptr, "test.ini"));
  EXPECT_EQ(systest::ReadText(InMachine("C/WINDOWS/test.ini")),
            "; comment\r\n[First]\r\nName = \"quoted value\" \r\ncount=13\r\nAdded=x\r\n\r\n[Second]\r\n");
  // A null key removes the whole section and its blank line; the comment line stays.
  ASSERT_TRUE(WritePrivateProfileStringA("First", nullptr, nullptr, "test.ini"));
  EXPECT_EQ(systest::ReadText(InMachine("C/WINDOWS/test.ini")), "; comment\r\n[Second]\r\n");
}

}  // namespace
