// BSTR (UTF-16 text that survives the round trip from Windows-1252 exactly) and the
// text forms of class ids.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ole2.h"

namespace {

TEST(BstrTest, EveryWindows1252ByteSurvivesTheRoundTrip) {
  std::string all;
  // Bytes 1 to 255 go in ascending order, so byte b sits at index b-1, which the case table below
  // relies on.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  all += std::string("\0end", 4);  // a NUL inside the text counts too
  BSTR text = qvole::ToBstr(all);
  ASSERT_NE(text, nullptr);
  // The length counts UTF-16 units without the terminator, and the byte length is that count times
  // sizeof(OLECHAR).
  EXPECT_EQ(SysStringLen(text), all.size());
  EXPECT_EQ(SysStringByteLen(text), all.size() * sizeof(OLECHAR));
  EXPECT_EQ(text[all.size()], 0);  // terminated
  struct Case {
    unsigned char byte;
    char16_t character;
  } cases[] = {{'A', u'A'},       {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8C, u'\u0152'}, {0x92, u'\u2019'},
               {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'}};
  // Byte 0x81 has no Windows-1252 character, yet it maps to U+0081, so even such bytes come back
  // unchanged from FromBstr.
  for (const Case& c : cases) EXPECT_EQ(text[c.byte - 1], c.character) << static_cast<int>(c.byte);
  EXPECT_EQ(qvole::FromBstr(text), all);
  SysFreeString(text);
}

TEST(BstrTest, AllocationForms) {
  BSTR copy = SysAllocString(u"Caf\u00E9");
  EXPECT_EQ(SysStringLen(copy), 4u);
  EXPECT_EQ(qvole::FromBstr(copy), "Caf\xE9");
  // With a null source the test expects the three units to read as zero.
  BSTR zeros = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(SysStringLen(zeros), 3u);
  EXPECT_EQ(zeros[0], 0);
  BSTR empty = qvole::ToBstr("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);  // a null BSTR is the empty text
  EXPECT_EQ(qvole::FromBstr(nullptr), "");
  SysFreeString(nullptr);
  SysFreeString(copy);
  SysFreeString(zeros);
  SysFreeString(empty);
}

TEST(ClassIdTest, TextFormsRoundTrip) {
  CLSID id;
  ASSERT_EQ(CLSIDFromString(u"{00024500-0000-0000-c000-000000000046}", &id), S_OK);
  EXPECT_EQ(id.Data1, 0x00024500u);
  EXPECT_EQ(id.Data4[0], 0xC0);
  EXPECT_EQ(id.Data4[7], 0x46);
  OLECHAR text[39];
  // The return counts the 38 characters plus the terminator; hex digits come back upper case
  // though the parsed text was lower case.
  EXPECT_EQ(StringFromGUID2(id, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{00024500-0000-0000-C000-000000000046}");
  // A 38-unit buffer leaves no room for the terminator, so 0 is returned.
  EXPECT_EQ(StringFromGUID2(id, text, 38), 0);
  // Rejected forms are missing braces, a short last group, trailing text and a non-hex digit.
  for (const char16_t* bad :
       {u"00024500-0000-0000-C000-000000000046", u"{00024500-0000-0000-C000-00000000004}",
        u"{00024500-0000-0000-C000-000000000046}x", u"{0002450G-0000-0000-C000-000000000046}"}) {
    EXPECT_EQ(CLSIDFromString(bad, &id), CO_E_CLASSSTRING);
  }
}

}  // namespace
