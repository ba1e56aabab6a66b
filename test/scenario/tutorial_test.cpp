// The tutorials as the user takes them: the help viewer shows the package's help files,
// its buttons call the hook library, which sends the step codes to the add-in's channel
// window, which has Excel run them through the automation link; the add-in builds the
// tutorial workbooks from system/tutorial.xls and opens the examples.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "win_testing_help.h"

namespace {

// The add-in's system folder (the build copies it beside the library), as Windows sees it.
std::string SystemFolder() {
  return qvwin::WindowsPath(std::filesystem::path(QUORVEX_XLL_PATH).parent_path().string() + "/system") + "\\";
}

class TutorialScenario : public scenario::ExcelScenario {
 protected:
  void SetUp() override {
    ExcelScenario::SetUp();
    if (IsSkipped()) return;
    qvwin::StartHelpViewer();
    StartExcel(8);
    OpenAddin();
    qvwin::ClearMessageBoxes();
  }
  void TearDown() override {
    // Excel quits first, then the help viewer closes (its hook finds no channel any more).
    ExcelScenario::TearDown();
    qvwin::StopHelpViewer();
  }

  HWND Channel() const { return FindWindowA(nullptr, "QuorvexChannel"); }
  void Press(const char* window, const std::string& label) {
    std::string error;
    ASSERT_TRUE(qvwin::PressHelpButton(window, label, &error)) << error;
  }
  // The help viewer shows a topic of a help file, as a jump from another topic would.
  void Show(const std::string& fileAndWindow, int32_t context) {
    ASSERT_TRUE(WinHelpA(nullptr, (SystemFolder() + fileAndWindow).c_str(), HELP_CONTEXT, context))
        << qvwin::HelpViewerProblem();
  }
  // The most recent help window of that name.
  std::optional<qvwin::HelpWindowState> HelpWindow(const std::string& name) {
    std::optional<qvwin::HelpWindowState> found;
    for (const qvwin::HelpWindowState& state : qvwin::HelpWindows())
      if (state.name == name) found = state;
    return found;
  }
  simexcel::Workbook* Book(const std::string& name) { return host().model().FindWorkbook(name); }
  simexcel::Workbook* WindowBook(const std::string& title) {
    for (simexcel::Window* window : host().model().windows())
      if (window->Title() == title) return window->workbook();
    return nullptr;
  }
  // The cells of the stage sheet's used area, on both sheets alike.
  static testing::AssertionResult LikeStage(const simexcel::Sheet* sheet, const simexcel::Sheet* stage) {
    if (!sheet || !stage) return testing::AssertionFailure() << "a sheet is missing";
    simexcel::Area used;
    if (!stage->UsedArea(used)) return testing::AssertionFailure() << "an empty stage";
    for (int32_t r = 0; r <= used.rowLast + 1; ++r)
      for (int32_t c = 0; c <= used.colLast + 1; ++c)
        if (sheet->DisplayText(r, c) != stage->DisplayText(r, c))
          return testing::AssertionFailure()
                 << sheet->name() << " row " << r + 1 << " column " << c + 1 << ": \"" << sheet->DisplayText(r, c)
                 << "\", stage \"" << stage->DisplayText(r, c) << "\"";
    if (sheet->names().size() != stage->names().size())
      return testing::AssertionFailure()
             << sheet->name() << ": " << sheet->names().size() << " names, stage " << stage->names().size();
    return testing::AssertionSuccess();
  }
};

TEST_F(TutorialScenario, TutorialOneRunsFromTheHelpButtonsAndEndsInTheWelcomeHelp) {
  // "Tutorials..." opens the welcome help there; its button starts the tutorial help.
  Show("welcome.hlp>welcome", 30001);
  Press("welcome", "Tutorial 1: entering and describing data");
  ASSERT_TRUE(HelpWindow("tutorial"));
  EXPECT_EQ(HelpWindow("tutorial")->context, 30001);

  Press("tutorial", "Begin");
  Press("tutorial", "Do it");
  simexcel::Workbook* book = WindowBook("Tutorial 1");
  ASSERT_NE(book, nullptr);
  simexcel::Workbook* source = Book("tutorial.xls");
  ASSERT_NE(source, nullptr);
  simexcel::Sheet* sheet = book->FindSheet("Bodyfat dataset");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->DisplayText(0, 0), "Body fat of 30 adults");

  // 1020 skipped: its "Do it" is caught up by 1030's.
  Press("tutorial", "Next");
  Press("tutorial", "Next");
  Press("tutorial", "Do it");
  for (int32_t r = 0; r < 34; ++r)
    for (int32_t c = 0; c < 4; ++c)
      ASSERT_EQ(sheet->DisplayText(r, c), source->FindSheet("T1 dataset")->DisplayText(r, c)) << r << "," << c;

  // "Show me" of 1205 stages 1100 on the way, then flashes D19 for 600 virtual ms.
  Press("tutorial", "Next");
  Press("tutorial", "Next");
  host().ClearLog();
  const DWORD before = GetTickCount();
  Press("tutorial", "Show me");
  EXPECT_EQ(GetTickCount() - before, 600u);
  EXPECT_EQ(CallsOf("PATTERNS"),
            (std::vector<std::string>{"PATTERNS(1, 3, 0) -> TRUE", "PATTERNS(0, 0, 0) -> TRUE"}));
  ASSERT_EQ(book->SheetCount(), 1);
  EXPECT_TRUE(LikeStage(book->SheetAt(0), source->FindSheet("T1 dataset 2")));
  EXPECT_EQ(book->SheetAt(0)->name(), "Bodyfat dataset");

  // "End": the tutorial workbook closes, the welcome help shows its tutorials, and the
  // tutorial help is there again.
  Press("tutorial", "End");
  EXPECT_EQ(Book("tutorial.xls"), nullptr);
  ASSERT_TRUE(HelpWindow("welcome"));
  EXPECT_EQ(HelpWindow("welcome")->context, 30001);
  ASSERT_TRUE(HelpWindow("tutorial"));
  EXPECT_TRUE(IsWindowVisible(HelpWindow("tutorial")->window));
  EXPECT_NE(WindowBook("Tutorial 1"), nullptr);  // the user's workbook stays
  EXPECT_TRUE(Messages().empty());
}

// Once the first step has started a tutorial, the last step's "Do it" catches every step
// up: each dataset sheet ends as its last stage sheet, records included, and the workbook
// holds nothing else.
TEST_F(TutorialScenario, TutorialsTwoAndThreeBuildTheirDatasetSheetsAsTheDataSay) {
  struct Dataset {
    const char* sheet;
    const char* stage;
  };
  struct Case {
    int32_t tutorial;
    int32_t lastStep;
    std::vector<Dataset> sheets;
  } const cases[] = {
      {2, 2300, {{"2-factor Yield dataset", "T2-2 dataset"}, {"Yield dataset", "T2-1 dataset 2"}}},
      {3, 3110, {{"Sales dataset", "T3-2 dataset"}, {"Ad campaign dataset", "T3-1 dataset 2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tutorial);
    EXPECT_EQ(SendMessageA(Channel(), WM_TCARD, 100 * c.tutorial, 0), 0);
    ASSERT_TRUE(HelpWindow("tutorial"));
    EXPECT_EQ(HelpWindow("tutorial")->context, 30000 + c.tutorial);
    Press("tutorial", "Begin");
    Press("tutorial", "Do it");  // the first step starts the tutorial
    Show("tutorial.hlp>tutorial", c.lastStep);
    Press("tutorial", "Do it");

    simexcel::Workbook* book = WindowBook("Tutorial " + std::to_string(c.tutorial));
    simexcel::Workbook* source = Book("tutorial.xls");
    ASSERT_NE(book, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(book->SheetCount(), static_cast<int>(c.sheets.size()));
    for (size_t i = 0; i < c.sheets.size(); ++i) {
      SCOPED_TRACE(c.sheets[i].sheet);
      EXPECT_TRUE(LikeStage(book->FindSheet(c.sheets[i].sheet), source->FindSheet(c.sheets[i].stage)));
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TutorialScenario, ExamplesOpenByTheirCodesAlsoWhileADialogIsOpen) {
  const char* const names[] = {
      "Kappa.xls",    "BiasPlot.xls", "Deming.xls",   "Passing.xls",  "RefIntvl.xls", "ROCcurve.xls", "Screen.xls",
      "Precsn.xls",   "PrecsnPf.xls", "polyreg.xls",  "lreg.xls",     "nonpcorr.xls", "sign.xls",     "mcnemar.xls",
      "cochranq.xls", "chisq.xls",    "fisher.xls",   "binomial.xls", "ANOVA1w.xls",  "ANOVA1wr.xls", "2indep.xls",
      "ANOVA2w.xls",  "2paired.xls",  "compdesc.xls", "contdesc.xls", "catdesc.xls",  "runs.xls",
  };
  // The welcome help's hotspot goes through the hook; the others as the hook sends them.
  Show("welcome.hlp>welcome", 30002);
  Press("welcome", "runs.xls");
  EXPECT_NE(Book("runs.xls"), nullptr);
  for (int32_t i = 0; i < 26; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(SendMessageA(Channel(), WM_TCARD, 30020 + i, 0), 0);
    ASSERT_NE(Book(names[i]), nullptr);
    EXPECT_EQ(Book(names[i])->SheetAt(0)->name(), "Data");
  }
  const size_t open = host().model().workbooks().size();
  SendMessageA(Channel(), WM_TCARD, 30047, 0);
  EXPECT_EQ(host().model().workbooks().size(), open);

  // The dataset dialog is open on an example when the user picks another: the dialog
  // goes as if cancelled and the example opens.
  host().model().CloseWorkbook(Book("Kappa.xls"));
  int dialogs = 0;
  qvwin::SetUserScript([&](qvwin::UserTurn& turn) {
    if (turn.Kind() != qvwin::WaitKind::Dialog) return false;
    ++dialogs;
    SendMessageA(Channel(), WM_TCARD, 30020, 0);
    return true;
  });
  EXPECT_TRUE(Runs("QUORVEX.COMMAND(10004)"));  // on runs.xls, the active workbook
  qvwin::SetUserScript(nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_NE(Book("Kappa.xls"), nullptr);
  EXPECT_TRUE(Messages().empty());
}

// ---- as the user runs it in simexcel -------------------------------------------------------

std::string RunSimexcelScript(const std::string& script) {
  const scenario::SimexcelRun run = scenario::RunSimexcelScript(script);
  return run.output + "\nexit " + std::to_string(run.status);
}

// Tutorial 2 from its help window to the table of fertiliser groups, then a Mann-Whitney
// report on that built dataset: its record is there, so no set-up is asked for.
TEST(TutorialRoad, AReportRunsOnTheDatasetATutorialBuilt) {
  std::string script = "send QuorvexChannel WM_TCARD 200\nhelp press tutorial Begin\nhelp press tutorial \"Do it\"\n";
  for (int i = 0; i < 8; ++i) script += "help press tutorial Next\n";
  script += "help print\nhelp press tutorial \"Do it\"\n";  // 2110: the second dataset defined
  script +=
      "select 'Yield dataset'!F6\ndialog choose 5031 2\ndialog choose 5032 5\ndialog ok\n"
      "run QUORVEX.COMMAND(1043)\nprint active\n";
  const std::string output = RunSimexcelScript(script);
  EXPECT_NE(output.find("topic 2110 \"Define the second dataset\""), std::string::npos) << output;
  EXPECT_EQ(output.find("message box"), std::string::npos) << output;
  EXPECT_NE(output.find("Mann-Whitney 1"), std::string::npos) << output;
  EXPECT_NE(output.find("Second trial: fertiliser rates"), std::string::npos) << output;
  // Against R: wilcox.test(c(5.32,5.4,5.94,5.58,6.02), c(6.81,6.3,7.11,6.8100001,6.96))
  // gives W = 0 and p = 0.007936508 (2 / choose(10, 5): every "None" yield lies below every
  // "High" one, so the tie within "High" changes nothing); U = 5 * 5 - 0 = 25.
  EXPECT_NE(output.find("0.007936508"), std::string::npos) << output;
  EXPECT_NE(output.find("U                           25"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
}

}  // namespace
