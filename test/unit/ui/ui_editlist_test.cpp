// The edit list: typing starts an edit, Esc restores, Tab moves on, the new-row
// placeholder, a refused text, Delete, the header's last column.
#include <cstring>
#include <string>
#include <vector>

#include "ui/ui_dialog.h"
#include "ui/ui_editlist.h"
#include "ui/ui_field.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Id of the list control in test dialog 102.
constexpr UINT kList = 1084;

// Each text field holds at most 15 characters plus a terminator.
struct Category {
  uint32_t flags;
  char value[16];
  char label[16];
};

// Categories of a variable: a value and a label each; "bad" is refused.
class Categories : public ControlListData {
 public:
  // The base gets the untyped array and the size of one element.
  Categories() : ControlListData(&m_array.Untyped(), sizeof(Category)) {
    Add("1", "Low");
    Add("2", "High");
  }
  void Add(const char* value, const char* label) {
    Category c{};
    // Copying size - 1 characters into the zeroed struct keeps the terminator.
    std::strncpy(c.value, value, sizeof c.value - 1);
    std::strncpy(c.label, label, sizeof c.label - 1);
    m_array.Add(c);
    ItemAt(GetCount() - 1).Reset();
  }
  bool GetItemText(int32_t item, int32_t column, CStr& out) override {
    // A negative item asks for the header, which gives the column titles.
    out = item < 0 ? (column == 0 ? "Value" : "Label") : (column == 0 ? m_array[item].value : m_array[item].label);
    return column != 0;  // values right-aligned
  }
  CWnd* CreateEditor(int32_t item, int32_t column, CWnd* parent, const RECT& cell) override {
    auto* field = new ControlFieldString;
    CStr text;
    GetItemText(item, column, text);
    // The field is created with a limit of 15 and starts with the cell's current text.
    field->CreateInPlace(parent, cell, 15, text);
    return field;
  }
  bool StoreEdit(int32_t item, int32_t column, CWnd* editor) override {
    const std::string text = editor->GetWindowText();
    // Returning false refuses the text; the refused-text test shows that the editor stays open and
    // the key that caused the store is dropped.
    if (text == "bad") return false;
    // Copying at most 15 characters never touches the 16th byte, which Add zeroed, so the field
    // stays terminated.
    std::strncpy(column == 0 ? m_array[item].value : m_array[item].label, text.c_str(), 15);
    return true;
  }
  // The new-row placeholder is backed by an empty item added here.
  void AppendItem() override { Add("", ""); }
  void DeleteItem(int32_t item) override { m_array.RemoveAt(item); }
  // "value=label", the form the tests compare against.
  std::string Row(int32_t item) const { return std::string(m_array[item].value) + "=" + m_array[item].label; }

 private:
  CDynArrayOf<Category> m_array;
};

class ListDialog : public Dialog {
 public:
  ListDialog(Categories& model, uint32_t style) : Dialog(102), model_(model), style_(style) {}
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    list.Subclass(this, kList, nullptr, style_, 0xFF);
    list.AddColumn("Value", 60);
    list.AddColumn("Label", 100);
    list.Attach(&model_, 0xFF);
    list.SetFocus();
    // FALSE keeps Windows from moving the focus that SetFocus just gave the list.
    return FALSE;
  }
  ControlEditList list;

 private:
  Categories& model_;
  uint32_t style_;
};

class EditListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    UseTestResources(true);
  }
  // Runs dialog 102 with the steps, then OK.
  void Run(Categories& model, uint32_t style, std::function<void(qvwin::UserTurn&, ControlEditList&)> steps) {
    ListDialog dialog(model, style);
    qvwin::SetUserScript([&](qvwin::UserTurn& turn) {
      if (turn.Kind() != qvwin::WaitKind::Dialog || turn.Round() != 1) return false;
      steps(turn, dialog.list);
      turn.Click(IDOK);
      return true;
    });
    dialog.DoModal();
  }
  static void Key(ControlEditList& list, UINT vk) {
    // Keys go to the open editor if there is one, else to the list.
    HWND target = list.Editor() != nullptr ? list.Editor()->m_hWnd : list.m_hWnd;
    ::SendMessageA(target, WM_KEYDOWN, vk, 1);
  }
  static void Type(ControlEditList& list, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      // The target is chosen again for each character, because the first character can open the
      // editor and the rest must go to it.
      HWND target = list.Editor() != nullptr ? list.Editor()->m_hWnd : list.m_hWnd;
      ::SendMessageA(target, WM_CHAR, static_cast<unsigned char>(*p), 1);
    }
  }
};

TEST_F(EditListTest, TypingEditsEscRestoresTabMovesOn) {
  Categories model;
  Run(model, ControlEditList::kFillLastColumn, [](qvwin::UserTurn&, ControlEditList& list) {
    EXPECT_EQ(list.Caret(), 0);
    Type(list, "M");  // starts the edit with that letter
    ASSERT_NE(list.Editor(), nullptr);
    EXPECT_EQ(list.Editor()->GetWindowText(), "M");
    Key(list, VK_ESCAPE);
    EXPECT_EQ(list.Editor(), nullptr);
    // The caret moves to the Label column; typing then replaces "Low" with "Small".
    Key(list, VK_RIGHT);
    Type(list, "Small");
    Key(list, VK_TAB);  // after the last column: the first column of the next row, editing
    EXPECT_EQ(list.Caret(), 1);
    EXPECT_EQ(list.CaretColumn(), 0);
    ASSERT_NE(list.Editor(), nullptr);
    Type(list, "5");
    // Enter stores "5" in row 1's value, giving "5=High".
    Key(list, VK_RETURN);
  });
  EXPECT_EQ(model.Row(0), "1=Small");
  EXPECT_EQ(model.Row(1), "5=High");
}

TEST_F(EditListTest, RefusedTextKeepsTheEditorAndDropsTheKey) {
  Categories model;
  Run(model, 0, [](qvwin::UserTurn&, ControlEditList& list) {
    Type(list, "bad");
    // The store refuses "bad", so Tab does not move on and the caret stays in column 0.
    Key(list, VK_TAB);
    ASSERT_NE(list.Editor(), nullptr);
    EXPECT_EQ(list.CaretColumn(), 0);
    // Esc drops the refused text, so row 0 keeps "1=Low".
    Key(list, VK_ESCAPE);
  });
  EXPECT_EQ(model.Row(0), "1=Low");
}

TEST_F(EditListTest, PlaceholderAddsAnItemOnlyWhenTextIsStored) {
  Categories model;
  Run(model, ControlEditList::kNewRow | ControlEditList::kDeleteRows, [&](qvwin::UserTurn&, ControlEditList& list) {
    EXPECT_EQ(model.GetCount(), 3);  // the placeholder's item
    EXPECT_EQ(list.RowCount(), 3);
    // Row 2 is the placeholder.
    list.SetCaretCell(2, 0);
    Key(list, VK_F2);
    // An empty placeholder store adds no row.
    Key(list, VK_RETURN);  // left empty: nothing added
    EXPECT_EQ(list.RowCount(), 3);
    list.SetCaretCell(2, 0);
    Type(list, "3");
    Key(list, VK_RETURN);
    // Storing "3" turns the placeholder into item 2 and adds a new placeholder, giving 4 rows.
    EXPECT_EQ(list.RowCount(), 4);
    EXPECT_EQ(model.GetCount(), 4);
    Key(list, VK_ESCAPE);
    list.SetCaretCell(0, 0);
    // Deleting row 0 removes item 0, so row 1 now shows item 1, the former item 2 "3=".
    Key(list, VK_DELETE);
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.RowAt(1).item, 1);
  });
  EXPECT_EQ(model.Row(0), "2=High");
  EXPECT_EQ(model.Row(1), "3=");
}

TEST_F(EditListTest, LastColumnFillsTheWidthAndCannotBeDragged) {
  Categories model;
  Run(model, ControlEditList::kFillLastColumn, [](qvwin::UserTurn& turn, ControlEditList& list) {
    list.RedrawWindow();
    RECT client;
    ::GetClientRect(list.m_hWnd, &client);
    // The two widths together reach one pixel past the client's right edge.
    EXPECT_EQ(list.ColumnWidth(0) + list.ColumnWidth(1), client.right + 1);
    // The user widens the first column; the last one gives up the room.
    EXPECT_TRUE(turn.Drag(ControlEditList::kHeaderId, 60, 8, 80, 8));
    EXPECT_EQ(list.ColumnWidth(0), 80);
    EXPECT_EQ(list.ColumnWidth(0) + list.ColumnWidth(1), client.right + 1);
    NMHEADER notify{};
    notify.hdr.hwndFrom = list.Header().m_hWnd;
    notify.hdr.idFrom = ControlEditList::kHeaderId;
    notify.hdr.code = HDN_BEGINTRACK;
    notify.iItem = 1;
    // Answering TRUE to HDN_BEGINTRACK stops the header from tracking, so the last column can't be
    // dragged.
    EXPECT_EQ(list.SendMessage(WM_NOTIFY, ControlEditList::kHeaderId, reinterpret_cast<LPARAM>(&notify)), TRUE);
    notify.iItem = 0;
    // FALSE lets the first column be dragged.
    EXPECT_EQ(list.SendMessage(WM_NOTIFY, ControlEditList::kHeaderId, reinterpret_cast<LPARAM>(&notify)), FALSE);
  });
}

}  // namespace
}  // namespace ui_test
