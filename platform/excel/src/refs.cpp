/*
 * Converts between sheet areas and their reference text. ColumnLetters, AreaTextA1 and
 * AreaTextR1C1 write A1 and R1C1 forms, and shorten areas that cover whole columns or whole rows
 * to forms like "A:C" or "R1:R3". ReadCellPart and ReadR1C1Part each scan one half of a reference.
 * MatchAreaA1, ParseAreaA1 and ParseAreaR1C1 join two halves into an Area whose first row and
 * column are the smaller ones. NeedsQuotes runs both parsers to decide whether SheetPrefix must
 * quote a sheet text, SplitPrefix undoes that quoting, and ReferenceText joins a prefix with the
 * area texts of a reference Value.
 */
#include "refs.h"

#include <cctype>
#include <cstdlib>

#include "text_util.h"

namespace simexcel {

// Bijective base 26: n is the 1-based column and each step takes (n-1)%26 as the next letter from
// the right. Example: col 27 gives n 28, r 1 "B", n 1, then r 0 "A", so "AB".
std::string ColumnLetters(int32_t col) {
  std::string s;
  int32_t n = col + 1;
  while (n > 0) {
    int32_t r = (n - 1) % 26;
    s.insert(s.begin(), char('A' + r));
    n = (n - 1) / 26;
  }
  return s;
}

// The sheet height comes in as lastRow, while the width is always Model::kLastCol.
static bool IsWholeColumns(const Area& a, int32_t lastRow) { return a.rowFirst == 0 && a.rowLast == lastRow; }
static bool IsWholeRows(const Area& a) { return a.colFirst == 0 && a.colLast == Model::kLastCol; }

std::string AreaTextA1(const Area& a, int32_t lastRow, const AbsFlags& abs) {
  auto col = [](int32_t c, bool dollar) { return (dollar ? "$" : "") + ColumnLetters(c); };
  auto row = [](int32_t r, bool dollar) { return (dollar ? "$" : "") + std::to_string(r + 1); };
  // An area that is both whole columns and whole rows, the whole sheet, falls through to the
  // corner-to-corner cell form.
  if (IsWholeColumns(a, lastRow) && !IsWholeRows(a))
    return col(a.colFirst, abs.col1) + ":" + col(a.colLast, abs.col2);
  if (IsWholeRows(a) && !IsWholeColumns(a, lastRow))
    return row(a.rowFirst, abs.row1) + ":" + row(a.rowLast, abs.row2);
  std::string s = col(a.colFirst, abs.col1) + row(a.rowFirst, abs.row1);
  // A one-cell area prints without ":"; any larger area gets its second corner.
  if (a.rowFirst != a.rowLast || a.colFirst != a.colLast)
    s += ":" + col(a.colLast, abs.col2) + row(a.rowLast, abs.row2);
  return s;
}

std::string AreaTextR1C1(const Area& a, int32_t lastRow) {
  auto r = [](int32_t x) { return "R" + std::to_string(x + 1); };
  auto c = [](int32_t x) { return "C" + std::to_string(x + 1); };
  // Unlike the A1 form, which always writes "C:C", a single whole column prints as "C3" alone and
  // a single whole row as "R3".
  if (IsWholeColumns(a, lastRow) && !IsWholeRows(a))
    return a.colFirst == a.colLast ? c(a.colFirst) : c(a.colFirst) + ":" + c(a.colLast);
  if (IsWholeRows(a) && !IsWholeColumns(a, lastRow))
    return a.rowFirst == a.rowLast ? r(a.rowFirst) : r(a.rowFirst) + ":" + r(a.rowLast);
  std::string s = r(a.rowFirst) + c(a.colFirst);
  if (a.rowFirst != a.rowLast || a.colFirst != a.colLast) s += ":" + r(a.rowLast) + c(a.colLast);
  return s;
}

namespace {

// Bytes 0x80 and above count as name characters, so non-ASCII text is never taken as the end of a
// name.
bool IsNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || c == '?' || u >= 0x80;
}

// One A1 cell part: optional $, letters, optional $, digits. Either part may be absent
// when `allow` says so (whole columns or rows). Answers the length read.
struct CellPart {
  bool hasCol = false, hasRow = false, absCol = false, absRow = false;
  int32_t col = 0, row = 0;
};

size_t ReadCellPart(std::string_view s, int32_t lastRow, CellPart& p) {
  size_t i = 0;
  size_t start = i;
  bool dollar = i < s.size() && s[i] == '$';
  if (dollar) ++i;
  size_t letters = 0;
  int32_t col = 0;
  // A third letter is still read so that the check below rejects "ABC1", instead of matching "AB"
  // and leaving "C1".
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) && letters < 3) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    ++i;
    ++letters;
  }
  if (letters > 0) {
    // Example: "AB" accumulates 1*26+2 = 28, which is column 27.
    if (letters > 2 || col - 1 > Model::kLastCol) return 0;
    p.hasCol = true;
    p.absCol = dollar;
    p.col = col - 1;
    // A '$' after the letters belongs to the row part.
    dollar = i < s.size() && s[i] == '$';
    if (dollar) ++i;
  } else if (dollar) {
    // "$1" form: the '$' belongs to the row.
  }
  size_t digits = 0;
  int64_t row = 0;
  // At most 8 digits are read, which keeps the int64 row far from overflow; the row must lie in
  // 1..lastRow+1.
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 8) {
    row = row * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  if (digits > 0) {
    if (row < 1 || row - 1 > lastRow) return 0;
    p.hasRow = true;
    p.absRow = dollar;
    p.row = int32_t(row - 1);
  } else if (dollar && letters > 0) {
    // "$A$" is nothing.
    return 0;
  }
  // Covers a lone "$" and text that starts with neither a letter nor a digit.
  if (!p.hasCol && !p.hasRow) return 0;
  return i - start;
}

}  // namespace

// When the half after ':' is unreadable or has other parts (e.g. "A1:B"), the colon is not
// consumed and the match is just the first half, so "A1:B" matches 2 characters.
size_t MatchAreaA1(std::string_view text, int32_t lastRow, Area& out, AbsFlags* abs) {
  CellPart a;
  size_t n = ReadCellPart(text, lastRow, a);
  if (n == 0) return 0;
  size_t end = n;
  CellPart b = a;
  bool range = false;
  if (end < text.size() && text[end] == ':') {
    CellPart second;
    size_t m = ReadCellPart(text.substr(end + 1), lastRow, second);
    if (m > 0 && second.hasCol == a.hasCol && second.hasRow == a.hasRow) {
      b = second;
      end += 1 + m;
      range = true;
    }
  }
  // A lone column ("A") or row ("1") is no reference; a cell needs both parts.
  if (!range && !(a.hasCol && a.hasRow)) return 0;
  // A following name character, '(' or '!' shows a name, function call or sheet prefix: "A1B" and
  // "B2(" give 0.
  if (end < text.size() && (IsNameChar(text[end]) || text[end] == '(' || text[end] == '!')) return 0;
  Area r;
  if (a.hasCol && a.hasRow) {
    // Corners are sorted, so "B2:A1" gives rows 0..1 and columns 0..1.
    r = Area{std::min(a.row, b.row), std::max(a.row, b.row), std::min(a.col, b.col), std::max(a.col, b.col)};
  } else if (a.hasCol) {
    r = Area{0, lastRow, std::min(a.col, b.col), std::max(a.col, b.col)};
  } else {
    r = Area{std::min(a.row, b.row), std::max(a.row, b.row), 0, Model::kLastCol};
  }
  out = r;
  // The '$' flags keep the written order of the halves, not the sorted one.
  if (abs) *abs = AbsFlags{a.absCol, a.absRow, b.absCol, b.absRow};
  return end;
}

// The match must cover the whole text: "A1:B" matches 2 of 4 characters, so it fails.
bool ParseAreaA1(std::string_view text, int32_t lastRow, Area& out, AbsFlags* abs) {
  return !text.empty() && MatchAreaA1(text, lastRow, out, abs) == text.size();
}

namespace {

// "R", "R3", "R[-2]" (and "C..." likewise); answers the length read, 0 when none.
size_t ReadR1C1Part(std::string_view s, char letter, int32_t base, int32_t limit, bool& present, int32_t& value) {
  present = false;
  // The letter is compared after toupper, so "r3c2" is accepted.
  if (s.empty() || std::toupper(static_cast<unsigned char>(s[0])) != letter) return 0;
  size_t i = 1;
  int64_t v = base;
  // Bracket form: an offset from the base. strtol must use up the whole inner text, so "R[]" and
  // "R[1x]" fail. Example: base 5 with "R[-2]" gives 3.
  if (i < s.size() && s[i] == '[') {
    size_t close = s.find(']', i);
    if (close == std::string_view::npos) return 0;
    std::string inner(s.substr(i + 1, close - i - 1));
    if (inner.empty()) return 0;
    char* end = nullptr;
    long off = std::strtol(inner.c_str(), &end, 10);
    if (*end) return 0;
    v = base + off;
    i = close + 1;
  } else {
    size_t digits = 0;
    int64_t n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 8) {
      n = n * 10 + (s[i] - '0');
      ++i;
      ++digits;
    }
    // Absolute numbers are 1-based and "R0" is rejected. With no digits v stays at base, so "R"
    // alone means the base row.
    if (digits > 0) {
      if (n < 1) return 0;
      v = n - 1;
    }
  }
  // The range check applies to the final value, so an offset that leaves the sheet fails.
  if (v < 0 || v > limit) return 0;
  present = true;
  value = int32_t(v);
  return i;
}

bool ReadR1C1Cell(std::string_view s, int32_t lastRow, int32_t baseRow, int32_t baseCol, bool& hasRow, int32_t& row,
                  bool& hasCol, int32_t& col, size_t& used) {
  size_t i = ReadR1C1Part(s, 'R', baseRow, lastRow, hasRow, row);
  // The C part is read from where the R part ended; "C3" alone gives i = 0 and only a column.
  size_t j = ReadR1C1Part(s.substr(i), 'C', baseCol, Model::kLastCol, hasCol, col);
  used = i + j;
  return hasRow || hasCol;
}

}  // namespace

bool ParseAreaR1C1(std::string_view text, int32_t lastRow, int32_t baseRow, int32_t baseCol, Area& out) {
  bool hr1, hc1, hr2, hc2;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  size_t used;
  if (!ReadR1C1Cell(text, lastRow, baseRow, baseCol, hr1, r1, hc1, c1, used)) return false;
  std::string_view rest = text.substr(used);
  // A lone cell copies its first half into the second, giving a one-cell area.
  hr2 = hr1;
  hc2 = hc1;
  r2 = r1;
  c2 = c1;
  if (!rest.empty()) {
    if (rest[0] != ':') return false;
    size_t used2;
    if (!ReadR1C1Cell(rest.substr(1), lastRow, baseRow, baseCol, hr2, r2, hc2, c2, used2)) return false;
    // The second half must end the text exactly and have the same parts as the first.
    if (used2 + 1 != rest.size() || hr2 != hr1 || hc2 != hc1) return false;
  }
  // Only R parts give whole rows and only C parts give whole columns.
  if (hr1 && hc1)
    out = Area{std::min(r1, r2), std::max(r1, r2), std::min(c1, c2), std::max(c1, c2)};
  else if (hr1)
    out = Area{std::min(r1, r2), std::max(r1, r2), 0, Model::kLastCol};
  else
    out = Area{0, lastRow, std::min(c1, c2), std::max(c1, c2)};
  return true;
}

bool NeedsQuotes(std::string_view prefix) {
  // An empty text is always quoted.
  if (prefix.empty()) return true;
  std::string_view sheet = prefix;
  if (prefix.front() == '[') {
    size_t close = prefix.find(']');
    if (close == std::string_view::npos) return true;
    for (char c : prefix.substr(1, close - 1))
      if (!IsNameChar(c) || c == '?' || c == '\\') return true;
    sheet = prefix.substr(close + 1);
    if (sheet.empty()) return true;
  }
  if (std::isdigit(static_cast<unsigned char>(sheet.front())) || sheet.front() == '.') return true;
  for (char c : sheet)
    if (!IsNameChar(c) || c == '?' || c == '\\') return true;
  // A sheet named like a cell ("A1", "R1C1") would read as a reference.
  Area a;
  // Texts that read as an area are quoted. This includes "R" or "C" alone, which parse as an R1C1
  // row or column, while "AB" alone is no area and stays plain.
  if (ParseAreaA1(sheet, 0xFFFF, a)) return true;
  if (ParseAreaR1C1(sheet, 0xFFFF, 0, 0, a)) return true;
  return false;
}

// The book goes in brackets before the sheet. When quoted, each ' is doubled: sheet "it's" gives
// "'it''s'!".
std::string SheetPrefix(std::string_view book, std::string_view sheet) {
  std::string plain;
  if (!book.empty()) plain = "[" + std::string(book) + "]";
  plain += sheet;
  if (!NeedsQuotes(plain)) return plain + "!";
  std::string quoted = "'";
  for (char c : plain) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'!";
}

bool SplitPrefix(std::string_view prefix, PrefixParts& out) {
  std::string text;
  if (!prefix.empty() && prefix.front() == '\'') {
    // Inside quotes a single ' must be followed by another; "'a'b'" fails.
    if (prefix.size() < 2 || prefix.back() != '\'') return false;
    std::string_view inner = prefix.substr(1, prefix.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == '\'') {
        if (i + 1 >= inner.size() || inner[i + 1] != '\'') return false;
        ++i;
      }
      text += inner[i];
    }
  } else {
    text.assign(prefix);
  }
  // out is reset here, so a failure after this point leaves it empty rather than stale.
  out = PrefixParts();
  size_t open = text.find('[');
  if (open != std::string::npos) {
    size_t close = text.find(']', open);
    if (close == std::string::npos) return false;
    // Text before '[' is kept in front of the book name: "C:\\dir\\[B.xls]S" gives book
    // "C:\\dir\\B.xls" and sheet "S".
    out.book = text.substr(0, open) + text.substr(open + 1, close - open - 1);
    out.sheet = text.substr(close + 1);
  } else {
    out.sheet = text;
  }
  return true;
}

bool ReferenceText(const Model& model, const Value& ref, bool a1, std::string& out) {
  // An SRef is read on the active sheet; other references look up their own sheet id.
  const Sheet* sheet = ref.type() == ValueType::SRef ? model.ActiveSheet() : model.FindSheet(ref.sheetId());
  if (!sheet || !sheet->workbook()) return false;
  std::string prefix = SheetPrefix(sheet->workbook()->name(), sheet->name());
  out.clear();
  if (ref.areas().empty()) {
    // With no areas the answer is the prefix without its trailing '!'.
    out = prefix.substr(0, prefix.size() - 1);
    return true;
  }
  // Each area gets its own prefix: "Sheet1!$A$1,Sheet1!$B$2".
  for (size_t i = 0; i < ref.areas().size(); ++i) {
    if (i) out += ",";
    out += prefix +
           (a1 ? AreaTextA1(ref.areas()[i], model.LastRow()) : AreaTextR1C1(ref.areas()[i], model.LastRow()));
  }
  return true;
}

}  // namespace simexcel
