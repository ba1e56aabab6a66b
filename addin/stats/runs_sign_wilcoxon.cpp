/*
 * Defines three nonparametric tests: a runs test on a two-category variable, and a sign test and a
 * Wilcoxon signed-rank test on a pair of variables. Each test is created through a static Info
 * object, and its GetFields builds a static table on top of Test's table. ExchangeParameters reads
 * the variables and options, and Calculate fills a two-row table, the n record, the statistic and
 * p. The paired tests work on the difference variable1 - variable2. For two continuous variables
 * they also give a point estimate and an interval, and the Wilcoxon ones are picked by order
 * statistic from the ascending differences' Walsh averages.
 */
#include "stats/runs_sign_wilcoxon.h"

#include <cmath>
#include <vector>

#include "data/categories.h"
#include "data/derived.h"
#include "data/rowcursor.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/exact.h"
#include "numerics/pair_statistics.h"
#include "stats/descriptives.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"
#include "xll/xlstatus.h"

namespace {

enum : int32_t {
  kTextDifference = 2048,
  kTextPositive = 2166,
  kTextNegative = 2167,
  kStateVisible = Parameters::StateVisible,
};

// Parameter descriptors shared by all objects of these tests; both paired tests use the two
// variable parameters.
Parameter theCategoricalParameter(5008, 0x0403);
Parameter theVariable1Parameter(5011, 0x0406);
Parameter theVariable2Parameter(5012, 0x0406);

// False when there is no current parameter set, so the pairing check runs only during validation.
bool Validating() {
  Parameters* set = Parameters::Current();
  return set != nullptr && set->IsMode(Parameters::ModeValidate);
}

// Bits 0x20 and 0x40 are masked off, so types differing from TypeContinuous only there still count
// as continuous.
bool IsDoubleType(const Variable* variable) { return (variable->GetType() & ~0x60) == TypeContinuous; }

// The rows of the paired tables: the positive, then the negative differences of variable 1
// - variable 2 (the zero count follows on its own row).
void NameSignRows(TableNs& table) {
  // The table must already hold two rows; both callers call SetSize(2) first.
  table.rowNames[0] = CStr::Load(kTextPositive);
  table.rowNames[1] = CStr::Load(kTextNegative);
}

// 144 with "Difference" and the two variables' names.
[[noreturn]] void RaiseAllZero(Variable* a, Variable* b) {
  // Never returns, so Calculate stops with the table partly filled.
  Test::RaiseDivisorZero(kTextDifference, Variables(a, b).GetNamesText());
}

// The paired variables, their repeated-measures check and the level.
void ExchangePair(CRefPtr<Variable>& v1, CRefPtr<Variable>& v2, P& p, CI& ci, bool optionalLevel) {
  ExchangePairedVariables(&theVariable1Parameter, &theVariable2Parameter, v1, v2, 2, &p, kStateVisible);
  // The repeat-group check runs only when validating and only once both variables are set.
  if (Validating() && v1 != nullptr && v2 != nullptr) CheckSameRepeatGroup(Variables(v1, v2));
  Parameters::Current()->NoteIncomplete(0);
  // The Wilcoxon test passes true, and its Calculate skips the estimate when the level is missing;
  // the sign test requires it.
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, optionalLevel, kStateVisible);
}

// The variable's values under its criteria, ascending.
std::vector<double> SortedValues(Variable* variable) {
  // Refresh comes before GetCount, so the count covers the values under the variable's criteria.
  // CopyValues is skipped for an empty vector.
  CRefPtr<Variable> sorted = variable->Sorted();
  sorted->Refresh();
  std::vector<double> values(static_cast<size_t>(sorted->GetCount()));
  if (!values.empty()) sorted->CopyValues(values.data(), 0, static_cast<int32_t>(values.size()));
  return values;
}

class RunsTestinfo : public Test::Info {
 public:
  RunsTestinfo() : Info(&ModuleGeneral, 1040, 1502, "runs") {}
  Test* CreateTest() override { return new RunsTest; }
};
class SignTestinfo : public Test::Info {
 public:
  SignTestinfo() : Info(&ModuleGeneral, 1041, 1512, "sign") {}
  Test* CreateTest() override { return new SignTest; }
};
class WilcoxonSignedRanksTestinfo : public Test::Info {
 public:
  WilcoxonSignedRanksTestinfo() : Info(&ModuleGeneral, 1042, 1512, "wilcoxon") {}
  Test* CreateTest() override { return new WilcoxonSignedRanksTest; }
};

// The registration objects exist for the program's life; each GetInfo answers one of their
// addresses.
RunsTestinfo theRunsTestinfo;
SignTestinfo theSignTestinfo;
WilcoxonSignedRanksTestinfo theWilcoxonSignedRanksTestinfo;

}  // namespace

// ---- Walsh averages --------------------------------------------------------------------

double WalshOrderStatistic(const double* sorted, int32_t n, int64_t k) {
  // Row i holds the averages of sorted[i] with sorted[i .. n - 1]: ascending along the row
  // and down each column.
  return MatrixOrderStatistic(
      n, n, [](int32_t i) { return i; },
      [sorted](int32_t i, int32_t j) { return WalshAverage(sorted[i], sorted[j]); }, k, &XlCheckCancelKey);
}

// There are n(n + 1)/2 Walsh averages, counted in 64 bits because n = 70000 already exceeds the
// int32_t range. Positions passed to the order statistic are 0-based. For n = 3: count 6, h 3.5,
// and the mean of positions 2 and 3 is answered. For n = 2: h 2, weight 0, position 1. Below two
// averages (n <= 1) the answer is missing.
double WalshMedian(const double* sorted, int32_t n) {
  const int64_t count = static_cast<int64_t>(n) * (n + 1) / 2;
  if (count <= 1) return theMissingValue;
  // The empirical percentile's position h = 0.5 (count + 1), weighted as it weighs.
  const double h = 0.5 * (static_cast<double>(count) + 1);
  const double whole = std::floor(h);
  const int64_t position = static_cast<int64_t>(whole);
  const double weight = h - whole;
  const double first = WalshOrderStatistic(sorted, n, position - 1);
  if (weight == 0) return first;
  const double second = WalshOrderStatistic(sorted, n, position);
  return (1 - weight) * first + weight * second;
}

// The limits arrive as 0-based positions among the ascending Walsh averages and are truncated by
// the cast. An infinite limit, as for a one-sided interval, is left unchanged, and a position
// outside 0 to count - 1 becomes missing.
void WalshPositionsToValues(const double* sorted, int32_t n, Interval& interval) {
  const int64_t count = static_cast<int64_t>(n) * (n + 1) / 2;
  for (double* limit : {&interval.lower, &interval.upper}) {
    if (!std::isfinite(*limit)) continue;
    const int64_t row = static_cast<int64_t>(*limit);
    *limit = row >= 0 && row < count ? WalshOrderStatistic(sorted, n, row) : theMissingValue;
  }
}

// ---- RunsTest ----------------------------------------------------------------------------

const Results::Field* const* RunsTest::GetFields() const {
  // One table for every RunsTest, built on the first call; its order is the order in which the
  // fields are reported.
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field runsField(Field::Long(2125, this, runs, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
  });
}

Test::Info* RunsTest::GetInfo() const { return &theRunsTestinfo; }

void RunsTest::ExchangeParameters() {
  ExchangeTwoCategoryVariable(&theCategoricalParameter, variable, 1, kStateVisible);
  Parameters::Current()->NoteIncomplete(0);
  ExchangeRunsHypothesis(p, variable, kStateVisible);
}

// A change of category starts a new run, and toggle flips with each run, so n[0] counts the values
// of odd runs and n[1] those of even runs. With two categories, that is the first value's category
// and then the other one. Example A A B A: 3 runs, n[0] = 3, n[1] = 1. Because last starts null,
// the first value always opens run 1.
void RunsTest::Calculate() {
  table.SetSize(2);
  runs = 0;
  Category* first = nullptr;
  Category* second = nullptr;
  Category* last = nullptr;
  int32_t toggle = 1;
  {
    VariableCursor cursor(variable, 0);
    while (cursor.Next()) {
      Category* code = cursor.GetColumn().GetCategory();
      if (first == nullptr) first = code;
      if (second == nullptr && code != first) second = code;
      if (code != last) {
        ++runs;
        last = code;
        toggle ^= 1;
      }
      ++table.n[toggle];
    }
  }
  table.name = variable->GetName();
  if (first != nullptr) table.rowNames[0] = first->GetLabel();
  if (second != nullptr) {
    table.rowNames[1] = second->GetLabel();
  } else if (first != nullptr) {
    // Only one category occurs: the second row takes the variable's other category.
    Categories* categories = variable->GetCategories();
    // The first other category with a non-empty label names row 1; without one, the row keeps its
    // name.
    for (int32_t i = 0; categories != nullptr && i < categories->GetCount(); ++i) {
      Category* other = categories->GetAt(i);
      if (other != nullptr && other != first && !other->GetLabel().IsEmpty()) {
        table.rowNames[1] = other->GetLabel();
        break;
      }
    }
  }
  n.SetFromVariable(variable, 0);
  const int32_t na = table.n[0];
  const int32_t nb = table.n[1];
  // Example: na 30, nb 10 and n 40 take the exact method, while na 30 and nb 30 take the normal
  // one.
  const int32_t method = (na < 26 || nb < 26) && n.n < 50 ? kMethodExact : kMethodNormal;
  p.SetMethod(method);
  p.p = RunsTestP(runs, na, nb, p.GetTails(), method);
}

// ---- SignTest ----------------------------------------------------------------------------

const Results::Field* const* SignTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &variable1));
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field differenceField(Field::Double(2051, this, difference, kRequestAll, 9 | kStyleSpread));
    static Field ciField(Field::Nested(2064, this, ci, kRequestAll, 9 | kStyleSpread));
    static Field signField(Field::Long(2124, this, sign, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
    static Field blank(Field::Blank());
  });
}

Test::Info* SignTest::GetInfo() const { return &theSignTestinfo; }

void SignTest::ExchangeParameters() { ExchangePair(variable1, variable2, p, ci, false); }

void SignTest::Calculate() {
  CRefPtr<Variable> d;
  MakeDifference(d, variable1, variable2, DifferencePlain, nullptr);
  table.SetSize(2);
  NameSignRows(table);
  // The differences ascending: the interval's positions index them in this order.
  const std::vector<double> sorted = SortedValues(d);
  for (double value : sorted) {
    // The test value != 0 excludes -0.0, which compares equal to 0 and is counted as a zero.
    // Differences +1, +2, 0, -3 give positive 2, negative 1 and zero 1.
    if (std::signbit(value) && value != 0) {
      ++table.n[1];
    } else if (value == 0) {
      ++table.zeroCount;
    } else {
      ++table.n[0];
    }
  }
  n.SetFromVariable(d, 0);
  // p uses only the nonzero differences: sign 2 of 3 in the example above.
  if (n.n - table.zeroCount == 0) RaiseAllZero(variable1, variable2);
  sign = table.n[0];
  p.SetMethod(kMethodExact);
  p.p = SignTestP(table.n[0], table.n[0] + table.n[1], p.GetTails());
  difference = theMissingValue;
  ci.Lower() = ci.Upper() = theMissingValue;
  // With any non-continuous variable, the difference and interval stay missing. MedianInterval's
  // positions index all n.n ascending differences, zeros included.
  if (IsDoubleType(variable1) && IsDoubleType(variable2)) {
    Descriptives* descriptives = ContinuousDescriptivesFor(d, kDescCounts);
    difference = descriptives != nullptr ? descriptives->Percentile(50, 0, 0) : theMissingValue;
    ci.method = kMethodExact;
    Interval interval = MedianInterval(AlphaOfLevel(ci.level), n.n, p.GetTails());
    CRefPtr<Variable> ascending = d->Sorted();
    CI::PositionsToValues(ascending, interval);
    ci.Set(interval);
  }
}

// ---- WilcoxonSignedRanksTest -------------------------------------------------------------

const Results::Field* const* WilcoxonSignedRanksTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &variable1));
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field differenceField(Field::Double(2051, this, difference, kRequestAll, 9 | kStyleSpread));
    static Field ciField(Field::Nested(2064, this, ci, kRequestAll, 9 | kStyleSpread));
    static Field wField(Field::Double(2123, this, w, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
    static Field blank(Field::Blank());
  });
}

Test::Info* WilcoxonSignedRanksTest::GetInfo() const { return &theWilcoxonSignedRanksTestinfo; }

void WilcoxonSignedRanksTest::ExchangeParameters() { ExchangePair(variable1, variable2, p, ci, true); }

void WilcoxonSignedRanksTest::Calculate() {
  CRefPtr<Variable> d;
  MakeDifference(d, variable1, variable2, DifferencePlain, nullptr);
  int32_t zeros = 0;
  CRefPtr<Variable> nonZero = d->ExcludeZeros(&zeros);
  table.SetSize(2);
  NameSignRows(table);
  table.zeroCount = zeros;
  TieCounts ties;
  CRefPtr<Variable> ranks;
  RankVariables(ranks, nonZero, &ties, true);
  const int32_t count = nonZero->GetCount();
  std::vector<double> values(static_cast<size_t>(count));
  std::vector<float> rankValues(static_cast<size_t>(count));
  if (count > 0) {
    nonZero->CopyValues(values.data(), 0, count);
    ranks->CopyValues(rankValues.data(), 0, count);
  }
  for (int32_t i = 0; i < count; ++i) {
    // Positive differences count in row 0 and negative ones in row 1. Differences 2, -1, 3 with
    // ranks 2, 1, 3 give rank sums 5 and 1, so w = 5.
    const int32_t row = values[size_t(i)] < 0 ? 1 : 0;
    ++table.n[row];
    table.rankSums[row] += rankValues[size_t(i)];
  }
  table.ComputeMeanRanks();
  n.SetFromVariable(d, 0);
  // n.n still counts the zero differences, so n.n - zeros is the number ranked; all-zero pairs
  // raise.
  if (n.n - zeros == 0) RaiseAllZero(variable1, variable2);
  w = table.rankSums[0];
  // The method is chosen on n.n including zeros, while p uses only the nonzero count.
  const int32_t method = n.n <= kSignedRankExactMax ? kMethodExact : kMethodNormal;
  p.SetMethod(method);
  p.tiesPercent = static_cast<float>(ties.PercentTied());
  // The flag is cleared in the other cases, so a tie correction from an earlier calculation on the
  // same p does not persist.
  if (method == kMethodNormal && ties.sizes.GetSize() > 0) {
    p.flags |= P::kTiesCorrected;
  } else {
    p.flags &= static_cast<uint16_t>(~P::kTiesCorrected);
  }
  p.p = WilcoxonSignedRankP(w, n.n - zeros, &ties.sizes, p.GetTails(), method);
  difference = theMissingValue;
  ci.Lower() = ci.Upper() = theMissingValue;
  // The estimate needs a level and two continuous variables; otherwise difference and interval
  // stay missing.
  if (!IsMissing(ci.level) && IsDoubleType(variable1) && IsDoubleType(variable2)) {
    // The Walsh averages of all differences, zeros included, are selected from the
    // sorted differences rather than formed: n(n + 1)/2 of them would not fit.
    const std::vector<double> sorted = SortedValues(d);
    const int32_t size = static_cast<int32_t>(sorted.size());
    difference = WalshMedian(sorted.data(), size);
    ci.method = method;
    // The interval's positions count among the n.n(n.n + 1)/2 Walsh averages of all differences
    // and use the same method as p; WalshPositionsToValues turns them into values.
    Interval interval = WilcoxonSignedRankInterval(AlphaOfLevel(ci.level), n.n, p.GetTails(), method);
    WalshPositionsToValues(sorted.data(), size, interval);
    ci.Set(interval);
  }
}
