// The shell of the simulated Excel: its menu bars, toolbars and add-ins, and the
// user's actions on them. One Shell belongs to each Host; it is made on first use
// and goes with the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell_addins.h"
#include "shell_menus.h"
#include "shell_toolbars.h"

namespace simexcel {
class Host;
}

namespace simexcel::shell {

// The low 16 bits of Excel's main window handle that xlGetHwnd answers until the
// program that runs Excel gives it the handle of a real window.
constexpr int kExcelWindowLow = 0x0A5C;

class Shell {
 public:
  // The shell of `host`.
  static Shell& Of(Host& host);

  explicit Shell(Host& host);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Host& host() const { return host_; }
  // Excel's menu bars, built for the host's version when first asked for (and again
  // when the version or the language changed since).
  MenuSystem& menus();
  ToolbarSystem& toolbars() { return toolbars_; }
  AddinManager& addins() { return addins_; }

  // A localised Excel: its Data and Help menus have other names. Rebuilds the bars.
  void SetLocalisedMenus(bool on);
  bool localisedMenus() const { return localised_; }

  // The low 16 bits of Excel's main window handle, as xlGetHwnd answers them (a
  // signed 16-bit integer, so 0x8000 and above are negative). A
  // program that makes Excel's main window ("XLMAIN") sets them from its handle, so
  // that an add-in looking for that window finds it.
  int mainWindowLow() const { return mainWindowLow_; }
  void SetMainWindowLow(int low) { mainWindowLow_ = static_cast<int16_t>(low & 0xFFFF); }

  // The menu bar Excel shows: 3 under Excel 7 while no workbook is open, else 10.
  int ActiveBar() const;

  // The user chooses the menu command at `path` (menu names from the bar down; 0 for
  // `bar` is the active bar) or clicks a toolbar button, and its macro runs. False
  // with the reason when there is no such enabled command or button, or its macro
  // cannot run.
  bool ChooseMenuCommand(const std::vector<std::string>& path, int bar, std::string& error);
  bool PressToolButton(const std::string& toolbar, int position, std::string& error);

 private:
  bool RunUserMacro(const std::string& macro, std::string& error);

  Host& host_;
  MenuSystem menus_;
  int menusVersion_ = 0;  // the version the bars were built for; 0 = not built
  bool menusLocalised_ = false;
  bool localised_ = false;
  int mainWindowLow_ = kExcelWindowLow;
  ToolbarSystem toolbars_;
  AddinManager addins_;
};

}  // namespace simexcel::shell
