// Windows-1252 <-> UTF-16, exactly.
#include <cstring>
#include <string>

#include "win_system.h"

namespace {

// The characters of bytes 0x80 to 0x9F; the rest of the bytes are their own code.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CharOf(unsigned char byte) {
  // Bytes 0x80 to 0x9F take their character from the table at byte - 0x80; every other byte maps
  // to the code of the same value, so each byte gives exactly one UTF-16 unit.
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

// The byte of a character, or -1.
int ByteOf(char32_t c) {
  // Codes below 0x80 and from 0xA0 to 0xFF map to themselves. Codes from 0x80 to 0x9F, or above
  // 0xFF, are found only by searching the table, and any code not found there gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return 0x80 + i;
  }
  return -1;
}

bool KnownCodePage(UINT codePage) {
  // Only the ANSI, thread ANSI and 1252 code pages are accepted, and all three convert the same
  // way.
  return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_WINDOWS_1252;
}

}  // namespace

UINT WINAPI GetACP() { return CP_WINDOWS_1252; }

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                               int cchWideChar) {
  if (!KnownCodePage(CodePage) || lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 ||
      cchWideChar < 0 || (cchWideChar > 0 && lpWideCharStr == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is counted and converted too, so the result includes it.
  size_t count = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  // A zero output size asks for the number of units needed, which equals the byte count.
  if (cchWideChar == 0) return static_cast<int>(count);
  if (count > static_cast<size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < count; ++i) lpWideCharStr[i] = CharOf(static_cast<unsigned char>(lpMultiByteStr[i]));
  return static_cast<int>(count);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  if (!KnownCodePage(CodePage) || lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 ||
      cbMultiByte < 0 || (cbMultiByte > 0 && lpMultiByteStr == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[length] != 0) ++length;
    ++length;  // the terminator
  } else {
    length = static_cast<size_t>(cchWideChar);
  }
  // The fallback is the first byte of the caller's default string, or '?'.
  char fallback = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
  std::string out;
  bool usedDefault = false;
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = lpWideCharStr[i];
    // A high surrogate followed by a low one is joined into one code point above 0xFFFF. ByteOf
    // can never find such a code in its 16-bit table, so the pair becomes a single fallback byte;
    // lone surrogates fall back too.
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && lpWideCharStr[i + 1] >= 0xDC00 &&
        lpWideCharStr[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00);
      ++i;
    }
    int byte = ByteOf(c);
    if (byte < 0) {
      usedDefault = true;
      out += fallback;
    } else {
      out += static_cast<char>(byte);
    }
  }
  // Because the whole conversion runs first, the default flag is reported even for a size query or
  // when the buffer then proves too small.
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  // A zero size returns the number of bytes needed without writing.
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpMultiByteStr, out.data(), out.size());
  return static_cast<int>(out.size());
}
