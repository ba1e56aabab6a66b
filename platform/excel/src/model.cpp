// The workbook model: workbooks, sheets, cells, windows and their order.
#include "simexcel/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edit.h"
#include "formula.h"
#include "numfmt.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel {

// Keeps the workbook model. A Model owns the workbooks and their windows. Each Workbook owns its
// sheets in tab order, and each Sheet keeps a sparse map of cells ordered by (row, column), plus
// sparse maps for widths, heights and outline levels. The window list runs in activation order:
// the front window is the active one, and hidden windows sit behind the visible ones. Sheets also
// carry a model-wide id, so they can be found after a rename or a move. Moving, copying and
// deleting sheets go through Model, which re-points windows, marks books dirty and closes a book
// left with no sheets.
bool CellFormat::operator==(const CellFormat& o) const {
  return numberFormat == o.numberFormat && font == o.font && runs == o.runs && horizontal == o.horizontal &&
         wrap == o.wrap && vertical == o.vertical && std::equal(borders, borders + 4, o.borders) &&
         pattern == o.pattern;
}

// ---- Sheet ----

Sheet::Sheet(Model& model, uint32_t id, std::string name, int type)
    : model_(model), id_(id), name_(std::move(name)), type_(type) {}

// A sheet with no book still gets the brackets, e.g. "[]Sheet1".
std::string Sheet::FullName() const { return "[" + (book_ ? book_->name() : std::string()) + "]" + name_; }

// Looks up without inserting, so a read never adds an entry to the map, unlike CellAt.
const Cell* Sheet::FindCell(int32_t row, int32_t col) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
}

// operator[] inserts an empty Cell when none exists. A caller that leaves it blank leaves an entry
// behind, which ForEachCellIn and Compact later drop.
Cell& Sheet::CellAt(int32_t row, int32_t col) { return cells_[{row, col}]; }

// A formula cell is evaluated on every read rather than cached; a cell with no entry reads as nil.
Value Sheet::ValueAt(int32_t row, int32_t col) const {
  const Cell* c = FindCell(row, col);
  if (!c) return Value();
  if (!c->formula.empty()) return EvaluateCellFormula(*this, row, col, c->formula);
  return c->value;
}

void Sheet::SetValue(int32_t row, int32_t col, const Value& v) {
  // A cell holds a number, a text of at most 255 bytes, a bool, an error or nothing.
  Value held;
  switch (v.type()) {
    case ValueType::Num:
      // A cell cannot hold an infinity or a NaN: Excel stores #NUM! instead.
      held = std::isfinite(v.num()) ? v : Value::Error(xlerrNum);
      break;
    case ValueType::Bool:
    case ValueType::Err:
      held = v;
      break;
    case ValueType::Int:
      // An integer is kept as a number, so a cell holds only doubles, never the Int type.
      held = Value::Number(v.integer());
      break;
    case ValueType::Str:
      // A 300-byte text, for example, keeps its first 255 bytes.
      held = v.str().size() > 255 ? Value::Text(std::string_view(v.str()).substr(0, 255)) : v;
      break;
    // Any other type (a reference, an array and so on) leaves `held` nil, so the cell is cleared.
    default:
      break;
  }
  Cell& c = CellAt(row, col);
  // A plain value replaces any formula the cell had.
  c.formula.clear();
  c.value = std::move(held);
  // An empty cell with the default format is dropped, so the map holds only cells that matter.
  if (c.value.IsNil() && c.format == CellFormat()) cells_.erase({row, col});
}

// Formats the evaluated value, not the stored one, with the cell's number format; a cell with no
// entry shows "".
std::string Sheet::DisplayText(int32_t row, int32_t col) const {
  const Cell* c = FindCell(row, col);
  if (!c) return std::string();
  return FormatValue(ValueAt(row, col), c->format.numberFormat);
}

static bool IsBlankCell(const Cell& cell) {
  // Built once and compared against, so each test avoids constructing a default format.
  static const CellFormat plain;
  return !cell.HasContent() && cell.format == plain;
}

// Makes every cell of the area exist while `fn` runs, so `fn` can write into it, then removes the
// ones still blank. It walks one iterator along the map in key order instead of doing a lookup for
// each cell.
void Sheet::ForEachCellIn(const Area& area, const std::function<void(Cell&)>& fn) {
  auto it = cells_.lower_bound({area.rowFirst, area.colFirst});
  for (int32_t row = area.rowFirst; row <= area.rowLast; ++row) {
    // At each new row the iterator moves to that row's first column of the area, skipping cells
    // that lie outside the area's columns.
    it = SeekKey(cells_, it, {row, area.colFirst});
    for (int32_t col = area.colFirst; col <= area.colLast; ++col) {
      // `it` is the first cell at or after (row, col): the cell itself, or where it goes.
      if (it == cells_.end() || it->first != std::pair{row, col})
        it = cells_.emplace_hint(it, std::pair{row, col}, Cell());
      fn(it->second);
      // erase returns the next entry, so either branch leaves `it` just past the current key.
      it = IsBlankCell(it->second) ? cells_.erase(it) : std::next(it);
    }
  }
}

// Drops blank entries inside the given areas, such as those that CellAt left behind.
void Sheet::Compact(const std::vector<Area>& areas) {
  for (const Area& a : areas)
    for (auto it = FirstInArea(cells_, a); it != cells_.end();)
      it = SeekInArea(cells_, IsBlankCell(it->second) ? cells_.erase(it) : std::next(it), a);
}

// Columns never set report standardWidth, and standardHeight plays the same role for rows.
double Sheet::ColumnWidth(int32_t col) const {
  auto it = columnWidths_.find(col);
  return it == columnWidths_.end() ? standardWidth : it->second;
}

void Sheet::SetColumnWidth(int32_t col, double width) { columnWidths_[col] = width; }

double Sheet::RowHeight(int32_t row) const {
  auto it = rowHeights_.find(row);
  return it == rowHeights_.end() ? standardHeight : it->second;
}

void Sheet::SetRowHeight(int32_t row, double height) { rowHeights_[row] = height; }

// Level 1 is the default and is never stored; SetRowLevel erases any level of 1 or below, so the
// map holds only deeper levels.
int Sheet::RowLevel(int32_t row) const {
  auto it = rowLevels_.find(row);
  return it == rowLevels_.end() ? 1 : it->second;
}

void Sheet::SetRowLevel(int32_t row, int level) {
  if (level <= 1)
    rowLevels_.erase(row);
  else
    rowLevels_[row] = level;
}

int Sheet::ColumnLevel(int32_t col) const {
  auto it = columnLevels_.find(col);
  return it == columnLevels_.end() ? 1 : it->second;
}

// Same scheme as SetRowLevel: a level of 1 or below is erased rather than stored.
void Sheet::SetColumnLevel(int32_t col, int level) {
  if (level <= 1)
    columnLevels_.erase(col);
  else
    columnLevels_[col] = level;
}

// Case-insensitive linear search that returns the first match.
NameDef* Sheet::FindName(std::string_view name) {
  for (NameDef& n : names_)
    if (EqualsNoCase(n.name, name)) return &n;
  return nullptr;
}

const NameDef* Sheet::FindName(std::string_view name) const {
  for (const NameDef& n : names_)
    if (EqualsNoCase(n.name, name)) return &n;
  return nullptr;
}

// Returns the first merged area that contains the cell, or null.
const Area* Sheet::MergedAreaAt(int32_t row, int32_t col) const {
  for (const Area& a : merged_)
    if (a.Contains(row, col)) return &a;
  return nullptr;
}

// Refused below version 8, and refused when the area overlaps an existing merged area. A refusal
// returns false and leaves the list unchanged.
bool Sheet::Merge(const Area& area) {
  if (model_.version() < 8) return false;
  for (const Area& a : merged_)
    if (a.Intersects(area)) return false;
  merged_.push_back(area);
  return true;
}

void Sheet::UnMerge(const Area& area) {
  // Removes every merged area that touches the given area, even when it overlaps only in part.
  std::erase_if(merged_, [&](const Area& a) { return a.Intersects(area); });
}

int Sheet::PaperSize() const {
  // The paper size is the entry at index 11, the twelfth; when it is missing or not a number, the
  // result is 1.
  if (pageSetup.size() >= 12 && pageSetup[11].IsNumber()) return int(pageSetup[11].num());
  return 1;
}

// Returns the bounding box of the cells with content, ignoring cells that only carry a format. On
// a sheet with no content it returns false and leaves `out` unchanged.
bool Sheet::UsedArea(Area& out) const {
  bool any = false;
  for (const auto& [key, cell] : cells_) {
    if (!cell.HasContent()) continue;
    if (!any) {
      out = Area::Cell(key.first, key.second);
      any = true;
    } else {
      out.rowFirst = std::min(out.rowFirst, key.first);
      out.rowLast = std::max(out.rowLast, key.first);
      out.colFirst = std::min(out.colFirst, key.second);
      out.colLast = std::max(out.colLast, key.second);
    }
  }
  return any;
}

// True when any cell of the rectangle (clipped to the sheet) has content.
static bool AnyContent(const Sheet::CellMap& cells, int32_t r1, int32_t r2, int32_t c1, int32_t c2, int32_t lastRow) {
  // Clips the rectangle to the sheet, e.g. a first row of -1 becomes 0, and the last column is
  // capped at kLastCol.
  const Area a{std::max(r1, 0), std::min(r2, lastRow), std::max(c1, 0), std::min(c2, Model::kLastCol)};
  if (a.rowFirst > a.rowLast || a.colFirst > a.colLast) return false;
  for (auto it = Sheet::FirstInArea(cells, a); it != cells.end(); it = Sheet::SeekInArea(cells, std::next(it), a))
    if (it->second.HasContent()) return true;
  return false;
}

// With content in A1 and B2 and a start at A1, the row below (columns -1..1) holds B2, so rowLast
// grows to 1. Then column B (rows -1..2) holds B2, so colLast grows to 1. The next round finds
// nothing, and the region is A1:B2.
Area Sheet::CurrentRegion(int32_t row, int32_t col) const {
  Area a = Area::Cell(row, col);
  const int32_t lastRow = model_.LastRow();
  // Grow by any neighbouring row or column (diagonals included) that holds content,
  // until the area is ringed by empty cells. Rows grow as far as they go before the
  // columns are looked at, so that a long list costs one column test per round.
  for (bool grown = true; grown;) {
    // The loop stops after a full round in which no side grew.
    grown = false;
    while (a.rowFirst > 0 &&
           AnyContent(cells_, a.rowFirst - 1, a.rowFirst - 1, a.colFirst - 1, a.colLast + 1, lastRow)) {
      --a.rowFirst;
      grown = true;
    }
    while (a.rowLast < lastRow &&
           AnyContent(cells_, a.rowLast + 1, a.rowLast + 1, a.colFirst - 1, a.colLast + 1, lastRow)) {
      ++a.rowLast;
      grown = true;
    }
    if (a.colFirst > 0 &&
        AnyContent(cells_, a.rowFirst - 1, a.rowLast + 1, a.colFirst - 1, a.colFirst - 1, lastRow)) {
      --a.colFirst;
      grown = true;
    }
    if (a.colLast < Model::kLastCol &&
        AnyContent(cells_, a.rowFirst - 1, a.rowLast + 1, a.colLast + 1, a.colLast + 1, lastRow)) {
      ++a.colLast;
      grown = true;
    }
  }
  return a;
}

// ---- Workbook ----

Workbook::Workbook(Model& model, std::string name) : model_(model), name_(std::move(name)) {}

Sheet* Workbook::SheetAt(int index) const {
  // Returns null for an index out of range.
  if (index < 0 || index >= int(sheets_.size())) return nullptr;
  return sheets_[size_t(index)].get();
}

// Case-insensitive, like every name lookup in the model.
Sheet* Workbook::FindSheet(std::string_view shortName) const {
  for (const auto& s : sheets_)
    if (EqualsNoCase(s->name(), shortName)) return s.get();
  return nullptr;
}

int Workbook::IndexOf(const Sheet* sheet) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].get() == sheet) return int(i);
  // -1 when the sheet is not in this book.
  return -1;
}

static const char* SheetBaseName(int type) {
  switch (type) {
    case kChartSheet:
      return "Chart";
    case kMacroSheet:
      return "Macro";
    case kModuleSheet:
      return "Module";
    case kDialogSheet:
      return "Dialog";
    default:
      // Worksheets and any unknown type share the base name "Sheet".
      return "Sheet";
  }
}

// With no name given, it picks the first free "BaseN". For example, with Sheet1 and Sheet3
// present, a new worksheet gets Sheet2. A name that is given is not checked against existing
// names. A position out of range appends the sheet, and its id comes from the model's counter.
Sheet* Workbook::AddSheet(int type, std::string name, int position) {
  if (name.empty()) {
    for (int n = 1;; ++n) {
      name = SheetBaseName(type) + std::to_string(n);
      if (!FindSheet(name)) break;
    }
  }
  auto sheet = std::make_unique<Sheet>(model_, model_.NextSheetId(), std::move(name), type);
  sheet->book_ = this;
  Sheet* raw = sheet.get();
  if (position < 0 || position > int(sheets_.size())) position = int(sheets_.size());
  sheets_.insert(sheets_.begin() + position, std::move(sheet));
  return raw;
}

// If "Sheet1" is taken, this tries "Sheet1 (2)", then "Sheet1 (3)", and so on.
std::string Workbook::UniqueSheetName(const std::string& name) const {
  if (!FindSheet(name)) return name;
  for (int n = 2;; ++n) {
    std::string candidate = name + " (" + std::to_string(n) + ")";
    if (!FindSheet(candidate)) return candidate;
  }
}

// Returns the book's windows in the model's activation order, front window first.
std::vector<Window*> Workbook::Windows() const {
  std::vector<Window*> result;
  for (Window* w : model_.windows())
    if (w->workbook() == this) result.push_back(w);
  return result;
}

// ---- Window ----

Window::Window(Workbook* book, Sheet* active) : book_(book), active_(active) {}

// A custom title wins. Otherwise the title is the book name, with ":n" added only when the book
// has more than one window, e.g. "Book1:2".
std::string Window::Title() const {
  if (!customTitle_.empty()) return customTitle_;
  std::string title = book_ ? book_->name() : std::string();
  if (book_ && book_->Windows().size() > 1) title += ":" + std::to_string(number);
  return title;
}

// ---- Model ----

Model::Model(Host& host) : host_(host) {}

Model::~Model() = default;

int Model::version() const { return host_.version(); }

int32_t Model::LastRow() const { return host_.LastRow(); }

Workbook* Model::FindWorkbook(std::string_view name) const {
  for (const auto& b : books_)
    if (EqualsNoCase(b->name(), name)) return b.get();
  return nullptr;
}

// Searches every sheet of every book by its id.
Sheet* Model::FindSheet(uint32_t id) const {
  for (const auto& b : books_)
    for (const auto& s : b->sheets())
      if (s->id() == id) return s.get();
  return nullptr;
}

// Accepts three forms. "[Book]Sheet" names a sheet of that book. "[Book]" alone gives the active
// sheet of the book's front window, or its first sheet when it has no window. A bare name is tried
// first as a sheet of the active book, then as a book name.
Sheet* Model::FindSheetByName(std::string_view name) const {
  if (!name.empty() && name.front() == '[') {
    size_t close = name.find(']');
    if (close == std::string_view::npos) return nullptr;
    Workbook* book = FindWorkbook(name.substr(1, close - 1));
    if (!book) return nullptr;
    std::string_view sheet = name.substr(close + 1);
    if (sheet.empty()) {
      auto windows = book->Windows();
      return windows.empty() ? book->SheetAt(0) : windows.front()->activeSheet();
    }
    return book->FindSheet(sheet);
  }
  if (Workbook* active = ActiveWorkbook())
    if (Sheet* s = active->FindSheet(name)) return s;
  if (Workbook* book = FindWorkbook(name)) {
    auto windows = book->Windows();
    return windows.empty() ? book->SheetAt(0) : windows.front()->activeSheet();
  }
  return nullptr;
}

// Tries, in order: an exact title; then "Book:n" matching a window's number even when its shown
// title has no number; then "Title:n" for custom titles; then "[Book...]", which gives that book's
// front window.
Window* Model::FindWindow(std::string_view title) const {
  for (Window* w : windows_)
    if (EqualsNoCase(w->Title(), title)) return w;
  // "Book:n" for a book with one window (whose title has no number).
  size_t colon = title.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view base = title.substr(0, colon);
    std::string number(title.substr(colon + 1));
    for (Window* w : windows_)
      if (w->customTitle().empty() && EqualsNoCase(w->workbook()->name(), base) &&
          std::to_string(w->number) == number)
        return w;
    for (Window* w : windows_)
      if (!w->customTitle().empty() && EqualsNoCase(w->customTitle(), base) && std::to_string(w->number) == number)
        return w;
  }
  if (!title.empty() && title.front() == '[') {
    size_t close = title.find(']');
    if (close != std::string_view::npos)
      if (Workbook* book = FindWorkbook(title.substr(1, close - 1))) {
        auto windows = book->Windows();
        if (!windows.empty()) return windows.front();
      }
  }
  return nullptr;
}

// The front of the list is the active window.
Window* Model::ActiveWindow() const { return windows_.empty() ? nullptr : windows_.front(); }

Sheet* Model::ActiveSheet() const {
  Window* w = ActiveWindow();
  return w ? w->activeSheet() : nullptr;
}

Workbook* Model::ActiveWorkbook() const {
  Window* w = ActiveWindow();
  return w ? w->workbook() : nullptr;
}

void Model::Activate(Window* window) {
  // Every window's chart is cleared even when the window is unknown or already in front.
  for (Window* w : windows_) w->chart.clear();
  auto it = std::find(windows_.begin(), windows_.end(), window);
  // An unknown window, or one already in front, leaves the order unchanged.
  if (it == windows_.end() || it == windows_.begin()) return;
  windows_.erase(it);
  windows_.insert(windows_.begin(), window);
}

void Model::ActivateSheet(Sheet* sheet) {
  if (!sheet || !sheet->workbook()) return;
  auto windows = sheet->workbook()->Windows();
  if (windows.empty()) return;
  windows.front()->SetActiveSheet(sheet);
  Activate(windows.front());
}

// Puts the window just before the first hidden window, behind every visible one and ahead of
// windows hidden earlier.
void Model::Hide(Window* window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return;
  window->hidden = true;
  windows_.erase(it);
  auto firstHidden = std::find_if(windows_.begin(), windows_.end(), [](Window* x) { return x->hidden; });
  windows_.insert(firstHidden, window);
}

std::string Model::NextBookName(const std::string& base) {
  for (;;) {
    // The counter is keyed by the upper-cased base, so "book" and "Book" share numbers. It only
    // grows, so closing Book2 never frees "Book2" for the next new book; names already taken are
    // skipped.
    std::string name = base + std::to_string(++bookCounters_[ToUpper(base)]);
    if (!FindWorkbook(name)) return name;
  }
}

Workbook* Model::NewWorkbook(int sheetType, int sheetCount, std::string name, bool hidden) {
  if (name.empty()) name = NextBookName("Book");
  auto book = std::make_unique<Workbook>(*this, std::move(name));
  // A count of zero or less still gives one sheet.
  for (int i = 0; i < std::max(sheetCount, 1); ++i) book->AddSheet(sheetType);
  Sheet* first = book->SheetAt(0);
  return AdoptWorkbook(std::move(book), hidden, first);
}

// Sheets built elsewhere get their book pointer reset here. The window is owned by windowStore_,
// while windows_ only orders the raw pointers.
Workbook* Model::AdoptWorkbook(std::unique_ptr<Workbook> book, bool hidden, Sheet* active) {
  Workbook* raw = book.get();
  for (const auto& s : raw->sheets_) s->book_ = raw;
  books_.push_back(std::move(book));
  auto window = std::make_unique<Window>(raw, active ? active : raw->SheetAt(0));
  window->hidden = hidden;
  Window* w = window.get();
  windowStore_.push_back(std::move(window));
  if (hidden) {
    // A hidden window goes behind the visible ones and leaves the active one active.
    auto firstHidden = std::find_if(windows_.begin(), windows_.end(), [](Window* x) { return x->hidden; });
    windows_.insert(firstHidden, w);
  } else {
    windows_.insert(windows_.begin(), w);
  }
  return raw;
}

void Model::RemoveWindowsOf(Workbook* book) {
  // Pointers leave the ordering list before windowStore_ destroys the windows, since both filters
  // read w->workbook().
  std::erase_if(windows_, [book](Window* w) { return w->workbook() == book; });
  std::erase_if(windowStore_, [book](const std::unique_ptr<Window>& w) { return w->workbook() == book; });
  // Excel never leaves a hidden window in front while a visible one exists.
  auto firstVisible = std::find_if(windows_.begin(), windows_.end(), [](Window* x) { return !x->hidden; });
  // For example, [hidden H, visible V] becomes [V, H] after the front book closes.
  if (firstVisible != windows_.end() && firstVisible != windows_.begin()) {
    Window* w = *firstVisible;
    windows_.erase(firstVisible);
    windows_.insert(windows_.begin(), w);
  }
}

// Numbers the book's windows 1, 2, … in activation order.
void Model::RenumberWindows(Workbook* book) {
  int n = 1;
  for (Window* w : book->Windows()) w->number = n++;
}

void Model::CloseWorkbook(Workbook* book) {
  if (!book) return;
  // Runs while the book and its windows still exist; after the erase below, `book` no longer
  // points to a live workbook.
  KeepLinkFolders(*this, *book);
  RemoveWindowsOf(book);
  std::erase_if(books_, [book](const std::unique_ptr<Workbook>& b) { return b.get() == book; });
}

// `sheet` stays valid throughout, because its unique_ptr moves between books rather than being
// freed. Within the same book, `position` counts in the list without the sheet; a position out of
// range appends it.
void Model::MoveSheet(Sheet* sheet, Workbook* to, int position) {
  Workbook* from = sheet ? sheet->workbook() : nullptr;
  if (!from || !to) return;
  int index = from->IndexOf(sheet);
  std::unique_ptr<Sheet> owned = std::move(from->sheets_[size_t(index)]);
  from->sheets_.erase(from->sheets_.begin() + index);
  const std::string oldName = owned->name();
  // Renamed only across books, and only when the name is already taken there.
  if (from != to) owned->SetName(to->UniqueSheetName(owned->name()));
  owned->book_ = to;
  if (position < 0 || position > int(to->sheets_.size())) position = int(to->sheets_.size());
  to->sheets_.insert(to->sheets_.begin() + position, std::move(owned));
  // Windows that showed the sheet in its old book show another one of that book.
  for (Window* w : from->Windows())
    if (w->activeSheet() == sheet) w->SetActiveSheet(from->SheetAt(std::min(index, from->SheetCount() - 1)));
  from->dirty = true;
  to->dirty = true;
  // The sheet's own formulas, and those that named the sheet in its old book, point
  // where they pointed.
  if (from != to) FollowMovedSheetsOwnLinks(*this, *sheet, oldName, *from);
  if (from != to) FollowSheetRename(*this, *sheet, oldName, from->name());
  // The empty source book closes last, after the link fixes have read its name.
  if (from != to && from->SheetCount() == 0) CloseWorkbook(from);
}

// Copies contents field by field, while the copy keeps its own new id. A copy into the same book
// is named, for example, "Sheet1 (2)".
Sheet* Model::CopySheet(const Sheet* sheet, Workbook* to, int position) {
  if (!sheet || !to) return nullptr;
  Sheet* copy = to->AddSheet(sheet->type(), to->UniqueSheetName(sheet->name()), position);
  uint32_t newId = copy->id();
  copy->cells_ = sheet->cells_;
  copy->columnWidths_ = sheet->columnWidths_;
  copy->rowHeights_ = sheet->rowHeights_;
  copy->rowLevels_ = sheet->rowLevels_;
  copy->columnLevels_ = sheet->columnLevels_;
  copy->standardWidth = sheet->standardWidth;
  copy->standardHeight = sheet->standardHeight;
  copy->merged_ = sheet->merged_;
  copy->selection = sheet->selection;
  copy->objects = sheet->objects;
  copy->pageSetup = sheet->pageSetup;
  copy->names_ = sheet->names_;
  // Names that referred to the copied sheet refer to the copy.
  for (NameDef& n : copy->names_)
    if (n.kind == NameDef::kReference && n.value.type() == ValueType::Ref && n.value.sheetId() == sheet->id())
      n.value = Value::Reference(newId, n.value.areas());
  to->dirty = true;
  return copy;
}

void Model::DeleteSheet(Sheet* sheet) {
  Workbook* book = sheet ? sheet->workbook() : nullptr;
  if (!book) return;
  int index = book->IndexOf(sheet);
  for (Window* w : book->Windows())
    if (w->activeSheet() == sheet) {
      // For example, deleting the third of three sheets moves such windows to the second. Deleting
      // the only sheet gives index -1, which is null, and the book is then closed.
      int next = index + 1 < book->SheetCount() ? index + 1 : index - 1;
      w->SetActiveSheet(book->SheetAt(next));
    }
  book->sheets_.erase(book->sheets_.begin() + index);
  book->dirty = true;
  if (book->SheetCount() == 0) CloseWorkbook(book);
}

}  // namespace simexcel
