// What the user types into the variable dialog's category table and name field is kept
// or refused with a message, never changed or lost: a refused category keeps its editor
// open for a correction however the cell is left, the table lists the categories of a
// column that is categorical already, and a name is refused when another variable of
// the dataset has it or when it is blank.
#include <string>
#include <vector>

#include "data/categories.h"
#include "data/value.h"
#include "ui/dialog_variable.h"
#include "ui_dialog_support.h"

namespace ui_test {
namespace {

using Strings = std::vector<std::string>;

class VariableEntryTest : public DialogDataTest {
 protected:
  // Rating (numbers) and Level (texts) at B2.
  void SetUp() override {
    DialogDataTest::SetUp();
    Fill(1, 1, {{"Rating", "Level"}, {"1", "low"}, {"2", "mid"}, {"3", "high"}, {"2", "low"}});
    source = Find(2, 1);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->GetSourceCount(), 2);
  }
  void TearDown() override {
    source = nullptr;
    DialogDataTest::TearDown();
  }
  VariableSource* Rating() const { return source->GetSourceAt(0); }
  VariableSource* Level() const { return source->GetSourceAt(1); }
  // The middle of a cell of the category table, in the list's client coordinates.
  static POINT CellMiddle(ControlEditList& list, int32_t visible, int32_t column) {
    RECT cell;
    list.CellRect(cell, visible, column);
    return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }

  CRefPtr<DatasetSourceExcel> source;
};

// A value or label that another category has is refused once, with the editor kept open
// on the typed text and given the focus, whichever way the user leaves the cell.
TEST_F(VariableEntryTest, ARefusedCategoryKeepsItsEditorOpenWhicheverWayTheCellIsLeft) {
  struct Case {
    const char* name;
    int32_t column;     // 0 the value, 1 the label
    const char* typed;  // what another category has
    void (*leave)(qvwin::UserTurn&, ControlEditList&);
  } const cases[] = {
      {"Down", 0, "1", [](qvwin::UserTurn& turn, ControlEditList&) { turn.Press(VK_DOWN); }},
      {"Tab", 0, "3", [](qvwin::UserTurn& turn, ControlEditList&) { turn.Press(VK_TAB); }},
      {"Enter on a label", 1, "3", [](qvwin::UserTurn& turn, ControlEditList&) { turn.Press(VK_RETURN); }},
      {"focus away, back, Down", 0, "1",
       [](qvwin::UserTurn& turn, ControlEditList&) {
         turn.SetFocus(1013);
         turn.SetFocus(1084);
         turn.Press(VK_DOWN);
       }},
      {"focus away, back, Tab on a label", 1, "1",
       [](qvwin::UserTurn& turn, ControlEditList&) {
         turn.SetFocus(1013);
         turn.SetFocus(1084);
         turn.Press(VK_TAB);
       }},
      {"a click on another cell", 0, "3",
       [](qvwin::UserTurn& turn, ControlEditList& list) {
         const POINT p = CellMiddle(list, 2, 1);
         turn.ClickAt(1084, p.x, p.y);
       }},
      {"OK", 0, "1", [](qvwin::UserTurn& turn, ControlEditList&) { turn.Click(IDOK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvwin::ClearMessageBoxes();
    DialogVariable dialog;
    std::string kept;
    bool editorFocused = false, stillOpen = false;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
          turn.Click(1105);  // ordinal: categories 1, 2 and 3 from the cells
          ControlEditList& list = dialog.GetEditList();
          ASSERT_EQ(list.RowCount(), 4);
          list.SetCaretCell(1, c.column);  // category 2
          turn.Type(1084, c.typed);
          c.leave(turn, list);
        })
        .Answer(IDOK)  // the one message
        .Then([&](qvwin::UserTurn& turn) {
          stillOpen = turn.IsVisible(IDOK);
          ControlEditList& list = dialog.GetEditList();
          if (list.Editor() != nullptr) {
            kept = list.Editor()->GetWindowText();
            editorFocused = turn.Focus() == list.Editor()->m_hWnd;
          }
          turn.Press(VK_ESCAPE);  // the edit is dropped
          turn.Click(IDCANCEL);
        });
    qvwin::SetUserScript(user.Script());
    EXPECT_FALSE(dialog.Run(Rating()));
    const auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].helpId, 8196u);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, c.typed);
    EXPECT_TRUE(editorFocused);
    EXPECT_EQ(user.Remaining(), 0u);
    EXPECT_TRUE(NamesStarting("__sm_").empty());
    EXPECT_EQ(Rating()->GetType(), TypeNominal);  // as the table's first showing left it
    EXPECT_EQ(CategoryTexts(Rating()->GetCategories()), (Strings{"1|1", "2|2", "3|3"}));
  }
}

// A column that is categorical already (set up earlier, or read from a workbook's records)
// lists the categories of its cells, and the ordinal scale without values is refused.
TEST_F(VariableEntryTest, TheTableListsTheCategoriesOfAColumnCategoricalAlready) {
  qvwin::ScriptedUser first;
  first.Click(1104).Click(IDOK);  // Level made nominal and stored
  qvwin::SetUserScript(first.Script());
  DialogVariable setUp;
  ASSERT_TRUE(setUp.Run(Level()));
  ASSERT_FALSE(NamesStarting("__sm_V").empty());

  source = Find(2, 1);  // the next command finds the dataset again
  ASSERT_TRUE(source);
  ASSERT_EQ(Level()->GetType(), TypeNominal);
  DialogVariable again;
  Strings listed;
  bool stillOpen = false;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        ControlEditList& list = again.GetEditList();
        for (int32_t row = 0; row < list.RowCount(); ++row) {
          CStr label;
          again.GetCategoryList().GetItemText(row, 1, label);
          listed.push_back(label.c_str());
        }
        turn.Click(1105);
        turn.Click(IDOK);
      })
      .Answer(IDOK)
      .Then([&](qvwin::UserTurn& turn) {
        stillOpen = turn.IsVisible(IDOK);
        turn.Click(IDCANCEL);
      });
  qvwin::SetUserScript(user.Script());
  EXPECT_FALSE(again.Run(Level()));
  EXPECT_EQ(listed, (Strings{"high", "low", "mid", ""}));  // and the row for a new one
  const auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "All categories must have or be assigned ordinal values.");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Level()->GetType(), TypeNominal);
}

// Text cells find their category by its label, so a label the cells hold is refused with
// a word (the cells would otherwise become missing values or a new category); a label of
// a category found by its value, and a label left as it was, are taken.
TEST_F(VariableEntryTest, ALabelThatTextCellsHoldIsKeptAndSaysWhy) {
  struct Case {
    const char* name;
    bool texts;         // Level (texts), else Rating (numbers)
    int32_t visible;    // the category's row
    const char* typed;  // the new label
    size_t messages;
    Strings categories;  // after OK
  } const cases[] = {
      {"a text's category relabelled", true, 1, "poor", 1, {"high|", "low|", "mid|"}},
      {"a text's label typed again", true, 1, "low", 0, {"high|", "low|", "mid|"}},
      {"a number's category relabelled", false, 0, "one", 0, {"one|1", "2|2", "3|3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvwin::ClearMessageBoxes();
    VariableSource* variable = c.texts ? Level() : Rating();
    DialogVariable dialog;
    std::string kept;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
      turn.Click(1104);  // nominal
      ControlEditList& list = dialog.GetEditList();
      list.SetCaretCell(c.visible, 1);
      turn.Type(1084, std::string(c.typed) + "\t");
      if (c.messages == 0) return;
      if (list.Editor() != nullptr) kept = list.Editor()->GetWindowText();
      turn.Press(VK_ESCAPE);
    });
    if (c.messages != 0) user.Answer(IDOK).Then([](qvwin::UserTurn&) {});
    user.Click(IDOK);
    qvwin::SetUserScript(user.Script());
    ASSERT_TRUE(dialog.Run(variable));
    const auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.messages);
    if (c.messages != 0) {
      EXPECT_EQ(boxes[0].text,
                "The label of category ''low'' is read from the variable's cells and cannot be changed here.  To "
                "rename the category, change the cells that hold it.");
      EXPECT_EQ(kept, c.typed);
    }
    EXPECT_EQ(CategoryTexts(variable->GetCategories()), c.categories);
  }
}

// A category's value is a whole, non-negative number: a point or a minus sign typed into
// it beeps, so that 1.5 showing as 15 is not taken for what was typed.
TEST_F(VariableEntryTest, APointOrMinusTypedIntoAValueBeeps) {
  struct Case {
    const char* typed;
    const char* shown;
    size_t beeps;
  } const cases[] = {{"1.5", "15", 1}, {"-1", "1", 1}, {"12", "12", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    qvwin::ClearBeeps();
    DialogVariable dialog;
    std::string shown;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
          turn.Click(1105);
          ControlEditList& list = dialog.GetEditList();
          list.SetCaretCell(3, 0);  // the row for a new category
          turn.Type(1084, c.typed);
          if (list.Editor() != nullptr) shown = list.Editor()->GetWindowText();
          turn.Press(VK_ESCAPE);
        })
        .Click(IDCANCEL);
    qvwin::SetUserScript(user.Script());
    EXPECT_FALSE(dialog.Run(Rating()));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(qvwin::Beeps().size(), c.beeps);
  }
}

// A name is refused when it is blank or another variable of the dataset has it (case
// aside): the message, the dialog kept open, nothing renamed.
TEST_F(VariableEntryTest, ABlankOrTakenNameIsRefusedAndNothingRenamed) {
  struct Case {
    const char* typed;
    const char* message;  // "" when the name is taken
  } const cases[] = {
      {"\b", "A variable name is required."},  // the name cleared
      {"   ", "A variable name is required."},
      {"Level", "The dataset already has a variable named 'Level'.  Choose another name."},
      {"LEVEL", "The dataset already has a variable named 'LEVEL'.  Choose another name."},
      {"Score", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    qvwin::ClearMessageBoxes();
    const bool refused = *c.message != '\0';
    bool stillOpen = false;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
      turn.Type(1013, c.typed);
      turn.Click(IDOK);
    });
    if (refused) {
      user.Answer(IDOK).Then([&](qvwin::UserTurn& turn) {
        stillOpen = turn.IsVisible(IDOK);
        turn.Click(IDCANCEL);
      });
    }
    qvwin::SetUserScript(user.Script());
    DialogVariable dialog;
    EXPECT_EQ(dialog.Run(Rating()), !refused);
    const auto boxes = qvwin::MessageBoxes();
    EXPECT_EQ(boxes.size(), refused ? 1u : 0u);
    if (boxes.size() != (refused ? 1u : 0u)) continue;
    if (!refused) {
      EXPECT_EQ(sheet->ValueAt(1, 1).str(), "Score");
      EXPECT_EQ(Rating()->GetName(), CStr("Score"));
      continue;
    }
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(sheet->ValueAt(1, 1).str(), "Rating");
    EXPECT_EQ(Rating()->GetName(), CStr("Rating"));
    EXPECT_TRUE(NamesStarting("__sm_").empty());
  }
}

// The labels the table lists, the row for a new category included.
Strings ListedLabels(DialogVariable& dialog) {
  Strings listed;
  for (int32_t row = 0; row < dialog.GetEditList().RowCount(); ++row) {
    CStr label;
    dialog.GetCategoryList().GetItemText(row, 1, label);
    listed.push_back(label.c_str());
  }
  return listed;
}

// A label may begin with any Windows-1252 letter: typing starts the edit with it.
TEST_F(VariableEntryTest, ALabelTypedWithAnAccentedCapitalKeepsIt) {
  DialogVariable dialog;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        turn.Click(1104);
        dialog.GetEditList().SetCaretCell(3, 1);  // the row for a new category
        turn.Type(1084, "\xC9lev\xE9\n");
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  ASSERT_TRUE(dialog.Run(Level()));
  EXPECT_EQ(CategoryTexts(Level()->GetCategories()), (Strings{"high|", "low|", "mid|", "\xC9lev\xE9|"}));
}

// Passing through a value cell (F2, then Tab) keeps a value the whole-number editor
// cannot show: 2.5 is neither rounded nor taken for the category 2.
TEST_F(VariableEntryTest, AValueCellPassedThroughKeepsItsValue) {
  struct Case {
    std::vector<std::string> doses;
    int32_t visible;  // the row of the fractional value
    Strings categories;
  } const cases[] = {
      {{"2.5", "2", "1"}, 2, {"1|1", "2|2", "2.5|2.5"}},
      {{"3.5", "1"}, 1, {"1|1", "3.5|3.5"}},
  };
  int32_t column = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doses[0]);
    qvwin::ClearMessageBoxes();
    std::vector<std::vector<std::string>> rows = {{"Dose"}};
    for (const std::string& dose : c.doses) rows.push_back({dose});
    column += 2;  // a dataset of its own
    Fill(10, column, rows);
    CRefPtr<DatasetSourceExcel> doses = Find(11, column);
    ASSERT_TRUE(doses);
    DialogVariable dialog;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
          turn.Click(1105);
          turn.SetFocus(1084);
          dialog.GetEditList().SetCaretCell(c.visible, 0);
          turn.Press(VK_F2);
          turn.Press(VK_TAB);
          turn.Press(VK_ESCAPE);
        })
        .Click(IDOK);
    qvwin::SetUserScript(user.Script());
    ASSERT_TRUE(dialog.Run(doses->GetSourceAt(0)));
    EXPECT_TRUE(qvwin::MessageBoxes().empty());
    EXPECT_EQ(doses->GetSourceAt(0)->GetType(), TypeOrdinal);
    EXPECT_EQ(CategoryTexts(doses->GetSourceAt(0)->GetCategories()), c.categories);
  }
}

// A text column with more than 256 categories is refused the categorical scales with
// message 100 and stays a text column: OK does not make it continuous.
TEST_F(VariableEntryTest, ATextColumnWithTooManyCategoriesStaysText) {
  std::vector<std::vector<std::string>> rows = {{"Code"}};
  for (int i = 0; i < 300; ++i) rows.push_back({"k" + std::to_string(i)});
  Fill(10, 1, rows);
  CRefPtr<DatasetSourceExcel> codes = Find(11, 1);
  ASSERT_TRUE(codes);
  VariableSource* code = codes->GetSourceAt(0);
  ASSERT_EQ(code->GetType(), TypeString);
  bool informationTicked = false;
  qvwin::ScriptedUser user;
  user.Click(1104).Answer(IDOK).Then([&](qvwin::UserTurn& turn) {
    informationTicked = turn.IsChecked(1107);
    turn.Click(IDOK);
  });
  qvwin::SetUserScript(user.Script());
  DialogVariable dialog;
  ASSERT_TRUE(dialog.Run(code));
  const auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 41), "Too many categories in variable Code.  Ma");
  EXPECT_TRUE(informationTicked);
  EXPECT_EQ(code->GetType(), TypeString);
}

// The levels of a repeated-measures group share their categories: the table lists the
// labels of every level, so a label found in another level only is kept.
TEST_F(VariableEntryTest, ALevelOfARepeatedGroupListsTheLabelsOfEveryLevel) {
  Fill(10, 1, {{"Visit", ""}, {"First", "Second"}, {"a", "b"}, {"c", "a"}}, 1, 1);
  CRefPtr<DatasetSourceExcel> visits = Find(12, 1);
  ASSERT_TRUE(visits);
  VariableSource* first = nullptr;
  VariableSource* second = nullptr;
  for (int32_t i = 0; i < visits->GetSourceCount(); ++i) {
    if (visits->GetSourceAt(i)->GetName() == "Visit - First") first = visits->GetSourceAt(i);
    if (visits->GetSourceAt(i)->GetName() == "Visit - Second") second = visits->GetSourceAt(i);
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  DialogVariable dialog;
  Strings listed;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        turn.Click(1104);
        listed = ListedLabels(dialog);
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  ASSERT_TRUE(dialog.Run(first));
  EXPECT_EQ(listed, (Strings{"a", "b", "c", ""}));
  EXPECT_EQ(CategoryTexts(second->GetCategories()), (Strings{"a|", "b|", "c|"}));
}

}  // namespace
}  // namespace ui_test
