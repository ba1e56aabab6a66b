// Pearson, Spearman and Kendall correlations.
#include "stats/correlation.h"

#include <cmath>
#include <vector>

#include "data/derived.h"
#include "data/variable.h"
#include "numerics/distributions.h"
#include "numerics/exact.h"
#include "numerics/pair_statistics.h"
#include "stats/label_ids.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"
#include "xll/xlstatus.h"

namespace {

// Label and text ids that the fields and the divisor check pass on, and the parameter state that
// every exchange in this file passes.
enum : int32_t {
  kLabelR = 2117,
  kLabelRs = 2118,
  kLabelTau = 2119,
  kLabelScatter = 2500,
  kTextValues = 2042,
  kStateVisible = Parameters::StateVisible,
};

// Kendall's p is computed exactly when n is at most this many rows and by the normal approximation
// above it, so 10 rows are exact and 11 are not.
constexpr int32_t kKendallExactRows = 10;

Parameter theXContinuousParameter(5009, Parameter::KindVariables | Parameter::TypeMaskContinuous);
Parameter theYContinuousParameter(5010, Parameter::KindVariables | Parameter::TypeMaskContinuous);
// The rank tests reuse the ids of the continuous parameters but also accept ordinal variables,
// whose categories are ranked before any sum is formed.
Parameter theXRankParameter(5009,
                            Parameter::KindVariables | Parameter::TypeMaskOrdinal | Parameter::TypeMaskContinuous);
Parameter theYRankParameter(5010,
                            Parameter::KindVariables | Parameter::TypeMaskOrdinal | Parameter::TypeMaskContinuous);

// Each info is one static object tied to its module and ids; CreateTest hands out a new test of
// its kind each time it is called.
class PearsonCorrelationinfo : public Test::Info {
 public:
  PearsonCorrelationinfo() : Info(&ModuleGeneral, 1072, 1500, "correlp") {}
  Test* CreateTest() override { return new PearsonCorrelation; }
} thePearsonCorrelationinfo;

class SpearmanCorrelationinfo : public Test::Info {
 public:
  SpearmanCorrelationinfo() : Info(&ModuleGeneral, 1073, 1521, "correls") {}
  Test* CreateTest() override { return new SpearmanCorrelation; }
} theSpearmanCorrelationinfo;

class KendallCorrelationinfo : public Test::Info {
 public:
  KendallCorrelationinfo() : Info(&ModuleGeneral, 1074, 1521, "correlk") {}
  Test* CreateTest() override { return new KendallCorrelation; }
} theKendallCorrelationinfo;

// The ranks of a variable (mid-ranks for ties) with its tie counts.
std::vector<double> Ranks(Variable* variable, TieCounts& ties) {
  CRefPtr<Variable> ranked;
  RankVariables(ranked, variable, &ties, false);
  std::vector<double> values;
  // When ranking yields no variable the vector stays empty, and both callers then see zero rows:
  // Spearman's loop adds nothing and Kendall counts no pairs.
  if (ranked == nullptr) return values;
  ranked->Refresh();
  const int32_t count = ranked->GetCount();
  // A negative count is treated as zero; the ranks are copied out in single precision and widened
  // to double by the assign below.
  std::vector<float> cells(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0) ranked->CopyValues(cells.data(), 0, count);
  values.assign(cells.begin(), cells.end());
  return values;
}

// The share of tied values among the values of both variables (2n of them), so that it
// stays a percentage: the sum of the two variables' shares would reach 200%.
double PercentTiedOfBoth(const TieCounts& tx, const TieCounts& ty) {
  // With no values in either variable there is no share to give, so the result is missing rather
  // than a division by zero.
  const double total = static_cast<double>(tx.total) + ty.total;
  if (total == 0) return theMissingValue;
  // For example, 4 tied of 10 values in x and 0 of 10 in y give 4 of 20, or 20%.
  const double tied = static_cast<double>(tx.total - tx.untied) + (ty.total - ty.untied);
  return tied / total * 100.0;
}

void SetTies(P& p, const TieCounts& tx, const TieCounts& ty) {
  p.tiesPercent = static_cast<float>(PercentTiedOfBoth(tx, ty));
  // The flag follows whether either variable has any tie group. It is set or cleared on each call,
  // so a P reused from an earlier run keeps no stale flag, and the other flag bits are kept.
  const bool tied = tx.sizes.GetSize() > 0 || ty.sizes.GetSize() > 0;
  p.flags = static_cast<uint16_t>(tied ? (p.flags | P::kTiesCorrected) : (p.flags & ~P::kTiesCorrected));
}

}  // namespace

// ---- Pearson ----

Test::Info* PearsonCorrelation::GetInfo() const { return &thePearsonCorrelationinfo; }

const Results::Field* const* PearsonCorrelation::GetFields() const {
  static FieldTable table;
  // Adds this test's result fields after the base Test fields; the Field statics in the lambda are
  // constructed only the first time it runs.
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field rField(Field::Double(kLabelR, this, r, kRequestAll, 0));
    static Field ciField(Field::Nested(kLabelCI, this, ci, kRequestAll, 0));
    static Field pField(Field::Nested(kLabelP, this, p, kRequestAll, 0));
    static Field chartField(Field::Chart(kLabelScatter, this, scatter, kRequestAll, 0));
  });
}

void PearsonCorrelation::ExchangeParameters() {
  ExchangePairedVariables(&theXContinuousParameter, &theYContinuousParameter, x, y, 3, &p, kStateVisible);
  if (Parameters* set = Parameters::Current()) set->NoteIncomplete(0);
  // The confidence level is written straight into ci.level, which Calculate reads before it fills
  // the interval.
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void PearsonCorrelation::Calculate() {
  // Without both variables nothing is computed and the results keep their earlier values.
  if (x == nullptr || y == nullptr) return;
  const double alpha = AlphaOfLevel(ci.level, LevelPrecision::Double);
  n.SetFromVariable(x, 0);
  paired = CoDescriptivesFor(x, y, -1);
  // These descriptives are fetched only so that each variable's standard deviation is checked; r
  // itself comes from the paired descriptives.
  const Descriptives* cx = ContinuousDescriptivesFor(x, -1);
  const Descriptives* cy = ContinuousDescriptivesFor(y, -1);
  CheckSDOf(cx, kTextSD, Variables(x));
  CheckSDOf(cy, kTextSD, Variables(y));
  r = paired->r;
  // ci.Set takes a whole interval, so the asked level is saved and written back afterwards,
  // keeping the level as entered beside the new limits.
  const float level = ci.level;
  ci.Set(CorrelationInterval(alpha, r, n.n, p.GetTails()));
  ci.level = level;
  p.SetMethod(kMethodT);
  // The p value uses the same tails as the interval above, both read from p.
  p.p = CorrelationP(r, n.n, p.GetTails());
  scatter.SetData(x, y);
}

// ---- Spearman ----

Test::Info* SpearmanCorrelation::GetInfo() const { return &theSpearmanCorrelationinfo; }

const Results::Field* const* SpearmanCorrelation::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field rsField(Field::Double(kLabelRs, this, rs, kRequestAll, 0));
    static Field ciField(Field::Nested(kLabelCI, this, ci, kRequestAll, 0));
    static Field pField(Field::Nested(kLabelP, this, p, kRequestAll, 0));
    static Field chartField(Field::Chart(kLabelScatter, this, scatter, kRequestAll, 0));
  });
}

void SpearmanCorrelation::ExchangeParameters() {
  ExchangePairedVariables(&theXRankParameter, &theYRankParameter, x, y, 2, &p, kStateVisible);
  if (Parameters* set = Parameters::Current()) set->NoteIncomplete(0);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void SpearmanCorrelation::Calculate() {
  if (x == nullptr || y == nullptr) return;
  const double alpha = AlphaOfLevel(ci.level, LevelPrecision::Double);
  n.SetFromVariable(x, 0);
  TieCounts tx, ty;
  const std::vector<double> rx = Ranks(x, tx);
  const std::vector<double> ry = Ranks(y, ty);
  // d sums the squared rank differences over the rows that both rank lists hold.
  double d = 0;
  for (size_t i = 0; i < rx.size() && i < ry.size(); ++i) d += (rx[i] - ry[i]) * (rx[i] - ry[i]);
  double sumTx = 0, sumTy = 0;
  // Each tie group of size t adds t^3 - t, so a pair of equal values adds 6.
  for (int32_t t : tx.sizes) sumTx += static_cast<double>(t) * t * t - t;
  for (int32_t t : ty.sizes) sumTy += static_cast<double>(t) * t * t - t;
  const double count = n.n;
  // sx is the tie-corrected sum of squares of x's ranks: for 4 rows without ties (64 - 4) / 12 =
  // 5, and with one tied pair (60 - 6) / 12 = 4.5.
  const double sx = ((count * count * count - count) - sumTx) / 12;
  const double sy = ((count * count * count - count) - sumTy) / 12;
  // A constant variable (S 0) leaves rs missing, without a message.
  rs = (sx + sy - d) / (2 * std::sqrt(sx * sy));
  // Dividing by a zero S gives an infinity or NaN, which this turns into missing. Without ties rs
  // equals 1 - 6d / (n^3 - n), so with n = 4 and d = 2 it is (5 + 5 - 2) / 10 = 0.8.
  if (!std::isfinite(rs)) rs = theMissingValue;
  const float level = ci.level;
  ci.Set(CorrelationInterval(alpha, rs, n.n, p.GetTails()));
  ci.level = level;
  SetTies(p, tx, ty);
  p.SetMethod(kMethodT);
  p.p = CorrelationP(rs, n.n, p.GetTails());
  scatter.SetData(x, y);
}

// ---- Kendall ----

Test::Info* KendallCorrelation::GetInfo() const { return &theKendallCorrelationinfo; }

const Results::Field* const* KendallCorrelation::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field tauField(Field::Double(kLabelTau, this, tau, kRequestAll, 0));
    static Field pField(Field::Nested(kLabelP, this, p, kRequestAll, 0));
    static Field chartField(Field::Chart(kLabelScatter, this, scatter, kRequestAll, 0));
  });
}

void KendallCorrelation::ExchangeParameters() {
  ExchangePairedVariables(&theXRankParameter, &theYRankParameter, x, y, 2, &p, kStateVisible);
  if (Parameters* set = Parameters::Current()) set->NoteIncomplete(0);
}

void KendallCorrelation::Calculate() {
  if (x == nullptr || y == nullptr) return;
  n.SetFromVariable(x, 0);
  // The ranks keep the values' order and ties, also of ordinal categories.
  TieCounts tiesX, tiesY;
  const std::vector<double> rx = Ranks(x, tiesX);
  const std::vector<double> ry = Ranks(y, tiesY);
  // Only rows present in both rank lists are paired.
  const size_t rows = rx.size() < ry.size() ? rx.size() : ry.size();
  // The pairs are counted by sorting, not one by one: a full sheet has 2e9 of them. A pair
  // tied in both counts in neither the concordant, the discordant nor the tied pairs.
  const KendallPairs pairs = CountKendallPairs(rx.data(), ry.data(), static_cast<int32_t>(rows), &XlCheckCancelKey);
  const double concordant = static_cast<double>(pairs.concordant);
  const double discordant = static_cast<double>(pairs.discordant);
  const double tiedX = static_cast<double>(pairs.tiedXOnly);
  const double tiedY = static_cast<double>(pairs.tiedYOnly);
  // If no pair is concordant or discordant, the check is handed a zero divisor with the values
  // text; the computation below still goes on.
  if (concordant == 0 && discordant == 0) CheckDivisorOf(0, kTextValues, Variables(x, y));
  const double s = concordant - discordant;
  // The divisor multiplies the roots of the pairs untied in x (concordant + discordant + pairs
  // tied only in y) and of the pairs untied in y. With 5 concordant, 1 discordant and no ties tau
  // is 4 / 6 = 0.667; with 2 pairs tied only in x it is 4 / (sqrt 6 x sqrt 8) = 0.577.
  tau = s / (std::sqrt(concordant + discordant + tiedY) * std::sqrt(concordant + discordant + tiedX));
  SetTies(p, tiesX, tiesY);
  const int method = n.n <= kKendallExactRows ? kMethodExact : kMethodNormal;
  p.SetMethod(method);
  // The exact and normal routines both receive s, each variable's tie group sizes and the method
  // chosen on the line above.
  p.p = KendallTauP(s, n.n, &tiesX.sizes, &tiesY.sizes, p.GetTails(), method);
  scatter.SetData(x, y);
}
