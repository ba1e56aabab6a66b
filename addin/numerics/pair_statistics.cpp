#include "numerics/pair_statistics.h"

#include <numeric>

double DifferenceOrderStatistic(const double* x, int32_t nx, const double* y, int32_t ny, int64_t k, PairPoll poll) {
  if (nx <= 0 || ny <= 0 || k < 0 || k >= static_cast<int64_t>(nx) * ny) return theMissingValue;
  // Row i holds x[i] minus y from the largest down, so that it ascends along the row.
  return MatrixOrderStatistic(
      nx, ny, [](int32_t) { return 0; }, [x, y, ny](int32_t i, int32_t j) { return x[i] - y[ny - 1 - j]; }, k, poll);
}

namespace {

// Pairs within runs of equal values: the sum of t (t - 1)/2 over the runs' lengths t.
template <class Equal>
int64_t TiedPairs(int32_t n, Equal equal) {
  int64_t pairs = 0;
  for (int32_t i = 0; i < n;) {
    int32_t j = i + 1;
    while (j < n && equal(i, j)) ++j;
    const int64_t t = j - i;
    pairs += t * (t - 1) / 2;
    i = j;
  }
  return pairs;
}

// Sorts values ascending by a bottom-up merge sort and answers the number of pairs out of
// order (a later value strictly below an earlier one).
int64_t SortCountingInversions(std::vector<double>& values, PairPoll poll) {
  const size_t n = values.size();
  std::vector<double> merged(n);
  int64_t inversions = 0;
  for (size_t width = 1; width < n; width *= 2) {
    if (poll != nullptr) poll();
    for (size_t left = 0; left < n; left += 2 * width) {
      const size_t middle = std::min(left + width, n);
      const size_t right = std::min(left + 2 * width, n);
      size_t a = left, b = middle, out = left;
      while (a < middle && b < right) {
        if (values[b] < values[a]) {
          inversions += static_cast<int64_t>(middle - a);
          merged[out++] = values[b++];
        } else {
          merged[out++] = values[a++];
        }
      }
      while (a < middle) merged[out++] = values[a++];
      while (b < right) merged[out++] = values[b++];
    }
    values.swap(merged);
  }
  return inversions;
}

}  // namespace

KendallPairs CountKendallPairs(const double* x, const double* y, int32_t n, PairPoll poll) {
  KendallPairs pairs;
  if (n < 2) return pairs;
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [x, y](int32_t a, int32_t b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
  const int64_t tiedX = TiedPairs(n,
                                  [&](int32_t i, int32_t j) { return x[order[size_t(i)]] == x[order[size_t(j)]]; });
  pairs.tiedBoth = TiedPairs(n, [&](int32_t i, int32_t j) {
    const int32_t a = order[size_t(i)], b = order[size_t(j)];
    return x[a] == x[b] && y[a] == y[b];
  });
  // Within a run of equal x the y ascend, so every inversion is a pair with x ascending and
  // y descending.
  std::vector<double> ys(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) ys[size_t(i)] = y[order[size_t(i)]];
  pairs.discordant = SortCountingInversions(ys, poll);
  const int64_t tiedY = TiedPairs(n, [&](int32_t i, int32_t j) { return ys[size_t(i)] == ys[size_t(j)]; });
  const int64_t all = static_cast<int64_t>(n) * (n - 1) / 2;
  pairs.tiedXOnly = tiedX - pairs.tiedBoth;
  pairs.tiedYOnly = tiedY - pairs.tiedBoth;
  pairs.concordant = all - tiedX - tiedY + pairs.tiedBoth - pairs.discordant;
  return pairs;
}
