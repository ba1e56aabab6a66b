// Data > Variable... as the user meets it in Excel: a category that the table refuses is
// told once and left in its editor for a correction, and Excel goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

class VariableDialogRoadTest : public scenario::ExcelScenario {};

TEST_F(VariableDialogRoadTest, ARefusedCategoryIsToldOnceAndExcelGoesOn) {
  StartExcel(8);
  OpenAddin();
  // Judge 1 made ordinal; the second category's value typed as 1, the first's; the Name
  // box and back to the table, Down: the message, then Cancel.
  Run(scenario::OpenExample("nonpcorr.xls", "B4") +
      "dialog tick 1105\n"
      "dialog type 1084 \"1\\t\\t1\"\n"
      "dialog press 1013 End\n"
      "dialog press 1084 Down\n"
      "answer ok\n"
      "dialog cancel\n"
      "menu \"&Data\" \"&Variable...\"\n"
      // Excel alive: the dialog opens again.
      "dialog ok\n"
      "menu \"&Data\" \"&Variable...\"\n");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Categories already has a category ''1' (=1)'"}));
}

// The t-test and the F test take continuous data only: on a dataset whose columns were
// made ordinal their refusal says so, where the rank tests' message names ordinal data.
TEST_F(VariableDialogRoadTest, TheTTestAndFTestRefuseOrdinalDataSayingContinuous) {
  struct Case {
    const char* command;
    const char* name;
  } const cases[] = {{"&Independent Samples t-test...", "Independent samples t-test"}, {"&F-Test...", "F test"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvwin::ClearMessageBoxes();
    StartExcel(8);
    OpenAddin();
    Run(scenario::OpenExample("nonpcorr.xls", "B4") +
        "dialog tick 1105\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n"
        "select Data!C4\ndialog tick 1105\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n"
        "answer ok\n" +
        scenario::QuorvexMenu("&Parametric", c.command));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  std::string("Dataset for ") + c.name +
                  " must contain continuous data, either in\n\n \xB7 independent dataset with 2 groups,\n "
                  "\xB7 list dataset containing a factor and data variable."}));
  }
}

}  // namespace
