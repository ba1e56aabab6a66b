// ControlHypothesis: the alternative hypothesis of a test as a drop-down list of three
// owner-drawn items, each a left text, a symbol (not equal, less or equal, greater or
// equal) and a right text, with an optional square side button that starts the swap
// of the two sides.
//
// The parameters dialog talks to it through SetTexts and the choice (0, 1, 2).
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "framework/afxwin.h"
#include "framework/controls.h"
#include "ui/ui_button.h"

class ControlHypothesis : public CComboBox {
 public:
  ControlHypothesis() = default;
  ~ControlHypothesis() override;

  // field: the selection field's rectangle (the dropped list extends 54 pixels below).
  // buttonId 0: no side button; else a push-mode bitmap button (bitmap 150) with that id,
  // as high as the field and 4 pixels to its right. rowHeight: the field's height on
  // shells before Windows 95.
  bool Create(const RECT& field, CWnd* parent, UINT buttonId, UINT id = 0, int32_t rowHeight = 15);
  // Stores both texts; a control that exists redraws at once.
  void SetTexts(const char* left, const char* right);
  const CStr& LeftText() const { return m_left; }
  const CStr& RightText() const { return m_right; }
  int32_t GetChoice() const { return GetCurSel(); }
  void SetChoice(int32_t choice) { SetCurSel(choice); }
  ControlBitmapButton* SideButton() const { return m_button; }

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

  static constexpr UINT kSideButtonBitmap = 150;

 private:
  CStr m_left;
  CStr m_right;
  ControlBitmapButton* m_button = nullptr;
};
