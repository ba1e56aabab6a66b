// The drop-down list: choosing by keys, mouse and the scripted user, exclusive slots,
// automatic selection of an only item, where the popup opens.
#include <functional>
#include <memory>

#include "ui/ui_dialog.h"
#include "ui/ui_dropdown.h"
#include "ui_fixture.h"
#include "ui_test_model.h"

namespace ui_test {
namespace {

constexpr uint32_t kStyle = ControlList::kTreeLines | ControlList::kParentsGreyed;

TestModel Variables() { return TestModel{{0, 0xFF, "Weights"}, {1, 1, "Before"}, {1, 1, "After"}, {0, 1, "Age"}}; }

class DropdownTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Each test gets a fresh host window whose WM_COMMAND messages the fixture records, so Count
    // sees the notifications of this test's controls.
    host_ = MakeHost();
  }
  std::unique_ptr<ControlDropdownList> Make(ControlListData* model, int top = 10, UINT id = 600,
                                            uint32_t style = kStyle) {
    auto d = std::make_unique<ControlDropdownList>();
    EXPECT_TRUE(d->Create(CRect(10, top, 210, top + 20), CWnd::FromHandle(host_), id, model, style, 1, true));
    // The limit is eight rows but the model has four, and the popup is sized to those four (see
    // the height check below).
    d->SetDropHeight(8);
    return d;
  }
  // Counts recorded commands whose whole wParam equals the code in the high word with a zero low
  // word and whose lParam is the sending control.
  static int Count(UINT code, HWND from) {
    int n = 0;
    for (const Command& c : Commands())
      n += c.wParam == MAKEWPARAM(0, code) && c.lParam == reinterpret_cast<LPARAM>(from);
    return n;
  }
  void Key(ControlDropdownList& d, UINT vk) { d.SendMessage(WM_KEYDOWN, vk, 1); }
  HWND host_ = nullptr;
};

TEST_F(DropdownTest, KeysOpenChooseAndClose) {
  TestModel model = Variables();
  auto d = Make(&model);
  // -1 means nothing is chosen; a new control starts with no choice.
  EXPECT_EQ(d->GetSelectedItem(), -1);
  EXPECT_EQ(d->SendMessage(WM_GETDLGCODE), 0x81);
  // The popup is a top-level window owned by the control, not a child of the host, so it can reach
  // past the host's edges.
  EXPECT_EQ(::GetParent(d->Popup().m_hWnd), ::GetDesktopWindow());
  EXPECT_EQ(::GetWindow(d->Popup().m_hWnd, GW_OWNER), d->m_hWnd);
  Key(*d, VK_DOWN);
  ASSERT_TRUE(d->IsDroppedDown());
  EXPECT_EQ(d->SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
  // While open the popup holds the mouse capture, which is why a press far outside it still
  // reaches it in the click test.
  EXPECT_EQ(::GetCapture(), d->Popup().m_hWnd);
  Key(*d, VK_DOWN);    // rows: Weights, Before, After, Age; the caret starts on none
  Key(*d, VK_RETURN);  // Weights, a group: not a choice
  EXPECT_TRUE(d->IsDroppedDown());
  // The caret moves to Before, item 1, and Enter chooses it and closes the popup; the shown text
  // joins the group and the item.
  Key(*d, VK_DOWN);
  Key(*d, VK_RETURN);
  EXPECT_FALSE(d->IsDroppedDown());
  EXPECT_EQ(d->GetSelectedItem(), 1);
  EXPECT_STREQ(d->SelectionText(), "Weights - Before");
  // One choice sends exactly one check-changed and one drop-closed notification.
  EXPECT_EQ(Count(kNotifyCheckChanged, d->m_hWnd), 1);
  EXPECT_EQ(Count(kNotifyDropClosed, d->m_hWnd), 1);

  // Enter on the item already chosen leaves the popup open; Esc closes without a choice.
  Key(*d, VK_F4);
  Key(*d, VK_RETURN);
  EXPECT_TRUE(d->IsDroppedDown());
  Key(*d, VK_ESCAPE);
  EXPECT_FALSE(d->IsDroppedDown());
  EXPECT_EQ(Count(kNotifyCheckChanged, d->m_hWnd), 1);
  // Closing with Esc still sends a drop-closed notification, so the count reaches 2, but no
  // check-changed is sent.
  EXPECT_EQ(Count(kNotifyDropClosed, d->m_hWnd), 2);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DropdownTest, ChoosingWhatAnotherSlotHoldsTakesItFromThere) {
  TestModel model = Variables();
  auto first = Make(&model, 10, 600);
  auto second = Make(&model, 40, 601);
  first->SetSelection(3);
  EXPECT_EQ(first->GetSelectedItem(), 3);
  // Clearing the records here leaves only the drawing done after the second slot takes the item.
  qvwin::ClearDrawRecords();
  second->SetSelection(3);
  EXPECT_EQ(second->GetSelectedItem(), 3);
  EXPECT_EQ(first->GetSelectedItem(), -1);
  // The first slot repainted, now without a text.
  bool repainted = false;
  for (const auto& r : Records("DrawText", first->m_hWnd)) repainted = repainted || r.text.empty();
  EXPECT_TRUE(repainted);
  // The item records which popup's view holds it, and that is now the second one.
  EXPECT_EQ(model.ItemAt(3).View(), second->Popup().ViewIndex());
}

TEST_F(DropdownTest, OnlyAvailableItemIsSelectedAtOnce) {
  TestModel model{{0, 1, "Weight"}, {0, 2, "Diet"}};
  auto single = Make(&model);
  auto other = Make(&model, 40, 601, kStyle | ControlList::kNoAutoSelect);
  // Selection happens on this call, after both controls exist, not when they are created.
  model.AutoSelectViews();
  EXPECT_EQ(single->GetSelectedItem(), 0);
  // With the same model, the control created with kNoAutoSelect keeps no choice.
  EXPECT_EQ(other->GetSelectedItem(), -1);  // style bit 9
  TestModel two{{0, 1, "Weight"}, {0, 1, "Height"}};
  auto choice = Make(&two, 70, 602);
  two.AutoSelectViews();
  // The 'two' model leaves two items to choose from, so nothing is chosen for the user.
  EXPECT_EQ(choice->GetSelectedItem(), -1);
}

TEST_F(DropdownTest, PopupOpensAboveNearTheScreensBottom) {
  TestModel model = Variables();
  RECT host;
  ::GetWindowRect(host_, &host);
  // The second top is computed from the host's window top so that the control lands near screen
  // row 700, where the popup is expected above it.
  for (auto [top, above] : {std::pair{10, false}, std::pair{700 - (static_cast<int>(host.top) + 30), true}}) {
    SCOPED_TRACE(top);
    // Adding top to the id gives each pass its own control id.
    auto d = Make(&model, top, 610 + top);
    d->ShowDropDown(true);
    RECT control, popup;
    ::GetWindowRect(d->m_hWnd, &control);
    ::GetWindowRect(d->Popup().m_hWnd, &popup);
    // Four rows of 16 pixels plus 2 give 66, so the drop height of 8 is capped by the item count.
    EXPECT_EQ(popup.bottom - popup.top, 4 * 16 + 2);
    EXPECT_EQ(popup.left, control.left);
    EXPECT_EQ(above ? popup.bottom : popup.top, above ? control.top : control.bottom);
    d->ShowDropDown(false);
  }
}

TEST_F(DropdownTest, ClickReleasedOnARowChooses) {
  TestModel model = Variables();
  auto d = Make(&model);
  d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
  ASSERT_TRUE(d->IsDroppedDown());
  ControlDropdownList_List& popup = d->Popup();
  // y = 16 * 3 + 8 = 56 falls in the middle of the fourth row, Age (item 3).
  popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 16 * 3 + 8));
  // The choice is made when the button is released over the row.
  popup.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 16 * 3 + 8));
  EXPECT_EQ(d->GetSelectedItem(), 3);
  EXPECT_FALSE(d->IsDroppedDown());
  EXPECT_EQ(Count(kNotifyCheckChanged, d->m_hWnd), 1);
  // A press outside the popup closes it without a choice.
  d->ShowDropDown(true);
  popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-300, -300));
  EXPECT_FALSE(d->IsDroppedDown());
  EXPECT_EQ(Count(kNotifyCheckChanged, d->m_hWnd), 1);
}

TEST_F(DropdownTest, SharedDrawingObjectsGoAtShutDown) {
  // Freeing first keeps objects left by earlier tests out of the baseline.
  FreeSharedUiObjects();
  CDC::GetHalftoneBrush();  // the framework's own, made once for the program
  const int before = qvwin::LiveGdiObjects();
  {
    TestModel model = Variables();
    auto d = Make(&model);
    d->ShowDropDown(true);
    // Painting both windows and fetching the dialog font create the shared objects that outlive
    // the control.
    d->Popup().RedrawWindow();
    d->RedrawWindow();
    GetExcelDialogFont(CWnd::FromHandle(host_));
    d->DestroyWindow();
  }
  EXPECT_GT(qvwin::LiveGdiObjects(), before);  // strips, arrow and font stay for the next
  FreeSharedUiObjects();
  // Back at the baseline, the objects left behind were only the shared ones.
  EXPECT_EQ(qvwin::LiveGdiObjects(), before);
}

TEST_F(DropdownTest, ScriptedUserChoosesARowInADialog) {
  UseTestResources(true);
  class Host : public Dialog {
   public:
    Host(ControlListData& m) : Dialog(100), model(m) {}
    BOOL OnInitDialog() override {
      Dialog::OnInitDialog();
      dropdown.Create(CRect(10, 60, 150, 80), this, 700, &model, kStyle, 1, true);
      dropdown.SetDropHeight(8);
      return TRUE;
    }
    ControlListData& model;
    ControlDropdownList dropdown;
    // -2 differs from -1 (nothing chosen), so the check shows that OnOK ran.
    int32_t chosen = -2;
    void OnOK() override {
      chosen = dropdown.GetSelectedItem();
      Dialog::OnOK();
    }
  };
  TestModel model = Variables();
  qvwin::ScriptedUser user;
  // The script chooses item 2 in control 700, then presses OK.
  user.Choose(700, 2).Click(IDOK);
  qvwin::SetUserScript(user.Script());
  Host dialog(model);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.chosen, 2);
}

}  // namespace
}  // namespace ui_test
