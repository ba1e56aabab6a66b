// The splash and the About box: the splash's time, its end by a dialog and by the
// shut-down, a missing picture; the About box's layout through the drawing records.
#include <gtest/gtest.h>

#include "app/about.h"
#include "app/splash.h"
#include "framework/testing.h"
#include "support_layer.h"
#include "ui/ui_dialog.h"
#include "win_module.h"
#include "win_testing_ui.h"
#include "xll/xlservices.h"

using namespace layer_test;

namespace {

// Excel's main window, and the add-in's resources for the application object.
class SplashTest : public ExcelTest {
 protected:
  // Reports version 8, the test's window as Excel's, and no automation link; the command bar,
  // unmerge and macro calls do nothing.
  class Services : public XlServices {
   public:
    int32_t GetExcelVersion() override { return 8; }
    HWND GetExcelHwnd() override { return window; }
    bool HasAutomationLink() override { return false; }
    void SetCommandBarEnabled(const char*, bool) override {}
    void UnMergeActiveCell() override {}
    void ExecuteExcel4Macro(const char*, VARIANT*) override {}
    HWND window = nullptr;
  };

  void SetUp() override {
    ExcelTest::SetUp();
    qvwin::ResetUi();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.lpszClassName = "QvSplashTestExcel";
    ::RegisterClassA(&wc);
    // A visible 800 by 600 top-level window titled "Microsoft Excel", whose enabled state and
    // focus the tests check.
    services_.window = ::CreateWindowExA(0, "QvSplashTestExcel", "Microsoft Excel", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                         0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    // The previous services are kept so TearDown can restore them.
    previous_ = SetXlServices(&services_);
    savedInstance_ = AfxGetApp()->m_hInstance;
    UseResources("quorvex.xll");
    // The count of live GDI objects after setup; tests compare against it to show the splash
    // releases everything it made.
    gdiBefore_ = qvwin::LiveGdiObjects();
  }
  void TearDown() override {
    // Any splash still open is closed before the checks that the modal depth is back to 0 and that
    // no window procedure exception was caught.
    SplashClose();
    EXPECT_EQ(ModalStateDepth(), 0);
    EXPECT_TRUE(qvfw::WndProcExceptions().empty());
    AfxGetApp()->m_hInstance = savedInstance_;
    SetXlServices(previous_);
    FreeExcelDialogFont();
    qvfw::DeleteTempMaps();
    qvwin::ResetUi();
    ExcelTest::TearDown();
  }
  void UseResources(const char* module) { AfxGetApp()->m_hInstance = qvwin::ResourceModule(module); }
  HWND Excel() const { return services_.window; }

  Services services_;
  XlServices* previous_ = nullptr;
  HINSTANCE savedInstance_ = nullptr;
  int gdiBefore_ = 0;
};

TEST_F(SplashTest, SplashShowsFor1500MsWithExcelDisabled) {
  SplashOpen();
  ASSERT_TRUE(SplashIsOpen());
  HWND splash = WndSplash::Current()->m_hWnd;
  RECT r;
  ::GetWindowRect(splash, &r);
  EXPECT_EQ(r.right - r.left, 320);  // bitmap 167
  EXPECT_EQ(r.bottom - r.top, 180);
  EXPECT_FALSE(::IsWindowEnabled(Excel()));
  EXPECT_EQ(ModalStateDepth(), 1);
  // 1499 ms leave it open and one more closes it: the splash ends exactly at 1500 ms.
  qvwin::RunFor(1499);
  EXPECT_TRUE(SplashIsOpen());
  qvwin::RunFor(1);
  EXPECT_FALSE(SplashIsOpen());
  EXPECT_FALSE(::IsWindow(splash));
  EXPECT_TRUE(::IsWindowEnabled(Excel()));
  EXPECT_EQ(ModalStateDepth(), 0);
  EXPECT_EQ(thePaletteWindow, nullptr);
  EXPECT_EQ(qvwin::LiveGdiObjects(), gdiBefore_);
}

TEST_F(SplashTest, DialogOpeningClosesTheSplashFirst) {
  SplashOpen();
  bool splashAtBox = true;
  int depthAtBox = 0;
  // Runs while the message box is up and records whether the splash was still open and the modal
  // depth at that moment.
  qvwin::SetUserScript([&](qvwin::UserTurn&) {
    splashAtBox = SplashIsOpen();
    depthAtBox = ModalStateDepth();
    return false;
  });
  WndMessageBox::Show("Welcome", MB_OK, 0);
  EXPECT_FALSE(splashAtBox);
  // A depth of 1 at the box is the box's own, the splash's having already ended.
  EXPECT_EQ(depthAtBox, 1);
  EXPECT_TRUE(::IsWindowEnabled(Excel()));
  EXPECT_EQ(ModalStateDepth(), 0);
}

TEST_F(SplashTest, ShutDownClosesAnOpenSplash) {
  SplashOpen();
  ::SetFocus(WndSplash::Current()->m_hWnd);
  SplashClose();  // within the 1500 ms, as a script that quits at once does
  EXPECT_FALSE(SplashIsOpen());
  EXPECT_TRUE(::IsWindowEnabled(Excel()));
  EXPECT_EQ(::GetFocus(), Excel());
  EXPECT_EQ(ModalStateDepth(), 0);
  qvwin::RunFor(2000);  // no timer left behind to fire on a deleted splash
  SplashClose();        // nothing open: nothing happens
}

TEST_F(SplashTest, MissingPictureMeansNoSplashAndNothingLeft) {
  // A module that cannot be found, so the splash picture cannot be loaded.
  UseResources("no such module");
  EXPECT_NO_THROW(SplashOpen());
  EXPECT_FALSE(SplashIsOpen());
  EXPECT_TRUE(::IsWindowEnabled(Excel()));
  EXPECT_EQ(ModalStateDepth(), 0);
  EXPECT_EQ(qvwin::LiveGdiObjects(), gdiBefore_);
}

TEST_F(SplashTest, AboutBoxLaysOutVersionNoticesAndModules) {
  std::vector<qvwin::DrawRecord> texts;
  std::vector<qvwin::DrawRecord> edges;
  RECT client{};
  // At the About box's turn: measure its client area, clear the records, force a synchronous
  // repaint, keep that window's text and edge records, then press OK.
  qvwin::SetUserScript([&](qvwin::UserTurn& turn) {
    HWND about = turn.Window();
    ::GetClientRect(about, &client);
    qvwin::ClearDrawRecords();
    ::RedrawWindow(about, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (const auto& r : qvwin::DrawRecords()) {
      if (r.window != about) continue;
      if (r.op == "TextOut" || r.op == "DrawText") texts.push_back(r);
      if (r.op == "DrawEdge") edges.push_back(r);
    }
    turn.Click(IDOK);
    return true;
  });
  // 132 becomes "version 1.32" alongside the date string; one module line is listed.
  DialogAbout about(nullptr, 132, "Oct  1 1998", {{"General", "v1.32"}});
  EXPECT_EQ(about.DoModal(), IDOK);
  ASSERT_GE(texts.size(), 8u);  // the licence text wraps onto a second line
  struct Expected {
    const char* text;
    int x, y, weight, height;
  } const expected[] = {
      {"  version 1.32 (Oct  1 1998)", 210, 24, 700, -11},
      {"Statistical analysis for Microsoft Excel.", 97, 40, 700, -11},
      {"Modules:", 100, 155, 700, -11},
      {"General", 100, 173, 400, -11},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(texts[i].text, expected[i].text);
    EXPECT_EQ(texts[i].args[0], expected[i].x);
    EXPECT_EQ(texts[i].args[1], expected[i].y);
    EXPECT_EQ(texts[i].fontFace, "Arial");
    EXPECT_EQ(texts[i].fontWeight, expected[i].weight);
    // Negative heights are character heights in logical units, as in a LOGFONT.
    EXPECT_EQ(texts[i].fontHeight, expected[i].height);
    EXPECT_EQ(texts[i].textColor, RGB(0, 0, 0));
  }
  // The version is right-aligned 6 pixels inside the list's right end.
  EXPECT_EQ(texts[4].text, "v1.32");
  EXPECT_EQ(texts[4].args[1], 173);
  // The list's right end is at 100 + (client.right - 120), so the version starts left of that,
  // less 6.
  EXPECT_LT(texts[4].args[0], 100 + (client.right - 120) - 6);
  EXPECT_EQ(texts[5].text, "Quorvex and its documentation are protected by copyright.");
  EXPECT_EQ(texts[5].fontHeight, -9);  // Arial 7
  EXPECT_EQ(texts[5].args[1], client.bottom - 54);
  EXPECT_EQ(texts[6].text.substr(0, 17), "Use of this softw");
  ASSERT_EQ(edges.size(), 2u);
  // A sunken frame around the list from (94, 169) to the list's right end and 239.
  EXPECT_EQ(edges[0].args, (std::vector<int32_t>{94, 169, 100 + client.right - 120, 239, EDGE_SUNKEN, BF_RECT}));
  EXPECT_EQ(edges[1].args[1], client.bottom - 64);
  EXPECT_EQ(edges[1].args[5], BF_TOP);
  EXPECT_GE(client.right, 360);        // the bitmap's width fits
  EXPECT_GT(client.bottom - 64, 239);  // the etched line lies below the list
}

}  // namespace

// The About box lists the add-in's module list as it stands: the one module, General.
TEST_F(SplashTest, AboutBoxListsTheRegisteredModules) {
  std::vector<DialogAbout::ModuleLine> lines = DialogAbout::RegisteredModules();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "General");
  EXPECT_EQ(lines[0].version, "v1.32");
}
