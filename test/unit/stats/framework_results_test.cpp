// Field tables and the generic access of the results interface, read by the walker as the
// report writer reads them; rich-text runs in labels and notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_walker.h"
#include "stats/descriptives.h"
#include "stats/result_tables.h"
#include "stats/stat_test.h"
#include "stats/value_records.h"

namespace {

using stats_test::Describe;
using stats_test::TableLength;
using stats_test::Walk;

// ---- test doubles: a test with fields and one derived from it -----------------------------

class FieldsTest : public Test {
 public:
  // The table is built once into the function-local static: BuildFieldTable starts from the base
  // class's table and adds each Field the lambda constructs, in declaration order, and the tests
  // expect no layout to stay current once it returns.
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, Test::GetFields(), [this] {
      // Each field carries its request bits: all of them for the nested count, and 0x2, 0x4 and
      // 0x8 for the others.
      static Field nField(Field::Nested(2017, this, count, kRequestAll, 0));
      static Field pair(Field::Double(2041, this, values, 0x2, 0));
      static Field single(Field::Double(2113, this, one, 0x4, 0));
      // Label 2113 is used twice, by the plain double and by the nested p, and the walker lists
      // both.
      static Field pField(Field::Nested(2113, this, p, 0x8, 0));
    });
  }
  // Not overridden below, so DerivedFieldsTest also reports sizeof(FieldsTest), as the address
  // test expects.
  int32_t RecordSize() const override { return static_cast<int32_t>(sizeof(FieldsTest)); }
  void Calculate() override { ++calculations; }

  N count;
  double values[2] = {1.5, 2.5};
  double one = 3;
  P p;
  int calculations = 0;
};

// Adds a nested ci and a field that reads the whole record through FieldsTest's table, so its
// table holds the base's four entries followed by two more.
class DerivedFieldsTest : public FieldsTest {
 public:
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, FieldsTest::GetFields(), [this] {
      static Field interval(Field::Nested(2064, this, ci, kRequestAll, 0));
      // The record itself read through its base class's table.
      const FieldsTest base;
      // The local FieldsTest supplies the table the embedded field reads; the walker shows
      // FieldsTest's four fields again under the 2016 prefix.
      static Field self(Field::Embedded(2016, base, 0x10, 0));
    });
  }
  CI ci;
};

// No GetFields override, so its table holds only the terminator and TableLength gives 0.
class DeclaresNothing : public Results {};

// Two records whose tables are first built from inside the outer one's construction.
class InnerRecord : public Results {
 public:
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, Results::GetFields(), [this] {
      static Field a(Field::Double(2021, this, mean, kRequestAll, 0));
      static Field b(Field::Double(2029, this, sd, kRequestAll, 0));
    });
  }
  double mean = 1, sd = 2;
};

class OuterRecord : public Results {
 public:
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, Results::GetFields(), [this] {
      static Field before(Field::Long(2017, this, n, kRequestAll, 0));
      // Building this nested field uses inner's table, which may then be built while outer's is
      // still open; the test expects inner's entries to stay out of outer's table.
      static Field nested(Field::Nested(2016, this, inner, kRequestAll, 0));
      static Field after(Field::Double(2030, this, se, kRequestAll, 0));
    });
  }
  int32_t n = 4;
  InnerRecord inner;
  double se = 0.5;
};

TEST(FieldTables, ABareClassHasOnlyTheTerminatorAndDerivedTablesBeginWithTheBase) {
  DeclaresNothing bare;
  EXPECT_EQ(TableLength(bare.GetFields()), 0);

  DerivedFieldsTest derived;
  // Calling the base version by qualified name gives FieldsTest's own table, which the derived
  // table must repeat pointer for pointer at its start.
  const Results::Field* const* base = derived.FieldsTest::GetFields();
  const Results::Field* const* table = derived.GetFields();
  ASSERT_EQ(TableLength(base), 4);
  ASSERT_EQ(TableLength(table), 6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table[i], base[i]);
  EXPECT_EQ(table[4]->GetLabel(), 2064);
  // The static is filled once, so a second call returns the same pointer.
  EXPECT_EQ(derived.GetFields(), table);  // built once
  // No layout is left current after building, so a later table cannot pick up stray fields.
  EXPECT_EQ(Results::CurrentLayout(), nullptr);
}

TEST(FieldTables, ANestedTableBuiltInsideAnotherStaysSeparate) {
  OuterRecord outer;
  const Results::Field* const* table = outer.GetFields();
  ASSERT_EQ(TableLength(table), 3);
  EXPECT_EQ(table[0]->GetLabel(), 2017);
  EXPECT_EQ(table[1]->GetLabel(), 2016);
  EXPECT_EQ(table[2]->GetLabel(), 2030);
  // The nested field points at the very table InnerRecord::GetFields returns.
  const Results::Field* const* inner = table[1]->GetNested();
  ASSERT_EQ(inner, outer.inner.GetFields());
  ASSERT_EQ(TableLength(inner), 2);
  EXPECT_EQ(inner[0]->GetLabel(), 2021);
  EXPECT_EQ(inner[1]->GetLabel(), 2029);
  EXPECT_EQ(Results::CurrentLayout(), nullptr);
}

TEST(FieldTables, BuildersTakeCountAndTypeFromTheMember) {
  FieldsTest test;
  const Results::Field* const* table = test.GetFields();
  const Results::Field& pair = *table[1];
  // The builders read the count from the member: double[2] gives 2, a plain double 1, and the
  // nested count field 0.
  EXPECT_EQ(pair.GetCount(), 2);
  EXPECT_EQ(pair.GetType(), 0x8000444u);
  const Results::Field& single = *table[2];
  EXPECT_EQ(single.GetCount(), 1);
  EXPECT_EQ(single.GetType(), 0x8000404u);
  EXPECT_EQ(table[0]->GetType(), 15u);
  EXPECT_EQ(table[0]->GetCount(), 0);
}

// Positions are counted from the Results part, which in a test follows two other bases.
TEST(FieldTables, AddressesAreTheMembersOfAnyObjectOfTheClass) {
  DerivedFieldsTest first;
  DerivedFieldsTest second;  // the table was built on another object
  const Results::Field* const* table = second.GetFields();
  Results& results = second;
  // FieldAddress applies the field's stored position to this object's Results part, so any object
  // of the class resolves to its own members; the embedded field resolves to the Results part
  // itself.
  EXPECT_EQ(results.FieldAddress(*table[0]), &second.count);
  EXPECT_EQ(results.FieldAddress(*table[1]), &second.values);
  EXPECT_EQ(results.FieldAddress(*table[3]), &second.p);
  EXPECT_EQ(results.FieldAddress(*table[4]), &second.ci);
  EXPECT_EQ(results.FieldAddress(*table[5]), static_cast<Results*>(&second));  // embedded: the record
  EXPECT_EQ(second.RecordSize(), static_cast<int32_t>(sizeof(FieldsTest)));
}

TEST(FieldTables, TheWalkerRequestsEveryFieldAndUpdatesOnce) {
  DerivedFieldsTest test;
  test.p.SetTails(1);
  test.p.SetMethod(kMethodNormal);
  test.count.excludedMissing = 2;
  // Walk asks for every field, so after one Calculate all 32 bits count as computed. Each expected
  // line is one field with its label path joined by slashes; a nested field gives a header line
  // with "-" before its entries, the embedded 2016 repeats FieldsTest's entries under its prefix,
  // and excludedMissing of 2 reappears in the note.
  std::vector<std::string> lines = Describe(Walk(test));
  EXPECT_EQ(test.calculations, 1);
  EXPECT_EQ(test.GetComputed(), 0xFFFFFFFFu);
  const std::vector<std::string> expected = {
      "2017 | n |  | 0x1 | - | 0x1",
      "2017/2017 | n | (cases excluded: 2 due to missing values) | 1x1 | 0 | 1x1",
      "2041 | value |  | 2x1 | [2] | 2x1",
      "2113 | p |  | 1x1 | 3 | 1x1",
      "2113 | p |  | 0x1 | - | 0x1",
      "2113/2113 | 1-tailed p | (normal approximation) | 1x1 | . | 1x1",
      "2064 | CI |  | 0x1 | - | 0x1",
      "2064/2064 | 95% CI |  | 1x2 | [2] | 2x1",
      "2016 | Descriptive |  | 0x1 | - | 0x1",
      "2016/2017 | n |  | 0x1 | - | 0x1",
      "2016/2017/2017 | n | (cases excluded: 2 due to missing values) | 1x1 | 0 | 1x1",
      "2016/2041 | value |  | 2x1 | [2] | 2x1",
      "2016/2113 | p |  | 1x1 | 3 | 1x1",
      "2016/2113 | p |  | 0x1 | - | 0x1",
      "2016/2113/2113 | 1-tailed p | (normal approximation) | 1x1 | . | 1x1",
  };
  EXPECT_EQ(lines, expected);
}

// ---- the value records and result tables through the walker -------------------------------

struct WalkCase {
  const char* what;
  Results* record;
  std::vector<std::string> expected;
};

TEST(FieldTables, EveryRecordAndTableReadsAsTheReportShowsIt) {
  P p;
  p.SetMethod(kMethodExact);
  p.tiesPercent = 12.5f;
  p.p = 0.0123;
  N n;
  n.n = 17;
  n.excludedOutliers = 4;
  CI ci;
  ci.level = 97.5f;
  ci.method = kMethodT;
  ci.limits[0] = 1.5;
  ARRAY_CI arrayCi;
  arrayCi.level = 90;
  arrayCi.SetSize(3);
  VCI vci;
  vci.value = 4.5;
  TableNs ns;
  ns.name = "Weight";
  ns.SetSize(2);
  ns.rowNames[0] = "Male";
  TableRanks ranks;
  ranks.SetSize(3);
  TablePairedNs pairedNs;
  TablePairedRanks pairedRanks;
  TableDescriptives descriptives;
  TableMedians medians;
  TableCategories categories;
  categories.name = "Sex";
  categories.caption0 = "Male";
  categories.caption1 = "Female";
  categories.SetSize(2);
  TableCoefficients coefficients;
  coefficients.SetSize(2);
  Descriptives::Moment moment;
  moment.value = 0.25;

  // The members set above show in the lines: the ties percent 12.5 reads as "13% ties", the levels
  // 97.5 and 90 head the interval labels, a SetSize count shows as [n] while unsized tables show
  // [0], and a table's name and captions become label text.
  const WalkCase cases[] = {
      {"Moment",
       &moment,
       {"2041 | value |  | 1x1 | 0.25 | 1x1", "2034 | Coefficient |  | 1x1 | . | 1x1",
        "2113 | p |  | 1x1 | . | 1x1"}},
      {"P", &p, {"2113 | 2-tailed p | (exact tables used, 13% ties) | 1x1 | 0.0123 | 1x1"}},
      {"N", &n, {"2017 | n | (cases excluded: 4 due to outliers) | 1x1 | 17 | 1x1"}},
      {"CI", &ci, {"2064 | 97.5% CI | (t approximation) | 1x2 | [2] | 2x1"}},
      {"ARRAY_CI", &arrayCi, {"2066 | 90% Lower |  | -1x1 | [3] | 3x1", "2067 | 90% Upper |  | -1x1 | [3] | 3x1"}},
      {"VCI",
       &vci,
       {"2041 | value |  | 1x1 | 4.5 | 1x1", "2064 | CI |  | 0x1 | - | 0x1",
        "2064/2064 | 95% CI |  | 1x2 | [2] | 2x1"}},
      {"TableNs", &ns, {"2176 | Weight Group |  | -1x1 | [2] | 2x1", "2017 | Weight n |  | -1x1 | [2] | 2x1"}},
      {"TableRanks",
       &ranks,
       {"2176 | Group |  | -1x1 | [3] | 3x1", "2017 | n |  | -1x1 | [3] | 3x1",
        "2160 | Rank sum |  | -1x1 | [3] | 3x1", "2161 | Mean rank |  | -1x1 | [3] | 3x1",
        "2120 | U |  | -1x1 | [3] | 3x1"}},
      {"TablePairedNs",
       &pairedNs,
       {"2176 | Group |  | -1x1 | [0] | 0x1", "2017 | n |  | -1x1 | [0] | 0x1", "2163 | Zero |  | 1x1 | 0 | 1x1"}},
      {"TablePairedRanks",
       &pairedRanks,
       {"2176 | Group |  | -1x1 | [0] | 0x1", "2017 | n |  | -1x1 | [0] | 0x1",
        "2160 | Rank sum |  | -1x1 | [0] | 0x1", "2161 | Mean rank |  | -1x1 | [0] | 0x1",
        "2120 | U |  | -1x1 | [0] | 0x1", "2163 | Zero |  | 1x1 | 0 | 1x1"}},
      {"TableDescriptives",
       &descriptives,
       {"2176 | Group |  | -1x1 | [0] | 0x1", "2017 | n |  | -1x1 | [0] | 0x1", "2021 | Mean |  | -1x1 | [0] | 0x1",
        "2029 | SD |  | -1x1 | [0] | 0x1", "2030 | SE |  | -1x1 | [0] | 0x1"}},
      {"TableMedians",
       &medians,
       {"2176 | Group |  | -1x1 | [0] | 0x1", "2017 | n |  | -1x1 | [0] | 0x1",
        "2160 | Rank sum |  | -1x1 | [0] | 0x1", "2161 | Mean rank |  | -1x1 | [0] | 0x1",
        "2120 | U |  | -1x1 | [0] | 0x1"}},
      {"TableCategories",
       &categories,
       {"2176 | Sex Group |  | -1x1 | [2] | 2x1", "2017 |  |  | -1x1 | [2] | 2x1",
        "2164 | Male |  | -1x1 | [2] | 2x1", "2165 | Female |  | -1x1 | [2] | 2x1"}},
      {"TableCoefficients",
       &coefficients,
       {"2176 | Group |  | -1x1 | [2] | 2x1", "2034 | Coefficient |  | -1x1 | [2] | 2x1",
        "2030 | SE |  | -1x1 | [2] | 2x1", "2115 | t |  | -1x1 | [2] | 2x1", "2113 | p |  | -1x1 | [2] | 2x1",
        "2064 | CI |  | 0x1 | - | 0x1", "2064/2066 | 95% Lower |  | -1x1 | [2] | 2x1",
        "2064/2067 | 95% Upper |  | -1x1 | [2] | 2x1"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Describe(Walk(*c.record)), c.expected);
    // After each walk no layout may stay current.
    EXPECT_EQ(Results::CurrentLayout(), nullptr);
  }
}

TEST(FieldTables, TheExtentOfAnAcrossFieldIsOneRowAndTheLabelGoesBesideWithStyle0x40) {
  CI ci;
  // The interval's first field spans one row of two columns, so FieldExtent resolves it and
  // returns true.
  const Results::Field& field = *ci.GetFields()[0];
  EXPECT_EQ(field.GetStyle(), 0x3C5u);
  int32_t rows = 0, columns = 0;
  EXPECT_TRUE(Results::FieldExtent(field, rows, columns));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(columns, 2);

  TableNs ns;
  const Results::Field& counts = *ns.GetFields()[1];
  // The table's count is known only at run time, so FieldExtent returns false and leaves rows at
  // -1.
  EXPECT_FALSE(Results::FieldExtent(counts, rows, columns));
  EXPECT_EQ(rows, -1);  // a run-time count stays unresolved
  EXPECT_EQ(columns, 1);
}

// ---- rich-text runs ----------------------------------------------------------------------

struct Piece {
  // The numbers follow RichTextNextRun's out-parameters, second before first, so RichTextRun("x",
  // 3, 0, ...) reads back as second 0, first 3; plain text has -1, -1 and no font.
  std::string text;
  int32_t second, first;
  std::string font;
};

// Calls RichTextNextRun until it sets position negative, with the guard ending the loop after 100
// pieces; every call's piece is kept, including the last, which for a text ending in a run is the
// empty piece the expected list shows.
std::vector<Piece> Pieces(const CStr& text) {
  std::vector<Piece> pieces;
  int32_t position = 0;
  for (int guard = 0; position >= 0 && guard < 100; ++guard) {
    Piece piece;
    CStr font;
    piece.text = RichTextNextRun(text, position, piece.second, piece.first, font).c_str();
    piece.font = font.c_str();
    pieces.push_back(piece);
  }
  return pieces;
}

// gtest needs equality and a printer to compare and report vectors of pieces.
bool operator==(const Piece& a, const Piece& b) {
  return a.text == b.text && a.second == b.second && a.first == b.first && a.font == b.font;
}

void PrintTo(const Piece& p, std::ostream* os) {
  *os << "{" << p.text << "," << p.second << "," << p.first << "," << p.font << "}";
}

TEST(RichText, RunsAndPlainTextArePiecedApart) {
  const CStr text = CStr("Mean of ") + RichTextRun("x", 3, 0, "Symbol") + " and " + RichTextRun("2", 1, 2, "Arial");
  const std::vector<Piece> expected = {
      {"Mean of ", -1, -1, ""}, {"x", 0, 3, "Symbol"}, {" and ", -1, -1, ""}, {"2", 2, 1, "Arial"}, {"", -1, -1, ""}};
  EXPECT_EQ(Pieces(text), expected);
  // Stripping drops the run markers and keeps only the visible text of each run.
  EXPECT_STREQ(RichTextStrip(text), "Mean of x and 2");
}

// A byte 255 is also the letter y with diaeresis, which a variable's name may hold; a
// marker that starts no complete run is text, and nothing is read past the end.
TEST(RichText, AByte255ThatStartsNoCompleteRunIsPlainText) {
  struct Case {
    const char* what;
    CStr text;
  } const cases[] = {
      {"letter in a name", CStr("Ma\xFFtre")},
      {"letter at the end", CStr("Caf\xFF")},
      {"two bytes after the marker", CStr("ab\xFF\x02\x03")},
      {"font name beyond the end", CStr("ab\xFF\x02\x03\x20"
                                        "Ari")},
      {"no closing marker", CStr("ab\xFF\x02\x03\x02Ztext")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each text must come back as one plain piece holding the whole string, and stripping must
    // leave it unchanged; the last three cases begin a run but end before its parts are complete.
    const std::vector<Piece> pieces = Pieces(c.text);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], (Piece{c.text.c_str(), -1, -1, ""}));
    EXPECT_STREQ(RichTextStrip(c.text), c.text);
  }
  // A name with the letter before a real run keeps the letter and finds the run.
  const CStr mixed = CStr("Ma\xFFtre ") + RichTextRun("2", 0, 0, "Arial");
  EXPECT_STREQ(RichTextStrip(mixed), "Ma\xFFtre 2");
}

}  // namespace
