// The header control ("SysHeader32"): items with a text and a width side by side, and the
// divider drag that resizes them. A press on a divider asks the parent with
// HDN_BEGINTRACK (TRUE refuses); moves send HDN_TRACK; the release, inside the header
// or not, sends HDN_ENDTRACK and then applies the width with HDN_ITEMCHANGING and
// HDN_ITEMCHANGED, as HDM_SETITEM does.
#include <algorithm>

#include "ui_internal.h"

namespace qvui {
namespace {

// A divider at x = right grabs x from right - 3 up to right + 2, six pixels.
constexpr int kDividerZone = 3;  // pixels on each side of a divider that grab it

struct HeaderItem {
  std::string text;
  int width = 0;
  // Only the justification bits are kept here; Take masks off the rest.
  int format = HDF_LEFT;
  LPARAM lParam = 0;
};

struct HeaderState : ControlState {
  std::vector<HeaderItem> items;
  HFONT font = nullptr;
  // -1 when no drag is under way; trackOrigin is the dragged item's left edge in client x.
  int tracking = -1;  // the item whose divider is being dragged
  int trackOrigin = 0;
};

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theHeaderClass({WC_HEADER, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, HeaderProc, 0, 32512, 0});

HeaderState* StateOf(HWND hwnd) { return ControlStateOf<HeaderState>(hwnd); }

int Count(const HeaderState& s) { return static_cast<int>(s.items.size()); }

// The sum of the widths before item; item equal to Count gives the total width.
int LeftOf(const HeaderState& s, int item) {
  int x = 0;
  for (int i = 0; i < item; ++i) x += s.items[static_cast<size_t>(i)].width;
  return x;
}

// Sends a header notification; answers the parent's answer.
LRESULT NotifyParent(HWND hwnd, UINT code, int item, HDITEMA* hdi) {
  Window* w = Find(hwnd);
  // A header without a parent gets 0, so nothing it does is refused. The id goes out both as
  // wParam and in idFrom.
  if (w == nullptr || w->parent == nullptr) return 0;
  NMHEADERA nm{};
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = w->id;
  nm.hdr.code = code;
  nm.iItem = item;
  nm.iButton = 0;
  nm.pitem = hdi;
  return SendMessageA(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&nm));
}

// Only the fields named in mask are written; the format always carries HDF_STRING, and text is
// copied only into a buffer of at least one character.
void Fill(const HeaderItem& item, HDITEMA* hdi) {
  if (hdi->mask & HDI_WIDTH) hdi->cxy = item.width;
  if (hdi->mask & HDI_FORMAT) hdi->fmt = item.format | HDF_STRING;
  if (hdi->mask & HDI_LPARAM) hdi->lParam = item.lParam;
  if ((hdi->mask & HDI_TEXT) && hdi->pszText != nullptr && hdi->cchTextMax > 0)
    CopyOut(item.text, hdi->pszText, hdi->cchTextMax);
}

// A negative width is stored as 0 and a null text as "".
void Take(HeaderItem& item, const HDITEMA& hdi) {
  if (hdi.mask & HDI_WIDTH) item.width = std::max(hdi.cxy, 0);
  if (hdi.mask & HDI_FORMAT) item.format = hdi.fmt & HDF_JUSTIFYMASK;
  if (hdi.mask & HDI_LPARAM) item.lParam = hdi.lParam;
  if (hdi.mask & HDI_TEXT) item.text = TextOf(hdi.pszText);
}

// HDM_SETITEM and the end of a drag: HDN_ITEMCHANGING (TRUE refuses), the change,
// HDN_ITEMCHANGED.
BOOL SetItem(HWND hwnd, int index, const HDITEMA& hdi) {
  HeaderState* s = StateOf(hwnd);
  if (s == nullptr || index < 0 || index >= Count(*s)) return FALSE;
  // The parent is handed a copy; the item itself is changed from hdi, so edits the parent makes to
  // the copy are not taken.
  HDITEMA copy = hdi;
  if (NotifyParent(hwnd, HDN_ITEMCHANGING, index, &copy) != 0) return FALSE;
  // The parent's handler may have destroyed the header or deleted items, so the state and the
  // index are checked again.
  if ((s = StateOf(hwnd)) == nullptr || index >= Count(*s)) return FALSE;
  Take(s->items[static_cast<size_t>(index)], hdi);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, HDN_ITEMCHANGED, index, &copy);
  return TRUE;
}

// The item whose divider (right edge) lies within the grab zone of x; the last one wins,
// so that an item dragged to no width can be widened again.
int DividerAt(const HeaderState& s, int x) {
  int found = -1;
  int right = 0;
  for (int i = 0; i < Count(s); ++i) {
    right += s.items[static_cast<size_t>(i)].width;
    if (x >= right - kDividerZone && x < right + kDividerZone) found = i;
  }
  return found;
}

int TrackedWidth(const HeaderState& s, LPARAM lp) {
  // The low word is read as signed, so a drag left of the header gives a negative x. With origin
  // 100, x = 160 gives width 60 and x = 90 gives 0.
  int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp)));
  return std::max(x - s.trackOrigin, 0);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  HeaderState* s = StateOf(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (s != nullptr) {
    // Falls back to the stock system font; the old font is put back before EndPaint.
    HGDIOBJ oldFont = SelectObject(hdc, s->font != nullptr ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    int x = 0;
    for (const HeaderItem& item : s->items) {
      RECT r{x, client.top, x + item.width, client.bottom};
      DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
      RECT text = r;
      // The text keeps 4 pixels clear on each side, and items 8 pixels wide or narrower get no
      // text.
      InflateRect(&text, -4, 0);
      UINT align = (item.format & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                   : (item.format & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                   : DT_LEFT;
      if (!item.text.empty() && item.width > 8)
        DrawTextA(hdc, item.text.c_str(), -1, &text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      x += item.width;
    }
    SelectObject(hdc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HeaderState* s = StateOf(hwnd);
  // Null when the handle names no window or holds another control's state.
  if (s == nullptr) return 0;
  switch (msg) {
    case HDM_GETITEMCOUNT:
      return Count(*s);
    case HDM_INSERTITEMA: {
      auto* hdi = reinterpret_cast<const HDITEMA*>(lp);
      if (hdi == nullptr) return -1;
      // The index is clamped: with 3 items, 10 becomes 3 (append) and -2 becomes 0, and the index
      // used is answered.
      int index = std::clamp(static_cast<int>(static_cast<int32_t>(wp)), 0, Count(*s));
      HeaderItem item;
      Take(item, *hdi);
      s->items.insert(s->items.begin() + index, std::move(item));
      InvalidateRect(hwnd, nullptr, TRUE);
      return index;
    }
    case HDM_DELETEITEM: {
      // Deleting sends no notification to the parent.
      int index = static_cast<int>(static_cast<int32_t>(wp));
      if (index < 0 || index >= Count(*s)) return FALSE;
      s->items.erase(s->items.begin() + index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMA: {
      int index = static_cast<int>(static_cast<int32_t>(wp));
      auto* hdi = reinterpret_cast<HDITEMA*>(lp);
      if (hdi == nullptr || index < 0 || index >= Count(*s)) return FALSE;
      Fill(s->items[static_cast<size_t>(index)], hdi);
      return TRUE;
    }
    case HDM_SETITEMA: {
      auto* hdi = reinterpret_cast<const HDITEMA*>(lp);
      return hdi != nullptr ? SetItem(hwnd, static_cast<int>(static_cast<int32_t>(wp)), *hdi) : FALSE;
    }
    case WM_LBUTTONDOWN: {
      int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp)));
      int item = DividerAt(*s, x);
      // A press away from every divider is ignored.
      if (item < 0) return 0;
      HDITEMA hdi{};
      hdi.mask = HDI_WIDTH;
      hdi.cxy = s->items[static_cast<size_t>(item)].width;
      if (NotifyParent(hwnd, HDN_BEGINTRACK, item, &hdi) != 0) return 0;  // the parent refused
      // The HDN_BEGINTRACK handler may have destroyed the header or deleted items.
      if ((s = StateOf(hwnd)) == nullptr || item >= Count(*s)) return 0;
      s->tracking = item;
      // The new width is the mouse x less this left edge, so the item grows from its fixed left
      // side.
      s->trackOrigin = LeftOf(*s, item);
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // A move only reports the would-be width; nothing is stored or repainted until the release.
      if (s->tracking < 0) return 0;
      HDITEMA hdi{};
      hdi.mask = HDI_WIDTH;
      hdi.cxy = TrackedWidth(*s, lp);
      NotifyParent(hwnd, HDN_TRACK, s->tracking, &hdi);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->tracking < 0) return 0;
      int item = s->tracking;
      // Cleared first, so the WM_CAPTURECHANGED that the release may bring finds no drag under
      // way.
      s->tracking = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      HDITEMA hdi{};
      hdi.mask = HDI_WIDTH;
      hdi.cxy = TrackedWidth(*s, lp);
      // The HDN_ENDTRACK answer is ignored; HDN_ITEMCHANGING inside SetItem can still refuse the
      // width.
      NotifyParent(hwnd, HDN_ENDTRACK, item, &hdi);
      SetItem(hwnd, item, hdi);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // lp is the window taking capture; losing it to another window ends the drag with no
      // HDN_ENDTRACK and no width change.
      if (reinterpret_cast<HWND>(lp) != hwnd) s->tracking = -1;
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      // Answers 1 without erasing, since Paint fills the whole client area itself.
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
