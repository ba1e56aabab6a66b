// Timings of the descriptives of one variable read from an Excel 8 sheet: every group of
// statistics, nine percentiles and the median's interval of a fresh variable of 1,024 to
// 65,535 rows. The dataset is found once; each iteration marks the column changed, so that
// its cells are read again, and drops the variable's descriptive object, so that every
// statistic is computed anew. The complexity fit tells whether the cost grows as N or N lg N.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "simexcel/host.h"
#include "stats/descriptives.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"
#include "xll/xlstatus.h"

namespace {

void BM_DescriptivesOfASheetColumn(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  simexcel::Host host(8);
  theLastRow = kLastRowExcel8;
  simexcel::Workbook* book = host.model().NewWorkbook(simexcel::kWorksheet, 1, "Bench.xls");
  simexcel::Sheet* sheet = book->SheetAt(0);
  sheet->SetName("Data");
  sheet->SetValue(0, 0, simexcel::Value::Text("Weight"));
  sheet->SetValue(0, 1, simexcel::Value::Text("Row"));
  sheet->CellAt(0, 0).format.font.bold = true;
  sheet->CellAt(0, 1).format.font.bold = true;
  // A spread of values with ties and a few missing cells, in no order; the second column
  // numbers the rows, so that a missing cell never ends the dataset's region.
  uint32_t seed = 12345;
  for (int32_t r = 1; r < rows; ++r) {
    sheet->SetValue(r, 1, simexcel::Value::Number(r));
    seed = seed * 1103515245u + 12345u;
    if (seed % 97 == 0) continue;
    sheet->SetValue(r, 0, simexcel::Value::Number(static_cast<double>((seed >> 8) % 10007) / 10.0));
  }
  simexcel::Host::AddinCall call(host);
  XlRect corner;
  corner.Set(1, 0, 1, 1);
  const XlRef cell(corner, XlSheet(sheet->id()));

  CRefPtr<DatasetSourceExcel> source;
  FindDataset(source, cell, 6, -1, -1, false, true);
  Variable* variable = source->GetDataset()->GetVariable(0);
  for (auto _ : state) {
    source->GetExcelSource(0)->MarkChanged();
    variable->SetDescriptives(nullptr);
    Descriptives* d = ContinuousDescriptivesFor(variable, kRequestAll);
    double sum = 0;
    for (int percent = 10; percent <= 90; percent += 10) sum += d->Percentile(percent, 0, 0);
    const Interval median = d->PercentileInterval(50, 95, 0);
    benchmark::DoNotOptimize(sum + median.lower + d->kurtosis.p);
    if (d->GetPasses() != 2 || d->rows != rows - 1) {
      state.SkipWithError("the column was not read and computed anew");
      break;
    }
    XlStatusScope::current = nullptr;
  }
  state.SetComplexityN(rows);
}
BENCHMARK(BM_DescriptivesOfASheetColumn)
    ->RangeMultiplier(4)
    ->Range(1024, 65535)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
