// Cell references: area arithmetic, XlRef's areas, actions and values, reference texts.
#include "xll/xlref.h"

#include <cstring>
#include <vector>

#include "foundation/dynarray.h"
#include "foundation/logfile.h"
#include "foundation/stdexception.h"
#include "xll/xlservices.h"
#include "xll/xlsheet.h"

// ClampRow uses this as its upper bound, so while it is still 0 every row any XlRect operation
// sets is clamped to row 0.
uint16_t theLastRow = 0;
// The default constructor is constexpr and yields #REF!, so constinit makes this value ready
// before any dynamic initializer can read it.
constinit XlRef XlRef::RefError;

namespace {

// The bound is read on each call rather than cached, so a later change of theLastRow applies to
// every later clamp.
int32_t ClampRow(int32_t row) { return Clamp(row, 0, static_cast<int32_t>(theLastRow)); }
int32_t ClampColumn(int32_t column) { return Clamp(column, 0, kXlLastColumn); }

}  // namespace

// ---- XlRect ------------------------------------------------------------------------------

void XlRect::Set(int32_t firstRow, int32_t firstColumn, int32_t rowCount, int32_t columnCount) {
  // Counts below 1 become 1, so Set(5, 2, 0, 0) gives the single cell at row 5, column 2. Each
  // bound is clamped before the narrowing cast, so the WORD and BYTE fields never wrap. A start at
  // the last row with 3 rows still yields one row.
  if (rowCount < 1) rowCount = 1;
  if (columnCount < 1) columnCount = 1;
  rwFirst = static_cast<WORD>(ClampRow(firstRow));
  rwLast = static_cast<WORD>(ClampRow(firstRow + rowCount - 1));
  colFirst = static_cast<BYTE>(ClampColumn(firstColumn));
  colLast = static_cast<BYTE>(ClampColumn(firstColumn + columnCount - 1));
}

void XlRect::SetOffsetSized(const XlRect& source, int32_t rowOffset, int32_t columnOffset, int32_t rowCount,
                            int32_t columnCount) {
  // Example: for a source of rows 1..2 and columns 1..2, offsets (1, 0) and counts (0, 3) give
  // rows 2..3 and columns 1..3, because the 0 keeps the source's row count.
  const int32_t rows = rowCount ? rowCount : source.GetRowCount();
  const int32_t columns = columnCount ? columnCount : source.GetColumnCount();
  // The sum is formed in int32_t before clamping, so a negative offset clamps to 0 instead of
  // wrapping the unsigned field.
  const int32_t firstRow = source.rwFirst + rowOffset;
  const int32_t firstColumn = source.colFirst + columnOffset;
  rwFirst = static_cast<WORD>(ClampRow(firstRow));
  rwLast = static_cast<WORD>(ClampRow(firstRow + rows - 1));
  colFirst = static_cast<BYTE>(ClampColumn(firstColumn));
  colLast = static_cast<BYTE>(ClampColumn(firstColumn + columns - 1));
}

void XlRect::SetSize(int32_t rowCount, int32_t columnCount) {
  // A count of 0 or less leaves that last bound as it is; the first row and column never move.
  if (rowCount > 0) rwLast = static_cast<WORD>(ClampRow(rwFirst + rowCount - 1));
  if (columnCount > 0) colLast = static_cast<BYTE>(ClampColumn(colFirst + columnCount - 1));
}

// Each bound is clamped on its own, so an area pushed past an edge shrinks. Rows 10..12 moved by
// -11 become rows 0..1.
void XlRect::Offset(int32_t rows, int32_t columns) {
  rwFirst = static_cast<WORD>(ClampRow(rwFirst + rows));
  rwLast = static_cast<WORD>(ClampRow(rwLast + rows));
  colFirst = static_cast<BYTE>(ClampColumn(colFirst + columns));
  colLast = static_cast<BYTE>(ClampColumn(colLast + columns));
}

void XlRect::SetFirst(bool columns, int32_t value) {
  if (columns)
    colFirst = static_cast<BYTE>(ClampColumn(value));
  else
    rwFirst = static_cast<WORD>(ClampRow(value));
}

void XlRect::SetLast(bool columns, int32_t value) {
  if (columns)
    colLast = static_cast<BYTE>(ClampColumn(value));
  else
    rwLast = static_cast<WORD>(ClampRow(value));
}

// out is written even when the areas miss. Rows 1..3 against rows 5..7 give first 5 and last 3,
// and the answer is false.
bool XlRect::Intersect(const XlRect& other, XlRect& out) const {
  out.rwFirst = rwFirst > other.rwFirst ? rwFirst : other.rwFirst;
  out.colFirst = colFirst > other.colFirst ? colFirst : other.colFirst;
  out.rwLast = rwLast < other.rwLast ? rwLast : other.rwLast;
  out.colLast = colLast < other.colLast ? colLast : other.colLast;
  return out.rwFirst <= out.rwLast && out.colFirst <= out.colLast;
}

// ---- XlRef: construction and areas ---------------------------------------------------------

XlRef::XlRef(const XlRect& area, const XlSheet& sheet) : XlRef() { SetAreas(sheet.GetId(), &area, 1); }

// A source that is no reference leaves this value #REF!. Only the source's first area is used;
// OnSameSheet keeps the xltypeSRef form.
XlRef::XlRef(const XlRef& other, int32_t rowOffset, int32_t columnOffset, int32_t rowCount, int32_t columnCount)
    : XlRef() {
  if (!other.IsReference()) return;
  XlRect area;
  area.SetOffsetSized(other.GetArea(0), rowOffset, columnOffset, rowCount, columnCount);
  *this = other.OnSameSheet(area);
}

// CopyFrom without take-over copies a reference into a new block of the add-in, so the result's
// area list does not share the source's storage.
XlRef Copy(const XlRef& ref) {
  XlRef out;
  out.CopyFrom(ref);
  return out;
}

namespace {

// EVALUATE of a reference text. A text longer than Excel takes would be cut and could
// name another range: it names none.
void EvaluateReference(const CStr& text, XlOper& out) {
  if (text.GetLength() > kXlMaxString) return;
  // An answer that is no reference is dropped, and out keeps what it held; for the constructors
  // that is #REF!.
  XlOper answer = XlCallOper(xlfEvaluate, XlOper(text));
  if (answer.IsReference()) out = std::move(answer);
}

}  // namespace

// A null text is evaluated as the empty text.
XlRef::XlRef(const char* text) : XlRef() { EvaluateReference(CStr(text ? text : ""), *this); }

XlRef::XlRef(const XlSheet& sheet, const char* text) : XlRef() {
  EvaluateReference("'" + XlQuoteSheetName(sheet.GetFullName()) + "'!" + (text ? text : ""), *this);
}

void XlRef::GetSelection(XlRef& out) {
  // SELECTION may answer an xltypeSRef; MakeRef turns it into an xltypeRef so the result carries a
  // sheet id.
  XlOper selection = XlCallOper(xlfSelection);
  if (selection.IsReference()) {
    out = XlRef(std::move(selection));
    out.MakeRef();
  } else {
    out = XlRef();
  }
}

void XlMakeRef(XlOper& value) {
  // The coercion writes back into the same value with take-over, as Coerce allows.
  if (value.GetType() == xltypeSRef) value.Coerce(value, xltypeRef, true);
}

void XlRef::MakeRef() { XlMakeRef(*this); }

uint32_t XlRef::GetSheetId() const { return GetType() == xltypeRef ? val.mref.idSheet : 0; }

XlSheet XlRef::GetSheet() const { return XlSheet(GetSheetId()); }

XlSheet XlRef::GuardSheet() const { return GetType() == xltypeSRef ? XlSheet() : GetSheet(); }

// The answer is nullptr for errors and for a reference without a block. GetAreaCount is 0 in those
// cases, so loops bounded by it never dereference the pointer.
const XLREF* XlRef::Areas() const {
  if (GetType() == xltypeSRef) return &val.sref.ref;
  if (GetType() == xltypeRef && val.mref.lpmref) return val.mref.lpmref->reftbl;
  return nullptr;
}

XLREF* XlRef::Areas() { return const_cast<XLREF*>(static_cast<const XlRef*>(this)->Areas()); }

int32_t XlRef::GetAreaCount() const {
  if (GetType() == xltypeSRef) return 1;
  if (GetType() == xltypeRef && val.mref.lpmref) return val.mref.lpmref->count;
  return 0;
}

XlRect XlRef::GetArea(int32_t n) const {
  // An index out of range yields the default XlRect, the single cell at row 0, column 0, not an
  // error.
  if (n < 0 || n >= GetAreaCount()) return XlRect();
  return XlRect(Areas()[n]);
}

void XlRef::SetAreas(uint32_t sheetId, const XLREF* areas, int32_t count) {
  // The new block first: the areas may be this value's own.
  XLMREF* block = xloper_detail::NewAreaBlock(count);
  // A count of 0 leaves an empty block; AddAreas relies on this to start an area list that carries
  // only a sheet id.
  if (count > 0) std::memcpy(block->reftbl, areas, sizeof(XLREF) * static_cast<size_t>(count));
  Free();
  val.mref.lpmref = block;
  val.mref.idSheet = sheetId;
  // xlbitDLLFree marks the block as the add-in's, so Free releases it later.
  xltype = xltypeRef | xlbitDLLFree;
}

// For #REF! the else branch runs with sheet id 0.
XlRef XlRef::OnSameSheet(const XlRect& area) const {
  XlRef ref;
  if (GetType() == xltypeSRef) {
    ref.val.sref.count = 1;
    ref.val.sref.ref = area;
    ref.xltype = xltypeSRef;
  } else {
    ref.SetAreas(GetSheetId(), &area, 1);
  }
  return ref;
}

// An xltypeSRef is overwritten in place. Any other value gets a new one-area block, which drops
// its other areas and gives an error value sheet id 0.
void XlRef::SetArea(const XlRect& area) {
  if (GetType() == xltypeSRef) {
    val.sref.ref = area;
    return;
  }
  SetAreas(GetSheetId(), &area, 1);
}

void XlRef::AddArea(const XlRect& area) {
  if (GetType() == xltypeSRef) MakeRef();
  if (GetType() != xltypeRef) {
    SetAreas(0, &area, 1);
    return;
  }
  const int32_t count = GetAreaCount();
  // The count has to fit the block's 16-bit count, so 0xFFFF areas is the most allowed, and adding
  // one more throws.
  if (count >= 0xFFFF) ThrowMemoryException();
  // Every append copies the whole list into a new block, so n appends cost time quadratic in n.
  std::vector<XLREF> areas(static_cast<size_t>(count) + 1);
  if (count > 0) std::memcpy(areas.data(), Areas(), sizeof(XLREF) * static_cast<size_t>(count));
  areas[static_cast<size_t>(count)] = area;
  SetAreas(GetSheetId(), areas.data(), count + 1);
}

void XlRef::AddAreas(const XlRef& other) {
  if (!other.IsReference()) return;
  // An error starts as an empty list on the other's sheet. A reference on another sheet keeps its
  // own sheet id and gets the areas appended under it.
  if (!IsReference()) SetAreas(other.GetSheetId(), nullptr, 0);
  for (int32_t i = 0; i < other.GetAreaCount(); ++i) AddArea(other.GetArea(i));
}

bool XlRef::Overlaps(const XlRef& other) const {
  // An xltypeSRef carries sheet id 0, so it can only overlap another reference whose sheet id is
  // also 0.
  if (!IsReference() || !other.IsReference() || GetSheetId() != other.GetSheetId()) return false;
  XlRect common;
  for (int32_t i = 0; i < GetAreaCount(); ++i)
    for (int32_t j = 0; j < other.GetAreaCount(); ++j)
      if (GetArea(i).Intersect(other.GetArea(j), common)) return true;
  return false;
}

template <typename Change>
void XlRef::ChangeAreas(Change change) {
  // The areas are changed in place in the existing block; a value that is no reference has 0
  // areas, so nothing happens.
  XLREF* areas = Areas();
  for (int32_t i = 0; i < GetAreaCount(); ++i) {
    XlRect area(areas[i]);
    change(area);
    areas[i] = area;
  }
}

void XlRef::SetSize(int32_t rowCount, int32_t columnCount) {
  ChangeAreas([=](XlRect& area) { area.SetSize(rowCount, columnCount); });
}

void XlRef::Offset(int32_t rows, int32_t columns) {
  ChangeAreas([=](XlRect& area) { area.Offset(rows, columns); });
}

void XlRef::OffsetAlong(bool columns, int32_t n) { columns ? Offset(0, n) : Offset(n, 0); }

int32_t XlRef::GetCellCount() const {
  // Cells shared by overlapping areas are counted once for each area.
  int32_t cells = 0;
  for (int32_t i = 0; i < GetAreaCount(); ++i) cells += GetArea(i).GetCellCount();
  return cells;
}

CStr XlRef::GetText() const {
  if (!IsReference()) return CStr();
  return XlCallString(xlfReftext, *this, XlOper::True);
}

// ---- XlRef: actions -------------------------------------------------------------------------

bool XlRef::Select() const { return XlCallBool(xlcSelect, *this); }

void XlRef::SelectOrGoto() const {
  try {
    // SELECT answering an error is taken to mean that the range is not on the active sheet, and
    // FORMULA.GOTO is tried instead.
    XlOper answer = XlCallOper(xlcSelect, *this);
    if (answer.IsError()) XlCall(xlcFormulaGoto, *this);
  } catch (XlException*) {
    // The line must not cost the first exception: each part falls back on its own.
    CStr sheet = "?";
    CStr range = "?";
    try {
      // Each lookup may throw on its own; its "?" then stays in the log line.
      sheet = XlSheet().GetFullName();
    } catch (CException* second) {
      second->Delete();
    }
    try {
      range = GetText();
    } catch (CException* second) {
      second->Delete();
    }
    try {
      theLog.Write(CStr::Format("XRSELECT: active sheet=%s, select=%s", sheet.c_str(), range.c_str()));
    } catch (CException* second) {
      second->Delete();
    }
    // Rethrows the first exception object unchanged, after any second ones were deleted.
    throw;
  }
}

void XlRef::InsertCells(int32_t shift) const {
  // The insert acts on the current selection, so the range must be selected first; Select's answer
  // is not checked.
  Select();
  XlCall(xlcInsert, XlOper::FromNumber(shift));
}

void XlRef::DeleteCells(int32_t shift) const {
  Select();
  XlCall(xlcEditDelete, XlOper::FromNumber(shift));
}

void XlRef::ResizeCells(int32_t rows, int32_t columns) {
  if (!IsReference() || rows < 1 || columns < 1) return;
  XlRect area = GetArea(0);
  XlRect cells;
  const int32_t rowDifference = rows - area.GetRowCount();
  if (rowDifference > 0) {
    cells.Set(area.rwLast, area.colFirst, rowDifference, area.GetColumnCount());
    OnSameSheet(cells).InsertCells(2);
  } else if (rowDifference < 0) {
    cells.Set(area.rwLast + rowDifference, area.colFirst, -rowDifference, area.GetColumnCount());
    OnSameSheet(cells).DeleteCells(2);
  }
  // The row count is fixed before the column step, so the column inserts and deletes span the new
  // rows.
  area.SetLast(false, area.rwFirst + rows - 1);
  const int32_t columnDifference = columns - area.GetColumnCount();
  if (columnDifference > 0) {
    cells.Set(area.rwFirst, area.colLast, area.GetRowCount(), columnDifference);
    OnSameSheet(cells).InsertCells(1);
  } else if (columnDifference < 0) {
    cells.Set(area.rwFirst, area.colLast + columnDifference, area.GetRowCount(), -columnDifference);
    OnSameSheet(cells).DeleteCells(1);
  }
  area.SetLast(true, area.colFirst + columns - 1);
  // Only the first area is written back; the check at the top ensures Areas() is not null here.
  Areas()[0] = area;
}

void XlRef::Copy() const {
  // Copying acts on the selection, so the range is selected while the guard has its sheet active.
  XlWindowGuard guard(GuardSheet(), true);
  SelectOrGoto();
  XlCall(xlcCopy);
}

void XlRef::PasteSpecial(int32_t pasteType) const {
  XlWindowGuard guard(GuardSheet(), true);
  SelectOrGoto();
  XlCall(xlcPasteSpecial, XlOper::FromNumber(pasteType));
}

void XlRef::GetCurrentRegion(XlRef& out) const {
  XlWindowGuard guard(GuardSheet(), true);
  Select();
  // The selection that SELECT.SPECIAL leaves is read back as the answer.
  XlCall(xlcSelectSpecial, XlOper::FromNumber(5));
  GetSelection(out);
}

void XlRef::GetAsSelection(XlRef& out) const {
  XlWindowGuard guard(GuardSheet(), true);
  Select();
  GetSelection(out);
}

void XlRef::UnMerge() const {
  // The service acts on the active cell, so the range is selected before the link is checked.
  Select();
  XlServices* services = GetXlServices();
  if (!services || !services->HasAutomationLink()) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
  services->UnMergeActiveCell();
}

// ---- XlRef: values ---------------------------------------------------------------------------

int32_t XlRef::Count() const { return XlCallInt(xlfCount, *this); }

int32_t XlRef::CountA() const { return XlCallInt(xlfCounta, *this); }

void XlRef::GetValues(XlOper& out) const { out.Coerce(*this, xltypeMulti); }

void XlRef::GetValue(XlOper& out) const {
  out.Coerce(*this, xltypeNum | xltypeStr | xltypeBool | xltypeErr | xltypeNil);
}

void XlRef::SetValue(const XlOper& value) const { XlCall(xlSet, *this, value); }

// xlSet with no value clears the cells.
void XlRef::ClearValues() const { XlCall(xlSet, *this); }

void XlRef::SetFormula(const char* text) const { XlCall(xlcFormula, XlOper(text), *this); }

bool XlRef::HasFormula() const { return XlCallBool(xlfGetCell, XlOper::FromNumber(48), *this); }

// xlerrNA and any code not listed both give "#N/A".
const char* XlErrorText(WORD code) {
  switch (code) {
    case xlerrNull:
      return "#NULL!";
    case xlerrDiv0:
      return "#DIV/0!";
    case xlerrValue:
      return "#VALUE!";
    case xlerrRef:
      return "#REF!";
    case xlerrName:
      return "#NAME?";
    case xlerrNum:
      return "#NUM!";
    default:
      return "#N/A";
  }
}

CStr XlRef::GetDisplayText() const {
  XlOper value = XlCallOper(xlfGetCell, XlOper::FromNumber(5), *this);
  // A string cell's shown text comes from a second GET.CELL call. Numbers and booleans are
  // formatted by TEXT with the range's number format.
  if (value.IsString()) return XlCallString(xlfGetCell, XlOper::FromNumber(53), *this);
  // TEXT answers the error itself, which is no text.
  if (value.IsError()) return XlErrorText(value.val.err);
  return XlCallString(xlfText, value, XlOper(GetNumberFormat()));
}

bool XlRef::IsMerged() const {
  // Versions before 8 answer false without calling Excel.
  if (XlExcelVersion() < 8) return false;
  // The simulated Excel's information type for it (platform/excel/README.md).
  return XlCallBool(xlfGetCell, XlOper::FromNumber(78), *this);
}

int32_t XlRef::GetOutlineLevel(bool columns) const {
  return XlCallInt(xlfGetCell, XlOper::FromNumber(columns ? 29 : 28), *this);
}

// Only a width or height of exactly 0 counts as hidden.
bool XlRef::IsHidden(bool columns) const { return (columns ? GetColumnWidth() : GetRowHeight()) == 0; }

double XlRef::GetRowHeight() const { return XlCallNumber(xlfGetCell, XlOper::FromNumber(17), *this); }

double XlRef::GetColumnWidth() const { return XlCallNumber(xlfGetCell, XlOper::FromNumber(16), *this); }

void xlcall_detail::AnswerRef(XlOper& answer, XlRef& out) {
  // XlCallTo writes the TEXTREF answer into out; any other answer is moved in, so an error answer
  // stays an error.
  if (answer.IsString())
    XlCallTo(xlfTextref, out, answer);
  else
    out = XlRef(std::move(answer));
}

// ---- reference texts ------------------------------------------------------------------------

CStr XlQuoteSheetName(const char* name) {
  // Example: Bob's becomes Bob''s. A null name gives the empty text.
  CStr quoted;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (*p == '\'') quoted += '\'';
    quoted += *p;
  }
  return quoted;
}

// Example: ='[My Book.xls]It''s'!A1 gives book My Book.xls, sheet It's, reference A1 and true.
// Book.xls!Name has no brackets, so the book is Book.xls, the sheet is Book, and the answer is
// false.
bool XlSplitRefText(const char* text, CStr& book, CStr& sheet, CStr& reference) {
  book.Empty();
  sheet.Empty();
  reference.Empty();
  CStr body(text ? text : "");
  if (!body.IsEmpty() && body[0] == '=') body = body.Mid(1);
  const int32_t length = body.GetLength();

  // The sheet part ends at the first '!' outside a quoted name ('' stands for a quote).
  bool quoted = length > 0 && body[0] == '\'';
  int32_t searchFrom = 0;
  if (quoted) {
    int32_t i = 1;
    while (i < length) {
      if (body[i] == '\'') {
        if (i + 1 < length && body[i + 1] == '\'') {
          i += 2;
          continue;
        }
        break;
      }
      ++i;
    }
    // A quoted name that never closes makes the search start at 0, so the first '!' anywhere
    // splits the text.
    searchFrom = i < length ? i : 0;
  }
  const int32_t bang = body.Find('!', searchFrom);
  if (bang < 0) return false;

  // The part before '!' without its quotes.
  CStr head;
  if (quoted) {
    int32_t end = bang;
    // The closing quote is dropped only when it stands right before '!'.
    if (end > 1 && body[end - 1] == '\'') --end;
    for (int32_t i = 1; i < end; ++i) {
      head += body[i];
      if (body[i] == '\'' && i + 1 < end && body[i + 1] == '\'') ++i;
    }
  } else {
    head = body.Left(bang);
  }
  const CStr rest = body.Mid(bang + 1);

  const int32_t open = head.Find('[');
  if (open >= 0) {
    const int32_t close = head.Find(']', open + 1);
    if (close < 0) return false;  // a book part that never ends: nothing usable
    book = head.Mid(open + 1, close - open - 1);
    // A quoted path before the bracket belongs to the book.
    if (quoted && open > 0 && head[open - 1] == '\\') book = head.Left(open) + book;
    sheet = head.Mid(close + 1);
    reference = rest;
    return true;
  }
  book = head;
  const int32_t dot = book.Find('.');
  // The book keeps the whole head, and the sheet is the part before the first dot.
  sheet = dot >= 0 ? book.Left(dot) : book;
  reference = rest;
  return false;
}
