// What reading and formatting datasets asks of cell references: the shown text of an
// error cell, whether a cell lies in a merged area, and unmerging through the automation
// link (a test double of the link that unmerges in the model).
#include <gtest/gtest.h>

#include "support_layer.h"
#include "xll/xlref.h"
#include "xll/xlservices.h"

using namespace layer_test;

namespace {

// The automation link's UnMerge of the active cell, done on the model.
class UnMergeServices : public XlServices {
 public:
  explicit UnMergeServices(simexcel::Host& host) : m_host(host) {}
  int32_t GetExcelVersion() override { return m_host.version(); }
  HWND GetExcelHwnd() override { return nullptr; }
  bool HasAutomationLink() override { return true; }
  void SetCommandBarEnabled(const char*, bool) override {}
  void UnMergeActiveCell() override {
    ++calls;
    simexcel::Sheet* sheet = m_host.model().ActiveSheet();
    const int32_t row = sheet->selection.activeRow, col = sheet->selection.activeCol;
    if (const simexcel::Area* area = sheet->MergedAreaAt(row, col)) sheet->UnMerge(*area);
  }
  void ExecuteExcel4Macro(const char*, VARIANT*) override {}
  int calls = 0;

 private:
  simexcel::Host& m_host;
};

class MergeTest : public ExcelTest {
 protected:
  XlRef Cell(int32_t row, int32_t col) {
    XlRect area;
    area.Set(row, col, 1, 1);
    return XlRef(area, Data());
  }
};

TEST_F(MergeTest, AnErrorCellShowsItsErrorText) {
  struct Case {
    WORD code;
    const char* text;
  } const cases[] = {{xlerrNull, "#NULL!"}, {xlerrDiv0, "#DIV/0!"}, {xlerrValue, "#VALUE!"}, {xlerrRef, "#REF!"},
                     {xlerrName, "#NAME?"}, {xlerrNum, "#NUM!"},    {xlerrNA, "#N/A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    data().SetValue(0, 0, simexcel::Value::Error(c.code));
    EXPECT_EQ(Cell(0, 0).GetDisplayText(), c.text);
  }
}

TEST_F(MergeTest, MergedCellsAreKnownUnderExcel8AndUnmergedThroughTheLink) {
  ASSERT_TRUE(data().Merge(simexcel::Area{0, 1, 1, 3}));  // B1:D2
  EXPECT_TRUE(Cell(1, 3).IsMerged());
  EXPECT_FALSE(Cell(2, 1).IsMerged());

  UnMergeServices services(host());
  XlServices* previous = SetXlServices(&services);
  Cell(1, 2).UnMerge();
  SetXlServices(previous);
  EXPECT_EQ(services.calls, 1);
  EXPECT_FALSE(Cell(0, 1).IsMerged());
  EXPECT_TRUE(data().merged().empty());

  // Excel 7 has no merged areas: nothing is asked.
  Start(7);
  ClearLog();
  EXPECT_FALSE(Cell(0, 0).IsMerged());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MergeTest, UnMergeWithoutTheLinkFails) {
  SetXlServices(nullptr);
  EXPECT_NE(XlExceptionText([&] { Cell(0, 0).UnMerge(); }), "");
}

}  // namespace
