// The predefined "COMBOBOX" class as a drop-down list (CBS_DROPDOWNLIST), plain or
// owner-drawn with fixed item heights (CBS_OWNERDRAWFIXED), and its list ("ComboLBox"),
// a child of the desktop owned by the combo box that shows while the list is open.
//
// Notifications, in the order Windows sends them:
//   opening (click, F4 without extended UI, Down with it, Alt+Down): CBN_DROPDOWN;
//   arrows while open: CBN_SELCHANGE for each move;
//   Enter, F4, Alt+Up or Tab while open: CBN_SELENDOK, CBN_CLOSEUP;
//   a click on an item: CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE when it changed;
//   Esc, a click outside or the focus leaving: CBN_SELENDCANCEL, CBN_CLOSEUP, and the
//     selection the list opened with comes back (CBN_SELCHANGE when that changes it);
//   arrows, Home, End and letters while closed: CBN_SELENDOK, CBN_SELCHANGE.
#include <algorithm>
#include <cctype>

#include "ui_internal.h"

namespace qvui {
namespace {

constexpr int kBorder = 3;        // the field's frame and margin on each side
constexpr int kButtonWidth = 16;  // the arrow button, as wide as a scroll bar

// text is filled when KeepsStrings holds; otherwise data carries the lParam given when the item
// was added. CB_SETITEMDATA writes data in both cases.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
};

// selection is -1 for none or an index below Count; every handler that removes or inserts items
// keeps it pointing at the same item or resets it.
struct ComboState : ControlState {
  std::vector<Item> items;
  int selection = -1;
  int openedWith = -1;  // the selection when the list opened
  // True from Open until Close. While it is set, the list holds the mouse capture and the combo
  // box wants every key.
  bool dropped = false;
  // Set by CB_SETEXTENDEDUI. It turns F4 off and makes Down open the list while it is closed.
  bool extendedUi = false;
  bool focused = false;
  bool tracking = false;  // the list follows the mouse after a press
  int fieldHeight = 0;    // the selection field's item height
  int itemHeight = 0;     // the list's item height
  int droppedHeight = 0;  // the height the combo box was created with
  HFONT font = nullptr;
  // Created in WM_CREATE and destroyed in WM_DESTROY; Open, Close, PageRows and Redraw all use it.
  HWND list = nullptr;
};

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The field and its drop-down list are separate classes; the list is found back from the combo box
// through its owner link.
const SystemClass theComboClass({"COMBOBOX", CS_DBLCLKS | CS_PARENTDC, ComboProc, 0, 32512, 0});
const SystemClass theComboListClass({"ComboLBox", CS_SAVEBITS, ListProc, 0, 32512, COLOR_WINDOW + 1});

ComboState* StateOf(HWND hwnd) { return ControlStateOf<ComboState>(hwnd); }

// Either owner-draw style counts, but only fixed heights are measured: one for the field and one
// shared by every row.
bool OwnerDrawn(const Window& w) { return (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Owner-drawn items without CBS_HASSTRINGS are their item data, not texts.
bool KeepsStrings(const Window& w) { return !OwnerDrawn(w) || (w.style & CBS_HASSTRINGS) != 0; }

// A synchronous WM_COMMAND to the parent, which may change or destroy the combo box before it
// returns; callers fetch the state again after it.
void Notify(HWND hwnd, int code) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent == nullptr) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), static_cast<WORD>(code)),
               reinterpret_cast<LPARAM>(hwnd));
}

HFONT FontOf(const ComboState& s) {
  return s.font != nullptr ? s.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int Count(const ComboState& s) { return static_cast<int>(s.items.size()); }

// The combo box's window is as high as its selection field.
void FitHeight(HWND hwnd, ComboState& s) {
  // Example: a fieldHeight of 16 gives a window 22 pixels high, the field plus a 3-pixel border
  // above and below.
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  int height = s.fieldHeight + 2 * kBorder;
  if (w->rect.bottom - w->rect.top != height)
    SetWindowPos(hwnd, nullptr, 0, 0, w->rect.right - w->rect.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The client area less the arrow button, never narrower than zero, inset by 2 pixels on each side.
// Example: a client area of 120 by 22 gives 2,2 to 102,20.
RECT FieldRect(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  r.right = std::max<LONG>(r.left, r.right - kButtonWidth);
  InflateRect(&r, -kBorder + 1, -kBorder + 1);
  return r;
}

// Fills DRAWITEMSTRUCT for the parent. item -1 stands for an empty field and is sent with item
// data 0.
void DrawOwnerItem(HWND combo, HDC hdc, int item, UINT state, const RECT& rect) {
  Window* w = Find(combo);
  ComboState* s = StateOf(combo);
  if (w == nullptr || s == nullptr || w->parent == nullptr) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.CtlID = static_cast<UINT>(w->id);
  dis.itemID = static_cast<UINT>(item);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state | ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
  dis.hwndItem = combo;
  dis.hDC = hdc;
  dis.rcItem = rect;
  dis.itemData = item >= 0 && item < Count(*s) ? s->items[static_cast<size_t>(item)].data : 0;
  SendMessageA(w->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DrawTextItem(HDC hdc, const std::string& text, bool selected, bool disabled, const RECT& rect) {
  RECT r = rect;
  FillRect(hdc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  r.left += 2;
  if (!text.empty()) DrawTextA(hdc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The field shows the selection highlight and focus only while the combo box has focus and the
// list is closed; while open, the highlight is shown in the list.
void PaintCombo(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  ComboState* s = StateOf(hwnd);
  if (w == nullptr || s == nullptr) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  DrawEdge(hdc, &client, EDGE_SUNKEN, BF_RECT);
  // The arrow button sits 2 pixels inside the frame and appears sunken while the list is open.
  RECT button{client.right - kButtonWidth - 2, client.top + 2, client.right - 2, client.bottom - 2};
  DrawEdge(hdc, &button, s->dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  RECT field = FieldRect(hwnd);
  bool highlighted = s->focused && !s->dropped;
  // ODS_COMBOBOXEDIT tells the owner that it is drawing the selection field rather than a row of
  // the list.
  UINT state = ODS_COMBOBOXEDIT | (highlighted ? ODS_SELECTED | ODS_FOCUS : 0);
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(*s));
  if (OwnerDrawn(*w)) {
    DrawOwnerItem(hwnd, hdc, s->selection, state, field);
  } else {
    bool disabled = (w->style & WS_DISABLED) != 0;
    std::string text = s->selection >= 0 ? s->items[static_cast<size_t>(s->selection)].text : std::string();
    DrawTextItem(hdc, text, highlighted, disabled, field);
    if (highlighted) DrawFocusRect(hdc, &field);
  }
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

// ---- the list -------------------------------------------------------------------------

HWND ComboOfList(HWND list) {
  // The owner link is set in WM_CREATE right after the list is created.
  Window* w = Find(list);
  return w != nullptr ? w->owner : nullptr;
}

// Rows start at the top of the list without scrolling. Example: an itemHeight of 16 and y = 40
// give row 2; a y below the last item gives -1.
int ListRowAt(HWND list, int y) {
  HWND combo = ComboOfList(list);
  ComboState* s = StateOf(combo);
  if (s == nullptr || s->itemHeight <= 0 || y < 0) return -1;
  int row = y / s->itemHeight;
  return row < Count(*s) ? row : -1;
}

// Paints row i at i * itemHeight and stops at the first row starting below the client area; the
// selected row is drawn highlighted.
void PaintList(HWND list) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(list, &ps);
  HWND combo = ComboOfList(list);
  Window* w = Find(combo);
  ComboState* s = StateOf(combo);
  if (w == nullptr || s == nullptr) {
    EndPaint(list, &ps);
    return;
  }
  RECT client;
  GetClientRect(list, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(*s));
  for (int i = 0; i < Count(*s); ++i) {
    RECT r{0, i * s->itemHeight, client.right, (i + 1) * s->itemHeight};
    if (r.top >= client.bottom) break;
    bool selected = i == s->selection;
    if (OwnerDrawn(*w)) {
      DrawOwnerItem(combo, hdc, i, selected ? ODS_SELECTED | ODS_FOCUS : 0, r);
      // The owner may have destroyed the combo box while drawing, so painting stops if its state
      // is gone.
      if ((s = StateOf(combo)) == nullptr) break;
    } else {
      DrawTextItem(hdc, s->items[static_cast<size_t>(i)].text, selected, false, r);
    }
  }
  SelectObject(hdc, oldFont);
  EndPaint(list, &ps);
}

// ---- opening, choosing and closing --------------------------------------------------------

void Redraw(HWND combo) {
  // Both windows show the selection, so both are repainted.
  ComboState* s = StateOf(combo);
  InvalidateRect(combo, nullptr, TRUE);
  if (s != nullptr && s->list != nullptr) InvalidateRect(s->list, nullptr, TRUE);
}

void Open(HWND combo) {
  ComboState* s = StateOf(combo);
  if (s == nullptr || s->dropped) return;
  // CBN_DROPDOWN goes out before anything is shown so that the parent can still fill or change the
  // items; the checks are then repeated, since the parent may have opened, destroyed or emptied
  // the combo box.
  Notify(combo, CBN_DROPDOWN);
  if ((s = StateOf(combo)) == nullptr || s->dropped || s->list == nullptr) return;
  s->dropped = true;
  s->openedWith = s->selection;
  RECT r;
  GetWindowRect(combo, &r);
  // The list takes the height the combo box was created with, less the field, but at least one row
  // plus 2 pixels. Example: created at 200, window 22 and rows of 16 give max(178, 18) = 178.
  int listHeight = std::max(s->droppedHeight - (r.bottom - r.top), s->itemHeight + 2);
  // Below the combo box, or above it when it would leave the screen.
  int top = r.bottom;
  if (top + listHeight > GetSystemMetrics(SM_CYSCREEN)) top = r.top - listHeight;
  // Topmost and without activation, so focus and keys stay with the combo box.
  SetWindowPos(s->list, HWND_TOPMOST, r.left, top, r.right - r.left, listHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // With the capture, every press anywhere on the screen reaches ListProc, which closes the list
  // on presses outside it.
  SetCapture(s->list);
  Redraw(combo);
}

// Closes the list; `accept` keeps the selection (CBN_SELENDOK), otherwise the selection
// the list opened with returns (CBN_SELENDCANCEL).
void Close(HWND combo, bool accept) {
  ComboState* s = StateOf(combo);
  if (s == nullptr || !s->dropped) return;
  // dropped is cleared before the capture is released, so the WM_CAPTURECHANGED that ListProc
  // receives finds the list already closed and does not close it again.
  s->dropped = false;
  s->tracking = false;
  if (s->list != nullptr) {
    ShowWindow(s->list, SW_HIDE);
    if (GetCapture() == s->list) ReleaseCapture();
  }
  Redraw(combo);
  Notify(combo, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(combo, CBN_CLOSEUP);
  // The old selection comes back after CBN_CLOSEUP, looked up again since the parent may have
  // acted on the notifications.
  if (!accept && (s = StateOf(combo)) != nullptr && s->selection != s->openedWith) {
    s->selection = s->openedWith;
    Redraw(combo);
    Notify(combo, CBN_SELCHANGE);
  }
}

// A new selection by the keys: while open only CBN_SELCHANGE, closed CBN_SELENDOK first.
void SelectByKey(HWND combo, int item) {
  // Example: with 5 items and item 4 selected, Down asks for 5, which is clamped to 4, equals the
  // selection, and sends nothing.
  ComboState* s = StateOf(combo);
  if (s == nullptr || Count(*s) == 0) return;
  item = std::clamp(item, 0, Count(*s) - 1);
  if (item == s->selection) return;
  s->selection = item;
  Redraw(combo);
  if (!s->dropped) Notify(combo, CBN_SELENDOK);
  Notify(combo, CBN_SELCHANGE);
}

// A click on an item of the open list.
void ChooseFromList(HWND combo, int item) {
  ComboState* s = StateOf(combo);
  if (s == nullptr) return;
  // Compared with openedWith rather than selection, because mouse moves over the list have already
  // moved the selection; setting openedWith keeps Close from restoring it.
  bool changed = item != s->openedWith;
  s->selection = item;
  s->openedWith = item;
  Close(combo, true);
  // Sent after CBN_SELENDOK and CBN_CLOSEUP, as the order in the header says.
  if (changed) Notify(combo, CBN_SELCHANGE);
}

// The number of whole rows in the list's client height, at least 1. Example: 160 pixels of rows at
// 16 give 10.
int PageRows(const ComboState& s) {
  if (s.itemHeight <= 0 || s.list == nullptr) return 1;
  RECT r;
  GetClientRect(s.list, &r);
  return std::max<int>(1, r.bottom / s.itemHeight);
}

LRESULT KeyDown(HWND hwnd, ComboState& s, WPARAM key, LPARAM lp) {
  int at = s.selection;
  switch (key) {
    case VK_F4:
      if (s.extendedUi) return 0;  // the extended interface leaves F4 alone
      if (s.dropped)
        Close(hwnd, true);
      else
        Open(hwnd);
      return 0;
    case VK_RETURN:
      if (s.dropped) Close(hwnd, true);
      return 0;
    case VK_ESCAPE:
      if (s.dropped) Close(hwnd, false);
      return 0;
    case VK_TAB:
      // Tab takes the choice and moves on, as the dialog would.
      Close(hwnd, true);
      // WM_NEXTDLGCTL with wParam 1 moves to the previous control, chosen when Shift is down;
      // posting it lets this message finish first.
      if (Window* w = Find(hwnd); w != nullptr && w->parent != nullptr)
        PostMessageA(w->parent, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
      return 0;
    case VK_DOWN:
      if (s.extendedUi && !s.dropped) {
        Open(hwnd);
        return 0;
      }
      [[fallthrough]];
    case VK_RIGHT:
      // With no selection, the first item is taken; past the last item, SelectByKey's clamp keeps
      // the last.
      SelectByKey(hwnd, at < 0 ? 0 : at + 1);
      return 0;
    case VK_UP:
    case VK_LEFT:
      SelectByKey(hwnd, at < 0 ? 0 : at - 1);
      return 0;
    case VK_HOME:
      SelectByKey(hwnd, 0);
      return 0;
    case VK_END:
      SelectByKey(hwnd, Count(s) - 1);
      return 0;
    case VK_PRIOR:
      // Example: at item 7 with 10 rows per page, Page Up asks for -3, which is clamped to 0.
      SelectByKey(hwnd, (at < 0 ? 0 : at) - PageRows(s));
      return 0;
    case VK_NEXT:
      SelectByKey(hwnd, (at < 0 ? 0 : at) + PageRows(s));
      return 0;
    default:
      return DefWindowProcA(hwnd, WM_KEYDOWN, key, lp);  // F1 asks for help
  }
}

// A letter selects the next item whose text starts with it.
void CharKey(HWND hwnd, ComboState& s, char c) {
  Window* w = Find(hwnd);
  // Control characters and space are ignored, and so are owner-drawn items without strings, since
  // those have no text to match.
  if (w == nullptr || !KeepsStrings(*w) || Count(s) == 0 || static_cast<unsigned char>(c) <= ' ') return;
  int n = Count(s);
  for (int k = 1; k <= n; ++k) {
    // The search starts after the current selection and wraps around. Example: with 4 items and
    // item 2 selected, it tries 3, 0, 1 and 2; with no selection it starts at 0.
    int i = ((s.selection < 0 ? -1 : s.selection) + k) % n;
    const std::string& text = s.items[static_cast<size_t>(i)].text;
    if (!text.empty() &&
        std::tolower(static_cast<unsigned char>(text[0])) == std::tolower(static_cast<unsigned char>(c))) {
      SelectByKey(hwnd, i);
      return;
    }
  }
}

// Returns the index the item landed on. An index out of range appends; with CBS_SORT and strings,
// the item is instead placed before the first text that is greater, ignoring case, so equal texts
// keep their order of arrival. A valid index from CB_INSERTSTRING is used as given, even when
// sorted.
int InsertItem(HWND hwnd, ComboState& s, int index, LPARAM lp) {
  Window* w = Find(hwnd);
  Item item;
  if (KeepsStrings(*w))
    item.text = TextOf(reinterpret_cast<LPCSTR>(lp));
  else
    item.data = static_cast<ULONG_PTR>(lp);
  if (index < 0 || index > Count(s)) {
    index = Count(s);
    if ((w->style & CBS_SORT) && KeepsStrings(*w)) {
      auto less = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
          return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
      };
      index = 0;
      while (index < Count(s) && !less(item.text, s.items[static_cast<size_t>(index)].text)) ++index;
    }
  }
  s.items.insert(s.items.begin() + index, std::move(item));
  // The selection moves with its item when the insertion lands at or before it.
  if (s.selection >= index) ++s.selection;
  Redraw(hwnd);
  return index;
}

// Both heights start as the font height. Owner-drawn combo boxes then let the parent change each
// one through WM_MEASUREITEM.
void MeasureItems(HWND hwnd, ComboState& s, int width) {
  Window* w = Find(hwnd);
  int fontHeight = qvgdi::FontMetrics(FontOf(s)).tmHeight;
  s.fieldHeight = s.itemHeight = fontHeight;
  if (w == nullptr || !OwnerDrawn(*w) || w->parent == nullptr) return;
  // The selection field (item -1) and the list's items (item 0), as Windows asks.
  for (int item : {-1, 0}) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = static_cast<UINT>(w->id);
    mis.itemID = static_cast<UINT>(item);
    mis.itemWidth = static_cast<UINT>(std::max(width, 0));
    mis.itemHeight = static_cast<UINT>(fontHeight);
    SendMessageA(w->parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // The parent may destroy the combo box during the send; the loop stops if it is gone.
    if ((w = Find(hwnd)) == nullptr) return;
    (item < 0 ? s.fieldHeight : s.itemHeight) = static_cast<int>(mis.itemHeight);
  }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ComboState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) return 0;
  switch (msg) {
    case WM_CREATE: {
      // Only the drop-down list is offered: a simple or editable combo box is refused.
      if ((w->style & 3) != CBS_DROPDOWNLIST) return -1;
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // The created height is kept for the list, and the window itself is cut down to the field
      // height just below.
      s->droppedHeight = cs != nullptr ? cs->cy : 0;
      MeasureItems(hwnd, *s, cs != nullptr ? cs->cx : 0);
      if ((w = Find(hwnd)) == nullptr) return -1;
      w->rect.bottom = w->rect.top + s->fieldHeight + 2 * kBorder;
      // The list starts hidden and zero-sized; Open gives it its place and size each time the
      // combo box opens.
      HWND list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "",
                                  WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                                  w->instance, nullptr);
      if (list == nullptr || (s = StateOf(hwnd)) == nullptr) return -1;
      s->list = list;
      Find(list)->owner = hwnd;
      return 0;
    }
    case WM_DESTROY:
      if (s->list != nullptr) {
        HWND list = s->list;
        // The state is cleared before DestroyWindow, so a Close reached while the list is being
        // destroyed finds it closed and does nothing.
        s->list = nullptr;
        s->dropped = false;
        DestroyWindow(list);
      }
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (s->dropped) code |= DLGC_WANTALLKEYS;  // Enter, Esc and Tab close the list
      return code;
    }
    case CB_ADDSTRING:
      return InsertItem(hwnd, *s, -1, lp);
    case CB_INSERTSTRING:
      // wParam is read as a signed 32-bit value, so -1 appends, as InsertItem does for any index
      // out of range.
      return InsertItem(hwnd, *s, static_cast<int>(static_cast<int32_t>(wp)), lp);
    case CB_DELETESTRING: {
      int i = static_cast<int>(static_cast<int32_t>(wp));
      if (i < 0 || i >= Count(*s)) return CB_ERR;
      s->items.erase(s->items.begin() + i);
      // Deleting the selected item leaves nothing selected, and deleting an earlier item shifts
      // the selection down by one; the reply is the number of items left.
      if (s->selection == i)
        s->selection = -1;
      else if (s->selection > i)
        --s->selection;
      Redraw(hwnd);
      return Count(*s);
    }
    case CB_RESETCONTENT:
      s->items.clear();
      s->selection = s->openedWith = -1;
      Redraw(hwnd);
      return CB_OKAY;
    case CB_GETCOUNT:
      return Count(*s);
    case CB_GETCURSEL:
      return s->selection;
    case CB_SETCURSEL: {
      int i = static_cast<int>(static_cast<int32_t>(wp));
      bool valid = i >= 0 && i < Count(*s);
      // An index out of range, -1 included, clears the selection and answers CB_ERR; no
      // notification is sent either way.
      s->selection = valid ? i : -1;
      Redraw(hwnd);
      return valid ? i : CB_ERR;
    }
    case CB_GETITEMDATA: {
      int i = static_cast<int>(static_cast<int32_t>(wp));
      if (i < 0 || i >= Count(*s)) return CB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(i)].data);
    }
    case CB_SETITEMDATA: {
      int i = static_cast<int>(static_cast<int32_t>(wp));
      if (i < 0 || i >= Count(*s)) return CB_ERR;
      s->items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lp);
      return CB_OKAY;
    }
    case CB_GETLBTEXT: {
      int i = static_cast<int>(static_cast<int32_t>(wp));
      if (i < 0 || i >= Count(*s) || lp == 0) return CB_ERR;
      const std::string& text = s->items[static_cast<size_t>(i)].text;
      // The buffer is the caller's, as large as CB_GETLBTEXTLEN + 1.
      CopyOut(text, reinterpret_cast<LPSTR>(lp), static_cast<int>(text.size()) + 1);
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: {
      int i = static_cast<int>(static_cast<int32_t>(wp));
      if (i < 0 || i >= Count(*s)) return CB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(i)].text.size());
    }
    case CB_SETITEMHEIGHT: {
      int height = static_cast<int>(static_cast<int32_t>(lp));
      // Heights of 1 to 255 are accepted.
      if (height <= 0 || height > 255) return CB_ERR;
      // Index -1 is the field, whose change also resizes the window; any other index sets the one
      // height shared by every row.
      if (static_cast<int32_t>(wp) == -1) {
        s->fieldHeight = height;
        FitHeight(hwnd, *s);
      } else {
        s->itemHeight = height;
      }
      Redraw(hwnd);
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      return static_cast<int32_t>(wp) == -1 ? s->fieldHeight : s->itemHeight;
    case CB_SETEXTENDEDUI:
      s->extendedUi = wp != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s->extendedUi ? TRUE : FALSE;
    case CB_SHOWDROPDOWN:
      // Closing through CB_SHOWDROPDOWN keeps the selection, like Enter.
      if (wp)
        Open(hwnd);
      else
        Close(hwnd, true);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lp == 0) return FALSE;
      RECT r;
      GetWindowRect(hwnd, &r);
      // The window rectangle extended down to the created height, never shorter than the window
      // itself.
      r.bottom = r.top + std::max<LONG>(s->droppedHeight, r.bottom - r.top);
      *reinterpret_cast<RECT*>(lp) = r;
      return TRUE;
    }
    case WM_SETTEXT:
      return CB_ERR;  // a drop-down list shows its selection only
    case WM_GETTEXT: {
      std::string text = s->selection >= 0 ? s->items[static_cast<size_t>(s->selection)].text : std::string();
      // wp is the size of the caller's buffer; the reply comes from CopyOut.
      return CopyOut(text, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
    }
    case WM_GETTEXTLENGTH:
      return s->selection >= 0 ? static_cast<LRESULT>(s->items[static_cast<size_t>(s->selection)].text.size()) : 0;
    case WM_KEYDOWN:
      return KeyDown(hwnd, *s, wp, lp);
    case WM_SYSKEYDOWN:
      // Alt+Down and Alt+Up each open a closed list or close an open one, keeping the selection.
      if (wp == VK_DOWN || wp == VK_UP) {
        if (s->dropped)
          Close(hwnd, true);
        else
          Open(hwnd);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CHAR:
      CharKey(hwnd, *s, static_cast<char>(wp));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if ((s = StateOf(hwnd)) == nullptr) return 0;
      // A press while open cancels, restoring the selection the list opened with.
      if (s->dropped) {
        Close(hwnd, false);
      } else {
        Open(hwnd);
        // tracking lets a drag from the field into the list choose the row under the release.
        if ((s = StateOf(hwnd)) != nullptr && s->dropped) s->tracking = true;
      }
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Losing focus cancels an open list before CBN_KILLFOCUS goes out.
      Close(hwnd, false);
      Redraw(hwnd);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      // Without owner drawing, both heights follow the new font and the window is refitted;
      // owner-drawn heights stay as measured.
      if (!OwnerDrawn(*w)) {
        s->fieldHeight = s->itemHeight = qvgdi::FontMetrics(FontOf(*s)).tmHeight;
        FitHeight(hwnd, *s);
      }
      if (lp) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      // Disabling cancels an open list.
      if (!wp) Close(hwnd, false);
      Redraw(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintCombo(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// The list holds the mouse while it is open: a press outside it closes it, a release
// on an item chooses that item.
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HWND combo = ComboOfList(hwnd);
  ComboState* s = StateOf(combo);
  if (s == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  // While the list holds the capture, positions arrive in its client coordinates even outside it,
  // so inside tells presses on the list from presses elsewhere.
  POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))),
           static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)))};
  RECT client;
  GetClientRect(hwnd, &client);
  bool inside = PtInRect(&client, at) != FALSE;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (inside) {
        int row = ListRowAt(hwnd, at.y);
        if (row >= 0 && row != s->selection) {
          s->selection = row;  // the highlight follows the mouse; the choice comes on release
          Redraw(combo);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press on the list starts tracking, and the release then chooses.
      if (inside) {
        s->tracking = true;
        return 0;
      }
      // Anywhere else (the combo box itself included) the press closes the list.
      Close(combo, false);
      return 0;
    case WM_LBUTTONUP: {
      bool wasTracking = s->tracking;
      s->tracking = false;
      int row = inside ? ListRowAt(hwnd, at.y) : -1;
      // A release chooses only when it lands on a row and the press began on the list or the
      // field; any other release leaves the list open.
      if (row >= 0 && wasTracking) ChooseFromList(combo, row);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // When another window takes the capture, the list closes and the opening selection returns.
      if (s->dropped && reinterpret_cast<HWND>(lp) != hwnd) Close(combo, false);
      return 0;
    case WM_MOUSEACTIVATE:
      return 3;  // MA_NOACTIVATE
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintList(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui
