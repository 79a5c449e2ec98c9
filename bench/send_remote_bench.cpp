// Bytes per second of SendRemote through the Linux driver to a caller on a socket, with a
// thread reading the other end, to a CP437 caller and to a UTF-8 caller ("+utf8"), beside the
// raw socket pair of the same run. The goal is at least 50% of the raw socket pair (of_raw 0.5).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/raw_socket_rate.h"
#include "bench/socket_reader.h"
#include "doorkit/terminal/fossil.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

constexpr std::size_t kBytesPerRun = 10 * 1000 * 1000;

void SendRemoteToSocket(benchmark::State& state, const char* suffix) {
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
  RawSocketPairRate();  // measured before, never while the driver runs
  const std::uint64_t calls_before = SerialSystemCalls();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (std::size_t sent = 0; sent < kBytesPerRun; sent += text.size()) SendRemote(text);
    WaitOutputSent();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytesPerRun));
  NoteShareOfRaw(state, static_cast<double>(state.iterations()) * kBytesPerRun, SecondsSince(start));
  state.counters["syscalls_per_MB"] = static_cast<double>(SerialSystemCalls() - calls_before) /
                                      (static_cast<double>(state.iterations()) * kBytesPerRun / 1e6);

  FossilDeinit();
  ResetFossil();
  ResetSerial();
}

void BM_SendRemoteTelnet(benchmark::State& state) { SendRemoteToSocket(state, ""); }
void BM_SendRemoteRaw(benchmark::State& state) { SendRemoteToSocket(state, "+raw"); }
// The same bytes to a UTF-8 caller: glyphs go out as two or three bytes each.
void BM_SendRemoteTelnetUtf8(benchmark::State& state) { SendRemoteToSocket(state, "+utf8"); }
void BM_SendRemoteRawUtf8(benchmark::State& state) { SendRemoteToSocket(state, "+raw+utf8"); }

BENCHMARK(BM_SendRemoteTelnet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendRemoteRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendRemoteTelnetUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendRemoteRawUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
