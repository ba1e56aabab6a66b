// The statistical reports as the user makes them: simexcel opens a small workbook of
// test/data/excel/stats (or an example of system/Examples), the user selects a cell of
// its data, sets the new dataset up where it is new (and the type of a categorical
// column in its variable dialog), chooses the test from the Quorvex menu, answers the
// parameters dialog, and the report is printed. Its key values are checked against R
// (the call beside each).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

// One row of the printed report: the text of its column A (a leading no-break space,
// the writer's indent, left out), the numbers that follow in order ("to " before an
// upper limit skipped) and a text that must stand in the rest of the row.
struct Shown {
  const char* label;
  std::vector<double> numbers;
  double tolerance;  // relative, on values of at least 1
  const char* note;
};

struct Report {
  const char* name;  // of its command (report_commands.h)
  const char* variables;
  std::vector<Shown> shown;
  bool newDataset = true;  // false on an example whose dataset is set up already
};

// The printed rows of the active sheet as (column A, rest), blanks collapsed.
std::vector<std::pair<std::string, std::string>> Rows(const std::string& output, const char* sheet) {
  std::vector<std::pair<std::string, std::string>> rows;
  const size_t at = output.find(std::string("sheet [Book2]") + sheet);
  if (at == std::string::npos) return rows;
  std::istringstream lines(output.substr(at));
  std::string line;
  std::getline(lines, line);  // "sheet ..."
  std::getline(lines, line);  // column letters
  size_t second = line.find_first_not_of(' ', line.find('A') + 1);
  while (std::getline(lines, line) && line.rfind("name ", 0) != 0) {
    if (line.size() < 5) continue;
    std::string a = line.substr(4, second == std::string::npos ? std::string::npos : second - 4);
    std::string rest = second < line.size() ? line.substr(second) : std::string();
    auto clean = [](std::string text) {
      std::string out;
      for (char c : text) {
        if (c == '\xA0') continue;
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      return out;
    };
    rows.emplace_back(clean(a), clean(rest));
  }
  return rows;
}

std::vector<double> NumbersOf(const std::string& rest) {
  std::vector<double> numbers;
  std::istringstream words(rest);
  std::string word;
  while (words >> word) {
    if (word == "to") continue;
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') break;
    numbers.push_back(x);
  }
  return numbers;
}

::testing::AssertionResult Near(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= relative * std::max(1.0, std::fabs(expected)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// Values shown with 9 significant digits against R; limits at a level read as a float,
// and values shown with 3 decimals, more loosely.
constexpr double kShown = 1e-8;
constexpr double kLimits = 1e-6;
constexpr double kThreeDecimals = 5e-4;

const Report kReports[] = {
    {"Runs",
     "Coin \xB9 random",
     // Coin: 13 H, 11 T in 15 runs; exact P(R <= 15) = 0.85980616502894058 and P(R >= 15)
     // = 0.25124512047381881 by the runs distribution (2 choose(12, k-1) choose(10, k-1) /
     // choose(24, 13) for 2k runs, the odd counts likewise); two-sided twice the smaller
     {{"n", {24}, 0, ""},
      {"Runs", {15}, 0, ""},
      {"2-tailed p", {0.50249024094763761}, kShown, "(exact)"},
      {"H", {13}, 0, ""},
      {"T", {11}, 0, ""}}},
    {"Sign",
     "Score - Before \xB9 Score - After",
     // d <- before - after: 9 positive, 3 negative; binom.test(9, 12)$p.value; median(d);
     // sort(d)[c(3, 10)] at the achieved level 1 - 2 * pbinom(2, 12, 0.5) = 0.961
     {{"Difference between medians", {6.5}, kThreeDecimals, ""},
      {"96.1% CI", {-1, 10}, kThreeDecimals, "(exact)"},
      {"Sign test", {9}, 0, ""},
      {"2-tailed p", {0.14599609375000008}, kShown, "(exact)"}}},
    {"Wilcoxon",
     "Score - Before \xB9 Score - After",
     // wilcox.test(before, after, paired = TRUE, exact = TRUE, conf.int = TRUE): V 70,
     // p 0.012207031250000009, (pseudo)median 5.5, interval 1.5 to 9 (achieved 95.8%)
     {{"n", {12}, 0, ""},
      {"Difference between medians", {5.5}, kThreeDecimals, ""},
      {"95.8% CI", {1.5, 9}, kThreeDecimals, "(exact)"},
      {"Wilcoxon's W", {70}, 0, ""},
      {"2-tailed p", {0.012207031250000009}, kShown, "(exact)"}}},
    {"Friedman",
     "A, B, C",
     // friedman.test(m), m the 8 x 3 scores: 4.32258064516129, p 0.11517641039325574
     {{"n", {8}, 0, ""},
      {"Fr", {4.32258064516129}, kShown, ""},
      {"p", {0.11517641039325574}, kShown, "(chisqr approximation, corrected for"},
      {"A", {8, 11.5, 1.4375}, kShown, ""},
      {"C", {8, 17, 2.125}, kShown, ""}}},
    {"Binomial",
     "Coin: H \xB9 0.5",
     // binom.test(13, 24, 0.5): p 0.83881974220276, conf.int 0.32820807569517801 0.74446979800525370
     {{"n", {24}, 0, ""},
      {"Observed proportion", {13.0 / 24}, kShown, ""},
      {"95% CI", {0.32820807569517801, 0.7444697980052537}, kLimits, "(exact)"},
      {"2-tailed p", {0.83881974220276}, kShown, "(exact)"}}},
    {"Fisher",
     "Treatment by Outcome: Drug \xB9 Placebo",
     // A 9, B 3, C 4, D 8: fisher.test(matrix(c(9, 4, 3, 8), 2))$p.value = 0.0995327192661962;
     // prop.test(c(9, 3), c(13, 11), correct = FALSE)$conf.int; 9/13 - 3/11
     {{"n", {24}, 0, ""},
      {"Difference between proportions", {9.0 / 13 - 3.0 / 11}, kShown, ""},
      {"95% CI", {0.05596861056453345, 0.78319222859630577}, kLimits, "(normal approximation)"},
      {"2-tailed p", {0.0995327192661962}, kShown, "(exact, double 1-tailed p)"}}},
    {"McNemar",
     "Before by After: No to Yes \xB9 Yes to N",
     // Rows and columns No, Yes: B 9, C 2, N 24. binom.test(2, 11)$p.value 0.065429687500000042;
     // (C - B)/N; L, U of binom.test(2, 11)$conf.int give (2L - 1)(B + C)/N, (2U - 1)(B + C)/N
     {{"n", {24}, 0, ""},
      {"Difference between proportions", {-7.0 / 24}, kShown, ""},
      {"95% CI", {-0.43740473489170362, 0.01627619799682491}, kLimits, "(exact)"},
      {"2-tailed p", {0.065429687500000042}, kShown, "(exact)"}}},
    {"ChiSquare",
     "Treatment by Response",
     // chisq.test(matrix(c(2, 6, 4, 4, 6, 2), 2)): X-squared 4, p 0.1353352832366127
     {{"n", {24}, 0, ""}, {"X\xB2", {4}, kShown, ""}, {"p", {0.1353352832366127}, kShown, ""}}},
    {"CochranQ",
     "T1, T2, T3",
     // X the 10 x 3 passes (Yes 1): k (k - 1) sum((Tj - mean(Tj))^2) / (k sum(L) - sum(L^2))
     // = 5.4285714285714288, pchisq(Q, 2, lower.tail = FALSE) = 0.066252259152261669
     {{"n", {10}, 0, ""},
      {"Cochran's Q", {5.4285714285714288}, kShown, ""},
      {"p", {0.066252259152261669}, kShown, "(chisqr approximation)"},
      {"T1", {10, 2, 8}, 0, ""},
      {"T3", {10, 7, 3}, 0, ""}}},
    {"Normality",
     "Weight",
     // shapiro.test(w): W 0.96788026961942841, p 0.82551627881835787; mean(w), sd(w)
     {{"n", {15}, 0, ""},
      {"Mean", {61.426666666666669}, kShown, ""},
      {"SD", {2.484082660997148}, kShown, ""},
      {"Shapiro-Wilk T", {0.96788026961942841}, kShown, ""},
      {"p", {0.82551627881835787}, kShown, ""}}},
    {"ZTest",
     "Weight \xB9 60",
     // z <- (mean(w) - 60)/(2.5/sqrt(15)) = 2.2101824962357037, 2 * pnorm(-abs(z)) =
     // 0.027092499265218103; mean(w) - 60 + c(-1, 1) * qnorm(0.975) * 2.5/sqrt(15)
     {{"Difference between means", {1.4266666666666694}, kThreeDecimals, ""},
      {"95% CI", {0.16151535478500967, 2.6918179785483289}, kThreeDecimals, ""},
      {"Z", {2.2101824962357037}, kShown, ""},
      {"2-tailed p", {0.027092499265218103}, kShown, ""}}},
    {"TTest1",
     "Weight \xB9 60",
     // t.test(w, mu = 60): t 2.2243447560522234, df 14, p 0.043085610270727763,
     // conf.int - 60 = 0.051027541285108668 2.80230579204823016
     {{"95% CI", {0.051027541285108668, 2.8023057920482302}, kThreeDecimals, ""},
      {"t", {2.2243447560522234}, kShown, ""},
      {"DF", {14}, 0, ""},
      {"2-tailed p", {0.043085610270727763}, kShown, ""}}},
    {"TTestIndependent",
     "Length by Site - North, South",
     // t.test(north, south, var.equal = TRUE): t 3.1053851590872443, df 13, p
     // 0.0083596619901707934, conf.int 0.65971229666546471 3.67600198904882092
     {{"n", {15}, 0, ""},
      {"95% CI", {0.65971229666546471, 3.6760019890488209}, kThreeDecimals, ""},
      {"t", {3.1053851590872443}, kShown, ""},
      {"DF", {13}, 0, ""},
      {"2-tailed p", {0.0083596619901707934}, kShown, ""},
      {"North", {8, 14.025, 1.450}, kThreeDecimals, ""}}},
    {"TTestPaired",
     "Score - Before \xB9 Score - After",
     // t.test(before, after, paired = TRUE): t 3.2693385137505135, df 11, p
     // 0.0074739563145549762, conf.int 1.6883616172981211 8.6449717160352115
     {{"95% CI", {1.6883616172981211, 8.6449717160352115}, kThreeDecimals, ""},
      {"t", {3.2693385137505135}, kShown, ""},
      {"DF", {11}, 0, ""},
      {"2-tailed p", {0.0074739563145549762}, kShown, ""},
      {"Difference", {12, 5.167}, kThreeDecimals, ""}}},
    {"FTest",
     "Length by Site - North, South",
     // var.test(north, south): F 1.4112851662404082, df 7 and 6, p 0.69061131891628436,
     // conf.int 0.2477907966973884 7.2237994724373795
     {{"F", {1.4112851662404082}, kShown, ""},
      {"DF", {7, 6}, 0, ""},
      {"2-tailed p", {0.69061131891628436}, kShown, ""},
      {"95% CI", {0.2477907966973884, 7.2237994724373795}, kLimits, ""}}},
    // The road's own report, on the example of two independent groups.
    {"MannWhitney",
     "Score by Group - Control, Treated",
     // wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 6.8), conf.int = TRUE):
     // difference in location 3.85, conf.int -0.6 7.3 (achieved 1 - 2 * pwilcox(3, 6, 5) = 97.0%),
     // p 0.051948051948051951
     {{"Difference between medians", {3.85}, kThreeDecimals, ""},
      {"97.0% CI", {-0.6, 7.3}, kThreeDecimals, "(exact)"},
      {"2-tailed p", {0.051948051948051951}, kShown, "(exact)"}}},
    // The rank tests of several groups, on the example of three teaching methods (its
    // dataset set up already): the groups ticked in the parameters dialog's list.
    {"KruskalWallis",
     "Score by Method - Phonics, Whole word,",  // a printed cell shows 40 characters
     // kruskal.test(list(phonics, whole, mixed)): 11.836687499999995, p 0.0026896512247533699;
     // rank sums tapply(rank(score), method, sum)
     {{"n", {23}, 0, ""},
      {"KW", {11.836687499999995}, kShown, ""},
      {"p", {0.0026896512247533699}, kShown, "(chisqr approximation, corrected for"},
      {"Phonics", {8, 97.5, 12.1875}, kShown, ""},
      {"Mixed", {8, 140, 17.5}, kShown, ""}},
     false},
    {"Median",
     "Score by Method - Phonics, Whole word,",
     // median(score) 63; t <- the 2 x 3 table of counts at or below and above it;
     // chisq.test(t)$p.value 0.0075402495552252691; per group median(g)
     {{"n", {23}, 0, ""},
      {"p", {0.0075402495552252691}, kShown, ""},
      {"Median", {63}, 0, ""},
      {"Phonics", {8, 6, 2, 63}, kThreeDecimals, ""},
      {"Whole word", {7, 7, 0, 54}, kThreeDecimals, ""},
      {"Mixed", {8, 2, 6, 68.5}, kThreeDecimals, ""}},
     false},
};

// gtest names a case by its name, not by its bytes.
void PrintTo(const Report& report, std::ostream* out) { *out << report.name; }

class StatsReport : public ::testing::TestWithParam<Report> {};

TEST_P(StatsReport, IsMadeThroughTheMenuWithRValues) {
  const Report& report = GetParam();
  const scenario::ReportCommand& command = scenario::ReportCommandNamed(report.name);
  const scenario::SimexcelRun run = scenario::RunSimexcelScript(scenario::ReportScript(command) + "print active\n");
  // Every dialog and message box came as scripted, and the only message was message 34
  // where the dataset was new.
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("message box"), run.output.rfind("message box")) << run.output;
  EXPECT_EQ(run.output.find("New dataset found.") != std::string::npos, report.newDataset) << run.output;
  const auto rows = Rows(run.output, command.sheet);
  ASSERT_FALSE(rows.empty()) << "no report sheet " << command.sheet << "\n" << run.output;
  auto find = [&rows](const std::string& label) -> const std::pair<std::string, std::string>* {
    // The last row of that label: the title row above repeats the test's name.
    const std::pair<std::string, std::string>* found = nullptr;
    for (const auto& row : rows)
      if (row.first == label) found = &row;
    return found;
  };
  const auto* variables = find("Variables");
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(variables->second, report.variables);
  for (const Shown& shown : report.shown) {
    SCOPED_TRACE(shown.label);
    const auto* row = find(shown.label);
    ASSERT_NE(row, nullptr) << run.output;
    const std::vector<double> numbers = NumbersOf(row->second);
    ASSERT_GE(numbers.size(), shown.numbers.size()) << row->second;
    for (size_t i = 0; i < shown.numbers.size(); ++i)
      EXPECT_TRUE(Near(numbers[i], shown.numbers[i], shown.tolerance)) << row->second;
    EXPECT_NE(row->second.find(shown.note), std::string::npos) << row->second;
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, StatsReport, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<Report>& info) { return std::string(info.param.name); });

}  // namespace
