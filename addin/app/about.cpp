/*
 * Draws the About box by hand: the constructor loads the bitmap and stores the version, build date
 * and module lines, and the WM_PAINT handler paints them at fixed pixel places on every paint. The
 * module lines either come from the caller or are read from the registered module list in its
 * order. Only the module frame's width and the footer follow the client rectangle.
 */
#include "app/about.h"

#include <cstdarg>

#include "stats/stat_test.h"

namespace {
// CStr::FormatMessage under a name that Windows' FormatMessage macro leaves alone.
CStr ComposeMessage(uint32_t id, const char* argFormat, ...) {
  // The arguments after argFormat go on as one va_list to the V form, and va_end closes it before
  // returning.
  va_list args;
  va_start(args, argFormat);
  CStr text = CStr::FormatMessageV(id, argFormat, args);
  va_end(args);
  return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(DialogAbout, Dialog)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
END_MESSAGE_MAP()

DialogAbout::DialogAbout(CWnd* parent, int32_t versionHundredths, const char* buildDate,
                         std::vector<ModuleLine> modules)
    : Dialog(kTemplateId, parent),
      m_version(versionHundredths),
      m_buildDate(buildDate),
      m_modules(std::move(modules)) {
  // A bitmap that fails to load throws a framework exception, which is deleted here, so the box
  // still opens and simply shows no picture.
  try {
    m_bitmap.Load(kBitmapId);
    m_palette = m_bitmap.GetPalette();
  } catch (CException* e) {
    e->Delete();
  }
}

DialogAbout::DialogAbout(CWnd* parent, int32_t versionHundredths, const char* buildDate)
    : DialogAbout(parent, versionHundredths, buildDate, RegisteredModules()) {}

std::vector<DialogAbout::ModuleLine> DialogAbout::RegisteredModules() {
  std::vector<ModuleLine> lines;
  for (const Module* module = Module::First(); module; module = module->Next())
    lines.push_back({module->GetName(), module->VersionText()});
  return lines;
}

LRESULT DialogAbout::OnPaintMessage(WPARAM, LPARAM) {
  CXPaintDC dc(this);
  CXDC x(&dc);
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  const COLORREF black = RGB(0, 0, 0);
  x.DrawDib(0, 0, m_bitmap);

  dc.SetFont("Arial", 8, FW_BOLD);
  // Example: 132 hundredths gives "1.32", followed by the build date in parentheses.
  const CStr versionText = CStr::Format("%1.2f (%s)", m_version / 100.0, m_buildDate.c_str());
  const CStr versionLine = CStr("  ") + ComposeMessage(IDS_ABOUT_VERSION, "%s", versionText.c_str());
  x.TextOut(210, 24, versionLine, black, CXDC::kTransparent);
  x.TextOut(97, 40, CStr::Load(IDS_ABOUT_NOTICE), black, CXDC::kTransparent);

  dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  // The frame and the versions' right edge follow the client width. Example: a client 400 wide
  // gives width 280 and versions ending at x = 374.
  const int width = client.Width() - 120;
  x.TextOut(100, 155, CStr::Load(IDS_ABOUT_MODULES), black, CXDC::kTransparent);
  dc.SetFont("Arial", 8, FW_NORMAL);
  CRect frame(94, 169, 100 + width, 239);
  dc.DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);
  // Each module takes a 13-pixel row, with its name at the left and its version right-aligned by
  // its measured width.
  int y = 173;
  for (const ModuleLine& module : m_modules) {
    x.TextOut(100, y, module.name, black, CXDC::kTransparent);
    const int right = 100 + width - 6;
    x.TextOut(right - x.GetTextWidth(module.version), y, module.version, black, CXDC::kTransparent);
    y += 13;
  }

  CRect line(10, client.bottom - 64, client.right - 10, client.bottom - 62);
  dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
  dc.SetFont("Arial", 7, FW_NORMAL);
  CRect copyright(10, client.bottom - 54, client.right - 10, client.bottom);
  x.DrawText(copyright, CStr::Load(IDS_ABOUT_COPYRIGHT), DT_SINGLELINE | DT_NOPREFIX, black, CXDC::kTransparent);
  CRect licence(10, client.bottom - 43, client.right - 80, client.bottom);
  x.DrawText(licence, CStr::Load(IDS_ABOUT_LICENCE), DT_WORDBREAK | DT_NOPREFIX, black, CXDC::kTransparent);
  return 0;
}
