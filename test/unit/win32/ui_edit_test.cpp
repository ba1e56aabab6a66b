// The edit control, driven by the scripted user: typing at the selection, the editing
// keys, the text limit, the selection messages and the notifications in Windows' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_control_fixture.h"

namespace {

using controltest::ControlDialogTest;
using controltest::Note;

// Ids of the two edit fields. Run appends OK and Cancel after them.
constexpr int kName = 101, kNumber = 102;

class EditTest : public ControlDialogTest {
 protected:
  // kName is a single-line field, and kNumber is multiline and right-aligned. Both have tab stops,
  // so Tab moves the focus from kName to kNumber.
  std::vector<rcdata::DialogControl> Fields() {
    return {Control("EDIT", "", kName, WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 100, 12, WS_EX_CLIENTEDGE),
            Control("EDIT", "", kNumber, WS_TABSTOP | ES_MULTILINE | ES_RIGHT, 5, 25, 60, 12, WS_EX_CLIENTEDGE)};
  }
};

struct Selection {
  DWORD start, end;
};

Selection SelectionOf(qvwin::UserTurn& t, int id) {
  // Preset to 99, so an output left unwritten shows up as a mismatch.
  DWORD start = 99, end = 99;
  t.Send(id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// Each step runs in its own turn. Traced: "Weigt" leaves the caret at 5; Left and h give "Weight"
// at 5; Home and Delete give "eight" at 0; End and Backspace give "eigh" at 4; Shift+Home selects
// 0 to 4; W replaces the selection; Delete at the end changes nothing.
TEST_F(EditTest, KeysEditAtTheCaretAndEachChangeIsAnnounced) {
  struct Step {
    const char* what;
    std::function<void(qvwin::UserTurn&)> act;
    const char* text;
    DWORD start, end;
  };
  const std::vector<Step> steps = {
      {"typing", [](qvwin::UserTurn& t) { t.Type(kName, "Weigt"); }, "Weigt", 5, 5},
      {"Left, then typing in the middle",
       [](qvwin::UserTurn& t) {
         t.Press(VK_LEFT);
         t.Type(kName, "h");
       },
       "Weight", 5, 5},
      {"Home then Delete", [](qvwin::UserTurn& t) { t.Press(VK_HOME), t.Press(VK_DELETE); }, "eight", 0, 0},
      {"End then Backspace", [](qvwin::UserTurn& t) { t.Press(VK_END), t.Type(kName, "\b"); }, "eigh", 4, 4},
      {"Shift+Home selects back to the start", [](qvwin::UserTurn& t) { t.Press(VK_HOME, qvwin::kShift); }, "eigh", 0,
       4},
      {"typing replaces the selection", [](qvwin::UserTurn& t) { t.Type(kName, "W"); }, "W", 1, 1},
      {"Delete at the end changes nothing", [](qvwin::UserTurn& t) { t.Press(VK_DELETE); }, "W", 1, 1},
  };
  qvwin::ScriptedUser user;
  for (const Step& step : steps) {
    // Captures step by reference, and stays valid because steps outlives Run.
    user.Then([&step](qvwin::UserTurn& t) {
      SCOPED_TRACE(step.what);
      step.act(t);
      EXPECT_EQ(t.Text(kName), step.text);
      Selection sel = SelectionOf(t, kName);
      EXPECT_EQ(sel.start, step.start);
      EXPECT_EQ(sel.end, step.end);
    });
  }
  // Tab gives kNumber the focus, adding its EN_SETFOCUS and kName's EN_KILLFOCUS. The click on OK
  // then takes the focus from kNumber.
  user.Press(VK_TAB).Click(IDOK);
  EXPECT_EQ(Run(Fields(), user), IDOK);

  // Focus, then one EN_UPDATE + EN_CHANGE pair per change (5 letters, h, Delete,
  // Backspace, W), then the focus leaves.
  std::vector<Note> expected = {{kName, EN_SETFOCUS}};
  // Nine pairs: five letters, h, Delete, Backspace and W. The final Delete at the end announces
  // nothing.
  for (int i = 0; i < 9; ++i) {
    expected.push_back({kName, EN_UPDATE});
    expected.push_back({kName, EN_CHANGE});
  }
  expected.push_back({kName, EN_KILLFOCUS});
  EXPECT_EQ(NotesOf(kName), expected);
  EXPECT_EQ(NotesOf(kNumber), (std::vector<Note>{{kNumber, EN_SETFOCUS}, {kNumber, EN_KILLFOCUS}}));
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

TEST_F(EditTest, TheLimitRefusesTypingButAReplacedSelectionMakesRoom) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    // The limit is passed as the character count in wParam.
    t.Send(kName, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(t.Send(kName, EM_GETLIMITTEXT, 0, 0), 3);
    t.Type(kName, "1234");
    EXPECT_EQ(t.Text(kName), "123");
    t.Send(kName, EM_SETSEL, 1, 2);  // "2" selected
    t.Type(kName, "9");
    EXPECT_EQ(t.Text(kName), "193");
    // A text set by the program is not held to the limit.
    SetWindowTextA(t.Item(kName), "12345");
    EXPECT_EQ(t.Text(kName), "12345");
  });
  user.Click(IDCANCEL);
  EXPECT_EQ(Run(Fields(), user), IDCANCEL);
  std::vector<Note> notes = NotesOf(kName);
  // The fourth digit was refused with EN_MAXTEXT and changed nothing.
  ASSERT_GE(notes.size(), 8u);
  // The notes are EN_SETFOCUS at 0 and three update and change pairs at 1 to 6, so the refusal is
  // at 7.
  EXPECT_EQ(notes[7], (Note{kName, EN_MAXTEXT}));
  EXPECT_EQ(notes[8], (Note{kName, EN_UPDATE}));  // then "9" replaced the selection
}

TEST_F(EditTest, SelectionMessagesFollowWindowsRules) {
  struct Case {
    const char* what;
    int32_t start, end;
    DWORD wantStart, wantEnd;
  } const cases[] = {
      {"0, -1 selects everything", 0, -1, 0, 6},
      {"a reversed range is kept in order", 4, 1, 1, 4},
      {"past the end is clamped", 2, 99, 2, 6},
      {"-1 removes the selection and leaves the caret", -1, 0, 6, 6},
  };
  qvwin::ScriptedUser user;
  user.Then([&cases](qvwin::UserTurn& t) {
    SetWindowTextA(t.Item(kName), "Weight");
    // The cases run in order on "Weight", six characters long, so the last case's caret stays at
    // 6, where the clamped end of the case before it left it.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      t.Send(kName, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
      Selection sel = SelectionOf(t, kName);
      EXPECT_EQ(sel.start, c.wantStart);
      EXPECT_EQ(sel.end, c.wantEnd);
      // With null pointers, EM_GETSEL packs the start into the low word of its result and the end
      // into the high word.
      EXPECT_EQ(t.Send(kName, EM_GETSEL, 0, 0), MAKELONG(c.wantStart, c.wantEnd));
    }
  });
  user.Click(IDCANCEL);
  Run(Fields(), user);
}

// Without ES_WANTRETURN, Enter in this multiline field goes to the dialog's default button, which
// the IDOK result confirms.
TEST_F(EditTest, InTheRightAlignedFieldEnterPressesTheDefaultButtonAndTheTextEndsAtTheRight) {
  qvwin::ScriptedUser user;
  std::vector<qvwin::DrawRecord> drawn;
  RECT client{};
  user.Then([&drawn, &client](qvwin::UserTurn& t) {
    GetClientRect(t.Item(kNumber), &client);
    EXPECT_TRUE(t.Type(kNumber, "2.5"));
    // Cleared just before the forced repaint, so drawn holds only that paint's records.
    qvwin::ClearDrawRecords();
    InvalidateRect(t.Item(kNumber), nullptr, TRUE);
    UpdateWindow(t.Item(kNumber));
    drawn = qvwin::DrawRecords();
    t.Press(VK_RETURN);
  });
  EXPECT_EQ(Run(Fields(), user), IDOK);
  const qvwin::DrawRecord* text = nullptr;
  for (const qvwin::DrawRecord& r : drawn)
    if (r.op == "TextOut" && r.text == "2.5") text = &r;
  ASSERT_NE(text, nullptr);
  // The text ends one pixel inside the client area.
  HFONT font = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, "2.5", 3, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  // The first argument of TextOut is x: the right edge, minus one pixel, minus the text's width.
  EXPECT_EQ(text->args[0], client.right - 1 - size.cx);
}

}  // namespace
