// The header control: items with text and width, divider drags that the parent may
// refuse, a drag released outside the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_control_fixture.h"

namespace {

using controltest::ControlDialogTest;
using controltest::Note;
using controltest::TheRecorder;

// Control id the fixture gives the header; every send and note lookup uses it.
constexpr int kHeader = 4095;

// Appends the item at the current item count, so columns appear in call order.
void AddColumn(HWND header, const char* title, int width) {
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.pszText = const_cast<LPSTR>(title);
  item.cxy = width;
  item.fmt = HDF_STRING;
  SendMessageA(header, HDM_INSERTITEM, static_cast<WPARAM>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)),
               reinterpret_cast<LPARAM>(&item));
}

// Only HDI_WIDTH is requested, so the header never touches the item's text pointer.
int WidthOf(qvwin::UserTurn& t, int index) {
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  t.Send(kHeader, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return item.cxy;
}

// The dialog's init makes a 200-pixel header with columns 60 and 100 wide, so the dividers lie at
// x 60 and 160.
class HeaderTest : public ControlDialogTest {
 protected:
  void SetUp() override {
    ControlDialogTest::SetUp();
    TheRecorder().onInit = [](HWND dlg) {
      HWND header = CreateWindowExA(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | HDS_HORZ, 2, 2, 200, 17, dlg,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kHeader)), nullptr, nullptr);
      AddColumn(header, "ID", 60);
      AddColumn(header, "Name", 100);
    };
  }
  // The header's notification codes, in the order the recorder noted them.
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (const Note& n : NotesOf(kHeader)) codes.push_back(n.code);
    return codes;
  }
};

TEST_F(HeaderTest, ItemsKeepTheirTextAndWidthAndSetItemIsAnnounced) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Send(kHeader, HDM_GETITEMCOUNT, 0, 0), 2);
    char text[16] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    EXPECT_TRUE(t.Send(kHeader, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "Name");
    EXPECT_EQ(item.cxy, 100);
    EXPECT_TRUE(item.fmt & HDF_STRING);
    // Only items 0 and 1 exist, so reading item 2 fails.
    EXPECT_FALSE(t.Send(kHeader, HDM_GETITEM, 2, reinterpret_cast<LPARAM>(&item)));
    HDITEMA width{};
    width.mask = HDI_WIDTH;
    width.cxy = 140;
    EXPECT_TRUE(t.Send(kHeader, HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&width)));
    EXPECT_EQ(WidthOf(t, 1), 140);
  });
  user.Click(IDCANCEL);
  Run({}, user);
  // A width change by HDM_SETITEM still notifies ITEMCHANGING and then ITEMCHANGED.
  EXPECT_EQ(Codes(), (std::vector<int>{static_cast<int>(HDN_ITEMCHANGING), static_cast<int>(HDN_ITEMCHANGED)}));
}

TEST_F(HeaderTest, DraggingADividerResizesItsItemEvenWhenReleasedOutside) {
  std::vector<int> tracked;
  // Keeps the width carried by every track and end-track notice, across both drags.
  TheRecorder().onNotify = [&tracked](NMHDR* hdr) -> LRESULT {
    auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
    if (hdr->code == static_cast<UINT>(HDN_TRACK) || hdr->code == static_cast<UINT>(HDN_ENDTRACK))
      tracked.push_back(nm->pitem->cxy);
    return 0;
  };
  qvwin::ScriptedUser user;
  user.Drag(kHeader, 60, 8, 80, 8).Then([](qvwin::UserTurn& t) {
    // A divider drag sets the width to the release x minus the item's left edge: 80 - 0 = 80.
    EXPECT_EQ(WidthOf(t, 0), 80);
    // The second divider now lies at 180; released far below and right of the header.
    TheRecorder().notes.clear();
    // The second item now starts at 80, so the release at 250 gives 250 - 80 = 170, even though it
    // lies outside the header.
    EXPECT_TRUE(t.Drag(kHeader, 181, 8, 250, 90));
    EXPECT_EQ(WidthOf(t, 1), 170);
    // Capture is given up on release, even outside the header.
    EXPECT_EQ(GetCapture(), nullptr);
  });
  user.Click(IDCANCEL);
  Run({}, user);
  const int track = static_cast<int>(HDN_TRACK);
  // Notes were cleared before the second drag, so these codes belong to it alone: one begin, four
  // moves, the end, then the change pair.
  EXPECT_EQ(Codes(), (std::vector<int>{static_cast<int>(HDN_BEGINTRACK), track, track, track, track,
                                       static_cast<int>(HDN_ENDTRACK), static_cast<int>(HDN_ITEMCHANGING),
                                       static_cast<int>(HDN_ITEMCHANGED)}));
  ASSERT_GE(tracked.size(), 5u);
  // The last tracked width is the end-track's, which matches the width that was set.
  EXPECT_EQ(tracked.back(), 170);
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

// Only the refused drag on divider 1 reaches the parent. The press at 30 lies inside column 0 and
// away from any divider, so it sends nothing.
TEST_F(HeaderTest, ABeginTrackAnsweredTrueRefusesTheDrag) {
  TheRecorder().onNotify = [](NMHDR* hdr) -> LRESULT {
    auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
    return hdr->code == static_cast<UINT>(HDN_BEGINTRACK) && nm->iItem == 1;  // the last column fills the width
  };
  qvwin::ScriptedUser user;
  user.Drag(kHeader, 160, 8, 120, 8).Drag(kHeader, 30, 8, 40, 8).Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(WidthOf(t, 1), 100);
    EXPECT_EQ(WidthOf(t, 0), 60);  // a press away from a divider drags nothing
  });
  user.Click(IDCANCEL);
  Run({}, user);
  EXPECT_EQ(Codes(), (std::vector<int>{static_cast<int>(HDN_BEGINTRACK)}));
}

}  // namespace
