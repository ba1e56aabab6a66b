// The report toolbar and the report it holds for the active report sheet.
#include "app/report_bar.h"

#include "xll/xlcall_layer.h"
#include "xll/xlsheetkind.h"

namespace {

constexpr int32_t kToolbarProtection = 1;
// Where the toolbar floats at first (Excel 7 takes its y 118 higher) and its width.
constexpr int32_t kToolbarX = 660;
constexpr int32_t kToolbarY = 135;
constexpr int32_t kToolbarWidth = 640;

}  // namespace

ReportBar::ReportBar() : m_toolbar("Report", kToolbarProtection), m_commands(IDM_REPORT_COMMANDS) {}

void ReportBar::Install(const char* libraryFolder) {
  m_toolbar.Load(libraryFolder);
  m_toolbar.Position(kToolbarX, kToolbarY, kToolbarWidth);
  m_toolbar.Show(false, false);
  m_commands.Add();
}

void ReportBar::Delete() {
  m_report = nullptr;
  m_toolbar.Delete();
  // The buttons are gone with the toolbar, so this only forgets that the commands were
  // enabled: the next start adds them disabled, and the next report must enable them.
  m_commands.Remove();
}

void ReportBar::SetActiveReport(ReportExcel* report) {
  if (report == m_report) return;
  // A switch between two report sheets: the sheet now active is another report, whose
  // activation follows at once and finds the toolbar as it should be.
  const bool switching = report == nullptr && GetSheetKind() == kSheetReport &&
                         XlSheet().GetId() != m_report->GetSheet().GetId();
  if (!switching) {
    m_commands.SetEnabled(report != nullptr);
    m_toolbar.Show(report != nullptr, false);
  }
  m_report = report;
}

void ReportBar::Update(bool editParameters) {
  const CRefPtr<ReportExcel> held = m_report;
  CRefPtr<ReportExcel> updated;
  held->Update(updated, editParameters, false);
  if (updated != nullptr) m_report = updated;
}

void ReportBar::UpdateAll() { UpdateAllReports(m_report->GetSheet().GetWorkbookName().c_str()); }

void ReportBar::Discard() {
  const CRefPtr<ReportExcel> held = m_report;
  held->GetSheet().Delete();
  SetActiveReport(nullptr);
}

void ReportBar::MoveToDatasetWorkbook() {
  const CRefPtr<ReportExcel> held = m_report;
  XlSheet datasetSheet(0u);
  held->GetDatasetSheet(datasetSheet);
  const CStr datasetBook = datasetSheet.GetWorkbookName();
  if (datasetBook == held->GetSheet().GetWorkbookName()) return;
  held->ShowOpenedWorkbooks();
  held->GetSheet().MoveToWorkbook(datasetBook.c_str());
  // The move's window guard put back the sheet the data's window showed: the user is
  // taken to the report, whose activation shows the toolbar again. The move is done
  // whether or not that succeeds.
  XlIgnoreFailure([&held] { held->GetSheet().Activate(); });
}
