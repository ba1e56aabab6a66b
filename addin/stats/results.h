// The results interface: how an object whose values appear in a report describes them.
//
// Each class has one static field table, a null-terminated array of pointers to
// Results::Field, built the first time any object of the class is asked for it. A table
// begins with its base class's entries; nested records, charts and embedded objects are
// reached through a field's nested table. The report writer knows no test class: it walks
// the tables, requests the fields' masks, updates, and reads values, labels, notes and
// extents through the generic operations here.
//
// A field's member position is measured on a live object, from the address of its Results
// part to the member's address: positions 0 to 3 stand for the record itself. Every object
// of a class has the same layout, so whichever object builds the table, the positions hold
// for all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "stats/id.h"

class CValue;
class CRefCounted;

// Result masks of field descriptors.
constexpr int32_t kRequestAll = -1;
constexpr int32_t kRequestNone = 0;

// Type codes of field values (the tagged-value codes of the data model).
enum : uint32_t {
  kFieldTypeDouble = 0x8000404,
  kFieldTypeLong = 0x4000003,
  kFieldTypeExtended = 0xC000008,
  kFieldTypeString = 0x4000005,
  kFieldTypeObjectList = 0x50,
  kFieldTypeLongArray = 0x4000043,
  kFieldTypeDoubleArray = 0x8000444,
  kFieldTypeFloatArray = 0x4000046,
  kFieldTypeStringArray = 0x4000045,
  kFieldTypeObject = 16,
  kFieldTypeNested = 15,
  kFieldTypeArrayFlag = 0x40,
  kFieldTypeByReference = 0x20,
};

// Style bits of field descriptors.
enum : uint32_t {
  kStyleFormatMask = 0x0F,
  kStyleSecondValue = 0x10,
  kStyleHidden = 0x20,
  kStyleLabelBeside = 0x40,
  kStyleNote = 0x80,
  kStyleMerged = 0x100,
  kStyleAcross = 0x200,
  kStyleChart = 0x400,
  kStyleSeries = 0x800,
  // What a figure formatted from the data's number format is to the data's unit (above the
  // chart-data options; a figure with neither is a value of the data, such as a mean): a
  // spread or difference in the data's unit (an SD; a date format does not fit it), or a
  // figure without that unit or in its square (a skewness, a variance), which takes only an
  // ordinary number format.
  kStyleSpread = 0x100000,
  kStyleUnitless = 0x200000,
  // A figure formed by summing the values (a sum, a mean, a difference of means, a contrast):
  // its last bits may be the rounding of the values' decimals, so the report writer may show
  // it as zero where it is within that rounding. No other figure may be so read: a spread is
  // formed around the mean and is exactly 0 for equal values, and a median, quartile or
  // extreme is one of the values (or midway between two), however small against the others.
  kStyleSumOfValues = 0x400000,
};

class Results {
 public:
  struct Field;
  struct FieldInit;
  class FieldTable;

  Results() = default;
  Results(const Results&) = default;
  Results& operator=(const Results&) = default;
  virtual ~Results() = default;

  // 0. The class's field table; here, the table that holds only the terminator.
  virtual const Field* const* GetFields() const;
  // 1. Note that the result bits in mask are wanted; nothing here.
  virtual void Request(int32_t mask);
  // 2. Compute what mask needs; nothing here.
  virtual void Update(int32_t mask);
  // 3. The field's value (the data model's tagged value built from type, address and
  //    count). Defined with the tagged values; declared here to keep the slot order.
  virtual void FieldValue(const Field& field, CValue& out);
  // 4. The label to show; label is the text of the field's label id. Unchanged here.
  virtual void FieldLabel(CStr& out, const Field& field, const CStr& label);
  // 5. The note to show after the value; empty here.
  virtual void FieldNote(CStr& out, const Field& field);
  // 6. The field's data: the record itself for a member position below 4; else the
  //    member, and for a by-reference type the pointer stored there.
  virtual void* FieldAddress(const Field& field);
  // 7. The record's size: each class answers its own.
  virtual int32_t RecordSize() const;

  // Rows = count and columns = 1, exchanged for an across field; a run-time count
  // stays -1. Answers whether the label goes beside the values (style 0x40).
  static bool FieldExtent(const Field& field, int32_t& rows, int32_t& columns);
  // The extent of the field's current value: a run-time count in a column field is
  // taken from the value (an array's length, a variable's values under its criteria, a
  // contingency table's rows); an across field stays count rows by 1 column.
  bool FieldExtentOf(const Field& field, int32_t& rows, int32_t& columns);

  // The member position of member in owner, from owner's Results part.
  static int32_t MemberPosition(const Results* owner, const void* member);

  // ---- building tables ----
  // Copies base's entries into table (without its terminator) and makes table the one
  // that new descriptors join. Tables nest: a nested table's construction pushes and
  // pops its own on the same stack.
  static void BeginLayout(FieldTable& table, const Field* const* base);
  // Appends the terminator and removes table from the top of the stack.
  static void EndLayout(FieldTable& table);
  // The table new descriptors join; null when none is being built.
  static FieldTable* CurrentLayout();
};

// What a builder gives a new descriptor.
struct Results::FieldInit {
  int32_t label = 0;
  int32_t count = 0;
  int32_t member = 0;
  uint32_t type = kFieldTypeNested;
  uint32_t style = 0;
  int32_t request = kRequestAll;
  const Field* const* nested = nullptr;
  int32_t series = 0;
  const Field* x = nullptr;
  const Field* y = nullptr;
};

// One descriptor of a field table: a static object of the function that builds the
// table; it joins the table being built when it is constructed.
struct Results::Field : Id {
  explicit Field(const FieldInit& init);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  int32_t GetLabel() const { return GetId(); }
  int32_t GetCount() const { return m_count; }
  int32_t GetMember() const { return m_member; }
  uint32_t GetType() const { return m_type; }
  uint32_t GetStyle() const { return m_style; }
  int32_t GetRequest() const { return m_request; }
  const Field* const* GetNested() const { return m_nested; }
  int32_t GetSeries() const { return m_series; }
  const Field* GetX() const { return m_x; }
  const Field* GetY() const { return m_y; }

  // ---- builders: the count follows from the member's byte size ----
  template <typename T>
  static FieldInit Double(int32_t label, const Results* owner, const T& member, int32_t request, uint32_t style) {
    static_assert(std::is_same_v<std::remove_all_extents_t<T>, double>);
    return Fixed(label, owner, &member, sizeof(T) / sizeof(double), kFieldTypeDouble, request, style);
  }
  template <typename T>
  static FieldInit Long(int32_t label, const Results* owner, const T& member, int32_t request, uint32_t style) {
    static_assert(std::is_same_v<std::remove_all_extents_t<T>, int32_t>);
    return Fixed(label, owner, &member, sizeof(T) / sizeof(int32_t), kFieldTypeLong, request, style);
  }
  template <typename T>
  static FieldInit String(int32_t label, const Results* owner, const T& member, int32_t request, uint32_t style) {
    static_assert(std::is_same_v<std::remove_all_extents_t<T>, CStr>);
    return Fixed(label, owner, &member, sizeof(T) / sizeof(CStr), kFieldTypeString, request, style);
  }
  // Run-time counts (growable arrays and counted objects).
  static FieldInit DoubleArray(int32_t label, const Results* owner, const void* member, int32_t request,
                               uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeDoubleArray, request, style);
  }
  static FieldInit LongArray(int32_t label, const Results* owner, const void* member, int32_t request,
                             uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeLongArray, request, style);
  }
  static FieldInit FloatArray(int32_t label, const Results* owner, const void* member, int32_t request,
                              uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeFloatArray, request, style);
  }
  static FieldInit StringArray(int32_t label, const Results* owner, const void* member, int32_t request,
                               uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeStringArray, request, style);
  }
  static FieldInit ObjectList(int32_t label, const Results* owner, const void* member, int32_t request,
                              uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeObjectList, request, style);
  }
  static FieldInit Object(int32_t label, const Results* owner, const void* member, int32_t request, uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeObject, request, style);
  }
  // A counted object that is a member of another object inside owner.
  static FieldInit ObjectMember(int32_t label, const Results* owner, const void* member, int32_t request,
                                uint32_t style) {
    return RunTime(label, owner, member, kFieldTypeObject, request, style);
  }
  // A member record, read through its own table.
  static FieldInit Nested(int32_t label, const Results* owner, const Results& record, int32_t request,
                          uint32_t style);
  // A chart member: a nested record with style 0x400.
  static FieldInit Chart(int32_t label, const Results* owner, const Results& chart, int32_t request, uint32_t style);
  // The record itself, read through the given object's table.
  static FieldInit Embedded(int32_t label, const Results& object, int32_t request, uint32_t style);
  // A heading that only leads to its children.
  static FieldInit Group(int32_t label, int32_t request, uint32_t style);
  // A variable entry without label, never shown (sets the number formats of its siblings).
  static FieldInit Unlabelled(const Results* owner, const void* member);
  // A spacer.
  static FieldInit Blank();
  // A series of a chart: its x and y fields are descriptors of the same table.
  static FieldInit Series(int32_t series, int32_t label, const Field& x, const Field& y, uint32_t style);

  static FieldInit Fixed(int32_t label, const Results* owner, const void* member, size_t count, uint32_t type,
                         int32_t request, uint32_t style);
  static FieldInit RunTime(int32_t label, const Results* owner, const void* member, uint32_t type, int32_t request,
                           uint32_t style);

 private:
  int16_t m_count;
  int16_t m_member;
  uint32_t m_type;
  uint32_t m_style;
  int32_t m_request;
  const Field* const* m_nested;
  int32_t m_series;
  const Field* m_x;
  const Field* m_y;
};

// A field table: the descriptors' pointers and the terminator once the layout ended.
class Results::FieldTable {
 public:
  FieldTable() = default;
  FieldTable(const FieldTable&) = delete;
  FieldTable& operator=(const FieldTable&) = delete;

  bool IsBuilt() const { return m_built; }
  const Field* const* Get() const { return m_entries.GetData(); }
  // The number of descriptors, terminator excluded.
  int32_t GetCount() const { return m_built ? m_entries.GetSize() - 1 : m_entries.GetSize(); }

 private:
  friend class Results;
  friend struct Results::Field;
  CDynArrayOf<const Field*, 8> m_entries;
  bool m_built = false;
  FieldTable* m_below = nullptr;  // the table under this one on the stack
};

// Builds a class's table in one statement:
//   static FieldTable table;
//   return BuildFieldTable(table, Base::GetFields(), [this] { static Field a = ...; });
// The descriptors are constructed by declare (its static objects) only on the first call.
template <typename Declare>
const Results::Field* const* BuildFieldTable(Results::FieldTable& table, const Results::Field* const* base,
                                             Declare declare) {
  if (table.IsBuilt()) return table.Get();
  Results::BeginLayout(table, base);
  declare();
  Results::EndLayout(table);
  return table.Get();
}

// ---- rich-text runs in labels and notes ------------------------------------------------

// The piece of text at position. A run (see RichTextRun) that starts there and fits
// in the text gives its text, its two numbers and its font name, and position moves past
// its closing byte. Otherwise the piece is plain text up to the next run that fits (to the
// end when none), the numbers are -1, the font name empty, and position moves to that
// run, or to -1 at the end. A byte 255 that starts no complete run is plain text.
CStr RichTextNextRun(const CStr& text, int32_t& position, int32_t& second, int32_t& first, CStr& fontName);
// The text without run markers.
CStr RichTextStrip(const CStr& text);
