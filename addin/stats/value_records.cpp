// Value records: P, N, CI, ARRAY_CI, VCI.
#include "stats/value_records.h"

#include <cmath>

#include "data/criteria.h"
#include "data/variable.h"
#include "numerics/numeric_utils.h"
#include "stats/confidence_alpha.h"
#include "stats/label_ids.h"

namespace {

// String ids. The tails label of a P value is loaded from kTailsTextBase plus its tails value.
enum : uint32_t {
  kCases = 28,
  kExcluded = 30,
  kDueToMissing = 2043,
  kDueToOutliers = 2047,
  kTailsTextBase = 2208,
  kNoteTiesCorrected = 2212,
  kNoteDoubleOneTailed = 2219,
  kNoteContinuity = 2220,
  kNoteExactTies = 2221,
};

// Appends part to a note under construction, with ", " when the note is not empty.
void AppendPart(CStr& note, const CStr& part) {
  // An empty part adds nothing, so a note never gets a stray ", ".
  if (part.IsEmpty()) return;
  if (!note.IsEmpty()) note += ", ";
  note += part;
}

}  // namespace

CStr MethodText(int32_t method) {
  // No method gives empty text. Any other method loads the string at kMethodTextBase plus the
  // method.
  if (method == kMethodNone) return CStr();
  return CStr::Load(static_cast<uint32_t>(kMethodTextBase + method));
}

// ---- P -----------------------------------------------------------------------------------

const Results::Field* const* P::GetFields() const {
  // The table and its field are function-local statics, so they are built on the first call only.
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(),
                         [this] { static Field value(Field::Double(kLabelP, this, p, kRequestAll, 0x1C1)); });
}

void P::FieldLabel(CStr& out, const Field& /*field*/, const CStr& label) {
  // Without tails the label stays plain. Otherwise the tails text is put in front, for example
  // tails 1 loads string 2209 before the label.
  if (GetTails() == kNoTails) {
    out = label;
    return;
  }
  out = CStr::Load(kTailsTextBase + static_cast<uint32_t>(GetTails())) + " " + label;
}

void P::FieldNote(CStr& out, const Field& /*field*/) {
  CStr note;
  // For an exact method with ties, the ties note replaces the method text, with the percentage
  // rounded half up (12.5 becomes 13).
  if (GetMethod() == kMethodExact && tiesPercent != 0) {
    AppendPart(note, CStr::FormatMessage(kNoteExactTies, "%ld", static_cast<long>(RoundHalfUp(tiesPercent))));
  } else {
    AppendPart(note, MethodText(GetMethod()));
  }
  if (flags & kDoubleOneTailed) AppendPart(note, CStr::Load(kNoteDoubleOneTailed));
  if (flags & kContinuityCorrected) AppendPart(note, CStr::Load(kNoteContinuity));
  if (flags & kTiesCorrected) AppendPart(note, CStr::Load(kNoteTiesCorrected));
  // The parts are joined with ", " inside one pair of parentheses. When there are no parts, the
  // note is empty, with no "()".
  out = note.IsEmpty() ? CStr() : "(" + note + ")";
}

// ---- N -----------------------------------------------------------------------------------

const Results::Field* const* N::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(),
                         [this] { static Field count(Field::Long(kLabelN, this, n, kRequestAll, 0x180)); });
}

void N::FieldNote(CStr& out, const Field& /*field*/) {
  out.Empty();
  // Without exclusions there is no note at all.
  if (excludedMissing == 0 && excludedOutliers == 0) return;
  // A unit id of 0 falls back to the "cases" string.
  CStr unit = CStr::Load(unitId != 0 ? static_cast<uint32_t>(unitId) : kCases);
  CStr note = "(" + unit + " " + CStr::Load(kExcluded) + ": ";
  if (excludedMissing != 0) {
    note += CStr::Format("%ld ", static_cast<long>(excludedMissing));
    note += CStr::Load(kDueToMissing);
    // The separator is written only when both counts are shown.
    if (excludedOutliers != 0) note += ", ";
  }
  if (excludedOutliers != 0) {
    note += CStr::Format("%ld ", static_cast<long>(excludedOutliers));
    note += CStr::Load(kDueToOutliers);
  }
  out = note + ")";
}

int32_t N::SetFromVariable(Variable* variable, int32_t unit) {
  // The variable is refreshed before its count and criteria are read. Without criteria, the
  // missing count is 0.
  variable->Refresh();
  n = variable->GetCount();
  Criteria* criteria = variable->GetCriteria();
  excludedMissing = criteria != nullptr ? criteria->GetMissingCount() : 0;
  unitId = unit;
  return unit;
}

int32_t N::SetFromGroups(Variable* data, int32_t used, int32_t unit) {
  excludedMissing = 0;
  if (data != nullptr) {
    SetFromVariable(data, unit);
    // Rows dropped by the group split are counted as missing. For example, a count of 40 with 2
    // missing and 35 used gives 40 + 2 − 35 = 7 excluded, then n becomes 35.
    excludedMissing = n + excludedMissing - used;
  }
  n = used;
  unitId = unit;
  return unit;
}

// ---- ConfidenceLevel and CI --------------------------------------------------------------

CStr ConfidenceLevel::LevelLabel(const CStr& label) const {
  double whole = 0;
  // A whole level prints without decimals (95 gives "95% CI"). Otherwise one decimal is printed
  // (97.5 gives "97.5% CI").
  double fraction = std::modf(static_cast<double>(level), &whole);
  CStr levelText = std::fabs(fraction) < 1e-14 ? CStr::Format("%g", static_cast<double>(level))
                                               : CStr::Format("%.1f", static_cast<double>(level));
  return CStr::Format("%s%% %s", levelText.c_str(), label.c_str());
}

const Results::Field* const* CI::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(), [this] {
    static Field interval(Field::Double(kLabelCI, this, limits, kRequestAll, 0x3C5));
  });
}

void CI::FieldLabel(CStr& out, const Field& /*field*/, const CStr& label) {
  // A NaN level marks an interval that was not computed, labelled "No CI".
  out = std::isnan(level) ? "No " + label : LevelLabel(label);
}

void CI::FieldNote(CStr& out, const Field& /*field*/) {
  out = method != kMethodNone ? "(" + MethodText(method) + ")" : CStr();
}

void CI::Set(double alpha, double lowerLimit, double upperLimit) {
  level = LevelOfAlpha(alpha);
  limits[0] = lowerLimit;
  limits[1] = upperLimit;
}

namespace {

double ValueAtPosition(Variable* variable, int32_t rows, double position) {
  if (IsMissing(position)) return position;  // missing and infinite limits stay
  // A fractional position is truncated to its row (3.7 reads row 3). A row outside 0 to rows−1
  // gives a missing value.
  const double row = std::trunc(position);
  if (row < 0 || row >= rows) return theMissingValue;
  double value = theMissingValue;
  // The value counts only if exactly one value was copied; otherwise the result is missing.
  if (variable->CopyValues(&value, static_cast<int32_t>(row), 1) != 1) return theMissingValue;
  return value;
}

}  // namespace

void CI::PositionsToValues(Variable* variable, Interval& interval) {
  CRefPtr<Variable> held(variable);
  variable->Refresh();
  const int32_t rows = variable->GetCount();
  interval.lower = ValueAtPosition(variable, rows, interval.lower);
  interval.upper = ValueAtPosition(variable, rows, interval.upper);
}

void CI::PositionsToValues(Variable* variable) {
  // Both limits are treated as row positions of the variable and written back as the values found
  // at those rows.
  Interval interval{0, limits[0], limits[1]};
  PositionsToValues(variable, interval);
  limits[0] = interval.lower;
  limits[1] = interval.upper;
}

// ---- ARRAY_CI and VCI --------------------------------------------------------------------

const Results::Field* const* ARRAY_CI::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(), [this] {
    // The lower and upper arrays are reported as two separate fields.
    static Field lowerField(Field::DoubleArray(kLabelLower, this, &lower, kRequestAll, 0x47));
    static Field upperField(Field::DoubleArray(kLabelUpper, this, &upper, kRequestAll, 0x06));
  });
}

void ARRAY_CI::FieldLabel(CStr& out, const Field& /*field*/, const CStr& label) { out = LevelLabel(label); }

const Results::Field* const* VCI::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(), [this] {
    static Field valueField(Field::Double(kLabelValue, this, value, kRequestAll, 0x109));
    // The CI's fields are nested under the value as one field.
    static Field interval(Field::Nested(kLabelCI, this, ci, kRequestAll, 0));
  });
}
