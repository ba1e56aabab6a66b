// The descriptives family: per-variable descriptive statistics computed on demand, staged
// by request bits, and shared by every test that needs them.
//
// A descriptive object is a Test without registration record or field table. A caller
// asks for a mask (DescriptivesFor, Test::Update) and reads the members the mask
// guarantees. Descriptives reads its variable's values in ascending order, the missing
// values first, through DescriptiveValues; each pass over them finishes every group
// requested, and a group once computed is never computed again.
//
// Request groups of Descriptives (asking for any bit of a group computes the whole group):
//   0x3001 rows, n, missing
//   0x0802 sum, sum of squares, mean, root mean square          (also requests 0x3803)
//   0x073A central sums, variance, SD, SE, CV, population
//          variance and SD, mean absolute deviation, moments    (also requests 0x3F3B)
//   0x4000 geometric mean; 0x0004 harmonic mean                 (also request 0x3001)
//   0x0080 mode
//   0x0040 minimum, median, maximum, range, tri-mean (from the percentiles, no pass)
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "stats/results.h"
#include "stats/stat_test.h"

// Request bits of Descriptives.
enum : int32_t {
  kDescCounts = 0x3001,
  kDescSums = 0x0802,
  kDescSpread = 0x073A,
  kDescGeometric = 0x4000,
  kDescHarmonic = 0x0004,
  kDescMode = 0x0080,
  kDescOrder = 0x0040,
  kDescMean = 0x0002,
  kDescSD = 0x0008,
  // Every bit that a pass over the values computes (bits 0 to 14 but the order group).
  kDescPassGroups = kDescCounts | kDescSums | kDescSpread | kDescGeometric | kDescHarmonic | kDescMode,
};

// The values a descriptive object reads: one variable under its criteria, sorted
// ascending with the missing values first. Next may throw &theCancelKeyException (the
// row cursor polls ESC).
class DescriptiveValues : public CRefCounted {
 public:
  // Starts a pass at the first row.
  virtual void Rewind() = 0;
  // The next row's value (a missing value for a missing cell); false after the last row.
  virtual bool Next(double& value) = 0;
  // Copies count values from the logical row (0-based, in the sorted order); a row
  // outside the values gives the missing value.
  virtual void CopyValues(int32_t row, int32_t count, double* out) = 0;
  // Whether other reads the same rows of the same source (sorting aside).
  virtual bool SameRows(const DescriptiveValues& other) const = 0;
};

class Category;
class Criteria;
class Variable;
class VariableSource;

// The values of a variable's column: its source (not held, so that a descriptive object
// cached with the variable never keeps the dataset's group alive) under its criteria,
// sorted ascending by the column's own values when asked. A pass reads through a row
// cursor of a variable made for the pass.
class VariableValues : public DescriptiveValues {
 public:
  VariableValues(Variable* variable, bool sorted);
  ~VariableValues() override;

  void Rewind() override;
  bool Next(double& value) override;
  void CopyValues(int32_t row, int32_t count, double* out) override;
  bool SameRows(const DescriptiveValues& other) const override;

  // The category of the row Next delivered last.
  Category* GetCategory() const;
  VariableSource* GetSource() const { return m_source; }
  Criteria* GetCriteria() const { return m_criteria; }
  // A variable of the source under the criteria.
  CRefPtr<Variable> MakeVariable() const;

 private:
  struct Pass;
  VariableSource* m_source;
  CRefPtr<Criteria> m_criteria;
  Pass* m_pass = nullptr;
};

class DescriptivesGeneral : public Test {
 public:
  explicit DescriptivesGeneral(DescriptiveValues* values);
  ~DescriptivesGeneral() override;

  // Whether this kind describes a variable of type: here one neither continuous nor
  // categorical.
  virtual bool AcceptsType(int32_t type) const;

  // Equal when they read the same rows of the same source.
  bool IsEqual(const CShared& other) const override;
  // Counts the rows; nothing is marked computed, so the next request counts again.
  void Calculate() override;

  DescriptiveValues* GetValues() const { return m_values; }

  int32_t rows = 0;
  int32_t n = 0;
  double missing = theMissingValue;

 protected:
  CRefPtr<DescriptiveValues> m_values;
};

class Descriptives : public DescriptivesGeneral {
 public:
  // Skewness {G1, sqrt(b1), p} and kurtosis {G2, b2, p}.
  class Moment : public Results {
   public:
    const Field* const* GetFields() const override;
    int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(Moment)); }

    double value = theMissingValue;
    double coefficient = theMissingValue;
    double p = theMissingValue;
  };

  explicit Descriptives(DescriptiveValues* values);

  bool AcceptsType(int32_t type) const override;
  void Calculate() override;

  // The empirical (method 0) or normal (method 1) percentile; row offset moves the rows
  // read. Missing when n <= 1 or when the empirical position needs a value beyond the
  // data. Quartiles are R's quantile type 7, other percents type 6.
  double Percentile(double percent, int32_t method, int32_t offset);
  // The interval of the percentile: method 0 from order statistics (the counts must be
  // computed), method 1 from the normal percentile and the SE.
  Interval PercentileInterval(double percent, float level, int32_t method);

  // The number of passes over the values so far.
  int32_t GetPasses() const { return m_passes; }

  // The central sums are formed on the values scaled by 2^-SpreadExponent(), which puts every
  // |value| below 1, so that no power of a deviation overflows or underflows; with the scaled
  // sum of squared deviations a caller forms sums of its own on that scale (the spread must
  // be computed).
  int32_t SpreadExponent() const { return m_spreadExponent; }
  // The largest |value| (the sums must be computed): the magnitude whose rounding the mean
  // and the differences formed from the values carry.
  double Largest() const { return m_largest; }
  double ScaledSumDeviations2() const { return m_scaledDeviations2; }
  // The sum of squared deviations scaled by 2^-2 exponent in place of 2^-2 SpreadExponent(),
  // so that the sums of several columns compare and add on one scale.
  double ScaledSumDeviations2On(int32_t exponent) const {
    return std::ldexp(m_scaledDeviations2, 2 * (m_spreadExponent - exponent));
  }

  double sum = 0;
  double sumSquares = 0;
  double sumAbsDeviations = 0;
  double sumDeviations2 = 0;
  double sumDeviations3 = 0;
  double sumDeviations4 = 0;
  double mean = 0;
  double se = 0;
  double sd = 0;
  double variance = 0;
  double cv = 0;
  double populationSD = 0;
  double populationVariance = 0;
  double meanAbsDeviation = 0;
  double rootMeanSquare = 0;
  double triMean = 0;
  double geometricMean = 0;
  double harmonicMean = 0;
  double mode = 0;
  double minimum = 0;
  double maximum = 0;
  double median = 0;
  double range = 0;
  Moment skewness;
  Moment kurtosis;

 private:
  void Setup();
  // Clears the accumulators of the sums pass.
  void StartSums();
  void Pass();
  void FinishSpread();
  // The value at a logical row of the sorted values.
  double ValueAt(int32_t row);

  // A sum that keeps what each addition rounds off (Neumaier's form of Kahan's sum): the
  // rounded sum and the carry together hold the exact sum to about twice double precision.
  class CompensatedSum {
   public:
    void Add(double x) {
      const double t = m_sum + x;
      m_carry += std::fabs(m_sum) >= std::fabs(x) ? (m_sum - t) + x : (x - t) + m_sum;
      m_sum = t;
    }
    double Total() const { return m_sum + m_carry; }
    // Total / count, rounded once: the remainder of the first quotient is exact.
    double Mean(double count) const {
      const double q = m_sum / count;
      return q + (std::fma(-q, count, m_sum) + m_carry) / count;
    }

   private:
    double m_sum = 0;
    double m_carry = 0;
  };

  int32_t m_passes = 0;
  // Accumulators of the current stage.
  double m_logSum = 0;
  double m_reciprocalSum = 0;
  // The sums pass adds the values scaled by 2^-m_sumExponent: 0 at first, and when the
  // largest value found could overflow a sum or a square, or underflow a square, the pass is
  // run again scaled by the power of two above the largest |value|.
  int32_t m_sumExponent = 0;
  CompensatedSum m_sum;
  CompensatedSum m_sumSquares;
  double m_largest = 0;
  // The first value of the sums pass, and whether every value equals it.
  double m_firstValue = theMissingValue;
  bool m_allEqual = true;
  // The central sums of the values scaled by 2^-m_spreadExponent.
  int32_t m_spreadExponent = 0;
  double m_scaledAbsDeviations = 0;
  double m_scaledDeviations2 = 0;
  double m_scaledDeviations3 = 0;
  double m_scaledDeviations4 = 0;
};

// Counts per category of a nominal or ordinal variable, and the modal category.
class DescriptivesCategorical : public DescriptivesGeneral {
 public:
  explicit DescriptivesCategorical(VariableValues* values);
  ~DescriptivesCategorical() override;

  bool AcceptsType(int32_t type) const override;
  void Calculate() override;

  // Null when the largest count is shared.
  CRefPtr<Category> modal;
  // Indexed by category code; code 0 is the category of missing values.
  CDynArrayOf<int32_t> counts;
};

// The paired statistics of two continuous variables over the rows where both have values.
class CoDescriptives : public Test {
 public:
  CoDescriptives(Variable* a, Variable* b);
  ~CoDescriptives() override;

  // Equal when both pairs read the same rows, in either order.
  bool IsEqual(const CShared& other) const override;
  void Calculate() override;

  int32_t n = 0;
  double sumCrossProducts = 0;
  double covariance = theMissingValue;  // divided by n
  double r = theMissingValue;
  double r2 = theMissingValue;
  CRefPtr<Variable> first;
  CRefPtr<Variable> second;
  CRefPtr<Descriptives> firstDescriptives;
  CRefPtr<Descriptives> secondDescriptives;
};

// The descriptives of values, interned among equal objects and updated for mask.
CRefPtr<Descriptives> DescriptivesOf(DescriptiveValues* values, int32_t mask);

// The variable's descriptive object, of the kind its type asks (Descriptives for a
// continuous type, DescriptivesCategorical for a categorical one, else
// DescriptivesGeneral), made and cached in the variable when there is none or the type
// changed, and updated for mask.
DescriptivesGeneral* DescriptivesFor(Variable* variable, int32_t mask);
// The same as the continuous kind; null when the variable's type is not continuous.
Descriptives* ContinuousDescriptivesFor(Variable* variable, int32_t mask);
// The interned paired statistics of a and b, updated for mask.
CRefPtr<CoDescriptives> CoDescriptivesFor(Variable* a, Variable* b, int32_t mask);
