/*
 * Exercises the reference-counting base, its smart pointer, pointer arrays, the list of shared
 * objects and change stamps. Counted and Keyed bump a caller-owned counter in their destructors,
 * so each test checks the balance by comparing deletions with the references it made. CRefPtr and
 * CRefPtrArray add a reference when they take a pointer and release it when they let go. CShared
 * objects sit in theSharedObjects from construction to destruction, and Intern searches that list.
 * CTrackChange objects carry stamps from theChangeCounter; asking a Dependent HasChanged runs its
 * Refresh, which pulls its sources' stamps through UpdateFrom.
 */
#include "foundation/refcount.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

using namespace foundation_test;

namespace {

// Counts its deletions, so tests can check the reference balance.
class Counted : public CRefCounted {
 public:
  explicit Counted(int* deletions = nullptr) : m_deletions(deletions) {}
  ~Counted() override {
    if (m_deletions) ++*m_deletions;
  }
  // The address of each class's own static TypeTag function is distinct per class, so it serves as
  // the tag; CountedChild declares its own so that the two tags differ.
  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  // Matching its own tag or deferring to the base means a derived object answers true for every
  // ancestor's tag, while a base never answers true for a derived tag.
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CRefCounted::IsOfType(tag); }

 private:
  int* m_deletions;
};

class CountedChild : public Counted {
 public:
  using Counted::Counted;
  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || Counted::IsOfType(tag); }
};

TEST(RefCountedTest, ReleaseDeletesOnlyHeldObjects) {
  int deletions = 0;
  Counted* unheld = new Counted(&deletions);
  // Never AddRef'd, the object stays at count 0; Release takes it to -1 without deleting, so the
  // test deletes it itself.
  unheld->Release();
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(unheld->GetRefCount(), -1);
  delete unheld;
  // The manual delete counted one, so the counter starts again from zero.
  deletions = 0;

  Counted* held = new Counted(&deletions);
  held->AddRef();
  held->Release();
  EXPECT_EQ(deletions, 1);

  Counted original(nullptr);
  original.AddRef();
  // The copy starts at 0 although the original holds one reference.
  Counted copy(original);
  EXPECT_EQ(copy.GetRefCount(), 0);  // the count is never copied
}

TEST(RefCountedTest, RefPtrKeepsTheBalance) {
  int deletions = 0;
  Counted* a = new Counted(&deletions);
  {
    CRefPtr<Counted> p(a);
    // Assigning the pointer already held leaves the count at the 1 the constructor added.
    p.Assign(a);  // the pointer already held
    EXPECT_EQ(a->GetRefCount(), 1);
    CRefPtr<Counted> q = p;
    EXPECT_EQ(a->GetRefCount(), 2);
    // Assign releases a (2 to 1) and takes the new object at 1; setting q to null below takes it
    // to 0, which deletes it.
    q.Assign(new Counted(&deletions));
    EXPECT_EQ(a->GetRefCount(), 1);
    q = nullptr;
    EXPECT_EQ(deletions, 1);  // the second object
    EXPECT_EQ(q.Get(), nullptr);
  }
  // Leaving the scope releases p's reference, taking a from 1 to 0 and deleting it.
  EXPECT_EQ(deletions, 2);
  // Both helpers accept null and do nothing with it.
  EXPECT_EQ(SafeAddRef<Counted>(nullptr), nullptr);
  SafeRelease<Counted>(nullptr);
}

TEST(RefCountedTest, TypeTagsAnswerForTheClassAndItsBases) {
  CountedChild child;
  Counted plain;
  EXPECT_TRUE(child.IsOfType(CountedChild::TypeTag()));
  EXPECT_TRUE(child.IsOfType(Counted::TypeTag()));
  EXPECT_TRUE(plain.IsOfType(Counted::TypeTag()));
  EXPECT_FALSE(plain.IsOfType(CountedChild::TypeTag()));
  EXPECT_NE(Counted::TypeTag(), CountedChild::TypeTag());
}

TEST(RefPtrArrayTest, HoldsOneReferencePerElement) {
  int deletions = 0;
  Counted* a = new Counted(&deletions);
  Counted* b = new Counted(&deletions);
  Counted* c = new Counted(&deletions);
  // keepA's reference keeps a alive after both arrays are gone, so its final count can still be
  // read.
  CRefPtr<Counted> keepA(a);
  {
    CRefPtrArray list;
    list.Add(a);
    list.Add(b);
    // Each Add takes a reference, so a is at keepA's 1 plus two from the list, 3.
    list.Add(a);
    EXPECT_EQ(a->GetRefCount(), 3);
    list.SetAt(2, c);  // overwriting releases
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(c->GetRefCount(), 1);

    CRefPtrArray copy;
    copy.Add(c);
    // Assignment releases c from copy (2 to 1), then takes a reference on each element of list: a
    // goes 2 to 3, c goes back to 2, b to 2.
    copy = list;
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(c->GetRefCount(), 2);
    // Self-assignment must not release before re-adding; a stays at 3.
    copy = copy;
    EXPECT_EQ(a->GetRefCount(), 3);

    list.RemoveAt(1);
    // Removing index 1 releases b's list reference, 2 to 1, and the list becomes a, c.
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(list.GetAt(1), c);
    // Appends one empty slot, giving a, c, null.
    list.InsertAt(CDynArray::kEnd, 1);
    EXPECT_EQ(list.GetAt(2), nullptr);
    CRefCounted* both[] = {b, b};
    list.InsertAt(0, 2);
    // InsertAt only opens two empty front slots; ConstructElements fills them with b and takes a
    // reference for each, 1 plus 2 gives 3.
    list.ConstructElements(0, both, 2);
    EXPECT_EQ(b->GetRefCount(), 3);
    EXPECT_EQ(deletions, 0);
  }
  // Both arrays released everything they held: only keepA holds a.
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(RefPtrArrayTest, AppendRefAndReleaseRange) {
  int deletions = 0;
  Counted* a = new Counted(&deletions);
  CDynArray raw;
  // AppendRef takes a reference on each append; the capacity check shows the first growth reserves
  // 8 slots.
  raw.AppendRef(a);
  raw.AppendRef(a);
  EXPECT_EQ(a->GetRefCount(), 2);
  EXPECT_EQ(raw.GetCapacity(), 8);
  // Dropping both references deletes a, yet the two slots still hold its pointer.
  raw.ReleaseRange(0, 2);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(raw.GetSize(), 2);  // the elements stay
}

// Equal when their keys are; the descriptive-statistics classes work this way.
class Keyed : public CShared {
 public:
  Keyed(int key, int* deletions) : m_key(key), m_deletions(deletions) {}
  ~Keyed() override {
    if (m_deletions) ++*m_deletions;
  }
  // The static_cast assumes other is a Keyed; Intern only compares objects of the same class, as
  // the KeyedChild case below shows.
  bool IsEqual(const CShared& other) const override { return static_cast<const Keyed&>(other).m_key == m_key; }

 private:
  int m_key;
  int* m_deletions;
};

class KeyedChild : public Keyed {
 public:
  using Keyed::Keyed;
};

// Scans the whole list linearly; ElementAt answers a pointer to the slot, hence the dereference.
bool Listed(const CShared* object) {
  for (int32_t i = 0; i < theSharedObjects.GetSize(); ++i) {
    if (*theSharedObjects.ElementAt(i) == object) return true;
  }
  return false;
}

TEST(SharedTest, InternReturnsTheOldestEqualObjectOfTheSameClass) {
  int deletions = 0;
  // Construction alone lists the object.
  CRefPtr<Keyed> first(new Keyed(1, &deletions));
  EXPECT_TRUE(Listed(first));

  Keyed* candidate = new Keyed(1, &deletions);
  // first is the oldest equal Keyed, so it is returned; the candidate has no reference, so Intern
  // deletes it.
  EXPECT_EQ(CShared::Intern(candidate), first.Get());
  EXPECT_EQ(deletions, 1);  // the unheld candidate

  CRefPtr<Keyed> held(new Keyed(1, &deletions));
  // held has a reference, so Intern returns first but leaves held alive for its CRefPtr to
  // release.
  EXPECT_EQ(CShared::Intern(held.Get()), first.Get());
  EXPECT_EQ(deletions, 1);  // held: not deleted

  KeyedChild* child = new KeyedChild(1, &deletions);
  EXPECT_EQ(CShared::Intern(child), child);  // a subclass never matches
  Keyed* other = new Keyed(2, &deletions);
  EXPECT_EQ(CShared::Intern(other), other);
  delete child;
  delete other;

  Keyed* gone = first.Get();
  // Releasing the last reference deletes first, and destruction takes it off the list.
  first = nullptr;
  EXPECT_FALSE(Listed(gone));

  // A plain CShared is never equal to anything.
  CShared plainA, plainB;
  // A plain CShared is never equal, so Intern answers its argument; plainA, also listed, does not
  // match.
  EXPECT_EQ(CShared::Intern(&plainB), &plainB);
}

TEST(SharedTest, ListFollowsConstructionAndDestruction) {
  int32_t before = theSharedObjects.GetSize();
  {
    Keyed a(1, nullptr);
    // The copy constructor lists the copy as well, two entries in all.
    Keyed copy(a);
    EXPECT_EQ(theSharedObjects.GetSize(), before + 2);
    EXPECT_TRUE(Listed(&copy));
  }
  EXPECT_EQ(theSharedObjects.GetSize(), before);

  // Fill the list's block, so that the next construction must grow it; when that fails
  // the object is not constructed and not listed.
  std::vector<Keyed*> made;
  while (theSharedObjects.GetSize() < theSharedObjects.GetCapacity()) made.push_back(new Keyed(3, nullptr));
  int32_t full = theSharedObjects.GetSize();
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([] { Keyed failed(4, nullptr); }));
  // Set back to 0 before the deletions below so they run without injected failures.
  SetAllocationFailureAfter(0);
  EXPECT_EQ(theSharedObjects.GetSize(), full);
  for (Keyed* k : made) delete k;
  EXPECT_EQ(theSharedObjects.GetSize(), before);
}

// A value that others derive from.
class Source : public CTrackChange {};

// Derives its content from its sources; counts its recomputations.
class Dependent : public CTrackChange {
 public:
  explicit Dependent(std::vector<CTrackChange*> sources) : m_sources(std::move(sources)) {}
  void Refresh() override {
    bool changed = false;
    // The |= runs UpdateFrom on every source even after one reports a change; with || the later
    // sources would keep stale stamps and report their change on a later refresh instead.
    for (CTrackChange* s : m_sources) changed |= UpdateFrom(s);
    if (changed) ++recomputed;
  }
  int recomputed = 0;

 private:
  std::vector<CTrackChange*> m_sources;
};

TEST(TrackChangeTest, MarkingTwiceInARowGivesOneNewStamp) {
  Source a;
  EXPECT_EQ(a.GetStamp(), 0u);
  // The first mark takes a fresh value of theChangeCounter as the stamp; the second, with nothing
  // else marked in between, keeps it and leaves the counter alone.
  a.MarkChanged();
  uint32_t stamp = a.GetStamp();
  EXPECT_EQ(stamp, theChangeCounter);
  a.MarkChanged();
  EXPECT_EQ(a.GetStamp(), stamp);
  EXPECT_EQ(theChangeCounter, stamp);
}

TEST(TrackChangeTest, UpdateFrom) {
  Source a;
  Dependent d({&a});
  // A null source never counts as a change.
  EXPECT_FALSE(d.UpdateFrom(nullptr));
  EXPECT_FALSE(d.UpdateFrom(&a));  // both 0
  a.MarkChanged();
  // a's stamp differs from d's, so UpdateFrom copies it and answers true.
  EXPECT_TRUE(d.UpdateFrom(&a));
  EXPECT_EQ(d.GetStamp(), a.GetStamp());
  EXPECT_FALSE(d.UpdateFrom(&a));  // equal stamps
  d.ResetStamp();
  // ResetStamp puts d back at 0, so the same source counts as new again.
  EXPECT_TRUE(d.UpdateFrom(&a));
}

TEST(TrackChangeTest, NoChangeIsLostAfterADependentRefreshes) {
  Source a;
  Dependent d({&a});
  a.MarkChanged();
  EXPECT_TRUE(d.HasChanged());
  EXPECT_EQ(d.recomputed, 1);
  // a changes again with nothing else marked in between: d must see it.
  a.MarkChanged();
  EXPECT_TRUE(d.HasChanged());
  EXPECT_EQ(d.recomputed, 2);
  // No source changed since the last refresh, so nothing is recomputed.
  EXPECT_FALSE(d.HasChanged());
  EXPECT_EQ(d.recomputed, 2);
}

TEST(TrackChangeTest, ChainsRefreshFromTheBottom) {
  Source a, b;
  Dependent middle({&a});
  Dependent top({&middle, &b});
  a.MarkChanged();
  EXPECT_TRUE(top.HasChanged());
  EXPECT_EQ(middle.recomputed, 1);
  EXPECT_EQ(top.recomputed, 1);
  // Only top depends on b, so middle is not recomputed.
  b.MarkChanged();
  EXPECT_TRUE(top.HasChanged());
  EXPECT_EQ(middle.recomputed, 1);
  a.MarkChanged();
  EXPECT_TRUE(top.HasChanged());
  // middle recomputes (2) and passes its new stamp up, so top recomputes for the third time.
  EXPECT_EQ(middle.recomputed, 2);
  EXPECT_EQ(top.recomputed, 3);
  EXPECT_FALSE(top.HasChanged());
}

}  // namespace
