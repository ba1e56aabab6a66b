// ControlList: an owner-drawn tree list over a ControlListData model, with dotted tree
// lines, expand buttons, check boxes in four states, item images, bold headings, a
// caret row, keyboard and mouse navigation and a drag that follows the mouse.
//
// Every change of a check mark made by the user is announced to the parent with
// WM_COMMAND, notification 9 and control id 0, lParam the list (or the drop-down that
// owns it).
#pragma once

#include <cstdint>

#include "foundation/dynarray.h"
#include "ui/ui_control.h"
#include "ui/ui_listdata.h"

class ControlList : public Control, public ControlListView {
 public:
  // One row per item the view shows, in item order.
  struct Row {
    uint32_t flags;
    int32_t item;
  };
  static constexpr uint32_t kRowVisible = 1, kRowHasChildren = 2, kRowExpanded = 4, kRowCheckable = 0x20;
  static constexpr int kRowCheckShift = 3;
  static constexpr uint32_t kRowCheckMask = 3u << kRowCheckShift;
  enum CheckState : int32_t { kUnchecked = 0, kCheckedState = 1, kPartlyChecked = 2, kGreyedState = 3 };

  // Style bits given at attachment.
  static constexpr uint32_t kTreeLines = 1, kIndentTopLevel = 2, kExpandButtons = 4, kCheckBoxes = 8,
                            kImageFront = 16, kImageRight = 32, kCheckDescendants = 64, kParentsGreyed = 128,
                            kKeepEmptyParents = 256, kNoAutoSelect = 512;
  // Bits of the style word beyond the attachment style.
  static constexpr uint32_t kHasFocus = 1u << 26, kShowHighlight = 1u << 27;

  ControlList();
  ~ControlList() override;

  // A visible child (tab stop, client edge) at the rectangle, its height cut to whole
  // rows plus 4 pixels, with the parent's font; attached to the model when one is given.
  bool Create(const RECT& rect, CWnd* parent, UINT id, ControlListData* model, uint32_t style, uint32_t typeMask,
              bool expand);
  // Takes the place of a template control (rectangle, styles, id and font) and destroys
  // it; the height is cut to whole rows plus 4 pixels (2 before the new shell).
  bool Subclass(CWnd* placeholder, ControlListData* model, uint32_t style, uint32_t typeMask, bool expand,
                bool doubleClicks);
  // Shows the model's items matching the type mask.
  void Attach(ControlListData* model, uint32_t style, uint32_t typeMask, bool expand);

  void SetCaretItem(int32_t item);
  int32_t GetCaretItem() const;
  void CheckItem(int32_t item, bool exclusive);
  void UncheckItem(int32_t item);
  void UncheckAll();
  void ExpandRow(int32_t row, bool expand);
  // The rectangle of the row's text.
  virtual void GetTextRect(RECT& out, int32_t row);

  // The edit list answers true (its in-place editors forward Tab and Enter to it).
  virtual bool IsEditList() const { return false; }

  // For the dialogs and tests.
  ControlListData* Model() const { return m_model; }
  int32_t ViewIndex() const { return static_cast<int32_t>((m_style >> 8) & 0xF); }
  uint32_t AttachStyle() const { return (m_style >> 12) & 0x3FFF; }
  int32_t RowCount() const { return m_rows.GetSize(); }
  const Row& RowAt(int32_t row) const { return m_rows[row]; }
  int32_t RowState(int32_t row) const {
    return static_cast<int32_t>((m_rows[row].flags & kRowCheckMask) >> kRowCheckShift);
  }
  int32_t VisibleCount() const;
  int32_t Caret() const { return m_caret; }  // a visible index, -1 for none
  int32_t TopIndex() const { return m_top; }
  int32_t RowsPerPage() const;
  const CDynArrayOf<int32_t, 32>& CheckedItems() const { return m_checked; }
  int32_t RowOfItem(int32_t item) const;
  int32_t VisibleToRow(int32_t visible) const;
  int32_t RowToVisible(int32_t row) const;
  int32_t RowHeight() const { return m_rowHeight; }

  // ControlListView
  void LoseCheck(int32_t item) override;
  void RefreshChecks() override;
  void AutoSelect() override {}

  // Message handlers.
  LRESULT OnCreateMessage(WPARAM, LPARAM);
  LRESULT OnDestroyMessage(WPARAM, LPARAM);
  LRESULT OnPaintMessage(WPARAM, LPARAM);
  LRESULT OnEraseBkgndMessage(WPARAM, LPARAM) { return 0; }
  LRESULT OnSetFocusMessage(WPARAM, LPARAM);
  LRESULT OnKillFocusMessage(WPARAM, LPARAM);
  LRESULT OnKeyDownMessage(WPARAM key, LPARAM data);
  LRESULT OnCharMessage(WPARAM ch, LPARAM data);
  LRESULT OnLButtonDownMessage(WPARAM keys, LPARAM point);
  LRESULT OnLButtonUpMessage(WPARAM keys, LPARAM point);
  LRESULT OnLButtonDblClkMessage(WPARAM keys, LPARAM point);
  LRESULT OnMouseMoveMessage(WPARAM keys, LPARAM point);
  LRESULT OnTimerMessage(WPARAM id, LPARAM);
  LRESULT OnSizeMessage(WPARAM, LPARAM);
  LRESULT OnVScrollMessage(WPARAM code, LPARAM);
  LRESULT OnGetDlgCodeMessage(WPARAM, LPARAM) { return 0x81; }

  // The drop-down list that shows this list in its popup, or null.
  void SetOwnerDropdown(CWnd* dropdown) { m_dropdown = dropdown; }
  CWnd* OwnerDropdown() const { return m_dropdown; }

 protected:
  // The list's own keyboard, mouse and drag handling, which the drop-down and edit list
  // build on.
  bool HandleKey(UINT key, int repeat);
  void ToggleRow(int32_t row, bool notify);
  void Notify();
  void MoveCaret(int32_t visible);
  void ScrollTo(int32_t top);
  void UpdateScrollBar();
  void ComputeChecks();
  int32_t VisibleAt(int y) const;  // the visible index at a client y, -1 outside the rows
  int32_t TextStart(int32_t level) const;
  int32_t Level(int32_t row) const { return m_model->ItemAt(m_rows[row].item).Level(); }
  int32_t ParentRow(int32_t row) const;
  void RepaintRows(int32_t fromVisible);
  void StopDrag();
  bool IsDragging() const;
  virtual void PaintRows(CDC& dc, const RECT& area, bool erase);

  ControlListData* m_model = nullptr;
  CDynArrayOf<int32_t, 32> m_checked;
  CDynArrayOf<Row, 10> m_rows;
  int32_t m_caret = -1;
  int32_t m_top = 0;
  int32_t m_rowHeight = 16;
  int32_t m_indent = 19;
  int32_t m_topOffset = 0;
  CWnd* m_dropdown = nullptr;
  uint32_t m_style = kShowHighlight;
  bool m_noErase = false;  // a repaint of all views after a check change

 private:
  int32_t BuildRows(int32_t item, int32_t level, bool expand);
  void Reattach(ControlListData* model, uint32_t typeMask, bool expand);

  DECLARE_MESSAGE_MAP()
};

// The shared bitmap strips of the lists: expand buttons (2 cells) and check boxes
// (4 cells), loaded by the first list that needs them.
CXImageList& ListExpandButtons();
CXImageList& ListCheckBoxes();
void FreeListBitmaps();
