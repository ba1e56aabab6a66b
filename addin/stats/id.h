// Id: a string-table id whose text is loaded once. The base of the test registration
// records, the parameter descriptors and the result field descriptors.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"

class Id {
 public:
  explicit Id(int32_t id) : m_id(id) {}

  int32_t GetId() const { return m_id; }
  // The cached text; loaded from the string table while it is empty, so a string that
  // loads empty is tried again on the next call.
  const CStr& GetText() const;

 protected:
  void SetId(int32_t id) { m_id = id; }
  // Drops the cached text (descriptors that go away release it).
  void ReleaseText() { m_text.Empty(); }

 private:
  int32_t m_id;
  mutable CStr m_text;  // a cache: descriptors are static and read as const
};
