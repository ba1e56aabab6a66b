// Cell functions and commands: GET.CELL, FORMULA, COUNT, COUNTA, TEXT, EVALUATE,
// TEXTREF, REFTEXT, the selection (SELECT, FORMULA.GOTO, SELECT.SPECIAL, SELECTION,
// ACTIVE.CELL) and the format commands (FONT.PROPERTIES, BORDER, PATTERNS, ALIGNMENT,
// FORMAT.NUMBER).
#include <algorithm>
#include <cmath>

#include "charts.h"
#include "edit.h"
#include "formula.h"
#include "handler_util.h"
#include "numfmt.h"
#include "refs.h"
#include "text_util.h"

namespace simexcel {

// Stores typed text as a cell's formula or constant, checking number, percent, logical, error and
// apostrophe forms in that order, so "TRUE" becomes a logical while "'TRUE" stays the text TRUE. A
// lone "=" is not a formula and falls through to the constant cases.
void EnterText(Sheet& sheet, int32_t row, int32_t col, const std::string& text) {
  Cell& cell = sheet.CellAt(row, col);
  if (!text.empty() && text[0] == '=' && text.size() > 1) {
    // A formula keeps no cached value; the old value is cleared so nothing stale is read before
    // recalculation.
    cell.formula = sheet.workbook() ? FormulaLocalTo(sheet.model(), *sheet.workbook(), text) : text;
    cell.value = Value();
    return;
  }
  cell.formula.clear();
  Value v;
  std::string_view t = text;
  double d;
  if (t.empty()) {
    cell.value = Value();
  } else if (ParseNumber(t, d)) {
    cell.value = Value::Number(d);
  } else if (t.size() > 1 && t.back() == '%' && ParseNumber(t.substr(0, t.size() - 1), d)) {
    cell.value = Value::Number(d / 100);
    if (cell.format.numberFormat == "General") cell.format.numberFormat = "0%";
  } else if (EqualsNoCase(t, "TRUE") || EqualsNoCase(t, "FALSE")) {
    cell.value = Value::Bool(EqualsNoCase(t, "TRUE"));
  } else if (ErrorFromText(t) >= 0) {
    cell.value = Value::Error(ErrorFromText(t));
  } else if (t[0] == '\'') {
    // The apostrophe prefix is dropped and the rest is kept whole, without the 255-character cut
    // below.
    cell.value = Value::Text(t.substr(1));
  } else {
    cell.value = Value::Text(t.substr(0, 255));
  }
}

namespace {

// The top-left cell a GET.CELL reference names (the active cell when omitted).
bool CellOf(CallContext& ctx, int index, Sheet*& sheet, int32_t& row, int32_t& col) {
  // With no reference the active sheet's active cell is used, and a chart sheet has no cells to
  // answer for.
  if (!ctx.Has(index)) {
    sheet = ctx.host.model().ActiveSheet();
    if (!sheet || sheet->type() == kChartSheet) return false;
    row = sheet->selection.activeRow;
    col = sheet->selection.activeCol;
    return true;
  }
  const Value& ref = ctx.Arg(index);
  if (!ArgRefSheet(ctx.host, ref, sheet)) return false;
  // Only the top-left cell of the first area counts; for A1:C3,E5 this is A1.
  row = ref.areas()[0].rowFirst;
  col = ref.areas()[0].colFirst;
  return true;
}

// Answers one GET.CELL type for a cell given as zero-based row and column; unknown types give
// #VALUE!.
Value CellInfo(Host& host, const Sheet& sheet, int32_t row, int32_t col, int type) {
  // A row's or column's size and outline level need no cell (the add-in asks them of
  // every row it reads).
  switch (type) {
    case 16:
      return Value::Number(sheet.ColumnWidth(col));
    case 17:
      return Value::Number(sheet.RowHeight(row));
    case 28:
      return Value::Number(sheet.RowLevel(row));
    case 29:
      return Value::Number(sheet.ColumnLevel(col));
    default:
      break;
  }
  // A missing cell answers with a default Cell's format and value rather than being created.
  static const Cell empty;
  const Cell* found = sheet.FindCell(row, col);
  const Cell& cell = found ? *found : empty;
  const CellFormat& f = cell.format;
  switch (type) {
    case 1:
      return Value::Text(AreaTextA1(Area::Cell(row, col), host.LastRow()));
    case 2:
      // Rows and columns are held from zero; GET.CELL answers them from one.
      return Value::Number(row + 1);
    case 3:
      return Value::Number(col + 1);
    case 4: {
      Value v = sheet.ValueAt(row, col);
      // Text gives 2, a logical 4, an error 16, and anything else (blank included) 1.
      return Value::Number(v.IsText() ? 2 : v.IsBool() ? 4 : v.IsError() ? 16 : 1);
    }
    case 5:
      return sheet.ValueAt(row, col);
    case 6:
      // A formula shows as entered; a blank answers empty text rather than passing nil to
      // ConstantText.
      if (!cell.formula.empty()) return Value::Text(cell.formula);
      if (cell.value.IsNil()) return Value::Text("");
      return Value::Text(cell.value.IsText() ? cell.value.str() : ConstantText(cell.value));
    case 7:
      return Value::Text(f.numberFormat);
    case 8:
      return Value::Number(f.horizontal);
    case 9:
    case 10:
    case 11:
    case 12:
      // Types 9 to 12 read the style of borders[0] to borders[3] in that order.
      return Value::Number(f.borders[type - 9].style);
    case 13:
      return Value::Number(f.pattern.pattern);
    case 14:
      return Value::Bool(true);
    case 15:
      return Value::Bool(false);
    case 18:
      return Value::Text(f.font.name);
    case 19:
      return Value::Number(f.font.size);
    case 20:
      return Value::Bool(f.font.bold);
    case 21:
      return Value::Bool(f.font.italic);
    case 22:
      return Value::Bool(f.font.underline);
    case 23:
      return Value::Bool(f.font.strikethrough);
    case 24:
      return Value::Number(f.font.colour);
    case 25:
    case 26:
      return Value::Bool(false);
    case 27:
      return Value::Number(0);
    case 32:
    case 62:
      return Value::Text(sheet.FullName());
    case 33:
      return Value::Bool(f.wrap);
    case 34:
    case 35:
    case 36:
    case 37:
      // Types 34 to 37 read the colours of the same four borders, in the same order as types 9 to
      // 12.
      return Value::Number(f.borders[type - 34].colour);
    case 38:
    case 64:
      return Value::Number(f.pattern.foreground);
    case 39:
    case 63:
      return Value::Number(f.pattern.background);
    case 40:
      return Value::Text("Normal");
    case 41:
      // Unlike type 6, a blank cell is not special-cased here and goes to ConstantText.
      return Value::Text(!cell.formula.empty() ? cell.formula
                         : cell.value.IsText() ? cell.value.str()
                                               : ConstantText(cell.value));
    case 48:
      return Value::Bool(!cell.formula.empty());
    case 49:
      return Value::Bool(false);
    case 50:
      return Value::Number(f.vertical);
    case 51:
      return Value::Number(0);
    case 52:
      return Value::Text("");
    case 53:
      return Value::Text(sheet.DisplayText(row, col));
    case 78:
      // Not one of Excel's types: the simulated Excel's answer to whether the cell lies in
      // a merged area, which Excel 8 tells only through its object model. Excel 7 knows
      // no merged areas and no such type.
      if (host.version() < 8) return Value::Error(xlerrValue);
      return Value::Bool(sheet.MergedAreaAt(row, col) != nullptr);
    default:
      return Value::Error(xlerrValue);
  }
}

int GetCellHandler(CallContext& ctx) {
  int type;
  // A type that is not an integer, or a reference that names no cell, answers #VALUE!.
  if (!ArgInt(ctx.host, ctx.Arg(0), type)) return ctx.AnswerError(xlerrValue);
  Sheet* sheet;
  int32_t row, col;
  if (!CellOf(ctx, 1, sheet, row, col)) return ctx.AnswerError(xlerrValue);
  return ctx.Answer(CellInfo(ctx.host, *sheet, row, col, type));
}

int FormulaHandler(CallContext& ctx) {
  // With a chart entered, FORMULA belongs to the chart and the cell path below is skipped.
  if (EnteredChart(ctx.host.model())) return ChartFormula(ctx);
  Sheet* sheet;
  std::vector<Area> areas;
  if (ctx.Has(1)) {
    if (!ArgRef(ctx.host, ctx.Arg(1), sheet, areas)) return xlretFailed;
  } else {
    sheet = ctx.host.model().ActiveSheet();
    if (!sheet || sheet->type() == kChartSheet) return xlretFailed;
    // With no reference the formula goes into the active cell alone.
    areas = {Area::Cell(sheet->selection.activeRow, sheet->selection.activeCol)};
  }
  const Value& v = ctx.Arg(0);
  std::string text;
  if (v.IsText()) {
    text = v.str();
  } else if (v.IsNumber() || v.type() == ValueType::Int || v.IsBool() || v.IsError()) {
    text.clear();
  } else if (!v.IsMissing() && !v.IsNil()) {
    return xlretFailed;
  }
  // Only the first area of a multi-area reference is filled.
  const Area& a = areas[0];
  // The cell count is checked before the loop, so a whole-sheet reference fails instead of
  // creating every cell.
  if (a.CellCount() > 1'000'000) return xlretFailed;
  for (int32_t r = a.rowFirst; r <= a.rowLast; ++r)
    for (int32_t c = a.colFirst; c <= a.colLast; ++c) {
      if (v.IsText()) {
        std::string entry = text;
        // A formula is moved relative to the top-left cell: filling A1:A3 with "=B1" gives A2 the
        // formula offset by one row, as OffsetFormula works it out.
        if (entry.size() > 1 && entry[0] == '=' && (r != a.rowFirst || c != a.colFirst))
          entry = OffsetFormula(entry, r - a.rowFirst, c - a.colFirst, ctx.host.LastRow());
        EnterText(*sheet, r, c, entry);
      } else if (v.IsMissing() || v.IsNil()) {
        sheet->SetValue(r, c, Value());
      } else {
        // Integer values are stored as numbers.
        sheet->SetValue(r, c, v.type() == ValueType::Int ? Value::Number(v.integer()) : v);
      }
    }
  // Any change to a sheet in a workbook marks the workbook as changed.
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

// COUNT and COUNTA over values, arrays and references.
int CountValues(CallContext& ctx, bool all) {
  // COUNTA (all) counts every value that is neither nil nor missing; COUNT counts numbers, and
  // numeric text and logicals only when passed directly.
  double n = 0;
  auto countValue = [&](const Value& v, bool direct) {
    if (all) {
      if (!v.IsNil() && !v.IsMissing()) ++n;
      return;
    }
    if (v.IsNumber() || v.type() == ValueType::Int) {
      ++n;
    } else if (direct) {
      double d;
      if (v.IsBool() || (v.IsText() && ParseNumber(v.str(), d))) ++n;
    }
  };
  for (int i = 0; i < ctx.Count(); ++i) {
    const Value& v = ctx.Arg(i);
    // An omitted argument counts for COUNTA but not COUNT: COUNTA(1,,2) gives 3.
    if (v.IsMissing()) {
      if (all) ++n;
      continue;
    }
    if (v.IsRef()) {
      Sheet* sheet = RefSheet(ctx.host, v);
      // A reference whose sheet cannot be found adds nothing.
      if (!sheet) continue;
      // The cells of each area (a cell in two areas counts twice), found through the
      // sorted cell map: a whole column of a long sheet is not a walk over every cell.
      const Sheet::CellMap& cells = sheet->cells();
      for (const Area& a : v.areas())
        for (auto it = Sheet::FirstInArea(cells, a); it != cells.end();
             it = Sheet::SeekInArea(cells, std::next(it), a)) {
          // Cells held in the map with no content are skipped, so neither COUNT nor COUNTA sees
          // them.
          if (!it->second.HasContent()) continue;
          if (it->second.formula.empty())
            countValue(it->second.value, false);
          else
            countValue(sheet->ValueAt(it->first.first, it->first.second), false);
        }
    } else if (v.IsArray()) {
      // Array elements follow the reference rules: text such as "5" in an array is not counted by
      // COUNT.
      for (const Value& e : v.elements()) countValue(e, false);
    } else {
      countValue(v, true);
    }
  }
  return ctx.AnswerNumber(n);
}

int CountHandler(CallContext& ctx) { return CountValues(ctx, false); }
int CountAHandler(CallContext& ctx) { return CountValues(ctx, true); }

int TextHandler(CallContext& ctx) {
  Value v = ctx.Arg(0);
  if (v.IsRef()) {
    // A reference is read as its value; for a range, the first element is taken and an empty range
    // becomes nil.
    v = Dereference(ctx.host.model(), v);
    if (v.IsArray()) v = v.elements().empty() ? Value() : v.elements()[0];
  }
  if (v.IsArray()) v = v.elements().empty() ? Value() : v.elements()[0];
  // An error value is returned as is, whatever the format.
  if (v.IsError()) return ctx.Answer(v);
  std::string format;
  if (!ArgText(ctx.host, ctx.Arg(1), format)) return ctx.AnswerError(xlerrValue);
  double d;
  // Text that reads as a number is formatted as that number, so TEXT("5","0.00") gives "5.00".
  if (v.IsText() && ParseNumber(v.str(), d)) v = Value::Number(d);
  std::string text = FormatValue(v, format);  // a bool shows as TRUE or FALSE whatever the format
  // Results are cut to 255 characters.
  if (text.size() > 255) text.resize(255);
  return ctx.AnswerText(text);
}

int EvaluateHandler(CallContext& ctx) {
  std::string text;
  // A non-text argument is answered unchanged, except an omitted one, which gives #VALUE!.
  if (!ctx.Arg(0).IsText()) {
    if (ctx.Arg(0).IsMissing()) return ctx.AnswerError(xlerrValue);
    return ctx.Answer(ctx.Arg(0));
  }
  text = ctx.Arg(0).str();
  // The text is evaluated against the active sheet, so relative names there resolve to that sheet.
  EvalContext ec{ctx.host.model(), ctx.host.model().ActiveSheet()};
  Value v = EvaluateFormula(ec, text);
  // Text results are cut to 255 characters; other results are returned as evaluated.
  if (v.IsText() && v.str().size() > 255) v = Value::Text(v.str().substr(0, 255));
  return ctx.Answer(v);
}

int TextRefHandler(CallContext& ctx) {
  std::string text;
  if (!ArgText(ctx.host, ctx.Arg(0), text)) return ctx.AnswerError(xlerrValue);
  bool a1 = false, a1Given = ctx.Has(1);
  // With the style given, only that style is tried; a text in the other style gives #REF!.
  if (a1Given && !ArgBool(ctx.host, ctx.Arg(1), a1)) return ctx.AnswerError(xlerrValue);
  Value ref;
  if (a1Given) {
    if (!ParseReferenceText(ctx.host.model(), text, a1, ref)) return ctx.AnswerError(xlerrRef);
  } else if (!ParseReferenceText(ctx.host.model(), text, false, ref) &&
             !ParseReferenceText(ctx.host.model(), text, true, ref)) {
    // Without the style argument R1C1 is read first; an A1 text is still understood.
    return ctx.AnswerError(xlerrRef);
  }
  return ctx.Answer(ref);
}

int RefTextHandler(CallContext& ctx) {
  const Value& ref = ctx.Arg(0);
  // Only a reference can be turned into text; any other value gives #VALUE!.
  if (!ref.IsRef()) return ctx.AnswerError(xlerrValue);
  // The default is false, so without a style argument the text is in R1C1 form.
  bool a1 = false;
  if (ctx.Has(1) && !ArgBool(ctx.host, ctx.Arg(1), a1)) return ctx.AnswerError(xlerrValue);
  std::string text;
  if (!ReferenceText(ctx.host.model(), ref, a1, text)) return ctx.AnswerError(xlerrRef);
  // Results are cut to 255 characters.
  if (text.size() > 255) text.resize(255);
  return ctx.AnswerText(text);
}

// ---- selection ----

// Excel extends a selection over every merged area that it touches.
std::vector<Area> WithMergedAreas(const Sheet& sheet, std::vector<Area> areas) {
  // The scan repeats until an area stops growing, since growing to cover one merged area can make
  // it touch another: A1 meeting merged A1:B2 grows to A1:B2, which then meets merged B2:C3 and
  // grows to A1:C3. Each area grows on its own, so areas may overlap afterward.
  for (Area& a : areas)
    for (bool grown = true; grown;) {
      grown = false;
      for (const Area& m : sheet.merged()) {
        if (!a.Intersects(m)) continue;
        Area u{std::min(a.rowFirst, m.rowFirst), std::max(a.rowLast, m.rowLast), std::min(a.colFirst, m.colFirst),
               std::max(a.colLast, m.colLast)};
        if (!(u == a)) {
          a = u;
          grown = true;
        }
      }
    }
  return areas;
}

// Selecting cells drops any drawing-object selection; the active cell is stored as given and not
// moved by merged-area growth.
void SelectAreas(Sheet& sheet, const std::vector<Area>& areas, int32_t activeRow, int32_t activeCol) {
  sheet.selection.areas = WithMergedAreas(sheet, areas);
  sheet.selection.object.clear();
  sheet.selection.activeRow = activeRow;
  sheet.selection.activeCol = activeCol;
}

// The active cell argument: within the selection, else the selection's first cell.
void ActiveCellFor(CallContext& ctx, int index, Sheet* sheet, const std::vector<Area>& areas, int32_t& row,
                   int32_t& col) {
  row = areas[0].rowFirst;
  col = areas[0].colFirst;
  // An omitted, unreadable or other-sheet active cell argument leaves the first cell of the first
  // area.
  if (!ctx.Has(index)) return;
  Sheet* s;
  std::vector<Area> cell;
  if (ArgRef(ctx.host, ctx.Arg(index), s, cell) && s == sheet)
    for (const Area& a : areas)
      if (a.Contains(cell[0].rowFirst, cell[0].colFirst)) {
        row = cell[0].rowFirst;
        col = cell[0].colFirst;
      }
}

// Text names a drawing object on the active sheet, compared without case, before it is read as a
// reference; objects win over reference text.
int SelectHandler(CallContext& ctx) {
  if (EnteredChart(ctx.host.model())) return ChartSelect(ctx);
  Model& model = ctx.host.model();
  Sheet* active = model.ActiveSheet();
  if (!active) return xlretFailed;
  const Value& what = ctx.Arg(0);
  if (what.IsText()) {
    for (const DrawingObject& o : active->objects)
      if (EqualsNoCase(o.name, what.str())) {
        active->selection.object = o.name;
        return ctx.AnswerBool(true);
      }
    Value ref;
    // Reference text is tried as R1C1 first, then as A1; the second argument is not read on this
    // path.
    if (!ParseReferenceText(model, what.str(), false, ref) && !ParseReferenceText(model, what.str(), true, ref))
      return xlretFailed;
    Sheet* sheet = RefSheet(ctx.host, ref);
    // A text reference to another sheet answers #VALUE!, while text that is no reference fails the
    // call.
    if (sheet != active) return ctx.AnswerError(xlerrValue);
    SelectAreas(*active, ref.areas(), ref.areas()[0].rowFirst, ref.areas()[0].colFirst);
    return ctx.AnswerBool(true);
  }
  Sheet* sheet;
  std::vector<Area> areas;
  if (!ArgRef(ctx.host, what, sheet, areas)) return xlretFailed;
  // Cells of another sheet cannot be selected: Excel answers an error value.
  if (sheet != active || active->type() == kChartSheet) return ctx.AnswerError(xlerrValue);
  int32_t row, col;
  // The active cell argument is the second argument, index 1.
  ActiveCellFor(ctx, 1, sheet, areas, row, col);
  SelectAreas(*sheet, areas, row, col);
  return ctx.AnswerBool(true);
}

int FormulaGotoHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  Value ref = ctx.Arg(0);
  if (ref.IsText()) {
    EvalContext ec{model, model.ActiveSheet()};
    Value v = EvaluateFormula(ec, ref.str());
    // The text is first evaluated as a formula so names and formulas that give references work; if
    // that yields no reference it is read as R1C1 text only.
    if (!v.IsRef() && !ParseReferenceText(model, ref.str(), false, v)) return xlretFailed;
    ref = v;
  }
  Sheet* sheet;
  std::vector<Area> areas;
  if (!ArgRef(ctx.host, ref, sheet, areas)) return xlretFailed;
  // Unlike SELECT, the target sheet is activated first, so a reference to another sheet is
  // allowed.
  model.ActivateSheet(sheet);
  SelectAreas(*sheet, areas, areas[0].rowFirst, areas[0].colFirst);
  if (Window* w = model.ActiveWindow()) {
    bool corner = false;
    if (ctx.Has(1) && ArgBool(ctx.host, ctx.Arg(1), corner) && corner) {
      // The window's top row and left column are kept from one, so the selection's zero-based
      // corner is moved by one.
      w->topRow = areas[0].rowFirst + 1;
      w->leftCol = areas[0].colFirst + 1;
    }
  }
  return ctx.AnswerBool(true);
}

int SelectSpecialHandler(CallContext& ctx) {
  int type;
  if (!ArgInt(ctx.host, ctx.Arg(0), type)) return xlretFailed;
  Sheet* sheet;
  std::vector<Area> areas;
  // A selection must exist on a cell sheet even though the selected areas are not used; the active
  // cell drives both types.
  if (!SelectedCells(ctx.host, sheet, areas)) return xlretFailed;
  switch (type) {
    case 5: {  // the current region around the active cell
      Area region = sheet->CurrentRegion(sheet->selection.activeRow, sheet->selection.activeCol);
      SelectAreas(*sheet, {region}, sheet->selection.activeRow, sheet->selection.activeCol);
      return ctx.AnswerBool(true);
    }
    case 11: {  // the last cell of the used range
      Area used;
      // An empty sheet selects A1.
      if (!sheet->UsedArea(used)) used = Area::Cell(0, 0);
      SelectAreas(*sheet, {Area::Cell(used.rowLast, used.colLast)}, used.rowLast, used.colLast);
      return ctx.AnswerBool(true);
    }
    default:
      return xlretFailed;
  }
}

int SelectionHandler(CallContext& ctx) {
  Sheet* sheet = ctx.host.model().ActiveSheet();
  if (!sheet) return ctx.AnswerError(xlerrNA);
  // A selected drawing object answers its name, even on a chart sheet.
  if (!sheet->selection.object.empty()) return ctx.AnswerText(sheet->selection.object);
  if (sheet->type() == kChartSheet) return ctx.AnswerError(xlerrNA);
  // Every selected area is returned, as one multi-area reference on the active sheet.
  return ctx.Answer(Value::Reference(sheet->id(), sheet->selection.areas));
}

int ActiveCellHandler(CallContext& ctx) {
  Sheet* sheet = ctx.host.model().ActiveSheet();
  // With a drawing object selected there is no active cell to answer.
  if (!sheet || sheet->type() == kChartSheet || !sheet->selection.object.empty()) return ctx.AnswerError(xlerrNA);
  return ctx.Answer(
      Value::Reference(sheet->id(), {Area::Cell(sheet->selection.activeRow, sheet->selection.activeCol)}));
}

// ---- formats ----

void ApplyStyleText(Font& font, const std::string& style) {
  // Both flags are reset from the text: "Bold Italic" sets both, while "Regular" or any text
  // without these words clears both. Other font fields are untouched.
  std::string u = ToUpper(style);
  font.bold = u.find("BOLD") != std::string::npos;
  font.italic = u.find("ITALIC") != std::string::npos;
}

// The font changes FONT.PROPERTIES asks for; applied to a font.
struct FontChange {
  // Each has flag marks a field that was passed, so fields not passed leave the font as it was.
  bool hasName = false, hasStyle = false, hasSize = false, hasStrike = false, hasUnderline = false, hasColour = false;
  std::string name, style;
  double size = 0;
  bool strike = false, underline = false, normal = false;
  int colour = 0;
  void Apply(Font& f) const {
    // The reset to a default Font comes first, so the other given fields apply over the defaults.
    if (normal) f = Font();
    if (hasName) f.name = name;
    if (hasStyle) ApplyStyleText(f, style);
    if (hasSize) f.size = size;
    if (hasStrike) f.strikethrough = strike;
    if (hasUnderline) f.underline = underline;
    if (hasColour) f.colour = colour;
  }
};

// Applies a change to characters first .. first + count - 1 of a cell's text.
void ApplyToCharacters(Cell& cell, int first, int count, const FontChange& change) {
  int length = cell.value.IsText() ? int(cell.value.str().size()) : 0;
  if (length == 0 || first > length) return;
  // The range is clipped to the text: for length 5, first 4 and count 10, last is 5. A count of 0
  // changes no character but still rebuilds the runs.
  int last = std::min(first + count - 1, length);
  // Explode the runs into one font per character, change the range, and rebuild.
  std::vector<Font> fonts(size_t(length), cell.format.font);
  for (const FontRun& r : cell.format.runs)
    for (int i = r.first; i < r.first + r.count && i <= length; ++i) fonts[size_t(i - 1)] = r.font;
  for (int i = first; i <= last; ++i) change.Apply(fonts[size_t(i - 1)]);
  cell.format.runs.clear();
  for (int i = 1; i <= length;) {
    int j = i;
    while (j + 1 <= length && fonts[size_t(j)] == fonts[size_t(i - 1)]) ++j;
    // Runs equal to the cell's base font are not stored, so the runs hold only the characters that
    // differ from it.
    if (!(fonts[size_t(i - 1)] == cell.format.font)) cell.format.runs.push_back({i, j - i + 1, fonts[size_t(i - 1)]});
    i = j + 1;
  }
}

int FontPropertiesHandler(CallContext& ctx) {
  Host& host = ctx.host;
  FontChange change;
  // The arguments read are 0 to 3, 8 to 10, 12 and 13; the others are not looked at.
  if (ctx.Has(0) && !(change.hasName = ArgText(host, ctx.Arg(0), change.name))) return xlretFailed;
  if (ctx.Has(1) && !(change.hasStyle = ArgText(host, ctx.Arg(1), change.style))) return xlretFailed;
  if (ctx.Has(2)) {
    // Sizes must lie from 1 to 409 points.
    if (!ArgNumber(host, ctx.Arg(2), change.size) || change.size < 1 || change.size > 409) return xlretFailed;
    change.hasSize = true;
  }
  if (ctx.Has(3) && !(change.hasStrike = ArgBool(host, ctx.Arg(3), change.strike))) return xlretFailed;
  if (ctx.Has(8)) {
    // A logical, or Excel's underline codes: 1 none, 2 and up some underline.
    bool on;
    int code;
    if (ctx.Arg(8).IsBool() && ArgBool(host, ctx.Arg(8), on))
      change.underline = on;
    else if (ArgInt(host, ctx.Arg(8), code))
      change.underline = code > 1;
    else
      return xlretFailed;
    change.hasUnderline = true;
  }
  if (ctx.Has(9)) {
    // Colours are palette indexes from 0 to 56, with the same range as BORDER and PATTERNS.
    if (!ArgInt(host, ctx.Arg(9), change.colour) || change.colour < 0 || change.colour > 56) return xlretFailed;
    change.hasColour = true;
  }
  if (ctx.Has(10) && !ArgBool(host, ctx.Arg(10), change.normal)) return xlretFailed;
  int first = 0, count = 0;
  // The start must be at least 1 and the count at least 0.
  if (ctx.Has(12) && (!ArgInt(host, ctx.Arg(12), first) || first < 1)) return xlretFailed;
  if (ctx.Has(13) && (!ArgInt(host, ctx.Arg(13), count) || count < 0)) return xlretFailed;
  Sheet* sheet = host.model().ActiveSheet();
  // The arguments are checked first, so a bad argument fails even when a drawing object is
  // selected; with an object selected the call succeeds without changing any cell.
  if (sheet && !sheet->selection.object.empty()) return ctx.AnswerBool(true);
  std::vector<Area> areas;
  if (!SelectedCells(host, sheet, areas)) return xlretFailed;
  bool characters = ctx.Has(12) || ctx.Has(13);
  // Giving either character argument switches to character mode: a missing start becomes 1, and a
  // missing count becomes 255, so a start of 3 alone changes characters 3 to 257, clipped to the
  // text.
  if (characters && first == 0) first = 1;
  if (characters && !ctx.Has(13)) count = 255;
  bool ok = ForEachCell(*sheet, areas, [&](Cell& cell) {
    if (characters) {
      ApplyToCharacters(cell, first, count, change);
    } else {
      change.Apply(cell.format.font);
      // Without a character range, the base font and every run take the change, and runs that now
      // match the base font are dropped.
      for (FontRun& run : cell.format.runs) change.Apply(run.font);
      std::erase_if(cell.format.runs, [&](const FontRun& run) { return run.font == cell.format.font; });
    }
  });
  if (!ok) return xlretFailed;
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

// A border argument: a line style number 0-7, or TRUE (thin) / FALSE (none).
bool BorderStyleArg(Host& host, const Value& v, int& style) {
  if (v.IsBool()) {
    // TRUE gives a thin line and FALSE removes the border; numbers outside 0 to 7 fail.
    style = v.boolean() ? kBorderThin : kBorderNone;
    return true;
  }
  return ArgInt(host, v, style) && style >= 0 && style <= 7;
}

int BorderHandler(CallContext& ctx) {
  Host& host = ctx.host;
  // A value of -1 means the argument was not given and the setting is left unchanged.
  int outline = -1, outlineColour = -1;
  int style[4] = {-1, -1, -1, -1}, colour[4] = {-1, -1, -1, -1};
  // The argument layout is: 0 outline, 1 to 4 the four sides, 6 outline colour, 7 to 10 the side
  // colours; argument 5 is not read.
  if (ctx.Has(0) && !BorderStyleArg(host, ctx.Arg(0), outline)) return xlretFailed;
  for (int side = 0; side < 4; ++side) {
    if (ctx.Has(1 + side) && !BorderStyleArg(host, ctx.Arg(1 + side), style[side])) return xlretFailed;
    if (ctx.Has(7 + side) &&
        (!ArgInt(host, ctx.Arg(7 + side), colour[side]) || colour[side] < 0 || colour[side] > 56))
      return xlretFailed;
  }
  if (ctx.Has(6) && (!ArgInt(host, ctx.Arg(6), outlineColour) || outlineColour < 0 || outlineColour > 56))
    return xlretFailed;
  Sheet* sheet;
  std::vector<Area> areas;
  if (!SelectedCells(host, sheet, areas)) return xlretFailed;
  auto set = [](Border& b, int s, int c) {
    if (s >= 0) b.style = s;
    if (c >= 0) b.colour = c;
  };
  bool ok = ForEachCell(*sheet, areas, [&](Cell& cell) {
    // Side settings go to every cell of the selection, in borders order 0 to 3.
    for (int side = 0; side < 4; ++side) set(cell.format.borders[side], style[side], colour[side]);
  });
  if (!ok) return xlretFailed;
  // The outline goes only on the edge cells of each area and after the side settings, so on the
  // edges it overrides them. For A1:B2 the left edge goes on A1 and A2, the right on B1 and B2,
  // the top on A1 and B1, and the bottom on A2 and B2.
  if (outline >= 0 || outlineColour >= 0) {
    for (const Area& a : areas) {
      for (int32_t r = a.rowFirst; r <= a.rowLast; ++r) {
        set(sheet->CellAt(r, a.colFirst).format.borders[kSideLeft], outline, outlineColour);
        set(sheet->CellAt(r, a.colLast).format.borders[kSideRight], outline, outlineColour);
      }
      for (int32_t c = a.colFirst; c <= a.colLast; ++c) {
        set(sheet->CellAt(a.rowFirst, c).format.borders[kSideTop], outline, outlineColour);
        set(sheet->CellAt(a.rowLast, c).format.borders[kSideBottom], outline, outlineColour);
      }
    }
    sheet->Compact(areas);
  }
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

int PatternsHandler(CallContext& ctx) {
  if (EnteredChart(ctx.host.model())) return ChartPatterns(ctx);
  if (IsTextBoxSelected(ctx.host.model())) return TextBoxPatterns(ctx);
  // The cell form takes at most four arguments; longer calls answer an argument-count error rather
  // than a failure.
  if (ctx.Count() > 4) return xlretInvCount;  // the chart forms take more
  Host& host = ctx.host;
  int pattern = -1, fore = -1, back = -1;
  // Pattern numbers lie from 0 to 18; -1 leaves a setting unchanged.
  if (ctx.Has(0) && (!ArgInt(host, ctx.Arg(0), pattern) || pattern < 0 || pattern > 18)) return xlretFailed;
  if (ctx.Has(1) && (!ArgInt(host, ctx.Arg(1), fore) || fore < 0 || fore > 56)) return xlretFailed;
  if (ctx.Has(2) && (!ArgInt(host, ctx.Arg(2), back) || back < 0 || back > 56)) return xlretFailed;
  Sheet* sheet = host.model().ActiveSheet();
  // With a drawing object selected the call succeeds and changes no cell.
  if (sheet && !sheet->selection.object.empty()) return ctx.AnswerBool(true);
  std::vector<Area> areas;
  if (!SelectedCells(host, sheet, areas)) return xlretFailed;
  bool ok = ForEachCell(*sheet, areas, [&](Cell& cell) {
    Pattern& p = cell.format.pattern;
    if (pattern >= 0) p.pattern = pattern;
    if (fore >= 0) p.foreground = fore;
    if (back >= 0) p.background = back;
  });
  if (!ok) return xlretFailed;
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

int AlignmentHandler(CallContext& ctx) {
  Host& host = ctx.host;
  int horizontal = -1, vertical = -1;
  // Wrap needs its own flag because a bool has no spare value to mark it as not given.
  bool wrap = false, hasWrap = false;
  // Horizontal alignment runs from 1 to 7 and vertical from 1 to 4; arguments 3 and 4 are not
  // read.
  if (ctx.Has(0) && (!ArgInt(host, ctx.Arg(0), horizontal) || horizontal < 1 || horizontal > 7)) return xlretFailed;
  if (ctx.Has(1) && !(hasWrap = ArgBool(host, ctx.Arg(1), wrap))) return xlretFailed;
  if (ctx.Has(2) && (!ArgInt(host, ctx.Arg(2), vertical) || vertical < 1 || vertical > 4)) return xlretFailed;
  Sheet* sheet;
  std::vector<Area> areas;
  if (!SelectedCells(host, sheet, areas)) return xlretFailed;
  bool ok = ForEachCell(*sheet, areas, [&](Cell& cell) {
    CellFormat& f = cell.format;
    if (horizontal > 0) f.horizontal = horizontal;
    if (hasWrap) f.wrap = wrap;
    if (vertical > 0) f.vertical = vertical;
  });
  if (!ok) return xlretFailed;
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

int FormatNumberHandler(CallContext& ctx) {
  std::string format;
  if (!ctx.Has(0)) {
    // The dialog form with nothing chosen: the user cancelled.
    if (ctx.flags & xlPrompt) return ctx.AnswerBool(false);
    return xlretFailed;
  }
  // The format text is stored as given; only an empty text or one longer than 255 characters is
  // refused.
  if (!ArgText(ctx.host, ctx.Arg(0), format) || format.empty() || format.size() > 255) return xlretFailed;
  Sheet* sheet;
  std::vector<Area> areas;
  if (!SelectedCells(ctx.host, sheet, areas)) return xlretFailed;
  if (!ForEachCell(*sheet, areas, [&](Cell& cell) { cell.format.numberFormat = format; })) return xlretFailed;
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

// Each entry ties a function or command number and name to its handler; the two numbers are the
// smallest and largest argument counts a call passes, for example 1 to 2 for GET.CELL's type and
// optional reference.
HandlerRegistration registrations[] = {
    {xlfGetCell, "GET.CELL", GetCellHandler, 1, 2},
    {xlcFormula, "FORMULA", FormulaHandler, 0, 2},
    {xlfCount, "COUNT", CountHandler, 0, 30},
    {xlfCounta, "COUNTA", CountAHandler, 0, 30},
    {xlfText, "TEXT", TextHandler, 2, 2},
    {xlfEvaluate, "EVALUATE", EvaluateHandler, 1, 1},
    {xlfTextref, "TEXTREF", TextRefHandler, 1, 2},
    {xlfReftext, "REFTEXT", RefTextHandler, 1, 2},
    {xlcSelect, "SELECT", SelectHandler, 1, 3},
    {xlcFormulaGoto, "FORMULA.GOTO", FormulaGotoHandler, 1, 2},
    {xlcSelectSpecial, "SELECT.SPECIAL", SelectSpecialHandler, 1, 3},
    {xlfSelection, "SELECTION", SelectionHandler, 0, 0},
    {xlfActiveCell, "ACTIVE.CELL", ActiveCellHandler, 0, 0},
    {xlcFontProperties, "FONT.PROPERTIES", FontPropertiesHandler, 0, 14},
    {xlcBorder, "BORDER", BorderHandler, 0, 11},
    {xlcPatterns, "PATTERNS", PatternsHandler, 0, 13},
    {xlcAlignment, "ALIGNMENT", AlignmentHandler, 0, 5},
    {xlcFormatNumber, "FORMAT.NUMBER", FormatNumberHandler, 0, 1},
};

}  // namespace

}  // namespace simexcel
