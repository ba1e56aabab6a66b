// Sheets, workbooks, windows and the window guard, checked on the workbooks they change
// and, for the guard, on the calls that restore the user's view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"
#include "xll/xlstatus.h"

using namespace layer_test;

namespace {

class SheetTest : public ExcelTest {
 protected:
  // The workbook that holds the data sheet.
  simexcel::Workbook& Book1() { return *data().workbook(); }
  // Sheet names in the book's tab order, for comparing moves and copies.
  std::vector<std::string> SheetNames(const simexcel::Workbook& book) {
    std::vector<std::string> names;
    for (const auto& s : book.sheets()) names.push_back(s->name());
    return names;
  }
};

TEST_F(SheetTest, SheetsAnswerTheirNamesTypeAndWorkbook) {
  EXPECT_EQ(Data().GetFullName(), "[Book1.xls]Data");
  EXPECT_EQ(Data().GetName(), "Data");
  EXPECT_EQ(Data().GetType(), simexcel::kWorksheet);
  EXPECT_EQ(Data().GetWorkbookName(), "Book1.xls");
  // A full "[book]sheet" name finds that sheet's id.
  EXPECT_EQ(XlSheet(CStr("[Book1.xls]Other")).GetId(), other().id());
  EXPECT_EQ(XlSheet().GetId(), data().id());  // the active sheet
  // A default XlSheet and one built from an empty CStr both stand for the active sheet.
  EXPECT_EQ(XlSheet(CStr()).GetId(), data().id());
  // An unknown sheet name makes the constructor throw an XlException.
  EXPECT_FALSE(XlExceptionText([] { XlSheet(CStr("[Book1.xls]Nowhere")); }).empty());
}

TEST_F(SheetTest, PaperSizeIsSetOnTheSheetAndFailuresAreSwallowed) {
  // A paper size of 0 is ignored without any call to Excel.
  Other().SetPaperSize(0);
  EXPECT_TRUE(Calls().empty());

  // The size is set on Other while Data stays active, so the window guard has to return to Data.
  Other().SetPaperSize(9);
  EXPECT_EQ(Other().GetPaperSize(), 9);
  EXPECT_EQ(model().ActiveSheet(), &data());  // the guard put the view back
  const std::vector<std::string> setups = CallsOf("PAGE.SETUP");
  ASSERT_EQ(setups.size(), 1u);
  // PAGE.SETUP gets the paper size as its twelfth argument, after eleven empty ones.
  EXPECT_EQ(setups[0], "PAGE.SETUP(, , , , , , , , , , , 9) -> TRUE");

  Other().SetPaperSize(999);  // Excel refuses it: nothing is thrown
  EXPECT_EQ(Other().GetPaperSize(), 9);
  // When GET.DOCUMENT fails, the paper size reads as 0 instead of throwing.
  host().InjectReturnCode(xlfGetDocument, 1, xlretFailed);
  EXPECT_EQ(Other().GetPaperSize(), 0);
}

TEST_F(SheetTest, ViewOptionsGoToTheirArgumentPositions) {
  Other().SetViewOptions(true, false, false, true, false);
  model().ActivateSheet(&other());
  const simexcel::Window& window = *model().ActiveWindow();
  EXPECT_TRUE(window.view.pageBreaks);
  EXPECT_FALSE(window.view.headers);
  EXPECT_FALSE(window.view.gridlines);
  EXPECT_TRUE(window.view.outlineSymbols);
  EXPECT_FALSE(window.view.zeros);
  // OPTIONS.VIEW gets 12 arguments. Positions 0..4, 6 and 8 stay empty, so the five options sit at
  // positions 5, 7, 9, 10 and 11.
  EXPECT_EQ(window.optionsViewArgs.size(), 12u);
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 6u, 8u}) EXPECT_TRUE(window.optionsViewArgs[i].IsNil()) << i;
}

TEST_F(SheetTest, RenamingMovingAndCopyingSheets) {
  Book1().AddSheet(simexcel::kWorksheet, "Third");
  Other().Rename("Results");
  EXPECT_EQ(other().name(), "Results");

  XlSheet third(CStr("[Book1.xls]Third"));
  // false puts Third before Data and true puts it after.
  third.MoveNextTo(Data(), false);
  EXPECT_EQ(SheetNames(Book1()), (std::vector<std::string>{"Third", "Data", "Results"}));
  third.MoveNextTo(Data(), true);
  EXPECT_EQ(SheetNames(Book1()), (std::vector<std::string>{"Data", "Third", "Results"}));

  simexcel::Workbook* book2 = model().NewWorkbook(simexcel::kWorksheet, 1, "Book2.xls");
  // CopyToWorkbook appends a copy to Book2, after Book2's own Sheet1.
  Other().CopyToWorkbook("Book2.xls");
  EXPECT_EQ(SheetNames(*book2), (std::vector<std::string>{"Sheet1", "Results"}));
  // Moving the sheet into a book that already holds a copy of it gives it the name "Results (2)".
  Other().MoveToWorkbook("Book2.xls");
  EXPECT_EQ(SheetNames(*book2), (std::vector<std::string>{"Sheet1", "Results", "Results (2)"}));
  // The moved sheet is the same object, now in Book2, with its id kept.
  EXPECT_EQ(other().workbook(), book2);  // the same sheet, its id kept

  const size_t books = model().workbooks().size();
  // Duplicate makes a new workbook holding a sheet of the same name with a new id, and that sheet
  // becomes active.
  XlSheet copy = Data().Duplicate();
  EXPECT_EQ(model().workbooks().size(), books + 1);
  EXPECT_NE(copy.GetId(), data().id());
  EXPECT_EQ(copy.GetName(), "Data");
  EXPECT_EQ(model().ActiveSheet()->id(), copy.GetId());
}

TEST_F(SheetTest, DeletingTheOnlySheetClosesItsWorkbookWithoutSaving) {
  // Deleting one of two sheets is wrapped in ERROR(FALSE).
  Other().Delete();
  EXPECT_EQ(SheetNames(Book1()), (std::vector<std::string>{"Data"}));
  EXPECT_EQ(CallsOf("ERROR"), (std::vector<std::string>{"ERROR(FALSE) -> TRUE"}));

  ClearLog();
  // With Data the book's only sheet, deleting it closes the book with CLOSE(FALSE), and
  // WORKBOOK.DELETE is never called.
  Data().Delete();
  EXPECT_TRUE(model().workbooks().empty());
  EXPECT_TRUE(CallsOf("WORKBOOK.DELETE").empty());
  EXPECT_EQ(CallsOf("CLOSE"), (std::vector<std::string>{"CLOSE(FALSE) -> TRUE"}));
}

TEST_F(SheetTest, WorkbooksAreMadeCountedAndSearched) {
  XlWorkbook book1 = XlWorkbook::GetActive();
  EXPECT_EQ(book1.GetName(), "Book1.xls");
  EXPECT_TRUE(book1.IsOpen());
  EXPECT_FALSE(XlWorkbook(CStr("Missing.xls")).IsOpen());
  EXPECT_EQ(book1.GetSheetCount(), 2);
  // Sheet numbers start at 1, so sheet 2 is Other.
  EXPECT_EQ(book1.GetSheet(2).GetId(), other().id());
  EXPECT_EQ(book1.GetSheetByName("Data").GetId(), data().id());
  // A window number gives "book:n"; 0 gives the book's name alone.
  EXPECT_EQ(book1.GetWindowName(2), "Book1.xls:2");
  EXPECT_EQ(book1.GetWindowName(0), "Book1.xls");

  XlSheet inserted = book1.InsertSheet(1);
  EXPECT_EQ(book1.GetSheetCount(), 3);
  EXPECT_EQ(inserted.GetWorkbookName(), "Book1.xls");

  // Makes a book of one sheet whose window is titled "Unfiled reports" instead of the book's name.
  XlWorkbook reports = XlWorkbook::New(1, "Unfiled reports");
  EXPECT_EQ(reports.GetSheetCount(), 1);
  EXPECT_EQ(reports.GetSheet(1).GetName(), "Sheet1");
  EXPECT_EQ(model().ActiveWindow()->Title(), "Unfiled reports");
  // A window found by its title answers the name of its book.
  EXPECT_EQ(XlWindow("Unfiled reports").GetWorkbookName(), reports.GetName());
}

TEST_F(SheetTest, ActivatingASheetShowsItAlsoInAWindowWithATitleOfItsOwn) {
  XlWorkbook reports = XlWorkbook::New(1, "Unfiled reports");
  XlSheet report = reports.GetSheet(1);
  Other().Activate();
  EXPECT_EQ(model().ActiveSheet(), &other());
  report.Activate();
  EXPECT_EQ(model().ActiveSheet()->id(), report.GetId());
}

TEST_F(SheetTest, AWorkbookOpensHiddenWithTheScreenLeftAsItWas) {
  const std::string path = std::string(::testing::TempDir()) + "layer_sheet_open.xls";
  // The book is saved and then closed, so Open must load it from disk.
  ASSERT_TRUE(host().SaveWorkbook(&Book1(), path));
  model().CloseWorkbook(&Book1());
  model().NewWorkbook(simexcel::kWorksheet, 1, "Front.xls");
  // An enclosing scope with the screen on, so the test can see Open turn the screen off and back
  // on.
  XlStatusScope frame(0, false, true);  // as the export frame opens it
  ClearLog();

  // The fifth argument given to OPEN is the empty text passed here.
  XlWorkbook opened = XlWorkbook::Open(path.c_str(), false, "");
  EXPECT_EQ(opened.GetName(), "layer_sheet_open.xls");
  EXPECT_TRUE(opened.IsOpen());
  simexcel::Workbook* book = model().FindWorkbook("layer_sheet_open.xls");
  ASSERT_NE(book, nullptr);
  // The book opens hidden; Front.xls stays active and screen updating is back on after ECHO(0) and
  // ECHO(1).
  EXPECT_TRUE(book->Windows().front()->hidden);
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Front.xls");
  EXPECT_TRUE(host().app().screenUpdating);
  EXPECT_EQ(CallsOf("OPEN"), (std::vector<std::string>{"OPEN(\"" + path + "\", , , , \"\") -> TRUE"}));
  EXPECT_EQ(CallsOf("ECHO"), (std::vector<std::string>{"ECHO(0) -> TRUE", "ECHO(1) -> TRUE"}));
}

TEST_F(SheetTest, AWindowTitleExcelDoesNotKnowIsRefused) {
  try {
    // An unknown title makes the constructor throw an XlException pointer with xlerrNA; the catch
    // must call Delete on it.
    XlWindow window("No such window");
    FAIL();
  } catch (XlException* e) {
    EXPECT_EQ(std::string(e->GetMessage().c_str()), "An Excel operation failed.");
    EXPECT_EQ(e->GetExcelError(), xlerrNA);
    e->Delete();
  }
  XlWindow active;
  EXPECT_EQ(active.GetActiveSheet().GetId(), data().id());
  // Both the default window and the empty title stand for the active window.
  EXPECT_EQ(XlWindow("").GetActiveSheet().GetId(), data().id());
  active.Zoom(75);
  EXPECT_EQ(model().ActiveWindow()->zoom, 75);

  simexcel::Workbook* book2 = model().NewWorkbook(simexcel::kWorksheet, 1, "Book2.xls");
  // Activating by title brings Book1 back in front of the newer Book2.
  XlWindow first("Book1.xls");
  EXPECT_TRUE(first.Activate());
  EXPECT_EQ(model().ActiveWorkbook(), &Book1());
  model().Hide(book2->Windows().front());
  // Unhide shows Book2's window again after the model hid it.
  XlWindow("Book2.xls").Unhide();
  EXPECT_FALSE(book2->Windows().front()->hidden);
}

TEST_F(SheetTest, TheGuardPutsBackTheWindowTheSelectionAndTheScrollPosition) {
  simexcel::Workbook* book2 = model().NewWorkbook(simexcel::kWorksheet, 1, "Book2.xls");
  data().selection.areas = {simexcel::Area{4, 6, 1, 1}};
  data().selection.activeRow = 4;
  data().selection.activeCol = 1;
  ClearLog();
  {
    // Book2 is active, so the outer guard activates Data and keeps only the window to return to.
    XlWindowGuard outer(Data(), false);
    EXPECT_EQ(model().ActiveSheet(), &data());
    {
      // true also saves the selection and the scroll position of a sheet that is already shown.
      XlWindowGuard inner(Data(), true);
      // Selects and scrolls inside the inner guard, so that its closing has something to put back.
      XlRef(XlRect(XLREF{20, 20, 3, 3}), Data()).Select();
      model().ActiveWindow()->topRow = 15;
      model().ActiveWindow()->leftCol = 3;
    }
    EXPECT_EQ(data().selection.areas.front(), (simexcel::Area{4, 6, 1, 1}));
    // The scroll position is put back with VSCROLL(1, TRUE) and HSCROLL(1, TRUE).
    EXPECT_EQ(model().ActiveWindow()->topRow, 1);
    EXPECT_EQ(model().ActiveWindow()->leftCol, 1);
  }
  // The outer guard returns to Book2, the window active before it began.
  EXPECT_EQ(model().ActiveWorkbook(), book2);
  // The inner guard found its sheet shown already and changed no window.
  EXPECT_EQ(CallsOf("ACTIVATE"), (std::vector<std::string>{"ACTIVATE(\"[Book1.xls]Data\") -> TRUE",
                                                           "ACTIVATE(\"[Book2.xls]Sheet1\") -> TRUE"}));
  EXPECT_EQ(CallsOf("VSCROLL"), (std::vector<std::string>{"VSCROLL(1, TRUE) -> TRUE"}));
  EXPECT_EQ(CallsOf("HSCROLL"), (std::vector<std::string>{"HSCROLL(1, TRUE) -> TRUE"}));
}

TEST_F(SheetTest, TheGuardPutsBackTheSheetShownInTheSameWindow) {
  ClearLog();
  {
    // Other shares Data's window, so the guard reads the shown sheet with GET.WINDOW(30) and then
    // activates Data again on closing.
    XlWindowGuard guard(Other(), false);
    EXPECT_EQ(model().ActiveSheet(), &other());
  }
  EXPECT_EQ(model().ActiveSheet(), &data());
  EXPECT_EQ(CallsOf("GET.WINDOW"), (std::vector<std::string>{"GET.WINDOW(30) -> \"[Book1.xls]Data\""}));
  EXPECT_EQ(CallsOf("ACTIVATE"), (std::vector<std::string>{"ACTIVATE(\"[Book1.xls]Other\") -> TRUE",
                                                           "ACTIVATE(\"[Book1.xls]Data\") -> TRUE"}));
}

TEST_F(SheetTest, TheGuardPutsBackAWindowWithATitleOfItsOwn) {
  // The reports' window: its title is not its book's name.
  XlWorkbook::New(simexcel::kWorksheet, "Unfiled reports");
  simexcel::Window* reports = model().ActiveWindow();
  ASSERT_EQ(reports->Title(), "Unfiled reports");
  simexcel::Sheet* shown = reports->activeSheet();
  {
    // Data sits in another window; on closing, the guard returns to the titled reports window and
    // to the sheet it showed.
    XlWindowGuard guard(Data(), true);
    EXPECT_EQ(model().ActiveSheet(), &data());
  }
  EXPECT_EQ(model().ActiveWindow(), reports);
  EXPECT_EQ(reports->activeSheet(), shown);
}

TEST_F(SheetTest, AGuardWhoseSelectionWasUnreadableStillReactivatesThePreviousWindow) {
  simexcel::Workbook* book2 = model().NewWorkbook(simexcel::kWorksheet, 1, "Book2.xls");
  // Makes the selection read fail: the guard skips SELECT and both scrolls but still activates
  // Book2 again.
  host().InjectReturnCode(xlfSelection, 1, xlretFailed);
  ClearLog();
  { XlWindowGuard guard(Data(), true); }
  EXPECT_TRUE(CallsOf("SELECT").empty());
  EXPECT_TRUE(CallsOf("VSCROLL").empty());
  EXPECT_TRUE(CallsOf("HSCROLL").empty());
  EXPECT_EQ(model().ActiveWorkbook(), book2);

  // A restore that fails is swallowed.
  host().InjectReturnCode(xlcActivate, 2, xlretFailed);
  { XlWindowGuard guard(Data(), false); }
  // The ACTIVATE that would return to Book2 was refused, so Book1 stays active and nothing is
  // thrown.
  EXPECT_EQ(model().ActiveWorkbook(), &Book1());
}

}  // namespace
