// Reports: the report model (Report, Report::LoadedTest), the block of general facts at
// the top of every report (Report::Header, theReportHeader), the item tree that ties a
// test's result fields to the marker names of a template sheet (ReportItem) and the
// report that lives on an Excel worksheet (ReportExcel).
//
// A report holds nothing between commands: its persistent form is the sheet, whose
// hidden names keep the test record ('T'), the dataset link ('E') and the parameter
// records ('V'); the template's markers ('R', 'S') say where each field goes and are
// deleted once the report is written.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "stats/id.h"
#include "stats/parameters.h"
#include "stats/results.h"
#include "stats/string_array.h"
#include "stats/stat_test.h"
#include "ui/ui_listdata.h"
#include "xll/xlname.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"

class CValue;
class Chart;
class ContingencyTable;
class ReportRoad;
class Dataset;
class Variable;
class Variables;

class Report : public CRefCounted {
 public:
  class LoadedTest;
  class Header;

  // No test, and a new empty Parameters.
  Report();
  ~Report() override;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  int32_t GetTestCount() const { return m_tests.GetSize(); }
  LoadedTest* GetLoadedTest(int32_t i) const;
  Parameters* GetParameters() const { return m_parameters; }
  void SetParameters(Parameters* parameters) { m_parameters = parameters; }

 protected:
  CRefPtrArray m_tests;  // of LoadedTest
  CRefPtr<Parameters> m_parameters;
};

// One test of a report: the id (its text the test's name) and the test object.
class Report::LoadedTest : public CRefCounted, public Id {
 public:
  // Creates the test registered under id; a null test when no record has that id.
  explicit LoadedTest(int32_t id);
  ~LoadedTest() override;

  Test* GetTest() const { return m_test; }
  void SetTest(Test* test) { m_test = test; }

 private:
  CRefPtr<Test> m_test;
};

class Report::Header : public Results {
 public:
  Header() = default;
  // The values of one output run (see the .cpp for the variables text's symbol run).
  Header(double date, const CStr& user, Test* test, Parameters* parameters);
  Header(const Header&) = default;
  Header& operator=(const Header& other);

  const Field* const* GetFields() const override;
  void Request(int32_t) override {}
  void Update(int32_t) override {}
  int32_t RecordSize() const override { return 40; }

  double date = 0;
  CStr test;
  CStr user;
  CStr variables;
  CStr dataset;
  CStr module;
};

extern Report::Header theReportHeader;
// The "Report Header" entry over theReportHeader's table; every item tree starts with it.
const Results::Field& ReportHeaderField();

// Message 135: the report's test parameters no longer hold (reading them back, updating).
constexpr uint32_t IDS_PARAMETERS_INVALID = 135;
// Message 137: the report template for a test is corrupt (writing, updating).
constexpr uint32_t IDS_TEMPLATE_CORRUPT = 137;

// Kind bits of a report item (low byte of its flag word).
enum : uint32_t {
  kItemSForm = 0x01,
  kItemRanged = 0x02,
  kItemChartContent = 0x04,
  kItemMerged = 0x08,
  kItemHasMerged = 0x10,
  kItemPlainOrChart = 0x20,
  kItemContext = 0x40,
  kItemReport = 0x8000,  // bit 15, on every report item
};

// One node of the item tree, kept by value in the report's item array: plain data only,
// since the array moves its records as bytes. The loaded test of a root item is held by
// the report's test array, so the item keeps it without a count.
struct ReportItem {
  static constexpr int32_t kMarkerSize = 96;

  ControlListData::Item item;
  const Results::Field* field;
  Report::LoadedTest* test;
  char marker[kMarkerSize];  // "__sm_RR_..." in the item's current form; "" on a root item

  // Kind, level, bit 15, and the form: an R-form marker that is no reference on the
  // sheet switches the item to the S form.
  void Init(const Results::Field* descriptor, const XlSheet& sheet, const CStr& markerName, int32_t depth,
            bool chartContext, bool merged);
  uint32_t Kind() const { return item.flags & 0xFF; }
  int32_t Level() const { return item.Level(); }
  // Switches the marker's kind letter between 'S' (on) and 'R' (off).
  void SetChecked(bool sForm);
  bool IsSForm() const { return (item.flags & kItemSForm) != 0; }
  bool IsChartContent() const { return (item.flags & kItemChartContent) != 0; }
  XlName Marker(const XlSheet& sheet) const { return XlName(sheet, CStr(marker)); }
  bool IsShown(const XlSheet& sheet) const;
  // The cells the item fills, from the marker's cell and the descriptor's extent; false
  // when the marker is no reference.
  bool GetRange(const XlSheet& sheet, XlRef& out) const;
  // The marker with kind letter 'Q', R form.
  XlName GetRangeName(const XlSheet& sheet) const;
  Results* GetResults(Results* parent) const;
  CStr GetLabel() const;
};

class ReportExcel : public Report, public ControlListData {
 public:
  // Unless defer, the test records are read and the item tree built at once.
  ReportExcel(const XlSheet& sheet, bool defer);
  ~ReportExcel() override;

  const XlSheet& GetSheet() const { return m_sheet; }
  int32_t GetItemCount() const { return m_items.GetSize(); }
  ReportItem& Item(int32_t i) { return static_cast<ReportItem*>(m_items.GetData())[i]; }
  const ReportItem& Item(int32_t i) const { return static_cast<const ReportItem*>(m_items.GetData())[i]; }

  bool GetItemText(int32_t item, int32_t column, CStr& out) override;

  // ---- the item tree ----
  // Reads the test records (writing nothing) and adds each test; unless withoutItems, the
  // header's subtree first and each test's items.
  void LoadTests(bool withoutItems);
  void AddTest(LoadedTest* test, bool withoutItems);
  void AddItems(const Results::Field* field, const CStr& parentPath, int32_t depth, bool insideChart,
                int32_t parentItem);

  // ---- records in hidden names ----
  // The test record of each loaded test, as the output run leaves it on a new sheet.
  void WriteTestRecords();
  void WriteDatasetLink();
  void WriteParameters();
  // Reads the link and binds its dataset. A link that Excel answered cut is made whole by
  // a search where the cut fell in the workbook's name or folder; the workbook so found is
  // then GetSearchedWorkbook, which an update tells the user.
  void ReadDatasetLink();
  const CStr& GetSearchedWorkbook() const { return m_searchedWorkbook; }
  // Reads every parameter record into the entries, strictly: a record whose type is not
  // the one its slot holds, or whose value the slot cannot have, raises message 135.
  // False when a stored variable name was not found in the dataset.
  bool ReadParameters();
  void ReadParameterRecord(const XlOper& record, Parameters::Entry& entry, Variables& taken, bool& allFound);
  Dataset* GetDataset();
  // The sheet of the dataset's range, reading the dataset link first when none is bound.
  void GetDatasetSheet(XlSheet& out);
  void ShowOpenedWorkbooks();
  void CloseOpenedWorkbooks() noexcept;
  const CStrArray& GetOpenedWorkbooks() const { return m_openedWorkbooks; }

  // ---- commands ----
  // Either a report road ends with a complete new sheet in place (true), or it changes
  // nothing that was there before and tells why (false): a failure or ESC deletes what it
  // made. The old report is read, never written.
  //
  // A new report of the test on the dataset (the dispatcher's default command); true
  // when one was filed.
  static bool RunNew(int32_t testId, Dataset* dataset);
  // A new report from the same test's template in place of this one, then in out; true
  // when it replaced this sheet (out is null otherwise). With passEsc an ESC interruption
  // is thrown on instead of reported.
  bool Update(CRefPtr<ReportExcel>& out, bool editParameters, bool passEsc);
  // The core of both: the template's copy, its parameters, its place, the output run and
  // the name it takes, in the steps the road gives (report_commands.cpp).
  static bool CreateFromTemplate(CRefPtr<ReportExcel>& out, int32_t testId, ReportRoad& road, bool passEsc);
  bool EditParameters();
  bool PrepareParameters(bool editParameters);
  void FileInUnfiledReports();

  // ---- output ----
  // Writes the test's values into the sheet, then its records; raises message 137 unless
  // the sheet holds one test and the test is of its class.
  void Output(Test* test);
  int32_t LayOutItems(Results* parent, int32_t first);
  void UpdateValues(Results* parent, int32_t first);
  // With a chart, the items are that chart's content: their values go into hidden names.
  // `unit` holds what the records around the items are to the data's unit (kStyleSpread,
  // kStyleUnitless of the entries they are nested under): an interval of a difference is
  // one, though its record is the interval of any figure. kStyleSumOfValues of the entry
  // reaches only the record's own fields (a mean's value), not the records nested in it.
  void WriteItems(Results* parent, int32_t first, Variables* context, Chart* chart = nullptr, uint32_t unit = 0);
  void WriteItem(XlRef& range, Results* results, const Results::Field& field, bool sForm, Variables* context,
                 uint32_t unit);
  // Writes n values of block from the cursor's first cell (down for one column, else
  // across), moves the cursor past them; true while the range has room left.
  bool WriteBlock(XlRef& cursor, XlOper& block, int32_t n, const Results::Field* field);
  static void WriteLabel(const XlRef& cell, const CStr& text);
  void WriteContingencyTable(const XlRef& range, ContingencyTable* table, bool secondValue);
  void DeleteMarkerNames();

  // ---- charts (report_charts.cpp) ----
  // Writes the chart item's subtree into hidden names that the template's embedded chart
  // (named by the chart field's id) shows, then scales the chart, or replaces it by a text
  // box when a series had more points than a chart may show. A failure in Excel spoils
  // only this chart; ESC passes through.
  void WriteChart(int32_t item, Chart* chart, Variables* context);
  // The rounded range of one axis (offset 0 x, 1 y) over the series items from
  // firstSeries on; false when no data item of the axis has values.
  bool FindDataRange(bool exact, int32_t firstSeries, int32_t offset, double& minimum, double& maximum);
  // Clamps the data that span the whole axis (style 0x1000 without 0x2000) to its bounds.
  void ClampChartData(int32_t firstSeries, int32_t offset, double minimum, double maximum);
  // Forgets which item first wrote each descriptor's chart data, over the subtree.
  void ResetFieldMarks(int32_t first);
  // Before the write: each chart's top-left cell into a 'P' name on its item's path, which
  // follows the rows the writer inserts and deletes. After it, when a chart above that
  // cell would cover cells its report wrote above its template place (Excel moves an
  // object with its cells; one that stays covers the rows inserted above it), every chart
  // above its cell is moved down to it, keeping its size. Failures leave a chart in place.
  void AnchorCharts();
  void PlaceCharts();

 private:
  // A chart-content item's values as hidden names: 'Z' the data, 'M' {minimum; maximum},
  // 'Q' the link the template's chart series refer to.
  void WriteChartData(const XlName& rangeName, Results* results, const Results::Field& field, int32_t item);
  void ReplaceChartByTextBox(Chart& chart);
  void ScaleChart(int32_t item, Chart& chart);
  // Fits the range of a leaf item to its value's extent (rows inserted or deleted for
  // S-form items); false when no cells are left to write.
  bool FitRange(XlRef& range, const XlName& rangeName, Results* parent, const ReportItem& item);

  XlSheet m_sheet;
  CDynArray m_items;  // of ReportItem
  CStrArray m_openedWorkbooks;
  // The workbook (with its folder) that the last reading of the link found by a search; empty
  // when the link named it whole.
  CStr m_searchedWorkbook;
  // The item that first wrote a descriptor's chart data in the chart being written.
  std::map<const Results::Field*, int32_t> m_fieldMarks;
  // The key of each variable whose chart data this run wrote: its number in the order
  // written, so that a report's names are the same from run to run.
  std::map<const Variable*, uint32_t> m_chartVariables;
  // Series of the chart being written whose data came out empty: deleted once its
  // subtree is written, the highest number first (Excel renumbers the ones after).
  std::vector<int32_t> m_emptySeries;
};

// Set while a chart is written when one of its data items had more than 4000 values.
extern bool theChartPointsExceeded;
// The most values one chart data item may hold.
constexpr int32_t kChartPointLimit = 4000;

// Links an item's chart data names to the data written under dataName: the item's 'Q'
// value name becomes "=" + the data's 'Z' value name and its 'M' value name "=" + the
// data's 'M' value name (each sheet-qualified).
void DefineChartDataNames(const XlName& itemName, const XlName& dataName);

// Rounds an axis range out to a step of 1, 2 or 5 times a power of ten, one step of margin
// on a side unless exact and the bound is a multiple already. False, leaving the bounds,
// for a range that is not finite (no data gave bounds): the axis keeps its scale.
bool NiceAxisRange(double& minimum, double& maximum, bool exact);

// The cell value of one element of a result's array value (a number, a text, or a
// category's label or value); false for a type a sheet or chart skips.
bool ResultElementValue(int32_t base, const void* element, XlOper& out);

// Inserts n decimals into every section of an Excel number format ("General" is 0.00 first).
CStr AddDecimals(const CStr& format, int32_t n);
// The number format of a figure whose field has the style, made from the data's format with
// n more decimals: a value of the data takes it as it is (a date or time without decimals),
// a spread (kStyleSpread) a plain number format in place of a date or time, a figure without
// the data's unit (kStyleUnitless) a plain number format in place of any but an ordinary one.
CStr FigureFormat(const CStr& dataFormat, uint32_t style, int32_t n);
// Whether a figure that is not zero would read as zero in the format ("0.000" for 2.5e-9,
// "0.0%" for 0.0004): its decimals, after a percent's and a thousands comma's scaling, are
// too few for its first significant digit. General, scientific, date and time formats
// show every figure.
bool FormatHidesFigure(const CStr& format, double x);
// Whether a figure is within the rounding of the values it was formed from: |x| at most two
// epsilon of their magnitude M (their largest |value|). A decimal such as 0.1 is a double
// within half a spacing of itself (a spacing is at most epsilon M), so a mean carries at most
// one epsilon M of rounding and a difference of two means (or of a mean and a typed mean)
// two: the mean of 0.1, 0.2, -0.3, 0.4, -0.4 (5.5e-18) is within, a mean of 1.67e-10 of
// values near 1e-9 is not, nor a difference of three spacings of 9e9 (5.7e-6, 2.9 epsilon
// M). Such a figure keeps its fixed format, so that it reads as zero. The writer judges only
// figures summed from the values (kStyleSumOfValues), never an interval's limit (it knows
// its records).
bool FigureWithinRounding(double x, double magnitude);
// The format in which a figure within the rounding of its values reads as zero: a negative
// one takes the format's first section for its sign too (0.000, never -0.000).
CStr RoundingFormat(const CStr& format, double x);


// ---- commands (report_commands.cpp) ---------------------------------------------------------

// The dialogs a command opens, filled by the layer that has them (a test may fill them).
// Without them a command cannot ask, and ends as if the user had cancelled.
struct ReportDialogs {
  // The parameters dialog on the report's Parameters; OK adopts its copy and answers true.
  bool (*editParameters)(ReportExcel& report) = nullptr;
  // The dataset properties dialog; on OK the dataset it saved (read from the range again,
  // after Reset under a source of its own), null on Cancel.
  CRefPtr<Dataset> (*setUpDataset)(Dataset* dataset) = nullptr;
};
extern ReportDialogs theReportDialogs;

// The folder of the templates, its separator included; empty (the default) stands for the
// add-in's own theTemplateFolder. Tests point it at the source tree.
extern CStr theReportTemplateFolder;
// The number of the next new report sheet: 1 whenever the add-in is loaded.
extern int32_t theReportSheetCounter;
// The paper size applied to every report sheet a command writes (0: none).
extern int32_t thePaperSize;

// A dataset already set up, unchanged; a new one after message 34 and the dataset dialog:
// the one the dialog saved, which takes the given one's place; null when the user cancels
// either.
CRefPtr<Dataset> ConfirmNewDataset(Dataset* dataset);
// Updates every report sheet of the workbook; ESC stops with the count of updates.
void UpdateAllReports(const char* workbookName);
