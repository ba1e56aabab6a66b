// Reference counting, shared objects and change tracking for the model objects.
//
// CRefCounted counts holders and deletes the object when the last one lets go; CShared
// lets equal objects be shared instead of built twice; CTrackChange lets derived data
// decide cheaply whether it is out of date. CRefPtr and CRefPtrArray are the holders.
#pragma once

#include <cstdint>

#include "foundation/dynarray.h"
#include "framework/exception.h"

// A type tag is the address of a class's static TypeTag function:
//   static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
//   bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || Base::IsOfType(tag); }
using CTypeTag = const void*;

class CRefCounted : public CObject {
 public:
  CRefCounted() = default;
  CRefCounted(const CRefCounted&) : CObject() {}  // the count is never copied
  CRefCounted& operator=(const CRefCounted&) { return *this; }
  ~CRefCounted() override = default;

  virtual void AddRef() { ++m_refs; }
  // When the count falls from 1 to 0 the object deletes itself. Releasing an object
  // that nobody holds makes the count -1 and deletes nothing.
  virtual void Release();
  // True for the tag of this class or a base; false here.
  virtual bool IsOfType(CTypeTag tag) const;

  int32_t GetRefCount() const { return m_refs; }

 private:
  int32_t m_refs = 0;
};

template <typename T>
T* SafeAddRef(T* object) {
  if (object) object->AddRef();
  return object;
}
template <typename T>
void SafeRelease(T* object) {
  if (object) object->Release();
}

// Holds one reference to an object or nothing.
template <typename T = CRefCounted>
class CRefPtr {
 public:
  CRefPtr() = default;
  CRefPtr(T* object) : m_object(SafeAddRef(object)) {}  // NOLINT: implicit by design
  CRefPtr(const CRefPtr& other) : m_object(SafeAddRef(other.m_object)) {}
  ~CRefPtr() { SafeRelease(m_object); }
  CRefPtr& operator=(const CRefPtr& other) {
    Assign(other.m_object);
    return *this;
  }
  CRefPtr& operator=(T* object) {
    Assign(object);
    return *this;
  }

  // Takes a reference on the new object first, then releases the old one, so assigning
  // the pointer already held is safe.
  void Assign(T* object) {
    SafeAddRef(object);
    T* old = m_object;
    m_object = object;
    SafeRelease(old);
  }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  operator T*() const { return m_object; }  // NOLINT

 private:
  T* m_object = nullptr;
};

// An object that can be shared with equal objects of its class. Every live CShared is
// listed in theSharedObjects (no reference held).
class CShared : public CRefCounted {
 public:
  static constexpr int32_t kListStep = 32;

  CShared();
  CShared(const CShared& other);
  CShared& operator=(const CShared&) { return *this; }
  ~CShared() override;

  // Whether other (an object of the same class) is equal to this one; false here.
  virtual bool IsEqual(const CShared& other) const;

  // The oldest listed object of exactly the candidate's class that the candidate finds
  // equal; an unheld candidate is then deleted. Without a match, the candidate.
  static CShared* Intern(CShared* candidate);
  template <typename T>
  static T* Intern(T* candidate) {
    return static_cast<T*>(Intern(static_cast<CShared*>(candidate)));
  }
};

extern CDynArray theSharedObjects;

// A second, independent base: a stamp telling how new an object's content is. Stamps
// are values of theChangeCounter; 0 is older than any change.
class CTrackChange {
 public:
  CTrackChange() = default;
  CTrackChange(const CTrackChange&) = default;
  CTrackChange& operator=(const CTrackChange&) = default;
  virtual ~CTrackChange() = default;

  // Brings derived content up to date (by UpdateFrom on each source); empty here.
  virtual void Refresh() {}

  // Gives the object a new stamp, unless it already holds the newest one.
  void MarkChanged();
  // Refreshes source; when the source's stamp is newer than this one, takes it and
  // answers true. False when either is null.
  bool UpdateFrom(CTrackChange* source);
  // Refreshes and answers whether the stamp moved.
  bool HasChanged();
  // Stamp 0: the next UpdateFrom from any changed source answers true.
  void ResetStamp() { m_stamp = 0; }

  uint32_t GetStamp() const { return m_stamp; }

 private:
  uint32_t m_stamp = 0;
};

extern uint32_t theChangeCounter;
