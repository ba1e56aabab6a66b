// XlOper: the add-in's owning wrapper of one Excel XLOPER.
//
// An XlOper is exactly one XLOPER and nothing else, so an array of XlOper is an array of
// XLOPER and goes to Excel unchanged. Who owns the memory a value points to is told by
// the two flag bits of its type word:
//
//   xlbitXLFree   Excel's memory, given back with one xlFree call;
//   xlbitDLLFree  the add-in's memory (reference blocks and arrays it made);
//   neither       a string or reference block is still the add-in's; an array is a view
//                 of memory somebody else owns and is never freed through this value.
//
// Every test of a value's type masks the word with kXlTypeMask first, so the flags never
// change what type a value is. Values are moved, never copied implicitly: CopyFrom makes
// the copy explicit and says which side owns an array afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/cstr.h"
#include "xlcall.h"

// The type word without the two ownership bits.
constexpr WORD kXlTypeMask = 0xAFFF;
constexpr WORD kXlOwnerBits = xlbitXLFree | xlbitDLLFree;
// Excel's limit on the length of a string value.
constexpr int32_t kXlMaxString = 255;

// Marks the constructor that takes over a counted string the add-in allocated.
enum class XlAdopt { kString };

class XlOper : public XLOPER {
 public:
  constexpr XlOper() : XLOPER{{.num = 0}, xltypeNil} {}
  // A copy of the text, cut to 255 characters.
  explicit XlOper(const char* text);
  explicit XlOper(const CStr& text);
  // Takes over a counted string (length byte, then the characters) allocated with the
  // add-in's memory helpers; typed xltypeStr, plus xlbitDLLFree when dllFree is set.
  XlOper(XlAdopt, char* counted, bool dllFree = false);
  // An array of rows x columns elements (see Resize).
  XlOper(int32_t rows, int32_t columns);
  // The source coerced to the type mask (see Coerce), without take-over.
  XlOper(const XlOper& source, WORD typeMask);

  XlOper(const XlOper&) = delete;
  XlOper& operator=(const XlOper&) = delete;
  // Moving hands the value and its ownership over; the source is nil afterwards.
  XlOper(XlOper&& other) noexcept;
  XlOper& operator=(XlOper&& other) noexcept;
  ~XlOper() { Free(); }

  static XlOper FromNumber(double value);
  static XlOper FromBool(bool value);
  static XlOper FromError(WORD code);

  // The static values, built at load time; never passed as results.
  static XlOper True;
  static XlOper False;
  static XlOper Nil;
  static XlOper Missing;

  WORD GetType() const { return static_cast<WORD>(xltype & kXlTypeMask); }
  bool IsType(WORD mask) const { return (GetType() & mask) != 0; }
  bool IsArray() const { return GetType() == xltypeMulti; }
  bool IsString() const { return GetType() == xltypeStr; }
  bool IsNumber() const { return GetType() == xltypeNum; }
  bool IsError() const { return GetType() == xltypeErr; }
  bool IsReference() const { return GetType() == xltypeRef || GetType() == xltypeSRef; }

  // Free, then a counted string of at most 255 characters in the add-in's memory.
  void SetString(const char* text);
  void SetString(const CStr& text);
  void SetNumber(double value);
  void SetBool(bool value);
  void SetError(WORD code);
  // Makes the value #N/A without freeing: for values that hold nothing yet.
  void SetNA() {
    val.err = xlerrNA;
    xltype = xltypeErr;
  }

  // The counted string as a CStr; the caller makes sure the value is a string.
  void GetString(CStr& out) const;
  CStr GetString() const;

  bool Equals(const XlOper& other, bool ignoreCase = false) const;
  bool EqualsNumber(double value) const;
  bool EqualsBool(bool value) const;
  bool EqualsError(WORD code) const;
  bool EqualsText(const char* text) const;  // case-sensitive
  // Nil or the empty string.
  bool IsEmpty() const;

  // The value formatted by Excel's TEXT(value, format).
  CStr FormatText(const char* format) const;

  // Frees this value, then copies the source. Strings and references are copied into
  // new blocks of the add-in. Arrays and big data are copied bitwise, and their
  // ownership goes to exactly one side: with take-over this value owns the block and
  // the source becomes a view; without it this value is the view. Self-copy does
  // nothing.
  void CopyFrom(XlOper& source, bool takeOver);
  void CopyFrom(const XlOper& source);  // without take-over

  // Coerces the source to the types of the mask, into this value (errors throw
  // XlException 57500 or 57501). The source may be this value itself.
  void Coerce(XlOper& source, WORD typeMask, bool takeOver);
  void Coerce(const XlOper& source, WORD typeMask);  // without take-over

  // Makes the value an array of rows x columns. A value that is no array gets a new
  // zero-filled block. An array block the add-in owns is reallocated (elements beyond
  // the new count freed, new ones zeroed); a block it does not own (Excel's, or a view)
  // is left to its owner and the elements that fit are copied into a new block.
  void Resize(int32_t rows, int32_t columns);
  int32_t GetRows() const { return IsArray() ? val.array.rows : 0; }
  int32_t GetColumns() const { return IsArray() ? val.array.columns : 0; }
  int32_t GetElementCount() const { return GetRows() * GetColumns(); }
  // Elements in row-major order; the value must be an array.
  XLOPER& Element(int32_t index) { return val.array.lparray[index]; }
  const XLOPER& Element(int32_t index) const { return val.array.lparray[index]; }
  XLOPER& Element(int32_t row, int32_t column) { return Element(row * val.array.columns + column); }
  const XLOPER& Element(int32_t row, int32_t column) const { return Element(row * val.array.columns + column); }

  // A diagnostic text of the value for error messages and the log. Never throws: a
  // reference Excel cannot render gets a plain text of its areas.
  CStr GetText() const;
  static CStr GetText(const XLOPER& value);

  // Releases what the value owns; the value is nil afterwards. Never throws.
  void Free();
  static void Free(XLOPER& value);

 protected:
  // The static values: a type word and a 16-bit value, built at compile time.
  struct Fixed {};
  constexpr XlOper(Fixed, WORD type, WORD small) : XLOPER{{.xbool = small}, type} {}

 private:
  void TakeBits(XlOper& other);
};

static_assert(sizeof(XlOper) == sizeof(XLOPER), "an XlOper is exactly one XLOPER");

// Reading array elements, which are plain XLOPERs.
struct XlArrayElement {
  // The counted string of a string element; the caller makes sure it is one.
  static CStr GetString(const XLOPER* element);
};

// Shared with the layer's other files: memory of the add-in's blocks.
namespace xloper_detail {
// A counted string of the add-in for the first min(length, 255) characters.
char* NewCountedString(const char* text, int32_t length);
// A reference block of `count` areas, marked to be freed by the add-in.
XLMREF* NewAreaBlock(int32_t count);
size_t AreaBlockSize(int32_t count);
}  // namespace xloper_detail
