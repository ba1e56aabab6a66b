// Fixture of the ANOVA tests: a dataset found on a simulated sheet (the first row bold: a
// list; with the second row in italics: independent groups), an ANOVA1between bound to it
// and run through the parameter passes with the contrasts chosen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dataset.h"
#include "foundation/stdexception.h"
#include "sheet_support.h"
#include "stats/parameters.h"
#include "stats/anova.h"

namespace anova_test {

struct Raised {
  int32_t code = 0;
  std::string text;
};

class ANOVASheetTest : public sheet_test::DatasetTest {
 protected:
  void TearDown() override {
    Clear();
    DatasetTest::TearDown();
  }
  // Drops the test and the dataset and empties the sheet for the next dataset.
  void Clear() {
    set = nullptr;
    test = nullptr;
    two = nullptr;
    source = nullptr;
    data().cells().clear();
  }
  void Dataset(const std::vector<std::vector<std::string>>& rows, bool groupsLayout = false) {
    Fill("B2", rows);
    for (size_t col = 0; col < rows[0].size(); ++col) data().CellAt(1, int32_t(col) + 1).format.font.bold = true;
    if (groupsLayout) {
      for (size_t col = 0; col < rows[1].size(); ++col) data().CellAt(2, int32_t(col) + 1).format.font.italic = true;
    }
    source = Find("B4");
    ASSERT_TRUE(source);
    if (!groupsLayout) {
      GetDataset()->GetVariable(0)->GetSource()->SetType(TypeContinuous);
      GetDataset()->GetVariable(1)->GetSource()->SetType(TypeNominal);
    }
  }
  ::Dataset* GetDataset() { return source->GetDataset(); }
  Parameters::Entry* EntryOf(const Parameter* descriptor) {
    for (int32_t i = 0; i < set->GetEntryCount(); ++i)
      if (set->GetEntry(i)->descriptor == descriptor) return set->GetEntry(i);
    return nullptr;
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
  // The two-way test's set, its variables chosen: apply with the interaction chosen,
  // validate and calculate. Answers the code of a message raised.
  int32_t FinishTwoWay(bool interaction) {
    Raised raised = Pass(Parameters::ModeApply);
    if (raised.code == 0) {
      EntryOf(&theInteractionParameter)->value.SetBool(interaction);
      raised = Pass(Parameters::ModeApply);
    }
    if (raised.code == 0) raised = Pass(Parameters::ModeValidate);
    if (raised.code != 0) return raised.code;
    two->Request(-1);
    two->Update(-1);
    return 0;
  }
  // Binds a new test, chooses the data and factor (a list) or every group (independent
  // groups), the contrasts, and runs apply, validate and the calculation. Answers the
  // code of a message raised.
  int32_t Run(int32_t kind, int32_t protection, int32_t control, float level, Raised* raisedOut = nullptr) {
    test = new ANOVA1between;
    set = new Parameters(GetDataset(), test);
    if (GetDataset()->GetLayoutCode() == ::Dataset::LayoutIndependent) {
      // Every group the set offers.
      set->GetEntry(0)->value.SetObject(new Variables(set->GetVariables()));
    } else {
      set->GetEntry(0)->value.SetObject(new Variables(GetDataset()->GetVariable(0)));
      set->GetEntry(1)->value.SetObject(new Variables(GetDataset()->GetVariable(1)));
    }
    Raised raised = Pass(Parameters::ModeApply);
    if (raised.code == 0) {
      EntryOf(&theContrastsParameter)->value.SetLong(kind);
      Pass(Parameters::ModeApply);
      EntryOf(&theControlGroupParameter)->value.SetLong(control);
      EntryOf(kind == kContrastsControl ? &theErrorProtectionControlParameter : &theErrorProtectionParameter)
          ->value.SetLong(protection);
      EntryOf(&theConfidenceParameter)->value.SetDouble(level);
      raised = Pass(Parameters::ModeApply);
    }
    if (raised.code == 0) raised = Pass(Parameters::ModeValidate);
    if (raisedOut) *raisedOut = raised;
    if (raised.code != 0) return raised.code;
    test->Request(-1);
    test->Update(-1);
    return 0;
  }

  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<ANOVA1between> test;
  CRefPtr<ANOVA2between> two;
  CRefPtr<Parameters> set;
};

}  // namespace anova_test
