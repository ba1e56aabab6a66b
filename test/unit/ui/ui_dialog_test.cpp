// The dialog base, the message box and the modal state toward Excel, driven by the
// scripted user.
#include <functional>

#include "foundation/stdexception.h"
#include "ui/ui_dialog.h"
#include "ui_fixture.h"
#include "xlcall.h"
#include "xll/xlstatus.h"

namespace ui_test {
namespace {

// Control 101 of dialog 100; the tests read its font and its help context, and its help id equals
// its id.
constexpr int kTick = 101;

// Dialog 100 of the test resources; `atInit` runs inside its initialisation, after the
// base's, and `resizeTo` sizes the window first (to place it).
class TestDialog : public Dialog {
 public:
  TestDialog() : Dialog(100) {}
  // Resizing comes before the base's initialisation so that the base places the window by its
  // final width; atInit runs after it so that it sees the display font and the modal state already
  // in place.
  BOOL OnInitDialog() override {
    if (width > 0) ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, 120, SWP_NOMOVE | SWP_NOZORDER);
    Dialog::OnInitDialog();
    if (atInit) atInit(*this);
    return TRUE;
  }
  // Sets the base's palette member, which the palette test expects to be realized when Excel is
  // asked for a new palette.
  void UsePalette(CPalette* palette) { m_palette = palette; }
  int width = 0;
  std::function<void(TestDialog&)> atInit;
};

class DialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    UseTestResources(true);
  }
  // Reads Excel's current window procedure; it equals ExcelModalWndProc only while the modal state
  // has Excel subclassed.
  WNDPROC ExcelProc() const { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(Excel(), GWLP_WNDPROC)); }
};

// Trace: the first turn looks at depth 1, then opens a message box whose own turn looks at depth 2
// and closes it, then the first turn looks again at 1. Excel stays subclassed throughout, and its
// messages are switched off and on only once.
TEST_F(DialogTest, ModalStateNestsAndSubclassesExcelOnlyAtTheOutermostLevel) {
  const WNDPROC original = ExcelProc();
  std::vector<int> depths;
  std::vector<bool> subclassed;
  auto look = [&] {
    depths.push_back(ModalStateDepth());
    subclassed.push_back(ExcelProc() == &ExcelModalWndProc);
  };
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn&) {
        look();
        WndMessageBox::Show("From the dialog", MB_OK, 0);
        look();
      })
      .Then([&](qvwin::UserTurn& turn) {
        look();
        turn.Close();
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  TestDialog dialog;
  // The final Click(IDOK) is the turn that ends the dialog, so DoModal answers IDOK.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(subclassed, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(ModalStateDepth(), 0);
  EXPECT_EQ(ExcelProc(), original);
  EXPECT_EQ(CountCalls("xlEnableXLMsgs"), 1);
  EXPECT_EQ(CountCalls("xlDisableXLMsgs"), 1);
  EXPECT_EQ(theCurrentDialog, nullptr);
}

// The script throws from the first turn, so the CException* leaves DoModal and the catch must
// Delete it. Afterwards depth, window procedure and status scope must all be back as before.
TEST_F(DialogTest, ModalStateIsLeftWhenAnExceptionPassesThrough) {
  const WNDPROC original = ExcelProc();
  qvwin::SetUserScript([](qvwin::UserTurn&) -> bool { ThrowUserException(); });
  TestDialog dialog;
  bool caught = false;
  try {
    dialog.DoModal();
  } catch (CException* e) {
    e->Delete();
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(ModalStateDepth(), 0);
  EXPECT_EQ(ExcelProc(), original);
  EXPECT_EQ(XlStatusScope::current, nullptr);
  // Clearing the script and the simulated UI lets the message box part start with nothing left
  // over from the dialog.
  qvwin::SetUserScript(nullptr);
  qvwin::ResetUi();

  qvwin::SetUserScript([](qvwin::UserTurn&) -> bool { ThrowUserException(); });
  caught = false;
  try {
    WndMessageBox::Show("Boom", MB_OK, 0);
  } catch (CException* e) {
    e->Delete();
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(ModalStateDepth(), 0);
}

// The first call of each Excel message switch returns a failure code. The box is shown anyway,
// Show answers true, and the depth still drops back to 0.
TEST_F(DialogTest, FailingExcelMessageSwitchesNeverThrow) {
  host().InjectReturnCode(xlEnableXLMsgs, 1, xlretFailed);
  host().InjectReturnCode(xlDisableXLMsgs, 1, xlretAbort);
  EXPECT_NO_THROW(EXPECT_TRUE(WndMessageBox::Show("Still shown", MB_OKCANCEL, 0)));
  EXPECT_EQ(ModalStateDepth(), 0);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
}

// Each case installs a fresh script answering one button. The recorded boxes accumulate to five
// over the loop, all with the same caption and the help id passed to Show.
TEST_F(DialogTest, MessageBoxAnswersTrueForOkRetryAndYes) {
  struct Case {
    const char* what;
    UINT style;
    int button;
    bool answer;
  } const cases[] = {
      {"OK", MB_OK, IDOK, true},
      {"Cancel", MB_OKCANCEL, IDCANCEL, false},
      {"Retry", MB_RETRYCANCEL, IDRETRY, true},
      {"Yes", MB_YESNO, IDYES, true},
      {"No", MB_YESNO, IDNO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvwin::ScriptedUser user;
    user.Answer(c.button);
    qvwin::SetUserScript(user.Script());
    EXPECT_EQ(WndMessageBox::Show("Question", c.style, 77), c.answer);
  }
  const auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].caption, "Quorvex");
  EXPECT_EQ(boxes[0].helpId, 77u);
}

// The exception stays owned by the caller, which deletes it after the report. The box takes its
// text and help id (64) from it, and is shown at modal depth 1.
TEST_F(DialogTest, ReportedExceptionsShowInTheModalState) {
  int depthDuringBox = -1;
  qvwin::SetUserScript([&](qvwin::UserTurn&) {
    depthDuringBox = ModalStateDepth();
    return false;
  });
  CStdException* e = new CStdException("Something failed.", 64);
  ReportException(e);
  e->Delete();
  EXPECT_EQ(depthDuringBox, 1);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, "Something failed.");
  EXPECT_EQ(qvwin::MessageBoxes()[0].helpId, 64u);
}

// For each version the dialog reads both the template font of control 101 and GetDisplayFont. For
// the height, -11 is 8 points times 96 / 72 = 10.67, rounded and made negative as a character
// height.
TEST_F(DialogTest, ExcelDialogFontOnExcel8Only) {
  struct Case {
    int version;
    const char* face;
  } const cases[] = {{8, "Tahoma"}, {7, "MS Sans Serif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    StartExcel(c.version);
    std::string checkFace, dialogFace;
    TestDialog dialog;
    dialog.atInit = [&](TestDialog& d) {
      LOGFONTA font{};
      ::GetObjectA(reinterpret_cast<HGDIOBJ>(::SendMessageA(::GetDlgItem(d.m_hWnd, kTick), WM_GETFONT, 0, 0)),
                   sizeof font, &font);
      checkFace = font.lfFaceName;
      ::GetObjectA(GetDisplayFont(&d), sizeof font, &font);
      dialogFace = font.lfFaceName;
      EXPECT_EQ(font.lfHeight, -11);  // 8 points at 96 pixels per inch
      d.EndDialog(IDOK);
    };
    dialog.DoModal();
    EXPECT_EQ(dialogFace, c.face);
    // The template's font stays on Excel 7.
    EXPECT_EQ(checkFace, c.version == 8 ? "Tahoma" : "MS Sans Serif");
  }
}

TEST_F(DialogTest, TutorialWindowMovesTheDialogToTheLeftQuarter) {
  // A top-level window of the test host class with the tutorial's caption; its presence makes the
  // dialog centre itself on the screen's left quarter.
  HWND tutorial = ::CreateWindowExA(0, "QvTestHost", "Quorvex Tutorial", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 0,
                                    400, 700, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(tutorial, nullptr);
  struct Case {
    int width, left;
  } const cases[] = {{200, 156}, {600, 0}};  // 1024 / 4 - 200 / 2; negative gives 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TestDialog dialog;
    dialog.width = c.width;
    RECT placed{};
    dialog.atInit = [&](TestDialog& d) {
      ::GetWindowRect(d.m_hWnd, &placed);
      d.EndDialog(IDOK);
    };
    dialog.DoModal();
    // With a 1024-pixel screen: 256 - 100 = 156 for width 200, and 256 - 300 = -44 clamped to 0
    // for width 600.
    EXPECT_EQ(placed.left, c.left);
    EXPECT_EQ(placed.right - placed.left, c.width);
  }
}

// F1 on OK sends HELP_WM_HELP with OK's pair. Right-clicking the label (0xFFFF) and right-clicking
// control 101 both send HELP_CONTEXTMENU with control 101's pair.
TEST_F(DialogTest, ContextHelpNamesTheControlAndItsHelpId) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& turn) {
        turn.SetFocus(IDOK);
        turn.Press(VK_F1);
      })
      .Then([](qvwin::UserTurn& turn) { turn.RightClick(0xFFFF); })
      .Then([](qvwin::UserTurn& turn) { turn.RightClick(kTick); })
      .Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  TestDialog dialog;
  dialog.DoModal();
  const auto calls = qvwin::WinHelpCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].command, static_cast<uint32_t>(HELP_WM_HELP));
  EXPECT_EQ(calls[0].ids, (std::vector<std::pair<uint32_t, uint32_t>>{{IDOK, 0x10001}}));
  // A label gives the help of the control after it in the tab order.
  EXPECT_EQ(calls[1].command, static_cast<uint32_t>(HELP_CONTEXTMENU));
  EXPECT_EQ(calls[1].ids, (std::vector<std::pair<uint32_t, uint32_t>>{{kTick, kTick}}));
  EXPECT_EQ(calls[2].ids, calls[1].ids);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

// With WinHelp made to fail, one right-click produces exactly one error box, carrying its own help
// id.
TEST_F(DialogTest, FailedHelpShowsItsMessage) {
  qvwin::SetWinHelpFails(true);
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& turn) { turn.RightClick(kTick); }).Then([](qvwin::UserTurn&) {}).Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  TestDialog dialog;
  dialog.DoModal();
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, "Unable to open the help file.");
  EXPECT_EQ(qvwin::MessageBoxes()[0].helpId, 61703u);
}

// realizePalette = 1 makes the simulated display report one realized entry. Inside atInit the
// palette window exists, a cursor query to Excel answers 0, and a new-palette query answers TRUE
// after realizing the dialog's palette there.
TEST_F(DialogTest, ExcelShowsTheArrowAndPassesPalettesToTheDialog) {
  CPalette palette;
  // Version 0x300 and a single colour entry.
  LOGPALETTE one{0x300, 1, {{10, 20, 30, 0}}};
  palette.CreatePalette(&one);
  qvwin::DisplayAnswers display;
  display.realizePalette = 1;
  qvwin::SetDisplay(display);
  LRESULT cursorAnswer = -1, paletteAnswer = -1;
  HWND paletteWindow = nullptr;
  TestDialog dialog;
  dialog.UsePalette(&palette);
  dialog.atInit = [&](TestDialog& d) {
    paletteWindow = thePaletteWindow;
    cursorAnswer = ::SendMessageA(Excel(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Excel()), HTCLIENT);
    // Clearing the records first leaves only those made by the palette query.
    qvwin::ClearDrawRecords();
    paletteAnswer = ::SendMessageA(Excel(), WM_QUERYNEWPALETTE, 0, 0);
    d.EndDialog(IDOK);
  };
  dialog.DoModal();
  EXPECT_NE(paletteWindow, nullptr);
  EXPECT_EQ(cursorAnswer, 0);
  EXPECT_EQ(paletteAnswer, TRUE);
  const auto realized = Records("RealizePalette", paletteWindow);
  ASSERT_FALSE(realized.empty());
  EXPECT_EQ(realized[0].palette, static_cast<HPALETTE>(palette.GetSafeHandle()));
  // The palette window is cleared once the dialog has closed.
  EXPECT_EQ(thePaletteWindow, nullptr);
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// The add-in's own templates open with every control they name.
class TemplateTest : public UiTest {};

// Each template opens through the base Dialog with a one-turn script. The turn records the caption
// and any absent control, counts the items of combo 20 when present, and clicks OK.
TEST_F(TemplateTest, AddinDialogsOpenWithTheirControls) {
  struct Case {
    UINT id;
    const char* caption;
    std::vector<int> controls;
  } const cases[] = {
      {130, "About Quorvex for Microsoft Excel", {IDOK}},
      {164, "Dataset properties", {1013, 1014, 20, 1115, 1116, 1117, 1114, 1108, 1077, IDOK, IDCANCEL, 3}},
      {166, "Variable properties", {1013, 1104, 1105, 1106, 1107, 1103, 1084, IDOK, IDCANCEL, 1000}},
      {2037, "Test", {IDOK, IDCANCEL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string caption;
    std::vector<int> missing;
    // -1 stays when the template has no control 20.
    int layouts = -1;
    qvwin::SetUserScript([&](qvwin::UserTurn& turn) {
      caption = turn.Caption();
      for (int id : c.controls)
        if (!turn.Exists(id)) missing.push_back(id);
      if (turn.Exists(20)) layouts = static_cast<int>(turn.Send(20, CB_GETCOUNT, 0, 0));
      turn.Click(IDOK);
      return true;
    });
    Dialog dialog(c.id);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, c.caption);
    EXPECT_TRUE(missing.empty());
    if (c.id == 164) {
      EXPECT_EQ(layouts, 3);  // the layouts from the template's initial data
    }
  }
}

}  // namespace
}  // namespace ui_test
