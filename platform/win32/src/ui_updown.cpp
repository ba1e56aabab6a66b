// The up-down control ("msctls_updown32"), vertical, with a buddy: a press on an arrow
// asks the parent with UDN_DELTAPOS (a non-zero answer refuses), moves the position
// within the range, writes it into the buddy (UDS_SETBUDDYINT) and tells the parent
// with WM_VSCROLL SB_THUMBPOSITION; the release ends with WM_VSCROLL SB_ENDSCROLL.
#include <algorithm>
#include <charconv>
#include <string>

#include "ui_internal.h"

namespace qvui {
namespace {

struct UpDownState : ControlState {
  int lower = 100;  // Windows' default range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  HWND buddy = nullptr;
  int pressed = 0;  // +1 the up arrow, -1 the down arrow, 0 none
};

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theUpDownClass({UPDOWN_CLASS, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, UpDownProc, 0, 32512, 0});

UpDownState* StateOf(HWND hwnd) { return ControlStateOf<UpDownState>(hwnd); }

int Clamp(const UpDownState& s, int pos) {
  return std::clamp(pos, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

void WriteBuddy(HWND hwnd, const UpDownState& s) {
  Window* w = Find(hwnd);
  if (w == nullptr || s.buddy == nullptr || (w->style & UDS_SETBUDDYINT) == 0) return;
  SetWindowTextA(s.buddy, std::to_string(s.pos).c_str());
}

// The buddy's number, when its text is one.
bool ReadBuddy(const UpDownState& s, int* value) {
  if (s.buddy == nullptr) return false;
  char text[32] = {};
  int n = GetWindowTextA(s.buddy, text, sizeof text);
  const char* first = text;
  const char* last = text + n;
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  int parsed = 0;
  auto [end, ec] = std::from_chars(first, last, parsed);
  if (ec != std::errc() || end != last || first == last) return false;
  *value = parsed;
  return true;
}

void SetBuddy(HWND hwnd, UpDownState& s, HWND buddy) {
  s.buddy = Find(buddy) != nullptr ? buddy : nullptr;
  Window* w = Find(hwnd);
  if (w == nullptr || s.buddy == nullptr || (w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) == 0) return;
  // Aligned: the up-down takes the buddy's right (or left) end, as high as the buddy,
  // and the buddy gives up that width.
  RECT b;
  GetWindowRect(s.buddy, &b);
  if (w->parent != nullptr) {
    ScreenToClient(w->parent, reinterpret_cast<POINT*>(&b.left));
    ScreenToClient(w->parent, reinterpret_cast<POINT*>(&b.right));
  }
  int width = w->rect.right - w->rect.left;
  bool right = (w->style & UDS_ALIGNRIGHT) != 0;
  int x = right ? b.right - width : b.left;
  SetWindowPos(hwnd, nullptr, x, b.top, width, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(s.buddy, nullptr, right ? b.left : b.left + width, b.top, b.right - b.left - width, b.bottom - b.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Press(HWND hwnd, int arrow) {
  UpDownState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) return;
  s->pressed = arrow;
  InvalidateRect(hwnd, nullptr, TRUE);
  int current = s->pos;
  if (ReadBuddy(*s, &current) && (w->style & UDS_SETBUDDYINT)) s->pos = Clamp(*s, current);
  // The up arrow moves toward the upper end of the range, whichever way it runs.
  int delta = (s->upper >= s->lower ? 1 : -1) * arrow;
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = w->id;
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = s->pos;
  nm.iDelta = delta;
  HWND parent = w->parent;
  if (parent == nullptr) return;
  if (SendMessageA(parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&nm)) != 0) return;  // refused
  if ((s = StateOf(hwnd)) == nullptr || (w = Find(hwnd)) == nullptr) return;
  int target = s->pos + nm.iDelta;
  if (w->style & UDS_WRAP) {
    int low = std::min(s->lower, s->upper), high = std::max(s->lower, s->upper);
    if (target > high) target = low;
    if (target < low) target = high;
  }
  target = Clamp(*s, target);
  if (target == s->pos) return;
  s->pos = target;
  WriteBuddy(hwnd, *s);
  SendMessageA(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(target)),
               reinterpret_cast<LPARAM>(hwnd));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  UpDownState* s = StateOf(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  RECT up{r.left, r.top, r.right, r.top + (r.bottom - r.top) / 2};
  RECT down{r.left, up.bottom, r.right, r.bottom};
  bool upPressed = s != nullptr && s->pressed > 0, downPressed = s != nullptr && s->pressed < 0;
  DrawEdge(hdc, &up, upPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawEdge(hdc, &down, downPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  UpDownState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) return 0;
  switch (msg) {
    case WM_CREATE:
      // UDS_AUTOBUDDY: the control before it in the z-order.
      if ((w->style & UDS_AUTOBUDDY) && w->parent != nullptr) {
        HWND before = GetWindow(hwnd, GW_HWNDPREV);
        if (before != nullptr) SetBuddy(hwnd, *s, before);
      }
      return 0;
    case UDM_SETRANGE:
      s->upper = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp)));
      s->lower = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETPOS: {
      int old = s->pos;
      s->pos = Clamp(*s, static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))));
      WriteBuddy(hwnd, *s);
      return static_cast<WORD>(old);
    }
    case UDM_GETPOS: {
      // With a number in the buddy, that number; the high word tells a buddy that
      // holds none.
      int value = s->pos;
      if ((w->style & UDS_SETBUDDYINT) && s->buddy != nullptr) {
        if (!ReadBuddy(*s, &value)) return MAKELONG(static_cast<WORD>(s->pos), 1);
        s->pos = Clamp(*s, value);
      }
      return MAKELONG(static_cast<WORD>(s->pos), 0);
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      SetBuddy(hwnd, *s, reinterpret_cast<HWND>(wp));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT r;
      GetClientRect(hwnd, &r);
      int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)));
      SetCapture(hwnd);
      Press(hwnd, y < (r.bottom - r.top) / 2 ? 1 : -1);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s->pressed != 0) {
        s->pressed = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (GetCapture() == hwnd) ReleaseCapture();
        if ((s = StateOf(hwnd)) != nullptr && (w = Find(hwnd)) != nullptr && w->parent != nullptr)
          SendMessageA(w->parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)),
                       reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != hwnd && s->pressed != 0) {
        s->pressed = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui

void WINAPI InitCommonControls() {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) { return picce != nullptr ? TRUE : FALSE; }
