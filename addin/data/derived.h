// Derived variables: ranks with their tie statistics, differences and percentage
// differences, powers, and pairwise values (Walsh averages, pairwise differences).
//
// Each is a new column (a drop-with-variable source) with a variable on it, filled
// through row cursors. Those made from a dataset's variable join that dataset under the
// variable's criteria, so that their rows line up with the source rows; pairwise values
// are standalone.
#pragma once

#include <cstdint>

#include "data/variable.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

// Tie statistics of a ranking.
class TieCounts {
 public:
  TieCounts() = default;
  // A group of n equal values.
  void AddGroup(int32_t n);
  // (1 - untied / total) x 100; the missing value over no values.
  double PercentTied() const;

  CDynArrayOf<int32_t> sizes;  // one entry per group of 2 or more, in rank order
  int32_t total = 0;
  int32_t untied = 0;
};

// Ranks the variable's rows (ascending; by absolute value with absolute), ties sharing
// their mean rank, into a float column "ranks of <name>" of its dataset under its
// criteria. The criteria must already exclude missing values.
void RankVariables(CRefPtr<Variable>& out, Variable* variable, TieCounts* ties, bool absolute);
// Ranks n values (none missing) into ranks.
void RankValues(const double* values, float* ranks, int32_t n, TieCounts* ties);

enum : int32_t {
  DifferencePlain = 0,          // x - y
  DifferencePercentOfX = 1,     // 100 (x - y) / x
  DifferencePercentOfY = 2,     // 100 (x - y) / y
  DifferencePercentOfMean = 3,  // 100 (x - y) / ((x + y) / 2)
  DifferencePercentOfZ = 4,     // 100 (x - y) / z
};
// Row-by-row difference of x and y in x's dataset under x's criteria: a double column
// for kind 0, a float column of percentages for kinds 1-4.
void MakeDifference(CRefPtr<Variable>& out, Variable* x, Variable* y, int32_t kind, Variable* z);
// x to the power k.
void MakePower(CRefPtr<Variable>& out, Variable* x, int32_t k);

using PairFunction = double (*)(double x, double y);
double WalshAverage(double x, double y);
double PairDifference(double x, double y);
enum : int32_t { PairAll = 0, PairFromSame = 1, PairAfter = 2 };
// f(x_i, y_j) for every row i of x and the rows j of y (mode 0 all, 1 from i, 2 after
// i), in a standalone column, sorted ascending. More values than a 32-bit row count
// holds, or than memory holds, raise the memory exception before anything is made.
void MakePairwise(CRefPtr<Variable>& out, PairFunction f, Variable* x, Variable* y, int32_t mode);

enum : uint32_t {
  IDS_DIFFERENCE = 51,
  IDS_PERCENT_DIFFERENCE = 52,
  IDS_RANKS_OF = 56,
};
