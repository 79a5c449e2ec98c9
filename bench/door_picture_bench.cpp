// The whole door's output for a picture: DoorDisplayFile shows an ANSI picture of 1, 4 or
// 16 MB from a file to an ANSI caller on a socket pair (the DOS layer's reads, the text
// device, the output path, the Linux driver, the local screen interpreter), once with no
// sysop console and once with the sysop's keyboard on a pseudo-terminal. Then 1, 4 and 8
// doors at once (processes) each showing the 4 MB picture. Every figure is printed beside
// the raw socket pair measured in the same run (raw_MB/s) and as a share of it (of_raw).
//
// Goals: the 4 MB picture at a median of at least 100 MB/s and 12% of the raw socket pair;
// with the console at least 90% of that; no size and no number of doors worse than linear.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raw_socket_rate.h"
#include "bench/socket_reader.h"
#include "doorkit/console/default_hooks.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/display_file.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

namespace fs = std::filesystem;

// Colours, cursor moves, clears and box glyphs as ANSI pictures are made.
std::string AnsiPicture(std::size_t bytes) {
  std::string picture;
  for (int line = 0; picture.size() < bytes; ++line) {
    picture += "\x1B[" + std::to_string(line % 23 + 1) + ";1H\x1B[0;1;3" + std::to_string(line % 8) +
               ";4" + std::to_string((line + 3) % 8) + "m";
    picture += "\xC9\xCD\xCD\xCD\xBB caller list \x1B[0;36m";
    for (int i = 0; i < 5; ++i) picture += "name" + std::to_string(i) + " \xB3 ";
    picture += "\x1B[K\x1B[2C\xB0\xB1\xB2\xDB\r\n";
  }
  picture.resize(bytes);
  return picture;
}

// A directory holding PICTURE.ANS of the given size, the current directory while it lives.
class PictureDir {
 public:
  explicit PictureDir(std::size_t bytes) {
    std::string tmpl = (fs::temp_directory_path() / "door_picture.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return;
    dir_ = tmpl;
    const std::string picture = AnsiPicture(bytes);
    std::ofstream(dir_ / "PICTURE.ANS", std::ios::binary).write(picture.data(), static_cast<std::streamsize>(picture.size()));
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~PictureDir() {
    if (dir_.empty()) return;
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  PictureDir(const PictureDir&) = delete;
  PictureDir& operator=(const PictureDir&) = delete;

 private:
  fs::path dir_, old_;
};

// A remote ANSI session on the caller's socket, the door's device behind the standard files.
void StartSession(int door_fd) {
  InstallSignalHandlers();
  setenv("TUVO_FOSSIL", ("fd:" + std::to_string(door_fd) + "+raw").c_str(), 1);
  ResetLocalScreen();
  ResetDoorSession();
  Session().DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  Session().LocalSession = false;
  Session().AnsiOn = true;
  SetFossilPort(0);
  FossilInit();
  InstallDoorDevice();
}

void EndSession() {
  ResetRunTime();
  FossilDeinit();
  ResetFossil();
  ResetSerial();
  ResetKeyboard();
}

void NoteRates(benchmark::State& state, std::size_t bytes_per_iteration, double seconds) {
  const auto bytes = static_cast<double>(state.iterations()) * static_cast<double>(bytes_per_iteration);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  NoteShareOfRaw(state, bytes, seconds);
}

void ShowPicture(benchmark::State& state, bool with_console) {
  RawSocketPairRate();  // measured before, never while the door runs
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  PictureDir dir(bytes);
  SocketReader caller;
  int console_master = -1, console_slave = -1;
  if (with_console && openpty(&console_master, &console_slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty");
    return;
  }
  StartSession(caller.door_fd());
  if (with_console) SetKeyboardInput(console_slave);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (DoorDisplayFile("PICTURE", "", false) != kDisplayShown) state.SkipWithError("not shown");
  }
  NoteRates(state, bytes, SecondsSince(start));
  EndSession();
  if (with_console) {
    close(console_master);
    close(console_slave);
  }
}

void BM_RawSocketPair(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(64.0 * (1 << 20) / MeasureRawSocketPairRate());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (64 << 20));
}

void BM_PictureToCaller(benchmark::State& state) { ShowPicture(state, false); }
void BM_PictureToCallerWithConsole(benchmark::State& state) { ShowPicture(state, true); }

// N doors at once, each a process of its own with its own caller, each showing the 4 MB
// picture once per iteration; bytes are those of all doors together.
void BM_DoorsAtOnce(benchmark::State& state) {
  RawSocketPairRate();
  const int doors = static_cast<int>(state.range(0));
  constexpr std::size_t kBytes = 4u << 20;
  PictureDir dir(kBytes);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<pid_t> children;
    for (int i = 0; i < doors; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        SocketReader caller;
        StartSession(caller.door_fd());
        const int result = DoorDisplayFile("PICTURE", "", false);
        EndSession();
        _exit(result == kDisplayShown ? 0 : 1);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a door failed");
    }
  }
  NoteRates(state, kBytes * static_cast<std::size_t>(doors), SecondsSince(start));
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_RawSocketPair)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureToCaller)
    ->Arg(1)->Arg(4)->Arg(16)
    ->Repetitions(5)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PictureToCallerWithConsole)
    ->Arg(4)
    ->Repetitions(5)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoorsAtOnce)
    ->Arg(1)->Arg(4)->Arg(8)
    ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
