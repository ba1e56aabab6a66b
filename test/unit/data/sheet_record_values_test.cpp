// Record arrays: what a damaged or hand-edited dataset or variable record gives when read,
// and that the arrays written read back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/records.h"

namespace {

// A column array of values; each entry a number, a text, a bool or an error.
struct Cell {
  // Number and bool cells keep their value in number, with a bool stored as 1 or 0. An error cell
  // keeps its error code there too, so Column reads number for every kind except text.
  enum Kind { kNumber, kText, kBool, kError } kind;
  double number = 0;
  const char* text = "";
};
Cell N(double n) { return {Cell::kNumber, n, ""}; }
Cell S(const char* s) { return {Cell::kText, 0, s}; }
Cell B(bool b) { return {Cell::kBool, b ? 1.0 : 0.0, ""}; }
// The error code is held as a double here. Column casts it back to WORD, so E() always writes the
// #NUM! error.
Cell E() { return {Cell::kError, xlerrNum, ""}; }

// Builds an n-by-1 array with one row per cell, in the order given. This is the shape that
// ReadDatasetRecordValues and ReadVariableRecordValues take as a record.
XlOper Column(const std::vector<Cell>& cells) {
  XlOper out;
  out.Resize(static_cast<int32_t>(cells.size()), 1);
  for (size_t i = 0; i < cells.size(); ++i) {
    // Element hands back the plain XLOPER, so it is cast to XlOper to reach the typed setters.
    XlOper& e = static_cast<XlOper&>(out.Element(static_cast<int32_t>(i), 0));
    switch (cells[i].kind) {
      case Cell::kNumber:
        e.SetNumber(cells[i].number);
        break;
      case Cell::kText:
        e.SetString(cells[i].text);
        break;
      case Cell::kBool:
        e.SetBool(cells[i].number != 0);
        break;
      case Cell::kError:
        e.SetError(static_cast<WORD>(cells[i].number));
        break;
    }
  }
  return out;
}

// These are the codes a variable record holds in its second row. The same constants serve as the
// record content and as the expected type.
constexpr int32_t kNominal = 0x2000101, kOrdinal = 0x2000202, kContinuous = 0x8000404, kString = 0x4000005,
                  kLong = 0x4000003;

// One row of a dataset record that cannot be used falls back on its own, and the rows after it are
// still read. In "an unknown layout code", layout 5 becomes 6, yet name "x" and identifier 1 are
// kept. A name that is not text gives "", and an identifier that is text gives false. Fewer than
// four rows makes the record incomplete.
TEST(RecordValues, DatasetRecordsTakeOnlyValidRows) {
  struct Case {
    const char* what;
    std::vector<Cell> rows;
    bool complete;
    int32_t layout;
    const char* name;
    bool identifier;
  } const cases[] = {
      {"as written", {N(1), N(2), S("Blood pressure"), B(true)}, true, 2, "Blood pressure", true},
      {"independent, numbered", {N(1), N(1.9), S(""), B(false)}, true, 1, "", false},
      {"a layout that is no number", {N(1), S("list"), N(3), S("yes")}, true, 6, "", false},
      {"an unknown layout code", {N(1), N(5), S("x"), N(1)}, true, 6, "x", true},
      {"the detect code itself", {N(1), N(6), S(""), B(false)}, true, 6, "", false},
      {"an error as layout", {N(1), E(), S(""), B(false)}, true, 6, "", false},
      {"two rows only", {N(1), N(1)}, false, 6, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DatasetRecordValues r = ReadDatasetRecordValues(Column(c.rows));
    EXPECT_EQ(r.complete, c.complete);
    EXPECT_EQ(r.layout, c.layout);
    EXPECT_STREQ(r.name.c_str(), c.name);
    EXPECT_EQ(r.identifier, c.identifier);
  }
  // Not a column: nothing.
  XlOper wide;
  wide.Resize(1, 4);
  // A 1-by-4 row and a single number are not columns, so neither counts as complete.
  EXPECT_FALSE(ReadDatasetRecordValues(wide).complete);
  EXPECT_FALSE(ReadDatasetRecordValues(XlOper::FromNumber(5)).complete);
}

// The type in row two is kept only when it is one of the five codes. Rows from the third on are
// read as label, kind, value triples. hasCategories is true once there are rows past the type,
// even when no triple survives, as in "a type that is text".
TEST(RecordValues, VariableRecordsKeepValidTypesKindsAndWholeTriples) {
  // NaN never equals itself, so expected missing values are checked with isnan below.
  const double missing = std::numeric_limits<double>::quiet_NaN();
  struct Expected {
    const char* label;
    int32_t kind;
    double value;
  };
  struct Case {
    const char* what;
    std::vector<Cell> rows;
    bool hasType;
    int32_t type;
    bool hasCategories;
    std::vector<Expected> categories;
  } const cases[] = {
      {"each of the five types", {N(1), N(kNominal)}, true, kNominal, false, {}},
      {"ordinal", {N(1), N(kOrdinal)}, true, kOrdinal, false, {}},
      {"continuous", {N(1), N(kContinuous)}, true, kContinuous, false, {}},
      {"string", {N(1), N(kString)}, true, kString, false, {}},
      {"long", {N(1), N(kLong)}, true, kLong, false, {}},
      {"an array type would make cells pointers", {N(1), N(kContinuous | 0x40)}, false, 0, false, {}},
      {"a type of zero-sized cells", {N(1), N(15)}, false, 0, false, {}},
      {"a type that is text", {N(1), S("nominal"), N(4), S("x"), S("2")}, false, 0, true, {}},
      {"one row", {N(1)}, false, 0, false, {}},
      {"valued categories",
       {N(1), N(kOrdinal), S("Low"), N(2), N(1), S("High"), N(2), N(3), S("No"), N(1), N(0)},
       true,
       kOrdinal,
       true,
       {{"Low", 2, 1}, {"High", 2, 3}, {"No", 1, 0}}},
      {"kinds out of range, a boolean of 5, a value that is text or missing",
       {N(1), N(kNominal), S("a"), N(7), N(3), S("b"), N(1), N(5), S("c"), N(2), S("three"), S("d"), N(2), E()},
       true,
       kNominal,
       true,
       {{"a", 0, missing}, {"b", 0, missing}, {"c", 0, missing}, {"d", 0, missing}}},
      {"an incomplete last triple and a label that is no text",
       {N(1), N(kNominal), S("a"), N(0), E(), N(12), N(0), E(), S("b"), N(0)},
       true,
       kNominal,
       true,
       {{"a", 0, missing}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VariableRecordValues r = ReadVariableRecordValues(Column(c.rows));
    EXPECT_EQ(r.hasType, c.hasType);
    // Without a type, r.type is not checked, since the test expects nothing of it.
    if (c.hasType) {
      EXPECT_EQ(r.type, c.type);
    }
    EXPECT_EQ(r.hasCategories, c.hasCategories);
    // ASSERT rather than EXPECT keeps the loop below from indexing past r.categories.
    ASSERT_EQ(r.categories.size(), c.categories.size());
    for (size_t i = 0; i < c.categories.size(); ++i) {
      EXPECT_STREQ(r.categories[i].label.c_str(), c.categories[i].label);
      EXPECT_EQ(r.categories[i].kind, c.categories[i].kind);
      if (std::isnan(c.categories[i].value))
        EXPECT_TRUE(std::isnan(r.categories[i].value));
      else
        EXPECT_EQ(r.categories[i].value, c.categories[i].value);
    }
  }
}

TEST(RecordValues, WrittenArraysReadBackUnchanged) {
  XlOper values;
  // This writes layout 1, the name and identifier false as a four-row record, which is then read
  // back.
  MakeDatasetRecordValues(values, 1, "Yield", false);
  const DatasetRecordValues d = ReadDatasetRecordValues(values);
  EXPECT_TRUE(d.complete);
  EXPECT_EQ(d.layout, 1);
  EXPECT_STREQ(d.name.c_str(), "Yield");
  EXPECT_FALSE(d.identifier);

  // categories[1] keeps its default kind and value. It stands for a category with no value, which
  // is checked as written and as read.
  std::vector<VariableRecordCategory> categories(2);
  categories[0].label = "Low";
  categories[0].kind = 2;
  categories[0].value = 1.5;
  categories[1].label = "Other";
  MakeVariableRecordValues(values, kOrdinal, categories);
  // 8 rows come from 2 leading rows plus 3 rows for each of the 2 categories.
  ASSERT_EQ(values.GetRows(), 8);
  // The missing value of a category without one is written as the missing double.
  const XLOPER& noValue = values.Element(7, 0);
  // Flag bits are masked off so that only the base type is compared.
  ASSERT_EQ(noValue.xltype & kXlTypeMask, xltypeNum);
  EXPECT_TRUE(std::isnan(noValue.val.num));
  // isnan alone would accept either sign, so the sign bit checks that the missing double written
  // is the negative NaN.
  EXPECT_TRUE(std::signbit(noValue.val.num));
  const VariableRecordValues v = ReadVariableRecordValues(values);
  EXPECT_EQ(v.type, kOrdinal);
  ASSERT_EQ(v.categories.size(), 2u);
  EXPECT_EQ(v.categories[0].value, 1.5);
  // Read back, the category that had no value keeps kind 0.
  EXPECT_EQ(v.categories[1].kind, 0);
}

}  // namespace
