// The list control over a test model: rows, check states across views, keyboard, mouse,
// drag, painting.
#include <memory>

#include "ui/ui_list.h"
#include "ui_fixture.h"
#include "ui_test_model.h"

namespace ui_test {
namespace {

// Short alias; nearly every list below uses check boxes.
constexpr uint32_t kChecks = ControlList::kCheckBoxes;

class ListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host_ = MakeHost();
  }
  // A list at (10, 10), 200 wide, `height` high.
  std::unique_ptr<ControlList> MakeList(ControlListData* model, uint32_t style, uint32_t typeMask = 0xFF,
                                        bool expand = true, int height = 100, UINT id = 500) {
    // A typeMask of 0xFF admits every type, and expand set to true opens every parent. Each list
    // on the same host needs its own id.
    auto list = std::make_unique<ControlList>();
    EXPECT_TRUE(
        list->Create(CRect(10, 10, 210, 10 + height), CWnd::FromHandle(host_), id, model, style, typeMask, expand));
    return list;
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  static int Notifications() {
    int n = 0;
    // Counts host commands whose wParam equals this value. The tests expect one per check change
    // made by the user, by key or mouse, and none for CheckItem calls.
    for (const Command& c : Commands()) n += c.wParam == 0x00090000 ? 1 : 0;
    return n;
  }
  HWND host_ = nullptr;
};

// Items 1 and 2 are children of 0, item 4 is the only child of 3, and items 0, 3 and 5 are at the
// top level.
TestModel Groups() {
  // A group of type-1 variables, a group (types 1 and 2) holding only a type-2 one, and a
  // type-1 variable at the top.
  return TestModel{{0, 1, "Weights"}, {1, 1, "Before"}, {1, 1, "After"},
                   {0, 3, "Factors"}, {1, 2, "Diet"},   {0, 1, "Age"}};
}

TEST_F(ListTest, RowsFollowTheTypeMaskAndTheTree) {
  TestModel model = Groups();
  // The expected row items, visible count and caret row for each combination of style, type mask
  // and expansion.
  struct Case {
    const char* what;
    uint32_t style, typeMask;
    bool expand;
    std::vector<int32_t> items;
    int32_t visible, caret;
  } const cases[] = {
      {"all, expanded", 0, 0xFF, true, {0, 1, 2, 3, 4, 5}, 6, 0},
      {"type 1: the empty group goes", 0, 1, true, {0, 1, 2, 5}, 4, 0},
      {"type 1, collapsed", 0, 1, false, {0, 1, 2, 5}, 2, 0},
      {"type 4: nothing, no caret", 0, 4, true, {}, 0, -1},
      {"type 1, empty parents kept", ControlList::kKeepEmptyParents, 1, true, {0, 1, 2, 3, 5}, 5, 0},
  };
  // Under type 1 and collapsed, RowCount still gives four rows while VisibleCount gives two
  // (Weights, Age): hidden rows stay in the row list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = MakeList(&model, c.style, c.typeMask, c.expand);
    std::vector<int32_t> items;
    // RowAt(r).item maps a row back to its index in the model.
    for (int32_t r = 0; r < list->RowCount(); ++r) items.push_back(list->RowAt(r).item);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(list->VisibleCount(), c.visible);
    EXPECT_EQ(list->Caret(), c.caret);
    // Destroying the list frees its view slot in the model, as the rebuilt-view test shows, so the
    // cases do not use up the slots.
    list->DestroyWindow();
  }
}

TEST_F(ListTest, HeightIsCutToWholeRowsPlusTheBorder) {
  TestModel model = Groups();
  // Rows are 16 high and the border takes 4. So 100 = 6 × 16 + 4 is kept, 99 drops to 5 × 16 + 4 =
  // 84, and 120 drops to 7 × 16 + 4 = 116.
  for (auto [given, kept] : {std::pair{100, 100}, std::pair{99, 84}, std::pair{120, 116}}) {
    SCOPED_TRACE(given);
    auto list = MakeList(&model, 0, 0xFF, true, given);
    RECT r;
    ::GetWindowRect(list->m_hWnd, &r);
    EXPECT_EQ(r.bottom - r.top, kept);
    list->DestroyWindow();
  }
}

TEST_F(ListTest, ParentShowsTheCombinedStateOfItsChildren) {
  TestModel model = Groups();
  auto list = MakeList(&model, kChecks | ControlList::kCheckDescendants, 1);
  list->CheckItem(1, true);
  // One of the two type-1 children is checked, so the parent shows partly checked; with both
  // checked it shows checked.
  EXPECT_EQ(list->RowState(0), ControlList::kPartlyChecked);
  list->CheckItem(2, true);
  EXPECT_EQ(list->RowState(0), ControlList::kCheckedState);
  // Space on the fully checked parent unchecks both children.
  list->SetCaretItem(0);
  // One keystroke changes two items but gives a single notification.
  list->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(list->RowState(0), ControlList::kUnchecked);
  EXPECT_EQ(list->CheckedItems().GetSize(), 0);
  EXPECT_EQ(Notifications(), 1);

  // With kParentsGreyed the parent row is greyed and cannot be ticked. Space on it leaves the
  // children unchanged in the model.
  auto greyedParents = MakeList(&model, kChecks | ControlList::kParentsGreyed, 1, true, 100, 501);
  EXPECT_EQ(greyedParents->RowState(0), ControlList::kGreyedState);
  greyedParents->SetCaretItem(0);
  greyedParents->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_FALSE(model.ItemAt(1).IsChecked());
  EXPECT_EQ(greyedParents->RowState(0), ControlList::kGreyedState);
}

TEST_F(ListTest, TickingInOneSlotGreysTheItemInTheOthers) {
  TestModel model = Groups();
  auto first = MakeList(&model, kChecks, 1);
  auto second = MakeList(&model, kChecks, 1, true, 100, 501);
  // Item 5 (Age) is ticked in the first list by key. The second list then shows it greyed, with
  // kRowCheckable cleared, so it cannot be ticked there directly.
  first->SetCaretItem(5);
  first->SendMessage(WM_CHAR, ' ', 1);
  const int32_t ageRow = second->RowOfItem(5);
  EXPECT_EQ(first->RowState(first->RowOfItem(5)), ControlList::kCheckedState);
  EXPECT_EQ(second->RowState(ageRow), ControlList::kGreyedState);
  EXPECT_EQ((second->RowAt(ageRow).flags & ControlList::kRowCheckable), 0u);
  // Ticking it in the second takes it from the first.
  second->SetCaretItem(5);
  // Ticking item 5 through the keyboard in the second list still takes it over, unlike the greyed
  // parent case above.
  second->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(first->CheckedItems().GetSize(), 0);
  EXPECT_EQ(first->RowState(first->RowOfItem(5)), ControlList::kGreyedState);
  // The model records which view owns the check, by the view's slot index.
  EXPECT_EQ(model.ItemAt(5).View(), second->ViewIndex());
}

TEST_F(ListTest, RebuiltViewTakesTheFreedSlotAndOthersKeepTheirMarks) {
  TestModel model = Groups();
  auto a = MakeList(&model, kChecks, 1);
  auto b = MakeList(&model, kChecks, 1, true, 100, 501);
  auto c = MakeList(&model, kChecks, 1, true, 100, 502);
  // Views take slots 0, 1 and 2 in creation order.
  ASSERT_EQ(c->ViewIndex(), 2);
  c->CheckItem(5, true);
  // Freeing slot 1 lets d take it. c keeps slot 2 and its mark, and item 5, owned by c, shows
  // greyed in both other lists.
  b->DestroyWindow();
  auto d = MakeList(&model, kChecks, 1, true, 100, 503);
  EXPECT_EQ(d->ViewIndex(), 1);
  EXPECT_EQ(c->ViewIndex(), 2);
  EXPECT_EQ(c->RowState(c->RowOfItem(5)), ControlList::kCheckedState);
  EXPECT_EQ(d->RowState(d->RowOfItem(5)), ControlList::kGreyedState);
  EXPECT_EQ(a->RowState(a->RowOfItem(5)), ControlList::kGreyedState);
}

TEST_F(ListTest, KeyboardMovesTheCaretAndFoldsTheTree) {
  TestModel model = Groups();
  // The caret starts on row 0, so two downs reach item 2.
  auto list = MakeList(&model, ControlList::kExpandButtons, 1);  // rows: Weights, Before, After, Age
  auto key = [&](UINT vk) { list->SendMessage(WM_KEYDOWN, vk, 1); };
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(list->GetCaretItem(), 2);
  key(VK_RIGHT);  // a leaf: nothing
  EXPECT_EQ(list->GetCaretItem(), 2);
  key(VK_LEFT);  // to the parent
  EXPECT_EQ(list->GetCaretItem(), 0);
  list->SetCaretItem(1);
  list->ExpandRow(0, false);  // collapsing puts a caret inside on the row
  EXPECT_EQ(list->GetCaretItem(), 0);
  // Two visible rows are left: Weights and Age.
  EXPECT_EQ(list->VisibleCount(), 2);
  key(VK_END);
  // End goes to the last visible row.
  EXPECT_EQ(list->GetCaretItem(), 5);
  key(VK_LEFT);  // a top-level collapsed row: nothing
  EXPECT_EQ(list->GetCaretItem(), 5);
  key(VK_HOME);
  // Right on a collapsed parent expands it but leaves the caret on it.
  key(VK_RIGHT);  // expands
  EXPECT_EQ(list->VisibleCount(), 4);
  EXPECT_EQ(list->GetCaretItem(), 0);
  key(VK_RIGHT);  // then to the first child
  EXPECT_EQ(list->GetCaretItem(), 1);
  // Setting the caret on a hidden item expands its parent.
  list->ExpandRow(0, false);
  // Item 2 is hidden under the collapsed item 0. Setting the caret there expands it again, and the
  // caret lands on row 2.
  list->SetCaretItem(2);
  EXPECT_EQ(list->VisibleCount(), 4);
  EXPECT_EQ(list->Caret(), 2);
  EXPECT_EQ(list->SendMessage(WM_GETDLGCODE), 0x81);
}

TEST_F(ListTest, ClickReleasedOnARowTicksItAndDragBelowScrolls) {
  // Nine top-level type-1 items, more than one page.
  TestModel model{{0, 1, "v1"}, {0, 1, "v2"}, {0, 1, "v3"}, {0, 1, "v4"}, {0, 1, "v5"},
                  {0, 1, "v6"}, {0, 1, "v7"}, {0, 1, "v8"}, {0, 1, "v9"}};
  // 68 = 4 × 16 + 4, so exactly four rows fit inside the border.
  auto list = MakeList(&model, kChecks, 1, true, 68);  // 4 rows
  ASSERT_EQ(list->RowsPerPage(), 4);
  // A click on the text of row 1: caret there on the press, ticked on the release.
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(60, 20));
  EXPECT_EQ(list->Caret(), 1);
  // The press captures the mouse, so the release and the drag outside the list still reach it.
  EXPECT_EQ(::GetCapture(), list->m_hWnd);
  list->SendMessage(WM_LBUTTONUP, 0, At(60, 20));
  EXPECT_TRUE(model.ItemAt(1).IsChecked());
  EXPECT_EQ(Notifications(), 1);
  EXPECT_EQ(::GetCapture(), nullptr);

  // Held below the list, it scrolls one row per 50 ms.
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(60, 4));
  POINT below{60, 100};
  ::ClientToScreen(list->m_hWnd, &below);
  ::SetCursorPos(below.x, below.y);
  qvwin::RunFor(49);
  EXPECT_EQ(list->TopIndex(), 0);
  // The first scroll comes at 50 ms, not before. After 100 ms more, two more steps put the top at
  // 3.
  qvwin::RunFor(1);
  EXPECT_EQ(list->TopIndex(), 1);
  qvwin::RunFor(100);
  EXPECT_EQ(list->TopIndex(), 3);
  // The top is 3 and four rows show, so the caret follows to the last visible row: 3 + 4 − 1 = 6.
  EXPECT_EQ(list->Caret(), 6);                      // the last visible row
  list->SendMessage(WM_LBUTTONUP, 0, At(60, 100));  // released outside: nothing ticked
  EXPECT_EQ(Notifications(), 1);
  EXPECT_FALSE(model.ItemAt(6).IsChecked());
  // After the release the timer no longer scrolls.
  qvwin::RunFor(200);
  EXPECT_EQ(list->TopIndex(), 3);  // the timer stopped
}

TEST_F(ListTest, ScrollingStaysWithinTheRows) {
  TestModel model{{0, 1, "v1"}, {0, 1, "v2"}, {0, 1, "v3"}, {0, 1, "v4"}, {0, 1, "v5"},
                  {0, 1, "v6"}, {0, 1, "v7"}, {0, 1, "v8"}, {0, 1, "v9"}};
  // The top ranges from 0 to 9 − 4 = 5.
  auto list = MakeList(&model, kChecks, 1, true, 68);  // 4 rows of 9: the top goes from 0 to 5
  struct Case {
    WPARAM code;
    int32_t top;
  } const cases[] = {
      {SB_LINEDOWN, 1},
      {SB_PAGEDOWN, 5},
      {SB_LINEDOWN, 5},
      {SB_LINEUP, 4},
      {SB_TOP, 0},
      {SB_BOTTOM, 5},
      {MAKEWPARAM(SB_THUMBTRACK, 2), 2},
      {SB_PAGEUP, 0},
      {SB_ENDSCROLL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    list->SendMessage(WM_VSCROLL, c.code, 0);
    EXPECT_EQ(list->TopIndex(), c.top);
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  list->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  ASSERT_TRUE(::GetScrollInfo(list->m_hWnd, SB_VERT, &info));
  // nMax is the last row index (9 − 1), nPage is the rows per page, and nPos is the top.
  EXPECT_EQ(info.nMax, 8);
  EXPECT_EQ(info.nPage, 4u);
  EXPECT_EQ(info.nPos, 5);
  // The caret brought into view scrolls the list back.
  list->SetCaretItem(1);
  EXPECT_EQ(list->TopIndex(), 1);
}

TEST_F(ListTest, CheckBoxClickTogglesAndExpandButtonFolds) {
  TestModel model = Groups();
  // kIndentTopLevel indents level 0 one step of 19, so level 1 starts at 38. y 24 is the middle of
  // row 1, and x 40 lands in the box rather than on the text.
  auto list = MakeList(&model, kChecks | ControlList::kExpandButtons | ControlList::kIndentTopLevel, 1);
  // Row 1 (Before, level 1): text start (1 + 1) x 19 = 38, box 13 wide, rows 16 high.
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 16 + 8));
  EXPECT_TRUE(model.ItemAt(1).IsChecked());
  EXPECT_EQ(Notifications(), 1);
  // Row 0's expand button is centred 19 + 9 / 2 left of its text start 19.
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(19 - 14, 8));
  EXPECT_EQ(list->VisibleCount(), 2);
  // A double-click on the text of the collapsed row expands it again.
  list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(80, 8));
  EXPECT_EQ(list->VisibleCount(), 4);
}

TEST_F(ListTest, PaintingShowsCheckCellsFocusGreyedTextAndHeadings) {
  // Four top-level rows: a bold heading, a ticked row, a greyed row, and the caret row.
  TestModel model{{0, 1, "Heading"}, {0, 1, "Ticked"}, {0, 1, "Greyed"}, {0, 1, "Plain"}};
  model.ItemAt(0).SetHeading(true);
  model.ItemAt(2).SetGreyed(true);
  auto list = MakeList(&model, kChecks, 1);
  CFont font;
  font.CreatePointFont(80, "MS Sans Serif");
  // FALSE asks for no repaint here; the explicit RedrawWindow below paints with the new font.
  list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), FALSE);
  list->CheckItem(1, true);
  list->SetCaretItem(3);
  list->SetFocus();
  qvwin::ClearDrawRecords();
  list->RedrawWindow();

  std::vector<std::pair<std::string, qvwin::DrawRecord>> texts;
  // Records filters the draw records by operation and window, in drawing order.
  for (const auto& r : Records("DrawText", list->m_hWnd)) texts.emplace_back(r.text, r);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].second.fontWeight, FW_BOLD);
  EXPECT_EQ(texts[1].second.fontWeight, FW_NORMAL);
  EXPECT_EQ(texts[2].second.textColor, ::GetSysColor(COLOR_GRAYTEXT));
  // The caret row in a focused list draws in highlight text colour; the ticked row keeps the
  // normal window text colour.
  EXPECT_EQ(texts[3].second.textColor, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(texts[1].second.textColor, ::GetSysColor(COLOR_WINDOWTEXT));

  // Check-box cells: none for the heading, checked, greyed, unchecked.
  std::vector<int32_t> cells;
  // Dividing by the box width 13 turns the argument into a cell index. The heading draws no box,
  // so three blits give checked 1, greyed 3 and unchecked 0.
  for (const auto& b : Records("BitBlt", list->m_hWnd)) cells.push_back(b.args[4] / 13);
  EXPECT_EQ(cells, (std::vector<int32_t>{1, 3, 0}));

  const auto focus = Records("DrawFocusRect", list->m_hWnd);
  ASSERT_EQ(focus.size(), 1u);
  // Row 3 spans 3 × 16 = 48 to 48 + 16 = 64.
  EXPECT_EQ(focus[0].args[1], 48);  // row 3
  EXPECT_EQ(focus[0].args[3], 64);
  EXPECT_EQ(texts[1].second.fontFace, "MS Sans Serif");
  // The font was declared after the list, so it would be destroyed first at scope end. The window
  // is destroyed here while its font still exists.
  list->DestroyWindow();
}

}  // namespace
}  // namespace ui_test
