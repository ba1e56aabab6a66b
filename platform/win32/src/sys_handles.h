// The table of kernel handles (files, searches, processes, threads) that CloseHandle
// and FindClose end. Handles are small numbers that are never reused, so that a stale
// handle answers ERROR_INVALID_HANDLE instead of reaching another object.
#pragma once

#include <memory>

#include "win_types.h"

namespace qvsys {

struct KernelObject {
  virtual ~KernelObject() = default;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the handle; false when it names nothing.
bool RemoveHandle(HANDLE handle);

}  // namespace qvsys
