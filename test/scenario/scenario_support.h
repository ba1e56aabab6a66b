// What the scenario tests share: a machine folder of the test's own, and Excel running
// as the simexcel program runs it (its main window, its Application object for
// automation, add-ins opened through LoadLibrary), with the add-in library opened and
// closed as Excel opens and closes add-ins.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "excel_windows.h"
#include "ole_host.h"
#include "report_commands.h"
#include "simexcel/chart.h"
#include "simexcel/host.h"
#include "simexcel/shell.h"
#include "win_testing_system.h"
#include "win_testing_ui.h"

namespace scenario {

// A machine folder of the test's own.
class MachineFolder {
 public:
  MachineFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_scenario_XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
    qvwin::SetMachineFolder(m_path);
  }
  ~MachineFolder() {
    qvwin::SetMachineFolder("");
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  MachineFolder(const MachineFolder&) = delete;
  MachineFolder& operator=(const MachineFolder&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// A file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The simexcel program as the user starts it: what it printed (standard output, then
// standard error) and its exit status (-1 when it did not exit).
struct SimexcelRun {
  std::string output;
  int status = -1;
};

// Texts print as their Windows-1252 bytes (--raw), whatever the developer's locale.
inline SimexcelRun RunSimexcel(const std::string& machine, const std::string& arguments) {
  const std::string command = "QUORVEX_MACHINE_DIR='" + machine + "' '" + std::string(SIMEXCEL_PATH) + "' --raw " +
                              arguments + " 2>&1";
  SimexcelRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A script of user actions run by simexcel with the add-in, on a machine folder of its
// own; the files given are written beside the script first.
inline SimexcelRun RunSimexcelScript(const std::string& script,
                                     const std::vector<std::pair<std::string, std::string>>& files = {}) {
  MachineFolder machine;
  const std::string path = machine.path() + "/user.script";
  std::ofstream(path) << script;
  for (const auto& [name, content] : files) std::ofstream(machine.path() + "/" + name) << content;
  return RunSimexcel(machine.path(), "--addin '" + std::string(QUORVEX_XLL_PATH) + "' --script '" + path + "'");
}

// Whether the add-in library is loaded in this process already. A test that needs the
// library as freshly loaded skips itself when an earlier test left it loaded.
inline bool AddinAlreadyLoaded() {
  void* handle = dlopen(QUORVEX_XLL_PATH, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

class ExcelScenario : public testing::Test {
 protected:
  void SetUp() override {
    if (AddinAlreadyLoaded()) GTEST_SKIP() << "the add-in is loaded already: run each test in a process of its own";
    qvole::ResetOle();
    qvwin::ClearMessageBoxes();
  }
  void TearDown() override { QuitExcel(); }

  // Excel of a version with the workbook "Book1.xls" open.
  void StartExcel(int version) {
    QuitExcel();
    m_host = std::make_unique<simexcel::Host>(version);
    m_host->SetLogging(true);  // the tests read the call log
    m_windows = std::make_unique<simexcel::windows::ExcelWindows>(*m_host, m_printed);
    m_host->model().NewWorkbook(simexcel::kWorksheet, 1, "Book1.xls");
    m_host->ClearLog();
  }
  // Excel closes its add-ins and quits.
  void QuitExcel() {
    if (m_host) addins().CloseAll();
    m_windows.reset();
    m_host.reset();
  }

  simexcel::Host& host() { return *m_host; }
  simexcel::shell::AddinManager& addins() { return simexcel::shell::Shell::Of(*m_host).addins(); }
  simexcel::windows::ExcelWindows& windows() { return *m_windows; }

  void OpenAddin() {
    std::string error;
    ASSERT_TRUE(addins().Open(QUORVEX_XLL_PATH, error)) << error;
  }
  void CloseAddin() {
    std::string error;
    ASSERT_TRUE(addins().Close(QUORVEX_XLL_PATH, error)) << error;
  }

  // The calls of one function, as log texts.
  std::vector<std::string> CallsOf(const std::string& name) const {
    std::vector<std::string> calls;
    for (const simexcel::CallRecord& r : m_host->Log())
      if (r.name == name) calls.push_back(r.Text());
    return calls;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const qvwin::MessageBoxRecord& box : qvwin::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  bool Runs(const std::string& macro, simexcel::Value* result = nullptr) {
    simexcel::Value answer;
    std::string error;
    bool ran = addins().RunMacro(macro, answer, error);
    if (result) *result = answer;
    return ran;
  }

  // Runs script lines as the user (relative paths from the machine folder): "" when
  // every line ran and every dialog and message box answer was taken, else what failed.
  std::string RunScript(const std::string& script) {
    simexcel::shell::ScriptRunner runner(*m_host, m_printed);
    runner.SetBaseFolder(m_machine.path());
    windows().Attach(runner);
    std::string error;
    if (!runner.RunText("user.script", script, error)) return error;
    if (windows().UnusedAnswers() != 0) return "answers left unused";
    return "";
  }
  // The same, failing the test with what Excel's windows printed when a line does not run.
  void Run(const std::string& script) { ASSERT_EQ(RunScript(script), "") << m_printed.str(); }

  // The host folder of C:\Data, and a copy there of an example of system/Examples.
  std::filesystem::path DataFolder() const { return std::filesystem::path(m_machine.path()) / "C" / "Data"; }
  void CopyExampleToData(const std::string& example) {
    std::filesystem::create_directories(DataFolder());
    std::filesystem::copy_file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/" + example,
                               DataFolder() / example);
  }

  // The workbook whose window is titled "Unfiled reports", and a report sheet of it.
  simexcel::Workbook* UnfiledReports() const {
    for (simexcel::Window* window : m_host->model().windows())
      if (window->Title() == "Unfiled reports") return window->workbook();
    return nullptr;
  }
  const simexcel::Sheet* Report(const std::string& name) const {
    const simexcel::Workbook* book = UnfiledReports();
    return book ? book->FindSheet(name) : nullptr;
  }

  MachineFolder m_machine;
  std::ostringstream m_printed;  // what Excel's windows print
  std::unique_ptr<simexcel::Host> m_host;
  std::unique_ptr<simexcel::windows::ExcelWindows> m_windows;
};

// Excel 8 started with the add-in open before each test.
class AddinScenario : public ExcelScenario {
 protected:
  void SetUp() override {
    ExcelScenario::SetUp();
    if (IsSkipped()) return;
    StartExcel(8);
    OpenAddin();
  }
};

// The Mann-Whitney test from the menu on the copy of the example of two independent groups
// (Control in B4:B9, Treated in C4:C8) in C:\Data (CopyExampleToData("2indep.xls")): message
// 34 (new dataset) answered OK, the dataset dialog taken as offered, the two groups chosen in
// the parameters dialog, the rest as offered.
constexpr const char* kMannWhitneyOnDataCopy = R"(
open "C:\\Data\\2indep.xls"
select Data!B4
answer ok
dialog ok
dialog choose 5031 2
dialog choose 5032 3
dialog ok
menu Quorvex Non-parametric "Mann Whitney..."
)";

// The script lines that open an example of system/Examples and select a cell of its data.
inline std::string OpenExample(const std::string& example, const std::string& cell) {
  return "open \"" + std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/" + example + "\"\nselect Data!" +
         cell + "\n";
}

// The script lines of a report command on its own workbook in the source tree.
inline std::string ReportScript(const ReportCommand& command) {
  return ReportScript(command, std::string(QUORVEX_TEST_SOURCE_DIR) + "/" + command.workbook);
}

// What a report sheet shows, read as the user reads it.

// A cell's text without the writer's padding (blanks and 0xA0 around it); "" for a value
// that is not a text.
inline std::string LabelText(const simexcel::Value& value) {
  if (!value.IsText()) return "";
  const std::string& text = value.str();
  const size_t first = text.find_first_not_of(" \xA0");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \xA0") - first + 1);
}

// The first row whose column A reads exactly `label`; -1 when there is none.
inline int32_t RowLabelled(const simexcel::Sheet& sheet, const std::string& label) {
  for (const auto& [key, cell] : sheet.cells())
    if (key.second == 0 && LabelText(cell.value) == label) return key.first;
  return -1;
}

// The first row whose label in column A ends with `label` (the writer pads labels with
// 0xA0 and indents them); -1 when there is none.
inline int32_t RowOf(const simexcel::Sheet& sheet, const std::string& label) {
  for (const auto& [key, cell] : sheet.cells()) {
    if (key.second != 0 || !cell.value.IsText()) continue;
    std::string text = cell.value.str();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\xA0')) text.pop_back();
    if (text.size() >= label.size() && text.compare(text.size() - label.size(), label.size(), label) == 0)
      return key.first;
  }
  return -1;
}

// The number in column `col` (from 0) of the row labelled `label`; NaN for no number.
inline double Number(const simexcel::Sheet& sheet, const std::string& label, int32_t col) {
  const int32_t row = RowOf(sheet, label);
  const simexcel::Value value = row < 0 ? simexcel::Value() : sheet.ValueAt(row, col);
  return value.IsNumber() ? value.num() : std::nan("");
}

// The embedded chart of that object name (a report's charts are named by their id).
inline const simexcel::Chart* ChartOf(const simexcel::Sheet& sheet, const std::string& name) {
  for (const simexcel::DrawingObject& object : sheet.objects)
    if (object.chart && object.name == name) return &*object.chart;
  return nullptr;
}

// The numbers a series' x or y data evaluate to on the chart's sheet; NaN for a point
// that is not a number.
inline std::vector<double> SeriesNumbers(const simexcel::Sheet& sheet, const simexcel::SeriesData& data) {
  std::vector<double> numbers;
  for (const simexcel::Value& point : simexcel::SeriesPoints(sheet, data))
    numbers.push_back(point.IsNumber() ? point.num() : std::nan(""));
  return numbers;
}

}  // namespace scenario
