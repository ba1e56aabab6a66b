// Workbooks, sheets and windows: NEW, the WORKBOOK.* commands, CLOSE, HIDE, UNHIDE,
// ACTIVATE, WINDOW.TITLE, the view commands, sheet ids and names, and GET.DOCUMENT,
// GET.WORKBOOK and GET.WINDOW.
#include "core_test_support.h"

namespace simexcel::core_testing {
namespace {

// Fixture over CoreTest with two helpers. The tests expect a fresh start to hold Book1 with
// Sheet1, Sheet2 and Sheet3 in that order.
class BooksTest : public CoreTest {
 protected:
  // Names come in the workbook's own sheet order, so the expectations check the order as well as
  // which sheets are there.
  std::vector<std::string> SheetNames(const Workbook* book) {
    std::vector<std::string> names;
    for (const auto& s : book->sheets()) names.push_back(s->name());
    return names;
  }
  // Builds a one-row array with one column per text, the shape GET.WORKBOOK(1) answers with.
  Value Texts(const std::vector<std::string>& texts) {
    std::vector<Value> v;
    for (const auto& t : texts) v.push_back(T(t));
    return Value::Array(1, int(v.size()), v);
  }
};

// Each case starts a fresh model at the given version, so the new workbook is always Book2. Type 5
// gives 3 sheets under version 8 and 16 under version 7. Type 2 starts with Chart1 and type 3 with
// Macro1. GET.DOCUMENT(3) answers the sheet type of the active sheet.
TEST_F(BooksTest, NewMakesWorkbooksOfTheAskedKind) {
  const struct {
    int version;
    Value type;
    int sheets;
    const char* first;
    int sheetType;
  } cases[] = {
      {8, N(1), 1, "Sheet1", kWorksheet},  {7, N(1), 1, "Sheet1", kWorksheet},  {8, N(5), 3, "Sheet1", kWorksheet},
      {7, N(5), 16, "Sheet1", kWorksheet}, {8, N(2), 1, "Chart1", kChartSheet}, {8, N(3), 1, "Macro1", kMacroSheet},
  };
  // Start runs before every case, so no workbook from an earlier case is left to push the new name
  // past Book2.
  for (const auto& c : cases) {
    Start(c.version);
    EXPECT_EQ(Call(xlcNew, {c.type}), B(true));
    Workbook* book = model().ActiveWorkbook();
    EXPECT_EQ(book->name(), "Book2");
    EXPECT_EQ(book->SheetCount(), c.sheets) << c.type.DebugText();
    EXPECT_EQ(model().ActiveSheet()->name(), c.first);
    EXPECT_EQ(Call(xlfGetDocument, {N(3)}), N(c.sheetType));
  }
  // The loop's last Start was version 8. There, 9 is not a workbook type NEW accepts.
  EXPECT_EQ(ReturnCode(xlcNew, {N(9)}), xlretFailed);
}

// sheet(1) is Sheet2. xlSheetId answers a reference with that sheet's id and no areas, with or
// without the "[Book1]" prefix. With no argument it answers the active sheet. A name that matches
// no sheet fails with xlretInvXloper rather than an error value.
TEST_F(BooksTest, SheetIdsStayWhenSheetsMoveAndNamesFollow) {
  const uint32_t id = sheet(1).id();
  EXPECT_EQ(Call(xlSheetId, {T("[Book1]Sheet2")}), Value::Reference(id, {}));
  EXPECT_EQ(Call(xlSheetId, {T("Sheet2")}), Value::Reference(id, {}));
  EXPECT_EQ(Call(xlSheetId), Value::Reference(sheet().id(), {}));
  EXPECT_EQ(ReturnCode(xlSheetId, {T("[Book1]Nosheet")}), xlretInvXloper);
  EXPECT_EQ(Call(xlSheetNm, {Value::Reference(id, {})}), T("[Book1]Sheet2"));
  // A sheet reference without an id resolves to the active sheet.
  EXPECT_EQ(Call(xlSheetNm, {Value::SheetRef(Area::Cell(0, 0))}), T("[Book1]Sheet1"));
  // The test takes 999 to be no sheet's id, so xlSheetNm fails.
  EXPECT_EQ(ReturnCode(xlSheetNm, {Value::Reference(999, {})}), xlretInvXloper);

  // NEW leaves Book2 active. Book1 is activated again before Sheet2 is moved out of it.
  Call(xlcNew, {N(1)});
  Workbook* report = model().ActiveWorkbook();
  Call(xlcActivate, {T("Book1")});
  // Arguments are the sheet, the destination book and a 1-based position. Position 1 puts Sheet2
  // ahead of Book2's Sheet1. The sheet keeps its id, only its book prefix changes, and it becomes
  // the active sheet at index 1 for GET.DOCUMENT(87).
  EXPECT_EQ(Call(xlcWorkbookMove, {T("Sheet2"), T("Book2"), N(1)}), B(true));
  EXPECT_EQ(Call(xlSheetNm, {Value::Reference(id, {})}), T("[Book2]Sheet2"));
  EXPECT_EQ(SheetNames(report), (std::vector<std::string>{"Sheet2", "Sheet1"}));
  EXPECT_EQ(model().ActiveSheet()->id(), id);
  EXPECT_EQ(Call(xlfGetDocument, {N(87)}), N(1));
}

// Book2's only sheet is moved to position 2 of Book1. Book2 then has no sheets and is gone. Book1
// already has a Sheet1, so the arrival becomes "Sheet1 (2)" and keeps its id and its cell values.
TEST_F(BooksTest, MovingTheLastSheetOutClosesTheWorkbookAndClashingNamesGetANumber) {
  Call(xlcNew, {N(1)});  // Book2 with Sheet1
  Workbook* book2 = model().ActiveWorkbook();
  book2->SheetAt(0)->SetValue(0, 0, T("moved"));
  const uint32_t id = book2->SheetAt(0)->id();
  EXPECT_EQ(Call(xlcWorkbookMove, {T("Sheet1"), T("Book1"), N(2)}), B(true));
  EXPECT_EQ(model().FindWorkbook("Book2"), nullptr);
  Workbook* book1 = model().FindWorkbook("Book1");
  EXPECT_EQ(SheetNames(book1), (std::vector<std::string>{"Sheet1", "Sheet1 (2)", "Sheet2", "Sheet3"}));
  EXPECT_EQ(book1->SheetAt(1)->id(), id);
  EXPECT_EQ(book1->SheetAt(1)->ValueAt(0, 0), T("moved"));
  // A copy gets a new id and the next free number.
  Call(xlcWorkbookCopy, {T("Sheet1"), T("Book1"), N(1)});
  // "Sheet1 (2)" is taken, so the copy placed at position 1 is numbered 3.
  EXPECT_EQ(SheetNames(book1), (std::vector<std::string>{"Sheet1 (3)", "Sheet1", "Sheet1 (2)", "Sheet2", "Sheet3"}));
  EXPECT_NE(book1->SheetAt(0)->id(), book1->SheetAt(1)->id());
  // A copy without a destination goes into a new workbook, which becomes active.
  Call(xlcWorkbookCopy, {T("Sheet2")});
  // The copy's new workbook is Book3 although Book2 was closed above, so book names are not
  // reused.
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Book3");
  EXPECT_EQ(SheetNames(model().ActiveWorkbook()), (std::vector<std::string>{"Sheet2"}));
}

// Renaming to an existing name or to a text with "/" fails. The rename frees "Sheet2", which is
// why the inserted sheet takes that name.
TEST_F(BooksTest, WorkbookCommandsRenameInsertDeleteAndSelect) {
  EXPECT_EQ(Call(xlcWorkbookName, {T("Sheet2"), T("Data")}), B(true));
  EXPECT_EQ(ReturnCode(xlcWorkbookName, {T("Data"), T("Sheet3")}), xlretFailed);  // taken
  EXPECT_EQ(ReturnCode(xlcWorkbookName, {T("Data"), T("a/b")}), xlretFailed);
  EXPECT_EQ(Call(xlcWorkbookSelect, {T("Data")}), B(true));
  EXPECT_EQ(model().ActiveSheet()->name(), "Data");
  EXPECT_EQ(Call(xlcWorkbookInsert, {N(1)}), B(true));
  // The new sheet goes before the active one and takes the first free name.
  EXPECT_EQ(SheetNames(model().ActiveWorkbook()), (std::vector<std::string>{"Sheet1", "Sheet2", "Data", "Sheet3"}));
  EXPECT_EQ(model().ActiveSheet()->name(), "Sheet2");
  EXPECT_EQ(Call(xlcWorkbookDelete, {T("Sheet2")}), B(true));
  // GET.WORKBOOK(1) lists the full names in sheet order, (4) the sheet count and (16) the workbook
  // name.
  EXPECT_EQ(Call(xlfGetWorkbook, {N(1)}), Texts({"[Book1]Sheet1", "[Book1]Data", "[Book1]Sheet3"}));
  EXPECT_EQ(Call(xlfGetWorkbook, {N(4), T("Book1")}), N(3));
  EXPECT_EQ(Call(xlfGetWorkbook, {N(16)}), T("Book1"));
  // A workbook keeps one sheet at least.
  Call(xlcNew, {N(1)});
  // The new Book2 holds only Sheet1, so deleting it would leave the workbook empty and fails.
  EXPECT_EQ(ReturnCode(xlcWorkbookDelete, {T("Sheet1")}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcWorkbookSelect, {T("Nosheet")}), xlretFailed);
}

// After WINDOW.TITLE the window answers to its title, while GET.DOCUMENT(88) still gives the
// workbook name. GET.WINDOW(30) gives the full name of the window's active sheet. ACTIVATE accepts
// either a workbook name or a window title.
TEST_F(BooksTest, WindowsHaveTitlesOfTheirOwnAndHiddenWindowsStayHidden) {
  Call(xlcNew, {N(1)});
  EXPECT_EQ(Call(xlfWindowTitle, {T("Report 1")}), B(true));
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), T("Report 1"));
  EXPECT_EQ(Call(xlfGetDocument, {N(88)}), T("Book2"));
  EXPECT_EQ(Call(xlfGetWindow, {N(30), T("Report 1")}), T("[Book2]Sheet1"));
  EXPECT_EQ(Call(xlfGetWindow, {N(1), T("Book2")}), E(xlerrValue));  // the book's name is no title now
  EXPECT_EQ(Call(xlcActivate, {T("Book1")}), B(true));
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Book1");
  EXPECT_EQ(Call(xlcActivate, {T("Report 1")}), B(true));
  EXPECT_EQ(ReturnCode(xlcActivate, {T("No window")}), xlretFailed);

  // HIDE hides the active window, Report 1, and Book1 becomes active in its place. GET.WINDOW(7)
  // reports whether the named window is hidden.
  EXPECT_EQ(Call(xlcHide), B(true));
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Book1");
  EXPECT_EQ(Call(xlfGetWindow, {N(7), T("Report 1")}), B(true));
  // Activating a hidden window makes it active but leaves it hidden.
  EXPECT_EQ(Call(xlcActivate, {T("Report 1")}), B(true));
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Book2");
  EXPECT_EQ(Call(xlfGetWindow, {N(7)}), B(true));
  // After one UNHIDE the window is visible, so a second UNHIDE fails.
  EXPECT_EQ(Call(xlcUnhide, {T("Report 1")}), B(true));
  EXPECT_EQ(Call(xlfGetWindow, {N(7)}), B(false));
  EXPECT_EQ(ReturnCode(xlcUnhide, {T("Report 1")}), xlretFailed);  // not hidden
  // ACTIVATE of "[Book]Sheet" also activates that sheet.
  EXPECT_EQ(Call(xlcActivate, {T("[Book1]Sheet3")}), B(true));
  EXPECT_EQ(model().ActiveSheet()->FullName(), "[Book1]Sheet3");
  // GET.WINDOW(2) is the window number. Book1 has one window, so it is 1.
  EXPECT_EQ(Call(xlfGetWindow, {N(2)}), N(1));

  // CLOSE with FALSE closes the active Book1 and leaves Book2 active. The second CLOSE leaves no
  // workbook. Then GET.WINDOW answers #VALUE! and CLOSE itself fails.
  EXPECT_EQ(Call(xlcClose, {B(false)}), B(true));
  EXPECT_EQ(model().FindWorkbook("Book1"), nullptr);
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Book2");
  EXPECT_EQ(Call(xlcClose, {B(false)}), B(true));
  EXPECT_EQ(model().ActiveSheet(), nullptr);
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), E(xlerrValue));
  EXPECT_EQ(ReturnCode(xlcClose), xlretFailed);
  // Start with no version leaves the fixture holding a model again after every workbook was
  // closed.
  Start();
}

// The calls of a window guard that works on another workbook's sheet and then puts
// the user's view back: the window comes back by its title and number.
TEST_F(BooksTest, AGuardOnAnotherWindowRestoresTheUsersView) {
  // The log is cleared after setup, so only the guard's own calls are compared below.
  Call(xlcNew, {N(1)});
  Call(xlfWindowTitle, {T("Report 1")});
  host().ClearLog();
  const Value title = Call(xlfGetWindow, {N(1)});
  const Value number = Call(xlfGetWindow, {N(2)});
  // The window is remembered as "title:number", here "Report 1:1", the form ACTIVATE takes at the
  // end.
  const std::string remembered = title.str() + ":" + std::to_string(int(number.num()));
  Call(xlcActivate, {T("[Book1]Sheet2")});
  // The selection is read before the guard selects C3, so the later SELECT can put it back
  // exactly.
  const Value selection = Call(xlfSelection);
  Call(xlcSelect, {Ref(sheet(1), "C3")});
  Call(xlcSelect, {selection});
  // TRUE makes the scroll absolute, so row 1 and column 1 come back to the top left.
  Call(xlcVscroll, {N(1), B(true)});
  Call(xlcHscroll, {N(1), B(true)});
  Call(xlcActivate, {T(remembered)});
  EXPECT_EQ(model().ActiveWindow()->Title(), "Report 1");
  // Sheet2's selection is A1 again, the area SELECTION answered before C3 was selected.
  EXPECT_EQ(model().FindWorkbook("Book1")->SheetAt(1)->selection.areas, std::vector<Area>{ParseA1("A1")});
  // Each call the guard makes appears in order with its result, and every entry is marked
  // "[outside]".
  const std::vector<std::string> expected = {
      "GET.WINDOW(1) -> \"Report 1\" [outside]",
      "GET.WINDOW(2) -> 1 [outside]",
      "ACTIVATE(\"[Book1]Sheet2\") -> TRUE [outside]",
      "SELECTION() -> REF(2:R1C1) [outside]",
      "SELECT(REF(2:R3C3)) -> TRUE [outside]",
      "SELECT(REF(2:R1C1)) -> TRUE [outside]",
      "VSCROLL(1, TRUE) -> TRUE [outside]",
      "HSCROLL(1, TRUE) -> TRUE [outside]",
      "ACTIVATE(\"Report 1:1\") -> TRUE [outside]",
  };
  EXPECT_EQ(host().LogTexts(), expected);
}

TEST_F(BooksTest, ViewCommandsAndTheirInformation) {
  // The view is set before the table, and each case reads back one value: zoom 75, top row 20 and
  // left column 3. The last two come as 1×1 arrays.
  EXPECT_EQ(Call(xlcZoom, {N(75)}), B(true));
  EXPECT_EQ(Call(xlcVscroll, {N(20), B(true)}), B(true));
  EXPECT_EQ(Call(xlcHscroll, {N(3), B(true)}), B(true));
  // Argument slots left missing, M(), leave their settings as they are. Only the indexed slots
  // change.
  std::vector<Value> view(12, M());
  view[5] = B(true);    // page breaks
  view[9] = B(false);   // headers
  view[7] = B(false);   // gridlines
  view[10] = B(false);  // outline symbols
  view[11] = B(false);  // zero values
  EXPECT_EQ(Call(xlcOptionsView, view), B(true));
  std::vector<Value> page(12, M());
  // The twelfth PAGE.SETUP argument, 9, is what GET.DOCUMENT(77) reads back for the active sheet.
  page[11] = N(9);
  EXPECT_EQ(Call(xlcPageSetup, page), B(true));
  const struct {
    int function;
    int type;
    Value expected;
  } cases[] = {
      {xlfGetWindow, 25, N(75)},
      {xlfGetWindow, 14, Value::Array(1, 1, {N(20)})},
      {xlfGetWindow, 13, Value::Array(1, 1, {N(3)})},
      {xlfGetWindow, 9, B(false)},
      {xlfGetWindow, 10, B(false)},
      {xlfGetWindow, 11, B(false)},
      {xlfGetDocument, 77, N(9)},
      {xlfGetDocument, 1, T("[Book1]Sheet1")},
      {xlfGetDocument, 4, B(true)},
      {xlfGetDocument, 88, T("Book1")},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(c.function, {N(c.type)}), c.expected) << c.type;
  EXPECT_TRUE(model().ActiveWindow()->view.pageBreaks);
  EXPECT_FALSE(model().ActiveWindow()->view.outlineSymbols);
  EXPECT_EQ(Call(xlfGetDocument, {N(77), T("[Book1]Sheet2")}), N(1));  // letter until set
  // Each value is refused outright: zoom 5, a scroll to row 0, a fractional row, column 257 and a
  // page-setup value of 0.
  const struct {
    int function;
    std::vector<Value> args;
  } bad[] = {
      {xlcZoom, {N(5)}},
      {xlcVscroll, {N(0), B(true)}},
      {xlcVscroll, {N(1.5)}},
      {xlcHscroll, {N(257), B(true)}},
      {xlcPageSetup, {M(), M(), M(), M(), M(), M(), M(), M(), M(), M(), M(), N(0)}},
  };
  for (const auto& c : bad)
    EXPECT_EQ(ReturnCode(c.function, c.args), xlretFailed) << HandlerRegistry::NameOf(c.function);
  // An unknown sheet and an unknown type number both answer #VALUE! rather than failing.
  EXPECT_EQ(Call(xlfGetDocument, {N(3), T("[Book1]Nosheet")}), E(xlerrValue));
  EXPECT_EQ(Call(xlfGetDocument, {N(999)}), E(xlerrValue));
}

// The listener receives pairs of sheet ids (from, to). Once it is removed, the final select to
// Sheet1 records nothing.
TEST_F(BooksTest, ActiveSheetChangesAreNotifiedOutsideAddinCalls) {
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  host().CheckActiveSheet();
  int handle = host().AddActiveSheetListener([&](uint32_t from, uint32_t to) { changes.emplace_back(from, to); });
  const uint32_t first = sheet(0).id(), second = sheet(1).id(), third = sheet(2).id();
  {
    // While this scope lives, calls count as add-in calls. The two selects inside it are reported
    // once, as a single change from the first sheet to the third, and not once per select.
    Host::AddinCall inside(host());
    Call(xlcWorkbookSelect, {T("Sheet2")});
    Call(xlcWorkbookSelect, {T("Sheet3")});
    EXPECT_TRUE(changes.empty());  // not while the add-in runs
  }
  // This select runs outside any add-in call, so it is reported at once, from the third sheet to
  // the second.
  Call(xlcWorkbookSelect, {T("Sheet2")});
  host().RemoveActiveSheetListener(handle);
  Call(xlcWorkbookSelect, {T("Sheet1")});
  EXPECT_EQ(changes, (std::vector<std::pair<uint32_t, uint32_t>>{{first, third}, {third, second}}));
}

}  // namespace
}  // namespace simexcel::core_testing
