// The templates of the ANOVA and correlation tests: each names its test, and every marker
// lies on a path of the test's field tables and marks one cell.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/dataset.h"
#include "report/report.h"
#include "support_layer.h"
#include "tests/test_base.h"
#include "xll/xlcall_layer.h"

#undef GetObject

namespace {

class ModelTemplateTest : public layer_test::ExcelTest {
 protected:
  // Builds the path to "<idText>.XLT" under the source tree's system/template folder, opens that
  // workbook and returns its sheet 1.
  XlSheet OpenTemplate(const char* idText) {
    const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/template/" + idText + ".XLT";
    XlWorkbook book = XlWorkbook::Open(path.c_str(), true, nullptr);
    return book.GetSheet(1);
  }
  // Collects the sheet's defined names that match the pattern; the set makes the count ignore
  // duplicates and keeps the names sorted.
  std::set<std::string> Names(const XlSheet& sheet, const char* pattern) {
    std::set<std::string> names;
    XlNameIterator it(sheet, pattern, kXlNamesAll, false);
    while (it.Next()) names.insert(it.GetCurrent().GetName().c_str());
    return names;
  }
};

TEST_F(ModelTemplateTest, EveryTemplateNamesItsTestAndMarksOnlyFieldsOfIt) {
  struct Case {
    const char* idText;
    int32_t id;
    size_t markers;
  } const cases[] = {
      {"anova1b", 1029, 27}, {"anova1w", 1030, 23}, {"anova2b", 1031, 28},
      {"correlp", 1072, 10}, {"correls", 1073, 10}, {"correlk", 1074, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idText);
    const XlSheet sheet = OpenTemplate(c.idText);
    CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
    // Each template must load exactly one test, whose id and id text match the case.
    ASSERT_EQ(report->GetTestCount(), 1);
    EXPECT_EQ(report->GetLoadedTest(0)->GetId(), c.id);
    ASSERT_NE(report->GetLoadedTest(0)->GetTest(), nullptr);
    EXPECT_STREQ(report->GetLoadedTest(0)->GetTest()->GetInfo()->GetIdText(), c.idText);

    std::set<std::string> paths;
    for (int32_t i = 0; i < report->GetItemCount(); ++i) {
      std::string marker = report->Item(i).marker;
      // Index 5 is the form letter just after "__sm_", as in "__sm_RR_0_848". Each item's marker
      // is stored in both its R and S forms, so a template marker in either form counts as being
      // on that field's path.
      if (marker.size() < 8) continue;
      marker[5] = 'R';
      paths.insert(marker);
      marker[5] = 'S';
      paths.insert(marker);
    }
    // The count is taken over both forms together, e.g. 27 names for anova1b.
    std::set<std::string> markers = Names(sheet, "__sm_R?_*");
    const std::set<std::string> below = Names(sheet, "__sm_S?_*");
    markers.insert(below.begin(), below.end());
    EXPECT_EQ(markers.size(), c.markers);
    for (const std::string& marker : markers) {
      SCOPED_TRACE(marker);
      EXPECT_TRUE(paths.count(marker)) << "a marker on no field's path";
      XlOper reference;
      // The marker must resolve to a reference, and that reference must cover exactly one cell.
      ASSERT_TRUE(XlName(sheet, CStr(marker.c_str())).GetReference(reference));
      EXPECT_EQ(XlRef(std::move(reference)).GetCellCount(), 1);
    }
  }
}

}  // namespace
