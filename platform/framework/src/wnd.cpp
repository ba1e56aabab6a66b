// CWnd: the maps from handles to objects, the framework's window procedure with its
// message maps, creation through the creation hook, and the window operations.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "framework/testing.h"
#include "framework_internal.h"

namespace {

// The permanent map holds objects attached by Attach, which it does not own. The temporary map
// holds wrappers that FromHandle makes for handles with no permanent object. Those wrappers are
// deleted only by PurgeTemporaryWindows or DeleteTempMaps.
struct WndMaps {
  std::unordered_map<HWND, CWnd*> permanent;
  std::map<HWND, CWnd*> temporary;  // owned
};

// Never destroyed: windows may be destroyed by static destructors at exit.
WndMaps& Maps() {
  static auto* maps = new WndMaps();
  return *maps;
}

// This is a stack with one entry per nested AfxWndProc call, so a handler that sends a message to
// another window pushes a second entry. Default always reads the top entry.
std::vector<MSG>& CurrentMessages() {
  static auto* stack = new std::vector<MSG>();
  return *stack;
}

// NoteWndProcException appends to this list, WndProcExceptions hands out a copy of it, and
// ClearWndProcExceptions empties it.
std::vector<std::string>& Notes() {
  static auto* notes = new std::vector<std::string>();
  return *notes;
}

// theWndInit is the object that AfxHookWindowCreate sets aside for the next created window, and
// theCbtHook is the hook installed for it. CreationHook clears both once the object is attached.
CWnd* theWndInit = nullptr;
HHOOK theCbtHook = nullptr;

// Clearing m_hWnd first makes ~CWnd skip its DestroyWindow branch.
void DeleteTemporary(CWnd* wnd) {
  wnd->m_hWnd = nullptr;  // a temporary wrapper never destroys its window
  delete wnd;
}

// A wrapper goes when its window is gone or a permanent object now owns the handle. Taking the
// iterator from erase keeps the loop valid while it removes entries.
void PurgeTemporaryWindows() {
  WndMaps& maps = Maps();
  for (auto it = maps.temporary.begin(); it != maps.temporary.end();) {
    if (!::IsWindow(it->first) || maps.permanent.count(it->first) != 0) {
      DeleteTemporary(it->second);
      it = maps.temporary.erase(it);
    } else {
      ++it;
    }
  }
}

// On the first HCBT_CREATEWND after AfxHookWindowCreate, this attaches the waiting object to the
// new handle before the window receives WM_NCCREATE or WM_CREATE. It then routes the window to
// AfxWndProc and removes itself. Every other code, and every later creation, only passes through.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && theWndInit != nullptr) {
    CWnd* wnd = theWndInit;
    // The pending object is cleared before anything else, so only this window takes the object and
    // any window created during its creation passes through.
    theWndInit = nullptr;
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    wnd->Attach(hwnd);
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The old procedure is kept as super only when it differs from AfxWndProc; otherwise
    // DefWindowProc would call AfxWndProc again and recurse.
    if (old != &AfxWndProc) *wnd->GetSuperWndProcAddr() = old;
    // The global is cleared before unhooking, so the AfxUnhookWindowCreate that CreateEx calls
    // afterwards finds nothing left to remove.
    HHOOK hook = theCbtHook;
    theCbtHook = nullptr;
    ::UnhookWindowsHookEx(hook);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps the message being handled for Default while a handler runs.
class CurrentMessage {
 public:
  // Pushing here and popping in the destructor keeps the stack balanced on every way out of
  // AfxWndProc's inner scope. Copying is deleted so that one push is never popped twice.
  CurrentMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    CurrentMessages().push_back(m);
  }
  ~CurrentMessage() { CurrentMessages().pop_back(); }
  CurrentMessage(const CurrentMessage&) = delete;
  CurrentMessage& operator=(const CurrentMessage&) = delete;
};

// With an application, its ProcessWndProcException decides the result. Without one, the message
// number and text are noted, for example "0x0001: out of memory", and WM_CREATE answers -1, which
// fails the creation. In every case e->Delete frees the exception.
LRESULT ReportException(CException* e, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  LRESULT result = 0;
  if (CWinApp* app = AfxGetApp()) {
    try {
      result = app->ProcessWndProcException(e, &m);
    } catch (...) {
      // An exception thrown by the application's own handler is swallowed and noted, and the
      // result stays 0.
      qvfw::NoteWndProcException("the exception handler of the application failed");
    }
  } else {
    char text[512];
    e->GetErrorMessage(text, sizeof text);
    char head[16];
    // Sixteen bytes fit the longest head, "0xFFFFFFFF: " plus its terminator.
    std::snprintf(head, sizeof head, "0x%04X: ", msg);
    qvfw::NoteWndProcException(head + std::string(text));
    result = msg == WM_CREATE ? -1 : 0;
  }
  e->Delete();
  return result;
}

}  // namespace

namespace qvfw {

void NoteWndProcException(std::string text) { Notes().push_back(std::move(text)); }

// This returns a copy, so later notes do not change a list already handed out.
std::vector<std::string> WndProcExceptions() { return Notes(); }

void ClearWndProcExceptions() { Notes().clear(); }

// An existing entry for hwnd is overwritten; Attach refuses a handle that is already mapped before
// it calls this.
void MapWindow(HWND hwnd, CWnd* wnd) { Maps().permanent[hwnd] = wnd; }

void UnmapWindow(HWND hwnd) { Maps().permanent.erase(hwnd); }

void PurgeTemporaryWrappers() { PurgeTemporaryWindows(); }

}  // namespace qvfw

// ---- message maps ------------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// This is the end of every message-map chain. Its table holds only the zero-message terminator,
// and the null base-map pointer stops the walks in OnWndMsg and OnCommand.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// CWnd's table is empty, and its base is CCmdTarget's map, so a walk from a derived map ends here
// after two more steps.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

// ---- the window procedure ------------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A window with no permanent object, such as one not yet attached or already detached, goes
  // straight to DefWindowProcA and never touches the message stack.
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (wnd == nullptr) return ::DefWindowProcA(hwnd, msg, wp, lp);
  LRESULT result = 0;
  {
    // The inner scope pops the current message before the WM_NCDESTROY step, which may delete the
    // object.
    CurrentMessage current(hwnd, msg, wp, lp);
    try {
      result = wnd->WindowProc(msg, wp, lp);
    } catch (CException* e) {
      result = ReportException(e, hwnd, msg, wp, lp);
    } catch (...) {
      // Exceptions that are not CException are noted with the message number, and the result stays
      // 0.
      char head[64];
      std::snprintf(head, sizeof head, "0x%04X: an exception of another kind", msg);
      qvfw::NoteWndProcException(head);
    }
  }
  // The object's teardown runs only if the handle still maps to the same object after the handler,
  // so an object that detached itself during the message is left alone.
  if (msg == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) {
    try {
      wnd->OnNcDestroyInternal();  // may delete the object
    } catch (CException* e) {
      ReportException(e, hwnd, msg, wp, lp);
    } catch (...) {
      // The note carries WM_NCDESTROY's number, 0x0082, because that is the only message that
      // reaches this step.
      qvfw::NoteWndProcException("0x0082: an exception of another kind");
    }
  }
  return result;
}

// The hook is installed only once; a second call before any creation just replaces the waiting
// object.
void AfxHookWindowCreate(CWnd* wnd) {
  if (theCbtHook == nullptr) theCbtHook = ::SetWindowsHookExA(WH_CBT, &CreationHook, nullptr, 0);
  theWndInit = wnd;
}

// This answers true when no window took the object, for example when creation failed before the
// hook ran. It removes the hook in either case.
bool AfxUnhookWindowCreate() {
  bool waiting = theWndInit != nullptr;
  theWndInit = nullptr;
  if (theCbtHook != nullptr) {
    ::UnhookWindowsHookEx(theCbtHook);
    theCbtHook = nullptr;
  }
  return waiting;
}

// The name encodes the instance and all four parameters, so each combination registers once and
// later calls find it with GetClassInfoA. The set keeps each name alive for the life of the
// process, so the returned pointer stays valid, and inserting a duplicate returns the existing
// entry.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static auto* names = new std::set<std::string>();
  HINSTANCE instance = AfxGetInstanceHandle();
  char name[128];
  std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), classStyle,
                static_cast<void*>(cursor), background, static_cast<void*>(icon));
  WNDCLASSA existing{};
  if (!::GetClassInfoA(instance, name, &existing)) {
    WNDCLASSA wc{};
    wc.style = classStyle;
    // Classes use DefWindowProcA; the creation hook later routes their windows to AfxWndProc and
    // keeps DefWindowProcA as the super procedure.
    wc.lpfnWndProc = &::DefWindowProcA;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    // A failed registration answers null and adds nothing to the set.
    if (!::RegisterClassA(&wc)) return nullptr;
  }
  return names->insert(name).first->c_str();
}

// ---- CWnd ----------------------------------------------------------------------------------

CWnd::~CWnd() {
  // The window is destroyed only by its permanent object. For a routed window, WM_NCDESTROY
  // detaches it during DestroyWindow, which is why m_hWnd is tested again afterwards.
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
    HWND hwnd = m_hWnd;
    ::DestroyWindow(hwnd);
    if (m_hWnd != nullptr) Detach();  // a window that was attached without subclassing
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  auto& permanent = Maps().permanent;
  auto it = permanent.find(hwnd);
  return it == permanent.end() ? nullptr : it->second;
}

// An existing temporary is reused only while its window still exists. Otherwise stale wrappers,
// including any left for this handle, are purged before a new one is stored, so nothing is
// overwritten and leaked. A temporary lasts until DeleteTempMaps, or until a purge finds its
// window gone or the handle permanently owned.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
  WndMaps& maps = Maps();
  auto it = maps.temporary.find(hwnd);
  if (it != maps.temporary.end() && ::IsWindow(hwnd)) return it->second;
  PurgeTemporaryWindows();
  auto* wnd = new CWnd();
  wnd->m_hWnd = hwnd;
  maps.temporary[hwnd] = wnd;
  return wnd;
}

// This refuses a null handle, an object that already has a window, and a handle that any object
// already owns. It does not subclass, so messages reach the object only if the window already uses
// AfxWndProc.
BOOL CWnd::Attach(HWND hwnd) {
  if (hwnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hwnd) != nullptr) return FALSE;
  m_hWnd = hwnd;
  qvfw::MapWindow(hwnd, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  // The handle is unmapped only when this object is the mapped one, so detaching a temporary
  // wrapper never removes another object's entry.
  if (hwnd != nullptr && FromHandlePermanent(hwnd) == this) qvfw::UnmapWindow(hwnd);
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // If Attach fails, the window procedure is left untouched.
  if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  auto old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (parent == nullptr) return FALSE;
  HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return item != nullptr && SubclassWindow(item);
}

// The saved procedure is restored only when one was kept, then the object detaches; the handle is
// returned, or null when there was none.
HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == nullptr) return nullptr;
  if (m_pfnSuper != nullptr) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// The super procedure is put back only while AfxWndProc is still installed, so a procedure
// installed later over it is kept. The object detaches before PostNcDestroy, which may delete it,
// so nothing uses members after that call.
void CWnd::OnNcDestroyInternal() {
  HWND hwnd = m_hWnd;
  if (m_pfnSuper != nullptr && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == &AfxWndProc)
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Detach();
  PostNcDestroy();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menuOrId, LPVOID param) {
  // A second creation on an attached object fails without creating anything.
  if (m_hWnd != nullptr) return FALSE;
  AfxHookWindowCreate(this);
  HWND hwnd = ::CreateWindowExA(exStyle, className, windowName, style, x, y, cx, cy, parent, menuOrId,
                                AfxGetInstanceHandle(), param);
  // The hook is always removed, so a failed creation leaves no waiting object for the next window.
  AfxUnhookWindowCreate();
  return hwnd != nullptr;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param) {
  // The rectangle becomes an origin and a size: {10, 20, 110, 70} gives x 10, y 20, cx 100 and cy
  // 50. WS_CHILD is always added, and the id travels in the menu parameter.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::DestroyWindow() {
  HWND hwnd = m_hWnd;
  if (hwnd == nullptr) return FALSE;
  // A window routed through the framework detaches itself on WM_NCDESTROY, and its object
  // may be gone after that; any other is detached here.
  bool routed = FromHandlePermanent(hwnd) == this &&
                reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == &AfxWndProc;
  // Only local values are used from here on, because a routed object may already have been deleted
  // during this call.
  BOOL result = ::DestroyWindow(hwnd);
  if (!routed) Detach();
  return result;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetStyle();
  // For example, style 0x50000000 with WS_VISIBLE removed gives 0x40000000. An unchanged style
  // answers FALSE and skips SetWindowPos.
  DWORD now = (style & ~remove) | add;
  if (now == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<int32_t>(now)));
  if (flags != 0)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

std::string CWnd::GetWindowText() const {
  // One extra character leaves room for the terminator: length 5 gives a buffer of 6,
  // GetWindowTextA returns 5, and the string is trimmed to 5. A failure returns 0 and leaves it
  // empty.
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(m_hWnd)) + 1, '\0');
  int n = ::GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(n, 0)));
  return text;
}

// A RECT's left and top, and its right and bottom, are laid out as two POINTs, so both corners
// convert in place. ScreenToClient below uses the same layout.
void CWnd::ClientToScreen(LPRECT rect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPRECT rect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  // A null `after` passes a null handle, which is HWND_TOP.
  return ::SetWindowPos(m_hWnd, after != nullptr ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

// A child window is centred on `alternate`, or else its parent, then converted to the parent's
// client coordinates. A top-level window is centred on `alternate` or its owner, falling back to
// the screen, and then kept on screen. For example, a 200x100 window on a 1024x768 screen goes to
// x 412, y 334.
void CWnd::CenterWindow(CWnd* alternate) {
  RECT me;
  ::GetWindowRect(m_hWnd, &me);
  int width = me.right - me.left, height = me.bottom - me.top;
  DWORD style = GetStyle();
  RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT area;
  HWND parent = nullptr;
  if (style & WS_CHILD) {
    parent = ::GetParent(m_hWnd);
    HWND center = alternate != nullptr ? alternate->m_hWnd : parent;
    ::GetWindowRect(center, &area);
  } else {
    HWND center = alternate != nullptr ? alternate->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised window is no place to centre on.
    if (center != nullptr && (!::IsWindowVisible(center) || ::IsIconic(center))) center = nullptr;
    if (center != nullptr)
      ::GetWindowRect(center, &area);
    else
      area = screen;
  }
  int x = (area.left + area.right) / 2 - width / 2;
  int y = (area.top + area.bottom) / 2 - height / 2;
  if (parent != nullptr) {
    POINT p{x, y};
    ::ScreenToClient(parent, &p);
    x = p.x;
    y = p.y;
  } else {
    // Kept on the screen.
    x = std::max<int>(screen.left, std::min<int>(x, screen.right - width));
    y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - height));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wp, LPARAM lp, BOOL deep) {
  // Each child receives the message before its own children do. With deep set, the recursion goes
  // through FromHandle, which can create temporary wrappers for children that have no object.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessageA(child, msg, wp, lp);
    if (deep) FromHandle(child)->SendMessageToDescendants(msg, wp, lp, deep);
  }
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

// A null dc answers 0 without calling the system.
int CWnd::ReleaseDC(CDC* dc) { return dc != nullptr ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  // A null caption falls back to the application's name.
  return ::MessageBoxA(m_hWnd, text, caption != nullptr ? caption : AfxGetAppName(), type);
}

void CWnd::WinHelp(DWORD_PTR data, UINT cmd) {
  CWinApp* app = AfxGetApp();
  ::WinHelpA(m_hWnd, app != nullptr ? app->m_pszHelpFilePath : nullptr, cmd, data);
}

// Default replays the top message of the stack through this object's DefWindowProc. Outside any
// dispatch the stack is empty and it answers 0.
LRESULT CWnd::Default() {
  const std::vector<MSG>& stack = CurrentMessages();
  if (stack.empty()) return 0;
  const MSG& m = stack.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A subclassed window goes to its saved procedure, and any other to DefWindowProcA.
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, msg, wp, lp);
  return ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (!OnWndMsg(msg, wp, lp, &result)) result = DefWindowProc(msg, wp, lp);
  return result;
}

// WM_COMMAND answers 0 only when OnCommand handles it. WM_NOTIFY matches by code and by the
// sender's id range. Any other message matches by number alone. In each case the first match,
// starting from the most derived map, wins, and each table ends at an entry whose message is 0.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_COMMAND) {
    if (!OnCommand(wp, lp)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (msg == WM_NOTIFY) {
    // ON_NOTIFY entries match the code and the sending control's id.
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr == nullptr) return FALSE;
    UINT id = static_cast<UINT>(hdr->idFrom);
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
      for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->message != 0; ++e) {
        // Id ranges include both ends: an entry for 100 to 105 matches idFrom 103.
        if (e->message == WM_NOTIFY && e->code == hdr->code && e->id <= id && id <= e->lastId) {
          *result = e->handler(this, wp, lp);
          return TRUE;
        }
      }
    }
    return FALSE;
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->message != 0; ++e) {
      if (e->message == msg) {
        *result = e->handler(this, wp, lp);
        return TRUE;
      }
    }
  }
  // Owner-drawn controls draw and measure themselves when the map does not.
  if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM) return ReflectChildNotify(msg, wp, lp, result);
  return FALSE;
}

// The base answers FALSE, so the caller falls back to the map or to Default.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// The control comes from hwndItem when drawing and from CtlID when measuring; menu items are
// skipped because they have no control window. Only a control with a permanent object can answer,
// and the result is written only when it handles the message.
BOOL CWnd::ReflectChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  HWND control = nullptr;
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    if (dis == nullptr || dis->CtlType == ODT_MENU) return FALSE;
    control = dis->hwndItem;
  } else if (msg == WM_MEASUREITEM) {
    // The control is being created while it asks: it is among the children already.
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (mis == nullptr || mis->CtlType == ODT_MENU) return FALSE;
    control = ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID));
  } else {
    return FALSE;
  }
  CWnd* wnd = FromHandlePermanent(control);
  if (wnd == nullptr) return FALSE;
  LRESULT answer = 0;
  if (!wnd->OnChildNotify(msg, wp, lp, &answer)) return FALSE;
  *result = answer;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM) {
  // For example, wp 0x00000065 gives id 101 and code 0. The handler gets lp 0, and its return
  // value is ignored.
  UINT id = LOWORD(wp), code = HIWORD(wp);
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->message != 0; ++e) {
      if (e->message == WM_COMMAND && e->code == code && e->id <= id && id <= e->lastId) {
        e->handler(this, wp, 0);
        return TRUE;
      }
    }
  }
  return FALSE;
}

// These bases pass the message being dispatched to DefWindowProc. Outside AfxWndProc they answer
// 0.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, POINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT drawItem) {
  LRESULT result = 0;
  // The reflected result is discarded, and Default runs only when no control handled the message.
  if (!ReflectChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(drawItem), &result)) Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT measureItem) {
  LRESULT result = 0;
  if (!ReflectChildNotify(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(measureItem), &result)) Default();
}

namespace qvfw {

// Every temporary wrapper is deleted whether or not its window still exists, so every pointer that
// FromHandle returned for one is invalid afterwards.
void DeleteTempMaps() {
  WndMaps& maps = Maps();
  for (auto& [h, wnd] : maps.temporary) DeleteTemporary(wnd);
  maps.temporary.clear();
  DeleteTemporaryGdi();
}

}  // namespace qvfw
