// Defined names: DEFINE.NAME of every kind of definition, GET.NAME, EVALUATE with its
// chains, NAMES with wildcards, DELETE.NAME, and references in names and formulas
// following INSERT and EDIT.DELETE.
#include <unistd.h>

#include <cstdio>

#include "core_test_support.h"

namespace simexcel::core_testing {
namespace {

// Fixture for the defined-name tests; its helpers act on whatever sheet is active when they are
// called.
class NamesTest : public CoreTest {
 protected:
  // DEFINE.NAME as the add-in calls it: a sheet-level name on the active sheet.
  void Define(const std::string& name, const Value& refersTo, bool hidden = false) {
    // The fifth argument carries the hidden flag and the last is TRUE. Any call that does not
    // return TRUE fails the expectation, with the name in the message, and the test goes on.
    EXPECT_EQ(Call(xlcDefineName, {T(name), refersTo, M(), M(), B(hidden), M(), B(true)}), B(true)) << name;
  }
  // The sheet part is always quoted, so a full name with brackets or spaces still parses, for
  // example 'Full name'!number.
  std::string QualifiedName(const Sheet& s, const std::string& name) { return "'" + s.FullName() + "'!" + name; }
  // Path of the workbook file saved in LinksFollowRenamedSheetsAndWorkbooks.
  std::string fs_path_;
};

TEST_F(NamesTest, DefinitionsOfEveryKindReadBackAndEvaluate) {
  std::vector<Value> many;
  // Builds 4000 values, 0, 0.5, 1.0 and so on, as an array far longer than the short constants.
  // Its definition entry is nullptr, so only its value is checked.
  for (int i = 0; i < 4000; ++i) many.push_back(N(i * 0.5));
  const struct {
    const char* name;
    Value refersTo;
    const char* definition;
    Value value;
  } cases[] = {
      {"__sm_DR_1a", Ref(sheet(), "A1:B10"), "=Sheet1!$A$1:$B$10", Ref(sheet(), "A1:B10")},
      {"two_areas", Ref(sheet(), "A1:A3,C1:C3"), "=Sheet1!$A$1:$A$3,Sheet1!$C$1:$C$3", Ref(sheet(), "A1:A3,C1:C3")},
      {"other_sheet", Ref(sheet(1), "B2"), "=Sheet2!$B$2", Ref(sheet(1), "B2")},
      {"__sm_DV_1a", Col({N(1), N(2), T("a\"b"), B(false)}), "={1;2;\"a\"\"b\";FALSE}",
       Col({N(1), N(2), T("a\"b"), B(false)})},
      {"number", N(12.5), "=12.5", N(12.5)},
      {"text", T("Diet groups"), "=\"Diet groups\"", T("Diet groups")},
      {"flag", B(true), "=TRUE", B(true)},
      {"error", E(xlerrNA), "=#N/A", E(xlerrNA)},
      {"formula", T("=__sm_DR_1a"), "=__sm_DR_1a", Ref(sheet(), "A1:B10")},
      {"chain", T("=formula"), "=formula", Ref(sheet(), "A1:B10")},
      {"long_array", Col(many), nullptr, Col(many)},
  };
  // Every name is defined before any is read back. "formula" names __sm_DR_1a and "chain" names
  // "formula", so the chain resolves through two names to the range A1:B10.
  for (const auto& c : cases) Define(c.name, c.refersTo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.definition) {
      EXPECT_EQ(Call(xlfGetName, {T(QualifiedName(sheet(), c.name))}), T(c.definition));
    }
    EXPECT_EQ(Call(xlfEvaluate, {T(QualifiedName(sheet(), c.name))}), c.value);
    // Each name is evaluated both qualified and unqualified, and both forms must give the same
    // value.
    EXPECT_EQ(Call(xlfEvaluate, {T(c.name)}), c.value);  // on the active sheet
    EXPECT_EQ(Call(xlfGetName, {T(QualifiedName(sheet(), c.name)), N(2)}), B(true));
  }
  // Names are per sheet.
  EXPECT_EQ(Call(xlfEvaluate, {T(QualifiedName(sheet(1), "number"))}), E(xlerrName));
}

TEST_F(NamesTest, UnknownNamesAndBadDefinitions) {
  EXPECT_EQ(Call(xlfGetName, {T(QualifiedName(sheet(), "missing"))}), E(xlerrName));
  EXPECT_EQ(Call(xlfGetName, {T(QualifiedName(sheet(), "missing")), N(2)}), E(xlerrName));
  // A workbook that is not open gives #REF!, while a missing name in a known sheet gives #NAME?.
  EXPECT_EQ(Call(xlfEvaluate, {T("'[Nobook.xls]Sheet1'!name")}), E(xlerrRef));
  EXPECT_EQ(Call(xlfEvaluate, {T("missing")}), E(xlerrName));
  Define("loop_a", T("=loop_b"));
  Define("loop_b", T("=loop_a"));
  // Only IsError is checked, so any error code passes for the two-name cycle.
  EXPECT_TRUE(Call(xlfEvaluate, {T("loop_a")}).IsError());  // a cycle ends, as an error
  // The rejected names are empty text, a cell address, an R1C1 address, one with a leading digit,
  // one with a space, and a boolean literal.
  const char* badNames[] = {"", "A1", "R1C1", "1abc", "has space", "TRUE"};
  for (const char* name : badNames)
    EXPECT_EQ(ReturnCode(xlcDefineName, {T(name), N(1), M(), M(), B(false), M(), B(true)}), xlretFailed) << name;
  // A number in the name position fails, just as a bad text name does.
  EXPECT_EQ(ReturnCode(xlcDefineName, {N(1), N(1)}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcDeleteName, {T("missing")}), xlretFailed);
  // A name on a sheet that was deleted refers to nothing.
  Define("on_sheet3", Ref(sheet(2), "A1"));
  // sheet(2) is Sheet3, so the name outlives the sheet it pointed into.
  Call(xlcWorkbookDelete, {T("Sheet3")});
  EXPECT_EQ(Call(xlfGetName, {T("on_sheet3")}), T("=#REF!"));
  EXPECT_EQ(Call(xlfEvaluate, {T("on_sheet3")}), E(xlerrRef));
}

// The second definition differs only in case. It replaces the reference and the hidden flag but
// keeps the first spelling. Later lookups in any case find it, and so does the delete.
TEST_F(NamesTest, RedefiningKeepsOneNameAndDeleteRemovesIt) {
  Define("Weights", Ref(sheet(), "A1"));
  Define("WEIGHTS", Ref(sheet(), "B1"), true);
  ASSERT_EQ(sheet().names().size(), 1u);
  EXPECT_EQ(sheet().names()[0].name, "Weights");
  EXPECT_TRUE(sheet().names()[0].hidden);
  EXPECT_EQ(Call(xlfGetName, {T("weights")}), T("=Sheet1!$B$1"));
  EXPECT_EQ(Call(xlcDeleteName, {T("Weights")}), B(true));
  EXPECT_TRUE(sheet().names().empty());
  EXPECT_EQ(Call(xlfGetName, {T("Weights")}), E(xlerrName));
}

TEST_F(NamesTest, NamesMatchesWildcardsWithoutRegardToCase) {
  // The four __sm_ names and __sm_DV_1a are visible and only "Other" is hidden. That split is what
  // separates type 1 from type 2 below.
  for (const char* name : {"__sm_DR_1a", "__sm_DV_1a", "__sm_VR_2", "__sm_VR_2_3", "__sm_VR_2_3_1", "Other"})
    Define(name, N(1), std::string(name).rfind("__sm_", 0) == 0 ? false : true);
  const std::string doc = sheet().FullName();
  const struct {
    int type;
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {3, "*", {"Other", "__sm_DR_1a", "__sm_DV_1a", "__sm_VR_2", "__sm_VR_2_3", "__sm_VR_2_3_1"}},
      {3, "__SM_dr*", {"__sm_DR_1a"}},
      {3, "__sm_?R*", {"__sm_DR_1a", "__sm_VR_2", "__sm_VR_2_3", "__sm_VR_2_3_1"}},
      {3, "__sm_VR_2_*", {"__sm_VR_2_3", "__sm_VR_2_3_1"}},
      {3, "__sm_VR_2_3_*", {"__sm_VR_2_3_1"}},
      {1, "*", {"__sm_DR_1a", "__sm_DV_1a", "__sm_VR_2", "__sm_VR_2_3", "__sm_VR_2_3_1"}},
      {2, "*", {"Other"}},
  };
  for (const auto& c : cases) {
    std::vector<Value> expected;
    for (const auto& n : c.names) expected.push_back(T(n));
    // The expected result is one row holding one column per matching name.
    EXPECT_EQ(Call(xlfNames, {T(doc), N(c.type), T(c.pattern)}), Value::Array(1, int(expected.size()), expected))
        << c.pattern << " type " << c.type;
  }
  // No match gives #N/A rather than an empty array, and the same holds for a sheet that has no
  // names.
  EXPECT_EQ(Call(xlfNames, {T(doc), N(3), T("__sm_Q*")}), E(xlerrNA));
  EXPECT_EQ(Call(xlfNames, {T(sheet(1).FullName()), N(3)}), E(xlerrNA));
}

TEST_F(NamesTest, EvaluateReadsReferenceTextsAndConstants) {
  // Puts 4 in A1, so "=A1*2+1" evaluates to 4*2+1 = 9.
  sheet().SetValue(0, 0, N(4));
  const struct {
    const char* text;
    Value value;
  } cases[] = {
      {"Sheet1!A1:B2", Ref(sheet(), "A1:B2")},
      {"='[Book1]Sheet2'!$C$3", Ref(sheet(1), "C3")},
      {"[Book1]Sheet1!A1,[Book1]Sheet1!C1", Ref(sheet(), "A1,C1")},
      {"B2", Ref(sheet(), "B2")},
      {"=A1*2+1", N(9)},
      {"\"text\"", T("text")},
      {"{1;2}", Col({N(1), N(2)})},
      {"'[Nobook.xls]Sheet1'!A1", E(xlerrRef)},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(xlfEvaluate, {T(c.text)}), c.value) << c.text;
}

// A report's link to its dataset is a formula naming the dataset's range name; it keeps
// working when the dataset's sheet or workbook is renamed, as cell formulas do.
TEST_F(NamesTest, LinksFollowRenamedSheetsAndWorkbooks) {
  Define("__sm_DR_1a", Ref(sheet(), "A1:B3"));
  // Sheet2's A1 mixes a plain sheet reference with one that names Book1, so both forms are checked
  // after the rename.
  sheet(1).CellAt(0, 0).formula = "=Sheet1!A1+[Book1]Sheet1!B1";
  // Book2 is created and made active, and the next Define places the link on its sheet.
  Call(xlcNew, {N(1)});
  Define("__sm_EV_0", T("='[Book1]Sheet1'!__sm_DR_1a"));
  Workbook* book1 = model().FindWorkbook("Book1");
  Call(xlcActivate, {T("Book1")});
  // A name with a space must be quoted, which shows in the rewritten texts below.
  EXPECT_EQ(Call(xlcWorkbookName, {T("Sheet1"), T("Data set")}), B(true));
  Call(xlcActivate, {T("Book2")});
  EXPECT_EQ(Call(xlfGetName, {T("__sm_EV_0")}), T("='[Book1]Data set'!__sm_DR_1a"));
  // Both references become 'Data set'. The one that named Book1 loses its book part because it
  // points into its own workbook.
  EXPECT_EQ(book1->SheetAt(1)->FindCell(0, 0)->formula, "='Data set'!A1+'Data set'!B1");
  // The process id keeps the file name apart between runs of the test.
  fs_path_ = ::testing::TempDir() + "Weights_" + std::to_string(::getpid()) + ".xls";
  ASSERT_TRUE(host().SaveWorkbook(book1, fs_path_));
  // Only the new workbook name matters after the save, so the file is removed at once.
  std::remove(fs_path_.c_str());
  const std::string saved = "Weights_" + std::to_string(::getpid()) + ".xls";
  EXPECT_EQ(Call(xlfGetName, {T("__sm_EV_0")}), T("='[" + saved + "]Data set'!__sm_DR_1a"));
  // The text GET.NAME returns is fed straight back to EVALUATE and must reach the range on the
  // renamed sheet.
  EXPECT_EQ(Call(xlfEvaluate, {Call(xlfGetName, {T("__sm_EV_0")})}), Ref(*book1->SheetAt(0), "A1:B3"));
}

TEST_F(NamesTest, LinksFollowASheetMovedToAnotherWorkbook) {
  Define("__sm_DR_1a", Ref(sheet(), "A1:B3"));
  sheet(1).CellAt(0, 0).formula = "=Sheet1!A1";
  Call(xlcNew, {N(1)});  // Book2 with its own Sheet1
  Define("__sm_EV_0", T("='[Book1]Sheet1'!__sm_DR_1a"));
  Call(xlcActivate, {T("Book1")});
  // Book2 already has a Sheet1, so the moved sheet is renamed "Sheet1 (2)". The Book1 sheet that
  // was at index 1 becomes index 0.
  Call(xlcWorkbookMove, {T("Sheet1"), T("Book2"), N(1)});  // becomes "Sheet1 (2)"
  Workbook* book2 = model().FindWorkbook("Book2");
  Sheet* moved = book2->SheetAt(0);
  EXPECT_EQ(moved->name(), "Sheet1 (2)");
  EXPECT_EQ(model().FindWorkbook("Book1")->SheetAt(0)->FindCell(0, 0)->formula, "='[Book2]Sheet1 (2)'!A1");
  // The link's own sheet now sits at index 1, after the sheet inserted at the front.
  const NameDef* link = book2->SheetAt(1)->FindName("__sm_EV_0");
  ASSERT_NE(link, nullptr);
  // The link now points into its own workbook, so it keeps only the sheet part.
  EXPECT_EQ(link->formula, "='Sheet1 (2)'!__sm_DR_1a");
  Call(xlcActivate, {T("Book2")});
  // The evaluated text names no workbook, so it resolves against the active Book2.
  Call(xlcWorkbookSelect, {T("Sheet1")});
  EXPECT_EQ(Call(xlfEvaluate, {T(link->formula)}), Ref(*moved, "A1:B3"));
}

// A reference into the workbook that holds it is local: a name or a cell formula that
// names its own workbook keeps no book part, as Excel keeps it; one into another workbook
// keeps its book.
TEST_F(NamesTest, AReferenceIntoTheSameWorkbookIsLocal) {
  Call(xlcNew, {N(1)});  // Book2, active
  Call(xlcActivate, {T("Book1")});
  const struct {
    const char* refersTo;
    const char* definition;
  } cases[] = {
      {"='[Book1]Sheet2'!$A$1", "=Sheet2!$A$1"},
      {"=[book1]Sheet2!A1+[Book1]Sheet3!B2", "=Sheet2!A1+Sheet3!B2"},
      {"='[Book1]Sheet2'!__sm_DR_1a", "=Sheet2!__sm_DR_1a"},
      {"='[Book2]Sheet1'!$A$1", "='[Book2]Sheet1'!$A$1"},                      // another workbook
      {"='C:\\Data\\[Book1]Sheet2'!$A$1", "='C:\\Data\\[Book1]Sheet2'!$A$1"},  // another file, never saved here
      {"=Sheet2!$A$1", "=Sheet2!$A$1"},
  };
  // Each case redefines "link", replacing the previous definition.
  for (const auto& c : cases) {
    Define("link", T(c.refersTo));
    EXPECT_EQ(Call(xlfGetName, {T("link")}), T(c.definition)) << c.refersTo;
  }
  // Defined on the active Sheet1 but referring to Sheet2. Evaluating the link through
  // '[Book1]Sheet1' therefore yields Sheet2's A1:B3.
  Define("__sm_DR_1a", Ref(sheet(1), "A1:B3"));
  Define("link", T("='[Book1]Sheet1'!__sm_DR_1a"));
  EXPECT_EQ(Call(xlfEvaluate, {T("link")}), Ref(sheet(1), "A1:B3"));
  // A cell formula likewise.
  EXPECT_EQ(Call(xlcFormula, {T("=[Book1]Sheet2!B2*2+[Book2]Sheet1!A1"), Ref(sheet(), "C3")}), B(true));
  // The cell at (2, 2) is C3, the target of the FORMULA call. Only the same-book part is
  // shortened.
  EXPECT_EQ(sheet().FindCell(2, 2)->formula, "=Sheet2!B2*2+[Book2]Sheet1!A1");
}

// A sheet moved into the workbook its links name links there locally; its links to
// the sheets it left behind name their workbook, and those to itself its new name.
TEST_F(NamesTest, ASheetMovedIntoTheWorkbookItLinksToLinksLocally) {
  Call(xlcNew, {N(1)});  // Book2: Sheet1
  Workbook* book2 = model().ActiveWorkbook();
  // Book2 is active here, so this name lands on Book2's Sheet1, the sheet the links below point
  // into.
  Call(xlcDefineName, {T("__sm_DR_1a"), Ref(*book2->SheetAt(0), "A1:B3"), M(), M(), B(false), M(), B(true)});
  Call(xlcActivate, {T("Book1")});
  Define("__sm_EV_0", T("='[Book2]Sheet1'!__sm_DR_1a"));
  // __sm_QV_0 is defined before the name it refers to, so a definition may name a name that does
  // not exist yet.
  Define("__sm_QV_0", T("=Sheet1!__sm_ZV_0"));  // the sheet itself, renamed on the move
  Define("__sm_ZV_0", Col({N(1), N(2)}));
  sheet().CellAt(0, 0).formula = "=Sheet2!A1+[Book2]Sheet1!B2";
  // Position 2 places the moved sheet at index 1 in Book2.
  Call(xlcWorkbookMove, {T("Sheet1"), T("Book2"), N(2)});
  Sheet* moved = book2->SheetAt(1);
  ASSERT_EQ(moved->name(), "Sheet1 (2)");
  EXPECT_EQ(moved->FindName("__sm_EV_0")->formula, "=Sheet1!__sm_DR_1a");
  EXPECT_EQ(moved->FindName("__sm_QV_0")->formula, "='Sheet1 (2)'!__sm_ZV_0");
  // After the move, Sheet2 lies in another workbook and gains [Book1], while Book2's Sheet1 is now
  // local and drops its book part.
  EXPECT_EQ(moved->FindCell(0, 0)->formula, "=[Book1]Sheet2!A1+Sheet1!B2");
  Call(xlcActivate, {T("Book2")});
  EXPECT_EQ(Call(xlfEvaluate, {T("'[Book2]Sheet1 (2)'!__sm_EV_0")}), Ref(*book2->SheetAt(0), "A1:B3"));
  EXPECT_EQ(Call(xlfEvaluate, {T("'[Book2]Sheet1 (2)'!__sm_QV_0")}), Col({N(1), N(2)}));
}

// Where a name of the range A2:B5 on Sheet1 goes when cells move.
TEST_F(NamesTest, ReferencesInNamesFollowInsertAndDelete) {
  // A shift of 2 moves rows and 1 moves columns. For example, inserting the two rows A3:B4 inside
  // A2:B5 pushes B5 down to B7. Deleting A1:B1 moves the range up one row to A1:B4.
  const struct {
    const char* what;
    int function;
    const char* selection;
    int shift;
    const char* definition;
  } cases[] = {
      {"rows inserted inside grow it", xlcInsert, "A3:B4", 2, "=Sheet1!$A$2:$B$7"},
      {"rows inserted above move it", xlcInsert, "A1:B1", 2, "=Sheet1!$A$3:$B$6"},
      {"rows inserted below leave it", xlcInsert, "A6:B6", 2, "=Sheet1!$A$2:$B$5"},
      {"cells right of it inserted leave it", xlcInsert, "C1:C10", 1, "=Sheet1!$A$2:$B$5"},
      {"a column inserted inside grows it", xlcInsert, "B2:B5", 1, "=Sheet1!$A$2:$C$5"},
      {"rows deleted inside shrink it", xlcEditDelete, "A3:B4", 2, "=Sheet1!$A$2:$B$3"},
      {"rows deleted above move it", xlcEditDelete, "A1:B1", 2, "=Sheet1!$A$1:$B$4"},
      {"its cells deleted make it #REF!", xlcEditDelete, "A1:B8", 2, "=#REF!"},
      {"its columns deleted make it #REF!", xlcEditDelete, "A1:B20", 1, "=#REF!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Start runs before every case, so each case defines "data" afresh on A2:B5.
    Start();
    Define("data", Ref(sheet(), "A2:B5"));
    sheet().SetValue(1, 0, T("head"));
    Select(sheet(), c.selection);
    EXPECT_EQ(Call(c.function, {N(c.shift)}), B(true));
    EXPECT_EQ(Call(xlfGetName, {T("data")}), T(c.definition));
    Value evaluated = Call(xlfEvaluate, {T("data")});
    // Only the cases that reach #REF! also check what EVALUATE returns.
    if (std::string(c.definition) == "=#REF!") {
      EXPECT_EQ(evaluated, E(xlerrRef));
    }
  }
}

TEST_F(NamesTest, CellsAndFormulasMoveWithInsertAndDelete) {
  Fill(sheet(), "A1", {{N(1)}, {N(2)}, {N(3)}});
  // The cells at (0, 2) and (0, 3) are C1 and D1. Inserting one cell at A2 pushes A2:A3 down one
  // row, so SUM(A1:A3) grows to A1:A4 and each A2 or A3 reference moves down by one.
  sheet().CellAt(0, 2).formula = "=SUM(A1:A3)+A3";
  sheet().CellAt(0, 3).formula = "=Sheet1!A2";
  sheet(1).CellAt(0, 0).formula = "=Sheet1!A3";
  Select(sheet(), "A2");
  Call(xlcInsert, {N(2)});
  EXPECT_EQ(sheet().ValueAt(2, 0), N(2));
  EXPECT_EQ(sheet().ValueAt(1, 0), Value());
  EXPECT_EQ(sheet().FindCell(0, 2)->formula, "=SUM(A1:A4)+A4");
  EXPECT_EQ(sheet().FindCell(0, 3)->formula, "=Sheet1!A3");
  EXPECT_EQ(sheet(1).FindCell(0, 0)->formula, "=Sheet1!A4");
  Select(sheet(), "A3");
  // Deleting A3, which holds 2, turns D1's reference to that cell into #REF!. Sheet2's reference
  // moves from A4 back up to A3, which holds 3.
  Call(xlcEditDelete, {N(2)});
  EXPECT_EQ(sheet().FindCell(0, 3)->formula, "=Sheet1!#REF!");
  EXPECT_EQ(sheet().ValueAt(0, 3), E(xlerrRef));
  EXPECT_EQ(sheet(1).ValueAt(0, 0), N(3));
  // Cells with content are never pushed off the sheet.
  sheet().SetValue(host().LastRow(), 0, N(1));
  Select(sheet(), "A1");
  EXPECT_EQ(ReturnCode(xlcInsert, {N(2)}), xlretFailed);
  EXPECT_EQ(sheet().ValueAt(0, 0), N(1));
}

}  // namespace
}  // namespace simexcel::core_testing
