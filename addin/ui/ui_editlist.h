// ControlEditList: a ControlList with a header of columns whose cells are edited in
// place by editors the model makes (ControlListData::CreateEditor).
#pragma once

#include <cstdint>

#include "framework/controls.h"
#include "ui/ui_list.h"

class ControlEditList : public ControlList {
 public:
  // Style bits of this class (the rest keep their list meaning).
  static constexpr uint32_t kFillLastColumn = 1, kNewRow = 2, kDeleteRows = 4;
  static constexpr UINT kHeaderId = 4095;
  // Posted to itself when it lost the focus with an edit open: ends the edit then.
  static constexpr UINT kEndEditMessage = WM_APP + 0x84;

  ControlEditList();
  ~ControlEditList() override;

  // Takes the place of a template control, then adds the header (17 high, id 4095).
  bool Subclass(CWnd* dialog, UINT placeholderId, ControlListData* model, uint32_t style, uint32_t typeMask);
  void Attach(ControlListData* model, uint32_t typeMask);
  void AddColumn(const char* title, int32_t width);
  // The header item's width, less 31 for the last column.
  int32_t ColumnWidth(int32_t column) const;
  int32_t ColumnCount() const;
  void SizeLastColumn();
  // The cell of a visible row; column -1: the whole row from the first column.
  void CellRect(RECT& out, int32_t visible, int32_t column) const;
  bool SetCaretCell(int32_t visible, int32_t column);
  void BeginEdit();
  bool EndEdit(bool store);
  void AddNewRow();

  int32_t CaretColumn() const { return m_column; }
  CWnd* Editor() const { return m_editor; }
  CHeaderCtrl& Header() { return m_header; }
  bool IsEditList() const override { return true; }
  void GetTextRect(RECT& out, int32_t row) override;

  LRESULT OnEditKeyDown(WPARAM key, LPARAM data);
  LRESULT OnEditChar(WPARAM ch, LPARAM data);
  LRESULT OnEditLButtonDown(WPARAM keys, LPARAM point);
  LRESULT OnEditLButtonDblClk(WPARAM keys, LPARAM point);
  LRESULT OnEditSetFocus(WPARAM, LPARAM);
  LRESULT OnEditKillFocus(WPARAM gaining, LPARAM);
  LRESULT OnEndEditMessage(WPARAM, LPARAM);
  void OnHeaderBeginTrack(NMHDR* header, LRESULT* result);
  void OnHeaderEndTrack(NMHDR* header, LRESULT* result);

 protected:
  void PaintRows(CDC& dc, const RECT& area, bool erase) override;

 private:
  bool IsPlaceholder(int32_t row) const;
  void MoveToCell(int32_t visible, int32_t column);

  CHeaderCtrl m_header;
  int32_t m_column = 0;
  CWnd* m_editor = nullptr;
  bool m_lastSized = false;
  uint32_t m_editStyle = 0;
  bool m_storing = false;  // the model is taking the editor's text

  DECLARE_MESSAGE_MAP()
};
