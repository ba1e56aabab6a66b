// Scripts of user actions for the simulated Excel (the simexcel program and tests):
// open files, select cells or a drawing object, choose menu commands, click toolbar
// buttons, print sheets and save workbooks. The language is described in
// platform/excel/simexcel/README.md.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace simexcel {
class Host;
class Sheet;
}  // namespace simexcel

namespace simexcel::shell {

class ScriptRunner {
 public:
  // Printed output goes to `out`.
  ScriptRunner(Host& host, std::ostream& out) : host_(host), out_(out) {}

  // Runs every line of a script file. Stops at the first line that fails and
  // answers false with "file:line: message" in `error` (or "file: message" when the
  // file cannot be read). Relative paths in the script are taken from the script's
  // folder.
  bool RunFile(const std::string& path, std::string& error);
  // The same for a script held in memory; `name` stands for the file in messages.
  bool RunText(const std::string& name, std::string_view text, std::string& error);
  // One line (without its number in messages).
  bool RunLine(std::string_view line, std::string& error);

  // A command that a program adds to the language (the answers to dialogs come from
  // the Windows stand-in, which this library does not use). It gets the line's words,
  // quotes kept, the command first; it answers false with the reason in `error`. A
  // command added under a built-in name replaces it.
  using Command = std::function<bool(const std::vector<std::string>& words, std::string& error)>;
  void AddCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

  // The folder that relative paths of open and save are taken from ("" = the
  // current folder).
  void SetBaseFolder(std::string folder) { baseFolder_ = std::move(folder); }

 private:
  std::string PathOf(const std::string& word) const;

  std::string baseFolder_;
  std::map<std::string, Command> commands_;
  Host& host_;
  std::ostream& out_;
};

// Prints a sheet as a grid of the texts its cells show, from A1 to the last cell
// with content, followed by its sheet-level names and their definitions.
void PrintSheet(const Sheet& sheet, std::ostream& out);

}  // namespace simexcel::shell
