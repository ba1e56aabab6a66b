// The analysis-of-variance and correlation reports as a new user makes them: an example
// workbook of system/Examples opened (it holds its dataset already), a cell of its data
// selected, the test chosen from the Quorvex menu, the parameters dialog answered, and
// the report sheet read as the user reads it: the header's Variables line, the row
// labels, the values against R (the call beside each), and the scatter plot's series.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using scenario::RowLabelled;

std::string TextAt(const simexcel::Sheet& sheet, int32_t row, int32_t col) {
  return scenario::LabelText(sheet.ValueAt(row, col));
}

// The numbers right of the row labelled `label` (columns B on) are `expected`, each
// within `relative` of it (absolutely for values below 1); NaN expects no number.
::testing::AssertionResult Shows(const simexcel::Sheet& sheet, const std::string& label,
                                 const std::vector<double>& expected, double relative) {
  const int32_t row = RowLabelled(sheet, label);
  if (row < 0) return ::testing::AssertionFailure() << "no row labelled \"" << label << "\"";
  for (size_t i = 0; i < expected.size(); ++i) {
    const simexcel::Value value = sheet.ValueAt(row, static_cast<int32_t>(i) + 1);
    if (std::isnan(expected[i])) {
      if (value.IsNumber()) return ::testing::AssertionFailure() << label << " column " << i + 1 << " holds a number";
      continue;
    }
    if (!value.IsNumber()) return ::testing::AssertionFailure() << label << " column " << i + 1 << ": no number";
    if (!(std::fabs(value.num() - expected[i]) <= relative * std::max(1.0, std::fabs(expected[i]))))
      return ::testing::AssertionFailure()
             << label << " column " << i + 1 << ": " << value.num() << " (R " << expected[i] << ")";
  }
  return ::testing::AssertionSuccess();
}

// Values written as computed; limits at a level read as a float and table values.
constexpr double kExact = 1e-10;
constexpr double kNumerics = 1e-8;

class AnovaCorrelationReports : public scenario::AddinScenario {
 protected:
  // The script run as the user; the report sheet it filed, or null. No message box: the
  // examples hold their datasets, and every answer fits.
  const simexcel::Sheet* Make(const std::string& script, const std::string& sheet) {
    EXPECT_EQ(RunScript(script), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    return Report(sheet);
  }

  // The header's Variables line, without its padding.
  static std::string Variables(const simexcel::Sheet& sheet) {
    const int32_t row = RowLabelled(sheet, "Variables");
    return row < 0 ? "(no Variables line)" : TextAt(sheet, row, 1);
  }
};

// ---- one-way between subjects: ANOVA1w.xls, three teaching methods in independent groups

// R: ph <- c(68, 63, 57, 63, 63, 60, 57, 66); ww <- c(46, 53, 54, 55, 53, 60, 63);
// mx <- c(58, 71, 71, 68, 69, 60, 71, 68); y <- c(ph, ww, mx);
// methods <- c("Phonics", "Whole word", "Mixed"); g <- factor(rep(methods, c(8, 7, 8)), levels = methods);
// a <- anova(lm(y ~ g)); mse <- a$`Mean Sq`[2].
struct ContrastRow {
  const char* label;
  double difference, lower, upper;
  const char* mark;
};
struct ContrastCase {
  const char* what;
  std::string dialog;  // after the groups are ticked
  const char* protection;
  std::vector<ContrastRow> rows;
};

const ContrastCase kContrastCases[] = {
    // All pairwise with the offered Tukey: d = mean_i - mean_j (TukeyHSD(aov(y ~ g))
    // negated), d -+ q se with se = sqrt(mse (1/n_i + 1/n_j)) and q = 3.5799999237060547 /
    // sqrt(2), the studentized-range table's 3.58 (a float) at k 3, df 20: qtukey(0.95, 3,
    // 20) = 3.5779..., so the limits agree with TukeyHSD's to the table's three figures,
    // and the marked rows are those whose p adj is below 0.05.
    {"all pairwise, Tukey",
     "dialog choose 5041 2\n",
     "Tukey",
     {{"Phonics v Whole word", 7.2678571428571459, 0.9049970747985645, 13.630717210915726, "(significant)"},
      {"Phonics v Mixed", -4.875, -11.022106828634765, 1.2721068286347643, ""},
      {"Whole word v Mixed", -12.142857142857146, -18.505717210915726, -5.7799970747985645, "(significant)"}}},
    // Many against the control Mixed with Bonferroni (the list offers Dunnett, Scheffe,
    // Bonferroni and LSD): q = qt(1 - 0.05 / (2 * 2), 20).
    {"many against control Mixed, Bonferroni",
     "dialog choose 5041 3\ndialog choose 5043 3\ndialog choose 5044 3\n",
     "Bonferroni",
     {{"Phonics v Mixed", -4.875, -10.759059330000216, 1.0090593300002162, ""},
      {"Whole word v Mixed", -12.142857142857146, -18.233437181997441, -6.0522771037168503, "(significant)"}}},
};

TEST_F(AnovaCorrelationReports, OneWayOnIndependentGroupsNamesTheFactorOnceAndShowsItsContrasts) {
  int report = 0;
  for (const ContrastCase& c : kContrastCases) {
    SCOPED_TRACE(c.what);
    const simexcel::Sheet* sheet = Make(
        scenario::OpenExample("ANOVA1w.xls", "A5") + scenario::OneWayAnovaSteps(c.dialog),
        "1-way ANOVA " + std::to_string(++report));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Variables(*sheet), "Score by Method - Phonics, Whole word, Mixed");
    EXPECT_TRUE(Shows(*sheet, "n", {23}, 0));
    // The factor named once: its data by its name, and the groups as the rows.
    EXPECT_NE(RowLabelled(*sheet, "Score by Method Group"), -1);
    // tapply(y, g, length), mean, sd, sd / sqrt(n)
    EXPECT_TRUE(Shows(*sheet, "Phonics", {8, 62.125, 3.9438016467073278, 1.394344444020712}, kExact));
    EXPECT_TRUE(Shows(*sheet, "Whole word", {7, 54.857142857142854, 5.4598098693566071, 2.0636141600019475}, kExact));
    EXPECT_TRUE(Shows(*sheet, "Mixed", {8, 67, 5.1269595556932455, 1.8126539343499313}, kExact));
    // a$`Sum Sq`[1], a$Df[1], a$`Mean Sq`[1], a$`F value`[1], a$`Pr(>F)`[1]
    EXPECT_TRUE(Shows(*sheet, "Method",
                      {553.74611801242224, 2, 276.87305900621112, 11.738570847823595, 0.00042431668553531102},
                      kNumerics));
    EXPECT_TRUE(Shows(*sheet, "SS within", {471.73214285714369}, kExact));  // a$`Sum Sq`[2]
    EXPECT_TRUE(Shows(*sheet, "DF within", {20}, 0));
    EXPECT_TRUE(Shows(*sheet, "MS within", {23.586607142857183}, kExact));  // a$`Mean Sq`[2]
    EXPECT_TRUE(Shows(*sheet, "SS total", {1025.4782608695652}, kExact));   // sum((y - mean(y))^2)
    EXPECT_TRUE(Shows(*sheet, "DF total", {22}, 0));

    const int32_t protection = RowLabelled(*sheet, "Error protection");
    ASSERT_NE(protection, -1);
    EXPECT_EQ(TextAt(*sheet, protection, 1), c.protection);
    const int32_t heading = RowLabelled(*sheet, "Contrast");
    ASSERT_NE(heading, -1);
    EXPECT_EQ(TextAt(*sheet, heading, 2), "95% Lower");
    EXPECT_EQ(TextAt(*sheet, heading, 3), "Upper");
    for (const ContrastRow& row : c.rows) {
      SCOPED_TRACE(row.label);
      EXPECT_TRUE(Shows(*sheet, row.label, {row.difference, row.lower, row.upper}, kNumerics));
      EXPECT_EQ(TextAt(*sheet, RowLabelled(*sheet, row.label), 4), row.mark);
    }
    // Nothing beyond the contrasts of the kind chosen.
    EXPECT_EQ(RowLabelled(*sheet, c.rows.size() == 3 ? "Whole word v Phonics" : "Phonics v Whole word"), -1);
  }
}

// ---- one-way within subjects: ANOVA1wr.xls, ten subjects at three doses

TEST_F(AnovaCorrelationReports, RepeatedMeasuresNameTheirGroupWithinAndBetween) {
  // Every dose ticked at once by ticking their group.
  const simexcel::Sheet* sheet = Make(scenario::ReportScript(scenario::ReportCommandNamed("RepeatedMeasuresANOVA")),
                                      "Repeated ANOVA 1");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Variables(*sheet), "Dose - 0 mg, 100 mg, 200 mg");
  EXPECT_TRUE(Shows(*sheet, "n", {10}, 0));
  EXPECT_NE(RowLabelled(*sheet, "Dose Group"), -1);
  // R: d0 <- c(344, 336, 275, 325, 361, 338, 316, 318, 310, 299);
  // d1 <- c(348, 324, 267, 305, 345, 295, 300, 314, 297, 269);
  // d2 <- c(327, 319, 247, 302, 329, 276, 284, 288, 283, 260); mean and sd of each
  EXPECT_TRUE(Shows(*sheet, "0 mg", {10, 322.2, 24.493990192607562}, kExact));
  EXPECT_TRUE(Shows(*sheet, "100 mg", {10, 306.4, 27.488179277645873}, kExact));
  EXPECT_TRUE(Shows(*sheet, "200 mg", {10, 291.5, 27.661646130819232}, kExact));
  // y <- c(d0, d1, d2); m <- factor(rep(1:3, each = 10)); s <- factor(rep(1:10, 3));
  // a <- anova(lm(y ~ m + s)): the doses, then the subjects
  EXPECT_TRUE(Shows(*sheet, "Within Dose",
                    {4713.8000000000011, 2, 2356.900000000000546, 35.724639308370151, 5.4107935523481253e-07},
                    kNumerics));
  EXPECT_TRUE(Shows(*sheet, "Between Dose",
                    {17898.9666666666526, 9, 1988.774074074072587, 30.144781900858774, 4.6288945400262350e-09},
                    kNumerics));
  EXPECT_TRUE(Shows(*sheet, "SS within", {1187.5333333333383}, kNumerics));  // a$`Sum Sq`[3]
  EXPECT_TRUE(Shows(*sheet, "DF within", {18}, 0));
  EXPECT_TRUE(Shows(*sheet, "MS within", {65.974074074074352}, kNumerics));
  EXPECT_TRUE(Shows(*sheet, "SS total", {23800.299999999999}, kNumerics));  // sum((y - mean(y))^2)
  EXPECT_TRUE(Shows(*sheet, "DF total", {29}, 0));
}

// ---- two-way between subjects: ANOVA2w.xls, varieties by watering, four plants a cell

// R: low <- c(4.5, 4.3, 2.9, 4.5, 4.6, 4.8, 5.6, 4.2, 3, 3.3, 2.9, 4.6);
// med <- c(4, 4.8, 5.6, 4.4, 6.4, 5.3, 5.9, 5.6, 4.5, 5.6, 3.5, 5.2);
// high <- c(5.7, 5.6, 6.3, 6.2, 6.2, 6.6, 6.7, 5.9, 4.5, 4.9, 5.4, 4.5);
// y <- c(low, med, high); A <- factor(rep(rep(c("Alpha", "Beta", "Gamma"), each = 4), 3));
// B <- factor(rep(c("Low", "Medium", "High"), each = 12), levels = c("Low", "Medium", "High"))
TEST_F(AnovaCorrelationReports, TwoWayNamesItsVariablesWithAndWithoutTheInteraction) {
  const simexcel::Sheet* withInteraction = Make(scenario::ReportScript(scenario::ReportCommandNamed("TwoWayANOVA")),
                                                "2-way ANOVA 1");
  const simexcel::Sheet* mainEffects = Make(
      "select [ANOVA2w.xls]Data!C7\ndialog ok\n" + scenario::QuorvexMenu("&ANOVA", "&2-way..."), "2-way ANOVA 2");
  ASSERT_NE(withInteraction, nullptr);
  ASSERT_NE(mainEffects, nullptr);
  for (const simexcel::Sheet* sheet : {withInteraction, mainEffects}) {
    EXPECT_EQ(Variables(*sheet), "Yield by Variety, Watering");
    EXPECT_TRUE(Shows(*sheet, "n", {36}, 0));
    EXPECT_NE(RowLabelled(*sheet, "Yield by Variety Group"), -1);
    EXPECT_NE(RowLabelled(*sheet, "Yield by Watering Group"), -1);
    // tapply(y, A, mean), tapply(y, A, sd); the same by B
    EXPECT_TRUE(Shows(*sheet, "Alpha", {12, 4.9, 1.00090867806118133}, kExact));
    EXPECT_TRUE(Shows(*sheet, "Gamma", {12, 4.325, 0.93237234076209163}, kExact));
    EXPECT_TRUE(Shows(*sheet, "Low", {12, 4.1, 0.8707363654871767}, kExact));
    EXPECT_TRUE(Shows(*sheet, "High", {12, 5.708333333333333, 0.75853726861558213}, kExact));
    EXPECT_TRUE(Shows(*sheet, "DF total", {35}, 0));
  }

  // anova(lm(y ~ A * B))
  EXPECT_TRUE(Shows(*withInteraction, "Variety",
                    {10.5949999999999989, 2, 5.2974999999999994, 13.484091444732503, 8.7006274984541444e-05},
                    kNumerics));
  EXPECT_TRUE(Shows(*withInteraction, "Watering",
                    {15.731666666666676, 2, 7.8658333333333381, 20.021447089323608, 4.6520956514304252e-06},
                    kNumerics));
  const std::string interaction = "Variety \xB4 Watering";
  EXPECT_TRUE(Shows(*withInteraction, interaction,
                    {1.2933333333333321, 4, 0.32333333333333303, 0.82300259250530228, 0.52200241670396408},
                    kNumerics));
  EXPECT_TRUE(Shows(*withInteraction, "SS within", {10.6074999999999964}, kNumerics));
  EXPECT_TRUE(Shows(*withInteraction, "DF within", {27}, 0));
  // The multiplication sign is the Symbol font's, at the label's own size.
  const int32_t row = RowLabelled(*withInteraction, interaction);
  ASSERT_NE(row, -1);
  const simexcel::Cell* cell = withInteraction->FindCell(row, 0);
  ASSERT_NE(cell, nullptr);
  const std::string text = cell->value.str();
  ASSERT_EQ(cell->format.runs.size(), 1u);
  const simexcel::FontRun& sign = cell->format.runs[0];
  EXPECT_EQ(sign.font.name, "Symbol");
  EXPECT_EQ(text.substr(static_cast<size_t>(sign.first - 1), static_cast<size_t>(sign.count)), " \xB4 ");
  EXPECT_EQ(sign.font.size, cell->format.font.size);

  // anova(lm(y ~ A + B)): the interaction pooled into the residual
  EXPECT_TRUE(Shows(*mainEffects, "Variety",
                    {10.594999999999999, 2, 5.2974999999999994, 13.799243750437649, 5.1744828737403827e-05},
                    kNumerics));
  EXPECT_TRUE(Shows(*mainEffects, "Watering",
                    {15.731666666666676, 2, 7.8658333333333381, 20.489391499194756, 2.1351899340525978e-06},
                    kNumerics));
  EXPECT_EQ(RowLabelled(*mainEffects, interaction), -1);
  EXPECT_TRUE(Shows(*mainEffects, "SS within", {11.900833333333329}, kNumerics));
  EXPECT_TRUE(Shows(*mainEffects, "DF within", {31}, 0));
  EXPECT_TRUE(Shows(*mainEffects, "MS within", {0.38389784946236544}, kNumerics));
}

// ---- correlations: 2paired.xls (Pearson), nonpcorr.xls (Spearman and Kendall)

struct Correlation {
  const char* name;
  const char* example;
  const char* command;
  const char* sheet;
  const char* variables;
  const char* coefficient;  // its row's label
  double value;
  double lower, upper;  // NaN when the test has no interval
  double p;
  const char* note;
  std::vector<double> x, y;
  double xMin, xMax, yMin, yMax;  // the axes as scaled
  // The rows of X and Y in the dialog's lists: 2paired.xls lists its repeated-measures
  // variable before its two members.
  const char* rows = "dialog choose 5009 2\ndialog choose 5010 2\n";
};

const std::vector<double> kBefore = {164, 174, 150, 129, 148, 148, 138, 158, 170, 156, 156, 142};
const std::vector<double> kAfter = {162, 174, 135, 118, 124, 152, 129, 152, 165, 142, 143, 139};
const std::vector<double> kJudge1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<double> kJudge2 = {1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12};
const double kNone = std::nan("");

const Correlation kCorrelations[] = {
    // ct <- cor.test(before, after): estimate, conf.int, p.value
    {"Pearson", "2paired.xls", "&Pearson...", "Pearson 1", "Pressure - Before  \xB9  Pressure - After", "r",
     0.90176965889714089, 0.67955737696741136, 0.97241842306583604, 6.0956166669296085e-05, "(t approximation)",
     kBefore, kAfter, 125, 175, 110, 180, "dialog choose 5009 3\ndialog choose 5010 4\n"},
    // cs <- cor.test(j1, j2, method = "spearman", exact = FALSE); the interval
    // tanh(atanh(rs) + c(-1, 1) * qnorm(0.975) / sqrt(12 - 3))
    {"Spearman", "nonpcorr.xls", "&Spearman...", "Spearman 1", "Judge 1  \xB9  Judge 2", "rs", 0.99300699300699313,
     0.97441058799373903, 0.99810196118035599, 1.3016730560634636e-10, "(t approximation)", kJudge1, kJudge2, 0, 14,
     0, 14},
    // ck <- cor.test(j1, j2, method = "kendall", exact = FALSE, continuity = FALSE): 12
    // pairs, so the normal approximation
    {"Kendall", "nonpcorr.xls", "&Kendall...", "Kendall 1", "Judge 1  \xB9  Judge 2", "tau", 0.96969696969696972,
     kNone, kNone, 1.1406008314273277e-05, "(normal approximation)", kJudge1, kJudge2, 0, 14, 0, 14},
};

void PrintTo(const Correlation& c, std::ostream* out) { *out << c.name; }

class CorrelationReport : public AnovaCorrelationReports, public ::testing::WithParamInterface<Correlation> {};

TEST_P(CorrelationReport, ShowsTheCoefficientItsIntervalAndPAndPlotsTheData) {
  const Correlation& c = GetParam();
  const simexcel::Sheet* sheet = Make(
      scenario::OpenExample(c.example, "B5") + scenario::CorrelationSteps(c.command, c.rows), c.sheet);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Variables(*sheet), c.variables);
  EXPECT_TRUE(Shows(*sheet, "n", {12}, 0));
  EXPECT_TRUE(Shows(*sheet, c.coefficient, {c.value}, kNumerics));
  if (std::isnan(c.lower)) {
    EXPECT_EQ(RowLabelled(*sheet, "95% CI"), -1);
  } else {
    EXPECT_TRUE(Shows(*sheet, "95% CI", {c.lower, c.upper}, kNumerics));
  }
  EXPECT_TRUE(Shows(*sheet, "2-tailed p", {c.p}, kNumerics));
  const int32_t p = RowLabelled(*sheet, "2-tailed p");
  ASSERT_NE(p, -1);
  EXPECT_EQ(TextAt(*sheet, p, 2), c.note);

  // The scatter plot: the paired raw values (also for the rank tests), titled by the
  // variables, each axis rounded out to a step beyond the data.
  const simexcel::Chart* chart = scenario::ChartOf(*sheet, "2500");
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->series.size(), 1u);
  EXPECT_EQ(scenario::SeriesNumbers(*sheet, chart->series[0].x), c.x);
  EXPECT_EQ(scenario::SeriesNumbers(*sheet, chart->series[0].y), c.y);
  const std::string variables = c.variables;
  EXPECT_EQ(chart->axes[1].title, variables.substr(0, variables.find("  ")));
  EXPECT_EQ(chart->axes[0].title, variables.substr(variables.rfind("  ") + 2));
  EXPECT_EQ(chart->axes[1].minimum, c.xMin);
  EXPECT_EQ(chart->axes[1].maximum, c.xMax);
  EXPECT_EQ(chart->axes[0].minimum, c.yMin);
  EXPECT_EQ(chart->axes[0].maximum, c.yMax);
}

INSTANTIATE_TEST_SUITE_P(Examples, CorrelationReport, ::testing::ValuesIn(kCorrelations),
                         [](const ::testing::TestParamInfo<Correlation>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
