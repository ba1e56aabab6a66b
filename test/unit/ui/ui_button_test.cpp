// The bitmap button: clicks, toggling, and its frame as the mouse comes and goes.
#include "ui/ui_button.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// The id the button is created with; Clicks counts only notifications that carry it.
constexpr UINT kButtonId = 9;

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host_ = MakeHost();
  }
  // The button's rectangle runs from 10 to 32 across and 10 to 31 down, so it is 22 by 21 pixels;
  // the tests treat x = 50 or 60 as outside it.
  void Make(bool toggle) {
    ASSERT_TRUE(button_.Create(CRect(10, 10, 32, 31), CWnd::FromHandle(host_), kButtonId, 170, toggle));
  }
  LRESULT Send(UINT message, WPARAM keys, int x, int y) {
    return button_.SendMessage(message, keys, MAKELPARAM(x, y));
  }
  int Clicks() const {
    // A notification counts when its wParam packs kButtonId with BN_CLICKED and its lParam is this
    // button's window; each match adds the bool as 1.
    int n = 0;
    for (const Command& c : Commands())
      n += c.wParam == MAKEWPARAM(kButtonId, BN_CLICKED) && c.lParam == reinterpret_cast<LPARAM>(button_.m_hWnd);
    return n;
  }
  // The picture's cell and the frame's top-left colour of the last paint (-1: no frame).
  std::pair<int, COLORREF> LastPaint() {
    // Clearing first leaves only this redraw's drawing calls in the records.
    qvwin::ClearDrawRecords();
    button_.RedrawWindow();
    const auto blits = Records("BitBlt", button_.m_hWnd);
    const auto lines = Records("LineTo", button_.m_hWnd);
    // Dividing args[4] by 16 turns 0 into cell 0 and 16 into cell 1. With no BitBlt the cell is
    // -1, and with no LineTo the colour is CLR_INVALID.
    return {blits.empty() ? -1 : blits.back().args[4] / 16, lines.empty() ? CLR_INVALID : lines.front().penColor};
  }
  HWND host_ = nullptr;
  ControlBitmapButton button_;
};

TEST_F(ButtonTest, PushButtonClicksOnlyWhenReleasedInside) {
  Make(false);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_LBUTTONUP, 0, 5, 5);
  EXPECT_EQ(Clicks(), 1);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  // Dragging out to x = 50 before releasing must not click, so the count stays 1.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, 5);
  Send(WM_LBUTTONUP, 0, 50, 5);
  EXPECT_EQ(Clicks(), 1);
  // Once the button is released outside, it is neither hot nor held and has let go of the mouse
  // capture.
  EXPECT_EQ(button_.State() & (ControlBitmapButton::kHot | ControlBitmapButton::kHeld), 0u);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ButtonTest, ToggleShowsItsCheckedCellUnlessTheMouseIsOver) {
  Make(true);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(LastPaint(), (std::pair<int, COLORREF>{0, CLR_INVALID}));  // cold: no frame
  Send(WM_MOUSEMOVE, 0, 5, 5);
  EXPECT_EQ(LastPaint(), (std::pair<int, COLORREF>{0, light}));  // hot: raised
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_LBUTTONUP, 0, 5, 5);
  EXPECT_TRUE(button_.IsChecked());
  EXPECT_EQ(Clicks(), 1);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  EXPECT_EQ(LastPaint(), (std::pair<int, COLORREF>{0, shadow}));  // hot and checked: cell 0, sunken
  // Moving to x = 60 leaves the button, so it is no longer hot and shows its checked cell.
  Send(WM_MOUSEMOVE, 0, 60, 5);
  EXPECT_EQ(LastPaint(), (std::pair<int, COLORREF>{1, shadow}));  // checked: cell 1, sunken
}

TEST_F(ButtonTest, NoFrameWhileItsDialogIsNotActive) {
  Make(false);
  ::SetActiveWindow(Excel());
  // While another window is active, hovering must not make the button hot.
  Send(WM_MOUSEMOVE, 0, 5, 5);
  EXPECT_EQ(button_.State() & ControlBitmapButton::kHot, 0u);
  EXPECT_EQ(LastPaint().second, CLR_INVALID);
}

TEST_F(ButtonTest, SetCheckTellsTheParentOnlyOfAChange) {
  Make(true);
  // The toggle starts unchecked, so this is no change and sends no click; the second
  // SetCheck(true) is a duplicate and adds none.
  button_.SetCheck(false);
  EXPECT_EQ(Clicks(), 0);
  button_.SetCheck(true);
  button_.SetCheck(true);
  EXPECT_EQ(Clicks(), 1);
  EXPECT_TRUE(button_.IsChecked());
}

}  // namespace
}  // namespace ui_test
