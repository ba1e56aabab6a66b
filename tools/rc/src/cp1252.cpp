// UTF-8 to Windows-1252.
#include "compiler.h"

namespace qvrc {

int Cp1252Byte(uint32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
  // 0x80..0x9F: the code page's own characters; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are
  // unassigned, and the C1 control characters have no byte.
  static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return 0x80 + i;
  return -1;
}

namespace {

// Decodes one UTF-8 sequence at `s[*pos]`; returns 0xFFFFFFFF when malformed
// (overlong forms, surrogates and values above U+10FFFF included).
uint32_t DecodeOne(std::string_view s, size_t* pos) {
  const unsigned char b0 = static_cast<unsigned char>(s[*pos]);
  int extra;
  uint32_t c;
  uint32_t min;
  if (b0 < 0x80) {
    ++*pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0xFFFFFFFF;
  }
  if (*pos + extra >= s.size()) return 0xFFFFFFFF;
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = static_cast<unsigned char>(s[*pos + i]);
    if ((b & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFFFFFF;
  *pos += extra + 1;
  return c;
}

}  // namespace

bool Utf8ToCp1252(std::string_view utf8, std::string* out, uint32_t* badChar) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    const uint32_t c = DecodeOne(utf8, &pos);
    const int byte = c == 0xFFFFFFFF ? -1 : Cp1252Byte(c);
    if (byte < 0) {
      if (badChar) *badChar = c;
      return false;
    }
    out->push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace qvrc
