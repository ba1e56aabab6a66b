// Window operations shared by the dialog base and the custom controls.
//
// Window adds no data and no virtual operations to the framework's window class: it is
// a layer of operations, so that any CWnd-derived class can take it as its base.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "framework/afxwin.h"

class Window : public CWnd {
 public:
  CWnd* GetParent() const { return CWnd::GetParent(); }
  void GetClientRect(RECT& out) const { ::GetClientRect(m_hWnd, &out); }
  // The window rectangle in `other`'s client coordinates, or on the screen for null.
  void GetWindowRect(RECT& out, const CWnd* other = nullptr) const;
  // The window rectangle in the window's own client coordinates (the non-client area
  // lies at negative positions or beyond the client size).
  void GetWindowRectLocal(RECT& out) const;
  // Moves and sizes the window in its parent's client coordinates; -1 keeps that value;
  // x and y both -1 only sizes it. The z-order never changes.
  void Move(int x, int y, int width, int height);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  bool PtInClient(POINT point) const;
  bool PtInWindow(POINT point) const;
  void Show(bool show) { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
  // Invalidates the rectangle (null: the whole window) and updates the window at once.
  void Redraw(const RECT* rect = nullptr, bool erase = true);
  // The text's width in the window's current font on a screen context.
  int32_t GetTextWidth(const char* text) const;
  void GetText(CStr& out) const;
  // An edit control's selection is not empty.
  bool HasSelection() const;
};

// Replaces the window's procedure unless `procedure` is null; answers the old one (null
// when nothing was replaced).
WNDPROC SetWindowProc(HWND window, WNDPROC procedure);

// Windows 95 or NT 4 shell or later (version 3.95 on): read once and kept.
bool IsNewShell();
