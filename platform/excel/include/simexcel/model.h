// The workbook model of the simulated Excel: workbooks, sheets, cells, names and
// windows. The host owns one Model; handlers, tests and the simexcel program reach it
// through Host::model().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simexcel/chart.h"
#include "simexcel/value.h"

namespace simexcel {

class Host;
class Model;
class Sheet;
class Workbook;
class Window;

// Sheet types as GET.DOCUMENT(3) answers them.
enum SheetType : int {
  kWorksheet = 1,
  kChartSheet = 2,
  kMacroSheet = 3,
  kModuleSheet = 6,
  kDialogSheet = 7,
};

// Horizontal alignment codes (ALIGNMENT, GET.CELL(8)).
enum HorizontalAlign : int {
  kAlignGeneral = 1,
  kAlignLeft = 2,
  kAlignCentre = 3,
  kAlignRight = 4,
  kAlignFill = 5,
  kAlignJustify = 6,
  kAlignCentreAcross = 7,
};

// Border line styles (BORDER, GET.CELL(9..12)).
enum BorderStyle : int {
  kBorderNone = 0,
  kBorderThin = 1,
  kBorderMedium = 2,
  kBorderDashed = 3,
  kBorderDotted = 4,
  kBorderThick = 5,
  kBorderDouble = 6,
  kBorderHairline = 7,
};

enum BorderSide : int { kSideLeft = 0, kSideRight = 1, kSideTop = 2, kSideBottom = 3 };

struct Font {
  std::string name = "Arial";
  double size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int colour = 0;  // colour index, 0 automatic
  bool operator==(const Font&) const = default;
};

// A font given to characters first .. first + count - 1 (1-based) of a cell's text.
struct FontRun {
  int first = 1;
  int count = 0;
  Font font;
  bool operator==(const FontRun&) const = default;
};

struct Border {
  int style = kBorderNone;
  int colour = 0;
  bool operator==(const Border&) const = default;
};

struct Pattern {
  int pattern = 0;  // 0 none, 1 solid, ...
  int foreground = 0;
  int background = 0;
  bool operator==(const Pattern&) const = default;
};

struct CellFormat {
  std::string numberFormat = "General";
  Font font;
  std::vector<FontRun> runs;  // in order of first character, not overlapping
  int horizontal = kAlignGeneral;
  bool wrap = false;
  int vertical = 3;   // 1 top, 2 centre, 3 bottom, 4 justify
  Border borders[4];  // by BorderSide
  Pattern pattern;
  bool operator==(const CellFormat& o) const;
};

struct Cell {
  Value value;          // constant: number, text, bool, error, or nil when empty
  std::string formula;  // "" for a constant; else the formula text, starting with "="
  CellFormat format;
  bool HasContent() const { return !formula.empty() || !value.IsNil(); }
};

// A defined name. Its definition is one of: a reference (value is a reference with the
// sheet id and areas, or the error #REF! once its cells were deleted), an array
// constant, a number, a text, a bool, an error, or a formula text starting with "=".
struct NameDef {
  enum Kind { kReference, kArray, kNumber, kText, kBool, kError, kFormula };
  std::string name;
  Kind kind = kReference;
  Value value;          // every kind but kFormula
  std::string formula;  // kFormula
  bool hidden = false;
};

// The selection on a sheet: cell areas with the active cell, or a drawing object.
struct Selection {
  std::vector<Area> areas{Area::Cell(0, 0)};
  int32_t activeRow = 0;
  int32_t activeCol = 0;
  std::string object;  // name of the selected drawing object; "" when cells are selected
};

// A drawing object placed on a sheet (rectangles, text boxes, embedded charts later).
struct DrawingObject {
  uint32_t id = 0;
  std::string name;  // "Rectangle 1", "Chart 2"
  std::string kind;  // "rectangle", "textbox", "chart", ...
  Area at;
  std::optional<Chart> chart;                     // an embedded chart's content (kind "chart")
  std::optional<TextBox> textBox = std::nullopt;  // a text box's content (kind "textbox", made by CREATE.OBJECT)
};

struct ViewOptions {
  bool pageBreaks = false;
  bool gridlines = true;
  bool headers = true;
  bool outlineSymbols = true;
  bool zeros = true;
  bool operator==(const ViewOptions&) const = default;
};

class Sheet {
 public:
  Sheet(Model& model, uint32_t id, std::string name, int type);

  uint32_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int type() const { return type_; }
  Workbook* workbook() const { return book_; }
  Model& model() const { return model_; }
  // "[Book]Sheet".
  std::string FullName() const;

  // Cells, keyed by (row, col), 0-based.
  using CellMap = std::map<std::pair<int32_t, int32_t>, Cell>;
  const CellMap& cells() const { return cells_; }
  CellMap& cells() { return cells_; }
  // The first cell at or after `it` (in row order) that lies inside the area, or end().
  // A walk over an area costs its own cells and the few beside them on its rows, not the
  // sheet's: a row is entered at the area's first column and left past its last one.
  template <class Map, class Iterator>
  static Iterator SeekInArea(Map& cells, Iterator it, const Area& area) {
    while (it != cells.end() && it->first.first <= area.rowLast) {
      const auto [row, col] = it->first;
      if (col < area.colFirst)
        it = SeekKey(cells, it, {row, area.colFirst});
      else if (col > area.colLast)
        it = SeekKey(cells, it, {row + 1, area.colFirst});
      else
        return it;
    }
    return cells.end();
  }
  template <class Map>
  static auto FirstInArea(Map& cells, const Area& area) {
    return SeekInArea(cells, cells.lower_bound({area.rowFirst, area.colFirst}), area);
  }
  // The first cell at or after `key`, found from `it`, which lies at or before it: a few
  // steps along a narrow sheet's rows, a search of the map past them.
  template <class Map, class Iterator>
  static Iterator SeekKey(Map& cells, Iterator it, std::pair<int32_t, int32_t> key) {
    for (int steps = 0; it != cells.end() && it->first < key; ++it, ++steps)
      if (steps == kSeekSteps) return cells.lower_bound(key);
    return it;
  }
  // Calls fn for every cell of the area in row order, making the missing ones; a cell that
  // fn leaves with neither content nor a format of its own is dropped again.
  void ForEachCellIn(const Area& area, const std::function<void(Cell&)>& fn);
  const Cell* FindCell(int32_t row, int32_t col) const;
  Cell& CellAt(int32_t row, int32_t col);  // created empty when missing
  static constexpr int kSeekSteps = 16;
  // The value shown in the cell: the constant, or the formula's result; nil when empty.
  Value ValueAt(int32_t row, int32_t col) const;
  // Sets a constant (nil empties the cell's content but keeps its format).
  void SetValue(int32_t row, int32_t col, const Value& v);
  // The text as the cell shows it: the value formatted with the cell's number format.
  std::string DisplayText(int32_t row, int32_t col) const;
  // Drops the cells of the areas that hold neither content nor a format of their own
  // (only the areas a call touched, so that its cost stays with its cells).
  void Compact(const std::vector<Area>& areas);

  // Column widths in characters and row heights in points; 0 = hidden.
  double ColumnWidth(int32_t col) const;
  void SetColumnWidth(int32_t col, double width);
  double RowHeight(int32_t row) const;
  void SetRowHeight(int32_t row, double height);
  // Outline levels, 1 = not grouped.
  int RowLevel(int32_t row) const;
  void SetRowLevel(int32_t row, int level);
  int ColumnLevel(int32_t col) const;
  void SetColumnLevel(int32_t col, int level);
  std::map<int32_t, double>& columnWidths() { return columnWidths_; }
  std::map<int32_t, double>& rowHeights() { return rowHeights_; }
  std::map<int32_t, int>& rowLevels() { return rowLevels_; }
  std::map<int32_t, int>& columnLevels() { return columnLevels_; }
  const std::map<int32_t, double>& columnWidths() const { return columnWidths_; }
  const std::map<int32_t, double>& rowHeights() const { return rowHeights_; }
  const std::map<int32_t, int>& rowLevels() const { return rowLevels_; }
  const std::map<int32_t, int>& columnLevels() const { return columnLevels_; }
  double standardWidth = 8.43;
  double standardHeight = 12.75;

  // Sheet-level names, compared without regard to case.
  std::vector<NameDef>& names() { return names_; }
  const std::vector<NameDef>& names() const { return names_; }
  NameDef* FindName(std::string_view name);
  const NameDef* FindName(std::string_view name) const;

  // Merged areas (Excel 8 and later).
  std::vector<Area>& merged() { return merged_; }
  const std::vector<Area>& merged() const { return merged_; }
  const Area* MergedAreaAt(int32_t row, int32_t col) const;
  // Merges an area; false under Excel 7 or when it overlaps another merged area.
  bool Merge(const Area& area);
  // Removes every merged area that intersects the area.
  void UnMerge(const Area& area);

  Selection selection;
  std::vector<DrawingObject> objects;
  // PAGE.SETUP arguments as last given, by 1-based position (missing ones stay nil).
  std::vector<Value> pageSetup;
  int PaperSize() const;  // argument 12, 1 (letter) when never set

  // Excel's current region around a cell: the cell grown until it is bounded by empty
  // rows and columns (or the sheet's edges).
  Area CurrentRegion(int32_t row, int32_t col) const;
  // The used range's bounds; false for a sheet without cells.
  bool UsedArea(Area& out) const;

 private:
  friend class Model;
  friend class Workbook;
  Model& model_;
  uint32_t id_;
  std::string name_;
  int type_;
  Workbook* book_ = nullptr;
  CellMap cells_;
  std::map<int32_t, double> columnWidths_;
  std::map<int32_t, double> rowHeights_;
  std::map<int32_t, int> rowLevels_;
  std::map<int32_t, int> columnLevels_;
  std::vector<NameDef> names_;
  std::vector<Area> merged_;
};

class Workbook {
 public:
  explicit Workbook(Model& model, std::string name);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Full file path; "" for a workbook that was never saved.
  const std::string& path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  bool dirty = false;      // changed since opened or saved
  bool template_ = false;  // saved as a template (a copy opens when it is opened)

  // Sheets in tab order. Sheets are owned by the workbook; moving a sheet to another
  // workbook hands over the same object, so its id stays.
  const std::vector<std::unique_ptr<Sheet>>& sheets() const { return sheets_; }
  int SheetCount() const { return int(sheets_.size()); }
  Sheet* SheetAt(int index) const;  // 0-based; null when out of range
  Sheet* FindSheet(std::string_view shortName) const;
  int IndexOf(const Sheet* sheet) const;  // 0-based, -1 when not here
  // Adds a new sheet at a 0-based position (clamped), named `name` or, when empty,
  // the next free "Sheet<n>" ("Chart<n>", "Macro<n>", ...).
  Sheet* AddSheet(int type, std::string name = {}, int position = -1);
  // A name not yet used by a sheet of this workbook: `name`, else "name (2)", "name (3)", ...
  std::string UniqueSheetName(const std::string& name) const;

  // Workbook-level names.
  std::vector<NameDef>& names() { return names_; }
  const std::vector<NameDef>& names() const { return names_; }

  // The workbook's windows in the host's window order.
  std::vector<Window*> Windows() const;

 private:
  friend class Model;
  Model& model_;
  std::string name_;
  std::string path_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<NameDef> names_;
};

class Window {
 public:
  Window(Workbook* book, Sheet* active);

  Workbook* workbook() const { return book_; }
  // The title: the custom title when one was given (WINDOW.TITLE), else the book's
  // name, followed by ":n" when the book has more than one window.
  std::string Title() const;
  const std::string& customTitle() const { return customTitle_; }
  void SetCustomTitle(std::string title) { customTitle_ = std::move(title); }
  int number = 1;  // n of "Book:n"
  Sheet* activeSheet() const { return active_; }
  // Showing a sheet leaves the chart entered on the one before.
  void SetActiveSheet(Sheet* sheet) {
    active_ = sheet;
    chart.clear();
  }
  // The name of the embedded chart of the active sheet that the window has entered
  // (ACTIVATE("[Book]Sheet name")); "" when none. Activating any window leaves it.
  std::string chart;
  bool hidden = false;
  int zoom = 100;
  int32_t topRow = 1;   // 1-based, as GET.WINDOW(14) answers
  int32_t leftCol = 1;  // 1-based, as GET.WINDOW(13) answers
  ViewOptions view;
  std::vector<Value> optionsViewArgs;  // OPTIONS.VIEW arguments as last given

 private:
  friend class Model;
  Workbook* book_;
  Sheet* active_;
  std::string customTitle_;
};

// Application state that handlers of both halves of the host read and change.
struct Application {
  std::string title;           // APP.TITLE; "" = Excel's own title
  std::string statusText;      // MESSAGE(TRUE, text); "" = cleared
  bool screenUpdating = true;  // ECHO
  int cancelKey = 1;           // CANCEL.KEY: 0 ESC ignored, 1 interrupts, 2 trapped
  bool macroErrors = true;     // ERROR(TRUE/FALSE)
  bool escapePending = false;  // the user pressed ESC and xlAbort has not cleared it
  bool excelMessages = true;   // xlEnableXLMsgs / xlDisableXLMsgs
  std::string userName = "User";
  double clock = 36161.5;     // NOW as a serial date (1 Jan 1999, noon) unless set
  int newWorkbookSheets = 0;  // sheets in a NEW(5) workbook; 0 = the version's default
  // Cut/copy mode: 0 none, 2 copy, 3 cut (GET.WORKSPACE(10) answers it).
  int cutCopyMode = 0;
  uint32_t clipboardSheet = 0;
  Area clipboardArea;
};

// All open workbooks and their windows. The first window of windows() is the active
// one; hidden windows stay in the order but are never made active by Excel itself.
class Model {
 public:
  explicit Model(Host& host);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  Host& host() const { return host_; }
  int version() const;      // the host's Excel version
  int32_t LastRow() const;  // 0x3FFF below Excel 8, else 0xFFFF
  static constexpr int32_t kLastCol = 255;

  const std::vector<std::unique_ptr<Workbook>>& workbooks() const { return books_; }
  const std::vector<Window*>& windows() const { return windows_; }
  Workbook* FindWorkbook(std::string_view name) const;  // without regard to case
  Sheet* FindSheet(uint32_t id) const;
  // "[Book]Sheet", "Book" (its active sheet) or "Sheet" (in the active workbook).
  Sheet* FindSheetByName(std::string_view name) const;
  // A window by its title, "Title:n", or "[Book]Sheet" (that book's first window).
  Window* FindWindow(std::string_view title) const;

  Window* ActiveWindow() const;  // null when no workbook is open
  Sheet* ActiveSheet() const;    // the active window's sheet
  Workbook* ActiveWorkbook() const;

  // Makes a window the active one (hidden windows too; they stay hidden).
  void Activate(Window* window);
  // Makes a sheet active in its workbook's window and that window active.
  void ActivateSheet(Sheet* sheet);
  // Hides a window: it goes behind the visible windows, the next visible one becomes
  // active.
  void Hide(Window* window);
  // Creates a workbook "Book<n>" (or `name`) with `sheetCount` sheets of a type, and
  // one window, which becomes active unless `hidden`.
  Workbook* NewWorkbook(int sheetType, int sheetCount, std::string name = {}, bool hidden = false);
  // Adds a workbook built elsewhere (a file reader, or an empty one that sheets are
  // about to be moved into) with one window.
  Workbook* AdoptWorkbook(std::unique_ptr<Workbook> book, bool hidden, Sheet* active);
  void CloseWorkbook(Workbook* book);
  // Moves a sheet to another workbook at a 0-based position; a clashing name becomes
  // "Name (2)". The source workbook closes when this was its last sheet.
  void MoveSheet(Sheet* sheet, Workbook* to, int position);
  // Copies a sheet (cells, formats, names, objects) into a workbook; the copy gets a
  // new id. Answers the copy.
  Sheet* CopySheet(const Sheet* sheet, Workbook* to, int position);
  void DeleteSheet(Sheet* sheet);

  uint32_t NextSheetId() { return nextSheetId_++; }
  std::string NextBookName(const std::string& base = "Book");

 private:
  friend class Workbook;
  void RemoveWindowsOf(Workbook* book);
  void RenumberWindows(Workbook* book);
  Host& host_;
  std::vector<std::unique_ptr<Workbook>> books_;
  std::vector<Window*> windows_;
  std::vector<std::unique_ptr<Window>> windowStore_;
  uint32_t nextSheetId_ = 1;
  std::map<std::string, int> bookCounters_;
};

}  // namespace simexcel
