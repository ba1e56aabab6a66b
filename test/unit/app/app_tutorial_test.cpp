// The tutorial driver against the simulated Excel, with the tutorial workbook and the
// examples of the source tree's system folder: steps caught up and tutorials started,
// ended and ignored by their codes, the animation, the tutorial help, the rule by which
// a tutorial sheet is made, a stage without its sheet, and the data files themselves
// (every sheet and range the step table names, a dataset in every example).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "app/tutorial.h"
#include "app/xll_quorvex.h"
#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "simexcel/shell.h"
#include "support_layer.h"
#include "win_testing_system.h"
#include "win_testing_ui.h"
#include "windows.h"
#include "xll/xlfolders.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

using namespace layer_test;

namespace {

const std::string theSourceSystem = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/";

class TutorialTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    // The add-in builds its paths with backslashes, as on Windows.
    host().SetPathMapper([](const std::string& path) {
      std::string mapped = path;
      for (char& c : mapped)
        if (c == '\\') c = '/';
      return mapped;
    });
    m_folder = theSystemFolder;
    m_helpPath = theTutorialHelpPath;
    theSystemFolder = theSourceSystem.c_str();
    theTutorialHelpPath = (theSourceSystem + "tutorial.hlp").c_str();
    GetTutorialState() = TutorialState();
    qvwin::ClearSystemRecords();
    qvwin::ClearMessageBoxes();
    // As the export frame does, the driver runs inside a status scope.
    m_frame = std::make_unique<XlStatusScope>(0, false, true);
  }
  void TearDown() override {
    qvwin::SetWinHelpFails(false);
    m_frame.reset();
    GetTutorialState() = TutorialState();
    theSystemFolder = m_folder;
    theTutorialHelpPath = m_helpPath;
    if (m_helpWindow) DestroyWindow(m_helpWindow);
    ExcelTest::TearDown();
  }

  simexcel::Workbook* Book(const std::string& name) { return model().FindWorkbook(name); }
  simexcel::Window* ExcelWindow(const std::string& title) {
    for (simexcel::Window* window : model().windows())
      if (window->Title() == title) return window;
    return nullptr;
  }
  simexcel::Workbook* TutorialBook() { return Book(GetTutorialState().tutorialBook.GetName().c_str()); }
  simexcel::Sheet* TutorialSheet(const std::string& name) {
    simexcel::Workbook* book = TutorialBook();
    return book ? book->FindSheet(name) : nullptr;
  }
  simexcel::Sheet* SourceSheet(const std::string& name) {
    simexcel::Workbook* book = Book("tutorial.xls");
    return book ? book->FindSheet(name) : nullptr;
  }
  // Whether the cells of the area (A1 style, 0-based bounds) are equal on both sheets.
  static testing::AssertionResult SameCells(const simexcel::Sheet* a, const simexcel::Sheet* b, int32_t rowFirst,
                                            int32_t rowLast, int32_t colFirst, int32_t colLast) {
    if (!a || !b) return testing::AssertionFailure() << "a sheet is missing";
    for (int32_t r = rowFirst; r <= rowLast; ++r)
      for (int32_t c = colFirst; c <= colLast; ++c)
        if (a->DisplayText(r, c) != b->DisplayText(r, c))
          return testing::AssertionFailure()
                 << "row " << r + 1 << " column " << c + 1 << ": \"" << a->DisplayText(r, c) << "\" against \""
                 << b->DisplayText(r, c) << "\"";
    return testing::AssertionSuccess();
  }
  size_t CountBooks(const std::string& name) {
    size_t count = 0;
    for (const auto& book : model().workbooks())
      if (book->name() == name) ++count;
    return count;
  }
  // The help viewer's tutorial window, as the add-in finds it by its caption.
  HWND MakeTutorialHelpWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "TutorialHelpStandIn";
    RegisterClassA(&windowClass);
    m_helpWindow = CreateWindowExA(0, "TutorialHelpStandIn", "Quorvex Tutorial", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr);
    return m_helpWindow;
  }

  CStr m_folder;
  CStr m_helpPath;
  HWND m_helpWindow = nullptr;
  std::unique_ptr<XlStatusScope> m_frame;
};

TEST_F(TutorialTest, StepsAreCaughtUpInOrderAndAnotherTutorialsCodeStartsItsOwnWorkbook) {
  HWND help = MakeTutorialHelpWindow();
  TutorialState& state = GetTutorialState();

  theQuorvexApp.OnTCard(1010);
  simexcel::Workbook* first = TutorialBook();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ExcelWindow("Tutorial 1")->workbook(), first);
  EXPECT_EQ(ExcelWindow("Tutorial 1")->zoom, 80);
  ASSERT_EQ(first->SheetCount(), 1);
  EXPECT_EQ(first->SheetAt(0)->name(), "Bodyfat dataset");
  EXPECT_EQ(first->SheetAt(0)->DisplayText(0, 0), "Body fat of 30 adults");
  EXPECT_EQ(first->SheetAt(0)->DisplayText(3, 0), "");  // step 1020 not yet done
  ASSERT_NE(Book("tutorial.xls"), nullptr);
  EXPECT_TRUE(ExcelWindow("tutorial.xls")->hidden);
  EXPECT_EQ(state.nextStep, 1011u);
  EXPECT_TRUE(IsWindowVisible(help));  // shown again after the copy hid it

  // 1020 skipped: 1030 performs both; 1011 to 1019 and 1021 to 1029 have no actions.
  theQuorvexApp.OnTCard(1030);
  EXPECT_EQ(state.nextStep, 1031u);
  EXPECT_TRUE(SameCells(TutorialSheet("Bodyfat dataset"), SourceSheet("T1 dataset"), 0, 33, 0, 3));

  // A code below the next step does nothing.
  ClearLog();
  theQuorvexApp.OnTCard(1020);
  EXPECT_TRUE(CallsOf("COPY").empty());
  EXPECT_EQ(state.nextStep, 1031u);

  // Tutorial 2: a workbook of its own; tutorial 1's stays open for the user, the
  // tutorial workbook is opened afresh.
  theQuorvexApp.OnTCard(2017);
  simexcel::Workbook* second = TutorialBook();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(ExcelWindow("Tutorial 2")->workbook(), second);
  EXPECT_NE(ExcelWindow("Tutorial 1"), nullptr);
  EXPECT_EQ(second->SheetAt(0)->name(), "Yield dataset");
  EXPECT_EQ(second->SheetAt(0)->DisplayText(0, 0), "Wheat yield trial (t/ha)");
  EXPECT_EQ(CountBooks("tutorial.xls"), 1u);
  EXPECT_EQ(state.nextStep, 2018u);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

TEST_F(TutorialTest, StagesReplaceTheDatasetSheetByTheStageSheetWithItsRecords) {
  theQuorvexApp.OnTCard(1100);
  simexcel::Workbook* book = TutorialBook();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->SheetCount(), 1);  // the old sheet went
  simexcel::Sheet* sheet = book->SheetAt(0);
  EXPECT_EQ(sheet->name(), "Bodyfat dataset");
  EXPECT_TRUE(SameCells(sheet, SourceSheet("T1 dataset 1"), 0, 33, 0, 3));
  EXPECT_NE(sheet->FindName("__sm_DR_10"), nullptr);

  // The correction of a value, on the staged sheet.
  theQuorvexApp.OnTCard(1205);
  EXPECT_TRUE(SameCells(TutorialSheet("Bodyfat dataset"), SourceSheet("T1 dataset 2"), 0, 33, 0, 3));
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

TEST_F(TutorialTest, AnimatedStepsFlashEverySliceForSixHundredMilliseconds) {
  theQuorvexApp.OnTCard(1010);
  theQuorvexApp.OnTCard(1020);
  EXPECT_FALSE(GetTutorialState().animate);
  EXPECT_TRUE(CallsOf("PATTERNS").empty());

  // 11030: step 1030 animated; A5:D34 goes column by column.
  ClearLog();
  const DWORD before = GetTickCount();
  theQuorvexApp.OnTCard(11030);
  EXPECT_TRUE(GetTutorialState().animate);
  EXPECT_EQ(GetTickCount() - before, 4u * 600u);
  const std::vector<std::string> patterns = CallsOf("PATTERNS");
  ASSERT_EQ(patterns.size(), 8u);
  for (size_t i = 0; i < patterns.size(); ++i)
    EXPECT_EQ(patterns[i], i % 2 == 0 ? "PATTERNS(1, 3, 0) -> TRUE" : "PATTERNS(0, 0, 0) -> TRUE") << i;
  EXPECT_EQ(CallsOf("PASTE.SPECIAL").size(), 8u);  // values, then notes, per column
  EXPECT_TRUE(SameCells(TutorialSheet("Bodyfat dataset"), SourceSheet("T1 dataset"), 0, 33, 0, 3));
  for (const auto& [at, cell] : TutorialSheet("Bodyfat dataset")->cells()) EXPECT_EQ(cell.format.pattern.pattern, 0);

  // A row-wise copy: E3:H3 is one slice.
  theQuorvexApp.OnTCard(2067);
  ClearLog();
  theQuorvexApp.OnTCard(12068);
  EXPECT_EQ(CallsOf("PATTERNS").size(), 2u * (4 + 1));
}

TEST_F(TutorialTest, EndCodesCloseTheTutorialWorkbookAndOneOpensTheWelcomeHelp) {
  struct Case {
    uint32_t code;
    bool welcome;
  } const cases[] = {{0, false}, {1, true}, {10000, false}, {10001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    theQuorvexApp.OnTCard(1010);
    ASSERT_NE(Book("tutorial.xls"), nullptr);
    const size_t books = model().workbooks().size();
    qvwin::ClearSystemRecords();

    theQuorvexApp.OnTCard(c.code);
    EXPECT_EQ(Book("tutorial.xls"), nullptr);
    EXPECT_EQ(GetTutorialState().nextStep, 0u);
    EXPECT_EQ(model().workbooks().size(), books - 1);  // no stray "Tutorial 10"
    const std::vector<qvwin::WinHelpCall> calls = qvwin::WinHelpCalls();
    ASSERT_EQ(calls.size(), c.welcome ? 1u : 0u);
    if (c.welcome) {
      EXPECT_EQ(calls[0].path, theSourceSystem + "welcome.hlp>welcome");
      EXPECT_EQ(calls[0].command, static_cast<uint32_t>(HELP_CONTEXT));
      EXPECT_EQ(calls[0].data, 30001u);
    }
  }
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

TEST_F(TutorialTest, CodesOfTutorialsWithoutStepsLeaveTheRunningTutorialAlone) {
  theQuorvexApp.OnTCard(1010);
  theQuorvexApp.OnTCard(1020);
  const size_t books = model().workbooks().size();
  // 5001: tutorial 5; 20005 and 30005 are the animated 10005 and 20005; 500: tutorial 0.
  for (uint32_t code : {5001u, 20005u, 30005u, 500u, 999u}) {
    SCOPED_TRACE(code);
    ClearLog();
    theQuorvexApp.OnTCard(static_cast<int32_t>(code));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(model().workbooks().size(), books);
    EXPECT_EQ(GetTutorialState().nextStep, 1021u);
  }
  // The tutorial goes on where it was.
  theQuorvexApp.OnTCard(1030);
  EXPECT_TRUE(SameCells(TutorialSheet("Bodyfat dataset"), SourceSheet("T1 dataset"), 0, 33, 0, 3));
}

TEST_F(TutorialTest, TutorialHelpCodesMoveTheReportToolbarAndOpenTheirTopic) {
  simexcel::shell::Toolbar report;
  report.name = "Report";
  report.x = 660;
  simexcel::shell::Shell::Of(host()).toolbars().Define(report);
  theQuorvexApp.OnTCard(1010);
  qvwin::ClearSystemRecords();

  theQuorvexApp.OnTCard(200);
  EXPECT_EQ(Book("tutorial.xls"), nullptr);
  const simexcel::shell::Toolbar* moved = simexcel::shell::Shell::Of(host()).toolbars().Find("Report");
  EXPECT_EQ(moved->x, 200);
  EXPECT_EQ(moved->y, 135);
  EXPECT_EQ(moved->width, 640);
  std::vector<qvwin::WinHelpCall> calls = qvwin::WinHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, theSourceSystem + "tutorial.hlp>tutorial");
  EXPECT_EQ(calls[0].command, static_cast<uint32_t>(HELP_CONTEXT));
  EXPECT_EQ(calls[0].data, 30002u);

  // Without the toolbar (the user deleted it) the tutorial still opens.
  simexcel::shell::Shell::Of(host()).toolbars().Reset();
  qvwin::ClearSystemRecords();
  theQuorvexApp.OnTCard(300);
  calls = qvwin::WinHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].data, 30003u);
}

// Opening the tutorial help closes the tutorial workbook: the tutorial starts again with
// its next step code, in a new workbook, rather than going on without its cells.
TEST_F(TutorialTest, ReopeningATutorialsHelpStartsItAgain) {
  theQuorvexApp.OnTCard(1010);
  theQuorvexApp.OnTCard(1020);
  simexcel::Workbook* first = TutorialBook();
  theQuorvexApp.OnTCard(100);
  EXPECT_EQ(Book("tutorial.xls"), nullptr);

  theQuorvexApp.OnTCard(1010);
  ASSERT_NE(TutorialBook(), nullptr);
  EXPECT_NE(TutorialBook(), first);
  EXPECT_NE(Book("tutorial.xls"), nullptr);
  EXPECT_EQ(TutorialSheet("Bodyfat dataset")->DisplayText(0, 0), "Body fat of 30 adults");
  theQuorvexApp.OnTCard(1030);
  EXPECT_TRUE(SameCells(TutorialSheet("Bodyfat dataset"), SourceSheet("T1 dataset"), 0, 33, 0, 3));
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

// The user closes the tutorial's workbook mid-tutorial: the next step says so, and the
// step after starts the tutorial again in a new workbook.
TEST_F(TutorialTest, AClosedTutorialWorkbookIsSaidAndTheNextStepStartsAnew) {
  theQuorvexApp.OnTCard(1010);
  theQuorvexApp.OnTCard(1020);
  model().CloseWorkbook(TutorialBook());

  theQuorvexApp.OnTCard(1030);
  auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("\"Tutorial 1\" was closed"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.find("unexpected"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(Book("tutorial.xls"), nullptr);

  theQuorvexApp.OnTCard(1030);
  ASSERT_NE(TutorialBook(), nullptr);
  EXPECT_TRUE(SameCells(TutorialSheet("Bodyfat dataset"), SourceSheet("T1 dataset"), 4, 33, 0, 3));
  EXPECT_EQ(qvwin::MessageBoxes().size(), 1u);
}

// Help the viewer cannot show (a help file or its hook library missing) is not left
// unsaid: Getting Started..., Tutorials... and a tutorial's help each say so.
TEST_F(TutorialTest, HelpThatCannotBeShownIsSaid) {
  qvwin::SetWinHelpFails(true);
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string file;
  } const cases[] = {
      {"Getting Started...", [] { theQuorvexApp.OnCommand(kCommandWelcome); }, theSourceSystem + "welcome.hlp"},
      {"Tutorials...", [] { theQuorvexApp.OnCommand(kCommandTutorials); }, theSourceSystem + "welcome.hlp"},
      {"a tutorial's help", [] { theQuorvexApp.OnTCard(200); }, theSourceSystem + "tutorial.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvwin::ClearMessageBoxes();
    c.action();
    auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cannot show its help: the help file " + c.file), std::string::npos)
        << boxes[0].text;
  }
  qvwin::SetWinHelpFails(false);  // the viewer shows it again: nothing to say
  qvwin::ClearMessageBoxes();
  theQuorvexApp.OnCommand(kCommandTutorials);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

TEST_F(TutorialTest, ExampleCodesPastTheLastExampleDoNothing) {
  for (int32_t code : {30047, 40000, -1}) {
    SCOPED_TRACE(code);
    ClearLog();
    theQuorvexApp.OnTCard(code);
    EXPECT_TRUE(Calls().empty());
  }
  EXPECT_STREQ(TutorialExampleName(26), "runs.xls");
  EXPECT_EQ(TutorialExampleName(kExampleCount), nullptr);
}

// A tutorial sheet is made by renaming a new workbook's lone "Sheet1" only: any other
// first sheet (a dataset sheet, a report the user moved in) keeps its name and cells.
TEST_F(TutorialTest, ASheetIsMadeByRenamingOnlyALoneSheet1) {
  struct Case {
    const char* what;
    std::vector<std::string> sheets;
    const char* wanted;
    std::vector<std::string> after;
  } const cases[] = {
      {"a new workbook", {"Sheet1"}, "Yield dataset", {"Yield dataset"}},
      {"another lone sheet",
       {"Yield dataset"},
       "2-factor Yield dataset",
       {"2-factor Yield dataset", "Yield dataset"}},
      {"a report moved in first",
       {"ANOVA 1", "Yield dataset"},
       "2-factor Yield dataset",
       {"2-factor Yield dataset", "ANOVA 1", "Yield dataset"}},
      {"Sheet1 beside another", {"Sheet1", "Notes"}, "Sales dataset", {"Sales dataset", "Sheet1", "Notes"}},
      {"there already, in another case", {"Notes", "yield DATASET"}, "Yield dataset", {"Notes", "yield DATASET"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    simexcel::Workbook* book = model().NewWorkbook(simexcel::kWorksheet, static_cast<int>(c.sheets.size()));
    for (size_t i = 0; i < c.sheets.size(); ++i) {
      book->SheetAt(static_cast<int>(i))->SetName(c.sheets[i]);
      book->SheetAt(static_cast<int>(i))->SetValue(0, 0, simexcel::Value::Text(c.sheets[i]));
    }
    XlSheet sheet(0);
    ASSERT_TRUE(GetTutorialSheet(XlWorkbook(book->name().c_str()), c.wanted, true, sheet));
    std::vector<std::string> names;
    for (const auto& s : book->sheets()) names.push_back(s->name());
    EXPECT_EQ(names, c.after);
    EXPECT_TRUE(EqualNoCase(sheet.GetName(), c.wanted));
    // Every sheet that keeps its name keeps its cells.
    for (const auto& s : book->sheets())
      for (const std::string& before : c.sheets)
        if (s->name() == before) {
          EXPECT_EQ(s->DisplayText(0, 0), before);
        }
  }
  XlSheet untouched(0);
  EXPECT_FALSE(GetTutorialSheet(XlWorkbook("Book1.xls"), "Nowhere", false, untouched));
  EXPECT_EQ(untouched.GetId(), 0u);
}

// Without its stage sheet a stage must not rename or delete the dataset sheet: the step
// fails with its message, the sheet keeps its name and cells, and the step stays next.
TEST_F(TutorialTest, AStageWithoutItsSheetLeavesTheDatasetSheetAsItWas) {
  theQuorvexApp.OnTCard(1010);
  theQuorvexApp.OnTCard(1030);
  simexcel::Workbook* source = Book("tutorial.xls");
  ASSERT_NE(source, nullptr);
  model().DeleteSheet(source->FindSheet("T1 dataset 1"));

  theQuorvexApp.OnTCard(1100);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  const qvwin::MessageBoxRecord box = qvwin::MessageBoxes()[0];
  EXPECT_EQ(box.text.rfind("Tutorial cannot demonstrate actions because of an unexpected error. ", 0), 0u)
      << box.text;
  EXPECT_EQ(box.style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(box.helpId, 0u);
  simexcel::Workbook* book = TutorialBook();
  ASSERT_EQ(book->SheetCount(), 1);
  EXPECT_EQ(book->SheetAt(0)->name(), "Bodyfat dataset");
  EXPECT_TRUE(SameCells(book->SheetAt(0), SourceSheet("T1 dataset"), 0, 33, 0, 3));
  EXPECT_EQ(GetTutorialState().nextStep, 1100u);
}

// The tutorial workbook holds every sheet the step table names and nothing else, and
// every range a step copies lies on its sheet and holds something to copy.
TEST_F(TutorialTest, TheTutorialWorkbookHoldsEverySheetAndRangeOfTheStepTable) {
  std::string error;
  simexcel::Workbook* book = host().OpenFile(theSourceSystem + "tutorial.xls", &error, true);
  ASSERT_NE(book, nullptr) << error;
  XlWorkbook tutorial(book->name().c_str());
  size_t count = 0;
  const TutorialStep* steps = TutorialSteps(&count);
  std::set<std::string> named;
  uint32_t previous = 0;
  for (size_t i = 0; i < count; ++i) {
    const TutorialStep& step = steps[i];
    SCOPED_TRACE(step.step);
    EXPECT_GT(step.step, previous);  // ascending
    previous = step.step;
    for (const TutorialAction& action : step.actions) {
      if (action.kind == TutorialActionKind::kNone) break;
      SCOPED_TRACE(action.text);
      const std::string text = action.text;
      const std::string sheetName = action.kind == TutorialActionKind::kStage ? text : text.substr(0, text.find('!'));
      named.insert(sheetName);
      XlSheet sheet(0);
      ASSERT_TRUE(GetTutorialSheet(tutorial, sheetName.c_str(), false, sheet));
      if (action.kind == TutorialActionKind::kStage) continue;
      const XlRef range(sheet, text.substr(text.find('!') + 1).c_str());
      ASSERT_FALSE(range.IsRefError());
      EXPECT_GT(range.CountA(), 0);
    }
  }
  std::set<std::string> sheets;
  for (const auto& sheet : book->sheets()) sheets.insert(sheet->name());
  EXPECT_EQ(sheets, named);
}

// Each example opens and holds, at the cell its window selects, a dataset the add-in
// finds without asking.
TEST_F(TutorialTest, EveryExampleHoldsADatasetAtItsSelection) {
  for (uint32_t index = 0; index < kExampleCount; ++index) {
    const std::string name = TutorialExampleName(index);
    SCOPED_TRACE(name);
    std::string error;
    simexcel::Workbook* book = host().OpenFile(theSourceSystem + "Examples/" + name, &error);
    ASSERT_NE(book, nullptr) << error;
    XlRef selection;
    XlRef::GetSelection(selection);
    ASSERT_FALSE(selection.IsRefError());
    CRefPtr<DatasetSourceExcel> source;
    try {
      FindDataset(source, selection, 6, -1, -1, true, true);
    } catch (CException* e) {
      ADD_FAILURE() << GetExceptionText(e).c_str();
      e->Delete();
    }
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetDataset(), nullptr);
    EXPECT_GT(source->GetSourceCount(), 0);
    source = nullptr;
    model().CloseWorkbook(book);
  }
}

}  // namespace
