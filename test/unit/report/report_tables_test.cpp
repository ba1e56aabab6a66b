// Contingency tables written into a report: a row (two with the expected counts) per level
// of the row factor, a column per level of the column factor, totals, the factor names
// around the table and its formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The Excel layer's fixture first: the data model's headers bring the Windows macros.
#include "support_layer.h"

#include "core_support.h"
#include "data/crosstab.h"
#include "report/report.h"
#include "xll/xlcall_layer.h"

#undef GetObject

namespace {

using layer_test::ExcelTest;
using simexcel::Value;

class ContingencyTableTest : public ExcelTest {
 protected:
  // (Smoker, Grade): No a 3, b 1, c 2; Yes a 1, b 4, c 2.
  CRefPtr<ContingencyTable> Table(bool oneFactor) {
    std::vector<const char*> smoker, grade;
    auto add = [&](const char* s, const char* g, int n) {
      for (int i = 0; i < n; ++i) {
        smoker.push_back(s);
        grade.push_back(g);
      }
    };
    add("No", "a", 3);
    add("No", "b", 1);
    add("No", "c", 2);
    add("Yes", "a", 1);
    add("Yes", "b", 4);
    add("Yes", "c", 2);
    auto* rows = new core_test::MemoryColumn(source, "Smoker", TypeNominal, smoker, 0);
    auto* columns = new core_test::MemoryColumn(source, "Grade", TypeNominal, grade, 1);
    rows->GetVariable()->HasChanged();
    columns->GetVariable()->HasChanged();
    CRefPtr<ContingencyTable> table = new ContingencyTable(rows->GetVariable(),
                                                           oneFactor ? nullptr : columns->GetVariable());
    table->Count(nullptr);
    return table;
  }
  // Writes the table with its top-left cell at B3.
  void Write(ContingencyTable* table, bool secondValue) {
    CRefPtr<ReportExcel> report(new ReportExcel(Data(), true));
    XlRect corner;
    corner.Set(2, 1, 2, 1);
    report->WriteContingencyTable(XlRef(corner, Data()), table, secondValue);
  }
  // A cell's value as the printed sheet shows it, the label's padding left out.
  std::string Text(int32_t row, int32_t column) {
    std::string text = data().DisplayText(row, column);
    if (!text.empty() && text.front() == '\xA0') text.erase(0, 1);
    if (!text.empty() && text.back() == '\xA0') text.pop_back();
    return text;
  }
  std::vector<std::string> Row(int32_t row, int32_t first, int32_t count) {
    std::vector<std::string> out;
    for (int32_t c = first; c < first + count; ++c) out.push_back(Text(row, c));
    return out;
  }
  const simexcel::CellFormat& Format(int32_t row, int32_t column) { return data().CellAt(row, column).format; }

  CRefPtr<DatasetSource> source = new core_test::CountedDatasetSource();
};

using Texts = std::vector<std::string>;

TEST_F(ContingencyTableTest, CountsGoInARowPerRowLevelWithTotalsAndFactorNames) {
  CRefPtr<ContingencyTable> table = Table(false);
  Write(table, false);
  // Above the level columns the column factor's name, centred across them; the row
  // factor's name in the table's corner.
  EXPECT_EQ(Text(1, 2), "Grade");
  for (int32_t column = 2; column <= 4; ++column) EXPECT_EQ(Format(1, column).horizontal, 7) << column;
  EXPECT_EQ(Row(2, 1, 5), (Texts{"Smoker ", "a", "b", "c", "Total"}));
  EXPECT_EQ(Row(3, 1, 5), (Texts{"No", "3", "1", "2", "6"}));
  EXPECT_EQ(Row(4, 1, 5), (Texts{"Yes", "1", "4", "2", "7"}));
  EXPECT_EQ(Row(5, 1, 5), (Texts{"Total", "4", "5", "4", "13"}));
  EXPECT_TRUE(data().ValueAt(6, 1).IsNil());  // nothing below the table
  EXPECT_TRUE(data().ValueAt(3, 6).IsNil());  // nor right of it

  // Headings 9-point bold in colour 11, the level labels plain, the totals bold.
  EXPECT_TRUE(Format(2, 1).font.bold);
  EXPECT_EQ(Format(2, 1).font.size, 9);
  EXPECT_EQ(Format(2, 1).font.colour, 11);
  EXPECT_FALSE(Format(2, 2).font.bold);  // a
  EXPECT_FALSE(Format(3, 1).font.bold);  // No
  EXPECT_TRUE(Format(3, 5).font.bold);   // No's total
  EXPECT_TRUE(Format(5, 2).font.bold);   // a's total
  EXPECT_FALSE(Format(3, 2).font.bold);  // a count
  EXPECT_EQ(Format(2, 2).horizontal, 3);
  EXPECT_EQ(Format(4, 1).horizontal, 4);
  // A medium line under the headings and right of the first column; hairlines right of
  // every level column and above the totals row; counts in whole numbers.
  EXPECT_EQ(Format(2, 3).borders[simexcel::kSideBottom].style, simexcel::kBorderMedium);
  EXPECT_EQ(Format(4, 1).borders[simexcel::kSideRight].style, simexcel::kBorderMedium);
  for (int32_t column = 2; column <= 4; ++column)
    EXPECT_EQ(Format(4, column).borders[simexcel::kSideRight].style, simexcel::kBorderHairline) << column;
  EXPECT_EQ(Format(5, 5).borders[simexcel::kSideTop].style, simexcel::kBorderHairline);
  EXPECT_EQ(Format(4, 3).numberFormat, "0");
}

TEST_F(ContingencyTableTest, ExpectedCountsFollowEachCountInBrackets) {
  CRefPtr<ContingencyTable> table = Table(false);
  Write(table, true);
  EXPECT_EQ(Row(3, 1, 5), (Texts{"No", "3", "1", "2", "6"}));
  // chisq.test(matrix(c(3,1,1,4,2,2), nrow=2))$expected[1, ]: 1.846154 2.307692 1.846154
  EXPECT_NEAR(data().ValueAt(4, 2).num(), 1.8461538461538463, 1e-12);
  EXPECT_NEAR(data().ValueAt(4, 3).num(), 2.3076923076923075, 1e-12);
  EXPECT_NEAR(data().ValueAt(4, 4).num(), 1.8461538461538463, 1e-12);
  EXPECT_EQ(Row(4, 1, 5), (Texts{"", "(1.8)", "(2.3)", "(1.8)", ""}));
  EXPECT_EQ(Format(4, 2).borders[simexcel::kSideBottom].style, simexcel::kBorderHairline);
  EXPECT_EQ(Row(5, 1, 5), (Texts{"Yes", "1", "4", "2", "7"}));
  EXPECT_EQ(Row(7, 1, 5), (Texts{"Total", "4", "5", "4", "13"}));
}

TEST_F(ContingencyTableTest, OneFactorGivesOneColumnOfCountsCalledTotal) {
  CRefPtr<ContingencyTable> table = Table(true);
  Write(table, false);
  EXPECT_EQ(Row(2, 1, 3), (Texts{"Smoker ", "Total", ""}));
  EXPECT_EQ(Row(3, 1, 3), (Texts{"No", "6", ""}));
  EXPECT_EQ(Row(4, 1, 3), (Texts{"Yes", "7", ""}));
  EXPECT_EQ(Row(5, 1, 3), (Texts{"Total", "13", ""}));
  EXPECT_TRUE(data().ValueAt(1, 2).IsNil());  // no factor across
  EXPECT_TRUE(data().ValueAt(6, 1).IsNil());
}

}  // namespace
