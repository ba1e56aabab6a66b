/*
 * Draws a closed drop-down, a text area plus a button showing a shared combo-arrow bitmap, and
 * pairs it with a popup list window that floats over the screen while open. A click, F4 or an
 * arrow key calls ShowDropDown(true). That places the popup under the control, or above it near
 * the screen's bottom, gives the drop-down the keyboard focus and gives the popup the mouse
 * capture. While open, keys reach OnKeyDownMessage and are passed to the popup's list, and the
 * popup's own mouse handlers close it on an outside press or pick a row on release. A choice goes
 * through SetSelection, which keeps one checked item in the popup, and the parent then hears of
 * the close and the choice through WM_COMMAND notifications.
 */
#include "ui/ui_dropdown.h"

namespace {

constexpr UINT kVkTab = 9, kVkReturn = 13, kVkEscape = 27, kVkUp = 38, kVkDown = 40, kVkF4 = 0x73;

CBitmap theComboArrow;  // OBM_COMBO, loaded once for all drop-downs

// Loads the system arrow bitmap on first use; after FreeDropdownBitmaps has deleted it, the null
// handle makes the next call load it again.
CBitmap& ComboArrow() {
  if (theComboArrow.GetSafeHandle() == nullptr)
    theComboArrow.Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCE(OBM_COMBO)));
  return theComboArrow;
}

}  // namespace

void FreeDropdownBitmaps() { theComboArrow.DeleteObject(); }

namespace {

// Casting each 16-bit half through SHORT keeps coordinates signed, so a point left of or above the
// window, which arrives while the popup holds the capture, reads as negative rather than as a
// large positive value and fails the PtIn tests.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
               static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

}  // namespace

// ---- the popup list --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ControlDropdownList_List, ControlList)
ON_MESSAGE(WM_LBUTTONDOWN, OnPopupLButtonDown)
ON_MESSAGE(WM_RBUTTONDOWN, OnPopupRButtonDown)
ON_MESSAGE(WM_MOUSEMOVE, OnPopupMouseMove)
ON_MESSAGE(WM_LBUTTONUP, OnPopupLButtonUp)
END_MESSAGE_MAP()

void ControlDropdownList_List::AutoSelect() {
  // Nothing is chosen when something is already checked or the style sets kNoAutoSelect.
  if (!m_checked.IsEmpty() || (AttachStyle() & kNoAutoSelect) != 0) return;
  // The loop looks for exactly one unchecked, checkable row: with candidates at rows 2 and 5 the
  // second hit returns at once, while row 2 alone gets its item selected without autoSelect.
  int32_t only = -1;
  for (int32_t r = 0; r < m_rows.GetSize(); ++r) {
    if (RowState(r) != kUnchecked || (m_rows[r].flags & kRowCheckable) == 0) continue;
    if (only >= 0) return;  // more than one available
    only = r;
  }
  if (only >= 0) m_owner.SetSelection(m_rows[only].item, 0, false);
}

// An item needs a row in this view; greyed items and headings never qualify, and a row with
// children is refused only when the kParentsGreyed style is set.
bool ControlDropdownList_List::IsSelectable(int32_t item) const {
  const int32_t row = RowOfItem(item);
  if (row < 0 || m_model == nullptr) return false;
  const ControlListData::Item& it = m_model->ItemAt(item);
  if (it.IsGreyed() || it.IsHeading()) return false;
  return (m_rows[row].flags & kRowHasChildren) == 0 || (AttachStyle() & kParentsGreyed) == 0;
}

// Inside the client area the list handles the press as usual; a press outside the window entirely
// closes the popup.
LRESULT ControlDropdownList_List::OnPopupLButtonDown(WPARAM keys, LPARAM point) {
  const POINT p = PointOf(point);
  if (PtInClient(p)) return OnLButtonDownMessage(keys, point);
  if (PtInWindow(p)) {
    // The scroll bar: let it have the press, then hold the mouse again.
    ::ReleaseCapture();
    // The capture is released first because the default WM_NCLBUTTONDOWN handling runs its own
    // scroll-bar tracking and returns only when the button is let go. The point goes in screen
    // coordinates, which that message takes, and the capture is taken back afterwards so later
    // presses outside still close the popup.
    POINT screen = p;
    ::ClientToScreen(m_hWnd, &screen);
    ::SendMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
    ::SetCapture(m_hWnd);
    return 0;
  }
  m_owner.ShowDropDown(false);
  return 0;
}

LRESULT ControlDropdownList_List::OnPopupRButtonDown(WPARAM, LPARAM point) {
  // A right press outside the popup closes it; inside, it is swallowed.
  if (!PtInWindow(PointOf(point))) m_owner.ShowDropDown(false);
  return 0;
}

LRESULT ControlDropdownList_List::OnPopupMouseMove(WPARAM keys, LPARAM point) {
  const POINT p = PointOf(point);
  // While a drag begun by a press in the list is on, the highlight shows only with the pointer
  // over the rows, and movement reaches the list only with the left button down; without a drag,
  // hovering moves the caret to the row under the pointer.
  if (IsDragging()) {
    ShowHighlight(PtInClient(p));
    if ((keys & MK_LBUTTON) != 0) return OnMouseMoveMessage(keys, point);
    return 0;
  }
  if (PtInClient(p)) {
    const int32_t visible = VisibleAt(p.y);
    if (visible >= 0) MoveCaret(visible);
  }
  return 0;
}

LRESULT ControlDropdownList_List::OnPopupLButtonUp(WPARAM, LPARAM point) {
  if (!IsDragging()) return 0;
  StopDrag();
  const POINT p = PointOf(point);
  // A release outside the client area or below the last row gives -1, which leaves the popup open.
  // A release on a row selects its item, closes the popup and notifies the parent, in that order,
  // even when that row was already the selection and SetSelection returned false.
  const int32_t row = PtInClient(p) ? VisibleToRow(VisibleAt(p.y)) : -1;
  if (row < 0) {
    ::SetCapture(m_hWnd);  // still open: keep the mouse
    return 0;
  }
  m_owner.SetSelection(m_rows[row].item, 0, true);
  m_owner.ShowDropDown(false);
  m_owner.NotifyChoice();
  return 0;
}

// ---- the drop-down -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ControlDropdownList, Control)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMessage)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCodeMessage)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMessage)
ON_MESSAGE(WM_SETFONT, OnSetFontMessageDropdown)
ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
ON_MESSAGE(WM_SETFOCUS, OnFocusMessage)
ON_MESSAGE(WM_KILLFOCUS, OnFocusMessage)
END_MESSAGE_MAP()

ControlDropdownList::ControlDropdownList() : m_popup(*this) { m_popup.SetOwnerDropdown(this); }

// The popup is a child of the desktop, so it is not destroyed with the dialog; both this and
// OnDestroyMessage destroy it while it still exists.
ControlDropdownList::~ControlDropdownList() {
  if (m_popup.m_hWnd != nullptr) m_popup.DestroyWindow();
}

bool ControlDropdownList::Create(const RECT& rect, CWnd* parent, UINT id, ControlListData* model, uint32_t style,
                                 uint32_t typeMask, bool expand) {
  LPCSTR windowClass = AfxRegisterWndClass(CS_PARENTDC, ::LoadCursorA(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_CLIENTEDGE, windowClass, "__qx_Dropdown", 0x50010000, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return false;
  // The popup starts hidden with zero size as a topmost tool window under the desktop, so it can
  // float over other windows; ShowDropDown gives it its place and size. If it cannot be made, the
  // drop-down window is destroyed again, so Create leaves both windows or none.
  LPCSTR listClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
  if (!m_popup.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, listClass, "__qx_DropdownList", 0x44800000, 0, 0, 0, 0,
                        ::GetDesktopWindow(), nullptr)) {
    DestroyWindow();
    return false;
  }
  m_popup.SetOwner(this);
  // The parent's font goes through WM_SETFONT, so OnSetFontMessageDropdown passes it on to the
  // popup as well; the model is attached last, with nothing selected.
  if (parent != nullptr) SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), TRUE);
  if (model != nullptr) m_popup.Attach(model, style, typeMask, expand);
  return true;
}

void ControlDropdownList::SetDropHeight(int32_t rows) {
  const int32_t items = m_popup.Model() != nullptr ? m_popup.Model()->GetCount() : 0;
  // Example: 8 rows asked, 5 items and a row height of 16 give 5 * 16 + 2 = 82 pixels; with no
  // model or an empty one only the 2 border pixels are left, so a call before a model is attached
  // gives 2.
  m_dropHeight = (rows < items ? rows : items) * m_popup.RowHeight() + 2;
}

int32_t ControlDropdownList::GetSelectedItem() const {
  const auto& checked = m_popup.CheckedItems();
  // The selection is the first checked item in the popup's view, -1 when none is checked.
  return checked.IsEmpty() ? -1 : checked[0];
}

bool ControlDropdownList::SetSelection(int32_t item, int32_t, bool autoSelect) {
  // Returns false with nothing changed when the item is already the selection (-1 included) or
  // cannot be selected.
  if (item == GetSelectedItem()) return false;
  if (item >= 0 && !m_popup.IsSelectable(item)) return false;
  if (item >= 0) {
    // Checking first claims the item for this view; UncheckAll then clears the view, the item
    // included, so it is checked once more and ends as the only checked item.
    m_popup.CheckItem(item, true);
    m_popup.UncheckAll();
    m_popup.CheckItem(item, true);
  } else {
    m_popup.UncheckAll();
  }
  m_selected = item;
  // AutoSelectViews runs on the model only when asked for; the text area is repainted either way.
  if (autoSelect && m_popup.Model() != nullptr) m_popup.Model()->AutoSelectViews();
  RepaintText();
  return true;
}

bool ControlDropdownList::IsDroppedDown() const {
  return m_popup.m_hWnd != nullptr && ::IsWindowVisible(m_popup.m_hWnd);
}

void ControlDropdownList::ShowDropDown(bool show) {
  // Nothing happens without a popup window or when it is already in the asked state.
  if (m_popup.m_hWnd == nullptr || IsDroppedDown() == show) return;
  if (show) {
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    int top = r.bottom;
    // Example: with a screen 768 high, r.bottom 700 and m_dropHeight 100, 800 > 768 puts the
    // popup's top at r.top - 100, just above the control.
    if (top + m_dropHeight > ::GetSystemMetrics(SM_CYSCREEN)) top = r.top - m_dropHeight;
    ::SetFocus(m_hWnd);
    // The focus goes to the drop-down itself, not to the popup, which is shown without activation,
    // so keys keep arriving at OnKeyDownMessage; the popup's caret starts on the current
    // selection.
    m_popup.SetCaretItem(GetSelectedItem());
    ::SetWindowPos(m_popup.m_hWnd, HWND_TOPMOST, r.left, top, r.right - r.left, m_dropHeight,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The popup draws as focused with its highlight, and the capture lets it see presses outside
    // itself.
    m_popup.SetFocusBit(true);
    m_popup.ShowHighlight(true);
    ::SetCapture(m_popup.m_hWnd);
  } else {
    ::ShowWindow(m_popup.m_hWnd, SW_HIDE);
    // The capture is released only when the popup holds it, leaving another window's capture
    // alone; the parent then hears of the close through kNotifyDropClosed.
    if (::GetCapture() == m_popup.m_hWnd) ::ReleaseCapture();
    m_popup.SetFocusBit(false);
    HWND parent = ::GetParent(m_hWnd);
    if (parent != nullptr)
      ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(0, kNotifyDropClosed), reinterpret_cast<LPARAM>(m_hWnd));
  }
  // Repainted both ways, since the text area's highlight depends on the popup being closed.
  RepaintText();
}

void ControlDropdownList::NotifyChoice() {
  // The low word of wParam is 0 and the high word the code, with the sender's window handle in
  // lParam, in the WM_COMMAND layout a control uses.
  HWND parent = ::GetParent(m_hWnd);
  if (parent != nullptr)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(0, kNotifyCheckChanged), reinterpret_cast<LPARAM>(m_hWnd));
}

CStr ControlDropdownList::SelectionText() const {
  const int32_t item = GetSelectedItem();
  ControlListData* model = m_popup.Model();
  if (item < 0 || model == nullptr) return CStr();
  CStr text;
  model->GetItemText(item, 0, text);
  // Each ancestor's text goes in front: item "Age" under "Person" under "Survey" reads "Survey -
  // Person - Age".
  for (int32_t parent = model->GetParent(item); parent >= 0; parent = model->GetParent(parent)) {
    CStr outer;
    model->GetItemText(parent, 0, outer);
    text = outer + CStr(" - ") + text;
  }
  return text;
}

int32_t ControlDropdownList::ButtonWidth() const {
  BITMAP info{};
  if (ComboArrow().GetSafeHandle() != nullptr) ComboArrow().GetBitmap(&info);
  // With no bitmap loaded the width stays 0, giving 4.
  return info.bmWidth + 4;
}

void ControlDropdownList::RepaintText() {
  if (m_hWnd == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Only the text area is invalidated; the button part is left as it is.
  client.right -= ButtonWidth();
  Redraw(&client, false);
}

LRESULT ControlDropdownList::OnPaintMessage(WPARAM, LPARAM) {
  CPaintDC dc(this);
  CXDC x(&dc);
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  // The button is the rightmost ButtonWidth pixels of the client area and the text area takes the
  // rest.
  CRect button(client.right - ButtonWidth(), client.top, client.right, client.bottom);
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  x.FillRect(button.left, button.top, button.right - 1, button.bottom - 1, &face);
  dc.DrawEdge(&button, EDGE_RAISED, BF_RECT);
  x.DrawBitmapCentred(button, &ComboArrow(), SRCCOPY);
  CRect text(client.left, client.top, button.left, client.bottom);
  CBrush window(::GetSysColor(COLOR_WINDOW));
  x.FillRect(text.left, text.top, text.right - 1, text.bottom - 1, &window);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc.m_hDC, font) : nullptr;
  COLORREF colour = ::GetSysColor(COLOR_WINDOWTEXT);
  // The text area shows highlighted with a focus rectangle only while the drop-down has the focus
  // and its popup is closed; while open, the popup's caret carries the highlight.
  if (::GetFocus() == m_hWnd && !IsDroppedDown()) {
    CRect inset = text;
    inset.DeflateRect(1, 1);
    CBrush highlight(::GetSysColor(COLOR_HIGHLIGHT));
    x.FillRect(inset.left, inset.top, inset.right - 1, inset.bottom - 1, &highlight);
    dc.DrawFocusRect(&inset);
    colour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  // The text gets a 3-pixel left margin; the font selected above is put back before returning.
  CRect textArea(text.left + 3, text.top, text.right, text.bottom);
  x.DrawText(textArea, SelectionText(), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour, CXDC::kTransparent);
  if (oldFont != nullptr) ::SelectObject(dc.m_hDC, oldFont);
  return 0;
}

LRESULT ControlDropdownList::OnKeyDownMessage(WPARAM key, LPARAM data) {
  if (IsDroppedDown()) {
    // While open, Tab and Return commit the popup's caret item; when SetSelection refuses (same
    // item, not selectable, or none) the popup stays open and the key is consumed.
    if (key == kVkTab || key == kVkReturn) {
      if (SetSelection(m_popup.GetCaretItem(), 0, true)) {
        ShowDropDown(false);
        NotifyChoice();
        // The Tab is posted again so that, with the popup now closed, it goes through the
        // closed-state handling.
        if (key == kVkTab) PostMessage(WM_KEYDOWN, key, data);
      }
      return 0;
    }
    if (key == kVkEscape || key == kVkF4) {
      ShowDropDown(false);
      return 0;
    }
    // Other keys go to the list's keyboard handling, with the repeat count taken from the low word
    // of lParam.
    m_popup.Key(static_cast<UINT>(key), static_cast<int>(data & 0xFFFF));
    return 0;
  }
  // While closed, Up, Down and F4 open the popup and other keys get default handling.
  if (key == kVkUp || key == kVkDown || key == kVkF4) {
    ShowDropDown(true);
    return 0;
  }
  return Default();
}

// While open, the dialog manager must leave every key, Tab and Return included, to this window.
LRESULT ControlDropdownList::OnGetDlgCodeMessage(WPARAM, LPARAM) { return IsDroppedDown() ? DLGC_WANTALLKEYS : 0x81; }

LRESULT ControlDropdownList::OnLButtonDownMessage(WPARAM, LPARAM) {
  ShowDropDown(true);
  return 0;
}

LRESULT ControlDropdownList::OnSetFontMessageDropdown(WPARAM font, LPARAM redraw) {
  m_font = reinterpret_cast<HFONT>(font);
  // The popup's list gets the same font as the closed text.
  if (m_popup.m_hWnd != nullptr) m_popup.SendMessage(WM_SETFONT, font, redraw);
  return Default();
}

LRESULT ControlDropdownList::OnDestroyMessage(WPARAM, LPARAM) {
  if (m_popup.m_hWnd != nullptr) m_popup.DestroyWindow();
  return Default();
}

LRESULT ControlDropdownList::OnFocusMessage(WPARAM, LPARAM) {
  // Both gaining and losing the focus change the text area's highlight.
  RepaintText();
  return Default();
}
