// The test parameters dialog on datasets found on the simulated sheet, with a small test
// of two variables, a confidence level and a check box: whether the dataset can serve
// the test, the variable tree, the controls built from the entries, choosing, a refused
// value with its message and the focus back, OK's values and remembered default, and the
// help-card toggle that the next dialog starts with.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/value.h"
#include "foundation/stdexception.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_hypothesis.h"
#include "ui/dialog_runtest.h"
#include "ui_dialog_support.h"
#include "win_testing_help.h"
#include "xll/settings.h"

// Windows' GetObject macro would rename CValue's member here.
#undef GetObject
#undef GetMessage

namespace ui_test {
namespace {

using Strings = std::vector<std::string>;

Parameter theFirstParameter(5009, 0x0404);
Parameter theSecondParameter(5010, 0x0404);

class PairedTest : public ::Test {
 public:
  Info* GetInfo() const override;
  void ExchangeParameters() override {
    ExchangeVariable(&theFirstParameter, first, 2, 4);
    ExchangeVariable(&theSecondParameter, second, 2, 4);
    if (Parameters::Current()->IsMode(Parameters::ModeCollect)) Parameters::Current()->NoteIncomplete(0);
    ExchangeConfidenceLevel(&theConfidenceParameter, &confidence, false, 4);
    ExchangeBool(&theUnequalVariancesParameter, &unequal, 4);
  }
  CRefPtr<Variable> first, second;
  float confidence = 95;
  bool unequal = false;
};

class PairedTestInfo : public ::Test::Info {
 public:
  PairedTestInfo() : Info(&ModuleGeneral, 21, 1505, "paired") {}
  ::Test* CreateTest() override { return new PairedTest; }
};
PairedTestInfo thePairedTestInfo;
::Test::Info* PairedTest::GetInfo() const { return &thePairedTestInfo; }

// A paired test: its hypothesis control's side button exchanges the two variables.
class SwappingTest : public ::Test {
 public:
  Info* GetInfo() const override { return &thePairedTestInfo; }
  void ExchangeParameters() override {
    ExchangePairedVariables(&theFirstParameter, &theSecondParameter, first, second, 2, &p, 4);
  }
  CRefPtr<Variable> first, second;
  P p;
};

class RunTestDialogTest : public DialogDataTest {
 protected:
  void SetUp() override {
    DialogDataTest::SetUp();
    test = new PairedTest;
    theSettings.WriteDword("", kHelpCardsValue, 0);
  }
  void TearDown() override {
    set = nullptr;
    test = nullptr;
    source = nullptr;
    theSettings.WriteDword("", kHelpCardsValue, 0);
    DialogDataTest::TearDown();
  }
  // A list dataset at the row: a bold header and two rows; types by letter (c, n).
  void Dataset(int32_t row, const Strings& names, const std::string& types, ::Test* of = nullptr) {
    std::vector<std::vector<std::string>> rows{names, {}, {}, {}};
    for (size_t c = 0; c < names.size(); ++c) {
      for (int r = 1; r <= 3; ++r)
        rows[r].push_back(types[c] == 'c' ? std::to_string(r * 2 + c) : (r % 2 ? "a" : "b"));
    }
    Fill(row, 1, rows);
    source = Find(row + 1, 1);
    ASSERT_TRUE(source);
    for (size_t c = 0; c < types.size(); ++c)
      source->GetSourceAt(int32_t(c))->SetType(types[c] == 'c' ? TypeContinuous : TypeNominal);
    set = new Parameters(source->GetDataset(), of != nullptr ? of : test.Get());
  }
  static Strings ChildTexts(HWND dialog) {
    Strings out;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      char text[64] = {};
      char kind[32] = {};
      ::GetWindowTextA(child, text, sizeof text);
      ::GetClassNameA(child, kind, sizeof kind);
      const bool labelled = strcasecmp(kind, "Static") == 0 || strcasecmp(kind, "Button") == 0;
      if (labelled && text[0] != '\0' && ::IsWindowVisible(child)) out.push_back(text);
    }
    return out;
  }

  CRefPtr<PairedTest> test;
  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<Parameters> set;
};

TEST_F(RunTestDialogTest, TheDatasetMustOfferADistinctVariableOfTheRightTypeForEverySlot) {
  struct Case {
    const char* what;
    Strings names;
    std::string types;
    bool serves;
  } const cases[] = {
      {"a continuous and a nominal variable", {"Before", "Sex"}, "cn", false},
      {"two continuous variables", {"Before", "After"}, "cc", true},
      {"the nominal one first", {"Sex", "Before", "After"}, "ncc", true},
      {"one continuous variable for two slots", {"Before"}, "c", false},
  };
  int32_t row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset(row, c.names, c.types);
    row += 10;
    DialogRunTest dialog(set, nullptr);
    std::string raised;
    int32_t topic = 0;
    try {
      EXPECT_TRUE(dialog.CheckVariables());
    } catch (CStdException* e) {
      raised = e->GetMessage().c_str();
      topic = e->GetCode();
      e->Delete();
    }
    // The test's requirement, with its command id as the help topic.
    EXPECT_EQ(raised.rfind("Dataset for Data must contain continuous/ordinal data", 0) == 0, !c.serves) << raised;
    EXPECT_EQ(topic, c.serves ? 0 : 21);
    // The search leaves no item marked.
    for (int32_t i = 0; i < dialog.GetVariableList().GetCount(); ++i)
      EXPECT_FALSE(dialog.GetVariableList().ItemAt(i).IsChecked());
  }
}

TEST_F(RunTestDialogTest, VariableNamesSplitIntoATree) {
  Dataset(1, {"Weight - Male", "Weight - Female", "Age", "weight -  Child"}, "cccc");
  DialogRunTest dialog(set, nullptr);
  DialogRunTest::VariableList& list = dialog.GetVariableList();
  Strings items;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const auto& item = list.ItemAt(i);
    char mask[8];
    std::snprintf(mask, sizeof mask, "%02X", item.TypeMask());
    items.push_back(std::to_string(item.Level()) + " " + list.GetText(i).c_str() + " " + mask +
                    (list.GetVariable(i) ? " v" : ""));
  }
  // Same node whatever the case; a variable item's mask is its type's bit.
  EXPECT_EQ(items, (Strings{"0 Weight FF", "1 Male 04 v", "1 Female 04 v", "1 Child 04 v", "0 Age 04 v"}));
}

// A repeated-measures group of categorical columns: its measures are offered, and the
// factor made of its level labels is not offered (it has no body rows, so ticking the
// group's node took it along and every test refused the choice).
TEST_F(RunTestDialogTest, ARepeatedGroupIsOfferedWithoutTheFactorOfItsLevels) {
  Fill(1, 1, {{"Pass", "Pass", "Pass"}, {"T1", "T2", "T3"}, {"Yes", "No", "Yes"}, {"No", "No", "Yes"}}, 1, 1);
  source = Find(3, 1);
  ASSERT_TRUE(source);
  for (int32_t c = 0; c < source->GetSourceCount(); ++c) {
    if (source->GetSourceAt(c)->GetFactorIndex() < 0) source->GetSourceAt(c)->SetType(TypeNominal);
  }
  set = new Parameters(source->GetDataset(), test.Get());
  DialogRunTest dialog(set, nullptr);
  DialogRunTest::VariableList& list = dialog.GetVariableList();
  Strings items;
  for (int32_t i = 0; i < list.GetCount(); ++i) items.push_back(list.GetText(i).c_str());
  EXPECT_EQ(items, (Strings{"Pass", "T1", "T2", "T3"}));
}

TEST_F(RunTestDialogTest, ChoosingTypingAndOkWithARefusedValueInBetween) {
  Dataset(1, {"Before", "After"}, "cc");
  const CValue rememberedBefore = theConfidenceParameter.GetDefault();
  DialogRunTest dialog(set, nullptr);
  ASSERT_TRUE(dialog.CheckVariables());
  Strings texts;
  std::string caption;
  bool focusBack = false;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        caption = turn.Caption();
        texts = ChildTexts(turn.Window());
        EXPECT_EQ(turn.Text(5025), "95");
        EXPECT_TRUE(turn.Choose(5009, 1));  // After
        EXPECT_TRUE(turn.Choose(5010, 0));  // Before
        turn.Tick(5106);
        turn.Type(5025, "40");
        turn.Click(IDOK);
      })
      .Answer(IDOK)
      .Then([&](qvwin::UserTurn& turn) {
        focusBack = turn.Focus() == turn.Item(5025);
        EXPECT_EQ(turn.Text(5025), "40");  // nothing typed is lost
        turn.Type(5025, "90");
        turn.Click(IDOK);
      });
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dialog.DoModal(), IDOK);

  EXPECT_EQ(caption, "Data");
  EXPECT_EQ(texts, (Strings{"OK", "Cancel", "Variable X:", "Variable Y:", "Confidence interval:", "%",
                            "Unequal variances:"}));
  const auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Confidence interval must be a percentage between 50% and 100%");
  EXPECT_TRUE(focusBack);

  Parameters* chosen = dialog.GetParameters();
  ASSERT_EQ(chosen->GetEntryCount(), 4);
  auto variableOf = [&](int32_t entry) -> std::string {
    auto* list = dynamic_cast<Variables*>(chosen->GetEntry(entry)->value.GetObject());
    return list != nullptr && list->GetSize() == 1 ? list->GetAt(0)->GetName().c_str() : "?";
  };
  EXPECT_EQ(variableOf(0), "After");
  EXPECT_EQ(variableOf(1), "Before");
  EXPECT_DOUBLE_EQ(chosen->GetEntry(2)->value.GetDouble(), 90.0);
  EXPECT_TRUE(chosen->GetEntry(3)->value.GetBool());
  // The confidence level is remembered.
  EXPECT_DOUBLE_EQ(theConfidenceParameter.GetDefault().GetDouble(), 90.0);
  theConfidenceParameter.Default() = rememberedBefore;
  // The caller's set is untouched.
  EXPECT_EQ(set->GetEntry(0)->value.GetObject(), nullptr);
}

TEST_F(RunTestDialogTest, HelpCardToggleOpensTheTestsCardAndTheNextDialogStartsWithIt) {
  Dataset(1, {"Before", "After"}, "cc");
  bool downAtStart[2] = {false, false};
  for (int run = 0; run < 2; ++run) {
    DialogRunTest dialog(set, nullptr);
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
          downAtStart[run] = dialog.GetHelpCardsButton()->IsChecked();
          if (run == 0) turn.Click(DialogRunTest::kHelpCardsId);
        })
        .Click(IDCANCEL);
    qvwin::SetUserScript(user.Script());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_FALSE(downAtStart[0]);
  EXPECT_TRUE(downAtStart[1]);
  Strings calls;
  for (const qvwin::WinHelpCall& call : qvwin::WinHelpCalls()) {
    if (call.command == HELP_CONTEXT) calls.push_back("show " + call.helpWindow + " " + std::to_string(call.data));
    if (call.command == HELP_COMMAND) calls.push_back("command " + call.text);
  }
  EXPECT_EQ(calls, (Strings{"show testinfo 21", "command CloseWindow(\"testinfo\")", "show testinfo 21",
                            "command CloseWindow(\"testinfo\")"}));
  EXPECT_EQ(theSettings.ReadDword("", kHelpCardsValue, 0), 1u);
}

// With the cards on, a dialog opens its test's card at once. A help file that cannot be
// read is said as such (message 61703); one that reads but holds no card for the test is
// said as a missing topic, not as a file that did not open.
TEST_F(RunTestDialogTest, AHelpCardTheFileLacksIsSaidAsAMissingTopic) {
  Dataset(1, {"Before", "After"}, "cc");
  char folderName[] = "/tmp/qvcards-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const std::string folder = folderName;
  const std::string helpFile = qvwin::WindowsPath(folder + "/quorvex.hlp");
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  LPSTR appHelpFile = app->m_pszHelpFilePath;
  app->m_pszHelpFilePath = const_cast<LPSTR>(helpFile.c_str());
  qvwin::StartHelpViewer();
  theSettings.WriteDword("", kHelpCardsValue, 1);

  struct Case {
    const char* what;
    const char* fileText;  // null: no file
    std::string message;
  } const cases[] = {
      {"no help file", nullptr, "Unable to open the help file."},
      {"a damaged help file", "QVHELP 2\n", "Unable to open the help file."},
      {"no card for the test",
       "QVHELP 1\nwindow testinfo \"Test Information\" 600 60 400 480\ntopic 1 \"Contents\"\n",
       "Quorvex cannot show this help: the help file " + helpFile +
           " has no topic for it.  Installing Quorvex again puts its help files back."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((folder + "/quorvex.hlp").c_str());
    if (c.fileText != nullptr) {
      FILE* file = std::fopen((folder + "/quorvex.hlp").c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fputs(c.fileText, file);
      std::fclose(file);
    }
    qvwin::ClearMessageBoxes();
    DialogRunTest dialog(set, nullptr);
    qvwin::ScriptedUser user;
    user.Answer(IDOK).Click(IDCANCEL);  // the message, then the dialog
    qvwin::SetUserScript(user.Script());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
  }
  qvwin::StopHelpViewer();
  app->m_pszHelpFilePath = appHelpFile;
  std::remove((folder + "/quorvex.hlp").c_str());
  std::remove(folder.c_str());
}

TEST_F(RunTestDialogTest, TheSideButtonExchangesThePairedVariablesAndTheirTexts) {
  CRefPtr<SwappingTest> paired = new SwappingTest;
  Dataset(1, {"Before", "After"}, "cc", paired);
  DialogRunTest dialog(set, nullptr);
  ASSERT_TRUE(dialog.CheckVariables());
  struct Look {
    std::string first, second, left, right;
    bool operator==(const Look&) const = default;
  };
  std::vector<Look> looks;
  auto look = [&](qvwin::UserTurn&) {
    Parameters* working = dialog.GetParameters();
    auto shown = [&](int32_t entry) -> std::string {
      return static_cast<ControlDropdownList*>(working->GetEntry(entry)->field)->SelectionText().c_str();
    };
    auto* hypothesis = static_cast<ControlHypothesis*>(working->GetEntry(2)->field);
    looks.push_back({shown(0), shown(1), hypothesis->LeftText().c_str(), hypothesis->RightText().c_str()});
  };
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& turn) {
        EXPECT_TRUE(turn.Choose(5009, 0));
        EXPECT_TRUE(turn.Choose(5010, 1));
        look(turn);
        auto* hypothesis = static_cast<ControlHypothesis*>(dialog.GetParameters()->GetEntry(2)->field);
        HWND side = hypothesis->SideButton()->m_hWnd;
        // The field and its side button are each reached by their own id.
        EXPECT_EQ(::GetDlgItem(dialog.m_hWnd, 5024), hypothesis->m_hWnd);
        EXPECT_NE(::GetDlgCtrlID(side), 5024);
        EXPECT_EQ(::GetDlgItem(dialog.m_hWnd, ::GetDlgCtrlID(side)), side);
        ::SendMessageA(side, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ::SendMessageA(side, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        look(turn);
      })
      .Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(looks,
            (std::vector<Look>{{"Before", "After", "Before", "After"}, {"After", "Before", "After", "Before"}}));
}

}  // namespace
}  // namespace ui_test
