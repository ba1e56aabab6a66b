// CValue, CValueType, the variable types.
#include "data/value.h"

#include <cstring>
#include <new>

// SizeOf indexes this by a code's low nibble. TypeEmpty's nibble is 15, so an empty value has
// element size 0 and copies or compares no payload bytes.
const size_t theElementSizes[16] = {2, 2, 2, 4, 8, sizeof(CStr), 4, 1, sizeof(CValue), 0, 0, 0, 0, 0, 0, 0};

int32_t theVariableTypes[kVariableTypeCount];

// The slots follow ListIndex's order, so for each of these five codes
// GetVariableType(CValueType(code).ListIndex()) gives the code back. Continuous sits at 2.
void InitVariableTypes() {
  theVariableTypes[0] = TypeNominal;
  theVariableTypes[1] = TypeOrdinal;
  theVariableTypes[2] = TypeContinuous;
  theVariableTypes[3] = TypeString;
  theVariableTypes[4] = TypeLong;
}

namespace {
// The list is filled when the add-in loads, before any command reads it.
struct VariableTypesInit {
  VariableTypesInit() { InitVariableTypes(); }
} theVariableTypesInit;
}  // namespace

int32_t GetVariableType(int32_t index) {
  if (index < 0 || index >= kVariableTypeCount) return TypeEmpty;
  return theVariableTypes[index];
}

// ---- CValueType -----------------------------------------------------------------------

size_t CValueType::SizeOf(int32_t n) const {
  // A count of zero or less gives 0, which makes ElementPtr(0) of an array its items pointer.
  // Example: TypeContinuous has nibble 4, so 8 bytes each and SizeOf(3) is 24. An object or
  // reference code costs one pointer per element.
  if (n <= 0) return 0;
  const size_t each = (m_code & (TypeObject | TypeByRef)) ? sizeof(void*) : theElementSizes[m_code & 15];
  return each * static_cast<size_t>(n);
}

// Uses the base code, so an array or reference of nominal still gives 0. Float, bool, nested
// values and TypeEmpty all fall to slot 2.
int32_t CValueType::ListIndex() const {
  switch (GetBase()) {
    case TypeNominal:
      return 0;
    case TypeOrdinal:
      return 1;
    case TypeString:
      return 3;
    case TypeLong:
      return 4;
    default:
      return 2;
  }
}

// ---- CValue ---------------------------------------------------------------------------

CValue::CValue(int32_t type) : m_type(type), m_count(0) { m_payload.pointer = nullptr; }

CValue::CValue(CRefCounted* object) : m_type(TypeEmpty), m_count(0) {
  m_payload.pointer = nullptr;
  if (object == nullptr) return;
  m_type = TypeObject;
  m_payload.object = object;
  object->AddRef();
}

CValue::CValue(int32_t type, const void* data, int32_t count) : m_type(TypeEmpty), m_count(0) {
  m_payload.pointer = nullptr;
  // A reference code's data holds a pointer, which is followed once. Both the reference and array
  // flags are cleared, so the result is a scalar made from the element pointed to.
  if (type & TypeByRef) {
    type &= ~(TypeByRef | TypeArray);
    data = data ? *static_cast<void* const*>(data) : nullptr;
  }
  if ((type & TypeArray) && count < 0) {
    // The array value at data: count in bytes 4-7, items in bytes 8-15.
    const CValue* array = static_cast<const CValue*>(data);
    count = array ? array->m_count : 0;
    data = array ? array->m_payload.pointer : nullptr;
  }
  m_type = type;
  m_count = count;
  if (type & TypeArray) {
    m_payload.pointer = const_cast<void*>(data);
  } else if (data != nullptr) {
    if ((type & 15) == (TypeValue & 15) && !(type & TypeObject)) {
      // The nested value replaces this one whole, its own type code included.
      std::memcpy(static_cast<void*>(this), data, sizeof(CValue));
    } else {
      // The copy is capped at the 8 payload bytes, and the rest stays zero from the cleared
      // payload. A string copies its CStr's bytes and an object code copies the pointer;
      // TakeOwnership then adds the hold each needs.
      size_t size = CValueType(type).ElementSize();
      if (size > sizeof m_payload) size = sizeof m_payload;
      std::memcpy(m_payload.bytes, data, size);
    }
  }
  // Runs on every path, the nested copy included, so the new value holds its own reference on
  // whatever string block or object it ended up with.
  TakeOwnership();
}

CValue::CValue(const CValue& other) : m_type(TypeEmpty), m_count(0) {
  m_payload.pointer = nullptr;
  CopyFrom(other);
}

CValue& CValue::operator=(const CValue& other) {
  // Without this check, Clear would release the object or string block that CopyFrom is about to
  // copy.
  if (this == &other) return *this;
  Clear();
  CopyFrom(other);
  return *this;
}

void CValue::TakeOwnership() {
  if (m_type & (TypeByRef | TypeArray)) return;
  if (m_type & TypeObject) {
    if (m_payload.object == nullptr) {
      m_type = TypeEmpty;
    } else {
      m_payload.object->AddRef();
    }
  } else if (GetBase() == TypeString) {
    // One more holder of the shared text block: a copy made in scratch storage and
    // never destroyed leaves exactly that behind.
    alignas(CStr) unsigned char scratch[sizeof(CStr)];
    new (scratch) CStr(GetString());
  }
}

// Fields are reset before the release, so the value already reads as empty while SafeRelease runs.
// Arrays and references are only forgotten.
void CValue::Clear() {
  if (!(m_type & (TypeByRef | TypeArray))) {
    if (m_type & TypeObject) {
      CRefCounted* object = m_payload.object;
      m_payload.object = nullptr;
      m_type = TypeEmpty;
      SafeRelease(object);
    } else if (GetBase() == TypeString) {
      reinterpret_cast<CStr*>(&m_payload)->~CStr();
    }
  }
  m_type = TypeEmpty;
  m_count = 0;
  m_payload.pointer = nullptr;
}

void CValue::CopyFrom(const CValue& other) {
  // Assumes this holds nothing owned: the copy constructor starts empty and operator= clears
  // first.
  std::memcpy(static_cast<void*>(this), &other, sizeof(CValue));
  TakeOwnership();
}

// Each setter builds a temporary and assigns it. The assignment adds one hold on a string or
// object and the temporary's destructor drops its own, leaving one.
void CValue::SetBool(bool value) {
  const unsigned char byte = value ? 1 : 0;
  *this = CValue(TypeBool, &byte, 0);
}
void CValue::SetDouble(double value) { *this = CValue(TypeContinuous, &value, 0); }
void CValue::SetLong(int32_t value) { *this = CValue(TypeLong, &value, 0); }
void CValue::SetFloat(float value) { *this = CValue(TypeFloat, &value, 0); }
void CValue::SetString(const CStr& text) { *this = CValue(TypeString, &text, 0); }
void CValue::SetString(const char* text) {
  const CStr temporary(text);
  SetString(temporary);
}
// The constructor reads element bytes, so the pointer's address is passed. A null object ends as
// TypeEmpty.
void CValue::SetObject(CRefCounted* object) { *this = CValue(TypeObject, &object, 0); }

bool CValue::operator==(const CValue& other) const {
  if (m_type != other.m_type) return false;
  if (m_type & TypeArray) return m_payload.pointer == other.m_payload.pointer && m_count == other.m_count;
  if (m_type & (TypeObject | TypeByRef)) return m_payload.pointer == other.m_payload.pointer;
  // Scalars compare their element size: 4 bytes for TypeLong, 8 for a double. A string compares
  // its CStr's pointer bytes, so equal texts in separate blocks differ.
  size_t size = CValueType(m_type).ElementSize();
  if (size > sizeof m_payload) size = sizeof m_payload;
  return std::memcmp(m_payload.bytes, other.m_payload.bytes, size) == 0;
}

bool CValue::IsMissing() const {
  const int32_t base = GetBase();
  if (base == TypeEmpty) return true;
  // An array without elements or a reference to nothing has no first element to test.
  if ((m_type & TypeArray) && (m_count <= 0 || m_payload.pointer == nullptr)) return true;
  if ((m_type & TypeByRef) && m_payload.pointer == nullptr) return true;
  const void* element = ElementPtr(0);
  if (base & TypeObject) return *static_cast<CRefCounted* const*>(element) == nullptr;
  if (base == TypeContinuous) {
    double value;
    std::memcpy(&value, element, sizeof value);
    return ::IsMissing(value);
  }
  // Longs, floats, codes, strings and bools are never missing.
  return false;
}

bool CValue::IsObjectOfType(CTypeTag tag) const {
  if (m_type & (TypeArray | TypeByRef)) return false;
  return (m_type & TypeObject) && m_payload.object != nullptr && m_payload.object->IsOfType(tag);
}

void* CValue::ElementPtr(int32_t i) {
  if (m_type & TypeArray) {
    // Example: element 2 of a continuous array is 16 bytes past the items.
    return static_cast<char*>(m_payload.pointer) + CValueType(m_type).SizeOf(i);
  }
  if (m_type & TypeByRef) return m_payload.pointer;
  return m_payload.bytes;
}
