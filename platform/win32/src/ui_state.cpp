// Enabled and visible state, focus, activation and capture.
#include "ui_internal.h"

namespace qvui {
namespace {

// A null handle is never inside; the root itself counts.
bool Inside(HWND root, HWND hwnd) { return hwnd != nullptr && (hwnd == root || IsChild(root, hwnd)); }

// The high word is 1 for a minimised window, as WM_ACTIVATE's wParam expects.
WPARAM ActivateParam(WORD state, HWND hwnd) {
  Window* w = Find(hwnd);
  bool minimised = w != nullptr && (w->style & WS_MINIMIZE) != 0;
  return MAKEWPARAM(state, minimised ? 1 : 0);
}

// Only a visible, enabled, top-level, non-child window that is not being destroyed (and is not the
// desktop) can take activation.
bool Activatable(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && w->parent == nullptr && (w->style & WS_CHILD) == 0 && hwnd != Ui().desktop &&
         (w->style & WS_VISIBLE) != 0 && (w->style & WS_DISABLED) == 0 && !w->destroying;
}

}  // namespace

// Prefers the leaving window's owner. Otherwise it takes the first activatable window in
// TopLevelWindows order, skipping the leaving window and windows it owns. If none qualifies and
// the leaving window was active, it is deactivated with no successor and loses any focus inside
// it.
void ActivateAfterLoss(HWND leaving) {
  UiState& ui = Ui();
  Window* w = Find(leaving);
  HWND next = nullptr;
  if (w != nullptr && Activatable(w->owner)) next = w->owner;
  if (next == nullptr) {
    for (HWND h : TopLevelWindows()) {
      if (h == leaving) continue;
      Window* o = Find(h);
      if (o != nullptr && o->owner == leaving) continue;
      if (Activatable(h)) {
        next = h;
        break;
      }
    }
  }
  if (next != nullptr) {
    SetActiveWindow(next);
  } else if (ui.active == leaving) {
    ui.active = nullptr;
    // Same order as SetActiveWindow: WM_NCACTIVATE before WM_ACTIVATE.
    SendMessageA(leaving, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(leaving, WM_ACTIVATE, ActivateParam(WA_INACTIVE, leaving), 0);
    if (ui.focus != nullptr && Inside(leaving, ui.focus)) SetFocus(nullptr);
  }
}

}  // namespace qvui

using namespace qvui;

// Returns whether the window was disabled before. Enabling an enabled window, or disabling a
// disabled one, sends nothing.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  UiState& ui = Ui();
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
    SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    InvalidateWhole(hwnd, true, false);
  } else if (!enable && !wasDisabled) {
    // WM_CANCELMODE comes first so the window can end any mode; it may be destroyed meanwhile,
    // hence the lookup again.
    SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
    if ((w = Find(hwnd)) == nullptr) return FALSE;
    w->style |= WS_DISABLED;
    // Focus and capture inside the window are dropped before WM_ENABLE FALSE, so its handler sees
    // them gone.
    if (Inside(hwnd, ui.focus)) SetFocus(nullptr);
    if (Inside(hwnd, ui.capture)) ReleaseCapture();
    SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    InvalidateWhole(hwnd, true, false);
  }
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0;
}

// Returns whether the window was visible before; the desktop is refused.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  UiState& ui = Ui();
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == ui.desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (cmd == SW_HIDE) {
    if (!wasVisible) return FALSE;
    // WM_SHOWWINDOW FALSE arrives while the window is still visible; if it destroys itself, the
    // hide counts as done.
    SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if ((w = Find(hwnd)) == nullptr) return TRUE;
    w->style &= ~WS_VISIBLE;
    // A hidden active top-level window hands activation on; the parent is repainted over a hidden
    // child's area.
    if (w->parent == nullptr && ui.active == hwnd) ActivateAfterLoss(hwnd);
    if (w->parent != nullptr) InvalidateWhole(w->parent, true, false);
    return TRUE;
  }
  // Minimise and maximise bits change even for an already visible window.
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      w->style = (w->style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
      break;
    case SW_SHOWMAXIMIZED:
      w->style = (w->style | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
      break;
    default:
      break;
  }
  if (!wasVisible) {
    // WM_SHOWWINDOW TRUE arrives before the visible bit is set; destruction during it returns
    // FALSE.
    SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((w = Find(hwnd)) == nullptr) return FALSE;
    w->style |= WS_VISIBLE;
    InvalidateWhole(hwnd, true, true);
  }
  // SW_SHOWNA, SW_SHOWNOACTIVATE, SW_MINIMIZE and SW_SHOWMINNOACTIVE never activate.
  bool activates = cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
                   cmd == SW_SHOWDEFAULT || cmd == SW_SHOWMINIMIZED;
  if (activates && w->parent == nullptr && (w->style & (WS_DISABLED | WS_CHILD)) == 0) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) { return ReallyVisible(hwnd); }

// Returns the previous focus, or null for a bad handle. Focusing the focused window sends nothing.
HWND WINAPI SetFocus(HWND hwnd) {
  UiState& ui = Ui();
  HWND old = ui.focus;
  if (hwnd == nullptr) {
    if (old != nullptr) {
      ui.focus = nullptr;
      // ui.focus is cleared first, so the WM_KILLFOCUS handler already sees no focus.
      SendMessageA(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  if (Find(hwnd) == nullptr || hwnd == ui.desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND top = TopLevelOf(hwnd);
  // Focusing inside an inactive top-level window activates it first. Activation may move focus, so
  // `old` is read again afterwards.
  if (ui.active != top && (Find(top)->style & WS_CHILD) == 0) {
    SetActiveWindow(top);
    if (Find(hwnd) == nullptr) return nullptr;
    old = ui.focus;
  }
  if (old == hwnd) return old;
  // WM_KILLFOCUS is sent while ui.focus still names the old window.
  if (old != nullptr && Find(old) != nullptr) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (Find(hwnd) == nullptr) return nullptr;
  ui.focus = hwnd;
  SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Find(old) != nullptr ? old : nullptr), 0);
  return old;
}

HWND WINAPI GetFocus() { return Ui().focus; }

HWND WINAPI GetActiveWindow() { return Ui().active; }

// Resolves any window to its top-level window; null deactivates and clears focus. The old window
// hears WM_NCACTIVATE FALSE, then WM_ACTIVATE inactive; only after that does the new one become
// active.
HWND WINAPI SetActiveWindow(HWND hwnd) {
  UiState& ui = Ui();
  if (hwnd != nullptr) {
    if (Find(hwnd) == nullptr || hwnd == ui.desktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    hwnd = TopLevelOf(hwnd);
    // A child of the desktop (a drop-down's list) is never activated.
    if (Find(hwnd)->style & WS_CHILD) return ui.active;
  }
  HWND old = ui.active;
  if (old == hwnd) return old;
  if (old != nullptr && Find(old) != nullptr) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), reinterpret_cast<LPARAM>(hwnd));
  }
  // Covers a null target and a target destroyed by the old window's handlers.
  if (hwnd == nullptr || Find(hwnd) == nullptr) {
    ui.active = nullptr;
    if (ui.focus != nullptr) SetFocus(nullptr);
    return old;
  }
  ui.active = hwnd;
  // On a palette display the window may realize its palette before it is activated.
  if (qvwin::Display().bitsPerPixel <= 8) SendMessageA(hwnd, WM_QUERYNEWPALETTE, 0, 0);
  if (Find(hwnd) == nullptr) {  // destroyed while it answered
    if (ui.active == hwnd) ui.active = nullptr;
    return Find(old) != nullptr ? old : nullptr;
  }
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd),
               reinterpret_cast<LPARAM>(Find(old) != nullptr ? old : nullptr));
  return Find(old) != nullptr ? old : nullptr;
}

// Foreground and active window are the same here.
HWND WINAPI GetForegroundWindow() { return Ui().active; }

// Succeeds for any existing window, even one SetActiveWindow declines.
BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (Find(hwnd) == nullptr) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

// An unknown window leaves capture as it was. The old holder hears WM_CAPTURECHANGED after capture
// has moved, with the new holder in lParam.
HWND WINAPI SetCapture(HWND hwnd) {
  UiState& ui = Ui();
  HWND old = ui.capture;
  if (Find(hwnd) == nullptr) return old;
  ui.capture = hwnd;
  if (old != nullptr && old != hwnd && Find(old) != nullptr)
    SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

// Clears capture before notifying, and succeeds even when nothing was captured.
BOOL WINAPI ReleaseCapture() {
  UiState& ui = Ui();
  HWND old = ui.capture;
  ui.capture = nullptr;
  if (old != nullptr && Find(old) != nullptr) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture() { return Ui().capture; }
