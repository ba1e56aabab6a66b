// Linear and polynomial regression.
#include "stats/regression.h"

#include <algorithm>
#include <cmath>

#include "data/dataset.h"
#include "data/derived.h"
#include "data/rowcursor.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/distributions.h"
#include "numerics/numeric_utils.h"
#include "stats/descriptives.h"
#include "stats/label_ids.h"
#include "stats/parameters.h"
#include "stats/shared_exchanges.h"
#include "xll/xlcall_layer.h"
#include "xll/xlchart.h"
#include "xll/xloper.h"

namespace {

enum : int32_t {
  kLabelR2 = 2127,
  kLabelAdjustedR2 = 2128,
  kLabelCoefficients = 2225,
  kLabelLineFit = 2505,
  kLabelResidualPlot = 2506,
  kLabelHistogram = 2501,
  kMessageDependent = 145,
  kMessageAllObservations = 6035,
  kMessageVariableObservations = 6036,
  kStateVisible = Parameters::StateVisible,
};

constexpr double kTolerance = 1e-6;
constexpr int32_t kMaxOrder = 6;
constexpr double kResidualStep = 0.5;
constexpr double kPlotSide = 200;
// Where the trendline's label goes on the line fit plot, in points.
constexpr double kTrendLabelLeft = 50;
constexpr double kTrendLabelTop = 234;
// Excel's code of a polynomial trendline in the trendline command.
constexpr int32_t kTrendPolynomial = 3;

Parameter theXVariablesParameter(5026, Parameter::KindVariables | Parameter::Several | Parameter::TypeMaskContinuous);
Parameter theXVariableParameter(5026, Parameter::KindVariables | Parameter::TypeMaskContinuous);
Parameter theYVariableParameter(5027, Parameter::KindVariables | Parameter::TypeMaskContinuous);

class LinearRegressioninfo : public Test::Info {
 public:
  LinearRegressioninfo() : Info(&ModuleGeneral, 1088, 1518, "regressl") {}
  Test* CreateTest() override { return new LinearRegression; }
} theLinearRegressioninfo;

class PolynomialRegressioninfo : public Test::Info {
 public:
  PolynomialRegressioninfo() : Info(&ModuleGeneral, 1089, 1518, "regressp") {}
  Test* CreateTest() override { return new PolynomialRegression; }
} thePolynomialRegressioninfo;

bool Validating() {
  Parameters* set = Parameters::Current();
  return set != nullptr && set->IsMode(Parameters::ModeValidate);
}

// A new double column in Y's dataset under Y's criteria.
CRefPtr<Variable> AddColumnLike(Variable* like, const char* name) {
  Dataset* dataset = like->GetDataset();
  if (dataset != nullptr) return dataset->AddVariable(like->GetCriteria(), TypeContinuous, nullptr, name);
  return CreateVariable(like->GetCriteria(), TypeContinuous, nullptr, name, nullptr);
}

// The sum of a[j] x[j], j < count, rounded, with in carry what the rounding of each product
// (kept by fma) and of each addition (Neumaier's form of Kahan's sum) left off: together the
// exact sum to about twice double precision. A fitted value is a sum of terms far larger than
// the residual left once it is taken from Y (an intercept of -3.5e6 against a spread of 300),
// and the residual keeps its digits only so.
double DotWithCarry(const double* a, const double* x, int32_t count, double& carry) {
  double sum = 0;
  carry = 0;
  for (int32_t j = 0; j < count; ++j) {
    const double product = a[j] * x[j];
    carry += std::fma(a[j], x[j], -product);
    const double t = sum + product;
    carry += std::fabs(sum) >= std::fabs(product) ? (sum - t) + product : (product - t) + sum;
    sum = t;
  }
  return sum;
}

}  // namespace

// ---- TableRANOVA ----

TableRANOVA::TableRANOVA() : TableANOVA(1) { names[0] = "Regression"; }

// ---- LinearRegression ----

Test::Info* LinearRegression::GetInfo() const { return &theLinearRegressioninfo; }

const Results::Field* const* LinearRegression::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field r2Field(Field::Double(kLabelR2, this, R2, kRequestAll, 0));
    static Field adjustedField(Field::Double(kLabelAdjustedR2, this, adjustedR2, kRequestAll, 0));
    static Field seField(Field::Double(kLabelSE, this, SE, kRequestAll, 0));
    static Field coefficientsField(Field::Nested(kLabelCoefficients, this, coefficients, kRequestAll, 0));
    static Field anovaField(Field::Nested(kLabelANOVA, this, anova, kRequestAll, 0));
    static Field lineFitField(Field::Chart(kLabelLineFit, this, lineFit, kRequestAll, 0));
    static Field residualField(Field::Chart(kLabelResidualPlot, this, residualPlot, kRequestAll, 0));
    static Field histogramField(Field::Chart(kLabelHistogram, this, histogram, kRequestAll, 0));
  });
}

void LinearRegression::ExchangeConfidence() {
  if (Parameters* set = Parameters::Current()) set->NoteIncomplete(0);
  ExchangeConfidenceLevel(&theConfidenceParameter, &level, false, kStateVisible);
}

void LinearRegression::ExchangeParameters() {
  // Observations are checked below against k + 2 with the regression's own message.
  ExchangeRegressionVariables(&theXVariablesParameter, &theYVariableParameter, x, y, 1, 0, 0, kStateVisible);
  if (Validating() && x != nullptr && y != nullptr) {
    Variables all(y);
    all.AddAll(*x);
    CheckMinObservations(kMessageAllObservations, all, x->GetSize() + 2);
  }
  ExchangeConfidence();
}

void LinearRegression::Calculate() {
  if (x == nullptr || y == nullptr || x->GetSize() == 0) return;
  Fit();
  lineFit.SetData(k == 1 ? x->GetAt(0) : predicted.Get(), y);
  residualPlot.SetData(k == 1 ? x->GetAt(0) : predicted.Get(), Variables(standardised), theMissingValue,
                       theMissingValue, theMissingValue);
  if (k == 1) {
    FitCurve(x->GetAt(0));
  } else {
    ClearCurve();
  }
}

void LinearRegression::Fit() {
  k = x->GetSize();
  coefficients.ci.level = level;
  n.SetFromVariable(y, 0);

  // Y is fitted scaled by the power of two above its largest |value| (Y's spread scale) and
  // centred on its mean, so that neither its unit nor its offset costs a digit: slopes, SEs,
  // t and R-squared do not depend on Y's location, and an offset of 1e9 carried through the
  // reflections would round away the last digits of a spread of 1e-4. The intercept takes the
  // centre back.
  if (Descriptives* yValues = ContinuousDescriptivesFor(y, 0x400)) {
    yExponent = yValues->SpreadExponent();
  } else {
    yExponent = 0;
  }
  const double yScale = std::ldexp(1.0, -yExponent);
  const double yUnit = std::ldexp(1.0, yExponent);

  // Y and the design matrix, one row per case: 1, then the X values or the powers of z.
  Matrix Y;
  Matrix X;
  {
    CDynArrayOf<double> values;
    RowCursor cursor(RowCursor::Forward, 0, -1);
    RowCursor::Column ys(&cursor, y, DataMap::AccessRead, TypeContinuous);
    RowCursor::ColumnList xs(&cursor, *x, DataMap::AccessRead, TypeContinuous);
    int32_t rows = 0;
    while (cursor.Next()) {
      values.Add(ys.GetDouble());
      for (int32_t j = 0; j < k; ++j) values.Add(xs[j]->GetDouble());
      ++rows;
    }
    if (basisPowers) {
      ChoosePowerBasis(values, rows);
    } else {
      ChooseColumnScales(values, rows);
    }
    double sum = 0;
    for (int32_t i = 0; i < rows; ++i) sum += values[i * (k + 1)] * yScale;
    yCentre = rows > 0 ? sum / rows : 0;
    Y = Matrix(rows, 1);
    X = Matrix(rows, k + 1);
    for (int32_t i = 0; i < rows; ++i) {
      const double* row = values.GetData() + static_cast<size_t>(i) * (k + 1);
      Y(i, 0) = row[0] * yScale - yCentre;
      DesignRow(row + 1, &X(i, 0));
    }
  }
  const int32_t rows = Y.Rows();
  work = Y;
  Matrix betas;
  if (!SolveLeastSquares(work, X, R, betas, basisCoefficients, kTolerance) || basisCoefficients.Rows() != k + 1) {
    CStdException::ThrowId(kMessageDependent);
  }
  InvertUpperTriangular(R, Rinverse, kTolerance);

  // The derived variables replace those of an earlier calculation.
  predicted = AddColumnLike(y, "Predicted Y");
  residual = AddColumnLike(y, "Residual");
  standardised = AddColumnLike(y, "Stdz Residual");

  // SSE and SST on Y's spread scale, so that neither overflows nor underflows whatever Y's
  // unit; on ordinary data the sums are the plain ones scaled, exactly. The residuals are
  // formed on Y centred, where they keep every digit of its spread.
  double sse = 0;
  {
    RowCursor cursor(RowCursor::Forward, 0, -1);
    RowCursor::Column ys(&cursor, y, DataMap::AccessRead, TypeContinuous);
    RowCursor::ColumnList xs(&cursor, *x, DataMap::AccessRead, TypeContinuous);
    RowCursor::Column predictedOut(&cursor, predicted, DataMap::AccessWrite);
    RowCursor::Column residualOut(&cursor, residual, DataMap::AccessWrite);
    CDynArrayOf<double> xValues;
    CDynArrayOf<double> design;
    xValues.SetSize(k);
    design.SetSize(k + 1);
    while (cursor.Next()) {
      for (int32_t j = 0; j < k; ++j) xValues[j] = xs[j]->GetDouble();
      DesignRow(xValues.GetData(), design.GetData());
      double carry = 0;
      const double fitted = DotWithCarry(basisCoefficients.Data(), design.GetData(), k + 1, carry);
      const double e = ((ys.GetDouble() * yScale - yCentre) - fitted) - carry;
      predictedOut.SetDouble((yCentre + (fitted + carry)) * yUnit);
      residualOut.SetDouble(e * yUnit);
      sse += e * e;
    }
  }

  // The ANOVA table, its sums and mean squares scaled back where a double holds them.
  const int32_t dfWithin = rows - k - 1;
  // SST from Y as fitted: centred, the mean left of it is rounding and the deviations keep
  // every digit of Y's spread, where a mean of values at an offset is held only to their
  // spacing (1.2e-7 at 1e9, a thousandth of a spread of 1e-4).
  double sst = 0;
  {
    double sum = 0;
    for (int32_t i = 0; i < rows; ++i) sum += Y(i, 0);
    const double mean = sum / rows;
    for (int32_t i = 0; i < rows; ++i) sst += (Y(i, 0) - mean) * (Y(i, 0) - mean);
  }
  double ssr = sst - sse;
  // A perfect fit: what is left of SSE is rounding. A constant Y (SST 0) is one too,
  // whose rounding would otherwise make SSR negative and the residuals' scale noise.
  if (ssr == sst || sst == 0) {
    sse = 0;
    ssr = sst;
  }
  const double mse = sse / dfWithin;
  const double msr = ssr / k;
  const int32_t squaresExponent = 2 * yExponent;
  scaledMSE = FiniteOrMissing(mse);
  SE = FromScaled(std::sqrt(mse), yExponent);
  anova.RegressionSS() = FromScaled(ssr, squaresExponent);
  anova.RegressionDF() = k;
  anova.RegressionMS() = FromScaled(msr, squaresExponent);
  anova.F[0] = FiniteOrMissing(msr / mse);
  anova.p[0] = IsMissing(anova.F[0]) ? theMissingValue : FisherFP(anova.F[0], k, dfWithin, UpperTail);
  anova.SSwithin = FromScaled(sse, squaresExponent);
  anova.MSwithin = FromScaled(mse, squaresExponent);
  anova.DFwithin = dfWithin;
  anova.SStotal = FromScaled(sst, squaresExponent);
  anova.DFtotal = rows - 1;

  // Standardised residuals; an SE of zero (a perfect fit) leaves them missing and the
  // residual plot's range to the data.
  const bool scaled = !IsMissing(SE) && SE > 0;
  double largest = 0;
  {
    RowCursor cursor(RowCursor::Forward, 0, -1);
    RowCursor::Column residualIn(&cursor, residual, DataMap::AccessRead, TypeContinuous);
    RowCursor::Column standardisedOut(&cursor, standardised, DataMap::AccessWrite);
    while (cursor.Next()) {
      const double z = scaled ? FiniteOrMissing(residualIn.GetDouble() / SE) : theMissingValue;
      standardisedOut.SetDouble(z);
      if (!IsMissing(z)) largest = std::max(largest, std::fabs(z));
    }
  }
  if (scaled) {
    const double m = RoundUpToMultiple(largest, kResidualStep);
    residualPlot.yMinimum = -m;
    residualPlot.yMaximum = m;
  } else {
    residualPlot.yMinimum = theMissingValue;
    residualPlot.yMaximum = theMissingValue;
  }

  R2 = FiniteOrMissing(ssr / sst);
  adjustedR2 = IsMissing(R2) ? theMissingValue : FiniteOrMissing((R2 * (rows - 1) - k) / dfWithin);

  // The coefficients in X's units, b = T a, and C = U U' with U = T Rinv (the covariance
  // factor carried from the basis), s_i = sqrt(C_ii). Row i of T is a factor of its own
  // (2^-e for an X column scaled by 2^-e, basisScale^-i for the powers of z) times a row of
  // moderate numbers: a coefficient and the norm of its row of U are formed from those and
  // scaled last, so that one beyond the range of a double is missing rather than infinite or
  // zero, and t, their ratio, is formed whatever the unit. The coefficients and the SE are on
  // Y's spread scale (Y centred: the intercept takes the centre back), so their exponents add
  // Y's.
  const int32_t p = k + 1;
  const bool transformed = basisPowers && (basisCentre != 0 || basisScale != 1);
  const Matrix T = transformed ? PowerBasisToX() : Matrix(p, p, true);
  CDynArrayOf<double> rowMantissa;
  CDynArrayOf<int32_t> rowExponent;
  rowMantissa.SetSize(p);
  rowExponent.SetSize(p);
  int32_t scaleExponent = 0;
  const double scaleMantissa = transformed ? std::frexp(basisScale, &scaleExponent) : 1;
  for (int32_t i = 0; i < p; ++i) {
    rowMantissa[i] = transformed ? std::pow(scaleMantissa, -i) : 1;
    rowExponent[i] = transformed ? -i * scaleExponent : (basisPowers || i == 0 ? 0 : -columnExponents[i - 1]);
  }
  Matrix U(p, p);
  Matrix scaledB(p, 1);
  CDynArrayOf<double> rowNorm;
  rowNorm.SetSize(p);
  for (int32_t i = 0; i < p; ++i) {
    double sum = i == 0 ? yCentre : 0;  // row 0 of T has the factor 1
    for (int32_t j = i; j < p; ++j) sum += T(i, j) * basisCoefficients(j, 0);
    scaledB(i, 0) = rowMantissa[i] * sum;
    double largest = 0;
    for (int32_t l = 0; l < p; ++l) {
      double u = 0;
      for (int32_t j = i; j < p; ++j) u += T(i, j) * Rinverse(j, l);
      U(i, l) = rowMantissa[i] * u;
      largest = std::max(largest, std::fabs(U(i, l)));
    }
    double squares = 0;
    if (largest > 0 && std::isfinite(largest)) {
      for (int32_t l = 0; l < p; ++l) squares += (U(i, l) / largest) * (U(i, l) / largest);
    }
    rowNorm[i] = largest * std::sqrt(squares);
  }
  b = Matrix(p, 1);
  C = Matrix(p, p);
  s = Matrix(p, 1);
  for (int32_t i = 0; i < p; ++i) {
    b(i, 0) = FromScaled(scaledB(i, 0), rowExponent[i] + yExponent);
    for (int32_t j = 0; j < p; ++j) {
      double sum = 0;
      for (int32_t l = 0; l < p; ++l) sum += U(i, l) * U(j, l);
      C(i, j) = std::ldexp(sum, rowExponent[i] + rowExponent[j]);
    }
    s(i, 0) = FromScaled(rowNorm[i], rowExponent[i]);
  }

  const double scaledSE = std::sqrt(mse);
  coefficients.SetSize(p);
  const double alpha = AlphaOfLevel(level, LevelPrecision::Double);
  for (int32_t i = 0; i < p; ++i) {
    if (i == 0) {
      coefficients.terms[i] = "Intercept";
    } else if (k == 1) {
      coefficients.terms[i] = "Slope";
    } else {
      coefficients.terms[i] = x->GetAt(i - 1)->GetName();
    }
    const double coefficient = b(i, 0);
    const double se = FromScaled(rowNorm[i] * scaledSE, rowExponent[i] + yExponent);
    coefficients.coefficients[i] = coefficient;
    coefficients.se[i] = se;
    const double t = FiniteOrMissing(scaledB(i, 0) / (rowNorm[i] * scaledSE));
    coefficients.t[i] = t;
    coefficients.p[i] = IsMissing(t) ? theMissingValue : StudentTP(t, dfWithin, TwoSided);
    Interval interval = StudentTInterval(alpha, coefficient, se, dfWithin, TwoSided);
    coefficients.ci.At(i) = {interval.lower, interval.upper};
  }
}

void LinearRegression::DesignRow(const double* xValues, double* row) const {
  row[0] = 1;
  if (!basisPowers) {
    for (int32_t j = 0; j < k; ++j) row[j + 1] = std::ldexp(xValues[j], -columnExponents[j]);
    return;
  }
  const double z = (xValues[0] - basisCentre) / basisScale;
  double power = 1;
  for (int32_t j = 1; j <= k; ++j) row[j] = power *= z;
}

void LinearRegression::ChoosePowerBasis(const CDynArrayOf<double>& values, int32_t rows) {
  // X is the first value after Y in every row of k + 1 values.
  CDynArrayOf<double> xs;
  xs.SetSize(rows);
  for (int32_t i = 0; i < rows; ++i) xs[i] = values[i * (k + 1) + 1];
  std::sort(xs.GetData(), xs.GetData() + rows);
  const int32_t distinct = static_cast<int32_t>(std::unique(xs.GetData(), xs.GetData() + rows) - xs.GetData());
  // A polynomial of order k through fewer than k + 1 distinct X values is not determined.
  if (distinct < k + 1) CStdException::ThrowId(kMessageDependent);
  basisCentre = 0;
  basisScale = 1;
  const double minimum = xs[0];
  const double maximum = xs[distinct - 1];
  if (k < 2) {
    // A straight line is fitted on X as the linear regression fits it.
    basisScale = std::ldexp(1.0, ScaleExponentAbove(std::max(std::fabs(minimum), std::fabs(maximum))));
    return;
  }
  // z runs from -1 to 1; halved first so that no sum overflows.
  basisCentre = minimum / 2 + maximum / 2;
  basisScale = maximum / 2 - minimum / 2;
  if (!std::isfinite(basisCentre) || !std::isfinite(basisScale) || !(basisScale > 0))
    CStdException::ThrowId(kMessageDependent);
}

void LinearRegression::ChooseColumnScales(const CDynArrayOf<double>& values, int32_t rows) {
  columnExponents.SetSize(k);
  for (int32_t j = 0; j < k; ++j) {
    double largest = 0;
    for (int32_t i = 0; i < rows; ++i) largest = std::max(largest, std::fabs(values[i * (k + 1) + j + 1]));
    columnExponents[j] = ScaleExponentAbove(largest);
  }
}

Matrix LinearRegression::PowerBasisToX() const {
  // z^j = ((X - c) / s)^j = sum over i <= j of binomial(j, i) (-c/s)^(j - i) X^i / s^i; the
  // factor 1 / s^i of row i is left to the caller.
  const int32_t p = k + 1;
  const double shift = -basisCentre / basisScale;
  Matrix T(p, p);
  for (int32_t j = 0; j < p; ++j) {
    double shiftPower = 1;  // shift^(j - i), from i = j down
    for (int32_t i = j; i >= 0; --i) {
      T(i, j) = BinomialCoefficient(j, i) * shiftPower;
      shiftPower *= shift;
    }
  }
  return T;
}

void LinearRegression::ClearCurve() {
  for (CDynArrayOf<double>* array : {&lineFit.lineX, &lineFit.fittedY, &lineFit.confidenceLower,
                                     &lineFit.confidenceUpper, &lineFit.predictionLower, &lineFit.predictionUpper})
    array->RemoveAll();
}

void LinearRegression::FitCurve(Variable* xVariable) {
  ClearCurve();
  Descriptives* xValues = ContinuousDescriptivesFor(xVariable, 0x443);
  if (xValues == nullptr || IsMissing(scaledMSE)) return;
  const double minimum = xValues->minimum;
  const double range = xValues->range;
  const int32_t p = k + 1;
  const int32_t dfWithin = anova.DFwithin;
  const double alpha = AlphaOfLevel(level, LevelPrecision::Double);
  // Working-Hotelling: the band holds the whole curve at the level, so the multiplier
  // counts every coefficient; var(fit) = MSE x'Cx with x = (1, x, ..., x^k).
  const double W = std::sqrt(p * FisherFQuantile(alpha, p, dfWithin, UpperTail));
  const double mse = scaledMSE;  // on Y's scale: the half-widths are scaled back below
  const double yUnit = std::ldexp(1.0, yExponent);

  for (CDynArrayOf<double>* array : {&lineFit.lineX, &lineFit.fittedY, &lineFit.confidenceLower,
                                     &lineFit.confidenceUpper, &lineFit.predictionLower, &lineFit.predictionUpper})
    array->SetSize(kCurvePoints);
  CDynArrayOf<double> powers;
  powers.SetSize(p);
  for (int32_t i = 0; i < kCurvePoints; ++i) {
    const double at = minimum + i * range * 0.01;
    // In the basis of the fit, where the powers of z keep their digits.
    const double z = basisPowers ? (at - basisCentre) / basisScale : std::ldexp(at, -columnExponents[0]);
    double power = 1;
    double fitted = 0;
    for (int32_t j = 0; j < p; ++j) {
      powers[j] = power;
      fitted += basisCoefficients(j, 0) * power;
      power *= z;
    }
    // x'Cx as the squared norm of Rinv' x, which keeps its precision when C's entries
    // span many orders of magnitude.
    double quadratic = 0;
    for (int32_t l = 0; l < p; ++l) {
      double sum = 0;
      for (int32_t j = 0; j <= l; ++j) sum += powers[j] * Rinverse(j, l);
      quadratic += sum * sum;
    }
    const double confidence = FromScaled(W * std::sqrt(mse * quadratic), yExponent);
    const double prediction = FromScaled(W * std::sqrt(mse * (quadratic + 1)), yExponent);
    fitted = (yCentre + fitted) * yUnit;  // the basis fits Y centred on its spread scale
    lineFit.lineX[i] = at;
    lineFit.fittedY[i] = fitted;
    lineFit.confidenceLower[i] = FiniteOrMissing(fitted - confidence);
    lineFit.confidenceUpper[i] = FiniteOrMissing(fitted + confidence);
    lineFit.predictionLower[i] = FiniteOrMissing(fitted - prediction);
    lineFit.predictionUpper[i] = FiniteOrMissing(fitted + prediction);
  }
}

void LinearRegression::OnChartScaled(Chart* chart) {
  if (chart != &residualPlot) return;
  // Without a scale of their own (an SE of zero) there is nothing to count.
  if (IsMissing(SE) || !(SE > 0) || IsMissing(residualPlot.yMinimum) || IsMissing(residualPlot.yMaximum) ||
      standardised == nullptr) {
    histogram.binCount = 0;
    for (CDynArrayOf<double>* array : {&histogram.binStarts, &histogram.fittedX, &histogram.fittedY})
      array->RemoveAll();
    histogram.counts.RemoveAll();
    return;
  }
  histogram.SetData(standardised, residualPlot.yMinimum, residualPlot.yMaximum, kResidualStep, true);
}

void LinearRegression::FormatCharts() {
  XlChart* lineChart = lineFit.GetHandle();
  XlChart* histogramChart = histogram.GetHandle();
  XlChart* residualChart = residualPlot.GetHandle();
  if (lineChart == nullptr) {
    if (histogramChart != nullptr) histogramChart->Delete();
    return;
  }
  const double automatic = theMissingValue;
  double lineLeft = automatic;
  lineChart->GetPlotArea(&lineLeft, nullptr, nullptr, nullptr);
  lineChart->SetPlotArea(lineLeft, automatic, kPlotSide, kPlotSide);
  {
    // The trendline commands act on the item selected in the entered chart.
    XlWindowGuard inChart(*lineChart);
    if (lineChart->SelectItem("S3", false)) {
      if (k > 1 && k <= kMaxOrder && lineChart->SelectItem("S1T1", false)) {
        XlCall(xlcChartTrend, XlOper::FromNumber(kTrendPolynomial), XlOper::FromNumber(k));
      }
      if (lineChart->SelectItem("Text S1T1", false)) {
        XlCall(xlcFormatMove, XlOper::FromNumber(kTrendLabelLeft), XlOper::FromNumber(kTrendLabelTop));
      }
    } else if (lineChart->SelectItem("S1T1", false)) {
      XlCall(xlcClear, XlOper::FromNumber(1));
    }
  }
  double histogramTop = automatic;
  if (histogramChart != nullptr) {
    // An empty histogram (no residual scale) keeps Excel's scale: SCALE refuses 0 to 0.
    if (histogram.binCount > 0) histogramChart->ScaleAxis(1 + 2, 0, histogram.binCount, automatic, false);
    double residualTop = automatic;
    if (residualChart != nullptr) residualChart->GetPlotArea(nullptr, &residualTop, nullptr, nullptr);
    histogramChart->SetPlotArea(automatic, residualTop, kPlotSide, kPlotSide);
    histogramChart->GetPlotArea(nullptr, &histogramTop, nullptr, nullptr);
  }
  if (residualChart != nullptr) residualChart->SetPlotArea(lineLeft, histogramTop, kPlotSide, kPlotSide);
}

// ---- PolynomialRegression ----

Test::Info* PolynomialRegression::GetInfo() const { return &thePolynomialRegressioninfo; }

void PolynomialRegression::ExchangeParameters() {
  CRefPtr<Variable> yMember = y;
  ExchangePairedVariables(&theXVariableParameter, &theYVariableParameter, xVariable, yMember, 3, nullptr,
                          kStateVisible);
  y = yMember;
  ExchangeWholeNumberInRange(&thePolynomialOrderParameter, &order, false, 1, kMaxOrder, kStateVisible);
  if (Validating() && xVariable != nullptr && y != nullptr) {
    CheckMinObservations(kMessageVariableObservations, Variables(xVariable, y), static_cast<int32_t>(order) + 2);
  }
  ExchangeConfidence();
}

void PolynomialRegression::Calculate() {
  if (xVariable == nullptr || y == nullptr) return;
  const int32_t powers = std::clamp(static_cast<int32_t>(order), 1, kMaxOrder);
  CRefPtr<Variables> list = new Variables(xVariable);
  for (int32_t j = 2; j <= powers; ++j) {
    CRefPtr<Variable> power;
    MakePower(power, xVariable, j);
    list->AddUnique(power);
  }
  x = list;
  basisPowers = true;
  Fit();
  lineFit.SetData(xVariable, y);
  residualPlot.SetData(xVariable, Variables(standardised), theMissingValue, theMissingValue, theMissingValue);
  FitCurve(xVariable);
}
