// The descriptives of variables: their values read through row cursors, the kinds by
// variable type, the categorical counts and the paired statistics.
#include <cmath>
#include <memory>

#include "data/categories.h"
#include "data/criteria.h"
#include "data/rowcursor.h"
#include "data/variable.h"
#include "numerics/numeric_utils.h"
#include "stats/descriptives.h"

namespace {

// The by-reference and array flags are masked off before the comparison. A continuous variable
// given by reference or as an array therefore still counts as continuous; any other extra bit
// makes the type fail the test.
bool IsContinuousType(int32_t type) { return (type & ~(TypeByRef | TypeArray)) == TypeContinuous; }

}  // namespace

// ---- VariableValues ----------------------------------------------------------------------

struct VariableValues::Pass {
  // One reading pass. It holds a reference to the variable made for the pass, so the cursor
  // reading that variable stays valid for as long as the pass exists.
  explicit Pass(Variable* v) : variable(v), cursor(v, DataMap::AccessRead) {}
  CRefPtr<Variable> variable;
  VariableCursor cursor;
};

// When sorted, the criteria gain an ascending sort on the source itself, so every pass reads
// values in increasing order. Otherwise the variable's own criteria are kept. No pass is open
// until Rewind is called.
VariableValues::VariableValues(Variable* variable, bool sorted) : m_source(variable->GetSource()) {
  if (sorted) {
    CRefPtr<CriteriaSortBy> keys = new CriteriaSortBy();
    keys->Add(m_source, CriteriaSortBy::Ascending);
    m_criteria = Criteria::WithSortBy(variable->GetCriteria(), keys);
  } else {
    m_criteria = variable->GetCriteria();
  }
}

VariableValues::~VariableValues() { delete m_pass; }

CRefPtr<Variable> VariableValues::MakeVariable() const { return Variable::Create(m_source, m_criteria); }

// Every Rewind drops any open pass and opens a new one over a freshly made variable. Next answers
// false until Rewind has been called.
void VariableValues::Rewind() {
  delete m_pass;
  m_pass = nullptr;
  CRefPtr<Variable> variable = MakeVariable();
  m_pass = new Pass(variable);
}

bool VariableValues::Next(double& value) {
  if (m_pass == nullptr) return false;
  // At the end of the pass the pass is freed. Further calls to Next answer false until the next
  // Rewind.
  if (!m_pass->cursor.Next()) {
    // The pass is over: the variable made for it goes.
    delete m_pass;
    m_pass = nullptr;
    return false;
  }
  // A row of a non-continuous variable still counts as a row but yields theMissingValue. This lets
  // DescriptivesCategorical::Calculate count rows of any type.
  value = IsContinuousType(m_pass->variable->GetType()) ? m_pass->cursor.GetDouble() : theMissingValue;
  return true;
}

// Null before Rewind and once the pass has ended, since both leave no pass.
Category* VariableValues::GetCategory() const {
  return m_pass != nullptr ? m_pass->cursor.GetColumn().GetCategory() : nullptr;
}

void VariableValues::CopyValues(int32_t row, int32_t count, double* out) {
  // The output is filled with missing values first. A negative row, a zero count or a
  // non-continuous type therefore leaves count missing values in out.
  for (int32_t i = 0; i < count; ++i) out[i] = theMissingValue;
  if (row < 0 || count <= 0) return;
  CRefPtr<Variable> variable = MakeVariable();
  if (!IsContinuousType(variable->GetType())) return;
  variable->CopyValues(out, row, count);
}

bool VariableValues::SameRows(const DescriptiveValues& other) const {
  const VariableValues* that = dynamic_cast<const VariableValues*>(&other);
  // True only for another VariableValues over the same source whose criteria select the same rows;
  // any other kind of DescriptiveValues compares false.
  return that != nullptr && that->m_source == m_source && Criteria::SameRows(m_criteria, that->m_criteria);
}

// ---- kinds by type -----------------------------------------------------------------------

bool DescriptivesGeneral::AcceptsType(int32_t type) const {
  // Accepts the types that both Descriptives (continuous) and DescriptivesCategorical
  // (categorical) reject.
  return !IsContinuousType(type) && !CValueType::IsCategorical(type);
}

bool Descriptives::AcceptsType(int32_t type) const { return IsContinuousType(type); }

bool DescriptivesCategorical::AcceptsType(int32_t type) const { return CValueType::IsCategorical(type); }

DescriptivesGeneral* DescriptivesFor(Variable* variable, int32_t mask) {
  // The descriptives cached on the variable are kept while they accept its current type; otherwise
  // a new kind is chosen by type. Only continuous variables are read sorted. The new object is
  // handed to CShared::Intern, and the pointer Intern returns is what gets cached. Update(mask)
  // runs on every call, cached or not.
  DescriptivesGeneral* cached = dynamic_cast<DescriptivesGeneral*>(variable->GetDescriptives());
  const int32_t type = variable->GetType();
  if (cached == nullptr || !cached->AcceptsType(type)) {
    DescriptivesGeneral* made = nullptr;
    if (IsContinuousType(type)) {
      made = new Descriptives(new VariableValues(variable, true));
    } else if (CValueType::IsCategorical(type)) {
      made = new DescriptivesCategorical(new VariableValues(variable, false));
    } else {
      made = new DescriptivesGeneral(new VariableValues(variable, false));
    }
    CRefPtr<DescriptivesGeneral> held(CShared::Intern(made));
    variable->SetDescriptives(held);
    cached = held;
  }
  cached->Update(mask);
  return cached;
}

Descriptives* ContinuousDescriptivesFor(Variable* variable, int32_t mask) {
  // Non-continuous variables give null. For continuous ones the cast relies on the kind cached for
  // a continuous type being Descriptives.
  if (!IsContinuousType(variable->GetType())) return nullptr;
  return static_cast<Descriptives*>(DescriptivesFor(variable, mask));
}

// ---- DescriptivesCategorical -------------------------------------------------------------

DescriptivesCategorical::DescriptivesCategorical(VariableValues* values) : DescriptivesGeneral(values) {}

DescriptivesCategorical::~DescriptivesCategorical() = default;

void DescriptivesCategorical::Calculate() {
  // If the request has none of the bits in this mask, the request is cleared and the counts from
  // the last calculation stay as they were.
  if ((m_requested & 0x3081) == 0) {
    m_requested = 0;
    return;
  }
  VariableValues* values = static_cast<VariableValues*>(m_values.Get());
  Categories* categories = values->GetSource()->GetCategories();
  const int32_t codes = categories != nullptr ? categories->GetCodeCount() : 0;
  // Shrinking to 0 first means no count from an earlier pass survives into the new size. There is
  // always at least one slot, so counts[0] below can be read.
  counts.SetSizeZeroed(0);
  counts.SetSizeZeroed(codes > 0 ? codes : 1);
  int32_t counted = 0;
  double ignored = 0;
  values->Rewind();
  while (values->Next(ignored)) {
    ++counted;
    Category* category = values->GetCategory();
    // A row without a category counts under code 0. A code outside the table is read as a row but
    // not counted.
    const int32_t code = category != nullptr ? category->GetCode() : 0;
    if (code >= 0 && code < counts.GetSize()) ++counts[code];
  }
  modal = nullptr;
  // A count equal to the current largest clears the mode, and a later larger count sets it again.
  // Counts {3,5,5} give no mode, while {5,5,7} give code 2. Code 0 takes part like any other code.
  int32_t largest = -1;
  for (int32_t code = 0; code < counts.GetSize(); ++code) {
    if (counts[code] == largest) {
      modal = nullptr;
    } else if (counts[code] > largest) {
      largest = counts[code];
      modal = categories != nullptr ? categories->GetByCode(code) : nullptr;
    }
  }
  // Code 0 is treated as missing, and n is every other counted row. For example, 10 rows with
  // counts[0] = 2 give missing 2 and n 8.
  rows = counted;
  missing = counts[0];
  n = rows - counts[0];
  MarkComputed(kDescCounts);
  m_requested = 0;
}

// ---- CoDescriptives ----------------------------------------------------------------------

CoDescriptives::CoDescriptives(Variable* a, Variable* b) : first(a), second(b) {}

CoDescriptives::~CoDescriptives() = default;

// A pair is the same pair only over the same columns: rows alone do not make two pairs
// of different variables equal.
bool CoDescriptives::IsEqual(const CShared& other) const {
  // Assumes the other object is a CoDescriptives. The order within the pair does not matter, so
  // (a, b) equals (b, a).
  const CoDescriptives& that = static_cast<const CoDescriptives&>(other);
  auto same = [](const Variable* x, const Variable* y) {
    return x->GetSource() == y->GetSource() && Criteria::SameRows(x->GetCriteria(), y->GetCriteria());
  };
  return (same(first, that.first) && same(second, that.second)) ||
         (same(first, that.second) && same(second, that.first));
}

void CoDescriptives::Calculate() {
  // With nothing requested, the earlier results stay.
  if (m_requested == 0) return;
  firstDescriptives = ContinuousDescriptivesFor(first, kDescMean | kDescSD);
  secondDescriptives = ContinuousDescriptivesFor(second, kDescMean | kDescSD);
  // If either column is not continuous, no pair statistics are computed and the request is
  // cleared.
  if (!firstDescriptives || !secondDescriptives) {
    m_requested = 0;
    return;
  }
  // The cross products on the scales of the two columns' central sums, so that r comes from
  // sums that neither overflow nor underflow whatever the unit; the sums in the data's units
  // are given where a double holds them.
  const Descriptives& dx = *firstDescriptives;
  const Descriptives& dy = *secondDescriptives;
  // Each scale is 2^-exponent. With a spread exponent of 10, values and mean are both multiplied
  // by 1/1024, so every deviation is scaled by the same factor.
  const double scaleX = std::ldexp(1.0, -dx.SpreadExponent());
  const double scaleY = std::ldexp(1.0, -dy.SpreadExponent());
  const double meanX = dx.mean * scaleX;
  const double meanY = dy.mean * scaleY;
  double sum = 0;
  {
    // A single cursor drives both columns, so each step reads x and y from the same row.
    RowCursor cursor;
    RowCursor::Column x(&cursor, first, DataMap::AccessRead);
    RowCursor::Column y(&cursor, second, DataMap::AccessRead);
    while (cursor.Next()) sum += (y.GetDouble() * scaleY - meanY) * (x.GetDouble() * scaleX - meanX);
  }
  // n comes from the first column's descriptives.
  n = dx.n;
  // The scales multiply, so their exponents add. Exponents 10 and 3 leave the sum scaled by 2^-13,
  // which FromScaled is given as 13.
  const int32_t exponent = dx.SpreadExponent() + dy.SpreadExponent();
  sumCrossProducts = FromScaled(sum, exponent);
  // The covariance divides the cross products by n.
  covariance = FromScaled(sum / n, exponent);
  r = sum / std::sqrt(dy.ScaledSumDeviations2() * dx.ScaledSumDeviations2());
  r2 = r * r;
  m_requested = 0;
}

CRefPtr<CoDescriptives> CoDescriptivesFor(Variable* a, Variable* b, int32_t mask) {
  // A new pair is interned on every call. Through IsEqual, Intern compares pairs over the same
  // columns in either order as equal. The pointer Intern returns is the one updated and returned.
  CRefPtr<CoDescriptives> held(CShared::Intern(new CoDescriptives(a, b)));
  held->Update(mask);
  return held;
}
