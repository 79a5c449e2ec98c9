#include "temp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The name as the signal handler reads it: a fixed buffer, set and cleared only while the
// ending signals are blocked, so the handler never sees half of it.
char g_temp_name[PATH_MAX + 16];
volatile sig_atomic_t g_temp_named = 0;
std::string g_temp_path;

void OnEndingSignal(int number) {
  if (g_temp_named) unlink(g_temp_name);
  signal(number, SIG_DFL);
  raise(number);
}

// Blocks the ending signals for its lifetime: a file made or renamed in its scope is named
// for the handler (or no longer named) before a signal can be acted on.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int number : kEndingSignals) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

void Forget() {
  g_temp_named = 0;
  g_temp_path.clear();
}

}  // namespace

void RemoveTempFileOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kEndingSignals) sigaddset(&action.sa_mask, number);
  for (int number : kEndingSignals) sigaction(number, &action, nullptr);
}

int CreateTempFile(const std::string& path, mode_t mode) {
  std::string name = path + ".XXXXXX.tmp";
  if (name.size() >= sizeof g_temp_name) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const EndingSignalsHeld held;
  const int fd = mkostemps(name.data(), 4, O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) return -1;
  std::memcpy(g_temp_name, name.c_str(), name.size() + 1);
  g_temp_named = 1;
  g_temp_path = name;
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(g_temp_name);
    Forget();
    errno = error;
    return -1;
  }
  return fd;
}

const std::string& TempFilePath() { return g_temp_path; }

bool RenameTempFile(const std::string& path) {
  const EndingSignalsHeld held;
  if (!g_temp_named) {
    errno = ENOENT;
    return false;
  }
  if (rename(g_temp_name, path.c_str()) != 0) return false;
  Forget();
  return true;
}

void RemoveTempFile() {
  const EndingSignalsHeld held;
  if (g_temp_named) unlink(g_temp_name);
  Forget();
}
