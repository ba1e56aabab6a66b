// What the scenario tests share: a machine folder of the test's own, and Excel running
// as the simexcel program runs it (its main window, its Application object for
// automation, add-ins opened through LoadLibrary), with the add-in library opened and
// closed as Excel opens and closes add-ins.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "excel_windows.h"
#include "ole_host.h"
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

  MachineFolder m_machine;
  std::ostringstream m_printed;  // what Excel's windows print
  std::unique_ptr<simexcel::Host> m_host;
  std::unique_ptr<simexcel::windows::ExcelWindows> m_windows;
};

}  // namespace scenario
