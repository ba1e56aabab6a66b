// Property sheets in wizard mode: the pages in turn, the buttons, presses that arrive
// later as posted messages, validation on leaving a page, cancelling; and the command
// line as CWinApp::ParseCommandLine hands it to CCommandLineInfo.
#include <string>
#include <vector>

#include "framework/cmdline.h"
#include "framework/propsheet.h"
#include "framework_fixture.h"
#include "rcdata.h"

namespace {

using rcdata::DialogControl;
using rcdata::Name;
using rcdata::Number;

// Dialog template ids of the three wizard pages; Note turns them into the 1, 2 and 3 that begin
// each log entry.
constexpr int kFirst = 9101, kSecond = 9102, kThird = 9103;
// Control ids inside the pages: kLabel and the edit box kNumber sit on the first page,
// kSecondLabel on the second, the check box kLast on the third.
constexpr int kNumber = 9111, kLabel = 9112, kLast = 9113, kSecondLabel = 9114;

// The edit box kNumber starts empty, and DoDataExchange reads it into NotingPage::number whenever
// the first page is left.
const DialogControl kFirstControls[] = {
    {Number(rcdata::kClassStatic), Name("First page"), kLabel, WS_CHILD | WS_VISIBLE, 0, 7, 7, 100, 8, 0},
    {Number(rcdata::kClassEdit), Name(""), kNumber, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 7, 20, 50, 12,
     0},
};
const DialogControl kSecondControls[] = {
    {Number(rcdata::kClassStatic), Name("Second page"), kSecondLabel, WS_CHILD | WS_VISIBLE, 0, 7, 7, 100, 8, 0},
};
const DialogControl kThirdControls[] = {
    {Number(rcdata::kClassButton), Name("&Last"), kLast, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7,
     7, 100, 10, 0},
};

// Builds a child-page template with every other field zero-initialised; count must equal the
// length of controls, since the template keeps only the pointer and the count. The pages share a
// width of 200 dialog units and differ only in height.
rcdata::Dialog Page(int id, const DialogControl* controls, size_t count, int16_t cy) {
  rcdata::Dialog d{};
  d.id = Number(static_cast<uint32_t>(id));
  d.style = WS_CHILD | WS_CAPTION | WS_DISABLED | DS_SETFONT;
  d.cx = 200;
  d.cy = cy;
  d.fontFace = "MS Sans Serif";
  d.fontSize = 8;
  d.controls = controls;
  d.controlCount = count;
  return d;
}

// Each page notes what the sheet asks of it.
class NotingPage : public CPropertyPage {
 public:
  NotingPage(UINT id, std::vector<std::string>* log) : CPropertyPage(id), log_(log) {}
  // The buttons are set before the base call, so each page chooses its own Back, Next and Finish
  // as it becomes active: the first page gets Next only, the third gets Back and Finish.
  BOOL OnSetActive() override {
    Note("set");
    GetSheet()->SetWizardButtons(buttons);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    Note("kill");
    return CPropertyPage::OnKillActive();
  }
  // The answer decides the move: 0 goes on to the following page, and -1 keeps the current page,
  // as APageThatDoesNotValidateOrRefusesNextStays shows.
  LRESULT OnWizardNext() override {
    Note("next");
    return next;
  }
  LRESULT OnWizardBack() override {
    Note("back");
    return 0;
  }
  // TRUE lets the sheet end, and DoModal then answers ID_WIZFINISH.
  BOOL OnWizardFinish() override {
    Note("finish");
    return TRUE;
  }
  // FALSE refuses the cancel and the page stays; each ask is logged, so a refused cancel followed
  // by an allowed one leaves two "cancel?" entries.
  BOOL OnQueryCancel() override {
    Note("cancel?");
    return allowCancel;
  }
  // Only the first page has kNumber, so the guard keeps the other pages from exchanging a control
  // they lack. A non-integer such as "x" fails the exchange, and the page is not left.
  void DoDataExchange(CDataExchange* dx) override {
    if (::GetDlgItem(m_hWnd, kNumber) != nullptr) DDX_Text(dx, kNumber, number);
  }
  // Defaults suit the middle page; the fixture sets the first and third pages' buttons before the
  // sheet runs.
  DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT;
  LRESULT next = 0;
  BOOL allowCancel = TRUE;
  int number = 5;

 private:
  // Any template other than kFirst or kSecond counts as page 3. For example, the second page
  // leaving logs "2kill".
  void Note(const char* what) {
    log_->push_back(std::to_string(m_lpszTemplateName == MAKEINTRESOURCE(kFirst)    ? 1
                                   : m_lpszTemplateName == MAKEINTRESOURCE(kSecond) ? 2
                                                                                    : 3) +
                    what);
  }
  std::vector<std::string>* log_;
};

// SetUp registers, under the application's resource module name, the module's own dialogs plus the
// three page templates, so the sheet can load them; TearDown puts the original registration back.
// merged_ points into dialogs_, so dialogs_ must not grow or be destroyed while merged_ is
// registered.
class WizardTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    module_ = qvwin::ModuleResourceName(AfxGetResourceHandle());
    original_ = rcdata::FindModule(module_);
    ASSERT_NE(original_, nullptr);
    dialogs_.assign(original_->Dialogs().begin(), original_->Dialogs().end());
    dialogs_.push_back(Page(kFirst, kFirstControls, 2, 100));
    dialogs_.push_back(Page(kSecond, kSecondControls, 1, 120));
    dialogs_.push_back(Page(kThird, kThirdControls, 1, 80));
    // The copy keeps the module's strings and binaries; only the dialog table is replaced.
    merged_ = *original_;
    merged_.dialogs = dialogs_.data();
    merged_.dialogCount = dialogs_.size();
    rcdata::RegisterModule(module_, &merged_);
    first_.buttons = PSWIZB_NEXT;
    third_.buttons = PSWIZB_BACK | PSWIZB_FINISH;
    sheet_.AddPage(&first_);
    sheet_.AddPage(&second_);
    sheet_.AddPage(&third_);
    // Wizard mode must be set before DoModal; a sheet without it does not run, as WizardModeTest
    // shows.
    sheet_.SetWizardMode();
  }
  void TearDown() override {
    rcdata::RegisterModule(module_, original_);
    FrameworkTest::TearDown();
  }
  // Installs the scripted turns, which are played while DoModal's loop runs; DoModal's answer is
  // returned.
  INT_PTR Run(const qvwin::ScriptedUser& user) {
    qvwin::SetUserScript(user.Script());
    return sheet_.DoModal();
  }

  std::string module_;
  const rcdata::ModuleResources* original_ = nullptr;
  std::vector<rcdata::Dialog> dialogs_;
  rcdata::ModuleResources merged_{};
  std::vector<std::string> log_;
  // log_ is declared before the pages, so it already exists when they are constructed with its
  // address.
  NotingPage first_{kFirst, &log_}, second_{kSecond, &log_}, third_{kThird, &log_};
  CPropertySheet sheet_{"Wizard"};
};

TEST_F(WizardTest, NextAndBackWalkThePagesAndFinishEndsOnTheLast) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Caption(), "Wizard");
    EXPECT_EQ(t.Text(kLabel), "First page");
    // The first page asked for Next only, so Back is disabled and Finish is not shown.
    EXPECT_FALSE(t.IsEnabled(ID_WIZBACK));
    EXPECT_FALSE(t.IsVisible(ID_WIZFINISH));
    t.Click(ID_WIZNEXT);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_TRUE(t.IsVisible(kSecondLabel));
    EXPECT_FALSE(t.IsVisible(kLabel));  // hidden with its page
    t.Click(ID_WIZBACK);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_TRUE(t.IsVisible(kLabel));
    // Enter acts on the default button, which is Next; the log shows it as a second "1next".
    t.Press(VK_RETURN);  // the default button: Next
  });
  user.Then([](qvwin::UserTurn& t) { t.Click(ID_WIZNEXT); });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_FALSE(t.IsVisible(ID_WIZNEXT));  // Finish stands in its place
    EXPECT_TRUE(t.IsEnabled(ID_WIZFINISH));
    t.Click(ID_WIZFINISH);
  });
  EXPECT_EQ(Run(user), ID_WIZFINISH);
  // On each move the page being left logs next or back before kill, and only then does the new
  // page log set; Finish logs no kill for the third page.
  std::vector<std::string> expected = {"1set",  "1next", "1kill", "2set",  "2back", "2kill", "1set",
                                       "1next", "1kill", "2set",  "2next", "2kill", "3set",  "3finish"};
  EXPECT_EQ(log_, expected);
  // The sheet's window is already gone when DoModal returns.
  EXPECT_EQ(sheet_.m_hWnd, nullptr);
}

TEST_F(WizardTest, APageThatDoesNotValidateOrRefusesNextStays) {
  // The second page refuses Next, so the third page is never reached in this test.
  second_.next = -1;
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    t.Type(kNumber, "x");
    t.Click(ID_WIZNEXT);  // the parse message box takes the next step
  });
  // Dismisses the parse error box that the first Next raised; the first page is still shown
  // afterwards.
  user.Answer(IDOK);
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_TRUE(t.IsVisible(kLabel));
    t.Type(kNumber, "12");
    t.Click(ID_WIZNEXT);
  });
  // This Next is on the second page, which answers -1, so the page stays.
  user.Then([](qvwin::UserTurn& t) { t.Click(ID_WIZNEXT); });  // -1: stays
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_TRUE(t.IsVisible(kSecondLabel));
    t.Click(IDCANCEL);
  });
  EXPECT_EQ(Run(user), IDCANCEL);
  // 12 reached the member through the exchange made when the first page was left.
  EXPECT_EQ(first_.number, 12);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, "Please enter an integer.");
}

// Tab runs through the page's controls and then the sheet's buttons.
TEST_F(WizardTest, TabReachesThePageControlsAndTheButtons) {
  qvwin::ScriptedUser user;
  std::vector<HWND> focus;
  user.Then([&](qvwin::UserTurn& t) {
    focus.push_back(t.Focus());
    t.Press(VK_TAB);
  });
  user.Then([&](qvwin::UserTurn& t) {
    focus.push_back(t.Focus());
    t.Press(VK_TAB);
  });
  user.Then([&](qvwin::UserTurn& t) {
    focus.push_back(t.Focus());
    // Tab goes from the edit box to Next and then to Cancel; the static label, the disabled Back
    // and the hidden Finish are skipped.
    EXPECT_EQ(focus, (std::vector<HWND>{t.Item(kNumber), t.Item(ID_WIZNEXT), t.Item(IDCANCEL)}));
    t.Press(VK_ESCAPE);
  });
  EXPECT_EQ(Run(user), IDCANCEL);
}

// A press is posted: it acts when the message arrives, and after Finish has ended the
// sheet a Next posted behind it does nothing.
TEST_F(WizardTest, PressesArriveLaterAndFinishThenNextJustEnds) {
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
    // PressButton posts the press, so the page change happens only after this turn returns.
    sheet_.PressButton(PSBTN_NEXT);
    EXPECT_FALSE(t.Exists(kSecondLabel));  // not yet
  });
  user.Then([&](qvwin::UserTurn& t) {
    EXPECT_TRUE(t.IsVisible(kSecondLabel));
    sheet_.PressButton(PSBTN_FINISH);
    // Both presses are queued. Finish ends the sheet first, so the Next behind it is never
    // handled: the log has "2finish" and no "2next".
    sheet_.PressButton(PSBTN_NEXT);
  });
  EXPECT_EQ(Run(user), ID_WIZFINISH);
  std::vector<std::string> expected = {"1set", "1next", "1kill", "2set", "2finish"};
  EXPECT_EQ(log_, expected);
}

TEST_F(WizardTest, CancelAsksThePageAndEsc) {
  // The first cancel is refused; the second turn allows it and then uses the close box.
  first_.allowCancel = FALSE;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) { t.Click(IDCANCEL); });
  user.Then([&](qvwin::UserTurn& t) {
    EXPECT_TRUE(t.IsVisible(kLabel));  // refused
    first_.allowCancel = TRUE;
    t.Close();  // the close box is Cancel too
  });
  EXPECT_EQ(Run(user), IDCANCEL);
  std::vector<std::string> expected = {"1set", "1cancel?", "1cancel?"};
  EXPECT_EQ(log_, expected);
}

TEST(WizardModeTest, OnlyAWizardIsShown) {
  CPropertySheet sheet("Tabs");
  CPropertyPage page(9101);
  sheet.AddPage(&page);
  // There is no SetWizardMode call and no fixture resources here; DoModal answers -1.
  EXPECT_EQ(sheet.DoModal(), -1);
}

// Records each argument as the parser hands it over, marking switches and the last one, then calls
// the base so that m_strFileName and m_nShellCommand are still set.
struct NotedCommandLine : CCommandLineInfo {
  void ParseParam(const char* param, BOOL flag, BOOL last) override {
    params.push_back(std::string(flag ? "flag " : "") + param + (last ? " (last)" : ""));
    CCommandLineInfo::ParseParam(param, flag, last);
  }
  std::vector<std::string> params;
};

TEST(CommandLineTest, EachArgumentReachesParseParamAndTheFirstNameIsTheFile) {
  // Writable arrays, because the argument vector is an array of char*. The "/" and "-" prefixes
  // are gone by the time ParseParam sees the arguments, as the expected "flag U" and "flag c"
  // show.
  char program[] = "setup", u[] = "/U", name[] = "C:\\a.inf", other[] = "b.inf", dash[] = "-c";
  char* argv[] = {program, u, name, other, dash};
  // argc counts the program name, which never reaches ParseParam: five entries give four calls.
  AfxSetCommandLineArguments(5, argv);
  NotedCommandLine info;
  theTestApp.ParseCommandLine(info);
  EXPECT_EQ(info.params, (std::vector<std::string>{"flag U", "C:\\a.inf", "b.inf", "flag c (last)"}));
  // The first non-switch becomes the file name, and the later "b.inf" does not replace it; having
  // a file name makes the command FileOpen.
  EXPECT_EQ(info.m_strFileName, "C:\\a.inf");
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
  // With only the program name there are no parameters, and the command stays FileNew.
  AfxSetCommandLineArguments(1, argv);
  CCommandLineInfo none;
  theTestApp.ParseCommandLine(none);
  EXPECT_EQ(none.m_nShellCommand, CCommandLineInfo::FileNew);
}

}  // namespace
