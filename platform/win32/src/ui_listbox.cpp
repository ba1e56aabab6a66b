// The predefined "LISTBOX" class as a placeholder only: a dialog template may hold one
// for a control that replaces it at run time (taking its rectangle, styles, id and
// font). It keeps the font it is given, draws its background and frame, and answers
// every list box message with LB_ERR: items are not offered.
#include "ui_internal.h"

namespace qvui {
namespace {

constexpr LRESULT kListError = -1;  // LB_ERR
constexpr UINT kFirstListMessage = 0x0180, kLastListMessage = 0x01B0;

struct ListBoxState : ControlState {
  HFONT font = nullptr;
};

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theListBoxClass({"LISTBOX", CS_DBLCLKS | CS_PARENTDC, ListBoxProc, 0, 32512, 0});

ListBoxState* StateOf(HWND hwnd) { return ControlStateOf<ListBoxState>(hwnd); }

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ListBoxState* s = StateOf(hwnd);
  if (s == nullptr) return 0;
  if (msg >= kFirstListMessage && msg <= kLastListMessage) return kListError;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW));
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui
