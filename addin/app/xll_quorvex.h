// The statistics add-in's application object: the one XLL of the library. It is
// constructed when the library is loaded and installs itself as theXll.
//
// Loading runs InitInstance (the folders of the add-in's data files, the help file,
// the fonts); xlAutoOpen registers the command functions, creates the channel window,
// loads the remembered parameters and starts up (StartUp); xlAutoClose undoes it.
//
// The steps on the add-in's windows and menus are members of their own
// (xll_quorvex_steps.cpp): the splash, the menus and the tests menu, the report
// toolbar, the auto-load dialog, the remembered parameters. The sheet event of step 8
// and the welcome command of step 11 go through the XLL slots OnSheetActivated and
// OnCommand, which the dispatcher overrides.
#pragma once

#include <cstdint>

#include "app/report_bar.h"
#include "app/xll_application.h"

class XllQuorvex : public XLL {
 public:
  // The name is string 1, "Quorvex"; there is no derived registration table.
  XllQuorvex();

  // Version in hundredths (1.32) and the date of the build ("Sep 30 1998").
  int32_t GetVersion() const { return m_version; }
  const char* GetBuildDate() const { return m_buildDate; }
  // The report toolbar and the report it holds for the active report sheet.
  ReportBar& GetReportBar() { return m_reportBar; }

  // From the add-in's own module file name: theAddinFolder, theSystemFolder,
  // theTemplateFolder, the help file (system\quorvex.hlp) and theTutorialHelpPath;
  // then the fonts VERDANA.TTF and VERDANAB.TTF of the Windows fonts folder are added
  // and WM_FONTCHANGE is broadcast (failures ignored).
  BOOL InitInstance() override;

  // Registration and channel window (XLL), the remembered parameters, then StartUp.
  void OnAutoOpen() override;
  // With the automation link: Excel's own title again, the report toolbar deleted, the
  // Help submenu, Data menu items and tests menu removed, the parameters saved; then the
  // sheet hooks off, the names deleted, the channel window destroyed (XLL), and the
  // link released last. Every step runs even when one before it failed; the first
  // failure is raised afterwards.
  void OnAutoClose() override;

  // Nothing while the automation link exists. Otherwise, under the status text "Loading
  // Quorvex...": 1 the splash, 2 the automation link (any failure: message 57503),
  // 3 the title "Microsoft Excel + Quorvex", 4 the Help submenu, 5 the report toolbar,
  // 6 the Data menu items, 7 the sheet hooks on, 8 the sheet event once, 9 the
  // auto-load dialog once ("ShowAutoLoad"), 10 the tests menu, 11 the welcome help
  // ("ShowWelcome"). A failure is shown (one message box), everything start-up
  // installed is undone (every step on its own, hooks included, the link released
  // last; the names and the channel window stay), and the exception is raised again.
  void StartUp();

  // ---- the dispatcher and the sheet events (dispatcher.cpp) ----------------------------
  // Runs the command by its id and the active sheet's kind; shows any failure. False.
  bool OnCommand(int32_t commandId) override;
  // On a report sheet, hands a report of it (records read later) to the report toolbar;
  // failures are dropped, whoever calls it.
  void OnSheetActivated() override;
  // Hands the report toolbar no report.
  void OnSheetDeactivated() override;
  // The help viewer on the welcome help (welcome.hlp in its window "welcome") at a context.
  void ShowWelcomeHelp(uint32_t context);
  // The welcome help's first page, unless the user switched it off ("ShowWelcome").
  void ShowWelcomeIfWanted();

  // ---- the tutorial driver (tutorial.cpp) ---------------------------------------------
  // A code from the tutorial help (tutorial.h): an example workbook, the tutorial help,
  // or a tutorial step; a step's failure is shown, then the tutorial help shown again.
  void OnTCard(int32_t code) override;

 private:
  // The dataset, variable and test commands: the selection's dataset, then the dialog or
  // the new report.
  void RunDatasetCommand(int32_t commandId);

  // Undoes what start-up installed after a failure; nothing escapes.
  void UndoStartUp() noexcept;

  // The help, welcome and web-page commands.
  void RunHelpCommand(int32_t commandId);
  // A report command on the held report.
  void RunReportCommand(int32_t commandId);

  // ---- the steps on windows and menus (xll_quorvex_steps.cpp) ----------------------
  void ShowSplash();
  void AddHelpMenu();
  void RemoveHelpMenu();
  void InstallReportBar();
  void DeleteReportBar();
  void AddDataMenu();
  void RemoveDataMenu();
  // Shows the auto-load dialog; answers whether it was shown (then "ShowAutoLoad"
  // becomes 0).
  bool ShowAutoLoadDialog();
  void AddTestsMenu();
  void RemoveTestsMenu();
  void LoadParameters();
  void SaveParameters();
  // At close: a splash still open goes, the command table is emptied and the drawing
  // objects the dialogs share are freed.
  void FreeWindowsAndMenus();

  int32_t m_version = 132;
  const char* m_buildDate = __DATE__;
  int32_t m_startStep = 0;  // the start-up step under way or last done; 0 before any
  ReportBar m_reportBar;
};

extern XllQuorvex theQuorvexApp;
