/*
 * Builds simexcel's Excel window layer. The constructor installs path conversions between host and
 * Windows forms, creates the main window, starts the automation object and installs this object's
 * user script; the destructor undoes these steps. Attach registers the script commands. "answer"
 * and "dialog" queue steps through user_.Then; each step checks what kind of turn waits and
 * records any mismatch in answerProblems_. After every script line, Report prints the message
 * boxes and UI problems recorded since the previous report and returns the queued problems as that
 * line's error. Free helpers read the list of start-up add-ins from the registry.
 */
#include "excel_windows.h"

#include "excel_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "simexcel/host.h"
#include "win_testing_system.h"
#include "windows.h"

namespace simexcel::windows {

namespace {

// The constructor registers this class with DefWindowProcA, so the main window handles no messages
// of its own.
constexpr char kMainClass[] = "XLMAIN";

// Values of the start-up list are read into a buffer of this size, as Excel does.
constexpr DWORD kStartupValueSize = 270;
// Numbers of the start-up list beyond this end the walk (a list never gets so long).
constexpr int kMaxStartupValues = 1000;

// Trims only spaces and tabs. The result is a view into `s`, so it must not outlive the text it
// views.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// An id of 0, which matches no button, prints as "(open)". Any id not listed prints as its number,
// so 12 prints as "12".
std::string ButtonName(int32_t id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    case 0:
      return "(open)";
    default:
      return std::to_string(id);
  }
}

std::string Lower(const std::string& word) {
  std::string lower;
  for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Matching ignores case, so "OK", "Ok" and "ok" all give IDOK. When nothing matches, `id` is left
// unchanged.
bool ButtonId(const std::string& name, int& id) {
  static const struct {
    const char* name;
    int id;
  } kButtons[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                  {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  const std::string lower = Lower(name);
  for (const auto& b : kButtons) {
    if (lower == b.name) {
      id = b.id;
      return true;
    }
  }
  return false;
}

// Accepts 1 to 6 digits only, with no sign and no blanks. The length cap keeps std::stoi within
// int range, since the largest accepted value is 999999.
bool ControlId(const std::string& word, int& id) {
  if (word.empty() || word.size() > 6) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  id = std::stoi(word);
  return true;
}

// A message box's text on one line: line breaks are written \n.
std::string OneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // Carriage returns are dropped, so a CR LF pair becomes a single written \n.
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      line += "\\n";
    } else {
      line += text[i];
    }
  }
  return line;
}

// Names what actually waited, for use in problem texts. Any kind other than a dialog or a message
// box reads as "no dialog".
std::string WaitName(const qvwin::UserTurn& turn) {
  switch (turn.Kind()) {
    case qvwin::WaitKind::Dialog:
      return "the dialog \"" + turn.Caption() + "\"";
    case qvwin::WaitKind::MessageBox:
      return "the message box \"" + turn.Caption() + "\"";
    default:
      return "no dialog";
  }
}

}  // namespace

// A path counts as Windows form if it starts with a drive letter and colon, as in "C:", or
// contains any backslash. "/tmp/a.xla" therefore does not count.
bool IsWindowsPath(std::string_view path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return true;
  return path.find('\\') != std::string_view::npos;
}

// Example: `/R "C:\Add Ins\x.xla"` is trimmed, the /R option is skipped, the opening quote is
// removed and the text is cut at the closing quote, giving C:\Add Ins\x.xla. An option with no
// blank after it leaves an empty result. An unclosed quote keeps everything after it.
std::string StartupValuePath(std::string_view value) {
  std::string_view rest = TrimBlanks(value);
  // Options such as /R (open read-only) come before the path.
  while (!rest.empty() && rest.front() == '/') {
    size_t blank = rest.find_first_of(" \t");
    rest = blank == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(blank));
  }
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    size_t close = rest.find('"');
    if (close != std::string_view::npos) rest = rest.substr(0, close);
  }
  return std::string(TrimBlanks(rest));
}

// Version 7 gives SOFTWARE\Microsoft\Excel\7.0\Microsoft Excel. Version 8 gives
// SOFTWARE\Microsoft\Office\8.0\Excel\Microsoft Excel, and later versions take the same form.
std::string StartupListKey(int version) {
  std::string number = std::to_string(version) + ".0";
  if (version < 8) return "SOFTWARE\\Microsoft\\Excel\\" + number + "\\Microsoft Excel";
  return "SOFTWARE\\Microsoft\\Office\\" + number + "\\Excel\\Microsoft Excel";
}

// Returns the paths listed under the start-up key in HKEY_CURRENT_USER, in the order of their
// numbers and each only once. A key that cannot be opened gives an empty list.
std::vector<std::string> StartupAddins(int version) {
  std::vector<std::string> paths;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, StartupListKey(version).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return paths;
  // Answers whether the value exists; `text` is left empty when it is not a text
  // that fits the buffer.
  auto read = [&](const std::string& name, std::string& text) {
    char buffer[kStartupValueSize] = {};
    DWORD type = 0, size = sizeof buffer;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // A value too long for the buffer still counts as present, so the walk goes on past it, but it
    // yields no path.
    if (rc != ERROR_SUCCESS) return rc == ERROR_MORE_DATA;
    // Values that are not REG_SZ leave `text` empty. strnlen stops at the first NUL or after
    // `size` bytes, whichever comes first.
    if (type == REG_SZ) text.assign(buffer, strnlen(buffer, size));
    return true;
  };
  for (int k = 0; k < kMaxStartupValues; ++k) {
    // Excel numbers further entries "OPEN1", ...; the add-in itself writes "OPEN 1".
    std::vector<std::string> names;
    if (k == 0) {
      names = {"OPEN"};
    } else {
      // Both spellings are tried for each number: for k = 2 that is "OPEN2" and then "OPEN 2". A
      // path listed under both names is kept once.
      names = {"OPEN" + std::to_string(k), "OPEN " + std::to_string(k)};
    }
    bool any = false;
    for (const std::string& name : names) {
      std::string value;
      if (!read(name, value)) continue;
      any = true;
      std::string path = StartupValuePath(value);
      if (path.empty()) continue;
      bool listed = false;
      for (const std::string& p : paths) listed = listed || p == path;
      if (!listed) paths.push_back(path);
    }
    // The walk ends at the first number with neither name present. With OPEN, OPEN1 and OPEN3 set,
    // OPEN3 is never read.
    if (!any) break;
  }
  RegCloseKey(key);
  return paths;
}

ExcelWindows::ExcelWindows(Host& host, std::ostream& out) : host_(host), out_(out) {
  shell::Shell& shell = shell::Shell::Of(host);
  // A path in Windows form becomes a host path when qvwin knows a mapping for it; any other path
  // passes through unchanged.
  host.SetPathMapper([](const std::string& path) {
    std::string mapped;
    if (IsWindowsPath(path) && qvwin::HostPath(path, &mapped)) return mapped;
    return path;
  });
  // The reverse direction: a host path is made absolute and normalised, then given in Windows
  // form. A path already in Windows form is kept, and the error code of std::filesystem::absolute
  // is discarded.
  auto windowsForm = [](const std::string& path) {
    if (IsWindowsPath(path)) return path;
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored).lexically_normal();
    return qvwin::WindowsPath(absolute.string());
  };
  shell.SetAddinPathForm(windowsForm);
  host.SetPathForm(windowsForm);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kMainClass;
  RegisterClassA(&windowClass);
  mainWindow_ = CreateWindowExA(0, kMainClass, shell.Title().c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED), nullptr, nullptr,
                                instance, nullptr);
  if (mainWindow_) {
    // Only the low 16 bits of the handle are passed on: a handle of 0x12345 gives 0x2345.
    shell.SetMainWindowLow(static_cast<int>(reinterpret_cast<uintptr_t>(mainWindow_) & 0xFFFF));
    HWND window = mainWindow_;
    shell.SetTitleListener([window](const std::string& title) { SetWindowTextA(window, title.c_str()); });
  }
  automation_ = std::make_unique<excelwin::ExcelAutomation>(host, mainWindow_);
  // This object's user script replaces qvwin's current one. The old script is kept and restored by
  // the destructor.
  previousScript_ = qvwin::SetUserScript(user_.Script());
  // Message boxes and problems recorded before this object existed count as already reported, so
  // Report prints only those that come later.
  boxesReported_ = qvwin::MessageBoxes().size();
  problemsReported_ = qvwin::UiProblems().size();
}

// Undoes the constructor. The previous user script is restored first, and the title listener and
// path hooks are cleared before the automation object and the window are destroyed.
ExcelWindows::~ExcelWindows() {
  qvwin::SetUserScript(previousScript_);
  shell::Shell& shell = shell::Shell::Of(host_);
  shell.SetTitleListener(nullptr);
  shell.SetAddinPathForm(nullptr);
  host_.SetPathMapper(nullptr);
  host_.SetPathForm(nullptr);
  automation_.reset();  // Excel quits: its Application object leaves the running-object table
  if (mainWindow_) DestroyWindow(mainWindow_);
}

void ExcelWindows::Attach(shell::ScriptRunner& runner) {
  runner.AddCommand("dialog", [this](const std::vector<std::string>& words, std::string& error) {
    return DialogCommand(words, error);
  });
  runner.AddCommand("answer", [this](const std::vector<std::string>& words, std::string& error) {
    return AnswerCommand(words, error);
  });
  AddWindowCommands(runner, out_);
  runner.AddCommand("send", [this](const std::vector<std::string>& words, std::string& error) {
    return excelwin::SendCommand(host_, words, out_, error);
  });
  // Report runs after each script line. Any queued answer problems become that line's error, so
  // the line fails if any of its steps did not match.
  runner.SetLineEnd([this](std::string& error) {
    error = Report();
    return error.empty();
  });
}

// Prints only the entries added since the previous call, tracked by the two counters. It then
// returns the answer problems joined with "; " (two problems a and b give "a; b") and clears them,
// so each problem fails only one line.
std::string ExcelWindows::Report() {
  std::vector<qvwin::MessageBoxRecord> boxes = qvwin::MessageBoxes();
  for (size_t i = boxesReported_; i < boxes.size(); ++i) {
    const qvwin::MessageBoxRecord& box = boxes[i];
    out_ << "message box \"" << box.caption << "\": " << OneLine(box.text);
    if (box.helpId) out_ << " [help " << box.helpId << "]";
    out_ << " -> " << ButtonName(box.answer) << "\n";
  }
  boxesReported_ = boxes.size();
  std::vector<std::string> problems = qvwin::UiProblems();
  for (size_t i = problemsReported_; i < problems.size(); ++i) out_ << "ui problem: " << problems[i] << "\n";
  problemsReported_ = problems.size();
  std::string failed;
  for (const std::string& problem : answerProblems_) failed += (failed.empty() ? "" : "; ") + problem;
  answerProblems_.clear();
  return failed;
}

bool ExcelWindows::AnswerCommand(const std::vector<std::string>& words, std::string& error) {
  int id = 0;
  // The word is tried first as a button name and then as a number, so "yes" gives IDYES and "7"
  // gives 7.
  if (words.size() != 2 || !(ButtonId(words[1], id) || ControlId(words[1], id))) {
    error = "usage: answer ok|cancel|yes|no|abort|retry|ignore|BUTTON-ID";
    return false;
  }
  std::string what = "answer " + words[1];
  // The check runs later, when a turn is handed to this step. By then the command has already
  // succeeded, so failures go to answerProblems_ rather than to `error`.
  user_.Then([this, id, what](qvwin::UserTurn& turn) {
    if (turn.Kind() != qvwin::WaitKind::MessageBox) {
      answerProblems_.push_back(what + ": a message box was expected, but " + WaitName(turn) + " waited");
      return;
    }
    if (!turn.Click(id))
      answerProblems_.push_back(what + ": the message box \"" + turn.Caption() + "\" has no such button");
  });
  return true;
}

bool ExcelWindows::DialogCommand(const std::vector<std::string>& words, std::string& error) {
  const std::string action = words.size() > 1 ? words[1] : "";
  int id = 0;
  std::string what;
  // The whole command, rejoined with single blanks, starts every problem text this command queues,
  // as in "dialog click 12: ...".
  for (const std::string& w : words) what += (what.empty() ? "" : " ") + w;
  auto usage = [&]() {
    error =
        "usage: dialog ok | dialog cancel | dialog click ID | dialog tick ID | dialog untick ID | "
        "dialog choose ID N | dialog type ID TEXT | dialog press ID KEY... | dialog print";
    return false;
  };
  // Every step first checks that a dialog waits; a message box in its place is a
  // script that does not match what happened.
  auto dialogStep = [this, what](std::function<std::string(qvwin::UserTurn&)> act) {
    user_.Then([this, what, act](qvwin::UserTurn& turn) {
      // act runs only when a dialog waits. An empty string from act means the step worked.
      std::string problem = turn.Kind() != qvwin::WaitKind::Dialog
                                ? "a dialog was expected, but " + WaitName(turn) + " waited"
                                : act(turn);
      if (!problem.empty()) answerProblems_.push_back(what + ": " + problem);
    });
  };
  if ((action == "ok" || action == "cancel") && words.size() == 2) {
    bool ok = action == "ok";
    dialogStep([ok](qvwin::UserTurn& turn) -> std::string {
      if (ok) return turn.Click(IDOK) ? "" : "the dialog \"" + turn.Caption() + "\" has no enabled OK button";
      // A dialog without a Cancel button is left with Esc, as the user would.
      if (turn.IsEnabled(IDCANCEL) && turn.IsVisible(IDCANCEL)) {
        if (turn.Click(IDCANCEL)) return "";
      }
      // Esc is pressed both when there is no usable Cancel button and when clicking Cancel fails,
      // so this branch never reports a problem.
      turn.Press(VK_ESCAPE);
      return "";
    });
    return true;
  }
  if (action == "click" && words.size() == 3 && ControlId(words[2], id)) {
    // A push button that leaves the dialog open (Reset, say): the dialog waits on.
    dialogStep([id](qvwin::UserTurn& turn) -> std::string {
      if (turn.Click(id)) return "";
      return "no enabled control " + std::to_string(id) + " in the dialog \"" + turn.Caption() + "\"";
    });
    return true;
  }
  if ((action == "tick" || action == "untick") && words.size() == 3 && ControlId(words[2], id)) {
    bool ticked = action == "tick";
    dialogStep([id, ticked](qvwin::UserTurn& turn) -> std::string {
      return turn.Tick(id, ticked)
                 ? ""
                 : "no enabled check box " + std::to_string(id) + " in the dialog \"" + turn.Caption() + "\"";
    });
    return true;
  }
  if (action == "choose" && words.size() == 4 && ControlId(words[2], id)) {
    int item = 0;
    // N counts from 1 in the script; 0 or anything that is not digits gives the usage text.
    if (!ControlId(words[3], item) || item < 1) return usage();
    // As the user: the control opens, row N is reached with the keys, Enter takes it;
    // the control sends its own notifications.
    dialogStep([id, item](qvwin::UserTurn& turn) -> std::string {
      HWND control = turn.Item(id);
      if (!control || !turn.IsEnabled(id) || !turn.IsVisible(id))
        return "no enabled control " + std::to_string(id) + " in the dialog \"" + turn.Caption() + "\"";
      // Choose takes a zero-based index, hence item - 1: "dialog choose 20 3" picks index 2.
      if (!turn.Choose(id, item - 1)) return "control " + std::to_string(id) + " has no item " + std::to_string(item);
      return "";
    });
    return true;
  }
  if (action == "print" && words.size() == 2) {
    // The dialog is described when its turn comes, so the description shows its state after the
    // steps queued before this one.
    user_.Then([this, what](qvwin::UserTurn& turn) {
      if (turn.Kind() != qvwin::WaitKind::Dialog) {
        answerProblems_.push_back(what + ": a dialog was expected, but " + WaitName(turn) + " waited");
        return;
      }
      out_ << DescribeDialog(turn.Window());
    });
    return true;
  }
  if (action == "type" && words.size() == 4 && ControlId(words[2], id)) {
    // The TEXT word is converted when the command is read, and the step captures the result by
    // value.
    std::string text = shell::ScriptWordText(words[3]);
    dialogStep([id, text](qvwin::UserTurn& turn) -> std::string {
      return turn.Type(id, text)
                 ? ""
                 : "cannot type into control " + std::to_string(id) + " of the dialog \"" + turn.Caption() + "\"";
    });
    return true;
  }
  if (action == "press" && words.size() >= 4 && ControlId(words[2], id)) {
    // Keys that move in a control, by the names on their keycaps.
    static const std::pair<const char*, uint32_t> kKeys[] = {
        {"home", VK_HOME}, {"end", VK_END},     {"up", VK_UP},        {"down", VK_DOWN},
        {"left", VK_LEFT}, {"right", VK_RIGHT}, {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}};
    std::vector<uint32_t> keys;
    // Every key name is checked before anything is queued, so one unknown key rejects the whole
    // line. Names match in any case.
    for (size_t w = 3; w < words.size(); ++w) {
      auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                              [&](const auto& k) { return Lower(words[w]) == k.first; });
      if (key == std::end(kKeys)) {
        error = "unknown key " + words[w] + ": Home, End, Up, Down, Left, Right, PageUp or PageDown";
        return false;
      }
      keys.push_back(key->second);
    }
    // The control gets the focus as Tab gives it (unless it has it), then the keys.
    dialogStep([id, keys](qvwin::UserTurn& turn) -> std::string {
      HWND control = turn.Item(id);
      // The focus moves only if the control does not already have it. A failed SetFocus is
      // reported as if the control were missing.
      if (!control || (turn.Focus() != control && !turn.SetFocus(id)))
        return "no enabled control " + std::to_string(id) + " in the dialog \"" + turn.Caption() + "\"";
      for (uint32_t key : keys) turn.Press(key);
      return "";
    });
    return true;
  }
  // Any other action, a wrong word count, or an ID that is not digits falls through to the usage
  // text.
  return usage();
}

}  // namespace simexcel::windows
