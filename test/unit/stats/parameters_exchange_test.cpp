// Parameter descriptors, the parameter set's passes and the typed exchanges.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "foundation/stdexception.h"
#include "support_data.h"
#include "support_values.h"
#include "stats/parameters.h"
#include "stats/stat_test.h"

namespace {

using stats_test::MemoryDataset;
using stats_test::NA;

// A test whose parameters are whatever the test body exchanges.
class ScriptedTest : public ::Test {
 public:
  // Runs the script if one is set, so a test with no script exchanges nothing and its set stays
  // empty. Building a Parameters on this test runs it (the collect pass), and so does each
  // Exchange call.
  void ExchangeParameters() override {
    if (script) script();
  }
  // The exchanges to run. The lambdas capture a fixture, so each exchange reads and writes that
  // fixture's members.
  std::function<void()> script;
};

// Runs a pass and answers the message id it raised (0 for none) and its text.
struct Raised {
  // Stays 0 when the pass raised nothing.
  int32_t code = 0;
  std::string text;
};
// Only CStdException pointers are caught, and any other exception reaches gtest. The caught object
// is released with Delete after its code and text are copied, so the text is taken before Delete.
Raised Pass(Parameters& set, int32_t mode) {
  Raised raised;
  try {
    set.Exchange(mode);
  } catch (CStdException* e) {
    raised.code = e->GetCode();
    raised.text = e->GetMessage().c_str();
    e->Delete();
  }
  return raised;
}

// The trailing comments name the option each count is about. Positions outside the list, such as
// 12 and -1, count no disabled options.
TEST(ParameterDescriptors, EnabledOptionsMapPositionsToIndexes) {
  EXPECT_EQ(theErrorProtectionParameter.DisabledOptionsBefore(0), 1);  // "Tukey"
  EXPECT_EQ(theErrorProtectionControlParameter.DisabledOptionsBefore(0), 0);
  EXPECT_EQ(theErrorProtectionControlParameter.DisabledOptionsBefore(1), 1);  // "Scheffe"
  EXPECT_EQ(theErrorProtectionControlParameter.DisabledOptionsBefore(12), 0);
  EXPECT_EQ(theErrorProtectionControlParameter.DisabledOptionsBefore(-1), 0);
  EXPECT_STREQ(theErrorProtectionParameter.EnabledOptionsText(), "Tukey, Scheffe, Bonferroni, LSD");

  // Asked for default 0, this descriptor reports 1 when its last argument is 0x1E. The same
  // descriptor with 0 there reports an empty default.
  Parameter defaultsToEnabled(5042, 0x0200, 7096, 5, 0, 0x1E);
  EXPECT_EQ(defaultsToEnabled.GetDefault().GetLong(), 1);
  EXPECT_EQ(defaultsToEnabled.GetOptionCount(), 5);
  EXPECT_EQ(defaultsToEnabled.GetFirstOption(), 7096);
  Parameter noneEnabled(5042, 0x0200, 7096, 5, 0, 0);
  EXPECT_EQ(noneEnabled.GetDefault().GetType(), TypeEmpty);
  // Each descriptor's default has its own kind: an option index, a double, a missing value or a
  // bool.
  EXPECT_EQ(thePercentilePlotParameter.GetDefault().GetLong(), 1);  // "95%"
  EXPECT_EQ(theConfidenceParameter.GetDefault().GetDouble(), 95.0);
  EXPECT_TRUE(theHypothesisedMeanParameter.GetDefault().IsMissing());
  EXPECT_EQ(theUnequalVariancesParameter.GetDefault().GetType(), TypeBool);
}

// A maximum of 0 or INT_MAX reads as "no upper bound". That check comes before a zero minimum is
// considered, so {0, 0} gives "at least 0" and not "at most 0". Equal bounds give the bare number.
TEST(ParameterDescriptors, RangeTexts) {
  struct Case {
    int32_t minimum, maximum;
    const char* text;
  } const cases[] = {{2, 0, "at least 2"}, {2, INT_MAX, "at least 2"}, {0, 5, "at most 5"}, {2, 5, "between 2 and 5"},
                     {3, 3, "3"},          {0, 0, "at least 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(FormatRangeText(c.minimum, c.maximum), c.text);
  }
  EXPECT_STREQ(FormatExclusiveRangeText(0, 1), "between 0 and 1 exclusive");
}

// Weight is built from numbers and Sex from labels with codes. Per the cases, 0x0402 accepts
// neither of them, while 0x0407 accepts both. The requirement text follows the flags alone.
TEST(ParameterDescriptors, TypeMasksAcceptVariablesAndNameWhatTheyNeed) {
  MemoryDataset data;
  Variable* weight = data.Add("Weight", {1, 2, 3});
  Variable* sex = data.AddNominal("Sex", {"M", "F"}, {1, 2, 1});
  struct Case {
    uint16_t flags;
    bool continuous, nominal;
    const char* requirement;
  } const cases[] = {
      {0x0404, true, false, "continuous type"},       {0x0403, false, true, "categorical type"},
      {0x0406, true, false, "at least ordinal type"}, {0x0402, false, false, "ordinal type"},
      {0x2440, true, false, "continuous type"},       {0x0407, true, true, "continuous or categorical type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requirement);
    Parameter descriptor(5008, c.flags);
    EXPECT_EQ(descriptor.Accepts(weight), c.continuous);
    EXPECT_EQ(descriptor.Accepts(sex), c.nominal);
    EXPECT_STREQ(descriptor.RequirementText(), c.requirement);
  }
}

// ---- passes ------------------------------------------------------------------------------

struct NumberTest : testing::Test {
  // Entries are numbered in exchange order: 0 mean, 1 level, 2 proportion, 3 protection, 4
  // unequal, and 5 the population SD, which exists only when extra is set before the set is built.
  // Later tests rely on entry 1 being the level.
  void SetUp() override {
    test = new ScriptedTest;
    test->script = [this] {
      ExchangeNumber(&theHypothesisedMeanParameter, &mean, false, meanState);
      ExchangePercentage(&theConfidenceParameter, &level, false, Parameters::StateVisible);
      ExchangeProportion(&theHypothesisedProportionParameter, &proportion, proportionState);
      ExchangeOption(&theErrorProtectionParameter, &protection, protectionState);
      ExchangeBool(&theUnequalVariancesParameter, &unequal, Parameters::StateVisible);
      if (extra) ExchangePositive(&thePopulationSDParameter, &sd, false, Parameters::StateVisible);
    };
  }
  // Reference counted. The sets built in the tests are handed this same test, and their collect
  // passes run its script.
  CRefPtr<ScriptedTest> test;
  // The starting values differ from the defaults, so the collect pass shows its overwrite. For
  // example, mean 7 becomes missing, level 1 becomes 95, protection 3 becomes 1 and unequal true
  // becomes false.
  double mean = 7;
  float level = 1;
  double proportion = 0.5;
  int32_t protection = 3;
  bool unequal = true;
  double sd = 1;
  bool extra = false;
  int32_t meanState = Parameters::StateVisible;
  int32_t proportionState = Parameters::StateVisible;
  int32_t protectionState = Parameters::StateVisible;
};

// Constructing the set is the collect pass. It runs the script once and writes each descriptor's
// default into its member.
TEST_F(NumberTest, CollectGivesEveryMemberItsDefault) {
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  EXPECT_TRUE(IsMissing(mean));
  EXPECT_EQ(level, 95.0f);
  EXPECT_TRUE(IsMissing(proportion));
  EXPECT_EQ(protection, 1);
  EXPECT_FALSE(unequal);
  EXPECT_EQ(set->GetEntryCount(), 5);
  EXPECT_EQ(set->firstGroupSize, 5);  // no NoteIncomplete: all in the first group
  // A first collect has nothing to compare with, so it does not count as a layout change.
  EXPECT_FALSE(set->layoutChanged);
}

// Each case breaks only one value, so the code expected is that parameter's message. Both 50 and
// 100 fail while 99.9 passes, which makes the level's range exclusive at both ends. Proportions 0
// and 1 fail the same way.
TEST_F(NumberTest, ValidationRaisesTheFirstFailingParametersMessage) {
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  struct Case {
    const char* what;
    double mean;
    float level;
    double proportion;
    int32_t protection;
    int32_t code;
    const char* text;
  } const cases[] = {
      {"all good", 1, 95, 0.5, 1, 0, ""},
      {"99.9 is a percentage", 1, 99.9f, 0.5, 1, 0, ""},
      {"missing mean", NA, 95, 0.5, 1, 6015, "Hypothesised mean value must be specified."},
      {"level 50", 1, 50, 0.5, 1, 6004, "Confidence interval must be a percentage between 50% and 100%"},
      {"level 100", 1, 100, 0.5, 1, 6004, "Confidence interval must be a percentage between 50% and 100%"},
      {"level 30", 1, 30, 0.5, 1, 6004, "Confidence interval must be a percentage between 50% and 100%"},
      {"proportion 0", 1, 95, 0, 1, 6016, "Hypothesised proportion must be between 0 and 1 exclusive."},
      {"proportion 1", 1, 95, 1, 1, 6016, "Hypothesised proportion must be between 0 and 1 exclusive."},
      {"option outside", 1, 95, 0.5, 5, 6017,
       "Error protection must be selected from one of Tukey, Scheffe, Bonferroni, LSD."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Apply first, so the members are back in step with the entries before this case's values are
    // written and swapped in.
    Pass(*set, Parameters::ModeApply);
    mean = c.mean;
    level = c.level;
    proportion = c.proportion;
    protection = c.protection;
    ASSERT_EQ(Pass(*set, Parameters::ModeSwap).code, 0);  // the members into the entries
    Raised raised = Pass(*set, Parameters::ModeValidate);
    EXPECT_EQ(raised.code, c.code);
    EXPECT_EQ(raised.text, c.text);
  }
}

// An entry that is visible but hidden, or one that is disabled, is skipped by validation: a
// missing mean and a proportion of 3 both pass. Option 9 is used only when disabled, because a
// hidden option list is still checked.
TEST_F(NumberTest, HiddenAndDisabledEntriesAreNotChecked) {
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  for (int32_t state : {Parameters::StateHidden | Parameters::StateVisible, int32_t{Parameters::StateDisabled}}) {
    SCOPED_TRACE(state);
    meanState = proportionState = protectionState = state;
    mean = NA;
    proportion = 3;
    protection = state == Parameters::StateDisabled ? 9 : 1;  // a hidden option list is still checked
    Pass(*set, Parameters::ModeSwap);
    EXPECT_EQ(Pass(*set, Parameters::ModeValidate).code, 0);
  }
  // A disabled option list keeps its member and takes nothing from the entry.
  protectionState = Parameters::StateDisabled;
  protection = 4;
  // For an enabled entry, Apply would copy the entry back into the member. Here the member keeps
  // 4.
  Pass(*set, Parameters::ModeApply);
  EXPECT_EQ(protection, 4);
}

// extra is set before construction, so the collect pass creates the sixth entry. Zero and a
// negative value share code 6016 but get different texts: zero breaks "greater than zero", while
// -1 breaks the lower bound.
TEST_F(NumberTest, PositiveNumbersRefuseZeroAndNegativesAreOutOfRange) {
  extra = true;
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  // Valid values, so only the SD can fail.
  mean = 1;
  proportion = 0.5;
  struct Case {
    double sd;
    int32_t code;
    const char* text;
  } const cases[] = {{2.5, 0, ""},
                     {0, 6016, "Population SD must be greater than zero."},
                     {-1, 6016, "Population SD must be at least 0."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sd);
    sd = c.sd;
    Pass(*set, Parameters::ModeSwap);
    Raised raised = Pass(*set, Parameters::ModeValidate);
    EXPECT_EQ(raised.code, c.code);
    EXPECT_EQ(raised.text, c.text);
  }
}

// The flags are cleared first, because the collect pass may leave them set. A swap with unchanged
// members then marks nothing.
TEST_F(NumberTest, SwapMarksOnlyChangedEntriesAndApplyGivesTheEntriesBack) {
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  for (int32_t i = 0; i < set->GetEntryCount(); ++i) set->GetEntry(i)->changed = false;
  Pass(*set, Parameters::ModeSwap);
  for (int32_t i = 0; i < set->GetEntryCount(); ++i) EXPECT_FALSE(set->GetEntry(i)->changed) << i;

  // Only the level's entry (index 1) is marked. After the swap the entry holds 99, so Apply
  // overwrites the 50 written below.
  level = 99;
  Pass(*set, Parameters::ModeSwap);
  EXPECT_TRUE(set->GetEntry(1)->changed);
  EXPECT_FALSE(set->GetEntry(0)->changed);
  level = 50;
  Pass(*set, Parameters::ModeApply);
  EXPECT_EQ(level, 99.0f);
}

// Copying the set runs another collect pass on the shared test, which resets level 80 to 95. The
// two flags carry over to the copy.
TEST_F(NumberTest, ACollectPassOverridesMembersAndCopiesKeepTheirFlags) {
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  set->loadedFromReport = true;
  set->sidesSwapped = true;
  level = 80;
  CRefPtr<Parameters> copy = new Parameters(*set);
  EXPECT_EQ(level, 95.0f);
  EXPECT_TRUE(copy->loadedFromReport);
  EXPECT_TRUE(copy->sidesSwapped);
  EXPECT_EQ(copy->GetEntryCount(), 5);
}

TEST(ParameterPasses, FewerExchangesDropTheRestAndMarkTheLayout) {
  int32_t count = 3;
  double values[3] = {1, 2, 3};
  CRefPtr<ScriptedTest> test = new ScriptedTest;
  test->script = [&] {
    // count decides how many entries a pass sees, and all of them share one descriptor.
    for (int32_t i = 0; i < count; ++i) ExchangeNumber(&thePolynomialOrderParameter, &values[i], true, 4);
    // Parameters::Current() is the set whose pass is running. The note is made only while its
    // current index is 0.
    if (Parameters::Current()->GetCurrentIndex() == 0) Parameters::Current()->NoteIncomplete(0);
  };
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  // All three exchanges land in the first group.
  EXPECT_EQ(set->firstGroupSize, 3);
  Pass(*set, Parameters::ModeApply);
  EXPECT_FALSE(set->layoutChanged);
  count = 1;
  // A pass with fewer exchanges than entries drops the extra entries (3 become 1) and raises
  // layoutChanged.
  Pass(*set, Parameters::ModeApply);
  EXPECT_TRUE(set->layoutChanged);
  EXPECT_EQ(set->GetEntryCount(), 1);
  // Passes do not clear the flag, so the test clears it. A pass with the same exchanges then
  // leaves it false.
  set->layoutChanged = false;
  Pass(*set, Parameters::ModeApply);
  EXPECT_FALSE(set->layoutChanged);

  // NoteIncomplete in a collect pass ends the first group at the entry exchanged last; its
  // message 0 leaves the note empty.
  set->Bind(nullptr, test);
  EXPECT_EQ(set->firstGroupSize, 1);
  EXPECT_TRUE(set->note.IsEmpty());
}

// B has 2 values, so the check for 3 observations raises 6036 and names B. The same-type check on
// two continuous variables passes before it.
TEST(ParameterChecks, SameTypeAndObservations) {
  MemoryDataset data;
  Variable* a = data.Add("A", {1, 2, 3});
  Variable* b = data.Add("B", {1, 2});
  Variable* sex = data.AddNominal("Sex", {"M", "F"}, {1, 2, 1});
  Variables mixed(a, sex);
  Variables both(a, b);
  CRefPtr<ScriptedTest> test = new ScriptedTest;
  test->script = [&] {
    CheckSameType(both);
    CheckMinObservations(6036, both, 3);
  };
  CRefPtr<Parameters> set = new Parameters(nullptr, test);
  Raised raised = Pass(*set, Parameters::ModeValidate);
  EXPECT_EQ(raised.code, 6036);
  EXPECT_EQ(raised.text, "Variable B must have at least 3 observations for this test");
  test->script = [&] { CheckSameType(mixed); };
  // The type check raises even in an apply pass.
  raised = Pass(*set, Parameters::ModeApply);  // in any pass
  EXPECT_EQ(raised.code, 6037);
  EXPECT_EQ(raised.text, "All selected variables must have the same type.");
  test->script = [&] { CheckSameRepeatGroup(both); };
  // The repeat-group check raises nothing in an apply pass. In the validate pass it raises 8006
  // for A and B.
  EXPECT_EQ(Pass(*set, Parameters::ModeApply).code, 0);  // validate pass only
  EXPECT_EQ(Pass(*set, Parameters::ModeValidate).code, 8006);
}

}  // namespace
