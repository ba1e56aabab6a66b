// Sheets, workbooks and windows, and the window guard.
//
// The add-in refers to sheets by Excel's sheet ids, to workbooks by their names and to
// windows by their titles. The handles hold nothing else: every question and every
// change is an Excel call at the moment it is made. XlWindowGuard is the scope through
// which code that activates another window or changes the selection leaves the user's
// view as it found it.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "xll/xloper.h"
#include "xll/xlref.h"

class XlChart;

class XlSheet {
 public:
  // The active sheet.
  XlSheet();
  explicit XlSheet(uint32_t id) : m_id(id) {}
  // The sheet of a full name ("[Book]Sheet"); the active sheet for "".
  explicit XlSheet(const CStr& name);

  uint32_t GetId() const { return m_id; }
  bool operator==(const XlSheet& other) const { return m_id == other.m_id; }

  // "[Book]Sheet", as xlSheetNm gives it.
  CStr GetFullName() const;
  // The full name after its first ']'.
  CStr GetName() const;
  int32_t GetType() const;
  CStr GetWorkbookName() const;
  // 0 when Excel cannot tell.
  int32_t GetPaperSize() const;
  // Nothing for 0; failures are ignored.
  void SetPaperSize(int32_t size) const;
  void SetViewOptions(bool pageBreaks, bool headers, bool gridlines, bool outlineSymbols, bool zeroValues) const;
  void Activate() const;
  void Rename(const char* newName) const;
  // Next to the other sheet: before it, or behind it with after set.
  void MoveNextTo(const XlSheet& other, bool after) const;
  void MoveToWorkbook(const char* workbookName) const;
  void CopyToWorkbook(const char* workbookName) const;
  // A copy in a new workbook; answers the copy.
  XlSheet Duplicate() const;
  // The only sheet of a workbook closes the workbook without saving instead.
  void Delete() const;

 private:
  uint32_t m_id;
};

class XlWorkbook {
 public:
  XlWorkbook() = default;
  explicit XlWorkbook(const CStr& name) : m_name(name) {}

  // NEW(type), titled when a title is given; answers the new workbook.
  static XlWorkbook New(int32_t sheetType, const char* windowTitle);
  // OPEN(path, , , , password) with screen updating off; hidden unless visible.
  static XlWorkbook Open(const char* path, bool visible, const char* password);
  static XlWorkbook GetActive();

  const CStr& GetName() const { return m_name; }
  bool IsOpen() const;
  void Close(bool save) const;
  int32_t GetSheetCount() const;
  // The n-th sheet, counted from 1.
  XlSheet GetSheet(int32_t n) const;
  XlSheet GetSheetByName(const char* shortName) const;
  // "Name:n" for n above 0, else the name.
  CStr GetWindowName(int32_t n) const;
  // Inserts a sheet of the type; answers it.
  XlSheet InsertSheet(int32_t sheetType) const;

 private:
  CStr m_name;
};

class XlWindow {
 public:
  // The active window.
  XlWindow();
  // A window Excel knows by that title, else XlException 57502.
  explicit XlWindow(const char* title);
  XlWindow(XlWindow&&) noexcept = default;
  XlWindow& operator=(XlWindow&&) noexcept = default;

  bool Activate() const;
  XlSheet GetActiveSheet() const;
  CStr GetWorkbookName() const;
  void Zoom(int32_t percent) const;
  void Unhide() const;

 private:
  // The title, or null for the active window.
  const XlOper* Title() const { return m_title.IsEmpty() ? nullptr : &m_title; }
  XlOper m_title;
};

class XlWindowGuard {
 public:
  // Activates the sheet's window; with saveSelection also keeps the selection and the
  // scroll position to put back.
  XlWindowGuard(const XlSheet& sheet, bool saveSelection);
  // Enters an embedded chart's window ("[Book]Sheet 2500"); keeps no selection.
  explicit XlWindowGuard(const XlChart& chart);
  ~XlWindowGuard();
  XlWindowGuard(const XlWindowGuard&) = delete;
  XlWindowGuard& operator=(const XlWindowGuard&) = delete;

 protected:
  // Guards that activate a window by its title start here and call Activate.
  XlWindowGuard() = default;
  // Activates the window of that title ("[Book]Sheet" for a sheet's window) unless it
  // already shows it, remembering the sheet the active window showed.
  void Activate(const char* title);

 private:
  void Restore() noexcept;
  CStr m_previousWindow;  // "[Book]Sheet" of the view to put back; "" for none
  XlRef m_selection;
  int32_t m_topRow = 0;
  int32_t m_leftColumn = 0;
};
