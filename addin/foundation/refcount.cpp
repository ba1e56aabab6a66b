// Reference counting, shared objects and change tracking.
#include "foundation/refcount.h"

#include <typeinfo>

CDynArray theSharedObjects;
uint32_t theChangeCounter = 1;

// ---- CRefCounted ----------------------------------------------------------------------

void CRefCounted::Release() {
  if (--m_refs == 0) delete this;
}

bool CRefCounted::IsOfType(CTypeTag /*tag*/) const { return false; }

// ---- CShared --------------------------------------------------------------------------

CShared::CShared() { *static_cast<void**>(theSharedObjects.Add(sizeof(void*), kListStep)) = this; }

CShared::CShared(const CShared& other) : CRefCounted(other) {
  *static_cast<void**>(theSharedObjects.Add(sizeof(void*), kListStep)) = this;
}

CShared::~CShared() {
  // Removing never grows the list, but a shrinking block is a new allocation; should it
  // fail, the entry is cleared instead, so the list never names a dead object.
  try {
    theSharedObjects.RemovePointer(this, 0, kListStep);
  } catch (CException* e) {
    e->Delete();
    for (int32_t i = 0; i < theSharedObjects.GetSize(); ++i) {
      if (*theSharedObjects.ElementAt(i) == this) {
        *theSharedObjects.ElementAt(i) = nullptr;
        break;
      }
    }
  }
}

bool CShared::IsEqual(const CShared& /*other*/) const { return false; }

CShared* CShared::Intern(CShared* candidate) {
  if (!candidate) return nullptr;
  const std::type_info& type = typeid(*candidate);
  for (int32_t i = 0; i < theSharedObjects.GetSize(); ++i) {
    CShared* entry = static_cast<CShared*>(*theSharedObjects.ElementAt(i));
    if (entry == nullptr || entry == candidate || typeid(*entry) != type) continue;
    if (candidate->IsEqual(*entry)) {
      if (candidate->GetRefCount() == 0) delete candidate;
      return entry;
    }
  }
  return candidate;
}

// ---- CTrackChange ---------------------------------------------------------------------

void CTrackChange::MarkChanged() {
  if (m_stamp != theChangeCounter) m_stamp = ++theChangeCounter;
}

bool CTrackChange::UpdateFrom(CTrackChange* source) {
  if (!source) return false;
  source->Refresh();
  if (source->m_stamp <= m_stamp) return false;
  m_stamp = source->m_stamp;
  // A dependent now holds the newest stamp. Move the counter on, so that the source's
  // next change gets a stamp newer than this one: otherwise MarkChanged would find the
  // source already holding the counter's value and the change would be lost.
  if (m_stamp == theChangeCounter) ++theChangeCounter;
  return true;
}

bool CTrackChange::HasChanged() {
  uint32_t before = m_stamp;
  Refresh();
  return m_stamp != before;
}
