// Update regions (kept as rectangles), WM_PAINT and the window device contexts.
#include "ui_internal.h"

namespace qvui {
namespace {

// A null rect means the whole client area; any other rect is first clipped to the client area. A
// rect outside the client area adds nothing, not even the erase flag. Pending updates grow to
// their bounding rectangle: (0,0,10,10) plus (20,20,30,30) gives (0,0,30,30).
void AddUpdate(Window& w, const RECT* rect, bool erase) {
  RECT client = ClientRectOf(w);
  RECT r = client;
  if (rect != nullptr && !IntersectRect(&r, rect, &client)) return;
  if (w.updatePending) {
    RECT u;
    UnionRect(&u, &w.update, &r);
    w.update = u;
  } else {
    w.update = r;
    w.updatePending = true;
  }
  if (erase) w.erasePending = true;
}

}  // namespace

void InvalidateWhole(HWND hwnd, bool erase, bool children) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  AddUpdate(*w, nullptr, erase);
  if (children)
    for (HWND child : w->children) InvalidateWhole(child, erase, true);
}

// The item is always drawn whole and is sent only to the parent, so a control without a parent
// gets no WM_DRAWITEM.
void SendDrawItem(HWND control, const Window& w, UINT controlType, UINT itemState, HDC hdc, const RECT& rect) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = controlType;
  dis.CtlID = static_cast<UINT>(w.id);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = itemState;
  dis.hwndItem = control;
  dis.hDC = hdc;
  dis.rcItem = rect;
  if (w.parent != nullptr) SendMessageA(w.parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

}  // namespace qvui

using namespace qvui;

// A null window invalidates every top-level window and all of its descendants.
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == nullptr) {
    for (HWND top : TopLevelWindows()) InvalidateWhole(top, erase != FALSE, true);
    return TRUE;
  }
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  AddUpdate(*w, rect, erase != FALSE);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  if (!w->updatePending) return TRUE;
  RECT covered;
  // The update is cleared only when rect contains all of it, that is, when their union equals
  // rect. With an update of (0,0,50,50), validating (0,0,100,100) clears it, but (0,0,10,10)
  // leaves it untouched.
  bool all = rect == nullptr || (UnionRect(&covered, rect, &w->update) && EqualRect(&covered, rect));
  if (all) {
    w->updatePending = false;
    w->erasePending = false;
    SetRectEmpty(&w->update);
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (rect != nullptr) {
    if (w->updatePending)
      *rect = w->update;
    else
      SetRectEmpty(rect);
  }
  // The window is looked up again after each send because the erase handler may destroy it; a zero
  // answer leaves the erase pending.
  if (w->updatePending && erase && w->erasePending) {
    HDC hdc = GetDC(hwnd);
    if (!SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0)) {
      if ((w = Find(hwnd)) != nullptr) w->erasePending = true;
    } else if ((w = Find(hwnd)) != nullptr) {
      w->erasePending = false;
    }
    ReleaseDC(hwnd, hdc);
  }
  return (w = Find(hwnd)) != nullptr && w->updatePending;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  // WM_PAINT is sent directly, and only when an update is pending and the window is actually
  // visible.
  if (w->updatePending && ReallyVisible(hwnd)) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (hwnd == nullptr) hwnd = GetDesktopWindow();
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  RECT box;
  // A region is reduced to its bounding box.
  if (region != nullptr && GetRgnBox(region, &box) != RGN_ERROR) rect = &box;
  std::vector<HWND> targets{hwnd};
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> below = DescendantsOf(hwnd);
    targets.insert(targets.end(), below.begin(), below.end());
  }
  for (HWND h : targets) {
    Window* t = Find(h);
    if (t == nullptr) continue;
    // The rectangle applies only to hwnd itself; each descendant is invalidated or validated over
    // its whole client area.
    const RECT* r = h == hwnd ? rect : nullptr;
    if (flags & RDW_INVALIDATE) AddUpdate(*t, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(h, r);
  }
  // Either flag paints at once; a target without a pending update sends nothing.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    for (HWND h : targets) UpdateWindow(h);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = Find(hwnd);
  if (w == nullptr || ps == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  *ps = PAINTSTRUCT{};
  HDC hdc = qvgdi::AcquireWindowDC(hwnd, false);
  ps->hdc = hdc;
  if (w->updatePending) ps->rcPaint = w->update;
  bool erase = w->erasePending;
  // The update is cleared before WM_ERASEBKGND is sent, so anything the erase handler invalidates
  // stays pending for the next paint.
  w->updatePending = false;
  w->erasePending = false;
  SetRectEmpty(&w->update);
  ps->fErase = FALSE;
  // fErase is TRUE when the handler answered zero, meaning the background is still to be erased.
  if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
  return hdc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps == nullptr) return FALSE;
  qvgdi::ReleaseWindowDC(ps->hdc);
  return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
  if (!NullOrWindow(hwnd)) return nullptr;
  return qvgdi::AcquireWindowDC(hwnd, false);
}

HDC WINAPI GetWindowDC(HWND hwnd) {
  if (!NullOrWindow(hwnd)) return nullptr;
  return qvgdi::AcquireWindowDC(hwnd, true);
}

int WINAPI ReleaseDC(HWND, HDC hdc) { return qvgdi::ReleaseWindowDC(hdc) ? 1 : 0; }

HWND WINAPI WindowFromDC(HDC hdc) { return qvgdi::WindowOfDC(hdc); }

// Only checks the handle; there is nothing to redraw.
BOOL WINAPI DrawMenuBar(HWND hwnd) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  return TRUE;
}
