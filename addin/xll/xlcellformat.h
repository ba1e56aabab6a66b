// Cell-format records: fonts, borders and patterns as GET.CELL reads them and the format
// commands apply them. A field of -1 (a font name of "", a size or colour not above 0)
// is not set.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"

struct XlFont {
  CStr name;            // "" = not set
  double size = -1;     // not above 0 = not set
  int32_t bold = -1;    // 1 yes, 0 no, -1 not set
  int32_t italic = -1;  // the same
  int32_t colour = -1;  // colour index; not above 0 = not set

  // Mask bits of the set fields.
  enum : int32_t { kName = 1, kSize = 2, kStyle = 4, kColour = 8 };
  int32_t GetSetMask() const;
  bool operator==(const XlFont& other) const;
};

// Border sides as a mask.
enum : int32_t { kXlBorderLeft = 1, kXlBorderRight = 2, kXlBorderTop = 4, kXlBorderBottom = 8 };

struct XlBorder {
  int32_t style = -1;
  int32_t colour = -1;
  bool operator==(const XlBorder& other) const { return style == other.style && colour == other.colour; }
};

struct XlPattern {
  int32_t pattern = -1;
  int32_t foreground = -1;
  int32_t background = -1;
  // The colours count only when there is a pattern.
  bool operator==(const XlPattern& other) const;
};
