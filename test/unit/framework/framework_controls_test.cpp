// The control wrappers: combo box items from the template's DLGINIT, DDX_CBIndex, owner
// drawing reflected to a CComboBox (measuring while it is created too), CEdit, and the
// map entries of control notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_fixture.h"
#include "rcdata.h"

namespace {

using rcdata::Name;
using rcdata::Number;

// The template id, the combo filled from DLGINIT, and the ids of three controls created at run
// time in OnInitDialog.
constexpr int kControlsDialog = 9100, kLayout = 20, kHypothesis = 21, kName = 22;

// The template holds the drop-down list kLayout plus OK and Cancel, with fields in
// rcdata::DialogControl's order.
const rcdata::DialogControl kControls[] = {
    {Number(rcdata::kClassComboBox), Name(""), kLayout, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 7,
     7, 100, 60, 0},
    {Number(rcdata::kClassButton), Name("OK"), IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 120, 7,
     50, 14, 0},
    {Number(rcdata::kClassButton), Name("Cancel"), IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 120, 24, 50, 14,
     0},
};
// The dialog header, with the control array and its count last.
const rcdata::Dialog kDialog = {Number(kControlsDialog),
                                false,
                                WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
                                0,
                                0,
                                0,
                                180,
                                90,
                                0,
                                "Dataset properties",
                                "MS Sans Serif",
                                8,
                                0,
                                false,
                                0,
                                Number(0),
                                Number(0),
                                kControls,
                                sizeof kControls / sizeof kControls[0]};
// As qvrc compiles "20, 0x403, 5, 0, "List\000", ... 0".
const unsigned char kDlgInit[] = {20,  0,   3,   4,   5,   0,   0,   0,   'L', 'i', 's', 't', 0,   20,  0,   3,   4,
                                  19,  0,   0,   0,   'I', 'n', 'd', 'e', 'p', 'e', 'n', 'd', 'e', 'n', 't', ' ', 'g',
                                  'r', 'o', 'u', 'p', 's', 0,   20,  0,   3,   4,   18,  0,   0,   0,   'C', 'o', 'n',
                                  't', 'i', 'n', 'g', 'e', 'n', 'c', 'y', ' ', 't', 'a', 'b', 'l', 'e', 0,   0,   0};

// The test program's resources with this dialog and its DLGINIT added, for one test.
class ControlsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Finds the resources already registered for the framework's resource module, copies its
    // dialogs and binaries with the test's entries added, and registers the merged copy under the
    // same name.
    module_ = qvwin::ModuleResourceName(AfxGetResourceHandle());
    original_ = rcdata::FindModule(module_);
    ASSERT_NE(original_, nullptr);
    dialogs_.assign(original_->Dialogs().begin(), original_->Dialogs().end());
    dialogs_.push_back(kDialog);
    binaries_.assign(original_->Binaries().begin(), original_->Binaries().end());
    binaries_.push_back({Number(240), Number(kControlsDialog), kDlgInit, sizeof kDlgInit});
    // Every other resource kind is taken from the original; only the dialog and binary lists point
    // into this fixture's vectors, which must outlive the registration.
    merged_ = *original_;
    merged_.dialogs = dialogs_.data();
    merged_.dialogCount = dialogs_.size();
    merged_.binaries = binaries_.data();
    merged_.binaryCount = binaries_.size();
    rcdata::RegisterModule(module_, &merged_);
  }
  void TearDown() override {
    // Re-registering the original replaces merged_ before the vectors it points into are destroyed
    // with the fixture.
    rcdata::RegisterModule(module_, original_);
    FrameworkTest::TearDown();
  }

  std::string module_;
  const rcdata::ModuleResources* original_ = nullptr;
  std::vector<rcdata::Dialog> dialogs_;
  std::vector<rcdata::Binary> binaries_;
  rcdata::ModuleResources merged_{};
};

class HypothesisCombo : public CComboBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(static_cast<int>(mis->itemID));
    // A fixed height; each itemID is recorded so the test can see measuring happen during Create.
    mis->itemHeight = 16;
  }
  // Reached through the parent reflecting the draw message back to the combo.
  void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(static_cast<int>(dis->itemID)); }
  std::vector<int> measured;
  std::vector<int> drawn;
};

class LayoutDialog : public CDialog {
 public:
  LayoutDialog() : CDialog(kControlsDialog) {}
  BOOL OnInitDialog() override {
    BOOL result = CDialog::OnInitDialog();
    // Counted right after the base OnInitDialog, which has by then filled the combo from DLGINIT
    // and run data exchange.
    itemsAtInit = static_cast<int>(SendDlgItemMessageA(m_hWnd, kLayout, CB_GETCOUNT, 0, 0));
    RECT r{7, 60, 150, 120};
    hypothesis.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, r, this, kHypothesis);
    // Snapshot taken before any item is added, so it holds only the measuring done inside Create.
    measuredInCreate = hypothesis.measured;
    // Adds three items whose item data are 0, 1 and 2.
    for (LPARAM data : {0, 1, 2}) hypothesis.SendMessage(CB_ADDSTRING, 0, data);
    RECT e{7, 130, 100, 150};
    name.Create(WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, e, this, kName);
    // With a limit of 4, typing "Weight" keeps "Weig" and gives four change notifications.
    name.LimitText(4);
    return result;
  }
  // On init the member's 1 selects the second item; on OK the selection index is read back into
  // layout.
  void DoDataExchange(CDataExchange* dx) override { DDX_CBIndex(dx, kLayout, layout); }
  void OnLayoutChosen() { ++chosen; }
  void OnNameChanged() { ++nameChanges; }

  int layout = 1;
  int itemsAtInit = 0;
  int chosen = 0;
  int nameChanges = 0;
  std::vector<int> measuredInCreate;
  HypothesisCombo hypothesis;
  CEdit name;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LayoutDialog, CDialog)
ON_CBN_SELENDOK(kLayout, OnLayoutChosen)
ON_EN_CHANGE(kName, OnNameChanged)
END_MESSAGE_MAP()

TEST_F(ControlsTest, ComboItemsComeFromDlgInitAndTheChosenIndexReachesTheMember) {
  LayoutDialog dialog;
  std::string shown;
  qvwin::ScriptedUser user;
  // The first turn reads the shown text before choosing index 2, which sends one CBN_SELENDOK; OK
  // then stores 2.
  user.Then([&shown](qvwin::UserTurn& t) { shown = t.Text(kLayout); }).Choose(kLayout, 2).Click(IDOK);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.itemsAtInit, 3);
  EXPECT_EQ(shown, "Independent groups");  // DDX_CBIndex loaded 1
  EXPECT_EQ(dialog.layout, 2);
  EXPECT_EQ(dialog.chosen, 1);
  EXPECT_TRUE(qvfw::WndProcExceptions().empty());
}

TEST_F(ControlsTest, AnOwnerDrawnComboMeasuresWhileCreatedAndDrawsThroughReflection) {
  LayoutDialog dialog;
  std::string typed;
  qvwin::ScriptedUser user;
  // Types six characters into the limited edit, then focuses the owner-drawn combo and presses
  // Down; RunPending handles queued messages so the drawing happens before Cancel.
  user.Type(kName, "Weight")
      .Then([&typed](qvwin::UserTurn& t) {
        typed = t.Text(kName);
        t.SetFocus(kHypothesis);
        t.Press(VK_DOWN);
        qvwin::RunPending();
      })
      .Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Both measurements, item id -1 and item 0, came during Create, before any item was added.
  EXPECT_EQ(dialog.measuredInCreate, (std::vector<int>{-1, 0}));
  // The member is detached when its window is destroyed with the dialog.
  EXPECT_EQ(dialog.hypothesis.GetSafeHwnd(), nullptr);  // detached with its window
  ASSERT_FALSE(dialog.hypothesis.drawn.empty());
  EXPECT_EQ(dialog.hypothesis.drawn.front(), -1);  // nothing selected at first
  EXPECT_EQ(dialog.hypothesis.drawn.back(), 0);
  EXPECT_EQ(typed, "Weig");  // the limit of 4
  EXPECT_EQ(dialog.nameChanges, 4);
}

// Ids of the controls SpinDialog creates at run time.
constexpr int kFactors = 23, kSpin = 24, kHeader = 25;

class SpinDialog : public CDialog {
 public:
  SpinDialog() : CDialog(kControlsDialog) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    RECT field{7, 60, 47, 80};
    factors.Create(WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_RIGHT, field, this, kFactors);
    RECT r{0, 0, 12, 20};
    // UDS_SETBUDDYINT makes the spin write its position into the buddy edit; a range of 1 to 2
    // starting at 1 means one up-click reaches the top.
    spin.Create(WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, r, this, kSpin);
    spin.SetBuddy(&factors);
    spin.SetRange(1, 2);
    spin.SetPos(1);
    RECT h{7, 100, 170, 117};
    header.Create(WS_VISIBLE | HDS_HORZ, h, this, kHeader);
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = const_cast<LPSTR>("ID");
    item.cxy = 60;
    item.fmt = HDF_STRING;
    header.InsertItem(0, &item);
    return TRUE;
  }
  void OnDeltaPos(NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
    // Every requested delta is recorded, refused or not; a nonzero result refuses the change.
    deltas.push_back(nm->iDelta);
    *result = refuse ? 1 : 0;
  }
  void OnVScroll(UINT code, UINT pos, CWnd* bar) {
    // Only thumb-position codes are recorded; fromSpin is ANDed so a scroll from any other bar
    // would turn it false for good.
    if (code == SB_THUMBPOSITION) positions.push_back(static_cast<int>(pos));
    fromSpin = fromSpin && bar == &spin;
  }
  CEdit factors;
  CSpinButtonCtrl spin;
  CHeaderCtrl header;
  bool refuse = false;
  bool fromSpin = true;
  std::vector<int> deltas, positions;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SpinDialog, CDialog)
ON_NOTIFY(UDN_DELTAPOS, kSpin, OnDeltaPos)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST_F(ControlsTest, OnNotifyAnswersTheUpDownAndOnVScrollNamesIt) {
  SpinDialog dialog;
  int widthRead = 0;
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
    RECT r;
    GetClientRect(t.Item(kSpin), &r);
    // Clicking near the top is an up step: delta +1, position 2, one thumb-position scroll
    // carrying 2.
    t.ClickAt(kSpin, r.right / 2, 1);  // up: 1 to 2
    dialog.refuse = true;
    // The refused down step records delta -1 but leaves the position at 2 and adds no scroll
    // position.
    t.ClickAt(kSpin, r.right / 2, r.bottom - 2);  // down, refused
    EXPECT_EQ(dialog.spin.GetPos(), 2);
    int lower = 0, upper = 0;
    dialog.spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 2);
    HDITEM item{};
    item.mask = HDI_WIDTH;
    dialog.header.GetItem(0, &item);
    // Reads back the width of 60 set when the item was inserted.
    widthRead = item.cxy;
  });
  user.Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.deltas, (std::vector<int>{1, -1}));
  EXPECT_EQ(dialog.positions, (std::vector<int>{2}));
  EXPECT_TRUE(dialog.fromSpin);
  EXPECT_EQ(widthRead, 60);
}

// A drop-down's list: a child of the desktop owned by the control, never activated,
// gone with the control's window.
TEST_F(FrameworkTest, APopupListIsAChildOfTheDesktopOwnedByItsControl) {
  CWnd frame, control, list;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                             nullptr, nullptr));
  RECT r{10, 10, 110, 30};
  ASSERT_TRUE(control.Create(AfxRegisterWndClass(CS_PARENTDC), "", WS_VISIBLE | WS_TABSTOP, r, &frame, 20));
  // The list is created with the desktop as parent; ownership goes to the control separately
  // below.
  ASSERT_TRUE(list.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "__qx_DropdownList", 0x44800000,
                            0, 0, 0, 0, ::GetDesktopWindow(), nullptr));
  list.SetOwner(&control);
  EXPECT_EQ(list.GetOwner(), &control);
  EXPECT_EQ(::GetParent(list), ::GetDesktopWindow());
  control.SetFocus();
  ::SetWindowPos(list, HWND_TOPMOST, 10, 40, 100, 50, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  list.ShowWindow(SW_SHOW);
  EXPECT_TRUE(list.IsWindowVisible());
  EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
  EXPECT_EQ(::GetFocus(), control.m_hWnd);
  HWND listWindow = list.m_hWnd;
  frame.DestroyWindow();
  // Destroying the frame destroys the control, and the owned list goes with it.
  EXPECT_FALSE(::IsWindow(listWindow));
  // The wrapper's handle is cleared when its window is destroyed, though the test never destroyed
  // it directly.
  EXPECT_EQ(list.m_hWnd, nullptr);
}

}  // namespace
