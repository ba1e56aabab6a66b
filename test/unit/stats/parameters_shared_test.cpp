// The shared exchanges on small datasets found on simulated sheets: list datasets with and
// without a factor, independent groups; the hypothesis control and the drop-down through
// a recording double of the dialog's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/crosstab.h"
#include "data/dataset.h"
#include "foundation/stdexception.h"
#include "sheet_support.h"
#include "support_controls.h"
#include "stats/shared_exchanges.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

namespace {

using Strings = std::vector<std::string>;

using stats_test::ControlCalls;
using stats_test::MakeRecordingControl;

// A test whose members are the targets of the shared exchanges. Each test's script decides which
// of them are used.
class ExchangingTest : public ::Test {
 public:
  // Returns theExchangingTestinfo, the registered info below.
  Info* GetInfo() const override;
  void ExchangeParameters() override {
    if (script) script();
  }
  std::function<void()> script;
  CRefPtr<Variable> data, factor, second;
  CRefPtr<ContingencyTable> table;
  double proportion = 0.5;
  CRefPtr<Variables> list, groups;
  P p;
  int32_t option = 0;
};

class ExchangingTestinfo : public ::Test::Info {
 public:
  // Registers the test under ModuleGeneral with the ids shown and the name "exchange".
  ExchangingTestinfo() : Info(&ModuleGeneral, 21, 1505, "exchange") {}
  ::Test* CreateTest() override { return new ExchangingTest; }
};
ExchangingTestinfo theExchangingTestinfo;
::Test::Info* ExchangingTest::GetInfo() const { return &theExchangingTestinfo; }

// Each descriptor pairs a message id with type flags. theDataParameter3 shares id 5008 with
// theDataParameter but takes 0x0403, the flags the first file pairs with "categorical type", so it
// can select the nominal column of the binomial test.
Parameter theDataParameter(5008, 0x0404);
Parameter theFactorParameter(5016, 0x0403);
Parameter theGroup1Parameter(5031, 0x0404);
Parameter theGroup2Parameter(5032, 0x0404);
Parameter theListParameter(5015, 0x2404);
Parameter theXParameter(5009, 0x0404);
Parameter theYParameter(5010, 0x0404);
Parameter theDataParameter3(5008, 0x0403);

struct Raised {
  int32_t code = 0;
  std::string text;
};

class SharedExchangeTest : public sheet_test::DatasetTest {
 protected:
  // The recorded control calls are global, so they are cleared for each test to see only its own.
  void SetUp() override {
    DatasetTest::SetUp();
    ControlCalls().clear();
    test = new ExchangingTest;
  }
  // The set, the test and the source are released before the base fixture tears down the sheet.
  void TearDown() override {
    set = nullptr;
    test = nullptr;
    source = nullptr;
    DatasetTest::TearDown();
  }
  // A dataset from rows at B2, the first row bold (a list), or the first two rows with the
  // second in italics (independent groups).
  void Dataset(const std::vector<std::vector<std::string>>& rows, bool groupsLayout = false) {
    Fill("B2", rows);
    // CellAt is zero-based, so row 1 and column col + 1 are the header cells starting at B2. Bold
    // headers mark a list and italic second-row labels mark independent groups.
    for (size_t col = 0; col < rows[0].size(); ++col) data().CellAt(1, int32_t(col) + 1).format.font.bold = true;
    if (groupsLayout) {
      for (size_t col = 0; col < rows[1].size(); ++col) data().CellAt(2, int32_t(col) + 1).format.font.italic = true;
    }
    // B4 lies inside the filled block, so Find gives the dataset around it.
    source = Find("B4");
    ASSERT_TRUE(source);
  }
  ::Dataset* GetDataset() { return source->GetDataset(); }
  // The types the user gives the columns in the dataset's properties.
  void SetTypes(std::vector<int32_t> types) {
    // Types are set on each column's source, as the dataset's properties would set them.
    for (size_t i = 0; i < types.size(); ++i) Column(int32_t(i))->GetSource()->SetType(types[i]);
  }
  Variable* Column(int32_t i) { return GetDataset()->GetVariable(i); }
  // Builds the set against the dataset, which runs the collect pass.
  void Bind() { set = new Parameters(GetDataset(), test); }
  // The dialog's choice: the entry's value becomes a list of the variables.
  void Choose(int32_t entry, std::vector<Variable*> variables) {
    // AddUnique skips repeated variables. The list then replaces the entry's value, as a dialog
    // choice would.
    CRefPtr<Variables> chosen = new Variables();
    for (Variable* v : variables) chosen->AddUnique(v);
    set->GetEntry(entry)->value.SetObject(chosen);
  }
  Raised Pass(int32_t mode) {
    Raised raised;
    try {
      set->Exchange(mode);
    } catch (CStdException* e) {
      raised.code = e->GetCode();
      raised.text = e->GetMessage().c_str();
      e->Delete();
    }
    return raised;
  }
  // A null list gives no names.
  Strings Names(const Variables* variables) {
    Strings names;
    for (int32_t i = 0; variables && i < variables->GetSize(); ++i)
      names.push_back((*variables)[i]->GetName().c_str());
    return names;
  }

  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<ExchangingTest> test;
  CRefPtr<Parameters> set;
};

TEST_F(SharedExchangeTest, ASingleVariableWithTooFewValuesRaises6030) {
  Dataset({{"Weight"}, {"61.5"}, {"70"}});
  // The 3 is the minimum count of observations, and Weight has only 2.
  test->script = [this] { ExchangeVariable(&theDataParameter, test->data, 3, 4); };
  Bind();
  EXPECT_EQ(test->data.Get(), nullptr);  // collected empty
  Choose(0, {Column(0)});
  EXPECT_EQ(Pass(Parameters::ModeApply).code, 0);
  EXPECT_EQ(test->data.Get(), Column(0));
  Raised raised = Pass(Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 6030);
  EXPECT_EQ(raised.text, "Weight must contain at least 3 observations.");
  // The description becomes the chosen variable's name.
  EXPECT_STREQ(set->description, "Weight");
}

TEST_F(SharedExchangeTest, SelectorsCheckCountAndType) {
  Dataset({{"Weight", "Sex"}, {"61.5", "M"}, {"70", "F"}, {"66", "F"}});
  SetTypes({TypeContinuous, TypeNominal});
  // A list of at least 2 variables. One chosen variable raises 6002. With two, the nominal Sex
  // breaks the continuous requirement (6000).
  test->script = [this] { ExchangeVariableList(&theListParameter, test->list, 2, 0, 1, 4); };
  Bind();
  Choose(0, {Column(0)});
  Pass(Parameters::ModeApply);
  Raised raised = Pass(Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 6002);
  EXPECT_EQ(raised.text, "Variables must contain at least 2 variables.");
  Choose(0, {Column(0), Column(1)});
  Pass(Parameters::ModeApply);
  raised = Pass(Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 6000);
  EXPECT_EQ(raised.text, "Variables must be continuous type.");
}

TEST_F(SharedExchangeTest, TwoGroupsFromAFactorOfThreeCategoriesRaise6021) {
  // Diet has three categories, so it cannot split the data into the 2 samples asked for.
  Dataset({{"Weight", "Diet"}, {"12", "Low"}, {"13", "Mid"}, {"15", "High"}, {"11", "Low"}});
  SetTypes({TypeContinuous, TypeNominal});
  test->script = [this] {
    ExchangeGroups(&theDataParameter, &theFactorParameter, &theGroup1Parameter, &theGroup2Parameter,
                   &theGroupsParameter, 2, 2, test->factor, test->data, 1, &test->p, 4, &test->groups);
  };
  Bind();
  Choose(0, {Column(0)});
  Choose(1, {Column(1)});
  Pass(Parameters::ModeApply);
  Raised raised = Pass(Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 6021);
  EXPECT_EQ(raised.text, "Factor must contain 2 categories to split the data into 2 independent samples.");
}

TEST_F(SharedExchangeTest, TheSideButtonSwapsTheGroupsAndPressedTwiceRestoresThem) {
  Dataset({{"Weight", "Diet"}, {"12", "Low"}, {"13", "High"}, {"15", "High"}, {"11", "Low"}});
  SetTypes({TypeContinuous, TypeNominal});
  test->script = [this] {
    ExchangeGroups(&theDataParameter, &theFactorParameter, &theGroup1Parameter, &theGroup2Parameter,
                   &theGroupsParameter, 2, 2, test->factor, test->data, 1, &test->p, 4, &test->groups);
  };
  Bind();
  // Three entries: data, factor and the hypothesis. Entry 2 gets a recording control so the texts
  // sent on a swap can be checked.
  ASSERT_EQ(set->GetEntryCount(), 3);
  EXPECT_EQ(set->firstGroupSize, 2);  // the selectors, then the hypothesis
  Choose(0, {Column(0)});
  Choose(1, {Column(1)});
  set->GetEntry(2)->field = MakeRecordingControl();
  Pass(Parameters::ModeApply);
  ASSERT_EQ(Pass(Parameters::ModeValidate).code, 0);
  // The categories come in their display order.
  EXPECT_EQ(Names(test->groups), (Strings{"Weight by Diet - High", "Weight by Diet - Low"}));
  EXPECT_STREQ(set->description, "Weight by Diet");
  // Swap reverses the order of the groups and sends the control the new group texts. A second swap
  // restores both.
  Pass(Parameters::ModeSwap);
  Pass(Parameters::ModeValidate);
  EXPECT_EQ(Names(test->groups), (Strings{"Weight by Diet - Low", "Weight by Diet - High"}));
  EXPECT_EQ(ControlCalls().back(), "texts Low | High");
  Pass(Parameters::ModeSwap);
  Pass(Parameters::ModeValidate);
  EXPECT_EQ(Names(test->groups), (Strings{"Weight by Diet - High", "Weight by Diet - Low"}));
  EXPECT_EQ(ControlCalls().back(), "texts High | Low");
}

TEST_F(SharedExchangeTest, IndependentGroupsJoinIntoDataAndFactor) {
  // Bold header and italic labels give an independent-groups layout. The dataset offers one
  // variable per label, and validation joins the two chosen into data and factor.
  Dataset({{"Weight by Diet", ""}, {"Low", "High"}, {"12", "15"}, {"11", "16"}, {"13", ""}}, true);
  ASSERT_EQ(GetDataset()->GetLayoutCode(), ::Dataset::LayoutIndependent);
  test->script = [this] {
    ExchangeGroups(&theDataParameter, &theFactorParameter, &theGroup1Parameter, &theGroup2Parameter,
                   &theGroupsParameter, 2, 2, test->factor, test->data, 2, &test->p, 4, &test->groups);
  };
  Bind();
  Variables& offered = set->GetVariables();
  ASSERT_EQ(Names(&offered), (Strings{"Weight by Diet - Low", "Weight by Diet - High"}));
  Choose(0, {offered[0]});
  Choose(1, {offered[1]});
  Pass(Parameters::ModeApply);
  EXPECT_EQ(Pass(Parameters::ModeValidate).code, 0);
  ASSERT_TRUE(test->data);
  ASSERT_TRUE(test->factor);
  EXPECT_EQ(Names(test->groups), (Strings{"Weight by Diet - Low", "Weight by Diet - High"}));
  // The joined data are named by their factor and groups already: the header's Variables
  // line names them once.
  EXPECT_STREQ(set->description, "Weight by Diet - Low, High");

  // A several-variables selector needs a list dataset: the test's requirement message.
  test->script = [this] { ExchangeVariableList(&theListParameter, test->list, 2, 0, 1, 4); };
  // The dataset is not a list, so the list selector raises 21 in the apply pass. Only the first 47
  // characters of its message are compared.
  Raised raised = Pass(Parameters::ModeApply);
  EXPECT_EQ(raised.code, 21);
  EXPECT_EQ(raised.text.substr(0, 47), "Dataset for Data must contain continuous/ordina");
}

TEST_F(SharedExchangeTest, PairedVariablesSwapPlacesAndDescribeTheHypothesis) {
  Dataset({{"Before", "After"}, {"1", "2"}, {"3", ""}, {"5", "7"}, {"6", "6"}});
  test->script = [this] {
    ExchangePairedVariables(&theXParameter, &theYParameter, test->data, test->second, 3, &test->p, 4);
  };
  Bind();
  Choose(0, {Column(0)});
  Choose(1, {Column(1)});
  Pass(Parameters::ModeApply);
  // The first swap exchanges the two variables, so data becomes After. The second puts them back
  // before the hypothesis entry is set.
  Pass(Parameters::ModeSwap);
  EXPECT_EQ(test->data.Get(), Column(1));
  Pass(Parameters::ModeSwap);
  set->GetEntry(2)->value.SetLong(1);  // "less or equal"
  Pass(Parameters::ModeApply);
  // Hypothesis 1 gives a one-tailed test.
  EXPECT_EQ(test->p.GetTails(), 1);
  EXPECT_EQ(Pass(Parameters::ModeValidate).code, 0);
  EXPECT_EQ(test->data->GetCount(), 3);  // the row missing in After is left out of both
  EXPECT_STREQ(set->description, "Before  \xA3  After");
}

TEST_F(SharedExchangeTest, ComparativeVariablesTakeAnOptionalFactor) {
  Dataset({{"Weight", "Sex"}, {"61.5", "M"}, {"70", "F"}, {"66", "F"}});
  SetTypes({TypeContinuous, TypeNominal});
  test->script = [this] { ExchangeComparativeVariables(&theListParameter, test->list, test->groups, 4); };
  Bind();
  // The factor is a second, optional entry.
  ASSERT_EQ(set->GetEntryCount(), 2);
  EXPECT_TRUE(set->GetEntry(1)->optional);
  Choose(0, {Column(0)});
  Pass(Parameters::ModeApply);
  EXPECT_EQ(Pass(Parameters::ModeValidate).code, 0);
  EXPECT_STREQ(set->description, "Weight");
  // With the factor chosen, the data split into one group per category, with F before M, and the
  // description adds "by Sex".
  Choose(1, {Column(1)});
  Pass(Parameters::ModeApply);
  EXPECT_EQ(Pass(Parameters::ModeValidate).code, 0);
  EXPECT_STREQ(set->description, "Weight by Sex");
  EXPECT_EQ(Names(test->groups), (Strings{"Weight by Sex - F", "Weight by Sex - M"}));
}

TEST_F(SharedExchangeTest, TheGroupOptionStaysWithinTheGroupsAndFillsTheDropDown) {
  Dataset({{"Weight", "Diet"}, {"12", "Low"}, {"13", "Mid"}, {"15", "High"}});
  SetTypes({TypeContinuous, TypeNominal});
  test->script = [this] { ExchangeGroupOption(&theControlGroupParameter, &test->option, Column(1), 4); };
  Bind();
  // 4 is past the last of three categories, so the member gets 2.
  set->GetEntry(0)->value.SetLong(4);
  set->GetEntry(0)->field = MakeRecordingControl();
  Pass(Parameters::ModeApply);
  EXPECT_EQ(test->option, 2);
  ASSERT_EQ(ControlCalls().size(), 1u);
  // A single call fills the drop-down with the sorted categories and selects index 2.
  EXPECT_EQ(ControlCalls()[0], "items High Low Mid rows 8x17 select 2");
}

TEST_F(SharedExchangeTest, TheMeanHypothesisNamesTheVariableAndTheValue) {
  Dataset({{"Weight"}, {"61.5"}, {"70"}});
  test->script = [this] {
    ExchangeVariable(&theDataParameter, test->data, 1, 4);
    // 65 is the hypothesised value that appears in the description.
    ExchangeMeanHypothesis(test->p, test->data, 65, 4);
  };
  Bind();
  Choose(0, {Column(0)});
  Pass(Parameters::ModeApply);
  EXPECT_EQ(Pass(Parameters::ModeValidate).code, 0);
  EXPECT_STREQ(set->description, "Weight  \xB9  65");
}

TEST_F(SharedExchangeTest, RepeatedDichotomousVariablesNeedTheSameTwoCategories) {
  Dataset({{"Week 1", "Week 2", "Week 3", "Mood"},
           {"Yes", "Yes", "High", "Good"},
           {"No", "Yes", "Low", "Bad"},
           {"Yes", "No", "Mid", "Good"}});
  SetTypes({TypeNominal, TypeNominal, TypeNominal, TypeNominal});
  Parameter nominalList(5015, 0x2401);
  test->script = [&] { ExchangeDichotomousList(&nominalList, test->list, 2, 0, 1, 4); };
  Bind();
  struct Case {
    const char* what;
    int32_t second;
    int32_t code;
    const char* text;
  } const cases[] = {
      {"the same two categories", 1, 0, ""},
      {"three categories", 2, 6028, "Variable Week 3 must contain 2 categories."},
      {"two other categories", 3, 6032,
       "Variable Mood must contain same dichotomous categories as the other variables."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(0, {Column(0), Column(c.second)});
    Pass(Parameters::ModeApply);
    Raised raised = Pass(Parameters::ModeValidate);
    EXPECT_EQ(raised.code, c.code);
    EXPECT_EQ(raised.text, c.text);
  }
}

TEST_F(SharedExchangeTest, ContingencyTablesMustHaveTheSizeTheTestAsks) {
  Dataset({{"Smoker", "Group", "Before", "After", "Sex"},
           {"Yes", "A", "Yes", "Yes", "M"},
           {"No", "B", "No", "Yes", "F"},
           {"Yes", "C", "No", "No", "F"},
           {"No", "A", "Yes", "No", "M"},
           {"Yes", "B", "Yes", "Yes", "M"}});
  SetTypes({TypeNominal, TypeNominal, TypeNominal, TypeNominal, TypeNominal});
  struct Case {
    const char* what;
    int32_t rowsColumn, columnsColumn;
    int32_t minRows, maxRows, minColumns, maxColumns;
    bool same;
    int32_t code;
    const char* text;
  } const cases[] = {
      {"Fisher on 2 x 3", 0, 1, 2, 2, 2, 2, false, 6007, "A 2x2 contingency table required (currently 2x3 cells)."},
      {"chi-square on 2 x 3", 0, 1, 2, 0, 2, 0, false, 0, ""},
      {"McNemar on the same categories", 2, 3, 2, 2, 2, 2, true, 0, ""},
      {"McNemar on other categories", 0, 4, 2, 2, 2, 2, true, 6027,
       "Contingency table row and column factors must contain the same categories."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lambda captures c by reference. Bind and the passes run within the same iteration, while
    // c is alive.
    test->script = [&] {
      ExchangeContingency(&theFactorAParameter, &theFactorBParameter, nullptr, c.same, test->table, nullptr,
                          c.minRows, c.maxRows, c.minColumns, c.maxColumns, &test->p, 4);
    };
    // A new set each case, so each script collects fresh entries.
    Bind();
    Choose(0, {Column(c.rowsColumn)});
    Choose(1, {Column(c.columnsColumn)});
    Pass(Parameters::ModeApply);
    Raised raised = Pass(Parameters::ModeValidate);
    EXPECT_EQ(raised.code, c.code);
    EXPECT_EQ(raised.text, c.text);
  }
}

TEST_F(SharedExchangeTest, TheBinomialTableHasOneFactorAndNamesTheProportion) {
  Dataset({{"Smoker"}, {"Yes"}, {"No"}, {"Yes"}});
  SetTypes({TypeNominal});
  test->script = [this] {
    // With no row factor, the one column factor gives a 1x2 table. The proportion entry follows it
    // as entry 1.
    ExchangeContingency(nullptr, &theDataParameter3, &theHypothesisedProportionParameter, false, test->table,
                        &test->proportion, 1, 1, 2, 2, &test->p, 4);
  };
  Bind();
  Choose(0, {Column(0)});
  set->GetEntry(1)->value.SetDouble(0.25);
  // Apply copies 0.25 into the test's proportion, and the three rows make the grand total 3.
  Pass(Parameters::ModeApply);
  EXPECT_EQ(test->proportion, 0.25);
  EXPECT_EQ(Pass(Parameters::ModeValidate).code, 0);
  ASSERT_TRUE(test->table);
  EXPECT_EQ(test->table->GetGrandTotal(), 3);
  EXPECT_STREQ(set->description, "Smoker: No  \xB9  0.25");
}

}  // namespace
