// Add-ins opened through the host: the test add-in's exports, its registrations,
// macro texts run by name, commands run by register id, sheet hooks and the call log.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "shell_test_support.h"
#include "testaddin_state.h"

namespace simexcel::shell::testing {
namespace {

class AddinTest : public ShellTest {
 protected:
  void OpenAddin() {
    std::string error;
    ASSERT_TRUE(shell().addins().Open(QV_TEST_ADDIN, error)) << error;
  }
  // What the test add-in counted; the library is open while this is read.
  const TestAddinState& State() {
    void* handle = dlopen(QV_TEST_ADDIN, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    auto state = reinterpret_cast<const void* (*)()>(dlsym(handle, "testaddin_State"));
    dlclose(handle);
    return *static_cast<const TestAddinState*>(state());
  }
  // Runs a macro text; "error: " and the reason when it cannot run.
  std::string Run(const std::string& text) {
    Value result;
    std::string error;
    if (!shell().addins().RunMacro(text, result, error)) return "error: " + error;
    return result.DebugText();
  }
  std::vector<std::string> LogNames() {
    std::vector<std::string> names;
    for (const CallRecord& r : host().Log()) names.push_back(r.name);
    return names;
  }
};

TEST_F(AddinTest, OpeningCallsAutoOpenInsideAnAddinCall) {
  OpenAddin();
  EXPECT_EQ(State().opened, 1);
  // Everything the add-in called during xlAutoOpen counts as made inside its call.
  ASSERT_FALSE(host().Log().empty());
  for (const CallRecord& r : host().Log()) EXPECT_FALSE(r.outsideAddinCall) << r.Text();
  // xlGetName answered the add-in's own path.
  EXPECT_EQ(host().Log().front().name, "xlGetName");
  EXPECT_EQ(host().Log().front().answer, T(QV_TEST_ADDIN));
  ASSERT_NE(shell().addins().FindByName("testaddin.command"), nullptr);
  EXPECT_EQ(shell().addins().FindByName("TESTADDIN.COMMAND")->signature.Text(), "AJ");
  EXPECT_EQ(shell().addins().OpenAddins(), std::vector<std::string>{QV_TEST_ADDIN});

  // A call from outside any add-in call is flagged.
  Call(xlfGetBar);
  EXPECT_TRUE(host().Log().back().outsideAddinCall);
}

// A program that runs Excel over Windows answers xlGetName in Windows form and maps
// that form back to the file: the add-in registers under the answered path and its
// procedures bind to the library already open.
TEST_F(AddinTest, GetNameAnswersThePathInTheFormTheProgramSets) {
  const std::string windowsPath = "C:\\XL\\TESTADDIN.XLL";
  shell().SetAddinPathForm(
      [windowsPath](const std::string& path) { return path == QV_TEST_ADDIN ? windowsPath : path; });
  host().SetPathMapper([windowsPath](const std::string& path) { return path == windowsPath ? QV_TEST_ADDIN : path; });
  OpenAddin();
  EXPECT_EQ(host().Log().front().answer, T(windowsPath));
  const Registration* command = shell().addins().FindByName("TESTADDIN.COMMAND");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(shell().addins().OpenAddins(), std::vector<std::string>{QV_TEST_ADDIN});
  Value result;
  std::string error;
  EXPECT_TRUE(shell().addins().RunMacro("TESTADDIN.COMMAND(2)", result, error)) << error;
  EXPECT_EQ(host().app().statusText, "command 2");
}

TEST_F(AddinTest, MacroTextsRunTheRegisteredProcedures) {
  OpenAddin();
  EXPECT_EQ(Run("TESTADDIN.COMMAND(5)"), "TRUE");
  EXPECT_EQ(host().app().statusText, "command 5");
  EXPECT_EQ(Run("=testaddin.command( 6 )"), "TRUE");
  EXPECT_EQ(State().lastCommand, 6);
  // An argument that cannot become a 32-bit integer: nothing is called.
  EXPECT_EQ(Run("TESTADDIN.COMMAND(\"six\")"), "#VALUE!");
  EXPECT_EQ(Run("TESTADDIN.COMMAND(1,2)"), "#VALUE!");
  EXPECT_EQ(State().lastCommand, 6);
  EXPECT_EQ(Run("NOT.THERE(1)"), "error: the macro NOT.THERE cannot be found");
  EXPECT_EQ(Run("TESTADDIN.COMMAND(1"), "error: expected \",\" or \")\" in macro text \"TESTADDIN.COMMAND(1\"");
}

TEST_F(AddinTest, AProcedureAnsweringARegisterIdRunsThatCommand) {
  OpenAddin();
  host().ClearLog();
  EXPECT_EQ(Run("TESTADDIN.PRE(9)"), "TRUE");
  EXPECT_EQ(host().app().statusText, "execute 9");
  // testPre asks for its own path and the register id; then testExecute runs.
  EXPECT_EQ(LogNames(), (std::vector<std::string>{"xlGetName", "xlFree", "REGISTER.ID", "MESSAGE"}));
  EXPECT_EQ(host().Log()[2].args, (std::vector<Value>{T(QV_TEST_ADDIN), T("testExecute")}));
  EXPECT_EQ(host().Log()[3].args, (std::vector<Value>{B(true), T("execute 9")}));
}

TEST_F(AddinTest, AnswersInTheAddinsMemoryGoBackThroughAutoFree) {
  OpenAddin();
  int freed = State().freed;
  EXPECT_EQ(Run("TESTADDIN.ECHO(\"abc\")"), "\"echo:abc\"");
  EXPECT_EQ(Run("TESTADDIN.ECHO(42)"), "\"echo:42\"");
  EXPECT_EQ(State().freed, freed + 2);
}

TEST_F(AddinTest, ExceptionEscapingAProcedureIsReportedAndAnswersAnErrorValue) {
  OpenAddin();
  ASSERT_TRUE(Call(xlfRegister, {T(QV_TEST_ADDIN), T("testThrow"), T("A"), T("TESTADDIN.THROW")}).IsNumber());
  EXPECT_EQ(Run("TESTADDIN.THROW()"), "#VALUE!");
  EXPECT_EQ(host().Alerts(), std::vector<std::string>{std::string("The add-in ") + QV_TEST_ADDIN +
                                                      " let an exception escape from testThrow."});
  // The add-in call ended with it: later calls are flagged again.
  Call(xlfGetBar);
  EXPECT_TRUE(host().Log().back().outsideAddinCall);
}

TEST_F(AddinTest, ExportsAreCalledByNameAndTypeText) {
  OpenAddin();
  int freed = State().freed;
  struct Case {
    const char* procedure;
    const char* type;
    std::vector<Value> args;
    std::string expected;  // the answer's text, or "error: " and the reason
  } cases[] = {
      {"testEcho", "PP", {T("x")}, "\"echo:x\""},
      {"testCommand", "AJ", {N(4)}, "TRUE"},
      {"noSuchExport", "A", {}, std::string("error: ") + QV_TEST_ADDIN + " exports no noSuchExport"},
      {"testEcho", "PQ", {}, "error: \"PQ\" is not a type text that can be called"},
  };
  for (const Case& c : cases) {
    Value result;
    std::string error;
    bool called = shell().addins().CallExport(QV_TEST_ADDIN, c.procedure, c.type, c.args, result, error);
    EXPECT_EQ(called ? result.DebugText() : "error: " + error, c.expected) << c.procedure;
  }
  EXPECT_EQ(State().freed, freed + 1);
  EXPECT_EQ(State().lastCommand, 4);
  // The call was an add-in call: what the add-in called is not flagged.
  EXPECT_FALSE(host().Log().back().outsideAddinCall) << host().Log().back().Text();
  Value result;
  std::string error;
  EXPECT_FALSE(shell().addins().CallExport("/no/such.xll", "xlAutoOpen", "J", {}, result, error));
  EXPECT_EQ(error, "no add-in /no/such.xll is open");
}

TEST_F(AddinTest, MenuCommandsRunTheirMacros) {
  OpenAddin();
  std::string error;
  EXPECT_TRUE(shell().ChooseMenuCommand({"&Test", "&Run 7"}, 0, error)) << error;
  EXPECT_EQ(State().lastCommand, 7);
  EXPECT_TRUE(shell().ChooseMenuCommand({"Test", "Pair 9"}, 10, error)) << error;
  EXPECT_EQ(host().app().statusText, "execute 9");
}

TEST_F(AddinTest, ClosingCallsAutoCloseAndForgetsTheProcedures) {
  OpenAddin();
  std::string error;
  ASSERT_TRUE(shell().addins().Close(QV_TEST_ADDIN, error)) << error;
  EXPECT_TRUE(shell().addins().OpenAddins().empty());
  EXPECT_EQ(Run("TESTADDIN.COMMAND(1)"), "error: the macro TESTADDIN.COMMAND cannot be found");
  EXPECT_EQ(Call(xlfGetBar, {N(10), T("&Test"), N(0)}), E(xlerrValue));
  EXPECT_FALSE(shell().addins().Close(QV_TEST_ADDIN, error));
  EXPECT_EQ(error, std::string("no add-in ") + QV_TEST_ADDIN + " is open");

  // Opening again registers again; the add-in's state survived in the library
  // only if it stayed loaded, so the count starts anew or goes on.
  OpenAddin();
  EXPECT_GE(State().opened, 1);
  EXPECT_EQ(Run("TESTADDIN.COMMAND(3)"), "TRUE");
}

TEST_F(AddinTest, SheetHooksRunWhenTheActiveSheetChanges) {
  OpenAddin();
  Workbook* book = host().model().NewWorkbook(kWorksheet, 2);
  host().CheckActiveSheet();
  int seen = State().sheetActivations;
  EXPECT_GE(seen, 1);
  host().model().ActivateSheet(book->SheetAt(1));
  host().CheckActiveSheet();
  EXPECT_EQ(State().sheetActivations, seen + 1);
  host().CheckActiveSheet();  // no change: no hook
  EXPECT_EQ(State().sheetActivations, seen + 1);

  // A hook for one sheet only runs for that sheet.
  Call(xlcOnSheet, {M(), T("")});  // the add-in's hook off
  Call(xlcOnSheet, {T(book->SheetAt(0)->FullName()), T("TESTADDIN.ONSHEET")});
  host().model().ActivateSheet(book->SheetAt(0));
  host().CheckActiveSheet();
  EXPECT_EQ(State().sheetActivations, seen + 2);
  host().model().ActivateSheet(book->SheetAt(1));
  host().CheckActiveSheet();
  EXPECT_EQ(State().sheetActivations, seen + 2);
}

TEST_F(AddinTest, HookWhoseMacroIsGoneIsReported) {
  Call(xlcOnSheet, {M(), T("GONE.MACRO")});
  host().model().NewWorkbook(kWorksheet, 1);
  host().CheckActiveSheet();
  ASSERT_EQ(host().Alerts().size(), 1u);
  EXPECT_EQ(host().Alerts()[0], "Cannot run the sheet macro GONE.MACRO: the macro GONE.MACRO cannot be found");
}

TEST_F(AddinTest, RegistrationFailuresAnswerErrorValues) {
  OpenAddin();
  const Value module = T(QV_TEST_ADDIN);
  struct Case {
    const char* what;
    int function;
    std::vector<Value> args;
    Value expected;
  } cases[] = {
      {"unknown procedure", xlfRegister, {module, T("noSuchExport"), T("A")}, E(xlerrValue)},
      {"type text of three arguments", xlfRegister, {module, T("testCommand"), T("AJJJ")}, E(xlerrValue)},
      {"unknown type code", xlfRegister, {module, T("testCommand"), T("AX")}, E(xlerrValue)},
      {"procedure by ordinal", xlfRegister, {module, N(1), T("A")}, E(xlerrValue)},
      {"macro type out of range",
       xlfRegister,
       {module, T("testCommand"), T("AJ"), T("X"), T(""), N(7)},
       E(xlerrValue)},
      {"module alone", xlfRegister, {module}, E(xlerrValue)},
      {"missing library", xlfRegister, {T("/no/such/library.xll"), T("f"), T("A")}, E(xlerrValue)},
      {"unregistered, no type, refused by xlAutoRegister",
       xlfRegisterId,
       {module, T("testaddin_State")},
       E(xlerrValue)},
      {"unknown id", xlfUnregister, {N(12345)}, B(false)},
      {"SET.NAME with a value", xlfSetName, {T("X"), N(1)}, E(xlerrValue)},
      {"ON.SHEET with a number as macro", xlcOnSheet, {M(), N(1)}, E(xlerrValue)},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.args), c.expected) << c.what;
  // The registered procedures still answer the same ids.
  Value id = Call(xlfRegisterId, {module, T("testExecute")});
  ASSERT_TRUE(id.IsNumber());
  EXPECT_EQ(shell().addins().FindById(id.num())->procedure, "testExecute");
  EXPECT_EQ(Call(xlfRegister, {module, T("testExecute"), T("A")}), id);
  // A procedure that was never registered: Excel asks the add-in's xlAutoRegister.
  Value late = Call(xlfRegisterId, {module, T("testLate")});
  ASSERT_TRUE(late.IsNumber()) << late.DebugText();
  EXPECT_EQ(shell().addins().FindById(late.num())->signature.Text(), "A");
  EXPECT_EQ(Call(xlfRegisterId, {module, T("testLate")}), late);
  // Unregistering an id: the procedure and its names are gone.
  Value command = Call(xlfRegisterId, {module, T("testCommand")});
  EXPECT_EQ(Call(xlfUnregister, {command}), B(true));
  EXPECT_EQ(Run("TESTADDIN.COMMAND(1)"), "error: the macro TESTADDIN.COMMAND cannot be found");
}

TEST_F(AddinTest, LibrariesThatCannotBeOpenedAsAddinsAreRefused) {
  std::string error;
  EXPECT_FALSE(shell().addins().Open("/no/such/library.xll", error));
  EXPECT_EQ(error.rfind("cannot open the library /no/such/library.xll: ", 0), 0u) << error;
  // A library without xlAutoOpen (the host library itself) is no add-in.
  Dl_info info;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&Host::Running), &info), 0);
  EXPECT_FALSE(shell().addins().Open(info.dli_fname, error));
  EXPECT_EQ(error, std::string(info.dli_fname) + " is not an add-in: it exports no xlAutoOpen");
  EXPECT_TRUE(shell().addins().OpenAddins().empty());
}

TEST_F(AddinTest, GetNameFailsOutsideAddinCode) { EXPECT_EQ(ReturnCode(xlGetName), xlretFailed); }

}  // namespace
}  // namespace simexcel::shell::testing
