// Time from a key the caller sends to its echo by DoorReadLn, over a socket pair through the
// Linux driver: the door reads lines on one thread (the kit's one flow of control), the
// caller types on another and times each echo. The goal is under 5 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "doorkit/console/default_hooks.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "platform/runtime.h"
#include "platform/signals.h"

namespace {

bool ReadExactly(int fd, std::size_t count) {
  char buf[64];
  std::size_t got = 0;
  while (got < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    const ssize_t n = read(fd, buf, std::min(sizeof buf, count - got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void DoorSide() {
  DoorSession& s = Session();
  s.DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  s.LocalSession = false;
  s.AnsiOn = true;
  s.ExitInfoRecord.SetTimeLeft(600);
  SetFossilPort(0);
  FossilInit();
  InstallDoorDevice();
  while (DoorReadLn() != "quit") {
  }
  FossilDeinit();
}

void KeyToEcho(benchmark::State& state) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  InstallSignalHandlers();
  setenv("TUVO_FOSSIL", ("fd:" + std::to_string(sv[0]) + "+raw").c_str(), 1);
  std::thread door([] { RunProgramFlow(DoorSide); });
  const int caller = sv[1];
  for (auto _ : state) {
    const auto sent = std::chrono::steady_clock::now();
    if (write(caller, "a", 1) != 1 || !ReadExactly(caller, 1)) {
      state.SkipWithError("no echo");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    // Rubbed out again, so that the line never fills.
    if (write(caller, "\b", 1) != 1 || !ReadExactly(caller, 3)) break;
  }
  [[maybe_unused]] const auto n = write(caller, "\rquit\r", 6);
  door.join();
  close(caller);
}

}  // namespace

BENCHMARK(KeyToEcho)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

BENCHMARK_MAIN();
