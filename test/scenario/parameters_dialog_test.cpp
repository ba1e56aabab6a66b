// The parameters dialog telling the truth: the normality test's help card opens like
// every other test's, and a number the user types is used as typed or refused with the
// message of its field, before any report is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_commands.h"
#include "scenario_support.h"
#include "win_testing_help.h"
#include "win_testing_system.h"

namespace {

class ParametersDialogScenario : public scenario::AddinScenario {
 protected:
  void TearDown() override {
    AddinScenario::TearDown();
    qvwin::StopHelpViewer();
  }
  // The messages the script brought up; it makes no report.
  std::vector<std::string> MessagesOf(const std::string& script) {
    qvwin::ClearMessageBoxes();
    m_printed.str("");
    const std::string error = RunScript(script);
    EXPECT_EQ(error, "") << m_printed.str();
    EXPECT_EQ(UnfiledReports(), nullptr);
    return Messages();
  }
};

// With the help cards on (pressed in another test's dialog), the normality test's dialog
// opens with its own card, the topic of its command id, and no message before it.
TEST_F(ParametersDialogScenario, TheNormalityDialogOpensWithItsHelpCard) {
  qvwin::StartHelpViewer();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  RegSetValueExA(key, "HelpCards", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  RegCloseKey(key);
  qvwin::ClearSystemRecords();

  const std::vector<std::string> messages = MessagesOf(
      "open \"" + std::string(QUORVEX_TEST_SOURCE_DIR) + "/test/data/excel/stats/onesample.xls\"\n" +
      "select Data!B5\n" + scenario::kNewDataset + "dialog cancel\nrun QUORVEX.COMMAND(1011)\n");
  ASSERT_EQ(messages.size(), 1u);  // the new dataset's question only
  int shown = 0;
  for (const qvwin::WinHelpCall& call : qvwin::WinHelpCalls()) {
    if (call.command != HELP_CONTEXT) continue;
    ++shown;
    EXPECT_EQ(call.helpWindow, "testinfo");
    EXPECT_EQ(call.data, 1011u);
    EXPECT_TRUE(call.answered) << qvwin::HelpViewerProblem();
  }
  EXPECT_EQ(shown, 1);
}

// A hypothesised mean typed as a sign or a point alone is no number: OK refuses it as
// it refuses an empty field, in the one-sample t-test and the z-test alike, and the
// dialog stays open until the user cancels it.
TEST_F(ParametersDialogScenario, AMeanWithoutADigitIsRefusedAsAnEmptyOne) {
  struct Case {
    const char* command;
    const char* typed;
    const char* otherAnswers;
  } const cases[] = {
      {"One Sample &t-test...", "-", ""},
      {"One Sample &t-test...", ".", ""},
      {"One Sample &t-test...", "-.", ""},
      {"One Sample &z-test...", "-", "dialog type 5105 2.5\n"},
      {"One Sample &z-test...", ".", "dialog type 5105 2.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " \"" + c.typed + "\"");
    const std::vector<std::string> messages = MessagesOf(
        scenario::OpenExample("contdesc.xls", "C5") + "dialog choose 5008 2\ndialog type 5104 \"" + c.typed + "\"\n" +
        c.otherAnswers + "dialog ok\nanswer ok\ndialog cancel\n" + scenario::QuorvexMenu("&Parametric", c.command) +
        "close \"contdesc.xls\"\n");
    EXPECT_EQ(messages, std::vector<std::string>{"Hypothesised mean value must be specified."});
  }
}

// A polynomial order is a whole number of powers: a fraction is refused with the range
// message, as an order out of range is, rather than fitted as another order.
TEST_F(ParametersDialogScenario, AFractionalPolynomialOrderIsRefused) {
  for (const char* order : {"2.5", "0.5", "1.0001", "6.5", "7"}) {
    SCOPED_TRACE(order);
    const std::vector<std::string> messages = MessagesOf(
        scenario::OpenExample("polyreg.xls", "A5") + "dialog choose 5026 1\ndialog choose 5027 2\n" +
        "dialog type 5110 " + order + "\ndialog ok\nanswer ok\ndialog cancel\n" +
        scenario::QuorvexMenu("&Regression", "&Polynomial...") + "close \"polyreg.xls\"\n");
    EXPECT_EQ(messages, std::vector<std::string>{"Polynomial order must be between 1 and 6."});
  }
}

}  // namespace
