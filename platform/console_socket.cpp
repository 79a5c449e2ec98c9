#include "platform/console_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/wait.h"

namespace {

// A client that connects must say what it wants within this time and this many bytes.
constexpr std::int64_t kHelloWaitMs = 2000;
constexpr std::size_t kHelloMax = 128;

enum class Stage { kNone, kHello, kAttached };

struct Client {
  int fd = -1;
  Stage stage = Stage::kNone;
  std::string hello;
  std::int64_t hello_deadline_ms = 0;
  PresenterShadow shadow;
  PresenterTerminal terminal;
  std::string pending;  // the frame being sent; the next one is made when it is gone
};

struct Server {
  int listen_fd = -1;
  std::string path;
  Client client;
  ConsoleStatusProvider status = nullptr;
  ConsoleNoticeHook notice = nullptr;
  bool refusal_noticed = false;
};

Server g_server;

// Reads errno, so it must run before any cleanup call that could change it.
std::string Reason(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

void SendAll(int fd, std::string_view bytes) {
  // Short messages to a peer that is about to be closed: what does not fit is dropped.
  (void)send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about `"\t" + std::string&&`.
std::string StatusLine() {
  std::string line(kConsoleStatusTag);
  if (g_server.status != nullptr) line.append("\t").append(g_server.status());
  line.append("\n");
  return line;
}

// Does nothing without a client, so error paths and ConsoleSocketStop can call it freely. The
// keyboard and the watch let go of the descriptor before close, because the system may give the
// same number to the next connection. The final reset also drops a half-sent frame and the old
// shadow.
void CloseClient() {
  Client& c = g_server.client;
  if (c.fd < 0) return;
  if (c.stage == Stage::kAttached) SetKeyboardInput(-1);
  UnwatchDescriptor(c.fd);
  close(c.fd);
  c = Client{};
}

// The uid comes from the kernel's record of the connection, not from anything the client sends.
bool PeerOf(int fd, uid_t& uid) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  uid = cred.uid;
  return true;
}

// Takes over fd and closes it. The notice is given once, however many clients are refused; the
// flag lasts through ConsoleSocketStop and is cleared by ResetConsoleSocket.
void Refuse(int fd, uid_t uid) {
  SendAll(fd, "This node's console belongs to another user.\r\n");
  close(fd);
  if (!g_server.refusal_noticed && g_server.notice != nullptr) {
    g_server.notice("Console: refused a client of user " + std::to_string(uid) + ".");
    g_server.refusal_noticed = true;
  }
}

void AcceptClients() {
  for (;;) {
    const int fd = accept4(g_server.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    uid_t uid = 0;
    if (!PeerOf(fd, uid) || !ConsolePeerAllowed(uid, geteuid())) {
      Refuse(fd, uid);
      continue;
    }
    // Sent before the check for an attached client, so that a listing also gets its answer while
    // the node is taken.
    SendAll(fd, StatusLine());
    Client& c = g_server.client;
    if (c.fd >= 0) {
      SendAll(fd, "Another sysop is attached to this node.\r\n");
      close(fd);
      continue;
    }
    c.fd = fd;
    c.stage = Stage::kHello;
    c.hello_deadline_ms = SteadyMs() + kHelloWaitMs;
    // Watched so that the request line can end a wait; TakeHello or CloseClient removes the watch.
    WatchDescriptor(fd);
  }
}

// "list" ends the connection after the status line; "attach [truecolor]" takes the screen.
void TakeHello() {
  Client& c = g_server.client;
  char bytes[kHelloMax];
  for (;;) {
    const ssize_t n = recv(c.fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n > 0) {
      c.hello.append(bytes, static_cast<std::size_t>(n));
      // A request may arrive in pieces, so they collect here. Without a line end, more than 128
      // bytes stop the reading and the check below closes the client.
      if (c.hello.find('\n') != std::string::npos || c.hello.size() > kHelloMax) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The deadline is looked at only when there is nothing to read, on a service pass.
      if (SteadyMs() > c.hello_deadline_ms) CloseClient();
      return;
    }
    CloseClient();  // gone before it said anything
    return;
  }
  const std::size_t end = c.hello.find('\n');
  if (end == std::string::npos) {
    CloseClient();
    return;
  }
  const std::string request = c.hello.substr(0, end);
  if (request.rfind("attach", 0) != 0) {
    CloseClient();
    return;
  }
  c.stage = Stage::kAttached;
  c.terminal.true_colour = request.find("truecolor") != std::string::npos;
  c.shadow = PresenterShadow{};
  // The clearing goes out as the first pending bytes. It matches the empty shadow, so the first
  // frame, made on a later pass, is drawn onto a blank terminal.
  c.pending = "\x1B[0m\x1B[H\x1B[2J";
  // Whatever came after the request line already is the sysop's typing.
  const std::string typed = c.hello.substr(end + 1);
  c.hello.clear();
  UnwatchDescriptor(c.fd);  // the keyboard watches it from now on
  SetKeyboardInput(c.fd);
  if (!typed.empty()) QueueLocalKeys(typed);
}

// Polls with a zero timeout and reads nothing, since incoming bytes belong to the keyboard.
bool ClientHungUp() {
  pollfd p{g_server.client.fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void SendFrame() {
  Client& c = g_server.client;
  // The screen is sampled only when nothing is pending, so a slow client misses states in between
  // instead of building up a queue.
  if (c.pending.empty()) c.pending = PresentDifferences(c.shadow, TakeScreenFrame(), c.terminal);
  while (!c.pending.empty()) {
    const ssize_t n = send(c.fd, c.pending.data(), c.pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      c.pending.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // the client is slow: this frame waits, no other
    CloseClient();
    return;
  }
}

// A socket at path that answers belongs to a running door; one that refuses is left over.
bool HeldByLiveDoor(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool live = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return live;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/run/x/s" gives "/run/x", "/s" gives "/", and a bare "s" gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

bool EnsurePrivateDirectory(const std::string& dir, std::string& error) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason(dir);
    return false;
  }
  struct stat found {};
  if (lstat(dir.c_str(), &found) != 0) {
    error = Reason(dir);
    return false;
  }
  // lstat does not follow a symbolic link, so a link fails the directory test. Mode 0750 leaves
  // 050 under the mask and is refused; 0700 leaves 0.
  if (!S_ISDIR(found.st_mode) || found.st_uid != geteuid() || (found.st_mode & 077) != 0) {
    error = dir + ": not a private directory of this user (mode 0700)";
    return false;
  }
  return true;
}

std::string ConsoleSocketDir(const std::string& node_dir) {
  if (!node_dir.empty() && access(node_dir.c_str(), W_OK) == 0) return node_dir + "/tuvo";
  return RuntimeConsoleDir();
}

std::string RuntimeConsoleDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty value is passed over in favour of the per-user directory under /tmp.
  if (runtime != nullptr && *runtime == '/') return std::string(runtime) + "/tuvo";
  return "/tmp/tuvo-" + std::to_string(geteuid());
}

bool ConsoleSocketStart(const std::string& path, std::string& error) {
  ConsoleSocketStop();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A length equal to the array is refused too, as the copy below includes the terminating zero.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    error = path + ": too long for a socket path";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const std::string dir = ParentOf(path);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason(dir);
    return false;
  }
  struct stat found {};
  if (lstat(path.c_str(), &found) == 0) {
    if (!S_ISSOCK(found.st_mode)) {
      error = path + ": exists and is not a socket";
      return false;
    }
    if (HeldByLiveDoor(address)) {
      error = path + ": held by a running door";
      return false;
    }
    // bind fails on a name that exists, so the leftover socket has to go first.
    unlink(path.c_str());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = Reason("socket");
    return false;
  }
  // Masking with 0177 makes bind create the socket as 0600 from the start. The mask is
  // process-wide, so it is put back at once.
  const mode_t previous = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(previous);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
    error = Reason(path);
    close(fd);
    // Only a name this call created is removed.
    if (bound == 0) unlink(path.c_str());
    return false;
  }
  g_server.listen_fd = fd;
  g_server.path = path;
  WatchDescriptor(fd);
  SetPresentHook(ConsoleSocketService);
  return true;
}

void ConsoleSocketStop() {
  if (g_server.listen_fd < 0) return;
  CloseClient();
  SetPresentHook(nullptr);
  UnwatchDescriptor(g_server.listen_fd);
  close(g_server.listen_fd);
  unlink(g_server.path.c_str());
  g_server.listen_fd = -1;
  g_server.path.clear();
}

bool ConsoleSocketServing() { return g_server.listen_fd >= 0; }

const std::string& ConsoleSocketPath() { return g_server.path; }

void ConsoleSocketService() {
  if (g_server.listen_fd < 0) return;
  AcceptClients();
  Client& c = g_server.client;
  if (c.stage == Stage::kHello) TakeHello();
  // TakeHello may have closed the client, which resets the stage, so it is tested afresh here.
  if (c.stage != Stage::kAttached) return;
  if (ClientHungUp()) {
    CloseClient();  // the sysop walked away: the door goes on
    return;
  }
  SendFrame();
}

namespace {

// What waits for the client, sent as far as it takes it without waiting; a slow client gets
// the rest with the next frame, a gone one is closed then.
void SendPendingNow(Client& c) {
  while (!c.pending.empty()) {
    const ssize_t n = send(c.fd, c.pending.data(), c.pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      c.pending.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// After the frame on its way (the client's terminal must be at a sequence's end), the screen
// cleared; the next frame draws the whole screen again.
void ClearClientScreen(Client& c, std::string_view line) {
  c.pending.append("\x1B[0m\x1B[H\x1B[2J").append(line);
  c.shadow = PresenterShadow{};
  SendPendingNow(c);
}

}  // namespace

void ConsoleSocketShowLine(std::string_view line) {
  Client& c = g_server.client;
  if (c.stage != Stage::kAttached) return;
  ClearClientScreen(c, std::string(line) + "\r\n");
}

int ConsoleSocketLendClient() {
  Client& c = g_server.client;
  if (c.stage != Stage::kAttached) return -1;
  ClearClientScreen(c, "\x1B[?25h");
  // A frame not yet gone whole would leave the client's terminal inside a sequence.
  return c.pending.empty() ? c.fd : -1;
}

void ConsoleSocketTakeClientBack() {
  Client& c = g_server.client;
  if (c.stage != Stage::kAttached) return;
  c.shadow = PresenterShadow{};
  c.pending = "\x1B[0m\x1B[?25h\x1B[H\x1B[2J";
}

void SetConsoleStatusProvider(ConsoleStatusProvider provider) { g_server.status = provider; }
void SetConsoleNoticeHook(ConsoleNoticeHook hook) { g_server.notice = hook; }

bool ConsolePeerAllowed(uid_t peer, uid_t own) { return peer == own || peer == 0; }

// Unlike ConsoleSocketStop, this also forgets the status provider and the notice hook.
void ResetConsoleSocket() {
  ConsoleSocketStop();
  g_server = Server{};
}
