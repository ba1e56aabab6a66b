// Device contexts: window, screen, memory and information contexts, their state (kept
// across SaveDC/RestoreDC), device capabilities, system colours and the drawing record.
#include <algorithm>
#include <cstdlib>

#include "gdi_internal.h"
#include "ui_internal.h"
#include "win_system.h"

namespace qvgdi {
namespace {

// The Windows 95 standard colour scheme.
constexpr COLORREF kDefaultSysColors[25] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};

// Each context gets a fresh handle and starts with the stock black pen, white brush and system
// font, taken through SelectSlot; ReleaseState and Forget give these back later by setting the
// slots to nullptr.
HDC NewDc(DcKind kind, HWND hwnd) {
  GdiState& g = Gdi();
  // Handles come from a counter stepped by 4, so each context gets a value that no earlier context
  // in the map had while the counter has not wrapped.
  g.nextDc += 4;
  HDC h = reinterpret_cast<HDC>(g.nextDc);
  Dc dc;
  dc.handle = h;
  dc.kind = kind;
  dc.hwnd = hwnd;
  SelectSlot(dc.state.pen, g.stock[BLACK_PEN]);
  SelectSlot(dc.state.brush, g.stock[WHITE_BRUSH]);
  SelectSlot(dc.state.font, g.stock[SYSTEM_FONT]);
  // The palette is stored as a plain handle, not through SelectSlot, so ReleaseState and Forget
  // never give it back.
  dc.state.palette = g.stock[DEFAULT_PALETTE];
  if (kind == DcKind::Memory) {
    // Memory contexts start with the default bitmap selected, so TargetBitmap and
    // CreateCompatibleBitmap always find a bitmap slot to read.
    SelectSlot(dc.state.bitmap, g.defaultBitmap);
  }
  // FindDc looks handles up in this map, so a handle is usable from here until Forget erases it.
  g.dcs[h] = std::move(dc);
  return h;
}

// The bitmap's selectedInto is cleared before its slot is emptied, because the handle is gone once
// SelectSlot sets it to nullptr. The palette is left alone because it was never taken as a
// selection.
void ReleaseState(DcState& s) {
  SelectSlot(s.pen, nullptr);
  SelectSlot(s.brush, nullptr);
  SelectSlot(s.font, nullptr);
  if (Object* bm = FindObject(s.bitmap)) bm->selectedInto = nullptr;
  SelectSlot(s.bitmap, nullptr);
}

// Saved states give back the selections that Copy took for them. Only the live state's bitmap has
// selectedInto cleared, and that happens in ReleaseState. Only after all of that is the entry
// erased.
void Forget(HDC hdc) {
  GdiState& g = Gdi();
  auto it = g.dcs.find(hdc);
  if (it == g.dcs.end()) return;
  for (DcState& s : it->second.saved) {
    SelectSlot(s.pen, nullptr);
    SelectSlot(s.brush, nullptr);
    SelectSlot(s.font, nullptr);
    SelectSlot(s.bitmap, nullptr);
  }
  ReleaseState(it->second.state);
  g.dcs.erase(it);
}

// Copies a state for SaveDC, taking a selection of each object it holds.
DcState Copy(const DcState& s) {
  // The plain copy duplicates the handles, so its slots are emptied first. SelectSlot then starts
  // from nothing and the copy takes its own selection of each of s's objects.
  DcState c = s;
  c.pen = c.brush = c.font = c.bitmap = nullptr;
  SelectSlot(c.pen, s.pen);
  SelectSlot(c.brush, s.brush);
  SelectSlot(c.font, s.font);
  SelectSlot(c.bitmap, s.bitmap);
  return c;
}

// Generic setter: the lambda returns a reference to one field of the live state. The old value
// comes back, or `failure` when the handle is unknown. For example, SetTextColor on a stale handle
// returns CLR_INVALID.
template <typename T, typename Get>
T Exchange(HDC hdc, T value, T failure, Get member) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return failure;
  T& slot = member(dc->state);
  T old = slot;
  slot = value;
  return old;
}

// Getter counterpart of Exchange, returning `failure` for an unknown handle.
template <typename T, typename Get>
T Read(HDC hdc, T failure, Get member) {
  Dc* dc = FindDc(hdc);
  return dc == nullptr ? failure : member(dc->state);
}

}  // namespace

// A null handle is rejected before the lookup.
Dc* FindDc(HDC hdc) {
  if (hdc == nullptr) return nullptr;
  auto& dcs = Gdi().dcs;
  auto it = dcs.find(hdc);
  return it == dcs.end() ? nullptr : &it->second;
}

// A null window gives a screen context. fromGetDC marks the context so that DeleteDC refuses it
// and only ReleaseWindowDC frees it. Each call makes a new context, even for the same window.
HDC AcquireWindowDC(HWND hwnd, bool whole) {
  HDC h = NewDc(hwnd != nullptr ? DcKind::Window : DcKind::Screen, hwnd);
  Dc* dc = FindDc(h);
  dc->fromGetDC = true;
  (void)whole;  // the origin is not used by the records: coordinates are recorded as given
  return h;
}

// Only contexts made by AcquireWindowDC are accepted; this mirrors DeleteDC refusing exactly
// those.
bool ReleaseWindowDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || !dc->fromGetDC) return false;
  Forget(hdc);
  return true;
}

HWND WindowOfDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc != nullptr ? dc->hwnd : nullptr;
}

// Existing system brushes are recoloured in place, so handles already given out stay valid. Unlike
// SetSysColors, nothing is broadcast.
void ResetSysColors() {
  GdiState& g = Gdi();
  for (int i = 0; i < 25; ++i) {
    g.sysColors[i] = kDefaultSysColors[i];
    if (Object* b = FindObject(g.sysBrushes[i])) b->brush.lbColor = kDefaultSysColors[i];
  }
}

// Handles are collected first because Forget erases from the map, and erasing while iterating over
// it would invalidate the loop's iterator.
void ResetGdi() {
  GdiState& g = Gdi();
  std::vector<HDC> handles;
  for (const auto& [h, dc] : g.dcs) handles.push_back(h);
  for (HDC h : handles) Forget(h);
  g.records.clear();
  g.display = qvwin::DisplayAnswers{};
  ResetSysColors();
}

// Each record is a snapshot of the context's attributes at the time of the call, so later changes
// to the context do not alter earlier records.
qvwin::DrawRecord& Record(const Dc& dc, std::string op, std::vector<int32_t> args) {
  qvwin::DrawRecord r;
  r.dc = dc.handle;
  r.window = dc.hwnd;
  r.op = std::move(op);
  r.args = std::move(args);
  const LOGFONTA& f = FontOf(dc);
  r.fontFace = f.lfFaceName;
  r.fontHeight = f.lfHeight;
  r.fontWeight = f.lfWeight;
  r.fontItalic = f.lfItalic != 0;
  r.textColor = dc.state.text;
  r.backColor = dc.state.back;
  r.backMode = dc.state.bkMode;
  // When the selected pen or brush handle is not an object of that kind, those record fields keep
  // their default values.
  if (const Object* pen = FindObject(dc.state.pen, Kind::Pen)) {
    r.penStyle = pen->pen.lopnStyle;
    r.penWidth = pen->pen.lopnWidth.x;
    r.penColor = pen->pen.lopnColor;
  }
  if (const Object* brush = FindObject(dc.state.brush, Kind::Brush)) {
    r.brushStyle = brush->brush.lbStyle;
    r.brushColor = brush->brush.lbColor;
    r.brushHalftone = brush->halftone;
  }
  r.rop = static_cast<uint32_t>(dc.state.rop2);
  r.palette = dc.state.palette;
  GdiState& g = Gdi();
  g.records.push_back(std::move(r));
  return g.records.back();
}

// Only memory contexts have pixels. A bitmap with zero width or height also yields nullptr, so
// callers treat it as having no surface.
Object* TargetBitmap(const Dc& dc) {
  if (dc.kind != DcKind::Memory) return nullptr;
  Object* bm = FindObject(dc.state.bitmap, Kind::Bitmap);
  return bm != nullptr && bm->width > 0 && bm->height > 0 ? bm : nullptr;
}

// COLORREF keeps red in the low byte, while pixels are 0x00RRGGBB. For example, RGB(255,128,0) is
// 0x000080FF and becomes pixel 0x00FF8000.
uint32_t ToPixel(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// This is the inverse of ToPixel; the high byte of the pixel is dropped.
COLORREF ToColor(uint32_t pixel) {
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

}  // namespace qvgdi

using namespace qvgdi;

// A null source means the screen. An unknown handle fails. The new memory context shares nothing
// with the source.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr && FindDc(hdc) == nullptr) return nullptr;
  return NewDc(DcKind::Memory, nullptr);
}

// The driver name is compared without regard to case. The device, output and mode arguments are
// ignored.
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  // Only the display exists.
  if (driver == nullptr || !qvui::EqualNoCase(driver, "DISPLAY")) return nullptr;
  return NewDc(DcKind::Screen, nullptr);
}

// This is the same as CreateDCA, but the context is marked as an information context.
HDC WINAPI CreateICA(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  if (driver == nullptr || !qvui::EqualNoCase(driver, "DISPLAY")) return nullptr;
  return NewDc(DcKind::Info, nullptr);
}

// Contexts from AcquireWindowDC must go through ReleaseWindowDC, so they are refused here.
BOOL WINAPI DeleteDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || dc->fromGetDC) return FALSE;
  Forget(hdc);
  return TRUE;
}

// The returned level is the new stack depth, counted from 1, which is what RestoreDC takes as a
// positive argument.
int WINAPI SaveDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  dc->saved.push_back(Copy(dc->state));
  return static_cast<int>(dc->saved.size());
}

// A positive level counts from the bottom, a negative one from the top. For example, with 3 saves,
// RestoreDC(hdc, 2) gives index 1 and RestoreDC(hdc, -1) gives index 2. The restored entry and
// every entry above it leave the stack.
BOOL WINAPI RestoreDC(HDC hdc, int saved) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  int count = static_cast<int>(dc->saved.size());
  int index = saved < 0 ? count + saved : saved - 1;  // -1: the latest
  if (index < 0 || index >= count) return FALSE;
  ReleaseState(dc->state);
  // The live state takes the saved copy's handles directly. Because resize later drops that entry
  // without releasing it, its selections pass to the context instead of being taken twice.
  dc->state = dc->saved[static_cast<size_t>(index)];
  // States above the restored one are discarded, so their selections are given back.
  for (int i = count - 1; i > index; --i) {
    DcState& s = dc->saved[static_cast<size_t>(i)];
    SelectSlot(s.pen, nullptr);
    SelectSlot(s.brush, nullptr);
    SelectSlot(s.font, nullptr);
    SelectSlot(s.bitmap, nullptr);
  }
  // After restoring index 1 from 3 saves, one save remains, and the next SaveDC returns 2.
  dc->saved.resize(static_cast<size_t>(index));  // the restored state's selections move to the context
  // The restored bitmap is marked as selected into this context again, since ReleaseState cleared
  // the previous bitmap's mark.
  if (Object* bm = FindObject(dc->state.bitmap)) bm->selectedInto = hdc;
  return TRUE;
}

// Every answer comes from the display settings and screen metrics, not from the context. Display
// depths of 8 bits or fewer report palette capabilities.
int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (FindDc(hdc) == nullptr) return 0;
  const qvwin::DisplayAnswers& d = Gdi().display;
  bool palette = d.bitsPerPixel <= 8;
  int cx = GetSystemMetrics(SM_CXSCREEN);
  int cy = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case DRIVERVERSION:
      return 0x400;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      // Millimetres are pixels × 25.4 / dpi. For example, 640 px at 96 dpi gives MulDiv(640, 254,
      // 960) = 169.
      return MulDiv(cx, 254, d.logPixels * 10);
    case VERTSIZE:
      return MulDiv(cy, 254, d.logPixels * 10);
    case HORZRES:
      return cx;
    case VERTRES:
      return cy;
    case BITSPIXEL:
      return d.bitsPerPixel;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case NUMFONTS:
      return 0;
    case NUMCOLORS:
      return palette ? 20 : -1;
    case TEXTCAPS:
      return 0;
    case CLIPCAPS:
      return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (palette ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return d.logPixels;
    case SIZEPALETTE:
      // An 8-bit display reports 256 entries.
      return palette ? 1 << d.bitsPerPixel : 0;
    case NUMRESERVED:
      return palette ? 20 : 0;
    case COLORRES:
      return palette ? 18 : 24;
    default:
      return 0;
  }
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) {
  return Exchange<COLORREF>(hdc, c, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.text; });
}
COLORREF WINAPI GetTextColor(HDC hdc) {
  return Read<COLORREF>(hdc, CLR_INVALID, [](const DcState& s) { return s.text; });
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) {
  return Exchange<COLORREF>(hdc, c, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.back; });
}
COLORREF WINAPI GetBkColor(HDC hdc) {
  return Read<COLORREF>(hdc, CLR_INVALID, [](const DcState& s) { return s.back; });
}
// Any mode other than TRANSPARENT or OPAQUE returns 0 without touching the context.
int WINAPI SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange<int>(hdc, mode, 0, [](DcState& s) -> int& { return s.bkMode; });
}
int WINAPI GetBkMode(HDC hdc) {
  return Read<int>(hdc, 0, [](const DcState& s) { return s.bkMode; });
}
UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  return Exchange<UINT>(hdc, align, GDI_ERROR, [](DcState& s) -> UINT& { return s.align; });
}
UINT WINAPI GetTextAlign(HDC hdc) {
  return Read<UINT>(hdc, GDI_ERROR, [](const DcState& s) { return s.align; });
}
int WINAPI SetROP2(HDC hdc, int rop2) {
  // Only the sixteen binary raster operations from R2_BLACK to R2_WHITE are accepted.
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return Exchange<int>(hdc, rop2, 0, [](DcState& s) -> int& { return s.rop2; });
}
int WINAPI GetROP2(HDC hdc) {
  return Read<int>(hdc, 0, [](const DcState& s) { return s.rop2; });
}
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Exchange<int>(hdc, mode, 0, [](DcState& s) -> int& { return s.stretch; });
}
int WINAPI GetStretchBltMode(HDC hdc) {
  return Read<int>(hdc, 0, [](const DcState& s) { return s.stretch; });
}
int WINAPI SetMapMode(HDC hdc, int mode) {
  if (mode != MM_TEXT) return 0;  // the system draws in pixels only
  return Exchange<int>(hdc, mode, 0, [](DcState& s) -> int& { return s.mapMode; });
}
int WINAPI GetMapMode(HDC hdc) {
  return Read<int>(hdc, 0, [](const DcState& s) { return s.mapMode; });
}
int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
  // The failure value is the bit pattern 0x80000000 read as an int, which is INT_MIN.
  return Exchange<int>(hdc, extra, static_cast<int>(0x80000000u), [](DcState& s) -> int& { return s.charExtra; });
}
int WINAPI GetTextCharacterExtra(HDC hdc) {
  return Read<int>(hdc, static_cast<int>(0x80000000u), [](const DcState& s) { return s.charExtra; });
}

namespace {

// The field to change is chosen by a pointer to member. When `old` is given, it receives the
// previous value before the write.
BOOL SetPoint(HDC hdc, POINT value, LPPOINT old, POINT DcState::*member) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  if (old != nullptr) *old = dc->state.*member;
  dc->state.*member = value;
  return TRUE;
}

BOOL GetPoint(HDC hdc, LPPOINT out, POINT DcState::*member) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = dc->state.*member;
  return TRUE;
}

}  // namespace

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetPoint(hdc, POINT{x, y}, old, &DcState::viewport);
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, p, &DcState::viewport); }
// The current origin is read first, so `old` receives the value from before the offset.
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  POINT v = dc->state.viewport;
  return SetPoint(hdc, POINT{v.x + x, v.y + y}, old, &DcState::viewport);
}
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetPoint(hdc, POINT{x, y}, old, &DcState::window);
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, p, &DcState::window); }
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetPoint(hdc, POINT{x, y}, old, &DcState::brushOrigin);
}
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, p, &DcState::brushOrigin); }
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetPoint(hdc, POINT{x, y}, old, &DcState::position);
}
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, p, &DcState::position); }

// Only a translation is applied, because MM_TEXT is the only mode: device = logical + viewport −
// window. For example, with viewport x 10 and window x 4, a logical x of 5 becomes 11.
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int count) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || (pts == nullptr && count > 0)) return FALSE;
  const DcState& s = dc->state;
  for (int i = 0; i < count; ++i) {
    pts[i].x += s.viewport.x - s.window.x;
    pts[i].y += s.viewport.y - s.window.y;
  }
  return TRUE;
}

// This subtracts the same offset that LPtoDP adds.
BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int count) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || (pts == nullptr && count > 0)) return FALSE;
  const DcState& s = dc->state;
  for (int i = 0; i < count; ++i) {
    pts[i].x -= s.viewport.x - s.window.x;
    pts[i].y -= s.viewport.y - s.window.y;
  }
  return TRUE;
}

// Only the region's bounding box is kept as the clip. A null region removes clipping altogether.
int WINAPI SelectClipRgn(HDC hdc, HRGN rgn) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return RGN_ERROR;
  if (rgn == nullptr) {
    dc->state.clipped = false;
    return SIMPLEREGION;
  }
  Object* o = FindObject(rgn, Kind::Region);
  if (o == nullptr) return RGN_ERROR;
  dc->state.clipped = true;
  dc->state.clip = o->box;
  return IsRectEmpty(&o->box) ? NULLREGION : SIMPLEREGION;
}

// Without an existing clip, the rectangle becomes the clip as given and is not limited to the
// surface. Two rectangles that do not overlap leave an empty clip and NULLREGION.
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return RGN_ERROR;
  RECT r{left, top, right, bottom};
  if (dc->state.clipped) {
    RECT out;
    IntersectRect(&out, &dc->state.clip, &r);
    r = out;
  }
  dc->state.clipped = true;
  dc->state.clip = r;
  return IsRectEmpty(&r) ? NULLREGION : SIMPLEREGION;
}

int WINAPI GetClipBox(HDC hdc, LPRECT out) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || out == nullptr) return RGN_ERROR;
  // The fallback order is: the clip, then a memory context's bitmap, then the window's client
  // area, then the whole screen.
  if (dc->state.clipped) {
    *out = dc->state.clip;
  } else if (Object* bm = TargetBitmap(*dc)) {
    *out = RECT{0, 0, bm->width, bm->height};
  } else if (dc->hwnd != nullptr) {
    GetClientRect(dc->hwnd, out);
  } else {
    *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return IsRectEmpty(out) ? NULLREGION : SIMPLEREGION;
}

// ---- system colours ----------------------------------------------------------------------

DWORD WINAPI GetSysColor(int index) {
  // Indices outside 0–24 return 0, the same value as black.
  if (index < 0 || index >= 25) return 0;
  return Gdi().sysColors[index];
}

HBRUSH WINAPI GetSysColorBrush(int index) {
  if (index < 0 || index >= 25) return nullptr;
  return Gdi().sysBrushes[index];
}

// Elements out of range are skipped. The call still returns TRUE and broadcasts, even when count
// is 0.
BOOL WINAPI SetSysColors(int count, const INT* elements, const COLORREF* values) {
  if (count < 0 || (count > 0 && (elements == nullptr || values == nullptr))) return FALSE;
  GdiState& g = Gdi();
  for (int i = 0; i < count; ++i) {
    int e = elements[i];
    if (e < 0 || e >= 25) continue;
    g.sysColors[e] = values[i];
    if (Object* b = FindObject(g.sysBrushes[e])) b->brush.lbColor = values[i];
  }
  // Every top-level window hears of it, as on Windows.
  SendMessageA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

// The result is rounded half away from zero. For example, MulDiv(5, 1, 2) computes (5+1)/2 = 3,
// and MulDiv(-5, 1, 2) gives -3. A zero denominator or a result outside the int range gives -1.
int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t half = std::llabs(static_cast<long long>(denominator)) / 2;
  bool negative = (product < 0) != (denominator < 0);
  int64_t magnitude = (std::llabs(static_cast<long long>(product)) + half) /
                      std::llabs(static_cast<long long>(denominator));
  int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

namespace qvwin {

// The caller gets a copy of the records, so later drawing does not change it.
std::vector<DrawRecord> DrawRecords() { return Gdi().records; }

size_t DrawRecordCount() { return Gdi().records.size(); }

void ClearDrawRecords() { Gdi().records.clear(); }

// The count includes window contexts that have not yet been released.
int LiveDeviceContexts() { return static_cast<int>(Gdi().dcs.size()); }

// These settings feed GetDeviceCaps, RealizePalette and the depth of new bitmaps. ResetGdi puts
// the defaults back.
void SetDisplay(const DisplayAnswers& display) { Gdi().display = display; }

DisplayAnswers Display() { return Gdi().display; }

}  // namespace qvwin
