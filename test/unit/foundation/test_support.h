// Shared fixtures of the foundation tests: a small string table registered as the
// add-in's module, and a temporary folder per test.
#pragma once

#include <cstdint>
#include <string>

#include "framework/exception.h"

namespace foundation_test {

// Ids of the test string table (see test_support.cpp for the texts).
enum : uint32_t {
  kNoDataset = 64,
  kPercentage = 6004,
  kReversed = 9001,
  kLowerCase = 9002,
  kPercentLetter = 9003,
  kRepeated = 9004,
  kLongTemplate = 9005,
  kAppTitle = 57344,
  kCoerceType = 57500,
};
extern const char* const kNoDatasetText;

// A fresh folder under the temporary folder, removed with its files on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Runs f and answers whether it threw the framework's memory exception (anything else
// thrown fails the test).
template <typename F>
bool ThrowsMemoryException(F f) {
  try {
    f();
  } catch (CMemoryException* e) {
    bool same = (e == &theMemoryException);
    e->Delete();
    return same;
  }
  return false;
}

}  // namespace foundation_test
