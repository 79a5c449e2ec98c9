#include "platform/dos.h"

#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/change_watch.h"
#include "platform/share_lock.h"
#include "platform/wait.h"

namespace {

// Small reads of a file no other open may write (read-only, deny write or deny all) are
// served from one read of this many bytes; those of a text file read through the run time
// (DosReadInBlocks) from a smaller one, so that what another program writes into such a
// file meanwhile is seen from the next few lines on.
constexpr std::size_t kReadAheadBytes = 64 * 1024;
constexpr std::size_t kTextBlockBytes = 4 * 1024;

// A read open refused by another open's share lock is tried this often, this far apart
// (about a second in all), before it fails with error 5.
constexpr int kShareRetryTries = 9;
constexpr int kShareRetryMs = 125;

struct OpenFile {
  std::size_t block = 0;  // bytes read ahead at once; 0: every read goes to the file
  std::vector<unsigned char> ahead;  // read from the file, not yet asked for
  std::size_t ahead_at = 0;
  HeldShareLock lock;
  bool regular = false;
  // The last read ahead of a regular file came back short: the file ended there. The next
  // read that finds nothing ahead answers the end without asking the file; the one after it
  // asks again, so a file that grew meanwhile is read on.
  bool end_seen = false;
  // Nothing has been read or moved yet, and then: the first block held the whole file.
  bool at_start = true;
  bool whole = false;
  // A file opened to read without a share mode, by the path as written (else empty): kept
  // at its close when it was read whole in one block and had not changed for a while.
  std::string kept_as;
  std::string kept_dos_path;  // ... and the path the program gave
  struct stat opened {};
  bool settled = false;

  std::size_t Unread() const { return ahead.size() - ahead_at; }
};

// A text file read whole in one block and closed, kept open with its block: the next open
// of the same path takes it, when the path still names that file as it was, instead of
// opening and reading it again (a door plays its prompt file over and over). What can have
// changed shows in the file's identity, size and times: a file changed within the last
// seconds before it was opened (timestamps are coarse on some file systems) is not kept.
constexpr time_t kSettledSeconds = 2;
struct KeptText {
  int fd = -1;
  std::string host;
  std::string dos_path;
  struct stat opened {};
  std::vector<unsigned char> block;
};
KeptText g_kept;

void DropKeptText() {
  if (g_kept.fd >= 0) ::close(g_kept.fd);
  g_kept = KeptText{};
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Unchanged(const struct stat& now, const struct stat& then) {
  return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
         now.st_mode == then.st_mode && SameTime(now.st_mtim, then.st_mtim) && SameTime(now.st_ctim, then.st_ctim);
}

bool SettledBefore(const struct stat& st, const timespec& opened_at) {
  return st.st_ctim.tv_sec + kSettledSeconds <= opened_at.tv_sec && st.st_mtim.tv_sec + kSettledSeconds <= opened_at.tv_sec;
}

// Handles this layer opened; anything else (the terminal, the caller's line) is not a DOS
// file and must not be read, written or closed through it. Each keeps what its share lock
// holds and what was read ahead beside it.
std::unordered_map<int, OpenFile> g_open_files;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first name in dir (in byte order, so the choice never depends on the directory's
// own order) whose DOS form equals the DOS name ignoring case.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view dos_name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (SameIgnoringCase(DosNameOf(entry), dos_name) && (!best || entry < *best)) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

// ---- Drives ------------------------------------------------------------------------------

std::optional<std::string> DriveVariable(char letter) {
  const std::string name = std::string("TUVO_DRIVE_") + letter;
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The directory a drive stands for, as configured (the root when unset).
std::string DriveDir(char letter) { return DriveVariable(letter).value_or("/"); }

std::string WithoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return WithoutTrailingSlashes(path);
}

// When path lies in dir (or is dir), the part of path below dir.
std::optional<std::string> Below(const std::string& path, const std::string& dir) {
  if (dir == "/") return path.substr(1);
  if (path == dir) return std::string();
  if (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/')
    return path.substr(dir.size() + 1);
  return std::nullopt;
}

struct DrivePlace {
  char letter = 0;
  std::string rest;  // below the drive's directory, with "/"
};

// The set drive whose directory holds an absolute host path; the deepest one when several
// do (a drive mapped onto a directory of another), the first letter on a tie.
std::optional<DrivePlace> DriveOf(const std::string& host_path) {
  std::optional<DrivePlace> found;
  std::size_t found_depth = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto value = DriveVariable(letter);
    if (!value) continue;
    for (const std::string& dir : {Canonical(*value), WithoutTrailingSlashes(*value)}) {
      const auto rest = Below(host_path, dir);
      if (!rest) continue;
      const std::size_t depth = dir == "/" ? 0 : dir.size();
      if (!found || depth > found_depth) {
        found = DrivePlace{letter, *rest};
        found_depth = depth;
      }
      break;
    }
  }
  return found;
}

std::string CurrentHostDir() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

// True when some TUVO_DRIVE_A..Z is set, not empty. One pass over the environment, which
// getenv would make for each letter; the first entry of a name is the one that counts.
bool AnyDriveSet() {
  constexpr std::string_view kPrefix = "TUVO_DRIVE_";
  std::uint32_t seen = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* e = *entry;
    if (std::strncmp(e, kPrefix.data(), kPrefix.size()) != 0) continue;
    const char letter = e[kPrefix.size()];
    if (letter < 'A' || letter > 'Z' || e[kPrefix.size() + 1] != '=') continue;
    const std::uint32_t bit = 1u << (letter - 'A');
    if (seen & bit) continue;
    seen |= bit;
    if (e[kPrefix.size() + 2] != '\0') return true;
  }
  return false;
}

// The current drive: the set drive holding the current directory, 0 when none does (so
// without any set drive the directory need not be asked).
char CurrentDrive() {
  if (!AnyDriveSet()) return 0;
  const auto place = DriveOf(CurrentHostDir());
  return place ? place->letter : 0;
}

// A host path as a DOS text: names in CP437, "\\" between them.
std::string Backslashed(std::string_view path) {
  std::string out = DosNameOf(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// ---- Errors ------------------------------------------------------------------------------

std::string ParentOf(const std::string& host_path) {
  const auto slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

// The DOS error for a failed call on host_path: a missing file is 2 when its directory
// exists, else 3.
int DosErrorOf(int error, const std::string& host_path) {
  switch (error) {
    case ENOENT:
      return IsDirectory(ParentOf(host_path)) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EBADF:
      return kDosInvalidHandle;
    case EXDEV:
      return kDosNotSameDevice;
    default:  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ETXTBSY, EBUSY, ...
      return kDosAccessDenied;
  }
}

int HandleError(int error) { return error == EBADF ? kDosInvalidHandle : kDosAccessDenied; }

[[gnu::hot]] bool IsOurs(int handle) { return g_open_files.count(handle) != 0; }

int Remember(int fd, int& handle, std::size_t block = 0, HeldShareLock lock = {}, bool regular = false) {
  OpenFile file;
  file.block = block;
  file.lock = lock;
  file.regular = regular;
  g_open_files[fd] = std::move(file);
  handle = fd;
  return kDosOk;
}

// The kept text file as a new open of host, when host still names it unchanged; else it is
// closed. (host may be g_kept.host itself: it is not read after the kept file is dropped or
// taken.)
bool TakeKeptText(const std::string& host, int& handle) {
  if (g_kept.fd < 0) return false;
  if (g_kept.host != host) {
    DropKeptText();
    return false;
  }
  if (!FileUnchangedAsWatched(host)) {
    // A file opened again and again is watched, so that the next opens need no stat.
    WatchFileChanges(host, g_kept.fd, g_kept.opened);
    struct stat now {};
    if (::stat(host.c_str(), &now) != 0 || !Unchanged(now, g_kept.opened)) {
      DropKeptText();
      StopWatchingFileChanges();  // the watch may be on the file that was replaced
      return false;
    }
    FileFoundUnchanged(host);
  }
  Remember(g_kept.fd, handle, kTextBlockBytes, {}, true);
  OpenFile& file = g_open_files[g_kept.fd];
  file.ahead = std::move(g_kept.block);
  file.end_seen = true;
  file.at_start = false;
  file.whole = true;
  file.kept_as = std::move(g_kept.host);
  file.kept_dos_path = std::move(g_kept.dos_path);
  file.opened = g_kept.opened;
  file.settled = true;
  g_kept = KeptText{};
  return true;
}

// Puts the file's position back to where the program has read, dropping what was read
// ahead: before anything that uses or changes the position.
void GiveBackReadAhead(int handle) {
  OpenFile& file = g_open_files[handle];
  if (file.Unread() > 0) ::lseek(handle, -static_cast<off_t>(file.Unread()), SEEK_CUR);
  file.ahead.clear();
  file.ahead_at = 0;
  file.end_seen = false;
  file.at_start = false;
  file.whole = false;
}

// Reads straight from the file until count bytes or its end.
int ReadFile(int handle, unsigned char* out, std::size_t count, std::size_t& got) {
  while (got < count) {
    const ssize_t n = ::read(handle, out + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return HandleError(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

// ---- Directory search ----------------------------------------------------------------------

// DOS wildcards over the whole name, ignoring case: "*" any run, "?" one character. A
// pattern ending in ".*" also matches the names without that extension, so "*.*" matches
// every name and "FOO.*" matches "FOO".
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  return pattern.substr(p) == ".*";
}

std::uint32_t PackedDosTime(std::time_t t) {
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr || local.tm_year < 80) return (1u << 5 | 1u) << 16;
  const int years = std::min(local.tm_year - 80, 127);  // seven bits: up to 2107
  const std::uint32_t date = static_cast<std::uint32_t>(
      (years << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const std::uint32_t time = static_cast<std::uint32_t>(
      (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return date << 16 | time;
}

// Fills rec from the next listed entry that matches its pattern and attribute mask.
int NextMatch(SearchRec& rec) {
  while (rec.next_index < rec.entries.size()) {
    const std::string& host_name = rec.entries[rec.next_index++];
    const std::string name = DosNameOf(host_name);
    if (!WildcardMatch(rec.pattern, name)) continue;
    struct stat st;
    const std::string path = Join(rec.host_dir, host_name);
    if (::stat(path.c_str(), &st) != 0) continue;  // vanished, or a dangling link
    std::uint8_t attr = 0;
    const bool dot_entry = name == "." || name == "..";
    if (S_ISDIR(st.st_mode)) {
      attr |= kAttrDirectory;
    } else {
      attr |= kAttrArchive;
    }
    if (name[0] == '.' && !dot_entry) attr |= kAttrHidden;
    if (::access(path.c_str(), W_OK) != 0) attr |= kAttrReadOnly;
    // Hidden and directory entries only when asked for; normal files always.
    if ((attr & (kAttrHidden | kAttrDirectory)) & ~rec.wanted) continue;
    rec.attr = attr;
    rec.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    rec.time = PackedDosTime(st.st_mtime);
    rec.name = name;
    return kDosOk;
  }
  rec.entries.clear();
  return kDosNoMoreFiles;
}

}  // namespace

// ---- Paths ---------------------------------------------------------------------------------

namespace {

struct PathStart {
  std::string base;  // where the path starts: empty for the current directory
  std::string_view rest;
  bool whole = false;  // the path is only a drive, whose place is base ("." when empty)
};

PathStart StartOf(std::string_view dos_path) {
  // DOS takes a name up to its NUL (ASCIIZ).
  std::string_view p = dos_path.substr(0, dos_path.find('\0'));
  std::string base;
  if (p.size() >= 2 && p[1] == ':' && AsciiUpper(p[0]) >= 'A' && AsciiUpper(p[0]) <= 'Z') {
    const char letter = AsciiUpper(p[0]);
    p.remove_prefix(2);
    if (!p.empty() && IsSeparator(p[0])) {
      base = DriveDir(letter);
    } else {
      // Drive-relative: from the drive's current directory, which is the process's one on
      // the current drive (and on an unset drive while no set drive holds the current
      // directory: all of those are the one root), else the drive's directory.
      const char current = CurrentDrive();
      const bool from_cwd = current == letter || (current == 0 && !DriveVariable(letter));
      if (!from_cwd) base = DriveDir(letter);
      if (base.empty() && p.empty()) return {".", {}, true};
    }
  } else if (!p.empty() && IsSeparator(p[0])) {
    // The root of the current drive.
    const char current = CurrentDrive();
    base = current != 0 ? DriveDir(current) : "/";
  }

  return {base, p, false};
}

// The components after start in host form; with matching, each that does not exist as
// written is looked up ignoring case, until one matches nothing.
std::string Walk(const PathStart& start, bool matching) {
  const std::string_view p = start.rest;
  std::string out = start.base;
  std::string lookup = start.base;  // the directory the next component is looked up in
  bool found_so_far = matching;
  std::size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && IsSeparator(p[i])) ++i;
    std::size_t end = i;
    while (end < p.size() && !IsSeparator(p[end])) ++end;
    if (end == i) break;
    const std::string_view dos_component = p.substr(i, end - i);
    std::string component = HostNameOf(dos_component);
    i = end;
    if (component != "." && component != ".." && found_so_far) {
      const std::string as_written = lookup.empty() ? component : Join(lookup, component);
      if (!Exists(as_written)) {
        if (auto match = FindIgnoringCase(lookup, dos_component)) {
          component = *match;
        } else {
          found_so_far = false;  // a new name: it and what follows stay as written
        }
      }
    }
    out = out.empty() ? component : Join(out, component);
    lookup = out;
  }
  if (!p.empty() && IsSeparator(p.back()) && !out.empty() && out.back() != '/') out += '/';
  return out;
}

// The path with every component as written: HostPath's answer whenever it exists so.
std::string AsWritten(const PathStart& start) { return start.whole ? start.base : Walk(start, false); }

}  // namespace

// A path that exists as written needs one look instead of one a component.
std::string HostPath(std::string_view dos_path) {
  const PathStart start = StartOf(dos_path);
  if (start.whole) return start.base;
  if (std::string written = Walk(start, false); Exists(written)) return written;
  return Walk(start, true);
}

std::string DosPathOf(std::string_view host_path) {
  const std::string path(host_path);
  if (path.empty() || path[0] != '/') return Backslashed(path);
  if (const auto place = DriveOf(path))
    return std::string(1, place->letter) + ":\\" + Backslashed(place->rest);
  if (CurrentDrive() != 0) {
    // "\" now means the current drive's root: name the place through a drive that stands
    // for the whole file system instead.
    for (char letter : std::string_view("CDEFGHIJKLMNOPQRSTUVWXYZAB"))
      if (!DriveVariable(letter)) return std::string(1, letter) + ":" + Backslashed(path);
  }
  return Backslashed(path);
}

// ---- Files ---------------------------------------------------------------------------------

namespace {
int DosOpenAnew(std::string_view path, int flags, ShareLock lock, int& handle);
}  // namespace

int DosOpen(std::string_view path, std::uint8_t open_mode, int& handle) {
  handle = -1;
  int flags = 0;
  switch (open_mode & 0x07) {
    case kOpenRead: flags = O_RDONLY; break;
    case kOpenWrite: flags = O_WRONLY; break;
    case kOpenReadWrite: flags = O_RDWR; break;
    default: return kDosInvalidAccess;
  }
  ShareLock lock = ShareLock::kNone;
  switch (open_mode & 0x70) {
    case kShareCompat:
    case kShareDenyNone: break;
    case kShareDenyWrite: lock = ShareLock::kShared; break;
    case kShareDenyAll:
    case kShareDenyRead: lock = ShareLock::kExclusive; break;
    default: return kDosInvalidAccess;
  }
  const bool keepable = flags == O_RDONLY && lock == ShareLock::kNone;
  // The kept file's own path again, from the root and with no drive set: it names the same
  // host path as before, which needs no working out.
  if (keepable && g_kept.fd >= 0 && !path.empty() && IsSeparator(path.front()) && path == g_kept.dos_path &&
      !AnyDriveSet())
    return TakeKeptText(g_kept.host, handle) ? kDosOk : DosOpenAnew(path, flags, lock, handle);
  return DosOpenAnew(path, flags, lock, handle);
}

namespace {

int DosOpenAnew(std::string_view path, int flags, ShareLock lock, int& handle) {
  // A file that opens as written is the one the case-insensitive walk would find.
  const PathStart start = StartOf(path);
  std::string host = AsWritten(start);
  const bool keepable = flags == O_RDONLY && lock == ShareLock::kNone;
  if (keepable && TakeKeptText(host, handle)) return kDosOk;
  timespec opened_at{};
  clock_gettime(CLOCK_REALTIME_COARSE, &opened_at);  // the clock file times are taken from
  for (int tries = 1;; ++tries) {
    int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !start.whole) {
      host = Walk(start, true);
      fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) return DosErrorOf(errno, host);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // DOS opens no directory
      ::close(fd);
      return kDosAccessDenied;
    }
    HeldShareLock held;
    if (TakeShareLock(fd, flags, lock, held)) {
      const bool reads_ahead = flags == O_RDONLY && lock != ShareLock::kNone;
      Remember(fd, handle, reads_ahead ? kReadAheadBytes : 0, held, S_ISREG(st.st_mode));
      if (keepable && S_ISREG(st.st_mode) && host == AsWritten(start)) {
        OpenFile& file = g_open_files[fd];
        file.kept_as = host;
        file.kept_dos_path = std::string(path);
        file.opened = st;
        file.settled = SettledBefore(st, opened_at);
      }
      return kDosOk;
    }
    ::close(fd);
    // A sharing violation on a read: another node writing the file back, a tool renaming a
    // new one over it. Doors on shared drives tried again for a moment before they gave up.
    if (flags != O_RDONLY || tries >= kShareRetryTries) return kDosAccessDenied;
    SleepMs(kShareRetryMs);
  }
}

// Create or empty; with in_shared_dir a symbolic link in the file's place is not followed
// and anything but a plain file (a FIFO, a device) is refused before it is emptied.
int CreateFile(std::string_view path, int& handle, bool in_shared_dir) {
  handle = -1;
  const std::string host = HostPath(path);
  const int extra = in_shared_dir ? O_NOFOLLOW | O_NONBLOCK : 0;
  const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | extra, 0666);
  if (fd < 0) return in_shared_dir && errno == ELOOP ? kDosAccessDenied : DosErrorOf(errno, host);
  struct stat st;
  if (in_shared_dir && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return kDosAccessDenied;
  }
  // A file another open holds with a share mode is not emptied under it (DOS refuses the
  // create with 5 as well).
  if (FileLockedByAnother(fd)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  const bool emptied = ::ftruncate(fd, 0) == 0;
  const int error = errno;
  if (!emptied) {
    ::close(fd);
    return DosErrorOf(error, host);
  }
  if (in_shared_dir) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return Remember(fd, handle);
}

}  // namespace

int DosCreate(std::string_view path, int& handle) { return CreateFile(path, handle, false); }

int DosCreateInSharedDir(std::string_view path, int& handle) { return CreateFile(path, handle, true); }

[[gnu::hot]] int DosRead(int handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (!IsOurs(handle)) return kDosInvalidHandle;
  auto* out = static_cast<unsigned char*>(buffer);
  OpenFile& file = g_open_files[handle];
  if (file.block == 0) return ReadFile(handle, out, count, got);
  while (got < count) {
    if (file.Unread() == 0) {
      if (file.end_seen) {
        if (got == 0) file.end_seen = false;  // the end answered; the next read asks again
        break;
      }
      if (count - got >= file.block) {
        file.at_start = file.whole = false;
        return ReadFile(handle, out, count, got);
      }
      file.ahead.resize(file.block);
      file.ahead_at = 0;
      ssize_t n = 0;
      do n = ::read(handle, file.ahead.data(), file.block); while (n < 0 && errno == EINTR);
      if (n < 0) {
        file.ahead.clear();
        return HandleError(errno);
      }
      file.ahead.resize(static_cast<std::size_t>(n));
      file.end_seen = file.regular && static_cast<std::size_t>(n) < file.block;
      file.whole = file.at_start && file.end_seen;
      file.at_start = false;
      if (n == 0) break;  // the end of the file
    }
    const std::size_t take = std::min(count - got, file.Unread());
    std::memcpy(out + got, file.ahead.data() + file.ahead_at, take);
    file.ahead_at += take;
    got += take;
  }
  return kDosOk;
}

int DosWrite(int handle, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  if (!IsOurs(handle)) return kDosInvalidHandle;
  GiveBackReadAhead(handle);
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (written < count) {
    const ssize_t n = ::write(handle, in + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EFBIG) break;  // a full disk is a short write, as on DOS
      return HandleError(errno);
    }
    if (n == 0) break;
    written += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

void DosReadInBlocks(int handle) {
  const auto open = g_open_files.find(handle);
  if (open != g_open_files.end() && open->second.block == 0) open->second.block = kTextBlockBytes;
}

int DosSeek(int handle, std::int64_t position) {
  if (!IsOurs(handle)) return kDosInvalidHandle;
  if (position < 0) return kDosSeekError;
  GiveBackReadAhead(handle);
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return kDosSeekError;
  return kDosOk;
}

int DosFilePos(int handle, std::int64_t& position) {
  position = 0;
  if (!IsOurs(handle)) return kDosInvalidHandle;
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0) return HandleError(errno);
  position = at - static_cast<off_t>(g_open_files[handle].Unread());
  return kDosOk;
}

int DosFileSize(int handle, std::int64_t& size) {
  size = 0;
  if (!IsOurs(handle)) return kDosInvalidHandle;
  struct stat st;
  if (::fstat(handle, &st) != 0) return HandleError(errno);
  size = st.st_size;
  return kDosOk;
}

int DosTruncate(int handle) {
  if (!IsOurs(handle)) return kDosInvalidHandle;
  GiveBackReadAhead(handle);
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(handle, at) != 0) return HandleError(errno);
  return kDosOk;
}

int DosClose(int handle) {
  const auto open = g_open_files.find(handle);
  if (open == g_open_files.end()) return kDosInvalidHandle;
  if (OpenFile& file = open->second; file.whole && file.settled && !file.kept_as.empty()) {
    DropKeptText();
    g_kept = KeptText{handle, std::move(file.kept_as), std::move(file.kept_dos_path), file.opened, std::move(file.ahead)};
    g_open_files.erase(open);
    return kDosOk;
  }
  ReleaseShareLock(open->second.lock);
  g_open_files.erase(open);  // what was read ahead goes with it
  ::close(handle);  // the share lock goes with the open
  return kDosOk;
}

int DosDelete(std::string_view path) {
  const std::string host = HostPath(path);
  if (::unlink(host.c_str()) != 0) return DosErrorOf(errno, host);
  return kDosOk;
}

namespace {

ssize_t WriteOnce(int fd, std::string_view bytes) {
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

// After a short append of `written` bytes: the write after a short one gives the system's
// reason (a full disk, the file size limit); if it goes in after all, the line is whole.
// Otherwise the piece is cut off again, unless another process has appended behind it since.
int FinishShortAppend(int fd, std::string_view bytes, std::size_t written) {
  const ssize_t rest = WriteOnce(fd, bytes.substr(written));
  if (rest >= 0 && static_cast<std::size_t>(rest) == bytes.size() - written) return 0;
  const int error = rest < 0 ? errno : ENOSPC;
  const off_t after = ::lseek(fd, 0, SEEK_CUR);
  const off_t piece = static_cast<off_t>(written + static_cast<std::size_t>(std::max<ssize_t>(rest, 0)));
  struct stat st;
  if (after >= piece && ::fstat(fd, &st) == 0 && st.st_size == after) (void)::ftruncate(fd, after - piece);
  return error;
}

}  // namespace

int DosAppendLine(std::string_view path, std::string_view bytes, int* system_error) {
  const std::string host = HostPath(path);
  int error = 0;
  // O_APPEND puts the file position at the end inside each write, so a line of another
  // process can never land in the middle of this one.
  const int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = errno;
  } else {
    const ssize_t n = WriteOnce(fd, bytes);
    if (n < 0)
      error = errno;
    else if (static_cast<std::size_t>(n) < bytes.size())
      error = FinishShortAppend(fd, bytes, static_cast<std::size_t>(n));
    ::close(fd);
  }
  if (system_error != nullptr) *system_error = error;
  if (error == 0) return kDosOk;
  return fd < 0 ? DosErrorOf(error, host) : HandleError(error);
}

int DosRename(std::string_view from, std::string_view to) {
  const std::string host_from = HostPath(from);
  const std::string host_to = HostPath(to);
  struct stat st;
  if (::lstat(host_from.c_str(), &st) != 0) return DosErrorOf(errno, host_from);
  if (Exists(host_to)) return kDosAccessDenied;  // DOS never replaces a file by renaming
  if (::rename(host_from.c_str(), host_to.c_str()) != 0) return DosErrorOf(errno, host_to);
  return kDosOk;
}

// ---- Directory search ----------------------------------------------------------------------

int FindFirst(std::string_view pattern, std::uint8_t attr, SearchRec& rec) {
  rec = SearchRec{};
  std::size_t split = pattern.find_last_of("\\/:");
  split = split == std::string_view::npos ? 0 : split + 1;
  const std::string_view dir = pattern.substr(0, split);
  rec.pattern = std::string(pattern.substr(split));
  rec.wanted = attr;
  rec.host_dir = dir.empty() ? "." : HostPath(dir);
  if (attr == kAttrVolumeId) return kDosNoMoreFiles;  // a volume label search: none here
  DIR* d = ::opendir(rec.host_dir.c_str());
  if (d == nullptr) return errno == EACCES ? kDosAccessDenied : kDosPathNotFound;
  const bool root = Canonical(rec.host_dir) == "/";
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (root && (name == "." || name == "..")) continue;  // a DOS root has neither
    rec.entries.emplace_back(name);
  }
  ::closedir(d);
  std::sort(rec.entries.begin(), rec.entries.end());
  return NextMatch(rec);
}

int FindNext(SearchRec& rec) { return NextMatch(rec); }

// ---- Current directory, environment, program --------------------------------------------

std::string GetCurrentDir() { return DosPathOf(CurrentHostDir()); }

int ChangeDir(std::string_view path) {
  if (path.empty()) return kDosPathNotFound;
  const std::string host = HostPath(path);
  if (::chdir(host.c_str()) != 0) return errno == EACCES ? kDosAccessDenied : kDosPathNotFound;
  return kDosOk;
}

std::string GetEnv(std::string_view name) {
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos)
    return {};
  const char* v = std::getenv(std::string(name).c_str());
  // A Linux environment holds UTF-8 (RA=/bbs/Räder): the program sees it as DOS text, which
  // HostPath turns back into the same directory.
  return v ? DosNameOf(v) : "";
}

std::string ProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return DosPathOf(std::string_view(buffer, static_cast<std::size_t>(n)));
}

void ResetDosFiles() {
  while (!g_open_files.empty()) DosClose(g_open_files.begin()->first);
  DropKeptText();
  StopWatchingFileChanges();
}
