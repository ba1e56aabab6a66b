// The help viewer stand-in: help files read or refused, windows and topics, embedded
// windows, routines of each type, libraries held while their files have windows, WinHelp
// calls made from inside a macro, and topics whose macros jump back to themselves.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "win_testing_help.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

const char kHelp[] =
    "QVHELP 1\n"
    "# the library lies beside the help file or where LoadLibrary searches\n"
    "library test \"qvhelptest.dll\"\n"
    "routine noteNumber test long long\n"
    "routine noteQuietly test void long\n"
    "routine noteWindow test long window\n"
    "routine noteNone test void none\n"
    "routine callBack test long long\n"
    "window main \"Main Help\" 30 40 400 300 call noteNumber 5\n"
    "window side \"Side\" 500 40 200 100\n"
    "contents 20\n"
    "topic 10 \"First\"\n"
    "  text \"Hello \"\"there\"\"\"\n"
    "  embed test QvTestEmbed\n"
    "  show call noteWindow window\n"
    "  button \"Next\" jump 20\n"
    "  button \"Count\" call noteNumber 7\n"
    "  hotspot \"Quiet\" call noteQuietly 8\n"
    "  hotspot \"None\" call noteNone\n"
    "  button \"Close me\" call callBack 1\n"
    "  button \"Replace\" call callBack 20\n"
    "  button \"Elsewhere\" jump 20 side\n"
    "topic 20 \"Second\"\n"
    "  button \"Back\" jump 10\n"
    "  button \"Close\" close\n";

class HelpViewerTest : public systest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    qvwin::ResetUi();
    log_ = root_ / "help.log";
    setenv("QV_HELP_TEST_LOG", log_.c_str(), 1);
    setenv("QV_HELP_TEST_FILE", "C:\\HELP\\test.hlp", 1);
    systest::WriteText(machine_ / "C" / "HELP" / "test.hlp", kHelp);
    qvwin::StartHelpViewer();
  }
  void TearDown() override {
    qvwin::StopHelpViewer();
    unsetenv("QV_HELP_TEST_LOG");
    unsetenv("QV_HELP_TEST_FILE");
    qvwin::ResetUi();
    MachineTest::TearDown();
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    std::string text = systest::ReadText(log_);
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    fs::remove(log_);
    return lines;
  }
  static BOOL Context(const char* path, ULONG_PTR context) { return WinHelpA(nullptr, path, HELP_CONTEXT, context); }
  static BOOL Command(const char* path, const char* macro) {
    return WinHelpA(nullptr, path, HELP_COMMAND, reinterpret_cast<ULONG_PTR>(macro));
  }
  bool Press(const char* window, const char* label) {
    std::string error;
    bool pressed = qvwin::PressHelpButton(window, label, &error);
    if (!pressed) ADD_FAILURE() << error;
    return pressed;
  }

  fs::path log_;
};

TEST_F(HelpViewerTest, ADamagedFileOrAMissingTopicIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    ULONG_PTR context;
    const char* problem;
    DWORD error;  // the last error: a missing topic is told apart from a missing or damaged file
  } const cases[] = {
      {"no file", nullptr, 10, "cannot be found", ERROR_FILE_NOT_FOUND},
      {"no header", "window main \"M\" 0 0 10 10\n", 10, "line 1: the file does not begin with QVHELP 1",
       ERROR_BAD_FORMAT},
      {"open quote", "QVHELP 1\nwindow main \"M 0 0 10 10\n", 10, "line 2: a quoted text is not closed",
       ERROR_BAD_FORMAT},
      {"undeclared routine", "QVHELP 1\ntopic 10 \"T\"\nbutton \"B\" call nothing 1\n", 10,
       "line 3: call of an undeclared routine nothing", ERROR_BAD_FORMAT},
      {"argument of another type",
       "QVHELP 1\nlibrary l \"x.dll\"\nroutine r l long window\ntopic 10 \"T\"\nshow call r 4\n", 10,
       "line 5: call of r with the wrong argument", ERROR_BAD_FORMAT},
      {"unknown macro", "QVHELP 1\ntopic 10 \"T\"\nbutton \"B\" run 1\n", 10, "line 3: unknown macro \"run\"",
       ERROR_BAD_FORMAT},
      {"line outside a topic", "QVHELP 1\ntext \"T\"\n", 10, "line 2: \"text\" outside a topic", ERROR_BAD_FORMAT},
      {"unknown context", "QVHELP 1\nwindow main \"M\" 0 0 10 10\ntopic 10 \"T\"\n", 11, "no topic 11",
       ERROR_NOT_FOUND},
      {"library missing", "QVHELP 1\nlibrary l \"nowhere.dll\"\nwindow main \"M\" 0 0 10 10\ntopic 10 \"T\"\n", 10,
       "the library nowhere.dll does not load", ERROR_MOD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(machine_ / "C" / "bad.hlp");
    if (c.text != nullptr) systest::WriteText(machine_ / "C" / "bad.hlp", c.text);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Context("C:\\bad.hlp", c.context));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_NE(qvwin::HelpViewerProblem().find(c.problem), std::string::npos) << qvwin::HelpViewerProblem();
    EXPECT_TRUE(qvwin::HelpWindows().empty());
    EXPECT_EQ(FindWindowA("QvHelpViewer", nullptr), nullptr);
  }
  // Calls the viewer does not act on answer FALSE and are still recorded.
  EXPECT_FALSE(WinHelpA(nullptr, "C:\\HELP\\test.hlp", HELP_INDEX, 0));
  EXPECT_EQ(qvwin::WinHelpCalls().back().command, static_cast<uint32_t>(HELP_INDEX));
}

TEST_F(HelpViewerTest, AContextOpensItsTopLevelWindowWithTheEmbeddedWindowSized) {
  ASSERT_TRUE(Context("C:\\HELP\\test.hlp>main", 10));
  std::vector<qvwin::HelpWindowState> windows = qvwin::HelpWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(GetParent(windows[0].window), nullptr);
  EXPECT_EQ(windows[0].context, 10);
  // The library loads from the search path; the window's macro runs before the topic's.
  std::vector<std::string> log = TakeLog();
  ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
  EXPECT_NE(log[0].find("attach R:\\"), std::string::npos) << log[0];
  EXPECT_EQ(log[1], "number 5");
  EXPECT_EQ(log[2], "embed create in Main Help");
  EXPECT_EQ(log[3], "window 40x20 in Main Help");
  EXPECT_EQ(qvwin::DescribeHelpWindows(),
            "help window main \"Main Help\" at 30,40 400x300 file C:\\HELP\\test.hlp\n"
            "  topic 10 \"First\"\n"
            "  text \"Hello \"there\"\"\n"
            "  button \"Next\"\n  button \"Count\"\n  hotspot \"Quiet\"\n  hotspot \"None\"\n"
            "  button \"Close me\"\n  button \"Replace\"\n  button \"Elsewhere\"\n"
            "  embedded QvTestEmbed 40x20\n");

  // Another context in the same window replaces the topic and its embedded window; the
  // window's macro does not run again.
  ASSERT_TRUE(Context("C:\\HELP\\test.hlp", 20));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"embed destroy"});
  EXPECT_EQ(qvwin::HelpWindows().size(), 1u);
  EXPECT_EQ(qvwin::HelpWindows()[0].embedded, nullptr);

  // Another window of the file is a second top-level window; the finder shows contents.
  ASSERT_TRUE(WinHelpA(nullptr, "C:\\HELP\\test.hlp>side", HELP_FINDER, 0));
  windows = qvwin::HelpWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1].name, "side");
  EXPECT_EQ(windows[1].context, 20);
  EXPECT_EQ(GetParent(windows[1].window), nullptr);
}

TEST_F(HelpViewerTest, ButtonsAndHotspotsJumpOrCallThroughTheDeclaredType) {
  ASSERT_TRUE(Context("C:\\HELP\\test.hlp", 10));
  TakeLog();
  Press("main", "Count");
  Press("main", "Quiet");
  Press("main", "None");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"number 7", "quiet 8", "none"}));
  Press("main", "Elsewhere");
  ASSERT_EQ(qvwin::HelpWindows().size(), 2u);
  EXPECT_EQ(qvwin::HelpWindows()[1].context, 20);
  Press("main", "Next");
  EXPECT_EQ(qvwin::HelpWindows()[0].context, 20);
  Press("main", "Back");
  EXPECT_EQ(qvwin::HelpWindows()[0].context, 10);
  std::string error;
  EXPECT_FALSE(qvwin::PressHelpButton("main", "Back", &error));
  EXPECT_EQ(error, "help window main shows no button \"Back\"");
  EXPECT_FALSE(qvwin::PressHelpButton("nowhere", "Back", &error));
  EXPECT_EQ(error, "no help window nowhere is open");
}

TEST_F(HelpViewerTest, LibrariesStayWhileAnyWindowOfTheirFilesIsOpen) {
  // A second file in another folder, with the library beside it.
  fs::create_directories(machine_ / "C" / "OTHER");
  fs::copy_file(systest::ProgramFolder() / "qvhelptest.dll", machine_ / "C" / "OTHER" / "qvhelptest.dll");
  systest::WriteText(machine_ / "C" / "OTHER" / "other.hlp", kHelp);

  ASSERT_TRUE(Context("C:\\HELP\\test.hlp>main", 20));
  ASSERT_TRUE(Context("C:\\HELP\\test.hlp>side", 20));
  ASSERT_TRUE(Context("C:\\OTHER\\other.hlp>main", 20));
  std::vector<std::string> log = TakeLog();
  ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[2], "attach C:\\OTHER\\qvhelptest.dll");  // from the help file's folder
  EXPECT_EQ(GetModuleHandleA("C:\\OTHER\\qvhelptest.dll") != nullptr, true);

  ASSERT_TRUE(Command("C:\\HELP\\test.hlp", "CloseWindow(main)"));
  EXPECT_TRUE(TakeLog().empty());  // "side" still holds the library
  ASSERT_TRUE(WinHelpA(nullptr, "C:\\HELP\\test.hlp", HELP_QUIT, 0));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"detach"});
  ASSERT_EQ(qvwin::HelpWindows().size(), 1u);
  std::string error;
  ASSERT_TRUE(qvwin::CloseHelpWindow("main", &error)) << error;  // the close box
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"detach"});
  EXPECT_TRUE(qvwin::HelpWindows().empty());
  EXPECT_EQ(FindWindowA("QvHelpViewer", nullptr), nullptr);
}

TEST_F(HelpViewerTest, ACallFromInsideAMacroActsWhenTheMacroReturns) {
  ASSERT_TRUE(Context("C:\\HELP\\test.hlp", 10));
  TakeLog();
  Press("main", "Replace");
  // Inside the macro the window still shows its topic; afterwards it shows topic 20.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"called back 1, window Main Help", "embed destroy"}));
  EXPECT_EQ(qvwin::HelpWindows()[0].context, 20);
  Press("main", "Back");
  TakeLog();
  Press("main", "Close me");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"called back 1, window Main Help", "embed destroy", "detach"}));
  EXPECT_TRUE(qvwin::HelpWindows().empty());

  // The close macro closes its own window once it has run.
  ASSERT_TRUE(Context("C:\\HELP\\test.hlp", 20));
  Press("main", "Close");
  EXPECT_TRUE(qvwin::HelpWindows().empty());
}

// A topic whose macro jumps back to a topic still being shown in that window (itself,
// through another window, or through a routine calling WinHelp) is shown once; a chain
// of macros deeper than 16 is refused as a damaged file, keeping what it had shown.
// Jumps to other topics, and chains of 16 macros, still show their topics.
TEST_F(HelpViewerTest, ATopicJumpingBackToItselfShowsOnceAndAChainTooDeepIsRefused) {
  setenv("QV_HELP_TEST_FILE", "C:\\HELP\\loop.hlp", 1);  // the file callBack asks for
  const std::string head =
      "QVHELP 1\nlibrary test \"qvhelptest.dll\"\nroutine callBack test long long\n"
      "window main \"Main Help\" 30 40 400 300\nwindow side \"Side\" 500 40 200 100\n";  // the first topic is the
                                                                                         // contents
  // A chain: topic 1 jumps to 2, ... topic `links` to links + 1, which shows plainly.
  auto chain = [&](int links) {
    std::string text = head;
    for (int topic = 1; topic <= links + 1; ++topic) {
      text += "topic " + std::to_string(topic) + " \"T" + std::to_string(topic) + "\"\n  embed test QvTestEmbed\n";
      if (topic <= links) text += "  show jump " + std::to_string(topic + 1) + "\n";
    }
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    DWORD error;                                         // ERROR_SUCCESS: the call answers TRUE
    std::vector<std::pair<std::string, int32_t>> shown;  // window, topic
    int embeds;                                          // topics shown, each making its embedded window once
  } const cases[] = {
      {"a topic jumping to itself",
       head + "topic 1 \"T1\"\n  embed test QvTestEmbed\n  show jump 1\n",
       ERROR_SUCCESS,
       {{"main", 1}},
       1},
      {"two topics jumping to each other in one window",
       head + "topic 1 \"T1\"\n  embed test QvTestEmbed\n  show jump 2\ntopic 2 \"T2\"\n  show jump 1\n",
       ERROR_SUCCESS,
       {{"main", 2}},
       1},
      {"two topics in two windows jumping to each other",
       head + "topic 1 \"T1\"\n  embed test QvTestEmbed\n  show jump 2 side\n"
              "topic 2 \"T2\"\n  embed test QvTestEmbed\n  show jump 1 main\n",
       ERROR_SUCCESS,
       {{"main", 1}, {"side", 2}},
       2},
      {"a routine asking for its own topic again",
       head + "topic 2 \"T2\"\n  embed test QvTestEmbed\n  show call callBack 2\n",
       ERROR_SUCCESS,
       {{"main", 2}},
       1},
      {"a jump to a topic that shows normally (guard)",
       head + "topic 1 \"T1\"\n  show jump 2\ntopic 2 \"T2\"\n  embed test QvTestEmbed\n",
       ERROR_SUCCESS,
       {{"main", 2}},
       1},
      {"a chain of 16 macros (guard)", chain(16), ERROR_SUCCESS, {{"main", 17}}, 17},
      {"a chain of 17 macros", chain(17), ERROR_BAD_FORMAT, {{"main", 17}}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WinHelpA(nullptr, "", HELP_QUIT, 0);
    systest::WriteText(machine_ / "C" / "HELP" / "loop.hlp", c.text);
    TakeLog();
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WinHelpA(nullptr, "C:\\HELP\\loop.hlp", HELP_FINDER, 0), c.error == ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(qvwin::HelpViewerProblem(), "C:\\HELP\\loop.hlp: macros run more than 16 deep");
    }
    std::vector<std::pair<std::string, int32_t>> shown;
    for (const qvwin::HelpWindowState& w : qvwin::HelpWindows()) shown.emplace_back(w.name, w.context);
    EXPECT_EQ(shown, c.shown);
    std::vector<std::string> log = TakeLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("embed create", 0) == 0; }),
              c.embeds)
        << ::testing::PrintToString(log);
  }

  // A button jumping to the topic its window shows shows it afresh, its macro running
  // again and stopping at the topic itself.
  WinHelpA(nullptr, "", HELP_QUIT, 0);
  systest::WriteText(machine_ / "C" / "HELP" / "loop.hlp",
                     head + "topic 1 \"T1\"\n  embed test QvTestEmbed\n  show jump 1\n  button \"Again\" jump 1\n");
  ASSERT_TRUE(WinHelpA(nullptr, "C:\\HELP\\loop.hlp", HELP_FINDER, 0)) << qvwin::HelpViewerProblem();
  TakeLog();
  Press("main", "Again");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"embed destroy", "embed create in Main Help"}));
  EXPECT_EQ(qvwin::HelpWindows()[0].context, 1);
}

}  // namespace
