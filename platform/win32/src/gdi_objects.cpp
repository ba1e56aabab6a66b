// Drawing objects: stock objects, pens, brushes, fonts, regions; selecting, deleting
// and describing them.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"

namespace qvgdi {
namespace {

GdiState* theGdi = nullptr;

HGDIOBJ NewHandle(GdiState& g) {
  // The counter moves before use, so handles step by 4 and the first one is 0x40000004. Handles
  // are never reused after deletion.
  g.nextObject += 4;
  return reinterpret_cast<HGDIOBJ>(g.nextObject);
}

HGDIOBJ AddStock(GdiState& g, Object o) {
  // Stock objects are marked so that DeleteObject leaves them alone and LiveGdiObjects does not
  // count them.
  o.stock = true;
  HGDIOBJ h = NewHandle(g);
  g.objects[h] = std::move(o);
  return h;
}

Object SolidBrush(COLORREF c) {
  Object o;
  o.kind = Kind::Brush;
  o.brush = LOGBRUSH{BS_SOLID, c, 0};
  return o;
}

Object MakePen(UINT style, int width, COLORREF c) {
  Object o;
  o.kind = Kind::Pen;
  o.pen = LOGPEN{style, POINT{width, 0}, c};
  return o;
}

Object MakeFont(const char* face, LONG height, LONG weight) {
  Object o;
  o.kind = Kind::Font;
  o.font.lfHeight = height;
  o.font.lfWeight = weight;
  // The font starts zeroed, so copying at most LF_FACESIZE - 1 characters keeps the face name
  // terminated.
  std::strncpy(o.font.lfFaceName, face, LF_FACESIZE - 1);
  return o;
}

void MakeStock(GdiState& g) {
  g.stock[WHITE_BRUSH] = AddStock(g, SolidBrush(RGB(255, 255, 255)));
  g.stock[LTGRAY_BRUSH] = AddStock(g, SolidBrush(RGB(192, 192, 192)));
  g.stock[GRAY_BRUSH] = AddStock(g, SolidBrush(RGB(128, 128, 128)));
  g.stock[DKGRAY_BRUSH] = AddStock(g, SolidBrush(RGB(64, 64, 64)));
  g.stock[BLACK_BRUSH] = AddStock(g, SolidBrush(RGB(0, 0, 0)));
  Object null;
  null.kind = Kind::Brush;
  null.brush = LOGBRUSH{BS_NULL, 0, 0};
  g.stock[NULL_BRUSH] = AddStock(g, null);
  g.stock[WHITE_PEN] = AddStock(g, MakePen(PS_SOLID, 0, RGB(255, 255, 255)));
  g.stock[BLACK_PEN] = AddStock(g, MakePen(PS_SOLID, 0, RGB(0, 0, 0)));
  g.stock[NULL_PEN] = AddStock(g, MakePen(PS_NULL, 0, 0));
  g.stock[OEM_FIXED_FONT] = AddStock(g, MakeFont("Terminal", 12, FW_NORMAL));
  g.stock[ANSI_FIXED_FONT] = AddStock(g, MakeFont("Courier", 13, FW_NORMAL));
  g.stock[ANSI_VAR_FONT] = AddStock(g, MakeFont("MS Sans Serif", 13, FW_NORMAL));
  g.stock[SYSTEM_FONT] = AddStock(g, MakeFont("System", 16, FW_BOLD));
  g.stock[DEVICE_DEFAULT_FONT] = AddStock(g, MakeFont("System", 16, FW_BOLD));
  g.stock[SYSTEM_FIXED_FONT] = AddStock(g, MakeFont("Fixedsys", 15, FW_NORMAL));
  g.stock[DEFAULT_GUI_FONT] = AddStock(g, MakeFont("MS Sans Serif", -11, FW_NORMAL));
  // The twenty static colours of a palette device.
  static const COLORREF kStatic[20] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
      RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
      RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
      RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
  Object pal;
  pal.kind = Kind::Palette;
  // The palette keeps the twenty colours in order, each with flags 0.
  for (COLORREF c : kStatic) pal.entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
  g.stock[DEFAULT_PALETTE] = AddStock(g, pal);
  Object bm;
  bm.kind = Kind::Bitmap;
  bm.width = bm.height = 1;
  bm.bitsPerPixel = 1;
  bm.pixels.assign(1, 0);
  // A single 1 x 1 monochrome pixel set to 0. Because it is stock, SelectObject lets many memory
  // contexts hold it at once.
  g.defaultBitmap = AddStock(g, bm);
  // Twenty-five solid brushes start at colour 0, one for each sysBrushes slot.
  for (int i = 0; i < 25; ++i) g.sysBrushes[i] = AddStock(g, SolidBrush(0));
}

// Whether an 8 x 8 pattern alternates in both directions (the halftone checkerboard).
bool IsCheckerboard(const Object& bm) {
  // Only the top-left 8 x 8 cells are examined, so larger bitmaps can also pass. Any pixel equal
  // to its right or lower neighbour fails the test.
  if (bm.width < 8 || bm.height < 8) return false;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t p = bm.pixels[static_cast<size_t>(y * bm.width + x)];
      if (x < 7 && p == bm.pixels[static_cast<size_t>(y * bm.width + x + 1)]) return false;
      if (y < 7 && p == bm.pixels[static_cast<size_t>((y + 1) * bm.width + x)]) return false;
    }
  }
  return true;
}

void Swap(HGDIOBJ& slot, HGDIOBJ value) {
  // The old object's count drops before the new one's rises. Reselecting the same handle therefore
  // leaves its count unchanged.
  if (Object* old = FindObject(slot)) --old->selections;
  slot = value;
  if (Object* now = FindObject(value)) ++now->selections;
}

}  // namespace

GdiState& Gdi() {
  if (theGdi == nullptr) {
    // Never destroyed: objects of static owners may still be deleted at exit.
    theGdi = new GdiState();
    // The pointer is set before the stock objects are built, so any Gdi() call made during
    // MakeStock or ResetSysColors reuses this state instead of allocating another. MakeStock runs
    // first, so the stock and system-colour brush handles already exist when ResetSysColors runs.
    MakeStock(*theGdi);
    ResetSysColors();
  }
  return *theGdi;
}

Object* FindObject(HGDIOBJ h) {
  if (h == nullptr) return nullptr;
  auto& objects = Gdi().objects;
  auto it = objects.find(h);
  return it == objects.end() ? nullptr : &it->second;
}

Object* FindObject(HGDIOBJ h, Kind kind) {
  Object* o = FindObject(h);
  // Yields null both for unknown handles and for objects of another kind.
  return o != nullptr && o->kind == kind ? o : nullptr;
}

HGDIOBJ AddObject(Object object) {
  GdiState& g = Gdi();
  HGDIOBJ h = NewHandle(g);
  // A created object is never stock, even when it was copied from a stock one.
  object.stock = false;
  g.objects[h] = std::move(object);
  return h;
}

HGDIOBJ ResolveBrush(HGDIOBJ brush) {
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // Values 1 to 25 are read as a COLOR_ index plus one. For example, COLOR_WINDOW + 1 = 6 gives
  // GetSysColorBrush(5). Every other value, null included, passes through unchanged.
  if (v >= 1 && v <= 25) return GetSysColorBrush(static_cast<int>(v - 1));
  return brush;
}

void SelectSlot(HGDIOBJ& slot, HGDIOBJ value) { Swap(slot, value); }

}  // namespace qvgdi

using namespace qvgdi;

HGDIOBJ WINAPI GetStockObject(int i) {
  // Indices outside 0 to 17 give null.
  if (i < 0 || i >= 18) return nullptr;
  return Gdi().stock[i];
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  // Styles outside PS_SOLID to PS_INSIDEFRAME fail, and a negative width becomes 0.
  return AddObject(MakePen(static_cast<UINT>(style), std::max(width, 0), color));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
  if (lp == nullptr) return nullptr;
  // Only the x member of the width is used.
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return AddObject(SolidBrush(color)); }

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  // Hatch styles outside HS_HORIZONTAL to HS_DIAGCROSS fail.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  Object o;
  o.kind = Kind::Brush;
  o.brush = LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
  return AddObject(o);
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  Object* bm = FindObject(bitmap, Kind::Bitmap);
  if (bm == nullptr) return nullptr;
  Object o;
  o.kind = Kind::Brush;
  // The brush keeps the bitmap's handle in lbHatch, along with its size and depth.
  o.brush = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)};
  o.width = bm->width;
  o.height = bm->height;
  o.bitsPerPixel = bm->bitsPerPixel;
  o.pixels = bm->pixels;  // the brush keeps its own copy, as Windows does
  // A checkerboard pattern marks the brush as halftone, and NoteBrush copies that flag into
  // drawing records.
  o.halftone = IsCheckerboard(*bm);
  return AddObject(o);
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
  if (lb == nullptr) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
      // A null style yields the shared stock brush, so deleting it later returns TRUE and keeps
      // it.
      return GetStockObject(NULL_BRUSH);
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
      // Any other style fails.
      return nullptr;
  }
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lf) {
  if (lf == nullptr) return nullptr;
  Object o;
  o.kind = Kind::Font;
  o.font = *lf;
  // Forces a terminator in case the caller's face name fills the whole array.
  o.font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return AddObject(o);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Any non-zero italic, underline or strike-out value becomes 1.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // A null face leaves the name empty.
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  Object o;
  o.kind = Kind::Region;
  // The corners are sorted, so (10, 10, 0, 0) is stored as {0, 0, 10, 10}.
  o.box = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return AddObject(o);
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* r) {
  return r != nullptr ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

int WINAPI GetRgnBox(HRGN rgn, LPRECT r) {
  Object* o = FindObject(rgn, Kind::Region);
  if (o == nullptr || r == nullptr) return RGN_ERROR;
  *r = o->box;
  // A box with no width or no height reports NULLREGION.
  return IsRectEmpty(&o->box) ? NULLREGION : SIMPLEREGION;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  Dc* dc = FindDc(hdc);
  Object* o = FindObject(h);
  // Returns null for an unknown context or object, and then nothing changes.
  if (dc == nullptr || o == nullptr) return nullptr;
  DcState& s = dc->state;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      old = s.pen;
      Swap(s.pen, h);
      return old;
    case Kind::Brush:
      old = s.brush;
      Swap(s.brush, h);
      return old;
    case Kind::Font:
      old = s.font;
      Swap(s.font, h);
      return old;
    case Kind::Bitmap: {
      // Only memory contexts accept bitmaps.
      if (dc->kind != DcKind::Memory) return nullptr;
      // A non-stock bitmap already held by another context is refused.
      if (o->selectedInto != nullptr && o->selectedInto != hdc && !o->stock) return nullptr;
      old = s.bitmap;
      // The bitmap being replaced becomes free to select elsewhere, or to delete.
      if (Object* prev = FindObject(old)) prev->selectedInto = nullptr;
      Swap(s.bitmap, h);
      // When the same bitmap is reselected, it is first cleared as the previous bitmap and then
      // set again here, so it stays held.
      o->selectedInto = hdc;
      return old;
    }
    case Kind::Region: {
      // The region's box is copied into the clip. The region itself is not held, so it can be
      // deleted right away. The result is the region type, returned as a handle value.
      s.clipped = true;
      s.clip = o->box;
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SIMPLEREGION));
    }
    case Kind::Palette:
      // Palettes are never selected here; null is returned.
      return nullptr;
  }
  return nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN:
      // Returns the handle in the slot, which is null when nothing has been selected.
      return dc->state.pen;
    case OBJ_BRUSH:
      return dc->state.brush;
    case OBJ_FONT:
      return dc->state.font;
    case OBJ_BITMAP:
      return dc->state.bitmap;
    case OBJ_PAL:
      return dc->state.palette;
    default:
      return nullptr;
  }
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
  Object* o = FindObject(h);
  if (o == nullptr) return FALSE;
  // Stock objects report success but are never removed.
  if (o->stock) return TRUE;
  // An object still selected into a device context stays (the context would draw with it).
  if (o->selections > 0 || o->selectedInto != nullptr) return FALSE;
  Gdi().objects.erase(h);
  return TRUE;
}

int WINAPI GetObjectA(HGDIOBJ h, int size, LPVOID out) {
  Object* o = FindObject(h);
  if (o == nullptr) return 0;
  // With a null buffer, the full size is returned. Otherwise at most size bytes are copied, and a
  // size of zero or less copies nothing.
  auto copy = [&](const void* data, int need) {
    if (out == nullptr) return need;
    int n = std::min(need, size);
    if (n <= 0) return 0;
    std::memcpy(out, data, static_cast<size_t>(n));
    return n;
  };
  switch (o->kind) {
    case Kind::Pen:
      return copy(&o->pen, sizeof(LOGPEN));
    case Kind::Brush:
      return copy(&o->brush, sizeof(LOGBRUSH));
    case Kind::Font:
      return copy(&o->font, sizeof(LOGFONTA));
    case Kind::Bitmap: {
      BITMAP bm{};
      bm.bmWidth = o->width;
      bm.bmHeight = o->height;
      // Rows are rounded up to whole 16-bit words. For example, 10 pixels at 1 bit take 2 bytes,
      // and 17 pixels take 4 bytes.
      bm.bmWidthBytes = ((o->width * o->bitsPerPixel + 15) / 16) * 2;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(o->bitsPerPixel);
      return copy(&bm, sizeof(BITMAP));
    }
    case Kind::Palette: {
      WORD count = static_cast<WORD>(o->entries.size());
      // A palette reports only its entry count, as one WORD.
      return copy(&count, sizeof(WORD));
    }
    case Kind::Region:
      // Regions cannot be described and give 0.
      return 0;
  }
  return 0;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  // Context handles are tried before drawing objects. Memory contexts report OBJ_MEMDC, and every
  // other kind reports OBJ_DC.
  if (Dc* dc = FindDc(static_cast<HDC>(h))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  Object* o = FindObject(h);
  if (o == nullptr) return 0;
  switch (o->kind) {
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Palette:
      return OBJ_PAL;
    case Kind::Region:
      return OBJ_REGION;
  }
  return 0;
}

BOOL WINAPI UnrealizeObject(HGDIOBJ h) {
  Object* o = FindObject(h);
  // Reports success for any existing brush or palette and changes nothing.
  return o != nullptr && (o->kind == Kind::Brush || o->kind == Kind::Palette);
}

namespace qvwin {

int LiveGdiObjects() {
  int n = 0;
  for (const auto& [h, o] : Gdi().objects)
    if (!o.stock) ++n;
  return n;
}

}  // namespace qvwin
