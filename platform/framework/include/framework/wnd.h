// Windows of the framework: message maps, CCmdTarget and CWnd.
//
// A CWnd is attached to at most one window handle. Windows made through CreateEx (and
// dialogs, and the window that follows AfxHookWindowCreate) are subclassed with the
// framework's window procedure, which routes each message through the object's virtual
// WindowProc: the message map first, then DefWindowProc (the window's previous
// procedure). Exceptions never leave the framework's window procedure: a CException
// that reaches it goes to CWinApp::ProcessWndProcException and is deleted there; any
// other exception is noted the same way (framework/testing.h lists them).
#pragma once

#include <string>

#include "framework/exception.h"
#include "windows.h"

class CWnd;
class CDC;
class CFont;
class CDataExchange;
class CPoint;
struct AFX_MSGMAP;

class CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();
};

// One message-map entry: the message, for WM_COMMAND the notification code and the
// range of ids, and the handler, which calls the member of the map's class.
using AfxMsgHandler = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
struct AFX_MSGMAP_ENTRY {
  UINT message;  // 0 ends the map
  UINT code;     // WM_COMMAND: the notification code
  UINT id;       // WM_COMMAND: the first id
  UINT lastId;   // WM_COMMAND: the last id
  AfxMsgHandler handler;
};
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr }                                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

#define QV_MSG(msg, body)                                                     \
  {msg, 0, 0, 0, [](CCmdTarget* t, WPARAM wParam, LPARAM lParam) -> LRESULT { \
     auto* self = static_cast<ThisClass*>(t);                                 \
     (void)self;                                                              \
     (void)wParam;                                                            \
     (void)lParam;                                                            \
     body                                                                     \
   }},

// Any message: LRESULT OnX(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) QV_MSG(message, return self->memberFxn(wParam, lParam);)
// WM_COMMAND from a control or menu: void OnX().
#define ON_COMMAND(id, memberFxn)                                                                              \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
     static_cast<ThisClass*>(t)->memberFxn();                                                                  \
     return 0;                                                                                                 \
   }},
#define ON_CONTROL(code, id, memberFxn)                                               \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                     \
     static_cast<ThisClass*>(t)->memberFxn();                                         \
     return 0;                                                                        \
   }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

#define ON_WM_CREATE() QV_MSG(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() QV_MSG(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_CLOSE() QV_MSG(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_PAINT() QV_MSG(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND() \
  QV_MSG(WM_ERASEBKGND, return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)
#define ON_WM_TIMER() QV_MSG(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;)
#define ON_WM_SIZE()                                                                              \
  QV_MSG(WM_SIZE, self->OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), \
                               HIWORD(static_cast<DWORD_PTR>(lParam)));                           \
         return 0;)
#define ON_WM_ACTIVATE()                                                                                          \
  QV_MSG(WM_ACTIVATE,                                                                                             \
         self->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0); \
         return 0;)
#define ON_WM_SHOWWINDOW() \
  QV_MSG(WM_SHOWWINDOW, self->OnShowWindow(wParam != 0, static_cast<UINT>(lParam)); return 0;)
#define ON_WM_QUERYNEWPALETTE() QV_MSG(WM_QUERYNEWPALETTE, return self->OnQueryNewPalette();)
#define ON_WM_PALETTECHANGED() \
  QV_MSG(WM_PALETTECHANGED, self->OnPaletteChanged(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_HELPINFO() QV_MSG(WM_HELP, return self->OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));)
#define ON_WM_CONTEXTMENU()                                                                                      \
  QV_MSG(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                   \
                                             POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),   \
                                                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))}); \
         return 0;)
#define ON_WM_SETCURSOR()                                                           \
  QV_MSG(WM_SETCURSOR,                                                              \
         return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), \
                                  LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));)

// Mouse and keyboard messages of controls, in the framework's handler forms.
#define QV_POINT_OF(lp)                                          \
  CPoint(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))), \
         static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))))
#define QV_KEY_MSG(msg, fxn)                                                               \
  QV_MSG(msg, self->fxn(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), \
                        HIWORD(static_cast<DWORD_PTR>(lParam)));                           \
         return 0;)
#define QV_MOUSE_MSG(msg, fxn) QV_MSG(msg, self->fxn(static_cast<UINT>(wParam), QV_POINT_OF(lParam)); return 0;)
// void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) and the same for OnChar.
#define ON_WM_KEYDOWN() QV_KEY_MSG(WM_KEYDOWN, OnKeyDown)
#define ON_WM_CHAR() QV_KEY_MSG(WM_CHAR, OnChar)
// void OnSysCommand(UINT id, LPARAM lParam): the system menu's commands (SC_CLOSE...).
#define ON_WM_SYSCOMMAND() QV_MSG(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)
// UINT OnGetDlgCode().
#define ON_WM_GETDLGCODE() QV_MSG(WM_GETDLGCODE, return static_cast<LRESULT>(self->OnGetDlgCode());)
// void OnSetFocus(CWnd* oldWnd), void OnKillFocus(CWnd* newWnd).
#define ON_WM_SETFOCUS() \
  QV_MSG(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_KILLFOCUS() \
  QV_MSG(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
// void OnXButtonY(UINT flags, CPoint point), point in client coordinates.
#define ON_WM_LBUTTONDOWN() QV_MOUSE_MSG(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QV_MOUSE_MSG(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QV_MOUSE_MSG(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QV_MOUSE_MSG(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_MOUSEMOVE() QV_MOUSE_MSG(WM_MOUSEMOVE, OnMouseMove)
// void OnNcLButtonDown(UINT hitTest, CPoint point), point in screen coordinates.
#define ON_WM_NCLBUTTONDOWN() QV_MOUSE_MSG(WM_NCLBUTTONDOWN, OnNcLButtonDown)
// void OnVScroll(UINT code, UINT pos, CWnd* scrollBar): scrollBar is the up-down that
// sent it, or null for the window's own scroll bar.
#define ON_WM_VSCROLL()                                                                                     \
  QV_MSG(WM_VSCROLL, self->OnVScroll(LOWORD(wParam), static_cast<UINT>(static_cast<SHORT>(HIWORD(wParam))), \
                                     CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));                     \
         return 0;)
// void OnEnable(BOOL enable), void OnCaptureChanged(CWnd* wnd).
#define ON_WM_ENABLE() QV_MSG(WM_ENABLE, self->OnEnable(wParam != 0); return 0;)
#define ON_WM_CAPTURECHANGED() \
  QV_MSG(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return 0;)
// void OnDrawItem(int id, LPDRAWITEMSTRUCT), void OnMeasureItem(int id, LPMEASUREITEMSTRUCT).
#define ON_WM_DRAWITEM()                                                                                      \
  QV_MSG(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
         return TRUE;)
#define ON_WM_MEASUREITEM()                                                                            \
  QV_MSG(WM_MEASUREITEM,                                                                               \
         self->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); \
         return TRUE;)
// WM_NOTIFY from control `id` with notification `code`: void OnX(NMHDR*, LRESULT* result);
// the result (0 unless the handler sets it) is the message's answer.
#define ON_NOTIFY(code, id, memberFxn)                                                 \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),   \
   [](CCmdTarget* t, WPARAM, LPARAM lParam) -> LRESULT {                               \
     LRESULT result = 0;                                                               \
     static_cast<ThisClass*>(t)->memberFxn(reinterpret_cast<NMHDR*>(lParam), &result); \
     return result;                                                                    \
   }},
// Control notifications by WM_COMMAND: void OnX().
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)

class CWnd : public CCmdTarget {
 public:
  HWND m_hWnd = nullptr;

  CWnd() = default;
  // Destroys the window when it still exists (a framework object outliving its window
  // is fine; a window outliving its object is not).
  ~CWnd() override;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The permanent object of a window, or a temporary one made for it (kept until the
  // window is gone). Null for null.
  static CWnd* FromHandle(HWND hWnd);
  // The permanent object only.
  static CWnd* FromHandlePermanent(HWND hWnd);
  BOOL Attach(HWND hWnd);
  HWND Detach();
  // Routes the window's messages through this object.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                        HWND parent, HMENU menuOrId, LPVOID param = nullptr);
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // Window operations over the handle.
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
  // The window's owner, as SetWindowLongPtr(GWLP_HWNDPARENT) sets it: a top-level
  // window's, or a child of the desktop's (a drop-down's list, owned by its control).
  void SetOwner(CWnd* owner) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT,
                        reinterpret_cast<LONG_PTR>(owner != nullptr ? owner->m_hWnd : nullptr));
  }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  // The next (or previous) control after `control` in the tab order of this dialog.
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control != nullptr ? control->m_hWnd : nullptr, previous));
  }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
  int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
  std::string GetWindowText() const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPRECT rect) const;
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  // Centres the window on `alternate`, else on its parent or owner, else on the screen.
  void CenterWindow(CWnd* alternate = nullptr);
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
  static CWnd* FindWindow(LPCSTR className, LPCSTR windowName) {
    return FromHandle(::FindWindowA(className, windowName));
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) {
    return ::SetTimer(m_hWnd, id, elapse, proc);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(const RECT* rect = nullptr, HRGN rgn = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rect, rgn, flags);
  }
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageA(m_hWnd, msg, wp, lp); }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageA(m_hWnd, msg, wp, lp); }
  void SendMessageToDescendants(UINT msg, WPARAM wp = 0, LPARAM lp = 0, BOOL deep = TRUE);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  CDC* GetDC();
  int ReleaseDC(CDC* dc);
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
  void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);

  // The message now being handled, passed to DefWindowProc.
  LRESULT Default();
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The message map: answers whether a handler took the message.
  virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // WM_COMMAND: the map's ON_COMMAND / ON_CONTROL entries; false when none matched.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // Called after the window's last message; the object may delete itself here.
  virtual void PostNcDestroy() {}
  // A message the parent reflects back to the control that sent it (WM_DRAWITEM and
  // WM_MEASUREITEM of owner-drawn controls, when the parent's map does not take them):
  // true when the control handled it, with its answer in `result`.
  virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Reflects the current WM_DRAWITEM or WM_MEASUREITEM to its control; false when no
  // framework control took it.
  BOOL ReflectChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Handlers of the map macros. Each passes the message on (Default).
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnClose();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnShowWindow(BOOL show, UINT status);
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* changer);
  BOOL OnHelpInfo(HELPINFO* info);
  void OnContextMenu(CWnd* window, POINT point);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnKeyDown(UINT nChar, UINT repeat, UINT flags);
  void OnChar(UINT nChar, UINT repeat, UINT flags);
  UINT OnGetDlgCode();
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnNcLButtonDown(UINT hitTest, CPoint point);
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
  void OnEnable(BOOL enable);
  void OnCaptureChanged(CWnd* wnd);
  // Reflect the item to its owner-drawn control, else pass the message on.
  void OnDrawItem(int id, LPDRAWITEMSTRUCT drawItem);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measureItem);

  // For the window procedure and the creation hook.
  WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }
  void OnNcDestroyInternal();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

  WNDPROC m_pfnSuper = nullptr;  // the window's procedure before the framework's
};

// The framework's window procedure.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The next window created on this thread is attached to `wnd` and subclassed (how
// CreateEx, dialogs and message boxes get their objects). Unhook answers whether the
// hook was still waiting.
void AfxHookWindowCreate(CWnd* wnd);
bool AfxUnhookWindowCreate();
// Registers (once) a window class with the framework's naming: "Afx:<instance>:<style>
// :<cursor>:<brush>:<icon>", whose procedure is DefWindowProc (CreateEx subclasses).
// The answer lives until the program ends.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
