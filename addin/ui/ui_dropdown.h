// ControlDropdownList: looks like a drop-down list box but shows a ControlList in a
// popup, so that a single-variable slot offers the variables as a tree with the same
// exclusive assignment as the multi-variable lists.
#pragma once

#include <cstdint>

#include "ui/ui_list.h"

class ControlDropdownList;

// The popup's list: it holds the mouse while open and selects on a release.
class ControlDropdownList_List : public ControlList {
 public:
  explicit ControlDropdownList_List(ControlDropdownList& dropdown) : m_owner(dropdown) {}
  void AutoSelect() override;
  // An item the view may check: shown, not greyed or a heading, and not a parent whose
  // rows show the greyed state (style bit 7).
  bool IsSelectable(int32_t item) const;
  void ShowHighlight(bool on) { m_style = on ? m_style | kShowHighlight : m_style & ~kShowHighlight; }
  void SetFocusBit(bool on) { m_style = on ? m_style | kHasFocus : m_style & ~kHasFocus; }
  // The list's keyboard handling, for the drop-down that has the focus.
  bool Key(UINT key, int repeat) { return HandleKey(key, repeat); }

  LRESULT OnPopupLButtonDown(WPARAM keys, LPARAM point);
  LRESULT OnPopupRButtonDown(WPARAM keys, LPARAM point);
  LRESULT OnPopupMouseMove(WPARAM keys, LPARAM point);
  LRESULT OnPopupLButtonUp(WPARAM keys, LPARAM point);

 private:
  ControlDropdownList& m_owner;

  DECLARE_MESSAGE_MAP()
};

class ControlDropdownList : public Control {
 public:
  ControlDropdownList();
  ~ControlDropdownList() override;

  // A child (client edge, tab stop) and its popup list, a hidden topmost child of the
  // desktop; the popup attaches to the model when one is given, nothing selected.
  bool Create(const RECT& rect, CWnd* parent, UINT id, ControlListData* model, uint32_t style, uint32_t typeMask,
              bool expand);
  // The popup's height: min(rows, the model's items) rows + 2.
  void SetDropHeight(int32_t rows);
  // Makes the item the only one checked in the popup's view (taking it from any other
  // view); false when it already is the selection.
  bool SetSelection(int32_t item, int32_t unused = 0, bool autoSelect = true);
  int32_t GetSelectedItem() const;
  void ShowDropDown(bool show);
  bool IsDroppedDown() const;
  ControlDropdownList_List& Popup() { return m_popup; }
  // The text shown: the selected item's with its ancestors' in front, joined by " - ".
  CStr SelectionText() const;

  LRESULT OnPaintMessage(WPARAM, LPARAM);
  LRESULT OnKeyDownMessage(WPARAM key, LPARAM data);
  LRESULT OnGetDlgCodeMessage(WPARAM, LPARAM);
  LRESULT OnLButtonDownMessage(WPARAM, LPARAM);
  LRESULT OnSetFontMessageDropdown(WPARAM font, LPARAM redraw);
  LRESULT OnDestroyMessage(WPARAM, LPARAM);
  LRESULT OnFocusMessage(WPARAM, LPARAM);

  // The parent hears of a user's choice (code 9) with the drop-down as the sender.
  void NotifyChoice();

 private:
  void RepaintText();
  int32_t ButtonWidth() const;

  int32_t m_selected = -1;
  ControlDropdownList_List m_popup;
  int32_t m_dropHeight = 0;

  DECLARE_MESSAGE_MAP()
};

// Deletes the shared arrow bitmap of the drop-downs (loaded again when next needed).
void FreeDropdownBitmaps();
