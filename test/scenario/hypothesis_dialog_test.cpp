// The proportion tests' dialogs show their alternative hypothesis as soon as the variables
// are chosen: the drop-down draws the two sides with the sign between them, as the t-tests'
// dialogs do, so that the side stored in a report can be seen before it is run.
#include <gtest/gtest.h>

#include <string>

#include "scenario_support.h"

namespace {

using HypothesisDialogScenario = scenario::AddinScenario;

TEST_F(HypothesisDialogScenario, TheProportionTestsDrawTheirHypothesisSides) {
  struct Case {
    const char* example;
    const char* command;
    const char* choices;
    const char* left;
    const char* right;
  } const cases[] = {
      {"binomial.xls", "&Binomial...", "dialog choose 5008 1\ndialog type 5107 0.5\n", "No", "0.5"},
      {"fisher.xls", "&Fisher Exact...", "dialog choose 5013 2\ndialog choose 5014 1\n", "Yes", "No"},
      {"mcnemar.xls", "&McNemar...", "dialog choose 5013 2\ndialog choose 5014 1\n", "For to Against",
       "Against to For"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    m_printed.str("");
    Run(scenario::OpenExample(c.example, "B5") + c.choices + "dialog print\ndialog cancel\n" +
        scenario::QuorvexMenu("Rates &+ Proportions", c.command));
    const std::string printed = m_printed.str();
    const size_t label = printed.find("text \"Alternative hypothesis:\"");
    ASSERT_NE(label, std::string::npos) << printed;
    // The drop-down's own drawing follows its label: one side, the sign, the other side.
    const size_t left = printed.find(std::string("text \"") + c.left + "\"", label);
    const size_t sign = printed.find("font \"Symbol\"", label);
    const size_t right = printed.find(std::string("text \"") + c.right + "\"", label);
    ASSERT_NE(left, std::string::npos) << printed;
    ASSERT_NE(sign, std::string::npos) << printed;
    ASSERT_NE(right, std::string::npos) << printed;
    EXPECT_LT(left, sign);
    EXPECT_LT(sign, right);
    Run("close \"" + std::string(c.example) + "\"\n");
  }
}

}  // namespace
