/*
 * Tests the untyped CDynArray, its typed wrapper CDynArrayOf, the malloc-style helpers, Clamp and
 * CFlags. Untyped calls take the element size and step each time, while CDynArrayOf supplies them.
 * Capacities follow RoundUpToStep of the new count. Allocation-failure cases check that a failed
 * grow or shrink leaves size, capacity, block and contents as they were.
 */
#include "foundation/dynarray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "test_support.h"

using namespace foundation_test;

namespace {

// Copies the elements in order, so a whole array can be compared with one vector literal.
std::vector<int32_t> Ints(const CDynArrayOf<int32_t, 8>& a) { return {a.begin(), a.end()}; }

// For a step above 1 the result is the next multiple strictly above count: 64/32 gives 3 × 32 =
// 96, and 8/8 gives 16. With step 1 the count is kept, even 0.
TEST(DynArrayTest, RoundUpToStep) {
  struct Case {
    int32_t count, step, expected;
  } cases[] = {{64, 32, 96}, {0, 8, 8}, {7, 8, 8}, {8, 8, 16}, {5, 1, 5}, {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundUpToStep(c.count, c.step), c.expected) << c.count << "/" << c.step;
}

// Add grows only when the array is full, so the ninth element moves the capacity from 8 to 16.
TEST(DynArrayTest, CapacitySequences) {
  // Add grows only when full: 8, then 16 at the ninth element.
  CDynArray added;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 9; ++i) {
    added.Add(sizeof(int32_t), 8);
    capacities.push_back(added.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{8, 8, 8, 8, 8, 8, 8, 8, 16}));

  // SetSize follows the count both ways.
  CDynArray sized;
  // With step 1 the capacity equals the size, and size 0 frees the block, leaving a null data
  // pointer.
  sized.SetSize(5, sizeof(double), 1);
  EXPECT_EQ(sized.GetCapacity(), 5);
  sized.SetSize(3, sizeof(double), 1);
  EXPECT_EQ(sized.GetCapacity(), 3);
  EXPECT_EQ(sized.GetSize(), 3);
  sized.SetSize(0, sizeof(double), 1);
  EXPECT_EQ(sized.GetCapacity(), 0);
  EXPECT_EQ(sized.GetData(), nullptr);

  // Removing the only element of a step-8 array keeps room for 8; FreeIfEmpty frees it.
  CDynArray single;
  single.Add(sizeof(int32_t), 8);
  single.RemoveAt(0, 1, sizeof(int32_t), 8);
  EXPECT_EQ(single.GetSize(), 0);
  EXPECT_EQ(single.GetCapacity(), 8);
  single.FreeIfEmpty(sizeof(int32_t));
  EXPECT_EQ(single.GetCapacity(), 0);
  EXPECT_EQ(single.GetData(), nullptr);

  // Insertion and removal set the capacity from the new count.
  CDynArray moved;
  // Inserting 20 gives RoundUpToStep(20, 8) = 24. Removing 15 leaves 5, so the capacity becomes
  // RoundUpToStep(5, 8) = 8.
  moved.InsertAt(CDynArray::kEnd, 20, sizeof(int32_t), 8);
  EXPECT_EQ(moved.GetCapacity(), 24);
  moved.RemoveAt(0, 15, sizeof(int32_t), 8);
  EXPECT_EQ(moved.GetCapacity(), 8);
  EXPECT_EQ(moved.GetSize(), 5);
}

TEST(DynArrayTest, InsertAndRemoveMoveTheTail) {
  CDynArrayOf<int32_t, 8> a;
  for (int32_t v : {1, 2, 3, 4}) a.Add(v);
  a.InsertAt(1, 10);
  a.InsertAt(CDynArray::kEnd, 20);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{1, 10, 2, 3, 4, 20}));
  a.InsertAt(0, a[3]);  // an element of the array itself
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{3, 1, 10, 2, 3, 4, 20}));
  // Removes the three elements from index 2 (10, 2, 3). The capacity stays RoundUpToStep(4, 8) =
  // 8.
  a.RemoveAt(2, 3);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{3, 1, 4, 20}));
  a.RemoveAt(1, 0);  // removing nothing changes nothing
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{3, 1, 4, 20}));
  EXPECT_EQ(a.GetCapacity(), 8);
  // Without a count, one element is removed.
  a.RemoveAt(3);
  EXPECT_EQ(Ints(a), (std::vector<int32_t>{3, 1, 4}));
}

// Each failing call below must leave size 8, capacity 8, the same block and the same contents.
TEST(DynArrayTest, AllocationFailureKeepsBlockCountAndCapacity) {
  CDynArrayOf<int32_t, 8> a;
  for (int32_t i = 0; i < 8; ++i) a.Add(i);
  const int32_t* block = a.GetData();

  auto unchanged = [&] {
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.GetData(), block);
    EXPECT_EQ(a[7], 7);
  };
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { a.Add(8); }));
  unchanged();
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { a.InsertAt(0, 1); }));
  unchanged();
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { a.SetSize(100); }));
  unchanged();
  a.Add(8);  // capacity 16
  block = a.GetData();
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { a.RemoveAt(0, 4); }));  // shrinks to 8: a new block
  // The failed shrink removes nothing: all 9 elements stay in the old block.
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a.GetData(), block);
  EXPECT_EQ(a[0], 0);

  // A failed MallocOrThrow leaves p null, and a failed ReallocOrThrow keeps the old block in p.
  char* p = nullptr;
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { MallocOrThrow(p, 16); }));
  EXPECT_EQ(p, nullptr);
  MallocOrThrow(p, 16);
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { ReallocOrThrow(p, 32); }));
  EXPECT_NE(p, nullptr);
  SetAllocationFailureAfter(1);
  ReallocOrThrow(p, 0);  // size 0 frees without allocating
  EXPECT_EQ(p, nullptr);
  SetAllocationFailureAfter(0);
}

// SetSizeZeroed zeroes only the added elements. ResetDoubles sets the size to 6 with every element
// 0. A copy's capacity equals its size, and self-assignment keeps the data.
TEST(DynArrayTest, ZeroedResizesAndCopies) {
  CDynArrayOf<double> d;
  d.SetSize(2);
  d[0] = 1.5;
  d[1] = 2.5;
  d.SetSizeZeroed(4);
  EXPECT_EQ(d[1], 2.5);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_EQ(d[3], 0.0);
  d.Untyped().ResetDoubles(6);
  for (double v : d) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(d.GetSize(), 6);

  CDynArrayOf<double> copy;
  d[5] = 9.0;
  copy = d;
  EXPECT_EQ(copy.GetSize(), 6);
  EXPECT_EQ(copy.GetCapacity(), 6);
  EXPECT_EQ(copy[5], 9.0);
  copy = copy;
  EXPECT_EQ(copy[5], 9.0);

  unsigned char* bytes = nullptr;
  MallocOrThrow(bytes, 4);
  std::memset(bytes, 0xEE, 4);
  // ReallocZeroed keeps the first 4 bytes and zeroes bytes 4 to 9. FreeAndNull also nulls the
  // pointer.
  ReallocZeroed(bytes, 4, 10);
  EXPECT_EQ(bytes[3], 0xEE);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(bytes[i], 0) << i;
  FreeAndNull(bytes);
  EXPECT_EQ(bytes, nullptr);

  int32_t* zeroed = nullptr;
  MallocZeroed(zeroed, 3 * sizeof(int32_t));
  EXPECT_EQ(zeroed[0] | zeroed[1] | zeroed[2], 0);
  FreeAndNull(zeroed);
}

// FindSorted answers the first index whose element is not less than the value: 5 gives 2 (before
// 7), 9 gives 3 (the end), and an empty array gives 0.
TEST(DynArrayTest, FindSorted) {
  CDynArrayOf<int32_t> a;
  for (int32_t v : {1, 3, 7}) a.Add(v);
  struct Case {
    int32_t value, expected;
  } cases[] = {{5, 2}, {3, 1}, {0, 0}, {9, 3}, {1, 0}, {7, 2}};
  for (const Case& c : cases) EXPECT_EQ(a.FindSorted(c.value), c.expected) << c.value;
  EXPECT_EQ(CDynArrayOf<int32_t>().FindSorted(4), 0);
}

TEST(DynArrayTest, PointerElements) {
  int x = 0, y = 0, z = 0;
  void* source[] = {&x, &y, &x};
  CDynArray a;
  a.InsertPointers(CDynArray::kEnd, source, 3);
  // A null source inserts null entries, so the array holds &x, null, null, &y, &x.
  a.InsertPointers(1, nullptr, 2);
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(*a.ElementAt(0), &x);
  EXPECT_EQ(*a.ElementAt(1), nullptr);
  EXPECT_EQ(*a.ElementAt(3), &y);
  EXPECT_EQ(a.GetCapacity(), 8);

  // Only index 4 matches, so the &x at index 0 stays.
  EXPECT_TRUE(a.RemovePointer(&x, 1));  // the first at or after index 1
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(*a.ElementAt(0), &x);
  EXPECT_EQ(*a.ElementAt(3), &y);
  EXPECT_FALSE(a.RemovePointer(&z, 0));
  a.ZeroPointers(0, 1);
  EXPECT_EQ(*a.ElementAt(0), nullptr);
}

// A NaN is clamped to the low bound.
TEST(SmallHelpersTest, Clamp) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Clamp(2, 0, 3), 2);
  EXPECT_EQ(Clamp(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0), 0.0);
  EXPECT_EQ(Clamp(1.5, 0.0, 1.0), 1.0);
  EXPECT_EQ(Clamp(-0.5, 0.0, 1.0), 0.0);
  EXPECT_EQ(Clamp(0.25, 0.0, 1.0), 0.25);
}

// FirstSetBit answers the lowest set bit (0x50 gives 4), or -1 for 0. Set sets or clears every bit
// of a mask, while SetBit and IsSet take a bit index: 0x80000006 minus the mask 0x80000002 leaves
// 0x4.
TEST(SmallHelpersTest, Flags) {
  EXPECT_EQ(CFlags(0x50).FirstSetBit(), 4);
  EXPECT_EQ(CFlags(0).FirstSetBit(), -1);
  EXPECT_EQ(CFlags(0x80000000u).FirstSetBit(), 31);
  CFlags f;
  f.SetBit(31, true);
  f.Set(0x6, true);
  EXPECT_EQ(f.GetWord(), 0x80000006u);
  f.Set(0x80000002u, false);
  EXPECT_EQ(f.GetWord(), 0x4u);
  EXPECT_TRUE(f.IsSet(2));
  EXPECT_FALSE(f.IsSet(1));
  f.SetBit(2, false);
  EXPECT_EQ(f.GetWord(), 0u);
}

}  // namespace
