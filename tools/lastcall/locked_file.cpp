#include "locked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/share_lock.h"
#include "temp_file.h"

namespace {

constexpr int kRetryMs = 100;
// Other nodes changing the file between this one's read and its rename, again and again.
constexpr int kMostChanges = 20;

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

bool ReadAll(int fd, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file's bytes and mode as they are now, read without a lock (the rename checks them
// again under it). A missing file is empty, with the mode a new one would get.
bool ReadCurrent(const std::string& path, std::string& bytes, mode_t& mode, std::string& error) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0644 & ~mask;
    return true;
  }
  struct stat st {};
  const bool read = fd >= 0 && fstat(fd, &st) == 0 && ReadAll(fd, bytes);
  if (!read) error = Why("cannot read " + path);
  if (fd >= 0) close(fd);
  mode = st.st_mode & 0666;
  return read;
}

// Opens and locks the file as it is named now: a file renamed over it while this waited for
// the lock is opened again.
int OpenLocked(const std::string& path, int wait_ms, std::string& error) {
  for (int waited = 0;; waited += kRetryMs) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = Why("cannot open " + path);
      return -1;
    }
    // The kit's own deny-all lock: it stands against a door reading the file (deny write)
    // and against other programs' fcntl locks. The lock goes with the descriptor.
    HeldShareLock lock;
    if (TakeShareLock(fd, O_RDWR, ShareLock::kExclusive, lock)) {
      struct stat held {}, named {};
      if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev)
        return fd;
    }
    close(fd);
    if (waited >= wait_ms) {
      error = path + " is in use (a running door or another node holds it); nothing written";
      return -1;
    }
    usleep(kRetryMs * 1000);
  }
}

// Writes the new contents to a temporary file of their own, flushed to the disk.
bool WriteTemp(const std::string& path, std::string_view bytes, mode_t mode, std::string& error) {
  const int out = CreateTempFile(path, mode);
  if (out < 0) {
    error = Why("cannot write beside " + path);
    return false;
  }
  const bool written = WriteAll(out, bytes) && fsync(out) == 0;
  const bool closed = close(out) == 0;
  if (written && closed) return true;
  error = Why("cannot write " + TempFilePath());
  RemoveTempFile();
  return false;
}

enum class Outcome { kReplaced, kChangedMeanwhile, kFailed };

// Under the lock: the temporary file replaces the file if it still holds what was read.
Outcome ReplaceIfUnchanged(const std::string& path, std::string_view read_before, int wait_ms, std::string& error) {
  const int fd = OpenLocked(path, wait_ms, error);
  if (fd < 0) return Outcome::kFailed;
  std::string now;
  Outcome outcome = Outcome::kReplaced;
  if (!ReadAll(fd, now)) {
    error = Why("cannot read " + path);
    outcome = Outcome::kFailed;
  } else if (now != read_before) {
    outcome = Outcome::kChangedMeanwhile;
  } else if (!RenameTempFile(path)) {
    error = Why("cannot write " + path);
    outcome = Outcome::kFailed;
  }
  close(fd);  // the lock goes with it
  return outcome;
}

}  // namespace

bool ChangeLockedFile(const std::string& path, const FileChange& change, int wait_ms, std::string& error) {
  for (int attempt = 0; attempt < kMostChanges; ++attempt) {
    std::string old_bytes;
    mode_t mode = 0644;
    if (!ReadCurrent(path, old_bytes, mode, error)) return false;
    const std::optional<std::string> new_bytes = change(old_bytes, error);
    if (!new_bytes) return false;
    if (!WriteTemp(path, *new_bytes, mode, error)) return false;
    const Outcome outcome = ReplaceIfUnchanged(path, old_bytes, wait_ms, error);
    if (outcome == Outcome::kReplaced) return true;
    RemoveTempFile();
    if (outcome == Outcome::kFailed) return false;
  }
  error = path + " kept changing under other nodes; nothing written";
  return false;
}
