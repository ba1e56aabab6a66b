// Toolbars in the host's file format: the "toolbar" section, read when a toolbar file
// (or a workbook file that defines toolbars) opens, written into toolbar files.
#include <functional>

#include "simexcel/shell.h"
#include "simexcel/fileformat.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// Splits "key=value" (value unquoted); a word without "=" has an empty key.
bool KeyValue(const std::string& word, std::string& key, std::string& value) {
  // Only the first '=' splits, so a value may itself hold '='; e.g. macro="A=B" gives key macro
  // and value A=B once unquoted. When the value starts with a quote, a failed Unquote makes the
  // whole word malformed.
  size_t at = word.find('=');
  if (at == std::string::npos) {
    key.clear();
    value = word;
    return true;
  }
  key = word.substr(0, at);
  std::string raw = word.substr(at + 1);
  if (!raw.empty() && raw[0] == '"') return Unquote(raw, value);
  value = raw;
  return true;
}

// Only TRUE or FALSE in any case are accepted; anything else, including 1 or 0, fails and leaves
// `on` untouched.
bool FlagValue(const std::string& text, bool& on) {
  if (EqualsNoCase(text, "TRUE")) {
    on = true;
    return true;
  }
  if (EqualsNoCase(text, "FALSE")) {
    on = false;
    return true;
  }
  return false;
}

// A value counts only when it lies within ±1e9 and has no fraction, so "3" and "3.0" give 3 but
// "2.5" fails; the range test also rejects NaN, since every comparison with it is false, and keeps
// the int cast defined.
bool WholeValue(const std::string& text, int& n) {
  double number;
  if (!ParseNumber(text, number) || !(number >= -1e9 && number <= 1e9) || number != static_cast<int>(number))
    return false;
  n = static_cast<int>(number);
  return true;
}

std::string Flag(bool on) { return on ? "TRUE" : "FALSE"; }

// The KEY=VALUE words after a line's keyword and name or face id. `apply` answers
// whether it knows the key and sets `ok` to whether the value is good.
bool ReadSettings(const std::vector<std::string>& words, const char* what, std::string& error,
                  const std::function<bool(const std::string&, const std::string&, bool&)>& apply) {
  // Words 0 and 1 are the keyword and the name or face id, so settings start at index 2. A word
  // without '=' reaches `apply` with an empty key, which matches no key and fails as unknown. A
  // key given twice keeps its last value.
  for (size_t i = 2; i < words.size(); ++i) {
    std::string key, value;
    if (!KeyValue(words[i], key, value)) {
      error = "malformed quoted value in \"" + words[i] + "\"";
      return false;
    }
    bool ok = true;
    if (!apply(key, value, ok)) {
      error = std::string("unknown ") + what + " setting \"" + words[i] + "\"";
      return false;
    }
    if (!ok) {
      error = "bad value in \"" + words[i] + "\"";
      return false;
    }
  }
  return true;
}

bool ReadHead(const FileLine& head, Toolbar& toolbar, std::string& error) {
  std::vector<std::string> words;
  if (!SplitWords(head.text, words)) {
    error = "unterminated quote";
    return false;
  }
  // The name must be quoted and non-empty: an unquoted Report or an empty "" fails here.
  if (words.size() < 2 || words[1].empty() || words[1][0] != '"' || !Unquote(words[1], toolbar.name) ||
      toolbar.name.empty()) {
    error = "a toolbar needs a name in quotes";
    return false;
  }
  // Keys are compared exactly in lower case, unlike flag values. Keys left out keep the defaults
  // that ReadToolbarSection reset: hidden, floating (dock 5), at 0,0 with width 0 and protection
  // 0.
  return ReadSettings(words, "toolbar", error, [&](const std::string& key, const std::string& value, bool& ok) {
    if (key == "visible") {
      ok = FlagValue(value, toolbar.visible);
    } else if (key == "dock") {
      ok = WholeValue(value, toolbar.dock) && toolbar.dock >= 1 && toolbar.dock <= 5;
    } else if (key == "x") {
      ok = ParseNumber(value, toolbar.x);
    } else if (key == "y") {
      ok = ParseNumber(value, toolbar.y);
    } else if (key == "width") {
      ok = ParseNumber(value, toolbar.width);
    } else if (key == "protect") {
      ok = WholeValue(value, toolbar.protection);
    } else {
      return false;
    }
    return true;
  });
}

bool ReadButton(const FileLine& line, Tool& tool, std::string& error) {
  std::vector<std::string> words;
  if (!SplitWords(line.text, words)) {
    error = "unterminated quote";
    return false;
  }
  // A gap is a Tool with id 0, the marker WriteToolbarSection writes back as "gap"; "gap" followed
  // by any setting is not a gap and fails below as not a button.
  if (words.size() == 1 && words[0] == "gap") {
    tool = Tool{};
    return true;
  }
  if (words.empty() || words[0] != "button") {
    error = "expected \"button\" or \"gap\" in a toolbar";
    return false;
  }
  // The face id must be a whole number above 0 because 0 marks a gap.
  if (words.size() < 2 || !WholeValue(words[1], tool.id) || tool.id <= 0) {
    error = "a button needs its face id, a number above 0";
    return false;
  }
  return ReadSettings(words, "button", error, [&](const std::string& key, const std::string& value, bool& ok) {
    // macro and tip take any text, so only enabled and pressed can set `ok` to false.
    if (key == "macro") {
      tool.macro = value;
    } else if (key == "tip") {
      tool.tip = value;
    } else if (key == "enabled") {
      ok = FlagValue(value, tool.enabled);
    } else if (key == "pressed") {
      ok = FlagValue(value, tool.pressed);
    } else {
      return false;
    }
    return true;
  });
}

// The whole section is read into a local toolbar first, so on an error the context gets the number
// of the failing line and nothing is defined. On success the definition waits for the commit
// callback, which replaces any toolbar of the same name.
void ReadSection(FileReadContext& ctx, const FileSection& section) {
  Toolbar toolbar;
  int line = 0;
  std::string error;
  if (!ReadToolbarSection(section, toolbar, line, error)) {
    ctx.Fail(line, error);
    return;
  }
  // The lambda is mutable so its captured copy can be moved into Define; the workbook pointer goes
  // unused because toolbars belong to the host's shell.
  ctx.OnCommit([toolbar](Host& host, Workbook*) mutable { Shell::Of(host).toolbars().Define(std::move(toolbar)); });
}

// Toolbars belong to Excel, not to a workbook: a toolbar file holds all of them, and
// a saved workbook none (its file may still define toolbars when it is opened).
void WriteSections(FileWriteContext& ctx) {
  // A save that has a workbook writes no toolbar section at all.
  if (ctx.workbook()) return;
  std::vector<std::string> lines;
  for (const Toolbar& toolbar : Shell::Of(ctx.host()).toolbars().All()) WriteToolbarSection(toolbar, lines);
  for (const std::string& line : lines) ctx.Line(line);
}

const SectionReaderRegistration kReader("toolbar", ReadSection);
const SectionWriterRegistration kWriter("toolbar", WriteSections);

}  // namespace

// The toolbar is reset first so nothing from a previous read leaks in, and `line` follows the line
// being read so a failure names the head or the body line at fault.
bool ReadToolbarSection(const FileSection& section, Toolbar& toolbar, int& line, std::string& error) {
  toolbar = Toolbar{};
  line = section.head.number;
  if (!ReadHead(section.head, toolbar, error)) return false;
  for (const FileLine& body : section.body) {
    line = body.number;
    Tool tool;
    if (!ReadButton(body, tool, error)) return false;
    toolbar.tools.push_back(std::move(tool));
  }
  return true;
}

void WriteToolbarSection(const Toolbar& toolbar, std::vector<std::string>& lines) {
  // The head writes every setting, defaults included; FormatNumberExact gives x, y and width as
  // the shortest text that ParseNumber reads back to the same double.
  lines.push_back("toolbar " + Quote(toolbar.name) + " visible=" + Flag(toolbar.visible) +
                  " dock=" + std::to_string(toolbar.dock) + " x=" + FormatNumberExact(toolbar.x) +
                  " y=" + FormatNumberExact(toolbar.y) + " width=" + FormatNumberExact(toolbar.width) +
                  " protect=" + std::to_string(toolbar.protection));
  for (const Tool& tool : toolbar.tools) {
    if (tool.id == 0) {
      lines.push_back("  gap");
      continue;
    }
    std::string line = "  button " + std::to_string(tool.id);
    // Only settings that differ from Tool's defaults are written, so an enabled, unpressed button
    // with no macro and no tip is just "button N".
    if (!tool.macro.empty()) line += " macro=" + Quote(tool.macro);
    if (!tool.tip.empty()) line += " tip=" + Quote(tool.tip);
    if (!tool.enabled) line += " enabled=FALSE";
    if (tool.pressed) line += " pressed=TRUE";
    lines.push_back(line);
  }
}

}  // namespace simexcel::shell
