// Sheets, workbooks, windows and the window guard.
#include "xll/xlsheet.h"

#include "foundation/stdexception.h"
#include "xll/xlcall_layer.h"
#include "xll/xlchart.h"
#include "xll/xlstatus.h"

namespace {

// A reference value that carries a sheet id and no areas.
XlOper SheetOnlyRef(uint32_t id) {
  // No areas are attached: callers pass this reference only for its sheet id.
  XlOper ref;
  ref.val.mref.lpmref = nullptr;
  ref.val.mref.idSheet = id;
  ref.xltype = xltypeRef;
  return ref;
}

// Any answer that is not a reference goes to XlCallFailed with the call's function and arguments;
// the id is read only from a reference.
uint32_t SheetIdOf(int function, XlOper& answer, int32_t count, XlOper* args[]) {
  if (answer.GetType() != xltypeRef) XlCallFailed(function, &answer, count, args);
  return answer.val.mref.idSheet;
}

}  // namespace

// ---- XlSheet -------------------------------------------------------------------------------

XlSheet::XlSheet() : XlSheet(CStr()) {}

// An empty name calls xlSheetId with no argument, which answers the active sheet; otherwise the
// name goes in as text, e.g. "[Book1.xls]Sheet1".
XlSheet::XlSheet(const CStr& name) : m_id(0) {
  XlOper answer;
  if (name.IsEmpty()) {
    XlCallv(xlSheetId, &answer, 0, nullptr);
    m_id = SheetIdOf(xlSheetId, answer, 0, nullptr);
  } else {
    XlOper text(name);
    XlOper* args[] = {&text};
    XlCallv(xlSheetId, &answer, 1, args);
    m_id = SheetIdOf(xlSheetId, answer, 1, args);
  }
}

CStr XlSheet::GetFullName() const { return XlCallString(xlSheetNm, SheetOnlyRef(m_id)); }

CStr XlSheet::GetName() const {
  // "[Book1.xls]Sheet1" has ']' at index 10, so the result is "Sheet1"; a name with no ']' is
  // answered whole.
  CStr full = GetFullName();
  int32_t bracket = full.Find(']');
  return bracket >= 0 ? full.Mid(bracket + 1) : full;
}

// GET.DOCUMENT(3) on the full name; GetSheetKind counts only the answer 1 as a worksheet.
int32_t XlSheet::GetType() const { return XlCallInt(xlfGetDocument, XlOper::FromNumber(3), XlOper(GetFullName())); }

CStr XlSheet::GetWorkbookName() const {
  return XlCallString(xlfGetDocument, XlOper::FromNumber(88), XlOper(GetFullName()));
}

int32_t XlSheet::GetPaperSize() const {
  // Only framework exceptions are caught and turned into 0. SetPaperSize treats 0 as nothing to
  // set, so a size read as 0 is never written back.
  try {
    return XlCallInt(xlfGetDocument, XlOper::FromNumber(77), XlOper(GetFullName()));
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
}

void XlSheet::SetPaperSize(int32_t size) const {
  if (size == 0) return;
  // The guard activates the sheet first, because PAGE.SETUP acts on the active sheet. Any failure
  // inside the lambda, the guard's included, is dropped.
  XlIgnoreFailure([this, size] {
    XlWindowGuard guard(*this, false);
    XlOper paper = XlOper::FromNumber(size);
    // The size goes in as PAGE.SETUP's twelfth argument; the first eleven are passed as null.
    XlOper* args[12] = {};
    args[11] = &paper;
    XlCallv(xlcPageSetup, nullptr, 12, args);
  });
}

void XlSheet::SetViewOptions(bool pageBreaks, bool headers, bool gridlines, bool outlineSymbols,
                             bool zeroValues) const {
  XlWindowGuard guard(*this, false);
  XlOper values[5] = {XlOper::FromBool(pageBreaks), XlOper::FromBool(headers), XlOper::FromBool(gridlines),
                      XlOper::FromBool(outlineSymbols), XlOper::FromBool(zeroValues)};
  // Each flag has its own slot among the twelve OPTIONS.VIEW arguments: page breaks 6th, gridlines
  // 8th, headers 10th, outline symbols 11th, zero values 12th. The rest are null.
  XlOper* args[12] = {};
  args[5] = &values[0];
  args[9] = &values[1];
  args[7] = &values[2];
  args[10] = &values[3];
  args[11] = &values[4];
  XlCallv(xlcOptionsView, nullptr, 12, args);
}

void XlSheet::Activate() const {
  // A window with a title of its own ("Unfiled reports") is not found by the book's
  // name; the sheet's full name finds it.
  try {
    XlCall(xlcActivate, XlOper(GetWorkbookName()));
  } catch (XlException* e) {
    e->Delete();
    // Only an XlException leads to the second try. Any other exception, and any failure of the
    // second try, propagates.
    XlCall(xlcActivate, XlOper(GetFullName()));
  }
  // With the window active, the sheet is selected in it by its short name.
  XlCall(xlcWorkbookSelect, XlOper(GetName()));
}

void XlSheet::Rename(const char* newName) const {
  XlWindowGuard guard(*this, false);
  XlCall(xlcWorkbookName, XlOper(GetName()), XlOper(newName));
}

void XlSheet::MoveNextTo(const XlSheet& other, bool after) const {
  XlWindowGuard guard(*this, false);
  // The number GET.DOCUMENT(87) answers for the other sheet, plus one when after is set, is where
  // this sheet moves, by short name, into the other sheet's workbook.
  int32_t position = XlCallInt(xlfGetDocument, XlOper::FromNumber(87), XlOper(other.GetFullName()));
  if (after) ++position;
  XlCall(xlcWorkbookMove, XlOper(GetName()), XlOper(other.GetWorkbookName()), XlOper::FromNumber(position));
}

void XlSheet::MoveToWorkbook(const char* workbookName) const {
  XlWindowGuard guard(*this, false);
  XlCall(xlcWorkbookMove, XlOper(GetName()), XlOper(workbookName));
}

void XlSheet::CopyToWorkbook(const char* workbookName) const {
  XlWindowGuard guard(*this, false);
  XlCall(xlcWorkbookCopy, XlOper(GetName()), XlOper(workbookName));
}

XlSheet XlSheet::Duplicate() const {
  // No guard here: the view stays on whichever sheet is active once WORKBOOK.COPY returns, and
  // that sheet is the one answered.
  Activate();
  XlCall(xlcWorkbookCopy, XlOper(GetName()));
  return XlSheet();
}

void XlSheet::Delete() const {
  XlWindowGuard guard(*this, false);
  XlWorkbook book(GetWorkbookName());
  // Deleting would leave the book with no sheet, so a sole sheet closes its book unsaved instead.
  if (book.GetSheetCount() == 1) {
    book.Close(false);
    return;
  }
  // ERROR(FALSE) runs just before the delete, so WORKBOOK.DELETE goes ahead with Excel's macro
  // error checking off.
  XlCall(xlfError, XlOper::False);
  XlCall(xlcWorkbookDelete, XlOper(GetName()));
}

// ---- XlWorkbook ----------------------------------------------------------------------------

XlWorkbook XlWorkbook::New(int32_t sheetType, const char* windowTitle) {
  // NEW leaves the new book active, which is why GetActive answers it. A null or empty title
  // leaves the window titled as Excel made it.
  XlCall(xlcNew, XlOper::FromNumber(sheetType));
  if (windowTitle && *windowTitle) XlCall(xlfWindowTitle, XlOper(windowTitle));
  return GetActive();
}

XlWorkbook XlWorkbook::Open(const char* path, bool visible, const char* password) {
  // Screen updating is off for the open and the hide, with the current message and ESC setting
  // kept. On return the enclosing scope is applied again.
  XlStatusScope quiet(false);
  XlCall(xlcOpen, XlOper(path), nullptr, nullptr, nullptr, XlOper(password));
  // GET.DOCUMENT(88) without a name asks about the active sheet, which right after OPEN belongs to
  // the opened book.
  XlWorkbook book(XlCallString(xlfGetDocument, XlOper::FromNumber(88)));
  if (!visible) XlCall(xlcHide);
  return book;
}

XlWorkbook XlWorkbook::GetActive() { return XlWorkbook(XlSheet().GetWorkbookName()); }

bool XlWorkbook::IsOpen() const {
  // An error answer counts as not open; every other answer counts as open.
  return !XlCallOper(xlfGetDocument, XlOper::FromNumber(4), XlOper(m_name)).IsError();
}

void XlWorkbook::Close(bool save) const {
  // CLOSE acts on the active window, so the guard brings up the book's first sheet. Its destructor
  // then tries to go back and ignores a failure if that view was in the closed book.
  XlWindowGuard guard(GetSheet(1), false);
  XlCall(xlcClose, XlOper::FromBool(save));
}

int32_t XlWorkbook::GetSheetCount() const { return XlCallInt(xlfGetWorkbook, XlOper::FromNumber(4), XlOper(m_name)); }

XlSheet XlWorkbook::GetSheet(int32_t n) const {
  // GET.WORKBOOK(1) gives the sheets' full names. A plain string answer serves only n=1; for an
  // array, n=3 reads element 2. A bad n or a non-string element throws IDS_EXCEL_FAILED with
  // xlerrRef.
  XlOper names = XlCallOper(xlfGetWorkbook, XlOper::FromNumber(1), XlOper(m_name));
  if (names.IsString() && n == 1) return XlSheet(names.GetString());
  if (!names.IsArray() || n < 1 || n > names.GetElementCount() ||
      (names.Element(n - 1).xltype & kXlTypeMask) != xltypeStr)
    XlException::ThrowId(IDS_EXCEL_FAILED, xlerrRef);
  return XlSheet(XlArrayElement::GetString(&names.Element(n - 1)));
}

// Builds "[Book]" plus the short name and lets the XlSheet constructor look up its id, so a
// missing sheet fails there.
XlSheet XlWorkbook::GetSheetByName(const char* shortName) const { return XlSheet("[" + m_name + "]" + shortName); }

CStr XlWorkbook::GetWindowName(int32_t n) const {
  // n=2 on "Book1.xls" gives "Book1.xls:2"; 0 or less gives the bare name.
  if (n > 0) return CStr::Format("%s:%ld", m_name.c_str(), static_cast<long>(n));
  return m_name;
}

XlSheet XlWorkbook::InsertSheet(int32_t sheetType) const {
  // WORKBOOK.INSERT works on the active book, hence the guard on the book's first sheet. The sheet
  // that is active after the insert is read before the guard puts the previous view back.
  XlWindowGuard guard(GetSheet(1), false);
  XlCall(xlcWorkbookInsert, XlOper::FromNumber(sheetType));
  return XlSheet();
}

// ---- XlWindow ------------------------------------------------------------------------------

XlWindow::XlWindow() : m_title("") {}

XlWindow::XlWindow(const char* title) : m_title(title) {
  // The empty title stands for the active window, which must exist as well.
  if (!XlCallOper(xlfGetWindow, XlOper::FromNumber(1), Title()).IsString())
    XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
}

bool XlWindow::Activate() const { return XlCallBool(xlcActivate, Title()); }

XlSheet XlWindow::GetActiveSheet() const {
  // GET.WINDOW(30) answers the shown sheet's full name, the same text the guard records.
  return XlSheet(XlCallString(xlfGetWindow, XlOper::FromNumber(30), Title()));
}

CStr XlWindow::GetWorkbookName() const { return GetActiveSheet().GetWorkbookName(); }

void XlWindow::Zoom(int32_t percent) const { XlCall(xlcZoom, XlOper::FromNumber(percent)); }

void XlWindow::Unhide() const { XlCall(xlcUnhide, Title()); }

// ---- XlWindowGuard -------------------------------------------------------------------------

XlWindowGuard::XlWindowGuard(const XlSheet& sheet, bool saveSelection) {
  // The window switch comes first, so the selection and scroll position are read from the guarded
  // sheet's window.
  Activate(sheet.GetFullName());
  if (!saveSelection) return;
  try {
    try {
      // A selection Excel cannot give is not fatal; the guard goes on without one.
      XlRef::GetSelection(m_selection);
    } catch (CException* e) {
      e->Delete();
      m_selection = XlRef();
    }
    // Kept for the VSCROLL and HSCROLL in Restore.
    m_leftColumn = XlGetWindowMax(13);
    m_topRow = XlGetWindowMax(14);
  } catch (...) {
    // No destructor runs for a half-made guard: put the window back here.
    m_selection = XlRef();
    Restore();
    throw;
  }
}

XlWindowGuard::XlWindowGuard(const XlChart& chart) { Activate(chart.GetWindowTitle()); }

XlWindowGuard::~XlWindowGuard() { Restore(); }

void XlWindowGuard::Activate(const char* title) {
  // What the user sees is a sheet in a window: remembering the window's sheet (as
  // "[Book]Sheet", which ACTIVATE takes) puts back both, also when the guard only
  // switches sheets within one window. The window's title (GET.WINDOW(1)) would not:
  // activating the window by its title leaves it on the sheet the guard showed, and
  // the title and number formatted as "%s:%d" name no window once the title itself
  // ends in ":n" (a book with two windows).
  XlOper shown = XlCallOper(xlfGetWindow, XlOper::FromNumber(30));
  // A non-string answer leaves active empty, so no view is remembered to put back.
  CStr active = shown.IsString() ? shown.GetString() : CStr();
  // When the title is already shown, nothing is activated or remembered, and Restore leaves the
  // window alone.
  if (active == title) return;
  if (!active.IsEmpty()) m_previousWindow = active;
  XlCall(xlcActivate, XlOper(title));
}

// The destructor calls this, so every Excel call in it runs under XlIgnoreFailure.
void XlWindowGuard::Restore() noexcept {
  // Selection and scroll go back first, while the guarded window is still active; the previous
  // window is activated last.
  if (!m_selection.IsRefError()) {
    XlIgnoreFailure([this] {
      m_selection.Select();
      // With TRUE, VSCROLL and HSCROLL take the stored values as row and column positions.
      XlCall(xlcVscroll, XlOper::FromNumber(m_topRow), XlOper::True);
      XlCall(xlcHscroll, XlOper::FromNumber(m_leftColumn), XlOper::True);
    });
  }
  if (!m_previousWindow.IsEmpty()) XlIgnoreFailure([this] { XlCall(xlcActivate, XlOper(m_previousWindow)); });
}
