// The script's "print menus [BAR]": Excel's menu bars as the user would read them.
#include <charconv>
#include <ostream>

#include "simexcel/shell.h"

namespace simexcel::shell {
namespace {

// Positions restart at 1 in each list and count separators, matching the menu functions'
// positions. Each level of depth indents two more blanks, so a bar's menus get two and their
// commands four.
void PrintItems(const std::vector<MenuNode>& items, int depth, std::ostream& out) {
  int position = 0;
  for (const MenuNode& item : items) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << ++position << " " << item.name;
    // The macro is shown only for a plain command; submenus and separators carry none.
    if (!item.hasItems && !item.IsSeparator() && !item.macro.empty()) out << " -> " << item.macro;
    if (!item.enabled) out << " [disabled]";
    out << "\n";
    // A submenu's items are listed directly beneath it, one level deeper.
    if (item.hasItems) PrintItems(item.items, depth + 1, out);
  }
}

}  // namespace

void PrintMenuBar(const MenuBar& bar, std::ostream& out) {
  out << "bar " << bar.id << "\n";
  PrintItems(bar.menus, 1, out);
}

bool PrintMenusCommand(Shell& shell, const std::vector<std::string>& words, std::ostream& out, std::string& error) {
  if (words.size() > 3) {
    error = "usage: print menus [BAR]";
    return false;
  }
  const MenuSystem& menus = shell.menus();
  // With just "print menus", every bar is printed.
  if (words.size() == 2) {
    for (const MenuBar& bar : menus.Bars()) PrintMenuBar(bar, out);
    return true;
  }
  int id = 0;
  const std::string& word = words[2];
  // The bar must be a plain decimal integer filling the whole word, so "10x" or "+10" give the
  // usage error.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
  if (ec != std::errc() || end != word.data() + word.size()) {
    error = "usage: print menus [BAR]";
    return false;
  }
  const MenuBar* bar = menus.FindBar(id);
  if (bar == nullptr) {
    error = "no menu bar " + word;
    return false;
  }
  PrintMenuBar(*bar, out);
  return true;
}

}  // namespace simexcel::shell
