// Category and Categories.
#include "data/categories.h"

#include "data/value.h"
#include "data/variable.h"
#include "foundation/stdexception.h"

namespace {
// Two values clash unless one is ordered below the other; a missing value clashes with
// any value.
bool NotOrderedApart(double a, double b) { return !(a < b) && !(a > b); }
}  // namespace

// Compares two labels character by character on a key: the byte after UpperCase1252, with ASCII
// capitals mapped back to small letters, so "Apple" and "apple" compare equal and '_' (95) orders
// before any letter (97 and up). Returns -1 or 1 at the first differing key, 0 only when both
// reach key 0 at the same step.
int32_t CompareLabels(const char* a, const char* b) {
  // The foundation's case rule; ASCII capitals then order as their small letters.
  auto key = [](char c) {
    const auto upper = static_cast<unsigned char>(UpperCase1252(c));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' + 'a' : int32_t(upper);
  };
  for (;; ++a, ++b) {
    const int32_t ka = key(*a), kb = key(*b);
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 0) return 0;
  }
}

// ---- Category -------------------------------------------------------------------------

Category::Category(const CStr& label, bool labelFromData, int32_t valueKind, double value, bool pinned)
    : m_label(label),
      m_labelFromData(labelFromData ? 1 : 0),
      m_pinned(pinned ? 1 : 0),
      m_valueKind(valueKind),
      m_value(valueKind == ValueNone ? theMissingValue : value) {}

// A number category that is not pinned.
Category::Category(double value, const CStr& label, bool labelFromData)
    : Category(label, labelFromData, ValueNumber, value, false) {}

// Copies label, flags, kind and value only; owner, code and position are not copied, so the copy
// belongs to no set until one assigns them.
Category::Category(const Category& other)
    : CRefCounted(),
      m_label(other.m_label),
      m_labelFromData(other.m_labelFromData),
      m_pinned(other.m_pinned),
      m_valueKind(other.m_valueKind),
      m_value(other.m_value) {}

// CheckDuplicate runs before anything changes, so a clashing label throws and leaves the category
// as it was.
void Category::SetLabel(const CStr& label, bool labelFromData) {
  if (m_owner) m_owner->CheckDuplicate(this, label, m_valueKind, m_value);
  m_label = label;
  m_labelFromData = labelFromData ? 1 : 0;
  if (m_owner) m_owner->MarkChanged();
}

// A missing number makes the category valueless rather than a number.
void Category::SetNumber(double value) { SetValue(IsMissing(value) ? ValueNone : ValueNumber, value); }

// Both checks throw before the assignment, so a rejected value leaves kind and value unchanged; an
// ordinal set also rejects a missing value whenever it has any other category.
void Category::SetValue(int32_t kind, double value) {
  if (m_owner) {
    m_owner->CheckDuplicate(this, m_label, kind, value);
    if (m_owner->m_type == TypeOrdinal && !m_owner->IsOrdinalValueFree(this, value)) {
      CStdException::ThrowId(IDS_ORDINAL_DUPLICATE, "%s%s", GetText().c_str(), CStr::Format("%g", value).c_str());
    }
  }
  m_value = value;
  m_valueKind = kind;
  if (m_owner) m_owner->MarkChanged();
}

// A boolean loads IDS_FALSE or the string after it; a category without a value gives an empty
// string.
CStr Category::FormatValue() const {
  if (m_valueKind == ValueBool) return CStr::Load(IDS_FALSE + (m_value != 0 ? 1 : 0));
  if (m_valueKind == ValueNumber) return CStr::Format("%g", m_value);
  return CStr();
}

// Example: label "Low" with value 1 gives "'Low' (=1)", and "(=1)" when withoutLabel is set; the
// result is then wrapped in the IDS_CATEGORY_TEXT message.
CStr Category::GetText(bool withoutLabel) const {
  CStr text;
  if (!withoutLabel && !m_label.IsEmpty()) text = CStr::Format("'%s'", m_label.c_str());
  if (HasValue()) {
    text += text.IsEmpty() ? "(=" : " (=";
    text += FormatValue();
    text += ")";
  }
  return CStr::FormatMessage(IDS_CATEGORY_TEXT, "%s", text.c_str());
}

// Values compare with NotOrderedApart, so a missing value matches any value, including another
// missing one.
bool Category::IsSameAs(const Category& other) const {
  return m_label == other.m_label && m_valueKind == other.m_valueKind && NotOrderedApart(m_value, other.m_value);
}

// ---- Categories -----------------------------------------------------------------------

Categories::Categories(int32_t type, VariableSource* owner) : m_type(type), m_owner(owner) {
  // The first category added takes code 0: the pinned, unlabelled, valueless one that the
  // duplicate and ordinal checks, FindByValue and GetUsed all skip.
  Add(new Category(CStr(), true, Category::ValueNone, theMissingValue, true), false);
}

Categories::Categories(const Categories& other)
    : CRefCounted(), CTrackChange(other), m_type(other.m_type), m_owner(nullptr) {
  // The code table is sized like the original's, so every category keeps its code and freed codes
  // stay empty slots.
  m_codes.InsertAt(CDynArray::kEnd, other.m_codes.GetSize());
  for (int32_t position = 0; position < other.m_display.GetSize(); ++position) {
    const Category* original = other.GetAt(position);
    Category* copy = new Category(*original);
    copy->m_flags = original->m_flags;
    copy->m_owner = this;
    copy->m_code = original->m_code;
    copy->m_position = position;
    m_display.Add(copy);
    m_codes.SetAt(original->m_code, copy);
  }
}

Categories::~Categories() {
  // Categories held elsewhere outlive the set: they no longer belong to it.
  for (int32_t i = 0; i < m_display.GetSize(); ++i) {
    Category* category = GetAt(i);
    category->m_owner = nullptr;
    category->m_code = -1;
    category->m_position = -1;
  }
}

// Starts at code 1 and skips the changed category. An empty label never clashes; values clash
// under NotOrderedApart. Example: an existing value 2 rejects a new 2, and an existing "A" rejects
// another "A".
void Categories::CheckDuplicate(const Category* changed, const CStr& label, int32_t kind, double value) const {
  const bool hasValue = kind == Category::ValueBool || kind == Category::ValueNumber;
  for (int32_t code = 1; code < m_codes.GetSize(); ++code) {
    const Category* other = GetByCode(code);
    if (other == nullptr || other == changed) continue;
    const bool sameLabel = !label.IsEmpty() && other->m_label == label;
    const bool sameValue = hasValue && other->HasValue() && NotOrderedApart(other->m_value, value);
    if (sameLabel || sameValue) {
      CStdException::ThrowId(IDS_ALREADY_HAS, "%s%s", GetName().c_str(), other->GetText().c_str());
    }
  }
}

// False when the value is missing, or when another category (code 1 up) is missing or holds the
// same value; with no other categories it is true even for a missing value.
bool Categories::IsOrdinalValueFree(const Category* category, double value) const {
  for (int32_t code = 1; code < m_codes.GetSize(); ++code) {
    const Category* other = GetByCode(code);
    if (other == nullptr || other == category) continue;
    if (IsMissing(value) || IsMissing(other->m_value) || other->m_value == value) return false;
  }
  return true;
}

void Categories::Renumber() {
  for (int32_t i = 0; i < m_display.GetSize(); ++i) GetAt(i)->m_position = i;
}

// The held reference releases a new category when CheckDuplicate throws. When sorted, a pinned
// category goes first; others go after a pinned first entry, valueless ones by label, valued ones
// after every valueless one and every smaller value. Example: [pinned, "b", 1, 3] plus value 2
// lands at position 3.
Category* Categories::Add(Category* category, bool sorted) {
  CRefPtr<Category> hold(category);
  CheckDuplicate(category, category->m_label, category->m_valueKind,
                 category->m_valueKind == Category::ValueNone ? 0.0 : category->m_value);

  const int32_t count = m_display.GetSize();
  int32_t position = count;
  if (sorted) {
    if (category->IsPinned()) {
      position = 0;
    } else {
      position = (count > 0 && GetAt(0)->IsPinned()) ? 1 : 0;
      if (category->HasValue()) {
        while (position < count && (!GetAt(position)->HasValue() || GetAt(position)->m_value < category->m_value)) {
          ++position;
        }
      } else {
        while (position < count && !GetAt(position)->HasValue() &&
               CompareLabels(GetAt(position)->m_label, category->m_label) < 0) {
          ++position;
        }
      }
    }
  }

  // Room in both lists first, so that a failed allocation changes nothing.
  int32_t code = 0;
  while (code < m_codes.GetSize() && m_codes.GetAt(code) != nullptr) ++code;
  // No empty slot: the table grows by one, so codes are reused lowest first.
  if (code == m_codes.GetSize()) m_codes.InsertAt(CDynArray::kEnd, 1);
  m_display.InsertAt(position, 1);
  m_display.SetAt(position, category);
  m_codes.SetAt(code, category);
  category->m_owner = this;
  // Codes are stored in 16 bits.
  category->m_code = static_cast<int16_t>(code);
  // Insertion shifts every later position, so all are renumbered.
  Renumber();
  MarkChanged();
  return category;
}

// Ignores null and categories of another set. The held reference keeps the category alive while it
// is detached; its code slot becomes an empty slot for the next Add.
void Categories::Remove(Category* category) {
  if (category == nullptr || category->m_owner != this) return;
  CRefPtr<Category> hold(category);
  const int32_t code = category->m_code;
  const int32_t position = category->m_position;
  category->m_code = -1;
  category->m_position = -1;
  category->m_owner = nullptr;
  m_codes.SetAt(code, nullptr);
  m_display.RemoveAt(position);
  Renumber();
  MarkChanged();
}

// Removes every category, code 0 included, then adds sorted copies. With mark, a copy whose label
// is not from the data, or that has both a label and a value, becomes user-defined. SetType runs
// last and may throw after the contents are replaced.
void Categories::Assign(const Categories& other, bool mark) {
  if (&other == this) return;
  while (m_display.GetSize() > 0) Remove(GetAt(m_display.GetSize() - 1));
  for (int32_t i = 0; i < other.m_display.GetSize(); ++i) {
    const Category* original = other.GetAt(i);
    Category* copy = new Category(*original);
    if (mark && (!copy->IsLabelFromData() || (!copy->m_label.IsEmpty() && copy->HasValue()))) {
      copy->SetUserDefined();
    }
    Add(copy, true);
  }
  SetType(other.m_type);
}

// An ordinal type needs every category from code 1 up to hold a value that is not missing and
// unique; otherwise it throws and the type stays.
void Categories::SetType(int32_t type) {
  if (type == TypeOrdinal) {
    for (int32_t code = 1; code < m_codes.GetSize(); ++code) {
      const Category* category = GetByCode(code);
      if (category && !IsOrdinalValueFree(category, category->m_value)) {
        CStdException::ThrowId(IDS_ORDINAL_REQUIRED);
      }
    }
  }
  m_type = type;
}

Category* Categories::FindByLabel(const char* label) const {
  for (int32_t i = 0; i < m_display.GetSize(); ++i) {
    if (GetAt(i)->m_label == label) return GetAt(i);
  }
  return nullptr;
}

// Only number categories outside code 0 match, by exact equality; the first in display order wins.
Category* Categories::FindByValue(double value) const {
  for (int32_t i = 0; i < m_display.GetSize(); ++i) {
    Category* category = GetAt(i);
    if (category->m_code != 0 && category->m_valueKind == Category::ValueNumber && category->m_value == value) {
      return category;
    }
  }
  return nullptr;
}

// Out-of-range codes give null, as do freed codes.
Category* Categories::GetByCode(int32_t code) const {
  if (code < 0 || code >= m_codes.GetSize()) return nullptr;
  return static_cast<Category*>(m_codes.GetAt(code));
}

// Counts, in display order, the categories other than code 0 that occur, adding each to list when
// one is given.
int32_t Categories::GetUsed(CRefPtrArray* list) const {
  int32_t used = 0;
  for (int32_t i = 0; i < m_display.GetSize(); ++i) {
    Category* category = GetAt(i);
    if (category->m_code == 0 || !category->Occurs()) continue;
    if (list) list->Add(category);
    ++used;
  }
  return used;
}

CStr Categories::GetUsedText() const {
  CStr text;
  for (int32_t i = 0; i < m_display.GetSize(); ++i) {
    const Category* category = GetAt(i);
    if (category->m_code != 0 && category->Occurs()) AppendCommaSeparated(text, category->m_label);
  }
  return text;
}

CStr Categories::GetName() { return CStr::Load(IDS_CATEGORIES); }

// A copied set has no owner, so Update does nothing for it.
void Categories::Update() {
  if (m_owner) m_owner->RefreshRepeats();
}
