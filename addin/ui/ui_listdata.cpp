/*
 * Gives the model its record access, its tree navigation, its check ownership and its table of
 * views. Items are reached by byte offset index times itemSize into the subclass's array, so each
 * record must begin with the Item flag word. Parent and sibling queries walk the flat array,
 * comparing levels. SetCheck stores in each item which view holds its check, and calls LoseCheck
 * on the other view when an exclusive check takes the item from it. RedrawViews and
 * AutoSelectViews call every occupied view slot.
 */
#include "ui/ui_listdata.h"

ControlListData::ControlListData(CDynArray* items, size_t itemSize, UINT bitmapId, int32_t imageCells)
    : m_items(items), m_itemSize(itemSize) {
  if (bitmapId != 0) m_images.Load(bitmapId, imageCells, 1);
}

ControlListData::~ControlListData() = default;

CWnd* ControlListData::CreateEditor(int32_t, int32_t, CWnd*, const RECT&) { return nullptr; }

bool ControlListData::StoreEdit(int32_t, int32_t, CWnd*) { return true; }

ControlListData::Item& ControlListData::ItemAt(int32_t index) {
  return *reinterpret_cast<Item*>(static_cast<char*>(m_items->GetData()) + static_cast<size_t>(index) * m_itemSize);
}

const ControlListData::Item& ControlListData::ItemAt(int32_t index) const {
  return *reinterpret_cast<const Item*>(static_cast<const char*>(m_items->GetData()) +
                                        static_cast<size_t>(index) * m_itemSize);
}

int32_t ControlListData::GetParent(int32_t item) const {
  // Scans backwards for the nearest item one level up; with levels 0,1,2,1, item 3 wants level 0,
  // skips items 2 and 1 and answers 0.
  const int32_t wanted = ItemAt(item).Level() - 1;
  if (wanted < 0) return -1;
  for (int32_t i = item - 1; i >= 0; --i) {
    const int32_t level = ItemAt(i).Level();
    if (level == wanted) return i;
    // A level below the wanted one means the levels skip a step, so there is no parent.
    if (level < wanted) return -1;
  }
  return -1;
}

int32_t ControlListData::GetFirstChild(int32_t item) const {
  if (item + 1 >= GetCount()) return -1;
  // Only the very next item can be a first child, and only if it is exactly one level deeper;
  // levels 1 then 3 give -1.
  return ItemAt(item + 1).Level() == ItemAt(item).Level() + 1 ? item + 1 : -1;
}

int32_t ControlListData::GetNextSibling(int32_t item) const {
  const int32_t wanted = ItemAt(item).Level();
  for (int32_t i = item + 1; i < GetCount(); ++i) {
    const int32_t level = ItemAt(i).Level();
    if (level == wanted) return i;
    // A shallower item ends the parent's subtree, so the search stops there.
    if (level < wanted) return -1;
  }
  return -1;
}

bool ControlListData::SetCheck(int32_t item, int32_t view, bool checked, bool exclusive) {
  Item& it = ItemAt(item);
  if (it.IsGreyed() || it.IsHeading()) return false;
  if (exclusive && checked && it.IsChecked() && it.View() != view) {
    ControlListView* other = ViewAt(it.View());
    // The flag is cleared before LoseCheck, so the other view already sees the item unchecked.
    it.flags &= ~Item::kChecked;
    if (other != nullptr) other->LoseCheck(item);
  }
  // Only the checked bit and the view index are replaced, with the view cut to 4 bits; unchecking
  // also records the view. Checking in view 2 sets 0x400 and 0x1000.
  const uint32_t wanted = (it.flags & ~(Item::kChecked | Item::kViewMask)) | (checked ? Item::kChecked : 0) |
                          ((static_cast<uint32_t>(view) & 0xF) << Item::kViewShift);
  if (wanted == it.flags) return false;
  it.flags = wanted;
  return true;
}

int32_t ControlListData::AttachView(ControlListView* view) {
  for (int32_t i = 0; i < m_views.GetSize(); ++i) {
    // A view that is already registered keeps its slot instead of taking a second one.
    if (m_views[i] == view) return i;
  }
  for (int32_t i = 0; i < m_views.GetSize(); ++i) {
    if (m_views[i] == nullptr) {
      m_views[i] = view;
      return i;
    }
  }
  if (m_views.GetSize() >= kMaxViews) return -1;
  m_views.Add(view);
  return m_views.GetSize() - 1;
}

void ControlListData::DetachView(ControlListView* view) {
  for (int32_t i = 0; i < m_views.GetSize(); ++i) {
    // Slots are cleared in place and never removed, so the other views keep their indexes.
    if (m_views[i] == view) m_views[i] = nullptr;
  }
}

ControlListView* ControlListData::ViewAt(int32_t index) const {
  return index >= 0 && index < m_views.GetSize() ? m_views[index] : nullptr;
}

void ControlListData::RedrawViews() {
  for (ControlListView* view : m_views) {
    if (view != nullptr) view->RefreshChecks();
  }
}

void ControlListData::AutoSelectViews() {
  for (int32_t i = 0; i < m_views.GetSize(); ++i) {
    if (m_views[i] != nullptr) m_views[i]->AutoSelect();
  }
}
