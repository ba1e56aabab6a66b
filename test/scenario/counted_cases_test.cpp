// What a report counts, it tells, on data as users have it. A count of a contingency
// table that holds no number (a number typed as text after an import, an error value, a
// boolean) is refused naming its cell, as a count of 40.5 is, rather than read as 0; an
// empty count cell still counts nothing. The rank tests of independent groups note the
// cases they leave out for a missing value, as the t-test does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::LabelText;
using scenario::OpenExample;
using scenario::QuorvexMenu;

const std::string kGaps = std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/stats/diets_gaps.xls";

// A count typed over a cell of an example, then a test of its table: refused with a
// message, or a report with n, a statistic and p.
struct CountRoad {
  const char* what;
  const char* example;
  const char* cell;
  const char* typed;
  std::string steps;
  const char* refused;  // the message's start, or null for a report
  double n;
  const char* statistic;  // the label of the statistic shown, or null
  double value;
  const char* pLabel;
  double p;
};

class CountedCasesTest : public scenario::AddinScenario {
 protected:
  void Take(const CountRoad& road) {
    qvwin::ClearMessageBoxes();
    const int32_t reports = ReportCount();
    Run(OpenExample(road.example, "B5") + "type [" + road.example + "]Data!" + road.cell + " " + road.typed + "\n" +
        "select Data!B5\n" + road.steps);
    if (road.refused) {
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].rfind(road.refused, 0), 0u) << Messages()[0];
      EXPECT_EQ(ReportCount(), reports);
      return;
    }
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_EQ(ReportCount(), reports + 1);
    const simexcel::Sheet* report = host().model().ActiveSheet();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(ValueOf(*report, "n"), road.n);
    EXPECT_EQ(NoteOf(*report, "n"), "");
    if (road.statistic) {
      EXPECT_NEAR(ValueOf(*report, road.statistic), road.value, 1e-9 * road.value);
    }
    EXPECT_NEAR(ValueOf(*report, road.pLabel), road.p, 1e-9 * road.p);
  }
  int32_t ReportCount() const {
    const simexcel::Workbook* book = UnfiledReports();
    return book ? static_cast<int32_t>(book->sheets().size()) : 0;
  }
  // What a report shows on the row whose label ends with `label`: the number in column B
  // and the note in column C.
  static double ValueOf(const simexcel::Sheet& report, const std::string& label) {
    return scenario::Number(report, label, 1);
  }
  static std::string NoteOf(const simexcel::Sheet& report, const std::string& label) {
    const int32_t row = scenario::RowOf(report, label);
    return row < 0 ? "(no row " + label + ")" : LabelText(report.ValueAt(row, 2));
  }
};

// Fisher on the example's Relapse by treatment with Placebo's Yes (B6, 8) and chi-square on
// Blood group by region with Central's B (D6, 40) typed over. A text, an error or a boolean
// is no count: message 96 names the cell and no report is made. An empty cell counts 0, as
// it always has.
TEST_F(CountedCasesTest, ACountCellThatHoldsNoNumberIsRefusedNamingTheCell) {
  const std::string fisher = "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
                             QuorvexMenu("Rates &+ Proportions", "&Fisher Exact...");
  const std::string chiSquare = "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
                                QuorvexMenu("Rates &+ Proportions", "Chi-&Square...");
  const CountRoad roads[] = {
      {"Fisher, 8 as text", "fisher.xls", "B6", "'8", fisher,
       "Contingency table cell [fisher.xls]Data!$B$6 contains an invalid count (=8).", 0, nullptr, 0, nullptr, 0},
      {"Fisher, #N/A", "fisher.xls", "B6", "\"#N/A\"", fisher,
       "Contingency table cell [fisher.xls]Data!$B$6 contains an invalid count (=#N/A).", 0, nullptr, 0, nullptr, 0},
      {"Fisher, TRUE", "fisher.xls", "B6", "TRUE", fisher,
       "Contingency table cell [fisher.xls]Data!$B$6 contains an invalid count (=TRUE).", 0, nullptr, 0, nullptr, 0},
      // Drug 2/10, Placebo 0/5: twice the one-sided p, 2 * phyper(0, 5, 12, 2).
      {"Fisher, empty", "fisher.xls", "B6", "\"\"", fisher, nullptr, 17, nullptr, 0, "2-tailed p",
       0.9705882352941172},
      {"chi-square, 40 as text", "chisq.xls", "D6", "'40", chiSquare,
       "Contingency table cell [chisq.xls]Data!$D$6 contains an invalid count (=40).", 0, nullptr, 0, nullptr, 0},
      {"chi-square, #N/A", "chisq.xls", "D6", "\"#N/A\"", chiSquare,
       "Contingency table cell [chisq.xls]Data!$D$6 contains an invalid count (=#N/A).", 0, nullptr, 0, nullptr, 0},
      {"chi-square, TRUE", "chisq.xls", "D6", "TRUE", chiSquare,
       "Contingency table cell [chisq.xls]Data!$D$6 contains an invalid count (=TRUE).", 0, nullptr, 0, nullptr, 0},
      // m <- matrix(c(112,96,130,98,104,85,31,0,27,9,12,8), 3); chisq.test(m)
      {"chi-square, empty", "chisq.xls", "D6", "\"\"", chiSquare, nullptr, 712, "X\xB2", 35.140606104880305, "p",
       4.0474347197910354e-06},
  };
  for (const CountRoad& road : roads) {
    SCOPED_TRACE(road.what);
    Take(road);
    Run(std::string("close ") + road.example + "\n");
  }
}

// "Weight by Diet" (diets_gaps.xls) with a blank inside Low and #N/A in High, and the same
// two groups as a list: each rank test leaves those two cases out and says so.
TEST_F(CountedCasesTest, TheRankTestsOfIndependentGroupsNoteTheCasesTheyLeaveOut) {
  const std::string groups = "open \"" + kGaps + "\"\nselect Data!A3\nanswer ok\ndialog ok\n";
  const std::string list = "open \"" + kGaps +
                           "\"\nselect List!A2\nanswer ok\ndialog ok\n"
                           "dialog tick 1104\ndialog ok\nmenu \"&Data\" \"&Variable...\"\nselect List!B2\n";
  struct Road {
    const char* what;
    std::string steps;
    double n;
    const char* statistic;
    double value;
    const char* pLabel;
    double p;
  } const roads[] = {
      // low <- c(12.5, 11.75, 12); med <- c(13, 14, 13.5, 15.5); high <- c(15, 16.25, 17)
      // kruskal.test(list(low, med, high))
      {"Kruskal-Wallis",
       groups + "dialog type 5022 \" \"\ndialog ok\n" + QuorvexMenu("&Non-parametric", "&Kruskal Wallis..."), 10,
       "KW", 7.3181818181818201, "p", 0.025755916556240176},
      // Counts at or below and above median(c(low, med, high)) = 13.75: t <- rbind(c(3, 2, 0),
      // c(0, 2, 3)); chisq.test(t)$p.value
      {"median", groups + "dialog type 5022 \" \"\ndialog ok\n" + QuorvexMenu("&Non-parametric", "M&edian..."), 10,
       "Median", 13.75, "p", 0.049787068367863944},
      // wilcox.test(low, high): p 0.1; U is Low's, 3 x 3 less R's W = 0
      {"Mann-Whitney, Low and High",
       groups + "dialog choose 5031 2\ndialog choose 5032 4\ndialog ok\n" +
           QuorvexMenu("&Non-parametric", "&Mann Whitney..."),
       6, "U", 9, "2-tailed p", 0.1},
      // The list's groups in the order High, Low: wilcox.test(high, low) p 0.1, U 9 - 9 = 0
      {"Mann-Whitney, list", list + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Mann Whitney..."), 6, "U", 0,
       "2-tailed p", 0.1},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    qvwin::ClearMessageBoxes();
    const int32_t reports = ReportCount();
    Run(road.steps);
    for (const std::string& message : Messages()) EXPECT_EQ(message.rfind("New dataset found.", 0), 0u) << message;
    ASSERT_EQ(ReportCount(), reports + 1);
    const simexcel::Sheet* report = host().model().ActiveSheet();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(ValueOf(*report, "n"), road.n);
    EXPECT_EQ(NoteOf(*report, "n"), "(cases excluded: 2 due to missing values)");
    EXPECT_NEAR(ValueOf(*report, road.statistic), road.value, 1e-9);
    EXPECT_NEAR(ValueOf(*report, road.pLabel), road.p, 1e-9 * road.p);
    Run("close diets_gaps.xls\n");
  }
}

}  // namespace
