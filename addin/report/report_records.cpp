// The records of a report in hidden names of its sheet: the test record ('T'), the
// dataset link ('E') and one record per parameter ('V'). Each is an array of one column
// held by the value twin of the name.
#include <cmath>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/value.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "report/report.h"
#include "xll/xlcall_layer.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject

namespace {

constexpr uint32_t IDS_WORKBOOK_NOT_FOUND = 129;
constexpr uint32_t IDS_DATASET_NOT_FOUND = 130;
constexpr uint32_t IDS_LAYOUT_CHANGED = 134;
constexpr uint16_t kRememberedFlag = 0x4000;
constexpr int32_t kDetectLayout = 6;

// Deletes every name of the kind on the sheet, in both forms.
void DeleteNamesOfKind(const XlSheet& sheet, char kind) {
  const CStr pattern = CStr::Format("%s%c?_*", kHiddenNamePrefix, kind);
  XlNameIterator names(sheet, pattern.c_str(), kXlNamesAll, false);
  CStrArray found;
  while (names.Next()) found.Add(names.GetCurrent().GetName());
  for (int32_t i = 0; i < found.GetSize(); ++i) XlName(sheet, found[i]).Delete();
}

// A column of rows elements, all #N/A.
XlOper Column(int32_t rows) {
  XlOper array;
  array.Resize(rows, 1);
  for (int32_t i = 0; i < rows; ++i) static_cast<XlOper&>(array.Element(i, 0)).SetNA();
  return array;
}

void SetNumberElement(XlOper& array, int32_t i, double value) {
  XlOper& element = static_cast<XlOper&>(array.Element(i, 0));
  // A missing or infinite double has no array-constant form: #N/A stands for it, and
  // reads back as missing.
  if (IsMissing(value) || !std::isfinite(value))
    element.SetNA();
  else
    element.SetNumber(value);
}

void SetStringElement(XlOper& array, int32_t i, const CStr& text) {
  static_cast<XlOper&>(array.Element(i, 0)).SetString(text.Left(255));
}

double NumberElement(const XLOPER& element) {
  if (element.xltype == xltypeNum) return element.val.num;
  return theMissingValue;
}

[[noreturn]] void RaiseInvalid() { CStdException::ThrowId(IDS_PARAMETERS_INVALID); }

}  // namespace

// ---- the test record -----------------------------------------------------------------------

void ReportExcel::WriteTestRecords() {
  DeleteNamesOfKind(m_sheet, 'T');
  for (int32_t i = 0; i < GetTestCount(); ++i) {
    LoadedTest* test = GetLoadedTest(i);
    XlOper record = Column(3);
    SetNumberElement(record, 0, 1);
    SetNumberElement(record, 1, test->GetId());
    SetStringElement(record, 2, test->GetText());
    XlName(m_sheet, 'T', 0).SetValues(record, false);
  }
}

void ReportExcel::LoadTests(bool withoutItems) {
  if (!withoutItems) {
    XlWindowGuard guard(m_sheet, false);
    AddItems(&ReportHeaderField(), XlName(m_sheet, 'R', -1).GetName(), 0, false, -1);
  }
  CDynArrayOf<int32_t> ids;
  {
    XlNameIterator names;
    FindHiddenNames(names, m_sheet, 'T', -1, true);
    while (names.Next()) {
      XlOper value;
      XlName(m_sheet, names.GetCurrent().GetName()).GetValue(value);
      if (!value.IsArray() || value.GetColumns() != 1 || value.GetRows() < 3) continue;
      const XLOPER& version = value.Element(0);
      const XLOPER& id = value.Element(1);
      if (version.xltype != xltypeNum || version.val.num != 1) continue;
      if (id.xltype != xltypeNum || value.Element(2).xltype != xltypeStr) continue;
      ids.Add(XlTruncateToInt32(id.val.num));
    }
  }
  for (int32_t i = 0; i < ids.GetSize(); ++i) {
    CRefPtr<LoadedTest> test(new LoadedTest(ids[i]));
    // A stored id with no registered test loads nothing: the report cannot be run.
    if (test->GetTest() == nullptr) continue;
    AddTest(test, withoutItems);
  }
}

// ---- the dataset link ----------------------------------------------------------------------

void ReportExcel::WriteDatasetLink() {
  Dataset* dataset = m_parameters->GetDataset();
  if (dataset == nullptr) return;
  DatasetSourceExcel* source = dynamic_cast<DatasetSourceExcel*>(dataset->GetSource());
  if (source == nullptr) return;
  if (source->GetRecordName().GetName().IsEmpty()) source->SaveProperties();
  if (source->GetRecordName().GetName().IsEmpty()) return;
  XlName(m_sheet, 'E', 0).SetValueText("=" + source->GetRecordName().GetRefText(true), false);

  XlOper record = Column(3);
  SetNumberElement(record, 0, dataset->GetLayoutCode());
  const bool userName = (dataset->GetNameFlags() & Dataset::NameNumbered) == 0;
  SetStringElement(record, 1, userName ? dataset->GetName() : CStr());
  static_cast<XlOper&>(record.Element(2, 0)).SetBool(m_parameters->sidesSwapped);
  XlName(m_sheet, 'E', 1).SetValues(record, false);
}

void ReportExcel::ReadDatasetLink() {
  if (GetTestCount() == 0) LoadTests(true);
  if (GetTestCount() == 0) RaiseInvalid();
  CStr linkText;
  XlOper link;
  if (!XlName(m_sheet, 'E', 0).GetValueText(linkText) || !XlName(m_sheet, 'E', 1).GetValues(link, 2)) RaiseInvalid();
  if (link.Element(0).xltype != xltypeNum || link.Element(1).xltype != xltypeStr) RaiseInvalid();
  const int32_t layout = XlTruncateToInt32(NumberElement(link.Element(0)));
  m_parameters->sidesSwapped = link.GetRows() >= 3 && link.Element(2).xltype == xltypeBool &&
                               link.Element(2).val.xbool;
  const CStr storedName = XlArrayElement::GetString(&link.Element(1));
  const CStr display = storedName.IsEmpty() ? CStr() : " '" + storedName + "'";

  // The definition is the text "=..." (as a formula text, quoted as Excel answers it).
  CStr text = linkText;
  if (text.GetLength() > 0 && text[0] == '=') text = text.Mid(1);
  if (text.GetLength() >= 2 && text[0] == '"' && text[text.GetLength() - 1] == '"')
    text = text.Mid(1, text.GetLength() - 2);
  if (text.GetLength() > 0 && text[0] == '=') text = text.Mid(1);
  CStr book, sheet, reference;
  if (!XlSplitRefText(text.c_str(), book, sheet, reference)) RaiseInvalid();
  if (!book.IsEmpty() && !XlWorkbook(book).IsOpen()) {
    try {
      XlWorkbook opened = XlWorkbook::Open(book.c_str(), false, nullptr);
      m_openedWorkbooks.Add(opened.GetName());
    } catch (CException* e) {
      e->Delete();
      CStdException::ThrowId(IDS_WORKBOOK_NOT_FOUND, "%s%s", book.c_str(), display.c_str());
    }
  }
  XlOper evaluated = XlCallOper(xlfEvaluate, XlOper(text));
  XlMakeRef(evaluated);
  if (!evaluated.IsReference()) CStdException::ThrowId(IDS_DATASET_NOT_FOUND, "%s%s", book.c_str(), display.c_str());
  XlRef range(std::move(evaluated));
  CRefPtr<DatasetSourceExcel> found;
  FindDataset(found, range, kDetectLayout, -1, -1, true, true);
  Dataset* dataset = found ? found->GetDataset() : nullptr;
  if (dataset == nullptr) CStdException::ThrowId(IDS_DATASET_NOT_FOUND, "%s%s", book.c_str(), display.c_str());
  if (dataset->GetLayoutCode() != layout)
    CStdException::ThrowId(IDS_LAYOUT_CHANGED, "%s%s", book.c_str(), display.c_str());
  m_parameters->Bind(dataset, GetLoadedTest(0)->GetTest());
}

Dataset* ReportExcel::GetDataset() {
  if (m_parameters->GetDataset() == nullptr) ReadDatasetLink();
  return m_parameters->GetDataset();
}

void ReportExcel::ShowOpenedWorkbooks() {
  for (int32_t i = 0; i < m_openedWorkbooks.GetSize(); ++i) {
    XlWindow window(m_openedWorkbooks[i].c_str());
    window.Unhide();
  }
  m_openedWorkbooks.SetSize(0);
}

void ReportExcel::CloseOpenedWorkbooks() noexcept {
  for (int32_t i = 0; i < m_openedWorkbooks.GetSize(); ++i) {
    try {
      XlWorkbook(m_openedWorkbooks[i]).Close(false);
    } catch (CException* e) {
      e->Delete();
    }
  }
  m_openedWorkbooks.SetSize(0);
}

// ---- the parameter records -----------------------------------------------------------------

void ReportExcel::WriteParameters() {
  DeleteNamesOfKind(m_sheet, 'V');
  DeleteNamesOfKind(m_sheet, 'E');
  WriteDatasetLink();
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    const CValue& value = entry->value;
    Variables* list = nullptr;
    if (value.GetBase() == TypeObject && value.GetObject() != nullptr &&
        value.GetObject()->IsOfType(Variables::TypeTag()))
      list = static_cast<Variables*>(value.GetObject());
    const int32_t n = list != nullptr ? list->GetSize() : 0;
    XlOper record = Column(3 + n);
    SetNumberElement(record, 0, value.GetType());
    SetNumberElement(record, 1, entry->descriptor->GetFlags() & ~kRememberedFlag);
    switch (value.GetBase()) {
      case TypeBool:
        SetNumberElement(record, 2, value.GetBool() ? 1 : 0);
        break;
      case TypeLong:
        SetNumberElement(record, 2, value.GetLong());
        break;
      case TypeContinuous:
        SetNumberElement(record, 2, value.GetDouble());
        break;
      default:
        SetNumberElement(record, 2, n);
        break;
    }
    for (int32_t k = 0; k < n; ++k) SetStringElement(record, 3 + k, (*list)[k]->GetName());
    XlName(m_sheet, 'V', i).SetValues(record, false);
  }
}

bool ReportExcel::ReadParameters() {
  ReadDatasetLink();
  m_parameters->loadedFromReport = true;
  bool allFound = true;
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    XlOper record;
    if (!XlName(m_sheet, 'V', i).GetValues(record, 3)) RaiseInvalid();
    if (record.Element(0).xltype != xltypeNum || record.Element(1).xltype != xltypeNum) RaiseInvalid();
    if (XlTruncateToInt32(record.Element(1).val.num) != (entry->descriptor->GetFlags() & ~kRememberedFlag))
      RaiseInvalid();
    const int32_t type = XlTruncateToInt32(record.Element(0).val.num);
    const XLOPER& third = record.Element(2);
    const int32_t base = CValueType(type).GetBase();
    if (base == TypeBool) {
      entry->value.SetBool(third.xltype == xltypeNum && third.val.num != 0);
    } else if (base == TypeLong) {
      entry->value.SetLong(XlTruncateToInt32(NumberElement(third)));
    } else if (base == TypeContinuous) {
      entry->value.SetDouble(NumberElement(third));  // #N/A: no value given
    } else {
      const double stored = NumberElement(third);
      // A count that the record does not hold is damage, not a list to read past.
      if (IsMissing(stored) || stored < 0 || stored > record.GetRows() - 3) RaiseInvalid();
      const int32_t n = static_cast<int32_t>(stored);
      CRefPtr<Variables> list(new Variables);
      entry->value.SetObject(list);
      for (int32_t k = 0; k < n; ++k) {
        const XLOPER& name = record.Element(3 + k);
        if (name.xltype != xltypeStr) RaiseInvalid();
        Variable* found = m_parameters->GetVariables().FindByName(XlArrayElement::GetString(&name).c_str());
        if (found != nullptr)
          list->AddUnique(found);
        else
          allFound = false;
      }
    }
    entry->changed = true;
  }
  return allFound;
}
