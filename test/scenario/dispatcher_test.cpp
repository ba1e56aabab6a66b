// The command dispatcher as the user reaches it: simexcel runs a script of user actions
// with the add-in loaded from the build folder, which finds its system folder beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
