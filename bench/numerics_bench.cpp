// Timings of the statistical numerics at the sizes the unit tests use: the cumulative
// distributions, the quantile searches, the exact tables and tails, the normality coefficients
// and a least-squares fit. Each benchmark varies its argument a little so that no call is
// answered from a cached table unless the real callers would hit that cache too.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numerics/distributions.h"
#include "numerics/exact.h"
#include "numerics/least_squares.h"
#include "numerics/normality.h"

namespace {

// ---- cumulative distributions ------------------------------------------------------------------

void BM_NormalP(benchmark::State& state) {
  // Each call gets a new x, stepping by 0.37 from -8 and restarting after the first value above 8
  // (8.28, the 45th), so both tails and the centre are timed in turn.
  double x = -8;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NormalP(x, 0, 1, TwoSided));
    x = x > 8 ? -8 : x + 0.37;
  }
}
BENCHMARK(BM_NormalP);

void BM_StudentTP(benchmark::State& state) {
  const double df = static_cast<double>(state.range(0));
  double t = -6;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StudentTP(t, df, TwoSided));
    // t steps by 0.29 from -6; the 43rd value, 6.18, is the last before the restart.
    t = t > 6 ? -6 : t + 0.29;
  }
}
// Degrees of freedom from a heavy-tailed case (1) to a nearly normal one (1000).
BENCHMARK(BM_StudentTP)->Arg(1)->Arg(10)->Arg(1000);

void BM_ChiSquareP(benchmark::State& state) {
  const double df = static_cast<double>(state.range(0));
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ChiSquareP(x, df, UpperTail));
    // The upper end of the sweep grows with df, so each df covers its bulk and upper tail: at df 1
    // the sweep restarts after 13.59, at df 200 only past 610.
    x = x > 3 * df + 10 ? 0.1 : x + 0.71;
  }
}
BENCHMARK(BM_ChiSquareP)->Arg(1)->Arg(10)->Arg(200);

void BM_FisherFP(benchmark::State& state) {
  double f = 0.05;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FisherFP(f, 3, 40, UpperTail));
    f = f > 20 ? 0.05 : f + 0.13;
  }
}
BENCHMARK(BM_FisherFP);

void BM_BinomialP(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BinomialP(n, x, 0.3, TwoSided));
    // x walks every count 0..n inclusive, so one cycle is n + 1 calls, 65,537 at the largest n.
    x = x >= n ? 0 : x + 1;
  }
}
BENCHMARK(BM_BinomialP)->Arg(20)->Arg(1000)->Arg(65536);

void BM_FisherExactP(benchmark::State& state) {
  const double total = static_cast<double>(state.range(0));
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FisherExactP(x, total, total / 2, total / 3, TwoSided));
    // x only runs from 0 to total / 3; for a total of 30 that is 0..10, 11 calls per cycle.
    x = x >= total / 3 ? 0 : x + 1;
  }
}
BENCHMARK(BM_FisherExactP)->Arg(30)->Arg(900)->Arg(65536);

// Cells near the mode of a balanced table of 65,535: the longest exact tail sums there are.
void BM_FisherExactPNearTheMode(benchmark::State& state) {
  const double total = static_cast<double>(state.range(0));
  // For 65,535 this is 16,383, and the margins passed below are both 32,767.
  const double mode = std::floor(total / 4);
  // x covers the 601 cells from mode - 300 to mode + 300 inclusive.
  double x = mode - 300;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FisherExactP(x, total, std::floor(total / 2), std::floor(total / 2), TwoSided));
    x = x >= mode + 300 ? mode - 300 : x + 1;
  }
}
BENCHMARK(BM_FisherExactPNearTheMode)->Arg(65535);

// ---- quantile searches -------------------------------------------------------------------------

void BM_NormalQuantile(benchmark::State& state) {
  // Starting at 1e-6 times the quantile search deep in the lower tail before the steps of 0.0137
  // move it toward the centre.
  double p = 1e-6;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NormalQuantile(p, 0, 1, LowerTail));
    p = p > 0.99 ? 1e-6 : p + 0.0137;
  }
}
BENCHMARK(BM_NormalQuantile);

void BM_StudentTQuantile(benchmark::State& state) {
  const double df = static_cast<double>(state.range(0));
  double p = 0.001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StudentTQuantile(p, df, LowerTail));
    p = p > 0.99 ? 0.001 : p + 0.0137;
  }
}
// Few degrees of freedom (2) next to many (30), since the tails differ most between them.
BENCHMARK(BM_StudentTQuantile)->Arg(2)->Arg(30);

void BM_FisherFQuantile(benchmark::State& state) {
  double p = 0.001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FisherFQuantile(p, 5, 7, LowerTail));
    p = p > 0.99 ? 0.001 : p + 0.0137;
  }
}
BENCHMARK(BM_FisherFQuantile);

void BM_BinomialProportionInterval(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  double x = 0;
  for (auto _ : state) {
    // x / n runs from 0 to 1 inclusive, so both edge proportions, 0 and 1, are timed along with
    // the interior ones.
    benchmark::DoNotOptimize(BinomialProportionInterval(0.05, n, x / n, TwoSided));
    x = x >= n ? 0 : x + 1;
  }
}
BENCHMARK(BM_BinomialProportionInterval)->Arg(25)->Arg(1000);

void BM_MedianInterval(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The arguments never change, so this times repeated calls at one n.
  for (auto _ : state) benchmark::DoNotOptimize(MedianInterval(0.05, n, TwoSided));
}
BENCHMARK(BM_MedianInterval)->Arg(20)->Arg(65536);

// ---- exact distributions -----------------------------------------------------------------------

void BM_SignedRankExactP(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  // m is the largest possible signed-rank sum, the sum of ranks 1..n: 55 for n = 10, 325 for n =
  // 25; w covers 0..m.
  const int32_t m = n * (n + 1) / 2;
  int32_t w = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SignedRankExactP(w, n));
    w = w >= m ? 0 : w + 1;
  }
}
BENCHMARK(BM_SignedRankExactP)->Arg(10)->Arg(25);

void BM_WilcoxonSignedRankInterval(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WilcoxonSignedRankInterval(0.05, 25, TwoSided, kExactMethod));
}
BENCHMARK(BM_WilcoxonSignedRankInterval);

// Alternates two size pairs so that every call rebuilds the table, as a new test would.
void BM_MannWhitneyExactTableRebuild(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  bool flip = false;
  for (auto _ : state) {
    // With Arg 15 the calls alternate between sizes (14, 15) and (15, 15).
    benchmark::DoNotOptimize(MannWhitneyExactTable(flip ? n : n - 1, n));
    flip = !flip;
  }
}
BENCHMARK(BM_MannWhitneyExactTableRebuild)->Arg(5)->Arg(15);

void BM_MannWhitneyExactPCached(benchmark::State& state) {
  double w = 120;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MannWhitneyP(w, 15, 15, nullptr, TwoSided, kExactMethod));
    // With both samples of 15, w walks 120..345 inclusive, 226 values, the full range of a rank
    // sum of 15 among 30; unlike the rebuild benchmarks the sizes stay fixed.
    w = w >= 345 ? 120 : w + 1;
  }
}
BENCHMARK(BM_MannWhitneyExactPCached);

void BM_KendallExactTableRebuild(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  bool flip = false;
  for (auto _ : state) {
    // With Arg 18 the calls alternate between 17 and 18.
    benchmark::DoNotOptimize(KendallExactTable(flip ? n : n - 1));
    flip = !flip;
  }
}
BENCHMARK(BM_KendallExactTableRebuild)->Arg(10)->Arg(18);

void BM_RunsTestExact(benchmark::State& state) {
  int32_t runs = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunsTestP(runs, 25, 24, TwoSided, kExactMethod));
    // Runs go from 2 to 49 inclusive, 49 being 25 + 24, the most runs two groups of that size can
    // form.
    runs = runs >= 49 ? 2 : runs + 1;
  }
}
BENCHMARK(BM_RunsTestExact);

// ---- normality and least squares ---------------------------------------------------------------

void BM_ShapiroWilkCoefficients(benchmark::State& state) {
  // Declared outside the loop, so every call refills the same array object.
  CDynArrayOf<double> a;
  const double n = static_cast<double>(state.range(0));
  for (auto _ : state) {
    ShapiroWilkCoefficients(a, n);
    benchmark::DoNotOptimize(a.GetData());
  }
}
BENCHMARK(BM_ShapiroWilkCoefficients)->Arg(25)->Arg(5000);

// A polynomial of degree 10 in 82 points, the shape of the hardest NIST dataset.
void BM_SolveLeastSquaresPolynomial(benchmark::State& state) {
  // Eleven columns: the constant term and powers 1 through 10.
  const int32_t rows = 82, columns = 11;
  for (auto _ : state) {
    // The matrices are built inside the loop, so their allocation and filling are part of each
    // timing.
    Matrix X(rows, columns), Y(rows, 1), R, betas, coefficients;
    for (int32_t i = 0; i < rows; ++i) {
      // x spans -9 up to about -3.07 (it never reaches -3), so the x^10 column reaches about 3.5e9
      // while the first stays 1.
      const double x = -9 + 6.0 * i / rows;
      double power = 1;
      for (int32_t j = 0; j < columns; ++j) {
        X(i, j) = power;
        // power holds x^j when stored, building each row's powers by repeated multiplication.
        power *= x;
      }
      Y(i, 0) = std::sin(x);
    }
    benchmark::DoNotOptimize(SolveLeastSquares(Y, X, R, betas, coefficients, 1e-6));
  }
}
BENCHMARK(BM_SolveLeastSquaresPolynomial);

}  // namespace
