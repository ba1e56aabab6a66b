// Which variable a selected cell belongs to (the variable command's lookup): a factor's
// labels give that factor, and so does its name cell beside a label column, though the body
// variable of an independent layout spans the header rows and the label column too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_support.h"

using namespace sheet_test;

namespace {

class VariableLookupTest : public DatasetTest {
 protected:
  // The name of the variable found at a cell; "" for none.
  std::string At(const DatasetSourceExcel& source, const char* a1) {
    const XlRef cell = Range(a1);
    const VariableSourceExcel* found = source.FindVariableAt(cell);
    return found ? std::string(found->GetName().c_str()) : std::string();
  }
};

struct Lookup {
  const char* what;
  int32_t layout;  // 1 independent groups, 2 list
  int32_t labelColumns;
  int32_t headerRows;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::pair<const char*, const char*>> found;  // cell, variable ("" none)
};

TEST_F(VariableLookupTest, AFactorsOwnCellsGiveThatFactor) {
  const Lookup cases[] = {
      {"independent groups, two factors",
       1,
       1,
       2,
       {{"Yield", "Watering", "", ""},
        {"Variety", "Low", "Medium", "High"},
        {"Alpha", "4.5", "4", "5.7"},
        {"Alpha", "4.3", "4.8", "5.6"},
        {"Beta", "4.6", "6.4", "6.2"},
        {"Beta", "4.8", "5.3", "6.6"}},
       {{"A4", "Variety"},
        {"A6", "Variety"},
        {"A2", "Variety"},
        {"B2", "Watering"},
        {"D2", "Watering"},
        {"B1", "Watering"},
        {"A1", "Yield"},
        {"C1", "Yield"},
        {"B3", "Yield"},
        {"D6", "Yield"},
        {"E3", ""}}},
      {"independent groups, one factor",
       1,
       0,
       2,
       {{"Weight", "", ""}, {"Low", "Medium", "High"}, {"4.5", "4", "5.7"}, {"4.3", "4.8", "5.6"}},
       {{"B2", "Weight"}, {"A1", "Data"}, {"C1", "Data"}, {"A3", "Data"}}},
      {"list",
       2,
       0,
       1,
       {{"Height", "Weight"}, {"1.7", "70"}, {"1.8", "80"}},
       {{"A1", "Height"}, {"A3", "Height"}, {"B2", "Weight"}}},
  };
  for (const Lookup& c : cases) {
    SCOPED_TRACE(c.what);
    Start(8);
    Fill("A1", c.cells);
    CRefPtr<DatasetSourceExcel> source = Find("B3");
    ASSERT_TRUE(source);
    source->ReadLayout(XlRef(source->GetCurrentRange(), 0, 0, 0, 0), 0, c.layout, c.labelColumns, c.headerRows, false,
                       true);
    ASSERT_EQ(source->GetDataset()->GetLayoutCode(), c.layout);
    for (const auto& [cell, name] : c.found) EXPECT_EQ(At(*source, cell), name) << cell;
  }
}

}  // namespace
