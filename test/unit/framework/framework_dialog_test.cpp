// CDialog run modally from a resource template, with data exchange and its parse-error
// messages, answered by the scripted user.
#include <cmath>
#include <string>

#include "framework_fixture.h"

namespace {

class OptionsDialog : public CDialog {
 public:
  // Uses template 9000 unless given another id; AMissingTemplateFailsAtOnce passes one with no
  // template.
  explicit OptionsDialog(UINT id = 9000) : CDialog(id) {}
  int m_check = 0;
  int m_radio = 1;
  int m_number = 0;
  double m_real = 0;
  UINT m_count = 0;
  float m_single = 0;
  // Selects which member DDX_Text binds to kNumberText; useReal overrides it with Real.
  enum class Number { Int, Uint, Real, Single } number = Number::Int;
  bool useReal = false;  // the same as number = Number::Real
  bool throwInOk = false;
  int initCalls = 0;
  int tabAfterText = 0;  // the control that follows the static text in the tab order

  BOOL OnInitDialog() override {
    ++initCalls;
    // Records the control that follows the number field in the tab order, which the template sets
    // to kRadioA.
    if (CWnd* next = GetNextDlgTabItem(GetDlgItem(kNumberText))) tabAfterText = next->GetDlgCtrlID();
    return CDialog::OnInitDialog();
  }
  void OnOK() override {
    // The window procedure catches the thrown exception and lists it in WndProcExceptions, so the
    // dialog stays open.
    if (throwInOk) ThrowOleException(E_FAIL);
    CDialog::OnOK();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Check(dx, kAutoLoadCheck, m_check);
    DDX_Radio(dx, kRadioA, m_radio);
    switch (useReal ? Number::Real : number) {
      case Number::Int:
        DDX_Text(dx, kNumberText, m_number);
        break;
      case Number::Uint:
        DDX_Text(dx, kNumberText, m_count);
        break;
      case Number::Real:
        DDX_Text(dx, kNumberText, m_real);
        break;
      case Number::Single:
        DDX_Text(dx, kNumberText, m_single);
        break;
    }
  }
};

LRESULT SetText(qvwin::UserTurn& t, int id, const char* text) {
  // WM_SETTEXT sets the field's text in one step instead of typing it character by character.
  return t.Send(id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

TEST_F(FrameworkTest, ATickedBoxAndOkReachTheMembersThroughDataExchange) {
  OptionsDialog dlg;
  bool startedTicked = true, startedOnB = false;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
        startedTicked = t.IsChecked(kAutoLoadCheck);
        startedOnB = t.IsChecked(kRadioB);
        t.Tick(kAutoLoadCheck);
        t.Click(kRadioA);
        SetText(t, kNumberText, " 42 ");
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(startedTicked);  // OnInitDialog loaded the members into the controls
  EXPECT_TRUE(startedOnB);
  EXPECT_EQ(dlg.initCalls, 1);
  EXPECT_EQ(dlg.tabAfterText, kRadioA);
  EXPECT_EQ(dlg.m_check, BST_CHECKED);
  EXPECT_EQ(dlg.m_radio, 0);
  EXPECT_EQ(dlg.m_number, 42);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

TEST_F(FrameworkTest, CancelLeavesTheMembersAlone) {
  OptionsDialog dlg;
  dlg.m_check = BST_CHECKED;
  qvwin::ScriptedUser user;
  user.Tick(kAutoLoadCheck, false).Press(VK_ESCAPE);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_check, BST_CHECKED);
}

TEST_F(FrameworkTest, ATextThatIsNoNumberShowsTheParseMessageAndKeepsTheDialogOpen) {
  using Number = OptionsDialog::Number;
  struct Case {
    const char* text;
    Number number;
    bool valid;
    double value;
  };
  // Each case pairs a text with a type. Valid texts give the stored value. Invalid ones show the
  // type's prompt and keep the dialog open: "3000000000" exceeds int, "4294967296" is one past
  // UINT's maximum, "1e39" is beyond float's range of about 3.4e38.
  const Case cases[] = {
      {"42", Number::Int, true, 42},
      {"  -12 ", Number::Int, true, -12},
      {"+7", Number::Int, true, 7},
      {"4.5", Number::Int, false, 0},
      {"", Number::Int, false, 0},
      {"12x", Number::Int, false, 0},
      {"3000000000", Number::Int, false, 0},
      {"+-1", Number::Int, false, 0},
      {"4294967295", Number::Uint, true, 4294967295.0},
      {"-1", Number::Uint, false, 0},
      {"4294967296", Number::Uint, false, 0},
      {"1e3", Number::Real, true, 1000},
      {" -2.5 ", Number::Real, true, -2.5},
      {"1,5", Number::Real, false, 0},
      {"nan", Number::Real, false, 0},
      {"1e999", Number::Real, false, 0},
      {".", Number::Real, false, 0},
      {"0.5", Number::Single, true, 0.5},
      {"1e39", Number::Single, false, 0},
      {"-3.4e38", Number::Single, true, -3.4e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh UI for each case, so the message-box list only holds this case's box.
    qvwin::ResetUi();
    OptionsDialog dlg;
    dlg.number = c.number;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& t) {
      SetText(t, kNumberText, c.text);
      t.Click(IDOK);
    });
    // For invalid text the user answers the parse message with OK, then Escape closes the
    // still-open dialog, so DoModal returns IDCANCEL.
    if (!c.valid) user.Answer(IDOK).Press(VK_ESCAPE);
    qvwin::SetUserScript(user.Script());
    INT_PTR result = dlg.DoModal();
    auto boxes = qvwin::MessageBoxes();
    if (c.valid) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.empty());
      double got = c.number == Number::Int    ? dlg.m_number
                   : c.number == Number::Uint ? dlg.m_count
                   : c.number == Number::Real ? dlg.m_real
                                              : dlg.m_single;
      EXPECT_EQ(got, c.value);
    } else {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      bool real = c.number == Number::Real || c.number == Number::Single;
      // The prompt's help id is HID_BASE_PROMPT plus the prompt's string id, chosen by the
      // member's type.
      UINT prompt = real ? AFX_IDP_PARSE_REAL : c.number == Number::Uint ? AFX_IDP_PARSE_UINT : AFX_IDP_PARSE_INT;
      EXPECT_EQ(boxes[0].text, real                       ? "Please enter a number."
                               : c.number == Number::Uint ? "Please enter a positive integer."
                                                          : "Please enter an integer.");
      EXPECT_EQ(boxes[0].caption, "Quorvex Test");
      EXPECT_EQ(boxes[0].style, static_cast<uint32_t>(MB_ICONEXCLAMATION));
      EXPECT_EQ(boxes[0].helpId, HID_BASE_PROMPT + prompt);
    }
    // Every scripted step was used, so no expected box or key was skipped.
    EXPECT_EQ(user.Remaining(), 0u);
  }
}

TEST_F(FrameworkTest, NumbersAreWrittenInTheCLocale) {
  OptionsDialog dlg;
  dlg.useReal = true;
  dlg.m_real = 0.1;
  std::string shown;
  qvwin::SetUserScript([&](qvwin::UserTurn& t) {
    shown = t.Text(kNumberText);
    return false;
  });
  dlg.DoModal();
  EXPECT_EQ(shown, "0.1");  // 15 significant digits, as the framework writes doubles
}

TEST_F(FrameworkTest, AnExceptionInAHandlerIsCaughtAndTheDialogGoesOn) {
  OptionsDialog dlg;
  dlg.throwInOk = true;
  qvwin::ScriptedUser user;
  user.Click(IDOK).Press(VK_ESCAPE);
  qvwin::SetUserScript(user.Script());
  // The first OK throws and is caught; Escape then cancels the dialog.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(qvfw::WndProcExceptions().size(), 1u);
}

TEST_F(FrameworkTest, AMissingTemplateFailsAtOnce) {
  OptionsDialog dlg(9999);
  // With no template, DoModal returns -1 at once and OnInitDialog never runs.
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.initCalls, 0);
}

}  // namespace
