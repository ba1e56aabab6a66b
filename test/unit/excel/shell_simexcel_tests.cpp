// The simexcel program run as a user runs it: the example script prints its sheet,
// and every kind of bad start or bad script line ends with a message and a non-zero
// exit status, never a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "shell_test_support.h"

#ifdef QV_SIMEXCEL

namespace simexcel::shell::testing {
namespace {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out, err;
};

// Runs simexcel with `arguments` (already quoted for the shell).
Outcome RunSimexcel(const std::string& arguments) {
  TempFolder folder;
  std::string command = std::string("\"") + QV_SIMEXCEL + "\" " + arguments + " >\"" + folder.File("out") +
                        "\" 2>\"" + folder.File("err") + "\"";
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
  EXPECT_EQ(run.out,
            "sheet [Weights.xls]Data\n"
            "   A     B       C\n"
            "1  Diet  Weight  Gain\n"
            "2  Low   12.5    25.0%\n"
            "3  Low   11.75   30.0%\n"
            "4  Low   13      27.5%\n"
            "5  High  15      45.0%\n"
            "6  High  16.25   50.0%\n"
            "7  High  14.5    42.5%\n"
            "name Weights =[Weights.xls]Data!$B$2:$B$7\n");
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
      {"missing script", "--script /no/such.script", 2, "/no/such.script: cannot read the script"},
      {"missing workbook", Quoted(data + "/Missing.xls"),
       2, data + "/Missing.xls"},
      {"malformed workbook", Quoted(data + "/bad_line.script"), 2,
       data + "/bad_line.script:1: "},
      {"folder as workbook", Quoted(data), 2, data + " is a folder, not a file"},
      {"folder as script", "--script " + Quoted(data), 2, data + ": cannot read the script"},
      {"missing add-in", "--addin /no/such.xll", 2, "cannot open the library /no/such.xll"},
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
  }
  // The lines before the bad one ran.
  Outcome run = RunSimexcel("--script " + Quoted(data + "/bad_line.script"));
  EXPECT_EQ(run.out.rfind("sheet [Weights.xls]Data\n", 0), 0u) << run.out;
}

}  // namespace
}  // namespace simexcel::shell::testing
#endif  // QV_SIMEXCEL
