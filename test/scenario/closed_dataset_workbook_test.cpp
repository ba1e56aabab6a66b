// Reports whose dataset lies in a workbook the user has closed, in-process as the simexcel
// program runs them: the report opens it hidden to reach the dataset, and whatever the
// user does to it on the way is kept where the user can see and save it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

// The Mann-Whitney test on a copy of the example of two independent groups in C:\Data,
// its new dataset set up as the dialog proposes it.
constexpr const char* kReport = R"(
open "C:\\Data\\2indep.xls"
select Data!B4
answer ok
dialog ok
dialog choose 5031 2
dialog choose 5032 3
dialog ok
menu Quorvex Non-parametric "Mann Whitney..."
)";

class ClosedDatasetWorkbook : public scenario::ExcelScenario {
 protected:
  void SetUp() override {
    scenario::ExcelScenario::SetUp();
    if (IsSkipped()) return;
    const std::filesystem::path folder = std::filesystem::path(m_machine.path()) / "C" / "Data";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls",
                               folder / "2indep.xls");
    StartExcel(8);
    OpenAddin();
    Run(kReport);
    qvwin::ClearMessageBoxes();  // "New dataset found."
  }

  void Run(const std::string& script) { ASSERT_EQ(RunScript(script), "") << m_printed.str(); }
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
