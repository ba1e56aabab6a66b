// The drop-down list combo box, plain and owner-drawn, driven by the scripted user: keys
// and the mouse open, move and choose, and the notifications come in Windows' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_control_fixture.h"

namespace {

using controltest::ControlDialogTest;
using controltest::Note;
using controltest::TheRecorder;

// kLayout is the plain combo used by most tests, and kHypothesis is the owner-drawn combo.
constexpr int kLayout = 20, kHypothesis = 21;

// Appends three rows in order as rows 0, 1 and 2. The tests rely on row 1 being "Independent
// groups" and row 2 being "Contingency table".
void Fill(HWND combo) {
  for (const char* text : {"List", "Independent groups", "Contingency table"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

class ComboTest : public ControlDialogTest {
 protected:
  // A single drop-down list combo with a tab stop; extra styles are ORed in. The height of 60 is
  // the whole control including its list.
  std::vector<rcdata::DialogControl> Layout(uint32_t extra = 0) {
    return {Control("COMBOBOX", "", kLayout, WS_TABSTOP | CBS_DROPDOWNLIST | extra, 5, 5, 100, 60)};
  }
  // Runs while the dialog initialises: it fills the combo and selects row 0, so every run starts
  // from selection 0.
  void FillOnInit() {
    TheRecorder().onInit = [](HWND dlg) {
      Fill(GetDlgItem(dlg, kLayout));
      SendDlgItemMessageA(dlg, kLayout, CB_SETCURSEL, 0, 0);
    };
  }
};

TEST_F(ComboTest, KeysOpenMoveChooseAndCancelWithWindowsNotifications) {
  struct Case {
    const char* what;
    bool extendedUi;
    std::vector<UINT> keys;  // VK_ codes; Alt+Down is written as 0x10000 | VK_DOWN
    std::vector<int> codes;
    int selection;
  } const cases[] = {
      {"Down while closed moves on", false, {VK_DOWN}, {CBN_SELENDOK, CBN_SELCHANGE}, 1},
      {"F4, Down, Enter",
       false,
       {VK_F4, VK_DOWN, VK_RETURN},
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
       1},
      {"F4, End, Esc gives the selection back",
       false,
       {VK_F4, VK_END, VK_ESCAPE},
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELCHANGE},
       0},
      {"Alt+Down opens, F4 takes",
       false,
       {0x10000 | VK_DOWN, VK_DOWN, VK_F4},
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
       1},
      {"extended: Down opens",
       true,
       {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
       2},
      {"extended: F4 does nothing, Up still moves",
       true,
       {VK_F4, VK_END, VK_UP},
       {CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE},
       1},
  };
  // Worked case "F4, End, Esc": End moves the highlight to row 2 (SELCHANGE). Esc cancels and puts
  // row 0 back, which sends a second SELCHANGE after CLOSEUP.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting the recorder also clears its onInit, so FillOnInit must be set again after it.
    // Without the resets, notes and hooks from the previous case would leak in.
    qvwin::ResetUi();
    TheRecorder() = controltest::Recorder{};
    FillOnInit();
    // Starts at -2, a value CB_GETCURSEL does not answer (CB_ERR is -1), so a turn that never ran
    // fails the check.
    int selection = -2;
    bool openAfter = true;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& t) {
      t.SetFocus(kLayout);
      // Extended UI is set in each case: with it, Down opens the list and F4 does nothing.
      t.Send(kLayout, CB_SETEXTENDEDUI, c.extendedUi, 0);
      // Notes from focusing and from the setup messages are dropped, so only the keys'
      // notifications are compared.
      TheRecorder().notes.clear();
      for (UINT key : c.keys) {
        if (key & 0x10000) {
          // Alt+Down is posted as WM_SYSKEYDOWN with bit 29, the context code for Alt held.
          // Posting only queues it, so the Shift press that follows is what makes the scripted
          // user deliver it.
          PostMessageA(t.Item(kLayout), WM_SYSKEYDOWN, key & 0xFFFF, 1 << 29);
          t.Press(VK_SHIFT);  // any key: delivers what is queued
        } else {
          t.Press(key);
        }
      }
      // Read inside the turn, while the dialog and its combo still exist.
      selection = static_cast<int>(t.Send(kLayout, CB_GETCURSEL, 0, 0));
      openAfter = t.Send(kLayout, CB_GETDROPPEDSTATE, 0, 0) != 0;
    });
    user.Click(IDCANCEL);
    Run(Layout(), user);
    std::vector<int> codes;
    // Focus notifications are dropped because every case gains and loses focus; only the selection
    // and drop-down codes differ between cases.
    for (const Note& n : NotesOf(kLayout))
      if (n.code != CBN_SETFOCUS && n.code != CBN_KILLFOCUS) codes.push_back(n.code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(selection, c.selection);
    // Every case ends closed: by Enter, Esc or F4, or because the list never opened.
    EXPECT_FALSE(openAfter);
  }
}

TEST_F(ComboTest, TheScriptedUserChoosesARowAndTheWindowTextIsTheChoice) {
  FillOnInit();
  std::string text;
  qvwin::ScriptedUser user;
  // Choose opens the list with a click, presses Home and then Down once per row, and takes the row
  // with Enter; the expected notes below follow those steps.
  user.Choose(kLayout, 2).Then([&text](qvwin::UserTurn& t) {
    text = t.Text(kLayout);
    // A row the combo box does not have is refused before anything happens.
    EXPECT_FALSE(t.Choose(kLayout, 3));
    EXPECT_EQ(t.Send(kLayout, CB_GETDROPPEDSTATE, 0, 0), 0);
  });
  user.Click(IDOK);
  // CBS_HASSTRINGS is added here, and Run answers the id of the button that ended the dialog.
  EXPECT_EQ(Run(Layout(CBS_HASSTRINGS), user), IDOK);
  // A drop-down list's window text is the text of its selected row.
  EXPECT_EQ(text, "Contingency table");
  // Opened by the click, moved by Home (no change) and two Downs, taken by Enter.
  EXPECT_EQ(NotesOf(kLayout), (std::vector<Note>{{kLayout, CBN_SETFOCUS},
                                                 {kLayout, CBN_DROPDOWN},
                                                 {kLayout, CBN_SELCHANGE},
                                                 {kLayout, CBN_SELCHANGE},
                                                 {kLayout, CBN_SELENDOK},
                                                 {kLayout, CBN_CLOSEUP},
                                                 {kLayout, CBN_KILLFOCUS}}));
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

TEST_F(ComboTest, TheListIsATopmostChildOfTheDesktopOwnedByTheComboAndTheMouseChoosesInIt) {
  FillOnInit();
  qvwin::ScriptedUser user;
  user.Then([this](qvwin::UserTurn& t) {
    HWND combo = t.Item(kLayout);
    RECT comboRect;
    GetWindowRect(combo, &comboRect);
    // The height of the closed field; the list starts at its bottom.
    int height = comboRect.bottom - comboRect.top;
    int itemHeight = static_cast<int>(t.Send(kLayout, CB_GETITEMHEIGHT, 0, 0));
    // Press on the combo box: the list opens below it and holds the mouse.
    ASSERT_TRUE(t.MouseDown(kLayout, 5, 5));
    // The list window is found as the window holding the capture.
    HWND list = GetCapture();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetParent(list), GetDesktopWindow());
    EXPECT_EQ(GetWindow(list, GW_OWNER), combo);
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_NE(GetActiveWindow(), list);  // never activated
    RECT listRect;
    GetWindowRect(list, &listRect);
    EXPECT_EQ(listRect.top, comboRect.bottom);
    EXPECT_EQ(listRect.left, comboRect.left);
    // Drag down onto the third item and release there.
    int y = height + 2 * itemHeight + itemHeight / 2;
    t.MouseMove(kLayout, 5, y);
    // The selection already follows the drag, before the release.
    EXPECT_EQ(t.Send(kLayout, CB_GETCURSEL, 0, 0), 2);  // the highlight follows
    TheRecorder().notes.clear();
    // Releasing over a row sends SELENDOK and CLOSEUP, and only then SELCHANGE.
    t.MouseUp(kLayout, 5, y);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(NotesOf(kLayout),
              (std::vector<Note>{{kLayout, CBN_SELENDOK}, {kLayout, CBN_CLOSEUP}, {kLayout, CBN_SELCHANGE}}));
    // A click opens it again; a click elsewhere cancels.
    t.Click(kLayout);
    EXPECT_TRUE(IsWindowVisible(list));
    TheRecorder().notes.clear();
    // (-40, -40) relative to the combo lies outside both the combo and its list, so the click
    // cancels.
    t.ClickAt(kLayout, -40, -40);
    EXPECT_EQ(NotesOf(kLayout), (std::vector<Note>{{kLayout, CBN_SELENDCANCEL}, {kLayout, CBN_CLOSEUP}}));
    // Cancelling keeps row 2, the row taken by the drag.
    EXPECT_EQ(t.Send(kLayout, CB_GETCURSEL, 0, 0), 2);
  });
  user.Click(IDCANCEL);
  Run(Layout(), user);
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

// One WM_DRAWITEM as the parent saw it. inList is true when the DC belongs to a window other than
// the combo itself, that is, to its list.
struct Drawn {
  UINT item;
  UINT state;
  ULONG_PTR data;
  bool inList;
};

TEST_F(ComboTest, AnOwnerDrawnComboMeasuresWhileItIsCreatedAndDrawsItsItemsThroughTheParent) {
  std::vector<int> measured;
  std::vector<Drawn> drawn;
  // Returns true for the messages it handles, so the recorder treats them as answered.
  TheRecorder().onMessage = [&](HWND, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      EXPECT_EQ(mis->CtlType, static_cast<UINT>(ODT_COMBOBOX));
      measured.push_back(static_cast<int>(mis->itemID));
      // Every measurement answers 16. The fixed owner-drawn combo is measured once for the field
      // (-1) and once for the rows (0).
      mis->itemHeight = 16;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      drawn.push_back({dis->itemID, dis->itemState, dis->itemData, WindowFromDC(dis->hDC) != dis->hwndItem});
      return true;
    }
    return false;
  };
  TheRecorder().onInit = [&measured](HWND dlg) {
    // Measured before the dialog's initialisation: while the control was made.
    EXPECT_EQ(measured, (std::vector<int>{-1, 0}));
    HWND combo = GetDlgItem(dlg, kHypothesis);
    // Without CBS_HASSTRINGS the lParam is kept as the item's data, so rows 0 to 2 hold 10, 11 and
    // 12.
    for (LPARAM data : {10, 11, 12}) SendMessageA(combo, CB_ADDSTRING, 0, data);
    // An index of -1 sets the height of the selection field to 15, while the rows keep the
    // measured 16.
    SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 15);
  };
  qvwin::ScriptedUser user;
  user.Then([&drawn](qvwin::UserTurn& t) {
    RECT r;
    GetWindowRect(t.Item(kHypothesis), &r);
    EXPECT_EQ(r.bottom - r.top, 15 + 6);  // the field's height and its frame
    EXPECT_EQ(t.Send(kHypothesis, CB_GETITEMHEIGHT, 0, 0), 16);
    EXPECT_EQ(t.Send(kHypothesis, CB_GETITEMDATA, 1, 0), 11);  // no strings: the item is its data
    drawn.clear();
    t.SetFocus(kHypothesis);
    // Forces a repaint of the field now, so its WM_DRAWITEM arrives within this turn.
    InvalidateRect(t.Item(kHypothesis), nullptr, TRUE);
    UpdateWindow(t.Item(kHypothesis));
    ASSERT_FALSE(drawn.empty());
    // Nothing selected: the field draws item -1, focused and selected.
    EXPECT_EQ(drawn.back().item, static_cast<UINT>(-1));
    EXPECT_EQ(drawn.back().state, static_cast<UINT>(ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS));
    drawn.clear();
    t.Press(VK_DOWN);  // closed, no extended interface: the first item
    t.Press(VK_F4);
    // Delivers the pending paints of the list that F4 opened.
    qvwin::RunPending();
    bool listDrew = false;
    for (const Drawn& d : drawn) {
      if (!d.inList) continue;
      listDrew = true;
      // Each row is drawn with its own data, 10 plus its index. Only row 0, the one Down selected,
      // is drawn selected and focused.
      EXPECT_EQ(d.data, 10u + d.item);
      EXPECT_EQ(d.state, d.item == 0 ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u);
    }
    EXPECT_TRUE(listDrew);
    // Closes the list before the dialog is cancelled.
    t.Press(VK_ESCAPE);
  });
  user.Click(IDCANCEL);
  Run({Control("COMBOBOX", "", kHypothesis, WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 5, 5, 100, 50)},
      user);
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

TEST_F(ComboTest, ItemMessagesAnswerAsWindowsDoes) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    HWND combo = t.Item(kLayout);
    Fill(combo);
    // CB_SETCURSEL answers the index it selected.
    EXPECT_EQ(t.Send(kLayout, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(t.Send(kLayout, CB_SETITEMDATA, 2, 77), CB_OKAY);
    EXPECT_EQ(t.Send(kLayout, CB_GETITEMDATA, 2, 0), 77);
    // Only rows 0 to 2 exist, so index 3 answers CB_ERR.
    EXPECT_EQ(t.Send(kLayout, CB_GETITEMDATA, 3, 0), CB_ERR);
    char text[32] = {};
    // CB_GETLBTEXT answers the length without the closing zero: "Independent groups" is 11 + 1 + 6
    // = 18 characters.
    EXPECT_EQ(t.Send(kLayout, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 18);
    EXPECT_STREQ(text, "Independent groups");
    // Out of range: CB_ERR, and the selection is gone.
    EXPECT_EQ(t.Send(kLayout, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(t.Send(kLayout, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(t.Text(kLayout), "");
    t.Send(kLayout, CB_SETCURSEL, 1, 0);
    // CB_RESETCONTENT removes every row and with them the selection.
    EXPECT_EQ(t.Send(kLayout, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(t.Send(kLayout, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(t.Send(kLayout, CB_GETCURSEL, 0, 0), CB_ERR);
  });
  user.Click(IDCANCEL);
  EXPECT_EQ(Run(Layout(), user), IDCANCEL);
  EXPECT_TRUE(Notes().size() >= 1);  // no selection notification from the messages
  // Messages sent by the program raise no CBN_ notifications; only focus ones appear.
  for (const Note& n : NotesOf(kLayout)) EXPECT_TRUE(n.code == CBN_SETFOCUS || n.code == CBN_KILLFOCUS);
}

// A control of the program's own that opens on a press, shows its caret on one of its
// three rows and takes a row with Enter, except the row it holds already (it stays open
// then), as the add-in's drop-downs do.
struct OwnDropDown {
  // Whether the control takes keys as an open list.
  bool open = false;
  // The highlighted row, from 0 to 2.
  int caret = 0;
  // The row held; starting at 1 makes choosing row 2 a change.
  int chosen = 1;
  // Open, close and choice events, in order, for the test to compare.
  std::vector<std::string> events;
};
// A single global, because the window procedure has nowhere per window to keep state; the test
// resets it before each run.
OwnDropDown theOwn;

LRESULT CALLBACK OwnDropDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE:
      // While open it asks for all keys, so the dialog manager passes Enter and Esc to it instead
      // of pressing the default or Cancel button. Closed, it takes only arrows and characters.
      return theOwn.open ? DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      theOwn.open = true;
      theOwn.events.push_back("open");
      return 0;
    case WM_KEYDOWN:
      // Keys do nothing while the control is closed.
      if (!theOwn.open) return 0;
      if (wp == VK_HOME) theOwn.caret = 0;
      // The caret stops at 2, the last of the three rows.
      if (wp == VK_DOWN && theOwn.caret < 2) {
        ++theOwn.caret;
        // Repaints at once, so the painted "row n" always matches the caret.
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
      }
      if (wp == VK_ESCAPE) {
        theOwn.open = false;
        theOwn.events.push_back("closed");
      }
      // Enter on the row already held changes nothing and leaves the control open.
      if (wp == VK_RETURN && theOwn.caret != theOwn.chosen) {
        theOwn.chosen = theOwn.caret;
        theOwn.open = false;
        theOwn.events.push_back("chose " + std::to_string(theOwn.chosen));
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      const std::string row = "row " + std::to_string(theOwn.caret);
      TextOutA(dc, 0, 0, row.c_str(), static_cast<int>(row.size()));
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

TEST_F(ComboTest, TheScriptedUserChoosesInAnyControlThatAnswersTheMouseAndTheKeys) {
  theOwn = OwnDropDown{};
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnDropDownProc;
  wc.lpszClassName = "OwnDropDown";
  // CS_GLOBALCLASS lets the class be found by name whichever instance the dialog creates its
  // controls with.
  wc.style = CS_GLOBALCLASS;
  RegisterClassA(&wc);
  qvwin::ScriptedUser user;
  // The second Choose asks for row 2, which is already held. Enter is ignored there, so Esc closes
  // the control, giving the events "open", "closed".
  user.Choose(kLayout, 2).Choose(kLayout, 2).Click(IDCANCEL);
  Run({Control("OwnDropDown", "", kLayout, WS_TABSTOP, 5, 5, 100, 12)}, user);
  // Unregistered so that another test can register the same name again.
  UnregisterClassA("OwnDropDown", nullptr);
  // The second choice is the row held already: Enter leaves it open and Esc closes it.
  EXPECT_EQ(theOwn.events, (std::vector<std::string>{"open", "chose 2", "open", "closed"}));
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

TEST_F(ComboTest, AnEditableComboBoxIsNotOfferedAndItsDialogFails) {
  qvwin::ScriptedUser user;
  // A CBS_DROPDOWN combo makes Run answer -1, the value a failed dialog gives.
  EXPECT_EQ(Run({Control("COMBOBOX", "", kLayout, CBS_DROPDOWN, 5, 5, 100, 60)}, user), -1);
}

}  // namespace
