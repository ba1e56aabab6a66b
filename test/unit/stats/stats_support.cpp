/*
 * Drives a statistical test through the steps a user takes. Dataset lays rows onto a fresh
 * simulated sheet and finds the dataset below the headers. Create makes the registered test for a
 * command id and binds a Parameters set to it over that dataset. The setters fill entries found by
 * their descriptor's label id, and Run applies, validates and calculates. The shared references
 * source, test and set are cleared before each new dataset, so Create must follow Dataset and
 * every setter must follow Create.
 */
#include "stats_support.h"

#include "foundation/stdexception.h"

namespace stats_test {

void StatsTest::TearDown() {
  // The references are released before the base tear-down, so the set and the test let go of the
  // dataset before the sheet it was found on is torn down.
  set = nullptr;
  test = nullptr;
  source = nullptr;
  DatasetTest::TearDown();
}

void StatsTest::Dataset(const std::vector<std::vector<std::string>>& rows, bool twoHeaderRows, int32_t headerRow) {
  // A test may call Dataset once per loop case, so the previous case's set, test and source are
  // dropped before a new sheet is started.
  set = nullptr;
  test = nullptr;
  source = nullptr;
  Start(8);
  // With the default headerRow 1 the rows start at B2; for example, kLengths fills B2:B9.
  Fill(("B" + std::to_string(headerRow + 1)).c_str(), rows);
  // CellAt takes zero-based indices: row headerRow is the sheet row written above, and column
  // col+1 is B onwards.
  for (size_t col = 0; col < rows[0].size(); ++col)
    data().CellAt(headerRow, int32_t(col) + 1).format.font.bold = true;
  if (twoHeaderRows) {
    for (size_t col = 0; col < rows[1].size(); ++col)
      data().CellAt(headerRow + 1, int32_t(col) + 1).format.font.italic = true;
  }
  // The search starts at the first data row, one below the header or two below with a second
  // header row; with headerRow 1 and two header rows it is B4.
  source = Find(("B" + std::to_string(headerRow + (twoHeaderRows ? 3 : 2))).c_str());
  ASSERT_TRUE(source);
}

Variable* StatsTest::Var(const std::string& name) {
  ::Dataset* dataset = source->GetDataset();
  // Names must match exactly and the first match wins; when there is no match, a failure is
  // recorded and the test goes on with null.
  for (int32_t i = 0; i < dataset->GetVariableCount(); ++i) {
    Variable* v = dataset->GetVariable(i);
    if (name == v->GetName().c_str()) return v;
  }
  ADD_FAILURE() << "no variable " << name;
  return nullptr;
}

::Test* StatsTest::Create(int32_t commandId) {
  ::Test::Info* info = ::Test::Info::Find(commandId);
  // EXPECT is used rather than ASSERT because the function returns a value; the null case is
  // handled on the next line.
  EXPECT_NE(info, nullptr);
  if (info == nullptr) return nullptr;
  test = info->CreateTest();
  // The set is built over the dataset found by Dataset, so Dataset must have run first.
  set = new Parameters(source->GetDataset(), test);
  return test;
}

// A linear search by descriptor id; the first match is returned, and null when none matches.
Parameters::Entry* StatsTest::EntryOf(int32_t label) {
  for (int32_t i = 0; i < set->GetEntryCount(); ++i) {
    if (set->GetEntry(i)->descriptor->GetId() == label) return set->GetEntry(i);
  }
  return nullptr;
}

void StatsTest::Choose(int32_t label, std::vector<Variable*> variables) {
  set->Exchange(Parameters::ModeApply);  // entries that follow a choice appear
  Parameters::Entry* entry = EntryOf(label);
  ASSERT_NE(entry, nullptr) << "no entry " << label;
  CRefPtr<Variables> chosen = new Variables();
  // AddUnique keeps a variable passed twice only once.
  for (Variable* v : variables) chosen->AddUnique(v);
  entry->value.SetObject(chosen);
}

void StatsTest::Number(int32_t label, double value) {
  set->Exchange(Parameters::ModeApply);
  Parameters::Entry* entry = EntryOf(label);
  ASSERT_NE(entry, nullptr) << "no entry " << label;
  entry->value.SetDouble(value);
}

void StatsTest::Long(int32_t label, int32_t value) {
  set->Exchange(Parameters::ModeApply);
  Parameters::Entry* entry = EntryOf(label);
  ASSERT_NE(entry, nullptr) << "no entry " << label;
  entry->value.SetLong(value);
}

void StatsTest::Bool(int32_t label, bool value) {
  set->Exchange(Parameters::ModeApply);
  Parameters::Entry* entry = EntryOf(label);
  ASSERT_NE(entry, nullptr) << "no entry " << label;
  entry->value.SetBool(value);
}

void StatsTest::Clear(int32_t label) {
  set->Exchange(Parameters::ModeApply);
  Parameters::Entry* entry = EntryOf(label);
  ASSERT_NE(entry, nullptr) << "no entry " << label;
  // A default CValue leaves the entry without a value.
  entry->value = CValue();
}

Raised StatsTest::Run() {
  Raised raised;
  try {
    // The set is applied once more so the last value set is taken before validation. Validation
    // and calculation report errors by throwing CStdException pointers, which are turned into a
    // code and text and then deleted.
    set->Exchange(Parameters::ModeApply);
    set->Exchange(Parameters::ModeValidate);
    test->Update(kRequestAll);
  } catch (CStdException* e) {
    raised.code = e->GetCode();
    raised.text = e->GetMessage().c_str();
    e->Delete();
  }
  return raised;
}

}  // namespace stats_test
