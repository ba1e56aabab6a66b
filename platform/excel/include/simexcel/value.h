// Values of the simulated Excel: what a cell, a name or an argument holds, independent
// of the XLOPER memory that carries it across the C API.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xlcall.h"

namespace simexcel {

// One rectangular area of cells, 0-based and inclusive, as in an XLREF.
struct Area {
  int32_t rowFirst = 0;
  int32_t rowLast = 0;
  int32_t colFirst = 0;
  int32_t colLast = 0;

  static Area Cell(int32_t row, int32_t col) { return Area{row, row, col, col}; }
  int32_t Rows() const { return rowLast - rowFirst + 1; }
  int32_t Cols() const { return colLast - colFirst + 1; }
  int64_t CellCount() const { return int64_t(Rows()) * Cols(); }
  bool Contains(int32_t row, int32_t col) const {
    return row >= rowFirst && row <= rowLast && col >= colFirst && col <= colLast;
  }
  bool Intersects(const Area& o) const {
    return rowFirst <= o.rowLast && o.rowFirst <= rowLast && colFirst <= o.colLast && o.colFirst <= colLast;
  }
  bool operator==(const Area&) const = default;
};

enum class ValueType : uint8_t { Nil, Missing, Num, Str, Bool, Err, Int, Ref, SRef, Multi };

// A value as Excel passes it: a number, text (Windows-1252 bytes, at most 255 in Excel's
// own values), bool, error code, integer, nil (empty), missing (omitted argument),
// reference (sheet id and areas; SRef: one area on the current sheet) or array
// (rows x cols values in row-major order, never arrays or references themselves).
class Value {
 public:
  Value() = default;  // nil
  static Value Number(double v);
  static Value Text(std::string_view s);
  static Value Bool(bool b);
  static Value Error(int code);
  static Value Int(int v);
  static Value Nil() { return Value(); }
  static Value Missing();
  static Value Reference(uint32_t sheetId, std::vector<Area> areas);
  static Value SheetRef(const Area& area);  // xltypeSRef
  static Value Array(int rows, int cols, std::vector<Value> elements);
  static Value Array(int rows, int cols);  // filled with nil

  ValueType type() const { return type_; }
  bool IsNil() const { return type_ == ValueType::Nil; }
  bool IsMissing() const { return type_ == ValueType::Missing; }
  bool IsNumber() const { return type_ == ValueType::Num; }
  bool IsText() const { return type_ == ValueType::Str; }
  bool IsBool() const { return type_ == ValueType::Bool; }
  bool IsError() const { return type_ == ValueType::Err; }
  bool IsError(int code) const { return type_ == ValueType::Err && int_ == code; }
  bool IsRef() const { return type_ == ValueType::Ref || type_ == ValueType::SRef; }
  bool IsArray() const { return type_ == ValueType::Multi; }
  // Nil or the empty text.
  bool IsEmpty() const { return type_ == ValueType::Nil || (type_ == ValueType::Str && str_.empty()); }

  double num() const { return num_; }
  const std::string& str() const { return str_; }
  bool boolean() const { return int_ != 0; }
  int error() const { return int_; }
  int integer() const { return int_; }
  uint32_t sheetId() const { return sheetId_; }  // 0 for SRef
  const std::vector<Area>& areas() const { return areas_; }
  std::vector<Area>& areas() { return areas_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const Value& at(int row, int col) const { return elements_[size_t(row) * size_t(cols_) + size_t(col)]; }
  Value& at(int row, int col) { return elements_[size_t(row) * size_t(cols_) + size_t(col)]; }
  const std::vector<Value>& elements() const { return elements_; }
  std::vector<Value>& elements() { return elements_; }

  // Exact equality: same type and same contents (texts compared byte by byte).
  bool operator==(const Value& o) const;

  // A short diagnostic text: 1.5, "abc", TRUE, #N/A, #EMPTY, #MISSING, {1,2;3,4},
  // REF(3:R1C1:R2C2), SREF(R1C1).
  std::string DebugText() const;

 private:
  // Decoding writes into a value in place: the host decodes every call's arguments into
  // the same values, whose text and area buffers are kept from call to call.
  friend bool DecodeXloper(const XLOPER* x, Value& out);
  // The value becomes one of that type with no contents; its buffers keep their memory.
  void Reset(ValueType type);

  ValueType type_ = ValueType::Nil;
  int int_ = 0;
  double num_ = 0;
  uint32_t sheetId_ = 0;
  int rows_ = 0;
  int cols_ = 0;
  std::string str_;
  std::vector<Area> areas_;
  std::vector<Value> elements_;
};

// Excel's error texts: "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A".
// An unknown code gives "#VALUE!". ErrorFromText answers -1 for a text that is none.
const char* ErrorText(int code);
int ErrorFromText(std::string_view text);

// Decoding an XLOPER that the add-in passes. The XLOPER is read, never changed. Flag
// bits are ignored. Answers false for a value Excel would refuse (an unknown type, a
// null pointer where memory is needed, an empty or nested array, an area whose first
// row or column lies after its last, flow and big-data values); `out` is then nil.
// A reference with a null area list decodes to a reference without areas.
bool DecodeXloper(const XLOPER* x, Value& out);

// Owns the memory of XLOPERs built from values, for handing values to the add-in
// (export arguments). Each Build returns a pointer that stays valid until the holder
// is cleared or destroyed.
class XloperHolder {
 public:
  XloperHolder() = default;
  XloperHolder(const XloperHolder&) = delete;
  XloperHolder& operator=(const XloperHolder&) = delete;
  ~XloperHolder();
  XLOPER* Build(const Value& v);
  void Clear();

 private:
  struct Block;
  std::vector<Block*> blocks_;
};

}  // namespace simexcel
