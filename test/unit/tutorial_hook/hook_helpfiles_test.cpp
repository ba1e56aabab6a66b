// The package's help files in the help viewer with the hook: every tutorial button sends
// its step code (plain and animated) to the channel window, the welcome window is placed
// and keeps its box, and the add-in's help has the windows and contexts it opens.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "win_testing_help.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace {

// The WM_TCARD codes the help buttons have sent to the channel window, in order.
std::vector<uint32_t> theCodes;

// Records each code and answers 0. Unlike the exports test, these tests check only which codes
// arrive.
LRESULT CALLBACK ChannelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TCARD) {
    theCodes.push_back(static_cast<uint32_t>(wParam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class HelpFilesTest : public systest::MachineTest {
 protected:
  // The help files are read from the system folder of the source tree that QUORVEX_SOURCE_DIR
  // names. The channel window exists before the viewer starts, so the buttons have somewhere to
  // send their codes.
  void SetUp() override {
    MachineTest::SetUp();
    qvwin::ResetUi();
    theCodes.clear();
    system_ = qvwin::WindowsPath(std::string(std::getenv("QUORVEX_SOURCE_DIR")) + "/system") + "\\";
    WNDCLASSA wc{};
    wc.lpfnWndProc = ChannelProc;
    wc.lpszClassName = "HelpFilesChannel";
    RegisterClassA(&wc);
    channel_ = CreateWindowExA(0, "HelpFilesChannel", "QuorvexChannel", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
    qvwin::StartHelpViewer();
  }
  void TearDown() override {
    qvwin::StopHelpViewer();
    qvwin::ResetUi();
    MachineTest::TearDown();
  }
  // On failure, the viewer's own account of the problem becomes a test failure, and false is
  // returned so callers can ASSERT on it.
  bool Open(const std::string& file, UINT command, ULONG_PTR data) {
    bool opened = WinHelpA(nullptr, (system_ + file).c_str(), command, data);
    if (!opened) ADD_FAILURE() << qvwin::HelpViewerProblem();
    return opened;
  }
  void Press(const char* window, const std::string& label) {
    std::string error;
    EXPECT_TRUE(qvwin::PressHelpButton(window, label, &error)) << error;
  }
  // The context of the index-th window the viewer lists. at() throws if there are fewer windows,
  // so a missing window fails the test.
  int32_t Context(size_t index = 0) { return qvwin::HelpWindows().at(index).context; }

  std::string system_;
  HWND channel_ = nullptr;
};

// Tutorial n (counting from 0) opens at context 30001 + n, and Begin sends 100 * (n + 1). Each
// step's "Do it" sends the step code and "Show me" sends code + 10000. End sends 1, so tutorial 1
// yields 100, 1010, 11010, 1020, 11020, and so on, then 1.
TEST_F(HelpFilesTest, EveryTutorialStepHasItsPlainAndAnimatedButton) {
  const std::vector<std::vector<uint32_t>> steps = {
      {1010, 1020, 1030, 1100, 1205},
      {2017, 2018, 2019, 2050, 2067, 2068, 2069, 2109, 2110, 2239, 2240, 2248, 2249, 2268, 2269, 2278, 2279, 2300},
      {3018, 3019, 3020, 3030, 3051, 3052, 3053, 3070, 3110},
  };
  for (size_t n = 0; n < steps.size(); ++n) {
    SCOPED_TRACE(n + 1);
    theCodes.clear();
    ASSERT_TRUE(Open("tutorial.hlp>tutorial", HELP_CONTEXT, 30001 + n));
    // The add-in finds the window by this caption to show and hide it.
    EXPECT_EQ(FindWindowA(nullptr, "Quorvex Tutorial"), qvwin::HelpWindows().at(0).window);
    Press("tutorial", "Start again");
    Press("tutorial", "Begin");
    std::vector<uint32_t> expected = {static_cast<uint32_t>(100 * (n + 1))};
    for (size_t i = 0; i < steps[n].size(); ++i) {
      EXPECT_EQ(static_cast<uint32_t>(Context()), steps[n][i]);
      Press("tutorial", "Do it");
      Press("tutorial", "Show me");
      expected.push_back(steps[n][i]);
      expected.push_back(steps[n][i] + 10000);
      // The last step has no Next, because End follows it.
      if (i + 1 < steps[n].size()) Press("tutorial", "Next");
    }
    Press("tutorial", "End");
    expected.push_back(1);
    EXPECT_EQ(theCodes, expected);
  }
  // The last window of the file closing unloads the hook, which ends the tutorial.
  theCodes.clear();
  std::string error;
  // Closing the last tutorial window unloads the hook, and the unload sends step 0.
  ASSERT_TRUE(qvwin::CloseHelpWindow("tutorial", &error)) << error;
  EXPECT_EQ(theCodes, std::vector<uint32_t>{0});
}

// A stored 0 opens the box ticked, and the two clicks leave it clear. The value is written only on
// leaving the topic, which is why 1 appears after Tutorials is pressed.
TEST_F(HelpFilesTest, TheWelcomeWindowIsCentredAndItsBoxKeepsTheSetting) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD value = 0;
  RegSetValueExA(key, "ShowWelcome", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  ASSERT_TRUE(Open("welcome.hlp>welcome", HELP_CONTEXT, 30000));
  std::string text = qvwin::DescribeHelpWindows();
  // DescribeHelpWindows gives one text line per window, so find() checks each expected placement
  // and state without depending on line order.
  EXPECT_NE(text.find("help window welcome \"Welcome to Quorvex\" at 222,206 580x355"), std::string::npos) << text;
  EXPECT_NE(text.find("embedded QuorvexHelp_ShowWelcome 640x480 box ticked"), std::string::npos) << text;
  Press("welcome", "Don't show this screen at start-up");
  std::string error;
  ASSERT_TRUE(qvwin::ClickHelpBox("welcome", &error)) << error;
  ASSERT_TRUE(qvwin::ClickHelpBox("welcome", &error)) << error;  // back to clear

  // The buttons of the other topics: tutorials and example workbooks.
  Press("welcome", "Tutorials");
  EXPECT_EQ(Context(), 30001);  // leaving the topic wrote the box: clear, so 1
  DWORD size = sizeof value;
  RegQueryValueExA(key, "ShowWelcome", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(value, 1u);
  // The three tutorial buttons send 100, 200 and 300, the same codes Begin sends. The two
  // example-workbook buttons send 30020 and 30046.
  for (const char* label : {"Tutorial 1: entering and describing data", "Tutorial 2: analysis of variance",
                            "Tutorial 3: tables and proportions"})
    Press("welcome", label);
  Press("welcome", "Back");
  Press("welcome", "Examples");
  Press("welcome", "Kappa.xls");
  Press("welcome", "runs.xls");
  EXPECT_EQ(theCodes, (std::vector<uint32_t>{100, 200, 300, 30020, 30046}));
  RegCloseKey(key);
}

TEST_F(HelpFilesTest, TheAddinsHelpHasTheWindowsAndContextsItOpens) {
  ASSERT_TRUE(Open("quorvex.hlp", HELP_FINDER, 0));
  EXPECT_EQ(Context(), 1);
  // Each window name opens a further viewer window: notmain is the second and testinfo the third.
  // Each testinfo call replaces that window's topic instead of adding a window.
  ASSERT_TRUE(Open("quorvex.hlp>notmain", HELP_CONTEXT, 246));
  EXPECT_EQ(qvwin::HelpWindows().at(1).name, "notmain");
  // One topic per test command of the menu, in the window testinfo.
  for (ULONG_PTR id : {1008, 1024, 1029, 1043, 1056, 1072, 1088, 1201, 1235, 1232, 1217}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(Open("quorvex.hlp>testinfo", HELP_CONTEXT, id));
    EXPECT_EQ(Context(2), static_cast<int32_t>(id));
  }
  // Closing testinfo through a macro command leaves the main and notmain windows.
  ASSERT_TRUE(WinHelpA(nullptr, (system_ + "quorvex.hlp").c_str(), HELP_COMMAND,
                       reinterpret_cast<ULONG_PTR>("CloseWindow(\"testinfo\")")));
  EXPECT_EQ(qvwin::HelpWindows().size(), 2u);
  const DWORD ids[4] = {1001, 0, 0, 0};
  // The id array is read as control and context pairs ended by zeros. Opening its pop-up sends no
  // step code to the channel.
  EXPECT_TRUE(WinHelpA(nullptr, (system_ + "quorvex.hlp").c_str(), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(ids)));
  EXPECT_TRUE(theCodes.empty());
}

}  // namespace
