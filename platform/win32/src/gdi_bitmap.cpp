// Bitmaps (created, compatible, decoded from device-independent bits and from BMP
// resources) and palettes.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "rcdata.h"
#include "ui_internal.h"
#include "win_module.h"
#include "win_system.h"

using namespace qvgdi;

namespace {

Object NewBitmap(int width, int height, int bitsPerPixel) {
  Object o;
  o.kind = Kind::Bitmap;
  o.width = width;
  o.height = height;
  o.bitsPerPixel = bitsPerPixel;
  o.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return o;
}

uint32_t FromQuad(const unsigned char* quad) {
  // RGBQUAD: blue, green, red, reserved.
  return (static_cast<uint32_t>(quad[2]) << 16) | (static_cast<uint32_t>(quad[1]) << 8) | quad[0];
}

// Decodes device-independent bits into `out` (sized already). `colors` holds `colorCount`
// RGBQUADs; `bits` holds `bitsSize` bytes. False when the bits are short or the format is
// one the system never uses.
bool DecodeDib(const BITMAPINFOHEADER& bi, const unsigned char* colors, size_t colorCount, const unsigned char* bits,
               size_t bitsSize, Object* out) {
  int bpp = bi.biBitCount;
  if (bi.biCompression != BI_RGB) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  int width = out->width, height = out->height;
  size_t rowBytes = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
  if (rowBytes * static_cast<size_t>(height) > bitsSize) return false;
  bool bottomUp = bi.biHeight > 0;
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = bits + rowBytes * static_cast<size_t>(row);
    int y = bottomUp ? height - 1 - row : row;
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      if (bpp >= 24) {
        pixel = FromQuad(src + static_cast<size_t>(x) * static_cast<size_t>(bpp / 8));
      } else {
        size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bpp);
        unsigned byte = src[bit / 8];
        unsigned index = (byte >> (8 - bpp - static_cast<int>(bit % 8))) & ((1u << bpp) - 1);
        pixel = index < colorCount ? FromQuad(colors + index * sizeof(RGBQUAD)) : 0;
      }
      out->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = pixel;
    }
  }
  return true;
}

size_t ColorEntries(const BITMAPINFOHEADER& bi) {
  if (bi.biClrUsed != 0) return bi.biClrUsed;
  return bi.biBitCount <= 8 ? size_t{1} << bi.biBitCount : 0;
}

}  // namespace

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || bitCount == 0 || bitCount > 32) return nullptr;
  if (width == 0 || height == 0) return Gdi().defaultBitmap;
  Object o = NewBitmap(width, height, static_cast<int>(bitCount));
  if (bits != nullptr && (bitCount == 1 || bitCount == 24 || bitCount == 32)) {
    // Device-dependent rows: word-aligned, top row first.
    const auto* b = static_cast<const unsigned char*>(bits);
    size_t rowBytes = ((static_cast<size_t>(width) * bitCount + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = b + rowBytes * static_cast<size_t>(y);
      for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        if (bitCount == 1)
          pixel = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
        else
          pixel = FromQuad(row + static_cast<size_t>(x) * (bitCount / 8));
        o.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = pixel;
      }
    }
  }
  return AddObject(std::move(o));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
  if (bm == nullptr) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || cx < 0 || cy < 0) return nullptr;
  if (cx == 0 || cy == 0) return Gdi().defaultBitmap;
  // A memory context makes bitmaps of its selected bitmap's format, as on Windows.
  int bpp = Gdi().display.bitsPerPixel;
  if (dc->kind == DcKind::Memory)
    if (Object* bm = FindObject(dc->state.bitmap, Kind::Bitmap)) bpp = bm->bitsPerPixel;
  return AddObject(NewBitmap(cx, cy, bpp));
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage) {
  if (header == nullptr || (hdc != nullptr && FindDc(hdc) == nullptr)) return nullptr;
  int width = header->biWidth, height = std::abs(header->biHeight);
  if (width <= 0 || height <= 0) return nullptr;
  Object o = NewBitmap(width, height, Gdi().display.bitsPerPixel);
  if ((init & CBM_INIT) && bits != nullptr && info != nullptr && usage == DIB_RGB_COLORS) {
    const BITMAPINFOHEADER& bi = info->bmiHeader;
    size_t rowBytes = ((static_cast<size_t>(width) * bi.biBitCount + 31) / 32) * 4;
    const auto* colors = reinterpret_cast<const unsigned char*>(info->bmiColors);
    if (!DecodeDib(bi, colors, ColorEntries(bi), static_cast<const unsigned char*>(bits),
                   rowBytes * static_cast<size_t>(height), &o))
      return nullptr;
  }
  return AddObject(std::move(o));
}

// OBM_COMBO: the combo box's arrow, 12 x 12, a black triangle pointing down on the
// button face (so a button of the bitmap's width + 4 is as wide as a scroll bar).
static HBITMAP SystemComboArrow() {
  constexpr int kSize = 12;
  Object o = NewBitmap(kSize, kSize, Gdi().display.bitsPerPixel);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  uint32_t facePixel = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  for (uint32_t& p : o.pixels) p = facePixel;
  for (int row = 0; row < 4; ++row)
    for (int x = 2 + row; x < kSize - 2 - row; ++x)
      o.pixels[static_cast<size_t>(4 + row) * kSize + static_cast<size_t>(x)] = 0;
  return AddObject(std::move(o));
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr) {
    // Of the system's own bitmaps only the combo box's arrow is used. Each call makes a
    // new bitmap that the caller deletes.
    if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == OBM_COMBO) return SystemComboArrow();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::string module = qvwin::ModuleResourceName(instance);
  qvui::ResName id = qvui::ResourceNameOf(name);
  const rcdata::Binary* bin = module.empty() ? nullptr
                                             : rcdata::FindBinary(module, rcdata::Number(rcdata::kTypeBitmap),
                                                                  id.name.empty() ? rcdata::Number(id.number)
                                                                                  : rcdata::Name(id.name));
  if (bin == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The resource is the .bmp file without its file header: the info header, the colour
  // table and the bits. Read field by field: the bytes need not be aligned.
  BITMAPINFOHEADER bi{};
  if (bin->size < sizeof bi) return nullptr;
  std::memcpy(&bi, bin->data, sizeof bi);
  if (bi.biSize < sizeof bi || bi.biSize > bin->size || bi.biWidth <= 0 || bi.biHeight == 0) return nullptr;
  size_t entries = ColorEntries(bi);
  size_t offset = bi.biSize + entries * sizeof(RGBQUAD);
  if (offset > bin->size) return nullptr;
  Object o = NewBitmap(bi.biWidth, std::abs(bi.biHeight), Gdi().display.bitsPerPixel);
  if (!DecodeDib(bi, bin->data + bi.biSize, entries, bin->data + offset, bin->size - offset, &o)) return nullptr;
  return AddObject(std::move(o));
}

// ---- palettes ------------------------------------------------------------------------------

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
  if (lp == nullptr || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
  Object o;
  o.kind = Kind::Palette;
  o.entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return AddObject(std::move(o));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || FindObject(palette, Kind::Palette) == nullptr) return nullptr;
  HGDIOBJ old = dc->state.palette;
  dc->state.palette = palette;
  return old;
}

UINT WINAPI RealizePalette(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return GDI_ERROR;
  const Object* pal = FindObject(dc->state.palette, Kind::Palette);
  UINT answer = Gdi().display.bitsPerPixel <= 8 ? Gdi().display.realizePalette : 0;
  Record(*dc, "RealizePalette",
         {static_cast<int32_t>(answer), pal != nullptr ? static_cast<int32_t>(pal->entries.size()) : 0});
  // Entries of the system palette changed: every top-level window hears which window
  // changed them. The answer is a fixed setting, so windows that realize their palettes
  // again in reply would go on for ever; one round of replies stands for the palette
  // settling, as it does on Windows once every palette is mapped.
  static bool broadcasting = false;
  HWND window = dc->hwnd;
  if (answer > 0 && window != nullptr && !broadcasting) {
    broadcasting = true;
    SendMessageA(HWND_BROADCAST, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0);
    broadcasting = false;
  }
  return answer;
}

UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY out) {
  const Object* pal = FindObject(palette, Kind::Palette);
  if (pal == nullptr) return 0;
  UINT size = static_cast<UINT>(pal->entries.size());
  if (out == nullptr) return size;
  if (start >= size) return 0;
  UINT n = std::min(count, size - start);
  std::copy_n(pal->entries.begin() + start, n, out);
  return n;
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* in) {
  Object* pal = FindObject(palette, Kind::Palette);
  if (pal == nullptr || in == nullptr) return 0;
  UINT size = static_cast<UINT>(pal->entries.size());
  if (start >= size) return 0;
  UINT n = std::min(count, size - start);
  std::copy_n(in, n, pal->entries.begin() + start);
  return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  const Object* pal = FindObject(palette, Kind::Palette);
  if (pal == nullptr || pal->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < pal->entries.size(); ++i) {
    const PALETTEENTRY& e = pal->entries[i];
    long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}
