// Reading a worksheet dataset through the data model against reading the same cells with
// plain Excel4v xlCoerce calls, in the simulated Excel 8 with its call log off: a list
// of 10 numeric variables under one header row, at 4,096, 16,384 and 65,535 rows.
//
//   BM_FindAndReadDataset   FindDataset around a cell, then every column read into its
//                           cache (counter cache_bytes: the bytes the ten caches hold)
//   BM_PlainCoerce          the same 10 columns fetched as xlCoerce calls of one column
//                           and at most 256 rows each, the block the data model fetches
//
// After the run the program prints, per row count, the ratio of the two times and the
// cache bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "data/datacache.h"
#include "data/dataset_excel.h"
#include "simexcel/host.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

namespace {

constexpr int32_t kVariables = 10;

// A simulated Excel 8 holding the list on its active sheet, with an add-in call open.
struct Workbook {
  explicit Workbook(int32_t rows) {
    host = std::make_unique<simexcel::Host>(8);
    theLastRow = kLastRowExcel8;
    simexcel::Workbook* book = host->model().NewWorkbook(simexcel::kWorksheet, 1, "Bench.xls");
    sheet = book->SheetAt(0);
    for (int32_t c = 0; c < kVariables; ++c) {
      sheet->SetValue(0, c, simexcel::Value::Text("V" + std::to_string(c + 1)));
      sheet->CellAt(0, c).format.font.bold = true;
      for (int32_t r = 1; r <= rows; ++r) sheet->SetValue(r, c, simexcel::Value::Number(r * 0.5 + c));
    }
    call = std::make_unique<simexcel::Host::AddinCall>(*host);
    host->SetLogging(false);
  }
  ~Workbook() {
    call.reset();
    host.reset();
    theLastRow = 0;
    XlStatusScope::current = nullptr;
  }
  XlRef Cell(int32_t row, int32_t col) const {
    XlRect area;
    area.Set(row, col, 1, 1);
    return XlRef(area, XlSheet(sheet->id()));
  }

  std::unique_ptr<simexcel::Host> host;
  std::unique_ptr<simexcel::Host::AddinCall> call;
  simexcel::Sheet* sheet = nullptr;
};

std::map<int64_t, double> g_cacheBytes;

void BM_FindAndReadDataset(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Workbook book(rows);
  double bytes = 0;
  for (auto _ : state) {
    CRefPtr<DatasetSourceExcel> source;
    FindDataset(source, book.Cell(1, 0), 6, -1, -1, true, true);
    if (!source || source->GetSourceCount() != kVariables) {
      state.SkipWithError("dataset not found");
      return;
    }
    bytes = 0;
    for (int32_t i = 0; i < source->GetSourceCount(); ++i) {
      VariableSource* column = source->GetSourceAt(i);
      DataCache* cache = column->GetCache(column->GetVariable());
      cache->Refresh();
      if (cache->GetTotal() != rows) {
        state.SkipWithError("column not read");
        return;
      }
      bytes += static_cast<double>(cache->GetBufferBytes());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["cache_bytes"] = bytes;
  g_cacheBytes[rows] = bytes;
}
BENCHMARK(BM_FindAndReadDataset)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_PlainCoerce(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Workbook book(rows);
  for (auto _ : state) {
    double sum = 0;
    for (int32_t c = 0; c < kVariables; ++c)
      for (int32_t first = 1; first <= rows; first += 256) {
        XlRect area;
        area.Set(first, c, std::min(256, rows - first + 1), 1);
        XlRef block(area, XlSheet(book.sheet->id()));
        XLOPER type;
        type.xltype = xltypeInt;
        type.val.w = xltypeMulti;
        XLOPER values;
        LPXLOPER args[] = {&block, &type};
        if (Excel4v(xlCoerce, &values, 2, args) != xlretSuccess) {
          state.SkipWithError("xlCoerce failed");
          return;
        }
        sum += values.val.array.lparray[0].val.num;
        Excel4(xlFree, nullptr, 1, &values);
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainCoerce)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed after the console report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const int64_t rows = std::stoll(name.substr(slash + 1));
      times[name.substr(0, slash)][rows] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::map<int64_t, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nrows      data model / plain xlCoerce    cache bytes   bytes per row\n");
  for (const auto& [rows, model] : reporter.times["BM_FindAndReadDataset"]) {
    const auto plain = reporter.times["BM_PlainCoerce"].find(rows);
    const double ratio = plain != reporter.times["BM_PlainCoerce"].end() && plain->second > 0 ? model / plain->second
                                                                                              : 0;
    const double bytes = g_cacheBytes[rows];
    std::printf("%-9lld %-30.2f %-13.0f %.1f\n", static_cast<long long>(rows), ratio, bytes,
                rows > 0 ? bytes / static_cast<double>(rows) : 0.0);
  }
  return 0;
}
