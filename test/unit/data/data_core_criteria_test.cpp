// Criteria: the factory, splits, pairing, sorting and refreshing.
#include <algorithm>
#include <cmath>
#include <random>

#include "core_support.h"

namespace core_test {
namespace {

using Labels = std::vector<std::string>;
using Numbers = std::vector<double>;
// Shorthand for a missing cell in the value lists.
const double M = theMissingValue;

// Each test builds its columns on its own CountedDatasetSource. TearDown drops the source and
// checks that the global theCriteria list is back to its starting size, so every Criteria a test
// creates must be released by then.
class CriteriaTest : public testing::Test {
 protected:
  void SetUp() override { criteriaBefore = theCriteria.GetSize(); }
  void TearDown() override {
    source = nullptr;
    EXPECT_EQ(theCriteria.GetSize(), criteriaBefore);
  }
  // Using the source count as the position places each new column after the existing ones.
  MemoryColumn* Column(const char* name, Numbers numbers) {
    return new MemoryColumn(source, name, TypeContinuous, std::move(numbers), source->GetSourceCount());
  }
  MemoryColumn* Factor(const char* name, std::vector<const char*> labels) {
    MemoryColumn* column = new MemoryColumn(source, name, TypeNominal, std::move(labels), source->GetSourceCount());
    column->GetVariable()->HasChanged();
    return column;
  }
  // The source's values under criteria.
  static Numbers Read(VariableSource* column, Criteria* criteria) {
    // The variable holds the criteria only while the values are being read; both are released when
    // the function returns.
    CRefPtr<Variable> variable = Variable::Create(column, criteria);
    return ReadAll(variable);
  }
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  int32_t criteriaBefore = 0;
};

TEST_F(CriteriaTest, NoPartsMeansNoCriteriaAndEqualPartsShareOneCriteria) {
  // With all four parts null, Create answers no criteria at all, and MapRow with no criteria maps
  // row 17 to itself.
  EXPECT_EQ(Criteria::Create(nullptr, nullptr, nullptr, nullptr).Get(), nullptr);
  EXPECT_EQ(Criteria::MapRow(nullptr, 17), 17);
  MemoryColumn* x = Column("X", {1, 2, 3});
  MemoryColumn* diet = Factor("Diet", {"Low", "High", "Low"});
  Categories* categories = diet->GetCategories();
  CRefPtr<Criteria::SplitBy> first = new Criteria::SplitBy(diet, categories->FindByLabel("Low"), nullptr);
  CRefPtr<Criteria::SplitBy> second = new Criteria::SplitBy(diet, categories->FindByLabel("Low"), nullptr);
  CRefPtr<Variables> list = new Variables(x->GetVariable());
  CRefPtr<Criteria::PairWith> pairA = new Criteria::PairWith(*list);
  CRefPtr<Criteria::PairWith> pairB = new Criteria::PairWith(*list);
  CRefPtr<Criteria> a = Criteria::Create(nullptr, first, pairA, nullptr);
  CRefPtr<Criteria> b = Criteria::Create(nullptr, second, pairB, nullptr);
  // The two splits name the same category and the two pair lists hold the same variables, so equal
  // parts yield one shared Criteria.
  EXPECT_EQ(a.Get(), b.Get());
  CRefPtr<Criteria::SplitBy> other = new Criteria::SplitBy(diet, categories->FindByLabel("High"), nullptr);
  CRefPtr<Criteria> c = Criteria::Create(nullptr, other, pairA, nullptr);
  EXPECT_NE(a.Get(), c.Get());
  EXPECT_EQ(a->GetPairWith(), c->GetPairWith());  // the equal part is shared
  EXPECT_FALSE(Criteria::SameRows(a, c));
  // WithoutSortBy drops only the sort keys, so it keeps the same rows as a.
  EXPECT_TRUE(Criteria::SameRows(a, Criteria::WithoutSortBy(a)));
}

TEST_F(CriteriaTest, PairingExcludesARowMissingInEitherFromBoth) {
  MemoryColumn* x = Column("X", {1, M, 3, 4});
  MemoryColumn* y = Column("Y", {5, 6, std::nan(""), 8});
  // X is missing at row 1 and Y is NaN at row 2, so both rows are dropped from both variables: X
  // keeps 1, 4 and Y keeps 5, 8. Both variables share one criteria.
  CRefPtr<Variables> paired = Variables(x->GetVariable(), y->GetVariable()).Paired();
  EXPECT_EQ(ReadAll(paired->GetAt(0)), (Numbers{1, 4}));
  EXPECT_EQ(ReadAll(paired->GetAt(1)), (Numbers{5, 8}));
  Criteria* criteria = paired->GetAt(0)->GetCriteria();
  EXPECT_EQ(criteria, paired->GetAt(1)->GetCriteria());
  EXPECT_EQ(criteria->GetMissingCount(), 2);
  EXPECT_EQ(criteria->GetZeroCount(), 0);
  EXPECT_EQ(criteria->GetRowsKept(), 2);

  // A changed column rebuilds the row lists on the next refresh.
  x->SetNumbers({1, 2, 3, 4});
  // Now only row 2, NaN in Y, is excluded, so X reads 1, 2, 4 and the missing count drops to 1.
  EXPECT_EQ(ReadAll(paired->GetAt(0)), (Numbers{1, 2, 4}));
  EXPECT_EQ(criteria->GetMissingCount(), 1);
}

TEST_F(CriteriaTest, ExcludeZerosCountsZerosApartFromMissingValues) {
  MemoryColumn* x = Column("X", {0, 1, M, -0.0, 0, 2});
  CRefPtr<Variables> paired = Variables(x->GetVariable()).Paired();
  int32_t zeros = -1;
  // Rows 0 and 4 are zeros and row 2 is missing. They are counted apart, leaving 1, -0.0 and 2.
  CRefPtr<Variable> nonZero = paired->GetAt(0)->ExcludeZeros(&zeros);
  EXPECT_EQ(zeros, 2);
  EXPECT_EQ(nonZero->GetCriteria()->GetMissingCount(), 1);
  const Numbers values = ReadAll(nonZero);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_TRUE(std::signbit(values[1]));  // a negative zero is not zero
}

TEST_F(CriteriaTest, SortingPutsMissingValuesFirstAscendingAndLastDescending) {
  struct Case {
    const char* what;
    uint32_t flags;
    Numbers values;
    Numbers sorted;
  } const cases[] = {
      {"ascending", Criteria::SortBy::Ascending, {3, M, 1, 2}, {M, 1, 2, 3}},
      {"descending", Criteria::SortBy::Descending, {3, M, 1, 2}, {3, 2, 1, M}},
      {"by absolute value", Criteria::SortBy::Ascending | Criteria::SortBy::Absolute, {-3, 2, 1}, {1, 2, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryColumn* x = Column("X", c.values);
    CRefPtr<Criteria::SortBy> keys = new Criteria::SortBy();
    keys->Add(x, c.flags);
    const Numbers read = Read(x, Criteria::WithSortBy(nullptr, keys));
    ASSERT_EQ(read.size(), c.sorted.size());
    for (size_t i = 0; i < read.size(); ++i) {
      // Missingness is compared on its own, and values are compared only when present.
      EXPECT_EQ(IsMissing(read[i]), IsMissing(c.sorted[i]));
      if (!IsMissing(read[i])) {
        EXPECT_EQ(read[i], c.sorted[i]);
      }
    }
  }
}

TEST_F(CriteriaTest, ACategoricalKeySortsByDisplayOrderNotByCode) {
  MemoryColumn* weight = Column("Weight", {10, 20, 30, 40});
  MemoryColumn* grade = Factor("Grade", {"b", "a", "c", "a"});  // codes b 1, a 2, c 3
  // Display order is a, b, c, while the codes are b 1, a 2, c 3. So rows with a (20, 40) come
  // first, then b (10), then c (30); the tied a rows keep their order.
  CRefPtr<Variable> sorted = weight->GetVariable()->SortedBy(grade->GetVariable());
  EXPECT_EQ(ReadAll(sorted), (Numbers{20, 40, 10, 30}));
  // Unsorted drops the keys and gives back the physical order.
  EXPECT_EQ(ReadAll(sorted->Unsorted()), (Numbers{10, 20, 30, 40}));
}

TEST_F(CriteriaTest, SortedRowsFollowTheSplitAndThePairing) {
  MemoryColumn* weight = Column("Weight", {9, 1, M, 7, 3, 5});
  MemoryColumn* diet = Factor("Diet", {"Low", "High", "Low", "Low", "High", "Low"});
  Categories* categories = diet->GetCategories();
  CRefPtr<Criteria::SplitBy> low = new Criteria::SplitBy(diet, categories->FindByLabel("Low"), nullptr);
  CRefPtr<Variable> lowWeights = Variable::Create(weight, Criteria::WithSplitBy(nullptr, low));
  CRefPtr<Variable> paired = Variables(lowWeights).Paired()->GetAt(0);
  // The Low rows hold 9, M, 7, 5. Pairing drops the missing one, and sorting then gives 5, 7, 9.
  EXPECT_EQ(ReadAll(paired), (Numbers{9, 7, 5}));
  CRefPtr<Variable> sorted = paired->Sorted();
  EXPECT_EQ(ReadAll(sorted), (Numbers{5, 7, 9}));
  // The sorted criteria keep the pairing's missing count and have a base criteria.
  EXPECT_EQ(sorted->GetCriteria()->GetMissingCount(), 1);
  EXPECT_NE(sorted->GetCriteria()->GetBase(), nullptr);
}

TEST_F(CriteriaTest, ASplitKeepingEveryRowHasNoSplitList) {
  MemoryColumn* x = Column("X", {1, 2, 3});
  MemoryColumn* diet = Factor("Diet", {"Low", "High", "Low"});
  CRefPtr<Variables> factor = new Variables(diet->GetVariable());
  // This split selects every group, listed in display order as "High, Low". Because no row is
  // dropped, there is no split list and MapRow maps each row to itself.
  CRefPtr<Criteria::SplitBy> all = new Criteria::SplitBy(*factor, true, true);
  EXPECT_STREQ(all->GetGroupText(), "High, Low");
  CRefPtr<Criteria> criteria = Criteria::WithSplitBy(nullptr, all);
  EXPECT_EQ(Read(x, criteria), (Numbers{1, 2, 3}));
  EXPECT_EQ(criteria->GetSplitList(), nullptr);
  EXPECT_EQ(Criteria::MapRow(criteria, 2), 2);
}

TEST_F(CriteriaTest, SplitGroupsCanBeReorderedAndMatched) {
  MemoryColumn* x = Column("X", {1, 2, 3, 4});
  MemoryColumn* grade = Factor("Grade", {"a", "b", "c", "a"});
  Categories* categories = grade->GetCategories();
  Category* a = categories->FindByLabel("a");
  Category* c = categories->FindByLabel("c");
  // The groups are selected in the order given, c then a. GroupOf answers a selected category's
  // group index and -1 for one that is not selected.
  CRefPtr<Criteria::SplitBy> split = new Criteria::SplitBy(grade, c, a);
  split->AddGroup(c);  // already selected: ignored
  EXPECT_STREQ(split->GetGroupText(), "c, a");
  EXPECT_EQ(split->GroupOf(c->GetCode()), 0);
  EXPECT_EQ(split->GroupOf(categories->FindByLabel("b")->GetCode()), -1);
  split->SwapGroups();
  EXPECT_STREQ(split->GetGroupText(), "a, c");
  EXPECT_EQ(split->GroupOf(c->GetCode()), 1);
  split->SwapGroups();
  // After the two swaps the order is back to c, a, and Reselect leaves it in display order a, c.
  // The rows holding a or c are 0, 2 and 3.
  split->Reselect();
  EXPECT_STREQ(split->GetGroupText(), "a, c");
  EXPECT_EQ(Read(x, Criteria::WithSplitBy(nullptr, split)), (Numbers{1, 3, 4}));

  // Categories of another set match by label, kind and value.
  CRefPtr<Categories> other = new Categories(TypeNominal, nullptr);
  CRefPtrArray wanted;
  wanted.Add(other->Add(new Category("c", true, Category::ValueNone, 0, false), true));
  wanted.Add(other->Add(new Category("a", true, Category::ValueNone, 0, false), true));
  // SelectMatching takes its order from the wanted list, so the groups become c, a.
  EXPECT_TRUE(split->SelectMatching(wanted));
  EXPECT_STREQ(split->GetGroupText(), "c, a");
  CRefPtr<Criteria::SplitBy> copy = new Criteria::SplitBy(*split);
  EXPECT_TRUE(copy->SameGroups(*split));
  EXPECT_TRUE(Criteria::SplitBy::Equals(copy, split));
  wanted.RemoveAt(1);
  // With only one wanted category the match fails, and the groups stay c, a.
  EXPECT_FALSE(split->SelectMatching(wanted));
  EXPECT_STREQ(split->GetGroupText(), "c, a");
}

// Values from 0 to 40 over 1000 rows give many ties, with one missing value at row 17.
TEST_F(CriteriaTest, SortRowsOrdersManyTiedValuesAsASortWould) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(0, 40);
  Numbers values(1000);
  for (double& v : values) v = value(random);
  values[17] = M;
  MemoryColumn* x = Column("X", values);
  Numbers expected = values;
  std::sort(expected.begin(), expected.end(), [](double a, double b) {
    if (IsMissing(a) || IsMissing(b)) return IsMissing(a) && !IsMissing(b);
    return a < b;
  });
  // The one missing value sorts first. The remaining rows are compared by value, since tied values
  // are interchangeable.
  const Numbers sorted = ReadAll(x->GetVariable()->Sorted());
  ASSERT_EQ(sorted.size(), expected.size());
  EXPECT_TRUE(IsMissing(sorted[0]));
  EXPECT_TRUE(std::equal(sorted.begin() + 1, sorted.end(), expected.begin() + 1));
}

// Ties on every key keep the places this quicksort has always given them (later passes
// read tied rows in that order), across a split, a categorical key, a descending absolute
// key and missing values, which end the comparison when both rows lack them.
TEST_F(CriteriaTest, TiedRowsKeepTheirPlacesUnderKeysOfEveryKind) {
  // The fixed seed makes the 48 random rows repeat on every run.
  static const char* const diets[] = {"Low", "High", "Mid"};
  static const double doses[] = {-1, 1, 0, M};
  std::mt19937 random(11);  // the raw engine output is fixed by the standard
  std::vector<const char*> diet, grade;
  Numbers dose, time;
  for (int i = 0; i < 48; ++i) {
    diet.push_back(diets[random() % 3]);
    grade.push_back(random() % 2 ? "a" : "b");
    dose.push_back(doses[random() % 4]);
    time.push_back(random() % 3 ? 1 : M);
  }
  MemoryColumn* dietColumn = Factor("Diet", diet);
  MemoryColumn* gradeColumn = Factor("Grade", grade);
  MemoryColumn* doseColumn = Column("Dose", dose);
  MemoryColumn* timeColumn = Column("Time", time);
  Categories* dietGroups = dietColumn->GetCategories();
  // The split keeps only Low and Mid rows, which leaves 36 rows to sort.
  CRefPtr<Criteria::SplitBy> split = new Criteria::SplitBy(dietColumn, dietGroups->FindByLabel("Low"),
                                                           dietGroups->FindByLabel("Mid"));
  CRefPtr<Criteria::SortBy> keys = new Criteria::SortBy();
  keys->Add(gradeColumn);
  keys->Add(doseColumn, Criteria::SortBy::Descending | Criteria::SortBy::Absolute);
  keys->Add(timeColumn, Criteria::SortBy::Ascending);
  CRefPtr<Criteria> criteria = Criteria::Create(keys, split, nullptr, nullptr);
  // Update builds the sort order before it is read below.
  criteria->Update();

  // The sort order is a permutation of 0 to n-1 over the kept rows. MapRow turns each sorted place
  // into a physical row.
  const int32_t n = criteria->GetSortOrder()->GetSize();
  std::vector<int32_t> order, rows;
  for (int32_t i = 0; i < n; ++i) {
    order.push_back((*criteria->GetSortOrder())[i]);
    rows.push_back(Criteria::MapRow(criteria, i));
  }
  std::vector<int32_t> positions = order;
  std::sort(positions.begin(), positions.end());
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(positions[i], i);
  for (int32_t i = 0; i + 1 < n; ++i) {
    // Every adjacent pair in the sort order must compare less than or equal.
    EXPECT_LE(criteria->CompareRows(order[i], order[i + 1]), 0) << "at " << i;
  }
  // The physical rows in the order the sort gave them when each comparison still read
  // the key columns itself.
  const std::vector<int32_t> frozen = {1,  43, 21, 10, 42, 22, 46, 20, 0,  6,  4,  34, 16, 38, 41, 8,  7,  47,
                                       12, 3,  5,  45, 37, 31, 26, 14, 27, 32, 30, 44, 9,  40, 35, 29, 13, 15};
  // The frozen list pins down where tied rows fall, which the comparison check above cannot.
  EXPECT_EQ(rows, frozen);
}

TEST_F(CriteriaTest, ExclusionListsCountBeforeKeptPositions) {
  CRefPtr<Criteria::Exclude> list = new Criteria::Exclude();
  // Positions 0, 1, 4, 7 and 8 are excluded.
  for (int32_t position : {0, 1, 4, 7, 8}) list->Positions().Add(position);
  // Kept positions: 2 3 5 6 9 10 ...
  struct Case {
    int32_t kept, before;
  } const cases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 5}, {9, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    EXPECT_EQ(list->CountBefore(c.kept), c.before);
  }
  // Index 5 is past the last of the five listed positions, so RowAt answers kPastEnd.
  EXPECT_EQ(list->RowAt(5), Criteria::Exclude::kPastEnd);
}

}  // namespace
}  // namespace core_test
