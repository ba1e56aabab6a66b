// The list item model: tree navigation, check marks across views, view slots.
#include <vector>

#include "ui_fixture.h"
#include "ui_test_model.h"

namespace ui_test {
namespace {

// A view that records what the model asks of it.
class FakeView : public ControlListView {
 public:
  // Each override only records the call, so the tests can see which views the model reached and
  // how often.
  void LoseCheck(int32_t item) override { lost.push_back(item); }
  void RefreshChecks() override { ++refreshed; }
  void AutoSelect() override { ++autoSelected; }
  std::vector<int32_t> lost;
  int refreshed = 0, autoSelected = 0;
};

TestModel Tree() {
  // Levels 0, 1, 1, 2, 0, 1: A has children A1 and A2, A2 has A2a, and B has B1.
  return TestModel{{0, 1, "A"}, {1, 1, "A1"}, {1, 1, "A2"}, {2, 1, "A2a"}, {0, 1, "B"}, {1, 1, "B1"}};
}

TEST(ListDataTest, TreeNavigationFollowsLevelsAndOrder) {
  TestModel model = Tree();
  struct Case {
    // Expected relations, with −1 for none. A2's next sibling is −1 because the next item after
    // its subtree, B, is at a lower level.
    int32_t item, parent, firstChild, nextSibling;
  } const cases[] = {
      {0, -1, 1, 4}, {1, 0, -1, 2}, {2, 0, 3, -1}, {3, 2, -1, -1}, {4, -1, 5, -1}, {5, 4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(model.GetParent(c.item), c.parent);
    EXPECT_EQ(model.GetFirstChild(c.item), c.firstChild);
    EXPECT_EQ(model.GetNextSibling(c.item), c.nextSibling);
  }
}

TEST(ListDataTest, ResetKeepsTheViewIndexAndTheTopBits) {
  TestModel model{{0, 1, "x"}};
  ControlListData::Item& it = model.ItemAt(0);
  // Every bit is set so the test shows which ones Reset clears and which it keeps.
  it.flags = 0xFFFFFFFFu;
  it.Reset();
  EXPECT_EQ(it.Level(), 0);
  EXPECT_EQ(it.Image(), ControlListData::Item::kNoImage);
  EXPECT_EQ(it.TypeMask(), 1u);
  EXPECT_FALSE(it.IsChecked());
  EXPECT_FALSE(it.IsGreyed());
  EXPECT_FALSE(it.IsHeading());
  // The view index reads 15 and the top four bits stay set. The type mask comes back as 1, and bit
  // 0x8000 is cleared.
  EXPECT_EQ(it.View(), 15);
  EXPECT_EQ(it.flags & 0xF0000000u, 0xF0000000u);
  EXPECT_EQ(it.flags & 0x8000u, 0u);
}

TEST(ListDataTest, ExclusiveCheckMovesTheItemBetweenViews) {
  TestModel model{{0, 1, "x"}, {0, 1, "greyed"}, {0, 1, "heading"}};
  FakeView first, second;
  ASSERT_EQ(model.AttachView(&first), 0);
  ASSERT_EQ(model.AttachView(&second), 1);
  // SetCheck returns true only when it changes something, so repeating the same call returns
  // false.
  EXPECT_TRUE(model.SetCheck(0, 0, true, true));
  EXPECT_FALSE(model.SetCheck(0, 0, true, true));  // already so
  // Checking in view 1 takes the mark from view 0, which is told through LoseCheck.
  EXPECT_TRUE(model.SetCheck(0, 1, true, true));
  EXPECT_EQ(first.lost, std::vector<int32_t>{0});
  EXPECT_TRUE(model.ItemAt(0).IsChecked());
  EXPECT_EQ(model.ItemAt(0).View(), 1);

  model.ItemAt(1).SetGreyed(true);
  model.ItemAt(2).SetHeading(true);
  const uint32_t greyed = model.ItemAt(1).flags, heading = model.ItemAt(2).flags;
  // Greyed and heading items refuse the check, and their flags stay bit for bit the same.
  EXPECT_FALSE(model.SetCheck(1, 0, true, true));
  EXPECT_FALSE(model.SetCheck(2, 0, true, true));
  EXPECT_EQ(model.ItemAt(1).flags, greyed);
  EXPECT_EQ(model.ItemAt(2).flags, heading);
}

TEST(ListDataTest, DetachedSlotIsReusedAndOthersKeepTheirIndexes) {
  TestModel model{{0, 1, "x"}};
  // Seventeen views: enough to fill all sixteen slots and try one more.
  FakeView views[17];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(model.AttachView(&views[i]), i);
  // Item 0 is owned by slot 2 before slot 1 is freed, so the test can see that the owner index
  // still points at the same view.
  model.SetCheck(0, 2, true, true);
  model.DetachView(&views[1]);
  EXPECT_EQ(model.ViewAt(2), &views[2]);  // not shifted into slot 1
  EXPECT_EQ(model.ViewAt(model.ItemAt(0).View()), &views[2]);
  // The lowest free slot, 1, is reused; views 4 to 16 then take slots 3 to 15.
  EXPECT_EQ(model.AttachView(&views[3]), 1);
  for (int i = 4; i < 17; ++i) EXPECT_EQ(model.AttachView(&views[i]), i - 1);
  EXPECT_EQ(model.ViewCount(), 16);
  FakeView extra;
  EXPECT_EQ(model.AttachView(&extra), -1);  // the index has four bits
  model.RedrawViews();
  model.AutoSelectViews();
  // The detached view gets no refresh. The view in the last slot, 15, is still reached by
  // AutoSelectViews.
  EXPECT_EQ(views[2].refreshed, 1);
  EXPECT_EQ(views[1].refreshed, 0);
  EXPECT_EQ(views[16].autoSelected, 1);
}

}  // namespace
}  // namespace ui_test
