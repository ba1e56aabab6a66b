// Defined names and the hidden "__sm_" names: their texts, what they hold in the
// workbook, the pattern walks and deletion.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xlname.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"

using namespace layer_test;

namespace {

class NameTest : public ExcelTest {
 protected:
  // Defines a sheet-level name on a sheet directly in the model.
  void AddName(simexcel::Sheet& sheet, const std::string& name, bool hidden = true) {
    // Hidden by default, because most tests here look for hidden "__sm_" names; the number kind
    // and value 1 are only there so the definition is complete.
    simexcel::NameDef def;
    def.name = name;
    def.kind = simexcel::NameDef::kNumber;
    def.value = simexcel::Value::Number(1);
    def.hidden = hidden;
    sheet.names().push_back(def);
  }
  // A set, so comparisons ignore the order of the sheet's name list.
  std::set<std::string> NamesOn(const simexcel::Sheet& sheet) {
    std::set<std::string> names;
    for (const simexcel::NameDef& n : sheet.names()) names.insert(n.name);
    return names;
  }
  // Calls Next until it answers false, so the iterator is left at its end; the test below checks
  // that a further Next stays false and that Reset starts the walk again.
  std::vector<std::string> Walk(XlNameIterator& names) {
    std::vector<std::string> found;
    while (names.Next()) found.push_back(names.GetCurrent().GetName().c_str());
    return found;
  }
};

TEST_F(NameTest, HiddenNameTextsFollowTheScheme) {
  XlName dataset(Data(), 'D', 26);
  // The index is written in lowercase hex: 26 is 0x1a, giving "1a".
  EXPECT_EQ(dataset.GetName(), "__sm_DR_1a");
  XlName twin;
  dataset.GetValueTwin(twin);
  EXPECT_EQ(twin.GetName(), "__sm_DV_1a");
  // An index of -1 leaves the index part empty, so the text ends at the underscore.
  EXPECT_EQ(XlName(Data(), 'T', -1).GetName(), "__sm_TR_");

  // Operations force the 'R' form; WithKind keeps the index parts.
  XlName item;
  // The form letter after the kind ('V' here) is replaced by 'R', and the name takes Other as its
  // sheet.
  item.SetHidden(Other(), "__sm_RV_3_1");
  EXPECT_EQ(item.GetName(), "__sm_RR_3_1");
  EXPECT_EQ(item.GetSheet().GetId(), other().id());
  XlName marker;
  item.WithKind(marker, 'M');
  EXPECT_EQ(marker.GetName(), "__sm_MR_3_1");
  marker.AppendIndex(0x2b);
  EXPECT_EQ(marker.GetName(), "__sm_MR_3_1_2b");
  // A text too short to have a form letter is left as it is.
  XlName shortName;
  shortName.SetHidden(Data(), "__sm");
  EXPECT_EQ(shortName.GetName(), "__sm");
}

TEST_F(NameTest, IdentifiersDrawnInTheSameMillisecondDiffer) {
  std::set<std::string> drawn;
  for (int i = 0; i < 50; ++i) {
    CStr id = MakeHiddenNameId('V');
    // rfind with position 0 is a prefix test: it returns 0 only when the id starts with
    // "__sm_VR_".
    ASSERT_EQ(std::string(id.c_str()).rfind("__sm_VR_", 0), 0u);
    drawn.insert(id.c_str());
  }
  // Fifty distinct ids in a tight loop show that ids differ even when the clock has not moved
  // between draws.
  EXPECT_EQ(drawn.size(), 50u);

  XlName unique = XlName::CreateUnique(Data(), 'D');
  EXPECT_FALSE(unique.ExistsHidden());
  EXPECT_EQ(std::string(unique.GetName().c_str()).rfind("__sm_DR_", 0), 0u);
}

TEST_F(NameTest, ReferenceTextsDoubleQuotesAndRefuseTextsExcelCannotTake) {
  other().SetName("O'Brien");
  XlName name(Other(), "__sm_DR_1");
  EXPECT_EQ(name.GetRefText(), "'[Book1.xls]O''Brien'!__sm_DR_1");
  EXPECT_EQ(name.GetRefText(false), "'O''Brien'!__sm_DR_1");

  // 255 characters pass; 256 raise a plain Excel failure, not the memory exception.
  const std::string prefix = "'[Book1.xls]O''Brien'!";
  // The prefix is 22 characters, so 233 'n's make a reference text of exactly 255 and 234 make
  // 256.
  XlName longest(Other(), CStr(std::string(255 - prefix.size(), 'n').c_str()));
  EXPECT_EQ(longest.GetRefText().GetLength(), 255);
  XlName tooLong(Other(), CStr(std::string(256 - prefix.size(), 'n').c_str()));
  EXPECT_EQ(XlExceptionText([&] { tooLong.GetRefText(); }), "An Excel operation failed.");
}

TEST_F(NameTest, NamesAreDefinedOnTheirSheetAndReadBack) {
  XlName name(Other(), "__sm_DR_5");
  EXPECT_FALSE(name.Exists());
  EXPECT_FALSE(XlName(Other(), CStr()).Exists());

  // XLREF holds zero-based first and last rows, then first and last columns: rows 1 to 4 and
  // columns 0 to 1, seen as R2C1:R5C2 and $A$2:$B$5.
  XlRef cells(XlRect(XLREF{1, 4, 0, 1}), Other());
  name.Define(cells, true);
  ASSERT_EQ(other().names().size(), 1u);
  EXPECT_EQ(other().names()[0].name, "__sm_DR_5");
  EXPECT_TRUE(other().names()[0].hidden);
  EXPECT_TRUE(data().names().empty());
  // The name lives on Other, yet Data is still active afterwards because the guard restores the
  // user's sheet.
  EXPECT_EQ(model().ActiveSheet(), &data());  // defined inside a window guard
  const std::vector<std::string> defines = CallsOf("DEFINE.NAME");
  ASSERT_EQ(defines.size(), 1u);
  EXPECT_EQ(defines[0], "DEFINE.NAME(\"__sm_DR_5\", REF(" + std::to_string(other().id()) +
                            ":R2C1:R5C2), , , TRUE, , TRUE) -> TRUE");

  EXPECT_TRUE(name.Exists());
  EXPECT_EQ(name.GetDefinition(), "=Other!$A$2:$B$5");
  EXPECT_TRUE(name.IsReference());
  XlOper value;
  ASSERT_TRUE(name.GetReference(value));
  EXPECT_EQ(value.GetType(), xltypeRef);
  EXPECT_EQ(static_cast<XlRef&>(value).GetArea(0), XlRect(XLREF{1, 4, 0, 1}));

  // The value twin: an array of one column, or a text.
  XlOper values(3, 1);
  for (int32_t i = 0; i < 3; ++i) {
    values.Element(i).xltype = xltypeNum;
    values.Element(i).val.num = i;
  }
  EXPECT_FALSE(name.HasValueArray());
  name.SetValues(values, true);
  EXPECT_TRUE(name.HasValueArray());
  XlOper read;
  // The count passed must match the stored array: three values succeed, four fail.
  EXPECT_TRUE(name.GetValues(read, 3));
  EXPECT_EQ(read.GetText(), "{0; 1; 2}");
  EXPECT_FALSE(name.GetValues(read, 4));
  CStr text;
  EXPECT_TRUE(name.GetValueText(text));
  EXPECT_EQ(text, "={0;1;2}");

  XlName link(Other(), "__sm_ER_1");
  EXPECT_FALSE(link.GetValueText(text));
  // Only the value twin __sm_EV_1 is written, so the 'R' name stays undefined: Exists is false
  // while ExistsHidden finds the twin.
  link.SetValueText("='[Book1.xls]Data'!$A$1", true);
  EXPECT_TRUE(link.GetValueText(text));
  EXPECT_FALSE(link.Exists());
  EXPECT_TRUE(link.ExistsHidden());

  // Deleting a hidden name takes its twin along; one whose 'R' name is missing is left.
  name.DeleteHidden();
  link.DeleteHidden();
  // __sm_DR_5 and its twin __sm_DV_5 are both gone; link had no 'R' name, so its twin __sm_EV_1
  // remains.
  EXPECT_EQ(NamesOn(other()), (std::set<std::string>{"__sm_EV_1"}));
}

TEST_F(NameTest, FindingByKindAndIndexTakesDeeperLevelsOnly) {
  for (const char* n :
       {"__sm_RR_3", "__sm_RR_3_1", "__sm_RR_3_1_2", "__sm_RV_3_1", "__sm_RR_31_1", "__sm_SR_3_1", "__sm_RR_4_1"})
    AddName(data(), n);
  AddName(other(), "__sm_RR_3_5");

  XlNameIterator names;
  // Of the Data names only RR_3_1 and RR_3_1_2 sit below index 3: RR_3 is the level itself, RV_3_1
  // is a value twin, RR_31_1 has index 31, SR_3_1 another kind, RR_4_1 another index, and RR_3_5
  // is on Other.
  FindHiddenNames(names, Data(), 'R', 3, false);
  EXPECT_EQ(names.GetCount(), 2);
  EXPECT_EQ(Walk(names), (std::vector<std::string>{"__sm_RR_3_1", "__sm_RR_3_1_2"}));
  EXPECT_FALSE(names.Next());
  names.Reset();
  EXPECT_TRUE(names.Next());

  FindHiddenNames(names, Data(), 'R', 3, true);
  EXPECT_EQ(Walk(names), (std::vector<std::string>{"__sm_RV_3_1"}));
  // Index -1 takes every 'R' name of kind R on Data: RR_3, RR_3_1, RR_3_1_2, RR_31_1 and RR_4_1.
  FindHiddenNames(names, Data(), 'R', -1, false);
  EXPECT_EQ(names.GetCount(), 5);

  // Nothing matches: NAMES answers #N/A and the walk ends at once.
  FindHiddenNames(names, Data(), 'Q', -1, false);
  EXPECT_EQ(names.GetCount(), 0);
  EXPECT_FALSE(names.Next());

  // The iterator's current name converts to its 'R' form on its sheet.
  FindHiddenNames(names, Data(), 'R', 3, true);
  ASSERT_TRUE(names.Next());
  // Built from the iterator, the current value twin __sm_RV_3_1 becomes its 'R' form on Data.
  XlName current(names);
  EXPECT_EQ(current.GetName(), "__sm_RR_3_1");
  EXPECT_EQ(current.GetSheet().GetId(), data().id());
}

TEST_F(NameTest, DeletingByKindTakesTheTwinsFirst) {
  for (const char* n : {"__sm_RR_3_1", "__sm_RV_3_1", "__sm_RR_3_2", "__sm_RR_3", "__sm_DR_1"}) AddName(data(), n);
  ClearLog();
  // Three deletions: RR_3_1, its twin RV_3_1 (deleted first) and RR_3_2; RR_3 itself and the D
  // name stay.
  DeleteHiddenNames(Data(), 'R', 3);
  EXPECT_EQ(NamesOn(data()), (std::set<std::string>{"__sm_RR_3", "__sm_DR_1"}));
  std::vector<std::string> deleted = CallsOf("DELETE.NAME");
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_EQ(deleted[0], "DELETE.NAME(\"__sm_RV_3_1\") -> TRUE");

  DeleteHiddenNames(Data(), 'D', -1);
  EXPECT_EQ(NamesOn(data()), (std::set<std::string>{"__sm_RR_3"}));
}

TEST_F(NameTest, TheIteratorWalksWorkbookNamesWhenAsked) {
  simexcel::NameDef def;
  def.name = "BookName";
  def.kind = simexcel::NameDef::kNumber;
  def.value = simexcel::Value::Number(2);
  data().workbook()->names().push_back(def);
  AddName(data(), "SheetName", false);
  // With the workbook flag set only workbook-level names are walked, so the sheet's name does not
  // appear.
  XlNameIterator book(Data(), nullptr, kXlNamesAll, true);
  EXPECT_EQ(Walk(book), (std::vector<std::string>{"BookName"}));
  // The lowercase pattern "sheet*" still matches "SheetName", and the workbook name is left out.
  XlNameIterator sheet(Data(), "sheet*", kXlNamesAll, false);
  EXPECT_EQ(Walk(sheet), (std::vector<std::string>{"SheetName"}));
}

}  // namespace
