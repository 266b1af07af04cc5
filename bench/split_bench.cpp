// Benchmarks of the split on the real file system: throughput of a whole
// split, and the memory a very long line costs.
//
//   cmake -B build/bench -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_BENCH=ON
//   build/bench/bench/split_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "split_run.h"
#include "system.h"

namespace {

class NoStatus : public pelk::StatusList {
 public:
  void appendStatusLine(const std::string&) override {}
  void repaintMainWindow() override {}
};

// A survey-like raw file of about `megabytes` MB: heads on 20 lines, eight
// data blocks each, sync blocks between, CR LF.
std::string makeSurvey(std::size_t megabytes) {
  std::string raw;
  int number = 0;
  for (int line = 0; raw.size() < megabytes * 1024 * 1024; line = (line + 1) % 20) {
    raw += std::to_string(++number) + "\r\nSYNC    gps\r\n  offset 0.1\r\n  ok\r\n\r\n";
    char field[16];
    std::snprintf(field, sizeof field, "%8d", 100 * (line + 1));
    raw += std::to_string(++number) + "\r\nCR       head\r\nOPER  tx 1\r\nSurvey line:   " + field +
           "  station 1000\r\n\r\n";
    for (int block = 0; block < 8; ++block) {
      raw += std::to_string(++number) + "\r\nCR       f=1.0\r\n";
      for (int row = 0; row < 6; ++row) {
        raw += "  ch" + std::to_string(row) + "     0.1250   4.36107e+01    -21.39   1.42   \r\n";
      }
      raw += "\r\n";
    }
  }
  return raw;
}

std::string freshFolder() {
  char name[] = "/tmp/pelk-bench-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  return name;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

long maxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void splitOnce(const std::string& rawPath) {
  NoStatus status;
  pelk::OptionFlags options;
  pelk::Engine engine(pelk::platformSystem(), status, options);
  engine.openDiscardSink();
  engine.openRawFile(rawPath);
  engine.splitRun();
}

void BM_SplitSurvey(benchmark::State& state) {
  std::string folder = freshFolder();
  std::string raw = makeSurvey(static_cast<std::size_t>(state.range(0)));
  writeFile(folder + "/survey.raw", raw);
  for (auto _ : state)
    splitOnce(folder + "/survey.raw");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
  std::system(("rm -rf " + folder).c_str());
}
BENCHMARK(BM_SplitSurvey)->Arg(16)->Unit(benchmark::kMillisecond);

// One block whose data line is state.range(0) MB long: memory must stay
// near the read-ahead window, not grow with the line.
void BM_LongLine(benchmark::State& state) {
  std::string folder = freshFolder();
  {
    std::ofstream out(folder + "/long.raw", std::ios::binary);
    out << "1\r\nCR\r\nOPER\r\nSurvey line:        100\r\n";
    std::string megabyte(1024 * 1024, 'd');
    for (int i = 0; i < state.range(0); ++i)
      out << megabyte;
    out << "\r\n\r\n";
  }
  long before = maxResidentKilobytes();
  for (auto _ : state)
    splitOnce(folder + "/long.raw");
  state.counters["maxrss_growth_MB"] = static_cast<double>(maxResidentKilobytes() - before) / 1024;
  state.counters["maxrss_MB"] = static_cast<double>(maxResidentKilobytes()) / 1024;
  std::system(("rm -rf " + folder).c_str());
}
BENCHMARK(BM_LongLine)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
