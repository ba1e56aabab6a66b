// Control wrappers: creation, the messages that need more than one line, and the owner
// drawing of CComboBox through the parent's reflection.
#include "framework/controls.h"

#include "framework/app.h"

namespace {

// WS_CHILD is always added; the rectangle becomes a position and size, and the id travels in the
// HMENU argument as the child's id.
BOOL CreateControl(CWnd* wnd, LPCSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return wnd->CreateEx(0, className, "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

}  // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "EDIT", style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0, e = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CEdit::SetSel(int start, int end, BOOL) {
  ::SendMessageA(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "COMBOBOX", style, rect, parent, id);
}

std::string CComboBox::GetLBText(int index) const {
  int length = GetLBTextLen(index);
  // A negative length (an index with no item) gives an empty string.
  if (length < 0) return std::string();
  // One extra byte holds the terminator that the control writes; the string is then cut to the
  // count actually copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int n = GetLBText(index, text.data());
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Reflected WM_DRAWITEM and WM_MEASUREITEM both answer TRUE, so the parent treats them as handled;
// any other message answers FALSE and the parent passes it on.
BOOL CComboBox::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    default:
      return FALSE;
  }
  *result = TRUE;
  return TRUE;
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, UPDOWN_CLASS, style, rect, parent, id);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  DWORD range = static_cast<DWORD>(::SendMessageA(m_hWnd, UDM_GETRANGE, 0, 0));
  // UDM_GETRANGE packs the lower limit in the high word and the upper in the low word, each a
  // signed 16-bit value: 0xFFFF000A gives lower -1, upper 10.
  lower = static_cast<SHORT>(HIWORD(range));
  upper = static_cast<SHORT>(LOWORD(range));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  // Answers the previous buddy, wrapped by FromHandle (null when there was none).
  return FromHandle(reinterpret_cast<HWND>(
      SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy != nullptr ? buddy->m_hWnd : nullptr))));
}

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_HEADER, style, rect, parent, id);
}
