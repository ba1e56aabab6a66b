// The analysis-of-variance model: the values of the data columns arranged in a grid of
// cells by one or two factors, cell and level means, and per model term its sum of
// squares and degrees of freedom with the residual (within-cell) ones.
//
// A one-way repeated-measures design (one within-subjects factor) gets a second,
// implicit factor of one group per subject; its interaction is pooled into the residual.
// Sums of squares come from cell and level means: exact for one factor and for balanced
// two-factor designs.
//
// Precision: every sum is taken over deviations from a provisional value (the first
// value used), which is added back to every mean shown. Sums of raw values lose the F
// when the values share many leading digits (equal values of magnitude 1e12 would give
// a spurious F); the deviations keep them. The deviations are scaled by 2^-e, e the
// exponent above the largest |value| (GetScaleExponent), so that their squares neither
// overflow nor underflow: F, the level SDs and the contrasts' SEs are formed from the
// scaled sums at any scale, and a sum of squares in the data's units is missing where a
// double cannot hold it.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/criteria.h"
#include "data/crosstab.h"
#include "data/variable.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "numerics/numeric_utils.h"

class ANOVA : public CRefCounted {
 public:
  // A split of the grid with the factor's variables: the grouping variable of a
  // between-subjects factor, the members of a within-subjects factor, none for the
  // subjects factor (a fixed group count, one group per data row).
  class Factor : public Criteria::SplitBy {
   public:
    // A template split by the list's first variable with all its categories selected
    // (for a repeated-measures member: one group per member of its group).
    explicit Factor(const Variables& list);
    // The subjects factor: a fixed group count and no variables.
    explicit Factor(int32_t subjects);
    Factor(const Factor& other, ANOVA* owner, int32_t index);

    bool IsWithinSubjects() const;
    bool IsSubjects() const { return GetFixedCount() > 0; }
    bool IsBetweenSubjects() const { return !IsSubjects() && !IsWithinSubjects(); }
    const Variables& GetVariables() const { return *m_variables; }
    int32_t GetIndex() const { return m_index; }
    ANOVA* GetModel() const { return m_owner; }
    // The repeated-measures group's name; the split variable's name when the data name
    // is automatic; else "data by split".
    CStr GetName() const;

   private:
    CRefPtr<Variables> m_variables;
    ANOVA* m_owner = nullptr;
    int32_t m_index = 0;
  };

  class Term {
   public:
    // The level mean (the cell mean for the last term), with the provisional value
    // added back.
    double GetLevelMean(int32_t level) const;
    // Level i's mean less level j's, formed from their deviations from the provisional value
    // (as on the data less that value, an exact shift): the digits the two means share are
    // not lost in their rounding. Missing where a double cannot hold it.
    double GetLevelDifference(int32_t i, int32_t j) const;
    // F and p against the residual mean square; missing when it is zero on the data's
    // own scale.
    double GetF() const;
    double GetP() const;
    CStr GetName() const;
    int32_t GetLevelCount() const;
    // Level index of a cell over the term's factors, the first least significant.
    int32_t LevelOf(const int32_t* positions) const;

    CDynArrayOf<double> levelMeans;    // scaled deviations from the provisional value
    CDynArrayOf<double> levelSS;       // main effects only; scaled by 2^-2e
    CDynArrayOf<int32_t> levelCounts;  // main effects only
    CDynArrayOf<Factor*> factors;
    CDynArrayOf<int32_t> contained;
    int32_t highestLevel = -1;
    double currentEffect = 0;
    ANOVA* model = nullptr;
    double scaledSS = 0;  // scaled by 2^-2e
    double SS = 0;        // in the data's units squared; missing where a double cannot hold it
    int32_t DF = 0;
  };

  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CRefCounted::IsOfType(tag); }

  ANOVA();
  ANOVA(const ANOVA&) = delete;
  ANOVA& operator=(const ANOVA&) = delete;
  ~ANOVA() override;

  // Appends a factor copied from the template; its categories' groups are put in their
  // display order.
  void AddFactor(const Factor& factorTemplate);
  void SetVariables(const Variables& list);
  const Variables& GetVariables() const { return *m_variables; }
  // Builds the terms and computes every sum; once per model.
  void Calculate();
  // Merges the interaction terms into the residual.
  void PoolInteractions();

  int32_t GetFactorCount() const { return m_grid->GetFactorCount(); }
  Factor* GetFactor(int32_t i) const { return static_cast<Factor*>(m_grid->GetFactor(i)); }
  int32_t GetTermCount() const { return m_terms.GetSize(); }
  Term& GetTerm(int32_t i) const { return *m_terms[i]; }
  Crosstab* GetGrid() const { return m_grid; }
  bool IsRepeatedMeasures() const;

  Variable* GetCellMeans() const { return m_cellMeans; }
  Variable* GetCellCounts() const { return m_cellCounts; }
  double GetCellMean(int32_t cell) const {
    return m_provisional + std::ldexp(m_cellDeviation[cell], m_scaleExponent);
  }
  int32_t GetCellCount(int32_t cell) const { return m_counts[cell]; }
  int32_t GetCellTotal() const { return m_counts.GetSize(); }
  double GetGrandSum() const { return m_grandSum; }
  double GetGrandMean() const { return m_provisional + std::ldexp(m_grandDeviation, m_scaleExponent); }
  int32_t GetN() const { return m_n; }
  int32_t GetCommonCellSize() const { return m_commonCellSize; }
  // In the data's units squared; missing where a double cannot hold it.
  double GetResidualSS() const { return FromScaled(m_residualSS, 2 * m_scaleExponent); }
  // Sums of squares are kept scaled by 2^-2 GetScaleExponent().
  double GetScaledResidualSS() const { return m_residualSS; }
  int32_t GetScaleExponent() const { return m_scaleExponent; }
  int32_t GetResidualDF() const { return m_residualDF; }
  double GetProvisional() const { return m_provisional; }

 private:
  // Visits (cell, positions, value) of every value in a selected cell.
  template <class Visit>
  void Walk(Visit visit);
  void BuildTerms();

  CRefPtr<Variable> m_cellMeans;
  CRefPtr<Variable> m_cellCounts;
  double m_grandSum = 0;
  double m_grandDeviation = 0;
  double m_provisional = 0;
  int32_t m_scaleExponent = 0;
  int32_t m_n = 0;
  CRefPtr<Variables> m_variables;
  CRefPtr<Crosstab> m_grid;
  CDynArrayOf<Term*> m_terms;
  CDynArrayOf<double> m_cellDeviation;
  CDynArrayOf<int32_t> m_counts;
  int32_t m_commonCellSize = -1;
  double m_residualSS = 0;
  int32_t m_residualDF = 0;
  bool m_calculated = false;
};

enum : uint32_t {
  IDS_ANOVA_WITHIN = 2190,
  IDS_ANOVA_BETWEEN = 2191,
};
