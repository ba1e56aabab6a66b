// Statistics over every pair of values, found without forming the pairs: the k-th smallest of
// the differences of two samples (the Mann-Whitney estimate and interval) or of any pairs laid
// out as a sorted matrix (the Walsh averages of the signed-rank test), and Kendall's pair
// counts. Time O(n log n), memory linear in n, where the pairs number n^2.
//
// A poll (may be null) is called once per pass over the data; it may throw to interrupt.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/missing.h"

using PairPoll = void (*)();

// The k-th smallest (0-based) of the values of a matrix whose rows hold the columns
// first(i) .. columns - 1, each row ascending along the row and each column ascending down the
// rows, as value(i, j) gives them (first(i) must not fall as i grows). The answer is one of the
// values exactly as value(i, j) forms it; missing when k is outside the values, or when any
// value is NaN (a value that orders with nothing, so no k-th value exists).
//
// NaN values are found by one scan of the matrix's border up front (row 0, the last row and
// each row's first and last value), which finds every NaN of a matrix formed from two sorted
// samples, as the callers form theirs: a NaN sample value makes its whole row or column NaN,
// and an infinite minus an infinite (or -inf + inf) arises only where the samples' infinite
// ends meet, a block that holds a corner of the matrix.
//
// A pivot drawn among the candidates left splits them by counting, per row, the values below
// it and not above it, each count in one sweep because the boundaries fall as i grows.
template <class First, class Value>
double MatrixOrderStatistic(int32_t rows, int32_t columns, First first, Value value, int64_t k, PairPoll poll) {
  if (rows <= 0) return theMissingValue;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t start = first(i);
    if (start >= columns) continue;
    if (i == 0 || i == rows - 1) {
      for (int32_t j = start; j < columns; ++j) {
        if (std::isnan(value(i, j))) return theMissingValue;
      }
    } else if (std::isnan(value(i, start)) || std::isnan(value(i, columns - 1))) {
      return theMissingValue;
    }
  }
  const size_t size = static_cast<size_t>(rows);
  std::vector<int32_t> lo(size), hi(size, columns), below(size), notAbove(size);
  for (int32_t i = 0; i < rows; ++i) lo[size_t(i)] = first(i);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (;;) {
    if (poll != nullptr) poll();
    int64_t candidates = 0;
    for (int32_t i = 0; i < rows; ++i) candidates += hi[size_t(i)] - lo[size_t(i)];
    if (candidates <= 0 || k < 0) return theMissingValue;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    int64_t pick = static_cast<int64_t>((state >> 11) % static_cast<uint64_t>(candidates));
    double pivot = 0;
    for (int32_t i = 0; i < rows; ++i) {
      const int64_t width = hi[size_t(i)] - lo[size_t(i)];
      if (pick < width) {
        pivot = value(i, lo[size_t(i)] + static_cast<int32_t>(pick));
        break;
      }
      pick -= width;
    }
    // Kept as a guard: a NaN pivot could split nothing off, so the search would not end.
    if (std::isnan(pivot)) return theMissingValue;
    int64_t countBelow = 0, countNotAbove = 0;
    int32_t jBelow = columns, jNotAbove = columns;
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t start = first(i);
      while (jBelow > start && value(i, jBelow - 1) >= pivot) --jBelow;
      while (jNotAbove > start && value(i, jNotAbove - 1) > pivot) --jNotAbove;
      below[size_t(i)] = std::max(jBelow, start);
      notAbove[size_t(i)] = std::max(jNotAbove, start);
      countBelow += below[size_t(i)] - start;
      countNotAbove += notAbove[size_t(i)] - start;
    }
    if (k < countBelow) {
      for (int32_t i = 0; i < rows; ++i) hi[size_t(i)] = std::min(hi[size_t(i)], below[size_t(i)]);
    } else if (k < countNotAbove) {
      return pivot;
    } else {
      for (int32_t i = 0; i < rows; ++i) lo[size_t(i)] = std::max(lo[size_t(i)], notAbove[size_t(i)]);
    }
  }
}

// The k-th smallest (0-based) of the nx x ny differences x[i] - y[j] of two ascending samples;
// missing when k is outside 0 .. nx ny - 1 or when a difference is NaN (a NaN in a sample, or
// an infinity of one sign in both).
double DifferenceOrderStatistic(const double* x, int32_t nx, const double* y, int32_t ny, int64_t k, PairPoll poll);

// Kendall's classification of the n (n - 1)/2 pairs of (x[i], y[i]): concordant and discordant
// pairs, pairs tied in x only, in y only, and in both.
struct KendallPairs {
  int64_t concordant = 0;
  int64_t discordant = 0;
  int64_t tiedXOnly = 0;
  int64_t tiedYOnly = 0;
  int64_t tiedBoth = 0;
};

// Sorted by x then y, the discordant pairs are the inversions of y, counted by a merge sort;
// the ties are counted over runs of equal values.
KendallPairs CountKendallPairs(const double* x, const double* y, int32_t n, PairPoll poll);
