// Menu bars of the simulated Excel: Excel's standard bars with their menus in
// Excel's order, and the menu macro functions that add, delete, enable and read
// menus and commands.
//
// Positions count from 1 and include separators. A menu, submenu or command named
// by text is found without regard to case and to the "&" that marks its access key.
// The argument forms are those of Excel's macro functions, with one reading of the
// position arguments that the add-in relies on:
//   ADD.MENU(bar, {name, ""; commands...}, position1, position2)
//     position1 missing        -> a new menu at the end of the bar
//     position1 a number only  -> a new menu before the bar's menu at that position
//     position1 a menu's name  -> a submenu of that menu, at position2 (a number, or
//                                 the name of the item to insert before), at the end
//                                 when position2 is missing; a number with position2
//                                 names the menu by its position
//   ADD.COMMAND(bar, menu, {name, macro, shortcut, status, help; ...}, position1, position2)
//     position1 missing        -> at the end of the menu
//     position1 a submenu      -> into that submenu, at position2 or at its end
//     position1 anything else  -> before that item (a position past the end appends)
//   The command "-" is a separator.
#pragma once

#include <string>
#include <vector>

#include "simexcel/value.h"

namespace simexcel::shell {

struct MenuNode {
  std::string name;  // "-" for a separator
  std::string macro, shortcut, status, help;
  bool enabled = true;
  bool hasItems = false;  // a menu or a submenu
  std::vector<MenuNode> items;

  bool IsSeparator() const { return name == "-"; }
};

struct MenuBar {
  int id = 0;
  std::vector<MenuNode> menus;
};

class MenuSystem {
 public:
  // Excel's standard bars for the major version: bar 10 (worksheet) always, bar 3
  // (no document open) below Excel 8. `localised` gives the Data and Help menus the
  // names a non-English Excel shows.
  void Reset(int version, bool localised);

  Value AddMenu(const Value& bar, const Value& menuRef, const Value& position1, const Value& position2);
  Value AddCommand(const Value& bar, const Value& menu, const Value& commandRef, const Value& position1,
                   const Value& position2);
  Value DeleteMenu(const Value& bar, const Value& menu, const Value& submenu);
  Value DeleteCommand(const Value& bar, const Value& menu, const Value& command, const Value& subcommand);
  Value EnableCommand(const Value& bar, const Value& menu, const Value& command, const Value& enable,
                      const Value& subcommand);
  // GET.BAR(bar, menu, command, subcommand): an item named by text answers its
  // position, an item named by position answers its name; command 0 means the menu
  // itself. With no argument at all it answers `activeBar`.
  Value GetBar(const Value& bar, const Value& menu, const Value& command, const Value& subcommand,
               int activeBar) const;

  // A user's choice of the command at `path` (names, from the menu down) on `bar`:
  // answers the command's macro text, or false with the reason in `error` (no such
  // item, a disabled item on the way, not a command, no macro).
  bool Choose(int bar, const std::vector<std::string>& path, std::string& macro, std::string& error) const;

  const MenuBar* FindBar(int id) const;

 private:
  MenuBar* FindBarArgument(const Value& bar);
  std::vector<MenuBar> bars_;
};

// Names compare without regard to case and to "&".
bool MenuNamesEqual(const std::string& a, const std::string& b);

}  // namespace simexcel::shell
