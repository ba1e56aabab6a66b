// The tables a report shows beside its statistics, as the user makes the report from the
// Quorvex menu: the contingency table of the binomial, Fisher, McNemar and chi-square tests
// (the row factor's levels down, the column factor's across, as the user chose them and as a
// contingency dataset lays them out) read against the counts of the data, and the count of
// zero differences of the sign and Wilcoxon tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::LabelText;
using scenario::OpenExample;
using scenario::QuorvexMenu;
using Texts = std::vector<std::string>;

class ReportTablesTest : public scenario::AddinScenario {
 protected:
  // What the user reads in a row of cells from a column (from 0): texts without the
  // writer's padding, numbers as %g.
  static Texts Cells(const simexcel::Sheet& sheet, int32_t row, int32_t first, int32_t count) {
    Texts texts;
    for (int32_t col = first; col < first + count; ++col) {
      const simexcel::Value value = sheet.ValueAt(row, col);
      if (value.IsNumber()) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", value.num());
        texts.push_back(number);
      } else {
        texts.push_back(LabelText(value));
      }
    }
    return texts;
  }
};

// Each table from the row under its heading "Contingency table" on: the names of the data
// variable and the column factor, the headings, a row per level of the row factor, the totals.
TEST_F(ReportTablesTest, EachContingencyTableShowsTheCountsOfTheData) {
  struct Case {
    const char* what;
    std::string steps;
    const char* report;
    std::vector<Texts> rows;
  } const cases[] = {
      // The example's counts as they stand on its sheet.
      {"chi-square",
       OpenExample("chisq.xls", "B5") + "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "Chi-&Square..."),
       "Chi-square 1",
       {{"Count", "Blood group", "", "", "", ""},
        {"Region", "O", "A", "B", "AB", "Total"},
        {"North", "112", "98", "31", "9", "250"},
        {"", "112.367", "95.4122", "32.5798", "9.64096", ""},
        {"Central", "96", "104", "40", "12", "252"},
        {"", "113.266", "96.1755", "32.8404", "9.71809", ""},
        {"South", "130", "85", "27", "8", "250"},
        {"", "112.367", "95.4122", "32.5798", "9.64096", ""},
        {"Total", "338", "287", "98", "29", "752"}}},
      {"Fisher",
       OpenExample("fisher.xls", "B5") + "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&Fisher Exact..."),
       "Fisher 2",  // reports are numbered in the order made
       {{"Count", "Relapse", "", ""},
        {"Treatment", "Yes", "No", "Total"},
        {"Drug", "2", "10", "12"},
        {"Placebo", "8", "5", "13"},
        {"Total", "10", "15", "25"}}},
      {"McNemar",
       OpenExample("mcnemar.xls", "B5") + "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&McNemar..."),
       "McNemar 3",
       {{"Count", "After", "", ""},
        {"Before", "For", "Against", "Total"},
        {"For", "41", "9", "50"},
        {"Against", "21", "29", "50"},
        {"Total", "62", "38", "100"}}},
      // A list of 30 seeds: table(x) gives No 9, Yes 21. One factor: its levels down, the
      // counts in one column.
      {"binomial",
       OpenExample("binomial.xls", "B5") + "dialog tick 1104\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n" +
           "dialog choose 5008 1\ndialog type 5107 0.5\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&Binomial..."),
       "Binomial 4",
       {{"", "", ""}, {"Germinated", "Total", ""}, {"No", "9", ""}, {"Yes", "21", ""}, {"Total", "30", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RunScript(c.steps), "") << m_printed.str();
    EXPECT_TRUE(Messages().empty());
    const simexcel::Sheet* report = Report(c.report);
    ASSERT_NE(report, nullptr);
    const int32_t heading = scenario::RowLabelled(*report, "Contingency table");
    ASSERT_GT(heading, 0);
    const int32_t width = static_cast<int32_t>(c.rows[0].size());
    for (size_t k = 0; k < c.rows.size(); ++k)
      EXPECT_EQ(Cells(*report, heading + 1 + static_cast<int32_t>(k), 0, width), c.rows[k]) << "row " << k;
    EXPECT_EQ(Cells(*report, heading + 1 + static_cast<int32_t>(c.rows.size()), 0, width), Texts(width, ""));
  }
  // The expected counts in full: chisq.test(matrix(c(112,96,130,98,104,85,31,40,27,9,12,8), 3))$expected
  const simexcel::Sheet* chisq = Report("Chi-square 1");
  ASSERT_NE(chisq, nullptr);
  const int32_t first = scenario::RowLabelled(*chisq, "North") + 1;
  const double expected[3][4] = {{112.36702127659575, 95.412234042553195, 32.579787234042556, 9.6409574468085104},
                                 {113.26595744680851, 96.175531914893611, 32.840425531914896, 9.7180851063829792},
                                 {112.36702127659575, 95.412234042553195, 32.579787234042556, 9.6409574468085104}};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t col = 0; col < 4; ++col)
      EXPECT_NEAR(chisq->ValueAt(first + 2 * r, 1 + col).num(), expected[r][col], 1e-12) << r << "," << col;
}

// Paired scores with two of the twelve differences made zero: both reports count them on
// the row "Zero" under the positive and negative differences. b <- c(72,68,80,75,64,70,78,
// 66,74,69,81,77); a <- c(72,68,73,69,65,62,68,70,65,64,70,65); sum(b - a == 0) is 2.
TEST_F(ReportTablesTest, TheSignAndWilcoxonReportsCountTheZeroDifferences) {
  const std::string data = std::string("open \"") + QUORVEX_TEST_SOURCE_DIR +
                           "/test/data/excel/stats/paired.xls\"\ntype Data!C4 72\ntype Data!C5 68\nselect Data!B5\n";
  const std::string choose = "dialog choose 5011 2\ndialog choose 5012 3\ndialog ok\n";
  ASSERT_EQ(RunScript(data + "answer ok\ndialog tick 1114\ndialog ok\n" + choose +
                      QuorvexMenu("&Non-parametric", "&Sign...") + "select [paired.xls]Data!B5\n" + choose +
                      QuorvexMenu("&Non-parametric", "&Wilcoxon...")),
            "")
      << m_printed.str();
  for (const char* name : {"Sign 1", "Wilcoxon 2"}) {
    SCOPED_TRACE(name);
    const simexcel::Sheet* report = Report(name);
    ASSERT_NE(report, nullptr);
    const int32_t zero = scenario::RowLabelled(*report, "Zero");
    ASSERT_GT(zero, 0);
    EXPECT_EQ(Cells(*report, zero, 1, 1), Texts{"2"});
    // Under the positive (sum(b - a > 0) is 8) and negative (2) differences.
    EXPECT_EQ(Cells(*report, zero - 2, 1, 1), Texts{"8"});
    EXPECT_EQ(Cells(*report, zero - 1, 1, 1), Texts{"2"});
  }
}

}  // namespace
