/*
 * Implements five tests on category counts, each made on demand by a static Info object that its
 * GetInfo returns. Each test runs in a fixed order: ExchangeParameters binds dialog parameters to
 * the test's table, options and confidence level, then Calculate reads the counts and fills n, any
 * estimate with its interval, and the p value, which GetFields lists for output. The Fisher and
 * chi-square tests can also be built on a table or on counts made elsewhere; the exchanged table,
 * when present, takes precedence over given counts. Each class builds its field list once and
 * holds it in a function static.
 */
#include "stats/proportions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/categories.h"
#include "data/crosstab.h"
#include "data/rowcursor.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/distributions.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"

namespace {

// For a PointEstimate kind, kTextKindBase plus the kind gives the kind's text id. Difference is
// the exception: it uses kTextDifferenceOfProportions instead.
enum : int32_t {
  kTextDifferenceOfProportions = 2053,
  kTextKindBase = 6096,
  kMessageMarginZero = 149,
  kMessageTableSizeOne = 6023,
  kMessageOneCategoryOnly = 6038,
  kStateVisible = Parameters::StateVisible,
};

// Serves as the open upper end of a one-sided ratio interval. It is also McNemar's odds ratio when
// b is 0 and c is not.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Parameter theCategoricalParameter(5008, 0x0403);
Parameter theRowFactorParameter(5013, 0x0403);
Parameter theColumnFactorParameter(5014, 0x0403);
Parameter theCategoricalListParameter(5015, 0x2403);

// n from the table.
void CopyN(N& n, ContingencyTable* table) {
  // Only the count and the number excluded as missing are copied; the rest of N keeps its prior
  // values.
  const ContingencyN counted = table->GetN();
  n.n = counted.n;
  n.excludedMissing = counted.excludedMissing;
}

// Each Info ties a test to its module, ids and short name, and makes a fresh test on request; the
// single instance below is what the test's GetInfo returns.
class BinomialTestinfo : public Test::Info {
 public:
  BinomialTestinfo() : Info(&ModuleGeneral, 1056, 1507, "binomial") {}
  Test* CreateTest() override { return new BinomialTest; }
};
class FisherExactTestinfo : public Test::Info {
 public:
  FisherExactTestinfo() : Info(&ModuleGeneral, 1057, 1508, "fisher") {}
  Test* CreateTest() override { return new FisherExactTest; }
};
class McNemarTestinfo : public Test::Info {
 public:
  McNemarTestinfo() : Info(&ModuleGeneral, 1058, 1508, "mcnemar") {}
  Test* CreateTest() override { return new McNemarTest; }
};
class ChiSquareTestinfo : public Test::Info {
 public:
  ChiSquareTestinfo() : Info(&ModuleGeneral, 1059, 1508, "chisq") {}
  Test* CreateTest() override { return new ChiSquareTest; }
};
class CochranQTestinfo : public Test::Info {
 public:
  CochranQTestinfo() : Info(&ModuleGeneral, 1060, 1510, "cochranq") {}
  Test* CreateTest() override { return new CochranQTest; }
};

BinomialTestinfo theBinomialTestinfo;
FisherExactTestinfo theFisherExactTestinfo;
McNemarTestinfo theMcNemarTestinfo;
ChiSquareTestinfo theChiSquareTestinfo;
CochranQTestinfo theCochranQTestinfo;

// The four fields every 2 x 2 test with an estimate shows, and its table.
template <typename T>
const Results::Field* const* EstimateFields(const T* test, Results::FieldTable& fields) {
  using Field = Results::Field;
  // The lambda is defined inside a template, so each test type T gets its own set of static
  // fields. They are built on the first call only, after the base Test fields.
  return BuildFieldTable(fields, test->Test::GetFields(), [test] {
    static Field nField(Field::Nested(2017, test, test->n, kRequestAll, 0));
    static Field estimateField(Field::Nested(2098, test, test->estimate, kRequestAll, 0));
    static Field ciField(Field::Nested(2064, test, test->ci, kRequestAll, 0));
    static Field pField(Field::Nested(2113, test, test->p, kRequestAll, 0));
    static Field tableField(Field::ObjectMember(2228, test, &test->table, kRequestAll, 0));
  });
}

}  // namespace

// ---- PointEstimate -----------------------------------------------------------------------

const Results::Field* const* PointEstimate::GetFields() const {
  static FieldTable fields;
  // The lambda runs only when the static table is first built; the value field follows the base
  // Results fields.
  return BuildFieldTable(fields, Results::GetFields(),
                         [this] { static Field valueField(Field::Double(2098, this, value, kRequestAll, 0x140)); });
}

void PointEstimate::FieldLabel(CStr& out, const Field&, const CStr& label) {
  // With kind RelativeRisk (2), the text loaded is kTextKindBase + 2. Difference ignores the base
  // and uses its own text.
  const uint32_t id = kind == Difference ? static_cast<uint32_t>(kTextDifferenceOfProportions)
                                         : static_cast<uint32_t>(kTextKindBase + kind);
  out = CStr::Load(id);
  out += label;
}

// ---- BinomialTest ------------------------------------------------------------------------

const Results::Field* const* BinomialTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field expectedField(Field::Double(2096, this, proportion, kRequestAll, 0));
    static Field observedField(Field::Double(2097, this, observed, kRequestAll, 0));
    static Field ciField(Field::Nested(2064, this, ci, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
    static Field tableField(Field::ObjectMember(2228, this, &table, kRequestAll, 0));
  });
}

Test::Info* BinomialTest::GetInfo() const { return &theBinomialTestinfo; }

void BinomialTest::ExchangeParameters() {
  try {
    ExchangeContingency(nullptr, &theCategoricalParameter, &theHypothesisedProportionParameter, false, table,
                        &proportion, 1, 1, 2, 2, &p, kStateVisible);
  } catch (CStdException* e) {
    // Every observation in one category, and the variable knows no other: a table of one
    // cell means nothing to a user of a one-sample test, who is told which category is
    // missing. With a second category known the table has two cells, one of them 0.
    Criteria::SplitBy* factor = table != nullptr ? table->GetRowFactor() : nullptr;
    // The exception is rethrown unless three things hold: it is the one-cell-table message,
    // exactly one group of the row factor is selected, and that factor has a source variable to
    // name.
    if (e->GetCode() != kMessageTableSizeOne || factor == nullptr || factor->GetSelectedCount() != 1 ||
        factor->GetSource() == nullptr)
      throw;
    const CStr name = factor->GetSource()->GetName();
    const CStr only = factor->GetGroup(0)->GetLabel();
    // The caught exception is caught by pointer, so it is deleted before its replacement is
    // thrown.
    e->Delete();
    CStdException::ThrowId(kMessageOneCategoryOnly, "%s%s", name.c_str(), only.c_str());
  }
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void BinomialTest::Calculate() {
  CopyN(n, table);
  table->CountCells();
  // Cell 0 holds the count of successes. For example, 7 of 20 gives an observed proportion of
  // 0.35.
  const double x = table->GetCount(0);
  const double total = table->GetGrandTotal();
  observed = x / total;
  ci.method = kMethodExact;
  ci.Set(BinomialProportionInterval(AlphaOfLevel(ci.level), total, observed, p.GetTails()));
  p.SetMethod(kMethodExact);
  // The doubled-one-tailed flag is set only for tails 0 with a hypothesised proportion other than
  // 0.5. Otherwise it is cleared, so a recalculation never keeps an earlier setting.
  if (p.GetTails() == 0 && proportion != 0.5) {
    p.flags |= P::kDoubleOneTailed;
  } else {
    p.flags &= static_cast<uint16_t>(~P::kDoubleOneTailed);
  }
  p.p = BinomialP(total, x, proportion, p.GetTails());
}

// ---- FisherExactTest ---------------------------------------------------------------------

FisherExactTest::FisherExactTest(ContingencyTable* given) : table(given) {}

// Counts given row by row as A, B, C, D. They are used only when no table is set.
FisherExactTest::FisherExactTest(double a, double b, double c, double d) : m_cells{a, b, c, d} {}

const Results::Field* const* FisherExactTest::GetFields() const {
  static FieldTable fields;
  return EstimateFields(this, fields);
}

Test::Info* FisherExactTest::GetInfo() const { return &theFisherExactTestinfo; }

void FisherExactTest::ExchangeParameters() {
  ExchangeContingency(&theRowFactorParameter, &theColumnFactorParameter, nullptr, false, table, nullptr, 2, 2, 2, 2,
                      &p, kStateVisible);
  ExchangeOption(&thePointEstimate3Parameter, &estimate.kind, kStateVisible);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void FisherExactTest::Calculate() {
  double a = m_cells[0], b = m_cells[1], c = m_cells[2], d = m_cells[3];
  double total = a + b + c + d;
  if (table != nullptr) {
    CopyN(n, table);
    // Get2x2 returns the grand total. Passing the arguments in the order a, c, b, d makes the
    // names here match the constructor's row-by-row layout.
    total = table->Get2x2(a, c, b, d);  // delivered in the order A, C, B, D
  } else {
    // Without a table, n is the sum of the given counts, truncated to an integer.
    n.n = static_cast<int32_t>(total);
  }
  const int32_t tails = p.GetTails();
  const double alpha = AlphaOfLevel(ci.level);
  // The estimate stays missing when the chosen kind would divide by zero or take the log of zero.
  estimate.value = theMissingValue;
  if (estimate.kind == PointEstimate::Difference && a + c != 0 && b + d != 0) {
    // p1 and p2 are column proportions. With a=8, c=2, b=3, d=7: p1 is 0.8, p2 is 0.3, the
    // difference is 0.5, and se is sqrt(0.021 + 0.016), about 0.192.
    const double p1 = a / (a + c);
    const double p2 = b / (b + d);
    estimate.value = p1 - p2;
    const double se = std::sqrt(p2 * (1 - p2) / (b + d) + p1 * (1 - p1) / (a + c));
    ci.method = kMethodNormal;
    Interval interval = NormalInterval(alpha, estimate.value, se, tails);
    // A one-sided interval for a difference of proportions is opened out to its bound, -1 or 1.
    if (tails == LowerTail) interval.lower = -1;
    if (tails == UpperTail) interval.upper = 1;
    ci.Set(interval);
  } else if ((estimate.kind == PointEstimate::OddsRatio || estimate.kind == PointEstimate::RelativeRisk) && a != 0 &&
             b != 0 && c != 0 && d != 0) {
    double se = 0;
    if (estimate.kind == PointEstimate::OddsRatio) {
      // With a=8, b=3, c=2, d=7 the odds ratio is 56/6, about 9.33. Its log-scale se is sqrt(1/8 +
      // 1/3 + 1/2 + 1/7), about 1.05. The relative risk from the same counts is 0.8/0.3, about
      // 2.67.
      estimate.value = a * d / (b * c);
      se = std::sqrt(1 / a + 1 / b + 1 / c + 1 / d);
    } else {
      estimate.value = (a / (a + c)) / (b / (b + d));
      se = std::sqrt(1 / a - 1 / (a + c) + 1 / b - 1 / (b + d));
    }
    ci.method = kMethodWoolf;
    // The interval is formed on the log scale and exponentiated. A one-sided interval is opened
    // out to 0 or to infinity.
    Interval interval = NormalInterval(alpha, std::log(estimate.value), se, tails);
    interval.lower = tails == LowerTail ? 0 : std::exp(interval.lower);
    interval.upper = tails == UpperTail ? kInfinity : std::exp(interval.upper);
    ci.Set(interval);
  }
  p.SetMethod(kMethodExact);
  // The flag is set for every two-sided Fisher test and cleared otherwise.
  if (tails == TwoSided) {
    p.flags |= P::kDoubleOneTailed;
  } else {
    p.flags &= static_cast<uint16_t>(~P::kDoubleOneTailed);
  }
  // The lower tail asks whether A is smaller than its margins lead one to expect, the side
  // the difference's interval takes with the same tails; two-sided is the same from any
  // cell. A's column total and row total are the population's successes and the sample.
  p.p = FisherExactP(a, total, a + c, a + b, tails);
}

// ---- McNemarTest -------------------------------------------------------------------------

const Results::Field* const* McNemarTest::GetFields() const {
  static FieldTable fields;
  return EstimateFields(this, fields);
}

Test::Info* McNemarTest::GetInfo() const { return &theMcNemarTestinfo; }

void McNemarTest::ExchangeParameters() {
  ExchangeContingency(&theRowFactorParameter, &theColumnFactorParameter, nullptr, true, table, nullptr, 2, 2, 2, 2,
                      &p, kStateVisible);
  ExchangeOption(&thePointEstimate2Parameter, &estimate.kind, kStateVisible);
  ExchangeConfidenceLevel(&theConfidenceParameter, &ci.level, false, kStateVisible);
}

void McNemarTest::Calculate() {
  CopyN(n, table);
  double a = 0, b = 0, c = 0, d = 0;
  const double total = table->Get2x2(a, c, b, d);  // delivered in the order A, C, B, D
  const int32_t tails = p.GetTails();
  // Only the discordant cells b and c bear on the test. The exact binomial interval is taken for
  // c's share of them.
  const double discordant = b + c;
  ci.method = kMethodExact;
  Interval limits{AlphaOfLevel(ci.level), theMissingValue, theMissingValue};
  // With no discordant pairs, the limits stay missing, and so does each interval built from them.
  if (discordant > 0) limits = BinomialProportionInterval(AlphaOfLevel(ci.level), discordant, c / discordant, tails);
  Interval interval = limits;
  if (estimate.kind == PointEstimate::OddsRatio) {
    // For example, b=4 and c=12 give an odds ratio of 3.
    estimate.value = b != 0 ? c / b : (c != 0 ? kInfinity : theMissingValue);
    // Each limit π of the proportion becomes the odds π/(1-π). For example, 0.75 becomes 3.
    interval.lower = tails == LowerTail ? 0 : limits.lower / (1 - limits.lower);
    interval.upper = tails == UpperTail ? kInfinity : limits.upper / (1 - limits.upper);
    if (discordant == 0) interval.lower = interval.upper = theMissingValue;
  } else {
    // Since c - b = (2π - 1)(b + c), a proportion limit L maps to (2L - 1) times discordant over
    // total. With b=4, c=12 and a total of 50, the estimate is 0.16, and π=0.75 maps back to the
    // same 0.16.
    estimate.value = (c - b) / total;
    interval.lower = tails == LowerTail ? -1 : (2 * limits.lower - 1) * discordant / total;
    interval.upper = tails == UpperTail ? 1 : (2 * limits.upper - 1) * discordant / total;
    if (discordant == 0) interval.lower = interval.upper = theMissingValue;
  }
  ci.Set(interval);
  p.SetMethod(kMethodExact);
  // With no discordant pairs the p value is 1.
  p.p = discordant > 0 ? BinomialP(discordant, c, 0.5, tails) : 1.0;
}

// ---- ChiSquareTest -----------------------------------------------------------------------

ChiSquareTest::ChiSquareTest(ContingencyTable* given) : table(given) {}

ChiSquareTest::ChiSquareTest(std::vector<double> cells, int32_t rows, int32_t columns)
    : m_cells(std::move(cells)), m_rows(rows), m_columns(columns) {}

const Results::Field* const* ChiSquareTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field x2Field(Field::Double(2100, this, x2, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
    static Field tableField(Field::ObjectMember(2228, this, &table, kRequestAll, 0x10));
  });
}

Test::Info* ChiSquareTest::GetInfo() const { return &theChiSquareTestinfo; }

void ChiSquareTest::ExchangeParameters() {
  ExchangeContingency(&theRowFactorParameter, &theColumnFactorParameter, nullptr, false, table, nullptr, 2, 0, 2, 0,
                      nullptr, kStateVisible);
}

void ChiSquareTest::Calculate() {
  // Cells row by row with their margins, from the table or as given.
  int32_t rows = m_rows;
  int32_t columns = m_columns;
  std::vector<double> cells = m_cells;
  if (table != nullptr) {
    CopyN(n, table);
    table->CountCells();
    rows = table->GetRowCount();
    columns = table->GetColumnCount();
    // The vector is resized to rows × columns and zeroed before the table's counts are copied in.
    cells.assign(static_cast<size_t>(rows) * columns, 0);
    // The table's cells run row by row (the column varies fastest).
    for (int32_t cell = 0; cell < rows * columns; ++cell) cells[size_t(cell)] = table->GetCount(cell);
  }
  std::vector<double> rowTotals(static_cast<size_t>(rows), 0), columnTotals(static_cast<size_t>(columns), 0);
  double total = 0;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const double x = cells[size_t(r) * columns + c];
      rowTotals[size_t(r)] += x;
      columnTotals[size_t(c)] += x;
      total += x;
    }
  // n comes from the counts only when there is no table; otherwise CopyN has already set it.
  if (table == nullptr) n.n = static_cast<int32_t>(total);
  if (rows == 2 && columns == 2) {
    const double a = cells[0], b = cells[1], c = cells[2], d = cells[3];
    // Yates's correction never takes |AD - BC| below 0: a table closer to independence
    // than half a count gives 0.
    const double corrected = std::max(0.0, std::fabs(a * d - b * c) - total / 2);
    // Shortcut form of Yates's corrected statistic. With a=10, b=5, c=5, d=10 and a total of 30:
    // |ad-bc| is 75, less 15 leaves 60, and 3600·30/15⁴ gives about 2.13.
    x2 = corrected * corrected * total / ((a + b) * (c + d) * (a + c) * (b + d));
    // The continuity flag is set or cleared on every calculation, so it always matches the current
    // table's shape.
    p.flags |= P::kContinuityCorrected;
  } else {
    x2 = 0;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c) {
        const double expected = rowTotals[size_t(r)] * columnTotals[size_t(c)] / total;
        const double difference = cells[size_t(r) * columns + c] - expected;
        x2 += difference * difference / expected;
      }
    p.flags &= static_cast<uint16_t>(~P::kContinuityCorrected);
  }
  // A zero row or column total makes a denominator or an expected count zero. The non-finite
  // result is reported as an error instead of a p value.
  if (!std::isfinite(x2)) CStdException::ThrowId(kMessageMarginZero);
  p.SetTails(P::kNoTails);
  p.SetMethod(kMethodNone);
  // The p value is the upper tail of chi-square with (rows-1)(columns-1) degrees of freedom.
  p.p = ChiSquareP(x2, (columns - 1.0) * (rows - 1.0), UpperTail);
}

// ---- CochranQTest ------------------------------------------------------------------------

const Results::Field* const* CochranQTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field tableField(Field::Nested(2224, this, table, kRequestAll, 0));
    static Field nField(Field::Nested(2017, this, n, kRequestAll, 0));
    static Field qField(Field::Double(2126, this, q, kRequestAll, 0));
    static Field pField(Field::Nested(2113, this, p, kRequestAll, 0));
  });
}

Test::Info* CochranQTest::GetInfo() const { return &theCochranQTestinfo; }

void CochranQTest::ExchangeParameters() {
  ExchangeDichotomousList(&theCategoricalListParameter, variables, 2, 0, 1, kStateVisible);
  Parameters* set = Parameters::Current();
  // The repeat-group check runs only in validate mode, and only once variables are set.
  if (set->IsMode(Parameters::ModeValidate) && variables != nullptr) CheckSameRepeatGroup(*variables);
}

void CochranQTest::Calculate() {
  const int32_t k = variables->GetSize();
  Variable* first = variables->GetAt(0);
  CRefPtrArray used;
  first->GetCategories()->GetUsed(&used);
  // The first variable's first used category is the one counted, and its second is the other.
  // Other variables are matched by label text, not by position.
  CStr counted = used.GetSize() > 0 ? static_cast<Category*>(used[0])->GetLabel() : CStr();
  CStr other = used.GetSize() > 1 ? static_cast<Category*>(used[1])->GetLabel() : CStr();
  // n is taken from the first variable.
  n.SetFromVariable(first, 0);
  table.SetSize(k);
  table.SetNames(*variables);
  table.caption0 = counted;
  table.caption1 = other;
  CDynArrayOf<double> totals;
  totals.SetSize(k);
  for (int32_t j = 0; j < k; ++j) totals[j] = 0;
  double s1 = 0, s2 = 0;
  {
    RowCursor cursor;
    RowCursor::ColumnList columns(&cursor, *variables, 0);
    // For each row, l counts the variables in the counted category. s1 sums l and s2 sums l², as
    // the denominator of Q needs.
    while (cursor.Next()) {
      double l = 0;
      for (int32_t j = 0; j < k; ++j) {
        Category* category = columns[j]->GetCategory();
        if (category != nullptr && category->GetLabel() == counted) {
          l += 1;
          totals[j] += 1;
        }
      }
      s1 += l;
      s2 += l * l;
    }
  }
  double t = 0;
  for (int32_t j = 0; j < k; ++j) {
    table.n[j] = n.n;
    table.counts0[j] = totals[j];
    // Every case not counted for a variable goes to the second column.
    table.counts1[j] = n.n - totals[j];
    t += totals[j];
  }
  double spread = 0;
  for (int32_t j = 0; j < k; ++j) spread += (totals[j] - t / k) * (totals[j] - t / k);
  // Q = k(k-1)Σ(Tj - mean)²/(kΣL - ΣL²). Take three variables over four rows (1,1,0), (1,1,0),
  // (1,0,0), (1,0,0). The totals are 4, 2 and 0, the spread is 8, s1 is 6 and s2 is 10, so Q =
  // 48/8 = 6.
  q = k * (k - 1.0) * spread / (k * s1 - s2);
  // Only the low byte of the flags is replaced; the bits above it are kept.
  p.flags = static_cast<uint16_t>((p.flags & ~0xFF) | 0x33);
  // The p value is the upper tail of chi-square with k-1 degrees of freedom; in the example above
  // that is 2.
  p.p = ChiSquareP(q, k - 1.0, UpperTail);
}
