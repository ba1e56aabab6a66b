// In-memory values for descriptive objects: a column of doubles (missing cells as the
// missing value) read in ascending order with the missing values first, counting the
// passes over it, and able to raise ESC at the k-th value read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "stats/descriptives.h"

namespace stats_test {

class ArrayValues : public DescriptiveValues {
 public:
  explicit ArrayValues(std::vector<double> cells, int32_t source = 0);

  void Rewind() override;
  bool Next(double& value) override;
  void CopyValues(int32_t row, int32_t count, double* out) override;
  bool SameRows(const DescriptiveValues& other) const override;

  // The k-th value read from now on (1 = the next) throws &theCancelKeyException.
  void EscAt(int32_t k) { m_escAt = k; }

  int32_t rewinds = 0;
  static constexpr int32_t kMaxPasses = 50;

 private:
  std::vector<double> m_sorted;
  int32_t m_source;
  size_t m_next = 0;
  int32_t m_escAt = 0;
};

// The missing value, for fixtures.
constexpr double NA = theMissingValue;

}  // namespace stats_test
