// Bitmaps and drawing: CXDib, a device-independent bitmap with its palette; CXImageList,
// a bitmap strip of equal cells; CXDC, drawing operations on any device context; and
// CXPaintDC, a paint context that owns the font it draws with.
//
// Bitmaps come from the add-in's resources (AfxGetResourceHandle). Every CXDC operation
// puts back each device-context setting it changed.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "framework/afxwin.h"

// A bitmap resource copied into one block: header, colour table and bits.
class CXDib {
 public:
  CXDib() = default;
  ~CXDib();
  CXDib(const CXDib&) = delete;
  CXDib& operator=(const CXDib&) = delete;

  // Copies the RT_BITMAP resource `name` and builds its palette when its colour table
  // has at most 256 entries. A missing resource, one too short for its header, and an
  // allocation failure throw the framework's memory exception (the bitmap stays empty).
  void Load(LPCSTR name);
  void Load(UINT id) { Load(MAKEINTRESOURCE(id)); }

  bool IsLoaded() const { return m_block != nullptr; }
  // 4 x the colour-table entries; 0 for a table of more than 256 entries.
  int32_t GetColorTableSize() const;
  const BITMAPINFO* GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(m_block); }
  const void* GetBits() const;
  // The size of the bits as the width, height and bit count make it.
  uint32_t GetBitsSize() const;
  int32_t Width() const;
  int32_t Height() const;
  // The palette, or null when the bitmap has none.
  CPalette* GetPalette() { return m_palette.GetSafeHandle() != nullptr ? &m_palette : nullptr; }

  // Draws the source rectangle (null: the whole bitmap) into the destination, unstretched
  // when the sizes match.
  void Draw(CDC* dc, const RECT& destination, const RECT* source = nullptr);

 private:
  void Free();

  unsigned char* m_block = nullptr;
  CPalette m_palette;
};

// Realises the palette in the window's client context; when that changed system palette
// entries, the window repaints at once (without erasing).
void RealizePaletteInWindow(CWnd* window, CPalette* palette);

// A bitmap strip of columns x rows equal cells.
class CXImageList : public CBitmap {
 public:
  // Loads the bitmap; false when it is missing (the cells are then 0 x 0).
  bool Load(UINT bitmapId, int32_t columns, int32_t rows);
  int32_t CellWidth() const { return m_cellWidth; }
  int32_t CellHeight() const { return m_cellHeight; }

 private:
  int32_t m_cellWidth = 0;
  int32_t m_cellHeight = 0;
};

// A copy of the text in which every '&' is doubled (double flag set) or removed.
CStr DoubleAmpersands(const char* text, bool doubleThem);

// Drawing operations on a device context; -1 as a background colour means transparent.
// A CXDC holds nothing but the context it draws on.
class CXDC {
 public:
  static constexpr COLORREF kTransparent = static_cast<COLORREF>(-1);

  explicit CXDC(CDC* dc) : m_dc(*dc) {}
  CDC& Dc() { return m_dc; }

  void MakeLogFont(LOGFONTA& out, const char* face, int32_t points, int32_t weight, bool italic) const;
  void TextOut(int x, int y, const CStr& text);
  void TextOut(int x, int y, const CStr& text, COLORREF textColor, COLORREF backColor);
  void ExtTextOut(int x, int y, const CStr& text, UINT options, const RECT& rect, COLORREF textColor,
                  COLORREF backColor);
  // DrawText of the text with its ampersands doubled, so that they show.
  void DrawText(const RECT& rect, const CStr& text, UINT format, COLORREF textColor, COLORREF backColor);
  int32_t GetTextWidth(const CStr& text) const;
  void DrawDib(int x, int y, CXDib& dib);
  void DrawBitmap(int x, int y, CBitmap* bitmap, DWORD rop);
  void DrawBitmapCentred(const RECT& rect, CBitmap* bitmap, DWORD rop);
  void DrawImage(int x, int y, CXImageList& images, int32_t column, int32_t row);
  // Rectangle with the brush and the null pen, right and bottom included.
  void FillRect(const RECT& rect, CBrush* brush);
  void FillRect(int left, int top, int right, int bottom, CBrush* brush);
  // Rectangle with the halftone brush in the colour, right and bottom excluded.
  void FillHalftone(int left, int top, int right, int bottom, COLORREF color);
  void DottedVLine(int x, int top, int bottom, COLORREF color);
  void DottedHLine(int y, int left, int right, COLORREF color);
  void LineTo(int x, int y, COLORREF color);

 private:
  // Sets the colours for one text call; answers what to restore.
  struct SavedColours {
    COLORREF text, back;
    int mode;
  };
  SavedColours SetColours(COLORREF textColor, COLORREF backColor);
  void RestoreColours(const SavedColours& saved);

  CDC& m_dc;
};

// A paint context with a font of its own.
class CXPaintDC : public CPaintDC {
 public:
  explicit CXPaintDC(CWnd* wnd) : CPaintDC(wnd) {}
  ~CXPaintDC() override;
  CXDC X() { return CXDC(this); }
  // Replaces the context's font by a new one of that face, size and weight.
  void SetFont(const char* face, int32_t points, int32_t weight, bool italic = false);

 private:
  CFont m_font;
  HGDIOBJ m_originalFont = nullptr;
};
