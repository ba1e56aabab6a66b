// The results interface, field descriptors and their tables, rich-text runs.
#include "stats/results.h"

namespace {

// The table being built; each table links to the one under it.
Results::FieldTable* theLayoutTop = nullptr;

// Byte that both opens a run (at its start) and closes it (the first such byte after the font
// name).
constexpr unsigned char kRunMarker = 255;

}  // namespace

// ---- Results -----------------------------------------------------------------------------

const Results::Field* const* Results::GetFields() const {
  // A class that adds no fields answers this terminator-only array, and BeginLayout copies nothing
  // from it, so a derived table built on it starts empty.
  static const Field* const empty[] = {nullptr};
  return empty;
}

void Results::Request(int32_t /*mask*/) {}
void Results::Update(int32_t /*mask*/) {}

void Results::FieldLabel(CStr& out, const Field& /*field*/, const CStr& label) { out = label; }

void Results::FieldNote(CStr& out, const Field& /*field*/) { out.Empty(); }

// Member positions 0 to 3 mean the record itself; Embedded, Group and Blank leave the member at 0.
// A by-reference type stores a pointer at the member, so the pointer's target is answered instead
// of the member's own address.
void* Results::FieldAddress(const Field& field) {
  char* record = reinterpret_cast<char*>(this);
  if (field.GetMember() < 4) return record;
  char* member = record + field.GetMember();
  if (field.GetType() & kFieldTypeByReference) return *reinterpret_cast<void**>(member);
  return member;
}

int32_t Results::RecordSize() const { return 0; }

// For example, count 3 gives 3 rows by 1 column, or 1 row by 3 columns with kStyleAcross; a
// run-time count of -1 moves to columns the same way.
bool Results::FieldExtent(const Field& field, int32_t& rows, int32_t& columns) {
  rows = field.GetCount();
  columns = 1;
  if (field.GetStyle() & kStyleAcross) {
    columns = rows;
    rows = 1;
  }
  return (field.GetStyle() & kStyleLabelBeside) != 0;
}

// The byte offset from owner's Results part. Field stores it as int16_t, so the member must lie
// within 32767 bytes of that part.
int32_t Results::MemberPosition(const Results* owner, const void* member) {
  return static_cast<int32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(owner));
}

// The table is cleared first, so building it again does not repeat entries. Base entries are
// copied only up to their null. Pushing the table makes every Field constructed from now on join
// it.
void Results::BeginLayout(FieldTable& table, const Field* const* base) {
  table.m_entries.RemoveAll();
  if (base != nullptr) {
    for (const Field* const* entry = base; *entry != nullptr; ++entry) table.m_entries.Add(*entry);
  }
  table.m_below = theLayoutTop;
  theLayoutTop = &table;
}

// The terminator makes Get() a null-terminated array, and m_built lets BuildFieldTable return
// early on later calls. The stack is popped only when this table is on top.
void Results::EndLayout(FieldTable& table) {
  table.m_entries.Add(nullptr);
  table.m_built = true;
  if (theLayoutTop == &table) theLayoutTop = table.m_below;
  table.m_below = nullptr;
}

Results::FieldTable* Results::CurrentLayout() { return theLayoutTop; }

// ---- Results::Field ----------------------------------------------------------------------

Results::Field::Field(const FieldInit& init)
    : Id(init.label),
      m_count(static_cast<int16_t>(init.count)),
      m_member(static_cast<int16_t>(init.member)),
      m_type(init.type),
      m_style(init.style),
      m_request(init.request),
      m_nested(init.nested),
      m_series(init.series),
      m_x(init.x),
      m_y(init.y) {
  // Descriptors join in construction order, which is the table's order. One constructed while no
  // layout is open joins no table.
  if (theLayoutTop != nullptr) theLayoutTop->m_entries.Add(this);
}

// The count comes from the builders' sizeof ratio: a double[3] gives count 3 and type
// kFieldTypeDouble | 0x40, while a single double keeps count 1 and the plain type.
Results::FieldInit Results::Field::Fixed(int32_t label, const Results* owner, const void* member, size_t count,
                                         uint32_t type, int32_t request, uint32_t style) {
  FieldInit init;
  init.label = label;
  init.count = static_cast<int32_t>(count);
  init.member = MemberPosition(owner, member);
  init.type = count > 1 ? (type | kFieldTypeArrayFlag) : type;
  init.style = style;
  init.request = request;
  return init;
}

// Count -1 marks a run-time extent: FieldValue then takes an array type's current size, or a
// single value for other types.
Results::FieldInit Results::Field::RunTime(int32_t label, const Results* owner, const void* member, uint32_t type,
                                           int32_t request, uint32_t style) {
  FieldInit init;
  init.label = label;
  init.count = -1;
  init.member = MemberPosition(owner, member);
  init.type = type;
  init.style = style;
  init.request = request;
  return init;
}

// The type stays kFieldTypeNested, so FieldValue answers an empty value and the report writer
// reads the record through its nested table. Calling record.GetFields() before this descriptor
// exists lets a first-time build push and pop its own table, so those descriptors do not land in
// the outer table.
Results::FieldInit Results::Field::Nested(int32_t label, const Results* owner, const Results& record, int32_t request,
                                          uint32_t style) {
  FieldInit init;
  init.label = label;
  init.member = MemberPosition(owner, &record);
  init.style = style;
  init.request = request;
  init.nested = record.GetFields();  // built now when never built: it pushes its own table
  return init;
}

Results::FieldInit Results::Field::Chart(int32_t label, const Results* owner, const Results& chart, int32_t request,
                                         uint32_t style) {
  FieldInit init = Nested(label, owner, chart, request, style);
  init.style |= kStyleChart;
  return init;
}

// Member 0 makes FieldAddress answer the record itself, read with another object's table.
Results::FieldInit Results::Field::Embedded(int32_t label, const Results& object, int32_t request, uint32_t style) {
  FieldInit init;
  init.label = label;
  init.member = 0;
  init.style = style;
  init.request = request;
  init.nested = object.GetFields();
  return init;
}

Results::FieldInit Results::Field::Group(int32_t label, int32_t request, uint32_t style) {
  FieldInit init;
  init.label = label;
  init.style = style;
  init.request = request;
  return init;
}

// An object entry with count 1 that is hidden and requests nothing.
Results::FieldInit Results::Field::Unlabelled(const Results* owner, const void* member) {
  FieldInit init;
  init.count = 1;
  init.member = MemberPosition(owner, member);
  init.type = kFieldTypeObject;
  init.style = kStyleHidden;
  init.request = kRequestNone;
  return init;
}

Results::FieldInit Results::Field::Blank() {
  FieldInit init;
  init.style = kStyleHidden;
  init.request = kRequestNone;
  return init;
}

// A group whose x and y point at descriptors that must already exist.
Results::FieldInit Results::Field::Series(int32_t series, int32_t label, const Field& x, const Field& y,
                                          uint32_t style) {
  FieldInit init = Group(label, kRequestAll, style | kStyleSeries);
  init.series = series;
  init.x = &x;
  init.y = &y;
  return init;
}

// ---- rich-text runs ----------------------------------------------------------------------

namespace {

// The run that starts at position, when it fits in the text: its parts' positions.
struct RunBounds {
  int32_t font = 0;     // first byte of the font name
  int32_t fontEnd = 0;  // first byte of the run's text
  int32_t close = 0;    // the closing marker
};

// Layout: marker, two number bytes, a length byte, the font name, the run's text, then the closing
// marker. A length byte of 4 at position 0 puts a 3-byte name at 4..6, so fontEnd is 7. The close
// search starts at fontEnd, so a 255 inside the name is never taken as the close, and an empty run
// text is allowed.
bool RunAt(const char* bytes, int32_t length, int32_t position, RunBounds& run) {
  auto at = [bytes](int32_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (position < 0 || position + 4 > length || at(position) != kRunMarker) return false;
  // The two numbers and the length are offset so that none is 0.
  if (at(position + 1) == 0 || at(position + 2) == 0 || at(position + 3) == 0) return false;
  run.font = position + 4;
  run.fontEnd = run.font + at(position + 3) - 1;
  if (run.fontEnd > length) return false;
  for (int32_t i = run.fontEnd; i < length; ++i) {
    if (at(i) == kRunMarker) {
      run.close = i;
      return true;
    }
  }
  return false;
}

// The first position at or after start where a run fits; -1 when none.
int32_t NextRun(const char* bytes, int32_t length, int32_t start) {
  RunBounds run;
  // A 255 byte where RunAt fails is skipped, so it stays part of the plain piece.
  for (int32_t i = start; i < length; ++i) {
    if (static_cast<unsigned char>(bytes[i]) == kRunMarker && RunAt(bytes, length, i, run)) return i;
  }
  return -1;
}

}  // namespace

// Any position outside the text, including the -1 a previous call left, gives an empty piece and
// -1, which ends a caller's loop. The number bytes are decoded by subtracting 1 and 2: bytes 3 and
// 5 give second 2 and first 3.
CStr RichTextNextRun(const CStr& text, int32_t& position, int32_t& second, int32_t& first, CStr& fontName) {
  const char* bytes = text.c_str();
  const int32_t length = text.GetLength();
  second = -1;
  first = -1;
  fontName.Empty();
  if (position < 0 || position >= length) {
    position = -1;
    return CStr();
  }
  RunBounds run;
  if (RunAt(bytes, length, position, run)) {
    second = static_cast<unsigned char>(bytes[position + 1]) - 1;
    first = static_cast<unsigned char>(bytes[position + 2]) - 2;
    fontName = CStr(bytes + run.font, run.fontEnd - run.font);
    position = run.close + 1;
    CStr piece(bytes + run.fontEnd, run.close - run.fontEnd);
    return piece;
  }
  // The search starts past position because no run starts there, so next is always greater and
  // each call advances. For "ab" followed by a run at 2, the piece is "ab" and position becomes 2.
  int32_t next = NextRun(bytes, length, position + 1);
  int32_t end = next < 0 ? length : next;
  CStr piece(bytes + position, end - position);
  position = next;
  return piece;
}

// The pieces are concatenated until position is -1, keeping each run's text and dropping its
// markers, numbers and font name. Empty text yields empty at once.
CStr RichTextStrip(const CStr& text) {
  CStr plain;
  int32_t position = 0;
  int32_t second = 0;
  int32_t first = 0;
  CStr font;
  while (position >= 0) plain += RichTextNextRun(text, position, second, first, font);
  return plain;
}
