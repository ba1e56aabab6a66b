// Derived variables: ranks and ties, differences, powers, pairwise values.
#include <algorithm>

#include "core_support.h"
#include "data/derived.h"
#include "support_layer.h"

namespace core_test {
namespace {

using Numbers = std::vector<double>;

// Every test must release all shared objects it made. The fixture records the count before the
// test and checks it after.
class DerivedTest : public testing::Test {
 protected:
  void SetUp() override { sharedBefore = theSharedObjects.GetSize(); }
  void TearDown() override {
    // The fixture's source still holds its columns, so it is dropped first. Otherwise they would
    // still be counted.
    source = nullptr;
    EXPECT_EQ(theSharedObjects.GetSize(), sharedBefore);
  }
  Variable* Column(const char* name, Numbers numbers) {
    return (new MemoryColumn(source, name, TypeContinuous, std::move(numbers), source->GetSourceCount()))
        ->GetVariable();
  }
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  int32_t sharedBefore = 0;
};

TEST_F(DerivedTest, RanksShareTiesAndLandOnTheirRows) {
  Variable* x = Column("X", {3, 1, 3, 2});
  TieCounts ties;
  CRefPtr<Variable> ranks;
  // Sorted, the values are 1, 2, 3, 3, so the two 3s share ranks 3 and 4 as 3.5.
  RankVariables(ranks, x, &ties, false);
  EXPECT_EQ(ranks->GetType(), TypeFloat);
  EXPECT_STREQ(ranks->GetName(), "ranks of X");
  EXPECT_EQ(ranks->GetDataset(), x->GetDataset());
  EXPECT_EQ(ReadAll(ranks), (Numbers{3.5, 1, 3.5, 2}));
  ASSERT_EQ(ties.sizes.GetSize(), 1);
  EXPECT_EQ(ties.sizes[0], 2);
  EXPECT_EQ(ties.untied, 2);
  EXPECT_EQ(ties.total, 4);
  // Two of the four values are tied, so 50 percent.
  EXPECT_EQ(ties.PercentTied(), 50);

  CRefPtr<Variable> signless;
  // With true, ranks go by absolute value: |-3| is the largest, so it ranks 3.
  RankVariables(signless, Column("D", {-3, 1, 2}), nullptr, true);
  EXPECT_EQ(ReadAll(signless), (Numbers{3, 1, 2}));
  EXPECT_STREQ(signless->GetName(), "ranks of D without regard to sign");

  const double values[5] = {2, 9, 2, 2, 5};
  float rowRanks[5];
  TieCounts rowTies;
  // The three 2s take ranks 1 to 3 and share 2, 5 ranks 4 and 9 ranks 5.
  RankValues(values, rowRanks, 5, &rowTies);
  EXPECT_EQ(std::vector<float>(rowRanks, rowRanks + 5), (std::vector<float>{2, 5, 2, 2, 4}));
  EXPECT_EQ(rowTies.sizes[0], 3);
  EXPECT_EQ(rowTies.untied, 2);

  // With no values, 0 / 0 gives the missing value rather than a number.
  EXPECT_TRUE(IsMissing(TieCounts().PercentTied()));  // 0 / 0
}

TEST_F(DerivedTest, RanksFollowThePairedRows) {
  Variable* x = Column("X", {5, theMissingValue, 1, 3});
  CRefPtr<Variable> paired = Variables(x).Paired()->GetAt(0);
  CRefPtr<Variable> ranks;
  // Row 1 is missing, so only 5, 1, 3 are ranked, giving 3, 1, 2.
  RankVariables(ranks, paired, nullptr, false);
  EXPECT_EQ(ReadAll(ranks), (Numbers{3, 1, 2}));
}

TEST_F(DerivedTest, DifferencesOfEveryKind) {
  struct Case {
    const char* what;
    int32_t kind;
    double expected;
    int32_t type;
  } const cases[] = {
      {"x - y", DifferencePlain, 20, TypeContinuous},
      {"% of x", DifferencePercentOfX, 100.0 * 20 / 110, TypeFloat},
      {"% of y", DifferencePercentOfY, 100.0 * 20 / 90, TypeFloat},
      {"% of the mean", DifferencePercentOfMean, 20, TypeFloat},
      {"% of z", DifferencePercentOfZ, 40, TypeFloat},
  };
  // With x = 110, y = 90 and z = 50, the difference is 20. The mean of x and y is 100, so percent
  // of the mean is also 20, and percent of z is 20 / 50 x 100 = 40.
  Variable* x = Column("X", {110, 1.3});
  Variable* y = Column("Y", {90, 1.2});
  Variable* z = Column("Z", {50, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefPtr<Variable> difference;
    MakeDifference(difference, x, y, c.kind, z);
    EXPECT_EQ(difference->GetType(), c.type);
    const Numbers values = ReadAll(difference);
    ASSERT_EQ(values.size(), 2u);
    // Float results get a tolerance. The plain difference stays continuous and must match exactly.
    EXPECT_NEAR(values[0], c.expected, c.type == TypeFloat ? 1e-5 : 0);
  }
  CRefPtr<Variable> plain;
  MakeDifference(plain, x, y, DifferencePlain, nullptr);
  EXPECT_STREQ(plain->GetName(), "Difference");
  EXPECT_EQ(ReadAll(plain)[1], 0.1);  // 1.3 - 1.2 without the cancellation noise

  CRefPtr<Variable> square;
  MakePower(square, x, 2);
  EXPECT_STREQ(square->GetName(), "X^2");
  // 110 squared.
  EXPECT_EQ(ReadAll(square)[0], 12100);
}

TEST_F(DerivedTest, PairwiseValuesAreEveryPairSorted) {
  Variable* x = Column("X", {1, 2, 4, 8});
  Variable* y = Column("Y", {0, 10, 5});
  struct Case {
    const char* what;
    PairFunction f;
    Variable* second;
    int32_t mode;
    Numbers expected;
  } const cases[] = {
      // (x_i + x_j) / 2 for i <= j: n (n + 1) / 2 = 10 values.
      {"Walsh averages from i", WalshAverage, x, PairFromSame, {1, 1.5, 2, 2.5, 3, 4, 4.5, 5, 6, 8}},
      // i < j: n (n - 1) / 2 = 6 values.
      {"Walsh averages after i", WalshAverage, x, PairAfter, {1.5, 2.5, 3, 4.5, 5, 6}},
      // x_i - y_j for every i and j: 4 x 3 values.
      {"differences of two groups", PairDifference, y, PairAll, {-9, -8, -6, -4, -3, -2, -1, 1, 2, 3, 4, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefPtr<Variable> pairs;
    MakePairwise(pairs, c.f, x, c.second, c.mode);
    // Pairwise values come back in ascending order, not pair order.
    EXPECT_EQ(ReadAll(pairs), c.expected);
    // The result lives in a dataset of its own, not in the dataset of x.
    EXPECT_EQ(pairs->GetDataset()->GetVariableCount(), 1);  // standalone
  }
}

TEST_F(DerivedTest, PairwiseBeyondA32BitRowCountRaisesTheMemoryExceptionFirst) {
  // 65536 x 65537 / 2 = 2147516416, and 65536 x 32768 = 2^31. Both are one or more past 2^31 - 1,
  // so both calls must throw.
  Variable* big = Column("Big", Numbers(65536, 1.0));    // 65,536 x 65,537 / 2 > 2^31 - 1
  Variable* half = Column("Half", Numbers(32768, 2.0));  // 65,536 x 32,768 = 2^31
  const int32_t shared = theSharedObjects.GetSize();
  CRefPtr<Variable> pairs;
  EXPECT_TRUE(layer_test::ThrowsMemoryException([&] { MakePairwise(pairs, WalshAverage, big, big, PairFromSame); }));
  EXPECT_TRUE(layer_test::ThrowsMemoryException([&] { MakePairwise(pairs, PairDifference, big, half, PairAll); }));
  EXPECT_EQ(pairs.Get(), nullptr);
  // The size check throws before any column is allocated.
  EXPECT_EQ(theSharedObjects.GetSize(), shared);  // no column was made
}

TEST_F(DerivedTest, RankingValuesEndsWhateverTheValues) {
  // A NaN compares with nothing: it is ranked on its own and the others as usual.
  const double values[] = {2, theMissingValue, 1, 2};
  float ranks[4] = {};
  TieCounts ties;
  RankValues(values, ranks, 4, &ties);
  EXPECT_EQ(ranks[0], 2.5f);
  EXPECT_EQ(ranks[2], 1.0f);
  EXPECT_EQ(ranks[3], 2.5f);
  // The NaN only needs some rank. The test checks that ranking ends and the other values rank as
  // usual.
  EXPECT_NE(ranks[1], 0.0f);
  // The NaN still counts toward the total.
  EXPECT_EQ(ties.total, 4);
}

TEST_F(DerivedTest, PairwiseRunningOutOfMemoryLeavesNothingBehind) {
  Variable* x = Column("X", Numbers{1, 2, 3, 4, 5});
  const int32_t shared = theSharedObjects.GetSize();
  // Fail the 1st, 2nd, ... allocation until the whole operation succeeds.
  for (int32_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    CRefPtr<Variable> pairs;
    // Fails the k-th allocation. Each failing k must leave pairs null and the shared count
    // unchanged.
    SetAllocationFailureAfter(k);
    const bool failed = layer_test::ThrowsMemoryException(
        [&] { MakePairwise(pairs, WalshAverage, x, x, PairFromSame); });
    // Fault injection is switched off before the checks, so ReadAll can allocate.
    SetAllocationFailureAfter(0);
    if (!failed) {
      // 5 values give 5 x 6 / 2 = 15 Walsh averages.
      EXPECT_EQ(ReadAll(pairs).size(), 15u);
      break;
    }
    EXPECT_EQ(pairs.Get(), nullptr);
    EXPECT_EQ(theSharedObjects.GetSize(), shared);
    // Caps the loop in case the operation never gets through.
    ASSERT_LT(k, 200);
  }
}

}  // namespace
}  // namespace core_test
