#include "platform/wait.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

namespace {

// The presenter's watches: a descriptor that is always ready (a pipe's writing end), offered
// while the present hook has run fewer than three times.
int g_presents = 0;
int g_ready_fd = -1;

void CountPresent() { ++g_presents; }
int ReadyWhileBusy(pollfd* fds, int room) {
  if (room < 1 || g_presents >= 3) return 0;
  fds[0] = {g_ready_fd, POLLOUT, 0};
  return 1;
}

class WaitTest : public CleanStateTest {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(pipe_), 0); }
  void TearDown() override {
    SetPresentHook(nullptr);
    SetPresentWatchHook(nullptr);
    close(pipe_[0]);
    close(pipe_[1]);
    g_presents = 0;
    g_ready_fd = -1;
    CleanStateTest::TearDown();
  }
  int pipe_[2] = {-1, -1};
};

TEST_F(WaitTest, APresenterWatchRunsThePresenterAgainWithoutEndingTheWait) {
  ASSERT_FALSE(TestClockActive());
  g_ready_fd = pipe_[1];
  SetPresentHook(CountPresent);
  SetPresentWatchHook(ReadyWhileBusy);
  const auto start = std::chrono::steady_clock::now();
  SleepMs(120);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  EXPECT_EQ(g_presents, 3);  // once before the wait, twice for the ready terminal; then quiet
}

}  // namespace
