// Graphics wrappers of the framework: rectangles, drawing objects and device contexts.
//
// A CGdiObject owns its handle and deletes it when destroyed (Detach first to keep it).
// CDC::SelectObject answers the previous object as a temporary wrapper, which lives until
// its handle is deleted.
#pragma once

#include <string>

#include "framework/wnd.h"

// Derives from POINT, so a CPoint can be passed wherever a POINT or POINT* is expected; the
// default constructor gives the origin (0, 0).
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{x0, y0} {}
  CPoint(POINT p) : POINT(p) {}
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
  CSize(SIZE s) : SIZE(s) {}
};

// A RECT with helpers; it adds no fields, so it can be handed to Win32 calls as it is. Width and
// Height are right - left and bottom - top: (10, 20, 30, 60) is 20 wide and 40 high. They come out
// negative when the rectangle is not normalised.
class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division truncates toward zero, so the centre of (1, 0, 4, 0) has x = 5 / 2 = 2, and
  // (-5, 0, 0, 0) gives x = -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  // Shrinking is InflateRect with the amounts negated: DeflateRect(2, 3) on (0, 0, 10, 10) gives
  // (2, 3, 8, 7).
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  // EqualRect answers a BOOL; the != 0 turns it into a bool, so any nonzero result counts as
  // equal.
  bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
  // Lets a CRect be passed directly to Win32 functions that take LPRECT or LPCRECT.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

class CGdiObject : public CObject {
 public:
  // The owned handle, or null when the wrapper holds nothing.
  HGDIOBJ m_hObject = nullptr;

  CGdiObject() = default;
  // Destroying the wrapper deletes the handle through DeleteObject, so a handle must be detached
  // first if it has to outlive the wrapper.
  ~CGdiObject() override { DeleteObject(); }
  // Copying is forbidden because two wrappers owning one handle would each delete it.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  // Deletes the handle (when there is one); false when Windows refused.
  BOOL DeleteObject();
  // Fills `out` with up to `size` bytes describing the object and answers the byte count, or 0 on
  // failure. GetLogFont and GetBitmap call it with the size of their own structure.
  int GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }
  BOOL CreateStockObject(int index);
  // A temporary wrapper of a handle (not owned: it is never deleted through it).
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  // Each Create method wraps the Win32 creation call in Attach, so the new handle becomes owned by
  // this wrapper.
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(CGdiObject::FromHandle(pen)); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreatePatternBrush(class CBitmap* bitmap);
  // Makes a new solid brush from the colour GetSysColor answers now, so later changes to the
  // system colour are not followed.
  BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
  static CBrush* FromHandle(HBRUSH brush) { return static_cast<CBrush*>(CGdiObject::FromHandle(brush)); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
  // Height in tenths of a point on the screen's resolution.
  BOOL CreatePointFont(int pointSizeTenths, LPCSTR face, CDC* dc = nullptr);
  int GetLogFont(LOGFONTA* out) const { return GetObject(sizeof(LOGFONTA), out); }
  static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(CGdiObject::FromHandle(font)); }
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCSTR name);
  BOOL CreateCompatibleBitmap(CDC* dc, int cx, int cy);
  // With `bits` null, Windows leaves the pixel contents undefined.
  BOOL CreateBitmap(int cx, int cy, UINT planes, UINT bitCount, const void* bits) {
    return Attach(::CreateBitmap(cx, cy, planes, bitCount, bits));
  }
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  static CBitmap* FromHandle(HBITMAP bitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(bitmap)); }
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
  UINT GetEntryCount() const;
  // Copies `count` entries starting at `start` into `out` and answers how many were copied.
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY out) const {
    return ::GetPaletteEntries(m_hObject, start, count, out);
  }
  static CPalette* FromHandle(HPALETTE palette) { return static_cast<CPalette*>(CGdiObject::FromHandle(palette)); }
};

// Wraps a device context handle. Drawing calls go to m_hDC, while metric queries (GetDeviceCaps,
// GetTextMetrics) go to m_hAttribDC.
class CDC : public CObject {
 public:
  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;  // the context asked for metrics (the same as m_hDC here)

  CDC() = default;
  // Deletes a context it made (CreateCompatibleDC) that is still attached.
  ~CDC() override;
  // Copying is forbidden because a copy of a created context would delete it a second time.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  BOOL Attach(HDC hdc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  static CDC* FromHandle(HDC hdc);

  // The 8 x 8 checkerboard brush, made once and shared.
  static CBrush* GetHalftoneBrush();

  // Keep the previous object returned here and select it back before the selected object is
  // destroyed, so the context never holds a deleted handle.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectObject(CGdiObject* object);
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }

  // SaveDC answers a level number. Passing it to RestoreDC returns to that state; -1 returns to
  // the most recently saved one.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  CPoint SetBrushOrg(int x, int y);

  // `count` characters are drawn, so the text does not need to be NUL-terminated.
  BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
  BOOL TextOut(int x, int y, const std::string& text) {
    return ::TextOutA(m_hDC, x, y, text.data(), static_cast<int>(text.size()));
  }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx = nullptr) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
  }
  // Under DrawText's own rules, a count of -1 means the text is NUL-terminated.
  int DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text, count, rect, format);
  }
  int DrawText(const std::string& text, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text.data(), static_cast<int>(text.size()), rect, format);
  }
  CSize GetTextExtent(LPCSTR text, int count) const;
  CSize GetTextExtent(const std::string& text) const {
    return GetTextExtent(text.data(), static_cast<int>(text.size()));
  }
  BOOL GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hAttribDC, tm); }

  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  // Unpacks the rectangle's corners, so `r` must point to a rectangle.
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  // The brush's handle is read directly, so `brush` must not be null.
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, static_cast<HBRUSH>(brush->m_hObject)); }
  void FillSolidRect(LPCRECT r, COLORREF color);
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, static_cast<HBRUSH>(brush->m_hObject)); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // A null source is passed on as a null context, which works only for raster operations that use
  // no source, such as PATCOPY.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, xs, ys, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
  }
  // Answers the colour actually set, which may be the nearest the device can show, or -1 when the
  // point cannot be set.
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

 protected:
  // Set only by CreateCompatibleDC. The destructor deletes the context only when this flag is set
  // and a context is still attached.
  bool m_created = false;  // made by CreateCompatibleDC: DeleteDC on destruction
};

// BeginPaint / EndPaint for the window's WM_PAINT.
class CPaintDC : public CDC {
 public:
  // Painting lasts as long as the object: the constructor begins it and the destructor ends it, so
  // the object belongs on the stack of the WM_PAINT handler.
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // The paint information BeginPaint fills in, including rcPaint, the area that needs redrawing.
  PAINTSTRUCT m_ps{};

 protected:
  // The window whose paint session this is, needed again when painting ends in the destructor.
  HWND m_hWnd;
};

// GetDC / ReleaseDC of the window's client area.
class CClientDC : public CDC {
 public:
  // Gets the client-area context in the constructor and releases it in the destructor; m_hWnd
  // keeps the window that ReleaseDC needs.
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

// GetWindowDC / ReleaseDC of the whole window.
class CWindowDC : public CDC {
 public:
  // Like CClientDC, but the context covers the whole window, non-client area included.
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
