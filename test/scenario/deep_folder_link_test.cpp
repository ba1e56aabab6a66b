// A report whose data were saved into a folder so deep that the report's link to them
// passes the 255 characters Excel answers for it, after the report was made: the link the
// report kept names the old folder, and Excel's cut answer is all that tells the new one.
// Wherever the cut falls (in the dataset's range name, at the quote or the "!" before it,
// in the sheet's name, in the workbook's name or in the folder), Update finds the data
// where they are now and reads them, not the copy left in the old folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

namespace {

// The Mann-Whitney report on the copy of the example in C:\Data\<name>, R: U 4; the script
// lines that follow make the user's changes. What Update then shows: the report made on the
// data the link names (the last Treated score 12.5 typed there, U 8), or, where the cut link
// could be made whole in more than one way, message 129 or 130 with the report and its link
// as they were.
class CutLinkRoadsTest : public DeepFolderLinkTest {
 protected:
  // The example copied into the Windows folder, opened there and reported on.
  std::string MakeReport(const std::string& folder) {
    std::filesystem::create_directories(HostFolder(folder));
    std::filesystem::copy_file(std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls",
                               HostFolder(folder) / "2indep.xls");
    return "open " + Quoted(folder + "\\2indep.xls") +
           "\nselect Data!B4\nanswer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n"
           "menu Quorvex Non-parametric \"Mann Whitney...\"\n";
  }
  // The host folder of a Windows folder under C:\Data.
  std::filesystem::path HostFolder(const std::string& windowsFolder) const {
    std::string below = windowsFolder.substr(std::string("C:\\Data\\").size());
    std::replace(below.begin(), below.end(), '\\', '/');
    return DataFolder() / below;
  }
};

TEST_F(CutLinkRoadsTest, ACutLinkIsMadeWholeOnlyByTheOneMatchOfACompleteSearch) {
  enum Road { kSheetCopyBefore, kSaveAsNewName, kSaveAsOldDeleted, kSharedPrefix, kManyFolders };
  struct Case {
    const char* road;
    Road road_id;
    const char* refusal;  // the start of the message, or "" when the report updates
  } const cases[] = {
      {"a copy of the sheet placed before it", kSheetCopyBefore, "Cannot find dataset "},
      {"saved as under a longer name, the older file kept", kSaveAsNewName, "Cannot find workbook"},
      {"saved as under a longer name, the older file deleted", kSaveAsOldDeleted, ""},
      {"folders that share the link's first 255 characters", kSharedPrefix, "Cannot find workbook"},
      {"more folders to search than the bound", kManyFolders, "Cannot find workbook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    qvwin::ClearMessageBoxes();
    StartExcel(8);
    OpenAddin();
    const std::string name = "road" + std::to_string(static_cast<int>(c.road_id));
    const std::string shortFolder = "C:\\Data\\" + name;
    std::string script;
    std::string folder;  // where the linked data end up
    switch (c.road_id) {
      case kSheetCopyBefore:
        script = MakeReport(shortFolder);
        folder = FolderOfLength(name, 237, 0);  // the cut falls in the sheet's name
        break;
      case kSaveAsNewName:
      case kSaveAsOldDeleted:
        // 8 apostrophes, doubled in the link: the cut leaves "2in" of the file's name.
        script = MakeReport(shortFolder);
        folder = FolderOfLength(name, 240, 8);
        std::filesystem::create_directories(HostFolder(folder));
        script += "save 2indep.xls " + Quoted(folder + "\\2indep.xls") + "\n";
        break;
      case kSharedPrefix: {
        // The report on data in ...\old, saved there and then into ...\new: the link's
        // first 255 characters are the same for both.
        const std::string common = FolderOfLength(name, 236, 30);
        script = MakeReport(common + "\\old") + "save 2indep.xls " + Quoted(common + "\\old\\2indep.xls") + "\n";
        folder = common + "\\new";
        break;
      }
      case kManyFolders: {
        // Run_000 to Run_299 beside each other, the cut after their "Ru": the data saved
        // into Run_000 (an old copy), then into Run_299.
        const std::string runs = FolderOfLength(name, 230, 20);
        for (int i = 0; i < 300; ++i) {
          char run[16];
          std::snprintf(run, sizeof run, "Run_%03d", i);
          std::filesystem::create_directories(HostFolder(runs + "\\" + run));
        }
        script = MakeReport(shortFolder) + "save 2indep.xls " + Quoted(runs + "\\Run_000\\2indep.xls") + "\n";
        folder = runs + "\\Run_299";
        break;
      }
    }
    std::filesystem::create_directories(HostFolder(folder));
    const std::string file = folder + (c.road_id == kSaveAsNewName || c.road_id == kSaveAsOldDeleted
                                           ? "\\2indep_v2.xls"
                                           : "\\2indep.xls");
    const std::string book = file.substr(file.rfind('\\') + 1);
    Run(script + "save 2indep.xls " + Quoted(file) + "\n");
    if (c.road_id == kSheetCopyBefore) {
      // As Move or Copy makes it: "Data (2)", with the data as they were, before "Data".
      simexcel::Workbook* data = host().model().FindWorkbook(book);
      ASSERT_NE(data, nullptr);
      ASSERT_NE(host().model().CopySheet(data->FindSheet("Data"), data, 0), nullptr);
      ASSERT_NE(data->FindSheet("Data (2)"), nullptr);
    }
    Run("type [" + book + "]Data!C8 12.5\nsave " + book + " " + Quoted(file) + "\nsave \"Unfiled reports\" " +
        Quoted(shortFolder + "\\reports.xls") + "\nclose " + book + "\n");
    if (c.road_id == kSaveAsOldDeleted) std::filesystem::remove(HostFolder(folder) / "2indep.xls");

    const simexcel::Sheet* made = Report("Mann-Whitney 1");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(scenario::Number(*made, "U", 1), 4);
    const std::string link = made->FindName("__sm_EV_0")->formula;
    ASSERT_GT(link.size(), 255u) << link;
    ASSERT_NE(link.find(file.substr(0, shortFolder.size())), std::string::npos) << link;
    qvwin::ClearMessageBoxes();
    Run("button Report 4\n");
    const simexcel::Sheet* now = Report("Mann-Whitney 1");
    ASSERT_NE(now, nullptr);
    if (*c.refusal != '\0') {
      EXPECT_EQ(Messages().size(), 1u);
      EXPECT_TRUE(!Messages().empty() && Messages()[0].rfind(c.refusal, 0) == 0)
          << testing::PrintToString(Messages());
      EXPECT_EQ(now, made);
      EXPECT_EQ(scenario::Number(*now, "U", 1), 4);
      EXPECT_EQ(now->FindName("__sm_EV_0")->formula, link);
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{});
      // R: 30 - wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5))$statistic
      EXPECT_EQ(scenario::Number(*now, "U", 1), 8);
    }
  }
}

}  // namespace
