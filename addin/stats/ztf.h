// The parametric tests of means and variances: the one-sample z-test with a known
// population SD, the t-tests of one sample, two independent samples (pooled or Welch) and
// paired samples, which share TTest's members, fields and final step, and the F test of
// two variances.
#pragma once

#include <cstdint>

#include "foundation/refcount.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

class Variable;

class TTest : public Test {
 public:
  const Field* const* GetFields() const override;

  CRefPtr<Variable> variable;
  N n;
  TableDescriptives table;
  double difference = theMissingValue;
  double se = theMissingValue;
  CI ci;
  double t = theMissingValue;
  double df = theMissingValue;
  P p;

 protected:
  // CI, t and p from the difference, its standard error and DF.
  void FinishCalculation();
};

class TTest1 : public TTest {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  double hypothesisedMean = theMissingValue;
};

class TTestIndependent : public TTest {
 public:
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> group1;
  CRefPtr<Variable> group2;
  CRefPtr<Variable> factor;
  CRefPtr<Variable> data;
  bool unequalVariances = false;
};

class TTestPaired : public TTest {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> variable1;
  CRefPtr<Variable> variable2;
  CRefPtr<Variable> differences;
  // The table's rows (the two variables, then their differences), whose figures take
  // their formats row by row.
  CRefPtr<Variables> rows;
};

class ZTest1 : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> variable;
  double hypothesisedMean = theMissingValue;
  double populationSD = theMissingValue;
  N n;
  TableDescriptives table;
  double difference = theMissingValue;
  double se = theMissingValue;
  CI ci;
  double z = theMissingValue;
  P p;
};

class FTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> group1;
  CRefPtr<Variable> group2;
  CRefPtr<Variable> factor;
  CRefPtr<Variable> data;
  N n;
  TableDescriptives table;
  double f = theMissingValue;
  int32_t df[2] = {0, 0};
  P p;
  CI ci;
};
