// A help file whose topics jump back to themselves, met as the user meets it: Help >
// Quorvex Help > Contents and Index... and the one-sample t-test dialog's help-card
// button, in the simexcel program with a copy of the add-in whose help file was changed.
// The topic shows once and Excel goes on; a chain of jumps too deep for the viewer is
// said as a damaged help file, as any other damage is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "report_commands.h"
#include "scenario_support.h"

namespace {

namespace fs = std::filesystem;

// The help file with `line` added under the topic line `topic` ("" when it lacks it).
std::string With(std::string text, const std::string& topic, const std::string& line) {
  const size_t at = text.find(topic + "\n");
  if (at == std::string::npos) return "";
  return text.insert(at + topic.size() + 1, line);
}
// The package's help file so changed.
std::string ShippedHelpWith(const std::string& topic, const std::string& line) {
  const fs::path shipped = fs::path(QUORVEX_XLL_PATH).parent_path() / "system" / "quorvex.hlp";
  return With(scenario::ReadFile(shipped.string()), topic, line);
}

// Topics 2000 to 2016, each but the last jumping to the next: with the jump to 2000,
// seventeen macros nested.
std::string ChainOfSeventeen() {
  std::string text;
  for (int topic = 2000; topic <= 2016; ++topic) {
    text += "topic " + std::to_string(topic) + " \"Step\"\n";
    if (topic < 2016) text += "  show jump " + std::to_string(topic + 1) + "\n";
  }
  return text;
}

// The one-sample t-test's dialog on its workbook, its help-card button clicked (then the
// answers given), then cancelled.
std::string HelpCardScript(const std::string& answers = "") {
  return "open \"" + std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/stats/onesample.xls\"\n" +
         "select Data!B5\n" + scenario::kNewDataset + "dialog click 9\n" + answers +
         "dialog cancel\nrun QUORVEX.COMMAND(1025)\n";
}

// The message boxes printed, but the new dataset's question.
std::string MessagesOf(const std::string& output) {
  std::string messages;
  for (size_t at = output.find("message box "); at != std::string::npos; at = output.find("message box ", at + 1)) {
    const std::string line = output.substr(at, output.find('\n', at) - at);
    if (line.find("New dataset found.") == std::string::npos) messages += line + "\n";
  }
  return messages;
}

TEST(HelpLoop, ATopicJumpingBackToItselfShowsOnceAndATooDeepChainIsSaidAsDamage) {
  const std::string contents = "run QUORVEX.COMMAND(20117)\nhelp print\n";
  struct Case {
    const char* what;
    std::string help;  // the add-in's quorvex.hlp
    std::string script;
    const char* shown;    // in the help windows printed, "" for none expected
    const char* message;  // the message box, "" for none
  } const cases[] = {
      {"the contents topic jumping to itself",
       "QVHELP 1\nwindow main \"Quorvex Help\" 40 40 520 560\ncontents 1\ntopic 1 \"Contents\"\n  show jump 1\n",
       contents,
       "help window main \"Quorvex Help\" at 40,40 520x560 file C:\\Quorvex\\system\\quorvex.hlp\n  topic 1 \"Contents\"\n",
       ""},
      {"two topics in two windows jumping to each other",
       With(ShippedHelpWith("topic 1 \"Contents\"", "  show jump 246 notmain\n"), "topic 246 \"Contact Us\"",
            "  show jump 1 main\n"),
       contents,
       "  hotspot \"Contact Us\"\nhelp window notmain \"Quorvex Help\" at 80,80 480x400 file "
       "C:\\Quorvex\\system\\quorvex.hlp\n  topic 246 \"Contact Us\"\n",
       ""},
      {"the t-test's card jumping to itself",
       ShippedHelpWith("topic 1025 \"One Sample t-test\"", "  show jump 1025 testinfo\n"), HelpCardScript(), "", ""},
      {"the contents in a chain of seventeen jumps",
       ShippedHelpWith("topic 1 \"Contents\"", "  show jump 2000\n") + ChainOfSeventeen(), contents, "",
       "the help file C:\\Quorvex\\system\\quorvex.hlp or a file it needs is missing or damaged"},
      {"the t-test's card in a chain of seventeen jumps",
       ShippedHelpWith("topic 1025 \"One Sample t-test\"", "  show jump 2000\n") + ChainOfSeventeen(),
       HelpCardScript("answer ok\n"), "", "Unable to open the help file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.help.empty());
    scenario::MachineFolder machine;
    const fs::path addin = fs::path(machine.path()) / "C" / "Quorvex";
    fs::create_directories(addin);
    fs::copy_file(QUORVEX_XLL_PATH, addin / "quorvex.xll");
    fs::copy(fs::path(QUORVEX_XLL_PATH).parent_path() / "system", addin / "system", fs::copy_options::recursive);
    std::ofstream(addin / "system" / "quorvex.hlp", std::ios::binary | std::ios::trunc) << c.help;
    std::ofstream(machine.path() + "/user.script") << c.script;
    const scenario::SimexcelRun run = scenario::RunSimexcel(
        machine.path(),
        "--addin '" + (addin / "quorvex.xll").string() + "' --script '" + machine.path() + "/user.script'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    const std::string messages = MessagesOf(run.output);
    EXPECT_EQ(messages.empty(), *c.message == '\0') << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

}  // namespace
