// The report toolbar against the simulated Excel's toolbars: what each hand-over of a
// report (or of none) does to the toolbar and its buttons, depending on the sheet that
// is active, and what its deletion at shut-down lets go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/report_bar.h"
#include "framework/afxwin.h"
#include "simexcel/shell.h"
#include "support_layer.h"
#include "win_module.h"
#include "xll/xlname.h"

using namespace layer_test;

namespace {

const int kButtons[] = {1, 2, 4, 5, 7};  // gaps at 3 and 6

class ReportBarTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    saved_ = AfxGetApp()->m_hInstance;
    AfxGetApp()->m_hInstance = qvwin::ResourceModule("quorvex.xll");
    // "Data" and "Other" are report sheets; a third sheet is a plain worksheet.
    for (const XlSheet& sheet : {Data(), Other()}) {
      XlOper record(3, 1);
      static_cast<XlOper&>(record.Element(0, 0)).SetNumber(1);
      static_cast<XlOper&>(record.Element(1, 0)).SetNumber(1043);
      static_cast<XlOper&>(record.Element(2, 0)).SetString("Mann-Whitney test");
      XlName(sheet, "__sm_TV_0").SetValues(record, false);
    }
    plain_ = model().ActiveWorkbook()->AddSheet(simexcel::kWorksheet)->id();
    const char* source = std::getenv("QUORVEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    bar_.Install(source);
  }
  void TearDown() override {
    bar_.Delete();
    ClearCommandTable();
    AfxGetApp()->m_hInstance = saved_;
    ExcelTest::TearDown();
  }

  void Activate(uint32_t sheet) { model().ActivateSheet(model().FindSheet(sheet)); }
  // "shown, 5 enabled" or "hidden, 0 enabled".
  std::string State() {
    const simexcel::shell::Toolbar* bar = simexcel::shell::Shell::Of(host()).toolbars().Find("Report");
    if (bar == nullptr) return "none";
    int enabled = 0;
    for (int position : kButtons)
      if (bar->tools[static_cast<size_t>(position - 1)].enabled) ++enabled;
    return std::string(bar->visible ? "shown, " : "hidden, ") + std::to_string(enabled) + " enabled";
  }

  ReportBar bar_;
  uint32_t plain_ = 0;
  HINSTANCE saved_ = nullptr;
};

// The user's sheet changes arrive as "no report" (the deactivation), then the new
// sheet's report when it is one (the activation).
TEST_F(ReportBarTest, HandOversShowTheToolbarOnlyWhileAReportIsHeld) {
  EXPECT_EQ(State(), "hidden, 0 enabled");
  CRefPtr<ReportExcel> data(new ReportExcel(Data(), true));
  bar_.SetActiveReport(data);
  EXPECT_EQ(State(), "shown, 5 enabled");

  // To another report sheet: the deactivation leaves the toolbar alone.
  Activate(Other().GetId());
  bar_.SetActiveReport(nullptr);
  EXPECT_FALSE(bar_.HasReport());
  EXPECT_EQ(State(), "shown, 5 enabled");
  CRefPtr<ReportExcel> other(new ReportExcel(Other(), true));
  bar_.SetActiveReport(other);
  EXPECT_EQ(bar_.GetReport(), other.Get());
  EXPECT_EQ(State(), "shown, 5 enabled");

  // "No report" while the held report's own sheet is still active (the refresh after a
  // report command): hidden until the activation that follows.
  bar_.SetActiveReport(nullptr);
  EXPECT_EQ(State(), "hidden, 0 enabled");
  bar_.SetActiveReport(other);
  EXPECT_EQ(State(), "shown, 5 enabled");

  // To a plain worksheet and back.
  Activate(plain_);
  bar_.SetActiveReport(nullptr);
  EXPECT_EQ(State(), "hidden, 0 enabled");
  Activate(Data().GetId());
  bar_.SetActiveReport(data);
  EXPECT_EQ(State(), "shown, 5 enabled");

  // In copy mode Excel's toolbars are left alone: the buttons follow, the toolbar lags.
  Activate(plain_);
  host().app().cutCopyMode = 2;
  bar_.SetActiveReport(nullptr);
  EXPECT_EQ(State(), "shown, 0 enabled");
}

// At shut-down the toolbar goes and the held report is let go there, inside Excel's call;
// the next start adds the commands disabled, and the next report enables them again.
TEST_F(ReportBarTest, DeletionLetsTheReportGoAndTheNextStartEnablesAgain) {
  CRefPtr<ReportExcel> report(new ReportExcel(Data(), true));
  bar_.SetActiveReport(report);
  ASSERT_EQ(report->GetRefCount(), 2);
  bar_.Delete();
  EXPECT_EQ(report->GetRefCount(), 1);
  EXPECT_FALSE(bar_.HasReport());
  EXPECT_EQ(State(), "none");

  ClearCommandTable();
  bar_.Install(std::getenv("QUORVEX_SOURCE_DIR"));
  EXPECT_EQ(State(), "hidden, 0 enabled");
  bar_.SetActiveReport(report);
  EXPECT_EQ(State(), "shown, 5 enabled");
}

}  // namespace
