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

std::string Utf8FromWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    if (static_cast<unsigned char>(byte) < 0x80) {
      text += byte;
      continue;
    }
    // The system's code page maps every byte to one UTF-16 character of the BMP.
    WCHAR wide = 0;
    MultiByteToWideChar(CP_WINDOWS_1252, 0, &byte, 1, &wide, 1);
    const unsigned code = wide;
    if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (code & 0x3F));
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

Utf8Output::~Utf8Output() {
  stream_.flush();
  stream_.rdbuf(former_);
}

}  // namespace simexcel::terminal
