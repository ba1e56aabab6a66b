// Application-level calls: what each does to Excel's state and what it answers.
#include <gtest/gtest.h>

#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

using ApplicationTest = ShellTest;

// Each case calls one function through the C API and then checks only the setting that call should
// change. The cases share one Application and run in order, so a case can rest on what the one
// before it left: ECHO with no argument turns screen updating back on only because the case before
// it turned it off.
TEST_F(ApplicationTest, SettingsFollowTheCalls) {
  // A reference, not a copy, so each check reads the state as it is after that case's call.
  const Application& app = host().app();
  struct Case {
    int function;
    std::vector<Value> args;
    // A plain function pointer is enough because none of the lambdas capture anything.
    bool (*check)(const Application&);
  } cases[] = {
      {xlfCancelKey, {N(0)}, [](const Application& a) { return a.cancelKey == 0; }},
      {xlfCancelKey, {N(1)}, [](const Application& a) { return a.cancelKey == 1; }},
      {xlfCancelKey, {B(true), T("ON.ESC")}, [](const Application& a) { return a.cancelKey == 2; }},
      {xlcEcho, {N(0)}, [](const Application& a) { return !a.screenUpdating; }},
      {xlcEcho, {}, [](const Application& a) { return a.screenUpdating; }},  // toggles
      {xlcEcho, {B(true)}, [](const Application& a) { return a.screenUpdating; }},
      {xlcMessage,
       {B(true), T("Loading Quorvex...  (ESC to cancel)")},
       [](const Application& a) { return a.statusText == "Loading Quorvex...  (ESC to cancel)"; }},
      {xlcMessage, {B(false)}, [](const Application& a) { return a.statusText.empty(); }},
      {xlfError, {B(false)}, [](const Application& a) { return !a.macroErrors; }},
      {xlfError, {B(true)}, [](const Application& a) { return a.macroErrors; }},
      {xlfAppTitle,
       {T("Microsoft Excel + Quorvex")},
       [](const Application& a) { return a.title == "Microsoft Excel + Quorvex"; }},
      {xlfAppTitle, {}, [](const Application& a) { return a.title.empty(); }},
      {xlDisableXLMsgs, {}, [](const Application& a) { return !a.excelMessages; }},
      {xlEnableXLMsgs, {}, [](const Application& a) { return a.excelMessages; }},
  };
  for (const Case& c : cases) {
    Value answer = Call(c.function, c.args);
    // On failure the message is the last call-log entry, which names the call and the arguments
    // just made.
    EXPECT_TRUE(c.check(app)) << host().Log().back().Text();
    // The two message switches answer something other than TRUE, so for them only the setting is
    // checked.
    if (c.function != xlEnableXLMsgs && c.function != xlDisableXLMsgs) {
      EXPECT_EQ(answer, B(true)) << host().Log().back().Text();
    }
  }
}

// Each call passes an argument of a type the function does not take. Every one must answer #VALUE!
// and leave the four settings as they were before the first call.
TEST_F(ApplicationTest, WrongArgumentTypesChangeNothing) {
  // A copy, unlike the reference in the test above, so the comparisons after the loop still hold
  // the old values.
  const Application before = host().app();
  struct Case {
    int function;
    std::vector<Value> args;
  } cases[] = {
      {xlfCancelKey, {T("yes")}},       {xlcEcho, {T("off")}}, {xlcMessage, {T("on"), T("x")}},
      {xlcMessage, {B(true), B(true)}}, {xlfError, {T("no")}}, {xlfAppTitle, {N(3)}},
      {xlfGetWorkspace, {T("2")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.args), E(xlerrValue)) << host().Log().back().Text();
  EXPECT_EQ(host().app().cancelKey, before.cancelKey);
  EXPECT_EQ(host().app().screenUpdating, before.screenUpdating);
  EXPECT_EQ(host().app().statusText, before.statusText);
  EXPECT_EQ(host().app().title, before.title);
  // A wrong argument count gives a return code, not an error value: MESSAGE with none and NOW with
  // one answer invalid-count, and ABORT with a text answers invalid-argument.
  EXPECT_EQ(ReturnCode(xlcMessage), xlretInvCount);
  EXPECT_EQ(ReturnCode(xlfNow, {N(1)}), xlretInvCount);
  EXPECT_EQ(ReturnCode(xlAbort, {T("x")}), xlretInvXloper);
}

// Start restarts the host at each version, so the checks after the loop run under the last one, 9.
TEST_F(ApplicationTest, WorkspaceAnswersPerVersion) {
  struct Case {
    int version;
    const char* text;
  } cases[] = {{7, "7.0"}, {8, "8.0"}, {9, "9.0"}};
  for (const Case& c : cases) {
    Start(c.version);
    EXPECT_EQ(Call(xlfGetWorkspace, {N(2)}), T(c.text));
  }
  // Fields set directly on the Application are what the workspace items report: item 26 the user
  // name, item 10 the cut/copy mode, item 40 the screen-updating flag, which ECHO changes. An
  // unknown item answers #VALUE!.
  host().app().userName = "Ana Lyst";
  host().app().cutCopyMode = 2;
  EXPECT_EQ(Call(xlfGetWorkspace, {N(26)}), T("Ana Lyst"));
  EXPECT_EQ(Call(xlfGetWorkspace, {N(10)}), N(2));
  EXPECT_EQ(Call(xlfGetWorkspace, {N(40)}), B(true));
  Call(xlcEcho, {B(false)});
  EXPECT_EQ(Call(xlfGetWorkspace, {N(40)}), B(false));
  EXPECT_EQ(Call(xlfGetWorkspace, {N(99)}), E(xlerrValue));
}

// With the escape injected at the third poll, ABORT() and ABORT(TRUE) each poll once and find
// nothing. The third call finds the key, and it stays pending through the fourth. ABORT(FALSE)
// still answers TRUE while clearing it, so the last call answers FALSE.
TEST_F(ApplicationTest, EscapeBecomesPendingAtTheInjectedPollUntilCleared) {
  host().InjectEscapeAtPoll(3);
  EXPECT_EQ(Call(xlAbort), B(false));
  EXPECT_EQ(Call(xlAbort, {B(true)}), B(false));
  EXPECT_EQ(Call(xlAbort), B(true));
  EXPECT_EQ(Call(xlAbort), B(true));  // retained until cleared
  EXPECT_EQ(Call(xlAbort, {B(false)}), B(true));
  EXPECT_EQ(Call(xlAbort), B(false));
}

TEST_F(ApplicationTest, ClockWindowAndNameAnswers) {
  host().app().clock = 36068.75;  // 30 Sep 1998, 18:00
  EXPECT_EQ(Call(xlfNow), N(36068.75));
  // Before any window is set, the answer is the support code's low-word constant.
  EXPECT_EQ(Call(xlGetHwnd), Value::Int(kExcelWindowLow));
  // Only the low 16 bits reach the answer: 0x12345 gives 0x2345.
  shell().SetMainWindowLow(0x12345);
  EXPECT_EQ(Call(xlGetHwnd), Value::Int(0x2345));
  // A low word with its top bit set comes back as a negative signed 16-bit value: 0xBEEF, 48879,
  // gives 48879 - 65536 = -16657.
  shell().SetMainWindowLow(0xBEEF);
  EXPECT_EQ(Call(xlGetHwnd), Value::Int(0xBEEF - 0x10000));
  EXPECT_EQ(ReturnCode(xlGetName), xlretFailed);  // no add-in code is running
}

// The program's main window follows Excel's title: every change APP.TITLE makes is
// heard, and the title without one is Excel's own.
TEST_F(ApplicationTest, TitleListenerHearsEveryChangeOfTheTitle) {
  std::vector<std::string> heard;
  // The lambda captures heard by reference, so the listener is removed at the end before heard
  // goes out of scope.
  shell().SetTitleListener([&](const std::string& title) { heard.push_back(title); });
  EXPECT_EQ(shell().Title(), "Microsoft Excel");
  Call(xlfAppTitle, {T("Microsoft Excel + Quorvex")});
  EXPECT_EQ(shell().Title(), "Microsoft Excel + Quorvex");
  Call(xlfAppTitle, {N(3)});  // refused: no change
  // APP.TITLE with no argument restores Excel's own title, and that change is heard too. The
  // refused call adds nothing, so heard ends with exactly two titles.
  Call(xlfAppTitle);
  EXPECT_EQ(heard, (std::vector<std::string>{"Microsoft Excel + Quorvex", "Microsoft Excel"}));
  shell().SetTitleListener(nullptr);
}

}  // namespace
}  // namespace simexcel::shell::testing
