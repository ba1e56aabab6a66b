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

const char kNamesChanged[] =
    "Report cannot be updated because the original variable's names have changed.  Select different variables and "
    "re-run.";

class SameNameTest : public scenario::AddinScenario {
 protected:
  // A workbook file of the machine folder with the grid given (tab-separated rows) on its
  // sheet Data and the lines after it.
  void WriteWorkbook(const std::string& name, const std::string& grid, const std::string& after = "") {
    std::ofstream(m_machine.path() + "/" + name) << "workbook \"" << name << "\"\nsheet \"Data\"\ngrid A1\n"
                                                 << grid << "end\n"
                                                 << after;
  }
  // Back on the first report, Update (or, button 5, Update All) on its toolbar.
  std::string Update(const char* report = "Descriptives 1", int button = 4) {
    return "select '[" + UnfiledReports()->name() + "]" + report + "'!A1\nbutton Report " + std::to_string(button) +
           "\n";
  }
  // The number beside the row labelled exactly so (a label "t" ends many).
  static double Labelled(const simexcel::Sheet& sheet, const std::string& label) {
    const int32_t row = scenario::RowLabelled(sheet, label);
    return row >= 0 && sheet.ValueAt(row, 1).IsNumber() ? sheet.ValueAt(row, 1).num() : std::nan("");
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

// A report is bound to the column it was made on, whatever its name: when the name it keeps
// now stands on another column, or its column is gone, Update says the names changed
// (message 138) and, the dialog cancelled, leaves the report as it was, rather than summing
// another column. Columns of 1:5, 10 * 1:5 and 100 * 1:5: sums 15, 150 and 1500.
TEST_F(SameNameTest, AReportStaysBoundToItsColumnOnEveryRoad) {
  const std::string rows = "1\t10\t100\n2\t20\t200\n3\t30\t300\n4\t40\t400\n5\t50\t500\n";
  const std::string reset = "dialog click 3\ndialog ok\nmenu \"&Data\" \"&Dataset...\"\n";
  const std::string deleteB = "delete column B";
  struct Case {
    const char* road;
    const char* header;
    const char* column;    // the report's column
    int row;               // of it in the variable drop-down
    const char* reported;  // the report's Variables line
    double sum;            // of the report's column
    std::string change;    // the user's steps on the data, selecting a cell of the column first
    bool refused;          // message 138, else the report updated on its own column
  } const cases[] = {
      // A name typed with a number: Weight and weight are numbered around it (drop-down:
      // Weight, R1, R2, R3).
      {"rename typed in the cell", "Weight - R1\tWeight\tweight", "A", 2, "Weight - R1", 15, "type {data}A1 Height\n",
       true},
      {"rename in the variable dialog", "Weight - R1\tWeight\tweight", "A", 2, "Weight - R1", 15,
       "dialog type 1013 Height\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n", true},
      // A numbered name whose column is gone, or renamed and its dataset set up afresh.
      {"column deleted", "Weight\tweight\tWEIGHT", "B", 3, "weight - R2", 150, deleteB, true},
      {"renamed, then dataset reset", "Weight\tweight\tWEIGHT", "B", 3, "weight - R2", 150,
       "type {data}B1 Height\n" + reset, true},
      {"exact repeat renamed, then reset", "Score\tScore\tScore", "B", 3, "Score - R2", 150,
       "type {data}B1 Other\n" + reset, true},
      // The column as it was: the report updates on it.
      {"dataset reset only", "Weight\tweight\tWEIGHT", "B", 3, "weight - R2", 150, reset, false},
      {"a plain name, dataset reset", "Weight\tHeight\tDepth", "B", 2, "Height", 150, reset, false},
  };
  int book = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    StartExcel(8);
    OpenAddin();
    qvwin::ClearMessageBoxes();
    const std::string name = "bound" + std::to_string(++book) + ".xls";
    WriteWorkbook(name, std::string(c.header) + "\n" + rows);
    Run("open " + name + "\nselect Data!B2\nanswer ok\ndialog ok\ndialog choose 5008 " + std::to_string(c.row) +
        "\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."));
    const std::string report = "Descriptives 1";
    ASSERT_EQ(Shown(Report(report), "Variables"), c.reported) << testing::PrintToString(Messages());
    ASSERT_EQ(scenario::Number(*Report(report), "Sum", 1), c.sum);
    const simexcel::Sheet* made = Report(report);

    const std::string data = "[" + name + "]Data!";
    if (c.change == deleteB) {
      Run("select " + data + "B1:B6\n");
      simexcel::Value answer;
      ASSERT_EQ(host().CallValues(xlcEditDelete, &answer, {simexcel::Value::Number(1)}), xlretSuccess);
    } else {
      std::string change = c.change;
      for (size_t at; (at = change.find("{data}")) != std::string::npos;) change.replace(at, 6, data);
      Run("select " + data + c.column + "2\n" + change);
    }
    qvwin::ClearMessageBoxes();
    Run((c.refused ? "answer ok\ndialog cancel\n" : "") + Update(report.c_str()));
    if (c.refused) {
      EXPECT_EQ(Messages(), std::vector<std::string>{kNamesChanged});
      EXPECT_EQ(Report(report), made);  // the report as it was
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{});
      EXPECT_NE(Report(report), made);
    }
    ASSERT_NE(Report(report), nullptr);
    EXPECT_EQ(Shown(Report(report), "Variables"), c.reported);
    EXPECT_EQ(scenario::Number(*Report(report), "Sum", 1), c.sum);
  }
}

// The data of independent groups is one variable over the whole block of groups, bound to
// the report by a record over the header block. The block grows as the user adds a group at
// the right, or a row below with a label column; then Reset in Dataset properties: the
// variable still stands with its name, so the report updates on it. A name changed still
// gives message 138.
TEST_F(SameNameTest, AReportOnGroupsStaysBoundWhenTheirBlockGrows) {
  const std::string reset = "select {data}B5\ndialog click 3\ndialog ok\nmenu \"&Data\" \"&Dataset...\"\n";
  // Control 2.9 5.1 7.4 8 9.6 10.2, Treated 1.1 2.3 3.5 4.2 6.8: U 4 (30 -
  // wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 6.8))$statistic).
  const std::string mannWhitney = "answer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
                                  QuorvexMenu("&Non-parametric", "&Mann Whitney...");
  // Yield by Watering: F 11.5386923504353 (low <- c(4.5, 4.3, 2.9, 4.5, 4.6, 4.8, 5.6,
  // 4.2, 3, 3.3, 2.9, 4.6); medium <- c(4, 4.8, 5.6, 4.4, 6.4, 5.3, 5.9, 5.6, 4.5, 5.6,
  // 3.5, 5.2); high <- c(5.7, 5.6, 6.3, 6.2, 6.2, 6.6, 6.7, 5.9, 4.5, 4.9, 5.4, 4.5);
  // y <- c(low, medium, high); g <- factor(rep(1:3, each = 12));
  // summary(aov(y ~ g))[[1]]$"F value"[1]).
  const std::string oneWay = "dialog type 5022 \" \"\ndialog ok\n" + QuorvexMenu("&ANOVA", "&1-way...");
  const std::string placebo =
      "type {data}D3 Placebo\ntype {data}D4 3.3\ntype {data}D5 4.4\ntype {data}D6 5.5\n"
      "type {data}D7 6.6\ntype {data}D8 7.7\n";
  struct Case {
    const char* road;
    const char* example;
    std::string make;
    const char* report;
    const char* label;         // of the row of the figure
    int32_t column;            // of the figure
    double made;               // the figure as the report was made
    const char* insertColumn;  // a whole column the user inserts first, or null
    std::string change;        // the user's steps on the data
    bool refused;              // message 138, else the report updated
    double updated;            // the figure after the Update
  } const cases[] = {
      // A third group typed at the right, 12.5 typed over Treated's 6.8: U 8 (30 -
      // wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5))$statistic).
      {"a group added at the right, then reset", "2indep.xls", mannWhitney, "Mann-Whitney 1", "U", 1, 4, nullptr,
       placebo + "type {data}C8 12.5\n" + reset, false, 8},
      {"a group added at the right, no reset", "2indep.xls", mannWhitney, "Mann-Whitney 1", "U", 1, 4, nullptr,
       placebo + "type {data}C8 12.5\n", false, 8},
      // The same group in a column inserted between Control and Treated.
      {"a column inserted inside the block, then reset", "2indep.xls", mannWhitney, "Mann-Whitney 1", "U", 1, 4, "C",
       "type {data}C3 Placebo\ntype {data}C4 3.3\ntype {data}C5 4.4\ntype {data}D8 12.5\n" + reset, false, 8},
      // Control gains 1.5, Treated 9.9: U 14 (x <- c(2.9, 5.1, 7.4, 8, 9.6, 10.2, 1.5);
      // y <- c(1.1, 2.3, 3.5, 4.2, 6.8, 9.9); 42 - wilcox.test(x, y)$statistic).
      {"a row added below, then reset", "2indep.xls", mannWhitney, "Mann-Whitney 1", "U", 1, 4, nullptr,
       "type {data}B10 1.5\ntype {data}C9 9.9\n" + reset, false, 14},
      // With a label column (Variety) the block takes in the labels: a row below grows it.
      // Each group gains a Gamma row (4.1, 5.0, 4.8): F 12.1527777777778 (as above with
      // y <- c(low, 4.1, medium, 5.0, high, 4.8); g <- factor(rep(1:3, each = 13))).
      {"a row added below a label column, then reset", "ANOVA2w.xls", oneWay, "1-way ANOVA 1", "Watering", 4,
       11.5386923504353, nullptr,
       "type {data}A17 Gamma\ntype {data}B17 4.1\ntype {data}C17 5.0\ntype {data}D17 4.8\n" + reset, false,
       12.1527777777778},
      // The variable renamed: its name is gone, whatever the block.
      {"a group added and the variable renamed, then reset", "2indep.xls", mannWhitney, "Mann-Whitney 1", "U", 1, 4,
       nullptr, placebo + "type {data}C8 12.5\ntype {data}B2 \"Mark by Group\"\n" + reset, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    StartExcel(8);
    OpenAddin();
    Run(scenario::OpenExample(c.example, "B5") + c.make);
    const simexcel::Sheet* made = Report(c.report);
    ASSERT_NE(made, nullptr) << testing::PrintToString(Messages());
    ASSERT_NEAR(scenario::Number(*made, c.label, c.column), c.made, 1e-9);

    const std::string data = "[" + std::string(c.example) + "]Data!";
    if (c.insertColumn != nullptr) {
      Run("select " + data + c.insertColumn + "1\n");
      simexcel::Value answer;
      ASSERT_EQ(host().CallValues(xlcInsert, &answer, {simexcel::Value::Number(4)}), xlretSuccess);
    }
    std::string change = c.change;
    for (size_t at; (at = change.find("{data}")) != std::string::npos;) change.replace(at, 6, data);
    qvwin::ClearMessageBoxes();
    Run(change);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    Run((c.refused ? "answer ok\ndialog cancel\n" : "") + Update(c.report));
    if (c.refused) {
      EXPECT_EQ(Messages(), std::vector<std::string>{kNamesChanged});
      EXPECT_EQ(Report(c.report), made);  // the report as it was
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{});
      EXPECT_NE(Report(c.report), made);
    }
    ASSERT_NE(Report(c.report), nullptr);
    EXPECT_NEAR(scenario::Number(*Report(c.report), c.label, c.column), c.updated, 1e-9);
  }
}

// Update All after the same group added and Reset: every report on the dataset updates.
TEST_F(SameNameTest, UpdateAllOnAGrownBlockUpdatesEveryReport) {
  const std::string groups = "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n";
  Run(scenario::OpenExample("2indep.xls", "B5") + "answer ok\ndialog ok\n" + groups +
      QuorvexMenu("&Non-parametric", "&Mann Whitney...") + "select [2indep.xls]Data!B5\n" + groups +
      QuorvexMenu("&Parametric", "&Independent Samples t-test..."));
  const simexcel::Sheet* mannWhitney = Report("Mann-Whitney 1");
  const simexcel::Sheet* t = Report("t-test 2");
  ASSERT_NE(mannWhitney, nullptr);
  ASSERT_NE(t, nullptr);
  // t.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 6.8), var.equal = TRUE)
  ASSERT_NEAR(Labelled(*t, "t"), 2.37784628957006, 1e-9);

  qvwin::ClearMessageBoxes();
  Run("type [2indep.xls]Data!D3 Placebo\ntype [2indep.xls]Data!D4 3.3\ntype [2indep.xls]Data!C8 12.5\n"
      "select [2indep.xls]Data!B5\ndialog click 3\ndialog ok\nmenu \"&Data\" \"&Dataset...\"\n" +
      Update("Mann-Whitney 1", 5));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  ASSERT_NE(Report("Mann-Whitney 1"), nullptr);
  ASSERT_NE(Report("t-test 2"), nullptr);
  EXPECT_NE(Report("Mann-Whitney 1"), mannWhitney);
  EXPECT_NE(Report("t-test 2"), t);
  // 30 - wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5))$statistic
  EXPECT_EQ(scenario::Number(*Report("Mann-Whitney 1"), "U", 1), 8);
  // t.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5), var.equal = TRUE)
  EXPECT_NEAR(Labelled(*Report("t-test 2"), "t"), 1.12355262554147, 1e-9);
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

// The same ordinal Grade as the factor that groups Score, with "poor" typed into two of its
// cells: a factor takes each label as a group of its own and needs no ordinal values, so
// the Kruskal-Wallis test runs on four groups, as R does, where a slot that orders Grade by
// its values refuses it.
TEST_F(SameNameTest, AnOrdinalFactorGroupsALabelWithoutAValue) {
  WriteWorkbook("ordfactor.xls",
                "Grade\tGroup\tScore\nlow\tA\t1\npoor\tA\t2\nhigh\tA\t3\nmid\tA\t4\npoor\tB\t5\n"
                "high\tB\t6\nlow\tB\t7\nmid\tB\t8\n",
                "name __sm_DR_1 ref =Data!$A$1:$C$1\nname __sm_DV_1 array {1;2;\"\";FALSE}\n"
                "name __sm_VR_2 ref =Data!$A$1\n"
                "name __sm_VV_2 array {1;33554946;\"low\";2;1;\"mid\";2;2;\"high\";2;3}\n"
                "name __sm_VR_3 ref =Data!$B$1\nname __sm_VV_3 array {1;33554689}\n");
  Run("open ordfactor.xls\nselect Data!A2\ndialog choose 5008 2\ndialog choose 5016 1\ndialog ok\n" +
      QuorvexMenu("&Non-parametric", "&Kruskal Wallis..."));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  const simexcel::Sheet* made = Report("Kruskal-Wallis 1");
  ASSERT_NE(made, nullptr);
  // kruskal.test(c(1, 7, 2, 5, 3, 6, 4, 8),
  //              factor(c("low", "low", "poor", "poor", "high", "high", "mid", "mid")))
  // chi-squared 1.1666666666666679, p 0.7610096138838458
  EXPECT_NEAR(scenario::Number(*made, "KW", 1), 1.1666666666666679, 1e-12);

  // Grade as the data, ordered by its values: refused by name.
  Run("select [ordfactor.xls]Data!A2\ndialog choose 5008 1\ndialog choose 5016 2\ndialog ok\nanswer ok\n"
      "dialog cancel\n" +
      QuorvexMenu("&Non-parametric", "&Mann Whitney..."));
  EXPECT_EQ(Messages(), std::vector<std::string>{"All categories in variable Grade do not have ordinal values.  Goto "
                                                 "the Variable properties dialog box and assign values."});
}

// Every test that groups Score by an ordinal column takes its label without a value ("poor")
// as a group like any other, as R does: Grade groups four ways; Band ("ok" = 1, "poor" with
// no value) two ways, for the tests of two groups. The ANOVAs once paired the factor as a
// value and dropped the rows of "poor".
TEST_F(SameNameTest, EveryTestGroupsByAnOrdinalLabelWithoutAValue) {
  WriteWorkbook("ord2.xls",
                "Grade\tGroup\tScore\tBand\nlow\tA\t1\tok\nlow\tA\t3\tok\npoor\tA\t2\tpoor\npoor\tA\t5\tpoor\n"
                "high\tA\t3\tok\nhigh\tA\t7\tok\nmid\tA\t4\tok\nmid\tA\t2\tok\npoor\tB\t5\tpoor\n"
                "poor\tB\t9\tpoor\nhigh\tB\t6\tok\nhigh\tB\t4\tok\nlow\tB\t7\tok\nlow\tB\t8\tok\n"
                "mid\tB\t8\tok\nmid\tB\t11\tok\n",
                "name __sm_DR_1 ref =Data!$A$1:$D$1\nname __sm_DV_1 array {1;2;\"\";FALSE}\n"
                "name __sm_VR_2 ref =Data!$A$1\n"
                "name __sm_VV_2 array {1;33554946;\"low\";2;1;\"mid\";2;2;\"high\";2;3}\n"
                "name __sm_VR_3 ref =Data!$B$1\nname __sm_VV_3 array {1;33554689}\n"
                "name __sm_VR_4 ref =Data!$D$1\nname __sm_VV_4 array {1;33554946;\"ok\";2;1}\n");
  // In R: y <- c(1, 3, 2, 5, 3, 7, 4, 2, 5, 9, 6, 4, 7, 8, 8, 11)
  //       g <- factor(c("low", "low", "poor", "poor", "high", "high", "mid", "mid",
  //                     "poor", "poor", "high", "high", "low", "low", "mid", "mid"))
  //       h <- factor(rep(c("A", "B"), each = 8)); p <- y[g == "poor"]; o <- y[g != "poor"]
  // The data drop-down lists Score alone for the median test and the tests of continuous
  // data, and Grade, Score and Band for the rank tests; the factor one Grade, Group and Band.
  auto by = [](int data, int factor) {
    return "dialog choose 5008 " + std::to_string(data) + "\ndialog choose 5016 " + std::to_string(factor) +
           "\ndialog ok\n";
  };
  const std::string byGrade = by(1, 1);
  const std::string ranksByGrade = by(2, 1);
  const std::string byBand = by(1, 3);
  const std::string ranksByBand = by(2, 3);
  struct Case {
    const char* what;
    std::string script;
    const char* report;  // the report's name but its number
    const char* label;   // the row's label in column A
    int32_t column;
    double expected;
  } const cases[] = {
      // summary(aov(y ~ g)): F 0.178494623655914
      {"1-way ANOVA", byGrade + QuorvexMenu("&ANOVA", "&1-way..."), "1-way ANOVA", "Grade", 4, 0.178494623655914},
      // summary(aov(y ~ g * h)): F of g 0.439153439153439, of h 15.2539682539683
      {"2-way ANOVA, the grouping factor",
       "dialog choose 5020 1\ndialog choose 5021 2\ndialog tick 5040\ndialog ok\n" +
           QuorvexMenu("&ANOVA", "&2-way..."),
       "2-way ANOVA", "Grade", 4, 0.439153439153439},
      {"2-way ANOVA, the other factor", "", "2-way ANOVA", "Group", 4, 15.2539682539683},
      // kruskal.test(y, g)$statistic: 0.389465875370917
      {"Kruskal-Wallis", ranksByGrade + QuorvexMenu("&Non-parametric", "&Kruskal Wallis..."), "Kruskal-Wallis", "KW",
       1, 0.389465875370917},
      // chisq.test(table(g, y > median(y)))$p.value: 0.858555494727401
      {"median", byGrade + QuorvexMenu("&Non-parametric", "M&edian..."), "Median", "p", 1, 0.858555494727401},
      // t.test(p, o, var.equal = TRUE)$statistic: -0.0490122055589653
      {"t-test", byBand + QuorvexMenu("&Parametric", "&Independent Samples t-test..."), "t-test", "t", 1,
       -0.0490122055589653},
      // var.test(p, o)$statistic: 0.938793103448276
      {"F test", byBand + QuorvexMenu("&Parametric", "&F-Test..."), "F test", "F", 1, 0.938793103448276},
      // w <- wilcox.test(p, o)$statistic (24.5); min(w, 4 * 12 - w): 23.5
      {"Mann-Whitney", ranksByBand + QuorvexMenu("&Non-parametric", "&Mann Whitney..."), "Mann-Whitney", "U", 1,
       23.5},
  };
  Run("open ord2.xls\n");
  // Each row checked on its own, so that a failing row leaves the others run.
  auto check = [&](const Case& c) {
    qvwin::ClearMessageBoxes();
    if (!c.script.empty()) Run("select [ord2.xls]Data!A2\n" + c.script);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The report of that kind made last (reports of several kinds share one numbering).
    const simexcel::Sheet* made = nullptr;
    const simexcel::Workbook* reports = UnfiledReports();
    for (size_t i = 0; reports != nullptr && i < reports->sheets().size(); ++i)
      if (reports->sheets()[i]->name().rfind(c.report, 0) == 0) made = reports->sheets()[i].get();
    ASSERT_NE(made, nullptr);
    const int32_t row = scenario::RowLabelled(*made, c.label);
    ASSERT_GE(row, 0);
    const simexcel::Value value = made->ValueAt(row, c.column);
    ASSERT_TRUE(value.IsNumber());
    EXPECT_NEAR(value.num(), c.expected, 1e-9);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check(c);
  }
}

// A damaged record far beyond anything this add-in writes (a kept link, or a bound column's
// name, in pieces that run past the longest text there is) is refused as invalid: message
// 135, the report as it was, never "Out of memory.".
TEST_F(SameNameTest, AnOversizedRecordIsRefusedAsInvalid) {
  WriteWorkbook("big.xls", "Weight\tHeight\n1\t10\n2\t20\n3\t30\n4\t40\n5\t50\n");
  Run("open big.xls\nselect Data!B2\nanswer ok\ndialog ok\ndialog choose 5008 1\ndialog ok\n" +
      QuorvexMenu("&Descriptive", "&Summary (continuous)..."));
  simexcel::Sheet* report = UnfiledReports()->FindSheet("Descriptives 1");
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(scenario::Number(*report, "Sum", 1), 15);
  simexcel::NameDef* link = nullptr;
  for (simexcel::NameDef& name : report->names())
    if (name.name == "__sm_EV_1") link = &name;
  ASSERT_NE(link, nullptr);
  const simexcel::Value kept = link->value;
  ASSERT_EQ(kept.cols(), 1);
  // Rows: layout, name, sides; the kept link's pieces; then the bound name and its record.
  std::vector<simexcel::Value> head;
  for (int row = 0; row < 3; ++row) head.push_back(kept.at(row, 0));
  std::vector<simexcel::Value> linkPieces;
  int row = 3;
  for (; row < kept.rows(); ++row) {
    linkPieces.push_back(kept.at(row, 0));
    if (kept.at(row, 0).str().size() < 255) break;
  }
  ASSERT_LT(row, kept.rows());
  const simexcel::Value record = kept.at(kept.rows() - 1, 0);
  const simexcel::Value full = simexcel::Value::Text(std::string(255, 'x'));
  struct Case {
    const char* what;
    std::vector<simexcel::Value> rows;
  } cases[] = {
      {"a kept link of 258 full pieces", head},
      {"a bound name of 257 full pieces", head},
  };
  cases[0].rows.insert(cases[0].rows.end(), 258, full);
  cases[0].rows.push_back(simexcel::Value::Text(""));
  cases[1].rows.insert(cases[1].rows.end(), linkPieces.begin(), linkPieces.end());
  cases[1].rows.insert(cases[1].rows.end(), 257, full);
  cases[1].rows.push_back(record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link->value = simexcel::Value::Array(static_cast<int>(c.rows.size()), 1, c.rows);
    qvwin::ClearMessageBoxes();
    Run(Update());
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Report cannot be updated.  Previous test parameters are invalid.  "
                                       "Re-run the test again from the original dataset."});
    EXPECT_EQ(UnfiledReports()->FindSheet("Descriptives 1"), report);
    EXPECT_EQ(scenario::Number(*report, "Sum", 1), 15);
  }
}
