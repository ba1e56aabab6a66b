// A report keeps computing the column it was made on, or says why it cannot: columns whose
// names differ only in case are numbered as repeated names are, a rename onto the name of
// numbered columns is refused, an Update whose numbered names now stand on other columns
// says the names changed, and an ordinal label with no ordinal value is refused by name
// rather than its rows dropped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::QuorvexMenu;

const char kNewDataset[] =
    "New dataset found.\n\n\x95 To setup the dataset properties, click OK.\n\x95 To cancel running the test , click "
    "Cancel.";

class SameNameTest : public scenario::AddinScenario {
 protected:
  // A workbook file of the machine folder with the grid given (tab-separated rows) on its
  // sheet Data and the lines after it.
  void WriteWorkbook(const std::string& name, const std::string& grid, const std::string& after = "") {
    std::ofstream(m_machine.path() + "/" + name) << "workbook \"" << name << "\"\nsheet \"Data\"\ngrid A1\n"
                                                 << grid << "end\n"
                                                 << after;
  }
  // Back on the first report, Update on its toolbar.
  std::string Update(const char* report = "Descriptives 1") {
    return "select '[" + UnfiledReports()->name() + "]" + report + "'!A1\nbutton Report 4\n";
  }
  static std::string Shown(const simexcel::Sheet* sheet, const std::string& label) {
    if (sheet == nullptr) return "(no report)";
    const int32_t row = scenario::RowOf(*sheet, label);
    return row < 0 ? "(no row " + label + ")" : scenario::LabelText(sheet->ValueAt(row, 1));
  }
};

// The second column's values: sum(c(10, 20, 35, 41, 50)) is 156; the first's sum(1:5) 15.
TEST_F(SameNameTest, ColumnsNamedAlikeAreNumberedAndAReportKeepsItsColumn) {
  struct Case {
    const char* first;
    const char* second;
    int row;                 // of the second column in the variable drop-down
    const char* reportName;  // the report's Variables line
  } const cases[] = {
      {"Weight", "weight", 3, "weight - R2"},
      {"pH", "PH", 3, "PH - R2"},
      {"Total", "TOTAL", 3, "TOTAL - R2"},
      {"\xC9t\xE9", "\xC9T\xC9", 3, "\xC9T\xC9 - R2"},  // Windows-1252 letters too
      {"Weight", "Weight", 3, "Weight - R2"},           // as the exact repeat always was
      {"Weight", "Height", 2, "Height"},                // different names stay as they are
  };
  int book = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    qvwin::ClearMessageBoxes();
    const std::string name = "names" + std::to_string(++book) + ".xls";
    WriteWorkbook(name, std::string(c.first) + "\t" + c.second + "\n1\t10\n2\t20\n3\t35\n4\t41\n5\t50\n");
    Run("open " + name + "\nselect Data!B2\nanswer ok\ndialog ok\ndialog choose 5008 " + std::to_string(c.row) +
        "\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."));
    const std::string report = "Descriptives " + std::to_string(book);
    EXPECT_EQ(Shown(Report(report), "Variables"), c.reportName);
    EXPECT_EQ(scenario::Number(*Report(report), "Sum", 1), 156);
    Run(Update(report.c_str()));
    EXPECT_EQ(Messages(), std::vector<std::string>{kNewDataset});
    EXPECT_EQ(Shown(Report(report), "Variables"), c.reportName);
    EXPECT_EQ(scenario::Number(*Report(report), "Sum", 1), 156);
  }
}

// Headers X Weight Z Weight: the report on the second Weight (D, sum 15300) keeps it. X
// renamed Weight in the variable dialog is refused; typed into its cell, the numbers move
// and the Update says the names changed instead of summing another column.
TEST_F(SameNameTest, NumberedNamesStayOnTheirColumns) {
  WriteWorkbook("dup.xls",
                "X\tWeight\tZ\tWeight\n1\t1\t7\t1000\n2\t2\t7\t2000\n3\t3\t7\t3000\n4\t4\t7\t4000\n"
                "5\t5\t7\t5300\n");
  // The drop-down: X, Weight, R1, R2, Z.
  Run("open dup.xls\nselect Data!D2\nanswer ok\ndialog ok\ndialog choose 5008 4\ndialog ok\n" +
      QuorvexMenu("&Descriptive", "&Summary (continuous)..."));
  ASSERT_EQ(Shown(Report("Descriptives 1"), "Variables"), "Weight - R2");
  ASSERT_EQ(scenario::Number(*Report("Descriptives 1"), "Sum", 1), 15300);

  qvwin::ClearMessageBoxes();
  Run("select [dup.xls]Data!A2\ndialog type 1013 weight\ndialog ok\nanswer ok\ndialog cancel\n"
      "menu \"&Data\" \"&Variable...\"\n");
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"The dataset already has a variable named 'weight'.  Choose another name."});
  Run(Update());
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(scenario::Number(*Report("Descriptives 1"), "Sum", 1), 15300);

  qvwin::ClearMessageBoxes();
  const simexcel::Sheet* made = Report("Descriptives 1");
  Run("type [dup.xls]Data!A1 Weight\nanswer ok\ndialog cancel\n" + Update());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Report cannot be updated because the original variable's names "
                                                 "have changed.  Select different variables and re-run."});
  EXPECT_EQ(Report("Descriptives 1"), made);  // the report as it was
  EXPECT_EQ(scenario::Number(*Report("Descriptives 1"), "Sum", 1), 15300);
}

// Grade, ordinal (low 1, mid 2, high 3), with "poor" typed into one of its cells: the tests
// that read it in order name it with message 101 and make no report, and an Update tells
// the same; no row is left out without a word.
TEST_F(SameNameTest, AnOrdinalLabelWithoutAValueIsToldByName) {
  WriteWorkbook("ord.xls",
                "Grade\tGroup\tScore\nlow\tA\t1\nmid\tA\t2\nhigh\tA\t3\nmid\tA\t4\nlow\tB\t5\n"
                "high\tB\t6\nhigh\tB\t7\nmid\tB\t8\n",
                "name __sm_DR_1 ref =Data!$A$1:$C$1\nname __sm_DV_1 array {1;2;\"\";FALSE}\n"
                "name __sm_VR_2 ref =Data!$A$1\n"
                "name __sm_VV_2 array {1;33554946;\"low\";2;1;\"mid\";2;2;\"high\";2;3}\n"
                "name __sm_VR_3 ref =Data!$B$1\nname __sm_VV_3 array {1;33554689}\n");
  const std::string mannWhitney = "dialog choose 5008 1\ndialog choose 5016 2\ndialog ok\n";
  const std::string mannWhitneyMenu = QuorvexMenu("&Non-parametric", "&Mann Whitney...");
  Run("open ord.xls\nselect Data!A2\n" + mannWhitney + mannWhitneyMenu);
  const simexcel::Sheet* made = Report("Mann-Whitney 1");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(scenario::Number(*made, "n", 1), 8);

  const std::string refused =
      "All categories in variable Grade do not have ordinal values.  Goto the Variable properties dialog box and "
      "assign values.";
  struct Case {
    const char* what;
    std::string script;
  } const cases[] = {
      {"Mann-Whitney", mannWhitney + "answer ok\ndialog cancel\n" + mannWhitneyMenu},
      {"Spearman", "dialog choose 5009 1\ndialog choose 5010 2\ndialog ok\nanswer ok\ndialog cancel\n" +
                       QuorvexMenu("&Correlation", "&Spearman...")},
      {"categorical summary", "dialog choose 5008 1\ndialog ok\nanswer ok\ndialog cancel\n" +
                                  QuorvexMenu("&Descriptive", "Summary (cate&gorical)...")},
  };
  Run("type [ord.xls]Data!A3 poor\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvwin::ClearMessageBoxes();
    Run("select [ord.xls]Data!A2\n" + c.script);
    EXPECT_EQ(Messages(), std::vector<std::string>{refused});
    EXPECT_EQ(UnfiledReports()->SheetCount(), 1);  // no new report
  }
  qvwin::ClearMessageBoxes();
  Run("answer ok\ndialog cancel\n" + Update("Mann-Whitney 1"));
  EXPECT_EQ(Messages(), std::vector<std::string>{refused + " Edit the test parameters and re-run."});
  EXPECT_EQ(Report("Mann-Whitney 1"), made);
}

}  // namespace
