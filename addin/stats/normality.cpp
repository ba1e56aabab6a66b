/*
 * Runs a normality test on one continuous variable and builds its normal probability plot.
 * Calculate first gets the variable's continuous descriptives (n, mean, SD, skewness, kurtosis).
 * It then switches to the sorted form of the variable and reads its values. From those it computes
 * the Shapiro-Wilk W, the Anderson-Darling A² or a scaled Kolmogorov-Smirnov D, by the chosen
 * method. Last, it hands the same sorted variable and descriptives to
 * NormalProbabilityPlot::Compute. FieldLabel puts the chosen method's name text in front of every
 * field label.
 */
#include "stats/normality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data/datacache.h"
#include "data/variable.h"
#include "numerics/distributions.h"
#include "numerics/normality.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"

namespace {

// FieldLabel loads the text numbered kTextMethodBase plus the method as that method's name.
enum : int32_t {
  kTextMethodBase = 7012,
  kTextAbove = 0,
};

Parameter theContinuousParameter(5008, 0x0404);

class NormalityTestinfo : public Test::Info {
 public:
  NormalityTestinfo() : Info(&ModuleGeneral, 1011, 1501, "normalty") {}
  Test* CreateTest() override { return new NormalityTest; }
};

NormalityTestinfo theNormalityTestinfo;

// Refreshes the variable and copies all of its rows in order; a variable with no rows gives an
// empty vector.
std::vector<double> ValuesOf(Variable* variable) {
  variable->Refresh();
  std::vector<double> values(static_cast<size_t>(variable->GetCount()));
  if (!values.empty()) variable->CopyValues(values.data(), 0, static_cast<int32_t>(values.size()));
  return values;
}

}  // namespace

// ---- NormalProbabilityPlot ---------------------------------------------------------------

const Results::Field* const* NormalProbabilityPlot::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Chart::GetFields(), [this] {
    static Field xField(Field::Object(2144, this, &x, kRequestAll, 0));
    static Field quantileField(Field::Object(2089, this, &quantile, kRequestAll, 0));
    static Field points(Field::Series(1, 2600, xField, quantileField, 0x120000));
    static Field lineXField(Field::DoubleArray(kLineXLabel | 2609, this, &lineX, kRequestAll, 0));
    static Field lineYField(Field::DoubleArray(kLineYLabel | 2609, this, &lineY, kRequestAll, 0));
    static Field fit(Field::Series(2, 2609, lineXField, lineYField, kSeriesSegments));
  });
}

void NormalProbabilityPlot::AxisTitles(CStr& xTitle, CStr& yTitle) {
  xTitle = x != nullptr ? x->GetName() : CStr();
  yTitle = CStr();
}

// Expects the values in ascending order, because ties are found as runs of equal neighbours. The
// score of 0-based rank r is the standard normal quantile of (r + 0.5) / count. For 4 values the
// probabilities are 0.125, 0.375, 0.625 and 0.875; if the middle two values are equal, both get
// the mean of their two quantiles.
void NormalProbabilityPlot::Compute(Variable* sorted, Descriptives* d) {
  x = sorted;
  const std::vector<double> values = ValuesOf(sorted);
  const int32_t count = static_cast<int32_t>(values.size());
  quantile = CreateVariable(nullptr, TypeContinuous, nullptr, CStr(), nullptr);
  quantile->HasChanged();
  DataCache* cache = quantile->GetCache();
  cache->SetRowCount(count);
  double* scores = static_cast<double*>(cache->GetBuffer());
  // Both bounds start at 0, so the plotted range always takes in 0 as well as every score.
  lowest = highest = 0;
  // Tied values share the mean of the scores of their ranks.
  for (int32_t first = 0; first < count;) {
    int32_t last = first;
    while (last + 1 < count && values[size_t(last + 1)] == values[size_t(first)]) ++last;
    double sum = 0;
    for (int32_t r = first; r <= last; ++r) sum += NormalQuantile((r + 1 - 0.5) / count, 0, 1, LowerTail);
    const double score = sum / (last - first + 1);
    for (int32_t r = first; r <= last; ++r) scores[r] = score;
    lowest = std::min(lowest, score);
    highest = std::max(highest, score);
    first = last + 1;
  }
  cache->MarkChanged();
  // The fitted line runs from the minimum to the maximum, each put on the z scale of the
  // descriptives. The range is then widened to hold the line's ends.
  const double zMinimum = (d->minimum - d->mean) / d->sd;
  const double zMaximum = (d->maximum - d->mean) / d->sd;
  lowest = std::min(lowest, zMinimum);
  highest = std::max(highest, zMaximum);
  lineX.SetSize(2);
  lineY.SetSize(2);
  lineX[0] = d->minimum;
  lineY[0] = zMinimum;
  lineX[1] = d->maximum;
  lineY[1] = zMaximum;
}

// ---- NormalityTest -----------------------------------------------------------------------

const Results::Field* const* NormalityTest::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field nField(Field::Long(2017, this, n, kRequestAll, 0));
    static Field meanField(Field::Double(2021, this, mean, kRequestAll, 0));
    static Field sdField(Field::Double(2029, this, sd, kRequestAll, 0));
    static Field skewnessField(Field::Nested(2032, this, skewness, kRequestAll, 0));
    static Field kurtosisField(Field::Nested(2033, this, kurtosis, kRequestAll, 0));
    static Field tField(Field::Double(2112, this, t, kRequestAll, 0x40));
    static Field pField(Field::Fixed(2113, this, &p, 1, kFieldTypeExtended, kRequestAll, 0));
    static Field plotField(Field::Chart(2504, this, plot, kRequestAll, 0));
  });
}

void NormalityTest::FieldLabel(CStr& out, const Field&, const CStr& label) {
  // A method in the known range gives its name and a space before the label, for example "<name>
  // p"; any other method leaves the label alone.
  out = method >= ShapiroWilk && method <= KolmogorovSmirnov
            ? CStr::Load(static_cast<uint32_t>(kTextMethodBase + method))
            : CStr();
  if (!out.IsEmpty()) out += " ";
  out += label;
}

Test::Info* NormalityTest::GetInfo() const { return &theNormalityTestinfo; }

void NormalityTest::ExchangeParameters() {
  ExchangeVariable(&theContinuousParameter, variable, 2, Parameters::StateVisible);
  ExchangeOption(&theNormality3Parameter, &method, Parameters::StateVisible);
}

void NormalityTest::Calculate() {
  descriptives = ContinuousDescriptivesFor(variable, 0x30B | kDescOrder | kDescSpread);
  n = descriptives->n;
  mean = descriptives->mean;
  sd = descriptives->sd;
  skewness = descriptives->skewness;
  kurtosis = descriptives->kurtosis;
  // The sorted variable replaces the member. Both the statistic and the plot read it, so the tests
  // can assume ascending values.
  variable = variable->Sorted();
  const std::vector<double> x = ValuesOf(variable);
  const int32_t count = static_cast<int32_t>(x.size());
  t = theMissingValue;
  p.SetDouble(theMissingValue);
  // Constant data have no normal distribution to compare with: no statistic, no p.
  const bool spread = sd > 0 && std::isfinite(sd);
  if (method == ShapiroWilk && count >= 3 && spread) {
    // W on the values themselves, centred and scaled: free of their offset and unit.
    t = ShapiroWilkW(x.data(), count);
    p.SetDouble(ShapiroWilkP(t, count));
  } else if (method == AndersonDarling && spread) {
    double s = 0;
    for (int32_t i = 1; i <= count; ++i) {
      // The upper tail taken as such: 1 - F rounds to 0 some 8 SD out, and its log with it.
      const double lower = NormalP(x[size_t(i - 1)], mean, sd, LowerTail);
      const double upper = NormalP(x[size_t(i - 1)], mean, sd, UpperTail);
      s += (2.0 * i - 1) * std::log(lower) + (2.0 * count - 2.0 * i + 1) * std::log(upper);
    }
    // A² = -n - S / n, then multiplied by 1 + 0.75 / n + 2.25 / n². For n = 10 the factor is 1 +
    // 0.075 + 0.0225 = 1.0975.
    const double a2 = -count - s / count;
    t = a2 * (1 + 0.75 / count + 2.25 / (double(count) * count));
    // A log of 0 makes the statistic infinite. That case gets kAndersonDarlingSmallestP instead of
    // a value from AndersonDarlingP.
    p.SetDouble(t == std::numeric_limits<double>::infinity() ? kAndersonDarlingSmallestP : AndersonDarlingP(t));
  } else if (method == KolmogorovSmirnov && spread) {
    double d = 0;
    for (int32_t i = 1; i <= count; ++i) {
      const double f = NormalP(x[size_t(i - 1)], mean, sd, LowerTail);
      // D is the largest gap on either side of each step of the empirical distribution: i/n - F
      // above the point and F - (i-1)/n below it.
      d = std::max({d, double(i) / count - f, f - double(i - 1) / count});
    }
    const double root = std::sqrt(static_cast<double>(count));
    // D is scaled by √n - 0.01 + 0.85/√n before LillieforsP is looked up. For n = 25 the factor is
    // 5 - 0.01 + 0.17 = 5.16.
    t = d * (root - 0.01 + 0.85 / root);
    const double lilliefors = LillieforsP(t);
    // LillieforsP answers plus or minus infinity past its two ends, and these are shown as the
    // bounding strings rather than as numbers.
    if (lilliefors == std::numeric_limits<double>::infinity()) {
      p.SetString("> 0.15");
    } else if (lilliefors == -std::numeric_limits<double>::infinity()) {
      p.SetString("< 0.01");
    } else {
      p.SetDouble(lilliefors);
    }
  }
  // The plot is built for every method, even when t and p were left missing.
  plot.Compute(variable, descriptives);
}
