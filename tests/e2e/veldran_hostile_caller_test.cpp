// The real veldran with callers any TCP client can be: one who sends without pause from the
// first byte, one who stops reading, and a board where a link waits in the activity file's
// place. The caller's line is one end of a socket pair (TUVO_FOSSIL=fd:3), played by a thread
// of the test; the sysop's screen is a pseudo-terminal, read so that it never holds the door.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/pty_child.h"
#include "support/remote_door_board.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct DoorRun {
  int status = -1;  // exit status, -1 when killed
  Clock::duration took{};
};

class HostileCallerTest : public RemoteDoorBoard {
 protected:
  // Runs the door with caller playing the caller's end of the line (a blocking socket);
  // the door is killed after limit.
  DoorRun RunDoor(const std::function<void(int fd)>& caller, Clock::duration limit) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int master = -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = pty_test::ForkInPty(master, 25, 80);
    if (pid == 0) {
      ::dup2(pair[1], 3);
      ::fcntl(3, F_SETFD, 0);  // kept across exec, also when the pair's end already was 3
      ::setenv("TUVO_FOSSIL", "fd:3+raw", 1);
      ::setenv("RA", dir_.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("TUVO_CONSOLE");
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      const std::string door = Path("veldran");
      ::execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pair[1]);
    std::thread caller_side([&caller, fd = pair[0]] { caller(fd); });
    DoorRun run;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char scrap[4096];
        if (::read(master, scrap, sizeof scrap) <= 0) ::usleep(10'000);
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (Clock::now() - start > limit) {
        ADD_FAILURE() << "the door did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
    }
    run.took = Clock::now() - start;
    ::shutdown(pair[0], SHUT_RDWR);  // the caller's side ends with the door
    caller_side.join();
    ::close(pair[0]);
    ::close(master);
    return run;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> LogTexts() const {
    std::istringstream in(Read("TUVO.LOG"));
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      texts.push_back(line.size() > 23 ? line.substr(23) : line);
    }
    return texts;
  }
  bool RecordWrittenBack() const {
    const std::string now = Read("EXITINFO.BBS");
    return now.size() == record_.size() && now != record_;
  }

};

// Sends keys without a pause from the first byte on, and reads everything that arrives, until
// the door ends the connection.
struct FloodingCaller {
  std::string received;
  void operator()(int fd) {
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    const std::string keys(64 * 1024, 'x');
    for (;;) {
      pollfd p{fd, POLLIN | POLLOUT, 0};
      ::poll(&p, 1, 100);
      if (p.revents & POLLIN) {
        char bytes[4096];
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        if (n == 0) return;
        if (n > 0) received.append(bytes, static_cast<std::size_t>(n));
      }
      if ((p.revents & POLLOUT) && ::send(fd, keys.data(), keys.size(), MSG_NOSIGNAL) < 0 &&
          errno != EAGAIN)
        return;
      if (p.revents & (POLLHUP | POLLERR)) return;
    }
  }
};

TEST_F(HostileCallerTest, ACallerFloodingFromTheFirstByteGetsTheWholeShowAndEndsOnAKey) {
  FloodingCaller caller;
  const DoorRun run = RunDoor(std::ref(caller), std::chrono::seconds(30));
  EXPECT_EQ(run.status, 0);
  // The caller's screen when the animation has begun (the flood's next key ends its frame
  // after the first character), then at the end.
  vterm_test::Screen screen{vterm_test::Input::kBytes};
  std::size_t fed = 0;
  for (; fed < caller.received.size() && screen.Row(23).rfind("-", 0) != 0; ++fed)
    screen.Feed(caller.received.data() + fed, 1);
  ASSERT_LT(fed, caller.received.size()) << "the animation never began";
  EXPECT_TRUE(screen.Shows("Demo picture"));
  EXPECT_TRUE(screen.Shows("Newest Caller"));
  screen.Feed(caller.received.data() + fed, caller.received.size() - fed);
  EXPECT_TRUE(screen.Shows("Ansi By Tamsk"));  // the credits: the animation ended on a key
  EXPECT_TRUE(LogTexts().empty()) << Read("TUVO.LOG");  // no hang-up, no error
  EXPECT_TRUE(RecordWrittenBack());
}

// A board's activity directory is shared: a link placed there under the activity file's name
// must not lead the door to empty or write another file.
TEST_F(HostileCallerTest, ALinkNamedLikeTheActivityFileLeavesItsTargetAlone) {
  config_[1538] = 1;  // a multi-line board: the door writes its activity file
  MakeFile("CONFIG.RA", config_);
  MakeDir("elsewhere");
  MakeFile("elsewhere/precious", "the sysop's own file\r\n");
  for (int node = 0; node <= 9; ++node)
    fs::create_symlink(Path("elsewhere/precious"), Path("UserDoes." + std::to_string(node)));
  FloodingCaller caller;
  const DoorRun run = RunDoor(std::ref(caller), std::chrono::seconds(30));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Read("elsewhere/precious"), "the sysop's own file\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("UserDoes.1"))));  // node 1's end took its link away
}

// Reads the first 10 KB, then keeps the line open without ever reading again.
void StalledCaller(int fd) {
  std::size_t got = 0;
  char bytes[1024];
  while (got < 10 * 1024) {
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
    if (n <= 0) return;
    got += static_cast<std::size_t>(n);
  }
  pollfd p{fd, POLLRDHUP, 0};
  while (::poll(&p, 1, 1000) == 0 || !(p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
  }
}

// The inactivity limit is four real minutes: run with TUVO_LONG_E2E=1.
TEST_F(HostileCallerTest, AStalledCallerIsHungUpAfterTheInactivityLimit) {
  if (std::getenv("TUVO_LONG_E2E") == nullptr) GTEST_SKIP() << "takes over four minutes (TUVO_LONG_E2E=1)";
  const DoorRun run = RunDoor(StalledCaller, std::chrono::minutes(7));
  const double minutes = std::chrono::duration<double>(run.took).count() / 60;
  std::printf("stalled caller hung up after %.2f minutes\n", minutes);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Keyboard inactivity timeout. User disconnected."});
  EXPECT_TRUE(RecordWrittenBack());
  EXPECT_GE(minutes, 4.0);
  EXPECT_LT(minutes, 4.75);
}

}  // namespace
