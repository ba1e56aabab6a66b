// DatasetSource, Dataset, VariableSource, Variable, Variables, WithinSubject.
#include "core_support.h"

namespace core_test {
namespace {

using Labels = std::vector<std::string>;
using Numbers = std::vector<double>;

class DatasetTest : public testing::Test {
 protected:
  void SetUp() override {
    CountedDatasetSource::destroyed = 0;
    MemoryColumn::destroyed = 0;
    sharedBefore = theSharedObjects.GetSize();
    criteriaBefore = theCriteria.GetSize();
  }
  void TearDown() override {
    // Nothing of a dataset outlives its last holder.
    EXPECT_EQ(theSharedObjects.GetSize(), sharedBefore);
    EXPECT_EQ(theCriteria.GetSize(), criteriaBefore);
  }
  int32_t sharedBefore = 0;
  int32_t criteriaBefore = 0;
};

TEST_F(DatasetTest, TheGroupIsFreedWhenTheLastOutsideHolderLetsGo) {
  {
    CRefPtr<Dataset> dataset;
    {
      CRefPtr<DatasetSource> source = new CountedDatasetSource();
      new MemoryColumn(source, "Weight", TypeContinuous, Numbers{1, 2, 3});
      new MemoryColumn(source, "Diet", TypeNominal, std::vector<const char*>{"Low", "High", "Low"}, 1);
      dataset = source->GetDataset();
      EXPECT_EQ(dataset->GetVariableCount(), 2);
      EXPECT_EQ(dataset->GetRowCount(), 3);  // read from the first column
    }
    EXPECT_EQ(CountedDatasetSource::destroyed, 0);  // the dataset is still held
  }
  EXPECT_EQ(CountedDatasetSource::destroyed, 1);
  EXPECT_EQ(MemoryColumn::destroyed, 2);

  // Holding one variable keeps the whole dataset alive.
  CRefPtr<Variable> kept;
  {
    CRefPtr<DatasetSource> source = new CountedDatasetSource();
    new MemoryColumn(source, "A", TypeContinuous, Numbers{1});
    new MemoryColumn(source, "B", TypeContinuous, Numbers{2});
    kept = source->GetDataset()->GetVariable(1);
  }
  EXPECT_EQ(CountedDatasetSource::destroyed, 1);
  EXPECT_STREQ(kept->GetDataset()->GetVariable(0)->GetSource()->GetName(), "A");
  EXPECT_EQ(ReadAll(kept), Numbers{2});
  kept = nullptr;
  EXPECT_EQ(CountedDatasetSource::destroyed, 2);
  EXPECT_EQ(MemoryColumn::destroyed, 4);

  // A dataset made without a source makes one of its own, freed with it.
  CRefPtr<Dataset> alone = new Dataset();
  ASSERT_NE(alone->GetSource(), nullptr);
  EXPECT_EQ(alone->GetSource()->GetDataset(), alone.Get());
  EXPECT_EQ(Dataset::GetVariableCount(nullptr), 0);
}

TEST_F(DatasetTest, ADerivedColumnGoesWithItsLastVariable) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  new MemoryColumn(source, "X", TypeContinuous, Numbers{1, 2});
  {
    CRefPtr<Variable> derived = source->GetDataset()->AddVariable(nullptr, TypeContinuous, nullptr, "Derived");
    EXPECT_EQ(source->GetSourceCount(), 2);
    EXPECT_EQ(source->GetDataset()->GetVariableCount(), 2);
    derived->HasChanged();
    EXPECT_EQ(derived->GetCount(), 2);  // sized to the dataset's rows
    CRefPtr<Variable> sorted = derived->Sorted();
    derived = nullptr;
    EXPECT_EQ(source->GetSourceCount(), 2);
  }
  EXPECT_EQ(source->GetSourceCount(), 1);
  EXPECT_EQ(source->GetDataset()->GetVariableCount(), 1);

  // A standalone column frees its own dataset source with it.
  const int32_t shared = theSharedObjects.GetSize();
  {
    CRefPtr<Variable> alone = CreateVariable(nullptr, TypeLong, nullptr, "alone", nullptr);
    EXPECT_NE(alone->GetDataset(), source->GetDataset());
  }
  EXPECT_EQ(theSharedObjects.GetSize(), shared);
}

TEST_F(DatasetTest, RepeatedNamesAreNumberedAroundExistingOnes) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* x1 = new MemoryColumn(source, "X", TypeContinuous, Numbers{1});
  MemoryColumn* x2 = new MemoryColumn(source, "X", TypeContinuous, Numbers{2});
  MemoryColumn* taken = new MemoryColumn(source, "X - R2", TypeContinuous, Numbers{0});
  MemoryColumn* x3 = new MemoryColumn(source, "X", TypeContinuous, Numbers{3});
  source->NameDuplicates();
  EXPECT_STREQ(x1->GetName(), "X - R1");
  EXPECT_STREQ(x2->GetName(), "X - R3");
  EXPECT_STREQ(x3->GetName(), "X - R4");
  EXPECT_STREQ(taken->GetName(), "X - R2");
  for (VariableSource* s :
       {static_cast<VariableSource*>(x1), static_cast<VariableSource*>(x2), static_cast<VariableSource*>(x3)}) {
    EXPECT_EQ(s->GetFirstRepeat(), x1);
    EXPECT_STREQ(s->GetBaseName(), "X");
  }
  EXPECT_EQ(x1->GetRepeatCount(), 3);
  EXPECT_STREQ(taken->GetBaseName(), "X - R2");  // not a repeat

  // A list of all three repeats names them once; a partial list by their own names.
  CRefPtr<Variables> all = new Variables();
  for (VariableSource* s :
       {static_cast<VariableSource*>(x1), static_cast<VariableSource*>(x2), static_cast<VariableSource*>(x3)}) {
    all->AddUnique(s->GetVariable());
  }
  EXPECT_STREQ(all->GetNamesText(), "X");
  CRefPtr<Variables> two = new Variables(x1->GetVariable(), x3->GetVariable());
  EXPECT_STREQ(two->GetNamesText(), "R1, R4");
}

// Names the same but for letter case (the Windows-1252 rule every lookup uses) are
// repeats: numbered, each keeping its spelling, around a taken number of either case.
TEST_F(DatasetTest, NamesThatDifferOnlyInCaseAreNumbered) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* upper = new MemoryColumn(source, "\xC9T\xC9", TypeContinuous, Numbers{1});
  MemoryColumn* taken = new MemoryColumn(source, "\xE9t\xE9 - r2", TypeContinuous, Numbers{0});
  MemoryColumn* lower = new MemoryColumn(source, "\xE9t\xE9", TypeContinuous, Numbers{2});
  MemoryColumn* other = new MemoryColumn(source, "Ete", TypeContinuous, Numbers{3});
  source->NameDuplicates();
  EXPECT_STREQ(upper->GetName(), "\xC9T\xC9 - R1");
  EXPECT_STREQ(lower->GetName(), "\xE9t\xE9 - R3");
  EXPECT_STREQ(taken->GetName(), "\xE9t\xE9 - r2");
  EXPECT_STREQ(other->GetName(), "Ete");  // another letter
  EXPECT_EQ(lower->GetFirstRepeat(), upper);
  EXPECT_EQ(upper->GetRepeatCount(), 2);
  // A lookup by name now finds each column by its own name.
  const Variables& all = source->GetDataset()->GetVariables();
  EXPECT_EQ(all.FindByName("\xC9T\xC9 - r3"), lower->GetVariable());
  EXPECT_EQ(all.FindByName("\xE9t\xE9 - R1"), upper->GetVariable());
}

TEST_F(DatasetTest, ChangingTheTypeKeepsCodesBetweenCategoricalTypesOnly) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* grade = new MemoryColumn(source, "Grade", TypeNominal, std::vector<const char*>{"b", "a", "b"});
  Variable* variable = grade->GetVariable();
  EXPECT_EQ(ReadLabels(variable), (Labels{"b", "a", "b"}));
  const int32_t loads = grade->loads;
  Categories* categories = grade->GetCategories();
  categories->FindByLabel("a")->SetNumber(1);
  EXPECT_EQ(ThrownCode([&] { grade->SetType(TypeOrdinal); }), 97);  // b has no value
  EXPECT_EQ(grade->GetType(), TypeNominal);
  categories->FindByLabel("b")->SetNumber(2);
  grade->SetType(TypeOrdinal);
  EXPECT_EQ(ReadLabels(variable), (Labels{"b", "a", "b"}));
  EXPECT_EQ(grade->loads, loads);                                    // cached codes kept
  EXPECT_EQ(ReadAll(variable, TypeContinuous), (Numbers{2, 1, 2}));  // ordinal read as its values

  grade->SetType(TypeContinuous);
  EXPECT_EQ(grade->PeekCategories(), nullptr);
  EXPECT_EQ(variable->GetCache()->GetRowCount(), 0);  // cleared, read again on use
}

// Names and labels compare by the add-in's one case rule, Windows-1252 letters
// included; ASCII letters order as their small letters, as they always did.
TEST_F(DatasetTest, NamesAndLabelsFoldCaseInWindows1252) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"\xC9T\xC9", "\xE9t\xE9", 0},  // ETE and ete with acute accents
      {"\x8A", "\x9A", 0},            // S and s with caron
      {"\xFF", "\x9F", 0},            // y and Y with diaeresis
      {"Alpha", "aLPHA", 0},
      {"_x", "a", -1},  // '_' lies between the capitals and the small letters
      {"B", "a", 1},
      {"abc", "ab", 1},
      {"\xE9t\xE9", "\xC9T\xC9S", -1},
      {"\xE9t\xE9", "ETE", 1},  // accented letters after the ASCII ones, as before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int32_t compared = CompareLabels(c.a, c.b);
    EXPECT_EQ((compared > 0) - (compared < 0), c.sign);
    const int32_t reversed = CompareLabels(c.b, c.a);
    EXPECT_EQ((reversed > 0) - (reversed < 0), -c.sign);
  }
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* summer = new MemoryColumn(source, "\xE9t\xE9", TypeContinuous, Numbers{1});
  CRefPtr<Variables> list = new Variables(summer->GetVariable(), nullptr);
  EXPECT_EQ(list->FindByName("\xC9T\xC9"), summer->GetVariable());
}

TEST_F(DatasetTest, ListsAddOnceFindAndCompare) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* a = new MemoryColumn(source, "Alpha", TypeContinuous, Numbers{1});
  MemoryColumn* b = new MemoryColumn(source, "Beta", TypeContinuous, Numbers{2});
  CRefPtr<Variables> list = new Variables(a->GetVariable(), nullptr);
  list->AddUnique(a->GetVariable());
  EXPECT_EQ(list->GetSize(), 1);
  EXPECT_EQ(list->GetSingle(), a->GetVariable());
  list->AddUnique(b->GetVariable(), 0);
  EXPECT_EQ(list->GetAt(0), b->GetVariable());
  int32_t index = -5;
  EXPECT_EQ(list->FindByName("alpha", 0, &index), a->GetVariable());
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list->FindBySource(b), b->GetVariable());
  CRefPtr<Variables> reversed = new Variables(a->GetVariable(), b->GetVariable());
  EXPECT_TRUE(list->IsSameSet(*reversed));
  reversed->Remove(a->GetVariable());
  EXPECT_FALSE(list->IsSameSet(*reversed));
  EXPECT_EQ(list->Union(reversed)->GetSize(), 2);
  CRefPtr<Variables> kinds = source->GetDataset()->GetVariablesOfKind(VariableSource::KindColumn);
  EXPECT_EQ(kinds->GetSize(), 2);
  EXPECT_EQ(source->GetDataset()->GetVariablesOfKind(VariableSource::KindHeaderRowFactor)->GetSize(), 0);
}

TEST_F(DatasetTest, SplitVariablesAreNamedByTheirGroups) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* weight = new MemoryColumn(source, "Weight", TypeContinuous, Numbers{5, 6, 7, 8});
  MemoryColumn* diet = new MemoryColumn(source, "Diet", TypeNominal,
                                        std::vector<const char*>{"Low", "High", "Low", "Mid"}, 1);
  diet->GetVariable()->HasChanged();
  Categories* categories = diet->GetCategories();
  CRefPtr<Criteria::SplitBy> split = new Criteria::SplitBy(diet, categories->FindByLabel("Low"),
                                                           categories->FindByLabel("High"));
  CRefPtr<Variable> byDiet = Variable::Create(weight, Criteria::WithSplitBy(nullptr, split));
  EXPECT_STREQ(byDiet->GetName(), "Weight by Diet - Low, High");
  EXPECT_EQ(ReadAll(byDiet), (Numbers{5, 6, 7}));  // rows in row order

  // One variable per group; merged back into data and grouping variables.
  CRefPtr<Variables> weights = new Variables(weight->GetVariable());
  CRefPtr<Variables> groups = weights->SplitIntoGroups(split);
  ASSERT_EQ(groups->GetSize(), 2);
  EXPECT_STREQ(groups->GetAt(1)->GetName(), "Weight by Diet - High");
  EXPECT_STREQ(groups->GetNamesText(), "Low, High");
  CRefPtr<Variable> data;
  CRefPtr<Variable> grouping;
  groups->MergeGroups(data, grouping);
  ASSERT_TRUE(data);
  EXPECT_EQ(ReadAll(data), (Numbers{5, 6, 7}));
  EXPECT_EQ(ReadLabels(grouping), (Labels{"Low", "High", "Low"}));
}

TEST_F(DatasetTest, RepeatedMeasuresShareTypeAndCategoriesAndNameTheirFactor) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* time = new MemoryColumn(source, "", TypeNominal, std::vector<const char*>{"1", "2", "3"});
  CRefPtr<WithinSubject> group = new WithinSubject("Time");
  group->AddFactor(time);
  time->GetVariable()->HasChanged();
  MemoryColumn* members[3];
  for (int32_t i = 0; i < 3; ++i) {
    members[i] = new MemoryColumn(source, "m", i == 0 ? TypeContinuous : TypeString, Numbers{1, 2}, i + 1);
    group->AddMember(members[i]);
    members[i]->SetGroupCategory(0, time->GetCategories()->FindByLabel(std::to_string(i + 1).c_str()));
  }
  EXPECT_EQ(members[2]->GetType(), TypeContinuous);  // took the first member's type
  group->SetType(TypeNominal);
  EXPECT_EQ(members[1]->GetType(), TypeNominal);
  EXPECT_EQ(members[1]->GetCategories(), members[0]->GetCategories());
  EXPECT_STREQ(members[1]->GetGroupName(), "Time");
  group->Finish();
  EXPECT_STREQ(time->GetName(), "Time - 1, 2, 3");

  // A split over the group selects each member's own level.
  CRefPtr<Variables> list = new Variables(members[2]->GetVariable(), members[0]->GetVariable());
  CRefPtr<Criteria::SplitBy> split = new Criteria::SplitBy(*list, true, false);
  EXPECT_EQ(split->GetSource(), time);
  EXPECT_STREQ(split->GetGroupText(), "3, 1");
}

}  // namespace
}  // namespace core_test
