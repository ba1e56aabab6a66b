// Command sets and the report toolbar against the simulated Excel's menu bars and
// toolbars: what the tests menu holds, that adding and removing leaves Excel's menus as
// they were, and the toolbar buttons mapped to commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/menus.h"
#include "framework/afxwin.h"
#include "simexcel/shell.h"
#include "support_layer.h"
#include "win_module.h"
#include "xlcall.h"

using namespace layer_test;

namespace {

using simexcel::shell::MenuBar;
using simexcel::shell::MenuNode;

// The outline of a menu: "Name{item|item{sub}|-}"; disabled items end with "~".
std::string Outline(const MenuNode& node) {
  // The node's name, with "~" appended when it is disabled; a node without hasItems stops here
  // with no braces, while one with hasItems but no items still yields "Name{}".
  std::string text = node.name + (node.enabled ? "" : "~");
  if (!node.hasItems) return text;
  text += "{";
  // Children are joined by "|" with nothing before the first, recursing so submenus nest: items
  // "A" and a disabled "B" under "M" give "M{A|B~}".
  for (size_t i = 0; i < node.items.size(); ++i) text += (i ? "|" : "") + Outline(node.items[i]);
  return text + "}";
}

// The 28 tests that have menu items.
const std::set<int32_t> kTests = {1008, 1009, 1013, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1040, 1041, 1042,
                                  1043, 1044, 1045, 1046, 1056, 1057, 1058, 1059, 1060, 1072, 1073, 1074, 1088, 1089};
// The lookup handed to CommandsQuorvex::SetTestLookup: an id counts as a test only when kTests
// lists it.
bool IsTest(int32_t id) { return kTests.count(id) != 0; }

class MenusTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    // The application's resource module is saved before being pointed at quorvex.xll's resources,
    // so TearDown can put it back.
    saved_ = AfxGetApp()->m_hInstance;
    AfxGetApp()->m_hInstance = qvwin::ResourceModule("quorvex.xll");
    CommandsQuorvex::SetTestLookup(IsTest);
  }
  void TearDown() override {
    // The lookup is cleared and the command table emptied before the resource module is restored,
    // so no command record outlives the test.
    CommandsQuorvex::SetTestLookup(nullptr);
    ClearCommandTable();
    AfxGetApp()->m_hInstance = saved_;
    ExcelTest::TearDown();
  }
  simexcel::shell::Shell& shell() { return simexcel::shell::Shell::Of(host()); }
  // Every menu of the bar, one outline per line, or "" when the bar does not exist; comparing two
  // snapshots shows any menu or item left behind or lost.
  std::string Bar(int id) {
    const MenuBar* bar = shell().menus().FindBar(id);
    if (bar == nullptr) return "";
    std::string text;
    for (const MenuNode& menu : bar->menus) text += Outline(menu) + "\n";
    return text;
  }
  // The menu's 1-based position, a colon and its outline, or "" when the bar or the menu is
  // absent; b is tested on each pass, so a missing bar ends the loop at once.
  std::string Menu(int bar, const std::string& name) {
    const MenuBar* b = shell().menus().FindBar(bar);
    for (size_t i = 0; b != nullptr && i < b->menus.size(); ++i)
      if (b->menus[i].name == name) return std::to_string(i + 1) + ":" + Outline(b->menus[i]);
    return "";
  }
  HINSTANCE saved_ = nullptr;
};

TEST_F(MenusTest, TestsMenuHoldsOnlyRegisteredTests) {
  CommandsQuorvex tests;
  tests.Add();
  // The eighth menu of bar 10 holds 28 command items, one for each id in kTests, grouped in seven
  // submenus.
  EXPECT_EQ(Menu(10, "&Quorvex"),
            "8:&Quorvex{"
            "&Descriptive{&Summary (continuous)...|Summary (cate&gorical)...|&Comparative...}|-|"
            "&Parametric{One Sample &z-test...|-|One Sample &t-test...|&Paired Samples t-test...|"
            "&Independent Samples t-test...|-|&F-Test...}|"
            "&ANOVA{&1-way...|&2-way...|-|1-way &repeated measures...}|"
            "&Non-parametric{&Runs...|-|&Sign...|&Wilcoxon...|&Friedman...|-|M&edian...|&Mann Whitney...|"
            "&Kruskal Wallis...}|"
            "Rates &+ Proportions{&Binomial...|-|&McNemar...|&Cochran...|-|&Fisher Exact...|Chi-&Square...}|-|"
            "&Correlation{&Pearson...|-|&Spearman...|&Kendall...}|"
            "&Regression{&Linear...|&Polynomial...}}");
  std::string macro, error;
  // Choose follows the names from the bar down to the item and reports the macro it runs, which
  // carries the command id.
  ASSERT_TRUE(shell().menus().Choose(10, {"&Quorvex", "&Non-parametric", "&Mann Whitney..."}, macro, error));
  EXPECT_EQ(macro, "QUORVEX.COMMAND(1043)");
  ASSERT_NE(FindCommandRecord(1043), nullptr);
  // A single menu path: the command was added once.
  EXPECT_EQ(FindCommandRecord(1043)->paths.size(), 1u);
  // An item without a test is never added: its record holds no menu path.
  EXPECT_TRUE(FindCommandRecord(1201) == nullptr || FindCommandRecord(1201)->paths.empty());
}

TEST_F(MenusTest, AddThenRemoveLeavesExcelsMenusAsTheyWere) {
  for (int version : {8, 7}) {
    SCOPED_TRACE(version);
    Start(version);
    // Snapshots taken before any set is added are what each round's removal must restore.
    const std::string bar10 = Bar(10), bar3 = Bar(3);
    XlCommandSet data(IDM_DATA_COMMANDS), help(IDM_HELP_COMMANDS);
    CommandsQuorvex tests;
    // Two rounds show that adding after a removal works as the first time did.
    for (int round = 0; round < 2; ++round) {  // a reload adds and removes again
      data.Add();
      help.Add();
      tests.Add();
      const std::string dataMenu = Menu(10, "&Data");
      EXPECT_NE(dataMenu.find("|-|&Dataset...|&Variable...}"), std::string::npos) << dataMenu;
      EXPECT_NE(Menu(10, "&Help").find("Quorvex Help{Contents and Index...|"), std::string::npos);
      // Only with version 7 does bar 3 gain the help item.
      EXPECT_EQ(Bar(3).find("Quorvex Help") != std::string::npos, version == 7);
      // Sets are removed in the reverse of their adding order.
      tests.Remove();
      help.Remove();
      data.Remove();
      EXPECT_EQ(Bar(10), bar10);
      EXPECT_EQ(Bar(3), bar3);
    }
    // Emptying the table between versions lets the second version start with no records.
    ClearCommandTable();
  }
}

TEST_F(MenusTest, RemovingMenusTheUserDeletedIsNoError) {
  CommandsQuorvex tests;
  XlCommandSet data(IDM_DATA_COMMANDS);
  tests.Add();
  data.Add();
  // The menu and one Data command are deleted through Excel's own calls, so Remove finds them
  // already gone.
  XlCall(xlfDeleteMenu, XlOper::FromNumber(10), XlOper("&Quorvex"));
  XlCall(xlfDeleteCommand, XlOper::FromNumber(10), XlOper("Data"), XlOper("&Variable..."));
  EXPECT_NO_THROW(tests.Remove());
  EXPECT_NO_THROW(data.Remove());
  EXPECT_EQ(Menu(10, "&Quorvex"), "");
}

TEST_F(MenusTest, LocalisedDataMenuTakesTheSeventhMenu) {
  shell().SetLocalisedMenus(true);
  const MenuBar* bar = shell().menus().FindBar(10);
  ASSERT_NE(bar, nullptr);
  // The seventh menu's name is kept only to be printed if the check below fails.
  const std::string seventh = bar->menus[6].name;
  XlCommandSet data(IDM_DATA_COMMANDS);
  data.Add();
  // With localised menus the data commands still land in the seventh menu, whatever its name.
  EXPECT_NE(Outline(shell().menus().FindBar(10)->menus[6]).find("&Dataset..."), std::string::npos) << seventh;
  data.Remove();
}

TEST_F(MenusTest, ToolbarButtonsMapToCommandsAndSwitchWithTheirSet) {
  const char* source = std::getenv("QUORVEX_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  XlToolbar toolbar("Report", 0);
  toolbar.Load(source);
  // Loading the toolbar fills each command's record with its toolbar name and button position.
  ASSERT_NE(FindCommandRecord(20095), nullptr);
  EXPECT_EQ(FindCommandRecord(20095)->toolbar, "Report");
  EXPECT_EQ(FindCommandRecord(20095)->toolPosition, 4);
  EXPECT_EQ(FindCommandRecord(28674)->toolPosition, 7);
  XlCommandSet report(IDM_REPORT_COMMANDS);
  report.Add();  // the "-1" bar: only the buttons, disabled
  // Information type 4 of button 4 on "Report" gives its enabled state.
  EXPECT_EQ(XlCallOper(xlfGetTool, XlOper::FromNumber(4), XlOper("Report"), XlOper::FromNumber(4)).val.xbool, 0);
  report.SetEnabled(true);
  EXPECT_NE(XlCallOper(xlfGetTool, XlOper::FromNumber(4), XlOper("Report"), XlOper::FromNumber(4)).val.xbool, 0);
  toolbar.Delete();
  // Deleting the toolbar clears the toolbar name from the command's record.
  EXPECT_TRUE(FindCommandRecord(20095)->toolbar.IsEmpty());
  EXPECT_NO_THROW(toolbar.Delete());  // Excel no longer knows it
}

// Only the digits right after the first "(" count: no parenthesis, empty parentheses, text, or an
// empty macro give -1, and "M(7)(8)" gives 7.
TEST(ToolbarMacroTest, OnlyANumberAfterTheParenthesisIsACommand) {
  struct Case {
    const char* macro;
    int32_t id;
  } const cases[] = {
      {"QUORVEX.COMMAND(20095)", 20095},
      {"QUORVEX.COMMAND", -1},
      {"QUORVEX.COMMAND()", -1},
      {"OTHER(abc)", -1},
      {"", -1},
      {"M(7)(8)", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro);
    EXPECT_EQ(XlToolbar::CommandOfMacro(c.macro), c.id);
  }
}

}  // namespace
