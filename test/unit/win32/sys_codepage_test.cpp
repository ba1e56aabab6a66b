// The system's code page: Windows-1252 <-> UTF-16, exactly, with the default character
// for what Windows-1252 cannot hold.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

TEST(CodePageTest, EveryByteHasOneCharacterAndBack) {
  std::string all;
  // Bytes 1 to 255 only, since a 0 would end the string. wide[b − 1] therefore holds byte b.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  char16_t wide[256] = {};
  // 255 characters plus the terminator gives 256.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, all.c_str(), -1, wide, 256), 256);  // with the terminator
  struct Case {
    unsigned char byte;
    char16_t character;
  } cases[] = {{'A', u'A'},       {0x7F, u'\u007F'}, {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8C, u'\u0152'},
               {0x92, u'\u2019'}, {0x9D, u'\u009D'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xFF, u'\u00FF'}};
  for (const Case& c : cases) EXPECT_EQ(wide[c.byte - 1], c.character) << static_cast<int>(c.byte);
  char back[256] = {};
  // Starts as TRUE so the check below shows the call itself reset it.
  BOOL usedDefault = TRUE;
  // GetACP names the same code page as CP_ACP. Every character converts back exactly, without the
  // default character.
  ASSERT_EQ(WideCharToMultiByte(GetACP(), 0, wide, -1, back, sizeof back, nullptr, &usedDefault), 256);
  EXPECT_EQ(std::string(back), all);
  EXPECT_FALSE(usedDefault);
}

TEST(CodePageTest, CharactersOutsideWindows1252BecomeTheDefaultCharacter) {
  // Six characters (a, U+0100, b, the pair, c, euro) plus the terminator give 7 bytes. Both
  // non-1252 characters become '?', and the euro becomes 0x80.
  const char16_t wide[] = u"a\u0100b\U0001F600c\u20AC";  // a surrogate pair is one character
  char out[16] = {};
  BOOL usedDefault = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof out, nullptr, &usedDefault), 7);
  EXPECT_STREQ(out, "a?b?c\x80");
  EXPECT_TRUE(usedDefault);
  // A length of 1 gives no terminator, so the result is 1; the given default "#" replaces '?'.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u0100", 1, out, sizeof out, "#", &usedDefault), 1);
  EXPECT_EQ(out[0], '#');
}

TEST(CodePageTest, SizesShortBuffersAndUnknownCodePagesAnswerAsWindows) {
  // A null buffer with size 0 returns the size needed. Here "abc" without a terminator needs 3,
  // and "\x80x" with one needs 2 + 1 = 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, nullptr, 0, nullptr, nullptr), 3);  // the size needed
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80x", -1, nullptr, 0), 3);
  char out[8];
  char16_t wide[8];
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"short wide buffer", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 2); },
       ERROR_INSUFFICIENT_BUFFER},
      {"short byte buffer", [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", 3, out, 2, nullptr, nullptr); },
       ERROR_INSUFFICIENT_BUFFER},
      {"UTF-8", [&] { return MultiByteToWideChar(65001, 0, "abc", 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"null text", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"no characters", [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", 0, out, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Cleared first, so an error left over from an earlier call cannot make a case pass.
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

}  // namespace
