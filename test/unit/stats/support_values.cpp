// In-memory values for descriptive objects.
#include "support_values.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "xll/xlstatus.h"

namespace stats_test {

// The comparator ranks every missing value before every number and treats two missing values as
// equal, so stable_sort keeps missing cells in their input order. For example, {3, NA, 1} is read
// as NA, 1, 3.
ArrayValues::ArrayValues(std::vector<double> cells, int32_t source) : m_sorted(std::move(cells)), m_source(source) {
  std::stable_sort(m_sorted.begin(), m_sorted.end(), [](double a, double b) {
    if (IsMissing(a) || IsMissing(b)) return IsMissing(a) && !IsMissing(b);
    return a < b;
  });
}

// Each call counts one pass. Because kMaxPasses is 50, the 51st call records a failure and throws
// the cancel exception, so the calculation unwinds as if ESC had been pressed.
void ArrayValues::Rewind() {
  // A calculation that never ends its passes fails here instead of hanging.
  if (++rewinds > kMaxPasses) {
    ADD_FAILURE() << "more than " << kMaxPasses << " passes";
    throw &theCancelKeyException;
  }
  m_next = 0;
}

bool ArrayValues::Next(double& value) {
  // m_escAt counts down only while it is positive. EscAt(1) makes the very next call throw before
  // it reads anything, and the counter then stays at 0, so later reads go on normally.
  if (m_escAt > 0 && --m_escAt == 0) throw &theCancelKeyException;
  if (m_next >= m_sorted.size()) return false;
  value = m_sorted[m_next++];
  return true;
}

// Rows before the start or past the end read as missing instead of indexing out of range. Widening
// to int64 keeps row + i from overflowing int32.
void ArrayValues::CopyValues(int32_t row, int32_t count, double* out) {
  for (int32_t i = 0; i < count; ++i) {
    const int64_t at = static_cast<int64_t>(row) + i;
    out[i] = at >= 0 && at < static_cast<int64_t>(m_sorted.size()) ? m_sorted[static_cast<size_t>(at)]
                                                                   : theMissingValue;
  }
}

bool ArrayValues::SameRows(const DescriptiveValues& other) const {
  const ArrayValues* that = dynamic_cast<const ArrayValues*>(&other);
  // Source 0 means "no shared source", so arrays built with the default never report the same
  // rows, not even against themselves.
  return that != nullptr && that->m_source == m_source && m_source != 0;
}

}  // namespace stats_test
