// The descriptives of a column read from a simulated sheet: ESC pressed in the middle of a
// pass leaves the requested bits requested, and a later update finishes them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet_support.h"
#include "stats/descriptives.h"
#include "xll/xlstatus.h"

namespace {

class SheetDescriptivesTest : public sheet_test::DatasetTest {};

TEST_F(SheetDescriptivesTest, EscInAPassLeavesTheBitsRequestedAndALaterUpdateFinishes) {
  std::vector<std::vector<std::string>> rows = {{"Weight"}};
  for (int i = 1; i <= 4999; ++i) rows.push_back({std::to_string(i)});
  Fill("B2", rows);
  data().CellAt(1, 1).format.font.bold = true;
  CRefPtr<DatasetSourceExcel> source = Find("B3");
  ASSERT_TRUE(source);
  Variable* weight = source->GetDataset()->GetVariable(0);
  weight->Refresh();  // the column is read before ESC can be pressed
  ASSERT_EQ(weight->GetCount(), 4999);

  XlStatusScope scope(0, true, true);
  host().InjectEscapeAtPoll(3);
  bool interrupted = false;
  try {
    ContinuousDescriptivesFor(weight, kDescSpread);
  } catch (CancelKeyException* e) {
    interrupted = e == &theCancelKeyException;
  }
  ASSERT_TRUE(interrupted);
  Descriptives* d = static_cast<Descriptives*>(weight->GetDescriptives());
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->GetRequested() & kDescSD, 0u);
  EXPECT_EQ(d->GetComputed() & kDescSD, 0u);

  Descriptives* again = ContinuousDescriptivesFor(weight, kDescSpread);
  EXPECT_EQ(again, d);
  EXPECT_EQ(d->n, 4999);
  EXPECT_NEAR(d->variance, 2082916.6666666667, 1e-6);  // var(1:4999)
  EXPECT_EQ(d->GetRequested(), 0u);
}

}  // namespace
