// simexcel: the simulated Excel as a program. Starts Excel, opens the add-ins and
// workbooks named on the command line, runs a script of user actions and closes the
// add-ins again. See README.md in this folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "excel_help.h"
#include "excel_windows.h"
#include "simexcel/host.h"
#include "simexcel/shell.h"
#include "terminal_text.h"
#include "win_testing_help.h"
#include "windows.h"

namespace {

// Printed to standard error after each message about a bad option, and alone to standard output
// for --help or -h.
const char kUsage[] =
    "usage: simexcel [options] [WORKBOOK...]\n"
    "  --excel N       Excel's major version: 7 or 8 (default 8); any other number\n"
    "                  starts an Excel that the add-in must refuse\n"
    "  --localised     the Data and Help menus carry the names of a non-English Excel\n"
    "  --addin PATH    open an add-in before the workbooks (may be repeated); without\n"
    "                  one, the add-ins that Excel's registry settings list are opened\n"
    "  --script PATH   run a script of user actions after the workbooks opened\n"
    "  --now WHEN      Excel's clock: a serial date or YYYY-MM-DD[THH:MM[:SS]]\n"
    "  --user NAME     the user's name as Excel knows it\n"
    "  --log           print every C API call to standard error at the end\n"
    "  --raw           print texts as their Windows-1252 bytes; without it they are\n"
    "                  printed as UTF-8 when the locale (LC_ALL, LC_CTYPE, LANG) is UTF-8,\n"
    "                  characters in the Symbol font as the signs it shows\n";

// Days from 1899-12-30 (serial date 0) to a civil date.
long SerialDay(int year, int month, int day) {
  // Counts days on the proleptic Gregorian calendar in 400-year eras of 146097 days; the constant
  // offset it subtracts cancels in the difference below, so SerialDay(1899, 12, 31) is 1 and
  // SerialDay(1900, 1, 1) is 2.
  auto daysFromCivil = [](long y, long m, long d) {
    // January and February are counted as the last months of the year before, so a leap day falls
    // at the end of a counted year.
    y -= m <= 2;
    // Rounds toward minus infinity for negative years, which plain integer division would not do.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Counts from March 1: m=3, d=1 gives 0, and m=1, d=1 gives (153*10+2)/5 = 306.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  return daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
}

// Tries the date form first and falls back to a plain serial number, so "45000.5" is read by
// strtod.
bool ParseWhen(const std::string& text, double& serial) {
  int year, month, day, hour = 0, minute = 0, second = 0;
  char tail;
  // The date form needs at least ten characters with a dash as the fifth; any other text goes to
  // the number branch below.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) >= 3 && text.size() >= 10 &&
      text[4] == '-') {
    // Text after the date must begin with T and give at least hours and minutes; missing seconds
    // stay 0.
    if (text.size() > 10 && std::sscanf(text.c_str() + 10, "T%2d:%2d:%2d", &hour, &minute, &second) < 2) return false;
    // A field out of range rejects the whole value instead of rolling over into the next day or
    // month.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return false;
    // The time becomes a fraction of a day: 06:00 adds 21600/86400 = 0.25.
    serial = static_cast<double>(SerialDay(year, month, day)) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
  }
  char* end = nullptr;
  // The whole text must be consumed, so "1.5x" and an empty text are both rejected.
  serial = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// Returns the exit status: 0 on success, 2 for a bad argument or an add-in or workbook that cannot
// be opened, and 1 when the script fails or leaves answers unused; main adds 3 for an exception.
int Run(int argc, char** argv) {
  int version = 8;
  bool localised = false, log = false, raw = false;
  std::vector<std::string> addins, workbooks;
  std::string script, user;
  double now = 0;
  bool haveNow = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the option's value, so an option given last on the line fails.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--excel") {
      char* end = nullptr;
      // Rejects an empty text, trailing characters, zero and negative numbers; "--excel 8x" fails
      // because end stops at the x.
      if (!value(text) || (version = static_cast<int>(std::strtol(text.c_str(), &end, 10))) <= 0 || *end) {
        std::cerr << "simexcel: --excel needs a version number\n" << kUsage;
        return 2;
      }
    } else if (arg == "--localised") {
      localised = true;
    } else if (arg == "--addin") {
      if (!value(text)) {
        std::cerr << "simexcel: --addin needs a path\n" << kUsage;
        return 2;
      }
      addins.push_back(text);
    } else if (arg == "--script") {
      if (!value(script)) {
        std::cerr << "simexcel: --script needs a path\n" << kUsage;
        return 2;
      }
    } else if (arg == "--now") {
      if (!value(text) || !ParseWhen(text, now)) {
        std::cerr << "simexcel: --now needs a serial date or YYYY-MM-DD[THH:MM[:SS]]\n" << kUsage;
        return 2;
      }
      haveNow = true;
    } else if (arg == "--user") {
      if (!value(user)) {
        std::cerr << "simexcel: --user needs a name\n" << kUsage;
        return 2;
      }
    } else if (arg == "--log") {
      log = true;
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "simexcel: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      workbooks.push_back(arg);
    }
  }

  // Texts are Windows-1252 bytes; a UTF-8 terminal or a pipe read as UTF-8 gets them in
  // its own encoding.
  std::optional<simexcel::terminal::Utf8Output> utf8Out, utf8Err;
  // Declared before the host and the Excel window, so the converting buffers are destroyed after
  // them and still convert what those objects print while they are torn down.
  if (!raw && simexcel::terminal::LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
    utf8Out.emplace(std::cout);
    utf8Err.emplace(std::cerr);
  }

  simexcel::Host host(version);
  // The call log is kept only for --log.
  host.SetLogging(log);
  // A separate flag is needed because 0 is itself a valid serial date.
  if (haveNow) host.app().clock = now;
  if (!user.empty()) host.app().userName = user;
  host.SetAlertSink([](const std::string& text) { std::cout << "alert: " << text << "\n"; });
  auto& shell = simexcel::shell::Shell::Of(host);
  shell.SetLocalisedMenus(localised);
  // Built after the shell's menus are set; it installs the path mapper that MapPath uses below and
  // must outlive every Report call in this function.
  simexcel::windows::ExcelWindows windows(host, std::cout);
  qvwin::StartHelpViewer();
  // Excel is installed on this machine: its start-up list and Add-in Manager keys exist,
  // as an installer that registers add-ins expects.
  for (const char* list : {"Microsoft Excel", "Add-in Manager"}) {
    // Cuts the start-up list key back to its parent and appends each sibling name; RegCreateKeyExA
    // opens a key that already exists, and a handle is closed only when the call returned 0.
    std::string key = simexcel::windows::StartupListKey(version);
    key = key.substr(0, key.rfind('\\') + 1) + list;
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) ==
        0)
      RegCloseKey(handle);
  }

  int status = 0;
  // The first add-in that fails to open stops the loop, and the status of 2 then skips both the
  // workbooks and the script.
  for (const std::string& path : addins) {
    std::string error;
    bool opened = shell.addins().Open(path, error);
    windows.Report();
    if (!opened) {
      std::cerr << "simexcel: " << error << "\n";
      status = 2;
      break;
    }
  }
  // Runs only when no --addin was given at all, so a failed --addin never falls back to the
  // start-up list.
  if (addins.empty()) {
    // Excel starts the add-ins of its start-up list; one that cannot be opened is
    // reported and the others still start.
    for (const std::string& path : simexcel::windows::StartupAddins(version)) {
      std::string error;
      if (!shell.addins().Open(path, error)) host.Alert("Excel could not start the add-in: " + error);
      windows.Report();
    }
  }
  // A failed open sets status without a break, and the loop condition then ends the loop.
  for (size_t i = 0; status == 0 && i < workbooks.size(); ++i) {
    std::string error;
    std::error_code ignored;
    // Errors are ignored here, so a path that does not exist is not treated as a folder; it goes
    // on to OpenFile, which reports the error.
    if (std::filesystem::is_directory(workbooks[i], ignored)) {
      std::cerr << "simexcel: " << workbooks[i] << " is a folder, not a file\n";
      status = 2;
      break;
    }
    host.OpenFile(host.MapPath(workbooks[i]), &error);
    host.CheckActiveSheet();
    windows.Report();
    if (!error.empty()) {
      std::cerr << "simexcel: " << error << "\n";
      status = 2;
    }
  }
  // Checked before a runner is built, so a bad script path ends with status 2 instead of 1.
  if (status == 0 && !script.empty()) {
    if (const std::string error = simexcel::shell::ScriptFileError(script); !error.empty()) {
      std::cerr << "simexcel: " << error << "\n";
      status = 2;
    }
  }
  if (status == 0 && !script.empty()) {
    simexcel::shell::ScriptRunner runner(host, std::cout);
    // A printed sheet shows a character in the Symbol font as the sign the font draws.
    if (utf8Out) {
      // Writes UTF-8 straight to the former buffer, so the Symbol font's signs are not converted a
      // second time as Windows-1252.
      runner.SetSymbolTextWriter([&utf8Out](std::ostream&, std::string_view bytes) {
        utf8Out->WriteUtf8(simexcel::terminal::Utf8FromSymbolFont(bytes));
      });
    }
    windows.Attach(runner);
    simexcel::help::AddHelpCommands(runner, std::cout);
    std::string error;
    if (!runner.RunFile(script, error)) {
      // Flushes what the script printed so that it comes before the error message.
      std::cout.flush();
      std::cerr << "simexcel: " << error << "\n";
      status = 1;
    } else if (size_t unused = windows.UnusedAnswers()) {
      std::cerr << "simexcel: " << script << ": " << unused
                << (unused == 1 ? " dialog or message box answer was" : " dialog or message box answers were")
                << " never used\n";
      status = 1;
    }
  }
  // Excel closes its add-ins when it quits.
  shell.addins().CloseAll();
  // The help viewer closes after the add-ins (its libraries end their tutorials then).
  qvwin::StopHelpViewer();
  // Prints the message boxes that the add-ins and the help viewer showed while closing.
  windows.Report();
  if (log) {
    for (const std::string& line : host.LogTexts()) std::cerr << line << "\n";
  }
  std::cout.flush();
  return status;
}

}  // namespace

// Any exception that escapes Run becomes exit status 3, which is kept apart from the statuses Run
// returns.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "simexcel: internal error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "simexcel: internal error\n";
  }
  return 3;
}
