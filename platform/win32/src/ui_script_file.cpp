// A program's scripted user from a file: QUORVEX_USER_SCRIPT names a text file with one
// answer a line, taken in order by the message boxes and dialogs that wait; each of them
// is printed on standard output as it waits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "win_testing_ui.h"

namespace qvwin {

namespace {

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
  SetUserScript([lines](UserTurn& turn) {
    if (turn.Kind() == WaitKind::Loop) return false;
    if (turn.Round() == 1) {
      if (turn.Box() != nullptr)
        std::printf("message box \"%s\": %s\n", turn.Box()->caption.c_str(), turn.Box()->text.c_str());
      else
        std::printf("dialog \"%s\"\n", turn.Caption().c_str());
      std::fflush(stdout);
    }
    // Lines: a button word ("yes", "ok", ...) or "click ID" for any control.
    if (lines->empty()) return false;
    std::string line = lines->front();
    lines->pop_front();
    int id = ButtonOf(line);
    if (id == 0 && line.rfind("click ", 0) == 0) id = std::atoi(line.c_str() + 6);
    bool done = id != 0 && turn.Click(id);
    std::printf("  -> %s%s\n", line.c_str(), done ? "" : " (not possible)");
    std::fflush(stdout);
    return done;
  });
  return true;
}

}  // namespace qvwin
