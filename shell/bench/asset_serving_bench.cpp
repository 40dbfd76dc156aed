// Prints the cost of answering every embedded file through the scheme's
// resolver next to a bare Brotli decode of the same bytes, and their ratio.
// The resolver adds path decoding, a lookup, type sniffing and headers; the
// goal is that all of that stays within 10% of the decompression itself.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shell/asset_server.hpp"

namespace shell_bench {
shell::EmbeddedAssetTable dist_assets();
}

namespace {

const shell::EmbeddedAssetTable& table() {
  static const shell::EmbeddedAssetTable assets = shell_bench::dist_assets();
  return assets;
}

std::size_t served_bytes() {
  std::size_t total = 0;
  for (const auto& entry : table()) total += entry.size;
  return total;
}

void serve_every_file(benchmark::State& state) {
  // The shipped threshold: debug fallback lines are filtered, not written.
  shell::logger quiet(shell::log_level::info, [](shell::log_level, std::string_view) {});
  for (auto _ : state) {
    for (const auto& entry : table()) {
      auto response = shell::serve_asset(table(), entry.key, shell::app_origin, quiet);
      benchmark::DoNotOptimize(response.body.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served_bytes()));
}

// What any server of these files must do at least: one buffer of the known
// size and one decode into it.
void bare_brotli_decode(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& entry : table()) {
      std::vector<std::uint8_t> out(entry.size);
      std::size_t size = out.size();
      if (BrotliDecoderDecompress(entry.stored.size(), entry.stored.data(), &size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS)
        state.SkipWithError("stored stream does not decode");
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served_bytes()));
}

BENCHMARK(serve_every_file)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(7)
    ->ReportAggregatesOnly();
BENCHMARK(bare_brotli_decode)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

// Keeps each benchmark's median time per pass so the summary can compare them.
class recording_reporter : public benchmark::ConsoleReporter {
 public:
  struct times {
    double wall = 0;
    double cpu = 0;
  };
  std::map<std::string, times> medians;

  recording_reporter() : ConsoleReporter(OO_Tabular) {}  // plain text: the output goes to logs

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaving the repetitions spreads the noise of a shared machine over both sides.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%zu embedded files, %zu bytes served per pass (medians of 7 runs)\n",
              table().size(), served_bytes());
  std::printf("%-40s %14s %14s\n", "", "wall us/pass", "cpu us/pass");
  const char* names[][2] = {{"serve_every_file", "serve every file through the resolver"},
                            {"bare_brotli_decode", "bare Brotli decode of the same bytes"}};
  for (const auto& [key, label] : names)
    std::printf("%-40s %14.1f %14.1f\n", label, reporter.medians[key].wall,
                reporter.medians[key].cpu);
  const double bare = reporter.medians["bare_brotli_decode"].cpu;
  if (bare > 0) {
    // CPU time: on a shared machine wall time also counts other processes' turns.
    const double ratio = reporter.medians["serve_every_file"].cpu / bare;
    std::printf("%-40s %13.3fx (goal <= 1.10x, cpu time) %s\n", "resolver / bare decode", ratio,
                ratio <= 1.10 ? "met" : "NOT MET");
  }
  return 0;
}
