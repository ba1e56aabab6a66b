// The report commands on the example workbook: a new report filed in "Unfiled reports",
// its update after the data changed, a failed update that leaves the old report, and the
// numbering of new sheets. The dialogs are the test's (the seams of ReportDialogs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "report/report.h"
#include "support_layer.h"
#include "stats/independent_groups.h"
#include "xll/xlcall_layer.h"
#include "xll/xlsheetkind.h"
#include "xll/xlstatus.h"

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

CRefPtr<Dataset> AcceptTheDataset(Dataset* dataset) {
  dataset->SetNew(false);
  return dataset;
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

// Row `row` of the parameter record `record` given a new value (the record grows to
// hold it).
void SetRecordRow(const XlSheet& sheet, int32_t record, int32_t row, const XlOper& value) {
  XlOper stored;
  ASSERT_TRUE(XlName(sheet, 'V', record).GetValues(stored, 3));
  XlOper changed;
  changed.Resize(std::max(stored.GetRows(), row + 1), 1);
  for (int32_t k = 0; k < changed.GetRows(); ++k) {
    XlOper& element = static_cast<XlOper&>(changed.Element(k, 0));
    if (k < stored.GetRows()) element.CopyFrom(static_cast<const XlOper&>(stored.Element(k)));
  }
  static_cast<XlOper&>(changed.Element(row, 0)).CopyFrom(value);
  XlName(sheet, 'V', record).SetValues(changed, false);
}

XlOper Num(double x) { return XlOper::FromNumber(x); }

// Damaged records end the update with their message; the old report stays as it was.
// The Mann-Whitney report's records: 0 and 1 the groups (a list of one name each), 2 the
// hypothesis, 3 the confidence level.
TEST_F(ReportCommandTest, DamagedRecordsGiveTheirMessageAndKeepTheReport) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  const char* const kInvalid = "Report cannot be updated.  Previous";
  struct Case {
    const char* what;
    void (*damage)(const XlSheet& sheet);
    const char* message;
  } const cases[] = {
      {"a list claiming more names than it holds", [](const XlSheet& sheet) { SetRecordRow(sheet, 0, 2, Num(9)); },
       kInvalid},
      {"a number's type in a group's slot",  // {134218756; 1030; 3}
       [](const XlSheet& sheet) {
         SetRecordRow(sheet, 0, 0, Num(134218756));
         SetRecordRow(sheet, 0, 2, Num(3));
       },
       kInvalid},
      {"a check box's type in a group's slot",  // {16777223; 1030; 1}
       [](const XlSheet& sheet) { SetRecordRow(sheet, 0, 0, Num(16777223)); }, kInvalid},
      {"a list's type in the confidence slot", [](const XlSheet& sheet) { SetRecordRow(sheet, 3, 0, Num(16)); },
       kInvalid},
      {"a confidence level that is a text", [](const XlSheet& sheet) { SetRecordRow(sheet, 3, 2, XlOper("95")); },
       kInvalid},
      {"hypothesis 99", [](const XlSheet& sheet) { SetRecordRow(sheet, 2, 2, Num(99)); }, kInvalid},
      {"hypothesis -1", [](const XlSheet& sheet) { SetRecordRow(sheet, 2, 2, Num(-1)); }, kInvalid},
      {"hypothesis 1e20", [](const XlSheet& sheet) { SetRecordRow(sheet, 2, 2, Num(1e20)); }, kInvalid},
      {"one variable in both groups' slots",
       [](const XlSheet& sheet) { SetRecordRow(sheet, 1, 3, XlOper("Score by Group - Control")); }, kInvalid},
      {"no dataset link", [](const XlSheet& sheet) { XlName(sheet, CStr("__sm_EV_1")).Delete(); }, kInvalid},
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
    bool replaced = true;
    try {
      replaced = old->Update(updated, false, false);
    } catch (CException* e) {
      replaced = false;
      theMessages.push_back(GetExceptionText(e).c_str());
      e->Delete();
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(updated, nullptr);
    ASSERT_EQ(theMessages.size(), 1u);
    EXPECT_EQ(theMessages[0].rfind(c.message, 0), 0u) << theMessages[0];
    EXPECT_EQ(Report("Mann-Whitney 1").GetId(), sheet.GetId());
    EXPECT_EQ(XlWorkbook(sheet.GetWorkbookName()).GetSheetCount(), 1);
    EXPECT_EQ(Number(sheet, 11, 1), 4);
    sheet.Delete();  // closes "Unfiled reports" for the next case
  }
}

// A check the parameters fail is told with message 133, whose text adds its own full stop.
TEST_F(ReportCommandTest, AFailedCheckAsksForTheParametersInOneSentence) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  ReportExcel::RunNew(1043, dataset);
  const XlSheet sheet = Report("Mann-Whitney 1");
  // The first group's slot holds no variable.
  SetRecordRow(sheet, 0, 0, Num(15));
  SetRecordRow(sheet, 0, 2, Num(0));
  theMessages.clear();
  CRefPtr<ReportExcel> old(new ReportExcel(sheet, true));
  CRefPtr<ReportExcel> updated;
  EXPECT_TRUE(old->Update(updated, false, false));
  ASSERT_EQ(theMessages.size(), 1u);
  const std::string& shown = theMessages[0];
  EXPECT_EQ(shown.find(".."), std::string::npos) << shown;
  EXPECT_NE(shown.find(". Edit the test parameters and re-run."), std::string::npos) << shown;
}

// A template holding a second test record is no template: message 137 for a new report
// and for an update, which keeps the old report.
TEST_F(ReportCommandTest, ATemplateWithTwoTestRecordsIsCorrupt) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  ReportExcel::RunNew(1043, dataset);
  const XlSheet sheet = Report("Mann-Whitney 1");
  ASSERT_NE(sheet.GetId(), 0u);

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_report_templates";
  std::filesystem::create_directories(folder);
  {
    const XlSheet copy = OpenTemplate("mannwht");
    XlOper record;
    record.Resize(3, 1);
    static_cast<XlOper&>(record.Element(0, 0)).SetNumber(1);
    static_cast<XlOper&>(record.Element(1, 0)).SetNumber(1045);
    static_cast<XlOper&>(record.Element(2, 0)).SetString("Kruskal-Wallis");
    XlName(copy, CStr("__sm_TV_1")).Define(record, false);
    simexcel::Workbook* book = host().model().FindSheet(copy.GetId())->workbook();
    std::string error;
    ASSERT_TRUE(host().SaveWorkbook(book, (folder / "mannwht.XLT").string(), true, &error)) << error;
    XlWorkbook(copy.GetWorkbookName()).Close(false);
  }
  theReportTemplateFolder = CStr((folder.string() + "/").c_str());
  const int32_t books = static_cast<int32_t>(host().model().workbooks().size());

  theMessages.clear();
  EXPECT_FALSE(ReportExcel::RunNew(1043, dataset));
  CRefPtr<ReportExcel> old(new ReportExcel(sheet, true));
  CRefPtr<ReportExcel> updated;
  EXPECT_FALSE(old->Update(updated, false, false));
  const std::string corrupt = "Report template for the test is corrupt (n=2, id=1043, rid=1043)";
  ASSERT_EQ(theMessages.size(), 2u);
  EXPECT_EQ(theMessages[0].rfind(corrupt, 0), 0u) << theMessages[0];
  EXPECT_EQ(theMessages[1].rfind(corrupt, 0), 0u) << theMessages[1];
  EXPECT_EQ(Report("Mann-Whitney 1").GetId(), sheet.GetId());
  EXPECT_EQ(XlWorkbook(sheet.GetWorkbookName()).GetSheetCount(), 1);
  EXPECT_EQ(static_cast<int32_t>(host().model().workbooks().size()), books);
  std::filesystem::remove_all(folder);
}

// Update All counts only the reports a new sheet replaced: a cancelled dialog and an ESC
// during the next run leave none updated.
TEST_F(ReportCommandTest, UpdateAllCountsOnlyReplacedReports) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  ReportExcel::RunNew(1043, dataset);
  ReportExcel::RunNew(1043, dataset);
  const XlSheet first = Report("Mann-Whitney 1");
  const XlSheet second = Report("Mann-Whitney 2");
  // The first report's names are no longer in the data: message 138, then its dialog,
  // which the user cancels; the second runs and the user presses ESC.
  SetRecordRow(first, 0, 3, XlOper("Score by Group - Placebo"));
  theReportDialogs.editParameters = [](ReportExcel&) { return false; };
  theMessages.clear();
  host().InjectEscapeAtPoll(1);
  {
    XlStatusScope command(0, false, true);
    UpdateAllReports(first.GetWorkbookName().c_str());
  }
  host().ClearFaults();
  ASSERT_EQ(theMessages.size(), 2u);
  EXPECT_EQ(theMessages[1], "Interrupted - ESC key pressed.  \n\nNo reports have been updated.");
  EXPECT_EQ(Report("Mann-Whitney 1").GetId(), first.GetId());
  EXPECT_EQ(Report("Mann-Whitney 2").GetId(), second.GetId());
  EXPECT_EQ(XlWorkbook(first.GetWorkbookName()).GetSheetCount(), 2);
}

// Group names longer than an array element holds (the value's name, " by ", the factor's
// and the label) are stored whole: the update finds them and says nothing.
TEST_F(ReportCommandTest, LongVariableNamesAreStoredWholeAndUpdateSilently) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  // Each group's label 250 characters long, in every cell of the group column.
  const std::string control = "Control " + std::string(242, 'c');
  const std::string treated = "Treated " + std::string(242, 't');
  for (int32_t row = 0; row < 40; ++row) {
    for (int32_t column = 0; column < 4; ++column) {
      const XlOper value = CellValue(m_example.GetSheet(1), row, column);
      const std::string text = value.IsString() ? value.GetString().c_str() : "";
      XlRect cell;
      cell.Set(row, column, 1, 1);
      if (text == "Control") XlRef(cell, m_example.GetSheet(1)).SetValue(XlOper(control.c_str()));
      if (text == "Treated") XlRef(cell, m_example.GetSheet(1)).SetValue(XlOper(treated.c_str()));
    }
  }
  XlRect data;
  data.Set(3, 1, 1, 1);
  FindDataset(m_source, XlRef(data, m_example.GetSheet(1)), 6, -1, -1, true, true);
  ASSERT_TRUE(m_source);
  ASSERT_TRUE(ReportExcel::RunNew(1043, m_source->GetDataset()));
  const XlSheet sheet = Report("Mann-Whitney 1");
  ASSERT_EQ(GetSheetKind(&sheet), kSheetReport) << (theMessages.empty() ? "" : theMessages.back());
  XlOper record;
  ASSERT_TRUE(XlName(sheet, 'V', 0).GetValues(record, 3));
  EXPECT_EQ(record.GetRows(), 5);  // 255 characters and the rest

  theMessages.clear();
  CRefPtr<ReportExcel> old(new ReportExcel(sheet, true));
  CRefPtr<ReportExcel> updated;
  EXPECT_TRUE(old->Update(updated, false, false));
  EXPECT_TRUE(theMessages.empty()) << theMessages.front();
  ASSERT_TRUE(updated);
  Parameters* set = updated->GetParameters();
  ASSERT_GE(set->GetEntryCount(), 2);
  const Variables* group = VariablesOf(set->GetEntry(0)->value);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetSize(), 1);
  EXPECT_EQ(std::string((*group)[0]->GetName().c_str()), "Score by Group - " + control);
  EXPECT_EQ(Number(updated->GetSheet(), 11, 1), 4);
}

// The data saved in a folder so deep that the link's definition passes 255 characters
// once the data are closed (Excel answers only 255 of them): the update opens the data
// hidden, as for a short path, and closes them again.
TEST_F(ReportCommandTest, AReportFindsItsClosedDataInADeepFolder) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  // Excel spells paths to others with backslashes, as on Windows.
  host().SetPathForm([](const std::string& path) {
    std::string windows = path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
  });
  const std::filesystem::path top = std::filesystem::temp_directory_path() / "qv_report_deep";
  std::filesystem::path folder = top;
  // The file's path stays within what Excel takes (255 characters); the link is longer.
  for (char c : {'a', 'b', 'c'}) folder /= std::string(70, c);
  ASSERT_LT((folder / "2indep.xls").string().size(), 255u);
  std::filesystem::create_directories(folder);
  simexcel::Workbook* data = host().model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  std::string error;
  ASSERT_TRUE(host().SaveWorkbook(data, (folder / "2indep.xls").string(), false, &error)) << error;
  ASSERT_TRUE(ReportExcel::RunNew(1043, dataset));
  const XlSheet sheet = Report("Mann-Whitney 1");
  // Saved again with the dataset's records the report made.
  ASSERT_TRUE(host().SaveWorkbook(data, (folder / "2indep.xls").string(), false, &error)) << error;
  m_source = nullptr;
  XlWorkbook("2indep.xls").Close(false);
  CStr definition;
  ASSERT_TRUE(XlName(sheet, 'E', 0).GetValueText(definition));
  EXPECT_EQ(definition.GetLength(), 255);  // cut by Excel

  theMessages.clear();
  {
    CRefPtr<ReportExcel> old(new ReportExcel(sheet, true));
    CRefPtr<ReportExcel> updated;
    EXPECT_TRUE(old->Update(updated, false, false));
    EXPECT_TRUE(theMessages.empty()) << theMessages.front();
    ASSERT_TRUE(updated);
    EXPECT_EQ(Number(updated->GetSheet(), 11, 1), 4);
  }
  EXPECT_EQ(host().model().FindWorkbook("2indep.xls"), nullptr);
  std::filesystem::remove_all(top);
}

// Excel spells paths to others with backslashes, as on Windows.
void WindowsPaths(simexcel::Host& host) {
  host.SetPathForm([](const std::string& path) {
    std::string windows = path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
  });
}

// A report moved into its dataset's workbook links to the data beside it (a local link):
// once the workbook is saved and reopened the report updates from it, and a copy of the
// file under another name and folder updates from its own data, not the original's.
TEST_F(ReportCommandTest, AMovedReportUpdatesFromTheDataBesideItAfterSavingAndInACopy) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  WindowsPaths(host());
  ASSERT_TRUE(ReportExcel::RunNew(1043, dataset));
  Report("Mann-Whitney 1").MoveToWorkbook("2indep.xls");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_report_moved";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "copies");
  simexcel::Workbook* data = host().model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(host().SaveWorkbook(data, (folder / "2indep.xls").string()));
  m_source = nullptr;
  XlWorkbook("2indep.xls").Close(false);
  std::filesystem::copy_file(folder / "2indep.xls", folder / "copies" / "Scores 2.xls");

  // The first Control score edited in each file: 12.9 in the original, 0.5 in the copy.
  // U = 6 * 5 - wilcox.test(c(x, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 6.8))$statistic
  struct Case {
    const char* what;
    std::filesystem::path path;
    const char* book;
    double first;
    double u;
  } cases[] = {{"reopened", folder / "2indep.xls", "2indep.xls", 12.9, 1},
               {"a copy, the original open beside it", folder / "copies" / "Scores 2.xls", "Scores 2.xls", 0.5, 6}};
  for (int32_t cycle = 0; cycle < 2; ++cycle) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", cycle " + std::to_string(cycle));
      const XlWorkbook book = XlWorkbook::Open(c.path.string().c_str(), true, nullptr);
      ASSERT_EQ(book.GetName(), CStr(c.book));
      XlRect cell;
      cell.Set(3, 1, 1, 1);
      XlRef(cell, book.GetSheet(1)).SetValue(XlOper::FromNumber(c.first));
      theMessages.clear();
      {
        CRefPtr<ReportExcel> old(new ReportExcel(book.GetSheetByName("Mann-Whitney 1"), true));
        CRefPtr<ReportExcel> updated;
        EXPECT_TRUE(old->Update(updated, false, false));
        EXPECT_TRUE(theMessages.empty()) << theMessages.front();
        ASSERT_TRUE(updated);
        EXPECT_EQ(Number(updated->GetSheet(), 11, 1), c.u);
      }
      ASSERT_TRUE(host().SaveWorkbook(host().model().FindWorkbook(c.book), c.path.string()));
    }
    XlWorkbook("Scores 2.xls").Close(false);
    XlWorkbook("2indep.xls").Close(false);
  }
  std::filesystem::remove_all(folder);
}

// The data saved into another folder after the report was made, so deep that the link's
// definition passes 255 characters once the data are closed: the link the record kept
// names the old folder, and the update finds the data where they are now.
TEST_F(ReportCommandTest, AReportFollowsItsDataSavedIntoADeepFolderAfterIt) {
  Dataset* dataset = OpenExample();
  ASSERT_NE(dataset, nullptr);
  WindowsPaths(host());
  const std::filesystem::path top = std::filesystem::temp_directory_path() / "qv_report_deep_after";
  // Folders of 230 characters: the definition passes 255 characters in the name after
  // the sheet.
  const size_t part = (229 - top.string().size()) / 3;
  std::filesystem::path deep = top;
  for (char c : {'a', 'b', 'c'}) deep /= std::string(part, c);
  std::filesystem::path deeper = top;
  for (char c : {'d', 'e', 'f'}) deeper /= std::string(part, c);
  ASSERT_GE(deep.string().size(), 227u);
  struct Case {
    const char* what;
    std::filesystem::path made, moved;
  } cases[] = {{"from a short folder", top, deep}, {"from one deep folder to another", deep, deeper}};
  simexcel::Workbook* data = host().model().FindWorkbook("2indep.xls");
  ASSERT_NE(data, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(c.made);
    std::filesystem::create_directories(c.moved);
    ASSERT_TRUE(host().SaveWorkbook(data, (c.made / "2indep.xls").string()));
    theReportSheetCounter = 1;
    ASSERT_TRUE(ReportExcel::RunNew(1043, dataset));
    const XlSheet sheet = Report("Mann-Whitney 1");
    // Saved into the other folder with the records the report made, then closed.
    ASSERT_TRUE(host().SaveWorkbook(data, (c.moved / "2indep.xls").string()));
    m_source = nullptr;
    XlWorkbook("2indep.xls").Close(false);
    CStr definition;
    ASSERT_TRUE(XlName(sheet, 'E', 0).GetValueText(definition));
    EXPECT_EQ(definition.GetLength(), 255);  // cut by Excel

    theMessages.clear();
    {
      CRefPtr<ReportExcel> old(new ReportExcel(sheet, true));
      CRefPtr<ReportExcel> updated;
      EXPECT_TRUE(old->Update(updated, false, false));
      EXPECT_TRUE(theMessages.empty()) << theMessages.front();
      ASSERT_TRUE(updated);
      EXPECT_EQ(Number(updated->GetSheet(), 11, 1), 4);
      updated->GetSheet().Delete();
    }
    // The data open again for the next case.
    XlWorkbook::Open((c.moved / "2indep.xls").string().c_str(), true, nullptr);
    data = host().model().FindWorkbook("2indep.xls");
    ASSERT_NE(data, nullptr);
    XlRect cell;
    cell.Set(3, 1, 1, 1);
    FindDataset(m_source, XlRef(cell, XlWorkbook("2indep.xls").GetSheet(1)), 6, -1, -1, true, true);
    ASSERT_TRUE(m_source);
    dataset = m_source->GetDataset();
  }
  std::filesystem::remove_all(top);
}

// A workbook saved under another name keeps the window title it was saved with: the
// report that opened it hidden to reach its data shows it through its workbook (as Move
// To Dataset Workbook does), and it stays open.
TEST_F(ReportCommandTest, AWorkbookOpenedHiddenIsShownWhateverItsWindowIsTitled) {
  WindowsPaths(host());
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_report_titled";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Scores.xls").string();
  std::filesystem::copy_file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls", path);
  m_example = XlWorkbook::Open(path.c_str(), true, nullptr);
  XlRect cell;
  cell.Set(3, 1, 1, 1);
  FindDataset(m_source, XlRef(cell, m_example.GetSheet(1)), 6, -1, -1, true, true);
  ASSERT_TRUE(m_source);
  ASSERT_TRUE(ReportExcel::RunNew(1043, m_source->GetDataset()));
  ASSERT_TRUE(host().SaveWorkbook(host().model().FindWorkbook("Scores.xls"), path));
  m_source = nullptr;
  m_example.Close(false);

  CRefPtr<ReportExcel> report(new ReportExcel(Report("Mann-Whitney 1"), true));
  XlSheet datasetSheet(0u);
  report->GetDatasetSheet(datasetSheet);
  const simexcel::Workbook* data = host().model().FindWorkbook("Scores.xls");
  ASSERT_NE(data, nullptr);
  const simexcel::Window* window = data->Windows().front();
  EXPECT_EQ(window->Title(), "2indep.xls");
  EXPECT_TRUE(window->hidden);
  try {
    report->ShowOpenedWorkbooks();
  } catch (CException* e) {
    e->Delete();
    ADD_FAILURE() << "the window was not found";
  }
  EXPECT_FALSE(window->hidden);
  report = nullptr;
  EXPECT_NE(host().model().FindWorkbook("Scores.xls"), nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
