// Private state of the window system: windows, classes, the queue, timers, the
// focus and the hooks. One instance per process, used from the program's UI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rcdata.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace qvui {

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;  // "#123" for a numbered menu
  bool global = false;   // CS_GLOBALCLASS or a system class
  bool system = false;
  ATOM atom = 0;
  std::vector<unsigned char> extra;
  int windows = 0;
};

// What a predefined control keeps beside its window (buttons, statics, ...).
struct ControlState {
  virtual ~ControlState() = default;
};

struct DialogState {
  HFONT font = nullptr;       // WM_GETFONT's answer: the template's font until WM_SETFONT
  HFONT ownedFont = nullptr;  // the font made from the template, deleted with the dialog
  int defId = 0;              // 0: no default push button
  bool ended = false;
  INT_PTR result = 0;
  HWND focusSave = nullptr;
  int baseX = 0, baseY = 0;  // dialog base units of the dialog's font
};

// A window's own scroll bar (WS_VSCROLL, WS_HSCROLL).
struct ScrollBarState {
  bool set = false;  // SetScrollInfo (or its kin) was called
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // WS_CHILD windows: the parent; else null
  HWND owner = nullptr;        // top-level windows: the owner, or null
  std::vector<HWND> children;  // z-order, top first
  std::string text;
  RECT rect{};           // window rectangle in the parent's client coordinates (screen)
  UINT_PTR id = 0;       // child windows
  HMENU menu = nullptr;  // top-level windows
  HINSTANCE instance = nullptr;
  std::vector<unsigned char> extra;
  LONG_PTR userData = 0;
  DWORD helpId = 0;
  std::map<std::string, HANDLE> props;
  bool destroying = false;
  bool updatePending = false;
  bool erasePending = false;
  RECT update{};  // client coordinates
  std::unique_ptr<DialogState> dialog;
  std::unique_ptr<ControlState> control;
  ScrollBarState scroll[2];  // SB_HORZ, SB_VERT
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
  uint64_t serial = 0;  // order of creation, for timers due at the same time
};

struct Hook {
  HHOOK handle = nullptr;
  int kind = 0;
  HOOKPROC proc = nullptr;
};

struct UiState {
  std::map<HWND, std::unique_ptr<Window>> windows;
  HWND desktop = nullptr;
  uintptr_t nextHandle = 0;
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 1;
  uint64_t timerSerial = 0;
  std::vector<Hook> hooks;
  uintptr_t nextHook = 0;
  BYTE keys[256] = {};
  HCURSOR cursor = nullptr;
  POINT cursorPos{};
  LONG messageTime = 0;
  int sendDepth = 0;
  uint64_t lastActivity = 0;  // clock time of the last message other than a timer
  std::vector<qvwin::MessageBoxRecord> boxes;
  std::vector<UINT> beeps;  // MessageBeep kinds, in order
  std::vector<std::string> problems;
};

// The one state; made on first use, with the desktop and the system classes.
UiState& Ui();

// ---- windows ----------------------------------------------------------------------

Window* Find(HWND hwnd);  // null for a handle that names no window

// The state a predefined control of type State keeps beside its window, made on first use;
// null for a handle that names no window or a window holding another control's state.
template <typename State>
State* ControlStateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if (!w->control) w->control = std::make_unique<State>();
  return dynamic_cast<State*>(w->control.get());
}
// As Find, and a handle that names no window sets ERROR_INVALID_WINDOW_HANDLE, as the
// calls of the API answer it.
Window* FindOrFail(HWND hwnd);
// A handle that may be null (no window asked) or names a window; a bad one sets the error.
bool NullOrWindow(HWND hwnd);
HWND TopLevelOf(HWND hwnd);
// The window and its ancestors are visible / enabled.
bool ReallyVisible(HWND hwnd);
bool ReallyEnabled(HWND hwnd);
// A copy of the children, for loops whose bodies may create or destroy windows.
std::vector<HWND> ChildrenOf(HWND hwnd);
// Depth-first, children before their next sibling.
std::vector<HWND> DescendantsOf(HWND hwnd);
// The top-level windows in z-order.
std::vector<HWND> TopLevelWindows();
std::shared_ptr<WindowClass> FindClass(std::string_view name, HINSTANCE instance);
bool EqualNoCase(std::string_view a, std::string_view b);
std::string ClassNameOf(HWND hwnd);

// Client area inside the window rectangle: the non-client thickness of each side.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
RECT ClientRectOf(const Window& w);  // in the window's own client coordinates
POINT ClientOriginOnScreen(const Window& w);
RECT WindowRectOnScreen(const Window& w);

// The selection messages the edit and rich edit controls share (ui_edit.cpp). EM_SETSEL's
// (wp, lp) over a text of length: (0, -1) selects everything, a negative position is the
// end of the text, and a start of -1 only removes the selection, at the caret.
struct TextSelection {
  size_t anchor = 0;
  size_t caret = 0;
};
TextSelection SelectionOfSetSel(WPARAM wp, LPARAM lp, size_t length, size_t caret);
// EM_GETSEL's answer for the selection start .. end, stored where wp and lp point when
// not null: MAKELONG(start, end), -1 when either is beyond 0xFFFF.
LRESULT AnswerGetSel(size_t start, size_t end, WPARAM wp, LPARAM lp);

// A predefined class; each control source registers its own through a static
// SystemClass object. cursor: an IDC_ number; background: COLOR_ index + 1, or 0.
struct SystemClassInfo {
  const char* name;
  UINT style;
  WNDPROC proc;
  int wndExtra;
  uintptr_t cursor;
  intptr_t background;
};
struct SystemClass {
  explicit SystemClass(const SystemClassInfo& info);
};

// Called for the window being created before any message reaches it.
using PreCreate = std::function<void(Window&)>;
HWND CreateWindowInternal(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          const PreCreate& preCreate);

// The scroll bar under a screen point: HTVSCROLL, HTHSCROLL, or 0 for none.
int ScrollBarHit(const Window& w, POINT screen);
// A press on a window's scroll bar: WM_VSCROLL (WM_HSCROLL) with the part's code, then
// SB_ENDSCROLL.
void PressScrollBar(HWND hwnd, int hit, POINT screen);

// ---- messages -----------------------------------------------------------------------

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Takes the next message (posted, WM_QUIT, WM_PAINT, due WM_TIMER) that matches;
// never waits. `remove` as PM_REMOVE.
bool TakeMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
// Forgets posted messages and timers of a window being destroyed.
void ForgetWindowMessages(HWND hwnd);
void NoteProblem(std::string text);

// ---- painting -----------------------------------------------------------------------

void InvalidateWhole(HWND hwnd, bool erase, bool children);

// An owner-drawn control asks its parent to draw all of it (WM_DRAWITEM).
void SendDrawItem(HWND control, const Window& w, UINT controlType, UINT itemState, HDC hdc, const RECT& rect);

// ---- time -----------------------------------------------------------------------------

uint64_t Now();
void AdvanceTo(uint64_t time);
// The earliest due time of any timer; false when there is none.
bool NextTimerDue(uint64_t* due);
void ForgetTimers(HWND hwnd);
void ResetClock();

// ---- focus and activation ---------------------------------------------------------------

void ActivateAfterLoss(HWND leaving);

// ---- dialogs ----------------------------------------------------------------------------

DialogState* DialogOf(HWND hwnd);
// Runs the modal loop of a dialog until EndDialog; answers its result.
INT_PTR RunModalDialog(HWND dialog, qvwin::WaitKind kind, const qvwin::MessageBoxRecord* box,
                       const std::function<void()>& defaultAction);
// Builds a dialog from a template; null when a window cannot be made.
HWND CreateDialogFromTemplate(HINSTANCE instance, const rcdata::Dialog& tmpl, HWND parent, DLGPROC proc, LPARAM init);
// The dialog's font and its base units; the system font's for a window that is no dialog.
void DialogBaseUnits(HWND dialog, int* baseX, int* baseY);

// ---- the user ---------------------------------------------------------------------------

enum class TurnOutcome { Acted, Waited, Nothing };
TurnOutcome OfferTurn(qvwin::WaitKind kind, HWND window, int round, const qvwin::MessageBoxRecord* box,
                      uint64_t* waitUntil);
void ResetScript();
// Posts a key press with its modifiers to the focus window (or the active window).
void PostKeyPress(UINT vk, unsigned modifiers);
void PostChar(char ch);
// Posts a key press straight to `target` (the default action of a waiting dialog).
void PostKeyTo(HWND target, UINT vk);
void NoteKeyMessage(const MSG& msg);  // keeps GetKeyState current as messages are taken

// ---- menus, icons ------------------------------------------------------------------------

void DestroyAllMenus();
bool MenuExists(HMENU menu);
bool IconSize(HICON icon, int* width, int* height);

// ---- helpers -------------------------------------------------------------------------------

std::string TextOf(LPCSTR text);  // "" for null
// A resource name as "#123" for a number, or the upper-case name.
std::string ResourceKey(LPCSTR name);
// The rcdata id of a resource name.
struct ResName {
  uint32_t number = 0;
  std::string name;  // non-empty: named
};
ResName ResourceNameOf(LPCSTR name);
// Copies text into a buffer of `size` characters, always terminated; answers the
// number of characters copied.
int CopyOut(const std::string& text, LPSTR buffer, int size);

}  // namespace qvui

// ---- the graphics half, as the window system uses it ----------------------------------

namespace qvgdi {

// A device context for a window's client area (whole = the window rectangle) or, for a
// null window, the screen.
HDC AcquireWindowDC(HWND hwnd, bool whole);
// False when hdc is no window device context.
bool ReleaseWindowDC(HDC hdc);
HWND WindowOfDC(HDC hdc);
void ResetGdi();
// The size of a font's text and its metrics, for layouts of the window system.
SIZE TextExtent(HFONT font, std::string_view text);
TEXTMETRICA FontMetrics(HFONT font);

}  // namespace qvgdi
