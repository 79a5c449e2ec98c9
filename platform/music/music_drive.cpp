#include "platform/music/music_drive.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Drive {
  MusicOutput output = MusicOutput::kNone;
  SDL_AudioDeviceID device = 0;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
};

Drive g_drive;

// SDL's sound back-ends (ALSA above all) report a missing device on stderr, which is the
// user's terminal here: the report is dropped, the music just plays silently.
class StderrMuted {
 public:
  StderrMuted() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, STDERR_FILENO);
      close(null_fd);
    }
  }
  ~StderrMuted() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int saved_ = -1;
};

void SilentLog(void*, int, SDL_LogPriority, const char*) {}

void AudioCallback(void*, Uint8* stream, int len) {
  MusicRenderSamples(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2);
}

bool OpenSoundDevice() {
  // Signals stay with the program's own handlers (platform/signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(&SilentLog, nullptr);
  StderrMuted muted;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kMusicSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;  // about 23 ms: the bars lead the sound by no more than that
  want.callback = &AudioCallback;
  SDL_AudioSpec have{};
  g_drive.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts as needed
  if (g_drive.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// One tick at every n * 10 / 182 s from the start; after a long stall (the process was
// stopped) the count starts afresh instead of playing the missed ticks in a burst.
void TickThread() {
  auto start = Clock::now();
  std::int64_t tick = 0;
  std::unique_lock lock(g_drive.mutex);
  while (true) {
    ++tick;
    const auto deadline = start + std::chrono::nanoseconds(tick * 10'000'000'000LL / kMusicTicksPer10s);
    if (g_drive.wake.wait_until(lock, deadline, [] { return g_drive.stop; })) return;
    lock.unlock();
    MusicStepOneTick();
    lock.lock();
    if (Clock::now() - deadline > std::chrono::seconds(1)) {
      start = Clock::now();
      tick = 0;
    }
  }
}

}  // namespace

MusicOutput OpenMusicDrive() {
  StopMusicDrive();
  g_drive.output = OpenSoundDevice() ? MusicOutput::kSoundDevice : MusicOutput::kTickThread;
  return g_drive.output;
}

void RunMusicDrive() {
  if (g_drive.output == MusicOutput::kSoundDevice) {
    SDL_PauseAudioDevice(g_drive.device, 0);
  } else if (g_drive.output == MusicOutput::kTickThread && !g_drive.thread.joinable()) {
    g_drive.stop = false;
    g_drive.thread = std::thread(&TickThread);
  }
}

void StopMusicDrive() {
  if (g_drive.device != 0) {
    SDL_CloseAudioDevice(g_drive.device);  // returns after the last callback
    g_drive.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (g_drive.thread.joinable()) {
    {
      std::lock_guard lock(g_drive.mutex);
      g_drive.stop = true;
    }
    g_drive.wake.notify_all();
    g_drive.thread.join();
  }
  g_drive.output = MusicOutput::kNone;
}

bool MusicDriveRunning() { return g_drive.device != 0 || g_drive.thread.joinable(); }

void ResetMusicDrive() { StopMusicDrive(); }
