// Drawing calls: recorded with the device context's state (README.md gives each
// call's numbers); on a memory device context, fills, pixels and copies between memory
// contexts change the selected bitmap's pixels.
#include <algorithm>

#include "gdi_internal.h"
#include "ui_internal.h"

namespace qvgdi {

// Clamps the rectangle to the bitmap before writing. For example, on a 10 x 5 bitmap the rectangle
// {-3, 2, 20, 9} becomes {0, 2, 10, 5}. An empty or inverted rectangle, or a context with no
// target bitmap, writes nothing. Pixels are stored row by row at index y * width + x.
void FillPixels(const Dc& dc, RECT r, COLORREF color) {
  Object* bm = TargetBitmap(dc);
  if (bm == nullptr) return;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, bm->width);
  r.bottom = std::min<LONG>(r.bottom, bm->height);
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) bm->pixels[static_cast<size_t>(y * bm->width + x)] = ToPixel(color);
}

}  // namespace qvgdi

using namespace qvgdi;

namespace {

// Keeps the order left, top, right, bottom, the same layout Rectangle and Ellipse pass to Record.
std::vector<int32_t> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The solid colour of a brush, when it has one.
bool SolidColor(HGDIOBJ brush, COLORREF* color) {
  // Only a BS_SOLID brush yields a colour. Hatched, pattern and null brushes, and handles that are
  // not brushes, return false, so callers record the call without touching pixels.
  const Object* b = FindObject(brush, Kind::Brush);
  if (b == nullptr || b->brush.lbStyle != BS_SOLID) return false;
  *color = b->brush.lbColor;
  return true;
}

void NoteBrush(qvwin::DrawRecord& rec, HGDIOBJ brush) {
  // Copies the brush's style, colour and halftone flag into the record. For a handle that is not a
  // brush, the record's brush fields stay as Record left them.
  if (const Object* b = FindObject(brush, Kind::Brush)) {
    rec.brushStyle = b->brush.lbStyle;
    rec.brushColor = b->brush.lbColor;
    rec.brushHalftone = b->halftone;
  }
}

// Copies pixels between memory contexts (a plain copy; other raster operations are
// recorded only).
void CopyPixels(const Dc& dst, int x, int y, int cx, int cy, const Dc& src, int xs, int ys, int ws, int hs) {
  Object* to = TargetBitmap(dst);
  Object* from = TargetBitmap(src);
  if (to == nullptr || from == nullptr || cx <= 0 || cy <= 0 || ws <= 0 || hs <= 0) return;
  std::vector<uint32_t> source = from->pixels;  // source and destination may be the same bitmap
  for (int j = 0; j < cy; ++j) {
    for (int i = 0; i < cx; ++i) {
      // Each destination pixel samples its source pixel by integer scaling. For example, with cx =
      // 4 and ws = 2, i = 0..3 gives source offsets 0, 0, 1, 1, which doubles the image. With cx =
      // ws, this is a one-to-one copy.
      int sx = xs + i * ws / cx, sy = ys + j * hs / cy;
      int dx = x + i, dy = y + j;
      // Pixels that fall outside either bitmap are skipped one by one, so a partly overlapping
      // copy still moves the overlapping part.
      if (sx < 0 || sy < 0 || sx >= from->width || sy >= from->height) continue;
      if (dx < 0 || dy < 0 || dx >= to->width || dy >= to->height) continue;
      to->pixels[static_cast<size_t>(dy * to->width + dx)] = source[static_cast<size_t>(sy * from->width + sx)];
    }
  }
}

std::vector<int32_t> Points(const POINT* pts, int count) {
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(pts[i].x);
    out.push_back(pts[i].y);
  }
  return out;
}

}  // namespace

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  // The call is recorded before any pixels change, even when no pixels change at all.
  Record(*dc, "Rectangle", {left, top, right, bottom});
  COLORREF c;
  // Only the brush fill reaches the pixels, covering the whole rectangle. The outline is recorded
  // only.
  if (SolidColor(dc->state.brush, &c)) FillPixels(*dc, RECT{left, top, right, bottom}, c);
  return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  // Recorded only; the bitmap's pixels are never changed.
  Record(*dc, "Ellipse", {left, top, right, bottom});
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  // The line starts at the current position. That position is read before it is moved, so the
  // record holds both ends.
  POINT from = dc->state.position;
  Record(*dc, "LineTo", {from.x, from.y, x, y});
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int count) {
  Dc* dc = FindDc(hdc);
  // Fewer than two points, or a null array, fail without a record.
  if (dc == nullptr || pts == nullptr || count < 2) return FALSE;
  Record(*dc, "Polyline", Points(pts, count));
  return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int count) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || pts == nullptr || count < 2) return FALSE;
  Record(*dc, "Polygon", Points(pts, count));
  return TRUE;
}

int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Dc* dc = FindDc(hdc);
  // The brush is resolved first, so a COLOR_ index + 1 passed as the brush works. The check that
  // follows rejects anything that is still not a brush.
  HGDIOBJ b = ResolveBrush(brush);
  if (dc == nullptr || r == nullptr || FindObject(b, Kind::Brush) == nullptr) return 0;
  // Record returns the appended entry, and NoteBrush adds the brush to that same entry.
  NoteBrush(Record(*dc, "FillRect", Box(*r)), b);
  COLORREF c;
  if (SolidColor(b, &c)) FillPixels(*dc, *r, c);
  return 1;
}

int WINAPI FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Dc* dc = FindDc(hdc);
  HGDIOBJ b = ResolveBrush(brush);
  if (dc == nullptr || r == nullptr || FindObject(b, Kind::Brush) == nullptr) return 0;
  NoteBrush(Record(*dc, "FrameRect", Box(*r)), b);
  return 1;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* r) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || r == nullptr) return FALSE;
  Record(*dc, "InvertRect", Box(*r));
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* r) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || r == nullptr) return FALSE;
  Record(*dc, "DrawFocusRect", Box(*r));
  return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT r, UINT edge, UINT flags) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || r == nullptr) return FALSE;
  std::vector<int32_t> args = Box(*r);
  args.push_back(static_cast<int32_t>(edge));
  args.push_back(static_cast<int32_t>(flags));
  Record(*dc, "DrawEdge", args);
  // With BF_ADJUST, the caller's rectangle shrinks by the border width on each flagged side. For
  // example, EDGE_RAISED sets both an outer and an inner bit, so the width is 2, and BF_RECT moves
  // every side inward by 2.
  if (flags & BF_ADJUST) {
    // Each of the outer and the inner border is one pixel wide.
    int width = ((edge & BDR_OUTER) ? 1 : 0) + ((edge & BDR_INNER) ? 1 : 0);
    if (flags & BF_LEFT) r->left += width;
    if (flags & BF_TOP) r->top += width;
    if (flags & BF_RIGHT) r->right -= width;
    if (flags & BF_BOTTOM) r->bottom -= width;
  }
  return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  // The raster operation is stored on the record.
  Record(*dc, "PatBlt", {x, y, w, h}).rop = rop;
  COLORREF c;
  // PATCOPY paints only with a solid brush. BLACKNESS and WHITENESS paint whatever brush is
  // selected. Any other operation is recorded only. A negative w or h gives an inverted rectangle,
  // which paints nothing.
  if (rop == PATCOPY && SolidColor(dc->state.brush, &c)) FillPixels(*dc, RECT{x, y, x + w, y + h}, c);
  if (rop == BLACKNESS) FillPixels(*dc, RECT{x, y, x + w, y + h}, RGB(0, 0, 0));
  if (rop == WHITENESS) FillPixels(*dc, RECT{x, y, x + w, y + h}, RGB(255, 255, 255));
  return TRUE;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC src, int xs, int ys, DWORD rop) {
  Dc* dc = FindDc(hdc);
  Dc* from = FindDc(src);
  // A null source is accepted, as for pattern-only operations. A non-null handle that names no
  // context fails.
  if (dc == nullptr || (src != nullptr && from == nullptr)) return FALSE;
  Record(*dc, "BitBlt", {x, y, cx, cy, xs, ys}).rop = rop;
  // BitBlt passes its own size as the source size, so CopyPixels does a one-to-one copy. Pixels
  // change only for SRCCOPY with a source.
  if (from != nullptr && rop == SRCCOPY) CopyPixels(*dc, x, y, cx, cy, *from, xs, ys, cx, cy);
  return TRUE;
}

BOOL WINAPI StretchBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  Dc* dc = FindDc(hdc);
  Dc* from = FindDc(src);
  if (dc == nullptr || (src != nullptr && from == nullptr)) return FALSE;
  Record(*dc, "StretchBlt", {x, y, w, h, xs, ys, ws, hs}).rop = rop;
  if (from != nullptr && rop == SRCCOPY) CopyPixels(*dc, x, y, w, h, *from, xs, ys, ws, hs);
  return TRUE;
}

int WINAPI StretchDIBits(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                         const BITMAPINFO* info, UINT usage, DWORD rop) {
  Dc* dc = FindDc(hdc);
  // Usage must be DIB_RGB_COLORS or DIB_PAL_COLORS. The call is recorded only, with the header's
  // width, height and bit count, and the bits are never read.
  if (dc == nullptr || info == nullptr || bits == nullptr || usage > DIB_PAL_COLORS) return 0;
  const BITMAPINFOHEADER& bi = info->bmiHeader;
  Record(*dc, "StretchDIBits", {x, y, w, h, xs, ys, ws, hs, bi.biWidth, bi.biHeight, bi.biBitCount}).rop = rop;
  // Reports the source height as the number of scan lines; for example, hs = -32 gives 32.
  return std::abs(hs);
}

int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT lines,
                             const void* bits, const BITMAPINFO* info, UINT usage) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || info == nullptr || bits == nullptr || usage > DIB_PAL_COLORS) return 0;
  const BITMAPINFOHEADER& bi = info->bmiHeader;
  Record(*dc, "SetDIBitsToDevice",
         {x, y, static_cast<int32_t>(w), static_cast<int32_t>(h), xs, ys, static_cast<int32_t>(startScan),
          static_cast<int32_t>(lines), bi.biWidth, bi.biHeight, bi.biBitCount})
      .rop = SRCCOPY;
  // Reports every requested line as set.
  return static_cast<int>(lines);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  Record(*dc, "SetPixel", {x, y, static_cast<int32_t>(color)});
  // A point outside the bitmap, or a context without one, is recorded but changes no pixel. The
  // colour is still returned.
  FillPixels(*dc, RECT{x, y, x + 1, y + 1}, color);
  // The top byte is cleared, so 0x020000FF comes back as 0x000000FF.
  return color & 0xFFFFFF;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  Object* bm = TargetBitmap(*dc);
  // Gives CLR_INVALID for contexts with no target bitmap and for points outside it.
  if (bm == nullptr || x < 0 || y < 0 || x >= bm->width || y >= bm->height) return CLR_INVALID;
  return ToColor(bm->pixels[static_cast<size_t>(y * bm->width + x)]);
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
  Dc* dc = FindDc(hdc);
  int w = 0, h = 0;
  // An icon whose size is unknown fails without a record. Otherwise the icon's own width and
  // height are recorded.
  if (dc == nullptr || !qvui::IconSize(icon, &w, &h)) return FALSE;
  Record(*dc, "DrawIcon", {x, y, w, h});
  return TRUE;
}
