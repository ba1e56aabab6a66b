// Reports on data typed as users type them, read as the user reads them (each cell's text in
// its number format): on dates, a difference, a contrast or an interval of one reads as a
// plain number, never as a date (a negative difference of days would read as a date after
// 1900, so an interval of -3 to 8 days read as 3 to 8); on percentages and on data of a
// small unit, a figure that is not zero never reads as 0.000; a figure summed from the values
// (a sum, a mean, a difference of means, a contrast) within the rounding of its data's values
// reads as zero, and the statistics are formed from it as computed; a spread or a value of the
// data never so reads, however small against the values.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::QuorvexMenu;

// A workbook of one sheet "Data" with the rows from B2; every number gets the format.
std::string Workbook(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                     const std::string& format) {
  std::string grid = "grid B2\n", cells;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      grid += (c > 0 ? "\t" : "") + rows[r][c];
      const bool number = !rows[r][c].empty() && rows[r][c].find_first_not_of("0123456789.-E+") == std::string::npos;
      if (number)
        cells += "cell " + std::string(1, static_cast<char>('B' + c)) + std::to_string(r + 2) + " format=\"" +
                 format + "\"\n";
    }
    grid += "\n";
  }
  return "workbook \"" + name + "\"\nsheet \"Data\"\n" + grid + "end\n" + cells;
}

// The dates: two visits of six patients (R: a, b), every cell dd/mm/yyyy.
const std::string kPairedDates = Workbook("dates.xls",
                                          {{"Visit", "Visit"},
                                           {"First", "Second"},
                                           {"40072", "40070"},
                                           {"40068", "40071"},
                                           {"40080", "40073"},
                                           {"40075", "40069"},
                                           {"40064", "40065"},
                                           {"40070", "40062"}},
                                          "dd/mm/yyyy");
// Two clock times of four days (R: a, b), in h:mm.
const std::string kPairedTimes = Workbook("times.xls",
                                          {{"Start", "Start"},
                                           {"Monday", "Tuesday"},
                                           {"0.375", "0.395833333333333"},
                                           {"0.4375", "0.416666666666667"},
                                           {"0.34375", "0.385416666666667"},
                                           {"0.458333333333333", "0.447916666666667"}},
                                          "h:mm");
// Dates of two clinics (R: north, south).
const std::string kClinicDates = Workbook("clinics.xls",
                                          {{"Visit by Clinic", ""},
                                           {"North", "South"},
                                           {"40061", "40068"},
                                           {"40065", "40072"},
                                           {"40070", "40064"},
                                           {"40058", "40075"},
                                           {"40066", "40071"},
                                           {"", "40069"}},
                                          "dd/mm/yyyy");
// One column of dates (R: x).
const std::string kVisitDates = Workbook(
    "visits.xls", {{"Visit"}, {"40061"}, {"40065"}, {"40070"}, {"40058"}, {"40066"}, {"40068"}}, "dd/mm/yyyy");
// The rates in 0.0% (R: r), and three plants' rates (R: y by g).
const std::string kRates = Workbook(
    "rates.xls", {{"Rate"}, {"0.051"}, {"0.053"}, {"0.049"}, {"0.056"}, {"0.052"}, {"0.05"}}, "0.0%");
const std::string kPlantRates = Workbook("plants.xls",
                                         {{"Rate by Plant", "", ""},
                                          {"A", "B", "C"},
                                          {"0.051", "0.056", "0.05"},
                                          {"0.053", "0.058", "0.052"},
                                          {"0.049", "0.055", "0.054"},
                                          {"0.052", "0.059", "0.051"}},
                                         "0.0%");
// Sizes in a unit of 1e-9 (R: s) and of 1e-300 (R: u), in General.
const std::string kSmallSizes = Workbook(
    "sizes.xls", {{"Size"}, {"2E-09"}, {"2.5E-09"}, {"3E-09"}, {"2.2E-09"}, {"2.8E-09"}, {"3.1E-09"}}, "General");
const std::string kTinySizes = Workbook(
    "tiny.xls", {{"Size"}, {"2.5E-300"}, {"3.5E-300"}, {"1.5E-300"}, {"2E-300"}, {"3E-300"}}, "General");

// Sales in thousands, #,##0, (R: s).
const std::string kSales = Workbook(
    "sales.xls", {{"Sales"}, {"1200000"}, {"1250000"}, {"1180000"}, {"1230000"}, {"1210000"}}, "#,##0,");
// Two groups of decimals whose means are both 15.7 (R: a, b), and decimals summing to zero
// (R: d), in General.
const std::string kEqualMeans = Workbook("means.xls",
                                         {{"Length by Batch", ""},
                                          {"First", "Second"},
                                          {"12.1", "12.9"},
                                          {"12.2", "19.6"},
                                          {"19.8", "14.6"},
                                          {"18.7", ""}},
                                         "General");
const std::string kZeroSum = Workbook("zerosum.xls", {{"Change"}, {"0.1"}, {"0.2"}, {"-0.3"}, {"0.4"}, {"-0.4"}},
                                      "General");
// Exact integers far apart (R: v), in General.
const std::string kFarIntegers = Workbook("integers.xls", {{"Count"}, {"1E+15"}, {"-1E+15"}, {"1"}, {"1"}},
                                          "General");
// Two groups of 1,024 integers near 1e14 whose means differ by 0.078125 (R: y + 1e14 by g),
// in General.
std::string Near1e14() {
  std::vector<std::vector<std::string>> rows = {{"Count by Group", ""}, {"G1", "G2"}};
  for (int k = 0; k < 1024; ++k)
    rows.push_back(
        {k < 512 ? "100000000000000" : "100000000000001", k < 592 ? "100000000000000" : "100000000000001"});
  return Workbook("near1e14.xls", rows, "General");
}
const std::string kNear1e14 = Near1e14();
// 4,096 readings of 9 GHz, every 16th 9000000000.0001 (R: x), in General.
std::string Readings() {
  std::vector<std::vector<std::string>> rows = {{"Frequency"}};
  for (int k = 0; k < 4096; ++k) rows.push_back({k % 16 == 0 ? "9000000000.0001" : "9000000000"});
  return Workbook("readings.xls", rows, "General");
}
const std::string kReadings = Readings();
// Four readings of 9 GHz, two of them two spacings of 9e9 above (R: c4), and three values
// around a tiny one (R: m), in General.
const std::string kCloseReadings = Workbook(
    "close.xls", {{"Frequency"}, {"9000000000"}, {"9000000000.000004"}, {"9000000000"}, {"9000000000.000004"}},
    "General");
const std::string kTinyMiddle = Workbook("middle.xls", {{"Level"}, {"-1E+10"}, {"1E-20"}, {"1E+10"}}, "General");

// The new dataset set up with repeated measures, the two visits chosen.
const std::string kPairSteps = "answer ok\ndialog tick 1114\ndialog ok\ndialog choose 5011 2\ndialog choose 5012 3\n";
const std::string kPairAgain = "dialog choose 5011 2\ndialog choose 5012 3\n";
const std::string kTwoGroups = "answer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\n";
const std::string kAllGroups = "answer ok\ndialog ok\ndialog press 5022 Home\ndialog type 5022 \" \"\n";

struct Shown {
  const char* label;  // the end of the row's label in column A
  int32_t column;     // from 0
  const char* text;   // what the cell reads
};
struct FormatCase {
  const char* what;
  const std::string* workbook;
  const char* file;
  std::string steps;  // after the data cell is selected
  std::vector<Shown> shown;
};

const FormatCase kCases[] = {
    // t.test(a, b, paired = TRUE): 3.1667, -1.5926 to 7.9259; sd(a - b) 4.5350, / sqrt(6)
    // 1.8514. The table's third row is the differences'.
    {"paired t on dates",
     &kPairedDates,
     "dates.xls",
     kPairSteps + "dialog ok\n" + QuorvexMenu("&Parametric", "&Paired Samples t-test..."),
     {{"Difference between means", 1, "3.167"},
      {"95% CI", 1, "-1.593"},
      {"95% CI", 2, "to 7.926"},
      {"Difference", 2, "3.167"},
      {"Difference", 3, "4.535"},
      {"Difference", 4, "1.8514"}}},
    // wilcox.test(a, b, paired = TRUE, conf.int = TRUE): estimate 3, -3 to 8 (the report's
    // exact level 96.9%).
    {"Wilcoxon on dates",
     &kPairedDates,
     "dates.xls",
     kPairSteps + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Wilcoxon..."),
     {{"Difference between medians", 1, "3.000"}, {"96.9% CI", 1, "-3.000"}, {"96.9% CI", 2, "to 8.000"}}},
    // median(a - b) 4; sort(a - b)[c(1, 6)] -3 and 8, the interval of 1 - 2 / 2^6 = 96.9%.
    {"sign on dates",
     &kPairedDates,
     "dates.xls",
     kPairSteps + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Sign..."),
     {{"Difference between medians", 1, "4.000"}, {"96.9% CI", 1, "-3.000"}, {"96.9% CI", 2, "to 8.000"}}},
    // Differences of times of day are plain numbers of days too (Excel shows no negative
    // time): t.test(a, b, paired = TRUE) -0.0078125, -0.0534572 to 0.0378322.
    {"paired t on times of day",
     &kPairedTimes,
     "times.xls",
     kPairSteps + "dialog ok\n" + QuorvexMenu("&Parametric", "&Paired Samples t-test..."),
     {{"Difference between means", 1, "-0.008"},
      {"95% CI", 1, "-0.053"},
      {"95% CI", 2, "to 0.038"},
      {"Difference", 2, "-0.008"}}},
    // t.test(north, south, var.equal = TRUE): -5.8333, -11.5515 to -0.1152.
    {"independent t on dates",
     &kClinicDates,
     "clinics.xls",
     kTwoGroups + "dialog ok\n" + QuorvexMenu("&Parametric", "&Independent Samples t-test..."),
     {{"Difference between means", 1, "-5.833"}, {"95% CI", 1, "-11.551"}, {"95% CI", 2, "to -0.115"}}},
    // wilcox.test(north, south, conf.int = TRUE): estimate -6, -13 to 1 (the report's exact
    // level 97.0%).
    {"Mann-Whitney on dates",
     &kClinicDates,
     "clinics.xls",
     kTwoGroups + "dialog ok\n" + QuorvexMenu("&Non-parametric", "&Mann Whitney..."),
     {{"Difference between medians", 1, "-6.000"}, {"97.0% CI", 1, "-13.000"}, {"97.0% CI", 2, "to 1.000"}}},
    // mean(north) - mean(south) -5.8333 -+ q se, se = sqrt(mse (1/5 + 1/6)), with q the
    // studentized-range table's 3.20 (a float) at k 2, df 9, over sqrt(2): -11.5530 to
    // -0.1137 (TukeyHSD(aov(y ~ g)), from qtukey's 3.1991, gives -11.5515 to -0.1152).
    {"1-way ANOVA contrasts on dates",
     &kClinicDates,
     "clinics.xls",
     kAllGroups + "dialog choose 5041 2\ndialog ok\n" + QuorvexMenu("&ANOVA", "&1-way..."),
     {{"North v South", 1, "-5.833"}, {"North v South", 2, "-11.553"}, {"North v South", 3, "to -0.114"}}},
    // t.test(x, mu = 40070): mean(x) - 40070 = -5.3333, conf.int - 40070 -10.0109 to -0.6558.
    {"one-sample t on dates",
     &kVisitDates,
     "visits.xls",
     "answer ok\ndialog ok\ndialog type 5104 40070\ndialog ok\n" +
         QuorvexMenu("&Parametric", "One Sample &t-test..."),
     {{"Difference between means", 1, "-5.333"}, {"95% CI", 1, "-10.011"}, {"95% CI", 2, "to -0.656"}}},
    // z with SD 4: -5.3333 -+ qnorm(0.975) 4 / sqrt(6): -8.5339 to -2.1327.
    {"one-sample z on dates",
     &kVisitDates,
     "visits.xls",
     "answer ok\ndialog ok\ndialog type 5104 40070\ndialog type 5105 4\ndialog ok\n" +
         QuorvexMenu("&Parametric", "One Sample &z-test..."),
     {{"95% CI", 1, "-8.534"}, {"95% CI", 2, "to -2.133"}}},
    // var(r) 6.1667e-06.
    {"summary of percentages",
     &kRates,
     "rates.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"Mean", 1, "5.18%"}, {"Variance", 1, "6.16667E-06"}}},
    // anova(lm(y ~ g)): SS 8.1167e-05 and 2.75e-05, MS 4.0583e-05 and 3.0556e-06, F 13.28.
    {"1-way ANOVA of percentages",
     &kPlantRates,
     "plants.xls",
     kAllGroups + "dialog ok\n" + QuorvexMenu("&ANOVA", "&1-way..."),
     {{"Plant", 1, "8.11667E-05"},
      {"Plant", 3, "4.05833E-05"},
      {"SS within", 1, "0.0000275"},
      {"MS within", 1, "3.05556E-06"}}},
    // t.test(s): mean 2.6e-09, sd 4.4272e-10, sd / sqrt(6) 1.8074e-10, 2.1354e-09 to
    // 3.0646e-09.
    {"one-sample t in a unit of 1e-9",
     &kSmallSizes,
     "sizes.xls",
     "answer ok\ndialog ok\ndialog type 5104 0\ndialog ok\n" + QuorvexMenu("&Parametric", "One Sample &t-test..."),
     {{"Difference between means", 1, "2.6E-09"},
      {"Size", 2, "2.6E-09"},
      {"Size", 3, "4.42719E-10"},
      {"Size", 4, "1.80739E-10"},
      {"95% CI", 1, "2.1354E-09"},
      {"95% CI", 2, "to 3.0646E-09"}}},
    // mean(u) 2.5e-300, median(u) 2.5e-300, max(u) - min(u) 2e-300; the median's interval
    // from the first to the last of the five values, 1 - 2 / 2^5 = 93.8%.
    {"summary in a unit of 1e-300",
     &kTinySizes,
     "tiny.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"Mean", 1, "2.5E-300"},
      {"Median", 1, "2.5E-300"},
      {"93.8% CI", 1, "1.5E-300"},
      {"93.8% CI", 2, "to 3.5E-300"},
      {"Range", 1, "2E-300"}}},
    // Data in thousands: skewness and kurtosis have no unit, so no thousands scaling
    // (G1 and G2 of s by their formulas: 0.1825233, -0.6811785); a difference of 0.3 from
    // t.test(s, mu = 1213999.7) is too small for #,##0.0, and reads in General.
    {"summary in thousands",
     &kSales,
     "sales.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"Skewness", 1, "0.18"}, {"Kurtosis", 1, "-0.68"}}},
    {"one-sample t in thousands",
     &kSales,
     "sales.xls",
     "answer ok\ndialog ok\ndialog type 5104 1213999.7\ndialog ok\n" +
         QuorvexMenu("&Parametric", "One Sample &t-test..."),
     {{"Difference between means", 1, "0.3"}}},
    // mean(a) - mean(b) is -1.776357e-15, the rounding of two means of 15.7; sum(d) is
    // 2.775558e-17 and sum(d) / 5 5.551115e-18, the rounding of 0.4: all read as zero in their
    // fixed formats (a sum in General in 0.00, the fixed format decimals are added to).
    {"independent t of equal decimal means",
     &kEqualMeans,
     "means.xls",
     kTwoGroups + "dialog ok\n" + QuorvexMenu("&Parametric", "&Independent Samples t-test..."),
     {{"Difference between means", 1, "0.000"}}},
    // TukeyHSD(aov(y ~ g)): the contrast of the two means of 15.7, the rounding of their
    // values, reads as zero too.
    {"1-way ANOVA contrast of equal decimal means",
     &kEqualMeans,
     "means.xls",
     kAllGroups + "dialog choose 5041 2\ndialog ok\n" + QuorvexMenu("&ANOVA", "&1-way..."),
     {{"First v Second", 1, "0.000"}}},
    {"summary of decimals summing to zero",
     &kZeroSum,
     "zerosum.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"Mean", 1, "0.000"}, {"Sum", 1, "0.00"}}},
    // mean(v) 0.5, sum(v) 2.
    {"summary of integers far apart",
     &kFarIntegers,
     "integers.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"Mean", 1, "0.500"}, {"Sum", 1, "2"}}},
    // TukeyHSD(aov(y ~ g)): G2-G1 -0.078125, -0.1212159 to -0.0350341 (the report's Tukey
    // critical from the studentized-range table).
    {"1-way ANOVA contrast of integers near 1e14",
     &kNear1e14,
     "near1e14.xls",
     kAllGroups + "dialog choose 5041 2\ndialog ok\n" + QuorvexMenu("&ANOVA", "&1-way..."),
     {{"G1 v G2", 1, "0.078"}, {"G1 v G2", 2, "0.035"}, {"G1 v G2", 3, "to 0.121"}}},
    // d <- mean(x) - 9e9; se <- 0.0001 / sqrt(4096); d / se; d + c(-1, 1) * qnorm(0.975) * se:
    // 5.7220458984375e-06, three spacings of 9e9, beyond what the rounding of the readings can
    // make (two epsilon of 9e9, 4.0e-06); z 3.662109375; 2.659602e-06 to 8.784490e-06, limits
    // near zero being the test's finding, not rounding. Each hidden by 0.000, each in General.
    // The table's SE, sd(x) / sqrt(4096) 3.752475e-07, is a spread, not rounding: in General.
    {"z of 4,096 readings of 9 GHz",
     &kReadings,
     "readings.xls",
     "answer ok\ndialog ok\ndialog type 5104 9000000000\ndialog type 5105 0.0001\ndialog ok\n" +
         QuorvexMenu("&Parametric", "One Sample &z-test..."),
     {{"Difference between means", 1, "5.72205E-06"},
      {"Z", 1, "3.662109375"},
      {"95% CI", 1, "2.6596E-06"},
      {"95% CI", 2, "to 8.78449E-06"},
      {"Frequency", 4, "3.75247E-07"}}},
    // A spread is no rounding of a mean, however small against the values: sd(c4)
    // 2.202416e-06, sd(c4) / 2 1.101208e-06, mean(abs(c4 - mean(c4))) 1.907349e-06,
    // IQR(c4) and diff(range(c4)) 3.814697e-06, each below two epsilon of 9e9 (4.0e-06), each
    // hidden by its fixed format, so each in General.
    {"summary of close readings",
     &kCloseReadings,
     "close.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"SD", 1, "2.20242E-06"},
      {"SE", 1, "1.10121E-06"},
      {"Absolute mean deviation", 1, "1.90735E-06"},
      {"IQR", 1, "3.8147E-06"},
      {"Range", 1, "3.8147E-06"}}},
    // Nor is a value of the data: median(m) 1e-20.
    {"summary around a tiny value",
     &kTinyMiddle,
     "middle.xls",
     "answer ok\ndialog ok\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Summary (continuous)..."),
     {{"Median", 1, "1E-20"}}},
    // The means of the groups' tables carry the rounding as the summary's does: sum(d) / 5
    // 5.551115e-18 reads 0.000.
    {"comparative summary of decimals summing to zero",
     &kZeroSum,
     "zerosum.xls",
     "answer ok\ndialog ok\ndialog type 5015 \" \"\ndialog ok\n" + QuorvexMenu("&Descriptive", "&Comparative..."),
     {{"Change", 2, "0.000"}}},
    {"one-sample z of decimals summing to zero",
     &kZeroSum,
     "zerosum.xls",
     "answer ok\ndialog ok\ndialog type 5104 0\ndialog type 5105 1\ndialog ok\n" +
         QuorvexMenu("&Parametric", "One Sample &z-test..."),
     {{"Difference between means", 1, "0.000"}, {"Change", 2, "0.000"}}},
    {"one-sample t of decimals summing to zero",
     &kZeroSum,
     "zerosum.xls",
     "answer ok\ndialog ok\ndialog type 5104 0\ndialog ok\n" + QuorvexMenu("&Parametric", "One Sample &t-test..."),
     {{"Change", 2, "0.000"}}},
};

class FigureFormatsScenario : public scenario::AddinScenario {};

// Every cell of a sheet as it reads, for the failure message.
std::string Printed(const simexcel::Sheet& sheet) {
  std::string out;
  for (const auto& [key, cell] : sheet.cells()) {
    const std::string text = sheet.DisplayText(key.first, key.second);
    if (!text.empty()) out += std::to_string(key.first) + "," + std::to_string(key.second) + ": " + text + "\n";
  }
  return out;
}

TEST_F(FigureFormatsScenario, FiguresReadAsWhatTheyAreOnDatesPercentagesAndSmallUnits) {
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::ofstream(m_machine.path() + "/" + c.file) << *c.workbook;
    ASSERT_EQ(RunScript(std::string("open ") + c.file + "\nselect Data!B5\n" + c.steps), "") << m_printed.str();
    const simexcel::Sheet* report = host().model().ActiveSheet();
    ASSERT_NE(report, nullptr);
    for (const Shown& s : c.shown) {
      const int32_t row = scenario::RowOf(*report, s.label);
      EXPECT_EQ(row < 0 ? std::string("(no row)") : report->DisplayText(row, s.column), s.text)
          << s.label << " column " << s.column << "\n"
          << Printed(*report);
    }
    Run(std::string("close ") + c.file + "\n");
  }
}

}  // namespace
