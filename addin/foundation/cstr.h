// CStr: the add-in's string type.
//
// One pointer wide. Copies share one heap block (copy on write): the block holds a
// holder count, the length and the characters followed by a NUL. A block with one
// holder may be changed in place; a shared block is never changed, a writer first takes
// a private copy. The empty string is always the null block, and reading it gives
// theEmptyChars, never a null pointer.
//
// Text is single-byte Windows-1252 and is never re-encoded. A length is at most 65535
// characters; asking for more throws the framework's memory exception, as does an
// allocation failure (the string then keeps its old block).
//
// Besides the usual operations CStr loads texts from the add-in's string table (Load),
// formats printf-style through a 4096-character buffer (Format, FormatV), and composes
// user messages from a string-table template with numbered arguments %1 to %9
// (FormatMessage). Texts longer than those buffers are cut, never overflowed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>

#include "win_types.h"

extern const char theEmptyChars[1];

class CStr {
 public:
  static constexpr int32_t kMaxLength = 65535;
  static constexpr int32_t kFormatBuffer = 4096;   // characters, terminator included
  static constexpr int32_t kMessageBuffer = 1024;  // characters, terminator included
  static constexpr char kArgumentSeparator = '\xAC';

  CStr() = default;
  CStr(const char* text);  // NOLINT: implicit, as string literals are passed everywhere
  // A run of length bytes; the copy stops at a NUL and fills the rest with NULs.
  CStr(const char* bytes, int32_t length);
  explicit CStr(char ch);
  // The concatenation of two runs.
  CStr(const char* bytes1, int32_t length1, const char* bytes2, int32_t length2);
  CStr(const CStr& other);  // shares the other's block
  CStr(CStr&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  ~CStr() { Empty(); }

  CStr& operator=(const CStr& other);  // shares; self-assignment does nothing
  CStr& operator=(CStr&& other) noexcept;
  CStr& operator=(const char* text);  // copies, reusing a private block
  // Shares the other string's block after releasing this one's.
  void AssignBuffer(const CStr& other) { *this = other; }
  // Releases the block: the string is empty.
  void Empty();

  operator const char*() const;  // NOLINT: strings are passed as C strings everywhere
  const char* c_str() const { return *this; }
  int32_t GetLength() const;
  bool IsEmpty() const { return m_block == nullptr; }
  std::string_view View() const { return {c_str(), static_cast<size_t>(GetLength())}; }

  // Makes the block private (copying when shared) and answers the address of the
  // character at index. The string must not be empty.
  char* GetWritable(int32_t index);
  // Sets the length (-1: keep the current one) and answers the writable characters,
  // followed by a NUL. keepContent: a shared block's text is copied into the new one.
  // Length 0 empties the string. On an empty string with -1 the answer is a private
  // scratch byte holding NUL, never theEmptyChars.
  char* SetLength(int32_t newLength = -1, bool keepContent = true);

  // Appends count bytes (nothing for count <= 0).
  void Append(const char* bytes, int32_t count);
  CStr& operator+=(const CStr& other);  // an empty string simply shares the other's block
  CStr& operator+=(const char* text);
  CStr& operator+=(char ch);

  // Substrings and search; positions count from 0.
  CStr Left(int32_t count) const;
  CStr Right(int32_t count) const;
  // count -1: to the end (the text up to its first NUL).
  CStr Mid(int32_t start, int32_t count = -1) const;
  CStr SpanExcluding(const char* set) const;
  int32_t Find(char ch, int32_t start = 0) const;
  int32_t Find(const char* sub, int32_t start = 0) const;
  int32_t ReverseFind(char ch) const;

  // Formats into this string through a buffer of kFormatBuffer characters.
  void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  static CStr Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The string-table text of id in the add-in's module (kModuleName); "" when there is
  // none.
  static constexpr std::string_view kModuleName = "quorvex.xll";
  static CStr Load(uint32_t id);
  // Loads the text of id into this string; answers whether there was one.
  bool LoadV(uint32_t id);

  // The string-table text of id with %1 to %9 replaced by the arguments, each formatted
  // by its conversion in argFormat (for example "%s%ld%d"). "%%" gives "%"; a '%' before
  // anything but a digit is dropped. The message is cut at kMessageBuffer - 1 characters.
  static CStr FormatMessage(uint32_t id, const char* argFormat, ...) __attribute__((format(printf, 2, 3)));
  static CStr FormatMessageV(uint32_t id, const char* argFormat, va_list args);
  // The composition itself, over a given template.
  static CStr ComposeMessageV(const char* messageTemplate, const char* argFormat, va_list args);

  // mode 1: every CR LF becomes LF; other modes: every LF without a CR before it becomes
  // CR LF. strip: trailing line ends are removed afterwards (LFs in mode 1, CR LF pairs
  // otherwise).
  void ConvertNewlines(int32_t mode, bool strip);
  // Removes leading and trailing blanks and tabs.
  void Trim();

  // A wide (UTF-16) string converted to Windows-1252; a character without a
  // Windows-1252 byte becomes '?'. free: the wide string is freed with SysFreeString.
  // A null wide string gives "".
  static CStr FromBSTR(const WCHAR* wide, bool free);

  friend bool operator==(const CStr& a, const CStr& b);
  friend bool operator==(const CStr& a, const char* b);

 private:
  struct Block;
  explicit CStr(Block* block) : m_block(block) {}
  static void ReleaseBlock(Block* block);
  bool Owns(const char* p) const;

  Block* m_block = nullptr;
};

CStr operator+(const CStr& a, const CStr& b);
CStr operator+(const CStr& a, const char* b);
CStr operator+(const char* a, const CStr& b);

// The upper case of a Windows-1252 byte: a-z, the accented letters 0xE0-0xFE (not the division
// sign 0xF7), and the four letters whose capitals lie elsewhere (0x9A, 0x9C, 0x9E, 0xFF); every
// other byte is itself. The one case rule of the add-in, whatever the process locale.
char UpperCase1252(char c);

// Whether two texts are equal without regard to letter case (UpperCase1252). Null is "".
bool EqualNoCase(const char* a, const char* b);

// Appends item to a list text, with ", " first when the list is not empty.
void AppendCommaSeparated(CStr& list, const char* item);

// A rich-text run for the report writer: the bytes 255, b + 1, a + 2, the font name's
// length + 1, the font name, the text and 255 (the offsets keep the number bytes
// non-zero).
CStr RichTextRun(const char* text, int32_t a, int32_t b, const char* fontName);
