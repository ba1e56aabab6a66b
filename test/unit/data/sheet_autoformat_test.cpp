// Dataset AutoFormat: the formats of a one-row list and of a repeated-measures group
// (unmerged through a test double of the automation link), and formatting twice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sheet_support.h"
#include "xll/xlservices.h"

using namespace sheet_test;
using Strings = std::vector<std::string>;

namespace {

// The automation link's ActiveCell.UnMerge, done on the model.
class UnMergeServices : public XlServices {
 public:
  explicit UnMergeServices(simexcel::Host& host) : m_host(&host) {}
  // Excel was started again.
  void SetHost(simexcel::Host& host) { m_host = &host; }
  int32_t GetExcelVersion() override { return m_host->version(); }
  HWND GetExcelHwnd() override { return nullptr; }
  bool HasAutomationLink() override { return true; }
  void SetCommandBarEnabled(const char*, bool) override {}
  void UnMergeActiveCell() override {
    simexcel::Sheet* sheet = m_host->model().ActiveSheet();
    if (const simexcel::Area* area = sheet->MergedAreaAt(sheet->selection.activeRow, sheet->selection.activeCol))
      sheet->UnMerge(*area);
  }
  void ExecuteExcel4Macro(const char*, VARIANT*) override {}

 private:
  simexcel::Host* m_host;
};

class AutoFormatTest : public DatasetTest {
 protected:
  void SetUp() override {
    DatasetTest::SetUp();
    m_services = std::make_unique<UnMergeServices>(host());
    m_previous = SetXlServices(m_services.get());
  }
  void TearDown() override {
    SetXlServices(m_previous);
    DatasetTest::TearDown();
  }
  // Excel of another version, a fresh workbook.
  void Restart(int version) {
    Start(version);
    m_services->SetHost(host());
  }
  const simexcel::CellFormat& F(const char* a1) {
    const simexcel::Area a = AreaOf(a1);
    return data().CellAt(a.rowFirst, a.colFirst).format;
  }
  // Every cell's format in A1:H12 as one text, to compare two states.
  std::string Snapshot() {
    std::string out;
    for (int32_t r = 0; r < 12; ++r)
      for (int32_t c = 0; c < 8; ++c) {
        const simexcel::Cell* cell = data().FindCell(r, c);
        if (!cell) continue;
        const simexcel::CellFormat& f = cell->format;
        out += std::to_string(r) + "," + std::to_string(c) + ":" + std::to_string(f.horizontal) +
               (f.font.bold ? "b" : "") + (f.font.italic ? "i" : "") + std::to_string(f.font.colour) + "p" +
               std::to_string(f.pattern.pattern);
        for (const simexcel::Border& b : f.borders) out += "/" + std::to_string(b.style);
        out += cell->value.DebugText() + ";";
      }
    return out + std::to_string(data().merged().size());
  }

 private:
  std::unique_ptr<UnMergeServices> m_services;
  XlServices* m_previous = nullptr;
};

TEST_F(AutoFormatTest, AOneRowListIsCentredBoldRuledShadedAndRightAligned) {
  Fill("A1", {{"Height", "Weight"}, {"1.7", "70"}, {"1.8", "80"}});
  data().CellAt(0, 0).format.font.bold = true;
  data().CellAt(0, 1).format.font.bold = true;
  data().CellAt(1, 1).format.borders[simexcel::kSideTop].style = 1;  // a stray line in the data
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  ASSERT_TRUE(source);
  source->Format(false);
  for (const char* header : {"A1", "B1"}) {
    SCOPED_TRACE(header);
    EXPECT_EQ(F(header).horizontal, 3);
    EXPECT_TRUE(F(header).font.bold);
    EXPECT_EQ(F(header).borders[simexcel::kSideBottom].style, 2);
    EXPECT_EQ(F(header).pattern.pattern, 1);
    EXPECT_EQ(F(header).pattern.foreground, 15);
  }
  for (const char* cell : {"A2", "B3"}) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(F(cell).horizontal, 4);
    EXPECT_FALSE(F(cell).font.bold);
    EXPECT_EQ(F(cell).font.name, "Arial");
    EXPECT_EQ(F(cell).font.size, 10);
    EXPECT_EQ(F(cell).font.colour, 1);
    EXPECT_EQ(F(cell).pattern.pattern, 0);
  }
  EXPECT_EQ(F("B2").borders[simexcel::kSideTop].style, 0);
}

TEST_F(AutoFormatTest, ARepeatedMeasuresGroupIsUnmergedCentredAcrossAndFramed) {
  Fill("A1", {{"Id", "Time", "", ""}, {"", "1", "2", "3"}, {"1", "5", "6", "7"}, {"2", "4", "5", "6"}});
  ASSERT_TRUE(data().Merge(AreaOf("B1:D1")));
  for (int32_t c = 1; c < 4; ++c) data().CellAt(1, c).format.font.italic = true;
  data().CellAt(0, 1).format.font.bold = true;
  CRefPtr<DatasetSourceExcel> source = Find("B3");
  ASSERT_TRUE(source);
  ASSERT_EQ(Sources(*source),
            (Strings{"Id:3:c", "Time - 1:3:c", "Time - 1, 2, 3:1:n", "Time - 2:3:c", "Time - 3:3:c"}));
  source->Format(false);
  EXPECT_TRUE(data().merged().empty());
  EXPECT_EQ(data().ValueAt(0, 1), simexcel::Value::Text("Time"));
  for (const char* cell : {"B1", "C1", "D1"}) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(F(cell).horizontal, 7);
    EXPECT_TRUE(F(cell).font.bold);
  }
  EXPECT_FALSE(F("B2").font.bold);  // the levels: plain, centred
  EXPECT_FALSE(F("B2").font.italic);
  EXPECT_EQ(F("B2").horizontal, 3);
  for (const char* cell : {"B1", "B4"}) EXPECT_EQ(F(cell).borders[simexcel::kSideLeft].style, 1) << cell;
  for (const char* cell : {"D1", "D4"}) EXPECT_EQ(F(cell).borders[simexcel::kSideRight].style, 1) << cell;
  EXPECT_EQ(F("C3").borders[simexcel::kSideLeft].style, 0);
  // "Id" over an empty second row: its run takes the empty cell below; bold on top.
  EXPECT_TRUE(F("A1").font.bold);

  // Formatting again changes nothing.
  const std::string once = Snapshot();
  source->Format(false);
  EXPECT_EQ(Snapshot(), once);
}

// Equal neighbours in a row of names or of level labels form one run, yet the layout reads
// each of their cells: every one keeps its text, centred in its own cell, and the dataset
// reads back as it was. Only a group label is written once across its members.
struct ReadOneByOne {
  const char* what;
  std::vector<std::vector<std::string>> cells;
  const char* select;
  Strings kept;  // cells whose text stays, as "A1=text"
  bool levels;   // a second header row of level labels, in italics as typed
};

TEST_F(AutoFormatTest, CellsReadOneByOneKeepTheirTextAndTheDatasetReadsBackTheSame) {
  const ReadOneByOne cases[] = {
      {"a one-row list with two Score columns",
       {{"Case", "Score", "Score"}, {"1", "5", "6"}, {"2", "7", "8"}},
       "B2",
       {"B1=Score", "C1=Score"},
       false},
      {"level labels b, b across the groups Pre and Post",
       {{"Pre", "Pre", "Post", "Post"}, {"a", "b", "b", "c"}, {"1", "2", "3", "4"}, {"5", "6", "7", "8"}},
       "B3",
       {"A2=a", "B2=b", "C2=b", "D2=c"},
       true},
  };
  for (const ReadOneByOne& c : cases) {
    SCOPED_TRACE(c.what);
    // Each dataset on a sheet of its own, so that no record of the one before is read.
    data().cells().clear();
    for (const std::string& name : NamesStarting("__sm_")) XlName(Data(), CStr(name.c_str())).Delete();
    Fill("A1", c.cells);
    for (int32_t col = 0; col < static_cast<int32_t>(c.cells[0].size()); ++col) {
      data().CellAt(0, col).format.font.bold = true;
      if (c.levels) data().CellAt(1, col).format.font.italic = true;
    }
    CRefPtr<DatasetSourceExcel> source = Find(c.select);
    ASSERT_TRUE(source);
    const Strings before = Sources(*source);
    source->Format(false);
    for (const std::string& kept : c.kept) {
      const std::string cell = kept.substr(0, 2);
      const simexcel::Area a = AreaOf(cell.c_str());
      EXPECT_EQ(data().ValueAt(a.rowFirst, a.colFirst).DebugText(), simexcel::Value::Text(kept.substr(3)).DebugText())
          << cell;
      EXPECT_EQ(F(cell.c_str()).horizontal, 3) << cell;
    }
    source = nullptr;
    std::string message;
    CRefPtr<DatasetSourceExcel> again = Find(c.select, &message);
    EXPECT_EQ(message, "");
    if (again) {
      EXPECT_EQ(Sources(*again), before);
    } else {
      ADD_FAILURE() << "no dataset found again";
    }
  }
  // The group labels Pre and Post, typed over each member, keep every cell and are
  // centred across the group's columns.
  EXPECT_EQ(data().ValueAt(0, 1).DebugText(), simexcel::Value::Text("Pre").DebugText());
  EXPECT_EQ(data().ValueAt(0, 3).DebugText(), simexcel::Value::Text("Post").DebugText());
  for (const char* cell : {"A1", "B1", "C1", "D1"}) EXPECT_EQ(F(cell).horizontal, 7) << cell;
}

// AutoFormat changes formats only. Whatever layout the user chooses for the cells, equal
// neighbours in a row read as labels (one run of a label) keep their values in every cell,
// and so do the label column and the data: choosing another layout afterwards finds the
// same cells. Under Excel 7 and 8 (where the runs are unmerged first).
struct LayoutOverEqualNeighbours {
  const char* what;
  int32_t layout;  // 1 independent groups, 2 list
  int32_t contingency;
  int32_t labelColumns;
  int32_t headerRows;
  std::vector<std::vector<std::string>> cells;
};

TEST_F(AutoFormatTest, EveryLayoutKeepsTheValueOfEveryCell) {
  const LayoutOverEqualNeighbours cases[] = {
      {"independent groups, one factor",
       1,
       0,
       0,
       2,
       {{"A", "B", "C", "D"}, {"5", "5", "5", "7"}, {"6", "6", "8", "8"}, {"1", "2", "3", "4"}}},
      {"independent groups, two factors",
       1,
       0,
       1,
       2,
       {{"A", "B", "B", "D"},
        {"5", "5", "5", "7"},
        {"5", "6", "8", "8"},
        {"5", "2", "3", "4"},
        {"6", "1", "1", "1"}}},
      {"contingency table",
       1,
       1,
       1,
       2,
       {{"A", "B", "B", "D"},
        {"5", "5", "5", "7"},
        {"5", "6", "8", "8"},
        {"5", "2", "3", "4"},
        {"6", "1", "1", "1"}}},
      {"list with one header row", 2, 0, 0, 1, {{"A", "A", "B", "B"}, {"5", "5", "5", "7"}, {"6", "6", "8", "8"}}},
      {"list with a group label typed over its members",
       2,
       0,
       0,
       2,
       {{"Time", "Time", "Time", "Time"}, {"1", "1", "2", "2"}, {"5", "5", "5", "7"}, {"6", "6", "8", "8"}}},
  };
  for (int version : {7, 8}) {
    for (const LayoutOverEqualNeighbours& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", Excel " + std::to_string(version));
      Restart(version);
      Fill("A1", c.cells);
      const int32_t rows = static_cast<int32_t>(c.cells.size());
      const int32_t columns = static_cast<int32_t>(c.cells[0].size());
      std::vector<std::string> before;
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t col = 0; col < columns; ++col) before.push_back(data().ValueAt(r, col).DebugText());

      CRefPtr<DatasetSourceExcel> source = Find("B3");
      ASSERT_TRUE(source);
      const XlRef range(source->GetCurrentRange(), 0, 0, 0, 0);
      source->ReadLayout(range, c.contingency, c.layout, c.labelColumns, c.headerRows, false, true);
      ASSERT_EQ(source->GetDataset()->GetLayoutCode(), c.layout);
      const Strings read = Sources(*source);
      source->Format(false);

      std::vector<std::string> after;
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t col = 0; col < columns; ++col) after.push_back(data().ValueAt(r, col).DebugText());
      EXPECT_EQ(after, before);
      // The same layout reads the same variables from the formatted cells.
      source->ReadLayout(range, c.contingency, c.layout, c.labelColumns, c.headerRows, false, true);
      EXPECT_EQ(Sources(*source), read);
    }
  }
}

TEST_F(AutoFormatTest, ALabelColumnIsRuledRightAlignedAndItsCornerBold) {
  Fill("A1", {{"Yield", "Fertiliser", ""}, {"Field", "None", "Some"}, {"North", "1", "2"}, {"South", "4", "5"}});
  data().CellAt(1, 1).format.font.italic = true;
  data().CellAt(1, 2).format.font.italic = true;
  CRefPtr<DatasetSourceExcel> source = Find("B3");
  ASSERT_TRUE(source);
  ASSERT_EQ(source->GetDataset()->GetLayoutCode(), 1);
  source->Format(false);
  for (const char* cell : {"A1", "A4"}) EXPECT_EQ(F(cell).borders[simexcel::kSideRight].style, 2) << cell;
  EXPECT_EQ(F("A2").horizontal, 7);
  EXPECT_TRUE(F("A2").font.bold);
  EXPECT_EQ(F("A3").horizontal, 4);
  EXPECT_EQ(F("A3").pattern.pattern, 1);  // the label column is part of the header area
  EXPECT_EQ(F("C2").borders[simexcel::kSideBottom].style, 2);
  EXPECT_EQ(F("B1").horizontal, 7);  // "Fertiliser" over both groups
}

}  // namespace
