/*
 * Holds what the add-in's dialogs share: a dialog font made on first use, and a nesting modal
 * state that switches on Excel's message processing and subclasses its main window at the
 * outermost level. The dialog and message-box classes enter that state around each modal run.
 * OnInitDialog sets the current-dialog and palette-window handles, ExcelModalWndProc forwards
 * palette messages to the palette window, and both handles are cleared when the outermost level
 * ends. Context help goes to WinHelp, and its failures are reported through the message box.
 */
#include "ui/ui_dialog.h"

#include <cstring>

#include "foundation/stdexception.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_list.h"
#include "xll/xlcall_layer.h"
#include "xll/xlservices.h"
#include "xll/xlstatus.h"
#include "xlcall.h"

// The Windows headers map FormatMessage to FormatMessageA; the string's own is meant.
#undef FormatMessage

HWND theCurrentDialog = nullptr;
HWND thePaletteWindow = nullptr;

namespace {

CFont* theDialogFont = nullptr;
WNDPROC theSavedExcelProc = nullptr;
HWND theSubclassedExcel = nullptr;
int32_t theModalDepth = 0;
SplashCloser theSplashCloser = nullptr;

HWND ExcelMainWindow() {
  XlServices* services = GetXlServices();
  return services != nullptr ? services->GetExcelHwnd() : nullptr;
}

// Switching Excel's message processing may fail (no Excel call under way, an abort);
// nothing about that is worth ending a dialog for.
void SwitchExcelMessages(bool on) {
  XlIgnoreFailure([on] { XlCallvNoThrow(on ? xlEnableXLMsgs : xlDisableXLMsgs, nullptr, 0, nullptr); });
}

// The add-in's message box, installed into the foundation when the add-in is loaded.
const bool kMessageBoxInstalled = [] {
  InstallWndMessageBox();
  return true;
}();

}  // namespace

// ---- font --------------------------------------------------------------------------------------

CFont* GetExcelDialogFont(CWnd* window) {
  // The font is made once and cached; a failed creation is not cached, so the next call tries
  // again.
  if (theDialogFont != nullptr) return theDialogFont;
  HWND hwnd = window != nullptr ? window->m_hWnd : nullptr;
  HDC dc = ::GetDC(hwnd);
  LOGFONTA logical{};
  // A negative height asks for that character height in pixels: at 96 dots per inch, MulDiv(8, 96,
  // 72) rounds 10.67 to 11, so lfHeight is -11.
  logical.lfHeight = -::MulDiv(8, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  logical.lfWeight = FW_NORMAL;
  // The zeroed structure and the limit of LF_FACESIZE - 1 keep the face name terminated.
  std::strncpy(logical.lfFaceName, XlExcelVersion() == 8 ? "Tahoma" : "MS Sans Serif", LF_FACESIZE - 1);
  ::ReleaseDC(hwnd, dc);
  auto* font = new CFont;
  if (!font->CreateFontIndirect(&logical)) {
    delete font;
    return nullptr;
  }
  theDialogFont = font;
  return theDialogFont;
}

void FreeExcelDialogFont() {
  delete theDialogFont;
  theDialogFont = nullptr;
}

void FreeSharedUiObjects() {
  FreeExcelDialogFont();
  FreeListBitmaps();
  FreeDropdownBitmaps();
}

void ApplyExcelDialogFont(CWnd* window) {
  if (XlExcelVersion() != 8 || window == nullptr) return;
  CFont* font = GetExcelDialogFont(window);
  if (font == nullptr) return;
  const WPARAM handle = reinterpret_cast<WPARAM>(font->GetSafeHandle());
  window->SendMessage(WM_SETFONT, handle, FALSE);
  // The handle goes to every descendant, not only direct children; FALSE keeps them from redrawing
  // at once.
  window->SendMessageToDescendants(WM_SETFONT, handle, FALSE, TRUE);
}

HFONT GetDisplayFont(CWnd* window) {
  if (XlExcelVersion() == 8) {
    CFont* font = GetExcelDialogFont(window);
    if (font != nullptr) return static_cast<HFONT>(font->GetSafeHandle());
  }
  return window != nullptr ? reinterpret_cast<HFONT>(window->SendMessage(WM_GETFONT)) : nullptr;
}

// ---- modal state --------------------------------------------------------------------------------

void SetSplashCloser(SplashCloser closer) { theSplashCloser = closer; }

void EnterModalState(bool closeSplash) {
  if (closeSplash && theSplashCloser != nullptr) theSplashCloser();
  // Only the outermost level switches Excel's messages on and subclasses its main window; inner
  // levels only deepen the count.
  if (theModalDepth == 0) {
    SwitchExcelMessages(true);
    HWND excel = ExcelMainWindow();
    if (excel != nullptr && ::IsWindow(excel)) {
      theSavedExcelProc = SetWindowProc(excel, ExcelModalWndProc);
      theSubclassedExcel = excel;
    }
  }
  ++theModalDepth;
}

INT_PTR LeaveModalState(INT_PTR result) {
  // An unmatched leave is ignored, so the depth never goes below zero.
  if (theModalDepth == 0) return result;
  if (--theModalDepth > 0) return result;
  // The saved procedure is put back only if Excel's window still exists; the stored handles are
  // cleared either way.
  if (theSubclassedExcel != nullptr && ::IsWindow(theSubclassedExcel) && theSavedExcelProc != nullptr) {
    SetWindowProc(theSubclassedExcel, theSavedExcelProc);
  }
  theSubclassedExcel = nullptr;
  theSavedExcelProc = nullptr;
  SwitchExcelMessages(false);
  theCurrentDialog = nullptr;
  thePaletteWindow = nullptr;
  return result;
}

int32_t ModalStateDepth() { return theModalDepth; }

LRESULT CALLBACK ExcelModalWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // While the state is on, Excel's window shows the arrow cursor everywhere.
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
      return 0;
    // Palette messages go to the open dialog that shows a bitmap, so that its palette is realised
    // rather than Excel's.
    case WM_QUERYNEWPALETTE:
      if (thePaletteWindow != nullptr) return ::SendMessageA(thePaletteWindow, message, wParam, lParam);
      break;
    case WM_PALETTECHANGED:
      if (thePaletteWindow != nullptr) {
        ::SendMessageA(thePaletteWindow, message, wParam, lParam);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::CallWindowProcA(theSavedExcelProc, window, message, wParam, lParam);
}

// ---- Dialog ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Dialog, CDialog)
ON_WM_HELPINFO()
ON_WM_CONTEXTMENU()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

INT_PTR Dialog::DoModal() {
  // The status scope is made first, so it is undone last, after the modal state has ended.
  XlStatusScope scope(0, false, true);
  ModalStateScope modal(true);
  return CDialog::DoModal();
}

BOOL Dialog::OnInitDialog() {
  CDialog::OnInitDialog();
  theCurrentDialog = m_hWnd;
  if (m_palette != nullptr) thePaletteWindow = m_hWnd;
  ApplyExcelDialogFont(this);
  // With the tutorial open on the right-hand side, the dialog stays in the left quarter.
  HWND tutorial = ::FindWindowA(nullptr, "Quorvex Tutorial");
  if (tutorial != nullptr && ::GetParent(tutorial) == nullptr) {
    CenterWindow();
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    // CenterWindow has set the top; the left then centres the dialog on the first quarter of the
    // screen width, clamped at 0: on a 1024-pixel screen a 400-pixel dialog gets 256 - 200 = 56.
    int left = ::GetSystemMetrics(SM_CXFULLSCREEN) / 4 - (rect.right - rect.left) / 2;
    if (left < 0) left = 0;
    ::SetWindowPos(m_hWnd, nullptr, left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

uint32_t ControlHelpId(int controlId) {
  // Ids 0 to 2 are moved above 0xFFFF, so id 1 gives 0x10001; every other id is its own help id.
  if (controlId >= 0 && controlId <= 2) return 0x10000u + static_cast<uint32_t>(controlId);
  return static_cast<uint32_t>(controlId);
}

void Dialog::ShowContextHelp(CWnd* clicked, UINT command) {
  if (clicked == nullptr) return;
  HWND target = clicked->m_hWnd;
  int id = ::GetDlgCtrlID(target);
  // A static text whose id is -1 shows 0xFFFF in the low word; the next tab item's id is used
  // instead, and the static's own id stays when there is none.
  if ((id & 0xFFFF) == 0xFFFF) {
    HWND next = ::GetNextDlgTabItem(m_hWnd, target, FALSE);
    if (next != nullptr) id = ::GetDlgCtrlID(next);
  }
  // WinHelp reads pairs of control id and help id up to the terminating zeros.
  const DWORD ids[4] = {static_cast<DWORD>(id), ControlHelpId(id), 0, 0};
  CWinApp* app = AfxGetApp();
  const char* helpFile = app != nullptr ? app->m_pszHelpFilePath : nullptr;
  if (!::WinHelpA(target, helpFile, command, reinterpret_cast<ULONG_PTR>(ids))) {
    // Called right after WinHelp fails, while the last error still describes that failure.
    ShowDialogHelpFailure(helpFile != nullptr ? helpFile : "");
  }
}

void Dialog::OnContextMenu(CWnd* window, POINT) { ShowContextHelp(window, HELP_CONTEXTMENU); }

BOOL Dialog::OnHelpInfo(HELPINFO* info) {
  if (info != nullptr) ShowContextHelp(CWnd::FromHandle(static_cast<HWND>(info->hItemHandle)), HELP_WM_HELP);
  return TRUE;
}

BOOL Dialog::OnQueryNewPalette() {
  if (m_palette != nullptr) RealizePaletteInWindow(this, m_palette);
  return TRUE;
}

void Dialog::OnPaletteChanged(CWnd* changer) {
  // A palette change made by this dialog itself is ignored, since realising again would answer its
  // own change.
  if (changer != nullptr && changer->m_hWnd == m_hWnd) return;
  if (m_palette != nullptr) RealizePaletteInWindow(this, m_palette);
}

void DdxText(CDataExchange* dx, int id, CStr& text) {
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    const int length = ::GetWindowTextLengthA(control);
    text.Empty();
    // An empty control leaves the text empty.
    if (length <= 0) return;
    // Reserves room for the text; GetWindowTextA writes at most length characters plus the
    // terminator, and the length is then set to the count it actually copied.
    char* buffer = text.SetLength(length, false);
    text.SetLength(::GetWindowTextA(control, buffer, length + 1));
  } else {
    ::SetWindowTextA(control, text.c_str());
  }
}

void DdxIntOrZero(CDataExchange* dx, int id, int& value) {
  if (dx->m_bSaveAndValidate) {
    HWND control = dx->PrepareEditCtrl(id);
    // Only when saving: an empty field gives 0 directly instead of going through the framework's
    // integer exchange.
    if (control != nullptr && ::GetWindowTextLengthA(control) == 0) {
      value = 0;
      return;
    }
  }
  DDX_Text(dx, id, value);
}

// ---- WndMessageBox ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WndMessageBox, CDialog)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindowMessage)
END_MESSAGE_MAP()

int32_t WndMessageBox::ShowAnswer(const char* text, const char* caption, uint32_t style, uint32_t helpId) {
  XlStatusScope scope(0, false, true);
  ModalStateScope modal(true);
  WndMessageBox box;
  MSGBOXPARAMSA params{};
  params.cbSize = sizeof params;
  params.hwndOwner = ::GetActiveWindow();
  params.lpszText = text;
  params.lpszCaption = caption;
  params.dwStyle = style;
  params.dwContextHelpId = helpId;
  // The hook attaches the message box's window to box as it is created, so the message map above
  // handles its WM_CREATE and WM_SHOWWINDOW; the hook is removed as soon as the box returns.
  AfxHookWindowCreate(&box);
  const int answer = ::MessageBoxIndirectA(&params);
  AfxUnhookWindowCreate();
  // Detach takes the closed box's handle out of the object before the object is destroyed.
  if (box.m_hWnd != nullptr) box.Detach();
  return answer;
}

bool WndMessageBox::Show(const char* text, UINT style, uint32_t helpId) {
  const CStr caption = CStr::Load(kAppTitleId);
  const int32_t answer = ShowAnswer(text, caption, style, helpId);
  // Cancel, No, Abort and Ignore all count as false.
  return answer == IDOK || answer == IDRETRY || answer == IDYES;
}

bool WndMessageBox::ShowId(uint32_t stringId, UINT style) { return Show(CStr::Load(stringId), style, stringId); }

void InstallWndMessageBox() { SetMessageBoxFunction(&WndMessageBox::ShowAnswer); }

// ---- help that cannot be shown ------------------------------------------------------------

CStr HelpFileOf(const char* fileAndWindow) {
  // For "a.hlp>main" the cut at '>' gives "a.hlp"; without a '>', the whole path is returned.
  const char* window = std::strchr(fileAndWindow, '>');
  return window == nullptr ? CStr(fileAndWindow)
                           : CStr(fileAndWindow).Left(static_cast<int32_t>(window - fileAndWindow));
}

// Meaningful only directly after the failing WinHelp call, before anything else sets the last
// error.
bool HelpTopicWasMissing() { return ::GetLastError() == ERROR_NOT_FOUND; }

void ShowMissingHelpTopic(const char* fileAndWindow) {
  const CStr text = CStr::FormatMessage(IDS_HELP_TOPIC_MISSING, "%s", HelpFileOf(fileAndWindow).c_str());
  WndMessageBox::Show(text.c_str(), MB_OK | MB_ICONINFORMATION, 0);
}

void ShowDialogHelpFailure(const char* fileAndWindow) {
  if (HelpTopicWasMissing()) {
    ShowMissingHelpTopic(fileAndWindow);
  } else {
    WndMessageBox::ShowId(IDS_HELP_FAILED, MB_OK);
  }
}
