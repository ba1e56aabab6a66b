/*
 * Edits how an Excel range is read as a dataset: its name, layout, factor count, repeat-measure
 * and identifier boxes, and whether the range is formatted afterwards. Run stores the dataset and
 * shows the dialog modally. OnInitDialog loads the members from the dataset and its Excel source.
 * UpdateControls pulls them back from the controls, shows only the controls that fit the layout
 * and selects the label cells on the sheet. On OK, Apply has the source re-read the range with
 * those settings, which replaces m_dataset, and then sets or keeps the name; Reset redetects the
 * source and reloads every member.
 */
#include "ui/dialog_dataset.h"

#include <algorithm>

#include "data/dataset_excel.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "ui/ui_bitmap.h"
#include "xll/xlcall_layer.h"
#include "xll/xlsheet.h"
#include "xll/xlstatus.h"

namespace {
constexpr int kNameId = 1013;
constexpr int kRangeId = 1014;
constexpr int kLayoutId = 20;
constexpr int kFactorsId = 1115;
constexpr int kSpinId = 1116;
constexpr int kFactorsTextId = 1117;
constexpr int kRepeatsId = 1114;
constexpr int kIdentifierId = 1108;
constexpr int kAutoFormatId = 1077;
constexpr int kResetId = 3;
constexpr int kNameLength = 60;
}  // namespace

BEGIN_MESSAGE_MAP(DialogDataset, Dialog)
ON_EN_KILLFOCUS(kFactorsId, OnFactorKillFocus)
ON_WM_VSCROLL()
ON_BN_CLICKED(kRepeatsId, UpdateControls)
ON_BN_CLICKED(kIdentifierId, UpdateControls)
ON_CBN_SELCHANGE(kLayoutId, UpdateControls)
ON_BN_CLICKED(kResetId, OnReset)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
END_MESSAGE_MAP()

DialogDataset::DialogDataset(CWnd* parent) : Dialog(kTemplateId, parent) {}

DatasetSourceExcel* DialogDataset::Source() const {
  return m_dataset ? dynamic_cast<DatasetSourceExcel*>(m_dataset->GetSource()) : nullptr;
}

// A list reads one header row, or two with repeat measures; contingency and independent layouts
// always read two.
int32_t DialogDataset::HeaderRows() const { return (m_layout != kLayoutList || m_repeats) ? 2 : 1; }

// Only a non-list layout with two factors has a label column; an independent layout with one
// factor has none.
bool DialogDataset::HasLabelColumn() const { return m_layout != kLayoutList && m_factors == 2; }

bool DialogDataset::Run(Dataset* dataset) {
  m_dataset = dataset;
  if (DoModal() != IDOK) return false;
  Apply();
  return true;
}

void DialogDataset::Apply() {
  // Held by reference, because the dataset the source makes replaces the one the dialog was given.
  CRefPtr<DatasetSourceExcel> source = Source();
  if (!source) return;
  // The source makes a new dataset; the old one (and its name) goes with it.
  const CStr oldName = m_dataset->GetName();
  const uint32_t oldFlags = m_dataset->GetNameFlags();
  const XlRef range(source->GetCurrentRange(), 0, 0, 0, 0);
  source->ReadLayout(range, m_layout == kLayoutContingency ? 1 : 0,
                     m_layout == kLayoutList ? Dataset::LayoutList : Dataset::LayoutIndependent,
                     HasLabelColumn() ? 1 : 0, HeaderRows(), m_identifier != 0, true);
  m_dataset = source->GetDataset();
  if (m_name != oldName) {
    // An emptied name field takes the source's numbered name.
    if (m_name.IsEmpty()) {
      m_dataset->SetName(source->NumberedName(), true, false);
    } else {
      m_dataset->SetName(m_name, false, false);
    }
  } else {
    // The number the dialog proposed, once accepted, is the name the user gave (kept in
    // the record, shown in reports); a title's name still follows the title.
    m_dataset->SetName(oldName, false, (oldFlags & Dataset::NameFromTitle) != 0);
  }
  source->SaveProperties();
  if (m_autoFormat) {
    XlStatusScope status(IDS_FORMATTING_DATASET, false, false);
    XlWindowGuard guard(range.GetSheet(), true);
    source->Format(false);
  }
}

void DialogDataset::Load() {
  DatasetSourceExcel* source = Source();
  m_name = m_dataset ? m_dataset->GetName() : CStr();
  m_rangeText = source ? source->GetCurrentRange().GetText() : CStr();
  m_layout = kLayoutList;
  m_factors = 1;
  m_repeats = 0;
  m_identifier = 0;
  // Without a dataset the dialog shows the defaults above: a list of one factor with no repeats
  // and no identifier.
  if (!m_dataset) return;
  if (m_dataset->HasCountVariable()) {
    m_layout = kLayoutContingency;
  } else if (m_dataset->GetLayoutCode() == Dataset::LayoutIndependent) {
    m_layout = kLayoutIndependent;
  }
  if (source) {
    // Any source column of the label-column factor kind means two factors.
    for (int32_t i = 0; i < source->GetSourceCount(); ++i)
      if (source->GetSourceAt(i)->GetKind() == VariableSource::KindLabelColumnFactor) m_factors = 2;
    // Repeat measures stand for the second header row of a list, as it was read (columns
    // that merely share a name lie under one row), so that OK unchanged reads it alike.
    m_repeats = m_layout == kLayoutList && source->GetHeaderRowCount() == 2 ? 1 : 0;
  }
  // Set only for a list layout, the only one where the identifier box is enabled.
  m_identifier = m_dataset->GetLayoutCode() == Dataset::LayoutList && m_dataset->HasIdentifierLabel() ? 1 : 0;
}

void DialogDataset::DoDataExchange(CDataExchange* dx) {
  DdxText(dx, kNameId, m_name);
  DDX_CBIndex(dx, kLayoutId, m_layout);
  DdxIntOrZero(dx, kFactorsId, m_factors);
  DDX_Check(dx, kRepeatsId, m_repeats);
  DDX_Check(dx, kIdentifierId, m_identifier);
  DDX_Check(dx, kAutoFormatId, m_autoFormat);
  if (dx->m_bSaveAndValidate) {
    // One or two factors: any other digit typed (or none) reads as the nearer, and the
    // field shows what was read.
    const int factors = std::clamp(m_factors, 1, 2);
    if (factors != m_factors) m_factorField.SetValue(factors);
    m_factors = factors;
    // With no layout selected, the combo box index is negative, and it falls back to a list.
    if (m_layout < 0) m_layout = kLayoutList;
  } else {
    ::SetDlgItemTextA(m_hWnd, kRangeId, m_rangeText.c_str());
  }
}

BOOL DialogDataset::OnInitDialog() {
  Dialog::OnInitDialog();
  m_factorField.Subclass(this, kFactorsId, 1, 0, false);
  ::SendDlgItemMessageA(m_hWnd, kSpinId, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, kFactorsId)), 0);
  ::SendDlgItemMessageA(m_hWnd, kSpinId, UDM_SETRANGE, 0, MAKELPARAM(2, 1));
  m_nameField.Subclass(this, kNameId, kNameLength);
  Load();
  // Load does not touch m_autoFormat, so every opening starts with formatting on.
  m_autoFormat = 1;
  UpdateData(FALSE);
  UpdateControls();
  return TRUE;
}

// A spin click changes the factor count without an edit notification, so the controls are
// refreshed here.
void DialogDataset::OnVScroll(UINT, UINT, CWnd* scrollBar) {
  if (scrollBar != nullptr && scrollBar->m_hWnd == ::GetDlgItem(m_hWnd, kSpinId)) UpdateControls();
}

void DialogDataset::UpdateControls() {
  // The controls are read first, so the visibility below follows the current choices and not the
  // last load.
  UpdateData(TRUE);
  const bool list = m_layout == kLayoutList;
  for (int id : {kFactorsId, kSpinId, kFactorsTextId})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), list ? SW_HIDE : SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, kRepeatsId), list ? SW_SHOW : SW_HIDE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kIdentifierId), list);

  // Show the user which cells are read as labels.
  DatasetSourceExcel* source = Source();
  // Label cells are selected only when the current range is a sheet reference.
  if (!source || !source->GetCurrentRange().IsReference()) return;
  const XlRef& range = source->GetCurrentRange();
  XlRef labels(range, 0, 0, HeaderRows(), 0);
  if (HasLabelColumn()) labels.AddArea(XlRef(range, 0, 0, 0, 1).GetArea(0));
  // A failed selection is ignored, so the dialog stays usable.
  XlIgnoreFailure([&] { labels.Select(); });
}

void DialogDataset::OnReset() {
  CRefPtr<DatasetSourceExcel> source = Source();
  if (!source) return;
  try {
    // If redetection throws, the exception is reported and deleted, and the dialog keeps its
    // values. When nothing is found, the current dataset is reloaded.
    CRefPtr<DatasetSourceExcel> found = DatasetSourceExcel::Redetect(source);
    if (found) m_dataset = found->GetDataset();
  } catch (CException* e) {
    ReportException(e);
    e->Delete();
    return;
  }
  Load();
  UpdateData(FALSE);
  UpdateControls();
}

LRESULT DialogDataset::OnPaintMessage(WPARAM, LPARAM) {
  CPaintDC dc(this);
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  // Two etched separator lines at fixed client heights, running from 20 pixels in to 9 pixels
  // short of the right edge.
  for (int y : {81, 172}) {
    CRect line(20, y, client.right - 9, y + 2);
    dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
  }
  return 0;
}
