// Macro texts and calls by REGISTER type text, without a library: the procedures are
// functions of this test.
#include <gtest/gtest.h>

#include <cstring>

#include "shell_macro_text.h"
#include "simexcel/shell.h"
#include "shell_test_support.h"

namespace simexcel::shell::testing {
namespace {

// Each text must parse to the expected macro name and argument list; the cases cover a leading
// "=", blanks inside the parentheses, no parentheses at all, doubled quotes inside text, upper-
// and lower-case logicals, an error value, empty arguments between commas, and bytes above 127 in
// text.
TEST(MacroTextTest, NamesAndConstantArgumentsAreRead) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<Value> args;
  } cases[] = {
      {"QUORVEX.COMMAND(20093)", "QUORVEX.COMMAND", {N(20093)}},
      {"=QUORVEX.TCARD( 101 )", "QUORVEX.TCARD", {N(101)}},
      {"QUORVEX.ONSHEET.ACTIVATED", "QUORVEX.ONSHEET.ACTIVATED", {}},
      {"QUORVEX.INITIALISE.OLE()", "QUORVEX.INITIALISE.OLE", {}},
      {"F(-1.5e2,\"a \"\"q\"\" b\",TRUE,false,#N/A)", "F", {N(-150), T("a \"q\" b"), B(true), B(false), E(xlerrNA)}},
      {"F(,2,)", "F", {M(), N(2), M()}},
      {"F(\"\xE9t\xE9\")", "F", {T("\xE9t\xE9")}},
  };
  for (const Case& c : cases) {
    MacroCall call;
    std::string error;
    // ASSERT ends the test at the first text refused and prints the parser's own reason.
    ASSERT_TRUE(ParseMacroText(c.text, call, error)) << c.text << ": " << error;
    EXPECT_EQ(call.name, c.name) << c.text;
    EXPECT_EQ(call.arguments, c.args) << c.text;
  }
}

// Each text must be refused and leave exactly this message in error; only the unknown-error-value
// message omits the quoted text.
TEST(MacroTextTest, MalformedTextsAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "macro text \"\" does not begin with a name"},
      {"(1)", "macro text \"(1)\" does not begin with a name"},
      {"F(1", "expected \",\" or \")\" in macro text \"F(1\""},
      {"F(\"abc)", "text without closing quote in macro text \"F(\"abc)\""},
      {"F(A1)", "argument A1 is not a constant in macro text \"F(A1)\""},
      {"F(inf)", "argument inf is not a constant in macro text \"F(inf)\""},
      {"F(#OOPS)", "unknown error value #OOPS in macro text"},
      {"F(1) G", "unexpected text after the call in macro text \"F(1) G\""},
  };
  for (const Case& c : cases) {
    MacroCall call;
    std::string error;
    // EXPECT, not ASSERT, so every case is checked even after one fails.
    EXPECT_FALSE(ParseMacroText(c.text, call, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// Procedures with the signatures the type texts stand for.
short TakesNothing() { return 1; }
// The "AA" cases trace through this: TRUE gives FALSE, the text "FALSE" gives TRUE, and a left-out
// argument arrives as FALSE and so also gives TRUE.
short NegateBool(short b) { return !b; }
// The answer lives in a static XLOPER, so each call overwrites the one before; the caller must
// read it before the next call.
LPXLOPER NumberOf(int32_t n) {
  static XLOPER x;
  x.xltype = xltypeNum;
  x.val.num = n;
  return &x;
}
double Half(double d) { return d / 2; }
int32_t Sum(int32_t a, short b) { return a + b; }
// Answers the xltype of the XLOPER the caller built, so the test sees which type each value was
// turned into, such as xltypeMissing for a left-out argument.
LPXLOPER TypeOf(LPXLOPER x) {
  static XLOPER answer;
  answer.xltype = xltypeNum;
  answer.val.num = x->xltype;
  return &answer;
}
// The "PJ" case expects a null answer to come back as #NUM!.
LPXLOPER Null(int32_t) { return nullptr; }
LPXLOPER OwnText(LPXLOPER) {
  // A length-prefixed string: the first byte is the count, 3, for the three letters that follow.
  static char block[] = "\003own";
  static XLOPER answer;
  // xlbitDLLFree marks the answer as the add-in's to release, so the caller must hand it to
  // autoFree.
  answer.xltype = xltypeStr | xlbitDLLFree;
  answer.val.str = block;
  return &answer;
}
// Global, so the test that reads it resets it first.
int theFrees = 0;
void CountFree(LPXLOPER x) {
  ++theFrees;
  // Clearing the type shows the caller must have taken the text out before freeing, since the call
  // still answers "own".
  x->xltype = xltypeNil;
}

// The first letter is the return type and is not counted among the arguments: "JJI#" takes 2 and
// "A" takes none. ArgumentCount is checked only for texts that Parse accepts.
TEST(ProcedureTest, TypeTextsThatCanBeCalled) {
  struct Case {
    const char* text;
    bool ok;
    size_t arguments;
  } cases[] = {{"A", true, 0},     {"AJ", true, 1},   {"PJ", true, 1}, {"PP", true, 1},
               {"RR!", true, 1},   {"JJI#", true, 2}, {"BB", true, 1}, {"", false, 0},
               {"AJJJ", false, 0}, {"CJ", false, 0},  {"AX", false, 0}};
  for (const Case& c : cases) {
    ProcedureSignature signature;
    EXPECT_EQ(signature.Parse(c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(signature.ArgumentCount(), c.arguments) << c.text;
    }
  }
}

TEST(ProcedureTest, ArgumentsAreConvertedAsExcelConvertsThem) {
  struct Case {
    const char* type;
    void* address;
    std::vector<Value> args;
    Value expected;
  } cases[] = {
      {"A", reinterpret_cast<void*>(&TakesNothing), {}, B(true)},
      {"A", reinterpret_cast<void*>(&TakesNothing), {N(1)}, E(xlerrValue)},  // too many
      {"AA", reinterpret_cast<void*>(&NegateBool), {B(true)}, B(false)},
      {"AA", reinterpret_cast<void*>(&NegateBool), {T("FALSE")}, B(true)},
      {"AA", reinterpret_cast<void*>(&NegateBool), {}, B(true)},  // left out: FALSE
      {"AA", reinterpret_cast<void*>(&NegateBool), {T("maybe")}, E(xlerrValue)},
      {"PJ", reinterpret_cast<void*>(&NumberOf), {N(20093.9)}, N(20093)},
      {"PJ", reinterpret_cast<void*>(&NumberOf), {T(" 12 ")}, N(12)},
      {"PJ", reinterpret_cast<void*>(&NumberOf), {B(true)}, N(1)},
      {"PJ", reinterpret_cast<void*>(&NumberOf), {N(3e9)}, E(xlerrValue)},
      {"PJ", reinterpret_cast<void*>(&NumberOf), {E(xlerrNA)}, E(xlerrValue)},
      {"BB", reinterpret_cast<void*>(&Half), {N(3)}, N(1.5)},
      {"JJI", reinterpret_cast<void*>(&Sum), {N(40000), N(2)}, N(40002)},
      {"JJI", reinterpret_cast<void*>(&Sum), {N(1), N(40000)}, E(xlerrValue)},  // beyond 16 bits
      {"PP", reinterpret_cast<void*>(&TypeOf), {}, N(xltypeMissing)},
      {"PP", reinterpret_cast<void*>(&TypeOf), {T("x")}, N(xltypeStr)},
      {"PP", reinterpret_cast<void*>(&TypeOf), {Row({"a", "b"})}, N(xltypeMulti)},
      {"PJ", reinterpret_cast<void*>(&Null), {N(1)}, E(xlerrNum)},
  };
  for (const Case& c : cases) {
    ProcedureSignature signature;
    ASSERT_TRUE(signature.Parse(c.type));
    // The empty release sets no callback, so nothing is handed back to the add-in.
    EXPECT_EQ(signature.Call(c.address, c.args, {}), c.expected) << c.type << " " << c.args.size();
  }
}

TEST(ProcedureTest, AnswersMarkedForTheAddinGoBackToIt) {
  ProcedureSignature signature;
  ASSERT_TRUE(signature.Parse("PP"));
  ProcedureRelease release;
  release.autoFree = &CountFree;
  theFrees = 0;
  EXPECT_EQ(signature.Call(reinterpret_cast<void*>(&OwnText), {}, release), T("own"));
  // Exactly one release per call.
  EXPECT_EQ(theFrees, 1);
}

}  // namespace
}  // namespace simexcel::shell::testing
