// Menus as objects, and menus loaded from the compiled resources.
#include <map>

#include "rcdata.h"
#include "ui_internal.h"
#include "win_module.h"

namespace qvui {
namespace {

// The flags an item keeps (the rest say how a call addresses or changes items).
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_POPUP | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_OWNERDRAW | MF_SEPARATOR | MF_HELP | MF_HILITE;

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU sub = nullptr;
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

struct Menus {
  std::map<HMENU, Menu> all;
  uintptr_t next = 0x200000;
};

Menus& TheMenus() {
  static auto* menus = new Menus();
  return *menus;
}

Menu* FindMenu(HMENU h) {
  auto& all = TheMenus().all;
  auto it = all.find(h);
  return it == all.end() ? nullptr : &it->second;
}

// Handles start at 0x200004 and step by 4 (0x200004, 0x200008, …), and none is handed out twice,
// so a destroyed menu's handle never comes back to name a new menu.
HMENU NewMenu(bool popup) {
  Menus& m = TheMenus();
  m.next += 4;
  HMENU h = reinterpret_cast<HMENU>(m.next);
  m.all[h].popup = popup;
  return h;
}

// The item addressed by (position, flags); searches submenus for a command.
bool Locate(HMENU h, UINT item, UINT flags, HMENU* owner, size_t* index, int depth = 0) {
  // A depth past 32 ends the search as not found, which bounds the recursion even when menus
  // contain one another in a loop.
  Menu* m = FindMenu(h);
  if (m == nullptr || depth > 32) return false;
  // By position only the given menu is searched, never its submenus; a position equal to or past
  // the item count fails.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = h;
    *index = item;
    return true;
  }
  // By command the search is depth-first in item order, so a submenu is searched before the items
  // after it and the first matching id wins.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    // A popup item is never matched by its id, only searched into.
    if ((it.flags & MF_POPUP) == 0 && it.id == item) {
      *owner = h;
      *index = i;
      return true;
    }
    if ((it.flags & MF_POPUP) && Locate(it.sub, item, flags, owner, index, depth + 1)) return true;
  }
  return false;
}

bool MakeItem(UINT flags, UINT_PTR idOrSub, LPCSTR text, MenuItem* out) {
  MenuItem item;
  // Only the flags in kItemFlags are kept, so addressing flags such as MF_BYPOSITION never end up
  // stored on the item.
  item.flags = flags & kItemFlags;
  if (flags & MF_POPUP) {
    item.sub = reinterpret_cast<HMENU>(idOrSub);
    // A popup item must name a menu created here; otherwise the call fails with
    // ERROR_INVALID_MENU_HANDLE and nothing is built.
    if (FindMenu(item.sub) == nullptr) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
  } else {
    item.id = idOrSub;
  }
  // Separators, bitmaps and owner-drawn items keep no text, so GetMenuStringA reports them as
  // empty.
  if ((flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) == 0) item.text = TextOf(text);
  *out = std::move(item);
  return true;
}

void DestroyTree(HMENU h, int depth = 0) {
  Menu* m = FindMenu(h);
  if (m == nullptr || depth > 32) return;
  // The submenu handles are copied out before the erase, because erasing h destroys the Menu that
  // m points into.
  std::vector<HMENU> subs;
  for (const MenuItem& it : m->items)
    if (it.flags & MF_POPUP) subs.push_back(it.sub);
  TheMenus().all.erase(h);
  for (HMENU s : subs) DestroyTree(s, depth + 1);
}

UINT ItemState(HMENU owner, size_t index) {
  const MenuItem& it = FindMenu(owner)->items[index];
  if (it.flags & MF_POPUP) {
    Menu* sub = FindMenu(it.sub);
    UINT count = sub != nullptr ? static_cast<UINT>(sub->items.size()) : 0;
    // A popup reports its submenu's item count above bit 8 and its flags in the low byte; a grayed
    // popup of 3 items gives (3 << 8) | MF_POPUP | MF_GRAYED = 0x311.
    return (count << 8) | (it.flags & 0xFF);
  }
  return it.flags & 0xFFFF;
}

void BuildMenu(HMENU target, std::span<const rcdata::MenuItem> items) {
  for (const rcdata::MenuItem& item : items) {
    std::string text(item.text);
    if (item.IsPopup()) {
      HMENU sub = NewMenu(true);
      // The submenu is filled before it is appended, and NewMenu has already registered it, so
      // MakeItem finds it.
      BuildMenu(sub, item.Children());
      AppendMenuA(target, (item.flags & kItemFlags) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else if (item.IsSeparator()) {
      // Separators take no flags or id from the resource.
      AppendMenuA(target, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(target, item.flags & kItemFlags, item.id, text.c_str());
    }
  }
}

}  // namespace

// The map is cleared outright; no submenu walk is needed because every menu goes at once.
void DestroyAllMenus() { TheMenus().all.clear(); }

bool MenuExists(HMENU menu) { return FindMenu(menu) != nullptr; }

}  // namespace qvui

using namespace qvui;

HMENU WINAPI CreateMenu() { return NewMenu(false); }

HMENU WINAPI CreatePopupMenu() { return NewMenu(true); }

BOOL WINAPI DestroyMenu(HMENU h) {
  if (FindMenu(h) == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The menu and every submenu reachable from it are unregistered.
  DestroyTree(h);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU h) { return FindMenu(h) != nullptr; }

BOOL WINAPI AppendMenuA(HMENU h, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  Menu* m = FindMenu(h);
  MenuItem item;
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!MakeItem(flags, idOrSub, text, &item)) return FALSE;
  m->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI InsertMenuA(HMENU h, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  Menu* m = FindMenu(h);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item;
  if (!MakeItem(flags, idOrSub, text, &item)) return FALSE;
  if (flags & MF_BYPOSITION) {
    // A position past the end appends; for example, position 7 in a 3-item menu inserts at index
    // 3.
    size_t at = position >= m->items.size() ? m->items.size() : position;
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
  }
  HMENU owner;
  size_t index;
  if (!Locate(h, position, flags, &owner, &index)) {
    m->items.push_back(std::move(item));  // an unknown command appends, as Windows does
    return TRUE;
  }
  // The new item goes before the located one, inside whichever menu owns it, which may be a
  // submenu of h.
  auto& items = FindMenu(owner)->items;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  return TRUE;
}

BOOL WINAPI ModifyMenuA(HMENU h, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  HMENU owner;
  size_t index;
  // The target is located before the new item is built, so an unknown target fails without
  // reaching MakeItem's error.
  if (!Locate(h, position, flags, &owner, &index)) return FALSE;
  MenuItem item;
  if (!MakeItem(flags, idOrSub, text, &item)) return FALSE;
  // The whole item is replaced, flags and text included, not merged with the old one.
  FindMenu(owner)->items[index] = std::move(item);
  return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU h, UINT position, UINT flags) {
  HMENU owner;
  size_t index;
  // Unlike DeleteMenu, the submenu of a removed popup stays registered, so the caller can go on
  // using it.
  if (!Locate(h, position, flags, &owner, &index)) return FALSE;
  auto& items = FindMenu(owner)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU h, UINT position, UINT flags) {
  HMENU owner;
  size_t index;
  if (!Locate(h, position, flags, &owner, &index)) return FALSE;
  auto& items = FindMenu(owner)->items;
  // The submenu handle is read before the erase, because the erase shifts the later items into
  // this slot.
  HMENU sub = (items[index].flags & MF_POPUP) ? items[index].sub : nullptr;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub != nullptr) DestroyTree(sub);
  return TRUE;
}

int WINAPI GetMenuItemCount(HMENU h) {
  Menu* m = FindMenu(h);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

UINT WINAPI GetMenuItemID(HMENU h, int position) {
  Menu* m = FindMenu(h);
  // 0xFFFFFFFF stands for both a bad position and a popup item.
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? 0xFFFFFFFFu : static_cast<UINT>(it.id);
}

int WINAPI GetMenuStringA(HMENU h, UINT item, LPSTR buffer, int size, UINT flags) {
  HMENU owner;
  size_t index;
  if (!Locate(h, item, flags, &owner, &index)) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  const std::string& text = FindMenu(owner)->items[index].text;
  // A null buffer asks only for the text's length.
  if (buffer == nullptr) return static_cast<int>(text.size());
  return CopyOut(text, buffer, size);
}

HMENU WINAPI GetSubMenu(HMENU h, int position) {
  Menu* m = FindMenu(h);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

UINT WINAPI GetMenuState(HMENU h, UINT item, UINT flags) {
  HMENU owner;
  size_t index;
  if (!Locate(h, item, flags, &owner, &index)) return 0xFFFFFFFFu;
  return ItemState(owner, index);
}

DWORD WINAPI CheckMenuItem(HMENU h, UINT item, UINT flags) {
  HMENU owner;
  size_t index;
  if (!Locate(h, item, flags, &owner, &index)) return 0xFFFFFFFFu;
  MenuItem& it = FindMenu(owner)->items[index];
  // The result is MF_CHECKED (8) or 0 and gives the item's previous state.
  DWORD old = it.flags & MF_CHECKED;
  // Only the MF_CHECKED bit of flags is applied: MF_BYCOMMAND | MF_UNCHECKED clears the check mark
  // and leaves every other flag as it was.
  it.flags = (it.flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
  return old;
}

BOOL WINAPI EnableMenuItem(HMENU h, UINT item, UINT flags) {
  HMENU owner;
  size_t index;
  // -1 means the item was not found; otherwise the item's previous MF_GRAYED/MF_DISABLED bits are
  // returned.
  if (!Locate(h, item, flags, &owner, &index)) return -1;
  MenuItem& it = FindMenu(owner)->items[index];
  UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  it.flags = (it.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name) {
  ResName id = ResourceNameOf(name);
  std::string module = qvwin::ModuleResourceName(instance);
  // An instance with no resource name finds nothing. A resource named by number is looked up by
  // its number, and any other by its name.
  const rcdata::Menu* menu = module.empty() ? nullptr
                                            : rcdata::FindMenu(module, id.name.empty() ? rcdata::Number(id.number)
                                                                                       : rcdata::Name(id.name));
  if (menu == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A loaded menu is a bar menu, and each resource popup becomes its own popup menu.
  HMENU h = NewMenu(false);
  BuildMenu(h, menu->Items());
  return h;
}

HMENU WINAPI GetMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  // Child windows never report a menu, even one stored on them.
  return w != nullptr && (w->style & WS_CHILD) == 0 ? w->menu : nullptr;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Find(hwnd);
  // A null menu clears the window's menu. The previous menu is not destroyed.
  if (w == nullptr || (w->style & WS_CHILD) != 0 || (menu != nullptr && FindMenu(menu) == nullptr)) return FALSE;
  w->menu = menu;
  return TRUE;
}
