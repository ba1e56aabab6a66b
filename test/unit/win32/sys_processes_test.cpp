// Programs as processes: a running program's file is in use, an executable of the
// machine folder starts for real, a restart does the moves that waited for it, and shell
// notifications are recorded.
#include <sys/stat.h>
#include <unistd.h>

#include "sys_support/machine_fixture.h"
#include "windows.h"

namespace {

using systest::MachineTest;
using systest::WriteText;

class ProcessTest : public MachineTest {};

TEST_F(ProcessTest, ARunningProgramsFileCannotBeDeletedButItsCopyCan) {
  std::string self = qvwin::WindowsPath(std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_FALSE(DeleteFileA(self.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CopyFileA(self.c_str(), "C:\\copy.exe", FALSE));
  EXPECT_TRUE(DeleteFileA("C:\\copy.exe"));
}

TEST_F(ProcessTest, CreateProcessStartsAnExecutableOfTheMachineFolder) {
  // A shell script stands for a program: it writes its arguments into a file of the machine.
  WriteText(InMachine("C/tools/run.sh"), "#!/bin/sh\necho \"$1|$2\" > \"$QUORVEX_MACHINE_DIR/C/out.txt\"\n");
  chmod(InMachine("C/tools/run.sh").c_str(), 0755);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  char commandLine[] = " /C \"C:\\A B\\setup\"";
  ASSERT_TRUE(CreateProcessA("C:\\tools\\run.sh", commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::string out;
  for (int i = 0; i < 500 && (out.empty() || out.back() != '\n'); ++i) {
    usleep(20000);
    out = systest::ReadText(InMachine("C/out.txt"));
  }
  EXPECT_EQ(out, "/C|C:\\A B\\setup\n");
  ASSERT_EQ(qvwin::CreateProcessCalls().size(), 1u);  // still recorded
}

TEST_F(ProcessTest, RestartDoesTheRenamesOfWininit) {
  WriteText(InMachine("C/WINDOWS/TEMP/old.tmp"), "x");
  WriteText(InMachine("C/new.txt"), "new");
  WriteText(InMachine("C/WINDOWS/WININIT.INI"),
            "[Other]\nNUL=C:\\new.txt\n[Rename]\nNUL=C:\\WINDOWS\\TEMP\\old.tmp\nC:\\moved.txt=C:\\new.txt\n");
  qvwin::RestartMachine();
  EXPECT_FALSE(std::filesystem::exists(InMachine("C/WINDOWS/TEMP/old.tmp")));
  EXPECT_EQ(systest::ReadText(InMachine("C/moved.txt")), "new");
  EXPECT_FALSE(std::filesystem::exists(InMachine("C/WINDOWS/WININIT.INI")));
}

TEST_F(ProcessTest, ShellNotificationsAreRecordedWithTheirPaths) {
  qvwin::ClearShellNotifications();
  SHChangeNotify(SHCNE_RMDIR, SHCNF_PATH, "C:\\A", nullptr);
  auto records = qvwin::ShellNotifications();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event, SHCNE_RMDIR);
  EXPECT_EQ(records[0].item1, "C:\\A");
}

}  // namespace
