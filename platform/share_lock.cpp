#include "platform/share_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class LockResult { kTaken, kRefused, kUnsupported };

LockResult SetWholeFileLock(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however the file grows
  whole.l_pid = 0;  // required for open-file-description locks
  while (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockResult::kRefused;
    return LockResult::kUnsupported;  // ENOLCK, EINVAL: a file system without locks
  }
  return LockResult::kTaken;
}

bool AccessCarries(int access, short type) {
  return type == F_WRLCK ? access != O_RDONLY : access != O_WRONLY;
}

// A second open of the very file fd names (not of a path that may since name another).
int ReopenFor(int fd, short type) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), (type == F_WRLCK ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

bool TakeShareLock(int fd, int access, ShareLock lock, HeldShareLock& held) {
  held = HeldShareLock{};
  if (lock == ShareLock::kNone) return true;
  const short type = lock == ShareLock::kExclusive ? F_WRLCK : F_RDLCK;
  if (AccessCarries(access, type)) return SetWholeFileLock(fd, type) != LockResult::kRefused;
  if (const int companion = ReopenFor(fd, type); companion >= 0) {
    if (SetWholeFileLock(companion, type) == LockResult::kRefused) {
      ::close(companion);
      return false;
    }
    held.companion_fd = companion;
    return true;
  }
  // No right to the access the lock needs: the lock the open itself can carry still keeps
  // writers out (a read lock) or everyone (a write lock).
  return SetWholeFileLock(fd, access == O_RDONLY ? F_RDLCK : F_WRLCK) != LockResult::kRefused;
}

void ReleaseShareLock(HeldShareLock& held) {
  if (held.companion_fd >= 0) ::close(held.companion_fd);
  held = HeldShareLock{};
}

bool FileLockedByAnother(int fd) {
  const LockResult result = SetWholeFileLock(fd, F_WRLCK);
  if (result == LockResult::kTaken) SetWholeFileLock(fd, F_UNLCK);
  return result == LockResult::kRefused;
}
