// Two runs of the main job (scripts/main-job) print the same bytes: nothing it prints
// depends on where the dynamic loader put a library (the framework's window classes
// are named after their module's address), on the machine folder made for the run, or
// on the clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scenario_support.h"

namespace {

const std::string kSource = QUORVEX_TEST_SOURCE_DIR;

struct JobRun {
  std::string out, err;
  int status = -1;
};

// The main job on the build's programs; its standard output and error apart, so that
// their interleaving plays no part.
JobRun RunMainJob(const std::string& folder) {
  const std::string bin = std::filesystem::path(SIMEXCEL_PATH).parent_path().string();
  JobRun run;
  run.status = std::system(
      ("cd '" + kSource + "' && bash scripts/main-job '" + bin + "' >'" + folder + "/out' 2>'" + folder + "/err'")
          .c_str());
  run.out = scenario::ReadFile(folder + "/out");
  run.err = scenario::ReadFile(folder + "/err");
  return run;
}

TEST(MainJobRepeat, TwoRunsPrintTheSameBytes) {
  scenario::MachineFolder scratch;
  std::filesystem::create_directory(scratch.path() + "/1");
  std::filesystem::create_directory(scratch.path() + "/2");
  const JobRun first = RunMainJob(scratch.path() + "/1");
  const JobRun second = RunMainJob(scratch.path() + "/2");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  // The start-up list shows the add-in's own windows (the splash, the channel window),
  // and the road's dialogs its drop-downs; their window classes are among the lines.
  ASSERT_NE(first.out.find("window Afx:"), std::string::npos) << first.out;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.err, second.err);
}

// The add-in's drop-downs are windows of the framework's classes too: the road's
// parameters dialog printed in two runs.
TEST(MainJobRepeat, DialogPrintsOfTheAddinsDropDownsAreTheSame) {
  std::string road = scenario::ReadFile(kSource + "/test/data/excel/road.script");
  const size_t choose = road.find("dialog choose 5031 2\n");
  ASSERT_NE(choose, std::string::npos);
  road.insert(choose, "dialog print\n");
  road = road.substr(0, road.find("print active\n"));  // the report is not needed
  const std::string workbook = scenario::ReadFile(kSource + "/system/Examples/2indep.xls");
  road.replace(road.find("../../../system/Examples/2indep.xls"), 35, "2indep.xls");
  const scenario::SimexcelRun first = scenario::RunSimexcelScript(road, {{"2indep.xls", workbook}});
  const scenario::SimexcelRun second = scenario::RunSimexcelScript(road, {{"2indep.xls", workbook}});
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_NE(first.output.find(" Afx:"), std::string::npos) << first.output;
  EXPECT_EQ(first.output, second.output);
}

}  // namespace
