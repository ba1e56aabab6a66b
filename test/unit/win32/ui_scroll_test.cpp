// A window's own vertical scroll bar: its range, page and position, shown only when
// there is more than a page, and presses on its parts turned into WM_VSCROLL. Also the
// list box that stands in a template only to be replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_control_fixture.h"

namespace {

using controltest::ControlDialogTest;
using controltest::TheRecorder;

constexpr int kRows = 30, kPlaceholder = 1084;

std::vector<int>& Scrolls() {
  static std::vector<int> codes;
  return codes;
}
int theSizes = 0;

LRESULT CALLBACK RowsProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_VSCROLL) Scrolls().push_back(LOWORD(wp));
  if (msg == WM_SIZE) ++theSizes;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class ScrollTest : public ControlDialogTest {
 protected:
  void SetUp() override {
    ControlDialogTest::SetUp();
    Scrolls().clear();
    theSizes = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RowsProc;
    wc.lpszClassName = "ScrollTestRows";
    RegisterClassA(&wc);
    TheRecorder().onInit = [](HWND dlg) {
      CreateWindowExA(0, "ScrollTestRows", "", WS_CHILD | WS_VISIBLE, 2, 2, 100, 100, dlg,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kRows)), nullptr, nullptr);
    };
  }
  void TearDown() override {
    ControlDialogTest::TearDown();
    UnregisterClassA("ScrollTestRows", nullptr);
  }
};

SCROLLINFO Info(qvwin::UserTurn& t) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(t.Item(kRows), SB_VERT, &si);
  return si;
}

TEST_F(ScrollTest, TheBarShowsWhenThereIsMoreThanAPageAndKeepsThePositionInRange) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    HWND rows = t.Item(kRows);
    SCROLLINFO none{};
    none.cbSize = sizeof none;
    none.fMask = SIF_ALL;
    EXPECT_FALSE(GetScrollInfo(rows, SB_VERT, &none));  // no bar yet
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 19, 5, 30, 0};
    EXPECT_EQ(SetScrollInfo(rows, SB_VERT, &si, TRUE), 15);  // the last page starts at 15
    EXPECT_TRUE(GetWindowLongA(rows, GWL_STYLE) & WS_VSCROLL);
    RECT client;
    GetClientRect(rows, &client);
    EXPECT_EQ(client.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(theSizes, 2);  // made, then narrowed by the bar
    SCROLLINFO read = Info(t);
    EXPECT_EQ(read.nMax, 19);
    EXPECT_EQ(read.nPage, 5u);
    EXPECT_EQ(read.nPos, 15);
    // A whole range on one page: the bar goes.
    SCROLLINFO fits{sizeof fits, SIF_RANGE, 0, 3, 0, 0, 0};
    EXPECT_EQ(SetScrollInfo(rows, SB_VERT, &fits, TRUE), 0);
    EXPECT_FALSE(GetWindowLongA(rows, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SetScrollInfo(rows, SB_CTL, &fits, TRUE), 0);  // no scroll bar control
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  });
  user.Click(IDCANCEL);
  Run({}, user);
}

TEST_F(ScrollTest, PressesOnTheBarsPartsScrollAsWindowsDoes) {
  struct Case {
    const char* what;
    int y;  // in the bar, from the top of the client area (100 high, arrows 16)
    int code;
  } const cases[] = {
      {"up arrow", 5, SB_LINEUP},
      {"down arrow", 95, SB_LINEDOWN},
      {"above the thumb", 40, SB_PAGEUP},
      {"below the thumb", 75, SB_PAGEDOWN},
      {"on the thumb", 55, SB_THUMBPOSITION},
  };
  qvwin::ScriptedUser user;
  user.Then([&cases](qvwin::UserTurn& t) {
    HWND rows = t.Item(kRows);
    // 20 rows, 5 a page, at 8: the thumb (17 pixels of the 68-pixel track) spans
    // 16 + 51 * 8 / 15 = 43 to 60.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 19, 5, 8, 0};
    SetScrollInfo(rows, SB_VERT, &si, TRUE);
    RECT client;
    GetClientRect(rows, &client);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Scrolls().clear();
      EXPECT_TRUE(t.ClickAt(kRows, client.right + 8, c.y));
      EXPECT_EQ(Scrolls(), (std::vector<int>{c.code, SB_ENDSCROLL}));
    }
    POINT screen{client.right + 8, 50};
    ClientToScreen(rows, &screen);
    EXPECT_EQ(SendMessageA(rows, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTVSCROLL);
  });
  user.Click(IDCANCEL);
  Run({}, user);
}

TEST_F(ScrollTest, TheListBoxOnlyHoldsAPlaceForItsReplacement) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_NE(t.Send(kPlaceholder, WM_GETFONT, 0, 0), 0);  // the dialog's font, for its successor
    EXPECT_EQ(t.Send(kPlaceholder, 0x0180 /* LB_ADDSTRING */, 0, reinterpret_cast<LPARAM>("x")), -1);
  });
  user.Click(IDCANCEL);
  EXPECT_EQ(Run({Control("LISTBOX", "", kPlaceholder, WS_TABSTOP | WS_BORDER, 5, 5, 100, 60)}, user), IDCANCEL);
}

}  // namespace
