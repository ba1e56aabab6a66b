// The 29 statistical tests as the user makes each report in simexcel: a workbook opened,
// a cell of its data selected, the new dataset set up where it is new, the test chosen
// from the Quorvex menu (normality, which has no item, by its command) and its dialogs
// answered. The scenario tests check the reports these scripts make; bench/reports_bench
// times them on larger copies of the same workbooks. Plain C++ (no test framework), so
// that both can use it.
#pragma once

#include <string>
#include <vector>

namespace scenario {

// The script line that chooses a command of a submenu of the Quorvex menu.
inline std::string QuorvexMenu(const std::string& submenu, const std::string& command) {
  return "menu \"&Quorvex\" \"" + submenu + "\" \"" + command + "\"\n";
}

// The new dataset's message 34 answered, its dialog taken as detected (a list, or the
// independent groups of a "by" header).
inline const std::string kNewDataset = "answer ok\ndialog ok\n";
// The same with repeat measures ticked: the columns under a common label are one group.
inline const std::string kNewRepeated = "answer ok\ndialog tick 1114\ndialog ok\n";

// The column of the cell made nominal in the variable dialog (Data > Variable...); the
// first time also sets the new dataset up.
inline std::string Nominal(const std::string& cell, bool first) {
  return "select Data!" + cell + "\n" + (first ? kNewDataset : "") +
         "dialog tick 1104\ndialog ok\nmenu \"&Data\" \"&Variable...\"\n";
}

// The one-way ANOVA on its example's three groups, ticked in the parameters dialog, with
// the contrasts' answers given.
inline std::string OneWayAnovaSteps(const std::string& contrasts) {
  return "dialog press 5022 Home\ndialog type 5022 \" \"\n" + contrasts + "dialog ok\n" +
         QuorvexMenu("&ANOVA", "&1-way...");
}

// A correlation of the variables in the given rows of the parameters dialog's X and Y
// lists (by default the example's first two variables).
inline std::string CorrelationSteps(const std::string& command,
                                    const std::string& rows = "dialog choose 5009 2\ndialog choose 5010 2\n") {
  return rows + "dialog ok\n" + QuorvexMenu("&Correlation", command);
}

struct ReportCommand {
  const char* name;
  std::string workbook;  // from the source tree's root
  std::string cell;      // the cell of sheet Data selected first
  std::string steps;     // what the user does then
  const char* sheet;     // the report sheet filed in "Unfiled reports"
};

// The script that opens the workbook at `path` (a copy of the command's, or the
// command's own) and makes the report.
inline std::string ReportScript(const ReportCommand& command, const std::string& path) {
  return "open \"" + path + "\"\nselect Data!" + command.cell + "\n" + command.steps;
}

inline const std::vector<ReportCommand>& ReportCommands() {
  const std::string stats = "test/data/excel/stats/";
  const std::string examples = "system/Examples/";
  static const std::vector<ReportCommand> commands = {
      {"Runs", stats + "categories.xls", "B5",
       Nominal("B5", true) + "dialog choose 5008 1\ndialog ok\n" + QuorvexMenu("&Non-parametric", "&Runs..."),
       "Runs 1"},
      {"Sign", stats + "paired.xls", "B5",
       kNewRepeated + "dialog choose 5011 2\ndialog choose 5012 3\ndialog ok\n" +
           QuorvexMenu("&Non-parametric", "&Sign..."),
       "Sign 1"},
      {"Wilcoxon", stats + "paired.xls", "B5",
       kNewRepeated + "dialog choose 5011 2\ndialog choose 5012 3\ndialog ok\n" +
           QuorvexMenu("&Non-parametric", "&Wilcoxon..."),
       "Wilcoxon 1"},
      {"Friedman", stats + "friedman.xls", "B5",
       kNewRepeated + "dialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("&Non-parametric", "&Friedman..."),
       "Friedman 1"},
      {"Binomial", stats + "categories.xls", "B5",
       Nominal("B5", true) + "dialog choose 5008 1\ndialog type 5107 0.5\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&Binomial..."),
       "Binomial 1"},
      {"Fisher", stats + "categories.xls", "B5",
       Nominal("C5", true) + Nominal("D5", false) + "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&Fisher Exact..."),
       "Fisher 1"},
      {"McNemar", stats + "categories.xls", "B5",
       Nominal("F5", true) + Nominal("G5", false) + "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&McNemar..."),
       "McNemar 1"},
      {"ChiSquare", stats + "categories.xls", "B5",
       Nominal("C5", true) + Nominal("E5", false) + "dialog choose 5013 2\ndialog choose 5014 2\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "Chi-&Square..."),
       "Chi-square 1"},
      {"CochranQ", stats + "cochran.xls", "B5",
       kNewRepeated + Nominal("B5", false) + "dialog type 5015 \" \"\ndialog ok\n" +
           QuorvexMenu("Rates &+ Proportions", "&Cochran..."),
       "Cochran Q 1"},
      {"Normality", stats + "onesample.xls", "B5", kNewDataset + "dialog ok\nrun QUORVEX.COMMAND(1011)\n",
       "Normality 1"},
      {"ZTest", stats + "onesample.xls", "B5",
       kNewDataset + "dialog type 5104 60\ndialog type 5105 2.5\ndialog ok\n" +
           QuorvexMenu("&Parametric", "One Sample &z-test..."),
       "Z-test 1"},
      {"TTest1", stats + "onesample.xls", "B5",
       kNewDataset + "dialog type 5104 60\ndialog ok\n" + QuorvexMenu("&Parametric", "One Sample &t-test..."),
       "t-test 1"},
      {"TTestIndependent", stats + "indep.xls", "B5",
       kNewDataset + "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
           QuorvexMenu("&Parametric", "&Independent Samples t-test..."),
       "t-test 1"},
      {"TTestPaired", stats + "paired.xls", "B5",
       kNewRepeated + "dialog choose 5011 2\ndialog choose 5012 3\ndialog ok\n" +
           QuorvexMenu("&Parametric", "&Paired Samples t-test..."),
       "t-test 1"},
      {"FTest", stats + "indep.xls", "B5",
       kNewDataset + "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
           QuorvexMenu("&Parametric", "&F-Test..."),
       "F test 1"},
      {"MannWhitney", examples + "2indep.xls", "B5",
       kNewDataset + "dialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n" +
           QuorvexMenu("&Non-parametric", "&Mann Whitney..."),
       "Mann-Whitney 1"},
      // The rank tests of several groups on the example of three teaching methods (its
      // dataset set up already): the groups ticked in the parameters dialog's list.
      {"KruskalWallis", examples + "ANOVA1w.xls", "B5",
       "dialog type 5022 \" \"\ndialog ok\n" + QuorvexMenu("&Non-parametric", "&Kruskal Wallis..."),
       "Kruskal-Wallis 1"},
      {"Median", examples + "ANOVA1w.xls", "B5",
       "dialog type 5022 \" \"\ndialog ok\n" + QuorvexMenu("&Non-parametric", "M&edian..."), "Median 1"},
      // All pairwise contrasts with the offered Tukey.
      {"OneWayANOVA", examples + "ANOVA1w.xls", "A5", OneWayAnovaSteps("dialog choose 5041 2\n"), "1-way ANOVA 1"},
      {"RepeatedMeasuresANOVA", examples + "ANOVA1wr.xls", "B5",
       "dialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("&ANOVA", "1-way &repeated measures..."),
       "Repeated ANOVA 1"},
      {"TwoWayANOVA", examples + "ANOVA2w.xls", "B5",
       "dialog tick 5040\ndialog ok\n" + QuorvexMenu("&ANOVA", "&2-way..."), "2-way ANOVA 1"},
      // 2paired.xls lists its repeated-measures variable before its two members.
      {"Pearson", examples + "2paired.xls", "B5",
       CorrelationSteps("&Pearson...", "dialog choose 5009 3\ndialog choose 5010 4\n"), "Pearson 1"},
      {"Spearman", examples + "nonpcorr.xls", "B4", CorrelationSteps("&Spearman..."), "Spearman 1"},
      {"Kendall", examples + "nonpcorr.xls", "B4", CorrelationSteps("&Kendall..."), "Kendall 1"},
      // Weight with the 90% percentile plot and the Shapiro-Wilk test.
      {"ContinuousDescriptives", examples + "contdesc.xls", "C5",
       "dialog choose 5008 3\ndialog choose 5109 3\ndialog ok\n" +
           QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
       "Descriptives 1"},
      {"CategoricalDescriptives", examples + "catdesc.xls", "C5",
       "dialog choose 5008 2\ndialog ok\n" + QuorvexMenu("&Descriptive", "Summary (cate&gorical)..."),
       "Descriptives 1"},
      {"ComparativeDescriptives", examples + "compdesc.xls", "A5",
       "dialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Comparative..."), "Descriptives 1"},
      {"LinearRegression", examples + "lreg.xls", "A5",
       "dialog press 5026 Home\ndialog type 5026 \" \"\ndialog choose 5027 2\ndialog ok\n" +
           QuorvexMenu("&Regression", "&Linear..."),
       "Linear regression 1"},
      {"PolynomialRegression", examples + "polyreg.xls", "A5",
       "dialog choose 5026 1\ndialog choose 5027 2\ndialog type 5110 2\ndialog ok\n" +
           QuorvexMenu("&Regression", "&Polynomial..."),
       "Polynomial regression 1"},
  };
  return commands;
}

// The command of that name; a command that names no workbook when there is none.
inline const ReportCommand& ReportCommandNamed(const std::string& name) {
  static const ReportCommand none{"", "", "", "", ""};
  for (const ReportCommand& command : ReportCommands())
    if (name == command.name) return command;
  return none;
}

}  // namespace scenario
