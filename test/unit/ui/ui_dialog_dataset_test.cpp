// The dataset properties dialog driven by the scripted user on datasets found on the
// simulated sheet: the controls each layout shows, the cells it selects as labels, help,
// Cancel, OK with its new reading, name and record, the factor field and Reset.
#include <string>
#include <vector>

#include "foundation/stdexception.h"
#include "ui/dialog_dataset.h"
#include "ui_dialog_support.h"

namespace ui_test {
namespace {

using Strings = std::vector<std::string>;

class DatasetDialogTest : public DialogDataTest {
 protected:
  // Height and Weight under one bold header row at B2 (rows 1-4, columns 1-2).
  CRefPtr<DatasetSourceExcel> ListDataset() {
    Fill(1, 1, {{"Height", "Weight"}, {"1.7", "70"}, {"1.8", "80"}, {"1.6", "65"}});
    return Find(2, 1);
  }
  // Every name of "Data" with what it holds, in order.
  Strings Records() const {
    Strings out;
    for (const simexcel::NameDef& name : sheet->names())
      out.push_back(name.name + " " + std::to_string(name.kind) + " " + name.value.DebugText() + " " + name.formula);
    return out;
  }
  // Weight by Diet: the group labels in italics on the second header row.
  CRefPtr<DatasetSourceExcel> GroupsDataset() {
    Fill(1, 1,
         {{"Weight by Diet", "", ""}, {"Low", "Medium", "High"}, {"12.5", "13", "15"}, {"11.75", "14.5", "16.25"}}, 1,
         1);
    return Find(3, 1);
  }
};

struct Shown {
  bool repeats, factors, spin, factorsText, identifierEnabled;
  bool operator==(const Shown&) const = default;
};

Shown Look(qvwin::UserTurn& turn) {
  return {turn.IsVisible(1114), turn.IsVisible(1115), turn.IsVisible(1116), turn.IsVisible(1117),
          turn.IsEnabled(1108)};
}

TEST_F(DatasetDialogTest, ChoosingALayoutShowsItsControlsAndSelectsItsLabelCells) {
  CRefPtr<DatasetSourceExcel> source = ListDataset();
  ASSERT_TRUE(source);
  Dataset* before = source->GetDataset();
  std::vector<Shown> shown;
  std::vector<Strings> selected;
  std::string factorText;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        EXPECT_EQ(turn.Text(1013), "Dataset 1");
        EXPECT_EQ(turn.Text(20), "List");
        EXPECT_TRUE(turn.IsChecked(1077));
        shown.push_back(Look(turn));
        selected.push_back(Selection());
        EXPECT_TRUE(turn.Choose(20, 2));  // contingency table
        shown.push_back(Look(turn));
        selected.push_back(Selection());
        factorText = turn.Text(1115);
        EXPECT_TRUE(turn.Choose(20, 0));
        shown.push_back(Look(turn));
      })
      .Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  DialogDataset dialog;
  EXPECT_FALSE(dialog.Run(before));

  const Shown list{true, false, false, false, true};
  const Shown table{false, true, true, true, false};
  EXPECT_EQ(shown, (std::vector<Shown>{list, table, list}));
  EXPECT_EQ(factorText, "1");
  // One header row for a list; two for a table with one factor, and no label column.
  EXPECT_EQ(selected, (std::vector<Strings>{{"1:1-1:2"}, {"1:1-2:2"}}));
  // Cancel: the same dataset, no record.
  EXPECT_EQ(source->GetDataset(), before);
  EXPECT_EQ(source->GetDataset()->GetLayoutCode(), Dataset::LayoutList);
  EXPECT_TRUE(NamesStarting("__sm_").empty());
}

TEST_F(DatasetDialogTest, F1AsksWinHelpForTheControlAndAFailureSaysSo) {
  CRefPtr<DatasetSourceExcel> source = ListDataset();
  ASSERT_TRUE(source);
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "help fails" : "help opens");
    qvwin::ClearSystemRecords();
    qvwin::ClearMessageBoxes();
    qvwin::SetWinHelpFails(fails);
    qvwin::ScriptedUser user;
    user.Then([](qvwin::UserTurn& turn) {
      turn.SetFocus(1077);
      turn.Press(VK_F1);
    });
    if (fails) user.Answer(IDOK);
    user.Click(IDCANCEL);
    qvwin::SetUserScript(user.Script());
    DialogDataset dialog;
    EXPECT_FALSE(dialog.Run(source->GetDataset()));
    const auto calls = qvwin::WinHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, static_cast<uint32_t>(HELP_WM_HELP));
    EXPECT_EQ(calls[0].ids, (std::vector<std::pair<uint32_t, uint32_t>>{{1077, 1077}}));
    const auto boxes = qvwin::MessageBoxes();
    if (fails) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Unable to open the help file.");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  qvwin::SetWinHelpFails(false);
}

TEST_F(DatasetDialogTest, OkReadsTheRangeAgainRenamesRecordsAndFormats) {
  // Excel 7: AutoFormat centres the spanning label without unmerging through automation.
  RestartExcel(7);
  CRefPtr<DatasetSourceExcel> source = GroupsDataset();
  ASSERT_TRUE(source);
  ASSERT_EQ(source->GetDataset()->GetLayoutCode(), Dataset::LayoutIndependent);
  const simexcel::CellFormat header = sheet->CellAt(1, 1).format;
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& turn) {
        EXPECT_EQ(turn.Text(20), "Independent groups");
        EXPECT_FALSE(turn.IsVisible(1114));
        EXPECT_TRUE(turn.Type(1013, "Diets"));
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  DialogDataset dialog;
  Dataset* old = source->GetDataset();
  ASSERT_TRUE(dialog.Run(old));
  Dataset* read = dialog.GetDataset();
  EXPECT_NE(read, nullptr);
  EXPECT_EQ(read, source->GetDataset());
  EXPECT_EQ(read->GetName(), "Diets");
  EXPECT_EQ(read->GetLayoutCode(), Dataset::LayoutIndependent);
  EXPECT_EQ(NamesStarting("__sm_DR").size(), 1u);
  EXPECT_FALSE(sheet->CellAt(1, 1).format == header);  // AutoFormat ran

  // Found again through its record, the name stays; an emptied name becomes a number.
  CRefPtr<DatasetSourceExcel> again = Find(3, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetDataset()->GetName(), "Diets");
  qvwin::ScriptedUser second;
  second
      .Then([](qvwin::UserTurn& turn) {
        EXPECT_EQ(turn.Text(1013), "Diets");
        turn.Type(1013, "\b");
        turn.Tick(1077, false);
      })
      .Click(IDOK);
  qvwin::SetUserScript(second.Script());
  DialogDataset rename;
  ASSERT_TRUE(rename.Run(again->GetDataset()));
  EXPECT_EQ(rename.GetDataset()->GetName(), "Dataset 1");
  EXPECT_NE(rename.GetDataset()->GetNameFlags() & Dataset::NameNumbered, 0u);
  EXPECT_EQ(NamesStarting("__sm_DR").size(), 1u);
}

// The field takes one digit; a number outside 1-2 is shown as the nearest one it stands
// for, and two factors mean a label column.
TEST_F(DatasetDialogTest, FactorFieldShowsTheCountOfOneOrTwoItReads) {
  CRefPtr<DatasetSourceExcel> source = GroupsDataset();
  ASSERT_TRUE(source);
  struct Step {
    const char* typed;
    const char* shown;
    Strings selected;
  } const steps[] = {
      {"x5", "2", {"1:1-2:3", "1:1-4:1"}},  // a letter is refused; 5 reads as two: the first column too
      {"1", "1", {"1:1-2:3"}},
      {"0", "1", {"1:1-2:3"}},
      {"2", "2", {"1:1-2:3", "1:1-4:1"}},
      {"\b", "1", {"1:1-2:3"}},  // emptied
  };
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        for (const Step& step : steps) {
          SCOPED_TRACE(step.typed);
          turn.Type(1115, step.typed);
          turn.SetFocus(1077);  // the field loses the focus
          EXPECT_EQ(turn.Text(1115), step.shown);
          EXPECT_EQ(Selection(), step.selected);
        }
      })
      .Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  DialogDataset dialog;
  EXPECT_FALSE(dialog.Run(source->GetDataset()));
}

// The dialog proposes the header rows that were read, and OK on it unchanged reads the
// dataset as it was: a repeated-measures group under two header rows, and a list whose
// names repeat under one.
TEST_F(DatasetDialogTest, OkUnchangedKeepsTheHeaderRowsThatWereRead) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> cells;
    int italicRows;
    bool repeats;
  } const cases[] = {
      {"Visit over First and Second",
       {{"Case", "Visit", ""}, {"", "First", "Second"}, {"1", "5", "6"}, {"2", "7", "8"}},
       1,
       true},
      {"two columns named Visit", {{"Case", "Visit", "Visit"}, {"1", "5", "6"}, {"2", "7", "8"}}, 0, false},
  };
  auto read = [](DatasetSourceExcel* source) {
    Strings names;
    Dataset* dataset = source->GetDataset();
    for (int32_t i = 0; i < dataset->GetVariables().GetSize(); ++i)
      names.push_back(dataset->GetVariables().GetAt(i)->GetSource()->GetName().c_str());
    names.push_back("rows " + std::to_string(source->GetDataBody().GetArea(0).GetRowCount()));
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartExcel(8);
    Fill(1, 1, c.cells, 1, c.italicRows);
    CRefPtr<DatasetSourceExcel> source = Find(4, 1);
    ASSERT_TRUE(source);
    const Strings before = read(source);
    bool ticked = !c.repeats;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
          ticked = turn.IsChecked(1114);
          turn.Tick(1077, false);
        })
        .Click(IDOK);
    qvwin::SetUserScript(user.Script());
    DialogDataset dialog;
    try {
      ASSERT_TRUE(dialog.Run(source->GetDataset()));
    } catch (CException* e) {
      ADD_FAILURE() << "OK raised: " << GetExceptionText(e).c_str();
      e->Delete();
    }
    EXPECT_EQ(ticked, c.repeats);
    EXPECT_EQ(read(source), before);
  }
}

// Reset shows what detection finds and deletes nothing: Cancel then leaves every record
// as it was; OK replaces them with what the dialog shows, under the dataset record's own
// name, which a report's link holds.
TEST_F(DatasetDialogTest, ResetChangesNothingUntilOkAndOkKeepsTheDatasetRecordName) {
  CRefPtr<DatasetSourceExcel> source = GroupsDataset();
  ASSERT_TRUE(source);
  // Set up as a contingency table named Diets: the counts' type is in a variable record.
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& turn) {
        turn.Type(1013, "Diets");
        EXPECT_TRUE(turn.Choose(20, 2));
        turn.Tick(1077, false);
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  DialogDataset first;
  ASSERT_TRUE(first.Run(source->GetDataset()));
  const Strings datasetRecord = NamesStarting("__sm_DR");
  ASSERT_EQ(datasetRecord.size(), 1u);
  const Strings records = Records();

  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    CRefPtr<DatasetSourceExcel> found = Find(3, 1);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->GetDataset()->HasCountVariable());
    std::string before, after, layout;
    qvwin::ScriptedUser reset;
    reset
        .Then([&](qvwin::UserTurn& turn) {
          before = turn.Text(1013);
          turn.Click(3);
          after = turn.Text(1013);
          layout = turn.Text(20);
          turn.Tick(1077, false);
        })
        .Click(answer);
    qvwin::SetUserScript(reset.Script());
    DialogDataset dialog;
    EXPECT_EQ(dialog.Run(found->GetDataset()), answer == IDOK);
    EXPECT_EQ(before, "Diets");
    EXPECT_EQ(after, "Dataset 1");
    EXPECT_EQ(layout, "Independent groups");
    if (answer == IDCANCEL) {
      EXPECT_EQ(Records(), records);
      continue;
    }
    EXPECT_EQ(NamesStarting("__sm_DR"), datasetRecord);
    EXPECT_NE(Records(), records);
    // Read as the dialog showed it: independent groups of values, no counts, and the
    // name it proposed, now kept in the record.
    CRefPtr<DatasetSourceExcel> again = Find(3, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetRecordName().GetName(), datasetRecord[0].c_str());
    EXPECT_EQ(again->GetDataset()->GetLayoutCode(), Dataset::LayoutIndependent);
    EXPECT_FALSE(again->GetDataset()->HasCountVariable());
    EXPECT_EQ(again->GetDataset()->GetName(), "Dataset 1");
    EXPECT_EQ(again->GetDataset()->GetNameFlags() & Dataset::NameNumbered, 0u);
  }
}

}  // namespace
}  // namespace ui_test
