/*
 * Puts the add-in's commands into Excel's menus from a MENU resource and keeps track of them so
 * they can be greyed or taken out again. XlCommandSet::Apply walks the resource with Walker
 * cursors, one per level, and makes Excel menu calls for each popup and command. The menu paths of
 * added commands, and the toolbar places XlToolbar::Load finds, go into one command table keyed by
 * command id. Removing and enabling use those records, not the resource, and ClearCommandTable
 * forgets them all, including the cached Data and Help names.
 */
#include "app/menus.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/xll_application.h"
#include "foundation/stdexception.h"
#include "framework/afxwin.h"
#include "xll/xlcall_layer.h"
#include "xll/xlservices.h"
#include "xlcall.h"

CommandsQuorvex::TestLookup CommandsQuorvex::theTestLookup = nullptr;

namespace {

// emplace_back may move the records, so a reference from CommandRecord must not be held across
// another call that can append.
std::vector<XlCommandRecord> theCommandTable;
CStr theMenuNameData;
CStr theMenuNameHelp;


// A copy of an argument value (texts get blocks of their own).
XlOper Copy(const XlOper& from) {
  XlOper out;
  out.CopyFrom(from);
  return out;
}

// A one-row array of texts.
XlOper Row(std::initializer_list<const char*> texts) {
  XlOper row(1, static_cast<int32_t>(texts.size()));
  int32_t i = 0;
  for (const char* text : texts) {
    XlOper cell(text);
    XLOPER& slot = row.Element(i++);
    XlOper::Free(slot);
    slot = cell;
    cell.xltype = xltypeNil;  // the array owns the text now
  }
  return row;
}

// Runs a deletion whose failure is of no consequence (the item is already gone).
template <typename F>
void IgnoringExcelFailure(F f) {
  // Only framework exceptions are swallowed; anything else still reaches the caller.
  try {
    f();
  } catch (CException* e) {
    e->Delete();
  }
}

}  // namespace

// Find-or-create by linear scan; a new record has only its id until Walk or XlToolbar::Load adds
// menu paths or a toolbar place.
XlCommandRecord& CommandRecord(int32_t id) {
  if (XlCommandRecord* found = FindCommandRecord(id)) return *found;
  theCommandTable.emplace_back();
  theCommandTable.back().id = id;
  return theCommandTable.back();
}

XlCommandRecord* FindCommandRecord(int32_t id) {
  for (XlCommandRecord& record : theCommandTable) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

void ClearCommandTable() {
  theCommandTable.clear();
  theMenuNameData.Empty();
  theMenuNameHelp.Empty();
}

// ---- the walker -------------------------------------------------------------------------------

// A cursor over the items of one level of a MENU resource.
class XlCommandSet::Walker {
 public:
  // Level 1: the MENU resource of the add-in.
  explicit Walker(UINT menuId) : m_menu(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(menuId))), m_owns(true) {
    // A menu that fails to load, or a parent item with no submenu, leaves the count at zero, so
    // Next answers false at once.
    m_count = m_menu != nullptr ? ::GetMenuItemCount(m_menu) : 0;
  }
  // The submenu of the parent's current item.
  explicit Walker(Walker& parent)
      : m_parent(&parent), m_menu(::GetSubMenu(parent.m_menu, parent.m_index)), m_owns(false) {
    m_count = m_menu != nullptr ? ::GetMenuItemCount(m_menu) : 0;
  }
  ~Walker() {
    // Only the root walker destroys; DestroyMenu also frees the submenus that child walkers
    // borrow.
    if (m_owns && m_menu != nullptr) ::DestroyMenu(m_menu);
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // The index starts at -1, so the first Next reads item 0.
  bool Next() {
    if (++m_index >= m_count) return false;
    Read();
    return true;
  }
  void Restart() { m_index = -1; }

  int32_t id = 0;  // -1 a popup, 0 a separator, else the command id
  bool isNumber = false;
  CStr name;
  double number = 0;
  int32_t position = 0;
  // A leading '=' after any position prefix marks a menu that is already Excel's own: it is walked
  // but never added or deleted.
  bool existing = false;
  bool enabled = true;  // not greyed in the resource
  CStr macro, status, help;

  // The root's items (the bars) are depth 1, the menus on a bar 2, their commands 3 and the
  // commands of a submenu 4.
  int32_t Depth() const { return m_parent != nullptr ? m_parent->Depth() + 1 : 1; }

  // The name of the item as an argument.
  XlOper NameValue() const { return isNumber ? XlOper::FromNumber(number) : XlOper(name); }

  // Slots 1..depth hold the names from the bar down to this item, the rest "missing";
  // in the position form this item's slot holds its position (0 passed as missing).
  void Path(XlOper (&out)[4], bool positionForm) const {
    for (XlOper& slot : out) slot = XlOper();
    for (XlOper& slot : out) slot.CopyFrom(XlOper::Missing);
    int32_t depth = Depth();
    const Walker* w = this;
    // Filled from this item up through its parents, slot depth-1 down to 0. Example: a command at
    // depth 3, position 2, gives {bar, menu, command, missing}, or {bar, menu, 2, missing} in
    // position form.
    for (int32_t slot = depth - 1; slot >= 0 && w != nullptr; --slot, w = w->m_parent) {
      if (slot >= 4) continue;
      if (w == this && positionForm) {
        if (position != 0) out[slot] = XlOper::FromNumber(position);
        continue;
      }
      out[slot] = w->NameValue();
    }
  }

 private:
  void Read() {
    char text[256] = "";
    ::GetMenuStringA(m_menu, static_cast<UINT>(m_index), text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(m_menu, static_cast<UINT>(m_index), MF_BYPOSITION);
    const UINT itemId = ::GetMenuItemID(m_menu, m_index);
    id = (state & MF_POPUP) != 0 ? -1 : ((state & MF_SEPARATOR) != 0 ? 0 : static_cast<int32_t>(itemId));
    enabled = (state & MF_GRAYED) == 0;
    const char* p = text;
    position = 0;
    if (*p == '^') {
      char* end = nullptr;
      position = static_cast<int32_t>(std::strtol(p + 1, &end, 10));
      // Example: "^2 Tools" gives position 2 and leaves p at "Tools".
      p = *end != '\0' ? end + 1 : end;  // one separator character
    }
    existing = *p == '=';
    if (existing) ++p;
    const size_t length = std::strlen(text);
    // Tested on the last character of the whole text, while the number itself is parsed from p.
    isNumber = length > 0 && std::isdigit(static_cast<unsigned char>(text[length - 1])) != 0;
    name = p;
    number = isNumber ? std::strtod(p, nullptr) : 0;
    macro.Empty();
    status.Empty();
    help.Empty();
    // Only commands get a macro, status and help. Example: id 42 gives the macro "<IDS_FN_COMMAND
    // text>(42)", the status string stored under 42 and help "<help file>!42".
    if (id > 0) {
      macro = CStr::Format("%s(%ld)", CStr::Load(IDS_FN_COMMAND).c_str(), static_cast<long>(id));
      status = CStr::Load(static_cast<uint32_t>(id));
      CWinApp* app = AfxGetApp();
      const char* helpFile = app != nullptr && app->m_pszHelpFilePath != nullptr ? app->m_pszHelpFilePath : "";
      help = CStr::Format("%s!%ld", helpFile, static_cast<long>(id));
    }
  }

  Walker* m_parent = nullptr;
  HMENU m_menu;
  bool m_owns;
  int32_t m_index = -1;
  int32_t m_count = 0;
};

// ---- command sets ------------------------------------------------------------------------------

void XlCommandSet::Add() {
  // Commands greyed in the resource are disabled right after they are added; m_enabled is left as
  // it is.
  Apply(kAdd);
  Apply(kDisable);
}

void XlCommandSet::Remove() {
  Apply(kRemove);
  // The menu paths are cleared by now, so this reaches only the toolbar buttons of greyed items.
  if (m_enabled) Apply(kDisable);
  m_enabled = false;
}

void XlCommandSet::SetEnabled(bool on) {
  // kEnable and kDisable touch only items greyed in the resource.
  if (on == m_enabled) return;
  Apply(on ? kEnable : kDisable);
  m_enabled = on;
}

void XlCommandSet::Apply(Operation operation) {
  // When Excel rejects the English name with an error, the name is read by a fixed position
  // instead.
  if (theMenuNameHelp.IsEmpty()) {
    XlOper data = XlCallOper(xlfGetBar, XlOper::FromNumber(10), XlOper("Data"), XlOper::FromNumber(0));
    theMenuNameData = data.IsError() ? XlCallString(xlfGetBar, XlOper::FromNumber(10), XlOper::FromNumber(7),
                                                    XlOper::FromNumber(0))
                                     : CStr("Data");
    XlOper help = XlCallOper(xlfGetBar, XlOper::FromNumber(10), XlOper("Help"), XlOper::FromNumber(0));
    theMenuNameHelp = help.IsError() ? XlCallString(xlfGetBar, XlOper::FromNumber(10), XlOper::FromNumber(9),
                                                    XlOper::FromNumber(0))
                                     : CStr("Help");
  }
  Walker bars(m_menuId);
  // Only popups at the top level are walked; a numeric bar 3 is skipped under Excel 8, and bar -1
  // takes part in enabling and disabling but is never added or removed.
  while (bars.Next()) {
    if (bars.id != -1) continue;
    if (bars.isNumber && bars.number == 3 && XlExcelVersion() == 8) continue;
    if (bars.isNumber && bars.number == -1 && (operation == kAdd || operation == kRemove)) continue;
    Walker menus(bars);
    Walk(menus, operation);
  }
}

bool XlCommandSet::HasAvailableCommand(Walker& walker) {
  walker.Restart();
  bool found = false;
  while (!found && walker.Next()) {
    if (walker.id > 0) {
      // Any available command at any depth keeps the popup; a popup with none is skipped by Walk
      // for every operation.
      found = IsCommandAvailable(walker.id);
    } else if (walker.id == -1) {
      Walker sub(walker);
      found = HasAvailableCommand(sub);
    }
  }
  walker.Restart();
  return found;
}

void XlCommandSet::Walk(Walker& walker, Operation operation) {
  // A resource separator is only remembered and added just before the next item that is actually
  // added, so repeated or trailing separators add nothing.
  bool separator = false;
  auto addSeparator = [&](const XlOper(&position)[4]) {
    XlCall(xlfAddCommand, position[0], position[1], Row({"-", ""}), position[2], position[3]);
  };
  while (walker.Next()) {
    if (walker.id == 0) {
      separator = true;
      continue;
    }
    if (walker.id == -1) {
      Walker sub(walker);
      if (!HasAvailableCommand(sub)) continue;
      // Renamed before the paths are built, so this popup's path and the paths of every item below
      // it use Excel's names.
      if (!walker.isNumber && walker.name == "Help") walker.name = theMenuNameHelp;
      if (!walker.isNumber && walker.name == "Data") walker.name = theMenuNameData;
      XlOper path[4], position[4];
      walker.Path(path, false);
      walker.Path(position, true);
      if (operation == kAdd && !walker.existing) {
        if (separator) {
          addSeparator(position);
          separator = false;
        }
        XlCall(xlfAddMenu, path[0], Row({walker.name.c_str(), ""}), position[1], position[2]);
      }
      Walk(sub, operation);
      // Popups marked existing stay; only what the add-in added is deleted.
      if (operation == kRemove && !walker.existing)
        IgnoringExcelFailure([&] { XlCall(xlfDeleteMenu, path[0], path[1], path[2]); });
      continue;
    }
    XlCommandRecord& record = CommandRecord(walker.id);
    switch (operation) {
      case kAdd: {
        // An unavailable command gets no path, so later removing or enabling never touches it in a
        // menu.
        if (!IsCommandAvailable(walker.id)) break;
        XlOper path[4], position[4];
        walker.Path(path, false);
        walker.Path(position, true);
        XlMenuPath added;
        if (separator) {
          addSeparator(position);
          separator = false;
          added.separatorBefore = true;
        }
        XlCall(xlfAddCommand, path[0], path[1],
               Row({walker.name.c_str(), walker.macro.c_str(), "", walker.status.c_str(), walker.help.c_str()}),
               position[2], position[3]);
        for (int i = 0; i < 4; ++i) added.slots[i] = Copy(path[i]);
        record.paths.push_back(std::move(added));
        break;
      }
      case kRemove:
        // Removal uses the recorded paths, not the resource, so a command goes from each place it
        // was added.
        for (XlMenuPath& path : record.paths) {
          XlOper* s = path.slots;
          // The separator put before the command goes with it: it lies just above.
          int32_t above = 0;
          // The command's position is read before it is deleted. Example: position 5 gives above =
          // 4, and once the command is gone item 4 is deleted too only if it reads "-".
          if (path.separatorBefore) {
            IgnoringExcelFailure([&] {
              XlOper where = s[3].GetType() == xltypeMissing ? XlCallOper(xlfGetBar, s[0], s[1], s[2])
                                                             : XlCallOper(xlfGetBar, s[0], s[1], s[2], s[3]);
              if (where.IsNumber()) above = static_cast<int32_t>(where.val.num) - 1;
            });
          }
          IgnoringExcelFailure([&] { XlCall(xlfDeleteCommand, s[0], s[1], s[2], s[3]); });
          if (above < 1) continue;
          const XlOper at = XlOper::FromNumber(above);
          IgnoringExcelFailure([&] {
            const bool inSubmenu = s[3].GetType() != xltypeMissing;
            XlOper name = inSubmenu ? XlCallOper(xlfGetBar, s[0], s[1], s[2], at)
                                    : XlCallOper(xlfGetBar, s[0], s[1], at);
            if (!name.EqualsText("-")) return;
            if (inSubmenu) {
              XlCall(xlfDeleteCommand, s[0], s[1], s[2], at);
            } else {
              XlCall(xlfDeleteCommand, s[0], s[1], at);
            }
          });
        }
        record.paths.clear();
        break;
      case kEnable:
      case kDisable: {
        // Only items greyed in the resource switch state; the toolbar button is reached only when
        // Load recorded one.
        if (walker.enabled) break;
        const XlOper on = XlOper::FromBool(operation == kEnable);
        if (!record.toolbar.IsEmpty())
          XlCall(xlfEnableTool, XlOper(record.toolbar), XlOper::FromNumber(record.toolPosition), on);
        for (XlMenuPath& path : record.paths)
          XlCall(xlfEnableCommand, path.slots[0], path.slots[1], path.slots[2], on, path.slots[3]);
        break;
      }
    }
    // A pending separator is dropped even when the command was not added.
    separator = false;
  }
}

// ---- toolbars ------------------------------------------------------------------------------------

int32_t XlToolbar::CommandOfMacro(const char* macro) {
  // Example: "Run(42)" gives 42; no parenthesis, or no digit right after it, gives -1.
  const char* open = macro != nullptr ? std::strchr(macro, '(') : nullptr;
  if (open == nullptr || !std::isdigit(static_cast<unsigned char>(open[1]))) return -1;
  return static_cast<int32_t>(std::strtol(open + 1, nullptr, 10));
}

void XlToolbar::Load(const char* libraryFolder) {
  const CStr path = CStr::Format("%s\\system\\quorvex%s.xlb", libraryFolder, XlExcelVersion() == 8 ? "8" : "5");
  XlCall(xlcOpen, XlOper(path));
  const XlOper& missing = XlOper::Missing;
  XlCall(xlcShowToolbar, XlOper(m_name), XlOper::False, missing, missing, missing, XlOper::FromNumber(640),
         XlOper::FromNumber(m_protection));
  // Tools are read from position 1 until GET.TOOL answers an error; each tool whose macro carries
  // a command id links that command's record to this toolbar and position.
  for (int32_t position = 1;; ++position) {
    XlOper tool = XlCallOper(xlfGetTool, XlOper::FromNumber(1), XlOper(m_name), XlOper::FromNumber(position));
    if (tool.IsError()) break;
    if (tool.IsNumber() && tool.val.num == 0) continue;  // a gap
    const CStr macro = XlCallString(xlfGetTool, XlOper::FromNumber(2), XlOper(m_name), XlOper::FromNumber(position));
    const int32_t id = CommandOfMacro(macro);
    if (id < 0) continue;
    XlCommandRecord& record = CommandRecord(id);
    record.toolbar = m_name;
    record.toolPosition = position;
  }
}

void XlToolbar::Delete() {
  IgnoringExcelFailure([&] { XlCall(xlfDeleteToolbar, XlOper(m_name)); });
  // Records lose their toolbar so that enabling or disabling no longer addresses the deleted
  // tools.
  for (XlCommandRecord& record : theCommandTable) {
    if (record.toolbar == m_name) record.toolbar.Empty();
  }
}

void XlToolbar::Position(int32_t x, int32_t y, int32_t width) {
  if (XlExcelVersion() != 8) y -= 118;
  XlOper visible = XlCallOper(xlfGetToolbar, XlOper::FromNumber(7), XlOper(m_name));
  // A negative x, y or width is passed as missing, and the visibility Excel reports is passed back
  // unchanged.
  auto arg = [](int32_t v) { return v < 0 ? Copy(XlOper::Missing) : XlOper::FromNumber(v); };
  XlCall(xlcShowToolbar, XlOper(m_name), visible, XlOper::Missing, arg(x), arg(y), arg(width));
}

void XlToolbar::Show(bool show, bool keepDocked) {
  XlOper visible = XlCallOper(xlfGetToolbar, XlOper::FromNumber(7), XlOper(m_name));
  if (visible.IsError()) return;
  const bool now = visible.IsType(xltypeBool) ? visible.val.xbool != 0 : visible.IsNumber() && visible.val.num != 0;
  if (now == show) return;
  if (!show && keepDocked) {
    XlOper dock = XlCallOper(xlfGetToolbar, XlOper::FromNumber(6), XlOper(m_name));
    if (dock.IsNumber() && dock.val.num != 5) return;
  }
  XlOper mode = XlCallOper(xlfGetWorkspace, XlOper::FromNumber(10));
  if (mode.IsNumber() && (mode.val.num == 2 || mode.val.num == 3)) return;
  XlCall(xlcShowToolbar, XlOper(m_name), XlOper::FromBool(show));
}
