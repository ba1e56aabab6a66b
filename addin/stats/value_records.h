// Value records: the p-value P, the count N, the confidence intervals CI and ARRAY_CI,
// and VCI, a value with its interval. Each labels and annotates itself ("2-tailed p",
// "95% CI", "(normal approximation, corrected for ties)") and has its own field table;
// tests embed them as members and show them through nested fields.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "stats/results.h"

class Variable;

// How a p-value or an interval was obtained; the text is string 2212 + code.
enum : int32_t {
  kMethodNone = 0,
  kMethodExact = 1,
  kMethodNormal = 2,
  kMethodChiSquare = 3,
  kMethodT = 4,
  kMethodWelch = 5,
  kMethodWoolf = 6,
};
constexpr int32_t kMethodTextBase = 2212;

// The method's text; empty for kMethodNone.
CStr MethodText(int32_t method);

class P : public Results {
 public:
  // Flag bits.
  enum : uint16_t {
    kMethodMask = 0x000F,
    kTailsMask = 0x00F0,
    kTiesCorrected = 0x0100,
    kDoubleOneTailed = 0x0200,
    kContinuityCorrected = 0x0400,
  };
  static constexpr int32_t kNoTails = 3;

  P() = default;

  const Field* const* GetFields() const override;
  // "<tails text> <label>", or the label alone with tails 3.
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  // "(method, double 1-tailed p, corrected for continuity, corrected for ties)", the
  // parts that apply; empty when none does.
  void FieldNote(CStr& out, const Field& field) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(P)); }

  int32_t GetMethod() const { return flags & kMethodMask; }
  void SetMethod(int32_t method) { flags = static_cast<uint16_t>((flags & ~kMethodMask) | (method & kMethodMask)); }
  // 0 two-sided, 1 and 2 one-sided, 3 no tails shown.
  int32_t GetTails() const { return (flags & kTailsMask) >> 4; }
  void SetTails(int32_t tails) { flags = static_cast<uint16_t>((flags & ~kTailsMask) | ((tails & 0xF) << 4)); }

  uint16_t flags = 0;
  float tiesPercent = 0;
  double p = theMissingValue;
};

class N : public Results {
 public:
  N() = default;

  const Field* const* GetFields() const override;
  // "(cases excluded: 3 due to missing values, 1 due to outliers)"; empty when nothing
  // was excluded.
  void FieldNote(CStr& out, const Field& field) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(N)); }

  // n = the variable's values under its criteria, the rows its criteria excluded for
  // missing values, and the unit; the outlier count stays. Answers the unit.
  int32_t SetFromVariable(Variable* variable, int32_t unit);
  // For a test of groups: n = the values its groups used, and every other row of the data
  // variable (its groups together) excluded for a missing value, so that a row without a
  // value or without a group is counted once. Without a data variable, n = used alone.
  // Answers the unit.
  int32_t SetFromGroups(Variable* data, int32_t used, int32_t unit);

  int32_t n = 0;
  int32_t excludedMissing = 0;
  int32_t excludedOutliers = 0;
  int32_t unitId = 0;  // the note's noun; 0 is string 28 "cases"
};

// Base of the interval records: the level in percent; missing when no interval is wanted.
class ConfidenceLevel {
 public:
  float level = 95.0f;

  // "95% label", "97.5% label": %g for a whole level, else one decimal.
  CStr LevelLabel(const CStr& label) const;
};

class CI : public Results, public ConfidenceLevel {
 public:
  CI() = default;

  const Field* const* GetFields() const override;
  // LevelLabel, or "No " and the label when the level is missing.
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  // "(method)" for a method other than 0.
  void FieldNote(CStr& out, const Field& field) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(CI)); }

  // level = (1 - alpha) x 100 and the two limits; the method stays.
  void Set(double alpha, double lower, double upper);
  void Set(const Interval& interval) { Set(interval.alpha, interval.lower, interval.upper); }

  // Limits computed as positions among the variable's values (under its own criteria)
  // become the values there: a finite limit is truncated to a row; a row outside the
  // values gives the missing value; infinite and missing limits stay.
  static void PositionsToValues(Variable* variable, Interval& interval);
  void PositionsToValues(Variable* variable);

  double& Lower() { return limits[0]; }
  double& Upper() { return limits[1]; }
  double Lower() const { return limits[0]; }
  double Upper() const { return limits[1]; }

  double limits[2] = {theMissingValue, theMissingValue};  // lower, upper: one field of two values
  int32_t method = kMethodNone;
};

class ARRAY_CI : public Results, public ConfidenceLevel {
 public:
  ARRAY_CI() = default;
  ARRAY_CI(const ARRAY_CI&) = default;
  ARRAY_CI& operator=(const ARRAY_CI&) = default;

  const Field* const* GetFields() const override;
  // LevelLabel (no "No " form).
  void FieldLabel(CStr& out, const Field& field, const CStr& label) override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(ARRAY_CI)); }

  void SetSize(int32_t n) {
    lower.SetSize(n);
    upper.SetSize(n);
  }
  // Interval i's two limits; storing through the pair sets both.
  std::pair<double&, double&> At(int32_t i) { return {lower[i], upper[i]}; }

  CDynArrayOf<double> lower;
  CDynArrayOf<double> upper;
};

class VCI : public Results {
 public:
  VCI() = default;

  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(VCI)); }

  double value = theMissingValue;
  CI ci;
};
