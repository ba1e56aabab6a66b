// XlOper: values, ownership, copies, coercion, arrays and diagnostic texts.
#include "xll/xloper.h"

#include <cstring>
#include <utility>

#include "foundation/dynarray.h"
#include "foundation/stdexception.h"
#include "xll/xlcall_layer.h"

// These are fixed values with no owned memory, initialized before any dynamic initialization runs.
// Callers pass their addresses in argument arrays, as XlName::Define does with True.
constinit XlOper XlOper::True{Fixed{}, xltypeBool, 1};
constinit XlOper XlOper::False{Fixed{}, xltypeBool, 0};
constinit XlOper XlOper::Nil{Fixed{}, xltypeNil, 0};
constinit XlOper XlOper::Missing{Fixed{}, xltypeMissing, 0};

namespace {

// A diagnostic text stops growing here; an exception keeps far less of it anyway.
constexpr int32_t kTextLimit = 1024;

// Appends piece to text unless that passes the limit; then appends "..." once and
// answers false.
bool AppendLimited(CStr& text, const char* piece) {
  // For example, with 1022 characters already held, a 5-character piece makes 1027, which is over
  // 1024. "..." is appended instead and false tells the caller to stop, though the "..." itself
  // may pass the limit.
  int32_t length = static_cast<int32_t>(std::strlen(piece));
  if (text.GetLength() + length > kTextLimit) {
    text += "...";
    return false;
  }
  text.Append(piece, length);
  return true;
}

// A bitwise copy of a plain XLOPER in an XlOper, for handing the value to Excel without
// touching the original; it never frees what it points to.
class BorrowedOper {
 public:
  // Only the bits are copied: pointers and owner flags are shared with the original.
  explicit BorrowedOper(const XLOPER& value) { static_cast<XLOPER&>(m_oper) = value; }
  // Setting the type to nil before the member is destroyed means the borrowed string, area or
  // array blocks are left to their real owner.
  ~BorrowedOper() { m_oper.xltype = xltypeNil; }
  BorrowedOper(const BorrowedOper&) = delete;
  BorrowedOper& operator=(const BorrowedOper&) = delete;
  XlOper* Get() { return &m_oper; }

 private:
  XlOper m_oper;
};

// A counted string keeps its length in the first byte, read as unsigned so lengths of 128 to 255
// stay positive; a null block reads as empty.
int32_t StringLength(const XLOPER& value) { return value.val.str ? static_cast<unsigned char>(value.val.str[0]) : 0; }

const char* StringChars(const XLOPER& value) { return value.val.str ? value.val.str + 1 : ""; }

int32_t AreaCount(const XLOPER& value) { return value.val.mref.lpmref ? value.val.mref.lpmref->count : 0; }

// A deep copy of src into dst (which holds nothing): strings and references get blocks
// of the add-in, arrays are copied as views, everything else bitwise without flags.
void CopyValue(XLOPER& dst, const XLOPER& src) {
  WORD type = static_cast<WORD>(src.xltype & kXlTypeMask);
  if (type == xltypeStr) {
    // Strings and area blocks are copied into new blocks, so the destination frees its own copy
    // and never the source's.
    dst.val.str = xloper_detail::NewCountedString(StringChars(src), StringLength(src));
    dst.xltype = xltypeStr;
  } else if (type == xltypeRef) {
    int32_t count = AreaCount(src);
    XLMREF* block = nullptr;
    // A reference without an area block stays without one; otherwise the block size covers every
    // area, including the count header.
    if (src.val.mref.lpmref) {
      block = xloper_detail::NewAreaBlock(count);
      std::memcpy(block, src.val.mref.lpmref, xloper_detail::AreaBlockSize(count));
    }
    dst.val.mref.lpmref = block;
    dst.val.mref.idSheet = src.val.mref.idSheet;
    dst.xltype = xltypeRef | xlbitDLLFree;
  } else {
    dst = src;
    // Arrays and all other types keep the source's pointer here with the owner flags cleared, so
    // the copy is a view that never frees the source's block.
    dst.xltype = static_cast<WORD>(src.xltype & ~kXlOwnerBits);
  }
}

CStr ReferenceFallbackText(const XLOPER& value) {
  CStr text;
  auto appendArea = [&text](const XLREF& area) {
    // Excel's rows and columns start at 0 and are shown from 1: rows 0 to 1 of column 2 read
    // "R1C3:R2C3", and a single cell has no range part.
    CStr one = CStr::Format("R%dC%d", area.rwFirst + 1, area.colFirst + 1);
    if (area.rwLast != area.rwFirst || area.colLast != area.colFirst)
      one += CStr::Format(":R%dC%d", area.rwLast + 1, area.colLast + 1);
    AppendLimited(text, one);
  };
  if ((value.xltype & kXlTypeMask) == xltypeSRef) {
    appendArea(value.val.sref.ref);
    return text;
  }
  // A multi-area reference is shown as, for example, "[sheet 5]!R1C1,R2C2:R3C3".
  text = CStr::Format("[sheet %lu]!", static_cast<unsigned long>(value.val.mref.idSheet));
  for (int32_t i = 0; i < AreaCount(value); ++i) {
    if (i > 0) text += ",";
    appendArea(value.val.mref.lpmref->reftbl[i]);
  }
  return text;
}

// REFTEXT(value, TRUE) without exceptions; the plain text of the areas when Excel does
// not answer with a text.
CStr ReferenceText(const XLOPER& value) {
  BorrowedOper reference(value);
  XlOper answer;
  XlOper* args[] = {reference.Get(), &XlOper::True};
  // The call does not throw, so a failed call or a non-text answer falls back to the areas in R1C1
  // form.
  if (XlCallvNoThrow(xlfReftext, &answer, 2, args) == xlretSuccess && answer.IsString()) return answer.GetString();
  return ReferenceFallbackText(value);
}

const char* ErrorText(WORD code) {
  switch (code) {
    case xlerrNull:
      return "#NULL";
    case xlerrDiv0:
      return "#DIV/0";
    case xlerrValue:
      return "#VALUE";
    case xlerrRef:
      return "#REF";
    case xlerrName:
      return "#NAME";
    case xlerrNum:
      return "#NUM";
    case xlerrNA:
      return "#NA";
    default:
      return "#UNKNOWN ERROR";
  }
}

// The value as the log and error messages show it: strings in quotes, errors by name, arrays
// in braces (not the value's own text, which GetString or a coercion gives).
CStr DiagnosticTextOf(const XLOPER& value) {
  switch (value.xltype & kXlTypeMask) {
    case xltypeNum:
      return CStr::Format("%g", value.val.num);
    case xltypeStr: {
      // A null string block shows as nothing, while an empty counted string shows as "".
      if (!value.val.str) return CStr();  // a string that holds nothing at all
      CStr text("\"");
      text.Append(StringChars(value), StringLength(value));
      text += '"';
      return text;
    }
    case xltypeMissing:
      return CStr();
    case xltypeBool:
      // Only the value 1 shows TRUE; every other value shows FALSE.
      return value.val.xbool == 1 ? "TRUE" : "FALSE";
    case xltypeRef:
    case xltypeSRef:
      return ReferenceText(value);
    case xltypeErr:
      return ErrorText(value.val.err);
    case xltypeMulti: {
      CStr text("{");
      const XLOPER* elements = value.val.array.lparray;
      int32_t rows = value.val.array.rows;
      int32_t columns = value.val.array.columns;
      // Elements are stored row by row, so in a 2 x 3 array element (1, 2) is at index 5. A null
      // element block shows as "{}", and a text cut off at the limit returns without its closing
      // brace.
      for (int32_t r = 0; r < rows && elements; ++r) {
        if (r > 0 && !AppendLimited(text, "; ")) return text;
        for (int32_t c = 0; c < columns; ++c) {
          if (c > 0 && !AppendLimited(text, ", ")) return text;
          if (!AppendLimited(text, DiagnosticTextOf(elements[r * columns + c]))) return text;
        }
      }
      text += '}';
      return text;
    }
    case xltypeNil:
      return "#EMPTY";
    case xltypeInt:
      return CStr::Format("%d", static_cast<int>(value.val.w));
    default:
      return "#UNKNOWN XLTYPE";
  }
}

}  // namespace

// ---- memory ------------------------------------------------------------------------------

char* xloper_detail::NewCountedString(const char* text, int32_t length) {
  // The length is clamped: a null text gives 0, negative lengths give 0, and lengths above
  // kXlMaxString are cut to it, so the count always fits the first byte.
  if (!text) length = 0;
  if (length > kXlMaxString) length = kXlMaxString;
  if (length < 0) length = 0;
  char* block = nullptr;
  MallocOrThrow(block, static_cast<size_t>(length) + 1);
  block[0] = static_cast<char>(length);
  // The block holds the count byte and the characters with no terminator: "abc" gives 4 bytes, the
  // count 3 followed by a, b and c.
  if (length > 0) std::memcpy(block + 1, text, static_cast<size_t>(length));
  return block;
}

size_t xloper_detail::AreaBlockSize(int32_t count) {
  // Room for at least one area is always reserved, so a count of 0 still yields a block with a
  // whole XLREF after the header.
  return offsetof(XLMREF, reftbl) + sizeof(XLREF) * static_cast<size_t>(count < 1 ? 1 : count);
}

XLMREF* xloper_detail::NewAreaBlock(int32_t count) {
  XLMREF* block = nullptr;
  MallocZeroed(block, AreaBlockSize(count));
  block->count = static_cast<WORD>(count);
  return block;
}

// ---- construction ------------------------------------------------------------------------

XlOper::XlOper(const char* text) : XlOper() { SetString(text); }

XlOper::XlOper(const CStr& text) : XlOper() { SetString(text); }

// The counted block is adopted as it stands. dllFree only sets the flag, and Free releases the
// string with FreeRaw either way, unless Excel's flag is set.
XlOper::XlOper(XlAdopt, char* counted, bool dllFree) : XlOper() {
  val.str = counted;
  xltype = dllFree ? (xltypeStr | xlbitDLLFree) : xltypeStr;
}

XlOper::XlOper(int32_t rows, int32_t columns) : XlOper() { Resize(rows, columns); }

XlOper::XlOper(const XlOper& source, WORD typeMask) : XlOper() { Coerce(source, typeMask); }

XlOper::XlOper(XlOper&& other) noexcept : XlOper() { TakeBits(other); }

XlOper& XlOper::operator=(XlOper&& other) noexcept {
  // Self-assignment is skipped, because Free would otherwise release the block that TakeBits then
  // copies.
  if (this != &other) {
    Free();
    TakeBits(other);
  }
  return *this;
}

void XlOper::TakeBits(XlOper& other) {
  // The owner flags move with the bits. Leaving the source nil means exactly one of the two values
  // frees the block.
  static_cast<XLOPER&>(*this) = static_cast<const XLOPER&>(other);
  other.val.num = 0;
  other.xltype = xltypeNil;
}

XlOper XlOper::FromNumber(double value) {
  XlOper v;
  v.SetNumber(value);
  return v;
}

XlOper XlOper::FromBool(bool value) {
  XlOper v;
  v.SetBool(value);
  return v;
}

XlOper XlOper::FromError(WORD code) {
  XlOper v;
  v.SetError(code);
  return v;
}

// ---- plain values ------------------------------------------------------------------------

void XlOper::SetString(const char* text) {
  // The new block first: the text may live in this value's own block.
  char* block = xloper_detail::NewCountedString(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
  Free();
  val.str = block;
  xltype = xltypeStr;
}

void XlOper::SetString(const CStr& text) {
  char* block = xloper_detail::NewCountedString(text, text.GetLength());
  Free();
  val.str = block;
  xltype = xltypeStr;
}

void XlOper::SetNumber(double value) {
  Free();
  val.num = value;
  xltype = xltypeNum;
}

void XlOper::SetBool(bool value) {
  Free();
  val.xbool = value ? 1 : 0;
  xltype = xltypeBool;
}

void XlOper::SetError(WORD code) {
  Free();
  val.err = code;
  xltype = xltypeErr;
}

CStr XlArrayElement::GetString(const XLOPER* element) { return CStr(StringChars(*element), StringLength(*element)); }

void XlOper::GetString(CStr& out) const { out = XlArrayElement::GetString(this); }

CStr XlOper::GetString() const { return XlArrayElement::GetString(this); }

// ---- comparisons ---------------------------------------------------------------------------

bool XlOper::Equals(const XlOper& other, bool ignoreCase) const {
  // Different types never compare equal. For types without a case below, such as references,
  // arrays, nil and missing, an equal type is enough.
  if (GetType() != other.GetType()) return false;
  switch (GetType()) {
    case xltypeNum:
      return val.num == other.val.num;
    case xltypeStr: {
      int32_t length = StringLength(*this);
      if (length != StringLength(other)) return false;
      const char* a = StringChars(*this);
      const char* b = StringChars(other);
      for (int32_t i = 0; i < length; ++i) {
        // With ignoreCase, each character is compared after UpperCase1252, and the lengths must
        // already match.
        if (ignoreCase ? UpperCase1252(a[i]) != UpperCase1252(b[i]) : a[i] != b[i]) return false;
      }
      return true;
    }
    case xltypeBool:
      return val.xbool == other.val.xbool;
    case xltypeErr:
      return val.err == other.val.err;
    default:
      return true;
  }
}

bool XlOper::EqualsNumber(double value) const { return GetType() == xltypeNum && val.num == value; }

// Any non-zero stored value counts as TRUE here.
bool XlOper::EqualsBool(bool value) const { return GetType() == xltypeBool && (val.xbool != 0) == value; }

bool XlOper::EqualsError(WORD code) const { return GetType() == xltypeErr && val.err == code; }

bool XlOper::EqualsText(const char* text) const {
  if (GetType() != xltypeStr || !text) return false;
  size_t length = std::strlen(text);
  // A null text never matches. The lengths are compared before the bytes, so a prefix does not
  // match.
  return length == static_cast<size_t>(StringLength(*this)) && std::memcmp(StringChars(*this), text, length) == 0;
}

bool XlOper::IsEmpty() const {
  // A missing argument is not empty; only nil and a zero-length string are.
  return GetType() == xltypeNil || (GetType() == xltypeStr && StringLength(*this) == 0);
}

CStr XlOper::FormatText(const char* format) const { return XlCallString(xlfText, *this, XlOper(format)); }

// ---- copies and coercion -----------------------------------------------------------------

void XlOper::CopyFrom(XlOper& source, bool takeOver) {
  // Copying into itself is skipped, because Free would release the source before it is read.
  if (&source == this) return;
  Free();
  CopyValue(*this, source);
  WORD type = source.GetType();
  // CopyValue left arrays as flagless views, so the source's type with its flags is restored
  // first. Exactly one side then keeps the owner bits. Without takeOver, this becomes a view that
  // must not outlive the source's block.
  if (type == xltypeMulti || type == xltypeBigData) {
    // Exactly one side owns the block.
    xltype = source.xltype;
    if (takeOver)
      source.xltype = static_cast<WORD>(source.xltype & ~kXlOwnerBits);
    else
      xltype = static_cast<WORD>(xltype & ~kXlOwnerBits);
  }
}

void XlOper::CopyFrom(const XlOper& source) { CopyFrom(const_cast<XlOper&>(source), false); }

void XlOper::Coerce(XlOper& source, WORD typeMask, bool takeOver) {
  if (&source == this) {
    // Coercing a value into itself: work from the value moved aside.
    XlOper original(std::move(*this));
    Coerce(original, typeMask, true);
    return;
  }
  // The value is set to #VALUE! first, so every throw below leaves this holding that error and not
  // the old value.
  SetError(xlerrValue);
  WORD type = source.GetType();
  if (type == xltypeErr) XlException::ThrowId(IDS_COERCE_TYPE, static_cast<int16_t>(source.val.err));
  // When the mask admits no arrays or references, the source must be one value. A one-element
  // array or a one-cell, one-area reference passes, while A1:A2 throws.
  if ((typeMask & (xltypeMulti | xltypeRef | xltypeSRef)) == 0) {
    bool single = true;
    if (type == xltypeMulti) {
      single = source.GetElementCount() == 1;
    } else if (type == xltypeRef) {
      const XLMREF* areas = source.val.mref.lpmref;
      single = areas && areas->count == 1 && areas->reftbl[0].rwFirst == areas->reftbl[0].rwLast &&
               areas->reftbl[0].colFirst == areas->reftbl[0].colLast;
    } else if (type == xltypeSRef) {
      const XLREF& area = source.val.sref.ref;
      single = area.rwFirst == area.rwLast && area.colFirst == area.colLast;
    }
    if (!single) XlException::ThrowId(IDS_COERCE_ARRAY, xlerrValue);
  }
  if ((type & typeMask) != 0) {
    CopyFrom(source, takeOver);
    return;
  }
  // A missing argument has no value to coerce and is refused before any call to Excel.
  if (type == xltypeMissing) XlException::ThrowId(IDS_COERCE_TYPE, xlerrValue);
  // Excel's coercion takes the type mask as a number, and its answer is written into this value.
  XlCallTo(xlCoerce, *this, source, FromNumber(typeMask));
}

void XlOper::Coerce(const XlOper& source, WORD typeMask) {
  // Without take-over the source's flags are never changed.
  Coerce(const_cast<XlOper&>(source), typeMask, false);
}

// ---- arrays --------------------------------------------------------------------------------

void XlOper::Resize(int32_t rows, int32_t columns) {
  // Both sizes must lie in 1 to 65535, because they are stored in WORD fields.
  if (rows < 1 || columns < 1 || rows > 0xFFFF || columns > 0xFFFF) ThrowMemoryException();
  const size_t newCount = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  // The new zero-filled block is allocated before the old value is freed, so a failed allocation
  // leaves the value as it was.
  if (!IsArray()) {
    XLOPER* block = nullptr;
    MallocZeroed(block, sizeof(XLOPER) * newCount);
    Free();
    val.array.lparray = block;
    xltype = xltypeMulti | xlbitDLLFree;
  } else if (xltype & xlbitDLLFree) {
    // The add-in's own block: give up the elements that no longer fit, then reallocate.
    const size_t oldCount = static_cast<size_t>(GetElementCount());
    // The elements beyond the new count are freed before the block shrinks, so shrinking 3 x 2 to
    // 2 x 2 frees elements 4 and 5.
    XLOPER* block = val.array.lparray;
    for (size_t i = newCount; i < oldCount; ++i) Free(block[i]);
    ReallocZeroed(block, sizeof(XLOPER) * oldCount, sizeof(XLOPER) * newCount);
    val.array.lparray = block;
  } else {
    // Excel's block or a view: its owner frees it; the elements that fit are copied.
    const size_t oldCount = static_cast<size_t>(GetElementCount());
    const size_t keep = oldCount < newCount ? oldCount : newCount;
    XLOPER* block = nullptr;
    MallocZeroed(block, sizeof(XLOPER) * newCount);
    size_t copied = 0;
    try {
      for (; copied < keep; ++copied) CopyValue(block[copied], val.array.lparray[copied]);
    } catch (...) {
      for (size_t i = 0; i < copied; ++i) Free(block[i]);
      FreeRaw(block);
      throw;
    }
    // Free hands an Excel block back to Excel and leaves a view's block to its owner.
    Free();
    val.array.lparray = block;
    xltype = xltypeMulti | xlbitDLLFree;
  }
  // The shape is stored last, after the block matches it.
  val.array.rows = static_cast<WORD>(rows);
  val.array.columns = static_cast<WORD>(columns);
}

// ---- texts and freeing ---------------------------------------------------------------------

CStr XlOper::GetText() const { return GetText(*this); }

CStr XlOper::GetText(const XLOPER& value) {
  try {
    return DiagnosticTextOf(value);
  } catch (CException* e) {
    e->Delete();
    return "#UNKNOWN XLTYPE";
  }
}

void XlOper::Free() { Free(*this); }

void XlOper::Free(XLOPER& value) {
  const WORD word = value.xltype;
  // A value Excel allocated goes back to Excel through xlFree, without throwing, whatever its
  // type.
  if (word & xlbitXLFree) {
    BorrowedOper excelValue(value);
    XlOper* args[] = {excelValue.Get()};
    XlCallvNoThrow(xlFree, nullptr, 1, args);
  } else {
    switch (word & kXlTypeMask) {
      case xltypeStr:
        FreeRaw(value.val.str);
        break;
      case xltypeRef:
        FreeRaw(value.val.mref.lpmref);
        break;
      // Only an array the add-in owns frees its elements, each recursively, and then its block; a
      // view frees nothing.
      case xltypeMulti:
        if (word & xlbitDLLFree) {
          XLOPER* elements = value.val.array.lparray;
          const int32_t count = value.val.array.rows * value.val.array.columns;
          for (int32_t i = 0; elements && i < count; ++i) Free(elements[i]);
          FreeRaw(elements);
        }
        break;
      default:
        break;
    }
  }
  // The value is always left nil, so freeing it again does nothing.
  value.val.num = 0;
  value.xltype = xltypeNil;
}
