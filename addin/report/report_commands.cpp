// The report commands: a new report of a test, the update of a report (with or without
// editing its parameters), the update of all reports of a workbook. Every report is
// written on a new copy of its test's template; an update replaces the old sheet only
// once the new one is complete and named.
#include <cstdio>
#include <vector>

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
  IDS_NAMES_CHANGED = 138,
  IDS_READ_SEARCHED_WORKBOOK = 143,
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

// Deletes a half-made report sheet (the template's copy, while it is the copy's only
// sheet); a failure here is of no consequence to the command.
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

CRefPtr<Dataset> ConfirmNewDataset(Dataset* dataset) {
  if (dataset == nullptr || !dataset->IsNew()) return dataset;
  if (!ShowMessageBox(CStr::Load(IDS_NEW_DATASET).c_str(), MB_OKCANCEL | MB_ICONQUESTION, 0)) return nullptr;
  if (theReportDialogs.setUpDataset == nullptr) return nullptr;
  // The dialog reads the range again into a new dataset (of a new source after Reset);
  // the one given is left without variables or without a record.
  return theReportDialogs.setUpDataset(dataset);
}

void ReportExcel::GetDatasetSheet(XlSheet& out) {
  Dataset* dataset = GetDataset();
  auto* source = dataset != nullptr ? dynamic_cast<DatasetSourceExcel*>(dataset->GetSource()) : nullptr;
  if (source == nullptr) CStdException::ThrowId(IDS_PARAMETERS_INVALID);
  out = XlSheet(source->GetCurrentRange().GetSheetId());
}

// ---- the two roads ---------------------------------------------------------------------------

// The steps in which a new report and an update differ; CreateFromTemplate runs them in
// order. Until Commit has returned, a throw (or ESC) deletes the new sheet and leaves
// everything else as it was; Commit itself puts back what it changed before it throws.
class ReportRoad {
 public:
  virtual ~ReportRoad() = default;
  virtual uint32_t StatusMessage() const = 0;
  // What ESC is answered with.
  virtual uint32_t EscMessage() const = 0;
  // The parameters of the new report, bound to its test; false when the user abandoned.
  virtual bool Prepare(ReportExcel& report) = 0;
  // Moves the template's copy to where the report will live.
  virtual void Place(ReportExcel& report) = 0;
  // Gives the written sheet its name; once it returns, the new report stands.
  virtual void Commit(ReportExcel& report) = 0;
};

namespace {

// A new report: the dataset confirmed, the parameters asked for, the sheet filed in
// "Unfiled reports" under the test's name and the next number.
class NewReportRoad : public ReportRoad {
 public:
  explicit NewReportRoad(Dataset* dataset) : m_dataset(dataset) {}
  uint32_t StatusMessage() const override { return IDS_PLEASE_WAIT; }
  uint32_t EscMessage() const override { return IDS_ESC_NOT_PERFORMED; }
  bool Prepare(ReportExcel& report) override {
    const CRefPtr<Dataset> confirmed = ConfirmNewDataset(m_dataset);
    if (confirmed == nullptr) return false;
    report.GetParameters()->Bind(confirmed, report.GetLoadedTest(0)->GetTest());
    return report.EditParameters();
  }
  void Place(ReportExcel& report) override { report.FileInUnfiledReports(); }
  void Commit(ReportExcel& report) override {
    // A name already in use (a report kept from an earlier load) is skipped.
    const XlSheet& sheet = report.GetSheet();
    const XlWorkbook book(sheet.GetWorkbookName());
    const CStr base = sheet.GetName();
    int32_t number = theReportSheetCounter;
    CStr name = CStr::Format("%s %ld", base.c_str(), static_cast<long>(number));
    while (SheetExists(book, name)) name = CStr::Format("%s %ld", base.c_str(), static_cast<long>(++number));
    sheet.Rename(name.c_str());
    theReportSheetCounter = number + 1;
  }

 private:
  Dataset* m_dataset;
};

// An update: the old report's parameters read (and edited when asked), the new sheet
// placed behind the old one, and the old one replaced only once the new one is written.
class UpdateRoad : public ReportRoad {
 public:
  UpdateRoad(ReportExcel& old, bool editParameters) : m_old(old), m_editParameters(editParameters) {}
  uint32_t StatusMessage() const override { return IDS_UPDATING_REPORT; }
  uint32_t EscMessage() const override { return IDS_ESC_NOT_UPDATED; }
  bool Prepare(ReportExcel& report) override {
    if (!m_old.PrepareParameters(m_editParameters)) return false;
    report.SetParameters(m_old.GetParameters());
    return true;
  }
  void Place(ReportExcel& report) override {
    const XlSheet& oldSheet = m_old.GetSheet();
    report.GetSheet().MoveNextTo(oldSheet, true);
    thePaperSize = oldSheet.GetPaperSize();
    Log("reading replace-worksheet paper-size=%ld", thePaperSize);
  }
  void Commit(ReportExcel& report) override {
    // The old sheet makes way under a name of its own until the new one carries its name;
    // only then does it go. Any failure on the way puts the names back and leaves the
    // new sheet to be deleted, so that the old report stays as it was.
    const XlSheet& oldSheet = m_old.GetSheet();
    const XlSheet& newSheet = report.GetSheet();
    const CStr name = oldSheet.GetName();
    const CStr made = newSheet.GetName();
    const CStr aside = CStr::Format("~%u", static_cast<unsigned>(oldSheet.GetId()));
    oldSheet.Rename(aside.c_str());
    bool renamed = false;
    try {
      newSheet.Rename(name.c_str());
      renamed = true;
      oldSheet.Delete();
    } catch (...) {
      if (renamed) newSheet.Rename(made.c_str());
      oldSheet.Rename(name.c_str());
      throw;
    }
  }

 private:
  ReportExcel& m_old;
  bool m_editParameters;
};

// Closes a workbook without saving; a failure here is of no consequence to the command.
void CloseQuietly(const XlWorkbook& book) {
  try {
    book.Close(false);
  } catch (CException* e) {
    e->Delete();
  }
}

// The template's copy, opened hidden, and its sheet; on a failure on the way the copy is
// closed again before the failure goes on.
XlSheet OpenTemplateCopy(const CStr& path) {
  XlStatusScope quiet(false);
  XlCall(xlcOpen, XlOper(path), nullptr, nullptr, nullptr, XlOper(""));
  CStr name;
  try {
    // The copy is the active workbook until it is hidden.
    name = XlCallString(xlfGetDocument, XlOper::FromNumber(88));
  } catch (...) {
    try {
      XlCall(xlcClose, XlOper::False);
    } catch (CException* e) {
      e->Delete();
    }
    throw;
  }
  const XlWorkbook copy(name);
  try {
    XlCall(xlcHide);
    return copy.GetSheet(1);
  } catch (...) {
    CloseQuietly(copy);
    throw;
  }
}

// The page and view options of a finished report, which the user then sees: cosmetic,
// so a failure is ignored.
void FinishPage(const XlSheet& sheet) {
  try {
    sheet.Activate();
    Log("setting paper-size from %ld to %ld", sheet.GetPaperSize(), thePaperSize);
    sheet.SetPaperSize(thePaperSize);
    sheet.SetViewOptions(false, false, true, true, true);
  } catch (CException* e) {
    e->Delete();
  }
}

// The workbooks already told during an Update All: one message for each, however many of
// its reports read it. Null outside Update All.
std::vector<CStr>* theToldWorkbooks = nullptr;

// Tells the user which workbook an update read when a search, not the link, named it: only
// the user can see whether it is the data or an older copy.
void TellSearchedWorkbook(const CStr& workbook) {
  if (workbook.IsEmpty()) return;
  if (theToldWorkbooks != nullptr) {
    for (const CStr& told : *theToldWorkbooks)
      if (EqualNoCase(told.c_str(), workbook.c_str())) return;
    theToldWorkbooks->push_back(workbook);
  }
  XlStatusScope visible(0, false, true);
  const CStr message = CStr::FormatMessage(IDS_READ_SEARCHED_WORKBOOK, "%s", workbook.c_str());
  ShowMessageBox(message.c_str(), MB_OK | MB_ICONINFORMATION, 0);
}

// The text of a failed check as message 133 takes it: without its closing full stop,
// which the message adds.
CStr WithoutFullStop(CStr text) {
  while (text.GetLength() > 0 && text[text.GetLength() - 1] == '.') text = text.Left(text.GetLength() - 1);
  return text;
}

}  // namespace

bool ReportExcel::RunNew(int32_t testId, Dataset* dataset) {
  NewReportRoad road(dataset);
  CRefPtr<ReportExcel> report;
  return CreateFromTemplate(report, testId, road, false);
}

bool ReportExcel::Update(CRefPtr<ReportExcel>& out, bool editParameters, bool passEsc) {
  out = nullptr;
  if (GetTestCount() == 0) LoadTests(true);
  if (GetTestCount() == 0) CStdException::ThrowId(IDS_PARAMETERS_INVALID);
  UpdateRoad road(*this, editParameters);
  if (!CreateFromTemplate(out, GetLoadedTest(0)->GetId(), road, passEsc)) return false;
  TellSearchedWorkbook(m_searchedWorkbook);
  return true;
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
      const CStr text = WithoutFullStop(GetExceptionText(e));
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
  // GET.WINDOW answers an error value for a window that is not there; a failed call is
  // a failure, not a missing window.
  if (XlCallOper(xlfGetWindow, XlOper::FromNumber(1), XlOper(title)).IsString()) {
    m_sheet.MoveToWorkbook(XlWindow(title.c_str()).GetWorkbookName().c_str());
  } else {
    XlWorkbook book = XlWorkbook::New(1, title.c_str());
    try {
      const XlSheet blank = book.GetSheet(1);
      m_sheet.MoveToWorkbook(book.GetName().c_str());
      thePaperSize = blank.GetPaperSize();
      Log("reading default paper-size %ld", thePaperSize);
      blank.Delete();
    } catch (...) {
      // The new workbook goes with the failure (and the sheet with it, when it got there).
      CloseQuietly(book);
      throw;
    }
  }
  XlWindow(title.c_str()).Activate();
  // The move's window guard put back the sheet that window showed before (an earlier
  // report): the new report is the one the user must see.
  m_sheet.Activate();
}

bool ReportExcel::CreateFromTemplate(CRefPtr<ReportExcel>& out, int32_t testId, ReportRoad& road, bool passEsc) {
  out = nullptr;
  XlStatusScope status(road.StatusMessage(), false, false);
  Test::Info* info = Test::Info::Find(testId);
  XlSheet newSheet(0u);
  try {
    if (info == nullptr) CStdException::ThrowId(IDS_TEMPLATE_CORRUPT, "%d%d%ld", 0, -1, static_cast<long>(testId));
    const CStr& folder = theReportTemplateFolder.IsEmpty() ? theTemplateFolder : theReportTemplateFolder;
    newSheet = OpenTemplateCopy(folder + info->GetIdText() + ".XLT");
    CRefPtr<ReportExcel> report(new ReportExcel(newSheet, false));
    const int32_t found = report->GetTestCount() > 0 ? report->GetLoadedTest(0)->GetId() : -1;
    if (report->GetTestCount() != 1 || found != testId) {
      CStdException::ThrowId(IDS_TEMPLATE_CORRUPT, "%ld%ld%ld", static_cast<long>(report->GetTestCount()),
                             static_cast<long>(found), static_cast<long>(testId));
    }
    if (!road.Prepare(*report)) {
      // Abandoned: the template's copy goes, nothing else has changed.
      DeleteQuietly(newSheet);
      return false;
    }
    road.Place(*report);
    report->Output(report->GetParameters()->GetTest());
    road.Commit(*report);
    out = report;
  } catch (CancelKeyException* esc) {
    DeleteQuietly(newSheet);
    if (passEsc) throw esc;
    XlStatusScope visible(0, false, true);
    ShowMessageBox(CStr::Load(road.EscMessage()).c_str(), MB_OK, 0);
    return false;
  } catch (CException* e) {
    DeleteQuietly(newSheet);
    ReportException(e);
    e->Delete();
    return false;
  }
  FinishPage(newSheet);
  return true;
}

void UpdateAllReports(const char* workbookName) {
  XlStatusScope status(IDS_UPDATING_ALL, false, false);
  const XlWorkbook book{CStr(workbookName)};
  const int32_t count = book.GetSheetCount();
  long updated = 0;
  std::vector<CStr> told;
  theToldWorkbooks = &told;
  struct Forget {
    ~Forget() { theToldWorkbooks = nullptr; }
  } forget;
  for (int32_t i = 1; i <= count; ++i) {
    const XlSheet sheet = book.GetSheet(i);
    if (GetSheetKind(&sheet) != kSheetReport) continue;
    try {
      CRefPtr<ReportExcel> report(new ReportExcel(sheet, true));
      CRefPtr<ReportExcel> replaced;
      if (report->Update(replaced, false, true)) ++updated;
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
