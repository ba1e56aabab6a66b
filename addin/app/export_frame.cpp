// The export frame.
#include "app/export_frame.h"

#include "foundation/stdexception.h"
#include "xll/xlcall_layer.h"
#include "app/xll_application.h"
#include "xll/xlstatus.h"

namespace {

bool IsVersionRefusal(const CException* e) {
  const CStdException* own = dynamic_cast<const CStdException*>(e);
  return own && !dynamic_cast<const XlException*>(e) && own->GetCode() == static_cast<int32_t>(IDS_EXCEL_VERSION);
}

}  // namespace

WORD ExcelErrorOf(const CException* e) {
  const XlException* excel = dynamic_cast<const XlException*>(e);
  return excel ? static_cast<WORD>(excel->GetExcelError()) : static_cast<WORD>(xlerrNA);
}

ExportOutcome RunInExportFrame(void (*operation)(void*), void* context) noexcept {
  ExportOutcome outcome;
  XLL* app = theXll;
  if (!app) return outcome;  // no application object: nothing to run

  try {
    app->EnterExport();
  } catch (CException* e) {
    // Only the entry guard's refusal of an Excel version is shown to the user.
    // A failure of the report itself is dropped.
    if (IsVersionRefusal(e)) XlIgnoreFailure([e] { ReportException(e); });
    outcome.failureError = ExcelErrorOf(e);
    e->Delete();
    app->LeaveExport();
    return outcome;
  } catch (...) {
    app->LeaveExport();
    return outcome;
  }

  {
    // The scope's settings are applied without throwing; closing it applies the
    // enclosing scope's again after the exit guard ran.
    XlStatusScope scope(0, false, true);
    try {
      operation(context);
      outcome.ran = true;
    } catch (CException* e) {
      outcome.failureError = ExcelErrorOf(e);
      e->Delete();
    } catch (...) {
      // Not a framework exception (the ESC interruption, a failure of the standard
      // library): nothing may leave an export, so it ends here as well. The ESC
      // exception is a global object and is not deleted.
    }
    app->LeaveExport();
  }
  return outcome;
}
