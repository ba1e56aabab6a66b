// The report commands on the example workbook: a new report filed in "Unfiled reports",
// its update after the data changed, a failed update that leaves the old report, and the
// numbering of new sheets. The dialogs are the test's (the seams of ReportDialogs).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "report/report.h"
#include "support_layer.h"
#include "stats/test_independent_groups.h"
#include "xll/xlcall_layer.h"
#include "xll/xlsheetkind.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;

std::vector<std::string> theMessages;
int32_t RecordMessage(const char* text, const char*, uint32_t, uint32_t) {
  theMessages.push_back(text);
  return kAnswerOk;
}

// The parameters dialog: the two groups offered, chosen in order, then OK (which
// validates).
bool ChooseTheGroups(ReportExcel& report) {
  Parameters* set = report.GetParameters();
  Variables& offered = set->GetVariables();
  if (offered.GetSize() < 2 || set->GetEntryCount() < 1) return false;
  if (set->GetEntry(0)->descriptor->GetFlags() & Parameter::Several) {
    CRefPtr<Variables> chosen = new Variables(offered[0], offered[1]);
    set->GetEntry(0)->value.SetObject(chosen);
  } else {
    for (int32_t i = 0; i < 2; ++i) {
      CRefPtr<Variables> chosen = new Variables(offered[i]);
      set->GetEntry(i)->value.SetObject(chosen);
    }
  }
  set->Exchange(Parameters::ModeApply);
  set->Validate();
  return true;
}

bool AcceptTheDataset(Dataset* dataset) {
  dataset->SetNew(false);
  return true;
}

class ReportCommandTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    theReportTemplateFolder = CStr((std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/template/").c_str());
    theReportSheetCounter = 1;
    theReportDialogs.editParameters = ChooseTheGroups;
    theReportDialogs.setUpDataset = AcceptTheDataset;
    theMessages.clear();
    m_previous = SetMessageBoxFunction(RecordMessage);
  }
  void TearDown() override {
    SetMessageBoxFunction(m_previous);
    theReportDialogs = ReportDialogs();
    ExcelTest::TearDown();
  }
  Dataset* OpenExample() {
    const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls";
    m_example = XlWorkbook::Open(path.c_str(), true, nullptr);
    XlRect cell;
    cell.Set(3, 1, 1, 1);
    FindDataset(m_source, XlRef(cell, m_example.GetSheet(1)), 6, -1, -1, true, true);
    return m_source ? m_source->GetDataset() : nullptr;
  }
  // The sheet of "Unfiled reports"; sheet id 0 when there is none.
  XlSheet Report(const char* name) {
    try {
      return XlWorkbook(XlWindow(CStr::Load(37).c_str()).GetWorkbookName()).GetSheetByName(name);
    } catch (CException* e) {
      e->Delete();
      return XlSheet(0u);
    }
  }
  double Number(const XlSheet& sheet, int32_t row, int32_t column) {
    XlRect cell;
    cell.Set(row, column, 1, 1);
    XlOper value;
    XlRef(cell, sheet).GetValue(value);
    return value.IsNumber() ? value.val.num : -999;
  }

  XlWorkbook m_example;
  CRefPtr<DatasetSourceExcel> m_source;
  MessageBoxFunction m_previous = nullptr;
};

TEST_F(ReportCommandTest, ANewReportIsFiledNumberedAndUpdatedInPlace) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  ASSERT_TRUE(dataset->IsNew());
  ReportExcel::RunNew(1043, dataset);
  ASSERT_EQ(theMessages.size(), 1u) << theMessages.back();  // message 34: a new dataset
  XlSheet first = Report("Mann-Whitney 1");
  ASSERT_EQ(GetSheetKind(&first), kSheetReport);
  EXPECT_EQ(Number(first, 11, 1), 4);  // 6 * 5 - wilcox.test(control, treated)$statistic
  EXPECT_NEAR(Number(first, 12, 1), 0.051948051948051951, 1e-7);

  ReportExcel::RunNew(1043, dataset);
  const XlSheet second = Report("Mann-Whitney 2");
  EXPECT_EQ(GetSheetKind(&second), kSheetReport);

  // A value edited in the data; Update keeps the name and the place.
  XlRect cell;
  cell.Set(3, 1, 1, 1);
  XlRef(cell, m_example.GetSheet(1)).SetValue(XlOper::FromNumber(12.9));
  CRefPtr<ReportExcel> old(new ReportExcel(first, true));
  CRefPtr<ReportExcel> updated;
  old->Update(updated, false, false);
  ASSERT_TRUE(updated);
  XlSheet again = Report("Mann-Whitney 1");
  EXPECT_NE(again.GetId(), first.GetId());
  EXPECT_EQ(XlWorkbook(again.GetWorkbookName()).GetSheet(1).GetId(), again.GetId());
  // wilcox.test(c(12.9, 5.1, 7.4, 8, 9.6, 10.2), treated, conf.int=TRUE, exact=TRUE)
  EXPECT_EQ(Number(again, 11, 1), 1);
  EXPECT_NEAR(Number(again, 12, 1), 0.008658008658008658, 1e-7);
  EXPECT_NEAR(Number(again, 9, 1), 5.55, 1e-6 * 5.55);
  EXPECT_NEAR(Number(again, 10, 1), 1.2, 1e-6 * 1.2);
  EXPECT_NEAR(Number(again, 10, 2), 9.1, 1e-6 * 9.1);
}

TEST_F(ReportCommandTest, AFailedUpdateLeavesTheOldReportAsItWas) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  ReportExcel::RunNew(1043, dataset);
  XlSheet first = Report("Mann-Whitney 1");
  ASSERT_NE(first.GetId(), 0u);
  // The new sheet cannot take the old one's name (the second WORKBOOK.NAME of the update).
  host().InjectReturnCode(xlcWorkbookName, 2, xlretFailed);
  CRefPtr<ReportExcel> old(new ReportExcel(first, true));
  CRefPtr<ReportExcel> updated;
  old->Update(updated, false, false);
  XlSheet still = Report("Mann-Whitney 1");
  EXPECT_EQ(still.GetId(), first.GetId());
  EXPECT_EQ(GetSheetKind(&still), kSheetReport);
  EXPECT_EQ(XlWorkbook(still.GetWorkbookName()).GetSheetCount(), 1);  // the new sheet is gone
  EXPECT_EQ(Number(still, 11, 1), 4);
}

TEST_F(ReportCommandTest, ANameInUseIsSkippedAndTheCounterMovesOn) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  ReportExcel::RunNew(1043, dataset);
  // As after reloading the add-in: the counter starts again at 1.
  theReportSheetCounter = 1;
  ReportExcel::RunNew(1043, dataset);
  const XlSheet second = Report("Mann-Whitney 2");
  EXPECT_EQ(GetSheetKind(&second), kSheetReport);
  EXPECT_EQ(theReportSheetCounter, 3);
}

TEST_F(ReportCommandTest, EachTestOfTheGroupsReportsTheExample) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  // One counter numbers the new sheets of all tests.
  struct Case {
    int32_t id;
    const char* sheet;
    int32_t row;
    double value;
    int32_t pRow;
    double p;
  } const cases[] = {
      // kruskal.test(y ~ g): KW and p
      {1045, "Kruskal-Wallis 1", 9, 4.033333333333331439, 10, 0.044609718024939633},
      // median(y); twice the smaller one-sided fisher.test(table(y > median(y), g)) p
      {1044, "Median 2", 10, 5.1, 9, 0.35064935064935071},
      // 6 * 5 - wilcox.test(control, treated)$statistic; its exact p
      {1043, "Mann-Whitney 3", 11, 4, 12, 0.051948051948051951},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    ReportExcel::RunNew(c.id, dataset);
    const XlSheet sheet = Report(c.sheet);
    ASSERT_EQ(GetSheetKind(&sheet), kSheetReport) << (theMessages.empty() ? "" : theMessages.back());
    EXPECT_NEAR(Number(sheet, c.row, 1), c.value, 1e-9 * c.value);
    EXPECT_NEAR(Number(sheet, c.pRow, 1), c.p, 1e-7);
    EXPECT_EQ(Number(sheet, 8, 1), 11);  // n
  }
}

// The stored flags of the Mann-Whitney test's first selector, read from a fresh report.
int32_t theFirstFlags = 0;
int32_t theRankGroup1Flags() { return theFirstFlags; }

// Damaged records end the update with their message; the old report stays.
TEST_F(ReportCommandTest, DamagedRecordsGiveTheirMessageAndKeepTheReport) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  {
    ReportExcel::RunNew(1043, dataset);
    XlOper record;
    ASSERT_TRUE(XlName(Report("Mann-Whitney 1"), 'V', 0).GetValues(record, 3));
    theFirstFlags = static_cast<int32_t>(record.Element(1).val.num);
    Report("Mann-Whitney 1").Delete();
  }
  struct Case {
    const char* what;
    void (*damage)(const XlSheet& sheet);
    const char* message;
  } const cases[] = {
      {"a list claiming more names than it holds",
       [](const XlSheet& sheet) {
         XlOper record;
         record.Resize(4, 1);
         static_cast<XlOper&>(record.Element(0, 0)).SetNumber(16);
         static_cast<XlOper&>(record.Element(1, 0)).SetNumber(theRankGroup1Flags());
         static_cast<XlOper&>(record.Element(2, 0)).SetNumber(9);
         static_cast<XlOper&>(record.Element(3, 0)).SetString("x");
         XlName(sheet, 'V', 0).SetValues(record, false);
       },
       "Report cannot be updated.  Previous"},
      {"no dataset link", [](const XlSheet& sheet) { XlName(sheet, CStr("__sm_EV_1")).Delete(); },
       "Report cannot be updated.  Previous"},
      {"a dataset link to a name that is gone",
       [](const XlSheet& sheet) {
         XlName(sheet, 'E', 0).SetValueText(CStr("='[2indep.xls]Data'!__sm_DR_gone"), false);
       },
       "Cannot find dataset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theReportSheetCounter = 1;
    ReportExcel::RunNew(1043, dataset);
    const XlSheet sheet = Report("Mann-Whitney 1");
    ASSERT_EQ(GetSheetKind(&sheet), kSheetReport) << (theMessages.empty() ? "" : theMessages.back());
    try {
      c.damage(sheet);
    } catch (CException* e) {
      ADD_FAILURE() << GetExceptionText(e).c_str();
      e->Delete();
    }
    theMessages.clear();
    CRefPtr<ReportExcel> old(new ReportExcel(sheet, true));
    CRefPtr<ReportExcel> updated;
    try {
      old->Update(updated, false, false);
    } catch (CException* e) {
      theMessages.push_back(GetExceptionText(e).c_str());
      e->Delete();
    }
    ASSERT_EQ(theMessages.size(), 1u);
    EXPECT_EQ(theMessages[0].rfind(c.message, 0), 0u) << theMessages[0];
    EXPECT_EQ(Report("Mann-Whitney 1").GetId(), sheet.GetId());
    EXPECT_EQ(XlWorkbook(sheet.GetWorkbookName()).GetSheetCount(), 1);
    sheet.Delete();  // closes "Unfiled reports" for the next case
  }
}

}  // namespace
