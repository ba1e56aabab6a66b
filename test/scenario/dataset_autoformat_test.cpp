// Data > Dataset... with AutoFormat ticked (as the dialog offers it), on cells whose row of
// labels holds equal neighbours: whichever layout the user chooses, and after going back to
// List, every cell keeps its value.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

class DatasetAutoFormatScenario : public scenario::ExcelScenario {
 protected:
  // Every cell's value in A1:D5 of the workbook's sheet "Data".
  std::vector<std::string> Values() {
    std::vector<std::string> out;
    const simexcel::Workbook* book = host().model().FindWorkbook("equal.xls");
    const simexcel::Sheet* data = book ? book->FindSheet("Data") : nullptr;
    if (!data) return out;
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < 4; ++c) out.push_back(data->ValueAt(r, c).DebugText());
    return out;
  }
};

// Equal neighbours in the first two rows (the header rows of an independent layout) and in
// column A (its label column); whole counts, so that a contingency table takes them too.
constexpr const char* kWorkbook =
    "workbook \"equal.xls\"\n"
    "sheet \"Data\"\n"
    "grid A1\n"
    "A\tB\tB\tD\n"
    "5\t5\t5\t7\n"
    "5\t6\t8\t8\n"
    "5\t2\t3\t4\n"
    "6\t1\t1\t1\n"
    "end\n";

TEST_F(DatasetAutoFormatScenario, EveryLayoutAndBackToListKeepsEveryCellsValue) {
  const struct {
    const char* what;
    const char* answers;  // the layout (and number of factors) chosen in the dialog
  } cases[] = {
      {"list", "dialog choose 20 1\n"},
      {"independent groups, one factor", "dialog choose 20 2\ndialog type 1115 1\n"},
      {"independent groups, two factors", "dialog choose 20 2\ndialog type 1115 2\n"},
      {"contingency table, one factor", "dialog choose 20 3\ndialog type 1115 1\n"},
      {"contingency table, two factors", "dialog choose 20 3\ndialog type 1115 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartExcel(8);
    OpenAddin();
    qvwin::ClearMessageBoxes();
    std::ofstream(m_machine.path() + "/equal.xls") << kWorkbook;
    Run("open equal.xls\n");
    const std::vector<std::string> typed = Values();
    ASSERT_EQ(typed.size(), 20u);

    Run(std::string("select Data!B3\n") + c.answers + "dialog ok\nmenu Data Dataset...\n");
    EXPECT_EQ(Values(), typed);
    Run("select Data!B3\ndialog choose 20 1\ndialog ok\nmenu Data Dataset...\n");
    EXPECT_EQ(Values(), typed);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

}  // namespace
