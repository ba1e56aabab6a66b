// ControlListData, the item model behind every list control of the add-in.
//
// The items are one flat array of fixed-size records (owned by the subclass) whose first
// 32-bit word is the flag word of ControlListData::Item: type mask, greyed, heading,
// checked, the view the item is checked in, image and tree level. The tree follows from
// the levels and the order. Several views (lists, drop-downs) may show one model; an item
// is checked in at most one of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "framework/afxwin.h"
#include "ui/ui_bitmap.h"

// What the model asks of a view attached to it (ControlList implements it).
class ControlListView {
 public:
  virtual ~ControlListView() = default;
  // The item was checked exclusively in another view: drop it from this view's checked
  // items (the model has already moved the item's flags).
  virtual void LoseCheck(int32_t item) = 0;
  // Recompute the check states and repaint without erasing first.
  virtual void RefreshChecks() = 0;
  // A drop-down view selects an only available item; other views do nothing.
  virtual void AutoSelect() = 0;
};

class ControlListData {
 public:
  // The flag word every item begins with.
  struct Item {
    static constexpr uint32_t kTypeMask = 0xFF, kGreyed = 0x100, kHeading = 0x200, kChecked = 0x400;
    static constexpr int kViewShift = 11, kImageShift = 16, kLevelShift = 20;
    static constexpr uint32_t kViewMask = 0xFu << kViewShift, kImageMask = 0xFu << kImageShift,
                              kLevelMask = 0xFFu << kLevelShift;
    static constexpr int32_t kNoImage = 0xF;

    uint32_t flags;

    uint32_t TypeMask() const { return flags & kTypeMask; }
    bool IsGreyed() const { return (flags & kGreyed) != 0; }
    bool IsHeading() const { return (flags & kHeading) != 0; }
    bool IsChecked() const { return (flags & kChecked) != 0; }
    int32_t View() const { return static_cast<int32_t>((flags & kViewMask) >> kViewShift); }
    int32_t Image() const { return static_cast<int32_t>((flags & kImageMask) >> kImageShift); }
    int32_t Level() const { return static_cast<int32_t>((flags & kLevelMask) >> kLevelShift); }

    void SetTypeMask(uint32_t mask) { flags = (flags & ~kTypeMask) | (mask & kTypeMask); }
    void SetGreyed(bool on) { flags = on ? flags | kGreyed : flags & ~kGreyed; }
    void SetHeading(bool on) { flags = on ? flags | kHeading : flags & ~kHeading; }
    void SetImage(int32_t image) {
      flags = (flags & ~kImageMask) | ((static_cast<uint32_t>(image) & 0xF) << kImageShift);
    }
    void SetLevel(int32_t level) {
      flags = (flags & ~kLevelMask) | ((static_cast<uint32_t>(level) & 0xFF) << kLevelShift);
    }
    // Level 0, no image, type 1, not checked, greyed or a heading; the view index and
    // bits 28-31 are kept.
    void Reset() { flags = (flags & (kViewMask | 0xF0000000u)) | (uint32_t{kNoImage} << kImageShift) | 1u; }
  };

  static constexpr int32_t kMaxViews = 16;  // the view index has 4 bits

  // items: the subclass's array of records of itemSize bytes. bitmapId: the strip of
  // item images (0 for none), imageCells cells in one row.
  ControlListData(CDynArray* items, size_t itemSize, UINT bitmapId = 0, int32_t imageCells = 0);
  virtual ~ControlListData();
  ControlListData(const ControlListData&) = delete;
  ControlListData& operator=(const ControlListData&) = delete;

  // The item's text in the column (item -1: the column's title); true for left-aligned.
  virtual bool GetItemText(int32_t item, int32_t column, CStr& out) = 0;
  // The control that edits the cell in place, or null (not editable).
  virtual CWnd* CreateEditor(int32_t item, int32_t column, CWnd* parent, const RECT& cell);
  // Takes the editor's text into the item; false keeps the editor open.
  virtual bool StoreEdit(int32_t item, int32_t column, CWnd* editor);
  // The new-row placeholder was used: append an empty item.
  virtual void AppendItem() {}
  // The user deleted the item.
  virtual void DeleteItem(int32_t item) { (void)item; }

  int32_t GetCount() const { return m_items != nullptr ? m_items->GetSize() : 0; }
  Item& ItemAt(int32_t index);
  const Item& ItemAt(int32_t index) const;
  CXImageList& Images() { return m_images; }

  // Tree navigation; -1 when there is none.
  int32_t GetParent(int32_t item) const;
  int32_t GetFirstChild(int32_t item) const;
  int32_t GetNextSibling(int32_t item) const;

  // Checks or unchecks the item in the view; exclusive takes it from any other view
  // first. Greyed items and headings never change. Answers whether the flags changed.
  bool SetCheck(int32_t item, int32_t view, bool checked, bool exclusive);

  // Views: a view attaches into the first free slot (its index stays for its life) and
  // detaches leaving its slot free for the next; the others keep their indexes.
  // AttachView answers the index, -1 when all 16 slots are taken.
  int32_t AttachView(ControlListView* view);
  void DetachView(ControlListView* view);
  ControlListView* ViewAt(int32_t index) const;
  int32_t ViewCount() const { return m_views.GetSize(); }

  void RedrawViews();
  void AutoSelectViews();

 protected:
  CDynArray* m_items;
  size_t m_itemSize;
  CXImageList m_images;
  CDynArrayOf<ControlListView*, 4> m_views;
};
