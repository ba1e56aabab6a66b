/*
 * Turns the arguments of macro functions into numbers, integers, logicals and texts, and resolves
 * reference arguments to a sheet and its areas. Each scalar reader first passes its argument
 * through Scalar, which collapses a reference to one value, then switches on the value's type and
 * answers false for types it cannot read. The cell helpers check the active selection, the row
 * limit or a cell budget before any cell is touched.
 */
#include "handler_util.h"

#include <cmath>

#include "formula.h"
#include "numfmt.h"
#include "text_util.h"

namespace simexcel {

namespace {
// Formatting commands touch each cell; a selection of whole rows or columns would
// make millions of cells, which the host refuses instead.
constexpr int64_t kMaxCellsAtOnce = 1'000'000;

// A non-reference comes back unchanged. A reference is dereferenced: an array result gives its
// first element, an empty array gives an empty Value, and a single value is returned as it is.
Value Scalar(Host& host, const Value& v) {
  if (!v.IsRef()) return v;
  Value d = Dereference(host.model(), v);
  if (d.IsArray()) return d.elements().empty() ? Value() : d.elements()[0];
  return d;
}
}  // namespace

// A Num must be finite: NaN or an infinity answers false, although out has already been written. A
// Str is accepted only when ParseNumber accepts it.
bool ArgNumber(Host& host, const Value& raw, double& out) {
  // A reference is read through a copy of what it names; any other value as it is.
  const Value named = raw.IsRef() ? Scalar(host, raw) : Value();
  // The reference binds either to the local copy or to raw, and both outlive the switch.
  const Value& v = raw.IsRef() ? named : raw;
  switch (v.type()) {
    case ValueType::Num:
      out = v.num();
      return std::isfinite(out);
    case ValueType::Int:
      out = v.integer();
      return true;
    case ValueType::Bool:
      out = v.boolean() ? 1 : 0;
      return true;
    case ValueType::Str:
      return ParseNumber(v.str(), out);
    default:
      return false;
  }
}

// The range is checked before the conversion, so int(d) never overflows. The cast truncates toward
// zero: 2.9 gives 2 and -2.9 gives -2.
bool ArgInt(Host& host, const Value& v, int& out) {
  double d;
  if (!ArgNumber(host, v, d) || d < -2147483648.0 || d > 2147483647.0) return false;
  out = int(d);
  return true;
}

bool ArgBool(Host& host, const Value& raw, bool& out) {
  Value v = Scalar(host, raw);
  switch (v.type()) {
    case ValueType::Bool:
      out = v.boolean();
      return true;
    case ValueType::Num:
      out = v.num() != 0;
      return true;
    case ValueType::Int:
      out = v.integer() != 0;
      return true;
    case ValueType::Str:
      // Only the texts TRUE and FALSE are accepted, in any letter case, so "true" gives true while
      // "1" or "yes" answers false.
      if (EqualsNoCase(v.str(), "TRUE") || EqualsNoCase(v.str(), "FALSE")) {
        out = EqualsNoCase(v.str(), "TRUE");
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool ArgText(Host& host, const Value& raw, std::string& out) {
  Value v = Scalar(host, raw);
  switch (v.type()) {
    case ValueType::Str:
      out = v.str();
      return true;
    case ValueType::Num:
      out = GeneralText(v.num());
      return true;
    case ValueType::Int:
      out = std::to_string(v.integer());
      return true;
    case ValueType::Bool:
      out = v.boolean() ? "TRUE" : "FALSE";
      return true;
    default:
      return false;
  }
}

// out is cleared first. With an array, one unreadable element fails the whole list, leaving the
// texts read so far in out, and an empty array answers false. A single value gives a one-element
// list.
bool ArgTexts(Host& host, const Value& v, std::vector<std::string>& out) {
  out.clear();
  if (v.IsArray()) {
    for (const Value& e : v.elements()) {
      std::string s;
      if (!ArgText(host, e, s)) return false;
      out.push_back(s);
    }
    return !out.empty();
  }
  std::string s;
  if (!ArgText(host, v, s)) return false;
  out.push_back(s);
  return true;
}

Sheet* RefSheet(Host& host, const Value& ref) {
  if (ref.type() == ValueType::SRef) return host.model().ActiveSheet();
  if (ref.type() == ValueType::Ref) return host.model().FindSheet(ref.sheetId());
  return nullptr;
}

// Fails when any area ends below the host's last row.
bool ArgRefSheet(Host& host, const Value& v, Sheet*& sheet) {
  sheet = RefSheet(host, v);
  if (!sheet || v.areas().empty()) return false;
  for (const Area& a : v.areas())
    if (a.rowLast > host.LastRow()) return false;
  return true;
}

bool ArgRef(Host& host, const Value& v, Sheet*& sheet, std::vector<Area>& areas) {
  if (!ArgRefSheet(host, v, sheet)) return false;
  areas = v.areas();
  return true;
}

bool SelectedCells(Host& host, Sheet*& sheet, std::vector<Area>& areas) {
  sheet = host.model().ActiveSheet();
  // A chart sheet, or a selection that is an object rather than cells, counts as no cell
  // selection.
  if (!sheet || sheet->type() == kChartSheet || !sheet->selection.object.empty()) return false;
  areas = sheet->selection.areas;
  return !areas.empty();
}

// The total is summed as int64 over all areas before any call, so an oversized request touches
// nothing. Exactly 1,000,000 cells pass; one more fails.
bool ForEachCell(Sheet& sheet, const std::vector<Area>& areas, const std::function<void(Cell&)>& fn) {
  int64_t total = 0;
  for (const Area& a : areas) total += a.CellCount();
  if (total > kMaxCellsAtOnce) return false;
  for (const Area& a : areas) sheet.ForEachCellIn(a, fn);
  return true;
}

std::string GeneralText(double v) { return FormatValue(Value::Number(v), "General"); }

}  // namespace simexcel
