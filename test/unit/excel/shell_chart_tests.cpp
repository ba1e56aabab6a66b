// The example workbook with a chart: a script prints its chart with the points its
// names give, and saving it writes the file it was opened from, byte for byte.
#include <gtest/gtest.h>

#include <sstream>

#include "simexcel/shell.h"
#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

TEST(ChartWorkbookTest, PrintsItsChartAndSavesUnchanged) {
  Host host;
  std::ostringstream out;
  TempFolder folder;
  ScriptRunner runner(host, out);
  runner.SetBaseFolder(QV_TEST_DATA);
  std::string error;
  ASSERT_TRUE(runner.RunText("test.script",
                             "open Chart.xls\nprint Report\nsave \"" + folder.File("Chart.xls") + "\"\n", error))
      << error;
  const std::string printed = out.str();
  EXPECT_NE(printed.find("chart 2500 at=D2:J18 plot=40,10,300,200 secondary\n"
                         "  series 1 x=__sm_QV_0_9c4_x y=__sm_QV_0_9c4_y points=6\n"
                         "  point 1 4 patterns=2\n"
                         "  series 2 x=\"{12;14;16}\" y=__sm_QV_1_9c4_y points=3\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(ReadFile(folder.File("Chart.xls")), ReadFile(QV_TEST_DATA "/Chart.xls"));
}

}  // namespace
}  // namespace simexcel::shell::testing
