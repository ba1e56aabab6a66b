/*
 * Records the font of each WM_SETFONT after the default handling has run, and answers WM_GETFONT
 * with that font, falling back to the default handling until one has arrived.
 */
#include "ui/ui_control.h"

BEGIN_MESSAGE_MAP(Control, CWnd)
ON_MESSAGE(WM_SETFONT, OnSetFontMessage)
ON_MESSAGE(WM_GETFONT, OnGetFontMessage)
END_MESSAGE_MAP()

LRESULT Control::OnSetFontMessage(WPARAM wParam, LPARAM) {
  const LRESULT answer = Default();
  m_font = reinterpret_cast<HFONT>(wParam);
  return answer;
}

LRESULT Control::OnGetFontMessage(WPARAM, LPARAM) {
  if (m_font != nullptr) return reinterpret_cast<LRESULT>(m_font);
  return Default();
}
