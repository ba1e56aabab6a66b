/*
 * Supplies the ExcelTest fixture's bodies and the log plumbing its tests share. Start builds a
 * simulated host of one version, a workbook of two named sheets and an add-in call, then clears
 * the call log so each test sees only its own calls. TearDown checks the host's block counts and
 * then destroys the call before the host. A folder callback, installed during static
 * initialization, sends the diagnostic log to a temporary folder of this process, which ReadLog
 * reads back and unmasks.
 */
#include "support_layer.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/logfile.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

namespace layer_test {

XlSheet ExcelTest::OpenTemplate(const char* idText) {
  // The template is found under the compile-time source directory, so tests read the checked-in
  // files; for example, idText "R1" gives ".../system/template/R1.XLT".
  const std::string path = std::string(QUORVEX_TEST_SOURCE_DIR) + "/system/template/" + idText + ".XLT";
  return XlWorkbook::Open(path.c_str(), true, nullptr).GetSheet(1);
}

XlOper ExcelTest::CellValue(const XlSheet& sheet, int32_t row, int32_t column) {
  XlRect cell;
  // A one-row, one-column rectangle, so GetValue answers the value of a single cell.
  cell.Set(row, column, 1, 1);
  XlOper value;
  XlRef(cell, sheet).GetValue(value);
  return value;
}

std::string ExcelTest::CellText(const XlSheet& sheet, int32_t row, int32_t column) {
  return CellValue(sheet, row, column).GetString().c_str();
}

namespace {

// The log goes to a folder of this process, made on first use and removed at exit. (A
// plain array: it must outlive the exit handler.)
char g_logFolder[512];

void RemoveLogFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_logFolder, ignored);
}

std::string LogFolder() {
  // The array stays empty until a folder has been made, so a failed attempt is retried on the next
  // call.
  if (!g_logFolder[0]) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvex_layer_XXXXXX";
    // The pattern and its terminator must fit the array. If they do not, or if mkdtemp fails, an
    // empty string tells callers there is no folder.
    if (pattern.size() >= sizeof(g_logFolder) || !mkdtemp(pattern.data())) return std::string();
    std::memcpy(g_logFolder, pattern.c_str(), pattern.size() + 1);
    // Registered only together with the one successful creation, so the handler is added once
    // however often the folder is asked for.
    std::atexit(RemoveLogFolder);
  }
  return g_logFolder;
}

uint32_t TestLogFolder(char* buffer, uint32_t size) {
  const std::string folder = LogFolder();
  if (folder.empty()) return 0;
  // A buffer that is too small gets nothing, and the answer is the size needed with the
  // terminator. On success the answer is the length without it: "/tmp/q" gives 6 into a buffer of
  // 7 or more, and 7 into a smaller one.
  if (folder.size() + 1 > size) return static_cast<uint32_t>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<uint32_t>(folder.size());
}

// Initializing this constant calls SetWindowsFolderFunction during static initialization, before
// any test runs.
const WindowsFolderFunction kInstalled = SetWindowsFolderFunction(TestLogFolder);

}  // namespace

std::string ReadLog() {
  std::ifstream in(LogFolder() + "/" + kLogFileName, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each byte is XORed with kLogMask; applying the same mask again restores the text.
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kLogMask);
  return bytes;
}

void ExcelTest::Start(int version) {
  // The call was built on the host, so it is dropped first, both on a restart and in TearDown.
  m_call.reset();
  m_host.reset();
  m_host = std::make_unique<simexcel::Host>(version);
  m_host->SetLogging(true);  // the tests read the call log
  theLastRow = version < 8 ? kLastRowExcel7 : kLastRowExcel8;
  simexcel::Workbook* book = model().NewWorkbook(simexcel::kWorksheet, 2, "Book1.xls");
  m_data = book->SheetAt(0);
  m_other = book->SheetAt(1);
  m_data->SetName("Data");
  m_other->SetName("Other");
  m_call = std::make_unique<simexcel::Host::AddinCall>(*m_host);
  // Clearing last discards the calls made by this setup itself.
  m_host->ClearLog();
}

void ExcelTest::TearDown() {
  // Every value Excel answered went back to it, once.
  EXPECT_EQ(m_host->OutstandingBlocks(), 0u);
  EXPECT_EQ(m_host->BadFrees(), 0u);
  XlStatusScope::current = nullptr;
  m_call.reset();
  // Host destroyed only after the call that refers to it.
  m_host.reset();
  theLastRow = 0;
}

std::vector<std::string> ExcelTest::CallNames() const {
  std::vector<std::string> names;
  for (const simexcel::CallRecord& r : m_host->Log()) names.push_back(r.name);
  return names;
}

std::vector<std::string> ExcelTest::CallsOf(const std::string& name) const {
  std::vector<std::string> calls;
  for (const simexcel::CallRecord& r : m_host->Log())
    if (r.name == name) calls.push_back(r.Text());
  return calls;
}

}  // namespace layer_test
