// Reports moved into their dataset's workbook (Move To Dataset Workbook), in-process as
// the simexcel program runs them: the workbook saved, closed and opened again, the report
// still updates from the data beside it, for every one of the 29 tests; Update, Edit Test
// Parameters, Update All and Move over several saves; a copy of the file updates from its
// own data; and Move finds a workbook whose window keeps another title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::ReportCommand;

class MovedReport : public scenario::AddinScenario {
 protected:
  // A copy of a workbook of the source tree in C:\Data, under the name given (its own by
  // default); answers the script's path of the copy.
  std::string CopyToData(const std::string& source, std::string name = "") {
    if (name.empty()) name = std::filesystem::path(source).filename().string();
    std::filesystem::create_directories(DataFolder());
    std::filesystem::copy_file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/" + source, DataFolder() / name);
    return "C:\\\\Data\\\\" + name;
  }
  // The user saves the workbook, closes it and opens it again.
  void SaveCloseReopen(const std::string& book, const std::string& path) {
    Run("save " + Quoted(book) + " \"" + path + "\"\nclose " + Quoted(book) + "\nopen \"" + path + "\"\n");
  }
  static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
  // The script line that makes the report sheet of the book active.
  static std::string SelectReport(const std::string& book, const std::string& sheet) {
    return "select '[" + book + "]" + sheet + "'!A1\n";
  }
  const simexcel::Sheet* SheetOf(const std::string& book, const std::string& sheet) const {
    const simexcel::Workbook* found = m_host->model().FindWorkbook(book);
    return found ? found->FindSheet(sheet) : nullptr;
  }
  // Mann-Whitney's U on the report (the row labelled "U").
  double U(const std::string& book) const {
    const simexcel::Sheet* sheet = SheetOf(book, "Mann-Whitney 1");
    return sheet ? scenario::Number(*sheet, "U", 1) : -1;
  }
};

// The test's report made on a copy of its workbook, moved into it, the workbook saved,
// closed and opened again: Update writes the report anew (a new sheet in its place) with
// no message.
class EveryTestMoved : public MovedReport, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryTestMoved, UpdatesAfterSavingAndReopening) {
  const ReportCommand& command = scenario::ReportCommandNamed(GetParam());
  ASSERT_FALSE(command.workbook.empty());
  const std::string book = std::filesystem::path(command.workbook).filename().string();
  const std::string path = CopyToData(command.workbook);
  Run(scenario::ReportScript(command, path));
  ASSERT_NE(Report(command.sheet), nullptr) << m_printed.str();
  qvwin::ClearMessageBoxes();
  Run("button Report 1\n");  // Move To Dataset Workbook
  ASSERT_NE(SheetOf(book, command.sheet), nullptr);
  SaveCloseReopen(book, path);
  const simexcel::Sheet* before = SheetOf(book, command.sheet);
  ASSERT_NE(before, nullptr);
  const uint32_t id = before->id();

  Run(SelectReport(book, command.sheet) + "button Report 4\n");  // Update
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  const simexcel::Sheet* after = SheetOf(book, command.sheet);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->id(), id);
  EXPECT_NE(after->FindName("__sm_TV_0"), nullptr);
  const simexcel::NameDef* link = after->FindName("__sm_EV_0");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->formula.find('['), std::string::npos) << link->formula;  // local
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const ReportCommand& command : scenario::ReportCommands()) names.push_back(command.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Reports, EveryTestMoved, ::testing::ValuesIn(CommandNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// One moved Mann-Whitney report over several saves and reopens, each time another report
// command after another value typed into the data. U from R: 6 * 5 -
// wilcox.test(c(x, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 6.8))$statistic.
TEST_F(MovedReport, EveryReportCommandWorksAfterEachSaveAndReopen) {
  CopyToData("system/Examples/2indep.xls");
  Run(scenario::kMannWhitneyOnDataCopy);
  Run("button Report 1\n");
  qvwin::ClearMessageBoxes();
  const struct {
    const char* what;
    const char* answersAndButton;
    const char* first;  // the first Control score typed
    double u;           // after the command
  } steps[] = {
      {"Update", "button Report 4\n", "12.9", 1},
      {"Edit Test Parameters", "dialog ok\nbutton Report 7\n", "0.5", 6},
      {"Update All", "button Report 5\n", "2.9", 4},
      // Already in its dataset's workbook: Move leaves the report where it is.
      {"Move", "button Report 1\n", "12.9", 4},
      {"Update", "button Report 4\n", "12.9", 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    SaveCloseReopen("2indep.xls", "C:\\\\Data\\\\2indep.xls");
    Run(std::string("type Data!B4 ") + step.first + "\n" + SelectReport("2indep.xls", "Mann-Whitney 1") +
        step.answersAndButton);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(U("2indep.xls"), step.u);
    EXPECT_EQ(m_host->model().ActiveSheet(), SheetOf("2indep.xls", "Mann-Whitney 1"));
  }
}

// The moved report's file copied to another folder and name: the copy's report updates
// from the copy's data, with the original open beside it or not.
TEST_F(MovedReport, ACopyOfTheFileUpdatesFromItsOwnData) {
  CopyToData("system/Examples/2indep.xls");
  Run(scenario::kMannWhitneyOnDataCopy);
  Run("button Report 1\n");
  Run("save 2indep.xls \"C:\\\\Data\\\\2indep.xls\"\n");
  std::filesystem::create_directories(DataFolder().parent_path() / "Copies");
  std::filesystem::copy_file(DataFolder() / "2indep.xls", DataFolder().parent_path() / "Copies" / "Scores 2.xls");
  qvwin::ClearMessageBoxes();
  for (bool originalOpen : {true, false}) {
    SCOPED_TRACE(originalOpen ? "the original open" : "the original closed");
    if (!originalOpen) Run("close 2indep.xls\nclose \"Scores 2.xls\"\n");
    Run("open \"C:\\\\Copies\\\\Scores 2.xls\"\ntype Data!B4 0.5\n" + SelectReport("Scores 2.xls", "Mann-Whitney 1") +
        "button Report 4\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(U("Scores 2.xls"), 6);
    if (originalOpen) {
      EXPECT_EQ(U("2indep.xls"), 4);  // the original untouched
    }
  }
}

// An example saved under another name keeps its window's title ("2indep.xls"): Move opens
// the closed data, shows their window and takes the user to the report there; a second
// report moves the same way.
TEST_F(MovedReport, MoveFindsTheDataWhoseWindowHasAnotherTitle) {
  const std::string path = CopyToData("system/Examples/2indep.xls", "Scores.xls");
  Run("open \"" + path +
      "\"\nselect Data!B4\nanswer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n"
      "menu Quorvex Non-parametric \"Mann Whitney...\"\n"
      "select '[Scores.xls]Data'!B4\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\nmenu Quorvex Non-parametric \"Mann Whitney...\"\n"
      "save Scores.xls \"" +
      path + "\"\nclose Scores.xls\n");
  qvwin::ClearMessageBoxes();
  for (const char* sheet : {"Mann-Whitney 1", "Mann-Whitney 2"}) {
    SCOPED_TRACE(sheet);
    Run(std::string("select '[Unfiled reports]") + sheet + "'!A1\nbutton Report 1\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    const simexcel::Workbook* data = m_host->model().FindWorkbook("Scores.xls");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Windows().front()->Title(), "2indep.xls");
    EXPECT_FALSE(data->Windows().front()->hidden);
    EXPECT_EQ(m_host->model().ActiveSheet(), data->FindSheet(sheet));
  }
}

}  // namespace
