#include "data/anova.h"

#include <cmath>

#include "data/rowcursor.h"
#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "numerics/numeric_utils.h"

namespace {

constexpr uint32_t kIdsMean = 2021;
constexpr uint32_t kIdsCount = 54;

// A variable's name as its column names it. The data and factor joined from the groups of
// an independent-groups dataset carry those groups in their criteria, and their display
// names list them ("Method - Phonics, Whole word, Mixed"): the levels of the factor, not
// part of its name.
CStr ColumnName(const Variable& variable) { return variable.GetSource()->GetName(); }

}  // namespace

// ---- ANOVA::Factor ----

ANOVA::Factor::Factor(const Variables& list)
    : Criteria::SplitBy(list, true, false), m_variables(new Variables(list)) {}

ANOVA::Factor::Factor(int32_t subjects) : Criteria::SplitBy(subjects), m_variables(new Variables()) {}

ANOVA::Factor::Factor(const Factor& other, ANOVA* owner, int32_t index)
    : Criteria::SplitBy(other), m_variables(new Variables(*other.m_variables)), m_owner(owner), m_index(index) {}

bool ANOVA::Factor::IsWithinSubjects() const {
  if (IsSubjects() || m_variables->IsEmpty()) return false;
  return m_variables->GetAt(0)->GetSource()->GetGroup() != nullptr;
}

CStr ANOVA::Factor::GetName() const {
  if (IsWithinSubjects()) return m_variables->GetAt(0)->GetSource()->GetGroup()->GetName();
  CStr split = m_variables->IsEmpty() ? CStr() : ColumnName(*m_variables->GetAt(0));
  const Variables* data = m_owner ? &m_owner->GetVariables() : nullptr;
  if (data == nullptr || data->IsEmpty()) return split;
  Variable* first = data->GetAt(0);
  if (first->GetSource()->IsAutoName()) return split;
  CStr dataName;
  if (data->GetSize() > 1) data->GetCommonName(dataName, nullptr, 0, false);
  if (dataName.IsEmpty()) dataName = ColumnName(*first);
  CStr name = dataName;
  name += " ";
  name += CStr::Load(IDS_BY);
  name += " ";
  name += split;
  return name;
}

// ---- ANOVA::Term ----

int32_t ANOVA::Term::GetLevelCount() const {
  int32_t levels = 1;
  for (Factor* factor : factors) levels *= factor->GetGroupCount();
  return levels;
}

int32_t ANOVA::Term::LevelOf(const int32_t* positions) const {
  int32_t level = 0;
  int32_t weight = 1;
  for (Factor* factor : factors) {
    level += positions[factor->GetIndex()] * weight;
    weight *= factor->GetGroupCount();
  }
  return level;
}

double ANOVA::Term::GetLevelMean(int32_t level) const {
  if (levelMeans.IsEmpty()) return model->GetCellMean(level);
  return model->m_provisional + std::ldexp(levelMeans[level], model->m_scaleExponent);
}

double ANOVA::Term::GetLevelDifference(int32_t i, int32_t j) const {
  const CDynArrayOf<double>& deviations = levelMeans.IsEmpty() ? model->m_cellDeviation : levelMeans;
  return FromScaled(deviations[i] - deviations[j], model->m_scaleExponent);
}

double ANOVA::Term::GetF() const {
  // Mean squares on the model's scale, where no sum overflowed or underflowed.
  const double residualMS = model->m_residualSS / model->m_residualDF;
  const double termMS = scaledSS / DF;
  // No F when the residual scatter is zero on the data's own scale (the rounding of values
  // around their mean), whatever the data's unit; the bound does not grow with n, since F
  // needs only the deviations.
  const double residualSD = std::sqrt(residualMS);
  const double magnitude = std::ldexp(std::fabs(model->GetGrandMean()), -model->m_scaleExponent) +
                           std::sqrt(std::fabs(termMS)) + residualSD;
  if (IsNearlyZero(residualSD, SpreadScale(magnitude, 0, 1)) || !std::isfinite(residualMS)) return theMissingValue;
  return FiniteOrMissing(termMS / residualMS);
}

double ANOVA::Term::GetP() const {
  const double f = GetF();
  if (!std::isfinite(f)) return theMissingValue;
  return FisherFP(f, DF, model->m_residualDF, UpperTail);
}

CStr ANOVA::Term::GetName() const {
  if (model->GetFactorCount() == 2 && !model->GetFactor(0)->IsBetweenSubjects()) {
    const uint32_t id = factors[0]->GetIndex() == 0 ? IDS_ANOVA_WITHIN : IDS_ANOVA_BETWEEN;
    const CStr first = model->GetFactor(0)->GetName();
    return CStr::FormatMessage(id, "%s", first.c_str());
  }
  CStr name;
  for (int32_t i = 0; i < factors.GetSize(); ++i) {
    // The run's first number is the font size the report writer gives it: 0 keeps the
    // label's own size (1 would draw the sign in a 1-point font, too small to read).
    if (i > 0) name += RichTextRun(" \xB4 ", 0, 0, "Symbol");
    const Variables& variables = factors[i]->GetVariables();
    if (!variables.IsEmpty()) name += ColumnName(*variables.GetAt(0));
  }
  return name;
}

// ---- ANOVA ----

ANOVA::ANOVA() : m_variables(new Variables()), m_grid(new Crosstab()) {}

ANOVA::~ANOVA() {
  for (Term* term : m_terms) delete term;
}

void ANOVA::AddFactor(const Factor& factorTemplate) {
  CRefPtr<Factor> factor = new Factor(factorTemplate, this, GetFactorCount());
  if (factor->GetCategories()) factor->Reselect();
  m_grid->AddFactor(factor);
}

void ANOVA::SetVariables(const Variables& list) { m_variables = new Variables(list); }

bool ANOVA::IsRepeatedMeasures() const {
  return GetFactorCount() == 2 && GetFactor(0)->IsWithinSubjects() && GetFactor(1)->IsSubjects();
}

template <class Visit>
void ANOVA::Walk(Visit visit) {
  const int32_t factors = GetFactorCount();
  CRefPtr<Variables> data = new Variables(*m_variables);
  // The member columns of a within-subjects factor follow the data columns; each has a
  // fixed group position.
  CDynArrayOf<int32_t> memberPositions;
  memberPositions.SetSize(data->GetSize());
  for (int32_t j = 0; j < data->GetSize(); ++j) memberPositions[j] = -1;
  int32_t withinFactor = -1;
  for (int32_t f = 0; f < factors; ++f) {
    Factor* factor = GetFactor(f);
    if (!factor->IsWithinSubjects()) continue;
    withinFactor = f;
    const Variables& members = factor->GetVariables();
    for (int32_t j = 0; j < members.GetSize(); ++j) {
      Category* level = members.GetAt(j)->GetSource()->GetGroupCategory(0);
      data->List().Add(members.GetAt(j));
      memberPositions.Add(level ? factor->GroupOf(level->GetCode()) : -1);
    }
  }
  if (data->IsEmpty()) return;
  Criteria* criteria = data->GetAt(0)->GetCriteria();
  // The grouping variables of the between-subjects factors, read under the data's rows.
  CRefPtr<Variables> grouping = new Variables();
  CDynArrayOf<int32_t> groupingFactor;
  for (int32_t f = 0; f < factors; ++f) {
    Factor* factor = GetFactor(f);
    if (!factor->IsBetweenSubjects()) continue;
    grouping->List().Add(Variable::Create(factor->GetSource(), criteria));
    groupingFactor.Add(f);
  }

  RowCursor cursor(RowCursor::Forward, 0, -1);
  RowCursor::ColumnList dataColumns(&cursor, *data, DataMap::AccessRead);
  RowCursor::ColumnList groupColumns(&cursor, *grouping, DataMap::AccessRead);
  int32_t positions[2] = {0, 0};
  CDynArrayOf<int32_t> position;
  position.SetSizeZeroed(factors);
  while (cursor.Next()) {
    bool selected = true;
    for (int32_t g = 0; g < groupColumns.GetSize(); ++g) {
      const int32_t f = groupingFactor[g];
      position[f] = GetFactor(f)->GroupOf(groupColumns[g]->GetCode());
      if (position[f] < 0) selected = false;
    }
    if (!selected) continue;
    for (int32_t f = 0; f < factors; ++f) {
      if (!GetFactor(f)->IsSubjects()) continue;
      // One group per subject: the subject is the row (the cursor starts at row 0).
      position[f] = cursor.GetRow() < GetFactor(f)->GetGroupCount() ? cursor.GetRow() : -1;
      if (position[f] < 0) selected = false;
    }
    if (!selected) continue;
    for (int32_t j = 0; j < dataColumns.GetSize(); ++j) {
      if (withinFactor >= 0) {
        position[withinFactor] = memberPositions[j];
        if (position[withinFactor] < 0) continue;
      }
      int32_t cell = 0;
      int32_t weight = 1;
      for (int32_t f = 0; f < factors; ++f) {
        if (f < 2) positions[f] = position[f];
        cell += position[f] * weight;
        weight *= GetFactor(f)->GetGroupCount();
      }
      visit(cell, positions, dataColumns[j]->GetDouble());
    }
  }
}

void ANOVA::BuildTerms() {
  const int32_t factors = GetFactorCount();
  for (int32_t f = 0; f < factors; ++f) {
    Term* term = new Term();
    term->model = this;
    term->factors.Add(GetFactor(f));
    m_terms.Add(term);
  }
  if (factors == 2) {
    Term* term = new Term();
    term->model = this;
    term->factors.Add(GetFactor(0));
    term->factors.Add(GetFactor(1));
    term->contained.Add(0);
    term->contained.Add(1);
    m_terms.Add(term);
  }
}

void ANOVA::Calculate() {
  if (m_calculated) return;
  m_calculated = true;

  // 1. The implicit subjects factor of a repeated-measures design.
  if (GetFactorCount() == 1 && GetFactor(0)->IsWithinSubjects()) {
    Variable* first = GetFactor(0)->GetVariables().GetAt(0);
    first->Refresh();
    AddFactor(Factor(first->GetCount()));
  }
  // 2. Terms.
  BuildTerms();
  const int32_t termCount = m_terms.GetSize();
  const int32_t factorCount = GetFactorCount();

  // 3. Cell sums, as deviations from the first value used, scaled by 2^-e with e the
  // exponent above the largest |value| (a power of two rounds nothing), so that no square
  // of a deviation overflows or underflows whatever the data's unit. The sums are taken
  // unscaled and scaled after; only when they overflowed are they taken again on the scale.
  m_grid->Refresh();
  const int32_t cells = m_grid->GetCellCount();
  bool provisionalSet = false;
  double largest = 0;
  auto sumDeviations = [&](int32_t e) {
    const double scale = std::ldexp(1.0, -e);  // a power of two: the products are exact
    m_cellDeviation.SetSizeZeroed(cells);
    m_counts.SetSizeZeroed(cells);
    m_n = 0;
    m_grandDeviation = 0;
    Walk([&](int32_t cell, const int32_t*, double x) {
      if (!std::isfinite(x) || IsMissing(x)) return;
      if (!provisionalSet) {
        m_provisional = x;
        provisionalSet = true;
      }
      const double deviation = x * scale - m_provisional * scale;
      largest = std::fmax(largest, std::fabs(x));
      ++m_n;
      m_grandDeviation += deviation;
      m_cellDeviation[cell] += deviation;
      ++m_counts[cell];
    });
  };
  sumDeviations(0);
  m_scaleExponent = ScaleExponentAbove(largest);
  if (std::isfinite(m_grandDeviation)) {
    m_grandSum = m_provisional * m_n + m_grandDeviation;
    m_grandDeviation = std::ldexp(m_grandDeviation, -m_scaleExponent);
    for (double& sum : m_cellDeviation) sum = std::ldexp(sum, -m_scaleExponent);
  } else {
    sumDeviations(m_scaleExponent);
    m_grandSum = m_provisional * m_n + std::ldexp(m_grandDeviation, m_scaleExponent);
  }

  // 4. Levels.
  m_commonCellSize = cells > 0 ? m_counts[0] : -1;
  m_grandDeviation /= m_n;
  for (int32_t t = 0; t < termCount; ++t) {
    Term& term = *m_terms[t];
    term.DF = 1;
    for (Factor* factor : term.factors) term.DF *= factor->GetGroupCount() - 1;
    if (t < termCount - 1) term.levelMeans.SetSizeZeroed(term.GetLevelCount());
    if (term.factors.GetSize() == 1) {
      term.levelSS.SetSizeZeroed(term.GetLevelCount());
      term.levelCounts.SetSizeZeroed(term.GetLevelCount());
    }
  }
  int32_t positions[2] = {0, 0};
  auto positionsOf = [&](int32_t cell) {
    int32_t rest = cell;
    for (int32_t f = 0; f < factorCount && f < 2; ++f) {
      const int32_t groups = GetFactor(f)->GetGroupCount();
      positions[f] = groups > 0 ? rest % groups : 0;
      rest = groups > 0 ? rest / groups : 0;
    }
  };
  for (int32_t cell = 0; cell < cells; ++cell) {
    positionsOf(cell);
    m_cellDeviation[cell] /= m_counts[cell];
    if (m_counts[cell] != m_commonCellSize) m_commonCellSize = -1;
    for (int32_t t = 0; t < termCount; ++t) {
      Term& term = *m_terms[t];
      const int32_t level = term.LevelOf(positions);
      if (!term.levelCounts.IsEmpty()) term.levelCounts[level] += m_counts[cell];
      if (!term.levelMeans.IsEmpty()) term.levelMeans[level] += m_cellDeviation[cell];
    }
  }
  for (int32_t t = 0; t < termCount - 1; ++t) {
    Term& term = *m_terms[t];
    const double cellsPerLevel = static_cast<double>(cells) / term.GetLevelCount();
    for (double& mean : term.levelMeans) mean /= cellsPerLevel;
  }

  // 5. Term sums of squares: each level once, at its first cell.
  for (Term* term : m_terms) term->highestLevel = -1;
  for (int32_t cell = 0; cell < cells; ++cell) {
    positionsOf(cell);
    for (int32_t t = 0; t < termCount; ++t) {
      Term& term = *m_terms[t];
      const int32_t level = term.LevelOf(positions);
      term.currentEffect = term.levelMeans.IsEmpty() ? m_cellDeviation[cell] : term.levelMeans[level];
      if (level <= term.highestLevel) continue;
      for (int32_t c : term.contained) term.currentEffect -= m_terms[c]->currentEffect;
      const double deviation = term.factors.GetSize() == 1 ? term.currentEffect - m_grandDeviation
                                                           : term.currentEffect + m_grandDeviation;
      term.scaledSS += m_counts[cell] * deviation * deviation;
      term.highestLevel = level;
    }
  }

  // 6. Residual, and each main effect's sums of squares per level.
  const double scale = std::ldexp(1.0, -m_scaleExponent);
  const double provisional = m_provisional * scale;
  Walk([&](int32_t cell, const int32_t* at, double x) {
    if (!std::isfinite(x) || IsMissing(x)) return;
    const double deviation = x * scale - provisional;
    const double residual = deviation - m_cellDeviation[cell];
    m_residualSS += residual * residual;
    for (Term* term : m_terms) {
      if (term->levelSS.IsEmpty()) continue;
      const int32_t level = term->LevelOf(at);
      const double mean = term->levelMeans.IsEmpty() ? m_cellDeviation[cell] : term->levelMeans[level];
      term->levelSS[level] += (deviation - mean) * (deviation - mean);
    }
  });
  m_residualDF = m_n - cells;

  // 7. Scaling by the factors a term leaves out.
  for (Term* term : m_terms) {
    for (int32_t f = 0; f < factorCount; ++f) {
      bool inTerm = false;
      for (Factor* factor : term->factors) inTerm = inTerm || factor->GetIndex() == f;
      if (!inTerm) term->scaledSS *= GetFactor(f)->GetGroupCount();
    }
    term->SS = FromScaled(term->scaledSS, 2 * m_scaleExponent);
  }

  // The cell variables, with the provisional value added back.
  m_cellMeans = CreateVariable(m_grid, TypeContinuous, nullptr, CStr::Load(kIdsMean), nullptr);
  m_cellMeans->HasChanged();
  m_cellCounts = CreateVariable(m_grid, TypeLong, nullptr, CStr::Load(kIdsCount), nullptr);
  m_cellCounts->HasChanged();
  DataCache* means = m_cellMeans->GetCache();
  DataCache* counts = m_cellCounts->GetCache();
  for (int32_t cell = 0; cell < cells; ++cell) {
    if (cell < means->GetRowCount()) *static_cast<double*>(means->GetAt(cell)) = GetCellMean(cell);
    if (cell < counts->GetRowCount()) *static_cast<int32_t*>(counts->GetAt(cell)) = m_counts[cell];
  }
  means->MarkChanged();
  counts->MarkChanged();

  // 8. Repeated measures: the treatment x subjects interaction is the residual.
  if (IsRepeatedMeasures()) PoolInteractions();
}

void ANOVA::PoolInteractions() {
  const int32_t factors = GetFactorCount();
  while (m_terms.GetSize() > factors) {
    Term* term = m_terms[factors];
    m_residualSS += term->scaledSS;
    m_residualDF += term->DF;
    delete term;
    m_terms.RemoveAt(factors);
  }
}
