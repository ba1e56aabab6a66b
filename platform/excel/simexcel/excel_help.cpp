/*
 * Registers the script command "help". It takes the second word as the action and checks the word
 * count for that action, then hands the remaining words to the qvwin help-viewer call. That call's
 * answer is returned, and the call fills `error` when it fails.
 */
#include "excel_help.h"

#include <string>
#include <vector>

#include "win_testing_help.h"

namespace simexcel::help {

void AddHelpCommands(shell::ScriptRunner& runner, std::ostream& out) {
  runner.AddCommand("help", [&out](const std::vector<std::string>& words, std::string& error) {
    // A bare "help" gets an empty action and falls through to the usage text.
    const std::string action = words.size() > 1 ? words[1] : "";
    if (action == "print" && words.size() == 2) {
      std::string text = qvwin::DescribeHelpWindows();
      out << (text.empty() ? "no help window is open\n" : text);
      return true;
    }
    if (action == "press" && words.size() == 4)
      return qvwin::PressHelpButton(shell::ScriptWordText(words[2]), shell::ScriptWordText(words[3]), &error);
    if (action == "click" && words.size() == 3) return qvwin::ClickHelpBox(shell::ScriptWordText(words[2]), &error);
    if (action == "close" && words.size() == 3)
      return qvwin::CloseHelpWindow(shell::ScriptWordText(words[2]), &error);
    error = "usage: help print | help press WINDOW LABEL | help click WINDOW | help close WINDOW";
    return false;
  });
}

}  // namespace simexcel::help
