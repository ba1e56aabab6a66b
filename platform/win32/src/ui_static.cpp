// The predefined "STATIC" class: texts, icons, bitmaps, rectangles, frames and etched
// lines; STN_CLICKED and STN_DBLCLK with SS_NOTIFY.
#include "ui_internal.h"

namespace qvui {
namespace {

// Returned from WM_NCHITTEST so the hit test passes on to what lies beneath.
constexpr LRESULT kHitTransparent = -1;  // HTTRANSPARENT

// Per-control data reached through StateOf. `image` holds whatever handle was last loaded or set.
struct StaticState : ControlState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // SS_ICON: an HICON; SS_BITMAP: an HBITMAP
};

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// CS_DBLCLKS lets a double click arrive as WM_LBUTTONDBLCLK, which becomes STN_DBLCLK.
const SystemClass theStaticClass({"STATIC", CS_DBLCLKS | CS_PARENTDC, StaticProc, 0, 32512, 0});

StaticState* StateOf(HWND hwnd) { return ControlStateOf<StaticState>(hwnd); }

// Only a child with SS_NOTIFY reports. The parent gets WM_COMMAND with the id in the low word, the
// code in the high word and the control in lParam.
void Notify(HWND hwnd, WORD code) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent == nullptr || !(w->style & SS_NOTIFY)) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(hwnd));
}

// SS_ICON and SS_BITMAP controls name their image by their text ("#123" or a name).
void LoadImageFromText(HWND hwnd) {
  // Empty text keeps the current image, and other types are ignored. A failed load stores null.
  Window* w = Find(hwnd);
  StaticState* s = StateOf(hwnd);
  if (w == nullptr || s == nullptr || w->text.empty()) return;
  UINT type = w->style & SS_TYPEMASK;
  const char* name = w->text.c_str();
  if (type == SS_ICON)
    s->image = LoadIconA(w->instance, name);
  else if (type == SS_BITMAP)
    s->image = LoadBitmapA(w->instance, name);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  StaticState* s = StateOf(hwnd);
  if (w == nullptr || s == nullptr) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT r;
  GetClientRect(hwnd, &r);
  UINT type = w->style & SS_TYPEMASK;
  // Owner-drawn statics are drawn entirely by the parent, flagged disabled when needed; no brush
  // is asked for.
  if (type == SS_OWNERDRAW) {
    SendDrawItem(hwnd, *w, ODT_STATIC, (w->style & WS_DISABLED) ? ODS_DISABLED : 0, hdc, r);
    EndPaint(hwnd, &ps);
    return;
  }
  HBRUSH brush = nullptr;
  // The parent's WM_CTLCOLORSTATIC brush fills only text and icon backgrounds. That handler may
  // destroy the control, so it is looked up again afterwards.
  if (w->parent != nullptr)
    brush = reinterpret_cast<HBRUSH>(
        SendMessageA(w->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
  if ((w = Find(hwnd)) == nullptr) {
    EndPaint(hwnd, &ps);
    return;
  }
  switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      // Each rectangle and frame colour comes from a 3D system colour, not from the parent's
      // brush.
      int color = type == SS_BLACKRECT ? COLOR_3DDKSHADOW : type == SS_GRAYRECT ? COLOR_3DSHADOW : COLOR_3DHILIGHT;
      FillRect(hdc, &r, GetSysColorBrush(color));
      break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      int color = type == SS_BLACKFRAME ? COLOR_3DDKSHADOW : type == SS_GRAYFRAME ? COLOR_3DSHADOW : COLOR_3DHILIGHT;
      FrameRect(hdc, &r, GetSysColorBrush(color));
      break;
    }
    case SS_ETCHEDHORZ:
      DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP);
      break;
    case SS_ETCHEDVERT:
      DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT);
      break;
    case SS_ETCHEDFRAME:
      DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT);
      break;
    case SS_ICON:
      if (brush != nullptr) FillRect(hdc, &r, brush);
      // The icon is drawn at the client origin, neither centred nor scaled.
      if (s->image != nullptr) DrawIcon(hdc, 0, 0, static_cast<HICON>(s->image));
      break;
    case SS_BITMAP:
      if (s->image != nullptr) {
        BITMAP bm{};
        GetObjectA(s->image, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, s->image);
        // The bitmap is copied at its own size from the origin, clipped by the control.
        BitBlt(hdc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      break;
    default: {
      if (brush != nullptr) FillRect(hdc, &r, brush);
      HGDIOBJ oldFont = SelectObject(hdc, s->font != nullptr ? s->font : GetStockObject(SYSTEM_FONT));
      if (w->style & WS_DISABLED) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
      SetBkMode(hdc, TRANSPARENT);
      UINT format = (w->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
      if (type == SS_CENTER)
        format |= DT_CENTER | DT_WORDBREAK;
      else if (type == SS_RIGHT)
        format |= DT_RIGHT | DT_WORDBREAK;
      else if (type == SS_LEFT)
        format |= DT_LEFT | DT_WORDBREAK;
      else
        format |= DT_LEFT | DT_SINGLELINE;
      // SS_CENTERIMAGE drops wrapping and centres vertically, keeping the horizontal alignment.
      if (w->style & SS_CENTERIMAGE)
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
      DrawTextA(hdc, w->text.c_str(), -1, &r, format);
      SelectObject(hdc, oldFont);
      break;
    }
  }
  // The sunken edge is drawn last, over every type except owner-draw.
  if (w->style & SS_SUNKEN) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  StaticState* s = StateOf(hwnd);
  // Until the control has its state, every message returns 0.
  if (s == nullptr) return 0;
  switch (msg) {
    case WM_CREATE:
      LoadImageFromText(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the control is transparent to the mouse, so it never receives the clicks
      // below.
      if (!(Find(hwnd)->style & SS_NOTIFY)) return kHitTransparent;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_LBUTTONUP:
      // A click is reported on release.
      Notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      Notify(hwnd, STN_DBLCLK);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first, so image types reload from the new text.
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      UINT type = Find(hwnd)->style & SS_TYPEMASK;
      if (type == SS_ICON || type == SS_BITMAP) LoadImageFromText(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam; both return the previous
      // handle.
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : static_cast<WPARAM>(lp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      // A nonzero lParam asks for an immediate repaint.
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase, since Paint fills the background itself when it has a brush.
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
