// The shared parameter exchanges.
#include "stats/shared_exchanges.h"

#include <utility>

#include "data/categories.h"
#include "data/crosstab.h"
#include "data/criteria.h"
#include "data/dataset.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "stats/label_ids.h"
#include "stats/string_array.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

namespace {

// Ids handed to CStdException::ThrowId and CStr::Load below; only the names say which message or
// text each one picks.
enum : uint32_t {
  kMessageVariableCount = 6002,
  kMessageCategoryCount = 6006,
  kMessageSplitGroups = 6021,
  kMessageTwoCategories = 6028,
  kMessageObservations = 6030,
  kMessageSameDichotomous = 6032,
  kMessageGroupsSameVariable = 8005,
  kMessageOrdinalValues = 101,
  kTextRuns = 8000,
  kTextRandom = 8001,
};

// Passed to SetDropDownItems in ExchangeGroupOption as the row count and the row height of the
// group list.
constexpr int32_t kGroupRows = 8;
constexpr int32_t kGroupRowHeight = 17;

// Every exchange works on the set Parameters::Current returns, and dereferences it unchecked, so a
// current set must exist whenever these functions run.
Parameters& Set() { return *Parameters::Current(); }
// The checks and descriptions that follow an exchange run only in validate mode; in other modes
// the functions just pass values to and from the set.
bool Validating() { return Set().IsMode(Parameters::ModeValidate); }

// Picks the glyph between the two sides from p's tails: 0 gives not-equal, 1 less-or-equal and 2
// greater-or-equal. A null p or any other tails value gives the plain "v".
CStr Separator(const P* p) {
  if (p == nullptr) return "  v  ";
  switch (p->GetTails()) {
    case 0:
      return CStr("  ") + CStr(kGlyphNotEqual) + "  ";
    case 1:
      return CStr("  ") + CStr(kGlyphLessOrEqual) + "  ";
    case 2:
      return CStr("  ") + CStr(kGlyphGreaterOrEqual) + "  ";
    default:
      return "  v  ";
  }
}

// The variables of a list (null: none).
CRefPtr<Variables> ListOf(Variable* variable) {
  // Both branches return a new list, so the result is never null and callers may dereference it; a
  // null variable gives an empty list.
  return variable != nullptr ? CRefPtr<Variables>(new Variables(variable)) : CRefPtr<Variables>(new Variables());
}

// The used categories of a categorical variable (or the groups its split selects).
void GroupsOf(Variable* variable, CRefPtrArray& groups) {
  // groups is left untouched when there is no variable or no categories, so a caller must pass an
  // empty array to read a count of 0 from it.
  if (variable == nullptr) return;
  Criteria* criteria = variable->GetCriteria();
  // A split criterion takes precedence: its selected groups are returned and the variable's
  // categories are not consulted at all.
  if (criteria != nullptr && criteria->GetSplitBy() != nullptr) {
    groups = criteria->GetSplitBy()->GetSelected();
    return;
  }
  Categories* categories = variable->GetCategories();
  if (categories == nullptr) return;
  variable->Refresh();
  categories->GetUsed(&groups);
}

// Casts the group to Category unchecked, so every array GroupsOf fills is taken to hold
// categories, including the selected groups of a split.
CStr GroupName(CRefCounted* group) { return static_cast<Category*>(group)->GetLabel(); }

Test::Info* InfoOfTest() {
  Test* test = Set().GetTest();
  // Null when the set has no test, and RequireLayout then raises nothing.
  return test != nullptr ? test->GetInfo() : nullptr;
}

}  // namespace

// ---- building blocks ---------------------------------------------------------------------

void ExchangeConfidenceLevel(Parameter* descriptor, float* level, bool optional, int32_t state) {
  ExchangePercentage(descriptor, level, optional, state);
}

void ExchangeHypothesis(P& p, const CStr& left, const CStr& right, int32_t state, bool withoutButton) {
  Parameters& set = Set();
  CValue value;
  // Tails above 2 are sent as 0. A returned entry that is not a long reads as 0, and a choice
  // outside 0..2 also becomes 0; for example, an entry of 3 sets tails 0.
  value.SetLong(p.GetTails() <= 2 ? p.GetTails() : 0);
  const CValue& entry = set.ExchangeValue(withoutButton ? &theHypothesisNoButtonParameter : &theHypothesisParameter,
                                          value, state);
  const int32_t choice = entry.GetBase() == TypeLong ? entry.GetLong() : 0;
  p.SetTails(choice >= 0 && choice <= 2 ? choice : 0);
  // The two side texts go to the entry's control only when it has one.
  if (ParameterControl* control = set.GetCurrentEntry()->GetControl()) control->SetHypothesisTexts(left, right);
}

// Example: prefix "A by B", left "Yes", right "No" and tails 0 give "A by B: Yes  ≠  No". ": " is
// added only when both prefix and left are non-empty, and an empty right drops the separator along
// with it.
void DescribeHypothesis(const CStr& prefix, const CStr& left, const CStr& right, const P* p) {
  CStr text = prefix;
  if (!prefix.IsEmpty() && !left.IsEmpty()) text += ": ";
  text += left;
  if (!right.IsEmpty()) text += Separator(p) + right;
  Set().description = text;
}

void DescribeVariables(const Variables& list, const Variables* second, const P* p) {
  DescribeHypothesis(CStr(), list.GetNamesText(), second != nullptr ? second->GetNamesText() : CStr(), p);
}

// A null or empty list is sent as a null value. Whatever comes back replaces list, and a reply
// that holds no Variables gives a new empty list, so list is never null afterwards.
void ExchangeVariables(Parameter* descriptor, CRefPtr<Variables>& list, int32_t minimum, int32_t maximum,
                       int32_t state, uint32_t messageId, bool grouping) {
  Parameters& set = Set();
  CValue value(list != nullptr && !list->IsEmpty() ? static_cast<CRefCounted*>(list.Get()) : nullptr);
  const CValue& entry = set.ExchangeValue(descriptor, value, state);
  if (Variables* held = VariablesOf(entry)) {
    list = held;
  } else {
    list = new Variables();
  }
  // Counts and types are checked only when validating an enabled entry; a disabled entry passes
  // with any selection.
  if (!set.IsMode(Parameters::ModeValidate) || (state & Parameters::StateDisabled)) return;
  const int32_t count = list->GetSize();
  // maximum 0 means no upper limit. For example, minimum 1 and maximum 1 with two variables chosen
  // throws; messageId 0 falls back to kMessageVariableCount.
  if (count < minimum || (maximum != 0 && count > maximum)) {
    CStr range = FormatRangeText(minimum, maximum);
    CStdException::ThrowId(messageId != 0 ? messageId : kMessageVariableCount, "%s%s", descriptor->GetText().c_str(),
                           range.c_str());
  }
  // True only when the descriptor's mask has the ordinal bit without the nominal bit.
  const bool ordinalOnly = (descriptor->GetTypeMask() & (Parameter::TypeMaskOrdinal | Parameter::TypeMaskNominal)) ==
                           Parameter::TypeMaskOrdinal;
  for (int32_t i = 0; i < count; ++i) {
    Variable* variable = (*list)[i];
    if (!descriptor->Accepts(variable)) {
      CStr requirement = descriptor->RequirementText();
      CStdException::ThrowId(kMessageVariableType, "%s%s", descriptor->GetText().c_str(), requirement.c_str());
    }
    // A slot for ordinal data orders a categorical variable by its categories' values; an
    // ordinal column reads a category without one as missing in every test. Either way a
    // label with no value would drop its rows, so it is refused by name. A factor that only
    // groups the rows takes each label as a group of its own and needs no values.
    const bool ordered = CValueType(variable->GetType()).GetBase() == TypeOrdinal;
    if (!grouping && (ordinalOnly || ordered) && CValueType::IsCategorical(variable->GetType())) {
      // The categories typed into the cells since the column was set up are found when its
      // cells are read: read them first.
      variable->HasChanged();
      Categories* categories = variable->GetCategories();
      // Categories with code 0 are passed over; any other category that lacks a value throws with
      // the variable's name.
      for (int32_t c = 0; categories != nullptr && c < categories->GetCount(); ++c) {
        Category* category = categories->GetAt(c);
        if (category->GetCode() != 0 && !category->HasValue()) {
          CStr name = variable->GetName();
          CStdException::ThrowId(kMessageOrdinalValues, "%s", name.c_str());
        }
      }
    }
  }
}

// Wraps the single member in a list and asks for exactly one variable. The member becomes the
// list's single entry, and ExchangeVariables never leaves the list null.
void ExchangeOneVariable(Parameter* descriptor, CRefPtr<Variable>& member, int32_t state, bool grouping) {
  CRefPtr<Variables> list = member != nullptr ? ListOf(member) : CRefPtr<Variables>();
  ExchangeVariables(descriptor, list, 1, 1, state, 0, grouping);
  member = list != nullptr ? list->GetSingle() : nullptr;
}

void CheckObservations(const Variables& list, int32_t minimum) {
  CheckMinObservations(kMessageObservations, list, minimum);
}

// Returns whether the group count lies in minimum..maximum, with 0 as no maximum. Only validation
// throws; in other modes a miss just returns false, so ExchangeGroups then builds no split.
bool CheckCategoryCount(Variable* variable, int32_t minimum, int32_t maximum, Parameter* descriptor,
                        uint32_t messageId) {
  CRefPtrArray groups;
  GroupsOf(variable, groups);
  const int32_t count = groups.GetSize();
  // For example, minimum 2, maximum 2 and three used categories fail here.
  if (count >= minimum && (maximum == 0 || count <= maximum)) return true;
  if (Validating()) {
    CStr range = FormatRangeText(minimum, maximum);
    CStdException::ThrowId(messageId != 0 ? messageId : kMessageCategoryCount, "%s%s", descriptor->GetText().c_str(),
                           range.c_str());
  }
  return false;
}

// With bit 1 set, at least count categorical variables whose source has no group are needed.
// Otherwise bit 2 needs the list layout. A missing dataset always fails. A failure throws nothing;
// it calls RaiseRequirement on the current test's info.
void RequireLayout(int32_t flags, int32_t count) {
  Dataset* dataset = Set().GetDataset();
  bool met = dataset != nullptr;
  // Bit 1 is tested first, so flags 3 behaves as flags 1 and the layout is not checked.
  if (met && (flags & 1)) {
    int32_t categorical = 0;
    for (int32_t i = 0; i < dataset->GetVariableCount(); ++i) {
      Variable* variable = dataset->GetVariable(i);
      if (CValueType::IsCategorical(variable->GetType()) && variable->GetSource()->GetGroup() == nullptr)
        ++categorical;
    }
    met = categorical >= count;
  } else if (met && (flags & 2)) {
    met = dataset->GetLayoutCode() == Dataset::LayoutList;
  }
  if (met) return;
  if (Test::Info* info = InfoOfTest()) info->RaiseRequirement();
}

// Acts only in collect mode on an independent-layout dataset that has variables. Variable 0 is
// taken as the data, and it is split by each header-row factor.
void RebuildGroupVariables() {
  Parameters& set = Set();
  Dataset* dataset = set.GetDataset();
  if (!set.IsMode(Parameters::ModeCollect) || dataset == nullptr ||
      dataset->GetLayoutCode() != Dataset::LayoutIndependent || dataset->GetVariableCount() == 0) {
    return;
  }
  Variable* data = dataset->GetVariable(0);
  Variables& offered = set.GetVariables();
  // The offered list is cleared first, so afterwards only the groups split from the data are
  // offered; each factor adds its own groups.
  offered.RemoveAll();
  for (int32_t i = 0; i < dataset->GetVariableCount(); ++i) {
    Variable* factor = dataset->GetVariable(i);
    if (factor->GetSource()->GetKind() != VariableSource::KindHeaderRowFactor) continue;
    CRefPtr<CriteriaSplitBy> split = new CriteriaSplitBy(Variables(factor), true, true);
    offered.AddAll(*Variables(data).SplitIntoGroups(split));
  }
}

// ---- the exchanges -----------------------------------------------------------------------

void ExchangeVariable(Parameter* descriptor, CRefPtr<Variable>& member, int32_t minimumObservations, int32_t state) {
  // Rebuilt before the exchange, so that in collect mode the offered list holds the split groups
  // of an independent-layout dataset.
  RebuildGroupVariables();
  ExchangeOneVariable(descriptor, member, state);
  if (!Validating() || member == nullptr) return;
  // In validation the chosen variable is replaced by the first entry of its Paired list; that
  // replacement is what gets named and counted.
  member = Variables(member).Paired()->GetAt(0);
  Set().description = member->GetName();
  CheckObservations(Variables(member), minimumObservations);
}

void ExchangeTwoCategoryVariable(Parameter* descriptor, CRefPtr<Variable>& member, int32_t minimumObservations,
                                 int32_t state) {
  ExchangeVariable(descriptor, member, minimumObservations, state);
  if (!Validating() || member == nullptr) return;
  // Throws in validation unless the variable has exactly two groups.
  CheckCategoryCount(member, 2, 2, descriptor, kMessageCategoryCount);
  CheckObservations(Variables(member), minimumObservations);
}

void ExchangeVariableList(Parameter* descriptor, CRefPtr<Variables>& member, int32_t minimum, int32_t maximum,
                          int32_t minimumObservations, int32_t state) {
  // Bit 2 alone asks for the list layout; count plays no part in that check.
  RequireLayout(2, 0);
  ExchangeVariables(descriptor, member, minimum, maximum, state, 0);
  if (!Validating()) return;
  // ExchangeVariables leaves member non-null, so it is paired here without a check, and the paired
  // list replaces the selection.
  member = member->Paired();
  DescribeVariables(*member, nullptr, nullptr);
  CheckObservations(*member, minimumObservations);
}

void ExchangeDichotomousList(Parameter* descriptor, CRefPtr<Variables>& member, int32_t minimum, int32_t maximum,
                             int32_t minimumObservations, int32_t state) {
  ExchangeVariableList(descriptor, member, minimum, maximum, minimumObservations, state);
  if (!Validating()) return;
  CRefPtrArray first;
  // Every variable must have exactly two groups. Group g of each later variable is compared with
  // group g of the first, so the comparison is by position.
  for (int32_t i = 0; i < member->GetSize(); ++i) {
    CRefPtrArray groups;
    GroupsOf((*member)[i], groups);
    CStr name = (*member)[i]->GetName();
    if (groups.GetSize() != 2) CStdException::ThrowId(kMessageTwoCategories, "%s", name.c_str());
    if (i == 0) {
      first = groups;
      continue;
    }
    for (int32_t g = 0; g < 2; ++g) {
      if (!static_cast<Category*>(groups[g])->IsSameAs(*static_cast<Category*>(first[g]))) {
        CStdException::ThrowId(kMessageSameDichotomous, "%s", name.c_str());
      }
    }
  }
}

void ExchangePairedVariables(Parameter* first, Parameter* second, CRefPtr<Variable>& member1,
                             CRefPtr<Variable>& member2, int32_t minimumObservations, P* p, int32_t state) {
  RequireLayout(2, 0);
  // Swap mode trades the two members before either is exchanged, so each slot receives the other's
  // variable.
  if (Set().IsMode(Parameters::ModeSwap)) std::swap(member1, member2);
  ExchangeOneVariable(first, member1, state);
  ExchangeOneVariable(second, member2, state);
  if (p != nullptr) {
    // NoteIncomplete(0) is called before the hypothesis is exchanged, in every mode.
    Set().NoteIncomplete(0);
    Variables both(member1, member2);
    CStr common;
    both.GetCommonName(common, nullptr, 0, false);
    // Each side is named by what distinguishes it from the name the two variables share; an absent
    // member names an empty side.
    CStr left = member1 ? member1->GetDistinctName(&both, common) : CStr();
    CStr right = member2 ? member2->GetDistinctName(&both, common) : CStr();
    ExchangeHypothesis(*p, left, right, state, false);
  }
  if (!Validating() || member1 == nullptr || member2 == nullptr) return;
  // In validation both members are replaced by the PairedWith result, first then second, before
  // they are described and counted.
  CRefPtr<Variables> paired = Variables(member1).PairedWith(ListOf(member2));
  member1 = paired->GetAt(0);
  member2 = paired->GetAt(1);
  DescribeVariables(Variables(member1), ListOf(member2), p);
  CheckObservations(Variables(member1), minimumObservations);
  CheckObservations(Variables(member2), minimumObservations);
}

void ExchangeGroups(Parameter* data, Parameter* factor, Parameter* group1, Parameter* group2, Parameter* groupsList,
                    int32_t minimumGroups, int32_t maximumGroups, CRefPtr<Variable>& factorMember,
                    CRefPtr<Variable>& dataMember, int32_t minimumObservations, P* p, int32_t state,
                    CRefPtr<Variables>* groups) {
  Parameters& set = Set();
  Dataset* dataset = set.GetDataset();
  // Two paths follow. Without the independent layout, a data variable is split by a factor
  // variable. With it, the groups are chosen directly from the split group variables offered.
  const bool independent = dataset != nullptr && dataset->GetLayoutCode() == Dataset::LayoutIndependent;
  const bool twoGroups = minimumGroups == 2 && maximumGroups == 2;
  CRefPtr<Variables> split;
  if (!independent) {
    ExchangeOneVariable(data, dataMember, state);
    // The factor is exchanged with grouping true, so its labels need no values.
    ExchangeOneVariable(factor, factorMember, state, true);
    // Swap mode toggles sidesSwapped instead of trading variables; the flag stays in the set, so
    // two swaps restore the order.
    if (set.IsMode(Parameters::ModeSwap)) set.sidesSwapped = !set.sidesSwapped;
    if (dataMember != nullptr && factorMember != nullptr) {
      const bool fits = CheckCategoryCount(factorMember, minimumGroups, maximumGroups, factor, kMessageSplitGroups);
      if (fits) {
        CRefPtr<CriteriaSplitBy> by = new CriteriaSplitBy(Variables(factorMember), true, true);
        // The swap only reverses a split of exactly two groups.
        if (twoGroups && set.sidesSwapped) by->SwapGroups();
        split = Variables(dataMember).SplitIntoGroups(by);
      }
    }
  } else {
    RebuildGroupVariables();
    CRefPtr<Variables> chosen;
    if (twoGroups) {
      // Slots 0 and 1 carry the two chosen groups from call to call, and they are written back
      // after the exchange.
      CRefPtr<Variable> first = static_cast<Variable*>(set.slots[0].Get());
      CRefPtr<Variable> second = static_cast<Variable*>(set.slots[1].Get());
      if (set.IsMode(Parameters::ModeSwap)) std::swap(first, second);
      ExchangeOneVariable(group1, first, state);
      ExchangeOneVariable(group2, second, state);
      set.slots[0] = first.Get();
      set.slots[1] = second.Get();
      chosen = new Variables(first, second);
    } else {
      ExchangeVariables(groupsList, chosen, minimumGroups, maximumGroups, state, 0);
    }
    // chosen is never null here; it comes either from new Variables or from ExchangeVariables.
    chosen->MergeGroups(dataMember, factorMember);
    if (set.IsMode(Parameters::ModeValidate) && chosen->GetSize() > 0) {
      // A null dataMember after MergeGroups makes validation throw kMessageGroupsSameVariable;
      // CheckSameType then runs on the chosen groups.
      if (dataMember == nullptr) CStdException::ThrowId(kMessageGroupsSameVariable);
      CheckSameType(*chosen);
    }
    split = chosen;
  }
  if (p != nullptr) {
    set.NoteIncomplete(0);
    CStr left, right;
    // Sides are named only from at least two groups; otherwise both stay empty and the hypothesis
    // shows no side texts.
    if (split != nullptr && split->GetSize() >= 2) {
      CStr common;
      split->GetCommonName(common, nullptr, 0, false);
      left = (*split)[0]->GetDistinctName(split, common);
      right = (*split)[1]->GetDistinctName(split, common);
    }
    ExchangeHypothesis(*p, left, right, state, false);
  }
  if (!set.IsMode(Parameters::ModeValidate) || split == nullptr) return;
  CheckObservations(*split, minimumObservations);
  // The groups output is set only in validation and only when a split exists.
  if (groups != nullptr) *groups = split;
  if (dataMember != nullptr && factorMember != nullptr) {
    // Groups joined from an independent-groups dataset leave a data variable already named
    // by its factor and groups ("Score by Group - Control, Treated"); naming the factor
    // again would repeat both.
    set.description = independent ? dataMember->GetName()
                                  : dataMember->GetName() + " " + CStr::Load(kTextBy) + " " + factorMember->GetName();
  }
}

void ExchangeComparativeVariables(Parameter* descriptor, CRefPtr<Variables>& data, CRefPtr<Variables>& chosen,
                                  int32_t state) {
  Parameters& set = Set();
  // The groups of an independent-groups dataset are offered as variables of their own.
  RebuildGroupVariables();
  // At least one data variable is needed, with no upper limit.
  ExchangeVariables(descriptor, data, 1, 0, state, 0);
  CRefPtr<Variable> factor;
  Dataset* dataset = set.GetDataset();
  // Only the list layout offers an optional factor. It is kept in slot 2 between calls, and its
  // entry is marked optional after the exchange.
  if (dataset != nullptr && dataset->GetLayoutCode() == Dataset::LayoutList) {
    factor = static_cast<Variable*>(set.slots[2].Get());
    CRefPtr<Variables> factorList = factor != nullptr ? ListOf(factor) : CRefPtr<Variables>();
    ExchangeVariables(&theOptionalFactorParameter, factorList, 0, 1, state, 0, true);
    set.GetCurrentEntry()->optional = true;
    factor = factorList->GetSingle();
    set.slots[2] = factor.Get();
  }
  chosen = data;
  if (!set.IsMode(Parameters::ModeValidate)) return;
  if (factor != nullptr) {
    CRefPtr<CriteriaSplitBy> by = new CriteriaSplitBy(Variables(factor), true, true);
    // With a factor, the data variables are split into its groups and described as "data by
    // factor"; without one, the data list itself is checked.
    chosen = data->SplitIntoGroups(by);
    set.description = data->GetNamesText() + " " + CStr::Load(kTextBy) + " " + factor->GetName();
  } else {
    DescribeVariables(*data, nullptr, nullptr);
  }
  CheckObservations(*chosen, 1);
}

void ExchangeGroupOption(Parameter* descriptor, int32_t* member, Variable* groups, int32_t state) {
  // The options live in the groups, not in the string table: the index is clamped to them
  // instead of checked against a stored option count.
  Parameters& set = Set();
  // Collect mode resets the choice to the first group.
  if (set.IsMode(Parameters::ModeCollect)) *member = 0;
  CValue value;
  value.SetLong(*member);
  const CValue& entry = set.ExchangeValue(descriptor, value, state);
  // A disabled entry keeps the member's previous value.
  if (!(state & Parameters::StateDisabled) && entry.GetBase() == TypeLong) *member = entry.GetLong();
  CRefPtrArray list;
  GroupsOf(groups, list);
  const int32_t count = list.GetSize();
  // Clamped to the groups actually present: with 3 groups, 5 becomes 2. With no groups, the index
  // drops to -1 and then rises to 0.
  if (*member > count - 1) *member = count - 1;
  if (*member < 0) *member = 0;
  if (ParameterControl* control = set.GetCurrentEntry()->GetControl()) {
    CStrArray names;
    for (int32_t i = 0; i < count; ++i) names.Add(GroupName(list[i]));
    control->SetDropDownItems(names, kGroupRows, kGroupRowHeight, *member);
  }
}

void ExchangeMeanHypothesis(P& p, Variable* variable, double value, int32_t state) {
  // Both sides stay empty unless a variable and a non-missing value are known. %g writes 100.0 as
  // "100".
  const bool known = variable != nullptr && !IsMissing(value);
  CStr name = known ? variable->GetName() : CStr();
  CStr text = known ? CStr::Format("%g", value) : CStr();
  ExchangeHypothesis(p, name, text, state, true);
  if (Validating()) DescribeHypothesis(CStr(), name, text, &p);
}

void ExchangeRunsHypothesis(P& p, Variable* variable, int32_t state) {
  // The control shows the runs and random texts as its sides, while the description puts the
  // variable's name on the left instead.
  ExchangeHypothesis(p, CStr::Load(kTextRuns), CStr::Load(kTextRandom), state, true);
  if (Validating() && variable != nullptr) {
    DescribeHypothesis(CStr(), variable->GetName(), CStr::Load(kTextRandom), &p);
  }
}

// ---- contingency tables and regression ---------------------------------------------------

namespace {

enum : uint32_t {
  kMessageNoObservations = 148,
  kMessageTableSize = 6007,
  kMessageTableSizeOne = 6023,
  kTextTableExactly = 6008,
  kTextTableAtLeast = 6010,
  kMessageSameCategories = 6027,
  kTextTo = 27,
};

// The label of a factor's group i in the order the sides give.
CStr SideLabel(Criteria::SplitBy* factor, int32_t i, bool swapped) {
  if (factor == nullptr || factor->GetSelectedCount() < 2) return CStr();
  return factor->GetGroup(swapped ? 1 - i : i)->GetLabel();
}

}  // namespace

void ExchangeContingency(Parameter* rowFactor, Parameter* columnFactor, Parameter* proportionDescriptor,
                         bool sameCategories, CRefPtr<ContingencyTable>& table, double* proportion,
                         int32_t minimumRows, int32_t maximumRows, int32_t minimumColumns, int32_t maximumColumns,
                         P* p, int32_t state) {
  Parameters& set = Set();
  // A two-factor table needs two categorical columns, and a one-factor table needs one.
  RequireLayout(1, rowFactor != nullptr ? 2 : 1);
  // Slots 3 and 4 carry the row and column variables between calls.
  CRefPtr<Variable> rows = static_cast<Variable*>(set.slots[3].Get());
  CRefPtr<Variable> columns = static_cast<Variable*>(set.slots[4].Get());
  if (rowFactor != nullptr) ExchangeOneVariable(rowFactor, rows, state);
  ExchangeOneVariable(columnFactor, columns, state);
  set.slots[3] = rows.Get();
  set.slots[4] = columns.Get();
  if (set.IsMode(Parameters::ModeSwap)) set.sidesSwapped = !set.sidesSwapped;
  if (proportionDescriptor != nullptr && proportion != nullptr)
    ExchangeProportion(proportionDescriptor, proportion, state);

  // Counting runs only in validation, once every factor the test uses has been chosen.
  if (set.IsMode(Parameters::ModeValidate) && columns != nullptr && (rowFactor == nullptr || rows != nullptr)) {
    // A table of one factor has it as its only (row) factor.
    table = rowFactor != nullptr ? new ContingencyTable(rows, columns) : new ContingencyTable(columns, nullptr);
    Dataset* dataset = set.GetDataset();
    // A dataset with a count variable counts from variable 0; otherwise counting goes through the
    // column variable's criteria.
    if (dataset != nullptr && dataset->HasCountVariable()) {
      table->CountFrom(dataset->GetVariable(0));
    } else {
      table->Count(columns->GetCriteria());
    }
    table->CountCells();
    // A table with no counted observations throws before its size is checked.
    if (table->GetGrandTotal() <= 0) CStdException::ThrowId(kMessageNoObservations);
    const int32_t tableRows = rowFactor != nullptr ? table->GetRowCount() : 1;
    // With one factor, the size checked as columns is rows times columns of the table.
    const int32_t tableColumns = rowFactor != nullptr ? table->GetColumnCount()
                                                      : table->GetRowCount() * table->GetColumnCount();
    const bool fits = tableRows >= minimumRows && (maximumRows == 0 || tableRows <= maximumRows) &&
                      tableColumns >= minimumColumns && (maximumColumns == 0 || tableColumns <= maximumColumns);
    if (!fits) {
      // The "exactly" wording is used only when both the rows and the columns have equal minimum
      // and maximum; either wording is filled with the minimums.
      const bool exactly = minimumRows == maximumRows && minimumColumns == maximumColumns;
      CStr wanted = CStr::FormatMessage(exactly ? kTextTableExactly : kTextTableAtLeast, "%d%d", minimumRows,
                                        minimumColumns);
      if (rowFactor != nullptr) {
        CStdException::ThrowId(kMessageTableSize, "%s%d%d%d", wanted.c_str(), 0, tableRows, tableColumns);
      }
      CStdException::ThrowId(kMessageTableSizeOne, "%s%d%d", wanted.c_str(), 0, tableColumns);
    }
    // Both factors must have the same groups, or validation throws.
    if (sameCategories) {
      Criteria::SplitBy* r = table->GetRowFactor();
      Criteria::SplitBy* c = table->GetColumnFactor();
      if (r == nullptr || c == nullptr || !r->SameGroups(*c)) CStdException::ThrowId(kMessageSameCategories);
    }
  }

  CStr left, right;
  if (p != nullptr) {
    set.NoteIncomplete(0);
    // Until a table is counted (while the dialog is shown), the sides are named from the
    // chosen variables' categories, as the table will group them.
    CRefPtr<ContingencyTable> named = table;
    // Outside validation no table is counted, so a temporary one is built here only to name the
    // sides.
    if (named == nullptr && columns != nullptr && (rowFactor == nullptr || rows != nullptr)) {
      try {
        named = rowFactor != nullptr ? new ContingencyTable(rows, columns) : new ContingencyTable(columns, nullptr);
      } catch (CException* e) {
        // A column that cannot be read names no side here; its message comes when the
        // test is validated.
        e->Delete();
      }
    }
    if (named != nullptr) {
      Criteria::SplitBy* r = named->GetRowFactor();
      Criteria::SplitBy* c = named->GetColumnFactor();
      const bool swapped = set.sidesSwapped;
      if (rowFactor == nullptr) {
        left = SideLabel(r, 0, false);
        // One factor: the left side is its first group, and the right side is the proportion when
        // it is known.
        right = proportion != nullptr && !IsMissing(*proportion) ? CStr::Format("%g", *proportion) : CStr();
      } else if (sameCategories) {
        const CStr to = CStr(" ") + CStr::Load(kTextTo) + " ";
        // With groups A and B the sides read "A to B" and "B to A"; with the sides swapped they
        // become "B to A" and "A to B".
        left = SideLabel(c, 0, swapped) + to + SideLabel(r, 1, swapped);
        right = SideLabel(c, 1, swapped) + to + SideLabel(r, 0, swapped);
      } else {
        left = SideLabel(r, 0, swapped);
        right = SideLabel(r, 1, swapped);
      }
    }
    ExchangeHypothesis(*p, left, right, state, false);
  }
  if (!set.IsMode(Parameters::ModeValidate) || columns == nullptr) return;
  CStr text = rows != nullptr ? rows->GetName() + " " + CStr::Load(kTextBy) + " " + columns->GetName()
                              : columns->GetName();
  // The hypothesis is added to the description only when a left side was named; otherwise the
  // description is just the table's name.
  if (p != nullptr && !left.IsEmpty()) {
    DescribeHypothesis(text, left, right, p);
  } else {
    set.description = text;
  }
}

void ExchangeRegressionVariables(Parameter* xDescriptor, Parameter* yDescriptor, CRefPtr<Variables>& x,
                                 CRefPtr<Variable>& y, int32_t minimumX, int32_t maximumX,
                                 int32_t minimumObservations, int32_t state) {
  RequireLayout(2, 0);
  ExchangeVariables(xDescriptor, x, minimumX, maximumX, state, 0);
  ExchangeOneVariable(yDescriptor, y, state);
  if (!Validating() || y == nullptr) return;
  // y is paired together with every x, and it stays first in the result.
  CRefPtr<Variables> all = ListOf(y)->PairedWith(x);
  y = all->GetAt(0);
  CRefPtr<Variables> paired = new Variables();
  // AddUnique keeps each paired x variable once, and that list replaces x.
  for (int32_t i = 1; i < all->GetSize(); ++i) paired->AddUnique(all->GetAt(i));
  x = paired;
  DescribeVariables(Variables(y), x, nullptr);
  // Observations are counted over y and all x variables together.
  CheckObservations(*all, minimumObservations);
}
