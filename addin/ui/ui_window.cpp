/*
 * Implements Window's helpers as direct Win32 calls on m_hWnd, plus two free functions. Rectangles
 * are converted between screen and client coordinates by mapping their two corners. Move reads the
 * current position in the parent's client coordinates to fill in the values it keeps. The font
 * measurement borrows the screen context and restores it. The shell check reads the version word
 * once.
 */
#include "ui/ui_window.h"

#include <cstring>

#include "framework/gdi.h"

void Window::GetWindowRect(RECT& out, const CWnd* other) const {
  ::GetWindowRect(m_hWnd, &out);
  if (other == nullptr) return;
  // Maps each corner separately; a window at screen (100,100) over a client origin at (40,30)
  // becomes (60,70).
  POINT corners[2] = {{out.left, out.top}, {out.right, out.bottom}};
  ::ScreenToClient(other->m_hWnd, &corners[0]);
  ::ScreenToClient(other->m_hWnd, &corners[1]);
  out = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void Window::GetWindowRectLocal(RECT& out) const {
  ::GetWindowRect(m_hWnd, &out);
  // Subtracting the client origin's screen position puts the frame at negative values; a window at
  // (100,100) whose client starts at (104,126) gives left -4 and top -26.
  POINT origin{0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  ::OffsetRect(&out, -origin.x, -origin.y);
}

void Window::Move(int x, int y, int width, int height) {
  RECT now;
  HWND parent = ::GetParent(m_hWnd);
  ::GetWindowRect(m_hWnd, &now);
  if (parent != nullptr) {
    POINT corners[2] = {{now.left, now.top}, {now.right, now.bottom}};
    ::ScreenToClient(parent, &corners[0]);
    ::ScreenToClient(parent, &corners[1]);
    now = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // Only when both are -1 is the move skipped; a single -1 is replaced by the current value and
  // passed on.
  if (x == -1 && y == -1) flags |= SWP_NOMOVE;
  if (x == -1) x = now.left;
  if (y == -1) y = now.top;
  if (width == -1) width = now.right - now.left;
  if (height == -1) height = now.bottom - now.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, flags);
}

bool Window::PtInClient(POINT point) const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  return ::PtInRect(&client, point) != 0;
}

bool Window::PtInWindow(POINT point) const {
  RECT local;
  GetWindowRectLocal(local);
  return ::PtInRect(&local, point) != 0;
}

void Window::Redraw(const RECT* rect, bool erase) {
  // Windows that were never created or are already destroyed are skipped.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  ::InvalidateRect(m_hWnd, rect, erase ? TRUE : FALSE);
  ::UpdateWindow(m_hWnd);
}

int32_t Window::GetTextWidth(const char* text) const {
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  // Without a font from WM_GETFONT, the context's default font is measured.
  HGDIOBJ old = font != nullptr ? ::SelectObject(screen, font) : nullptr;
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &size);
  if (old != nullptr) ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  return size.cx;
}

void Window::GetText(CStr& out) const {
  const int length = ::GetWindowTextLengthA(m_hWnd);
  out.Empty();
  if (length <= 0) return;
  char* buffer = out.SetLength(length, false);
  // Passing length+1 leaves room for the terminating zero. The length is then set to the
  // characters actually copied, which may be fewer.
  const int copied = ::GetWindowTextA(m_hWnd, buffer, length + 1);
  out.SetLength(copied);
}

bool Window::HasSelection() const {
  DWORD start = 0, end = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return start != end;
}

WNDPROC SetWindowProc(HWND window, WNDPROC procedure) {
  // A null procedure leaves the window unchanged.
  if (procedure == nullptr) return nullptr;
  return reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

bool IsNewShell() {
  static const bool newShell = [] {
    const DWORD version = ::GetVersion();
    // The low byte of GetVersion is the major version and the next byte is the minor one. 4.0
    // gives true and 3.51 gives false.
    const unsigned major = version & 0xFF, minor = (version >> 8) & 0xFF;
    return major > 3 || (major == 3 && minor >= 95);
  }();
  return newShell;
}
