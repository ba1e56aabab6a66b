// One-way between-subjects ANOVA, its contrasts and ANOVA table, and the ANOVA exchange.
#include "stats/anova.h"

#include <cmath>

#include "data/categories.h"
#include "data/dataset.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/critical_tables.h"
#include "numerics/distributions.h"
#include "numerics/missing.h"
#include "numerics/numeric_utils.h"
#include "stats/label_ids.h"
#include "stats/shared_exchanges.h"

namespace {

// Resource identifiers for the result labels, option texts and error messages used below.
// kTextProtectionFirst is offset by the protection code to load that method's name in
// Contrasts::Compute.
enum : int32_t {
  kLabelSS = 2020,
  kLabelDF = 2038,
  kLabelMS = 2180,
  kLabelF = 2116,
  kLabelSSwithin = 2181,
  kLabelDFwithin = 2182,
  kLabelMSwithin = 2183,
  kLabelSStotal = 2184,
  kLabelDFtotal = 2185,
  kLabelContrast = 2052,
  kLabelSignificant = 2188,
  kLabelProtection = 2189,
  kLabelDescriptive = 2016,
  kLabelContrasts = 2227,
  kTextProtectionFirst = 7096,
  kMessageLevel = 8002,
  kMessageDunnett = 8003,
  kMessageTukey = 8004,
  kLabelDescriptivesA = 2186,
  kLabelDescriptivesB = 2187,
  kMessageUnbalanced = 160,
  kMessageNoInteraction = 161,
  kMessageTooSmall = 162,
  kMessageReplicates = 6005,
  kStateVisible = Parameters::StateVisible,
  kStateDisabled = Parameters::StateDisabled,
};

// Mark stored in the Significant column for a contrast whose interval lies wholly on one side of
// zero. Other rows get an empty string, so the column has one entry per contrast.
constexpr const char* kSignificant = "(significant)";
// Largest number of contrasts allowed with Tukey protection. Pairwise contrasts over 6 groups give
// 15 and pass; 7 groups give 21, and ExchangeParameters throws kMessageTukey with 21.
constexpr int32_t kTukeyMaxContrasts = 20;
// Largest number of contrasts allowed with Dunnett protection. Against a control, 10 groups give 9
// contrasts and pass; 11 groups give 10 and are rejected.
constexpr int32_t kDunnettMaxContrasts = 9;

// The data selector accepts only continuous variables; the factor selector accepts nominal or
// ordinal ones.
Parameter theDataParameter(5008, Parameter::KindVariables | Parameter::TypeMaskContinuous);
Parameter theFactorParameter(5016,
                             Parameter::KindVariables | Parameter::TypeMaskNominal | Parameter::TypeMaskOrdinal);

// Shares the data parameter's text, with its own type mask. It selects the two-way replicate
// columns and also checks, through Accepts, the data column taken from an independent dataset.
Parameter theDataReplicatesParameter(5008, 0x1404);

// Descriptor for ANOVA1within; ANOVA1within::GetInfo returns this single instance, and CreateTest
// makes a new test on each call.
class ANOVA1withininfo : public Test::Info {
 public:
  ANOVA1withininfo() : Info(&ModuleGeneral, 1030, 1511, "anova1w") {}
  Test* CreateTest() override { return new ANOVA1within; }
} theANOVA1withininfo;

// Descriptor for ANOVA2between, returned by its GetInfo; CreateTest allocates a fresh test each
// time.
class ANOVA2betweeninfo : public Test::Info {
 public:
  ANOVA2betweeninfo() : Info(&ModuleGeneral, 1031, 1515, "anova2b") {}
  Test* CreateTest() override { return new ANOVA2between; }
} theANOVA2betweeninfo;

// Descriptor for ANOVA1between, returned by its GetInfo; CreateTest allocates a fresh test each
// time.
class ANOVA1betweeninfo : public Test::Info {
 public:
  ANOVA1betweeninfo() : Info(&ModuleGeneral, 1029, 1513, "anova1b") {}
  Test* CreateTest() override { return new ANOVA1between; }
} theANOVA1betweeninfo;

// Collect pass on an independent two-way dataset: the entry just exchanged defaults to
// the dataset's factor of that kind, and the member with it.
void OfferDatasetFactor(Dataset& dataset, int32_t kind, CRefPtr<Variable>& member) {
  // Acts only in a collect pass that has a current entry, so it must run straight after the
  // exchange of the entry it fills. The first variable whose source kind matches wins; if none
  // matches, both the entry and member stay as they were.
  Parameters* set = Parameters::Current();
  if (set == nullptr || !set->IsMode(Parameters::ModeCollect) || set->GetCurrentEntry() == nullptr) return;
  for (int32_t i = 0; i < dataset.GetVariableCount(); ++i) {
    Variable* variable = dataset.GetVariable(i);
    if (variable->GetSource()->GetKind() != kind) continue;
    member = variable;
    set->GetCurrentEntry()->value.SetObject(new Variables(variable));
    return;
  }
}

// True only when a current parameter set is in validate mode. Models are built, and option limits
// checked, only on such passes.
bool Validating() {
  Parameters* set = Parameters::Current();
  return set != nullptr && set->IsMode(Parameters::ModeValidate);
}

// The number of contrasts of a kind over k groups.
int32_t ContrastCount(int32_t kind, int32_t k) {
  // Pairwise gives every unordered pair, e.g. k = 4 gives 6. Control gives one per non-control
  // group, e.g. k = 4 gives 3. Any other kind gives 0.
  if (kind == kContrastsPairwise) return k * (k - 1) / 2;
  if (kind == kContrastsControl) return k - 1;
  return 0;
}

}  // namespace

// ---- TableANOVA ----

TableANOVA::TableANOVA(int32_t rows) { SetSize(rows); }

// Extends the base result fields. Group names, SS, DF, MS, F and p are per-term arrays (one row
// each), and the within and total lines are scalar fields after them.
const Results::Field* const* TableANOVA::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Results::GetFields(), [this] {
    static Field namesField(Field::StringArray(kLabelGroup, this, &names, kRequestAll, 0));
    static Field ssField(Field::DoubleArray(kLabelSS, this, &SS, kRequestAll, 9 | kStyleUnitless));
    static Field dfField(Field::LongArray(kLabelDF, this, &DF, kRequestAll, 0));
    static Field msField(Field::DoubleArray(kLabelMS, this, &MS, kRequestAll, 9 | kStyleUnitless));
    static Field fField(Field::DoubleArray(kLabelF, this, &F, kRequestAll, 0));
    static Field pField(Field::DoubleArray(kLabelP, this, &p, kRequestAll, 0));
    static Field ssWithinField(Field::Double(kLabelSSwithin, this, SSwithin, kRequestAll, 9 | kStyleUnitless));
    static Field dfWithinField(Field::Long(kLabelDFwithin, this, DFwithin, kRequestAll, 0));
    static Field msWithinField(Field::Double(kLabelMSwithin, this, MSwithin, kRequestAll, 9 | kStyleUnitless));
    static Field ssTotalField(Field::Double(kLabelSStotal, this, SStotal, kRequestAll, 9 | kStyleUnitless));
    static Field dfTotalField(Field::Long(kLabelDFtotal, this, DFtotal, kRequestAll, 0));
  });
}

// Keeps all six per-term arrays the same length, so that row t of each describes the same term.
void TableANOVA::SetSize(int32_t rows) {
  names.SetSize(rows);
  SS.SetSize(rows);
  MS.SetSize(rows);
  F.SetSize(rows);
  p.SetSize(rows);
  DF.SetSize(rows);
}

// The sums and mean squares from the model's scaled sums, each missing where a double
// cannot hold it (squares of values near the largest double, or near the smallest).
void TableANOVA::SetFromANOVA(const ANOVA& model) {
  const int32_t e = model.GetScaleExponent();
  const double residualSS = model.GetScaledResidualSS();
  // The total is accumulated on the model's scale and scaled back once at the end, so a term too
  // large to hold unscaled still adds correctly. It starts from the residual sum.
  double totalSS = residualSS;
  SSwithin = FromScaled(residualSS, 2 * e);
  DFwithin = model.GetResidualDF();
  MSwithin = FromScaled(residualSS / DFwithin, 2 * e);
  // Total DF is the residual DF plus each term's DF. For example, 3 groups of 4 give a term DF of
  // 2 and a residual of 9, so the total is 11.
  DFtotal = DFwithin;
  const int32_t terms = model.GetTermCount();
  SetSize(terms);
  for (int32_t t = 0; t < terms; ++t) {
    const ANOVA::Term& term = model.GetTerm(t);
    names[t] = term.GetName();
    SS[t] = FromScaled(term.scaledSS, 2 * e);
    DF[t] = term.DF;
    MS[t] = FromScaled(term.scaledSS / term.DF, 2 * e);
    F[t] = term.GetF();
    p[t] = term.GetP();
    totalSS += term.scaledSS;
    DFtotal += term.DF;
  }
  SStotal = FromScaled(totalSS, 2 * e);
}

// ---- Contrasts ----

const Results::Field* const* Contrasts::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Results::GetFields(), [this] {
    static Field groupField(Field::StringArray(kLabelGroup, this, &groupNames, kRequestAll, 0));
    static Field contrastField(
        Field::DoubleArray(kLabelContrast, this, &contrasts, kRequestAll, 9 | kStyleSpread | kStyleSumOfValues));
    static Field ciField(Field::Nested(kLabelCI, this, intervals, kRequestAll, 13 | kStyleSpread));
    static Field marksField(Field::StringArray(kLabelSignificant, this, &marks, kRequestAll, 0));
    static Field protectionField(Field::String(kLabelProtection, this, protectionName, kRequestAll, 0));
  });
}

// Returns a multiplier for the SE of a difference, or missing when df < 1, k < 2, m < 1, or the
// protection is not one listed. Tukey's studentized range is divided by √2 because the SE already
// holds both groups' 1/n. Bonferroni splits alpha over the m contrasts, e.g. 0.05/3 for three, and
// √F(1, df) equals the two-sided t.
double Contrasts::Critical(int32_t protection, double alpha, int32_t k, int32_t m, int32_t df) {
  if (df < 1 || k < 2 || m < 1) return theMissingValue;
  switch (protection) {
    case kProtectionDunnett:
      return DunnettCritical(alpha, k, static_cast<uint32_t>(df));
    case kProtectionTukey:
      return StudentizedRangeCritical(alpha, k, static_cast<uint32_t>(df)) / std::sqrt(2.0);
    case kProtectionScheffe:
      return std::sqrt((k - 1) * FisherFQuantile(alpha, k - 1, df, UpperTail));
    case kProtectionBonferroni:
      return std::sqrt(FisherFQuantile(alpha / m, 1, df, UpperTail));
    case kProtectionLSD:
      return std::fabs(StudentTQuantile(alpha, df, 0));
    default:
      return theMissingValue;
  }
}

// Does nothing for kContrastsNone, leaving earlier contrasts in place. Otherwise the group names
// and marks are emptied and re-added, while contrasts and intervals are presized to m and filled
// by row.
void Contrasts::Compute(const ANOVA& model, const ANOVA::Factor& factor, int32_t kind, int32_t protection,
                        int32_t controlGroup) {
  const int32_t k = factor.GetGroupCount();
  if (kind == kContrastsNone) return;
  const int32_t m = ContrastCount(kind, k);
  groupNames.SetSize(0);
  marks.SetSize(0);
  contrasts.SetSize(m);
  intervals.SetSize(m);
  const double alpha = AlphaOfLevel(intervals.level, LevelPrecision::Double);
  const int32_t dfe = model.GetResidualDF();
  // The mean square on the model's scale; each SE is scaled back where a double holds it.
  const int32_t e = model.GetScaleExponent();
  // Mean square error on the model's scale. It is taken per call rather than from TableANOVA so
  // the SE can be rescaled once with e.
  const double mse = model.GetScaledResidualSS() / dfe;
  const double q = Critical(protection, alpha, k, m, dfe);
  const ANOVA::Term& term = model.GetTerm(factor.GetIndex());
  // Groups past the factor's selected count have no label object, so their names print as empty.
  auto label = [&](int32_t i) { return i < factor.GetSelectedCount() ? factor.GetGroup(i)->GetLabel() : CStr(); };
  int32_t row = 0;
  auto addRow = [&](int32_t i, int32_t j) {
    CStr name = label(i);
    name += " v ";
    name += label(j);
    groupNames.Add(name);
    const double contrast = term.GetLevelDifference(i, j);
    // SE of the difference is √(MSE·(1/nᵢ + 1/nⱼ)) on the model's scale; taking the root halves
    // the exponent, so it is scaled back with e, not 2·e.
    const double se = FromScaled(std::sqrt(mse * (1.0 / term.levelCounts[j] + 1.0 / term.levelCounts[i])), e);
    contrasts[row] = contrast;
    double lower = contrast - se * q;
    double upper = contrast + se * q;
    // If either bound overflows, both become missing, which also keeps the row from being marked
    // significant below.
    if (!std::isfinite(lower) || !std::isfinite(upper)) lower = upper = theMissingValue;
    intervals.At(row) = {lower, upper};
    // An interval of no width (no scatter within the groups) says nothing of the difference.
    const bool significant = !IsMissing(lower) && lower < upper && (upper < 0 || lower > 0);
    marks.Add(significant ? CStr(kSignificant) : CStr());
    ++row;
  };
  // Pairwise rows run (0,1), (0,2), …, (1,2), …; for k = 3 that is 0 v 1, 0 v 2, 1 v 2. Control
  // rows put each other group first, e.g. control 1 of 3 gives 0 v 1, 2 v 1. The control position
  // must be one of the k groups for exactly k − 1 rows to fill the presized arrays.
  if (kind == kContrastsPairwise) {
    for (int32_t i = 0; i + 1 < k; ++i)
      for (int32_t j = i + 1; j < k; ++j) addRow(i, j);
  } else if (kind == kContrastsControl) {
    for (int32_t i = 0; i < k; ++i)
      if (i != controlGroup) addRow(i, controlGroup);
  }
  protectionName = CStr::Load(kTextProtectionFirst + protection);
}

// ---- descriptives of a factor ----

int32_t SetDescriptivesFromANOVA(TableDescriptives& table, const ANOVA& model, int32_t factorIndex) {
  // Fills one row per group of the factor and returns the total count over its groups.
  const ANOVA::Factor& factor = *model.GetFactor(factorIndex);
  const int32_t k = factor.GetGroupCount();
  table.SetSize(k);
  table.name = factor.GetName();
  const ANOVA::Term& term = model.GetTerm(factorIndex);
  int32_t total = 0;
  for (int32_t i = 0; i < k; ++i) {
    if (i < factor.GetSelectedCount()) table.rowNames[i] = factor.GetGroup(i)->GetLabel();
    const int32_t n = term.levelCounts[i];
    table.n[i] = n;
    // An empty group has no mean; at least two values are needed for a variance.
    table.mean[i] = n > 0 ? term.GetLevelMean(i) : theMissingValue;
    // The level's variance on the model's scale; SD and SE scaled back where a double holds them.
    const double variance = n > 1 ? term.levelSS[i] / (n - 1) : theMissingValue;
    const int32_t e = model.GetScaleExponent();
    // Both SD and SE are roots of scaled variances, so they scale back with e. For example, n = 5
    // and a level SS of 20 give a variance of 5, SD √5 and SE 1 before rescaling.
    table.sd[i] = IsMissing(variance) ? theMissingValue : FromScaled(std::sqrt(variance), e);
    table.se[i] = IsMissing(variance) ? theMissingValue : FromScaled(std::sqrt(variance / n), e);
    total += n;
  }
  return total;
}

// ---- the ANOVA exchange ----

void ExchangeANOVA(int32_t betweenFactors, int32_t withinFactors, CRefPtr<ANOVA>& model, bool* interaction,
                   CRefPtr<Variable>* factorOut) {
  // Without a current parameter set nothing is exchanged. Only the three between/within shapes
  // below are handled; any other combination does nothing.
  Parameters* set = Parameters::Current();
  if (set == nullptr) return;
  if (betweenFactors == 1 && withinFactors == 0) {
    CRefPtr<Variable> factor;
    CRefPtr<Variable> data;
    ExchangeGroups(&theDataParameter, &theFactorParameter, nullptr, nullptr, &theGroupsParameter, 2, 0x7FFF, factor,
                   data, 1, nullptr, kStateVisible, nullptr);
    // The chosen factor is handed back before the validation check, so callers can offer its
    // groups on passes that build no model.
    if (factorOut != nullptr) *factorOut = factor;
    if (!Validating() || data == nullptr || factor == nullptr) return;
    // Pairing drops rows missing either the value or the factor. The paired set holds the data at
    // position 0 and the factor at 1.
    CRefPtr<Variables> paired = Variables(data).PairedGroupedBy(Variables(factor));
    CRefPtr<ANOVA> built = new ANOVA();
    built->AddFactor(ANOVA::Factor(Variables(paired->GetAt(1))));
    built->SetVariables(Variables(paired->GetAt(0)));
    // Every group keeps a value once the rows are paired, or its mean is undefined.
    CRefPtr<Variables> groups = Variables(paired->GetAt(0)).SplitIntoGroups(built->GetFactor(0));
    if (groups != nullptr) CheckObservations(*groups, 1);
    built->Calculate();
    // The model is replaced only after a successful build; a thrown check leaves the previous one.
    model = built;
    return;
  }
  if (betweenFactors == 2 && withinFactors == 0) {
    // An independent two-way dataset brings its factors (the label column's rows and the
    // header row's columns) and its one data column; a list has replicate columns.
    Dataset* dataset = set->GetDataset();
    const bool independent = dataset != nullptr && dataset->GetLayoutCode() == Dataset::LayoutIndependent;
    CRefPtr<Variable> factorA;
    CRefPtr<Variable> factorB;
    CRefPtr<Variables> data;
    // Each factor's dataset offer follows its own exchange, because OfferDatasetFactor fills the
    // entry just exchanged.
    ExchangeOneVariable(&theFactorAParameter, factorA, kStateVisible, true);
    if (independent) OfferDatasetFactor(*dataset, VariableSource::KindLabelColumnFactor, factorA);
    ExchangeOneVariable(&theFactorBParameter, factorB, kStateVisible, true);
    if (independent) OfferDatasetFactor(*dataset, VariableSource::KindHeaderRowFactor, factorB);
    if (independent) {
      data = new Variables();
      if (dataset->GetVariableCount() > 0) data->AddUnique(dataset->GetVariable(0));
    } else {
      ExchangeVariables(&theDataReplicatesParameter, data, 1, 0, kStateVisible, kMessageReplicates);
    }
    set->NoteIncomplete(0);
    // The interaction flag defaults to false when the caller gives no place to keep it, and the
    // exchanged value is written back.
    bool include = interaction ? *interaction : false;
    ExchangeBool(&theInteractionParameter, &include, kStateVisible);
    if (interaction) *interaction = include;
    // Builds nothing outside validation or while the data or either factor is still unchosen.
    if (!Validating() || data == nullptr || data->IsEmpty() || factorA == nullptr || factorB == nullptr) return;
    // The data of an independent two-way dataset come without a selector, so no selector
    // checked their type: they must be continuous all the same, as replicate columns are.
    if (independent) {
      for (int32_t i = 0; i < data->GetSize(); ++i) {
        if (theDataReplicatesParameter.Accepts(data->GetAt(i))) continue;
        const CStr requirement = theDataReplicatesParameter.RequirementText();
        CStdException::ThrowId(kMessageVariableType, "%s%s", theDataReplicatesParameter.GetText().c_str(),
                               requirement.c_str());
      }
    }
    // The replicates and both factors paired, so that a row missing any of them is left
    // out of all.
    Variables all(*data);
    // Counted before adding the factors. A factor that is also one of the replicate columns
    // likewise leaves the count short of replicates + 2 and is reported as unbalanced.
    const int32_t replicates = all.GetSize();
    all.AddUnique(factorA);
    all.AddUnique(factorB);
    // One variable as both factors fills only the diagonal cells of the crossing.
    if (all.GetSize() != replicates + 2) CStdException::ThrowId(kMessageUnbalanced);
    // The paired set holds the replicates first, then factor A at position replicates and factor B
    // at replicates + 1.
    CRefPtr<Variables> paired = data->PairedGroupedBy(Variables(factorA, factorB));
    CRefPtr<ANOVA> built = new ANOVA();
    built->AddFactor(ANOVA::Factor(Variables(paired->GetAt(replicates))));
    built->AddFactor(ANOVA::Factor(Variables(paired->GetAt(replicates + 1))));
    Variables values;
    for (int32_t i = 0; i < replicates; ++i) values.AddUnique(paired->GetAt(i));
    built->SetVariables(values);
    built->Calculate();
    // A common cell size below one means the crossing has no single shared count per cell, and the
    // model is rejected as unbalanced.
    if (built->GetCommonCellSize() < 1) CStdException::ThrowId(kMessageUnbalanced);
    // With one observation per cell, the interaction would use all the residual DF, so it cannot
    // be fitted.
    if (include && built->GetCommonCellSize() == 1) CStdException::ThrowId(kMessageNoInteraction);
    // Each factor needs at least two groups to have an effect to test.
    if (built->GetFactor(0)->GetGroupCount() < 2 || built->GetFactor(1)->GetGroupCount() < 2) {
      CStdException::ThrowId(kMessageTooSmall);
    }
    // Pools the interaction terms when the user left the interaction out, before the model is
    // stored.
    if (!include) built->PoolInteractions();
    model = built;
    // Description is the data names, the kTextBy text, then both factor names separated by a
    // comma.
    set->description = data->GetNamesText() + " " + CStr::Load(kTextBy) + " " + factorA->GetName() + ", " +
                       factorB->GetName();
    return;
  }
  if (betweenFactors == 0 && withinFactors == 1) {
    RequireLayout(2, 0);
    // Slot 2 carries the repeat variables between passes. It is read before the exchange and
    // written back after, so the selection persists even when nothing is built.
    CRefPtr<Variables> repeats = static_cast<Variables*>(set->slots[2].Get());
    ExchangeVariables(&theRepeatVariablesParameter, repeats, 2, 0x7FFF, kStateVisible, 0);
    set->slots[2] = repeats.Get();
    if (repeats == nullptr) return;
    // Checked on every pass, not only validation, so a mixed selection is refused as soon as it is
    // made.
    CheckSameRepeatGroup(*repeats);
    if (!Validating()) return;
    // Pairing keeps only rows with every repeated measure present, and at least two observations
    // are required.
    CRefPtr<Variables> paired = repeats->Paired();
    CheckObservations(*paired, 2);
    CRefPtr<ANOVA> built = new ANOVA();
    // The factor is built from the measures themselves; no separate data variables are set, which
    // is why ANOVA1within::Calculate reads its data from the factor.
    built->AddFactor(ANOVA::Factor(*paired));
    built->Calculate();
    model = built;
    // The repeated measures under their group's name, as a variable split into groups is
    // named: "Dose - 0 mg, 100 mg, 200 mg".
    CStr group;
    paired->GetCommonName(group, nullptr, 0, false);
    const CStr measures = paired->GetNamesText();
    set->description = group.IsEmpty() ? measures : group + " - " + measures;
  }
}

// ---- ANOVA1between ----

Test::Info* ANOVA1between::GetInfo() const { return &theANOVA1betweeninfo; }

// Result order: data, count, descriptives, ANOVA table, contrasts, then a blank line.
const Results::Field* const* ANOVA1between::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field dataField(Field::Unlabelled(this, &data));
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field descriptivesField(Field::Nested(kLabelDescriptive, this, descriptives, kRequestAll, 0));
    static Field tableField(Field::Nested(kLabelANOVA, this, table, kRequestAll, 0));
    static Field contrastsField(Field::Nested(kLabelContrasts, this, contrasts, kRequestAll, 0));
    static Field spacer(Field::Blank());
  });
}

void ANOVA1between::ExchangeParameters() {
  CRefPtr<Variable> factor;
  ExchangeANOVA(1, 0, model, nullptr, &factor);
  Parameters* set = Parameters::Current();
  // Marks the parameter set incomplete before the contrast options are exchanged.
  if (set != nullptr) set->NoteIncomplete(0);
  ExchangeOption(&theContrastsParameter, &contrastKind, kStateVisible);
  // The control group is a position among the model's groups; until a validation pass has
  // built the model (the dialog of a new report), the groups are those of the factor just
  // chosen, else the list would offer none.
  Variable* groups = factor;
  // Uses the model's factor, whose groups the control position indexes, once a validation pass has
  // built it.
  if (Validating() && model != nullptr && model->GetFactorCount() > 0 &&
      !model->GetFactor(0)->GetVariables().IsEmpty()) {
    groups = model->GetFactor(0)->GetVariables().GetAt(0);
  }
  // The control-group list is disabled unless contrasts are against a control. Each protection
  // option is likewise enabled only for its own contrast kind.
  ExchangeGroupOption(&theControlGroupParameter, &controlGroup, groups,
                      kStateVisible | (contrastKind == kContrastsControl ? 0 : kStateDisabled));
  ExchangeOption(&theErrorProtectionParameter, &protectionPairwise,
                 contrastKind == kContrastsPairwise ? 0 : kStateDisabled);
  ExchangeOption(&theErrorProtectionControlParameter, &protectionControl,
                 kStateVisible | (contrastKind == kContrastsControl ? 0 : kStateDisabled));
  ExchangeConfidenceLevel(&theConfidenceParameter, &contrasts.intervals.level, false,
                          kStateVisible | (contrastKind == kContrastsNone ? kStateDisabled : 0));
  if (!Validating() || contrastKind == kContrastsNone) return;
  const int32_t protection = contrastKind == kContrastsPairwise ? protectionPairwise : protectionControl;
  // Only Dunnett and Tukey need the extra checks, since their critical values come from tables
  // restricted in level and size.
  if (protection != kProtectionDunnett && protection != kProtectionTukey) return;
  const float level = contrasts.intervals.level;
  // These two methods accept only 95% or 99% confidence.
  if (level != 95.0f && level != 99.0f) CStdException::ThrowId(kMessageLevel);
  // With no model yet, k is 0 and m is 0 or −1, so the size limits below pass.
  const int32_t k = model != nullptr && model->GetFactorCount() > 0 ? model->GetFactor(0)->GetGroupCount() : 0;
  const int32_t m = ContrastCount(contrastKind, k);
  if (protection == kProtectionTukey && m > kTukeyMaxContrasts) CStdException::ThrowId(kMessageTukey, "%d", m);
  if (protection == kProtectionDunnett && m > kDunnettMaxContrasts) CStdException::ThrowId(kMessageDunnett, "%d", m);
}

// Returns with results unchanged until a model with data exists. The contrast protection follows
// the contrast kind, as in ExchangeParameters.
void ANOVA1between::Calculate() {
  if (model == nullptr || model->GetVariables().IsEmpty()) return;
  data = model->GetVariables().GetAt(0);
  n.SetFromVariable(data, 0);
  SetDescriptivesFromANOVA(descriptives, *model, 0);
  table.SetFromANOVA(*model);
  if (contrastKind == kContrastsNone) return;
  const int32_t protection = contrastKind == kContrastsPairwise ? protectionPairwise : protectionControl;
  contrasts.Compute(*model, *model->GetFactor(0), contrastKind, protection, controlGroup);
}

// ---- ANOVA1within ----

Test::Info* ANOVA1within::GetInfo() const { return &theANOVA1withininfo; }

const Results::Field* const* ANOVA1within::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field dataField(Field::Unlabelled(this, &data));
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field descriptivesField(Field::Nested(kLabelDescriptive, this, descriptives, kRequestAll, 0));
    static Field tableField(Field::Nested(kLabelANOVA, this, table, kRequestAll, 0));
    static Field spacer(Field::Blank());
  });
}

void ANOVA1within::ExchangeParameters() { ExchangeANOVA(0, 1, model, nullptr); }

// The within model has no data variables, so the first repeated measure, taken from the factor,
// serves as the data for the count.
void ANOVA1within::Calculate() {
  if (model == nullptr || model->GetFactorCount() == 0 || model->GetFactor(0)->GetVariables().IsEmpty()) return;
  data = model->GetFactor(0)->GetVariables().GetAt(0);
  n.SetFromVariable(data, 0);
  SetDescriptivesFromANOVA(descriptives, *model, 0);
  table.SetFromANOVA(*model);
}

// ---- ANOVA2between ----

Test::Info* ANOVA2between::GetInfo() const { return &theANOVA2betweeninfo; }

const Results::Field* const* ANOVA2between::GetFields() const {
  static FieldTable fields;
  return BuildFieldTable(fields, Test::GetFields(), [this] {
    static Field dataField(Field::Unlabelled(this, &data));
    static Field nField(Field::Nested(kLabelN, this, n, kRequestAll, 0));
    static Field descriptivesAField(Field::Nested(kLabelDescriptivesA, this, descriptivesA, kRequestAll, 0));
    static Field descriptivesBField(Field::Nested(kLabelDescriptivesB, this, descriptivesB, kRequestAll, 0));
    static Field tableField(Field::Nested(kLabelANOVA, this, table, kRequestAll, 0));
    static Field spacer(Field::Blank());
  });
}

void ANOVA2between::ExchangeParameters() { ExchangeANOVA(2, 0, model, &interaction); }

// The count comes from the first replicate column. Each factor gets its own descriptives, by
// factor index 0 and 1, and the interaction gets no descriptive table.
void ANOVA2between::Calculate() {
  if (model == nullptr || model->GetVariables().IsEmpty()) return;
  data = model->GetVariables().GetAt(0);
  n.SetFromVariable(data, 0);
  SetDescriptivesFromANOVA(descriptivesA, *model, 0);
  SetDescriptivesFromANOVA(descriptivesB, *model, 1);
  table.SetFromANOVA(*model);
}
