// The toolbar section of the host's files: toolbar files open through the host and
// define their toolbars; malformed sections are refused with their line; writing and
// reading keep every byte.
#include <gtest/gtest.h>

#include "shell_test_support.h"
#include "simexcel/fileformat.h"

namespace simexcel::shell::testing {
namespace {

// A section as the file reader hands it over: the keyword line and its indented lines.
FileSection Section(const std::vector<std::string>& lines) {
  FileSection section;
  section.keyword = "toolbar";
  section.head = FileLine{1, lines[0]};
  for (size_t i = 1; i < lines.size(); ++i) section.body.push_back(FileLine{static_cast<int>(i + 1), lines[i]});
  return section;
}

using ToolbarFileTest = ShellTest;

// OpenFile answers null because the file holds only a toolbar section. The error stays empty, and
// no workbook is added. GET.TOOLBAR type 1 lists the four positions with the gap as 0, and type 7
// answers false, so the file leaves the toolbar hidden.
TEST_F(ToolbarFileTest, OpeningAToolbarFileDefinesItsToolbars) {
  std::string error;
  EXPECT_EQ(host().OpenFile(DataFile("report.xlb"), &error), nullptr);  // no workbook in it
  EXPECT_EQ(error, "");
  EXPECT_TRUE(host().model().workbooks().empty());
  EXPECT_EQ(Call(xlfGetToolbar, {N(1), T("Report")}), Value::Array(1, 4, {N(301), N(302), N(0), N(303)}));
  EXPECT_EQ(Call(xlfGetTool, {N(2), T("Report"), N(4)}), T("TESTADDIN.COMMAND(20095)"));
  EXPECT_EQ(Call(xlfGetToolbar, {N(7), T("Report")}), B(false));

  // Written out again, the file is the same byte for byte.
  TempFolder folder;
  // Everything the host now holds is saved to a fresh file, and it must compare equal to the
  // source file byte for byte.
  ASSERT_TRUE(SaveSectionsFile(host(), folder.File("again.xlb"), &error)) << error;
  EXPECT_EQ(ReadFile(folder.File("again.xlb")), ReadFile(DataFile("report.xlb")));

  // The add-in loads its toolbar file with OPEN, which succeeds without a workbook.
  Start();
  // Start replaces the host, so the toolbar from the first open is gone and only this OPEN defines
  // it again.
  EXPECT_EQ(Call(xlcOpen, {T(DataFile("report.xlb"))}), B(true));
  // Report has four positions, so position 5 answers #VALUE! rather than failing the call.
  EXPECT_EQ(Call(xlfGetTool, {N(1), T("Report"), N(5)}), E(xlerrValue));  // past the last button
  EXPECT_EQ(Call(xlfGetTool, {N(1), T("Report"), N(4)}), N(303));
}

// The "Good" section is valid, but the bad line in "Bad" makes the whole open fail.
TEST_F(ToolbarFileTest, AMalformedToolbarFileDefinesNothing) {
  TempFolder folder;
  std::string path = folder.Write("bad.xlb",
                                  "toolbar \"Good\" visible=TRUE\n"
                                  "  button 1 macro=\"M(1)\"\n"
                                  "toolbar \"Bad\"\n"
                                  "  button 2 macro=\"M(2)\"\n"
                                  "  knob 3\n");
  std::string error;
  EXPECT_EQ(host().OpenFile(path, &error), nullptr);
  EXPECT_EQ(error, path + ":5: expected \"button\" or \"gap\" in a toolbar");
  // GET.TOOLBAR type 8 answers #N/A, the same answer given once no toolbar is left, so "Good" was
  // not kept either.
  EXPECT_EQ(Call(xlfGetToolbar, {N(8)}), E(xlerrNA));
}


// Each case is read on its own, and ReadToolbarSection must answer false with both the line and
// the message set. An unknown setting is quoted whole, key and value.
TEST(ToolbarSectionTest, MalformedLinesAreReportedWithTheirLine) {
  struct Case {
    std::vector<std::string> lines;
    int line;
    const char* message;
  } cases[] = {
      {{"toolbar"}, 1, "a toolbar needs a name in quotes"},
      {{"toolbar Report"}, 1, "a toolbar needs a name in quotes"},
      {{"toolbar \"Report"}, 1, "unterminated quote"},
      {{"toolbar \"R\" colour=3"}, 1, "unknown toolbar setting \"colour=3\""},
      {{"toolbar \"R\" dock=9"}, 1, "bad value in \"dock=9\""},
      {{"toolbar \"R\" x=left"}, 1, "bad value in \"x=left\""},
      {{"toolbar \"R\"", "  gap", "  knob 3"}, 3, "expected \"button\" or \"gap\" in a toolbar"},
      {{"toolbar \"R\"", "  button x"}, 2, "a button needs its face id, a number above 0"},
      {{"toolbar \"R\"", "  button 0"}, 2, "a button needs its face id, a number above 0"},
      {{"toolbar \"R\"", "  button 3 enabled=maybe"}, 2, "bad value in \"enabled=maybe\""},
      {{"toolbar \"R\"", "  button 3 face=2"}, 2, "unknown button setting \"face=2\""},
  };
  for (const Case& c : cases) {
    Toolbar toolbar;
    int line = 0;
    std::string error;
    // The last line of the case is streamed so that a failure shows which case broke.
    EXPECT_FALSE(ReadToolbarSection(Section(c.lines), toolbar, line, error)) << c.lines.back();
    EXPECT_EQ(line, c.line) << c.lines.back();
    EXPECT_EQ(error, c.message) << c.lines.back();
  }
}

TEST(ToolbarSectionTest, WritingAndReadingKeepEveryByte) {
  Toolbar toolbar;
  // The name holds a byte above 0x7F and embedded quotes, which the written line has to carry
  // through.
  toolbar.name = "R\xE9sultats \"1\"";
  toolbar.visible = true;
  toolbar.dock = 1;
  toolbar.x = 660.5;
  toolbar.y = -17;
  toolbar.width = 640;
  toolbar.protection = 3;
  // The first tool's macro has quotes and a backslash, and its tip has a tab. Tool{} is a gap, and
  // the last tool has an empty macro and tip, with the two flags the other way round from the
  // first.
  toolbar.tools = {Tool{301, "M(\"a\\b\")",
                        "Pr\xE9"
                        "cis\ttab",
                        false, true},
                   Tool{}, Tool{7, "", "", true, false}};
  std::vector<std::string> lines;
  WriteToolbarSection(toolbar, lines);
  Toolbar back;
  int line;
  std::string error;
  ASSERT_TRUE(ReadToolbarSection(Section(lines), back, line, error)) << error;
  EXPECT_EQ(back.name, toolbar.name);
  EXPECT_EQ(back.visible, true);
  EXPECT_EQ(back.dock, 1);
  EXPECT_EQ(back.x, 660.5);
  EXPECT_EQ(back.y, -17);
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.protection, 3);
  ASSERT_EQ(back.tools.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.tools[i].id, toolbar.tools[i].id);
    EXPECT_EQ(back.tools[i].macro, toolbar.tools[i].macro);
    EXPECT_EQ(back.tools[i].tip, toolbar.tools[i].tip);
    EXPECT_EQ(back.tools[i].enabled, toolbar.tools[i].enabled);
    EXPECT_EQ(back.tools[i].pressed, toolbar.tools[i].pressed);
  }
  // Writing what was read must give the same lines again, so the format is stable as well as
  // lossless.
  std::vector<std::string> again;
  WriteToolbarSection(back, again);
  EXPECT_EQ(again, lines);
}

}  // namespace
}  // namespace simexcel::shell::testing
