#include "stats/ztf.h"

#include <algorithm>
#include <cmath>

#include "data/derived.h"
#include "data/variable.h"
#include "numerics/distributions.h"
#include "numerics/numeric_utils.h"
#include "stats/descriptives.h"
#include "stats/label_ids.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"

namespace {

enum : int32_t {
  kTextVariance = 2028,
  kStateVisible = Parameters::StateVisible,
};

Parameter theContinuousParameter(5008, 0x0404);
Parameter theFactorParameter(5016, 0x0403);
Parameter theGroup1Parameter(5031, 0x0404);
Parameter theGroup2Parameter(5032, 0x0404);
Parameter theVariable1Parameter(5011, 0x0404);
Parameter theVariable2Parameter(5012, 0x0404);

bool Validating() {
  Parameters* set = Parameters::Current();
  return set != nullptr && set->IsMode(Parameters::ModeValidate);
}

// Values near the largest double overflow a mean or a sum of squares to infinity; a
// statistic formed from it would read as a plain 0 or 1, so none is formed.
bool IsFiniteStatistic(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// n of two groups split from the data: the values they hold. The data's other rows, with no
// value or no group, are cases excluded as missing.
void SetTwoGroupsN(N& n, Variable* data, const Descriptives& d1, const Descriptives& d2) {
  n.SetFromGroups(data, d1.n + d2.n, 0);
}

// The two groups of the independent-samples exchange.
void ExchangeTwoGroups(CRefPtr<Variable>& factor, CRefPtr<Variable>& data, CRefPtr<Variable>& group1,
                       CRefPtr<Variable>& group2, P& p) {
  CRefPtr<Variables> groups;
  ExchangeGroups(&theContinuousParameter, &theFactorParameter, &theGroup1Parameter, &theGroup2Parameter, nullptr, 2,
                 2, factor, data, 2, &p, kStateVisible, &groups);
  if (Validating() && groups != nullptr && groups->GetSize() >= 2) {
    group1 = groups->GetAt(0);
    group2 = groups->GetAt(1);
  }
}

class TTest1info : public Test::Info {
 public:
  TTest1info() : Info(&ModuleGeneral, 1025, 1501, "ttest1") {}
  Test* CreateTest() override { return new TTest1; }
};
class TTestIndependentinfo : public Test::Info {
 public:
  TTestIndependentinfo() : Info(&ModuleGeneral, 1026, 1506, "ttesti") {}
  Test* CreateTest() override { return new TTestIndependent; }
};
class TTestPairedinfo : public Test::Info {
 public:
  TTestPairedinfo() : Info(&ModuleGeneral, 1027, 1500, "ttestp") {}
  Test* CreateTest() override { return new TTestPaired; }
};
class ZTest1info : public Test::Info {
 public:
  ZTest1info() : Info(&ModuleGeneral, 1024, 1501, "ztest1") {}
  Test* CreateTest() override { return new ZTest1; }
};
class FTestinfo : public Test::Info {
 public:
  FTestinfo() : Info(&ModuleGeneral, 1028, 1506, "ftest") {}
  Test* CreateTest() override { return new FTest; }
};

TTest1info theTTest1info;
TTestIndependentinfo theTTestIndependentinfo;
TTestPairedinfo theTTestPairedinfo;
ZTest1info theZTest1info;
FTestinfo theFTestinfo;

}  // namespace

// ---- TTest -------------------------------------------------------------------------------

namespace {

// The fields of a t-test after the one that gives its figures their formats. A template,
// so that each test class declares descriptors of its own.
template <typename TTestClass>
void DeclareTTestFields(const TTestClass* test) {
  using Field = Results::Field;
  static Field nField(Field::Nested(2017, test, test->n, kRequestAll, 0));
  static Field tableField(Field::Nested(2016, test, test->table, kRequestAll, 0));
  static Field differenceField(
      Field::Double(2050, test, test->difference, kRequestAll, 9 | kStyleSpread | kStyleSumOfValues));
  static Field ciField(Field::Nested(2064, test, test->ci, kRequestAll, kStyleSpread));
  static Field tField(Field::Double(2115, test, test->t, kRequestAll, 0));
  static Field dfField(Field::Double(2038, test, test->df, kRequestAll, 0));
  static Field pField(Field::Nested(2113, test, test->p, kRequestAll, 0));
  static Field blank(Field::Blank());
}

}  // namespace

const Results::Field* const* TTest::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &variable));
    DeclareTTestFields(this);
  });
}

void TTest::FinishCalculation() {
  if (!IsFiniteStatistic(difference, se)) {
    ci.Set(AlphaOfLevel(ci.level), theMissingValue, theMissingValue);
    t = p.p = theMissingValue;
    return;
  }
  // The SE was judged by the test's acceptance (CheckSEOf, on the data's mean): an SE given
  // a t has its interval, whatever the estimate's magnitude.
  ci.Set(StudentTInterval(AlphaOfLevel(ci.level), difference, se, df, p.GetTails(), 0));
  t = difference / se;
  p.p = StudentTP(t, df, p.GetTails());
}

// ---- TTest1 ------------------------------------------------------------------------------

const Results::Field* const* TTest1::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, TTest::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &variable));
    static Field meanField(Field::Double(2039, this, hypothesisedMean, kRequestAll, 9));
    static Field blank(Field::Blank());
  });
}

Test::Info* TTest1::GetInfo() const { return &theTTest1info; }

void TTest1::ExchangeParameters() {
  ExchangeVariable(&theContinuousParameter, variable, 2, kStateVisible);
  ExchangeNumber(&theHypothesisedMeanParameter, &hypothesisedMean, false, kStateVisible);
  ExchangeMeanHypothesis(p, variable, hypothesisedMean, kStateVisible);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void TTest1::Calculate() {
  Descriptives* d = ContinuousDescriptivesFor(variable, kDescCounts | kDescSums | kDescSpread);
  CheckSEOf(d, kTextSD, Variables(variable));
  n.SetFromVariable(variable, 0);
  table.SetFromVariables(Variables(variable), 0);
  difference = d->mean - hypothesisedMean;
  se = d->se;
  df = d->n - 1;
  FinishCalculation();
}

// ---- TTestIndependent --------------------------------------------------------------------

Test::Info* TTestIndependent::GetInfo() const { return &theTTestIndependentinfo; }

void TTestIndependent::ExchangeParameters() {
  ExchangeTwoGroups(factor, data, group1, group2, p);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
  ExchangeBool(&theUnequalVariancesParameter, &unequalVariances, kStateVisible);
}

void TTestIndependent::Calculate() {
  variable = group1;
  Descriptives* d1 = ContinuousDescriptivesFor(group1, kDescCounts | kDescSums | kDescSpread);
  Descriptives* d2 = ContinuousDescriptivesFor(group2, kDescCounts | kDescSums | kDescSpread);
  SetTwoGroupsN(n, data, *d1, *d2);
  table.SetFromVariables(Variables(group1, group2), 0);
  const double n1 = d1->n;
  const double n2 = d2->n;
  // The groups' sums of squared deviations on the scale of the wider one, where neither
  // overflows nor underflows (scaling by a power of two rounds nothing): SE and DF are
  // given whenever a double holds them.
  const int32_t exponent = std::max(d1->SpreadExponent(), d2->SpreadExponent());
  const double ss1 = d1->ScaledSumDeviations2On(exponent);
  const double ss2 = d2->ScaledSumDeviations2On(exponent);
  if (unequalVariances) {
    const double v1 = ss1 / (n1 - 1) / n1;
    const double v2 = ss2 / (n2 - 1) / n2;
    df = (v1 + v2) * (v1 + v2) / (v1 * v1 / (n1 - 1) + v2 * v2 / (n2 - 1));
    se = FromScaled(std::sqrt(v1 + v2), exponent);
    p.SetMethod(kMethodWelch);
  } else {
    df = n1 + n2 - 2;
    se = FromScaled(std::sqrt((ss1 + ss2) / df * (1 / n1 + 1 / n2)), exponent);
    p.SetMethod(kMethodNone);
  }
  // The difference's SE judged as R judges it: zero below 10 epsilon of the larger mean.
  CheckSpreadOf(se, {d1, d2}, 1, kTextSD, Variables(group1, group2));
  difference = d1->mean - d2->mean;
  FinishCalculation();
}

// ---- TTestPaired -------------------------------------------------------------------------

// The t-test's fields with the table's rows as the context of their formats, so that the
// differences' row is formatted as a difference.
const Results::Field* const* TTestPaired::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field rowsField(Field::Unlabelled(this, &rows));
    DeclareTTestFields(this);
  });
}

Test::Info* TTestPaired::GetInfo() const { return &theTTestPairedinfo; }

void TTestPaired::ExchangeParameters() {
  ExchangePairedVariables(&theVariable1Parameter, &theVariable2Parameter, variable1, variable2, 2, &p, kStateVisible);
  if (Validating() && variable1 != nullptr && variable2 != nullptr)
    CheckSameRepeatGroup(Variables(variable1, variable2));
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void TTestPaired::Calculate() {
  variable = variable1;
  MakeDifference(differences, variable1, variable2, DifferencePlain, nullptr);
  Descriptives* d = ContinuousDescriptivesFor(differences, kDescCounts | kDescSums | kDescSpread);
  CheckSEOf(d, kTextSD, Variables(differences));
  n.SetFromVariable(differences, 0);
  Variables three(variable1, variable2);
  three.AddUnique(differences);
  table.SetFromVariables(three, 1);
  rows = new Variables(three);
  difference = d->mean;
  se = d->se;
  df = d->n - 1;
  FinishCalculation();
}

// ---- ZTest1 ------------------------------------------------------------------------------

const Results::Field* const* ZTest1::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &variable));
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field tableField(Field::Nested(2016, this, this->table, kRequestAll, 0));
    static Field meanField(Field::Double(2039, this, hypothesisedMean, kRequestAll, 9));
    static Field sdField(Field::Double(2036, this, populationSD, kRequestAll, 9 | kStyleSpread));
    static Field differenceField(
        Field::Double(2050, this, difference, kRequestAll, 9 | kStyleSpread | kStyleSumOfValues));
    static Field ciField(Field::Nested(2064, this, ci, kRequestAll, kStyleSpread));
    static Field zField(Field::Double(2114, this, z, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
    static Field blank(Field::Blank());
  });
}

Test::Info* ZTest1::GetInfo() const { return &theZTest1info; }

void ZTest1::ExchangeParameters() {
  ExchangeVariable(&theContinuousParameter, variable, 2, kStateVisible);
  ExchangeNumber(&theHypothesisedMeanParameter, &hypothesisedMean, false, kStateVisible);
  ExchangePositive(&thePopulationSDParameter, &populationSD, false, kStateVisible);
  ExchangeMeanHypothesis(p, variable, hypothesisedMean, kStateVisible);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void ZTest1::Calculate() {
  Descriptives* d = ContinuousDescriptivesFor(variable, kDescCounts | kDescSums | kDescSpread);
  n.SetFromVariable(variable, 0);
  table.SetFromVariables(Variables(variable), 0);
  difference = d->mean - hypothesisedMean;
  se = populationSD / std::sqrt(static_cast<double>(d->n));
  if (!IsFiniteStatistic(difference, se)) {
    ci.Set(AlphaOfLevel(ci.level), theMissingValue, theMissingValue);
    z = p.p = theMissingValue;
    return;
  }
  ci.Set(NormalInterval(AlphaOfLevel(ci.level), difference, se, p.GetTails()));
  z = difference / se;
  p.p = NormalP(z, 0, 1, p.GetTails());
}

// ---- FTest -------------------------------------------------------------------------------

const Results::Field* const* FTest::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Test::GetFields(), [this] {
    static Field variableField(Field::Unlabelled(this, &group1));
    static Field tableField(Field::Nested(2016, this, this->table, kRequestAll, 0));
    static Field blank(Field::Blank());
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field fField(Field::Double(2116, this, f, kRequestAll, 0));
    static Field dfField(Field::Long(2038, this, df, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
    static Field ciField(Field::Nested(2064, this, ci, kRequestAll, 0));
  });
}

Test::Info* FTest::GetInfo() const { return &theFTestinfo; }

void FTest::ExchangeParameters() {
  ExchangeTwoGroups(factor, data, group1, group2, p);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void FTest::Calculate() {
  Descriptives* d1 = ContinuousDescriptivesFor(group1, kDescCounts | kDescSpread);
  Descriptives* d2 = ContinuousDescriptivesFor(group2, kDescCounts | kDescSpread);
  CheckSDOf(d1, kTextVariance, Variables(group1));
  CheckSDOf(d2, kTextVariance, Variables(group2));
  SetTwoGroupsN(n, data, *d1, *d2);
  table.SetFromVariables(Variables(group1, group2), 0);
  df[0] = d1->n - 1;
  df[1] = d2->n - 1;
  // The ratio of the variances, each formed on its own group's scale, where its sum of
  // squared deviations neither overflows nor underflows, then scaled back by the power of
  // two between the scales: F is given whatever the data's units, and is missing where a
  // double cannot hold it (one group in a unit of 1e300, the other of 1e-300).
  const double v1 = d1->ScaledSumDeviations2() / df[0];
  const double v2 = d2->ScaledSumDeviations2() / df[1];
  f = FromScaled(v1 / v2, 2 * (d1->SpreadExponent() - d2->SpreadExponent()));
  if (!IsFiniteStatistic(v1, v2) || IsMissing(f)) {
    ci.Set(AlphaOfLevel(ci.level), theMissingValue, theMissingValue);
    f = p.p = theMissingValue;
    return;
  }
  ci.Set(VarianceRatioInterval(AlphaOfLevel(ci.level), f, df[0], df[1], p.GetTails()));
  p.p = FisherFP(f, df[0], df[1], p.GetTails());
}
