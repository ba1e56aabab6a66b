// Derived variables.
#include "data/derived.h"

#include <cmath>

#include "data/criteria.h"
#include "data/datacache.h"
#include "data/dataset.h"
#include "data/rowcursor.h"
#include "numerics/numeric_utils.h"
#include "xll/xlstatus.h"

namespace {
// Rows of x between two ESC polls while pairwise values are formed (each row forms up
// to one value per row of y).
constexpr int32_t kPollPairRows = 64;

// A new column in the variable's dataset (or standalone) under its criteria.
CRefPtr<Variable> AddColumn(Variable* like, int32_t type, const CStr& name) {
  Dataset* dataset = like->GetDataset();
  if (dataset) return dataset->AddVariable(like->GetCriteria(), type, nullptr, name);
  return CreateVariable(like->GetCriteria(), type, nullptr, name, nullptr);
}

// Every value of a variable, as doubles, in row order.
void ReadDoubles(Variable* variable, CDynArrayOf<double>& values) {
  values.RemoveAll();
  VariableCursor cursor(variable, DataMap::AccessRead);
  // Sized once from the count (bound above, so current): growing one value at a time
  // would copy the whole array for every value.
  values.SetSize(variable->GetCount());
  int32_t read = 0;
  while (cursor.Next()) {
    if (read < values.GetSize()) {
      values[read] = cursor.GetDouble();
    } else {
      values.Add(cursor.GetDouble());
    }
    ++read;
  }
  values.SetSize(read);
}
}  // namespace

// ---- TieCounts ------------------------------------------------------------------------

void TieCounts::AddGroup(int32_t n) {
  if (n >= 2) {
    sizes.Add(n);
  } else if (n == 1) {
    ++untied;
  }
  total += n;
}

double TieCounts::PercentTied() const {
  if (total == 0) return theMissingValue;
  return (1.0 - static_cast<double>(untied) / total) * 100.0;
}

// ---- ranks ----------------------------------------------------------------------------

void RankVariables(CRefPtr<Variable>& out, Variable* variable, TieCounts* ties, bool absolute) {
  CStr name = CStr::FormatMessage(IDS_RANKS_OF, "%s", variable->GetName().c_str());
  if (absolute) name += " without regard to sign";
  CRefPtr<Variable> ranks = AddColumn(variable, TypeFloat, name);

  // Both columns walked in ascending order of the (absolute) values, so each rank lands
  // on the row of its value.
  CRefPtr<Criteria::SortBy> key = new Criteria::SortBy();
  key->Add(variable->GetSource(), Criteria::SortBy::Ascending | (absolute ? Criteria::SortBy::Absolute : 0u));
  CRefPtr<Variable> sortedValues = Variable::Create(variable->GetSource(),
                                                    Criteria::WithSortBy(variable->GetCriteria(), key));
  CRefPtr<Variable> sortedRanks = Variable::Create(ranks->GetSource(),
                                                   Criteria::WithSortBy(ranks->GetCriteria(), key));

  CDynArrayOf<double> values;
  ReadDoubles(sortedValues, values);
  if (absolute) {
    for (double& value : values) value = std::fabs(value);
  }
  const int32_t n = values.GetSize();
  CDynArrayOf<float> rankOf;
  rankOf.SetSize(n);
  double next = 1;
  for (int32_t start = 0; start < n;) {
    int32_t end = start + 1;
    while (end < n && values[end] == values[start]) ++end;
    const int32_t group = end - start;
    if (ties) ties->AddGroup(group);
    const float rank = static_cast<float>(next + (group - 1) / 2.0);
    for (int32_t i = start; i < end; ++i) rankOf[i] = rank;
    next += group;
    start = end;
  }

  VariableCursor writer(sortedRanks, DataMap::AccessWrite);
  for (int32_t i = 0; i < n && writer.Next(); ++i) writer.GetColumn().SetFloat(rankOf[i]);
  out = ranks;
}

void RankValues(const double* values, float* ranks, int32_t n, TieCounts* ties) {
  for (int32_t i = 0; i < n; ++i) ranks[i] = 0;
  double next = 1;
  // Each pass ranks at least the smallest value left, so n passes at most, whatever the
  // values (a NaN that slipped through is ranked alone, never left unranked).
  for (int32_t pass = 0; pass < n; ++pass) {
    if (pass % RowCursor::kPollRows == RowCursor::kPollRows - 1) XlCheckCancelKey();
    int32_t smallest = -1;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (ranks[i] != 0) continue;
      if (smallest < 0 || values[i] < values[smallest]) {
        smallest = i;
        count = 1;
      } else if (values[i] == values[smallest]) {
        ++count;
      }
    }
    if (smallest < 0) return;
    if (ties) ties->AddGroup(count);
    const float rank = static_cast<float>(next + (count - 1) / 2.0);
    const double minimum = values[smallest];
    ranks[smallest] = rank;
    for (int32_t i = smallest + 1; i < n; ++i) {
      if (ranks[i] == 0 && values[i] == minimum) ranks[i] = rank;
    }
    next += count;
  }
}

// ---- differences and powers -----------------------------------------------------------

void MakeDifference(CRefPtr<Variable>& out, Variable* x, Variable* y, int32_t kind, Variable* z) {
  const bool plain = kind == DifferencePlain;
  CRefPtr<Variable> result = AddColumn(x, plain ? TypeContinuous : TypeFloat,
                                       CStr::Load(plain ? IDS_DIFFERENCE : IDS_PERCENT_DIFFERENCE));
  RowCursor cursor(RowCursor::Forward, 0, -1);
  RowCursor::Column output(&cursor, result, DataMap::AccessWrite);
  RowCursor::Column xs(&cursor, x, DataMap::AccessRead, TypeContinuous);
  RowCursor::Column ys(&cursor, y, DataMap::AccessRead, TypeContinuous);
  RowCursor::Column zs;
  if (kind == DifferencePercentOfZ && z) zs.Bind(&cursor, z, DataMap::AccessRead, TypeContinuous);
  while (cursor.Next()) {
    const double a = xs.GetDouble();
    const double b = ys.GetDouble();
    const double d = RoundedDifference(a, b);
    switch (kind) {
      case DifferencePlain:
        output.SetDouble(d);
        break;
      case DifferencePercentOfX:
        output.SetFloat(static_cast<float>(100 * d / a));
        break;
      case DifferencePercentOfY:
        output.SetFloat(static_cast<float>(100 * d / b));
        break;
      case DifferencePercentOfMean:
        output.SetFloat(static_cast<float>(100 * d / ((a + b) / 2)));
        break;
      default:
        output.SetFloat(static_cast<float>(zs.GetMap() ? 100 * d / zs.GetDouble() : theMissingValue));
        break;
    }
  }
  // A difference that is not finite (it overflowed, or is a percentage of zero) is a
  // missing value: its row is left out and counted with the missing ones.
  Criteria* criteria = result->GetCriteria();
  CriteriaPairWith* existing = criteria ? criteria->GetPairWith() : nullptr;
  CRefPtr<CriteriaPairWith> pairing = existing ? new CriteriaPairWith(*existing) : new CriteriaPairWith();
  pairing->AddEntry(result->GetSource(), true, false);
  out = Variable::Create(result->GetSource(), Criteria::WithPairWith(criteria, pairing));
}

void MakePower(CRefPtr<Variable>& out, Variable* x, int32_t k) {
  CRefPtr<Variable> result = AddColumn(x, TypeContinuous, x->GetName() + CStr::Format("^%d", k));
  RowCursor cursor(RowCursor::Forward, 0, -1);
  RowCursor::Column output(&cursor, result, DataMap::AccessWrite);
  RowCursor::Column xs(&cursor, x, DataMap::AccessRead, TypeContinuous);
  while (cursor.Next()) output.SetDouble(std::pow(xs.GetDouble(), k));
  out = result;
}

// ---- pairwise values ------------------------------------------------------------------

// Halved first: the same value as (x + y) / 2 wherever that does not overflow.
double WalshAverage(double x, double y) { return x / 2 + y / 2; }
double PairDifference(double x, double y) { return x - y; }

void MakePairwise(CRefPtr<Variable>& out, PairFunction f, Variable* x, Variable* y, int32_t mode) {
  CDynArrayOf<double> xs;
  CDynArrayOf<double> ys;
  ReadDoubles(x, xs);
  ReadDoubles(y, ys);
  const int32_t m = xs.GetSize();
  const int32_t n = ys.GetSize();
  auto startOf = [mode](int32_t i) { return mode == PairAll ? 0 : (mode == PairFromSame ? i : i + 1); };

  // n (n + 1) / 2 or m x n values: checked before anything is allocated.
  int64_t total = 0;
  for (int32_t i = 0; i < m; ++i) {
    const int32_t from = startOf(i);
    if (from < n) total += n - from;
  }
  if (total > INT32_MAX) ThrowMemoryException();

  const CStr name = CStr::Format("pairwise between %s & %s", x->GetName().c_str(), y->GetName().c_str());
  CRefPtr<Variable> result = CreateVariable(nullptr, TypeContinuous, nullptr, name, nullptr);
  result->HasChanged();
  DataCache* cache = result->GetCache();
  cache->SetRowCount(static_cast<int32_t>(total));
  double* cell = static_cast<double*>(cache->GetBuffer());
  for (int32_t i = 0; i < m; ++i) {
    if (i % kPollPairRows == kPollPairRows - 1) XlCheckCancelKey();
    for (int32_t j = startOf(i); j < n; ++j) *cell++ = f(xs[i], ys[j]);
  }
  cache->MarkChanged();
  out = result->Sorted();
}
