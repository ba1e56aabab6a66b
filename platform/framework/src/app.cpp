// CWinApp: one per module, started by AfxDllMain or AfxWinMain; the framework's message
// boxes and the wait cursor.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework_internal.h"
#include "win_testing_ui.h"

namespace {

// Every constructed CWinApp, in order; the last one is the current application (AfxGetApp). The
// vector is allocated once and never destroyed, so a CWinApp destructor that runs while the
// program exits can still remove itself from it.
std::vector<CWinApp*>& Apps() {
  static auto* apps = new std::vector<CWinApp*>();
  return *apps;
}

// Copies the text with its terminating null into a new[] buffer that the caller must free with
// delete[], as the destructor and StartModule do.
char* HeapCopy(const std::string& text) {
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Nesting depth of wait cursors, shared by CWinApp and CWaitCursor; only the outermost one saves
// the earlier cursor, and it is restored when the depth returns to zero.
int theWaitCount = 0;
HCURSOR theCursorBeforeWait = nullptr;

}  // namespace

// The module is found from the object's own address, so an application object defined in a DLL
// gets that DLL's instance.
CWinApp::CWinApp(LPCSTR appName) {
  if (appName != nullptr) m_appName = appName;
  m_hInstance = qvwin::ModuleFromAddress(this);
  Apps().push_back(this);
}

CWinApp::~CWinApp() {
  auto& apps = Apps();
  apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
  delete[] m_pszAppName;
  delete[] m_pszHelpFilePath;
}

BOOL CWinApp::StartModule(HINSTANCE instance) {
  if (instance != nullptr) m_hInstance = instance;
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(m_hInstance, path, sizeof path);
  std::string modulePath = path;
  // The name comes from the title string resource, else from the module file name without
  // directory and extension: "C:\x\Viewer.exe" gives "Viewer".
  if (m_appName.empty()) {
    char title[256];
    if (::LoadStringA(m_hInstance, AFX_IDS_APP_TITLE, title, sizeof title) > 0) {
      m_appName = title;
    } else {
      // With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
      // used.
      std::string name = modulePath.substr(modulePath.find_last_of('\\') + 1);
      m_appName = name.substr(0, name.find_last_of('.'));
    }
  }
  // Frees the copy from an earlier start before making a new one.
  delete[] m_pszAppName;
  m_pszAppName = HeapCopy(m_appName);
  if (m_pszHelpFilePath == nullptr) {
    // The module's path with the extension ".HLP".
    size_t dot = modulePath.find_last_of('.');
    size_t slash = modulePath.find_last_of('\\');
    // The dot only counts after the last backslash: "C:\x\Viewer.exe" gives "C:\x\Viewer.HLP", and
    // "C:\a.b\prog" gives "C:\a.b\prog.HLP".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) modulePath.resize(dot);
    m_pszHelpFilePath = HeapCopy(modulePath + ".HLP");
  }
  // Lets EndModule run ExitInstance once, and only after a start.
  m_started = true;
  // The application that starts last is the current one.
  auto& apps = Apps();
  apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
  apps.push_back(this);
  // A CException from InitInstance is noted with the prefix "InitInstance: ", deleted, and the
  // start fails; other exceptions pass through.
  try {
    return InitInstance();
  } catch (CException* e) {
    char text[512];
    e->GetErrorMessage(text, sizeof text);
    qvfw::NoteWndProcException(std::string("InitInstance: ") + text);
    e->Delete();
    return FALSE;
  }
}

// Answers 0 without calling ExitInstance when the module is not started or already ended; a
// CException from ExitInstance is deleted and gives -1.
int CWinApp::EndModule() {
  if (!m_started) return 0;
  m_started = false;
  try {
    return ExitInstance();
  } catch (CException* e) {
    e->Delete();
    return -1;
  }
}

int CWinApp::Run() {
  MSG m;
  while (::GetMessageA(&m, nullptr, 0, 0)) {
    ::TranslateMessage(&m);
    ::DispatchMessageA(&m);
  }
  return ExitInstance();
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT helpId) {
  // The owner is the active window, else the main window; the caption is the application's name.
  HWND owner = ::GetActiveWindow();
  if (owner == nullptr && m_pMainWnd != nullptr) owner = m_pMainWnd->m_hWnd;
  MSGBOXPARAMSA p{};
  p.cbSize = sizeof p;
  p.hwndOwner = owner;
  p.hInstance = m_hInstance;
  p.lpszText = prompt;
  p.lpszCaption = m_pszAppName;
  p.dwStyle = type;
  p.dwContextHelpId = helpId;
  return ::MessageBoxIndirectA(&p);
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* msg) {
  char text[512];
  e->GetErrorMessage(text, sizeof text);
  char head[16];
  // Message 0x0001 (WM_CREATE) with the text "x" is noted as "0x0001: x"; with no message the
  // number is 0.
  std::snprintf(head, sizeof head, "0x%04X: ", msg != nullptr ? msg->message : 0u);
  qvfw::NoteWndProcException(head + std::string(text));
  // -1 makes window creation fail when the exception came from WM_CREATE; other messages answer 0.
  return msg != nullptr && msg->message == WM_CREATE ? -1 : 0;
}

void CWinApp::WinHelp(DWORD_PTR data, UINT cmd) {
  HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : ::GetActiveWindow();
  ::WinHelpA(owner, m_pszHelpFilePath, cmd, data);
}

void CWinApp::BeginWaitCursor() {
  HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
  HCURSOR before = ::SetCursor(wait);
  // SetCursor runs on every call, but only the outermost call saves the earlier cursor: Begin,
  // Begin, End keeps the wait cursor, and a second End restores it.
  if (theWaitCount++ == 0) theCursorBeforeWait = before;
}

void CWinApp::EndWaitCursor() {
  // An End without a matching Begin is ignored, so the depth never goes below zero.
  if (theWaitCount == 0) return;
  if (--theWaitCount == 0) ::SetCursor(theCursorBeforeWait);
}

void CWinApp::RestoreWaitCursor() {
  // Shows the wait cursor again after something else changed it, only while a wait is active.
  if (theWaitCount > 0) ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

CWinApp* AfxGetApp() {
  auto& apps = Apps();
  return apps.empty() ? nullptr : apps.back();
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
}

BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  CWinApp* app = nullptr;
  // The application whose object lies in this module; when several do, the last one found wins.
  // Modules with none answer TRUE.
  for (CWinApp* a : Apps())
    if (qvwin::ModuleFromAddress(a) == instance) app = a;
  if (app == nullptr) return TRUE;
  if (reason == DLL_PROCESS_ATTACH) return app->StartModule(instance);
  if (reason == DLL_PROCESS_DETACH) app->EndModule();
  return TRUE;
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  qvwin::UseScriptFromEnvironment();  // a program's user may come from a script file
  // A program whose work is done in InitInstance (a wizard, say) answers FALSE there; its
  // exit code is then what ExitInstance answers, as after the message loop.
  if (!app->StartModule(::GetModuleHandleA(nullptr))) return app->EndModule();
  return app->Run();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) return app->DoMessageBox(text, type, helpId);
  MSGBOXPARAMSA p{};
  p.cbSize = sizeof p;
  p.hwndOwner = ::GetActiveWindow();
  p.lpszText = text;
  p.dwStyle = type;
  p.dwContextHelpId = helpId;
  return ::MessageBoxIndirectA(&p);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
  char text[1024] = "";
  ::LoadStringA(AfxGetResourceHandle(), promptId, text, sizeof text);
  // -1 asks for a help id derived from the prompt; a missing string leaves the text empty.
  if (helpId == static_cast<UINT>(-1)) helpId = static_cast<UINT>(HID_BASE_PROMPT + promptId);
  return AfxMessageBox(text, type, helpId);
}

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) {
    app->BeginWaitCursor();
  } else {
    // With no application, the same depth bookkeeping is done here directly.
    HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    if (theWaitCount++ == 0) theCursorBeforeWait = before;
  }
}

CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) {
    app->EndWaitCursor();
  } else if (theWaitCount > 0 && --theWaitCount == 0) {
    ::SetCursor(theCursorBeforeWait);
  }
}

void CWaitCursor::Restore() {
  if (theWaitCount > 0) ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}
