// Bitmaps and drawing: CXDib, CXImageList and CXDC, checked through the recording
// device contexts.
#include <cstring>

#include "ui/ui_bitmap.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class BitmapTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Each test loads its bitmaps and strips by resource id after UseTestResources(true).
    UseTestResources(true);
  }
};

// Throws the framework's memory exception.
template <typename F>
bool ThrowsMemory(F f) {
  // Returns true only for CMemoryException*. The caught object is freed with Delete, as that
  // exception type requires, and any other exception passes through.
  try {
    f();
  } catch (CMemoryException* e) {
    e->Delete();
    return true;
  }
  return false;
}

// The bits size comes from width, height and bit depth, with each row padded to 4 bytes. At 8
// bits, 5 wide gives 8-byte rows, times 3 rows = 24. At 24 bits, 4 wide gives 12 bytes, times 2 =
// 24. At 32 bits, 3 wide also gives 12 bytes, times 2 = 24. The 16 table bytes are four 4-byte
// entries.
TEST_F(BitmapTest, LoadSizesBitsFromTheHeaderWhateverBiSizeImageSays) {
  struct Case {
    const char* what;
    UINT id;
    int32_t width, height, tableBytes;
    uint32_t bitsSize;
    bool palette;
  } const cases[] = {
      {"8 bits, biSizeImage 0: rows of 8 bytes", 1, 5, 3, 16, 24, true},
      {"8 bits, resource holds 7 of 24 bytes", 2, 5, 3, 16, 24, true},
      {"24 bits: no colour table", 3, 4, 2, 0, 24, false},
      {"32 bits, biSizeImage 0: no 1 << 32 entries", 4, 3, 2, 0, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CXDib dib;
    dib.Load(c.id);
    EXPECT_EQ(dib.Width(), c.width);
    EXPECT_EQ(dib.Height(), c.height);
    EXPECT_EQ(dib.GetColorTableSize(), c.tableBytes);
    EXPECT_EQ(dib.GetBitsSize(), c.bitsSize);
    EXPECT_EQ(dib.GetPalette() != nullptr, c.palette);
    // Every byte of the bits is there to be read (AddressSanitizer watches).
    const auto* bits = static_cast<const unsigned char*>(dib.GetBits());
    unsigned sum = 0;
    // Every byte up to GetBitsSize() is read, so any shortfall in the buffer shows up as an
    // out-of-bounds read.
    for (uint32_t i = 0; i < dib.GetBitsSize(); ++i) sum += bits[i];
    (void)sum;
  }
}

TEST_F(BitmapTest, ShortResourceCopiesWhatItHoldsAndZeroesTheRest) {
  CXDib dib;
  dib.Load(2);
  const auto* bits = static_cast<const unsigned char*>(dib.GetBits());
  EXPECT_EQ(bits[5], 0);  // padding of row 0
  EXPECT_EQ(bits[6], 0);
  EXPECT_EQ(bits[8], 0);  // beyond the resource
  EXPECT_EQ(bits[23], 0);
  CXDib full;
  full.Load(1);
  const auto* fullBits = static_cast<const unsigned char*>(full.GetBits());
  // With 8-byte rows, byte 8 is the first pixel of row 1.
  EXPECT_EQ(fullBits[8], 1);  // row 1 is colour 1 where the resource has it
}

TEST_F(BitmapTest, PaletteTakesTheColourTable) {
  CXDib dib;
  dib.Load(1);
  ASSERT_NE(dib.GetPalette(), nullptr);
  // The four entries match the 16-byte colour table. peFlags comes out 0 for every entry checked.
  EXPECT_EQ(dib.GetPalette()->GetEntryCount(), 4u);
  PALETTEENTRY entries[4];
  dib.GetPalette()->GetPaletteEntries(0, 4, entries);
  EXPECT_EQ(entries[1].peRed, 255);
  EXPECT_EQ(entries[1].peGreen, 0);
  EXPECT_EQ(entries[3].peBlue, 255);
  EXPECT_EQ(entries[3].peFlags, 0);
}

TEST_F(BitmapTest, MissingResourceThrowsAndLeavesNothing) {
  const int before = qvwin::LiveGdiObjects();
  CXDib dib;
  // A missing resource throws the memory exception and leaves the object unloaded, without a
  // palette, and with no GDI object left behind.
  EXPECT_TRUE(ThrowsMemory([&] { dib.Load(99); }));
  EXPECT_FALSE(dib.IsLoaded());
  EXPECT_EQ(dib.GetPalette(), nullptr);
  EXPECT_EQ(qvwin::LiveGdiObjects(), before);
}

TEST_F(BitmapTest, DrawIsUnstretchedOnlyAtTheSourceSize) {
  HWND host = MakeHost();
  CXDib palette8, rgb;
  palette8.Load(1);
  rgb.Load(3);
  {
    CClientDC dc(CWnd::FromHandle(host));
    qvwin::ClearDrawRecords();
    // Only a destination exactly the source's 5 by 3 size is drawn unstretched. One pixel wider (6
    // by 3) goes through StretchDIBits.
    palette8.Draw(&dc, CRect(10, 20, 15, 23));
    palette8.Draw(&dc, CRect(10, 20, 16, 23));
    const RECT lowerRight{2, 1, 5, 3};
    // A 3 by 2 source part into a 3 by 2 destination also draws unstretched. Its xSrc is the
    // rectangle's left, 2, and its ySrc is 3 - 3 = 0, measured up from the bottom.
    palette8.Draw(&dc, CRect(0, 0, 3, 2), &lowerRight);
    rgb.Draw(&dc, CRect(0, 0, 4, 2));
    // The stretch mode is set only for the draw and is restored afterwards.
    EXPECT_EQ(::GetStretchBltMode(dc.m_hDC), BLACKONWHITE);  // put back
  }
  auto unstretched = Records("SetDIBitsToDevice", host);
  auto stretched = Records("StretchDIBits", host);
  ASSERT_EQ(unstretched.size(), 3u);
  ASSERT_EQ(stretched.size(), 1u);
  EXPECT_EQ(unstretched[0].args, (std::vector<int32_t>{10, 20, 5, 3, 0, 0, 0, 3, 5, 3, 8}));
  EXPECT_EQ(stretched[0].args, (std::vector<int32_t>{10, 20, 6, 3, 0, 0, 5, 3, 5, 3, 8}));
  // The source's rows count from the bitmap's bottom: rows 1-2 of 3 start at row 0.
  EXPECT_EQ(unstretched[1].args[4], 2);
  EXPECT_EQ(unstretched[1].args[5], 0);
  // The 8-bit bitmap draws with its palette; the 24-bit one with the context's own.
  EXPECT_EQ(unstretched[0].palette, static_cast<HPALETTE>(palette8.GetPalette()->GetSafeHandle()));
  EXPECT_NE(unstretched[2].palette, unstretched[0].palette);
  // The palette was realised for the 8-bit bitmap only.
  EXPECT_EQ(Records("RealizePalette", host).size(), 3u);
}

TEST_F(BitmapTest, ImageListCutsCellsAndDrawsOne) {
  HWND host = MakeHost();
  CXImageList strip;
  // Cells come out 16 by 16, so cell 3 is copied from x = 3 * 16 = 48 in the strip, as a single
  // SRCCOPY blit.
  ASSERT_TRUE(strip.Load(5, 10, 1));
  EXPECT_EQ(strip.CellWidth(), 16);
  EXPECT_EQ(strip.CellHeight(), 16);
  {
    CClientDC dc(CWnd::FromHandle(host));
    qvwin::ClearDrawRecords();
    CXDC(&dc).DrawImage(7, 9, strip, 3, 0);
  }
  auto blits = Records("BitBlt", host);
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].args, (std::vector<int32_t>{7, 9, 16, 16, 48, 0}));
  EXPECT_EQ(blits[0].rop, SRCCOPY);
  CXImageList missing;
  // Unlike CXDib, a missing resource gives false here instead of throwing.
  EXPECT_FALSE(missing.Load(99, 2, 1));
}

TEST_F(BitmapTest, AmpersandsDoubledOrRemoved) {
  // true doubles each ampersand and false removes it, and an empty string stays empty.
  EXPECT_STREQ(DoubleAmpersands("Salt & pepper", true), "Salt && pepper");
  EXPECT_STREQ(DoubleAmpersands("&File", false), "File");
  EXPECT_STREQ(DoubleAmpersands("", true), "");
}

TEST_F(BitmapTest, DrawingOperationsKeepTheContextAsTheyFoundIt) {
  HWND host = MakeHost();
  CClientDC dc(CWnd::FromHandle(host));
  CXDC x(&dc);
  dc.SetTextColor(RGB(1, 2, 3));
  dc.SetBkColor(RGB(4, 5, 6));
  dc.SetBkMode(OPAQUE);
  HGDIOBJ pen = ::GetCurrentObject(dc.m_hDC, OBJ_PEN);
  HGDIOBJ brush = ::GetCurrentObject(dc.m_hDC, OBJ_BRUSH);
  qvwin::ClearDrawRecords();

  // The text's own ampersand is drawn as it is, with nothing underlined (underline -1).
  x.DrawText(CRect(0, 0, 100, 20), "Salt & pepper", DT_SINGLELINE, RGB(255, 0, 0), CXDC::kTransparent);
  x.TextOut(3, 4, "on grey", RGB(0, 0, 0), RGB(192, 192, 192));
  CBrush red(RGB(255, 0, 0));
  x.FillRect(CRect(10, 10, 20, 15), &red);
  x.DottedVLine(30, 5, 9, RGB(128, 128, 128));
  // A horizontal line at y 40 from x 2 to 8 becomes the rectangle {2, 40, 9, 42}.
  x.DottedHLine(40, 2, 8, RGB(128, 128, 128));
  x.LineTo(50, 50, RGB(0, 0, 255));

  auto texts = Records("DrawText", host);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Salt & pepper");  // shown, not a mnemonic
  EXPECT_EQ(texts[0].underline, -1);
  EXPECT_EQ(texts[0].textColor, RGB(255, 0, 0));
  EXPECT_EQ(texts[0].backMode, TRANSPARENT);
  auto outs = Records("TextOut", host);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].backMode, OPAQUE);
  EXPECT_EQ(outs[0].backColor, RGB(192, 192, 192));

  auto rects = Records("Rectangle", host);
  ASSERT_EQ(rects.size(), 3u);
  // FillRect includes right and bottom; the dotted lines are one pixel wide (a null pen
  // leaves the right and bottom edges out) and include both ends.
  EXPECT_EQ(rects[0].args, (std::vector<int32_t>{10, 10, 21, 16}));
  EXPECT_EQ(rects[0].penStyle, static_cast<uint32_t>(PS_NULL));
  EXPECT_EQ(rects[0].brushColor, RGB(255, 0, 0));
  EXPECT_EQ(rects[1].args, (std::vector<int32_t>{30, 5, 32, 10}));
  // The dotted lines fill with a halftone brush whose dots take the text colour, which is why the
  // recorded text colour is the line's grey.
  EXPECT_TRUE(rects[1].brushHalftone);
  EXPECT_EQ(rects[1].textColor, RGB(128, 128, 128));
  EXPECT_EQ(rects[2].args, (std::vector<int32_t>{2, 40, 9, 42}));
  auto lines = Records("LineTo", host);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].penColor, RGB(0, 0, 255));
  EXPECT_EQ(lines[0].penWidth, 1);

  // Colours, background mode, pen and brush all match what was set before the calls, so each
  // operation has put back what it changed.
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetBkColor(), RGB(4, 5, 6));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_PEN), pen);
  EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_BRUSH), brush);
}

TEST_F(BitmapTest, PaintContextFontFollowsPointsAndIsDeletedWithIt) {
  HWND host = MakeHost();
  const int before = qvwin::LiveGdiObjects();
  ::InvalidateRect(host, nullptr, TRUE);
  {
    CXPaintDC dc(CWnd::FromHandle(host));
    dc.SetFont("Arial", 8, FW_BOLD);
    // The second SetFont replaces the first font. Only one extra GDI object is alive while the
    // context lives, and the context's destruction deletes it.
    dc.SetFont("Arial", 7, FW_NORMAL);
    dc.X().TextOut(0, 0, "small");
    EXPECT_EQ(qvwin::LiveGdiObjects(), before + 1);
  }
  auto outs = Records("TextOut", host);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].fontFace, "Arial");
  EXPECT_EQ(outs[0].fontHeight, -9);  // -MulDiv(7, 96, 72)
  EXPECT_EQ(outs[0].fontWeight, FW_NORMAL);
  EXPECT_EQ(qvwin::LiveGdiObjects(), before);
}

}  // namespace
}  // namespace ui_test
