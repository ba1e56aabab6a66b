/*
 * Tests CStr, the shared-block string, and its free helpers (RichTextRun, UpperCase1252,
 * EqualNoCase, AppendCommaSeparated) with Google Test. Most cases build a string, act on it and
 * compare the raw bytes through Bytes. Sharing is checked by comparing c_str pointers: equal
 * pointers mean one block. Failure paths arm SetAllocationFailureAfter or exceed kMaxLength and
 * expect ThrowsMemoryException. The test that arms a failure sets it back to 0 at its end, so
 * later tests allocate normally.
 */
#include "foundation/cstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dynarray.h"
#if __has_include("oleauto.h")
#include "oleauto.h"
#endif
#include "test_support.h"

using namespace foundation_test;

namespace {

// Reads exactly GetLength bytes from c_str, so bytes after an embedded NUL still count and nothing
// past the length is read.
std::string Bytes(const CStr& s) { return std::string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// Copy on write: a copy shares the block until one side writes, through += or GetWritable, and
// only the writer moves to a new block.
TEST(CStrTest, CopiesShareUntilOneWrites) {
  CStr original("abc");
  CStr copy(original);
  EXPECT_EQ(original.c_str(), copy.c_str());  // one block
  copy += "def";
  EXPECT_EQ(Bytes(original), "abc");
  EXPECT_EQ(Bytes(copy), "abcdef");
  EXPECT_NE(original.c_str(), copy.c_str());

  // third shares original's block, so GetWritable(1) must unshare before handing out the pointer,
  // or original would read "aXc".
  CStr third = original;
  *third.GetWritable(1) = 'X';
  EXPECT_EQ(Bytes(original), "abc");
  EXPECT_EQ(Bytes(third), "aXc");

  // A private block is changed in place.
  const char* before = third.c_str();
  *third.GetWritable(0) = 'Y';
  // third now holds its block alone, so GetWritable hands out a pointer into that same block.
  EXPECT_EQ(third.c_str(), before);
  EXPECT_EQ(Bytes(third), "YXc");
}

// Each way to length zero (empty literal, Left(0), Trim of blanks only, SetLength(0)) ends on the
// shared theEmptyChars, so an empty string can be recognised by its pointer.
TEST(CStrTest, EmptyStringIsAlwaysNull) {
  CStr fromEmpty("");
  CStr left = CStr("abc").Left(0);
  CStr trimmed(" \t \t");
  trimmed.Trim();
  CStr shortened("abc");
  shortened.SetLength(0);
  for (const CStr* s : {&fromEmpty, &left, &trimmed, &shortened}) {
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_EQ(s->c_str(), theEmptyChars);
  }
  EXPECT_TRUE(fromEmpty == left);
  EXPECT_TRUE(CStr() == "");
}

// SetLength on an empty string must give a private buffer, because a caller writes through the
// pointer it returns. Handing out theEmptyChars would let that write reach every empty string.
TEST(CStrTest, SetLengthOnEmptyStringNeverHandsOutTheSharedConstant) {
  CStr empty;
  char* chars = empty.SetLength(-1);
  ASSERT_NE(chars, theEmptyChars);
  EXPECT_EQ(chars[0], '\0');
  chars[0] = '\0';  // writing the terminator must be harmless
  EXPECT_EQ(theEmptyChars[0], '\0');
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_NE(empty.SetLength(0), theEmptyChars);
}

// 70000 copies plus original exceed 65535 holders, so a 16-bit count would wrap. When the vector
// is destroyed, the block must survive for original.
TEST(CStrTest, HolderCountDoesNotWrapAtSixteenBits) {
  CStr original("shared text");
  {
    std::vector<CStr> holders(70000, original);
    EXPECT_EQ(holders.back().c_str(), original.c_str());
  }
  // With a count that wrapped, the block would have been freed above (and ASan would
  // report the reads below).
  EXPECT_EQ(Bytes(original), "shared text");
  // again shares original's block until += gives it a copy of its own.
  CStr again(original);
  again += "!";
  EXPECT_EQ(Bytes(original), "shared text");
}

// kMaxLength is the largest allowed length. At kMaxLength - 2, appending "xyz" goes one over and
// throws, while "xy" lands exactly on kMaxLength and succeeds. A failed call leaves the string as
// it was.
TEST(CStrTest, LengthAboveLimitThrowsAndKeepsTheString) {
  CStr s("keep");
  EXPECT_TRUE(ThrowsMemoryException([&] { s.SetLength(CStr::kMaxLength + 1); }));
  EXPECT_EQ(Bytes(s), "keep");

  std::string near(CStr::kMaxLength - 2, 'a');
  CStr big(near.c_str());
  EXPECT_TRUE(ThrowsMemoryException([&] { big += "xyz"; }));
  EXPECT_EQ(big.GetLength(), CStr::kMaxLength - 2);
  big += "xy";
  EXPECT_EQ(big.GetLength(), CStr::kMaxLength);

  std::string tooLong(CStr::kMaxLength + 1, 'b');
  EXPECT_TRUE(ThrowsMemoryException([&] { CStr made(tooLong.c_str()); }));
}

// s shares its block with shared, so += needs a new block. When that allocation fails, s must
// still point at the old shared block with "abc".
TEST(CStrTest, AllocationFailureKeepsTheOldBlock) {
  CStr s("abc");
  CStr shared(s);
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { s += "def"; }));
  EXPECT_EQ(Bytes(s), "abc");
  EXPECT_EQ(s.c_str(), shared.c_str());
  SetAllocationFailureAfter(0);
}

// The pointer-and-count constructor keeps length 5 but copies only up to the NUL and fills the
// rest with zeros, giving "ab\0\0\0".
TEST(CStrTest, ConstructionFromRunsUsesCStringCopy) {
  CStr run("ab\0cd", 5);
  EXPECT_EQ(run.GetLength(), 5);
  EXPECT_EQ(Bytes(run), std::string("ab\0\0\0", 5));
  EXPECT_EQ(Bytes(CStr("abc", 2)), "ab");
  EXPECT_EQ(Bytes(CStr("ab", 2, "cd", 2)), "abcd");
  EXPECT_EQ(Bytes(CStr('x')), "x");
  EXPECT_EQ(Bytes(run.Mid(1)), "b");  // -1: up to the first NUL
}

// Counts past the end are clipped: Left(10) of six characters gives all six, and Mid(4, 10) gives
// the two from index 4. A start equal to the length gives "". SpanExcluding gives the prefix
// before the first character from the set, or the whole string if none occurs.
TEST(CStrTest, SubstringsAndSearch) {
  CStr s("abcabc");
  struct Case {
    CStr actual;
    const char* expected;
  } cases[] = {
      {s.Left(2), "ab"},
      {s.Left(10), "abcabc"},
      {s.Right(2), "bc"},
      {CStr("abc").Right(10), "abc"},
      {s.Right(0), ""},
      {s.Mid(2, 3), "cab"},
      {s.Mid(4, 10), "bc"},
      {s.Mid(6), ""},
      {s.Mid(3), "abc"},
      {s.SpanExcluding("c"), "ab"},
      {s.SpanExcluding("xyz"), "abcabc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(c.actual), c.expected);

  // Find starts at the given index inclusively and answers -1 when nothing is found. Find('c', 3)
  // skips index 2 and finds 5, and a start of 6 (the length) finds nothing. ReverseFind answers
  // the last match, 'a' at 3.
  EXPECT_EQ(s.Find('c'), 2);
  EXPECT_EQ(s.Find('c', 3), 5);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find('a', 6), -1);
  EXPECT_EQ(s.Find("ca"), 2);
  EXPECT_EQ(s.Find("bc", 2), 4);
  EXPECT_EQ(s.Find("zz"), -1);
  EXPECT_EQ(s.ReverseFind('a'), 3);
  EXPECT_EQ(s.ReverseFind('z'), -1);
}

TEST(CStrTest, ConcatenationAndComparison) {
  CStr a("ab"), b("cd"), empty;
  EXPECT_EQ(Bytes(a + b), "abcd");
  // Adding an empty operand returns a copy that shares the other operand's block, so no new block
  // is made.
  EXPECT_EQ((a + empty).c_str(), a.c_str());  // a shared copy of the non-empty operand
  EXPECT_EQ((empty + b).c_str(), b.c_str());
  EXPECT_EQ(Bytes(a + "x"), "abx");
  EXPECT_EQ(Bytes("x" + b), "xcd");

  // += onto an empty string shares b's block. The following += 'e' copies it, so b keeps "cd".
  CStr appended;
  appended += b;
  EXPECT_EQ(appended.c_str(), b.c_str());  // an empty string shares
  appended += 'e';
  EXPECT_EQ(Bytes(appended), "cde");
  EXPECT_EQ(Bytes(b), "cd");

  // The source may lie in the string's own block: xy += xy gives xyxy. Appending two characters
  // from index 1 ("yx") gives xyxyyx, and assigning the text at index 4 gives "yx".
  CStr self("xy");
  self += self;
  EXPECT_EQ(Bytes(self), "xyxy");
  self.Append(self.c_str() + 1, 2);
  EXPECT_EQ(Bytes(self), "xyxyyx");
  self = self.c_str() + 4;  // a text inside the string's own block
  EXPECT_EQ(Bytes(self), "yx");

  // == compares length and bytes, case-sensitively, so "ab" differs from "abc" and "abc" from
  // "Abc".
  EXPECT_TRUE(CStr("abc") == CStr("abc"));
  EXPECT_FALSE(CStr("abc") == CStr("abd"));
  EXPECT_FALSE(CStr("abc") == CStr("Abc"));
  EXPECT_FALSE(CStr("ab") == CStr("abc"));
  EXPECT_TRUE(CStr("abc") == "abc");
  EXPECT_TRUE(CStr("abc") != "ab");

  // AppendCommaSeparated puts ", " only between items, never before the first.
  CStr list;
  AppendCommaSeparated(list, "one");
  AppendCommaSeparated(list, "two");
  EXPECT_EQ(Bytes(list), "one, two");
}

// Compares the whole encoded run byte for byte, so any change to the bytes around the font name
// and text fails.
TEST(CStrTest, RichTextRunBytes) {
  CStr run = RichTextRun("m", 3, 7, "Symbol");
  EXPECT_EQ(Bytes(run), std::string("\xFF\x08\x05\x07Symbolm\xFF"));
}

TEST(CStrTest, FormatAndLoad) {
  EXPECT_EQ(Bytes(CStr::Format("%s=%ld (%lx)", "n", 42L, 255UL)), "n=42 (ff)");
  EXPECT_EQ(Bytes(CStr::Format("%.2f", 0.125)), "0.12");  // "C" locale, IEEE rounding

  // A text longer than the format buffer is cut, never overflowed.
  std::string huge(5000, 'h');
  // The 5000-character argument is cut to kFormatBuffer - 1 characters, leaving room for the
  // terminator.
  CStr cut = CStr::Format("%s", huge.c_str());
  EXPECT_EQ(cut.GetLength(), CStr::kFormatBuffer - 1);

  // Arguments may be the string's own characters.
  CStr self("abc");
  self = CStr::Format("%s%s", self.c_str(), self.c_str());
  EXPECT_EQ(Bytes(self), "abcabc");

  // Load looks the id up: kNoDataset gives kNoDatasetText, and the unknown 12345 gives an empty
  // string.
  EXPECT_EQ(Bytes(CStr::Load(kNoDataset)), kNoDatasetText);
  EXPECT_TRUE(CStr::Load(12345).IsEmpty());
}

// FormatMessage fills numbered placeholders in the message of the given id, with argument types
// taken from the second parameter. kRepeated with "a", "b" gives "a-a--", and with "pre%s" gives
// "a-a-pre-": %0 takes the format's text before its first conversion.
TEST(CStrTest, FormatMessageComposesNumberedArguments) {
  struct Case {
    const char* what;
    CStr actual;
    const char* expected;
  } cases[] = {
      {"doubled percent signs", CStr::FormatMessage(kPercentage, "%s%ld%d", "Confidence level", 50L, 100),
       "Confidence level must be a percentage between 50% and 100%"},
      {"placeholders out of order", CStr::FormatMessage(kReversed, "%s%s", "first", "second"),
       "second comes before first"},
      {"percent before a letter", CStr::FormatMessage(kPercentLetter, "%s", "ten"), "50x of ten"},
      {"repeated, %0 and beyond the arguments", CStr::FormatMessage(kRepeated, "%s%s", "a", "b"), "a-a--"},
      {"%0 is the format's leading text", CStr::FormatMessage(kRepeated, "pre%s", "a"), "a-a-pre-"},
      {"separator byte cuts an argument",
       CStr::FormatMessage(kLowerCase, "%s",
                           "12\xAC"
                           "34"),
       "value 12 is out of range"},
      {"unknown id", CStr::FormatMessage(4242, "%s", "x"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(c.actual), c.expected) << c.what;
}

// A 2000-character argument overflows the message buffer, so the result is cut to kMessageBuffer -
// 1. It still starts with the template's '<' and ends inside the argument.
TEST(CStrTest, FormatMessageCutsAtTheMessageBuffer) {
  std::string argument(2000, 'a');
  CStr message = CStr::FormatMessage(kLongTemplate, "%s", argument.c_str());
  ASSERT_EQ(message.GetLength(), CStr::kMessageBuffer - 1);
  EXPECT_EQ(message.c_str()[0], '<');
  EXPECT_EQ(message.c_str()[CStr::kMessageBuffer - 2], 'a');
}

// Mode 1 turns CR LF into LF, and mode 0 turns each LF into CR LF; strip also drops trailing
// newlines. For example, "a\n\r\n" in mode 0 with strip gives "a".
TEST(CStrTest, ConvertNewlines) {
  struct Case {
    const char* input;
    int32_t mode;
    bool strip;
    const char* expected;
  } cases[] = {
      {"a\r\nb", 1, false, "a\nb"},  {"\nab\r\n", 1, false, "\nab\n"},  // a LF at the start has no CR before it
      {"a\r\n\r\n\n", 1, true, "a"}, {"a\nb\r\nc", 0, false, "a\r\nb\r\nc"},
      {"\nx", 0, false, "\r\nx"},    {"a\n\r\n", 0, true, "a"},
      {"\r\n", 0, true, ""},
  };
  for (const Case& c : cases) {
    CStr s(c.input);
    s.ConvertNewlines(c.mode, c.strip);
    EXPECT_EQ(Bytes(s), c.expected) << "input " << testing::PrintToString(std::string(c.input)) << " mode " << c.mode
                                    << " strip " << c.strip;
  }
}

// UpperCase1252 uses the Windows-1252 pairs listed, including bytes above 0x7F such as 0xFF to
// 0x9F, whatever the C locale. A capital maps to itself.
TEST(CStrTest, CaseFoldingFollowsWindows1252WhateverTheLocale) {
  struct Case {
    unsigned char lower, upper;
  } const letters[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE},
                       {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const Case& c : letters) {
    SCOPED_TRACE(static_cast<int>(c.lower));
    EXPECT_EQ(UpperCase1252(static_cast<char>(c.lower)), static_cast<char>(c.upper));
    EXPECT_EQ(UpperCase1252(static_cast<char>(c.upper)), static_cast<char>(c.upper));
  }
  // Not letters, or letters without a capital: themselves ('0', '@', '[', '`', '{', the division sign, the
  // sharp s, NUL).
  for (int same : {0x30, 0x40, 0x5B, 0x60, 0x7B, 0xF7, 0xDF, 0x00}) {
    SCOPED_TRACE(static_cast<int>(same));
    EXPECT_EQ(UpperCase1252(static_cast<char>(same)), static_cast<char>(same));
  }
  // EqualNoCase compares through the same folding; different lengths are unequal, and a null
  // pointer counts as "".
  EXPECT_TRUE(EqualNoCase("xlOnTCard", "XLONTCARD"));
  EXPECT_TRUE(EqualNoCase("caf\xE9", "CAF\xC9"));
  EXPECT_FALSE(EqualNoCase("xlOnTCard", "xlOnTCards"));
  EXPECT_FALSE(EqualNoCase("a[", "A{"));  // '[' and '{' are 32 apart but no letters
  EXPECT_TRUE(EqualNoCase(nullptr, ""));
}

// Spaces and tabs are removed at both ends; inner ones stay.
TEST(CStrTest, Trim) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {{" \tab c\t ", "ab c"}, {"abc", "abc"}, {"\t\t", ""}, {"", ""}, {"x ", "x"}};
  for (const Case& c : cases) {
    CStr s(c.input);
    s.Trim();
    EXPECT_EQ(Bytes(s), c.expected);
  }
}

TEST(CStrTest, FromBSTRConvertsToWindows1252) {
  EXPECT_TRUE(CStr::FromBSTR(nullptr, false).IsEmpty());
  const WCHAR text[] = {u'a', 0x00E9, 0x20AC, 0x2019, 0x0100, 0xD83D, 0xDE00, u'z', 0};
  EXPECT_EQ(Bytes(CStr::FromBSTR(text, false)), "a\xE9\x80\x92??z");
}

#if __has_include("oleauto.h")
// An OLE string handed over is freed once (the sanitizer build would report a leak or a
// double free); one that is only lent stays the caller's.
TEST(CStrTest, FromBSTRFreesOnlyWhatItIsGiven) {
  // With true, FromBSTR frees the BSTR it is given. With false, the caller still owns it, checks
  // its length of 4 and frees it.
  BSTR given = SysAllocString(u"Weight");
  EXPECT_EQ(Bytes(CStr::FromBSTR(given, true)), "Weight");
  BSTR lent = SysAllocString(u"Diet");
  EXPECT_EQ(Bytes(CStr::FromBSTR(lent, false)), "Diet");
  EXPECT_EQ(SysStringLen(lent), 4u);
  SysFreeString(lent);
}
#endif

}  // namespace
