// Defined names and the hidden "__sm_" names.
//
// The add-in keeps what it knows about a worksheet in sheet-level names of that sheet.
// Its own names follow one scheme, character by character:
//
//   0-4  "__sm_"
//   5    kind letter ('D' dataset, 'V' variable, 'T' test record, 'E' dataset link,
//        'R', 'S', 'M', 'P', 'Q', 'Z' report items)
//   6    form letter: 'R' for the name that holds a reference, 'V' for its value twin
//   7    "_"
//   8..  an identifier in lower-case hexadecimal, optionally followed by "_" + index
//        parts in hexadecimal
//
// Operations that take a hidden name force the 'R' form first, so either may be passed.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "xll/xloper.h"
#include "xll/xlsheet.h"

class XlNameIterator;

constexpr const char* kHiddenNamePrefix = "__sm_";
constexpr int32_t kHiddenKindIndex = 5;
constexpr int32_t kHiddenFormIndex = 6;

// NAMES type: every name, hidden or not.
constexpr int32_t kXlNamesAll = 3;

class XlName {
 public:
  // Sheet id 0 and no name; assigned before use.
  XlName() : m_sheet(0u) {}
  XlName(const XlSheet& sheet, const CStr& name) : m_sheet(sheet), m_name(name) {}
  // The hidden name of a kind and index: "__sm_<kind>R_<index in hex>"; for index -1
  // the prefix "__sm_<kind>R_".
  XlName(const XlSheet& sheet, char kind, int32_t index);
  // The iterator's current name, in the 'R' form.
  explicit XlName(const XlNameIterator& iterator);

  const XlSheet& GetSheet() const { return m_sheet; }
  const CStr& GetName() const { return m_name; }

  // "'[Book]Sheet'!name" (the short sheet name without fullName), quotes in the sheet
  // part doubled. A text Excel cannot take (256 characters or more) throws
  // XlException 57502.
  CStr GetRefText(bool fullName = true) const;
  bool Exists() const;
  CStr GetDefinition() const;
  // EVALUATE of the name; a reference is made an xltypeRef.
  void GetValue(XlOper& out) const;
  bool IsReference() const;
  bool GetReference(XlOper& out) const;
  // DEFINE.NAME as a sheet-level name, inside a window guard on the sheet.
  void Define(const XlOper& refersTo, bool hidden) const;
  void Delete() const;

  // ---- hidden names ----
  // Assigns the name and sets its form letter to 'R'.
  void SetHidden(const XlSheet& sheet, const CStr& name);
  void AppendIndex(int32_t index);
  // A copy of another kind, in the 'R' form.
  void WithKind(XlName& out, char kind) const;
  // A copy in the 'V' form.
  void GetValueTwin(XlName& out) const;
  // A hidden name of the kind that exists in neither form.
  static XlName CreateUnique(const XlSheet& sheet, char kind);
  bool ExistsHidden() const;
  bool HasValueArray() const;
  // The twin's value; true when it is one column of at least minCount rows.
  bool GetValues(XlOper& out, int32_t minCount) const;
  bool GetValueText(CStr& out) const;
  void SetValues(const XlOper& value, bool hidden) const;
  void SetValueText(const CStr& text, bool hidden) const;
  // Deletes the 'R' name, then its twin, when the 'R' name exists.
  void DeleteHidden() const;

 private:
  // The name with one character replaced (nothing when the name is too short).
  CStr WithCharacter(int32_t index, char c) const;
  XlSheet m_sheet;
  CStr m_name;
};

// A new hidden name text "__sm_<kind>R_<id>" with a fresh identifier from the UTC time
// and a counter.
CStr MakeHiddenNameId(char kind);

class XlNameIterator {
 public:
  XlNameIterator() : m_sheet(0u) { m_names.SetNA(); }
  // NAMES(document, type, pattern): the document is the sheet's workbook with
  // workbookLevel, else the sheet; a null pattern is "*".
  XlNameIterator(const XlSheet& sheet, const char* pattern, int32_t nameType, bool workbookLevel);
  XlNameIterator(const XlNameIterator&) = delete;
  XlNameIterator& operator=(const XlNameIterator&) = delete;

  // Starts a new walk, as the constructor does.
  void Start(const XlSheet& sheet, const char* pattern, int32_t nameType, bool workbookLevel);
  int32_t GetCount() const;
  void Reset() { m_index = 0; }
  // Moves to the next name; false when NAMES answered an error or all were visited.
  bool Next();
  const XlName& GetCurrent() const { return m_current; }

 private:
  XlName m_current;
  XlSheet m_sheet;
  XlOper m_names;
  int32_t m_index = 0;
};

// The sheet's hidden names of a kind: "__sm_<kind><form>*", or with an index
// "__sm_<kind><form>_<index>_*"; the form is 'V' with twin, else 'R'.
void FindHiddenNames(XlNameIterator& out, const XlSheet& sheet, char kind, int32_t index, bool twin);
// Deletes what FindHiddenNames finds, the 'V' forms first.
void DeleteHiddenNames(const XlSheet& sheet, char kind, int32_t index);
