/*
 * A flat picture button whose whole state lives in m_state: mouse messages pass through Track,
 * which sets the hot and held bits and holds the mouse capture while hot, and a left release
 * inside the client area completes a click. A click flips the checked bit on a toggle and sends
 * BN_CLICKED to the parent, as SetCheck does; painting reads only m_state and the loaded cells.
 */
#include "ui/ui_button.h"

namespace {
// Sign-extends each 16-bit coordinate, so that a point left of or above the client area, reported
// while the button holds the capture, stays negative and falls outside it.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
               static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}
}  // namespace

BEGIN_MESSAGE_MAP(ControlBitmapButton, Control)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMessage)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUpMessage)
END_MESSAGE_MAP()

bool ControlBitmapButton::Create(const RECT& rect, CWnd* parent, UINT id, UINT bitmapId, bool toggle) {
  // A toggle's strip has two cells, normal then checked; kToggle is the only bit set at first.
  m_images.Load(bitmapId, toggle ? 2 : 1, 1);
  m_state = toggle ? kToggle : 0;
  LPCSTR windowClass = AfxRegisterWndClass(CS_PARENTDC, ::LoadCursorA(nullptr, IDC_ARROW));
  return CreateEx(0, windowClass, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) != FALSE;
}

void ControlBitmapButton::SetCheck(bool checked) {
  if (IsChecked() == checked) return;
  m_state = checked ? m_state | kChecked : m_state & ~kChecked;
  Redraw(nullptr, false);
  NotifyParent();
}

void ControlBitmapButton::NotifyParent() {
  HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void ControlBitmapButton::Track(bool held, POINT point) {
  HWND parent = ::GetParent(m_hWnd);
  // The button counts as hot only while its parent is the active window, so the buttons of an
  // inactive window do not light up.
  const bool hot = PtInClient(point) && parent != nullptr && ::GetActiveWindow() == parent;
  const bool wasHot = (m_state & kHot) != 0, wasHeld = (m_state & kHeld) != 0;
  if (hot == wasHot && held == wasHeld) return;
  // Captured while hot, so that the button sees the mouse leave.
  if (hot != wasHot) {
    if (hot) {
      ::SetCapture(m_hWnd);
    } else if (::GetCapture() == m_hWnd) {
      ::ReleaseCapture();
    }
  }
  m_state = (m_state & ~(kHot | kHeld)) | (hot ? kHot : 0) | (held ? kHeld : 0);
  Redraw(nullptr, false);
}

LRESULT ControlBitmapButton::OnMouseMoveMessage(WPARAM keys, LPARAM point) {
  Track((keys & MK_LBUTTON) != 0, PointOf(point));
  return 0;
}

LRESULT ControlBitmapButton::OnLButtonDownMessage(WPARAM keys, LPARAM point) {
  Track(true, PointOf(point));
  (void)keys;
  return 0;
}

LRESULT ControlBitmapButton::OnLButtonUpMessage(WPARAM keys, LPARAM point) {
  // A release outside the client area ends the press without a click: Track clears held and, as
  // the point is not hot, gives up the capture.
  if (!PtInClient(PointOf(point))) {
    Track(false, PointOf(point));
    (void)keys;
    return 0;
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_state &= ~(kHot | kHeld);
  // Only a toggle flips its check on a click; a push button still notifies its parent.
  if ((m_state & kToggle) != 0) m_state ^= kChecked;
  Redraw(nullptr, false);
  NotifyParent();
  return 0;
}

LRESULT ControlBitmapButton::OnPaintMessage(WPARAM, LPARAM) {
  CPaintDC dc(this);
  CXDC x(&dc);
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  // Right and bottom less one, because FillRect includes both edges.
  x.FillRect(client.left, client.top, client.right - 1, client.bottom - 1, &face);
  const bool hot = (m_state & kHot) != 0, held = (m_state & kHeld) != 0, checked = IsChecked();
  // The picture shifts one pixel down and right while held, or while hot and checked; the checked
  // cell shows only when checked and not hot, so a hovered checked toggle draws cell 0 shifted by
  // one.
  const int offset = held || (hot && checked) ? 1 : 0;
  const int cell = checked && !hot ? 1 : 0;
  x.DrawImage((client.Width() - m_images.CellWidth()) / 2 + offset,
              (client.Height() - m_images.CellHeight()) / 2 + offset, m_images, cell, 0);
  // The frame is raised while hot and not pressed, sunken while checked or held; it runs clockwise
  // from the bottom-left corner, with top and left in the first colour.
  if (hot || checked) {
    const bool sunken = checked || held;
    const COLORREF topLeft = ::GetSysColor(sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    const COLORREF bottomRight = ::GetSysColor(sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    const int right = client.right - 1, bottom = client.bottom - 1;
    dc.MoveTo(0, bottom);
    x.LineTo(0, 0, topLeft);
    x.LineTo(right, 0, topLeft);
    x.LineTo(right, bottom, bottomRight);
    x.LineTo(0, bottom, bottomRight);
  }
  return 0;
}
