// Resource names, icons and cursors, the cursor and the keyboard state.
#include <cctype>
#include <cstdlib>
#include <map>

#include "rcdata.h"
#include "ui_internal.h"
#include "win_module.h"

namespace qvui {
namespace {

struct Icon {
  bool cursor = false;
  bool shared = true;  // system and resource icons: DestroyIcon leaves them alone
  int width = 32;
  int height = 32;
};

// all holds every handle handed out; loaded caches them by key, so loading the same name twice
// yields the same handle.
struct Icons {
  std::map<HICON, Icon> all;
  std::map<std::string, HICON> loaded;  // "module|type|id" -> handle
  uintptr_t next = 0x300000;
};

Icons& TheIcons() {
  static auto* icons = new Icons();
  return *icons;
}

// Handles are synthetic and step by 4, so the first is 0x300004 and none is ever reused.
HICON NewIcon(const Icon& icon) {
  Icons& icons = TheIcons();
  icons.next += 4;
  HICON h = reinterpret_cast<HICON>(icons.next);
  icons.all[h] = icon;
  return h;
}

// Without an instance, only numbered system ids from 32512 to 32651 load, cached per kind and
// number. With an instance, the module's resource must exist, or ERROR_RESOURCE_NAME_NOT_FOUND is
// set. An empty module name returns null without setting an error.
HICON Load(HINSTANCE instance, LPCSTR name, bool cursor) {
  Icons& icons = TheIcons();
  ResName id = ResourceNameOf(name);
  if (instance == nullptr) {
    // System icons and cursors: the numbers of IDI_ and IDC_.
    if (!id.name.empty() || id.number < 32512 || id.number > 32651) return nullptr;
    std::string key = std::string(cursor ? "C|" : "I|") + std::to_string(id.number);
    auto it = icons.loaded.find(key);
    if (it != icons.loaded.end()) return it->second;
    Icon icon;
    icon.cursor = cursor;
    HICON h = NewIcon(icon);
    icons.loaded[key] = h;
    return h;
  }
  std::string module = qvwin::ModuleResourceName(instance);
  if (module.empty()) return nullptr;
  uint32_t type = cursor ? 12u : rcdata::kTypeGroupIcon;
  const rcdata::Binary* bin = rcdata::FindBinary(module, rcdata::Number(type),
                                                 id.name.empty() ? rcdata::Number(id.number) : rcdata::Name(id.name));
  if (bin == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Because ResourceKey is used, "#5" and MAKEINTRESOURCE(5) share one key, as do "app" and "APP".
  std::string key = module + (cursor ? "|C|" : "|I|") + ResourceKey(name);
  auto it = icons.loaded.find(key);
  if (it != icons.loaded.end()) return it->second;
  Icon icon;
  icon.cursor = cursor;
  // An .ico file: a 6-byte header, then 16-byte entries whose first two bytes are the
  // width and height (0 meaning 256).
  if (bin->size >= 8) {
    icon.width = bin->data[6] == 0 ? 256 : bin->data[6];
    icon.height = bin->data[7] == 0 ? 256 : bin->data[7];
  }
  HICON h = NewIcon(icon);
  icons.loaded[key] = h;
  return h;
}

}  // namespace

// Null gives an empty key, an integer id gives "#N", and a string is upper-cased, so "Main"
// becomes "MAIN".
std::string ResourceKey(LPCSTR name) {
  if (name == nullptr) return std::string();
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// "#12" is read as the number 12. strtoul stops at the first non-digit, so "#12x" gives 12 and
// "#abc" gives 0.
ResName ResourceNameOf(LPCSTR name) {
  ResName r;
  if (name == nullptr) return r;
  if (IS_INTRESOURCE(name)) {
    r.number = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name));
  } else if (name[0] == '#') {
    r.number = static_cast<uint32_t>(std::strtoul(name + 1, nullptr, 10));
  } else {
    r.name = ResourceKey(name);
  }
  return r;
}

// An unknown handle answers false and leaves both outputs untouched.
bool IconSize(HICON icon, int* width, int* height) {
  auto& all = TheIcons().all;
  auto it = all.find(icon);
  if (it == all.end()) return false;
  *width = it->second.width;
  *height = it->second.height;
  return true;
}

// Each key's byte holds 0x80 while the key is down and 0x01 as its toggle. The key code is cut to
// 0 to 255.
void NoteKeyMessage(const MSG& msg) {
  UiState& ui = Ui();
  UINT vk = static_cast<UINT>(msg.wParam) & 0xFF;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The toggle flips only on a fresh press, not on auto-repeat while the key is already down.
      if ((ui.keys[vk] & 0x80) == 0) ui.keys[vk] ^= 0x01;
      ui.keys[vk] |= 0x80;
      if (msg.message == WM_SYSKEYDOWN) ui.keys[VK_MENU] |= 0x80;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      ui.keys[vk] &= static_cast<BYTE>(~0x80);
      break;
    default:
      break;
  }
}

}  // namespace qvui

using namespace qvui;

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) { return Load(instance, name, true); }

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) { return Load(instance, name, false); }

// Size and load flags are ignored.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT) {
  switch (type) {
    case IMAGE_BITMAP:
      return LoadBitmapA(instance, name);
    case IMAGE_ICON:
      return LoadIconA(instance, name);
    case IMAGE_CURSOR:
      return LoadCursorA(instance, name);
    default:
      return nullptr;
  }
}

// An unknown handle sets ERROR_INVALID_CURSOR_HANDLE. A shared icon stays registered and its
// handle keeps working; every icon Load creates keeps the default shared = true.
BOOL WINAPI DestroyIcon(HICON icon) {
  auto& all = TheIcons().all;
  auto it = all.find(icon);
  if (it == all.end()) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  if (!it->second.shared) all.erase(it);
  return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Only records the handle and returns the previous one; nothing is drawn.
HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  UiState& ui = Ui();
  HCURSOR old = ui.cursor;
  ui.cursor = cursor;
  return old;
}

HCURSOR WINAPI GetCursor() { return Ui().cursor; }

// Reports only the position that SetCursorPos last stored.
BOOL WINAPI GetCursorPos(LPPOINT pt) {
  if (pt == nullptr) return FALSE;
  *pt = Ui().cursorPos;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  Ui().cursorPos = POINT{x, y};
  return TRUE;
}

// A held key gives 0x8000 and the toggle adds 0x0001, so a key pressed once and released answers
// 0x0001.
SHORT WINAPI GetKeyState(int vk) {
  BYTE k = Ui().keys[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Only the down bit; the toggle is dropped.
SHORT WINAPI GetAsyncKeyState(int vk) { return static_cast<SHORT>(GetKeyState(vk) & 0x8000); }

// Records the type so that Beeps can report it.
BOOL WINAPI MessageBeep(UINT uType) {
  Ui().beeps.push_back(uType);
  return TRUE;
}
