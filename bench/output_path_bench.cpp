// Bytes per second of the whole output path: a 1 MB ANSI screen written through the door's
// text device for an ANSI caller (AVATAR filter, codes, the Linux driver to a socket with a
// thread reading the other end, the local screen interpreter). The goal is more than 20 MB/s.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_device.h"
#include "bench/socket_reader.h"
#include "doorkit/terminal/fossil.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

constexpr std::size_t kScreenBytes = 1000 * 1000;
constexpr std::size_t kWriteBytes = 255;  // a door writes texts of up to 255 bytes

// Colours, cursor moves, clears and text with box glyphs, as ANSI screens are made.
std::string AnsiScreen() {
  std::string screen;
  int line = 0;
  while (screen.size() < kScreenBytes) {
    screen += "\x1B[" + std::to_string(line % 23 + 1) + ";1H\x1B[0;1;3" +
              std::to_string(line % 8) + ";4" + std::to_string((line + 3) % 8) + "m";
    screen += "\xC9\xCD\xCD\xCD\xBB caller list \x1B[0;36m";
    for (int i = 0; i < 5; ++i) screen += "name" + std::to_string(i) + " \xB3 ";
    screen += "\x1B[K\x1B[2C\xB0\xB1\xB2\xDB\r\n";
    ++line;
  }
  screen.resize(kScreenBytes);
  return screen;
}

// Argument 1: the sysop's status area shown (the caller's window is then lines 1 to 23 and
// the time watch keeps page 1 up to date on every write).
void BM_AnsiScreenThroughTheDevice(benchmark::State& state) {
  SocketReader caller;
  if (!caller.ok()) {
    state.SkipWithError("socketpair");
    return;
  }
  InstallSignalHandlers();
  setenv("TUVO_FOSSIL", ("fd:" + std::to_string(caller.door_fd()) + "+raw").c_str(), 1);
  ResetLocalScreen();
  ResetDoorSession();
  Session().DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  Session().AnsiOn = true;
  SetFossilPort(0);
  FossilInit();
  InstallDoorDevice();
  Session().ExitInfoRecord.SetStatusPage(10);
  if (state.range(0) != 0) DoorStatusPage(11);

  const std::string screen = AnsiScreen();
  const std::string_view all(screen);
  for (auto _ : state) {
    for (std::size_t at = 0; at < all.size(); at += kWriteBytes)
      DoorWrite(all.substr(at, kWriteBytes));
    WaitOutputSent();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kScreenBytes));

  ResetRunTime();
  FossilDeinit();
  ResetFossil();
  ResetSerial();
}

BENCHMARK(BM_AnsiScreenThroughTheDevice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
