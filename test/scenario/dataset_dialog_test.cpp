// The dataset dialog from the Data menu as the user meets it, in-process as the simexcel
// program runs it: what it proposes for an example's dataset, what OK and Cancel leave in
// the workbook, and that reports on the dataset still update afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::LabelText;
using scenario::RowOf;

class DatasetDialogScenario : public scenario::AddinScenario {
 protected:
  // The dataset records of the sheet.
  static std::vector<std::string> DatasetRecords(const simexcel::Sheet& sheet) {
    std::vector<std::string> out;
    for (const simexcel::NameDef& name : sheet.names())
      if (name.name.rfind("__sm_DR_", 0) == 0) out.push_back(name.name);
    return out;
  }

  // Every name of the sheet with what it holds.
  static std::vector<std::string> Names(const simexcel::Sheet& sheet) {
    std::vector<std::string> out;
    for (const simexcel::NameDef& name : sheet.names())
      out.push_back(name.name + " " + name.value.DebugText() + " " + name.formula);
    return out;
  }
};

// The Mann-Whitney test on the example of two independent groups, its new dataset set up
// with the given answers to the dataset dialog.
std::string MannWhitney(const std::string& setUp) {
  return scenario::OpenExample("2indep.xls", "B4") + "answer ok\n" + setUp +
         "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
         scenario::QuorvexMenu("&Non-parametric", "&Mann Whitney...");
}
// The dataset set up as the dialog proposes it.
const std::string kMannWhitney = MannWhitney("dialog ok\n");

// The dataset's name that the dialog proposed and the user accepted names the report.
// Reset in Dataset properties then Cancel, or then OK, leaves the report's link to its
// dataset whole: Update makes a new report without a message each time.
TEST_F(DatasetDialogScenario, ResetThenCancelOrOkLeavesTheReportsOnTheDatasetUpdating) {
  Run(kMannWhitney);
  ASSERT_EQ(Messages().size(), 1u);  // "New dataset found."
  qvwin::ClearMessageBoxes();
  const simexcel::Sheet* report = Report("Mann-Whitney 1");
  ASSERT_NE(report, nullptr);
  const int32_t datasetRow = RowOf(*report, "Dataset");
  ASSERT_GE(datasetRow, 0);
  EXPECT_EQ(LabelText(report->ValueAt(datasetRow, 1)), "Dataset 1");

  const simexcel::Sheet* data = host().model().FindWorkbook("2indep.xls")->FindSheet("Data");
  for (const char* answer : {"ok", "cancel"}) {
    SCOPED_TRACE(answer);
    const std::vector<std::string> records = Names(*data);
    Run(std::string("select [2indep.xls]Data!B4\ndialog click 3\ndialog ") + answer + "\nmenu Data Dataset...\n");
    if (std::string(answer) == "cancel") {
      EXPECT_EQ(Names(*data), records);
    }
    const uint32_t before = Report("Mann-Whitney 1")->id();
    Run("select '[Unfiled reports]Mann-Whitney 1'!A1\nbutton Report 4\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ASSERT_NE(Report("Mann-Whitney 1"), nullptr);
    EXPECT_NE(Report("Mann-Whitney 1")->id(), before);
  }
}

// Reset in the set-up dialog of a new dataset, then OK: what comes next takes the dataset
// the dialog saved, not the one first found on the range. The range keeps one dataset
// record; a report links and names it and updates without a message.
TEST_F(DatasetDialogScenario, ResetWhileSettingUpANewDatasetLeavesOneDatasetRecord) {
  const struct {
    const char* road;
    std::string script;
    bool report;
  } cases[] = {
      {"a new report", MannWhitney("dialog click 3\ndialog ok\n"), true},
      {"Variable properties",
       scenario::OpenExample("2indep.xls", "C4") +
           "answer ok\ndialog click 3\ndialog ok\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road);
    StartExcel(8);
    OpenAddin();
    qvwin::ClearMessageBoxes();
    Run(c.script);
    ASSERT_EQ(Messages().size(), 1u);  // "New dataset found."
    const simexcel::Sheet* data = host().model().FindWorkbook("2indep.xls")->FindSheet("Data");
    const std::vector<std::string> records = DatasetRecords(*data);
    EXPECT_EQ(records.size(), 1u) << testing::PrintToString(Names(*data));
    if (records.size() != 1 || !c.report) continue;

    const simexcel::Sheet* report = Report("Mann-Whitney 1");
    ASSERT_NE(report, nullptr);
    const simexcel::NameDef* link = report->FindName("__sm_EV_0");
    ASSERT_NE(link, nullptr);
    const std::string linked = link->value.DebugText() + link->formula;
    EXPECT_NE(linked.find(records[0]), std::string::npos) << linked;
    EXPECT_EQ(LabelText(report->ValueAt(RowOf(*report, "Dataset"), 1)), "Dataset 1");
    qvwin::ClearMessageBoxes();
    const uint32_t before = report->id();
    Run("select '[Unfiled reports]Mann-Whitney 1'!A1\nbutton Report 4\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ASSERT_NE(Report("Mann-Whitney 1"), nullptr);
    EXPECT_NE(Report("Mann-Whitney 1")->id(), before);
    EXPECT_EQ(DatasetRecords(*data), records);
  }
}

// Data > Dataset... on the repeated-measures example proposes its two header rows, and OK
// unchanged leaves the dataset as it was: the repeated-measures ANOVA still runs on the
// three doses of all ten subjects.
TEST_F(DatasetDialogScenario, OkUnchangedOnARepeatedMeasuresExampleKeepsItsTest) {
  Run(scenario::OpenExample("ANOVA1wr.xls", "B5") + "dialog print\ndialog ok\nmenu Data Dataset...\n" +
      "dialog type 5015 \" \"\ndialog ok\n" + scenario::QuorvexMenu("&ANOVA", "1-way &repeated measures..."));
  const std::string printed = m_printed.str();
  const size_t repeats = printed.find("control 1114 ");
  ASSERT_NE(repeats, std::string::npos) << printed;
  EXPECT_NE(printed.substr(repeats, printed.find('\n', repeats) - repeats).find(" checked"), std::string::npos)
      << printed;
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  const simexcel::Sheet* report = Report("Repeated ANOVA 1");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(LabelText(report->ValueAt(RowOf(*report, "Variables"), 1)), "Dose - 0 mg, 100 mg, 200 mg");
  EXPECT_EQ(scenario::Number(*report, "n", 1), 10);
}

}  // namespace
