#include "platform/change_watch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>

#include "platform/wait.h"

namespace {

struct ChangeWatch {
  int fd = -1;
  std::string path;
  dev_t dev = 0;  // the file watched at path
  ino_t ino = 0;
  bool heard = true;   // an event came (or nothing is known yet) since the last stat
  bool quiet = false;  // the last wait's poll found nothing to read on fd
};
ChangeWatch g_watch;

constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
// The directory itself moved or removed. Not its attributes: a directory's watch hears them
// for every file in it too (rights, owners, times set), so that a busy directory on the way
// (/tmp, a board's directory where other nodes come and go) would wake every wait for
// nothing; and the rights of a directory change nothing in the file below it.
constexpr std::uint32_t kSelfEvents = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
// ... and an entry of it made, removed or renamed.
constexpr std::uint32_t kEntryEvents = kSelfEvents | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// File systems where every change goes through this kernel, which reports it.
bool ChangesAreReported(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

[[gnu::hot]] void AfterPoll(bool ready) {
  if (!ready) {
    g_watch.quiet = true;
    return;
  }
  alignas(inotify_event) char events[4096];
  ssize_t n = 0;
  while ((n = ::read(g_watch.fd, events, sizeof events)) > 0) {
  }
  g_watch.heard = true;
  g_watch.quiet = false;
  // A watch that cannot be read would end every wait at once: it is given up.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) StopWatchingFileChanges();
}

// The file, its directory's entries and every directory above it. Only the file's own
// directory has its entries watched (a busy directory on the way would end waits for
// nothing), unless a link on the way can be turned elsewhere by a change of an entry.
bool AddWatches(int fd, const std::string& path) {
  char resolved[PATH_MAX];
  const bool no_links = ::realpath(path.c_str(), resolved) != nullptr && path == resolved;
  if (::inotify_add_watch(fd, path.c_str(), kFileEvents) < 0) return false;
  const std::size_t parent_end = path.find_last_of('/');
  for (std::size_t end = 0; end != std::string::npos && end <= parent_end; end = path.find('/', end + 1)) {
    const std::string dir = end == 0 ? "/" : path.substr(0, end);
    const std::uint32_t events = (no_links && end != parent_end) ? kSelfEvents : kEntryEvents;
    if (::inotify_add_watch(fd, dir.c_str(), events) < 0) return false;
  }
  return true;
}

}  // namespace

void WatchFileChanges(const std::string& path, int fd, const struct stat& file) {
  if (g_watch.fd >= 0 && g_watch.path == path && g_watch.dev == file.st_dev && g_watch.ino == file.st_ino) return;
  StopWatchingFileChanges();
  if (path.empty() || path[0] != '/' || !ChangesAreReported(fd)) return;
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return;
  // The path looked at once its watches are on: what changes it later is heard.
  struct stat now {};
  if (!AddWatches(watch, path) || ::stat(path.c_str(), &now) != 0 || now.st_dev != file.st_dev ||
      now.st_ino != file.st_ino) {
    ::close(watch);
    return;
  }
  g_watch = ChangeWatch{watch, path, file.st_dev, file.st_ino, true, false};
  SetChangeWatch(watch, AfterPoll);
}

void FileFoundUnchanged(const std::string& path) {
  if (g_watch.fd >= 0 && g_watch.path == path) g_watch.heard = false;
}

bool FileUnchangedAsWatched(const std::string& path) {
  return g_watch.fd >= 0 && !g_watch.heard && g_watch.quiet && g_watch.path == path;
}

void StopWatchingFileChanges() {
  if (g_watch.fd < 0) return;
  SetChangeWatch(-1, nullptr);
  ::close(g_watch.fd);
  g_watch = ChangeWatch{};
}

void ResetChangeWatch() { StopWatchingFileChanges(); }
