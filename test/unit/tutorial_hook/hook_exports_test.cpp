// The tutorial hook: step codes to the channel window, the welcome check box and its
// setting, the welcome window's placement, and its window class across loads.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys_support/machine_fixture.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace {

using StepFunction = int32_t (*)(int32_t);
using WindowFunction = int32_t (*)(HWND);
using VoidFunction = void (*)(int32_t);
using ToggleFunction = int32_t (*)();

// The key under HKEY_CURRENT_USER holds the ShowWelcome setting. The class name is the one the
// hook registers for the embedded welcome window.
constexpr char kKey[] = "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0";
constexpr char kClass[] = "QuorvexHelp_ShowWelcome";

// The WM_TCARD codes the channel window has received, in order. SetUp clears them before each
// test.
std::vector<uint32_t> theCodes;

// Stands in for the channel window. It records each WM_TCARD code and answers 77, so the tests can
// see that the step exports return the channel's reply.
LRESULT CALLBACK ChannelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TCARD) {
    theCodes.push_back(static_cast<uint32_t>(wParam));
    return 77;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class HookTest : public systest::MachineTest {
 protected:
  // The hook library is loaded fresh for every test. The ASSERT ends the test at once if loading
  // fails, leaving hook_ null for TearDown.
  void SetUp() override {
    MachineTest::SetUp();
    qvwin::ResetUi();
    theCodes.clear();
    std::string path = qvwin::WindowsPath((systest::ProgramFolder() / "trelvik32.dll").string());
    hook_ = LoadLibraryA(path.c_str());
    ASSERT_NE(hook_, nullptr);
  }
  void TearDown() override {
    // A test may unload the hook itself and set hook_ to null, so it is freed only if it is still
    // held.
    if (hook_ != nullptr) FreeLibrary(hook_);
    qvwin::ResetUi();
    MachineTest::TearDown();
  }
  template <typename F>
  F Export(const char* name) {
    // GetProcAddress returns nullptr for a name the library does not export. The tests call the
    // result directly, so the names must match the exports exactly.
    return reinterpret_cast<F>(GetProcAddress(hook_, name));
  }
  // Registering the class again in a later test fails without harm, because a class of the same
  // name from this module already exists. The window is then created from that class.
  HWND StartChannel() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ChannelProc;
    wc.lpszClassName = "TestChannel";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "TestChannel", "QuorvexChannel", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  // The welcome topic as the help viewer shows it: an embedded window of the hook's
  // class inside a top-level help window.
  HWND Embed(HWND* help) {
    *help = CreateWindowExA(0, "STATIC", "Welcome", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    // Creating the child fails while the hook's class is not registered, so a null result shows
    // that the class is absent.
    return CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, *help, nullptr, nullptr, nullptr);
  }
  // Creates the key if it is missing, and stores the value as a REG_DWORD so ShowWelcome() can
  // read it back.
  static void SetShowWelcome(DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "ShowWelcome", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // Returns -1 when the key or value is absent or is not a DWORD. This keeps "no value" apart from
  // the stored 0 and 1.
  static int64_t ShowWelcome() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0, size = sizeof value, type = 0;
    LONG status = RegQueryValueExA(key, "ShowWelcome", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int64_t>(value) : -1;
  }

  HMODULE hook_ = nullptr;
};

// tutorialStep passes its code through unchanged, including 0, while demoStep adds 10000 (1010
// gives 11010). Every call returns the channel's 77, and no message box appears while the channel
// exists.
TEST_F(HookTest, StepsReachTheChannelWindowAndDemoStepsAreAnimated) {
  ASSERT_NE(StartChannel(), nullptr);
  EXPECT_EQ(Export<StepFunction>("tutorialStep")(1010), 77);
  EXPECT_EQ(Export<StepFunction>("demoStep")(1010), 77);
  EXPECT_EQ(Export<StepFunction>("tutorialStep")(0), 77);
  EXPECT_EQ(theCodes, (std::vector<uint32_t>{1010, 11010, 0}));
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

// Without a channel window, code 0 returns 0 and shows nothing. Any other code shows one OK box
// and returns IDOK, so the demoStep call makes the second box.
TEST_F(HookTest, WithoutTheChannelEveryCodeButZeroAsksToStartExcel) {
  EXPECT_EQ(Export<StepFunction>("tutorialStep")(0), 0);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
  EXPECT_EQ(Export<StepFunction>("tutorialStep")(1010), IDOK);
  Export<StepFunction>("demoStep")(2010);
  std::vector<qvwin::MessageBoxRecord> boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Please start Excel and Quorvex before using this tutorial.");
  EXPECT_EQ(boxes[0].caption, "Quorvex Tutorial");
  // Masking with 0xF keeps only the button-type bits of the style.
  EXPECT_EQ(boxes[0].style & 0xF, static_cast<UINT>(MB_OK));
}

TEST_F(HookTest, UnloadingEndsTheTutorialAndTakesTheClassAlong) {
  ASSERT_NE(StartChannel(), nullptr);
  WNDCLASSEXA info{};
  ASSERT_TRUE(GetClassInfoExA(nullptr, kClass, &info));
  // The class is global, and its procedure is the hook's exported wndprocShow.
  EXPECT_EQ(info.lpfnWndProc, reinterpret_cast<WNDPROC>(GetProcAddress(hook_, "wndprocShow")));
  EXPECT_EQ(info.style & CS_GLOBALCLASS, static_cast<UINT>(CS_GLOBALCLASS));

  ASSERT_TRUE(FreeLibrary(hook_));
  hook_ = nullptr;
  EXPECT_EQ(theCodes, std::vector<uint32_t>{0});  // the unload guard ends a running tutorial
  EXPECT_FALSE(GetClassInfoExA(nullptr, kClass, &info));
  // The desktop is used as parent only to test whether the class still exists. Creation must fail
  // once the class has gone with the unload.
  HWND stale = CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr, nullptr, nullptr);
  EXPECT_EQ(stale, nullptr);  // no window with an unmapped procedure

  // The next load registers the class again, with the procedure of the new mapping.
  std::string path = qvwin::WindowsPath((systest::ProgramFolder() / "trelvik32.dll").string());
  hook_ = LoadLibraryA(path.c_str());
  ASSERT_NE(hook_, nullptr);
  ASSERT_TRUE(GetClassInfoExA(nullptr, kClass, &info));
  EXPECT_EQ(info.lpfnWndProc, reinterpret_cast<WNDPROC>(GetProcAddress(hook_, "wndprocShow")));
  HWND help;
  EXPECT_NE(Embed(&help), nullptr);
}

// Stored 0 shows the box ticked and stored 1 shows it clear. With no value the box is clear and 1
// is written. Each toggle flips the box, and the result reaches the registry only when the help
// window is destroyed.
TEST_F(HookTest, TheBoxShowsAndKeepsTheSetting) {
  struct Case {
    const char* what;
    int64_t stored;  // -1: no value
    bool ticked;     // as shown
    int toggles;
    int64_t written;
  } const cases[] = {
      {"no value: not ticked, kept", -1, false, 0, 1},
      {"0 shows ticked, unticking writes 1", 0, true, 1, 1},
      {"1 shows clear, ticking writes 0", 1, false, 1, 0},
      {"a second toggle turns back", 0, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored >= 0) SetShowWelcome(static_cast<DWORD>(c.stored));
    HWND help;
    HWND embedded = Embed(&help);
    ASSERT_NE(embedded, nullptr);
    HWND box = GetWindow(embedded, GW_CHILD);
    ASSERT_NE(box, nullptr);
    // Keeps the high word and the low four style bits: WS_CHILD | WS_VISIBLE with BS_AUTOCHECKBOX
    // (3), a visible 13 by 13 check box.
    EXPECT_EQ(GetWindowLongA(box, GWL_STYLE) & 0xFFFF000F, 0x50000003);
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_EQ(r.right - r.left, 13);
    EXPECT_EQ(r.bottom - r.top, 13);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED, c.ticked);
    for (int i = 0; i < c.toggles; ++i) Export<ToggleFunction>("hctrlShowToggle")();
    EXPECT_EQ(ShowWelcome(), c.stored);  // nothing reaches the registry before the window goes
    DestroyWindow(help);
    EXPECT_EQ(ShowWelcome(), c.written);
    HKEY key;
    // Deleting the value after each case makes the next case start from only its own stored value.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, "ShowWelcome");
      RegCloseKey(key);
    }
  }
}

// The embedded window answers this message with 1 and writes the box's 13 by 13 size into the two
// ints it is given.
TEST_F(HookTest, TheEmbeddedWindowAsksForItsSize) {
  HWND help;
  HWND embedded = Embed(&help);
  int32_t size[2] = {-1, -1};
  EXPECT_EQ(SendMessageA(embedded, 0x706B, 0, reinterpret_cast<LPARAM>(size)), 1);
  EXPECT_EQ(size[0], 13);
  EXPECT_EQ(size[1], 13);
}

// On a screen 1024 wide, the 580-wide window is placed at left (1024 - 580) / 2 = 222. On 768
// high, its top is (768 - 355) / 2 rounded down, which is 206.
TEST_F(HookTest, TheWelcomeWindowIsCentredOnceThenKeepsItsPlace) {
  struct Case {
    int screenHeight, left, top;
  } const cases[] = {{768, 222, 206}, {600, 222, 140}, {480, 222, 69}, {1024, 222, 334}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    qvwin::SetScreenSize(1024, c.screenHeight);
    HWND help;
    HWND embedded = Embed(&help);
    // onWelcomeWindowCreate asks for a placement. The next onWelcomeWindow then moves and sizes
    // the help window, removes its sizing frame and maximise box, and makes the embedded window
    // 640 by 480.
    Export<VoidFunction>("onWelcomeWindowCreate")(0);
    EXPECT_TRUE(Export<WindowFunction>("onWelcomeWindow")(embedded));
    RECT r{};
    GetWindowRect(help, &r);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right - r.left, 580);
    EXPECT_EQ(r.bottom - r.top, 355);
    EXPECT_EQ(GetWindowLongA(help, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    RECT inner{};
    GetWindowRect(embedded, &inner);
    EXPECT_EQ(inner.right - inner.left, 640);
    EXPECT_EQ(inner.bottom - inner.top, 480);

    // Without a new request the window stays where it is now.
    MoveWindow(help, 5, 7, 100, 100, TRUE);
    // With no pending request, the call leaves the position set by MoveWindow alone but restores
    // the width to 580.
    Export<WindowFunction>("onWelcomeWindow")(embedded);
    GetWindowRect(help, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right - r.left, 580);
    DestroyWindow(help);
  }
}

}  // namespace
