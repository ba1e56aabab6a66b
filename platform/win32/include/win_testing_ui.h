// Host and test interface of the user-interface half of the headless Windows stand-in:
// the virtual clock, the scripted user, the records of message boxes and drawing, and
// the display's answers. Not part of the Windows API; hosts (the simulated Excel, the
// installer) and tests include it beside windows.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win_gdi.h"
#include "win_types.h"
#include "win_user.h"

namespace qvwin {

// ---- the virtual clock ------------------------------------------------------------
//
// Time moves only while the program waits: in Sleep, when the scripted user lets time
// pass in a modal loop, when an idle message loop has nothing but timers to wait for,
// and through the calls below. GetTickCount, GetSystemTime, GetLocalTime, message times
// and timers all read this clock.

// Milliseconds since the clock was started (or reset).
uint64_t ClockNow();
// Moves the clock forward without processing any message: timers that fall due fire
// when a message loop next looks at the queue.
void AdvanceClock(uint32_t milliseconds);
// Processes the messages that are ready, then lets `milliseconds` pass in steps from
// one due timer to the next, so that every timer fires exactly at its time. Stops early
// when WM_QUIT arrives (it stays posted).
void RunFor(uint32_t milliseconds);
// Processes the messages that are ready (posted, paints, due timers) without letting
// time pass.
void RunPending();
// GetTickCount answers `tick` now and counts on from there.
void SetTickCount(uint32_t tick);
// GetSystemTime answers `utc` now (its wDayOfWeek is ignored) and counts on from there.
void SetSystemTime(const SYSTEMTIME& utc);
// GetLocalTime = GetSystemTime + offset.
void SetLocalTimeOffset(int32_t minutes);

// ---- the scripted user ----------------------------------------------------------------

enum class WaitKind {
  Dialog,      // a modal dialog's loop (DialogBox and the framework's dialogs)
  MessageBox,  // a message box
  Loop,        // GetMessage with nothing to do outside those two
};

// Key modifiers for UserTurn::Press.
inline constexpr unsigned kShift = 1, kControl = 2, kAlt = 4;

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  uint32_t style = 0;
  uint64_t helpId = 0;  // MessageBoxIndirect's dwContextHelpId; 0 for MessageBox
  int32_t answer = 0;   // the button that ended it (IDOK ...), 0 while it is open
};

// One turn of the user: what waits, and what the user can do to it. Controls are found
// by id among the waiting window's descendants. Every action acts as the user would:
// it fails (false) on a control that is missing, hidden or disabled.
class UserTurn {
 public:
  UserTurn(WaitKind kind, HWND window, int round, const MessageBoxRecord* box);

  WaitKind Kind() const { return kind_; }
  HWND Window() const { return window_; }               // the dialog, the box, or the active window
  int Round() const { return round_; }                  // 1 on the first turn of this wait
  const MessageBoxRecord* Box() const { return box_; }  // message boxes only
  std::string Caption() const;

  HWND Item(int id) const;
  bool Exists(int id) const { return Item(id) != nullptr; }
  std::string Text(int id) const;
  bool IsChecked(int id) const;  // BM_GETCHECK answers BST_CHECKED
  bool IsEnabled(int id) const;
  bool IsVisible(int id) const;
  HWND Focus() const;

  // A left click in the middle of the control (button down and up, sent at once; to
  // the window that holds the capture, if any).
  bool Click(int id);
  // A left click at a point in the control's client area.
  bool ClickAt(int id, int x, int y);
  bool DoubleClickAt(int id, int x, int y);
  // A right click in the middle of the control (the window asks for its context menu).
  bool RightClick(int id);
  // The mouse as a user moves it, at points in the control's client coordinates (a point
  // outside the client area, on a scroll bar say, is a non-client press). Modifiers
  // (kShift, kControl) are held for GetKeyState and the mouse-key flags. A press goes to
  // the control, or to the window that holds the capture; moves and the release go to
  // the capture, else to whatever window lies under the point, so a drag may end
  // outside the control.
  bool MouseDown(int id, int x, int y, unsigned modifiers = 0);
  bool MouseMove(int id, int x, int y, unsigned modifiers = 0);
  bool MouseUp(int id, int x, int y, unsigned modifiers = 0);
  // Press at (fromX, fromY), move in a few steps to (toX, toY), release there.
  bool Drag(int id, int fromX, int fromY, int toX, int toY, unsigned modifiers = 0);
  // Chooses row `row` (from 0) of a drop-down as a user does with any such control:
  // a click opens it, Home and Down `row` times move to the row, Enter takes it (and
  // Esc closes a list left open, one that still answers WM_GETDLGCODE with
  // DLGC_WANTALLKEYS). False for a missing or disabled control, and for a row that the
  // control does not have: past a combo box's items, or, in any other control, where a
  // Down draws nothing (the caret stays on the last row); such a list is closed with
  // Esc and nothing is taken.
  bool Choose(int id, int row);
  // Clicks a check box until it shows `ticked` (at most three clicks).
  bool Tick(int id, bool ticked = true);
  // Gives the control the focus (as Tab does, so an edit control's text is selected)
  // unless it has it already, then types the characters through the waiting loop
  // ('\n' presses Enter, '\t' Tab, '\b' Backspace).
  bool Type(int id, std::string_view text);
  bool SetFocus(int id);
  // A key press (down and up) to the focus window, through the waiting loop, so that
  // the dialog manager sees it. Letters are virtual keys 'A' to 'Z'.
  void Press(uint32_t virtualKey, unsigned modifiers = 0);
  // The close box of the waiting window (WM_SYSCOMMAND SC_CLOSE).
  void Close();
  // Lets `milliseconds` pass before the next turn; due timers fire on the way.
  void Wait(uint32_t milliseconds);
  // For controls that need more than the actions above.
  LRESULT Send(int id, UINT message, WPARAM wParam, LPARAM lParam);

  uint64_t WaitUntil() const { return waitUntil_; }  // for the waiting loop

 private:
  WaitKind kind_;
  HWND window_;
  int round_;
  const MessageBoxRecord* box_;
  uint64_t waitUntil_ = 0;
};

// Runs whenever a modal loop or a message box waits for the user. Answers whether it did
// something; when it does nothing, the wait takes its default: a message box answers its
// default button, a dialog is left with Esc, and an idle message loop lets time pass to
// its next timer (or, with none, ends with WM_QUIT and a recorded problem).
using UserScript = std::function<bool(UserTurn&)>;
// Installs the script (null: defaults only). Answers the previous one.
UserScript SetUserScript(UserScript script);

// A script made of steps: each turn runs the next step; with none left, the defaults
// apply. Steps may nest (a click that opens a message box gives the box the next step).
class ScriptedUser {
 public:
  using Step = std::function<void(UserTurn&)>;
  ScriptedUser();
  ScriptedUser& Then(Step step);
  // Shorthands for common steps.
  ScriptedUser& Click(int id);
  ScriptedUser& Tick(int id, bool ticked = true);
  ScriptedUser& Type(int id, std::string text);
  ScriptedUser& Press(uint32_t virtualKey, unsigned modifiers = 0);
  ScriptedUser& Choose(int id, int row);
  ScriptedUser& Drag(int id, int fromX, int fromY, int toX, int toY, unsigned modifiers = 0);
  ScriptedUser& Answer(int buttonId);  // a message box's button
  ScriptedUser& Close();
  ScriptedUser& Wait(uint32_t milliseconds);

  size_t Remaining() const;
  // The script to install; it shares the steps with this object.
  UserScript Script() const;

 private:
  struct Steps;
  std::shared_ptr<Steps> steps_;
};

// Message boxes shown so far, in order, with their answers.
std::vector<MessageBoxRecord> MessageBoxes();
void ClearMessageBoxes();
// The kinds of the beeps (MessageBeep) sounded so far, in order.
std::vector<uint32_t> Beeps();
void ClearBeeps();

// Waits that could not end as asked (a script that made no progress, a dialog that
// would not close, an idle loop with nothing to wait for), as texts.
std::vector<std::string> UiProblems();
void ClearUiProblems();

// ---- drawing records ----------------------------------------------------------------------

struct DrawRecord {
  HDC dc = nullptr;
  HWND window = nullptr;      // the window drawn in, null for a memory or screen context
  std::string op;             // "TextOut", "ExtTextOut", "DrawText", "Rectangle", "FillRect",
                              // "FrameRect", "LineTo", "Polyline", "Polygon", "Ellipse",
                              // "DrawEdge", "DrawFocusRect", "InvertRect", "PatBlt", "BitBlt",
                              // "StretchBlt", "StretchDIBits", "SetDIBitsToDevice",
                              // "SetPixel", "DrawIcon", "RealizePalette"
  std::vector<int32_t> args;  // the call's numbers in order (see the README of platform/win32)
  std::string text;           // text drawn (prefix marks removed)
  int32_t underline = -1;     // DrawText: index in `text` of the underlined character
  // The device context's state at the call.
  std::string fontFace;
  int32_t fontHeight = 0;  // the font's lfHeight
  int32_t fontWeight = 0;
  bool fontItalic = false;
  COLORREF textColor = 0;
  COLORREF backColor = 0;
  int32_t backMode = 0;
  uint32_t penStyle = 0;
  int32_t penWidth = 0;
  COLORREF penColor = 0;
  uint32_t brushStyle = 0;
  COLORREF brushColor = 0;
  bool brushHalftone = false;  // the 8 x 8 checkerboard pattern brush
  uint32_t rop = 0;            // raster operation of blits, ROP2 of lines and shapes
  HPALETTE palette = nullptr;
};
std::vector<DrawRecord> DrawRecords();
// How many records DrawRecords would answer, without copying them.
size_t DrawRecordCount();
void ClearDrawRecords();
// Live GDI objects made by the program (stock objects not counted), and device
// contexts not yet released or deleted: for leak checks.
int LiveGdiObjects();
int LiveDeviceContexts();

// ---- display -------------------------------------------------------------------------------

struct DisplayAnswers {
  int32_t bitsPerPixel = 8;  // a palette device below 16
  int32_t logPixels = 96;
  uint32_t realizePalette = 0;  // what RealizePalette answers (entries changed)
};
void SetDisplay(const DisplayAnswers& display);
DisplayAnswers Display();

// ---- fonts and controls --------------------------------------------------------------------

// The font faces EnumFonts lists (the default: a fresh Windows 95's, without Tahoma).
std::vector<std::string> DefaultFontFaces();
void SetInstalledFontFaces(const std::vector<std::string>& faces);
std::vector<std::string> InstalledFontFaces();

// An animation control's clip: whether one is open, its AVI resource number, and
// whether it plays.
struct AnimationState {
  bool open = false;
  uint32_t resource = 0;
  bool playing = false;
};
AnimationState AnimationOf(HWND animation);

// ---- reset ----------------------------------------------------------------------------------

// For tests: destroys every window and menu, forgets timers, queued messages, hooks,
// records, problems and the script, restores the clock, system colours and display.
// GDI objects are left alone (their owners delete them).
void ResetUi();

// A program's scripted user from the file that QUORVEX_USER_SCRIPT names (one answer a
// line: "ok", "cancel", "yes", "no", "abort", "retry", "ignore", "click ID" or
// "type ID TEXT"), printing each message box as it waits and each dialog with its
// visible texts, fields, check boxes and radio buttons whenever they change (so a
// wizard's every page). False when the variable is not set.
bool UseScriptFromEnvironment();

}  // namespace qvwin
