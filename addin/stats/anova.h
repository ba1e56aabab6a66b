// The analysis-of-variance tests over the ANOVA model: the one-way between-subjects test
// with its multiple comparisons (Contrasts), the analysis-of-variance table they share
// (TableANOVA), and the ANOVA exchange that builds and computes the model in the
// validation pass.
#pragma once

#include <cstdint>

#include "data/anova.h"
#include "foundation/refcount.h"
#include "stats/parameters.h"
#include "stats/result_tables.h"
#include "stats/string_array.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

class Variable;
class Variables;

// Error protections of the contrasts, the same index in both protection members.
enum : int32_t {
  kProtectionDunnett = 0,
  kProtectionTukey = 1,
  kProtectionScheffe = 2,
  kProtectionBonferroni = 3,
  kProtectionLSD = 4,
};
// Contrast kinds.
enum : int32_t { kContrastsNone = 0, kContrastsPairwise = 1, kContrastsControl = 2 };

class TableANOVA : public Results {
 public:
  explicit TableANOVA(int32_t rows = 0);
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(TableANOVA)); }
  void SetSize(int32_t rows);
  // One row per model term, the residual and the total.
  void SetFromANOVA(const ANOVA& model);

  CStrArray names;
  CDynArrayOf<double> SS;
  CDynArrayOf<double> MS;
  CDynArrayOf<double> F;
  CDynArrayOf<double> p;
  CDynArrayOf<int32_t> DF;
  double SSwithin = theMissingValue;
  double MSwithin = theMissingValue;
  double SStotal = theMissingValue;
  int32_t DFwithin = 0;
  int32_t DFtotal = 0;
};

class Contrasts : public Results {
 public:
  const Field* const* GetFields() const override;
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(Contrasts)); }
  // Fills the contrasts between the groups of one factor of a computed model.
  void Compute(const ANOVA& model, const ANOVA::Factor& factor, int32_t kind, int32_t protection,
               int32_t controlGroup);
  // The critical multiplier of a protection for k groups, m contrasts and df.
  static double Critical(int32_t protection, double alpha, int32_t k, int32_t m, int32_t df);

  CStrArray groupNames;
  CDynArrayOf<double> contrasts;
  ARRAY_CI intervals;
  CStrArray marks;
  CStr protectionName;
};

// The descriptive table (n, mean, SD, SE per group) of one factor of a computed model;
// answers the total n.
int32_t SetDescriptivesFromANOVA(TableDescriptives& table, const ANOVA& model, int32_t factorIndex);

// The ANOVA exchange. Between-subjects factors: 1 (the several-groups form of the
// independent-samples exchange) or 2; within-subjects factors: 0 or 1. The validation
// pass builds the model into the member and computes it. interaction may be null.
// factor, when given, receives the one-factor form's grouping variable in every pass:
// the groups a dialog offers before a validation pass has built the model.
void ExchangeANOVA(int32_t betweenFactors, int32_t withinFactors, CRefPtr<ANOVA>& model, bool* interaction,
                   CRefPtr<Variable>* factor = nullptr);

class ANOVA1between : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ANOVA> model;
  CRefPtr<Variable> data;
  int32_t contrastKind = kContrastsNone;
  int32_t controlGroup = 0;
  int32_t protectionControl = kProtectionDunnett;
  int32_t protectionPairwise = kProtectionTukey;
  N n;
  TableDescriptives descriptives;
  TableANOVA table;
  Contrasts contrasts;
};

// One-way within-subjects (repeated-measures) ANOVA.
class ANOVA1within : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ANOVA> model;
  CRefPtr<Variable> data;
  N n;
  TableDescriptives descriptives;
  TableANOVA table;
};

// Two-way between-subjects ANOVA of a balanced design, with an optional interaction.
class ANOVA2between : public Test {
 public:
  const Field* const* GetFields() const override;
  Info* GetInfo() const override;
  void ExchangeParameters() override;
  void Calculate() override;

  CRefPtr<ANOVA> model;
  CRefPtr<Variable> data;
  bool interaction = false;
  N n;
  TableDescriptives descriptivesA;
  TableDescriptives descriptivesB;
  TableANOVA table;
};
