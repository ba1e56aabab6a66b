/*
 * Implements ControlList, a custom-drawn tree list that attaches as one view of a shared
 * ControlListData model. Attach and Reattach register the view, flatten the model's levelled items
 * into m_rows (row flags plus an item index) and derive check states. The other methods map
 * between visible positions, row indexes and item indexes. Checks live in the model per view and
 * are mirrored in m_checked, and ComputeChecks turns them into each row's box state. Key, mouse,
 * timer and scroll messages all move m_caret or m_top through MoveCaret and ScrollTo, which keep
 * the scroll bar and painting in step.
 */
#include "ui/ui_list.h"

#include <algorithm>

namespace {

// Keys and scroll codes the list handles (Windows' values).
constexpr UINT kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
               kVkRight = 0x27, kVkDown = 0x28, kVkAdd = 0x6B, kVkSubtract = 0x6D;
// Timer id and period in milliseconds; while a drag runs, each tick scrolls by one row when the
// cursor is above or below the rows.
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT kDragInterval = 50;

// Shared by every list, loaded on first use and freed only by FreeListBitmaps.
CXImageList theExpandButtons;
CXImageList theCheckBoxes;
ControlList* theDragList = nullptr;  // the list whose drag timer runs (one at a time)

// Coordinates are signed 16-bit values; casting to SHORT keeps points left of or above the window
// negative while the mouse is captured.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
               static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

}  // namespace

// Because loading is lazy, every caller gets a loaded list; OnCreateMessage calls both loaders
// early.
CXImageList& ListExpandButtons() {
  if (theExpandButtons.GetSafeHandle() == nullptr) theExpandButtons.Load(28670, 2, 1);
  return theExpandButtons;
}

// After this, the next call to either loader reloads, because the handle check finds no handle.
void FreeListBitmaps() {
  theExpandButtons.DeleteObject();
  theCheckBoxes.DeleteObject();
}

CXImageList& ListCheckBoxes() {
  if (theCheckBoxes.GetSafeHandle() == nullptr) theCheckBoxes.Load(28671, 4, 1);
  return theCheckBoxes;
}

BEGIN_MESSAGE_MAP(ControlList, Control)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMessage)
ON_MESSAGE(WM_SETFOCUS, OnSetFocusMessage)
ON_MESSAGE(WM_KILLFOCUS, OnKillFocusMessage)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMessage)
ON_MESSAGE(WM_CHAR, OnCharMessage)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMessage)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUpMessage)
ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClkMessage)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
ON_MESSAGE(WM_TIMER, OnTimerMessage)
ON_MESSAGE(WM_SIZE, OnSizeMessage)
ON_MESSAGE(WM_VSCROLL, OnVScrollMessage)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCodeMessage)
END_MESSAGE_MAP()

ControlList::ControlList() = default;

// Detaching here as well as in OnDestroyMessage tells the model this view is gone even when the
// window was never destroyed.
ControlList::~ControlList() {
  if (m_model != nullptr) m_model->DetachView(this);
  if (theDragList == this) theDragList = nullptr;
}

// ---- creation and attachment ----------------------------------------------------------------

bool ControlList::Create(const RECT& rect, CWnd* parent, UINT id, ControlListData* model, uint32_t style,
                         uint32_t typeMask, bool expand) {
  // The height is cut to whole rows plus a 4-pixel border. With m_rowHeight 16, a 100-pixel
  // rectangle keeps (96/16)*16+4 = 100, and a 90-pixel one becomes (86/16)*16+4 = 84.
  const int height = (rect.bottom - rect.top - 4) / m_rowHeight * m_rowHeight + 4;
  LPCSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_CLIENTEDGE, windowClass, "__qx_List", 0x50010000, rect.left, rect.top, rect.right - rect.left,
                height, parent != nullptr ? parent->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return false;
  // The list takes its parent's font, which painting and text widths use.
  if (parent != nullptr) SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), TRUE);
  if (model != nullptr) Attach(model, style, typeMask, expand);
  return true;
}

bool ControlList::Subclass(CWnd* placeholder, ControlListData* model, uint32_t style, uint32_t typeMask, bool expand,
                           bool doubleClicks) {
  if (placeholder == nullptr || placeholder->m_hWnd == nullptr) return false;
  // The placeholder's position in parent client coordinates, styles, id and font are read first,
  // because the placeholder is destroyed before the list is created in its place; a failed
  // CreateEx leaves neither window.
  HWND old = placeholder->m_hWnd;
  HWND parent = ::GetParent(old);
  RECT rect;
  ::GetWindowRect(old, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::ScreenToClient(parent, &corners[0]);
  ::ScreenToClient(parent, &corners[1]);
  // The border allowance depends on the shell, and the height is trimmed to whole rows as in
  // Create.
  const int border = IsNewShell() ? 4 : 2;
  const int height = (corners[1].y - corners[0].y - border) / m_rowHeight * m_rowHeight + border;
  // A client edge and a tab stop are always added to the placeholder's styles.
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(old, GWL_EXSTYLE)) | WS_EX_CLIENTEDGE;
  const DWORD windowStyle = static_cast<DWORD>(::GetWindowLongA(old, GWL_STYLE)) | WS_TABSTOP;
  const int id = ::GetDlgCtrlID(old);
  const LPARAM font = ::SendMessageA(old, WM_GETFONT, 0, 0);
  LPCSTR windowClass = AfxRegisterWndClass(doubleClicks ? CS_DBLCLKS : 0, ::LoadCursorA(nullptr, IDC_ARROW));
  ::DestroyWindow(old);
  if (!CreateEx(exStyle, windowClass, "__qx_List", windowStyle, corners[0].x, corners[0].y,
                corners[1].x - corners[0].x, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
    return false;
  SendMessage(WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  if (model != nullptr) Attach(model, style, typeMask, expand);
  return true;
}

void ControlList::Attach(ControlListData* model, uint32_t style, uint32_t typeMask, bool expand) {
  // Attaching a different model first drops this view's checks and detaches from the old model.
  if (m_model != nullptr && m_model != model) {
    UncheckAll();
    m_model->DetachView(this);
    m_model = nullptr;
  }
  // The caller's style goes to bits 12 and up. Focus, highlight, the view slot (bits 8 to 11) and
  // the type mask (low byte) are kept, so the comparison below can detect a changed type mask.
  m_style = (m_style & (kHasFocus | kShowHighlight | 0xF00u | 0xFFu)) | ((style & 0x3FFF) << 12);
  if (model != m_model || typeMask != (m_style & 0xFF)) Reattach(model, typeMask, expand);
  UpdateScrollBar();
  ComputeChecks();
  Redraw(nullptr, true);
}

// The model returns this view's slot, or a negative number when it refuses; in that case the list
// holds no model and uses slot 0. Rows, checks and the scroll position are always reset.
void ControlList::Reattach(ControlListData* model, uint32_t typeMask, bool expand) {
  m_model = model;
  int32_t view = model != nullptr ? model->AttachView(this) : -1;
  if (view < 0) {
    m_model = nullptr;
    view = 0;
  }
  m_style = (m_style & ~0xFFFu) | (static_cast<uint32_t>(view) << 8) | (typeMask & 0xFF);
  m_rows.RemoveAll();
  m_checked.RemoveAll();
  m_top = 0;
  if (m_model != nullptr) {
    BuildRows(0, 0, expand);
    // Items this view had checked before (a view rebuilt in its old slot) stay checked.
    for (const Row& row : m_rows) {
      const ControlListData::Item& it = m_model->ItemAt(row.item);
      if (it.IsChecked() && it.View() == view) m_checked.Add(row.item);
    }
  }
  // The caret starts on the first visible row, or -1 when no row is visible.
  m_caret = VisibleCount() > 0 ? 0 : -1;
}

// Recursively adds rows for the run of items at `level` starting at `item`, and returns the first
// item not consumed (a shallower one, or the count). For levels 0,1,1,0, item 0 recurses for items
// 1 and 2, then its own row is inserted before theirs with kRowHasChildren, and the loop continues
// at item 3. A parent whose children all fail the type mask is dropped, unless kKeepEmptyParents
// lets it fall through to its own type test.
int32_t ControlList::BuildRows(int32_t item, int32_t level, bool expand) {
  const uint32_t style = AttachStyle();
  const int32_t count = m_model->GetCount();
  int32_t i = item;
  while (i < count) {
    const ControlListData::Item& it = m_model->ItemAt(i);
    const int32_t itemLevel = it.Level();
    if (itemLevel < level) break;
    if (itemLevel > level) {  // a gap in the levels: not a child of anything shown
      ++i;
      continue;
    }
    // Top-level rows always show; deeper rows show only when building expanded.
    const bool visible = level == 0 || expand;
    int32_t next = i + 1;
    if (next < count && m_model->ItemAt(next).Level() == level + 1) {
      const int32_t before = m_rows.GetSize();
      next = BuildRows(next, level + 1, expand);
      if (m_rows.GetSize() > before) {
        uint32_t flags = kRowHasChildren | (expand ? kRowExpanded : 0) | (visible ? kRowVisible : 0);
        // Under kParentsGreyed, parents are stored with the greyed box state.
        if ((style & kParentsGreyed) != 0) flags |= static_cast<uint32_t>(kGreyedState) << kRowCheckShift;
        m_rows.InsertAt(before, Row{flags, i});
        i = next;
        continue;
      }
      if ((style & kKeepEmptyParents) == 0) {
        i = next;
        continue;
      }
    }
    // Only items whose type bits meet the list's type mask get a row.
    if ((it.TypeMask() & m_style & 0xFF) != 0) m_rows.Add(Row{visible ? kRowVisible : 0u, i});
    i = next;
  }
  return i;
}

// ---- rows and visible indexes -----------------------------------------------------------------

int32_t ControlList::VisibleCount() const {
  int32_t n = 0;
  for (const Row& row : m_rows) n += (row.flags & kRowVisible) != 0 ? 1 : 0;
  return n;
}

// Counts visible rows from the start, so each conversion is linear in the row count; -1 means
// there is no such visible row.
int32_t ControlList::VisibleToRow(int32_t visible) const {
  if (visible < 0) return -1;
  for (int32_t r = 0; r < m_rows.GetSize(); ++r) {
    if ((m_rows[r].flags & kRowVisible) != 0 && visible-- == 0) return r;
  }
  return -1;
}

// Returns -1 for a row that is hidden or out of range.
int32_t ControlList::RowToVisible(int32_t row) const {
  if (row < 0 || row >= m_rows.GetSize() || (m_rows[row].flags & kRowVisible) == 0) return -1;
  int32_t v = 0;
  for (int32_t r = 0; r < row; ++r) v += (m_rows[r].flags & kRowVisible) != 0 ? 1 : 0;
  return v;
}

int32_t ControlList::RowOfItem(int32_t item) const {
  for (int32_t r = 0; r < m_rows.GetSize(); ++r) {
    if (m_rows[r].item == item) return r;
  }
  return -1;
}

// The parent is the nearest row above with a lower level; top-level rows give -1.
int32_t ControlList::ParentRow(int32_t row) const {
  const int32_t level = Level(row);
  for (int32_t r = row - 1; r >= 0; --r) {
    if (Level(r) < level) return r;
  }
  return -1;
}

// At least 1, so paging and scroll arithmetic never use an empty page.
int32_t ControlList::RowsPerPage() const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int32_t rows = (client.bottom - m_topOffset) / m_rowHeight;
  return rows > 0 ? rows : 1;
}

// Rows start at m_topOffset; a y past the last visible row gives -1.
int32_t ControlList::VisibleAt(int y) const {
  if (y < m_topOffset) return -1;
  const int32_t visible = m_top + (y - m_topOffset) / m_rowHeight;
  return visible < VisibleCount() ? visible : -1;
}

int32_t ControlList::TextStart(int32_t level) const {
  // With kIndentTopLevel even level 0 gets one indent; otherwise level 0 text starts 3 pixels in.
  // With m_indent 16, level 2 starts at 48 or 35.
  return (AttachStyle() & kIndentTopLevel) != 0 ? (level + 1) * m_indent : level * m_indent + 3;
}

// ---- check marks --------------------------------------------------------------------------------

void ControlList::ComputeChecks() {
  if (m_model == nullptr) return;
  const uint32_t style = AttachStyle();
  const int32_t view = ViewIndex();
  // Children follow their parent, so a backward pass has every child's state ready.
  for (int32_t r = m_rows.GetSize() - 1; r >= 0; --r) {
    Row& row = m_rows[r];
    const ControlListData::Item& it = m_model->ItemAt(row.item);
    int32_t state = kUnchecked;
    if ((row.flags & kRowHasChildren) != 0 && (style & kParentsGreyed) != 0) {
      state = kGreyedState;
    } else if ((row.flags & kRowHasChildren) != 0 && (style & kCheckDescendants) != 0) {
      bool all = true, any = false, anyGrey = false;
      const int32_t level = it.Level();
      for (int32_t c = r + 1; c < m_rows.GetSize() && Level(c) > level; ++c) {
        // Only direct children count, because deeper rows have already fed their state into their
        // own parent's row.
        if (Level(c) != level + 1) continue;
        const int32_t s = RowState(c);
        all = all && s == kCheckedState;
        any = any || s == kCheckedState || s == kPartlyChecked;
        anyGrey = anyGrey || s == kGreyedState;
      }
      state = all ? kCheckedState : any ? kPartlyChecked : anyGrey ? kGreyedState : kUnchecked;
    } else if (it.IsChecked()) {
      state = it.View() == view ? kCheckedState : kGreyedState;
    }
    row.flags = (row.flags & ~(kRowCheckMask | kRowCheckable)) | (static_cast<uint32_t>(state) << kRowCheckShift);
    // A row is checkable unless its item is greyed or its box is greyed.
    if (!it.IsGreyed() && state != kGreyedState) row.flags |= kRowCheckable;
  }
}

void ControlList::RefreshChecks() {
  ComputeChecks();
  // OnPaintMessage reads this flag to skip the background erase, so only the boxes and text are
  // repainted over themselves.
  m_noErase = true;
  Redraw(nullptr, false);
  m_noErase = false;
}

// Removes the item from this view's checked list and repaints an attached drop-down window; the
// model is not touched.
void ControlList::LoseCheck(int32_t item) {
  for (int32_t i = 0; i < m_checked.GetSize(); ++i) {
    if (m_checked[i] == item) {
      m_checked.RemoveAt(i);
      break;
    }
  }
  if (m_dropdown != nullptr && m_dropdown->m_hWnd != nullptr)
    m_dropdown->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void ControlList::CheckItem(int32_t item, bool exclusive) {
  if (m_model == nullptr || item < 0 || item >= m_model->GetCount()) return;
  // The model decides, and when it refuses nothing changes. m_checked holds each item once, and
  // all views repaint because a check can grey rows in the other views.
  if (!m_model->SetCheck(item, ViewIndex(), true, exclusive)) return;
  bool listed = false;
  for (int32_t i : m_checked) listed = listed || i == item;
  if (!listed) m_checked.Add(item);
  m_model->RedrawViews();
}

void ControlList::UncheckItem(int32_t item) {
  if (m_model == nullptr || item < 0 || item >= m_model->GetCount()) return;
  const ControlListData::Item& it = m_model->ItemAt(item);
  // Only an item checked by this view is unchecked here; a check held by another view is left
  // alone.
  if (!it.IsChecked() || it.View() != ViewIndex()) return;
  if (!m_model->SetCheck(item, ViewIndex(), false, false)) return;
  LoseCheck(item);
  m_model->RedrawViews();
}

// Clears the checked bit directly in the item flags, without SetCheck, for items this view still
// owns, then empties m_checked; with no model only the list is cleared.
void ControlList::UncheckAll() {
  if (m_model == nullptr) {
    m_checked.RemoveAll();
    return;
  }
  for (int32_t item : m_checked) {
    ControlListData::Item& it = m_model->ItemAt(item);
    if (it.View() == ViewIndex()) it.flags &= ~ControlListData::Item::kChecked;
  }
  m_checked.RemoveAll();
  m_model->RedrawViews();
}

void ControlList::ToggleRow(int32_t row, bool notify) {
  if (m_model == nullptr || row < 0 || row >= m_rows.GetSize()) return;
  const uint32_t style = AttachStyle();
  // Any shown state other than checked, including partly checked, leads to checking.
  const bool check = RowState(row) != kCheckedState;
  bool changed = false;
  auto apply = [&](int32_t r) {
    const int32_t item = m_rows[r].item;
    if (!m_model->SetCheck(item, ViewIndex(), check, true)) return;
    changed = true;
    if (check) {
      m_checked.Add(item);
    } else {
      for (int32_t i = 0; i < m_checked.GetSize(); ++i) {
        if (m_checked[i] == item) {
          m_checked.RemoveAt(i);
          break;
        }
      }
    }
  };
  // For a parent under kCheckDescendants the change goes to every leaf below it but not to inner
  // parents; a parent under kParentsGreyed changes nothing; any other row changes itself. Items
  // the model refuses are skipped, and the parent window is notified even when nothing changed.
  if ((m_rows[row].flags & kRowHasChildren) != 0 && (style & kCheckDescendants) != 0) {
    const int32_t level = Level(row);
    for (int32_t r = row + 1; r < m_rows.GetSize() && Level(r) > level; ++r) {
      if ((m_rows[r].flags & kRowHasChildren) == 0) apply(r);
    }
  } else if ((m_rows[row].flags & kRowHasChildren) != 0 && (style & kParentsGreyed) != 0) {
    // a greyed parent does not check
  } else {
    apply(row);
  }
  if (changed) m_model->RedrawViews();
  if (notify) Notify();
}

void ControlList::Notify() {
  // The WM_COMMAND carries control id 0 and kNotifyCheckChanged, and goes to the drop-down's
  // parent when a drop-down is attached, otherwise to this list's parent.
  HWND from = m_dropdown != nullptr ? m_dropdown->m_hWnd : m_hWnd;
  HWND parent = ::GetParent(from);
  if (parent == nullptr) return;
  ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(0, kNotifyCheckChanged), reinterpret_cast<LPARAM>(from));
}

// ---- caret, expanding, scrolling -----------------------------------------------------------------

int32_t ControlList::GetCaretItem() const {
  const int32_t row = VisibleToRow(m_caret);
  return row >= 0 ? m_rows[row].item : -1;
}

void ControlList::SetCaretItem(int32_t item) {
  // A negative item clears the caret, and an item without a row is ignored.
  if (item < 0) {
    MoveCaret(-1);
    return;
  }
  const int32_t row = RowOfItem(item);
  if (row < 0) return;
  if ((m_rows[row].flags & kRowVisible) == 0) {
    // Expand the ancestors from the outermost in.
    CDynArrayOf<int32_t, 4> ancestors;
    for (int32_t r = ParentRow(row); r >= 0; r = ParentRow(r)) ancestors.Add(r);
    // Ancestors are expanded outermost first, so each expansion can reveal the next one down.
    for (int32_t i = ancestors.GetSize() - 1; i >= 0; --i) ExpandRow(ancestors[i], true);
  }
  MoveCaret(RowToVisible(row));
}

// Shows or hides the rows below this one, but a collapsed descendant keeps its subtree hidden on
// expand: hiddenBelow holds its level, and deeper rows are skipped until a row at that level or
// shallower. changed counts the rows whose visibility flipped.
void ControlList::ExpandRow(int32_t row, bool expand) {
  if (row < 0 || row >= m_rows.GetSize() || (m_rows[row].flags & kRowHasChildren) == 0) return;
  if (((m_rows[row].flags & kRowExpanded) != 0) == expand) return;
  const int32_t caretRow = VisibleToRow(m_caret);
  const int32_t level = Level(row);
  int32_t changed = 0;
  bool caretInside = false;
  // Children of the row, and below them the children of every expanded child.
  int32_t hiddenBelow = -1;  // level under a collapsed descendant: rows deeper stay hidden
  for (int32_t r = row + 1; r < m_rows.GetSize() && Level(r) > level; ++r) {
    const int32_t l = Level(r);
    if (hiddenBelow >= 0 && l > hiddenBelow) continue;
    hiddenBelow = -1;
    const bool wasVisible = (m_rows[r].flags & kRowVisible) != 0;
    if (expand) {
      m_rows[r].flags |= kRowVisible;
    } else {
      m_rows[r].flags &= ~kRowVisible;
    }
    if (wasVisible != expand) ++changed;
    if (r == caretRow) caretInside = true;
    if ((m_rows[r].flags & kRowHasChildren) != 0 && (m_rows[r].flags & kRowExpanded) == 0) hiddenBelow = l;
  }
  if (expand) {
    m_rows[row].flags |= kRowExpanded;
  } else {
    m_rows[row].flags &= ~kRowExpanded;
  }
  const int32_t rowVisible = RowToVisible(row);
  // A caret below the row shifts by changed, and a caret inside a collapsing branch lands on the
  // row. Example: the row is at visible 2 with 3 visible children. Collapsing moves a caret at 7
  // to 4, and a caret at 4 (inside the branch) to 2.
  if (m_caret >= 0 && caretRow > row) {
    m_caret = !expand && caretInside ? rowVisible : m_caret + (expand ? changed : -changed);
  }
  UpdateScrollBar();
  // Only the rows from this one down change, so painting starts here.
  RepaintRows(rowVisible);
}

// A target past the end goes to the last row, or to -1 when there are no rows. A negative other
// than -1 goes to 0 when rows exist. A caret off the page scrolls it to the nearest edge: with
// page 10, m_top 5 and target 20, ScrollTo(11). ScrollTo repaints on its own; the repaint here
// happens only when the caret changed.
void ControlList::MoveCaret(int32_t visible) {
  const int32_t count = VisibleCount();
  if (visible >= count) visible = count - 1;
  if (visible < 0 && count > 0 && visible != -1) visible = 0;
  const int32_t old = m_caret;
  m_caret = visible;
  if (visible >= 0) {
    const int32_t page = RowsPerPage();
    if (visible < m_top) {
      ScrollTo(visible);
    } else if (visible >= m_top + page) {
      ScrollTo(visible - page + 1);
    }
  }
  if (old != m_caret) Redraw(nullptr, false);
}

void ControlList::ScrollTo(int32_t top) {
  // Clamping to count minus page keeps the last page full: with 30 rows and a page of 10, any
  // request above 20 becomes 20.
  const int32_t maxTop = std::max(0, VisibleCount() - RowsPerPage());
  top = std::clamp(top, 0, maxTop);
  if (top == m_top) return;
  m_top = top;
  UpdateScrollBar();
  Redraw(nullptr, false);
}

// Also pulls m_top back when the list has shrunk, for example after a collapse. With range
// 0..count-1 and nPage set to the page, the thumb's furthest position is count - page, which
// matches maxTop.
void ControlList::UpdateScrollBar() {
  const int32_t maxTop = std::max(0, VisibleCount() - RowsPerPage());
  if (m_top > maxTop) m_top = maxTop;
  if (m_hWnd == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, VisibleCount() - 1);
  info.nPage = static_cast<UINT>(RowsPerPage());
  info.nPos = m_top;
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

// Repaints from the given visible row's top down to the bottom of the client area, or the whole
// area when that row is at or above m_top.
void ControlList::RepaintRows(int32_t fromVisible) {
  if (m_hWnd == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (fromVisible > m_top) client.top = m_topOffset + (fromVisible - m_top) * m_rowHeight;
  Redraw(&client, true);
}

// Follows PaintRows' layout for the text cell: the indent, then the check box plus 2 and a front
// image plus 3 when shown, then the text width plus 4. A right-side image does not move the text.
// Gives an empty rectangle when there is no model or the row is out of range.
void ControlList::GetTextRect(RECT& out, int32_t row) {
  out = RECT{0, 0, 0, 0};
  if (m_model == nullptr || row < 0 || row >= m_rows.GetSize()) return;
  const uint32_t style = AttachStyle();
  const ControlListData::Item& it = m_model->ItemAt(m_rows[row].item);
  int x = TextStart(it.Level());
  if ((style & kCheckBoxes) != 0 && !it.IsHeading()) x += ListCheckBoxes().CellWidth() + 2;
  if ((style & kImageFront) != 0 && it.Image() != ControlListData::Item::kNoImage)
    x += m_model->Images().CellWidth() + 3;
  CStr text;
  m_model->GetItemText(m_rows[row].item, 0, text);
  const int32_t y = m_topOffset + (RowToVisible(row) - m_top) * m_rowHeight;
  out = RECT{x, y, x + GetTextWidth(text) + 4, y + m_rowHeight};
}

// ---- messages ---------------------------------------------------------------------------------------

LRESULT ControlList::OnCreateMessage(WPARAM, LPARAM) {
  // Loads the shared bitmaps before any paint or hit test needs them.
  ListExpandButtons();
  ListCheckBoxes();
  return Default();
}

// Stops a drag this list owns, and releases its checks and its model slot while the window still
// exists.
LRESULT ControlList::OnDestroyMessage(WPARAM, LPARAM) {
  if (theDragList == this) StopDrag();
  if (m_model != nullptr) {
    UncheckAll();
    m_model->DetachView(this);
    m_model = nullptr;
  }
  return Default();
}

LRESULT ControlList::OnSetFocusMessage(WPARAM, LPARAM) {
  // kHasFocus decides whether the caret row is highlighted and framed, so focus changes repaint
  // the list.
  m_style |= kHasFocus;
  Redraw(nullptr, false);
  return Default();
}

LRESULT ControlList::OnKillFocusMessage(WPARAM, LPARAM) {
  m_style &= ~kHasFocus;
  Redraw(nullptr, false);
  return Default();
}

// repeat is the key's repeat count, taken from the message's low word. Page keys move by one row
// less than a page, keeping one row of context. Right expands a collapsed parent, or steps onto
// its first child when already expanded. Left collapses an expanded row, or else moves to the
// parent. Plus and minus rely on ExpandRow ignoring -1 and rows without children. Unhandled keys
// return false so the default procedure runs.
bool ControlList::HandleKey(UINT key, int repeat) {
  const int32_t count = VisibleCount();
  if (repeat < 1) repeat = 1;
  const int32_t caretRow = VisibleToRow(m_caret);
  switch (key) {
    case kVkUp:
      MoveCaret(std::max(0, m_caret - repeat));
      return true;
    case kVkDown:
      MoveCaret(std::min(count - 1, m_caret + repeat));
      return true;
    case kVkPrior:
      MoveCaret(std::max(0, m_caret - repeat * (RowsPerPage() - 1)));
      return true;
    case kVkNext:
      MoveCaret(std::min(count - 1, m_caret + repeat * (RowsPerPage() - 1)));
      return true;
    case kVkHome:
      MoveCaret(count > 0 ? 0 : -1);
      return true;
    case kVkEnd:
      MoveCaret(count - 1);
      return true;
    case kVkRight:
      if (caretRow < 0) return true;
      if ((m_rows[caretRow].flags & kRowHasChildren) != 0) {
        if ((m_rows[caretRow].flags & kRowExpanded) == 0) {
          ExpandRow(caretRow, true);
        } else {
          MoveCaret(m_caret + 1);
        }
      }
      return true;
    case kVkLeft:
      if (caretRow < 0) return true;
      if ((m_rows[caretRow].flags & kRowExpanded) != 0) {
        ExpandRow(caretRow, false);
      } else if (int32_t parent = ParentRow(caretRow); parent >= 0) {
        MoveCaret(RowToVisible(parent));
      }
      return true;
    case kVkAdd:
      ExpandRow(caretRow, true);
      return true;
    case kVkSubtract:
      ExpandRow(caretRow, false);
      return true;
    default:
      return false;
  }
}

LRESULT ControlList::OnKeyDownMessage(WPARAM key, LPARAM data) {
  if (HandleKey(static_cast<UINT>(key), static_cast<int>(data & 0xFFFF))) return 0;
  return Default();
}

LRESULT ControlList::OnCharMessage(WPARAM ch, LPARAM) {
  // Space toggles the caret row and notifies the parent, as a click on its box does.
  if (ch == ' ' && m_caret >= 0) ToggleRow(VisibleToRow(m_caret), true);
  return Default();
}

// Hit tests run in order. The expand button toggles expansion, and the check box at the text start
// toggles the check. A press right of the text start moves the caret and starts a drag, with
// capture and the scroll timer, taking the drag over from any other list; the toggle for that
// press happens on button up.
LRESULT ControlList::OnLButtonDownMessage(WPARAM, LPARAM point) {
  ::SetFocus(m_hWnd);
  const POINT p = PointOf(point);
  const int32_t visible = VisibleAt(p.y);
  const int32_t row = VisibleToRow(visible);
  if (row < 0 || m_model == nullptr) return 0;
  const uint32_t style = AttachStyle();
  const ControlListData::Item& it = m_model->ItemAt(m_rows[row].item);
  const int32_t start = TextStart(it.Level());
  const int32_t top = m_topOffset + (visible - m_top) * m_rowHeight;
  if ((style & kExpandButtons) != 0 && (m_rows[row].flags & kRowHasChildren) != 0) {
    const int32_t w = ListExpandButtons().CellWidth(), h = ListExpandButtons().CellHeight();
    // The button is centred half an indent left of the text: with m_indent 16, a 9-pixel button
    // and start 32, left = 32 - 12 - 4 = 16.
    const int32_t left = start - (m_indent + w) / 2 - w / 2, y = top + (m_rowHeight - h) / 2;
    if (p.x >= left && p.x < left + w && p.y >= y && p.y < y + h) {
      ExpandRow(row, (m_rows[row].flags & kRowExpanded) == 0);
      return 0;
    }
  }
  if ((style & kCheckBoxes) != 0 && !it.IsHeading()) {
    const int32_t w = ListCheckBoxes().CellWidth(), h = ListCheckBoxes().CellHeight();
    const int32_t y = top + (m_rowHeight - h) / 2;
    if (p.x >= start && p.x < start + w && p.y >= y && p.y < y + h) {
      ToggleRow(row, true);
      return 0;
    }
  }
  if (p.x > start) {
    MoveCaret(visible);
    ::SetCapture(m_hWnd);
    if (theDragList != nullptr && theDragList != this) theDragList->StopDrag();
    theDragList = this;
    ::SetTimer(m_hWnd, kDragTimer, kDragInterval, nullptr);
  }
  return 0;
}

bool ControlList::IsDragging() const { return theDragList == this; }

void ControlList::StopDrag() {
  // Only the drag owner stops, and the capture is released only if this window still holds it.
  if (theDragList != this) return;
  ::KillTimer(m_hWnd, kDragTimer);
  theDragList = nullptr;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

LRESULT ControlList::OnMouseMoveMessage(WPARAM keys, LPARAM point) {
  // While dragging, the caret follows the mouse inside the client area; outside it, the timer
  // scrolls instead.
  if (!IsDragging() || (keys & MK_LBUTTON) == 0) return 0;
  const POINT p = PointOf(point);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (p.y < client.top || p.y >= client.bottom) return 0;
  const int32_t visible = VisibleAt(p.y);
  if (visible >= 0) MoveCaret(visible);
  return 0;
}

LRESULT ControlList::OnTimerMessage(WPARAM id, LPARAM) {
  if (id != kDragTimer || !IsDragging()) return 0;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Above the rows, each tick scrolls up one row and puts the caret on the new top; below the
  // client area, it scrolls down one row and puts the caret on the page's last row.
  if (p.y < client.top + m_topOffset) {
    ScrollTo(m_top - 1);
    MoveCaret(m_top);
  } else if (p.y >= client.bottom) {
    ScrollTo(m_top + 1);
    MoveCaret(std::min(VisibleCount() - 1, m_top + RowsPerPage() - 1));
  }
  return 0;
}

LRESULT ControlList::OnLButtonUpMessage(WPARAM, LPARAM point) {
  // Ending a drag toggles the row under the pointer, with notification, when the pointer is inside
  // the client area horizontally and over a row.
  if (!IsDragging()) return 0;
  StopDrag();
  const POINT p = PointOf(point);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int32_t visible = p.x >= client.left && p.x < client.right ? VisibleAt(p.y) : -1;
  if (visible >= 0) ToggleRow(VisibleToRow(visible), true);
  return 0;
}

LRESULT ControlList::OnLButtonDblClkMessage(WPARAM, LPARAM point) {
  // A double click anywhere on a parent row toggles it; lists made by Subclass receive double
  // clicks only when doubleClicks was set.
  const int32_t row = VisibleToRow(VisibleAt(PointOf(point).y));
  if (row >= 0 && (m_rows[row].flags & kRowHasChildren) != 0) ExpandRow(row, (m_rows[row].flags & kRowExpanded) == 0);
  return 0;
}

LRESULT ControlList::OnSizeMessage(WPARAM, LPARAM) {
  // The page size follows the height, so the scroll range and m_top are refreshed.
  UpdateScrollBar();
  return Default();
}

LRESULT ControlList::OnVScrollMessage(WPARAM code, LPARAM) {
  const int32_t page = RowsPerPage();
  // SB_BOTTOM asks for VisibleCount and relies on ScrollTo's clamp; the thumb position is the high
  // word, a 16-bit value.
  switch (LOWORD(code)) {
    case SB_LINEUP:
      ScrollTo(m_top - 1);
      break;
    case SB_LINEDOWN:
      ScrollTo(m_top + 1);
      break;
    case SB_PAGEUP:
      ScrollTo(m_top - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(m_top + page);
      break;
    case SB_TOP:
      ScrollTo(0);
      break;
    case SB_BOTTOM:
      ScrollTo(VisibleCount());
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      ScrollTo(static_cast<SHORT>(HIWORD(code)));
      break;
    default:
      break;
  }
  return 0;
}

// ---- painting ----------------------------------------------------------------------------------------

LRESULT ControlList::OnPaintMessage(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  CDC* dc = CDC::FromHandle(hdc);
  // A pending erase is skipped while RefreshChecks has set m_noErase.
  PaintRows(*dc, ps.rcPaint, ps.fErase != FALSE && !m_noErase);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

// Each row that meets the update area gets, in order: its expand button, its check box, an image
// in front of or right of the text, the text (bold for headings), a highlight and focus frame on
// the focused caret row, and dotted tree lines.
void ControlList::PaintRows(CDC& dc, const RECT& area, bool erase) {
  CXDC x(&dc);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const COLORREF windowColour = ::GetSysColor(COLOR_WINDOW);
  CBrush window(windowColour);
  if (erase) x.FillRect(area.left, area.top, area.right - 1, area.bottom - 1, &window);
  if (m_model == nullptr) return;
  const uint32_t style = AttachStyle();
  // The index is 2 for greyed items plus 1 for the highlighted caret, so a greyed caret row uses
  // grey text.
  static const int kColours[4] = {COLOR_WINDOWTEXT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_GRAYTEXT};
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  LOGFONTA bold{};
  if (font != nullptr) ::GetObjectA(font, sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  CFont boldFont;
  boldFont.CreateFontIndirect(&bold);
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc.m_hDC, font) : nullptr;
  // rowFont holds the normal font so that each row restores it after a bold heading.
  HGDIOBJ rowFont = ::GetCurrentObject(dc.m_hDC, OBJ_FONT);
  const int32_t count = VisibleCount();
  // Painting starts at the first row the area's top touches: with m_topOffset 0, row height 16,
  // area top 40 and m_top 3, first is 3 + 2 = 5.
  const int32_t first = std::max(m_top, m_top + (area.top - m_topOffset) / m_rowHeight);
  CXImageList& buttons = ListExpandButtons();
  CXImageList& boxes = ListCheckBoxes();
  for (int32_t v = first; v < count; ++v) {
    const int32_t top = m_topOffset + (v - m_top) * m_rowHeight;
    if (top >= area.bottom || top >= client.bottom) break;
    const int32_t r = VisibleToRow(v);
    const Row& row = m_rows[r];
    const ControlListData::Item& it = m_model->ItemAt(row.item);
    const int32_t level = it.Level();
    const bool caret = v == m_caret && (m_style & kHasFocus) != 0 && (m_style & kShowHighlight) != 0;
    const COLORREF textColour = ::GetSysColor(kColours[(it.IsGreyed() ? 2 : 0) + (caret ? 1 : 0)]);
    const int32_t start = TextStart(level);
    const int32_t middle = top + m_rowHeight / 2;
    if ((style & kExpandButtons) != 0 && (row.flags & kRowHasChildren) != 0) {
      const int32_t w = buttons.CellWidth(), h = buttons.CellHeight();
      x.DrawImage(start - (m_indent + w) / 2 - w / 2, middle - h / 2, buttons,
                  (row.flags & kRowExpanded) != 0 ? 1 : 0, 0);
    }
    int32_t textX = start;
    if ((style & kCheckBoxes) != 0 && !it.IsHeading()) {
      // Greyed items always show the greyed cell, whatever their row state.
      const int32_t cell = it.IsGreyed() ? kGreyedState : RowState(r);
      x.DrawImage(textX, middle - boxes.CellHeight() / 2, boxes, cell, 0);
      textX += boxes.CellWidth() + 2;
    }
    int32_t textRight = client.right;
    CXImageList& images = m_model->Images();
    if (it.Image() != ControlListData::Item::kNoImage) {
      if ((style & kImageFront) != 0) {
        x.DrawImage(textX, middle - images.CellHeight() / 2, images, it.Image(), 0);
        textX += images.CellWidth() + 3;
      } else if ((style & kImageRight) != 0) {
        // A right image takes its width plus 8 from the text's right edge and is drawn 4 pixels
        // into that gap.
        textRight = client.right - images.CellWidth() - 8;
        x.DrawImage(textRight + 4, middle - images.CellHeight() / 2, images, it.Image(), 0);
      }
    }
    CStr text;
    m_model->GetItemText(row.item, 0, text);
    if (it.IsHeading() && boldFont.GetSafeHandle() != nullptr) ::SelectObject(dc.m_hDC, boldFont.GetSafeHandle());
    RECT textRect{textX, top, textRight, top + m_rowHeight};
    if (v == m_caret && (m_style & kHasFocus) != 0) {
      // On the caret row the cell is clipped to the text width plus 4, so the highlight and focus
      // frame fit the text.
      textRect.right = std::min<LONG>(textRect.right, textX + x.GetTextWidth(text) + 4);
      if ((m_style & kShowHighlight) != 0) {
        CBrush highlight(::GetSysColor(COLOR_HIGHLIGHT));
        x.FillRect(textRect.left, textRect.top, textRect.right - 1, textRect.bottom - 1, &highlight);
      }
      dc.DrawFocusRect(&textRect);
    }
    RECT drawRect{textRect.left + 2, textRect.top, textRect.right, textRect.bottom};
    x.DrawText(drawRect, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, textColour, CXDC::kTransparent);
    ::SelectObject(dc.m_hDC, rowFont);
    if ((style & kTreeLines) != 0 && (level > 0 || (style & kIndentTopLevel) != 0)) {
      // Dots line up from row to row when the brush origin follows the row's parity.
      dc.SetBrushOrg(0, top & 1);
      const COLORREF grey = ::GetSysColor(COLOR_BTNSHADOW);
      const int32_t lineX = start - m_indent / 2 - 1;
      x.DottedHLine(middle, lineX, start - 2, grey);
      // A row is a last child, and its vertical line stops at its middle, when no row follows, the
      // next row is shallower, or its own descendants end in a shallower row or the end of the
      // list rather than a sibling.
      const bool lastChild = r + 1 >= m_rows.GetSize() || Level(r + 1) < level || (Level(r + 1) > level && [&] {
                               for (int32_t n = r + 1; n < m_rows.GetSize(); ++n) {
                                 if (Level(n) <= level) return Level(n) < level;
                               }
                               return true;
                             }());
      x.DottedVLine(lineX, top, lastChild ? middle : top + m_rowHeight - 1, grey);
    }
  }
  // Puts the device context's original font back once all rows are drawn.
  if (oldFont != nullptr) ::SelectObject(dc.m_hDC, oldFont);
}
