// Dunnett and studentized-range critical values: table choice, rows, interpolation, the shape of
// the tables, and sizes outside them.
#include <gtest/gtest.h>

#include "numerics/critical_tables.h"
#include "numerics/missing.h"

namespace {

// The callers form alpha from a float level, so it is only near 0.05 or 0.01.
const double k95 = 1.0 - static_cast<double>(95.0f) * 0.01;
const double k99 = 1.0 - static_cast<double>(99.0f) * 0.01;

TEST(CriticalTables, TabulatedRowsAndInterpolation) {
  struct Case {
    double (*lookup)(double, int32_t, uint32_t);
    double alpha;
    int32_t k;
    uint32_t df;
    double expected;
  } const cases[] = {
      {StudentizedRangeCritical, k95, 3, 10, 3.88},
      {StudentizedRangeCritical, k99, 3, 10, 5.27},
      {StudentizedRangeCritical, k95, 2, 22, (2.95 + 2.92) / 2},  // halfway from df 20 to df 24
      {StudentizedRangeCritical, k95, 2, 120, 2.80},              // the 120 row exactly
      {StudentizedRangeCritical, k95, 2, 121, 2.77},              // the infinity row
      {StudentizedRangeCritical, k95, 2, 1, 18.0},                // first row
      {StudentizedRangeCritical, k99, 20, 1, 298.0},
      {StudentizedRangeCritical, k95, 5, 12, 4.51},  // qtukey(0.95, 5, 12)
      {StudentizedRangeCritical, k99, 6, 30, 5.24},  // qtukey(0.99, 6, 30)
      {DunnettCritical, k95, 2, 1000, 1.96},
      {DunnettCritical, k99, 2, 1000, 2.58},
      {DunnettCritical, k95, 10, 5, 3.97},
      {DunnettCritical, k99, 4, 5, 4.98},
      {DunnettCritical, k95, 4, 12, 2.68},  // two-sided many-to-one, three treatments
      // df 45 lies a quarter of the way from the df 40 row to the df 60 row.
      {DunnettCritical, k95, 2, 45, 2.02 + (2.00 - 2.02) * 0.25},
      {DunnettCritical, k99, 10, 45, 3.44 + (3.37 - 3.44) * 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << (&c - std::data(cases)));
    EXPECT_NEAR(c.lookup(c.alpha, c.k, c.df), c.expected, 1e-6) << c.alpha << " " << c.k << " " << c.df;
  }
  // Alpha is matched to the nearer table.
  EXPECT_EQ(DunnettCritical(0.02, 2, 10), DunnettCritical(k99, 2, 10));
  EXPECT_EQ(DunnettCritical(0.04, 2, 10), DunnettCritical(k95, 2, 10));
}

TEST(CriticalTables, ValuesRiseAlongRowsAndFallDownColumns) {
  for (double alpha : {k95, k99}) {
    SCOPED_TRACE(alpha);
    for (uint32_t df = 5; df <= 130; ++df) {
      for (int32_t k = 2; k <= 20; ++k) {
        const double q = StudentizedRangeCritical(alpha, k, df);
        if (k > 2) {
          EXPECT_GT(q, StudentizedRangeCritical(alpha, k - 1, df)) << k << " " << df;
        }
        EXPECT_GE(StudentizedRangeCritical(alpha, k, df - 1), q) << k << " " << df;
        if (k <= 10) {
          const double d = DunnettCritical(alpha, k, df);
          if (k > 2) {
            EXPECT_GT(d, DunnettCritical(alpha, k - 1, df)) << k << " " << df;
          }
          if (df > 5) {
            EXPECT_GE(DunnettCritical(alpha, k, df - 1), d) << k << " " << df;
          }
          // Comparing with one control needs less than the range of all k means.
          EXPECT_LT(d, q) << k << " " << df;
        }
      }
    }
  }
}

TEST(CriticalTables, SizesOutsideTheTablesGiveMissing) {
  EXPECT_TRUE(IsMissing(DunnettCritical(k95, 2, 4)));
  EXPECT_TRUE(IsMissing(DunnettCritical(k95, 2, 0)));
  EXPECT_TRUE(IsMissing(DunnettCritical(k95, 1, 10)));
  EXPECT_TRUE(IsMissing(DunnettCritical(k95, 11, 10)));
  EXPECT_TRUE(IsMissing(DunnettCritical(k95, -3, 10)));
  EXPECT_TRUE(IsMissing(StudentizedRangeCritical(k95, 3, 0)));
  EXPECT_TRUE(IsMissing(StudentizedRangeCritical(k95, 1, 10)));
  EXPECT_TRUE(IsMissing(StudentizedRangeCritical(k99, 21, 10)));
  EXPECT_TRUE(IsMissing(StudentizedRangeCritical(theMissingValue, 3, 10)));
  EXPECT_TRUE(IsMissing(DunnettCritical(theMissingValue, 3, 10)));
  EXPECT_NEAR(StudentizedRangeCritical(k95, 20, UINT32_MAX), 5.01, 1e-6);
}

}  // namespace
