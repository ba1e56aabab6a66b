// The dialog base and the message box, the modal state toward Excel and the shared
// dialog font.
//
// Every dialog and message box of the add-in runs while Excel is inside a call to the
// add-in. They all enter Excel's modal state: Excel keeps processing its own messages
// (xlEnableXLMsgs) while its main window behaves as disabled; the state nests, and only
// the outermost level subclasses and restores Excel's main window. On Excel 8 they use
// one shared font matching Excel's own dialogs.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "framework/afxwin.h"
#include "ui/ui_window.h"

// ---- the shared dialog font ---------------------------------------------------------------

// The shared font, made on first use for the window's resolution: 8 points, "Tahoma"
// on Excel 8, else "MS Sans Serif".
CFont* GetExcelDialogFont(CWnd* window);
// Excel 8: WM_SETFONT of the shared font (no redraw) to the window and every child.
void ApplyExcelDialogFont(CWnd* window);
// The shared font on Excel 8, else the window's own (WM_GETFONT).
HFONT GetDisplayFont(CWnd* window);
// Deletes the shared font (the add-in's unload).
void FreeExcelDialogFont();
// Deletes every drawing object the dialogs and controls share (the dialog font, the
// lists' bitmap strips, the drop-down arrow): for the add-in's shut-down. They are made
// again when next needed.
void FreeSharedUiObjects();

// ---- the modal state -------------------------------------------------------------------------

// The window of the dialog last initialised while the modal state is on; the palette
// window of the open dialog that shows a bitmap. Both are cleared when the state ends.
extern HWND theCurrentDialog;
extern HWND thePaletteWindow;

// closeSplash: an open splash window closes first (see SetSplashCloser).
void EnterModalState(bool closeSplash);
// Answers result.
INT_PTR LeaveModalState(INT_PTR result);
// The nesting depth of the modal state (0: off).
int32_t ModalStateDepth();
// Excel's main window's procedure while the state is on.
LRESULT CALLBACK ExcelModalWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The splash window lives above this folder: it installs the function that closes it
// while it is open, and removes it (null) when it goes.
using SplashCloser = void (*)();
void SetSplashCloser(SplashCloser closer);

// Enters the modal state for its lifetime, so that every way out leaves it.
class ModalStateScope {
 public:
  explicit ModalStateScope(bool closeSplash) { EnterModalState(closeSplash); }
  ~ModalStateScope() { LeaveModalState(0); }
  ModalStateScope(const ModalStateScope&) = delete;
  ModalStateScope& operator=(const ModalStateScope&) = delete;
};

// ---- the dialog base -------------------------------------------------------------------------

class Dialog : public CDialog {
 public:
  explicit Dialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

  // The framework's modal run inside a status scope (no message, no ESC, screen
  // updating on) and the modal state.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  // WinHelp for the clicked control (a static text passes to the next control in the
  // tab order) with the add-in's help file; a failure is shown (ShowDialogHelpFailure).
  void ShowContextHelp(CWnd* clicked, UINT command);
  void OnContextMenu(CWnd* window, POINT point);
  BOOL OnHelpInfo(HELPINFO* info);
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* changer);

 protected:
  CPalette* m_palette = nullptr;  // the palette of the dialog's own bitmap, or null

  DECLARE_MESSAGE_MAP()
};

// The help id of a control id: ids 0, 1 and 2 (OK, Cancel) map to 0x10000 + id.
uint32_t ControlHelpId(int controlId);

// Data exchange helpers.
void DdxText(CDataExchange* dx, int id, CStr& text);
// Saving an empty control gives 0; otherwise the framework's integer exchange.
void DdxIntOrZero(CDataExchange* dx, int id, int& value);

// ---- the message box ---------------------------------------------------------------------------

class WndMessageBox : public CDialog {
 public:
  WndMessageBox() : CDialog(static_cast<UINT>(0)) {}

  // The framework's message box (caption: the application title, string 57344; the help
  // id for F1) inside a status scope and the modal state. True for OK, Retry and Yes.
  static bool Show(const char* text, UINT style, uint32_t helpId);
  // The string's text, the id serving as help id.
  static bool ShowId(uint32_t stringId, UINT style);
  // The same box answering the button (IDOK ...): the foundation's message-box seam.
  static int32_t ShowAnswer(const char* text, const char* caption, uint32_t style, uint32_t helpId);

  LRESULT OnCreateMessage(WPARAM wParam, LPARAM lParam) { return DefWindowProc(WM_CREATE, wParam, lParam); }
  LRESULT OnShowWindowMessage(WPARAM wParam, LPARAM lParam) { return DefWindowProc(WM_SHOWWINDOW, wParam, lParam); }

 protected:
  DECLARE_MESSAGE_MAP()
};

// Makes WndMessageBox the foundation's message box (ShowMessageBox, ReportException).
// Done when the add-in is loaded (a static object of this folder); tests that replaced
// the function call it again.
void InstallWndMessageBox();

// ---- help that cannot be shown ------------------------------------------------------------

// The help file of a help path "file>window" (the window, when there is one, cut off).
CStr HelpFileOf(const char* fileAndWindow);
// Right after WinHelp answered FALSE: the help viewer read the file but found no topic
// for the context asked (the last error ERROR_NOT_FOUND), rather than missing the file
// or failing to read it.
bool HelpTopicWasMissing();
// Tells the user that the help file of "file>window" holds no topic for what was asked
// (message 61704, naming the file).
void ShowMissingHelpTopic(const char* fileAndWindow);
// A dialog's help call that WinHelp refused: a missing topic as such, any other failure
// as message 61703.
void ShowDialogHelpFailure(const char* fileAndWindow);

// String ids of this folder's messages.
enum : uint32_t {
  IDS_HELP_FAILED = 61703,
  IDS_HELP_TOPIC_MISSING = 61704,
};
