// Bytes per second of SendRemote through the Linux driver to a caller on a socket, with a
// thread reading the other end, to a CP437 caller and to a UTF-8 caller ("+utf8"), each
// repetition beside the raw socket pair measured right before and after it (bench/
// pair_figures.h: the table at the end). The goal is at least 50% of the raw socket pair
// for every caller; the text is every byte value, so half of it glyphs for a UTF-8 caller.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "bench/pair_figures.h"
#include "bench/socket_reader.h"
#include "doorkit/terminal/fossil.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

constexpr std::size_t kBytesPerRun = 20 * 1000 * 1000;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SendRemoteToSocket(benchmark::State& state, const char* suffix, const char* caller_name) {
  SocketReader caller;
  if (!caller.ok()) {
    state.SkipWithError("socketpair");
    return;
  }
  InstallSignalHandlers();
  setenv("TUVO_FOSSIL", ("fd:" + std::to_string(caller.door_fd()) + suffix).c_str(), 1);
  SetFossilPort(0);
  FossilInit();

  // Texts as the kit sends them: up to 255 bytes, every byte value (0xFF doubled on telnet).
  std::string text;
  for (int i = 0; i < 255; ++i) text.push_back(static_cast<char>(i * 7 + 1));
  const std::uint64_t calls_before = SerialSystemCalls();
  for (auto _ : state) {
    MeasureBesidePair(std::string("SendRemote, ") + caller_name, [&] {
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t sent = 0; sent < kBytesPerRun; sent += text.size()) SendRemote(text);
      WaitOutputSent();
      return std::pair{static_cast<double>(kBytesPerRun), SecondsSince(start)};
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytesPerRun));
  state.counters["syscalls_per_MB"] = static_cast<double>(SerialSystemCalls() - calls_before) /
                                      (static_cast<double>(state.iterations()) * kBytesPerRun / 1e6);

  FossilDeinit();
  ResetFossil();
  ResetSerial();
}

void BM_SendRemoteTelnet(benchmark::State& state) { SendRemoteToSocket(state, "", "telnet CP437"); }
void BM_SendRemoteRaw(benchmark::State& state) { SendRemoteToSocket(state, "+raw", "raw CP437"); }
// The same bytes to a UTF-8 caller: glyphs go out as two or three bytes each.
void BM_SendRemoteTelnetUtf8(benchmark::State& state) { SendRemoteToSocket(state, "+utf8", "telnet +utf8"); }
void BM_SendRemoteRawUtf8(benchmark::State& state) { SendRemoteToSocket(state, "+raw+utf8", "raw +utf8"); }

BENCHMARK(BM_SendRemoteTelnet)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendRemoteRaw)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendRemoteTelnetUtf8)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendRemoteRawUtf8)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPairFigures();  // goal: every share at least 50%
  return 0;
}
