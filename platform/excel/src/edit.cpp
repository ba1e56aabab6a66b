// INSERT, EDIT.DELETE, COPY, PASTE.SPECIAL and CANCEL.COPY, with the rules by which
// references follow moved cells.
#include "edit.h"

#include <algorithm>
#include <functional>

#include "formula.h"
#include "handler_util.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel {

namespace {

// Swaps the row and column bounds, so a column shift can reuse the row logic in ShiftAlongRows;
// applying it twice gives back the original area.
Area Transposed(const Area& a) { return Area{a.colFirst, a.colLast, a.rowFirst, a.rowLast}; }

// A shift of whole rows of the band's columns (down when inserting, up when deleting);
// a shift of columns is the same on the transposed sheet.
std::optional<Area> ShiftAlongRows(const Area& a, const Area& b, bool insert, int32_t lastRow) {
  // The copy that is adjusted and returned when the area moves, grows or shrinks; `a` itself is
  // returned when it stays.
  Area r = a;
  // Only areas that lie within the band's columns move; areas that span every row stay.
  if (a.colFirst < b.colFirst || a.colLast > b.colLast) return a;
  if (a.rowFirst == 0 && a.rowLast == lastRow) return a;
  // Insert example with band rows 5 to 7 (n = 3): an area on rows 6 to 8 moves to 9 to 11, and an
  // area on rows 3 to 10 grows to 3 to 13. An area pushed wholly past lastRow is deleted; a grown
  // end is clipped to lastRow.
  int32_t n = b.Rows();
  if (insert) {
    if (a.rowFirst >= b.rowFirst) {
      r.rowFirst += n;
      if (r.rowFirst > lastRow) return std::nullopt;
      r.rowLast = std::min(r.rowLast + n, lastRow);
    } else if (a.rowLast >= b.rowFirst) {
      r.rowLast = std::min(r.rowLast + n, lastRow);
    }
    return r;
  }
  // Deleting: areas above the band stay, areas below it move up by n, and areas wholly inside it
  // are deleted (nullopt).
  if (a.rowLast < b.rowFirst) return a;
  if (a.rowFirst > b.rowLast) {
    r.rowFirst -= n;
    r.rowLast -= n;
    return r;
  }
  if (a.rowFirst >= b.rowFirst && a.rowLast <= b.rowLast) return std::nullopt;
  // A partial overlap loses its overlapping rows and starts at whichever first row is higher.
  // Example with band rows 5 to 7: area 3 to 10 has overlap 3 and becomes 3 to 7; area 6 to 10 has
  // overlap 2 and becomes 5 to 7.
  int32_t overlap = std::min(a.rowLast, b.rowLast) - std::max(a.rowFirst, b.rowFirst) + 1;
  r.rowFirst = std::min(a.rowFirst, b.rowFirst);
  r.rowLast = r.rowFirst + a.Rows() - overlap - 1;
  return r;
}

}  // namespace

std::optional<Area> ShiftArea(const Area& a, const Shift& shift, int32_t lastRow) {
  if (shift.kind == Shift::kInsertDown || shift.kind == Shift::kDeleteUp)
    return ShiftAlongRows(a, shift.band, shift.kind == Shift::kInsertDown, lastRow);
  // Column shifts run on the transposed area and band, with kLastCol as the limit along the moving
  // axis; the whole-line test inside then keeps areas that span every column.
  std::optional<Area> moved = ShiftAlongRows(Transposed(a), Transposed(shift.band), shift.kind == Shift::kInsertRight,
                                             Model::kLastCol);
  if (!moved) return std::nullopt;
  return Transposed(*moved);
}

namespace {

// Moves the keys of a map of lines (rows or columns) for an entire-line shift.
template <typename T>
void ShiftLines(std::map<int32_t, T>& lines, int32_t first, int32_t count, bool insert, int32_t last) {
  // Built into a fresh map so that a moved key never overwrites a key that has not yet been
  // visited.
  std::map<int32_t, T> moved;
  for (auto& [line, value] : lines) {
    if (line < first) {
      moved[line] = value;
    } else if (insert) {
      // On insert, keys at or after `first` move by count and are dropped when they would pass
      // `last`. On delete, keys in [first, first+count) are dropped and later keys move back.
      // Example: first 4, count 2, delete drops 4 and 5 and moves 7 to 5.
      if (line + count <= last) moved[line + count] = value;
    } else if (line >= first + count) {
      moved[line - count] = value;
    }
  }
  lines.swap(moved);
}

void AdjustReferences(Model& model, const Sheet& shifted, const Shift& shift) {
  const int32_t lastRow = model.LastRow();
  // Rewrites one formula text. `context` is the sheet that unqualified references mean, so
  // references on other sheets are left alone.
  auto adjustFormula = [&](std::string& formula, const Sheet* context) {
    formula = RewriteFormulaRefs(formula, lastRow, [&](FormulaRef& ref) {
      // Returning false leaves the reference text as it was; only references that resolve to the
      // shifted sheet are considered.
      if (ResolveSheetPrefix(model, context, ref.prefix) != &shifted) return false;
      std::optional<Area> moved = ShiftArea(ref.area, shift, lastRow);
      if (!moved) {
        ref.deleted = true;
        return true;
      }
      // An area the shift leaves unchanged is reported as untouched, so its text is not rewritten.
      if (*moved == ref.area) return false;
      ref.area = *moved;
      return true;
    });
  };
  auto adjustName = [&](NameDef& name, const Sheet* owner) {
    // A reference name on the shifted sheet has all its areas shifted. If any one area is deleted,
    // the whole name becomes #REF!, not just that area.
    if (name.kind == NameDef::kReference && name.value.type() == ValueType::Ref &&
        name.value.sheetId() == shifted.id()) {
      std::vector<Area> areas;
      for (const Area& a : name.value.areas()) {
        std::optional<Area> moved = ShiftArea(a, shift, lastRow);
        if (!moved) {
          name.value = Value::Error(xlerrRef);
          return;
        }
        areas.push_back(*moved);
      }
      name.value = Value::Reference(shifted.id(), std::move(areas));
    } else if (name.kind == NameDef::kFormula) {
      adjustFormula(name.formula, owner);
    }
  };
  for (const auto& book : model.workbooks()) {
    // Book-level names have no sheet of their own, so the workbook's first sheet serves as their
    // context.
    for (NameDef& n : book->names()) adjustName(n, book->SheetAt(0));
    for (const auto& sheet : book->sheets()) {
      for (NameDef& n : sheet->names()) adjustName(n, sheet.get());
      for (auto& [key, cell] : sheet->cells())
        if (!cell.formula.empty()) adjustFormula(cell.formula, sheet.get());
    }
  }
}

}  // namespace

bool ShiftCells(Sheet& sheet, const Shift& shift) {
  Model& model = sheet.model();
  const int32_t lastRow = model.LastRow();
  const Area& b = shift.band;
  bool rows = shift.kind == Shift::kInsertDown || shift.kind == Shift::kDeleteUp;
  bool insert = shift.kind == Shift::kInsertDown || shift.kind == Shift::kInsertRight;
  // Cells outside the band's lane (its columns for a row shift, its rows for a column shift) keep
  // their keys.
  auto inLane = [&](int32_t row, int32_t col) {
    return rows ? (col >= b.colFirst && col <= b.colLast) : (row >= b.rowFirst && row <= b.rowLast);
  };
  // Refuse to push content off the sheet.
  if (insert)
    for (const auto& [key, cell] : sheet.cells()) {
      if (!cell.HasContent() || !inLane(key.first, key.second)) continue;
      // Only cells with content count here. Empty cells pushed past the edge are simply dropped in
      // the move loop below.
      if (rows ? (key.first >= b.rowFirst && key.first + b.Rows() > lastRow)
               : (key.second >= b.colFirst && key.second + b.Cols() > Model::kLastCol))
        return false;
    }
  Sheet::CellMap moved;
  for (auto& [key, cell] : sheet.cells()) {
    int32_t row = key.first, col = key.second;
    if (inLane(row, col)) {
      if (rows) {
        if (insert && row >= b.rowFirst) {
          row += b.Rows();
          if (row > lastRow) continue;
        } else if (!insert && row >= b.rowFirst) {
          // Deleting drops cells inside the band and moves later cells back by the band's height;
          // cells before the band keep their rows.
          if (row <= b.rowLast) continue;
          row -= b.Rows();
        }
      } else {
        if (insert && col >= b.colFirst) {
          col += b.Cols();
          if (col > Model::kLastCol) continue;
        } else if (!insert && col >= b.colFirst) {
          if (col <= b.colLast) continue;
          col -= b.Cols();
        }
      }
    }
    // Moves into a new map so shifted keys cannot collide with keys not yet visited; the sheet's
    // map is swapped in afterwards.
    moved[{row, col}] = std::move(cell);
  }
  sheet.cells().swap(moved);
  // Entire rows or columns take their heights, widths and outline levels along.
  if (rows && b.colFirst == 0 && b.colLast == Model::kLastCol) {
    ShiftLines(sheet.rowHeights(), b.rowFirst, b.Rows(), insert, lastRow);
    ShiftLines(sheet.rowLevels(), b.rowFirst, b.Rows(), insert, lastRow);
  }
  if (!rows && b.rowFirst == 0 && b.rowLast == lastRow) {
    ShiftLines(sheet.columnWidths(), b.colFirst, b.Cols(), insert, Model::kLastCol);
    ShiftLines(sheet.columnLevels(), b.colFirst, b.Cols(), insert, Model::kLastCol);
  }
  std::vector<Area> merged;
  // Merged areas follow the same rules as references, and any merged area the shift deletes is
  // dropped.
  for (const Area& a : sheet.merged())
    if (std::optional<Area> m = ShiftArea(a, shift, lastRow)) merged.push_back(*m);
  sheet.merged() = merged;
  // Runs after the cells have moved, so formulas in moved cells are rewritten at their new keys.
  AdjustReferences(model, sheet, shift);
  if (sheet.workbook()) sheet.workbook()->dirty = true;
  return true;
}

namespace {

// Calls fn on every formula text of the open workbooks, with the sheet whose
// unqualified references it means.
void ForEachFormula(Model& model, const std::function<void(std::string&, const Sheet*)>& fn) {
  // Only formula-kind names are visited; reference names hold no formula text.
  for (const auto& book : model.workbooks()) {
    for (NameDef& n : book->names())
      if (n.kind == NameDef::kFormula) fn(n.formula, book->SheetAt(0));
    for (const auto& sheet : book->sheets()) {
      for (NameDef& n : sheet->names())
        if (n.kind == NameDef::kFormula) fn(n.formula, sheet.get());
      for (auto& [key, cell] : sheet->cells())
        if (!cell.formula.empty()) fn(cell.formula, sheet.get());
    }
  }
}

// The file name of a book part as written, which may carry a folder in front.
std::string_view BookFileName(std::string_view book) {
  // Keeps the text after the last slash or backslash. Example: "C:\Data\Book.xls" gives
  // "Book.xls"; a bare "Book.xls" is returned whole.
  size_t slash = book.find_last_of("\\/");
  return slash == std::string_view::npos ? book : book.substr(slash + 1);
}

// Drops the last character of a prefix, the "!" that ends it; the prefix must not be empty.
std::string WithoutBang(const std::string& prefix) { return prefix.substr(0, prefix.size() - 1); }

}  // namespace

void FollowSheetRename(Model& model, const Sheet& sheet, const std::string& oldName, const std::string& oldBook) {
  const Workbook* book = sheet.workbook();
  if (!book) return;
  // With no oldBook the sheet stayed in its own workbook, so references to the old name are sought
  // under the current book name.
  const std::string& fromBook = oldBook.empty() ? book->name() : oldBook;
  ForEachFormula(model, [&](std::string& formula, const Sheet* context) {
    const Workbook* contextBook = context ? context->workbook() : nullptr;
    formula = RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
      PrefixParts parts;
      if (!SplitPrefix(WithoutBang(prefix), parts) || !EqualsNoCase(parts.sheet, oldName)) return false;
      // A prefix without a book part means a sheet of the formula's own workbook. It matches only
      // when that workbook is the old one, and then either the sheet stayed there or it moved
      // (oldBook given).
      bool named = parts.book.empty() ? (contextBook && EqualsNoCase(contextBook->name(), fromBook) &&
                                         (contextBook == book || !oldBook.empty()))
                                      : EqualsNoCase(BookFileName(parts.book), fromBook);
      if (!named) return false;
      // As Excel writes it: the book part only when the formula lies in another book.
      std::string bookPart = contextBook == book ? std::string() : book->name();
      prefix = SheetPrefix(bookPart, sheet.name());
      return true;
    });
  });
}

void FollowWorkbookRename(Model& model, const Workbook& book, const std::string& oldName) {
  // A rename that changes only letter case, or nothing, leaves every formula as it is.
  if (EqualsNoCase(oldName, book.name())) return;
  ForEachFormula(model, [&](std::string& formula, const Sheet*) {
    formula = RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
      PrefixParts parts;
      if (!SplitPrefix(WithoutBang(prefix), parts)) return false;
      // A book part matches by its file name, so one with a folder in front is also renamed; the
      // rewritten prefix carries no folder.
      if (!parts.book.empty() && EqualsNoCase(BookFileName(parts.book), oldName)) {
        prefix = SheetPrefix(book.name(), parts.sheet);
        return true;
      }
      // "Book.xls!name": a book-level name of the renamed book.
      if (parts.book.empty() && EqualsNoCase(parts.sheet, oldName) && !book.FindSheet(oldName)) {
        prefix = SheetPrefix({}, book.name());
        return true;
      }
      return false;
    });
  });
}

std::string OffsetFormula(const std::string& formula, int32_t rows, int32_t cols, int32_t lastRow) {
  return RewriteFormulaRefs(formula, lastRow, [&](FormulaRef& ref) {
    // A zero offset leaves the formula text as it is.
    if (rows == 0 && cols == 0) return false;
    Area& a = ref.area;
    // Whole-column references keep their rows and whole-row references keep their columns, so
    // "A:A" copied down stays "A:A".
    bool wholeCols = a.rowFirst == 0 && a.rowLast == lastRow;
    bool wholeRows = a.colFirst == 0 && a.colLast == Model::kLastCol;
    // 64-bit arithmetic keeps a large offset from overflowing before the bounds test.
    int64_t r1 = a.rowFirst, r2 = a.rowLast, c1 = a.colFirst, c2 = a.colLast;
    if (!wholeCols) {
      if (!ref.abs.row1) r1 += rows;
      if (!ref.abs.row2) r2 += rows;
    }
    if (!wholeRows) {
      if (!ref.abs.col1) c1 += cols;
      if (!ref.abs.col2) c2 += cols;
    }
    // Any end that leaves the sheet marks the whole reference deleted. Example: a relative A1
    // copied up one row gives row -1.
    if (r1 < 0 || r2 > lastRow || c1 < 0 || c2 > Model::kLastCol) {
      ref.deleted = true;
      return true;
    }
    // Absolute and relative ends can cross. Example: zero-based rows 4 (absolute) and 9 (relative)
    // moved by -7 give 4 and 2, stored as 2 to 4.
    a = Area{int32_t(std::min(r1, r2)), int32_t(std::max(r1, r2)), int32_t(std::min(c1, c2)),
             int32_t(std::max(c1, c2))};
    return true;
  });
}

namespace {

int ShiftHandler(CallContext& ctx, bool insert) {
  Sheet* sheet;
  std::vector<Area> areas;
  if (!SelectedCells(ctx.host, sheet, areas) || areas.size() != 1) return xlretFailed;
  const int32_t lastRow = ctx.host.LastRow();
  Area band = areas[0];
  bool wholeRows = band.colFirst == 0 && band.colLast == Model::kLastCol;
  bool wholeCols = band.rowFirst == 0 && band.rowLast == lastRow;
  // The default follows the selection: whole rows shift as rows (3), whole columns as columns (4),
  // anything else down or up (2). An argument of 1 shifts right or left.
  int how = wholeRows ? 3 : wholeCols ? 4 : 2;
  if (ctx.Has(0) && (!ArgInt(ctx.host, ctx.Arg(0), how) || how < 1 || how > 4)) return xlretFailed;
  Shift shift{};
  switch (how) {
    case 1:
      shift.kind = insert ? Shift::kInsertRight : Shift::kDeleteLeft;
      break;
    case 2:
      shift.kind = insert ? Shift::kInsertDown : Shift::kDeleteUp;
      break;
    case 3:
      shift.kind = insert ? Shift::kInsertDown : Shift::kDeleteUp;
      band.colFirst = 0;
      band.colLast = Model::kLastCol;
      break;
    case 4:
      shift.kind = insert ? Shift::kInsertRight : Shift::kDeleteLeft;
      band.rowFirst = 0;
      band.rowLast = lastRow;
      break;
  }
  shift.band = band;
  if (!ShiftCells(*sheet, shift)) return xlretFailed;
  // Inserting or deleting ends copy mode, so a later PASTE.SPECIAL fails until COPY runs again.
  ctx.host.app().cutCopyMode = 0;
  return ctx.AnswerBool(true);
}

int InsertHandler(CallContext& ctx) { return ShiftHandler(ctx, true); }
int EditDeleteHandler(CallContext& ctx) { return ShiftHandler(ctx, false); }

// Copies the source block onto the destination as PASTE.SPECIAL does.
bool PasteBlock(Host& host, const Sheet& from, const Area& source, Sheet& to, int32_t row, int32_t col, int what,
                int operation, bool skipBlanks, bool transpose) {
  const int32_t lastRow = host.LastRow();
  int32_t rows = transpose ? source.Cols() : source.Rows();
  int32_t cols = transpose ? source.Rows() : source.Cols();
  // The whole destination block, transposed or not, must fit on the sheet; otherwise nothing is
  // pasted.
  if (row + rows - 1 > lastRow || col + cols - 1 > Model::kLastCol) return false;
  // Sources of more than a million cells are refused before the snapshot is built.
  if (source.CellCount() > 1'000'000) return false;
  // Snapshot first: source and destination may overlap.
  struct Item {
    int32_t row, col;
    Cell cell;
    Value value;
    bool exists;
  };
  std::vector<Item> items;
  for (int32_t r = source.rowFirst; r <= source.rowLast; ++r)
    for (int32_t c = source.colFirst; c <= source.colLast; ++c) {
      const Cell* cell = from.FindCell(r, c);
      int32_t dr = transpose ? c - source.colFirst : r - source.rowFirst;
      int32_t dc = transpose ? r - source.rowFirst : c - source.colFirst;
      // Each item records its destination position, a copy of the source cell (an empty Cell when
      // there is none) and the source's current value.
      items.push_back({row + dr, col + dc, cell ? *cell : Cell(), from.ValueAt(r, c), cell != nullptr});
    }
  for (Item& item : items) {
    // Recovers the source cell from the destination position so the formula offset below can be
    // computed.
    int32_t srcRow = transpose ? source.rowFirst + (item.col - col) : source.rowFirst + (item.row - row);
    int32_t srcCol = transpose ? source.colFirst + (item.row - row) : source.colFirst + (item.col - col);
    if (skipBlanks && !item.cell.HasContent()) continue;
    Cell& dest = to.CellAt(item.row, item.col);
    // `what`: 1 pastes everything, 2 formulas, 3 values, 4 formats, and 6 everything but borders
    // (the destination borders are restored below). 5 is handled by the caller.
    bool content = what == 1 || what == 2 || what == 3 || what == 6;
    bool format = what == 1 || what == 4 || what == 6;
    if (content) {
      // Operations 2 to 5 add, subtract, multiply or divide the destination by numeric source
      // values. A non-numeric destination counts as 0, and dividing by 0 gives #DIV/0!. Example:
      // destination 10, source 4, operation 3 gives 6. Non-numeric sources leave the content
      // alone.
      if (operation > 1 && item.value.IsNumber()) {
        Value current = to.ValueAt(item.row, item.col);
        double a = current.IsNumber() ? current.num() : 0, b = item.value.num();
        double r = operation == 2 ? a + b : operation == 3 ? a - b : operation == 4 ? a * b : (b == 0 ? 0 : a / b);
        dest.formula.clear();
        dest.value = (operation == 5 && b == 0) ? Value::Error(xlerrDiv0) : Value::Number(r);
      } else if (operation <= 1) {
        if (what != 3 && !item.cell.formula.empty()) {
          // The formula is offset by the distance from source to destination. Example: a formula
          // copied from B2 to D5 moves its relative references 3 rows down and 2 columns right.
          dest.formula = OffsetFormula(item.cell.formula, item.row - srcRow, item.col - srcCol, lastRow);
          dest.value = Value();
        } else {
          dest.formula.clear();
          // Pasting values (3) takes a formula cell's computed value, and a constant as it is.
          dest.value = what == 3 ? (item.cell.formula.empty() ? item.cell.value : item.value) : item.cell.value;
        }
      }
    }
    if (format) {
      Border kept[4];
      // The destination's four borders are saved before the source format replaces them.
      std::copy(dest.format.borders, dest.format.borders + 4, kept);
      dest.format = item.cell.format;
      if (what == 6) std::copy(kept, kept + 4, dest.format.borders);
    }
  }
  to.Compact({Area{row, row + rows - 1, col, col + cols - 1}});
  if (to.workbook()) to.workbook()->dirty = true;
  return true;
}

int CopyHandler(CallContext& ctx) {
  Host& host = ctx.host;
  Sheet* sheet;
  std::vector<Area> areas;
  if (ctx.Has(0)) {
    if (!ArgRef(host, ctx.Arg(0), sheet, areas)) return xlretFailed;
  } else if (!SelectedCells(host, sheet, areas)) {
    return xlretFailed;
  }
  // Exactly one area may be copied; with a destination argument only its top-left cell is used.
  if (areas.size() != 1) return xlretFailed;  // Excel copies one area at a time
  if (ctx.Has(1)) {
    Sheet* to;
    std::vector<Area> dest;
    if (!ArgRef(host, ctx.Arg(1), to, dest)) return xlretFailed;
    // With a destination, COPY pastes everything at once and leaves the clipboard and copy mode as
    // they were.
    if (!PasteBlock(host, *sheet, areas[0], *to, dest[0].rowFirst, dest[0].colFirst, 1, 1, false, false))
      return xlretFailed;
    return ctx.AnswerBool(true);
  }
  // Without a destination, copy mode 2 and the source sheet id and area are stored; PASTE.SPECIAL
  // reads exactly these.
  host.app().cutCopyMode = 2;
  host.app().clipboardSheet = sheet->id();
  host.app().clipboardArea = areas[0];
  return ctx.AnswerBool(true);
}

int PasteSpecialHandler(CallContext& ctx) {
  Host& host = ctx.host;
  // Pasting needs copy mode 2, so it fails after CANCEL.COPY, INSERT or EDIT.DELETE.
  if (host.app().cutCopyMode != 2) return xlretFailed;
  // The copied sheet is looked up by id, so a sheet closed since the copy makes the paste fail.
  Sheet* from = host.model().FindSheet(host.app().clipboardSheet);
  if (!from) return xlretFailed;
  int what = 1, operation = 1;
  bool skipBlanks = false, transpose = false;
  if (ctx.Has(0) && (!ArgInt(host, ctx.Arg(0), what) || what < 1 || what > 6)) return xlretFailed;
  if (ctx.Has(1) && (!ArgInt(host, ctx.Arg(1), operation) || operation < 1 || operation > 5)) return xlretFailed;
  if (ctx.Has(2) && !ArgBool(host, ctx.Arg(2), skipBlanks)) return xlretFailed;
  if (ctx.Has(3) && !ArgBool(host, ctx.Arg(3), transpose)) return xlretFailed;
  Sheet* to;
  std::vector<Area> areas;
  if (!SelectedCells(host, to, areas)) return xlretFailed;
  // Pasting notes succeeds without changing anything.
  if (what == 5) return ctx.AnswerBool(true);  // notes: the host keeps none
  if (!PasteBlock(host, *from, host.app().clipboardArea, *to, areas[0].rowFirst, areas[0].colFirst, what, operation,
                  skipBlanks, transpose))
    return xlretFailed;
  return ctx.AnswerBool(true);
}

int CancelCopyHandler(CallContext& ctx) {
  ctx.host.app().cutCopyMode = 0;
  return ctx.AnswerBool(true);
}

// Ties each command code and name to its handler.
HandlerRegistration registrations[] = {
    {xlcInsert, "INSERT", InsertHandler, 0, 1},
    {xlcEditDelete, "EDIT.DELETE", EditDeleteHandler, 0, 1},
    {xlcCopy, "COPY", CopyHandler, 0, 2},
    {xlcPasteSpecial, "PASTE.SPECIAL", PasteSpecialHandler, 0, 4},
    {xlcCancelCopy, "CANCEL.COPY", CancelCopyHandler, 0, 1},
};

}  // namespace

// ---- links into other workbooks ---------------------------------------------------------------

namespace {

// The folder of a workbook's file as Excel spells it in a link, with its separator;
// "" for a workbook that was never saved.
std::string LinkFolder(const Model& model, const Workbook& book) {
  // A workbook with no path gets no folder, so callers add none to its links.
  if (book.path().empty()) return std::string();
  const std::string form = model.host().PathForm(book.path());
  // The folder keeps its trailing separator. Example: "C:\Data\Book.xls" gives "C:\Data\".
  const size_t slash = form.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : form.substr(0, slash + 1);
}

// "'C:\Data\[Book.xls]Sheet'!": a prefix with a folder is always quoted.
std::string FolderPrefix(const std::string& folder, const std::string& book, const std::string& sheet) {
  std::string quoted = "'";
  // Each apostrophe inside the prefix is doubled. Example: folder "C:\Data\", book "Book.xls" and
  // sheet "Q'1" give 'C:\Data\[Book.xls]Q''1'!.
  for (char c : folder + "[" + book + "]" + sheet) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'!";
}

}  // namespace

namespace {

// Whether a book part as written ("Book.xls", or "C:\\Data\\Book.xls" with the folder of its
// file) names the workbook.
bool NamesWorkbook(const Model& model, std::string_view bookPart, const Workbook& book) {
  const std::string_view fileName = BookFileName(bookPart);
  if (!EqualsNoCase(fileName, book.name())) return false;
  // The folder part, if any, must equal the book's own link folder, ignoring case; a bare file
  // name matches on name alone.
  const std::string_view folder = bookPart.substr(0, bookPart.size() - fileName.size());
  return folder.empty() || EqualsNoCase(folder, LinkFolder(model, book));
}

}  // namespace

void KeepLinkFolders(Model& model, const Workbook& book) {
  const std::string folder = LinkFolder(model, book);
  // A workbook never saved has no folder to keep, so its links stay as they are.
  if (folder.empty()) return;
  ForEachFormula(model, [&](std::string& formula, const Sheet* context) {
    // Formulas inside the closing workbook are skipped; only links from other workbooks gain the
    // folder.
    if (context && context->workbook() == &book) return;
    formula = RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
      PrefixParts parts;
      // Only a book part that equals the book's name exactly, with no folder yet, is rewritten.
      if (!SplitPrefix(WithoutBang(prefix), parts) || !EqualsNoCase(parts.book, book.name())) return false;
      prefix = FolderPrefix(folder, book.name(), parts.sheet);
      return true;
    });
  });
}

void DropLinkFolders(Model& model) {
  ForEachFormula(model, [&](std::string& formula, const Sheet* context) {
    const Workbook* contextBook = context ? context->workbook() : nullptr;
    formula = RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
      PrefixParts parts;
      if (!SplitPrefix(WithoutBang(prefix), parts)) return false;
      const std::string_view fileName = BookFileName(parts.book);
      // Only links to workbooks that are open now are shortened; links to closed workbooks keep
      // their folder.
      const Workbook* linked = model.FindWorkbook(fileName);
      if (!linked) return false;
      // Without a folder only a link of a workbook into itself changes: it is local.
      if (fileName.size() == parts.book.size() && linked != contextBook) return false;
      // A link into the formula's own workbook loses its book part entirely; others keep the bare
      // book name.
      prefix = SheetPrefix(linked == contextBook ? std::string() : linked->name(), parts.sheet);
      return true;
    });
  });
}

std::string FormulaWithLinkFolders(const Model& model, const std::string& formula) {
  return RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
    PrefixParts parts;
    if (!SplitPrefix(WithoutBang(prefix), parts) || parts.book.empty()) return false;
    const Workbook* linked = model.FindWorkbook(parts.book);
    // A book part that already carries a folder is left alone, as is one naming a workbook that is
    // not open.
    if (!linked || parts.book.size() != BookFileName(parts.book).size()) return false;
    const std::string folder = LinkFolder(model, *linked);
    if (folder.empty()) return false;
    prefix = FolderPrefix(folder, linked->name(), parts.sheet);
    return true;
  });
}

std::string FormulaLocalTo(const Model& model, const Workbook& home, const std::string& formula) {
  return RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
    PrefixParts parts;
    // Both a book part and a sheet part are needed; book-level prefixes are left as they are.
    if (!SplitPrefix(WithoutBang(prefix), parts) || parts.book.empty() || parts.sheet.empty()) return false;
    if (!NamesWorkbook(model, parts.book, home)) return false;
    prefix = SheetPrefix({}, parts.sheet);
    return true;
  });
}

void FollowMovedSheetsOwnLinks(Model& model, Sheet& sheet, const std::string& oldName, const Workbook& from) {
  const Workbook* to = sheet.workbook();
  // The sheet must have changed workbooks; otherwise nothing is rewritten.
  if (!to || to == &from) return;
  auto follow = [&](std::string& formula) {
    formula = RewriteFormulaPrefixes(formula, model.LastRow(), [&](std::string& prefix) {
      PrefixParts parts;
      if (!SplitPrefix(WithoutBang(prefix), parts) || parts.sheet.empty()) return false;
      if (!parts.book.empty()) {
        if (!NamesWorkbook(model, parts.book, *to)) return false;
        // A reference into the sheet's new workbook, with or without a folder, becomes local.
        prefix = SheetPrefix({}, parts.sheet);
      } else if (EqualsNoCase(parts.sheet, oldName)) {
        // A sheet that kept its name on the move needs no rewrite.
        if (sheet.name() == oldName) return false;
        prefix = SheetPrefix({}, sheet.name());  // renamed on the move: "Name (2)"
      } else {
        // Unqualified references to other sheets get `from`'s name only when `from` has that
        // sheet; other prefixes are left as they are.
        if (!from.FindSheet(parts.sheet)) return false;
        prefix = SheetPrefix(from.name(), parts.sheet);
      }
      return true;
    });
  };
  for (NameDef& n : sheet.names())
    if (n.kind == NameDef::kFormula) follow(n.formula);
  for (auto& [key, cell] : sheet.cells())
    if (!cell.formula.empty()) follow(cell.formula);
}

}  // namespace simexcel
