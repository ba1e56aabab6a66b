// Cell references: XlRect, arithmetic on one six-byte area, and XlRef, the add-in's
// handle of a range of worksheet cells (an XlOper holding an Excel reference).
//
// An XlRef holds one of: an xltypeRef (a sheet id and a list of areas, the form the
// add-in builds), an xltypeSRef (one area on the current sheet, which Excel may answer;
// its sheet id counts as 0), or the error #REF!, the empty reference. Every operation on
// cells is one or a few Excel calls by function number.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "xll/xlcall_layer.h"
#include "xll/xloper.h"

class XlSheet;
struct XlFont;
struct XlBorder;
struct XlPattern;

// The last row index of the running Excel: 0x3FFF before Excel 8, 0xFFFF from Excel 8
// on. Set by the export frame on the first call of any export; 0 until then.
extern uint16_t theLastRow;
constexpr uint16_t kLastRowExcel7 = 0x3FFF;
constexpr uint16_t kLastRowExcel8 = 0xFFFF;
constexpr int32_t kXlLastColumn = 255;

// One area: rows and columns 0-based and inclusive. Rows are kept within 0 and
// theLastRow, columns within 0 and 255.
struct XlRect : XLREF {
  constexpr XlRect() : XLREF{0, 0, 0, 0} {}
  constexpr explicit XlRect(const XLREF& area) : XLREF(area) {}

  // Counts are at least 1; the last row and column are clamped.
  void Set(int32_t firstRow, int32_t firstColumn, int32_t rowCount, int32_t columnCount);
  // The source moved by the offsets and given the counts (0 keeps the source's);
  // every bound clamped to the sheet.
  void SetOffsetSized(const XlRect& source, int32_t rowOffset, int32_t columnOffset, int32_t rowCount,
                      int32_t columnCount);
  // Keeps the top-left corner; 0 keeps that dimension.
  void SetSize(int32_t rowCount, int32_t columnCount);
  // Moves the area; every bound stays within the sheet.
  void Offset(int32_t rows, int32_t columns);
  void OffsetAlong(bool columns, int32_t n) { columns ? Offset(0, n) : Offset(n, 0); }

  int32_t GetFirst(bool columns) const { return columns ? colFirst : rwFirst; }
  int32_t GetLast(bool columns) const { return columns ? colLast : rwLast; }
  void SetFirst(bool columns, int32_t value);
  void SetLast(bool columns, int32_t value);
  int32_t GetRowCount() const { return rwLast - rwFirst + 1; }
  int32_t GetColumnCount() const { return colLast - colFirst + 1; }
  int32_t GetCount(bool columns) const { return columns ? GetColumnCount() : GetRowCount(); }
  int32_t GetCellCount() const { return GetRowCount() * GetColumnCount(); }
  bool operator==(const XlRect& other) const {
    return rwFirst == other.rwFirst && rwLast == other.rwLast && colFirst == other.colFirst &&
           colLast == other.colLast;
  }

  // The common part: the larger first row and column, the smaller last ones; true when
  // it is not empty.
  bool Intersect(const XlRect& other, XlRect& out) const;
};

static_assert(sizeof(XlRect) == sizeof(XLREF), "an XlRect is exactly one XLREF");

class XlRef : public XlOper {
 public:
  // #REF!
  constexpr XlRef() : XlOper(Fixed{}, xltypeErr, xlerrRef) {}
  // One area on a sheet.
  XlRef(const XlRect& area, const XlSheet& sheet);
  // The other's first area moved and sized (XlRect::SetOffsetSized), on its sheet.
  XlRef(const XlRef& other, int32_t rowOffset, int32_t columnOffset, int32_t rowCount, int32_t columnCount);
  // EVALUATE(text); #REF! unless the answer is a reference (or when the text is
  // longer than the 255 characters Excel takes).
  explicit XlRef(const char* text);
  // The text evaluated on the sheet: EVALUATE("'[Book]Sheet'!" + text), quotes in the
  // sheet's name doubled.
  XlRef(const XlSheet& sheet, const char* text);
  // Takes the value over unchanged.
  explicit XlRef(XlOper&& value) : XlOper(std::move(value)) {}
  XlRef(XlRef&&) noexcept = default;
  XlRef& operator=(XlRef&&) noexcept = default;

  // The static #REF! value.
  static XlRef RefError;

  // SELECTION(), made an xltypeRef when it is a reference, else #REF!.
  static void GetSelection(XlRef& out);

  // ---- areas ----
  bool IsRefError() const { return EqualsError(xlerrRef); }
  XlSheet GetSheet() const;
  uint32_t GetSheetId() const;
  int32_t GetAreaCount() const;
  XlRect GetArea(int32_t n) const;
  // An xltypeSRef becomes an xltypeRef (through xlCoerce); others stay as they are.
  void MakeRef();
  // Replaces the areas by this one; the sheet id stays.
  void SetArea(const XlRect& area);
  // Appends the area; a value that is no reference becomes a one-area reference with
  // the sheet id it carried (0 for a value that carries none).
  void AddArea(const XlRect& area);
  // Adds every area of the other reference; an error first takes the other's sheet.
  void AddAreas(const XlRef& other);
  bool Overlaps(const XlRef& other) const;
  void SetSize(int32_t rowCount, int32_t columnCount);
  void Offset(int32_t rows, int32_t columns);
  void OffsetAlong(bool columns, int32_t n);
  int32_t GetCellCount() const;
  // REFTEXT(ref, TRUE): the A1-style text with book and sheet; "" for no reference.
  CStr GetText() const;

  // ---- actions ----
  bool Select() const;
  // SELECT, or FORMULA.GOTO when the range is not on the active sheet. A failure is
  // logged ("XRSELECT: ...") and thrown on.
  void SelectOrGoto() const;
  void InsertCells(int32_t shift) const;  // 1 shift right, 2 shift down
  void DeleteCells(int32_t shift) const;  // 1 shift left, 2 shift up
  // Resizes the first area in place, keeping its last row and column with their
  // content; the first area becomes rows x columns.
  void ResizeCells(int32_t rows, int32_t columns);
  void Copy() const;
  void PasteSpecial(int32_t pasteType) const;
  void GetCurrentRegion(XlRef& out) const;
  void GetAsSelection(XlRef& out) const;
  void UnMerge() const;

  // ---- values ----
  int32_t Count() const;
  int32_t CountA() const;
  void GetValues(XlOper& out) const;
  void GetValue(XlOper& out) const;
  void SetValue(const XlOper& value) const;
  void ClearValues() const;
  void SetFormula(const char* text) const;
  bool HasFormula() const;
  // The first cell's text as shown; an error cell shows its error ("#DIV/0!").
  CStr GetDisplayText() const;
  // Whether the first cell lies in a merged area (Excel 8; always false before).
  bool IsMerged() const;
  int32_t GetOutlineLevel(bool columns) const;
  bool IsHidden(bool columns) const;
  double GetRowHeight() const;
  double GetColumnWidth() const;

  // ---- formats (the setters select the range first) ----
  int32_t GetAlignment() const;
  void SetAlignment(int32_t value) const;
  CStr GetNumberFormat() const;
  void SetNumberFormat(const char* text) const;
  void GetFont(XlFont& out) const;
  void SetFont(const XlFont& font, int32_t mask = 0, int32_t firstChar = 0, int32_t charCount = 0) const;
  XlBorder GetBorderSide(int32_t side) const;
  XlBorder GetBorder(bool columns) const;
  void SetBorder(int32_t sideMask, const XlBorder& border) const;
  void GetPattern(XlPattern& out) const;
  void SetPattern(const XlPattern& pattern) const;

 private:
  const XLREF* Areas() const;
  XLREF* Areas();
  void SetAreas(uint32_t sheetId, const XLREF* areas, int32_t count);
  // Applies an XlRect operation to every area.
  template <typename Change>
  void ChangeAreas(Change change);
  // A reference of the area on this reference's sheet (an xltypeSRef for an xltypeSRef).
  XlRef OnSameSheet(const XlRect& area) const;
  // The sheet a window guard activates: the active sheet for an xltypeSRef.
  XlSheet GuardSheet() const;
};

// A value made an xltypeRef when it is an xltypeSRef.
void XlMakeRef(XlOper& value);

// A full copy of a reference (every area, in storage of its own).
XlRef Copy(const XlRef& ref);

// An Excel call whose answer is a reference: a text answer is turned into one with
// TEXTREF(text); any other answer is taken over unchanged.
namespace xlcall_detail {
void AnswerRef(XlOper& answer, XlRef& out);
}
template <typename... Args>
XlRef XlCallRef(int function, const Args&... args) {
  XlOper answer = XlCallOper(function, args...);
  XlRef out;
  xlcall_detail::AnswerRef(answer, out);
  return out;
}

// The text Excel shows for an error value ("#DIV/0!", "#N/A").
const char* XlErrorText(WORD code);

// Splits an external reference text (an optional '=', a book in brackets, a sheet, '!',
// the reference). True when a bracketed book was present. A quoted sheet part loses its
// quotes. Without '!' every output is empty and the answer is false.
bool XlSplitRefText(const char* text, CStr& book, CStr& sheet, CStr& reference);

// The text with every quote doubled, for a sheet name between quotes.
CStr XlQuoteSheetName(const char* name);
