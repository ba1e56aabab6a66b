// The report writer on a template sheet built by the test: markers in both forms, a test
// double whose fields cover fixed, run-time, labelled and noted values, and the blocks,
// range fitting and records around them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/value.h"
#include "numerics/missing.h"
#include "report/report.h"
#include "support_layer.h"
#include "stats/shared_exchanges.h"
#include "stats/value_records.h"
#include "xll/xlcall_layer.h"
#include "xll/xlsheetkind.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;
using simexcel::Value;

constexpr int32_t kFakeId = 2224;  // no test's id, but a string: "Summary table"

class FakeTest : public ::Test {
 public:
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, ::Test::GetFields(), [this] {
      static Field u(Field::Double(2120, this, this->u, kRequestAll, 0));
      static Field p(Field::Nested(2113, this, this->p, kRequestAll, 0));
      static Field column(Field::DoubleArray(2021, this, &this->column, kRequestAll, 0));
      static Field after(Field::Double(2029, this, this->after, kRequestAll, 0));
    });
  }
  Info* GetInfo() const override;
  void Calculate() override {
    ++calculations;
    u = 12;
    p.p = 0.25;
    p.SetMethod(kMethodExact);
    column.SetSize(columnSize);
    for (int32_t i = 0; i < columnSize; ++i) column[i] = i + 1;
    if (columnSize > 2) column[2] = theMissingValue;
    if (columnSize > 3) column[3] = std::numeric_limits<double>::infinity();
    after = 99;
  }

  double u = theMissingValue;
  P p;
  CDynArrayOf<double> column;
  double after = theMissingValue;
  static int32_t columnSize;
  static int32_t calculations;
};
int32_t FakeTest::columnSize = 5;
int32_t FakeTest::calculations = 0;

class FakeTestInfo : public Test::Info {
 public:
  FakeTestInfo() : Info(&ModuleGeneral, kFakeId, 1505, "fake") {}
  Test* CreateTest() override { return new FakeTest; }
} theFakeTestInfo;

Test::Info* FakeTest::GetInfo() const { return &theFakeTestInfo; }

class ReportOutputTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    FakeTest::columnSize = 5;
    FakeTest::calculations = 0;
  }
  void Marker(const char* name, int32_t row, int32_t column, const char* text = nullptr) {
    XlRect cell;
    cell.Set(row, column, 1, 1);
    XlRef reference(cell, Data());
    XlName(Data(), CStr(name)).Define(reference, false);
    if (text != nullptr) data().SetValue(row, column, Value::Text(text));
  }
  // The template: the test record, the header's Test line, U (R form), p with its
  // default label and a note (R form), a run-time column (S form) and a value below it.
  void MakeTemplate() {
    XlOper record;
    record.Resize(3, 1);
    static_cast<XlOper&>(record.Element(0, 0)).SetNumber(1);
    static_cast<XlOper&>(record.Element(1, 0)).SetNumber(kFakeId);
    static_cast<XlOper&>(record.Element(2, 0)).SetString("Summary table");
    XlName(Data(), CStr("__sm_TV_0")).Define(record, false);
    Marker("__sm_RR__7d0_7d1", 0, 0, "Test");
    Marker("__sm_RR_0_848", 2, 0, "U");
    Marker("__sm_RR_0_841", 3, 0, "p");
    Marker("__sm_SR_0_7e5", 5, 0, "Mean");
    Marker("__sm_RR_0_7ed", 8, 0, "SD");
  }
  Value At(int32_t row, int32_t column) { return data().ValueAt(row, column); }
  bool HasName(const char* pattern) {
    XlNameIterator names(Data(), pattern, kXlNamesAll, false);
    return names.GetCount() > 0;
  }
};

TEST_F(ReportOutputTest, WritesEveryMarkedFieldAndLeavesOnlyTheRecords) {
  MakeTemplate();
  ASSERT_EQ(GetSheetKind(nullptr), kSheetReport);
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), false));
  ASSERT_EQ(report->GetTestCount(), 1);
  CRefPtr<::Test> test(new FakeTest);
  report->Output(test);

  EXPECT_EQ(FakeTest::calculations, 1);
  EXPECT_EQ(At(0, 1).str(), "\xA0Summary table");  // a label in a general cell gets its space
  EXPECT_EQ(At(2, 1).num(), 12);
  EXPECT_EQ(At(3, 1).num(), 0.25);
  EXPECT_NE(At(3, 0).str().find("p"), std::string::npos);  // the label the record gave
  // The column of 5 values grew its 2 rows by 3; missing shows "-", infinity "+" and
  // the infinity sign; the item below moved down by 3.
  EXPECT_EQ(At(6, 0).num(), 1);
  EXPECT_EQ(At(7, 0).num(), 2);
  EXPECT_EQ(At(8, 0).str(), "-");
  EXPECT_EQ(At(9, 0).str(), "+\xA5");
  EXPECT_EQ(At(10, 0).num(), 5);
  EXPECT_EQ(At(11, 1).num(), 99);
  // Markers and range names are gone; the test record stays.
  EXPECT_FALSE(HasName("__sm_R?_*"));
  EXPECT_FALSE(HasName("__sm_S?_*"));
  EXPECT_FALSE(HasName("__sm_QR_*"));
  EXPECT_TRUE(HasName("__sm_TV_0"));
}

TEST_F(ReportOutputTest, AColumnBeyondABlockIsWrittenInBlocksAndAnEmptyOneLosesItsRows) {
  MakeTemplate();
  FakeTest::columnSize = 300;
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), false));
  CRefPtr<::Test> test(new FakeTest);
  ClearLog();
  report->Output(test);
  EXPECT_EQ(At(6 + 299, 0).num(), 300);
  EXPECT_EQ(At(8 + 298, 1).num(), 99);

  // Restart on a fresh template with no values: the two rows and the marker row go.
  Start(8);
  MakeTemplate();
  FakeTest::columnSize = 0;
  CRefPtr<ReportExcel> empty(new ReportExcel(Data(), false));
  CRefPtr<::Test> none(new FakeTest);
  empty->Output(none);
  EXPECT_EQ(At(5, 1).num(), 99);  // SD's row 9 moved up by three
}

TEST_F(ReportOutputTest, ABlockStartingWithATextKeepsItsNumbersAndStaysInItsRange) {
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), true));
  XlRect area;
  area.Set(0, 0, 3, 1);
  XlRef cursor(area, Data());
  XlOper block;
  block.Resize(5, 1);
  static_cast<XlOper&>(block.Element(0, 0)).SetString("Low");
  for (int32_t i = 1; i < 5; ++i) static_cast<XlOper&>(block.Element(i, 0)).SetNumber(i * 10);
  data().SetValue(3, 0, Value::Text("neighbour"));
  EXPECT_FALSE(report->WriteBlock(cursor, block, 5, nullptr));
  EXPECT_NE(At(0, 0).str().find("Low"), std::string::npos);
  EXPECT_EQ(At(1, 0).num(), 10);
  EXPECT_EQ(At(2, 0).num(), 20);
  EXPECT_EQ(At(3, 0).str(), "neighbour");  // only the room the range had
}

Parameter theLevelParameter(5025, Parameter::KindNumber | Parameter::NumberPercentage, theMissingValue);

// A test whose one parameter is the optional confidence level, left empty.
class LevelTest : public FakeTest {
 public:
  void ExchangeParameters() override {
    ExchangeConfidenceLevel(&theLevelParameter, &level, true, Parameters::StateVisible);
  }
  float level = NAN;
};

TEST_F(ReportOutputTest, AMissingDoubleIsStoredAsNAInItsParameterRecord) {
  MakeTemplate();
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), false));
  CRefPtr<::Test> test(new LevelTest);
  report->GetParameters()->Bind(nullptr, test);
  ASSERT_EQ(report->GetParameters()->GetEntryCount(), 1);
  report->GetParameters()->GetEntry(0)->value.SetDouble(theMissingValue);
  report->WriteParameters();
  XlOper record;
  ASSERT_TRUE(XlName(Data(), 'V', 0).GetValues(record, 3));
  EXPECT_EQ(record.Element(2).xltype, xltypeErr);  // #N/A, which reads back as missing
}

TEST(AddDecimals, InsertsDecimalsIntoEverySection) {
  struct Case {
    const char* format;
    int32_t n;
    const char* expected;
  } const cases[] = {
      {"General", 1, "0.000"},      {"0", 2, "0.00"},  {"0.0;-0.0", 1, "0.00;-0.00"}, {"#,##0", 1, "#,##0.0"},
      {"0.00E+00", 1, "0.000E+00"}, {"0%", 1, "0.0%"}, {"[Red]0", 1, "[Red]0.0"},     {"0", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(std::string(AddDecimals(CStr(c.format), c.n).c_str()), c.expected);
  }
}

// A figure is hidden when the section that shows it rounds it to zero: its decimals after a
// percent's scaling up and a trailing comma's scaling down; forms that show significant
// digits (General, scientific, a date or time, a fraction) hide nothing, nor does zero.
TEST(FormatHidesFigure, WhenTheShownDecimalsRoundTheFigureToZero) {
  struct Case {
    const char* format;
    double x;
    bool hidden;
  } const cases[] = {
      {"0.000", 2.5e-9, true},
      {"0.000", -2.5e-9, true},
      {"0.000", 0.00049, true},
      {"0.000", 0.0005, false},
      {"0", 0.3, true},
      {"0.0000", 0, false},
      {"0.0%", 0.0004, true},
      {"0.0%", 0.0005, false},
      {"0.00%", 6.1667e-6, true},
      {"#,##0,", 400, true},
      {"#,##0", 400, false},
      {"0.0;(0.0);-", -0.01, true},
      {"0.0;\"minus \"0.000", -0.01, false},
      {"\"0.000 \"0", 0.3, true},
      {"[Red]0.00", 0.001, true},
      {"General", 1e-300, false},
      {"0.00E+00", 1e-300, false},
      {"dd/mm/yyyy", 0.1, false},
      {"# ?/?", 0.1, false},
      {"[>1]0.0;0.00", 0.001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.x));
    EXPECT_EQ(FormatHidesFigure(CStr(c.format), c.x), c.hidden);
  }
}

// A figure within two epsilon of its values' largest |value| is their rounding (a mean within
// one of the mean of the decimals, a difference of two means within two): it reads as zero
// in its fixed format, a negative one without its sign (never -0.000), an upper limit with
// its "to "; a figure small on its values' own scale is no rounding, nor one of three
// spacings of its values.
TEST(FigureWithinRounding, TwoEpsilonOfTheValuesMagnitudeReadsAsZero) {
  struct Within {
    double x, magnitude;
    bool within;
  } const within[] = {
      {5.551115123125783e-18, 0.4, true},        // sum(c(0.1, 0.2, -0.3, 0.4, -0.4)) / 5
      {2.7755575615628914e-17, 0.4, true},       // sum(c(0.1, 0.2, -0.3, 0.4, -0.4))
      {-1.7763568394002505e-15, 19.8, true},     // two means of 15.7 one spacing apart
      {3.814697265625e-06, 9000000000, true},    // two spacings of 9e9, 2^-18
      {5.7220458984375e-06, 9000000000, false},  // three spacings of 9e9: mean(x) - 9e9
      {8.78e-06, 9000000000, false},
      {0x1p-51, 1, true},                     // two epsilon of 1
      {0x1.8p-51, 1, false},                  // three epsilon of 1
      {1.6666666666666663e-10, 2e-9, false},  // mean(c(1e-9, -2e-9, 1.5e-9))
      {1.9999995716468681e-15, 1, false},     // nine epsilon of 1
      {1e-300, 1.7e308, true},                // no overflow of the bound
      {0, 0, true},
      {1e-300, 0, false},
  };
  for (const Within& c : within) {
    SCOPED_TRACE(std::to_string(c.x) + " of " + std::to_string(c.magnitude));
    EXPECT_EQ(FigureWithinRounding(c.x, c.magnitude), c.within);
  }
  struct Shown {
    const char* format;
    double x;
    const char* shown;
  } const shown[] = {
      {"0.000", 5.5e-18, "0.000"},
      {"0.000", -1.8e-15, "0.000;0.000"},
      {"0.00;[Red]-0.00", -1e-17, "0.00;0.00"},
      {"\"a;b\"0.0;-0.0", -1e-17, "\"a;b\"0.0;\"a;b\"0.0"},
      {"\"to \"0.000;\"to \"-0.000;\"to \"0", -1e-17, "\"to \"0.000;\"to \"0.000"},
  };
  for (const Shown& c : shown) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(std::string(RoundingFormat(CStr(c.format), c.x).c_str()), c.shown);
  }
}

}  // namespace

namespace {

TEST(NiceAxisRange, RoundsOutToOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double minimum, maximum;
    bool exact;
    double lo, hi;
  } const cases[] = {
      {3.7, 8.2, false, 3.5, 8.5}, {3, 8, false, 2.5, 8.5}, {3, 8, true, 3, 8},
      {0, 100, false, -10, 110},   {0, 100, true, 0, 100},  {-8.2, -3.7, false, -8.5, -3.5},
      {0, 10, false, -1, 11},      {2, 7, false, 1.5, 7.5}, {5, 5, false, 4.9, 5.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << " " << c.maximum << " " << c.exact);
    double lo = c.minimum, hi = c.maximum;
    EXPECT_TRUE(NiceAxisRange(lo, hi, c.exact));
    EXPECT_NEAR(lo, c.lo, 1e-12);
    EXPECT_NEAR(hi, c.hi, 1e-12);
  }
  // Data from 0.5 round out to 0, never to -0 (an axis would show "-0").
  double lo = 0.5, hi = 8;
  EXPECT_TRUE(NiceAxisRange(lo, hi, false));
  EXPECT_EQ(lo, 0);
  EXPECT_FALSE(std::signbit(lo));
}

TEST(NiceAxisRange, AnAxisWithoutDataKeepsItsBounds) {
  // The start values of a data range that met no data.
  double lo = 1.7976931348623157e308, hi = -1.7976931348623157e308;
  EXPECT_FALSE(NiceAxisRange(lo, hi, false));
  EXPECT_EQ(lo, 1.7976931348623157e308);
  EXPECT_EQ(hi, -1.7976931348623157e308);
}

}  // namespace

namespace {

TEST_F(ReportOutputTest, OnlyATestRecordOfVersion1LoadsItsTest) {
  MakeTemplate();
  XlOper record;
  record.Resize(3, 1);
  static_cast<XlOper&>(record.Element(0, 0)).SetNumber(2);
  static_cast<XlOper&>(record.Element(1, 0)).SetNumber(kFakeId);
  static_cast<XlOper&>(record.Element(2, 0)).SetString("Summary table");
  XlName(Data(), CStr("__sm_TV_0")).Define(record, false);
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), false));
  EXPECT_EQ(report->GetTestCount(), 0);
  // The output run on a sheet of no test says so rather than writing nothing.
  CRefPtr<::Test> test(new FakeTest);
  std::string raised;
  try {
    report->Output(test);
  } catch (CException* e) {
    raised = GetExceptionText(e).c_str();
    e->Delete();
  }
  EXPECT_EQ(raised.rfind("Report template for the test is corrupt (n=0", 0), 0u) << raised;
}

TEST(ReportHeader, TheFirstRelationTokenBecomesASymbolRun) {
  // Not equal is looked for first, then less or equal, then greater or equal; only the
  // first token found becomes a run.
  struct Case {
    const char* description;
    const char* before;
    char sign;
    int32_t size;
  } const cases[] = {
      {"Weight: Low  \xA3  High", "Weight: Low", '\xA3', 10},
      {"Weight: Low  \xB9  High", "Weight: Low", '\xB9', 9},
      {"Weight: Low  \xB3  High  \xA3  x", "Weight: Low  \xB3  High", '\xA3', 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    CRefPtr<Parameters> parameters(new Parameters(nullptr, nullptr));
    parameters->description = c.description;
    const Report::Header header(0, CStr("user"), nullptr, parameters);
    const std::string text = header.variables.c_str();
    const size_t run = text.find('\xFF');
    ASSERT_NE(run, std::string::npos);
    EXPECT_EQ(text.substr(0, run), c.before);
    EXPECT_EQ(static_cast<int32_t>(static_cast<unsigned char>(text[run + 2])) - 2, c.size);
    EXPECT_NE(text.find(std::string("Symbol  ") + c.sign + "  "), std::string::npos);
    EXPECT_EQ(std::string(RichTextStrip(header.variables).c_str()), c.description);
  }
}

}  // namespace

namespace {

TEST_F(ReportOutputTest, AColumnNeverReachesPastRow16384) {
  MakeTemplate();
  XlName(Data(), CStr("__sm_SR_0_7e5")).Delete();
  Marker("__sm_SR_0_7e5", 16379, 3, "Mean");
  FakeTest::columnSize = 10;
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), false));
  CRefPtr<::Test> test(new FakeTest);
  report->Output(test);
  EXPECT_EQ(At(16380, 3).num(), 1);
  EXPECT_EQ(At(16383, 3).str(), "+\xA5");
  EXPECT_TRUE(At(16384, 3).IsNil());  // row 16385 and below stay empty
  EXPECT_TRUE(At(16389, 3).IsNil());
}

}  // namespace

// Commas that scale by 1000 stand after the last digit of the whole part, before the point
// or after the decimals alike (#,##0.00, shows thousands with two decimals); a figure without
// the data's unit (a skewness, a variance) takes the data's digits but none of its scaling.
TEST(FigureFormat, ThousandsScalingAfterTheDecimalsAndUnitlessFigures) {
  struct Hidden {
    const char* format;
    double x;
    bool hidden;
  } const hidden[] = {
      {"#,##0.00,", 0.18, true},  // shows 0.00018 as 0.00
      {"#,##0.00,", 5, false},    // 0.005 reads 0.01
      {"#,##0.0,", 0.3, true},    // a difference of 0.3 as 0.0
      {"#,##0.0,,", 3000, true},  // millions
      {"0.0,;(0.0,)", -30, true}, {"#,##0,.0", 30, true}, {"#,##0.00", 0.18, false},
  };
  for (const Hidden& c : hidden) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.x));
    EXPECT_EQ(FormatHidesFigure(CStr(c.format), c.x), c.hidden);
  }
  struct Made {
    const char* data;
    uint32_t style;
    const char* figure;
  } const made[] = {
      {"#,##0,", kStyleUnitless, "#,##0.00"}, {"#,##0,", kStyleSpread, "#,##0.00,"}, {"#,##0,", 0, "#,##0.00,"},
      {"0.0,,", kStyleUnitless, "0.000"},     {"#,##0", kStyleUnitless, "#,##0.00"},
  };
  for (const Made& c : made) {
    SCOPED_TRACE(std::string(c.data) + " " + std::to_string(c.style));
    EXPECT_EQ(std::string(FigureFormat(CStr(c.data), c.style, 2).c_str()), c.figure);
  }
}
