// The exports and the export frame against the simulated Excel: the version guard, the
// order of the guards around an operation, the registration of the command functions,
// the values handed back, and that nothing thrown by an operation leaves an export.
//
// The add-in's own path (xlGetName), REGISTER and REGISTER.ID are answered by probes
// here: the real ones need the add-in loaded as a library, which the scenario tests do.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/stdexception.h"
#include "support_layer.h"
#include "win_testing_ui.h"
#include "app/exports.h"
#include "app/xll_application.h"
#include "xll/xlref.h"
#include "xll/xlservices.h"
#include "xll/xlstatus.h"

using namespace layer_test;

namespace {

constexpr const char* kAddinPath = "C:\\Addins\\quorvex.xll";
constexpr double kExecuteCommandId = 4242;
constexpr const char* kRefusal =
    "This version of Quorvex is for Excel 95/97.  Please contact your supplier for the appropriate version.";

double g_nextRegisterId = 1;

int ProbeGetName(simexcel::CallContext& ctx) { return ctx.AnswerText(kAddinPath); }
int ProbeRegister(simexcel::CallContext& ctx) { return ctx.AnswerNumber(g_nextRegisterId++); }
int ProbeRegisterId(simexcel::CallContext& ctx) {
  if (!ctx.Arg(1).IsText() || ctx.Arg(1).str() != "xlExecuteCommand") return ctx.AnswerError(xlerrValue);
  return ctx.AnswerNumber(kExecuteCommandId);
}

const simexcel::HandlerRegistration kGetNameProbe(xlGetName, "xlGetName", ProbeGetName, 0, 0);
const simexcel::HandlerRegistration kRegisterProbe(xlfRegister, "REGISTER", ProbeRegister, 1, 30);
const simexcel::HandlerRegistration kRegisterIdProbe(xlfRegisterId, "REGISTER.ID", ProbeRegisterId, 2, 3);

// What an operation throws.
enum class Failure { kNone, kStd, kExcel, kMemory, kCancelKey, kStandardLibrary };

[[noreturn]] void Raise(Failure failure) {
  switch (failure) {
    case Failure::kStd:
      CStdException::Throw("operation failed", 64);
    case Failure::kExcel:
      XlException::ThrowId(IDS_EXCEL_FAILED, xlerrRef);
    case Failure::kMemory:
      ThrowMemoryException();
    case Failure::kCancelKey:
      throw &theCancelKeyException;
    case Failure::kStandardLibrary:
    case Failure::kNone:
      throw std::bad_alloc();
  }
  throw std::bad_alloc();
}

// An application whose slots record that they ran and fail when asked.
class RecordingXll : public XLL {
 public:
  explicit RecordingXll(const XllRegistration* derived = nullptr) : XLL(1, derived) {}

  void OnAutoOpen() override {
    Run("open", [this] { XLL::OnAutoOpen(); });
  }
  void OnAutoClose() override {
    Run("close", [this] { XLL::OnAutoClose(); });
  }
  bool OnCommand(int32_t id) override {
    Run("command " + std::to_string(id), [] {});
    return commandResult;
  }
  void OnTCard(int32_t code) override {
    Run("tcard " + std::to_string(code), [] {});
  }
  void OnSheetActivated() override {
    Run("activated", [] {});
  }
  void OnSheetDeactivated() override {
    Run("deactivated", [] {});
  }
  void OnAutoAdd() override {
    Run("add", [] {});
  }
  void OnAutoRemove() override {
    Run("remove", [] {});
  }
  XlOper OnAutoRegister(const char* procedure) override {
    XlOper result;
    Run(std::string("register ") + procedure, [&] { result = XLL::OnAutoRegister(procedure); });
    return result;
  }

  std::vector<std::string> ran;
  Failure failure = Failure::kNone;
  bool commandResult = false;

 private:
  template <typename F>
  void Run(const std::string& what, F base) {
    ran.push_back(what);
    if (failure != Failure::kNone) Raise(failure);
    base();
  }
};

class ExportTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    Restart(8);
  }
  void TearDown() override {
    m_app.reset();
    ExcelTest::TearDown();
  }

  // Excel of a version, and a newly loaded add-in: no framed call has run yet.
  void Restart(int version, const XllRegistration* derived = nullptr) {
    m_app.reset();
    Start(version);
    theLastRow = 0;
    m_app = std::make_unique<RecordingXll>(derived);
    g_nextRegisterId = 1;
    theCommandId = 0;
    qvwin::ClearMessageBoxes();
  }

  RecordingXll& app() { return *m_app; }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const qvwin::MessageBoxRecord& box : qvwin::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  std::unique_ptr<RecordingXll> m_app;
};

// ---- the entry guard --------------------------------------------------------------------

TEST_F(ExportTest, FirstFramedCallSetsTheLastRowAndRefusesOtherVersionsOnce) {
  struct Case {
    int version;
    uint16_t lastRow;
    bool refused;
  } cases[] = {{7, 0x3FFF, false}, {8, 0xFFFF, false}, {6, 0x3FFF, true}, {9, 0xFFFF, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Restart(c.version);
    EXPECT_EQ(xlOnTCard(5), 1);
    EXPECT_EQ(theLastRow, c.lastRow);
    if (c.refused) {
      // Shown once, with the message's id as help topic; the operation did not run.
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{kRefusal});
      EXPECT_EQ(qvwin::MessageBoxes().at(0).helpId, 57499u);
      EXPECT_TRUE(app().ran.empty());
      EXPECT_TRUE(CallsOf("ERROR") == std::vector<std::string>{"ERROR(TRUE) -> TRUE"});
    } else {
      EXPECT_TRUE(MessageTexts().empty());
      EXPECT_EQ(app().ran, std::vector<std::string>{"tcard 5"});
    }
    // Later calls run normally, and the version is read only once.
    EXPECT_EQ(xlOnTCard(6), 1);
    EXPECT_EQ(app().ran.back(), "tcard 6");
    EXPECT_EQ(MessageTexts().size(), c.refused ? 1u : 0u);
    EXPECT_EQ(CallsOf("GET.WORKSPACE").front(), "GET.WORKSPACE(2) -> \"" + std::to_string(c.version) + ".0\"");
    EXPECT_EQ(CallNames().front(), "GET.WORKSPACE");
    size_t versionReads = 0;
    for (const std::string& call : CallsOf("GET.WORKSPACE"))
      if (call.rfind("GET.WORKSPACE(2)", 0) == 0) ++versionReads;
    EXPECT_EQ(versionReads, 1u);
  }
}

TEST_F(ExportTest, RefusedFirstCallReturnsTheExportsUsualValues) {
  Restart(9);
  LPXLOPER result = xlAutoRegister(&XlOper::Missing);
  EXPECT_EQ(result, &theRegisterResult);
  EXPECT_TRUE(theRegisterResult.EqualsError(xlerrNA));
  EXPECT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(xlAutoOpen(), 1);
  EXPECT_EQ(app().ran, std::vector<std::string>{"open"});
}

TEST_F(ExportTest, ExcelLayerSeesTheVersionTheEntryGuardReadAndTheApplicationsLink) {
  // Before the first framed call the layer goes by its last row, without asking Excel.
  XlServices* services = GetXlServices();
  ASSERT_NE(services, nullptr);
  theLastRow = kLastRowExcel7;
  EXPECT_EQ(XlExcelVersion(), 7);
  theLastRow = 0;
  EXPECT_TRUE(Calls().empty());

  Restart(9);
  xlOnWindow();
  EXPECT_EQ(XlExcelVersion(), 9);
  EXPECT_FALSE(GetXlServices()->HasAutomationLink());
  EXPECT_EQ(GetXlServices()->GetExcelHwnd(), nullptr);

  // What the layer does through the automation link reaches the application's slots,
  // which a later application fills.
  struct LinkedXll : XLL {
    LinkedXll() : XLL(1) {}
    bool HasAutomationLink() const override { return true; }
    void ExecuteExcel4Macro(const char* macroText, VARIANT*) override { macros.push_back(macroText); }
    std::vector<std::string> macros;
  };
  XlServices* before = GetXlServices();
  {
    LinkedXll linked;
    EXPECT_NE(GetXlServices(), before);
    ::ExecuteExcel4Macro("QUORVEX.INITIALISE.OLE");
    EXPECT_EQ(linked.macros, std::vector<std::string>{"QUORVEX.INITIALISE.OLE"});
    // The base still has no way to reach the command bars.
    EXPECT_FALSE(XlExceptionText([] { GetXlServices()->SetCommandBarEnabled("Chart", true); }).empty());
  }
  // An application made for a while hands theXll and the services back when it goes.
  EXPECT_EQ(GetXlServices(), before);
  EXPECT_EQ(theXll, &app());
}

// ---- the frame's order ------------------------------------------------------------------------

TEST_F(ExportTest, GuardsRunInsideTheFramesStatusScope) {
  ASSERT_EQ(xlOnWindow(), 1);  // the version is known from here on
  {
    // An enclosing scope that allows ESC: the frame's own scope refuses it, and the
    // enclosing one is applied again only after the exit guard.
    XlStatusScope outer(0, true, true);
    for (Failure failure : {Failure::kNone, Failure::kStd}) {
      SCOPED_TRACE(static_cast<int>(failure));
      app().failure = failure;
      ClearLog();
      EXPECT_EQ(xlOnSheetActivated(), 1);
      std::vector<std::string> calls = Calls();
      ASSERT_GE(calls.size(), 4u);
      EXPECT_EQ(calls.front(), "ERROR(FALSE) -> TRUE");
      EXPECT_EQ(calls[1], "CANCEL.KEY(0) -> TRUE");
      size_t exitGuard = 0, reapplied = 0;
      for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == "ERROR(TRUE) -> TRUE") exitGuard = i;
        if (calls[i] == "CANCEL.KEY(1) -> TRUE") reapplied = i;
      }
      EXPECT_GT(exitGuard, 1u);
      EXPECT_GT(reapplied, exitGuard);
      EXPECT_EQ(XlStatusScope::current, &outer);
    }
  }
  EXPECT_EQ(app().ran, (std::vector<std::string>{"activated", "activated"}));
}

TEST_F(ExportTest, NothingThrownByAnOperationLeavesAnExport) {
  const Failure failures[] = {Failure::kStd, Failure::kExcel, Failure::kMemory, Failure::kCancelKey,
                              Failure::kStandardLibrary};
  for (Failure failure : failures) {
    SCOPED_TRACE(static_cast<int>(failure));
    Restart(8);
    app().failure = failure;
    app().commandResult = true;
    XlOper procedure("xlOnWindow");
    EXPECT_EQ(xlAutoOpen(), 1);
    EXPECT_EQ(xlAutoClose(), 1);
    EXPECT_EQ(xlAutoAdd(), 1);
    EXPECT_EQ(xlAutoRemove(), 1);
    EXPECT_EQ(xlExecuteCommand(), 0);
    EXPECT_EQ(xlOnSheetActivated(), 1);
    EXPECT_EQ(xlOnSheetDeactivated(), 1);
    EXPECT_EQ(xlOnTCard(3), 1);
    // A failed registration answers the XlException's own error, else #N/A.
    EXPECT_EQ(xlAutoRegister(&procedure), &theRegisterResult);
    EXPECT_TRUE(theRegisterResult.EqualsError(failure == Failure::kExcel ? xlerrRef : xlerrNA));
    EXPECT_EQ(app().ran.size(), 9u);
    // Deleted without a message; every exit guard ran.
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(CallsOf("ERROR").size(), 2 * 9u);
    EXPECT_EQ(CallsOf("ERROR").back(), "ERROR(TRUE) -> TRUE");
    EXPECT_EQ(XlStatusScope::current, nullptr);
  }
}

TEST_F(ExportTest, ExecuteCommandHandsOverTheStoredIdAndTheDispatchersAnswer) {
  EXPECT_EQ(theCommandId, 0);
  LPXLOPER answer = xlPreExecuteCommand(1043);
  EXPECT_EQ(answer, &theCommandResult);
  EXPECT_TRUE(theCommandResult.EqualsNumber(kExecuteCommandId));
  EXPECT_EQ(theCommandId, 1043);
  // Called outside the frame: no guard, just the register id.
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"xlGetName", "xlFree", "REGISTER.ID"}));
  EXPECT_EQ(CallsOf("REGISTER.ID").at(0),
            std::string("REGISTER.ID(\"") + kAddinPath + "\", \"xlExecuteCommand\") -> " + std::to_string(4242));

  EXPECT_EQ(xlExecuteCommand(), 0);
  app().commandResult = true;
  EXPECT_EQ(xlExecuteCommand(), 1);
  EXPECT_EQ(app().ran, (std::vector<std::string>{"command 1043", "command 1043"}));

  // The base application knows no command.
  {
    XLL plain(1);
    EXPECT_EQ(theXll, &plain);
    EXPECT_EQ(xlExecuteCommand(), 0);
  }
  EXPECT_EQ(theXll, &app());
}

TEST_F(ExportTest, PreExecuteCommandKeepsFailuresInside) {
  // REGISTER.ID failing, and the add-in's path unknown: an error value goes back to
  // Excel, which then runs no command.
  struct Case {
    int function;
    int returnCode;
  } cases[] = {{xlfRegisterId, xlretFailed}, {xlfRegisterId, xlretAbort}, {xlGetName, xlretFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    Restart(8);
    host().InjectReturnCode(c.function, 1, c.returnCode);
    LPXLOPER answer = nullptr;
    EXPECT_NO_THROW(answer = xlPreExecuteCommand(20116));
    EXPECT_EQ(answer, &theCommandResult);
    EXPECT_TRUE(theCommandResult.IsError());
    EXPECT_EQ(theCommandId, 20116);
    EXPECT_TRUE(MessageTexts().empty());
    // The next one succeeds.
    xlPreExecuteCommand(20117);
    EXPECT_TRUE(theCommandResult.EqualsNumber(kExecuteCommandId));
  }
}

// ---- registration ---------------------------------------------------------------------------

TEST_F(ExportTest, OpeningRegistersTheTableAndClosingDeletesTheNames) {
  EXPECT_EQ(xlAutoOpen(), 1);
  const std::string path = std::string("\"") + kAddinPath + "\", ";
  EXPECT_EQ(
      CallsOf("REGISTER"),
      (std::vector<std::string>{
          "REGISTER(" + path + "\"xlPreExecuteCommand\", \"PJ\", \"QUORVEX.COMMAND\", \"\", 0) -> 1",
          "REGISTER(" + path + "\"xlExecuteCommand\", \"A\") -> 2",
          "REGISTER(" + path + "\"xlOnSheetActivated\", \"A\", \"QUORVEX.ONSHEET.ACTIVATED\", \"\", 0) -> 3",
          "REGISTER(" + path + "\"xlOnSheetDeactivated\", \"A\", \"QUORVEX.ONSHEET.DEACTIVATED\", \"\", 0) -> 4",
          "REGISTER(" + path + "\"xlOnWindow\", \"A\", \"QUORVEX.ONWINDOW\", \"\", 0) -> 5",
          "REGISTER(" + path + "\"xlOnTCard\", \"AJ\", \"QUORVEX.TCARD\", \"\", 0) -> 6",
          "REGISTER(" + path + "\"xlInitialiseOLE\", \"A\", \"QUORVEX.INITIALISE.OLE\", \"\", 0) -> 7",
      }));
  // The path is asked once and kept.
  EXPECT_EQ(CallsOf("xlGetName").size(), 1u);

  // Closing switches the sheet hooks off (when on) and deletes the six names; the
  // functions stay registered.
  app().SetSheetHooks(true);
  ClearLog();
  EXPECT_EQ(xlAutoClose(), 1);
  EXPECT_FALSE(app().GetSheetHooks());
  EXPECT_EQ(CallsOf("ON.SHEET").size(), 2u);
  EXPECT_EQ(CallsOf("SET.NAME"), (std::vector<std::string>{
                                     "SET.NAME(\"QUORVEX.COMMAND\") -> TRUE",
                                     "SET.NAME(\"QUORVEX.ONSHEET.ACTIVATED\") -> TRUE",
                                     "SET.NAME(\"QUORVEX.ONSHEET.DEACTIVATED\") -> TRUE",
                                     "SET.NAME(\"QUORVEX.ONWINDOW\") -> TRUE",
                                     "SET.NAME(\"QUORVEX.TCARD\") -> TRUE",
                                     "SET.NAME(\"QUORVEX.INITIALISE.OLE\") -> TRUE",
                                 }));
  EXPECT_TRUE(CallsOf("REGISTER").empty());
  EXPECT_TRUE(CallsOf("UNREGISTER").empty());
}

// A derived table with the long form: a macro type, a category by string id (15 and
// above) and help texts take the texts of the ids after the function text.
const XllRegistration kDerivedTable[] = {
    {"xlDerivedCommand", "AJ", 2, 57350, 57345, 2},
    {"xlDerivedHidden", "A", 0, 57350, 0, 0},
    {nullptr, nullptr, 0, 0, 0, 0},
};

TEST_F(ExportTest, DerivedTableFollowsTheBaseOneWithAllRegisterArguments) {
  Restart(8, kDerivedTable);
  EXPECT_EQ(xlAutoOpen(), 1);
  std::vector<std::string> calls = CallsOf("REGISTER");
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[7], std::string("REGISTER(\"") + kAddinPath +
                          "\", \"xlDerivedCommand\", \"AJ\", \"QUORVEX.COMMAND\", \"QUORVEX.TCARD\", 2, "
                          "\"QUORVEX.INITIALISE.OLE\", \"\", \"\", \"QUORVEX.ONSHEET.ACTIVATED\", "
                          "\"QUORVEX.ONSHEET.DEACTIVATED\", \"QUORVEX.ONWINDOW\") -> 8");
  EXPECT_EQ(calls[8], std::string("REGISTER(\"") + kAddinPath + "\", \"xlDerivedHidden\", \"A\") -> 9");
  ClearLog();
  xlAutoClose();
  std::vector<std::string> names = CallsOf("SET.NAME");
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names.back(), "SET.NAME(\"QUORVEX.COMMAND\") -> TRUE");
}

TEST_F(ExportTest, AutoRegisterFindsTheProcedureWithoutRegardToCase) {
  Restart(8, kDerivedTable);
  struct Case {
    XlOper name;
    const char* registered;  // null: nothing is registered
  } cases[] = {
      {XlOper("XLONTCARD"), "xlOnTCard"},
      {XlOper("xldERIVEDcommand"), "xlDerivedCommand"},  // found in the derived table
      {XlOper("xlNoSuchFunction"), nullptr},
      {XlOper::FromNumber(5), nullptr},  // coerced to the text "5"
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.registered ? c.registered : "none");
    ClearLog();
    EXPECT_EQ(xlAutoRegister(&c.name), &theRegisterResult);
    std::vector<std::string> calls = CallsOf("REGISTER");
    if (c.registered) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_NE(calls[0].find(std::string("\"") + c.registered + "\""), std::string::npos);
      EXPECT_TRUE(theRegisterResult.EqualsNumber(g_nextRegisterId - 1));
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_TRUE(theRegisterResult.EqualsError(xlerrValue));
    }
  }

  // REGISTER itself failing ends the export with #N/A.
  host().InjectReturnCode(xlfRegister, 1, xlretFailed);
  XlOper name("xlOnWindow");
  xlAutoRegister(&name);
  EXPECT_TRUE(theRegisterResult.EqualsError(xlerrNA));
}

// ---- values handed to Excel -------------------------------------------------------------------

TEST_F(ExportTest, AddInManagerInfoAnswersTheNameForActionOne) {
  struct Case {
    XlOper action;
    const char* text;  // the answer's text, or null for an error
    WORD error;
    bool inRegisterResult;  // a failure answers theRegisterResult
  } cases[] = {
      {XlOper::FromNumber(1), "Quorvex", 0, false},
      {XlOper("1"), "Quorvex", 0, false},
      {XlOper::FromNumber(2), nullptr, xlerrValue, false},
      {XlOper("one"), nullptr, xlerrNA, true},  // Excel refuses the coercion: a failed call
      {XlOper::FromError(xlerrDiv0), nullptr, xlerrDiv0, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.action.GetText()));
    LPXLOPER answer = xlAddInManagerInfo(&c.action);
    EXPECT_EQ(answer, c.inRegisterResult ? &theRegisterResult : &theCommandResult);
    const XlOper& value = *static_cast<XlOper*>(answer);
    if (c.text)
      EXPECT_TRUE(value.EqualsText(c.text));
    else
      EXPECT_TRUE(value.EqualsError(c.error));
  }
  // xlAutoFree gives back what a value owns; the static storage stays.
  XlOper one = XlOper::FromNumber(1);
  ASSERT_TRUE(xlAddInManagerInfo(&one)->xltype == xltypeStr);
  xlAutoFree(&theCommandResult);
  EXPECT_EQ(theCommandResult.xltype, xltypeNil);
}

TEST_F(ExportTest, InitialiseOleOnlyConfirmsTheLink) {
  theOleConfirmed = 0;
  EXPECT_EQ(xlInitialiseOLE(), 1);
  EXPECT_EQ(theOleConfirmed, 1);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(app().ran.empty());
}

// ---- failures inside opening and closing -----------------------------------------------------

// The calls of a function that Excel answered with success.
size_t Succeeded(const std::vector<std::string>& calls) {
  size_t count = 0;
  for (const std::string& call : calls)
    if (call.find("[rc=") == std::string::npos) ++count;
  return count;
}

TEST_F(ExportTest, OpeningTriesEveryRecordWhenOneRegistrationFails) {
  // The k-th REGISTER fails: the others are still registered, the failure ends the
  // export silently once, and a later close deletes every name.
  for (int failing = 1; failing <= 7; ++failing) {
    SCOPED_TRACE(failing);
    Restart(8);
    host().InjectReturnCode(xlfRegister, failing, xlretFailed);
    EXPECT_EQ(xlAutoOpen(), 1);
    const std::vector<std::string> calls = CallsOf("REGISTER");
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_NE(calls[failing - 1].find("[injected]"), std::string::npos);
    EXPECT_EQ(Succeeded(calls), 6u);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(CallsOf("ERROR").back(), "ERROR(TRUE) -> TRUE");
    ClearLog();
    EXPECT_EQ(xlAutoClose(), 1);
    EXPECT_EQ(Succeeded(CallsOf("SET.NAME")), 6u);
  }
}

TEST_F(ExportTest, ClosingDeletesEveryNameWhenOneStepFails) {
  struct Case {
    int function;
    int nth;
    size_t deleted;  // names deleted with success
  } const cases[] = {
      {xlcOnSheet, 1, 6}, {xlcOnSheet, 2, 6},                      // switching the sheet hooks off
      {xlfSetName, 1, 5}, {xlfSetName, 3, 5}, {xlfSetName, 6, 5},  // deleting a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.function << " #" << c.nth);
    Restart(8);
    ASSERT_EQ(xlAutoOpen(), 1);
    app().SetSheetHooks(true);
    ClearLog();
    host().InjectReturnCode(c.function, c.nth, xlretFailed);
    EXPECT_EQ(xlAutoClose(), 1);
    const std::vector<std::string> names = CallsOf("SET.NAME");
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(Succeeded(names), c.deleted);
    EXPECT_EQ(names.back().rfind("SET.NAME(\"QUORVEX.INITIALISE.OLE\")", 0), 0u);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(CallsOf("ERROR").back(), "ERROR(TRUE) -> TRUE");
  }
}

// ---- the guards' own failures ---------------------------------------------------------------------

TEST_F(ExportTest, FailuresOfTheGuardsErrorCallsAreIgnored) {
  // ERROR(FALSE) of the entry guard is the 1st ERROR call, ERROR(TRUE) of the exit guard the 2nd.
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    Restart(8);
    host().InjectReturnCode(xlfError, failing, xlretFailed);
    EXPECT_EQ(xlOnTCard(4), 1);
    EXPECT_EQ(app().ran, std::vector<std::string>{"tcard 4"});
    EXPECT_EQ(CallsOf("ERROR").size(), 2u);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(XlStatusScope::current, nullptr);
  }
}

TEST_F(ExportTest, FailedVersionReadLeavesTheLastRowForTheNextCall) {
  host().InjectReturnCode(xlfGetWorkspace, 1, xlretFailed);
  EXPECT_EQ(xlOnTCard(1), 1);
  // Nothing ran and nothing was shown; the exit guard still ran.
  EXPECT_EQ(theLastRow, 0);
  EXPECT_TRUE(app().ran.empty());
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(CallsOf("ERROR"), std::vector<std::string>{"ERROR(TRUE) -> TRUE"});
  // The next framed call reads the version again and runs.
  EXPECT_EQ(xlOnTCard(2), 1);
  EXPECT_EQ(theLastRow, 0xFFFF);
  EXPECT_EQ(app().ran, std::vector<std::string>{"tcard 2"});
  size_t versionReads = 0;
  for (const std::string& call : CallsOf("GET.WORKSPACE"))
    if (call.rfind("GET.WORKSPACE(2)", 0) == 0) ++versionReads;
  EXPECT_EQ(versionReads, 2u);
}

TEST_F(ExportTest, AutoFreeOfAnArrayFreesItsElements) {
  // The elements' strings are the add-in's blocks: the leak checker of the sanitizer
  // build reports any that xlAutoFree leaves behind.
  XlOper array;
  array.Resize(2, 2);
  ASSERT_EQ(array.xltype, xltypeMulti | xlbitDLLFree);
  for (int32_t i = 0; i < array.GetElementCount(); ++i)
    static_cast<XlOper&>(array.Element(i)).SetString(("element " + std::to_string(i)).c_str());
  static_cast<XlOper&>(array.Element(3)).SetNumber(3);
  xlAutoFree(&array);
  EXPECT_EQ(array.xltype, xltypeNil);
  EXPECT_TRUE(Calls().empty());  // the add-in's own memory: no xlFree
}

}  // namespace
