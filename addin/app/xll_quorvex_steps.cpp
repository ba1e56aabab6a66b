// The steps of start-up and shut-down that use the add-in's windows and menus: the
// splash, the Help submenu (MENU 151), the Data menu items (MENU 121), the tests menu
// (MENU 122, only the commands of registered tests), the auto-load dialog and the
// remembered test parameters; the report toolbar (its toolbar file in the add-in's
// system folder).
#include "app/auto_load_dialog.h"
#include "app/menus.h"
#include "app/splash.h"
#include "app/xll_quorvex.h"
#include "stats/remembered.h"
#include "stats/stat_test.h"
#include "ui/ui_dialog.h"

namespace {

XlCommandSet theHelpCommands(IDM_HELP_COMMANDS);
XlCommandSet theDataCommands(IDM_DATA_COMMANDS);
CommandsQuorvex theTestCommands;

bool IsTestRegistered(int32_t commandId) { return Test::Info::Find(commandId) != nullptr; }

}  // namespace

void XllQuorvex::ShowSplash() { SplashOpen(); }

void XllQuorvex::AddHelpMenu() { theHelpCommands.Add(); }
void XllQuorvex::RemoveHelpMenu() { theHelpCommands.Remove(); }

void XllQuorvex::InstallReportBar() { m_reportBar.Install(GetLibraryFolder().c_str()); }
void XllQuorvex::DeleteReportBar() { m_reportBar.Delete(); }

void XllQuorvex::AddDataMenu() { theDataCommands.Add(); }
void XllQuorvex::RemoveDataMenu() { theDataCommands.Remove(); }

// Closing the box any way counts as the user's answer; a box that could not be shown
// asks again at the next start.
bool XllQuorvex::ShowAutoLoadDialog() {
  DialogAutoLoad dialog(nullptr);
  const INT_PTR result = dialog.DoModal();
  return result == IDOK || result == IDCANCEL;
}

void XllQuorvex::AddTestsMenu() {
  CommandsQuorvex::SetTestLookup(IsTestRegistered);
  theTestCommands.Add();
}
void XllQuorvex::RemoveTestsMenu() { theTestCommands.Remove(); }

void XllQuorvex::LoadParameters() { LoadRememberedParameters(); }
void XllQuorvex::SaveParameters() { SaveRememberedParameters(); }

void XllQuorvex::FreeWindowsAndMenus() {
  SplashClose();
  ClearCommandTable();
  FreeSharedUiObjects();
}
