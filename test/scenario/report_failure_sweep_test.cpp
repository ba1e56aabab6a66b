// A failed Excel call anywhere along a report's road: every call of one update, and of one
// new report, fails in turn. After each, either the report stands complete (the same
// sheet, cell for cell and name for name, as a clean run makes it) or nothing that was
// there before has changed and the user was told; no sheet, workbook or name is left
// over, and the status bar, ECHO and CANCEL.KEY are as they were.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scenario_support.h"
#include "windows.h"

namespace {

const std::string kExample = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/Examples/2indep.xls";
const char* const kReportBar = "button \"Report\" ";
enum Button { kDiscard = 2, kUpdate = 4 };

class ReportFailureSweepTest : public scenario::ExcelScenario {
 protected:
  // Excel with the add-in, the example, and its Mann-Whitney report "Mann-Whitney 1".
  void Start() {
    StartExcel(8);
    OpenAddin();
    std::string error;
    ASSERT_NE(m_host->OpenFile(kExample, &error), nullptr) << error;
    Run("select [2indep.xls]Data!B4\nanswer ok\ndialog ok\ndialog choose 5031 2\ndialog choose 5032 3\ndialog ok\n"
        "run QUORVEX.COMMAND(1043)\n");
    ASSERT_NE(Report("Mann-Whitney 1"), nullptr);
    qvwin::ClearMessageBoxes();
  }

  // Every workbook with its sheets and names, the sheets with their names and what they
  // show; a sheet's name stands as "SHEET" inside its own print. Sheet ids are left out:
  // an updated report is a new sheet.
  std::string Snapshot() const {
    std::ostringstream out;
    for (const auto& book : m_host->model().workbooks()) {
      out << "book " << book->name() << " names " << book->names().size() << "\n";
      for (const auto& sheet : book->sheets()) out << "  " << sheet->name() << "\n" << Print(*sheet);
    }
    const simexcel::Application& app = m_host->app();
    out << "status \"" << app.statusText << "\" echo " << app.screenUpdating << " cancel key " << app.cancelKey
        << " escape " << app.escapePending << "\n";
    return out.str();
  }
  static std::string Print(const simexcel::Sheet& sheet) {
    std::ostringstream printed;
    simexcel::shell::PrintSheet(sheet, printed);
    std::string text = printed.str();
    for (size_t at = text.find(sheet.name()); at != std::string::npos; at = text.find(sheet.name(), at))
      text.replace(at, sheet.name().size(), "SHEET");
    return text;
  }

  // The C API calls of one clean run of the command, each as the n-th call of its
  // function, in order, up to the end of the report's own work: the status bar cleared
  // for the last time before the report toolbar follows the active sheet (the
  // toolbar's calls are not the report's). `own` marks the calls from the command's
  // first status-bar text on: before it the dispatcher makes sure of where the user
  // stands, and a failure there ends the command before it begins, silently, as a click
  // off a report or off the data does.
  struct Call {
    int function;
    int occurrence;
    bool own;
  };
  std::vector<Call> CallsOf(const std::function<void()>& command) {
    m_host->ClearLog();
    command();
    std::vector<Call> calls;
    std::map<int, int> seen;
    bool own = false;
    size_t end = 0;
    for (const simexcel::CallRecord& r : m_host->Log()) {
      if (r.function < 0) continue;  // automation, not the C API
      const std::string text = r.Text();
      if (r.name == "ENABLE.TOOL") break;
      own = own || text.rfind("MESSAGE(TRUE, ", 0) == 0;
      calls.push_back({r.function, ++seen[r.function], own});
      if (text.rfind("MESSAGE(FALSE)", 0) == 0) end = calls.size();
    }
    calls.resize(end);
    return calls;
  }
  static std::string Describe(const Call& call) {
    return simexcel::HandlerRegistry::NameOf(call.function) + " #" + std::to_string(call.occurrence);
  }
  // Nothing changed: the user was told, unless the command never began.
  void ExpectToldOrNotBegun(const Call& call) {
    if (call.own)
      EXPECT_EQ(Messages().size(), 1u);
    else
      EXPECT_LE(Messages().size(), 1u);
  }
};

// Update on "Mann-Whitney 1": the data are unchanged, so the updated report shows what the
// old one showed.
TEST_F(ReportFailureSweepTest, AFailedCallAnywhereInAnUpdateKeepsTheOldReportOrMakesTheNewOne) {
  Start();
  const auto select = [&] { Run("select '[Unfiled reports]Mann-Whitney 1'!A1\n"); };
  const auto update = [&] { Run(std::string(kReportBar) + std::to_string(kUpdate)); };
  select();
  update();
  const std::string before = Snapshot();
  const std::vector<Call> calls = CallsOf(update);
  ASSERT_GT(calls.size(), 100u);
  select();
  ASSERT_EQ(Snapshot(), before);
  ASSERT_TRUE(Messages().empty()) << Messages().front();
  int replaced = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(Describe(call));
    select();
    const uint32_t old = Report("Mann-Whitney 1")->id();
    qvwin::ClearMessageBoxes();
    m_host->InjectReturnCode(call.function, call.occurrence, xlretFailed);
    update();
    m_host->ClearFaults();
    const simexcel::Sheet* now = Report("Mann-Whitney 1");
    ASSERT_NE(now, nullptr);
    if (now->id() != old) {
      ++replaced;
      EXPECT_TRUE(Messages().empty()) << Messages().front();
    } else {
      ExpectToldOrNotBegun(call);
    }
    ASSERT_EQ(Snapshot(), before);
  }
  EXPECT_GT(replaced, 0);
}

// A new report from the menu beside "Mann-Whitney 1": "Mann-Whitney N" as a clean run makes
// it, or nothing new and a message. The new report is discarded after each case.
TEST_F(ReportFailureSweepTest, AFailedCallAnywhereInANewReportLeavesItCompleteOrNothing) {
  Start();
  const auto runNew = [&] {
    // The parameters dialog is answered when it comes; a message box takes its default.
    qvwin::ScriptedUser user;
    user.Choose(5031, 1).Choose(5032, 2).Click(IDOK);
    const qvwin::UserScript previous = qvwin::SetUserScript(user.Script());
    Runs("QUORVEX.COMMAND(1043)");
    qvwin::SetUserScript(previous);
  };
  const auto select = [&] { Run("select [2indep.xls]Data!B4\n"); };
  // The report the clean run makes, then the state without it.
  select();
  runNew();
  simexcel::Workbook* unfiled = UnfiledReports();
  ASSERT_NE(unfiled, nullptr);
  ASSERT_EQ(unfiled->SheetCount(), 2);
  const std::string made = Print(*unfiled->SheetAt(1));
  Run(std::string(kReportBar) + std::to_string(kDiscard));
  select();
  const std::string before = Snapshot();
  const std::vector<Call> calls = CallsOf(runNew);
  ASSERT_GT(calls.size(), 100u);
  ASSERT_EQ(UnfiledReports()->SheetCount(), 2);
  Run(std::string(kReportBar) + std::to_string(kDiscard));
  select();
  ASSERT_EQ(Snapshot(), before);
  int completed = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(Describe(call));
    qvwin::ClearMessageBoxes();
    m_host->InjectReturnCode(call.function, call.occurrence, xlretFailed);
    runNew();
    m_host->ClearFaults();
    simexcel::Workbook* book = UnfiledReports();
    ASSERT_NE(book, nullptr);
    if (book->SheetCount() == 2) {
      ++completed;
      EXPECT_EQ(Print(*book->SheetAt(1)), made);
      EXPECT_TRUE(Messages().empty()) << Messages().front();
      Run(std::string(kReportBar) + std::to_string(kDiscard));
    } else {
      ExpectToldOrNotBegun(call);
    }
    ASSERT_EQ(Snapshot(), before);
    select();
  }
  EXPECT_GT(completed, 0);
}

}  // namespace
