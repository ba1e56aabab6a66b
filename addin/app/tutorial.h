// The tutorial driver: the codes that the tutorial help's buttons send through the hook
// library and the channel window arrive in XllQuorvex::OnTCard (through xlOnTCard) and
// become actions in Excel.
//
// Codes (unsigned 32-bit):
//   0, 1               end the tutorial (1 also opens the welcome help's "Tutorials" topic);
//   100, 200, 300      open the tutorial help at tutorial 1, 2 or 3 (a running tutorial's
//                      tutorial workbook closes; its next step code starts it again);
//   n * 1000 + s       step s of tutorial n; the same plus 10000 shows the step animated;
//   30020 to 30046     open example workbook 0 to 26 of "system\Examples\".
//
// A tutorial builds a workbook of its own (window "Tutorial n") from the cells and whole
// stage sheets of the tutorial workbook that ships with the add-in ("system\tutorial.xls",
// opened hidden while a tutorial runs). Steps are performed in ascending order up to the
// code pressed, so a skipped button is caught up; a code below the next step does nothing,
// as does a code of a tutorial without steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xll/xlsheet.h"

enum : uint32_t {
  kTutorialEnd = 0,
  kTutorialEndWithWelcome = 1,
  kTutorialAnimated = 10000,  // added to a step code: the animated form
  kFirstExampleCode = 30020,  // from here on a step opens an example workbook
  kExampleCount = 27,
};

// The welcome help's "Tutorials" page (a help context).
constexpr uint32_t kWelcomeTutorials = 30001;

// One action of a step: a copy of cells (by columns or by rows) or a stage sheet.
enum class TutorialActionKind : uint8_t { kNone, kCopyByColumns, kCopyByRows, kStage };

struct TutorialAction {
  TutorialActionKind kind;
  // A copy: "Sheet!Cells" of the tutorial workbook; a stage: its sheet's name there.
  const char* text;
};

struct TutorialStep {
  uint32_t step;
  const char* datasetSheet;   // the sheet of the tutorial's own workbook the actions fill
  TutorialAction actions[5];  // up to the first of kind kNone
};

// The step table, in ascending order of steps.
const TutorialStep* TutorialSteps(size_t* count);

// The example workbook of code kFirstExampleCode + index ("Kappa.xls", ...), null past
// the last one.
const char* TutorialExampleName(uint32_t index);

// Opens a help file of the add-in (WinHelp with "file>window", the command and its data,
// owned by Excel's main window); when the help viewer cannot show it, tells the user why
// (the file or the hook library it names missing or damaged, or a topic the file does
// not hold).
void ShowAddinHelp(const char* fileAndWindow, uint32_t command, uint32_t data);

// Finds the top-level window captioned "Quorvex Tutorial" (the help viewer's tutorial
// window) and shows or hides it (ShowWindow's command); nothing when there is none.
void ShowTutorialHelpWindow(int showCommand);

// One copy action: the range (text "Sheet!Cells") of the tutorial workbook, slice by
// slice (one column or row at a time), into the same cells of the dataset sheet of the
// tutorial's own workbook (made when missing); values, then notes. Animated, each slice
// is first highlighted for 600 ms.
void CopyTutorialRange(const char* datasetSheet, const char* rangeText, bool byColumns);

// One stage action: the dataset sheet of the tutorial's workbook is replaced by a copy of
// the stage sheet of the tutorial workbook, renamed to the dataset sheet's name. A
// missing stage sheet raises XlException before anything changes.
void ReplaceTutorialSheet(const char* datasetSheet, const char* stageSheet);

// The sheet of that name in the workbook (names compared without regard to case); true
// when there is one. With create, a missing sheet is made: a lone "Sheet1" (a new
// workbook's) is renamed, else a new worksheet is inserted first in the workbook and
// zoomed to 80%; either way it takes the name. Answers false (out unchanged) only for a
// missing sheet without create.
bool GetTutorialSheet(const XlWorkbook& workbook, const char* name, bool create, XlSheet& out);

// The driver's state, for tests: the next step code to perform, whether the last step
// code asked for the animated form, the tutorial's own workbook and the tutorial
// workbook opened hidden (empty names: none).
struct TutorialState {
  uint32_t nextStep = 0;
  bool animate = false;
  XlWorkbook tutorialBook;
  XlWorkbook sourceBook;
};
TutorialState& GetTutorialState();
