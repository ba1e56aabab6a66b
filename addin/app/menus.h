// The add-in's commands in Excel's menus and on its toolbars.
//
// Each command set is a MENU resource of the add-in in a small item syntax ("^8,&Quorvex"
// puts a new menu at position 8; "=Data" names an existing Excel menu; a name ending in
// a digit is a number: a menu-bar id, or -1 for a set that only drives toolbar buttons),
// which the set walks to add, remove, enable and disable its items with Excel's menu
// macro functions. The command table remembers where each command went, menu paths and
// toolbar button, so that it can be removed or switched wherever it appears.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/cstr.h"
#include "xll/xloper.h"

// Where one command was added: bar, menu, command and subcommand slots ("missing" past
// the item's depth), and whether the set put a separator line before it.
struct XlMenuPath {
  XlOper slots[4];
  bool separatorBefore = false;
};

struct XlCommandRecord {
  int32_t id = 0;
  std::vector<XlMenuPath> paths;
  CStr toolbar;  // empty: no button carries the command
  int32_t toolPosition = 0;
};

// The record of a command id, made the first time it is asked for.
XlCommandRecord& CommandRecord(int32_t id);
// The record, or null when none was ever made.
XlCommandRecord* FindCommandRecord(int32_t id);
// Empties the command table and forgets the localised menu names (the unload).
void ClearCommandTable();

class XlCommandSet {
 public:
  explicit XlCommandSet(UINT menuId) : m_menuId(menuId) {}
  virtual ~XlCommandSet() = default;

  // Adds every item with an available command, then disables the switchable ones.
  void Add();
  // Removes what Add put into Excel (separator lines included).
  void Remove();
  void SetEnabled(bool on);
  bool IsEnabled() const { return m_enabled; }
  virtual bool IsCommandAvailable(int32_t id) {
    (void)id;
    return true;
  }

  enum Operation : int32_t { kAdd = 0, kRemove = 1, kEnable = 2, kDisable = 3 };
  void Apply(Operation operation);

 private:
  class Walker;
  void Walk(Walker& walker, Operation operation);
  bool HasAvailableCommand(Walker& walker);

  UINT m_menuId;
  bool m_enabled = false;
};

// The tests menu: a command is available when a test is registered under its id, which
// the test registry answers through the lookup it installs.
class CommandsQuorvex : public XlCommandSet {
 public:
  using TestLookup = bool (*)(int32_t commandId);
  CommandsQuorvex() : XlCommandSet(122) {}
  bool IsCommandAvailable(int32_t id) override { return theTestLookup != nullptr && theTestLookup(id); }
  static void SetTestLookup(TestLookup lookup) { theTestLookup = lookup; }

 private:
  static TestLookup theTestLookup;
};

// MENU resource ids of the command sets.
enum : UINT {
  IDM_DATA_COMMANDS = 121,
  IDM_TEST_COMMANDS = 122,
  IDM_REPORT_COMMANDS = 150,
  IDM_HELP_COMMANDS = 151,
};

// A toolbar defined in the toolbar file.
class XlToolbar {
 public:
  XlToolbar(const char* name, int32_t protection) : m_name(name), m_protection(protection) {}

  // Opens "<folder>\system\quorvex5.xlb" (Excel 7) or "...8.xlb" (Excel 8), hides the
  // toolbar at 640 wide and maps each button's macro "NAME(id)" to that command.
  void Load(const char* libraryFolder);
  // Deletes the toolbar; one Excel no longer knows is no error.
  void Delete();
  void Position(int32_t x, int32_t y, int32_t width);
  void Show(bool show, bool keepDocked);
  const CStr& Name() const { return m_name; }

  // The command id of a button's macro text: the number after its first "("; -1 when
  // there is none.
  static int32_t CommandOfMacro(const char* macro);

 private:
  CStr m_name;
  int32_t m_protection;
};
