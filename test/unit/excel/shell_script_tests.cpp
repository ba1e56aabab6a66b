// Scripts of user actions run in-process: what each command does to Excel, how a
// sheet prints, and the message each kind of bad line gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "simexcel/shell.h"
#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

class ScriptTest : public ShellTest {
 protected:
  // Runs script lines; answers "" or the error.
  std::string Run(const std::string& text) {
    ScriptRunner runner(host(), out_);
    runner.SetBaseFolder(QV_TEST_DATA);
    std::string error;
    return runner.RunText("test.script", text, error) ? "" : error;
  }
  std::ostringstream out_;
};

TEST_F(ScriptTest, OpenSelectAndPrintTheExampleWorkbook) {
  ASSERT_EQ(Run("open Weights.xls\n"
                "select Data!B2:B4, C5  # two areas\n"
                "print\n"),
            "");
  Sheet* data = host().model().ActiveSheet();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FullName(), "[Weights.xls]Data");
  ASSERT_EQ(data->selection.areas.size(), 2u);
  EXPECT_EQ(data->selection.areas[0], (Area{1, 3, 1, 1}));
  EXPECT_EQ(data->selection.areas[1], Area::Cell(4, 2));
  EXPECT_EQ(data->selection.activeRow, 1);
  EXPECT_EQ(data->selection.activeCol, 1);
  EXPECT_EQ(out_.str(), kWeightsDataPrinted);

  // Selecting on another sheet makes it active; printing by name leaves it so.
  ASSERT_EQ(Run("select Notes!A1\nprint Data\n"), "");
  EXPECT_EQ(host().model().ActiveSheet()->name(), "Notes");
}

TEST_F(ScriptTest, GridHoldsOnlyCellsWithContentAndKeepsOneLinePerRow) {
  Workbook* book = host().model().NewWorkbook(kWorksheet, 1);
  Sheet* sheet = book->SheetAt(0);
  sheet->SetValue(0, 0, T("a\tb"));
  sheet->SetValue(3, 4, N(5));
  sheet->CellAt(200, 100).format.numberFormat = "0.00";  // a format alone prints nothing
  PrintSheet(*sheet, out_);
  EXPECT_EQ(out_.str(), "sheet " + sheet->FullName() +
                            "\n"
                            "   A    B  C  D  E\n"
                            "1  a b\n"
                            "2\n"
                            "3\n"
                            "4                5\n");
}

TEST_F(ScriptTest, SavedWorkbookOpensAgainWithTheSameCells) {
  TempFolder folder;
  ASSERT_EQ(Run("open Weights.xls\nselect Data!A3\nsave \"" + folder.File("copy.xls") + "\"\n"), "");
  EXPECT_EQ(host().model().ActiveWorkbook()->name(), "copy.xls");
  std::string saved = ReadFile(folder.File("copy.xls"));
  EXPECT_NE(saved.find("selection A3"), std::string::npos) << saved;

  Start();
  ASSERT_EQ(Run("open \"" + folder.File("copy.xls") + "\"\nprint Data\n"), "");
  EXPECT_NE(out_.str().find("7  High  14.5    42.5%"), std::string::npos) << out_.str();
}

TEST_F(ScriptTest, MenuCommandsAndButtonsRunTheAddinsMacros) {
  std::string error;
  ASSERT_TRUE(shell().addins().Open(QV_TEST_ADDIN, error)) << error;
  ASSERT_EQ(Run("menu \"&Test\" \"&Run 7\"\n"), "");
  EXPECT_EQ(host().app().statusText, "command 7");
  ASSERT_EQ(Run("menu 10 Test \"Pair 9\"\n"), "");
  EXPECT_EQ(host().app().statusText, "execute 9");
  ASSERT_EQ(Run("open report.xlb\n"), "");
  EXPECT_EQ(Run("button Report 1\n"), "test.script:1: toolbar \"Report\" is hidden");
  Call(xlcShowToolbar, {T("Report"), B(true)});
  ASSERT_EQ(Run("button Report 4\n"), "");
  EXPECT_EQ(host().app().statusText, "command 20095");
}

TEST_F(ScriptTest, RunCallsAMacroTextWithItsArguments) {
  std::string error;
  ASSERT_TRUE(shell().addins().Open(QV_TEST_ADDIN, error)) << error;
  // The rest of the line is the macro text; a "#" inside a quoted argument is no comment.
  ASSERT_EQ(Run("run TESTADDIN.COMMAND(12)  # runs the command\n"), "");
  EXPECT_EQ(host().app().statusText, "command 12");
  ASSERT_EQ(Run("run testaddin.pre( 5 )\n"), "");
  EXPECT_EQ(host().app().statusText, "execute 5");
  ASSERT_EQ(Run("run TESTADDIN.ECHO(\"a # b\")\n"), "");
}

// The line-end hook sees every line that is not blank or a comment, and can fail a line
// that ran; a line that failed keeps its own reason.
TEST_F(ScriptTest, LineEndHookReportsWhatALineCaused) {
  ScriptRunner runner(host(), out_);
  runner.SetBaseFolder(QV_TEST_DATA);
  int calls = 0;
  runner.SetLineEnd([&](std::string& error) {
    ++calls;
    if (calls == 3) error = "a box was left open";
    return calls != 3;
  });
  std::string error;
  EXPECT_FALSE(runner.RunText("t", "# comment\n\nopen Weights.xls\nprint\nprint\nprint\n", error));
  EXPECT_EQ(error, "t:5: a box was left open");
  EXPECT_EQ(calls, 3);
  calls = 10;
  EXPECT_FALSE(runner.RunText("t", "frobnicate\n", error));
  EXPECT_EQ(error, "t:1: unknown command \"frobnicate\"");
  EXPECT_EQ(calls, 11);
}

TEST_F(ScriptTest, ProgramsAddCommandsOfTheirOwn) {
  ScriptRunner runner(host(), out_);
  std::vector<std::string> seen;
  runner.AddCommand("dialog", [&](const std::vector<std::string>& words, std::string& error) {
    seen = words;
    if (words.size() < 2) error = "usage: dialog ANSWER";
    return words.size() >= 2;
  });
  std::string error;
  EXPECT_TRUE(runner.RunText("t", "dialog tick 5106 \"a b\"  # ticks\n", error)) << error;
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog", "tick", "5106", "\"a b\""}));
  EXPECT_FALSE(runner.RunText("t", "dialog", error));
  EXPECT_EQ(error, "t:1: usage: dialog ANSWER");
}

// Typing takes an entry as Excel does, on the cell's sheet, which becomes active (the
// sheet hooks hear of it); formulas that read the cell show the new value at once.
TEST_F(ScriptTest, TypeEntersATextAsTheUserTypesIt) {
  ASSERT_EQ(Run("open Weights.xls\nselect Notes!A1\n"), "");
  Sheet* data = host().model().FindSheetByName("[Weights.xls]Data");
  data->CellAt(8, 1).formula = "=B2+B3";
  host().model().FindWorkbook("Weights.xls")->dirty = false;
  std::vector<uint32_t> activated;
  host().AddActiveSheetListener([&](uint32_t, uint32_t active) { activated.push_back(active); });

  ASSERT_EQ(Run("type Data!B2 20\n"), "");
  EXPECT_EQ(host().model().ActiveSheet(), data);
  EXPECT_EQ(activated, std::vector<uint32_t>{data->id()});
  EXPECT_EQ(data->selection.areas, std::vector<Area>{Area::Cell(1, 1)});
  EXPECT_EQ(data->ValueAt(8, 1), N(31.75));
  EXPECT_TRUE(host().model().FindWorkbook("Weights.xls")->dirty);

  struct Case {
    const char* typed;
    Value value;
    const char* formula;
    const char* shown;
  } const cases[] = {
      {"-1.5e2", N(-150), "", "-150"}, {"true", B(true), "", "TRUE"},    {"\"#N/A\"", E(xlerrNA), "", "#N/A"},
      {"\"'12\"", T("12"), "", "12"},  {"\"a b\"", T("a b"), "", "a b"}, {"=B2*2", N(40), "=B2*2", "40"},
      {"12%", N(0.12), "", "12%"},  // the cell keeps the format "0%" from now on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(Run(std::string("type E1 ") + c.typed + "\n"), "");
    EXPECT_EQ(data->ValueAt(0, 4), c.value);
    EXPECT_EQ(data->FindCell(0, 4)->formula, c.formula);
    EXPECT_EQ(data->DisplayText(0, 4), c.shown);
  }
  // Typing nothing clears the cell's content, as the Delete key does; its format stays.
  ASSERT_EQ(Run("type E1 \"\"\n"), "");
  ASSERT_NE(data->FindCell(0, 4), nullptr);
  EXPECT_FALSE(data->FindCell(0, 4)->HasContent());
  EXPECT_EQ(data->FindCell(0, 4)->format.numberFormat, "0%");
}

// A workbook may be named by its window's title wherever a script names one; closing it
// drops unsaved changes and the sheet that becomes active gets its hooks run.
TEST_F(ScriptTest, WorkbooksAreNamedByTheirWindowTitleAndClosedWithoutSaving) {
  TempFolder folder;
  ASSERT_EQ(Run("open Weights.xls\n"), "");
  Workbook* reports = host().model().NewWorkbook(kWorksheet, 1);
  reports->Windows().front()->SetCustomTitle("Unfiled reports");
  reports->SheetAt(0)->SetName("Report 1");
  ASSERT_EQ(Run("type \"[Unfiled reports]Report 1!A1\" 5\n"
                "print \"Unfiled reports\"\n"
                "print \"[Unfiled reports]Report 1\"\n"
                "save \"Unfiled reports\" \"" +
                folder.File("reports.xls") + "\"\n"),
            "");
  EXPECT_EQ(out_.str(),
            "sheet [Book1]Report 1\n   A\n1  5\n"
            "sheet [Book1]Report 1\n   A\n1  5\n");
  EXPECT_EQ(reports->name(), "reports.xls");
  ASSERT_EQ(Run("type [Weights.xls]Data!B2 99\nselect '[Unfiled reports]Report 1'!A1\n"), "");
  std::vector<uint32_t> activated;
  host().AddActiveSheetListener([&](uint32_t, uint32_t active) { activated.push_back(active); });
  ASSERT_EQ(Run("close \"Unfiled reports\"\n"), "");
  EXPECT_EQ(host().model().FindWorkbook("reports.xls"), nullptr);
  const Sheet* data = host().model().ActiveSheet();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FullName(), "[Weights.xls]Data");
  EXPECT_EQ(activated, std::vector<uint32_t>{data->id()});
  ASSERT_EQ(Run("close\n"), "");
  EXPECT_TRUE(host().model().workbooks().empty());
  // Opened again, the workbook has its saved cells only.
  ASSERT_EQ(Run("open Weights.xls\n"), "");
  EXPECT_EQ(host().model().ActiveSheet()->ValueAt(1, 1), N(12.5));
}

// A reference in double quotes stands for its text in every command that takes one, so
// that a sheet name with blanks is written the same way in each; unquoted, "select"
// takes the rest of its line.
TEST_F(ScriptTest, AQuotedReferenceIsItsTextInEveryCommand) {
  ASSERT_EQ(Run("open Weights.xls\n"), "");
  Workbook* reports = host().model().NewWorkbook(kWorksheet, 1);
  reports->Windows().front()->SetCustomTitle("Unfiled reports");
  Sheet* report = reports->SheetAt(0);
  report->SetName("Report 1");
  const Sheet* data = host().model().FindSheetByName("[Weights.xls]Data");
  const struct {
    const char* line;
    const Sheet* active;
    std::vector<Area> selected;
  } cases[] = {
      {"select \"[Unfiled reports]Report 1!B2\"", report, {Area::Cell(1, 1)}},
      {"select \"'Report 1'!A3\"", report, {Area::Cell(2, 0)}},
      {"type \"[Unfiled reports]Report 1!C1\" 5", report, {Area::Cell(0, 2)}},
      {"select \"[Weights.xls]Data!B2:B4, C5\"  # two areas", data, {Area{1, 3, 1, 1}, Area::Cell(4, 2)}},
      {"select [Weights.xls]Data!A2, B3", data, {Area::Cell(1, 0), Area::Cell(2, 1)}},
      {"select '[Unfiled reports]Report 1'!A1", report, {Area::Cell(0, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Run(std::string(c.line) + "\n"), "");
    EXPECT_EQ(host().model().ActiveSheet(), c.active);
    EXPECT_EQ(host().model().ActiveSheet()->selection.areas, c.selected);
  }
  EXPECT_EQ(report->ValueAt(0, 2), N(5));
  EXPECT_EQ(Run("select \"[Unfiled reports]Report 2!A1\"\n"),
            "test.script:1: no sheet [Unfiled reports]Report 2 is open");
}

// A script saved with a UTF-8 byte-order mark runs, its UTF-8 texts read as the
// Windows-1252 bytes the workbooks hold; a binary file is no script, and the message
// says so without its bytes.
TEST_F(ScriptTest, AByteOrderMarkIsAcceptedAndABinaryFileRefused) {
  Workbook* book = host().model().NewWorkbook(kWorksheet, 1);
  book->SheetAt(0)->SetName("\xC9t\xE9");
  ASSERT_EQ(Run("\xEF\xBB\xBFprint \"\xC3\x89t\xC3\xA9\"\r\nselect \xC3\x89t\xC3\xA9!B2\r\n"), "");
  EXPECT_EQ(out_.str().rfind("sheet [" + book->name() + "]\xC9t\xE9\n", 0), 0u) << out_.str();
  EXPECT_EQ(book->SheetAt(0)->selection.areas, std::vector<Area>{Area::Cell(1, 1)});
  EXPECT_EQ(Run(std::string("\x7F\x45LF\x02\x01\x01\0\0\0open x\n", 17)),
            "test.script: not a script of user actions (it holds binary data)");
  EXPECT_EQ(
      Run("\xEF\xBB\xBFprint\n\xFF\n"),
      "test.script: not a script of user actions (line 2 is not UTF-8, as the byte-order mark says the file is)");
}

TEST_F(ScriptTest, BadLinesAreReportedWithTheirLineAndStopTheScript) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"open", "test.script:1: usage: open PATH [hidden]"},
      {"open Missing.xls", "test.script:1: Cannot find the file \"" QV_TEST_DATA "/Missing.xls\"."},
      {"open .", "test.script:1: " QV_TEST_DATA "/. is a folder, not a file"},
      {"# fine\n\nfrobnicate 3", "test.script:3: unknown command \"frobnicate\""},
      {"print \"Data", "test.script:1: unterminated quote"},
      {"open \"C:\\Quorvex\\x.xls\"",
       "test.script:1: malformed quoted word \"C:\\Quorvex\\x.xls\" (a backslash inside quotes starts an escape; "
       "\\\\ is one backslash)"},
      {"print", "test.script:1: no sheet is active"},
      {"open Weights.xls\nselect Data!Z0", "test.script:2: bad cell reference \"Z0\""},
      {"open Weights.xls\nselect Nope!A1", "test.script:2: no sheet Nope is open"},
      {"open Weights.xls\nselect object \"Chart 1\"",
       "test.script:2: sheet [Weights.xls]Data has no drawing object \"Chart 1\""},
      {"open Weights.xls\nprint Nope", "test.script:2: no sheet Nope is open"},
      {"menu", "test.script:1: usage: menu [BAR] \"Menu\" \"Command\"..."},
      {"menu \"&File\" \"&Open...\"",
       "test.script:1: menu command \"&File\" \"&Open...\" is one of Excel's own, which the simulation does not "
       "carry out"},
      {"menu \"&Nope\" \"X\"", "test.script:1: no menu item \"&Nope\" on bar 10"},
      {"menu 4 \"&File\"", "test.script:1: there is no menu bar 4"},
      {"button Report", "test.script:1: usage: button \"Toolbar\" POSITION"},
      {"button Report 1", "test.script:1: there is no toolbar \"Report\""},
      {"save out.xls", "test.script:1: no workbook is open"},
      {"save Nope.xls out.xls", "test.script:1: no workbook Nope.xls is open"},
      {"type A1", "test.script:1: usage: type CELL TEXT"},
      {"type A1 1", "test.script:1: no sheet is active"},
      {"open Weights.xls\ntype A1:B2 1", "test.script:2: type takes one cell, not \"A1:B2\""},
      {"open Weights.xls\ntype Nope!A1 1", "test.script:2: no sheet Nope is open"},
      {"close", "test.script:1: no workbook is open"},
      {"close Nope.xls", "test.script:1: no workbook Nope.xls is open"},
      {"close a b", "test.script:1: usage: close [WORKBOOK]"},
      {"dialog ok", "test.script:1: dialog answers need the Windows stand-in (the simexcel program has them)"},
      {"run", "test.script:1: usage: run NAME(arguments)"},
      {"run  # nothing to run", "test.script:1: usage: run NAME(arguments)"},
      {"run NOPE(1)", "test.script:1: the macro NOPE cannot be found"},
      {"run TESTADDIN.COMMAND(1", "test.script:1: expected \",\" or \")\" in macro text \"TESTADDIN.COMMAND(1\""},
  };
  for (const Case& c : cases) {
    Start();
    EXPECT_EQ(Run(c.script), c.error) << c.script;
  }
  // Lines after the bad one do not run.
  Start();
  EXPECT_NE(Run("open Weights.xls\nfrobnicate\nselect Notes!A1"), "");
  EXPECT_EQ(host().model().ActiveSheet()->name(), "Data");
}

// "escape at poll N": the user presses ESC while a later line runs, at the N-th ESC poll
// from the line on; a bad line says how it is written.
TEST_F(ScriptTest, EscapeIsPressedAtTheNthPoll) {
  ASSERT_EQ(Run("escape at poll 2\n"), "");
  std::vector<bool> pending;
  for (int poll = 1; poll <= 3; ++poll) {
    Value answer;
    host().CallValues(xlAbort, &answer, {Value::Bool(true)});
    pending.push_back(answer.IsBool() && answer.boolean());
  }
  EXPECT_EQ(pending, (std::vector<bool>{false, true, true}));
  for (const char* bad : {"escape", "escape at poll", "escape at poll 0", "escape at 3", "escape at poll x"})
    EXPECT_EQ(Run(bad), "test.script:1: usage: escape at poll N") << bad;
}

// Lines made at random from the language's words: each either runs or fails with a
// message that names its line; nothing crashes and the host stays usable.
TEST_F(ScriptTest, RandomLinesRunOrFailNamingTheirLine) {
  TempFolder folder;
  std::filesystem::copy_file(DataFile("Weights.xls"), folder.File("Weights.xls"));
  // Lines of every command, well-formed and not, and words to break them with.
  static const char* const templates[] = {"open Weights.xls",
                                          "open Weights.xls hidden",
                                          "select Data!B2",
                                          "select B2:C3, C5",
                                          "select Notes!A1",
                                          "select [Weights.xls]Data!A1:IV65536",
                                          "select object \"Chart 1\"",
                                          "print",
                                          "print Notes",
                                          "print active",
                                          "print [Weights.xls]Data",
                                          "print Weights.xls",
                                          "save out.xls",
                                          "save Weights.xls again.xls",
                                          "menu \"&Data\" \"&Sort...\"",
                                          "menu 10 \"&Help\"",
                                          "menu 3 \"&File\"",
                                          "button Report 1",
                                          "run NOPE(\"a\",,TRUE)",
                                          "run X(1",
                                          "dialog ok",
                                          "answer yes",
                                          "open out.xls",
                                          "type Data!B2 3",
                                          "type C5 \"=B2*2\"",
                                          "close",
                                          "close Weights.xls"};
  static const char* const words[] = {
      "Weights.xls", "Data!B2", "B2:C3,",        "'My Sheet'!A1", "Z0",     "A0:B", "\"&Data\"", "10",
      "0",           "-1",      "active",        "hidden",        "object", "\"",   "#",         "\\",
      "\"\\x4\"",    "Notes",   "[Weights.xls]", "\"\"",          "\xE9",   "(",    ")"};
  std::mt19937 random(1216);
  auto pick = [&](size_t n) { return size_t(random() % n); };
  int linesRun = 0;
  for (int round = 0; round < 3000; ++round) {
    if (round % 100 == 0) Start(round % 200 == 0 ? 7 : 8);
    std::string script;
    const int lines = 1 + int(pick(5));
    for (int i = 0; i < lines; ++i) {
      std::string line = templates[i == 0 && pick(4) ? 0 : pick(std::size(templates))];
      if (pick(3) == 0) {
        // A word put in, or a character put over another.
        size_t at = pick(line.size() + 1);
        if (pick(2))
          line.insert(at, std::string(" ") + words[pick(std::size(words))]);
        else if (at < line.size())
          line[at] = words[pick(std::size(words))][0];
      }
      script += line + "\n";
    }
    ScriptRunner runner(host(), out_);
    runner.SetBaseFolder(folder.File(""));
    std::string error;
    if (runner.RunText("fuzz.script", script, error)) {
      linesRun += lines;
    } else {
      ASSERT_EQ(error.rfind("fuzz.script:", 0), 0u) << error << "\n" << script;
      const int line = std::atoi(error.c_str() + std::strlen("fuzz.script:"));
      ASSERT_GE(line, 1) << error;
      ASSERT_LE(line, lines) << error;
      linesRun += line - 1;
    }
    out_.str("");
  }
  EXPECT_GT(linesRun, 500);  // enough lines got past their words to reach Excel
  // Still a working Excel.
  EXPECT_EQ(Call(xlcNew, {N(1)}), B(true));
  const Value a1 = Value::Reference(Call(xlSheetId).sheetId(), {Area::Cell(0, 0)});
  Call(xlSet, {a1, N(5)});
  EXPECT_EQ(Call(xlfGetCell, {N(5), a1}), N(5));
}

}  // namespace
}  // namespace simexcel::shell::testing
