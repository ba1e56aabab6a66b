#include "ui/dialog_variable.h"

#include <algorithm>
#include <cmath>

#include "data/dataset_excel.h"
#include "data/value.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "xll/xlcall_layer.h"

namespace {
constexpr int kNameId = 1013;
constexpr int kFirstScaleId = 1104;
constexpr int kLastScaleId = 1107;
constexpr int kCategoriesTextId = 1103;
constexpr int kListId = 1084;
constexpr int kNameLength = 255;
constexpr int kLabelLength = 40;
constexpr int kValueDigits = 10;
constexpr int32_t kCellBlock = 256;

// Shows and deletes a framework exception.
void ShowAndDelete(CException* e) {
  ReportException(e);
  e->Delete();
}

// The header cell that names a worksheet column: the first filled cell of its label
// cells, when it holds the name itself. A name made of several cells or chosen by the
// program (a level of a repeated-measures group, a repeated name, "Data") has none.
XlRef NameCell(const VariableSource& source) {
  const auto* excel = dynamic_cast<const VariableSourceExcel*>(&source);
  if (excel == nullptr || source.IsAutoName() || !excel->GetOwnLabelRange().IsReference()) return XlRef();
  const XlRef& labels = excel->GetOwnLabelRange();
  const XlRect area = labels.GetArea(0);
  for (int32_t row = 0; row < area.GetRowCount(); ++row) {
    for (int32_t column = 0; column < area.GetColumnCount(); ++column) {
      XlRef cell(labels, row, column, 1, 1);
      const CStr text = cell.GetDisplayText();
      if (text.IsEmpty()) continue;
      return text == source.GetName() ? std::move(cell) : XlRef();
    }
  }
  return XlRef();
}
// The distinct texts of a column's data cells (of every level of a repeated-measures
// group, which share their categories): the labels by which text cells find their
// category. Read one column and at most 256 rows a call.
std::vector<CStr> CellTexts(const VariableSource& source) {
  std::vector<CStr> texts;
  const auto* excel = dynamic_cast<const VariableSourceExcel*>(&source);
  if (excel == nullptr || source.GetKind() != VariableSource::KindColumn) return texts;
  const XlRef range = excel->GetDataRange();
  if (!range.IsReference()) return texts;
  const XlSheet sheet = range.GetSheet();
  for (int32_t a = 0; a < range.GetAreaCount(); ++a) {
    const XlRect area = range.GetArea(a);
    for (int32_t column = 0; column < area.GetColumnCount(); ++column) {
      for (int32_t row = 0; row < area.GetRowCount(); row += kCellBlock) {
        XlRect block;
        block.Set(area.rwFirst + row, area.colFirst + column, std::min(kCellBlock, area.GetRowCount() - row), 1);
        XlOper values;
        XlRef(block, sheet).GetValues(values);
        for (int32_t i = 0; i < values.GetElementCount(); ++i) {
          const XLOPER& cell = values.Element(i);
          if ((cell.xltype & 0x0FFF) != xltypeStr) continue;
          const CStr text = XlArrayElement::GetString(&cell);
          if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
        }
      }
    }
  }
  return texts;
}
}  // namespace

// ---- the category list ----------------------------------------------------------------------

DialogVariable::CategoryList::CategoryList() : ControlListData(&m_flags.Untyped(), sizeof(uint32_t)) {}

void DialogVariable::CategoryList::Load(const Categories& categories) {
  m_copy = new Categories(categories);
  m_flags.RemoveAll();
  for (int32_t i = 1; i < m_copy->GetCount(); ++i) {
    m_flags.Add(0);
    ItemAt(GetCount() - 1).Reset();
  }
}

bool DialogVariable::CategoryList::HoldsText(const CStr& label) const {
  return std::find(m_cellTexts.begin(), m_cellTexts.end(), label) != m_cellTexts.end();
}

Category* DialogVariable::CategoryList::CategoryOf(int32_t item) const {
  if (!m_copy || item < 0 || item + 1 >= m_copy->GetCount()) return nullptr;
  return m_copy->GetAt(item + 1);
}

bool DialogVariable::CategoryList::GetItemText(int32_t item, int32_t column, CStr& out) {
  if (item < 0) {
    out = CStr::Load(column == 0 ? IDS_COLUMN_ID : IDS_COLUMN_NAME);
    return true;
  }
  const Category* category = CategoryOf(item);
  if (category == nullptr) {
    out = CStr();
    return true;
  }
  if (column == 1) {
    out = category->GetLabel();
    return true;
  }
  out = category->FormatValue();
  return false;
}

CWnd* DialogVariable::CategoryList::CreateEditor(int32_t item, int32_t column, CWnd* parent, const RECT& cell) {
  const Category* category = CategoryOf(item);
  if (column == 1) {
    auto* field = new ControlFieldString;
    field->CreateInPlace(parent, cell, kLabelLength, category ? category->GetLabel().c_str() : "");
    m_editorText = field->GetWindowText();
    return field;
  }
  auto* field = new ControlFieldNumeric;
  const double value = category && category->GetValueKind() == Category::ValueNumber ? category->GetValue()
                                                                                     : theMissingValue;
  field->CreateInPlace(parent, cell, kValueDigits, 0, false, value);
  m_editorText = field->GetWindowText();
  return field;
}

bool DialogVariable::CategoryList::StoreEdit(int32_t item, int32_t column, CWnd* editor) {
  if (!m_copy) return false;
  try {
    Category* category = CategoryOf(item);
    // A cell passed through unchanged keeps what it holds: the whole-number editor
    // shows 2.5 as 2 and a boolean value not at all.
    if (category != nullptr && editor->GetWindowText() == m_editorText) return true;
    if (column == 1) {
      const CStr label(editor->GetWindowText().c_str());
      if (category != nullptr) {
        // Text cells find their category by its label: under another label they would
        // be read as a new category, or as missing values on an ordinal scale.
        if (label != category->GetLabel() && HoldsText(category->GetLabel()))
          CStdException::ThrowId(IDS_LABEL_IN_CELLS, "%s", category->GetText().c_str());
        category->SetLabel(label, false);
      } else {
        m_copy->Add(new Category(label, false, Category::ValueNone, 0.0, false), true);
      }
    } else {
      const double value = static_cast<ControlFieldNumeric*>(editor)->GetValue();
      if (category != nullptr) {
        category->SetNumber(value);
      } else if (!IsMissing(value)) {
        m_copy->Add(new Category(value, CStr(), false), true);
      }
    }
  } catch (CException* e) {
    ShowAndDelete(e);
    return false;
  }
  return true;
}

void DialogVariable::CategoryList::AppendItem() {
  m_flags.Add(0);
  ItemAt(GetCount() - 1).Reset();
}

void DialogVariable::CategoryList::DeleteItem(int32_t item) {
  Category* category = CategoryOf(item);
  if (category != nullptr) m_copy->Remove(category);
  if (item >= 0 && item < GetCount()) m_flags.RemoveAt(item);
}

// ---- the dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DialogVariable, Dialog)
ON_BN_CLICKED(1104, UpdateLayout)
ON_BN_CLICKED(1105, UpdateLayout)
ON_BN_CLICKED(1106, UpdateLayout)
ON_BN_CLICKED(1107, UpdateLayout)
ON_BN_CLICKED(DialogVariable::kFormatResult, OnFormat)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
END_MESSAGE_MAP()

DialogVariable::DialogVariable(CWnd* parent) : Dialog(kTemplateId, parent) {}

bool DialogVariable::Run(VariableSource* source) {
  m_source = source;
  if (source->GetType() == TypeLong) CStdException::ThrowId(IDS_VARIABLE_COUNTS, "%s", source->GetName().c_str());
  m_name = source->GetName();
  m_nameCell = NameCell(*source);
  m_scale = CValueType(source->GetType()).ListIndex();
  if (m_scale > kScaleInformation) m_scale = kScaleContinuous;
  auto* excel = dynamic_cast<VariableSourceExcel*>(source);
  for (;;) {
    if (excel != nullptr) {
      const XlRef cells = excel->GetDataRange();
      XlIgnoreFailure([&] { cells.SelectOrGoto(); });
    }
    m_listAttached = false;
    const INT_PTR result = DoModal();
    if (result != kFormatResult) return result == IDOK;
    // Excel's number-format dialog for the selected cells; a Cancel there is no error.
    XlIgnoreFailure([] { XlCall(xlcFormatNumber | xlPrompt); });
  }
}

void DialogVariable::DoDataExchange(CDataExchange* dx) {
  DdxText(dx, kNameId, m_name);
  DDX_Radio(dx, kFirstScaleId, m_scale);
  if (m_scale < 0) m_scale = kScaleContinuous;
}

BOOL DialogVariable::OnInitDialog() {
  Dialog::OnInitDialog();
  m_list.Subclass(this, kListId, nullptr, ControlEditList::kNewRow | ControlEditList::kDeleteRows, 0xFF);
  m_list.AddColumn(CStr::Load(IDS_COLUMN_ID).c_str(), 60);
  m_list.AddColumn(CStr::Load(IDS_COLUMN_NAME).c_str(), 100);
  m_nameField.Subclass(this, kNameId, kNameLength);
  // Names come from the header cells: a name no single cell holds cannot be changed.
  ::EnableWindow(::GetDlgItem(m_hWnd, kNameId), m_nameCell.IsReference());
  UpdateData(FALSE);
  UpdateLayout();
  return TRUE;
}

void DialogVariable::UpdateLayout() {
  UpdateData(TRUE);
  bool categorical = IsCategorical(m_scale);
  if (categorical && !m_listAttached) {
    const int32_t typeBefore = m_source->GetType();
    try {
      if (!m_categoriesLoaded) {
        // A categorical type first, so that the column's categories exist.
        if (!CValueType::IsCategorical(m_source->GetType())) m_source->SetType(TypeNominal);
        // The cells give the categories that no record holds; a column categorical
        // already may not have been read yet. The levels of a repeated-measures group
        // share their categories: every level's cells count.
        if (WithinSubject* group = m_source->GetGroup()) {
          for (int32_t i = 0; i < group->GetMemberCount(); ++i)
            if (Variable* variable = group->GetMember(i)->GetVariable()) variable->Refresh();
        }
        if (Variable* variable = m_source->GetVariable()) variable->Refresh();
        m_categories.Load(*m_source->GetCategories());
        m_categories.SetCellTexts(CellTexts(*m_source));
        m_categoriesLoaded = true;
      }
      m_list.Attach(&m_categories, 0xFF);
      m_listAttached = true;
    } catch (CException* e) {
      ShowAndDelete(e);
      // The column keeps the type it had (reading too many categories makes it
      // continuous, which a text column is not).
      if (!m_categoriesLoaded && m_source->GetType() != typeBefore)
        XlIgnoreFailure([&] { m_source->SetType(typeBefore); });
      m_scale = CValueType(m_source->GetType()).ListIndex();
      if (m_scale > kScaleInformation) m_scale = kScaleContinuous;
      UpdateData(FALSE);
      categorical = IsCategorical(m_scale) && m_listAttached;
    }
  }
  for (int id : {kCategoriesTextId, kListId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), categorical ? SW_SHOW : SW_HIDE);
  const int buttonY = categorical ? 291 : 130;
  for (int id : {IDOK, IDCANCEL, kFormatResult}) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    RECT rect;
    ::GetWindowRect(button, &rect);
    POINT corner{rect.left, rect.top};
    ::ScreenToClient(m_hWnd, &corner);
    ::SetWindowPos(button, nullptr, corner.x, buttonY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, categorical ? 348 : 187,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT band{9, 138, client.right - 9, 140};
  ::InvalidateRect(m_hWnd, &band, TRUE);
}

void DialogVariable::CheckName() const {
  if (!m_nameCell.IsReference() || m_name == m_source->GetName()) return;
  // Reports and records find a variable by its name: it must name this one alone.
  const char* text = m_name.c_str();
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '\0') CStdException::ThrowId(IDS_VARIABLE_NAME_REQUIRED);
  const DatasetSource* owner = m_source->GetOwner();
  for (int32_t i = 0; owner != nullptr && i < owner->GetSourceCount(); ++i) {
    const VariableSource* other = owner->GetSourceAt(i);
    if (other == m_source) continue;
    // Columns that share a name are told apart by their numbers ("Weight - R1"); that name
    // is taken too, or the next reading numbers this column among them and the numbers a
    // report keeps would stand on other columns.
    if (EqualNoCase(other->GetName(), m_name) || EqualNoCase(other->GetGroupName(), m_name) ||
        EqualNoCase(other->GetBaseName(), m_name))
      CStdException::ThrowId(IDS_VARIABLE_NAME_TAKEN, "%s", m_name.c_str());
  }
}

void DialogVariable::OnFormat() {
  // What was typed or chosen is shown again after Excel's dialog.
  if (!m_list.EndEdit(true)) return;
  UpdateData(TRUE);
  EndDialog(kFormatResult);
}

void DialogVariable::OnOK() {
  if (!m_list.EndEdit(true)) return;
  UpdateData(TRUE);
  const int32_t type = GetVariableType(m_scale);
  const bool categorical = IsCategorical(m_scale) && m_categoriesLoaded;
  try {
    CheckName();
    if (categorical) {
      Categories* copy = m_categories.GetCopy();
      copy->SetType(type);
      m_source->GetCategories()->Assign(*copy, true);
    }
    m_source->SetType(type);
    if (m_name != m_source->GetName() && m_nameCell.IsReference()) {
      // Every command reads the name from the cell again.
      m_nameCell.SetValue(XlOper(m_name));
      m_source->SetName(m_name, false);
    }
    if (auto* owner = dynamic_cast<DatasetSourceExcel*>(m_source->GetOwner())) owner->SaveProperties();
  } catch (CException* e) {
    ShowAndDelete(e);
    if (categorical) XlIgnoreFailure([&] { m_categories.GetCopy()->SetType(TypeNominal); });
    return;
  }
  EndDialog(IDOK);
}

LRESULT DialogVariable::OnPaintMessage(WPARAM, LPARAM) {
  CPaintDC dc(this);
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  CRect top(20, 60, client.right - 9, 62);
  dc.DrawEdge(&top, EDGE_ETCHED, BF_TOP);
  if (IsCategorical(m_scale)) {
    CRect line(20, 138, client.right - 9, 140);
    dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
  } else {
    RECT band{9, 138, client.right - 9, 140};
    ::FillRect(dc.m_hDC, &band, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  return 0;
}
