// A count of a contingency-table dataset that is no whole number from 0 to 2^31 - 1:
// the tests of the table refuse it with message 96 naming the cell, and the dataset
// stays usable once the cell is mended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dataset_excel.h"
#include "stats_support.h"

namespace {

using stats_test::StatsTest;

enum : int32_t { kRows = 5013, kColumns = 5014 };

class InvalidCountsTest : public StatsTest {
 protected:
  // Before (Yes, No) by After (Yes, No), the last count at C4 given.
  void Counts(const char* last) {
    set = nullptr;
    test = nullptr;
    source = nullptr;
    Start(8);
    Fill("A1", {{"Count", "After", ""}, {"Before", "Yes", "No"}, {"Yes", "15", "5"}, {"No", "8", last}});
    source = new DatasetSourceExcel;
    source->ReadLayout(Range("A1:C4"), 1, 1, 1, 2, false, true);
  }
  stats_test::Raised RunTable(int32_t command) {
    Create(command);
    Choose(kRows, {Var("Before")});
    Choose(kColumns, {Var("After")});
    return Run();
  }
};

TEST_F(InvalidCountsTest, ABadCountRaisesMessage96NamingTheCellAndTheTableRunsOnceMended) {
  const char* const commands[] = {"1057", "1058", "1059"};  // Fisher, McNemar, chi-square
  for (const char* bad : {"112.5", "-3", "1e10", "3000000000"}) {
    for (const char* command : commands) {
      SCOPED_TRACE(std::string(bad) + " in command " + command);
      Counts(bad);
      const stats_test::Raised raised = RunTable(std::stoi(command));
      EXPECT_EQ(raised.code, 96) << raised.text;
      EXPECT_EQ(raised.text.rfind("Contingency table cell [Book1.xls]Data!$C$4 contains an invalid count", 0), 0u)
          << raised.text;
      // The same test object runs again (an Update) once the cell holds a count.
      data().SetValue(3, 2, simexcel::Value::Number(2));
      source->GetExcelSource(0)->MarkChanged();
      EXPECT_EQ(Run().code, 0);
    }
  }
}

}  // namespace
