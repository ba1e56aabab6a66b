// DataCache, DataMap, RowCursor: blocks, directions, exclusions, writes, replication,
// and the ESC poll against the simulated Excel.
#include "core_support.h"
#include "support_layer.h"
#include "xll/xlstatus.h"

namespace core_test {
namespace {

using Numbers = std::vector<double>;
// Short alias for the missing marker, so the value lists below read as rows with gaps.
const double M = theMissingValue;

// Each value equals its row index (Range(4) gives 0, 1, 2, 3), so a value read back shows which
// row a cursor delivered.
Numbers Range(int32_t n) {
  Numbers values(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) values[static_cast<size_t>(i)] = i;
  return values;
}

class CursorTest : public testing::Test {
 protected:
  // The column joins the fixture's shared source and is not deleted here; the dataset tests show
  // columns being destroyed along with their source.
  MemoryColumn* Column(Numbers numbers, int32_t type = TypeContinuous) {
    return new MemoryColumn(source, "X", type, std::move(numbers), source->GetSourceCount());
  }
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
};

TEST_F(CursorTest, AForwardRangeDeliversItsRowsUnderTheCriteria) {
  Numbers values = Range(600);
  values[5] = M;
  values[11] = M;
  values[300] = M;
  MemoryColumn* x = Column(values);
  CRefPtr<Variable> paired = Variables(x->GetVariable()).Paired()->GetAt(0);
  // Start 10 and count 3 count included rows, not source rows. Rows 5 and 11 are missing, so
  // included position 10 is row 12, and the cursor delivers 12, 13, 14.
  VariableCursor cursor(paired, DataMap::AccessRead, RowCursor::Forward, TypeEmpty, 10, 3);
  Numbers read;
  while (cursor.Next()) read.push_back(cursor.GetDouble());
  EXPECT_EQ(read, (Numbers{12, 13, 14}));
  // A backward range begins at position 10 and walks down, giving rows 12, 10, 9. Missing row 11
  // is skipped.
  cursor.SetRange(RowCursor::Backward, 10, 3);
  read.clear();
  while (cursor.Previous()) read.push_back(cursor.GetDouble());
  EXPECT_EQ(read, (Numbers{12, 10, 9}));

  // Every row, in blocks of at most 256, forwards and backwards.
  VariableCursor forward(paired, DataMap::AccessRead);
  Numbers all;
  while (forward.Next()) {
    // The map holds only the current block, so its size never exceeds kBlockRows even across 600
    // rows.
    EXPECT_LE(forward.GetColumn().GetMap()->GetSize(), RowCursor::kBlockRows);
    all.push_back(forward.GetDouble());
  }
  // 600 rows minus the 3 missing ones.
  ASSERT_EQ(all.size(), 597u);
  // Two missing rows (5 and 11) come before row 299, so it sits at position 297. Row 300 is
  // missing, so the next position holds 301.
  EXPECT_EQ(all[297], 299);
  EXPECT_EQ(all[298], 301);
  EXPECT_EQ(all.back(), 599);
  // Start and count of -1 walk every row from the last one back. The reversed list must match the
  // forward walk exactly.
  VariableCursor backward(paired, DataMap::AccessRead, RowCursor::Backward, TypeEmpty, -1, -1);
  Numbers reversed;
  while (backward.Previous()) reversed.push_back(backward.GetDouble());
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(reversed, all);
}

TEST_F(CursorTest, SeveralColumnsWalkTogetherAndWritesLandOnTheirRows) {
  MemoryColumn* x = Column({1, M, 3, 4});
  CRefPtr<Variable> paired = Variables(x->GetVariable()).Paired()->GetAt(0);
  // The new variable shares paired's criteria, so its rows line up with the cursor walk over
  // paired.
  CRefPtr<Variable> doubled = source->GetDataset()->AddVariable(paired->GetCriteria(), TypeContinuous, nullptr, "2X");
  {
    // One RowCursor drives both columns together. The scope closes the cursor and its columns
    // before the reads below, so the writes are in place by then.
    RowCursor cursor;
    RowCursor::Column in(&cursor, paired, DataMap::AccessRead);
    RowCursor::Column out(&cursor, doubled, DataMap::AccessWrite);
    while (cursor.Next()) out.SetDouble(2 * in.GetDouble());
  }
  // Row 1 was excluded and stays 0 in the column.
  EXPECT_EQ(ReadAll(doubled->Unsorted()), (Numbers{2, 6, 8}));
  // Variable 1 of the dataset is the new column, read without criteria, so the excluded row shows
  // through.
  EXPECT_EQ(ReadAll(source->GetDataset()->GetVariable(1)), (Numbers{2, 0, 6, 8}));

  double copied[3] = {0, 0, 0};
  // Copying starts at included position 1 and asks for 5 values, but only positions 1 and 2
  // (values 3 and 4) exist. It returns 2 and leaves copied[2] untouched.
  EXPECT_EQ(paired->CopyValues(copied, 1, 5), 2);
  EXPECT_EQ(copied[0], 3);
  EXPECT_EQ(copied[1], 4);
}

TEST_F(CursorTest, WritingPastTheEndWithExtendGrowsTheCacheOnCommit) {
  CRefPtr<Variable> column = CreateVariable(nullptr, TypeContinuous, nullptr, "grown", nullptr);
  // After this call the cache exists but holds no rows.
  column->HasChanged();
  EXPECT_EQ(column->GetCache()->GetRowCount(), 0);
  {
    // AccessExtend lets Fetch reach past the cache's 0 rows and return all 5 rows asked for.
    CRefPtr<DataMap> map = new DataMap(column, TypeEmpty, DataMap::AccessExtend);
    ASSERT_EQ(map->Fetch(0, 5), 5);
    map->SetDouble(4, 9.5);
  }
  // Releasing the map at the end of the scope commits the grown length and the written cell.
  EXPECT_EQ(column->GetCache()->GetRowCount(), 5);
  EXPECT_EQ(*static_cast<double*>(column->GetCache()->GetAt(4)), 9.5);
}

TEST_F(CursorTest, OrdinalColumnsReadAsContinuousGiveTheCategoriesValues) {
  MemoryColumn* grade = new MemoryColumn(source, "Grade", TypeNominal,
                                         std::vector<const char*>{"low", nullptr, "high", "mid"});
  grade->GetVariable()->HasChanged();
  Categories* categories = grade->GetCategories();
  categories->FindByLabel("low")->SetNumber(1);
  categories->FindByLabel("high")->SetNumber(3);
  categories->FindByLabel("mid")->SetNumber(2);
  // The switch to ordinal succeeds only because every category now has a number. The dataset tests
  // show it failing otherwise.
  grade->SetType(TypeOrdinal);
  // A category added without a value (no ordinal check on adding) in the last cell.
  Category* none = categories->Add(new Category("none", true, Category::ValueNone, 0, false), true);
  *static_cast<int16_t*>(grade->GetVariable()->GetCache()->GetAt(3)) = none->GetCode();
  // Reading as continuous turns each code into its category's number. The missing category and the
  // value-less category both come out missing.
  const Numbers values = ReadAll(grade->GetVariable(), TypeContinuous);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], 1);
  EXPECT_TRUE(IsMissing(values[1]));  // the missing category
  EXPECT_EQ(values[2], 3);
  EXPECT_TRUE(IsMissing(values[3]));
  // Copied, the column gives the same numbers, never its codes.
  double copied[4] = {};
  ASSERT_EQ(grade->GetVariable()->CopyValues(copied, 0, 4), 4);
  EXPECT_EQ(copied[0], 1);
  EXPECT_TRUE(IsMissing(copied[1]));
  EXPECT_EQ(copied[2], 3);
  EXPECT_TRUE(IsMissing(copied[3]));
  // Paired, both rows without a number are left out as missing.
  CRefPtr<Variable> paired = Variables(grade->GetVariable()).Paired()->GetAt(0);
  paired->HasChanged();
  EXPECT_EQ(ReadAll(paired, TypeContinuous), (Numbers{1, 3}));
  // Both rows with no number count as missing under the paired criteria.
  EXPECT_EQ(paired->GetCriteria()->GetMissingCount(), 2);
}

TEST_F(CursorTest, ReplicatedCachesPresentEachCellManyTimesBeyondSixteenBits) {
  CRefPtr<Variable> factor = CreateVariable(nullptr, TypeNominal, nullptr, "factor", nullptr);
  factor->HasChanged();
  DataCache* cache = factor->GetCache();
  // Append returns the three new code cells to fill in place.
  int16_t* codes = static_cast<int16_t*>(cache->Append(3));
  codes[0] = 1;
  codes[1] = 2;
  codes[2] = 3;
  // Each cell is repeated 4 times in a row, so row r reads cell r / 4. For example, row 5 reads
  // cell 1, which holds code 2.
  cache->SetReplication(1, 4);
  EXPECT_EQ(cache->GetTotal(), 12);
  for (int32_t row = 0; row < 12; ++row) {
    EXPECT_EQ(*static_cast<int16_t*>(cache->GetAt(row)), row / 4 + 1) << row;
  }
  // A header factor repeated over Excel 8's 65,535 body rows.
  cache->SetReplication(1, 65535);
  EXPECT_EQ(cache->GetTotal(), 3 * 65535);
  EXPECT_EQ(*static_cast<int16_t*>(cache->GetAt(65534)), 1);
  EXPECT_EQ(*static_cast<int16_t*>(cache->GetAt(65535)), 2);
  EXPECT_EQ(*static_cast<int16_t*>(cache->GetAt(3 * 65535 - 1)), 3);
  // A label-column factor repeated for every body column.
  cache->SetReplication(256, 1);
  EXPECT_EQ(cache->GetTotal(), 768);
  EXPECT_EQ(*static_cast<int16_t*>(cache->GetAt(767)), 3);
  // A cursor walks every presented row.
  cache->SetReplication(1, 65535);
  VariableCursor cursor(factor, DataMap::AccessRead);
  int32_t rows = 0;
  int16_t last = 0;
  while (cursor.Next()) {
    ++rows;
    last = cursor.GetColumn().GetCode();
  }
  EXPECT_EQ(rows, 3 * 65535);
  EXPECT_EQ(last, 3);
}

TEST_F(CursorTest, TextCellsAreReleasedWhenDroppedOrCleared) {
  MemoryColumn* names = new MemoryColumn(source, "Name", TypeString,
                                         std::vector<const char*>{"Ann", "Bob", nullptr, "Cy"});
  Variable* variable = names->GetVariable();
  variable->HasChanged();
  DataCache* cache = variable->GetCache();
  // The copy keeps its own texts, so it still reads "Cy" and "Ann" after the original is cut and
  // cleared.
  CRefPtr<DataCache> copy = new DataCache(*cache);
  cache->SetRowCount(2);  // drops Bob's neighbours; LeakSanitizer checks the texts
  EXPECT_STREQ(*static_cast<CStr*>(cache->GetAt(1)), "Bob");
  EXPECT_STREQ(*static_cast<CStr*>(copy->GetAt(3)), "Cy");
  cache->SetRowCount(3);
  EXPECT_STREQ(*static_cast<CStr*>(cache->GetAt(2)), "");  // new cells are empty texts
  cache->Clear();
  EXPECT_EQ(cache->GetRowCount(), 0);
  EXPECT_STREQ(*static_cast<CStr*>(copy->GetAt(0)), "Ann");
}

// Runs against the simulated Excel, so xlAbort calls are logged and escapes can be injected.
class CursorEscTest : public layer_test::ExcelTest {};

TEST_F(CursorEscTest, AnEmptyVariablePollsOnceAndLongWalksPollEvery2048Rows) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  MemoryColumn* empty = new MemoryColumn(source, "E", TypeContinuous, Numbers{});
  MemoryColumn* longColumn = new MemoryColumn(source, "L", TypeContinuous, Range(5000), 1);
  XlStatusScope scope(0, true, true);
  // Only the polls made from here on are counted.
  ClearLog();
  {
    VariableCursor cursor(empty->GetVariable(), DataMap::AccessRead);
    EXPECT_FALSE(cursor.Next());
  }
  // Even a walk over no rows polls once.
  EXPECT_EQ(CallsOf("xlAbort").size(), 1u);

  // The escape fires at the second poll. Polls come at rows 0 and 2048, so exactly 2048 rows are
  // counted before the throw.
  host().InjectEscapeAtPoll(2);
  int32_t rows = 0;
  bool interrupted = false;
  try {
    VariableCursor cursor(longColumn->GetVariable(), DataMap::AccessRead);
    while (cursor.Next()) ++rows;
  } catch (CancelKeyException* e) {
    // The exception is thrown as a pointer to the single global object, so the test compares
    // addresses.
    interrupted = e == &theCancelKeyException;
  }
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(rows, 2048);  // polled at rows 0 and 2048
}

TEST_F(CursorEscTest, SortingAndPairingALongColumnPollAndAnInterruptionIsBuiltAgain) {
  CRefPtr<DatasetSource> source = new CountedDatasetSource();
  Numbers descending(5000);
  // Every i with i % 7 == 3 is missing: 714 of the 5000 rows, leaving 4286. The other values
  // descend.
  for (size_t i = 0; i < descending.size(); ++i) descending[i] = i % 7 == 3 ? theMissingValue : 5000.0 - i;
  MemoryColumn* column = new MemoryColumn(source, "D", TypeContinuous, descending);
  column->GetVariable()->HasChanged();
  XlStatusScope scope(0, true, true);
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "paired");
    CRefPtr<Variable> paired = Variables(column->GetVariable()).Paired()->GetAt(0);
    CRefPtr<Variable> variable = sorted ? paired->Sorted() : paired;
    // The escape fires at the first poll, so Refresh is cut off while it builds the lists.
    host().InjectEscapeAtPoll(1);
    bool interrupted = false;
    try {
      variable->GetCriteria()->Refresh();
    } catch (CancelKeyException* e) {
      interrupted = e == &theCancelKeyException;
    }
    EXPECT_TRUE(interrupted);
    host().ClearFaults();
    // The next use builds the lists whole.
    const Numbers values = ReadAll(variable);
    ASSERT_EQ(values.size(), 4286u);
    // Only the sorted variable ascends. The paired one keeps the descending row order.
    EXPECT_EQ(std::is_sorted(values.begin(), values.end()), sorted);
    EXPECT_EQ(variable->GetCriteria()->GetMissingCount(), 714);
  }
}

}  // namespace
}  // namespace core_test
