// The scripted user: turns offered to the script when a loop waits, the actions a turn
// can take, and the step list that most scripts are made of.
#include <deque>

#include "ui_internal.h"

namespace qvui {
namespace {

// The one script slot that OfferTurn, SetUserScript and ResetScript share; it is allocated once
// and never freed, so it can still be used while static objects are being torn down.
qvwin::UserScript& TheScript() {
  static auto* script = new qvwin::UserScript();
  return *script;
}

// Builds the LPARAM of a key message: a repeat count of 1, bit 29 when Alt is held, and bits 30
// and 31 for a release. A plain release is 0xC0000001; converting through int32_t makes that
// -1073741823 rather than a large positive LPARAM.
LPARAM KeyData(bool up, bool alt) {
  uint32_t data = 1;  // repeat count
  if (alt) data |= 1u << 29;
  if (up) data |= (1u << 30) | (1u << 31);
  return static_cast<LPARAM>(static_cast<int32_t>(data));
}

// Keys go to the focused window, else to the active one; with neither, the key-posting helpers
// drop the input.
HWND InputTarget() {
  HWND focus = GetFocus();
  return focus != nullptr ? focus : GetActiveWindow();
}

// Delivers queued input the way the waiting loop would, before the turn goes on.
void DeliverInput(HWND waiting) {
  MSG m;
  // Drains every message TakeMessage reports, so all input posted for this turn, and what its
  // handlers post in turn, is handled before the turn continues.
  while (TakeMessage(&m, nullptr, 0, 0, true)) {
    // The quit is put back with PostQuitMessage so the waiting loop still finds it and ends;
    // nothing after it is delivered.
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    // When the waiting window has a dialog record, messages first go through IsDialogMessageA, as
    // a dialog's own loop would route them.
    if (DialogOf(waiting) != nullptr && IsDialogMessageA(waiting, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// The window holding the capture takes the mouse in place of the one aimed at, as on a real
// screen.
HWND CaptureOr(HWND target) {
  HWND capture = GetCapture();
  return capture != nullptr ? capture : target;
}

// A mouse message at a screen point: to `target` in its client coordinates, or, outside
// its client area (a scroll bar, a border) and without capture, as the non-client message
// with the hit code. `kind` is 0 for a move, 1 for a left press, 2 for a left release.
void SendMouse(HWND target, int kind, POINT screen, WPARAM keys) {
  // The target may already be gone, for example closed by an earlier step.
  if (Find(target) == nullptr) return;
  // The cursor position is moved too, so GetCursorPos during the handlers agrees with the point
  // the message reports.
  SetCursorPos(screen.x, screen.y);
  LPARAM screenAt = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  // A window that holds the capture gets client messages even outside its client area, so the hit
  // test is skipped for it.
  if (GetCapture() != target) {
    LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, screenAt);
    bool nonClient = hit != HTCLIENT && hit != HTNOWHERE && hit != HTERROR && hit != HTTRANSPARENT;
    // Checked again because the WM_NCHITTEST handler may have destroyed the target.
    if (nonClient && Find(target) != nullptr) {
      static const UINT nc[] = {WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP};
      SendMessageA(target, nc[kind], static_cast<WPARAM>(hit), screenAt);
      return;
    }
  }
  // Outside the client area under capture the client point is negative; packing it as WORD keeps
  // the low 16 bits, which GET_X_LPARAM and GET_Y_LPARAM read back as negative.
  POINT client = screen;
  ScreenToClient(target, &client);
  static const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  SendMessageA(target, messages[kind], keys, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

// Maps the held button and modifiers to MK_ flags: the left button with kShift gives MK_LBUTTON |
// MK_SHIFT. Alt has no MK_ flag and is dropped here.
WPARAM MouseKeys(bool left, unsigned modifiers) {
  WPARAM keys = left ? MK_LBUTTON : 0;
  if (modifiers & qvwin::kShift) keys |= MK_SHIFT;
  if (modifiers & qvwin::kControl) keys |= MK_CONTROL;
  return keys;
}

// Holds the modifier keys (and the left button) down for GetKeyState while the mouse acts.
void HoldKeys(unsigned modifiers, bool left) {
  // Only the high bit of each entry is set or cleared, so any other bit in the shared key table is
  // kept.
  BYTE* keys = Ui().keys;
  auto hold = [&](int vk, bool down) {
    if (down)
      keys[vk] |= 0x80;
    else
      keys[vk] &= static_cast<BYTE>(~0x80);
  };
  // Each call sets or clears all three keys, so HoldKeys(0, false) releases the modifiers and the
  // button together.
  hold(VK_SHIFT, (modifiers & qvwin::kShift) != 0);
  hold(VK_CONTROL, (modifiers & qvwin::kControl) != 0);
  hold(VK_LBUTTON, left);
}

}  // namespace

// Gives the script one turn while a loop waits. It returns Nothing when there is no script or it
// did nothing, Waited with *waitUntil set when the turn asked to wait past now, else Acted; a wait
// outranks an action taken in the same turn.
TurnOutcome OfferTurn(qvwin::WaitKind kind, HWND window, int round, const qvwin::MessageBoxRecord* box,
                      uint64_t* waitUntil) {
  qvwin::UserScript script = TheScript();  // the script may replace itself
  // An empty script, as left by ResetScript, offers no turns.
  if (!script) return TurnOutcome::Nothing;
  qvwin::UserTurn turn(kind, window, round, box);
  bool acted = script(turn);
  // Only a deadline still in the future is reported; a wait already over counts as no wait.
  if (turn.WaitUntil() > Now()) {
    *waitUntil = turn.WaitUntil();
    return TurnOutcome::Waited;
  }
  return acted ? TurnOutcome::Acted : TurnOutcome::Nothing;
}

void ResetScript() { TheScript() = nullptr; }

// Presses in the order a person would: Shift, Control and Alt down, the key down and up, then the
// modifiers up in reverse. With Alt the key travels as WM_SYSKEYDOWN/UP. Ctrl+S posts KEYDOWN
// Control, KEYDOWN S, KEYUP S, KEYUP Control. Everything is only queued; DeliverInput dispatches
// it.
void PostKeyPress(UINT vk, unsigned modifiers) {
  HWND target = InputTarget();
  if (target == nullptr) return;
  bool alt = (modifiers & qvwin::kAlt) != 0;
  if (modifiers & qvwin::kShift) Post(target, WM_KEYDOWN, VK_SHIFT, KeyData(false, alt));
  if (modifiers & qvwin::kControl) Post(target, WM_KEYDOWN, VK_CONTROL, KeyData(false, alt));
  if (alt) Post(target, WM_SYSKEYDOWN, VK_MENU, KeyData(false, true));
  Post(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyData(false, alt));
  Post(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(true, alt));
  if (alt) Post(target, WM_KEYUP, VK_MENU, KeyData(true, false));
  if (modifiers & qvwin::kControl) Post(target, WM_KEYUP, VK_CONTROL, KeyData(true, false));
  if (modifiers & qvwin::kShift) Post(target, WM_KEYUP, VK_SHIFT, KeyData(true, false));
}

// The byte is widened as unsigned so characters above 127 do not become negative wParam values.
void PostChar(char ch) {
  HWND target = InputTarget();
  if (target != nullptr) Post(target, WM_CHAR, static_cast<unsigned char>(ch), KeyData(false, false));
}

// Aimed at a given window with no modifiers, bypassing the focus lookup.
void PostKeyTo(HWND target, UINT vk) {
  Post(target, WM_KEYDOWN, vk, KeyData(false, false));
  Post(target, WM_KEYUP, vk, KeyData(true, false));
}

}  // namespace qvui

namespace qvwin {

using namespace qvui;

UserTurn::UserTurn(WaitKind kind, HWND window, int round, const MessageBoxRecord* box)
    : kind_(kind), window_(window), round_(round), box_(box) {}

// Reads the stored window text directly rather than sending WM_GETTEXT; empty when the window is
// gone.
std::string UserTurn::Caption() const {
  qvui::Window* w = Find(window_);
  return w != nullptr ? w->text : std::string();
}

// Searches all descendants depth first, so grandchildren are found too; with duplicate ids the
// first in that order wins. Windows without WS_CHILD, such as owned popups, never match.
HWND UserTurn::Item(int id) const {
  for (HWND h : DescendantsOf(window_)) {
    qvui::Window* w = Find(h);
    if (w != nullptr && (w->style & WS_CHILD) && static_cast<int>(w->id) == id) return h;
  }
  return nullptr;
}

std::string UserTurn::Text(int id) const {
  HWND item = Item(id);
  if (item == nullptr) return std::string();
  // One extra byte for the terminator; the string is then cut to the count actually copied, which
  // can be shorter.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(item)) + 1, '\0');
  int n = GetWindowTextA(item, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(n));
  return text;
}

// Only BST_CHECKED counts; an indeterminate box reads as not checked.
bool UserTurn::IsChecked(int id) const {
  HWND item = Item(id);
  return item != nullptr && SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A missing item gives nullptr, for which ReallyEnabled and ReallyVisible are false.
bool UserTurn::IsEnabled(int id) const { return ReallyEnabled(Item(id)); }

bool UserTurn::IsVisible(int id) const { return ReallyVisible(Item(id)); }

HWND UserTurn::Focus() const { return GetFocus(); }

// x and y are client coordinates of the item. The target is looked up again before each of move,
// press and release, because the press may take the capture and the release must reach whoever
// holds it. The key table shows the left button down only around the press.
bool UserTurn::ClickAt(int id, int x, int y) {
  HWND item = Item(id);
  if (item == nullptr || !ReallyVisible(item) || !ReallyEnabled(item)) return false;
  POINT screen{x, y};
  ClientToScreen(item, &screen);
  // The mouse goes to the window that holds the capture, if any (an open list closes).
  SendMouse(CaptureOr(item), 0, screen, 0);
  HoldKeys(0, true);
  SendMouse(CaptureOr(item), 1, screen, MK_LBUTTON);
  HoldKeys(0, false);
  SendMouse(CaptureOr(item), 2, screen, 0);
  // Handles whatever the mouse handlers posted before the step counts as done.
  DeliverInput(window_);
  return true;
}

// Leaves the left button held in the key table, so later MouseMove calls report MK_LBUTTON until
// MouseUp releases it.
bool UserTurn::MouseDown(int id, int x, int y, unsigned modifiers) {
  HWND item = Item(id);
  if (item == nullptr || !ReallyVisible(item) || !ReallyEnabled(item)) return false;
  POINT screen{x, y};
  ClientToScreen(item, &screen);
  HoldKeys(modifiers, true);
  SendMouse(CaptureOr(item), 1, screen, MouseKeys(true, modifiers));
  DeliverInput(window_);
  return true;
}

namespace {

// The window a move or release at a screen point reaches: the capture, else the window
// under the point.
HWND MouseTarget(POINT screen) {
  HWND capture = GetCapture();
  if (capture != nullptr) return capture;
  return WindowFromPoint(screen);
}

}  // namespace

// Unlike MouseDown, a hidden or disabled item is accepted: it only anchors the coordinates, and a
// drag may pass anywhere.
bool UserTurn::MouseMove(int id, int x, int y, unsigned modifiers) {
  HWND item = Item(id);
  if (item == nullptr) return false;
  POINT screen{x, y};
  ClientToScreen(item, &screen);
  // The button state comes back from the key table that MouseDown and MouseUp set.
  bool left = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  HoldKeys(modifiers, left);
  SendMouse(MouseTarget(screen), 0, screen, MouseKeys(left, modifiers));
  DeliverInput(window_);
  return true;
}

bool UserTurn::MouseUp(int id, int x, int y, unsigned modifiers) {
  HWND item = Item(id);
  if (item == nullptr) return false;
  POINT screen{x, y};
  ClientToScreen(item, &screen);
  // The button is released before the up message, so GetKeyState in the handler sees it up while
  // the modifiers are still down; the second call then releases them.
  HoldKeys(modifiers, false);
  SendMouse(MouseTarget(screen), 2, screen, MouseKeys(false, modifiers));
  HoldKeys(0, false);
  DeliverInput(window_);
  return true;
}

bool UserTurn::Drag(int id, int fromX, int fromY, int toX, int toY, unsigned modifiers) {
  if (!MouseDown(id, fromX, fromY, modifiers)) return false;
  // Moves land on the quarter points, rounded down: from x 0 to 10 the mouse passes 2, 5, 7 and
  // 10, so the last move reaches the release point.
  constexpr int kSteps = 4;  // the mouse passes through the points between
  for (int k = 1; k <= kSteps; ++k)
    MouseMove(id, fromX + (toX - fromX) * k / kSteps, fromY + (toY - fromY) * k / kSteps, modifiers);
  return MouseUp(id, toX, toY, modifiers);
}

bool UserTurn::Choose(int id, int row) {
  HWND item = Item(id);
  if (item == nullptr || !ReallyVisible(item) || !ReallyEnabled(item) || row < 0) return false;
  // A combo box knows its items. Any other list lacks the row when a Down on the way
  // draws nothing: the user sees its caret stay on its last row.
  const bool combo = EqualNoCase(ClassNameOf(item), "COMBOBOX");
  // A combo box row beyond CB_GETCOUNT is refused before anything is clicked.
  if (combo && row >= SendMessageA(item, CB_GETCOUNT, 0, 0)) return false;
  if (!Click(id)) return false;  // opens the list
  // Home puts the list on row 0 first, so row presses of Down reach the wanted row.
  Press(VK_HOME);
  bool reached = true;
  // The loop stops at the first Down that reaches nothing, leaving reached false and withholding
  // Enter.
  for (int i = 0; i < row && reached; ++i) {
    const size_t drawn = qvwin::DrawRecordCount();
    Press(VK_DOWN);
    reached = combo || qvwin::DrawRecordCount() != drawn;
  }
  if (reached) Press(VK_RETURN);
  // A list that still wants every key is still open (Enter on the item that was chosen
  // already may leave it so, and a list without the row gets no Enter): Esc closes it.
  HWND focus = GetFocus();
  if (focus != nullptr && (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS)) Press(VK_ESCAPE);
  // The result is whether the row was reached, even when Esc had to close the list.
  return reached;
}

// Clicks the centre of the client area: a 75 by 23 control is clicked at (37, 11).
bool UserTurn::Click(int id) {
  HWND item = Item(id);
  if (item == nullptr) return false;
  RECT r;
  GetClientRect(item, &r);
  return ClickAt(id, r.right / 2, r.bottom / 2);
}

// Sends the four messages of a double click straight to the item at client coordinates, with no
// hit test, capture, cursor move or key-table change, whatever the class style.
bool UserTurn::DoubleClickAt(int id, int x, int y) {
  HWND item = Item(id);
  if (item == nullptr || !ReallyVisible(item) || !ReallyEnabled(item)) return false;
  LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  SendMessageA(item, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(item, WM_LBUTTONUP, 0, at);
  SendMessageA(item, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(item, WM_LBUTTONUP, 0, at);
  DeliverInput(window_);
  return true;
}

// Like DoubleClickAt, the right button goes straight to the item's centre without hit testing or
// the key table.
bool UserTurn::RightClick(int id) {
  HWND item = Item(id);
  if (item == nullptr || !ReallyVisible(item) || !ReallyEnabled(item)) return false;
  RECT r;
  GetClientRect(item, &r);
  LPARAM at = MAKELPARAM(static_cast<WORD>(r.right / 2), static_cast<WORD>(r.bottom / 2));
  SendMessageA(item, WM_RBUTTONDOWN, MK_RBUTTON, at);
  SendMessageA(item, WM_RBUTTONUP, 0, at);
  DeliverInput(window_);
  return true;
}

// A box that runs through more than two states may need several clicks; after three it stops and
// reports whether the wanted state was reached.
bool UserTurn::Tick(int id, bool ticked) {
  for (int i = 0; i < 3; ++i) {
    if (IsChecked(id) == ticked) return true;
    if (!Click(id)) return false;
  }
  return IsChecked(id) == ticked;
}

bool UserTurn::SetFocus(int id) {
  HWND item = Item(id);
  if (item == nullptr || !ReallyVisible(item) || !ReallyEnabled(item)) return false;
  // In a dialog WM_NEXTDLGCTL with lParam TRUE names the control in wParam, so the dialog moves
  // the focus the way Tab does.
  if (DialogOf(window_) != nullptr && IsChild(window_, item))
    SendMessageA(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  else
    ::SetFocus(item);
  // Success is judged by where the focus really ended, since a handler may move or refuse it.
  return GetFocus() == item;
}

bool UserTurn::Type(int id, std::string_view text) {
  // A user already in the control types on at the caret; otherwise the control gets
  // the focus as Tab gives it (an edit control's text is then selected).
  HWND item = Item(id);
  // A missing item also falls through to SetFocus, which then fails.
  if (item == nullptr || GetFocus() != item || !ReallyVisible(item) || !ReallyEnabled(item)) {
    if (!SetFocus(id)) return false;
  }
  // Characters go one at a time, each delivered before the next, so handlers see the state after
  // every key. Newline, tab and backspace are sent as the Enter, Tab and Backspace keys.
  for (char c : text) {
    switch (c) {
      case '\n':
        PostKeyPress(VK_RETURN, 0);
        break;
      case '\t':
        PostKeyPress(VK_TAB, 0);
        break;
      case '\b':
        PostKeyPress(VK_BACK, 0);
        break;
      default:
        PostChar(c);
        break;
    }
    DeliverInput(window_);
  }
  return true;
}

// The key reaches the focused or active window, like a real keyboard.
void UserTurn::Press(uint32_t virtualKey, unsigned modifiers) {
  PostKeyPress(virtualKey, modifiers);
  DeliverInput(window_);
}

// Closing goes through WM_SYSCOMMAND SC_CLOSE, as from the system menu, so the window's handlers
// may still refuse.
void UserTurn::Close() {
  if (Find(window_) == nullptr) return;
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  DeliverInput(window_);
}

// Only records a deadline; OfferTurn sees it and reports the turn as Waited.
void UserTurn::Wait(uint32_t milliseconds) { waitUntil_ = Now() + milliseconds; }

// A missing item gives 0, which cannot be told apart from a handler that answers 0.
LRESULT UserTurn::Send(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = Item(id);
  return item != nullptr ? SendMessageA(item, message, wParam, lParam) : 0;
}

// Returns the script it replaces, so a caller can put it back afterwards.
UserScript SetUserScript(UserScript script) {
  UserScript old = TheScript();
  TheScript() = std::move(script);
  return old;
}

// ---- scripts made of steps ---------------------------------------------------------------

struct ScriptedUser::Steps {
  // Held behind a shared pointer so the builder and every script made by Script() drain the same
  // queue, and Remaining sees the steps used.
  std::deque<Step> queue;
};

ScriptedUser::ScriptedUser() : steps_(std::make_shared<Steps>()) {}

// Returns the builder so steps can be chained.
ScriptedUser& ScriptedUser::Then(Step step) {
  steps_->queue.push_back(std::move(step));
  return *this;
}

namespace {

// A failed step is recorded as a problem rather than stopping the run, so later steps still get
// their turns.
void Require(bool done, const std::string& what) {
  if (!done) NoteProblem("the scripted user could not " + what);
}

}  // namespace

ScriptedUser& ScriptedUser::Click(int id) {
  // Each step captures its arguments by value, since it runs during a later wait, after the
  // builder call has returned.
  return Then([id](UserTurn& t) { Require(t.Click(id), "click control " + std::to_string(id)); });
}

ScriptedUser& ScriptedUser::Tick(int id, bool ticked) {
  return Then([id, ticked](UserTurn& t) { Require(t.Tick(id, ticked), "tick control " + std::to_string(id)); });
}

ScriptedUser& ScriptedUser::Type(int id, std::string text) {
  return Then([id, text](UserTurn& t) { Require(t.Type(id, text), "type into control " + std::to_string(id)); });
}

ScriptedUser& ScriptedUser::Choose(int id, int row) {
  return Then([id, row](UserTurn& t) {
    Require(t.Choose(id, row), "choose row " + std::to_string(row) + " of control " + std::to_string(id));
  });
}

ScriptedUser& ScriptedUser::Drag(int id, int fromX, int fromY, int toX, int toY, unsigned modifiers) {
  return Then([=](UserTurn& t) {
    Require(t.Drag(id, fromX, fromY, toX, toY, modifiers), "drag in control " + std::to_string(id));
  });
}

ScriptedUser& ScriptedUser::Press(uint32_t virtualKey, unsigned modifiers) {
  return Then([virtualKey, modifiers](UserTurn& t) { t.Press(virtualKey, modifiers); });
}

// The click is tried only when the turn waits on a message box; at any other wait the step fails
// and is recorded.
ScriptedUser& ScriptedUser::Answer(int buttonId) {
  return Then([buttonId](UserTurn& t) {
    Require(t.Kind() == WaitKind::MessageBox && t.Click(buttonId),
            "answer a message box with button " + std::to_string(buttonId));
  });
}

ScriptedUser& ScriptedUser::Close() {
  return Then([](UserTurn& t) { t.Close(); });
}

ScriptedUser& ScriptedUser::Wait(uint32_t milliseconds) {
  return Then([milliseconds](UserTurn& t) { t.Wait(milliseconds); });
}

size_t ScriptedUser::Remaining() const { return steps_->queue.size(); }

// Each call of the returned script uses one step per turn and returns false once the queue is
// empty, which OfferTurn reports as Nothing. The step is taken off the queue before it runs, so a
// step that appends more steps never runs itself twice.
UserScript ScriptedUser::Script() const {
  std::shared_ptr<Steps> steps = steps_;
  return [steps](UserTurn& turn) {
    if (steps->queue.empty()) return false;
    Step step = std::move(steps->queue.front());
    steps->queue.pop_front();
    step(turn);
    return true;
  };
}

// ---- problems and reset -------------------------------------------------------------------

std::vector<std::string> UiProblems() { return Ui().problems; }

void ClearUiProblems() { Ui().problems.clear(); }

void ResetUi() {
  // The script goes first, so no step runs during the window destruction below.
  ResetScript();
  UiState& ui = Ui();
  for (HWND top : TopLevelWindows())
    if (Find(top) != nullptr) DestroyWindow(top);
  // Queues and timers are cleared after the windows, since destruction can still post messages.
  ui.queue.clear();
  ui.quitPosted = false;
  ui.quitCode = 0;
  ui.timers.clear();
  ui.hooks.clear();
  for (BYTE& k : ui.keys) k = 0;
  ui.cursor = nullptr;
  ui.cursorPos = POINT{};
  ui.focus = ui.active = ui.capture = nullptr;
  ui.boxes.clear();
  ui.beeps.clear();
  ui.problems.clear();
  ui.lastActivity = 0;
  DestroyAllMenus();
  ResetClock();
  qvgdi::ResetGdi();
}

}  // namespace qvwin
