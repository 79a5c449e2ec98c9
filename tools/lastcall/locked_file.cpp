#include "locked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/share_lock.h"

namespace {

constexpr int kRetryMs = 100;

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

}  // namespace

bool ChangeLockedFile(const std::string& path, const FileChange& change, int wait_ms, std::string& error) {
  const int fd = OpenLocked(path, wait_ms, error);
  if (fd < 0) return false;
  std::string old_bytes;
  struct stat st {};
  if (!ReadAll(fd, old_bytes) || fstat(fd, &st) != 0) {
    error = Why("cannot read " + path);
    close(fd);
    return false;
  }
  const std::optional<std::string> new_bytes = change(old_bytes, error);
  if (!new_bytes) {
    close(fd);
    return false;
  }
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666);
  if (out < 0) {
    error = Why("cannot write beside " + path);
    close(fd);
    return false;
  }
  const bool written = WriteAll(out, *new_bytes) && fsync(out) == 0;
  const bool closed = close(out) == 0;
  if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    error = Why("cannot write " + path);
    unlink(temp.c_str());
    close(fd);
    return false;
  }
  close(fd);  // the lock goes with it
  return true;
}
