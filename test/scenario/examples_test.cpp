// Every example of system/Examples that belongs to one of the 29 tests makes that test's
// report as a new user makes it: simexcel opens the example, a cell of its data is
// selected, the test is chosen from the Quorvex menu (the normality test, which has no
// item, by its command) and its parameters dialog answered. The examples ship set up
// (their dataset and variable records), so no message asks for a set-up first; only
// 2indep.xls, the user's road to setting up a dataset, is new on purpose.
#include <gtest/gtest.h>

#include <string>

#include "scenario_support.h"

namespace {

using scenario::QuorvexMenu;

struct ExampleReport {
  const char* name;
  const char* example;
  const char* cell;
  std::string steps;      // the answers queued, then the command
  const char* sheet;      // the report sheet
  int32_t command;        // the test's command, as its report's test record keeps it
  const char* variables;  // the start of the report's Variables line as printed
};

// The dataset of 2indep.xls is set up first: message 34 and the dataset dialog.
const std::string kSetUp = "answer ok\ndialog ok\n";
// Both members of a repeated-measures variable (the list shows the variable, then them).
const std::string kPair5011 = "dialog choose 5011 3\ndialog choose 5012 4\n";
const std::string kPair5009 = "dialog choose 5009 3\ndialog choose 5010 4\n";
const std::string kAllGroups = "dialog type 5022 \" \"\n";

const ExampleReport kExamples[] = {
    {"ContinuousSummary", "contdesc.xls", "C5",
     "dialog choose 5008 3\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."), "Descriptives 1",
     1008, "Weight"},
    {"CategoricalSummary", "catdesc.xls", "C5",
     "dialog choose 5008 2\ndialog ok\n" + QuorvexMenu("&Descriptive", "Summary (cate&gorical)..."), "Descriptives 1",
     1009, "Travel"},
    {"Comparative", "compdesc.xls", "A5",
     "dialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Comparative..."), "Descriptives 1", 1013,
     "Low fat, Mediterranean, Usual"},
    {"Normality", "contdesc.xls", "C5", "dialog choose 5008 2\ndialog ok\nrun QUORVEX.COMMAND(1011)\n", "Normality 1",
     1011, "Height"},
    {"ZTest", "contdesc.xls", "C5",
     "dialog choose 5008 2\ndialog type 5104 170\ndialog type 5105 10\ndialog ok\n" +
         QuorvexMenu("&Parametric", "One Sample &z-test..."),
     "Z-test 1", 1024, "Height \xB9 170"},
    {"OneSampleT", "contdesc.xls", "C5",
     "dialog choose 5008 2\ndialog type 5104 170\ndialog ok\n" + QuorvexMenu("&Parametric", "One Sample &t-test..."),
     "t-test 1", 1025, "Height \xB9 170"},
    {"PairedT", "2paired.xls", "B5",
     kPair5011 + "dialog ok\n" + QuorvexMenu("&Parametric", "&Paired Samples t-test..."), "t-test 1", 1027,
     "Pressure - Before \xB9 Pressure - After"},
    {"IndependentT", "2indep.xls", "B5",
     kSetUp + "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
         QuorvexMenu("&Parametric", "&Independent Samples t-test..."),
     "t-test 1", 1026, "Score by Group - Control, Treated"},
    {"FTest", "2indep.xls", "B5",
     kSetUp + "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" + QuorvexMenu("&Parametric", "&F-Test..."),
     "F test 1", 1028, "Score by Group - Control, Treated"},
    {"OneWayAnova", "ANOVA1w.xls", "A5", kAllGroups + "dialog ok\n" + QuorvexMenu("&ANOVA", "&1-way..."),
     "1-way ANOVA 1", 1029, "Score by Method - Phonics, Whole word,"},
    {"TwoWayAnova", "ANOVA2w.xls", "B5", "dialog ok\n" + QuorvexMenu("&ANOVA", "&2-way..."), "2-way ANOVA 1", 1031,
     "Yield by Variety, Watering"},
    {"RepeatedAnova", "ANOVA1wr.xls", "B5",
     "dialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("&ANOVA", "1-way &repeated measures..."), "Repeated ANOVA 1",
     1030, "Dose - 0 mg, 100 mg, 200 mg"},
    {"Runs", "runs.xls", "C5", "dialog choose 5008 1\ndialog ok\n" + QuorvexMenu("&Non-parametric", "&Runs..."),
     "Runs 1", 1040, "Fill \xB9 random"},
    {"Sign", "sign.xls", "B5", kPair5011 + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Sign..."), "Sign 1", 1041,
     "Pain score - Before \xB9 Pain score - Af"},
    {"Wilcoxon", "2paired.xls", "B5", kPair5011 + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Wilcoxon..."),
     "Wilcoxon 1", 1042, "Pressure - Before \xB9 Pressure - After"},
    {"Friedman", "ANOVA1wr.xls", "B5",
     "dialog press 5015 Home Down\ndialog type 5015 \" \"\ndialog ok\n" +
         QuorvexMenu("&Non-parametric", "&Friedman..."),
     "Friedman 1", 1046, "0 mg, 100 mg, 200 mg"},
    {"Median", "ANOVA1w.xls", "A5", kAllGroups + "dialog ok\n" + QuorvexMenu("&Non-parametric", "M&edian..."),
     "Median 1", 1044, "Score by Method - Phonics, Whole word,"},
    {"MannWhitney", "2indep.xls", "B5",
     kSetUp + "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
         QuorvexMenu("&Non-parametric", "&Mann Whitney..."),
     "Mann-Whitney 1", 1043, "Score by Group - Control, Treated"},
    {"KruskalWallis", "ANOVA1w.xls", "A5",
     kAllGroups + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Kruskal Wallis..."), "Kruskal-Wallis 1", 1045,
     "Score by Method - Phonics, Whole word,"},
    {"Binomial", "binomial.xls", "B5",
     "dialog choose 5008 1\ndialog type 5107 0.5\ndialog ok\n" + QuorvexMenu("Rates &+ Proportions", "&Binomial..."),
     "Binomial 1", 1056, "Germinated: No \xB9 0.5"},
    {"McNemar", "mcnemar.xls", "B5",
     "dialog choose 5013 2\ndialog choose 5014 1\ndialog ok\n" + QuorvexMenu("Rates &+ Proportions", "&McNemar..."),
     "McNemar 1", 1058, "After by Before: For to Against"},
    {"CochranQ", "cochranq.xls", "B5",
     "dialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("Rates &+ Proportions", "&Cochran..."), "Cochran Q 1", 1060,
     "A, B, C"},
    {"Fisher", "fisher.xls", "B5",
     "dialog choose 5013 2\ndialog choose 5014 1\ndialog ok\n" +
         QuorvexMenu("Rates &+ Proportions", "&Fisher Exact..."),
     "Fisher 1", 1057, "Relapse by Treatment: Yes \xB9 No"},
    {"ChiSquare", "chisq.xls", "B5",
     "dialog choose 5013 2\ndialog choose 5014 1\ndialog ok\n" +
         QuorvexMenu("Rates &+ Proportions", "Chi-&Square..."),
     "Chi-square 1", 1059, "Blood group by Region"},
    {"Pearson", "2paired.xls", "B5", kPair5009 + "dialog ok\n" + QuorvexMenu("&Correlation", "&Pearson..."),
     "Pearson 1", 1072, "Pressure - Before \xB9 Pressure - After"},
    {"Spearman", "nonpcorr.xls", "B4",
     "dialog choose 5009 2\ndialog choose 5010 2\ndialog ok\n" + QuorvexMenu("&Correlation", "&Spearman..."),
     "Spearman 1", 1073, "Judge 1 \xB9 Judge 2"},
    {"Kendall", "nonpcorr.xls", "B4",
     "dialog choose 5009 2\ndialog choose 5010 2\ndialog ok\n" + QuorvexMenu("&Correlation", "&Kendall..."),
     "Kendall 1", 1074, "Judge 1 \xB9 Judge 2"},
    {"Linear", "lreg.xls", "A5",
     "dialog press 5026 Home\ndialog type 5026 \" \"\ndialog choose 5027 2\ndialog ok\n" +
         QuorvexMenu("&Regression", "&Linear..."),
     "Linear regression 1", 1088, "Weight v Height"},
    {"Polynomial", "polyreg.xls", "A5",
     "dialog choose 5026 1\ndialog choose 5027 2\ndialog type 5110 2\ndialog ok\n" +
         QuorvexMenu("&Regression", "&Polynomial..."),
     "Polynomial regression 1", 1089, "Dose v Growth"},
};

// gtest names a case by its name, not by its bytes.
void PrintTo(const ExampleReport& report, std::ostream* out) { *out << report.name; }

// A printed line with its no-break spaces dropped and its runs of blanks made one.
std::string Collapsed(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\xA0' || (c == ' ' && (out.empty() || out.back() == ' '))) continue;
    out += c;
  }
  return out;
}

class ExampleReports : public ::testing::TestWithParam<ExampleReport> {};

TEST_P(ExampleReports, TheExampleMakesItsTestsReportFromTheMenu) {
  const ExampleReport& c = GetParam();
  const scenario::SimexcelRun run = scenario::RunSimexcelScript(scenario::OpenExample(c.example, c.cell) + c.steps +
                                                                "print active\n");
  EXPECT_EQ(run.status, 0) << run.output;
  // No message: neither a refusal nor a set-up asked for, but on the one new example.
  const bool isNew = std::string(c.example) == "2indep.xls";
  EXPECT_EQ(run.output.find("message box") != std::string::npos, isNew) << run.output;
  const size_t sheet = run.output.find(std::string("sheet [Book2]") + c.sheet + "\n");
  ASSERT_NE(sheet, std::string::npos) << run.output;
  const std::string report = run.output.substr(sheet);
  EXPECT_NE(report.find("name __sm_TV_0 ={1;" + std::to_string(c.command) + ";"), std::string::npos) << report;
  const size_t variables = report.find(" Variables ");
  ASSERT_NE(variables, std::string::npos) << report;
  const std::string line = Collapsed(report.substr(variables, report.find('\n', variables) - variables));
  EXPECT_EQ(line.rfind(std::string("Variables ") + c.variables, 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleReports, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<ExampleReport>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
