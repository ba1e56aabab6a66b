// The framework's application object, windows with message maps, the window procedure's
// exception guard, the graphics wrappers and the wait cursor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "rcdata.h"
#include "win_module.h"

// The test program's application. It is constructed statically but started only by StartApp's
// AfxDllMain call, which is why inits is 1 in the first test.
TestApp theTestApp;

namespace {

using rcdata::Name;
using rcdata::Number;

// String 0xE000 becomes the application's m_pszAppName and the caption of framework message boxes;
// string 300 is loaded by AfxMessageBox(300, ...).
const rcdata::StringEntry kStrings[] = {{300, "Loading Quorvex..."}, {0xE000, "Quorvex Test"}};

// WS_GROUP on kRadioA starts the radio group, and WS_GROUP on OK closes it, so only A and B belong
// to it.
const rcdata::DialogControl kControls[] = {
    {Number(rcdata::kClassButton), Name("Yes, start Quorvex when I start Excel"), kAutoLoadCheck,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 30, 180, 10, 0},
    {Number(rcdata::kClassStatic), Name("0"), kNumberText, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 44, 80, 8, 0},
    {Number(rcdata::kClassButton), Name("A"), kRadioA,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 56, 40, 10, 0},
    {Number(rcdata::kClassButton), Name("B"), kRadioB, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 50, 56, 40, 10,
     0},
    {Number(rcdata::kClassButton), Name("OK"), IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
     0, 140, 70, 50, 14, 0},
    {Number(rcdata::kClassButton), Name("Cancel"), IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 80, 70, 50, 14,
     0},
};

// Positional initialisation of rcdata::Dialog. Apart from the id, style, size, caption, font and
// controls, the fields are zero, false or Number(0); the control count comes from the array size.
const rcdata::Dialog kDialogs[] = {{
    Number(9000),
    false,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    200,
    90,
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

// Bitmap 178: 2 x 1 pixels of 24 bits (info header, then one row padded to 8 bytes).
const unsigned char kBitmap[] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,   0,   8,   0,   0, 0,
                                 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 255, 255, 255, 255, 0, 0};
// Registered as bitmap 178, so LoadBitmap(178) finds it and LoadBitmap(179) does not.
const rcdata::Binary kBinaries[] = {{Number(rcdata::kTypeBitmap), Number(178), kBitmap, sizeof kBitmap}};

// The counts must match the arrays they follow: 2 strings, none of the second kind, 1 dialog, 1
// binary.
const rcdata::ModuleResources kResources = {kStrings, 2, nullptr, 0, kDialogs, 1, kBinaries, 1};

// Starts the test program's application the way a library's DllMain does.
class StartApp : public ::testing::Environment {
 public:
  // Resources are registered before the attach, because the title is read from them during
  // start-up; detaching in TearDown undoes the two steps in reverse order.
  void SetUp() override {
    HMODULE self = qvwin::ModuleFromAddress(&theTestApp);
    rcdata::RegisterModule(qvwin::ModuleResourceName(self), &kResources);
    ASSERT_TRUE(AfxDllMain(self, DLL_PROCESS_ATTACH, nullptr));
  }
  void TearDown() override {
    HMODULE self = qvwin::ModuleFromAddress(&theTestApp);
    AfxDllMain(self, DLL_PROCESS_DETACH, nullptr);
    rcdata::UnregisterModule(qvwin::ModuleResourceName(self), &kResources);
  }
};
// gtest owns the environment once it is added; the variable exists only to make the call at static
// initialisation.
const auto* theEnvironment = ::testing::AddGlobalTestEnvironment(new StartApp);

TEST_F(FrameworkTest, TheApplicationStartsOnceThroughDllMainWithItsTitle) {
  EXPECT_EQ(theTestApp.inits, 1);
  EXPECT_EQ(AfxGetApp(), &theTestApp);
  EXPECT_STREQ(theTestApp.m_pszAppName, "Quorvex Test");
  EXPECT_EQ(AfxGetResourceHandle(), qvwin::ModuleFromAddress(&theTestApp));
  // Another module's attach does not start this application again.
  EXPECT_TRUE(AfxDllMain(qvwin::ResourceModule("other.dll"), DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(theTestApp.inits, 1);
}

TEST_F(FrameworkTest, FrameworkMessageBoxesCarryTheTitleStyleAndHelpId) {
  EXPECT_EQ(AfxMessageBox("Continue?", MB_YESNO | MB_ICONQUESTION, 61703), IDYES);
  EXPECT_EQ(AfxMessageBox(300, MB_OK), IDOK);
  auto boxes = qvwin::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Continue?");
  EXPECT_EQ(boxes[0].caption, "Quorvex Test");
  EXPECT_EQ(boxes[0].style, static_cast<uint32_t>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[0].helpId, 61703u);
  EXPECT_EQ(boxes[1].text, "Loading Quorvex...");
  // The string-id form derives the help id as HID_BASE_PROMPT plus the string id, here 300.
  EXPECT_EQ(boxes[1].helpId, HID_BASE_PROMPT + 300);
}

// Constructing one makes it the current application (AfxGetApp), and destroying it makes
// theTestApp current again.
class ProgramApp : public CWinApp {
 public:
  bool refuse = false;
  int inits = 0, exits = 0;
  BOOL InitInstance() override {
    ++inits;
    if (refuse) return FALSE;
    // The quit message is already queued, so Run's loop ends on its first message.
    PostQuitMessage(0);  // the program's work is done: Run ends at once
    return TRUE;
  }
  int ExitInstance() override {
    ++exits;
    // 7 is distinct from any default, so the tests can see that AfxWinMain returns ExitInstance's
    // result.
    return 7;
  }
};

TEST_F(FrameworkTest, AProgramStartsItsApplicationAndRunsItsLoop) {
  {
    ProgramApp program;
    EXPECT_EQ(AfxGetApp(), &program);
    EXPECT_EQ(AfxWinMain(), 7);
    EXPECT_EQ(program.inits, 1);
    EXPECT_EQ(program.exits, 1);
  }
  {
    ProgramApp refusing;
    refusing.refuse = true;
    // Even when InitInstance refuses, ExitInstance runs once and its result is returned.
    EXPECT_EQ(AfxWinMain(), 7);  // what ExitInstance answers, as after the loop
    EXPECT_EQ(refusing.exits, 1);
  }
  EXPECT_EQ(AfxGetApp(), &theTestApp);
  EXPECT_TRUE(qvwin::UiProblems().empty());
}

// A library's application starts when LoadLibrary attaches it and ends when the last
// FreeLibrary detaches it; a refusing InitInstance fails the load and still ends.
TEST_F(FrameworkTest, ALibrarysApplicationStartsWhenLoadedAndEndsWhenFreed) {
  // The log is removed first, so lines left by an earlier run are not counted.
  const std::string log = ::testing::TempDir() + "qvfwtestapp.log";
  std::remove(log.c_str());
  setenv("QV_FW_MODULE_LOG", log.c_str(), 1);
  // Returns the log's lines without their newlines; a missing file gives an empty list.
  auto lines = [&] {
    std::vector<std::string> out;
    if (std::FILE* in = std::fopen(log.c_str(), "r")) {
      char line[1024];
      while (std::fgets(line, sizeof line, in)) out.emplace_back(line, std::strcspn(line, "\n"));
      std::fclose(in);
    }
    return out;
  };

  HMODULE module = LoadLibraryA("qvfwtestapp.dll");
  ASSERT_NE(module, nullptr);
  char path[MAX_PATH] = "";
  ASSERT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
  // The default help path the module's InitInstance saw: the module path with its last four
  // characters replaced. For example, "C:\\t\\qvfwtestapp.dll" becomes "C:\\t\\qvfwtestapp.HLP".
  std::string helpPath = std::string(path).substr(0, std::strlen(path) - 4) + ".HLP";
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"init current=1 title=Module Title help=" + helpPath + " module=" + path}));
  // Asks from inside the library whether its own application is current while it is loaded.
  auto isCurrent = reinterpret_cast<int (*)()>(GetProcAddress(module, "ModuleAppIsCurrent"));
  ASSERT_NE(isCurrent, nullptr);
  EXPECT_EQ(isCurrent(), 1);
  EXPECT_EQ(LoadLibraryA("qvfwtestapp"), module);  // a second reference starts nothing
  // The first FreeLibrary only drops the second reference: no exit line is written yet.
  FreeLibrary(module);
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_TRUE(FreeLibrary(module));
  // The last FreeLibrary detaches the library, and ExitInstance sees the help path that
  // InitInstance installed.
  EXPECT_EQ(lines().back(), "exit help=C:\\Q\\system\\quorvex.hlp");
  EXPECT_EQ(AfxGetApp(), &theTestApp);

  std::remove(log.c_str());
  setenv("QV_FW_MODULE_REFUSE", "1", 1);
  // A refusing InitInstance fails the load with ERROR_DLL_INIT_FAILED, but ExitInstance still
  // runs, so the log holds an init line and an exit line.
  EXPECT_EQ(LoadLibraryA("qvfwtestapp.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // Both variables are cleared so that later loads of the library neither refuse nor log.
  unsetenv("QV_FW_MODULE_REFUSE");
  unsetenv("QV_FW_MODULE_LOG");
  std::vector<std::string> refused = lines();
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[1], "exit help=C:\\Q\\system\\quorvex.hlp");
  EXPECT_EQ(AfxGetApp(), &theTestApp);
}

// ---- windows ---------------------------------------------------------------------------

int theDestroyedObjects = 0;

class ChannelWnd : public CWnd {
 public:
  // Counts destructions, so the tests can tell when a window object deleted itself.
  ~ChannelWnd() override { ++theDestroyedObjects; }
  std::vector<std::string> log;
  bool failCreate = false;
  bool throwInCreate = false;
  bool deleteSelf = false;
  bool closeOnTimer = false;

 protected:
  // A throw and a -1 answer both fail the creation. In the -1 case the window still receives
  // destroy and PostNcDestroy, giving "create", "destroy", "post".
  int OnCreate(LPCREATESTRUCT cs) {
    log.push_back("create");
    if (throwInCreate) ThrowUserException();
    if (failCreate) return -1;
    return CWnd::OnCreate(cs);
  }
  void OnDestroy() {
    log.push_back("destroy");
    CWnd::OnDestroy();
  }
  void OnTimer(UINT_PTR id) {
    log.push_back("timer " + std::to_string(id));
    KillTimer(id);
    if (closeOnTimer) DestroyWindow();  // may end the object: nothing of it is touched after
  }
  LRESULT OnTCard(WPARAM wp, LPARAM) {
    log.push_back("tcard " + std::to_string(wp));
    return 0;
  }
  // 0xFFFF answers 1 and any other value is echoed back, so a test can tell the handler's answer
  // from the default procedure's 0.
  LRESULT OnUser(WPARAM wp, LPARAM) { return wp == 0xFFFF ? 1 : static_cast<LRESULT>(wp); }
  // The exception is stopped and noted by the window procedure's guard, and the message answers 0.
  LRESULT OnThrow(WPARAM, LPARAM) { ThrowOleException(E_FAIL); }
  // PostNcDestroy is the last call the object receives; with deleteSelf set, it deletes itself
  // here.
  void PostNcDestroy() override {
    log.push_back("post");
    if (deleteSelf) delete this;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ChannelWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_TCARD, OnTCard)
ON_MESSAGE(WM_USER, OnUser)
ON_MESSAGE(WM_USER + 1, OnThrow)
END_MESSAGE_MAP()

BOOL CreateChannel(CWnd& wnd) {
  // As the channel window is made: hidden, no size, the desktop as parent.
  return wnd.CreateEx(0, AfxRegisterWndClass(0), "QuorvexChannel", 0x00CF0000, 0, 0, 0, 0, GetDesktopWindow(),
                      nullptr);
}

TEST_F(FrameworkTest, AWindowRoutesItsMessagesThroughTheMessageMap) {
  ChannelWnd channel;
  ASSERT_TRUE(CreateChannel(channel));
  HWND hwnd = channel.m_hWnd;
  EXPECT_EQ(FindWindowA(nullptr, "QuorvexChannel"), hwnd);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(CWnd::FromHandle(hwnd), &channel);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &channel);
  // The 0xFFFF case answers 1 rather than echoing its value.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0xFFFF, 0), 1);
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 7, 0), 7);
  SendMessageA(hwnd, WM_TCARD, 30020, 0);
  // Messages without an entry go on to the default procedure.
  SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
  EXPECT_EQ(channel.GetWindowText(), "Renamed");
  channel.SetTimer(1, 1500);
  // The timer fires once at 1500 ms, since OnTimer kills it; the log shows a single "timer 1".
  qvwin::RunFor(1500);
  EXPECT_TRUE(channel.DestroyWindow());
  EXPECT_EQ(channel.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  // Destruction clears m_hWnd and removes the handle from the permanent map.
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  EXPECT_EQ(channel.log, (std::vector<std::string>{"create", "tcard 30020", "timer 1", "destroy", "post"}));
}

TEST_F(FrameworkTest, ExceptionsStopAtTheWindowProcedure) {
  ChannelWnd channel;
  ASSERT_TRUE(CreateChannel(channel));
  EXPECT_EQ(SendMessageA(channel.m_hWnd, WM_USER + 1, 0, 0), 0);
  auto notes = qvfw::WndProcExceptions();
  ASSERT_EQ(notes.size(), 1u);
  // The note starts with the message number: WM_USER + 1 is 0x0401.
  EXPECT_EQ(notes[0].rfind("0x0401: ", 0), 0u) << notes[0];
  // The window goes on working.
  EXPECT_EQ(SendMessageA(channel.m_hWnd, WM_USER, 3, 0), 3);
  // An exception in WM_CREATE makes the creation fail.
  ChannelWnd failing;
  failing.throwInCreate = true;
  EXPECT_FALSE(CreateChannel(failing));
  EXPECT_EQ(failing.m_hWnd, nullptr);
  // The throw in OnCreate added the second note.
  EXPECT_EQ(qvfw::WndProcExceptions().size(), 2u);
  ChannelWnd refusing;
  refusing.failCreate = true;
  EXPECT_FALSE(CreateChannel(refusing));
  EXPECT_EQ(refusing.m_hWnd, nullptr);
  EXPECT_EQ(refusing.log, (std::vector<std::string>{"create", "destroy", "post"}));
}

TEST_F(FrameworkTest, AWindowMayDeleteItselfAfterItsLastMessage) {
  theDestroyedObjects = 0;
  auto* splash = new ChannelWnd();
  splash->deleteSelf = true;
  ASSERT_TRUE(CreateChannel(*splash));
  HWND hwnd = splash->m_hWnd;
  // PostNcDestroy deletes the object, so the count is 1 without any delete here.
  DestroyWindow(hwnd);  // destroyed from outside: the object still ends itself
  EXPECT_EQ(theDestroyedObjects, 1);
  theDestroyedObjects = 0;
  {
    ChannelWnd scoped;
    ASSERT_TRUE(CreateChannel(scoped));
    hwnd = scoped.m_hWnd;
  }
  // An object that goes first takes its window with it.
  EXPECT_FALSE(IsWindow(hwnd));
  // The destructor destroyed the still-open window; the count is the destructor's own.
  EXPECT_EQ(theDestroyedObjects, 1);
  // As the splash does: its own timer handler destroys the window, and the object ends
  // inside the dispatch of WM_TIMER.
  theDestroyedObjects = 0;
  auto* timed = new ChannelWnd();
  timed->deleteSelf = timed->closeOnTimer = true;
  ASSERT_TRUE(CreateChannel(*timed));
  hwnd = timed->m_hWnd;
  timed->SetTimer(1, 1500);
  qvwin::RunFor(1499);
  // At 1499 ms the timer has not fired yet; one more millisecond reaches 1500.
  EXPECT_TRUE(IsWindow(hwnd));
  qvwin::RunFor(1);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(theDestroyedObjects, 1);
}

TEST_F(FrameworkTest, TemporaryWrappersAttachAndSubclassing) {
  HWND plain = CreateWindowExA(0, "STATIC", "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // A window created outside the framework gets a temporary wrapper. The same wrapper comes back
  // until the fixture's TearDown deletes the temporary maps.
  CWnd* temp = CWnd::FromHandle(plain);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, plain);
  EXPECT_EQ(CWnd::FromHandle(plain), temp);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  // Subclassing routes the control's messages through a framework object.
  ChannelWnd wrapper;
  ASSERT_TRUE(wrapper.SubclassWindow(plain));
  EXPECT_EQ(CWnd::FromHandle(plain), &wrapper);
  EXPECT_EQ(SendMessageA(plain, WM_USER, 5, 0), 5);
  EXPECT_EQ(wrapper.UnsubclassWindow(), plain);
  // After unsubclassing, the STATIC's own procedure handles WM_USER and answers 0.
  EXPECT_EQ(SendMessageA(plain, WM_USER, 5, 0), 0);
  // Attach alone does not route messages; Detach gives the handle back.
  CWnd attached;
  EXPECT_TRUE(attached.Attach(plain));
  // The second Attach fails, because this object already holds a handle.
  EXPECT_FALSE(attached.Attach(plain));
  EXPECT_EQ(attached.Detach(), plain);
  DestroyWindow(plain);
  // Class registration answers one name per set of values.
  LPCSTR a = AfxRegisterWndClass(0);
  // The same arguments give the same class name, while different style or cursor values give
  // another.
  EXPECT_STREQ(a, AfxRegisterWndClass(0));
  EXPECT_STRNE(a, AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW)));
}

class BoxWnd : public CWnd {
 public:
  std::vector<UINT> seen;

 protected:
  int OnCreate(LPCREATESTRUCT cs) {
    seen.push_back(WM_CREATE);
    return CWnd::OnCreate(cs);
  }
  void OnShowWindow(BOOL show, UINT status) {
    seen.push_back(WM_SHOWWINDOW);
    CWnd::OnShowWindow(show, status);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BoxWnd, CWnd)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, TheCreationHookAttachesTheNextWindowAMessageBoxIncluded) {
  BoxWnd box;
  // The hook attaches the next window created to box, and here that window is the message box.
  AfxHookWindowCreate(&box);
  HWND seenWindow = nullptr;
  qvwin::SetUserScript([&](qvwin::UserTurn& t) {
    seenWindow = box.m_hWnd;
    EXPECT_EQ(seenWindow, t.Window());
    return false;
  });
  EXPECT_EQ(AfxMessageBox("Hello", MB_OK), IDOK);
  // FALSE because the message box's creation already used the hook.
  EXPECT_FALSE(AfxUnhookWindowCreate());  // the box took it
  EXPECT_NE(seenWindow, nullptr);
  EXPECT_EQ(box.m_hWnd, nullptr);  // detached when the box went
  ASSERT_GE(box.seen.size(), 2u);
  EXPECT_EQ(box.seen[0], static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(box.seen[1], static_cast<UINT>(WM_SHOWWINDOW));
}

// Owner at (100, 50), 400 x 300, and popup 200 x 100: left = 100 + 400/2 - 200/2 = 200, top = 50 +
// 300/2 - 100/2 = 150.
TEST_F(FrameworkTest, CenterWindowCentresOnTheOwnerOrTheScreen) {
  CWnd owner;
  ASSERT_TRUE(
      owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr, nullptr));
  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), "Popup", WS_POPUP, 0, 0, 200, 100, owner.m_hWnd, nullptr));
  popup.CenterWindow();
  RECT r;
  popup.GetWindowRect(&r);
  EXPECT_EQ(r.left, 100 + 200 - 100);
  EXPECT_EQ(r.top, 50 + 150 - 50);
  owner.ShowWindow(SW_HIDE);  // a hidden owner: the screen
  popup.CenterWindow();
  popup.GetWindowRect(&r);
  // With the owner hidden, the popup is centred on the screen's width instead.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 200) / 2);
  CWnd child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "", WS_VISIBLE, CRect(0, 0, 40, 20), &owner, 5));
  child.CenterWindow();
  RECT client;
  owner.GetClientRect(&client);
  child.GetWindowRect(&r);
  owner.ScreenToClient(&r);
  // A child is centred in its parent's client area: left = client.right / 2 - 40 / 2.
  EXPECT_EQ(r.left, client.right / 2 - 20);
}

// ---- graphics wrappers ------------------------------------------------------------------

class PaintedWnd : public CWnd {
 protected:
  // The old font is selected back before dc and font go out of scope, so the font can be freed;
  // the test checks that no object or context outlives the paint.
  void OnPaint() {
    CPaintDC dc(this);
    CFont font;
    font.CreatePointFont(80, "Arial", &dc);
    CFont* old = dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(10, 24, std::string("  version 1.32"));
    CRect r;
    GetClientRect(&r);
    dc.DrawEdge(&r, EDGE_ETCHED, BF_TOP);
    dc.SelectObject(old);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, PaintingThroughTheWrappersIsRecordedAndReleased) {
  int objects = qvwin::LiveGdiObjects();
  PaintedWnd wnd;
  ASSERT_TRUE(
      wnd.CreateEx(0, AfxRegisterWndClass(0), "About", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  qvwin::ClearDrawRecords();
  wnd.Invalidate();
  wnd.UpdateWindow();
  auto recs = qvwin::DrawRecords();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].op, "TextOut");
  EXPECT_EQ(recs[0].text, "  version 1.32");
  EXPECT_EQ(recs[0].fontFace, "Arial");
  EXPECT_EQ(recs[0].fontHeight, -11);  // 8 points at 96 pixels per inch
  EXPECT_EQ(recs[0].window, wnd.m_hWnd);
  EXPECT_EQ(recs[1].op, "DrawEdge");
  EXPECT_EQ(qvwin::LiveDeviceContexts(), 0);
  EXPECT_EQ(qvwin::LiveGdiObjects(), objects);
}

// The old pen comes back as a CPen; in a new context it wraps the stock BLACK_PEN.
TEST_F(FrameworkTest, SelectObjectAnswersTheOldObjectWithItsKind) {
  int objects = qvwin::LiveGdiObjects();
  {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CPen* old = dc.SelectObject(&pen);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_NE(dynamic_cast<CPen*>(static_cast<CGdiObject*>(old)), nullptr);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 8, 8));
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillRect(CRect(0, 0, 8, 8), CDC::GetHalftoneBrush());
    EXPECT_TRUE(qvwin::DrawRecords().back().brushHalftone);
    dc.SelectObject(oldBitmap);
    dc.SelectObject(old);
  }
  // The brush of GetHalftoneBrush is shared and lives on.
  EXPECT_EQ(qvwin::LiveGdiObjects(), objects + 1);
  EXPECT_EQ(qvwin::LiveDeviceContexts(), 0);
}

TEST_F(FrameworkTest, BitmapsAndPalettesThroughTheWrappers) {
  int objects = qvwin::LiveGdiObjects();
  {
    CBitmap bitmap;
    // 178 comes from the bitmap registered in kResources; 179 is not registered, so its load
    // fails.
    ASSERT_TRUE(bitmap.LoadBitmap(178));
    BITMAP info{};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 1);
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(179));
    // A palette realised in a window's client context, as a splash realises its own.
    struct {
      LOGPALETTE head;
      PALETTEENTRY more[1];
    } block{};
    block.head.palVersion = 0x300;
    block.head.palNumEntries = 2;
    block.head.palPalEntry[0] = PALETTEENTRY{255, 0, 0, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(&block.head));
    EXPECT_EQ(palette.GetEntryCount(), 2u);
    PaintedWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, AfxRegisterWndClass(0), "Splash", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr));
    qvwin::DisplayAnswers display;
    // The display layer is set to report 5 colours realised, so the test can check that
    // RealizePalette passes the value through.
    display.realizePalette = 5;
    qvwin::SetDisplay(display);
    qvwin::ClearDrawRecords();
    {
      CClientDC dc(&wnd);
      CPalette* old = dc.SelectPalette(&palette, FALSE);
      EXPECT_EQ(dc.RealizePalette(), 5u);
      CDC memory;
      ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
      CBitmap* oldBitmap = memory.SelectObject(&bitmap);
      EXPECT_EQ(memory.GetPixel(0, 0), RGB(255, 0, 0));
      EXPECT_EQ(memory.GetPixel(1, 0), RGB(255, 255, 255));
      dc.BitBlt(0, 0, 2, 1, &memory, 0, 0, SRCCOPY);
      memory.SelectObject(oldBitmap);
      dc.SelectPalette(old, FALSE);
    }
    // Only RealizePalette and BitBlt are recorded: GetPixel and the selections add nothing.
    auto recs = qvwin::DrawRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].op, "RealizePalette");
    EXPECT_EQ(recs[0].palette, palette.m_hObject);
    EXPECT_EQ(recs[1].op, "BitBlt");
    EXPECT_EQ(recs[1].window, wnd.m_hWnd);
  }
  // Once the scope ends, the bitmap, the palette and every context have been released.
  EXPECT_EQ(qvwin::LiveGdiObjects(), objects);
  EXPECT_EQ(qvwin::LiveDeviceContexts(), 0);
}

TEST_F(FrameworkTest, TheWaitCursorShowsWhileItLives) {
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  {
    CWaitCursor outer;
    EXPECT_EQ(GetCursor(), wait);
    {
      CWaitCursor inner;
      SetCursor(arrow);  // a message box may change it
      // Restore sets the wait cursor again after something else changed it.
      inner.Restore();
      EXPECT_EQ(GetCursor(), wait);
    }
    // Ending the inner cursor keeps the wait cursor while the outer one lives; only the last one
    // to end brings back the arrow.
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
