// Text: fixed, documented font metrics (README.md), text out, ExtTextOut, DrawText
// with "&" prefixes and word breaks, extents and metrics.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "ui_internal.h"

namespace qvgdi {
namespace {

// Faces are matched case-insensitively against these whole names; any face listed here gets the
// single fixed advance in CharWidth instead of the proportional table.
bool FixedPitchFace(std::string_view face) {
  for (const char* f : {"Courier", "Courier New", "Terminal", "Fixedsys", "Lucida Console"})
    if (qvui::EqualNoCase(face, f)) return true;
  return false;
}

// Width of faces relative to the base table, in percent.
int FaceScale(std::string_view face) {
  // The percentage multiplies the table advance in CharWidth; any other face, including the stock
  // System face, stays at 100.
  if (qvui::EqualNoCase(face, "Verdana")) return 115;
  if (qvui::EqualNoCase(face, "Tahoma")) return 95;
  if (qvui::EqualNoCase(face, "Times New Roman")) return 90;
  return 100;
}

// Advance of a character in thousandths of the em, for proportional faces.
int Thousandths(unsigned char c) {
  // Earlier tests win, so 'I' is narrow (250) and 'M' and 'W' are wide (833) before the A–Z rule
  // is reached; any character not listed, including bytes above 0x7F, gets 556.
  if (c == ' ') return 278;
  if (std::strchr("ilIj.,;:'!|`", c) != nullptr) return 250;
  if (std::strchr("frt()[]{}-/\\\"", c) != nullptr) return 333;
  if (std::strchr("mwMW@", c) != nullptr) return 833;
  if (c >= 'A' && c <= 'Z') return 667;
  if (c >= '0' && c <= '9') return 556;
  if (c >= 'a' && c <= 'z') return 500;
  return 556;
}

// Used whenever a context has no selected font or its handle is not a font object; it is built
// once, on first use, as a bold face with cell height 16, which EmOf turns into an em of 13.
const LOGFONTA& StockSystemFont() {
  static LOGFONTA system = [] {
    LOGFONTA lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "System");
    return lf;
  }();
  return system;
}

// The em (character height without internal leading) of a font in pixels.
int EmOf(const LOGFONTA& f) {
  // A negative height gives the character height directly; a positive height is a cell height, so
  // the em is five sixths of it: 16 gives 16*5/6 = 13. Zero picks a default em of 13.
  if (f.lfHeight < 0) return static_cast<int>(-f.lfHeight);
  if (f.lfHeight > 0) return std::max(1, static_cast<int>(f.lfHeight) * 5 / 6);
  return 13;
}

// One output line of DrawTextA after prefix handling; underline stays -1 when no character is
// marked.
struct Line {
  std::string text;    // prefixes resolved
  int underline = -1;  // index of the underlined character
};

// Resolves '&' prefixes: "&&" is one '&', '&x' underlines x.
Line Prefixed(std::string_view raw, bool noPrefix) {
  // A '&' followed by another '&' emits one '&'. Followed by any other character, it marks the
  // index that character will take in text and is itself dropped. A trailing lone '&' is dropped
  // with no mark. With several marks the last one wins: "&a&b" gives "ab" with underline 1.
  Line line;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (!noPrefix && c == '&') {
      if (i + 1 < raw.size() && raw[i + 1] == '&') {
        line.text += '&';
        ++i;
      } else if (i + 1 < raw.size()) {
        line.underline = static_cast<int>(line.text.size());
      }
      continue;
    }
    line.text += c;
  }
  return line;
}

}  // namespace

// The selected font of the context, or the stock system font when the selected handle is not a
// live font object.
const LOGFONTA& FontOf(const Dc& dc) {
  const Object* f = FindObject(dc.state.font, Kind::Font);
  return f != nullptr ? f->font : StockSystemFont();
}

int CharWidth(const LOGFONTA& font, unsigned char c) {
  int em = EmOf(font);
  int width;
  // Fixed faces advance 0.6 em, rounded: em 13 gives (7800+500)/1000 = 8. Proportional faces scale
  // the per-mille table by the face percentage and round: em 13, 'a', Verdana gives
  // (13*500*115+50000)/100000 = 7.
  if (FixedPitchFace(font.lfFaceName))
    width = (em * 600 + 500) / 1000;
  else
    width = (em * Thousandths(c) * FaceScale(font.lfFaceName) + 50000) / 100000;
  // Semibold and heavier weights add one pixel, and the result is never below one, so every
  // character advances.
  if (font.lfWeight >= FW_SEMIBOLD) width += 1;
  return std::max(width, 1);
}

TEXTMETRICA Metrics(const LOGFONTA& font) {
  TEXTMETRICA tm{};
  int em = EmOf(font);
  // Internal leading is a fifth of the em rounded up, and the descent is a fifth of the cell
  // rounded up. Em 13 gives internal 3, cell 16, descent 4 and ascent 12, so a positive lfHeight
  // of 16 comes back as tmHeight 16.
  int internal = (em + 4) / 5;
  int cell = em + internal;
  tm.tmHeight = cell;
  tm.tmDescent = (cell + 4) / 5;
  tm.tmAscent = cell - tm.tmDescent;
  tm.tmInternalLeading = internal;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = CharWidth(font, 'x');
  tm.tmMaxCharWidth = CharWidth(font, 'W');
  tm.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x80;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.lfItalic;
  tm.tmUnderlined = font.lfUnderline;
  tm.tmStruckOut = font.lfStrikeOut;
  // The TMPF_FIXED_PITCH bit is set for proportional faces and clear for fixed ones, following
  // GDI, where that bit means variable pitch.
  tm.tmPitchAndFamily = static_cast<BYTE>((FixedPitchFace(font.lfFaceName) ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE |
                                          FF_SWISS);
  tm.tmCharSet = font.lfCharSet;
  return tm;
}

int TextWidth(const LOGFONTA& font, std::string_view text, int charExtra) {
  int width = 0;
  // charExtra is added after every character, so n characters add n*charExtra; empty text gives 0.
  for (char c : text) width += CharWidth(font, static_cast<unsigned char>(c)) + charExtra;
  return width;
}

SIZE TextExtent(HFONT font, std::string_view text) {
  const Object* f = FindObject(font, Kind::Font);
  const LOGFONTA& lf = f != nullptr ? f->font : StockSystemFont();
  // The height is the font's cell height whatever the text is, so empty text gives zero width and
  // full height; charExtra is not applied here.
  return SIZE{TextWidth(lf, text, 0), Metrics(lf).tmHeight};
}

TEXTMETRICA FontMetrics(HFONT font) {
  const Object* f = FindObject(font, Kind::Font);
  return Metrics(f != nullptr ? f->font : StockSystemFont());
}

}  // namespace qvgdi

using namespace qvgdi;

namespace {

std::string_view Counted(LPCSTR s, int count) {
  // A negative count reads up to the terminator; a null string gives an empty view whatever the
  // count.
  if (s == nullptr) return {};
  return count < 0 ? std::string_view(s) : std::string_view(s, static_cast<size_t>(count));
}

// Moves the current position after a text when the context updates it.
void AfterText(Dc& dc, int x, int width) {
  // Only x moves and y keeps its value, so consecutive TA_UPDATECP text calls continue along one
  // line.
  if (dc.state.align & TA_UPDATECP) dc.state.position.x = x + width;
}

}  // namespace

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR s, int count) {
  Dc* dc = FindDc(hdc);
  // A negative count is refused here, so TextOutA never uses the terminator form of Counted; a
  // null string is accepted only with a zero count.
  if (dc == nullptr || count < 0 || (s == nullptr && count > 0)) return FALSE;
  std::string_view text = Counted(s, count);
  // With TA_UPDATECP the given coordinates are ignored and the current position is used; AfterText
  // then advances it past the text.
  if (dc->state.align & TA_UPDATECP) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  Record(*dc, "TextOut", {x, y}).text = std::string(text);
  AfterText(*dc, x, TextWidth(FontOf(*dc), text, dc->state.charExtra));
  return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const INT* dx) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || (s == nullptr && count > 0)) return FALSE;
  std::string_view text = s != nullptr ? std::string_view(s, count) : std::string_view();
  RECT r = rect != nullptr ? *rect : RECT{};
  // The rectangle is filled with the background colour before the text is recorded, and only when
  // both ETO_OPAQUE and a rectangle are given; an absent rectangle is recorded as zeros.
  if ((options & ETO_OPAQUE) && rect != nullptr) FillPixels(*dc, r, dc->state.back);
  auto& rec = Record(*dc, "ExtTextOut", {x, y, static_cast<int32_t>(options), r.left, r.top, r.right, r.bottom});
  rec.text = std::string(text);
  int width = 0;
  // With a dx array, the advance is the sum of its first count entries, which replaces the font
  // widths and charExtra; dx must hold count values.
  if (dx != nullptr) {
    for (UINT i = 0; i < count; ++i) width += dx[i];
  } else {
    width = TextWidth(FontOf(*dc), text, dc->state.charExtra);
  }
  AfterText(*dc, x, width);
  return TRUE;
}

int WINAPI DrawTextA(HDC hdc, LPCSTR s, int count, LPRECT rect, UINT format) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || rect == nullptr) return 0;
  std::string_view raw = Counted(s, count);
  const LOGFONTA& font = FontOf(*dc);
  TEXTMETRICA tm = Metrics(font);
  // DT_EXTERNALLEADING adds Metrics' external leading, which is always 0, so the line height is
  // the cell height.
  int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  bool noPrefix = (format & DT_NOPREFIX) != 0;
  int extra = dc->state.charExtra;
  int avail = rect->right - rect->left;

  // Splits into lines: at line ends unless single-line, and at blanks when word-breaking.
  std::vector<std::string> pieces;
  // Single-line mode drops every CR and LF, joining the text into one line. Otherwise CRLF, a lone
  // CR and a lone LF each end a piece, and a trailing break leaves one last empty piece.
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : raw)
      if (c != '\r' && c != '\n') one += c;
    pieces.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '\r') {
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        pieces.push_back(cur);
        cur.clear();
      } else if (c == '\n') {
        pieces.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    pieces.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string& piece : pieces) {
    // Without word-breaking, or in single-line mode, each piece becomes one line however wide it
    // is.
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(Prefixed(piece, noPrefix));
      continue;
    }
    // Greedy word wrap: words are kept whole; a word wider than the line stands alone.
    std::string line;
    size_t i = 0;
    while (i < piece.size()) {
      size_t end = piece.find(' ', i);
      if (end == std::string::npos) end = piece.size();
      std::string word = piece.substr(i, end - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      // The width test uses the candidate with prefixes resolved, so '&' marks do not count. An
      // empty current line always takes the word, so an over-wide word, or a zero or negative
      // width, still makes progress. Splitting at each single space turns runs of spaces into
      // empty words, and each of those keeps one space.
      if (!line.empty() && TextWidth(font, Prefixed(candidate, noPrefix).text, extra) > avail) {
        lines.push_back(Prefixed(line, noPrefix));
        line = word;
      } else {
        line = candidate;
      }
      // This skips the space; after the last word it runs past the end and stops the loop, so a
      // trailing space adds nothing.
      i = end + 1;
    }
    lines.push_back(Prefixed(line, noPrefix));
  }

  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, TextWidth(font, l.text, extra));
  int height = static_cast<int>(lines.size()) * lineHeight;
  // DT_CALCRECT only resizes the rectangle to the widest line and the total height, and records
  // nothing.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  // Vertical alignment applies only in single-line mode; DT_BOTTOM is tested last, so it wins over
  // DT_VCENTER.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  for (const Line& l : lines) {
    int width = TextWidth(font, l.text, extra);
    int x = rect->left;
    // DT_RIGHT is tested after DT_CENTER and so wins. Centring halves the spare width, which goes
    // negative for a line wider than the rectangle.
    if (format & DT_CENTER) x = rect->left + (avail - width) / 2;
    if (format & DT_RIGHT) x = rect->right - width;
    // Each line gets its own record, carrying the resolved text and the underline index from
    // Prefixed.
    auto& rec = Record(*dc, "DrawText",
                       {x, y, rect->left, rect->top, rect->right, rect->bottom, static_cast<int32_t>(format)});
    rec.text = l.text;
    rec.underline = l.underline;
    y += lineHeight;
  }
  // This returns the total height of all lines, the same value as in the DT_CALCRECT case.
  return height;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR s, int count, LPSIZE size) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || size == nullptr || count < 0 || (s == nullptr && count > 0)) return FALSE;
  const LOGFONTA& font = FontOf(*dc);
  // Unlike TextExtent, the width here includes the context's charExtra.
  size->cx = TextWidth(font, Counted(s, count), dc->state.charExtra);
  size->cy = Metrics(font).tmHeight;
  return TRUE;
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR s, int count, LPSIZE size) {
  return GetTextExtentPoint32A(hdc, s, count, size);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || tm == nullptr) return FALSE;
  *tm = Metrics(FontOf(*dc));
  return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int size, LPSTR out) {
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  std::string face = FontOf(*dc).lfFaceName;
  // A null buffer asks for the size needed, counting the terminator.
  if (out == nullptr) return static_cast<int>(face.size()) + 1;
  return qvui::CopyOut(face, out, size);
}

BOOL WINAPI GetCharWidthA(HDC hdc, UINT first, UINT last, INT* out) {
  Dc* dc = FindDc(hdc);
  // Only characters 0 to 0xFF are answered, and out must hold last - first + 1 entries.
  if (dc == nullptr || out == nullptr || first > last || last > 0xFF) return FALSE;
  const LOGFONTA& font = FontOf(*dc);
  for (UINT c = first; c <= last; ++c) out[c - first] = CharWidth(font, static_cast<unsigned char>(c));
  return TRUE;
}
