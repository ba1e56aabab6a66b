// The simexcel program run as a user runs it: the example script prints its sheet,
// and every kind of bad start or bad script line ends with a message and a non-zero
// exit status, never a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "shell_test_support.h"

#ifdef QV_WINDOWS_ADDIN
#include "excel_windows.h"
#include "win_testing_system.h"
#include "windows.h"
#endif

#ifdef QV_SIMEXCEL

namespace simexcel::shell::testing {
namespace {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out, err;
};

// Runs simexcel with `arguments` (already quoted for the shell), on a machine folder of
// its own (or the one given), so that no registry of an earlier run starts add-ins. The
// locale is the "C" one whatever the developer's (texts print as their bytes) unless
// `locale` sets variables of its own ("LANG=C.UTF-8").
Outcome RunSimexcel(const std::string& arguments, const std::string& machine = "", const std::string& locale = "") {
  TempFolder folder;
  std::string command = "env -u LC_ALL -u LC_CTYPE -u LANG " + locale + " QUORVEX_MACHINE_DIR=\"" +
                        (machine.empty() ? folder.File("machine") : machine) + "\" \"" + QV_SIMEXCEL + "\" " +
                        arguments + " >\"" + folder.File("out") + "\" 2>\"" + folder.File("err") + "\"";
  int raw = std::system(command.c_str());
  Outcome outcome;
  if (raw != -1 && WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
  outcome.out = ReadFile(folder.File("out"));
  outcome.err = ReadFile(folder.File("err"));
  return outcome;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

TEST(SimexcelTest, ExampleScriptPrintsTheDataSheet) {
  Outcome run = RunSimexcel("--script " + Quoted(DataFile("weights.script")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kWeightsDataPrinted);
}

// Cells hold Windows-1252 bytes; under a UTF-8 locale they print as UTF-8 (to a pipe too),
// else, or with --raw, as the bytes they are. A script's own failure message on standard
// error follows the same rule.
TEST(SimexcelTest, TextsPrintAsUtf8UnderAUtf8Locale) {
  TempFolder folder;
  const std::string book = folder.Write(
      "Text.xls", "workbook \"Text.xls\"\nsheet \"Data\"\ngrid A1\n\x95 To setup\t\x96\xE9t\xE9\nend\n");
  const std::string script = folder.Write("text.script", "open Text.xls\nprint Data\nselect \"\xC9t\xE9!A1\"\n");
  const std::string utf8 = "1  \xE2\x80\xA2 To setup  \xE2\x80\x93\xC3\xA9t\xC3\xA9\n";
  const std::string bytes = "1  \x95 To setup  \x96\xE9t\xE9\n";
  const struct {
    const char* locale;
    const char* options;
    std::string line;
    std::string sheet;  // in the message for the sheet the script could not find
  } cases[] = {
      {"LANG=en_GB.UTF-8", "", utf8, "\xC3\x89t\xC3\xA9"},
      {"LC_CTYPE=C.utf8 LANG=C", "", utf8, "\xC3\x89t\xC3\xA9"},  // LC_CTYPE before LANG
      {"LC_ALL=C LANG=C.UTF-8", "", bytes, "\xC9t\xE9"},          // LC_ALL before both
      {"", "", bytes, "\xC9t\xE9"},                               // no locale: "C"
      {"LANG=de_DE.ISO-8859-1", "", bytes, "\xC9t\xE9"},          // another codeset
      {"LANG=C.UTF-8", "--raw ", bytes, "\xC9t\xE9"},             // the bytes asked for
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.options);
    Outcome run = RunSimexcel(std::string(c.options) + "--script " + Quoted(script), "", c.locale);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.sheet), std::string::npos) << run.err;
  }
}

// A report shows mathematical signs as characters in the Symbol font (the hypothesis's
// relation, infinity, the interaction's times sign): under a UTF-8 locale a printed
// sheet shows the sign the font draws, each in one column of the grid; a byte in
// another font stays its Windows-1252 character, and --raw prints the bytes.
TEST(SimexcelTest, SymbolFontPrintsAsItsSignsUnderAUtf8Locale) {
  TempFolder folder;
  folder.Write("Signs.xls",
               "workbook \"Signs.xls\"\nsheet \"Report\"\ngrid A1\n"
               "\"mean  \xB9  60\"\t+\xA5\tx\n"
               "\"mean  \xA3  60\"\t\"to +\xA5\"\n"
               "\"mean  \xB3  60\"\t-\xA5\n"
               "Diet \xB4 Dose\n"
               "amsc\xB1\xD6\n"
               "\xB9 plain\n"
               "end\n"
               "run A1 5 5 font=\"Symbol\"\nrun A2 5 5 font=\"Symbol\"\nrun A3 5 5 font=\"Symbol\"\n"
               "cell B1 font=\"Symbol\"\nrun B2 5 1 font=\"Symbol\"\ncell B3 font=\"symbol\"\n"
               "run A4 5 3 font=\"Symbol\"\ncell A5 font=\"Symbol\"\n");
  const std::string script = folder.Write("signs.script", "open Signs.xls\nprint Report\n");
  const std::string signs =
      "sheet [Signs.xls]Report\n"
      "   A            B      C\n"
      "1  mean  \u2260  60  +\u221E     x\n"
      "2  mean  \u2264  60  to +\u221E\n"
      "3  mean  \u2265  60  \u2212\u221E\n"
      "4  Diet \u00D7 Dose\n"
      "5  \u03B1\u03BC\u03C3\u03C7\u00B1\u221A\n"
      "6  \u00B9 plain\n";
  const std::string bytes =
      "sheet [Signs.xls]Report\n"
      "   A            B      C\n"
      "1  mean  \xB9  60  +\xA5     x\n"
      "2  mean  \xA3  60  to +\xA5\n"
      "3  mean  \xB3  60  -\xA5\n"
      "4  Diet \xB4 Dose\n"
      "5  amsc\xB1\xD6\n"
      "6  \xB9 plain\n";
  const struct {
    const char* locale;
    const char* options;
    std::string printed;
  } cases[] = {
      {"LANG=C.UTF-8", "", signs},
      {"LANG=C.UTF-8", "--raw ", bytes},
      {"", "", bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.options);
    Outcome run = RunSimexcel(std::string(c.options) + "--script " + Quoted(script), "", c.locale);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
  }
}

TEST(SimexcelTest, AddinMenuCommandRunsAndTheLogShowsItsCalls) {
  TempFolder folder;
  std::string script = folder.Write("run.script", "menu \"&Test\" \"&Run 7\"\n");
  Outcome run = RunSimexcel("--log --addin " + Quoted(QV_TEST_ADDIN) + " --script " + Quoted(script));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("ADD.MENU(10, {\"&Test\",\"\"}) -> 10\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("MESSAGE(TRUE, \"command 7\") -> TRUE\n"), std::string::npos) << run.err;
  // Excel closed the add-in on the way out.
  EXPECT_NE(run.err.find("DELETE.MENU(10, \"&Test\") -> TRUE\n"), std::string::npos) << run.err;
}

TEST(SimexcelTest, BadStartsAndBadLinesEndWithAMessageAndANonZeroStatus) {
  const std::string data = QV_TEST_DATA;
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    std::string message;  // what standard error holds after "simexcel: "
  } cases[] = {
      {"bad script line", "--script " + Quoted(data + "/bad_line.script"), 1,
       data + "/bad_line.script:3: unknown command \"choose\""},
      {"missing script", "--script /no/such.script", 2, "cannot open the script /no/such.script: no such file\n"},
      {"missing workbook", Quoted(data + "/Missing.xls"), 2, data + "/Missing.xls"},
      {"a script given as a workbook", Quoted(data + "/bad_line.script"), 2,
       data + "/bad_line.script: not a workbook in simexcel's text format (line 1 starts with \"open\", no keyword "
              "of the format)"},
      {"a binary file as a workbook", Quoted(QV_TEST_ADDIN), 2,
       std::string(QV_TEST_ADDIN) + ": not a workbook in simexcel's text format (it holds binary data)\n"},
      {"a binary file as a script", "--script " + Quoted(QV_TEST_ADDIN), 1,
       std::string(QV_TEST_ADDIN) + ": not a script of user actions (it holds binary data)\n"},
      {"folder as workbook", Quoted(data), 2, data + " is a folder, not a file"},
      {"folder as script", "--script " + Quoted(data), 2,
       "cannot open the script " + data + ": it is a folder, not a file\n"},
      // One line in words, no code and none of the dynamic loader's.
      {"missing add-in", "--addin /no/such.xll", 2, "cannot open the library /no/such.xll: no such file\n"},
      {"a workbook as the add-in", "--addin " + Quoted(data + "/Weights.xls"), 2,
       "cannot open the library " + data + "/Weights.xls: the file is not a library\n"},
      {"unknown option", "--colour", 2, "unknown option --colour"},
      {"option without its value", "--script", 2, "--script needs a path"},
      {"version that is no number", "--excel eight", 2, "--excel needs a version number"},
      {"clock that is no date", "--now 2026-13-01", 2, "--now needs a serial date or YYYY-MM-DD[THH:MM[:SS]]"},
  };
  for (const Case& c : cases) {
    Outcome run = RunSimexcel(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("simexcel: ", 0), 0u) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
    // A message given with its line end is all that standard error holds: one line of
    // the program's own words, none of the file's bytes.
    if (c.message.back() == '\n') {
      EXPECT_EQ(run.err, "simexcel: " + c.message) << c.what;
    }
  }
  // The lines before the bad one ran.
  Outcome run = RunSimexcel("--script " + Quoted(data + "/bad_line.script"));
  EXPECT_EQ(run.out.rfind("sheet [Weights.xls]Data\n", 0), 0u) << run.out;
}

#ifdef QV_WINDOWS_ADDIN

// The lines of a text that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A script text written into a folder of the test's own.
struct Script {
  explicit Script(const std::string& text) : path(folder.Write("s.script", text)) {}
  TempFolder folder;
  std::string path;
};

const std::string kWindowsAddin = QV_WINDOWS_ADDIN;

// Excel's main window is a top-level "XLMAIN" window whose handle has the low bits
// xlGetHwnd answers, titled as APP.TITLE sets; xlGetName answers the add-in's path in
// Windows form (as given when it was opened by a Windows path).
TEST(SimexcelWindowsTest, MainWindowTitleAndAddinPathInWindowsForm) {
  const std::string windowsPath = qvwin::WindowsPath(kWindowsAddin);
  ASSERT_EQ(windowsPath.rfind("R:\\", 0), 0u) << windowsPath;
  Script script(
      "run WINADDIN.WINDOW()\n"
      "run WINADDIN.TITLE(\"Quorvex Excel\")\n"
      "run WINADDIN.WINDOW()\n");
  struct Case {
    std::string addin;     // as the command line gives it
    std::string answered;  // what xlGetName answers
  } cases[] = {
      {kWindowsAddin, windowsPath},
      {Upper(windowsPath), Upper(windowsPath)},
  };
  for (const Case& c : cases) {
    Outcome run = RunSimexcel("--log --addin " + Quoted(c.addin) + " --script " + Quoted(script.path));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, "MESSAGE("),
              (std::vector<std::string>{
                  "MESSAGE(TRUE, \"window: Microsoft Excel; name: " + c.answered + "\") -> TRUE",
                  "MESSAGE(TRUE, \"window: Quorvex Excel; name: " + c.answered + "\") -> TRUE",
              }))
        << run.err;
    // The add-in registered its procedures under that path, and they run.
    EXPECT_EQ(LinesWith(run.err, "REGISTER(\"" + c.answered + "\"").size(), 4u) << run.err;
  }
}

TEST(SimexcelWindowsTest, WorkbookOpenedByAWindowsPath) {
  const std::string book = Upper(qvwin::WindowsPath(DataFile("Weights.xls")));
  std::string quoted;  // a script word: backslashes doubled inside quotes
  for (char c : book) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  Script script("open \"" + quoted + "\"\nprint Data\n");
  Outcome run = RunSimexcel("--script " + Quoted(script.path));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("sheet [Weights.xls]Data\n", 0), 0u) << run.out;
  // On the command line too.
  run = RunSimexcel(Quoted(book) + " --script " + Quoted(DataFile("weights.script")));
  EXPECT_EQ(run.status, 0) << run.err;
}

// Message boxes print one a line as they are shown; the script answers them and the
// add-in's dialogs, and an answer that does not fit what waits fails its line.
TEST(SimexcelWindowsTest, MessageBoxesAndDialogsAnsweredByTheScript) {
  const std::string box = "message box \"Windows add-in\": Carry on?\\nSay yes. [help 4711] -> ";
  struct Case {
    const char* what;
    const char* script;
    int status;
    std::vector<std::string> boxes;  // the message box lines of standard output
    std::string status_text;         // the add-in's last status ("" none expected)
    std::string error;               // standard error after "simexcel: s.script:"
  } cases[] = {
      {"default button", "run WINADDIN.ASK()\n", 0, {box + "Yes"}, "asked: 6", ""},
      {"answered",
       "answer no\nrun WINADDIN.ASK()\nanswer 6\nrun WINADDIN.ASK()\n",
       0,
       {box + "No", box + "Yes"},
       "asked: 6",
       ""},
      {"ticked and OK", "dialog tick 101\ndialog ok\nrun WINADDIN.OPTIONS()\n", 0, {}, "options: ok ticked", ""},
      {"OK", "dialog ok\nrun WINADDIN.OPTIONS()\n", 0, {}, "options: ok", ""},
      {"ticked, unticked and OK",
       "dialog tick 101\ndialog untick 101\ndialog ok\nrun WINADDIN.OPTIONS()\n",
       0,
       {},
       "options: ok",
       ""},
      {"cancelled", "dialog tick 101\ndialog cancel\nrun WINADDIN.OPTIONS()\n", 0, {}, "options: cancel", ""},
      // A click is the user's: the check box toggles and the dialog waits on; OK's
      // button ends it as "dialog ok" does.
      {"clicked", "dialog click 101\ndialog click 1\nrun WINADDIN.OPTIONS()\n", 0, {}, "options: ok ticked", ""},
      {"clicking a missing control",
       "dialog click 999\nrun WINADDIN.OPTIONS()\n",
       1,
       {},
       "options: cancel",
       "2: dialog click 999: no enabled control 999 in the dialog \"Options\""},
      {"no answer: Esc", "run WINADDIN.OPTIONS()\n", 0, {}, "options: cancel", ""},
      {"dialog answer for a message box",
       "dialog ok\nrun WINADDIN.ASK()\n",
       1,
       {box + "Yes"},
       "asked: 6",
       "2: dialog ok: a dialog was expected, but the message box \"Windows add-in\" waited"},
      {"message box answer for a dialog",
       "answer yes\nrun WINADDIN.OPTIONS()\n",
       1,
       {},
       "options: cancel",
       "2: answer yes: a message box was expected, but the dialog \"Options\" waited"},
      {"message box without that button",
       "answer retry\nrun WINADDIN.ASK()\n",
       1,
       {box + "Yes"},
       "asked: 6",
       "2: answer retry: the message box \"Windows add-in\" has no such button"},
      {"missing check box",
       "dialog tick 999\nrun WINADDIN.OPTIONS()\n",
       1,
       {},
       "options: cancel",
       "2: dialog tick 999: no enabled check box 999 in the dialog \"Options\""},
      {"chosen as the user does: opened, moved, taken with Enter",
       "dialog choose 102 3\ndialog ok\nrun WINADDIN.OPTIONS()\n",
       0,
       {},
       "options: ok choice 2 (7 1 1 1 9 8)",
       ""},
      {"a row the drop-down list lacks",
       "dialog choose 102 4\nrun WINADDIN.OPTIONS()\n",
       1,
       {},
       "options: cancel",
       "2: dialog choose 102 4: control 102 has no item 4"},
      // Each key moves the closed list's selection, and the control tells of each move.
      {"keys pressed in a control",
       "dialog press 102 End Up\ndialog ok\nrun WINADDIN.OPTIONS()\n",
       0,
       {},
       "options: ok choice 1 (9 1 9 1)",
       ""},
      {"a key the script does not know", "dialog press 102 Space\n", 1, {}, "", "1: unknown key Space"},
      {"keys for a missing control",
       "dialog press 555 Down\nrun WINADDIN.OPTIONS()\n",
       1,
       {},
       "options: cancel",
       "2: dialog press 555 Down: no enabled control 555 in the dialog \"Options\""},
      {"typing into a missing control",
       "dialog type 555 \"a b\"\nrun WINADDIN.OPTIONS()\n",
       1,
       {},
       "options: cancel",
       "2: dialog type 555 \"a b\": cannot type into control 555 of the dialog \"Options\""},
      {"answer never used", "dialog ok\n", 1, {}, "", " 1 dialog or message box answer was never used"},
      {"bad dialog line",
       "dialog frob\n",
       1,
       {},
       "",
       "1: usage: dialog ok | dialog cancel | dialog click ID | dialog tick ID | dialog untick ID | dialog choose ID N "
       "| dialog type ID TEXT | dialog press ID KEY... | dialog print"},
      {"bad choice", "dialog choose 5024 0\n", 1, {}, "", "1: usage: dialog ok"},
      {"bad answer line",
       "answer maybe\n",
       1,
       {},
       "",
       "1: usage: answer ok|cancel|yes|no|abort|retry|ignore|BUTTON-ID"},
  };
  for (const Case& c : cases) {
    Script script(c.script);
    Outcome run = RunSimexcel("--log --addin " + Quoted(kWindowsAddin) + " --script " + Quoted(script.path));
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_EQ(LinesWith(run.out, "message box"), c.boxes) << c.what << "\n" << run.out;
    std::vector<std::string> statuses = LinesWith(run.err, "MESSAGE(TRUE");
    if (!c.status_text.empty()) {
      ASSERT_FALSE(statuses.empty()) << c.what << "\n" << run.err;
      EXPECT_EQ(statuses.back(), "MESSAGE(TRUE, \"" + c.status_text + "\") -> TRUE") << c.what;
    }
    if (!c.error.empty()) {
      EXPECT_NE(run.err.find("simexcel: " + script.path + ":" + c.error), std::string::npos) << c.what << "\n"
                                                                                             << run.err;
    }
  }
}

// What the user sees: a waiting dialog's controls and the texts its painting drew, the
// top-level windows; and time passing in Excel's message loop.
TEST(SimexcelWindowsTest, DialogPrintAndPrintWindowsShowWhatTheUserSees) {
  Script script(
      "dialog tick 101\ndialog choose 102 2\ndialog print\ndialog ok\nrun WINADDIN.OPTIONS()\n"
      "print windows\nwait 1500\n");
  Outcome run = RunSimexcel("--addin " + Quoted(kWindowsAddin) + " --script " + Quoted(script.path));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = [&run] {
    std::vector<std::string> out;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }();
  auto has = [&lines](const std::string& start, const std::string& part) {
    for (const std::string& line : lines)
      if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("dialog \"Options\" ", "x")) << run.out;
  EXPECT_TRUE(has("  control 101 BUTTON \"&Fast\" at ", " enabled visible checked")) << run.out;
  EXPECT_TRUE(has("  control 102 COMBOBOX \"Medium\" at ", " enabled visible focus")) << run.out;
  EXPECT_TRUE(has("  control 1 BUTTON \"OK\" at ", " enabled visible default")) << run.out;
  // Texts as painted: the access key's mark is gone; the font is the template's.
  EXPECT_TRUE(has("  text \"Fast\" at ", " font \"MS Sans Serif\" -11 400")) << run.out;
  EXPECT_TRUE(has("  text \"Medium\" at ", "")) << run.out;
  EXPECT_TRUE(has("window XLMAIN \"Microsoft Excel\" at 0,0 ", " enabled visible")) << run.out;

  Script bad("wait soon\n");
  run = RunSimexcel("--script " + Quoted(bad.path));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("1: usage: wait MILLISECONDS"), std::string::npos) << run.err;
}

// The add-in's refusal of a later Excel is visible from the program: its message box.
TEST(SimexcelWindowsTest, RefusalOfTheAddinIsPrinted) {
#ifdef QV_QUORVEX_XLL
  // Not a dependency of these tests: the add-in is used when it was built.
  if (!std::filesystem::exists(QV_QUORVEX_XLL)) GTEST_SKIP() << "the add-in is not built";
  Outcome run = RunSimexcel("--excel 9 --addin " + Quoted(QV_QUORVEX_XLL));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "message box \"Quorvex\": This version of Quorvex is for Excel 95/97.  Please contact your supplier "
            "for the appropriate version. [help 57499] -> OK\n");
#else
  GTEST_SKIP() << "the add-in is not built";
#endif
}

TEST(SimexcelWindowsTest, StartupValuesAndTheirKeys) {
  struct Case {
    const char* value;
    const char* path;
  } cases[] = {
      {"/R \"C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL\"", "C:\\PROGRAM FILES\\QUORVEX\\QUORVEX.XLL"},
      {"C:\\Quorvex\\quorvex.xll", "C:\\Quorvex\\quorvex.xll"},
      {"  /r  /x \"C:\\A B\\c.xll\"  ", "C:\\A B\\c.xll"},
      {"\"C:\\open.xll", "C:\\open.xll"},
      {"/R", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(windows::StartupValuePath(c.value), c.path) << c.value;
  EXPECT_EQ(windows::StartupListKey(7), "SOFTWARE\\Microsoft\\Excel\\7.0\\Microsoft Excel");
  EXPECT_EQ(windows::StartupListKey(8), "SOFTWARE\\Microsoft\\Office\\8.0\\Excel\\Microsoft Excel");
}

// Excel starts the add-ins of its registry settings when the command line names none.
TEST(SimexcelWindowsTest, AddinsOfTheStartupListOpenWhenTheCommandLineNamesNone) {
  const std::string windowsAddin = Upper(qvwin::WindowsPath(kWindowsAddin));
  const std::string testAddin = qvwin::WindowsPath(QV_TEST_ADDIN);
  const std::string excel8 = windows::StartupListKey(8), excel7 = windows::StartupListKey(7);
  using Values = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string key;
    Values values;
    std::string arguments;
    size_t windowsRegisters, testRegisters;  // REGISTER calls of each add-in
    std::string alert;
  } cases[] = {
      {"Excel's numbering", excel8, {{"OPEN", "/R \"" + windowsAddin + "\""}, {"OPEN1", testAddin}}, "", 4, 5, ""},
      {"the add-in's numbering",
       excel7,
       {{"OPEN", "/R \"" + windowsAddin + "\""}, {"OPEN 1", testAddin}},
       "--excel 7",
       4,
       5,
       ""},
      {"a gap ends the list", excel8, {{"OPEN", testAddin}, {"OPEN2", "/R \"" + windowsAddin + "\""}}, "", 0, 5, ""},
      {"another version's list", excel8, {{"OPEN", testAddin}}, "--excel 7", 0, 0, ""},
      {"the command line wins", excel8, {{"OPEN", testAddin}}, "--addin " + Quoted(kWindowsAddin), 4, 0, ""},
      {"a missing add-in",
       excel8,
       {{"OPEN", "/R \"C:\\GONE\\GONE.XLL\""}, {"OPEN1", testAddin}},
       "",
       0,
       5,
       "alert: Excel could not start the add-in: cannot open the library C:\\GONE\\GONE.XLL"},
  };
  for (const Case& c : cases) {
    TempFolder machine;
    qvwin::SetMachineFolder(machine.File("m"));
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, c.key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    for (const auto& [name, value] : c.values) {
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    }
    RegCloseKey(key);
    qvwin::SetMachineFolder("");
    Outcome run = RunSimexcel("--log " + c.arguments, machine.File("m"));
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    EXPECT_EQ(LinesWith(run.err, "\"win").size(), c.windowsRegisters) << c.what << "\n" << run.err;
    EXPECT_EQ(LinesWith(run.err, "REGISTER(\"" + testAddin).size(), c.testRegisters) << c.what << "\n" << run.err;
    if (c.windowsRegisters && c.arguments.empty()) {
      // Opened by the listed path: xlGetName answers it as listed.
      EXPECT_EQ(LinesWith(run.err, "REGISTER(\"" + windowsAddin + "\", \"win").size(), 4u) << c.what;
    }
    if (!c.alert.empty()) {
      EXPECT_NE(run.out.find(c.alert), std::string::npos) << c.what << "\n" << run.out;
    }
  }
}

#endif  // QV_WINDOWS_ADDIN

}  // namespace
}  // namespace simexcel::shell::testing
#endif  // QV_SIMEXCEL
