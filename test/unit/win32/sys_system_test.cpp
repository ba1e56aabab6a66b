// Recorded system calls (help viewer, shell, processes, fonts), the settable answers
// (metrics, version) and the last error with its texts.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "windows.h"

namespace {

using systest::MachineTest;
using SystemTest = MachineTest;

// WinHelpA splits its file argument at '>': "welcome.hlp>welcome" is recorded as the file
// C:\Q\system\welcome.hlp with help window "welcome". A name without '>' records an empty window,
// as calls[1] shows.
TEST_F(SystemTest, WinHelpCallsAreRecordedWithTheirData) {
  HWND owner = reinterpret_cast<HWND>(0x1234);
  // For HELP_WM_HELP the data is read as pairs of control id and context id, ending at a zero
  // pair. This array is therefore recorded as {9001,9001} and {1,0x10001}, and the trailing zeros
  // are not kept.
  const DWORD ids[] = {9001, 9001, 1, 0x10001, 0, 0};
  ASSERT_TRUE(WinHelpA(owner, "C:\\Q\\system\\welcome.hlp>welcome", HELP_CONTEXT, 30001));
  ASSERT_TRUE(WinHelpA(owner, "C:\\Q\\system\\quorvex.hlp", HELP_FINDER, 0));
  // For HELP_COMMAND the data value is a pointer and is recorded as its text, not as a number.
  ASSERT_TRUE(WinHelpA(owner, "quorvex.hlp", HELP_COMMAND, reinterpret_cast<ULONG_PTR>("CloseWindow(\"testinfo\")")));
  ASSERT_TRUE(WinHelpA(nullptr, "quorvex.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(ids)));
  std::vector<qvwin::WinHelpCall> calls = qvwin::WinHelpCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].window, owner);
  EXPECT_EQ(calls[0].file, "C:\\Q\\system\\welcome.hlp");
  EXPECT_EQ(calls[0].helpWindow, "welcome");
  EXPECT_EQ(calls[0].command, static_cast<uint32_t>(HELP_CONTEXT));
  EXPECT_EQ(calls[0].data, 30001u);
  EXPECT_EQ(calls[1].helpWindow, "");
  EXPECT_EQ(calls[1].command, static_cast<uint32_t>(HELP_FINDER));
  EXPECT_EQ(calls[2].text, "CloseWindow(\"testinfo\")");
  EXPECT_EQ(calls[3].ids, (std::vector<std::pair<uint32_t, uint32_t>>{{9001, 9001}, {1, 0x10001}}));

  // With failure switched on, WinHelpA answers FALSE, yet the call is still recorded, marked as
  // not answered. It is switched off again so that the handler below alone decides the answer.
  qvwin::SetWinHelpFails(true);
  EXPECT_FALSE(WinHelpA(owner, "quorvex.hlp>testinfo", HELP_CONTEXT, 5024));
  EXPECT_FALSE(qvwin::WinHelpCalls().back().answered);
  qvwin::SetWinHelpFails(false);
  // A help viewer stand-in sees the call and decides the answer.
  std::string seen;
  // The handler's return value becomes WinHelpA's answer. Returning false makes the call fail,
  // while the handler still sees the help window already split off the file name.
  qvwin::SetWinHelpHandler([&](const qvwin::WinHelpCall& call) {
    seen = call.helpWindow;
    return false;
  });
  EXPECT_FALSE(WinHelpA(owner, "tutorial.hlp>tutorial", HELP_CONTEXT, 30002));
  EXPECT_EQ(seen, "tutorial");
  // Clearing the records empties the WinHelp list, so a later test starts from none.
  qvwin::ClearSystemRecords();
  EXPECT_TRUE(qvwin::WinHelpCalls().empty());
}

TEST_F(SystemTest, ProgramsAreRecordedNotStarted) {
  // ShellExecuteA only records the call. Its default answer is above 32, the Win32 sign of
  // success, until SetShellExecuteResult changes it.
  HINSTANCE shell = ShellExecuteA(nullptr, "open", "http://example.invalid/quorvex", nullptr, nullptr, 1);
  EXPECT_GT(reinterpret_cast<intptr_t>(shell), 32);
  // An answer of 2 is at or below 32, so a caller reads it as a failure code.
  qvwin::SetShellExecuteResult(2);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "x", "a b", "C:\\", 0)), 2);
  std::vector<qvwin::ShellExecuteCall> shells = qvwin::ShellExecuteCalls();
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[0].operation, "open");
  EXPECT_EQ(shells[0].file, "http://example.invalid/quorvex");
  EXPECT_EQ(shells[0].show, 1);
  EXPECT_EQ(shells[1].parameters, "a b");
  EXPECT_EQ(shells[1].directory, "C:\\");

  // WinExec likewise records the command line without running it; an answer above 31 means success
  // by the Win32 convention.
  EXPECT_GT(WinExec("grpconv -o", 0), 31u);
  ASSERT_EQ(qvwin::WinExecCalls().size(), 1u);
  EXPECT_EQ(qvwin::WinExecCalls()[0].commandLine, "grpconv -o");

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = 1;
  PROCESS_INFORMATION process{};
  char commandLine[] = " /C \"C:\\Program Files\\Quorvex\\setup.exe\"";
  // No process starts. The call is recorded with the show value taken from STARTUPINFO, because
  // STARTF_USESHOWWINDOW is set. It hands back thread and process handles that close once each.
  ASSERT_TRUE(CreateProcessA("C:\\WINDOWS\\TEMP\\qsu1.TMP", commandLine, nullptr, nullptr, TRUE,
                             NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process));
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_TRUE(CloseHandle(process.hProcess));
  // A handle that has already been closed is refused when closed a second time.
  EXPECT_FALSE(CloseHandle(process.hProcess));
  std::vector<qvwin::CreateProcessCall> processes = qvwin::CreateProcessCalls();
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_EQ(processes[0].application, "C:\\WINDOWS\\TEMP\\qsu1.TMP");
  EXPECT_EQ(processes[0].commandLine, commandLine);
  EXPECT_TRUE(processes[0].inheritHandles);
  EXPECT_EQ(processes[0].creationFlags, static_cast<uint32_t>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(processes[0].showWindow, 1u);
  // The set error makes the next CreateProcessA fail and leaves that code as the calling thread's
  // last error.
  qvwin::SetCreateProcessError(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(
      CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SystemTest, TheFontTableTakesFilesThatExist) {
  // The file exists only under an upper-case name, so the lower-case path on the next line shows
  // that the file lookup ignores case.
  systest::WriteText(InMachine("C/WINDOWS/FONTS/VERDANA.TTF"), "font");
  EXPECT_EQ(AddFontResourceA("C:\\WINDOWS\\FONTS\\verdana.ttf"), 1);
  EXPECT_EQ(AddFontResourceA("C:\\WINDOWS\\FONTS\\VERDANAB.TTF"), 0);  // not installed
  EXPECT_EQ(AddFontResourceA("Verdana.ttf"), 1);                       // a bare name means the fonts folder
  // Each successful add puts the upper-case full path in the table, and adding the same file twice
  // keeps two entries. One removal takes away only one of them, leaving a size of 1.
  EXPECT_EQ(qvwin::FontTable(),
            (std::vector<std::string>{"C:\\WINDOWS\\FONTS\\VERDANA.TTF", "C:\\WINDOWS\\FONTS\\VERDANA.TTF"}));
  EXPECT_TRUE(RemoveFontResourceA("C:\\WINDOWS\\FONTS\\VERDANA.TTF"));
  EXPECT_EQ(qvwin::FontTable().size(), 1u);
  // Every add and remove is recorded, failures included. Here calls[1] is the refused VERDANAB add
  // with answer 0, and calls[3] is the removal.
  std::vector<qvwin::FontResourceCall> calls = qvwin::FontResourceCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].file, "C:\\WINDOWS\\FONTS\\VERDANAB.TTF");
  EXPECT_EQ(calls[1].answer, 0);
  EXPECT_FALSE(calls[3].add);
  // This removal takes the last entry, so the next one finds nothing and answers FALSE.
  RemoveFontResourceA("Verdana.ttf");
  EXPECT_FALSE(RemoveFontResourceA("Verdana.ttf"));
}

TEST_F(SystemTest, MetricsAndVersionAnswerSettableValues) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1024);
  // The full-screen height is the screen height less 28 and less the caption height, so a 768
  // screen gives 740 minus SM_CYCAPTION.
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 768 - 28 - GetSystemMetrics(SM_CYCAPTION));
  // An index outside the table, negative or SM_CMETRICS itself, answers 0.
  EXPECT_EQ(GetSystemMetrics(-1), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CMETRICS), 0);
  // SetScreenSize changes the screen and full-screen values together, so both read 640 by 480
  // afterwards.
  qvwin::SetScreenSize(640, 480);
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  qvwin::SetSystemMetric(SM_CXVSCROLL, 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);

  // Windows 95, 4.0, by default.
  DWORD version = GetVersion();
  // GetVersion puts the major version in the low byte and the minor version in the next byte. The
  // high bit is set for the Windows 95 platform.
  EXPECT_EQ(LOBYTE(version), 4);
  EXPECT_EQ(HIBYTE(LOWORD(version)), 0);
  EXPECT_NE(version & 0x80000000u, 0u);
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  EXPECT_EQ(info.dwMajorVersion, 4u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  // For this platform the build number's high word repeats major and minor as 0x0400.
  EXPECT_EQ(HIWORD(info.dwBuildNumber), 0x0400);
  // A size of 12 is smaller than OSVERSIONINFOA, so GetVersionExA refuses the structure.
  info.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&info));

  qvwin::VersionAnswer nt;
  nt.build = 1381;
  nt.platform = VER_PLATFORM_WIN32_NT;
  nt.servicePack = "Service Pack 3";
  qvwin::SetVersion(nt);
  // For NT the high bit is clear and the high word holds the build. Build 1381 is 0x0565, and with
  // 4.0 in the low word the result is 0x05650004.
  EXPECT_EQ(GetVersion(), 0x05650004u);
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwBuildNumber, 1381u);
  EXPECT_STREQ(info.szCSDVersion, "Service Pack 3");
}

TEST_F(SystemTest, TheLastErrorBelongsToItsThreadAndHasAText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  // A new thread starts at ERROR_SUCCESS, and its own SetLastError does not reach the thread that
  // set ERROR_FILE_NOT_FOUND.
  std::thread([] {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    SetLastError(ERROR_ACCESS_DENIED);
  }).join();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a pointer to a buffer it allocated
  // through the lpBuffer argument, hence the cast of &text. The buffer is released with LocalFree.
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      ERROR_PATH_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // The returned length counts the closing CR LF, so the last two characters of the text are
  // "\r\n".
  ASSERT_GT(length, 2u);
  EXPECT_EQ(std::string(text).substr(length - 2), "\r\n");
  EXPECT_EQ(LocalFree(text), nullptr);
  char buffer[8];
  // Eight bytes cannot hold the message, so the call answers 0 and sets ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_PATH_NOT_FOUND, 0, buffer, sizeof buffer, nullptr),
      0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A message number with no text answers 0 with ERROR_MR_MID_NOT_FOUND.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

}  // namespace
