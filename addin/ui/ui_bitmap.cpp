/*
 * Loads bitmap resources into one owned block and draws them, and wraps a device context with
 * helpers for text, bitmaps, fills and lines. CXDib::Load copies the header, colour table and bits
 * into a zeroed block sized from the header, writes the computed bits size into the copy's
 * biSizeImage and builds a palette when there are 1 to 256 colour entries. GetColorTableSize,
 * GetBits and Draw recompute offsets from that copied header, so they rely on Load having produced
 * it. Each CXDC helper selects its colours, pen, brush or bitmap, calls GDI, then selects the
 * previous ones back. CXPaintDC remembers the first font it displaced so its destructor can put it
 * back.
 */
#include "ui/ui_bitmap.h"

#include <cstring>
#include <vector>

#include "foundation/dynarray.h"

namespace {

// The colour-table entries a header declares: biClrUsed, else 1 << biBitCount up to 8
// bits. Deeper bitmaps without biClrUsed have none (1 << 16, 1 << 24 and 1 << 32 would
// all count as "more than 256", and 1 << 32 does not exist in 32 bits).
uint32_t ColourEntries(const BITMAPINFOHEADER& header) {
  // An explicit biClrUsed wins at any bit depth; otherwise a 4-bit bitmap gives 1 << 4 = 16
  // entries, which is 64 table bytes.
  if (header.biClrUsed != 0) return header.biClrUsed;
  return header.biBitCount <= 8 ? uint32_t{1} << header.biBitCount : 0;
}

// Bytes of the uncompressed bits: rows of width x bit count, padded to 4 bytes.
uint64_t BitsBytes(const BITMAPINFOHEADER& header) {
  // A non-positive width counts as zero, so the stride and the byte count become zero as well.
  const uint64_t width = header.biWidth > 0 ? static_cast<uint64_t>(header.biWidth) : 0;
  const int64_t signedHeight = header.biHeight;
  // A negative height marks a top-down bitmap; only its magnitude counts toward the byte count.
  const uint64_t height = static_cast<uint64_t>(signedHeight < 0 ? -signedHeight : signedHeight);
  // Each row is rounded up to whole 32-bit words, e.g. width 10 at 24 bits: (240 + 31) / 32 = 8
  // words, so 32 bytes a row.
  const uint64_t stride = (width * header.biBitCount + 31) / 32 * 4;
  return stride * height;
}

// The largest block a bitmap resource may ask for; the add-in's largest is far below.
constexpr uint64_t kMaxBitmapBytes = 64u << 20;

}  // namespace

CXDib::~CXDib() { Free(); }

void CXDib::Free() {
  FreeAndNull(m_block);
  m_palette.DeleteObject();
}

void CXDib::Load(LPCSTR name) {
  Free();
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceA(instance, name, RT_BITMAP);
  HGLOBAL loaded = found != nullptr ? ::LoadResource(instance, found) : nullptr;
  const auto* resource = static_cast<const unsigned char*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  const uint64_t resourceSize = found != nullptr ? ::SizeofResource(instance, found) : 0;
  // A missing resource, or one too short to hold a header, is reported as a memory exception, and
  // nothing stays loaded because Free ran first.
  if (resource == nullptr || resourceSize < sizeof(BITMAPINFOHEADER)) ThrowMemoryException();

  BITMAPINFOHEADER header;
  std::memcpy(&header, resource, sizeof header);
  // biSize is where the colour table starts, so it must cover a full header and lie within the
  // resource.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > resourceSize) ThrowMemoryException();
  const uint32_t entries = ColourEntries(header);
  // More than 256 declared entries add no table bytes, matching GetColorTableSize, so GetBits
  // finds the bits right after the header.
  const uint64_t tableBytes = entries <= 256 ? uint64_t{4} * entries : 0;
  // The bits are sized from the header's geometry, not from biSizeImage, which may be
  // 0 for uncompressed bitmaps; a compressed one keeps its stated size.
  const uint64_t bitsBytes = header.biCompression == BI_RGB ? BitsBytes(header) : header.biSizeImage;
  const uint64_t blockSize = header.biSize + tableBytes + bitsBytes;
  // The sum is checked in 64 bits before it is narrowed to size_t for the allocation.
  if (blockSize > kMaxBitmapBytes) ThrowMemoryException();

  unsigned char* block = nullptr;
  MallocZeroed(block, static_cast<size_t>(blockSize));
  // A resource shorter than its header says leaves the rest zero.
  std::memcpy(block, resource, static_cast<size_t>(resourceSize < blockSize ? resourceSize : blockSize));
  auto* copied = reinterpret_cast<BITMAPINFOHEADER*>(block);
  // GetBitsSize reads this field, so it reports the size used here rather than the resource's own
  // biSizeImage.
  copied->biSizeImage = static_cast<DWORD>(bitsBytes);
  m_block = block;

  // With no entries or more than 256, the bitmap keeps its bits but m_palette stays empty.
  if (entries == 0 || entries > 256) return;
  std::vector<unsigned char> storage(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(entries);
  const auto* table = reinterpret_cast<const RGBQUAD*>(block + header.biSize);
  for (uint32_t i = 0; i < entries; ++i) {
    logical->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  }
  // On failure the block is freed too, so a thrown Load leaves the object empty.
  if (!m_palette.CreatePalette(logical)) {
    Free();
    ThrowMemoryException();
  }
}

int32_t CXDib::GetColorTableSize() const {
  if (m_block == nullptr) return 0;
  // Computed the same way as in Load, so the offsets agree with how the block was laid out.
  const uint32_t entries = ColourEntries(GetInfo()->bmiHeader);
  return entries <= 256 ? static_cast<int32_t>(4 * entries) : 0;
}

const void* CXDib::GetBits() const {
  if (m_block == nullptr) return nullptr;
  return m_block + GetInfo()->bmiHeader.biSize + GetColorTableSize();
}

uint32_t CXDib::GetBitsSize() const { return m_block != nullptr ? GetInfo()->bmiHeader.biSizeImage : 0; }

int32_t CXDib::Width() const { return m_block != nullptr ? GetInfo()->bmiHeader.biWidth : 0; }

int32_t CXDib::Height() const {
  if (m_block == nullptr) return 0;
  const int32_t height = GetInfo()->bmiHeader.biHeight;
  return height < 0 ? -height : height;
}

void CXDib::Draw(CDC* dc, const RECT& destination, const RECT* source) {
  if (m_block == nullptr) return;
  const CRect whole(0, 0, Width(), Height());
  const CRect from = source != nullptr ? CRect(*source) : whole;
  const CRect to(destination);
  CPalette* oldPalette = nullptr;
  if (GetPalette() != nullptr) {
    oldPalette = dc->SelectPalette(&m_palette, FALSE);
    dc->RealizePalette();
  }
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  // Rows of a bottom-up bitmap are counted from its bottom.
  const int sourceY = Height() - from.bottom;
  if (to.Width() == from.Width() && to.Height() == from.Height()) {
    ::SetDIBitsToDevice(dc->m_hDC, to.left, to.top, static_cast<DWORD>(to.Width()), static_cast<DWORD>(to.Height()),
                        from.left, sourceY, 0, static_cast<UINT>(Height()), GetBits(), GetInfo(), DIB_RGB_COLORS);
  } else {
    ::StretchDIBits(dc->m_hDC, to.left, to.top, to.Width(), to.Height(), from.left, sourceY, from.Width(),
                    from.Height(), GetBits(), GetInfo(), DIB_RGB_COLORS, SRCCOPY);
  }
  dc->SetStretchBltMode(oldMode);
  if (oldPalette != nullptr) dc->SelectPalette(oldPalette, FALSE);
}

void RealizePaletteInWindow(CWnd* window, CPalette* palette) {
  if (window == nullptr || window->m_hWnd == nullptr || palette == nullptr) return;
  CClientDC dc(window);
  CPalette* old = dc.SelectPalette(palette, FALSE);
  // A positive return means palette entries were remapped, so the window is repainted at once to
  // show the new colours.
  if (dc.RealizePalette() > 0) window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (old != nullptr) dc.SelectPalette(old, FALSE);
}

bool CXImageList::Load(UINT bitmapId, int32_t columns, int32_t rows) {
  DeleteObject();
  m_cellWidth = m_cellHeight = 0;
  if (!LoadBitmap(bitmapId)) return false;
  BITMAP info{};
  GetBitmap(&info);
  // Cell sizes come from integer division, and a non-positive count leaves that size at 0.
  if (columns > 0) m_cellWidth = info.bmWidth / columns;
  if (rows > 0) m_cellHeight = info.bmHeight / rows;
  return true;
}

CStr DoubleAmpersands(const char* text, bool doubleThem) {
  CStr out;
  // A null text gives an empty result; when doubleThem is false, each ampersand is dropped rather
  // than copied.
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    if (*p == '&') {
      if (doubleThem) out += "&&";
    } else {
      out += *p;
    }
  }
  return out;
}

// ---- CXDC ------------------------------------------------------------------------------

void CXDC::MakeLogFont(LOGFONTA& out, const char* face, int32_t points, int32_t weight, bool italic) const {
  std::memset(&out, 0, sizeof out);
  // Points become a negative pixel height, which asks for character height, e.g. 10 points at 96
  // pixels per inch gives -MulDiv(10, 96, 72) = -13.
  out.lfHeight = -::MulDiv(points, ::GetDeviceCaps(m_dc.m_hAttribDC, LOGPIXELSY), 72);
  out.lfWeight = weight;
  out.lfItalic = italic ? 1 : 0;
  // The memset above and the copy limit of one less than the buffer keep the face name terminated
  // even when it is longer.
  std::strncpy(out.lfFaceName, face, sizeof out.lfFaceName - 1);
}

CXDC::SavedColours CXDC::SetColours(COLORREF textColor, COLORREF backColor) {
  // The old text colour, background colour and mode are captured before anything changes, so
  // RestoreColours brings back exactly that state.
  SavedColours saved{m_dc.SetTextColor(textColor), m_dc.GetBkColor(), m_dc.GetBkMode()};
  if (backColor == kTransparent) {
    m_dc.SetBkMode(TRANSPARENT);
  } else {
    m_dc.SetBkMode(OPAQUE);
    m_dc.SetBkColor(backColor);
  }
  return saved;
}

void CXDC::RestoreColours(const SavedColours& saved) {
  m_dc.SetTextColor(saved.text);
  m_dc.SetBkColor(saved.back);
  m_dc.SetBkMode(saved.mode);
}

void CXDC::TextOut(int x, int y, const CStr& text) { m_dc.TextOut(x, y, text.c_str(), text.GetLength()); }

void CXDC::TextOut(int x, int y, const CStr& text, COLORREF textColor, COLORREF backColor) {
  const SavedColours saved = SetColours(textColor, backColor);
  m_dc.TextOut(x, y, text.c_str(), text.GetLength());
  RestoreColours(saved);
}

void CXDC::ExtTextOut(int x, int y, const CStr& text, UINT options, const RECT& rect, COLORREF textColor,
                      COLORREF backColor) {
  const SavedColours saved = SetColours(textColor, backColor);
  m_dc.ExtTextOut(x, y, options, &rect, text.c_str(), static_cast<UINT>(text.GetLength()));
  RestoreColours(saved);
}

void CXDC::DrawText(const RECT& rect, const CStr& text, UINT format, COLORREF textColor, COLORREF backColor) {
  const SavedColours saved = SetColours(textColor, backColor);
  // Doubling makes DrawText show each ampersand literally instead of treating it as a mnemonic
  // prefix.
  const CStr shown = DoubleAmpersands(text, true);
  RECT r = rect;
  m_dc.DrawText(shown.c_str(), shown.GetLength(), &r, format);
  RestoreColours(saved);
}

int32_t CXDC::GetTextWidth(const CStr& text) const { return m_dc.GetTextExtent(text.c_str(), text.GetLength()).cx; }

void CXDC::DrawDib(int x, int y, CXDib& dib) { dib.Draw(&m_dc, CRect(x, y, x + dib.Width(), y + dib.Height())); }

void CXDC::DrawBitmap(int x, int y, CBitmap* bitmap, DWORD rop) {
  if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return;
  BITMAP info{};
  bitmap->GetBitmap(&info);
  CDC memory;
  if (!memory.CreateCompatibleDC(&m_dc)) return;
  CBitmap* old = memory.SelectObject(bitmap);
  m_dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, rop);
  memory.SelectObject(old);
}

void CXDC::DrawBitmapCentred(const RECT& rect, CBitmap* bitmap, DWORD rop) {
  if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return;
  BITMAP info{};
  bitmap->GetBitmap(&info);
  const CRect r(rect);
  // For a rect 100 wide and a bitmap 20 wide, the bitmap starts at left + 40; a bitmap larger than
  // the rect gets a negative offset and overhangs on both sides.
  DrawBitmap(r.left + (r.Width() - info.bmWidth) / 2, r.top + (r.Height() - info.bmHeight) / 2, bitmap, rop);
}

void CXDC::DrawImage(int x, int y, CXImageList& images, int32_t column, int32_t row) {
  if (images.GetSafeHandle() == nullptr) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(&m_dc)) return;
  CBitmap* old = memory.SelectObject(&images);
  // The cell at (column, row) is taken from the strip at column times the cell width and row times
  // the cell height.
  m_dc.BitBlt(x, y, images.CellWidth(), images.CellHeight(), &memory, column * images.CellWidth(),
              row * images.CellHeight(), SRCCOPY);
  memory.SelectObject(old);
}

void CXDC::FillRect(const RECT& rect, CBrush* brush) {
  FillRect(rect.left, rect.top, rect.right, rect.bottom, brush);
}

void CXDC::FillRect(int left, int top, int right, int bottom, CBrush* brush) {
  CGdiObject* oldPen = m_dc.SelectStockObject(NULL_PEN);
  CBrush* oldBrush = m_dc.SelectObject(brush);
  // A null pen leaves the right and bottom edges out; one more pixel puts them in.
  m_dc.Rectangle(left, top, right + 1, bottom + 1);
  m_dc.SelectObject(oldBrush);
  m_dc.SelectObject(oldPen);
}

void CXDC::FillHalftone(int left, int top, int right, int bottom, COLORREF color) {
  CGdiObject* oldPen = m_dc.SelectStockObject(NULL_PEN);
  CBrush* oldBrush = m_dc.SelectObject(CDC::GetHalftoneBrush());
  const COLORREF oldText = m_dc.SetTextColor(color);
  m_dc.Rectangle(left, top, right, bottom);
  m_dc.SetTextColor(oldText);
  m_dc.SelectObject(oldBrush);
  m_dc.SelectObject(oldPen);
}

// Right and bottom are widened so that, under the same null-pen rule as FillRect, the dots reach
// the bottom row; the halftone brush paints in the text colour, which FillHalftone sets to color.
void CXDC::DottedVLine(int x, int top, int bottom, COLORREF color) { FillHalftone(x, top, x + 2, bottom + 1, color); }

void CXDC::DottedHLine(int y, int left, int right, COLORREF color) { FillHalftone(left, y, right + 1, y + 2, color); }

void CXDC::LineTo(int x, int y, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CPen* old = m_dc.SelectObject(&pen);
  // The old pen is selected back before the local pen is destroyed at the end of the scope, so the
  // context never holds a deleted pen.
  m_dc.LineTo(x, y);
  m_dc.SelectObject(old);
}

// ---- CXPaintDC -------------------------------------------------------------------------

CXPaintDC::~CXPaintDC() {
  // The font must leave the context before it is deleted.
  if (m_originalFont != nullptr) ::SelectObject(m_hDC, m_originalFont);
}

void CXPaintDC::SetFont(const char* face, int32_t points, int32_t weight, bool italic) {
  LOGFONTA logical;
  X().MakeLogFont(logical, face, points, weight, italic);
  CFont font;
  // If the font cannot be created, the font already selected stays in place.
  if (!font.CreateFontIndirect(&logical)) return;
  HGDIOBJ previous = ::SelectObject(m_hDC, font.GetSafeHandle());
  // Only the first displaced font is kept, so the destructor restores the context's own font
  // rather than one this class created.
  if (m_originalFont == nullptr) m_originalFont = previous;
  // The old font is deleted only after the new one has replaced it in the context, and m_font then
  // owns the font that is selected.
  m_font.DeleteObject();
  m_font.Attach(font.Detach());
}
