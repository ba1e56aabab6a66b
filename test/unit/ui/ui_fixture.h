// Shared fixture of the ui tests: the add-in's resources, a simulated Excel with an
// add-in call under way, Excel's main window, and helpers over the drawing records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/afxwin.h"
#include "framework/testing.h"
#include "simexcel/host.h"
#include "win_testing_system.h"
#include "win_testing_ui.h"

namespace ui_test {

class UiTest : public ::testing::Test {
 public:
  struct Command {
    HWND to;
    WPARAM wParam;
    LPARAM lParam;
  };

 protected:
  void SetUp() override;
  void TearDown() override;

  // Restarts Excel of a version (7 or 8).
  void StartExcel(int version);
  HWND Excel() const { return m_excel; }
  simexcel::Host& host() { return *m_host; }
  // The names of the recorded Excel calls of one function ("xlEnableXLMsgs").
  int CountCalls(const std::string& name) const;

  // Resources come from the add-in (the default) or from the tests' own bitmaps.
  void UseTestResources(bool on);

  // A visible top-level window to hold controls (client 400 x 300 at 100, 100). Its
  // WM_COMMAND messages are recorded.
  HWND MakeHost();
  static std::vector<Command> Commands();
  static void ClearCommands();

  static std::vector<qvwin::DrawRecord> Records(const std::string& op, HWND window = nullptr);
  static std::vector<std::string> Texts(HWND window = nullptr);

 private:
  std::unique_ptr<simexcel::Host> m_host;
  std::unique_ptr<simexcel::Host::AddinCall> m_call;
  HWND m_excel = nullptr;
};

}  // namespace ui_test
