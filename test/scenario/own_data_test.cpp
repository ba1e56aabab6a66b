// The top README's "Your own data": its workbook and script are the files of
// test/data/excel it quotes, the script makes the report it promises, and the dialog
// lines it shows are what `dialog print` prints.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

const std::string kSource = QUORVEX_TEST_SOURCE_DIR;
const std::string kWorkbook = kSource + "/test/data/excel/own_data.xls";
const std::string kScript = kSource + "/test/data/excel/own_data.script";
const std::string kSecondScript = kSource + "/test/data/excel/own_data_second.script";
const std::string kPairedWorkbook = kSource + "/test/data/excel/own_paired.xls";
const std::string kPairedScript = kSource + "/test/data/excel/own_paired.script";
const std::string kGroupsWorkbook = kSource + "/test/data/excel/own_groups.xls";
const std::string kGroupsScript = kSource + "/test/data/excel/own_groups.script";

// The words of the printed line whose row label (after the row number) is `label`,
// without the label; empty when no line has it.
std::vector<std::string> RowWords(const std::string& output, const std::string& label) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::string cleaned;
    for (char c : line) cleaned += c == '\xA0' ? ' ' : c;
    std::istringstream words(cleaned);
    std::string number, word;
    if (!(words >> number) || number.find_first_not_of("0123456789") != std::string::npos) continue;
    std::vector<std::string> rest;
    while (words >> word) rest.push_back(word);
    for (size_t n = 1; n <= rest.size(); ++n) {
      std::string joined;
      for (size_t i = 0; i < n; ++i) joined += (i ? " " : "") + rest[i];
      if (joined == label) return std::vector<std::string>(rest.begin() + static_cast<std::ptrdiff_t>(n), rest.end());
    }
  }
  return {};
}

TEST(OwnData, TheReadmeQuotesTheWorkbookAndTheScriptAsTheyAre) {
  const std::string readme = scenario::ReadFile(kSource + "/README.md");
  const std::string workbook = scenario::ReadFile(kWorkbook), script = scenario::ReadFile(kScript);
  ASSERT_FALSE(workbook.empty());
  ASSERT_FALSE(script.empty());
  EXPECT_NE(readme.find("```\n" + workbook + "```\n"), std::string::npos) << workbook;
  EXPECT_NE(readme.find("```\n" + script + "```\n"), std::string::npos) << script;
  EXPECT_NE(readme.find("--script test/data/excel/own_data.script\n"), std::string::npos);
  // The second test on the dataset: the first script's lines, then those the README shows.
  const std::string second = scenario::ReadFile(kSecondScript);
  ASSERT_EQ(second.rfind(script, 0), 0u) << second;
  EXPECT_NE(readme.find("```\n" + second.substr(script.size()) + "```\n"), std::string::npos) << second;
  // The two columns of a paired test under their two-row header, and the script.
  const std::string paired = scenario::ReadFile(kPairedWorkbook), pairedScript = scenario::ReadFile(kPairedScript);
  ASSERT_FALSE(paired.empty());
  ASSERT_FALSE(pairedScript.empty());
  EXPECT_NE(readme.find("```\n" + paired + "```\n"), std::string::npos) << paired;
  EXPECT_NE(readme.find("```\n" + pairedScript + "```\n"), std::string::npos) << pairedScript;
  // Two independent groups under a "by" header, and the script.
  const std::string groups = scenario::ReadFile(kGroupsWorkbook), groupsScript = scenario::ReadFile(kGroupsScript);
  ASSERT_FALSE(groups.empty());
  ASSERT_FALSE(groupsScript.empty());
  EXPECT_NE(readme.find("```\n" + groups + "```\n"), std::string::npos) << groups;
  EXPECT_NE(readme.find("```\n" + groupsScript + "```\n"), std::string::npos) << groupsScript;
  EXPECT_NE(readme.find("`dialog choose 20 2`"), std::string::npos);
  // No line of the section's text starts with a stray blank (code lines are indented).
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.size() > 1 && line[0] == ' ' && line[1] != ' ') << line;
}

// The script run as the README runs it: the one-sample t-test of the four weights
// against 60, after the new dataset was set up.
TEST(OwnData, TheScriptMakesTheTTestReport) {
  scenario::MachineFolder machine;
  const scenario::SimexcelRun run = scenario::RunSimexcel(
      machine.path(), "--addin '" + std::string(QUORVEX_XLL_PATH) + "' --script '" + kScript + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("New dataset found."), std::string::npos) << run.output;
  ASSERT_NE(run.output.find("sheet [Book2]t-test 1\n"), std::string::npos) << run.output;
  // t.test(c(61.2, 58.7, 64.1, 59.9), mu = 60): t 0.84050943347271412, df 3,
  // p 0.46233102255102393 (shown with 9 significant digits)
  const std::vector<std::string> t = RowWords(run.output, "t");
  ASSERT_FALSE(t.empty()) << run.output;
  EXPECT_NEAR(std::strtod(t[0].c_str(), nullptr), 0.84050943347271412, 1e-9);
  const std::vector<std::string> p = RowWords(run.output, "2-tailed p");
  ASSERT_FALSE(p.empty()) << run.output;
  EXPECT_NEAR(std::strtod(p[0].c_str(), nullptr), 0.46233102255102393, 1e-9);
  EXPECT_EQ(RowWords(run.output, "DF"), std::vector<std::string>{"3"});
}

// A second test on the same data asks no dataset question: the message and the dataset
// dialog come once, for the first test, and the descriptives follow the t-test.
TEST(OwnData, ASecondTestOnTheDatasetAsksNoQuestion) {
  scenario::MachineFolder machine;
  const scenario::SimexcelRun run = scenario::RunSimexcel(
      machine.path(), "--addin '" + std::string(QUORVEX_XLL_PATH) + "' --script '" + kSecondScript + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t question = run.output.find("New dataset found.");
  ASSERT_NE(question, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("New dataset found.", question + 1), std::string::npos) << run.output;
  const size_t tTest = run.output.find("sheet [Book2]t-test 1\n");
  ASSERT_NE(tTest, std::string::npos) << run.output;
  const size_t descriptives = run.output.find("sheet [Book2]Descriptives 2\n");
  ASSERT_NE(descriptives, std::string::npos) << run.output;
  EXPECT_LT(tTest, descriptives);
  // x <- c(61.2, 58.7, 64.1, 59.9): length(x) 4, mean(x) 60.975, sd(x) 2.3200215516240328
  const std::string report = run.output.substr(descriptives);
  const struct {
    const char* label;
    double value, tolerance;
  } rows[] = {
      {"n", 4, 0},
      {"Mean", 60.975, 1e-9},
      {"SD", 2.3200215516240328, 1e-4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    const std::vector<std::string> words = RowWords(report, r.label);
    ASSERT_FALSE(words.empty()) << report;
    EXPECT_NEAR(std::strtod(words[0].c_str(), nullptr), r.value, r.tolerance);
  }
}

// The paired example: the two measures under the common label of the two-row header are
// the repeated measures of one variable, and the paired t-test compares them.
TEST(OwnData, ThePairedExampleMakesThePairedTTestReport) {
  scenario::MachineFolder machine;
  const scenario::SimexcelRun run = scenario::RunSimexcel(
      machine.path(), "--addin '" + std::string(QUORVEX_XLL_PATH) + "' --script '" + kPairedScript + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("sheet [Book2]t-test 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Weight - Before  \xB9  Weight - After\n"), std::string::npos) << run.output;
  // t.test(c(61.2, 58.7, 64.1, 59.9), c(59.8, 58.1, 62.0, 59.5), paired = TRUE):
  // t 2.8827995968731348, df 3, p 0.063384032994903042
  const std::vector<std::string> t = RowWords(run.output, "t");
  ASSERT_FALSE(t.empty()) << run.output;
  EXPECT_NEAR(std::strtod(t[0].c_str(), nullptr), 2.8827995968731348, 1e-9);
  const std::vector<std::string> p = RowWords(run.output, "2-tailed p");
  ASSERT_FALSE(p.empty()) << run.output;
  EXPECT_NEAR(std::strtod(p[0].c_str(), nullptr), 0.063384032994903042, 1e-9);
  EXPECT_EQ(RowWords(run.output, "DF"), std::vector<std::string>{"3"});
}

// Two independent groups: the "by" header is taken as independent groups, and a header
// without "by" becomes them when the user chooses the layout in the dataset dialog, as
// the README says; either way the independent t-test compares the groups.
TEST(OwnData, TheIndependentGroupsExampleMakesTheIndependentTTestReport) {
  const std::string workbook = scenario::ReadFile(kGroupsWorkbook), script = scenario::ReadFile(kGroupsScript);
  const std::string header = "Weight by Diet\n";
  const std::string datasetAnswer = "dialog ok              # the dataset dialog";
  ASSERT_NE(workbook.find(header), std::string::npos);
  ASSERT_NE(script.find(datasetAnswer), std::string::npos);
  std::string plainHeader = workbook, chosenLayout = script;
  plainHeader.replace(plainHeader.find(header), header.size(), "Weight\n");
  chosenLayout.insert(chosenLayout.find(datasetAnswer), "dialog choose 20 2\n");
  const struct {
    const char* what;
    std::string workbook, script, variables;
  } cases[] = {
      {"a \"by\" header", workbook, script, "Weight by Diet - Low, High"},
      {"the layout chosen", plainHeader, chosenLayout, "Weight - Low, High"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const scenario::SimexcelRun run = scenario::RunSimexcelScript(c.script, {{"own_groups.xls", c.workbook}});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("sheet [Book2]t-test 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.variables + "\n"), std::string::npos) << run.output;
    // low <- c(61.2, 58.7, 64.1, 59.9, 57.3); high <- c(63.8, 66.2, 62.9, 65.4)
    // t.test(low, high, var.equal = TRUE): t -2.9461106037526981, df 7,
    // p 0.021525490081553553
    const std::vector<std::string> t = RowWords(run.output, "t");
    ASSERT_FALSE(t.empty()) << run.output;
    EXPECT_NEAR(std::strtod(t[0].c_str(), nullptr), -2.9461106037526981, 1e-9);
    const std::vector<std::string> p = RowWords(run.output, "2-tailed p");
    ASSERT_FALSE(p.empty()) << run.output;
    EXPECT_NEAR(std::strtod(p[0].c_str(), nullptr), 0.021525490081553553, 1e-8);
    EXPECT_EQ(RowWords(run.output, "DF"), std::vector<std::string>{"7"});
    EXPECT_EQ(RowWords(run.output, "Low"), (std::vector<std::string>{"5", "60.240", "2.596", "1.1609"}));
  }
}

// A row that a control of the dialogs does not have fails the script's line in words,
// whichever control the line drives: the add-in's own drop-down (two groups under their
// variable: three rows; the README's script takes the last, so the last row counts), and
// the combo boxes of the hypothesis and of the dataset dialog's layout.
TEST(OwnData, ChoosingARowTheControlLacksFailsTheLine) {
  const std::string workbook = scenario::ReadFile(kGroupsWorkbook), script = scenario::ReadFile(kGroupsScript);
  const std::string second = "dialog choose 5032 3   # and the second\n";
  const std::string datasetAnswer = "dialog ok              # the dataset dialog";
  ASSERT_NE(script.find(second), std::string::npos);
  ASSERT_NE(script.find(datasetAnswer), std::string::npos);
  auto replaced = [&](const std::string& line) {
    std::string text = script;
    return text.replace(text.find(second), second.size(), line + "\n");
  };
  std::string layout = script;
  layout.insert(layout.find(datasetAnswer), "dialog choose 20 9\n");
  const struct {
    const char* what;
    std::string script, message;
  } cases[] = {
      {"the drop-down's row after the last", replaced("dialog choose 5032 4"),
       "user.script:8: dialog choose 5032 4: control 5032 has no item 4\n"},
      {"a row far beyond", replaced("dialog choose 5032 9"),
       "user.script:8: dialog choose 5032 9: control 5032 has no item 9\n"},
      {"the hypothesis", replaced("dialog choose 5024 9"),
       "user.script:8: dialog choose 5024 9: control 5024 has no item 9\n"},
      {"the dataset's layout", layout, "user.script:9: dialog choose 20 9: control 20 has no item 9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const scenario::SimexcelRun run = scenario::RunSimexcelScript(c.script, {{"own_groups.xls", workbook}});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

// The own data's reports as a user reads them under a UTF-8 locale: the hypothesis's
// relation, an interval's infinite end and the two-way interaction's times sign are
// characters in the Symbol font and print as the signs they show, never as the
// Windows-1252 characters of their bytes.
TEST(OwnData, ReportSignsPrintAsSignsUnderAUtf8Locale) {
  const std::string script = scenario::ReadFile(kScript);
  auto withHypothesis = [&script](int item) {
    std::string text = script;
    const std::string typed = "dialog type 5104 60   # the t-test's dialog: the hypothesised mean\n";
    const size_t at = text.find(typed);
    if (at != std::string::npos) text.insert(at + typed.size(), "dialog choose 5024 " + std::to_string(item) + "\n");
    return text;
  };
  std::string twoWay;
  for (const scenario::ReportCommand& command : scenario::ReportCommands()) {
    if (std::string(command.name) == "TwoWayANOVA")
      twoWay = scenario::ReportScript(command, kSource + "/" + command.workbook) + "print active\n";
  }
  ASSERT_FALSE(twoWay.empty());
  const struct {
    const char* what;
    std::string script;
    std::vector<std::string> shown;  // parts of lines
  } cases[] = {
      {"two-sided", script, {"Weight  \u2260  60\n"}},
      {"less", withHypothesis(2), {"Weight  \u2264  60\n", "  \u2212\u221E  "}},
      {"greater", withHypothesis(3), {"Weight  \u2265  60\n", "  to +\u221E\n"}},
      {"interaction", twoWay, {"Variety \u00D7 Watering  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scenario::MachineFolder machine;
    const std::string path = machine.path() + "/user.script";
    std::ofstream(path) << c.script;
    std::ofstream(machine.path() + "/own_data.xls") << scenario::ReadFile(kWorkbook);
    const std::string command = "env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 QUORVEX_MACHINE_DIR='" + machine.path() +
                                "' '" + SIMEXCEL_PATH + "' --addin '" + QUORVEX_XLL_PATH + "' --script '" + path +
                                "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ASSERT_EQ(pclose(pipe), 0) << output;
    for (const std::string& part : c.shown) EXPECT_NE(output.find(part), std::string::npos) << part << "\n" << output;
    for (const char* byte : {"\xC2\xB9", "\xC2\xA3", "\xC2\xB3", "\xC2\xA5", "\xC2\xB4"})
      EXPECT_EQ(output.find(byte), std::string::npos) << output;  // ¹ £ ³ ¥ ´
  }
}

// `dialog print` queued before the t-test dialog's first answer and before the paired
// example's dataset dialog's answer prints the control lines the README shows.
TEST(OwnData, DialogPrintShowsTheControlsTheReadmeNames) {
  const std::string readme = scenario::ReadFile(kSource + "/README.md");
  std::vector<std::string> shown;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  control ", 0) == 0) shown.push_back(line);
  ASSERT_FALSE(shown.empty());

  std::string script = scenario::ReadFile(kScript);
  const size_t typed = script.find("dialog type 5104");
  ASSERT_NE(typed, std::string::npos);
  script.insert(typed, "dialog print\n");
  const scenario::SimexcelRun run = scenario::RunSimexcelScript(script,
                                                                {{"own_data.xls", scenario::ReadFile(kWorkbook)}});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("dialog \"One sample t-test\""), std::string::npos) << run.output;
  std::string paired = scenario::ReadFile(kPairedScript);
  const size_t datasetAnswer = paired.find("dialog ok              # the dataset dialog");
  ASSERT_NE(datasetAnswer, std::string::npos);
  paired.insert(datasetAnswer, "dialog print\n");
  const scenario::SimexcelRun pairedRun = scenario::RunSimexcelScript(
      paired, {{"own_paired.xls", scenario::ReadFile(kPairedWorkbook)}});
  ASSERT_EQ(pairedRun.status, 0) << pairedRun.output;
  ASSERT_NE(pairedRun.output.find("dialog \"Dataset properties\""), std::string::npos) << pairedRun.output;
  for (const std::string& line : shown)
    EXPECT_NE((run.output + pairedRun.output).find(line + "\n"), std::string::npos) << line;
}

}  // namespace
