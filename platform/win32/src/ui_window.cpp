// Windows: the state, classes, creation and destruction, relations, window values,
// texts and the searches over windows.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "ui_internal.h"

namespace qvui {
namespace {

// Collects the class descriptions that SystemClass constructors hand over. Being a function-local
// pointer, it exists on first use even when those constructors run during static initialisation of
// other files, and is never destroyed.
std::vector<SystemClassInfo>& SystemClassList() {
  static auto* list = new std::vector<SystemClassInfo>();
  return *list;
}

// Created on first call of Ui() and kept for the whole run.
UiState* theState = nullptr;

// System classes are global and marked system: lookup tries them last, and registration and
// unregistration leave them alone.
void RegisterSystemClass(UiState& ui, const SystemClassInfo& info) {
  auto cls = std::make_shared<WindowClass>();
  cls->name = info.name;
  cls->style = info.style;
  cls->proc = info.proc;
  cls->wndExtra = info.wndExtra;
  cls->cursor = info.cursor != 0 ? LoadCursorA(nullptr, MAKEINTRESOURCE(info.cursor)) : nullptr;
  cls->background = reinterpret_cast<HBRUSH>(info.background);
  cls->global = true;
  cls->system = true;
  cls->atom = ui.nextAtom++;
  ui.classes.push_back(cls);
}

// The desktop answers everything with default handling.
LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// Handles start after 0x10000 and step by 2, so the first is 0x10002 (the desktop); they are never
// null and never reused.
HWND NewHandle(UiState& ui) {
  ui.nextHandle += 2;
  return reinterpret_cast<HWND>(ui.nextHandle);
}

// The desktop's children list holds the top-level windows, the front of the list being the top of
// the z-order.
void MakeDesktop(UiState& ui) {
  auto cls = std::make_shared<WindowClass>();
  cls->name = "#32769";
  cls->proc = DesktopProc;
  cls->global = cls->system = true;
  cls->atom = 32769;
  ui.classes.push_back(cls);
  auto w = std::make_unique<Window>();
  w->handle = NewHandle(ui);
  w->cls = cls;
  w->proc = DesktopProc;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  ui.desktop = w->handle;
  ui.windows[w->handle] = std::move(w);
}

// True for the integer form that IS_INTRESOURCE accepts, in which the pointer value is an atom.
bool IsAtom(LPCSTR name) { return name != nullptr && IS_INTRESOURCE(name); }

ATOM AtomOf(LPCSTR name) { return static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)); }

// Looks in three passes: classes local to the instance, then application global classes, then
// system classes. An application class named like a system one is therefore found in its place.
std::shared_ptr<WindowClass> LookupClass(LPCSTR name, HINSTANCE instance) {
  if (name == nullptr) return nullptr;
  UiState& ui = Ui();
  auto matches = [&](const std::shared_ptr<WindowClass>& c) {
    return IsAtom(name) ? c->atom == AtomOf(name) : EqualNoCase(c->name, name);
  };
  for (auto& c : ui.classes)
    if (!c->global && c->instance == instance && matches(c)) return c;
  for (auto& c : ui.classes)
    if (c->global && !c->system && matches(c)) return c;
  for (auto& c : ui.classes)
    if (c->system && matches(c)) return c;
  return nullptr;
}

// Unlinks the window from its container's list, lowers its class's window count so
// UnregisterClassA can succeed later, clears focus, activation and capture pointing at it, and
// clears owner links to it, so no other record keeps the handle.
void RemoveWindowRecord(HWND hwnd) {
  UiState& ui = Ui();
  auto it = ui.windows.find(hwnd);
  if (it == ui.windows.end()) return;
  Window& w = *it->second;
  HWND container = w.parent != nullptr ? w.parent : ui.desktop;
  if (Window* p = Find(container)) {
    auto& list = p->children;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  }
  if (w.cls) --w.cls->windows;
  if (ui.focus == hwnd) ui.focus = nullptr;
  if (ui.active == hwnd) ui.active = nullptr;
  if (ui.capture == hwnd) ui.capture = nullptr;
  for (auto& [h, other] : ui.windows)
    if (other->owner == hwnd) other->owner = nullptr;
  // Erased last, since w refers into the map entry.
  ui.windows.erase(it);
}

// WM_DESTROY goes to the parent before its children, so a parent's handler still finds its
// children alive. ChildrenOf returns a copy, so handlers that remove children do not disturb the
// loop.
void SendDestroyMessages(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  w->destroying = true;
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(hwnd)) SendDestroyMessages(child);
}

// Runs children first, so WM_NCDESTROY and record removal go from the bottom up and a parent's
// record outlives its children's.
void FinishDestroy(HWND hwnd) {
  for (HWND child : ChildrenOf(hwnd)) FinishDestroy(child);
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  w->destroying = true;
  ForgetTimers(hwnd);
  ForgetWindowMessages(hwnd);
  // Only a window without WS_CHILD owns a menu handle here; for a child the field is not
  // destroyed.
  HMENU menu = (w->style & WS_CHILD) == 0 ? w->menu : nullptr;
  w->menu = nullptr;
  if (menu != nullptr) DestroyMenu(menu);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  RemoveWindowRecord(hwnd);
}

// True when hwnd is root or lies below it on the parent chain; a handle unknown on the way ends
// the walk with false.
bool InSubtree(HWND root, HWND hwnd) {
  for (HWND h = hwnd; h != nullptr;) {
    if (h == root) return true;
    Window* w = Find(h);
    if (w == nullptr) return false;
    h = w->parent;
  }
  return false;
}

LRESULT CallCbtHooks(int code, WPARAM wp, LPARAM lp) {
  UiState& ui = Ui();
  // A copy of the list, so a hook that unhooks itself or another during the call does not disturb
  // the loop.
  std::vector<Hook> hooks;
  for (const Hook& h : ui.hooks)
    if (h.kind == WH_CBT) hooks.push_back(h);
  // The most recently installed hook runs first; CallNextHookEx is answered by the
  // caller's own choice, so each hook is called in turn until one refuses.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    LRESULT r = it->proc(code, wp, lp);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace

// Built on first use: the desktop first, then each system class already announced by a SystemClass
// constructor.
UiState& Ui() {
  if (theState == nullptr) {
    // Never destroyed: windows of static objects may still be destroyed at exit.
    theState = new UiState();
    theState->nextHandle = 0x10000;
    MakeDesktop(*theState);
    for (const SystemClassInfo& info : SystemClassList()) RegisterSystemClass(*theState, info);
    theState->lastActivity = 0;
  }
  return *theState;
}

// Recorded in the list and, when the state already exists, registered at once, so the class is
// available whichever comes first.
SystemClass::SystemClass(const SystemClassInfo& info) {
  SystemClassList().push_back(info);
  if (theState != nullptr) RegisterSystemClass(*theState, info);
}

// Compares ASCII case-insensitively; the unsigned char cast keeps std::tolower defined for bytes
// above 127.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string TextOf(LPCSTR text) { return text != nullptr ? std::string(text) : std::string(); }

// Truncates to size - 1 bytes and always terminates: "Hello" into a 4-byte buffer gives "Hel" and
// returns 3. A null buffer or size of 0 or less writes nothing.
int CopyOut(const std::string& text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// A null handle is never in the table.
Window* Find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  UiState& ui = Ui();
  auto it = ui.windows.find(hwnd);
  return it == ui.windows.end() ? nullptr : it->second.get();
}

// Like Find, but sets ERROR_INVALID_WINDOW_HANDLE on failure, as the API entry points need.
Window* FindOrFail(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool NullOrWindow(HWND hwnd) { return hwnd == nullptr || FindOrFail(hwnd) != nullptr; }

// Climbs parent links to the last known window; top-level windows have no parent, so the desktop
// is never returned.
HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w != nullptr && w->parent != nullptr) {
    Window* p = Find(w->parent);
    if (p == nullptr) break;
    w = p;
  }
  return w != nullptr ? w->handle : nullptr;
}

// Every window from hwnd up to its top-level window must have WS_VISIBLE; an unknown handle or a
// chain reaching an unknown parent is not visible.
bool ReallyVisible(HWND hwnd) {
  for (Window* w = Find(hwnd); w != nullptr; w = Find(w->parent)) {
    if ((w->style & WS_VISIBLE) == 0) return false;
    if (w->parent == nullptr) return true;
  }
  return false;
}

// Same walk as ReallyVisible: any WS_DISABLED window on the chain disables the whole branch.
bool ReallyEnabled(HWND hwnd) {
  for (Window* w = Find(hwnd); w != nullptr; w = Find(w->parent)) {
    if ((w->style & WS_DISABLED) != 0) return false;
    if (w->parent == nullptr) return true;
  }
  return false;
}

// Returns a copy, so callers may iterate while windows are created or destroyed.
std::vector<HWND> ChildrenOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr ? w->children : std::vector<HWND>();
}

// Depth first in pre-order: each child, then all below it, then the next sibling, each level in
// z-order.
std::vector<HWND> DescendantsOf(HWND hwnd) {
  std::vector<HWND> out;
  for (HWND child : ChildrenOf(hwnd)) {
    out.push_back(child);
    std::vector<HWND> below = DescendantsOf(child);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

std::vector<HWND> TopLevelWindows() { return ChildrenOf(Ui().desktop); }

// Copied into a std::string to get a terminated name for LookupClass.
std::shared_ptr<WindowClass> FindClass(std::string_view name, HINSTANCE instance) {
  std::string n(name);
  return LookupClass(n.c_str(), instance);
}

std::string ClassNameOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && w->cls ? w->cls->name : std::string();
}

// ---- creation ----------------------------------------------------------------------

HWND CreateWindowInternal(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          const PreCreate& preCreate) {
  UiState& ui = Ui();
  // The class is resolved first; an unknown name fails with ERROR_CANNOT_FIND_WND_CLASS.
  std::shared_ptr<WindowClass> cls = LookupClass(className, instance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // A child of the desktop (a drop-down's list) lies among the top-level windows but
  // keeps WS_CHILD: it is never activated, and its owner is set afterwards.
  bool desktopChild = (style & WS_CHILD) != 0 && parent != nullptr && parent == ui.desktop;
  // The desktop is stored as a null parent; a child of the desktop keeps its WS_CHILD style with
  // parent null.
  if (parent == ui.desktop) parent = nullptr;
  bool child = (style & WS_CHILD) != 0 && !desktopChild;
  HWND owner = nullptr;
  if (child) {
    // A true child needs a live parent: none at all gives ERROR_TLW_WITH_WSCHILD, a stale handle
    // ERROR_INVALID_WINDOW_HANDLE.
    if (Find(parent) == nullptr) {
      SetLastError(parent == nullptr ? ERROR_TLW_WITH_WSCHILD : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else if (parent != nullptr) {
    // For a non-child the given parent becomes the owner, raised to its top-level window: a popup
    // created over a button is owned by the button's top-level window.
    if (FindOrFail(parent) == nullptr) return nullptr;
    owner = TopLevelOf(parent);
    parent = nullptr;
  }

  // Default position and size apply to overlapped windows only; elsewhere they are 0.
  bool overlapped = !child && (style & WS_POPUP) == 0;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) {
    if (overlapped) {
      // On a 1024 by 768 screen an overlapped window gets 768 by 576.
      cx = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
      cy = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    } else {
      cx = cy = 0;
    }
  }

  auto w = std::make_unique<Window>();
  HWND hwnd = NewHandle(ui);
  w->handle = hwnd;
  w->cls = cls;
  w->proc = cls->proc;
  // WS_VISIBLE is held back until the creation messages are done and restored at the end, so the
  // window is never shown half made.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  // WS_CHILD wins over WS_POPUP when both are given.
  if (w->style & WS_CHILD) w->style &= ~static_cast<DWORD>(WS_POPUP);
  if (desktopChild) w->id = reinterpret_cast<UINT_PTR>(menu);
  w->parent = parent;
  w->owner = owner;
  w->rect = RECT{x, y, x + cx, y + cy};
  w->instance = instance;
  // The extra bytes start zeroed; a negative count gives none.
  w->extra.assign(static_cast<size_t>(std::max(cls->wndExtra, 0)), 0);
  if (child) {
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else if (!desktopChild) {
    w->menu = menu;
    if (w->menu == nullptr && !cls->menuName.empty()) {
      const std::string& m = cls->menuName;
      // A class menu given as "#n" is loaded by integer id, the form RegisterClassExA uses for an
      // atom menu name.
      w->menu = m[0] == '#' ? LoadMenuA(instance, MAKEINTRESOURCE(std::atoi(m.c_str() + 1)))
                            : LoadMenuA(instance, m.c_str());
    }
  }
  // Counted so UnregisterClassA refuses while windows of the class exist.
  ++cls->windows;
  Window* raw = w.get();
  ui.windows[hwnd] = std::move(w);
  if (child) {
    Find(parent)->children.push_back(hwnd);  // new children go to the bottom
  } else {
    // Top-level windows and children of the desktop go to the front of the desktop list, the top
    // of the z-order.
    auto& top = Find(ui.desktop)->children;
    top.insert(top.begin(), hwnd);
  }
  // Runs before any message, so callers can attach state that the WM_NCCREATE and WM_CREATE
  // handlers read.
  if (preCreate) preCreate(*raw);

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  // A popup sees its owner as hwndParent; a child of the desktop sees the desktop.
  cs.hwndParent = child ? parent : desktopChild ? ui.desktop : owner;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  CBT_CREATEWNDA cbt{&cs, HWND_TOP};
  // A refusing CBT hook removes the record with only WM_NCDESTROY sent, since WM_DESTROY belongs
  // to a fully created window.
  if (CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) != 0) {
    FinishDestroy(hwnd);
    return nullptr;
  }
  // Re-checked after each message, because any handler may have destroyed the window.
  if (Find(hwnd) == nullptr) return nullptr;
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    FinishDestroy(hwnd);
    return nullptr;
  }
  if (Find(hwnd) == nullptr) return nullptr;
  // A WM_CREATE of -1 takes the full DestroyWindow path, since the handler may already have made
  // children.
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  Window* now = Find(hwnd);
  if (now == nullptr) return nullptr;
  // WM_SIZE carries the client size; WM_MOVE carries the client origin in the parent's coordinates
  // (screen coordinates for a top-level window).
  RECT client = ClientRectOf(*now);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if ((now = Find(hwnd)) == nullptr) return nullptr;
  POINT origin = ClientOriginOnScreen(*now);
  if (now->parent != nullptr) ScreenToClient(now->parent, &origin);
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));

  if (child && (exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
    // The notice climbs the chain while each link is a child without WS_EX_NOPARENTNOTIFY; each
    // ancestor gets in wParam the id of the link just below it and in lParam the new window.
    for (HWND p = parent, c = hwnd; p != nullptr;) {
      Window* cw = Find(c);
      if (cw == nullptr || (cw->exStyle & WS_EX_NOPARENTNOTIFY) != 0 || (cw->style & WS_CHILD) == 0) break;
      SendMessageA(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(cw->id)),
                   reinterpret_cast<LPARAM>(hwnd));
      Window* pw = Find(p);
      if (pw == nullptr) break;
      c = p;
      p = pw->parent;
    }
  }
  if ((now = Find(hwnd)) == nullptr) return nullptr;
  if (style & WS_VISIBLE) {
    // Children just become visible and get repainted; a top-level window goes through ShowWindow
    // so it is also activated.
    if (child || desktopChild) {
      now->style |= WS_VISIBLE;
      InvalidateWhole(hwnd, true, true);
    } else {
      ShowWindow(hwnd, SW_SHOW);
    }
  }
  return Find(hwnd) != nullptr ? hwnd : nullptr;
}

}  // namespace qvui

using namespace qvui;

// ---- classes ---------------------------------------------------------------------------

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  // A class needs a string name and a procedure; an atom given as the name is refused.
  if (wc == nullptr || wc->lpszClassName == nullptr || IsAtom(wc->lpszClassName) || wc->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UiState& ui = Ui();
  bool global = (wc->style & CS_GLOBALCLASS) != 0;
  for (auto& c : ui.classes) {
    if (c->system || !EqualNoCase(c->name, wc->lpszClassName)) continue;
    // System classes never conflict; otherwise a name clashes when either class is global or both
    // belong to the same instance.
    if (c->global || global || c->instance == wc->hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->clsExtra = std::max(wc->cbClsExtra, 0);
  cls->wndExtra = std::max(wc->cbWndExtra, 0);
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSmall = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  // An integer menu resource is kept as "#" and its number, which window creation turns back into
  // an integer id.
  if (wc->lpszMenuName != nullptr)
    cls->menuName = IsAtom(wc->lpszMenuName) ? "#" + std::to_string(AtomOf(wc->lpszMenuName)) : wc->lpszMenuName;
  cls->global = global;
  cls->atom = ui.nextAtom++;
  cls->extra.assign(static_cast<size_t>(cls->clsExtra), 0);
  ui.classes.push_back(cls);
  return cls->atom;
}

// The missing hIconSm stays null from the zeroed structure.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof(ex);
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  UiState& ui = Ui();
  for (auto it = ui.classes.begin(); it != ui.classes.end(); ++it) {
    auto& c = *it;
    if (c->system) continue;
    // System classes can never be removed, and a local class only by its own instance.
    bool match = IsAtom(name) ? c->atom == AtomOf(name) : (name != nullptr && EqualNoCase(c->name, name));
    if (!match || (!c->global && c->instance != instance)) continue;
    // A class still in use is kept, and the failure is reported with ERROR_CLASS_HAS_WINDOWS.
    if (c->windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    ui.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR name, WNDCLASSEXA* out) {
  std::shared_ptr<WindowClass> c = LookupClass(name, instance);
  if (!c || out == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  // System classes report a null instance, as they belong to no module.
  out->hInstance = c->system ? nullptr : c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;
  // The class name handed back is the caller's own pointer; the menu name is never reported.
  out->lpszClassName = name;
  out->hIconSm = c->iconSmall;
  // The atom is returned as the BOOL, so success is non-zero.
  return c->atom;
}

BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR name, WNDCLASSA* out) {
  WNDCLASSEXA ex{};
  if (out == nullptr || !GetClassInfoExA(instance, name, &ex)) return FALSE;
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = nullptr;
  out->lpszClassName = ex.lpszClassName;
  return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // An empty string is written on failure, so the buffer always holds a valid string.
    CopyOut("", buffer, size);
    return 0;
  }
  return CopyOut(w->cls->name, buffer, size);
}

namespace {

// A pointer-sized value at a byte offset of a window's or a class's extra bytes; an offset
// outside them fails with ERROR_INVALID_INDEX.
bool ExtraFits(const std::vector<unsigned char>& extra, int index) {
  // The whole value must lie inside the extra bytes: with an 8-byte LONG_PTR and 16 extra bytes,
  // offsets 0 to 8 fit, while 9 or any negative offset fails.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= extra.size()) return true;
  SetLastError(ERROR_INVALID_INDEX);
  return false;
}

bool ReadExtra(const std::vector<unsigned char>& extra, int index, LONG_PTR* value) {
  if (!ExtraFits(extra, index)) return false;
  // memcpy allows offsets that are not aligned to the value's size.
  std::memcpy(value, extra.data() + index, sizeof *value);
  return true;
}

bool WriteExtra(std::vector<unsigned char>& extra, int index, LONG_PTR value) {
  if (!ExtraFits(extra, index)) return false;
  std::memcpy(extra.data() + index, &value, sizeof value);
  return true;
}

}  // namespace

ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  WindowClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE:
      return c.style;
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.background);
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c.clsExtra);
    default:
      break;
  }
  // Any index not named above is taken as a byte offset into the class's extra bytes.
  LONG_PTR v = 0;
  return ReadExtra(c.extra, index, &v) ? static_cast<ULONG_PTR>(v) : 0;
}

ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  // The old value is read first; a failed write returns 0, which matches an old value of 0.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  WindowClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE:
      c.style = static_cast<UINT>(value);
      return old;
    case GCLP_WNDPROC:
      c.proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GCLP_HCURSOR:
      c.cursor = reinterpret_cast<HCURSOR>(value);
      return old;
    case GCLP_HICON:
      c.icon = reinterpret_cast<HICON>(value);
      return old;
    case GCLP_HBRBACKGROUND:
      c.background = reinterpret_cast<HBRUSH>(value);
      return old;
    default:
      break;
  }
  // The size fields are not settable: their negative indexes fall through to WriteExtra and fail
  // with ERROR_INVALID_INDEX.
  return WriteExtra(c.extra, index, value) ? old : 0;
}

// ---- creation and destruction -------------------------------------------------------------

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx,
                            int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowInternal(exStyle, className, windowName, style, x, y, cx, cy, parent, menu, instance, param,
                              nullptr);
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  UiState& ui = Ui();
  Window* w = Find(hwnd);
  // The desktop cannot be destroyed.
  if (w == nullptr || hwnd == ui.desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A window already being destroyed reports success, so nested calls from its handlers do not
  // start a second destruction.
  if (w->destroying) return TRUE;
  // A refusing CBT hook stops destruction before anything else happens.
  if (CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0) != 0) return FALSE;
  if ((w = Find(hwnd)) == nullptr) return TRUE;
  w->destroying = true;

  // Only the direct parent is told of the destruction.
  if ((w->style & WS_CHILD) != 0 && (w->exStyle & WS_EX_NOPARENTNOTIFY) == 0 && w->parent != nullptr)
    SendMessageA(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(hwnd));

  // Owned windows go first, those owned by a child of the window (a drop-down's list)
  // too.
  if ((w = Find(hwnd)) != nullptr) {
    // Iterates a copy of the top-level list, since each DestroyWindow call changes it.
    for (HWND other : TopLevelWindows()) {
      Window* o = Find(other);
      if (o != nullptr && o->owner != nullptr && other != hwnd && InSubtree(hwnd, o->owner)) DestroyWindow(other);
    }
  }
  if ((w = Find(hwnd)) == nullptr) return TRUE;

  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // The window is hidden before any destroy message, so activation and painting choose other
  // windows.
  w->style &= ~WS_VISIBLE;
  if (ui.capture != nullptr && InSubtree(hwnd, ui.capture)) ReleaseCapture();
  // Only a visible top-level window that was active hands the activation to another window.
  if (wasVisible && w->parent == nullptr && ui.active == hwnd) ActivateAfterLoss(hwnd);
  if (ui.focus != nullptr && InSubtree(hwnd, ui.focus)) ui.focus = nullptr;
  if (ui.active == hwnd) ui.active = nullptr;

  // WM_DESTROY goes out top-down to the whole tree first, then the records are torn down
  // bottom-up.
  SendDestroyMessages(hwnd);
  FinishDestroy(hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// Climbs only through WS_CHILD links, so owned popups are never children, and a window is not a
// child of itself.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  while (w != nullptr && (w->style & WS_CHILD) != 0 && w->parent != nullptr) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND WINAPI GetParent(HWND hwnd) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return nullptr;
  // A child of the desktop reports the desktop; a popup reports its owner; an overlapped window
  // reports nothing.
  if (w->style & WS_CHILD) return w->parent != nullptr ? w->parent : Ui().desktop;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND WINAPI SetParent(HWND hwnd, HWND newParent) {
  UiState& ui = Ui();
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == ui.desktop || (newParent != nullptr && Find(newParent) == nullptr) ||
      (newParent != nullptr && (newParent == hwnd || IsChild(hwnd, newParent)))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (newParent == ui.desktop) newParent = nullptr;
  HWND old = w->parent != nullptr ? w->parent : ui.desktop;
  Window* from = Find(old);
  from->children.erase(std::remove(from->children.begin(), from->children.end(), hwnd), from->children.end());
  Window* to = Find(newParent != nullptr ? newParent : ui.desktop);
  // The moved window goes to the top of the new parent's z-order; its style and owner stay as they
  // were.
  to->children.insert(to->children.begin(), hwnd);
  w->parent = newParent;
  // The old parent is the desktop for a top-level window.
  return old;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  UiState& ui = Ui();
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == ui.desktop) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent != nullptr ? w->parent : ui.desktop;
    case GA_ROOT:
      return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(hwnd);
      // GA_ROOTOWNER then follows owner links from the top-level window to the last one.
      for (Window* t = Find(h); t != nullptr && t->owner != nullptr; t = Find(t->owner)) h = t->owner;
      return h;
    }
    default:
      return nullptr;
  }
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
  UiState& ui = Ui();
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return nullptr;
  // GW_CHILD gives the topmost child, the front of the list.
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  if (hwnd == ui.desktop) return nullptr;
  // Siblings are the parent's children, or the top-level windows; earlier in the list is higher in
  // the z-order.
  const std::vector<HWND>& siblings = Find(w->parent != nullptr ? w->parent : ui.desktop)->children;
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      // With siblings [a, b, c], GW_HWNDPREV of b is a and of a is null.
      return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_GW_COMMAND);
      return nullptr;
  }
}

HWND WINAPI GetTopWindow(HWND hwnd) {
  Window* w = Find(hwnd != nullptr ? hwnd : Ui().desktop);
  return w == nullptr || w->children.empty() ? nullptr : w->children.front();
}

HWND WINAPI GetDesktopWindow() { return Ui().desktop; }

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  // Only a child has an id; any other window gives 0.
  return (w->style & WS_CHILD) != 0 ? static_cast<int>(w->id) : 0;
}

// ---- window values -----------------------------------------------------------------------

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      // GWL_HWNDPARENT gives the parent of a child with a parent, else the owner.
      return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) != 0 && w->parent != nullptr ? w->parent : w->owner);
    case GWL_ID:
      // GWL_ID shares the menu field of a non-child window.
      return (w->style & WS_CHILD) != 0 ? static_cast<LONG_PTR>(w->id) : reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA:
      return w->userData;
    default:
      break;
  }
  LONG_PTR v = 0;
  return ReadExtra(w->extra, index, &v) ? v : 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  // The old value is read first; a failed write of the extra bytes returns 0.
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWL_HWNDPARENT:
      if ((w->style & WS_CHILD) == 0) {
        HWND owner = reinterpret_cast<HWND>(value);
        // A window without WS_CHILD is owned by the top-level window of the new owner; an unknown
        // handle or the desktop clears the owner.
        w->owner = Find(owner) != nullptr && owner != Ui().desktop ? TopLevelOf(owner) : nullptr;
      } else if (w->parent == nullptr) {
        // A child of the desktop is owned by the window itself, a control included.
        HWND owner = reinterpret_cast<HWND>(value);
        w->owner = Find(owner) != nullptr && owner != Ui().desktop ? owner : nullptr;
      }
      return old;
    case GWL_ID:
      if (w->style & WS_CHILD)
        w->id = static_cast<UINT_PTR>(value);
      else
        w->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      // The WM_STYLECHANGING handler may edit styleNew; whatever it leaves is stored and reported
      // in WM_STYLECHANGED.
      SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      if ((w = Find(hwnd)) == nullptr) return old;
      if (index == GWL_STYLE)
        w->style = ss.styleNew;
      else
        w->exStyle = ss.styleNew;
      SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      return old;
    }
    case GWL_USERDATA:
      w->userData = value;
      return old;
    default:
      break;
  }
  return WriteExtra(w->extra, index, value) ? old : 0;
}

// ---- texts ---------------------------------------------------------------------------------

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  // The buffer is cleared first, so it holds an empty string even when the window is unknown.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (FindOrFail(hwnd) == nullptr) return 0;
  if (buffer == nullptr || size <= 0) return 0;
  return static_cast<int>(
      SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
  if (FindOrFail(hwnd) == nullptr) return 0;
  // The window's own WM_GETTEXTLENGTH handler decides the length.
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (FindOrFail(hwnd) == nullptr) return FALSE;
  // The result is whether the WM_SETTEXT handler accepted the text.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// ---- searches ----------------------------------------------------------------------------

namespace {

// A null class or title matches anything; a class is compared by atom or name and a title
// case-insensitively against the stored text.
bool Matches(HWND hwnd, LPCSTR className, LPCSTR title) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  if (className != nullptr) {
    if (IsAtom(className) ? w->cls->atom != AtomOf(className) : !EqualNoCase(w->cls->name, className)) return false;
  }
  return title == nullptr || EqualNoCase(w->text, title);
}

}  // namespace

// Searches only top-level windows, from the top of the z-order down.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title) {
  for (HWND h : TopLevelWindows())
    if (Matches(h, className, title)) return h;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

// Searches only direct children; the search starts after `after`, and an `after` not among them
// ends it with null.
HWND WINAPI FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR title) {
  HWND container = parent != nullptr ? parent : Ui().desktop;
  if (FindOrFail(container) == nullptr) return nullptr;
  std::vector<HWND> list = ChildrenOf(container);
  auto it = list.begin();
  if (after != nullptr) {
    it = std::find(list.begin(), list.end(), after);
    if (it == list.end()) return nullptr;
    ++it;
  }
  for (; it != list.end(); ++it)
    if (Matches(*it, className, title)) return *it;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

// Works on a snapshot, skipping windows destroyed meanwhile; a callback returning FALSE stops the
// walk and the result is FALSE.
BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (proc == nullptr) return FALSE;
  for (HWND h : TopLevelWindows())
    if (Find(h) != nullptr && !proc(h, lp)) return FALSE;
  return TRUE;
}

// Visits all descendants, not only direct children; a null parent walks every window under the
// desktop.
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  if (proc == nullptr) return FALSE;
  for (HWND h : DescendantsOf(parent != nullptr ? parent : Ui().desktop))
    if (Find(h) != nullptr && !proc(h, lp)) return FALSE;
  return TRUE;
}

BOOL WINAPI SetWindowContextHelpId(HWND hwnd, DWORD id) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  w->helpId = id;
  return TRUE;
}

DWORD WINAPI GetWindowContextHelpId(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr ? w->helpId : 0;
}

BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return FALSE;
  // Keyed by ResourceKey of the name, so a string name and an atom map to their own entries; an
  // existing entry is overwritten.
  w->props[ResourceKey(name)] = data;
  return TRUE;
}

HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  auto it = w->props.find(ResourceKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  auto it = w->props.find(ResourceKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- hooks ---------------------------------------------------------------------------------

HHOOK WINAPI SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD) {
  // Only WH_CBT hooks are kept; the instance and thread arguments are ignored.
  if (kind != WH_CBT || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  UiState& ui = Ui();
  Hook h;
  // Handles go up by 4 from 0x7000000 and are never reused.
  h.handle = reinterpret_cast<HHOOK>(0x7000000 + (++ui.nextHook) * 4);
  h.kind = kind;
  h.proc = proc;
  ui.hooks.push_back(h);
  return h.handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
  UiState& ui = Ui();
  // Removes only the first hook with that handle; an unknown handle fails with
  // ERROR_INVALID_HOOK_HANDLE.
  for (auto it = ui.hooks.begin(); it != ui.hooks.end(); ++it) {
    if (it->handle == hook) {
      ui.hooks.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

// Every installed hook is called in turn by the window system itself, so passing the
// call on does nothing more.
LRESULT WINAPI CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }
