// The variable properties dialog driven by the scripted user on a list dataset found on
// the simulated sheet: counts refused, the category table shown for the categorical
// scales, "Format..." keeping what was typed, categories added in place (a duplicate
// refused with its message, the editor kept), the ordinal check, Cancel writing nothing.
#include <string>
#include <vector>

#include "data/categories.h"
#include "data/value.h"
#include "foundation/stdexception.h"
#include "ui/dialog_variable.h"
#include "ui_dialog_support.h"

// Windows' GetMessage macro would rename the exception's member here.
#undef GetMessage

namespace ui_test {
namespace {

using Strings = std::vector<std::string>;

class VariableDialogTest : public DialogDataTest {
 protected:
  // Group (texts) and Score (numbers) at B2: rows 1-4, columns 1-2.
  void SetUp() override {
    DialogDataTest::SetUp();
    Fill(1, 1, {{"Group", "Score"}, {"a", "1"}, {"b", "2"}, {"a", "3"}});
    source = Find(2, 1);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->GetSourceCount(), 2);
  }
  void TearDown() override {
    source = nullptr;
    DialogDataTest::TearDown();
  }
  VariableSource* Group() const { return source->GetSourceAt(0); }
  VariableSource* Score() const { return source->GetSourceAt(1); }
  static int WindowHeight(qvwin::UserTurn& turn) {
    RECT rect;
    ::GetWindowRect(turn.Window(), &rect);
    return rect.bottom - rect.top;
  }
  static int Top(qvwin::UserTurn& turn, int id) {
    RECT rect;
    ::GetWindowRect(turn.Item(id), &rect);
    POINT corner{rect.left, rect.top};
    ::ScreenToClient(turn.Window(), &corner);
    return corner.y;
  }

  CRefPtr<DatasetSourceExcel> source;
};

TEST_F(VariableDialogTest, CountsOfAContingencyTableAreRefusedBeforeAnyDialog) {
  Fill(7, 1, {{"Count by Answer", ""}, {"Yes", "No"}, {"12", "30"}}, 1, 1);
  CRefPtr<DatasetSourceExcel> table = Find(9, 1);
  ASSERT_TRUE(table);
  const XlRef range(table->GetCurrentRange(), 0, 0, 0, 0);
  table->ReadLayout(range, 1, Dataset::LayoutIndependent, 0, 2, false, true);
  VariableSource* counts = table->GetSourceAt(0);
  ASSERT_EQ(counts->GetType(), TypeLong);
  bool turns = false;
  qvwin::SetUserScript([&](qvwin::UserTurn&) { return turns = true; });
  std::string message;
  try {
    DialogVariable dialog;
    dialog.Run(counts);
  } catch (CStdException* e) {
    message = e->GetMessage().c_str();
    e->Delete();
  }
  EXPECT_EQ(message,
            "Variable properties cannot be changed.  Dataset contains counts summarised in a contingency table (see "
            "Dataset properties).");
  EXPECT_FALSE(turns);
}

TEST_F(VariableDialogTest, FormatReturnsToTheDialogWithWhatWasTypedAndChosen) {
  struct Look {
    int height, okTop;
    bool list;
    bool operator==(const Look&) const = default;
  };
  std::vector<Look> looks;
  Strings selected;
  std::string shownAgain;
  bool ordinalAgain = false;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        selected = Selection();
        EXPECT_EQ(turn.Text(1013), "Score");
        EXPECT_TRUE(turn.IsChecked(1106));
        looks.push_back({WindowHeight(turn), Top(turn, IDOK), turn.IsVisible(1084)});
        turn.Click(1105);  // ordinal: the category table
        looks.push_back({WindowHeight(turn), Top(turn, IDOK), turn.IsVisible(1084)});
        turn.Type(1013, "Score (points)");
        turn.Click(1000);
      })
      .Then([&](qvwin::UserTurn& turn) {
        shownAgain = turn.Text(1013);
        ordinalAgain = turn.IsChecked(1105);
        looks.push_back({WindowHeight(turn), Top(turn, IDOK), turn.IsVisible(1084)});
        turn.Click(1106);  // back to continuous
        looks.push_back({WindowHeight(turn), Top(turn, IDOK), turn.IsVisible(1084)});
        turn.Click(IDCANCEL);
      });
  qvwin::SetUserScript(user.Script());
  DialogVariable dialog;
  EXPECT_FALSE(dialog.Run(Score()));

  EXPECT_EQ(selected, (Strings{"2:2-4:2"}));  // the variable's cells
  EXPECT_EQ(CountCalls("FORMAT.NUMBER"), 1);
  EXPECT_EQ(shownAgain, "Score (points)");
  EXPECT_TRUE(ordinalAgain);
  const Look small{187, 130, false};
  const Look large{348, 291, true};
  EXPECT_EQ(looks, (std::vector<Look>{small, large, large, small}));
  // Cancel: nothing written into the workbook, the name kept.
  EXPECT_TRUE(NamesStarting("__sm_").empty());
  EXPECT_EQ(Score()->GetName(), "Score");
}

TEST_F(VariableDialogTest, CategoriesAddedInPlaceAndTheOrdinalScaleDemandsValues) {
  DialogVariable dialog;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        turn.Click(1104);  // nominal
        ASSERT_TRUE(turn.IsVisible(1084));
        ControlEditList& list = dialog.GetEditList();
        EXPECT_EQ(list.RowCount(), 3);  // a, b and the new row
        list.SetCaretCell(2, 1);
        turn.Type(1084, "a\n");  // a label already there: refused, the editor stays
        ASSERT_NE(list.Editor(), nullptr);
        EXPECT_EQ(list.Editor()->GetWindowText(), "a");
        ::SendMessageA(list.Editor()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_EQ(list.RowCount(), 3);
        list.SetCaretCell(2, 1);
        turn.Type(1084, "c\n");  // a label in the new row
        list.SetCaretCell(3, 0);
        turn.Type(1084, "7\n");  // a value in the new row
        EXPECT_EQ(list.RowCount(), 5);
        turn.Click(1105);  // ordinal, though only one category has a value
        turn.Click(IDOK);
      })
      .Answer(IDOK)  // the refused label
      .Answer(IDOK)  // the ordinal scale
      .Then([&](qvwin::UserTurn& turn) {
        EXPECT_TRUE(turn.IsVisible(IDOK));  // still open
        turn.Click(1104);
        turn.Click(IDOK);
      });
  qvwin::SetUserScript(user.Script());
  ASSERT_TRUE(dialog.Run(Group()));

  const auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].helpId, 8196u);
  EXPECT_EQ(boxes[1].text, "All categories must have or be assigned ordinal values.");
  EXPECT_EQ(Group()->GetType(), TypeNominal);
  EXPECT_EQ(CategoryTexts(Group()->GetCategories()), (Strings{"a|", "b|", "c|", "|7"}));
  EXPECT_FALSE(NamesStarting("__sm_V").empty());
}

// A name typed for a column named by its own header cell goes into that cell, where every
// later reading takes it from; a name made of several cells (a level of a repeated-measures
// group) has nowhere to be kept, and its field is disabled.
TEST_F(VariableDialogTest, ARenameIsWrittenIntoTheHeaderCellThatNamesTheColumn) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& turn) {
        EXPECT_TRUE(turn.IsEnabled(1013));
        turn.Type(1013, "Points");
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  DialogVariable rename;
  ASSERT_TRUE(rename.Run(Score()));
  EXPECT_EQ(sheet->ValueAt(1, 2).str(), "Points");
  CRefPtr<DatasetSourceExcel> again = Find(2, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetSourceAt(1)->GetName(), CStr("Points"));

  Fill(7, 1, {{"Visit", ""}, {"First", "Second"}, {"1", "2"}, {"3", "4"}}, 1, 1);
  CRefPtr<DatasetSourceExcel> visits = Find(9, 1);
  ASSERT_TRUE(visits);
  VariableSource* first = nullptr;
  for (int32_t i = 0; i < visits->GetSourceCount(); ++i)
    if (visits->GetSourceAt(i)->GetName() == "Visit - First") first = visits->GetSourceAt(i);
  ASSERT_NE(first, nullptr);
  bool enabled = true;
  qvwin::ScriptedUser level;
  level.Then([&](qvwin::UserTurn& turn) { enabled = turn.IsEnabled(1013); }).Click(IDOK);
  qvwin::SetUserScript(level.Script());
  DialogVariable keep;
  ASSERT_TRUE(keep.Run(first));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(sheet->ValueAt(7, 1).str(), "Visit");
  EXPECT_EQ(sheet->ValueAt(8, 1).str(), "First");
}

}  // namespace
}  // namespace ui_test
