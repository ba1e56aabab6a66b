// The test registry, the module list and the Test base: registration and lookup, the one
// module, lazy calculation by result bits and its floating-point discipline.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <set>
#include <string>

#include "foundation/stdexception.h"
#include "stats/stat_test.h"
#include "xll/xlstatus.h"

namespace {

// A test double registered at load like the product's tests, under the command id of
// string 21 ("Data"), which no product record uses.
constexpr int32_t kDoubleId = 21;

class RecordingTest : public Test {
 public:
  Info* GetInfo() const override;
  void Calculate() override {
    ++calculations;
    seenRounding = std::fegetround();
    seenTraps = fegetexcept();
    // With denominator set to 0 this gives an infinity under the default environment, but would
    // trap if the caller's enabled divide-by-zero trap were still in force.
    quotient = numerator / denominator;  // a division by zero when asked
    if (throwWhat == 1) CStdException::Throw("refused", 7);
    if (throwWhat == 2) throw &theCancelKeyException;
  }

  int calculations = 0;
  // Both start at -1, so a test can tell that Calculate never ran.
  int seenRounding = -1;
  int seenTraps = -1;
  double numerator = 1;
  double denominator = 2;
  double quotient = 0;
  // 0 returns normally, 1 throws a heap CStdException with code 7, and 2 throws the address of the
  // shared theCancelKeyException, always after the division has run.
  int throwWhat = 0;
};

class RecordingTestinfo : public ::Test::Info {
 public:
  RecordingTestinfo() : Info(&ModuleGeneral, kDoubleId, 1505, "recordng") {}
  // Returns a new object with no reference yet; the caller takes ownership, as the CRefPtr in the
  // first registry test does.
  Test* CreateTest() override { return new RecordingTest; }
};
// A namespace-scope record is constructed before any test runs, so by then it is already in the
// registry and Find(kDoubleId) returns its address.
RecordingTestinfo theRecordingTestinfo;

Test::Info* RecordingTest::GetInfo() const { return &theRecordingTestinfo; }

// A record made inside a test.
class LocalInfo : public ::Test::Info {
 public:
  // Each construction joins the registry and each destruction leaves it, which the ordering test
  // drives with scoped locals.
  LocalInfo(int32_t id, const char* text) : Info(&ModuleGeneral, id, 1501, text) {}
  // Never called; these records exist only to be registered and found.
  Test* CreateTest() override { return nullptr; }
};

// Joins each record's id text with a trailing space in registry order, so the ordering test can
// compare the whole sequence as one string; the cast takes every element to be a Test::Info
// pointer.
std::string RegistryIdTexts() {
  std::string texts;
  CDynArray& registry = ::Test::Info::Registry();
  for (int32_t i = 0; i < registry.GetSize(); ++i) {
    texts += static_cast<::Test::Info*>(*registry.ElementAt(i))->GetIdText();
    texts += ' ';
  }
  return texts;
}

// The product's command ids: none has a record until the test classes arrive.
const int32_t kProductIds[] = {1008, 1009, 1011, 1013, 1024, 1025, 1026, 1027, 1028, 1029,
                               1030, 1031, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1056,
                               1057, 1058, 1059, 1060, 1072, 1073, 1074, 1088, 1089};

TEST(TestRegistry, FindsTheRegisteredDoubleAndCreatesItsTest) {
  ::Test::Info* info = ::Test::Info::Find(kDoubleId);
  ASSERT_EQ(info, &theRecordingTestinfo);
  EXPECT_EQ(info->GetModule(), &ModuleGeneral);
  EXPECT_STREQ(info->GetIdText(), "recordng");

  CRefPtr<::Test> test(info->CreateTest());
  ASSERT_NE(test.Get(), nullptr);
  EXPECT_EQ(test->GetRefCount(), 1);  // created with 0, held once here
  EXPECT_EQ(test->GetInfo(), info);
  EXPECT_STREQ(test->GetName(), "Data");
  EXPECT_FALSE(test->IsEqual(*test));  // tests are never shared
}

// SCOPED_TRACE names the failing id; 1162 and 0 have no record, so Find is expected to give
// nullptr rather than raise.
TEST(TestRegistry, EveryProductTestIsRegisteredAndUnknownIdsFindNothing) {
  for (int32_t id : kProductIds) {
    SCOPED_TRACE(id);
    const ::Test::Info* info = ::Test::Info::Find(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetCommandId(), id);
  }
  EXPECT_EQ(::Test::Info::Find(1162), nullptr);
  EXPECT_EQ(::Test::Info::Find(0), nullptr);
}

// The registry's freeing with its last record is checked at exit: the static records go
// then, and LeakSanitizer reports the array if it stays.
TEST(TestRegistry, RecordsJoinInOrderTheFirstMatchWinsAndDestructionRemovesThem) {
  // The snapshots include the records registered at load, so the expectations below check only
  // what the local records add after them.
  const std::string before = RegistryIdTexts();
  const int32_t sizeBefore = ::Test::Info::Registry().GetSize();
  {
    LocalInfo first(9001, "first");
    {
      // Same id as first: Find walks in registration order, so 9001 keeps finding first while
      // second is alive.
      LocalInfo second(9001, "second");
      LocalInfo third(9002, "third");
      EXPECT_EQ(RegistryIdTexts(), before + "first second third ");
      EXPECT_EQ(::Test::Info::Find(9001), &first);
      EXPECT_EQ(::Test::Info::Find(9002), &third);
    }
    // Leaving the inner block destroys third and then second, and each removes itself, leaving
    // only first beyond the snapshot.
    EXPECT_EQ(RegistryIdTexts(), before + "first ");
    EXPECT_EQ(::Test::Info::Find(9002), nullptr);
  }
  // Back to the size before, so no pointer to a destroyed local stays in the registry.
  EXPECT_EQ(::Test::Info::Registry().GetSize(), sizeBefore);
  EXPECT_EQ(::Test::Info::Find(9001), nullptr);
  EXPECT_TRUE(::Test::Info::RegistryExists());  // the double is still registered
}

TEST(TestRegistry, RequirementMessageNamesTheTestAndItsRaiseCarriesTheCommandId) {
  // The message is built from the test's name, the string of the record's command id.
  const CStr message = theRecordingTestinfo.RequirementMessage();
  EXPECT_STREQ(message,
               "Dataset for Data must contain continuous/ordinal data, either in\n\n"
               " \xB7 independent dataset with 2 groups,\n \xB7 list dataset containing a factor and data variable.");
  try {
    // Throws a heap CStdException by pointer, carrying the command id as its code and the same
    // message; the catch below must Delete it.
    theRecordingTestinfo.RaiseRequirement();
    FAIL() << "nothing raised";
  } catch (CStdException* e) {
    EXPECT_EQ(e->GetCode(), kDoubleId);
    EXPECT_STREQ(e->GetMessage(), message);
    e->Delete();
  }
}

TEST(Modules, TheGeneralModuleComesFirstAndModulesJoinAndLeaveTheList) {
  ASSERT_EQ(Module::First(), &ModuleGeneral);
  EXPECT_STREQ(ModuleGeneral.GetName(), "General");
  EXPECT_STREQ(ModuleGeneral.VersionText(), "v1.32");
  {
    // Constructing a module appends it at the tail of the list; the test expects the version 1000
    // to read as "v1.00".
    Module extra(4, 1000);
    EXPECT_STREQ(extra.VersionText(), "v1.00");
    Module* last = Module::First();
    while (last->Next() != nullptr) last = last->Next();
    EXPECT_EQ(last, &extra);
  }
  // Runs after extra's scope has ended, so it checks the list that remains once extra is
  // destroyed: every module still listed must report name id 13.
  for (Module* m = Module::First(); m != nullptr; m = m->Next()) EXPECT_EQ(m->GetNameId(), 13);
}

// ---- ::Test::Update ------------------------------------------------------------------------

class TestUpdate : public testing::Test {
 protected:
  // Saving the whole floating-point environment and restoring it after each test keeps a test's
  // rounding mode, enabled traps and raised flags from reaching the next.
  void SetUp() override { std::fegetenv(&m_saved); }
  void TearDown() override { std::fesetenv(&m_saved); }

  // gtest builds a new fixture for each test, so this record starts with no requested or computed
  // bits.
  RecordingTest test;

 private:
  std::fenv_t m_saved;
};

TEST_F(TestUpdate, ComputesRequestedBitsOnceInOneCalculation) {
  // Request only queues 0x4; Update(0x3) then computes the union 0x7 in a single Calculate and
  // clears the requested set.
  test.Request(0x4);
  test.Update(0x3);
  EXPECT_EQ(test.calculations, 1);
  EXPECT_EQ(test.GetComputed(), 0x7u);  // every requested bit counts as computed
  EXPECT_EQ(test.GetRequested(), 0u);

  // 0x5 lies inside the computed 0x7, so no calculation runs; 0x8 is new, so the next Update
  // calculates once more and computed grows to 0xF.
  test.Update(0x5);  // all computed already
  EXPECT_EQ(test.calculations, 1);
  test.Update(0x8);
  EXPECT_EQ(test.calculations, 2);
  EXPECT_EQ(test.GetComputed(), 0xFu);
}

TEST_F(TestUpdate, CalculatesUnderTheDefaultEnvironmentAndGivesTheCallersBack) {
  // The caller's environment rounds down and traps division by zero and invalid operations; Update
  // is expected to calculate under round-to-nearest with no traps and then hand back exactly the
  // caller's mode and traps.
  std::fesetround(FE_DOWNWARD);
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
  std::fenv_t before;
  std::fegetenv(&before);

  test.denominator = 0;  // would trap under the caller's environment
  test.Update(0x1);
  EXPECT_EQ(test.calculations, 1);
  EXPECT_EQ(test.seenRounding, FE_TONEAREST);
  EXPECT_EQ(test.seenTraps, 0);
  EXPECT_TRUE(std::isinf(test.quotient));

  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  EXPECT_EQ(fegetexcept(), FE_DIVBYZERO | FE_INVALID);
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));  // the flag raised inside stays inside
}

TEST_F(TestUpdate, ComputedBitsLeaveTheEnvironmentAlone) {
  // Once bit 0x1 is computed, a second Update does no calculation, and the rounding mode and the
  // inexact flag set between the calls are expected to be left as they are.
  test.Update(0x1);
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(FE_INEXACT);
  test.Update(0x1);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
}

TEST_F(TestUpdate, AThrowRestoresTheEnvironmentKeepsTheBitsRequestedAndPassesTheSamePointerOn) {
  struct Case {
    const char* what;
    int throwWhat;
  } const cases[] = {{"framework exception", 1}, {"ESC", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh local per case, so the calculation count and bits of one case do not carry into the
    // next.
    RecordingTest local;
    std::fesetround(FE_TOWARDZERO);
    local.throwWhat = c.throwWhat;
    bool caught = false;
    try {
      local.Update(0x6);
    } catch (CStdException* e) {
      caught = c.throwWhat == 1;
      e->Delete();
    } catch (CancelKeyException* e) {
      caught = c.throwWhat == 2 && e == &theCancelKeyException;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    // After a throw the bits stay requested and nothing counts as computed, which is why the next
    // Update calculates again.
    EXPECT_EQ(local.GetRequested(), 0x6u);
    EXPECT_EQ(local.GetComputed(), 0u);

    local.throwWhat = 0;
    local.Update(0x6);  // tried again
    // One failed and one successful calculation.
    EXPECT_EQ(local.calculations, 2);
    EXPECT_EQ(local.GetComputed(), 0x6u);
  }
}

TEST_F(TestUpdate, MarkComputedMovesBitsForStagedCalculations) {
  // MarkComputed moves 0x10 from requested to computed, as a calculation done in stages would
  // after its first stage; Request then skips a bit already computed.
  test.Request(0x30);
  test.MarkComputed(0x10);
  EXPECT_EQ(test.GetRequested(), 0x20u);
  EXPECT_EQ(test.GetComputed(), 0x10u);
  test.Request(0x10);  // already computed: not requested again
  EXPECT_EQ(test.GetRequested(), 0x20u);
}

TEST(TestCheckDivisor, RaisesMessage144ForADivisorBelow1e14) {
  struct Case {
    double divisor;
    bool raises;
  } const cases[] = {{0, true}, {1e-15, true}, {-1e-15, true}, {1e-13, false}, {-2.5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    // The third argument names the variable in message 144; the "SD" in the message goes with
    // 2029, the label read as SD in the descriptives table.
    try {
      ::Test::CheckDivisor(c.divisor, 2029, "Weight");
      EXPECT_FALSE(c.raises);
    } catch (CStdException* e) {
      EXPECT_TRUE(c.raises);
      EXPECT_EQ(e->GetCode(), 144);
      EXPECT_STREQ(e->GetMessage(), "Test cannot be computed.  SD of Weight is zero.");
      e->Delete();
    }
  }
}

}  // namespace
