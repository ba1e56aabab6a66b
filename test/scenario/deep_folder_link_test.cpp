// A report whose data were saved into a folder so deep that the report's link to them
// passes the 255 characters Excel answers for it, after the report was made: the link the
// report kept names the old folder, and Excel's cut answer is all that tells the new one.
// Wherever the cut falls (in the dataset's range name, at the quote or the "!" before it,
// in the sheet's name, in the workbook's name or in the folder), Update finds the data
// where they are now and reads them, not the copy left in the old folder; where a search of
// the folders found the file, the user is told which one it read.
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
    qvwin::ClearMessageBoxes();
    Run("button Report 4\n");
    // Where the cut fell in the workbook's name or its folder, a search found the file, and
    // the user is told which one was read.
    const bool searched = where == "workbook" || where == "[" || where == "\\" || where == "folder";
    if (searched) {
      EXPECT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages().empty() ? std::string() : Messages()[0],
                "The report's link to its data is longer than the 255 characters Excel returns.  The report was "
                "updated from '" +
                    moved +
                    "', the one workbook that matches its start.  If that is not the data's workbook, open the data "
                    "workbook, then update the report again.");
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{});
    }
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

// What Excel answers of a link cut at 255 characters, as a path reads: without the "='"
// before it and the "[" before the workbook's name, each doubled apostrophe single, and
// "..." where it was cut.
std::string ReadableCut(const std::string& link) {
  const std::string answered = link.substr(2, 253);
  std::string path;
  for (size_t i = 0; i < answered.size(); ++i) {
    if (answered[i] == '\'' && i + 1 < answered.size() && answered[i + 1] == '\'') ++i;
    if (answered[i] != '[') path += answered[i];
  }
  return path + "...";
}

// The Mann-Whitney report on the copy of the example in C:\Data\<name>, R: U 4; the script
// lines that follow make the user's changes: the last Treated score typed 12.5 (R: U 8),
// the data saved and closed, files moved or deleted. What Update then shows: the report
// made on the data the link names, or, where the link was cut and a search had to make it
// whole, on the one workbook the search found, which the user is told; or, where the search
// cannot show which workbook is the data's, a message that says why, names the path as a
// user reads it and says what to do, with the report and its link as they were.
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
  // The host path of a Windows path under C:\Data.
  std::filesystem::path HostFolder(const std::string& windowsPath) const {
    std::string below = windowsPath.substr(std::string("C:\\Data\\").size());
    std::replace(below.begin(), below.end(), '\\', '/');
    return DataFolder() / below;
  }
};

TEST_F(CutLinkRoadsTest, ACutLinkIsMadeWholeOnlyByTheOneMatchOfACompleteSearchAndWhatItReadIsTold) {
  enum Road {
    kIntact,
    kDataOpen,
    kSaveAsDataOpen,
    kShortFolderFileMoved,
    kSheetCopyBefore,
    kSaveAsNewName,
    kSaveAsOldDeleted,
    kSharedPrefix,
    kManyFolders,
    kOlderCopyInCutFolder,
    kOlderCopyBesideCutName,
    kFileMovedCutName,
    kRunWith200Subfolders,
    kRunWith300Subfolders,
  };
  const char* const kTold = "The report's link to its data is longer than the 255 characters Excel returns.  ";
  const char* const kSeveralBooks =
      "Cannot update the report.  Its link to dataset 'Dataset 1' is longer than the 255 "
      "characters Excel returns, and more than one workbook matches its start, '";
  struct Case {
    const char* road;
    Road id;
    const char* message;  // the start of the one message Update gives; "" for none
    double u;             // the report's U after Update
    const char* then;     // after a refusal: the data's workbook the user opens, then Update gives U 8
  } const cases[] = {
      // Links Excel answers whole: nothing to search, nothing to tell.
      {"the link intact, the data closed", kIntact, "", 8, ""},
      {"the data open", kDataOpen, "", 8, ""},
      {"saved as under another name, updated with the data open", kSaveAsDataOpen, "", 8, ""},
      {"a short folder, the linked file moved away", kShortFolderFileMoved, "Cannot find workbook ", 4, ""},
      // Cut links.
      {"a copy of the sheet placed before it", kSheetCopyBefore,
       "Cannot update the report.  Its link to dataset 'Dataset 1' is longer than the 255 characters Excel returns, "
       "and more than one worksheet of workbook '",
       4, "2indep.xls"},
      {"saved as under a longer name, the older file kept", kSaveAsNewName, kSeveralBooks, 4, "2indep_v2.xls"},
      {"saved as under a longer name, the older file deleted", kSaveAsOldDeleted,
       "Cannot update the report.  Its link to dataset 'Dataset 1' is longer than the 255 characters Excel returns, "
       "and the one workbook that matches its start, '",
       4, "2indep_v2.xls"},
      {"folders that share the link's first 255 characters", kSharedPrefix, kSeveralBooks, 4, ""},
      {"more folders to search than the bound", kManyFolders,
       "Cannot update the report.  Its link to dataset 'Dataset 1' is longer than the 255 characters Excel returns, "
       "and too many folders match its start, '",
       4, ""},
      {"cut in the folder, saved as beside the older file", kOlderCopyInCutFolder, kTold, 4, ""},
      {"cut in the name, the linked file moved away from an older one", kOlderCopyBesideCutName,
       "Cannot update the report.  Its link to dataset 'Dataset 1' is longer than the 255 characters Excel returns, "
       "and the one workbook that matches its start, '",
       4, ""},
      {"cut in the name, the linked file moved away", kFileMovedCutName, "Cannot find workbook ", 4, ""},
      {"the one matching folder, 200 folders below it", kRunWith200Subfolders, kTold, 8, ""},
      {"the one matching folder, 300 folders below it", kRunWith300Subfolders, kTold, 8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    qvwin::ClearMessageBoxes();
    StartExcel(8);
    OpenAddin();
    const std::string name = "road" + std::to_string(static_cast<int>(c.id));
    const std::string shortFolder = "C:\\Data\\" + name;
    std::string script;
    std::string file;   // where the linked data end up
    std::string kept;   // the workbook the report was last made from
    std::string read;   // the workbook Update reads, found by a search
    bool close = true;  // the data closed before Update
    auto saveAs = [&](const std::string& path) {
      std::filesystem::create_directories(HostFolder(path.substr(0, path.rfind('\\'))));
      script += "save 2indep.xls " + Quoted(path) + "\n";
    };
    switch (c.id) {
      case kIntact:
        script = MakeReport(shortFolder);
        file = kept = shortFolder + "\\2indep.xls";
        break;
      case kDataOpen:
        script = MakeReport(shortFolder);
        file = kept = shortFolder + "\\2indep.xls";
        close = false;
        break;
      case kSaveAsDataOpen:
        script = MakeReport(shortFolder);
        file = shortFolder + "\\2indep_v2.xls";
        kept = shortFolder + "\\2indep.xls";
        saveAs(file);
        close = false;
        break;
      case kShortFolderFileMoved:
      case kOlderCopyBesideCutName:
      case kFileMovedCutName: {
        // The report on the data, saved, then saved as 2indep_v2.xls beside them and updated
        // there, so that its link names 2indep_v2.xls; 8 apostrophes in the deep folder,
        // doubled in the link, leave "[2in" of the file's name to the cut.
        const std::string folder = c.id == kShortFolderFileMoved ? shortFolder : FolderOfLength(name, 240, 8);
        script = MakeReport(folder);
        saveAs(folder + "\\2indep.xls");
        file = kept = folder + "\\2indep_v2.xls";
        saveAs(file);
        script += "button Report 4\n";
        if (c.id == kOlderCopyBesideCutName) read = folder + "\\2indep.xls";
        break;
      }
      case kSheetCopyBefore:
        script = MakeReport(shortFolder);
        kept = shortFolder + "\\2indep.xls";
        file = FolderOfLength(name, 237, 0) + "\\2indep.xls";  // the cut falls in the sheet's name
        saveAs(file);
        break;
      case kSaveAsNewName:
      case kSaveAsOldDeleted: {
        // 8 apostrophes, doubled in the link: the cut leaves "2in" of the file's name.
        script = MakeReport(shortFolder);
        kept = shortFolder + "\\2indep.xls";
        const std::string folder = FolderOfLength(name, 240, 8);
        saveAs(folder + "\\2indep.xls");
        file = folder + "\\2indep_v2.xls";
        saveAs(file);
        if (c.id == kSaveAsOldDeleted) read = file;
        break;
      }
      case kSharedPrefix: {
        // The report on data in ...\old, saved there and then into ...\new: the link's
        // first 255 characters are the same for both.
        const std::string common = FolderOfLength(name, 236, 30);
        script = MakeReport(common + "\\old");
        kept = common + "\\old\\2indep.xls";
        file = common + "\\new\\2indep.xls";
        saveAs(file);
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
        script = MakeReport(shortFolder);
        kept = shortFolder + "\\2indep.xls";
        saveAs(runs + "\\Run_000\\2indep.xls");
        file = runs + "\\Run_299\\2indep.xls";
        saveAs(file);
        break;
      }
      case kOlderCopyInCutFolder: {
        // The report on the data in a folder whose link the cut ends in (30 apostrophes),
        // saved, then saved as 2indep_v2.xls beside them: the search for the file the report was made
        // from finds the older copy, the one file of that name.
        const std::string folder = FolderOfLength(name, 230, 30);
        script = MakeReport(folder);
        kept = read = folder + "\\2indep.xls";
        saveAs(kept);
        file = folder + "\\2indep_v2.xls";
        saveAs(file);
        break;
      }
      case kRunWith200Subfolders:
      case kRunWith300Subfolders: {
        // The cut after "Ru" of Run_0001, the one folder starting so and the one copy of
        // the data; the folders below it are too deep to hold the file within the 255
        // characters of a path that Excel opens.
        const std::string runs = FolderOfLength(name, 230, 20);
        const int below = c.id == kRunWith200Subfolders ? 200 : 300;
        for (int i = 1; i <= below; ++i) {
          char sub[32];
          std::snprintf(sub, sizeof sub, "\\Run_0001\\Sub_%03d", i);
          std::filesystem::create_directories(HostFolder(runs + sub));
        }
        script = MakeReport(shortFolder);
        kept = shortFolder + "\\2indep.xls";
        file = read = runs + "\\Run_0001\\2indep.xls";
        saveAs(file);
        break;
      }
    }
    const std::string book = file.substr(file.rfind('\\') + 1);
    Run(script + "type [" + book + "]Data!C8 12.5\nsave " + book + " " + Quoted(file) + "\n");
    if (c.id == kSheetCopyBefore) {
      // As Move or Copy makes it: "Data (2)", with the data as they were, before "Data".
      simexcel::Workbook* data = host().model().FindWorkbook(book);
      ASSERT_NE(data, nullptr);
      ASSERT_NE(host().model().CopySheet(data->FindSheet("Data"), data, 0), nullptr);
      ASSERT_NE(data->FindSheet("Data (2)"), nullptr);
      Run("save " + book + " " + Quoted(file) + "\n");
    }
    if (close) Run("save \"Unfiled reports\" " + Quoted(shortFolder + "\\reports.xls") + "\nclose " + book + "\n");
    if (c.id == kShortFolderFileMoved || c.id == kOlderCopyBesideCutName || c.id == kFileMovedCutName) {
      std::filesystem::create_directories(DataFolder() / "elsewhere" / name);
      std::filesystem::rename(HostFolder(file), DataFolder() / "elsewhere" / name / book);
    }
    if (c.id == kSaveAsOldDeleted)
      std::filesystem::remove(HostFolder(file.substr(0, file.rfind('\\'))) / "2indep.xls");
    if (c.id == kFileMovedCutName)
      std::filesystem::remove(HostFolder(kept.substr(0, kept.rfind('\\'))) / "2indep.xls");

    const simexcel::Sheet* made = Report("Mann-Whitney 1");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(scenario::Number(*made, "U", 1), 4);
    const std::string link = made->FindName("__sm_EV_0")->formula;
    const bool cut = link.size() > 255;
    ASSERT_EQ(cut, c.id > kShortFolderFileMoved) << link;
    qvwin::ClearMessageBoxes();
    Run("select '[Unfiled reports]Mann-Whitney 1'!A1\nbutton Report 4\n");
    const simexcel::Sheet* now = Report("Mann-Whitney 1");
    ASSERT_NE(now, nullptr);
    // R: 30 - wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5))$statistic is 8;
    // 30 - wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 6.8))$statistic, the data
    // as they were (and as the older copy holds them), is 4.
    EXPECT_EQ(scenario::Number(*now, "U", 1), c.u);
    const std::vector<std::string> messages = Messages();
    if (*c.message == '\0') {
      EXPECT_EQ(messages, std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    const std::string message = messages.empty() ? std::string() : messages[0];
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    // Every path is named as a user reads it: no apostrophe doubled as in the link.
    EXPECT_EQ(message.find("''"), std::string::npos) << message;
    if (std::string(c.message) == kTold) {
      // The report stands on the workbook the search found, which the message names.
      EXPECT_NE(now, made);
      EXPECT_NE(message.find("'" + read + "'"), std::string::npos) << message;
      EXPECT_NE(message.find("open the data workbook, then update the report again."), std::string::npos) << message;
      continue;
    }
    // A refusal: the report and its link as they were; the message names what it met and
    // says what to do.
    EXPECT_EQ(now, made);
    EXPECT_EQ(now->FindName("__sm_EV_0")->formula, link);
    switch (c.id) {
      case kShortFolderFileMoved:
      case kFileMovedCutName:
        // As the link names it.
        EXPECT_EQ(message.rfind("Cannot find workbook '" + kept + "' ", 0), 0u) << message;
        break;
      case kSheetCopyBefore:
        EXPECT_NE(message.find("workbook '" + file + "' matches it"), std::string::npos) << message;
        break;
      case kSaveAsOldDeleted:
      case kOlderCopyBesideCutName:
        // The one match named, and the workbook the report was made from.
        EXPECT_NE(message.find("its start, '" + read + "', is not '" + kept + "'"), std::string::npos) << message;
        break;
      default:
        EXPECT_NE(message.find("its start, '" + ReadableCut(link) + "'"), std::string::npos) << message;
        break;
    }
    if (c.id != kShortFolderFileMoved && c.id != kFileMovedCutName) {
      EXPECT_NE(message.find("Open the data workbook, then update the report again."), std::string::npos) << message;
    }
    if (*c.then != '\0') {
      // What the message says to do: the data's workbook opened, Update reads it.
      qvwin::ClearMessageBoxes();
      Run("open " + Quoted(file.substr(0, file.rfind('\\')) + "\\" + c.then) +
          "\nselect '[Unfiled reports]Mann-Whitney 1'!A1\nbutton Report 4\n");
      EXPECT_EQ(Messages(), std::vector<std::string>{});
      ASSERT_NE(Report("Mann-Whitney 1"), nullptr);
      EXPECT_EQ(scenario::Number(*Report("Mann-Whitney 1"), "U", 1), 8);
    }
  }
}

// Update All over two reports on data that a search found: both read them, and the user is
// told once which workbook that was.
TEST_F(CutLinkRoadsTest, UpdateAllTellsOnceWhichWorkbookASearchFound) {
  StartExcel(8);
  OpenAddin();
  const std::string folder = FolderOfLength("all", 240, 30);  // the cut falls in the folder
  const std::string file = folder + "\\2indep.xls";
  std::filesystem::create_directories(HostFolder(folder));
  Run(MakeReport("C:\\Data\\all") +
      "select [2indep.xls]Data!B4\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n"
      "menu Quorvex Non-parametric \"Mann Whitney...\"\n"
      "save 2indep.xls " +
      Quoted(file) + "\ntype [2indep.xls]Data!C8 12.5\nsave 2indep.xls " + Quoted(file) +
      "\nsave \"Unfiled reports\" " + Quoted("C:\\Data\\all\\reports.xls") + "\nclose 2indep.xls\n");
  ASSERT_NE(Report("Mann-Whitney 2"), nullptr);
  ASSERT_GT(Report("Mann-Whitney 2")->FindName("__sm_EV_0")->formula.size(), 255u);
  qvwin::ClearMessageBoxes();
  Run("select '[Unfiled reports]Mann-Whitney 2'!A1\nbutton Report 5\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "The report's link to its data is longer than the 255 characters Excel returns.  The "
                            "report was updated from '" +
                            file +
                            "', the one workbook that matches its start.  If that is not the data's workbook, open "
                            "the data workbook, then update the report again."});
  // R: 30 - wilcox.test(c(2.9, 5.1, 7.4, 8, 9.6, 10.2), c(1.1, 2.3, 3.5, 4.2, 12.5))$statistic
  for (const char* name : {"Mann-Whitney 1", "Mann-Whitney 2"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Report(name), nullptr);
    EXPECT_EQ(scenario::Number(*Report(name), "U", 1), 8);
  }
}

}  // namespace
