// The command dispatcher: every menu and toolbar command arrives here as one id, and
// every failure of a command is shown here. Also the two sheet events that keep the
// report of the active report sheet.
#include "app/dispatcher.h"

#include "app/about.h"
#include "app/xll_quorvex.h"
#include "data/dataset_excel.h"
#include "foundation/stdexception.h"
#include "report/report.h"
#include "ui/dialog_dataset.h"
#include "ui/dialog_runtest.h"
#include "ui/dialog_variable.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"
#include "xll/xlsheetkind.h"
#include "xll/xlstatus.h"

namespace {

constexpr uint32_t kUnexpectedError = 18;

// The report of the active report sheet (the report toolbar's, once it exists).
CRefPtr<ReportExcel> theActiveReport;

bool RunDatasetDialog(Dataset* dataset) {
  DialogDataset dialog(theQuorvexApp.GetExcelWnd());
  return dialog.Run(dataset);
}

// The parameters dialog on a copy of the report's parameters; OK adopts the copy.
bool RunParametersDialog(ReportExcel& report) {
  DialogRunTest dialog(report.GetParameters(), nullptr, theQuorvexApp.GetExcelWnd());
  if (!dialog.CheckVariables()) return false;
  if (dialog.DoModal() != IDOK) return false;
  report.SetParameters(dialog.GetParameters());
  return true;
}

// The help and web-page commands; they open nothing yet.
bool IsHelpCommand(int32_t id) {
  return id == kCommandWebPage || id == kCommandWelcome || id == kCommandHelpContents || id == kCommandContactUs ||
         id == kCommandTutorials;
}

bool IsReportCommand(int32_t id) {
  switch (id) {
    case kCommandReportMove:
    case kCommandReportDiscard:
    case kCommandReportUpdate:
    case kCommandReportEditParameters:
    case kCommandReportUpdateAll:
    case kCommandReportBar:
      return true;
    default:
      return false;
  }
}

// A report command on the active report. Moving and discarding wait for the report
// toolbar; they do nothing yet.
void RunReportCommand(int32_t id, ReportExcel& report) {
  CRefPtr<ReportExcel> updated;
  switch (id) {
    case kCommandReportUpdate:
      report.Update(updated, false, false);
      break;
    case kCommandReportEditParameters:
      report.Update(updated, true, false);
      break;
    case kCommandReportUpdateAll:
      UpdateAllReports(report.GetSheet().GetWorkbookName().c_str());
      break;
    default:
      break;
  }
}

}  // namespace

ReportExcel* GetActiveReport() { return theActiveReport; }

void InstallReportDialogs() {
  theReportDialogs.setUpDataset = RunDatasetDialog;
  theReportDialogs.editParameters = RunParametersDialog;
}

void XllQuorvex::RunDatasetCommand(int32_t commandId) {
  XlRef selection;
  XlRef::GetSelection(selection);
  if (selection.IsRefError()) CStdException::ThrowId(IDS_NO_DATASET);
  const uint32_t selectionSheet = selection.GetSheetId();

  XlStatusScope scope(0, false, false);
  CRefPtr<DatasetSourceExcel> source;
  FindDataset(source, selection, 6, -1, -1, true, true);
  if (source == nullptr || source->GetDataset() == nullptr) CStdException::ThrowId(IDS_NO_DATASET);
  CRefPtr<Dataset> dataset = source->GetDataset();

  if (commandId == kCommandDatasetProperties) {
    scope.SetScreenUpdating(true);
    DialogDataset dialog(GetExcelWnd());
    dialog.Run(dataset);
  } else if (commandId == kCommandVariableProperties) {
    scope.SetScreenUpdating(true);
    if (ConfirmNewDataset(dataset) == nullptr) return;
    // The dataset dialog may have read the range again.
    auto* confirmed = static_cast<DatasetSourceExcel*>(dataset->GetSource());
    VariableSourceExcel* variable = confirmed != nullptr ? confirmed->FindVariableAt(selection) : nullptr;
    if (variable == nullptr) CStdException::ThrowId(IDS_NO_VARIABLE);
    DialogVariable dialog(GetExcelWnd());
    dialog.Run(variable);
  } else {
    ReportExcel::RunNew(commandId, dataset);
    OnSheetDeactivated();
    OnSheetActivated();
  }

  // Back to the user's cells when the command left their sheet active.
  const XlSheet active;
  if (GetSheetKind(&active) != kSheetOther && active.GetId() == selectionSheet) selection.Select();
}

bool XllQuorvex::OnCommand(int32_t commandId) {
  try {
    const int32_t kind = GetSheetKind();
    if (commandId == kCommandAbout) {
      // The module lines come from the module list.
      DialogAbout about(GetExcelWnd(), GetVersion(), GetBuildDate());
      about.DoModal();
    } else if (IsHelpCommand(commandId)) {
      // The help viewer and the browser are not reached from here yet.
    } else if (IsReportCommand(commandId)) {
      CRefPtr<ReportExcel> report = theActiveReport;
      if (kind == kSheetReport && report != nullptr) {
        RunReportCommand(commandId, *report);
        OnSheetDeactivated();
        OnSheetActivated();
      }
    } else if (kind != kSheetOther) {
      RunDatasetCommand(commandId);
    }
  } catch (CException* e) {
    ReportException(e);
    e->Delete();
  } catch (...) {
    WndMessageBox::Show(CStr::Load(kUnexpectedError).c_str(), MB_OK | MB_ICONINFORMATION, 0);
  }
  return XLL::OnCommand(commandId);
}

void XllQuorvex::OnSheetActivated() {
  // A report that cannot be made leaves no report held; the failure is not shown.
  try {
    if (GetSheetKind() == kSheetReport) theActiveReport = new ReportExcel(XlSheet(), true);
  } catch (CException* e) {
    e->Delete();
    theActiveReport = nullptr;
  } catch (...) {
    theActiveReport = nullptr;
  }
}

void XllQuorvex::OnSheetDeactivated() { theActiveReport = nullptr; }

namespace {
// The report commands open the real dialogs from the moment the add-in is loaded.
const struct ReportDialogsInstaller {
  ReportDialogsInstaller() { InstallReportDialogs(); }
} theReportDialogsInstaller;
}  // namespace
