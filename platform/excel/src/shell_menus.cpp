/*
 * Models Excel's menu bars as trees of MenuNode kept in MenuSystem, and carries out ADD.MENU,
 * ADD.COMMAND, DELETE.MENU, DELETE.COMMAND, ENABLE.COMMAND and GET.BAR on them. Reset builds the
 * built-in bars. The calls then find a bar by id, find items by 1-based position or by name
 * compared without "&" and case, and insert, remove, flag or describe nodes in place. Commands
 * added through the calls carry macro texts, and Choose walks a path of names through enabled
 * items to the macro text the host should run. Every failing call answers #VALUE! before changing
 * any bar.
 */
#include "simexcel/shell.h"

#include <cctype>
#include <cmath>

#include "shell_args.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// Built-in commands get a name only, so their macro text stays empty, which is how Choose tells
// them apart.
MenuNode Command(const char* name) {
  MenuNode node;
  node.name = name;
  return node;
}

// Separators are ordinary nodes named "-". FindItem skips them when matching by name, but a
// position can still reach one.
MenuNode Separator() { return Command("-"); }

MenuNode Menu(const char* name, std::vector<MenuNode> items) {
  MenuNode node;
  node.name = name;
  node.hasItems = true;
  node.items = std::move(items);
  return node;
}

// The worksheet menu bar (id 10) as Excel shows it: nine menus, Data 7th, Help 9th.
// Built-in commands carry no macro text; choosing one is not simulated.
MenuBar WorksheetBar(int version, const char* dataName, const char* helpName) {
  MenuBar bar;
  bar.id = 10;
  // Menu order matters, because positions handed to the calls count from 1 in this order: File is
  // 1 and Window is 8.
  bar.menus.push_back(Menu("&File", {Command("&New..."), Command("&Open..."), Command("&Close"), Separator(),
                                     Command("&Save"), Command("Save &As..."), Separator(), Command("Page Set&up..."),
                                     Command("&Print..."), Separator(), Command("E&xit")}));
  bar.menus.push_back(
      Menu("&Edit", {Command("&Undo"), Separator(), Command("Cu&t"), Command("&Copy"), Command("&Paste"),
                     Command("Paste &Special..."), Separator(), Command("&Delete..."), Command("&Find...")}));
  bar.menus.push_back(
      Menu("&View", {Command("&Formula Bar"), Command("&Status Bar"), Command("&Toolbars..."), Command("&Zoom...")}));
  bar.menus.push_back(Menu("&Insert", {Command("&Cells..."), Command("&Rows"), Command("&Columns"),
                                       Command("&Worksheet"), Command("&Chart"), Separator(), Command("&Name")}));
  bar.menus.push_back(Menu("F&ormat", {Command("C&ells..."), Command("&Row"), Command("&Column"), Command("&Sheet"),
                                       Separator(), Command("&AutoFormat...")}));
  bar.menus.push_back(Menu("&Tools", {Command("&Spelling..."), Separator(), Command("Add-&Ins..."),
                                      Command("&Macro..."), Separator(), Command("&Options...")}));
  std::vector<MenuNode> data = {
      Command("&Sort..."),
      Menu("&Filter", {Command("Auto&Filter"), Command("&Show All"), Command("&Advanced Filter...")}),
      Command("F&orm..."), Command("Su&btotals...")};
  // Version 8 adds Validation after Subtotals, which shifts the later Data positions up by one:
  // "&Table..." is 5th in version 7 and 6th in version 8.
  if (version >= 8) data.push_back(Command("Va&lidation..."));
  for (const char* name : {"&Table...", "T&ext to Columns...", "&Consolidate..."}) data.push_back(Command(name));
  data.push_back(Menu("&Group and Outline", {Command("&Hide Detail"), Command("&Show Detail"), Command("&Group..."),
                                             Command("&Ungroup...")}));
  data.push_back(Separator());
  data.push_back(Command("&PivotTable Report..."));
  data.push_back(Command("&Refresh Data"));
  bar.menus.push_back(Menu(dataName, std::move(data)));
  bar.menus.push_back(
      Menu("&Window", {Command("&New Window"), Command("&Arrange..."), Command("&Hide"), Command("&Unhide..."),
                       Separator(), Command("&Split"), Command("&Freeze Panes")}));
  if (version >= 8) {
    // The two Help menus differ in contents but take the same ninth place.
    bar.menus.push_back(Menu(helpName, {Command("Microsoft Excel &Help"), Command("&Contents and Index"),
                                        Command("What's &This?"), Separator(), Command("&About Microsoft Excel")}));
  } else {
    bar.menus.push_back(Menu(helpName, {Command("Microsoft Excel &Help Topics"), Command("&Answer Wizard"),
                                        Separator(), Command("&About Microsoft Excel")}));
  }
  return bar;
}

// The bar Excel 7 shows while no workbook is open (id 3).
MenuBar NoDocumentBar(const char* helpName) {
  MenuBar bar;
  bar.id = 3;
  bar.menus.push_back(Menu("&File", {Command("&New..."), Command("&Open..."), Separator(), Command("E&xit")}));
  bar.menus.push_back(Menu(helpName, {Command("Microsoft Excel &Help Topics"), Command("&Answer Wizard"), Separator(),
                                      Command("&About Microsoft Excel")}));
  return bar;
}

// The item that `key` names (a position or a name); -1 when none.
int FindItem(const std::vector<MenuNode>& items, const Value& key) {
  double n;
  if (AsNumber(key, n)) {
    // Numbers are truncated toward zero, so 2.9 finds the second item and 0.5 finds none.
    n = std::trunc(n);
    if (n >= 1 && n <= static_cast<double>(items.size())) return static_cast<int>(n) - 1;
    return -1;
  }
  if (key.IsText()) {
    for (size_t i = 0; i < items.size(); ++i) {
      // Names like "&Data", "data" and "D&ata" all match one another here.
      if (!items[i].IsSeparator() && MenuNamesEqual(items[i].name, key.str())) return static_cast<int>(i);
    }
  }
  // Keys of any other kind, such as a bool or an error, match nothing.
  return -1;
}

// Where an item goes in `items`: before the item that `position` names, or at the
// end when it is left out, 0 or past the end. False when a named item is not there.
bool InsertIndex(const std::vector<MenuNode>& items, const Value& position, size_t& index) {
  // With nine items: a position that is left out, 0, 0.7 or 10 gives index 9 (the end), 7 gives
  // index 6 (before the seventh item), and -1 fails.
  index = items.size();
  if (Omitted(position)) return true;
  double n;
  if (AsNumber(position, n)) {
    n = std::trunc(n);
    if (n < 0) return false;
    if (n >= 1 && n <= static_cast<double>(items.size())) index = static_cast<size_t>(n) - 1;
    return true;
  }
  if (position.IsText()) {
    int found = FindItem(items, position);
    if (found < 0) return false;
    index = static_cast<size_t>(found);
    return true;
  }
  return false;
}

// A cell of a menu or command description as text ("" for an empty cell).
bool CellText(const Value& cell, std::string& text) {
  double n;
  if (cell.IsText()) {
    text = cell.str();
  } else if (Omitted(cell)) {
    text.clear();
  } else if (AsNumber(cell, n)) {
    // Numbers become their exact text, so a cell holding 1 gives "1".
    text = FormatNumberExact(n);
  } else {
    return false;
  }
  return true;
}

// The command of row `row` of a command description; false when a cell is of a kind
// that cannot stand there or the name is empty.
bool CommandFromRow(const Value& ref, int row, MenuNode& node) {
  // The columns in order are name, macro text, shortcut, status text and help. A description
  // narrower than five columns leaves the remaining fields empty.
  std::string* fields[] = {&node.name, &node.macro, &node.shortcut, &node.status, &node.help};
  for (int column = 0; column < 5; ++column) {
    if (column >= ref.cols()) {
      fields[column]->clear();
    } else if (!CellText(ref.at(row, column), *fields[column])) {
      return false;
    }
  }
  return !node.name.empty();
}

// Spots the 0 that means a whole menu or submenu; a bool or text is never zero here, because
// AsNumber refuses them.
bool IsZero(const Value& v) {
  double n;
  return AsNumber(v, n) && n == 0;
}

// Turns a 0-based index into the 1-based position that the calls answer.
Value Position(int index) { return Value::Number(index + 1); }

// GET.BAR's answer about `items[index]`, asked for by `key`.
Value Describe(const std::vector<MenuNode>& items, int index, const Value& key) {
  // Answers the other form of the key: asked by name it gives the position, asked by position it
  // gives the stored name with its "&"s.
  if (key.IsText()) return Position(index);
  return Value::Text(items[static_cast<size_t>(index)].name);
}

}  // namespace

bool MenuNamesEqual(const std::string& a, const std::string& b) {
  // Skips every "&" in both names before each character and compares the rest ignoring case, so
  // "Save &As..." equals "save as...". The names are equal only if both run out together.
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && a[i] == '&') ++i;
    while (j < b.size() && b[j] == '&') ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[j])))
      return false;
    ++i;
    ++j;
  }
}

void MenuSystem::Reset(int version, bool localised) {
  // A non-English Excel names these two menus in its own language.
  const char* dataName = localised ? "&Daten" : "&Data";
  const char* helpName = localised ? "&?" : "&Help";
  bars_.clear();
  bars_.push_back(WorksheetBar(version, dataName, helpName));
  // Versions below 8 also get the no-document bar with id 3; later versions have only bar 10.
  if (version < 8) bars_.push_back(NoDocumentBar(helpName));
}

const MenuBar* MenuSystem::FindBar(int id) const {
  for (const auto& bar : bars_) {
    if (bar.id == id) return &bar;
  }
  return nullptr;
}

MenuBar* MenuSystem::FindBarArgument(const Value& bar) {
  int id;
  // A bar id must be a whole number; 10.5, text or a bool find no bar.
  if (!AsWhole(bar, id)) return nullptr;
  // FindBar is const, so its pointer is cast back; the bar belongs to this non-const MenuSystem.
  return const_cast<MenuBar*>(FindBar(id));
}

Value MenuSystem::AddMenu(const Value& barArg, const Value& menuRef, const Value& position1, const Value& position2) {
  MenuBar* bar = FindBarArgument(barArg);
  if (!bar || !menuRef.IsArray() || menuRef.rows() < 1 || menuRef.cols() < 1) return Value::Error(xlerrValue);
  MenuNode menu;
  menu.hasItems = true;
  if (!CellText(menuRef.at(0, 0), menu.name) || menu.name.empty()) return Value::Error(xlerrValue);
  // Row 0 holds only the menu name in its first cell, and rows 1 onward are its commands, so a
  // one-row description adds an empty menu.
  for (int row = 1; row < menuRef.rows(); ++row) {
    MenuNode command;
    if (!CommandFromRow(menuRef, row, command)) return Value::Error(xlerrValue);
    menu.items.push_back(std::move(command));
  }

  std::vector<MenuNode>* target = &bar->menus;
  Value where = position1;
  double number;
  // A text first position, or a number with a second position given, names an existing menu on the
  // bar; the second position then places the new menu inside it. Otherwise the first position is
  // the place on the bar itself. For example, (7, 3) goes into Data before its third item.
  bool submenu = position1.IsText() || (AsNumber(position1, number) && !Omitted(position2));
  if (submenu) {
    int parent = FindItem(bar->menus, position1);
    if (parent < 0) return Value::Error(xlerrValue);
    target = &bar->menus[static_cast<size_t>(parent)].items;
    where = position2;
  } else if (!Omitted(position1) && !AsNumber(position1, number)) {
    // A first position that is neither a number nor left out, such as a bool, is rejected.
    return Value::Error(xlerrValue);
  }
  size_t index;
  if (!InsertIndex(*target, where, index)) return Value::Error(xlerrValue);
  target->insert(target->begin() + static_cast<std::ptrdiff_t>(index), std::move(menu));
  // Answers where the menu now sits, 1-based; a menu appended to the nine-menu worksheet bar
  // answers 10.
  return Position(static_cast<int>(index));
}

Value MenuSystem::AddCommand(const Value& barArg, const Value& menuArg, const Value& commandRef,
                             const Value& position1, const Value& position2) {
  MenuBar* bar = FindBarArgument(barArg);
  if (!bar || !IsNameOrPosition(menuArg) || !commandRef.IsArray() || commandRef.rows() < 1 || commandRef.cols() < 1)
    return Value::Error(xlerrValue);
  // Unlike in AddMenu, every row of the description is a command, including the first.
  int menu = FindItem(bar->menus, menuArg);
  if (menu < 0) return Value::Error(xlerrValue);
  std::vector<MenuNode> commands;
  for (int row = 0; row < commandRef.rows(); ++row) {
    MenuNode command;
    if (!CommandFromRow(commandRef, row, command)) return Value::Error(xlerrValue);
    commands.push_back(std::move(command));
  }

  std::vector<MenuNode>* target = &bar->menus[static_cast<size_t>(menu)].items;
  Value where = position1;
  // With a second position, the first names a submenu of the menu, which must hold items, and the
  // second places the commands within it.
  if (!Omitted(position2)) {
    int parent = FindItem(*target, position1);
    if (parent < 0 || !(*target)[static_cast<size_t>(parent)].hasItems) return Value::Error(xlerrValue);
    target = &(*target)[static_cast<size_t>(parent)].items;
    where = position2;
  } else if (position1.IsText()) {
    int named = FindItem(*target, position1);
    if (named >= 0 && (*target)[static_cast<size_t>(named)].hasItems) {
      target = &(*target)[static_cast<size_t>(named)].items;
      where = Value::Missing();
    }
  }
  size_t index;
  if (!InsertIndex(*target, where, index)) return Value::Error(xlerrValue);
  // All rows go in together as one block, so the answer is the position of the first of them.
  target->insert(target->begin() + static_cast<std::ptrdiff_t>(index), commands.begin(), commands.end());
  return Position(static_cast<int>(index));
}

Value MenuSystem::DeleteMenu(const Value& barArg, const Value& menuArg, const Value& submenuArg) {
  MenuBar* bar = FindBarArgument(barArg);
  if (!bar || !IsNameOrPosition(menuArg)) return Value::Error(xlerrValue);
  int menu = FindItem(bar->menus, menuArg);
  if (menu < 0) return Value::Error(xlerrValue);
  // Without a submenu argument, the whole menu is removed from the bar along with everything in
  // it.
  if (Omitted(submenuArg)) {
    bar->menus.erase(bar->menus.begin() + menu);
    return Value::Bool(true);
  }
  auto& items = bar->menus[static_cast<size_t>(menu)].items;
  int submenu = FindItem(items, submenuArg);
  // The submenu key must name an item that holds items; a plain command there is an error.
  if (submenu < 0 || !items[static_cast<size_t>(submenu)].hasItems) return Value::Error(xlerrValue);
  items.erase(items.begin() + submenu);
  return Value::Bool(true);
}

Value MenuSystem::DeleteCommand(const Value& barArg, const Value& menuArg, const Value& commandArg,
                                const Value& subcommandArg) {
  MenuBar* bar = FindBarArgument(barArg);
  if (!bar || !IsNameOrPosition(menuArg) || !IsNameOrPosition(commandArg)) return Value::Error(xlerrValue);
  int menu = FindItem(bar->menus, menuArg);
  if (menu < 0) return Value::Error(xlerrValue);
  std::vector<MenuNode>* items = &bar->menus[static_cast<size_t>(menu)].items;
  int command = FindItem(*items, commandArg);
  if (command < 0) return Value::Error(xlerrValue);
  // A subcommand reaches one level deeper, through a command that must be a submenu.
  if (!Omitted(subcommandArg)) {
    if (!(*items)[static_cast<size_t>(command)].hasItems) return Value::Error(xlerrValue);
    items = &(*items)[static_cast<size_t>(command)].items;
    command = FindItem(*items, subcommandArg);
    if (command < 0) return Value::Error(xlerrValue);
  }
  // A position key can name a separator, so separators can be removed this way too.
  items->erase(items->begin() + command);
  return Value::Bool(true);
}

Value MenuSystem::EnableCommand(const Value& barArg, const Value& menuArg, const Value& commandArg,
                                const Value& enableArg, const Value& subcommandArg) {
  MenuBar* bar = FindBarArgument(barArg);
  bool on;
  if (!bar || !IsNameOrPosition(menuArg) || !AsFlag(enableArg, on)) return Value::Error(xlerrValue);
  int menu = FindItem(bar->menus, menuArg);
  if (menu < 0) return Value::Error(xlerrValue);
  MenuNode* node = &bar->menus[static_cast<size_t>(menu)];
  // A command key of 0 flags the whole menu. A subcommand left out or 0 flags the command or
  // submenu itself.
  bool wholeMenu = IsZero(commandArg);
  if (!wholeMenu) {
    int command = FindItem(node->items, commandArg);
    if (command < 0) return Value::Error(xlerrValue);
    node = &node->items[static_cast<size_t>(command)];
    bool wholeSubmenu = Omitted(subcommandArg) || IsZero(subcommandArg);
    if (!wholeSubmenu) {
      if (!node->hasItems) return Value::Error(xlerrValue);
      int sub = FindItem(node->items, subcommandArg);
      if (sub < 0) return Value::Error(xlerrValue);
      node = &node->items[static_cast<size_t>(sub)];
    }
  }
  // Only the node reached is flagged and its children keep their own flags, but Choose stops at
  // any disabled level on the way down.
  node->enabled = on;
  return Value::Bool(true);
}

Value MenuSystem::GetBar(const Value& barArg, const Value& menuArg, const Value& commandArg,
                         const Value& subcommandArg, int activeBar) const {
  // GET.BAR() with nothing at all answers the active bar id passed in by the caller.
  if (Omitted(barArg) && Omitted(menuArg) && Omitted(commandArg) && Omitted(subcommandArg))
    return Value::Number(activeBar);
  int id;
  // The command argument must be given even when only the menu is asked about; 0 then stands for
  // the menu itself.
  if (!AsWhole(barArg, id) || !IsNameOrPosition(menuArg) || !IsNameOrPosition(commandArg))
    return Value::Error(xlerrValue);
  const MenuBar* bar = FindBar(id);
  if (!bar) return Value::Error(xlerrValue);
  int menu = FindItem(bar->menus, menuArg);
  if (menu < 0) return Value::Error(xlerrValue);
  // On an English worksheet bar, GET.BAR(10, "data", 0) answers 7 and GET.BAR(10, 7, 0) answers
  // "&Data".
  if (IsZero(commandArg)) return Describe(bar->menus, menu, menuArg);
  const auto& items = bar->menus[static_cast<size_t>(menu)].items;
  int command = FindItem(items, commandArg);
  if (command < 0) return Value::Error(xlerrValue);
  // With no subcommand, the command's own name or position is answered.
  if (Omitted(subcommandArg)) return Describe(items, command, commandArg);
  const MenuNode& sub = items[static_cast<size_t>(command)];
  // A subcommand is looked for only inside an item that holds items.
  if (!sub.hasItems || !IsNameOrPosition(subcommandArg)) return Value::Error(xlerrValue);
  int subcommand = FindItem(sub.items, subcommandArg);
  if (subcommand < 0) return Value::Error(xlerrValue);
  return Describe(sub.items, subcommand, subcommandArg);
}

bool MenuSystem::Choose(int barId, const std::vector<std::string>& path, std::string& macro,
                        std::string& error) const {
  const MenuBar* bar = FindBar(barId);
  if (!bar) {
    error = "there is no menu bar " + std::to_string(barId);
    return false;
  }
  if (path.empty()) {
    error = "no menu named";
    return false;
  }
  const std::vector<MenuNode>* items = &bar->menus;
  const MenuNode* node = nullptr;
  std::string walked;
  // Each name must match an enabled item at its level; `walked` collects the quoted names so far
  // for the error message.
  for (const auto& name : path) {
    walked += walked.empty() ? "\"" + name + "\"" : " \"" + name + "\"";
    int found = FindItem(*items, Value::Text(name));
    if (found < 0) {
      error = "no menu item " + walked + " on bar " + std::to_string(barId);
      return false;
    }
    node = &(*items)[static_cast<size_t>(found)];
    if (!node->enabled) {
      error = "menu item " + walked + " is disabled";
      return false;
    }
    items = &node->items;
  }
  // The path has to end on a command; ending on a menu or submenu is refused.
  if (node->hasItems) {
    error = "menu item " + walked + " is a menu, not a command";
    return false;
  }
  // Built-in commands carry no macro text, so choosing one gives an error message instead of a
  // macro.
  if (node->macro.empty()) {
    error = "menu command " + walked + " is one of Excel's own, which the simulation does not carry out";
    return false;
  }
  // The macro text is handed back unparsed; the caller decides how to run it.
  macro = node->macro;
  return true;
}

}  // namespace simexcel::shell
