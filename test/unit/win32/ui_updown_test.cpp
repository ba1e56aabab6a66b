// The up-down control with its buddy: presses ask the parent, move within the range, write
// the buddy and tell the parent with WM_VSCROLL, in Windows' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_control_fixture.h"

namespace {

using controltest::ControlDialogTest;
using controltest::Note;
using controltest::TheRecorder;

// Ids of the edit buddy and the up-down control in the test dialog.
constexpr int kFactors = 1115, kSpin = 1116;
constexpr int kScrolled = 0x10000;  // a WM_VSCROLL, noted as {kSpin, kScrolled + code}
constexpr int kDeltaPos = static_cast<int>(UDN_DELTAPOS);

// The parent notes each WM_VSCROLL under the id of the control whose handle comes in lParam, and
// marks the message handled.
class UpDownTest : public ControlDialogTest {
 protected:
  void SetUp() override {
    ControlDialogTest::SetUp();
    TheRecorder().onMessage = [](HWND, UINT msg, WPARAM wp, LPARAM lp) {
      if (msg != WM_VSCROLL) return false;
      TheRecorder().notes.push_back({GetDlgCtrlID(reinterpret_cast<HWND>(lp)), kScrolled + LOWORD(wp)});
      return true;
    };
    TheRecorder().onInit = [](HWND dlg) {
      // UDM_SETRANGE takes the upper limit in the low word and the lower in the high word, so the
      // range is 1 to 2; the position starts at 1.
      SendDlgItemMessageA(dlg, kSpin, UDM_SETRANGE, 0, MAKELPARAM(2, 1));
      SendDlgItemMessageA(dlg, kSpin, UDM_SETPOS, 0, MAKELPARAM(1, 0));
    };
  }
  // The edit comes first because UDS_AUTOBUDDY takes the control before the up-down as its buddy.
  // UDS_SETBUDDYINT writes the position into that edit.
  std::vector<rcdata::DialogControl> Controls() {
    return {Control("EDIT", "", kFactors, WS_TABSTOP | ES_MULTILINE | ES_RIGHT, 5, 5, 40, 12, WS_EX_CLIENTEDGE),
            Control("msctls_updown32", "", kSpin, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 0,
                    0, 8, 12)};
  }
};

// y 1 hits the up arrow and bottom - 2 the down arrow. UDN_DELTAPOS is sent even at a range end
// with a delta of 1 or -1. THUMBPOSITION follows only when the position moved, and ENDSCROLL
// always closes the press.
TEST_F(UpDownTest, PressesStayWithinTheRangeAndTheParentHearsEachInOrder) {
  struct Press {
    const char* what;
    bool up;
    const char* text;  // the buddy's text afterwards
    std::vector<int> codes;
  } const presses[] = {
      {"up: 1 to 2", true, "2", {kDeltaPos, kScrolled + SB_THUMBPOSITION, kScrolled + SB_ENDSCROLL}},
      {"up at the top: asked, nothing moves", true, "2", {kDeltaPos, kScrolled + SB_ENDSCROLL}},
      {"down: 2 to 1", false, "1", {kDeltaPos, kScrolled + SB_THUMBPOSITION, kScrolled + SB_ENDSCROLL}},
      {"down at the bottom", false, "1", {kDeltaPos, kScrolled + SB_ENDSCROLL}},
  };
  std::vector<int> deltas;
  TheRecorder().onNotify = [&deltas](NMHDR* hdr) -> LRESULT {
    if (hdr->code == static_cast<UINT>(UDN_DELTAPOS)) deltas.push_back(reinterpret_cast<NMUPDOWN*>(hdr)->iDelta);
    return 0;
  };
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(kFactors), "1");
    RECT r;
    GetClientRect(t.Item(kSpin), &r);
    for (const Press& p : presses) {
      SCOPED_TRACE(p.what);
      TheRecorder().notes.clear();
      EXPECT_TRUE(t.ClickAt(kSpin, r.right / 2, p.up ? 1 : r.bottom - 2));
      EXPECT_EQ(t.Text(kFactors), p.text);
      std::vector<int> codes;
      for (const Note& n : NotesOf(kSpin)) codes.push_back(n.code);
      EXPECT_EQ(codes, p.codes);
    }
  });
  user.Click(IDCANCEL);
  Run(Controls(), user);
  EXPECT_EQ(deltas, (std::vector<int>{1, 1, -1, -1}));
}

TEST_F(UpDownTest, AParentThatRefusesTheDeltaKeepsThePositionAndTheBuddyIsReadBack) {
  // A nonzero answer to UDN_DELTAPOS refuses every press, so the position never leaves 1.
  TheRecorder().onNotify = [](NMHDR* hdr) -> LRESULT { return hdr->code == static_cast<UINT>(UDN_DELTAPOS); };
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    t.Click(kSpin);  // the middle: the lower arrow
    RECT r;
    GetClientRect(t.Item(kSpin), &r);
    t.ClickAt(kSpin, r.right / 2, 1);
    EXPECT_EQ(t.Text(kFactors), "1");
    EXPECT_EQ(LOWORD(t.Send(kSpin, UDM_GETPOS, 0, 0)), 1);
    // A number typed into the buddy is the position; a text that is none is an error.
    SetWindowTextA(t.Item(kFactors), "2");
    // With a number in the buddy, UDM_GETPOS answers it in the low word with a zero high word.
    EXPECT_EQ(t.Send(kSpin, UDM_GETPOS, 0, 0), MAKELONG(2, 0));
    SetWindowTextA(t.Item(kFactors), "x");
    // A buddy text that is not a number gives a nonzero high word, the error flag.
    EXPECT_NE(HIWORD(t.Send(kSpin, UDM_GETPOS, 0, 0)), 0);
    EXPECT_EQ(t.Send(kSpin, UDM_GETRANGE, 0, 0), MAKELONG(2, 1));
    EXPECT_EQ(reinterpret_cast<HWND>(t.Send(kSpin, UDM_GETBUDDY, 0, 0)), t.Item(kFactors));
  });
  user.Click(IDCANCEL);
  Run(Controls(), user);
  // Every delta was refused, so no press may report a new thumb position.
  for (const Note& n : NotesOf(kSpin)) EXPECT_NE(n.code, kScrolled + SB_THUMBPOSITION);
}

TEST_F(UpDownTest, AlignedRightItTakesTheBuddysRightEnd) {
  qvwin::ScriptedUser user;
  RECT field{}, spin{};
  // The rectangles are read while the dialog is up and checked after Run returns.
  user.Then([&](qvwin::UserTurn& t) {
    GetWindowRect(t.Item(kFactors), &field);
    GetWindowRect(t.Item(kSpin), &spin);
  });
  user.Click(IDCANCEL);
  Run(Controls(), user);
  EXPECT_EQ(spin.left, field.right);  // the buddy gave up the up-down's width
  EXPECT_EQ(spin.top, field.top);
  EXPECT_EQ(spin.bottom, field.bottom);
}

}  // namespace
