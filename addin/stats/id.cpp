// Id: a string-table id with its text loaded once.
#include "stats/id.h"

const CStr& Id::GetText() const {
  if (m_text.IsEmpty()) m_text = CStr::Load(static_cast<uint32_t>(m_id));
  return m_text;
}
