// The records of a report in hidden names of its sheet: the test record ('T'), the
// dataset link ('E') and one record per parameter ('V'). Each is an array of one column
// held by the value twin of the name.
#include <cmath>
#include <vector>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/records.h"
#include "data/value.h"
#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "report/report.h"
#include "windows.h"
#include "xll/xlcall_layer.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject

namespace {

constexpr uint32_t IDS_WORKBOOK_NOT_FOUND = 129;
constexpr uint32_t IDS_DATASET_NOT_FOUND = 130;
constexpr uint32_t IDS_LAYOUT_CHANGED = 134;
// A cut link that could not be made whole: what the search met.
constexpr uint32_t IDS_CUT_LINK_SEVERAL_WORKBOOKS = 139;
constexpr uint32_t IDS_CUT_LINK_TOO_WIDE = 140;
constexpr uint32_t IDS_CUT_LINK_SEVERAL_SHEETS = 141;
constexpr uint32_t IDS_CUT_LINK_OTHER_WORKBOOK = 142;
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
  static_cast<XlOper&>(array.Element(i, 0)).SetString(text.Left(kXlMaxString));
}

const XlOper& Row(const XlOper& record, int32_t row) { return static_cast<const XlOper&>(record.Element(row)); }

double NumberElement(const XLOPER& element) {
  if (element.xltype == xltypeNum) return element.val.num;
  return theMissingValue;
}

[[noreturn]] void RaiseInvalid() { CStdException::ThrowId(IDS_PARAMETERS_INVALID); }

// A text longer than an array element holds (255 characters) is kept in rows of
// 255-character pieces ending in a shorter one (empty for a multiple of 255).
constexpr int32_t kPieceLength = kXlMaxString;

int32_t PieceCount(const CStr& text) { return text.GetLength() / kPieceLength + 1; }

// Writes the text's pieces from row on; answers the row after them.
int32_t SetTextPieces(XlOper& record, int32_t row, const CStr& text) {
  for (int32_t at = 0; at <= text.GetLength(); at += kPieceLength)
    static_cast<XlOper&>(record.Element(row++, 0)).SetString(text.Mid(at, kPieceLength));
  return row;
}

// Reads a text so written from row on and moves row past it; false when the rows end
// before its last piece. Pieces that run past the longest text there is are no record
// this add-in wrote: the record is invalid.
bool ReadTextPieces(const XlOper& record, int32_t& row, CStr& out) {
  out = CStr();
  for (;;) {
    if (row >= record.GetRows() || !Row(record, row).IsString()) return false;
    const CStr piece = Row(record, row++).GetString();
    if (piece.GetLength() > CStr::kMaxLength - out.GetLength()) RaiseInvalid();
    out += piece;
    if (piece.GetLength() < kPieceLength) return true;
  }
}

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

namespace {

// The link's reference text as Excel spells it once the dataset's workbook is closed:
// with the folder of its file (none for a workbook never saved).
CStr LinkWithFolder(const XlName& record) {
  const XlSheet& sheet = record.GetSheet();
  const XlOper folder = XlCallOper(xlfGetDocument, XlOper::FromNumber(2), XlOper(sheet.GetFullName()));
  if (!folder.IsString() || folder.GetString().IsEmpty()) return record.GetRefText(true);
  const CStr path = folder.GetString();
  const char separator = path.Find('\\') < 0 && path.Find('/') >= 0 ? '/' : '\\';
  const CStr full = path + CStr::Format("%c", separator) + sheet.GetFullName();
  return "'" + XlQuoteSheetName(full.c_str()) + "'!" + record.GetName();
}

// Rows of the dataset link's record: the layout code, the name the user gave, the sides
// flag, then the link with its folder in pieces. Excel keeps the link's definition up to
// date but answers at most 255 characters of it; the pieces stand in when it was cut.
constexpr int32_t kLinkHeadRows = 3;

// Whether text starts with start, letters compared without regard to case (the one
// Windows-1252 rule, as Windows compares folders).
bool StartsWithNoCase(const CStr& text, const CStr& start) {
  return text.GetLength() >= start.GetLength() && EqualNoCase(text.Left(start.GetLength()).c_str(), start.c_str());
}

// A link that Excel answered cut (its first 255 characters, without the "="), made whole
// again: the workbook's file, the sheet (or, when the cut fell in or before it, what of its
// name the cut holds) and the dataset's range name. The data may have moved since the report
// was written (saved into another folder or under another name, then closed), and Excel
// moved the definition with them, so the link the record kept tells only what never
// changes: the dataset's range name. What the cut holds is whole where the cut passed it;
// where the cut fell, a part is made whole only by a search of every candidate that finds
// exactly one: a longer name that starts as the cut text is as good a match as the one
// named so, and a search that stops at a bound has not shown that its match is the one.
// A file found so is told to the user, who alone can see whether it is an older copy.
enum class CutSearch {
  kWhole,         // made whole
  kNone,          // no candidate, or no link this add-in wrote
  kSeveral,       // more than one candidate
  kTooWide,       // more folders to search than the bound
  kOtherWorkbook  // one workbook, but of another name than the kept link's
};

struct CutLink {
  CStr book;   // the file, with its folder
  CStr sheet;  // the sheet, or the start of its name when sheetIsStart
  bool sheetIsStart = false;
  CStr name;  // the dataset's range name
  // The file was found by a search, not read whole from the cut.
  bool bookSearched = false;
  // What the cut holds of the path, as a user reads it: apostrophes single, without the
  // link's "[" (shown with "..." where it was cut).
  CStr cutPath;
  CStr keptBook;  // the workbook of the kept link, with its folder
};

// The longest path Excel opens or saves: a text of its calls holds at most 255 characters.
constexpr int32_t kMaxPath = kXlMaxString;

// Visits the entries of folder whose names start with `start` (visit(name, isFolder)),
// "." and ".." left out.
template <typename Visit>
void ForEachEntryStarting(const CStr& folder, const CStr& start, Visit visit) {
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA((folder + start + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const CStr name(entry.cFileName);
    if (!(name == ".") && !(name == "..")) visit(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
}

// The one file named fileName under folder, in the folders whose names start with
// `start` (any, for an empty start; and then the folder itself too) and below them, into
// `found`. A cut folder is deep, and what lies under it is small, but a search cut short
// by its bound cannot tell that the one file it saw is the only one: more folders than
// the bound is kTooWide. Only folders that can hold the file are searched and counted: one
// whose path with the file's name is longer than Excel opens holds no data of a link, nor
// does any folder below it.
CutSearch FindFileUnder(const CStr& folder, const CStr& start, const CStr& fileName, CStr& found) {
  constexpr size_t kMaxFolders = 256;
  std::vector<CStr> pending;
  std::vector<CStr> files;
  auto canHold = [&](const CStr& path) { return path.GetLength() + fileName.GetLength() <= kMaxPath; };
  auto listFolders = [&](const CStr& parent, const CStr& prefix) {
    ForEachEntryStarting(parent, prefix, [&](const CStr& name, bool isFolder) {
      const CStr path = parent + name + "\\";
      if (isFolder && canHold(path)) pending.push_back(path);
    });
  };
  if (start.IsEmpty()) {
    if (canHold(folder)) pending.push_back(folder);
  } else {
    listFolders(folder, start);
  }
  for (size_t next = 0; next < pending.size(); ++next) {
    if (next == kMaxFolders) return CutSearch::kTooWide;
    const CStr here = pending[next];
    const CStr path = here + fileName;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files.push_back(path);
    if (files.size() > 1) return CutSearch::kSeveral;
    listFolders(here, CStr());
  }
  if (files.empty()) return CutSearch::kNone;
  found = files[0];
  return CutSearch::kWhole;
}

// The one file in folder whose name starts with `start`, into `found`.
CutSearch FindFileStarting(const CStr& folder, const CStr& start, CStr& found) {
  int32_t count = 0;
  ForEachEntryStarting(folder, start, [&](const CStr& name, bool isFolder) {
    if (isFolder) return;
    found = folder + name;
    ++count;
  });
  return count == 0 ? CutSearch::kNone : count == 1 ? CutSearch::kWhole : CutSearch::kSeveral;
}

CStr FileName(const CStr& path) { return path.Mid(path.ReverseFind('\\') + 1); }

CutSearch WholeLink(const CStr& cut, const XlOper& record, CutLink& out) {
  // The cut's book-and-sheet part without its quotes, as far as it goes, and whether its
  // closing quote and the "!" after it came before the cut.
  CStr head;
  int32_t i = 1;
  bool closed = false;
  for (; i < cut.GetLength(); ++i) {
    if (cut[i] != '\'') {
      head += cut[i];
    } else if (i + 1 < cut.GetLength() && cut[i + 1] == '\'') {
      head += '\'';
      ++i;
    } else {
      // A quote that ends the cut may be the first of a doubled one: the head then holds
      // only the start of the part it stands in, as when the cut fell before it.
      closed = i + 1 < cut.GetLength() && cut[i + 1] == '!';
      break;
    }
  }
  const int32_t bracket = head.ReverseFind('[');
  const bool inBook = bracket > 0 && head[bracket - 1] == '\\';
  const bool bookWhole = inBook && head.Find(']', bracket) >= 0;
  out.cutPath = inBook ? head.Left(bracket) + head.Mid(bracket + 1) : head;
  if (cut.GetLength() == 0 || cut[0] != '\'') {
    out.cutPath = cut;
    return CutSearch::kNone;
  }

  int32_t row = kLinkHeadRows;
  CStr kept;
  if (!ReadTextPieces(record, row, kept) || kept.IsEmpty()) return CutSearch::kNone;
  CStr keptSheet, keptName;
  if (!XlSplitRefText(kept.c_str(), out.keptBook, keptSheet, keptName) || keptName.IsEmpty()) return CutSearch::kNone;
  const CStr keptFile = FileName(out.keptBook);

  if (closed) {
    // Cut in the range name: the cut's workbook and sheet, the kept range name.
    if (!bookWhole) return CutSearch::kNone;
    const CStr partial = cut.Mid(i + 2);
    if (!StartsWithNoCase(keptName, partial)) return CutSearch::kNone;
    const int32_t close = head.Find(']', bracket);
    out.book = head.Left(bracket) + head.Mid(bracket + 1, close - bracket - 1);
    out.sheet = head.Mid(close + 1);
    out.name = keptName;
    return CutSearch::kWhole;
  }
  out.name = keptName;
  out.sheetIsStart = true;
  if (bookWhole) {
    // Cut in the sheet's name (or just before or after it).
    const int32_t close = head.Find(']', bracket);
    out.book = head.Left(bracket) + head.Mid(bracket + 1, close - bracket - 1);
    out.sheet = head.Mid(close + 1);
    return CutSearch::kWhole;
  }
  out.bookSearched = true;
  if (inBook) {
    // Cut in the workbook's name: the folder is whole. A file of another name than the
    // kept link's may be the data saved under a new name, or an older copy left beside
    // data moved away: no search can tell which, so it is not read.
    const CutSearch search = FindFileStarting(head.Left(bracket), head.Mid(bracket + 1), out.book);
    if (search == CutSearch::kWhole && !EqualNoCase(FileName(out.book).c_str(), keptFile.c_str()))
      return CutSearch::kOtherWorkbook;
    return search;
  }
  // Cut in the folder: the kept file under what the cut holds of it.
  const int32_t slash = head.ReverseFind('\\');
  if (slash < 0) return CutSearch::kNone;
  return FindFileUnder(head.Left(slash + 1), head.Mid(slash + 1), keptFile, out.book);
}

// A name finds a column only while the header holds it, and numbered names ("Weight - R2",
// columns that share a name) move with the columns' order: a name may come to stand on
// another column (renamed, deleted, added before it) without a word. The link's record
// therefore keeps, after the link, each name the parameters use with the variable record
// of the column it stood on (pairs of rows: the name in pieces, then the record's name);
// the record follows its column. Readers that know only the link stop before them.
struct BoundColumn {
  CStr name;
  CStr record;
};

VariableSourceExcel* WorksheetSource(const Variable* variable) {
  VariableSource* source = variable != nullptr ? variable->GetSource() : nullptr;
  return source != nullptr ? source->AsWorksheetSource() : nullptr;
}

// Calls visit(variable, source) for every variable of the parameters' lists that is a
// worksheet column with cells of its own (a factor of header labels has none, and no record).
template <typename Visit>
void ForEachColumnUsed(const Parameters& set, Visit visit) {
  for (int32_t i = 0; i < set.GetEntryCount(); ++i) {
    const Variables* list = VariablesOf(set.GetEntry(i)->value);
    for (int32_t k = 0; list != nullptr && k < list->GetSize(); ++k) {
      Variable* variable = (*list)[k];
      VariableSourceExcel* source = WorksheetSource(variable);
      if (source != nullptr && source->GetWholeRange().IsReference()) visit(variable, source);
    }
  }
}

std::vector<BoundColumn> BoundColumns(const Parameters& set) {
  std::vector<BoundColumn> columns;
  ForEachColumnUsed(set, [&](Variable* variable, VariableSourceExcel* source) {
    if (source->GetRecordName().GetName().IsEmpty()) return;
    const CStr name = variable->GetName();
    for (const BoundColumn& column : columns)
      if (EqualNoCase(column.name.c_str(), name.c_str())) return;
    columns.push_back(BoundColumn{name, source->GetRecordName().GetName()});
  });
  return columns;
}

// The pairs that follow the link in its record; none in a record written without them.
std::vector<BoundColumn> ReadBoundColumns(const XlOper& record) {
  std::vector<BoundColumn> columns;
  int32_t row = kLinkHeadRows;
  CStr link;
  if (!ReadTextPieces(record, row, link)) return columns;
  while (row < record.GetRows()) {
    BoundColumn column;
    if (!ReadTextPieces(record, row, column.name) || row >= record.GetRows() || !Row(record, row).IsString()) break;
    column.record = Row(record, row++).GetString();
    columns.push_back(column);
  }
  return columns;
}

}  // namespace

void ReportExcel::WriteDatasetLink() {
  Dataset* dataset = m_parameters->GetDataset();
  if (dataset == nullptr) return;
  DatasetSourceExcel* source = dynamic_cast<DatasetSourceExcel*>(dataset->GetSource());
  if (source == nullptr) return;
  // A column that has no record yet (the dataset never set up, or the column added since)
  // gets one, so that the report is bound to every column it uses.
  bool unrecorded = source->GetRecordName().GetName().IsEmpty();
  ForEachColumnUsed(*m_parameters, [&](Variable*, VariableSourceExcel* column) {
    unrecorded = unrecorded || column->GetRecordName().GetName().IsEmpty();
  });
  if (unrecorded) source->SaveProperties();
  if (source->GetRecordName().GetName().IsEmpty()) return;
  XlName(m_sheet, 'E', 0).SetValueText("=" + source->GetRecordName().GetRefText(true), false);

  const CStr full = LinkWithFolder(source->GetRecordName());
  const std::vector<BoundColumn> bound = BoundColumns(*m_parameters);
  int32_t rows = kLinkHeadRows + PieceCount(full);
  for (const BoundColumn& column : bound) rows += PieceCount(column.name) + 1;
  XlOper record = Column(rows);
  SetNumberElement(record, 0, dataset->GetLayoutCode());
  const bool userName = (dataset->GetNameFlags() & Dataset::NameNumbered) == 0;
  SetStringElement(record, 1, userName ? dataset->GetName() : CStr());
  static_cast<XlOper&>(record.Element(2, 0)).SetBool(m_parameters->sidesSwapped);
  int32_t row = SetTextPieces(record, kLinkHeadRows, full);
  for (const BoundColumn& column : bound) {
    row = SetTextPieces(record, row, column.name);
    SetStringElement(record, row++, column.record);
  }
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
  // A definition as long as Excel answers may have been cut: made whole with the link kept
  // in the record, where it agrees.
  CStr book, sheet, reference;
  CutLink whole;
  const bool cut = linkText.GetLength() >= kPieceLength;
  m_searchedWorkbook = CStr();
  if (cut) {
    const CutSearch search = WholeLink(text, link, whole);
    const CStr cutPath = whole.cutPath + "...";
    switch (search) {
      case CutSearch::kWhole:
        break;
      case CutSearch::kNone: {
        // Named as the kept link names it where that agrees with the cut, else as far as
        // the cut goes.
        const bool keptAgrees = !whole.keptBook.IsEmpty() && StartsWithNoCase(whole.keptBook, whole.cutPath);
        CStdException::ThrowId(IDS_WORKBOOK_NOT_FOUND, "%s%s", (keptAgrees ? whole.keptBook : cutPath).c_str(),
                               display.c_str());
      }
      case CutSearch::kSeveral:
        CStdException::ThrowId(IDS_CUT_LINK_SEVERAL_WORKBOOKS, "%s%s", cutPath.c_str(), display.c_str());
      case CutSearch::kTooWide:
        CStdException::ThrowId(IDS_CUT_LINK_TOO_WIDE, "%s%s", cutPath.c_str(), display.c_str());
      case CutSearch::kOtherWorkbook:
        CStdException::ThrowId(IDS_CUT_LINK_OTHER_WORKBOOK, "%s%s%s", whole.keptBook.c_str(), display.c_str(),
                               whole.book.c_str());
    }
    book = whole.book;
    sheet = whole.sheet;
    reference = whole.name;
  } else if (!XlSplitRefText(text.c_str(), book, sheet, reference)) {
    // A link into the report's own workbook is local ("Data!__sm_DR_1"), as Excel keeps a
    // reference into the same workbook: a report moved into its dataset's workbook, saved
    // and reopened, or a copy of that file, reads the data beside it. Without a book the
    // split answers the whole sheet part as the book.
    if (book.IsEmpty() || reference.IsEmpty()) RaiseInvalid();
    sheet = book;
    book = m_sheet.GetWorkbookName();
    text = "'" + XlQuoteSheetName(("[" + book + "]" + sheet).c_str()) + "'!" + reference;
  }
  CStr openName = book.Mid(book.ReverseFind('\\') + 1);
  if (!book.IsEmpty() && !XlWorkbook(book).IsOpen()) {
    try {
      XlWorkbook opened = XlWorkbook::Open(book.c_str(), false, nullptr);
      m_openedWorkbooks.Add(opened.GetName());
      openName = opened.GetName();
    } catch (CException* e) {
      e->Delete();
      CStdException::ThrowId(IDS_WORKBOOK_NOT_FOUND, "%s%s", book.c_str(), display.c_str());
    }
  }
  if (cut) {
    // Excel takes no text over 255 characters: the workbook, open by now, is named without
    // its folder. A sheet whose name the cut held only in part is the one sheet of the
    // workbook, starting so, that holds the dataset's range name: a copy ("Data (2)")
    // holds it too, and then neither is known to be it.
    if (whole.sheetIsStart) {
      const XlWorkbook opened(openName);
      int32_t found = 0;
      for (int32_t n = 1; n <= opened.GetSheetCount(); ++n) {
        const XlSheet candidate = opened.GetSheet(n);
        const CStr name = candidate.GetName();
        if (!StartsWithNoCase(name, whole.sheet) || !XlName(candidate, reference).Exists()) continue;
        sheet = name;
        ++found;
      }
      if (found > 1) CStdException::ThrowId(IDS_CUT_LINK_SEVERAL_SHEETS, "%s%s", book.c_str(), display.c_str());
      if (found == 0) CStdException::ThrowId(IDS_DATASET_NOT_FOUND, "%s%s", book.c_str(), display.c_str());
    }
    text = "'" + XlQuoteSheetName(("[" + openName + "]" + sheet).c_str()) + "'!" + reference;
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
  if (cut && whole.bookSearched) m_searchedWorkbook = book;
}

Dataset* ReportExcel::GetDataset() {
  if (m_parameters->GetDataset() == nullptr) ReadDatasetLink();
  return m_parameters->GetDataset();
}

void ReportExcel::ShowOpenedWorkbooks() {
  for (int32_t i = 0; i < m_openedWorkbooks.GetSize(); ++i) {
    // The window is found through its workbook: a workbook saved or copied under another
    // name keeps the window title it was saved with.
    CStr title;
    {
      XlWindowGuard guard(XlWorkbook(m_openedWorkbooks[i]).GetSheet(1), false);
      title = XlCallString(xlfGetWindow, XlOper::FromNumber(1));
    }
    XlWindow(title.c_str()).Unhide();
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
//
// One record per entry, a column: the value's type code; the descriptor's flags without
// the remembered bit; the value (a number, 1 or 0 for a check box, the count of names of
// a list of variables); then the names. A name longer than an element holds (255
// characters) is kept in pieces: when any name needs them, every name is written as
// 255-character pieces ending in a shorter one (empty for a length of a multiple of 255),
// so that a record holds more rows than 3 + its count only in that form.

namespace {

// The names of a list as the record's rows from row 3 on.
XlOper NameRows(int32_t headRows, const Variables* list) {
  const int32_t n = list != nullptr ? list->GetSize() : 0;
  bool pieces = false;
  int32_t rows = headRows;
  for (int32_t k = 0; k < n; ++k) pieces = pieces || (*list)[k]->GetName().GetLength() > kPieceLength;
  for (int32_t k = 0; k < n; ++k) rows += pieces ? PieceCount((*list)[k]->GetName()) : 1;
  XlOper record = Column(rows);
  int32_t row = headRows;
  for (int32_t k = 0; k < n; ++k) {
    if (pieces)
      row = SetTextPieces(record, row, (*list)[k]->GetName());
    else
      SetStringElement(record, row++, (*list)[k]->GetName());
  }
  return record;
}

// The n names of a record from row `first` on, in either form; false when the rows do not
// hold them.
bool ReadNames(const XlOper& record, int32_t first, int32_t n, std::vector<CStr>& out) {
  const int32_t rows = record.GetRows();
  if (n < 0 || n > rows - first) return false;
  const bool pieces = rows - first > n;
  int32_t row = first;
  for (int32_t k = 0; k < n; ++k) {
    CStr name;
    if (pieces) {
      if (!ReadTextPieces(record, row, name)) return false;
    } else {
      if (!Row(record, row).IsString()) return false;
      name = Row(record, row++).GetString();
    }
    out.push_back(name);
  }
  return true;
}

// The type code a slot's value is written with, by its descriptor's kind; a list of
// variables also as nothing (TypeEmpty) or as the collected default (long 0).
bool TypeFitsSlot(int32_t type, const Parameter& descriptor) {
  switch (descriptor.GetKind()) {
    case Parameter::KindNumber:
      return type == TypeContinuous;
    case Parameter::KindOptions:
    case Parameter::KindHypothesis:
      return type == TypeLong;
    case Parameter::KindCheck:
      return type == TypeBool;
    case Parameter::KindVariables:
      return type == TypeObject || type == TypeEmpty || type == TypeLong;
    default:
      return false;
  }
}

// A whole number the slot can hold: an enabled option, a side of the hypothesis (0 two
// tails, 1 and 2 one), 1 or 0 for a check box, 0 for a list's collected default.
bool IntegerFitsSlot(int32_t value, const Parameter& descriptor) {
  switch (descriptor.GetKind()) {
    case Parameter::KindOptions:
      // Options filled at run time are checked by the test's own exchange.
      return value >= 0 && (descriptor.GetOptionCount() == 0 || descriptor.IsOptionEnabled(value));
    case Parameter::KindHypothesis:
      return value >= 0 && value <= 2;
    case Parameter::KindCheck:
      return value == 0 || value == 1;
    default:
      return value == 0;
  }
}

}  // namespace

void ReportExcel::WriteParameters() {
  DeleteNamesOfKind(m_sheet, 'V');
  DeleteNamesOfKind(m_sheet, 'E');
  WriteDatasetLink();
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    const CValue& value = entry->value;
    const Variables* list = VariablesOf(value);
    XlOper record = NameRows(3, list);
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
        SetNumberElement(record, 2, list != nullptr ? list->GetSize() : 0);
        break;
    }
    XlName(m_sheet, 'V', i).SetValues(record, false);
  }
}

void ReportExcel::ReadParameterRecord(const XlOper& record, Parameters::Entry& entry, Variables& taken,
                                      bool& allFound) {
  const Parameter& descriptor = *entry.descriptor;
  int32_t type = 0, flags = 0;
  if (!ReadRecordInteger(Row(record, 0), type) || !ReadRecordInteger(Row(record, 1), flags)) RaiseInvalid();
  if (flags != (descriptor.GetFlags() & ~kRememberedFlag) || !TypeFitsSlot(type, descriptor)) RaiseInvalid();
  const XlOper& third = Row(record, 2);
  if (type == TypeContinuous) {
    double number = theMissingValue;  // #N/A: no value given
    if (!third.IsError() && !ReadRecordNumber(third, number)) RaiseInvalid();
    entry.value.SetDouble(number);
    return;
  }
  int32_t whole = 0;
  if (!ReadRecordInteger(third, whole)) RaiseInvalid();
  if (type != TypeObject && type != TypeEmpty) {
    if (!IntegerFitsSlot(whole, descriptor)) RaiseInvalid();
    if (type == TypeBool)
      entry.value.SetBool(whole != 0);
    else
      entry.value.SetLong(whole);
    return;
  }
  std::vector<CStr> names;
  if ((type == TypeEmpty && whole != 0) || !ReadNames(record, 3, whole, names)) RaiseInvalid();
  CRefPtr<Variables> list(new Variables);
  for (const CStr& name : names) {
    Variable* found = m_parameters->GetVariables().FindByName(name.c_str());
    if (found == nullptr) {
      allFound = false;
      continue;
    }
    // One variable in two places is no choice the dialog lets the user make.
    if (taken.Find(found) >= 0) RaiseInvalid();
    taken.AddUnique(found);
    list->AddUnique(found);
  }
  entry.value.SetObject(list);
}

namespace {

// Whether a name now stands on another column than the one it stood on when the report was
// written: the column of the variable record kept with the name is not the one the name
// found, or no column of the dataset holds that record any more (deleted, or its records
// made afresh). Names kept without a record (records written before the names were bound)
// check nothing.
bool ColumnChanged(const Variable* found, const std::vector<BoundColumn>& columns) {
  const CStr name = found->GetName();
  for (const BoundColumn& column : columns) {
    if (!EqualNoCase(column.name.c_str(), name.c_str())) continue;
    const DatasetSource* dataset = found->GetDataset() != nullptr ? found->GetDataset()->GetSource() : nullptr;
    for (int32_t i = 0; dataset != nullptr && i < dataset->GetSourceCount(); ++i) {
      VariableSourceExcel* source = dataset->GetSourceAt(i)->AsWorksheetSource();
      if (source != nullptr && EqualNoCase(source->GetRecordName().GetName().c_str(), column.record.c_str()))
        return source != found->GetSource();
    }
    return true;
  }
  return false;
}

}  // namespace

bool ReportExcel::ReadParameters() {
  ReadDatasetLink();
  m_parameters->loadedFromReport = true;
  bool allFound = true;
  CRefPtr<Variables> taken(new Variables);
  XlOper link;
  std::vector<BoundColumn> bound;
  if (XlName(m_sheet, 'E', 1).GetValues(link, 2)) bound = ReadBoundColumns(link);
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    XlOper record;
    if (!XlName(m_sheet, 'V', i).GetValues(record, 3)) RaiseInvalid();
    ReadParameterRecord(record, *entry, *taken, allFound);
    // A name on another column is a name that changed: the user chooses again.
    if (Variables* list = VariablesOf(entry->value)) {
      for (int32_t k = list->GetSize() - 1; k >= 0; --k) {
        if (!ColumnChanged((*list)[k], bound)) continue;
        list->RemoveAt(k, 1);
        allFound = false;
      }
    }
    entry->changed = true;
  }
  return allFound;
}
