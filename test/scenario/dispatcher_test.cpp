// The command dispatcher as the user reaches it: simexcel runs a script of user actions
// with the add-in loaded from the build folder, which finds its system folder beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scenario_support.h"

namespace {

std::string RunScript(const std::string& script) {
  scenario::MachineFolder machine;
  const std::string path = machine.path() + "/road.script";
  std::ofstream(path) << script;
  const std::string command = "QUORVEX_MACHINE_DIR='" + machine.path() + "' '" + SIMEXCEL_PATH + "' --addin '" +
                              QUORVEX_XLL_PATH + "' --script '" + path + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::string kExample = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls";

}  // namespace

TEST(DispatcherRoad, ATestOnANewDatasetAsksForItsSetUpAndCancellingEndsSilently) {
  const std::string output = RunScript("open " + kExample +
                                       "\nselect Data!B4\nanswer ok\ndialog cancel\n"
                                       "run QUORVEX.COMMAND(1043)\nprint active\n");
  EXPECT_EQ(Count(output, "message box"), 1u) << output;
  EXPECT_NE(output.find("New dataset found."), std::string::npos) << output;
  // Back on the user's data, and no report was made.
  EXPECT_NE(output.find("sheet [2indep.xls]Data"), std::string::npos) << output;
  EXPECT_EQ(output.find("Unfiled"), std::string::npos) << output;
}

TEST(DispatcherRoad, CommandsWithoutTheirDataOrSheetShowOnlyTheNoDatasetMessage) {
  // A test on an empty cell away from the data: message 64. Update and update all with
  // no report sheet active: nothing.
  const std::string output = RunScript("open " + kExample +
                                       "\nselect Data!F20\nrun QUORVEX.COMMAND(1043)\n"
                                       "run QUORVEX.COMMAND(20095)\nrun QUORVEX.COMMAND(28673)\n");
  EXPECT_EQ(Count(output, "message box"), 1u) << output;
  EXPECT_NE(output.find("No dataset was found."), std::string::npos) << output;
}

// The whole road from the menu command: the new dataset set up in its dialog, the
// parameters dialog answered, the report filed. The dataset dialog reads the layout again
// into a new dataset of the same source, and the report must take that one: the one the
// command found is left without variables, and the test would see empty groups.
TEST(DispatcherRoad, ATestOnANewDatasetMakesItsReportAfterBothDialogs) {
  std::ifstream file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/road.script");
  std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string marker = "open ../../../system/Examples/2indep.xls";
  const size_t at = script.find(marker);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, marker.size(), "open " + kExample);
  const std::string output = RunScript(script);
  EXPECT_EQ(Count(output, "message box"), 1u) << output;  // only "New dataset found."
  EXPECT_NE(output.find("Mann-Whitney 1"), std::string::npos) << output;
  // Against R: wilcox.test(c(2.9,5.1,7.4,8,9.6,10.2), c(1.1,2.3,3.5,4.2,6.8)) gives W = 26
  // (group 2's U) and p = 0.05194805; U = 6 * 5 - 26 = 4.
  EXPECT_NE(output.find("0.051948052"), std::string::npos) << output;
  EXPECT_NE(output.find("U                           4"), std::string::npos) << output;
}
