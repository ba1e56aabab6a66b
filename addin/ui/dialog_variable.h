// DialogVariable: a variable's name, its measurement scale and, for the categorical
// scales, its categories in a two-column table (value and label) edited in place. The
// "Format..." button ends the dialog with 1000 so that Excel's number-format dialog can
// run; Run then shows the dialog again as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/categories.h"
#include "data/variable.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "ui/ui_dialog.h"
#include "ui/ui_editlist.h"
#include "ui/ui_field.h"
#include "ui/ui_listdata.h"
#include "xll/xlref.h"

class DialogVariable : public Dialog {
 public:
  static constexpr UINT kTemplateId = 166;
  static constexpr int kFormatResult = 1000;
  enum : int { kScaleNominal = 0, kScaleOrdinal = 1, kScaleContinuous = 2, kScaleInformation = 3 };

  // The categories of the variable being edited: item i is category i + 1 of a copy (the
  // missing values' category is not listed); the last item is the row for a new one.
  class CategoryList : public ControlListData {
   public:
    CategoryList();
    // Takes a copy of the categories; the items follow it.
    void Load(const Categories& categories);
    Categories* GetCopy() const { return m_copy; }
    // The texts the column's cells hold: a category they name keeps its label.
    void SetCellTexts(std::vector<CStr> texts) { m_cellTexts = std::move(texts); }

    bool GetItemText(int32_t item, int32_t column, CStr& out) override;
    CWnd* CreateEditor(int32_t item, int32_t column, CWnd* parent, const RECT& cell) override;
    bool StoreEdit(int32_t item, int32_t column, CWnd* editor) override;
    void AppendItem() override;
    void DeleteItem(int32_t item) override;

   private:
    // The category an item stands for; null for the new-category row.
    Category* CategoryOf(int32_t item) const;
    bool HoldsText(const CStr& label) const;

    CDynArrayOf<uint32_t> m_flags;
    CRefPtr<Categories> m_copy;
    std::vector<CStr> m_cellTexts;
    std::string m_editorText;  // what the open editor showed when it was made
  };

  explicit DialogVariable(CWnd* parent = nullptr);

  // Shows the dialog for the column until it ends with OK (true) or Cancel (false),
  // running Excel's number-format dialog between showings for "Format...". A count
  // variable of a contingency table raises message 102.
  bool Run(VariableSource* source);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  // Reads the controls and shows or hides the category table for the scale.
  void UpdateLayout();
  void OnFormat();
  LRESULT OnPaintMessage(WPARAM, LPARAM);

  const CStr& GetName() const { return m_name; }
  int GetScale() const { return m_scale; }
  CategoryList& GetCategoryList() { return m_categories; }
  ControlEditList& GetEditList() { return m_list; }

 private:
  static bool IsCategorical(int scale) { return scale == kScaleNominal || scale == kScaleOrdinal; }
  // A new name must not be blank nor name another variable of the dataset (messages 104
  // and 105).
  void CheckName() const;

  CRefPtr<VariableSource> m_source;
  CStr m_name;
  // The header cell that a new name is written into; #REF! when no single cell names
  // the variable (the name field is then disabled).
  XlRef m_nameCell;
  int m_scale = kScaleContinuous;
  ControlFieldString m_nameField;
  CategoryList m_categories;
  ControlEditList m_list;
  bool m_categoriesLoaded = false;  // the copy exists (kept across showings)
  bool m_listAttached = false;      // this showing's list shows it

  DECLARE_MESSAGE_MAP()
};

// String ids of this dialog's texts.
enum : uint32_t {
  IDS_COLUMN_ID = 32,
  IDS_COLUMN_NAME = 33,
  IDS_VARIABLE_COUNTS = 102,
  IDS_LABEL_IN_CELLS = 103,
  IDS_VARIABLE_NAME_REQUIRED = 104,
  IDS_VARIABLE_NAME_TAKEN = 105,
};
