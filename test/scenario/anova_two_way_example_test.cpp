// The two-way ANOVA example as the user meets it through the Data menu: each factor's own
// cells open that factor's variable dialog, and yields made ordinal there are refused by the
// two-way ANOVA as by every test that needs continuous data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

class TwoWayExampleScenario : public scenario::AddinScenario {
 protected:
  // The name field of each variable dialog printed since the last call.
  std::vector<std::string> PrintedNames() {
    std::vector<std::string> names;
    const std::string printed = m_printed.str();
    const std::string field = "control 1013 EDIT \"";
    for (size_t at = printed.find(field); at != std::string::npos; at = printed.find(field, at + 1)) {
      const size_t first = at + field.size();
      names.push_back(printed.substr(first, printed.find('"', first) - first));
    }
    m_printed.str("");
    return names;
  }
};

// Variety down the label column (A5:A16, named in A4), Watering across the header (B4:D4,
// named in B3), Yield in the body.
TEST_F(TwoWayExampleScenario, EachFactorsCellsOpenItsOwnVariableDialog) {
  const struct {
    const char* cell;
    const char* variable;
  } cases[] = {{"A6", "Variety"}, {"A4", "Variety"}, {"C4", "Watering"}, {"B3", "Watering"}, {"C9", "Yield"}};
  Run(scenario::OpenExample("ANOVA2w.xls", "B5"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    Run(std::string("select [ANOVA2w.xls]Data!") + c.cell + "\ndialog print\ndialog cancel\nmenu Data Variable...\n");
    EXPECT_EQ(PrintedNames(), std::vector<std::string>{c.variable});
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(TwoWayExampleScenario, OrdinalYieldsAreRefusedWithNoReport) {
  Run(scenario::OpenExample("ANOVA2w.xls", "B6") + "dialog click 1105\ndialog ok\nmenu Data Variable...\n" +
      "select [ANOVA2w.xls]Data!B5\ndialog ok\n" + scenario::QuorvexMenu("&ANOVA", "&2-way..."));
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("must be continuous"), std::string::npos) << messages[0];
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].helpId, 6000u);
  EXPECT_EQ(Report("2-way ANOVA 1"), nullptr);
}

}  // namespace
