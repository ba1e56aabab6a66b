// Values, their diagnostic texts, and their XLOPER form.
#include "simexcel/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "internal.h"
#include "text_util.h"

namespace simexcel {

Value Value::Number(double v) {
  Value r;
  r.type_ = ValueType::Num;
  r.num_ = v;
  return r;
}

Value Value::Text(std::string_view s) {
  Value r;
  r.type_ = ValueType::Str;
  r.str_.assign(s.data(), s.size());
  return r;
}

Value Value::Bool(bool b) {
  Value r;
  r.type_ = ValueType::Bool;
  // Booleans are stored as 0 or 1 in int_, and operator== compares them as integers.
  r.int_ = b ? 1 : 0;
  return r;
}

Value Value::Error(int code) {
  Value r;
  r.type_ = ValueType::Err;
  r.int_ = code;
  return r;
}

Value Value::Int(int v) {
  Value r;
  r.type_ = ValueType::Int;
  r.int_ = v;
  return r;
}

Value Value::Missing() {
  Value r;
  r.type_ = ValueType::Missing;
  return r;
}

Value Value::Reference(uint32_t sheetId, std::vector<Area> areas) {
  Value r;
  r.type_ = ValueType::Ref;
  r.sheetId_ = sheetId;
  r.areas_ = std::move(areas);
  return r;
}

Value Value::SheetRef(const Area& area) {
  Value r;
  r.type_ = ValueType::SRef;
  r.areas_.push_back(area);
  return r;
}

// The element list is resized to rows * cols. Extra elements are dropped and missing ones are
// default-constructed, so Array(2, 3, {a, b}) holds six elements, of which the last four are
// default.
Value Value::Array(int rows, int cols, std::vector<Value> elements) {
  Value r;
  r.type_ = ValueType::Multi;
  r.rows_ = rows;
  r.cols_ = cols;
  r.elements_ = std::move(elements);
  r.elements_.resize(size_t(rows) * size_t(cols));
  return r;
}

Value Value::Array(int rows, int cols) { return Array(rows, cols, {}); }

bool Value::operator==(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case ValueType::Nil:
    case ValueType::Missing:
      return true;
    case ValueType::Num:
      // Two NaNs count as equal here, unlike with plain ==, so a value holding NaN equals itself.
      return num_ == o.num_ || (std::isnan(num_) && std::isnan(o.num_));
    case ValueType::Str:
      return str_ == o.str_;
    case ValueType::Bool:
    case ValueType::Err:
    case ValueType::Int:
      return int_ == o.int_;
    case ValueType::Ref:
    case ValueType::SRef:
      // Areas are compared in order, so the same areas listed in a different order make the
      // references differ.
      return sheetId_ == o.sheetId_ && areas_ == o.areas_;
    case ValueType::Multi:
      return rows_ == o.rows_ && cols_ == o.cols_ && elements_ == o.elements_;
  }
  return false;
}

// The text is 1-based R1C1. With rowFirst 0 and colFirst 2 a single cell prints as "R1C3"; a range
// prints both corners joined by a colon.
static std::string AreaDebug(const Area& a) {
  char buf[64];
  if (a.rowFirst == a.rowLast && a.colFirst == a.colLast)
    std::snprintf(buf, sizeof buf, "R%dC%d", int(a.rowFirst + 1), int(a.colFirst + 1));
  else
    std::snprintf(buf, sizeof buf, "R%dC%d:R%dC%d", int(a.rowFirst + 1), int(a.colFirst + 1), int(a.rowLast + 1),
                  int(a.colLast + 1));
  return buf;
}

std::string Value::DebugText() const {
  switch (type_) {
    case ValueType::Nil:
      return "#EMPTY";
    case ValueType::Missing:
      return "#MISSING";
    case ValueType::Num:
      return FormatNumberExact(num_);
    case ValueType::Str:
      return "\"" + str_ + "\"";
    case ValueType::Bool:
      return int_ ? "TRUE" : "FALSE";
    case ValueType::Err:
      return ErrorText(int_);
    case ValueType::Int:
      return std::to_string(int_);
    case ValueType::Ref: {
      std::string s = "REF(" + std::to_string(sheetId_);
      for (const Area& a : areas_) s += ":" + AreaDebug(a);
      return s + ")";
    }
    case ValueType::SRef:
      // An SRef with no areas prints as "SREF()".
      return "SREF(" + (areas_.empty() ? std::string() : AreaDebug(areas_[0])) + ")";
    case ValueType::Multi: {
      std::string s = "{";
      for (int r = 0; r < rows_; ++r) {
        // Rows are separated by ";" and columns by ",", so a 2x2 array of 1, 2, 3, 4 prints as
        // "{1,2;3,4}".
        if (r) s += ";";
        for (int c = 0; c < cols_; ++c) {
          if (c) s += ",";
          s += at(r, c).DebugText();
        }
      }
      return s + "}";
    }
  }
  return "?";
}

const char* ErrorText(int code) {
  switch (code) {
    case xlerrNull:
      return "#NULL!";
    case xlerrDiv0:
      return "#DIV/0!";
    case xlerrValue:
      return "#VALUE!";
    case xlerrRef:
      return "#REF!";
    case xlerrName:
      return "#NAME?";
    case xlerrNum:
      return "#NUM!";
    case xlerrNA:
      return "#N/A";
    // Unknown codes print as #VALUE!, so an error value never prints as empty text.
    default:
      return "#VALUE!";
  }
}

// The comparison ignores case, so "#n/a" gives xlerrNA; any text that is not an error text gives
// -1.
int ErrorFromText(std::string_view text) {
  static const int codes[] = {xlerrNull, xlerrDiv0, xlerrValue, xlerrRef, xlerrName, xlerrNum, xlerrNA};
  for (int code : codes)
    if (EqualsNoCase(text, ErrorText(code))) return code;
  return -1;
}

static bool ValidErrorCode(int code) {
  return code == xlerrNull || code == xlerrDiv0 || code == xlerrValue || code == xlerrRef || code == xlerrName ||
         code == xlerrNum || code == xlerrNA;
}

static bool DecodeArea(const XLREF& r, Area& a) {
  // A reference whose first row or column lies after its last is refused rather than swapped.
  if (r.rwFirst > r.rwLast || r.colFirst > r.colLast) return false;
  a = Area{r.rwFirst, r.rwLast, r.colFirst, r.colLast};
  return true;
}

// Arrays may hold only plain values.
static bool DecodeElement(const XLOPER* x, Value& out) {
  // Flag bits above the type are masked off before the check. Nested arrays and references inside
  // an array are refused.
  switch (x->xltype & 0x0FFF) {
    case xltypeNum:
    case xltypeStr:
    case xltypeBool:
    case xltypeErr:
    case xltypeNil:
    case xltypeMissing:
    case xltypeInt:
      return DecodeXloper(x, out);
    default:
      return false;
  }
}

// Every field is cleared, so a reused Value keeps nothing from its previous type.
void Value::Reset(ValueType type) {
  type_ = type;
  int_ = 0;
  num_ = 0;
  sheetId_ = 0;
  rows_ = 0;
  cols_ = 0;
  str_.clear();
  areas_.clear();
  elements_.clear();
}

bool DecodeXloper(const XLOPER* x, Value& out) {
  // On every false return below, out is left as Nil; the Ref case resets it to Nil again after a
  // bad area.
  out.Reset(ValueType::Nil);
  if (!x) return false;
  // The two free bits are removed, so an XLOPER marked for freeing decodes like any other.
  WORD type = x->xltype & static_cast<WORD>(~(xlbitXLFree | xlbitDLLFree));
  switch (type) {
    case xltypeNum:
      out.Reset(ValueType::Num);
      out.num_ = x->val.num;
      return true;
    case xltypeStr: {
      if (!x->val.str) return false;
      // The string is counted: its first byte is the length (0 to 255) and the text follows
      // without needing a terminator.
      auto len = static_cast<unsigned char>(x->val.str[0]);
      out.Reset(ValueType::Str);
      out.str_.assign(x->val.str + 1, len);
      return true;
    }
    case xltypeBool:
      out.Reset(ValueType::Bool);
      // Any nonzero xbool is read as TRUE.
      out.int_ = x->val.xbool != 0 ? 1 : 0;
      return true;
    case xltypeErr:
      if (!ValidErrorCode(x->val.err)) return false;
      out.Reset(ValueType::Err);
      out.int_ = x->val.err;
      return true;
    case xltypeMissing:
      out.Reset(ValueType::Missing);
      return true;
    case xltypeNil:
      return true;
    case xltypeInt:
      out.Reset(ValueType::Int);
      out.int_ = x->val.w;
      return true;
    case xltypeSRef: {
      Area a;
      // Only single-area SRefs are accepted.
      if (x->val.sref.count != 1 || !DecodeArea(x->val.sref.ref, a)) return false;
      out.Reset(ValueType::SRef);
      out.areas_.push_back(a);
      return true;
    }
    case xltypeRef: {
      const XLMREF* m = x->val.mref.lpmref;
      // Excel's own limit on the areas of one reference.
      if (m && m->count > 1024) return false;
      out.Reset(ValueType::Ref);
      out.sheetId_ = x->val.mref.idSheet;
      // A null area list gives a Ref with the sheet id and no areas; FillXloper writes an empty
      // Ref the same way.
      for (WORD i = 0; m && i < m->count; ++i) {
        Area a;
        if (!DecodeArea(m->reftbl[i], a)) {
          // A bad area discards the areas already decoded.
          out.Reset(ValueType::Nil);
          return false;
        }
        out.areas_.push_back(a);
      }
      return true;
    }
    case xltypeMulti: {
      const XLOPER* p = x->val.array.lparray;
      int rows = x->val.array.rows, cols = x->val.array.columns;
      // An array must have at least one row and one column.
      if (!p || rows <= 0 || cols <= 0) return false;
      std::vector<Value> elements(size_t(rows) * size_t(cols));
      for (size_t i = 0; i < elements.size(); ++i)
        if (!DecodeElement(p + i, elements[i])) return false;
      out = Value::Array(rows, cols, std::move(elements));
      return true;
    }
    default:
      return false;
  }
}

// One XLOPER built by the holder, with every block it points to.
struct XloperHolder::Block {
  // A Block owns the XLOPER and every buffer it points to, so deleting the block frees the whole
  // tree at once.
  XLOPER oper{};
  std::vector<std::unique_ptr<char[]>> memory;
  char* Alloc(size_t n) {
    memory.push_back(std::make_unique<char[]>(n));
    std::memset(memory.back().get(), 0, n);
    return memory.back().get();
  }
};

static void FillXloper(XLOPER& x, const Value& v, const std::function<char*(size_t)>& alloc) {
  // Zeroing first leaves 0 in every field the value's type does not use, including a null lpmref
  // for an empty Ref.
  std::memset(&x, 0, sizeof x);
  switch (v.type()) {
    case ValueType::Nil:
      x.xltype = xltypeNil;
      break;
    case ValueType::Missing:
      x.xltype = xltypeMissing;
      break;
    case ValueType::Num:
      x.xltype = xltypeNum;
      x.val.num = v.num();
      break;
    case ValueType::Str: {
      // The length byte holds at most 255, so longer texts are cut: a 300-character text gives 255
      // bytes. The + 2 leaves room for the length byte and a zero byte after the text.
      size_t len = std::min<size_t>(v.str().size(), 255);
      char* s = alloc(len + 2);
      s[0] = static_cast<char>(len);
      std::memcpy(s + 1, v.str().data(), len);
      x.xltype = xltypeStr;
      x.val.str = s;
      break;
    }
    case ValueType::Bool:
      x.xltype = xltypeBool;
      x.val.xbool = v.boolean() ? 1 : 0;
      break;
    case ValueType::Err:
      x.xltype = xltypeErr;
      x.val.err = static_cast<WORD>(v.error());
      break;
    case ValueType::Int:
      x.xltype = xltypeInt;
      x.val.w = static_cast<short>(v.integer());
      break;
    case ValueType::SRef: {
      x.xltype = xltypeSRef;
      x.val.sref.count = 1;
      // An SRef without areas writes a default Area. Rows are narrowed to WORD and columns to
      // BYTE.
      const Area& a = v.areas().empty() ? Area() : v.areas()[0];
      x.val.sref.ref = XLREF{WORD(a.rowFirst), WORD(a.rowLast), BYTE(a.colFirst), BYTE(a.colLast)};
      break;
    }
    case ValueType::Ref: {
      x.xltype = xltypeRef;
      x.val.mref.idSheet = v.sheetId();
      if (!v.areas().empty()) {
        size_t n = v.areas().size();
        // XLMREF already contains one XLREF, so n areas need n - 1 more; three areas take
        // sizeof(XLMREF) + 2 * sizeof(XLREF).
        auto* m = reinterpret_cast<XLMREF*>(alloc(sizeof(XLMREF) + (n - 1) * sizeof(XLREF)));
        m->count = static_cast<WORD>(n);
        for (size_t i = 0; i < n; ++i) {
          const Area& a = v.areas()[i];
          m->reftbl[i] = XLREF{WORD(a.rowFirst), WORD(a.rowLast), BYTE(a.colFirst), BYTE(a.colLast)};
        }
        x.val.mref.lpmref = m;
      }
      break;
    }
    case ValueType::Multi: {
      size_t n = v.elements().size();
      auto* p = reinterpret_cast<XLOPER*>(alloc(sizeof(XLOPER) * n));
      // Elements are filled recursively with the same allocator, so their strings live in the same
      // block as the array.
      for (size_t i = 0; i < n; ++i) FillXloper(p[i], v.elements()[i], alloc);
      x.xltype = xltypeMulti;
      x.val.array.lparray = p;
      x.val.array.rows = static_cast<WORD>(v.rows());
      x.val.array.columns = static_cast<WORD>(v.cols());
      break;
    }
  }
}

// The caller's alloc decides who owns the buffers and how long they live.
void BuildXloper(XLOPER& x, const Value& v, const std::function<char*(size_t)>& alloc) { FillXloper(x, v, alloc); }

XloperHolder::~XloperHolder() { Clear(); }

// Each call makes a new Block. The returned pointer stays valid until Clear or the holder's
// destruction.
XLOPER* XloperHolder::Build(const Value& v) {
  auto* b = new Block;
  blocks_.push_back(b);
  FillXloper(b->oper, v, [b](size_t n) { return b->Alloc(n); });
  return &b->oper;
}

// Clearing frees every block at once, so all XLOPERs that Build returned become invalid.
void XloperHolder::Clear() {
  for (Block* b : blocks_) delete b;
  blocks_.clear();
}

}  // namespace simexcel
