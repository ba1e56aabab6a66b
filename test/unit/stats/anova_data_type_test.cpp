// The two-way ANOVA computes on continuous data only. The data of an independent two-way
// dataset come with the dataset, without a selector, and are refused with message 6000 when
// they are not continuous, as replicate columns of a list are, and as the one-way ANOVA
// refuses its groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anova_support.h"
#include "xll/xlsheet.h"

namespace {

class ANOVADataTypeTest : public anova_test::ANOVASheetTest {
 protected:
  // The example of tomato yields: Variety (Alpha, Beta, Gamma) down the label column,
  // Watering (Low, Medium, High) across the header, 4 yields per cell.
  ::Dataset* Example() {
    const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/ANOVA2w.xls";
    const XlSheet sheet = XlWorkbook::Open(path.c_str(), true, nullptr).GetSheet(1);
    XlRect cell;
    cell.Set(4, 1, 1, 1);  // B5
    FindDataset(source, XlRef(cell, sheet), 6, -1, -1, true, true);
    return source ? GetDataset() : nullptr;
  }
};

TEST_F(ANOVADataTypeTest, TheTwoWayTestRefusesDataThatAreNotContinuous) {
  const struct {
    const char* what;
    int32_t type;
    int32_t code;
  } cases[] = {
      {"continuous", TypeContinuous, 0},
      {"ordinal", TypeOrdinal, 6000},
      {"nominal", TypeNominal, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::Dataset* dataset = Example();
    ASSERT_NE(dataset, nullptr);
    ASSERT_EQ(dataset->GetLayoutCode(), ::Dataset::LayoutIndependent);
    Variable* yield = dataset->GetVariable(0);
    ASSERT_STREQ(yield->GetName(), "Yield");
    yield->GetSource()->SetType(c.type);
    ASSERT_EQ(CValueType(yield->GetType()).GetBase(), c.type);

    two = new ANOVA2between;
    set = new Parameters(dataset, two);
    anova_test::Raised raised = Pass(Parameters::ModeApply);
    if (raised.code == 0) raised = Pass(Parameters::ModeValidate);
    EXPECT_EQ(raised.code, c.code) << raised.text;
    if (c.code != 0) {
      EXPECT_NE(raised.text.find("continuous"), std::string::npos) << raised.text;
      continue;
    }
    two->Request(-1);
    two->Update(-1);
    // tapply(y, variety, mean) over the example's 36 yields
    const double means[] = {4.9, 5.65, 4.325};
    ASSERT_EQ(two->descriptivesA.mean.GetSize(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(two->descriptivesA.mean[i], means[i], 1e-12) << i;
    EXPECT_EQ(two->n.n, 36);
  }
}

}  // namespace
