// The report toolbar: the toolbar "Report" of the toolbar file, the five report commands
// it carries (MENU 150), and the one report the add-in keeps between commands, the report
// of the active report sheet.
//
// The toolbar is shown and its commands enabled exactly while a report is held, except
// while the user switches from one report sheet to another: the deactivation leaves the
// toolbar as it is and the activation that follows hands over the new sheet's report.
#pragma once

#include "app/menus.h"
#include "report/report.h"

class ReportBar {
 public:
  ReportBar();

  // Loads the toolbar from the toolbar file of the add-in's folder, places it, hides it
  // and adds the commands, which start disabled.
  void Install(const char* libraryFolder);
  // Deletes the toolbar and lets the commands and the held report go (shut-down). The
  // report is released here, inside Excel's call, since its end may close workbooks it
  // opened.
  void Delete();

  // Holds the report (null: none), showing or hiding the toolbar and switching the
  // commands to match; a null while another report sheet is already active leaves the
  // toolbar as it is.
  void SetActiveReport(ReportExcel* report);
  bool HasReport() const { return m_report != nullptr; }
  ReportExcel* GetReport() const { return m_report; }

  // The commands on the held report; each needs one (the dispatcher checks).
  // A new report in place of the held one, with the parameters edited first or not; the
  // new report replaces the held one when one was made.
  void Update(bool editParameters);
  // Every report of the held report's workbook.
  void UpdateAll();
  // Deletes the report's sheet and holds no report.
  void Discard();
  // Moves the report's sheet into the workbook of its dataset, keeping open (and shown)
  // the workbooks the report opened to reach it, and activates it there; nothing when
  // both lie in one workbook.
  void MoveToDatasetWorkbook();

  XlToolbar& Toolbar() { return m_toolbar; }
  XlCommandSet& Commands() { return m_commands; }

 private:
  XlToolbar m_toolbar;
  CRefPtr<ReportExcel> m_report;
  XlCommandSet m_commands;
};
