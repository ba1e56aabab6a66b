// CStrArray: a growable array of CStr over CDynArray. A CStr is one pointer to its block,
// so the elements move as bytes; the array constructs new elements empty and destroys the
// ones it drops.
#pragma once

#include <cstdint>
#include <new>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"

class CStrArray {
 public:
  CStrArray() = default;
  CStrArray(const CStrArray& other) { *this = other; }
  CStrArray& operator=(const CStrArray& other) {
    if (this == &other) return *this;
    SetSize(other.GetSize());
    for (int32_t i = 0; i < GetSize(); ++i) (*this)[i] = other[i];
    return *this;
  }
  ~CStrArray() { SetSize(0); }

  int32_t GetSize() const { return m_array.GetSize(); }
  CStr& operator[](int32_t i) { return static_cast<CStr*>(m_array.GetData())[i]; }
  const CStr& operator[](int32_t i) const { return static_cast<const CStr*>(m_array.GetData())[i]; }

  // Strings beyond the new size are destroyed; new ones are empty.
  void SetSize(int32_t count) {
    const int32_t old = GetSize();
    for (int32_t i = count; i < old; ++i) (*this)[i].~CStr();
    m_array.SetSize(count, sizeof(CStr), 1);
    for (int32_t i = old; i < count; ++i) new (&(*this)[i]) CStr();
  }
  void Add(const CStr& text) {
    CStr copy = text;  // text may live in this array
    new (m_array.Add(sizeof(CStr), 8)) CStr(copy);
  }

 private:
  CDynArray m_array;
};
