// Control, the base of the add-in's custom controls: a Window that keeps the font
// WM_SETFONT gives it.
#pragma once

#include "ui/ui_window.h"

class Control : public Window {
 public:
  HFONT GetControlFont() const { return m_font; }

  LRESULT OnSetFontMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetFontMessage(WPARAM wParam, LPARAM lParam);

 protected:
  HFONT m_font = nullptr;  // null until WM_SETFONT gives one

  DECLARE_MESSAGE_MAP()
};

// The WM_COMMAND notifications of the custom controls to their parents.
enum : UINT {
  kNotifyCheckChanged = 9,  // a check mark changed (list, drop-down)
  kNotifyDropClosed = 8,    // a drop-down's popup closed
};
