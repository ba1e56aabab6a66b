// The C API as an add-in reaches it: Excel4v through the callback library, answer
// memory and xlFree, argument checking, the call log and fault injection, and a fuzz
// of argument decoding.
#include <cstring>
#include <random>

#include "core_test_support.h"

namespace simexcel::core_testing {
namespace {

// ApiTest adds nothing to CoreTest; it gives these tests their own suite name.
class ApiTest : public CoreTest {};

// Value-initialisation clears the whole XLOPER, so no flag bits are set.
XLOPER Num(double v) {
  XLOPER x{};
  x.xltype = xltypeNum;
  x.val.num = v;
  return x;
}

// A counted string in the caller's own memory.
struct CountedText {
  // Byte 0 holds the length and the characters follow with no terminator. oper.val.str points into
  // this object's own bytes, so any copy of oper depends on this object staying alive.
  explicit CountedText(const std::string& s) : bytes(s.size() + 1) {
    bytes[0] = char(s.size());
    std::memcpy(bytes.data() + 1, s.data(), s.size());
    oper.xltype = xltypeStr;
    oper.val.str = bytes.data();
  }
  std::vector<char> bytes;
  XLOPER oper{};
};

TEST_F(ApiTest, Excel4vForwardsToTheRunningHostAndAnswersNeedXlFree) {
  sheet().SetValue(0, 0, T("Weight"));
  XLOPER ref{};
  // There is one area, with first and last row and column all 0: cell A1.
  XLMREF mref{1, {XLREF{0, 0, 0, 0}}};
  ref.xltype = xltypeRef;
  ref.val.mref.lpmref = &mref;
  ref.val.mref.idSheet = sheet().id();
  XLOPER type = Num(5);
  XLOPER* args[] = {&type, &ref};
  XLOPER result{};
  // GET.CELL info 5 with xlIntl answers the text in A1. The test expects it as a counted string
  // allocated by the host.
  ASSERT_EQ(Excel4v(xlfGetCell | xlIntl, &result, 2, args), xlretSuccess);
  ASSERT_EQ(result.xltype, xltypeStr);
  EXPECT_EQ(std::string(result.val.str + 1, size_t(result.val.str[0])), "Weight");
  // The answer's memory is one outstanding block until xlFree releases it.
  EXPECT_EQ(host().OutstandingBlocks(), 1u);

  // The add-in marks Excel's memory before it gives it back; the flag does not matter.
  result.xltype |= xlbitXLFree;
  XLOPER* freeArgs[] = {&result};
  ASSERT_EQ(Excel4v(xlFree, nullptr, 1, freeArgs), xlretSuccess);
  EXPECT_EQ(host().OutstandingBlocks(), 0u);
  EXPECT_EQ(host().BadFrees(), 0u);

  // A second xlFree of the same memory is counted, not performed.
  ASSERT_EQ(Excel4(xlFree, nullptr, 1, &result), xlretSuccess);
  EXPECT_EQ(host().BadFrees(), 1u);
  // Once the host is reset, a call has nothing to reach and fails. Start brings a host back
  // afterwards.
  host_.reset();
  XLOPER unused{};
  EXPECT_EQ(Excel4v(xlfNow, &unused, 0, nullptr), xlretFailed);  // no Excel running
  Start();
}

// Each answer that owns memory, including a reference or an array holding texts, is one block. A
// number answer owns none.
TEST_F(ApiTest, EveryAnswerWithMemoryIsOneBlockFreedByOneXlFree) {
  Fill(sheet(), "A1", {{N(1), T("a")}, {B(true), M()}});
  struct Case {
    const char* what;
    int function;
    std::vector<Value> args;
    WORD type;
  };
  const Case cases[] = {
      {"text", xlfGetCell, {N(7), Ref(sheet(), "A1")}, xltypeStr},
      {"reference with areas", xlfSelection, {}, xltypeRef},
      {"array with texts inside", xlCoerce, {Ref(sheet(), "A1:B2"), N(xltypeMulti)}, xltypeMulti},
      {"number", xlfGetCell, {N(2), Ref(sheet(), "A1")}, xltypeNum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XloperHolder holder;
    std::vector<XLOPER*> args;
    for (const Value& v : c.args) args.push_back(holder.Build(v));
    XLOPER result{};
    ASSERT_EQ(host().Call(c.function, &result, int(args.size()), args.data()), xlretSuccess);
    EXPECT_EQ(result.xltype, c.type);
    // A number answer leaves 0 outstanding blocks, and every other answer leaves 1.
    EXPECT_EQ(host().OutstandingBlocks(), c.type == xltypeNum ? 0u : 1u);
    XLOPER* freeArgs[] = {&result};
    ASSERT_EQ(host().Call(xlFree, nullptr, 1, freeArgs), xlretSuccess);
    EXPECT_EQ(host().OutstandingBlocks(), 0u);
  }
  EXPECT_EQ(host().BadFrees(), 0u);
}

// Each argument is copied byte for byte, along with the buffers it points to: the counted text,
// the XLMREF and the array elements. A handler that wrote through a pointer would then be caught
// even if the XLOPER itself stayed the same.
TEST_F(ApiTest, ArgumentsAreNeverChangedByACall) {
  sheet().SetValue(0, 0, N(3));
  CountedText text("=Sheet1!A1");
  XLOPER elements[2] = {Num(1), text.oper};
  XLOPER array{};
  array.xltype = xltypeMulti | xlbitDLLFree;
  array.val.array = {elements, 1, 2};
  // XLREF order is first row, last row, first column, last column, so this is A1:B2.
  XLMREF mref{1, {XLREF{0, 1, 0, 1}}};
  XLOPER ref{};
  ref.xltype = xltypeRef | xlbitDLLFree;
  ref.val.mref = {&mref, sheet().id()};
  struct Case {
    int function;
    std::vector<XLOPER*> args;
  };
  const Case cases[] = {
      {xlfEvaluate, {&text.oper}},         {xlCoerce, {&ref}}, {xlSet, {&ref, &array}}, {xlfCounta, {&array, &ref}},
      {xlcDefineName, {&text.oper, &ref}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HandlerRegistry::NameOf(c.function));
    std::vector<std::vector<char>> before;
    for (XLOPER* a : c.args)
      before.emplace_back(reinterpret_cast<char*>(a), reinterpret_cast<char*>(a) + sizeof(XLOPER));
    std::vector<char> textBefore = text.bytes;
    XLMREF mrefBefore = mref;
    XLOPER elementsBefore[2];
    std::memcpy(elementsBefore, elements, sizeof elements);
    XLOPER result{};
    // The return code is ignored because only the argument bytes are under test. FreeAnswer
    // releases whatever answer came back.
    host().Call(c.function, &result, int(c.args.size()), const_cast<XLOPER**>(c.args.data()));
    host().FreeAnswer(&result);
    for (size_t i = 0; i < c.args.size(); ++i)
      EXPECT_EQ(std::memcmp(before[i].data(), c.args[i], sizeof(XLOPER)), 0) << "argument " << i;
    EXPECT_EQ(text.bytes, textBefore);
    EXPECT_EQ(std::memcmp(&mref, &mrefBefore, sizeof mref), 0);
    EXPECT_EQ(std::memcmp(elements, elementsBefore, sizeof elements), 0);
  }
}

// Each bad call returns its code and leaves result as xltypeNil. No block stays outstanding
// afterwards.
TEST_F(ApiTest, BadCallsAnswerReturnCodesAndNeverReachAHandler) {
  XLOPER bad{};
  bad.xltype = 0x0200;  // no such type
  XLOPER nullText{};
  nullText.xltype = xltypeStr;  // a string without memory
  XLOPER one = Num(1);
  XLOPER* badArgs[] = {&bad};
  XLOPER* nullArgs[] = {&nullText};
  XLOPER* oneArg[] = {&one};
  // The 31 pointers all point to the same number. They serve both the xlfTextref case, which
  // passes 3, and the limit case, which passes all 31.
  std::vector<XLOPER*> many(31, &one);
  struct Case {
    const char* what;
    int function;
    int count;
    XLOPER** args;
    int rc;
  };
  const Case cases[] = {
      {"unknown function", 9999, 0, nullptr, xlretInvXlfn},
      {"unknown type", xlfEvaluate, 1, badArgs, xlretInvXloper},
      {"string without memory", xlfEvaluate, 1, nullArgs, xlretInvXloper},
      {"too few arguments", xlfEvaluate, 0, nullptr, xlretInvCount},
      {"too many arguments", xlfTextref, 3, many.data(), xlretInvCount},
      {"above Excel's limit", xlfCount, 31, many.data(), xlretInvCount},
      {"negative count", xlfCount, -1, oneArg, xlretInvCount},
      {"arguments without an array", xlfCount, 1, nullptr, xlretInvXloper},
      {"xlSheetNm of a number", xlSheetNm, 1, oneArg, xlretInvXloper},
      {"xlSet of a number", xlSet, 1, oneArg, xlretInvXloper},
  };
  for (const Case& c : cases) {
    XLOPER result{};
    result.xltype = xltypeNil;
    EXPECT_EQ(host().Call(c.function, &result, c.count, c.args), c.rc) << c.what;
    EXPECT_EQ(result.xltype, xltypeNil) << c.what;
  }
  EXPECT_EQ(host().OutstandingBlocks(), 0u);
}

TEST_F(ApiTest, TheLogHoldsEveryCallInOrderWithArgumentsAndAnswers) {
  sheet().SetValue(0, 0, N(2.5));
  host().ClearLog();
  {
    // Calls made while inside is in scope are logged as inside an add-in call. The GET.DOCUMENT
    // call after it is tagged "[outside]".
    Host::AddinCall inside(host());
    Call(xlfGetCell, {N(5), Ref(sheet(), "A1")});
    // EVALUATE without its argument is still logged, with an empty answer and its return code.
    ReturnCode(xlfEvaluate, {});
  }
  Call(xlfGetDocument, {N(88)});
  const std::vector<std::string> expected = {
      "GET.CELL(5, REF(1:R1C1)) -> 2.5",
      "EVALUATE() -> #EMPTY [rc=4]",
      "GET.DOCUMENT(88) -> \"Book1\" [outside]",
  };
  EXPECT_EQ(host().LogTexts(), expected);
  ASSERT_EQ(host().Log().size(), 3u);
  EXPECT_LT(host().Log()[0].sequence, host().Log()[1].sequence);
  EXPECT_FALSE(host().Log()[1].outsideAddinCall);
  EXPECT_TRUE(host().Log()[2].outsideAddinCall);
}

// Excel keeps no record of the calls until it is asked to (the simexcel program asks
// for --log only), and stops when asked; the calls answer the same either way.
TEST_F(ApiTest, TheLogIsKeptOnlyWhileLoggingIsOn) {
  // This uses a fresh version-8 host with one worksheet. Its log stays empty until
  // SetLogging(true).
  host_.reset();
  host_ = std::make_unique<Host>(8);
  model().NewWorkbook(kWorksheet, 1);
  sheet().SetValue(0, 0, N(2.5));
  EXPECT_EQ(Call(xlfGetCell, {N(5), Ref(sheet(), "A1")}), N(2.5));
  // A BeginRecord and FinishRecord pair also leaves nothing in the log while logging is off.
  const uint64_t ticket = host().BeginRecord("Application.Run", {});
  host().FinishRecord(ticket, N(1), 0);
  EXPECT_TRUE(host().Log().empty());

  host().SetLogging(true);
  EXPECT_EQ(Call(xlfGetCell, {N(5), Ref(sheet(), "A1")}), N(2.5));
  host().SetLogging(false);
  EXPECT_EQ(Call(xlfGetCell, {N(5), Ref(sheet(), "A1")}), N(2.5));
  // Only the one call made between SetLogging(true) and SetLogging(false) is logged.
  EXPECT_EQ(host().LogTexts(), std::vector<std::string>{"GET.CELL(5, REF(1:R1C1)) -> 2.5 [outside]"});
}

TEST_F(ApiTest, InjectedReturnCodesHitTheChosenCallOfTheChosenFunction) {
  // The second GET.DOCUMENT and the first xlSet are made to fail. Calls of other functions do not
  // advance a function's count: GET.WORKBOOK sits between the first two GET.DOCUMENT calls.
  host().InjectReturnCode(xlfGetDocument, 2, xlretAbort);
  host().InjectReturnCode(xlSet, 1, xlretFailed);
  host().ClearLog();
  EXPECT_EQ(ReturnCode(xlfGetDocument, {N(88)}), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlfGetWorkbook, {N(4)}), xlretSuccess);
  EXPECT_EQ(ReturnCode(xlfGetDocument, {N(88)}), xlretAbort);
  EXPECT_EQ(ReturnCode(xlfGetDocument, {N(88)}), xlretSuccess);
  // The injected failure runs nothing: the cell stays empty.
  EXPECT_EQ(ReturnCode(xlSet, {Ref(sheet(), "A1"), N(1)}), xlretFailed);
  EXPECT_TRUE(sheet().ValueAt(0, 0).IsNil());
  EXPECT_EQ(ReturnCode(xlSet, {Ref(sheet(), "A1"), N(1)}), xlretSuccess);
  EXPECT_EQ(sheet().ValueAt(0, 0), N(1));
  // The log holds getdoc, getworkbook, getdoc (injected), getdoc, xlSet (injected) and xlSet: six
  // entries, with the injected ones at indices 2 and 4.
  ASSERT_EQ(host().Log().size(), 6u);
  EXPECT_TRUE(host().Log()[2].injected);
  EXPECT_FALSE(host().Log()[3].injected);
  EXPECT_TRUE(host().Log()[4].injected);
}

TEST_F(ApiTest, EscapeBecomesPendingAtTheChosenPollAndIsClearedOnRequest) {
  // Polls 1 and 2 answer FALSE. From poll 3 on, escape stays pending until xlAbort is called with
  // FALSE, which answers TRUE once and then clears it.
  host().InjectEscapeAtPoll(3);
  std::vector<Value> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(Call(xlAbort));
  EXPECT_EQ(answers, (std::vector<Value>{B(false), B(false), B(true), B(true)}));
  EXPECT_EQ(Call(xlAbort, {B(false)}), B(true));  // answers, then clears
  EXPECT_EQ(Call(xlAbort), B(false));
  host().InjectEscapeAtPoll(2);
  // ClearFaults drops a scheduled escape before its poll comes round.
  host().ClearFaults();
  EXPECT_EQ(Call(xlAbort), B(false));
  EXPECT_EQ(Call(xlAbort), B(false));
}

TEST_F(ApiTest, TheVersionSetsTheLastRow) {
  const struct {
    int version;
    int32_t lastRow;
    int rcBeyond16384;
  } cases[] = {{7, 0x3FFF, xlretInvXloper}, {8, 0xFFFF, xlretSuccess}, {9, 0xFFFF, xlretSuccess}};
  for (const auto& c : cases) {
    Start(c.version);
    EXPECT_EQ(host().LastRow(), c.lastRow) << c.version;
    EXPECT_EQ(ReturnCode(xlSet, {Value::Reference(sheet().id(), {Area::Cell(20000, 0)}), N(1)}), c.rcBeyond16384)
        << c.version;
    // Row 0 to the version's last row spans the whole column, so every version gives $A:$A.
    EXPECT_EQ(Call(xlfReftext, {Value::Reference(sheet().id(), {Area{0, c.lastRow, 0, 0}}), B(true)}),
              T("[Book1]Sheet1!$A:$A"));
  }
}

// Random XLOPERs of every shape, valid and broken, to every function the host knows:
// nothing crashes, nothing leaks, and a successful answer can be freed.
TEST_F(ApiTest, RandomArgumentsNeverCrashTheHost) {
  // A fixed seed makes each run repeat the same arguments and calls.
  std::mt19937 random(20261216);
  Fill(sheet(), "A1", {{N(1), T("x")}, {N(2), B(false)}});
  std::vector<int> functions;
  for (int f = 0; f < 0x200; ++f)
    if (HandlerRegistry::Find(f)) functions.push_back(f);
  for (int f = 0; f < 0x200; ++f) {
    if (HandlerRegistry::Find(f | xlCommand)) functions.push_back(f | xlCommand);
    // xlFree is left out so that the fuzz never passes its own buffers to the free call.
    if (HandlerRegistry::Find(f | xlSpecial) && (f | xlSpecial) != xlFree) functions.push_back(f | xlSpecial);
  }
  // Commands that would end the session or open files are left out.
  std::erase_if(functions, [](int f) { return f == xlcOpen || f == xlcNew || f == xlfRegister || f == xlfCall; });
  ASSERT_GT(functions.size(), 40u);

  // This holds every buffer an argument points into, and is cleared only at the start of a round.
  // That keeps each pointer valid through the call it is passed to. The inner vectors keep their
  // storage when the outer vector grows.
  std::vector<std::vector<char>> memory;
  std::vector<XLMREF*> mrefs;
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  // make fills one XLOPER with one of 12 shapes. depth limits arrays to one level.
  std::function<void(XLOPER&, int)> make = [&](XLOPER& x, int depth) {
    std::memset(&x, 0, sizeof x);
    switch (pick(12)) {
      case 0:
        x.xltype = xltypeNum;
        x.val.num = std::vector<double>{0, -1, 1e300, 65536, 3.5, std::nan("")}[size_t(pick(6))];
        break;
      case 1: {
        // Strings get 1 to 300 random bytes, and one in ten has a null pointer. The length byte is
        // capped at both 255 and the buffer size less one, so the count never runs past the
        // memory.
        memory.emplace_back(size_t(pick(300)) + 1);
        auto& m = memory.back();
        for (auto& c : m) c = char(pick(256));
        x.xltype = xltypeStr;
        x.val.str = pick(10) ? m.data() : nullptr;
        if (x.val.str) x.val.str[0] = char(std::min<size_t>(m.size() - 1, 255));
        break;
      }
      case 2:
        x.xltype = xltypeBool;
        x.val.xbool = WORD(pick(3));
        break;
      case 3: {
        int n = pick(3);
        // There is room for three XLREFs after the header. The count is 1 or 2, or else 0 or
        // 40000, which is capped at 3, so it never exceeds the three entries filled below.
        memory.emplace_back(sizeof(XLMREF) + sizeof(XLREF) * 3);
        auto* m = reinterpret_cast<XLMREF*>(memory.back().data());
        m->count = WORD(n ? n : pick(2) * 40000);
        if (m->count > 3) m->count = 3;
        for (int i = 0; i < 3; ++i)
          m->reftbl[i] = XLREF{WORD(pick(70000)), WORD(pick(70000)), BYTE(pick(256)), BYTE(pick(256))};
        x.xltype = xltypeRef;
        x.val.mref.lpmref = pick(8) ? m : nullptr;
        x.val.mref.idSheet = DWORD(pick(4));
        break;
      }
      case 4:
        x.xltype = xltypeErr;
        x.val.err = WORD(pick(50));
        break;
      case 5:
        x.xltype = xltypeMissing;
        break;
      case 6:
        x.xltype = xltypeNil;
        break;
      case 7:
        x.xltype = xltypeSRef;
        x.val.sref.count = 1;
        x.val.sref.ref = XLREF{WORD(pick(70000)), WORD(pick(70000)), BYTE(pick(256)), BYTE(pick(256))};
        break;
      case 8:
        x.xltype = xltypeInt;
        x.val.w = short(pick(65536) - 32768);
        break;
      case 9: {
        // An array inside an array becomes the number 0 (left by memset) instead.
        if (depth > 0) {
          x.xltype = xltypeNum;
          break;
        }
        int rows = pick(3), cols = pick(3);
        // At least one XLOPER of room is allocated even when rows or cols is 0.
        memory.emplace_back(sizeof(XLOPER) * size_t(std::max(rows * cols, 1)));
        auto* elements = reinterpret_cast<XLOPER*>(memory.back().data());
        for (int i = 0; i < rows * cols; ++i) make(elements[i], depth + 1);
        x.xltype = xltypeMulti;
        x.val.array = {pick(8) ? elements : nullptr, WORD(rows), WORD(cols)};
        break;
      }
      case 10:
        // Any type word, flags included, over a value without memory behind it.
        x.xltype = WORD(pick(0x10000));
        break;
      default:
        // This gives either xltypeFlow or xltypeBigData.
        x.xltype = WORD(xltypeFlow + pick(2) * (xltypeBigData - xltypeFlow));
        break;
    }
  };

  for (int round = 0; round < 4000; ++round) {
    memory.clear();
    int count = pick(6);
    // The extra zeroed entry past count is also covered by the comparison below.
    std::vector<XLOPER> args(size_t(count) + 1);
    std::vector<XLOPER*> pointers;
    for (int i = 0; i < count; ++i) {
      make(args[size_t(i)], 0);
      pointers.push_back(&args[size_t(i)]);
    }
    // The top-level XLOPERs are copied before the call and compared after it, so any write into an
    // argument fails the round.
    std::vector<XLOPER> copy = args;
    int function = functions[size_t(pick(int(functions.size())))];
    XLOPER result{};
    int rc = host().Call(function, &result, count, pointers.data());
    // Only a successful answer is freed; the other calls leave result without memory.
    if (rc == xlretSuccess) host().FreeAnswer(&result);
    ASSERT_EQ(std::memcmp(copy.data(), args.data(), sizeof(XLOPER) * args.size()), 0);
    if (!model().ActiveSheet()) Start();  // a command closed the last workbook
  }
  EXPECT_EQ(host().OutstandingBlocks(), 0u);
}

// Random texts made of the characters formulas, references and number formats are made
// of, to the calls that parse them.
TEST_F(ApiTest, RandomFormulaAndFormatTextsNeverCrashTheHost) {
  std::mt19937 random(1217);
  Fill(sheet(), "A1", {{N(1), T("x")}, {N(2), B(false)}});
  Call(xlcDefineName, {T("data"), Ref(sheet(), "A1:B2")});
  // The alphabet covers characters of A1 and R1C1 references, sheet names, strings, array
  // constants, operators and number-format codes.
  const std::string alphabet = "AB19$:!'[]\"#,;.{}()+-*/^&%<>=E?0@_ hmsdy RC[]-1\\";
  const int functions[] = {xlfEvaluate, xlfTextref, xlcFormula, xlcDefineName,   xlfText,
                           xlfGetName,  xlfNames,   xlcSelect,  xlcFormatNumber, xlcFormulaGoto};
  for (int round = 0; round < 6000; ++round) {
    std::string text;
    size_t length = random() % 24;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    // Half of the texts begin with "=", so they also run as formulas.
    if (random() % 2) text = "=" + text;
    int function = functions[random() % (sizeof functions / sizeof functions[0])];
    std::vector<Value> args;
    switch (function) {
      case xlfText:
        // The number lies within about ±100000/7, so most values have fractions to format.
        args = {N(double(int(random() % 200000) - 100000) / 7), T(text)};
        break;
      case xlcDefineName:
        args = {T("fuzz"), T(text)};
        break;
      case xlcFormula:
        args = {T(text), Ref(sheet(), "C3:D4")};
        break;
      case xlfNames:
        args = {T(sheet().FullName()), N(3), T(text)};
        break;
      default:
        args = {T(text)};
        break;
    }
    Value answer;
    host().CallValues(function, &answer, args);
    // A command may have closed the last workbook; a new one is started so the checks below have a
    // sheet.
    if (!model().ActiveSheet()) Start();
    // Whatever the cells now hold must show and evaluate.
    const Area selected = sheet().selection.areas.empty() ? Area() : sheet().selection.areas[0];
    // xlcFormula writes into C3:D4, which lies inside these 4-by-4 cells.
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 4; ++c) (void)sheet().DisplayText(r, c);
    (void)sheet().DisplayText(selected.rowFirst, selected.colFirst);
    // This evaluates the name "fuzz", which xlcDefineName may have set to the random text.
    Call(xlfEvaluate, {T("fuzz")});
    // A selection of whole rows or columns would make the next format command slow.
    sheet().selection = Selection();
    // Area order is first row, last row, first column, last column, so this selects C3:D4 with C3
    // active. That matches the formula target.
    sheet().selection.areas = {Area{2, 3, 2, 3}};
    sheet().selection.activeRow = 2;
    sheet().selection.activeCol = 2;
  }
}

}  // namespace
}  // namespace simexcel::core_testing
