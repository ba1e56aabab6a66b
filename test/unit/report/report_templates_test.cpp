// The delivered templates (one table of every template): each names its test, and every marker lies on a path of the
// test's field tables; the Mann-Whitney report of the example workbook, against R.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "simexcel/model.h"
#include "report/report.h"
#include "support_layer.h"
#include "stats/independent_groups.h"
#include "xll/xlcall_layer.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;

std::string SystemPath(const char* relative) { return std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/" + relative; }

class ReportTemplateTest : public ExcelTest {
 protected:
  // Opens a template (an unsaved copy) and answers its first sheet.
  XlSheet OpenTemplate(const char* idText) {
    const std::string path = SystemPath("template/") + idText + ".XLT";
    XlWorkbook book = XlWorkbook::Open(path.c_str(), true, nullptr);
    return book.GetSheet(1);
  }
  // Opens the example, reports the Mann-Whitney test of its two groups and checks it.
  void MannWhitneyRoad();
  std::set<std::string> Names(const XlSheet& sheet, const char* pattern) {
    std::set<std::string> names;
    XlNameIterator it(sheet, pattern, kXlNamesAll, false);
    while (it.Next()) names.insert(it.GetCurrent().GetName().c_str());
    return names;
  }
};

TEST_F(ReportTemplateTest, EveryTemplateNamesItsTestAndMarksOnlyFieldsOfIt) {
  struct Case {
    const char* idText;
    int32_t id;
    size_t markers;
  } const cases[] = {
      {"mannwht", 1043, 16},  {"kruskal", 1045, 13},  {"median", 1044, 14},   {"runs", 1040, 11},
      {"sign", 1041, 14},     {"wilcoxon", 1042, 16}, {"friedman", 1046, 13}, {"binomial", 1056, 12},
      {"fisher", 1057, 11},   {"mcnemar", 1058, 11},  {"chisq", 1059, 10},    {"cochranq", 1060, 13},
      {"normalty", 1011, 13}, {"ztest1", 1024, 18},   {"ttest1", 1025, 18},   {"ttesti", 1026, 17},
      {"ttestp", 1027, 17},   {"ftest", 1028, 16},    {"anova1b", 1029, 29},  {"anova1w", 1030, 23},
      {"anova2b", 1031, 28},  {"correlp", 1072, 10},  {"correls", 1073, 10},  {"correlk", 1074, 9},
      {"dscrptv", 1008, 31},  {"dscrptvn", 1009, 11}, {"dscrptvc", 1013, 18}, {"regressl", 1088, 28},
      {"regressp", 1089, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idText);
    const XlSheet sheet = OpenTemplate(c.idText);
    CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
    ASSERT_EQ(report->GetTestCount(), 1);
    EXPECT_EQ(report->GetLoadedTest(0)->GetId(), c.id);
    ASSERT_NE(report->GetLoadedTest(0)->GetTest(), nullptr);
    EXPECT_STREQ(report->GetLoadedTest(0)->GetTest()->GetInfo()->GetIdText(), c.idText);

    // The paths of the item tree, in both forms.
    std::set<std::string> paths;
    for (int32_t i = 0; i < report->GetItemCount(); ++i) {
      std::string marker = report->Item(i).marker;
      if (marker.size() < 8) continue;
      marker[5] = 'R';
      paths.insert(marker);
      marker[5] = 'S';
      paths.insert(marker);
    }
    std::set<std::string> markers = Names(sheet, "__sm_R?_*");
    const std::set<std::string> below = Names(sheet, "__sm_S?_*");
    markers.insert(below.begin(), below.end());
    EXPECT_EQ(markers.size(), c.markers);
    for (const std::string& marker : markers) {
      SCOPED_TRACE(marker);
      EXPECT_TRUE(paths.count(marker)) << "a marker on no field's path";
      XlOper reference;
      ASSERT_TRUE(XlName(sheet, CStr(marker.c_str())).GetReference(reference));
      EXPECT_EQ(XlRef(std::move(reference)).GetCellCount(), 1);
    }
    // Every marked field is shown; a labelled one finds its label's own text in the
    // marker cell, which its result object decorates ("p" becomes "2-tailed p"), or
    // nothing, when the object's text stands alone (a point estimate's kind).
    for (int32_t i = 0; i < report->GetItemCount(); ++i) {
      const ReportItem& item = report->Item(i);
      if (item.field == nullptr || !(item.Kind() & (kItemRanged | kItemMerged))) continue;
      std::string marker = item.marker;
      if (!markers.count(marker)) continue;
      EXPECT_TRUE(item.IsShown(sheet)) << marker;
      if (!(item.field->GetStyle() & kStyleLabelBeside)) continue;
      XlOper reference;
      ASSERT_TRUE(item.Marker(sheet).GetReference(reference));
      const std::string shown = XlRef(std::move(reference)).GetDisplayText().c_str();
      if (!shown.empty()) {
        EXPECT_EQ(shown, item.field->GetText().c_str()) << marker;
      }
    }
    // Every chart field has the embedded chart named by its id, whose series show the
    // data the writer links to its series' x and y items.
    const simexcel::Sheet* content = model().FindSheet(sheet.GetId());
    ASSERT_NE(content, nullptr);
    for (int32_t i = 0; i < report->GetItemCount(); ++i) {
      const ReportItem& item = report->Item(i);
      if (item.field == nullptr || !(item.field->GetStyle() & kStyleChart)) continue;
      const std::string id = std::to_string(item.field->GetLabel());
      SCOPED_TRACE(id);
      const simexcel::DrawingObject* chart = nullptr;
      for (const simexcel::DrawingObject& object : content->objects)
        if (object.chart && object.name == id) chart = &object;
      ASSERT_NE(chart, nullptr) << "no embedded chart for the chart field";
      for (int32_t s = report->GetFirstChild(i); s >= 0; s = report->GetNextSibling(s)) {
        const ReportItem& series = report->Item(s);
        if (!(series.field->GetStyle() & kStyleSeries)) continue;
        const int32_t number = series.field->GetSeries();
        ASSERT_GE(number, 1);
        ASSERT_LE(number, static_cast<int32_t>(chart->chart->series.size()));
        const simexcel::ChartSeries& shown = chart->chart->series[static_cast<size_t>(number - 1)];
        const int32_t x = report->GetFirstChild(s), y = report->GetNextSibling(x);
        std::string xName = report->Item(x).marker, yName = report->Item(y).marker;
        xName[5] = yName[5] = 'Q';
        xName[6] = yName[6] = 'V';
        EXPECT_EQ(shown.x.name, xName) << "series " << number;
        EXPECT_EQ(shown.y.name, yName) << "series " << number;
      }
    }
  }
}

TEST_F(ReportTemplateTest, TheMannWhitneyReportOfTheExampleMatchesR) {
  try {
    MannWhitneyRoad();
  } catch (CException* e) {
    char text[512] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    FAIL() << text;
  }
}

void ReportTemplateTest::MannWhitneyRoad() {
  const std::string example = SystemPath("Examples/2indep.xls");
  XlWorkbook data = XlWorkbook::Open(example.c_str(), true, nullptr);
  XlRect corner;
  corner.Set(3, 1, 1, 1);
  CRefPtr<DatasetSourceExcel> found;
  FindDataset(found, XlRef(corner, data.GetSheet(1)), 6, -1, -1, true, true);
  ASSERT_TRUE(found);
  Dataset* dataset = found->GetDataset();
  ASSERT_EQ(dataset->GetLayoutCode(), Dataset::LayoutIndependent);

  CRefPtr<MannWhitneyTest> test(new MannWhitneyTest);
  // The groups' labels form a header factor over the one stacked data variable.
  test->data = dataset->GetVariable(0);
  for (int32_t i = 0; i < dataset->GetVariableCount(); ++i)
    if (dataset->GetVariable(i)->GetSource()->GetKind() == VariableSource::KindHeaderRowFactor)
      test->factor = dataset->GetVariable(i);
  ASSERT_TRUE(test->factor);

  const XlSheet sheet = OpenTemplate("mannwht");
  CRefPtr<ReportExcel> report(new ReportExcel(sheet, false));
  report->Output(test);

  auto at = [&](int32_t row, int32_t column) {
    XlRect cell;
    cell.Set(row, column, 1, 1);
    XlOper value;
    XlRef(cell, sheet).GetValue(value);
    return value;
  };
  EXPECT_EQ(std::string(at(1, 1).GetString().c_str()), "\xA0Mann-Whitney test");
  EXPECT_EQ(at(8, 1).val.num, 11);  // n
  // Labels decorated once: the marker cells held "CI" and "p". The interval's level is the one
  // it achieves: 1 - 2 * pwilcox(3, 6, 5) = 0.9697.
  EXPECT_EQ(std::string(at(10, 0).GetString().c_str()),
            "\xA0"
            "97.0% CI");
  EXPECT_EQ(std::string(at(12, 0).GetString().c_str()),
            "\xA0"
            "2-tailed p");
  // Control (g2) against Treated (g1): wilcox.test(g2, g1, conf.int=TRUE, exact=TRUE) gives
  // the estimate, the interval and p; U = 6 * 5 - W.
  EXPECT_NEAR(at(9, 1).val.num, 3.85, 1e-6 * 3.85);
  EXPECT_NEAR(at(10, 1).val.num, -0.6, 1e-6 * 0.6);
  EXPECT_NEAR(at(10, 2).val.num, 7.3, 1e-6 * 7.3);
  EXPECT_EQ(at(11, 1).val.num, 4);
  EXPECT_NEAR(at(12, 1).val.num, 0.051948051948051951, 1e-7);
  // The table below its markers: tapply(rank(y), g, sum) gives 47 and 19; U of each group.
  EXPECT_EQ(at(15, 2).val.num, 47);
  EXPECT_EQ(at(16, 2).val.num, 19);
  EXPECT_EQ(at(15, 4).val.num, 4);
  EXPECT_EQ(at(16, 4).val.num, 26);
  // The output keeps no marker, range, minimum or template name.
  for (const char* pattern : {"__sm_R?_*", "__sm_S?_*", "__sm_M?_*", "__sm_P?_*", "__sm_QR_*"})
    EXPECT_TRUE(Names(sheet, pattern).empty()) << pattern;
  EXPECT_EQ(Names(sheet, "__sm_TV_0").size(), 1u);
}

}  // namespace
