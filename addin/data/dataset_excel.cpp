// Datasets on worksheets: finding them, reading their layout and their cells.
#include "data/dataset_excel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "xll/xlname.h"
#include "xll/xlsheet.h"
#include "xll/xlstatus.h"

std::vector<DatasetSourceExcel*> theDatasetSources;

namespace {

const XlOper& ElementOf(const XlOper& array, int32_t row, int32_t column) {
  return static_cast<const XlOper&>(array.Element(row, column));
}

XlRef CellOf(const XlRef& range, int32_t row, int32_t column) { return XlRef(range, row, column, 1, 1); }

// The cell's value when it is a non-empty text.
bool CellText(const XlRef& cell, CStr& text) {
  XlOper value;
  cell.GetValue(value);
  if (!value.IsString() || value.IsEmpty()) return false;
  text = value.GetString();
  return true;
}

bool CellIsEmpty(const XlRef& cell) {
  XlOper value;
  cell.GetValue(value);
  return value.IsEmpty();
}

// A value as the column shows it: a text itself, an error its text, a number or a
// boolean through TEXT with the column's format.
CStr FormatCell(const XlOper& value, const CStr& format) {
  if (value.IsString()) return value.GetString();
  if (value.IsError()) return XlErrorText(value.val.err);
  if (value.GetType() == xltypeNil) return CStr();
  return value.FormatText(format.IsEmpty() ? "General" : format.c_str());
}

CStr Trimmed(const CStr& text) {
  CStr out = text;
  out.Trim();
  return out;
}


}  // namespace

// ---- VariableSourceExcel ---------------------------------------------------------------

VariableSourceExcel::VariableSourceExcel(DatasetSourceExcel* owner, const XlRef& wholeRange, const XlRef& dataRange,
                                         const XlRef& labelRange, const CStr& name, int32_t type, int32_t kind,
                                         int32_t position)
    : VariableSourceExcel(owner, ReadCells(wholeRange, dataRange, labelRange), name, type, kind, position) {}

VariableSourceExcel::VariableSourceExcel(DatasetSourceExcel* owner, Cells&& cells, const CStr& name, int32_t type,
                                         int32_t kind, int32_t position)
    : VariableSource(owner, type, kind, position),
      m_dataRange(std::move(cells.data)),
      m_labelRange(std::move(cells.label)),
      m_wholeRange(std::move(cells.whole)),
      m_numberFormat(std::move(cells.numberFormat)) {
  SetName(name, false);
}

VariableSourceExcel::Cells VariableSourceExcel::ReadCells(const XlRef& wholeRange, const XlRef& dataRange,
                                                          const XlRef& labelRange) {
  Cells cells{Copy(wholeRange), Copy(dataRange), Copy(labelRange), CStr()};
  if (cells.data.IsReference()) cells.numberFormat = CellOf(cells.data, 0, 0).GetNumberFormat();
  return cells;
}

DatasetSourceExcel* VariableSourceExcel::GetExcelOwner() const {
  return static_cast<DatasetSourceExcel*>(GetOwner());
}

void VariableSourceExcel::LoadData(DataCache* cache, Criteria* /*criteria*/) {
  DatasetSourceExcel* owner = GetExcelOwner();
  if (!owner || !cache) return;
  Dataset* dataset = owner->GetDataset();
  // Reading the body of independent groups without a label column fills its factors.
  if (GetKind() == KindHeaderRowFactor && dataset && dataset->BodyFillsHeaderFactors() &&
      owner->GetSourceCount() > 0) {
    VariableSourceExcel* body = owner->GetExcelSource(0);
    if (body && body != this) {
      owner->ReadCells(body->GetCache(body->GetVariable()), body->m_dataRange);
      return;
    }
  }
  owner->ReadCells(cache, m_dataRange);
}

XlRef VariableSourceExcel::GetDataRange() const {
  WithinSubject* group = GetGroup();
  if (!group || group->GetMemberCount() == 0 || GetKind() != 3) return Copy(m_dataRange);
  auto* first = static_cast<VariableSourceExcel*>(group->GetMember(0));
  return XlRef(first->m_dataRange, 0, 0, 0, group->GetMemberCount());
}

XlRef VariableSourceExcel::GetLabelRange() const {
  XlRef out = GetDataRange();
  WithinSubject* group = GetGroup();
  if (group && group->GetMemberCount() > 0 && GetKind() == 3) {
    auto* first = static_cast<VariableSourceExcel*>(group->GetMember(0));
    out.AddAreas(XlRef(first->m_labelRange, 0, 0, 0, group->GetMemberCount()));
  } else {
    out.AddAreas(m_labelRange);
  }
  return out;
}

int32_t VariableSourceExcel::GetDefaultType() const {
  if (m_dataRange.IsReference() && m_dataRange.Count() > 0) return TypeContinuous;
  return TypeString;
}

// ---- DatasetSourceExcel ----------------------------------------------------------------

DatasetSourceExcel::DatasetSourceExcel() { theDatasetSources.push_back(this); }

DatasetSourceExcel::~DatasetSourceExcel() { std::erase(theDatasetSources, this); }

VariableSourceExcel* DatasetSourceExcel::GetExcelSource(int32_t index) const {
  return GetSourceAt(index)->AsWorksheetSource();
}

void DatasetSourceExcel::LayoutError(const XlRef& cells, uint32_t messageId) {
  XlIgnoreFailure([&] { cells.Select(); });
  CStdException::ThrowId(messageId);
}

void DatasetSourceExcel::BuildBodySpans(bool rows, bool columns) {
  if (rows && !m_rowSpans.IsBuilt()) m_rowSpans.Build(m_dataBody);
  if (columns && !m_columnSpans.IsBuilt()) m_columnSpans.Build(m_dataBody);
}

void DatasetSourceExcel::ReadLayout(const XlRef& range, int32_t contingency, int32_t layout, int32_t labelColumns,
                                    int32_t headerRows, bool identifier, bool readVariables) {
  // 1. A new dataset under the old one's name.
  Dataset* old = GetDataset();
  const CStr keptName = old ? old->GetName() : CStr();
  const bool keptNumbered = old && (old->GetNameFlags() & Dataset::NameNumbered) != 0;
  const bool keptFromTitle = old && (old->GetNameFlags() & Dataset::NameFromTitle) != 0;
  Dataset* dataset = new Dataset(this);
  SetDataset(dataset);
  dataset->SetNew(layout == 6);

  // 2. The layout, detected where asked; some findings read it again with new counts.
  int32_t rows = 0;
  int32_t columns = 0;
  for (;;) {
    RemoveAllSources();
    m_currentRange = Copy(range);
    if (!keptName.IsEmpty()) dataset->SetName(keptName, keptNumbered, keptFromTitle);
    m_headerRows.Reset();
    m_labelColumns.Reset();
    m_rowSpans.Reset();
    m_columnSpans.Reset();

    rows = m_headerRows.Detect(m_currentRange, std::min(headerRows, 2));
    m_labelColumns.SetOffset(rows);
    m_headerArea = rows > 0 ? XlRef(m_currentRange, 0, 0, rows, 0) : XlRef();
    columns = m_labelColumns.Detect(m_currentRange, std::min(labelColumns, 1));
    m_headerRows.SetOffset(columns);
    // Later passes keep what was found.
    headerRows = rows;

    if (layout != 6) break;
    layout = 2;
    if (rows == 2) {
      CStr corner;
      if (CellText(CellOf(m_currentRange, 0, 0), corner) && corner.Find(" by ") >= 0) {
        layout = 1;
        labelColumns = 0;
        continue;
      }
      if (columns == 1) {
        bool full = true;
        for (int32_t r = 0; r < 2 && full; ++r)
          for (int32_t c = 0; c < 2 && full; ++c) full = !CellIsEmpty(CellOf(m_currentRange, r, c));
        if (full) layout = 1;
      }
    }
    if (layout == 2 && columns > 0) {
      identifier = true;
      labelColumns = 0;
      continue;
    }
    break;
  }

  // 3, 4. The layout word, the data body and the header area.
  dataset->SetLayout(layout, columns > 0, identifier && layout == 2);
  const XlRect whole = m_currentRange.GetArea(0);
  const int32_t bodyRows = whole.GetRowCount() - rows;
  const int32_t bodyColumns = whole.GetColumnCount() - columns;
  if (bodyRows < 1 || bodyColumns < 1) CStdException::ThrowId(IDS_NO_DATA);
  m_dataBody = XlRef(m_currentRange, rows, columns, bodyRows, bodyColumns);
  if (columns > 0) {
    XlRef labelBlock(m_currentRange, rows, 0, bodyRows, columns);
    if (m_headerArea.IsReference())
      m_headerArea.AddArea(labelBlock.GetArea(0));
    else
      m_headerArea = std::move(labelBlock);
  }
  // The visible body lines that the factors follow: the rows with a label column, the
  // columns always. The cells are read along the same lines (ReadCells).
  BuildBodySpans(columns > 0, true);

  if (!readVariables) return;

  // 6. The body variable of independent groups.
  const bool independent = layout == 1;
  if (independent) {
    const bool corner = columns > 0 && rows > 1;
    XlRef label = corner ? CellOf(m_currentRange, 0, 0) : XlRef(m_currentRange, 0, columns, 1, bodyColumns);
    auto* body = new VariableSourceExcel(this, m_headerArea, m_dataBody, label, CStr::Load(IDS_DATA), TypeContinuous,
                                         3, 0);
    body->SetName(CStr::Load(IDS_DATA), true);
    CStr name;
    if (corner && CellText(CellOf(m_currentRange, 0, 0), name)) body->SetName(name, false);
  }

  // 7, 8. Factors and columns.
  if (bodyRows > 1 && columns > 0) ReadHeaderFactors(m_labelColumns, m_rowSpans);
  if (!independent)
    ReadListColumns(m_headerRows);
  else if (!(bodyColumns == 1 && columns > 0 && bodyRows > 1))
    ReadHeaderFactors(m_headerRows, m_columnSpans);

  // 9. "Weight by Diet" over the groups names both.
  if (independent && columns == 0 && GetSourceCount() > 1) {
    const CStr factorName = GetSourceAt(1)->GetName();
    const int32_t by = factorName.Find(" by ");
    if (by >= 0) {
      GetSourceAt(0)->SetName(Trimmed(factorName.Left(by)), false);
      GetSourceAt(1)->SetName(Trimmed(factorName.Mid(by + 4)), false);
    }
  }

  // 10. Records and repeated names.
  NoteLayoutSourceCount();
  ReadVariableNames();
  NameDuplicates(-1);

  // 11. Types.
  if (contingency == 1 && independent && GetSourceCount() > 0) {
    GetExcelSource(0)->SetType(TypeLong);
    GetExcelSource(0)->SetNumberFormat("0");
  } else if (contingency == 0) {
    for (int32_t i = GetSourceCount() - 1; i >= 0; --i)
      if (GetExcelSource(i)->GetType() == TypeLong) GetExcelSource(i)->SetType(GetExcelSource(i)->GetDefaultType());
  }
  if (identifier && layout == 2 && GetSourceCount() > 0) GetExcelSource(0)->SetType(TypeString);
}

void DatasetSourceExcel::ReadHeaderFactors(XlRangeHeader& header, const XlSpanList& otherSpans) {
  const bool rowsHeader = !header.LinesAreColumns();
  const int32_t lines = header.GetLineCount();
  const int32_t firstLine = rowsHeader ? 1 : 0;
  const int32_t headerRowCount = m_headerRows.GetLineCount();
  Dataset* dataset = GetDataset();
  const bool replicate = dataset->GetLayoutCode() == 1 && dataset->HasLabelColumn();
  for (int32_t line = firstLine; line < lines; ++line) {
    const int32_t index = line - firstLine;
    // The name cell: above the first data column for header rows, above the label
    // column for label columns; one column right for each further factor.
    XlRef nameCell = rowsHeader ? m_headerRows.CellAt(0, index)
                                : CellOf(m_currentRange, std::max(0, headerRowCount - 1), index);
    const XlRef lineRef = header.GetLine(line);
    if (CellIsEmpty(nameCell)) {
      XlRef both = Copy(nameCell);
      both.AddAreas(lineRef);
      LayoutError(both, IDS_LAYOUT_NAME);
    }
    auto* factor = new VariableSourceExcel(this, XlRef(), lineRef, nameCell, nameCell.GetDisplayText(), TypeNominal,
                                           rowsHeader ? 1 : 0, index);
    Categories* categories = factor->GetCategories();
    std::vector<uint16_t>& codes = factor->HeaderCodes();
    codes.clear();
    // Runs over the whole line, hidden and summary cells included; only the cells of
    // visible detail lines get a code.
    XlSpanList whole(rowsHeader ? 1 : 0);
    whole.InitWhole(lineRef);
    XlRunIterator run(header, whole, line);
    while (run.Next()) {
      XlRef first = rowsHeader ? CellOf(lineRef, 0, run.GetRunFirst() - lineRef.GetArea(0).colFirst)
                               : CellOf(lineRef, run.GetRunFirst() - lineRef.GetArea(0).rwFirst, 0);
      Category* category = CategoryFromCell(run.GetRunValue(), categories, first.GetNumberFormat(), false);
      if (category->GetCode() == 0) LayoutError(first, IDS_LAYOUT_CATEGORY);
      for (int32_t at = run.GetRunFirst(); at <= run.GetRunLast(); ++at) {
        if (!otherSpans.Contains(at)) continue;
        codes.push_back(static_cast<uint16_t>(category->GetCode()));
        category->SetOccurs(true);
      }
    }
    // Without a label column, reading the body fills the factor (ReadCells): its cache
    // stays unread until then.
    if (rowsHeader && dataset->BodyFillsHeaderFactors()) continue;
    DataCache* cache = factor->GetCache(factor->GetVariable());
    cache->Clear();
    cache->SetRowCount(static_cast<int32_t>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
      *static_cast<uint16_t*>(cache->GetAt(static_cast<int32_t>(i))) = codes[i];
    if (replicate) {
      // One code per body line read: a header-row factor repeats each code down the
      // rows read, a label-column factor repeats its column for every column read.
      if (rowsHeader)
        cache->SetReplication(1, m_rowSpans.GetCount());
      else
        cache->SetReplication(m_columnSpans.GetCount(), 1);
    }
    cache->MarkChanged();
  }
}

void DatasetSourceExcel::ReadListColumns(XlRangeHeader& header) {
  const int32_t rows = header.GetLineCount();
  const XlRect body = m_dataBody.GetArea(0);
  // The top header row's labels span the columns of a group: walked as runs over the
  // header's columns at their deepest level, hidden ones kept. Lower rows are read cell
  // by cell, so that an empty cell under a single column's label is no level label.
  XlSpanList headerColumns(1);
  headerColumns.Build(header.GetLine(-1), false);
  XlRunIterator top(header, headerColumns, 0);
  CRefPtr<WithinSubject> group;
  auto finishGroup = [&group] {
    if (group) group->Finish();
    group = nullptr;
  };
  for (int32_t column = body.colFirst; column <= body.colLast; ++column) {
    const int32_t offset = column - body.colFirst;
    const XlRef bodyColumn(m_dataBody, 0, offset, 0, 1);
    const XlRef headerColumn = rows > 0 ? XlRef(header.GetLine(-1), 0, offset, rows, 1)
                                        : CellOf(m_dataBody, 0, offset);
    // 1. A hidden column gives no variable.
    if (bodyColumn.IsHidden(true)) continue;
    while (rows > 0 && top.GetNextStart() >= 0 && top.GetNextStart() <= column) top.Next();
    // Over two header rows the top label names every column its run spans; a single
    // header row names each column by its own cell.
    const bool topCovers = rows > 1 ? top.GetRunLength() > 0 && top.GetRunFirst() <= column &&
                                          column <= top.GetRunLast() && !top.GetRunValue().IsEmpty()
                                    : rows == 1 && !CellIsEmpty(CellOf(headerColumn, 0, 0));
    // 2. The top-most non-empty header cell names the column.
    int32_t nonEmpty = 0;
    int32_t nameRow = -1;
    for (int32_t r = rows - 1; r >= 0; --r) {
      const bool filled = r == 0 ? topCovers : !CellIsEmpty(CellOf(headerColumn, r, 0));
      if (!filled) continue;
      ++nonEmpty;
      nameRow = r;
    }
    if (nameRow < 0) LayoutError(headerColumn, IDS_LAYOUT_NAME);
    const CStr name = nameRow == 0 && rows > 1 ? top.GetRunText() : CellOf(headerColumn, nameRow, 0).GetDisplayText();
    // 3. The column.
    auto* source = new VariableSourceExcel(this, headerColumn, bodyColumn, headerColumn, name, TypeContinuous,
                                           VariableSource::KindColumn, offset);
    if (nonEmpty < 2 || nameRow != 0) {
      // 4. A single column closes any open group.
      finishGroup();
      continue;
    }
    // 5. A level of the repeated-measures group named by the top label.
    const int32_t lower = rows - 1;
    if (!group || group->GetName() != name || group->GetFactorCount() != lower) {
      finishGroup();
      group = new WithinSubject(name);
      const int32_t spanFirst = top.GetRunFirst() - header.GetRange().GetArea(0).colFirst;
      const int32_t spanCount = top.GetRunLast() - top.GetRunFirst() + 1;
      for (int32_t r = 1; r < rows; ++r) {
        const XlRef levels(header.GetLine(r), 0, spanFirst, 1, spanCount);
        auto* factor = new VariableSourceExcel(this, XlRef(), levels, CellOf(header.GetLine(0), 0, spanFirst), CStr(),
                                               TypeNominal, VariableSource::KindHeaderRowFactor, r);
        group->AddFactor(factor);
      }
    }
    group->AddMember(source);
    CStr fullName = name;
    for (int32_t r = 1; r < rows; ++r) {
      const XlRef cell = CellOf(headerColumn, r, 0);
      XlOper value;
      cell.GetValue(value);
      if (value.IsEmpty()) LayoutError(cell, IDS_LAYOUT_CATEGORY);
      fullName += " - " + cell.GetDisplayText();
      Category* category = CategoryFromCell(value, group->GetFactorCategories(r - 1), cell.GetNumberFormat(), false);
      category->SetOccurs(true);
      source->SetGroupCategory(r - 1, category);
    }
    source->SetName(fullName, false);
  }
  finishGroup();
}

VariableSourceExcel* DatasetSourceExcel::FindVariableAt(const XlOper& reference) const {
  if (!reference.IsReference()) return nullptr;
  XlRef ref;
  ref.CopyFrom(reference);
  ref.MakeRef();
  // A variable's own cells first: the whole range of an independent layout's body variable
  // takes in the header rows and the label column, whose lines are its factors' own data.
  for (int32_t i = 0; i < GetSourceCount(); ++i) {
    VariableSourceExcel* source = GetExcelSource(i);
    if (source && (source->GetOwnDataRange().Overlaps(ref) || source->GetOwnLabelRange().Overlaps(ref)))
      return source;
  }
  for (int32_t i = 0; i < GetSourceCount(); ++i) {
    VariableSourceExcel* source = GetExcelSource(i);
    if (source && source->GetWholeRange().Overlaps(ref)) return source;
  }
  return nullptr;
}

// ---- cells -----------------------------------------------------------------------------

void DatasetSourceExcel::ReadCells(DataCache* cache, const XlRef& dataRange) {
  Dataset* dataset = GetDataset();
  VariableSource* source = cache->GetSource();
  const bool filling = dataset && dataset->BodyFillsHeaderFactors() && GetSourceCount() > 0 &&
                       source == GetSourceAt(0);
  const CStr format = CellOf(dataRange, 0, 0).GetNumberFormat();
  cache->Clear();
  const XlRect area = dataRange.GetArea(0);
  const bool wide = area.GetColumnCount() > 1;
  BuildBodySpans(true, wide);
  XlSpanList single(1);
  if (!wide) single.InitWhole(dataRange);
  const XlSpanList& columnSpans = wide ? m_columnSpans : single;

  std::vector<int32_t> keptPerColumn;
  XlRef columnBlock(dataRange, 0, 0, 0, 0);
  XlSpanList::BlockState columnState;
  while (columnSpans.NextBlock(columnBlock, columnState)) {
    const XlRect block = columnBlock.GetArea(0);
    for (int32_t column = block.colFirst; column <= block.colLast; ++column) {
      XlRef rowBlock(dataRange, 0, column - area.colFirst, 0, 1);
      XlSpanList::BlockState rowState;
      const int32_t columnStart = cache->GetRowCount();
      int32_t sinceCheck = 0;
      m_trailingMissing = 0;
      bool first = true;
      while (m_rowSpans.NextBlock(rowBlock, rowState)) {
        if (!first && sinceCheck > 2048) {
          XlCheckCancelKey();
          sinceCheck = 0;
        }
        sinceCheck += ReadCellBlock(cache, rowBlock, format);
        first = false;
      }
      if (filling) {
        // Only the missing cells at the end of the column are no cells of its group.
        const int32_t end = std::max(columnStart, cache->GetRowCount() - m_trailingMissing);
        cache->SetRowCount(end);
        keptPerColumn.push_back(end - columnStart);
      }
    }
  }

  if (filling) {
    // Each factor's header codes, one per body column, repeated for the cells kept.
    int32_t total = 0;
    for (int32_t kept : keptPerColumn) total += kept;
    for (int32_t i = 1; i < GetSourceCount(); ++i) {
      VariableSourceExcel* factor = GetExcelSource(i);
      if (!factor) continue;  // a derived column
      const std::vector<uint16_t>& codes = factor->HeaderCodes();
      DataCache* factorCache = factor->GetCache(factor->GetVariable());
      factorCache->Clear();
      factorCache->SetRowCount(total);
      int32_t row = 0;
      for (size_t c = 0; c < keptPerColumn.size(); ++c) {
        const uint16_t code = c < codes.size() ? codes[c] : 0;
        for (int32_t k = 0; k < keptPerColumn[c]; ++k) *static_cast<uint16_t*>(factorCache->GetAt(row++)) = code;
      }
      factorCache->MarkChanged();
    }
  }
  cache->MarkChanged();
}

int32_t DatasetSourceExcel::ReadCellBlock(DataCache* cache, const XlRef& block, const CStr& numberFormat) {
  XlOper values;
  block.GetValues(values);
  const int32_t rows = values.GetRows();
  const int32_t columns = values.GetColumns();
  const int32_t base = cache->GetRowCount();
  cache->SetRowCount(base + rows * columns);
  VariableSource* source = cache->GetSource();
  const int32_t type = source->GetType() & ~0x60;
  int32_t at = base;
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t r = 0; r < rows; ++r, ++at) {
      const XlOper& value = ElementOf(values, r, c);
      bool missing = false;
      void* cell = cache->GetAt(at);
      if (CValueType::IsCategorical(type)) {
        Categories* categories = source->GetCategories();
        Category* category = CategoryFromCell(value, categories, numberFormat, true);
        const int32_t code = category->GetCode();
        *static_cast<uint16_t*>(cell) = static_cast<uint16_t>(code);
        if (code != 0)
          category->SetOccurs(true);
        else
          missing = true;
        if (categories->GetCount() > 257) {
          const CStr name = source->GetGroupName();
          source->SetType(TypeContinuous);
          CStdException::ThrowId(IDS_TOO_MANY_CATEGORIES, "%s", name.c_str());
        }
      } else if (type == TypeLong) {
        if (value.IsEmpty()) {
          *static_cast<int32_t*>(cell) = 0;
          missing = true;
        } else {
          // A count is a whole number from 0 to the largest 32-bit integer. A text (a number
          // typed as text too), an error or a boolean is none: read as 0 it would drop its
          // cases from the table without a word.
          const double count = value.IsNumber() ? value.val.num : -1;
          if (!(count >= 0 && count <= 2147483647.0 && count == std::floor(count))) {
            const XlRef where = CellOf(block, r, c);
            CStdException::ThrowId(IDS_INVALID_COUNT, "%s%s%s", source->GetGroupName().c_str(),
                                   where.GetText().c_str(), where.GetDisplayText().c_str());
          }
          *static_cast<int32_t*>(cell) = static_cast<int32_t>(count);
        }
      } else if (type == TypeString) {
        *static_cast<CStr*>(cell) = value.IsEmpty() ? CStr() : FormatCell(value, numberFormat);
      } else {
        if (value.IsNumber()) {
          *static_cast<double*>(cell) = value.val.num;
        } else {
          *static_cast<double*>(cell) = theMissingValue;
          missing = true;
        }
      }
      m_trailingMissing = missing ? m_trailingMissing + 1 : 0;
    }
  return rows * columns;
}

Category* CategoryFromCell(const XlOper& cell, Categories* categories, const CStr& numberFormat, bool add) {
  if (cell.IsEmpty() || cell.IsError()) return categories->GetMissing();
  if (cell.IsString()) {
    const CStr label = cell.GetString();
    if (Category* found = categories->FindByLabel(label)) return found;
    return categories->Add(new Category(label, 1, 0, theMissingValue, false), add);
  }
  double value = 0;
  if (cell.GetType() == xltypeBool) {
    value = cell.val.xbool ? 1 : 0;
  } else if (cell.IsNumber()) {
    value = cell.val.num;
  } else {
    return categories->GetMissing();
  }
  if (Category* found = categories->FindByValue(value)) return found;
  const CStr label = FormatCell(cell, numberFormat);
  if (cell.IsNumber())
    if (Category* found = categories->FindByLabel(label)) return found;
  return categories->Add(new Category(value, label, 1), add);
}

// ---- finding ---------------------------------------------------------------------------

CRefPtr<DatasetSourceExcel> FindDataset(CRefPtr<DatasetSourceExcel>& out, const XlRef& range, int32_t layout,
                                        int32_t labelColumns, int32_t headerRows, bool searchRecords,
                                        bool readVariables) {
  out = nullptr;
  if (!range.IsReference()) return out;
  XlStatusScope scope(IDS_PLEASE_WAIT, false,
                      XlStatusScope::current ? XlStatusScope::current->IsScreenUpdating() : true);
  XlRef found = Copy(range);
  found.MakeRef();
  XlWindowGuard guard(found.GetSheet(), false);

  // 2, 3. A dataset record that covers the range, else the current region.
  XlRef current;
  XlName recordName;
  CStr storedName;
  bool identifier = false;
  const bool byRecord = searchRecords &&
                        DatasetSourceExcel::FindByRecord(found, current, recordName, layout, labelColumns, headerRows,
                                                         storedName, identifier);
  if (!byRecord) found.GetCurrentRegion(current);
  // 4. One cell holds no dataset.
  if (!current.IsReference() || current.GetCellCount() <= 1) return out;
  CRefPtr<DatasetSourceExcel> source = new DatasetSourceExcel;
  source->SetRecordName(recordName);
  source->SetRangeAsFound(found);
  source->ReadLayout(current, -1, layout, labelColumns, headerRows, identifier, readVariables);

  // 5. The name: the stored one, a title cell two rows above, or a number.
  Dataset* dataset = source->GetDataset();
  bool fromTitle = false;
  CStr name = storedName;
  const XlRect area = source->GetCurrentRange().GetArea(0);
  if (name.IsEmpty() && area.rwFirst >= 2) {
    // The two rows ending two rows above the dataset, one column wider on each side.
    XlRect top;
    top.Set(area.rwFirst - 2, area.colFirst, 1, area.GetColumnCount());
    const XlRect band = XlWidenedArea(top, 1, 1, 0, 1);
    const XlRef bandRef(band, found.GetSheet());
    XlRect titleArea;
    titleArea.Set(area.rwFirst - 2, area.colFirst, 1, 1);
    const XlRef title(titleArea, found.GetSheet());
    if (bandRef.CountA() == 1 && !CellIsEmpty(title)) {
      name = title.GetDisplayText();
      fromTitle = true;
    }
  }
  if (!name.IsEmpty()) {
    dataset->SetName(name, false, fromTitle);
  } else {
    dataset->SetName(source->NumberedName(), true, false);
  }
  out = source;
  return source;
}
