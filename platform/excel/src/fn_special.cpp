// The special C API functions of the core: xlFree, xlCoerce, xlSet, xlSheetId and
// xlSheetNm.
#include <cmath>

#include "formula.h"
#include "handler_util.h"
#include "text_util.h"

namespace simexcel {

namespace {

// Hands each argument back to the host's FreeAnswer and reports success whatever the arguments
// hold.
int FreeHandler(CallContext& ctx) {
  for (int i = 0; i < ctx.Count(); ++i) ctx.host.FreeAnswer(ctx.raw[i]);
  return xlretSuccess;
}

// True when any bit of bit is set in mask, so a bit of 0 never matches.
bool HasBit(int mask, int bit) { return (mask & bit) != 0; }

// Coerces a plain (non-reference) value; false when the mask allows no form of it.
bool CoerceScalar(const Value& v, int mask, Value& out) {
  // Types not listed map to 0, which no mask matches, so such a value goes on to the conversions
  // below.
  auto typeBit = [](const Value& x) -> int {
    switch (x.type()) {
      case ValueType::Num:
        return xltypeNum;
      case ValueType::Str:
        return xltypeStr;
      case ValueType::Bool:
        return xltypeBool;
      case ValueType::Err:
        return xltypeErr;
      case ValueType::Nil:
        return xltypeNil;
      case ValueType::Missing:
        return xltypeMissing;
      case ValueType::Int:
        return xltypeInt;
      case ValueType::Multi:
        return xltypeMulti;
      default:
        return 0;
    }
  };
  // A value already of a wanted type is returned as it is before any conversion, so with
  // xltypeNum|xltypeStr the text "12" stays text.
  if (HasBit(mask, typeBit(v))) {
    out = v;
    return true;
  }
  if (v.IsArray()) {
    // Only a one-element array is coerced, through that element; empty or larger arrays fail.
    if (v.elements().size() != 1) return false;
    return CoerceScalar(v.elements()[0], mask, out);
  }
  // Errors and missing values have no converted form, so they succeed only through the exact type
  // match above.
  if (v.IsError() || v.IsMissing()) return false;
  // A plain value becomes a one-element array when arrays are wanted and nothing else fits.
  double number = 0;
  bool numeric = false;
  switch (v.type()) {
    case ValueType::Num:
      number = v.num();
      numeric = true;
      break;
    case ValueType::Int:
      number = v.integer();
      numeric = true;
      break;
    case ValueType::Bool:
      number = v.boolean() ? 1 : 0;
      numeric = true;
      break;
    case ValueType::Nil:
      number = 0;
      numeric = true;
      break;
    case ValueType::Str:
      numeric = ParseNumber(v.str(), number);
      break;
    default:
      break;
  }
  // When several types are allowed, a number is preferred over an integer, text, bool or array.
  if (HasBit(mask, xltypeNum) && numeric) {
    out = Value::Number(number);
    return true;
  }
  // Values below 32768 in size are rounded half away from zero by lround, so 2.5 gives 3 and -2.5
  // gives -3.
  if (HasBit(mask, xltypeInt) && numeric && std::fabs(number) < 32768) {
    out = Value::Int(int(std::lround(number)));
    return true;
  }
  if (HasBit(mask, xltypeStr)) {
    switch (v.type()) {
      case ValueType::Num:
        out = Value::Text(GeneralText(v.num()));
        return true;
      case ValueType::Int:
        out = Value::Text(std::to_string(v.integer()));
        return true;
      case ValueType::Bool:
        out = Value::Text(v.boolean() ? "TRUE" : "FALSE");
        return true;
      case ValueType::Nil:
        out = Value::Text("");
        return true;
      default:
        break;
    }
  }
  if (HasBit(mask, xltypeBool)) {
    if (v.IsText() && (EqualsNoCase(v.str(), "TRUE") || EqualsNoCase(v.str(), "FALSE"))) {
      out = Value::Bool(EqualsNoCase(v.str(), "TRUE"));
      return true;
    }
    // A numeric text such as "1" is not turned into a bool, only true numbers, bools and empty
    // values, which are TRUE when not 0.
    if (v.type() != ValueType::Str && numeric) {
      out = Value::Bool(number != 0);
      return true;
    }
  }
  // Wrapping the value in a 1x1 array is tried last.
  if (HasBit(mask, xltypeMulti)) {
    out = Value::Array(1, 1, {v});
    return true;
  }
  return false;
}

int CoerceHandler(CallContext& ctx) {
  const Value& src = ctx.Arg(0);
  // With no mask given, every plain type is allowed except integers and missing values.
  int mask = xltypeNum | xltypeStr | xltypeBool | xltypeErr | xltypeNil | xltypeMulti;
  if (ctx.Has(1)) {
    double m;
    if (!ArgNumber(ctx.host, ctx.Arg(1), m) || m < 0 || m > 0xFFFF) return xlretInvXloper;
    // Only the low 12 bits are kept, so a mask of 0x1001 acts as 0x0001.
    mask = int(m) & 0x0FFF;
  }
  if (src.IsRef()) {
    // Asked for as a reference, the answer keeps all areas but is tied to the sheet RefSheet
    // finds.
    if (HasBit(mask, xltypeRef)) {
      Sheet* sheet = RefSheet(ctx.host, src);
      if (!sheet) return xlretInvXloper;
      return ctx.Answer(Value::Reference(sheet->id(), src.areas()));
    }
    if (src.type() == ValueType::SRef && HasBit(mask, xltypeSRef)) return ctx.Answer(src);
    Sheet* sheet = RefSheet(ctx.host, src);
    if (!sheet || src.areas().size() != 1) return xlretInvXloper;
    const Area& a = src.areas()[0];
    if (a.rowLast > ctx.host.LastRow()) return xlretInvXloper;
    if (a.rowFirst == a.rowLast && a.colFirst == a.colLast) {
      Value cell = sheet->ValueAt(a.rowFirst, a.colFirst);
      // An error cell asked for as an array is a 1x1 array holding the error, as a
      // range of several cells holds its errors.
      if (cell.IsError() && HasBit(mask, xltypeMulti) && !HasBit(mask, xltypeErr))
        return ctx.Answer(Value::Array(1, 1, {cell}));
      Value out;
      if (!CoerceScalar(cell, mask, out)) return xlretInvXloper;
      return ctx.Answer(out);
    }
    // Any other reference must be one area. A single cell gives its coerced value, and a range is
    // answered only as an array of at most 65535*256 cells, read through Dereference.
    if (!HasBit(mask, xltypeMulti) || a.CellCount() > 65535L * 256) return xlretInvXloper;
    return ctx.Answer(Dereference(ctx.host.model(), Value::Reference(sheet->id(), {a})));
  }
  Value out;
  if (!CoerceScalar(src, mask, out)) return xlretInvXloper;
  return ctx.Answer(out);
}

int SetHandler(CallContext& ctx) {
  const Value& ref = ctx.Arg(0);
  if (!ref.IsRef()) return xlretInvXloper;
  Sheet* sheet = RefSheet(ctx.host, ref);
  if (!sheet || ref.areas().size() != 1) return xlretInvXloper;
  const Area& a = ref.areas()[0];
  if (a.rowLast > ctx.host.LastRow()) return xlretInvXloper;
  const Value& v = ctx.Arg(1);
  // A reference as the value is refused even when it is absent, since the absent case is only
  // tested next.
  if (v.IsRef()) return xlretInvXloper;
  if (!ctx.Has(1)) {
    // No value: the cells' contents are cleared, their formats stay.
    std::vector<std::pair<int32_t, int32_t>> keys;
    const Sheet::CellMap& cells = sheet->cells();
    // The keys are gathered first, so the walk over cells() ends before any cell is changed.
    for (auto it = Sheet::FirstInArea(cells, a); it != cells.end(); it = Sheet::SeekInArea(cells, std::next(it), a))
      keys.push_back(it->first);
    for (auto& key : keys) sheet->SetValue(key.first, key.second, Value());
  } else if (v.IsArray()) {
    if (a.CellCount() > 1'000'000) return xlretInvXloper;
    for (int32_t r = 0; r < a.Rows(); ++r)
      for (int32_t c = 0; c < a.Cols(); ++c) {
        // Each cell takes the element at the same offset, and cells past the array's rows or
        // columns get #N/A. A 1x2 array set into A1:C2 fills A1:B1 and puts #N/A in the other four
        // cells.
        Value e = (r < v.rows() && c < v.cols()) ? v.at(r, c) : Value::Error(xlerrNA);
        if (e.type() == ValueType::Int) e = Value::Number(e.integer());
        sheet->SetValue(a.rowFirst + r, a.colFirst + c, e);
      }
  } else {
    if (a.CellCount() > 1'000'000) return xlretInvXloper;
    // A single value fills every cell of the area, and integers are stored as numbers here as for
    // arrays.
    Value e = v.type() == ValueType::Int ? Value::Number(v.integer()) : v;
    for (int32_t r = a.rowFirst; r <= a.rowLast; ++r)
      for (int32_t c = a.colFirst; c <= a.colLast; ++c) sheet->SetValue(r, c, e);
  }
  if (sheet->workbook()) sheet->workbook()->dirty = true;
  return xlretSuccess;
}

int SheetIdHandler(CallContext& ctx) {
  Sheet* sheet = nullptr;
  // Without an argument the active sheet is meant; otherwise the text is looked up as a sheet
  // name.
  if (!ctx.Has(0)) {
    sheet = ctx.host.model().ActiveSheet();
  } else {
    if (!ctx.Arg(0).IsText()) return xlretInvXloper;
    sheet = ctx.host.model().FindSheetByName(ctx.Arg(0).str());
  }
  if (!sheet) return xlretInvXloper;
  // The sheet is answered as a reference with no areas, carrying only the sheet's id.
  return ctx.Answer(Value::Reference(sheet->id(), {}));
}

int SheetNmHandler(CallContext& ctx) {
  const Value& ref = ctx.Arg(0);
  if (!ref.IsRef()) return xlretInvXloper;
  Sheet* sheet = RefSheet(ctx.host, ref);
  if (!sheet) return xlretInvXloper;
  // Answers the full name of the sheet that the reference lies on.
  return ctx.AnswerText(sheet->FullName());
}

HandlerRegistration registrations[] = {
    {xlFree, "xlFree", FreeHandler, 0, 30},
    {xlCoerce, "xlCoerce", CoerceHandler, 1, 2},
    {xlSet, "xlSet", SetHandler, 1, 2},
    {xlSheetId, "xlSheetId", SheetIdHandler, 0, 1},
    {xlSheetNm, "xlSheetNm", SheetNmHandler, 1, 1},
};

}  // namespace

}  // namespace simexcel
