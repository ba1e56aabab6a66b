// Workbooks, sheets and windows: NEW, OPEN, CLOSE, FILE.CLOSE, HIDE, UNHIDE, ACTIVATE,
// WINDOW.TITLE, ZOOM, VSCROLL, HSCROLL, OPTIONS.VIEW, PAGE.SETUP, the WORKBOOK.*
// commands, and GET.DOCUMENT, GET.WORKBOOK and GET.WINDOW.
#include <algorithm>
#include <cmath>
#include <memory>

#include "charts.h"
#include "edit.h"
#include "handler_util.h"
#include "text_util.h"

namespace simexcel {

namespace {

int DefaultSheetCount(Host& host) {
  if (host.app().newWorkbookSheets > 0) return host.app().newWorkbookSheets;
  return host.version() < 8 ? 16 : 3;
}

// A text first argument is a template path that OpenFile opens. Otherwise the argument is a type
// number: 1 and 5 give a worksheet, 2 a chart sheet, 3 and 4 a macro sheet, and 6 a module sheet.
// Any other number fails.
int NewHandler(CallContext& ctx) {
  Host& host = ctx.host;
  Model& model = host.model();
  if (ctx.Arg(0).IsText()) {
    // A template's path: the copy opens as a new workbook.
    std::string error;
    if (!host.OpenFile(host.MapPath(ctx.Arg(0).str()), &error)) {
      host.Alert(error);
      return xlretFailed;
    }
    return ctx.AnswerBool(true);
  }
  int type = 5;
  // If the type argument is omitted it stays 5, so a bare NEW makes a worksheet book with
  // DefaultSheetCount sheets. Every other type makes a one-sheet book.
  if (ctx.Has(0) && !ArgInt(host, ctx.Arg(0), type)) return xlretFailed;
  bool add = false;
  if (ctx.Has(2) && !ArgBool(host, ctx.Arg(2), add)) return xlretFailed;
  int sheetType;
  switch (type) {
    case 1:
    case 5:
      sheetType = kWorksheet;
      break;
    case 2:
      sheetType = kChartSheet;
      break;
    case 3:
    case 4:
      sheetType = kMacroSheet;
      break;
    case 6:
      sheetType = kModuleSheet;
      break;
    default:
      return xlretFailed;
  }
  // With the third argument TRUE, the sheet goes into the active workbook at the active sheet's
  // index and becomes active. If no workbook is open this fails, and no new workbook is made.
  if (add) {
    Workbook* book = model.ActiveWorkbook();
    if (!book) return xlretFailed;
    Sheet* sheet = book->AddSheet(sheetType, {}, book->IndexOf(model.ActiveSheet()));
    model.ActivateSheet(sheet);
    book->dirty = true;
  } else {
    model.NewWorkbook(sheetType, type == 5 ? DefaultSheetCount(host) : 1);
  }
  // Both branches reach this call, so a module sheet made either way is reported to the host.
  if (sheetType == kModuleSheet) host.ModuleSheetMade();
  return ctx.AnswerBool(true);
}

int OpenHandler(CallContext& ctx) {
  Host& host = ctx.host;
  std::string path;
  if (!ArgText(host, ctx.Arg(0), path) || path.empty()) return xlretFailed;
  std::string error;
  Workbook* book = host.OpenFile(host.MapPath(path), &error);
  // Only a failure that leaves text in error raises an alert and returns xlretFailed. A null book
  // with an empty error still answers TRUE.
  if (!book && !error.empty()) {
    host.Alert(error);
    return xlretFailed;
  }
  return ctx.AnswerBool(true);
}

int CloseHandler(CallContext& ctx) {
  Host& host = ctx.host;
  Model& model = host.model();
  Window* window = model.ActiveWindow();
  if (!window) return xlretFailed;
  bool save = false;
  if (ctx.Has(0) && !ArgBool(host, ctx.Arg(0), save)) return xlretFailed;
  Workbook* book = window->workbook();
  // Saving needs a stored path; an unsaved workbook cannot be closed with save TRUE. If the save
  // fails, the host alerts and returns before CloseWorkbook, so the workbook stays open.
  if (save) {
    if (book->path().empty()) return xlretFailed;
    std::string error;
    if (!host.SaveWorkbook(book, book->path(), book->template_, &error)) {
      host.Alert(error);
      return xlretFailed;
    }
  }
  model.CloseWorkbook(book);
  return ctx.AnswerBool(true);
}

int HideHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  Window* window = model.ActiveWindow();
  // Hiding a window that is already hidden fails instead of doing nothing.
  if (!window || window->hidden) return xlretFailed;
  model.Hide(window);
  return ctx.AnswerBool(true);
}

int UnhideHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  std::string title;
  if (!ArgText(ctx.host, ctx.Arg(0), title)) return xlretFailed;
  Window* window = model.FindWindow(title);
  // Only a window that is currently hidden can be unhidden. Its flag is cleared before Activate so
  // that it is shown and made active.
  if (!window || !window->hidden) return xlretFailed;
  window->hidden = false;
  model.Activate(window);
  return ctx.AnswerBool(true);
}

int ActivateHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  // With no argument, ACTIVATE changes nothing and only reports whether any window is active.
  if (!ctx.Has(0)) return ctx.AnswerBool(model.ActiveWindow() != nullptr);
  std::string title;
  if (!ArgText(ctx.host, ctx.Arg(0), title)) return xlretFailed;
  Window* window = model.FindWindow(title);
  if (!window) return xlretFailed;
  // "[Book]Sheet" also makes that sheet the window's active sheet.
  if (!title.empty() && title.front() == '[') {
    Sheet* sheet = model.FindSheetByName(title);
    if (!sheet) return ActivateChartWindow(ctx, title);  // "[Book]Sheet 2500": an embedded chart
    if (sheet->workbook() != window->workbook()) return xlretFailed;
    window->SetActiveSheet(sheet);
  }
  model.Activate(window);
  return ctx.AnswerBool(true);
}

int WindowTitleHandler(CallContext& ctx) {
  Window* window = ctx.host.model().ActiveWindow();
  if (!window) return xlretFailed;
  std::string title;
  // An omitted title leaves the string empty, and the empty string is passed to SetCustomTitle.
  if (ctx.Has(0) && !ArgText(ctx.host, ctx.Arg(0), title)) return xlretFailed;
  window->SetCustomTitle(title);
  return ctx.AnswerBool(true);
}

int ZoomHandler(CallContext& ctx) {
  Window* window = ctx.host.model().ActiveWindow();
  if (!window) return xlretFailed;
  int zoom = 100;
  if (ctx.Has(0)) {
    // A logical argument always sets 100. A number is accepted only from 10 to 400, so ZOOM(5)
    // fails and leaves the zoom unchanged.
    if (ctx.Arg(0).IsBool())
      zoom = 100;  // TRUE fits the selection, FALSE restores 100%; the host has no screen to fit.
    else if (!ArgInt(ctx.host, ctx.Arg(0), zoom) || zoom < 10 || zoom > 400)
      return xlretFailed;
  }
  window->zoom = zoom;
  return ctx.AnswerBool(true);
}

int ScrollHandler(CallContext& ctx, bool vertical) {
  Host& host = ctx.host;
  Window* window = host.model().ActiveWindow();
  if (!window) return xlretFailed;
  double position;
  if (!ArgNumber(host, ctx.Arg(0), position)) return xlretFailed;
  bool byLine = false;
  if (ctx.Has(1) && !ArgBool(host, ctx.Arg(1), byLine)) return xlretFailed;
  // last is one past the final row or column. Lines are 1-based, so byLine positions run from 1 to
  // last.
  int32_t last = vertical ? host.LastRow() + 1 : Model::kLastCol + 1;
  int32_t line;
  if (byLine) {
    if (position < 1 || position > last) return xlretFailed;
    line = int32_t(position);
  } else {
    if (position < 0 || position > 1) return xlretFailed;
    line = 1 + int32_t(std::floor(position * (last - 1)));
  }
  (vertical ? window->topRow : window->leftCol) = line;
  return ctx.AnswerBool(true);
}

int VScrollHandler(CallContext& ctx) { return ScrollHandler(ctx, true); }
int HScrollHandler(CallContext& ctx) { return ScrollHandler(ctx, false); }

int OptionsViewHandler(CallContext& ctx) {
  Host& host = ctx.host;
  Window* window = host.model().ActiveWindow();
  if (!window) return xlretFailed;
  // The flags are parsed into a copy. A bad argument returns before the window's options are
  // replaced, so a failed call changes nothing.
  ViewOptions view = window->view;
  struct Flag {
    int index;
    bool ViewOptions::*field;
  };
  // Each entry pairs an argument index with the ViewOptions field it sets. Arguments not listed
  // here are only stored raw, below.
  static const Flag flags[] = {{5, &ViewOptions::pageBreaks},
                               {7, &ViewOptions::gridlines},
                               {9, &ViewOptions::headers},
                               {10, &ViewOptions::outlineSymbols},
                               {11, &ViewOptions::zeros}};
  for (const Flag& f : flags)
    if (ctx.Has(f.index) && !ArgBool(host, ctx.Arg(f.index), view.*f.field)) return xlretFailed;
  window->view = view;
  // The stored argument list never shrinks. Only arguments given in this call overwrite their
  // slots, so values from earlier calls survive where this call omits them.
  window->optionsViewArgs.resize(std::max(window->optionsViewArgs.size(), size_t(ctx.Count())));
  for (int i = 0; i < ctx.Count(); ++i)
    if (ctx.Has(i)) window->optionsViewArgs[size_t(i)] = ctx.Arg(i);
  return ctx.AnswerBool(true);
}

int PageSetupHandler(CallContext& ctx) {
  Sheet* sheet = ctx.host.model().ActiveSheet();
  if (!sheet) return xlretFailed;
  // Argument 11 (the paper size) must be a number from 1 to 256. It is checked before anything is
  // stored, so a bad size leaves pageSetup untouched.
  if (ctx.Has(11)) {
    int paper;
    if (!ArgInt(ctx.host, ctx.Arg(11), paper) || paper < 1 || paper > 256) return xlretFailed;
  }
  // As with OPTIONS.VIEW, the raw arguments merge into the sheet's stored list by index and
  // overwrite only the slots given.
  sheet->pageSetup.resize(std::max(sheet->pageSetup.size(), size_t(ctx.Count())));
  for (int i = 0; i < ctx.Count(); ++i)
    if (ctx.Has(i)) sheet->pageSetup[size_t(i)] = ctx.Arg(i);
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

// ---- WORKBOOK.* ----

// Sheets of the active workbook named by a text or an array of texts.
bool SheetsNamed(CallContext& ctx, int index, std::vector<Sheet*>& sheets) {
  // Each name is first looked up in the active book, then as a full "[Book]Sheet" name. A sheet
  // from another workbook, an unknown name or a name repeated in the list fails the whole call.
  Workbook* book = ctx.host.model().ActiveWorkbook();
  std::vector<std::string> names;
  if (!book || !ArgTexts(ctx.host, ctx.Arg(index), names)) return false;
  for (const std::string& n : names) {
    Sheet* s = book->FindSheet(n);
    if (!s) s = ctx.host.model().FindSheetByName(n);
    if (!s || s->workbook() != book || std::find(sheets.begin(), sheets.end(), s) != sheets.end()) return false;
    sheets.push_back(s);
  }
  return true;
}

int WorkbookSelectHandler(CallContext& ctx) {
  std::vector<Sheet*> sheets;
  if (!SheetsNamed(ctx, 0, sheets)) return xlretFailed;
  // By default the first listed sheet becomes active. A second argument picks another sheet from
  // the list, matched without regard to case; a name outside the list fails.
  Sheet* active = sheets.front();
  if (ctx.Has(1)) {
    std::string name;
    if (!ArgText(ctx.host, ctx.Arg(1), name)) return xlretFailed;
    auto it = std::find_if(sheets.begin(), sheets.end(), [&](Sheet* s) { return EqualsNoCase(s->name(), name); });
    if (it == sheets.end()) return xlretFailed;
    active = *it;
  }
  ctx.host.model().ActivateSheet(active);
  return ctx.AnswerBool(true);
}

int WorkbookActivateHandler(CallContext& ctx) {
  std::vector<Sheet*> sheets;
  // Exactly one sheet may be named; an array of two fails.
  if (!SheetsNamed(ctx, 0, sheets) || sheets.size() != 1) return xlretFailed;
  ctx.host.model().ActivateSheet(sheets.front());
  return ctx.AnswerBool(true);
}

bool ValidSheetName(const std::string& name) {
  // A valid name has 1 to 31 characters and none of the characters [ ] : * ? / \.
  if (name.empty() || name.size() > 31) return false;
  return name.find_first_of("[]:*?/\\") == std::string::npos;
}

int WorkbookNameHandler(CallContext& ctx) {
  std::vector<Sheet*> sheets;
  std::string name;
  if (!SheetsNamed(ctx, 0, sheets) || sheets.size() != 1 || !ArgText(ctx.host, ctx.Arg(1), name)) return xlretFailed;
  Sheet* sheet = sheets.front();
  if (!ValidSheetName(name)) return xlretFailed;
  Sheet* other = sheet->workbook()->FindSheet(name);
  // A name already used by a different sheet of the same workbook is refused. Renaming a sheet to
  // the name FindSheet already finds for it is allowed.
  if (other && other != sheet) return xlretFailed;
  // The old name is captured before SetName so that FollowSheetRename can find the references
  // still using it.
  const std::string oldName = sheet->name();
  sheet->SetName(name);
  FollowSheetRename(ctx.host.model(), *sheet, oldName);
  sheet->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

// The destination book and 0-based position of WORKBOOK.MOVE and WORKBOOK.COPY; a
// missing book argument asks for a new workbook (made by the caller).
bool Destination(CallContext& ctx, Workbook*& book, int& position) {
  // A null book means "make a new one". A position of -1 means "after the last sheet".
  book = nullptr;
  position = -1;
  if (ctx.Has(1)) {
    std::string name;
    if (!ArgText(ctx.host, ctx.Arg(1), name)) return false;
    book = ctx.host.model().FindWorkbook(name);
    if (!book) return false;
  }
  if (ctx.Has(2)) {
    int p;
    // The position is 1-based in the macro and must be at least 1. For example, 3 becomes index 2.
    if (!ArgInt(ctx.host, ctx.Arg(2), p) || p < 1) return false;
    position = p - 1;
  }
  return true;
}

int WorkbookMoveHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  std::vector<Sheet*> sheets;
  Workbook* to;
  int position;
  if (!SheetsNamed(ctx, 0, sheets) || !Destination(ctx, to, position)) return xlretFailed;
  Workbook* from = sheets.front()->workbook();
  // The destination defaults to a new workbook, adopted into the model before any sheet moves into
  // it.
  if (!to) to = model.AdoptWorkbook(std::make_unique<Workbook>(model, model.NextBookName()), false, nullptr);
  if (position < 0) position = to->SheetCount();
  for (Sheet* s : sheets) {
    // The position is clamped to the current sheet count, so a large position appends.
    int pos = std::min(position, to->SheetCount());
    // Within one workbook the position counts the sheets before the move.
    if (to == from && to->IndexOf(s) < pos) --pos;
    model.MoveSheet(s, to, pos);
    // Each next sheet goes right after the one just placed, so the listed order is kept.
    // Recomputing from IndexOf also accounts for the shift within one workbook. For example,
    // moving sheet index 0 to macro position 3 (index 2) uses pos 1.
    position = to->IndexOf(s) + 1;
  }
  model.ActivateSheet(sheets.front());
  return ctx.AnswerBool(true);
}

int WorkbookCopyHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  std::vector<Sheet*> sheets;
  Workbook* to;
  int position;
  if (!SheetsNamed(ctx, 0, sheets) || !Destination(ctx, to, position)) return xlretFailed;
  // As in MOVE, an omitted destination makes a new workbook, and positions past the end append.
  if (!to) to = model.AdoptWorkbook(std::make_unique<Workbook>(model, model.NextBookName()), false, nullptr);
  if (position < 0) position = to->SheetCount();
  Sheet* first = nullptr;
  for (Sheet* s : sheets) {
    Sheet* copy = model.CopySheet(s, to, std::min(position, to->SheetCount()));
    // The first copy is the one activated afterwards, not the original sheet.
    if (!first) first = copy;
    position = to->IndexOf(copy) + 1;
  }
  model.ActivateSheet(first);
  return ctx.AnswerBool(true);
}

int WorkbookDeleteHandler(CallContext& ctx) {
  std::vector<Sheet*> sheets;
  if (!SheetsNamed(ctx, 0, sheets)) return xlretFailed;
  Workbook* book = sheets.front()->workbook();
  // A workbook keeps at least one sheet.
  if (int(sheets.size()) >= book->SheetCount()) return xlretFailed;
  for (Sheet* s : sheets) ctx.host.model().DeleteSheet(s);
  return ctx.AnswerBool(true);
}

int WorkbookInsertHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  Workbook* book = model.ActiveWorkbook();
  if (!book) return xlretFailed;
  int type = 1;
  if (ctx.Has(0) && !ArgInt(ctx.host, ctx.Arg(0), type)) return xlretFailed;
  // Index 0 is a placeholder so that types[type] can use the 1-based number directly. Types 3 and
  // 4 both give a macro sheet.
  static const int types[] = {0, kWorksheet, kChartSheet, kMacroSheet, kMacroSheet, kModuleSheet, kDialogSheet};
  if (type < 1 || type > 6) return xlretFailed;
  // The new sheet goes at the active sheet's index. If IndexOf is negative, std::max makes that
  // index 0.
  Sheet* sheet = book->AddSheet(types[type], {}, std::max(book->IndexOf(model.ActiveSheet()), 0));
  model.ActivateSheet(sheet);
  book->dirty = true;
  return ctx.AnswerBool(true);
}

// ---- information ----

// A document text: "[Book]Sheet", "Book" or "Sheet"; the active sheet when omitted.
Sheet* DocumentSheet(CallContext& ctx, int index) {
  // An omitted document means the active sheet, which may be null with nothing open. A given text
  // is resolved by FindSheetByName, and any failure answers #VALUE!.
  if (!ctx.Has(index)) return ctx.host.model().ActiveSheet();
  std::string name;
  if (!ArgText(ctx.host, ctx.Arg(index), name)) return nullptr;
  return ctx.host.model().FindSheetByName(name);
}

int GetDocumentHandler(CallContext& ctx) {
  int type;
  if (!ArgInt(ctx.host, ctx.Arg(0), type)) return ctx.AnswerError(xlerrValue);
  Sheet* sheet = DocumentSheet(ctx, 1);
  if (!sheet) return ctx.AnswerError(xlerrValue);
  Workbook* book = sheet->workbook();
  switch (type) {
    case 1:
      return ctx.AnswerText(sheet->FullName());
    case 2: {
      // The folder as Excel spells paths to others (as in its links).
      const std::string path = ctx.host.PathForm(book->path());
      // The folder is everything before the last slash or backslash; for example,
      // "C:\Data\Book1.xls" gives "C:\Data". An empty path or a path with no separator answers
      // #N/A.
      size_t slash = path.find_last_of("\\/");
      if (path.empty() || slash == std::string::npos) return ctx.AnswerError(xlerrNA);
      return ctx.AnswerText(path.substr(0, slash));
    }
    case 3:
      return ctx.AnswerNumber(sheet->type());
    case 4:
      return ctx.AnswerBool(book->dirty);
    case 5:
      return ctx.AnswerBool(false);
    case 76:
      return ctx.AnswerText(sheet->FullName());
    case 77:
      return ctx.AnswerNumber(sheet->PaperSize());
    case 87:
      // The sheet's position is answered 1-based.
      return ctx.AnswerNumber(book->IndexOf(sheet) + 1);
    case 88:
      return ctx.AnswerText(book->name());
    default:
      return ctx.AnswerError(xlerrValue);
  }
}

int GetWorkbookHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  int type;
  if (!ArgInt(ctx.host, ctx.Arg(0), type)) return ctx.AnswerError(xlerrValue);
  Workbook* book = model.ActiveWorkbook();
  if (ctx.Has(1)) {
    std::string name;
    if (!ArgText(ctx.host, ctx.Arg(1), name)) return ctx.AnswerError(xlerrValue);
    // A "[Book]Sheet" argument is cut to the text between the brackets, so "[Book1]Sheet1" looks
    // up "Book1". Other text is used as the workbook name unchanged.
    if (!name.empty() && name.front() == '[' && name.find(']') != std::string::npos)
      name = name.substr(1, name.find(']') - 1);
    book = model.FindWorkbook(name);
  }
  if (!book) return ctx.AnswerError(xlerrValue);
  switch (type) {
    case 1: {
      std::vector<Value> names;
      for (const auto& s : book->sheets()) names.push_back(Value::Text(s->FullName()));
      const int count = int(names.size());
      // The sheet names are answered as a single row: a 1×N array of full names in workbook order.
      return ctx.Answer(Value::Array(1, count, std::move(names)));
    }
    case 2:
    case 3: {
      auto windows = book->Windows();
      // The active sheet is taken from the book's first window. A book with no windows falls back
      // to its first sheet. Type 2 answers it as text, and type 3 as a 1×1 array.
      Sheet* active = windows.empty() ? book->SheetAt(0) : windows.front()->activeSheet();
      if (type == 2) return ctx.AnswerText(active->FullName());
      return ctx.Answer(Value::Array(1, 1, {Value::Text(active->FullName())}));
    }
    case 4:
      return ctx.AnswerNumber(book->SheetCount());
    case 16:
      return ctx.AnswerText(book->name());
    default:
      return ctx.AnswerError(xlerrValue);
  }
}

int GetWindowHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  int type;
  if (!ArgInt(ctx.host, ctx.Arg(0), type)) return ctx.AnswerError(xlerrValue);
  Window* window = model.ActiveWindow();
  if (ctx.Has(1)) {
    std::string title;
    if (!ArgText(ctx.host, ctx.Arg(1), title)) return ctx.AnswerError(xlerrValue);
    // A given title replaces the active window; a title that matches no window answers #VALUE!.
    window = model.FindWindow(title);
  }
  if (!window) return ctx.AnswerError(xlerrValue);
  // A window that has entered a chart is titled, and shows, "[Book]Sheet name".
  if (const std::string chart = ChartWindowTitle(*window); !chart.empty() && (type == 1 || type == 30))
    return ctx.AnswerText(chart);
  // Types with no screen behind them answer fixed values, such as a 500 by 300 size at 0,0. Types
  // 13 and 14 answer the scroll column and row as 1×1 arrays.
  switch (type) {
    case 1:
      return ctx.AnswerText(window->Title());
    case 2:
      return ctx.AnswerNumber(window->number);
    case 3:
    case 4:
      return ctx.AnswerNumber(0);
    case 5:
      return ctx.AnswerNumber(500);
    case 6:
      return ctx.AnswerNumber(300);
    case 7:
      return ctx.AnswerBool(window->hidden);
    case 8:
      return ctx.AnswerBool(false);
    case 9:
      return ctx.AnswerBool(window->view.gridlines);
    case 10:
      return ctx.AnswerBool(window->view.headers);
    case 11:
      return ctx.AnswerBool(window->view.zeros);
    case 12:
      return ctx.AnswerNumber(0);
    case 13:
      return ctx.Answer(Value::Array(1, 1, {Value::Number(window->leftCol)}));
    case 14:
      return ctx.Answer(Value::Array(1, 1, {Value::Number(window->topRow)}));
    case 17:
      return ctx.AnswerNumber(1);
    case 18:
    case 19:
    case 20:
    case 22:
      return ctx.AnswerBool(false);
    case 23:
      return ctx.AnswerNumber(1);
    case 25:
      return ctx.AnswerNumber(window->zoom);
    case 26:
    case 27:
    case 29:
      return ctx.AnswerBool(true);
    case 30:
      if (!window->activeSheet()) return ctx.AnswerError(xlerrNA);
      return ctx.AnswerText(window->activeSheet()->FullName());
    // The ":n" suffix is dropped only when the workbook has more than one window. For example,
    // "Book1:2" gives "Book1", while a lone window's title is returned whole.
    case 31: {
      std::string title = window->Title();
      size_t colon = title.rfind(':');
      if (window->workbook()->Windows().size() > 1 && colon != std::string::npos) title.resize(colon);
      return ctx.AnswerText(title);
    }
    default:
      return ctx.AnswerError(xlerrValue);
  }
}

// CLOSE and FILE.CLOSE share CloseHandler, and VSCROLL and HSCROLL are the two directions of
// ScrollHandler.
HandlerRegistration registrations[] = {
    {xlcNew, "NEW", NewHandler, 0, 3},
    {xlcOpen, "OPEN", OpenHandler, 1, 14},
    {xlcClose, "CLOSE", CloseHandler, 0, 2},
    {xlcFileClose, "FILE.CLOSE", CloseHandler, 0, 2},
    {xlcHide, "HIDE", HideHandler, 0, 0},
    {xlcUnhide, "UNHIDE", UnhideHandler, 1, 1},
    {xlcActivate, "ACTIVATE", ActivateHandler, 0, 2},
    {xlfWindowTitle, "WINDOW.TITLE", WindowTitleHandler, 0, 1},
    {xlcZoom, "ZOOM", ZoomHandler, 0, 1},
    {xlcVscroll, "VSCROLL", VScrollHandler, 1, 2},
    {xlcHscroll, "HSCROLL", HScrollHandler, 1, 2},
    {xlcOptionsView, "OPTIONS.VIEW", OptionsViewHandler, 0, 15},
    {xlcPageSetup, "PAGE.SETUP", PageSetupHandler, 0, 30},
    {xlcWorkbookSelect, "WORKBOOK.SELECT", WorkbookSelectHandler, 1, 3},
    {xlcWorkbookActivate, "WORKBOOK.ACTIVATE", WorkbookActivateHandler, 1, 2},
    {xlcWorkbookName, "WORKBOOK.NAME", WorkbookNameHandler, 2, 2},
    {xlcWorkbookMove, "WORKBOOK.MOVE", WorkbookMoveHandler, 1, 3},
    {xlcWorkbookCopy, "WORKBOOK.COPY", WorkbookCopyHandler, 1, 3},
    {xlcWorkbookDelete, "WORKBOOK.DELETE", WorkbookDeleteHandler, 1, 1},
    {xlcWorkbookInsert, "WORKBOOK.INSERT", WorkbookInsertHandler, 0, 1},
    {xlfGetDocument, "GET.DOCUMENT", GetDocumentHandler, 1, 2},
    {xlfGetWorkbook, "GET.WORKBOOK", GetWorkbookHandler, 1, 2},
    {xlfGetWindow, "GET.WINDOW", GetWindowHandler, 1, 2},
};

}  // namespace

}  // namespace simexcel
