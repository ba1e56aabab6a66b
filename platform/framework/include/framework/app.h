// The application object, the framework's message boxes and the wait cursor.
//
// A module (the add-in, the hook library, the installer) has one static CWinApp-derived
// object. A library runs its InitInstance from DllMain when it is loaded, a program
// from AfxWinMain:
//
//   QV_FRAMEWORK_DLLMAIN()                            // in one source of a library
//   int main(int argc, char** argv) { return AfxWinMain(argc, argv); }   // in a program
#pragma once

#include <string>

#include "framework/wnd.h"

// The id of the application's title in a module's string table.
#define AFX_IDS_APP_TITLE 0xE000
// Prompts of data exchange and their texts.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_UINT 0xF117
// Help ids of framework prompts: the prompt id plus this base.
#define HID_BASE_PROMPT 0x30000UL

class CCommandLineInfo;

class CWinApp : public CCmdTarget {
 public:
  // appName: the title; null takes string AFX_IDS_APP_TITLE of the module, else the
  // module's file name without extension.
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  // Runs once when the module starts; false refuses the load.
  virtual BOOL InitInstance() { return TRUE; }
  // Runs when the module ends; answers the exit code.
  virtual int ExitInstance() { return 0; }
  // A program's message loop after InitInstance: pumps messages until WM_QUIT, then
  // answers ExitInstance.
  virtual int Run();
  // Shows a message box for AfxMessageBox: owner the active window, caption the
  // application's title, help id for F1.
  virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);
  // An exception that reached the framework's window procedure (it is deleted after).
  // The default notes its text (framework/testing.h) and answers -1 for WM_CREATE, 0
  // otherwise.
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
  // WinHelp on the main window (or the active window) with the help file path.
  virtual void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);
  // Hands each argument of the program's command line to `info` (framework/cmdline.h).
  void ParseCommandLine(CCommandLineInfo& info);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  HINSTANCE m_hInstance = nullptr;
  LPCSTR m_pszAppName = nullptr;      // owned: a heap copy
  LPSTR m_pszHelpFilePath = nullptr;  // owned: a heap copy (callers replace it with a new one and free the old)
  CWnd* m_pMainWnd = nullptr;

  // For AfxDllMain and AfxWinMain.
  BOOL StartModule(HINSTANCE instance);
  int EndModule();

 private:
  std::string m_appName;
  bool m_started = false;
};

// The application object of the module that started last and is still loaded (there is
// one per module; a process normally has one of them).
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCSTR AfxGetAppName();

// The DllMain of a library with a CWinApp: starts it on process attach, ends it on
// detach.
BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#define QV_FRAMEWORK_DLLMAIN()                                                                     \
  extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, \
                                                                 LPVOID reserved) {                \
    return AfxDllMain(instance, reason, reserved);                                                 \
  }
// A program: starts its CWinApp, runs its loop unless InitInstance answered FALSE, ends
// it, and answers the exit code ExitInstance gives (-1 without an application).
int AfxWinMain();
// The same, with the program's arguments for ParseCommandLine (argv[0] is the program).
int AfxWinMain(int argc, char** argv);
// The arguments ParseCommandLine reads (for tests; AfxWinMain(argc, argv) sets them).
void AfxSetCommandLineArguments(int argc, char** argv);

// Message boxes through the application object. The second form shows the string-table
// text of `promptId`; its help id is HID_BASE_PROMPT + promptId unless one is given.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// The wait cursor for the object's lifetime (nested ones count).
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};
