// Defined names and the macro functions on them: DEFINE.NAME, DELETE.NAME, GET.NAME,
// NAMES.
#include "names.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "edit.h"
#include "formula.h"
#include "handler_util.h"
#include "refs.h"
#include "text_util.h"

namespace simexcel {

// Handles defined names, which live either in a workbook's list or in a sheet's list, and the
// macro functions DEFINE.NAME, DELETE.NAME, GET.NAME and NAMES built on them. DefinitionFromValue
// turns an argument into a NameDef of some kind, and FindNameText resolves texts such as "name",
// "Sheet!name" or "[Book]Sheet!name" to the entry and its owning sheet and book. DefinitionText
// renders a definition back as "=…" text, leaving out the book prefix for references into `home`.
// The handlers are registered in the table at the end, and each changes or reads the lists through
// these helpers, marking the book dirty after a change.
std::string DefinitionText(const Model& model, const NameDef& name, const Workbook* home) {
  switch (name.kind) {
    case NameDef::kReference: {
      if (!name.value.IsRef()) return "=#REF!";
      const Sheet* sheet = model.FindSheet(name.value.sheetId());
      if (!sheet || name.value.areas().empty()) return "=#REF!";
      std::string book = sheet->workbook() == home ? std::string() : sheet->workbook()->name();
      std::string prefix = SheetPrefix(book, sheet->name());
      std::string text = "=";
      for (size_t i = 0; i < name.value.areas().size(); ++i) {
        if (i) text += ",";
        text += prefix + AreaTextA1(name.value.areas()[i], model.LastRow());
      }
      return text;
    }
    case NameDef::kArray:
      return "=" + ArrayConstantText(name.value);
    case NameDef::kFormula:
      return name.formula;
    default:
      return "=" + ConstantText(name.value);
  }
}

// Accepts at most 255 characters. The first must be a letter, '_', '\' or a non-ASCII byte; the
// rest may also be digits, '.' or '?'. Text that ParseAreaA1 or ParseAreaR1C1 accepts is refused,
// and so are TRUE and FALSE.
bool IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  auto u = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(u) || name[0] == '_' || name[0] == '\\' || u >= 0x80)) return false;
  for (char c : name) {
    auto x = static_cast<unsigned char>(c);
    if (!(std::isalnum(x) || c == '_' || c == '.' || c == '?' || c == '\\' || x >= 0x80)) return false;
  }
  Area a;
  if (ParseAreaA1(name, 0xFFFF, a) || ParseAreaR1C1(name, 0xFFFF, 0, 0, a)) return false;
  if (EqualsNoCase(name, "TRUE") || EqualsNoCase(name, "FALSE")) return false;
  return true;
}

// A sheet-less reference is bound to the current sheet's id and fails with no current sheet; a
// reference with no areas fails. Nil becomes empty text, an infinite or NaN number becomes a #NUM!
// error, and any other type returns false.
bool DefinitionFromValue(const Value& v, const Sheet* current, NameDef& out) {
  switch (v.type()) {
    case ValueType::SRef:
      if (!current) return false;
      out.kind = NameDef::kReference;
      out.value = Value::Reference(current->id(), v.areas());
      return true;
    case ValueType::Ref:
      if (v.areas().empty()) return false;
      out.kind = NameDef::kReference;
      out.value = v;
      return true;
    case ValueType::Multi:
      out.kind = NameDef::kArray;
      out.value = v;
      // An infinity or NaN is kept as #NUM!, as a cell keeps it.
      for (Value& e : out.value.elements())
        if (e.type() == ValueType::Int)
          e = Value::Number(e.integer());
        else if (e.IsNumber() && !std::isfinite(e.num()))
          e = Value::Error(xlerrNum);
      return true;
    case ValueType::Num:
      out.kind = std::isfinite(v.num()) ? NameDef::kNumber : NameDef::kError;
      out.value = std::isfinite(v.num()) ? v : Value::Error(xlerrNum);
      return true;
    case ValueType::Int:
      out.kind = NameDef::kNumber;
      out.value = Value::Number(v.integer());
      return true;
    case ValueType::Bool:
      out.kind = NameDef::kBool;
      out.value = v;
      return true;
    case ValueType::Err:
      out.kind = NameDef::kError;
      out.value = v;
      return true;
    case ValueType::Str:
      // A text beginning "=" is a formula; any other text is a text constant.
      if (!v.str().empty() && v.str()[0] == '=') {
        out.kind = NameDef::kFormula;
        // The formula text keeps its leading "=".
        out.formula = v.str();
        out.value = Value();
      } else {
        out.kind = NameDef::kText;
        out.value = v;
      }
      return true;
    case ValueType::Nil:
      out.kind = NameDef::kText;
      out.value = Value::Text("");
      return true;
    default:
      return false;
  }
}

// Strips one leading '=' and splits at the last '!' outside quotes. With no '!', the active
// sheet's names are tried, then the active book's; a leading '!' searches the active sheet only.
// `ownerSheet` stays null for a book-level name.
NameDef* FindNameText(Model& model, std::string_view raw, Sheet** ownerSheet, Workbook** ownerBook) {
  *ownerSheet = nullptr;
  *ownerBook = nullptr;
  std::string_view text = Trim(raw);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  size_t bang = std::string_view::npos;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each quote toggles the state, so a '!' inside a quoted sheet name is not a separator.
    if (text[i] == '\'') quoted = !quoted;
    if (text[i] == '!' && !quoted) bang = i;
  }
  std::string_view name = bang == std::string_view::npos ? text : text.substr(bang + 1);
  auto inBook = [&](Workbook* book) -> NameDef* {
    for (NameDef& n : book->names())
      if (EqualsNoCase(n.name, name)) {
        *ownerBook = book;
        return &n;
      }
    return nullptr;
  };
  auto inSheet = [&](Sheet* sheet) -> NameDef* {
    if (NameDef* n = sheet->FindName(name)) {
      *ownerSheet = sheet;
      *ownerBook = sheet->workbook();
      return n;
    }
    return nullptr;
  };
  if (bang == std::string_view::npos || bang == 0) {
    Sheet* active = model.ActiveSheet();
    if (!active) return nullptr;
    if (NameDef* n = inSheet(active)) return n;
    return bang == 0 ? nullptr : inBook(active->workbook());
  }
  PrefixParts parts;
  if (!SplitPrefix(text.substr(0, bang), parts)) return nullptr;
  if (!parts.book.empty()) {
    std::string book = parts.book;
    size_t slash = book.find_last_of("\\/");
    // A path before the book name is dropped, leaving only the file name to match.
    if (slash != std::string::npos) book = book.substr(slash + 1);
    Workbook* wb = model.FindWorkbook(book);
    if (!wb) return nullptr;
    if (parts.sheet.empty()) return inBook(wb);
    Sheet* sheet = wb->FindSheet(parts.sheet);
    return sheet ? inSheet(sheet) : nullptr;
  }
  // A prefix without a book is tried first as a sheet of the active book, then as a book name.
  if (Workbook* active = model.ActiveWorkbook())
    if (Sheet* sheet = active->FindSheet(parts.sheet)) return inSheet(sheet);
  if (Workbook* wb = model.FindWorkbook(parts.sheet)) return inBook(wb);
  return nullptr;
}

namespace {

// Argument 0 is the name and 1 the definition, with 4 the hidden flag and 6 the local flag. A
// prefix may name a sheet of the active book but not another book.
int DefineNameHandler(CallContext& ctx) {
  Host& host = ctx.host;
  Model& model = host.model();
  Sheet* active = model.ActiveSheet();
  if (!active) return xlretFailed;
  std::string text;
  if (!ctx.Arg(0).IsText()) return xlretFailed;
  text = ctx.Arg(0).str();
  // "Sheet!name" defines a name of that sheet of the active book.
  Sheet* target = nullptr;
  size_t bang = text.rfind('!');
  if (bang != std::string::npos) {
    PrefixParts parts;
    if (!SplitPrefix(text.substr(0, bang), parts) || !parts.book.empty()) return xlretFailed;
    target = active->workbook()->FindSheet(parts.sheet);
    if (!target) return xlretFailed;
    text = text.substr(bang + 1);
  }
  if (!IsValidName(text)) return xlretFailed;
  bool hidden = false, local = false;
  if (ctx.Has(4) && !ArgBool(host, ctx.Arg(4), hidden)) return xlretFailed;
  if (ctx.Has(6) && !ArgBool(host, ctx.Arg(6), local)) return xlretFailed;
  // A local name with no sheet prefix belongs to the active sheet.
  if (local && !target) target = active;
  NameDef def;
  def.name = text;
  def.hidden = hidden;
  if (!ctx.Has(1)) {
    // Without a definition the name refers to the selection.
    if (!active->selection.object.empty() || active->type() == kChartSheet) return xlretFailed;
    def.kind = NameDef::kReference;
    def.value = Value::Reference(active->id(), active->selection.areas);
  } else if (!DefinitionFromValue(ctx.Arg(1), active, def)) {
    return xlretFailed;
  }
  if (def.kind == NameDef::kFormula) def.formula = FormulaLocalTo(model, *active->workbook(), def.formula);
  if (def.kind == NameDef::kReference) {
    for (const Area& a : def.value.areas())
      if (a.rowLast > host.LastRow()) return xlretFailed;
    if (!model.FindSheet(def.value.sheetId())) return xlretFailed;
  }
  std::vector<NameDef>& names = target ? target->names() : active->workbook()->names();
  // Matches case-insensitively, so redefining "Total" as "TOTAL" replaces the existing entry.
  auto it = std::find_if(names.begin(), names.end(), [&](const NameDef& n) { return EqualsNoCase(n.name, text); });
  if (it != names.end()) {
    def.name = it->name;  // Excel keeps the spelling of the first definition
    *it = def;
  } else {
    names.push_back(def);
  }
  active->workbook()->dirty = true;
  return ctx.AnswerBool(true);
}

int DeleteNameHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  if (!ctx.Arg(0).IsText()) return xlretFailed;
  Sheet* sheet;
  Workbook* book;
  NameDef* def = FindNameText(model, ctx.Arg(0).str(), &sheet, &book);
  if (!def) return xlretFailed;
  std::vector<NameDef>& names = sheet ? sheet->names() : book->names();
  // `def` points into its owner's vector, so its offset from data() gives the position to erase.
  names.erase(names.begin() + (def - names.data()));
  book->dirty = true;
  return ctx.AnswerBool(true);
}

// Info 1 gives the definition text, cut to 255 bytes; 2 tells whether the name belongs to a sheet;
// 3 tells whether it is hidden. `book` is passed as home, so references into the name's own book
// show no book prefix.
int GetNameHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  if (!ctx.Arg(0).IsText()) return ctx.AnswerError(xlerrValue);
  int info = 1;
  if (ctx.Has(1) && !ArgInt(ctx.host, ctx.Arg(1), info)) return ctx.AnswerError(xlerrValue);
  Sheet* sheet;
  Workbook* book;
  NameDef* def = FindNameText(model, ctx.Arg(0).str(), &sheet, &book);
  if (!def) return ctx.AnswerError(xlerrName);
  switch (info) {
    case 1: {
      std::string text = DefinitionText(model, *def, book);
      if (text.size() > 255) text.resize(255);
      return ctx.AnswerText(text);
    }
    case 2:
      return ctx.AnswerBool(sheet != nullptr);
    case 3:
      return ctx.AnswerBool(def->hidden);
    default:
      return ctx.AnswerError(xlerrValue);
  }
}

int NamesHandler(CallContext& ctx) {
  Model& model = ctx.host.model();
  int type = 1;
  // Type 1 lists visible names, 2 hidden ones and 3 all of them; the pattern defaults to "*".
  if (ctx.Has(1) && (!ArgInt(ctx.host, ctx.Arg(1), type) || type < 1 || type > 3)) return ctx.AnswerError(xlerrValue);
  std::string pattern = "*";
  if (ctx.Has(2) && !ArgText(ctx.host, ctx.Arg(2), pattern)) return ctx.AnswerError(xlerrValue);
  const std::vector<NameDef>* names = nullptr;
  if (!ctx.Has(0)) {
    Workbook* book = model.ActiveWorkbook();
    if (!book) return ctx.AnswerError(xlerrNA);
    names = &book->names();
  } else {
    std::string doc;
    if (!ArgText(ctx.host, ctx.Arg(0), doc) || doc.empty()) return ctx.AnswerError(xlerrValue);
    // "[Book]Sheet" gives that sheet's names. "[Book]" or "Book" gives the book's names, and any
    // other text is tried as a sheet name.
    if (doc.front() == '[' && doc.back() != ']') {
      Sheet* sheet = model.FindSheetByName(doc);
      if (!sheet) return ctx.AnswerError(xlerrValue);
      names = &sheet->names();
    } else if (Workbook* book = model.FindWorkbook(doc.front() == '[' ? doc.substr(1, doc.size() - 2) : doc)) {
      names = &book->names();
    } else if (Sheet* sheet = model.FindSheetByName(doc)) {
      names = &sheet->names();
    } else {
      return ctx.AnswerError(xlerrValue);
    }
  }
  std::vector<std::string> found;
  for (const NameDef& n : *names) {
    if (type == 1 && n.hidden) continue;
    if (type == 2 && !n.hidden) continue;
    if (WildcardMatch(pattern, n.name)) found.push_back(n.name);
  }
  // Matching names come back as one row, sorted case-insensitively, or as #N/A when none match.
  if (found.empty()) return ctx.AnswerError(xlerrNA);
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
  std::vector<Value> elements;
  for (const std::string& n : found) elements.push_back(Value::Text(n));
  const int count = int(elements.size());
  return ctx.Answer(Value::Array(1, count, std::move(elements)));
}

// The last two numbers match the argument range each handler reads; DEFINE.NAME, for example,
// reads up to index 6, its seventh argument.
HandlerRegistration registrations[] = {
    {xlcDefineName, "DEFINE.NAME", DefineNameHandler, 1, 7},
    {xlcDeleteName, "DELETE.NAME", DeleteNameHandler, 1, 1},
    {xlfGetName, "GET.NAME", GetNameHandler, 1, 2},
    {xlfNames, "NAMES", NamesHandler, 0, 3},
};

}  // namespace

}  // namespace simexcel
