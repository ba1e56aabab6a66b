// The main job (scripts/main-job, which scripts/run-main runs after its build) prints
// what the README says on every run: it runs its scripts on a machine folder of its own,
// so a level that a user's own run remembered changes none of its reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scenario_support.h"

namespace {

const std::string kSource = QUORVEX_TEST_SOURCE_DIR;

// What a command prints on standard output; its exit status in `status`.
std::string Output(const std::string& command, int& status) {
  std::string output;
  status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  status = pclose(pipe);
  return output;
}

TEST(MainJob, ALevelRememberedOnTheMachineChangesNothingItPrints) {
  // The user's own run with a 90% level remembers it in the machine folder in effect.
  scenario::MachineFolder machine;
  std::string own = scenario::ReadFile(kSource + "/test/data/excel/own_data.script");
  const size_t ok = own.rfind("dialog ok\n");
  ASSERT_NE(ok, std::string::npos);
  own.insert(ok, "dialog type 5025 90\n");
  std::ofstream(machine.path() + "/own.script") << own;
  std::ofstream(machine.path() + "/own_data.xls") << scenario::ReadFile(kSource + "/test/data/excel/own_data.xls");
  const std::string addin = "--addin '" + std::string(QUORVEX_XLL_PATH) + "' ";
  scenario::SimexcelRun run = scenario::RunSimexcel(machine.path(),
                                                    addin + "--script '" + machine.path() + "/own.script'");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("90% CI"), std::string::npos) << run.output;
  // The road run on that folder by hand offers the remembered level.
  run = scenario::RunSimexcel(machine.path(), addin + "--script '" + kSource + "/test/data/excel/road.script'");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("91.8% CI"), std::string::npos) << run.output;

  // The main job with the same machine folder in effect shows the README's road.
  const std::string bin = std::filesystem::path(SIMEXCEL_PATH).parent_path().string();
  ASSERT_TRUE(std::filesystem::exists(bin + "/quorvex.xll"));
  int status = -1;
  const std::string output = Output("QUORVEX_MACHINE_DIR='" + machine.path() + "' bash '" + kSource +
                                        "/scripts/main-job' '" + bin + "' 2>/dev/null",
                                    status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("97.0% CI                   -0.600"), std::string::npos) << output;
  EXPECT_EQ(output.find("91.8% CI"), std::string::npos) << output;
  EXPECT_NE(
      output.find("main job: simexcel --addin " + bin + "/quorvex.xll --script test/data/excel/regression.script\n"),
      std::string::npos)
      << output;
}

}  // namespace
