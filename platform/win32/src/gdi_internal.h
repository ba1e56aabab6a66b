// Private state of the graphics half: drawing objects, device contexts, system colours,
// the display's answers and the drawing records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win_testing_ui.h"
#include "windows.h"

namespace qvgdi {

enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region };

struct Object {
  Kind kind = Kind::Pen;
  bool stock = false;
  int selections = 0;  // device contexts that have it selected now
  LOGPEN pen{};
  LOGBRUSH brush{};
  bool halftone = false;
  LOGFONTA font{};
  // Bitmaps (and the pattern of a pattern brush): pixels as 0x00RRGGBB, top row first.
  int width = 0;
  int height = 0;
  int bitsPerPixel = 1;
  std::vector<uint32_t> pixels;
  HDC selectedInto = nullptr;
  std::vector<PALETTEENTRY> entries;  // palettes
  RECT box{};                         // regions
};

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF text = 0;
  COLORREF back = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT align = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretch = BLACKONWHITE;
  int mapMode = MM_TEXT;
  int charExtra = 0;
  POINT viewport{};
  POINT window{};
  POINT position{};
  POINT brushOrigin{};
  bool clipped = false;
  RECT clip{};
};

enum class DcKind { Window, Screen, Memory, Info };

struct Dc {
  HDC handle = nullptr;
  DcKind kind = DcKind::Screen;
  HWND hwnd = nullptr;
  bool fromGetDC = false;  // released by ReleaseDC, not DeleteDC
  DcState state;
  std::vector<DcState> saved;
};

struct GdiState {
  std::map<HGDIOBJ, Object> objects;
  std::map<HDC, Dc> dcs;
  uintptr_t nextObject = 0x40000000;
  uintptr_t nextDc = 0x50000000;
  HGDIOBJ stock[18] = {};
  HGDIOBJ defaultBitmap = nullptr;  // the 1 x 1 monochrome bitmap of a new memory context
  COLORREF sysColors[25] = {};
  HGDIOBJ sysBrushes[25] = {};
  qvwin::DisplayAnswers display;
  std::vector<qvwin::DrawRecord> records;
};

GdiState& Gdi();
Object* FindObject(HGDIOBJ h);
Object* FindObject(HGDIOBJ h, Kind kind);
Dc* FindDc(HDC hdc);
HGDIOBJ AddObject(Object object);
// Puts `value` into a context's selection slot, keeping the objects' selection counts.
void SelectSlot(HGDIOBJ& slot, HGDIOBJ value);
void ResetSysColors();

// The brush a FillRect-style call names: a handle, or a COLOR_ index + 1.
HGDIOBJ ResolveBrush(HGDIOBJ brush);

// Appends a record with the context's state at the call.
qvwin::DrawRecord& Record(const Dc& dc, std::string op, std::vector<int32_t> args);

// ---- fonts ----------------------------------------------------------------------------

const LOGFONTA& FontOf(const Dc& dc);
int CharWidth(const LOGFONTA& font, unsigned char c);
TEXTMETRICA Metrics(const LOGFONTA& font);
int TextWidth(const LOGFONTA& font, std::string_view text, int charExtra);

// ---- pixels of memory contexts ------------------------------------------------------------

// The bitmap selected into a memory context, or null.
Object* TargetBitmap(const Dc& dc);
uint32_t ToPixel(COLORREF c);
// Fills pixels of a memory context's bitmap, clipped to the bitmap; nothing otherwise.
void FillPixels(const Dc& dc, RECT r, COLORREF color);
COLORREF ToColor(uint32_t pixel);

}  // namespace qvgdi
