// Steps of start-up and shut-down that later work fills. Each does nothing until the
// part it stands for lands: the splash window, the menus from the menu resources (Help
// submenu MENU 151, Data menu items MENU 121, tests menu MENU 122 with the registered
// tests), the report toolbar, the auto-load dialog, the remembered test parameters.
#include "app/xll_quorvex.h"

void XllQuorvex::ShowSplash() {}

void XllQuorvex::AddHelpMenu() {}
void XllQuorvex::RemoveHelpMenu() {}

void XllQuorvex::InstallReportBar() {}
void XllQuorvex::DeleteReportBar() {}

void XllQuorvex::AddDataMenu() {}
void XllQuorvex::RemoveDataMenu() {}

// Not shown yet, so "ShowAutoLoad" stays and the user is asked once it is.
bool XllQuorvex::ShowAutoLoadDialog() { return false; }

void XllQuorvex::AddTestsMenu() {}
void XllQuorvex::RemoveTestsMenu() {}

void XllQuorvex::LoadParameters() {}
void XllQuorvex::SaveParameters() {}
