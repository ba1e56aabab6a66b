// Least-squares regression: LinearRegression (Y on one or more X variables) and
// PolynomialRegression (Y on X, X^2, ..., X^order), with the regression ANOVA table
// (TableRANOVA), the coefficients, the line fit plot with its confidence and prediction
// bands, the plot of standardised residuals and their histogram. The fit adds three
// variables to Y's dataset, "Predicted Y", "Residual" and "Stdz Residual", on which the
// charts draw. These are the only tests that format their own charts (FormatCharts) and
// fill a chart once the report writer has scaled another (OnChartScaled).
#pragma once

#include <cstdint>

#include "foundation/refcount.h"
#include "numerics/least_squares.h"
#include "numerics/missing.h"
#include "stats/chart_data.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/anova.h"
#include "stats/value_records.h"

class Variable;
class Variables;

// The regression ANOVA table: one term row, the regression, with the residual ("within")
// and total lines of TableANOVA.
class TableRANOVA : public TableANOVA {
 public:
  TableRANOVA();
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableRANOVA)); }

  // The regression row's cells (the row is never removed, so these stay valid).
  double& RegressionSS() { return SS[0]; }
  double& RegressionMS() { return MS[0]; }
  int32_t& RegressionDF() { return DF[0]; }
};

class LinearRegression : public Test {
 public:
  // Points of the fitted line or curve and of its bands.
  static constexpr int32_t kCurvePoints = 100;

  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;
  // Sizes and places the three charts on the report sheet, makes the trendline of a
  // polynomial fit one of its order, and drops it where no line is drawn.
  void FormatCharts() override;
  // When the residual plot has been scaled, the histogram counts the standardised
  // residuals in bins of 0.5 over the plot's y range.
  void OnChartScaled(Chart* chart) override;

  CRefPtr<Variables> x;
  CRefPtr<Variable> y;
  float level = static_cast<float>(theMissingValue);
  N n;
  int32_t k = 0;
  double R2 = theMissingValue;
  double adjustedR2 = theMissingValue;
  double SE = theMissingValue;
  TableRANOVA anova;
  TableCoefficients coefficients;
  LineFitPlot lineFit;
  BiasPlot residualPlot;
  FrequencyHistogram histogram;
  CRefPtr<Variable> predicted;
  CRefPtr<Variable> residual;
  CRefPtr<Variable> standardised;
  Matrix R;
  Matrix Rinverse;
  Matrix work;
  Matrix b;
  Matrix C;
  Matrix s;
  // The basis the fit is solved in. The linear form solves on each X column times the power
  // of two 2^-columnExponents[j] that puts its values below 1 (exact, and no sum of their
  // squares overflows or underflows); the polynomial form on 1, z, z^2, ... with
  // z = (X - basisCentre) / basisScale, whose columns stay far from dependent whatever X's
  // offset and unit. R, Rinverse and basisCoefficients belong to the basis; b, C and s are in
  // X's units.
  bool basisPowers = false;
  double basisCentre = 0;
  double basisScale = 1;
  CDynArrayOf<int32_t> columnExponents;
  Matrix basisCoefficients;
  // Y is fitted scaled by 2^-yExponent (Y's spread scale), where no square overflows or
  // underflows, and centred on yCentre, its mean on that scale: basisCoefficients and the
  // residuals' mean square belong to that scale and centre; the figures in Y's units are
  // scaled back from them (the intercept and the fitted values with the centre added).
  int32_t yExponent = 0;
  double yCentre = 0;
  double scaledMSE = theMissingValue;

 protected:
  // Steps shared with the polynomial form: the least-squares fit of Y on the X
  // variables with its tables and derived variables.
  void Fit();
  // The fitted line or curve over X's range with its bands, on the line fit plot.
  void FitCurve(Variable* xVariable);
  // Empties the line fit plot's curve and bands (no line is drawn).
  void ClearCurve();
  // The exchanges of Y and the confidence level that both forms share.
  void ExchangeConfidence();
  // One row of the design matrix from a case's X values: 1, then the X values, or the powers
  // z .. z^k of the first.
  void DesignRow(const double* xValues, double* row) const;
  // The power basis for the rows read (Y and the k X values per row): message 145 when X has
  // fewer distinct values than the order needs; z from -1 to 1 over X's range from order 2
  // on, z = X over the power of two above its largest |value| for a straight line.
  void ChoosePowerBasis(const CDynArrayOf<double>& values, int32_t rows);
  // The column scales of the linear basis for the rows read.
  void ChooseColumnScales(const CDynArrayOf<double>& values, int32_t rows);
  // T with b = T a, the coefficients of the powers of X from those of the powers of z, with
  // each row i short of its factor basisScale^-i (which may lie beyond a double).
  Matrix PowerBasisToX() const;
};

class PolynomialRegression : public LinearRegression {
 public:
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> xVariable;
  double order = 1;
};
