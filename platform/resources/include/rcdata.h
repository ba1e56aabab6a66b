// Compiled resources of each module, as qvrc (tools/rc) emits them.
//
// Every module (the add-in, the installer, the hook library) compiles its .rc script
// into C++ tables; a generated source registers them here when the module is loaded
// and withdraws them when it is unloaded. The Windows stand-in answers FindResource,
// LoadString, LoadMenu, dialog templates, LoadBitmap and LoadIcon from this registry.
//
// The data are structured C++ values, not the Windows binary forms, with two
// exceptions kept byte-exact because callers read them as bytes: bitmaps are the
// BITMAPINFOHEADER, colour table and bits (the .bmp file without its 14-byte file
// header, as Windows hands out an RT_BITMAP resource), and other files (icons, AVI,
// RCDATA) are their files' bytes unchanged.
//
// All texts are Windows-1252 bytes. Everything a ModuleResources points to has
// static storage in the registering module and lives until it unregisters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rcdata {

// A resource id or a resource type: a number (0..65535) or a name. Names are kept in
// upper case, as rc keeps them, and are compared without regard to case.
struct ResId {
  uint32_t number = 0;    // meaningful when name is empty
  std::string_view name;  // non-empty: the resource is named

  constexpr bool IsNamed() const { return !name.empty(); }
};

constexpr ResId Number(uint32_t n) { return ResId{n, {}}; }
constexpr ResId Name(std::string_view s) { return ResId{0, s}; }

// Whether two ids name the same resource (names compared without regard to case).
bool SameId(const ResId& a, const ResId& b);

// Numeric resource types (the Windows RT_ values).
inline constexpr uint32_t kTypeCursor = 1;
inline constexpr uint32_t kTypeBitmap = 2;
inline constexpr uint32_t kTypeIcon = 3;
inline constexpr uint32_t kTypeMenu = 4;
inline constexpr uint32_t kTypeDialog = 5;
inline constexpr uint32_t kTypeString = 6;
inline constexpr uint32_t kTypeRcData = 10;
inline constexpr uint32_t kTypeGroupIcon = 14;
// AVI resources have the named type "AVI". An ICON statement stores the whole .ico
// file under kTypeGroupIcon.

// ---- string table --------------------------------------------------------------

struct StringEntry {
  uint32_t id;
  std::string_view text;  // Windows-1252; may hold any byte, NUL included
};

// ---- menus ---------------------------------------------------------------------

// Item flags, with the values of the Windows MF_ flags.
inline constexpr uint32_t kMenuGrayed = 0x0001;
inline constexpr uint32_t kMenuInactive = 0x0002;  // disabled, not greyed
inline constexpr uint32_t kMenuBitmap = 0x0004;
inline constexpr uint32_t kMenuChecked = 0x0008;
inline constexpr uint32_t kMenuPopup = 0x0010;
inline constexpr uint32_t kMenuBarBreak = 0x0020;
inline constexpr uint32_t kMenuBreak = 0x0040;
inline constexpr uint32_t kMenuOwnerDraw = 0x0100;
inline constexpr uint32_t kMenuSeparator = 0x0800;
inline constexpr uint32_t kMenuHelp = 0x4000;

struct MenuItem {
  uint32_t flags = 0;                  // kMenu... bits; kMenuPopup when the item has children
  uint32_t id = 0;                     // command id (0 for popups and separators)
  std::string_view text;               // Windows-1252, '&' marks kept as written
  const MenuItem* children = nullptr;  // the popup's items
  size_t childCount = 0;

  std::span<const MenuItem> Children() const { return {children, childCount}; }
  bool IsPopup() const { return (flags & kMenuPopup) != 0; }
  bool IsSeparator() const { return (flags & kMenuSeparator) != 0; }
};

struct Menu {
  ResId id;
  const MenuItem* items = nullptr;  // the top level
  size_t itemCount = 0;

  std::span<const MenuItem> Items() const { return {items, itemCount}; }
};

// ---- dialog templates ----------------------------------------------------------

// Predefined control classes (the atoms of the Windows dialog template).
inline constexpr uint32_t kClassButton = 0x80;
inline constexpr uint32_t kClassEdit = 0x81;
inline constexpr uint32_t kClassStatic = 0x82;
inline constexpr uint32_t kClassListBox = 0x83;
inline constexpr uint32_t kClassScrollBar = 0x84;
inline constexpr uint32_t kClassComboBox = 0x85;

struct DialogControl {
  ResId controlClass;  // a kClass... number, or the window class name as written
  ResId text;          // the text, or a resource number (an ICON control's icon)
  int32_t id = 0;      // control id (-1 for IDC_STATIC)
  uint32_t style = 0;  // full style, WS_CHILD and WS_VISIBLE included as rc adds them
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t helpId = 0;                   // DIALOGEX only
};

struct Dialog {
  ResId id;
  bool extended = false;  // DIALOGEX
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t helpId = 0;                   // DIALOGEX only
  std::string_view caption;
  std::string_view fontFace;  // empty when the template names no font
  uint16_t fontSize = 0;      // points
  uint16_t fontWeight = 0;    // DIALOGEX only
  bool fontItalic = false;    // DIALOGEX only
  uint8_t fontCharset = 0;    // DIALOGEX only (1, DEFAULT_CHARSET, when not given)
  ResId menu;                 // number 0 and no name: none
  ResId windowClass;          // number 0 and no name: the standard dialog class
  const DialogControl* controls = nullptr;
  size_t controlCount = 0;

  bool HasMenu() const { return menu.IsNamed() || menu.number != 0; }
  bool HasClass() const { return windowClass.IsNamed() || windowClass.number != 0; }
  std::span<const DialogControl> Controls() const { return {controls, controlCount}; }
};

// ---- files: bitmaps, icons, AVI, RCDATA ----------------------------------------

struct Binary {
  ResId type;  // kTypeBitmap, kTypeGroupIcon, kTypeRcData, or a name such as "AVI"
  ResId id;
  const unsigned char* data = nullptr;
  size_t size = 0;

  std::span<const unsigned char> Bytes() const { return {data, size}; }
};

// ---- one module ----------------------------------------------------------------

struct ModuleResources {
  const StringEntry* strings = nullptr;  // sorted by id, ids unique
  size_t stringCount = 0;
  const Menu* menus = nullptr;
  size_t menuCount = 0;
  const Dialog* dialogs = nullptr;
  size_t dialogCount = 0;
  const Binary* binaries = nullptr;
  size_t binaryCount = 0;

  std::span<const StringEntry> Strings() const { return {strings, stringCount}; }
  std::span<const Menu> Menus() const { return {menus, menuCount}; }
  std::span<const Dialog> Dialogs() const { return {dialogs, dialogCount}; }
  std::span<const Binary> Binaries() const { return {binaries, binaryCount}; }
};

// ---- the registry --------------------------------------------------------------
// Module names are the file names of the modules ("quorvex.xll", "setup"),
// compared without regard to case. All functions may be called from any thread.

// Registers a module's resources; registering the same module again replaces them.
void RegisterModule(std::string_view module, const ModuleResources* resources);
// Withdraws a module's resources, only if `resources` is what is registered for it
// (so that a replaced registration is not withdrawn by its old owner).
void UnregisterModule(std::string_view module, const ModuleResources* resources);
// The registered resources of a module, or null.
const ModuleResources* FindModule(std::string_view module);
// The names of all registered modules, in registration order.
std::vector<std::string> RegisteredModules();

// The text of string `id`; false when the module or the id is unknown or its text is
// empty (a string table has no empty strings).
bool FindString(std::string_view module, uint32_t id, std::string_view* text);
// Null when not found.
const Menu* FindMenu(std::string_view module, const ResId& id);
const Dialog* FindDialog(std::string_view module, const ResId& id);
const Binary* FindBinary(std::string_view module, const ResId& type, const ResId& id);

}  // namespace rcdata
