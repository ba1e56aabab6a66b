// Start-up and shut-down of the add-in in Excel as the simexcel program runs it: the order
// of the calls (the Application object's Invoke lines among them), the failure of any
// step and what it leaves, the channel window, and Excel's auto-load list through which
// the next Excel starts the add-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "windows.h"

namespace {

using simexcel::CallRecord;

constexpr const char* kOleFailed =
    "Unable to initalise OLE automation.  If you have more than one copy of Microsoft Excel running please close "
    "them and try again.";
const char* const kFunctionNames[] = {
    "QUORVEX.COMMAND", "QUORVEX.ONSHEET.ACTIVATED", "QUORVEX.ONSHEET.DEACTIVATED", "QUORVEX.ONWINDOW",
    "QUORVEX.TCARD",   "QUORVEX.INITIALISE.OLE",
};

// An Application object of another Excel, standing first in the running-object table:
// it runs nothing of this Excel's, or raises when asked to run a macro.
class ForeignApplication : public qvole::DispatchObject {
 public:
  explicit ForeignApplication(bool raises) : m_raises(raises) {}

 protected:
  HRESULT OnInvoke(DISPID id, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO* error, UINT*) override {
    if (id != 350) return DISP_E_MEMBERNOTFOUND;
    if (m_raises) return qvole::DispatchException(error, E_FAIL, "Microsoft Excel", "Cannot run the macro.");
    if (result) {
      result->vt = VT_BOOL;
      result->boolVal = VARIANT_TRUE;
    }
    return S_OK;
  }

 private:
  bool m_raises;
};

class StartUpTest : public scenario::ExcelScenario {
 public:
  void TearDown() override {
    ExcelScenario::TearDown();
    if (m_foreign) m_foreign->Release();
  }

  // The calls of these functions in the log, as texts.
  std::vector<std::string> Calls(const std::set<std::string>& names) const {
    std::vector<std::string> calls;
    for (const CallRecord& r : m_host->Log())
      if (names.count(r.name)) calls.push_back(r.Text());
    return calls;
  }
  std::vector<std::string> Outside() const {
    std::vector<std::string> calls;
    for (const CallRecord& r : m_host->Log())
      if (r.outsideAddinCall) calls.push_back(r.Text());
    return calls;
  }
  std::string Title() {
    char text[128] = {};
    GetWindowTextA(windows().MainWindow(), text, sizeof text);
    return text;
  }
  // Excel's menu bars as `print menus` shows them.
  std::string Menus() {
    std::ostringstream out;
    for (const simexcel::shell::MenuBar& bar : simexcel::shell::Shell::Of(*m_host).menus().Bars())
      simexcel::shell::PrintMenuBar(bar, out);
    return out.str();
  }
  HWND Channel() const { return FindWindowA(nullptr, "QuorvexChannel"); }
  size_t NamesBound() {
    size_t bound = 0;
    for (const char* name : kFunctionNames)
      if (addins().FindByName(name)) ++bound;
    return bound;
  }
  // The add-in holds the Application object: a reference beyond Excel's own and the
  // running-object table's.
  bool HoldsLink() {
    simexcel::excelwin::ExcelAutomation& automation = windows().Automation();
    return automation.ApplicationReferences() > (automation.IsEntered() ? 2u : 1u);
  }
  // Whether the add-in's sheet hooks run: another sheet is activated and the framed
  // export of the hook would switch Excel's macro errors.
  bool HooksOn() {
    simexcel::Workbook* book = m_host->model().ActiveWorkbook();
    if (!book) return false;
    m_host->ClearLog();
    m_host->model().ActivateSheet(book->AddSheet(simexcel::kWorksheet));
    m_host->CheckActiveSheet();
    bool ran = !CallsOf("ERROR").empty();
    m_host->ClearLog();
    return ran;
  }
  // An Application object of another Excel, entered in the table before this Excel's;
  // that Excel quits again.
  void RegisterForeign(bool raises) {
    m_foreign = new ForeignApplication(raises);
    ASSERT_TRUE(SUCCEEDED(qvole::RegisterExcelApplication(m_foreign, m_host->version(), &m_foreignCookie)));
  }
  void RevokeForeign() { RevokeActiveObject(m_foreignCookie, nullptr); }
  simexcel::Host& Excel() { return host(); }
  simexcel::windows::ExcelWindows& Windows() { return windows(); }

  // What a complete start-up leaves, and what a failed one leaves: the message shown
  // once, Excel's own title, the hooks off, the link released; the names and the
  // channel window stay.
  void ExpectStarted() {
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Title(), "Microsoft Excel + Quorvex");
    EXPECT_TRUE(HoldsLink());
    EXPECT_TRUE(HooksOn());
  }
  void ExpectFailedCleanly(const std::string& message) {
    EXPECT_EQ(Messages(), std::vector<std::string>{message});
    EXPECT_EQ(Title(), "Microsoft Excel");
    EXPECT_FALSE(HoldsLink());
    EXPECT_FALSE(HooksOn());
    EXPECT_EQ(NamesBound(), 6u);
    EXPECT_NE(Channel(), nullptr);
  }

  qvole::DispatchObject* m_foreign = nullptr;
  DWORD m_foreignCookie = 0;
};

const std::set<std::string> kOrderCalls = {
    "REGISTER",  "NEW",          "CLOSE",         "XLMAIN.Message", "Application.ExecuteExcel4Macro",
    "APP.TITLE", "ON.SHEET",     "SET.NAME",      "ADD.MENU",       "DELETE.MENU",
    "OPEN",      "SHOW.TOOLBAR", "DELETE.TOOLBAR"};

TEST_F(StartUpTest, StartUpAndCloseInOrderUnderExcel7And8) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    StartExcel(version);
    qvwin::ClearSystemRecords();
    OpenAddin();

    std::vector<std::string> calls = Calls(kOrderCalls);
    ASSERT_GE(calls.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(calls[i].rfind("REGISTER(", 0), 0u) << calls[i];
    std::vector<std::string> started(calls.begin() + 7, calls.end());
    // The tests menu's submenus depend on which tests are registered: only the menu itself
    // is followed here.
    std::erase_if(started, [](const std::string& c) { return c.find(", \"&Quorvex\")") != std::string::npos; });
    // The report toolbar comes from the toolbar file of the add-in's system folder; it is
    // hidden, 640 wide, and placed (Excel 7 118 higher).
    const std::string library = calls[0].substr(10, calls[0].find('"', 10) - 10);  // REGISTER("<path>", ...
    const std::string folder = library.substr(0, library.rfind('\\'));
    std::vector<std::string> expected = {
        "Application.ExecuteExcel4Macro(\"QUORVEX.INITIALISE.OLE()\") -> TRUE",
        "APP.TITLE(\"Microsoft Excel + Quorvex\") -> TRUE",
        "ADD.MENU(10, {\"Quorvex Help\",\"\"}, \"Help\", 2) -> 2",
        "OPEN(\"" + folder + "\\system\\quorvex" + (version == 8 ? "8" : "5") + ".xlb\") -> TRUE",
        "SHOW.TOOLBAR(\"Report\", FALSE, , , , 640, 1) -> TRUE",
        std::string("SHOW.TOOLBAR(\"Report\", FALSE, , 660, ") + (version == 8 ? "135" : "17") + ", 640) -> TRUE",
        "ON.SHEET(, \"QUORVEX.ONSHEET.DEACTIVATED\", FALSE) -> TRUE",
        "ON.SHEET(, \"QUORVEX.ONSHEET.ACTIVATED\", TRUE) -> TRUE",
        "ADD.MENU(10, {\"&Quorvex\",\"\"}, 8) -> 8",
    };
    // Excel 8 starts Visual Basic with a module sheet made and closed again; Excel 7's
    // main window takes a message.
    if (version == 8) expected.insert(expected.begin(), {"NEW(6) -> TRUE", "CLOSE(FALSE) -> TRUE"});
    if (version == 7) expected.insert(expected.begin(), "XLMAIN.Message(1042) -> #EMPTY");
    // Excel 7 has its Help menu on the worksheet bar 10 and on bar 3 too.
    if (version == 7) expected.insert(expected.begin() + 4, "ADD.MENU(3, {\"Quorvex Help\",\"\"}, \"Help\", 2) -> 2");
    EXPECT_EQ(started, expected);
    EXPECT_EQ(Outside(), std::vector<std::string>{});
    EXPECT_TRUE(windows().Automation().IsEntered());
    ExpectStarted();
    EXPECT_NE(Channel(), nullptr);
    EXPECT_EQ(m_host->model().workbooks().size(), 1u);  // the module sheet's workbook is gone again
    // The auto-load dialog was shown and answered (its default, OK), so the user is not
    // asked again.
    DWORD shown = 1, size = sizeof shown;
    HKEY settings = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", 0, KEY_READ, &settings),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(settings, "ShowAutoLoad", nullptr, nullptr, reinterpret_cast<BYTE*>(&shown), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(shown, 0u);
    RegCloseKey(settings);

    // Loaded through LoadLibrary: DllMain ran InitInstance, which added the fonts, and
    // GetModuleFileName names the library as xlGetName does.
    std::vector<std::string> fonts;
    for (const qvwin::FontResourceCall& call : qvwin::FontResourceCalls()) fonts.push_back(call.file);
    EXPECT_EQ(fonts,
              (std::vector<std::string>{"C:\\WINDOWS\\FONTS\\VERDANA.TTF", "C:\\WINDOWS\\FONTS\\VERDANAB.TTF"}));
    char module[MAX_PATH] = {};
    GetModuleFileNameA(GetModuleHandleA("quorvex.xll"), module, sizeof module);
    EXPECT_NE(calls[0].find(std::string("REGISTER(\"") + module + "\""), std::string::npos) << calls[0];

    m_host->ClearLog();
    CloseAddin();
    std::vector<std::string> closing = {
        "APP.TITLE() -> TRUE",
        "DELETE.TOOLBAR(\"Report\") -> TRUE",
        "DELETE.MENU(10, \"Help\", \"Quorvex Help\") -> TRUE",
        "ON.SHEET(, \"\", FALSE) -> TRUE",
        "ON.SHEET(, \"\", TRUE) -> TRUE",
        "SET.NAME(\"QUORVEX.COMMAND\") -> TRUE",
        "SET.NAME(\"QUORVEX.ONSHEET.ACTIVATED\") -> TRUE",
        "SET.NAME(\"QUORVEX.ONSHEET.DEACTIVATED\") -> TRUE",
        "SET.NAME(\"QUORVEX.ONWINDOW\") -> TRUE",
        "SET.NAME(\"QUORVEX.TCARD\") -> TRUE",
        "SET.NAME(\"QUORVEX.INITIALISE.OLE\") -> TRUE",
    };
    if (version == 7) closing.insert(closing.begin() + 3, "DELETE.MENU(3, \"Help\", \"Quorvex Help\") -> TRUE");
    closing.insert(closing.begin() + (version == 7 ? 4 : 3), "DELETE.MENU(10, \"&Quorvex\") -> TRUE");
    std::vector<std::string> closed = Calls(kOrderCalls);
    std::erase_if(closed, [](const std::string& c) { return c.find("\"&Quorvex\", \"") != std::string::npos; });
    EXPECT_EQ(closed, closing);
    EXPECT_EQ(Outside(), std::vector<std::string>{});
    EXPECT_EQ(Channel(), nullptr);
    EXPECT_FALSE(HoldsLink());
    EXPECT_EQ(Title(), "Microsoft Excel");
    EXPECT_EQ(m_host->BadFrees(), 0u);
  }
}

TEST_F(StartUpTest, SecondOpenWithoutACloseDoesNotStartUpAgain) {
  StartExcel(8);
  OpenAddin();
  m_host->ClearLog();
  OpenAddin();
  EXPECT_EQ(CallsOf("REGISTER").size(), 7u);
  EXPECT_TRUE(Calls({"NEW", "Application.ExecuteExcel4Macro", "APP.TITLE", "ON.SHEET"}).empty());
  EXPECT_EQ(windows().Automation().ApplicationReferences(), 3u);  // Excel, the table, one link
}

// Each way the automation link can fail shows message 57503 once and undoes the start-up.
TEST_F(StartUpTest, AutomationFailuresShowTheirMessageOnceAndLeaveNothingStarted) {
  struct Case {
    const char* what;
    int version;
    std::function<void(StartUpTest&)> arrange, clear;  // the obstacle, and its end
  } cases[] = {
      {"OLE does not start", 8, [](StartUpTest&) { qvole::FailNextOleInitialize(E_OUTOFMEMORY); },
       [](StartUpTest&) {}},
      {"nothing in the table", 8, [](StartUpTest& t) { t.Excel().SetModuleSheetListener(nullptr); },
       [](StartUpTest& t) { t.Windows().Automation().Enter(); }},
      {"another Excel's object", 8, [](StartUpTest& t) { t.RegisterForeign(false); },
       [](StartUpTest& t) { t.RevokeForeign(); }},
      {"another Excel's object under Excel 7", 7, [](StartUpTest& t) { t.RegisterForeign(false); },
       [](StartUpTest& t) { t.RevokeForeign(); }},
      {"the confirmation raises", 8, [](StartUpTest& t) { t.RegisterForeign(true); },
       [](StartUpTest& t) { t.RevokeForeign(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartExcel(c.version);
    qvwin::ClearMessageBoxes();
    c.arrange(*this);
    OpenAddin();
    ExpectFailedCleanly(kOleFailed);
    EXPECT_EQ(Outside(), std::vector<std::string>{});
    if (m_foreign) {
      EXPECT_EQ(m_foreign->References(), 2u);  // its creator's and the table's
    }

    // The next xlAutoOpen, with the obstacle gone, starts fully.
    c.clear(*this);
    qvwin::ClearMessageBoxes();
    OpenAddin();
    ExpectStarted();
    if (m_foreign) {
      EXPECT_EQ(m_foreign->References(), 1u);
      m_foreign->Release();
      m_foreign = nullptr;
    }
  }
}

// Closing after a failed start-up deletes the names and the channel window and leaves
// Excel's title and menus alone.
TEST_F(StartUpTest, CloseAfterAFailedStartUpRemovesOnlyWhatOpeningMade) {
  StartExcel(8);
  qvole::FailNextOleInitialize(E_FAIL);
  OpenAddin();
  ASSERT_EQ(Messages(), std::vector<std::string>{kOleFailed});
  m_host->ClearLog();
  CloseAddin();
  EXPECT_EQ(CallsOf("SET.NAME").size(), 6u);
  EXPECT_TRUE(Calls({"APP.TITLE", "ON.SHEET"}).empty());
  EXPECT_EQ(Channel(), nullptr);
  EXPECT_EQ(Messages().size(), 1u);
}

// A failed Excel call at any point of start-up: either start-up completes (the call's
// failure is of no consequence) or it fails cleanly, and the next xlAutoOpen starts
// fully. Swept over every call start-up makes, Excel 7 and 8; a second pass fails every
// later call of the same function too, so that undo steps fail as well: the others
// still run and the link is still released.
TEST_F(StartUpTest, AFailedExcelCallAnywhereInStartUpLeavesACleanState) {
  for (int version : {7, 8}) {
    // The calls of a clean start-up after the registration, each as the n-th call of
    // its function since the add-in was opened.
    StartExcel(version);
    OpenAddin();
    std::vector<std::pair<int, int>> sweep;  // function, occurrence
    std::map<int, int> seen;
    bool registered = false;
    for (const CallRecord& r : m_host->Log()) {
      if (r.function < 0) continue;  // automation, not the C API
      int n = ++seen[r.function];
      if (r.name == "REGISTER") registered = true;
      if (registered && r.name != "REGISTER" && r.name != "xlFree") sweep.push_back({r.function, n});
    }
    ASSERT_GT(sweep.size(), 10u);
    std::set<std::string> failing;  // the functions whose failure fails start-up
    for (const auto& [function, occurrence] : sweep) {
      for (bool later : {false, true}) {
        SCOPED_TRACE(std::to_string(version) + ": " + simexcel::HandlerRegistry::NameOf(function) + " #" +
                     std::to_string(occurrence) + (later ? " and later" : ""));
        StartExcel(version);
        qvwin::ClearMessageBoxes();
        for (int k = occurrence; k <= (later ? occurrence + 8 : occurrence); ++k)
          m_host->InjectReturnCode(function, k, xlretFailed);
        OpenAddin();
        std::vector<std::string> shown = Messages();
        if (shown.empty()) {
          ExpectStarted();
        } else if (!later) {
          failing.insert(simexcel::HandlerRegistry::NameOf(function));
          ASSERT_EQ(shown.size(), 1u);
          ExpectFailedCleanly(shown[0]);
        } else {
          EXPECT_EQ(shown.size(), 1u);
          EXPECT_FALSE(HoldsLink());
          EXPECT_EQ(NamesBound(), 6u);
          EXPECT_NE(Channel(), nullptr);
        }
        m_host->ClearFaults();
        qvwin::ClearMessageBoxes();
        OpenAddin();
        ExpectStarted();
      }
    }
    // NEW and CLOSE (Excel 8), xlGetHwnd (Excel 7's automation start, then the parent of
    // the auto-load dialog), APP.TITLE, the menu calls, the report toolbar's calls (its
    // file, its buttons read, placed, hidden and disabled) and the ON.SHEET calls.
    std::set<std::string> expected = {"APP.TITLE",   "GET.BAR",      "ADD.MENU",   "ADD.COMMAND",
                                      "ON.SHEET",    "xlGetHwnd",    "OPEN",       "GET.TOOL",
                                      "GET.TOOLBAR", "SHOW.TOOLBAR", "ENABLE.TOOL"};
    if (version == 8) expected.insert({"NEW", "CLOSE"});
    EXPECT_EQ(failing, expected);
  }
}

// The Help submenu and the Data items come and go with the add-in: closing gives Excel's
// menus back as they were, reopening equals the first start, and a failed start-up leaves
// none of them.
TEST_F(StartUpTest, MenusComeWithStartUpAndGoWithCloseOrAFailure) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    StartExcel(version);
    const std::string before = Menus();
    OpenAddin();
    const std::string started = Menus();
    EXPECT_NE(started.find("  2 Quorvex Help\n      1 Contents and Index..."), std::string::npos) << started;
    EXPECT_TRUE(std::regex_search(
        started, std::regex("\n    [0-9]+ -\n    [0-9]+ &Dataset\\.\\.\\. -> QUORVEX\\.COMMAND\\(10004\\)\n"
                            "    [0-9]+ &Variable\\.\\.\\. -> QUORVEX\\.COMMAND\\(10012\\)\n")))
        << started;
    // The tests menu, 8th on the worksheet bar, holds the submenus of registered tests.
    EXPECT_NE(started.find("\n  8 &Quorvex\n"), std::string::npos) << started;
    CloseAddin();
    EXPECT_EQ(Menus(), before);
    OpenAddin();
    EXPECT_EQ(Menus(), started);
    CloseAddin();
    EXPECT_EQ(Menus(), before);

    StartExcel(version);
    qvwin::ClearMessageBoxes();
    m_host->InjectReturnCode(xlcOnSheet, 1, xlretFailed);
    OpenAddin();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Menus(), before);
  }
}

constexpr const char* kAddinKey = "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0";
constexpr const char* kExcelList = "SOFTWARE\\Microsoft\\Office\\8.0\\Excel\\Microsoft Excel";

void DeleteValue(const char* key, const char* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ | KEY_WRITE, &opened) != ERROR_SUCCESS) return;
  RegDeleteValueA(opened, name);
  RegCloseKey(opened);
}
bool ReadValue(const char* key, const char* name, void* data, DWORD size) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  const bool read = RegQueryValueExA(opened, name, nullptr, nullptr, static_cast<BYTE*>(data), &size) ==
                    ERROR_SUCCESS;
  RegCloseKey(opened);
  return read;
}

// The auto-load dialog at the first start: OK applies the box's state to Excel's list,
// closing it otherwise changes nothing there; either way the user is not asked again.
TEST_F(StartUpTest, AutoLoadDialogAppliesTheBoxOnlyOnOkAndAsksOnce) {
  struct Case {
    const char* what;
    std::function<void(qvwin::UserTurn&)> answer;
    bool listed;  // the add-in stands in Excel's start-up list afterwards
  } const cases[] = {
      {"ticked, OK",
       [](qvwin::UserTurn& t) {
         t.Click(9001);
         t.Click(IDOK);
       },
       true},
      {"left unticked, OK", [](qvwin::UserTurn& t) { t.Click(IDOK); }, false},
      {"ticked, closed",
       [](qvwin::UserTurn& t) {
         t.Click(9001);
         t.Press(VK_ESCAPE);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartExcel(8);
    DeleteValue(kAddinKey, "ShowAutoLoad");
    DeleteValue(kExcelList, "OPEN");
    int asked = 0;
    bool tickedAtStart = true;
    qvwin::SetUserScript([&](qvwin::UserTurn& turn) {
      if (turn.Kind() != qvwin::WaitKind::Dialog) return false;
      ++asked;
      tickedAtStart = turn.IsChecked(9001);
      c.answer(turn);
      return true;
    });
    OpenAddin();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(tickedAtStart);
    char value[MAX_PATH] = {};
    EXPECT_EQ(ReadValue(kExcelList, "OPEN", value, sizeof value), c.listed) << value;
    DWORD shown = 1;
    EXPECT_TRUE(ReadValue(kAddinKey, "ShowAutoLoad", &shown, sizeof shown));
    EXPECT_EQ(shown, 0u);
    CloseAddin();
    OpenAddin();  // asked once only
    EXPECT_EQ(asked, 1);
    qvwin::SetUserScript(nullptr);
  }
}

// ---- the channel window ----------------------------------------------------------------------

TEST_F(StartUpTest, ChannelRunsTutorialCodesThroughTheLinkInsideAnExcelCall) {
  StartExcel(8);
  OpenAddin();
  HWND channel = Channel();
  ASSERT_NE(channel, nullptr);
  m_host->ClearLog();
  EXPECT_EQ(SendMessageA(channel, WM_TCARD, 100, 0), 0);
  std::vector<std::string> calls = m_host->LogTexts();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "Application.ExecuteExcel4Macro(\"QUORVEX.TCARD(100)\") -> TRUE");
  EXPECT_EQ(CallsOf("ERROR"), (std::vector<std::string>{"ERROR(FALSE) -> TRUE", "ERROR(TRUE) -> TRUE"}));
  EXPECT_EQ(Outside(), std::vector<std::string>{});
  EXPECT_EQ(windows().Automation().ApplicationReferences(), 3u);  // nothing taken, nothing lost

  // Without the link (start-up failed), a tutorial code does nothing.
  StartExcel(8);
  qvole::FailNextOleInitialize(E_FAIL);
  OpenAddin();
  m_host->ClearLog();
  EXPECT_EQ(SendMessageA(Channel(), WM_TCARD, 100, 0), 0);
  EXPECT_TRUE(m_host->Log().empty());
}

TEST_F(StartUpTest, ChannelAsksAndSwitchesAutoLoadWithoutCallingExcel) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    StartExcel(version);
    OpenAddin();
    std::string path = CallsOf("REGISTER").at(0);
    path = path.substr(10, path.find('"', 10) - 10);  // REGISTER("<path>", ...
    const std::string key = version == 7 ? "SOFTWARE\\Microsoft\\Excel\\7.0"
                                         : "SOFTWARE\\Microsoft\\Office\\8.0\\Excel";
    auto read = [&](const std::string& section, const std::string& name) {
      HKEY handle = nullptr;
      std::string value = "(none)";
      if (RegOpenKeyExA(HKEY_CURRENT_USER, (key + "\\" + section).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return value;
      char buffer[512] = {};
      DWORD size = sizeof buffer, type = 0;
      if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
          ERROR_SUCCESS)
        value = buffer;
      RegCloseKey(handle);
      return value;
    };
    HWND channel = Channel();
    m_host->ClearLog();
    EXPECT_EQ(SendMessageA(channel, WM_USER, 0xFFFF, 0), 0);
    EXPECT_EQ(read("Microsoft Excel", "OPEN"), "(none)");
    EXPECT_EQ(SendMessageA(channel, WM_USER, 1, 0), 1);
    EXPECT_EQ(read("Microsoft Excel", "OPEN"), "/R \"" + path + "\"");
    EXPECT_EQ(read("Add-in Manager", path), "");
    EXPECT_EQ(SendMessageA(channel, WM_USER, 0xFFFF, 0), 1);
    EXPECT_EQ(SendMessageA(channel, WM_USER, 0, 0), 0);
    EXPECT_EQ(read("Microsoft Excel", "OPEN"), "(none)");
    EXPECT_EQ(SendMessageA(channel, WM_USER, 0xFFFF, 0), 0);
    EXPECT_TRUE(m_host->Log().empty()) << m_host->LogTexts().front();
  }
}

// ---- as a new user tries it --------------------------------------------------------------------

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The user enters the add-in in Excel's auto-load list through its channel window; the
// next Excel starts it without being told, until the user takes it out again.
TEST(SimexcelAutoLoad, TheListStartsTheAddinInTheNextExcelUntilItIsSwitchedOff) {
  scenario::MachineFolder machine;
  const std::string folder = machine.path();
  const std::string on = folder + "/on.script", off = folder + "/off.script";
  std::FILE* file = std::fopen(on.c_str(), "w");
  std::fputs("send QuorvexChannel WM_USER 1\n", file);
  std::fclose(file);
  file = std::fopen(off.c_str(), "w");
  std::fputs("send QuorvexChannel WM_USER 0\n", file);
  std::fclose(file);
  for (const char* excel : {"--excel 7", "--excel 8"}) {
    SCOPED_TRACE(excel);
    const std::string addin = std::string(" --addin '") + QUORVEX_XLL_PATH + "'";
    scenario::SimexcelRun first = scenario::RunSimexcel(folder,
                                                        std::string(excel) + addin + " --log --script '" + on + "'");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("send \"QuorvexChannel\" WM_USER 1 -> 1\n"), std::string::npos) << first.output;
    EXPECT_EQ(Count(first.output, "[outside]"), 0u) << first.output;

    scenario::SimexcelRun second = scenario::RunSimexcel(folder,
                                                         std::string(excel) + " --log --script '" + off + "'");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(Count(second.output, "REGISTER("), 7u) << second.output;
    EXPECT_EQ(Count(second.output, "APP.TITLE(\"Microsoft Excel + Quorvex\")"), 1u) << second.output;

    scenario::SimexcelRun third = scenario::RunSimexcel(folder, std::string(excel) + " --log");
    EXPECT_EQ(third.status, 0) << third.output;
    EXPECT_EQ(Count(third.output, "REGISTER("), 0u) << third.output;
  }
}

}  // namespace
