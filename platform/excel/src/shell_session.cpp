/*
 * Keeps one Shell per running host and turns the user's menu choices and toolbar clicks into macro
 * runs. Shell::Of answers the remembered shell while its weak pointer still locks and the host
 * matches; otherwise it makes a new shell whose strong owner is the lambda registered as the
 * host's active-sheet listener, which forwards sheet changes to the add-ins. The menu bars are
 * rebuilt lazily, and both menu and toolbar actions end in a macro text run by the add-in manager.
 */
#include "simexcel/shell.h"

#include <memory>

#include "simexcel/host.h"

namespace simexcel::shell {

namespace {

// The shell of the running host. The host's active-sheet listener owns it, so it
// goes when the host goes; this only watches it.
struct CurrentShell {
  Host* host = nullptr;
  std::weak_ptr<Shell> shell;
};

CurrentShell& Current() {
  static CurrentShell current;
  return current;
}

}  // namespace

Shell& Shell::Of(Host& host) {
  CurrentShell& current = Current();
  // Both checks are needed: lock() fails once the listener holding the shell is gone, and the
  // pointer check keeps a second host from getting the first host's shell.
  if (auto shell = current.shell.lock(); shell && current.host == &host) return *shell;
  auto shell = std::make_shared<Shell>(host);
  host.AddActiveSheetListener(
      [shell](uint32_t previousId, uint32_t activeId) { shell->addins().SheetChanged(previousId, activeId); });
  current.host = &host;
  current.shell = shell;
  return *shell;
}

Shell::Shell(Host& host) : host_(host), addins_(host) {}

MenuSystem& Shell::menus() {
  // Comparing against the pair the bars were built with makes the first call (version 0) and any
  // later change of version or language rebuild them; SetLocalisedMenus only flips the flag.
  if (menusVersion_ != host_.version() || menusLocalised_ != localised_) {
    menus_.Reset(host_.version(), localised_);
    menusVersion_ = host_.version();
    menusLocalised_ = localised_;
  }
  return menus_;
}

void Shell::SetLocalisedMenus(bool on) { localised_ = on; }

std::string Shell::Title() const {
  const std::string& title = host_.app().title;
  return title.empty() ? "Microsoft Excel" : title;
}

void Shell::TitleChanged() const {
  if (titleListener_) titleListener_(Title());
}

std::string Shell::AddinPathForm(const std::string& path) const {
  return addinPathForm_ ? addinPathForm_(path) : path;
}

int Shell::ActiveBar() const {
  if (host_.version() < 8 && host_.model().workbooks().empty()) return 3;
  return 10;
}

bool Shell::RunUserMacro(const std::string& macro, std::string& error) {
  Value result;
  if (!addins_.RunMacro(macro, result, error)) return false;
  return true;
}

bool Shell::ChooseMenuCommand(const std::vector<std::string>& path, int bar, std::string& error) {
  std::string macro;
  if (!menus().Choose(bar ? bar : ActiveBar(), path, macro, error)) return false;
  return RunUserMacro(macro, error);
}

bool Shell::PressToolButton(const std::string& toolbar, int position, std::string& error) {
  std::string macro;
  if (!toolbars_.Press(toolbar, position, macro, error)) return false;
  return RunUserMacro(macro, error);
}

}  // namespace simexcel::shell
