// Mann-Whitney, Kruskal-Wallis and median tests.
#include "stats/independent_groups.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/criteria.h"
#include "data/value.h"
#include "data/variable.h"
#include "numerics/distributions.h"
#include "numerics/exact.h"
#include "numerics/pair_statistics.h"
#include "stats/label_ids.h"
#include "stats/shared_exchanges.h"
#include "xll/xlstatus.h"

namespace {

// Labels of the fields.
enum : int32_t {
  kLabelDifference = 2051,
  kLabelMedian = 2081,
  kLabelKW = 2121,
  kLabelSummary = 2224,
};

constexpr int kTwoSided = 0;
// The tail code given to ChiSquareP in the Kruskal-Wallis test.
constexpr int kUpperTail = 2;

// The selectors: the data and factor of a list dataset, the groups of an independent one.
Parameter theRankDataParameter(5008,
                               Parameter::KindVariables | Parameter::TypeMaskOrdinal | Parameter::TypeMaskContinuous);
Parameter theContinuousDataParameter(5008, Parameter::KindVariables | Parameter::TypeMaskContinuous);
Parameter theGroupFactorParameter(5016,
                                  Parameter::KindVariables | Parameter::TypeMaskNominal | Parameter::TypeMaskOrdinal);
Parameter theRankGroup1Parameter(5031, Parameter::KindVariables | Parameter::TypeMaskOrdinal |
                                           Parameter::TypeMaskContinuous);
Parameter theRankGroup2Parameter(5032, Parameter::KindVariables | Parameter::TypeMaskOrdinal |
                                           Parameter::TypeMaskContinuous);
Parameter theRankGroupsParameter(5022, Parameter::KindVariables | Parameter::Several | Parameter::TypeMaskOrdinal |
                                           Parameter::TypeMaskContinuous);

class MannWhitneyTestinfo : public Test::Info {
 public:
  MannWhitneyTestinfo() : Info(&ModuleGeneral, 1043, 1505, "mannwht") {}
  Test* CreateTest() override { return new MannWhitneyTest; }
} theMannWhitneyTestinfo;

class KruskalWallisTestinfo : public Test::Info {
 public:
  KruskalWallisTestinfo() : Info(&ModuleGeneral, 1045, 1517, "kruskal") {}
  Test* CreateTest() override { return new KruskalWallisTest; }
} theKruskalWallisTestinfo;

class MedianTestinfo : public Test::Info {
 public:
  MedianTestinfo() : Info(&ModuleGeneral, 1044, 1513, "median") {}
  Test* CreateTest() override { return new MedianTest; }
} theMedianTestinfo;

// The median of sorted values; missing for none.
double SortedMedian(const std::vector<double>& sorted) {
  // An odd count takes the middle value, and an even count takes the mean of the two middle
  // values. For {1,3,5,9}, half is 2, so the result is (3 + 5) / 2 = 4.
  if (sorted.empty()) return theMissingValue;
  const size_t half = sorted.size() / 2;
  return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

CRefPtr<Variables> SplitByFactor(Variable* data, Variable* factor) {
  // Null if either the data or the factor is absent. Otherwise the data are split into one
  // variable per group of the factor.
  if (data == nullptr || factor == nullptr) return CRefPtr<Variables>();
  CRefPtr<CriteriaSplitBy> by = new CriteriaSplitBy(Variables(factor), true, true);
  return Variables(data).SplitIntoGroups(by);
}

}  // namespace

std::vector<std::vector<double>> GroupValues(const Variables& groups) {
  std::vector<std::vector<double>> values(static_cast<size_t>(groups.GetSize()));
  // Each group is refreshed before its rows are copied. A negative count is read as none, and
  // missing values are dropped, so a group's size can be smaller than its row count.
  for (int32_t g = 0; g < groups.GetSize(); ++g) {
    Variable* variable = groups[g];
    variable->Refresh();
    const int32_t count = variable->GetCount();
    std::vector<double> cells(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) variable->CopyValues(cells.data(), 0, count);
    for (double x : cells)
      if (!IsMissing(x)) values[static_cast<size_t>(g)].push_back(x);
  }
  return values;
}

// ---- IndependentRanksTest ------------------------------------------------------------------

const Results::Field* const* IndependentRanksTest::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field summary(Field::Nested(kLabelSummary, this, ranks, kRequestAll, 0));
    static Field count(Field::Nested(kLabelN, this, n, kRequestAll, 0));
  });
}

CRefPtr<Variables> IndependentRanksTest::CurrentGroups() {
  // The groups from the validate pass are used only when there are at least two of them; otherwise
  // the data are split by the factor again.
  if (groups != nullptr && groups->GetSize() >= 2) return groups;
  return SplitByFactor(data, factor);
}

void IndependentRanksTest::RankGroups(const Variables& list, TieList& ties, double& tiedPercent) {
  // Every value is pooled with the index of its group and sorted by value. Each run of equal
  // values then gets the mid-rank (i + j) / 2 + 1 of its 0-based positions. For the values 4, 7,
  // 7, 9, the run at positions 1 to 2 gets rank 2.5.
  const std::vector<std::vector<double>> values = GroupValues(list);
  struct Entry {
    double x;
    size_t group;
  };
  std::vector<Entry> pooled;
  for (size_t g = 0; g < values.size(); ++g)
    for (double x : values[g]) pooled.push_back({x, g});
  // The sort is not stable, but order within a run does not matter because every member of the run
  // gets the same rank.
  std::sort(pooled.begin(), pooled.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });

  ranks.SetSize(list.GetSize());
  ranks.SetNames(list);
  // The tie list is cleared on each call. Only runs longer than one are listed, and tied counts
  // the values in those runs.
  ties.RemoveAll();
  int32_t tied = 0;
  for (size_t i = 0; i < pooled.size();) {
    size_t j = i;
    while (j + 1 < pooled.size() && pooled[j + 1].x == pooled[i].x) ++j;
    const double midRank = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
    const int32_t size = static_cast<int32_t>(j - i + 1);
    if (size > 1) {
      ties.Add(size);
      tied += size;
    }
    for (size_t k = i; k <= j; ++k) {
      const int32_t g = static_cast<int32_t>(pooled[k].group);
      ranks.n[g] += 1;
      ranks.rankSums[g] += midRank;
    }
    i = j + 1;
  }
  ranks.ComputeMeanRanks();
  const int32_t total = static_cast<int32_t>(pooled.size());
  // For example, 2 tied values out of 4 give 50. With no values at all the percentage is 0.
  tiedPercent = total > 0 ? 100.0 * tied / total : 0;
  n.SetFromGroups(data, total, 0);
}

// ---- MannWhitneyTest -----------------------------------------------------------------------

Test::Info* MannWhitneyTest::GetInfo() const { return &theMannWhitneyTestinfo; }

const Results::Field* const* MannWhitneyTest::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, IndependentRanksTest::GetFields(), [this] {
    static Field dataEntry(Field::Unlabelled(this, &data));
    static Field differenceField(Field::Double(kLabelDifference, this, difference, kRequestAll, 9 | kStyleSpread));
    static Field ciField(Field::Nested(kLabelCI, this, ci, kRequestAll, 9 | kStyleSpread));
    static Field uField(Field::Double(kLabelU, this, u, kRequestAll, 0));
    static Field pField(Field::Nested(kLabelP, this, p, kRequestAll, 0));
    static Field spacer(Field::Blank());
  });
}

void MannWhitneyTest::ExchangeParameters() {
  const int32_t state = Parameters::StateVisible;
  ExchangeGroups(&theRankDataParameter, &theGroupFactorParameter, &theRankGroup1Parameter, &theRankGroup2Parameter,
                 &theRankGroupsParameter, 2, 2, factor, data, 2, &p, state, &groups);
  // group1 and group2 are taken from the first two groups only when the exchange gave at least
  // two.
  if (groups != nullptr && groups->GetSize() >= 2) {
    group1 = (*groups)[0];
    group2 = (*groups)[1];
  }
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, true, state);
}

void MannWhitneyTest::Calculate() {
  CRefPtr<Variables> list = CurrentGroups();
  // Fewer than two groups leaves the results untouched. With more than two groups, only the first
  // two are used.
  if (list == nullptr || list->GetSize() < 2) return;
  group1 = (*list)[0];
  group2 = (*list)[1];
  Variables two(group1, group2);
  TieList ties;
  double tiedPercent = 0;
  RankGroups(two, ties, tiedPercent);

  const double n1 = ranks.n[0], n2 = ranks.n[1];
  const double r1 = ranks.rankSums[0], r2 = ranks.rankSums[1];
  // U1 = n1 n2 + n1 (n1+1) / 2 - R1, and U2 likewise, so U1 + U2 = n1 n2. For n1 = 2 holding ranks
  // 1 and 2 (R1 = 3) and n2 = 3 holding ranks 3 to 5 (R2 = 12): U1 = 6 + 3 - 3 = 6 and U2 = 6 + 6
  // - 12 = 0.
  ranks.u[0] = n1 * n2 + n1 * (n1 + 1) / 2 - r1;
  ranks.u[1] = n1 * n2 + n2 * (n2 + 1) / 2 - r2;
  u = ranks.u[0];

  // The exact method is used when both groups are within kMannWhitneyExactMax; otherwise the
  // normal method is used. The tie flag is set only for the normal method with at least one tie.
  const int method = (n1 <= kMannWhitneyExactMax && n2 <= kMannWhitneyExactMax) ? kExactMethod : kNormalMethod;
  p.SetMethod(method == kExactMethod ? kMethodExact : kMethodNormal);
  p.tiesPercent = static_cast<float>(tiedPercent);
  const bool corrected = method == kNormalMethod && ties.GetSize() > 0;
  p.flags = static_cast<uint16_t>(corrected ? (p.flags | P::kTiesCorrected) : (p.flags & ~P::kTiesCorrected));
  p.p = MannWhitneyP(r1, n1, n2, &ties, p.GetTails(), method);

  difference = theMissingValue;
  ci.Lower() = ci.Upper() = theMissingValue;
  const bool continuous = CValueType(group1->GetType()).GetBase() == TypeContinuous &&
                          CValueType(group2->GetType()).GetBase() == TypeContinuous;
  // The difference and its interval are computed only for two continuous groups and a set
  // confidence level; otherwise both stay missing.
  if (IsMissing(ci.level) || std::isnan(ci.level) || !continuous) return;
  // The n1 x n2 differences of the two groups are selected from the sorted groups rather
  // than formed: at a full sheet they would not fit.
  std::vector<std::vector<double>> values = GroupValues(two);
  for (std::vector<double>& group : values) std::sort(group.begin(), group.end());
  const int32_t size1 = static_cast<int32_t>(values[0].size());
  const int32_t size2 = static_cast<int32_t>(values[1].size());
  // The number of differences is kept in 64 bits because n1 × n2 can exceed a 32-bit count.
  const int64_t count = static_cast<int64_t>(size1) * size2;
  auto at = [&](int64_t position) {
    return DifferenceOrderStatistic(values[0].data(), size1, values[1].data(), size2, position, &XlCheckCancelKey);
  };
  if (count > 0) {
    const int64_t half = count / 2;
    // Positions are 0-based. With 2 × 3 = 6 differences, half is 3, so the median is the mean of
    // at(2) and at(3).
    difference = count % 2 ? at(half) : (at(half - 1) + at(half)) / 2;
  }
  ci.method = p.GetMethod();
  // The interval's limits come back as positions among the differences and are turned into
  // difference values by at. A missing limit stays missing.
  Interval interval = MannWhitneyInterval(AlphaOfLevel(ci.level), size1, size2, p.GetTails(), method);
  for (double* limit : {&interval.lower, &interval.upper}) {
    if (!IsMissing(*limit)) *limit = at(static_cast<int64_t>(*limit));
  }
  ci.Set(interval);
}

// ---- KruskalWallisTest ---------------------------------------------------------------------

Test::Info* KruskalWallisTest::GetInfo() const { return &theKruskalWallisTestinfo; }

const Results::Field* const* KruskalWallisTest::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, IndependentRanksTest::GetFields(), [this] {
    static Field kwField(Field::Double(kLabelKW, this, kw, kRequestAll, 0));
    static Field pField(Field::Nested(kLabelP, this, p, kRequestAll, 0));
  });
}

void KruskalWallisTest::ExchangeParameters() {
  ExchangeGroups(&theRankDataParameter, &theGroupFactorParameter, nullptr, nullptr, &theRankGroupsParameter, 2,
                 0x7FFF, factor, data, 2, nullptr, Parameters::StateVisible, &groups);
}

void KruskalWallisTest::Calculate() {
  CRefPtr<Variables> list = CurrentGroups();
  if (list == nullptr || list->GetSize() < 2) return;
  TieList ties;
  double tiedPercent = 0;
  RankGroups(*list, ties, tiedPercent);
  const double total = n.n;
  double t = 0;
  // t = Σ (t³ - t) over the tie groups. Groups of 2 and 3 give 6 + 24 = 30.
  for (int32_t i = 0; i < ties.GetSize(); ++i) t += std::pow(static_cast<double>(ties[i]), 3) - ties[i];
  double s = 0;
  // s = Σ n_g × meanRank_g². With it the statistic is 12 / (N (N+1)) × s - 3 (N+1).
  for (int32_t g = 0; g < list->GetSize(); ++g) s += ranks.n[g] * ranks.meanRanks[g] * ranks.meanRanks[g];
  p.flags = static_cast<uint16_t>(t != 0 ? (p.flags | P::kTiesCorrected) : (p.flags & ~P::kTiesCorrected));
  p.tiesPercent = static_cast<float>(tiedPercent);
  p.SetMethod(kMethodChiSquare);
  p.SetTails(P::kNoTails);
  const double spread = total * total * total - total;
  // t reaches N³ - N only when a single tie group holds all N values. For N = 4 all tied, t = 64 -
  // 4 = 60, which equals the spread.
  if (t >= spread) {
    // Every value tied: no ranks to compare. The raw statistic is rounding noise and the
    // tie divisor is 0.
    kw = 0;
    p.p = 1;
    return;
  }
  kw = 12 / (total * (total + 1)) * s - 3 * (total + 1);
  // The tie correction divides by 1 - t / (N³ - N). For N = 10 with one tied pair the divisor is 1
  // - 6/990 ≈ 0.994.
  if (kw != 0) kw /= 1 - t / spread;
  // Degrees of freedom are the number of groups minus 1.
  p.p = ChiSquareP(kw, list->GetSize() - 1, kUpperTail);
}

// ---- MedianTest ----------------------------------------------------------------------------

Test::Info* MedianTest::GetInfo() const { return &theMedianTestinfo; }

const Results::Field* const* MedianTest::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field dataEntry(Field::Unlabelled(this, &data));
    static Field count(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field pField(Field::Nested(kLabelP, this, p, kRequestAll, 0));
    static Field medianField(Field::Double(kLabelMedian, this, median, kRequestAll, 0));
    static Field summary(Field::Nested(kLabelSummary, this, medians, kRequestAll, 0));
    static Field spacer(Field::Blank());
  });
}

void MedianTest::ExchangeParameters() {
  ExchangeGroups(&theContinuousDataParameter, &theGroupFactorParameter, nullptr, nullptr, &theGroupsParameter, 2,
                 0x7FFF, factor, data, 1, nullptr, Parameters::StateVisible, &groups);
}

void MedianTest::Calculate() {
  // The same fallback as CurrentGroups: the groups of the validate pass when there are at least
  // two, else the data split by the factor.
  CRefPtr<Variables> list = groups != nullptr && groups->GetSize() >= 2 ? groups : SplitByFactor(data, factor);
  if (list == nullptr || list->GetSize() < 2) return;
  const std::vector<std::vector<double>> values = GroupValues(*list);
  std::vector<double> pooled;
  for (const auto& group : values) pooled.insert(pooled.end(), group.begin(), group.end());
  std::sort(pooled.begin(), pooled.end());
  // n is the number of pooled non-missing values, and the grand median is taken over all of them.
  n.SetFromGroups(data, static_cast<int32_t>(pooled.size()), 0);
  median = SortedMedian(pooled);

  const int32_t c = list->GetSize();
  medians.SetSize(c);
  medians.SetNames(*list);
  // The cells form a 2 × c table stored row by row. For c = 2, cells 0 to 3 are below1, below2,
  // above1 and above2, in that order, which is how they are handed to FisherExactTest.
  std::vector<double> cells(2 * static_cast<size_t>(c), 0);  // row 0 at or below, row 1 above
  for (int32_t g = 0; g < c; ++g) {
    std::vector<double> own = values[static_cast<size_t>(g)];
    std::sort(own.begin(), own.end());
    double below = 0, above = 0;
    // A value equal to the grand median counts as at or below.
    for (double x : own) (x > median ? above : below) += 1;
    cells[static_cast<size_t>(g)] = below;
    cells[static_cast<size_t>(c + g)] = above;
    medians.n[g] = static_cast<int32_t>(own.size());
    medians.column1[g] = below;
    medians.column2[g] = above;
    medians.column3[g] = SortedMedian(own);
  }
  if (c == 2) {
    FisherExactTest fisher(cells[0], cells[1], cells[2], cells[3]);
    fisher.Calculate();
    CopyP(p, fisher.p);
  } else {
    ChiSquareTest chi(cells, 2, c);
    chi.Calculate();
    CopyP(p, chi.p);
  }
  // The tails are set to none after the copy, whichever test supplied p.
  p.SetTails(P::kNoTails);
}

void CopyP(P& to, const P& from) {
  // Copies the flags, the ties percentage and p, field by field.
  to.flags = from.flags;
  to.tiesPercent = from.tiesPercent;
  to.p = from.p;
}
