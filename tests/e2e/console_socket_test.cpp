// A door without a terminal (TUVO_CONSOLE=socket:PATH) with a caller on a socket pair, and
// the sysop attaching with the real tuvo-console in a pseudo-terminal: both screens drawn by
// libvterm.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/pty_child.h"
#include "support/remote_door_board.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vterm_test::Screen;

// Each test starts the door as a child process with the caller's line on descriptor 3, waits until
// the socket exists and the caller sees the list, and then connects a client: the tool in a
// pseudo-terminal, the tool through a shell, or a bare socket. RunUntil() drives the door and the
// attached client: it feeds their output to the two screens, notes a hang-up and reaps ended
// children, so its conditions can ask about screens, pids and files. A pid of -1 means not started
// or already reaped; the exit status is kept beside it.
constexpr auto kTimeout = std::chrono::seconds(20);

class ConsoleSocketTest : public RemoteDoorBoard {
 protected:
  void SetUp() override {
    RemoteDoorBoard::SetUp();
    // The door is given this full path, while the client gets the directory and the node number,
    // so the two must agree on the file name.
    socket_ = Path("consoles/node1.sock");
  }
  void TearDown() override {
    // Reap() sets the pid of an ended child to -1, which must not reach kill(): there it would
    // mean every process the test may signal.
    for (pid_t pid : {door_, client_})
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    if (caller_fd_ >= 0) ::close(caller_fd_);
    if (client_master_ >= 0) ::close(client_master_);
    RemoteDoorBoard::TearDown();
  }

  void StartDoor() {
    // The pair stands in for the caller's line: the door gets one end as descriptor 3, and the
    // test plays the caller on the other.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door_ = ::fork();
    if (door_ == 0) {
      ::close(pair[0]);
      ::dup2(pair[1], 3);
      // Opened after descriptor 3 is taken. If pair[0] was 3 and has just been closed, an earlier
      // open() could be given that number, and the dup2() onto 3 would then replace it.
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
      ::setsid();  // no controlling terminal: the node runs headless
      ::setenv("TUVO_FOSSIL", "fd:3+raw", 1);
      ::setenv("TUVO_CONSOLE", ("socket:" + socket_).c_str(), 1);
      ::setenv("RA", dir_.c_str(), 1);
      const std::string door = Path("veldran");
      ::execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pair[1]);
    // The test has closed its copy of the door's end, so a later read of 0 bytes here means that
    // the door has hung up.
    caller_fd_ = pair[0];
  }

  void StartClient(const std::string& node = "1") {
    client_ = pty_test::ForkInPty(client_master_, 25, 80);
    if (client_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("COLORTERM");
      const std::string tool = std::string(TUVO_BINARY_DIR) + "/tools/tuvo-console";
      const std::string dir = Path("consoles");
      ::execl(tool.c_str(), tool.c_str(), "--dir", dir.c_str(), node.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // A second client in the same test starts from a blank screen; otherwise ShowsList() could be
    // satisfied by what the first one left. client_output_ is not cleared and goes on collecting.
    client_screen_.Clear();
  }

  void ClientTypes(const std::string& keys) const {
    EXPECT_EQ(::write(client_master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Feeds both screens until done() says so, the door ends, or the time is up.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kTimeout;
    // The end of a child does not stop this loop. A test that waits for one asks for door_ < 0 or
    // client_ < 0, which Reap() brings about.
    while (Clock::now() < deadline) {
      if (done()) return true;
      // poll() ignores a negative descriptor, so this works before a client is started. Its 20 ms
      // limit lets done() see changes that bring no bytes, such as a removed socket or an ended
      // child.
      pollfd fds[2] = {{caller_fd_, POLLIN, 0}, {client_master_, POLLIN, 0}};
      ::poll(fds, 2, 20);
      char bytes[4096];
      if (caller_fd_ >= 0 && (fds[0].revents & POLLIN)) {
        const ssize_t n = ::read(caller_fd_, bytes, sizeof bytes);
        if (n > 0) caller_screen_.Feed(bytes, static_cast<std::size_t>(n));
        if (n == 0) caller_hung_up_ = true;
      }
      if (client_master_ >= 0 && (fds[1].revents & POLLIN)) {
        const ssize_t n = ::read(client_master_, bytes, sizeof bytes);
        // The raw bytes are kept beside the screen because window titles and the detach message
        // are checked as sent.
        if (n > 0) client_screen_.Feed(bytes, static_cast<std::size_t>(n)), client_output_.append(bytes, static_cast<std::size_t>(n));
      }
      Reap(door_, door_status_);
      Reap(client_, client_status_);
    }
    // One last look, so that what the final round brought still counts.
    return done();
  }

  // Never blocks. A normal end stores the exit status, 0 for a clean one; death by a signal stores
  // -1. Clearing the pid keeps it from being waited for or killed again.
  static void Reap(pid_t& pid, int& status) {
    int raw = 0;
    if (pid > 0 && ::waitpid(pid, &raw, WNOHANG) == pid) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      pid = -1;
    }
  }

  bool SocketThere() const { return fs::exists(socket_); }
  // Text from the door's list, used as the sign that a screen has been drawn.
  static bool ShowsList(const Screen& s) { return s.Shows("Newest Caller"); }

  // Reads the whole file anew at each call; a file that cannot be opened gives an empty string.
  std::string Log() const {
    std::ifstream in(Path("TUVO.LOG"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A raw client on the socket: the first line it is given.
  int ConnectRaw() const {
    // Returns the connected descriptor, which then belongs to the calling code. Nothing is read or
    // sent here.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  }
  // Collects until the other end closes or ms milliseconds are over. A peer that keeps the
  // connection open therefore costs the full time.
  static std::string ReadFor(int fd, int ms) {
    std::string got;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char bytes[512];
      const ssize_t n = ::read(fd, bytes, sizeof bytes);
      if (n <= 0) break;
      got.append(bytes, static_cast<std::size_t>(n));
    }
    return got;
  }

  std::string socket_;
  pid_t door_ = -1, client_ = -1;
  // -2 means no end seen yet and -1 an end by a signal, so neither can pass for an exit status of
  // 0.
  int door_status_ = -2, client_status_ = -2;
  int caller_fd_ = -1, client_master_ = -1;
  bool caller_hung_up_ = false;
  Screen caller_screen_{vterm_test::Input::kBytes};
  Screen client_screen_;
  std::string client_output_;
};

TEST_F(ConsoleSocketTest, TheAttachedSysopSeesTheCallersScreenAndAltHHangsUp) {
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));
  // Exactly 0600: the mask drops the bits outside the permissions, and an additional right for
  // group or others makes the comparison fail.
  EXPECT_EQ(fs::status(socket_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  StartClient();
  const auto same_rows = [&] {
    for (int row = 1; row <= 23; ++row)
      if (client_screen_.Row(row) != caller_screen_.Row(row)) return false;
    return true;
  };
  // The two screens fill at different moments, so equality is waited for. The loop after it
  // repeats the comparison to name the rows that differ.
  EXPECT_TRUE(RunUntil([&] { return ShowsList(client_screen_) && same_rows(); }));
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(client_screen_.Row(row), caller_screen_.Row(row)) << "row " << row;

  ClientTypes("\x1Bh");  // Alt-H: the sysop hangs up on the caller
  ASSERT_TRUE(RunUntil([&] { return door_ < 0 && client_ < 0; }));
  EXPECT_EQ(door_status_, 0);
  EXPECT_EQ(client_status_, 0);
  // The door's end can be reaped before the caller's side has read the end of file, so the hang-up
  // may need further rounds.
  EXPECT_TRUE(RunUntil([&] { return caller_hung_up_; }));
  EXPECT_FALSE(SocketThere());
}

TEST_F(ConsoleSocketTest, DetachingLeavesTheDoorAndTheCallerGoingOn) {
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));
  StartClient();
  ASSERT_TRUE(RunUntil([&] { return ShowsList(client_screen_); }));
  ClientTypes("\x1D");  // Ctrl-]
  ASSERT_TRUE(RunUntil([&] { return client_ < 0; }));
  EXPECT_EQ(client_status_, 0);
  EXPECT_NE(client_output_.find("Detached from node 1"), std::string::npos);
  // door_ is still positive because Reap() has not seen the door end.
  EXPECT_GT(door_, 0) << "the door ended with the detach";

  // Attached again, a second sysop is turned away while the first one is there.
  StartClient();
  ASSERT_TRUE(RunUntil([&] { return ShowsList(client_screen_); }));
  const int second = ConnectRaw();
  // The door may have refused and closed already: no SIGPIPE for the test.
  (void)::send(second, "attach\n", 7, MSG_NOSIGNAL);
  const std::string answer = ReadFor(second, 1000);
  ::close(second);
  // rfind() with position 0 tests for a prefix. The second client still gets the status line, and
  // the reason for the refusal follows it.
  EXPECT_EQ(answer.rfind("TUVO-CONSOLE 1\t1\tRemote Caller\t2400\t", 0), 0u) << answer;
  EXPECT_NE(answer.find("Another sysop is attached"), std::string::npos) << answer;

  ASSERT_EQ(::send(caller_fd_, " ", 1, MSG_NOSIGNAL), 1);  // the caller's key ends the door as always
  ASSERT_TRUE(RunUntil([&] { return door_ < 0; }));
  EXPECT_EQ(door_status_, 0);
  EXPECT_FALSE(SocketThere());
}

TEST_F(ConsoleSocketTest, AClientThatNeverReadsDoesNotHoldTheDoor) {
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));
  // Attaches and then reads nothing. It stays open until the door has ended, so the door has to
  // finish with this client still connected.
  const int stalled = ConnectRaw();
  ASSERT_EQ(::send(stalled, "attach truecolor\n", 17, MSG_NOSIGNAL), 17);
  ASSERT_EQ(::send(caller_fd_, " ", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(RunUntil([&] { return door_ < 0; }));
  EXPECT_EQ(door_status_, 0);
  ::close(stalled);
  EXPECT_FALSE(SocketThere());
}

TEST_F(ConsoleSocketTest, TheListingNamesTheNodeAndSigtermRemovesTheSocket) {
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));
  const std::string tool = std::string(TUVO_BINARY_DIR) + "/tools/tuvo-console --dir " + Path("consoles");
  FILE* listing = ::popen(tool.c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::string text;
  char line[512];
  while (std::fgets(line, sizeof line, listing) != nullptr) text += line;
  // 0 from pclose() covers both a normal end and exit status 0.
  EXPECT_EQ(::pclose(listing), 0);
  EXPECT_NE(text.find("1     Remote Caller"), std::string::npos) << text;
  EXPECT_NE(text.find(socket_), std::string::npos) << text;

  ::kill(door_, SIGTERM);
  ASSERT_TRUE(RunUntil([&] { return door_ < 0; }));
  // 0 shows that the door handled SIGTERM and exited by itself; if the signal had killed it,
  // Reap() would have stored -1.
  EXPECT_EQ(door_status_, 0);
  EXPECT_FALSE(SocketThere());
}

// The real tuvo-console's output and exit status (stderr with it).
std::pair<std::string, int> RunTool(const std::string& arguments) {
  // The arguments go through a shell, so they may hold redirections such as </dev/null.
  const std::string tool = std::string(TUVO_BINARY_DIR) + "/tools/tuvo-console " + arguments + " 2>&1";
  FILE* out = ::popen(tool.c_str(), "r");
  if (out == nullptr) return {"", -1};
  std::string text;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) text += line;
  const int status = ::pclose(out);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(ConsoleSocketTest, ASecondSysopIsToldAnotherIsAttached) {
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));
  StartClient();
  ASSERT_TRUE(RunUntil([&] { return ShowsList(client_screen_); }));
  const auto [said, status] = RunTool("--dir " + Path("consoles") + " 1 </dev/null");
  EXPECT_EQ(said, "tuvo-console: Another sysop is attached to this node.\n");
  EXPECT_EQ(status, 1);
  // The caller's key ends the door while the first client is attached; TearDown() kills that
  // client if it is still running.
  ASSERT_EQ(::send(caller_fd_, " ", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(RunUntil([&] { return door_ < 0; }));
}

// A caller's name with a window-title sequence, a screen clear, BEL, CR and a CP437 letter:
// the listing and the attached client's title show the PC's glyphs for them; nothing in
// either can act on the sysop's terminal.
TEST_F(ConsoleSocketTest, AHostileNameIsShownNeverActedOn) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("\x1B]2;owned\x07\x1B[2J\rJ\x94rg", 2400, 30));
  // The expected text by CP437: 1B becomes U+2190, 07 becomes U+2022, 0D becomes U+266A and 94
  // becomes U+00F6. Printable characters stay as they are.
  const std::string shown = "\u2190]2;owned\u2022\u2190[2J\u266AJ\u00F6rg";
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));

  const auto [listing, status] = RunTool("--dir " + Path("consoles"));
  EXPECT_EQ(status, 0);
  EXPECT_NE(listing.find("1     " + shown), std::string::npos) << listing;
  for (char control : {'\x1B', '\x07', '\r'}) EXPECT_EQ(listing.find(control), std::string::npos) << listing;

  StartClient();
  // The title and the screen can arrive in separate reads, so both are waited for.
  ASSERT_TRUE(RunUntil([&] { return ShowsList(client_screen_) && client_output_.find("detaches") != std::string::npos; }));
  // The outer ESC and the closing BEL are the client's own title sequence; between them the name
  // appears as glyphs. A raw BEL after "owned" would have ended the title early.
  EXPECT_NE(client_output_.find("\x1B]2;Node 1 (" + shown + "): Ctrl-] detaches\x07"), std::string::npos);
  EXPECT_EQ(client_output_.find("owned\x07"), std::string::npos);
  ClientTypes("\x1D");
  ASSERT_TRUE(RunUntil([&] { return client_ < 0; }));
  ASSERT_EQ(::send(caller_fd_, " ", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(RunUntil([&] { return door_ < 0; }));
}

TEST_F(ConsoleSocketTest, APeerOfAnotherUserIsRefusedAndLoggedOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  StartDoor();
  ASSERT_TRUE(RunUntil([&] { return SocketThere() && ShowsList(caller_screen_); }));
  ::chmod(dir_.c_str(), 0755);  // let the other user reach the socket at all
  ::chmod(Path("consoles").c_str(), 0755);
  ::chmod(socket_.c_str(), 0666);
  // Two attempts, because the log check below is about the second one leaving no further entry.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The child hands what it heard back through this pipe, so that the checks run in the test's
    // own process.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t other = ::fork();
    if (other == 0) {
      ::close(pipe_fds[0]);
      // Group before user, as setgid() would fail after root is given up. On failure nothing is
      // written, and the check for the refusal text fails in the parent.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      const int fd = ConnectRaw();
      const std::string got = ReadFor(fd, 1000);
      (void)!::write(pipe_fds[1], got.data(), got.size());
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    const std::string got = ReadFor(pipe_fds[0], 3000);
    ::close(pipe_fds[0]);
    ::waitpid(other, nullptr, 0);
    // Unlike a second sysop of the same user, this peer does not even get the status line, which
    // holds the caller's name.
    EXPECT_EQ(got.find("TUVO-CONSOLE"), std::string::npos) << got;
    EXPECT_NE(got.find("belongs to another user"), std::string::npos) << got;
  }
  ASSERT_EQ(::send(caller_fd_, " ", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(RunUntil([&] { return door_ < 0; }));
  const std::string log = Log();
  const std::size_t first = log.find("Console: refused a client of user 65534.");
  EXPECT_NE(first, std::string::npos) << log;
  // Searching from first + 1 skips the entry just found, so a match would be a second one.
  EXPECT_EQ(log.find("Console: refused", first + 1), std::string::npos) << log;
}

}  // namespace
