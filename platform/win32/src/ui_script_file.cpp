// A program's scripted user from a file: QUORVEX_USER_SCRIPT names a text file with one
// answer a line, taken in order by the message boxes and dialogs that wait; each of them
// is printed on standard output as it waits, a dialog with what it shows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "ui_internal.h"
#include "win_testing_ui.h"

namespace qvwin {

namespace {

// What a dialog shows: its texts, labels, fields and the state of its check boxes and
// radio buttons, one line each, visible ones only (a wizard's current page).
std::string ViewOf(HWND dialog) {
  std::string view;
  for (HWND item : qvui::DescendantsOf(dialog)) {
    qvui::Window* w = qvui::Find(item);
    if (w == nullptr || !qvui::ReallyVisible(item) || w->text.empty()) continue;
    std::string cls = qvui::ClassNameOf(item);
    std::string line;
    if (qvui::EqualNoCase(cls, "STATIC")) {
      UINT type = w->style & SS_TYPEMASK;
      if (type == SS_ICON || type == SS_BITMAP) continue;
      line = w->text;
    } else if (qvui::EqualNoCase(cls, "EDIT")) {
      line = "[" + w->text + "]";
    } else if (qvui::EqualNoCase(cls, "RICHEDIT")) {
      line = w->text;
    } else if (qvui::EqualNoCase(cls, "BUTTON")) {
      UINT type = w->style & BS_TYPEMASK;
      bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
      bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
      if (!radio && !check) continue;
      bool on = SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
      line = std::string(radio ? (on ? "(o) " : "( ) ") : (on ? "[x] " : "[ ] ")) + w->text;
    } else {
      continue;
    }
    // One printed line per line of the text.
    size_t start = 0;
    while (start <= line.size()) {
      size_t end = line.find('\n', start);
      std::string part = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty() && part.back() == '\r') part.pop_back();
      if (!part.empty()) view += "  | " + part + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return view;
}

int ButtonOf(const std::string& word) {
  static const struct {
    const char* word;
    int id;
  } kButtons[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"yes", IDYES},      {"no", IDNO},
                  {"abort", IDABORT}, {"retry", IDRETRY},   {"ignore", IDIGNORE}};
  for (const auto& b : kButtons)
    if (word == b.word) return b.id;
  return 0;
}

}  // namespace

bool UseScriptFromEnvironment() {
  const char* path = std::getenv("QUORVEX_USER_SCRIPT");
  if (path == nullptr || *path == '\0') return false;
  auto lines = std::make_shared<std::deque<std::string>>();
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines->push_back(line);
  }
  auto shown = std::make_shared<std::pair<HWND, std::string>>();
  SetUserScript([lines, shown](UserTurn& turn) {
    if (turn.Kind() == WaitKind::Loop) return false;
    if (turn.Box() != nullptr) {
      if (turn.Round() == 1)
        std::printf("message box \"%s\": %s\n", turn.Box()->caption.c_str(), turn.Box()->text.c_str());
    } else {
      // A dialog is printed when it starts to wait and whenever what it shows changed
      // since (a wizard's next page).
      std::string view = ViewOf(turn.Window());
      if (turn.Round() == 1 || shown->first != turn.Window() || shown->second != view)
        std::printf("dialog \"%s\"\n%s", turn.Caption().c_str(), view.c_str());
      *shown = {turn.Window(), view};
    }
    std::fflush(stdout);
    // Lines: a button word ("yes", "ok", ...), "click ID" for any control, or
    // "type ID TEXT" to type into a field.
    if (lines->empty()) return false;
    std::string line = lines->front();
    lines->pop_front();
    // The answer is printed before it acts: a click may open the next box or dialog.
    std::printf("  -> %s\n", line.c_str());
    std::fflush(stdout);
    bool done = false;
    if (line.rfind("type ", 0) == 0) {
      char* rest = nullptr;
      long field = std::strtol(line.c_str() + 5, &rest, 10);
      std::string text = rest != nullptr && *rest == ' ' ? std::string(rest + 1) : std::string();
      done = field != 0 && turn.Type(static_cast<int>(field), text);
    } else {
      int id = ButtonOf(line);
      if (id == 0 && line.rfind("click ", 0) == 0) id = std::atoi(line.c_str() + 6);
      done = id != 0 && turn.Click(id);
    }
    if (!done) std::printf("     (not possible)\n");
    std::fflush(stdout);
    return done;
  });
  return true;
}

}  // namespace qvwin
