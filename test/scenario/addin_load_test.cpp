// Loading and unloading the add-in: the simulated Excel opens quorvex.xll as an add-in,
// its xlAutoOpen registers the command functions (the calls are in the log and the
// functions run by their names), its xlAutoClose deletes the names again, and an Excel
// version the add-in is not made for gets its message once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using simexcel::Host;
using simexcel::Value;
using simexcel::shell::AddinManager;
using simexcel::shell::Shell;

const char* const kFunctionNames[] = {
    "QUORVEX.COMMAND", "QUORVEX.ONSHEET.ACTIVATED", "QUORVEX.ONSHEET.DEACTIVATED", "QUORVEX.ONWINDOW",
    "QUORVEX.TCARD",   "QUORVEX.INITIALISE.OLE",
};
const char* const kProcedures[] = {
    "xlPreExecuteCommand", "xlExecuteCommand", "xlOnSheetActivated", "xlOnSheetDeactivated",
    "xlOnWindow",          "xlOnTCard",        "xlInitialiseOLE",
};
constexpr const char* kRefusal =
    "This version of Quorvex is for Excel 95/97.  Please contact your supplier for the appropriate version.";

class AddinLoadTest : public scenario::ExcelScenario {
 protected:
  size_t NamesBound() const {
    size_t bound = 0;
    for (const char* name : kFunctionNames)
      if (Shell::Of(*m_host).addins().FindByName(name)) ++bound;
    return bound;
  }
};

// Opening registers the command functions and closing deletes their names: the add-in
// opened in Excel of a version, its functions run by name, then closed.
class OpenRunCloseTest : public AddinLoadTest {
 protected:
  void OpenRunClose(int version) {
    StartExcel(version);
    OpenAddin();

    // Seven REGISTER calls from inside the add-in's call, each answered with an id.
    std::vector<std::string> registers = CallsOf("REGISTER");
    ASSERT_EQ(registers.size(), 7u);
    for (size_t i = 0; i < registers.size(); ++i) {
      EXPECT_NE(registers[i].find(std::string("\"") + kProcedures[i] + "\""), std::string::npos) << registers[i];
      EXPECT_EQ(registers[i].find("[outside]"), std::string::npos) << registers[i];
      EXPECT_EQ(registers[i].find("#"), std::string::npos) << registers[i];  // no error answered
    }
    EXPECT_EQ(NamesBound(), 6u);
    EXPECT_TRUE(Messages().empty());

    // Callable by name: the window event, a tutorial code, and a command, which Excel
    // runs as the pair xlPreExecuteCommand and xlExecuteCommand.
    Value result;
    EXPECT_TRUE(Runs("QUORVEX.ONWINDOW()", &result));
    EXPECT_TRUE(result.IsBool() && result.boolean());
    EXPECT_TRUE(Runs("QUORVEX.TCARD(200)"));
    host().ClearLog();
    EXPECT_TRUE(Runs("QUORVEX.COMMAND(1043)", &result));
    std::vector<std::string> ids = CallsOf("REGISTER.ID");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids[0].find("\"xlExecuteCommand\""), std::string::npos) << ids[0];
    // The command ran in the export frame: macro errors off, then on again.
    std::vector<std::string> guards = CallsOf("ERROR");
    ASSERT_EQ(guards.size(), 2u);
    EXPECT_EQ(guards[0], "ERROR(FALSE) -> TRUE");
    EXPECT_EQ(guards[1], "ERROR(TRUE) -> TRUE");
    EXPECT_TRUE(result.IsBool() && !result.boolean());

    host().ClearLog();
    CloseAddin();
    EXPECT_EQ(CallsOf("SET.NAME").size(), 6u);
    EXPECT_EQ(NamesBound(), 0u);
    EXPECT_FALSE(Runs("QUORVEX.COMMAND(1043)"));
    EXPECT_TRUE(host().Alerts().empty());
    EXPECT_EQ(host().BadFrees(), 0u);
  }
};

TEST_F(OpenRunCloseTest, Excel7) { OpenRunClose(7); }
TEST_F(OpenRunCloseTest, Excel8) { OpenRunClose(8); }

TEST_F(AddinLoadTest, AddinOpenedAgainRegistersItsNamesAgain) {
  StartExcel(8);
  OpenAddin();
  CloseAddin();
  EXPECT_EQ(NamesBound(), 0u);
  OpenAddin();
  EXPECT_EQ(NamesBound(), 6u);
  OpenAddin();  // opened a second time while open: registers again, nothing doubles
  EXPECT_EQ(NamesBound(), 6u);
  EXPECT_TRUE(Runs("QUORVEX.ONSHEET.ACTIVATED()"));
}

TEST_F(AddinLoadTest, RefusedExcelVersionShowsItsMessageOnce) {
  StartExcel(9);
  OpenAddin();
  // The first framed call is refused: its message, and nothing registered.
  ASSERT_EQ(Messages(), std::vector<std::string>{kRefusal});
  EXPECT_EQ(qvwin::MessageBoxes().at(0).helpId, 57499u);
  EXPECT_TRUE(CallsOf("REGISTER").empty());
  EXPECT_EQ(NamesBound(), 0u);

  // Later calls run normally and say nothing more.
  OpenAddin();
  EXPECT_EQ(NamesBound(), 6u);
  EXPECT_TRUE(Runs("QUORVEX.ONWINDOW()"));
  CloseAddin();
  EXPECT_EQ(NamesBound(), 0u);
  EXPECT_EQ(Messages().size(), 1u);
}

// Closing the add-in unloads its library, as Excel's freeing of it does on Windows, so
// opened again it starts afresh: the refused version is refused once more.
TEST_F(AddinLoadTest, ClosedAddinIsUnloadedAndStartsAfreshWhenOpenedAgain) {
  StartExcel(9);
  OpenAddin();
  CloseAddin();
  EXPECT_FALSE(scenario::AddinAlreadyLoaded());
  OpenAddin();
  EXPECT_EQ(Messages(), (std::vector<std::string>{kRefusal, kRefusal}));
  EXPECT_EQ(NamesBound(), 0u);
}

// The simexcel program itself: loads the add-in, and closes it when it quits.
TEST(SimexcelProgram, LoadsAndClosesTheAddin) {
  scenario::MachineFolder machine;
  const scenario::SimexcelRun run = scenario::RunSimexcel(machine.path(),
                                                          "--addin '" + std::string(QUORVEX_XLL_PATH) + "' --log");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines;
  std::istringstream output(run.output);
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  size_t registers = 0, names = 0;
  for (const std::string& line : lines) {
    if (line.rfind("REGISTER(", 0) == 0) ++registers;
    if (line.rfind("SET.NAME(\"QUORVEX.", 0) == 0) ++names;
    EXPECT_EQ(line.find("[outside]"), std::string::npos) << line;
  }
  EXPECT_EQ(registers, 7u);
  EXPECT_EQ(names, 6u);
}

}  // namespace
