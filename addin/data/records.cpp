// Dataset and variable records: reading and making their value arrays.
#include "data/records.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <vector>

#include "data/categories.h"
#include "numerics/missing.h"
#include "data/dataset_excel.h"
#include "foundation/stdexception.h"
#include "xll/xlcall_layer.h"
#include "xll/xlsheet.h"

namespace {

const XlOper& Row(const XlOper& values, int32_t row) { return static_cast<const XlOper&>(values.Element(row, 0)); }

bool FiniteNumber(const XlOper& value, double& out) {
  if (!value.IsNumber() || !std::isfinite(value.val.num)) return false;
  out = value.val.num;
  return true;
}

// A row read as an integer (truncated), when it is a finite number.
bool IntegerRow(const XlOper& value, int32_t& out) {
  double number;
  if (!FiniteNumber(value, number)) return false;
  out = XlTruncateToInt32(number);
  return true;
}


}  // namespace

bool IsVariableType(int32_t code) {
  switch (code) {
    case TypeNominal:
    case TypeOrdinal:
    case TypeContinuous:
    case TypeString:
    case TypeLong:
      return true;
    default:
      return false;
  }
}

bool ReadRecordNumber(const XlOper& value, double& out) { return FiniteNumber(value, out); }
bool ReadRecordInteger(const XlOper& value, int32_t& out) { return IntegerRow(value, out); }

DatasetRecordValues ReadDatasetRecordValues(const XlOper& values) {
  DatasetRecordValues record;
  if (!values.IsArray() || values.GetColumns() != 1 || values.GetRows() < 4) return record;
  record.complete = true;
  int32_t layout;
  if (IntegerRow(Row(values, 1), layout) && (layout == 1 || layout == 2)) record.layout = layout;
  if (Row(values, 2).IsString()) record.name = Row(values, 2).GetString();
  const XlOper& flag = Row(values, 3);
  record.identifier = (flag.GetType() == xltypeBool && flag.val.xbool != 0) ||
                      (flag.IsNumber() && std::isfinite(flag.val.num) && flag.val.num != 0);
  return record;
}

VariableRecordValues ReadVariableRecordValues(const XlOper& values) {
  VariableRecordValues record;
  if (!values.IsArray() || values.GetColumns() != 1 || values.GetRows() < 2) return record;
  int32_t type;
  if (IntegerRow(Row(values, 1), type) && IsVariableType(type)) {
    record.hasType = true;
    record.type = type;
  }
  const int32_t rows = values.GetRows();
  if (rows < 3) return record;
  record.hasCategories = true;
  // Whole triples only: an incomplete last one is skipped.
  for (int32_t row = 2; row + 2 < rows; row += 3) {
    const XlOper& label = Row(values, row);
    if (!label.IsString() || label.IsEmpty()) continue;
    VariableRecordCategory category;
    category.label = label.GetString();
    category.value = theMissingValue;
    int32_t kind = 0;
    double value;
    if (IntegerRow(Row(values, row + 1), kind) && FiniteNumber(Row(values, row + 2), value) &&
        (kind == 2 || (kind == 1 && (value == 0 || value == 1)))) {
      category.kind = kind;
      category.value = value;
    }
    record.categories.push_back(category);
  }
  return record;
}

void MakeDatasetRecordValues(XlOper& out, int32_t layout, const CStr& name, bool identifier) {
  out.Resize(4, 1);
  static_cast<XlOper&>(out.Element(0, 0)).SetNumber(1);
  static_cast<XlOper&>(out.Element(1, 0)).SetNumber(layout);
  static_cast<XlOper&>(out.Element(2, 0)).SetString(name);
  static_cast<XlOper&>(out.Element(3, 0)).SetBool(identifier);
}

void MakeVariableRecordValues(XlOper& out, int32_t type, const std::vector<VariableRecordCategory>& categories) {
  out.Resize(2 + 3 * static_cast<int32_t>(categories.size()), 1);
  static_cast<XlOper&>(out.Element(0, 0)).SetNumber(1);
  static_cast<XlOper&>(out.Element(1, 0)).SetNumber(type);
  int32_t row = 2;
  for (const VariableRecordCategory& category : categories) {
    static_cast<XlOper&>(out.Element(row++, 0)).SetString(category.label);
    static_cast<XlOper&>(out.Element(row++, 0)).SetNumber(category.kind);
    static_cast<XlOper&>(out.Element(row++, 0)).SetNumber(category.kind == 0 ? theMissingValue : category.value);
  }
}

// ---- the records of a worksheet dataset -----------------------------------------------------

namespace {

XlRef Widened(const XlRef& range) { return XlRef(XlWidenedArea(range.GetArea(0), 1, 1, 1, 1), range.GetSheet()); }

// A record name's reference; false when it holds none.
bool RecordReference(const XlName& name, XlRef& out) {
  XlOper value;
  if (name.GetName().IsEmpty() || !name.GetReference(value)) return false;
  out = XlRef(std::move(value));
  return true;
}

// Deletes the sheet's dataset and variable records that reach into the cells, but the one
// kept.
void DeleteRecordsIn(const XlRef& cells, const XlName& kept) {
  for (char kind : {'D', 'V'}) {
    XlNameIterator records;
    FindHiddenNames(records, cells.GetSheet(), kind, -1, false);
    while (records.Next()) {
      const XlName name(records);
      XlRef ref;
      if (name.GetName() == kept.GetName() || !RecordReference(name, ref) || !ref.Overlaps(cells)) continue;
      name.DeleteHidden();
    }
  }
}

}  // namespace

bool DatasetSourceExcel::FindByRecord(const XlRef& found, XlRef& current, XlName& recordName, int32_t& layout,
                                      int32_t& labelColumns, int32_t& headerRows, CStr& storedName,
                                      bool& identifier) {
  const XlSheet sheet = found.GetSheet();
  XlNameIterator records;
  FindHiddenNames(records, sheet, 'D', -1, false);
  while (records.Next()) {
    const XlName name(records);
    XlRef ref;
    // 1. A record that holds no reference of one or two areas is of no use.
    if (!RecordReference(name, ref) || ref.GetAreaCount() < 1 || ref.GetAreaCount() > 2) {
      name.DeleteHidden();
      continue;
    }
    // A reference to another sheet belongs to another dataset.
    if (ref.GetSheetId() != found.GetSheetId()) continue;
    // 2. The candidate: the current region around the anchor, reaching up to the
    // header rows and left to the label column.
    const XlRect area1 = ref.GetArea(0);
    const bool two = ref.GetAreaCount() == 2;
    const XlRect area2 = two ? ref.GetArea(1) : XlRect();
    XlRect anchorArea;
    anchorArea.Set(area1.rwLast, area1.colFirst + (two ? area2.GetColumnCount() - 1 : 0), 1, 1);
    XlRef region;
    XlRef(anchorArea, sheet).GetCurrentRegion(region);
    if (!region.IsReference()) continue;
    XlRect candidate = region.GetArea(0);
    if (area1.rwFirst < candidate.rwFirst) candidate.rwFirst = area1.rwFirst;
    if (two && area2.colFirst < candidate.colFirst) candidate.colFirst = area2.colFirst;
    const XlRef candidateRef(candidate, sheet);
    // 3. A record of another dataset.
    if (!Widened(candidateRef).Overlaps(found)) continue;
    // 4. The counts, layout, name and flag it gives.
    if (labelColumns < 1) labelColumns = two ? std::max(0, area2.colLast - candidate.colFirst + 1) : 0;
    if (headerRows < 1) headerRows = std::max(0, area1.rwLast - candidate.rwFirst + 1);
    XlOper values;
    name.GetValues(values, 1);
    const DatasetRecordValues record = ReadDatasetRecordValues(values);
    if (record.complete) {
      layout = record.layout;
      storedName = record.name;
      identifier = record.identifier;
    }
    recordName = name;
    current = XlRef(candidate, sheet);
    return true;
  }
  return false;
}

void DatasetSourceExcel::SaveProperties() {
  Dataset* dataset = GetDataset();
  if (!dataset || !m_currentRange.IsReference()) return;
  const XlSheet sheet = m_currentRange.GetSheet();
  XlWindowGuard guard(sheet, true);
  if (m_setAsideRecords.IsReference()) {
    DeleteRecordsIn(m_setAsideRecords, m_recordName);
    m_setAsideRecords = XlRef();
  }
  if (m_recordName.GetName().IsEmpty()) m_recordName = XlName::CreateUnique(sheet, 'D');

  const bool list = dataset->GetLayoutCode() == 2;
  const bool identifier = list && dataset->HasIdentifierLabel() &&
                          (GetSourceCount() == 0 || GetSourceAt(0)->GetType() == TypeString);
  const bool userName = (dataset->GetNameFlags() & (Dataset::NameNumbered | Dataset::NameFromTitle)) == 0;
  XlOper values;
  MakeDatasetRecordValues(values, dataset->GetLayoutCode(), userName ? dataset->GetName() : CStr(), identifier);
  m_recordName.SetValues(values, false);

  const int32_t rows = std::max(1, GetHeaderRowCount());
  const int32_t columns = std::max(0, GetLabelColumnCount());
  const XlRect whole = m_currentRange.GetArea(0);
  XlRef reference(m_currentRange, 0, columns, rows, whole.GetColumnCount() - columns);
  if (columns > 0 && whole.GetRowCount() > rows)
    reference.AddArea(XlRef(m_currentRange, rows, 0, whole.GetRowCount() - rows, columns).GetArea(0));
  m_recordName.Define(reference, false);

  for (int32_t i = 0; i < GetSourceCount(); ++i) {
    VariableSourceExcel* source = GetExcelSource(i);
    if (!source || !source->GetWholeRange().IsReference()) continue;
    if (source->GetRecordName().GetName().IsEmpty()) source->SetRecordName(XlName::CreateUnique(sheet, 'V'));
    std::vector<VariableRecordCategory> stored;
    Categories* categories = CValueType::IsCategorical(source->GetType()) ? source->GetCategories() : nullptr;
    for (int32_t k = 0; categories && k < categories->GetCount(); ++k) {
      Category* category = categories->GetAt(k);
      if (!category || category->GetCode() == 0 || !category->IsUserDefined()) continue;
      VariableRecordCategory entry;
      entry.label = category->GetLabel();
      entry.kind = category->GetValueKind();
      entry.value = category->GetValue();
      stored.push_back(entry);
    }
    MakeVariableRecordValues(values, source->GetType(), stored);
    source->GetRecordName().SetValues(values, false);
    source->GetRecordName().Define(source->GetWholeRange(), false);
  }
}

namespace {

bool SameCells(const XlRef& a, const XlRef& b) {
  if (a.GetSheetId() != b.GetSheetId() || a.GetAreaCount() != b.GetAreaCount()) return false;
  for (int32_t i = 0; i < a.GetAreaCount(); ++i)
    if (!(a.GetArea(i) == b.GetArea(i))) return false;
  return true;
}

}  // namespace

void DatasetSourceExcel::KeepColumnRecordNames() {
  // A report keeps the variable record of each column it uses as that column's identity.
  // The set-up read afresh (after Redetect, and each time the dialog reads the layout
  // again) forgets what the records hold, not which column is which: a column takes the
  // name of the set-aside record over its cells once its properties were read without it
  // (the next save writes it anew), so reports on it stay bound to it. Whether the column
  // still has the name a report knows it by is the report's to check.
  if (!m_setAsideRecords.IsReference()) return;
  struct SetAside {
    XlName name;
    XlRef cells;
    bool taken = false;
  };
  std::vector<SetAside> records;
  XlNameIterator names;
  FindHiddenNames(names, m_setAsideRecords.GetSheet(), 'V', -1, false);
  while (names.Next()) {
    SetAside record{XlName(names), XlRef()};
    if (RecordReference(record.name, record.cells) && record.cells.Overlaps(m_setAsideRecords))
      records.push_back(std::move(record));
  }
  auto recordless = [this](int32_t i) -> VariableSourceExcel* {
    VariableSourceExcel* source = GetExcelSource(i);
    return source != nullptr && source->GetRecordName().GetName().IsEmpty() && source->GetWholeRange().IsReference()
               ? source
               : nullptr;
  };
  // 1. A column whose cells a record covers exactly.
  for (SetAside& record : records) {
    for (int32_t i = 0; i < GetSourceCount(); ++i) {
      VariableSourceExcel* source = recordless(i);
      if (source == nullptr || !SameCells(source->GetWholeRange(), record.cells)) continue;
      source->SetRecordName(record.name);
      record.taken = true;
      break;
    }
  }
  // 2. A column whose cells grew or shrank (the block of independent groups takes in a
  // group added at the right, or a row added below its label column): a record over part
  // of them and over no other column's, as an ordinary read matches it; of several, the
  // one that starts highest, then furthest left.
  for (int32_t i = 0; i < GetSourceCount(); ++i) {
    VariableSourceExcel* source = recordless(i);
    if (source == nullptr) continue;
    SetAside* chosen = nullptr;
    for (SetAside& record : records) {
      if (record.taken || !record.cells.Overlaps(source->GetWholeRange())) continue;
      bool another = false;
      for (int32_t k = 0; k < GetSourceCount() && !another; ++k) {
        const VariableSourceExcel* other = GetExcelSource(k);
        another = k != i && other != nullptr && other->GetWholeRange().Overlaps(record.cells);
      }
      if (another) continue;
      const XlRect mine = record.cells.GetArea(0);
      const XlRect best = chosen != nullptr ? chosen->cells.GetArea(0) : XlRect();
      if (chosen == nullptr || mine.rwFirst < best.rwFirst ||
          (mine.rwFirst == best.rwFirst && mine.colFirst < best.colFirst))
        chosen = &record;
    }
    if (chosen == nullptr) continue;
    source->SetRecordName(chosen->name);
    chosen->taken = true;
  }
}

VariableSourceExcel* DatasetSourceExcel::FindRecordOwner(const XlRef& reference) const {
  // Only a source with a whole range has a record: a factor of header labels, whose
  // line crosses the columns of its group, never takes one.
  for (int32_t i = 0; i < GetSourceCount(); ++i) {
    VariableSourceExcel* source = GetExcelSource(i);
    if (!source || !source->GetWholeRange().IsReference()) continue;
    if (source->GetWholeRange().Overlaps(reference) || source->GetOwnDataRange().Overlaps(reference) ||
        source->GetOwnLabelRange().Overlaps(reference))
      return source;
  }
  return nullptr;
}

CStr DatasetSourceExcel::NumberedName() const {
  XlNameIterator records;
  FindHiddenNames(records, m_currentRange.GetSheet(), 'D', -1, false);
  const long number = records.GetCount() + (m_recordName.GetName().IsEmpty() ? 1 : 0);
  return CStr::FormatMessage(IDS_DATASET_NUMBERED, "%ld", number);
}

void DatasetSourceExcel::ReadVariableNames() {
  if (!m_currentRange.IsReference()) return;
  const XlRef widened = Widened(m_currentRange);
  XlNameIterator records;
  // Records set aside by Redetect are neither read nor cleaned up.
  if (!m_setAsideRecords.IsReference()) FindHiddenNames(records, m_currentRange.GetSheet(), 'V', -1, false);
  while (records.Next()) {
    const XlName name(records);
    XlRef ref;
    // 1. A record without a reference is left alone.
    if (!RecordReference(name, ref)) continue;
    // 2 - 4. The variable it covers takes it, unless it has one that starts higher or
    // further left.
    if (VariableSourceExcel* source = FindRecordOwner(ref)) {
      XlRef held;
      if (source->GetRecordName().GetName().IsEmpty()) {
        source->SetRecordName(name);
      } else if (RecordReference(source->GetRecordName(), held)) {
        const XlRect mine = ref.GetArea(0);
        const XlRect theirs = held.GetArea(0);
        if (mine.rwFirst < theirs.rwFirst || mine.colFirst < theirs.colFirst) {
          source->GetRecordName().DeleteHidden();
          source->SetRecordName(name);
        }
      }
      continue;
    }
    // 5. A record next to or in the dataset without a variable is stale.
    if (ref.Overlaps(widened)) name.DeleteHidden();
  }
  for (int32_t i = 0; i < GetSourceCount(); ++i) GetExcelSource(i)->ReadProperties();
  KeepColumnRecordNames();
}

void VariableSourceExcel::ReadProperties() {
  XlOper values;
  const bool usable = !m_recordName.GetName().IsEmpty() && m_recordName.GetValues(values, 2);
  const VariableRecordValues record = usable ? ReadVariableRecordValues(values) : VariableRecordValues();
  if (!record.hasType) {
    // No usable type: a column of values takes its default type; a factor keeps its own.
    if (GetKind() == 3) SetType(GetDefaultType());
    if (!usable) return;
  } else {
    SetType(record.type);
  }
  if (!record.hasCategories || !CValueType::IsCategorical(GetType())) return;
  CRefPtr<Categories> categories = new Categories(GetType(), this);
  for (const VariableRecordCategory& entry : record.categories) {
    CRefPtr<Category> category = new Category(entry.label, 0, entry.kind, entry.value, false);
    category->SetUserDefined(true);
    try {
      categories->Add(category, true);
    } catch (CStdException* e) {
      // A duplicate in a record would stop every search of the dataset: it is left out.
      if (e->GetCode() != IDS_ALREADY_HAS) throw;
      e->Delete();
    }
  }
  SetCategories(categories);
}

CRefPtr<DatasetSourceExcel> DatasetSourceExcel::Redetect(CRefPtr<DatasetSourceExcel>& source) {
  CRefPtr<DatasetSourceExcel> out;
  if (!source || !source->m_currentRange.IsReference()) return out;
  const XlRef found = Copy(source->m_rangeAsFound);
  // The layout first, without the dataset records; the variables once the variable
  // records are set aside.
  FindDataset(out, found, 6, -1, -1, false, false);
  if (!out) return out;
  out->m_setAsideRecords = Widened(source->m_currentRange);
  out->m_recordName = source->m_recordName;
  {
    XlWindowGuard guard(found.GetSheet(), false);
    const XlRef current = Copy(out->m_currentRange);
    out->ReadLayout(current, -1, 6, -1, -1, false, true);
  }
  Dataset* dataset = out->GetDataset();
  if ((dataset->GetNameFlags() & Dataset::NameNumbered) != 0) dataset->SetName(out->NumberedName(), true, false);
  return out;
}
