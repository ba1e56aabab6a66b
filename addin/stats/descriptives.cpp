// The descriptives family.
#include "stats/descriptives.h"

#include <cmath>

#include "numerics/normality.h"
#include "numerics/numeric_utils.h"
#include "stats/label_ids.h"

// ---- DescriptivesGeneral -----------------------------------------------------------------

DescriptivesGeneral::DescriptivesGeneral(DescriptiveValues* values) : m_values(values) { m_requested = kDescCounts; }

DescriptivesGeneral::~DescriptivesGeneral() = default;

bool DescriptivesGeneral::IsEqual(const CShared& other) const {
  const DescriptivesGeneral& that = static_cast<const DescriptivesGeneral&>(other);
  if (m_values.Get() == nullptr || that.m_values.Get() == nullptr) return false;
  return m_values->SameRows(*that.m_values);
}

void DescriptivesGeneral::Calculate() {
  if (m_requested == 0) return;
  int32_t counted = 0;
  double value = 0;
  m_values->Rewind();
  while (m_values->Next(value)) ++counted;
  rows = n = counted;
  missing = theMissingValue;
  m_requested = 0;
}

// ---- Descriptives::Moment ----------------------------------------------------------------

const Results::Field* const* Descriptives::Moment::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(), [this] {
    static Field valueField(Field::Double(kLabelValue, this, value, kRequestAll, 0x10A | kStyleUnitless));
    static Field coefficientField(
        Field::Double(kLabelCoefficient, this, coefficient, kRequestAll, 0x0A | kStyleUnitless));
    static Field pField(Field::Double(kLabelP, this, p, kRequestAll, 0));
  });
}

// ---- Descriptives ------------------------------------------------------------------------

Descriptives::Descriptives(DescriptiveValues* values) : DescriptivesGeneral(values) {}

void Descriptives::Setup() {
  // What a group needs is requested as Request does it, so a group computed before an
  // interruption is not computed again.
  if (m_requested & kDescGeometric) {
    m_logSum = 0;
    Request(kDescCounts);
  }
  if (m_requested & kDescHarmonic) {
    m_reciprocalSum = 0;
    Request(kDescCounts);
  }
  if (m_requested & kDescMode) mode = theMissingValue;
  if (m_requested & kDescSpread) {
    m_scaledAbsDeviations = m_scaledDeviations2 = m_scaledDeviations3 = m_scaledDeviations4 = 0;
    Request(0x3F3B);
  }
  if (m_requested & kDescSums) {
    m_sumExponent = 0;
    StartSums();
    Request(0x3803);
  }
  if (m_requested & kDescCounts) {
    rows = n = 0;
    missing = 0;
  }
}

void Descriptives::StartSums() {
  m_sum = m_sumSquares = CompensatedSum();
  m_largest = 0;
  m_firstValue = theMissingValue;
  m_allEqual = true;
}

void Descriptives::Pass() {
  ++m_passes;
  const uint32_t requested = m_requested;
  // Scaling by a power of two is exact: a scaled sum is the sum scaled.
  const double sumScale = std::ldexp(1.0, -m_sumExponent);
  const double spreadScale = std::ldexp(1.0, -m_spreadExponent);
  const double scaledMean = mean * spreadScale;
  int32_t counted = 0;
  double missingCounted = 0;
  double previous = 0;
  int32_t run = 0;
  int32_t longestRun = 0;
  double modeFound = theMissingValue;
  double value = 0;

  m_values->Rewind();
  while (m_values->Next(value)) {
    ++counted;
    if (IsMissing(value)) {
      if (requested & kDescCounts) missingCounted += 1;
      continue;
    }
    if (requested & kDescSums) {
      const double scaled = value * sumScale;
      m_sum.Add(scaled);
      m_sumSquares.Add(scaled * scaled);
      m_largest = std::fmax(m_largest, std::fabs(value));
      if (IsMissing(m_firstValue)) m_firstValue = value;
      if (value != m_firstValue) m_allEqual = false;
    } else if (requested & kDescSpread) {
      const double d = value * spreadScale - scaledMean;
      const double d2 = d * d;
      m_scaledAbsDeviations += std::fabs(d);
      m_scaledDeviations2 += d2;
      m_scaledDeviations3 += d2 * d;
      m_scaledDeviations4 += d2 * d2;
    }
    if (requested & kDescGeometric) m_logSum = value > 0 ? m_logSum + std::log(value) : theMissingValue;
    if (requested & kDescHarmonic) m_reciprocalSum = value > 0 ? m_reciprocalSum + 1 / value : theMissingValue;
    if (requested & kDescMode) {
      run = (run > 0 && value == previous) ? run + 1 : 1;
      previous = value;
      if (run == longestRun) {
        modeFound = theMissingValue;  // a tie
      } else if (run > longestRun) {
        modeFound = value;
        longestRun = run;
      }
    }
  }

  // Each group requested is finished and marked computed, in this order.
  if (requested & kDescMode) {
    mode = modeFound;
    MarkComputed(kDescMode);
  }
  if (requested & kDescCounts) {
    rows = counted;
    missing = missingCounted;
    n = rows - static_cast<int32_t>(missing);
    MarkComputed(kDescCounts);
  }
  if (requested & kDescGeometric) {
    geometricMean = (!IsMissing(m_logSum) && n > 1) ? std::exp(m_logSum / n) : theMissingValue;
    MarkComputed(kDescGeometric);
  }
  if (requested & kDescHarmonic) {
    harmonicMean = (!IsMissing(m_reciprocalSum) && n >= 2) ? 1 / (m_reciprocalSum / n) : theMissingValue;
    MarkComputed(kDescHarmonic);
  }
  if (requested & kDescSums) {
    // Sums of values beyond 2^480 could overflow, squares below 2^-480 underflow: such values
    // are summed again on the scale of the largest (the sums of every other column as they
    // are, so that nothing is rounded by the scaling).
    const int32_t exponent = ScaleExponentAbove(m_largest);
    if (m_sumExponent == 0 && (exponent > 480 || exponent < -480)) {
      m_sumExponent = exponent;
      StartSums();
      return;  // the sums stay requested: the next pass forms them
    }
    // The mean of the compensated sum, rounded once, is the values' mean to its last bit,
    // where a running sum of values with many equal leading digits loses the last ones.
    mean = n > 1 ? FromScaled(m_sum.Mean(n), m_sumExponent) : theMissingValue;
    // Equal values have exactly their value as mean, so that nothing spreads around it.
    if (n > 1 && m_allEqual) mean = m_firstValue;
    // What the scaled sums cannot give in a double (sums beyond the largest, squares below
    // the smallest) is missing.
    sum = RoundSignificant(FromScaled(m_sum.Total(), m_sumExponent), 14);
    sumSquares = RoundSignificant(FromScaled(m_sumSquares.Total(), 2 * m_sumExponent), 14);
    rootMeanSquare = n > 1 ? FromScaled(std::sqrt(m_sumSquares.Total() / n), m_sumExponent) : theMissingValue;
    m_spreadExponent = ScaleExponentAbove(m_largest);
    MarkComputed(kDescSums);
  } else if (requested & kDescSpread) {
    FinishSpread();
    MarkComputed(kDescSpread);
  }
}

void Descriptives::FinishSpread() {
  // The figures of the scaled sums: those free of the unit (the moments) straight from them,
  // the others scaled back, missing where a double cannot hold them.
  const int32_t e = m_spreadExponent;
  sumAbsDeviations = FromScaled(m_scaledAbsDeviations, e);
  sumDeviations2 = FromScaled(m_scaledDeviations2, 2 * e);
  sumDeviations3 = FromScaled(m_scaledDeviations3, 3 * e);
  sumDeviations4 = FromScaled(m_scaledDeviations4, 4 * e);
  if (n < 2) {
    se = sd = variance = cv = populationSD = populationVariance = meanAbsDeviation = theMissingValue;
    return;
  }
  const double count = n;
  const double scaledPopulationVariance = m_scaledDeviations2 / count;
  const double scaledPopulationSD = std::sqrt(scaledPopulationVariance);
  const double scaledVariance = m_scaledDeviations2 / (count - 1);
  const double scaledSD = std::sqrt(scaledVariance);
  populationVariance = FromScaled(scaledPopulationVariance, 2 * e);
  populationSD = FromScaled(scaledPopulationSD, e);
  meanAbsDeviation = FromScaled(m_scaledAbsDeviations / count, e);
  variance = FromScaled(scaledVariance, 2 * e);
  sd = FromScaled(scaledSD, e);
  se = FromScaled(std::sqrt(scaledVariance / count), e);
  cv = FiniteOrMissing(sd / mean);  // no ratio to a mean of zero

  if (!IsMissing(scaledPopulationSD) && scaledPopulationSD > 0) {
    skewness.coefficient = (m_scaledDeviations3 / count) / std::pow(scaledPopulationSD, 3);
    skewness.p = SkewnessP(skewness.coefficient, count, TwoSided);
    kurtosis.coefficient = (m_scaledDeviations4 / count) / std::pow(scaledPopulationSD, 4);
    kurtosis.p = KurtosisP(kurtosis.coefficient, count, TwoSided);
  } else {
    skewness.coefficient = skewness.p = theMissingValue;
    kurtosis.coefficient = kurtosis.p = theMissingValue;
  }
  skewness.value = kurtosis.value = theMissingValue;
  if (!IsMissing(scaledSD) && scaledSD > 0) {
    if (n > 3) skewness.value = count / ((count - 1) * (count - 2)) * m_scaledDeviations3 / std::pow(scaledSD, 3);
    if (n >= 5) {
      kurtosis.value = m_scaledDeviations4 / std::pow(scaledSD, 4) * count * (count + 1) /
                           ((count - 1) * (count - 2) * (count - 3)) -
                       3 * (count - 1) * (count - 1) / ((count - 2) * (count - 3));
    }
  }
}

void Descriptives::Calculate() {
  Setup();
  // Only the pass groups are finished by a pass: a request for every bit ("all results")
  // leaves bits that no pass clears, so the loop asks for those groups alone.
  while (m_requested & kDescPassGroups) Pass();
  if (m_requested & kDescOrder) {
    MarkComputed(kDescOrder);
    minimum = Percentile(0, 0, 0);
    median = Percentile(50, 0, 0);
    maximum = Percentile(100, 0, 0);
    range = maximum - minimum;
    triMean = (Percentile(25, 0, 0) + 2 * median + Percentile(75, 0, 0)) / 4;
  }
  m_requested = 0;
}

double Descriptives::ValueAt(int32_t row) {
  double value = theMissingValue;
  m_values->CopyValues(row, 1, &value);
  return value;
}

double Descriptives::Percentile(double percent, int32_t method, int32_t offset) {
  Update(0x1001);
  if (n <= 1) return theMissingValue;
  if (method == 1) {
    Update(kDescMean | kDescSD);
    return NormalQuantile(percent / 100, mean, sd, LowerTail);
  }
  int32_t position = 0;
  double weight = 0;
  const double count = n;
  if (percent == 0) {
    position = 1;
  } else if (percent == 100) {
    position = n;
  } else {
    // Quartiles as R's quantile type 7: h = (n - 1) p + 1, which puts Q1 and Q3 at
    // mirrored positions with mirrored weights. Other percents as type 6: h = p (n + 1).
    double h = 0;
    if (percent == 25) {
      h = (count + 3) / 4;
    } else if (percent == 75) {
      h = (3 * count + 1) / 4;
    } else {
      h = percent / 100 * (count + 1);
    }
    const double whole = std::floor(h);
    position = static_cast<int32_t>(whole);
    weight = h - whole;
  }
  if (position < 1 || position + (weight > 0 ? 1 : 0) > n) return theMissingValue;
  const int32_t row = static_cast<int32_t>(missing) + offset + position - 1;
  if (weight == 0) return ValueAt(row);
  double pair[2] = {theMissingValue, theMissingValue};
  m_values->CopyValues(row, 2, pair);
  return (1 - weight) * pair[0] + weight * pair[1];
}

Interval Descriptives::PercentileInterval(double percent, float level, int32_t method) {
  const double p = percent / 100;
  const double alpha = AlphaOfLevel(level);
  Interval interval{alpha, theMissingValue, theMissingValue};
  if (method == 0) {
    interval = OrderStatisticInterval(alpha, n, p, TwoSided);
    const int32_t skipped = static_cast<int32_t>(missing);
    if (std::isfinite(interval.lower)) interval.lower = ValueAt(skipped + static_cast<int32_t>(interval.lower));
    if (std::isfinite(interval.upper)) interval.upper = ValueAt(skipped + static_cast<int32_t>(interval.upper));
    return interval;
  }
  Update(kDescMean);
  const double z = NormalQuantile(p, 0, 1, LowerTail);
  return NormalInterval(alpha, Percentile(percent, 1, 0), std::sqrt((z * z + 2) / 2) * se, TwoSided);
}

CRefPtr<Descriptives> DescriptivesOf(DescriptiveValues* values, int32_t mask) {
  CRefPtr<Descriptives> held(CShared::Intern(new Descriptives(values)));
  held->Update(mask);
  return held;
}
