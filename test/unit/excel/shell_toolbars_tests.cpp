// Toolbars: the toolbar section of the host's files, and the toolbar macro functions
// with the arguments the add-in passes.
#include <gtest/gtest.h>

#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

// Before each test, "Report" is defined with four positions; the third is a gap, Tool{}, and the
// second has an empty tip. The new toolbar starts hidden, as the first Press shows, with dock 5.
class ToolbarTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Toolbar toolbar;
    toolbar.name = "Report";
    toolbar.tools = {Tool{301, "M(20093)", "Move"}, Tool{302, "M(20094)", ""}, Tool{},
                     Tool{303, "M(20095)", "Update"}};
    shell().toolbars().Define(toolbar);
  }
  // A success and a refusal both become one string, so a single EXPECT_EQ checks either outcome.
  std::string Press(int position) {
    std::string macro, error;
    return shell().toolbars().Press("Report", position, macro, error) ? macro : "error: " + error;
  }
};

TEST_F(ToolbarTest, ButtonsAreFoundAsTheAddinWalksThem) {
  // Loading as the add-in does: hidden, 640 wide, protected; then every position up
  // to the first error value.
  EXPECT_EQ(Call(xlcShowToolbar, {T("Report"), B(false), M(), M(), M(), N(640), N(1)}), B(true));
  std::vector<Value> ids;
  // The walk stops at the first error value, here position 5. The gap still answers 0, which is
  // not an error, so the walk goes past it.
  for (int position = 1; position < 10; ++position) {
    Value id = Call(xlfGetTool, {N(1), T("Report"), N(position)});
    if (id.IsError()) break;
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<Value>{N(301), N(302), N(0), N(303)}));
  EXPECT_EQ(Call(xlfGetToolbar, {N(1), T("Report")}), Value::Array(1, 4, {N(301), N(302), N(0), N(303)}));
  EXPECT_EQ(Call(xlfGetTool, {N(2), T("Report"), N(2)}), T("M(20094)"));
  EXPECT_EQ(Call(xlfGetTool, {N(9), T("Report"), N(1)}), T("Move"));
  EXPECT_EQ(Call(xlfGetToolbar, {N(7), T("Report")}), B(false));
  EXPECT_EQ(Call(xlfGetToolbar, {N(4), T("Report")}), N(640));
  EXPECT_EQ(shell().toolbars().Find("Report")->protection, 1);
}

// The second call names "report" in lower case and still finds the toolbar. The x, y and width it
// leaves out keep 660, 17 and 640, and dock keeps 5 until the third call passes 1.
TEST_F(ToolbarTest, ShowingAndPlacingKeepWhatIsLeftOut) {
  EXPECT_EQ(Call(xlcShowToolbar, {T("Report"), B(false), M(), N(660), N(17), N(640)}), B(true));
  EXPECT_EQ(Call(xlcShowToolbar, {T("report"), B(true)}), B(true));
  EXPECT_EQ(Call(xlfGetToolbar, {N(7), T("Report")}), B(true));
  EXPECT_EQ(Call(xlfGetToolbar, {N(2), T("Report")}), N(660));
  EXPECT_EQ(Call(xlfGetToolbar, {N(3), T("Report")}), N(17));
  EXPECT_EQ(Call(xlfGetToolbar, {N(6), T("Report")}), N(5));
  // Without a name, type 9 lists the names of all defined toolbars.
  EXPECT_EQ(Call(xlfGetToolbar, {N(9)}), Value::Array(1, 1, {T("Report")}));
  EXPECT_EQ(Call(xlcShowToolbar, {T("Report"), B(true), N(1)}), B(true));
  EXPECT_EQ(Call(xlfGetToolbar, {N(6), T("Report")}), N(1));
}

// Press checks visibility before the enabled state, and position 3, the gap, counts as no button.
TEST_F(ToolbarTest, UserClicksOnlyVisibleEnabledButtons) {
  EXPECT_EQ(Press(1), "error: toolbar \"Report\" is hidden");
  Call(xlcShowToolbar, {T("Report"), B(true)});
  EXPECT_EQ(Press(1), "M(20093)");
  EXPECT_EQ(Call(xlfEnableTool, {T("Report"), N(2), B(false)}), B(true));
  EXPECT_EQ(Call(xlfGetTool, {N(4), T("Report"), N(2)}), B(false));
  EXPECT_EQ(Press(2), "error: button 2 of toolbar \"Report\" is disabled");
  EXPECT_EQ(Press(3), "error: toolbar \"Report\" has no button at position 3");
  EXPECT_EQ(Call(xlfEnableTool, {T("Report"), N(2), B(true)}), B(true));
  EXPECT_EQ(Press(2), "M(20094)");
}

TEST_F(ToolbarTest, DeletedToolbarAnswersErrorValues) {
  EXPECT_EQ(Call(xlfDeleteToolbar, {T("Report")}), B(true));
  EXPECT_EQ(Call(xlfGetToolbar, {N(7), T("Report")}), E(xlerrValue));
  // Deleting again answers #VALUE!, since the name is gone.
  EXPECT_EQ(Call(xlfDeleteToolbar, {T("Report")}), E(xlerrValue));
  EXPECT_EQ(Call(xlfGetToolbar, {N(8)}), E(xlerrNA));
}

TEST_F(ToolbarTest, BadArgumentsAnswerErrorValues) {
  struct Case {
    const char* what;
    int function;
    std::vector<Value> args;
  } cases[] = {
      {"unknown toolbar", xlcShowToolbar, {T("Nope"), B(true)}},
      {"toolbar by number", xlfGetToolbar, {N(7), N(1)}},
      {"dock out of range", xlcShowToolbar, {T("Report"), B(true), N(9)}},
      {"visible as text", xlcShowToolbar, {T("Report"), T("yes")}},
      {"x as text", xlcShowToolbar, {T("Report"), B(true), M(), T("left")}},
      {"unknown GET.TOOL type", xlfGetTool, {N(42), T("Report"), N(1)}},
      {"position 0", xlfGetTool, {N(1), T("Report"), N(0)}},
      {"position past the end", xlfGetTool, {N(1), T("Report"), N(5)}},
      {"unknown GET.TOOLBAR type", xlfGetToolbar, {N(42), T("Report")}},
      {"enabling a gap", xlfEnableTool, {T("Report"), N(3), B(true)}},
  };
  // Call also expects xlretSuccess, so bad arguments answer #VALUE! as the result, not as a failed
  // return code. Only a wrong argument count, as on the next line, fails the call with
  // xlretInvCount.
  for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.args), E(xlerrValue)) << c.what;
  EXPECT_EQ(ReturnCode(xlfGetTool, {N(1), T("Report")}), xlretInvCount);
  // The refused SHOW.TOOLBAR calls changed nothing, so the toolbar is still hidden at dock 5.
  const Toolbar* toolbar = shell().toolbars().Find("Report");
  EXPECT_FALSE(toolbar->visible);
  EXPECT_EQ(toolbar->dock, 5);
}

}  // namespace
}  // namespace simexcel::shell::testing
