// The add-in's help in the help viewer stand-in: a help card for every registered test,
// and the Help menu's items saying why the viewer cannot show them (the help file
// missing or damaged, or a topic it does not hold).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/dispatcher.h"
#include "app/xll_quorvex.h"
#include "foundation/dynarray.h"
#include "stats/stat_test.h"
#include "support_layer.h"
#include "win_testing_help.h"
#include "win_testing_system.h"
#include "win_testing_ui.h"
#include "windows.h"
#include "xll/xlfolders.h"

using namespace layer_test;

namespace {

const std::string theSourceSystem = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/";

// Small help files with the windows and contexts the Help menu opens; the topic given
// is left out.
std::string QuorvexHelp(int32_t without = 0) {
  std::string text =
      "QVHELP 1\nwindow main \"Quorvex Help\" 40 40 520 560\nwindow notmain \"Quorvex Help\" 80 80 480 400\n"
      "contents 1\n";
  for (int32_t context : {1, 246})
    if (context != without) text += "topic " + std::to_string(context) + " \"Topic\"\n";
  return text;
}
std::string WelcomeHelp(int32_t without = 0) {
  std::string text = "QVHELP 1\nwindow welcome \"Welcome to Quorvex\" 100 100 580 355\ncontents 30000\n";
  for (int32_t context : {30000, 30001})
    if (context != without) text += "topic " + std::to_string(context) + " \"Topic\"\n";
  return text;
}

class HelpTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    m_systemFolder = theSystemFolder;
    std::string pattern = (std::filesystem::temp_directory_path() / "qvhelp-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    theSystemFolder = (qvwin::WindowsPath(m_folder.string()) + "\\").c_str();
    qvwin::StartHelpViewer();
    qvwin::ClearMessageBoxes();
  }
  void TearDown() override {
    qvwin::StopHelpViewer();
    theSystemFolder = m_systemFolder;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    ExcelTest::TearDown();
  }

  // A help file of the test's system folder written with the given text.
  void WriteHelpFile(const char* name, const std::string& text) {
    std::ofstream(m_folder / name, std::ios::binary | std::ios::trunc) << text;
  }
  // The Windows path of a file of the test's system folder.
  std::string WindowsFile(const char* name) const { return qvwin::WindowsPath((m_folder / name).string()); }

  CStr m_systemFolder;
  std::filesystem::path m_folder;
};

// Every test the registry holds has its card in the add-in's help file, the topic
// whose context is the test's command id in the window the parameters dialog opens.
TEST_F(HelpTest, EveryRegisteredTestHasItsHelpCard) {
  const std::string cards = qvwin::WindowsPath(theSourceSystem + "quorvex.hlp") + ">testinfo";
  CDynArray& registry = ::Test::Info::Registry();
  ASSERT_GE(registry.GetSize(), 29);
  for (int32_t i = 0; i < registry.GetSize(); ++i) {
    const int32_t id = static_cast<::Test::Info*>(*registry.ElementAt(i))->GetCommandId();
    SCOPED_TRACE(id);
    EXPECT_TRUE(WinHelpA(nullptr, cards.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(id)))
        << qvwin::HelpViewerProblem();
  }
}

// Each item of the Help menu that opens a help file says so when the file is missing or
// damaged, naming the file; none fails silently.
TEST_F(HelpTest, HelpMenuItemsSayWhenTheirFileIsMissingOrDamaged) {
  struct Item {
    const char* what;
    int32_t command;
    const char* file;
  } const items[] = {
      {"Contents and Index...", kCommandHelpContents, "quorvex.hlp"},
      {"Getting Started...", kCommandWelcome, "welcome.hlp"},
      {"Tutorials...", kCommandTutorials, "welcome.hlp"},
      {"Contact Us...", kCommandContactUs, "quorvex.hlp"},
  };
  const char* const damaged[] = {"", "QVHELP 1\ntopic 246\n"};  // no header; a topic without its title
  for (const Item& item : items) {
    WinHelpA(nullptr, "", HELP_QUIT, 0);  // the viewer keeps a file it shows: it is read afresh
    for (int state = 0; state < 3; ++state) {
      SCOPED_TRACE(std::string(item.what) + (state == 0 ? ", file missing" : ", file damaged"));
      std::filesystem::remove(m_folder / item.file);
      if (state > 0) WriteHelpFile(item.file, damaged[state - 1]);
      qvwin::ClearMessageBoxes();
      theQuorvexApp.OnCommand(item.command);
      const auto boxes = qvwin::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(
          boxes[0].text.find("the help file " + WindowsFile(item.file) + " or a file it needs is missing or damaged"),
          std::string::npos)
          << boxes[0].text;
    }
    // Whole again, the item opens its help without a word.
    WriteHelpFile(item.file, item.file == std::string("quorvex.hlp") ? QuorvexHelp() : WelcomeHelp());
    qvwin::ClearMessageBoxes();
    theQuorvexApp.OnCommand(item.command);
    EXPECT_TRUE(qvwin::MessageBoxes().empty()) << qvwin::MessageBoxes()[0].text;
  }
}

// A help file that opens but lacks the topic asked for is not called missing: the
// message names the topic's absence and the file.
TEST_F(HelpTest, ATopicTheFileLacksIsSaidAsAMissingTopic) {
  WriteHelpFile("quorvex.hlp", QuorvexHelp(246));
  WriteHelpFile("welcome.hlp", WelcomeHelp(30001));
  struct Item {
    const char* what;
    int32_t command;
    const char* file;
  } const items[] = {
      {"Contact Us...", kCommandContactUs, "quorvex.hlp"},
      {"Tutorials...", kCommandTutorials, "welcome.hlp"},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.what);
    qvwin::ClearMessageBoxes();
    theQuorvexApp.OnCommand(item.command);
    const auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("the help file " + WindowsFile(item.file) + " has no topic for it"),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("missing or damaged"), std::string::npos) << boxes[0].text;
  }
}

}  // namespace
