/*
 * Registers the Friedman test and computes it on repeated measures. During validation,
 * ExchangeParameters replaces the measure list with its paired form and checks that the measures
 * share a repeat group. Calculate calls BuildRanks, which ranks each row's measures among
 * themselves and adds the ranks into a rank sum per measure while collecting tie groups. From
 * those rank sums Calculate forms Fr with a tie correction and its chi-square p on k - 1 degrees
 * of freedom. The field tables chain from Test through PairedRanksTest to FriedmanTest.
 */
#include "stats/friedman.h"

#include <vector>

#include "data/derived.h"
#include "data/rowcursor.h"
#include "data/variable.h"
#include "numerics/distributions.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"

namespace {

Parameter theMeasuresParameter(5015, 0x2406);

class FriedmanTestinfo : public Test::Info {
 public:
  FriedmanTestinfo() : Info(&ModuleGeneral, 1046, 1522, "friedman") {}
  Test* CreateTest() override { return new FriedmanTest; }
};

FriedmanTestinfo theFriedmanTestinfo;

}  // namespace

const Results::Field* const* PairedRanksTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
  });
}

void PairedRanksTest::BuildRanks(TieCounts& ties) {
  // Each row's k values are ranked among themselves, and the ranks are summed per measure across
  // rows.
  const int32_t k = measures->GetSize();
  table.SetSize(k);
  std::vector<double> values(static_cast<size_t>(k));
  std::vector<float> ranks(static_cast<size_t>(k));
  {
    RowCursor cursor;
    RowCursor::ColumnList columns(&cursor, *measures, 0, TypeContinuous);
    while (cursor.Next()) {
      for (int32_t i = 0; i < k; ++i) values[size_t(i)] = columns[i]->GetDouble();
      RankValues(values.data(), ranks.data(), k, &ties);
      for (int32_t i = 0; i < k; ++i) table.rankSums[i] += ranks[size_t(i)];
    }
  }
  // All measures get the n of the first measure, since the rows are paired.
  n.SetFromVariable(measures->GetAt(0), 0);
  for (int32_t i = 0; i < k; ++i) table.n[i] = n.n;
  table.ComputeMeanRanks();
  table.SetNames(*measures);
}

const Results::Field* const* FriedmanTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, PairedRanksTest::GetFields(), [this] {
    static Field frField(Field::Double(2122, this, fr, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
  });
}

Test::Info* FriedmanTest::GetInfo() const { return &theFriedmanTestinfo; }

void FriedmanTest::ExchangeParameters() {
  ExchangeVariableList(&theMeasuresParameter, measures, 2, 0, 2, Parameters::StateVisible);
  Parameters* set = Parameters::Current();
  if (set->IsMode(Parameters::ModeValidate) && measures != nullptr) {
    measures = measures->Paired();
    CheckSameRepeatGroup(*measures);
  }
}

void FriedmanTest::Calculate() {
  TieCounts ties;
  BuildRanks(ties);
  const double b = n.n;
  const double k = measures->GetSize();
  double st = 0;
  // st is the sum of the cubes of the tie group sizes; any tie at all sets kTiesCorrected.
  for (int32_t i = 0; i < ties.sizes.GetSize(); ++i) {
    const double t = ties.sizes[i];
    st += t * t * t;
  }
  if (st != 0) {
    p.flags |= P::kTiesCorrected;
  } else {
    p.flags &= static_cast<uint16_t>(~P::kTiesCorrected);
  }
  double sumSquares = 0;
  for (int32_t i = 0; i < table.rankSums.GetSize(); ++i) sumSquares += table.rankSums[i] * table.rankSums[i];
  // d = 12 ΣR² - 3 b² k (k+1)². For b = 2 and k = 3 with rank sums 2, 4 and 6: 12 × 56 = 672,
  // minus 3 × 4 × 16 × 3 = 576, gives d = 96.
  const double d = 12 * sumSquares - 3 * b * b * (k + 1) * (k + 1) * k;
  // When d is 0, Fr is 0 without the division.
  fr = d != 0 ? d / ((b * k - (st + ties.untied)) / (k - 1) + b * k * (k + 1)) : 0;
  p.SetMethod(kMethodChiSquare);
  p.SetTails(P::kNoTails);
  p.p = ChiSquareP(fr, k - 1, UpperTail);
}
