// ControlBitmapButton: a flat button showing a picture, framed only while the mouse is
// over it or while it is pressed or checked; a push button or a toggle.
#pragma once

#include <cstdint>

#include "ui/ui_bitmap.h"
#include "ui/ui_control.h"

class ControlBitmapButton : public Control {
 public:
  static constexpr uint32_t kToggle = 1, kChecked = 2, kHot = 4, kHeld = 8;

  // Loads the bitmap as one cell (two for a toggle: normal, checked) and creates the
  // button as a visible child.
  bool Create(const RECT& rect, CWnd* parent, UINT id, UINT bitmapId, bool toggle);
  bool IsChecked() const { return (m_state & kChecked) != 0; }
  // Changes the checked state and tells the parent (BN_CLICKED); nothing when it
  // already has that state.
  void SetCheck(bool checked);
  uint32_t State() const { return m_state; }

  LRESULT OnPaintMessage(WPARAM, LPARAM);
  LRESULT OnMouseMoveMessage(WPARAM keys, LPARAM point);
  LRESULT OnLButtonDownMessage(WPARAM keys, LPARAM point);
  LRESULT OnLButtonUpMessage(WPARAM keys, LPARAM point);

 private:
  void Track(bool held, POINT point);
  void NotifyParent();

  CXImageList m_images;
  uint32_t m_state = 0;

  DECLARE_MESSAGE_MAP()
};
