// The real tuvo-console against a socket that says what a door never would: a status line
// whose fields hold escape sequences, BEL, CR and bytes that are not UTF-8, and a refusal
// holding the same. Whatever the other side sends, the sysop's terminal gets only the
// visible forms in the listing, the window title and the messages on standard error.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "support/pty_child.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHostileName = "\x1B]2;owned\x07\x1B[2J\r\xFF\xC3(\xC2\x9B" "31m";
constexpr const char* kVisibleName = "\\x1B]2;owned\\x07\\x1B[2J\\x0D\\xFF\\xC3(\\xC2\\x9B31m";

class UntrustedNodeTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(::mkdir(Path("consoles").c_str(), 0700), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Path("consoles/node1.sock");
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listen_fd_, 4), 0);
  }
  void TearDown() override {
    if (listen_fd_ >= 0) ::close(listen_fd_);
    TempDirTest::TearDown();
  }

  // Accepts one client, says status and then more, and waits for the client to go.
  std::thread Serve(std::string first_line, std::string then) {
    return std::thread([this, first_line = std::move(first_line), then = std::move(then)] {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) return;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      (void)!::send(fd, first_line.data(), first_line.size(), MSG_NOSIGNAL);
      char bytes[64];
      // Waits for the client's request before the rest, as a door does.
      for (pollfd c{fd, POLLIN, 0}; ::poll(&c, 1, 3000) == 1;) {
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0 || std::memchr(bytes, '\n', static_cast<std::size_t>(n)) != nullptr) break;
      }
      (void)!::send(fd, then.data(), then.size(), MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_WR);
      for (pollfd c{fd, POLLIN, 0}; ::poll(&c, 1, 3000) == 1 && ::read(fd, bytes, sizeof bytes) > 0;) {
      }
      ::close(fd);
    });
  }

  // tuvo-console in a pseudo-terminal: everything it wrote there, and its exit status.
  std::pair<std::string, int> RunClient(const std::string& node) const {
    int master = -1;
    const pid_t pid = pty_test::ForkInPty(master, 30, 100);
    if (pid == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      const std::string tool = std::string(TUVO_BINARY_DIR) + "/tools/tuvo-console";
      const std::string dir = Path("consoles");
      if (node.empty())
        ::execl(tool.c_str(), tool.c_str(), "--dir", dir.c_str(), static_cast<char*>(nullptr));
      else
        ::execl(tool.c_str(), tool.c_str(), "--dir", dir.c_str(), node.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::string output;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (char bytes[4096]; Clock::now() < deadline;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(master, bytes, sizeof bytes);
      if (n <= 0) break;  // EIO: the tool has ended
      output.append(bytes, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  // The tool's own bytes, once the pseudo-terminal's CR LF line ends are taken out.
  static std::string WithoutLineEnds(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
  }

  int listen_fd_ = -1;
};

TEST_F(UntrustedNodeTest, TheListingShowsEveryFieldInItsVisibleForm) {
  std::thread door = Serve(std::string("TUVO-CONSOLE 1\t1\t") + kHostileName + "\t2400\t\x1B[31mreading\x07\t30\n", "");
  const auto [output, status] = RunClient("");
  door.join();
  EXPECT_EQ(status, 0);
  const std::string text = WithoutLineEnds(output);
  EXPECT_NE(text.find(std::string("1     ") + kVisibleName), std::string::npos) << text;
  EXPECT_NE(text.find("\\x1B[31mreading\\x07"), std::string::npos) << text;
  for (char control : {'\x1B', '\x07', '\r'}) EXPECT_EQ(text.find(control), std::string::npos) << text;
}

TEST_F(UntrustedNodeTest, TheWindowTitleHoldsTheNameInItsVisibleForm) {
  std::thread door = Serve(std::string("TUVO-CONSOLE 1\t1\t") + kHostileName + "\t2400\tidle\t30\n", "\x1B[H");
  const auto [output, status] = RunClient("1");
  door.join();
  EXPECT_EQ(status, 0);
  EXPECT_NE(output.find(std::string("\x1B]2;Node 1 (") + kVisibleName + "): Ctrl-] detaches\x07"), std::string::npos)
      << output;
  EXPECT_EQ(output.find("owned\x07"), std::string::npos);
}

TEST_F(UntrustedNodeTest, ARefusalIsShownInItsVisibleFormOnStandardError) {
  std::thread door = Serve("TUVO-CONSOLE 1\t1\tx\t0\tidle\t30\n", "go away\x07\xFF\r\n");
  const auto [output, status] = RunClient("1");
  door.join();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(WithoutLineEnds(output), "tuvo-console: go away\\x07\\xFF\n");
}

}  // namespace
