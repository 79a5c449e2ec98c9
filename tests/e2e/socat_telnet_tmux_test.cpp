// The real telnet client behind a plain TCP launcher (socat ... EXEC:script): the door owns
// the telnet it speaks, so the client is in character mode and a single key ends the door.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using tmux_test::Shell;

// A port nobody listens on just now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class SocatTelnetTest : public tmux_test::TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) return;
    if (Shell("command -v socat").empty() || Shell("command -v telnet").empty())
      GTEST_SKIP() << "socat or telnet is not installed";
    UseServer("socat_telnet");
    std::string tmpl = (fs::temp_directory_path() / "tuvo_socat.XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", dir_ / "veldran");
    Write("VELDRAN.ANS", "\x1b[1;37mPlain TCP launcher\r\n");
    Write("VELDRAN.PMT", "-> press a key <-\r\n");
    Write("lastcall.bbs", "");
    // The script a launcher runs for each caller: the caller on its stdin and stdout.
    Write("guest.sh", "#!/bin/sh\ncd '" + dir_.string() +
                          "'\nprintf '2\\r\\n0\\r\\n38400\\r\\nsocat\\r\\n1\\r\\nGuest\\r\\n' > door32.sys\n"
                          "export RA=. TUVO_FOSSIL=stdio+telnet TUVO_CONSOLE=none\nexec ./veldran\n");
    fs::permissions(dir_ / "guest.sh", fs::perms::owner_all);
    port_ = FreePort();
    socat_ = ::fork();
    if (socat_ == 0) {
      const std::string listen = "TCP-LISTEN:" + std::to_string(port_) + ",bind=127.0.0.1,reuseaddr,fork";
      const std::string exec = "EXEC:" + (dir_ / "guest.sh").string();
      ::execlp("socat", "socat", listen.c_str(), exec.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void TearDown() override {
    if (socat_ > 0) {
      ::kill(socat_, SIGTERM);
      ::waitpid(socat_, nullptr, 0);
    }
    TmuxTest::TearDown();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  fs::path dir_;
  int port_ = 0;
  pid_t socat_ = -1;
};

TEST_F(SocatTelnetTest, TheTelnetClientIsInCharacterModeAndOneKeyEndsTheDoor) {
  // socat takes a moment to listen; telnet is started again until it gets in.
  Shell(Tmux("new-session -d -s t -x 80 -y 25 'for i in 1 2 3 4 5 6 7 8 9 10; do telnet 127.0.0.1 " +
             std::to_string(port_) + " && break; sleep 0.3; done; echo TELNET-ENDED; sleep 600'"));
  ASSERT_TRUE(WaitFor([&] { return Screen().find("press a key") != std::string::npos; })) << Screen();
  EXPECT_NE(Screen().find("Plain TCP launcher"), std::string::npos);
  Keys("x");  // no Enter: in line mode the client would hold it back
  EXPECT_TRUE(WaitFor([&] { return Screen().find("Connection closed") != std::string::npos; })) << Screen();
}

}  // namespace
