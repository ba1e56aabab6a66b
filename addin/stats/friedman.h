// Tests that rank the repeated measures of each subject among themselves
// (PairedRanksTest) and the Friedman test over them.
#pragma once

#include "foundation/refcount.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

class TieCounts;
class Variables;

class PairedRanksTest : public Test {
 public:
  const Field* const* GetFields() const override;

  // Ranks each row's measures among themselves into the summary table; every row's tie
  // groups go to ties.
  void BuildRanks(TieCounts& ties);

  CRefPtr<Variables> measures;
  N n;
  TableRanks table;
};

class FriedmanTest : public PairedRanksTest {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  double fr = theMissingValue;
  P p;
};
