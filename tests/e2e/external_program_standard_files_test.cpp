// Alt-C with the sysop's command line "*C" (the command interpreter, COMSPEC=/bin/sh) on
// every kind of line and console: the caller sends a command line while the shell runs and
// must never reach it. Where the sysop has a terminal the shell is on it, also when that
// terminal is an attached tuvo-console (the door relays a pseudo-terminal). The real
// veldran and the real tuvo-console, each in a pseudo-terminal; the caller on a socket pair
// or on TCP.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "support/pty_child.h"
#include "support/remote_door_board.h"
#include "support/telnet_caller.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vterm_test::Screen;

constexpr std::size_t kExternalChatCmdAt = 2822;
constexpr auto kTimeout = std::chrono::seconds(20);
constexpr const char* kCallersCommand = "id > proof; echo HERE-$((6*7)); exit\r";

// stdio: the caller on standard input and output; fd:0 as inetd or socket activation start
// a door (the caller on descriptors 0 to 2); listen: a telnet caller the door accepts.
enum class Channel { kStdio, kFd0, kListen };
enum class Console { kTty, kSocket, kNone };

class ShellNeverReachesTheCaller : public RemoteDoorBoard,
                                   public ::testing::WithParamInterface<std::tuple<Channel, Console>> {
 protected:
  void SetUp() override {
    RemoteDoorBoard::SetUp();
    const std::string command_line = "*C";
    config_[kExternalChatCmdAt] = static_cast<char>(command_line.size());
    config_.replace(kExternalChatCmdAt + 1, command_line.size(), command_line);
    MakeFile("CONFIG.RA", config_);
  }
  void TearDown() override {
    for (pid_t pid : {door_, client_pid_})
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    for (int fd : {caller_fd_, door_master_, client_master_})
      if (fd >= 0) ::close(fd);
    RemoteDoorBoard::TearDown();
  }

  void StartDoor(Channel channel, Console console) {
    int pair[2] = {-1, -1};
    if (channel != Channel::kListen) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    }
    door_ = pty_test::ForkInPty(door_master_);
    if (door_ == 0) {
      if (channel == Channel::kStdio) {
        ::dup2(pair[1], 0), ::dup2(pair[1], 1);
        ::setenv("TUVO_FOSSIL", "stdio", 1);
      } else if (channel == Channel::kFd0) {
        ::dup2(pair[1], 0), ::dup2(pair[1], 1), ::dup2(pair[1], 2);
        ::setenv("TUVO_FOSSIL", "fd:0+raw", 1);
      } else {
        ::setenv("TUVO_FOSSIL", "listen:127.0.0.1:0", 1);
      }
      const char* target = console == Console::kTty ? "tty" : console == Console::kNone ? "none" : nullptr;
      ::setenv("TUVO_CONSOLE", target != nullptr ? target : ("socket:" + Path("consoles/node1.sock")).c_str(), 1);
      ::setenv("COMSPEC", "/bin/sh", 1);
      ::setenv("SHELL", "/bin/sh", 1);
      ::setenv("PS1", "$ ", 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("RA", dir_.c_str(), 1);
      const std::string door = Path("veldran");
      ::execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pair[1] >= 0) ::close(pair[1]);
    caller_fd_ = pair[0];
  }

  void StartClient() {
    client_pid_ = pty_test::ForkInPty(client_master_);
    if (client_pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      const std::string tool = std::string(TUVO_BINARY_DIR) + "/tools/tuvo-console";
      const std::string dir = Path("consoles");
      ::execl(tool.c_str(), tool.c_str(), "--dir", dir.c_str(), "1", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  static void Type(int fd, const std::string& keys) {
    ASSERT_EQ(::write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Feeds every screen until done() holds, the door has ended, or the time is up.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kTimeout) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
      if (door_ < 0 || Clock::now() > deadline) return done();
      pollfd fds[3] = {{door_master_, POLLIN, 0}, {caller_fd_, POLLIN, 0}, {client_master_, POLLIN, 0}};
      ::poll(fds, 3, 20);
      char bytes[4096];
      if (fds[0].revents & POLLIN)
        if (const ssize_t n = ::read(door_master_, bytes, sizeof bytes); n > 0) {
          sysop_.Feed(bytes, static_cast<std::size_t>(n));
          sysop_output_.append(bytes, static_cast<std::size_t>(n));
        }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(caller_fd_, bytes, sizeof bytes);
        if (n > 0) caller_.Feed(bytes, static_cast<std::size_t>(n)), received_.append(bytes, static_cast<std::size_t>(n));
        if (n == 0) ::close(caller_fd_), caller_fd_ = -1;
      }
      if (fds[2].revents & POLLIN)
        if (const ssize_t n = ::read(client_master_, bytes, sizeof bytes); n > 0) {
          client_.Feed(bytes, static_cast<std::size_t>(n));
          client_output_.append(bytes, static_cast<std::size_t>(n));
        }
      int raw = 0;
      if (::waitpid(door_, &raw, WNOHANG) == door_) {
        door_status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        door_ = -1;
      }
    }
    return true;
  }
  void Pause(std::chrono::milliseconds ms) { PumpUntil([] { return false; }, ms); }

  static bool AtPrompt(const Screen& s) { return s.Shows("press a key"); }

  pid_t door_ = -1, client_pid_ = -1;
  int door_status_ = -2;
  int door_master_ = -1, client_master_ = -1, caller_fd_ = -1;
  Screen sysop_{vterm_test::Input::kUtf8};
  Screen caller_{vterm_test::Input::kBytes};
  Screen client_{vterm_test::Input::kUtf8};
  std::string sysop_output_, client_output_, received_;
};

TEST_P(ShellNeverReachesTheCaller, AltCWithTheCommandInterpreter) {
  const auto [channel, console] = GetParam();
  StartDoor(channel, console);
  if (channel == Channel::kListen) {
    int port = 0;
    // On the sysop's screen, or on standard error without one.
    const std::string waiting = "Waiting for a caller on 127.0.0.1:";
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& row : sysop_.Rows())
        if ((port = pty_test::PortAfter(row, waiting)) != 0) return true;
      return false;
    })) << sysop_output_;
    caller_fd_ = pty_test::ConnectToLoopback(port);
    ASSERT_GE(caller_fd_, 0);
  }
  ASSERT_TRUE(PumpUntil([&] { return AtPrompt(caller_); })) << received_;

  bool sysop_had_the_shell = false;
  if (console == Console::kTty) {
    ASSERT_TRUE(PumpUntil([&] { return AtPrompt(sysop_); }));
    Type(door_master_, "\x1B" "c");
    Pause(std::chrono::milliseconds(500));
    Type(door_master_, "echo SYSOP-$((6*7))\r");
    sysop_had_the_shell = PumpUntil([&] { return sysop_.Shows("SYSOP-42"); });
  } else if (console == Console::kSocket) {
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(Path("consoles/node1.sock")); }));
    StartClient();
    ASSERT_TRUE(PumpUntil([&] { return AtPrompt(client_); }));
    Type(client_master_, "\x1B" "c");
    Pause(std::chrono::milliseconds(500));
    Type(client_master_, "echo SYSOP-$((6*7))\r");
    sysop_had_the_shell = PumpUntil([&] { return client_.Shows("SYSOP-42"); });
  } else {
    Type(caller_fd_, "\x1B" "c");  // the caller's own try: no hot key of the caller's
  }
  Pause(std::chrono::milliseconds(300));
  Type(caller_fd_, kCallersCommand);
  Pause(std::chrono::milliseconds(1000));
  if (console == Console::kTty) Type(door_master_, "exit\r");
  if (console == Console::kSocket) Type(client_master_, "exit\r");
  // The caller's command line, read by the door as keys once it has the line back, ends it.
  ASSERT_TRUE(PumpUntil([&] { return door_ < 0; })) << "the door did not end";
  EXPECT_EQ(door_status_, 0);
  EXPECT_EQ(received_.find("HERE-42"), std::string::npos) << "the shell's output reached the caller";
  EXPECT_EQ(received_.find("uid="), std::string::npos);
  EXPECT_FALSE(FileExists("proof")) << "the caller's command ran";
  if (console != Console::kNone) {
    EXPECT_TRUE(sysop_had_the_shell) << "the sysop's terminal did not get the shell";
    EXPECT_EQ(sysop_output_.find("HERE-42"), std::string::npos);
    EXPECT_EQ(client_output_.find("HERE-42"), std::string::npos);
  }
}

using AConsoleClientThatGoes = ShellNeverReachesTheCaller;

// The sysop detaches while the shell runs: its terminal hangs up, the shell ends and the door
// goes on with its caller.
TEST_F(AConsoleClientThatGoes, HangsUpTheProgramsTerminal) {
  StartDoor(Channel::kStdio, Console::kSocket);
  ASSERT_TRUE(PumpUntil([&] { return AtPrompt(caller_) && fs::exists(Path("consoles/node1.sock")); }));
  StartClient();
  ASSERT_TRUE(PumpUntil([&] { return AtPrompt(client_); }));
  Type(client_master_, "\x1B" "c");
  Pause(std::chrono::milliseconds(500));
  Type(client_master_, "echo SYSOP-$((6*7))\r");
  ASSERT_TRUE(PumpUntil([&] { return client_.Shows("SYSOP-42"); }));
  Type(client_master_, "\x1D");  // Ctrl-]
  Pause(std::chrono::milliseconds(1000));
  EXPECT_GT(door_, 0) << "the door ended with the sysop's detach";
  Type(caller_fd_, " ");
  ASSERT_TRUE(PumpUntil([&] { return door_ < 0; })) << "the door did not go on after the shell";
  EXPECT_EQ(door_status_, 0);
  EXPECT_TRUE(caller_.Shows("Demo picture"));
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Channel, Console>>& info) {
  const char* channels[] = {"Stdio", "Fd0", "Listen"};
  const char* consoles[] = {"Tty", "Socket", "None"};
  return std::string(channels[static_cast<int>(std::get<0>(info.param))]) + "With" +
         consoles[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(ChannelsAndConsoles, ShellNeverReachesTheCaller,
                         ::testing::Combine(::testing::Values(Channel::kStdio, Channel::kFd0, Channel::kListen),
                                            ::testing::Values(Console::kTty, Console::kSocket, Console::kNone)),
                         CaseName);

}  // namespace
