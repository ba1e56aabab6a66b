// Whatever arguments an add-in passes to the shell's calls, the host answers a return
// code or an error value and keeps working: random arguments for every menu, toolbar,
// add-in and application call.
#include <gtest/gtest.h>

#include <random>

#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

// A random argument: the kinds Excel passes, with texts and numbers that name real
// menus, commands, toolbars and positions often enough to reach deep paths.
Value RandomValue(std::mt19937& random, int depth = 0) {
  static const char* const texts[] = {"",
                                      "&Data",
                                      "Data",
                                      "Help",
                                      "&Sort...",
                                      "Filter",
                                      "Report",
                                      "report",
                                      "-",
                                      "X(1)",
                                      "10",
                                      "TRUE",
                                      "&File",
                                      "&Test",
                                      "Show All",
                                      "\xE9t\xE9",
                                      "Advanced Filter..."};
  static const double numbers[] = {0, 1, 2, 3, 7, 9, 10, -1, 0.5, 1e300, 65536, -2147483649.0};
  switch (std::uniform_int_distribution<int>(0, 8)(random)) {
    case 0:
      return Value::Missing();
    case 1:
      return Value::Nil();
    case 2:
      return Value::Bool(random() % 2 != 0);
    case 3:
      return Value::Error(xlerrNA);
    case 4:
      return Value::Int(static_cast<int>(random() % 20) - 5);
    case 5:
    case 6:
      return Value::Number(numbers[random() % std::size(numbers)]);
    case 7:
      return Value::Text(texts[random() % std::size(texts)]);
    default: {
      if (depth > 0) return Value::Text(texts[random() % std::size(texts)]);
      int rows = 1 + static_cast<int>(random() % 3), cols = 1 + static_cast<int>(random() % 6);
      std::vector<Value> elements;
      for (int i = 0; i < rows * cols; ++i) elements.push_back(RandomValue(random, depth + 1));
      return Value::Array(rows, cols, std::move(elements));
    }
  }
}

using BadCallTest = ShellTest;

TEST_F(BadCallTest, RandomArgumentsNeverUpsetTheHost) {
  const int functions[] = {xlfAddMenu,       xlfAddCommand,  xlfDeleteMenu,  xlfDeleteCommand, xlfEnableCommand,
                           xlfGetBar,        xlcShowToolbar, xlfGetTool,     xlfGetToolbar,    xlfEnableTool,
                           xlfDeleteToolbar, xlfRegister,    xlfRegisterId,  xlfUnregister,    xlfSetName,
                           xlcOnSheet,       xlfCancelKey,   xlcEcho,        xlcMessage,       xlfError,
                           xlAbort,          xlfAppTitle,    xlfGetWorkspace};
  std::mt19937 random(20261216);
  for (int version : {7, 8}) {
    Start(version);
    Toolbar report;
    report.name = "Report";
    report.tools = {Tool{1, "X(1)", ""}, Tool{}, Tool{2, "X(2)", ""}};
    shell().toolbars().Define(report);
    host().model().NewWorkbook(kWorksheet, 2);
    for (int round = 0; round < 3000; ++round) {
      int function = functions[random() % std::size(functions)];
      std::vector<Value> args;
      int count = static_cast<int>(random() % 7);
      for (int i = 0; i < count; ++i) args.push_back(RandomValue(random));
      Value answer;
      int rc = host().CallValues(function, &answer, args);
      EXPECT_TRUE(rc == xlretSuccess || rc == xlretInvCount || rc == xlretInvXloper) << host().Log().back().Text();
      // Switching sheets lets any hooks the random calls set run (and fail) too.
      if (round % 100 == 0) {
        Workbook* book = host().model().ActiveWorkbook();
        if (book) host().model().ActivateSheet(book->SheetAt(round / 100 % 2));
        host().CheckActiveSheet();
      }
    }
    // The standard menus still answer as before where the random calls did not reach.
    EXPECT_TRUE(Call(xlfGetBar).IsNumber());
    EXPECT_EQ(Call(xlfGetWorkspace, {N(2)}), T(version == 7 ? "7.0" : "8.0"));
    host().ClearLog();
  }
}

}  // namespace
}  // namespace simexcel::shell::testing
