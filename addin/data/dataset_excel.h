// Datasets on worksheets: finding the dataset that holds a selection, reading its layout
// from the header cells (DatasetSourceExcel) and its columns from the cells
// (VariableSourceExcel), and keeping its set-up in hidden names (records.cpp).
//
// Layouts: a list (2) has one column variable per visible column of the data body, under
// one header row (two for repeated measures); independent groups (1) have one body
// variable over the whole data body and a nominal factor made of the labels of the second
// header row and, with a label column, one made of the label column. Cells are read one
// column and at most 256 rows per Excel call, over the visible lines at the deepest
// outline level only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/categories.h"
#include "data/datacache.h"
#include "data/dataset.h"
#include "data/variable.h"
#include "data/xlrange_header.h"
#include "xll/xlname.h"
#include "xll/xlref.h"

class DatasetSourceExcel;

// One column of a worksheet dataset, or a factor made of header labels.
class VariableSourceExcel : public VariableSource {
 public:
  VariableSourceExcel(DatasetSourceExcel* owner, const XlRef& wholeRange, const XlRef& dataRange,
                      const XlRef& labelRange, const CStr& name, int32_t type, int32_t kind, int32_t position);

  void LoadData(DataCache* cache, Criteria* criteria) override;
  VariableSourceExcel* AsWorksheetSource() override { return this; }

  // The data cells; for a member of a repeated-measures group, from the group's first
  // member over all its members.
  XlRef GetDataRange() const;
  // The data cells and the label cells as two areas (widened as GetDataRange).
  XlRef GetLabelRange() const;
  const XlRef& GetWholeRange() const { return m_wholeRange; }
  const XlRef& GetOwnDataRange() const { return m_dataRange; }
  const XlRef& GetOwnLabelRange() const { return m_labelRange; }
  // TypeContinuous when the data cells hold a number, else TypeString.
  int32_t GetDefaultType() const;
  const CStr& GetNumberFormat() const { return m_numberFormat; }
  void SetNumberFormat(const CStr& format) { m_numberFormat = format; }
  DatasetSourceExcel* GetExcelOwner() const;

  // The variable record: its name (empty when none) and reading it.
  const XlName& GetRecordName() const { return m_recordName; }
  void SetRecordName(const XlName& name) { m_recordName = name; }
  void ReadProperties();

  // A factor made of header labels: its codes as read from the header, one per visible
  // line, from which the cache is expanded or replicated over the body.
  std::vector<uint16_t>& HeaderCodes() { return m_headerCodes; }

 private:
  // What the constructor reads from Excel, read before the source joins its owner: a
  // failed call must not leave a half-built source listed there.
  struct Cells {
    XlRef whole;
    XlRef data;
    XlRef label;
    CStr numberFormat;
  };
  static Cells ReadCells(const XlRef& wholeRange, const XlRef& dataRange, const XlRef& labelRange);
  VariableSourceExcel(DatasetSourceExcel* owner, Cells&& cells, const CStr& name, int32_t type, int32_t kind,
                      int32_t position);

  XlRef m_dataRange;
  XlRef m_labelRange;
  XlRef m_wholeRange;
  XlName m_recordName;
  CStr m_numberFormat;
  std::vector<uint16_t> m_headerCodes;
};

class DatasetSourceExcel : public DatasetSource {
 public:
  DatasetSourceExcel();
  ~DatasetSourceExcel() override;

  // Reads the layout of the range into a new Dataset (see dataset_excel.cpp).
  // contingency: 1 the body holds counts, 0 it does not, -1 keep the types. layout: 1, 2,
  // or 6 to detect; a negative count of label columns or header rows is detected.
  void ReadLayout(const XlRef& range, int32_t contingency, int32_t layout, int32_t labelColumns, int32_t headerRows,
                  bool identifier, bool readVariables);
  // Finds the dataset afresh from the range as found, with everything detected and no
  // record read. The records in and next to the dataset stay until the new source's
  // SaveProperties replaces them, under the old dataset record's name (reports link to it).
  static CRefPtr<DatasetSourceExcel> Redetect(CRefPtr<DatasetSourceExcel>& source);
  // The source whose data or label range intersects the reference, else the one whose whole
  // range does; null when none.
  VariableSourceExcel* FindVariableAt(const XlOper& reference) const;
  // 1: the header-rows header; otherwise the label-column header.
  XlRangeHeader& GetHeader(int32_t which) { return which == 1 ? m_headerRows : m_labelColumns; }

  // Records (records.cpp).
  // The sheet's dataset record whose dataset holds the found range: the candidate range
  // and the counts, layout, name and identifier flag it gives. Records that hold no
  // reference of one or two areas are deleted on the way.
  static bool FindByRecord(const XlRef& found, XlRef& current, XlName& recordName, int32_t& layout,
                           int32_t& labelColumns, int32_t& headerRows, CStr& storedName, bool& identifier);
  // Writes the dataset and variable records (first replacing those a Redetect set aside).
  void SaveProperties();
  void ReadVariableNames();
  // "Dataset N" for this dataset among the sheet's dataset records.
  CStr NumberedName() const;
  const XlName& GetRecordName() const { return m_recordName; }
  void SetRecordName(const XlName& name) { m_recordName = name; }

  // Cells (dataset_excel.cpp).
  void ReadCells(DataCache* cache, const XlRef& dataRange);
  int32_t ReadCellBlock(DataCache* cache, const XlRef& block, const CStr& numberFormat);

  // AutoFormat (autoformat.cpp): the whole format, or only the per-variable steps.
  void Format(bool variablesOnly);

  const XlRef& GetRangeAsFound() const { return m_rangeAsFound; }
  void SetRangeAsFound(const XlRef& range) { m_rangeAsFound = XlRef(range, 0, 0, 0, 0); }
  const XlRef& GetCurrentRange() const { return m_currentRange; }
  const XlRef& GetDataBody() const { return m_dataBody; }
  const XlRef& GetHeaderArea() const { return m_headerArea; }
  int32_t GetHeaderRowCount() const { return m_headerRows.GetLineCount(); }
  int32_t GetLabelColumnCount() const { return m_labelColumns.GetLineCount(); }
  // The source at index when it is a worksheet source; null for a derived one.
  VariableSourceExcel* GetExcelSource(int32_t index) const;
  // The visible body rows and columns at their deepest outline level.
  const XlSpanList& GetRowSpans() const { return m_rowSpans; }
  const XlSpanList& GetColumnSpans() const { return m_columnSpans; }

 private:
  void ReadHeaderFactors(XlRangeHeader& header, const XlSpanList& otherSpans);
  void ReadListColumns(XlRangeHeader& header);
  void BuildBodySpans(bool rows, bool columns);
  // After Redetect (ReadVariableNames): each column takes the name of the set-aside record
  // over its cells (not what the record holds), so that it keeps its identity: the record
  // covering exactly its cells, else one over part of them and no other column's.
  void KeepColumnRecordNames();
  // The source that a variable record covering the reference belongs to.
  VariableSourceExcel* FindRecordOwner(const XlRef& reference) const;
  // Raises a layout message after selecting the cells.
  [[noreturn]] static void LayoutError(const XlRef& cells, uint32_t messageId);

  XlRef m_rangeAsFound;
  XlRef m_currentRange;
  XlRef m_dataBody;
  XlRef m_headerArea;
  XlName m_recordName;
  // After Redetect: the cells whose records are not read, and are replaced by the next
  // SaveProperties.
  XlRef m_setAsideRecords;
  XlRangeHeader m_labelColumns{0};
  XlRangeHeader m_headerRows{1};
  XlSpanList m_rowSpans{0};
  XlSpanList m_columnSpans{1};
  // The run of missing cells at the end of what the current column has read so far.
  int32_t m_trailingMissing = 0;
};

// Every live DatasetSourceExcel.
extern std::vector<DatasetSourceExcel*> theDatasetSources;

// Finds the dataset holding the range: through the sheet's dataset records when asked,
// else the current region around it. Null when the range holds no dataset (one cell).
CRefPtr<DatasetSourceExcel> FindDataset(CRefPtr<DatasetSourceExcel>& out, const XlRef& range, int32_t layout,
                                        int32_t labelColumns, int32_t headerRows, bool searchRecords,
                                        bool readVariables);

// The category of a cell's value: the missing category for an empty or error cell, else
// one found by label or value, or a new one added (sorted when add is set).
Category* CategoryFromCell(const XlOper& cell, Categories* categories, const CStr& numberFormat, bool add);

// String-table ids of this folder's messages.
enum : uint32_t {
  IDS_NO_DATA = 36,
  IDS_NO_DATASET = 64,
  IDS_NO_VARIABLE = 65,
  IDS_INVALID_COUNT = 96,
  IDS_TOO_MANY_CATEGORIES = 100,
  IDS_LAYOUT_NAME = 200,
  IDS_LAYOUT_CATEGORY = 201,
  IDS_PLEASE_WAIT = 303,
};
