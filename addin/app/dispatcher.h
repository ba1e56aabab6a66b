// The command dispatcher's pieces outside XllQuorvex: the report the report toolbar holds
// for the active report sheet, and the dialogs the report commands open.
#pragma once

#include <cstdint>

class ReportExcel;

// Command ids the dispatcher tells apart; any other id runs the test registered under it.
enum : int32_t {
  kCommandAbout = 10002,
  kCommandDatasetProperties = 10004,
  kCommandVariableProperties = 10012,
  kCommandReportMove = 20093,
  kCommandReportDiscard = 20094,
  kCommandReportUpdate = 20095,
  kCommandReportUpdateAll = 28673,
  kCommandReportEditParameters = 28674,
  kCommandReportBar = 20071,
  kCommandWebPage = 20113,
  kCommandWelcome = 20116,
  kCommandHelpContents = 20117,
  kCommandContactUs = 20118,
  kCommandTutorials = 20120,
};

// The report the report toolbar holds, as the last sheet event left it; null when the
// active sheet is no report.
ReportExcel* GetActiveReport();

// Points theReportDialogs at the dataset dialog and the parameters dialog.
void InstallReportDialogs();
