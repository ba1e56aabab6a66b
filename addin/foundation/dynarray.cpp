// Growable arrays, memory helpers and small numeric helpers.
#include "foundation/dynarray.h"

#include <cstdlib>
#include <utility>

#include "foundation/refcount.h"

namespace {

// Counts down the allocations that may still succeed; at 1 the next sized allocation fails and the
// counter is left at 0, so later allocations succeed again.
int32_t g_failAfter = 0;  // test seam: fail the n-th allocation from now; 0 = never

bool InjectedFailure() {
  if (g_failAfter <= 0) return false;
  if (--g_failAfter > 0) return false;
  return true;
}

// Array sizes stay within 32 bits; anything beyond is an allocation that cannot succeed.
int32_t CheckedCount(int64_t count) {
  // Negative counts are rejected here as well, so a failing size and an impossible size both raise
  // the memory exception.
  if (count < 0 || count > INT32_MAX) ThrowMemoryException();
  return static_cast<int32_t>(count);
}

int32_t CheckedRoundUp(int64_t count, int32_t step) {
  // The arithmetic runs in 64 bits, so a count near INT32_MAX is caught by CheckedCount instead of
  // wrapping: 64 with step 32 gives 32 × 3 = 96.
  int64_t capacity = step == 1 ? count : int64_t{step} * (count / step + 1);
  return CheckedCount(capacity);
}

char* At(void* data, int64_t index, size_t elementSize) {
  return static_cast<char*>(data) + static_cast<size_t>(index) * elementSize;
}

}  // namespace

void SetAllocationFailureAfter(int32_t n) { g_failAfter = n; }

void* MallocOrThrowRaw(size_t size) {
  // A zero-size request skips both the injected failure and the null check, so it never throws.
  if (size == 0) return std::malloc(0);
  void* block = InjectedFailure() ? nullptr : std::malloc(size);
  if (!block) ThrowMemoryException();
  return block;
}

void* ReallocOrThrowRaw(void* block, size_t size) {
  // Size 0 frees the block and answers null instead of calling realloc with 0.
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  // realloc leaves the old block intact when it fails, and the throw stops the caller's
  // assignment, so the caller keeps its old pointer.
  void* grown = InjectedFailure() ? nullptr : std::realloc(block, size);
  if (!grown) ThrowMemoryException();
  return grown;
}

void FreeRaw(void* block) { std::free(block); }

int32_t CFlags::FirstSetBit() const {
  // __builtin_ctz has no defined result for 0, so the empty word is answered before it is called.
  if (m_word == 0) return -1;
  return __builtin_ctz(m_word);
}

// ---- CDynArray ------------------------------------------------------------------------

void CDynArray::Reallocate(int32_t capacity, size_t elementSize) {
  m_data = ReallocOrThrowRaw(m_data, static_cast<size_t>(capacity) * elementSize);
  m_capacity = capacity;
}

void CDynArray::SetSize(int32_t count, size_t elementSize, int32_t step) {
  // Count 0 is never short-cut: SetSize(0, size, 8) still rounds to capacity 8 and may reallocate.
  if (count == m_count && count != 0) return;
  int32_t capacity = CheckedRoundUp(count, step);
  // A lower rounded capacity shrinks the block as well, so the capacity always equals the rounded
  // count after this call.
  if (capacity != m_capacity) Reallocate(capacity, elementSize);
  m_count = count;
}

void* CDynArray::InsertAt(int32_t index, int32_t number, size_t elementSize, int32_t step) {
  if (index == kEnd) index = m_count;
  // The sum is formed in 64 bits, so m_count + number beyond INT32_MAX throws instead of
  // overflowing.
  int32_t count = CheckedCount(int64_t{m_count} + number);
  int32_t capacity = CheckedRoundUp(count, step);
  // The new capacity always holds the old elements, so the block can grow in place
  // before the tail moves up.
  if (capacity != m_capacity) Reallocate(capacity, elementSize);
  if (index < m_count) {
    // Source and target overlap, hence memmove. With count 5, inserting 2 at index 1 moves
    // elements 1–4 to 3–6.
    std::memmove(At(m_data, index + number, elementSize), At(m_data, index, elementSize),
                 static_cast<size_t>(m_count - index) * elementSize);
  }
  m_count = count;
  return At(m_data, index, elementSize);
}

void CDynArray::RemoveAt(int32_t index, int32_t number, size_t elementSize, int32_t step) {
  // With an empty array the early exit is skipped, so the rounding below still runs.
  if (number <= 0 && m_count > 0) return;
  int32_t count = m_count - number;
  // tail counts the elements after the removed range. With count 10, removing 3 at index 2 leaves
  // count 7 and a tail of 5 starting at old index 5.
  int32_t tail = count - index;
  int32_t capacity = CheckedRoundUp(count, step);
  if (capacity == m_capacity) {
    if (tail > 0) {
      std::memmove(At(m_data, index, elementSize), At(m_data, index + number, elementSize),
                   static_cast<size_t>(tail) * elementSize);
    }
  } else {
    // A new block first, so that a failed allocation leaves the array as it was.
    void* block = capacity ? MallocOrThrowRaw(static_cast<size_t>(capacity) * elementSize) : nullptr;
    // The head before index is copied unchanged; the tail goes to index in the new block.
    if (index > 0) std::memcpy(block, m_data, static_cast<size_t>(index) * elementSize);
    if (tail > 0) {
      std::memcpy(At(block, index, elementSize), At(m_data, index + number, elementSize),
                  static_cast<size_t>(tail) * elementSize);
    }
    // The old block is freed only after both copies, once nothing can throw.
    std::free(m_data);
    m_data = block;
    m_capacity = capacity;
  }
  m_count = count;
}

void* CDynArray::Add(size_t elementSize, int32_t step) {
  if (m_count >= m_capacity) Reallocate(CheckedRoundUp(int64_t{m_count} + 1, step), elementSize);
  return At(m_data, m_count++, elementSize);
}

void CDynArray::RemoveAll() {
  std::free(m_data);
  m_data = nullptr;
  m_count = 0;
  m_capacity = 0;
}

void CDynArray::FreeIfEmpty(size_t /*elementSize*/) {
  if (m_count == 0) RemoveAll();
}

void CDynArray::Swap(CDynArray& other) noexcept {
  std::swap(m_count, other.m_count);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_data, other.m_data);
}

void CDynArray::InsertPointers(int32_t index, void* const* source, int32_t number) {
  // The gap is opened before the number check, so a call with 0 pointers can still resize the
  // block to the step-8 capacity.
  void** gap = static_cast<void**>(InsertAt(index, number, sizeof(void*), 8));
  if (number <= 0) return;
  if (source) {
    std::memcpy(static_cast<void*>(gap), source, static_cast<size_t>(number) * sizeof(void*));
  } else {
    for (int32_t i = 0; i < number; ++i) gap[i] = nullptr;
  }
}

void CDynArray::ZeroPointers(int32_t index, int32_t number) {
  for (int32_t i = 0; i < number; ++i) *ElementAt(index + i) = nullptr;
}

bool CDynArray::RemovePointer(const void* pointer, int32_t start, int32_t step) {
  // A negative start is treated as 0; only the first match is removed.
  for (int32_t i = start < 0 ? 0 : start; i < m_count; ++i) {
    if (*ElementAt(i) == pointer) {
      RemoveAt(i, 1, sizeof(void*), step);
      return true;
    }
  }
  return false;
}

void CDynArray::AppendRef(CRefCounted* object) {
  // Add may throw before the reference is taken, so a failed append leaves the object's count
  // untouched.
  void** slot = static_cast<void**>(Add(sizeof(void*), 8));
  *slot = SafeAddRef(object);
}

void CDynArray::ReleaseRange(int32_t index, int32_t number) {
  // Count and pointers are unchanged; the caller must drop or overwrite these slots afterwards.
  for (int32_t i = 0; i < number; ++i) SafeRelease(static_cast<CRefCounted*>(*ElementAt(index + i)));
}

void CDynArray::CopyElements(const CDynArray& other, size_t elementSize) {
  if (&other == this) return;
  SetSize(other.m_count, elementSize, 1);
  if (m_count) std::memcpy(m_data, other.m_data, static_cast<size_t>(m_count) * elementSize);
}

void CDynArray::SetSizeZeroed(int32_t count, size_t elementSize) {
  int32_t old = m_count;
  SetSize(count, elementSize, 1);
  // Only the grown part is zeroed. From 3 elements to 5, elements 3 and 4 become 0 and 0–2 keep
  // their values.
  if (count > old) std::memset(At(m_data, old, elementSize), 0, static_cast<size_t>(count - old) * elementSize);
}

void CDynArray::ResetDoubles(int32_t count) {
  int32_t kept = m_count < count ? m_count : count;
  // The elements that survive the resize are zeroed here; SetSizeZeroed zeroes only the new ones.
  if (kept > 0) std::memset(m_data, 0, static_cast<size_t>(kept) * sizeof(double));
  SetSizeZeroed(count, sizeof(double));
}

int32_t CDynArray::FindSorted(int32_t value) const {
  const int32_t* elements = static_cast<const int32_t*>(m_data);
  int32_t low = 0, high = m_count;  // the answer lies in [low, high]
  while (low < high) {
    // The midpoint is computed this way so low + high never overflows.
    int32_t mid = low + (high - low) / 2;
    if (elements[mid] == value) return mid;
    if (elements[mid] < value) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // On a miss, low is the insertion point. For {1,3,5} and value 4: mid 1 gives low 2; mid 2 gives
  // high 2; the answer is 2.
  return low;
}

// ---- CRefPtrArray ---------------------------------------------------------------------

CRefPtrArray::~CRefPtrArray() { RemoveAll(); }

CRefPtrArray& CRefPtrArray::operator=(const CRefPtrArray& other) {
  if (&other == this) return *this;
  // The new block is filled first, so that a failed allocation changes nothing; the old
  // elements are released last, when this array no longer lists them.
  CDynArray taken;
  // If this allocation throws, nothing has been AddRef'd and this array is untouched.
  taken.SetSize(other.GetSize(), sizeof(void*), 1);
  for (int32_t i = 0; i < other.GetSize(); ++i) *taken.ElementAt(i) = SafeAddRef(other.GetAt(i));
  m_array.Swap(taken);
  // After the swap, taken holds the old pointers; they are released only once this array lists the
  // new ones.
  taken.ReleaseRange(0, taken.GetSize());
  return *this;
}

void CRefPtrArray::SetAt(int32_t index, CRefCounted* object) {
  // The reference is taken before the old pointer is released, so storing the object a slot
  // already holds cannot delete it.
  SafeAddRef(object);
  CRefCounted* old = GetAt(index);
  *m_array.ElementAt(index) = object;
  SafeRelease(old);
}

void CRefPtrArray::RemoveAt(int32_t index, int32_t number) {
  if (number <= 0) return;
  // Out of the array first: a released object's destructor may look at this array.
  CDynArray removed;
  removed.SetSize(number, sizeof(void*), 1);
  std::memcpy(removed.GetData(), m_array.ElementAt(index), static_cast<size_t>(number) * sizeof(void*));
  // If the shrink here throws, m_array still lists the pointers and removed's destructor only
  // frees its block, so no reference is dropped.
  m_array.RemoveAt(index, number, sizeof(void*), kStep);
  removed.ReleaseRange(0, number);
}

void CRefPtrArray::RemoveAll() {
  CDynArray removed;
  // The swap empties this array before any Release runs, so destructors see it empty.
  removed.Swap(m_array);
  removed.ReleaseRange(0, removed.GetSize());
}

void CRefPtrArray::ConstructElements(int32_t index, CRefCounted* const* source, int32_t number) {
  // Whatever the slots held before is overwritten without Release.
  for (int32_t i = 0; i < number; ++i) *m_array.ElementAt(index + i) = SafeAddRef(source[i]);
}
