// The hypothesis control: its three owner-drawn items, the texts, the side button.
#include "ui/ui_dialog.h"
#include "ui/ui_hypothesis.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// The third argument to Create is the side button's id and the fourth is the field's own, as the
// calls below pass them. A side-button id of 0 gives a control with no side button.
constexpr UINT kHypothesis = 710, kSwap = 711;

class HypothesisTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The host window made by the fixture is the parent of every control created in these tests.
    host_ = MakeHost();
    // A framework window, so that it reflects the owner drawing to the control.
    hostWnd_.SubclassWindow(host_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, so the CWnd lets go of the host handle before the base
    // tear-down runs.
    hostWnd_.UnsubclassWindow();
    UiTest::TearDown();
  }
  // The texts drawn in the control's items since the last clear.
  std::vector<qvwin::DrawRecord> Drawn() const {
    // Keeps only the text operations, so background fills and other records do not shift the
    // indexes the tests check.
    std::vector<qvwin::DrawRecord> out;
    for (const auto& r : qvwin::DrawRecords())
      if (r.op == "DrawText") out.push_back(r);
    return out;
  }
  HWND host_ = nullptr;
  CWnd hostWnd_;
};

TEST_F(HypothesisTest, ItemsShowTextsAroundTheirSymbol) {
  ControlHypothesis control;
  control.SetTexts("Before", "After");  // before the window exists: kept
  ASSERT_TRUE(control.Create(CRect(10, 10, 200, 30), CWnd::FromHandle(host_), kSwap, kHypothesis));
  EXPECT_STREQ(control.LeftText(), "");  // creation starts empty
  EXPECT_EQ(control.GetCount(), 3);
  // The data of item 2 equals its index, and a new control starts on choice 0 with the extended UI
  // on.
  EXPECT_EQ(control.GetItemData(2), 2u);
  EXPECT_EQ(control.GetChoice(), 0);
  EXPECT_TRUE(control.GetExtendedUI());

  qvwin::ClearDrawRecords();
  // RedrawWindow paints at once, so the records are complete by the time Drawn() reads them.
  control.RedrawWindow();
  EXPECT_TRUE(Drawn().empty());  // empty texts: background only

  qvwin::ClearDrawRecords();
  // SetTexts repaints by itself, with no RedrawWindow call. The three texts come in drawing order:
  // left text, symbol, right text.
  control.SetTexts("Before", "After");
  auto texts = Drawn();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Before");
  EXPECT_EQ(texts[1].text, "\xB9");
  EXPECT_EQ(texts[1].fontFace, "Symbol");
  // For choice 0 the symbol is drawn at height 14; for choice 2, further down, it is drawn at
  // height 13.
  EXPECT_EQ(texts[1].fontHeight, 14);
  EXPECT_EQ(texts[2].text, "After");
  // The symbol starts 8 pixels after the left text; the right text 18 after that.
  EXPECT_EQ(texts[2].args[2] - texts[1].args[2], 18);

  control.SetChoice(2);
  // The records are cleared after SetChoice, so only the explicit redraw is counted.
  qvwin::ClearDrawRecords();
  control.RedrawWindow();
  texts = Drawn();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].text, "\xB3");
  EXPECT_EQ(texts[1].fontHeight, 13);
}

TEST_F(HypothesisTest, SideButtonOnlyWithAnIdAndItSendsAClick) {
  ControlHypothesis with, without;
  ASSERT_TRUE(with.Create(CRect(10, 10, 200, 30), CWnd::FromHandle(host_), kSwap, kHypothesis));
  ASSERT_TRUE(without.Create(CRect(10, 50, 200, 70), CWnd::FromHandle(host_), 0, kHypothesis + 1));
  EXPECT_EQ(without.SideButton(), nullptr);
  ASSERT_NE(with.SideButton(), nullptr);
  RECT field, button;
  ::GetWindowRect(with.m_hWnd, &field);
  ::GetWindowRect(with.SideButton()->m_hWnd, &button);
  // The button is placed 4 pixels right of the field, is square, and is as tall as the field.
  EXPECT_EQ(button.left, field.right + 4);
  EXPECT_EQ(button.right - button.left, button.bottom - button.top);
  EXPECT_EQ(button.bottom - button.top, field.bottom - field.top);
  // A press followed by a release inside the button makes the click.
  with.SideButton()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  with.SideButton()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  int clicks = 0;
  // Counts the host's commands carrying kSwap in the low word and BN_CLICKED in the high word.
  // Exactly one is expected, so the press alone sends nothing.
  for (const Command& c : Commands()) clicks += c.wParam == MAKEWPARAM(kSwap, BN_CLICKED);
  EXPECT_EQ(clicks, 1);
}

TEST_F(HypothesisTest, ScriptedUserChoosesAHypothesis) {
  // Switched on before the dialog with template 100 is built and run.
  UseTestResources(true);
  class Host : public Dialog {
   public:
    Host() : Dialog(100) {}
    BOOL OnInitDialog() override {
      Dialog::OnInitDialog();
      control.Create(CRect(10, 60, 150, 76), this, 0, kHypothesis);
      control.SetTexts("Weight", "70");
      return TRUE;
    }
    void OnOK() override {
      // Read here, before Dialog::OnOK ends the dialog, while the control still holds the user's
      // choice.
      choice = control.GetChoice();
      Dialog::OnOK();
    }
    ControlHypothesis control;
    int choice = -1;
  };
  qvwin::ScriptedUser user;
  // The script picks item 1 in the control and then presses OK. It is installed before DoModal so
  // that it plays inside the modal loop.
  user.Choose(kHypothesis, 1).Click(IDOK);
  qvwin::SetUserScript(user.Script());
  Host dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.choice, 1);
}

}  // namespace
}  // namespace ui_test
