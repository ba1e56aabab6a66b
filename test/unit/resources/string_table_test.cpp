// The add-in's string table, as compiled from addin/resources/quorvex.rc: a sample of
// ids against their exact bytes, special bytes and line breaks included.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rcdata.h"

namespace {

// This is the module name the add-in's resources are registered under, and every lookup here goes
// through it.
constexpr std::string_view kAddin = "quorvex.xll";

// Texts are compared byte for byte, including single bytes such as \x95 and \xB7, embedded line
// breaks, doubled %% and trailing blanks.
TEST(AddinStringTable, SampleOfTexts) {
  struct Case {
    uint32_t id;
    std::string_view text;
  };
  // The cases need not be in id order (2123 follows 2128), so a lookup does not depend on the
  // order of earlier calls.
  const Case cases[] = {
      {1, "Quorvex"},
      {3, "Microsoft Excel + Quorvex"},
      {15, "Loading Quorvex..."},
      {23, "Dataset %1"},
      {34,
       "New dataset found.\n\n\x95 To setup the dataset properties, click OK.\n\x95 To cancel running the test , "
       "click Cancel."},
      {52, "% difference"},
      {64, "No dataset was found.  Select a cell within your dataset, and then choose the command again."},
      {98, "Another category is already assigned the ordinal value =%2.  All categories must have unique values.  "},
      {100,
       "Too many categories in variable %1.  Maximum limit is 256 categories.  Either\n\xB7 reduce number of "
       "categories\n\xB7 change type to continuous"},
      {160, "All cells must contain the same number of observations.  Unbalanced 2-way ANOVAs are not supported.  "},
      {304, "Interrupted - ESC key pressed.  \n\n%1 reports have been updated."},
      {1029, "1-way between subjects ANOVA "},
      {1043, "Mann-Whitney test"},
      {1505,
       "Dataset for %1 must contain continuous/ordinal data, either in\n\n \xB7 independent dataset with 2 "
       "groups,\n \xB7 list dataset containing a factor and data variable."},
      {1508,
       "Dataset for %1 must be either a:\n\n \xB7 2-way contingency table, \n \xB7 list dataset, containing 2 "
       "categorical variables.."},
      {2100, "X\xB2"},
      {2127, "R\xB2"},
      {2128, "Adjusted R\xB2"},
      {2123, "Wilcoxon's W"},
      {2221, "exact tables used, %1%% ties"},
      {2702, "Far outlier "},
      {5024, "Alternative hypothesis"},
      {6004, "%1 must be a percentage between %2%% and %3%%"},
      {7041, "99%"},
      {7100, "LSD"},
      {8005, "Groups must be selected from the same variable.\n"},
      {8205, "%1"},
      {57345, "QUORVEX.COMMAND"},
      {57370, "  (ESC to cancel)"},
      {57501, "Unable to coerce array...."},
      {57503,
       "Unable to initalise OLE automation.  If you have more than one copy of Microsoft Excel running please "
       "close them and try again."},
  };
  for (const Case& c : cases) {
    std::string_view text;
    // ASSERT stops at the first missing id instead of comparing an empty view, and streaming c.id
    // names the failing id.
    ASSERT_TRUE(rcdata::FindString(kAddin, c.id, &text)) << c.id;
    EXPECT_EQ(text, c.text) << c.id;
  }
}

TEST(AddinStringTable, TextsChosenForTheProgramExist) {
  // Ids that the program loads although no wording was fixed for them.
  for (uint32_t id : {4u, 16u, 17u, 1509u, 2007u, 57344u, 61703u, 10004u, 20095u, 6700u}) {
    std::string_view text;
    EXPECT_TRUE(rcdata::FindString(kAddin, id, &text)) << id;
    EXPECT_FALSE(text.empty()) << id;
  }
}

TEST(AddinStringTable, IdsWithoutTextAreAbsent) {
  // The range runs from id 0 up to 65535 and includes ids that fall between present ones, such as
  // 2, 1010 and 9999.
  for (uint32_t id : {0u, 2u, 1010u, 1162u, 1201u, 9999u, 65535u}) {
    std::string_view text;
    EXPECT_FALSE(rcdata::FindString(kAddin, id, &text)) << id;
  }
}

TEST(AddinStringTable, IsSortedWithOneTextPerId) {
  const rcdata::ModuleResources* res = rcdata::FindModule(kAddin);
  ASSERT_NE(res, nullptr);
  // Requiring more than 300 entries keeps the order check below from passing trivially on a nearly
  // empty table.
  ASSERT_GT(res->Strings().size(), 300u);
  // Strictly increasing ids rule out both disorder and a second text for the same id.
  for (size_t i = 1; i < res->Strings().size(); ++i) EXPECT_LT(res->Strings()[i - 1].id, res->Strings()[i].id);
}

}  // namespace
