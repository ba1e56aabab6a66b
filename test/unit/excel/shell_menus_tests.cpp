// Menu bars and the menu macro functions, through the C API as the add-in calls them.
#include <gtest/gtest.h>
#include <sstream>

#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

// The outline of a menu: "Name{item|item{sub}|-}"; disabled items end with "~".
std::string Outline(const MenuNode& node) {
  // The disabled mark goes straight after the name, before any braces.
  std::string text = node.name + (node.enabled ? "" : "~");
  // hasItems, not the item count, decides the braces: commands and separators print bare, and a
  // menu left empty prints "{}".
  if (!node.hasItems) return text;
  text += "{";
  for (size_t i = 0; i < node.items.size(); ++i) text += (i ? "|" : "") + Outline(node.items[i]);
  return text + "}";
}

// Menu names in bar order, separated by single spaces.
std::string MenuNames(const MenuBar& bar) {
  std::string text;
  for (const auto& menu : bar.menus) text += (text.empty() ? "" : " ") + menu.name;
  return text;
}

class MenuTest : public ShellTest {
 protected:
  const MenuBar& Bar(int id) {
    const MenuBar* bar = shell().menus().FindBar(id);
    EXPECT_NE(bar, nullptr);
    return *bar;
  }
  // Choosing a command: its macro text, or "error: " and the reason.
  std::string Choose(const std::vector<std::string>& path) {
    std::string macro, error;
    // Always chooses on bar 10; the other tests choose on other bars through the shell directly.
    if (!shell().menus().Choose(10, path, macro, error)) return "error: " + error;
    return macro;
  }
  // Part of the add-in's tests menu, built with the calls and arguments it uses.
  void AddTestsMenu() {
    // ADD.MENU at position 8 puts the menu before Window and answers 8. Each later call answers
    // the position within the menu it lands in, separators counted: Descriptive 1, the separator
    // 2, Parametric 3.
    EXPECT_EQ(Call(xlfAddMenu, {N(10), Row({"&Quorvex", ""}), N(8)}), N(8));
    EXPECT_EQ(Call(xlfAddMenu, {N(10), Row({"&Descriptive", ""}), T("&Quorvex")}), N(1));
    // The fourth and fifth row elements become the command's status text and help reference, as
    // the checks on Summary below show.
    EXPECT_EQ(Call(xlfAddCommand,
                   {N(10), T("&Quorvex"), Row({"&Summary...", "QUORVEX.COMMAND(1008)", "", "Summary", "q.hlp!1008"}),
                    T("&Descriptive")}),
              N(1));
    EXPECT_EQ(Call(xlfAddCommand, {N(10), T("&Quorvex"), Row({"-", ""})}), N(2));
    EXPECT_EQ(Call(xlfAddMenu, {N(10), Row({"&Parametric", ""}), T("&Quorvex")}), N(3));
    EXPECT_EQ(Call(xlfAddCommand,
                   {N(10), T("&Quorvex"), Row({"One Sample &t-test...", "QUORVEX.COMMAND(1025)"}), T("&Parametric")}),
              N(1));
    EXPECT_EQ(Call(xlfAddCommand, {N(10), T("&Quorvex"), Row({"-", ""}), T("&Parametric")}), N(2));
    EXPECT_EQ(
        Call(xlfAddCommand, {N(10), T("&Quorvex"), Row({"&F-Test...", "QUORVEX.COMMAND(1028)"}), T("&Parametric")}),
        N(3));
  }
};

// A number asks GET.BAR for the menu name at that position, and a text asks for its position.
// Names match ignoring case and the ampersand, so "hElP" finds &Help at 9. With localised menus
// English names are no longer found, though positions still give the localised names. Bar 3 has
// Help only under Excel 7.
TEST_F(MenuTest, StandardBarsHaveExcelsMenusInOrder) {
  struct Case {
    int version;
    bool localised;
    int bar;
    Value menu;
    Value expected;
  } cases[] = {
      {8, false, 10, N(7), T("&Data")},        {8, false, 10, N(9), T("&Help")},
      {8, false, 10, T("Data"), N(7)},         {8, false, 10, T("hElP"), N(9)},
      {7, false, 10, T("&Window"), N(8)},      {8, false, 10, N(10), E(xlerrValue)},
      {8, true, 10, T("Data"), E(xlerrValue)}, {8, true, 10, T("Help"), E(xlerrValue)},
      {8, true, 10, N(7), T("&Daten")},        {8, true, 10, N(9), T("&?")},
      {7, false, 3, T("Help"), N(2)},          {8, false, 3, T("Help"), E(xlerrValue)},
  };
  for (const Case& c : cases) {
    Start(c.version);
    // Set after Start, so every case begins from that version's standard menus.
    shell().SetLocalisedMenus(c.localised);
    EXPECT_EQ(Call(xlfGetBar, {N(c.bar), c.menu, N(0)}), c.expected)
        << "Excel " << c.version << (c.localised ? " localised" : "") << " bar " << c.bar << " menu "
        << c.menu.DebugText();
  }
  Start(8);
  EXPECT_EQ(MenuNames(Bar(10)), "&File &Edit &View &Insert F&ormat &Tools &Data &Window &Help");
}

TEST_F(MenuTest, ActiveBarIsTheNoDocumentBarOnlyUnderExcel7WithoutWorkbooks) {
  // Before any Start the shell runs as Excel 8 and answers bar 10; under Excel 7 it answers bar 3
  // until a workbook is open.
  EXPECT_EQ(Call(xlfGetBar), N(10));
  Start(7);
  EXPECT_EQ(Call(xlfGetBar), N(3));
  host().model().NewWorkbook(kWorksheet, 1);
  EXPECT_EQ(Call(xlfGetBar), N(10));
}

TEST_F(MenuTest, GetBarAnswersNamesForPositionsAndPositionsForNames) {
  // A third argument reaches into the menu and a fourth into a submenu. A name answers a position
  // and a number answers a name: Filter's second item is &Show All.
  EXPECT_EQ(Call(xlfGetBar, {N(10), T("&Data"), T("sort...")}), N(1));
  EXPECT_EQ(Call(xlfGetBar, {N(10), N(7), N(1)}), T("&Sort..."));
  EXPECT_EQ(Call(xlfGetBar, {N(10), T("Data"), T("Filter"), N(2)}), T("&Show All"));
  EXPECT_EQ(Call(xlfGetBar, {N(10), T("Data"), T("Filter"), T("Advanced Filter...")}), N(3));
  EXPECT_EQ(Call(xlfGetBar, {N(10), T("Data"), T("Nothing")}), E(xlerrValue));
}

TEST_F(MenuTest, LocalisedDataMenuIsFoundByPosition) {
  shell().SetLocalisedMenus(true);
  // The add-in's fallback: the name of the seventh menu of bar 10.
  Value data = Call(xlfGetBar, {N(10), N(7), N(0)});
  ASSERT_TRUE(data.IsText());
  // Without a position the command is appended; 13 is its place in the localised Data menu, whose
  // 12 standard items come first.
  EXPECT_EQ(Call(xlfAddCommand, {N(10), data, Row({"&Dataset...", "QUORVEX.COMMAND(10004)"})}), N(13));
  EXPECT_EQ(Bar(10).menus[6].items.back().name, "&Dataset...");
}

TEST_F(MenuTest, HelpSubmenuGoesToTheNoDocumentBarOnlyUnderExcel7) {
  // The add-in adds its help submenu to bar 10, and to bar 3 unless Excel is 8.
  struct Case {
    int version;
    Value expected;
  } cases[] = {{7, N(2)}, {8, E(xlerrValue)}};
  for (const Case& c : cases) {
    Start(c.version);
    // Under Excel 8 bar 3 has no Help menu, so the add-in's call there fails while the one on bar
    // 10 still lands at 2.
    EXPECT_EQ(Call(xlfAddMenu, {N(3), Row({"Quorvex Help", ""}), T("Help"), N(2)}), c.expected) << c.version;
    EXPECT_EQ(Call(xlfAddMenu, {N(10), Row({"Quorvex Help", ""}), T("Help"), N(2)}), N(2)) << c.version;
  }
  Start(7);
  // Position 2 places the submenu second in Help, straight after the help topics, as the outline
  // shows.
  Call(xlfAddMenu, {N(3), Row({"Quorvex Help", ""}), T("Help"), N(2)});
  Call(xlfAddCommand, {N(3), T("Help"), Row({"About &Quorvex", "QUORVEX.COMMAND(10002)"}), T("Quorvex Help")});
  EXPECT_EQ(
      Outline(Bar(3).menus[1]),
      "&Help{Microsoft Excel &Help Topics|Quorvex Help{About &Quorvex}|&Answer Wizard|-|&About Microsoft Excel}");
  // With no workbook open Excel 7 shows bar 3, so the user reaches the command there.
  std::string macro, error;
  // ActiveBar is 3 here because Excel 7 has no workbook open, and item names match without their
  // ampersands.
  EXPECT_TRUE(shell().menus().Choose(shell().ActiveBar(), {"Help", "Quorvex Help", "About Quorvex"}, macro, error))
      << error;
  EXPECT_EQ(macro, "QUORVEX.COMMAND(10002)");
}

TEST_F(MenuTest, MenusSubmenusSeparatorsAndCommandsLandWhereAsked) {
  AddTestsMenu();
  EXPECT_EQ(Outline(Bar(10).menus[7]),
            "&Quorvex{&Descriptive{&Summary...}|-|&Parametric{One Sample &t-test...|-|&F-Test...}}");
  EXPECT_EQ(MenuNames(Bar(10)), "&File &Edit &View &Insert F&ormat &Tools &Data &Quorvex &Window &Help");
  const MenuNode& summary = Bar(10).menus[7].items[0].items[0];
  EXPECT_EQ(summary.macro, "QUORVEX.COMMAND(1008)");
  EXPECT_EQ(summary.status, "Summary");
  EXPECT_EQ(summary.help, "q.hlp!1008");

  // A submenu at a position of an existing menu, and a command in it.
  EXPECT_EQ(Call(xlfAddMenu, {N(10), Row({"Quorvex Help", ""}), T("&Help"), N(2)}), N(2));
  EXPECT_EQ(
      Call(xlfAddCommand, {N(10), T("&Help"), Row({"About &Quorvex", "QUORVEX.COMMAND(10002)"}), T("Quorvex Help")}),
      N(1));
  EXPECT_EQ(Call(xlfGetBar, {N(10), T("Help"), T("Quorvex Help"), T("About Quorvex")}), N(1));
  // Help is now the tenth menu, index 9, because the tests menu sits at index 7.
  EXPECT_EQ(Bar(10).menus[9].items[1].name, "Quorvex Help");

  // A command before a named command, and a position past the end.
  EXPECT_EQ(Call(xlfAddCommand, {N(10), T("&Data"), Row({"First", "M(1)"}), T("&Sort...")}), N(1));
  EXPECT_EQ(Call(xlfAddCommand, {N(10), T("&Data"), Row({"Last", "M(2)"}), N(99)}), N(14));
}

TEST_F(MenuTest, UserChoosesOnlyEnabledCommandsThatCarryAMacro) {
  AddTestsMenu();
  // Choosing matches names ignoring case and ampersands. A submenu, a missing item and one of
  // Excel's own commands are each refused with their reason.
  EXPECT_EQ(Choose({"Quorvex", "parametric", "F-TEST..."}), "QUORVEX.COMMAND(1028)");
  EXPECT_EQ(Choose({"&Quorvex", "&Parametric"}),
            "error: menu item \"&Quorvex\" \"&Parametric\" is a menu, not a command");
  EXPECT_EQ(Choose({"&Quorvex", "Nothing"}), "error: no menu item \"&Quorvex\" \"Nothing\" on bar 10");
  EXPECT_NE(Choose({"&File", "&Open..."}).find("one of Excel's own"), std::string::npos);

  // Disabling by names, by positions, and a whole menu.
  EXPECT_EQ(Call(xlfEnableCommand, {N(10), T("&Quorvex"), T("&Parametric"), B(false), T("&F-Test...")}), B(true));
  EXPECT_EQ(Choose({"&Quorvex", "&Parametric", "&F-Test..."}),
            "error: menu item \"&Quorvex\" \"&Parametric\" \"&F-Test...\" is disabled");
  // The same command re-enabled by positions alone: menu 8, submenu 3, TRUE given as 1, command 3.
  EXPECT_EQ(Call(xlfEnableCommand, {N(10), N(8), N(3), N(1), N(3)}), B(true));
  EXPECT_EQ(Choose({"&Quorvex", "&Parametric", "&F-Test..."}), "QUORVEX.COMMAND(1028)");
  // Command 0 disables the whole menu, and choosing anything under it reports the menu as the
  // disabled item.
  EXPECT_EQ(Call(xlfEnableCommand, {N(10), T("&Quorvex"), N(0), B(false)}), B(true));
  EXPECT_EQ(Choose({"&Quorvex", "&Descriptive", "&Summary..."}), "error: menu item \"&Quorvex\" is disabled");
}

TEST_F(MenuTest, DeletionsRemoveWhatWasAddedAndFailOnceItIsGone) {
  AddTestsMenu();
  EXPECT_EQ(Call(xlfDeleteCommand, {N(10), T("&Quorvex"), T("&Parametric"), T("&F-Test...")}), B(true));
  // Once the command is gone, deleting it again answers #VALUE! rather than TRUE.
  EXPECT_EQ(Call(xlfDeleteCommand, {N(10), T("&Quorvex"), T("&Parametric"), T("&F-Test...")}), E(xlerrValue));
  EXPECT_EQ(Call(xlfDeleteMenu, {N(10), T("&Quorvex"), T("&Parametric")}), B(true));
  // Deleting Parametric leaves the separator that stood before it.
  EXPECT_EQ(Outline(Bar(10).menus[7]), "&Quorvex{&Descriptive{&Summary...}|-}");
  EXPECT_EQ(Call(xlfDeleteMenu, {N(10), T("&Quorvex")}), B(true));
  // The user (or a second removal) already deleted it: the add-in sees an error value.
  EXPECT_EQ(Call(xlfDeleteMenu, {N(10), T("&Quorvex")}), E(xlerrValue));
  EXPECT_EQ(Call(xlfDeleteCommand, {N(10), T("&Quorvex"), T("&Descriptive"), T("&Summary...")}), E(xlerrValue));
  // With the tests menu gone, Help is back at position 9.
  EXPECT_EQ(Call(xlfGetBar, {N(10), N(9), N(0)}), T("&Help"));
}

TEST_F(MenuTest, BadArgumentsAnswerErrorValuesOrACountFailure) {
  struct Case {
    const char* what;
    int function;
    std::vector<Value> args;
    Value expected;
  } cases[] = {
      {"unknown bar", xlfAddMenu, {N(99), Row({"X", ""})}, E(xlerrValue)},
      {"bar as text", xlfAddMenu, {T("10"), Row({"X", ""})}, E(xlerrValue)},
      {"menu not an array", xlfAddMenu, {N(10), T("X")}, E(xlerrValue)},
      {"menu before a missing menu", xlfAddMenu, {N(10), Row({"X", ""}), T("Nope")}, E(xlerrValue)},
      {"command in a missing menu", xlfAddCommand, {N(10), T("Nope"), Row({"X", "M"})}, E(xlerrValue)},
      {"command without a name", xlfAddCommand, {N(10), T("&Data"), Row({"", "M"})}, E(xlerrValue)},
      {"command before a missing item",
       xlfAddCommand,
       {N(10), T("&Data"), Row({"X", "M"}), T("Nope")},
       E(xlerrValue)},
      {"command into a plain command",
       xlfAddCommand,
       {N(10), T("&Data"), Row({"X", "M"}), T("&Sort..."), N(1)},
       E(xlerrValue)},
      {"enable with a text", xlfEnableCommand, {N(10), T("&Data"), T("&Sort..."), T("yes")}, E(xlerrValue)},
      {"delete by a bool", xlfDeleteCommand, {N(10), T("&Data"), B(true)}, E(xlerrValue)},
      {"submenu that is a command", xlfDeleteMenu, {N(10), T("&Data"), T("&Sort...")}, E(xlerrValue)},
      {"bar that is a fraction", xlfGetBar, {N(10.5), T("&Data"), N(0)}, E(xlerrValue)},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.args), c.expected) << c.what;
  // Too few arguments give a return code instead: ADD.MENU with only a bar, ENABLE.COMMAND without
  // its flag.
  EXPECT_EQ(ReturnCode(xlfAddMenu, {N(10)}), xlretInvCount);
  EXPECT_EQ(ReturnCode(xlfEnableCommand, {N(10), T("&Data"), T("&Sort...")}), xlretInvCount);
  // Nothing of the failed calls was added.
  EXPECT_EQ(MenuNames(Bar(10)), "&File &Edit &View &Insert F&ormat &Tools &Data &Window &Help");
}

// "print menus": a bar as the user reads it, each item with its position (separators
// counted), commands with their macro, disabled ones marked.
TEST_F(MenuTest, PrintMenusShowsPositionsMacrosAndDisabledItems) {
  AddTestsMenu();
  // F-Test is disabled so the printout shows the disabled mark.
  EXPECT_EQ(Call(xlfEnableCommand, {N(10), T("&Quorvex"), T("&Parametric"), B(false), T("&F-Test...")}), B(true));
  std::ostringstream printed;
  std::string error;
  ASSERT_TRUE(PrintMenusCommand(shell(), {"print", "menus", "10"}, printed, error)) << error;
  const std::string text = printed.str();
  // rfind from position 0 checks that the text starts with the bar heading and its first menu.
  EXPECT_EQ(text.rfind("bar 10\n  1 &File\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n  8 &Quorvex\n    1 &Descriptive\n      1 &Summary... -> QUORVEX.COMMAND(1008)\n"
                      "    2 -\n    3 &Parametric\n      1 One Sample &t-test... -> QUORVEX.COMMAND(1025)\n"
                      "      2 -\n      3 &F-Test... -> QUORVEX.COMMAND(1028) [disabled]\n  9 "),
            std::string::npos)
      << text;
  // An unknown bar number and a bar that is not a number give different errors.
  EXPECT_FALSE(PrintMenusCommand(shell(), {"print", "menus", "99"}, printed, error));
  EXPECT_EQ(error, "no menu bar 99");
  EXPECT_FALSE(PrintMenusCommand(shell(), {"print", "menus", "ten"}, printed, error));
  EXPECT_EQ(error, "usage: print menus [BAR]");
}

}  // namespace
}  // namespace simexcel::shell::testing
