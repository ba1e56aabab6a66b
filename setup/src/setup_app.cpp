// The installer program: reads its command line, opens the INF file, runs the wizard,
// and after an uninstall has a temporary copy of itself delete its file.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "framework/app.h"
#include "framework/exception.h"
#include "inf_access.h"
#include "setup_globals.h"
#include "wizard.h"

namespace {

// A temporary copy of this program deletes its file once this run has ended.
// `madeFolder`: the outermost folder the install made that holds the program (may be empty).
void ArrangeSelfDeletion(const std::string& program, const std::string& madeFolder) {
  char folder[MAX_PATH], copy[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  if (GetTempFileNameA(folder, "qsu", 0, copy) == 0 || !CopyFileA(program.c_str(), copy, FALSE)) return;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    MoveFileExA(copy, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  } else {
    char wininit[MAX_PATH];
    GetWindowsDirectoryA(wininit, sizeof wininit);
    std::string file = std::string(wininit) + "\\WININIT.INI";
    WritePrivateProfileStringA("Rename", "NUL", copy, file.c_str());
  }
  char commandLine[2 * MAX_PATH + 16];
  if (madeFolder.empty())
    std::snprintf(commandLine, sizeof commandLine, " /C \"%s\"", program.c_str());
  else
    std::snprintf(commandLine, sizeof commandLine, " /C \"%s\" \"%s\"", program.c_str(), madeFolder.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(copy, commandLine, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

class SetupApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  // 0 when the install or uninstall ran to its end (or a clean-up pass ran), 1 when it
  // failed or the user cancelled, so that a script or another installer can tell.
  int ExitInstance() override { return m_exitCode; }

 private:
  int m_exitCode = 1;
};

SetupApp theApp;

BOOL SetupApp::InitInstance() {
  SetupCommandLineInfo info;
  ParseCommandLine(info);
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string programPath = program;
  theSetupFolder = programPath.substr(0, programPath.find_last_of('\\') + 1);

  if (info.cleanup) {
    if (!info.m_strFileName.empty()) RunCleanupPass(info.m_strFileName, info.cleanupFolder);
    m_exitCode = 0;
    return FALSE;
  }
  theUninstallMode = info.uninstall ? 1 : 0;
  std::string infPath = info.m_strFileName;
  if (infPath.empty()) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((theSetupFolder + "*.inf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      MessageBoxA(nullptr, "Unable to find .inf file.", nullptr, MB_OK | MB_ICONSTOP);
      return FALSE;
    }
    FindClose(search);
    infPath = theSetupFolder + found.cFileName;
  }
  try {
    theInf.Open(infPath);
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }

  if (theUninstallMode) {
    theDialogSection = "DialogUninstall";
    theInstallFolder = InstalledFolder();
    if (theInstallFolder.empty()) {
      // Nothing to remove: the user is told only that, and a script sees a failure.
      std::string text = theInf.GetString(theDialogSection.c_str(), "1000");
      MessageBoxA(nullptr, text.c_str(), theInf.GetString(theDialogSection.c_str(), "Caption").c_str(), MB_OK);
      return FALSE;
    }
    std::string prompt = theInf.GetString("DialogUninstall", "BeginPrompt");
    std::string caption = theInf.GetString("DialogUninstall", "Caption");
    if (MessageBoxA(nullptr, prompt.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  } else {
    theDialogSection = "DialogInstall";  // the folder page chooses the folder
  }

  DialogSetup wizard;
  m_pMainWnd = &wizard;
  wizard.DoModal();
  m_pMainWnd = nullptr;
  if (wizard.Succeeded()) m_exitCode = 0;
  // Only a finished uninstall takes the program away (after a failure the user needs it to
  // try again), and only when it was one of the install's own files: never a package's
  // setup, nor an installed one changed since.
  if (theUninstallMode && wizard.Succeeded() && !theProgramToRemove.empty())
    ArrangeSelfDeletion(theProgramToRemove, theCleanupFolder);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
