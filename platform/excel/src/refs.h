// Reference texts: A1 and R1C1 areas, sheet prefixes with their quoting, and the
// texts REFTEXT and GET.NAME give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "simexcel/model.h"

namespace simexcel {

// Column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA", 255 "IV".
std::string ColumnLetters(int32_t col);

// Which parts of an A1 area carry a '$'.
struct AbsFlags {
  bool col1 = true, row1 = true, col2 = true, row2 = true;
};

// "$A$1", "$A$1:$B$2", "$A:$C" for whole columns, "$1:$3" for whole rows.
std::string AreaTextA1(const Area& a, int32_t lastRow, const AbsFlags& abs = AbsFlags());
// "R1C1", "R1C1:R2C2", "C1:C3" for whole columns, "R1:R3" for whole rows.
std::string AreaTextR1C1(const Area& a, int32_t lastRow);

// Reads an A1 area ("A1", "$B$2:C3", "A:C", "1:3"); the whole text must be one area.
bool ParseAreaA1(std::string_view text, int32_t lastRow, Area& out, AbsFlags* abs = nullptr);
// Reads an R1C1 area; relative parts (R[1]C[-1], RC) count from the base cell.
bool ParseAreaR1C1(std::string_view text, int32_t lastRow, int32_t baseRow, int32_t baseCol, Area& out);
// The length of the A1 area at the start of the text (0 when none); a following
// letter, digit, '_', '.', '(' or '!' means the text is no area but a name or a prefix.
size_t MatchAreaA1(std::string_view text, int32_t lastRow, Area& out, AbsFlags* abs = nullptr);

// True when a sheet or "[Book]Sheet" text must be quoted in a reference.
bool NeedsQuotes(std::string_view prefix);
// "Sheet!", "'My sheet'!", "[Book.xls]Sheet!", "'[My book.xls]Sheet'!" (quotes doubled).
std::string SheetPrefix(std::string_view book, std::string_view sheet);

// A sheet prefix as written before '!': 'quoted' or plain, with an optional path and
// [book]. The path is kept in front of the book name.
struct PrefixParts {
  std::string book;  // "" when no book was named
  std::string sheet;
};
bool SplitPrefix(std::string_view prefix, PrefixParts& out);

// The text REFTEXT gives for a reference: "[Book]Sheet!$A$1" (quoted when needed), in
// A1 or R1C1 style, areas separated by ','. Answers false for a reference whose sheet
// does not exist.
bool ReferenceText(const Model& model, const Value& ref, bool a1, std::string& out);

}  // namespace simexcel
