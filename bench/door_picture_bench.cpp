// The whole door's output for a picture: DoorDisplayFile shows an ANSI picture of 1, 4 or
// 16 MB from a file to an ANSI caller on a socket pair (the DOS layer's reads, the text
// device, the output path, the Linux driver, the local screen interpreter), once with no
// sysop console, once with the sysop's keyboard on a pseudo-terminal, once to a caller
// whose terminal shows UTF-8 ("+utf8") and once with the status area shown (the others have
// it switched off). Then 1, 4 and 8 doors at once (processes) each showing the 4 MB picture. Every repetition is measured between two measurements of the
// raw socket pair, and the table at the end gives each figure's median beside the median
// of those (bench/pair_figures.h).
//
// Goals: the 4 MB picture at a median of at least 20% of the raw socket pair; with the
// console at least 90% of that, to a UTF-8 caller at least 80% of that; no size and no
// number of doors worse than linear.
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

#include "bench/pair_figures.h"
#include "bench/socket_reader.h"
#include "doorkit/console/default_hooks.h"
#include "doorkit/console/status_line.h"
#include "doorkit/terminal/send_watch.h"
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

enum class StatusArea { kOff, kShown };

// A remote ANSI session on the caller's socket, the door's device behind the standard files,
// started as the door's start leaves it: the send watch on and the status area shown, or
// with the area switched off as the sysop may (while it is shown the caller's own screen is
// kept beside the sysop's, which costs a second interpretation of what is sent).
void StartSession(int door_fd, const char* line_options = "+raw", StatusArea area = StatusArea::kOff) {
  InstallSignalHandlers();
  setenv("TUVO_FOSSIL", ("fd:" + std::to_string(door_fd) + line_options).c_str(), 1);
  ResetLocalScreen();
  ResetDoorSession();
  Session().DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  Session().LocalSession = false;
  Session().AnsiOn = true;
  SetFossilPort(0);
  FossilInit();
  InstallSendWatch();
  InstallDoorDevice();
  Session().ExitInfoRecord.SetStatusPage(10);
  if (area == StatusArea::kShown) DoorStatusPage(11);
}

void EndSession() {
  ResetRunTime();
  FossilDeinit();
  ResetFossil();
  ResetSerial();
  ResetKeyboard();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shown often enough that a repetition takes about as long whatever its size.
int ShowingsFor(std::size_t megabytes) { return static_cast<int>(std::max<std::size_t>(1, 16 / megabytes)); }

enum class Console { kNone, kPseudoTerminal };

void ShowPicture(benchmark::State& state, const std::string& name, Console console, const char* line_options,
                 StatusArea area = StatusArea::kOff) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  const std::size_t bytes = megabytes << 20;
  PictureDir dir(bytes);
  SocketReader caller;
  int console_master = -1, console_slave = -1;
  if (console == Console::kPseudoTerminal && openpty(&console_master, &console_slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty");
    return;
  }
  StartSession(caller.door_fd(), line_options, area);
  if (console == Console::kPseudoTerminal) SetKeyboardInput(console_slave);
  const int showings = ShowingsFor(megabytes);
  for (auto _ : state) {
    MeasureBesidePair(name + ", " + std::to_string(megabytes) + " MB", [&] {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < showings; ++i)
        if (DoorDisplayFile("PICTURE", "", false) != kDisplayShown) state.SkipWithError("not shown");
      return std::pair{static_cast<double>(bytes) * showings, SecondsSince(start)};
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes) * showings);
  EndSession();
  if (console == Console::kPseudoTerminal) {
    close(console_master);
    close(console_slave);
  }
}

void BM_PictureToCaller(benchmark::State& state) { ShowPicture(state, "picture", Console::kNone, "+raw"); }
void BM_PictureToCallerWithConsole(benchmark::State& state) {
  ShowPicture(state, "picture, console on a pty", Console::kPseudoTerminal, "+raw");
}
void BM_PictureToUtf8Caller(benchmark::State& state) {
  ShowPicture(state, "picture, +utf8 caller", Console::kNone, "+raw+utf8");
}
void BM_PictureWithStatusArea(benchmark::State& state) {
  ShowPicture(state, "picture, status area shown", Console::kNone, "+raw", StatusArea::kShown);
}

// N doors at once, each a process of its own with its own caller, each showing the 4 MB
// picture twice per repetition; bytes are those of all doors together.
void BM_DoorsAtOnce(benchmark::State& state) {
  const int doors = static_cast<int>(state.range(0));
  constexpr std::size_t kBytes = 4u << 20;
  constexpr int kShowings = 2;
  PictureDir dir(kBytes);
  for (auto _ : state) {
    MeasureBesidePair(std::to_string(doors) + " doors at once, 4 MB each", [&] {
      const auto start = std::chrono::steady_clock::now();
      std::vector<pid_t> children;
      for (int i = 0; i < doors; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
          SocketReader caller;
          StartSession(caller.door_fd());
          bool shown = true;
          for (int k = 0; k < kShowings; ++k) shown = shown && DoorDisplayFile("PICTURE", "", false) == kDisplayShown;
          EndSession();
          _exit(shown ? 0 : 1);
        }
        children.push_back(pid);
      }
      for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a door failed");
      }
      return std::pair{static_cast<double>(kBytes) * kShowings * doors, SecondsSince(start)};
    });
  }
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_PictureToCaller)
    ->Arg(1)->Arg(4)->Arg(16)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PictureToCallerWithConsole)
    ->Arg(4)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PictureToUtf8Caller)
    ->Arg(4)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PictureWithStatusArea)
    ->Arg(4)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DoorsAtOnce)
    ->Arg(1)->Arg(4)->Arg(8)
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Time per megabyte of a figure against that of another: 1.0 is linear.
void PrintGrowth(const std::string& what, const std::string& name, double units, const std::string& of) {
  const double a = MedianRate(name), b = MedianRate(of);
  if (a <= 0 || b <= 0) return;
  std::printf("%-60s %5.2f  (%.0fx the work; 1.00 is linear, above it worse)\n", what.c_str(), b / a, units);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPairFigures();
  std::printf("\n");
  std::printf("%-60s %5.1f%%  (goal at least 20%%)\n", "picture, 4 MB, share of the raw pair",
              100 * MedianRate("picture, 4 MB") / Median(PairFigureNamed("picture, 4 MB").pair));
  PrintRatio("console on a pty against none, 4 MB", "picture, console on a pty, 4 MB", "picture, 4 MB", 0.9);
  PrintRatio("+utf8 caller against a CP437 caller, 4 MB", "picture, +utf8 caller, 4 MB", "picture, 4 MB", 0.8);
  std::printf("%-60s %5.1f%%  (the status area shown, the caller's screen kept)\n",
              "picture, status area shown, 4 MB, share of the raw pair",
              100 * MedianRate("picture, status area shown, 4 MB") /
                  Median(PairFigureNamed("picture, status area shown, 4 MB").pair));
  PrintGrowth("time per byte, 4 MB against 1 MB", "picture, 4 MB", 4, "picture, 1 MB");
  PrintGrowth("time per byte, 16 MB against 1 MB", "picture, 16 MB", 16, "picture, 1 MB");
  // Doors at once share the machine's cores: per door, the time for its bytes.
  PrintGrowth("time per byte, 4 doors against 1", "4 doors at once, 4 MB each", 4, "1 doors at once, 4 MB each");
  PrintGrowth("time per byte, 8 doors against 1", "8 doors at once, 4 MB each", 8, "1 doors at once, 4 MB each");
  return 0;
}
