#include "foundation/stdexception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "test_support.h"
#include "win_testing_ui.h"
// Windows names its message call GetMessage too; here it is the exception's text.
#undef GetMessage

using namespace foundation_test;

namespace {

// Runs f, which must throw a framework exception, and answers it (the caller deletes it).
CException* Caught(const std::function<void()>& f) {
  try {
    f();
  } catch (CException* e) {
    return e;
  }
  ADD_FAILURE() << "nothing was thrown";
  return nullptr;
}

class ExceptionTest : public testing::Test {
 protected:
  void SetUp() override { qvwin::ClearMessageBoxes(); }
  void TearDown() override { qvwin::ClearMessageBoxes(); }
};

TEST_F(ExceptionTest, ThrowIdTakesTheStringAndItsIdAsHelpTopic) {
  CException* e = Caught([] { CStdException::ThrowId(kNoDataset); });
  auto* own = dynamic_cast<CStdException*>(e);
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->GetMessage(), kNoDatasetText);
  EXPECT_EQ(own->GetCode(), 64);

  ReportException(e);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  const qvwin::MessageBoxRecord shown = qvwin::MessageBoxes()[0];  // the list is a copy
  EXPECT_EQ(shown.text, kNoDatasetText);
  EXPECT_EQ(shown.caption, "Quorvex");
  EXPECT_EQ(shown.style, 0u);  // MB_OK
  EXPECT_EQ(shown.helpId, 64u);
  e->Delete();
}

TEST_F(ExceptionTest, ThrowIdUpperCasesTheFirstCharacterAndThrowDoesNot) {
  CException* composed = Caught([] { CStdException::ThrowId(kLowerCase, "%d", 7); });
  EXPECT_EQ(GetExceptionText(composed), "Value 7 is out of range");
  composed->Delete();

  CException* plain = Caught([] { CStdException::Throw("value as given", 12); });
  EXPECT_EQ(GetExceptionText(plain), "value as given");
  EXPECT_EQ(static_cast<CStdException*>(plain)->GetCode(), 12);
  plain->Delete();

  // An id without text gives an empty message; nothing is read or written past it.
  CException* missing = Caught([] { CStdException::ThrowId(31337); });
  EXPECT_TRUE(static_cast<CStdException*>(missing)->GetMessage().IsEmpty());
  EXPECT_EQ(static_cast<CStdException*>(missing)->GetCode(), 31337);
  EXPECT_EQ(theEmptyChars[0], '\0');
  missing->Delete();
}

TEST_F(ExceptionTest, XlExceptionHasCodeZeroAndTheExcelError) {
  CException* e = Caught([] { XlException::ThrowId(IDS_COERCE_TYPE, 15); });
  auto* xl = dynamic_cast<XlException*>(e);
  ASSERT_NE(xl, nullptr);
  EXPECT_EQ(xl->GetCode(), 0);
  EXPECT_EQ(xl->GetExcelError(), 15);
  ReportException(e);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].text, "Unable to coerce type");
  EXPECT_EQ(qvwin::MessageBoxes()[0].helpId, 0u);
  e->Delete();
}

TEST_F(ExceptionTest, ExceptionTextIsCutAndAlwaysTerminated) {
  std::string longText(1500, 'L');
  CException* e = Caught([&] { CStdException::Throw(longText.c_str(), 0); });
  CStr text = GetExceptionText(e);
  EXPECT_EQ(text.GetLength(), static_cast<int32_t>(kExceptionTextLength));

  // GetErrorMessage writes at most maxLength bytes, the last one the terminator.
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_TRUE(e->GetErrorMessage(buffer, 8));
  EXPECT_EQ(std::string(buffer), "LLLLLLL");
  EXPECT_EQ(buffer[8], '#');
  e->Delete();

  // A text that exactly fills the buffer keeps its last character out for the NUL.
  CException* exact = Caught([] { CStdException::Throw("12345678", 0); });
  std::memset(buffer, '#', sizeof buffer);
  exact->GetErrorMessage(buffer, 8);
  EXPECT_STREQ(buffer, "1234567");
  exact->Delete();
}

TEST_F(ExceptionTest, MemoryExceptionIsStaticAndReportedWithoutHelp) {
  CException* e = Caught([] { ThrowMemoryException(); });
  EXPECT_EQ(e, &theMemoryException);
  e->Delete();  // leaves the static object alone
  e->Delete();
  EXPECT_FALSE(GetExceptionText(&theMemoryException).IsEmpty());
  ReportException(&theMemoryException);
  ASSERT_EQ(qvwin::MessageBoxes().size(), 1u);
  EXPECT_EQ(qvwin::MessageBoxes()[0].helpId, 0u);
}

TEST_F(ExceptionTest, FrameworkExceptionsMadeWithNewDeleteThemselves) {
  // AddressSanitizer's leak check fails the test if Delete does not free these.
  CException* user = Caught([] { ThrowUserException(); });
  EXPECT_NE(dynamic_cast<CUserException*>(user), nullptr);
  EXPECT_TRUE(GetExceptionText(user).IsEmpty());
  user->Delete();

  CException* ole = Caught([] { ThrowOleException(E_FAIL); });
  EXPECT_EQ(static_cast<COleException*>(ole)->GetCode(), E_FAIL);
  ole->Delete();
  EXPECT_EQ(Caught([] { ThrowOleException(E_OUTOFMEMORY); }), &theMemoryException);

  CException* dispatch = Caught([] { ThrowOleDispatchException("Server said no", 77, 3); });
  uint32_t help = 0;
  char buffer[64];
  EXPECT_TRUE(dispatch->GetErrorMessage(buffer, sizeof buffer, &help));
  EXPECT_STREQ(buffer, "Server said no");
  EXPECT_EQ(help, 77u);
  dispatch->Delete();
}

// The add-in's message box is Windows' (which answers its default button when the user
// script does nothing); its answer counts as yes for OK, Retry and Yes.
TEST_F(ExceptionTest, MessageBoxShowsThroughWindowsAndAnswersYesOrNo) {
  EXPECT_TRUE(ShowMessageBox("ok?", 0x1, 0));     // MB_OKCANCEL: OK
  EXPECT_FALSE(ShowMessageBox("no?", 0x104, 5));  // MB_YESNO, second button default: No
  ASSERT_EQ(qvwin::MessageBoxes().size(), 2u);
  EXPECT_EQ(qvwin::MessageBoxes()[1].style, 0x104u);
  EXPECT_EQ(qvwin::MessageBoxes()[1].helpId, 5u);
  EXPECT_EQ(qvwin::MessageBoxes()[1].caption, "Quorvex");

  MessageBoxFunction previous = SetMessageBoxFunction(
      [](const char*, const char*, uint32_t, uint32_t) -> int32_t { return kAnswerRetry; });
  EXPECT_TRUE(ShowMessageBox("retry?", 0x5, 0));
  SetMessageBoxFunction(previous);
  EXPECT_EQ(qvwin::MessageBoxes().size(), 2u);  // the replacement showed nothing
}

}  // namespace
