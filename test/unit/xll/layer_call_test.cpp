// The call layer: what reaches Excel, what comes back, and how failures are raised.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"

using namespace layer_test;

namespace {

// A function of the test's own that records what Excel saw and answers what the test
// asks for.
constexpr int kProbe = 990;

// Probe records into this state on each call and answers from it. CallTest::SetUp resets it, so no
// test sees an earlier test's call.
struct ProbeState {
  // -1 until Probe runs, which tells "not called" apart from a call with zero arguments.
  int count = -1;
  int flags = 0;
  std::vector<WORD> rawTypes;  // the type words as Excel saw them, flags included
  std::vector<simexcel::Value> args;
  simexcel::Value answer;
  int returnCode = xlretSuccess;
  bool echo = false;  // answer the first argument
};
ProbeState g_probe;

// Records the argument count, the call flags, the raw type words and the argument values. It then
// either returns the configured failure code without answering, or answers with the first argument
// when echo is set and the preset answer otherwise.
int Probe(simexcel::CallContext& ctx) {
  g_probe.count = ctx.Count();
  g_probe.flags = ctx.flags;
  g_probe.rawTypes.clear();
  for (int i = 0; i < ctx.Count(); ++i) g_probe.rawTypes.push_back(ctx.raw[i]->xltype);
  g_probe.args = ctx.args;
  if (g_probe.returnCode != xlretSuccess) return g_probe.returnCode;
  return ctx.Answer(g_probe.echo ? ctx.Arg(0) : g_probe.answer);
}

// A namespace-scope registration, constructed before any test runs, that ties id 990 and the name
// PROBE to Probe.
const simexcel::HandlerRegistration kProbeRegistration(kProbe, "PROBE", Probe);

class CallTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    // Reset after the base SetUp so every test starts from a probe that has not been called.
    g_probe = ProbeState();
  }
};

TEST_F(CallTest, TrailingOmittedArgumentsAreNotPassedAndNullsBecomeMissing) {
  XlOper a = XlOper::FromNumber(1);
  XlOper missing;
  missing.xltype = xltypeMissing;
  struct Case {
    std::vector<XlOper*> args;
    int passed;
  } cases[] = {
      {{&a, nullptr, &XlOper::Missing}, 1},
      {{nullptr, &a}, 2},
      {{&a, &missing, nullptr}, 1},
      {{nullptr, nullptr}, 0},
      {{&a, nullptr, &a}, 3},
  };
  // Trailing nulls and Missing are dropped, so {a, null, Missing} passes 1 argument. A null before
  // a present argument stays, so {null, a} passes 2 and {a, null, a} passes 3.
  for (Case& c : cases) {
    // A copy, because XlCallv rewrites the null entries of the array it is given to point at
    // XlOper::Missing.
    std::vector<XlOper*> args = c.args;
    XlCallv(kProbe, nullptr, static_cast<int32_t>(args.size()), args.data());
    EXPECT_EQ(g_probe.count, c.passed);
    for (size_t i = 0; i < args.size(); ++i) {
      ASSERT_NE(args[i], nullptr) << "null entries point to XlOper::Missing afterwards";
      if (c.args[i] == nullptr) {
        EXPECT_EQ(args[i], &XlOper::Missing);
      }
    }
  }
  // (null, A) passes Missing first.
  ASSERT_EQ(g_probe.args.size(), 3u);
  // g_probe holds the last case, {a, null, a}, whose middle null reached Excel as Missing.
  EXPECT_TRUE(g_probe.args[1].IsMissing());
}

TEST_F(CallTest, OwnershipFlagsAreHiddenFromExcelAndRestoredEvenForAnArgumentPassedTwice) {
  XlOper array(2, 1);  // the add-in's own block: xlbitDLLFree
  array.Element(0).xltype = xltypeNum;
  array.Element(1).xltype = xltypeNum;
  XlRef ref(XlRect(XLREF{0, 1, 0, 0}), Data());
  ASSERT_EQ(array.xltype, xltypeMulti | xlbitDLLFree);
  ASSERT_EQ(ref.xltype, xltypeRef | xlbitDLLFree);

  // array appears in two slots, so the flag must be hidden and restored correctly for both
  // occurrences. Excel sees only the plain types.
  XlCall(kProbe, array, ref, array);
  EXPECT_EQ(g_probe.rawTypes, (std::vector<WORD>{xltypeMulti, xltypeRef, xltypeMulti}));
  EXPECT_EQ(array.xltype, xltypeMulti | xlbitDLLFree);
  EXPECT_EQ(ref.xltype, xltypeRef | xlbitDLLFree);

  // Restored also when the call fails.
  g_probe.returnCode = xlretFailed;
  // The failing call throws, and after the exception the ownership flag is back on array.
  EXPECT_FALSE(XlExceptionText([&] { XlCall(kProbe, array, array); }).empty());
  EXPECT_EQ(array.xltype, xltypeMulti | xlbitDLLFree);
}

TEST_F(CallTest, EnglishFormIsAskedForUnlessTheFunctionIsSpecial) {
  XlCall(kProbe);
  // An ordinary function is called with xlIntl.
  EXPECT_EQ(g_probe.flags, xlIntl);
  // A special function would not be found with xlIntl added.
  EXPECT_EQ(Data().GetFullName(), "[Book1.xls]Data");
  ASSERT_GE(host().Log().size(), 2u);
  const simexcel::CallRecord& sheetName = host().Log()[host().Log().size() - 2];
  EXPECT_EQ(sheetName.name, "xlSheetNm");
  EXPECT_EQ(sheetName.flags, 0);
  EXPECT_EQ(sheetName.returnCode, xlretSuccess);
  EXPECT_EQ(host().Log().back().name, "xlFree");  // the answer's text went back to Excel
}

TEST_F(CallTest, AbortRaisesTheMemoryExceptionAndAFailureNamesFunctionArgumentsAndResult) {
  XlOper number = XlOper::FromNumber(1.5);
  XlOper text("a");
  g_probe.returnCode = xlretAbort;
  // xlretAbort is turned into the memory exception and not into the ordinary failure message.
  EXPECT_TRUE(ThrowsMemoryException([&] { XlCall(kProbe, number, text); }));

  g_probe.returnCode = xlretFailed;
  // The null middle argument prints as nothing between commas, and text prints in quotes.
  EXPECT_EQ(XlExceptionText([&] { XlCall(kProbe, number, nullptr, text); }),
            "Excel function failed: fn=990(1.5, , \"a\")");
  // XlCallOper also prints the result; the failed call produced none, so it shows as #EMPTY.
  EXPECT_EQ(XlExceptionText([&] { XlCallOper(kProbe, number); }), "Excel function failed: fn=990(1.5) rv = #EMPTY");

  // The exception carries #N/A as its Excel error code.
  try {
    // The exception is thrown as a pointer and must be released with Delete.
    XlCall(kProbe);
    FAIL();
  } catch (XlException* e) {
    EXPECT_EQ(e->GetExcelError(), xlerrNA);
    EXPECT_EQ(e->GetCode(), 0);
    e->Delete();
  }
}

TEST_F(CallTest, ExcelMemoryInAnAnswerIsMarkedAndGivenBackOnce) {
  g_probe.answer = simexcel::Value::Text("answer");
  {
    // Excel's text answer carries xlbitXLFree, and the host counts it as one block outstanding.
    XlOper text = XlCallOper(kProbe);
    EXPECT_EQ(text.xltype, xltypeStr | xlbitXLFree);
    EXPECT_EQ(host().OutstandingBlocks(), 1u);
    // Writing a new answer into it gives the old one back first.
    g_probe.answer = simexcel::Value::Array(1, 2, {simexcel::Value::Number(1), simexcel::Value::Text("x")});
    // The old block is freed before the new answer arrives, so the count stays at 1 and does not
    // reach 2.
    XlCallTo(kProbe, text);
    EXPECT_EQ(text.xltype, xltypeMulti | xlbitXLFree);
    EXPECT_EQ(host().OutstandingBlocks(), 1u);
  }
  // Leaving the scope frees the remaining block exactly once, and the host records no bad frees.
  EXPECT_EQ(host().OutstandingBlocks(), 0u);
  EXPECT_EQ(host().BadFrees(), 0u);
  // Plain answers are not marked.
  g_probe.answer = simexcel::Value::Number(3);
  EXPECT_EQ(XlCallOper(kProbe).xltype, xltypeNum);
}

TEST_F(CallTest, AResultThatIsAlsoAnArgumentIsReadBeforeItsOldValueIsFreed) {
  g_probe.echo = true;
  XlOper value("keep me");  // the add-in's block
  // value is both argument and result. Excel reads "keep me" before the add-in's block is
  // released, and the result is Excel's copy, marked XLFree.
  XlCallTo(kProbe, value, value);
  ASSERT_EQ(g_probe.args.size(), 1u);
  EXPECT_EQ(g_probe.args[0], simexcel::Value::Text("keep me"));
  EXPECT_EQ(value.xltype, xltypeStr | xlbitXLFree);
  EXPECT_EQ(value.GetString(), "keep me");

  // Coercing a value in place goes the same way.
  XlOper number("2.5");
  // Coerces the text "2.5" to a number into the same oper; the last argument requests the number
  // type.
  XlCallTo(xlCoerce, number, number, XlOper::FromNumber(xltypeNum));
  EXPECT_TRUE(number.EqualsNumber(2.5));
}

TEST_F(CallTest, MoreThanThirtyArgumentsAreRefusedWithoutACall) {
  XlOper one = XlOper::FromNumber(1);
  std::vector<XlOper*> args(31, &one);
  // 31 arguments exceed the limit of 30. The message still lists the arguments, and the empty log
  // proves no call reached Excel.
  std::string text = XlExceptionText([&] { XlCallv(kProbe, nullptr, 31, args.data()); });
  EXPECT_EQ(text.rfind("Excel function failed: fn=990(1, 1", 0), 0u);
  EXPECT_TRUE(host().Log().empty());
  // Thirty pass.
  XlCallv(kProbe, nullptr, 30, args.data());
  EXPECT_EQ(g_probe.count, 30);
}

TEST_F(CallTest, TypedFormsCheckTheAnswer) {
  g_probe.answer = simexcel::Value::Error(xlerrNA);
  // An error answer gives an empty string rather than an exception, while a number answer throws
  // with "rv = 2.5" in the message.
  EXPECT_EQ(XlCallString(kProbe), "");
  g_probe.answer = simexcel::Value::Text("text");
  EXPECT_EQ(XlCallString(kProbe), "text");
  g_probe.answer = simexcel::Value::Number(2.5);
  EXPECT_EQ(XlExceptionText([] { XlCallString(kProbe); }), "Excel function failed: fn=990() rv = 2.5");
  EXPECT_EQ(XlCallNumber(kProbe), 2.5);
  EXPECT_EQ(XlExceptionText([] { XlCallBool(kProbe); }), "Excel function failed: fn=990() rv = 2.5");
  g_probe.answer = simexcel::Value::Number(-2.7);
  // -2.7 truncates toward zero, giving -2.
  EXPECT_EQ(XlCallInt(kProbe), -2);
  EXPECT_EQ(XlCallLong(kProbe), -2);
  g_probe.answer = simexcel::Value::Bool(true);
  EXPECT_TRUE(XlCallBool(kProbe));
  EXPECT_EQ(XlExceptionText([] { XlCallNumber(kProbe); }), "Excel function failed: fn=990() rv = TRUE");
  g_probe.answer = simexcel::Value::Error(xlerrValue);
  // For an error answer, XlCallOperNA yields the same value as XlCallOper.
  EXPECT_TRUE(XlCallOperNA(kProbe).Equals(XlCallOper(kProbe)));
  EXPECT_EQ(XlExceptionText([] { XlCallInt(kProbe); }), "Excel function failed: fn=990() rv = #VALUE");
}

TEST_F(CallTest, TruncationToInt32SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(XlTruncateToInt32(3.9), 3);
  EXPECT_EQ(XlTruncateToInt32(-3.9), -3);
  // 1e12 is outside the int32 range and clamps to INT32_MAX; likewise -1e12 gives INT32_MIN and
  // NaN gives 0.
  EXPECT_EQ(XlTruncateToInt32(1e12), INT32_MAX);
  EXPECT_EQ(XlTruncateToInt32(-1e12), INT32_MIN);
  EXPECT_EQ(XlTruncateToInt32(std::nan("")), 0);
}

TEST_F(CallTest, TextRefAnswersBecomeReferences) {
  g_probe.answer = simexcel::Value::Text("[Book1.xls]Data!A2:B3");
  XlRef ref = XlCallRef(kProbe);
  ASSERT_TRUE(ref.IsReference());
  EXPECT_EQ(ref.GetSheetId(), data().id());
  // A2:B3 is zero-based rows 1 to 2 and columns 0 to 1, in XLREF order: rwFirst, rwLast, colFirst,
  // colLast.
  EXPECT_EQ(ref.GetArea(0), XlRect(XLREF{1, 2, 0, 1}));
  g_probe.answer = simexcel::Value::Error(xlerrDiv0);
  // An error answer comes back as that error and not as a reference.
  EXPECT_TRUE(XlCallRef(kProbe).EqualsError(xlerrDiv0));
}

TEST_F(CallTest, DiagnosticTextsOfEveryType) {
  XlOper array(2, 2);
  array.Element(0, 0).xltype = xltypeNum;
  array.Element(0, 0).val.num = 1;
  XlOper a("a");
  XlOper tmp;
  tmp.CopyFrom(a);
  array.Element(0, 1) = tmp;  // the array now owns the string block
  // Set to nil so that only the array holds the string block.
  tmp.xltype = xltypeNil;
  array.Element(1, 0).xltype = xltypeBool;
  array.Element(1, 0).val.xbool = 1;
  array.Element(1, 1).xltype = xltypeNil;
  // Columns are separated by commas and rows by semicolons, and nil prints as #EMPTY.
  EXPECT_EQ(array.GetText(), "{1, \"a\"; TRUE, #EMPTY}");

  struct Case {
    XlOper value;
    const char* text;
  };
  XlOper integer;
  integer.xltype = xltypeInt;
  integer.val.w = -7;
  XlOper flow;
  flow.xltype = xltypeFlow;
  XlOper nullString;
  nullString.xltype = xltypeStr;
  nullString.val.str = nullptr;
  Case cases[] = {
      {XlOper::FromNumber(0.25), "0.25"},
      {XlOper(""), "\"\""},
      {XlOper::FromBool(false), "FALSE"},
      {XlOper::FromError(xlerrNull), "#NULL"},
      {XlOper::FromError(xlerrDiv0), "#DIV/0"},
      {XlOper::FromError(xlerrValue), "#VALUE"},
      {XlOper::FromError(xlerrRef), "#REF"},
      {XlOper::FromError(xlerrName), "#NAME"},
      {XlOper::FromError(xlerrNum), "#NUM"},
      {XlOper::FromError(xlerrNA), "#NA"},
      {XlOper::FromError(99), "#UNKNOWN ERROR"},
      {std::move(integer), "-7"},
      {XlOper(), "#EMPTY"},
      {std::move(flow), "#UNKNOWN XLTYPE"},
      {std::move(nullString), ""},
  };
  // Error code 99 has no name, so it prints as #UNKNOWN ERROR. Flow is an unknown type, and a null
  // string pointer prints as empty text.
  for (const Case& c : cases) EXPECT_EQ(c.value.GetText(), c.text);
  // Missing prints as empty, which is why omitted arguments appear as blanks in failure messages.
  EXPECT_EQ(XlOper::Missing.GetText(), "");
}

TEST_F(CallTest, AReferenceExcelCannotRenderGetsAPlainTextInsteadOfEndlessRecursion) {
  XlRef ref(XlRect(XLREF{0, 1, 0, 2}), Data());
  // The qualified call picks the base class GetText, compared here with XlRef's override.
  EXPECT_EQ(ref.XlOper::GetText(), ref.GetText());  // REFTEXT's own text when it works

  // Every REFTEXT fails from here: a failing call with a reference argument still
  // composes its message.
  for (int i = 1; i <= 5; ++i) host().InjectReturnCode(xlfReftext, 1, xlretFailed);
  g_probe.returnCode = xlretFailed;
  std::string text = XlExceptionText([&] { XlCall(kProbe, ref); });
  // The fallback names the sheet by id and uses R1C1 notation. XLREF{0, 1, 0, 2} is rows 1 to 2
  // and columns 1 to 3, which gives R1C1:R2C3.
  EXPECT_EQ(text, "Excel function failed: fn=990([sheet " + std::to_string(data().id()) + "]!R1C1:R2C3)");
  host().ClearFaults();

  // A failing XlRef::GetText (which does throw) on such a reference ends too.
  host().InjectReturnCode(xlfReftext, 1, xlretInvXloper);
  host().InjectReturnCode(xlfReftext, 1, xlretInvXloper);
  // After the two injected failures, GetText throws a message ending in "rv = #EMPTY" and does not
  // recurse without end.
  EXPECT_NE(XlExceptionText([&] { ref.GetText(); }).find("rv = #EMPTY"), std::string::npos);
}

TEST_F(CallTest, WindowMaximumIsTheLargestPaneValueOrZero) {
  model().ActiveWindow()->topRow = 40;
  model().ActiveWindow()->leftCol = 3;
  // Info type 14 reads the top row and 13 the left column, matching the window fields set above.
  // The largest pane value is returned.
  EXPECT_EQ(XlGetWindowMax(14), 40);
  EXPECT_EQ(XlGetWindowMax(13), 3);
  // The log shows GET.WINDOW answering an array, {40}, and the maximum is taken over that array.
  EXPECT_EQ(CallsOf("GET.WINDOW").front(), "GET.WINDOW(14) -> {40}");
  EXPECT_EQ(XlGetWindowMax(2), 0);  // a number, not an array
}

}  // namespace
