// qvrc: compiles the .rc subset the system's modules use into C++ tables for the
// resource registry (platform/resources, rcdata.h).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvrc {

// A resource id or type: a number, or a name (kept in upper case).
struct Id {
  uint32_t number = 0;
  std::string name;

  bool IsNamed() const { return !name.empty(); }
  bool operator==(const Id&) const = default;
};

struct StringItem {
  uint32_t id = 0;
  std::string text;  // Windows-1252 bytes
};

struct MenuItem {
  uint32_t flags = 0;  // rcdata::kMenu... values
  uint32_t id = 0;
  std::string text;
  std::vector<MenuItem> children;
};

struct Menu {
  Id id;
  std::vector<MenuItem> items;
};

struct Control {
  Id controlClass;  // 0x80..0x85 for the predefined classes, else the class name
  Id text;          // the text (in `name`, case kept), or a number
  int32_t id = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t helpId = 0;
};

struct Dialog {
  Id id;
  bool extended = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t helpId = 0;
  std::string caption;
  std::string fontFace;
  uint16_t fontSize = 0;
  uint16_t fontWeight = 0;
  bool fontItalic = false;
  uint8_t fontCharset = 1;
  Id menu;
  Id windowClass;
  std::vector<Control> controls;
};

struct Binary {
  Id type;
  Id id;
  std::vector<unsigned char> bytes;
};

// Everything one script compiles to.
struct Script {
  std::vector<StringItem> strings;  // sorted by id
  std::vector<Menu> menus;
  std::vector<Dialog> dialogs;
  std::vector<Binary> binaries;
  std::vector<std::string> dependencies;  // every file read, the script first
};

// A compile error, naming the file and line where it was found.
class CompileError : public std::runtime_error {
 public:
  CompileError(std::string file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

struct Options {
  std::vector<std::string> includeDirs;  // searched after the including file's folder
};

// Compiles the script in `path`.
Script CompileFile(const std::string& path, const Options& options = {});
// Compiles `text` as if it were the file `path` (files it names are looked up beside
// `path`).
Script CompileText(std::string_view text, const std::string& path, const Options& options = {});

// The C++ source that registers `script` as the resources of `module`.
std::string EmitCpp(const Script& script, std::string_view module, std::string_view sourceName);

// Converts UTF-8 text to Windows-1252. Returns false and sets `badChar` (the code point,
// or 0xFFFFFFFF for malformed UTF-8) when a character has no Windows-1252 byte.
bool Utf8ToCp1252(std::string_view utf8, std::string* out, uint32_t* badChar);
// The Windows-1252 byte of a code point, or -1 when it has none.
int Cp1252Byte(uint32_t codePoint);

}  // namespace qvrc
