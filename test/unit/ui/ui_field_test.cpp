// The edit fields: numbers that fit their digits and decimals, values shown and read,
// the string field's length, keys forwarded to the parent.
#include <cmath>
#include <functional>
#include <string>

#include "numerics/missing.h"
#include "ui/ui_dialog.h"
#include "ui/ui_field.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Ids of the numeric and text fields in test dialog 101.
constexpr int kNumber = 201, kText = 202;

// Each case asks whether typing ch over the selection [start, end) leaves text that fits the
// digits before and decimals after the point; for example, "12" with '5' at 2 would become "125",
// three integer digits for a limit of 2, so it is refused.
TEST(NumericFieldTest, EditIsAllowedOnlyWhenTheNewTextFits) {
  struct Case {
    const char* what;
    const char* text;
    int32_t start, end;
    int ch;
    int32_t digits, decimals;
    bool allowed;
  } const cases[] = {
      {"third digit before the point", "12", 2, 2, '5', 2, 1, false},
      {"second digit", "1", 1, 1, '5', 2, 1, true},
      {"digit after the point", "12.", 3, 3, '5', 2, 1, true},
      {"second decimal", "12.5", 4, 4, '5', 2, 1, false},
      {"digit over the selected sign of -12", "-12", 0, 1, '3', 2, 0, false},
      {"digit after the sign", "-1", 2, 2, '2', 2, 0, true},
      {"point before 12 with one decimal", "12", 0, 0, '.', 2, 1, false},
      {"point inside 12 with one decimal", "12", 1, 1, '.', 2, 1, true},
      {"backspace joining 12.5 into 125", "12.5", 3, 3, 8, 2, 1, false},
      {"delete joining 1.5 into 15", "1.5", 1, 1, 9, 2, 1, true},
      {"backspace at the start", "12", 0, 0, 8, 2, 0, true},
      {"a letter", "1", 1, 1, 'a', 2, 1, false},
      {"fraction field takes no integer digit", "", 0, 0, '1', 0, 6, false},
      {"fraction field takes the point", "", 0, 0, '.', 0, 6, true},
  };
  // The trace names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ControlFieldNumeric::AllowsEdit(c.text, c.start, c.end, c.ch, c.digits, c.decimals), c.allowed);
  }
}

// Trailing zeros are trimmed unless keepZeros is set, a zero-digit format drops the leading zero
// (".05"), and the missing value shows as empty text.
TEST(NumericFieldTest, ValuesShowAsTheFormatSays) {
  struct Case {
    double value;
    int32_t digits, decimals;
    bool keepZeros;
    const char* text;
  } const cases[] = {
      {2.5, 10, 4, false, "2.5"}, {2.5, 10, 4, true, "2.5000"},  {100, 10, 4, false, "100"},
      {0.05, 0, 6, false, ".05"}, {-3.25, 3, 2, false, "-3.25"}, {theMissingValue, 3, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(ControlFieldNumeric::FormatValue(c.value, c.digits, c.decimals, c.keepZeros), c.text);
  }
}

// A field's text reads as the number it spells out, or as missing, the value of an empty
// field: a sign or a point alone is no number, nor is a number with text after it.
TEST(NumericFieldTest, TextReadsAsItsNumberOrAsMissing) {
  struct Case {
    const char* text;
    double value;  // NaN: missing
  } const cases[] = {
      {"-", NAN},   {".", NAN},     {"+", NAN},   {"-.", NAN},    {"e5", NAN},     {" ", NAN},
      {"", NAN},    {"1e", NAN},    {"+-5", NAN}, {"1.2.3", NAN}, {"4-", NAN},     {"inf", NAN},
      {"nan", NAN}, {"-0.5", -0.5}, {".5", 0.5},  {"5.", 5},      {"-.25", -0.25}, {"12", 12},
      {" \t7 ", 7}, {"+3", 3},      {"1e5", 1e5}, {"0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const double value = ControlFieldNumeric::ParseValue(c.text);
    // Missing is checked with IsMissing, because a NaN never compares equal, even to itself.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(IsMissing(value)) << value;
    } else {
      // Numbers the parser accepts must come out exactly.
      EXPECT_EQ(value, c.value);
    }
  }
}

// Dialog 101 with its numeric field (2 digits, 1 decimal, negatives) and a text field
// of at most 5 characters; the values are read when it ends.
class FieldDialog : public Dialog {
 public:
  FieldDialog() : Dialog(101) {}
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    // The digit count is read from the member when the dialog opens, 2 by default.
    number.Subclass(this, kNumber, digits, 1, true);
    text.Subclass(this, kText, 5);
    return TRUE;
  }
  void OnOK() override {
    value = number.GetValue();
    // The raw text is kept so the test can compare it with what was shown, apart from the number.
    typed = number.GetWindowText();
    Dialog::OnOK();
  }
  int32_t digits = 2;
  ControlFieldNumeric number;
  ControlFieldString text;
  double value = 0;
  std::string typed;
};

class FieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    UseTestResources(true);
  }
};

// A refused character beeps, so the text left is not taken for the number typed.
TEST_F(FieldTest, TypedKeystrokesKeepOnlyWhatFits) {
  struct Case {
    const char* keys;
    const char* shown;
    size_t beeps;
  } const cases[] = {
      {"123", "12", 1}, {"1.25", "1.2", 1},  {"-4.5", "-4.5", 0}, {"4-", "4", 1},
      {"..5", ".5", 1}, {"12\b\b7", "7", 0}, {"1x", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Beeps are cleared for each case so that only this case's refusals are counted.
    qvwin::ClearBeeps();
    qvwin::ScriptedUser user;
    user.Type(kNumber, c.keys).Click(IDOK);
    qvwin::SetUserScript(user.Script());
    FieldDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.typed, c.shown);
    EXPECT_EQ(qvwin::Beeps().size(), c.beeps);
  }
}

TEST_F(FieldTest, ClearedFieldReadsMissingAndLimitCountsSignAndPoint) {
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& turn) {
        EXPECT_EQ(turn.Send(kNumber, EM_GETLIMITTEXT, 0, 0), 5);  // 2 + 1 + point + sign
        turn.Type(kNumber, "\b");
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  FieldDialog dialog;
  dialog.DoModal();
  // The missing value is a NaN with its sign bit set, and both are required.
  EXPECT_TRUE(std::isnan(dialog.value) && std::signbit(dialog.value));

  ControlFieldNumeric wide;
  HWND host = MakeHost();
  ASSERT_TRUE(wide.Create(CRect(0, 0, 80, 20), CWnd::FromHandle(host), 300, 10, 10, true));
  EXPECT_EQ(wide.SendMessage(EM_GETLIMITTEXT), 15);
  wide.SetFormat(12, 0, false);
  // Twelve digits are cut to 10; with no decimals and no sign, the limit is those 10 alone.
  EXPECT_EQ(wide.Digits(), 10);
  EXPECT_EQ(wide.SendMessage(EM_GETLIMITTEXT), 10);
}

TEST_F(FieldTest, StringFieldAtItsLengthTakesOnlyAReplacement) {
  qvwin::ScriptedUser user;
  user.Type(kText, "abcdefg")
      .Then([](qvwin::UserTurn& turn) {
        // Only the first five of the seven letters fit.
        EXPECT_EQ(turn.Text(kText), "abcde");
        // Selecting the first character lets "Z" replace it although the field is full.
        turn.Send(kText, EM_SETSEL, 0, 1);
        turn.Type(kText, "Z");
        EXPECT_EQ(turn.Text(kText), "Zbcde");
        // Backspace removes "Z", leaving four characters, so "Y" fits.
        turn.Type(kText, "\bY");
        EXPECT_EQ(turn.Text(kText), "Ybcde");  // Backspace is always taken
      })
      .Click(IDOK);
  qvwin::SetUserScript(user.Script());
  FieldDialog dialog;
  dialog.DoModal();
  // Every scripted step ran.
  EXPECT_EQ(user.Remaining(), 0u);
}

TEST_F(FieldTest, NavigationKeysGoToTheParent) {
  HWND host = MakeHost();
  ControlFieldString field;
  ASSERT_TRUE(field.CreateInPlace(CWnd::FromHandle(host), CRect(0, 0, 80, 20), 10, "abc"));
  EXPECT_EQ(field.GetWindowText(), "abc");
  std::vector<WPARAM> forwarded;
  // The host records key-downs through a subclass.
  static std::vector<WPARAM>* sink;
  static WNDPROC previous;
  sink = &forwarded;
  previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
      host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_KEYDOWN) sink->push_back(w);
        return ::CallWindowProcA(previous, h, m, w, l);
      })));
  for (UINT key : {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN, VK_LEFT, VK_HOME})
    field.SendMessage(WM_KEYDOWN, key, 1);
  // Left and Home stay in the field; the other keys are passed to the parent in order.
  EXPECT_EQ(forwarded, (std::vector<WPARAM>{VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN}));
  EXPECT_EQ(field.SendMessage(WM_GETDLGCODE), 0x89);
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// Dialog 101 exchanging an integer that may be left empty and a text.
class ExchangeDialog : public Dialog {
 public:
  ExchangeDialog() : Dialog(101) {}
  void DoDataExchange(CDataExchange* dx) override {
    // Ids 201 and 202 are the dialog's numeric and text fields.
    DdxIntOrZero(dx, 201, number);
    DdxText(dx, 202, text);
  }
  int number = 7;
  CStr text = "start";
};

TEST_F(FieldTest, ExchangeReadsAnEmptyIntegerAsZero) {
  struct Case {
    const char* typed;
    int number;
  } const cases[] = {{"\b", 0}, {"12", 12}, {" 5 ", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& turn) {
          EXPECT_EQ(turn.Text(201), "7");  // loaded from the members
          EXPECT_EQ(turn.Text(202), "start");
          turn.Type(201, c.typed);
          turn.Type(202, "new text");
        })
        .Click(IDOK);
    qvwin::SetUserScript(user.Script());
    ExchangeDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.number, c.number);
    EXPECT_STREQ(dialog.text, "new text");
  }
  // Not a number: the framework's message, the dialog stays open.
  qvwin::ScriptedUser user;
  // Typing "x" and pressing OK brings up a message box; the script answers it, then cancels the
  // dialog.
  user.Type(201, "x").Click(IDOK).Answer(IDOK).Click(IDCANCEL);
  qvwin::SetUserScript(user.Script());
  ExchangeDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, "Please enter an integer.");
  // The failed exchange left the member at its starting value.
  EXPECT_EQ(dialog.number, 7);
}

TEST_F(FieldTest, WindowOperationsWorkInTheParentsCoordinates) {
  HWND host = MakeHost();
  ControlFieldString field;
  ASSERT_TRUE(field.CreateInPlace(CWnd::FromHandle(host), CRect(10, 20, 110, 40), 10, ""));
  struct Case {
    int x, y, w, h;
    RECT expected;
  } const cases[] = {
      {30, 40, -1, -1, {30, 40, 130, 60}},  // moved, size kept
      {-1, -1, 50, 10, {30, 40, 80, 50}},   // only sized
      {-1, 5, -1, 30, {30, 5, 80, 35}},     // y and height
  };
  for (const Case& c : cases) {
    // -1 keeps that coordinate or size; from (10, 20, 110, 40), moving to 30, 40 gives (30, 40,
    // 130, 60), sizing to 50 x 10 gives (30, 40, 80, 50), then y 5 with height 30 gives (30, 5,
    // 80, 35).
    field.Move(c.x, c.y, c.w, c.h);
    RECT inParent;
    // The rectangle is given in the host's client coordinates.
    field.GetWindowRect(inParent, CWnd::FromHandle(host));
    EXPECT_EQ(inParent.left, c.expected.left);
    EXPECT_EQ(inParent.top, c.expected.top);
    EXPECT_EQ(inParent.right, c.expected.right);
    EXPECT_EQ(inParent.bottom, c.expected.bottom);
  }
  RECT local;
  field.GetWindowRectLocal(local);
  EXPECT_LE(local.left, 0);
  EXPECT_TRUE(field.PtInWindow(POINT{local.left, local.top}));
  EXPECT_FALSE(field.PtInClient(POINT{local.left - 1, 0}));
  ::SetWindowTextA(field.m_hWnd, "abc");
  CStr text;
  field.GetText(text);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(SetWindowProc(field.m_hWnd, nullptr), nullptr);
}

}  // namespace
}  // namespace ui_test
