// Defined names: their definition texts, their validity, and how a name text with a
// sheet or book prefix is found.
#pragma once

#include <string>
#include <string_view>

#include "simexcel/model.h"

namespace simexcel {

// The definition text GET.NAME answers: "=Data!$A$1:$B$2" (a book in brackets when the
// sheet lies in another book), "={1;2;"a"}", "=12", "="text"", "=TRUE", "=#N/A", the
// formula text, or "=#REF!" for a reference whose cells were deleted.
std::string DefinitionText(const Model& model, const NameDef& name, const Workbook* home);

// A valid name: starts with a letter, '_' or '\', continues with letters, digits,
// '_', '.', '?' or '\', at most 255 characters, and reads as no cell reference.
bool IsValidName(std::string_view name);

// Makes a name definition from a value as DEFINE.NAME receives it (SRef on the given
// sheet). False for a value that cannot be a definition.
bool DefinitionFromValue(const Value& v, const Sheet* current, NameDef& out);

// Finds a name from a name text: "'[Book]Sheet'!name", "Sheet!name", "!name" (the
// active sheet), "Book.xls!name" (book level) or "name" (the active sheet's, then its
// book's). `ownerSheet` is the sheet of a sheet-level name (null for book level) and
// `ownerBook` the book.
NameDef* FindNameText(Model& model, std::string_view text, Sheet** ownerSheet, Workbook** ownerBook);

}  // namespace simexcel
