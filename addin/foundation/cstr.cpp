// CStr: shared, copy-on-write strings; string-table texts; formatting; messages.
#include "foundation/cstr.h"

#include <cstdio>
#include <cstring>

#include "foundation/dynarray.h"
#include "framework/exception.h"

#if defined(QV_HAVE_RESOURCES)
#include "rcdata.h"
#include "win_system.h"
// Windows names its message-formatting call FormatMessage too; here it is CStr's.
#undef FormatMessage
#endif
#if __has_include("oleauto.h")
#include "oleauto.h"
// Marks SysFreeString as available, so FromBSTR frees the wide string only where this header
// exists.
#define QV_HAVE_SYSFREESTRING 1
#endif

// The shared terminator that every empty string reads as; it is const and never written, which is
// why SetLength hands out g_emptyScratch instead.
const char theEmptyChars[1] = {'\0'};

// The block: holder count, length, then the characters and a NUL. The count is 32 bits
// wide (and a full count makes a copy instead of sharing), so no number of holders can
// wrap it.
struct CStr::Block {
  // The number of CStr objects pointing at this block; 1 means the owner may write in place, more
  // means a writer must copy first.
  uint32_t holders;
  uint32_t length;  // at most kMaxLength
  // The characters sit right after the header in the same allocation, which SetLength sizes as
  // sizeof(Block) + length + 1.
  char* Chars() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// Handed out by SetLength when the string stays empty, so that a caller writing the
// terminator never writes into theEmptyChars.
char g_emptyScratch[1];

// The NUL is rewritten on each call, since a caller given the scratch byte earlier may have
// written into it.
char* EmptyScratch() {
  g_emptyScratch[0] = '\0';
  return g_emptyScratch;
}

// C-string copy of a run: stops at a NUL and fills the rest of the run with NULs.
void CopyRun(char* to, const char* from, int32_t count) {
  // For example, count 5 over "ab" writes 'a', 'b' and three NULs, so a run may hold fewer
  // characters than its stated length.
  int32_t i = 0;
  for (; i < count && from[i] != '\0'; ++i) to[i] = from[i];
  if (i < count) std::memset(to + i, 0, static_cast<size_t>(count - i));
}

// Lengths above kMaxLength throw the memory exception, so every length that passes fits an
// int32_t.
int32_t CheckedLength(size_t length) {
  if (length > static_cast<size_t>(CStr::kMaxLength)) ThrowMemoryException();
  return static_cast<int32_t>(length);
}

}  // namespace

// ---- blocks -------------------------------------------------------------------------

void CStr::ReleaseBlock(Block* block) {
  // Null is accepted; the block is freed only when its last holder leaves.
  if (block && --block->holders == 0) FreeRaw(block);
}

bool CStr::Owns(const char* p) const {
  if (!m_block) return false;
  const char* chars = m_block->Chars();
  // The terminator's address counts as owned, so a pointer at the very end of the text is caught
  // too.
  return p >= chars && p <= chars + m_block->length;
}

char* CStr::SetLength(int32_t newLength, bool keepContent) {
  uint32_t holders = m_block ? m_block->holders : 1;
  // A private or empty string asking to keep its length needs no allocation and keeps its text.
  if (holders == 1 && newLength == -1) return m_block ? m_block->Chars() : EmptyScratch();
  // Length 0 always releases the block, keeping the rule that the empty string is the null block.
  if (newLength == 0) {
    Empty();
    return EmptyScratch();
  }
  if (newLength == -1) newLength = GetLength();
  if (newLength < 0 || newLength > kMaxLength) ThrowMemoryException();
  size_t size = sizeof(Block) + static_cast<size_t>(newLength) + 1;
  int32_t oldLength = GetLength();
  int32_t kept;
  // A private or absent block goes through ReallocOrThrow, and its characters survive whatever
  // keepContent says. Example: private "abc" grown to 5 keeps 3 characters, then the memset below
  // zeroes 2 characters and the terminator.
  if (holders == 1) {
    Block* block = m_block;
    ReallocOrThrow(block, size);
    m_block = block;
    kept = oldLength < newLength ? oldLength : newLength;
  } else {
    Block* block = nullptr;
    MallocOrThrow(block, size);
    kept = 0;
    if (keepContent) {
      kept = oldLength < newLength ? oldLength : newLength;
      CopyRun(block->Chars(), m_block->Chars(), kept);
    }
    --m_block->holders;
    m_block = block;
  }
  m_block->holders = 1;
  m_block->length = static_cast<uint32_t>(newLength);
  // Zeroing from the kept end through the terminator gives a NUL-terminated string of the new
  // length; on a shrink kept equals newLength and only the terminator is written.
  std::memset(m_block->Chars() + kept, 0, static_cast<size_t>(newLength - kept) + 1);
  return m_block->Chars();
}

// ---- construction and assignment ---------------------------------------------------

CStr::CStr(const char* text) {
  if (text && *text) {
    int32_t length = CheckedLength(std::strlen(text));
    // keepContent false is enough here, as a freshly constructed string has no block to copy from.
    std::memcpy(SetLength(length, false), text, static_cast<size_t>(length));
  }
}

CStr::CStr(const char* bytes, int32_t length) {
  if (length > 0) CopyRun(SetLength(length, false), bytes, length);
}

CStr::CStr(char ch) : CStr(&ch, 1) {}

CStr::CStr(const char* bytes1, int32_t length1, const char* bytes2, int32_t length2) {
  // Negative lengths count as empty runs.
  if (length1 < 0) length1 = 0;
  if (length2 < 0) length2 = 0;
  int32_t length = CheckedLength(static_cast<size_t>(length1) + static_cast<size_t>(length2));
  // Two empty runs leave the null block rather than allocating one.
  if (length == 0) return;
  char* chars = SetLength(length, false);
  CopyRun(chars, bytes1, length1);
  CopyRun(chars + length1, bytes2, length2);
}

CStr::CStr(const CStr& other) {
  if (!other.m_block) return;
  // A count at UINT32_MAX would wrap to 0 with one more holder, so the text is copied into a
  // private block instead.
  if (other.m_block->holders == UINT32_MAX) {
    int32_t length = other.GetLength();
    std::memcpy(SetLength(length, false), other.m_block->Chars(), static_cast<size_t>(length));
  } else {
    ++other.m_block->holders;
    m_block = other.m_block;
  }
}

CStr& CStr::operator=(const CStr& other) {
  // The same block, including two empty strings, means nothing changes; this also covers
  // self-assignment.
  if (other.m_block == m_block) return *this;
  CStr taken(other);  // shares (or copies) before this block is released
  // The swap hands the old block to taken, whose destructor releases it; if the copy throws, this
  // string is left untouched.
  std::swap(m_block, taken.m_block);
  return *this;
}

CStr& CStr::operator=(CStr&& other) noexcept {
  if (&other != this) {
    // The current block is released before the other's is taken over, and the other is left empty.
    Empty();
    m_block = other.m_block;
    other.m_block = nullptr;
  }
  return *this;
}

CStr& CStr::operator=(const char* text) {
  if (!text || !*text) {
    Empty();
  } else if (Owns(text)) {
    CStr copy(text);
    *this = std::move(copy);
  } else {
    int32_t length = CheckedLength(std::strlen(text));
    std::memcpy(SetLength(length, false), text, static_cast<size_t>(length));
  }
  return *this;
}

void CStr::Empty() {
  ReleaseBlock(m_block);
  m_block = nullptr;
}

// ---- access -------------------------------------------------------------------------

CStr::operator const char*() const { return m_block ? m_block->Chars() : theEmptyChars; }

int32_t CStr::GetLength() const { return m_block ? static_cast<int32_t>(m_block->length) : 0; }

// With -1 the length stays; a shared block is first copied with its text, so the answer always
// points into a private block.
char* CStr::GetWritable(int32_t index) { return SetLength(-1, true) + index; }

// ---- building -----------------------------------------------------------------------

void CStr::Append(const char* bytes, int32_t count) {
  if (count <= 0) return;
  int32_t oldLength = GetLength();
  int32_t length = CheckedLength(static_cast<size_t>(oldLength) + static_cast<size_t>(count));
  // The run may lie in this string's own block, which SetLength may move.
  ptrdiff_t offset = Owns(bytes) ? bytes - m_block->Chars() : -1;
  // When the run lies in this block, keep raises the holder count to two, so SetLength takes the
  // copying path and the old characters stay readable at the same offset; "ab" appending its own 2
  // bytes gives "abab".
  if (offset >= 0) {
    CStr keep(*this);  // holds the old block while the text is copied out of it
    char* chars = SetLength(length, true);
    CopyRun(chars + oldLength, keep.m_block->Chars() + offset, count);
    return;
  }
  char* chars = SetLength(length, true);
  CopyRun(chars + oldLength, bytes, count);
}

CStr& CStr::operator+=(const CStr& other) {
  // An empty string shares the other's block instead of allocating.
  if (IsEmpty()) {
    *this = other;
  } else {
    // The other string is read as a C string up to its length.
    Append(other, other.GetLength());
  }
  return *this;
}

CStr& CStr::operator+=(const char* text) {
  // Null adds nothing; a text longer than kMaxLength throws before anything is appended.
  if (text) Append(text, CheckedLength(std::strlen(text)));
  return *this;
}

CStr& CStr::operator+=(char ch) {
  Append(&ch, 1);
  return *this;
}

CStr operator+(const CStr& a, const CStr& b) {
  // An empty side returns a copy of the other side, which shares its block.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return CStr(a, a.GetLength(), b, b.GetLength());
}

CStr operator+(const CStr& a, const char* b) {
  // A null text counts as "".
  return CStr(a, a.GetLength(), b ? b : "", b ? static_cast<int32_t>(std::strlen(b)) : 0);
}

CStr operator+(const char* a, const CStr& b) {
  return CStr(a ? a : "", a ? static_cast<int32_t>(std::strlen(a)) : 0, b, b.GetLength());
}

void AppendCommaSeparated(CStr& list, const char* item) {
  // Example: list "a" and item "b" give "a, b"; the first item gets no separator.
  if (!list.IsEmpty()) list += ", ";
  list += item;
}

CStr RichTextRun(const char* text, int32_t a, int32_t b, const char* fontName) {
  // Example: a 0, b 0 and a five-character font name give the bytes 255, 1, 2, 6, the name, the
  // text and 255.
  return CStr::Format("%c%c%c%c%s%s%c", 255, static_cast<int>(b + 1), static_cast<int>(a + 2),
                      static_cast<int>(std::strlen(fontName) + 1), fontName, text, 255);
}

// ---- substrings and search ----------------------------------------------------------

CStr CStr::Left(int32_t count) const {
  int32_t length = GetLength();
  if (count > length) count = length;
  // A count of 0 or less gives the empty string; a count beyond the length is cut to it.
  return count > 0 ? CStr(c_str(), count) : CStr();
}

CStr CStr::Right(int32_t count) const {
  int32_t length = GetLength();
  if (count > length) count = length;
  // Example: "hello".Right(3) starts at 5 - 3 = 2 and gives "llo".
  return count > 0 ? CStr(c_str() + length - count, count) : CStr();
}

CStr CStr::Mid(int32_t start, int32_t count) const {
  int32_t length = GetLength();
  if (start < 0) start = 0;
  // A start at or past the end gives ""; a negative start counts from 0.
  if (start >= length) return CStr();
  // count -1 copies through strlen, so the result ends at the first NUL.
  if (count == -1) return CStr(c_str() + start);
  if (count > length - start) count = length - start;
  return count > 0 ? CStr(c_str() + start, count) : CStr();
}

// strcspn counts the leading characters not in set; with no match that is the whole text.
CStr CStr::SpanExcluding(const char* set) const { return Left(static_cast<int32_t>(std::strcspn(c_str(), set))); }

int32_t CStr::Find(char ch, int32_t start) const {
  if (start < 0) start = 0;
  // The search stops at the first NUL, as strchr does.
  if (start >= GetLength()) return -1;
  const char* found = std::strchr(c_str() + start, ch);
  return found ? static_cast<int32_t>(found - c_str()) : -1;
}

int32_t CStr::Find(const char* sub, int32_t start) const {
  if (start < 0) start = 0;
  // A start equal to the length is allowed, so an empty sub matches at the end.
  if (start > GetLength()) return -1;
  const char* found = std::strstr(c_str() + start, sub);
  return found ? static_cast<int32_t>(found - c_str()) : -1;
}

int32_t CStr::ReverseFind(char ch) const {
  // -1 when the character does not occur.
  const char* found = std::strrchr(c_str(), ch);
  return found ? static_cast<int32_t>(found - c_str()) : -1;
}

char UpperCase1252(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  // Example: 0xE9 minus 0x20 gives 0xC9; 0xF7 is excluded and stays itself.
  if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
    return static_cast<char>(byte - 0x20);
  if (byte == 0x9A || byte == 0x9C || byte == 0x9E) return static_cast<char>(byte - 0x10);
  if (byte == 0xFF) return static_cast<char>(0x9F);
  return c;
}

bool EqualNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    if (UpperCase1252(*a) != UpperCase1252(*b)) return false;
    // Only NUL maps to NUL, so the bytes were equal here and both texts end together.
    if (*a == '\0') return true;
  }
}

bool operator==(const CStr& a, const CStr& b) {
  // Strings sharing a block, or two empty strings, are equal without comparing characters.
  if (a.m_block == b.m_block) return true;
  int32_t length = a.GetLength();
  return length == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(length)) == 0;
}

bool operator==(const CStr& a, const char* b) {
  if (!b) b = theEmptyChars;
  size_t length = std::strlen(b);
  // A null b compares as ""; the lengths must match before the bytes are compared.
  return length == static_cast<size_t>(a.GetLength()) && std::memcmp(a.c_str(), b, length) == 0;
}

// ---- formatting and texts -----------------------------------------------------------

void CStr::FormatV(const char* format, va_list args) {
  // A local buffer, so that arguments may be this string's own characters.
  char buffer[kFormatBuffer];
  // vsnprintf answers the length the whole text would need, which may exceed the buffer.
  int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  // An error (negative) and an empty result both leave the string empty.
  if (written <= 0) {
    Empty();
    return;
  }
  // A longer text is cut at the buffer's end.
  int32_t length = written < kFormatBuffer ? written : kFormatBuffer - 1;
  // Example: a 5000-character text gives length 4095, what fits before the terminator.
  std::memcpy(SetLength(length, false), buffer, static_cast<size_t>(length));
}

CStr CStr::Format(const char* format, ...) {
  CStr result;
  va_list args;
  va_start(args, format);
  // The try makes va_end run even when SetLength throws the memory exception.
  try {
    result.FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}

bool CStr::LoadV(uint32_t id) {
  // The string is emptied first, so a missing id leaves "" and answers false.
  Empty();
#if defined(QV_HAVE_RESOURCES)
  std::string_view text;
  // An empty table entry counts as missing.
  if (!rcdata::FindString(kModuleName, id, &text) || text.empty()) return false;
  int32_t length = CheckedLength(text.size());
  std::memcpy(SetLength(length, false), text.data(), static_cast<size_t>(length));
  return true;
#else
  (void)id;
  return false;
#endif
}

CStr CStr::Load(uint32_t id) {
  CStr text;
  text.LoadV(id);
  return text;
}

CStr CStr::ComposeMessageV(const char* messageTemplate, const char* argFormat, va_list args) {
  // Every conversion of the argument format gets a separator byte before it, so that the
  // formatted arguments can be told apart.
  CStr separated;
  // Example: "%s%d" becomes "\xAC%s\xAC%d"; formatted with "ab" and 7, the arguments read
  // "\xACab\xAC7".
  for (const char* p = argFormat ? argFormat : ""; *p; ++p) {
    if (*p == '%') separated += kArgumentSeparator;
    separated += *p;
  }
  CStr arguments;
  arguments.FormatV(separated, args);
  const char* argStart = arguments;
  const char* argEnd = argStart + arguments.GetLength();

  char message[kMessageBuffer];
  size_t used = 0;
  auto put = [&](char c) {
    // Characters past kMessageBuffer - 1 are dropped, so the message is cut, never overflowed.
    if (used < sizeof message - 1) message[used++] = c;
  };
  const char* t = messageTemplate ? messageTemplate : "";
  for (size_t i = 0; t[i] != '\0';) {
    char c = t[i];
    if (c != '%') {
      put(c);
      ++i;
      continue;
    }
    char next = t[i + 1];
    if (next >= '0' && next <= '9') {
      // The n-th argument follows the n-th separator; %0 is the text before the first.
      const char* p = argStart;
      // Each step skips past one more separator, so %2 above passes two separators and copies "7";
      // a digit beyond the last separator leaves p null and puts nothing.
      for (int n = next - '0'; n > 0 && p; --n) {
        p = static_cast<const char*>(std::memchr(p, kArgumentSeparator, static_cast<size_t>(argEnd - p)));
        if (p) ++p;
      }
      // The copy stops at the next separator or at the end of the arguments.
      for (; p && p < argEnd && *p != kArgumentSeparator; ++p) put(*p);
      i += 2;
    } else {
      // A '%' not followed by a digit is dropped unless a '%' precedes it, so "%x" gives "x" and
      // "%%x" gives "%x".
      if (i > 0 && t[i - 1] == '%') put('%');
      ++i;
    }
  }
  // The buffer carries no NUL; used gives the length.
  return CStr(message, static_cast<int32_t>(used));
}

CStr CStr::FormatMessageV(uint32_t id, const char* argFormat, va_list args) {
  CStr messageTemplate = Load(id);
  return ComposeMessageV(messageTemplate, argFormat, args);
}

CStr CStr::FormatMessage(uint32_t id, const char* argFormat, ...) {
  // The template is loaded before va_start; an unknown id gives an empty template and so an empty
  // message.
  CStr messageTemplate = Load(id);
  va_list args;
  va_start(args, argFormat);
  CStr result;
  try {
    result = ComposeMessageV(messageTemplate, argFormat, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}

void CStr::ConvertNewlines(int32_t mode, bool strip) {
  const char* s = *this;
  int32_t length = GetLength();
  CStr result;
  if (mode == 1) {
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++i) {
      // Example: "a\r\nb" counts 3 and becomes "a\nb"; a CR not followed by LF is kept.
      if (s[i] == '\r' && i + 1 < length && s[i + 1] == '\n') continue;
      ++count;
    }
    if (count) {
      char* out = result.SetLength(count, false);
      for (int32_t i = 0; i < length; ++i) {
        if (s[i] == '\r' && i + 1 < length && s[i + 1] == '\n') continue;
        *out++ = s[i];
      }
    }
    // Only the trailing LFs are cut, so "a\n\n" becomes "a".
    if (strip) {
      int32_t end = result.GetLength();
      while (end > 0 && result.c_str()[end - 1] == '\n') --end;
      result = result.Left(end);
    }
  } else {
    // A lone LF is one at the start or after anything but CR; the test reads the original text,
    // not the result.
    auto lone = [&](int32_t i) { return s[i] == '\n' && (i == 0 || s[i - 1] != '\r'); };
    int32_t count = length;
    // Each lone LF needs one more byte: "a\nb" counts 4 and becomes "a\r\nb". The count can exceed
    // kMaxLength, hence the check below.
    for (int32_t i = 0; i < length; ++i) count += lone(i) ? 1 : 0;
    // An empty input gives count 0 and leaves result empty.
    if (count) {
      char* out = result.SetLength(CheckedLength(static_cast<size_t>(count)), false);
      for (int32_t i = 0; i < length; ++i) {
        if (lone(i)) *out++ = '\r';
        *out++ = s[i];
      }
    }
    if (strip) {
      int32_t end = result.GetLength();
      const char* r = result;
      while (end >= 2 && r[end - 2] == '\r' && r[end - 1] == '\n') end -= 2;
      result = result.Left(end);
    }
  }
  *this = std::move(result);
}

void CStr::Trim() {
  const char* s = *this;
  int32_t length = GetLength();
  int32_t first = 0;
  while (first < length && (s[first] == ' ' || s[first] == '\t')) ++first;
  int32_t last = length;
  while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t')) --last;
  // With nothing to cut the method returns early, so the block stays shared.
  if (first == 0 && last == length) return;
  *this = Mid(first, last - first);
}

// ---- wide text ----------------------------------------------------------------------

CStr CStr::FromBSTR(const WCHAR* wide, bool free) {
  if (!wide) return CStr();
  size_t units = 0;
  while (wide[units] != 0) ++units;
  CStr result;
  if (units) {
    // One byte a character at most (a surrogate pair is one character, outside Windows-1252),
    // '?' for a character that has no Windows-1252 byte.
    int32_t capacity = CheckedLength(units);
    char* out = result.SetLength(capacity, false);
    // The unit count is passed without the terminator, so the output has no NUL; the SetLength
    // below fixes the length to what was written and writes the terminator.
    int length = WideCharToMultiByte(CP_ACP, 0, wide, capacity, out, capacity, nullptr, nullptr);
    // A failed conversion (0) empties the string.
    result.SetLength(length > 0 ? length : 0, true);
  }
#if defined(QV_HAVE_SYSFREESTRING)
  if (free) SysFreeString(const_cast<WCHAR*>(wide));
#else
  (void)free;  // no OLE strings exist without the OLE stand-in
#endif
  return result;
}
