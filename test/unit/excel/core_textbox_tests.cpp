// Text boxes: an object's corners (GET.OBJECT 4 to 9), CREATE.OBJECT of a text box in
// their place, its border and alignment, the refusals, FORMAT.MOVE of a selected object to
// a cell, and text boxes in the file format and in a printed sheet.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_test_support.h"
#include "simexcel/shell.h"

namespace simexcel::core_testing {
namespace {

namespace fs = std::filesystem;

class TextBoxTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    sheet().objects.push_back({2500, "2500", "chart", ParseA1("D2:J18"), Chart()});
  }
  // A text box over D2:J18 with the text, made as the report writer makes it.
  void Create(const std::string& text) {
    ASSERT_EQ(Call(xlcCreateObject, {N(6), Ref(sheet(), "D2"), N(0), N(0), Ref(sheet(), "K19"), N(0), N(0), T(text)}),
              B(true));
  }
  DrawingObject& Last() { return sheet().objects.back(); }
};

TEST_F(TextBoxTest, AnObjectsCornersGiveTheCellsOfATextBoxInItsPlace) {
  // The top-left corner lies on D2's, the bottom-right one on the corner of K19.
  const struct {
    int type;
    Value answer;
  } corners[] = {{4, T("R2C4")}, {5, N(0)}, {6, N(0)}, {7, T("R19C11")}, {8, N(0)}, {9, N(0)}};
  for (const auto& c : corners) EXPECT_EQ(Call(xlfGetObject, {N(c.type), T("2500")}), c.answer) << c.type;
  Create("Too many data-points to display chart");
  DrawingObject& box = Last();
  EXPECT_EQ(box.kind, "textbox");
  EXPECT_EQ(box.name, "Text Box 2501");
  EXPECT_EQ(box.at.rowFirst, 1);
  EXPECT_EQ(box.at.rowLast, 17);
  EXPECT_EQ(box.at.colFirst, 3);
  EXPECT_EQ(box.at.colLast, 9);
  ASSERT_TRUE(box.textBox);
  EXPECT_EQ(box.textBox->text, "Too many data-points to display chart");
  // It is selected: PATTERNS and FORMAT.TEXT act on it.
  EXPECT_EQ(sheet().selection.object, "Text Box 2501");
  EXPECT_EQ(Call(xlfGetObject, {N(1)}), N(6));
  EXPECT_EQ(Call(xlcPatterns, {N(2)}), B(true));
  EXPECT_EQ(Call(xlcFormatText, {N(2), N(3)}), B(true));
  EXPECT_EQ(box.textBox->border, 2);
  EXPECT_EQ(box.textBox->horizontal, 2);
  EXPECT_EQ(box.textBox->vertical, 3);
  EXPECT_EQ(Call(xlfGetObject, {N(7)}), T("R19C11"));
}

TEST_F(TextBoxTest, WhatIsNotOfferedFails) {
  // Only text boxes, on whole cells, with the second corner below and right of the first.
  const std::vector<Value> refused[] = {
      {N(2), Ref(sheet(), "D2"), N(0), N(0), Ref(sheet(), "K19"), N(0), N(0), T("x")},
      {N(6), Ref(sheet(), "D2"), N(3), N(0), Ref(sheet(), "K19"), N(0), N(0), T("x")},
      {N(6), Ref(sheet(), "D2"), N(0), N(0), Ref(sheet(), "K19"), N(0), N(1.5), T("x")},
      {N(6), Ref(sheet(), "D2"), N(0), N(0), Ref(sheet(), "D19"), N(0), N(0), T("x")},
      {N(6), Ref(sheet(), "D2:E3"), N(0), N(0), Ref(sheet(), "K19"), N(0), N(0), T("x")},
      {N(6), Ref(sheet(1), "D2"), N(0), N(0), Ref(sheet(1), "K19"), N(0), N(0), T("x")},
      {N(6), T("R2C4"), N(0), N(0), T("R19C11"), N(0), N(0), T("x")},
      {N(6), Ref(sheet(), "D2"), N(0), N(0), Ref(sheet(), "K19"), N(0), N(0), T("x"), B(true)},
      {N(6), Ref(sheet(), "D2"), N(0), N(0), Ref(sheet(), "K19")},
  };
  for (const auto& args : refused) EXPECT_EQ(ReturnCode(xlcCreateObject, args), xlretFailed);
  EXPECT_EQ(sheet().objects.size(), 1u);
  // Positions of an object the sheet lacks, or one reaching the sheet's last row.
  EXPECT_EQ(Call(xlfGetObject, {N(4), T("Text Box 9")}), E(xlerrValue));
  sheet().objects.push_back({9, "Rectangle 9", "rectangle", ParseA1("A65530:B65536"), {}});
  EXPECT_EQ(Call(xlfGetObject, {N(7), T("Rectangle 9")}), E(xlerrValue));
  EXPECT_EQ(Call(xlfGetObject, {N(4), T("Rectangle 9")}), T("R65530C1"));
  EXPECT_EQ(Call(xlfGetObject, {N(10), T("2500")}), E(xlerrValue));

  Create("");
  // A custom border, a shadow or fill, and the orientation are not offered.
  EXPECT_EQ(ReturnCode(xlcPatterns, {N(0)}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcPatterns, {N(2), N(1)}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcFormatText, {N(5)}), xlretFailed);
  EXPECT_EQ(ReturnCode(xlcFormatText, {N(2), N(2), N(1)}), xlretFailed);
  EXPECT_EQ(Last().textBox->border, 1);
  // FORMAT.TEXT needs a selected text box.
  Select(sheet(), "A1");
  EXPECT_EQ(ReturnCode(xlcFormatText, {N(2), N(2)}), xlretFailed);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// FORMAT.MOVE with a reference moves the selected object's top-left corner to that cell and
// keeps its size; what it does not offer fails and leaves the object where it was.
TEST_F(TextBoxTest, FormatMoveOfASelectedObjectTakesItToACell) {
  DrawingObject& chart = sheet().objects.front();
  EXPECT_EQ(ReturnCode(xlcFormatMove, {N(0), N(0), Ref(sheet(), "D30")}), xlretFailed);  // nothing selected
  ASSERT_EQ(Call(xlcSelect, {T("2500")}), B(true));
  const std::vector<Value> refused[] = {
      {N(0), N(0)},
      {N(3), N(0), Ref(sheet(), "D30")},
      {N(0), N(0), Ref(sheet(1), "D30")},
      {N(0), N(0), T("R30C4")},
      {N(0), N(0), Ref(sheet(), "D65530")},
  };
  for (const auto& args : refused) EXPECT_EQ(ReturnCode(xlcFormatMove, args), xlretFailed);
  EXPECT_EQ(chart.at, ParseA1("D2:J18"));
  EXPECT_EQ(Call(xlcFormatMove, {N(0), N(0), Ref(sheet(), "B30:C31")}), B(true));
  EXPECT_EQ(chart.at, ParseA1("B30:H46"));
  EXPECT_EQ(Call(xlfGetObject, {N(4), T("2500")}), T("R30C2"));
}

TEST_F(TextBoxTest, TextBoxesRoundTripInFilesAndShowInPrintedSheets) {
  Create("Too many \"points\"");
  ASSERT_EQ(Call(xlcPatterns, {N(2)}), B(true));
  ASSERT_EQ(Call(xlcFormatText, {N(2), N(2)}), B(true));
  const fs::path folder = fs::temp_directory_path() / ("qv_core_textboxes_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string first = (folder / "Box.xls").string(), second = (folder / "Again.xls").string();
  std::string error;
  ASSERT_TRUE(host().SaveWorkbook(model().ActiveWorkbook(), first, false, &error)) << error;
  const std::string text = ReadAll(first);
  const std::string line =
      "textbox \"Text Box 2501\" id=2501 at=D2:J18 text=\"Too many \"\"points\"\"\" border=none halign=centre "
      "valign=centre\n";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find("\nobject \"Text Box"), std::string::npos) << text;
  model().CloseWorkbook(model().ActiveWorkbook());
  Workbook* book = host().OpenFile(first, &error);
  ASSERT_NE(book, nullptr) << error;
  const DrawingObject& box = book->SheetAt(0)->objects.at(1);
  ASSERT_TRUE(box.textBox);
  EXPECT_EQ(*box.textBox, (TextBox{"Too many \"points\"", 2, 2, 2}));
  ASSERT_TRUE(host().SaveWorkbook(book, second, false, &error)) << error;
  const std::string again = ReadAll(second);
  EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));
  std::ostringstream printed;
  shell::PrintSheet(*book->SheetAt(0), printed);
  EXPECT_NE(printed.str().find(line), std::string::npos) << printed.str();

  const struct {
    const char* lines;
    const char* says;
  } bad[] = {
      {"textbox \"T\" id=1 at=A1\n", "takes"},
      {"textbox \"T\" id=x at=A1 text=\"\"\n", "takes"},
      {"textbox \"T\" id=1 at=A1 text=\"\" border=thin\n", "unknown text box attribute"},
      {"textbox \"T\" id=1 at=A1 text=\"\" halign=middle\n", "unknown text box attribute"},
      {"textbox \"T\" id=1 at=A1 text=\"\"\n  more\n", "no indented lines"},
      {"textbox \"T\" id=1 at=A1 text=\"\"\ntextbox \"t\" id=2 at=B2 text=\"\"\n", "two objects"},
  };
  for (const auto& b : bad) {
    const std::string path = (folder / "Bad.xls").string();
    std::ofstream(path, std::ios::binary) << "workbook \"Bad.xls\"\nsheet \"S\"\n" << b.lines;
    EXPECT_EQ(host().OpenFile(path, &error), nullptr) << b.lines;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace simexcel::core_testing
