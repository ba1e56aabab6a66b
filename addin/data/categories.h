// Categories of a nominal or ordinal variable.
//
// Each row of a categorical column stores a 16-bit code; the column's Categories turn a
// code into a Category with a label and, optionally, a value (the ordinal value that
// orders an ordinal variable, a boolean or a number). Code 0 is always the missing
// category, pinned first in the display order. Codes stay stable while a category
// lives, so cached codes keep their meaning when categories are added or reordered.
//
// Display order: the pinned category, then categories without a value by label (case
// ignored), then categories with a value by value. Categories added unsorted are
// appended, keeping the order of a header line.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class Categories;
class VariableSource;

class Category : public CRefCounted {
 public:
  enum : uint32_t {
    FlagOccurs = 1,       // occurs in the data read
    FlagUserDefined = 2,  // from a variable record or given by the user: written to the record
  };
  enum : int32_t { ValueNone = 0, ValueBool = 1, ValueNumber = 2 };

  // labelFromData: the label was taken from the data (not given by the user). A
  // category without a value (kind 0) holds the missing value.
  Category(const CStr& label, bool labelFromData, int32_t valueKind, double value, bool pinned);
  // A numeric category (kind 2).
  Category(double value, const CStr& label, bool labelFromData);
  // Label, label flag, kind, value and pinned copied; flags, code and owner cleared.
  Category(const Category& other);
  Category& operator=(const Category&) = delete;

  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CRefCounted::IsOfType(tag); }

  // Checks the owner for a duplicate (message 8196), then stores and stamps the owner.
  void SetLabel(const CStr& label, bool labelFromData);
  // Kind 2, or kind 0 for a missing value; then SetValue.
  void SetNumber(double value);
  // Checks the owner for a duplicate (8196) and, in an ordinal set, for a clashing or
  // missing ordinal value (98); then stores and stamps the owner.
  void SetValue(int32_t kind, double value);

  // "FALSE"/"TRUE" for kind 1, the value with "%g" for kind 2, else "".
  CStr FormatValue() const;
  // "category '<'label'> (=value)'", the label left out with withoutLabel.
  CStr GetText(bool withoutLabel = false) const;
  // Same label, same kind and values not ordered apart (a missing value matches any).
  bool IsSameAs(const Category& other) const;

  uint32_t GetFlags() const { return m_flags; }
  bool Occurs() const { return (m_flags & FlagOccurs) != 0; }
  bool IsUserDefined() const { return (m_flags & FlagUserDefined) != 0; }
  void SetFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  void SetOccurs(bool on = true) { SetFlag(FlagOccurs, on); }
  void SetUserDefined(bool on = true) { SetFlag(FlagUserDefined, on); }
  int16_t GetCode() const { return m_code; }
  Categories* GetOwner() const { return m_owner; }
  const CStr& GetLabel() const { return m_label; }
  bool IsLabelFromData() const { return m_labelFromData != 0; }
  bool IsPinned() const { return m_pinned != 0; }
  int32_t GetValueKind() const { return m_valueKind; }
  bool HasValue() const { return m_valueKind == ValueBool || m_valueKind == ValueNumber; }
  double GetValue() const { return m_value; }
  // Where the value lives (read as a cell by ordinal-as-continuous windows).
  const double* GetValuePtr() const { return &m_value; }
  int32_t GetPosition() const { return m_position; }

 private:
  friend class Categories;

  uint32_t m_flags = 0;
  int16_t m_code = -1;
  Categories* m_owner = nullptr;
  CStr m_label;
  uint8_t m_labelFromData;
  uint8_t m_pinned;
  int32_t m_valueKind;
  double m_value;
  int32_t m_position = -1;
};

class Categories : public CRefCounted, public CTrackChange {
 public:
  // type: TypeNominal or TypeOrdinal (TypeEmpty until set). Holds the missing category.
  Categories(int32_t type, VariableSource* owner);
  // Copies of every category with the same codes and display order; no owner.
  Categories(const Categories& other);
  Categories& operator=(const Categories&) = delete;
  ~Categories() override;

  // Duplicate check (8196), then inserts the category (sorted: at its place in the
  // display order; else at the end), gives it the first free code and stamps the set.
  Category* Add(Category* category, bool sorted);
  // Takes the category out of both lists (its code becomes free); a category of another
  // set is ignored.
  void Remove(Category* category);
  // Replaces every category by copies of the other set's, in its display order; mark
  // makes user-given ones user-defined. Then takes the other's type (SetType).
  void Assign(const Categories& other, bool mark);
  // TypeOrdinal requires every category to have a distinct value (else message 97, the
  // type unchanged); then the type is stored.
  void SetType(int32_t type);

  // First in display order with exactly this label; null when none.
  Category* FindByLabel(const char* label) const;
  // First category of kind 2 (not the missing one) with this value.
  Category* FindByValue(double value) const;
  Category* GetMissing() const { return GetByCode(0); }
  // The category of a code; null for a free or unknown code.
  Category* GetByCode(int32_t code) const;

  // The categories that occur in the data (the missing one never), in display order,
  // appended to list when given; answers their number.
  int32_t GetUsed(CRefPtrArray* list = nullptr) const;
  // Their labels joined with ", ".
  CStr GetUsedText() const;
  // "categories".
  static CStr GetName();
  // Asks the owner to refresh its caches and those of its repeated-measures group.
  void Update();

  int32_t GetType() const { return m_type; }
  VariableSource* GetOwner() const { return m_owner; }
  void SetOwner(VariableSource* owner) { m_owner = owner; }
  // Display list.
  int32_t GetCount() const { return m_display.GetSize(); }
  Category* GetAt(int32_t position) const { return static_cast<Category*>(m_display.GetAt(position)); }
  // Number of code slots (free ones included).
  int32_t GetCodeCount() const { return m_codes.GetSize(); }

 private:
  // Message 8196 when another category clashes with the label (when not empty) or, for
  // kind 1 or 2, with the value.
  void CheckDuplicate(const Category* changed, const CStr& label, int32_t kind, double value) const;
  // Whether value orders category apart from every other category.
  bool IsOrdinalValueFree(const Category* category, double value) const;
  void Renumber();

  friend class Category;

  CRefPtrArray m_display;
  CRefPtrArray m_codes;
  int32_t m_type;
  VariableSource* m_owner;
};

// String-table ids of the messages of categories.
enum : uint32_t {
  IDS_FALSE = 38,
  IDS_TRUE = 39,
  IDS_CATEGORIES = 49,
  IDS_CATEGORY_TEXT = 50,
  IDS_ORDINAL_REQUIRED = 97,
  IDS_ORDINAL_DUPLICATE = 98,
  IDS_ALREADY_HAS = 8196,
};

// Comparison of labels (and variable names) without regard to case, by UpperCase1252:
// <0, 0, >0; ASCII letters order as small letters.
int32_t CompareLabels(const char* a, const char* b);
