// The report commands: a new report of a test, the update of a report (with or without
// editing its parameters), the update of all reports of a workbook. Every report is
// written on a new copy of its test's template; an update replaces the old sheet only
// once the new one is complete and named.
#include <cstdio>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "foundation/logfile.h"
#include "foundation/stdexception.h"
#include "report/report.h"
#include "ui/dialog_runtest.h"
#include "windows.h"
#include "xll/xlcall_layer.h"
#include "xll/xlfolders.h"
#include "xll/xlsheetkind.h"
#include "xll/xlstatus.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject
#undef FormatMessage

ReportDialogs theReportDialogs;
CStr theReportTemplateFolder;
int32_t theReportSheetCounter = 1;
int32_t thePaperSize = 0;

namespace {

enum : uint32_t {
  IDS_NEW_DATASET = 34,
  IDS_UNFILED_REPORTS = 37,
  IDS_EDIT_AND_RERUN = 133,
  IDS_TEMPLATE_CORRUPT = 137,
  IDS_NAMES_CHANGED = 138,
  IDS_UPDATING_ALL = 302,
  IDS_ESC_SOME_UPDATED = 304,
  IDS_ESC_NONE_UPDATED = 305,
  IDS_ESC_NOT_UPDATED = 306,
  IDS_ESC_NOT_PERFORMED = IDS_TEST_INTERRUPTED,  // the run dialog's message
  IDS_UPDATING_REPORT = 308,
};

void Log(const char* format, long a, long b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  theLog.Write(line);
}

// Deletes a half-made report sheet; a failure here is of no consequence to the command.
void DeleteQuietly(const XlSheet& sheet) {
  try {
    if (sheet.GetId() != 0) sheet.Delete();
  } catch (CException* e) {
    e->Delete();
  }
}

bool SheetExists(const XlWorkbook& book, const CStr& name) {
  try {
    return book.GetSheetByName(name.c_str()).GetId() != 0;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

}  // namespace

Dataset* ConfirmNewDataset(Dataset* dataset) {
  if (dataset == nullptr || !dataset->IsNew()) return dataset;
  if (!ShowMessageBox(CStr::Load(IDS_NEW_DATASET).c_str(), MB_OKCANCEL | MB_ICONQUESTION, 0)) return nullptr;
  if (theReportDialogs.setUpDataset == nullptr || !theReportDialogs.setUpDataset(dataset)) return nullptr;
  // The dialog reads the layout again into a new dataset of the same source; the one
  // given is left without variables.
  DatasetSource* source = dataset->GetSource();
  return source != nullptr && source->GetDataset() != nullptr ? source->GetDataset() : dataset;
}

void ReportExcel::GetDatasetSheet(XlSheet& out) {
  Dataset* dataset = GetDataset();
  auto* source = dataset != nullptr ? dynamic_cast<DatasetSourceExcel*>(dataset->GetSource()) : nullptr;
  if (source == nullptr) CStdException::ThrowId(IDS_PARAMETERS_INVALID);
  out = XlSheet(source->GetCurrentRange().GetSheetId());
}

void ReportExcel::RunNew(int32_t testId, Dataset* dataset) {
  CRefPtr<ReportExcel> report;
  CreateFromTemplate(report, testId, dataset, nullptr, nullptr, false, false);
}

void ReportExcel::Update(CRefPtr<ReportExcel>& out, bool editParameters, bool passEsc) {
  out = nullptr;
  if (GetTestCount() == 0) LoadTests(true);
  if (GetTestCount() == 0) CStdException::ThrowId(IDS_PARAMETERS_INVALID);
  const XlSheet old = m_sheet;
  CreateFromTemplate(out, GetLoadedTest(0)->GetId(), nullptr, &old, this, editParameters, passEsc);
}

bool ReportExcel::EditParameters() {
  if (theReportDialogs.editParameters == nullptr) return false;
  return theReportDialogs.editParameters(*this);
}

bool ReportExcel::PrepareParameters(bool editParameters) {
  bool ok = ReadParameters();
  while (m_parameters->GetDataset() != nullptr && m_parameters->GetDataset()->IsNew()) {
    if (ConfirmNewDataset(m_parameters->GetDataset()) == nullptr) return false;
    // The set-up went into the dataset's workbook: one opened hidden to reach it is
    // shown and kept open (as Move does), so that the user can save it; the report
    // stays in front, when it can.
    ShowOpenedWorkbooks();
    XlIgnoreFailure([this] { m_sheet.Activate(); });
    ok = ReadParameters();
  }
  if (!ok || editParameters) {
    XlStatusScope visible(0, false, true);
    if (!editParameters)
      ShowMessageBox(CStr::Load(IDS_NAMES_CHANGED).c_str(), MB_OK | MB_ICONINFORMATION, IDS_EDIT_AND_RERUN);
    ok = EditParameters();
  }
  while (ok) {
    try {
      m_parameters->Validate();
      break;
    } catch (CException* e) {
      const CStr text = GetExceptionText(e);
      e->Delete();
      XlStatusScope visible(0, false, true);
      const CStr message = CStr::FormatMessage(IDS_EDIT_AND_RERUN, "%s", text.c_str());
      ShowMessageBox(message.c_str(), MB_OK | MB_ICONINFORMATION, IDS_EDIT_AND_RERUN);
      ok = EditParameters();
    }
  }
  return ok;
}

void ReportExcel::FileInUnfiledReports() {
  const CStr title = CStr::Load(IDS_UNFILED_REPORTS);
  CStr existing;
  try {
    // Excel raises an error for a window that is not there.
    XlWindow unfiled(title.c_str());
    if (unfiled.Activate()) existing = unfiled.GetWorkbookName();
  } catch (CException* e) {
    e->Delete();
  }
  if (!existing.IsEmpty()) {
    m_sheet.MoveToWorkbook(existing.c_str());
  } else {
    XlWorkbook book = XlWorkbook::New(1, title.c_str());
    const XlSheet blank = book.GetSheet(1);
    m_sheet.MoveToWorkbook(book.GetName().c_str());
    thePaperSize = blank.GetPaperSize();
    Log("reading default paper-size %ld", thePaperSize);
    blank.Delete();
  }
  XlWindow(title.c_str()).Activate();
  // The move's window guard put back the sheet that window showed before (an earlier
  // report): the new report is the one the user must see.
  m_sheet.Activate();
}

void ReportExcel::CreateFromTemplate(CRefPtr<ReportExcel>& out, int32_t testId, Dataset* dataset,
                                     const XlSheet* oldSheet, ReportExcel* oldReport, bool editParameters,
                                     bool passEsc) {
  out = nullptr;
  const bool update = oldSheet != nullptr && oldReport != nullptr;
  XlStatusScope status(update ? uint32_t{IDS_UPDATING_REPORT} : uint32_t{IDS_PLEASE_WAIT}, false, false);
  CRefPtr<LoadedTest> loaded(new LoadedTest(testId));
  Test::Info* info = Test::Info::Find(testId);
  XlSheet newSheet(0u);
  XlWorkbook copy;
  bool filed = false;
  try {
    if (info == nullptr) CStdException::ThrowId(IDS_TEMPLATE_CORRUPT, "%d%d%ld", 0, -1, static_cast<long>(testId));
    const CStr& folder = theReportTemplateFolder.IsEmpty() ? theTemplateFolder : theReportTemplateFolder;
    const CStr path = folder + info->GetIdText() + ".XLT";
    copy = XlWorkbook::Open(path.c_str(), false, nullptr);
    newSheet = copy.GetSheet(1);
    out = new ReportExcel(newSheet, false);
    const int32_t found = out->GetTestCount() > 0 ? out->GetLoadedTest(0)->GetId() : -1;
    if (out->GetTestCount() == 0 || found != testId) {
      CStdException::ThrowId(IDS_TEMPLATE_CORRUPT, "%ld%ld%ld", static_cast<long>(out->GetTestCount()),
                             static_cast<long>(found), static_cast<long>(testId));
    }

    bool ready = false;
    if (update) {
      ready = oldReport->PrepareParameters(editParameters);
      if (ready) out->SetParameters(oldReport->GetParameters());
    } else {
      Dataset* confirmed = ConfirmNewDataset(dataset);
      if (confirmed != nullptr) {
        out->GetParameters()->Bind(confirmed, out->GetLoadedTest(0)->GetTest());
        ready = out->EditParameters();
      }
    }
    if (!ready) {
      // Abandoned: the template copy goes, nothing else has changed.
      out = nullptr;
      copy.Close(false);
      return;
    }

    if (update) {
      newSheet.MoveNextTo(*oldSheet, true);
      try {
        thePaperSize = oldSheet->GetPaperSize();
      } catch (CException* e) {
        e->Delete();
        thePaperSize = 0;
      }
      Log("reading replace-worksheet paper-size=%ld", thePaperSize);
    } else {
      out->FileInUnfiledReports();
    }
    filed = true;

    out->Output(out->GetParameters()->GetTest());

    if (update) {
      // The old sheet makes way under a name of its own until the new one carries its
      // name; only then does it go, so that a failure leaves it as it was.
      const CStr name = oldSheet->GetName();
      const CStr aside = CStr::Format("~%u", static_cast<unsigned>(oldSheet->GetId()));
      oldSheet->Rename(aside.c_str());
      try {
        newSheet.Rename(name.c_str());
      } catch (...) {
        oldSheet->Rename(name.c_str());
        throw;
      }
      oldSheet->Delete();
    } else {
      // A name already in use (a report kept from an earlier load) is skipped.
      const XlWorkbook book(newSheet.GetWorkbookName());
      const CStr base = newSheet.GetName();
      CStr name = CStr::Format("%s %ld", base.c_str(), static_cast<long>(theReportSheetCounter));
      while (SheetExists(book, name))
        name = CStr::Format("%s %ld", base.c_str(), static_cast<long>(++theReportSheetCounter));
      newSheet.Rename(name.c_str());
      ++theReportSheetCounter;
    }
    Log("setting paper-size from %ld to %ld", newSheet.GetPaperSize(), thePaperSize);
    newSheet.SetPaperSize(thePaperSize);
    newSheet.SetViewOptions(false, false, true, true, true);
  } catch (CancelKeyException* esc) {
    if (filed || newSheet.GetId() != 0) DeleteQuietly(newSheet);
    if (passEsc) throw esc;
    XlStatusScope visible(0, false, true);
    ShowMessageBox(CStr::Load(update ? IDS_ESC_NOT_UPDATED : IDS_ESC_NOT_PERFORMED).c_str(), MB_OK, 0);
  } catch (CException* e) {
    if (newSheet.GetId() != 0) DeleteQuietly(newSheet);
    ReportException(e);
    e->Delete();
  }
}

void UpdateAllReports(const char* workbookName) {
  XlStatusScope status(IDS_UPDATING_ALL, false, false);
  const XlWorkbook book{CStr(workbookName)};
  const int32_t count = book.GetSheetCount();
  long updated = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const XlSheet sheet = book.GetSheet(i);
    if (GetSheetKind(&sheet) != kSheetReport) continue;
    try {
      CRefPtr<ReportExcel> report(new ReportExcel(sheet, true));
      CRefPtr<ReportExcel> replaced;
      report->Update(replaced, false, true);
      ++updated;
    } catch (CancelKeyException*) {
      XlStatusScope visible(0, false, true);
      if (updated > 0) {
        ShowMessageBox(CStr::FormatMessage(IDS_ESC_SOME_UPDATED, "%ld", updated).c_str(), MB_OK, 0);
      } else {
        ShowMessageBox(CStr::Load(IDS_ESC_NONE_UPDATED).c_str(), MB_OK, 0);
      }
      sheet.Activate();
      return;
    } catch (CException* e) {
      ReportException(e);
      e->Delete();
    }
  }
}
