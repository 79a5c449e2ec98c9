#include "doorkit/terminal/send_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "doorkit/console/default_hooks.h"
#include "doorkit/terminal/fossil.h"
#include "support/kit_session_fixture.h"
#include "platform/serial.h"

namespace {

using namespace kit_test;

// A caller on the Linux driver who reads the first 10 KB and then never reads again, while
// the door writes without end: the door is stuck in the driver's transmit wait.
class SendWatchTest : public KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    door_ = pair[0];
    caller_ = pair[1];
    const int small = 4096;  // the kernel's buffer fills soon
    ::setsockopt(door_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(door_) + "+raw").c_str(), 1);
    ResetSerial();  // the Linux driver instead of the loopback
    SetFossilPort(0);
    FossilInit();
    InstallSendWatch();
    InstallDefaultHooks();
    reader_ = std::thread([fd = caller_] {
      std::size_t got = 0;
      char buf[1024];
      while (got < 10 * 1024) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
      }
    });
  }
  void TearDown() override {
    if (reader_.joinable()) reader_.join();
    ResetSerial();
    ::unsetenv("TUVO_FOSSIL");
    ::close(door_);
    ::close(caller_);
    KitSessionTest::TearDown();
  }

  // Writes lines until the program ends; its exit code and the minutes it took.
  std::pair<int, double> WriteWithoutEnd() {
    const std::int64_t start = SteadyMs();
    const int code = RunProgramFlow(+[] {
      for (;;) DoorWriteLn("A line the caller never reads, and another after it.");
    });
    return {code, static_cast<double>(SteadyMs() - start) / 60'000};
  }

  int door_ = -1;
  int caller_ = -1;
  std::thread reader_;
};

TEST_F(SendWatchTest, ACallerWhoStopsReadingIsHungUpForInactivity) {
  const auto [code, minutes] = WriteWithoutEnd();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Keyboard inactivity timeout. User disconnected."});
  // Four idle minutes, and the goodbye's wait for a line that takes nothing: at most as long
  // as the final flush, for the text and the wait for it together.
  EXPECT_GE(minutes, 4.0);
  EXPECT_LE(minutes, 4.0 + 0.5 + 0.1);
  EXPECT_FALSE(FossilStatus() & kStatusCarrier);  // hung up
}

TEST_F(SendWatchTest, TheCallersTimeStillRunsOut) {
  Session().ExitInfoRecord.SetTimeLeft(2);
  const auto [code, minutes] = WriteWithoutEnd();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(LogTexts().empty());
  EXPECT_LT(minutes, 4.0);
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 0);
}

}  // namespace
