// The host's file format: a workbook with every kind of content survives a save and a
// reopen byte for byte, templates open as unsaved copies, and malformed files are
// refused with a message that names the file and the line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "core_test_support.h"

namespace simexcel::core_testing {
namespace {

namespace fs = std::filesystem;

class FileTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    folder_ = fs::temp_directory_path() / ("qv_core_files_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    CoreTest::TearDown();
    fs::remove_all(folder_);
  }
  std::string PathOf(const std::string& name) { return (folder_ / name).string(); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  fs::path folder_;
};

TEST_F(FileTest, AWorkbookRoundTripsExactlyWithWindows1252Bytes) {
  Workbook* book = model().ActiveWorkbook();
  Sheet& data = sheet(0);
  data.SetName(
      "Donn\xE9"
      "es \xAB"
      "1\xBB");
  Fill(data, "A1",
       {{T("Di\xE8t"), T("Weight"), T("12"), T("\"quoted\"\ttab")},
        {T("Low"), N(12.5), B(true), E(xlerrNA)},
        {T("end"), N(-0.1), T(" padded "), N(1e-300)}});
  // Texts that look like something else in a grid row.
  const std::vector<Value> tricky = {T("#1"), T("=abc"), T(""), T("'x"), T("#N/A"), T("\\n"), T("-"), T("1e5x")};
  Fill(data, "A9", {tricky});
  data.SetValue(5, 6, T(std::string(255, '\xFF')));
  Cell& head = data.CellAt(0, 1);
  head.format.font = {"Times New Roman", 9, true, true, true, false, 11};
  head.format.horizontal = kAlignCentreAcross;
  head.format.wrap = true;
  head.format.vertical = 2;
  head.format.borders[kSideBottom] = {kBorderMedium, 1};
  head.format.borders[kSideLeft] = {kBorderHairline, 0};
  head.format.pattern = {1, 15, 2};
  head.format.numberFormat = "\"to \"0.00;\"to \"-0.00;\"to \"0";
  data.CellAt(0, 0).format.runs.push_back({2, 2, {"Arial", 10, false, true, false, false, 3}});
  data.CellAt(3, 1).formula = "=(B2+B3)*2";
  data.SetColumnWidth(2, 0);
  data.SetColumnWidth(3, 15.5);
  data.SetRowHeight(6, 0);
  data.SetRowLevel(2, 2);
  data.SetColumnLevel(4, 3);
  data.standardWidth = 10;
  EXPECT_TRUE(data.Merge(ParseA1("F1:G2")));
  data.names().push_back({"__sm_DR_1a", NameDef::kReference, Ref(data, "A1:B3,D1:D3"), "", false});
  data.names().push_back({"__sm_DV_1a", NameDef::kArray, Col({N(1), T("a;b"), B(false), E(xlerrDiv0)}), "", false});
  data.names().push_back({"formula", NameDef::kFormula, Value(), "=__sm_DR_1a", true});
  data.names().push_back({"gone", NameDef::kReference, E(xlerrRef), "", false});
  data.names().push_back({"other", NameDef::kReference, Ref(sheet(1), "A1"), "", false});
  data.names().push_back({"label", NameDef::kText, T("caf\xE9 \"x\""), "", false});
  data.selection = {{ParseA1("B2:C3")}, 2, 2, ""};
  data.objects.push_back({3, "Chart 3", "chart", ParseA1("H2:M20"), {}});
  data.pageSetup = {T("&F"), Value(), Value(), Value(), Value(), Value(),
                    Value(), Value(), Value(), Value(), Value(), N(9)};
  sheet(2).selection.object = "Chart 3";
  book->names().push_back({"Everything", NameDef::kNumber, N(42), "", false});
  Window* window = model().ActiveWindow();
  window->SetCustomTitle("Report 1");
  window->zoom = 75;
  window->topRow = 5;
  window->view.gridlines = false;

  const CellFormat headFormat = head.format;
  const std::string first = PathOf("Weights.xls"), second = PathOf("Again.xls");
  std::string error;
  ASSERT_TRUE(host().SaveWorkbook(book, first, false, &error)) << error;
  EXPECT_FALSE(book->dirty);
  Call(xlcClose, {B(false)});
  ASSERT_EQ(model().workbooks().size(), 0u);

  Workbook* reopened = host().OpenFile(first, &error);
  ASSERT_NE(reopened, nullptr) << error;
  EXPECT_EQ(reopened->name(), "Weights.xls");
  Sheet* again = reopened->SheetAt(0);
  EXPECT_EQ(again->name(),
            "Donn\xE9"
            "es \xAB"
            "1\xBB");
  EXPECT_EQ(again->ValueAt(2, 2), T(" padded "));
  for (size_t col = 0; col < tricky.size(); ++col) EXPECT_EQ(again->ValueAt(8, int32_t(col)), tricky[col]) << col;
  EXPECT_EQ(again->ValueAt(0, 2), T("12"));
  EXPECT_EQ(again->ValueAt(5, 6), T(std::string(255, '\xFF')));
  EXPECT_EQ(again->ValueAt(3, 1), N((12.5 - 0.1) * 2));
  EXPECT_TRUE(again->FindCell(0, 1)->format == headFormat);
  EXPECT_EQ(Call(xlfGetName, {T("'[Weights.xls]Donn\xE9"
                                "es \xAB"
                                "1\xBB'!__sm_DR_1a")}),
            T("='Donn\xE9"
              "es \xAB"
              "1\xBB'!$A$1:$B$3,'Donn\xE9"
              "es \xAB"
              "1\xBB'!$D$1:$D$3"));
  EXPECT_EQ(Call(xlfGetWindow, {N(1)}), T("Report 1"));
  ASSERT_TRUE(host().SaveWorkbook(reopened, second, false, &error)) << error;
  std::string a = ReadAll(first), b = ReadAll(second);
  // Only the workbook line differs: the book has the second file's name now.
  ASSERT_EQ(a.substr(0, a.find('\n')), "workbook \"Weights.xls\"");
  EXPECT_EQ(b.substr(b.find('\n')), a.substr(a.find('\n')));
  EXPECT_EQ(a.find("\xC3"), std::string::npos);  // nothing was re-encoded
}

TEST_F(FileTest, ATemplateOpensAsAnUnsavedCopy) {
  sheet().SetValue(0, 0, T("Report"));
  const std::string path = PathOf("Descriptives.xlt");
  ASSERT_TRUE(host().SaveWorkbook(model().ActiveWorkbook(), path, true));
  EXPECT_EQ(ReadAll(path).substr(0, 9), "template ");
  Call(xlcClose, {B(false)});
  EXPECT_EQ(Call(xlcOpen, {T(path)}), B(true));
  Workbook* copy = model().ActiveWorkbook();
  EXPECT_EQ(copy->name(), "Descriptives1");
  EXPECT_EQ(copy->path(), "");
  EXPECT_EQ(copy->SheetAt(0)->ValueAt(0, 0), T("Report"));
  EXPECT_EQ(Call(xlfGetDocument, {N(2)}), E(xlerrNA));  // no folder: never saved
  EXPECT_EQ(Call(xlcOpen, {T(path)}), B(true));
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Descriptives2");
  // Saving a workbook that has no file yet is refused by CLOSE(TRUE).
  EXPECT_EQ(ReturnCode(xlcClose, {B(true)}), xlretFailed);
}

TEST_F(FileTest, AWorkbookOpenTwiceIsBroughtToTheFront) {
  const std::string path = PathOf("Data.xls");
  ASSERT_TRUE(host().SaveWorkbook(model().ActiveWorkbook(), path));
  Call(xlcNew, {N(1)});
  EXPECT_EQ(Call(xlcOpen, {T(path)}), B(true));
  EXPECT_EQ(model().ActiveWorkbook()->name(), "Data.xls");
  EXPECT_EQ(model().workbooks().size(), 2u);
}

// A link into another workbook carries that workbook's folder while it is closed and in
// a saved file, so that it is found again after a restart; while it is open, the link
// names it alone. A report's dataset link is a name of this kind, a cell formula another.
TEST_F(FileTest, LinksIntoAnotherWorkbookKeepItsFolderWhileItIsClosed) {
  host().SetPathForm([](const std::string& path) { return "C:\\Work\\" + path.substr(path.rfind('/') + 1); });
  Workbook* data = model().ActiveWorkbook();
  data->SheetAt(0)->SetName("My Data");
  data->SheetAt(0)->SetValue(0, 0, N(7));
  ASSERT_TRUE(host().SaveWorkbook(data, PathOf("data.xls")));
  Call(xlcNew, {N(1)});
  Workbook* report = model().ActiveWorkbook();
  Call(xlcDefineName, {T("link"), T("='[data.xls]My Data'!$A$1"), M(), M(), B(false), M(), B(true)});
  report->SheetAt(0)->CellAt(0, 0).formula = "='[data.xls]My Data'!A1*2";
  const std::string linkName = "'" + report->SheetAt(0)->name() + "'!link";
  const std::string open = "='[data.xls]My Data'!$A$1";
  const std::string closed = "='C:\\Work\\[data.xls]My Data'!$A$1";
  EXPECT_EQ(Call(xlfGetName, {T(linkName)}), T(open));
  EXPECT_EQ(report->SheetAt(0)->ValueAt(0, 0), N(14));

  // Saved while the data is open: the file has the folder (a backslash doubled in a
  // quoted word), the open book shows none.
  ASSERT_TRUE(host().SaveWorkbook(report, PathOf("report.xls")));
  const std::string file = ReadAll(PathOf("report.xls"));
  EXPECT_NE(file.find("name link formula \"='C:\\\\Work\\\\[data.xls]My Data'!$A$1\""), std::string::npos) << file;
  EXPECT_NE(file.find("cell A1 formula=\"='C:\\\\Work\\\\[data.xls]My Data'!A1*2\""), std::string::npos) << file;
  EXPECT_EQ(Call(xlfGetName, {T(linkName)}), T(open));

  // The data closed: the link shows the folder.
  model().CloseWorkbook(data);
  EXPECT_EQ(Call(xlfGetName, {T(linkName)}), T(closed));
  EXPECT_EQ(report->SheetAt(0)->FindCell(0, 0)->formula, "='C:\\Work\\[data.xls]My Data'!A1*2");

  // A restart: the report opens alone with the folder in its link, then the data opens.
  Start();
  ASSERT_NE(host().OpenFile(PathOf("report.xls")), nullptr);
  EXPECT_EQ(Call(xlfGetName, {T("link")}), T(closed));
  ASSERT_NE(host().OpenFile(PathOf("data.xls")), nullptr);
  Call(xlcActivate, {T("report.xls")});
  EXPECT_EQ(Call(xlfGetName, {T("link")}), T(open));
  EXPECT_EQ(model().FindWorkbook("report.xls")->SheetAt(0)->ValueAt(0, 0), N(14));

  // A workbook never saved has no folder to keep: its links stay as they are.
  Workbook* unsaved = model().NewWorkbook(kWorksheet, 1, "Book9");
  model().FindWorkbook("report.xls")->SheetAt(0)->CellAt(1, 0).formula = "=[Book9]Sheet1!A1";
  model().CloseWorkbook(unsaved);
  EXPECT_EQ(model().FindWorkbook("report.xls")->SheetAt(0)->FindCell(1, 0)->formula, "=[Book9]Sheet1!A1");
}

// A sheet moved into the workbook its link names links there locally, so the saved file
// names no file for it: a copy of the file under another name and folder reads its own
// sheet, whether or not the original is open.
TEST_F(FileTest, ACopiedWorkbookReadsItsOwnSheetThroughItsLink) {
  Workbook* data = model().ActiveWorkbook();
  data->SheetAt(0)->SetName("Data");
  data->SheetAt(0)->SetValue(0, 0, N(7));
  Call(xlcDefineName, {T("__sm_DR_1a"), Ref(*data->SheetAt(0), "A1"), M(), M(), B(false), M(), B(true)});
  ASSERT_TRUE(host().SaveWorkbook(data, PathOf("data.xls")));
  Call(xlcNew, {N(1)});
  Call(xlcDefineName, {T("__sm_EV_0"), T("='[data.xls]Data'!__sm_DR_1a"), M(), M(), B(false), M(), B(true)});
  Call(xlcWorkbookMove, {T("Sheet1"), T("data.xls"), N(2)});
  ASSERT_TRUE(host().SaveWorkbook(data, PathOf("data.xls")));
  EXPECT_NE(ReadAll(PathOf("data.xls")).find("name __sm_EV_0 formula \"=Data!__sm_DR_1a\""), std::string::npos)
      << ReadAll(PathOf("data.xls"));

  fs::create_directories(folder_ / "copies");
  fs::copy_file(PathOf("data.xls"), folder_ / "copies" / "other.xls");
  for (bool originalOpen : {true, false}) {
    SCOPED_TRACE(originalOpen ? "original open" : "original closed");
    Start();
    if (originalOpen) {
      ASSERT_NE(host().OpenFile(PathOf("data.xls")), nullptr);
    }
    Workbook* copy = host().OpenFile((folder_ / "copies" / "other.xls").string());
    ASSERT_NE(copy, nullptr);
    copy->SheetAt(0)->SetValue(0, 0, N(9));
    EXPECT_EQ(Call(xlfGetName, {T("'[other.xls]Sheet1'!__sm_EV_0")}), T("=Data!__sm_DR_1a"));
    EXPECT_EQ(Call(xlfEvaluate, {T("'[other.xls]Sheet1'!__sm_EV_0")}), Ref(*copy->SheetAt(0), "A1"));
  }
}

TEST_F(FileTest, MalformedFilesAreRefusedNamingFileAndLine) {
  const struct {
    const char* text;
    int line;
    const char* says;
  } cases[] = {
      {"sheet \"A\"\n", 1, "no \"workbook\" line"},
      {"", 1, "holds no workbook, template or toolbar"},
      {"# a note only\n\n", 1, "holds no workbook, template or toolbar"},
      {"workbook \"x.xls\"\nsheet \"A\"\ngrid A1\n1\t2\n", 3, "no \"end\""},
      {"workbook \"x.xls\"\nsheet \"A\"\ngrid A1\n\"open\t2\nend\n", 4, "not a value"},
      {"workbook \"x.xls\"\nsheet \"A\"\ncell A1 colour=99\n", 3, "colour"},
      {"workbook \"x.xls\"\nsheet \"A\"\ncell ZZZ1 bold\n", 3, "not a cell"},
      {"workbook \"x.xls\"\nsheet \"A\"\n\n# note\ncell A1 format=\"0.0\n", 5, "not closed"},
      {"workbook \"x.xls\"\nsheet \"A\"\nname 1bad number 1\n", 3, "not a valid name"},
      {"workbook \"x.xls\"\nsheet \"A\"\nname n ref =B!A1\n", 3, "no sheet \"B\""},
      {"workbook \"x.xls\"\nsheet \"A\"\nname n array {1;2\n", 3, "array constant"},
      {"workbook \"x.xls\"\nsheet \"A\"\nsheet \"a\"\n", 3, "two sheets"},
      {"workbook \"x.xls\"\nsheet \"A\"\nfrobnicate\n", 3, "unknown keyword"},
      {"workbook \"x.xls\"\nsheet \"A\"\nwindow sheet=\"B\"\n", 3, "the sheet \"B\""},
      {"workbook \"x.xls\"\nsheet \"A\"\ncell A1 bold\n  indented\n", 4, "takes no indented lines"},
      {"workbook \"x.xls\"\nsheet \"A\"\nrow 3 height=500\n", 3, "between 0 and 409"},
      {"workbook \"x.xls\"\nsheet \"A\"\nmerge A1:B2\nmerge B2:C3\n", 4, "overlap"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = PathOf("bad" + std::to_string(++n) + ".xls");
    WriteAll(path, c.text);
    std::string error;
    EXPECT_EQ(host().OpenFile(path, &error), nullptr) << c.text;
    const std::string where = path + ":" + std::to_string(c.line) + ":";
    EXPECT_EQ(error.substr(0, where.size()), where) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(model().workbooks().size(), 1u) << c.text;  // nothing opened
  }
  // Through OPEN the message reaches the user and the call fails.
  host().SetAlertSink(nullptr);
  EXPECT_EQ(ReturnCode(xlcOpen, {T(PathOf("bad1.xls"))}), xlretFailed);
  ASSERT_FALSE(host().Alerts().empty());
  EXPECT_NE(host().Alerts().back().find("bad1.xls:1:"), std::string::npos);
  EXPECT_EQ(ReturnCode(xlcOpen, {T(PathOf("missing.xls"))}), xlretFailed);
  EXPECT_NE(host().Alerts().back().find("missing.xls"), std::string::npos);
  // Merged cells need Excel 8.
  Start(7);
  WriteAll(PathOf("merge.xls"), "workbook \"m.xls\"\nsheet \"A\"\nmerge A1:B2\n");
  std::string error;
  EXPECT_EQ(host().OpenFile(PathOf("merge.xls"), &error), nullptr);
  EXPECT_NE(error.find(":3:"), std::string::npos);
}

// A file of another program (an Excel .xls, any binary file, a text such as a CSV file)
// is refused in one line that names it and says what it is not, repeating none of its
// bytes; nothing opens.
TEST_F(FileTest, AnotherProgramsFileIsRefusedInOneLineOfItsOwn) {
  const std::string xls = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0') +
                          std::string("W\0o\0r\0k\0b\0o\0o\0k\0\xFF\xFE\n\x01\x02", 21);
  const struct {
    const char* what;
    std::string text;
    const char* because;
  } cases[] = {
      {"an Excel workbook", xls, "it holds binary data"},
      {"an image", "\x89PNG\r\n\x1A\nworkbook \"x.xls\"\n", "it holds binary data"},
      {"a workbook with a control byte", "workbook \"x.xls\"\nsheet \"A\"\x07\n", "it holds binary data"},
      {"a CSV file", "Name,Weight\nA,61.2\n", "line 1 starts with \"Name,Weight\", no keyword of the format"},
      {"a note", "# notes\n\nDear user, this is", "line 3 starts with \"Dear\", no keyword of the format"},
      {"an indented text", "\n   workbook \"x.xls\"\n", "line 2 starts with no keyword of the format"},
      {"a long first word", std::string(300, 'x') + "\n",
       "line 1 starts with \"xxxxxxxxxxxxxxxxxxxxxxxx\", no keyword of the format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf("other.xls");
    WriteAll(path, c.text);
    std::string error;
    EXPECT_EQ(host().OpenFile(path, &error), nullptr);
    EXPECT_EQ(error, path + ": not a workbook in simexcel's text format (" + c.because + ")");
    EXPECT_EQ(model().workbooks().size(), 1u);  // nothing opened
  }
}

// An editor that saves UTF-8 may write a byte-order mark first: the file opens, its
// UTF-8 texts become the Windows-1252 bytes the host keeps, and a character that
// Windows-1252 lacks or a byte that is no UTF-8 is refused naming its line. Without the
// mark the bytes are Windows-1252 as they stand.
TEST_F(FileTest, AByteOrderMarkStartsAUtf8Text) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string book = "workbook \"bom.xls\"\nsheet \"Ma\xC3\x9F\"\ngrid A1\n";
  WriteAll(PathOf("bom.xls"), mark + book + "\xE2\x80\xA2 Weight\t\xE2\x82\xAC 5\nend\n");
  std::string error;
  Workbook* opened = host().OpenFile(PathOf("bom.xls"), &error);
  ASSERT_NE(opened, nullptr) << error;
  const Sheet* sheet = opened->SheetAt(0);
  EXPECT_EQ(sheet->name(), "Ma\xDF");
  EXPECT_EQ(sheet->ValueAt(0, 0), T("\x95 Weight"));
  EXPECT_EQ(sheet->ValueAt(0, 1), T("\x80 5"));
  model().CloseWorkbook(opened);

  WriteAll(PathOf("plain.xls"), "workbook \"plain.xls\"\nsheet \"Gr\xC3\xB6\"\n");
  opened = host().OpenFile(PathOf("plain.xls"), &error);
  ASSERT_NE(opened, nullptr) << error;
  EXPECT_EQ(opened->SheetAt(0)->name(), "Gr\xC3\xB6");
  model().CloseWorkbook(opened);

  const struct {
    std::string text;
    const char* because;
  } refused[] = {
      {mark + book + "1 \xE2\x89\xA0 2\nend\n", "line 4 holds the character U+2260, which Windows-1252 lacks"},
      {mark + "workbook \"x.xls\"\nsheet \"Gr\xF6\"\n",
       "line 2 is not UTF-8, as the byte-order mark says the file is"},
      {mark + "workbook \"x.xls\"\nsheet \"\xC0\xAF\"\n",
       "line 2 is not UTF-8, as the byte-order mark says the file is"},
  };
  for (const auto& c : refused) {
    WriteAll(PathOf("bad.xls"), c.text);
    EXPECT_EQ(host().OpenFile(PathOf("bad.xls"), &error), nullptr);
    EXPECT_EQ(error, PathOf("bad.xls") + ": not a workbook in simexcel's text format (" + c.because + ")");
  }
}

// A well-formed file with every kind of line, changed at random (lines dropped, doubled
// or swapped, bytes replaced, the file cut short): every version either opens, and then
// saves and reads back byte for byte, or is refused with a message naming file and line
// and opens nothing. Nothing crashes.
TEST_F(FileTest, DamagedFilesOpenCleanlyOrAreRefused) {
  const std::string seed =
      "workbook \"Seed.xls\"\n"
      "name Everything number 42\n"
      "sheet \"Data\"\n"
      "standard-width 10\n"
      "column B:D width=12 level=2\n"
      "row 3 height=0 level=2\n"
      "grid A1\n"
      "Diet\tWeight\t\"12\"\n"
      "Low\t12.5\tTRUE\n"
      "\"TRUE\"\t#N/A\t\n"
      "end\n"
      "cell B1 bold align=centre border-bottom=medium border-bottom-colour=1 pattern=1 fg=15\n"
      "cell B4 formula=\"=B2*2\" format=\"0.00;[Red]-0.00\"\n"
      "run A1 2 3 italic colour=3\n"
      "merge F1:G2\n"
      "name __sm_DR_1a ref =Data!$A$1:$B$3,Data!$D$1:$D$3\n"
      "name __sm_DV_1a array {1;\"a\";FALSE}\n"
      "name link hidden formula \"=__sm_DR_1a\"\n"
      "name gone ref =#REF!\n"
      "name caf\xE9 text \"x\\ty\"\n"
      "selection B2:C3 active=C3\n"
      "object \"Chart 3\" id=3 kind=\"chart\" at=H2:M20\n"
      "chart 2500 at=D2:J18 plot=40,10,300,200 secondary\n"
      "  series 1 x=__sm_DV_1a y=\"{1;2;3}\"\n"
      "  point 1 2 patterns=2\n"
      "  axis 1 title=\"Weight\" min=0 max=20 major=5 ticks=2,1,3\n"
      "  axis 3 cross=0\n"
      "page-setup 1=\"&F\" 12=9\n"
      "sheet \"Sheet2\"\n"
      "selection object \"Chart 3\"\n"
      "window sheet=\"Data\" title=\"Report 1\" zoom=75 top=5 left=1 gridlines=0\n";
  const std::string pieces = "\"=:!\t\\ ,;{}$#-.019AZaz\xE9\n";
  {
    WriteAll(PathOf("seed.xls"), seed);
    std::string error;
    Workbook* book = host().OpenFile(PathOf("seed.xls"), &error);
    ASSERT_NE(book, nullptr) << error;
    model().CloseWorkbook(book);
  }
  // A deeper run by hand: QV_FUZZ_SEED and QV_FUZZ_ROUNDS in the environment.
  const char* seedText = std::getenv("QV_FUZZ_SEED");
  const char* roundsText = std::getenv("QV_FUZZ_ROUNDS");
  const unsigned seedOfRandom = seedText ? unsigned(std::atoi(seedText)) : 17;
  const int rounds = roundsText ? std::atoi(roundsText) : 1500;
  std::mt19937 random(seedOfRandom);
  auto pick = [&](size_t n) { return size_t(random() % n); };
  int opened = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::string> lines;
    std::istringstream in(seed);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (int change = 1 + int(pick(3)); change > 0; --change) {
      size_t at = 1 + pick(lines.size() - 1);  // the workbook line stays
      switch (pick(4)) {
        case 0:
          lines.erase(lines.begin() + long(at));
          break;
        case 1:
          lines.insert(lines.begin() + long(at), lines[at]);
          break;
        case 2:
          std::swap(lines[at], lines[1 + pick(lines.size() - 1)]);
          break;
        default:
          if (!lines[at].empty()) lines[at][pick(lines[at].size())] = pieces[pick(pieces.size())];
          break;
      }
    }
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    if (pick(8) == 0) text.resize(pick(text.size()));
    const std::string path = PathOf("damaged.xls");
    WriteAll(path, text);
    std::string error;
    Workbook* book = host().OpenFile(path, &error);
    if (!book) {
      ++refused;
      ASSERT_EQ(error.rfind(path + ":", 0), 0u) << error << "\n" << text;
      ASSERT_EQ(model().workbooks().size(), 1u) << text;
      continue;
    }
    ++opened;
    const std::string once = PathOf("once.xls"), twice = PathOf("twice.xls");
    ASSERT_TRUE(host().SaveWorkbook(book, once, false, &error)) << error << "\n" << text;
    model().CloseWorkbook(book);
    Workbook* again = host().OpenFile(once, &error);
    ASSERT_NE(again, nullptr) << error << "\n" << text;
    ASSERT_TRUE(host().SaveWorkbook(again, twice, false, &error)) << error;
    const std::string a = ReadAll(once), b = ReadAll(twice);
    ASSERT_EQ(b.substr(b.find('\n')), a.substr(a.find('\n'))) << text;
    model().CloseWorkbook(again);
  }
  // Both outcomes were reached often enough to mean something.
  EXPECT_GT(opened, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace simexcel::core_testing
