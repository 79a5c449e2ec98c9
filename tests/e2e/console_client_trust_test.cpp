// The real tuvo-console run by root against node sockets another user planted: a server of
// that user's that shows a fake password prompt and records whatever the client sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Each table row describes a directory and a socket; the test plants them, runs the client against
// them twice and checks the reason given, the exit status and that nothing was sent. Plant() forks
// the server, which prepares the files as root, changes user, listens, and reports over two pipes:
// one byte when ready, later what clients sent. RunClient() runs the tool with its output on
// pipes, which ReadAll() drains. Rows share one path, so server, pipe and directory must be
// cleared away before the next row.
constexpr uid_t kOtherUser = 65534;

struct Planted {
  const char* name;
  uid_t dir_owner;
  mode_t dir_mode;
  uid_t socket_owner;
  mode_t socket_mode;
  uid_t server_user;  // who calls listen(): the peer the client sees
  const char* refusal;
};

// Returns what arrived before end of file, a read error or the time limit; the result does not
// tell which of them ended it.
std::string ReadAll(int fd, int ms) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char bytes[512];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n <= 0) break;
    got.append(bytes, static_cast<std::size_t>(n));
  }
  return got;
}

class ConsoleClientTrustTest : public TempDirTest {
 protected:
  void TearDown() override {
    // The server loops on accept(), so it has to be killed. The pid must be positive: kill() with
    // -1 would signal every process root may signal.
    if (server_ > 0) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
    }
    if (heard_ >= 0) ::close(heard_);
    TempDirTest::TearDown();
  }

  // The planted server: it answers like a door and asks for the sysop's password; every byte
  // a client sends it comes back to the test on heard_.
  void Plant(const Planted& p) {
    const std::string dir = Path("tuvo"), socket_path = dir + "/node1.sock";
    int ready[2], heard[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(heard), 0);
    server_ = ::fork();
    if (server_ == 0) {
      ::close(ready[0]), ::close(heard[0]);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      // bind() creates the socket file that the later chown() and chmod() change. The directory
      // gets its mode from chmod() because mkdir() applies the umask: with 022, 0777 would become
      // 0755, not writable by others.
      const bool made = ::mkdir(dir.c_str(), 0700) == 0 && ::chown(dir.c_str(), p.dir_owner, p.dir_owner) == 0 &&
                        ::chmod(dir.c_str(), p.dir_mode) == 0 &&
                        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                        ::chown(socket_path.c_str(), p.socket_owner, p.socket_owner) == 0 &&
                        ::chmod(socket_path.c_str(), p.socket_mode) == 0;
      // The group goes first, since setgid() to another group fails once root is given up.
      // listen() follows the change of user because the kernel records the peer's credentials at
      // that call.
      if (!made || (p.server_user != 0 && (::setgid(p.server_user) != 0 || ::setuid(p.server_user) != 0)) ||
          ::listen(fd, 4) != 0)
        ::_exit(3);
      (void)!::write(ready[1], "r", 1);
      for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) ::_exit(0);
        const std::string fake = "TUVO-CONSOLE 1\t1\tSysop\t0\tat the prompt\t60\nEnter the sysop password: ";
        (void)!::send(client, fake.data(), fake.size(), MSG_NOSIGNAL);
        const std::string got = ReadAll(client, 500);
        (void)!::write(heard[1], got.data(), got.size());
        ::close(client);
      }
    }
    ::close(ready[1]), ::close(heard[1]);
    char byte = 0;
    // Blocks until the server listens. If it exits with 3 instead, its end of the pipe closes,
    // read() returns 0 and the assertion fails rather than hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the planted server did not start";
    ::close(ready[0]);
    heard_ = heard[0];
  }

  // The client with the given arguments, no terminal: its exit status, standard output and
  // standard error.
  struct Client {
    int status = -1;
    std::string out, err;
  };
  Client RunClient(const std::vector<std::string>& arguments) const {
    int out[2], err[2];
    Client result;
    if (::pipe(out) != 0 || ::pipe(err) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, STDIN_FILENO), ::dup2(out[1], STDOUT_FILENO), ::dup2(err[1], STDERR_FILENO);
      std::vector<std::string> words = {std::string(TUVO_BINARY_DIR) + "/tools/tuvo-console", "--dir", Path("tuvo")};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      // The pointers lead into words, so they are taken after its last insertion, which could
      // still move the strings.
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]), ::close(err[1]);
    result.out = ReadAll(out[0], 5000);
    result.err = ReadAll(err[0], 1000);
    ::close(out[0]), ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  pid_t server_ = -1;
  int heard_ = -1;
};

// Neither attaching nor listing lets a planted socket show its screen or hear a key: the
// client refuses it, says why, and sends it nothing.
TEST_F(ConsoleClientTrustTest, APlantedSocketIsRefusedWithTheReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a socket as another user";
  // In the second row the socket is foreign too, but the directory is the reason expected. In the
  // fourth, owners and modes are all in order and the process behind the socket makes the
  // difference.
  const Planted cases[] = {
      {"a directory and a socket of another user", kOtherUser, 0700, kOtherUser, 0600, kOtherUser,
       "belongs to user 65534, not to you or root"},
      {"another user's socket in a directory others can write", 0, 0777, kOtherUser, 0600, kOtherUser,
       "other users can write in the directory"},
      {"a socket others can write", 0, 0700, 0, 0666, 0, "other users can write to the socket"},
      {"root's socket served by another user", 0, 0700, 0, 0600, kOtherUser,
       "the program serving it runs as user 65534, not as the socket's owner"},
  };
  for (const Planted& planted : cases) {
    SCOPED_TRACE(planted.name);
    Plant(planted);
    // A failed ASSERT in Plant() returns from Plant() alone, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"1"}, std::vector<std::string>{}}) {
      const Client client = RunClient(arguments);
      EXPECT_NE(client.err.find("node1.sock: refused: "), std::string::npos) << client.err;
      EXPECT_NE(client.err.find(planted.refusal), std::string::npos) << client.err;
      EXPECT_EQ(client.out.find("password"), std::string::npos) << client.out;
      // Attaching to node 1 fails with 1; a listing reports the refusal and still ends with 0.
      EXPECT_EQ(client.status, arguments.empty() ? 0 : 1);
    }
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
    server_ = -1;
    EXPECT_EQ(ReadAll(heard_, 200), "") << "the planted server heard the client";
    ::close(heard_);
    heard_ = -1;
    // The next Plant() calls mkdir(), which fails if the directory still exists.
    std::filesystem::remove_all(Path("tuvo"));
  }
}

}  // namespace
