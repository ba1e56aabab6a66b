// Sending and posting, the queue, the message pump and the default window procedure.
#include <algorithm>

#include "ui_internal.h"

namespace qvui {
namespace {

// Idle message loops stop letting time pass for timers alone after this long without
// any other message: nothing else can happen then.
constexpr uint64_t kIdleLimitMs = 60ull * 60 * 1000;

struct SendDepth {
  // Counts how deeply calls into window procedures are nested; the count is restored however the
  // procedure returns.
  SendDepth() { ++Ui().sendDepth; }
  ~SendDepth() { --Ui().sendDepth; }
};

bool WindowMatches(HWND filter, HWND hwnd) {
  if (filter == nullptr) return true;
  // A filter of -1 matches only thread messages, which have no window.
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return hwnd == nullptr;
  // Any other filter also matches the filter window's descendants.
  return hwnd == filter || IsChild(filter, hwnd);
}

// A range of 0 to 0 accepts every message.
bool InRange(UINT first, UINT last, UINT msg) { return (first == 0 && last == 0) || (msg >= first && msg <= last); }

HWND FindPaintWindow(HWND root, HWND filter) {
  Window* w = Find(root);
  // An invisible window hides its whole subtree from painting.
  if (w == nullptr || (w->style & WS_VISIBLE) == 0) return nullptr;
  // The desktop itself is never painted this way, but its children are still searched, parents
  // before children.
  if (w->updatePending && root != Ui().desktop && WindowMatches(filter, root)) return root;
  for (HWND child : w->children) {
    HWND found = FindPaintWindow(child, filter);
    if (found != nullptr) return found;
  }
  return nullptr;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wp;
  m.lParam = lp;
  m.time = GetTickCount();
  m.pt = Ui().cursorPos;
  return m;
}

char CharOfKey(UINT vk, bool shift, bool control) {
  if (vk >= 'A' && vk <= 'Z') {
    // Control with a letter gives a control code, such as Ctrl+C giving 3. Otherwise Shift chooses
    // the uppercase letter.
    if (control) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  }
  // Digits ignore Shift here.
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 0x1B;
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    default:
      return 0;
  }
}

}  // namespace

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  SendDepth depth;
  // A window with no procedure falls back to DefWindowProcA.
  return proc != nullptr ? proc(hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

void Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { Ui().queue.push_back(MakeMsg(hwnd, msg, wp, lp)); }

void NoteProblem(std::string text) { Ui().problems.push_back(std::move(text)); }

void ForgetWindowMessages(HWND hwnd) {
  auto& q = Ui().queue;
  // Erase-remove drops every queued message for the window and keeps the order of the rest.
  q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), q.end());
}

bool TakeMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
  UiState& ui = Ui();
  // Queued messages come first in posting order, then the quit, then paint, then timers. Only
  // queued messages set the message time.
  for (auto it = ui.queue.begin(); it != ui.queue.end(); ++it) {
    if (!WindowMatches(filter, it->hwnd) || !InRange(first, last, it->message)) continue;
    *msg = *it;
    if (remove) {
      ui.queue.erase(it);
      // Key state is noted only when the message is actually removed, so peeking does not count a
      // key twice.
      NoteKeyMessage(*msg);
    }
    ui.messageTime = static_cast<LONG>(msg->time);
    ui.lastActivity = Now();
    return true;
  }
  // The quit is kept as a flag rather than queued, so only an unfiltered call sees it, and only
  // after every queued message.
  if (ui.quitPosted && (filter == nullptr) && InRange(first, last, WM_QUIT)) {
    *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(ui.quitCode), 0);
    if (remove) ui.quitPosted = false;
    return true;
  }
  if (InRange(first, last, WM_PAINT)) {
    for (HWND top : TopLevelWindows()) {
      HWND h = FindPaintWindow(top, filter);
      if (h != nullptr) {
        *msg = MakeMsg(h, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  if (InRange(first, last, WM_TIMER)) {
    uint64_t now = Now();
    Timer* best = nullptr;
    for (Timer& t : ui.timers) {
      if (t.due > now || !WindowMatches(filter, t.window)) continue;
      // The earliest due timer wins, and on equal due times the one with the lower serial wins.
      if (best == nullptr || t.due < best->due || (t.due == best->due && t.serial < best->serial)) best = &t;
    }
    if (best != nullptr) {
      *msg = MakeMsg(best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
      // The next due time counts from now, not from the old due time, so a late timer does not
      // fire again to catch up.
      if (remove) best->due = now + best->elapse;
      return true;
    }
  }
  return false;
}

}  // namespace qvui

using namespace qvui;

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevelWindows()) {
      Window* w = Find(h);
      // Each window is looked up again before its call, since an earlier procedure may have
      // destroyed it.
      if (w != nullptr) CallProc(w->proc, h, msg, wp, lp);
    }
    return TRUE;
  }
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  return CallProc(w->proc, hwnd, msg, wp, lp);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevelWindows()) Post(h, msg, wp, lp);
    return TRUE;
  }
  // A null window posts a thread message.
  if (!NullOrWindow(hwnd)) return FALSE;
  Post(hwnd, msg, wp, lp);
  return TRUE;
}

void WINAPI PostQuitMessage(int code) {
  UiState& ui = Ui();
  ui.quitPosted = true;
  // A second call before the quit is taken only replaces the exit code.
  ui.quitCode = code;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  if (msg == nullptr) return FALSE;
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && Find(hwnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TakeMessage(msg, hwnd, first, last, (flags & PM_REMOVE) != 0);
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (msg == nullptr) return -1;
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && Find(hwnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  UiState& ui = Ui();
  int round = 0;
  for (;;) {
    // Returns 0 for WM_QUIT and nonzero for any other message.
    if (TakeMessage(msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
    uint64_t waitUntil = 0;
    // An Acted result retries at once. A Waited result moves the clock to the earlier of its
    // deadline and the next timer. Otherwise only timers can wake the loop.
    TurnOutcome outcome = OfferTurn(qvwin::WaitKind::Loop, ui.active, ++round, nullptr, &waitUntil);
    if (outcome == TurnOutcome::Acted) {
      ui.lastActivity = Now();
      continue;
    }
    uint64_t due = 0;
    bool timer = NextTimerDue(&due);
    if (outcome == TurnOutcome::Waited) {
      AdvanceTo(timer && due < waitUntil ? due : waitUntil);
      continue;
    }
    // With lastActivity at 0 and a timer due at 3,600,001 ms, the gap is past the hour, so the
    // loop gives up. std::min keeps the subtraction from wrapping when the timer is due before the
    // last activity.
    if (timer && due - std::min(due, ui.lastActivity) <= kIdleLimitMs) {
      AdvanceTo(due);
      continue;
    }
    NoteProblem("a message loop waited with nothing that could ever come");
    *msg = MSG{};
    msg->message = WM_QUIT;
    return FALSE;
  }
}

BOOL WINAPI WaitMessage() {
  MSG msg;
  UiState& ui = Ui();
  // Peeks without removing; failing that, time jumps to the next timer so that GetMessageA will
  // find it.
  if (TakeMessage(&msg, nullptr, 0, 0, false)) return TRUE;
  uint64_t due = 0;
  if (NextTimerDue(&due)) {
    AdvanceTo(due);
    return TRUE;
  }
  (void)ui;
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Control affects only WM_KEYDOWN, so Alt with a letter yields the letter itself.
  char ch = CharOfKey(static_cast<UINT>(msg->wParam), shift, control && msg->message == WM_KEYDOWN);
  if (ch == 0) return FALSE;
  // System characters are always lowercase: Alt+Shift+F gives 'f'.
  if (msg->message == WM_SYSKEYDOWN && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  MSG chmsg = *msg;
  chmsg.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  chmsg.wParam = static_cast<unsigned char>(ch);
  // Pushed to the front, so the character is taken before anything else already queued.
  Ui().queue.push_front(chmsg);  // the character comes next
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer with a procedure calls that procedure, passing the tick count, instead of the window
  // procedure. It runs only if a timer still matches window, id and procedure; otherwise the
  // message is dropped.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    for (const Timer& t : Ui().timers) {
      if (t.window == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
      }
    }
    return 0;
  }
  // Thread messages have no window to dispatch to.
  if (msg->hwnd == nullptr) return 0;
  Window* w = FindOrFail(msg->hwnd);
  if (w == nullptr) return 0;
  return CallProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Unlike CallProc, a null procedure does not fall back to DefWindowProcA.
  if (proc == nullptr) return 0;
  return CallProc(proc, hwnd, msg, wp, lp);
}

LONG WINAPI GetMessageTime() { return Ui().messageTime; }

// Always FALSE, even inside a call made by SendMessageA.
BOOL WINAPI InSendMessage() { return FALSE; }

// ---- the default window procedure ---------------------------------------------------------

namespace {

LRESULT ColorFor(HDC hdc, int text, int back) {
  SetTextColor(hdc, GetSysColor(text));
  SetBkColor(hdc, GetSysColor(back));
  // The returned brush paints the control's background in the same system color as the text
  // background.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

bool IsChildWindow(const Window* w) { return w != nullptr && (w->style & WS_CHILD) != 0 && w->parent != nullptr; }

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // A name given as an integer resource is not text, so it is not copied.
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = TextOf(reinterpret_cast<LPCSTR>(lp));
      return TRUE;
    case WM_GETTEXT:
      // wp is the buffer size in characters and lp the buffer.
      return CopyOut(w->text, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The update is cleared even though nothing is drawn, so the window stops drawing paint
      // messages.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      if (brush == nullptr) return 0;
      uintptr_t value = reinterpret_cast<uintptr_t>(brush);
      // Values 1 to 31 are system color indices plus 1, as class backgrounds often give them; for
      // example, COLOR_WINDOW + 1 = 6 uses GetSysColorBrush(5).
      if (value >= 1 && value <= 31) brush = GetSysColorBrush(static_cast<int>(value - 1));
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      return 1;
    }
    case WM_SETCURSOR: {
      // The parent decides first. The window is looked up again because the parent's handler may
      // have destroyed it.
      if (IsChildWindow(w) && SendMessageA(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      if ((w = Find(hwnd)) != nullptr && LOWORD(lp) == HTCLIENT && w->cls->cursor != nullptr) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, and then focus is left where it is.
      if (LOWORD(wp) != WA_INACTIVE && HIWORD(wp) == 0) {
        HWND focus = GetFocus();
        // Focus moves to the window only if it is not already in the window or one of its
        // descendants.
        if (focus == nullptr || (focus != hwnd && !IsChild(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if (IsChildWindow(w)) {
        // A nonzero answer from the parent decides for the child.
        LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r != 0) return r;
      }
      return 1;  // MA_ACTIVATE
    case WM_NCACTIVATE:
      return TRUE;
    case WM_NCHITTEST: {
      // The coordinates are signed 16-bit, so points left of or above the primary screen come out
      // negative.
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      RECT wr = WindowRectOnScreen(*w);
      if (!PtInRect(&wr, pt)) return HTNOWHERE;
      if (int bar = ScrollBarHit(*w, pt)) return bar;
      ScreenToClient(hwnd, &pt);
      RECT client = ClientRectOf(*w);
      // Any nonclient point that is not a scroll bar counts as caption.
      return PtInRect(&client, pt) ? HTCLIENT : HTCAPTION;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (pos == nullptr) return 0;
      RECT client = ClientRectOf(*w);
      if ((pos->flags & SWP_NOSIZE) == 0)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
      // The window is looked up again because the WM_SIZE handler may have destroyed it.
      if ((pos->flags & SWP_NOMOVE) == 0 && (w = Find(hwnd)) != nullptr) {
        POINT origin = ClientOriginOnScreen(*w);
        // WM_MOVE reports the client origin relative to the parent's client area, or on screen for
        // a top-level window.
        if (w->parent != nullptr) ScreenToClient(w->parent, &origin);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      if (wp == HTVSCROLL || wp == HTHSCROLL)
        PressScrollBar(hwnd, static_cast<int>(wp),
                       POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
      return 0;
    case WM_SYSCOMMAND:
      // The low 4 bits of a system command belong to the system, so they are masked off before
      // comparing.
      switch (wp & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_SHOWMAXIMIZED);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_RBUTTONUP: {
      // The context menu is asked for where the button came up, in screen coordinates.
      POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))),
               static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)))};
      ClientToScreen(hwnd, &at);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                   MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Both messages bubble up one parent at a time. WM_HELP always reports itself handled.
      if (IsChildWindow(w)) SendMessageA(w->parent, msg, msg == WM_CONTEXTMENU ? wp : 0, lp);
      return msg == WM_HELP ? TRUE : 0;
    case WM_KEYDOWN:
      if (wp == VK_F1) {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        // A top-level window reports control id 0.
        info.iCtrlId = IsChildWindow(w) ? static_cast<int>(w->id) : 0;
        info.hItemHandle = hwnd;
        info.dwContextId = w->helpId;
        info.MousePos = Ui().cursorPos;
        SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window even when pressed in a child.
      if (wp == VK_F4) SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ColorFor(reinterpret_cast<HDC>(wp), COLOR_WINDOWTEXT, COLOR_WINDOW);
    case WM_CTLCOLORSCROLLBAR:
      return ColorFor(reinterpret_cast<HDC>(wp), COLOR_WINDOWTEXT, COLOR_SCROLLBAR);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return ColorFor(reinterpret_cast<HDC>(wp), COLOR_WINDOWTEXT, COLOR_3DFACE);
    case WM_CANCELMODE:
      // Capture is released only if this window holds it.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->icon);
    case WM_SETICON: {
      // Kept beside the window's properties under names GetProp never sees ("\x01").
      HANDLE& slot = w->props[wp == ICON_BIG ? "\x01icon-big" : "\x01icon-small"];
      HANDLE old = slot;
      slot = reinterpret_cast<HANDLE>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      auto it = w->props.find(wp == ICON_BIG ? "\x01icon-big" : "\x01icon-small");
      // An icon never set gives 0.
      return it != w->props.end() ? reinterpret_cast<LRESULT>(it->second) : 0;
    }
    default:
      return 0;
  }
}
