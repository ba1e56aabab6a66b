// A window's own scroll bars (WS_VSCROLL, WS_HSCROLL): their range, page and position,
// shown when the range exceeds a page and hidden otherwise, and a press on one of their
// parts, which the default window procedure turns into WM_VSCROLL (WM_HSCROLL).
// The SCROLLBAR class (SB_CTL) is not offered.
#include <algorithm>

#include "ui_internal.h"

namespace qvui {
namespace {

// Smallest thumb length, in pixels, that PressScrollBar works with; a bar whose page is 0 gets
// exactly this length.
constexpr int kMinThumb = 8;

// Every value other than SB_VERT maps to WS_HSCROLL, so callers pass only SB_VERT or SB_HORZ.
DWORD StyleOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Yields the window's state for SB_VERT or SB_HORZ, indexed by the bar's value. An unknown handle
// fails through FindOrFail. SB_CTL and SB_BOTH set ERROR_INVALID_PARAMETER and give null.
ScrollBarState* BarOf(HWND hwnd, int bar) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return nullptr;
  if (bar != SB_VERT && bar != SB_HORZ) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &w->scroll[bar];
}

// The position kept within [min, max - page + 1].
void Clamp(ScrollBarState& s) {
  // Example: min 0, max 99, page 10 gives range 100 and highest 90, so pos stays in [0, 90]. A
  // page of 500 is cut to 100, which makes highest 0. A page of 0 leaves highest at max.
  int range = s.max - s.min + 1;
  if (range < 1) range = 1;
  s.page = std::min<UINT>(s.page, static_cast<UINT>(range));
  int highest = s.max - std::max<int>(static_cast<int>(s.page) - 1, 0);
  s.pos = std::clamp(s.pos, s.min, std::max(highest, s.min));
}

// Shows the bar when there is more than a page to scroll through, hides it otherwise
// (unless `keep`); the window hears WM_SIZE when its client area changes.
void ShowAsNeeded(HWND hwnd, int bar, bool keep) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  ScrollBarState& s = w->scroll[bar];
  int range = s.max - s.min + 1;
  // With min 0 and max 99, a page of 100 hides the bar and a page of 50 shows it. A single-value
  // range never needs a bar.
  bool needed = range > 1 && (s.page == 0 || static_cast<int>(s.page) < range);
  bool shown = (w->style & StyleOf(bar)) != 0;
  // `keep` only stops hiding; a needed bar is still shown.
  if (needed == shown || (!needed && keep)) return;
  if (needed)
    w->style |= StyleOf(bar);
  else
    w->style &= ~StyleOf(bar);
  // Read after the style bit changes, so WM_SIZE carries the client size under the new style.
  RECT client = ClientRectOf(*w);
  InvalidateWhole(hwnd, true, false);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// The vertical bar's rectangle on the screen.
bool VerticalBarRect(const Window& w, RECT* bar) {
  // A strip as wide as SM_CXVSCROLL, just right of the client area and as tall as it.
  if ((w.style & WS_VSCROLL) == 0) return false;
  RECT client = ClientRectOf(w);
  POINT origin = ClientOriginOnScreen(w);
  *bar = RECT{origin.x + client.right, origin.y, origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL),
              origin.y + client.bottom};
  return true;
}

// A strip as tall as SM_CYHSCROLL, just below the client area and as wide as it. The corner
// between the two bars belongs to neither.
bool HorizontalBarRect(const Window& w, RECT* bar) {
  if ((w.style & WS_HSCROLL) == 0) return false;
  RECT client = ClientRectOf(w);
  POINT origin = ClientOriginOnScreen(w);
  *bar = RECT{origin.x, origin.y + client.bottom, origin.x + client.right,
              origin.y + client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

}  // namespace

// The vertical bar is tested first; 0 means the point is on neither bar.
int ScrollBarHit(const Window& w, POINT screen) {
  RECT bar;
  if (VerticalBarRect(w, &bar) && PtInRect(&bar, screen)) return HTVSCROLL;
  if (HorizontalBarRect(w, &bar) && PtInRect(&bar, screen)) return HTHSCROLL;
  return 0;
}

// Sends the code for the part under the point, then SB_ENDSCROLL, as a single click with no
// repeat.
void PressScrollBar(HWND hwnd, int hit, POINT screen) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  bool vertical = hit == HTVSCROLL;
  RECT bar;
  if (!(vertical ? VerticalBarRect(*w, &bar) : HorizontalBarRect(*w, &bar))) return;
  const ScrollBarState& s = w->scroll[vertical ? SB_VERT : SB_HORZ];
  // Along the bar: the arrow at each end, the thumb between, the page areas beside it.
  int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  int at = vertical ? screen.y - bar.top : screen.x - bar.left;
  int arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  int track = std::max(length - 2 * arrow, 0);
  int range = std::max(s.max - s.min + 1, 1);
  // Example: track 100, page 10, range 100 gives a thumb of 10; it never exceeds the track.
  int thumb = s.page == 0 ? kMinThumb
                          : std::max(kMinThumb, static_cast<int>(track * static_cast<int>(s.page) / range));
  thumb = std::min(thumb, track);
  int travel = range - std::max(static_cast<int>(s.page), 1);
  // Example: range 100, page 10 gives travel 90; with pos 45, track 100 and thumb 10, the thumb
  // starts at arrow + 90*45/90 = arrow + 45.
  int thumbStart = arrow + (travel > 0 ? (track - thumb) * (s.pos - s.min) / travel : 0);
  int code;
  // Arrows are tested first, so they win when a short bar lets the thumb overlap them.
  if (at < arrow)
    code = SB_LINEUP;
  else if (at >= length - arrow)
    code = SB_LINEDOWN;
  else if (at < thumbStart)
    code = SB_PAGEUP;
  else if (at >= thumbStart + thumb)
    code = SB_PAGEDOWN;
  else
    code = SB_THUMBPOSITION;  // a press on the thumb, not a drag: it stays where it is
  UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
  // Copied before sending, because `s` lives in the window, which the handler may change or
  // destroy.
  int pos = s.pos;
  SendMessageA(hwnd, message,
               MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(code == SB_THUMBPOSITION ? pos : 0)), 0);
  // SB_ENDSCROLL goes only to a window that outlived the first message.
  if (Find(hwnd) != nullptr) SendMessageA(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace qvui

using namespace qvui;

// Applies only the masked fields and raises an nMax below nMin to nMin. It returns the position
// after clamping, read before ShowAsNeeded, whose WM_SIZE may change it.
int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
  ScrollBarState* s = BarOf(hwnd, bar);
  if (s == nullptr || si == nullptr) return 0;
  if (si->fMask & SIF_RANGE) {
    s->min = si->nMin;
    s->max = std::max(si->nMax, si->nMin);
  }
  if (si->fMask & SIF_PAGE) s->page = si->nPage;
  if (si->fMask & SIF_POS) s->pos = si->nPos;
  // Marks the bar as configured, so GetScrollInfo answers even while the bar is hidden.
  s->set = true;
  Clamp(*s);
  int pos = s->pos;
  ShowAsNeeded(hwnd, bar, (si->fMask & SIF_DISABLENOSCROLL) != 0);
  if (redraw) InvalidateWhole(hwnd, false, false);
  return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
  ScrollBarState* s = BarOf(hwnd, bar);
  if (s == nullptr || si == nullptr) return FALSE;
  Window* w = Find(hwnd);
  // Fails only for a bar that was never set and is not shown.
  if (!s->set && (w->style & StyleOf(bar)) == 0) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  if (si->fMask & SIF_RANGE) {
    si->nMin = s->min;
    si->nMax = s->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s->page;
  if (si->fMask & SIF_POS) si->nPos = s->pos;
  // No drag is tracked, so the track position is the position.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->pos;
  return TRUE;
}

// Goes through SetScrollInfo so the new value is clamped and the bar shown or hidden. It returns
// the value from before the call.
int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollBarState* s = BarOf(hwnd, bar);
  if (s == nullptr) return 0;
  int old = s->pos;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int WINAPI GetScrollPos(HWND hwnd, int bar) {
  ScrollBarState* s = BarOf(hwnd, bar);
  return s != nullptr ? s->pos : 0;
}

// Returns TRUE for any known bar, whatever range it was given.
BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (BarOf(hwnd, bar) == nullptr) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  ScrollBarState* s = BarOf(hwnd, bar);
  if (s == nullptr) return FALSE;
  if (minPos != nullptr) *minPos = s->min;
  if (maxPos != nullptr) *maxPos = s->max;
  return TRUE;
}

// Sets the style bits directly, ignoring the range; a later SetScrollInfo without
// SIF_DISABLENOSCROLL may hide the bar again.
BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return FALSE;
  DWORD style = bar == SB_BOTH   ? (WS_VSCROLL | WS_HSCROLL)
                : bar == SB_VERT ? WS_VSCROLL
                : bar == SB_HORZ ? WS_HSCROLL
                                 : 0;
  if (style == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD before = w->style;
  if (show)
    w->style |= style;
  else
    w->style &= ~style;
  // WM_SIZE is sent only when a bit actually changed.
  if (w->style != before) {
    RECT client = ClientRectOf(*w);
    InvalidateWhole(hwnd, true, false);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  return TRUE;
}
