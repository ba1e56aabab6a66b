/*
 * Shows a list whose rows are split into header columns, with a caret cell (caret row plus
 * m_column) and at most one in-place editor window made by the model. BeginEdit asks the model for
 * an editor over the caret cell. EndEdit(true) hands it to StoreEdit and destroys it only when the
 * model accepts; otherwise the editor keeps its text and the action that asked for the move is
 * dropped. Keys, clicks and caret moves all end the open edit first, and losing the focus to
 * another window ends it through a posted message once the focus change is over. With the kNewRow
 * style an extra last row serves as a placeholder, and storing text there appends a fresh one.
 */
#include "ui/ui_editlist.h"

#include <algorithm>

namespace {

constexpr UINT kVkTab = 9, kVkReturn = 13, kVkShift = 0x10, kVkEscape = 27, kVkLeft = 37, kVkRight = 39,
               kVkDelete = 46, kVkF2 = 0x71;

POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
               static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

}  // namespace

BEGIN_MESSAGE_MAP(ControlEditList, ControlList)
ON_MESSAGE(WM_KEYDOWN, OnEditKeyDown)
ON_MESSAGE(WM_CHAR, OnEditChar)
ON_MESSAGE(WM_LBUTTONDOWN, OnEditLButtonDown)
ON_MESSAGE(WM_LBUTTONDBLCLK, OnEditLButtonDblClk)
ON_MESSAGE(WM_SETFOCUS, OnEditSetFocus)
ON_MESSAGE(WM_KILLFOCUS, OnEditKillFocus)
ON_MESSAGE(ControlEditList::kEndEditMessage, OnEndEditMessage)
ON_NOTIFY(HDN_BEGINTRACK, ControlEditList::kHeaderId, OnHeaderBeginTrack)
ON_NOTIFY(HDN_ENDTRACK, ControlEditList::kHeaderId, OnHeaderEndTrack)
END_MESSAGE_MAP()

ControlEditList::ControlEditList() { m_topOffset = 16; }

// The editor is owned here: one still open is destroyed and deleted with the list.
ControlEditList::~ControlEditList() {
  if (m_editor != nullptr) {
    if (m_editor->m_hWnd != nullptr) m_editor->DestroyWindow();
    delete m_editor;
  }
}

bool ControlEditList::Subclass(CWnd* dialog, UINT placeholderId, ControlListData* model, uint32_t style,
                               uint32_t typeMask) {
  m_editStyle = style;
  // The template control is subclassed with no model yet; the header fills the top 17 pixels once
  // the list's client size is known, and the model is attached last so the placeholder row can be
  // added.
  if (!ControlList::Subclass(dialog->GetDlgItem(static_cast<int>(placeholderId)), nullptr, style, typeMask, true,
                             true))
    return false;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (!m_header.Create(0x50000004, CRect(0, 0, client.right - 4, 17), this, kHeaderId)) return false;
  m_header.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
  if (model != nullptr) Attach(model, typeMask);
  return true;
}

void ControlEditList::Attach(ControlListData* model, uint32_t typeMask) {
  // Compared before ControlList::Attach changes m_model, so attaching the same model again adds no
  // second placeholder row.
  const bool fresh = model != m_model;
  ControlList::Attach(model, m_editStyle, typeMask, true);
  if ((m_editStyle & kNewRow) != 0 && fresh && m_model != nullptr) AddNewRow();
}

void ControlEditList::AddColumn(const char* title, int32_t width) {
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.cxy = width;
  item.pszText = const_cast<LPSTR>(title);
  item.fmt = HDF_STRING;
  m_header.InsertItem(m_header.GetItemCount(), &item);
}

int32_t ControlEditList::ColumnCount() const { return m_header.m_hWnd != nullptr ? m_header.GetItemCount() : 0; }

int32_t ControlEditList::ColumnWidth(int32_t column) const {
  HDITEM item{};
  item.mask = HDI_WIDTH;
  if (!m_header.GetItem(column, &item)) return 0;
  // Example: a last header item 131 wide reports 100.
  return column == ColumnCount() - 1 ? item.cxy - 31 : item.cxy;
}

void ControlEditList::SizeLastColumn() {
  const int32_t count = ColumnCount();
  // Does nothing without the kFillLastColumn style or without columns.
  if ((m_editStyle & kFillLastColumn) == 0 || count == 0) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int32_t others = 0;
  for (int32_t c = 0; c + 1 < count; ++c) others += ColumnWidth(c);
  HDITEM item{};
  item.mask = HDI_WIDTH;
  // The last header item is set to the client's right edge plus 32 less the other columns:
  // client.right 300 with columns of 120 and 80 sets it to 300 + 32 - 200 = 132.
  item.cxy = client.right + 32 - others;
  m_header.SetItem(count - 1, &item);
}

void ControlEditList::CellRect(RECT& out, int32_t visible, int32_t column) const {
  int32_t left = 0;
  // The left edge is the sum of the earlier columns' widths; column -1 gives a row-wide rectangle
  // starting at 0.
  for (int32_t c = 0; c < column; ++c) left += ColumnWidth(c);
  const int32_t width = column < 0 ? 0x7FFF : ColumnWidth(column);
  // m_topOffset, 16 from the constructor, keeps the rows below the header: with a row height of 18
  // and m_top 3, visible row 5 starts at 16 + 2 * 18 = 52.
  const int32_t top = m_topOffset + (visible - m_top) * m_rowHeight;
  out = RECT{left, top, left + width, top + m_rowHeight};
}

void ControlEditList::GetTextRect(RECT& out, int32_t row) { CellRect(out, RowToVisible(row), m_column); }

bool ControlEditList::IsPlaceholder(int32_t row) const {
  // The placeholder is the last row, and exists only with the kNewRow style.
  return (m_editStyle & kNewRow) != 0 && row >= 0 && row == m_rows.GetSize() - 1;
}

bool ControlEditList::SetCaretCell(int32_t visible, int32_t column) {
  // When the model refuses the open edit, the caret stays where it is and false is returned.
  if (!EndEdit(true)) return false;
  const int32_t page = RowsPerPage();
  // A row above the page scrolls to the top; one below scrolls so it becomes the page's last: with
  // a page of 10 and m_top 5, visible row 17 scrolls to 8.
  if (visible < m_top) {
    ScrollTo(visible);
  } else if (visible >= m_top + page) {
    ScrollTo(visible - page + 1);
  }
  m_column = column;
  MoveCaret(visible);
  Redraw(nullptr, false);
  return true;
}

void ControlEditList::BeginEdit() {
  const int32_t row = VisibleToRow(m_caret);
  // Does nothing with an editor already open, no caret row, no model, or a caret column outside
  // the header.
  if (m_editor != nullptr || row < 0 || m_model == nullptr || m_column < 0 || m_column >= ColumnCount()) return;
  RECT cell;
  CellRect(cell, m_caret, m_column);
  // The editor sits 1 or 2 pixels inside the cell's lines; OnHeaderEndTrack uses the same inset.
  const RECT inset{cell.left + 1, cell.top + 2, cell.right - 2, cell.bottom - 1};
  m_editor = m_model->CreateEditor(m_rows[row].item, m_column, this, inset);
  // A null editor leaves no edit open.
  if (m_editor == nullptr) return;
  m_editor->SetFocus();
  // All its text is selected so typing replaces it.
  m_editor->SendMessage(EM_SETSEL, 0, -1);
}

bool ControlEditList::EndEdit(bool store) {
  // Returns true at once when no edit is open.
  if (m_editor == nullptr) return true;
  // The model may show a message while it stores, which takes the focus from the list:
  // that end of the edit waits for the store under way, else each refusal's message
  // would end the edit again and show the next one.
  if (m_storing) return false;
  const int32_t row = VisibleToRow(m_caret);
  bool appended = false;
  if (store && row >= 0) {
    // Leaving the placeholder row empty stores nothing and appends no row.
    const bool emptyPlaceholder = IsPlaceholder(row) && m_editor->GetWindowTextLength() == 0;
    if (!emptyPlaceholder) {
      bool stored = false;
      {
        // Done's destructor resets m_storing when the block ends, even if StoreEdit throws.
        m_storing = true;
        struct Done {
          bool& storing;
          ~Done() { storing = false; }
        } done{m_storing};
        stored = m_model->StoreEdit(m_rows[row].item, m_column, m_editor);
      }
      if (!stored) {
        // The text stays in its editor for the user to correct.
        if (m_editor != nullptr && ::IsWindow(m_editor->m_hWnd)) {
          m_editor->SetFocus();
          m_editor->SendMessage(EM_SETSEL, 0, -1);
        }
        return false;
      }
      // If the stored row was the placeholder, a new one is appended once the editor is gone.
      appended = IsPlaceholder(row);
    }
  }
  // m_editor is cleared first so a kEndEditMessage still waiting finds no edit; the focus moves to
  // the list before the editor is destroyed, so it never rests on a destroyed window.
  CWnd* editor = m_editor;
  m_editor = nullptr;
  ::SetFocus(m_hWnd);
  editor->DestroyWindow();
  delete editor;
  if (appended) AddNewRow();
  Redraw(nullptr, false);
  return true;
}

void ControlEditList::AddNewRow() {
  if (m_model == nullptr) return;
  m_model->AppendItem();
  // The new row refers to the model's new last item; the caret goes to row 0 when there was none.
  m_rows.Add(Row{kRowVisible, m_model->GetCount() - 1});
  if (m_caret < 0) m_caret = 0;
  UpdateScrollBar();
  Redraw(nullptr, false);
}

void ControlEditList::MoveToCell(int32_t visible, int32_t column) {
  const int32_t columns = ColumnCount();
  const int32_t count = VisibleCount();
  if (columns == 0 || count == 0) return;
  // Moving past a row's ends wraps: with 3 columns, column -1 on visible row 2 becomes column 2 on
  // row 1, and column 3 becomes column 0 on row 3; nothing moves before the first cell or after
  // the last.
  if (column < 0) {
    if (visible == 0) return;
    --visible;
    column = columns - 1;
  } else if (column >= columns) {
    if (visible + 1 >= count) return;
    ++visible;
    column = 0;
  }
  SetCaretCell(visible, column);
}

LRESULT ControlEditList::OnEditKeyDown(WPARAM key, LPARAM data) {
  if (key == kVkEscape) {
    EndEdit(false);
    return 0;
  }
  // Every other key first ends the edit, keeping the text.
  if (!EndEdit(true)) return 0;  // the model refused the text: the key is dropped
  const bool shift = (::GetKeyState(kVkShift) & 0x8000) != 0;
  switch (key) {
    case kVkTab:
    case kVkReturn:
      // Tab and Return move to the next cell, or back with Shift, and open an editor there; at the
      // last cell MoveToCell does not move, so the same cell is edited again.
      MoveToCell(m_caret, m_column + (shift ? -1 : 1));
      BeginEdit();
      return 0;
    case kVkLeft:
      MoveToCell(m_caret, m_column - 1);
      return 0;
    case kVkRight:
      MoveToCell(m_caret, m_column + 1);
      return 0;
    case kVkDelete: {
      const int32_t row = VisibleToRow(m_caret);
      // Needs the kDeleteRows style; the placeholder row is never deleted.
      if ((m_editStyle & kDeleteRows) == 0 || row < 0 || IsPlaceholder(row)) return 0;
      m_model->DeleteItem(m_rows[row].item);
      m_rows.RemoveAt(row);
      // Each later row's item number is lowered by one: rows for items 0 to 4 with row 2 deleted
      // refer to 0, 1, 2, 3 afterwards.
      for (int32_t r = row; r < m_rows.GetSize(); ++r) --m_rows[r].item;
      UpdateScrollBar();
      // The caret stays, or moves up to the new last row when it was past it.
      MoveCaret(std::min(m_caret, VisibleCount() - 1));
      RepaintRows(m_caret);
      return 0;
    }
    case kVkF2:
      BeginEdit();
      return 0;
    default:
      // Keys not handled above go to the list's navigation, then to default handling.
      if (HandleKey(static_cast<UINT>(key), static_cast<int>(data & 0xFFFF))) return 0;
      return Default();
  }
}

LRESULT ControlEditList::OnEditChar(WPARAM ch, LPARAM data) {
  // Printable ASCII and the Windows-1252 letters and signs above it (an accented
  // capital begins a label as any letter does).
  if (ch < '!' || ch == 0x7F || ch > 0xFF) return 0;
  // The first character opens an editor on the caret cell and is passed to it; since BeginEdit
  // selected all the old text, that character replaces it.
  BeginEdit();
  if (m_editor != nullptr) m_editor->SendMessage(WM_CHAR, ch, data);
  return 0;
}

LRESULT ControlEditList::OnEditLButtonDown(WPARAM keys, LPARAM point) {
  // A press ends the edit first; when the model refuses the text, the press is dropped.
  if (!EndEdit(true)) return 0;
  const POINT p = PointOf(point);
  const int32_t visible = VisibleAt(p.y);
  if (visible >= 0) {
    int32_t column = 0, left = 0;
    // Column hit test: widths 50 and 80 put x = 100 in column 1 (100 >= 50, 100 < 130); any x past
    // the other columns falls in the last one.
    for (; column + 1 < ColumnCount() && p.x >= left + ColumnWidth(column); ++column) left += ColumnWidth(column);
    m_column = column;
    MoveCaret(visible);
  }
  // The list's own press handling runs afterwards as well.
  return OnLButtonDownMessage(keys, point);
}

LRESULT ControlEditList::OnEditLButtonDblClk(WPARAM, LPARAM point) {
  // A double click on a row edits the caret cell that its first click set.
  if (VisibleAt(PointOf(point).y) >= 0) BeginEdit();
  return 0;
}

LRESULT ControlEditList::OnEditSetFocus(WPARAM, LPARAM) {
  // kHasFocus decides whether PaintRows highlights the caret cell.
  m_style |= kHasFocus;
  Redraw(nullptr, false);
  return Default();
}

LRESULT ControlEditList::OnEditKillFocus(WPARAM gaining, LPARAM) {
  m_style &= ~kHasFocus;
  // The edit ends once the focus has moved: a refusal's message and the editor taking
  // the focus back have no place inside the focus change.
  if (m_editor != nullptr && reinterpret_cast<HWND>(gaining) != m_editor->m_hWnd)
    ::PostMessageA(m_hWnd, kEndEditMessage, 0, 0);
  Redraw(nullptr, false);
  return Default();
}

LRESULT ControlEditList::OnEndEditMessage(WPARAM, LPARAM) {
  // Nothing to do when the user came back to the list or its editor meanwhile.
  if (m_editor == nullptr) return 0;
  const HWND focus = ::GetFocus();
  // The edit stays open if the focus came back to the list or to its editor.
  if (focus == m_hWnd || focus == m_editor->m_hWnd) return 0;
  EndEdit(true);
  return 0;
}

void ControlEditList::OnHeaderBeginTrack(NMHDR* header, LRESULT* result) {
  // A TRUE result stops the header from tracking, so with kFillLastColumn the last column cannot
  // be dragged and SizeLastColumn alone sizes it.
  const auto* notify = reinterpret_cast<const NMHEADER*>(header);
  *result = (m_editStyle & kFillLastColumn) != 0 && notify->iItem == ColumnCount() - 1 ? TRUE : FALSE;
}

void ControlEditList::OnHeaderEndTrack(NMHDR* header, LRESULT* result) {
  const auto* notify = reinterpret_cast<const NMHEADER*>(header);
  *result = 0;
  {
    // The tracked width is written to the item at once so the widths read below are current; then
    // the last column is fitted again, an open editor is moved onto its resized cell with
    // BeginEdit's inset, and the rows are repainted.
    if (notify->pitem != nullptr && (notify->pitem->mask & HDI_WIDTH) != 0) {
      HDITEM item{};
      item.mask = HDI_WIDTH;
      item.cxy = notify->pitem->cxy;
      m_header.SetItem(notify->iItem, &item);
    }
    SizeLastColumn();
    if (m_editor != nullptr) {
      RECT cell;
      CellRect(cell, m_caret, m_column);
      ::MoveWindow(m_editor->m_hWnd, cell.left + 1, cell.top + 2, cell.right - cell.left - 3,
                   cell.bottom - cell.top - 3, TRUE);
    }
    Redraw(nullptr, false);
  }
}

void ControlEditList::PaintRows(CDC& dc, const RECT& area, bool) {
  // The last column is fitted on the first paint, once the client area has its size.
  if (!m_lastSized) {
    m_lastSized = true;
    SizeLastColumn();
  }
  CXDC x(&dc);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Indexed by (caret ? 1 : 0) + (greyed ? 2 : 0), so greyed text keeps the grey colour even on
  // the caret cell.
  static const int kColours[4] = {COLOR_WINDOWTEXT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_GRAYTEXT};
  CBrush window(::GetSysColor(COLOR_WINDOW));
  CBrush highlight(::GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF grey = ::GetSysColor(COLOR_BTNSHADOW);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc.m_hDC, font) : nullptr;
  const bool editorFocused = m_editor != nullptr && ::GetFocus() == m_editor->m_hWnd;
  const bool focused = (m_style & kHasFocus) != 0 || editorFocused;
  const int32_t columns = ColumnCount();
  const int32_t count = VisibleCount();
  int32_t bottom = m_topOffset;
  // Rows are painted from m_top until one starts below the client area; bottom tracks the lower
  // edge of the last row painted.
  for (int32_t v = m_top; v < count && m_model != nullptr; ++v) {
    RECT rowRect;
    CellRect(rowRect, v, -1);
    if (rowRect.top >= client.bottom) break;
    bottom = rowRect.bottom;
    const int32_t r = VisibleToRow(v);
    const ControlListData::Item& it = m_model->ItemAt(m_rows[r].item);
    // A row is greyed by its item or by its check state in this view.
    const bool greyed = it.IsGreyed() || RowState(r) == kGreyedState;
    for (int32_t c = 0; c < columns; ++c) {
      RECT cell;
      CellRect(cell, v, c);
      // Cells outside the area being painted are skipped.
      if (cell.right < area.left || cell.left > area.right || cell.bottom < area.top || cell.top > area.bottom)
        continue;
      // The caret cell is highlighted only while the list or its editor has the focus and the
      // highlight style bit is on; it gets no focus rectangle while the editor has the focus.
      const bool caret = v == m_caret && c == m_column && focused && (m_style & kShowHighlight) != 0;
      x.FillRect(cell.left, cell.top, cell.right - 1, cell.bottom - 1, caret ? &highlight : &window);
      if (caret && !editorFocused) dc.DrawFocusRect(&cell);
      CStr text;
      // GetItemText's result picks left alignment; otherwise the text is right-aligned.
      const bool left = m_model->GetItemText(m_rows[r].item, c, text);
      const RECT inset{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
      x.DrawText(inset, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (left ? DT_LEFT : DT_RIGHT),
                 ::GetSysColor(kColours[(caret ? 1 : 0) + (greyed ? 2 : 0)]), CXDC::kTransparent);
      // Dotted lines separate the columns (none after the last) and the rows.
      if (c + 1 < columns) x.DottedVLine(cell.right - 1, cell.top, cell.bottom - 1, grey);
    }
    x.DottedHLine(rowRect.bottom - 1, 0, client.right, grey);
  }
  // The space below the last row is cleared to the window colour.
  if (bottom < client.bottom) x.FillRect(0, bottom, client.right - 1, client.bottom - 1, &window);
  if (oldFont != nullptr) ::SelectObject(dc.m_hDC, oldFont);
}
