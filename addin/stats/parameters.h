// Test parameters: the static descriptors (Parameter), the parameter set of one run
// (Parameters) with its entries, the pass protocol, and the typed exchange functions.
//
// A set calls its test's ExchangeParameters once per pass; the test calls one exchange
// function per parameter, in a fixed order, with the address of the member that holds
// the value. The pass's mode decides the direction: collect (descriptor defaults into
// new entries and members), apply (entries into members), swap (members into entries,
// noting changes) or validate (checks that raise the parameter's message).
//
// The dialog owns the entries' controls; what an exchange asks of a control goes through
// ParameterControl, which the dialog's controls implement.
#pragma once

#include <cstdint>

#include "data/value.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "stats/id.h"
#include "stats/string_array.h"

class CWnd;
class Dataset;
class Test;
class Variable;
class Variables;

class Parameter : public Id {
 public:
  enum : uint16_t {
    KindNumber = 0x100,
    KindOptions = 0x200,
    KindHypothesis = 0x300,
    KindVariables = 0x400,
    KindCheck = 0x500,
    KindMask = 0x700,
    // numbers: sub-kind in bits 0-1
    NumberAny = 0,
    NumberNonNegative = 1,
    NumberPercentage = 2,
    NumberProportion = 3,
    // variables: type mask in bits 0-7
    TypeMaskNominal = 0x01,
    TypeMaskOrdinal = 0x02,
    TypeMaskContinuous = 0x04,
    TypeMaskRepeated = 0x40,
    ExtraStyle = 0x800,
    TreeNode = 0x1000,
    Several = 0x2000,
    Remembered = 0x4000,
    NoSideButton = 0x8000,
  };
  static constexpr int32_t kMaxEnabledOptions = 12;

  // A number (its default a double, missing for none) or a check box (default not 0).
  Parameter(int32_t label, uint16_t flags, double defaultValue);
  // A hypothesis or a variable selector: default long 0.
  Parameter(int32_t label, uint16_t flags);
  // An option list: the default is the first enabled option at or after defaultIndex
  // among the first 12 (none when there is none). A first id and count of 0: options
  // filled at run time.
  Parameter(int32_t label, uint16_t flags, int32_t firstOption, int32_t optionCount, int32_t defaultIndex,
            uint32_t enabledMask);
  // Leaves the remembered list, clears its default and drops its label text.
  ~Parameter();
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;

  uint16_t GetFlags() const { return m_flags; }
  int32_t GetKind() const { return m_flags & KindMask; }
  int32_t GetTypeMask() const { return m_flags & 0xFF; }
  const CValue& GetDefault() const { return m_default; }
  CValue& Default() { return m_default; }

  int32_t GetFirstOption() const { return static_cast<int32_t>(m_options & 0x7FFF); }
  int32_t GetOptionCount() const { return static_cast<int32_t>((m_options >> 15) & 0x1F); }
  uint32_t GetEnabledMask() const { return m_options >> 20; }
  bool IsOptionEnabled(int32_t index) const { return index >= 0 && index < 12 && ((GetEnabledMask() >> index) & 1); }
  // For a position among the enabled options (0 to 11): the disabled options before the
  // enabled option there, so that option index = position + count; 0 outside.
  int32_t DisabledOptionsBefore(int32_t position) const;
  // The texts of the enabled options joined by ", ".
  CStr EnabledOptionsText() const;

  // The type a variable must have, by the type mask.
  CStr RequirementText() const;
  // Whether the type mask accepts the variable's type.
  bool Accepts(const Variable* variable) const;

  // The registry value name of a remembered descriptor: the label id, and for an option
  // list "_<count>_<first option id>".
  CStr RegistryValueName() const;

  // The remembered descriptors, in construction order (Parameter pointers).
  static CDynArray& RememberedList();

 private:
  uint16_t m_flags;
  uint32_t m_options = 0;
  CValue m_default;
};

// What an exchange asks of an entry's field control. The dialog's controls implement it
// (the hypothesis control, the drop-down list).
class ParameterControl {
 public:
  virtual ~ParameterControl() = default;
  // The hypothesis control's two side texts.
  virtual void SetHypothesisTexts(const CStr& left, const CStr& right) = 0;
  // Replaces a drop-down's items, sizes its list for at most visibleRows of rowHeight
  // pixels and selects the item at selected.
  virtual void SetDropDownItems(const CStrArray& items, int32_t visibleRows, int32_t rowHeight, int32_t selected) = 0;
};

class Parameters : public CRefCounted {
 public:
  enum : int32_t { ModeCollect = 0, ModeApply = 1, ModeSwap = 2, ModeValidate = 3 };
  enum : int32_t { StateDisabled = 1, StateHidden = 2, StateReserve = 4, StateVisible = 4 };
  static constexpr int32_t kSlots = 7;

  class Entry {
   public:
    Entry(Parameter* descriptor, const CValue& value, int32_t state);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    // Destroys and deletes the three control windows; marks the entry changed.
    void DestroyControls();
    // Shows or hides the controls that exist.
    void ShowControls(bool show);
    // The field control's exchange interface; null when there is none.
    ParameterControl* GetControl() const;

    Parameter* descriptor;
    CWnd* field = nullptr;
    CWnd* label = nullptr;
    CWnd* extraLabel = nullptr;
    CValue value;
    bool changed = true;
    int32_t state;
    bool optional = false;
  };

  // An empty set; bound at once when a test is given.
  Parameters(Dataset* dataset, Test* test);
  // A new set for the other's test and dataset, with its report and sides flags.
  explicit Parameters(const Parameters& other);
  ~Parameters() override;
  Parameters& operator=(const Parameters&) = delete;

  // Holds the test, drops every entry, takes the dataset, and collects.
  void Bind(Dataset* dataset, Test* test);
  // Holds the dataset and offers its variables (without the first of an
  // independent-groups dataset).
  void SetDataset(Dataset* dataset);
  // One pass in mode over the test's parameters; then the entries not exchanged go.
  void Exchange(int32_t mode);
  // A validate pass: the first failing check raises its message.
  void Validate() { Exchange(ModeValidate); }
  // Drops the entries after the last one exchanged in this pass.
  void TrimEntries();
  // Collect pass only: the first group ends at the entry exchanged last, and the note
  // takes the message's text and a blank (none for 0).
  void NoteIncomplete(int32_t messageId);
  // The core of every exchange (see the .cpp): the entry's value after the pass's step.
  const CValue& ExchangeValue(Parameter* descriptor, const CValue& value, int32_t state);

  // The set the exchange functions work on during a pass; null outside one.
  static Parameters* Current();

  int32_t GetMode() const { return m_mode; }
  bool IsMode(int32_t mode) const { return m_mode == mode; }
  int32_t GetEntryCount() const { return m_entries.GetSize(); }
  Entry* GetEntry(int32_t i) const { return m_entries[i]; }
  Entry* GetCurrentEntry() const { return m_current; }
  int32_t GetCurrentIndex() const { return m_currentIndex; }

  bool sidesSwapped = false;
  CRefPtr<CRefCounted> slots[kSlots];
  CStr description;
  bool loadedFromReport = false;
  bool layoutChanged = false;
  int32_t firstGroupSize = 0;
  CStr note;

  Test* GetTest() const { return m_test; }
  Dataset* GetDataset() const { return m_dataset; }
  Variables& GetVariables() { return *m_variables; }

 private:
  void RemoveEntries(int32_t from);

  int32_t m_mode = ModeCollect;
  CRefPtr<Test> m_test;
  CRefPtr<Dataset> m_dataset;
  CRefPtr<Variables> m_variables;
  CDynArrayOf<Entry*> m_entries;
  int32_t m_currentIndex = -1;
  Entry* m_current = nullptr;
};

// The list of variables a parameter's value holds; null for any other value (a number,
// nothing, an object of another class).
Variables* VariablesOf(const CValue& value);

// ---- typed exchanges: each works on the current set -----------------------------------

void ExchangeNumber(Parameter* descriptor, double* member, bool optional, int32_t state);
void ExchangeNumberInRange(Parameter* descriptor, double* member, bool optional, double minimum, double maximum,
                           int32_t state);
// The same for a count of things (an order, a number of powers): a fraction is out of
// the range too, so that it is never used as the whole number below it.
void ExchangeWholeNumberInRange(Parameter* descriptor, double* member, bool optional, double minimum, double maximum,
                                int32_t state);
void ExchangePositive(Parameter* descriptor, double* member, bool optional, int32_t state);
// A percentage parameter (a confidence level) lies strictly between 50 and 100; false for
// a missing value.
constexpr int32_t kLowestPercentage = 50;
inline bool IsValidPercentage(double value) { return value > kLowestPercentage && value < 100; }
// A percentage; the validate pass raises 6004 for one that is not valid.
void ExchangePercentage(Parameter* descriptor, float* member, bool optional, int32_t state);
void ExchangeProportion(Parameter* descriptor, double* member, int32_t state);
void ExchangeOption(Parameter* descriptor, int32_t* member, int32_t state);
void ExchangeBool(Parameter* descriptor, bool* member, int32_t state);

// "at least 2" (no upper limit: 0 or the largest int, also for a minimum of 0); "3";
// "at most 5"; "between 2 and 5".
CStr FormatRangeText(int32_t minimum, int32_t maximum);
// "between 0 and 1 exclusive".
CStr FormatExclusiveRangeText(int32_t low, int32_t high);

// Any pass: 6037 when a variable's type differs from the first one's.
void CheckSameType(const Variables& variables);
// Validate pass: CheckSameType, then 8006 unless all are members of one repeated-measures group.
void CheckSameRepeatGroup(const Variables& variables);
// Validate pass: the first variable with fewer values than minimum raises messageId
// (%1 its name, %2 the range text).
void CheckMinObservations(uint32_t messageId, const Variables& variables, int32_t minimum);

// ---- the descriptors ---------------------------------------------------------------------

// Those of the shared exchanges.
extern Parameter theHypothesisParameter;          // 5024, with the side button
extern Parameter theHypothesisNoButtonParameter;  // 5024, without
extern Parameter theGroupsParameter;              // 5022 "Variable - Groups", several continuous
extern Parameter theRepeatVariablesParameter;     // 5015 "Variables", repeated measures
extern Parameter theInteractionParameter;         // 5040 check box
extern Parameter theFactorAParameter;             // 5020
extern Parameter theFactorBParameter;             // 5021
extern Parameter theOptionalFactorParameter;      // 5016 "Factor", optional factor
extern Parameter theReplicatesParameter;          // 5008 "Variable", replicate columns

// Numbers, check boxes and option lists of the tests.
extern Parameter theConfidenceParameter;              // 5025, remembered, 95
extern Parameter theHypothesisedMeanParameter;        // 5104
extern Parameter thePopulationSDParameter;            // 5105
extern Parameter theHypothesisedProportionParameter;  // 5107
extern Parameter thePolynomialOrderParameter;         // 5110
extern Parameter theUnequalVariancesParameter;        // 5106
extern Parameter thePointEstimate3Parameter;          // 5108, three options, remembered
extern Parameter thePointEstimate2Parameter;          // 5108, two options, remembered
extern Parameter thePercentilePlotParameter;          // 5109, remembered, "95%"
extern Parameter theNormality4Parameter;              // 5206, four options, remembered
extern Parameter theNormality3Parameter;              // 5206, three options, remembered
extern Parameter theContrastsParameter;               // 5041
extern Parameter theErrorProtectionParameter;         // 5042, all but Dunnett, remembered
extern Parameter theErrorProtectionControlParameter;  // 5044, all but Tukey, remembered
extern Parameter theControlGroupParameter;            // 5043, filled at run time
