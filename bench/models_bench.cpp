// The one-way ANOVA of 10 groups and the linear regression on 3 X variables, on a list
// of an Excel 8 sheet at 4,096, 16,384 and 65,535 rows, against a baseline measured in
// the same run: finding the dataset and reading its columns through the data model,
// which every test pays first.
//
//   BM_ReadColumns       FindDataset, then every column read into its cache (baseline)
//   BM_ANOVA1between     the model built over the paired data and factor and computed,
//                        with its ANOVA table
//   BM_LinearRegression  the fit with its tables, derived variables and charts
//
// Each reports time and heap bytes per row: the peak of the live heap during one
// calculation above what was live before it, counted by this program's own malloc,
// realloc and free (which forward to the C library). After the run the program prints,
// per row count, each model's bytes per row and its ratio to the baseline's: flat across
// the sizes when memory is linear in rows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "data/anova.h"
#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "data/variable.h"
#include "simexcel/host.h"
#include "stats/anova.h"
#include "stats/regression.h"
#include "xll/xlref.h"
#include "xll/xlstatus.h"

// ---- heap accounting ----------------------------------------------------------------------

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void Grow(int64_t bytes) {
  const int64_t live = g_live.fetch_add(bytes) + bytes;
  int64_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

int64_t UsableSize(void* block) { return block != nullptr ? int64_t(malloc_usable_size(block)) : 0; }

// The peak from now on starts at what is live now.
int64_t StartPeak() {
  const int64_t live = g_live.load();
  g_peak.store(live);
  return live;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Grow(UsableSize(block));
  return block;
}
void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Grow(UsableSize(block));
  return block;
}
void* realloc(void* block, size_t size) {
  const int64_t before = UsableSize(block);
  void* moved = __libc_realloc(block, size);
  // A failed realloc keeps the block; realloc(p, 0) frees it.
  if (moved != nullptr || size == 0) Grow(UsableSize(moved) - before);
  return moved;
}
void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Grow(UsableSize(block));
  return block;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (block == nullptr) return 12;  // ENOMEM
  *out = block;
  return 0;
}
void free(void* block) {
  Grow(-UsableSize(block));
  __libc_free(block);
}
}

namespace {

constexpr int32_t kGroups = 10;
constexpr int32_t kXVariables = 3;

// A simulated Excel 8 holding, under one bold header row, a group column "G1".."G10",
// the ANOVA's value and the regression's X1..X3 and Y, with an add-in call open.
struct Workbook {
  explicit Workbook(int32_t rows) {
    host = std::make_unique<simexcel::Host>(8);
    theLastRow = kLastRowExcel8;
    simexcel::Workbook* book = host->model().NewWorkbook(simexcel::kWorksheet, 1, "Bench.xls");
    sheet = book->SheetAt(0);
    const char* names[] = {"Group", "Value", "X1", "X2", "X3", "Y"};
    for (int32_t c = 0; c < 6; ++c) {
      sheet->SetValue(0, c, simexcel::Value::Text(names[c]));
      sheet->CellAt(0, c).format.font.bold = true;
    }
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return double((seed >> 8) % 10000) / 100;
    };
    for (int32_t r = 1; r <= rows; ++r) {
      const int32_t group = r % kGroups;
      sheet->SetValue(r, 0, simexcel::Value::Text("G" + std::to_string(group + 1)));
      sheet->SetValue(r, 1, simexcel::Value::Number(group + next()));
      const double x1 = next(), x2 = next(), x3 = next();
      sheet->SetValue(r, 2, simexcel::Value::Number(x1));
      sheet->SetValue(r, 3, simexcel::Value::Number(x2));
      sheet->SetValue(r, 4, simexcel::Value::Number(x3));
      sheet->SetValue(r, 5, simexcel::Value::Number(1 + 2 * x1 - x2 + 0.5 * x3 + next()));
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
  // The dataset found and every column read; null when it is not the six columns.
  CRefPtr<DatasetSourceExcel> Find(int32_t rows) const {
    XlRect area;
    area.Set(1, 1, 1, 1);
    CRefPtr<DatasetSourceExcel> source;
    FindDataset(source, XlRef(area, XlSheet(sheet->id())), 6, -1, -1, true, true);
    if (!source || source->GetDataset()->GetVariableCount() != 6) return nullptr;
    // The group labels are texts: the ANOVA reads them as a nominal factor.
    source->GetDataset()->GetVariable(0)->GetSource()->SetType(TypeNominal);
    for (int32_t i = 0; i < 6; ++i) {
      Variable* variable = source->GetDataset()->GetVariable(i);
      variable->Refresh();
      if (variable->GetCount() != rows) return nullptr;
    }
    return source;
  }

  std::unique_ptr<simexcel::Host> host;
  std::unique_ptr<simexcel::Host::AddinCall> call;
  simexcel::Sheet* sheet = nullptr;
};

std::map<std::string, std::map<int64_t, double>> g_bytesPerRow;

void Report(benchmark::State& state, const char* what, int32_t rows, int64_t peak) {
  const double perRow = double(peak) / rows;
  state.counters["bytes_per_row"] = perRow;
  state.counters["rows"] = rows;
  g_bytesPerRow[what][rows] = perRow;
}

void BM_ReadColumns(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Workbook book(rows);
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = StartPeak();
    CRefPtr<DatasetSourceExcel> source = book.Find(rows);
    if (!source) {
      state.SkipWithError("dataset not found");
      return;
    }
    peak = g_peak.load() - before;
  }
  Report(state, "read columns", rows, peak);
}

void BM_ANOVA1between(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Workbook book(rows);
  CRefPtr<DatasetSourceExcel> source = book.Find(rows);
  if (!source) {
    state.SkipWithError("dataset not found");
    return;
  }
  Dataset* dataset = source->GetDataset();
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = StartPeak();
    {
      CRefPtr<Variables> paired = Variables(dataset->GetVariable(1), dataset->GetVariable(0)).Paired();
      CRefPtr<ANOVA> model = new ANOVA();
      model->AddFactor(ANOVA::Factor(Variables(paired->GetAt(1))));
      model->SetVariables(Variables(paired->GetAt(0)));
      model->Calculate();
      TableANOVA table;
      table.SetFromANOVA(*model);
      if (model->GetFactor(0)->GetGroupCount() != kGroups || !(table.F[0] >= 0)) {
        state.SkipWithError("not 10 groups");
        return;
      }
      peak = g_peak.load() - before;
    }
  }
  Report(state, "ANOVA1between", rows, peak);
}

void BM_LinearRegression(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Workbook book(rows);
  CRefPtr<DatasetSourceExcel> source = book.Find(rows);
  if (!source) {
    state.SkipWithError("dataset not found");
    return;
  }
  Dataset* dataset = source->GetDataset();
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = StartPeak();
    {
      CRefPtr<LinearRegression> test = new LinearRegression;
      test->x = new Variables();
      for (int32_t j = 0; j < kXVariables; ++j) test->x->AddUnique(dataset->GetVariable(2 + j));
      test->y = dataset->GetVariable(5);
      test->level = 95;
      test->Update(kRequestAll);
      if (test->n.n != rows || !(test->R2 > 0)) {
        state.SkipWithError("no fit");
        return;
      }
      peak = g_peak.load() - before;
    }
  }
  Report(state, "LinearRegression", rows, peak);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t rows : {4096, 16384, 65535}) b->Arg(rows);
  b->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_ReadColumns)->Apply(Sizes);
BENCHMARK(BM_ANOVA1between)->Apply(Sizes);
BENCHMARK(BM_LinearRegression)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::map<int64_t, double>& baseline = g_bytesPerRow["read columns"];
  std::printf("\nheap bytes per row (peak during one calculation), and the ratio to reading the columns\n");
  std::printf("%-18s %10s %10s %10s\n", "rows", "4096", "16384", "65535");
  for (const char* what : {"read columns", "ANOVA1between", "LinearRegression"}) {
    std::printf("%-18s", what);
    for (int64_t rows : {4096, 16384, 65535}) std::printf(" %10.1f", g_bytesPerRow[what][rows]);
    std::printf("\n");
    if (std::string(what) == "read columns") continue;
    std::printf("%-18s", "  / read columns");
    for (int64_t rows : {4096, 16384, 65535}) {
      const auto base = baseline.find(rows);
      std::printf(" %10.3f",
                  base != baseline.end() && base->second > 0 ? g_bytesPerRow[what][rows] / base->second : 0);
    }
    std::printf("\n");
  }
  return 0;
}
