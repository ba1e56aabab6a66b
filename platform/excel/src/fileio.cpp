// The host's file format: reading and writing workbooks, templates and files of
// registered sections (toolbar files). The format is described in README.md.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "charts.h"
#include "edit.h"
#include "formula.h"
#include "names.h"
#include "refs.h"
#include "simexcel/fileformat.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel {

// ---- registries ----

namespace {

// Both registries are function-local statics. Each is built on its first use, so a registration
// made during another file's static initialization finds its map ready.
std::map<std::string, SectionReader>& Readers() {
  static std::map<std::string, SectionReader> readers;
  return readers;
}

std::map<std::string, SectionWriter>& Writers() {
  static std::map<std::string, SectionWriter> writers;
  return writers;
}

}  // namespace

// Registering a keyword again replaces the reader it had before. Read hands a registered reader
// every line whose first word is not a core keyword or "grid", together with the indented lines
// that follow it.
void RegisterSectionReader(const std::string& keyword, SectionReader reader) {
  Readers()[keyword] = std::move(reader);
}
// Writers are kept in a std::map keyed by name, so SaveWorkbook and SaveSectionsFile run them in
// name order, not in the order they were registered. Registering a name again replaces its writer.
void RegisterSectionWriter(const std::string& name, SectionWriter writer) { Writers()[name] = std::move(writer); }

// ---- words ----

std::string Quote(std::string_view text) {
  // Quote writes a text as one word that SplitWords keeps whole and Unquote turns back into the
  // same bytes. For example, say "hi" becomes "say ""hi""", with the inner quotes doubled. Bytes
  // from 0x80 up pass through unchanged.
  std::string s = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // A quote is doubled rather than escaped with a backslash. Tab, newline and carriage return
    // get letter escapes. Every other control byte, and 0x7F, becomes \x with two uppercase hex
    // digits, so the word never holds a line break or a raw control byte.
    if (c == '"')
      s += "\"\"";
    else if (c == '\\')
      s += "\\\\";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(u));
      s += buf;
    } else
      s += c;
  }
  return s + "\"";
}

// Unquote reverses Quote. It refuses a word that lacks its outer quotes, a lone inner quote, and
// any escape it does not know. On failure the text may be left holding part of the result, so
// callers check the return value first.
bool Unquote(std::string_view word, std::string& text) {
  text.clear();
  // The loop runs over the bytes between the outer quotes. A quote or backslash always needs at
  // least one more byte before the closing quote, which is why the bounds checks use i + 2.
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
  for (size_t i = 1; i + 1 < word.size(); ++i) {
    char c = word[i];
    // A doubled quote stands for one quote, and the loop skips its second half. For the word """"
    // (size 4), the quote at index 1 pairs with index 2, giving one quote; index 3 is the closing
    // quote.
    if (c == '"') {
      if (i + 2 >= word.size() || word[i + 1] != '"') return false;
      text += '"';
      ++i;
    } else if (c == '\\') {
      if (i + 2 >= word.size()) return false;
      // The escape letter is consumed here, so the i in the \x test below already points at the x.
      // Its two hex digits must lie before the closing quote.
      char e = word[++i];
      if (e == '\\')
        text += '\\';
      else if (e == 't')
        text += '\t';
      else if (e == 'n')
        text += '\n';
      else if (e == 'r')
        text += '\r';
      else if (e == 'x' && i + 2 < word.size() - 1) {
        auto hex = [](char h) {
          if (h >= '0' && h <= '9') return h - '0';
          if (h >= 'A' && h <= 'F') return h - 'A' + 10;
          if (h >= 'a' && h <= 'f') return h - 'a' + 10;
          return -1;
        };
        // The two hex digits may be upper or lower case. For example, \x41 gives 4 × 16 + 1 = 65.
        // A bad digit fails the whole word.
        int hi = hex(word[i + 1]), lo = hex(word[i + 2]);
        if (hi < 0 || lo < 0) return false;
        text += static_cast<char>(hi * 16 + lo);
        i += 2;
      } else
        return false;
    } else {
      text += c;
    }
  }
  return true;
}

// SplitWords splits a line at spaces and tabs outside quoted parts. It keeps each word's quotes
// and escapes as they stand, for Unquote or the key=value parsing to handle later. A quoted part
// may sit in the middle of a word, as in font="Arial Narrow". The only failure is a quoted part
// left open at the end of the line.
bool SplitWords(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        // A quoted part runs to the quote that is not doubled.
        word += line[i++];
        for (;;) {
          if (i >= line.size()) return false;
          // A backslash carries the next byte along with it, so an escaped character never ends
          // the quoted part.
          if (line[i] == '\\' && i + 1 < line.size()) {
            word += line[i++];
            word += line[i++];
            continue;
          }
          // A doubled quote stays in the word as two quotes and the quoted part goes on. A single
          // quote closes it, and the word then runs on to the next space or tab.
          if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
              word += "\"\"";
              i += 2;
              continue;
            }
            word += line[i++];
            break;
          }
          word += line[i++];
        }
      } else {
        word += line[i++];
      }
    }
    // A line that is empty or holds only blanks yields no words and true. Read never calls
    // SplitWords with such a line, because it skips empty lines and refuses indented ones first.
    words.push_back(word);
  }
  return true;
}

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F (the rest of its upper half is
// Latin-1); the five bytes it leaves unassigned stand for the C1 characters of their
// codes, as Windows' conversion has them.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a character; false when the code page has none.
bool Windows1252Byte(char32_t code, char& byte) {
  // Codes below 0x80 and from 0xA0 to 0xFF map to the byte of the same value; for example U+00E9
  // becomes byte 0xE9. Any other code is searched for in the table.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
    byte = static_cast<char>(code);
    return true;
  }
  // A character found at index i of the table becomes byte 0x80 + i, so the table's fourth entry
  // maps to 0x83. A code that is not in the table has no byte.
  for (size_t i = 0; i < std::size(kWindows1252High); ++i) {
    if (kWindows1252High[i] == code) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// The next character of a UTF-8 text from `at` on, which moves past it; false for a
// malformed or overlong sequence.
bool NextUtf8(std::string_view text, size_t& at, char32_t& code) {
  // The caller keeps at below text.size(). The lead byte's high bits give the sequence length from
  // 1 to 4. A continuation byte or a lead byte of 0xF8 and up gives length 0, which is refused.
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
  if (length == 0 || at + length > text.size()) return false;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For é, C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
  code = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  // kLeast is indexed by length and holds the smallest code that length may encode, so an overlong
  // form such as C0 80 (code 0) fails. Codes above U+10FFFF and the surrogate range fail as well.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  at += length;
  return true;
}

}  // namespace

// TextOfFileBytes turns the raw bytes of a file into the Windows-1252 text the reader parses, in
// place. A file without a byte-order mark is taken as Windows-1252 already and left as it is. On
// failure, reason receives a short phrase that OpenFile puts inside its message.
bool TextOfFileBytes(std::string& text, std::string& reason) {
  // Control bytes other than tab, the line ends and form feed never stand in a text
  // file of the format (the writer escapes them): such bytes mean another program's
  // file, an Excel .xls among them, whose bytes no message should repeat.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') {
      reason = "it holds binary data";
      return false;
    }
  }
  // An editor that saves UTF-8 may put a byte-order mark first: the text after it is
  // UTF-8, and its characters become the Windows-1252 bytes every text here is.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Without the mark the text is returned unchanged. Its bytes from 0x80 up are then read as
  // Windows-1252.
  if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) != 0) return true;
  std::string bytes;
  bytes.reserve(text.size());
  int line = 1;
  // The conversion starts after the three bytes of the mark, so the mark does not reach the text.
  // line counts the newlines converted so far, which lets each message name the 1-based line where
  // the bad sequence starts.
  for (size_t at = kByteOrderMark.size(); at < text.size();) {
    char32_t code = 0;
    char byte = 0;
    if (!NextUtf8(text, at, code)) {
      reason = "line " + std::to_string(line) + " is not UTF-8, as the byte-order mark says the file is";
      return false;
    }
    // A valid UTF-8 character can still be refused here if the code page has no byte for it. The
    // file is then refused rather than read with a substituted character.
    if (!Windows1252Byte(code, byte)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
      reason = "line " + std::to_string(line) + " holds the character " + hex + ", which Windows-1252 lacks";
      return false;
    }
    // A newline converts to itself, so counting converted bytes gives the same line numbers the
    // reader will later report.
    if (byte == '\n') ++line;
    bytes += byte;
  }
  text = std::move(bytes);
  return true;
}

// ValueWord gives the word that ParseValueWord reads back. A non-finite number is written as the
// #NUM! error word. An integer value is written as plain digits, so it reads back as a number
// value rather than an integer one. A nil value or any other type gives an empty word.
std::string ValueWord(const Value& v) {
  switch (v.type()) {
    case ValueType::Num:
      return std::isfinite(v.num()) ? FormatNumberExact(v.num()) : std::string("#NUM!");
    case ValueType::Int:
      return std::to_string(v.integer());
    case ValueType::Str:
      return Quote(v.str());
    case ValueType::Bool:
      return v.boolean() ? "TRUE" : "FALSE";
    case ValueType::Err:
      return ErrorText(v.error());
    default:
      return std::string();
  }
}

// ParseValueWord tries the kinds of word in a fixed order: empty, quoted text, number, TRUE/FALSE,
// then error. It returns false, leaving out as it was, for anything else.
bool ParseValueWord(std::string_view word, Value& out) {
  if (word.empty()) {
    out = Value();
    return true;
  }
  // A word that begins with a quote can only be a text. If its quoting is malformed, the word
  // fails outright instead of being tried as a number or error.
  if (word.front() == '"') {
    std::string text;
    if (!Unquote(word, text)) return false;
    out = Value::Text(text);
    return true;
  }
  double d;
  // The length check refuses a word with blanks at either end, whatever ParseNumber accepts. This
  // keeps a padded grid text such as " 12" from reading as a number.
  if (ParseNumber(word, d) && Trim(word).size() == word.size()) {
    out = Value::Number(d);
    return true;
  }
  if (word == "TRUE" || word == "FALSE") {
    out = Value::Bool(word == "TRUE");
    return true;
  }
  // An error must be spelled exactly as ErrorText writes it, whatever other spellings
  // ErrorFromText accepts.
  int err = ErrorFromText(word);
  if (err >= 0 && word == ErrorText(err)) {
    out = Value::Error(err);
    return true;
  }
  return false;
}

namespace {

// A grid cell: like ValueWord, but a text that cannot be mistaken for anything else
// is written bare.
std::string GridWord(const Value& v) {
  // GridWord writes a text without quotes only when reading it back would give that text again.
  // For example, North is written bare, while the texts 12, TRUE and end are quoted.
  if (v.IsText()) {
    const std::string& s = v.str();
    // "end" would close the grid, and a leading quote would be read as a quoted word. Leading or
    // trailing spaces would be lost to the parse's trim check, and the empty text would read back
    // as an empty cell.
    bool bare = !s.empty() && s != "end" && s.front() != '"' && s.front() != ' ' && s.back() != ' ';
    for (char c : s) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) bare = false;
    }
    Value probe;
    // A text that parses as any other value is quoted, so it cannot come back as a number, boolean
    // or error. The control-byte test above also keeps the tab, the grid's separator, out of bare
    // words.
    if (bare && ParseValueWord(s, probe)) bare = false;
    if (bare) return s;
  }
  return ValueWord(v);
}

// ParseGridWord is called only with non-empty words. Whatever is not a value word becomes text,
// except a word that opens with a quote, which must be correctly quoted.
bool ParseGridWord(std::string_view word, Value& out) {
  if (ParseValueWord(word, out)) return true;
  if (word.front() == '"') return false;
  out = Value::Text(word);
  return true;
}

// Each table maps a stored number to the word the file uses for it. An empty entry marks a number
// that has no word. IndexOf never matches an empty entry, so such a number is never read back.
const char* const kAlignNames[] = {"", "general", "left", "centre", "right", "fill", "justify", "centre-across"};
const char* const kVAlignNames[] = {"", "top", "centre", "bottom", "justify"};
const char* const kBorderNames[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hairline"};
const char* const kSideNames[] = {"left", "right", "top", "bottom"};
const char* const kSheetTypes[] = {"", "worksheet", "chart", "macro", "", "", "module", "dialog"};

// IndexOf returns the position of name among the first count entries, or -1 when the name is not
// there or is an empty entry.
int IndexOf(const char* const* names, int count, std::string_view name) {
  for (int i = 0; i < count; ++i)
    if (name == names[i] && names[i][0]) return i;
  return -1;
}

// Rows are stored from 0 and written from 1, so row 4 of column 0 is written with the number 5.
std::string CellName(int32_t row, int32_t col) { return ColumnLetters(col) + std::to_string(row + 1); }

// A single cell is written as one cell name. A larger area is written as its two corners joined by
// a colon.
std::string AreaName(const Area& a) {
  std::string s = CellName(a.rowFirst, a.colFirst);
  if (a.rowFirst != a.rowLast || a.colFirst != a.colLast) s += ":" + CellName(a.rowLast, a.colLast);
  return s;
}

// Areas are joined by commas, which AreasWord splits on when the file is read.
std::string AreasName(const std::vector<Area>& areas) {
  std::string s;
  for (size_t i = 0; i < areas.size(); ++i) s += (i ? "," : "") + AreaName(areas[i]);
  return s;
}

// Font attributes that differ from the standard font.
void FontWords(const Font& f, std::string& line) {
  // FontWords writes only the attributes that differ from a default-constructed Font, each as the
  // key that ReadFontWord reads. For example, a bold font at size 12 adds " size=12 bold" if the
  // standard size is not 12. The flags are written only when set.
  static const Font standard;
  if (f.name != standard.name) line += " font=" + Quote(f.name);
  if (f.size != standard.size) line += " size=" + FormatNumberExact(f.size);
  if (f.bold) line += " bold";
  if (f.italic) line += " italic";
  if (f.underline) line += " underline";
  if (f.strikethrough) line += " strike";
  if (f.colour) line += " colour=" + std::to_string(f.colour);
}

// ---- writer ----

class Writer : public FileWriteContext {
 public:
  // Writer builds the whole file in memory, one Line at a time. The registered section writers add
  // their lines through the same context, and the text goes to disk in a single WriteText call.
  Writer(Host& host, Workbook* book) : host_(host), book_(book) {}
  Host& host() const override { return host_; }
  Workbook* workbook() const override { return book_; }
  // Every line ends with a lone newline; the reader also accepts a carriage return before it.
  void Line(const std::string& text) override { out_ += text + "\n"; }
  const std::string& text() const { return out_; }

 private:
  Host& host_;
  Workbook* book_;
  std::string out_;
};

// NameLine writes name, the optional hidden, the kind, and then the definition as the rest of the
// line. ReadName takes everything after the kind as the definition, so a reference with spaces in
// it needs no quoting.
std::string NameLine(const Model& model, const NameDef& n, const Workbook* home) {
  std::string line = "name " + n.name + (n.hidden ? " hidden" : "");
  switch (n.kind) {
    case NameDef::kReference:
      return line + " ref " + DefinitionText(model, n, home);
    case NameDef::kArray:
      return line + " array " + ArrayConstantText(n.value);
    case NameDef::kNumber:
      return line + " number " + ValueWord(n.value);
    case NameDef::kText:
      return line + " text " + ValueWord(n.value);
    case NameDef::kBool:
      return line + " bool " + ValueWord(n.value);
    case NameDef::kError:
      return line + " error " + ValueWord(n.value);
    case NameDef::kFormula:
      return line + " formula " + Quote(FormulaWithLinkFolders(model, n.formula));
  }
  return line;
}

// WriteSheet writes one sheet's lines in a fixed order: head, standard sizes, columns and rows,
// the value grid, cell and run lines, merges, names, selection, objects, charts, page setup. Name
// lines must follow the sheet line so the reader files them under this sheet.
void WriteSheet(Writer& w, const Model& model, const Sheet& sheet) {
  std::string head = "sheet " + Quote(sheet.name());
  if (sheet.type() != kWorksheet) head += std::string(" type=") + kSheetTypes[sheet.type()];
  w.Line(head);
  // A size equal to 8.43 or 12.75 is left out, so the reader keeps whatever standard the new sheet
  // starts with.
  if (sheet.standardWidth != 8.43) w.Line("standard-width " + FormatNumberExact(sheet.standardWidth));
  if (sheet.standardHeight != 12.75) w.Line("standard-height " + FormatNumberExact(sheet.standardHeight));
  // Width and level of the same column share one line, through the map keyed by index. The map
  // also sorts the lines by index.
  std::map<int32_t, std::string> columns, rows;
  for (const auto& [col, width] : sheet.columnWidths()) columns[col] += " width=" + FormatNumberExact(width);
  for (const auto& [col, level] : sheet.columnLevels()) columns[col] += " level=" + std::to_string(level);
  for (const auto& [row, height] : sheet.rowHeights()) rows[row] += " height=" + FormatNumberExact(height);
  for (const auto& [row, level] : sheet.rowLevels()) rows[row] += " level=" + std::to_string(level);
  for (const auto& [col, attrs] : columns) w.Line("column " + ColumnLetters(col) + attrs);
  for (const auto& [row, attrs] : rows) w.Line("row " + std::to_string(row + 1) + attrs);

  // Constant values in one grid over their bounding box.
  bool any = false;
  Area box;
  // The grid covers only cells with a constant value. Formula cells are skipped here; their
  // formula goes on a cell line, and their value is not written.
  for (const auto& [key, cell] : sheet.cells()) {
    if (!cell.formula.empty() || cell.value.IsNil()) continue;
    if (!any) {
      box = Area::Cell(key.first, key.second);
      any = true;
    }
    box.rowFirst = std::min(box.rowFirst, key.first);
    box.rowLast = std::max(box.rowLast, key.first);
    box.colFirst = std::min(box.colFirst, key.second);
    box.colLast = std::max(box.colLast, key.second);
  }
  // For example, constants at B2 and D3 give the box B2:D3: a grid B2 line, then two lines of
  // three tab-separated words each.
  if (any) {
    w.Line("grid " + CellName(box.rowFirst, box.colFirst));
    for (int32_t r = box.rowFirst; r <= box.rowLast; ++r) {
      std::vector<std::string> words;
      for (int32_t c = box.colFirst; c <= box.colLast; ++c) {
        const Cell* cell = sheet.FindCell(r, c);
        // Cells outside the sheet's map, formula cells and nil values all give an empty word.
        // Trailing empty words are then dropped, so a row with no values becomes an empty line,
        // which the grid reader still counts as a row.
        words.push_back(cell && cell->formula.empty() ? GridWord(cell->value) : std::string());
      }
      while (!words.empty() && words.back().empty()) words.pop_back();
      std::string line;
      for (size_t i = 0; i < words.size(); ++i) line += (i ? "\t" : "") + words[i];
      w.Line(line);
    }
    w.Line("end");
  }

  // Only cells with a formula or with a format that differs from a default CellFormat get a cell
  // line. Each attribute that matches the default is left out of it.
  static const CellFormat plain;
  for (const auto& [key, cell] : sheet.cells()) {
    const CellFormat& f = cell.format;
    if (cell.formula.empty() && f == plain) continue;
    std::string line = "cell " + CellName(key.first, key.second);
    if (!cell.formula.empty()) line += " formula=" + Quote(FormulaWithLinkFolders(model, cell.formula));
    if (f.numberFormat != plain.numberFormat) line += " format=" + Quote(f.numberFormat);
    FontWords(f.font, line);
    if (f.horizontal != plain.horizontal) line += std::string(" align=") + kAlignNames[f.horizontal];
    if (f.wrap) line += " wrap";
    if (f.vertical != plain.vertical) line += std::string(" valign=") + kVAlignNames[f.vertical];
    for (int side = 0; side < 4; ++side) {
      const Border& b = f.borders[side];
      if (b.style) line += std::string(" border-") + kSideNames[side] + "=" + kBorderNames[b.style];
      if (b.colour) line += std::string(" border-") + kSideNames[side] + "-colour=" + std::to_string(b.colour);
    }
    if (f.pattern.pattern) line += " pattern=" + std::to_string(f.pattern.pattern);
    if (f.pattern.foreground) line += " fg=" + std::to_string(f.pattern.foreground);
    if (f.pattern.background) line += " bg=" + std::to_string(f.pattern.background);
    w.Line(line);
    // A run line follows its cell's line and restates the cell. ReadLine appends runs in file
    // order, so the order of the runs survives a round trip.
    for (const FontRun& run : f.runs) {
      std::string r = "run " + CellName(key.first, key.second) + " " + std::to_string(run.first) + " " +
                      std::to_string(run.count);
      FontWords(run.font, r);
      w.Line(r);
    }
  }
  for (const Area& a : sheet.merged()) w.Line("merge " + AreaName(a));
  // Sheet-level names are written here, after the sheet line, because ReadName files a name under
  // the most recent sheet.
  for (const NameDef& n : sheet.names()) w.Line(NameLine(model, n, sheet.workbook()));
  const Selection plainSelection;
  // A selected object is written instead of any cell selection. A cell selection is written only
  // when it differs from a default Selection's areas or its active cell is not the first one.
  if (!sheet.selection.object.empty()) {
    w.Line("selection object " + Quote(sheet.selection.object));
  } else if (sheet.selection.areas != plainSelection.areas || sheet.selection.activeRow != 0 ||
             sheet.selection.activeCol != 0) {
    w.Line("selection " + AreasName(sheet.selection.areas) +
           " active=" + CellName(sheet.selection.activeRow, sheet.selection.activeCol));
  }
  // Chart and text-box objects are skipped by this loop. Only the remaining drawing objects get an
  // object line.
  for (const DrawingObject& o : sheet.objects)
    if (!o.chart && !o.textBox)
      w.Line("object " + Quote(o.name) + " id=" + std::to_string(o.id) + " kind=" + Quote(o.kind) +
             " at=" + AreaName(o.at));
  WriteCharts(w, sheet);
  // Page-setup values are written by their 1-based position. Nil entries are skipped, so the
  // reader leaves those positions nil.
  if (!sheet.pageSetup.empty()) {
    std::string line = "page-setup";
    for (size_t i = 0; i < sheet.pageSetup.size(); ++i)
      if (!sheet.pageSetup[i].IsNil()) line += " " + std::to_string(i + 1) + "=" + ValueWord(sheet.pageSetup[i]);
    w.Line(line);
  }
}

// FileNameOf splits at the last slash or backslash. A path with neither is returned whole.
std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file is opened in binary mode so the newlines stay single bytes on every platform. Any
// earlier content of the file is truncated.
bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), std::streamsize(text.size()));
  if (!out) {
    if (error) *error = "Cannot write the file \"" + path + "\".";
    return false;
  }
  return true;
}

// ---- reader ----

struct PendingName {
  Sheet* sheet;  // null for a book-level name
  // The name is held by its index because the names list is a std::vector, and later pushes can
  // move its elements. An index into the same list stays valid until ResolveNames runs.
  size_t index;
  std::string text;
  int line;
};

// Reader parses the text into a new Workbook it owns until OpenFile adopts it. Registered section
// readers see it through FileReadContext: the current book and sheet, Fail, and OnCommit.
class Reader : public FileReadContext {
 public:
  Reader(Host& host, std::string path) : host_(host), path_(std::move(path)) {}

  const std::string& path() const override { return path_; }
  Host& host() const override { return host_; }
  Workbook* workbook() const override { return book_.get(); }
  Sheet* sheet() const override { return sheet_; }
  // Only the first failure is kept, so a registered reader's later Fail calls cannot replace the
  // message. Read stops at the first line after which error_ is set.
  void Fail(int line, const std::string& message) override {
    if (error_.empty()) error_ = path_ + ":" + std::to_string(line) + ": " + message;
  }
  // Commit actions only queue up here. OpenFile runs them after the whole file has been read, with
  // the adopted workbook, or with null when the file holds no workbook.
  void OnCommit(std::function<void(Host&, Workbook*)> action) override { commits_.push_back(std::move(action)); }

  bool Read(const std::string& text);
  const std::string& error() const { return error_; }
  std::unique_ptr<Workbook>& book() { return book_; }
  // The window settings start at the defaults that SaveWorkbook leaves out. A window line
  // overrides only the attributes it names.
  bool isTemplate = false;
  // Window settings read from the "window" line.
  std::string windowSheet;
  std::string windowTitle;
  bool windowHidden = false;
  int zoom = 100;
  int32_t topRow = 1, leftCol = 1;
  ViewOptions view;
  std::vector<std::function<void(Host&, Workbook*)>> commits_;

 private:
  bool ReadLine(const FileLine& line, const std::vector<std::string>& words);
  bool ReadCell(int line, const std::vector<std::string>& words);
  bool ReadFontWord(int line, const std::string& word, Font& font, bool& used);
  bool ReadName(int line, const std::string& text);
  bool ResolveNames();
  bool NeedSheet(int line) {
    if (sheet_) return true;
    Fail(line, "this line belongs to a sheet, but no \"sheet\" line came before it");
    return false;
  }
  // CellWord accepts a single relative cell only. A range, or any '$' mark, fails with a message
  // naming the word.
  bool CellWord(int line, const std::string& word, int32_t& row, int32_t& col) {
    Area a;
    if (!ParseAreaA1(word, host_.LastRow(), a) || a.rowFirst != a.rowLast || a.colFirst != a.colLast ||
        word.find('$') != std::string::npos) {
      Fail(line, "\"" + word + "\" is not a cell");
      return false;
    }
    row = a.rowFirst;
    col = a.colFirst;
    return true;
  }
  // AreasWord reads comma-separated ranges in A1 form into areas and stops at the first part that
  // does not parse.
  bool AreasWord(int line, const std::string& word, std::vector<Area>& areas) {
    areas.clear();
    size_t start = 0;
    for (;;) {
      size_t comma = word.find(',', start);
      std::string part = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      Area a;
      if (!ParseAreaA1(part, host_.LastRow(), a)) {
        Fail(line, "\"" + part + "\" is not a range");
        return false;
      }
      areas.push_back(a);
      if (comma == std::string::npos) return true;
      start = comma + 1;
    }
  }
  // Number refuses surrounding blanks, as ParseValueWord does. The key names the attribute in the
  // message.
  bool Number(int line, const std::string& key, const std::string& word, double& out) {
    if (!ParseNumber(word, out) || Trim(word).size() != word.size()) {
      Fail(line, key + " needs a number, not \"" + word + "\"");
      return false;
    }
    return true;
  }
  // Int takes a whole number within [lo, hi]. For example, 2.5 and 57 both fail a range of 0 to
  // 56, while 3 passes.
  bool Int(int line, const std::string& key, const std::string& word, int lo, int hi, int& out) {
    double d;
    if (!Number(line, key, word, d)) return false;
    if (d != std::floor(d) || d < lo || d > hi) {
      Fail(line, key + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return false;
    }
    out = int(d);
    return true;
  }
  // Text reads a word in double quotes, unescaped, into out.
  bool Text(int line, const std::string& key, const std::string& word, std::string& out) {
    if (!Unquote(word, out)) {
      Fail(line, key + " needs a text in double quotes");
      return false;
    }
    return true;
  }

  Host& host_;
  std::string path_;
  std::string error_;
  std::unique_ptr<Workbook> book_;
  // sectionsRead_ counts the lines handed to registered readers. A file of sections alone, with no
  // workbook line, therefore still counts as something opened.
  int sectionsRead_ = 0;
  Sheet* sheet_ = nullptr;
  // The pending references wait for ResolveNames, because a reference may name a sheet that comes
  // later in the file.
  std::vector<PendingName> pendingNames_;
};

// The keywords of the workbook's own lines (sections of registered readers aside).
bool IsCoreKeyword(std::string_view keyword) {
  // "grid" is missing from this list because Read handles it itself: a grid consumes the lines
  // that follow it up to "end".
  static const char* const core[] = {"workbook", "template",       "sheet",           "cell",  "run",  "column",
                                     "row",      "standard-width", "standard-height", "merge", "name", "selection",
                                     "object",   "page-setup",     "window"};
  return std::find_if(std::begin(core), std::end(core), [&](const char* k) { return keyword == k; }) !=
         std::end(core);
}

// Read splits the text into numbered lines, then reads one keyword line at a time. A grid reads
// its own rows. Any other keyword line takes along the indented lines that follow it: core
// keywords refuse them, and registered readers get them as their section body. Names are resolved
// last.
bool Reader::Read(const std::string& text) {
  std::vector<FileLine> lines;
  {
    // A final newline does not add an empty line, because the loop ends when start reaches the end
    // of the text.
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // Dropping a trailing carriage return makes a file with CRLF line ends read the same as one
      // with LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back({++number, line});
      start = end + 1;
    }
  }
  // Another program's text (a CSV file, a note) fails at its first line: say that the
  // file is none of this format's rather than what its first line lacks.
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const FileLine& line) { return !line.text.empty() && line.text[0] != '#'; });
  if (first != lines.end()) {
    std::vector<std::string> words;
    // The words are split only when the line is not indented. The test on words[0] only runs after
    // SplitWords has succeeded, and that line is non-empty and starts with no blank, so it has at
    // least one word.
    const bool indented = first->text[0] == ' ' || first->text[0] == '\t';
    if (indented || !SplitWords(first->text, words) ||
        (!IsCoreKeyword(words[0]) && words[0] != "grid" && Readers().count(words[0]) == 0)) {
      // At most 24 characters of the strange first word are repeated in the message.
      const std::string start = indented || words.empty() ? std::string() : words[0].substr(0, 24);
      error_ = path_ + ": not a workbook in simexcel's text format (line " + std::to_string(first->number) +
               (start.empty() ? " starts with no keyword" : " starts with \"" + start + "\", no keyword") +
               " of the format)";
      return false;
    }
  }
  for (size_t i = 0; i < lines.size() && error_.empty(); ++i) {
    const FileLine& line = lines[i];
    // Only a '#' in the first column starts a comment line. Empty lines are skipped, and they also
    // end the indented body of a section.
    if (line.text.empty() || line.text[0] == '#') continue;
    if (line.text[0] == ' ' || line.text[0] == '\t') {
      Fail(line.number, "an indented line must follow a keyword line that takes one");
      break;
    }
    std::vector<std::string> words;
    if (!SplitWords(line.text, words)) {
      Fail(line.number, "a text in double quotes is not closed");
      break;
    }
    const std::string& keyword = words[0];
    // Each grid line after the grid keyword is one row, counting from the top-left cell. Its
    // tab-separated words are columns, and an empty word leaves its cell untouched. Lines are read
    // verbatim, so a grid line starting with '#' or a blank is data, not a comment.
    if (keyword == "grid") {
      if (!NeedSheet(line.number)) break;
      int32_t row0, col0;
      if (words.size() != 2 || !CellWord(line.number, words[1], row0, col0)) {
        if (words.size() != 2) Fail(line.number, "\"grid\" takes the cell of its top-left corner");
        break;
      }
      size_t j = i + 1;
      int32_t row = row0;
      for (; j < lines.size(); ++j, ++row) {
        if (lines[j].text == "end") break;
        // Both limit checks happen before a cell is created, so a grid that is too long or too
        // wide fails with the line that overflows.
        if (row > host_.LastRow()) {
          Fail(lines[j].number, "the grid runs past the last row of the sheet");
          break;
        }
        std::string_view rest = lines[j].text;
        int32_t col = col0;
        for (;;) {
          size_t tab = rest.find('\t');
          std::string_view word = rest.substr(0, tab);
          if (!word.empty()) {
            Value v;
            if (col > Model::kLastCol) {
              Fail(lines[j].number, "the grid runs past the last column of the sheet");
              break;
            }
            if (!ParseGridWord(word, v)) {
              Fail(lines[j].number, "\"" + std::string(word) + "\" is not a value");
              break;
            }
            // The cell is created even when the grid writes a value into a cell the sheet did not
            // yet have.
            sheet_->CellAt(row, col).value = v;
          }
          if (tab == std::string_view::npos) break;
          rest.remove_prefix(tab + 1);
          ++col;
        }
        if (!error_.empty()) break;
      }
      // Reaching the last line without "end" fails, with the line number of the grid keyword.
      if (error_.empty() && j >= lines.size()) Fail(line.number, "the grid has no \"end\" line");
      // j is the "end" line, or past the last line. The loop's ++i then moves to the line after
      // it.
      i = j;
      continue;
    }
    bool isCore = IsCoreKeyword(keyword);
    // The indented lines that belong to this keyword line.
    FileSection section{keyword, line, {}};
    // The section body stops at the first line that is empty or not indented.
    size_t j = i + 1;
    while (j < lines.size() && !lines[j].text.empty() && (lines[j].text[0] == ' ' || lines[j].text[0] == '\t'))
      section.body.push_back(lines[j++]);
    if (isCore) {
      if (!section.body.empty()) {
        Fail(section.body.front().number, "\"" + keyword + "\" takes no indented lines");
        break;
      }
      if (!ReadLine(line, words)) break;
    } else {
      auto reader = Readers().find(keyword);
      if (reader == Readers().end()) {
        Fail(line.number, "unknown keyword \"" + keyword + "\"");
        break;
      }
      // A registered reader reports problems through Fail. The loop condition then stops at the
      // next line.
      reader->second(*this, section);
      ++sectionsRead_;
    }
    // i becomes the last body line, so the loop's ++i moves to the first line after the section.
    i = j - 1;
  }
  // A file with nothing to open (empty, or comments only) is refused rather than
  // reported as opened.
  if (error_.empty() && !book_ && sectionsRead_ == 0) Fail(1, "the file holds no workbook, template or toolbar");
  // ResolveNames runs only on an otherwise clean read, when every sheet of the book exists.
  if (error_.empty()) ResolveNames();
  return error_.empty();
}

// ReadFontWord sets used to false, and returns true, for a word that is not a font attribute, so
// the caller can try its own keys. It returns false only when a font key has a bad value.
bool Reader::ReadFontWord(int line, const std::string& word, Font& font, bool& used) {
  used = true;
  size_t eq = word.find('=');
  std::string key = word.substr(0, eq), value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
  if (key == "font" && eq != std::string::npos) return Text(line, key, value, font.name);
  if (key == "size" && eq != std::string::npos) return Number(line, key, value, font.size);
  if (key == "colour" && eq != std::string::npos) return Int(line, key, value, 0, 56, font.colour);
  // The flags take no "=": a word such as bold=1 is not a font word and falls to the caller. The
  // assignments return true.
  if (eq == std::string::npos) {
    if (key == "bold") return font.bold = true;
    if (key == "italic") return font.italic = true;
    if (key == "underline") return font.underline = true;
    if (key == "strike") return font.strikethrough = true;
  }
  used = false;
  return true;
}

// ReadCell creates the cell if needed and applies its attributes in order. It stops at the first
// bad one, so attributes before it stay applied. Font words are tried first, then the cell's own
// keys.
bool Reader::ReadCell(int line, const std::vector<std::string>& words) {
  int32_t row, col;
  if (words.size() < 2 || !CellWord(line, words[1], row, col)) {
    if (words.size() < 2) Fail(line, "\"cell\" needs a cell");
    return false;
  }
  Cell& cell = sheet_->CellAt(row, col);
  CellFormat& f = cell.format;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& word = words[i];
    bool used;
    if (!ReadFontWord(line, word, f.font, used)) return false;
    if (used) continue;
    size_t eq = word.find('=');
    std::string key = word.substr(0, eq), value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
    // A formula must start with "=". Its cell's constant value is cleared, even when a grid row
    // set one earlier.
    if (key == "formula" && eq != std::string::npos) {
      if (!Text(line, key, value, cell.formula)) return false;
      if (cell.formula.empty() || cell.formula[0] != '=') {
        Fail(line, "a formula starts with \"=\"");
        return false;
      }
      cell.value = Value();
    } else if (key == "format" && eq != std::string::npos) {
      if (!Text(line, key, value, f.numberFormat)) return false;
    } else if (key == "align" && eq != std::string::npos) {
      f.horizontal = IndexOf(kAlignNames, 8, value);
      if (f.horizontal < 0) {
        Fail(line, "unknown alignment \"" + value + "\"");
        return false;
      }
    } else if (key == "valign" && eq != std::string::npos) {
      f.vertical = IndexOf(kVAlignNames, 5, value);
      if (f.vertical < 0) {
        Fail(line, "unknown vertical alignment \"" + value + "\"");
        return false;
      }
    } else if (key == "wrap" && eq == std::string::npos) {
      f.wrap = true;
    } else if (key.rfind("border-", 0) == 0 && eq != std::string::npos) {
      std::string rest = key.substr(7);
      bool colour = rest.size() > 7 && rest.compare(rest.size() - 7, 7, "-colour") == 0;
      if (colour) rest.resize(rest.size() - 7);
      int side = IndexOf(kSideNames, 4, rest);
      if (side < 0) {
        Fail(line, "unknown border side \"" + rest + "\"");
        return false;
      }
      if (colour) {
        if (!Int(line, key, value, 0, 56, f.borders[side].colour)) return false;
      } else {
        f.borders[side].style = IndexOf(kBorderNames, 8, value);
        if (value == "none") f.borders[side].style = 0;
        if (f.borders[side].style < 0) {
          Fail(line, "unknown border style \"" + value + "\"");
          return false;
        }
      }
    } else if (key == "pattern" && eq != std::string::npos) {
      if (!Int(line, key, value, 0, 18, f.pattern.pattern)) return false;
    } else if (key == "fg" && eq != std::string::npos) {
      if (!Int(line, key, value, 0, 56, f.pattern.foreground)) return false;
    } else if (key == "bg" && eq != std::string::npos) {
      if (!Int(line, key, value, 0, 56, f.pattern.background)) return false;
    } else {
      Fail(line, "unknown cell attribute \"" + word + "\"");
      return false;
    }
  }
  return true;
}

// ReadName parses the name line from its raw text rather than from the split words, so the
// definition is kept exactly as written after the kind. A reference name is stored now with no
// value and is queued for ResolveNames. Every other kind is checked and stored at once.
bool Reader::ReadName(int line, const std::string& text) {
  // name NAME [hidden] KIND DEFINITION; the definition is the rest of the line.
  std::vector<std::string> head;
  // Position 5 is just past "name" and its separator. Words are then taken at spaces only, and the
  // definition is the rest of the line after the kind. For example, name Total hidden number 42
  // gives name Total, hidden, kind number and definition 42.
  size_t pos = 5;
  auto nextWord = [&]() {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find(' ', pos);
    std::string w = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end;
    return w;
  };
  NameDef def;
  def.name = nextWord();
  if (!IsValidName(def.name)) {
    Fail(line, "\"" + def.name + "\" is not a valid name");
    return false;
  }
  std::string kind = nextWord();
  if (kind == "hidden") {
    def.hidden = true;
    kind = nextWord();
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::string rest = text.substr(pos);
  // A name goes to the most recent sheet, or to the book when no sheet line has come yet. The
  // duplicate check compares without regard to case, within that one list only.
  std::vector<NameDef>& list = sheet_ ? sheet_->names() : book_->names();
  for (const NameDef& n : list)
    if (EqualsNoCase(n.name, def.name)) {
      Fail(line, "the name \"" + def.name + "\" is defined twice");
      return false;
    }
  if (kind == "ref") {
    def.kind = NameDef::kReference;
    list.push_back(def);
    // The index is that of the element just pushed, so the pending entry finds this name later.
    pendingNames_.push_back({sheet_, list.size() - 1, rest, line});
    return true;
  }
  if (kind == "array") {
    def.kind = NameDef::kArray;
    if (!ParseArrayConstant(rest, def.value)) {
      Fail(line, "\"" + rest + "\" is not an array constant");
      return false;
    }
  } else if (kind == "formula") {
    def.kind = NameDef::kFormula;
    if (!Text(line, "a formula", rest, def.formula)) return false;
  } else if (kind == "number" || kind == "text" || kind == "bool" || kind == "error") {
    def.kind = kind == "number" ? NameDef::kNumber
               : kind == "text" ? NameDef::kText
               : kind == "bool" ? NameDef::kBool
                                : NameDef::kError;
    ValueType want = kind == "number" ? ValueType::Num
                     : kind == "text" ? ValueType::Str
                     : kind == "bool" ? ValueType::Bool
                                      : ValueType::Err;
    // The value must parse and also be of the kind given. For example, number "42" is refused,
    // because the quoted word is a text.
    if (!ParseValueWord(rest, def.value) || def.value.type() != want) {
      Fail(line, "\"" + rest + "\" is not a " + kind);
      return false;
    }
  } else {
    Fail(line, "unknown kind of name \"" + kind + "\"");
    return false;
  }
  list.push_back(def);
  return true;
}

// References of names are read once every sheet of the book is known.
bool Reader::ResolveNames() {
  // ResolveNames turns each pending reference text into a reference value. A text of #REF! becomes
  // the #REF! error value. A reference into a workbook that is not open becomes a formula name. It
  // returns false at the first reference it cannot read.
  for (const PendingName& p : pendingNames_) {
    NameDef& def = (p.sheet ? p.sheet->names() : book_->names())[p.index];
    std::string_view text = Trim(p.text);
    if (!text.empty() && text.front() == '=') text.remove_prefix(1);
    if (text == "#REF!") {
      def.value = Value::Error(xlerrRef);
      continue;
    }
    // Areas separated by ',' outside quotes, each "prefix!area".
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    for (char c : text) {
      // A single quote toggles quoting, so a comma inside a quoted sheet name such as 'a,b'!A1
      // does not split the text.
      if (c == '\'') quoted = !quoted;
      if (c == ',' && !quoted) {
        parts.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    parts.push_back(current);
    uint32_t sheetId = 0;
    std::vector<Area> areas;
    bool external = false;
    for (const std::string& part : parts) {
      // The last '!' separates the prefix from the area, so a '!' inside a quoted sheet name stays
      // in the prefix.
      size_t bang = part.rfind('!');
      if (bang == std::string::npos) {
        Fail(p.line, "a reference of a name needs its sheet: \"" + part + "\"");
        return false;
      }
      PrefixParts prefix;
      Area a;
      if (!SplitPrefix(part.substr(0, bang), prefix) || !ParseAreaA1(part.substr(bang + 1), host_.LastRow(), a)) {
        Fail(p.line, "\"" + part + "\" is not a reference");
        return false;
      }
      const Sheet* sheet = nullptr;
      // With no book in the prefix, or with this book's own name, the sheet must exist here. A
      // missing sheet is an error. In another open workbook, a missing sheet is treated like a
      // book that is not open.
      if (prefix.book.empty() || EqualsNoCase(prefix.book, book_->name())) {
        sheet = book_->FindSheet(prefix.sheet);
        if (!sheet) {
          Fail(p.line, "no sheet \"" + prefix.sheet + "\" in this workbook");
          return false;
        }
      } else if (const Workbook* other = host_.model().FindWorkbook(prefix.book)) {
        sheet = other->FindSheet(prefix.sheet);
      }
      // One part that cannot be resolved makes the whole definition external, even if earlier
      // parts were resolved.
      if (!sheet) {
        external = true;
        break;
      }
      // Every area must lie on the same sheet. For example, Sheet1!A1:B2,Sheet1!D4 gives two areas
      // on Sheet1, while Sheet1!A1,Sheet2!A1 fails.
      if (sheetId && sheet->id() != sheetId) {
        Fail(p.line, "the areas of a name lie on one sheet");
        return false;
      }
      sheetId = sheet->id();
      areas.push_back(a);
    }
    if (external) {
      // A reference into a workbook that is not open stays a formula.
      def.kind = NameDef::kFormula;
      def.formula = "=" + std::string(text);
      continue;
    }
    // The value holds the sheet's id, not a pointer to it, and keeps the areas in the order they
    // were written.
    def.value = Value::Reference(sheetId, std::move(areas));
  }
  return true;
}

// ReadLine reads one core keyword line. The workbook or template line must come first. Lines about
// windows and names need only the book. Every other core keyword needs a sheet line before it.
bool Reader::ReadLine(const FileLine& fileLine, const std::vector<std::string>& words) {
  const int line = fileLine.number;
  const std::string& keyword = words[0];
  // A second workbook or template line is refused. The name must be non-empty, and OpenFile later
  // replaces it with the file's name, or with a fresh name for a template.
  if (keyword == "workbook" || keyword == "template") {
    if (book_) {
      Fail(line, "a file holds one workbook");
      return false;
    }
    std::string name;
    if (words.size() != 2 || !Unquote(words[1], name) || name.empty()) {
      Fail(line, "\"" + keyword + "\" takes the workbook's name in double quotes");
      return false;
    }
    isTemplate = keyword == "template";
    book_ = std::make_unique<Workbook>(host_.model(), name);
    return true;
  }
  if (!book_) {
    Fail(line, "\"" + keyword + "\" belongs to a workbook, but the file has no \"workbook\" line before it");
    return false;
  }
  if (keyword == "sheet") {
    std::string name;
    if (words.size() < 2 || !Unquote(words[1], name) || name.empty()) {
      Fail(line, "\"sheet\" takes the sheet's name in double quotes");
      return false;
    }
    // Without a type= attribute the sheet is a worksheet. The test > 0 accepts only a known type
    // word.
    int type = kWorksheet;
    for (size_t i = 2; i < words.size(); ++i) {
      if (words[i].rfind("type=", 0) == 0 && IndexOf(kSheetTypes, 8, words[i].substr(5)) > 0) {
        type = IndexOf(kSheetTypes, 8, words[i].substr(5));
      } else {
        Fail(line, "unknown sheet attribute \"" + words[i] + "\"");
        return false;
      }
    }
    // A sheet name already in the book is refused before the sheet is added.
    if (book_->FindSheet(name)) {
      Fail(line, "the workbook has two sheets named \"" + name + "\"");
      return false;
    }
    sheet_ = book_->AddSheet(type, name);
    return true;
  }
  if (keyword == "name") {
    if (words.size() < 4) {
      Fail(line, "\"name\" takes a name, a kind and a definition");
      return false;
    }
    return ReadName(line, fileLine.text);
  }
  if (keyword == "window") {
    // Window attributes apply in order and stop at the first bad one. Values already read stay in
    // the reader.
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string& word = words[i];
      size_t eq = word.find('=');
      std::string key = word.substr(0, eq), value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
      int n;
      if (key == "sheet" && eq != std::string::npos) {
        if (!Text(line, key, value, windowSheet)) return false;
      } else if (key == "title" && eq != std::string::npos) {
        if (!Text(line, key, value, windowTitle)) return false;
      } else if (key == "hidden" && eq == std::string::npos) {
        windowHidden = true;
      } else if (key == "zoom" && eq != std::string::npos) {
        if (!Int(line, key, value, 10, 400, zoom)) return false;
      } else if (key == "top" && eq != std::string::npos) {
        // top and left are 1-based here, up to one past the last row or column index, and are
        // stored as read.
        if (!Int(line, key, value, 1, host_.LastRow() + 1, n)) return false;
        topRow = n;
      } else if (key == "left" && eq != std::string::npos) {
        if (!Int(line, key, value, 1, Model::kLastCol + 1, n)) return false;
        leftCol = n;
      } else if ((key == "page-breaks" || key == "gridlines" || key == "headers" || key == "outline" ||
                  key == "zeros") &&
                 eq != std::string::npos) {
        if (!Int(line, key, value, 0, 1, n)) return false;
        bool on = n != 0;
        if (key == "page-breaks") view.pageBreaks = on;
        if (key == "gridlines") view.gridlines = on;
        if (key == "headers") view.headers = on;
        if (key == "outline") view.outlineSymbols = on;
        if (key == "zeros") view.zeros = on;
      } else {
        Fail(line, "unknown window attribute \"" + word + "\"");
        return false;
      }
    }
    // The shown sheet must already have been read, so the window line has to follow the sheet
    // lines, as SaveWorkbook writes it.
    if (!windowSheet.empty() && !book_->FindSheet(windowSheet)) {
      Fail(line, "the window shows the sheet \"" + windowSheet + "\", which the workbook does not have");
      return false;
    }
    return true;
  }
  if (!NeedSheet(line)) return false;
  if (keyword == "cell") return ReadCell(line, words);
  if (keyword == "run") {
    int32_t row, col;
    int first, count;
    // The checks run in order: too few words gives the general message, otherwise the first bad
    // word reports its own message.
    if (words.size() < 4 || !CellWord(line, words[1], row, col) ||
        !Int(line, "the first character", words[2], 1, 255, first) ||
        !Int(line, "the character count", words[3], 1, 255, count)) {
      if (words.size() < 4) Fail(line, "\"run\" takes a cell, a first character and a count");
      return false;
    }
    // A run starts from the default font. Only font words may follow; unlike a cell line, anything
    // else is an error.
    FontRun run{first, count, Font()};
    for (size_t i = 4; i < words.size(); ++i) {
      bool used;
      if (!ReadFontWord(line, words[i], run.font, used)) return false;
      if (!used) {
        Fail(line, "unknown font attribute \"" + words[i] + "\"");
        return false;
      }
    }
    sheet_->CellAt(row, col).format.runs.push_back(run);
    return true;
  }
  if (keyword == "column" || keyword == "row") {
    bool isColumn = keyword == "column";
    if (words.size() < 3) {
      Fail(line, "\"" + keyword + "\" takes its " + keyword + "s and their attributes");
      return false;
    }
    // "A", "A:C", "5", "5:7".
    Area a;
    std::string spec = words[1];
    // A single column or row is doubled into a range, so B becomes B:B and 5 becomes 5:5, and one
    // parse serves both forms.
    if (spec.find(':') == std::string::npos) spec += ":" + spec;
    // The range must span every row (for columns) or every column (for rows), so a cell range such
    // as A1:C3 names neither. '$' marks are refused.
    if (!ParseAreaA1(spec, host_.LastRow(), a) || spec.find('$') != std::string::npos ||
        (isColumn ? !(a.rowFirst == 0 && a.rowLast == host_.LastRow())
                  : !(a.colFirst == 0 && a.colLast == Model::kLastCol))) {
      Fail(line, "\"" + words[1] + "\" names no " + keyword + "s");
      return false;
    }
    for (size_t i = 2; i < words.size(); ++i) {
      size_t eq = words[i].find('=');
      std::string key = words[i].substr(0, eq), value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
      double size;
      int level;
      if (key == (isColumn ? "width" : "height") && eq != std::string::npos) {
        // A size outside 0 to 409 fails with the range message. A non-number has already failed
        // inside Number, and the error_ check keeps that message.
        if (!Number(line, key, value, size) || size < 0 || size > 409) {
          if (error_.empty()) Fail(line, key + " must lie between 0 and 409");
          return false;
        }
        // The value is applied to every column or row of the range. For example, B:D width=12 sets
        // three columns.
        for (int32_t k = isColumn ? a.colFirst : a.rowFirst; k <= (isColumn ? a.colLast : a.rowLast); ++k)
          isColumn ? sheet_->SetColumnWidth(k, size) : sheet_->SetRowHeight(k, size);
      } else if (key == "level" && eq != std::string::npos) {
        if (!Int(line, key, value, 1, 8, level)) return false;
        for (int32_t k = isColumn ? a.colFirst : a.rowFirst; k <= (isColumn ? a.colLast : a.rowLast); ++k)
          isColumn ? sheet_->SetColumnLevel(k, level) : sheet_->SetRowLevel(k, level);
      } else {
        Fail(line, "unknown " + keyword + " attribute \"" + words[i] + "\"");
        return false;
      }
    }
    return true;
  }
  // The standard sizes take any number, with no range check.
  if (keyword == "standard-width" || keyword == "standard-height") {
    double size;
    if (words.size() != 2) {
      Fail(line, "\"" + keyword + "\" takes one number");
      return false;
    }
    if (!Number(line, keyword, words[1], size)) return false;
    (keyword == "standard-width" ? sheet_->standardWidth : sheet_->standardHeight) = size;
    return true;
  }
  if (keyword == "merge") {
    std::vector<Area> areas;
    if (words.size() != 2 || !AreasWord(line, words[1], areas) || areas.size() != 1) {
      if (error_.empty()) Fail(line, "\"merge\" takes one range");
      return false;
    }
    // Merges are refused when the host's version is below 8.
    if (host_.version() < 8) {
      Fail(line, "merged cells need Excel 8");
      return false;
    }
    // A merge may not overlap any merge read before it on the same sheet.
    for (const Area& m : sheet_->merged())
      if (m.Intersects(areas[0])) {
        Fail(line, "merged ranges overlap");
        return false;
      }
    sheet_->merged().push_back(areas[0]);
    return true;
  }
  if (keyword == "selection") {
    // The object form takes exactly one quoted name. Any other line must be ranges followed by
    // active=cell.
    if (words.size() == 3 && words[1] == "object") {
      std::string object;
      if (!Text(line, "the object", words[2], object)) return false;
      sheet_->selection.object = object;
      return true;
    }
    std::vector<Area> areas;
    if (words.size() != 3 || !AreasWord(line, words[1], areas) || words[2].rfind("active=", 0) != 0) {
      if (error_.empty()) Fail(line, "\"selection\" takes ranges and active=cell, or object \"name\"");
      return false;
    }
    int32_t row, col;
    if (!CellWord(line, words[2].substr(7), row, col)) return false;
    sheet_->selection.areas = areas;
    sheet_->selection.activeRow = row;
    sheet_->selection.activeCol = col;
    return true;
  }
  if (keyword == "object") {
    DrawingObject o;
    if (words.size() != 5 || !Text(line, "the object's name", words[1], o.name) || words[2].rfind("id=", 0) != 0 ||
        words[3].rfind("kind=", 0) != 0 || words[4].rfind("at=", 0) != 0) {
      if (error_.empty()) Fail(line, "\"object\" takes \"name\" id=n kind=\"kind\" at=range");
      return false;
    }
    int id;
    std::vector<Area> at;
    // The id must be a whole number from 0 to 0x7FFFFFFF, and at= must give one range.
    if (!Int(line, "id", words[2].substr(3), 0, 0x7FFFFFFF, id) || !Text(line, "kind", words[3].substr(5), o.kind) ||
        !AreasWord(line, words[4].substr(3), at) || at.size() != 1)
      return false;
    o.id = uint32_t(id);
    o.at = at[0];
    sheet_->objects.push_back(o);
    return true;
  }
  if (keyword == "page-setup") {
    for (size_t i = 1; i < words.size(); ++i) {
      size_t eq = words[i].find('=');
      int index;
      Value v;
      // A word without "=", or with a bad position, fails. The message is added only when Int has
      // not already failed.
      if (eq == std::string::npos || !Int(line, "a page setup argument", words[i].substr(0, eq), 1, 30, index))
        return error_.empty() ? (Fail(line, "page-setup takes position=value words"), false) : false;
      if (!ParseValueWord(words[i].substr(eq + 1), v) || v.IsNil()) {
        Fail(line, "\"" + words[i].substr(eq + 1) + "\" is not a value");
        return false;
      }
      // The list grows to the highest position given, and positions start at 1. For example,
      // 3=TRUE on an empty list resizes it to three and sets index 2. The other entries stay nil.
      if (sheet_->pageSetup.size() < size_t(index)) sheet_->pageSetup.resize(size_t(index));
      sheet_->pageSetup[size_t(index - 1)] = v;
    }
    return true;
  }
  Fail(line, "unknown keyword \"" + keyword + "\"");
  return false;
}

// ReadFile reads the whole file in binary mode, so the carriage returns reach Read, which removes
// them itself.
bool ReadFile(const std::string& path, std::string& text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "Cannot find the file \"" + path + "\".";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// BaseName drops only the last extension: Budget.xlt gives Budget. A name whose only dot is its
// first character is kept whole.
std::string BaseName(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

// OpenFile reads, checks and parses the file, then registers the book with the model and applies
// the window settings. After that it runs the queued commits. It returns null with a message on
// failure, and also for a file of sections alone, which yields no workbook.
Workbook* Host::OpenFile(const std::string& path, std::string* error, bool hidden) {
  if (error) error->clear();
  std::string text, reason;
  // The file's bytes pass through TextOfFileBytes before parsing, so every line Read sees is
  // Windows-1252 text.
  if (!ReadFile(path, text, error)) return nullptr;
  if (!TextOfFileBytes(text, reason)) {
    if (error) *error = path + ": not a workbook in simexcel's text format (" + reason + ")";
    return nullptr;
  }
  Reader reader(*this, path);
  if (!reader.Read(text)) {
    if (error) *error = reader.error();
    return nullptr;
  }
  Workbook* opened = nullptr;
  // A file of registered sections alone has no book. It skips straight to the commits, which then
  // receive a null workbook.
  if (std::unique_ptr<Workbook>& book = reader.book()) {
    std::string fileName = FileNameOf(path);
    if (reader.isTemplate) {
      // A template opens as an unsaved copy named after it.
      book->SetName(model_->NextBookName(BaseName(fileName)));
    } else {
      // Open workbooks are matched by file name. The same path returns the open workbook and drops
      // the one just read. A different path with the same file name is refused, because two books
      // may not share a name.
      if (Workbook* open = model_->FindWorkbook(fileName)) {
        if (open->path() == path) {
          // Opening a workbook that is open already brings it to the front.
          if (!hidden) {
            auto windows = open->Windows();
            if (!windows.empty() && !windows.front()->hidden) model_->Activate(windows.front());
          }
          // This return leaves before the queued commits and the active-sheet check.
          return open;
        }
        if (error) *error = "A workbook named \"" + fileName + "\" is already open.";
        return nullptr;
      }
      book->SetName(fileName);
      book->SetPath(path);
    }
    // A book with no sheet is refused here, after the name checks.
    if (book->SheetCount() == 0) {
      if (error) *error = path + ": the workbook has no sheet";
      return nullptr;
    }
    // The window line has already checked that its sheet exists, so active is found. Without that
    // line, the first sheet is active.
    Sheet* active = reader.windowSheet.empty() ? book->SheetAt(0) : book->FindSheet(reader.windowSheet);
    opened = model_->AdoptWorkbook(std::move(book), hidden || reader.windowHidden, active);
    Window* window = opened->Windows().front();
    window->SetCustomTitle(reader.windowTitle);
    window->zoom = reader.zoom;
    window->topRow = reader.topRow;
    window->leftCol = reader.leftCol;
    window->view = reader.view;
  }
  // Commits run in the order the section readers queued them, after the book has been adopted.
  for (auto& commit : reader.commits_) commit(*this, opened);
  if (opened) DropLinkFolders(*model_);
  // The active sheet is checked only when no call or add-in is in progress, as the two depth
  // counters record.
  if (callDepth_ == 0 && addinDepth_ == 0) CheckActiveSheet();
  return opened;
}

// SaveWorkbook renames the book to the target's file name, writes its lines, and then writes the
// registered sections. It restores the old name and path if the write fails. The path, dirty flag
// and template flag change only after a write succeeds.
bool Host::SaveWorkbook(Workbook* book, const std::string& path, bool asTemplate, std::string* error) {
  if (!book) return false;
  std::string fileName = FileNameOf(path);
  Workbook* clash = model_->FindWorkbook(fileName);
  // Another open book with the target's file name blocks the save. The book may always be saved
  // under its own name.
  if (clash && clash != book) {
    if (error) *error = "A workbook named \"" + fileName + "\" is already open.";
    return false;
  }
  // Saving under a new name renames the workbook first, so that its own references
  // are written with the name it will have.
  std::string oldName = book->name(), oldPath = book->path();
  book->SetName(fileName);
  FollowWorkbookRename(*model_, *book, oldName);
  Writer w(*this, book);
  w.Line(std::string(asTemplate ? "template " : "workbook ") + Quote(fileName));
  // Book-level names come before the first sheet; a name line after a sheet line
  // belongs to that sheet.
  for (const NameDef& n : book->names()) w.Line(NameLine(*model_, n, book));
  // Sheets are written in the book's order. Each sheet's names follow its sheet line, while the
  // book's names came before the first sheet.
  for (const auto& sheet : book->sheets()) WriteSheet(w, *model_, *sheet);
  auto windows = book->Windows();
  // Only the book's first window is saved. Each attribute is written only when it differs from the
  // default the reader starts with.
  if (!windows.empty()) {
    const Window* win = windows.front();
    std::string line = "window";
    if (win->activeSheet()) line += " sheet=" + Quote(win->activeSheet()->name());
    if (!win->customTitle().empty()) line += " title=" + Quote(win->customTitle());
    if (win->hidden) line += " hidden";
    if (win->zoom != 100) line += " zoom=" + std::to_string(win->zoom);
    if (win->topRow != 1) line += " top=" + std::to_string(win->topRow);
    if (win->leftCol != 1) line += " left=" + std::to_string(win->leftCol);
    const ViewOptions plain;
    if (win->view.pageBreaks != plain.pageBreaks)
      line += std::string(" page-breaks=") + (win->view.pageBreaks ? "1" : "0");
    if (win->view.gridlines != plain.gridlines)
      line += std::string(" gridlines=") + (win->view.gridlines ? "1" : "0");
    if (win->view.headers != plain.headers) line += std::string(" headers=") + (win->view.headers ? "1" : "0");
    if (win->view.outlineSymbols != plain.outlineSymbols)
      line += std::string(" outline=") + (win->view.outlineSymbols ? "1" : "0");
    if (win->view.zeros != plain.zeros) line += std::string(" zeros=") + (win->view.zeros ? "1" : "0");
    w.Line(line);
  }
  // Registered sections follow the workbook, in name order. The reader hands their lines back to
  // the readers registered under the same keywords.
  for (auto& [name, writer] : Writers()) writer(w);
  // On failure, the rename is followed back to the old name, so the references changed for the new
  // name are restored.
  if (!WriteText(path, w.text(), error)) {
    book->SetName(oldName);
    FollowWorkbookRename(*model_, *book, fileName);
    book->SetPath(oldPath);
    return false;
  }
  book->SetPath(path);
  book->dirty = false;
  book->template_ = asTemplate;
  return true;
}

// SaveSectionsFile writes a file of registered sections only, with no workbook line and a null
// workbook in the context. Read accepts such a file because it counts the sections it reads.
bool SaveSectionsFile(Host& host, const std::string& path, std::string* error) {
  Writer w(host, nullptr);
  for (auto& [name, writer] : Writers()) writer(w);
  return WriteText(path, w.text(), error);
}

}  // namespace simexcel
