// The simulated Excel's side of the Windows stand-in: Excel's main window ("XLMAIN")
// that xlGetHwnd points to, Windows paths mapped onto the machine folder, add-in paths
// answered in Windows form, the add-ins that Excel's registry settings start, the
// message boxes add-ins show (printed one a line), the script commands that answer
// dialogs and message boxes through the scripted user, Excel's Application object
// (excelwin/automation.h), add-ins opened through LoadLibrary and the script command
// `send` (excelwin/loader.h).
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "excelwin/automation.h"
#include "excelwin/loader.h"
#include "simexcel/shell.h"
#include "win_testing_ui.h"

namespace simexcel {
class Host;
}

namespace simexcel::windows {

// Whether a path is in Windows form: a drive letter and colon, or a backslash.
bool IsWindowsPath(std::string_view path);

// The add-in path of one start-up value of Excel's settings: options such as "/R"
// are skipped, and the path may stand in double quotes. Empty when none is left.
std::string StartupValuePath(std::string_view value);

// The add-ins that Excel of `version` starts, in order: the values "OPEN", "OPEN1",
// "OPEN2", ... (also written "OPEN 1", ...) of Excel's "Microsoft Excel" settings
// under HKEY_CURRENT_USER, up to the first number that has neither.
std::vector<std::string> StartupAddins(int version);
// The settings key of that list for `version`.
std::string StartupListKey(int version);

class ExcelWindows {
 public:
  // Makes Excel's main window, and sets the host's path mapper and the shell's add-in
  // path form. Message boxes and problems are printed to `out`.
  ExcelWindows(Host& host, std::ostream& out);
  // Destroys the main window and takes the scripted user away.
  ~ExcelWindows();
  ExcelWindows(const ExcelWindows&) = delete;
  ExcelWindows& operator=(const ExcelWindows&) = delete;

  HWND MainWindow() const { return mainWindow_; }
  // Excel's Application object for automation clients.
  excelwin::ExcelAutomation& Automation() { return *automation_; }

  // Adds "dialog", "answer" and "send" to a script runner, and reports after each line what
  // the line caused: its message boxes are printed, and answers that could not be
  // given make the line fail.
  void Attach(shell::ScriptRunner& runner);

  // Prints the message boxes shown since the last call, one a line:
  //   message box "Caption": text [help 57499] -> OK
  // and the waits that could not end as asked as "ui problem: ...". Answers the
  // problems of answers given by the script (empty when there were none).
  std::string Report();

  // Answers queued by the script that no dialog or message box has taken yet.
  size_t UnusedAnswers() const { return user_.Remaining(); }

 private:
  bool DialogCommand(const std::vector<std::string>& words, std::string& error);
  bool AnswerCommand(const std::vector<std::string>& words, std::string& error);

  Host& host_;
  std::ostream& out_;
  HWND mainWindow_ = nullptr;
  // Add-ins open through LoadLibrary while Excel runs on the Windows stand-in.
  excelwin::WindowsLoader loader_;
  std::unique_ptr<excelwin::ExcelAutomation> automation_;
  qvwin::ScriptedUser user_;
  qvwin::UserScript previousScript_;
  size_t boxesReported_ = 0;
  size_t problemsReported_ = 0;
  std::vector<std::string> answerProblems_;
};

}  // namespace simexcel::windows
