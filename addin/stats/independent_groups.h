// The tests of independent groups: the rank tests over IndependentRanksTest (Mann-Whitney,
// Kruskal-Wallis) and the median test, with the two proportion calculations the median
// test runs on its table (Fisher's exact test for two groups, chi-square otherwise).
//
// Each test reads its groups from the independent-samples exchange: one variable per
// group, in the order the sides give. The pooled data are ranked here with mid-ranks for
// ties.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/refcount.h"
#include "numerics/exact.h"
#include "stats/parameters.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/proportions.h"
#include "stats/value_records.h"

class Variable;
class Variables;

// The values of each group, read under each group variable's criteria (missing values
// dropped).
std::vector<std::vector<double>> GroupValues(const Variables& groups);

class IndependentRanksTest : public Test {
 public:
  const Field* const* GetFields() const override;

  CRefPtr<Variable> factor;
  CRefPtr<Variable> data;
  N n;
  TableRanks ranks;
  CRefPtr<Variables> groups;  // the split groups of the last validate pass

 protected:
  // The groups: those of the validate pass, else data split by factor.
  CRefPtr<Variables> CurrentGroups();
  // Ranks the pooled groups, fills the table (names, n, rank sums, mean ranks) and n with
  // the data's rows left out (N::SetFromGroups), and answers the tie-group sizes and the
  // percentage of tied values.
  void RankGroups(const Variables& list, TieList& ties, double& tiedPercent);
};

class MannWhitneyTest : public IndependentRanksTest {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> group1;
  CRefPtr<Variable> group2;
  double difference = theMissingValue;
  CI ci;
  double u = theMissingValue;
  P p;
};

class KruskalWallisTest : public IndependentRanksTest {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  double kw = theMissingValue;
  P p;
};

class MedianTest : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<Variable> factor;
  CRefPtr<Variable> data;
  N n;
  TableMedians medians;
  double median = theMissingValue;
  P p;
  CRefPtr<Variables> groups;
};

// The median test's p comes from FisherExactTest (two groups) or ChiSquareTest on its table
// of counts (proportions.h).

// Copies a p-value record (method, tails, flags, ties percentage and p).
void CopyP(P& to, const P& from);
