// Scripts of user actions: reading the lines, running each command, printing sheets.
#include "simexcel/shell.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "charts.h"
#include "edit.h"
#include "formula.h"
#include "refs.h"
#include "simexcel/fileformat.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// The widest a column of the printed grid gets; longer texts are cut.
constexpr size_t kMaxColumnWidth = 40;
// Array constants of names are printed up to this many characters.
constexpr size_t kMaxDefinitionLength = 200;

std::string WordText(const std::string& word) {
  std::string text;
  if (!word.empty() && word[0] == '"' && Unquote(word, text)) return text;
  return word;
}

bool IsWholeNumber(const std::string& word, int& n) {
  if (word.empty() || word.size() > 9 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  n = std::stoi(word);
  return true;
}

std::string NameDefinition(const Sheet& sheet, const NameDef& name) {
  std::string text;
  switch (name.kind) {
    case NameDef::kReference:
      if (name.value.IsRef() && ReferenceText(sheet.model(), name.value, true, text)) return "=" + text;
      return "=" + ConstantText(name.value.IsError() ? name.value : Value::Error(xlerrRef));
    case NameDef::kArray:
      text = "=" + ArrayConstantText(name.value);
      if (text.size() > kMaxDefinitionLength) {
        text = text.substr(0, kMaxDefinitionLength) + "... (" + std::to_string(name.value.elements().size()) +
               " values)";
      }
      return text;
    case NameDef::kFormula:
      return name.formula;
    default:
      return "=" + ConstantText(name.value);
  }
}


// A cell's text as the grid shows it, with the characters that are in the Symbol font.
struct ShownText {
  std::string text;
  std::vector<bool> symbol;  // one a character of the text
};

// Which characters of a cell's shown text are in the Symbol font: the cell's font gives
// every character's, and a run of a text constant gives its own characters'.
std::vector<bool> SymbolCharacters(const Cell& cell, const std::string& shown) {
  auto isSymbol = [](const Font& font) { return EqualsNoCase(font.name, "Symbol"); };
  std::vector<bool> symbol(shown.size(), isSymbol(cell.format.font));
  if (cell.formula.empty() && cell.value.IsText() && cell.value.str() == shown) {
    for (const FontRun& run : cell.format.runs) {
      for (int i = std::max(run.first, 1); i < run.first + run.count && size_t(i) <= shown.size(); ++i)
        symbol[size_t(i - 1)] = isSymbol(run.font);
    }
  }
  return symbol;
}

// A workbook by its name or by the title of one of its windows ("Unfiled reports").
Workbook* FindBookNamed(const Model& model, const std::string& name) {
  if (Workbook* book = model.FindWorkbook(name)) return book;
  Window* window = model.FindWindow(name);
  return window ? window->workbook() : nullptr;
}

// "[Book]Sheet", "Book" (its active sheet) or "Sheet" (of the active workbook), where
// Book may also be a window's title.
Sheet* FindSheetNamed(const Model& model, const std::string& name) {
  if (Sheet* sheet = model.FindSheetByName(name)) return sheet;
  std::string bookName = name, sheetName;
  if (!name.empty() && name.front() == '[') {
    size_t close = name.find(']');
    if (close == std::string::npos) return nullptr;
    bookName = name.substr(1, close - 1);
    sheetName = name.substr(close + 1);
  }
  Workbook* book = FindBookNamed(model, bookName);
  if (!book) return nullptr;
  if (!sheetName.empty()) return book->FindSheet(sheetName);
  std::vector<Window*> windows = book->Windows();
  return windows.empty() ? book->SheetAt(0) : windows.front()->activeSheet();
}

// The cells a script names: "B2", "B2:C7", "B2:B4, C5", "Data!A1", "'My Sheet'!A1",
// "[Book]Data!A1" (Book by its name or its window's title); without a sheet, on the
// active one. The first cell is the active cell.
bool ParseCells(const Model& model, const std::string& text, Sheet*& sheet, Selection& selection,
                std::string& error) {
  sheet = model.ActiveSheet();
  std::string areasText = text;
  size_t bang = text.rfind('!');
  if (bang != std::string::npos) {
    PrefixParts parts;
    if (!SplitPrefix(text.substr(0, bang), parts)) {
      error = "bad sheet name in \"" + text + "\"";
      return false;
    }
    Workbook* book = parts.book.empty() ? model.ActiveWorkbook() : FindBookNamed(model, parts.book);
    sheet = book ? book->FindSheet(parts.sheet) : nullptr;
    if (!sheet) {
      error = "no sheet " + text.substr(0, bang) + " is open";
      return false;
    }
    areasText = text.substr(bang + 1);
  }
  if (!sheet) {
    error = "no sheet is active";
    return false;
  }
  selection.areas.clear();
  std::string_view rest = areasText;
  while (true) {
    size_t comma = rest.find(',');
    Area area;
    if (!ParseAreaA1(Trim(rest.substr(0, comma)), model.LastRow(), area)) {
      error = "bad cell reference \"" + areasText + "\"";
      return false;
    }
    selection.areas.push_back(area);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  selection.activeRow = selection.areas[0].rowFirst;
  selection.activeCol = selection.areas[0].colFirst;
  selection.object.clear();
  return true;
}

// "type CELL TEXT": the user selects the cell and types the text, as Excel takes an
// entry: the sheet's formulas show the new value, the sheet hooks run as the cell's
// sheet becomes active, and the workbook counts as changed.
bool TypeCommand(Host& host, const std::vector<std::string>& words, std::string& error) {
  if (words.size() != 3) {
    error = "usage: type CELL TEXT";
    return false;
  }
  Model& model = host.model();
  Sheet* sheet = nullptr;
  Selection selection;
  if (!ParseCells(model, WordText(words[1]), sheet, selection, error)) return false;
  if (selection.areas.size() != 1 || selection.areas[0].CellCount() != 1) {
    error = "type takes one cell, not \"" + WordText(words[1]) + "\"";
    return false;
  }
  if (sheet->type() != kWorksheet && sheet->type() != kMacroSheet) {
    error = "sheet " + sheet->FullName() + " has no cells to type into";
    return false;
  }
  model.ActivateSheet(sheet);
  sheet->selection = selection;
  host.CheckActiveSheet();
  const std::string text = WordText(words[2]);
  if (text.empty())
    sheet->SetValue(selection.activeRow, selection.activeCol, Value());  // as the Delete key
  else
    EnterText(*sheet, selection.activeRow, selection.activeCol, text);
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return true;
}

// "close [WORKBOOK]": the user closes a workbook (the active one by default) and
// answers No when asked to save its changes; the sheet hooks run for the sheet that
// becomes active.
bool CloseCommand(Host& host, const std::vector<std::string>& words, std::string& error) {
  if (words.size() > 2) {
    error = "usage: close [WORKBOOK]";
    return false;
  }
  Model& model = host.model();
  Workbook* book = words.size() == 1 ? model.ActiveWorkbook() : FindBookNamed(model, WordText(words[1]));
  if (!book) {
    error = words.size() == 1 ? "no workbook is open" : "no workbook " + WordText(words[1]) + " is open";
    return false;
  }
  model.CloseWorkbook(book);
  host.CheckActiveSheet();
  return true;
}

}  // namespace

std::string ScriptWordText(const std::string& word) { return WordText(word); }

void PrintSheet(const Sheet& sheet, std::ostream& out, const SymbolTextWriter& symbols) {
  out << "sheet " << sheet.FullName() << "\n";
  // Only cells with content are kept, so that one far-away cell costs one line per
  // row, not a row-by-column table.
  std::map<int32_t, std::map<int32_t, ShownText>> rows;
  int32_t lastRow = -1, lastCol = -1;
  for (const auto& [key, cell] : sheet.cells()) {
    if (!cell.HasContent()) continue;
    auto [row, col] = key;
    ShownText shown{sheet.DisplayText(row, col), {}};
    shown.symbol = SymbolCharacters(cell, shown.text);
    if (shown.text.size() > kMaxColumnWidth) {
      shown.text.resize(kMaxColumnWidth);
      shown.symbol.resize(kMaxColumnWidth);
    }
    // A line break or tab in a cell would break the grid's lines.
    std::replace_if(
        shown.text.begin(), shown.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    rows[row][col] = std::move(shown);
    lastRow = std::max(lastRow, row);
    lastCol = std::max(lastCol, col);
  }
  if (lastRow >= 0) {
    std::vector<size_t> widths(static_cast<size_t>(lastCol) + 1);
    for (int32_t c = 0; c <= lastCol; ++c) widths[size_t(c)] = ColumnLetters(c).size();
    for (const auto& [row, cells] : rows) {
      for (const auto& [col, shown] : cells) widths[size_t(col)] = std::max(widths[size_t(col)], shown.text.size());
    }
    const size_t labelWidth = std::to_string(lastRow + 1).size();
    // Where each column's text starts on a line: two blanks after the column before.
    std::vector<size_t> starts(widths.size());
    for (size_t c = 0, at = labelWidth + 2; c < widths.size(); at += widths[c] + 2, ++c) starts[c] = at;
    const std::map<int32_t, ShownText> empty;
    auto emit = [&](const std::string& label, const std::map<int32_t, ShownText>& cells) {
      // Every character takes one column of the grid, a sign of the Symbol font too.
      ShownText line{std::string(labelWidth - label.size(), ' ') + label, {}};
      for (const auto& [col, shown] : cells) {
        line.text.resize(starts[size_t(col)], ' ');
        line.text += shown.text;
        line.symbol.resize(starts[size_t(col)], false);
        line.symbol.insert(line.symbol.end(), shown.symbol.begin(), shown.symbol.end());
      }
      line.symbol.resize(line.text.size(), false);
      for (size_t at = 0; at < line.text.size();) {
        size_t end = at;
        while (end < line.text.size() && line.symbol[end] == line.symbol[at]) ++end;
        const std::string_view part = std::string_view(line.text).substr(at, end - at);
        if (line.symbol[at] && symbols)
          symbols(out, part);
        else
          out << part;
        at = end;
      }
      out << "\n";
    };
    std::map<int32_t, ShownText> letters;
    for (int32_t c = 0; c <= lastCol; ++c) letters[c] = ShownText{ColumnLetters(c), {}};
    emit("", letters);
    for (int32_t r = 0; r <= lastRow; ++r) {
      auto found = rows.find(r);
      emit(std::to_string(r + 1), found == rows.end() ? empty : found->second);
    }
  }
  std::vector<const NameDef*> names;
  for (const NameDef& name : sheet.names()) names.push_back(&name);
  std::sort(names.begin(), names.end(),
            [](const NameDef* a, const NameDef* b) { return LessNoCase(a->name, b->name); });
  for (const NameDef* name : names) {
    out << "name " << name->name << " " << NameDefinition(sheet, *name) << (name->hidden ? " hidden" : "") << "\n";
  }
  PrintCharts(sheet, out);
}

std::string ScriptRunner::PathOf(const std::string& word) const {
  std::string text = WordText(word);
  // A Windows path with a drive is whole already; the host's path mapper takes it.
  if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') return text;
  std::filesystem::path path(text);
  if (baseFolder_.empty() || path.is_absolute()) return path.string();
  return (std::filesystem::path(baseFolder_) / path).string();
}

std::string ScriptFileError(const std::string& path) {
  std::error_code ignored;
  const char* problem = nullptr;
  if (!std::filesystem::exists(path, ignored))
    problem = "no such file";
  else if (std::filesystem::is_directory(path, ignored))
    problem = "it is a folder, not a file";
  else if (!std::ifstream(path, std::ios::binary))
    problem = "the file cannot be read";
  return problem ? "cannot open the script " + path + ": " + problem : std::string();
}

bool ScriptRunner::RunFile(const std::string& path, std::string& error) {
  error = ScriptFileError(path);
  if (!error.empty()) return false;
  std::ifstream file(path, std::ios::binary);
  baseFolder_ = std::filesystem::path(path).parent_path().string();
  std::stringstream text;
  text << file.rdbuf();
  return RunText(path, text.str(), error);
}

bool ScriptRunner::RunText(const std::string& name, std::string_view text, std::string& error) {
  std::string decoded(text), reason;
  if (!TextOfFileBytes(decoded, reason)) {
    error = name + ": not a script of user actions (" + reason + ")";
    return false;
  }
  text = decoded;
  int number = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    std::string reason;
    bool ran = RunLine(line, reason);
    std::string_view trimmed = Trim(line);
    if (lineEnd_ && !trimmed.empty() && trimmed[0] != '#') {
      std::string caused;
      if (!lineEnd_(caused) && ran) {
        ran = false;
        reason = caused;
      }
    }
    if (!ran) {
      error = name + ":" + std::to_string(number) + ": " + reason;
      return false;
    }
    if (end == text.size()) break;
    at = end + 1;
  }
  return true;
}

bool ScriptRunner::RunLine(std::string_view line, std::string& error) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return true;
  std::vector<std::string> words;
  if (!SplitWords(trimmed, words)) {
    error = "unterminated quote";
    return false;
  }
  // A "#" after a blank starts a comment.
  auto comment = std::find_if(words.begin(), words.end(),
                              [](const std::string& w) { return !w.empty() && w[0] == '#'; });
  words.erase(comment, words.end());
  for (const std::string& word : words) {
    std::string text;
    if (!word.empty() && word[0] == '"' && !Unquote(word, text)) {
      error = "malformed quoted word " + word +
              " (a backslash inside quotes starts an escape; \\\\ is one backslash)";
      return false;
    }
  }
  const std::string command = words[0];
  // An added two-word command ("print windows") comes before the built-in first word.
  if (words.size() > 1) {
    if (auto added = commands_.find(command + " " + words[1]); added != commands_.end())
      return added->second(words, error);
  }
  if (auto added = commands_.find(command); added != commands_.end()) return added->second(words, error);
  Model& model = host_.model();
  Shell& shell = Shell::Of(host_);

  if (command == "open") {
    if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "hidden")) {
      error = "usage: open PATH [hidden]";
      return false;
    }
    std::string path = host_.MapPath(PathOf(words[1])), reason;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      error = path + " is a folder, not a file";
      return false;
    }
    host_.OpenFile(path, &reason, words.size() == 3);
    if (!reason.empty()) {
      error = reason;
      return false;
    }
    host_.CheckActiveSheet();
    return true;
  }

  if (command == "select") {
    if (words.size() == 3 && words[1] == "object") {
      Sheet* sheet = model.ActiveSheet();
      std::string name = WordText(words[2]);
      if (!sheet) {
        error = "no sheet is active";
        return false;
      }
      auto it = std::find_if(sheet->objects.begin(), sheet->objects.end(),
                             [&](const DrawingObject& o) { return EqualsNoCase(o.name, name); });
      if (it == sheet->objects.end()) {
        error = "sheet " + sheet->FullName() + " has no drawing object \"" + name + "\"";
        return false;
      }
      sheet->selection.object = it->name;
      return true;
    }
    if (words.size() < 2) {
      error = "usage: select REFERENCE | select object NAME";
      return false;
    }
    // A reference in double quotes is its text, as in every command; else the reference
    // is the rest of the line, so that a sheet name in single quotes and a list of areas
    // may hold blanks.
    std::string text;
    if (words.size() == 2 && words[1][0] == '"') {
      text = WordText(words[1]);
    } else {
      text = std::string(Trim(trimmed.substr(command.size())));
      size_t hash = text.find(" #");
      if (hash != std::string::npos) text = std::string(Trim(text.substr(0, hash)));
    }
    Sheet* sheet = nullptr;
    Selection selection;
    if (!ParseCells(model, text, sheet, selection, error)) return false;
    model.ActivateSheet(sheet);
    sheet->selection = selection;
    host_.CheckActiveSheet();
    return true;
  }

  if (command == "type") return TypeCommand(host_, words, error);
  if (command == "close") return CloseCommand(host_, words, error);

  if (command == "menu") {
    size_t first = 1;
    int bar = 0;
    if (words.size() > 1 && IsWholeNumber(words[1], bar)) first = 2;
    if (words.size() <= first) {
      error = "usage: menu [BAR] \"Menu\" \"Command\"...";
      return false;
    }
    std::vector<std::string> path;
    for (size_t i = first; i < words.size(); ++i) path.push_back(WordText(words[i]));
    return shell.ChooseMenuCommand(path, bar, error);
  }

  if (command == "button") {
    int position;
    if (words.size() != 3 || !IsWholeNumber(words[2], position)) {
      error = "usage: button \"Toolbar\" POSITION";
      return false;
    }
    return shell.PressToolButton(WordText(words[1]), position, error);
  }

  if (command == "print" && words.size() >= 2 && words[1] == "menus")
    return PrintMenusCommand(shell, words, out_, error);
  if (command == "print") {
    if (words.size() > 2) {
      error = "usage: print [SHEET | active]";
      return false;
    }
    Sheet* sheet = words.size() == 1 || words[1] == "active" ? model.ActiveSheet()
                                                             : FindSheetNamed(model, WordText(words[1]));
    if (!sheet) {
      error = words.size() == 1 || words[1] == "active" ? "no sheet is active"
                                                        : "no sheet " + WordText(words[1]) + " is open";
      return false;
    }
    PrintSheet(*sheet, out_, symbolText_);
    return true;
  }

  if (command == "save") {
    if (words.size() < 2 || words.size() > 3) {
      error = "usage: save [WORKBOOK] PATH";
      return false;
    }
    Workbook* book = words.size() == 2 ? model.ActiveWorkbook() : FindBookNamed(model, WordText(words[1]));
    if (!book) {
      error = words.size() == 2 ? "no workbook is open" : "no workbook " + WordText(words[1]) + " is open";
      return false;
    }
    std::string reason;
    if (!host_.SaveWorkbook(book, host_.MapPath(PathOf(words.back())), false, &reason)) {
      error = reason.empty() ? "cannot save " + book->name() : reason;
      return false;
    }
    return true;
  }

  if (command == "run") {
    // The macro text is the rest of the line: its arguments may hold blanks.
    std::string text(Trim(trimmed.substr(command.size())));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '"') quoted = !quoted;
      if (!quoted && text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
        text = std::string(Trim(text.substr(0, i)));
        break;
      }
    }
    if (text.empty()) {
      error = "usage: run NAME(arguments)";
      return false;
    }
    Value result;
    return shell.addins().RunMacro(text, result, error);
  }

  if (command == "escape") {
    int poll;
    if (words.size() != 4 || words[1] != "at" || words[2] != "poll" || !IsWholeNumber(words[3], poll) || poll < 1) {
      error = "usage: escape at poll N";
      return false;
    }
    host_.InjectEscapeAtPoll(poll);
    return true;
  }

  if (command == "dialog") {
    error = "dialog answers need the Windows stand-in (the simexcel program has them)";
    return false;
  }

  error = "unknown command \"" + command + "\"";
  return false;
}

}  // namespace simexcel::shell
