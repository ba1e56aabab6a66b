// Fixture of the statistical tests' unit tests: a dataset found on the simulated sheet,
// a test object bound to a parameter set over it, the user's choices set by label, the
// validate pass, and the calculation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "data/variable.h"
#include "sheet_support.h"
#include "stats/parameters.h"
#include "stats/stat_test.h"

namespace stats_test {

struct Raised {
  int32_t code = 0;
  std::string text;
};

// A relative comparison (limits: alpha comes from a float level), measured on values of
// at least 1 so that a limit near 0 is not held to more digits than its neighbours.
inline ::testing::AssertionResult Near(double actual, double expected, double relative = 1e-6) {
  if (std::isnan(expected)
          ? std::isnan(actual)
          : (actual == expected || std::fabs(actual - expected) <= relative * std::max(1.0, std::fabs(expected))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

class StatsTest : public sheet_test::DatasetTest {
 protected:
  void TearDown() override;

  // A dataset from rows at B2 of a fresh Excel (at B1 with headerRow 0, so that a header and
  // 65,535 values fit Excel 8's 65,536 rows): the first row bold; with two header rows the
  // second in italics (repeated measures under a common label, or independent groups).
  void Dataset(const std::vector<std::vector<std::string>>& rows, bool twoHeaderRows = false, int32_t headerRow = 1);
  // The dataset's variable of that display name (fails the test when none).
  Variable* Var(const std::string& name);
  // The user's type for a column (nominal for a factor of texts).
  void SetType(const std::string& name, int32_t type) { Var(name)->GetSource()->SetType(type); }
  // Creates the registered test of the command id and binds a parameter set to it.
  ::Test* Create(int32_t commandId);
  // The choice of the entry whose descriptor has the label id: variables, a number, or a
  // long (hypothesis and option index).
  void Choose(int32_t label, std::vector<Variable*> variables);
  void Number(int32_t label, double value);
  void Long(int32_t label, int32_t value);
  void Bool(int32_t label, bool value);
  // An empty field (an optional level left empty).
  void Clear(int32_t label);
  // Apply, validate and calculate everything; the message raised, code 0 when none.
  Raised Run();

  CRefPtr<DatasetSourceExcel> source;
  CRefPtr<::Test> test;
  CRefPtr<Parameters> set;

 private:
  Parameters::Entry* EntryOf(int32_t label);
};

}  // namespace stats_test
