// What the program writes to a terminal or a pipe: texts are Windows-1252 bytes, which a
// UTF-8 locale shows as replacement characters, so under such a locale they are written
// as UTF-8. The stored bytes never change; only the program's output does.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace simexcel::terminal {

// Whether the locale that LC_ALL, LC_CTYPE and LANG name (the first one set and not
// empty, as the C library takes them) is a UTF-8 one; any may be null.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// The UTF-8 text of Windows-1252 bytes.
std::string Utf8FromWindows1252(std::string_view bytes);

// The UTF-8 text of bytes shown in the "Symbol" font: each byte the Unicode character
// the font draws for it (0xB9 the sign not equal, 0xA5 infinity, 0x61 alpha); a byte the
// font leaves empty as its Windows-1252 character.
std::string Utf8FromSymbolFont(std::string_view bytes);

// While it lives, what is written to the stream reaches its former buffer as UTF-8.
class Utf8Output {
 public:
  explicit Utf8Output(std::ostream& stream);
  ~Utf8Output();
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;

  // Writes UTF-8 text as it is, in its place among what the stream was given.
  void WriteUtf8(std::string_view text);

 private:
  class Buffer;
  std::ostream& stream_;
  std::unique_ptr<Buffer> buffer_;
  std::streambuf* former_;
};

}  // namespace simexcel::terminal
