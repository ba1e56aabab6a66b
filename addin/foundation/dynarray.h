// Growable arrays, the memory helpers every allocation of the add-in goes through, and
// small numeric helpers.
//
// CDynArray is untyped: it holds count x element-size bytes and never constructs, copies
// or destroys its elements. Every operation is told the element size and the growth
// step; after a resize, insertion or removal the capacity is RoundUpToStep(count, step),
// and Add grows it only when the array is full. CDynArrayOf<T, Step> is the typed face
// for plain element types; CRefPtrArray holds counted pointers.
//
// Every allocation that fails for a non-zero size throws the framework's memory
// exception (ThrowMemoryException), and the array keeps its old block, count and
// capacity. Indexes are not checked: callers pass indexes within the count.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/exception.h"

class CRefCounted;

// ---- memory helpers -------------------------------------------------------------------

void* MallocOrThrowRaw(size_t size);
void* ReallocOrThrowRaw(void* block, size_t size);  // size 0 frees and answers null

// Allocates size bytes into out.
template <typename T>
void MallocOrThrow(T*& out, size_t size) {
  out = static_cast<T*>(MallocOrThrowRaw(size));
}
// Allocates size bytes into out and fills them with zero.
template <typename T>
void MallocZeroed(T*& out, size_t size) {
  void* block = MallocOrThrowRaw(size);
  if (block && size) std::memset(block, 0, size);
  out = static_cast<T*>(block);
}
// Resizes the block: a null pointer allocates, size 0 frees and leaves null. On failure
// the pointer keeps its old block.
template <typename T>
void ReallocOrThrow(T*& block, size_t size) {
  block = static_cast<T*>(ReallocOrThrowRaw(const_cast<void*>(static_cast<const void*>(block)), size));
}
// Resizes the block of oldSize bytes to newSize bytes and fills the bytes beyond the old
// size with zero. (The old size is passed: this allocator does not report block sizes.)
template <typename T>
void ReallocZeroed(T*& block, size_t oldSize, size_t newSize) {
  void* grown = ReallocOrThrowRaw(static_cast<void*>(block), newSize);
  if (grown && newSize > oldSize) std::memset(static_cast<char*>(grown) + oldSize, 0, newSize - oldSize);
  block = static_cast<T*>(grown);
}
// Frees the block and sets the pointer to null.
void FreeRaw(void* block);
template <typename T>
void FreeAndNull(T*& block) {
  FreeRaw(const_cast<void*>(static_cast<const void*>(block)));
  block = nullptr;
}

// Test seam: the n-th allocation of a non-zero size from now on fails (1 = the next
// one); 0 switches failures off. Each failure switches them off again.
void SetAllocationFailureAfter(int32_t n);

// ---- numeric helpers ------------------------------------------------------------------

// The count itself for step 1; otherwise the next multiple of step strictly above count
// (64 with step 32 gives 96, 0 gives step).
constexpr int32_t RoundUpToStep(int32_t count, int32_t step) { return step == 1 ? count : step * (count / step + 1); }

// low when value < low, else the smaller of value and high.
constexpr int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value < high ? value : high);
}
// The same for doubles; a NaN gives low.
inline double Clamp(double value, double low, double high) {
  if (std::isnan(value) || value < low) return low;
  return value < high ? value : high;
}

// ---- CFlags ---------------------------------------------------------------------------

// A 32-bit word of flag bits, numbered 0 to 31.
class CFlags {
 public:
  constexpr CFlags() = default;
  constexpr explicit CFlags(uint32_t word) : m_word(word) {}

  void SetBit(int32_t bit, bool on) { Set(uint32_t{1} << bit, on); }
  void Set(uint32_t mask, bool on) { m_word = on ? (m_word | mask) : (m_word & ~mask); }
  bool IsSet(int32_t bit) const { return (m_word >> bit) & 1u; }
  // The number of the lowest set bit; -1 when the word is 0.
  int32_t FirstSetBit() const;

  uint32_t GetWord() const { return m_word; }
  void SetWord(uint32_t word) { m_word = word; }

 private:
  uint32_t m_word = 0;
};

// ---- CDynArray ------------------------------------------------------------------------

class CDynArray {
 public:
  static constexpr int32_t kEnd = -2;  // InsertAt index meaning "after the last element"

  constexpr CDynArray() = default;
  ~CDynArray() { RemoveAll(); }
  CDynArray(const CDynArray&) = delete;
  CDynArray& operator=(const CDynArray&) = delete;

  int32_t GetSize() const { return m_count; }
  int32_t GetCapacity() const { return m_capacity; }
  bool IsEmpty() const { return m_count == 0; }
  void* GetData() { return m_data; }
  const void* GetData() const { return m_data; }

  // Sets the count; reallocates whenever RoundUpToStep(count, step) differs from the
  // capacity (shrinking as well as growing). Nothing happens when the count is already
  // equal and not 0. New elements are uninitialised.
  void SetSize(int32_t count, size_t elementSize, int32_t step);
  // Opens a gap of number uninitialised elements at index (kEnd: the end), moving the
  // tail up; answers the gap's address.
  void* InsertAt(int32_t index, int32_t number, size_t elementSize, int32_t step);
  // Moves the tail down over number elements from index and lowers the count.
  void RemoveAt(int32_t index, int32_t number, size_t elementSize, int32_t step);
  // Appends one uninitialised element, growing the capacity to
  // RoundUpToStep(count + 1, step) when the array is full; answers its address.
  void* Add(size_t elementSize, int32_t step);
  // Frees the block: count and capacity 0.
  void RemoveAll();
  // Frees the block when the count is 0.
  void FreeIfEmpty(size_t elementSize);
  // Exchanges the contents of two arrays.
  void Swap(CDynArray& other) noexcept;

  // ---- pointer elements ----
  void** ElementAt(int32_t index) { return static_cast<void**>(m_data) + index; }
  void* const* ElementAt(int32_t index) const { return static_cast<void* const*>(m_data) + index; }
  // Inserts number pointers at index (kEnd: the end), copied from source or null.
  void InsertPointers(int32_t index, void* const* source, int32_t number);
  // Sets number pointers from index to null.
  void ZeroPointers(int32_t index, int32_t number);
  // Removes the first element equal to pointer at or after start, without Release;
  // answers whether one was found.
  bool RemovePointer(const void* pointer, int32_t start, int32_t step = 8);
  // Appends a counted pointer with AddRef.
  void AppendRef(CRefCounted* object);
  // Releases number counted pointers from index; the elements stay in the array.
  void ReleaseRange(int32_t index, int32_t number);

  // ---- plain elements ----
  // Assignment with step 1: the size becomes the other's count and the elements are
  // copied bytewise. Self-assignment does nothing.
  void CopyElements(const CDynArray& other, size_t elementSize);
  void CopyInts(const CDynArray& other) { CopyElements(other, sizeof(int32_t)); }
  void CopyDoubles(const CDynArray& other) { CopyElements(other, sizeof(double)); }
  void CopyBytes(const CDynArray& other) { CopyElements(other, 1); }
  // Resizes with step 1 and fills new elements with zero.
  void SetSizeZeroed(int32_t count, size_t elementSize);
  // Zeroes the elements kept, then resizes with zero-filled growth (doubles, step 1):
  // every element is 0 afterwards.
  void ResetDoubles(int32_t count);
  // Binary search over 32-bit signed integers in ascending order: the index of an
  // element equal to value, else where value would be inserted to keep the order.
  int32_t FindSorted(int32_t value) const;
  // Frees the block (arrays of plain records).
  void FreeRecords() { RemoveAll(); }

 private:
  // Reallocates to capacity elements, keeping the first min(count, capacity) of them.
  void Reallocate(int32_t capacity, size_t elementSize);

  int32_t m_count = 0;
  int32_t m_capacity = 0;
  void* m_data = nullptr;
};

// Typed face of CDynArray for element types that may be moved as bytes.
template <typename T, int32_t Step = 1>
class CDynArrayOf {
  static_assert(std::is_trivially_copyable_v<T>, "CDynArray moves its elements as bytes");

 public:
  CDynArrayOf() = default;
  CDynArrayOf(const CDynArrayOf& other) { m_array.CopyElements(other.m_array, sizeof(T)); }
  CDynArrayOf& operator=(const CDynArrayOf& other) {
    m_array.CopyElements(other.m_array, sizeof(T));
    return *this;
  }

  int32_t GetSize() const { return m_array.GetSize(); }
  int32_t GetCapacity() const { return m_array.GetCapacity(); }
  bool IsEmpty() const { return m_array.IsEmpty(); }
  T* GetData() { return static_cast<T*>(m_array.GetData()); }
  const T* GetData() const { return static_cast<const T*>(m_array.GetData()); }
  T& operator[](int32_t index) { return GetData()[index]; }
  const T& operator[](int32_t index) const { return GetData()[index]; }
  T* begin() { return GetData(); }
  T* end() { return GetData() + GetSize(); }
  const T* begin() const { return GetData(); }
  const T* end() const { return GetData() + GetSize(); }

  void SetSize(int32_t count) { m_array.SetSize(count, sizeof(T), Step); }
  void SetSizeZeroed(int32_t count) { m_array.SetSizeZeroed(count, sizeof(T)); }
  T& Add(const T& value) {
    T* slot = static_cast<T*>(m_array.Add(sizeof(T), Step));
    std::memcpy(static_cast<void*>(slot), &value, sizeof(T));
    return *slot;
  }
  // Opens a gap of number uninitialised elements at index (CDynArray::kEnd: the end).
  T* InsertGap(int32_t index, int32_t number) {
    return static_cast<T*>(m_array.InsertAt(index, number, sizeof(T), Step));
  }
  void InsertAt(int32_t index, const T& value) {
    T copy = value;  // value may live in this array
    std::memcpy(static_cast<void*>(InsertGap(index, 1)), &copy, sizeof(T));
  }
  void RemoveAt(int32_t index, int32_t number = 1) { m_array.RemoveAt(index, number, sizeof(T), Step); }
  void RemoveAll() { m_array.RemoveAll(); }
  void FreeIfEmpty() { m_array.FreeIfEmpty(sizeof(T)); }
  int32_t FindSorted(int32_t value) const requires(std::is_same_v<T, int32_t>) { return m_array.FindSorted(value); }

  CDynArray& Untyped() { return m_array; }
  const CDynArray& Untyped() const { return m_array; }

 private:
  CDynArray m_array;
};

// A CDynArray of counted pointers that holds one reference per element: every pointer
// stored is AddRef'd, every pointer removed or overwritten through it is Released, and
// the destructor releases every element before freeing the block.
class CRefPtrArray {
 public:
  static constexpr int32_t kStep = 8;

  CRefPtrArray() = default;
  CRefPtrArray(const CRefPtrArray& other) { *this = other; }
  ~CRefPtrArray();
  // Releases the current elements, then stores the other's pointers with AddRef
  // (step 1). Self-assignment does nothing.
  CRefPtrArray& operator=(const CRefPtrArray& other);

  int32_t GetSize() const { return m_array.GetSize(); }
  bool IsEmpty() const { return m_array.IsEmpty(); }
  CRefCounted* GetAt(int32_t index) const { return static_cast<CRefCounted*>(*m_array.ElementAt(index)); }
  CRefCounted* operator[](int32_t index) const { return GetAt(index); }
  // Stores object at index with AddRef and releases the pointer it replaces.
  void SetAt(int32_t index, CRefCounted* object);
  // Appends object with AddRef.
  void Add(CRefCounted* object) { m_array.AppendRef(object); }
  // Inserts number null elements at index (kEnd: the end).
  void InsertAt(int32_t index, int32_t number) { m_array.InsertPointers(index, nullptr, number); }
  // Releases and removes number elements from index.
  void RemoveAt(int32_t index, int32_t number = 1);
  // Releases every element and frees the block.
  void RemoveAll();
  // Stores number pointers from source at index in place, with AddRef (the slots are
  // taken to hold nothing yet).
  void ConstructElements(int32_t index, CRefCounted* const* source, int32_t number);

  CDynArray& Untyped() { return m_array; }
  const CDynArray& Untyped() const { return m_array; }

 private:
  CDynArray m_array;
};
