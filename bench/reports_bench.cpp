// Every one of the 29 tests end to end as the user runs it: the simexcel program starts
// with the add-in, opens a workbook, selects a cell of its data, answers the dialogs,
// chooses the test from the Quorvex menu and files the report (the scripts of the
// scenario tests, test/scenario/report_commands.h). Each test's workbook is copied at
// start to 4,096, 16,384 and 65,535 data rows or a few fewer (each row repeated as often,
// numbers varied by a random factor, categories drawn from their column; the same seed
// each run). A baseline in the same run only opens the workbook and selects the cell.
//
// Each run is a program of its own, so its CPU (user and system) and peak resident size
// are the program's; the CPU of a test is its run's minus the baseline's on the same
// workbook. A run is stopped at a CPU time limit and shown as cut. After the benchmarks
// the program prints per size a table: the CPU of each test, its ratio to the baseline,
// its peak resident bytes per row (and how far they lie above the baseline's), and at the
// largest size the growth exponents of that CPU and of the peak from the size before.
//
//   build/dev/bin/reports_bench [--limit=SECONDS] [--rows=N,N,...] [--bin=DIR]
//                               [--benchmark_filter=...]
//
// --bin runs the simexcel and quorvex.xll of another build folder (to compare builds).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "report_commands.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  double limit = 60;  // CPU seconds a run may take
  std::vector<int32_t> rows = {4096, 16384, 65535};
  std::string bin = SIMEXCEL_BIN_DIR;
};
Options g_options;

// ---- workbooks ------------------------------------------------------------------------

// Header rows of each workbook's data grid (the rows above its first data row).
const std::map<std::string, int32_t> kHeaderRows = {
    {"categories.xls", 1}, {"cochran.xls", 2},  {"friedman.xls", 2}, {"indep.xls", 2},    {"onesample.xls", 1},
    {"paired.xls", 2},     {"2indep.xls", 2},   {"ANOVA1w.xls", 2},  {"ANOVA1wr.xls", 2}, {"ANOVA2w.xls", 2},
    {"2paired.xls", 2},    {"nonpcorr.xls", 1}, {"contdesc.xls", 1}, {"catdesc.xls", 1},  {"compdesc.xls", 2},
    {"lreg.xls", 1},       {"polyreg.xls", 1},
};
constexpr int32_t kSheetRows = 65536;  // an Excel 8 sheet
constexpr unsigned kSeed = 20250;

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

bool IsNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// A copy of the workbook file with `rows` data rows (fewer where the sheet ends); the
// rows it got, or 0 when the file cannot be read as expected.
int32_t WriteCopy(const fs::path& source, const fs::path& target, int32_t rows, unsigned seed) {
  const auto header = kHeaderRows.find(source.filename().string());
  std::ifstream in(source, std::ios::binary);
  if (header == kHeaderRows.end() || !in) return 0;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The data grid is the longest one.
  size_t gridStart = 0, gridEnd = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("grid ", 0) != 0) continue;
    size_t end = i + 1;
    while (end < lines.size() && lines[end] != "end") ++end;
    if (end - i > gridEnd - gridStart) gridStart = i, gridEnd = end;
  }
  const std::string anchor = gridStart ? lines[gridStart].substr(5) : "";
  const int32_t anchorRow = std::atoi(anchor.c_str() + anchor.find_first_of("0123456789"));
  const auto first = static_cast<int32_t>(gridStart + 1 + size_t(header->second));
  const auto originalRows = static_cast<int32_t>(gridEnd) - first;
  if (gridStart == 0 || originalRows < 1 || anchorRow < 1) return 0;
  const int32_t firstDataRow = anchorRow + header->second;
  // Whole copies of the original rows where they fit, so that balanced cells stay balanced.
  int32_t n = std::min(rows, kSheetRows - firstDataRow + 1);
  if (n >= originalRows) n -= n % originalRows;

  std::vector<std::vector<std::string>> data;
  for (int32_t i = 0; i < originalRows; ++i) data.push_back(Split(lines[size_t(first + i)], '\t'));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> factor(0.9, 1.1);
  std::uniform_int_distribution<int32_t> anyRow(0, originalRows - 1);
  std::ofstream out(target, std::ios::binary);
  for (size_t i = 0; i < size_t(first); ++i) out << lines[i] << "\n";
  for (int32_t r = 0; r < n; ++r) {
    const std::vector<std::string>& stretched = data[size_t(int64_t(r) * originalRows / n)];
    for (size_t c = 0; c < stretched.size(); ++c) {
      if (c > 0) out << '\t';
      double value = 0;
      if (IsNumber(stretched[c], value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value * factor(random));
        out << text;
      } else if (c > 0 && !stretched[c].empty()) {
        // A category of a column other than the first (which keeps its groups together).
        const std::vector<std::string>& drawn = data[size_t(anyRow(random))];
        out << (c < drawn.size() && !drawn[c].empty() ? drawn[c] : stretched[c]);
      } else {
        out << stretched[c];
      }
    }
    out << "\n";
  }
  // References in names that end at the last data row end at the new one.
  const std::string oldLast = "$" + std::to_string(firstDataRow + originalRows - 1);
  const std::string newLast = "$" + std::to_string(firstDataRow + n - 1);
  for (size_t i = gridEnd; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.rfind("name ", 0) == 0 && line.find(" ref ") != std::string::npos) {
      for (size_t at = line.find(oldLast); at != std::string::npos; at = line.find(oldLast, at + newLast.size())) {
        const size_t after = at + oldLast.size();
        if (after < line.size() && std::isdigit(static_cast<unsigned char>(line[after]))) continue;
        line.replace(at, oldLast.size(), newLast);
      }
    }
    out << line << "\n";
  }
  return out ? n : 0;
}

// ---- runs -----------------------------------------------------------------------------

struct Run {
  bool done = false;  // ran (ok, failed or cut)
  bool cut = false;   // stopped at the CPU limit
  double cpu = 0;     // seconds, user and system
  double peak = 0;    // bytes resident at most
  std::string failure;
};

// simexcel with the add-in runs the script on a machine folder of its own; a report
// sheet, when one is named, must have been printed.
Run RunSimexcel(const std::string& script, const std::string& reportSheet) {
  Run run;
  run.done = true;
  std::string folder = (fs::temp_directory_path() / "qv_reports_bench_XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    run.failure = "no machine folder";
    return run;
  }
  const std::string scriptPath = folder + "/user.script", outputPath = folder + "/output";
  std::ofstream(scriptPath) << script;
  const std::string simexcel = g_options.bin + "/simexcel", addin = g_options.bin + "/quorvex.xll";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv("QUORVEX_MACHINE_DIR", (folder + "/machine").c_str(), 1);
    setenv("LD_LIBRARY_PATH", g_options.bin.c_str(), 1);
    const auto seconds = static_cast<rlim_t>(std::ceil(g_options.limit));
    const rlimit cpu{seconds, seconds + 5};
    setrlimit(RLIMIT_CPU, &cpu);
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output >= 0) {
      dup2(output, 1);
      dup2(output, 2);
      close(output);
    }
    execl(simexcel.c_str(), simexcel.c_str(), "--addin", addin.c_str(), "--script", scriptPath.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (child > 0 && wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.peak = double(usage.ru_maxrss) * 1024;
  std::ifstream in(outputPath);
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  if (child < 0) {
    run.failure = "cannot start simexcel";
  } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    run.cut = true;
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const size_t at = output.rfind("simexcel: ");
    run.failure = at == std::string::npos ? "ended abnormally" : output.substr(at, output.find('\n', at) - at);
  } else {
    // A message box other than the new dataset's means the test did not run as asked.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("message box", 0) == 0 && line.find("New dataset found.") == std::string::npos) {
        run.failure = line.substr(0, 100);
        break;
      }
    }
    if (run.failure.empty() && !reportSheet.empty() && output.find("]" + reportSheet + "\n") == std::string::npos)
      run.failure = "no report " + reportSheet;
  }
  return run;
}

// Results by (what, rows): the baselines by workbook, the tests by name.
std::map<std::pair<std::string, int32_t>, Run> g_runs;
std::map<std::pair<std::string, int32_t>, int32_t> g_dataRows;  // by (workbook, rows asked)
fs::path g_workbooks;

fs::path CopyOf(const scenario::ReportCommand& command, int32_t rows) {
  return g_workbooks / std::to_string(rows) / fs::path(command.workbook).filename();
}

void Measure(benchmark::State& state, const std::string& key, int32_t rows, const std::string& script,
             const std::string& reportSheet) {
  Run run;
  for (auto _ : state) {
    run = RunSimexcel(script, reportSheet);
    state.SetIterationTime(std::max(run.cpu, 1e-6));
  }
  g_runs[{key, rows}] = run;
  if (!run.failure.empty()) state.SkipWithError(run.failure.c_str());
  state.counters["cut"] = run.cut ? 1 : 0;
  state.counters["peak_MB"] = run.peak / 1e6;
}

// ---- the table ----------------------------------------------------------------------

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

double Exponent(double small, double large, double smallRows, double largeRows) {
  return std::log(large / small) / std::log(largeRows / smallRows);
}

void PrintTable(int32_t rows, int32_t previousRows) {
  const std::vector<scenario::ReportCommand>& commands = scenario::ReportCommands();
  std::printf(
      "\n%s rows (CPU limit %.0f s; CPU of a test: its run's minus the baseline's; bytes per row: the\n"
      "run's peak resident size, and above the baseline's)\n",
      std::to_string(rows).c_str(), g_options.limit);
  std::printf("%-26s %6s %11s %8s %9s %10s %10s", "test", "rows", "CPU s", "ratio", "peak MB", "bytes/row", "above");
  if (previousRows > 0) std::printf("  %-8s %-8s", "CPU exp", "mem exp");
  std::printf("\n");
  for (const scenario::ReportCommand& command : commands) {
    const std::string book = fs::path(command.workbook).filename().string();
    const auto run = g_runs.find({command.name, rows});
    const auto base = g_runs.find({book, rows});
    if (run == g_runs.end() || base == g_runs.end()) continue;
    const double n = g_dataRows[{book, rows}];
    std::printf("%-26s %6.0f ", command.name, n);
    if (!base->second.failure.empty() || !run->second.failure.empty()) {
      std::printf("failed: %s\n", (run->second.failure.empty() ? base->second.failure : run->second.failure).c_str());
      continue;
    }
    const char* bound = run->second.cut ? ">" : "";
    const double cpu = run->second.cpu - base->second.cpu;
    const double rise = run->second.peak - base->second.peak;
    std::printf("%11s %8s %9s %10s %10s", (bound + Format("%.3f", cpu) + (run->second.cut ? " cut" : "")).c_str(),
                (bound + Format("%.3f", cpu / base->second.cpu)).c_str(),
                (bound + Format("%.1f", run->second.peak / 1e6)).c_str(),
                (bound + Format("%.0f", run->second.peak / n)).c_str(), (bound + Format("%.0f", rise / n)).c_str());
    const auto earlier = g_runs.find({command.name, previousRows});
    const auto earlierBase = g_runs.find({book, previousRows});
    if (previousRows > 0 && earlier != g_runs.end() && earlierBase != g_runs.end() &&
        earlier->second.failure.empty() && !earlier->second.cut) {
      const double m = g_dataRows[{book, previousRows}];
      const double earlierCpu = earlier->second.cpu - earlierBase->second.cpu;
      std::printf("  %-8s %-8s",
                  cpu > 0 && earlierCpu > 0 ? (bound + Format("%.2f", Exponent(earlierCpu, cpu, m, n))).c_str() : "-",
                  (bound + Format("%.2f", Exponent(earlier->second.peak, run->second.peak, m, n))).c_str());
    }
    std::printf("\n");
  }
  std::printf("%-26s %6s %11s %8s %9s %10s\n", "baseline (open, select)", "", "CPU s", "", "peak MB", "bytes/row");
  std::map<std::string, bool> shown;
  for (const scenario::ReportCommand& command : commands) {
    const std::string book = fs::path(command.workbook).filename().string();
    const auto base = g_runs.find({book, rows});
    if (base == g_runs.end() || shown[book]) continue;
    shown[book] = true;
    std::printf("  %-24s %6d %11.3f %8s %9.1f %10.0f\n", book.c_str(), g_dataRows[{book, rows}], base->second.cpu, "",
                base->second.peak / 1e6, base->second.peak / g_dataRows[{book, rows}]);
  }
}

bool ParseOption(const std::string& arg) {
  if (arg.rfind("--limit=", 0) == 0) {
    g_options.limit = std::atof(arg.c_str() + 8);
    return g_options.limit > 0;
  }
  if (arg.rfind("--bin=", 0) == 0) {
    g_options.bin = arg.substr(6);
    return fs::exists(g_options.bin + "/simexcel");
  }
  if (arg.rfind("--rows=", 0) == 0) {
    g_options.rows.clear();
    for (const std::string& field : Split(arg.substr(7), ',')) {
      const int32_t rows = std::atoi(field.c_str());
      if (rows < 1) return false;
      g_options.rows.push_back(rows);
    }
    return !g_options.rows.empty();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i > 0 && (arg.rfind("--limit=", 0) == 0 || arg.rfind("--bin=", 0) == 0 || arg.rfind("--rows=", 0) == 0)) {
      if (!ParseOption(arg)) {
        std::fprintf(stderr, "reports_bench: bad option %s\n", arg.c_str());
        return 2;
      }
      continue;
    }
    rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());

  std::string folder = (fs::temp_directory_path() / "qv_reports_workbooks_XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  g_workbooks = folder;
  const std::vector<scenario::ReportCommand>& commands = scenario::ReportCommands();
  for (int32_t rows : g_options.rows) {
    fs::create_directories(g_workbooks / std::to_string(rows));
    unsigned seed = kSeed;
    // The baselines of this size first, then the tests.
    for (const scenario::ReportCommand& command : commands) {
      const std::string book = fs::path(command.workbook).filename().string();
      if (g_dataRows.count({book, rows})) continue;
      const int32_t n = WriteCopy(fs::path(QUORVEX_SOURCE_DIR) / command.workbook, CopyOf(command, rows), rows,
                                  ++seed);
      if (n == 0) {
        std::fprintf(stderr, "reports_bench: cannot copy %s\n", command.workbook.c_str());
        return 1;
      }
      g_dataRows[{book, rows}] = n;
      const std::string script = "open \"" + CopyOf(command, rows).string() + "\"\nselect Data!" + command.cell +
                                 "\n";
      benchmark::RegisterBenchmark(("Baseline/" + book + "/" + std::to_string(rows)).c_str(),
                                   [=](benchmark::State& state) { Measure(state, book, rows, script, ""); })
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
    for (const scenario::ReportCommand& command : commands) {
      // The report printed at the end shows it was filed (a small sheet, whatever the rows).
      const std::string script = scenario::ReportScript(command, CopyOf(command, rows).string()) + "print active\n";
      const std::string name = command.name;
      const std::string sheet = command.sheet;
      benchmark::RegisterBenchmark((name + "/" + std::to_string(rows)).c_str(),
                                   [=](benchmark::State& state) { Measure(state, name, rows, script, sheet); })
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (size_t i = 0; i < g_options.rows.size(); ++i)
    PrintTable(g_options.rows[i], i + 1 == g_options.rows.size() && i > 0 ? g_options.rows[i - 1] : 0);
  std::error_code ignored;
  fs::remove_all(g_workbooks, ignored);
  return 0;
}
