// A report whose data were saved into a folder so deep that the report's link to them
// passes the 255 characters Excel answers for it, after the report was made: the link the
// report kept names the old folder, and Excel's cut answer is all that tells the new one.
// Wherever the cut falls (in the dataset's range name, at the quote or the "!" before it,
// in the sheet's name, in the workbook's name or in the folder), Update finds the data
// where they are now and reads them, not the copy left in the old folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

class DeepFolderLinkTest : public scenario::ExcelScenario {};

// The folder "C:\Data\" + name, grown to `length` characters (no closing backslash) by
// components of at most 60 characters: first ones holding `quotes` apostrophes ("o'o'..."),
// which a link doubles, then plain ones.
std::string FolderOfLength(const std::string& name, size_t length, size_t quotes) {
  std::string folder = "C:\\Data\\" + name;
  while (quotes > 0) {
    const size_t pairs = std::min<size_t>(30, quotes);
    std::string part;
    for (size_t i = 0; i < pairs; ++i) part += "o'";
    folder += "\\" + part;
    quotes -= pairs;
  }
  while (folder.size() < length) {
    const size_t part = std::min<size_t>(60, length - folder.size() - 1);
    folder += "\\" + std::string(part == 0 ? 1 : part, 'f');
  }
  return folder;
}

std::string Quoted(const std::string& path) {
  std::string text;
  for (char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "\"" + text + "\"";
}

// Excel opens no path over 255 characters; a link doubles every apostrophe of its folder,
// so a folder with apostrophes moves the cut towards its start.
TEST_F(DeepFolderLinkTest, UpdateFindsTheDataWhereverExcelCutTheLink) {
  struct Case {
    size_t length;      // of the folder, at most 244: the path then stays within 255
    size_t quotes;      // apostrophes in it
    const char* cutIn;  // the part of the link that holds Excel's 255th character
  } const cases[] = {
      {200, 0, "range name"}, {234, 0, "!"},         {235, 0, "'"},        {237, 0, "sheet"},
      {240, 0, "]"},          {235, 10, "workbook"}, {244, 1, "workbook"}, {241, 10, "["},
      {242, 10, "\\"},        {240, 30, "folder"},   {240, 61, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " characters, " + std::to_string(c.quotes) + " apostrophes, cut in the " +
                 c.cutIn);
    qvwin::ClearMessageBoxes();
    StartExcel(8);
    OpenAddin();
    const std::string name = "d" + std::to_string(c.length) + "q" + std::to_string(c.quotes);
    const std::string folder = FolderOfLength(name, c.length, c.quotes);
    ASSERT_EQ(folder.size(), c.length);
    std::filesystem::create_directories(DataFolder() / name);
    std::string below = folder.substr(std::string("C:\\Data\\").size());
    std::replace(below.begin(), below.end(), '\\', '/');
    std::filesystem::create_directories(DataFolder() / below);
    std::filesystem::copy_file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls",
                               DataFolder() / name / "2indep.xls");
    const std::string original = "C:\\Data\\" + name + "\\2indep.xls";
    const std::string moved = folder + "\\2indep.xls";
    // The report on the data in a short folder; the data saved into the deep one, the last
    // Treated score typed 12.5 there, and closed.
    Run("open " + Quoted(original) +
        "\nselect Data!B4\nanswer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n"
        "menu Quorvex Non-parametric \"Mann Whitney...\"\n"
        "save 2indep.xls " +
        Quoted(moved) + "\ntype [2indep.xls]Data!C8 12.5\nsave 2indep.xls " + Quoted(moved) +
        "\nsave \"Unfiled reports\" " + Quoted("C:\\Data\\" + name + "\\reports.xls") + "\nclose 2indep.xls\n");
    const simexcel::Sheet* report = Report("Mann-Whitney 1");
    ASSERT_NE(report, nullptr);
    const simexcel::NameDef* link = report->FindName("__sm_EV_0");
    ASSERT_NE(link, nullptr);
    // The link as Excel keeps it, and where its answer of 255 characters ends.
    std::string doubled;
    for (char ch : folder) doubled += ch == '\'' ? std::string("''") : std::string(1, ch);
    const std::string expected = "='" + doubled + "\\[2indep.xls]Data'!";
    ASSERT_EQ(link->formula.rfind(expected, 0), 0u) << link->formula;
    const size_t e = expected.size(), end = 255;
    const std::string where = end > e         ? "range name"
                              : end == e      ? "!"
                              : end == e - 1  ? "'"
                              : end >= e - 5  ? "sheet"
                              : end == e - 6  ? "]"
                              : end >= e - 16 ? "workbook"
                              : end == e - 17 ? "["
                              : end == e - 18 ? "\\"
                                              : "folder";
    ASSERT_EQ(where, c.cutIn);

    host().ClearLog();
    Run("button Report 4\n");
    EXPECT_EQ(Messages().size(), 1u) << Messages().back();  // only "New dataset found."
    // R: 30 - wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5))$statistic
    // is 8; the copy left in the short folder still gives 4.
    report = Report("Mann-Whitney 1");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(scenario::Number(*report, "U", 1), 8);
    const std::vector<std::string> opened = CallsOf("OPEN");
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back().find(folder + "\\2indep.xls"), std::string::npos) << opened.back();
  }
}

}  // namespace
