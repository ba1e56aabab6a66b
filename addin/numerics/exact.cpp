#include "numerics/exact.h"

#include <algorithm>
#include <cmath>

#include "numerics/missing.h"
#include "numerics/normal_tails.h"
#include "numerics/numeric_utils.h"

namespace {
constexpr double kInfinity = HUGE_VAL;

// The two one-sided p-values of a discrete statistic, each summed from its own side of the
// distribution so that neither is 1 minus the other. After DiscreteTailPoint has moved the
// statistic to x, they are P(X <= x) and P(X > x) = P(X >= observed).
struct TailPair {
  double lower;
  double upper;
};

// x as an integer within [low - 1, high + 1]; x is a whole number at the callers, and beyond that
// range every tail is 0 or 1 anyway.
int64_t ToIndex(double x, int64_t low, int64_t high) {
  if (x <= static_cast<double>(low - 1)) return low - 1;
  if (x >= static_cast<double>(high + 1)) return high + 1;
  return static_cast<int64_t>(x);
}

// n choose k, exactly, for the small n of the signed-rank counts.
int64_t Choose(int32_t n, int32_t k) {
  if (k < 0 || k > n) return 0;
  k = std::min(k, n - k);
  int64_t c = 1;
  for (int32_t i = 1; i <= k; ++i) c = c * (n - k + i) / i;  // exact: c x (n - k + i) is i times C(n - k + i, i)
  return c;
}

double TieSum(const TieList* ties, double (*term)(double)) {
  double sum = 0.0;
  if (ties) {
    for (int32_t t : *ties) sum += term(static_cast<double>(t));
  }
  return sum;
}

double CubeMinusT(double t) { return t * t * t - t; }

// ---- runs ------------------------------------------------------------------------------------

// Number of arrangements of n1 and n2 items with exactly i runs.
double RunsFrequency(int32_t i, int32_t n1, int32_t n2) {
  if (i % 2 == 0) return 2.0 * BinomialCoefficient(n1 - 1, i / 2 - 1) * BinomialCoefficient(n2 - 1, i / 2 - 1);
  return BinomialCoefficient(n1 - 1, (i - 3) / 2) * BinomialCoefficient(n2 - 1, (i - 1) / 2) +
         BinomialCoefficient(n2 - 1, (i - 3) / 2) * BinomialCoefficient(n1 - 1, (i - 1) / 2);
}

// ---- signed rank -----------------------------------------------------------------------------

// Number of subsets of {1, ..., n} (the empty set included) whose sum is at most w.
int64_t SignedRankSubsets(int64_t w, int32_t n) {
  int64_t count = 0;
  int32_t k = 0;
  // Sizes whose k largest ranks fit: every subset of that size counts.
  while (k <= n && static_cast<int64_t>(k) * (2 * n - k + 1) / 2 <= w) count += Choose(n, k++);
  // Sizes whose k smallest ranks fit: count them.
  while (k <= n && static_cast<int64_t>(k) * (k + 1) / 2 <= w)
    count += SignedRankCount(static_cast<int32_t>(w), n, k++);
  return count;
}

// ---- Mann-Whitney table ----------------------------------------------------------------------

constexpr int32_t kMannWhitneyCells = kMannWhitneyExactMax * kMannWhitneyExactMax + 1;

// The distribution of U for the last pair of sizes: cumulative counts (whole numbers, at most
// C(30, 15), exact in doubles) and the sizes they were built for.
struct MannWhitneyTable {
  int32_t n1 = 0;
  int32_t n2 = 0;
  double cumulative[kMannWhitneyCells] = {};
  double work[kMannWhitneyCells] = {};
};
MannWhitneyTable theMannWhitneyTable;

bool IsMannWhitneyExactSize(int32_t n) { return n >= 1 && n <= kMannWhitneyExactMax; }

bool IsMannWhitneyExactSize(double n) { return !IsMissing(n) && n >= 1.0 && n < kMannWhitneyExactMax + 1.0; }

// P(U <= u) and P(U > u) from the table built for the current sizes.
TailPair MannWhitneyTails(int64_t u) {
  const MannWhitneyTable& t = theMannWhitneyTable;
  const int64_t cells = static_cast<int64_t>(t.n1) * t.n2;
  if (u < 0) return {0.0, 1.0};
  if (u >= cells) return {1.0, 0.0};
  const double total = t.cumulative[cells];
  return {t.cumulative[u] / total, (total - t.cumulative[u]) / total};
}

// ---- Kendall table ---------------------------------------------------------------------------

// Cumulative counts of permutations by their number of discordant pairs, for the last n; the last
// entry is n!. Empty until first asked for.
CDynArrayOf<double> theKendallTable;

// Every value with an all-ones exponent becomes the one missing value.
double AsMissingUnlessFinite(double x) { return IsMissing(x) ? theMissingValue : x; }
}  // namespace

// ---- runs test -------------------------------------------------------------------------------

double RunsTestP(int32_t runs, int32_t n1, int32_t n2, int tails, int method) {
  if (n1 <= 0 || n2 <= 0) return theMissingValue;
  const int64_t total = static_cast<int64_t>(n1) + n2;
  const double N = static_cast<double>(total);
  const double mean = 2.0 * n1 * n2 / N + 1.0;
  const int64_t maxRuns = 2 * static_cast<int64_t>(std::min(n1, n2)) + (n1 != n2 ? 1 : 0);

  if (method == kExactMethod) {
    const double arrangements = total <= INT32_MAX ? BinomialCoefficient(static_cast<int>(total), n2) : kInfinity;
    if (!std::isfinite(arrangements) || arrangements <= 0.0) return theMissingValue;
    // Both tails include the observed number of runs: the distribution is not symmetric,
    // so the upper tail is summed on its own rather than taken as 1 minus a lower one.
    TailPair t{0.0, 0.0};
    for (int64_t i = 2; i <= maxRuns; ++i) {
      const double f = RunsFrequency(static_cast<int32_t>(i), n1, n2) / arrangements;
      if (i <= runs) t.lower += f;
      if (i >= runs) t.upper += f;
    }
    t.lower = std::min(t.lower, 1.0);
    t.upper = std::min(t.upper, 1.0);
    return AsMissingUnlessFinite(TailsOf(t.lower, t.upper, tails));
  }

  const double f = 2.0 * n1 * n2;
  const double sd = std::sqrt(f * (f - N) / (N * N * (N - 1.0)));
  if (!(sd > 0.0)) return theMissingValue;
  const double correction = runs < mean ? 0.5 : (runs > mean ? -0.5 : 0.0);
  return StandardNormalTail((runs + correction - mean) / sd, tails);
}

// ---- Wilcoxon signed rank --------------------------------------------------------------------

int64_t SignedRankCount(int32_t a, int32_t b, int32_t k) {
  if (b < 1 || b > kSignedRankExactMax) return -1;
  if (k < 0 || k > b) return 0;
  if (k == 0) return a >= 0 ? 1 : 0;
  if (k == 1) return std::max(0, std::min(a, b));

  // Split by the smallest element s: the other k - 1 elements, each lowered by s, form a
  // (k - 1)-subset of {1, ..., b - s} with sum at most a - k s.
  int64_t count = 0;
  int32_t s = 1;
  int64_t block = Choose(b - 1, k - 1);  // C(b - s, k - 1)
  for (; b - s >= k - 1; ++s) {
    const int64_t c = b - s;
    const int64_t largest = static_cast<int64_t>(k - 1) * (2 * c - k + 2) / 2;
    if (largest > static_cast<int64_t>(a) - static_cast<int64_t>(k) * s) break;
    count += block;  // every (k - 1)-subset fits
    block = block * (c - k + 1) / c;
  }
  for (; b - s >= k - 1; ++s) {
    const int64_t allowance = static_cast<int64_t>(a) - static_cast<int64_t>(k) * s;
    if (allowance < static_cast<int64_t>(k) * (k - 1) / 2) break;
    count += SignedRankCount(static_cast<int32_t>(allowance), b - s, k - 1);
  }
  return count;
}

double SignedRankExactP(int32_t w, int32_t n) {
  if (n < 1 || n > kSignedRankExactMax) return theMissingValue;
  const int64_t m = static_cast<int64_t>(n) * (n + 1) / 2;
  const double scale = std::ldexp(1.0, -n);
  if (2 * static_cast<int64_t>(w) > m)
    return 1.0 - static_cast<double>(SignedRankSubsets(m - w - 1, n)) * scale;  // symmetry
  return static_cast<double>(SignedRankSubsets(w, n)) * scale;
}

int32_t SignedRankCriticalValue(double& probability, int32_t n) {
  const double target = probability;
  if (IsMissing(target) || n < 1 || n > kSignedRankExactMax) {
    probability = theMissingValue;
    return -1;
  }
  const int32_t m = n * (n + 1) / 2;
  const double sd = std::sqrt(n * (n + 1.0) * (2.0 * n + 1.0) / 24.0);
  int32_t c = static_cast<int32_t>(
      std::floor(Clamp(NormalQuantile(target, m / 2.0, sd, LowerTail), 0.0, static_cast<double>(m))));
  double h = SignedRankExactP(c, n);
  if (h > target) {
    while (h > target) {
      if (--c < 0) {
        h = SignedRankExactP(0, n);
        break;
      }
      h = SignedRankExactP(c, n);
    }
  } else {
    while (c < m) {
      const double next = SignedRankExactP(c + 1, n);
      if (next > target) break;
      ++c;
      h = next;
    }
  }
  probability = h;
  return c;
}

double WilcoxonSignedRankSD(int32_t n, const TieList* ties) {
  const double dn = n;
  const double variance = dn * (dn + 1.0) * (2.0 * dn + 1.0) / 24.0 - TieSum(ties, CubeMinusT) / 48.0;
  return AsMissingUnlessFinite(std::sqrt(variance));
}

double WilcoxonSignedRankP(double w, int32_t n, const TieList* ties, int tails, int method) {
  if (IsMissing(w) || n < 1) return theMissingValue;
  const double m = n * (n + 1.0) / 2.0;
  const double mean = m / 2.0;
  if (method == kExactMethod) {
    if (n > kSignedRankExactMax) return theMissingValue;
    double x = w, p = 0.0;
    if (DiscreteTailPoint(x, p, mean, 0.0, m, tails, 1))
      p = SignedRankExactP(static_cast<int32_t>(ToIndex(x, 0, static_cast<int64_t>(m))), n);
    return AsMissingUnlessFinite(TailProbability(p, tails));
  }
  const double sd = WilcoxonSignedRankSD(n, ties);
  if (!(sd > 0.0)) return theMissingValue;
  return StandardNormalTail((w - mean) / sd, tails);
}

double WilcoxonSignedRankCritical(double& probability, int32_t n, const TieList* ties, int, int method) {
  if (method == kExactMethod) {
    const int32_t c = SignedRankCriticalValue(probability, n);
    return IsMissing(probability) ? theMissingValue : c;
  }
  const double target = probability;
  const double mean = n * (n + 1.0) / 4.0;
  const double sd = WilcoxonSignedRankSD(n, ties);
  if (IsMissing(target) || n < 1 || !(sd > 0.0)) {
    probability = theMissingValue;
    return theMissingValue;
  }
  const double c = std::floor(Clamp(NormalQuantile(target, mean, sd, LowerTail), 0.0, 2.0 * mean));
  probability = NormalP(c, mean, sd, LowerTail);
  return c;
}

Interval WilcoxonSignedRankInterval(double alpha, int32_t n, int sided, int method) {
  double achieved = sided == TwoSided ? alpha / 2.0 : alpha;
  const double c = WilcoxonSignedRankCritical(achieved, n, nullptr, 1, method);
  if (IsMissing(c) || IsMissing(achieved)) return {alpha, theMissingValue, theMissingValue};
  if (sided == TwoSided) achieved *= 2.0;
  // Positions among the m sorted Walsh averages. A critical value of -1 (no lower position
  // reaches the level) is the smallest average, whose non-coverage is the achieved value.
  const double m = n * (n + 1.0) / 2.0;
  const double lower = sided == LowerTail ? -kInfinity : std::clamp(c, 0.0, m - 1.0);
  const double upper = sided == UpperTail ? kInfinity : std::clamp(m - (c + 1.0), 0.0, m - 1.0);
  return {achieved, lower, upper};
}

// ---- Mann-Whitney ----------------------------------------------------------------------------

bool MannWhitneyExactTable(int32_t n1, int32_t n2) {
  if (!IsMannWhitneyExactSize(n1) || !IsMannWhitneyExactSize(n2)) return false;
  MannWhitneyTable& t = theMannWhitneyTable;
  if (t.n1 == n1 && t.n2 == n2) return false;

  // Applied Statistics AS 62: frequencies of U, 1-based in the published algorithm (entry u + 1
  // holds U = u), generated from the outside inwards with the work array.
  double* frequency = t.cumulative - 1;
  double* work = t.work - 1;
  const int32_t smaller = std::min(n1, n2);
  const int32_t larger = std::max(n1, n2);
  const int32_t cells = n1 * n2 + 1;
  for (int32_t i = 1; i <= cells; ++i) frequency[i] = i <= larger + 1 ? 1.0 : 0.0;
  if (smaller > 1) {
    work[1] = 0.0;
    int32_t in = larger;
    for (int32_t i = 2; i <= smaller; ++i) {
      work[i] = 0.0;
      in += larger;
      int32_t top = in + 2;
      const int32_t half = 1 + in / 2;
      int32_t k = i;
      for (int32_t j = 1; j <= half; ++j) {
        ++k;
        --top;
        const double sum = frequency[j] + work[j];
        frequency[j] = sum;
        work[k] = sum - frequency[top];
        frequency[top] = sum;
      }
    }
  }
  double sum = 0.0;
  for (int32_t i = 1; i <= cells; ++i) {
    sum += frequency[i];
    frequency[i] = sum;
  }
  t.n1 = n1;
  t.n2 = n2;
  return true;
}

double MannWhitneyExactP(int32_t w, int32_t n1, int32_t n2) {
  if (!IsMannWhitneyExactSize(n1) || !IsMannWhitneyExactSize(n2)) return theMissingValue;
  MannWhitneyExactTable(n1, n2);
  return MannWhitneyTails(static_cast<int64_t>(w) - n1 * (n1 + 1) / 2).lower;
}

int32_t MannWhitneyExactCritical(double& probability, int32_t n1, int32_t n2) {
  const double target = probability;
  const int32_t smallest = n1 * (n1 + 1) / 2;
  if (!IsMannWhitneyExactSize(n1) || !IsMannWhitneyExactSize(n2) || IsMissing(target)) {
    probability = theMissingValue;
    return IsMannWhitneyExactSize(n1) ? smallest : 0;
  }
  MannWhitneyExactTable(n1, n2);
  // The first c whose P(U <= c - 1) exceeds the target, stepped back one but not below 1. The
  // scan includes the last entry, P(U <= n1 n2) = 1, so that a target just below 1 does not
  // give a value whose probability exceeds it.
  const int32_t cells = n1 * n2;
  int32_t c = 1;
  while (c <= cells + 1 && MannWhitneyTails(c - 1).lower <= target) ++c;
  c = c <= cells + 1 ? std::max(1, c - 1) : cells + 1;
  probability = MannWhitneyTails(c - 1).lower;
  return smallest + c - 1;
}

double MannWhitneySD(double n1, double n2, const TieList* ties) {
  const double N = n1 + n2;
  if (IsMissing(N) || N < 2.0) return theMissingValue;
  const double variance = ((N * N * N - N) / 12.0 - TieSum(ties, CubeMinusT) / 12.0) * n1 * n2 / (N * (N - 1.0));
  return AsMissingUnlessFinite(std::sqrt(variance));
}

double MannWhitneyP(double w, double n1, double n2, const TieList* ties, int tails, int method) {
  if (IsMissing(w) || IsMissing(n1) || IsMissing(n2)) return theMissingValue;
  const double mean = n1 * (n1 + n2 + 1.0) / 2.0;
  if (method == kExactMethod) {
    if (!IsMannWhitneyExactSize(n1) || !IsMannWhitneyExactSize(n2)) return theMissingValue;
    const int32_t i1 = static_cast<int32_t>(n1);
    const int32_t i2 = static_cast<int32_t>(n2);
    const double low = i1 * (i1 + 1) / 2.0;
    double x = w, p = 0.0;
    if (!DiscreteTailPoint(x, p, mean, low, low + i1 * i2 + 1.0, tails, 1))
      return AsMissingUnlessFinite(TailProbability(p, tails));
    MannWhitneyExactTable(i1, i2);
    const int64_t rankSum = ToIndex(x, static_cast<int64_t>(low), static_cast<int64_t>(low) + i1 * i2);
    const TailPair t = MannWhitneyTails(rankSum - static_cast<int64_t>(low));
    return TailsOf(t.lower, t.upper, tails);
  }
  const double sd = MannWhitneySD(n1, n2, ties);
  if (!(sd > 0.0)) return theMissingValue;
  return StandardNormalTail((w - mean) / sd, tails);
}

double MannWhitneyCritical(double& probability, double n1, double n2, const TieList* ties, int, int method) {
  if (method == kExactMethod) {
    if (!IsMannWhitneyExactSize(n1) || !IsMannWhitneyExactSize(n2)) {
      probability = theMissingValue;
      return theMissingValue;
    }
    const int32_t c = MannWhitneyExactCritical(probability, static_cast<int32_t>(n1), static_cast<int32_t>(n2));
    return IsMissing(probability) ? theMissingValue : c;
  }
  const double target = probability;
  const double mean = n1 * (n1 + n2 + 1.0) / 2.0;
  const double sd = MannWhitneySD(n1, n2, ties);
  if (IsMissing(target) || !(sd > 0.0)) {
    probability = theMissingValue;
    return theMissingValue;
  }
  const double c = std::floor(NormalQuantile(target, mean, sd, LowerTail));
  probability = NormalP(c, mean, sd, LowerTail);
  return AsMissingUnlessFinite(c);
}

Interval MannWhitneyInterval(double alpha, int32_t n1, int32_t n2, int sided, int method) {
  if (n1 < 1 || n2 < 1) return {alpha, theMissingValue, theMissingValue};
  double achieved = sided == TwoSided ? alpha / 2.0 : alpha;
  const double s = std::min(n1, n2);
  const double b = std::max(n1, n2);
  const double c = MannWhitneyCritical(achieved, s, b, nullptr, 1, method) - s * (s + 1.0) / 2.0;
  if (IsMissing(c) || IsMissing(achieved)) return {alpha, theMissingValue, theMissingValue};
  if (sided == TwoSided) achieved *= 2.0;
  // Positions among the n1 n2 sorted pairwise differences; the normal approximation can reach
  // below the first of them for small groups.
  const double cells = static_cast<double>(n1) * n2;
  const double lower = sided == LowerTail ? -kInfinity : std::clamp(c, 0.0, cells - 1.0);
  const double upper = sided == UpperTail ? kInfinity : std::clamp(cells - (c + 1.0), 0.0, cells - 1.0);
  return {achieved, lower, upper};
}

// ---- Kendall ---------------------------------------------------------------------------------

bool KendallExactTable(int32_t n) {
  if (n < 0 || n > kKendallExactMax) return false;
  const int32_t m = n * (n - 1) / 2;
  if (theKendallTable.GetSize() == m + 1) return false;

  // Frequencies of the number of inversions, item by item: adding item i adds i - 1 shifted
  // copies of the distribution so far. The lower half is formed in place from the top down, so
  // the entries it adds are still those of i - 1 items; the upper half mirrors it.
  CDynArrayOf<double> f;
  f.SetSizeZeroed(m + 1);
  f[0] = 1.0;
  for (int32_t i = 2; i <= n; ++i) {
    const int32_t mi = i * (i - 1) / 2;
    const int32_t h = mi / 2;
    for (int32_t j = h; j >= 1; --j) {
      for (int32_t k = std::max(0, j - i + 1); k < j; ++k) f[j] += f[k];
    }
    for (int32_t c = h + 1; c <= mi; ++c) f[c] = f[mi - c];
  }
  theKendallTable.SetSize(m + 1);
  double sum = 0.0;
  for (int32_t d = 0; d <= m; ++d) {
    sum += f[d];
    theKendallTable[d] = sum;
  }
  return true;
}

double KendallTauP(double s, int32_t n, const TieList* tiesX, const TieList* tiesY, int tails, int method) {
  if (IsMissing(s) || n < 0) return theMissingValue;
  const double m = n * (n - 1.0) / 2.0;
  if (method == kExactMethod) {
    if (n > kKendallExactMax) return theMissingValue;
    double x = s, p = 0.0;
    // The upper tail is 1 - P(S <= s - 1): every untied S has the parity of m, a tied one
    // need not, so the value of S below s may lie one or two under it.
    if (!DiscreteTailPoint(x, p, 0.0, -m, m, tails, 1)) return AsMissingUnlessFinite(TailProbability(p, tails));
    KendallExactTable(n);
    // P(S <= x) is the probability of at most (x + m)/2 discordant pairs, by symmetry.
    const int64_t d = ToIndex(std::floor((x + m) / 2.0), 0, static_cast<int64_t>(m));
    TailPair t;
    if (d < 0)
      t = {0.0, 1.0};
    else if (d > static_cast<int64_t>(m))
      t = {1.0, 0.0};
    else {
      const double total = theKendallTable[static_cast<int32_t>(m)];
      const double cumulative = theKendallTable[static_cast<int32_t>(d)];
      t = {cumulative / total, (total - cumulative) / total};
    }
    return TailsOf(t.lower, t.upper, tails);
  }

  const double dn = n;
  double sumX1 = 0.0, sumX2 = 0.0, sumX3 = 0.0, sumY1 = 0.0, sumY2 = 0.0, sumY3 = 0.0;
  auto accumulate = [](const TieList* ties, double& s1, double& s2, double& s3) {
    if (!ties) return;
    for (int32_t size : *ties) {
      const double t = size;
      s1 += t * (t - 1.0) * (2.0 * t + 5.0);
      s2 += t * (t - 1.0) * (t - 2.0);
      s3 += t * (t - 1.0);
    }
  };
  accumulate(tiesX, sumX1, sumX2, sumX3);
  accumulate(tiesY, sumY1, sumY2, sumY3);
  double variance = (dn * (dn - 1.0) * (2.0 * dn + 5.0) - sumX1 - sumY1) / 18.0;
  if (sumX2 * sumY2 != 0.0) variance += sumX2 * sumY2 / (9.0 * dn * (dn - 1.0) * (dn - 2.0));
  if (sumX3 * sumY3 != 0.0) variance += sumX3 * sumY3 / (2.0 * dn * (dn - 1.0));
  if (!(variance > 0.0) || std::isinf(variance)) return theMissingValue;
  return StandardNormalTail(s / std::sqrt(variance), tails);
}
