// The simexcel program's view of windows and dialogs: "print windows", "wait", "dialog print".
#include "excel_dialogs.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

#include "win_testing_ui.h"

namespace simexcel::windows {
namespace {

std::string TextOf(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  int n = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

// A window's class name as printed. The framework names its classes
// "Afx:<module>:<style>:<cursor>:<brush>:<icon>" with the address where the loader put the
// module; that part is printed as the module's file name, so that what the program prints
// is the same on every run.
std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, static_cast<int>(sizeof name));
  std::string text = name;
  const std::string prefix = "Afx:";
  const size_t end = text.find(':', prefix.size());
  if (text.rfind(prefix, 0) != 0 || end == std::string::npos) return text;
  const std::string address = text.substr(prefix.size(), end - prefix.size());
  unsigned long long base = 0;
  auto [stop, ec] = std::from_chars(address.data() + (address.rfind("0x", 0) == 0 ? 2 : 0),
                                    address.data() + address.size(), base, 16);
  if (ec != std::errc() || stop != address.data() + address.size()) return text;
  char file[1024] = {};
  DWORD length = GetModuleFileNameA(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(base)), file, sizeof file);
  if (length == 0 || length >= sizeof file) return text;
  std::string module(file, length);
  module = module.substr(module.find_last_of("\\/:") + 1);
  return prefix + module + text.substr(end);
}

// A text in double quotes on one line: quotes doubled, line breaks written \n.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += "\"\"";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      continue;
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out + "\"";
}

// The windows below `parent` in z-order, each followed by its own children.
void Descendants(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    out.push_back(child);
    Descendants(child, out);
  }
}

std::string States(HWND control) {
  std::string states;
  auto add = [&states](const char* s) { states += std::string(" ") + s; };
  add(IsWindowEnabled(control) ? "enabled" : "disabled");
  add(IsWindowVisible(control) ? "visible" : "hidden");
  UINT code = static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, 0, 0));
  if (code & DLGC_BUTTON) {
    // Check boxes and radio buttons tell their mark.
    LONG_PTR type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    bool marks = type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_GROUPBOX && type != BS_OWNERDRAW &&
                 type != BS_USERBUTTON;
    if (marks) {
      LRESULT check = SendMessageA(control, BM_GETCHECK, 0, 0);
      add(check == BST_CHECKED ? "checked" : check == BST_INDETERMINATE ? "indeterminate" : "unchecked");
    }
  }
  if (code & DLGC_DEFPUSHBUTTON) add("default");
  if (GetFocus() == control) add("focus");
  return states;
}

}  // namespace

void PrintWindows(std::ostream& out) {
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(w, &r);
    out << "window " << ClassOf(w) << " " << Quoted(TextOf(w)) << " at " << r.left << "," << r.top << " "
        << (r.right - r.left) << "x" << (r.bottom - r.top) << " " << (IsWindowEnabled(w) ? "enabled" : "disabled")
        << " " << (IsWindowVisible(w) ? "visible" : "hidden") << "\n";
  }
}

std::string DescribeDialog(HWND dialog) {
  std::ostringstream out;
  RECT client;
  GetClientRect(dialog, &client);
  out << "dialog " << Quoted(TextOf(dialog)) << " " << client.right << "x" << client.bottom << "\n";
  std::vector<HWND> controls;
  Descendants(dialog, controls);
  for (HWND control : controls) {
    RECT r;
    GetWindowRect(control, &r);
    POINT at{r.left, r.top};
    ScreenToClient(dialog, &at);
    out << "  control " << GetDlgCtrlID(control) << " " << ClassOf(control) << " " << Quoted(TextOf(control))
        << " at " << at.x << "," << at.y << " " << (r.right - r.left) << "x" << (r.bottom - r.top) << States(control)
        << "\n";
  }
  // Everything painted again, so that every text the dialog shows is drawn once.
  qvwin::ClearDrawRecords();
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  for (const qvwin::DrawRecord& d : qvwin::DrawRecords()) {
    if (d.op != "TextOut" && d.op != "ExtTextOut" && d.op != "DrawText") continue;
    if (d.text.empty() || d.args.size() < 2) continue;
    if (d.window != dialog && !IsChild(dialog, d.window)) continue;
    POINT at{d.args[0], d.args[1]};
    MapWindowPoints(d.window, dialog, &at, 1);
    out << "  text " << Quoted(d.text) << " at " << at.x << "," << at.y << " font " << Quoted(d.fontFace) << " "
        << d.fontHeight << " " << d.fontWeight << (d.fontItalic ? " italic" : "") << "\n";
  }
  return out.str();
}

void AddWindowCommands(shell::ScriptRunner& runner, std::ostream& out) {
  runner.AddCommand("print windows", [&out](const std::vector<std::string>& words, std::string& error) {
    if (words.size() != 2) {
      error = "usage: print windows";
      return false;
    }
    PrintWindows(out);
    return true;
  });
  runner.AddCommand("wait", [](const std::vector<std::string>& words, std::string& error) {
    uint32_t ms = 0;
    const std::string& word = words.size() == 2 ? words[1] : std::string();
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), ms);
    if (words.size() != 2 || ec != std::errc() || end != word.data() + word.size() || word.empty()) {
      error = "usage: wait MILLISECONDS";
      return false;
    }
    // Excel's message loop runs that long: timers fire on the way.
    qvwin::RunFor(ms);
    return true;
  });
}

}  // namespace simexcel::windows
