// What decoding a caller's telnet stream costs: 4 KiB reads (the serial driver's receive
// buffer) of telnet no-operation commands through the filter, the bytes a flooding caller
// sends in bench/door_flood_cpu.sh. Reported as bytes a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/telnet_filter.h"

namespace {

void BM_TelnetNopsIn4KiBReads(benchmark::State& state) {
  std::vector<std::uint8_t> read(4096);
  for (std::size_t i = 0; i < read.size(); i += 2) {
    read[i] = 0xFF;      // IAC
    read[i + 1] = 0xF1;  // NOP
  }
  TelnetFilter filter;
  std::string data, control;
  for (auto _ : state) {
    filter.Receive(read.data(), read.size(), data, control);
    benchmark::DoNotOptimize(data);
    data.clear();
    control.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * read.size()));
}
BENCHMARK(BM_TelnetNopsIn4KiBReads);

}  // namespace

BENCHMARK_MAIN();
