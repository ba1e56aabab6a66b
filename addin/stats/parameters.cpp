// Parameter descriptors, the parameter set and the typed exchanges.
#include "stats/parameters.h"

#include <climits>
#include <cmath>

#include "data/dataset.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "stats/stat_test.h"

namespace {

// Zero before any constructor runs: descriptors register in any order of construction.
CDynArray* theRememberedList = nullptr;
// Passed as the step both when a descriptor is added to the remembered list and when it is removed
// from it.
constexpr int32_t kRememberedStep = 8;

// The set the typed exchanges work on. Exchange sets it for the length of a pass and then puts
// back the one it found, so a pass started inside another pass does not leave the outer one
// pointing at the wrong set.
Parameters* theCurrentParameters = nullptr;

// Resource ids: the message ids go to CStdException::ThrowId, and the text ids go to
// CStr::FormatMessage or CStr::Load.
enum : uint32_t {
  kMessageMissingValue = 6015,
  kMessageMustBe = 6016,
  kMessagePercentage = 6004,
  kMessageSelectOne = 6017,
  kMessageSameType = 6037,
  kMessageSameRepeat = 8006,
  kTextAtLeast = 8192,
  kTextAtMost = 8193,
  kTextBetween = 8194,
  kTextGreaterThanZero = 8195,
  kTextExclusive = 8198,
  kTextJust = 8205,
};

// Creates the list on first use, because a descriptor may be constructed before any other code has
// run.
void Remember(Parameter* descriptor) {
  if (theRememberedList == nullptr) theRememberedList = new CDynArray;
  *static_cast<Parameter**>(theRememberedList->Add(sizeof(Parameter*), kRememberedStep)) = descriptor;
}

// Whether a validate pass checks the entry: not when it is disabled or hidden.
bool Checks(const Parameters& set, int32_t state) {
  // Outside a validate pass, and for a disabled or hidden entry, every range and value check is
  // skipped, so an entry the user cannot see never raises a message.
  return set.IsMode(Parameters::ModeValidate) && (state & (Parameters::StateDisabled | Parameters::StateHidden)) == 0;
}

// Reads a long or float value as a double, so a default stored in either form still reaches a
// double member. Any other base (a bool, a list of variables) yields the missing value.
double AsDouble(const CValue& value) {
  if (value.GetBase() == TypeContinuous) return value.GetDouble();
  if (value.GetBase() == TypeLong) return value.GetLong();
  if (value.GetBase() == TypeFloat) return value.GetFloat();
  return theMissingValue;
}

// A missing double falls back to otherwise, like any other non-numeric value. A fractional double
// is truncated, so 2.7 becomes 2.
int32_t AsLong(const CValue& value, int32_t otherwise) {
  if (value.GetBase() == TypeLong) return value.GetLong();
  if (value.GetBase() == TypeContinuous && !IsMissing(value.GetDouble()))
    return static_cast<int32_t>(value.GetDouble());
  return otherwise;
}

}  // namespace

// ---- Parameter ---------------------------------------------------------------------------

Parameter::Parameter(int32_t label, uint16_t flags, double defaultValue) : Id(label), m_flags(flags) {
  // A check box keeps its default as a bool, so ExchangeBool can read it with GetBool. Every other
  // kind given a double default keeps it as a double.
  if (GetKind() == KindCheck) {
    m_default.SetBool(defaultValue != 0);
  } else {
    m_default.SetDouble(defaultValue);
  }
  // Only descriptors whose flags include Remembered enter the list that RegistryValueName serves.
  // For example, theConfidenceParameter's 0x4102 includes 0x4000.
  if (flags & Remembered) Remember(this);
}

// Hypotheses and variable selectors start at long 0. Their real value arrives through the
// exchange.
Parameter::Parameter(int32_t label, uint16_t flags) : Id(label), m_flags(flags) {
  m_default.SetLong(0);
  if (flags & Remembered) Remember(this);
}

Parameter::Parameter(int32_t label, uint16_t flags, int32_t firstOption, int32_t optionCount, int32_t defaultIndex,
                     uint32_t enabledMask)
    : Id(label), m_flags(flags) {
  // Packs the first option id into bits 0-14, the count into bits 15-19 and the enabled mask into
  // bits 20-31. Values wider than these fields are cut to fit, so a count above 31 wraps.
  m_options = (static_cast<uint32_t>(firstOption) & 0x7FFF) | ((static_cast<uint32_t>(optionCount) & 0x1F) << 15) |
              ((enabledMask & 0xFFF) << 20);
  // With mask 0x1E and defaultIndex 1, bit 1 is set, so the default is 1. With 0x1D and 0, bit 0
  // is set, so the default is 0. When no bit from defaultIndex up to 11 is set, m_default stays
  // unset.
  for (int32_t i = defaultIndex < 0 ? 0 : defaultIndex; i < kMaxEnabledOptions; ++i) {
    if (IsOptionEnabled(i)) {
      m_default.SetLong(i);
      break;
    }
  }
  if (flags & Remembered) Remember(this);
}

// Deletes the list once it is empty. A later descriptor or RememberedList call then starts a new
// one.
Parameter::~Parameter() {
  if (theRememberedList != nullptr) {
    theRememberedList->RemovePointer(this, 0, kRememberedStep);
    if (theRememberedList->GetSize() == 0) {
      delete theRememberedList;
      theRememberedList = nullptr;
    }
  }
  m_default.Clear();
  ReleaseText();
}

CDynArray& Parameter::RememberedList() {
  if (theRememberedList == nullptr) theRememberedList = new CDynArray;
  return *theRememberedList;
}

// With mask 0x1E (options 1 to 4 enabled), position 0 reaches option 1 and returns 1. Position 3
// reaches option 4 and also returns 1. A position past the last enabled option returns 0.
int32_t Parameter::DisabledOptionsBefore(int32_t position) const {
  if (position < 0 || position >= kMaxEnabledOptions) return 0;
  int32_t seen = 0;
  for (int32_t i = 0; i < kMaxEnabledOptions; ++i) {
    if (!IsOptionEnabled(i)) continue;
    if (seen == position) return i - position;
    ++seen;
  }
  return 0;
}

CStr Parameter::EnabledOptionsText() const {
  CStr text;
  // Options beyond the first 12 are never listed, since IsOptionEnabled is false there.
  for (int32_t i = 0; i < GetOptionCount() && i < kMaxEnabledOptions; ++i) {
    if (IsOptionEnabled(i)) AppendCommaSeparated(text, CStr::Load(static_cast<uint32_t>(GetFirstOption() + i)));
  }
  return text;
}

CStr Parameter::RequirementText() const {
  // The 0x3F mask drops TypeMaskRepeated and the style bits, so a repeated-measures mask alone
  // falls to the default and reads as continuous.
  switch (GetTypeMask() & 0x3F) {
    case TypeMaskNominal:
      return CStr::Load(IDS_TYPE_NOMINAL);
    case TypeMaskOrdinal:
      return CStr::Load(IDS_TYPE_ORDINAL);
    case TypeMaskNominal | TypeMaskOrdinal:
      return CStr::Load(IDS_TYPE_CATEGORICAL);
    case TypeMaskOrdinal | TypeMaskContinuous:
      return CStr::Load(IDS_TYPE_AT_LEAST_ORDINAL);
    case TypeMaskNominal | TypeMaskOrdinal | TypeMaskContinuous:
      return "continuous or categorical type";
    default:
      return CStr::Load(IDS_TYPE_CONTINUOUS);  // continuous, and repeated measures of it
  }
}

bool Parameter::Accepts(const Variable* variable) const {
  if (variable == nullptr) return false;
  const int32_t base = CValueType(variable->GetType()).GetBase();
  if (base == TypeNominal) return (GetTypeMask() & TypeMaskNominal) != 0;
  if (base == TypeOrdinal) return (GetTypeMask() & TypeMaskOrdinal) != 0;
  // A continuous variable passes for a mask that allows either plain continuous or repeated
  // measures. Any base other than these three is refused.
  if (base == TypeContinuous) return (GetTypeMask() & (TypeMaskContinuous | TypeMaskRepeated)) != 0;
  return false;
}

CStr Parameter::RegistryValueName() const {
  if (GetKind() == KindOptions) {
    // theNormality4Parameter and theNormality3Parameter share id 5206. Their names "5206_4_7012"
    // and "5206_3_7012" keep their remembered choices apart.
    return CStr::Format("%d_%ld_%d", GetId(), static_cast<long>(GetOptionCount()), GetFirstOption());
  }
  return CStr::Format("%d", GetId());
}

// ---- Parameters::Entry -------------------------------------------------------------------

Parameters::Entry::Entry(Parameter* d, const CValue& v, int32_t s) : descriptor(d), value(v), state(s) {}

// ---- Parameters --------------------------------------------------------------------------

Parameters::Parameters(Dataset* dataset, Test* test) : m_variables(new Variables()) {
  // Without a test there is nothing to exchange, so the set only takes the dataset and stays
  // empty.
  if (test != nullptr) {
    Bind(dataset, test);
  } else {
    SetDataset(dataset);
  }
}

// Neither the entries nor the variable list are shared with the other set. Bind builds fresh ones
// with a collect pass.
Parameters::Parameters(const Parameters& other) : CRefCounted(), m_variables(new Variables()) {
  loadedFromReport = other.loadedFromReport;
  sidesSwapped = other.sidesSwapped;
  Bind(other.m_dataset, other.m_test);
}

Parameters::~Parameters() { RemoveEntries(0); }

void Parameters::RemoveEntries(int32_t from) {
  // Works backwards, deleting each entry from the end down to from. When the current entry is
  // among those deleted, m_current is cleared so it does not point at a deleted entry.
  for (int32_t i = m_entries.GetSize() - 1; i >= from; --i) {
    if (m_entries[i] == m_current) m_current = nullptr;
    delete m_entries[i];
  }
  if (from < m_entries.GetSize()) m_entries.RemoveAt(from, m_entries.GetSize() - from);
}

void Parameters::Bind(Dataset* dataset, Test* test) {
  m_test = test;
  // Entries are dropped before the collect pass, so that pass appends one entry per exchanged
  // parameter starting from index 0.
  RemoveEntries(0);
  SetDataset(dataset);
  firstGroupSize = 0;
  // Raised for the collect pass and lowered after it, so a later pass starts with a stable layout.
  // It stays stable until an entry's disabled state changes or entries are trimmed.
  layoutChanged = true;
  Exchange(ModeCollect);
  layoutChanged = false;
}

void Parameters::SetDataset(Dataset* dataset) {
  m_dataset = dataset;
  m_variables->RemoveAll();
  if (dataset == nullptr) return;
  const Variables& all = dataset->GetVariables();
  const bool independent = (dataset->GetLayoutCode() & Dataset::LayoutIndependent) != 0;
  // In an independent-groups dataset, the first variable is left out of the offered list.
  // AddUnique keeps a variable listed twice in the dataset from appearing twice.
  for (int32_t i = independent ? 1 : 0; i < all.GetSize(); ++i) m_variables->AddUnique(all[i]);
}

Parameters* Parameters::Current() { return theCurrentParameters; }

void Parameters::Exchange(int32_t mode) {
  Parameters* previous = theCurrentParameters;
  theCurrentParameters = this;
  m_mode = mode;
  // Each pass starts before the first entry. Every exchange call then advances the index by one,
  // so the test's fixed call order pairs each call with the same entry every pass.
  m_currentIndex = -1;
  m_current = nullptr;
  try {
    if (m_test) m_test->ExchangeParameters();
  } catch (...) {
    theCurrentParameters = previous;
    throw;
  }
  TrimEntries();
  // When the test never noted an incomplete group during a collect pass, the first group covers
  // every entry exchanged.
  if (firstGroupSize == 0) NoteIncomplete(0);
  theCurrentParameters = previous;
}

void Parameters::TrimEntries() {
  // When a pass exchanged fewer parameters than there are entries (say 3 of 5), entries 3 and 4
  // go, and the dialog must lay out again.
  if (m_currentIndex + 1 >= m_entries.GetSize()) return;
  RemoveEntries(m_currentIndex + 1);
  layoutChanged = true;
}

void Parameters::NoteIncomplete(int32_t messageId) {
  // Only the first call in a collect pass sets firstGroupSize, and only the first non-zero message
  // becomes the note.
  if (m_mode != ModeCollect) return;
  if (firstGroupSize == 0) firstGroupSize = m_currentIndex + 1;
  if (note.IsEmpty() && messageId != 0) note = CStr::Load(static_cast<uint32_t>(messageId)) + " ";
}

const CValue& Parameters::ExchangeValue(Parameter* descriptor, const CValue& value, int32_t state) {
  ++m_currentIndex;
  // A collect pass always appends a new entry holding the descriptor's default; the value passed
  // in is not stored. Other passes reuse the entry at the index, and append only when the pass
  // runs past the end.
  if (m_mode == ModeCollect || m_currentIndex >= m_entries.GetSize()) {
    m_entries.Add(new Entry(descriptor, descriptor->GetDefault(), state));
    layoutChanged = true;
  }
  Entry* entry = m_entries[m_currentIndex];
  // A change in the disabled bit marks the entry changed. Once layoutChanged is set, this entry
  // and each one after it in the pass lose their controls.
  if ((entry->state ^ state) & StateDisabled) {
    entry->changed = true;
    layoutChanged = true;
  }
  if (layoutChanged) entry->DestroyControls();
  // Keeps the entry's own StateReserve bit and takes the disabled and hidden bits from the call.
  entry->state = (entry->state & StateReserve) | (state & (StateDisabled | StateHidden));
  entry->ShowControls((state & StateHidden) == 0);
  // Only a swap pass writes the member's value into the entry. Collect, apply and validate return
  // the entry's value unchanged.
  if (m_mode == ModeSwap) {
    bool differs = !(entry->value == value);
    // Two lists of variables are the same value when they hold the same members.
    const Variables* given = VariablesOf(value);
    const Variables* held = VariablesOf(entry->value);
    // The values {A, B} and {B, A} compare unequal as values, but IsSameSet finds the same
    // members, so a reordered list does not mark the entry changed.
    if (differs && given != nullptr && held != nullptr) differs = !given->IsSameSet(*held);
    if (differs) entry->changed = true;
    entry->value = value;
  }
  m_current = entry;
  return entry->value;
}

Variables* VariablesOf(const CValue& value) {
  return value.IsObjectOfType(Variables::TypeTag()) ? static_cast<Variables*>(value.GetObject()) : nullptr;
}

// ---- typed exchanges ---------------------------------------------------------------------

void ExchangeNumber(Parameter* descriptor, double* member, bool optional, int32_t state) {
  Parameters& set = *Parameters::Current();
  // In a collect pass, the member first takes the descriptor's default. The exchange below then
  // returns that same default from the new entry.
  if (set.IsMode(Parameters::ModeCollect)) *member = AsDouble(descriptor->GetDefault());
  CValue value;
  value.SetDouble(*member);
  *member = AsDouble(set.ExchangeValue(descriptor, value, state));
  if (Checks(set, state) && !optional && IsMissing(*member)) {
    CStdException::ThrowId(kMessageMissingValue, "%s", descriptor->GetText().c_str());
  }
}

namespace {

[[noreturn]] void RaiseOutOfRange(Parameter* descriptor, double minimum, double maximum) {
  // The bounds are truncated to whole numbers for the text, so a minimum of 0.5 reads as "at least
  // 0".
  CStr range = FormatRangeText(static_cast<int32_t>(minimum), static_cast<int32_t>(maximum));
  CStdException::ThrowId(kMessageMustBe, "%s%s", descriptor->GetText().c_str(), range.c_str());
}

}  // namespace

void ExchangeNumberInRange(Parameter* descriptor, double* member, bool optional, double minimum, double maximum,
                           int32_t state) {
  ExchangeNumber(descriptor, member, optional, state);
  Parameters& set = *Parameters::Current();
  if (!Checks(set, state)) return;
  const double v = *member;
  // A negative value is out of range whatever the minimum. A maximum of 0 means no upper bound.
  // With minimum 1 and maximum 0, the value 3 passes and -2 raises "at least 1".
  const bool inRange = !IsMissing(v) && v >= 0 && v >= minimum && (maximum == 0 || v <= maximum);
  if (inRange || (IsMissing(v) && optional)) return;
  RaiseOutOfRange(descriptor, minimum, maximum);
}

void ExchangeWholeNumberInRange(Parameter* descriptor, double* member, bool optional, double minimum, double maximum,
                                int32_t state) {
  ExchangeNumberInRange(descriptor, member, optional, minimum, maximum, state);
  Parameters& set = *Parameters::Current();
  // The value 2.5 lies in the range 1 to 5 but is not whole, so it raises the same range message.
  if (!Checks(set, state) || IsMissing(*member) || *member == std::floor(*member)) return;
  RaiseOutOfRange(descriptor, minimum, maximum);
}

void ExchangePositive(Parameter* descriptor, double* member, bool optional, int32_t state) {
  // A range of 0 to 0 means at least 0. The check below then rejects values too close to 0.
  ExchangeNumberInRange(descriptor, member, optional, 0, 0, state);
  Parameters& set = *Parameters::Current();
  // An optional number skips the zero check, so 0 passes when it is optional.
  if (!Checks(set, state) || optional) return;
  // Treats any magnitude below 1e-14 as zero. A value such as 1e-15 raises "greater than zero".
  if (std::fabs(*member) < 1e-14) {
    CStr text = CStr::Load(kTextGreaterThanZero);
    CStdException::ThrowId(kMessageMustBe, "%s%s", descriptor->GetText().c_str(), text.c_str());
  }
}

void ExchangePercentage(Parameter* descriptor, float* member, bool optional, int32_t state) {
  // The exchange works in double through a local copy and stores the result back as float. The
  // range check uses the double.
  double value = *member;
  ExchangeNumber(descriptor, &value, optional, state);
  *member = static_cast<float>(value);
  Parameters& set = *Parameters::Current();
  if (!Checks(set, state) || IsMissing(value)) return;
  if (IsValidPercentage(value)) return;
  // The message receives the bounds 50 and 100 as its second and third arguments.
  CStdException::ThrowId(kMessagePercentage, "%s%d%d", descriptor->GetText().c_str(), kLowestPercentage, 100);
}

void ExchangeProportion(Parameter* descriptor, double* member, int32_t state) {
  ExchangeNumber(descriptor, member, false, state);
  Parameters& set = *Parameters::Current();
  if (!Checks(set, state)) return;
  // Both 0 and 1 themselves fail. A missing value fails too, because no comparison holds for it.
  if (*member > 0 && *member < 1) return;
  CStr range = FormatExclusiveRangeText(0, 1);
  CStdException::ThrowId(kMessageMustBe, "%s%s", descriptor->GetText().c_str(), range.c_str());
}

void ExchangeOption(Parameter* descriptor, int32_t* member, int32_t state) {
  Parameters& set = *Parameters::Current();
  if (set.IsMode(Parameters::ModeCollect)) *member = AsLong(descriptor->GetDefault(), -1);
  CValue value;
  value.SetLong(*member);
  const CValue& entry = set.ExchangeValue(descriptor, value, state);
  // A disabled option list leaves the member as it was before this call, apart from a collect
  // pass's default.
  if (state & Parameters::StateDisabled) return;
  *member = AsLong(entry, -1);
  if (!set.IsMode(Parameters::ModeValidate)) return;
  // Only the option count bounds the index here; the enabled mask is not checked. A value AsLong
  // cannot read arrives as -1 and fails.
  if (*member >= 0 && *member < descriptor->GetOptionCount()) return;
  CStr options = descriptor->EnabledOptionsText();
  CStdException::ThrowId(kMessageSelectOne, "%s%s", descriptor->GetText().c_str(), options.c_str());
}

void ExchangeBool(Parameter* descriptor, bool* member, int32_t state) {
  Parameters& set = *Parameters::Current();
  if (set.IsMode(Parameters::ModeCollect)) *member = descriptor->GetDefault().GetBool();
  CValue value;
  value.SetBool(*member);
  const CValue& entry = set.ExchangeValue(descriptor, value, state);
  *member = entry.GetBase() == TypeBool ? entry.GetBool() : false;
}

// A maximum of 0 means no upper limit even when the minimum is 0 too, so that a negative
// value of a non-negative number is told "at least 0", not "0".
CStr FormatRangeText(int32_t minimum, int32_t maximum) {
  // FormatRangeText(0, 0) reads "at least 0", and FormatRangeText(2, INT_MAX) reads "at least 2".
  if (maximum == 0 || maximum == INT_MAX) return CStr::FormatMessage(kTextAtLeast, "%d", minimum);
  if (minimum == maximum) return CStr::FormatMessage(kTextJust, "%d", minimum);
  if (minimum == 0) return CStr::FormatMessage(kTextAtMost, "%d", maximum);
  return CStr::FormatMessage(kTextBetween, "%d%d", minimum, maximum);
}

CStr FormatExclusiveRangeText(int32_t low, int32_t high) {
  return CStr::FormatMessage(kTextExclusive, "%d%d", low, high);
}

void CheckSameType(const Variables& variables) {
  if (variables.GetSize() == 0) return;
  const int32_t type = variables[0]->GetType();
  for (int32_t i = 1; i < variables.GetSize(); ++i) {
    // Raises at the first type that differs from the first variable's type. The types must be
    // exactly equal, not merely of the same base.
    if (variables[i]->GetType() != type) CStdException::ThrowId(kMessageSameType);
  }
}

void CheckSameRepeatGroup(const Variables& variables) {
  Parameters* set = Parameters::Current();
  // Returns outside a set's validate pass, so this check runs only while a test validates.
  if (set == nullptr || !set->IsMode(Parameters::ModeValidate)) return;
  CheckSameType(variables);
  if (variables.GetSize() == 0) return;
  WithinSubject* group = variables[0]->GetSource()->GetGroup();
  for (int32_t i = 0; i < variables.GetSize(); ++i) {
    // Every variable, the first included, must have a non-null group equal to the first one's. A
    // lone variable without a group therefore raises.
    if (group == nullptr || variables[i]->GetSource()->GetGroup() != group)
      CStdException::ThrowId(kMessageSameRepeat);
  }
}

void CheckMinObservations(uint32_t messageId, const Variables& variables, int32_t minimum) {
  Parameters* set = Parameters::Current();
  if (set == nullptr || !set->IsMode(Parameters::ModeValidate)) return;
  for (int32_t i = 0; i < variables.GetSize(); ++i) {
    Variable* variable = variables[i];
    // Refreshes the variable before reading its count, so the count reflects the data as it is
    // now.
    variable->Refresh();
    if (variable->GetCount() >= minimum) continue;
    CStr name = variable->GetName();
    CStr range = FormatRangeText(minimum, 0);
    CStdException::ThrowId(messageId, "%s%s", name.c_str(), range.c_str());
  }
}

// ---- the descriptors ---------------------------------------------------------------------

Parameter theHypothesisParameter(5024, Parameter::KindHypothesis);
// The flags include NoSideButton (0x8000), which sets this descriptor apart from
// theHypothesisParameter with the same label.
Parameter theHypothesisNoButtonParameter(5024, Parameter::KindHypothesis | Parameter::NoSideButton);
Parameter theGroupsParameter(5022, 0x2404);
Parameter theRepeatVariablesParameter(5015, 0x2440);
Parameter theInteractionParameter(5040, Parameter::KindCheck, 0.0);
Parameter theFactorAParameter(5020, 0x0403);
Parameter theFactorBParameter(5021, 0x0403);
Parameter theOptionalFactorParameter(5016, 0x0C03);
Parameter theReplicatesParameter(5008, 0x1404);

// The flags carry Remembered, KindNumber and NumberPercentage, with a default of 95.
Parameter theConfidenceParameter(5025, 0x4102, 95.0);
Parameter theHypothesisedMeanParameter(5104, 0x0100, theMissingValue);
Parameter thePopulationSDParameter(5105, 0x0101, theMissingValue);
Parameter theHypothesisedProportionParameter(5107, 0x0103, theMissingValue);
Parameter thePolynomialOrderParameter(5110, 0x0101, 1.0);
Parameter theUnequalVariancesParameter(5106, 0x0500, 0.0);
// Both use option texts 6096 onward and default to option 0. The two-option list is the
// three-option list without its last option.
Parameter thePointEstimate3Parameter(5108, 0x4200, 6096, 3, 0, 0xFFF);
Parameter thePointEstimate2Parameter(5108, 0x4200, 6096, 2, 0, 0xFFF);
// The default index is 1, and since all options are enabled, option 1 is the default.
Parameter thePercentilePlotParameter(5109, 0x4200, 7041, 5, 1, 0xFFF);
Parameter theNormality4Parameter(5206, 0x4200, 7012, 4, 0, 0xFFF);
Parameter theNormality3Parameter(5206, 0x4200, 7012, 3, 0, 0xFFF);
Parameter theContrastsParameter(5041, 0x0200, 7080, 3, 0, 0xFFF);
// Mask 0x1E disables option 0, so the default search from index 1 settles on 1. Mask 0x1D on the
// next line disables option 1, and the default is 0.
Parameter theErrorProtectionParameter(5042, 0x4200, 7096, 5, 1, 0x1E);
Parameter theErrorProtectionControlParameter(5044, 0x4200, 7096, 5, 0, 0x1D);
// A first id and count of 0 leave the list empty here. With a full mask and default index 0, the
// default is option 0.
Parameter theControlGroupParameter(5043, 0x0200, 0, 0, 0, 0xFFF);
