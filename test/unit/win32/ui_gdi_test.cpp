// The recording device contexts of the headless Windows stand-in: state, text with its
// fixed metrics, drawing records, bitmaps and palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rcdata.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace {

// Fixture shared by every GDI test. SetUp resets the UI, takes the count of live GDI objects and
// only then makes a memory context. TearDown deletes that context and requires two things: no
// device context is left open, and the object count is back to the snapshot. So each test must
// deselect and delete every pen, brush, font, bitmap and palette it creates, and delete or release
// every extra context it opens.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvwin::ResetUi();
    // Taken after the reset and before the test creates anything, so only objects the test body
    // leaves behind break the teardown check.
    objectsBefore_ = qvwin::LiveGdiObjects();
    dc_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(dc_);
    // Counts every context, so contexts a test makes itself (CreateCompatibleDC, GetDC) must be
    // gone before this runs, not just dc_.
    EXPECT_EQ(qvwin::LiveDeviceContexts(), 0);
    EXPECT_EQ(qvwin::LiveGdiObjects(), objectsBefore_);
    qvwin::ResetUi();
  }
  // Builds a zeroed LOGFONTA with only height, weight and face set. A negative height is the em
  // height and a positive one the cell height, as the last extent case shows. The face is copied
  // with strcpy, so it must fit lfFaceName with its terminator.
  HFONT Font(const char* face, int height, int weight) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strcpy(lf.lfFaceName, face);
    return CreateFontIndirectA(&lf);
  }
  HDC dc_ = nullptr;
  int objectsBefore_ = 0;
};

// Worked rows. Arial at em 11 gives cy = 11 + round-up(11 / 5) = 11 + 3 = 14. Bold adds 1 to each
// of the five advances (7 to 8, 6 to 7, 3 to 4). Courier New at em 13 is 0.6 x 13 = 7.8, rounded
// to 8 a character, so 5 x 8 = 40, and its cell is 13 + 3 = 16. Changing the metric model means
// redoing these sums.
TEST_F(GdiTest, TextExtentsFollowTheDocumentedMetrics) {
  struct Case {
    const char* face;
    int height;
    int weight;
    const char* text;
    int cx, cy;
  };
  // Proportional faces: advance = round(em x per-mille x face scale); bold adds one pixel
  // per character; fixed faces 0.6 em; cell height = em + round-up(em / 5).
  const Case cases[] = {
      {"Arial", -11, FW_NORMAL, "Hello", 7 + 6 + 3 + 3 + 6, 14},
      {"Arial", -11, FW_BOLD, "Hello", 8 + 7 + 4 + 4 + 7, 14},
      {"Verdana", -11, FW_NORMAL, "Hello", 8 + 6 + 3 + 3 + 6, 14},
      {"Courier New", -13, FW_NORMAL, "Hello", 5 * 8, 16},
      {"MS Sans Serif", -11, FW_NORMAL, "", 0, 14},
      {"Arial", 12, FW_NORMAL, "W", 8, 12},  // a positive height is the cell height
  };
  // Each case selects its font, measures, then reselects the previous object and deletes the font,
  // so the object count balances for TearDown.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + c.text);
    HFONT font = Font(c.face, c.height, c.weight);
    // The previous object is kept because a font still selected cannot be deleted, as the SaveDC
    // test checks.
    HGDIOBJ old = SelectObject(dc_, font);
    SIZE size{};
    // The empty-text case measures 0 wide but still reports the full cell height of 14.
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, c.text, static_cast<int>(std::strlen(c.text)), &size));
    EXPECT_EQ(size.cx, c.cx);
    EXPECT_EQ(size.cy, c.cy);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    // The metrics height must agree with the extent's cy, and ascent plus descent must add up to
    // it exactly.
    EXPECT_EQ(tm.tmHeight, c.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    SelectObject(dc_, old);
    DeleteObject(font);
  }
}

// At em 10 one line is 10 + round-up(10 / 5) = 12 pixels, which is where each 12 below comes from.
// The box runs from x 10 to 50, so 40 pixels are available for word breaking.
TEST_F(GdiTest, DrawTextResolvesPrefixesAndBreaksWords) {
  HFONT font = Font("Arial", -10, FW_NORMAL);
  SelectObject(dc_, font);
  struct Case {
    const char* text;
    UINT format;
    std::vector<std::string> lines;
    int underline;  // of the first line
  };
  const Case cases[] = {
      {"&File", DT_SINGLELINE, {"File"}, 0},
      {"Save &As", DT_SINGLELINE, {"Save As"}, 5},
      {"A && B", DT_SINGLELINE, {"A & B"}, -1},
      {"&File", DT_SINGLELINE | DT_NOPREFIX, {"&File"}, -1},
      {"one\ntwo", 0, {"one", "two"}, -1},
      // 40 pixels hold "alpha beta" (45) no more: words move to the next line whole.
      {"alpha beta gamma", DT_WORDBREAK, {"alpha", "beta", "gamma"}, -1},
      {"a b c", DT_WORDBREAK, {"a b c"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared each case so records[0] is the first line this DrawTextA produced.
    qvwin::ClearDrawRecords();
    RECT r{10, 20, 50, 200};
    // Count -1 makes DrawTextA measure the text up to its terminator.
    int height = DrawTextA(dc_, c.text, -1, &r, c.format);
    auto records = qvwin::DrawRecords();
    ASSERT_EQ(records.size(), c.lines.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].op, "DrawText");
      EXPECT_EQ(records[i].text, c.lines[i]);
      // Lines start at the rect's top, 20, and step by the line height: 20, 32, 44 for the
      // three-word case.
      EXPECT_EQ(records[i].args[1], 20 + static_cast<int>(i) * 12);  // one line height apart
    }
    // Underline is an index into the drawn text after prefixes are removed: "Save &As" becomes
    // "Save As" with 5, the position of A. A doubled && gives a literal & and no underline (-1).
    EXPECT_EQ(records[0].underline, c.underline);
    // DrawTextA answers the total height, that is lines x 12.
    EXPECT_EQ(height, static_cast<int>(c.lines.size()) * 12);
  }
  // DT_CALCRECT measures without drawing; centring and right alignment place the line.
  qvwin::ClearDrawRecords();
  // With DT_CALCRECT, right shrinks to the measured width (15 for "abc") and bottom grows to one
  // line (12), and nothing is drawn.
  RECT r{0, 0, 100, 0};
  EXPECT_EQ(DrawTextA(dc_, "abc", -1, &r, DT_CALCRECT | DT_SINGLELINE), 12);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 12);
  EXPECT_TRUE(qvwin::DrawRecords().empty());
  RECT box{0, 0, 100, 40};
  // Centring gives x = (100 - 15) / 2 = 42 and y = (40 - 12) / 2 = 14. The right and bottom case
  // below gives x = 100 - 15 = 85 and y = 40 - 12 = 28.
  DrawTextA(dc_, "abc", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  DrawTextA(dc_, "abc", -1, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  auto records = qvwin::DrawRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].args[0], (100 - 15) / 2);
  EXPECT_EQ(records[0].args[1], (40 - 12) / 2);
  EXPECT_EQ(records[1].args[0], 85);
  EXPECT_EQ(records[1].args[1], 28);
  // The Arial font was selected without keeping the previous object, so the stock system font goes
  // back in to free the Arial font for deletion.
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_F(GdiTest, RecordsCarryTheContextsStateAndRestoreDcBringsItBack) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HFONT font = Font("Arial", -11, FW_BOLD);
  SetTextColor(dc_, RGB(1, 2, 3));
  // The first SaveDC answers level 1. The text colour set just before it belongs to the saved
  // state, and the selections and settings that follow do not.
  int saved = SaveDC(dc_);
  ASSERT_EQ(saved, 1);
  SelectObject(dc_, pen);
  SelectObject(dc_, brush);
  SelectObject(dc_, font);
  SetTextColor(dc_, RGB(9, 9, 9));
  SetBkMode(dc_, TRANSPARENT);
  // Objects in use cannot be deleted.
  EXPECT_FALSE(DeleteObject(pen));
  qvwin::ClearDrawRecords();
  Rectangle(dc_, 1, 2, 3, 4);
  TextOutA(dc_, 5, 6, "Hi", 2);
  // -1 restores the most recent save. That brings back the System font, text colour 1,2,3 and
  // OPAQUE, as the third record shows.
  ASSERT_TRUE(RestoreDC(dc_, -1));
  TextOutA(dc_, 7, 8, "Lo", 2);
  auto r = qvwin::DrawRecords();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].op, "Rectangle");
  EXPECT_EQ(r[0].args, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(r[0].penColor, RGB(255, 0, 0));
  EXPECT_EQ(r[0].brushColor, RGB(0, 0, 255));
  EXPECT_EQ(r[1].text, "Hi");
  EXPECT_EQ(r[1].fontFace, "Arial");
  EXPECT_EQ(r[1].fontWeight, FW_BOLD);
  EXPECT_EQ(r[1].textColor, RGB(9, 9, 9));
  EXPECT_EQ(r[1].backMode, TRANSPARENT);
  EXPECT_EQ(r[2].fontFace, "System");
  EXPECT_EQ(r[2].textColor, RGB(1, 2, 3));
  EXPECT_EQ(r[2].backMode, OPAQUE);
  // The only saved level was consumed by the restore, so restoring level 1 again fails.
  EXPECT_FALSE(RestoreDC(dc_, 1));  // nothing saved any more
  // These deletes succeed only because RestoreDC deselected the pen, brush and font that were
  // chosen after the save.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(GdiTest, ShapesEdgesAndHalftoneBrushesAreRecorded) {
  // A checkerboard pattern brush is marked as the halftone brush.
  const unsigned char bits[] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH halftone = CreatePatternBrush(pattern);
  // The bitmap is deleted at once, and the fill below still records the brush as halftone.
  DeleteObject(pattern);
  qvwin::ClearDrawRecords();
  RECT r{0, 0, 10, 10};
  FillRect(dc_, &r, halftone);
  // A system colour index plus 1 passed as a brush fills with that system colour; the record
  // carries GetSysColor(COLOR_BTNFACE).
  FillRect(dc_, &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
  RECT edge{10, 10, 50, 30};
  // The record keeps the rect as passed. BF_ADJUST then shrinks the caller's rect by the sunken
  // edge's two pixels on each side: left 10 to 12, bottom 30 to 28.
  DrawEdge(dc_, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // MoveToEx only sets the current position and makes no record; that is why four records are
  // expected. LineTo records from 1,1 to 5,1.
  MoveToEx(dc_, 1, 1, nullptr);
  LineTo(dc_, 5, 1);
  auto recs = qvwin::DrawRecords();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_TRUE(recs[0].brushHalftone);
  EXPECT_FALSE(recs[1].brushHalftone);
  EXPECT_EQ(recs[1].brushColor, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(recs[2].args, (std::vector<int32_t>{10, 10, 50, 30, EDGE_SUNKEN, BF_RECT | BF_ADJUST}));
  EXPECT_EQ(edge.left, 12);  // adjusted inside both borders
  EXPECT_EQ(edge.bottom, 28);
  EXPECT_EQ(recs[3].args, (std::vector<int32_t>{1, 1, 5, 1}));
  DeleteObject(halftone);
}

TEST_F(GdiTest, BlitsBetweenMemoryContextsCopyPixels) {
  HBITMAP a = CreateCompatibleBitmap(dc_, 4, 4);
  HGDIOBJ oldA = SelectObject(dc_, a);
  SetPixel(dc_, 1, 2, RGB(10, 20, 30));
  HDC other = CreateCompatibleDC(dc_);
  HBITMAP b = CreateCompatibleBitmap(other, 4, 4);
  HGDIOBJ oldB = SelectObject(other, b);
  // Copies source columns 0-1 to destination columns 2-3, so the pixel set at (1,2) arrives at
  // (3,2).
  ASSERT_TRUE(BitBlt(other, 2, 0, 2, 4, dc_, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(other, 3, 2), RGB(10, 20, 30));
  // Pixels outside the copied strip keep the new bitmap's initial black, and a point outside the 4
  // x 4 bitmap answers CLR_INVALID.
  EXPECT_EQ(GetPixel(other, 1, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(other, 9, 9), CLR_INVALID);
  // An opaque ExtTextOut fills its rectangle with the background colour.
  SetBkColor(other, RGB(7, 8, 9));
  RECT box{0, 0, 1, 1};
  // With ETO_OPAQUE and no characters, only the box is filled. Its right and bottom are exclusive,
  // so only (0,0) changes and (1,1) stays black.
  ExtTextOutA(other, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
  EXPECT_EQ(GetPixel(other, 0, 0), RGB(7, 8, 9));
  EXPECT_EQ(GetPixel(other, 1, 1), RGB(0, 0, 0));
  // A bitmap selected into one context cannot go into another.
  EXPECT_EQ(SelectObject(other, a), nullptr);
  // Both bitmaps are deselected and the extra context deleted before the bitmaps, or the deletes
  // and TearDown's checks would fail.
  SelectObject(other, oldB);
  SelectObject(dc_, oldA);
  DeleteDC(other);
  DeleteObject(a);
  DeleteObject(b);
}

// A 2 x 2 BMP resource of 8 bits with a four-colour table, rows bottom-up.
std::vector<unsigned char> SmallBmp() {
  // 40 bytes of BITMAPINFOHEADER, four 4-byte colour entries, then two pixel rows. Each row of 2
  // one-byte pixels is padded to 4 bytes, for 64 bytes in all.
  std::vector<unsigned char> bytes(40 + 4 * 4 + 2 * 4, 0);
  // Writes v little-endian, lowest byte first, as the header fields are stored.
  auto put32 = [&](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // Header fields by offset: size 40, width 2, height 2 (positive, so rows run bottom-up), one
  // plane at 12, 8 bits at 14, image size 8 at 20. The compression at 16 stays 0 for uncompressed.
  put32(0, 40);
  put32(4, 2);
  put32(8, 2);
  bytes[12] = 1;
  bytes[14] = 8;
  put32(20, 8);
  put32(32, 4);  // biClrUsed
  // Colour entries are stored blue, green, red, reserved, so entry 0 is red and entry 2 is blue.
  const unsigned char colours[4][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(&bytes[40], colours, sizeof colours);
  // Bottom row: 0 1; top row: 2 3.
  bytes[56] = 0;
  bytes[57] = 1;
  bytes[60] = 2;
  bytes[61] = 3;
  return bytes;
}

TEST_F(GdiTest, BitmapsDecodeFromResourcesAndMissingOnesFail) {
  // Static so the bytes and tables the registration points at stay valid while the module is
  // registered.
  static const std::vector<unsigned char> bmp = SmallBmp();
  static const rcdata::Binary binaries[] = {
      {rcdata::Number(rcdata::kTypeBitmap), rcdata::Number(167), bmp.data(), bmp.size()}};
  // Only the binary table is filled: one bitmap entry with id 167; the other tables are empty.
  static const rcdata::ModuleResources resources = {nullptr, 0, nullptr, 0, nullptr, 0, binaries, 1};
  rcdata::RegisterModule("gditest.dll", &resources);
  HINSTANCE instance = qvwin::ResourceModule("gditest.dll");
  HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCE(167));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  // GetObjectA answers the number of bytes it wrote, which is the whole BITMAP.
  ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  HGDIOBJ old = SelectObject(dc_, bitmap);
  // Device row 0 is the top, so the file's first, bottom row shows at y 1.
  EXPECT_EQ(GetPixel(dc_, 0, 1), RGB(255, 0, 0));      // bottom left: entry 0 (red)
  EXPECT_EQ(GetPixel(dc_, 1, 1), RGB(0, 255, 0));      // entry 1
  EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(0, 0, 255));      // top left: entry 2
  EXPECT_EQ(GetPixel(dc_, 1, 0), RGB(255, 255, 255));  // entry 3
  SelectObject(dc_, old);
  DeleteObject(bitmap);
  // The error is cleared first, so the code checked below is known to come from the failed load of
  // the absent id 168.
  SetLastError(0);
  EXPECT_EQ(LoadBitmapA(instance, MAKEINTRESOURCE(168)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // Pairs with the RegisterModule above, so no other test sees this module.
  rcdata::UnregisterModule("gditest.dll", &resources);
}

TEST_F(GdiTest, DeviceIndependentBitsAreDrawnWithTheirGeometryRecorded) {
  std::vector<unsigned char> bmp = SmallBmp();
  // The buffer starts with the header followed by the colour table, which is BITMAPINFO's layout,
  // so it can be read in place.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bmp.data());
  const unsigned char* bits = bmp.data() + 40 + 4 * 4;
  qvwin::ClearDrawRecords();
  SetStretchBltMode(dc_, COLORONCOLOR);
  // Answers the 2 scan lines drawn. Its record holds the eight geometry arguments, then the source
  // width, height and bit depth (2, 2, 8) taken from the header.
  EXPECT_EQ(SetDIBitsToDevice(dc_, 5, 6, 2, 2, 0, 0, 0, 2, bits, info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 3, 2, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
  // Null bits answer 0 and leave no record, so only two records are expected.
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 3, 2, 0, 0, 2, 2, nullptr, info, DIB_RGB_COLORS, SRCCOPY), 0);
  auto recs = qvwin::DrawRecords();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].op, "SetDIBitsToDevice");
  EXPECT_EQ(recs[0].args, (std::vector<int32_t>{5, 6, 2, 2, 0, 0, 0, 2, 2, 2, 8}));
  EXPECT_EQ(recs[1].op, "StretchDIBits");
  EXPECT_EQ(recs[1].args, (std::vector<int32_t>{0, 0, 3, 2, 0, 0, 2, 2, 2, 2, 8}));
  EXPECT_EQ(recs[1].rop, SRCCOPY);
  EXPECT_EQ(GetStretchBltMode(dc_), COLORONCOLOR);
}

TEST_F(GdiTest, PalettesAreSelectedAndRealizedWithTheDisplaysAnswer) {
  // LOGPALETTE already holds one entry, so space for two more gives the three entries set below.
  std::vector<unsigned char> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  PALETTEENTRY* e = lp->palPalEntry;
  e[0] = PALETTEENTRY{255, 0, 0, 0};
  e[1] = PALETTEENTRY{0, 255, 0, 0};
  e[2] = PALETTEENTRY{0, 0, 250, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  // A null buffer with count 0 asks only for the number of entries.
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
  // (10,10,240) lies closest to entry 2, (0,0,250).
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 10, 240)), 2u);
  qvwin::DisplayAnswers display;
  display.realizePalette = 12;
  qvwin::SetDisplay(display);
  HPALETTE old = SelectPalette(dc_, pal, FALSE);
  // A fresh memory context starts with the stock default palette, which must be reselected before
  // the palette can be deleted.
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  // RealizePalette answers whatever the display answers say.
  EXPECT_EQ(RealizePalette(dc_), 12u);
  display.bitsPerPixel = 24;  // no palette device: nothing to realise
  qvwin::SetDisplay(display);
  EXPECT_EQ(RealizePalette(dc_), 0u);
  EXPECT_EQ(GetDeviceCaps(dc_, RASTERCAPS) & RC_PALETTE, 0);
  // Both realizations are recorded, including the one at 24 bits that answered 0.
  auto recs = qvwin::DrawRecords();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].op, "RealizePalette");
  EXPECT_EQ(recs[0].palette, pal);
  SelectPalette(dc_, old, FALSE);
  DeleteObject(pal);
}

TEST_F(GdiTest, DeviceCapsSystemColoursAndMulDiv) {
  EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc_, BITSPIXEL), 8);
  EXPECT_NE(GetDeviceCaps(dc_, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  struct Case {
    int a, b, c, expected;
  };
  // MulDiv rounds to nearest with halves going away from zero: 8 x 96 / 72 = 10.67 gives 11, 1 / 2
  // gives 1, -1 / 2 gives -1, -15 / 2 gives -8. A zero divisor answers -1. The last case shows the
  // product is not cut to 32 bits before the division.
  const Case cases[] = {{8, 96, 72, 11}, {10, 96, 72, 13}, {1, 1, 2, 1}, {-1, 1, 2, -1},
                        {7, 1, 0, -1},   {3, -5, 2, -8},   {0, 5, 3, 0}, {0x7FFFFFFF, 2, 2, 0x7FFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
  // Bad handles answer failure.
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
  // 0x99 is a handle that was never issued; drawing with it fails.
  EXPECT_FALSE(TextOutA(reinterpret_cast<HDC>(static_cast<uintptr_t>(0x99)), 0, 0, "x", 1));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x99))));
}

TEST_F(GdiTest, WindowContextsComeFromPaintingAndAreReleased) {
  HWND w = CreateWindowExA(0, "STATIC", "Label", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  qvwin::ClearDrawRecords();
  // A window context names its window, and its draw records carry that window.
  HDC hdc = GetDC(w);
  EXPECT_EQ(WindowFromDC(hdc), w);
  TextOutA(hdc, 0, 0, "x", 1);
  EXPECT_EQ(qvwin::DrawRecords().back().window, w);
  // Only the first release succeeds. The context must be released before TearDown, which counts
  // live contexts.
  EXPECT_EQ(ReleaseDC(w, hdc), 1);
  EXPECT_EQ(ReleaseDC(w, hdc), 0);
  // A static control paints its text when the window is updated.
  qvwin::ClearDrawRecords();
  // Invalidating and then updating makes the static control paint, and that paint records its
  // window text.
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  bool drewLabel = false;
  for (const auto& r : qvwin::DrawRecords())
    if (r.text == "Label") drewLabel = true;
  EXPECT_TRUE(drewLabel);
  DestroyWindow(w);
}

}  // namespace
