// Timings of the descriptives of one variable read from an Excel 8 sheet: every group of
// statistics, nine percentiles and the median's interval of a fresh variable of 1,024 to
// 65,535 rows. Each iteration finds the dataset again, so that the cells are read and the
// statistics computed anew; the complexity fit tells whether the cost grows as N or N lg N.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "data/dataset.h"
#include "data/dataset_excel.h"
#include "simexcel/host.h"
#include "tests/descriptives.h"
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
  sheet->CellAt(0, 0).format.font.bold = true;
  // A spread of values with ties and a few missing cells, in no order.
  uint32_t seed = 12345;
  for (int32_t r = 1; r < rows; ++r) {
    seed = seed * 1103515245u + 12345u;
    if (seed % 97 == 0) continue;
    sheet->SetValue(r, 0, simexcel::Value::Number(static_cast<double>((seed >> 8) % 10007) / 10.0));
  }
  simexcel::Host::AddinCall call(host);
  XlRect corner;
  corner.Set(1, 0, 1, 1);
  const XlRef cell(corner, XlSheet(sheet->id()));

  for (auto _ : state) {
    CRefPtr<DatasetSourceExcel> source;
    FindDataset(source, cell, 6, -1, -1, false, true);
    Variable* variable = source->GetDataset()->GetVariable(0);
    Descriptives* d = ContinuousDescriptivesFor(variable, kRequestAll);
    double sum = 0;
    for (int percent = 10; percent <= 90; percent += 10) sum += d->Percentile(percent, 0, 0);
    const Interval median = d->PercentileInterval(50, 95, 0);
    benchmark::DoNotOptimize(sum + median.lower + d->kurtosis.p);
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
