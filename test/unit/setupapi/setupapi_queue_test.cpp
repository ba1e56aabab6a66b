// File queues and install sections: what a commit copies and deletes, the notifications
// in their order, and a failure that takes the whole commit back.
#include <algorithm>
#include <chrono>

#include "setup_machine.h"
#include "setupapi.h"

namespace {

using setuptest::MachineTest;

// The INF that every test opens. Its Install section copies the Program and Data sections and
// deletes the Old section. Program and Old go to directory 32768 itself, and Data goes to its Data
// subfolder. book.xls is listed under SourceDisksFiles with the subfolder sample, so it is read
// from C:\pkg\sample. Uninstall's DelReg names both keys that Reg writes, one quoted and one not.
const char* const kInf =
    "[Version]\nSignature=$Chicago$\n"
    "[DestinationDirs]\nProgram=32768\nData=32768,Data\nOld=32768\n"
    "[SourceDisksFiles]\nbook.xls=1,sample\n"
    "[Install]\nCopyFiles=Program, Data\nDelFiles=Old\nAddReg=Reg\nUpdateInis=Ini\n"
    "[Uninstall]\nDelReg=Unreg\n[Unreg]\nHKLM,\"SOFTWARE\\Quorvex\"\nHKCU,SOFTWARE\\Quorvex\n"
    "[Program]\nsetup\nquorvex.xll\n"
    "[Data]\nbook.xls\n"
    "[Old]\nold.txt\n"
    "[Reg]\nHKLM,\"SOFTWARE\\Quorvex\",Path,,\"%32768%\"\nHKCU,\"SOFTWARE\\Quorvex\\N\",Count,0x10001,7\n"
    "[Ini]\n%10%\\quorvex.ini,Setup,,\"Folder=%32768%\"\n";

// One callback call as recorded. param1 is kept only for STARTSUBQUEUE, which the tests compare
// with FILEOP_DELETE or FILEOP_COPY, and is zero otherwise. target is filled only for file
// notifications.
struct Notice {
  UINT notification;
  UINT_PTR param1;
  std::string target;
};

// Notices are collected in the order the commit sends them.
struct Recorder {
  std::vector<Notice> notices;
  UINT errorAnswer = FILEOP_ABORT;  // to a copy or deletion that failed
};

UINT CALLBACK Record(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
  auto* recorder = static_cast<Recorder*>(context);
  std::string target;
  // The range from STARTDELETE to COPYERROR covers the delete, rename and copy notifications,
  // whose param1 points to a FILEPATHS_A. Outside it, param1 is not read as one.
  if (notification >= SPFILENOTIFY_STARTDELETE && notification <= SPFILENOTIFY_COPYERROR)
    target = reinterpret_cast<const FILEPATHS_A*>(param1)->Target;
  recorder->notices.push_back({notification, notification == SPFILENOTIFY_STARTSUBQUEUE ? param1 : 0, target});
  // Only error notifications get errorAnswer. Every other notification, each start notification
  // included, gets FILEOP_DOIT so the operation goes ahead.
  if (notification == SPFILENOTIFY_COPYERROR || notification == SPFILENOTIFY_DELETEERROR)
    return recorder->errorAnswer;
  return FILEOP_DOIT;
}

class QueueTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Write("C:\\pkg\\setup", "setup program");
    Write("C:\\pkg\\quorvex.xll", "add-in");
    Write("C:\\pkg\\sample\\book.xls", "book");
    Write("C:\\pkg\\q.inf", kInf);
    // The source files are written before the INF is opened. A failed ASSERT here ends the test
    // before its body runs.
    inf_ = SetupOpenInfFileA("C:\\pkg\\q.inf", nullptr, INF_STYLE_WIN4, nullptr);
    ASSERT_NE(inf_, INVALID_HANDLE_VALUE);
    // Directory 32768 is the root that DestinationDirs maps to. A test that sets it again must do
    // so before Commit queues the files.
    ASSERT_TRUE(SetupSetDirectoryIdA(inf_, 32768, "C:\\Program Files\\Quorvex"));
  }
  void TearDown() override {
    SetupCloseInfFile(inf_);
    MachineTest::TearDown();
  }
  bool Commit(Recorder* recorder) {
    HSPFILEQ queue = SetupOpenFileQueue();
    bool ok = SetupInstallFilesFromInfSectionA(inf_, nullptr, queue, "Install", "C:\\pkg\\",
                                               SP_COPY_NEWER | SP_COPY_NOSKIP) &&
              SetupCommitFileQueueA(nullptr, queue, Record, recorder);
    // The error is saved before the queue is closed and restored afterwards, so a caller reads the
    // queuing's or commit's error after Commit returns.
    DWORD error = GetLastError();
    SetupCloseFileQueue(queue);
    SetLastError(error);
    return ok;
  }
  HINF inf_ = nullptr;
};

TEST_F(QueueTest, CommitDeletesThenCopiesWithNotificationsInOrder) {
  // old.txt must exist so that the Old deletion has a file to delete.
  Write("C:\\Program Files\\Quorvex\\old.txt", "old");
  Recorder recorder;
  ASSERT_TRUE(Commit(&recorder));
  EXPECT_EQ(Read("C:\\Program Files\\Quorvex\\setup"), "setup program");
  EXPECT_EQ(Read("C:\\Program Files\\Quorvex\\Data\\book.xls"), "book");  // from its source subfolder
  EXPECT_FALSE(Exists("C:\\Program Files\\Quorvex\\old.txt"));
  std::vector<UINT> order;
  for (const Notice& n : recorder.notices) order.push_back(n.notification);
  // The delete subqueue runs before the copy subqueue, although CopyFiles comes first in the
  // section. There are three copies: two Program files and one Data file.
  const std::vector<UINT> expected = {
      SPFILENOTIFY_STARTQUEUE,  SPFILENOTIFY_STARTSUBQUEUE, SPFILENOTIFY_STARTDELETE, SPFILENOTIFY_ENDDELETE,
      SPFILENOTIFY_ENDSUBQUEUE, SPFILENOTIFY_STARTSUBQUEUE, SPFILENOTIFY_STARTCOPY,   SPFILENOTIFY_ENDCOPY,
      SPFILENOTIFY_STARTCOPY,   SPFILENOTIFY_ENDCOPY,       SPFILENOTIFY_STARTCOPY,   SPFILENOTIFY_ENDCOPY,
      SPFILENOTIFY_ENDSUBQUEUE, SPFILENOTIFY_ENDQUEUE};
  EXPECT_EQ(order, expected);
  // Index 1 is the first STARTSUBQUEUE and index 5 the second, following the order checked above.
  EXPECT_EQ(recorder.notices[1].param1, static_cast<UINT_PTR>(FILEOP_DELETE));
  EXPECT_EQ(recorder.notices[5].param1, static_cast<UINT_PTR>(FILEOP_COPY));
}

// A copy failing mid-commit names its file; the files copied before it are taken back and
// a replaced one is restored.
TEST_F(QueueTest, AFailedCopyTakesBackTheWholeCommit) {
  Write("C:\\Program Files\\Quorvex\\old.txt", "old");
  Write("C:\\Program Files\\Quorvex\\setup", "earlier setup");
  // The target is dated a day back so that SP_COPY_NEWER lets the fresh source replace it. The
  // snapshot must then show the earlier text restored.
  std::filesystem::last_write_time(Host("C:\\Program Files\\Quorvex\\setup"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  std::filesystem::remove(Host("C:\\pkg\\sample\\book.xls"));  // the last copy fails
  // The snapshot comes after every setup step, so any difference comes from the commit alone:
  // old.txt back, setup's earlier text back, and no copied files left.
  auto before = Snapshot();
  Recorder recorder;
  EXPECT_FALSE(Commit(&recorder));
  // The code comes from the commit and is kept across SetupCloseFileQueue by Commit.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(recorder.notices.empty());
  auto error = std::find_if(recorder.notices.begin(), recorder.notices.end(),
                            [](const Notice& n) { return n.notification == SPFILENOTIFY_COPYERROR; });
  ASSERT_NE(error, recorder.notices.end());
  EXPECT_EQ(error->target, "C:\\Program Files\\Quorvex\\Data\\book.xls");
  EXPECT_EQ(Snapshot(), before);
}

// A read-only target, as Windows has it: its deletion and its replacement fail, and the
// commit, taken back, leaves the file as it was and none of its temporary copies.
TEST_F(QueueTest, AReadOnlyTargetFailsTheCommitAndLeavesNoTemporaryCopy) {
  struct Case {
    const char* what;
    const char* file;
    DWORD error;
  } const cases[] = {
      {"a deletion", "C:\\Program Files\\Quorvex\\old.txt", ERROR_ACCESS_DENIED},
      {"a replacement", "C:\\Program Files\\Quorvex\\setup", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty destination holding only its own read-only file.
    std::filesystem::remove_all(Host("C:\\Program Files\\Quorvex"));
    Write(c.file, "read-only");
    // The file is dated back so that SP_COPY_NEWER does not skip the replacement case.
    std::filesystem::last_write_time(Host(c.file),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    ASSERT_TRUE(SetFileAttributesA(c.file, FILE_ATTRIBUTE_READONLY));
    auto before = Snapshot();
    Recorder recorder;
    EXPECT_FALSE(Commit(&recorder));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(Snapshot(), before);  // the temporary folder included
    EXPECT_NE(GetFileAttributesA(c.file) & FILE_ATTRIBUTE_READONLY, 0u);
    // The attribute is cleared so the next iteration's remove_all does not meet a read-only file.
    SetFileAttributesA(c.file, FILE_ATTRIBUTE_NORMAL);
  }
}

// A destination folder typed with "." and ".." parts stands for its full form.
TEST_F(QueueTest, ADestinationWithDotPartsIsTakenInItsFullForm) {
  // The dot parts resolve to the same folder as SetUp's. The checks below show that no Other
  // folder is made and that the callback sees the full form.
  ASSERT_TRUE(SetupSetDirectoryIdA(inf_, 32768, "C:\\Program Files\\.\\Other\\..\\Quorvex"));
  Recorder recorder;
  ASSERT_TRUE(Commit(&recorder)) << GetLastError();
  EXPECT_EQ(Read("C:\\Program Files\\Quorvex\\Data\\book.xls"), "book");
  EXPECT_FALSE(Exists("C:\\Program Files\\Other"));
  auto copy = std::find_if(recorder.notices.begin(), recorder.notices.end(),
                           [](const Notice& n) { return n.notification == SPFILENOTIFY_STARTCOPY; });
  ASSERT_NE(copy, recorder.notices.end());
  EXPECT_EQ(copy->target, "C:\\Program Files\\Quorvex\\setup");
}

TEST_F(QueueTest, DefaultCallbackAsksTheUserNamingTheFile) {
  // Without this source, the first Program copy fails and the error goes to the default callback.
  std::filesystem::remove(Host("C:\\pkg\\quorvex.xll"));
  PVOID context = SetupInitDefaultQueueCallback(nullptr);
  HSPFILEQ queue = SetupOpenFileQueue();
  // The source path here has no trailing separator, yet the message box text must still name
  // C:\pkg\quorvex.xll.
  ASSERT_TRUE(SetupInstallFilesFromInfSectionA(inf_, nullptr, queue, "Install", "C:\\pkg", SP_COPY_NOSKIP));
  // The snapshot is taken after queuing, so only the commit's effects are compared.
  auto before = Snapshot();
  EXPECT_FALSE(SetupCommitFileQueueA(nullptr, queue, SetupDefaultQueueCallbackA, context));
  SetupCloseFileQueue(queue);
  // The context is ended only after the queue that used it is closed.
  SetupTermDefaultQueueCallback(context);
  auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("C:\\pkg\\quorvex.xll"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].answer, IDABORT);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(QueueTest, InstallSectionWritesRegistryAndIniEntriesAndDelRegTakesThemAway) {
  // Only the registry and INI entries are processed; no files are queued. %32768% expands to the
  // folder set in SetUp.
  ASSERT_TRUE(SetupInstallFromInfSectionA(nullptr, inf_, "Install", SPINST_REGISTRY | SPINST_INIFILES, nullptr,
                                          nullptr, 0, nullptr, nullptr, nullptr, nullptr));
  char text[MAX_PATH];
  DWORD size = sizeof text;
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(text, "C:\\Program Files\\Quorvex");
  // The file name is the one that %10% in the Ini section resolves to.
  GetPrivateProfileStringA("Setup", "Folder", "", text, sizeof text, "C:\\WINDOWS\\quorvex.ini");
  EXPECT_STREQ(text, "C:\\Program Files\\Quorvex");

  ASSERT_TRUE(SetupInstallFromInfSectionA(nullptr, inf_, "Uninstall", SPINST_REGISTRY, nullptr, nullptr, 0, nullptr,
                                          nullptr, nullptr, nullptr));
  // Both keys are gone: the HKLM key named in quotes, and the HKCU parent named without them,
  // whose subkey N goes with it.
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex\\N", 0, KEY_READ, &key), ERROR_SUCCESS);
}

// A registry entry the registry refuses fails the install with the registry's error.
TEST_F(QueueTest, ARefusedRegistryEntryFailsWithTheRegistrysError) {
  // A 300-character key name is longer than the registry allows for a key name. The registry
  // refuses it, and the install reports ERROR_BAD_PATHNAME.
  const std::string text = std::string(kInf) + "[Bad]\nAddReg=BadReg\n[BadReg]\nHKLM,\"SOFTWARE\\" +
                           std::string(300, 'k') + "\",Path,,x\n";
  Write("C:\\pkg\\bad.inf", text);
  HINF inf = SetupOpenInfFileA("C:\\pkg\\bad.inf", nullptr, INF_STYLE_WIN4, nullptr);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  // The error is cleared first, so the check sees this call's error and not a leftover.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(SetupInstallFromInfSectionA(nullptr, inf, "Bad", SPINST_REGISTRY, nullptr, nullptr, 0, nullptr,
                                           nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
  SetupCloseInfFile(inf);
}

}  // namespace
