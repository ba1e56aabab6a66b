// Reports on data a user types, made from the Quorvex menu, read for what they must not
// hide or refuse: a chart stands below the rows its report writes however long the
// report's tables grow (comparative descriptives of six groups, a linear regression on
// twelve X), the sign and Wilcoxon reports name their count rows, and a binomial report
// on a column of one category says which second category is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::LabelText;
using scenario::QuorvexMenu;
using scenario::RowLabelled;

class ReportOwnRowsTest : public scenario::AddinScenario {
 protected:
  // Script lines that type the rows from A1 of Sheet1 (the first row the names).
  static std::string Typed(const std::vector<std::vector<std::string>>& rows) {
    std::string script;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (!rows[r][c].empty())
          script += "type Sheet1!" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1) + " " +
                    rows[r][c] + "\n";
    return script;
  }
  // Ticks the first `count` variables of the parameters dialog's list `id`.
  static std::string Tick(int id, int count) {
    const std::string list = std::to_string(id);
    std::string script = "dialog press " + list + " Home\ndialog type " + list + " \" \"\n";
    for (int i = 1; i < count; ++i) script += "dialog press " + list + " Down\ndialog type " + list + " \" \"\n";
    return script;
  }
  static const simexcel::DrawingObject* Object(const simexcel::Sheet& sheet, const std::string& name) {
    for (const simexcel::DrawingObject& object : sheet.objects)
      if (object.name == name) return &object;
    return nullptr;
  }
  // The last row (from 0) with anything in columns A to H.
  static int32_t LastWrittenRow(const simexcel::Sheet& sheet) {
    int32_t last = -1;
    for (const auto& [key, cell] : sheet.cells())
      if (key.second < 8 && cell.HasContent()) last = std::max(last, key.first);
    return last;
  }
};

// Six groups of the comparative descriptives: the table runs from row 10 to row 15 and the
// box plot, at A14 in the template (two rows below a table of two groups), moves down with
// the four rows inserted for groups 3 to 6, to A18, keeping its size.
TEST_F(ReportOwnRowsTest, TheBoxPlotsStandBelowEveryGroupsRow) {
  std::vector<std::vector<std::string>> rows = {{"G1", "G2", "G3", "G4", "G5", "G6"}};
  for (int i = 0; i < 5; ++i) {
    rows.emplace_back();
    for (int g = 0; g < 6; ++g) rows.back().push_back(std::to_string(10 * g + (i * 7 + g * 3) % 11));
  }
  ASSERT_EQ(RunScript(Typed(rows) + "select Sheet1!A2\nanswer ok\ndialog ok\n" + Tick(5015, 6) + "dialog ok\n" +
                      QuorvexMenu("&Descriptive", "&Comparative...")),
            "")
      << m_printed.str();
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  const int32_t g6 = RowLabelled(*report, "G6");
  ASSERT_EQ(g6, 14);  // row 15
  EXPECT_EQ(RowLabelled(*report, "G1"), 9);
  const simexcel::DrawingObject* boxes = Object(*report, "2503");
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(boxes->at.rowFirst, 17);  // A18:H36
  EXPECT_EQ(boxes->at.rowLast, 35);
  EXPECT_EQ(boxes->at.colFirst, 0);
  EXPECT_GT(boxes->at.rowFirst, LastWrittenRow(*report));
  EXPECT_EQ(CallsOf("FORMAT.MOVE").size(), 1u);
}

// The shipped example of three diets: its table (rows 10 to 12) leaves the box plot room,
// which stays at A14:H32 where the template puts it.
TEST_F(ReportOwnRowsTest, BoxPlotsWithRoomLeftKeepTheTemplatesPlace) {
  ASSERT_EQ(RunScript(scenario::ReportScript(scenario::ReportCommandNamed("ComparativeDescriptives"))), "")
      << m_printed.str();
  const simexcel::Sheet* report = Report("Descriptives 1");
  ASSERT_NE(report, nullptr);
  const simexcel::DrawingObject* boxes = Object(*report, "2503");
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(boxes->at.rowFirst, 13);
  EXPECT_EQ(boxes->at.rowLast, 31);
  EXPECT_GT(boxes->at.rowFirst, LastWrittenRow(*report));
  EXPECT_TRUE(CallsOf("FORMAT.MOVE").empty());
}

// A linear regression on twelve X: the coefficients table grows by eleven rows (the ANOVA
// table's one row takes one back) and the line fit plot (A31 in the template), the residual
// plot and the histogram beside it move down ten rows with the ANOVA rows, so that none
// covers SS within ... DF total.
TEST_F(ReportOwnRowsTest, TheRegressionChartsStandBelowTheAnovaRows) {
  std::vector<std::vector<std::string>> rows(1);
  for (int j = 1; j <= 12; ++j) rows[0].push_back("X" + std::to_string(j));
  rows[0].push_back("Y");
  for (int i = 0; i < 18; ++i) {
    rows.emplace_back();
    double y = 0;
    for (int j = 1; j <= 12; ++j) {
      const int x = (i * i * (j + 2) + 7 * i * j + j * j) % 23;
      rows.back().push_back(std::to_string(x));
      y += (j % 3 + 1) * x;
    }
    rows.back().push_back(std::to_string(static_cast<int>(y) + (i * 5) % 7));
  }
  ASSERT_EQ(RunScript(Typed(rows) + "select Sheet1!A2\nanswer ok\ndialog ok\n" + Tick(5026, 12) +
                      "dialog choose 5027 13\ndialog ok\n" + QuorvexMenu("&Regression", "&Linear...")),
            "")
      << m_printed.str();
  EXPECT_TRUE(Messages().size() == 1u) << (Messages().empty() ? "" : Messages().back());
  const simexcel::Sheet* report = Report("Linear regression 1");
  ASSERT_NE(report, nullptr);
  const int32_t total = scenario::RowOf(*report, "DF total");

  ASSERT_EQ(total, 24 + 10);  // row 25 of the template: eleven rows in, one out of the ANOVA table
  const struct {
    const char* name;
    int32_t row, column;
  } charts[] = {{"2505", 30 + 10, 0}, {"2506", 48 + 10, 0}, {"2501", 48 + 10, 4}};
  for (const auto& c : charts) {
    SCOPED_TRACE(c.name);
    const simexcel::DrawingObject* chart = Object(*report, c.name);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->at.rowFirst, c.row);
    EXPECT_EQ(chart->at.Rows(), 17);
    EXPECT_EQ(chart->at.colFirst, c.column);
    EXPECT_GT(chart->at.rowFirst, LastWrittenRow(*report));
  }
}

// The count rows of both paired reports read "Positive" and "Negative" (the sign of
// variable 1 - variable 2) above "Zero": d = 2, 0, -1, 3.
TEST_F(ReportOwnRowsTest, TheSignAndWilcoxonCountRowsAreNamed) {
  const std::string data = Typed(
      {{"Score", "Score"}, {"Before", "After"}, {"5", "3"}, {"4", "4"}, {"3", "4"}, {"7", "4"}});
  // The list offers "Score - After" first.
  const std::string choose = "dialog choose 5011 2\ndialog choose 5012 1\ndialog ok\n";
  ASSERT_EQ(RunScript(data + "select Sheet1!A3\nanswer ok\ndialog tick 1114\ndialog ok\n" + choose +
                      QuorvexMenu("&Non-parametric", "&Sign...") + "select [Book1.xls]Sheet1!A3\n" + choose +
                      QuorvexMenu("&Non-parametric", "&Wilcoxon...")),
            "")
      << m_printed.str();
  for (const char* name : {"Sign 1", "Wilcoxon 2"}) {
    SCOPED_TRACE(name);
    const simexcel::Sheet* report = Report(name);
    ASSERT_NE(report, nullptr);
    const int32_t zero = RowLabelled(*report, "Zero");
    ASSERT_GT(zero, 2);
    EXPECT_EQ(RowLabelled(*report, "Positive"), zero - 2);
    EXPECT_EQ(RowLabelled(*report, "Negative"), zero - 1);
    EXPECT_EQ(report->ValueAt(zero - 2, 1).num(), 2);
    EXPECT_EQ(report->ValueAt(zero - 1, 1).num(), 1);
  }
}

// Twenty H typed and set nominal: the binomial report is refused with a message that names
// the variable, its one category and what to add, not a table of one cell. A report on 19 H
// and 1 T whose T is then typed over with H says the same on Update.
TEST_F(ReportOwnRowsTest, ABinomialOnOneCategoryNamesTheMissingOne) {
  std::vector<std::vector<std::string>> rows = {{"Coin"}};
  for (int i = 0; i < 20; ++i) rows.push_back({i == 19 ? "T" : "H"});
  const std::string select = "select [Book1.xls]Sheet1!A2\n";
  const std::string choose = "dialog choose 5008 1\ndialog type 5107 0.9\ndialog ok\n";
  const std::string binomial = QuorvexMenu("Rates &+ Proportions", "&Binomial...");
  const std::string nominal = "answer ok\ndialog ok\ndialog tick 1104\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n";
  ASSERT_EQ(RunScript(Typed(rows) + select + nominal + select + choose + binomial), "") << m_printed.str();
  ASSERT_NE(Report("Binomial 1"), nullptr);
  const size_t before = Messages().size();
  ASSERT_EQ(
      RunScript("type [Book1.xls]Sheet1!A21 H\nselect '[Unfiled reports]Binomial 1'!A1\nanswer ok\ndialog cancel\n"
                "button Report 4  # Update\n"),
      "")
      << m_printed.str();
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), before + 1);
  EXPECT_EQ(messages.back().find("contingency"), std::string::npos) << messages.back();
  EXPECT_NE(messages.back().find("All observations of Coin are H."), std::string::npos) << messages.back();
  EXPECT_NE(messages.back().find("second category"), std::string::npos) << messages.back();

  // A new report: the message, then the parameters dialog again, cancelled.
  ASSERT_EQ(RunScript(select + choose + "answer ok\ndialog cancel\n" + binomial), "") << m_printed.str();
  EXPECT_EQ(Report("Binomial 2"), nullptr);
  ASSERT_EQ(Messages().size(), before + 2);
  EXPECT_NE(Messages().back().find("All observations of Coin are H."), std::string::npos) << Messages().back();
}

}  // namespace
