// Text boxes on a sheet: CREATE.OBJECT(6), PATTERNS and FORMAT.TEXT on a selected text
// box, the positions GET.OBJECT answers for every drawing object (types 4 to 9), and the
// text boxes' lines in the file format and in a printed sheet.
//
// Drawing objects lie on whole cells here: an object's top-left corner is the top-left
// corner of its first cell and its bottom-right corner the top-left corner of the cell
// diagonally after its last one, so every offset within a cell is 0.
#include <algorithm>
#include <cmath>

#include "charts.h"
#include "handler_util.h"
#include "refs.h"
#include "text_util.h"

namespace simexcel {

namespace {

const char* const kHorizontal[] = {"", "left", "centre", "right", "justify"};
const char* const kVertical[] = {"", "top", "centre", "bottom", "justify"};

void MarkDirty(Sheet& sheet) {
  if (sheet.workbook()) sheet.workbook()->dirty = true;
}

// The text box selected on the active sheet (out of a chart), or null.
DrawingObject* SelectedTextBox(Model& model, Sheet** sheet = nullptr) {
  Sheet* active = model.ActiveSheet();
  if (!active || EnteredChart(model) || active->selection.object.empty()) return nullptr;
  for (DrawingObject& o : active->objects)
    if (o.textBox && EqualsNoCase(o.name, active->selection.object)) {
      if (sheet) *sheet = active;
      return &o;
    }
  return nullptr;
}

// The cell of a corner argument: one cell of the active sheet.
bool CornerCell(Host& host, const Value& v, const Sheet* active, int32_t& row, int32_t& col) {
  Sheet* sheet;
  std::vector<Area> areas;
  if (!ArgRef(host, v, sheet, areas) || sheet != active || areas.size() != 1 || areas[0].CellCount() != 1)
    return false;
  row = areas[0].rowFirst;
  col = areas[0].colFirst;
  return true;
}

// An offset within a corner's cell: only 0 is offered (objects lie on whole cells).
bool ZeroOffset(Host& host, const Value& v) {
  double d;
  return ArgNumber(host, v, d) && d == 0;
}

int CreateObjectHandler(CallContext& ctx) {
  Host& host = ctx.host;
  Model& model = host.model();
  int type;
  // Only text boxes are offered, and without the fill argument.
  if (!ArgInt(host, ctx.Arg(0), type) || type != 6 || ctx.Has(8)) return xlretFailed;
  Sheet* sheet = model.ActiveSheet();
  if (!sheet || EnteredChart(model) || sheet->type() == kChartSheet) return xlretFailed;
  int32_t row1, col1, row2, col2;
  for (int i = 1; i <= 6; ++i)
    if (!ctx.Has(i)) return xlretFailed;
  if (!CornerCell(host, ctx.Arg(1), sheet, row1, col1) || !ZeroOffset(host, ctx.Arg(2)) ||
      !ZeroOffset(host, ctx.Arg(3)) || !CornerCell(host, ctx.Arg(4), sheet, row2, col2) ||
      !ZeroOffset(host, ctx.Arg(5)) || !ZeroOffset(host, ctx.Arg(6)))
    return xlretFailed;
  // The second corner lies below and right of the first: the box covers the cells
  // between them.
  if (row2 <= row1 || col2 <= col1) return xlretFailed;
  TextBox box;
  if (ctx.Has(7) && (!ArgText(host, ctx.Arg(7), box.text) || box.text.size() > 255)) return xlretFailed;
  uint32_t id = 1;
  for (const DrawingObject& o : sheet->objects) id = std::max(id, o.id + 1);
  DrawingObject object;
  object.id = id;
  object.name = "Text Box " + std::to_string(id);
  object.kind = "textbox";
  object.at = Area{row1, row2 - 1, col1, col2 - 1};
  object.textBox = std::move(box);
  sheet->objects.push_back(std::move(object));
  // Excel selects the object it made.
  sheet->selection.object = sheet->objects.back().name;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

int FormatTextHandler(CallContext& ctx) {
  Sheet* sheet;
  DrawingObject* object = SelectedTextBox(ctx.host.model(), &sheet);
  if (!object) return xlretFailed;
  // The orientation and the automatic settings are not offered.
  for (int i = 2; i < ctx.Count(); ++i)
    if (ctx.Has(i)) return xlretFailed;
  TextBox box = *object->textBox;
  int* const fields[] = {&box.horizontal, &box.vertical};
  for (int i = 0; i < 2; ++i)
    if (ctx.Has(i) && (!ArgInt(ctx.host, ctx.Arg(i), *fields[i]) || *fields[i] < 1 || *fields[i] > 4))
      return xlretFailed;
  *object->textBox = box;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

HandlerRegistration registrations[] = {
    {xlcCreateObject, "CREATE.OBJECT", CreateObjectHandler, 1, 9},
    {xlcFormatText, "FORMAT.TEXT", FormatTextHandler, 0, 8},
};

// ---- the file format ----

std::string TextBoxLine(const DrawingObject& o, const Model& model) {
  const TextBox& box = *o.textBox;
  std::string line = "textbox " + Quote(o.name) + " id=" + std::to_string(o.id) +
                     " at=" + AreaTextA1(o.at, model.LastRow(), {false, false, false, false}) +
                     " text=" + Quote(box.text);
  if (box.border == 2) line += " border=none";
  if (box.horizontal != 1) line += std::string(" halign=") + kHorizontal[box.horizontal];
  if (box.vertical != 1) line += std::string(" valign=") + kVertical[box.vertical];
  return line;
}

bool AlignmentWord(const std::string& word, const char* const (&names)[5], int& out) {
  for (int k = 1; k < 5; ++k)
    if (word == names[k]) {
      out = k;
      return true;
    }
  return false;
}

void ReadTextBox(FileReadContext& ctx, const FileSection& section) {
  const int line = section.head.number;
  Sheet* sheet = ctx.sheet();
  if (!sheet) return ctx.Fail(line, "this line belongs to a sheet, but no \"sheet\" line came before it");
  if (!section.body.empty()) return ctx.Fail(section.body.front().number, "a text box takes no indented lines");
  std::vector<std::string> words;
  DrawingObject o;
  o.kind = "textbox";
  TextBox box;
  double id;
  if (!SplitWords(section.head.text, words) || words.size() < 5 || !Unquote(words[1], o.name) || o.name.empty() ||
      words[2].rfind("id=", 0) != 0 || !ParseNumber(words[2].substr(3), id) || id < 0 || id > 0x7FFFFFFF ||
      id != std::floor(id) || words[3].rfind("at=", 0) != 0 ||
      !ParseAreaA1(words[3].substr(3), ctx.host().LastRow(), o.at) || words[4].rfind("text=", 0) != 0 ||
      !Unquote(words[4].substr(5), box.text))
    return ctx.Fail(line, "\"textbox\" takes \"name\" id=n at=range text=\"text\"");
  o.id = uint32_t(id);
  for (size_t i = 5; i < words.size(); ++i) {
    const std::string& word = words[i];
    bool ok = false;
    if (word == "border=none") {
      box.border = 2;
      ok = true;
    } else if (word.rfind("halign=", 0) == 0) {
      ok = AlignmentWord(word.substr(7), kHorizontal, box.horizontal);
    } else if (word.rfind("valign=", 0) == 0) {
      ok = AlignmentWord(word.substr(7), kVertical, box.vertical);
    }
    if (!ok) return ctx.Fail(line, "unknown text box attribute \"" + word + "\"");
  }
  for (const DrawingObject& other : sheet->objects)
    if (EqualsNoCase(other.name, o.name)) return ctx.Fail(line, "the sheet has two objects " + o.name);
  o.textBox = std::move(box);
  sheet->objects.push_back(std::move(o));
}

const SectionReaderRegistration kTextBoxReader("textbox", ReadTextBox);

}  // namespace

int TextBoxPatterns(CallContext& ctx) {
  Sheet* sheet;
  DrawingObject* object = SelectedTextBox(ctx.host.model(), &sheet);
  if (!object) return xlretFailed;
  // The border's automatic setting or none; a custom border (0, with its style, colour
  // and weight), the shadow and the fill are not offered.
  for (int i = 1; i < ctx.Count(); ++i)
    if (ctx.Has(i)) return xlretFailed;
  int border;
  if (!ctx.Has(0) || !ArgInt(ctx.host, ctx.Arg(0), border) || (border != 1 && border != 2)) return xlretFailed;
  object->textBox->border = border;
  MarkDirty(*sheet);
  return ctx.AnswerBool(true);
}

bool IsTextBoxSelected(Model& model) { return SelectedTextBox(model) != nullptr; }

int ObjectPosition(CallContext& ctx, const DrawingObject& object, int type) {
  const int32_t lastRow = ctx.host.model().LastRow();
  const Area& at = object.at;
  switch (type) {
    case 4:
      return ctx.AnswerText(AreaTextR1C1(Area::Cell(at.rowFirst, at.colFirst), lastRow));
    case 7:
      // The cell after the object's last one; an object that reaches the sheet's last
      // row or column has its corner on the sheet's edge, which no cell lies under.
      if (at.rowLast >= lastRow || at.colLast >= Model::kLastCol) return ctx.AnswerError(xlerrValue);
      return ctx.AnswerText(AreaTextR1C1(Area::Cell(at.rowLast + 1, at.colLast + 1), lastRow));
    case 5:
    case 6:
    case 8:
    case 9:
      return ctx.AnswerNumber(0);
    default:
      return ctx.AnswerError(xlerrValue);
  }
}

void WriteTextBoxes(FileWriteContext& out, const Sheet& sheet) {
  for (const DrawingObject& o : sheet.objects)
    if (o.textBox) out.Line(TextBoxLine(o, sheet.model()));
}

void PrintTextBoxes(const Sheet& sheet, std::ostream& out) {
  for (const DrawingObject& o : sheet.objects)
    if (o.textBox) out << TextBoxLine(o, sheet.model()) << "\n";
}

}  // namespace simexcel
