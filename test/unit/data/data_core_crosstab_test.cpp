// Crosstab and ContingencyTable: cells, labels, counts raw and weighted, totals,
// expected counts against R, n.
#include "core_support.h"
#include "data/crosstab.h"

namespace core_test {
namespace {

using Labels = std::vector<std::string>;
using Numbers = std::vector<double>;

class CrosstabTest : public testing::Test {
 protected:
  void SetUp() override { sharedBefore = theSharedObjects.GetSize(); }
  void TearDown() override {
    source = nullptr;
    EXPECT_EQ(theSharedObjects.GetSize(), sharedBefore);
  }
  MemoryColumn* Factor(const char* name, std::vector<const char*> labels) {
    MemoryColumn* column = new MemoryColumn(source, name, TypeNominal, std::move(labels), source->GetSourceCount());
    column->GetVariable()->HasChanged();
    return column;
  }
  // Raw cases: (Smoker, Grade) with Smoker No/Yes as rows, Grade a/b/c as columns:
  //   No:  a 3, b 1, c 2      Yes: a 1, b 4, c 2
  // and one case missing each value.
  void RawCases() {
    std::vector<const char*> smoker, grade;
    auto add = [&](const char* s, const char* g, int n) {
      for (int i = 0; i < n; ++i) {
        smoker.push_back(s);
        grade.push_back(g);
      }
    };
    add("No", "a", 3);
    add("Yes", "b", 4);
    add(nullptr, "a", 1);
    add("No", "b", 1);
    add("No", "c", 2);
    add("Yes", nullptr, 1);
    add("Yes", "a", 1);
    add("Yes", "c", 2);
    smokerColumn = Factor("Smoker", smoker);
    gradeColumn = Factor("Grade", grade);
  }
  // A contingency-table dataset: count, row factor, column factor, one row per cell.
  Variable* CountDataset(Numbers counts, std::vector<const char*> rows, std::vector<const char*> columns) {
    MemoryColumn* count = new MemoryColumn(source, "Count", TypeLong, std::move(counts));
    smokerColumn = Factor("Smoker", std::move(rows));
    gradeColumn = Factor("Grade", std::move(columns));
    return count->GetVariable();
  }

  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* smokerColumn = nullptr;
  MemoryColumn* gradeColumn = nullptr;
  int32_t sharedBefore = 0;
};

TEST_F(CrosstabTest, RawCountsTotalsAndExpectedCountsMatchR) {
  RawCases();
  CRefPtr<ContingencyTable> table = new ContingencyTable(smokerColumn->GetVariable(), gradeColumn->GetVariable());
  ASSERT_EQ(table->GetRowCount(), 2);
  ASSERT_EQ(table->GetColumnCount(), 3);
  EXPECT_FALSE(table->Is2x2());
  table->Count(nullptr);
  const int32_t counts[6] = {3, 1, 2, 1, 4, 2};
  for (int32_t cell = 0; cell < 6; ++cell) EXPECT_EQ(table->GetCount(cell), counts[cell]) << cell;

  // chisq.test(matrix(c(3,1,1,4,2,2), nrow=2))$expected
  const double expected[6] = {1.8461538461538463, 2.3076923076923075, 1.8461538461538463,
                              2.1538461538461537, 2.6923076923076925, 2.1538461538461537};
  for (int32_t cell = 0; cell < 6; ++cell) EXPECT_NEAR(table->GetExpectedAt(cell), expected[cell], 1e-14) << cell;
  EXPECT_EQ(table->GetGrandTotal(), 13);
  EXPECT_EQ(table->GetRowTotals()[0], 6);
  EXPECT_EQ(table->GetRowTotals()[1], 7);
  EXPECT_EQ(table->GetColumnTotals()[0], 4);
  EXPECT_EQ(table->GetColumnTotals()[1], 5);
  EXPECT_EQ(table->GetColumnTotals()[2], 4);
  EXPECT_STREQ(table->GetExpected()->GetName(), "expected count");

  // n: the cases with both values; the two with a missing value excluded.
  const ContingencyN n = table->GetN();
  EXPECT_EQ(n.n, 13);
  EXPECT_EQ(n.excludedMissing, 2);

  // Counted once: new data changes nothing.
  gradeColumn->SetNumbers({});
  table->Count(nullptr);
  EXPECT_EQ(table->GetCount(4), 4);
}

TEST_F(CrosstabTest, WeightedCountsFromAContingencyDatasetMatchR) {
  Variable* weights = CountDataset({12, 5, 7, 9, 0, 30}, {"No", "Yes", "No", "Yes", "No", "Yes"},
                                   {"a", "a", "b", "b", "c", "c"});
  EXPECT_TRUE(source->GetDataset()->HasCountVariable());
  CRefPtr<ContingencyTable> table = new ContingencyTable(smokerColumn->GetVariable(), gradeColumn->GetVariable());
  table->CountFrom(weights);
  EXPECT_EQ(table->GetNVariable(), nullptr);
  // chisq.test(matrix(c(12,5,7,9,0,30), nrow=2))$expected
  const double expected[6] = {5.1269841269841274,  4.8253968253968251,  9.0476190476190474,
                              11.8730158730158735, 11.1746031746031740, 20.9523809523809526};
  for (int32_t cell = 0; cell < 6; ++cell) EXPECT_NEAR(table->GetExpectedAt(cell), expected[cell], 1e-13) << cell;
  // rowSums: 19 44; colSums: 17 16 30
  EXPECT_EQ(table->GetRowTotals()[0], 19);
  EXPECT_EQ(table->GetRowTotals()[1], 44);
  EXPECT_EQ(table->GetColumnTotals()[2], 30);
  EXPECT_EQ(table->GetN().n, 63);  // the grand total
  EXPECT_EQ(table->GetN().excludedMissing, 0);
}

// Counts are 32-bit: counts that add up beyond 2^31 - 1, in one cell or over the table, are
// refused with message 150 instead of a cell clamped or an n wrapped negative; a table that
// reaches the limit exactly is counted.
TEST_F(CrosstabTest, CountsAddingUpBeyondTheLimitAreRefused) {
  struct Case {
    const char* what;
    Numbers counts;
    std::vector<const char*> rows, columns;
    int32_t code;
  } const cases[] = {
      {"two rows of one cell", {2e9, 2e9}, {"No", "No"}, {"a", "a"}, 150},
      {"four cells", {1e9, 1e9, 1e9, 1e9}, {"No", "No", "Yes", "Yes"}, {"a", "b", "a", "b"}, 150},
      {"exactly the limit", {2147483000, 600, 47, 0}, {"No", "No", "Yes", "Yes"}, {"a", "b", "a", "b"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source = new CountedDatasetSource();
    Variable* weights = CountDataset(c.counts, c.rows, c.columns);
    CRefPtr<ContingencyTable> table = new ContingencyTable(smokerColumn->GetVariable(), gradeColumn->GetVariable());
    std::string text;
    EXPECT_EQ(ThrownCode([&] { table->CountFrom(weights); }, &text), c.code) << text;
    if (c.code == 0) {
      EXPECT_EQ(table->GetN().n, 2147483647);
    }
  }
}

TEST_F(CrosstabTest, TwoByTwoCellsComeInColumnOrder) {
  Variable* weights = CountDataset({10, 20, 30, 40}, {"No", "No", "Yes", "Yes"}, {"a", "b", "a", "b"});
  CRefPtr<ContingencyTable> table = new ContingencyTable(smokerColumn->GetVariable(), gradeColumn->GetVariable());
  EXPECT_TRUE(table->Is2x2());
  table->CountFrom(weights);
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(table->Get2x2(a, b, c, d), 100);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(c, 20);
  EXPECT_EQ(d, 40);
}

TEST_F(CrosstabTest, CellsAreNumberedRowMajorAndLabelled) {
  RawCases();
  CRefPtr<ContingencyTable> table = new ContingencyTable(smokerColumn->GetVariable(), gradeColumn->GetVariable());
  Crosstab* crosstab = table->GetCrosstab();
  EXPECT_STREQ(crosstab->GetCellLabel(1, 2), "Yes - c");
  EXPECT_STREQ(crosstab->GetCellLabel(0, 1, " / "), "No / b");
  EXPECT_STREQ(crosstab->GetCellLabel(-1, 1), "b");
  EXPECT_STREQ(crosstab->GetCellLabel(1, -1), "Yes");
  Crosstab::CellIterator cells(*crosstab);
  std::vector<std::vector<int32_t>> visited;
  while (cells.Next()) visited.push_back({cells.cell, cells.column, cells.row});
  EXPECT_EQ(visited,
            (std::vector<std::vector<int32_t>>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}, {4, 1, 1}, {5, 2, 1}}));

  // A one-way table: one column, the row factor's groups as cells.
  CRefPtr<ContingencyTable> oneWay = new ContingencyTable(gradeColumn->GetVariable(), nullptr);
  EXPECT_EQ(oneWay->GetColumnFactor(), nullptr);
  EXPECT_EQ(oneWay->GetColumnCount(), 1);
  EXPECT_EQ(oneWay->GetRowCount(), 3);
  EXPECT_FALSE(oneWay->Is2x2());
  oneWay->Count(nullptr);
  EXPECT_EQ(oneWay->GetCount(0), 5);  // the case without a smoker value counts here
  EXPECT_EQ(oneWay->GetCount(1), 5);
  EXPECT_EQ(oneWay->GetCount(2), 4);
  EXPECT_EQ(oneWay->GetN().n, 14);
  EXPECT_EQ(oneWay->GetN().excludedMissing, 1);
}

TEST_F(CrosstabTest, ARowInAnUnselectedCategoryLandsInNoCell) {
  RawCases();
  Categories* grades = gradeColumn->GetCategories();
  Categories* smokers = smokerColumn->GetCategories();
  // Columns a and b only; c is not selected. (Yes, c) would be -1 + 2 x 1 = cell 1.
  CRefPtr<Criteria::SplitBy> columns = new Criteria::SplitBy(gradeColumn, grades->FindByLabel("a"),
                                                             grades->FindByLabel("b"));
  CRefPtr<Criteria::SplitBy> rows = new Criteria::SplitBy(smokerColumn, smokers->FindByLabel("No"),
                                                          smokers->FindByLabel("Yes"));
  CRefPtr<Crosstab> crosstab = new Crosstab();
  crosstab->AddFactor(columns);
  crosstab->AddFactor(rows);
  EXPECT_EQ(crosstab->GetCellCount(), 4);
  RowCursor cursor;
  RowCursor::Column grade(&cursor, gradeColumn->GetVariable(), DataMap::AccessRead);
  RowCursor::Column smoker(&cursor, smokerColumn->GetVariable(), DataMap::AccessRead);
  const RowCursor::Column* factors[2] = {&grade, &smoker};
  int32_t counts[4] = {0, 0, 0, 0};
  int32_t skipped = 0;
  while (cursor.Next()) {
    const int32_t cell = crosstab->CellIndex(factors);
    if (cell < 0) {
      ++skipped;
      continue;
    }
    ++counts[cell];
  }
  EXPECT_EQ(counts[0], 3);  // No a
  EXPECT_EQ(counts[1], 1);  // No b: no (Yes, c) case added
  EXPECT_EQ(counts[2], 1);  // Yes a
  EXPECT_EQ(counts[3], 4);  // Yes b
  EXPECT_EQ(skipped, 6);    // four c cases and the two with a missing value
}

}  // namespace
}  // namespace core_test
