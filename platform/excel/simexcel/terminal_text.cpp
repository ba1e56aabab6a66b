#include "terminal_text.h"

#include <cctype>

#include "windows.h"

namespace simexcel::terminal {

bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lcAll, lcCtype, lang}) {
    if (candidate && *candidate) {
      name = candidate;
      break;
    }
  }
  if (!name) return false;
  // The codeset follows a dot: "de_DE.UTF-8", "C.utf8"; its modifier follows an "@".
  std::string_view codeset(name);
  const size_t dot = codeset.find('.');
  if (dot == std::string_view::npos) return false;
  codeset = codeset.substr(dot + 1, codeset.find('@', dot) - dot - 1);
  std::string letters;
  for (char c : codeset)
    if (c != '-') letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return letters == "utf8";
}

namespace {

// The UTF-8 bytes of a character of the BMP.
void AppendUtf8(std::string& text, unsigned code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
    return;
  }
  if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (code & 0x3F));
}

unsigned Windows1252Character(char byte) {
  if (static_cast<unsigned char>(byte) < 0x80) return static_cast<unsigned char>(byte);
  // The system's code page maps every byte to one UTF-16 character of the BMP.
  WCHAR wide = 0;
  MultiByteToWideChar(CP_WINDOWS_1252, 0, &byte, 1, &wide, 1);
  return wide;
}

// What the Symbol font draws for the bytes 0x20 to 0x7E and 0xA0 to 0xFE: the bytes
// that are ASCII punctuation and digits draw themselves; the pieces of tall brackets and
// extenders are those of Unicode's Miscellaneous Technical block; 0 where the font draws
// nothing.
constexpr char16_t kSymbolLow[0x7F - 0x20] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,  // 20
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 2C
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,  // 38
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,  // 44
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,  // 50
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 5C
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,  // 68
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,          // 74
};
constexpr char16_t kSymbolHigh[0xFF - 0xA0] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,  // A0
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // AC
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,  // B8
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,  // C4
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,  // D0
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x27E8, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // DC
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x27E9, 0x222B, 0x2320,  // E8
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,          // F4
};

}  // namespace

std::string Utf8FromWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) AppendUtf8(text, Windows1252Character(byte));
  return text;
}

std::string Utf8FromSymbolFont(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  for (char byte : bytes) {
    const auto u = static_cast<unsigned char>(byte);
    unsigned code = 0;
    if (u >= 0x20 && u < 0x7F)
      code = kSymbolLow[u - 0x20];
    else if (u >= 0xA0 && u < 0xFF)
      code = kSymbolHigh[u - 0xA0];
    AppendUtf8(text, code != 0 ? code : Windows1252Character(byte));
  }
  return text;
}

// Passes every byte on at once, converted, so that the order of what the program writes
// to its two streams stays as it was.
class Utf8Output::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::streambuf* target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return Write(&byte, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override { return Write(s, n) ? n : 0; }
  int sync() override { return target_->pubsync(); }

 private:
  bool Write(const char* s, std::streamsize n) {
    const std::string text = Utf8FromWindows1252(std::string_view(s, static_cast<size_t>(n)));
    const auto size = static_cast<std::streamsize>(text.size());
    return target_->sputn(text.data(), size) == size;
  }
  std::streambuf* target_;
};

Utf8Output::Utf8Output(std::ostream& stream)
    : stream_(stream), buffer_(std::make_unique<Buffer>(stream.rdbuf())), former_(stream.rdbuf(buffer_.get())) {}

void Utf8Output::WriteUtf8(std::string_view text) {
  // The converting buffer keeps nothing back, so its former buffer has everything
  // written before this text.
  former_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

Utf8Output::~Utf8Output() {
  stream_.flush();
  stream_.rdbuf(former_);
}

}  // namespace simexcel::terminal
