// Null distributions of the rank and run statistics of the nonparametric tests: the number of
// runs, Wilcoxon's signed-rank statistic, the Mann-Whitney rank sum and Kendall's S, each exact or
// by the normal approximation (method argument), with critical values and rank intervals for the
// signed-rank and rank-sum statistics.
//
// - Method: kExactMethod (1) exact, any other value the normal approximation.
// - Tails codes and Interval as in distributions.h. Missing arguments give the missing value.
// - Tie list: one entry per group of tied values holding the group's size; null or empty means no
//   ties. Only the normal approximations use it.
// - The exact methods work within the sizes below and give the missing value beyond them:
//   signed rank n from 1 to kSignedRankExactMax, Mann-Whitney group sizes from 1 to
//   kMannWhitneyExactMax, Kendall n from 0 to kKendallExactMax. Their probabilities are built from
//   whole-number counts held in doubles, and an upper tail is summed from its own side, so a small
//   tail keeps its digits.
// - The Mann-Whitney and Kendall tables are globals kept for the last sizes asked for, and the
//   normal quantile underneath keeps static search state: call these from one thread only.
#pragma once

#include <cstdint>

#include "foundation/dynarray.h"
#include "numerics/distributions.h"

using TieList = CDynArrayOf<int32_t>;

inline constexpr int kExactMethod = 1;
inline constexpr int kNormalMethod = 2;

inline constexpr int32_t kSignedRankExactMax = 25;
inline constexpr int32_t kMannWhitneyExactMax = 15;
inline constexpr int32_t kKendallExactMax = 18;  // 18! is the last factorial below 2^53

// Runs test: p-value of R runs in a sequence of n1 and n2 items of two kinds. Missing when either
// kind is absent. The two-sided value is twice the smaller of P(runs <= R) and P(runs >= R), at
// most 1.
double RunsTestP(int32_t runs, int32_t n1, int32_t n2, int tails, int method);

// Wilcoxon signed-rank test: p-value of W, the sum of the ranks of the positive differences.
double WilcoxonSignedRankP(double w, int32_t n, const TieList* ties, int tails, int method);
// sqrt(n(n + 1)(2n + 1)/24 - sum(t^3 - t)/48).
double WilcoxonSignedRankSD(int32_t n, const TieList* ties);
// The critical signed-rank value for the lower-tail probability on entry; the achieved
// probability P(T <= c) is written back. The fourth argument is not read.
double WilcoxonSignedRankCritical(double& probability, int32_t n, const TieList* ties, int unused, int method);
// Interval of 0-based positions among the n(n + 1)/2 sorted Walsh averages, clamped to them; the
// first member is the achieved non-coverage. Open sides are -inf / +inf.
Interval WilcoxonSignedRankInterval(double alpha, int32_t n, int sided, int method);

// P(T <= w) for the signed-rank statistic of n untied ranks.
double SignedRankExactP(int32_t w, int32_t n);
// The number of k-element subsets of {1, ..., b} whose sum is at most a; -1 when b lies outside
// 1 .. kSignedRankExactMax.
int64_t SignedRankCount(int32_t a, int32_t b, int32_t k);
// The largest c with P(T <= c) <= the probability on entry (-1 when even P(T <= 0) exceeds it);
// P(T <= c) is written back (P(T <= 0) for -1). Missing input writes the missing value and gives -1.
int32_t SignedRankCriticalValue(double& probability, int32_t n);

// Mann-Whitney test: p-value of W, the rank sum of the first group.
double MannWhitneyP(double w, double n1, double n2, const TieList* ties, int tails, int method);
// sqrt(((N^3 - N)/12 - sum(t^3 - t)/12) n1 n2 / (N (N - 1))), N = n1 + n2; missing for N < 2.
double MannWhitneySD(double n1, double n2, const TieList* ties);
// The critical rank sum for the lower-tail probability on entry; the achieved probability is
// written back. The fifth argument is not read.
double MannWhitneyCritical(double& probability, double n1, double n2, const TieList* ties, int unused, int method);
// Interval of 0-based positions among the n1 n2 sorted pairwise differences, clamped to them; the
// first member is the achieved non-coverage. Open sides are -inf / +inf.
Interval MannWhitneyInterval(double alpha, int32_t n1, int32_t n2, int sided, int method);

// Builds the exact distribution of U for the sizes (n1, n2) unless the table already holds it;
// true when it was (re)built. False, leaving the table alone, for sizes outside 1 .. 15.
bool MannWhitneyExactTable(int32_t n1, int32_t n2);
// P(U <= w - n1(n1 + 1)/2).
double MannWhitneyExactP(int32_t w, int32_t n1, int32_t n2);
// The critical rank sum: n1(n1 + 1)/2 + the largest u with P(U <= u) <= the probability on entry,
// but never below the smallest rank sum; P(U <= u) is written back. Out of range sizes write the
// missing value and give the smallest rank sum.
int32_t MannWhitneyExactCritical(double& probability, int32_t n1, int32_t n2);

// Kendall's S (concordant minus discordant pairs) of n pairs: p-value, with the tie lists of each
// variable for the normal approximation.
double KendallTauP(double s, int32_t n, const TieList* tiesX, const TieList* tiesY, int tails, int method);
// Builds the exact distribution of the number of discordant pairs for n unless the table holds one
// with the same number of entries; true when it was (re)built. False for n outside 0 .. 18.
bool KendallExactTable(int32_t n);
