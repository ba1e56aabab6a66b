// Cell formats: the records and XlRef's format operations.
#include "xll/xlcellformat.h"

#include "foundation/dynarray.h"
#include "xll/xlcall_layer.h"
#include "xll/xlref.h"

// Bold and italic share the style bit, so knowing either one sets it. For example, a font with
// only size 12 gives mask 2.
int32_t XlFont::GetSetMask() const {
  int32_t mask = 0;
  if (!name.IsEmpty()) mask |= kName;
  if (size > 0) mask |= kSize;
  if (bold != -1 || italic != -1) mask |= kStyle;
  if (colour > 0) mask |= kColour;
  return mask;
}

// The fields are compared as stored, so an unset -1 differs from an explicit 0.
bool XlFont::operator==(const XlFont& other) const {
  return name == other.name && size == other.size && bold == other.bold && italic == other.italic &&
         colour == other.colour;
}

bool XlPattern::operator==(const XlPattern& other) const {
  if (pattern != other.pattern) return false;
  // Without a pattern the colours are ignored. Two records with pattern 0 but different colours
  // compare equal.
  return pattern == 0 || (foreground == other.foreground && background == other.background);
}

namespace {

// The GET.CELL answer must be a number, truncated to 32 bits. Any other answer type throws an
// XlException.
int32_t CellInt(const XlRef& ref, int32_t type) { return XlCallInt(xlfGetCell, XlOper::FromNumber(type), ref); }

}  // namespace

int32_t XlRef::GetAlignment() const { return CellInt(*this, 8); }

void XlRef::SetAlignment(int32_t value) const {
  // The command acts on the current selection, so the range is selected first.
  Select();
  XlCall(xlcAlignment, XlOper::FromNumber(value));
}

CStr XlRef::GetNumberFormat() const { return XlCallString(xlfGetCell, XlOper::FromNumber(7), *this); }

void XlRef::SetNumberFormat(const char* text) const {
  Select();
  XlCall(xlcFormatNumber, XlOper(text));
}

void XlRef::GetFont(XlFont& out) const {
  // Resetting first keeps fields from an earlier font out of the result. After a full read, bold
  // and italic are always 1 or 0, never -1.
  out = XlFont();
  out.name = XlCallString(xlfGetCell, XlOper::FromNumber(18), *this);
  out.size = XlCallNumber(xlfGetCell, XlOper::FromNumber(19), *this);
  out.bold = XlCallBool(xlfGetCell, XlOper::FromNumber(20), *this) ? 1 : 0;
  out.italic = XlCallBool(xlfGetCell, XlOper::FromNumber(21), *this) ? 1 : 0;
  out.colour = CellInt(*this, 24);
}

void XlRef::SetFont(const XlFont& font, int32_t mask, int32_t firstChar, int32_t charCount) const {
  // A zero mask means "every set field"; if none is set, nothing is selected or called.
  if (mask == 0) mask = font.GetSetMask();
  if (mask == 0) return;
  Select();
  XlOper args[14];
  if (mask & XlFont::kName) args[0].SetString(font.name);
  if (mask & XlFont::kStyle) {
    CStr style = font.bold == 1 ? "Bold" : "";
    if (font.italic == 1) style += " Italic";
    args[1].SetString(style);
  }
  if (mask & XlFont::kSize) args[2].SetNumber(font.size);
  if (mask & XlFont::kColour) args[9].SetNumber(font.colour);
  if (firstChar != 0 || charCount != 0) {
    args[12].SetNumber(firstChar);
    args[13].SetNumber(charCount);
  }
  XlOper* pointers[14];
  // Slots left Nil are passed as omitted arguments, so Excel keeps those properties unchanged.
  for (int32_t i = 0; i < 14; ++i) pointers[i] = args[i].GetType() == xltypeNil ? nullptr : &args[i];
  XlCallv(xlcFontProperties, nullptr, 14, pointers);
}

XlBorder XlRef::GetBorderSide(int32_t side) const {
  // The lowest set bit of the side picks n. For example, kXlBorderRight gives n 1 and so GET.CELL
  // types 10 and 35. An n outside 0 to 3 answers the unset border.
  const int32_t n = CFlags(static_cast<uint32_t>(side)).FirstSetBit();
  XlBorder border;
  if (n < 0 || n > 3) return border;
  border.style = CellInt(*this, 9 + n);
  border.colour = CellInt(*this, 34 + n);
  return border;
}

XlBorder XlRef::GetBorder(bool columns) const {
  XlBorder border = GetBorderSide(columns ? kXlBorderRight : kXlBorderBottom);
  // A style of 0 sends the lookup on to the neighbouring cell's facing side.
  if (border.style != 0) return border;
  // The side may be drawn as the neighbour's left or top side; a range at the sheet's
  // last row or column has no neighbour there.
  const XlRect area = GetArea(0);
  const int32_t last = columns ? kXlLastColumn : static_cast<int32_t>(theLastRow);
  if (area.GetLast(columns) >= last) return border;
  // This is the one-cell reference just past the area's last column or row, whose left or top side
  // is the shared edge.
  XlRef beyond(*this, columns ? 0 : area.GetRowCount(), columns ? area.GetColumnCount() : 0, 1, 1);
  return beyond.GetBorderSide(columns ? kXlBorderLeft : kXlBorderTop);
}

void XlRef::SetBorder(int32_t sideMask, const XlBorder& border) const {
  Select();
  XlOper args[11];
  for (int32_t n = 0; n < 4; ++n) {
    if (!(sideMask & (1 << n))) continue;
    // Side bit n fills slots 1+n and 7+n. For example, sideMask 10 (right and bottom) fills slots
    // 2, 4, 8 and 10. Sides not in the mask stay omitted.
    args[1 + n].SetNumber(border.style);
    args[7 + n].SetNumber(border.colour);
  }
  XlOper* pointers[11];
  for (int32_t i = 0; i < 11; ++i) pointers[i] = args[i].GetType() == xltypeNil ? nullptr : &args[i];
  XlCallv(xlcBorder, nullptr, 11, pointers);
}

void XlRef::GetPattern(XlPattern& out) const {
  out.pattern = CellInt(*this, 13);
  out.foreground = CellInt(*this, 64);
  out.background = CellInt(*this, 63);
}

void XlRef::SetPattern(const XlPattern& pattern) const {
  Select();
  XlOper args[3];
  const int32_t values[3] = {pattern.pattern, pattern.foreground, pattern.background};
  XlOper* pointers[3];
  for (int32_t i = 0; i < 3; ++i) {
    // A field of -1 is passed as omitted, so Excel leaves that part of the pattern as it is.
    if (values[i] != -1) args[i].SetNumber(values[i]);
    pointers[i] = values[i] != -1 ? &args[i] : nullptr;
  }
  XlCallv(xlcPatterns, nullptr, 3, pointers);
}
