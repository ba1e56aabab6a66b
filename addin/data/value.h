// CValue, the tagged value every part of the add-in passes around (a cell, a category's
// value, a parameter, a report value), CValueType, the type code on its own, the list of
// variable types and the missing value.
//
// A CValue is 16 bytes: bytes 0-3 the 32-bit type code, bytes 8-15 the payload. A scalar
// is stored from byte 8 (1, 2, 4 or 8 bytes), so the 16 bytes of a value that owns
// nothing keep their meaning when stored (remembered parameters in the registry). On
// this 64-bit build a pointer (object, string, reference, array items) fills the whole
// payload, and an array's element count lives in bytes 4-7.
//
// Type code: bits 0-3 the storage kind (index into theElementSizes), 0x10 counted
// object, 0x20 by reference, 0x40 array, bits 8-15 the measurement scale (0x01 nominal,
// 0x02 ordinal, 0x04 continuous), bits 24-31 the width class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/refcount.h"
#include "numerics/missing.h"

enum : int32_t {
  TypeEmpty = 15,
  TypeObject = 0x10,
  TypeByRef = 0x20,
  TypeArray = 0x40,
  TypeBool = 0x1000007,
  TypeNominal = 0x2000101,
  TypeOrdinal = 0x2000202,
  TypeLong = 0x4000003,
  TypeString = 0x4000005,
  TypeFloat = 0x4000006,
  TypeContinuous = 0x8000404,
  TypeValue = 0xC000008,
};

// Byte size of one element by the low nibble of a type code: category codes 2, long 4,
// double 8, string one CStr, float 4, bool 1, nested value one CValue; nibbles 9-15 are 0.
extern const size_t theElementSizes[16];

// Holder of one type code.
class CValueType {
 public:
  constexpr CValueType(int32_t code = TypeEmpty) : m_code(code) {}  // NOLINT: a code is a type

  int32_t GetCode() const { return m_code; }
  operator int32_t() const { return m_code; }  // NOLINT
  // The code without the by-reference and array flags.
  int32_t GetBase() const { return m_code & ~(TypeByRef | TypeArray); }
  // Bytes of n elements: one pointer each for counted objects and references, else the
  // element size of the low nibble.
  size_t SizeOf(int32_t n) const;
  // Bytes of one element.
  size_t ElementSize() const { return SizeOf(1); }
  // Position in theVariableTypes: nominal 0, ordinal 1, string 3, long 4, any other 2.
  int32_t ListIndex() const;
  // Nominal or ordinal (bit 8 or 9 of the code).
  bool IsCategorical() const { return (m_code & 0x300) != 0; }
  static bool IsCategorical(int32_t code) { return (code & 0x300) != 0; }

 private:
  int32_t m_code;
};

// The five types a variable's column can have, in the order lists and dialogs offer them.
constexpr int32_t kVariableTypeCount = 5;
extern int32_t theVariableTypes[kVariableTypeCount];
void InitVariableTypes();
// The code at index (0-4); TypeEmpty outside.
int32_t GetVariableType(int32_t index);

// String-table ids of the type names of requirement messages.
enum : uint32_t {
  IDS_TYPE_CONTINUOUS = 66,
  IDS_TYPE_CATEGORICAL = 67,
  IDS_TYPE_NOMINAL = 68,
  IDS_TYPE_ORDINAL = 69,
  IDS_TYPE_AT_LEAST_ORDINAL = 70,
  IDS_TYPE_INFORMATION = 71,
  IDS_TYPE_COUNT = 72,
  IDS_TYPE_DICHOTOMOUS = 73,
  IDS_TYPE_FLOAT = 74,
};

class CValue {
 public:
  // A value of the type with a cleared payload and count 0.
  explicit CValue(int32_t type = TypeEmpty);
  // TypeObject holding one reference on object; TypeEmpty for null.
  explicit CValue(CRefCounted* object);
  // A value of type made from the element at data (see the .cpp); an array keeps data
  // as its items (count elements; a negative count takes items and count from the
  // array value at data); a by-reference code is resolved to the element it points to.
  CValue(int32_t type, const void* data, int32_t count);
  CValue(const CValue& other);
  ~CValue() { Clear(); }
  CValue& operator=(const CValue& other);

  // Releases an owned object or string block and sets TypeEmpty.
  void Clear();
  // Copies the 16 bytes, then takes ownership: a further reference on a string block or
  // object; a null object becomes TypeEmpty. Arrays and references are shared.
  void CopyFrom(const CValue& other);

  void SetBool(bool value);
  void SetDouble(double value);
  void SetLong(int32_t value);
  void SetFloat(float value);
  void SetString(const CStr& text);
  void SetString(const char* text);
  void SetObject(CRefCounted* object);

  int32_t GetType() const { return m_type; }
  CValueType GetValueType() const { return CValueType(m_type); }
  int32_t GetBase() const { return CValueType(m_type).GetBase(); }
  bool IsArray() const { return (m_type & TypeArray) != 0; }
  bool IsByRef() const { return (m_type & TypeByRef) != 0; }
  // Element count of an array.
  int32_t GetCount() const { return m_count; }
  // Scalar readers: the payload as stored, without conversion.
  bool GetBool() const { return m_payload.b != 0; }
  double GetDouble() const { return m_payload.d; }
  int32_t GetLong() const { return m_payload.l; }
  float GetFloat() const { return m_payload.f; }
  int16_t GetCode() const { return m_payload.code; }
  // The text of a string value (the payload is one CStr).
  const CStr& GetString() const { return *reinterpret_cast<const CStr*>(&m_payload); }
  CRefCounted* GetObject() const { return m_payload.object; }
  // Items of an array, element of a reference.
  void* GetPointer() const { return m_payload.pointer; }

  // Same type code and equal payload bytes: items pointer and count for arrays, the
  // pointer for objects, strings and references, else the element's bytes.
  bool operator==(const CValue& other) const;
  bool operator!=(const CValue& other) const { return !(*this == other); }

  // Empty; a null object; a double with all exponent bits set. Arrays and references
  // test their first element; one with no element (count 0, null items or pointer) is
  // missing, decided without reading.
  bool IsMissing() const;
  bool IsObjectOfType(CTypeTag tag) const;
  // Address of element i: items + i elements for an array, the pointer held for a
  // reference, else the payload.
  void* ElementPtr(int32_t i);
  const void* ElementPtr(int32_t i) const { return const_cast<CValue*>(this)->ElementPtr(i); }

  // The 16 bytes as stored (registry format of remembered parameters).
  const void* Bytes() const { return this; }

 private:
  // Takes the ownership CopyFrom describes, over bytes already copied in.
  void TakeOwnership();

  int32_t m_type;
  int32_t m_count;  // bytes 4-7: the array count; carried along otherwise
  union Payload {
    bool b;
    int16_t code;
    int32_t l;
    float f;
    double d;
    CRefCounted* object;
    void* pointer;  // also the one pointer of a string's CStr
    unsigned char bytes[8];
  } m_payload;
};

static_assert(sizeof(CValue) == 16, "a CValue is 16 bytes");
