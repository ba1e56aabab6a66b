// The progress bar ("msctls_progress32"): a range (0 to 100 at first), a position kept
// inside it, a step; drawn as a filled part of its client area.
#include <algorithm>

#include "ui_internal.h"
#include "win_commctrl.h"

namespace qvui {
namespace {

// Position, range and step of one bar; Clamp keeps pos within low..high.
struct ProgressState : ControlState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theProgressClass({PROGRESS_CLASSA, CS_HREDRAW | CS_VREDRAW, ProgressProc, 0, 32512, 0});

ProgressState* StateOf(HWND hwnd) { return ControlStateOf<ProgressState>(hwnd); }

// If high is below low, every position becomes low: with a range of 50..10, any position is 50.
// The max also keeps std::clamp's bounds in order.
int Clamp(const ProgressState& s, int pos) { return std::clamp(pos, s.low, std::max(s.low, s.high)); }

// Answers the old position.
LRESULT MoveTo(HWND hwnd, ProgressState& s, int pos) {
  int old = s.pos;
  s.pos = Clamp(s, pos);
  // The bar is repainted only when the clamped position actually changes.
  if (s.pos != old) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT SetRange(HWND hwnd, ProgressState& s, int low, int high) {
  // The old range is packed into two 16-bit words, so values outside 16 bits come back cut short.
  LRESULT old = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
  s.low = low;
  s.high = high;
  // Re-clamps the current position into the new range.
  MoveTo(hwnd, s, s.pos);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void Paint(HWND hwnd, const ProgressState& s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
  long span = static_cast<long>(s.high) - s.low;
  if (span > 0) {
    RECT done = r;
    // The fill is proportional, and the 64-bit product cannot overflow: a 200 px bar at 25 in
    // 0..100 fills 50 px.
    done.right = r.left + static_cast<LONG>((static_cast<long long>(r.right - r.left) * (s.pos - s.low)) / span);
    FillRect(hdc, &done, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ProgressState* s = StateOf(hwnd);
  if (s == nullptr) return 0;
  switch (msg) {
    case PBM_SETRANGE:
      // This form carries the range as two unsigned 16-bit halves of lp.
      return SetRange(hwnd, *s, static_cast<WORD>(LOWORD(static_cast<DWORD_PTR>(lp))),
                      static_cast<WORD>(HIWORD(static_cast<DWORD_PTR>(lp))));
    case PBM_SETRANGE32:
      return SetRange(hwnd, *s, static_cast<int>(wp), static_cast<int>(lp));
    case PBM_GETRANGE: {
      if (lp != 0) *reinterpret_cast<PBRANGE*>(lp) = PBRANGE{s->low, s->high};
      // A nonzero wp asks for the low end.
      return wp ? s->low : s->high;
    }
    case PBM_SETPOS:
      return MoveTo(hwnd, *s, static_cast<int>(wp));
    case PBM_DELTAPOS:
      return MoveTo(hwnd, *s, s->pos + static_cast<int>(wp));
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wp);
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts over from the beginning.
      int old = s->pos;
      int next = s->pos + s->step;
      // With 0..100, position 95 and step 10, next is 105 and wraps to 5; a step longer than the
      // range is then clamped by MoveTo.
      if (next > s->high) next = s->low + (next - s->high);
      MoveTo(hwnd, *s, next);
      return old;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself.
      return 1;
    case WM_PAINT:
      Paint(hwnd, *s);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui
