// DOS share modes as locks that the board's other programs honour: open-file-description
// locks (F_OFD_SETLK) over the whole file. Like a DOS share mode such a lock belongs to one
// open, so two opens in one process conflict with each other, and it conflicts with the
// POSIX record locks (fcntl F_SETLK) that other Linux programs take on the same file.
#pragma once

#include <string>

enum class ShareLock { kNone, kShared, kExclusive };

// The lock one open holds. lock_fd is the descriptor the lock lives on: the open's own, or
// a second open of the same file when the open's access cannot carry the lock (a read-only
// open that denies all needs a write lock, a write-only open that denies writing a read
// lock); that second open is closed with the open.
struct HeldShareLock {
  int companion_fd = -1;
};

// Takes lock on fd (opened with access O_RDONLY, O_WRONLY or O_RDWR). False when another
// open holds a lock that stands against it. Where the file system keeps no locks the open
// goes ahead without one, as DOS did without its share support.
bool TakeShareLock(int fd, int access, ShareLock lock, HeldShareLock& held);
// Gives back what TakeShareLock kept beside the open (the lock on fd itself goes with it).
void ReleaseShareLock(HeldShareLock& held);

// True when another open holds any lock on fd's file; takes and drops a write lock, so fd
// must be open for writing.
bool FileLockedByAnother(int fd);
