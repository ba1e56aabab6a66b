// What reading datasets relies on: whether a cell lies in a merged area, an error cell
// coerced to an array, and array names holding a missing value or an infinity.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "core_test_support.h"

namespace simexcel::core_testing {
namespace {

class DatasetCallsTest : public CoreTest {};

TEST_F(DatasetCallsTest, GetCell78TellsWhetherACellLiesInAMergedArea) {
  ASSERT_TRUE(sheet().Merge(ParseA1("B1:D2")));
  struct Case {
    const char* cell;
    bool merged;
  } const cases[] = {{"B1", true}, {"D2", true}, {"C2", true}, {"A1", false}, {"E1", false}, {"B3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(Call(xlfGetCell, {N(78), Ref(sheet(), c.cell)}), B(c.merged));
  }
  // Excel 7 has no merged areas and no such information type.
  Start(7);
  EXPECT_EQ(Call(xlfGetCell, {N(78), Ref(sheet(), "A1")}), E(xlerrValue));
}

TEST_F(DatasetCallsTest, AnErrorCellCoercedToAnArrayIsAOneByOneArray) {
  sheet().SetValue(0, 0, E(xlerrDiv0));
  sheet().SetValue(1, 0, N(2));
  EXPECT_EQ(Call(xlCoerce, {Ref(sheet(), "A1"), N(xltypeMulti)}), Col({E(xlerrDiv0)}));
  EXPECT_EQ(Call(xlCoerce, {Ref(sheet(), "A1:A2"), N(xltypeMulti)}), Col({E(xlerrDiv0), N(2)}));
  // Asked for an error or a plain value, the error itself.
  EXPECT_EQ(Call(xlCoerce, {Ref(sheet(), "A1"), N(xltypeMulti | xltypeErr)}), E(xlerrDiv0));
  EXPECT_EQ(ReturnCode(xlCoerce, {Ref(sheet(), "A1"), N(xltypeNum)}), xlretInvXloper);
}

TEST_F(DatasetCallsTest, NonFiniteNumbersInNamesAreKeptAsNumErrorsAndTheBookReopens) {
  const double nan = -std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Call(xlcDefineName, {T("__sm_VV_1"), Col({N(1), N(nan), N(inf), N(-inf), N(2.5)})});
  Call(xlcDefineName, {T("alone"), N(nan)});
  EXPECT_EQ(Call(xlfEvaluate, {T("__sm_VV_1")}), Col({N(1), E(xlerrNum), E(xlerrNum), E(xlerrNum), N(2.5)}));
  EXPECT_EQ(Call(xlfEvaluate, {T("alone")}), E(xlerrNum));

  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("qv_core_nan_" + std::to_string(::getpid()) + ".xls");
  std::string error;
  ASSERT_TRUE(host().SaveWorkbook(model().ActiveWorkbook(), path.string(), false, &error)) << error;
  Call(xlcClose, {B(false)});
  Workbook* reopened = host().OpenFile(path.string(), &error);
  fs::remove(path);
  ASSERT_NE(reopened, nullptr) << error;
  EXPECT_EQ(Call(xlfEvaluate, {T("__sm_VV_1")}), Col({N(1), E(xlerrNum), E(xlerrNum), E(xlerrNum), N(2.5)}));
}

}  // namespace
}  // namespace simexcel::core_testing
