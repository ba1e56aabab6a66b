// Dialogs from resource templates, the dialog manager, message boxes and the scripted
// user of the headless Windows stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "rcdata.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace {

using rcdata::DialogControl;
using rcdata::Name;
using rcdata::Number;

// Distinct control ids for the template below. The order of kControls, not these values, sets the
// tab and group order that the keyboard test relies on.
constexpr int kCheck = 101, kStatic = 102, kRadio1 = 103, kRadio2 = 104, kPlain = 105;

// Controls in creation order. The label takes id -1 and, like kStatic, has no WS_TABSTOP, so
// kCheck is the first tab stop. WS_GROUP on kRadio1 opens the radio group, and kRadio2 joins it
// because it lacks WS_GROUP. kPlain opens the next group and is disabled, so Tab skips it.
const DialogControl kControls[] = {
    {Number(rcdata::kClassStatic), Name("&Options:"), -1, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 7, 60, 8, 0},
    {Number(rcdata::kClassButton), Name("&Tick me"), kCheck, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
     7, 20, 80, 10, 0},
    {Number(rcdata::kClassStatic), Name("value"), kStatic, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 34, 80, 8, 0},
    {Number(rcdata::kClassButton), Name("One"), kRadio1,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 46, 50, 10, 0},
    {Number(rcdata::kClassButton), Name("Two"), kRadio2, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 7, 58, 50, 10,
     0},
    {Number(rcdata::kClassButton), Name("Plain"), kPlain, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_DISABLED,
     0, 60, 46, 40, 14, 0},
    {Number(rcdata::kClassButton), Name("OK"), IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
     0, 100, 7, 50, 14, 0},
    {Number(rcdata::kClassButton), Name("Cancel"), IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 100, 24, 50, 14,
     0},
};

// The single template, id 9000, built as a positional aggregate. The font test checks its 160 x 80
// size, its face and its 8 point font. The control pointer and count are taken from kControls.
const rcdata::Dialog kDialogs[] = {{
    Number(9000),
    false,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    160,
    80,
    0,
    "Quorvex",
    "MS Sans Serif",
    8,
    0,
    false,
    0,
    Number(0),
    Number(0),
    kControls,
    sizeof kControls / sizeof kControls[0],
}};

// Items of the nested popup. The by-command lookups must find 20101 as grayed and 20102 as checked
// through two levels of popups.
const rcdata::MenuItem kOptions[] = {
    {rcdata::kMenuGrayed, 20101, "&Grayed", nullptr, 0},
    {rcdata::kMenuChecked, 20102, "&Checked", nullptr, 0},
};
// Three items: a command, a separator with id 0 and empty text, and a popup pointing at kOptions
// with its count of 2. The menu test expects exactly these positions.
const rcdata::MenuItem kDataItems[] = {
    {0, 20100, "&Tests...\tCtrl+T", nullptr, 0},
    {rcdata::kMenuSeparator, 0, "", nullptr, 0},
    {rcdata::kMenuPopup, 0, "&Options", kOptions, 2},
};
// The bar has one popup, so GetMenuItemCount on the bar is 1 and GetSubMenu(bar, 0) is this Data
// popup.
const rcdata::MenuItem kTop[] = {{rcdata::kMenuPopup, 0, "&Data", kDataItems, 3}};
// Menu resource 121, the id the menu test passes to LoadMenuA.
const rcdata::Menu kMenus[] = {{Number(121), kTop, 1}};

// Icon 7 of 48 x 48 and cursor 8 of 32 x 32: the header and first entry of their files.
const unsigned char kIconFile[] = {0, 0, 1, 0, 1, 0, 48, 48, 0, 0, 1, 0, 32, 0};
// Filed under type 12 below, so id 8 loads through LoadCursorA, and LoadIconA for id 8 returns
// null.
const unsigned char kCursorFile[] = {0, 0, 2, 0, 1, 0, 32, 32, 0, 0, 1, 0, 1, 0};
// Both groups are filed by numeric id. The DrawIcon test expects the 48 by 48 size that the icon
// data gives.
const rcdata::Binary kBinaries[] = {
    {Number(rcdata::kTypeGroupIcon), Number(7), kIconFile, sizeof kIconFile},
    {Number(12), Number(8), kCursorFile, sizeof kCursorFile},  // a cursor group
};

// Pointer and count pairs. The first pair is empty here, and the menus, the dialog and the two
// binaries follow.
const rcdata::ModuleResources kResources = {nullptr, 0, kMenus, 1, kDialogs, 1, kBinaries, 2};

// What TestDialogProc saw. It is reset in SetUp and again for each keyboard case, so no run sees
// an earlier run's counts.
struct Outcome {
  std::vector<UINT> commands;  // WM_COMMAND ids in order
  bool checkedAtOk = false;
  int initCalls = 0;
};
// Global because the dialog procedure gets no state of its own: every run passes 0 as its
// parameter.
Outcome theOutcome;

// Records each WM_COMMAND id, including the check box's own click. The command is recorded before
// EndDialog, so the id of the closing button is always the last entry.
INT_PTR CALLBACK TestDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      ++theOutcome.initCalls;
      return TRUE;
    case WM_COMMAND:
      theOutcome.commands.push_back(LOWORD(wp));
      if (LOWORD(wp) == IDOK) {
        // Read here, while the dialog and its controls still exist. Run returns only the EndDialog
        // result.
        theOutcome.checkedAtOk = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED;
        EndDialog(dlg, IDOK);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      }
      return TRUE;
    default:
      // FALSE leaves the message to the dialog manager's default handling.
      return FALSE;
  }
}

// Registers the shared resource table under one module name. ResourceModule then maps that name to
// the HINSTANCE that every load call uses, and TearDown unregisters the table so each test starts
// from the same registry.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvwin::ResetUi();
    theOutcome = Outcome{};
    rcdata::RegisterModule("uitest.dll", &kResources);
    instance_ = qvwin::ResourceModule("uitest.dll");
  }
  void TearDown() override {
    qvwin::ResetUi();
    rcdata::UnregisterModule("uitest.dll", &kResources);
  }
  // Returns the value passed to EndDialog, or the failure values that AMissingTemplateOrOwnerFails
  // checks.
  INT_PTR Run() { return DialogBoxParamA(instance_, MAKEINTRESOURCE(9000), nullptr, TestDialogProc, 0); }
  HINSTANCE instance_ = nullptr;
};

TEST_F(DialogTest, AScriptTicksTheBoxAndPressesOk) {
  qvwin::ScriptedUser user;
  // Each call appends one scripted step. The box is ticked first, so its check state is set before
  // OK reads it.
  user.Tick(kCheck).Click(IDOK);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(Run(), IDOK);
  EXPECT_TRUE(theOutcome.checkedAtOk);
  EXPECT_EQ(theOutcome.initCalls, 1);
  // The check box told its parent (BN_CLICKED) before OK did.
  EXPECT_EQ(theOutcome.commands, (std::vector<UINT>{kCheck, IDOK}));
  // Zero means every scripted step was consumed before the dialog ended.
  EXPECT_EQ(user.Remaining(), 0u);
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

TEST_F(DialogTest, WithoutAScriptTheDialogIsLeftWithEscape) {
  // No script was set in this test, so the dialog is left through Cancel, and IDCANCEL is the only
  // command recorded.
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_EQ(theOutcome.commands, (std::vector<UINT>{IDCANCEL}));
}

// What the dialog and its controls answer to WM_GETFONT, at WM_INITDIALOG and after a
// WM_SETFONT to each of them (as a dialog that applies a font of its own does).
struct FontsSeen {
  LOGFONTA dialogFont{};
  std::vector<HFONT> childFonts;
  HFONT dialogFontHandle = nullptr;
  std::vector<HFONT> afterSetFont;
};
FontsSeen theFonts;
HFONT theReplacementFont = nullptr;

// The LPARAM carries the vector to fill. Returning TRUE keeps the enumeration going, so every
// child adds exactly one entry.
BOOL CALLBACK NoteChildFont(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HFONT>*>(list)->push_back(
      reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)));
  return TRUE;
}

// Handles only WM_INITDIALOG and never calls EndDialog, so without a script the dialog ends
// through Cancel. It reads the template font first, and only then replaces it on the dialog and on
// every child.
INT_PTR CALLBACK FontDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  theFonts.dialogFontHandle = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  GetObjectA(theFonts.dialogFontHandle, sizeof theFonts.dialogFont, &theFonts.dialogFont);
  EnumChildWindows(dlg, NoteChildFont, reinterpret_cast<LPARAM>(&theFonts.childFonts));
  // FALSE in lParam asks for no redraw, and no redraw is needed before the fonts are read back.
  SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(theReplacementFont), FALSE);
  for (HWND child = GetWindow(dlg, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(theReplacementFont), FALSE);
  // The dialog's font is pushed first, so afterSetFont holds one entry more than there are
  // controls.
  theFonts.afterSetFont.push_back(reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0)));
  EnumChildWindows(dlg, NoteChildFont, reinterpret_cast<LPARAM>(&theFonts.afterSetFont));
  return TRUE;
}

TEST_F(DialogTest, TheTemplatesFontReachesEveryControlAndWmSetFontReplacesIt) {
  theFonts = FontsSeen{};
  LOGFONTA tahoma{};
  // MulDiv(8, 96, 72) rounds 10.67 to 11, giving -11: the same height the template's 8 points
  // produce at 96 pixels per inch.
  tahoma.lfHeight = -MulDiv(8, 96, 72);
  tahoma.lfWeight = FW_NORMAL;
  // Bounded copy into the fixed face-name array.
  std::snprintf(tahoma.lfFaceName, sizeof tahoma.lfFaceName, "Tahoma");
  theReplacementFont = CreateFontIndirectA(&tahoma);
  ASSERT_NE(theReplacementFont, nullptr);
  // IDCANCEL because FontDialogProc never ends the dialog itself.
  EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(9000), nullptr, FontDialogProc, 0), IDCANCEL);
  ASSERT_NE(theFonts.dialogFontHandle, nullptr);
  EXPECT_STREQ(theFonts.dialogFont.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(theFonts.dialogFont.lfHeight, -11);  // 8 points at 96 pixels per inch
  ASSERT_EQ(theFonts.childFonts.size(), std::size(kControls));
  for (HFONT f : theFonts.childFonts) EXPECT_EQ(f, theFonts.dialogFontHandle);
  // One entry for each control plus the dialog's own entry at the front.
  ASSERT_EQ(theFonts.afterSetFont.size(), std::size(kControls) + 1);
  for (HFONT f : theFonts.afterSetFont) EXPECT_EQ(f, theReplacementFont);
  // The font is deleted only after DialogBoxParamA has returned and the dialog is destroyed.
  EXPECT_TRUE(DeleteObject(theReplacementFont));  // the dialog is gone: nothing holds it
  EXPECT_EQ(qvwin::LiveGdiObjects(), 0);          // and the template's own font went with the dialog
}

TEST_F(DialogTest, MenusLoadFromResourcesAndAnswerTheReadingCalls) {
  HMENU bar = LoadMenuA(instance_, MAKEINTRESOURCE(121));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  HMENU data = GetSubMenu(bar, 0);
  ASSERT_NE(data, nullptr);
  char text[64];
  // GetMenuStringA returns 5, the length of "&Data" with its ampersand counted.
  EXPECT_EQ(GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION), 5);
  EXPECT_STREQ(text, "&Data");
  struct Case {
    int position;
    UINT id;  // GetMenuItemID: -1 (as UINT) for a popup
    const char* text;
    UINT stateBits;  // bits of GetMenuState that must be set
  };
  const Case cases[] = {
      {0, 20100, "&Tests...\tCtrl+T", 0},
      {1, 0, "", MF_SEPARATOR},
      {2, static_cast<UINT>(-1), "&Options", MF_POPUP},
  };
  ASSERT_EQ(GetMenuItemCount(data), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // A popup yields -1 from GetMenuItemID, so the case table stores -1 cast to UINT.
    EXPECT_EQ(GetMenuItemID(data, c.position), c.id);
    GetMenuStringA(data, static_cast<UINT>(c.position), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, c.text);
    // The state is masked with the required bits. For the plain command the mask is 0, so only the
    // text and the id are checked there.
    EXPECT_EQ(GetMenuState(data, static_cast<UINT>(c.position), MF_BYPOSITION) & c.stateBits, c.stateBits);
  }
  // By command, the items of nested popups are found too.
  EXPECT_NE(GetMenuState(bar, 20101, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(bar, 20102, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // An id found in neither the bar nor its popups answers -1 as UINT.
  EXPECT_EQ(GetMenuState(bar, 4242, MF_BYCOMMAND), static_cast<UINT>(-1));
  // Position 0 of the Data popup is a command, so it has no submenu.
  EXPECT_EQ(GetSubMenu(data, 0), nullptr);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  // After DestroyMenu the handle is no longer a menu, and its item count reads -1.
  EXPECT_EQ(GetMenuItemCount(bar), -1);
}

TEST_F(DialogTest, IconsAndCursorsLoadFromTheModuleOnceWithTheirSize) {
  HICON icon = LoadIconA(instance_, MAKEINTRESOURCE(7));
  ASSERT_NE(icon, nullptr);
  // The "#7" string form names the same numeric id. Getting the identical handle back shows the
  // icon is loaded once and shared.
  EXPECT_EQ(LoadIconA(instance_, "#7"), icon);  // loaded once, shared
  HCURSOR cursor = LoadCursorA(instance_, MAKEINTRESOURCE(8));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(LoadIconA(instance_, MAKEINTRESOURCE(8)), nullptr);  // a cursor is no icon
  HDC dc = GetDC(nullptr);
  // Cleared after GetDC, so DrawIcon's record is the only one left.
  qvwin::ClearDrawRecords();
  EXPECT_TRUE(DrawIcon(dc, 3, 4, icon));
  ReleaseDC(nullptr, dc);
  auto records = qvwin::DrawRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].op, "DrawIcon");
  // The arguments are x, y, and the icon's own width and height.
  EXPECT_EQ(records[0].args, (std::vector<int32_t>{3, 4, 48, 48}));
  EXPECT_TRUE(DestroyIcon(icon));  // a shared icon stays
  // DestroyIcon succeeded, yet loading id 7 returns the same handle, so the shared icon was kept.
  EXPECT_EQ(LoadIconA(instance_, MAKEINTRESOURCE(7)), icon);
}

TEST_F(DialogTest, UnknownResourcesAnswerNullWithTheLastError) {
  // A handle never returned by ResourceModule. Every load below must fail for it just as for the
  // registered module, which has no id 4711.
  HINSTANCE unknownModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5150));
  for (HINSTANCE instance : {instance_, unknownModule}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(instance));
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCE(4711)), nullptr);
    EXPECT_EQ(LoadCursorA(instance, MAKEINTRESOURCE(4711)), nullptr);
    EXPECT_EQ(LoadMenuA(instance, MAKEINTRESOURCE(4711)), nullptr);
    EXPECT_EQ(LoadBitmapA(instance, MAKEINTRESOURCE(4711)), nullptr);
    // Lookup by string name fails the same way as lookup by number.
    EXPECT_EQ(LoadMenuA(instance, "NOSUCHMENU"), nullptr);
  }
  // Cleared first, so the error checked next can only have been set by this LoadIconA.
  SetLastError(0);
  EXPECT_EQ(LoadIconA(instance_, MAKEINTRESOURCE(4711)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // The system's own icons and cursors exist without a module.
  EXPECT_NE(LoadIconA(nullptr, IDI_EXCLAMATION), nullptr);
  // System cursors need no module, and each call answers the same handle.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), LoadCursorA(nullptr, IDC_WAIT));
}

TEST_F(DialogTest, AMissingTemplateOrOwnerFails) {
  // A template id the module lacks makes DialogBoxParamA return -1.
  EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(9999), nullptr, TestDialogProc, 0), -1);
  HWND gone = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
  // An owner handle that is no window makes it return 0, and the procedure never receives
  // WM_INITDIALOG.
  EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(9000), gone, TestDialogProc, 0), 0);
  EXPECT_EQ(theOutcome.initCalls, 0);
}

// The dialog manager: what keys do inside a modal dialog.
TEST_F(DialogTest, KeysMoveTheFocusAndPressButtonsAsTheDialogManagerDoes) {
  // Each case lists key and modifier pairs pressed in one turn, then the expected focus and
  // result.
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, unsigned>> keys;
    int focusId;     // the control with the focus afterwards (0: not checked)
    INT_PTR result;  // 0: still open
  };
  // Initial focus is kCheck, the first tab stop. Tab skips kStatic to reach kRadio1. A second Tab
  // skips kRadio2, which has no tab stop, and the disabled kPlain, reaching IDOK. Shift+Tab from
  // kCheck wraps back to IDCANCEL. Down moves from kRadio1 to kRadio2 within their group. Space
  // acts on kCheck, which has the focus.
  const Case cases[] = {
      // The first tab stop gets the focus; Tab skips the static and the disabled button.
      {"tab", {{VK_TAB, 0}}, kRadio1, 0},
      {"tab twice", {{VK_TAB, 0}, {VK_TAB, 0}}, IDOK, 0},
      {"shift tab wraps", {{VK_TAB, qvwin::kShift}}, IDCANCEL, 0},
      // Arrow keys move within the radio group.
      {"arrow in group", {{VK_TAB, 0}, {VK_DOWN, 0}}, kRadio2, 0},
      // Enter presses the default push button, Esc cancels.
      {"enter", {{VK_RETURN, 0}}, 0, IDOK},
      {"escape", {{VK_ESCAPE, 0}}, 0, IDCANCEL},
      // Space on the check box ticks it.
      {"space", {{VK_SPACE, 0}, {VK_RETURN, 0}}, 0, IDOK},
  };
  // Resets the UI and the outcome for each case, because SetUp runs only once for the whole loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvwin::ResetUi();
    theOutcome = Outcome{};
    int seenFocus = 0;
    // The script acts only in round 1. Focus cases leave the result unchecked, so how the dialog
    // ends after that turn does not matter.
    qvwin::SetUserScript([&](qvwin::UserTurn& t) {
      if (t.Round() > 1) return false;
      for (auto [key, mods] : c.keys) t.Press(key, mods);
      // The focus is read inside the turn, while the dialog is still open.
      seenFocus = GetDlgCtrlID(t.Focus());
      return c.result != 0;
    });
    INT_PTR result = Run();
    if (c.focusId != 0) {
      EXPECT_EQ(seenFocus, c.focusId);
    }
    if (c.result != 0) {
      EXPECT_EQ(result, c.result);
    }
    // Space must have ticked the box before Enter pressed OK.
    if (std::string(c.name) == "space") {
      EXPECT_TRUE(theOutcome.checkedAtOk);
    }
  }
}

TEST_F(DialogTest, TheDialogManagerAnswersItsMessages) {
  qvwin::SetUserScript([&](qvwin::UserTurn& t) {
    HWND dlg = t.Window();
    // The default id comes from BS_DEFPUSHBUTTON on OK, with DC_HASDEFID in the high word.
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_EQ(SendMessageA(GetDlgItem(dlg, kRadio1), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDOK), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // kStatic has no tab stop, so the item after kCheck is kRadio1.
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kCheck), FALSE), GetDlgItem(dlg, kRadio1));
    // The next group item after kRadio1 is kRadio2, because kPlain's WS_GROUP starts a new group.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadio1), FALSE), GetDlgItem(dlg, kRadio2));
    EXPECT_FALSE(t.Click(kPlain));  // disabled: the user cannot click it
    EXPECT_EQ(t.Text(kStatic), "value");
    // CheckRadioButton checks kRadio2 and clears the other buttons in the range kRadio1 to
    // kRadio2.
    CheckRadioButton(dlg, kRadio1, kRadio2, kRadio2);
    EXPECT_TRUE(t.IsChecked(kRadio2));
    EXPECT_FALSE(t.IsChecked(kRadio1));
    t.Close();  // the close box is Cancel
    return true;
  });
  EXPECT_EQ(Run(), IDCANCEL);
}

HWND theContextWindow = nullptr;
HWND theHelpItem = nullptr;
// Catches context menus and help requests, and forwards everything else to TestDialogProc so that
// Cancel still ends the dialog.
INT_PTR CALLBACK HelpDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CONTEXTMENU) {
    // For WM_CONTEXTMENU, wParam is the window that was right-clicked.
    theContextWindow = reinterpret_cast<HWND>(wp);
    return TRUE;
  }
  if (msg == WM_HELP) {
    // The HELPINFO of WM_HELP names the control that had the focus when F1 was pressed.
    theHelpItem = static_cast<HWND>(reinterpret_cast<HELPINFO*>(lp)->hItemHandle);
    return TRUE;
  }
  return TestDialogProc(dlg, msg, wp, lp);
}

TEST_F(DialogTest, RightClicksAndF1ReachTheDialogWithTheControlAsked) {
  theContextWindow = theHelpItem = nullptr;
  HWND staticText = nullptr, check = nullptr;
  qvwin::ScriptedUser user;
  // The handles are captured during the turns, because the dialog and its controls are gone by the
  // time the checks run.
  user.Then([&](qvwin::UserTurn& t) {
        staticText = t.Item(kStatic);
        EXPECT_TRUE(t.RightClick(kStatic));
      })
      .Then([&](qvwin::UserTurn& t) {
        check = t.Item(kCheck);
        t.SetFocus(kCheck);
        t.Press(VK_F1);
      })
      .Close();
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(9000), nullptr, HelpDialogProc, 0), IDCANCEL);
  EXPECT_EQ(theContextWindow, staticText);
  EXPECT_EQ(theHelpItem, check);
}

UINT theTimerFires = 0;
// Starts timer 7 at 1500 ms. When it fires, the timer is killed so it cannot fire again, and the
// dialog ends with 55, a value no button produces.
INT_PTR CALLBACK TimerDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetTimer(dlg, 7, 1500, nullptr);
    return TRUE;
  }
  if (msg == WM_TIMER && wp == 7) {
    ++theTimerFires;
    KillTimer(dlg, 7);
    EndDialog(dlg, 55);
    return TRUE;
  }
  // Other messages go to TestDialogProc, so commands are still handled.
  return TestDialogProc(dlg, msg, wp, lp);
}

TEST_F(DialogTest, AWaitingUserLetsTimeRunToTheDialogsTimer) {
  theTimerFires = 0;
  uint32_t start = GetTickCount();
  qvwin::ScriptedUser user;
  // The wait of 5000 ms is longer than the timer's 1500 ms, so the timer fires during it.
  user.Wait(5000);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(9000), nullptr, TimerDialogProc, 0), 55);
  EXPECT_EQ(theTimerFires, 1u);
  EXPECT_EQ(GetTickCount() - start, 1500u);  // the clock stopped when the dialog ended
}

// ---- message boxes ---------------------------------------------------------------------

TEST_F(DialogTest, MessageBoxesAreRecordedAndAnsweredByTheirDefaultButton) {
  // Without a script, each box is answered by its default button. DEFBUTTON2 selects No for YES/NO
  // and Retry for ABORT/RETRY/IGNORE, DEFBUTTON3 selects Cancel for YES/NO/CANCEL, and otherwise
  // the first button wins.
  struct Case {
    UINT style;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONEXCLAMATION, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Cleared for each case, so exactly one record is expected.
    qvwin::ClearMessageBoxes();
    EXPECT_EQ(MessageBoxA(nullptr, "Text\nsecond line", "Caption", c.style), c.answer);
    auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Text\nsecond line");
    EXPECT_EQ(boxes[0].caption, "Caption");
    EXPECT_EQ(boxes[0].style, c.style);
    EXPECT_EQ(boxes[0].answer, c.answer);
  }
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

TEST_F(DialogTest, AScriptAnswersMessageBoxesAndSeesTheirRecords) {
  MSGBOXPARAMSA p{};
  // cbSize has to be set for MessageBoxIndirectA.
  p.cbSize = sizeof p;
  p.lpszText = "Save the changes?";
  p.lpszCaption = "Quorvex";
  p.dwStyle = MB_YESNO | MB_ICONQUESTION;
  p.dwContextHelpId = 57503;
  std::string seen;
  uint64_t helpSeen = 0;
  qvwin::ScriptedUser user;
  // The first turn looks at the box while it waits. The next step then answers it with No.
  user.Then([&](qvwin::UserTurn& t) {
        ASSERT_EQ(t.Kind(), qvwin::WaitKind::MessageBox);
        seen = t.Box()->text;
        helpSeen = t.Box()->helpId;
      })
      .Answer(IDNO);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(MessageBoxIndirectA(&p), IDNO);
  EXPECT_EQ(seen, "Save the changes?");
  EXPECT_EQ(helpSeen, 57503u);
  auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].helpId, 57503u);
  EXPECT_EQ(boxes[0].answer, IDNO);
  // A box without a caption is titled "Error"; a bad owner fails.
  qvwin::SetUserScript(nullptr);
  // A null caption is recorded as "Error".
  MessageBoxA(nullptr, "x", nullptr, MB_OK);
  EXPECT_EQ(qvwin::MessageBoxes().back().caption, "Error");
  // An owner that is no window makes the box fail with 0.
  EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4243)), "x", "y", MB_OK), 0);
}

// F1 and the Help button of a box ask for its help id: WM_HELP to the owner, or the
// box's callback when it has one; the box waits on.
std::vector<DWORD_PTR> theHelpIds;
// Owner procedure that records the context id carried by WM_HELP.
LRESULT CALLBACK HelpOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HELP) {
    theHelpIds.push_back(reinterpret_cast<HELPINFO*>(lp)->dwContextId);
    return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}
// Adds 1000000, so the test can tell that the callback heard the request rather than the owner.
void CALLBACK HelpCallback(LPHELPINFO info) { theHelpIds.push_back(info->dwContextId + 1000000); }

TEST_F(DialogTest, HelpInAMessageBoxAsksForItsHelpId) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HelpOwnerProc;
  wc.lpszClassName = "QvHelpOwner";
  // Unregistered first, so the registration succeeds even if the class is still left from an
  // earlier run.
  UnregisterClassA("QvHelpOwner", nullptr);
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND owner = CreateWindowExA(0, "QvHelpOwner", "Excel", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  // F1 and the Help button both reach the owner with id 64. With a callback set, only the callback
  // hears, giving 1000064, and theHelpIds must hold that single entry.
  struct Case {
    bool withCallback;
    UINT style;
    bool pressF1;  // else the Help button
    DWORD_PTR heard;
  } cases[] = {
      {false, MB_OK, true, 64},
      {false, MB_OK | MB_HELP, false, 64},
      {true, MB_YESNO | MB_HELP, true, 1000064},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    theHelpIds.clear();
    MSGBOXPARAMSA p{};
    p.cbSize = sizeof p;
    p.hwndOwner = owner;
    p.lpszText = "No dataset was found.";
    p.lpszCaption = "Quorvex";
    p.dwStyle = c.style;
    p.dwContextHelpId = 64;
    if (c.withCallback) p.lpfnMsgBoxCallback = HelpCallback;
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& t) {
          if (c.pressF1)
            t.Press(VK_F1);
          else
            EXPECT_TRUE(t.Click(IDHELP));
        })
        .Answer((c.style & MB_YESNO) ? IDNO : IDOK);
    qvwin::SetUserScript(user.Script());
    // The answer step still runs after the help request, so the box waited on for it.
    EXPECT_EQ(MessageBoxIndirectA(&p), (c.style & MB_YESNO) ? IDNO : IDOK);
    EXPECT_EQ(theHelpIds, std::vector<DWORD_PTR>{c.heard});
    EXPECT_TRUE(IsWindowEnabled(owner));  // enabled again when the box is gone
  }
  DestroyWindow(owner);
  UnregisterClassA("QvHelpOwner", nullptr);
}

// The box opened inside the first turn blocks there, and the second step answers it. That step
// finds the dialog disabled and clicks Cancel, and the third step presses OK on the re-enabled
// dialog.
TEST_F(DialogTest, AMessageBoxFromADialogNestsAndDisablesTheDialog) {
  bool dialogEnabledDuringBox = true;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
        HWND dlg = t.Window();
        // A click handler that asks the user: the box gets the next step.
        EXPECT_EQ(MessageBoxA(dlg, "Sure?", "Quorvex", MB_OKCANCEL), IDCANCEL);
        EXPECT_TRUE(IsWindowEnabled(dlg));
      })
      .Then([&](qvwin::UserTurn& t) {
        dialogEnabledDuringBox = IsWindowEnabled(t.Box()->owner) != 0;
        t.Click(IDCANCEL);
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(Run(), IDOK);
  EXPECT_FALSE(dialogEnabledDuringBox);
  EXPECT_EQ(user.Remaining(), 0u);
}

}  // namespace
