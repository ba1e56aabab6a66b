// The tutorial driver (XllQuorvex::OnTCard) and its actions on the tutorial workbooks.
#include "app/tutorial.h"

#include <cstring>

#include "app/menus.h"
#include "app/xll_quorvex.h"
#include "foundation/stdexception.h"
#include "ui/ui_dialog.h"
#include "windows.h"
#include "xll/xlcall_layer.h"
#include "xll/xlcellformat.h"
#include "xll/xlfolders.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

namespace {

// Short names that keep the step table readable.
constexpr TutorialActionKind kCols = TutorialActionKind::kCopyByColumns;
constexpr TutorialActionKind kRows = TutorialActionKind::kCopyByRows;
constexpr TutorialActionKind kStage = TutorialActionKind::kStage;

// Names of the dataset sheets built in the tutorial workbook; each step names the one it works on.
constexpr const char* kBodyfat = "Bodyfat dataset";
constexpr const char* kYield = "Yield dataset";
constexpr const char* kYield2 = "2-factor Yield dataset";
constexpr const char* kAdCampaign = "Ad campaign dataset";
constexpr const char* kSales = "Sales dataset";

// Each step is a code (tutorial number × 1000 + step, e.g. 2068 is in tutorial 2), its dataset
// sheet and its actions. A copy action names "Sheet!Cells" in the source workbook; the same cells
// of the dataset sheet receive them. A stage action names a source sheet that replaces the dataset
// sheet whole. Steps are found by code, so table order does not matter.
const TutorialStep theSteps[] = {
    {1010, kBodyfat, {{kCols, "T1 dataset!A1"}}},
    {1020, kBodyfat, {{kCols, "T1 dataset!A4:D4"}, {kCols, "T1 dataset!C3:D3"}}},
    {1030, kBodyfat, {{kCols, "T1 dataset!A5:D34"}}},
    {1100, kBodyfat, {{kStage, "T1 dataset 1"}}},
    {1205, kBodyfat, {{kCols, "T1 dataset 2!D19"}}},
    {2017, kYield, {{kCols, "T2-1 dataset!A1"}}},
    {2018, kYield, {{kCols, "T2-1 dataset!A3:C3"}}},
    {2019, kYield, {{kCols, "T2-1 dataset!A4:C21"}}},
    {2050, kYield, {{kStage, "T2-1 dataset 1"}}},
    {2067, kYield, {{kCols, "T2-1 dataset!E1"}}},
    {2068, kYield, {{kCols, "T2-1 dataset!E4:H4"}, {kRows, "T2-1 dataset!E3:H3"}}},
    {2069, kYield, {{kCols, "T2-1 dataset!E5:H9"}}},
    {2109, kYield, {{kCols, "T2-1 dataset 2!E3"}}},
    {2110, kYield, {{kStage, "T2-1 dataset 2"}}},
    {2239, kYield2, {{kCols, "T2-2 dataset!A1"}, {kCols, "T2-2 dataset!A3:D3"}, {kCols, "T2-2 dataset!A4:D39"}}},
    {2240, kYield2, {{kStage, "T2-2 dataset 1"}}},
    {2248, kYield2, {{kCols, "T2-2 dataset!F1"}}},
    {2249, kYield2, {{kCols, "T2-2 dataset!G4:J4"}, {kCols, "T2-2 dataset!G3"}}},
    {2268, kYield2, {{kCols, "T2-2 dataset!F4"}}},
    {2269, kYield2, {{kRows, "T2-2 dataset!F5"}, {kRows, "T2-2 dataset!F8"}, {kRows, "T2-2 dataset!F11"}}},
    {2278, kYield2, {{kCols, "T2-2 dataset!G5:J7"}, {kCols, "T2-2 dataset!G8:J10"}, {kCols, "T2-2 dataset!G11:J13"}}},
    {2279, kYield2, {{kCols, "T2-2 dataset!F3"}}},
    {2300, kYield2, {{kStage, "T2-2 dataset"}}},
    {3018,
     kAdCampaign,
     {{kCols, "T3-1 dataset!A1"},
      {kCols, "T3-1 dataset!A4:C4"},
      {kRows, "T3-1 dataset!A3:C3"},
      {kCols, "T3-1 dataset!A5:A18"}}},
    {3019, kAdCampaign, {{kCols, "T3-1 dataset!B5:C18"}}},
    {3020, kAdCampaign, {{kStage, "T3-1 dataset 1"}}},
    {3030, kAdCampaign, {{kStage, "T3-1 dataset 1"}}},
    {3051,
     kAdCampaign,
     {{kCols, "T3-1 dataset!E1"},
      {kCols, "T3-1 dataset!F4:G4"},
      {kCols, "T3-1 dataset!F3"},
      {kCols, "T3-1 dataset!E4"},
      {kRows, "T3-1 dataset!E5:E6"}}},
    {3052,
     kAdCampaign,
     {{kCols, "T3-1 dataset!F5"},
      {kCols, "T3-1 dataset!F6"},
      {kCols, "T3-1 dataset!G5"},
      {kCols, "T3-1 dataset!G6"}}},
    {3053, kAdCampaign, {{kCols, "T3-1 dataset!E3"}}},
    {3070, kAdCampaign, {{kStage, "T3-1 dataset 2"}}},
    {3110, kSales, {{kStage, "T3-2 dataset"}}},
};

// Indexed by the code minus kFirstExampleCode; the files are opened from the Examples folder.
const char* const theExamples[kExampleCount] = {
    "Kappa.xls",    "BiasPlot.xls", "Deming.xls",   "Passing.xls",  "RefIntvl.xls", "ROCcurve.xls", "Screen.xls",
    "Precsn.xls",   "PrecsnPf.xls", "polyreg.xls",  "lreg.xls",     "nonpcorr.xls", "sign.xls",     "mcnemar.xls",
    "cochranq.xls", "chisq.xls",    "fisher.xls",   "binomial.xls", "ANOVA1w.xls",  "ANOVA1wr.xls", "2indep.xls",
    "ANOVA2w.xls",  "2paired.xls",  "compdesc.xls", "contdesc.xls", "catdesc.xls",  "runs.xls",
};

constexpr const char* kTutorialHelpCaption = "Quorvex Tutorial";
constexpr const char* kTutorialWorkbookFile = "tutorial.xls";
constexpr const char* kNewWorkbookSheet = "Sheet1";
constexpr const char* kAsideName = "XXX";
constexpr int32_t kTutorialZoom = 80;
constexpr DWORD kHighlightMs = 600;
constexpr int32_t kWorksheet = 1;
constexpr int32_t kPasteValues = 3;
constexpr int32_t kPasteNotes = 5;
constexpr int32_t kTutorialContexts = 30000;
// Divides a code into its tutorial: 3052 / 1000 is tutorial 3.
constexpr uint32_t kStepsPerTutorial = 1000;

TutorialState theState;

// These open tutorial help rather than run steps; the help context is kTutorialContexts + code /
// 100, e.g. 200 gives 30002.
bool IsTutorialHelpCode(uint32_t code) { return code == 100 || code == 200 || code == 300; }

// Whether the step table holds any step of tutorial n.
bool TutorialHasSteps(uint32_t n) {
  // Codes of a tutorial without steps, e.g. 4xxx, are ignored by OnTCard.
  for (const TutorialStep& step : theSteps)
    if (step.step / kStepsPerTutorial == n) return true;
  return false;
}

const TutorialStep* FindStep(uint32_t code) {
  for (const TutorialStep& step : theSteps)
    if (step.step == code) return &step;
  return nullptr;
}

void CloseSourceBook() {
  // An empty name means no source workbook is held.
  if (theState.sourceBook.GetName().IsEmpty()) return;
  XlWorkbook book = theState.sourceBook;
  // The state forgets the book before closing it, so a failing Close leaves no stale handle
  // behind.
  theState.sourceBook = XlWorkbook();
  if (!book.IsOpen()) return;
  XlStatusScope quiet(false);
  book.Close(false);
}

// "Sheet!Cells" resolved in the workbook; with sheetName, that sheet in place of the
// text's own. #REF! when the text has no sheet part or the sheet is missing (and not made).
XlRef ResolveTutorialRange(const XlWorkbook& book, const char* text, const char* sheetName, bool create) {
  // Example: "T2-1 dataset!E4:H4" with sheetName "Yield dataset" resolves to E4:H4 of "Yield
  // dataset".
  const char* bang = std::strchr(text, '!');
  if (bang == nullptr) return XlRef();
  const CStr sheetPart = sheetName ? CStr(sheetName) : CStr(text).Left(static_cast<int32_t>(bang - text));
  XlSheet sheet(0);
  if (!GetTutorialSheet(book, sheetPart, create, sheet)) return XlRef();
  return XlRef(sheet, bang + 1);
}

void StartTutorial(uint32_t code) {
  if (HWND excel = theQuorvexApp.GetExcelHwnd()) ::SetActiveWindow(excel);
  CloseSourceBook();
  // The loop in RunStepCode then performs code - 1 and code. For example, 2068 performs 2067 and
  // 2068, not the earlier steps.
  theState.nextStep = code - 1;
  // Cleared first, so a failing New leaves no book of an earlier tutorial in the state.
  theState.tutorialBook = XlWorkbook();
  const CStr title = CStr::Format("Tutorial %lu", static_cast<unsigned long>(code / kStepsPerTutorial));
  // The new book's title is, e.g., "Tutorial 2" for code 2068.
  theState.tutorialBook = XlWorkbook::New(kWorksheet, title);
  XlWindow().Zoom(kTutorialZoom);
  XlStatusScope quiet(false);
  theState.sourceBook = XlWorkbook::Open(theSystemFolder + kTutorialWorkbookFile, false, nullptr);
}

void PerformStep(const TutorialStep& step) {
  for (const TutorialAction& action : step.actions) {
    switch (action.kind) {
      case TutorialActionKind::kNone:
        // kNone ends the step's action list.
        return;
      case TutorialActionKind::kCopyByColumns:
      case TutorialActionKind::kCopyByRows:
        CopyTutorialRange(step.datasetSheet, action.text, action.kind == kCols);
        break;
      case TutorialActionKind::kStage:
        ReplaceTutorialSheet(step.datasetSheet, action.text);
        break;
    }
  }
}

// A step code (animated form already taken off): ends, starts or advances a tutorial.
void RunStepCode(uint32_t code) {
  if (code == kTutorialEnd || code == kTutorialEndWithWelcome) {
    CloseSourceBook();
    theState.nextStep = 0;
    if (code == kTutorialEndWithWelcome) theQuorvexApp.ShowWelcomeHelp(kWelcomeTutorials);
    return;
  }
  // A step of a different tutorial starts afresh. Because a nextStep of 0 is tutorial 0, any step
  // code starts one after an end.
  if (code / kStepsPerTutorial != theState.nextStep / kStepsPerTutorial) {
    StartTutorial(code);
  } else if (!theState.tutorialBook.GetName().IsEmpty() && !theState.tutorialBook.IsOpen()) {
    // The user closed the tutorial's own workbook: nothing is left to build on. The next
    // step code starts the tutorial again in a new workbook.
    CloseSourceBook();
    // Resetting to 0 makes the next step code start its tutorial again.
    theState.nextStep = 0;
    theState.tutorialBook = XlWorkbook();
    WndMessageBox::Show(CStr::Format("The workbook \"Tutorial %lu\" was closed, so this step cannot be shown in it.  "
                                     "Click the button again to start the tutorial in a new workbook, or go back "
                                     "to the tutorial's first step to build it from the beginning.",
                                     static_cast<unsigned long>(code / kStepsPerTutorial)),
                        MB_OK | MB_ICONINFORMATION, 0);
    return;
  }
  // Performs every existing step from nextStep through code and leaves nextStep at code + 1. With
  // nextStep 2020 and code 2068, steps 2050, 2067 and 2068 run. A code already passed performs
  // nothing.
  while (theState.nextStep <= code) {
    if (const TutorialStep* step = FindStep(theState.nextStep)) PerformStep(*step);
    ++theState.nextStep;
  }
}

void OpenExampleWorkbook(uint32_t index) {
  const CStr path = theSystemFolder + "Examples\\" + theExamples[index];
  // The workbook is opened through Excel's automation Workbooks.Open with the example's full path.
  XlDispatch books = theQuorvexApp.GetAutomation().GetDispatchProperty(kDispWorkbooks);
  XlDispatch opened = books.CallDispatch(kDispOpen, {path.c_str()});
}

void OpenTutorialHelp(uint32_t code) {
  CloseSourceBook();
  // Without its tutorial workbook a tutorial cannot go on: its next step code starts it
  // again, as the help now shows its beginning.
  theState.nextStep = 0;
  theQuorvexApp.GetReportBar().Toolbar().Position(200, 135, 640);
  // Example: code 300 opens context 30003.
  ShowAddinHelp(theTutorialHelpPath + ">tutorial", HELP_CONTEXT, kTutorialContexts + code / 100);
}

}  // namespace

const TutorialStep* TutorialSteps(size_t* count) {
  *count = sizeof theSteps / sizeof theSteps[0];
  return theSteps;
}

// Past the table, the answer is null rather than an out-of-range read.
const char* TutorialExampleName(uint32_t index) { return index < kExampleCount ? theExamples[index] : nullptr; }

TutorialState& GetTutorialState() { return theState; }

void ShowAddinHelp(const char* fileAndWindow, uint32_t command, uint32_t data) {
  // A nonzero WinHelp answer means the help was shown.
  if (::WinHelpA(theQuorvexApp.GetExcelHwnd(), fileAndWindow, command, data)) return;
  if (HelpTopicWasMissing()) {
    ShowMissingHelpTopic(fileAndWindow);
    return;
  }
  WndMessageBox::Show(CStr::Format("Quorvex cannot show its help: the help file %s or a file it needs is missing or "
                                   "damaged.  Installing Quorvex again puts its help files back.",
                                   HelpFileOf(fileAndWindow).c_str()),
                      MB_OK | MB_ICONINFORMATION, 0);
}

void ShowTutorialHelpWindow(int showCommand) {
  // No window with that caption: nothing happens.
  if (HWND window = ::FindWindowA(nullptr, kTutorialHelpCaption)) ::ShowWindow(window, showCommand);
}

bool GetTutorialSheet(const XlWorkbook& workbook, const char* name, bool create, XlSheet& out) {
  // No workbook (a tutorial that could not start): no sheet, and none can be made.
  if (workbook.GetName().IsEmpty()) {
    // Creating is asked for but impossible, so this throws; a plain lookup only answers false.
    if (create) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrRef);
    return false;
  }
  const int32_t count = workbook.GetSheetCount();
  // Sheets are numbered from 1; names match without regard to case.
  for (int32_t n = 1; n <= count; ++n) {
    XlSheet sheet = workbook.GetSheet(n);
    if (EqualNoCase(sheet.GetName(), name)) {
      out = sheet;
      return true;
    }
  }
  if (!create) return false;

  XlStatusScope quiet(false);
  XlSheet sheet = workbook.GetSheet(1);
  // Only a new workbook's lone sheet is taken over; any other first sheet (a dataset
  // sheet, a report moved in) is the user's.
  if (count != 1 || !EqualNoCase(sheet.GetName(), kNewWorkbookSheet)) {
    sheet = workbook.InsertSheet(kWorksheet);
    sheet.Activate();
    XlWindow().Zoom(kTutorialZoom);
  }
  sheet.Rename(name);
  out = sheet;
  return true;
}

void CopyTutorialRange(const char* datasetSheet, const char* rangeText, bool byColumns) {
  // Hidden while cells change; OnTCard shows it again after the step.
  ShowTutorialHelpWindow(SW_HIDE);
  const XlRef source = ResolveTutorialRange(theState.sourceBook, rangeText, nullptr, false);
  const XlRef destination = ResolveTutorialRange(theState.tutorialBook, rangeText, datasetSheet, true);
  if (!source.IsRefError() && !destination.IsRefError()) {
    // One slice per column (or per row), each copied at the same offset. E4:H4 by columns gives
    // four slices: E4, F4, G4 and H4.
    const int32_t slices = source.GetArea(0).GetCount(byColumns);
    for (int32_t i = 0; i < slices; ++i) {
      const int32_t rowOffset = byColumns ? 0 : i;
      const int32_t columnOffset = byColumns ? i : 0;
      const int32_t rows = byColumns ? 0 : 1;
      const int32_t columns = byColumns ? 1 : 0;
      const XlRef from(source, rowOffset, columnOffset, rows, columns);
      const XlRef to(destination, rowOffset, columnOffset, rows, columns);
      if (theState.animate) {
        to.SelectOrGoto();
        // When animated, each slice is marked with a pattern for kHighlightMs (600 ms), which is
        // then removed before it is filled.
        to.SetPattern(XlPattern{1, 3, 0});
        ::Sleep(kHighlightMs);
        to.SetPattern(XlPattern{0, 0, 0});
      }
      XlStatusScope quiet(false);
      from.Copy();
      // Pasting values and then notes copies no formats or formulas from the source.
      to.PasteSpecial(kPasteValues);
      to.PasteSpecial(kPasteNotes);
    }
  }
  // Ends Excel's copy mode even when nothing was copied.
  XlCall(xlcCancelCopy);
  // Leaves the selection on the first cell of the destination.
  if (!destination.IsRefError()) XlRef(destination, 0, 0, 1, 1).SelectOrGoto();
}

void ReplaceTutorialSheet(const char* datasetSheet, const char* stageSheet) {
  XlStatusScope quiet(false);
  // The stage sheet first: without it the dataset sheet must keep its name and cells.
  XlSheet stage(0);
  if (!GetTutorialSheet(theState.sourceBook, stageSheet, false, stage))
    XlException::ThrowId(IDS_EXCEL_FAILED, xlerrRef);
  XlSheet dataset(0);
  GetTutorialSheet(theState.tutorialBook, datasetSheet, true, dataset);
  // The old sheet goes only after the copy arrives, because Excel cannot delete a workbook's last
  // sheet.
  dataset.Rename(kAsideName);
  stage.CopyToWorkbook(theState.tutorialBook.GetName());
  dataset.Delete();
  // The copy arrives under the stage name, and renaming it lets later copy steps find the dataset
  // sheet.
  const XlSheet copy = theState.tutorialBook.GetSheetByName(stageSheet);
  copy.Activate();
  copy.Rename(datasetSheet);
  XlWindow().Zoom(kTutorialZoom);
}

void XllQuorvex::OnTCard(int32_t signedCode) {
  uint32_t code = static_cast<uint32_t>(signedCode);
  // Checked in order: example codes, then help codes, then step codes, plain or animated.
  if (code >= kFirstExampleCode) {
    if (code - kFirstExampleCode < kExampleCount) OpenExampleWorkbook(code - kFirstExampleCode);
    return;
  }
  if (IsTutorialHelpCode(code)) {
    OpenTutorialHelp(code);
    return;
  }
  const bool animate = code >= kTutorialAnimated;
  if (animate) code -= kTutorialAnimated;  // 10000 itself ends the tutorial, as 0 does
  // A code of an unknown tutorial changes nothing, not even the animation flag.
  if (code > kTutorialEndWithWelcome && !TutorialHasSteps(code / kStepsPerTutorial)) return;
  theState.animate = animate;
  try {
    RunStepCode(code);
  } catch (CException* e) {
    const CStr text = CStr::Format("Tutorial cannot demonstrate actions because of an unexpected error. %s",
                                   GetExceptionText(e).c_str());
    e->Delete();
    WndMessageBox::Show(text, MB_OK | MB_ICONINFORMATION, 0);
  }
  // The help window comes back after every step code, including failed ones.
  ShowTutorialHelpWindow(SW_SHOW);
}
