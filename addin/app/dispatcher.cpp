// The command dispatcher: every menu and toolbar command arrives here as one id, and
// every failure of a command is shown here. Also the two sheet events that hand the
// report of the active report sheet to the report toolbar.
#include "app/dispatcher.h"

#include "app/about.h"
#include "app/tutorial.h"
#include "app/xll_quorvex.h"
#include "data/dataset_excel.h"
#include "foundation/stdexception.h"
#include "report/report.h"
#include "ui/dialog_dataset.h"
#include "ui/dialog_runtest.h"
#include "ui/dialog_variable.h"
#include "windows.h"
#include "xll/settings.h"
#include "xll/xlfolders.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"
#include "xll/xlsheetkind.h"
#include "xll/xlstatus.h"

namespace {

constexpr uint32_t kUnexpectedError = 18;

// The product's web page, opened in the user's browser by command 20113.
constexpr const char* kWebPage = "https://www.quorvex.example/";

// Help contexts: the welcome help's "Getting Started" page (its "Tutorials" page is
// tutorial.h's), and the main help's "Contact Us" page.
constexpr uint32_t kWelcomeGettingStarted = 30000;
constexpr uint32_t kContactUs = 246;

constexpr const char* kShowWelcome = "ShowWelcome";

CRefPtr<Dataset> RunDatasetDialog(Dataset* dataset) {
  DialogDataset dialog(theQuorvexApp.GetExcelWnd());
  if (!dialog.Run(dataset)) return nullptr;
  return dialog.GetDataset();
}

// The parameters dialog on a copy of the report's parameters; OK adopts the copy.
bool RunParametersDialog(ReportExcel& report) {
  DialogRunTest dialog(report.GetParameters(), nullptr, theQuorvexApp.GetExcelWnd());
  if (!dialog.CheckVariables()) return false;
  if (dialog.DoModal() != IDOK) return false;
  report.SetParameters(dialog.GetParameters());
  return true;
}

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

}  // namespace

ReportExcel* GetActiveReport() { return theQuorvexApp.GetReportBar().GetReport(); }

void InstallReportDialogs() {
  theReportDialogs.setUpDataset = RunDatasetDialog;
  theReportDialogs.editParameters = RunParametersDialog;
}

void XllQuorvex::ShowWelcomeHelp(uint32_t context) {
  ShowAddinHelp(theSystemFolder + "welcome.hlp>welcome", HELP_CONTEXT, context);
}

void XllQuorvex::ShowWelcomeIfWanted() {
  if (theSettings.ReadDword("", kShowWelcome, 1) != 0) OnCommand(kCommandWelcome);
}

void XllQuorvex::RunHelpCommand(int32_t commandId) {
  const CStr helpFile = theSystemFolder + "quorvex.hlp";
  switch (commandId) {
    case kCommandWebPage:
      // The browser shows its own failures; nothing comes back worth telling the user.
      ::ShellExecuteA(GetExcelHwnd(), "open", kWebPage, nullptr, nullptr, SW_SHOWNORMAL);
      break;
    case kCommandWelcome:
      ShowWelcomeHelp(kWelcomeGettingStarted);
      break;
    case kCommandTutorials:
      ShowWelcomeHelp(kWelcomeTutorials);
      break;
    case kCommandHelpContents:
      ShowAddinHelp(helpFile, HELP_FINDER, 0);
      break;
    case kCommandContactUs:
      ShowAddinHelp(helpFile + ">notmain", HELP_CONTEXT, kContactUs);
      break;
    default:
      break;
  }
}

void XllQuorvex::RunReportCommand(int32_t commandId) {
  switch (commandId) {
    case kCommandReportMove:
      m_reportBar.MoveToDatasetWorkbook();
      break;
    case kCommandReportDiscard:
      m_reportBar.Discard();
      break;
    case kCommandReportUpdate:
      m_reportBar.Update(false);
      break;
    case kCommandReportEditParameters:
      m_reportBar.Update(true);
      break;
    case kCommandReportUpdateAll:
      m_reportBar.UpdateAll();
      break;
    default:
      break;  // 20071: only the refresh below
  }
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
    dataset = ConfirmNewDataset(dataset);
    if (dataset == nullptr) return;
    // The dataset dialog may have read the range again, under a source of its own.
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
      RunHelpCommand(commandId);
    } else if (IsReportCommand(commandId)) {
      if (kind == kSheetReport && m_reportBar.HasReport()) {
        RunReportCommand(commandId);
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
  // Whoever calls it (the sheet hook, start-up, a command's refresh), a report that
  // cannot be made or handed over is not shown: the toolbar keeps its state.
  try {
    if (GetSheetKind() == kSheetReport) {
      CRefPtr<ReportExcel> report(new ReportExcel(XlSheet(), true));
      m_reportBar.SetActiveReport(report);
    }
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

void XllQuorvex::OnSheetDeactivated() { m_reportBar.SetActiveReport(nullptr); }

namespace {
// The report commands open the real dialogs from the moment the add-in is loaded.
const struct ReportDialogsInstaller {
  ReportDialogsInstaller() { InstallReportDialogs(); }
} theReportDialogsInstaller;
}  // namespace
