// The top README's "Your own data": its workbook and script are the files of
// test/data/excel it quotes, the script makes the report it promises, and the dialog
// lines it shows are what `dialog print` prints.
#include <gtest/gtest.h>

#include <cstddef>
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

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  const std::string readme = Read(kSource + "/README.md");
  const std::string workbook = Read(kWorkbook), script = Read(kScript);
  ASSERT_FALSE(workbook.empty());
  ASSERT_FALSE(script.empty());
  EXPECT_NE(readme.find("```\n" + workbook + "```\n"), std::string::npos) << workbook;
  EXPECT_NE(readme.find("```\n" + script + "```\n"), std::string::npos) << script;
  EXPECT_NE(readme.find("--script test/data/excel/own_data.script\n"), std::string::npos);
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

// `dialog print` queued in place of the t-test dialog's first answer prints the control
// lines the README shows.
TEST(OwnData, DialogPrintShowsTheControlsTheReadmeNames) {
  const std::string readme = Read(kSource + "/README.md");
  std::vector<std::string> shown;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  control ", 0) == 0) shown.push_back(line);
  ASSERT_FALSE(shown.empty());

  std::string script = Read(kScript);
  const size_t typed = script.find("dialog type 5104");
  ASSERT_NE(typed, std::string::npos);
  script.insert(typed, "dialog print\n");
  const scenario::SimexcelRun run = scenario::RunSimexcelScript(script, {{"own_data.xls", Read(kWorkbook)}});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("dialog \"One sample t-test\""), std::string::npos) << run.output;
  for (const std::string& line : shown) EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << line;
}

}  // namespace
