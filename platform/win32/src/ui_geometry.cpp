// Window rectangles, the non-client frame, moving and sizing, coordinate mapping and
// the rectangle helpers.
#include <algorithm>

#include "ui_internal.h"

namespace qvui {

// The frame width is picked by priority (a thick frame over a dialog frame over a plain border)
// and used on all four sides; the client and static edges then add to it. For example, if
// SM_CXFRAME is 4 and SM_CYCAPTION is 19, a captioned thick-frame window gets left, right and
// bottom 4 and top 23.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  int border = 0;
  if (style & WS_THICKFRAME)
    border = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    border = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
  RECT r{border, border, border, border};
  // WS_CAPTION is two bits, so a lone WS_BORDER or WS_DLGFRAME adds no caption; a tool window
  // takes the small caption height.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (hasMenu) r.top += GetSystemMetrics(SM_CYMENU);
  // The scroll bars are taken out of the client area, on the right and at the bottom.
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

namespace {

bool IsDesktop(const Window& w) { return w.handle == Ui().desktop; }

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The desktop has no frame, and a menu bar is counted only for a window without WS_CHILD that
// holds a menu handle.
RECT InsetsOf(const Window& w) {
  if (IsDesktop(w)) return RECT{0, 0, 0, 0};
  return NonClientInsets(w.style, w.exStyle, (w.style & WS_CHILD) == 0 && w.menu != nullptr);
}

// Top-level windows keep their rectangle in screen coordinates, so their offset is (0, 0); the
// same holds for a parent handle that names no window. Through ClientOriginOnScreen and
// WindowRectOnScreen this climbs the whole parent chain.
POINT ParentClientOrigin(const Window& w) {
  if (w.parent == nullptr) return POINT{0, 0};
  Window* p = Find(w.parent);
  return p != nullptr ? ClientOriginOnScreen(*p) : POINT{0, 0};
}

}  // namespace

// A 200x100 window with insets (4, 23, 4, 4) has a 192x73 client area; a frame larger than the
// window gives 0, never a negative size.
RECT ClientRectOf(const Window& w) {
  if (IsDesktop(w)) return ScreenRect();
  RECT in = InsetsOf(w);
  LONG width = w.rect.right - w.rect.left - in.left - in.right;
  LONG height = w.rect.bottom - w.rect.top - in.top - in.bottom;
  return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

// The stored rectangle is relative to the parent's client area, so it is shifted by that area's
// screen origin.
RECT WindowRectOnScreen(const Window& w) {
  if (IsDesktop(w)) return ScreenRect();
  POINT o = ParentClientOrigin(w);
  return RECT{w.rect.left + o.x, w.rect.top + o.y, w.rect.right + o.x, w.rect.bottom + o.y};
}

// The window's screen top-left plus its left and top frame thickness.
POINT ClientOriginOnScreen(const Window& w) {
  if (IsDesktop(w)) return POINT{0, 0};
  RECT r = WindowRectOnScreen(w);
  RECT in = InsetsOf(w);
  return POINT{r.left + in.left, r.top + in.top};
}

}  // namespace qvui

using namespace qvui;

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  // A null output pointer also reports ERROR_INVALID_WINDOW_HANDLE.
  if (w == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ClientRectOf(*w);
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = WindowRectOnScreen(*w);
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  UiState& ui = Ui();
  Window* w = Find(hwnd);
  // The desktop cannot be moved or reordered.
  if (w == nullptr || hwnd == ui.desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
  // SWP_NOMOVE and SWP_NOSIZE are filled in with the current values, so the WM_WINDOWPOSCHANGING
  // handler sees the real position and size.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  pos.cx = std::max(pos.cx, 0);
  pos.cy = std::max(pos.cy, 0);
  // The handler may rewrite pos, its flags and its insert-after handle included, so everything
  // below reads pos and not the arguments.
  SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have destroyed the window, which would leave the old pointer dangling.
  if ((w = Find(hwnd)) == nullptr) return FALSE;

  // Kept to decide below whether the move or resize needs a repaint.
  RECT old = w->rect;
  w->rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  if ((pos.flags & SWP_NOZORDER) == 0) {
    // The window is removed first so that it appears once after reinsertion; top-level windows are
    // ordered among the desktop's children.
    auto& siblings = Find(w->parent != nullptr ? w->parent : ui.desktop)->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    if (pos.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    // HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all put the window first, HWND_BOTTOM puts it
    // last, and any other handle puts it right after that sibling, or first when it is no sibling.
    auto it = siblings.begin();
    if (pos.hwndInsertAfter == HWND_BOTTOM) {
      it = siblings.end();
    } else if (pos.hwndInsertAfter != HWND_TOP && pos.hwndInsertAfter != HWND_TOPMOST &&
               pos.hwndInsertAfter != HWND_NOTOPMOST) {
      auto at = std::find(siblings.begin(), siblings.end(), pos.hwndInsertAfter);
      if (at != siblings.end()) it = at + 1;
    }
    siblings.insert(it, hwnd);
  }
  if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  // Hiding the active top-level window hands activation on before WM_WINDOWPOSCHANGED is sent.
  if (pos.flags & SWP_HIDEWINDOW) {
    w->style &= ~WS_VISIBLE;
    if (w->parent == nullptr && ui.active == hwnd) ActivateAfterLoss(hwnd);
  }
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // A window destroyed by the WM_WINDOWPOSCHANGED handler still counts as a successful call.
  if ((w = Find(hwnd)) == nullptr) return TRUE;
  bool changed = old.left != w->rect.left || old.top != w->rect.top || old.right != w->rect.right ||
                 old.bottom != w->rect.bottom;
  // Only a changed rectangle, a show or a frame change repaints, and then the whole window and its
  // children are invalidated and erased, unless SWP_NOREDRAW is set.
  if ((pos.flags & SWP_NOREDRAW) == 0 && (changed || (pos.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED))))
    InvalidateWhole(hwnd, true, true);
  // Only a visible top-level window that is not being hidden is activated.
  if ((pos.flags & SWP_NOACTIVATE) == 0 && w->parent == nullptr && (w->style & WS_VISIBLE) &&
      (pos.flags & SWP_HIDEWINDOW) == 0)
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  // Z-order and activation are never touched; repaint FALSE becomes SWP_NOREDRAW.
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// With SWP_NOACTIVATE absent, a visible top-level window is activated as well as raised.
BOOL WINAPI BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
  Window* w = Find(hwnd);
  if (w == nullptr || pt == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // For a client origin at (100, 50), the screen point (130, 70) becomes (30, 20); ClientToScreen
  // does the reverse.
  POINT o = ClientOriginOnScreen(*w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
  Window* w = Find(hwnd);
  if (w == nullptr || pt == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT o = ClientOriginOnScreen(*w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

// A null handle stands for the screen, whose origin is (0, 0). From a client origin of (100, 50)
// to one of (30, 20), each point moves by (70, 30).
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from != nullptr) {
    Window* w = FindOrFail(from);
    if (w == nullptr) return 0;
    a = ClientOriginOnScreen(*w);
  }
  if (to != nullptr) {
    Window* w = FindOrFail(to);
    if (w == nullptr) return 0;
    b = ClientOriginOnScreen(*w);
  }
  LONG dx = a.x - b.x, dy = a.y - b.y;
  // With null points nothing is moved, but the offset is still answered.
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The offset is packed as 16-bit halves, dx low and dy high, so offsets beyond 16 bits are cut.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Grows a client rectangle by the same insets ClientRectOf subtracts: (0, 0, 200, 100) with insets
// (4, 23, 4, 4) becomes (-4, -23, 204, 104).
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  RECT in = NonClientInsets(style, exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL WINAPI IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && (w->style & WS_MINIMIZE) != 0;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && (w->style & WS_MAXIMIZE) != 0;
}

namespace {

// Children are searched top first; the first visible one whose window rectangle, frame included,
// holds the point wins. A disabled one ends the search at its parent, and null means no child held
// the point.
HWND DeepestAt(HWND parent, POINT screen) {
  for (HWND child : ChildrenOf(parent)) {
    Window* c = Find(child);
    if (c == nullptr || (c->style & WS_VISIBLE) == 0) continue;
    RECT r = WindowRectOnScreen(*c);
    if (!PtInRect(&r, screen)) continue;
    if (c->style & WS_DISABLED) return parent;
    HWND deeper = DeepestAt(child, screen);
    return deeper != nullptr ? deeper : child;
  }
  return nullptr;
}

}  // namespace

HWND WINAPI WindowFromPoint(POINT pt) {
  // The first visible top-level window in z-order that holds the point, then its deepest enabled
  // child under it.
  for (HWND top : TopLevelWindows()) {
    Window* w = Find(top);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0) continue;
    RECT r = WindowRectOnScreen(*w);
    if (!PtInRect(&r, pt)) continue;
    HWND deeper = DeepestAt(top, pt);
    return deeper != nullptr ? deeper : top;
  }
  return nullptr;
}

// pt is in the parent's client coordinates and a point outside that area gives null. Hidden and
// disabled children still match; the topmost one holding the point wins, else the parent.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = Find(parent);
  if (p == nullptr) return nullptr;
  RECT client = ClientRectOf(*p);
  if (!PtInRect(&client, pt)) return nullptr;
  POINT o = ClientOriginOnScreen(*p);
  POINT screen{pt.x + o.x, pt.y + o.y};
  for (HWND child : ChildrenOf(parent)) {
    Window* c = Find(child);
    if (c == nullptr) continue;
    RECT r = WindowRectOnScreen(*c);
    if (PtInRect(&r, screen)) return child;
  }
  return parent;
}

// ---- rectangles ----------------------------------------------------------------------

BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (r == nullptr) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
  if (dst == nullptr || src == nullptr) return FALSE;
  *dst = *src;
  return TRUE;
}

// Negative amounts shrink: dx of -4 moves left right by 4 and right left by 4.
BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

// A null rectangle, or zero or negative width or height, counts as empty.
BOOL WINAPI IsRectEmpty(const RECT* r) { return r == nullptr || r->right <= r->left || r->bottom <= r->top; }

BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // For (0, 0, 10, 10) and (10, 0, 20, 10) the overlap has zero width, so dst is emptied and FALSE
  // answered.
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Empty inputs are ignored rather than stretching the union to take them in.
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (IsRectEmpty(a)) {
    *dst = *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

BOOL WINAPI PtInRect(const RECT* r, POINT pt) {
  // Right and bottom are exclusive: in (0, 0, 10, 10), (9, 9) is inside and (10, 5) is not.
  return r != nullptr && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
