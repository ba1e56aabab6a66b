// Dataset and variable records in hidden names: written, found again, matched to their
// variables, deleted when they are stale or hold no reference, and set aside by Redetect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet_support.h"

using namespace sheet_test;
using simexcel::NameDef;
using simexcel::Value;
using Strings = std::vector<std::string>;

namespace {

class RecordsTest : public DatasetTest {
 protected:
  // A record pair on "Data": the 'R' name to an A1 area, the 'V' twin to a column.
  void Record(char kind, const std::string& id, const char* a1, const std::vector<Value>& values) {
    const std::string base = std::string("__sm_") + kind;
    data().names().push_back(
        {base + "R_" + id, NameDef::kReference, Value::Reference(data().id(), {AreaOf(a1)}), "", false});
    data().names().push_back(
        {base + "V_" + id, NameDef::kArray, Value::Array(int(values.size()), 1, values), "", false});
  }
  const NameDef* FindName(const std::string& name) {
    for (const NameDef& n : data().names())
      if (n.name == name) return &n;
    return nullptr;
  }
  static Value N(double n) { return Value::Number(n); }
  static Value T(const char* s) { return Value::Text(s); }
  static Value Missing() { return Value::Error(xlerrNum); }

  void FillArmDose() {
    Fill("A1", {{"Arm", "Dose", "Response"}, {"A", "Low", "120"}, {"B", "Mid", "131"}, {"A", "High", "142"}});
    for (int32_t c = 0; c < 3; ++c) data().CellAt(0, c).format.font.bold = true;
  }
};

TEST_F(RecordsTest, SavedRecordsAreFoundAgainWithTheirIdsNameAndCategories) {
  Fill("A1", {{"Yield", "Fertiliser", "", ""},
              {"Field", "None", "Some", "Lots"},
              {"North", "1", "2", "3"},
              {"South", "4", "5", "6"}});
  for (int32_t c = 1; c < 4; ++c) data().CellAt(1, c).format.font.italic = true;
  CRefPtr<DatasetSourceExcel> source = Find("B3");
  ASSERT_TRUE(source);
  ASSERT_EQ(Sources(*source), (Strings{"Yield:3:c", "Field:0:n", "Fertiliser:1:n"}));
  source->GetDataset()->SetName("Harvest", false, false);
  source->SaveProperties();

  // The dataset record: header rows right of the label column, and the label column.
  const std::string id = source->GetRecordName().GetName().c_str() + 8;
  const NameDef* reference = FindName("__sm_DR_" + id);
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->value.areas().size(), 2u);
  EXPECT_TRUE(reference->value.areas()[0] == AreaOf("B1:D2"));
  EXPECT_TRUE(reference->value.areas()[1] == AreaOf("A3:A4"));
  EXPECT_EQ(FindName("__sm_DV_" + id)->value, Value::Array(4, 1, {N(1), N(1), T("Harvest"), Value::Bool(false)}));
  // One variable record: the body variable's (factors of header labels have none).
  ASSERT_EQ(NamesStarting("__sm_VR_").size(), 1u);

  // Moving the dataset down: the records move with the cells and find it again.
  Range("A1:D1").InsertCells(2);
  Range("A1:D1").InsertCells(2);
  CRefPtr<DatasetSourceExcel> again = Find("C5");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetRecordName().GetName(), source->GetRecordName().GetName());
  EXPECT_EQ(again->GetDataset()->GetName(), "Harvest");
  EXPECT_EQ(again->GetDataset()->GetLayoutCode(), 1);
  EXPECT_EQ(Sources(*again), (Strings{"Yield:3:c", "Field:0:n", "Fertiliser:1:n"}));
  EXPECT_EQ(again->GetExcelSource(0)->GetRecordName().GetName(),
            source->GetExcelSource(0)->GetRecordName().GetName());
}

TEST_F(RecordsTest, VariableRecordsGiveTypesAndUserCategories) {
  FillArmDose();
  Record('V', "41", "B1", {N(1), N(TypeOrdinal), T("Low"), N(2), N(1), T("Mid"), N(2), N(2), T("High"), N(2), N(3)});
  Record('V', "42", "A1", {N(1), N(TypeNominal)});
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  ASSERT_TRUE(source);
  EXPECT_EQ(Sources(*source), (Strings{"Arm:3:n", "Dose:3:o", "Response:3:c"}));
  EXPECT_EQ(CategoryTexts(source->GetExcelSource(1)), (Strings{"Low=1", "Mid=2", "High=3"}));
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"Low", "Mid", "High"}));
  // Two rows only: the type, with the categories found in the cells.
  EXPECT_EQ(Column(source->GetExcelSource(0)), (Strings{"A", "B", "A"}));
  EXPECT_EQ(CategoryTexts(source->GetExcelSource(0)), (Strings{"A", "B"}));

  // Written back: only the user-defined categories, in display order.
  source->SaveProperties();
  EXPECT_EQ(FindName("__sm_VV_41")->value.elements().size(), 11u);
  EXPECT_EQ(FindName("__sm_VV_42")->value, Value::Array(2, 1, {N(1), N(TypeNominal)}));
}

TEST_F(RecordsTest, ADuplicateCategoryInARecordIsLeftOutAndTheDatasetStillReads) {
  FillArmDose();
  Record('V', "50", "B1",
         {N(1), N(TypeNominal), T("Low"), N(0), Missing(), T("Mid"), N(2), N(1), T("Low"), N(0), Missing(), T("Odd"),
          N(2), N(1), T("Hi"), N(9), N(4)});
  CRefPtr<DatasetSourceExcel> source = Find("B2");
  ASSERT_TRUE(source);
  EXPECT_EQ(Column(source->GetExcelSource(1)), (Strings{"Low", "Mid", "High"}));
  // The second "Low" and the second value 1 are left out; kind 9 has no value.
  EXPECT_EQ(CategoryTexts(source->GetExcelSource(1)), (Strings{"Hi", "High", "Low", "Mid=1"}));
}

TEST_F(RecordsTest, DamagedRecordsGiveDefaultsAndAreDeletedOnlyWhenTheyHoldNoReference) {
  FillArmDose();
  Record('V', "60", "A1", {N(1), T("nominal")});                   // a type that is text: the default
  Record('V', "61", "C1", {N(1), N(TypeContinuous | TypeArray)});  // no variable type
  Record('D', "62", "A1:C1", {N(1), N(9), N(3), T("yes")});        // an unknown layout: detected
  data().names().push_back({"__sm_DR_5f", NameDef::kError, Value::Error(xlerrRef), "", false});
  data().names().push_back(
      {"__sm_DV_5f", NameDef::kArray, Value::Array(4, 1, {N(1), N(2), T("Gone"), Value::Bool(false)}), "", false});
  data().names().push_back({"__sm_VR_64", NameDef::kError, Value::Error(xlerrRef), "", false});
  CRefPtr<DatasetSourceExcel> source = Find("C3");
  ASSERT_TRUE(source);
  EXPECT_EQ(Sources(*source), (Strings{"Arm:3:s", "Dose:3:s", "Response:3:c"}));
  EXPECT_EQ(source->GetDataset()->GetLayoutCode(), 2);
  EXPECT_TRUE(source->GetDataset()->IsNew());
  EXPECT_EQ(source->GetRecordName().GetName(), "__sm_DR_62");
  // The D record gone #REF! is deleted in both forms; the V record without a reference
  // is left alone.
  EXPECT_FALSE(FindName("__sm_DR_5f"));
  EXPECT_FALSE(FindName("__sm_DV_5f"));
  EXPECT_TRUE(FindName("__sm_VR_64"));
  EXPECT_EQ(source->GetDataset()->GetName(), "Dataset 1");
}

TEST_F(RecordsTest, OfTwoRecordsOnAColumnTheHigherWinsInEitherOrder) {
  struct Case {
    const char* what;
    const char* firstId;  // met first (names are enumerated in sorted order)
    const char* firstAt;
    const char* secondId;
    const char* secondAt;
    const char* winner;
    bool loserKept;
  } const cases[] = {
      {"the higher met second: the lower is deleted", "70", "A3", "71", "A1", "__sm_VR_71", false},
      {"the higher met first: the lower stays", "72", "A1", "73", "A3", "__sm_VR_72", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(8);
    FillArmDose();
    Record('V', c.firstId, c.firstAt, {N(1), N(TypeNominal)});
    Record('V', c.secondId, c.secondAt, {N(1), N(TypeNominal)});
    CRefPtr<DatasetSourceExcel> source = Find("A2");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetExcelSource(0)->GetRecordName().GetName(), c.winner);
    const std::string loser = std::string("__sm_VR_") +
                              (std::string(c.winner) == std::string("__sm_VR_") + c.firstId ? c.secondId : c.firstId);
    EXPECT_EQ(FindName(loser) != nullptr, c.loserKept);
  }
}

TEST_F(RecordsTest, StaleVariableRecordsNextToTheDatasetAreDeletedAndOthersKept) {
  FillArmDose();
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  ASSERT_TRUE(source);
  source->SaveProperties();
  ASSERT_EQ(NamesStarting("__sm_VR_").size(), 3u);
  const std::string responseRecord = source->GetExcelSource(2)->GetRecordName().GetName().c_str();
  Record('V', "ff", "H20", {N(1), N(TypeNominal)});
  // Emptying the last column leaves its record beside the dataset without a variable.
  source = nullptr;
  Range("C1:C4").ClearValues();
  source = Find("A2");
  ASSERT_TRUE(source);
  EXPECT_EQ(Sources(*source), (Strings{"Arm:3:s", "Dose:3:s"}));
  EXPECT_FALSE(FindName(responseRecord));
  EXPECT_FALSE(FindName("__sm_VV_" + responseRecord.substr(8)));
  EXPECT_EQ(NamesStarting("__sm_VR_").size(), 3u);  // Arm's, Dose's and the far one
  EXPECT_TRUE(FindName("__sm_VR_ff"));

  // Deleting a column's cells makes its record #REF!: kept, as it holds no reference.
  const std::string doseRecord = source->GetExcelSource(1)->GetRecordName().GetName().c_str();
  source = nullptr;
  Range("B1:B4").DeleteCells(1);
  source = Find("A2");
  EXPECT_EQ(Sources(*source), (Strings{"Arm:3:s"}));
  EXPECT_TRUE(FindName(doseRecord));
}

TEST_F(RecordsTest, AUserNameSurvivesAndANumberedNameIsNumberedAgain) {
  FillArmDose();
  Fill("F1", {{"x", "y"}, {"1", "2"}});
  CRefPtr<DatasetSourceExcel> first = Find("A2");
  first->SaveProperties();
  CRefPtr<DatasetSourceExcel> second = Find("F2");
  EXPECT_EQ(second->GetDataset()->GetName(), "Dataset 2");
  second->SaveProperties();
  EXPECT_EQ(FindName(std::string("__sm_DV_") + (second->GetRecordName().GetName().c_str() + 8))->value.elements()[2],
            T(""));
  first->GetDataset()->SetName("Trial", false, false);
  first->SaveProperties();
  EXPECT_EQ(Find("B3")->GetDataset()->GetName(), "Trial");
  EXPECT_EQ(Find("G2")->GetDataset()->GetName(), "Dataset 2");
}

// Redetect reads no record and deletes none; the next save replaces the records in and
// next to the dataset, keeping the dataset record's name (a report's link to it) and each
// column's record name (a report's binding to the column), with what they hold written anew.
TEST_F(RecordsTest, RedetectSetsTheRecordsAsideUntilTheNextSaveReplacesThem) {
  FillArmDose();
  Record('V', "80", "H20", {N(1), N(TypeNominal)});
  CRefPtr<DatasetSourceExcel> source = Find("A2");
  source->GetExcelSource(0)->SetType(TypeNominal);
  source->SaveProperties();
  const Strings datasetRecord = NamesStarting("__sm_DR_");
  const Strings variableRecords = NamesStarting("__sm_VR_");
  ASSERT_EQ(datasetRecord.size(), 1u);
  ASSERT_EQ(variableRecords.size(), 4u);

  CRefPtr<DatasetSourceExcel> fresh = DatasetSourceExcel::Redetect(source);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(NamesStarting("__sm_DR_"), datasetRecord);
  EXPECT_EQ(NamesStarting("__sm_VR_"), variableRecords);
  EXPECT_EQ(Sources(*fresh), (Strings{"Arm:3:s", "Dose:3:s", "Response:3:c"}));
  EXPECT_TRUE(fresh->GetDataset()->IsNew());

  fresh->SaveProperties();
  EXPECT_EQ(NamesStarting("__sm_DR_"), datasetRecord);
  EXPECT_EQ(NamesStarting("__sm_VR_"), variableRecords);
  for (int32_t i = 0; i < fresh->GetSourceCount(); ++i)
    EXPECT_EQ(fresh->GetExcelSource(i)->GetRecordName().GetName(),
              source->GetExcelSource(i)->GetRecordName().GetName());
  EXPECT_EQ(Sources(*Find("A2")), (Strings{"Arm:3:s", "Dose:3:s", "Response:3:c"}));
}

// The body of independent groups has one record over its header block. Redetect after the
// block grew (a group typed at the right) keeps that record's name for the body; read as
// another layout (no "by" left: a column per group), the record lies over two columns and
// neither takes it.
TEST_F(RecordsTest, RedetectKeepsTheBodysRecordOverItsGrownBlockOnly) {
  Fill("A1", {{"Score by Group", ""}, {"Control", "Treated"}, {"2.9", "1.1"}, {"5.1", "2.3"}});
  CRefPtr<DatasetSourceExcel> source = Find("A3");
  ASSERT_TRUE(source);
  ASSERT_EQ(source->GetDataset()->GetLayoutCode(), 1);
  source->SaveProperties();
  const std::string body = source->GetExcelSource(0)->GetRecordName().GetName().c_str();
  ASSERT_FALSE(body.empty());

  Fill("C2", {{"Placebo"}, {"3.3"}, {"4.4"}});
  CRefPtr<DatasetSourceExcel> grown = Find("A3");
  CRefPtr<DatasetSourceExcel> fresh = DatasetSourceExcel::Redetect(grown);
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->GetDataset()->GetLayoutCode(), 1);
  EXPECT_EQ(fresh->GetExcelSource(0)->GetRecordName().GetName().c_str(), body);
  fresh->SaveProperties();
  EXPECT_EQ(NamesStarting("__sm_VR_"), Strings{body});
  EXPECT_EQ(Find("A3")->GetExcelSource(0)->GetRecordName().GetName().c_str(), body);

  Fill("A1", {{"Score"}});
  CRefPtr<DatasetSourceExcel> list = Find("A3");
  fresh = DatasetSourceExcel::Redetect(list);
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->GetDataset()->GetLayoutCode(), 2);
  for (int32_t i = 0; i < fresh->GetSourceCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(fresh->GetExcelSource(i)->GetRecordName().GetName().IsEmpty());
  }
}

}  // namespace
