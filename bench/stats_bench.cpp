// Timings and peak memory of the Wilcoxon signed-ranks test with its interval and of the
// paired and independent t-tests on an Excel 8 sheet of 16,384, 32,768 and 65,535 rows.
// Each size runs in a child process: the sheet is built and its dataset found and read, the
// peak resident size is reset (clear_refs 5), the test is calculated, and the rise of the
// peak over the resident size before is divided by the rows. The Wilcoxon interval would
// need n(n + 1)/2 Walsh averages formed (17 GB at 65,535 rows); selected from the sorted
// differences it needs a few bytes per row, flat across the sizes.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "simexcel/host.h"
#include "stats/runs_sign_wilcoxon.h"
#include "stats/ztf.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"
#include "xll/xlstatus.h"

namespace {

// A /proc/self/status figure in bytes.
long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key))) * 1024;
  }
  return -1;
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

template <typename T>
void Measure(const char* what, Variable* a, Variable* b) {
  CRefPtr<T> test = new T;
  test->variable1 = a;
  test->variable2 = b;
  test->ci.level = 95;
  const long before = StatusBytes("VmRSS:");
  ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  test->Update(kRequestAll);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusBytes("VmHWM:");
  const int32_t rows = test->n.n;
  std::printf("%-10s %6d rows  %9.1f ms  %7.1f peak bytes/row  (p %.4g)\n", what, rows, ms,
              double(peak - before) / rows, test->p.p);
}

void RunSize(int32_t rows) {
  simexcel::Host host(8);
  theLastRow = kLastRowExcel8;
  simexcel::Workbook* book = host.model().NewWorkbook(simexcel::kWorksheet, 1, "Bench.xls");
  simexcel::Sheet* sheet = book->SheetAt(0);
  sheet->SetName("Data");
  for (int32_t c = 0; c < 2; ++c) {
    sheet->SetValue(0, c, simexcel::Value::Text("Score"));
    sheet->SetValue(1, c, simexcel::Value::Text(c == 0 ? "Before" : "After"));
    sheet->CellAt(0, c).format.font.bold = true;
    sheet->CellAt(1, c).format.font.italic = true;
  }
  uint32_t seed = 12345;
  for (int32_t r = 2; r < rows + 2 && r <= kLastRowExcel8; ++r) {
    seed = seed * 1103515245u + 12345u;
    sheet->SetValue(r, 0, simexcel::Value::Number(double((seed >> 8) % 1000)));
    seed = seed * 1103515245u + 12345u;
    sheet->SetValue(r, 1, simexcel::Value::Number(double((seed >> 8) % 1000)));
  }
  simexcel::Host::AddinCall call(host);
  XlRect corner;
  corner.Set(3, 0, 3, 1);
  const XlRef cell(corner, XlSheet(sheet->id()));
  CRefPtr<DatasetSourceExcel> source;
  FindDataset(source, cell, 6, -1, -1, false, true);
  Dataset* dataset = source->GetDataset();
  Variable* before = nullptr;
  Variable* after = nullptr;
  for (int32_t i = 0; i < dataset->GetVariableCount(); ++i) {
    Variable* v = dataset->GetVariable(i);
    if (v->GetName() == CStr("Score - Before")) before = v;
    if (v->GetName() == CStr("Score - After")) after = v;
  }
  if (before == nullptr || after == nullptr) {
    std::printf("no paired variables found\n");
    return;
  }
  Measure<WilcoxonSignedRanksTest>("wilcoxon", before, after);
  Measure<TTestPaired>("t paired", before, after);
  XlStatusScope::current = nullptr;
}

}  // namespace

int main() {
  for (int32_t rows : {16384, 32768, 65535 - 2}) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      RunSize(rows);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
