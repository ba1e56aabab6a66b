// Reports whose dataset lies in a workbook the user has closed, in-process as the simexcel
// program runs them: the report opens it hidden to reach the dataset, and whatever the
// user does to it on the way is kept where the user can see and save it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

class ClosedDatasetWorkbook : public scenario::ExcelScenario {
 protected:
  void SetUp() override {
    scenario::ExcelScenario::SetUp();
    if (IsSkipped()) return;
    CopyExampleToData("2indep.xls");
    StartExcel(8);
    OpenAddin();
    Run(scenario::kMannWhitneyOnDataCopy);
    qvwin::ClearMessageBoxes();  // "New dataset found."
  }

  // The user saves the data and closes it.
  void CloseData() { Run("save 2indep.xls \"C:\\\\Data\\\\2indep.xls\"\nclose 2indep.xls\n"); }

  const simexcel::Sheet* Active() { return m_host->model().ActiveSheet(); }
  bool ToolbarShown() {
    const simexcel::shell::Toolbar* bar = simexcel::shell::Shell::Of(*m_host).toolbars().Find("Report");
    return bar != nullptr && bar->visible;
  }
};

// Move To Dataset Workbook opens the data, keeps it shown, and takes the user to the
// report in it, with the report toolbar.
TEST_F(ClosedDatasetWorkbook, MoveShowsTheReportInItsDatasetWorkbook) {
  CloseData();
  ASSERT_EQ(m_host->model().FindWorkbook("2indep.xls"), nullptr);
  Run("button Report 1\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  const simexcel::Workbook* data = m_host->model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->Windows().front()->hidden);
  ASSERT_NE(data->FindSheet("Mann-Whitney 1"), nullptr);
  EXPECT_EQ(Active(), data->FindSheet("Mann-Whitney 1"));
  EXPECT_TRUE(ToolbarShown());
}

// A dataset that reads as new during an Update (its record kept the cells but lost its
// values) is set up in the dialog: the workbook opened hidden to reach it stays open and
// shown, holding the set-up for the user to save, and the next Update asks nothing.
TEST_F(ClosedDatasetWorkbook, ASetUpDuringAnUpdateIsKeptInTheShownDatasetWorkbook) {
  auto isDatasetValues = [](const simexcel::NameDef& name) { return name.name.rfind("__sm_DV", 0) == 0; };
  std::vector<simexcel::NameDef>& names = m_host->model().FindWorkbook("2indep.xls")->FindSheet("Data")->names();
  ASSERT_EQ(std::count_if(names.begin(), names.end(), isDatasetValues), 1);
  names.erase(std::remove_if(names.begin(), names.end(), isDatasetValues), names.end());
  CloseData();

  Run("select '[Unfiled reports]Mann-Whitney 1'!A1\nanswer ok\ndialog ok\nbutton Report 4\n");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("New dataset found.", 0), 0u) << Messages()[0];
  const simexcel::Workbook* data = m_host->model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->Windows().front()->hidden);
  const std::vector<simexcel::NameDef>& kept = data->FindSheet("Data")->names();
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(), isDatasetValues), 1);
  // The updated report is what the user sees.
  EXPECT_EQ(Active()->name(), "Mann-Whitney 1");
  EXPECT_TRUE(ToolbarShown());

  qvwin::ClearMessageBoxes();
  Run("select '[Unfiled reports]Mann-Whitney 1'!A1\nbutton Report 4\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

}  // namespace
