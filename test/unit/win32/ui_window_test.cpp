// Windows, messages, timers and time of the headless Windows stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "win_testing_ui.h"
#include "windows.h"

namespace {

// One message as a window procedure received it.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// Delivery log filled by RecordingProc and RealizingProc; cleared in SetUp and by tests before the
// part they check.
std::vector<Seen> theSeen;

// Logs every message. WM_USER + 1 answers wp x 2 so sends and subclass chains can be checked by
// value; everything else goes to the default procedure.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  theSeen.push_back(Seen{hwnd, msg, wp, lp});
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp * 2);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Picks, in delivery order, those messages to hwnd that appear in only; repeats are kept, so sizes
// count deliveries.
std::vector<UINT> MessagesTo(HWND hwnd, std::initializer_list<UINT> only) {
  std::vector<UINT> out;
  for (const Seen& s : theSeen)
    if (s.hwnd == hwnd)
      for (UINT m : only)
        if (s.msg == m) out.push_back(m);
  return out;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvwin::ResetUi();
    theSeen.clear();
    // Registers the recording class afresh each test; TearDown unregisters it with the rest.
    Register("QvRecording", RecordingProc);
  }
  void TearDown() override {
    qvwin::ResetUi();
    for (const char* name : registered_) UnregisterClassA(name, nullptr);
  }
  // A class of this test, unregistered when the test ends.
  void Register(const char* name, WNDPROC proc, int wndExtra = 0, int clsExtra = 0) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.cbWndExtra = wndExtra;
    wc.cbClsExtra = clsExtra;
    UnregisterClassA(name, nullptr);
    ASSERT_NE(RegisterClassA(&wc), 0) << name;
    registered_.push_back(name);
  }
  // A top-level recording window at 10,20, 300 x 200. The default style lacks WS_VISIBLE, so it
  // starts hidden.
  HWND Top(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr) {
    return CreateWindowExA(0, "QvRecording", title, style, 10, 20, 300, 200, owner, nullptr, nullptr, nullptr);
  }
  std::vector<const char*> registered_;
  // A visible recording child at 5,6, 50 x 20, whose control id is passed in the menu argument.
  HWND Child(HWND parent, int id) {
    return CreateWindowExA(0, "QvRecording", "", WS_CHILD | WS_VISIBLE, 5, 6, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
};

TEST_F(UiTest, CreationSendsItsMessagesInOrderAndKeepsTheWindowsValues) {
  HWND top = Top("Main");
  ASSERT_NE(top, nullptr);
  std::vector<UINT> order = MessagesTo(top, {WM_NCCREATE, WM_CREATE});
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  HWND child = Child(top, 42);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_TRUE(IsChild(top, child));
  EXPECT_EQ(GetWindowLongA(top, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  char text[32];
  // Answers the characters copied, without the terminator.
  EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 4);
  EXPECT_STREQ(text, "Main");
  EXPECT_TRUE(SetWindowTextA(top, "Renamed"));
  EXPECT_EQ(GetWindowTextLengthA(top), 7);
  // A short buffer gets a terminated prefix.
  EXPECT_EQ(GetWindowTextA(top, text, 4), 3);
  EXPECT_STREQ(text, "Ren");
  RECT r;
  ASSERT_TRUE(GetWindowRect(top, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  ASSERT_TRUE(GetWindowRect(child, &r));
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  // A child's window rect is its position added to the parent's client origin in screen terms.
  EXPECT_EQ(r.left, origin.x + 5);
  EXPECT_EQ(r.top, origin.y + 6);
  // An owned top-level window names its owner, not a parent.
  HWND owned = Top("Owned", WS_POPUP, top);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  // An owned popup names its owner through GW_OWNER, while its parent for GA_PARENT is the
  // desktop.
  EXPECT_EQ(GetAncestor(owned, GA_PARENT), GetDesktopWindow());
}

TEST_F(UiTest, DestroyWindowDestroysChildrenAndOwnedWindowsAndEndsWithNcDestroy) {
  HWND top = Top("Main");
  HWND child = Child(top, 1);
  HWND owned = Top("Owned", WS_POPUP, top);
  // Cleared so the log holds only what destruction sends.
  theSeen.clear();
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(owned));
  std::vector<UINT> topOrder = MessagesTo(top, {WM_DESTROY, WM_NCDESTROY});
  EXPECT_EQ(topOrder, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  // The parent hears WM_DESTROY before its child, WM_NCDESTROY after it.
  size_t parentDestroy = 0, childDestroy = 0, childNc = 0, parentNc = 0;
  for (size_t i = 0; i < theSeen.size(); ++i) {
    if (theSeen[i].hwnd == top && theSeen[i].msg == WM_DESTROY) parentDestroy = i;
    if (theSeen[i].hwnd == child && theSeen[i].msg == WM_DESTROY) childDestroy = i;
    if (theSeen[i].hwnd == child && theSeen[i].msg == WM_NCDESTROY) childNc = i;
    if (theSeen[i].hwnd == top && theSeen[i].msg == WM_NCDESTROY) parentNc = i;
  }
  // Destruction runs top-down for WM_DESTROY and bottom-up for WM_NCDESTROY.
  EXPECT_LT(parentDestroy, childDestroy);
  EXPECT_LT(childNc, parentNc);
  // The very last message of the whole destruction is the top window's WM_NCDESTROY.
  EXPECT_EQ(theSeen.back().msg, static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(theSeen.back().hwnd, top);
}

TEST_F(UiTest, BadHandlesFailAsWindowsDoes) {
  HWND gone = Top("Gone");
  DestroyWindow(gone);
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x12345678));
  // Both a destroyed handle and one never issued must behave the same.
  for (HWND h : {gone, bogus}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
    // Cleared so the error checked below is known to come from DestroyWindow.
    SetLastError(0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 3, 0), 0);
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), 0);
    EXPECT_FALSE(SetWindowTextA(h, "x"));
    char buf[8] = "keep";
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 0);
    RECT r;
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    // Each call the add-in makes answers failure and names the bad handle as the reason.
    POINT pt{1, 2};
    PAINTSTRUCT ps;
    char name[16];
    struct Call {
      const char* what;
      std::function<bool()> fails;
    } calls[] = {
        {"SendMessage", [&] { return SendMessageA(h, WM_USER + 1, 3, 0) == 0; }},
        {"PostMessage", [&] { return !PostMessageA(h, WM_USER, 0, 0); }},
        {"GetWindowLong", [&] { return GetWindowLongA(h, GWL_STYLE) == 0; }},
        {"SetWindowLong", [&] { return SetWindowLongPtrA(h, GWLP_WNDPROC, 0) == 0; }},
        {"SetWindowText", [&] { return !SetWindowTextA(h, "x"); }},
        {"GetWindowRect", [&] { return !GetWindowRect(h, &r); }},
        {"GetClientRect", [&] { return !GetClientRect(h, &r); }},
        {"MoveWindow", [&] { return !MoveWindow(h, 0, 0, 5, 5, TRUE); }},
        {"SetWindowPos", [&] { return !SetWindowPos(h, nullptr, 0, 0, 5, 5, SWP_NOZORDER); }},
        {"EnableWindow", [&] { return !EnableWindow(h, FALSE); }},
        {"SetTimer", [&] { return SetTimer(h, 1, 10, nullptr) == 0; }},
        {"UpdateWindow", [&] { return !UpdateWindow(h); }},
        {"InvalidateRect", [&] { return !InvalidateRect(h, nullptr, TRUE); }},
        {"BeginPaint", [&] { return BeginPaint(h, &ps) == nullptr; }},
        {"GetDlgItem", [&] { return GetDlgItem(h, 1) == nullptr; }},
        {"GetNextDlgTabItem", [&] { return GetNextDlgTabItem(h, nullptr, FALSE) == nullptr; }},
        {"GetDlgCtrlID", [&] { return GetDlgCtrlID(h) == 0; }},
        {"SetActiveWindow", [&] { return SetActiveWindow(h) == nullptr; }},
        {"GetClassName", [&] { return GetClassNameA(h, name, sizeof name) == 0; }},
        {"ScreenToClient", [&] { return !ScreenToClient(h, &pt); }},
        {"MapWindowPoints", [&] { return MapWindowPoints(h, nullptr, &pt, 1) == 0; }},
        {"DrawMenuBar", [&] { return !DrawMenuBar(h); }},
        {"CreateWindowEx with the handle as parent",
         [&] {
           return CreateWindowExA(0, "QvRecording", "", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr, nullptr) ==
                  nullptr;
         }},
    };
    for (const Call& call : calls) {
      SetLastError(0);
      EXPECT_TRUE(call.fails()) << call.what;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << call.what;
    }
  }
  // An unknown class fails too.
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // An unknown class name fails creation with ERROR_CANNOT_FIND_WND_CLASS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

LRESULT CALLBACK Doubler(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Holds the procedure that Doubler replaced; Doubler forwards every message to it.
WNDPROC theOldProc = nullptr;
LRESULT CALLBACK Doubler(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // For WM_USER + 1 the old procedure answers 21 x 2 = 42, and Doubler returns 1042.
  if (msg == WM_USER + 1) return 1000 + CallWindowProcA(theOldProc, hwnd, msg, wp, lp);
  return CallWindowProcA(theOldProc, hwnd, msg, wp, lp);
}

TEST_F(UiTest, SubclassingThroughSetWindowLongChainsToTheOldProcedure) {
  HWND top = Top("Main");
  EXPECT_EQ(SendMessageA(top, WM_USER + 1, 21, 0), 42);
  // Setting GWL_WNDPROC answers the previous procedure, which must be kept for chaining.
  theOldProc = reinterpret_cast<WNDPROC>(SetWindowLongA(top, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Doubler)));
  EXPECT_EQ(theOldProc, RecordingProc);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(top, GWL_WNDPROC)), Doubler);
  EXPECT_EQ(SendMessageA(top, WM_USER + 1, 21, 0), 1042);
  // Putting the old procedure back ends the chain, and the plain 42 returns.
  SetWindowLongA(top, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(theOldProc));
  EXPECT_EQ(SendMessageA(top, WM_USER + 1, 21, 0), 42);
  // Pointer-sized user data survives the round trip.
  static int cookie = 0;
  SetWindowLongA(top, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&cookie));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(top, GWL_USERDATA)), &cookie);
}

TEST_F(UiTest, SendCallsAtOncePostQueuesUntilThePumpRuns) {
  HWND top = Top("Main");
  theSeen.clear();
  // A send runs the procedure at once and logs exactly one message.
  EXPECT_EQ(SendMessageA(top, WM_USER + 1, 5, 0), 10);
  ASSERT_EQ(theSeen.size(), 1u);
  ASSERT_TRUE(PostMessageA(top, WM_USER + 2, 7, 8));
  EXPECT_EQ(theSeen.size(), 1u);  // not yet
  MSG m;
  // PM_NOREMOVE shows the posted message but leaves it queued for the loop below.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  PostQuitMessage(3);
  int pumped = 0;
  // GetMessageA answers zero for WM_QUIT, so the loop ends with m holding the quit message and
  // PostQuitMessage's code 3.
  while (GetMessageA(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++pumped;
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_GE(pumped, 1);
  std::vector<UINT> got = MessagesTo(top, {WM_USER + 2});
  ASSERT_EQ(got.size(), 1u);
}

TEST_F(UiTest, FindWindowAndBroadcastSeeTopLevelWindowsOnly) {
  // Top adds no WS_VISIBLE, so this window is hidden and is still found.
  HWND a = Top("QuorvexChannel", WS_OVERLAPPEDWINDOW);  // hidden windows are found too
  HWND b = Top("Other");
  HWND child = Child(b, 3);
  SetWindowTextA(child, "QuorvexChannel");
  // The child carrying the same title is not found; only the top-level window is.
  EXPECT_EQ(FindWindowA(nullptr, "QuorvexChannel"), a);
  EXPECT_EQ(FindWindowA("QvRecording", "Other"), b);
  EXPECT_EQ(FindWindowA(nullptr, "quorvexchannel"), a);  // titles compare without case
  EXPECT_EQ(FindWindowA(nullptr, "Missing"), nullptr);
  theSeen.clear();
  // A broadcast reaches each top-level window once and none of their children.
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(MessagesTo(a, {WM_FONTCHANGE}).size(), 1u);
  EXPECT_EQ(MessagesTo(b, {WM_FONTCHANGE}).size(), 1u);
  EXPECT_TRUE(MessagesTo(child, {WM_FONTCHANGE}).empty());
  DestroyWindow(a);
  EXPECT_EQ(FindWindowA(nullptr, "QuorvexChannel"), nullptr);
}

BOOL CALLBACK CollectWindows(HWND hwnd, LPARAM lp) {
  auto* found = reinterpret_cast<std::vector<HWND>*>(lp);
  found->push_back(hwnd);
  // Returning FALSE after the second window stops the walk, and EnumWindows then answers FALSE.
  return found->size() < 2;  // stops after the second
}

TEST_F(UiTest, EnumWindowsWalksTopLevelWindowsWithTheirClassNames) {
  Register("XLMAIN", DefWindowProcA);
  HWND excel = CreateWindowExA(0, "XLMAIN", "Microsoft Excel", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
  HWND other = Top("Other");
  std::vector<HWND> all;
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  // Top-level windows come newest first.
  EXPECT_EQ(all, (std::vector<HWND>{other, excel}));  // the newest is on top
  std::vector<HWND> firstTwo;
  Child(other, 9);
  Top("Third");
  EXPECT_FALSE(EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&firstTwo)));
  EXPECT_EQ(firstTwo.size(), 2u);
  char name[16];
  // Answers the length copied, 6. With a 3-byte buffer, 2 characters and the terminator are
  // copied.
  EXPECT_EQ(GetClassNameA(excel, name, sizeof name), 6);
  EXPECT_STREQ(name, "XLMAIN");
  EXPECT_EQ(GetClassNameA(excel, name, 3), 2);  // truncated and terminated
  EXPECT_STREQ(name, "XL");
  DestroyWindow(excel);
}

TEST_F(UiTest, EnabledVisibleFocusAndActivation) {
  HWND top = Top("Main", WS_OVERLAPPEDWINDOW);
  HWND child = Child(top, 1);
  // A child with WS_VISIBLE still counts as hidden while its parent is hidden.
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  // Showing the top window also makes it the active window.
  EXPECT_EQ(GetActiveWindow(), top);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  theSeen.clear();
  // EnableWindow answers whether the window was disabled before: FALSE here, TRUE on re-enabling
  // below. The change sends WM_ENABLE once.
  EXPECT_FALSE(EnableWindow(top, FALSE));  // answers whether it was disabled before
  EXPECT_FALSE(IsWindowEnabled(top));
  EXPECT_EQ(MessagesTo(top, {WM_ENABLE}).size(), 1u);
  EXPECT_TRUE(EnableWindow(top, TRUE));
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(top));
}

TEST_F(UiTest, WindowOperationsMoveAndMapCoordinates) {
  HWND top = Top("Main", WS_POPUP);
  HWND child = Child(top, 1);
  // The child has no border, so its client area is exactly the 70 x 80 given.
  ASSERT_TRUE(MoveWindow(child, 30, 40, 70, 80, TRUE));
  RECT r;
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 70);
  EXPECT_EQ(r.bottom, 80);
  // SWP_NOMOVE keeps the 30,40 position and only the size changes to 10 x 11.
  ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 10, 11, SWP_NOMOVE | SWP_NOZORDER));
  GetWindowRect(child, &r);
  POINT p{r.left, r.top};
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(r.right - r.left, 10);
  POINT q{1, 2};
  // Child point (1,2) plus the child's 30,40 position gives (31,42) in the parent.
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 31);
  EXPECT_EQ(q.y, 42);
}

// Extra bytes of windows and classes hold pointer-sized values at byte offsets; an offset
// outside them fails without touching anything.
TEST_F(UiTest, ExtraBytesKeepPointerSizedValuesAndRefuseOtherOffsets) {
  // The window gets two pointer-sized slots, at 0 and sizeof(LONG_PTR); the class gets one, at 0.
  Register("QvExtra", RecordingProc, 2 * static_cast<int>(sizeof(LONG_PTR)), static_cast<int>(sizeof(LONG_PTR)));
  HWND h = CreateWindowExA(0, "QvExtra", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  const LONG_PTR pointer = reinterpret_cast<LONG_PTR>(&theSeen);
  const int second = static_cast<int>(sizeof(LONG_PTR));
  struct Case {
    int offset;
    bool window;  // the window's bytes, else the class's
    bool fits;
  } cases[] = {
      {0, true, true},   {second, true, true}, {second + 1, true, false}, {2 * second, true, false},
      {-5, true, false}, {0, false, true},     {1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << (c.window ? " window" : " class"));
    SetLastError(0);
    LONG_PTR old = c.window ? SetWindowLongPtrA(h, c.offset, pointer + c.offset)
                            : static_cast<LONG_PTR>(SetClassLongPtrA(h, c.offset, pointer + c.offset));
    // Fresh extra bytes are zero, and a refused offset also answers 0; only GetLastError tells the
    // two apart.
    EXPECT_EQ(old, 0);  // new extra bytes are zero
    EXPECT_EQ(GetLastError(), c.fits ? 0u : static_cast<DWORD>(ERROR_INVALID_INDEX));
    LONG_PTR now = c.window ? GetWindowLongPtrA(h, c.offset) : static_cast<LONG_PTR>(GetClassLongPtrA(h, c.offset));
    // Each stored value differs by its offset, so a write to the wrong slot would show.
    EXPECT_EQ(now, c.fits ? pointer + c.offset : 0);
  }
  // Overwriting a slot answers the value it held before.
  EXPECT_EQ(SetWindowLongPtrA(h, second, 7), pointer + second);  // a change answers the old value
  DestroyWindow(h);
}

// On a palette display: activation offers the window WM_QUERYNEWPALETTE first, and a
// realization that changes the system palette tells every top-level window who did it.
HPALETTE theReplyPalette = nullptr;
LRESULT CALLBACK RealizingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  theSeen.push_back(Seen{hwnd, msg, wp, lp});
  // Ignores the change it caused itself, otherwise its own reply would set off the next round.
  if (msg == WM_PALETTECHANGED && reinterpret_cast<HWND>(wp) != hwnd) {
    HDC dc = GetDC(hwnd);  // realizes its own palette in reply, as palette windows do
    HPALETTE old = SelectPalette(dc, theReplyPalette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(hwnd, dc);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(UiTest, PaletteMessagesReachTopLevelWindowsOnAPaletteDisplay) {
  Register("QvRealizing", RealizingProc);
  // A one-entry palette. Both palettes are made from it so that a and b each have one to realize.
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  theReplyPalette = CreatePalette(&lp);
  HPALETTE own = CreatePalette(&lp);
  HWND a = Top("A", WS_POPUP);
  HWND child = Child(a, 5);
  HWND b = CreateWindowExA(0, "QvRealizing", "B", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    int bitsPerPixel;
    UINT changed;      // RealizePalette's answer
    bool paletteSent;  // the palette messages are sent
  } cases[] = {{8, 20, true}, {8, 0, false}, {24, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bitsPerPixel << " bits, " << c.changed << " changed");
    qvwin::DisplayAnswers display;
    display.bitsPerPixel = c.bitsPerPixel;
    display.realizePalette = c.changed;
    qvwin::SetDisplay(display);
    // Activating b first makes the switch to a a real activation change in every round.
    SetActiveWindow(b);
    theSeen.clear();
    SetActiveWindow(a);
    std::vector<UINT> activation = MessagesTo(a, {WM_QUERYNEWPALETTE, WM_ACTIVATE});
    std::vector<UINT> expected = {WM_QUERYNEWPALETTE, WM_ACTIVATE};
    // Deeper than 8 bits, WM_QUERYNEWPALETTE is not offered and only WM_ACTIVATE comes.
    if (c.bitsPerPixel > 8) expected.erase(expected.begin());
    EXPECT_EQ(activation, expected);
    theSeen.clear();
    HDC dc = GetDC(a);
    SelectPalette(dc, own, FALSE);
    // RealizePalette passes on the display's count only on a palette display; otherwise it answers
    // 0.
    EXPECT_EQ(RealizePalette(dc), c.bitsPerPixel <= 8 ? c.changed : 0u);
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(a, dc);
    std::vector<std::pair<HWND, WPARAM>> changed;
    for (const Seen& seen : theSeen)
      if (seen.msg == WM_PALETTECHANGED) changed.emplace_back(seen.hwnd, seen.wp);
    // B's reply changes the palette too, but the round ends there.
    std::vector<std::pair<HWND, WPARAM>> heard;
    // Each top-level window hears a's realization once, with wParam naming a; b's reply adds no
    // further entries.
    if (c.paletteSent) heard = {{a, reinterpret_cast<WPARAM>(a)}, {b, reinterpret_cast<WPARAM>(a)}};
    std::sort(changed.begin(), changed.end());  // in the windows' z-order
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(changed, heard);
    // Palette changes go to top-level windows only, never to a child.
    EXPECT_TRUE(MessagesTo(child, {WM_PALETTECHANGED}).empty());
  }
  // A memory context has no window to name: nothing is sent.
  qvwin::DisplayAnswers display;
  display.realizePalette = 20;
  qvwin::SetDisplay(display);
  HDC memory = CreateCompatibleDC(nullptr);
  SelectPalette(memory, own, FALSE);
  theSeen.clear();
  // A memory context still answers the display's count, yet with no window to name it sends
  // nothing.
  EXPECT_EQ(RealizePalette(memory), 20u);
  EXPECT_TRUE(theSeen.empty());
  DeleteDC(memory);
  DestroyWindow(a);
  DestroyWindow(b);
  DeleteObject(own);
  DeleteObject(theReplyPalette);
}

// ---- timers and time ------------------------------------------------------------------

TEST_F(UiTest, ATimerFiresExactlyWhenTheVirtualClockPassesIt) {
  HWND top = Top("Main");
  uint32_t start = GetTickCount();
  // With a window, SetTimer answers the id the caller chose.
  ASSERT_EQ(SetTimer(top, 1, 1500, nullptr), 1u);
  ASSERT_EQ(SetTimer(top, 2, 400, nullptr), 2u);
  qvwin::RunFor(1499);
  std::vector<WPARAM> fired;
  for (const Seen& s : theSeen)
    if (s.msg == WM_TIMER) fired.push_back(s.wp);
  // Timer 2 fired at 400, 800 and 1200; timer 1 not yet.
  EXPECT_EQ(fired, (std::vector<WPARAM>{2, 2, 2}));
  EXPECT_EQ(GetTickCount() - start, 1499u);
  theSeen.clear();
  // One more millisecond reaches 1500, and timer 1 fires exactly once.
  qvwin::RunFor(1);
  ASSERT_EQ(MessagesTo(top, {WM_TIMER}).size(), 1u);
  EXPECT_EQ(theSeen.back().wp, 1u);
  EXPECT_TRUE(KillTimer(top, 1));
  // A timer already killed cannot be killed again.
  EXPECT_FALSE(KillTimer(top, 1));
  KillTimer(top, 2);
  theSeen.clear();
  // With both timers killed, even 5000 ms bring no WM_TIMER.
  qvwin::RunFor(5000);
  EXPECT_TRUE(MessagesTo(top, {WM_TIMER}).empty());
}

TEST_F(UiTest, TheClockMovesOnlyWhenTheProgramWaits) {
  uint32_t t0 = GetTickCount();
  // The clock moves only through Sleep, AdvanceClock, SetTickCount and RunFor, so two reads in a
  // row are equal.
  EXPECT_EQ(GetTickCount(), t0);
  Sleep(250);
  EXPECT_EQ(GetTickCount() - t0, 250u);
  qvwin::AdvanceClock(50);
  EXPECT_EQ(GetTickCount() - t0, 300u);
  qvwin::SetTickCount(0xFFFFFFF0u);
  Sleep(32);
  // 0xFFFFFFF0 + 32 = 0x1'00000010, which a 32-bit counter wraps to 0x10.
  EXPECT_EQ(GetTickCount(), 0x10u);  // wraps like a 32-bit counter
  SYSTEMTIME st{};
  st.wYear = 1998;
  st.wMonth = 9;
  st.wDay = 30;
  st.wHour = 23;
  st.wMinute = 59;
  st.wSecond = 59;
  st.wMilliseconds = 900;
  qvwin::SetSystemTime(st);
  // 23:59:59.900 plus 200 ms rolls over the second, minute, hour, day and month into 00:00:00.100
  // on the first of the next month. The day of week is recomputed.
  Sleep(200);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  EXPECT_EQ(now.wYear, 1998);
  EXPECT_EQ(now.wMonth, 10);
  EXPECT_EQ(now.wDay, 1);
  EXPECT_EQ(now.wHour, 0);
  EXPECT_EQ(now.wMinute, 0);
  EXPECT_EQ(now.wSecond, 0);
  EXPECT_EQ(now.wMilliseconds, 100);
  EXPECT_EQ(now.wDayOfWeek, 4);  // a Thursday
}

// Reset at the start of the test that uses it, because the counter is global.
int theTimerProcCalls = 0;
void CALLBACK CountingTimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++theTimerProcCalls;
}

TEST_F(UiTest, ATimerWithAProcedureAndNoWindowCallsTheProcedure) {
  theTimerProcCalls = 0;
  // With no window, id 0 asks for a fresh id, and that nonzero id must be kept for KillTimer.
  UINT_PTR id = SetTimer(nullptr, 0, 100, CountingTimerProc);
  ASSERT_NE(id, 0u);
  qvwin::RunFor(350);
  // 350 ms pass the 100, 200 and 300 marks, so the procedure runs three times.
  EXPECT_EQ(theTimerProcCalls, 3);
  KillTimer(nullptr, id);
}

}  // namespace
