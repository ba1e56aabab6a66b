// The framework over the data model: descriptives of variables, their kinds and sharing,
// paired statistics, value records and tables filled from variables, and field values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/criteria.h"
#include "foundation/stdexception.h"
#include "stats/stat_test.h"
#include "data/value.h"
#include "support_data.h"
#include "support_values.h"
#include "support_walker.h"
#include "stats/descriptives.h"
#include "stats/result_tables.h"
#include "stats/value_records.h"

namespace {

using stats_test::MemoryDataset;
using stats_test::MemorySource;
using stats_test::NA;

// 22 cells with two NA, so 20 values; 5.0 appears three times, more than any other value, so the
// mode is 5.
const std::vector<double> kA = {3.1, -2.4, 5.0, 5.0, NA,   0.7, 12.25, -2.4, 8.1, NA,  4.4,
                                6.6, -0.9, 5.0, 2.2, 9.75, 1.1, 3.3,   7.7,  0.5, 4.4, 2.2};

TEST(VariableDescriptives, AColumnIsReadSortedWithItsMissingCellsFirst) {
  MemoryDataset data;
  Variable* x = data.Add("Weight", kA);
  Descriptives* d = ContinuousDescriptivesFor(x, kRequestAll);
  ASSERT_NE(d, nullptr);
  // rows counts every cell and n only the values: 22 and 20.
  EXPECT_EQ(d->rows, 22);
  EXPECT_EQ(d->n, 20);
  EXPECT_EQ(d->missing, 2);
  EXPECT_NEAR(d->sd, 3.8797517554877818, 1e-13);      // sd(x)
  EXPECT_NEAR(d->median, 3.8500000000000001, 1e-13);  // median(x)
  // Type 7 on the 20 sorted values: position 1 + 0.75 × 19 = 15.25 lies between the 15th value 5
  // and the 16th 6.6, so 5 + 0.25 × 1.6 = 5.4.
  EXPECT_EQ(d->Percentile(75, 0, 0), 5.4);            // quantile(x,.75,type=7)
  EXPECT_EQ(d->minimum, -2.4);
  EXPECT_EQ(d->mode, 5);
  // sort(x)[c(5,14)+1]
  Interval median = d->PercentileInterval(50, 95, 0);
  // The 6th and 15th of the sorted values, 1.1 and 5.
  EXPECT_EQ(median.lower, 1.1);
  EXPECT_EQ(median.upper, 5);

  // Cached in the variable and shared by an equal request.
  EXPECT_EQ(x->GetDescriptives(), static_cast<CRefCounted*>(d));
  // The first request asked for everything, so a later narrower request finds the object cached in
  // the variable and gets that same object back.
  EXPECT_EQ(DescriptivesFor(x, kDescMean), d);
}

TEST(VariableDescriptives, TheKindFollowsTheVariablesType) {
  MemoryDataset data;
  // Code 0 is the missing category here: five coded cells, one missing, and Female, code 2, occurs
  // three times.
  Variable* sex = data.AddNominal("Sex", {"Male", "Female"}, {1, 2, 2, 0, 1, 2});
  DescriptivesGeneral* d = DescriptivesFor(sex, kDescCounts);
  DescriptivesCategorical* categorical = dynamic_cast<DescriptivesCategorical*>(d);
  ASSERT_NE(categorical, nullptr);
  EXPECT_EQ(categorical->n, 5);
  EXPECT_EQ(categorical->missing, 1);
  ASSERT_NE(categorical->modal.Get(), nullptr);
  EXPECT_STREQ(categorical->modal->GetLabel(), "Female");
  // A nominal variable has no continuous descriptives, so this call gives null.
  EXPECT_EQ(ContinuousDescriptivesFor(sex, kDescMean), nullptr);
}

TEST(VariableDescriptives, CategoricalModeScansTheMissingCategoryToo) {
  // In the first case the missing category's count of 5 beats 3 and 3, and its label is expected
  // to read empty; in the second the top count ties at 4, and no modal category is kept.
  struct Case {
    const char* what;
    std::vector<double> codes;
    const char* modal;  // null: none
  } const cases[] = {
      {"counts 5 (missing), 3, 3", {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2}, ""},
      {"counts 0, 4, 4", {1, 1, 1, 1, 2, 2, 2, 2}, nullptr},
      {"counts 1, 2, 3", {0, 1, 1, 2, 2, 2}, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDataset data;
    Variable* v = data.AddNominal("Group", {"A", "B"}, c.codes);
    DescriptivesCategorical* d = static_cast<DescriptivesCategorical*>(DescriptivesFor(v, kDescCounts));
    if (c.modal == nullptr) {
      EXPECT_EQ(d->modal.Get(), nullptr);
    } else {
      ASSERT_NE(d->modal.Get(), nullptr);
      EXPECT_STREQ(d->modal->GetLabel(), c.modal);
    }
  }
}

TEST(VariableDescriptives, PairedStatisticsMatchRAndDifferentPairsStayApart) {
  MemoryDataset data;
  Variable* x = data.Add("X", {1.2, 3.4, 2.2, 5.9, 4.1, 6.3, 2.8});
  Variable* y = data.Add("Y", {2.0, 4.1, 2.9, 7.7, 3.8, 8.1, 3.0});
  Variable* u = data.Add("U", {5, 1, 4, 2, 3, 6, 0});
  CRefPtr<CoDescriptives> xy = CoDescriptivesFor(x, y, kRequestAll);
  EXPECT_EQ(xy->n, 7);
  EXPECT_NEAR(xy->r, 0.96547261719716404, 1e-13);          // cor(x,y)
  // The covariance divides by n, while R's cov divides by n - 1, hence the factor (n-1)/n in the
  // reference.
  EXPECT_NEAR(xy->covariance, 3.7485714285714282, 1e-13);  // cov(x,y)*(n-1)/n
  EXPECT_NEAR(xy->r2, xy->r * xy->r, 1e-15);
  // Asking with the variables crosswise gives the same object, not a second one.
  EXPECT_EQ(CoDescriptivesFor(y, x, kRequestAll).Get(), xy.Get());  // crosswise the same pair

  // Rows alone (every row of all three) do not make another pair the same pair.
  CRefPtr<CoDescriptives> xu = CoDescriptivesFor(x, u, kRequestAll);
  EXPECT_NE(xu.Get(), xy.Get());
  EXPECT_NEAR(xu->r, 0.098599427741537529, 1e-13);  // cor(x,u)
}

TEST(VariableDescriptives, ADatasetWhoseLastHolderIsADescriptiveObjectIsFreed) {
  // MemorySource::destroyed counts freed sources, so the expectation after the block shows this
  // dataset went at the block's end even though held still refers to its descriptives.
  const int32_t before = MemorySource::destroyed;
  CRefPtr<Descriptives> held;
  {
    MemoryDataset data;
    Variable* x = data.Add("X", {1, 2, 3, 4});
    held = ContinuousDescriptivesFor(x, kDescSpread);
  }
  EXPECT_EQ(MemorySource::destroyed, before + 1);
  // For 1, 2, 3, 4 the squared deviations from 2.5 sum to 5, divided by n - 1 = 3.
  EXPECT_NEAR(held->variance, 5.0 / 3, 1e-15);  // what was computed stays readable
  // Releases the last reference before the test ends.
  held = nullptr;
}

TEST(VariableRecords, NCountsTheValuesAndTheRowsExcludedForMissingValues) {
  MemoryDataset data;
  Variable* x = data.Add("X", {1, NA, 3, NA, NA, 6});
  // Paired applies criteria that drop rows with a missing value; with one variable that leaves
  // three of the six rows.
  CRefPtr<Variables> paired = Variables(x).Paired();
  N n;
  n.excludedOutliers = 2;
  // SetFromVariable is expected to give back its second argument; n takes the three values left
  // and excludedMissing the three rows dropped.
  EXPECT_EQ(n.SetFromVariable(paired->GetAt(0), 49), 49);
  EXPECT_EQ(n.n, 3);
  EXPECT_EQ(n.excludedMissing, 3);
  EXPECT_EQ(n.excludedOutliers, 2);  // left as it was
  N plain;
  plain.SetFromVariable(x, 0);
  // Without criteria nothing is excluded, and all six rows count, NA cells included.
  EXPECT_EQ(plain.n, 6);
  EXPECT_EQ(plain.excludedMissing, 0);  // no criteria
}

TEST(VariableRecords, PositionsBecomeValuesAndPositionsOutsideTheRowsMissing) {
  MemoryDataset data;
  Variable* x = data.Add("X", {10, 20, 30, 40, 50});
  struct Case {
    const char* what;
    double lower, upper;
    double expectedLower, expectedUpper;
  } const cases[] = {
      {"rows 1 and 3", 1.0, 3.7, 20, 40},          {"one-sided: infinity stays", 3.0, INFINITY, 40, INFINITY},
      {"missing stays", NA, 0.0, NA, 10},          {"beyond the last row", 2.0, 5.0, 30, NA},
      {"before the first row", -1.0, 4.0, NA, 50},
  };
  // The limits hold row positions; a position keeps its integer part and reads that row counting
  // from 0, so 1.0 and 3.7 give 20 and 40. Infinity and NA pass through, and positions 5 and -1,
  // outside rows 0 to 4, become missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CI ci;
    ci.limits[0] = c.lower;
    ci.limits[1] = c.upper;
    ci.PositionsToValues(x);
    // NaN never equals itself, so a missing expectation is checked with isnan.
    if (IsMissing(c.expectedLower) && !std::isinf(c.expectedLower)) {
      EXPECT_TRUE(std::isnan(ci.Lower()));
    } else {
      EXPECT_EQ(ci.Lower(), c.expectedLower);
    }
    if (std::isnan(c.expectedUpper)) {
      EXPECT_TRUE(std::isnan(ci.Upper()));
    } else {
      EXPECT_EQ(ci.Upper(), c.expectedUpper);
    }
  }
}

TEST(VariableTables, NamesComeFromTheCommonPartOfTheVariablesNames) {
  MemoryDataset data;
  Variable* male = data.Add("Weight - Male", {60, 72, 81, 77});
  Variable* female = data.Add("Weight - Female", {55, 61, 58});
  Variables list(male, female);
  TableNs table;
  table.SetSize(2);
  // SetNames splits off the shared leading part "Weight" and keeps the rest as row names;
  // FieldLabel then puts the table name before the field's label text.
  table.SetNames(list);
  EXPECT_STREQ(table.name, "Weight");
  EXPECT_STREQ(table.rowNames[0], "Male");
  EXPECT_STREQ(table.rowNames[1], "Female");
  CStr label;
  table.FieldLabel(label, *table.GetFields()[1], "n");
  EXPECT_STREQ(label, "Weight n");

  TableDescriptives descriptives;
  Variable* other = data.Add("Height", {1.7, 1.8});
  Variables three(male, female);
  three.AddUnique(other);
  // Height shares no leading part, so it keeps its full name as a row while the table name stays
  // "Weight".
  EXPECT_EQ(descriptives.SetFromVariables(three, 1), 9);
  EXPECT_STREQ(descriptives.name, "Weight");
  EXPECT_STREQ(descriptives.rowNames[1], "Female");
  EXPECT_STREQ(descriptives.rowNames[2], "Height");  // the trailing row takes the full name
  EXPECT_EQ(descriptives.n[0], 4);
  // 290 / 4 = 72.5; the SD of 55, 61, 58 is 3; for 1.7 and 1.8 the SD is about 0.0707, and
  // dividing by the square root of 2 gives 0.05.
  EXPECT_NEAR(descriptives.mean[0], 72.5, 1e-13);  // mean(c(60,72,81,77))
  EXPECT_NEAR(descriptives.sd[1], 3, 1e-13);       // sd(c(55,61,58))
  EXPECT_NEAR(descriptives.se[2], 0.05, 1e-13);    // sd(c(1.7,1.8))/sqrt(2)
}

// ---- field values and their extents -------------------------------------------------------

class ValuesRecord : public Results {
 public:
  // Four field kinds over four member kinds: a dynamic double array, a counted Variable pointer, a
  // nested ci and a string.
  const Field* const* GetFields() const override {
    static FieldTable table;
    return BuildFieldTable(table, Results::GetFields(), [this] {
      static Field array(Field::DoubleArray(2021, this, &values, kRequestAll, 0));
      static Field object(Field::Object(2017, this, &variable, kRequestAll, 0));
      static Field interval(Field::Nested(2064, this, ci, kRequestAll, 0));
      static Field text(Field::String(2176, this, name, kRequestAll, 0));
    });
  }
  CDynArrayOf<double> values;
  CRefPtr<Variable> variable;
  CI ci;
  CStr name = "Weight";
};

TEST(FieldValues, ValuesAndExtentsComeFromTheMembers) {
  MemoryDataset data;
  ValuesRecord record;
  // Values 0, 0.5, ..., 3, so element 3 is 1.5.
  for (int i = 0; i < 7; ++i) record.values.Add(i * 0.5);
  record.variable = data.Add("X", {1, 2, 3, NA, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  // 13 rows with one NA; the paired criteria leave 12 values, which FieldExtentOf reports for the
  // object field.
  record.variable = Variables(record.variable).Paired()->GetAt(0);  // 12 values under its criteria
  const Results::Field* const* fields = record.GetFields();

  CValue value;
  record.FieldValue(*fields[0], value);
  EXPECT_EQ(value.GetType(), TypeContinuous | TypeArray);
  EXPECT_EQ(value.GetCount(), 7);
  EXPECT_EQ(static_cast<const double*>(value.GetPointer())[3], 1.5);
  int32_t rows = 0, columns = 0;
  // FieldExtentOf reads the run-time counts from this object, so the array's extent is its 7
  // elements.
  record.FieldExtentOf(*fields[0], rows, columns);
  EXPECT_EQ(rows, 7);
  record.FieldExtentOf(*fields[1], rows, columns);
  EXPECT_EQ(rows, 12);

  record.FieldValue(*fields[1], value);
  EXPECT_TRUE(value.IsObjectOfType(Variable::TypeTag()));
  record.FieldValue(*fields[3], value);
  EXPECT_STREQ(value.GetString(), "Weight");

  // Both extents of an interval: one row of two across, two values by the value.
  Results& ci = record.ci;
  const Results::Field& limits = *ci.GetFields()[0];
  EXPECT_TRUE(Results::FieldExtent(limits, rows, columns));
  // rows * 10 + columns packs both numbers: 12 is one row of two columns from the static extent,
  // 21 is two rows of one column from the object.
  EXPECT_EQ(rows * 10 + columns, 12);
  EXPECT_TRUE(ci.FieldExtentOf(limits, rows, columns));
  EXPECT_EQ(rows * 10 + columns, 21);
  record.ci.limits[0] = 1.25;
  ci.FieldValue(limits, value);
  EXPECT_EQ(value.GetCount(), 2);
  // The value written into the record just before is read back at element 0.
  EXPECT_EQ(*static_cast<const double*>(value.ElementPtr(0)), 1.25);
}

}  // namespace

namespace {

// A divisor of 0 raises message 144 naming the variables joined by ", " in their order; the
// divisor 0.5 at the end raises nothing, and a throw there would fail the test.
TEST(VariableChecks, ADivisorOfZeroNamesTheVariables) {
  MemoryDataset data;
  Variable* a = data.Add("Before", {1, 2});
  Variable* b = data.Add("After", {3, 4});
  try {
    ::Test::CheckDivisorOf(0, 2029, Variables(a, b));
    FAIL() << "nothing raised";
  } catch (CStdException* e) {
    EXPECT_EQ(e->GetCode(), 144);
    EXPECT_STREQ(e->GetMessage(), "Test cannot be computed.  SD of Before, After is zero.");
    e->Delete();
  }
  ::Test::CheckDivisorOf(0.5, 2029, Variables(a, b));
}

}  // namespace
